// Result printers of the consolidation families 41 (impr41) and 42
// (impr42): the element results of a group averaged at its nodes over the
// group's elements, printed for the nodes of the elements selected for
// print: the stresses (models 1 to 9 with the principal values in 2D, models
// 10 to 100 with each node's plasticity indicator, none above 100), the head
// gradients and the Darcy velocities.
//
//   Values per node: 2D xx, yy, xy, zz, two gradient and two velocity
//   components (8); 3D xx, yy, zz, xy, yz, xz, three and three (12).
#include "families/nodal_average.hpp"
#include "families/solids/solids.hpp"
#include "fe/family_routines.hpp"

#include "kernel/display.hpp"
#include "model/result_print.hpp"
#include "records/model.hpp"

namespace voran {

namespace {

void print_group(PrinterCall &c, int32_t family, int32_t ndim) {
    const int32_t nv = ndim == 2 ? 8 : 12, ns = ndim == 2 ? 4 : 6;
    average_group_at_nodes(c, nv);
    afcomp(family, 0, c.g, 6);
    const int32_t imod = c.kprop(1);
    FArray<int32_t> kplas(codl.nnt > 0 ? codl.nnt : 1);
    if (imod <= 9) {
        if (ndim == 2)
            implin(c.vnod, c.kcount, c.kprop, nv);
        else
            impli2(c.vnod, c.kcount, nv);
    } else if (imod <= 100) {
        if (ndim == 2)
            implas(c.vnod, c.vlong, c.nval, c.kcount, *c.knte, *c.kpnte, *c.kpgre, c.kprop, kplas.view(), c.g, nv);
        else
            impla2(c.vnod, c.vlong, c.nval, c.kcount, *c.knte, *c.kpnte, *c.kpgre, kplas.view(), c.g, nv);
    }
    afflbl(3);
    aftitr("VALGRADNOD", 41, 4, "-");
    aftgrv(1, ndim);
    impgrv(c.vnod, c.kcount, nv, ns);
    afflbl(3);
    aftitr("VALVITENOD", 41, 4, "-");
    aftgrv(2, ndim);
    impgrv(c.vnod, c.kcount, nv, ns + ndim);
}

} // namespace

void impr41(PrinterCall &c) { print_group(c, 41, 2); }

void impr42(PrinterCall &c) { print_group(c, 42, 3); }

} // namespace voran
