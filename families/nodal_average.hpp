// Nodal averaging shared by the result printers of the stress families
// (1, 2, 11, 12) and of the diffusion families (21, 22).
#pragma once

#include "fe/family_routines.hpp"

#include <cstdint>

namespace voran {

// The first ncomp element values of each node of the group's elements
// averaged at the node into c.vnod (ncomp values per node, the whole array
// cleared first); c.kcount ends up flagging with 1 the nodes of the elements
// of the group selected for print, 0 elsewhere.
void average_group_at_nodes(PrinterCall &c, int32_t ncomp);

} // namespace voran
