// Porous-media services not built yet: each stops the run naming itself.
// The reinforced-soil library reaches fogiso only for the multiphase
// elements of families 431 and 432.
#include "kernel/stop.hpp"
#include "laws/porous_media.hpp"

namespace voran {

void fogiso(FView<double>, FView<double>, FView<double>, FView<double>, FView<double>, FView<double>, int32_t,
            int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    not_built("FOGISO");
}

} // namespace voran
