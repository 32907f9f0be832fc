// Thermo-poro-mechanical families of a saturated medium: family 45 (prefix
// OB, 2D: u_x, u_y, p, T at every node) and family 46 (prefix OT, 3D:
// u_x, u_y, u_z, p, T).  The material layout of their groups is described
// in laws/porous_media.hpp.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// Real parameters of porous material model imod in family 45 (kel45) and
// family 46 (kel46); 0 for a model without parameters or outside 1..100.
int32_t kel45(int32_t imod);
int32_t kel46(int32_t imod);
// Real parameters of non-linearity type imnl of family 45 (0 for none).
int32_t non_linearity_count(int32_t imnl);

// Tie of the mid-side pressures and temperature to the mean of their edge's
// corners (T6, Q8 in 2D; T10, P15 in 3D).  rignd: the full ndle x ndle
// element matrix in block order, loc its localisation vector in the same
// order; fnd: an element vector in node order.  A shape without mid-side
// nodes (T3, Q4, T4, P6, H8) is left as it is; any other stops the run.
void rignd(FView<int32_t> loc, FView<double> k, int32_t ndle, int32_t nnel, std::string_view type);
void fnd(FView<double> f, int32_t nnel, std::string_view type);

} // namespace voran
