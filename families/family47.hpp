// Element family 47 (prefix AB): two-dimensional thermo-hydro-mechanical
// elements with several fluid phases, u_x, u_y, p_1 .. p_NPH, T at every
// node.  The material layout and laws are in laws/multiphase.hpp.
#pragma once

#include <cstdint>

namespace voran {

// Real parameters of material model imod with nph fluid phases; 0 for a
// model the family does not know, which its group reader refuses.
int32_t kel47(int32_t imod, int32_t nph);

} // namespace voran
