// The concrete-in-fire law against hand values: the temperature tables with
// their single-precision strength factors, the secant modulus on its
// branches and its derivative, the point tangents against central
// differences of the stresses, the two plain laws, the point on the axis and
// the uniaxial curve of step22.
#include "laws/concrete/fire_concrete.hpp"

#include "records/modules.hpp"
#include "tests/laws/law_testing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace voran {
namespace {

using namespace fire;

// Words: density, fc (or E), nu, alpha.
FArray<double> words(double fc, double nu, double alpha) {
    FArray<double> p(8);
    p.fill(0.0);
    p(1) = 2400.0;
    p(2) = fc;
    p(3) = nu;
    p(4) = alpha;
    return p;
}

TEST(FireTables, BreakpointsEndsAndAggregates) {
    bfeu.icasil = 1;
    EXPECT_NEAR(xphi(650.0), 0.515, 1e-7);
    EXPECT_EQ(xphi(200.0), double(0.97f));
    EXPECT_EQ(xphi(200.0), 0.9700000286102295);
    EXPECT_EQ(xphi(50.0), 1.0); // kc stays 1 up to 100
    EXPECT_EQ(xphi(20.0001), 1.0);
    for (double t : {20.0, -40.0}) {
        EXPECT_EQ(xphi(t), 1.0);
        EXPECT_EQ(epsc(t), 0.0025);
        EXPECT_EQ(epsu(t), 0.02);
    }
    EXPECT_EQ(xphi(1500.0), 0.0010000000474974513); // not 0
    EXPECT_EQ(epsc(1500.0), 0.025);
    EXPECT_EQ(epsu(1500.0), 0.05);
    EXPECT_NEAR(xphi(1200.0), 0.0010000000474974513, 1e-17);
    EXPECT_NEAR(epsc(450.0), 0.0125, 1e-17);
    EXPECT_NEAR(epsu(650.0), 0.03625, 1e-17);
    EXPECT_NEAR(xphi(500.0), double(0.74f), 1e-16);
    for (int32_t icasil : {0, 2, 7}) {
        bfeu.icasil = icasil;
        EXPECT_NEAR(xphi(500.0), 0.60, 1e-7) << icasil;
        EXPECT_NEAR(xphi(500.0), double(0.60f), 1e-16) << icasil;
        EXPECT_NEAR(xphi(850.0), 0.5 * (double(0.15f) + double(0.08f)), 1e-16) << icasil;
    }
}

TEST(FireModulus, BranchesOfTheSecantModulus) {
    FArray<double> w = words(30.0, 0.2, 0.0);
    const double ec = 0.0025, eu = 0.02, fc = 30.0, a = 0.6 * ec, b = 0.6 * eu;
    EXPECT_DOUBLE_EQ(young(0.0, fc, ec, eu, w.view()), 18000.0); // 1.5 fc / epsc
    EXPECT_EQ(deriv(0.0, fc, ec, eu, w.view()), 0.0);
    for (double sign : {1.0, -1.0}) {
        // Rising branch, falling branch, the band around a, the residual.
        const double x1 = 0.5 * a;
        EXPECT_DOUBLE_EQ(young(sign * x1, fc, ec, eu, w.view()), 3.0 * fc / (ec * (2.0 + 0.125)));
        const double x2 = 3.0 * a;
        EXPECT_DOUBLE_EQ(young(sign * x2, fc, ec, eu, w.view()), (b / x2 - 1.0) * fc / (eu - ec));
        const double x3 = 1.0005 * a;
        const double rising = 3.0 * fc / (ec * (2.0 + std::pow(1.0005, 3))), falling = (b / x3 - 1.0) * fc / (eu - ec);
        EXPECT_DOUBLE_EQ(young(sign * x3, fc, ec, eu, w.view()), 0.5 * (rising + falling));
        const double x4 = 0.999 * b * (1.0 + 1e-9);
        EXPECT_EQ(young(sign * x4, fc, ec, eu, w.view()), 0.001);
        EXPECT_EQ(deriv(sign * x4, fc, ec, eu, w.view()), 0.0);
        EXPECT_GT(young(sign * 0.999 * b, fc, ec, eu, w.view()), 0.001);
    }
}

TEST(FireModulus, DerivativeIsTheCentralDifferenceOnEachBranch) {
    FArray<double> w = words(30.0, 0.2, 0.0);
    const double ec = 0.015, eu = 0.0325, fc = 30.0 * 0.74, a = 0.6 * ec, b = 0.6 * eu;
    for (double x : {0.3 * a, 0.9 * a, 0.9995 * a, 1.0005 * a, 1.5 * a, 0.95 * b, 1.2 * b})
        for (double sign : {1.0, -1.0}) {
            const double ev = sign * x, h = x * 1e-7;
            const double fd = (young(ev + h, fc, ec, eu, w.view()) - young(ev - h, fc, ec, eu, w.view())) / (2 * h);
            const double d = deriv(ev, fc, ec, eu, w.view());
            EXPECT_NEAR(d, fd, 1e-6 * std::max(std::fabs(d), 1.0)) << ev;
        }
}

// The point laws as a function of the strain components they take
// (engineering shears): the stress and the tangent.
struct Reduced {
    int32_t m;
    std::function<void(const std::vector<double> &, FView<double>, FView<double>)> at;
};

// Gradient of the current position for the strains eps (xx, yy, xy
// engineering) in 2D, plus a rotation-free skew part.
Reduced plane_strain(FArray<double> &w, double t, int32_t law) {
    return {3, [&w, t, law](const std::vector<double> &e, FView<double> d, FView<double> s) {
                std::array<double, 4> g{1.0 + e[0], 0.5 * e[2] + 0.01, 0.5 * e[2] - 0.01, 1.0 + e[1]};
                step2(d, s, FView<double>(g.data(), 4), w.view(), t, law);
            }};
}

// Axisymmetry: rr, zz, rz, thetatheta, the hoop strain through ur at r = 2.
Reduced axisymmetric(FArray<double> &w, double t, int32_t law) {
    return {4, [&w, t, law](const std::vector<double> &e, FView<double> d, FView<double> s) {
                std::array<double, 4> g{1.0 + e[0], 0.5 * e[2] + 0.01, 0.5 * e[2] - 0.01, 1.0 + e[1]};
                step2a(d, s, FView<double>(g.data(), 4), 2.0 * e[3], 2.0, w.view(), t, law);
            }};
}

// 3D: xx, yy, zz, xy, xz, yz.
Reduced solid(FArray<double> &w, double t, int32_t law) {
    return {6, [&w, t, law](const std::vector<double> &e, FView<double> d, FView<double> s) {
                std::array<double, 9> g{};
                g[0] = 1.0 + e[0], g[4] = 1.0 + e[1], g[8] = 1.0 + e[2];
                g[3] = 0.5 * e[3] + 0.02, g[1] = 0.5 * e[3] - 0.02; // (1, 2) and (2, 1)
                g[6] = 0.5 * e[4], g[2] = 0.5 * e[4];               // (1, 3) and (3, 1)
                g[7] = 0.5 * e[5] - 0.01, g[5] = 0.5 * e[5] + 0.01; // (2, 3) and (3, 2)
                stp23d(d, s, FView<double>(g.data(), 9), w.view(), t, law);
            }};
}

void expect_tangent_is_central_difference(const Reduced &r, const std::vector<double> &e, const char *what) {
    const int32_t m = r.m;
    FArray<double> d(36), s(6), dp(36), sp(6), dm(36), sm(6);
    r.at(e, d.view(), s.view());
    double scale = 0.0;
    for (int32_t i = 1; i <= m * m; ++i) scale = std::max(scale, std::fabs(d(i)));
    ASSERT_GT(scale, 0.0);
    for (int32_t j = 0; j < m; ++j) {
        const double h = 1e-7;
        std::vector<double> ep = e, em = e;
        ep[j] += h;
        em[j] -= h;
        r.at(ep, dp.view(), sp.view());
        r.at(em, dm.view(), sm.view());
        for (int32_t i = 1; i <= m; ++i)
            EXPECT_NEAR(d.view()(i, j + 1, m), (sp(i) - sm(i)) / (2 * h), 1e-6 * scale)
                << what << " row " << i << " column " << j + 1;
    }
}

TEST(FirePoint, TangentsAreCentralDifferencesOfTheStresses) {
    bfeu.icasil = 1;
    FArray<double> w = words(30.0, 0.2, 1e-5);
    // At 500 degrees: eth = 0.0048, a = 0.009, b = 0.0195.  Strains on the
    // rising branch in compression, on the falling branch in compression,
    // on the falling branch in extension, and beyond the failure strain.
    const std::vector<std::vector<double>> e2 = {{0.004, 0.005, 0.004}, {-0.0005, 0.0015, -0.003},
                                                 {0.011, 0.012, 0.002}, {-0.004, -0.003, 0.001}};
    const std::vector<std::vector<double>> e4 = {{0.004, 0.005, 0.004, 0.002}, {-0.0005, 0.0015, -0.003, 0.001},
                                                 {0.011, 0.012, 0.002, 0.009}, {-0.004, -0.003, 0.001, 0.0}};
    const std::vector<std::vector<double>> e6 = {{0.004, 0.005, 0.006, 0.004, -0.001, 0.002},
                                                 {-0.0005, 0.0015, 0.001, -0.003, 0.002, 0.001},
                                                 {0.011, 0.012, 0.009, 0.002, 0.001, -0.002},
                                                 {-0.004, -0.003, 0.0, 0.001, 0.001, 0.001}};
    for (std::size_t k = 0; k < e2.size(); ++k) {
        expect_tangent_is_central_difference(plane_strain(w, 500.0, 6), e2[k], "step2");
        expect_tangent_is_central_difference(axisymmetric(w, 500.0, 6), e4[k], "step2a");
        expect_tangent_is_central_difference(solid(w, 500.0, 6), e6[k], "stp23d");
    }
    // The plain law 7 too (its tangent is D).
    FArray<double> e = words(30000.0, 0.25, 1e-5);
    expect_tangent_is_central_difference(solid(e, 300.0, 7), e6[0], "stp23d law 7");
}

// Isotropic D for tensor strains (E, nu), entry (i, j) 1-based.
double iso(int32_t i, int32_t j, double e, double nu) {
    const double g2 = e / (1 + nu), l = e * nu / ((1 + nu) * (1 - 2 * nu));
    if (i <= 3 && j <= 3) return i == j ? g2 + l : l;
    return i == j ? g2 : 0.0;
}

TEST(FirePoint, PlainLawsAndTheZeroStrain) {
    FArray<double> w = words(30000.0, 0.25, 1e-5);
    std::array<double, 9> g{1.001, 0.0004, -0.0002, 0.0003, 0.998, 0.0001, 0.0005, -0.0003, 1.002};
    FArray<double> d7(36), s7(6), d1(36), s1(6);
    elastic(d7.view(), s7.view(), FView<double>(g.data(), 9), w.view(), 120.0, 3, 0, 7);
    elastic(d1.view(), s1.view(), FView<double>(g.data(), 9), w.view(), 120.0, 3, 0, 1);
    // Mechanical strains: the thermal strain 0.001 off the normals.
    const double eps[6] = {0.0, -0.003, 0.001, 0.00035, 0.00015, -0.0001};
    const double e = 30000.0, nu = 0.25;
    for (int32_t i = 1; i <= 6; ++i) {
        double s = 0.0, u = 0.0;
        for (int32_t j = 1; j <= 6; ++j) {
            s += iso(i, j, e, nu) * eps[j - 1];
            u += iso(i, j, 1.0, nu) * eps[j - 1];
        }
        EXPECT_NEAR(s7(i), s, 1e-12 * e) << i;
        EXPECT_EQ(s1(i), s7(i)) << i;
        for (int32_t j = 1; j <= 6; ++j) {
            EXPECT_NEAR(d7.view()(i, j, 6), iso(i, j, e, nu), 1e-9 * e) << i << " " << j;
            // Law 1: the rank-one term with coefficient 1.
            EXPECT_NEAR(d1.view()(i, j, 6), iso(i, j, e, nu) + (j <= 3 ? u : 0.0), 1e-9 * e) << i << " " << j;
        }
    }
    // Another law code: nothing.
    elastic(d7.view(), s7.view(), FView<double>(g.data(), 9), w.view(), 120.0, 3, 0, 5);
    for (int32_t i = 1; i <= 36; ++i) EXPECT_EQ(d7(i), 0.0);
    for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(s7(i), 0.0);
    // Law 6 at zero mechanical strain: the initial modulus and the tangent D.
    FArray<double> f = words(30.0, 0.2, 1e-5);
    std::array<double, 9> free{1.0048, 0, 0, 0, 1.0048, 0, 0, 0, 1.0048};
    bfeu.icasil = 2;
    elastic(d7.view(), s7.view(), FView<double>(free.data(), 9), f.view(), 500.0, 3, 0, 6);
    const double e0 = 1.5 * 30.0 * double(0.60f) / 0.015;
    for (int32_t i = 1; i <= 6; ++i) {
        EXPECT_NEAR(s7(i), 0.0, 1e-12);
        for (int32_t j = 1; j <= 6; ++j) EXPECT_NEAR(d7.view()(i, j, 6), iso(i, j, e0, 0.2), 1e-9 * e0) << i << " " << j;
    }
}

TEST(FirePoint, PointOnTheAxisTakesTheRadialStrainAsHoopStrain) {
    FArray<double> w = words(30000.0, 0.2, 0.0);
    std::array<double, 4> g{1.002, 0.003, 0.001, 0.999};
    FArray<double> d(16), s(4), d0(16), s0(4);
    step2a(d.view(), s.view(), FView<double>(g.data(), 4), 0.0, 1e-11, w.view(), 20.0, 7);
    // eps = (0.002, -0.001, 0 shear, 0.002 hoop).
    const double e = 30000.0, nu = 0.2;
    const double eps[6] = {0.002, -0.001, 0.002, 0.0, 0.0, 0.0};
    const int32_t order[4] = {1, 2, 4, 3};
    for (int32_t i = 0; i < 4; ++i) {
        double v = 0.0;
        for (int32_t j = 1; j <= 6; ++j) v += iso(order[i], j, e, nu) * eps[j - 1];
        EXPECT_NEAR(s(i + 1), v, 1e-12 * e) << i;
    }
    EXPECT_EQ(s(3), 0.0);
    // Off the axis the hoop strain is ur / r.
    step2a(d0.view(), s0.view(), FView<double>(g.data(), 4), 0.004, 2.0, w.view(), 20.0, 7);
    EXPECT_NEAR(s0(4), s(4), 1e-12 * e);
    EXPECT_NEAR(s0(3), e / (2 * (1 + nu)) * 0.004, 1e-12 * e);
    // The reduced tangent multiplies engineering shears: G on its diagonal.
    EXPECT_NEAR(d0.view()(3, 3, 4), e / (2 * (1 + nu)), 1e-9 * e);
}

TEST(FirePoint, Step22FollowsTheUniaxialCurve) {
    bfeu.icasil = 1;
    FArray<double> w = words(30.0, 0.2, 1e-5);
    // Uniaxial stress along z: eps_zz = -eps, eps_xx = eps_yy = nu eps.
    const double expected[6] = {-8.9641434262948, -17.441860465116, -24.368231046931, -28.662420382166, -30.0,
                                -29.142857142857};
    const double strains[6] = {0.0005, 0.001, 0.0015, 0.002, 0.0025, 0.003};
    for (int32_t k = 0; k < 6; ++k) {
        const double eps = strains[k];
        const double r = eps / 0.0025;
        const double closed = eps <= 0.0025 ? -30.0 * 3 * r / (2 + r * r * r) : -30.0 * (0.02 - eps) / 0.0175;
        EXPECT_NEAR(closed, expected[k], 1e-10);
        // 3D, shears zero, in the caller's order.
        FArray<double> e(6), s(6), e2(4), s2(4);
        e.fill(0.0);
        e(1) = 0.2 * eps, e(2) = 0.2 * eps, e(3) = -eps;
        step22(s.view(), e.view(), 20.0, w.view(), 6, 3, 0);
        EXPECT_NEAR(s(3), closed, 1e-6 * std::fabs(closed)) << eps;
        EXPECT_NEAR(s(1), 0.0, 1e-12) << eps;
        EXPECT_NEAR(s(2), 0.0, 1e-12) << eps;
        // Axisymmetry with z along the hoop direction: the fourth component.
        e2(1) = 0.2 * eps, e2(2) = 0.2 * eps, e2(3) = 0.0, e2(4) = -eps;
        step22(s2.view(), e2.view(), 20.0, w.view(), 6, 2, 2);
        EXPECT_NEAR(s2(4), closed, 1e-6 * std::fabs(closed)) << eps;
        EXPECT_NEAR(s2(1), 0.0, 1e-12) << eps;
    }
    // Plane strain: the third normal strain is -eth; shears halved to D.
    FArray<double> f = words(30000.0, 0.25, 1e-5);
    FArray<double> e(4), s(4);
    e(1) = 0.001, e(2) = 0.0, e(3) = 0.0008, e(4) = 0.5;
    step22(s.view(), e.view(), 120.0, f.view(), 7, 2, 1);
    const double g2 = 30000.0 / 1.25, l = 30000.0 * 0.25 / (1.25 * 0.5);
    EXPECT_NEAR(s(1), (g2 + l) * 0.0 + l * (-0.001) + l * (-0.001), 1e-9);
    EXPECT_NEAR(s(2), (g2 + l) * (-0.001) + l * (-0.001), 1e-9);
    EXPECT_NEAR(s(3), g2 * 0.0004, 1e-9);
    EXPECT_NEAR(s(4), (g2 + l) * (-0.001) + l * (-0.001), 1e-9);
}

} // namespace
} // namespace voran
