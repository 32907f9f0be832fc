// Integration points and weights on the reference segment, triangle and
// tetrahedron.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Gauss-Legendre rule of n = 1..5 points on [-1, 1], abscissae ascending,
// the 13-decimal values; any other n stops with ervali("GAUSST", "N", n).
void gausst(int32_t n, FView<double> x, FView<double> w);
// Triangle (0,0), (1,0), (0,1), weights summing to 1/2: rules of 3, 4, 6, 7
// and 12 points; n = 2, 5, 8..11 leave the arrays unchanged; any other n
// gives the centroid.
void hammer(int32_t n, FView<double> x, FView<double> y, FView<double> w);
// Tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1), weights summing to 1/6:
// rules of 4, 5 and 15 points; n = 2, 3 leave the arrays unchanged; any
// other n gives the centroid.
void tetra(int32_t n, FView<double> x, FView<double> y, FView<double> z, FView<double> w);

} // namespace voran
