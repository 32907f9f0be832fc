// The routine of the boundary assembly of module EQUA not built yet: it
// stops the run naming itself.
#include "boundary/boundary_elements.hpp"

#include "kernel/stop.hpp"

namespace voran {

void charef(FView<double>, int32_t, int32_t, int32_t, int32_t) { not_built("CHAREF"); }

} // namespace voran
