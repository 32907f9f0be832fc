// Routines of the non-linear modules not built yet: each stops the run
// naming itself.
#include "kernel/stop.hpp"
#include "output/nonlinear_outputs.hpp"

namespace voran {

void somcnl(FView<double>, FView<double>, FView<double>, FView<int32_t>, FView<int32_t>, FView<int32_t>,
            FView<int32_t>, FView<int32_t>, FView<double>, FView<int32_t>, FView<double>, FView<int32_t>,
            FView<int32_t>, FView<int32_t>, FView<double>, FView<std::string>, int32_t, FView<float>) {
    not_built("SOMCNL");
}

} // namespace voran
