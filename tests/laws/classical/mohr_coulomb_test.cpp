#include "laws/classical/classical.hpp"
#include "records/modules.hpp"
#include "tests/laws/law_testing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {
namespace {

using lawtest::kprops;
using lawtest::props;
using lawtest::sym;

// A symmetric tensor turned by a rotation about an oblique axis: principal
// values unchanged, all components non-zero.
Tensor rotated(double s1, double s2, double s3) {
    const double a = 0.3, b = -0.5, c = 0.8;
    const double r[3][3] = {{std::cos(a) * std::cos(b), std::cos(a) * std::sin(b) * std::sin(c) - std::sin(a) * std::cos(c),
                             std::cos(a) * std::sin(b) * std::cos(c) + std::sin(a) * std::sin(c)},
                            {std::sin(a) * std::cos(b), std::sin(a) * std::sin(b) * std::sin(c) + std::cos(a) * std::cos(c),
                             std::sin(a) * std::sin(b) * std::cos(c) - std::cos(a) * std::sin(c)},
                            {-std::sin(b), std::cos(b) * std::sin(c), std::cos(b) * std::cos(c)}};
    const double d[3] = {s1, s2, s3};
    Tensor t;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += r[i - 1][k] * d[k] * r[j - 1][k];
            t(i, j) = s;
        }
    return t;
}

// The diagonal of a tensor on the axes that `rotated` turns its principal
// values to.
std::array<double, 3> principal_components(const Tensor &t) {
    std::array<double, 3> out{};
    for (int k = 0; k < 3; ++k) {
        double e[3] = {0, 0, 0};
        e[k] = 1;
        Tensor n = rotated(e[0], e[1], e[2]); // n_k n_k
        out[size_t(k)] = contract(t, n);
    }
    return out;
}

double f10(const Tensor &sig, FArray<double> &vp, int32_t model = 10) {
    Tensor df, dg;
    double f = 0, dlam = 0, pb = 0;
    crit10(sig, df, dg, vp.view(), f, dlam, pb, model, 0);
    return f;
}

void expect_tensor(const Tensor &a, const Tensor &b, double tol, const char *what) {
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(a(k), b(k), tol) << what << " position " << k;
}

TEST(Crit10, YieldValuesAgainstHandValues) {
    struct Case {
        const char *name;
        double c, phi, s1, s2, s3, f;
    };
    const Case cases[] = {
        // (s1 + s3) sin30 + (s1 - s3) - 2 c cos30
        {"friction", 10, 30, -10, -50, -100, -55.0 + 90.0 - 20.0 * 0.86602540378443865},
        {"Tresca-like (phi = 0)", 10, 0, 40, 5, -30, 70.0 - 20.0},
        {"on the surface", 10, 30, (-50.0 + 17.320508075688772) / 1.5, -60, -100, 0.0},
    };
    for (const Case &c : cases) {
        auto vp = props({0, 1000, 0.25, c.c, c.phi, c.phi});
        EXPECT_NEAR(f10(rotated(c.s1, c.s2, c.s3), vp), c.f, 1e-9) << c.name;
    }
}

TEST(Crit10, MainFaceGradientsAgainstFiniteDifferences) {
    auto vp = props({0, 1000, 0.25, 10, 30, 10});
    auto potential = props({0, 1000, 0.25, 10, 10, 10}); // the potential is F with psi for phi
    const Tensor sig = rotated(-20, -45, -100);
    Tensor df, dg;
    double f = 0, dlam = 0, pb = 7;
    crit10(sig, df, dg, vp.view(), f, dlam, pb, 10, 1);
    ASSERT_GT(f, 0.0);
    EXPECT_EQ(pb, 0.0);
    expect_tensor(df, lawtest::numeric_gradient([&](const Tensor &s) { return f10(s, vp); }, sig), 1e-6, "DF");
    expect_tensor(dg, lawtest::numeric_gradient([&](const Tensor &s) { return f10(s, potential); }, sig), 1e-6, "DG");
    double r = 0;
    lambda(df, dg, vp.view(), r, 0.0);
    EXPECT_NEAR(dlam, f * r, 1e-12);
}

TEST(Crit10, ModesWriteOnlyWhatTheyCompute) {
    auto vp = props({0, 1000, 0.25, 10, 30, 10});
    const Tensor sig = rotated(-20, -45, -100);
    Tensor df, dg;
    df.v.fill(5.0);
    dg.v.fill(5.0);
    double f = -1, dlam = 3, pb = 4;
    crit10(sig, df, dg, vp.view(), f, dlam, pb, 10, 0);
    EXPECT_NE(f, -1.0);
    EXPECT_EQ(df(1), 5.0);
    EXPECT_EQ(dlam, 3.0);
    EXPECT_EQ(pb, 4.0);
    f = -1;
    crit10(sig, df, dg, vp.view(), f, dlam, pb, 10, 5);
    EXPECT_EQ(f, -1.0);
    EXPECT_EQ(dlam, 3.0);
    EXPECT_NE(df(1), 5.0);
}

