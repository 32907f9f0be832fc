// The routines of the boundary assembly and the numbering of module EQUA
// not built yet: each stops the run naming itself.
#include "boundary/boundary_elements.hpp"
#include "boundary/chaf.hpp"

#include "kernel/stop.hpp"

namespace voran {

void charef(FView<double>, int32_t, int32_t, int32_t, int32_t) { not_built("CHAREF"); }

void calkeq(FView<int32_t>, FView<double>, FView<double>, FView<int32_t>, int32_t) { not_built("CALKEQ"); }

} // namespace voran
