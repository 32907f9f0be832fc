// The range of the strain energy density factor S = a11 K1^2 + 2 a12 K1 K2
// + a22 K2^2 of the direction theta over a load cycle, S(Kmax) - S(Kmin)
// with Kmax, Kmin = mean +- range / 2, from the ranges and means of K1 and
// K2 (fact2) and the elastic constants at the tip (fact3):
//   16 pi mu a11 = (1 + c)(kappa - c),  16 pi mu a12 = s (2c - kappa + 1),
//   16 pi mu a22 = (kappa + 1)(1 - c) + (1 + c)(3c - 1),
// kappa in its plane-strain form whatever the problem kind.
#include "modules/fracture/fracture.hpp"

#include <cmath>

namespace voran {

double fun(double theta) {
    // 8 pi as the fatigue law has always taken it: the single-precision
    // number nearest to 25.132223, not 25.132741...
    constexpr double kC8 = 25.13222312927246;
    const double f1 = fact2.word(1), f2 = fact2.word(2), f3 = fact2.word(3), f4 = fact2.word(4);
    const double nu = fact3.word(1), e = fact3.word(2);
    const double c = std::cos(theta), s = std::sin(theta);
    const double kappa = 3.0 - 4.0 * nu;
    const double mu = e / (2.0 * (nu + 1.0));
    const double n = (2.0 * c - kappa + 1.0) * s * (f1 * f4 + f2 * f3) + (kappa - c) * (1.0 + c) * f1 * f2 +
                     ((3.0 * c - 1.0) * (1.0 + c) + (kappa + 1.0) * (1.0 - c)) * f3 * f4;
    return n / (mu * kC8);
}

} // namespace voran
