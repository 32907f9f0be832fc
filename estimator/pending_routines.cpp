// Routines of the error estimator not built yet: each stops the run naming
// itself.
#include "estimator/estimator.hpp"
#include "kernel/stop.hpp"

namespace voran {

void estim(int32_t, FView<double>, FView<int32_t>, int32_t, FView<double>, FView<double>) { not_built("ESTIM"); }

} // namespace voran
