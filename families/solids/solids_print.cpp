// Result printers of the solid families 1 (2D) and 2 (3D): the stresses of a
// group averaged at its nodes, printed for the nodes of the selected
// elements, with the principal stresses in 2D and, for the non-linear
// models, each node's plasticity indicator.
//
//   2D components per node: xx, yy, xy, zz (axisymmetry rr, zz, rz, tt);
//   3D: xx, yy, zz, xy, yz, xz.
#include "families/nodal_average.hpp"
#include "families/solids/solids.hpp"
#include "fe/element_vectors.hpp"
#include "fe/family_routines.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "model/result_print.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <cstdint>

namespace voran {

void average_group_at_nodes(PrinterCall &c, int32_t ncomp) {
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
            for (int32_t k = 1; k <= ncomp; ++k)
                vnod(int64_t{n - 1} * ncomp + k) += c.vsig(block + int64_t{j - 1} * ncomp + k);
        }
    }
    for (int32_t n = 1; n <= nnt; ++n) {
        if (count(n) == 0) continue;
        for (int32_t k = 1; k <= ncomp; ++k) vnod(int64_t{n - 1} * ncomp + k) /= count(n);
    }

    // Only the nodes of the elements selected for print are printed.
    for (int32_t n = 1; n <= nnt; ++n) count(n) = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (kpgre(e) != g || kimrc(e) == 0) continue;
        for (int32_t s = kpnte(e); s < kpnte(e + 1); ++s)
            if (knte(s) != 0) count(knte(s)) = 1;
    }
}

void plastic_indicators(FView<double> w, int32_t nval, const FArray<int32_t> &knte, const FArray<int32_t> &kpnte,
                        const FArray<int32_t> &kpgre, FView<int32_t> kplas, int32_t g, std::string_view routine) {
    constexpr int32_t kLimit = 3000;
    if (nval > kLimit) ertblo(routine, "VE", nval, kLimit);
    FArray<double> ve(kLimit);
    ve.fill(0.0);
    for (int32_t n = 1; n <= codl.nnt; ++n) kplas(n) = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        // Without state vectors (NVAL 0) nothing is fetched: every indicator 0.
        if (kpgre(e) != g || nval <= 0) continue;
        lvlong(e, lvec.npage, nval, ve.view(), lvec.lbuf, w, fvec.unit);
        for (int32_t j = 1; j <= kpnte(e + 1) - kpnte(e); ++j) {
            const int32_t node = knte(kpnte(e) + j - 1);
            if (node == 0) continue;
            // A value that is not a number counts as not 0.
            const int64_t at = 2 * int64_t{cont.nsig} + j;
            if (at <= kLimit && !(ve(at) == 0.0)) kplas(node) = 1;
        }
    }
}

// Plastic layout of family 2: the 3D counterpart of implas.
void impla2(FView<double> vnod, FView<double> w, int32_t nval, FView<int32_t> flags, const FArray<int32_t> &knte,
            const FArray<int32_t> &kpnte, const FArray<int32_t> &kpgre, FView<int32_t> kplas, int32_t g,
            int32_t ncomp) {
    const int32_t nnt = codl.nnt;
    plastic_indicators(w, nval, knte, kpnte, kpgre, kplas, g, "IMPLA2");
    aftitr("VALCONTNOD", 40, 4, "-");
    aftsig(0, 1);
    for (int32_t n = 1; n <= nnt; ++n) {
        if (flags(n) == 0) continue;
        const int64_t p = int64_t{n - 1} * ncomp;
        fwrite(esexe.listing_unit, "(1P,1X,I6,6X,I4,4X,6(E12.5,4X))", n, kplas(n), vnod(p + 1), vnod(p + 2),
               vnod(p + 3), vnod(p + 4), vnod(p + 5), vnod(p + 6));
    }
}

namespace {

enum class Layout { None, Linear, Plastic };

Layout layout_of(int32_t family, int32_t imod) {
    if (imod == 43) return rgdt.icod == 71 ? Layout::Plastic : Layout::Linear;
    if (imod < 10 || imod == 55 || imod == 66 || imod == 83 || imod == 102 || imod == 105 || imod == 107 ||
        (imod >= 110 && imod <= 113) || (family == 2 && imod == 120))
        return Layout::Linear;
    if ((imod >= 10 && imod <= 100) || imod == 106 || imod == 10000) return Layout::Plastic;
    return Layout::None;
}

void print_group(PrinterCall &c, int32_t family) {
    const int32_t ncomp = family == 1 ? 4 : 6;
    const int32_t nnt = codl.nnt, g = c.g;
    const FArray<int32_t> &knte = *c.knte, &kpnte = *c.kpnte, &kpgre = *c.kpgre;
    FView<double> vnod = c.vnod;
    FView<int32_t> count = c.kcount;
    const int32_t stride = ncomp;

    // The mean over the group's elements that share each node; count flags
    // the nodes to print.
    average_group_at_nodes(c, ncomp);

    afcomp(family, 0, g, 6);
    const int32_t imod = c.kprop(1);
    if (imod >= 110 && imod <= 113) {
        aftitr("ELEINFINIS", 14, 1, " ");
        afflbl(1);
    }
    FArray<int32_t> kplas(nnt > 0 ? nnt : 1);
    switch (layout_of(family, imod)) {
    case Layout::Linear:
        if (family == 1)
            implin(vnod, count, c.kprop, stride);
        else
            impli2(vnod, count, stride);
        break;
    case Layout::Plastic:
        if (family == 1)
            implas(vnod, c.vlong, c.nval, count, knte, kpnte, kpgre, c.kprop, kplas.view(), g, stride);
        else
            impla2(vnod, c.vlong, c.nval, count, knte, kpnte, kpgre, kplas.view(), g, 6);
        break;
    case Layout::None: break;
    }
}

} // namespace

void impr01(PrinterCall &c) { print_group(c, 1); }

void impr02(PrinterCall &c) { print_group(c, 2); }

} // namespace voran
