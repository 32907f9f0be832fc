// Closed Newton-Cotes rules on [-1, 1].
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// n = 3, 4 or 5 points (abscissae ascending) and their weights; any other n
// stops the program ("Sous programme COTES").
void cotes(int32_t n, FView<double> x, FView<double> w);

} // namespace voran
