// The damage route of the constitutive toolbox, not built yet: each routine
// stops the run naming itself.  Only the points of a toolbox group with an
// ENDO block reach them.
#include "kernel/stop.hpp"
#include "laws/damage/damage_laws.hpp"

namespace voran {

void ine000(const Tensor &, const Tensor &, const Tensor &, FView<double>, FView<double>, FView<int32_t>,
            FView<double>, int32_t, int32_t, int32_t, double) {
    not_built("INE000");
}

void endom1(Tensor &, Tensor &, const Tensor &, const Tensor &, FView<double>, FView<int32_t>, FView<double>,
            FView<double>, double, double, double, int32_t, int32_t, const Rgdt &, const Plas &, int32_t &) {
    not_built("ENDOM1");
}

void endom2(Tensor &, Tensor &, const Tensor &, const Tensor &, FView<double>, FView<int32_t>, FView<double>,
            FView<double>, double, double, double, int32_t, int32_t, const Rgdt &, const Plas &, int32_t &) {
    not_built("ENDOM2");
}

} // namespace voran
