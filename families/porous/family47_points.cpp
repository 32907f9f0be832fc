// Point-level routines of element family 47: the parameter count of its
// material models.
#include "families/porous/family47.hpp"

#include "laws/porous/multiphase.hpp"

namespace voran {

int32_t kel47(int32_t imod, int32_t nph) {
    // The family's routines hold at most three phases (81-value phase
    // buffers, validation rows of ten values): model 1 with another count is
    // refused like an unknown model.
    if (imod == 1 && (nph < 1 || nph > 3)) return 0;
    return multiphase_layout::parameter_count(imod, nph);
}

} // namespace voran
