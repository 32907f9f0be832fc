// Thermo-poro-mechanical families of a saturated medium: family 45 (prefix
// OB, 2D: u_x, u_y, p, T at every node) and family 46 (prefix OT, 3D:
// u_x, u_y, u_z, p, T).  The material layout of their groups is described
// in laws/porous_media.hpp.
#pragma once

#include <cstdint>

namespace voran {

// Real parameters of porous material model imod in family 45 (kel45) and
// family 46 (kel46); 0 for a model without parameters or outside 1..100.
int32_t kel45(int32_t imod);
int32_t kel46(int32_t imod);
// Real parameters of non-linearity type imnl of family 45 (0 for none).
int32_t non_linearity_count(int32_t imnl);

} // namespace voran