TEST(Crit10, ApexReturnIsFinite) {
    // Hydrostatic tension beyond c cot(phi): the elastic strain from the apex.
    const double e = 1000, nu = 0.25, c = 10;
    auto vp = props({0, e, nu, c, 30, 30});
    Tensor df, dg;
    double f = 0, dlam = 0, pb = 1;
    crit10(sym(100, 100, 100), df, dg, vp.view(), f, dlam, pb, 10, 1);
    const double apex = c * std::sqrt(3.0);
    const double strain = (1 - 2 * nu) * (100 - apex) / e;
    expect_tensor(df, sym(strain, strain, strain), 1e-12, "DF");
    expect_tensor(dg, df, 0.0, "DG");
    EXPECT_DOUBLE_EQ(dlam, e / (1 + nu));
    // At the apex point itself (c = 0, zero stress) every mode stays finite.
    auto cohesionless = props({0, e, nu, 0, 30, 30});
    for (int32_t mode : {1, 5, 8}) {
        df = Tensor{}, dg = Tensor{};
        dlam = 0;
        crit10(Tensor{}, df, dg, cohesionless.view(), f, dlam, pb, 10, mode);
        for (int32_t k = 1; k <= 9; ++k) EXPECT_TRUE(std::isfinite(df(k)) && std::isfinite(dg(k))) << mode;
        EXPECT_TRUE(std::isfinite(dlam));
    }
}

TEST(Crit10, HoekBrown) {
    auto vp = props({0, 1000, 0.25, 50, 1, 10});
    EXPECT_NEAR(f10(sym(-5, -5, -5), vp, 24), 10 * -5.0 / 50 - 1, 1e-14);
    const Tensor sig = rotated(-2, -10, -40);
    EXPECT_NEAR(f10(sig, vp, 24), (38.0 / 50) * (38.0 / 50) - 1 + 10 * -2.0 / 50, 1e-12);
    Tensor df, dg;
    double f = 0, dlam = 0, pb = 0;
    crit10(sig, df, dg, vp.view(), f, dlam, pb, 24, 1);
    expect_tensor(df, lawtest::numeric_gradient([&](const Tensor &s) { return f10(s, vp, 24); }, sig), 1e-6, "DF");
    expect_tensor(dg, df, 0.0, "associated");
}

TEST(InPlaneMohrCoulomb, Model50AndOutOfPlaneStress) {
    auto vp = props({0, 1000, 0.25, 10, 30, 10});
    // sigma_zz the largest, but INAT = 1 leaves it out.
    const Tensor sig = sym(-40, -10, 50, 5);
    Tensor df, dg;
    double f = 0, dlam = 0, pb = 0;
    crit50(sig, df, dg, vp.view(), f, dlam, pb, 1, 1);
    const double d = std::sqrt(30.0 * 30.0 + 100.0), sa = -25 + d / 2, sb = -25 - d / 2;
    EXPECT_NEAR(f, (sa + sb) * 0.5 + (sa - sb) - 20 * std::cos(M_PI / 6), 1e-12);
    expect_tensor(df, dg, 0.0, "model 50 returns DF = DG");
    EXPECT_NEAR(dg(3, 3), 0.0, 0.0);
    // With INAT = 2 sigma_zz is taken: case A.
    crit50(sig, df, dg, vp.view(), f, dlam, pb, 2, 0);
    EXPECT_NEAR(f, (50 + sb) * 0.5 + (50 - sb) - 20 * std::cos(M_PI / 6), 1e-12);
    // Gradient of case C against finite differences of F (associated, phi = psi).
    auto assoc = props({0, 1000, 0.25, 10, 30, 30});
    auto fval = [&](const Tensor &s) {
        Tensor a, b;
        double ff = 0, l = 0, h = 0;
        crit50(s, a, b, assoc.view(), ff, l, h, 1, 0);
        return ff;
    };
    crit50(sig, df, dg, assoc.view(), f, dlam, pb, 1, 1);
    const Tensor num = lawtest::numeric_gradient(fval, sig);
    for (int32_t k : {1, 2, 4, 5}) EXPECT_NEAR(df(k), num(k), 1e-6) << k;
}

TEST(InPlaneMohrCoulomb, EqualInPlaneStressesStayFinite) {
    auto vp = props({0, 1000, 0.25, 0, 30, 30});
    Tensor df, dg;
    double f = 0, dlam = 0, pb = 0;
    crit50(sym(10, 10, -50), df, dg, vp.view(), f, dlam, pb, 2, 1);
    EXPECT_GT(f, 0.0);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_TRUE(std::isfinite(df(k))) << k;
    EXPECT_EQ(df(1, 2), 0.0);
    EXPECT_TRUE(std::isfinite(dlam));
    EXPECT_TRUE(std::isfinite(pb));
}

