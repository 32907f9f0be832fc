// Element family 47 (prefix AB): two-dimensional thermo-hydro-mechanical
// elements with several fluid phases, u_x, u_y, p_1 .. p_NPH, T at every
// node.  The material layout and laws are in laws/multiphase.hpp.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Real parameters of material model imod with nph fluid phases; 0 for a
// model the family does not know, which its group reader refuses.
int32_t kel47(int32_t imod, int32_t nph);

// Validation print of the point states of the selected elements of group
// igr: per point the stresses, fluid contents over their densities and the
// entropy of res, and when nstate is not 0 the carried values, criterion
// and hardening of state (nstate values per element).  printed and groupof
// hold one word per element; kpropg the group's integer properties.
void impg47(FView<double> res, FView<double> state, int32_t nstate, FView<int32_t> printed, FView<int32_t> groupof,
            FView<int32_t> kpropg, int32_t igr);

} // namespace voran
