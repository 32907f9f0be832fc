// Permeability of the one-fluid porous models: saturation curve and
// relative permeabilities of model 77, the plastic permeability laws, the
// viscosity factor and the principal directions of dirp3.
#include "laws/porous/porous_media.hpp"

#include "tests/laws/law_testing.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace voran {
namespace {

using lawtest::sym;

constexpr double kGamma = 9.80665 * 1000.0;

// Model 77 with a liquid of density 1000, porosity 0.3 and P0g at 17.
FArray<double> unsaturated(double p0g) {
    FArray<double> v(30);
    v(4) = 1000.0;
    v(5) = 0.3;
    v(7) = 2.0;
    v(8) = 3.0;
    v(9) = 0.5;
    v(17) = p0g;
    return v;
}

FArray<int32_t> kprop(int32_t imod, int32_t d, int32_t imnl = 0) {
    FArray<int32_t> k(5);
    k(1) = imod;
    if (d == 2) {
        k(2) = 1;
        k(3) = imnl;
    } else {
        k(2) = imnl;
    }
    return k;
}

// The junction suction s* = 2.4 gamma joins both branches with the same
// value S* and slope.
TEST(Saturation, ContinuousAtTheJunction) {
    FArray<double> v = unsaturated(0.0);
    const double star = 2.4 * kGamma;
    double below = 0, above = 0, at = 0, d_below = 0, d_above = 0;
    satur1(at, v.view(), 77, star);
    EXPECT_NEAR(at, 0.18849423410767618, 1e-14);
    satur1(below, v.view(), 77, star * (1 - 1e-10));
    satur1(above, v.view(), 77, star * (1 + 1e-10));
    EXPECT_NEAR(below, above, 1e-9);
    dsatu1(d_below, v.view(), 77, star * (1 - 1e-10));
    dsatu1(d_above, v.view(), 77, star * (1 + 1e-10));
    EXPECT_NEAR(d_below / d_above, 1.0, 1e-8);
    // The hyperbolic branch: S*^2/(S* + q (s - s*)).
    const double q = 0.2351784724185 / kGamma * std::pow(2.4, 1.4279495);
    double far = 0;
    satur1(far, v.view(), 77, 2 * star);
    const double ss = 0.18849423410767618;
    EXPECT_NEAR(far, ss * ss / (ss + q * star), 1e-12);
    // Another model leaves the result as it was.
    double untouched = 7.0;
    satur1(untouched, v.view(), 10, star);
    dsatu1(untouched, v.view(), 10, star);
    krls(untouched, v.view(), 10, star, 1);
    EXPECT_EQ(untouched, 7.0);
}

TEST(Saturation, RelativePermeabilities) {
    FArray<double> v = unsaturated(0.0);
    double s = 0, ds = 1, kl = 0, kg = 1;
    satur1(s, v.view(), 77, 0.0);
    dsatu1(ds, v.view(), 77, 0.0);
    krls(kl, v.view(), 77, 0.0, 1);
    krls(kg, v.view(), 77, 0.0, 2);
    EXPECT_EQ(s, 1.0);
    EXPECT_EQ(ds, 0.0);
    EXPECT_EQ(kl, 1.0);
    EXPECT_EQ(kg, 0.0);
    // S = 0.77 at s = gamma (0.23/a)^(1/m): both liquid branches meet.
    const double s77 = kGamma * std::pow(0.23 / 0.096863, 1.0 / 2.4279495);
    satur1(s, v.view(), 77, s77);
    EXPECT_NEAR(s, 0.77, 1e-14);
    krls(kl, v.view(), 77, s77, 1);
    EXPECT_NEAR(kl, 0.45601237235409153, 1e-13);
    EXPECT_NEAR(1.0 - 2.207 * std::pow(0.23, 0.9529059), 0.45601237235409153, 1e-15);
    // Gas at S = 0.6: Se = 0.5, (0.5)^2 (1 - 0.5^(5/3)).
    const double s06 = kGamma * std::pow(0.4 / 0.096863, 1.0 / 2.4279495);
    krls(kg, v.view(), 77, s06, 2);
    EXPECT_NEAR(kg, 0.25 * (1.0 - std::pow(0.5, 5.0 / 3.0)), 1e-13);
}

// Model 77: b = S(P0g - p) for a liquid pressure, 1 - S(P0g + p) for a gas
// pressure; 1/M = -(n + eps_v) dS/ds, or with the gas term (1 - S)/p,
// taken as 0 when p is not positive.
TEST(Saturation, BiotCoefficientAndModulusOfTheUnsaturatedModel) {
    const Tensor eps = sym(0.01, -0.002, 0.002);
    const double porosity = 0.3 + 0.01;
    const double s = kGamma;
    double sat = 0, slope = 0;
    FArray<double> liquid = unsaturated(0.0);
    satur1(sat, liquid.view(), 77, s);
    dsatu1(slope, liquid.view(), 77, s);
    FArray<int32_t> k = kprop(77, 2);
    double b = 0, m = 0;
    cobinl(b, liquid.view(), k.view(), eps, -s, 0.0, 2);
    mobinl(m, liquid.view(), k.view(), eps, -s, 0.0, 2);
    EXPECT_DOUBLE_EQ(b, sat);
    EXPECT_DOUBLE_EQ(m, -porosity * slope);
    EXPECT_NEAR(sat, 1.0 - 0.096863, 1e-15);

    FArray<double> gas = unsaturated(-100.0);
    cobinl(b, gas.view(), k.view(), eps, s + 100.0, 0.0, 2);
    mobinl(m, gas.view(), k.view(), eps, s + 100.0, 0.0, 2);
    EXPECT_DOUBLE_EQ(b, 1.0 - sat);
    EXPECT_NEAR(m, porosity * ((1.0 - sat) / (s + 100.0) - slope), 1e-18);
    // Gas pressure 0 with S = 1: a finite storage.
    mobinl(m, gas.view(), k.view(), eps, 0.0, 0.0, 2);
    EXPECT_TRUE(std::isfinite(m));
    EXPECT_EQ(m, 0.0);
    // The permeability takes the gas kr when P0g < 0: at S = 1 it is 0.
    Tensor kp;
    knl(kp, gas.view(), k.view(), eps, 0.0, 0.0, Tensor{}, 0.0, 2);
    EXPECT_EQ(kp(1, 1), 0.0);
    knl(kp, liquid.view(), k.view(), eps, 0.0, 0.0, Tensor{}, 0.0, 2);
    EXPECT_EQ(kp(1, 1), 2.0);
    EXPECT_EQ(kp(1, 2), 0.5);
}

// IMNL 1 with principal plastic strains (0.5 epsM, -1, 2 epsM): c = (0.5
// kM, 0, kM), so dk = (kM, 1.5 kM, 0.5 kM); the other laws on the same
// ratios r = (0.5, -, 1).
TEST(PlasticPermeability, LawsOnThePrincipalStrains) {
    struct Case {
        int32_t imnl;
        double third;
        double c1; // contribution of the direction with r = 0.5 (the other gives kM)
    };
    const double e4 = (std::exp(2.0 * 0.5) - 1.0) / (std::exp(2.0) - 1.0);
    const Case cases[] = {{1, 0, 0.5}, {2, 2.5, std::pow(0.5, 2.5)}, {3, 0, 0.125}, {4, 0, 0.5},
                          {4, 2.0, e4}, {5, 0, 1.0 / 32}};
    for (const Case &t : cases) {
        FArray<double> v(30);
        v(17) = 2.0;  // kM
        v(18) = 0.01; // epsM
        v(19) = t.third;
        std::array<double, 3> dk{};
        kpl(dk, v.view(), {0.005, -1.0, 0.02}, 0.0, 16, t.imnl);
        const double c1 = 2.0 * t.c1, c3 = 2.0;
        EXPECT_NEAR(dk[0], c3, 1e-15) << t.imnl;
        EXPECT_NEAR(dk[1], c3 + c1, 1e-15) << t.imnl;
        EXPECT_NEAR(dk[2], c1, 1e-15) << t.imnl;
    }
    // IMNL 6: the plastic porosity opens every direction by kM min(phi/phiM, 1).
    FArray<double> v(30);
    v(17) = 2.0;
    v(18) = 0.2;
    std::array<double, 3> dk{};
    kpl(dk, v.view(), {0.0, 0.0, 0.0}, 0.05, 16, 6);
    for (double x : dk) EXPECT_NEAR(x, 0.5, 1e-15);
    kpl(dk, v.view(), {0.0, 0.0, 0.0}, 0.5, 16, 6);
    for (double x : dk) EXPECT_NEAR(x, 2.0, 1e-15);
}

// The same strains as a tensor in 2D (principal x, y, z) and in 3D through
// dirp3: k grows by (kM, 1.5 kM, 0.5 kM) along x, y, z.
TEST(PlasticPermeability, TensorAlongThePrincipalDirections) {
    for (int32_t d : {2, 3}) {
        FArray<double> v(40);
        for (int32_t i = 7; i <= 12; ++i) v(i) = 0.0;
        const int32_t n = d == 2 ? 16 : 22;
        v(n + 1) = 2.0;
        v(n + 2) = 0.01;
        FArray<int32_t> k = kprop(1, d, 1);
        Tensor kp;
        knl(kp, v.view(), k.view(), Tensor{}, 0.0, 0.0, sym(0.005, -1.0, 0.02), 0.0, d);
        EXPECT_NEAR(kp(1, 1), 2.0, 1e-12) << d;
        EXPECT_NEAR(kp(2, 2), 3.0, 1e-12) << d;
        EXPECT_NEAR(kp(3, 3), 1.0, 1e-12) << d;
        EXPECT_NEAR(kp(1, 2), 0.0, 1e-12) << d;
    }
    // A plastic strain rotated by 30 degrees in the plane: the increment of
    // the first direction (kM along it, plus 2 kM on z) follows the angle.
    FArray<double> v(40);
    v(17) = 2.0;
    v(18) = 0.01;
    FArray<int32_t> k = kprop(1, 2, 1);
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    // principal 0.02 along (c, s), -1 along (-s, c), 0 on z.
    const Tensor e = sym(0.02 * c * c - s * s, 0.02 * s * s - c * c, 0.0, (0.02 + 1.0) * c * s);
    Tensor kp;
    knl(kp, v.view(), k.view(), Tensor{}, 0.0, 0.0, e, 0.0, 2);
    // c = (kM, 0, 0): dk = (0, kM, kM) along g1, g2, z.
    EXPECT_NEAR(kp(1, 1), 2.0 * s * s, 1e-10);
    EXPECT_NEAR(kp(2, 2), 2.0 * c * c, 1e-10);
    EXPECT_NEAR(kp(1, 2), -2.0 * c * s, 1e-10);
    EXPECT_NEAR(kp(3, 3), 2.0, 1e-10);
}

// IMNL 7, T_ref 20, initial 20, theta 60: the water viscosity at 20 over
// that at 80 degrees, 2.82445; at T = T_ref no change.
TEST(PlasticPermeability, ViscosityFactorOfTheTemperature) {
    FArray<double> v(40);
    v(7) = 1e-12;
    v(8) = 2e-12;
    v(17) = 20.0;
    v(18) = 20.0;
    FArray<int32_t> k = kprop(1, 2, 7);
    Tensor kp;
    knl(kp, v.view(), k.view(), Tensor{}, 0.0, 60.0, Tensor{}, 0.0, 2);
    EXPECT_NEAR(kp(1, 1) / 1e-12, 2.82445, 1e-5);
    EXPECT_NEAR(kp(2, 2) / 2e-12, 2.82445, 1e-5);
    knl(kp, v.view(), k.view(), Tensor{}, 0.0, 0.0, Tensor{}, 0.0, 2);
    EXPECT_EQ(kp(1, 1), 1e-12);
    // IMNL 24 takes its reference at n + 4.
    FArray<int32_t> k24 = kprop(1, 2, 24);
    v(18) = 20.0;
    v(20) = 20.0;
    knl(kp, v.view(), k24.view(), Tensor{}, 0.0, 60.0, Tensor{}, 0.0, 2);
    EXPECT_NEAR(kp(1, 1) / 1e-12, 2.82445, 1e-5);
}

// A rotated diag(-3, 1, 2): values to 1e-10 (second order in the remaining
// coupling), unit vectors with A v = l v to first order.
TEST(PrincipalDirections, RotatedIndefiniteTensor) {
    const double a1 = 0.4, a2 = 1.1, a3 = -0.7;
    const double rz[3][3] = {{std::cos(a1), -std::sin(a1), 0}, {std::sin(a1), std::cos(a1), 0}, {0, 0, 1}};
    const double rx[3][3] = {{1, 0, 0}, {0, std::cos(a2), -std::sin(a2)}, {0, std::sin(a2), std::cos(a2)}};
    const double ry[3][3] = {{std::cos(a3), 0, std::sin(a3)}, {0, 1, 0}, {-std::sin(a3), 0, std::cos(a3)}};
    double r[3][3] = {}, tmp[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) tmp[i][j] += rz[i][k] * rx[k][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += tmp[i][k] * ry[k][j];
    // An indefinite tensor and one of negative values only.
    const double sets[2][3] = {{-3.0, 1.0, 2.0}, {-5.0, -2.0, -0.5}};
    for (const auto &dg : sets) {
        Tensor t;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) t(i + 1, j + 1) += r[i][k] * dg[k] * r[j][k];
        std::array<double, 3> values{};
        Mat3 vec;
        dirp3(t, values, vec);
        EXPECT_NEAR(values[0], dg[2], 1e-10);
        EXPECT_NEAR(values[1], dg[1], 1e-10);
        EXPECT_NEAR(values[2], dg[0], 1e-10);
        for (int32_t m = 1; m <= 3; ++m) {
            double norm = 0.0;
            for (int32_t i = 1; i <= 3; ++i) {
                double av = 0.0;
                for (int32_t j = 1; j <= 3; ++j) av += t(i, j) * vec(j, m);
                EXPECT_NEAR(av, values[static_cast<std::size_t>(m - 1)] * vec(i, m), 1e-7) << m;
                norm += vec(i, m) * vec(i, m);
            }
            EXPECT_NEAR(norm, 1.0, 1e-10) << m;
        }
    }
}

// A diagonal tensor gives the axes sorted by decreasing value; a zero
// tensor zeros.
TEST(PrincipalDirections, DiagonalAndZeroTensors) {
    std::array<double, 3> values{};
    Mat3 vec;
    dirp3(sym(0.005, -1.0, 0.02), values, vec);
    EXPECT_EQ(values[0], 0.02);
    EXPECT_EQ(values[1], 0.005);
    EXPECT_EQ(values[2], -1.0);
    EXPECT_EQ(vec(3, 1), 1.0);
    EXPECT_EQ(vec(1, 2), 1.0);
    EXPECT_EQ(vec(2, 3), 1.0);
    dirp3(Tensor{}, values, vec);
    for (double x : values) EXPECT_EQ(x, 0.0);
}

} // namespace
} // namespace voran