TEST(InPlaneMohrCoulomb, HardeningModels21To23) {
    const double a = 4, b = 3;
    auto vp = props({0, 1000, 0.25, 0, 30, 30, a, b});
    const Tensor sig = sym(50, -20, -30, 10);
    struct Case {
        int32_t imod;
        double kappa, c, h;
    };
    // PB is the modulus of the criterion's own multiplier, -dF/dkappa = 2
    // cos(phi) dc/dkappa (kappa moves by lambda).
    const double twice_cos = 2.0 * std::cos(M_PI / 6);
    const Case cases[] = {
        {21, 2.0, a * 2 / 2 + b, twice_cos * a / 2},
        {22, 2.0, std::sqrt(a * 2 + b) / 2, twice_cos * a / (4 * std::sqrt(a * 2 + b))},
        {23, a, (std::sqrt(a * a + b * b) + b) / 2, 0.0},
    };
    for (const Case &c : cases) {
        auto kp = kprops(c.imod, 1);
        Tensor df, dg;
        double f = 0, dlam = 0, pb = 0, pa = c.kappa;
        crit21(sig, df, dg, vp.view(), f, pa, dlam, pb, kp.view(), 0);
        const double d = std::sqrt(70.0 * 70.0 + 400.0), sa = 15 + d / 2, sb = 15 - d / 2;
        EXPECT_NEAR(f, (sa + sb) * 0.5 + (sa - sb) - 2 * c.c * std::cos(M_PI / 6), 1e-12) << c.imod;
        EXPECT_NEAR(pb, c.h, 1e-12) << c.imod;
        EXPECT_EQ(pa, c.kappa);
        crit21(sig, df, dg, vp.view(), f, pa, dlam, pb, kp.view(), 1);
        EXPECT_NEAR(pa, c.kappa + dlam / (1000 / 1.25), 1e-12) << c.imod;
        // The large-displacement module keeps kappa itself.
        gpla.word(1) = 1;
        pa = c.kappa;
        crit21(sig, df, dg, vp.view(), f, pa, dlam, pb, kp.view(), 1);
        EXPECT_EQ(pa, c.kappa);
        gpla.word(1) = 0;
    }
}

// The modulus that the return takes is the criterion's own: a stress a
// little outside the surface, corrected by one pass (the multiplier of mode
// 1, the plastic strain it gives through corpla, kappa moved by the scaled
// multiplier over S), lands on the hardened surface to second order.
TEST(InPlaneMohrCoulomb, OneReturnOfHardeningModelsLandsOnTheHardenedSurface) {
    const double a = 40, b = 10;
    for (int32_t imod : {21, 22, 23}) {
        auto vp = props({0, 1000, 0.25, 0, 30, 30, a, b});
        auto kp = kprops(imod, 1);
        const double kappa = imod == 23 ? 5.0 : 0.5;
        // On the surface at (sa, sb) = (-100 + t, -100 - t) with szz between,
        // then pushed out by eps.
        Tensor df, dg;
        double f = 0, dlam = 0, pb = 0, pa = kappa;
        Tensor sig = sym(-100, -100, -100, 0);
        crit21(sig, df, dg, vp.view(), f, pa, dlam, pb, kp.view(), 0);
        const double t = -f / 2.0; // F = 2 t - 200 sin(phi) ... at s12 = t: F grows by 2 t
        for (double eps : {1e-2, 1e-3}) {
            sig = sym(-100, -100, -100, t + eps / 2);
            pa = kappa;
            df = dg = Tensor{};
            crit21(sig, df, dg, vp.view(), f, pa, dlam, pb, kp.view(), 0);
            ASSERT_NEAR(f, eps, 1e-9) << imod;
            crit21(sig, df, dg, vp.view(), f, pa, dlam, pb, kp.view(), 1);
            corpla(sig, dg, vp.view(), dlam, 0.0, imod);
            double f1 = 0, dlam1 = 0, pb1 = 0;
            Tensor df1, dg1;
            crit21(sig, df1, dg1, vp.view(), f1, pa, dlam1, pb1, kp.view(), 0);
            EXPECT_LT(std::fabs(f1), 1e-3 * eps) << imod << " " << eps;
        }
    }
}

// A stress inside the surface leaves the hardening variable alone in mode
// 1: the multiplier there is 0, and an elastic evaluation never softens.
TEST(InPlaneMohrCoulomb, HardeningModelsInsideTheSurfaceKeepKappa) {
    auto vp = props({0, 1000, 0.25, 0, 30, 30, 4, 3});
    const Tensor sig = sym(1, -1, 0, 0);
    for (int32_t imod : {21, 22, 23}) {
        auto kp = kprops(imod, 1);
        Tensor df, dg;
        double f = 0, dlam = 0, pb = 0, pa = 2.0;
        crit21(sig, df, dg, vp.view(), f, pa, dlam, pb, kp.view(), 1);
        ASSERT_LT(f, 0.0) << imod;
        EXPECT_EQ(pa, 2.0) << imod;
    }
}

