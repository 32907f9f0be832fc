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

void rmpcri(const Tensor &, Tensor &, Tensor &, Tensor &, Mat9 &, FView<double>, double &, FView<double>, double &,
            double &, double &, double &, FView<int32_t>, int32_t, int32_t) {
    not_built("RMPCRI");
}

int32_t jmcci(int32_t) { not_built("JMCCI"); }

void impnl(int32_t, int32_t, int32_t, FView<double>) { not_built("IMPNL"); }

void retmat(FView<double>, FView<int32_t>, Tensor &, Tensor &, const Tensor &, Tensor &, double &, double &, double &,
            double &, int32_t, int32_t, int32_t &) {
    not_built("RETMAT");
}
void cplasd(Tensor &, Tensor &, Tensor &, const Tensor &, FView<double>, FView<int32_t>, double &, double &, double &,
            double &, int32_t, int32_t) {
    not_built("CPLASD");
}

} // namespace voran
