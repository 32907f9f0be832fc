// Result printer of family 11: the six harmonic stresses (rr, zz, tt, rz,
// rt, zt) of a group averaged at its nodes over the group's elements, printed
// for the nodes of the elements selected for print.
#include "families/family_routines.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/records.hpp"
#include "model/records.hpp"

#include <cstdint>

namespace voran {

void impr11(PrinterCall &c) {
    constexpr int32_t kComponents = 6;
    const int32_t nnt = codl.nnt, g = c.g;
    const FArray<int32_t> &knte = *c.knte, &kpnte = *c.kpnte, &kpgre = *c.kpgre, &kimrc = *c.kimrc;
    FView<double> vnod = c.vnod;
    FView<int32_t> count = c.kcount;

    for (int64_t i = 1; i <= int64_t{nnt} * cont.ncomp; ++i) vnod(i) = 0.0;
    for (int32_t n = 1; n <= nnt; ++n) count(n) = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (kpgre(e) != g) continue;
        const int64_t block = int64_t{e - 1} * cont.nsig;
        int32_t j = 0;
        for (int32_t s = kpnte(e); s < kpnte(e + 1); ++s) {
            const int32_t n = knte(s);
            if (n == 0) continue;
            ++j;
            ++count(n);
            for (int32_t k = 1; k <= kComponents; ++k)
                vnod(int64_t{n - 1} * kComponents + k) += c.vsig(block + int64_t{j - 1} * kComponents + k);
        }
    }
    for (int32_t n = 1; n <= nnt; ++n) {
        if (count(n) == 0) continue;
        for (int32_t k = 1; k <= kComponents; ++k) vnod(int64_t{n - 1} * kComponents + k) /= count(n);
    }

    // Only the nodes of the elements selected for print are printed.
    for (int32_t n = 1; n <= nnt; ++n) count(n) = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (kpgre(e) != g || kimrc(e) == 0) continue;
        for (int32_t s = kpnte(e); s < kpnte(e + 1); ++s)
            if (knte(s) != 0) count(knte(s)) = 1;
    }

    afcomp(11, 0, g, 6);
    aftitr("VALCONTNOD", 40, 4, "-");
    aftsig(4, 0);
    for (int32_t n = 1; n <= nnt; ++n) {
        if (count(n) == 0) continue;
        const int64_t p = int64_t{n - 1} * kComponents;
        fwrite(esexe.listing_unit, "(1P,1X,I6,4X,6(E12.5,4X))", n, vnod(p + 1), vnod(p + 2), vnod(p + 3), vnod(p + 4),
               vnod(p + 5), vnod(p + 6));
    }
}

} // namespace voran