// Past the end of the hardening range (model 22 softening to zero cohesion,
// model 23 beyond its ellipse) the cohesion holds its value at the end of
// the range and the hardening modulus is 0.
TEST(InPlaneMohrCoulomb, HardeningModelsHoldTheEndOfTheirRange) {
    const Tensor sig = sym(50, -20, -30, 10);
    const double d = std::sqrt(70.0 * 70.0 + 400.0), sa = 15 + d / 2, sb = 15 - d / 2;
    struct Case {
        int32_t imod;
        double a, b, kappa, c;
    };
    const Case cases[] = {
        {22, -4, 8, 3.0, 0.0},  // A kappa + B = 0 at kappa = 2
        {22, -4, 8, 2.0, 0.0},  // at the end itself
        {23, 4, 3, 12.0, 1.5},  // the ellipse closes at kappa = A + sqrt(A2 + B2) = 9
        {23, 4, 3, 9.0, 1.5},
    };
    for (const Case &c : cases) {
        auto vp = props({0, 1000, 0.25, 0, 30, 30, c.a, c.b});
        auto kp = kprops(c.imod, 1);
        Tensor df, dg;
        double f = 0, dlam = 0, pb = -1, pa = c.kappa;
        crit21(sig, df, dg, vp.view(), f, pa, dlam, pb, kp.view(), 0);
        EXPECT_NEAR(f, (sa + sb) * 0.5 + (sa - sb) - 2 * c.c * std::cos(M_PI / 6), 1e-12) << c.imod << " " << c.kappa;
        EXPECT_EQ(pb, 0.0) << c.imod << " " << c.kappa;
        crit21(sig, df, dg, vp.view(), f, pa, dlam, pb, kp.view(), 1);
        EXPECT_TRUE(std::isfinite(dlam) && dlam > 0.0) << c.imod << " " << c.kappa;
        EXPECT_TRUE(std::isfinite(pa) && pa > c.kappa) << c.imod << " " << c.kappa;
    }
}

TEST(InPlaneMohrCoulomb, Model25RestoresItsProperties) {
    auto vp = props({0, 1000, 0.25, 50, 0.01, 10, 2, 30, 1, 10, 0.5});
    auto kp = kprops(25, 1);
    const Tensor sig = sym(50, -20, -30, 10);
    Tensor df, dg;
    double f = 0, dlam = 0, z = 0;
    crit25(sig, df, dg, vp.view(), f, z, dlam, kp.view(), 1);
    EXPECT_EQ(vp(2), 1000.0);
    EXPECT_EQ(vp(3), 0.25);
    double r = 0;
    lambda(df, dg, vp.view(), r, 0.0);
    EXPECT_NEAR(dlam, f * r, 1e-12);
    // At depth z the cohesion and angles move with it.
    z = 2;
    double f2 = 0;
    crit25(sig, df, dg, vp.view(), f2, z, dlam, kp.view(), 0);
    const double d = std::sqrt(70.0 * 70.0 + 400.0), sa = 15 + d / 2, sb = 15 - d / 2;
    const double phi = 32 * M_PI / 180;
    EXPECT_NEAR(f2, (sa + sb) * std::sin(phi) + (sa - sb) - 2 * 14 * std::cos(phi), 1e-12);
}

} // namespace
} // namespace voran

