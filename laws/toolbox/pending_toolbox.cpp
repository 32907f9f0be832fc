// Toolbox services not built yet: each stops the run naming itself.  The
// result writers, the group scan and the element passes of DUVU reach them
// only for groups of material models 10000 and 43, the reinforced-soil
// library (calrn2, intrnf) only for the groups of families 431 to 437.
#include "kernel/stop.hpp"
#include "laws/toolbox/toolbox.hpp"

namespace voran {

void rnfloc(FView<double>, FView<double>, double, double, double, FView<double>, int32_t) { not_built("RNFLOC"); }

void calren(FView<double>, FView<double>, FView<int32_t>, FView<double>, FView<double>, int32_t, int32_t, int32_t) {
    not_built("CALREN");
}

void calrn2(FView<double>, FView<double>, FView<double>, FView<double>, double &, double &, double &, int32_t,
            int32_t, int32_t, int32_t, int32_t) {
    not_built("CALRN2");
}

void intrnf(const Tensor &, double &, double &, double &, double, double, double, double, double, double, double,
            double, int32_t, int32_t &, int32_t &, int32_t &, int32_t) {
    not_built("INTRNF");
}

void rscast(FView<int32_t>, FView<int32_t>, FView<double>, FView<double>, FView<double>, FView<double>,
            FView<double>, FView<double>, FView<double>, FView<double>, int32_t, int32_t, int32_t, int32_t, int32_t,
            int32_t, FView<int32_t>, FView<double>, int32_t) {
    not_built("RSCAST");
}

} // namespace voran
