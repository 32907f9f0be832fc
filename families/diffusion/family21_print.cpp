// Result printer of the 2D diffusion families (21, and the exchange and
// free-surface families 23 and 25): the nodal gradients, or the velocities
// when the velocity flag is set, averaged over the group's elements at each
// node (2 values per node, in the order of the element's node slots), for
// the nodes of the elements selected for print.
#include "families/diffusion/family21.hpp"
#include "families/nodal_average.hpp"
#include "fe/family_routines.hpp"

#include "kernel/display.hpp"
#include "model/result_print.hpp"

namespace voran {

void impr21(PrinterCall &c) {
    average_group_at_nodes(c, 2);
    afcomp(21, 0, c.g, 6);
    if (infinite_model(c.kprop(1))) {
        aftitr("ELEINFINIS", 14, 1, " ");
        afflbl(1);
    }
    const bool velocities = c.nval != 0;
    aftitr(velocities ? "VALVITENOD" : "VALGRADNOD", 41, 4, "-");
    aftgrv(velocities ? 2 : 1, 2);
    impgrv(c.vnod, c.kcount, 2, 0);
}

} // namespace voran