namespace voran {
namespace {

using lawtest::props;
using lawtest::sym;

// C:X of the isotropic law: S X + S nu/(1 - 2 nu) tr(X) delta.
Tensor elastic_stress(const Tensor &x, double e, double nu) {
    const double s = e / (1 + nu), tr = x(1, 1) + x(2, 2) + x(3, 3);
    Tensor r;
    for (int32_t k = 1; k <= 9; ++k) r(k) = s * x(k);
    for (int32_t i = 1; i <= 3; ++i) r(i, i) += s * nu / (1 - 2 * nu) * tr;
    return r;
}

// The stress that the plastic strain (DLAM/S) DG of a call leaves.
Tensor returned_stress(const Tensor &sig, const Tensor &dg, double dlam, double e, double nu) {
    Tensor step;
    for (int32_t k = 1; k <= 9; ++k) step(k) = dlam / (e / (1 + nu)) * dg(k);
    const Tensor ds = elastic_stress(step, e, nu);
    Tensor r;
    for (int32_t k = 1; k <= 9; ++k) r(k) = sig(k) - ds(k);
    return r;
}

double mc(double si, double sj, double c, double phi_deg) {
    const double p = phi_deg * M_PI / 180;
    return (si + sj) * std::sin(p) + (si - sj) - 2 * c * std::cos(p);
}

double f1z(const Tensor &sig, FArray<double> &vp, int32_t model, int32_t inat) {
    Tensor df, dg;
    double f = 0, dlam = 0, pb = 0;
    crit1z(sig, df, dg, vp.view(), f, dlam, pb, model, inat, 0);
    return f;
}

TEST(PlaneMohrCoulombCrit1z, YieldValuesGradientsAndMultipliers) {
    struct Case {
        const char *name;
        int32_t model, inat;
        Tensor sig;
        double si, sj; // the pair of principal stresses of the face
    };
    // In-plane principal stresses of (s11, s22, s12).
    auto pa = [](double a, double b, double t) { return (a + b) / 2 + std::sqrt((a - b) * (a - b) + 4 * t * t) / 2; };
    auto pb_ = [](double a, double b, double t) { return (a + b) / 2 - std::sqrt((a - b) * (a - b) + 4 * t * t) / 2; };
    const Case cases[] = {
        {"szz between the in-plane values", 10, 2, sym(20, -60, -20, 10), pa(20, -60, 10), pb_(20, -60, 10)},
        {"szz the largest", 10, 2, sym(-10, -50, 30, 5), 30, pb_(-10, -50, 5)},
        {"szz the smallest", 10, 3, sym(0, -20, -100, 8), pa(0, -20, 8), -100},
        {"plane strain ignores szz", 10, 1, sym(20, -60, 50, 10), pa(20, -60, 10), pb_(20, -60, 10)},
        {"cross-anisotropic, szz the largest", 37, 2, sym(-10, -50, 30, 5), 30, pb_(-10, -50, 5)},
    };
    const double e = 1000, nu = 0.25;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto vp = c.model == 37 ? props({0, e, 600, nu, 0.2, 350, 0, 10, 30, 10}) : props({0, e, nu, 10, 30, 10});
        auto pot = c.model == 37 ? props({0, e, 600, nu, 0.2, 350, 0, 10, 10, 10}) : props({0, e, nu, 10, 10, 10});
        Tensor df, dg;
        double f = 0, dlam = 0, pb = 9;
        crit1z(c.sig, df, dg, vp.view(), f, dlam, pb, c.model, c.inat, 1);
        EXPECT_NEAR(f, mc(c.si, c.sj, 10, 30), 1e-10);
        ASSERT_GT(f, 0.0);
        EXPECT_EQ(pb, 0.0);
        expect_tensor(df, lawtest::numeric_gradient([&](const Tensor &s) { return f1z(s, vp, c.model, c.inat); }, c.sig),
                      1e-6, "DF");
        // These states return inside the main face: DG is the potential's gradient.
        expect_tensor(dg, lawtest::numeric_gradient([&](const Tensor &s) { return f1z(s, pot, c.model, c.inat); }, c.sig),
                      1e-6, "DG");
        double r = 0;
        if (c.model == 37) {
            lambdp(df, dg, vp.view(), r, 0.0);
        } else {
            lambda(df, dg, vp.view(), r, 0.0);
        }
        EXPECT_NEAR(dlam, f * r, 1e-10);
        // Mode 0 writes F only; mode 4 nothing.
        Tensor a, b;
        a.v.fill(3.0);
        double f0 = 0, l0 = 7, p0 = 7;
        crit1z(c.sig, a, b, vp.view(), f0, l0, p0, c.model, c.inat, 0);
        EXPECT_EQ(f0, f);
        EXPECT_EQ(a(1), 3.0);
        EXPECT_EQ(l0, 7.0);
        EXPECT_EQ(p0, 7.0);
        f0 = -1;
        crit1z(c.sig, a, b, vp.view(), f0, l0, p0, c.model, c.inat, 4);
        EXPECT_EQ(f0, -1.0);
    }
}

TEST(PlaneMohrCoulombCrit1z, NearlyEqualInPlaneStressesShareTheDirections) {
    auto vp = props({0, 1000, 0.25, 10, 30, 30});
    for (double shear : {0.0, 1e-9}) {
        Tensor df, dg;
        double f = 0, dlam = 0, pb = 0;
        crit1z(sym(-30, -30, 0, shear), df, dg, vp.view(), f, dlam, pb, 10, 1, 1);
        // Case C with ca = cb = 1/2: DF11 = DF22 = sin(phi).
        EXPECT_NEAR(df(1, 1), 0.5, 1e-12) << shear;
        EXPECT_NEAR(df(2, 2), 0.5, 1e-12) << shear;
        EXPECT_NEAR(f, -30 - 20 * std::cos(M_PI / 6), 1e-6) << shear;
        for (int32_t k = 1; k <= 9; ++k) EXPECT_TRUE(std::isfinite(df(k)) && std::isfinite(dg(k))) << k;
    }
}

TEST(PlaneMohrCoulombCrit1z, ReturnsCrossingIntoANeighbouringFaceGoToTheCornerOrTheApex) {
    const double e = 1000, nu = 0.25;
    struct Case {
        const char *name;
        double c, phi;
        Tensor sig;
        int32_t equal_a, equal_b; // diagonal positions equal at the returned point (0: apex)
    };
    const Case cases[] = {
        // sigma_1 = s11, sigma_2 = szz, sigma_3 = s22.
        {"edge sigma_1 = sigma_2", 10, 30, sym(0, -100, -5), 1, 3},
        {"edge sigma_2 = sigma_3", 10, 30, sym(0, -100, -95), 3, 2},
        {"Tresca edge (phi = 0)", 10, 0, sym(0, -100, -5), 1, 3},
        {"beyond the apex", 10, 30, sym(100, 90, 95), 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto vp = props({0, e, nu, c.c, c.phi, c.phi});
        Tensor df, dg;
        double f = 0, dlam = 0, pb = 0;
        crit1z(c.sig, df, dg, vp.view(), f, dlam, pb, 10, 2, 1);
        ASSERT_GT(dlam, 0.0);
        const Tensor r = returned_stress(c.sig, dg, dlam, e, nu);
        EXPECT_NEAR(r(1, 2), 0.0, 1e-9);
        if (c.equal_a == 0) {
            const double apex = c.c / std::tan(c.phi * M_PI / 180);
            expect_tensor(r, sym(apex, apex, apex), 1e-9, "apex");
            continue;
        }
        EXPECT_NEAR(r(c.equal_a, c.equal_a), r(c.equal_b, c.equal_b), 1e-9);
        // Both faces through the corner hold with F = 0.
        double s[3] = {r(1, 1), r(2, 2), r(3, 3)};
        std::sort(s, s + 3);
        EXPECT_NEAR(mc(s[2], s[0], c.c, c.phi), 0.0, 1e-9);
        EXPECT_NEAR(f1z(r, vp, 10, 2), 0.0, 1e-9);
    }
    // Plane strain keeps the face gradient.
    auto vp = props({0, e, nu, 10, 30, 30});
    Tensor df, dg;
    double f = 0, dlam = 0, pb = 0;
    crit1z(sym(0, -100, 1000), df, dg, vp.view(), f, dlam, pb, 10, 1, 1);
    expect_tensor(dg, df, 0.0, "associated face gradient");
}

double f24d(const Tensor &sig, FArray<double> &vp) {
    Tensor df, dg;
    double f = 0, dlam = 0, pb = 0;
    crit24d(sig, df, dg, vp.view(), f, dlam, pb, 0);
    return f;
}

TEST(HoekBrownStressForm, YieldValueGradientAndReturnPoint) {
    const double e = 1000, nu = 0.25, sc = 50, s = 1, m = 10;
    struct Case {
        const char *name;
        Tensor sig;
        double f;
        bool apex;
    };
    const Case cases[] = {
        {"inside", rotated(-2, -10, -40), 38 - std::sqrt(s * sc * sc + m * sc * 2), false},
        {"outside, compression", rotated(-2, -10, -100), 98 - std::sqrt(s * sc * sc + m * sc * 2), false},
        {"outside, diagonal", sym(-80, -5, -150), 145 - std::sqrt(s * sc * sc + m * sc * 5), false},
        {"beyond the tensile apex", sym(20, 10, 15), 1.0, true},
    };
    for (double psi : {0.0, 20.0}) {
        auto vp = props({0, e, nu, sc, s, m, psi});
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " psi " + std::to_string(psi));
            EXPECT_NEAR(f24d(c.sig, vp), c.f, 1e-10);
            if (c.f <= 0) continue;
            Tensor df, dg;
            double f = 0, dlam = 0, pb = 3;
            crit24d(c.sig, df, dg, vp.view(), f, dlam, pb, 1);
            EXPECT_DOUBLE_EQ(dlam, e / (1 + nu));
            EXPECT_EQ(pb, 0.0);
            // DG is the whole plastic strain: the stress it leaves is on the surface.
            const Tensor r = returned_stress(c.sig, dg, dlam, e, nu);
            if (c.apex) {
                expect_tensor(r, sym(s * sc / m, s * sc / m, s * sc / m), 1e-9, "apex");
                continue;
            }
            expect_tensor(df, lawtest::numeric_gradient([&](const Tensor &t) { return f24d(t, vp); }, c.sig), 1e-6,
                          "DF");
            EXPECT_NEAR(f24d(r, vp), 0.0, 1e-9);
        }
    }
    // Diagonal case: the stress change follows (1 + sin psi, 0, -(1 - sin psi))
    // plus its volumetric part, k = g + nu tr(g)/(1 - 2 nu).
    auto vp = props({0, e, nu, sc, s, m, 20});
    Tensor df, dg;
    double f = 0, dlam = 0, pb = 0;
    const Tensor sig = sym(-80, -5, -150);
    crit24d(sig, df, dg, vp.view(), f, dlam, pb, 1);
    const Tensor r = returned_stress(sig, dg, dlam, e, nu);
    const double sp = std::sin(20 * M_PI / 180), vol = nu * 2 * sp / (1 - 2 * nu);
    const double l = (sig(2, 2) - r(2, 2)) / (1 + sp + vol);
    EXPECT_GT(l, 0.0);
    EXPECT_NEAR(sig(1, 1) - r(1, 1), l * vol, 1e-9);
    EXPECT_NEAR(sig(3, 3) - r(3, 3), l * (-(1 - sp) + vol), 1e-9);
}

