// Result printer of family 11: the six harmonic stresses (rr, zz, tt, rz,
// rt, zt) of a group averaged at its nodes over the group's elements, printed
// for the nodes of the elements selected for print.
#include "families/nodal_average.hpp"
#include "fe/family_routines.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <cstdint>

namespace voran {

void impr11(PrinterCall &c) {
    constexpr int32_t kComponents = 6;
    const int32_t nnt = codl.nnt, g = c.g;
    FView<double> vnod = c.vnod;
    FView<int32_t> count = c.kcount;
    average_group_at_nodes(c, kComponents);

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
