// Hankel functions of the first kind of a complex argument for the 2D
// frequency-domain kernels: H0(z) = J0(z) + i Y0(z) and its derivative
// D(z) = dH0/dz = -H1(z), each with reduced forms whose leading singular terms
// at z = 0 are taken out analytically:
//
//   A  = H0 - (2i/pi) ln z                       bounded
//   B  = H0 - 1 - (2i/pi)(ln(z/2) + gamma)       O(z^2 ln z)
//   D2 = D - 2i/(pi z)                           O(z ln z)
//   D3 = D2 + (i z/pi) ln z                      O(z)
//   D4 = D3 + z/2 - i c1 z,  c1 = (1 - 2 gamma + 2 ln 2)/(2 pi)   O(z^3 ln z)
//
// Power series up to |z| = 9 (at most 18 terms), Hankel's asymptotic
// expansion beyond.  z = 0 has no finite value: the kernels refuse it before
// calling.
#pragma once

#include <complex>

namespace voran {

using Complex = std::complex<double>;

void hankel(Complex z, Complex &h0, Complex &a, Complex &b);
void hanked(Complex z, Complex &d, Complex &d2, Complex &d3, Complex &d4);

} // namespace voran