// The edge returns of model 10: DG carries the whole plastic strain of the
// step, and the stress it leaves lies on both faces of the edge.
TEST(Crit10, EdgeReturnsLandOnBothFaces) {
    const double e = 1000, nu = 0.25;
    struct Case {
        const char *name;
        double phi, psi;
        double s1, s2, s3;
        bool upper; // edge sigma_1 = sigma_2 (else sigma_2 = sigma_3)
    };
    const Case cases[] = {
        {"sigma_1 = sigma_2, associated", 30, 30, 0, -5, -100, true},
        {"sigma_1 = sigma_2, non-associated", 30, 10, 0, -3, -100, true},
        {"sigma_2 = sigma_3, associated", 30, 30, 0, -95, -100, false},
        {"sigma_2 = sigma_3, non-associated", 30, 10, 0, -97, -100, false},
        {"Tresca, sigma_1 = sigma_2", 0, 0, 0, -5, -100, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto vp = props({0, e, nu, 10, c.phi, c.psi});
        const Tensor sig = rotated(c.s1, c.s2, c.s3);
        Tensor df, dg;
        double f = 0, dlam = 0, pb = 0;
        crit10(sig, df, dg, vp.view(), f, dlam, pb, 10, 1);
        ASSERT_GT(f, 0.0);
        EXPECT_DOUBLE_EQ(dlam, e / (1 + nu));
        const Tensor r = returned_stress(sig, dg, dlam, e, nu);
        std::array<double, 3> p{};
        Tensor d1, d2, d3;
        dersig(r, p, d1, d2, d3, 0);
        if (c.upper) {
            EXPECT_NEAR(p[0], p[1], 1e-9);
        } else {
            EXPECT_NEAR(p[1], p[2], 1e-9);
        }
        EXPECT_NEAR(mc(p[0], p[2], 10, c.phi), 0.0, 1e-9);
    }
}

// The edge of the in-plane construction: two principal stresses equal, as
// the hoop and the radial stress of a ring (sigma_11 = sigma_33) or the two
// in-plane stresses of the 3D construction (sigma_11 = sigma_22), to the
// round-off of a computed state either way.  Whichever face the round-off
// picks, the return takes both faces with the flow of each (DLAM = S, DG the
// step's plastic strain), keeps the two stresses equal and ends on the
// hardened surface; kappa grows by both multipliers.
TEST(InPlaneMohrCoulomb, EdgeReturnTakesBothFaces) {
    const double e = 1.0e4, nu = 0.3, a = 0.0, b = 10.0, phi = 30, s = e / (1 + nu);
    auto vp = props({0, e, nu, 0, phi, phi, a, b});
    struct Case {
        const char *name;
        int32_t inat;
        double s11, s22, s33;
        int32_t i, j; // the two equal stresses
    };
    const double r = 1e-13 * 200;
    const Case cases[] = {
        {"ring, equal", 2, -200, -900, -200, 1, 3},
        {"ring, hoop above", 2, -200, -900, -200 + r, 1, 3},
        {"ring, hoop below", 2, -200, -900, -200 - r, 1, 3},
        {"3D construction, in-plane pair", 0, -200, -200 + r, -900, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto kp = kprops(21, c.inat);
        const Tensor sig = sym(c.s11, c.s22, c.s33);
        Tensor df, dg;
        double f = 0, dlam = 0, pb = 0, pa = 0;
        crit21(sig, df, dg, vp.view(), f, pa, dlam, pb, kp.view(), 1);
        ASSERT_GT(f, 0.0);
        EXPECT_DOUBLE_EQ(dlam, s);
        EXPECT_NEAR(dg(c.i, c.i), dg(c.j, c.j), 1e-12 * std::fabs(dg(c.i, c.i)));
        const Tensor end = returned_stress(sig, dg, dlam, e, nu);
        EXPECT_NEAR(end(c.i, c.i), end(c.j, c.j), 1e-9);
        // On the surface of the cohesion A kappa/2 + B.
        Tensor df2, dg2;
        double f2 = 0, l2 = 0, pb2 = 0, pa2 = pa;
        crit21(end, df2, dg2, vp.view(), f2, pa2, l2, pb2, kp.view(), 0);
        EXPECT_NEAR(f2, 0.0, 1e-9 * 900);
        // Each face's flow, (1 + sin psi) on its larger stress, -(1 - sin psi)
        // on the smallest: the smallest takes -(1 - sin psi)/(1 + sin psi)
        // of the two equal ones together.
        const int32_t k = 6 - c.i - c.j;
        EXPECT_NEAR(dg(k, k), -(dg(c.i, c.i) + dg(c.j, c.j)) / 3, 1e-12 * std::fabs(dg(k, k)));
        EXPECT_NEAR(pa, -dg(k, k) / 0.5, 1e-12 * pa);
    }
    // Model 25 (no hardening) on the ring's edge.
    auto v25 = props({0, e, nu, 0, 0, 10, 0, 30, 0, 30, 0});
    auto k25 = kprops(25, 2);
    const Tensor sig = sym(-200, -900, -200 + r);
    Tensor df, dg;
    double f = 0, dlam = 0, z = 0;
    crit25(sig, df, dg, v25.view(), f, z, dlam, k25.view(), 1);
    ASSERT_GT(f, 0.0);
    EXPECT_DOUBLE_EQ(dlam, s);
    const Tensor end = returned_stress(sig, dg, dlam, e, nu);
    EXPECT_NEAR(end(1, 1), end(3, 3), 1e-9);
    double f2 = 0, l2 = 0;
    Tensor df2, dg2;
    crit25(end, df2, dg2, v25.view(), f2, z, l2, k25.view(), 0);
    EXPECT_NEAR(f2, 0.0, 1e-9 * 900);
}

} // namespace
} // namespace voran

