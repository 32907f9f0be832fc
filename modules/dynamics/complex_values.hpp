// Complex values of the dynamic modules: two 8-byte reals, the real part
// first (in arrays: entry k of a complex vector in words 2k - 1 and 2k).
#pragma once

#include <cmath>
#include <complex>

namespace voran {

using Complex = std::complex<double>;

// a / b by Smith's method, which never forms |b|^2:
//   |Re b| >= |Im b|: r = Im b / Re b, s = Im b r + Re b,
//                     a / b = ((Re a + Im a r) / s, (Im a - Re a r) / s);
//   otherwise:        r = Re b / Im b, s = Re b r + Im b,
//                     a / b = ((Re a r + Im a) / s, (Im a r - Re a) / s).
inline Complex smith_divide(Complex a, Complex b) {
    const double c = b.real(), d = b.imag();
    if (std::fabs(c) >= std::fabs(d)) {
        const double r = d / c, den = c + d * r;
        return {(a.real() + a.imag() * r) / den, (a.imag() - a.real() * r) / den};
    }
    const double r = c / d, den = c * r + d;
    return {(a.real() * r + a.imag()) / den, (a.imag() * r - a.real()) / den};
}

} // namespace voran
