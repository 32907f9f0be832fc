// The frequency-domain kernel family not built yet: it stops the run naming
// itself when a kernel of its types is asked for.
#include "boundary/kernels.hpp"

#include "kernel/stop.hpp"

namespace voran {

void noya12(FView<int32_t>, FView<double>, FView<double>, FView<double>, FView<double>, FView<double>, FView<double>,
            FView<int32_t>) {
    not_built("NOYA12");
}

} // namespace voran
