// H0 and dH0/dz of the first kind with their reduced forms (see hankel.hpp).
#include "boundary/hankel.hpp"

#include <cmath>

namespace voran {

namespace {

const Complex I(0.0, 1.0);
constexpr double gamma_euler = 0.5772156649;
constexpr double two_over_pi = 0.6366197723675814;
constexpr double one_over_pi = 0.3183098861837907;
constexpr double quarter_pi = 0.7853981633974483;
// (2/pi)(ln 2 - gamma)
constexpr double b_shift = 0.07380429510966308;
// (1 - 2 gamma + 2 ln 2)/(2 pi)
constexpr double c1 = 0.19605709064672688;
constexpr double series_limit = 9.0;
constexpr int max_series_terms = 18;

// sqrt(2/(pi z)) e^(i(z - pi/4))
Complex prefactor(Complex z) { return std::sqrt(two_over_pi / z) * std::exp(I * (z - quarter_pi)); }

Complex h0_value(Complex z) {
    if (std::abs(z) > series_limit) {
        Complex t = 1.0, sum = 1.0;
        for (int k = 1; k <= 11; ++k) {
            const double m = 2.0 * k - 1.0;
            t *= m * m / (8.0 * k * I * z);
            sum += t;
        }
        return prefactor(z) * sum;
    }
    const Complex lz = std::log(z / 2.0) + gamma_euler;
    const Complex l = 1.0 + two_over_pi * I * lz;
    const Complex z2 = z * z / 4.0;
    Complex t = 1.0, s1 = 1.0, s2 = 0.0;
    double h = 0.0;
    Complex h0 = l;
    for (int k = 1; k <= max_series_terms; ++k) {
        t *= -z2 / (double(k) * k);
        h += 1.0 / k;
        s1 += t;
        s2 += h * t;
        h0 = l * s1 - two_over_pi * I * s2;
        if (std::abs(t * (1.0 + two_over_pi * I * (lz - h))) < 1e-8 * std::abs(h0)) break;
    }
    return h0;
}

// D and D2 = D - 2i/(pi z).  Below the switch D2 is summed without the
// singular term 2i/pi of z D, so that it keeps its digits at small z where
// D itself is large.
struct Derivative {
    Complex d, d2;
};

Derivative d_value(Complex z) {
    if (std::abs(z) > series_limit) {
        Complex t = 1.0, sum = I - 0.5 / z;
        for (int k = 1; k <= 13; ++k) {
            const double m = 2.0 * k - 1.0;
            t *= m * m / (8.0 * k * I * z);
            sum += t * (I - (k + 0.5) / z);
        }
        const Complex d = prefactor(z) * sum;
        return {d, d - two_over_pi * I / z};
    }
    const Complex l = 1.0 + two_over_pi * I * (std::log(z / 2.0) + gamma_euler);
    const Complex z2 = z * z / 4.0;
    Complex t = 1.0, s0 = 0.0, s1 = 0.0, s2 = 0.0; // s0 from k = 1
    double h = 0.0;
    Complex zd = two_over_pi * I, zd2 = 0.0;
    for (int k = 1; k <= max_series_terms; ++k) {
        t *= -z2 / (double(k) * k);
        h += 1.0 / k;
        s0 += t;
        s1 += double(k) * t;
        s2 += k * h * t;
        zd2 = two_over_pi * I * s0 + 2.0 * l * s1 - 2.0 * two_over_pi * I * s2;
        zd = zd2 + two_over_pi * I;
        if (std::abs(t * (2.0 * k * l + two_over_pi * I * (1.0 - 2.0 * k * h))) < 1e-8 * std::abs(zd)) break;
    }
    return {zd / z, zd2 / z};
}

} // namespace

void hankel(Complex z, Complex &h0, Complex &a, Complex &b) {
    h0 = h0_value(z);
    a = h0 - two_over_pi * I * std::log(z);
    b = a - 1.0 + b_shift * I;
}

void hanked(Complex z, Complex &d, Complex &d2, Complex &d3, Complex &d4) {
    const Derivative v = d_value(z);
    d = v.d;
    d2 = v.d2;
    d3 = d2 + I * z * one_over_pi * std::log(z);
    d4 = d3 + z / 2.0 - c1 * I * z;
}

} // namespace voran
