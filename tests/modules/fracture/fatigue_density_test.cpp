// The strain energy density range of the fatigue law against its closed
// forms: pure modes at theta = 0, the crack flank theta = pi, the
// incompressible material, and the quadratic form of Sih's coefficients.
#include "modules/fracture/fracture.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace voran {
namespace {

constexpr double kC8 = 25.13222312927246;

void load(double f1, double f2, double f3, double f4, double nu, double e) {
    fact2.word(1) = f1, fact2.word(2) = f2, fact2.word(3) = f3, fact2.word(4) = f4;
    fact3.word(1) = nu, fact3.word(2) = e;
}

TEST(FatigueDensity, ClosedFormsOfThePureModesAndTheFlank) {
    const double nu = 0.3, e = 2.0e5, mu = e / (2 * (1 + nu)), kappa = 3 - 4 * nu;
    load(2.0, 3.0, 0.0, 0.0, nu, e);
    EXPECT_NEAR(fun(0.0), 2 * (kappa - 1) * 6.0 / (mu * kC8), 1e-15);
    EXPECT_NEAR(fun(0.0), (1 - 2 * nu) * 4 * 6.0 / (mu * kC8), 1e-15);
    load(0.0, 0.0, 1.5, 0.7, nu, e);
    EXPECT_NEAR(fun(0.0), 4 * 1.5 * 0.7 / (mu * kC8), 1e-15);
    // At the flank only the mode II product is left (sin pi rounds to 1e-16).
    load(2.0, 3.0, 1.5, 0.7, nu, e);
    EXPECT_NEAR(fun(M_PI), 2 * (kappa + 1) * 1.5 * 0.7 / (mu * kC8), 1e-13);
    load(2.0, 3.0, 0.0, 0.0, 0.5, e);
    EXPECT_NEAR(fun(0.0), 0.0, 1e-18);
}

TEST(FatigueDensity, EqualsTheRangeOfSihsQuadraticForm) {
    const double nu = 0.25, e = 3.0e4, mu = e / (2 * (1 + nu)), kappa = 3 - 4 * nu;
    const double f1 = 4.0, f2 = 10.0, f3 = -1.5, f4 = 2.5;
    load(f1, f2, f3, f4, nu, e);
    for (int k = 0; k < 10; ++k) {
        const double theta = -3.0 + 0.6 * k, c = std::cos(theta), s = std::sin(theta);
        const double a11 = (1 + c) * (kappa - c) / (2 * mu * kC8);
        const double a12 = s * (2 * c - kappa + 1) / (2 * mu * kC8);
        const double a22 = ((kappa + 1) * (1 - c) + (1 + c) * (3 * c - 1)) / (2 * mu * kC8);
        const double expected = 2 * a11 * f1 * f2 + 2 * a12 * (f1 * f4 + f2 * f3) + 2 * a22 * f3 * f4;
        EXPECT_NEAR(fun(theta), expected, 1e-13) << theta;
        // S(Kmax) - S(Kmin), the cycle's extreme factors.
        auto sih = [&](double k1, double k2) { return a11 * k1 * k1 + 2 * a12 * k1 * k2 + a22 * k2 * k2; };
        const double range = sih(f2 + f1 / 2, f4 + f3 / 2) - sih(f2 - f1 / 2, f4 - f3 / 2);
        EXPECT_NEAR(fun(theta), range, 1e-13) << theta;
    }
}

} // namespace
} // namespace voran
