// Routines of the load library not built yet: each stops the run naming
// itself.
#include "kernel/stop.hpp"
#include "model/char.hpp"

namespace voran {

void ndslim(FView<double>, FView<int32_t>, FView<int32_t>, FView<std::string>, FView<int32_t>, FView<int32_t>,
            FView<int32_t>, int32_t &, int32_t) {
    not_built("NDSLIM");
}

} // namespace voran
