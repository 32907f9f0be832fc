// Services of the remesher that the crack-zone preparation calls, not built
// yet: each stops the run naming itself.
#include "modules/fracture/fracture.hpp"

#include "kernel/stop.hpp"

namespace voran {

void extmot(FView<int32_t>, FView<int32_t>, FView<std::string>, FView<int32_t>, FView<int32_t>, FView<int32_t>,
            FView<int32_t>, FView<int32_t>, int32_t, FView<int32_t>) {
    not_built("EXTMOT");
}

void msjtab(FView<double>, FView<int32_t>, FView<int32_t>, FView<int32_t>, FView<std::string>, FView<double>,
            FView<int32_t>, FView<int32_t>, FView<int32_t>, FView<std::string>, FView<int32_t>, FView<int32_t>,
            FView<int32_t>, int32_t, int32_t, int32_t &, int32_t &, int32_t &, int32_t, int32_t) {
    not_built("MSJTAB");
}

} // namespace voran
