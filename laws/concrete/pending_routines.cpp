// Routines of the analysis modules not built yet: each stops the run naming
// itself.
#include "kernel/stop.hpp"
#include "laws/concrete/impact_concrete.hpp"
#include "modules/poromechanics/mpli.hpp"
#include "families/beams/mccb_bars.hpp"
#include "modules/poromechanics/mpnl.hpp"
#include "modules/wind/zeze.hpp"
#include "output/nonlinear_outputs.hpp"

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

void rigmccb07(FView<double>, FView<double>, FView<double>, FView<double>, FView<double>, FView<double>,
               FView<double>, int32_t, int32_t, int32_t, int32_t) {
    not_built("RIGMCCB07");
}
void rigmccb08(FView<double>, FView<double>, FView<double>, FView<double>, FView<double>, FView<double>,
               FView<double>, int32_t, int32_t, int32_t, int32_t) {
    not_built("RIGMCCB08");
}
void strssmccb07(FView<double>, FView<double>, FView<double>, FView<double>, FView<double>, FView<double>, int32_t,
                 int32_t) {
    not_built("STRSSMCCB07");
}
void strssmccb08(FView<double>, FView<double>, FView<double>, FView<double>, FView<double>, FView<double>, int32_t,
                 int32_t) {
    not_built("STRSSMCCB08");
}

} // namespace voran
