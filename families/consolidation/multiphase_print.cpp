// Result printer of the multiphase reinforced-soil families 431 and 432
// (imp43x): the nodal values of a group, averaged at each node over the
// group's elements, printed for the nodes of the elements selected for
// print.  The non-linear modules ask for the reinforced-soil values of the
// nodes (Ep, Dp, Sr, I) with rgdt word 1 = 7243; otherwise the matrix
// stresses are printed by the group's material model:
//
//   IMOD                                            2D        3D
//   below 10, 55, 83, 102, 105, 107, 110 to 113   implin    impli2 (and 120 in 3D)
//   other values 10 to 100, 106, 10000             implas    impla2
//   any other                                      nothing
#include "families/consolidation/reinforced_soil.hpp"
#include "families/nodal_average.hpp"
#include "families/solids/solids.hpp"
#include "fe/family_routines.hpp"

#include "kernel/display.hpp"
#include "model/result_print.hpp"
#include "records/model.hpp"

namespace voran {

namespace {

// The code of the per-increment output of the non-linear modules that asks
// for the reinforced-soil values.
constexpr int32_t kReinforcedSoilValues = 7243;

enum class StressPrint { None, Linear, Plastic };

StressPrint stress_print(int32_t ndim, int32_t imod) {
    if (imod < 10 || imod == 55 || imod == 83 || imod == 102 || imod == 105 || imod == 107 ||
        (imod >= 110 && imod <= 113) || (ndim == 3 && imod == 120))
        return StressPrint::Linear;
    if ((imod >= 10 && imod <= 100) || imod == 106 || imod == 10000) return StressPrint::Plastic;
    return StressPrint::None;
}

} // namespace

void imp43x(PrinterCall &c, Rgdt &r) {
    const int32_t ndim = codl.ndim, nnt = codl.nnt, ncomp = cont.ncomp;
    average_group_at_nodes(c, ncomp);
    bool selected = false;
    for (int32_t n = 1; n <= nnt && !selected; ++n) selected = c.kcount(n) != 0;
    if (!selected) return;

    afcomp(429 + ndim, 0, c.g, 6);
    if (r.icod == kReinforcedSoilValues) {
        impcas(c.vnod, c.kcount, ncomp);
        return;
    }
    FArray<int32_t> kplas(nnt > 0 ? nnt : 1);
    switch (stress_print(ndim, c.kprop(1))) {
    case StressPrint::Linear:
        if (ndim == 2)
            implin(c.vnod, c.kcount, c.kprop, ncomp);
        else
            impli2(c.vnod, c.kcount, ncomp);
        return;
    case StressPrint::Plastic:
        if (ndim == 2)
            implas(c.vnod, c.vlong, c.nval, c.kcount, *c.knte, *c.kpnte, *c.kpgre, c.kprop, kplas.view(), c.g, ncomp);
        else
            impla2(c.vnod, c.vlong, c.nval, c.kcount, *c.knte, *c.kpnte, *c.kpgre, kplas.view(), c.g, ncomp);
        return;
    case StressPrint::None: return;
    }
}

} // namespace voran
