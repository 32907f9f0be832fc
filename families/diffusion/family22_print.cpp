// Result printer of family 22, the 3D diffusion elements: the nodal
// gradients, or the velocities when the velocity flag is set, averaged over
// the group's elements at each node (3 values per node, in the order of the
// element's node slots), for the nodes of the elements selected for print.
#include "families/nodal_average.hpp"
#include "fe/family_routines.hpp"

#include "kernel/display.hpp"
#include "model/result_print.hpp"

namespace voran {

void impr22(PrinterCall &c) {
    average_group_at_nodes(c, 3);
    afcomp(22, 0, c.g, 6);
    const bool velocities = c.nval != 0;
    aftitr(velocities ? "VALVITENOD" : "VALGRADNOD", 41, 4, "-");
    aftgrv(velocities ? 2 : 1, 3);
    impgrv(c.vnod, c.kcount, 3, 0);
}

} // namespace voran
