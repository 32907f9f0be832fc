// Routines of the concrete laws not built yet (material model 106, concrete
// under impact): each stops the run naming itself.
#include "laws/concrete/impact_concrete.hpp"

#include "kernel/stop.hpp"

namespace voran {

void endir(FView<double>, FView<double>, FView<double>, double &, double &, double, int32_t, int32_t, int32_t) {
    not_built("ENDIR");
}

void visdir(FView<double>, FView<double>, FView<double>, const Tensor &, FView<double>, FView<double>, FView<double>,
            FView<double>, double, double, double &, int32_t, int32_t, int32_t) {
    not_built("VISDIR");
}

void retmat(FView<double>, FView<int32_t>, Tensor &, Tensor &, const Tensor &, Tensor &, double &, double &, double &,
            double &, int32_t, int32_t, int32_t &) {
    not_built("RETMAT");
}
void cplasd(Tensor &, Tensor &, Tensor &, const Tensor &, FView<double>, FView<int32_t>, double &, double &, double &,
            double &, int32_t, int32_t) {
    not_built("CPLASD");
}

} // namespace voran
