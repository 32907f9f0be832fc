/*
 * Checks the yield functions of the Mohr-Coulomb family, and a Hoek-Brown variant, at single
 * stress states against hand-worked values and finite differences. Stresses are tension positive
 * and the angles in the property lists are in degrees. The last integer passed to a criterion is
 * its mode: 0 gives F alone, while 1 adds the gradients DF and DG and the multiplier dlam. Helpers
 * build a stress with known principal values and wrap the mode 0 call, so that F can be
 * differentiated numerically and compared with the analytic gradients.
 */
#include "laws/classical.hpp"
#include "modules/records.hpp"
#include "tests/laws/law_testing.hpp"

#include <gtest/gtest.h>

#include <cmath>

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
            // R diag(s) R^T with R orthogonal: the principal values survive the turn, so hand
            // values written in s1, s2, s3 still apply. The -1 shifts the 1-based tensor indices
            // to the C arrays.
            for (int k = 0; k < 3; ++k) s += r[i - 1][k] * d[k] * r[j - 1][k];
            t(i, j) = s;
        }
    return t;
}

// F alone, through mode 0; the gradients and multiplier are local and dropped, which makes this
// usable as the scalar function of numeric_gradient.
double f10(const Tensor &sig, FArray<double> &vp, int32_t model = 10) {
    Tensor df, dg;
    double f = 0, dlam = 0, pb = 0;
    crit10(sig, df, dg, vp.view(), f, dlam, pb, model, 0);
    return f;
}

// A tolerance of 0.0 demands equal components, and a NaN fails whatever the tolerance.
void expect_tensor(const Tensor &a, const Tensor &b, double tol, const char *what) {
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(a(k), b(k), tol) << what << " position " << k;
}

TEST(Crit10, YieldValuesAgainstHandValues) {
    struct Case {
        const char *name;
        double c, phi, s1, s2, s3, f;
    };
    // First case: -110 x 0.5 + 90 - 17.32 = 17.68. The last solves F = 0 for s1: 1.5 s1 = 0.5 s3 +
    // 17.32 gives s1 = -21.79, still above s2 = -60, so the order of the principal stresses holds.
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
    // The cohesion term also changes with the angle, but it is constant in stress and drops out of
    // the differences.
    auto potential = props({0, 1000, 0.25, 10, 10, 10}); // the potential is F with psi for phi
    // Three well separated principal stresses keep their order under the 1e-6 perturbations, so
    // the differences stay on one face. F = -60 + 80 - 17.32 = 2.68, outside the surface.
    const Tensor sig = rotated(-20, -45, -100);
    Tensor df, dg;
    // pb starts at 7 so that the zero expected below must have been written by the call.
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
    // The fill values are sentinels: an output that still holds its own was not touched. Mode 0
    // must write F only; mode 5 must write DF but leave F and dlam.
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
    // Hydrostatic elastic strain per axis, (1 - 2 nu) times the excess over E: 0.5 x (100 - 17.32)
    // / 1000 = 0.0413.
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
    // s1 is the largest principal stress, -2, and s3 the smallest, -40: 0.5776 - 1 - 0.4 =
    // -0.8224. The point is inside the surface, and the gradients below are still expected from
    // mode 1.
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
    // Principal stresses of the xy block, centre -25 and diameter sqrt(1000) = 31.62: sa = -9.19
    // and sb = -40.81.
    const double d = std::sqrt(30.0 * 30.0 + 100.0), sa = -25 + d / 2, sb = -25 - d / 2;
    EXPECT_NEAR(f, (sa + sb) * 0.5 + (sa - sb) - 20 * std::cos(M_PI / 6), 1e-12);
    expect_tensor(df, dg, 0.0, "model 50 returns DF = DG");
    EXPECT_NEAR(dg(3, 3), 0.0, 0.0);
    // With INAT = 2 sigma_zz is taken: case A.
    crit50(sig, df, dg, vp.view(), f, dlam, pb, 2, 0);
    EXPECT_NEAR(f, (50 + sb) * 0.5 + (50 - sb) - 20 * std::cos(M_PI / 6), 1e-12);
    // Gradient of case C against finite differences of F (associated, phi = psi).
    auto assoc = props({0, 1000, 0.25, 10, 30, 30});
    // With phi = psi, F and the potential have the same gradient, so the one tensor returned as
    // both DF and DG can be compared with differences of F.
    auto fval = [&](const Tensor &s) {
        Tensor a, b;
        double ff = 0, l = 0, h = 0;
        crit50(s, a, b, assoc.view(), ff, l, h, 1, 0);
        return ff;
    };
    crit50(sig, df, dg, assoc.view(), f, dlam, pb, 1, 1);
    const Tensor num = lawtest::numeric_gradient(fval, sig);
    // Positions 1, 2, 4 and 5 are the in-plane entries xx, xy (twice) and yy.
    for (int32_t k : {1, 2, 4, 5}) EXPECT_NEAR(df(k), num(k), 1e-6) << k;
}

TEST(InPlaneMohrCoulomb, EqualInPlaneStressesStayFinite) {
    auto vp = props({0, 1000, 0.25, 0, 30, 30});
    Tensor df, dg;
    double f = 0, dlam = 0, pb = 0;
    // Equal xx and yy without shear give a Mohr circle of zero diameter, where a division by the
    // diameter would yield NaN.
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
    // The columns are model, kappa, cohesion and the modulus expected in pb. With a = 4 and b = 3
    // the cohesions are 7, sqrt(11)/2 = 1.658 and (5 + 3)/2 = 4.
    const Case cases[] = {
        {21, 2.0, a * 2 / 2 + b, a},
        {22, 2.0, std::sqrt(a * 2 + b) / 2, a / std::sqrt(a * 2 + b)},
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
        // Mode 1 advances kappa in place by dlam / 2G, with 2G = 1000/1.25 = 800; mode 0 above
        // left it alone.
        EXPECT_NEAR(pa, c.kappa + dlam / (1000 / 1.25), 1e-12) << c.imod;
        // The large-displacement module keeps kappa itself.
        gpla.word(1) = 1;
        // The previous call moved pa, so it is put back before testing that it stays fixed.
        pa = c.kappa;
        crit21(sig, df, dg, vp.view(), f, pa, dlam, pb, kp.view(), 1);
        EXPECT_EQ(pa, c.kappa);
        // The flag is global: left at 1, it would stop the kappa update that the next model's
        // check expects.
        gpla.word(1) = 0;
    }
}

TEST(InPlaneMohrCoulomb, Model25RestoresItsProperties) {
    auto vp = props({0, 1000, 0.25, 50, 0.01, 10, 2, 30, 1, 10, 0.5});
    auto kp = kprops(25, 1);
    const Tensor sig = sym(50, -20, -30, 10);
    Tensor df, dg;
    double f = 0, dlam = 0, z = 0;
    crit25(sig, df, dg, vp.view(), f, z, dlam, kp.view(), 1);
    // The elastic constants in slots 2 and 3 must hold their input values after the call, since
    // the caller's list is used again by lambda and by the second crit25 call.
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
    // At z = 2 the angle is 30 + 1 x 2 = 32 degrees and the cohesion 10 + 2 x 2 = 14, from slots 6
    // to 9.
    const double phi = 32 * M_PI / 180;
    EXPECT_NEAR(f2, (sa + sb) * std::sin(phi) + (sa - sb) - 2 * 14 * std::cos(phi), 1e-12);
}

} // namespace
} // namespace voran
