// The frost law of module GELS (soil freezing) that the diffusion families
// also evaluate.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Apparent heat capacity of the frost law: C(s) + 0.5 L / (|T| + 0.1), s = 1
// (unfrozen) when T >= 0, 2 (frozen) when T < 0; divided by lambda(s) when
// option is 2.  c and lambda hold the unfrozen then the frozen value.
double capcal(int32_t option, double t, double latent, FView<double> c, FView<double> lambda);

} // namespace voran