namespace voran {
namespace {

using lawtest::props;

// Hoek-Brown face of the principal stresses si >= sj, tension positive.
double hoek_brown(double si, double sj, double sc, double s, double m) {
    return (si - sj) / sc * ((si - sj) / sc) - s + m * si / sc;
}

// The edge returns of Hoek-Brown (model 24): from a trial stress beyond
// the edge sigma_1 = sigma_2 (triaxial compression) or sigma_2 = sigma_3
// (extension) the stress ends on both faces of the edge, and the plastic
// strain DG of the step is the associated flow of the two faces at that
// stress, with multipliers of the yielding sign.
TEST(Crit10, HoekBrownEdgeReturnsLandOnBothFaces) {
    const double e = 1.0e4, nu = 0.3, sc = 50, s = 1, m = 10;
    struct Case {
        const char *name;
        double s1, s2, s3;
        bool upper; // edge sigma_1 = sigma_2 (else sigma_2 = sigma_3)
    };
    const Case cases[] = {
        {"sigma_1 = sigma_2, equal", -5, -5, -140, true},
        {"sigma_1 = sigma_2, near", -4, -6, -140, true},
        {"sigma_1 = sigma_2, unconfined", 0, 0, -90, true},
        {"sigma_2 = sigma_3, equal", 10, -60, -60, false},
        {"sigma_2 = sigma_3, near", 10, -59.8, -60.2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto vp = props({0, e, nu, sc, s, m});
        const Tensor sig = rotated(c.s1, c.s2, c.s3);
        Tensor df, dg;
        double f = 0, dlam = 0, pb = 0;
        crit10(sig, df, dg, vp.view(), f, dlam, pb, 24, 1);
        ASSERT_GT(f, 0.0);
        EXPECT_DOUBLE_EQ(dlam, e / (1 + nu));
        const Tensor r = returned_stress(sig, dg, dlam, e, nu);
        std::array<double, 3> p{};
        Tensor d1, d2, d3;
        dersig(r, p, d1, d2, d3, 0);
        // Both faces of the edge hold at the returned stress.
        EXPECT_NEAR(hoek_brown(p[0], p[2], sc, s, m), 0.0, 1e-9);
        if (c.upper)
            EXPECT_NEAR(hoek_brown(p[1], p[2], sc, s, m), 0.0, 1e-9);
        else
            EXPECT_NEAR(hoek_brown(p[0], p[1], sc, s, m), 0.0, 1e-9);
        // The plastic strain on the principal axes of the trial (and of the
        // returned stress): n_i . DG . n_i.
        const std::array<double, 3> ep = principal_components(dg);
        // Each face's gradient on the edge: A on the larger stress, -B on the
        // smaller, A = m/sc + B, B = 2 (si - sj)/sc^2.
        const double gap = c.upper ? p[0] - p[2] : p[0] - p[1];
        const double b = 2 * gap / (sc * sc), a = m / sc + b;
        if (c.upper) {
            // (la A, lb A, -(la + lb) B)
            EXPECT_GE(ep[0], 0.0);
            EXPECT_GE(ep[1], 0.0);
            EXPECT_NEAR(ep[2], -(ep[0] + ep[1]) * b / a, 1e-9 * std::fabs(ep[0] + ep[1]));
        } else {
            // ((la + lb) A, -lb B, -la B)
            EXPECT_LE(ep[1], 0.0);
            EXPECT_LE(ep[2], 0.0);
            EXPECT_NEAR(ep[0], -(ep[1] + ep[2]) * a / b, 1e-9 * std::fabs(ep[0]));
        }
    }
}

} // namespace
} // namespace voran
