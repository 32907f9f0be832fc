#include "laws/classical/classical.hpp"
#include "tests/laws/law_testing.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace voran {
namespace {

using lawtest::kprops;
using lawtest::props;
using lawtest::expect_tensor;
using lawtest::sym;

double rootj2(const Tensor &s) {
    double q, p, i2, i3;
    invari(q, p, i2, i3, s);
    return q;
}

TEST(VonMises, ReturnLandsOnTheSurface) {
    const double k = 10;
    auto vp = props({0, 1000, 0.3, k});
    const Tensor base = sym(30, -10, 5, 8, -3, 4);
    // Scale the deviator so that sqrt(J2) = 2K, plus a pressure.
    const double scale = 2 * k / rootj2(base);
    Tensor sig;
    for (int32_t i = 1; i <= 9; ++i) sig(i) = base(i) * scale;
    for (int32_t i = 1; i <= 3; ++i) sig(i, i) += -40;
    auto kp = kprops(11);
    Tensor df, dg;
    double f = 0, pa = 0, dlam = 0, pb = 5;
    criter(sig, Tensor{}, df, dg, vp.view(), f, pa, dlam, pb, kp.view(), 3, 1);
    EXPECT_NEAR(f, k, 1e-12);
    EXPECT_NEAR(dlam, 2 * k, 1e-12); // 2 (sqrt J2 - K)
    EXPECT_EQ(pb, 0.0);
    EXPECT_EQ(pa, 0.0);
    expect_tensor(df, lawtest::numeric_gradient(rootj2, sig), 1e-7, "DF");
    const double mean = (sig(1, 1) + sig(2, 2) + sig(3, 3)) / 3;
    corpla(sig, dg, vp.view(), dlam, 0.0, 11);
    EXPECT_NEAR(rootj2(sig), k, 1e-12);
    EXPECT_NEAR((sig(1, 1) + sig(2, 2) + sig(3, 3)) / 3, mean, 1e-12);
}

// A stress a million times outside the surface (a large strain increment)
// comes back to it: the multiplier is formed without cancellation.
TEST(VonMises, ReturnFromFarOutsideLandsOnTheSurface) {
    const double k = 100;
    auto vp = props({0, 1.0e5, 0.3, k});
    auto kp = kprops(11);
    const Tensor base = sym(30, -10, 5, 8, -3, 4);
    for (double times : {1.0e6, 1.0e8}) {
        const double scale = times * k / rootj2(base);
        Tensor sig;
        for (int32_t i = 1; i <= 9; ++i) sig(i) = base(i) * scale;
        Tensor df, dg;
        double f = 0, pa = 0, dlam = 0, pb = 0;
        criter(sig, Tensor{}, df, dg, vp.view(), f, pa, dlam, pb, kp.view(), 3, 1);
        ASSERT_TRUE(std::isfinite(dlam)) << times;
        EXPECT_NEAR(dlam, 2 * (times - 1) * k, 1e-12 * times * k) << times;
        corpla(sig, dg, vp.view(), dlam, 0.0, 11);
        EXPECT_NEAR(rootj2(sig), k, 1e-6 * k) << times;
    }
}

TEST(VonMises, LinearHardeningUpdatesTheStrength) {
    auto vp = props({0, 1000, 0.3, 10, 50});
    auto kp = kprops(12);
    double pa = 0, f = 0, dlam = 0, pb = 0;
    Tensor df, dg;
    criter(sym(1, 2, 3), Tensor{}, df, dg, vp.view(), f, pa, dlam, pb, kp.view(), 3, 4);
    EXPECT_EQ(pa, 10.0);
    criter(sym(40, 0, 0, 10), Tensor{}, df, dg, vp.view(), f, pa, dlam, pb, kp.view(), 3, 1);
    EXPECT_GT(dlam, 0.0);
    EXPECT_NEAR(pb, 50.0 / 3, 1e-12);
    EXPECT_GT(pa, 10.0);
}

// One return of linear hardening from a trial stress of any size ends on
// the hardened surface, the strength risen by H/sqrt(3) times the plastic
// strain along the trial's axis (H the uniaxial plastic slope): in uniaxial
// stress K = (SY + H eps_p)/sqrt(3).
TEST(VonMises, LinearHardeningReturnIsExactInOneStep) {
    const double e = 2.0e5, nu = 0.3, sy = 20.0, h = 2.0e4;
    auto vp = props({0, e, nu, sy / std::sqrt(3.0), h});
    auto kp = kprops(12);
    for (double trial : {20.5, 40.0, 400.0, 4.0e6}) {
        Tensor df, dg;
        double pa = 0, f = 0, dlam = 0, pb = 0;
        criter(sym(trial, 0, 0), Tensor{}, df, dg, vp.view(), f, pa, dlam, pb, kp.view(), 3, 4);
        Tensor sig = sym(trial, 0, 0);
        criter(sig, Tensor{}, df, dg, vp.view(), f, pa, dlam, pb, kp.view(), 3, 1);
        const double ep = dlam / (e / (1 + nu)) * dg(1, 1);
        corpla(sig, dg, vp.view(), dlam, 0.0, 12);
        EXPECT_NEAR(rootj2(sig), pa, 1e-13 * trial) << trial;
        EXPECT_NEAR(pa, (sy + h * ep) / std::sqrt(3.0), 1e-12 * trial) << trial;
        EXPECT_NEAR(pb, h / 3, 1e-12) << trial;
    }
}

// Prevost and Hoeg (model 19): one return from a trial of any size ends on
// the surface of the hardening variable it reached, kappa = kappa0 + 1000
// eps_p (eps_p = DLAM/S along a uniaxial stress): sqrt3 sqrt(J2) = A0 (B0
// kappa^2 + kappa)/(1 + kappa^2), the strength convex, then past its peak.
TEST(PrevostHoeg, ReturnEndsOnTheSurfaceOfTheHardeningReached) {
    const double e = 2.0e5, nu = 0.3, a0 = 100.0, b0 = 0.5, s = e / (1 + nu);
    auto vp = props({0, e, nu, a0, b0});
    auto kp = kprops(19);
    const auto strength = [&](double k) { return a0 * (b0 * k * k + k) / (1 + k * k); };
    for (double kappa0 : {0.0, 0.3, 1.0}) {
        for (double trial : {1.0, 40.0, 400.0, 4000.0}) {
            const double q = strength(kappa0) + trial;
            Tensor df, dg;
            double pa = kappa0, f = 0, dlam = 0, pb = 0;
            Tensor sig = sym(-q, 0, 0);
            criter(sig, Tensor{}, df, dg, vp.view(), f, pa, dlam, pb, kp.view(), 3, 1);
            ASSERT_GT(dlam, 0.0) << kappa0 << ' ' << trial;
            EXPECT_NEAR(pa, kappa0 + 1000 * dlam / s, 1e-12 * (1 + pa)) << kappa0 << ' ' << trial;
            corpla(sig, dg, vp.view(), dlam, 0.0, 19);
            EXPECT_NEAR(std::sqrt(3.0) * rootj2(sig), strength(pa), 1e-11 * q) << kappa0 << ' ' << trial;
        }
    }
}

TEST(VonMisesFamily, HydrostaticStressWritesOnlyF) {
    for (int32_t imod : {11, 12, 14}) {
        auto vp = props({0, 1000, 0.3, 10, 30, 20, 1});
        auto kp = kprops(imod);
        Tensor df, dg;
        df.v.fill(9.0);
        dg.v.fill(9.0);
        double f = -99, pa = 10, dlam = 3, pb = 4;
        crit14(sym(-7, -7, -7), df, dg, vp.view(), f, pa, dlam, pb, imod, 1);
        EXPECT_NE(f, -99.0) << imod;
        EXPECT_EQ(df(1), 9.0) << imod;
        EXPECT_EQ(dg(5), 9.0) << imod;
        EXPECT_EQ(dlam, 3.0) << imod;
        EXPECT_EQ(pa, 10.0) << imod;
        EXPECT_EQ(pb, 4.0) << imod;
    }
}

TEST(DruckerPrager, ConeApexAndGradients) {
    const double e = 1000, nu = 0.3, c = 10;
    auto vp = props({0, e, nu, c, 30, 10});
    const double t = std::tan(M_PI / 6), tp = std::tan(M_PI / 18);
    const double alpha = t / std::sqrt(9 + 12 * t * t), beta = tp / std::sqrt(9 + 12 * tp * tp);
    const double k = 3 * c / std::sqrt(9 + 12 * t * t);
    auto fval = [&](const Tensor &s) {
        Tensor a, b;
        double f = 0, pa = 0, l = 0, pb = 0;
        crit13(s, a, b, vp.view(), f, pa, l, pb, 0);
        return f;
    };
    const Tensor cone = sym(-30, 10, -50, 12, 3, -4);
    EXPECT_NEAR(fval(cone), 3 * alpha * -70.0 / 3 + rootj2(cone) - k, 1e-12);
    Tensor df, dg;
    double f = 0, pa = 0, dlam = 0, pb = 0;
    crit13(cone, df, dg, vp.view(), f, pa, dlam, pb, 1);
    ASSERT_GT(f, 0.0);
    expect_tensor(df, lawtest::numeric_gradient(fval, cone), 1e-7, "DF on the cone");
    const double s = e / (1 + nu), a9 = 3 * e / (1 - 2 * nu);
    EXPECT_NEAR(dlam, f / (a9 * alpha * beta / s + 0.5), 1e-12);
    // Far in hydrostatic tension: the apex form.
    const Tensor apex = sym(200, 201, 199);
    crit13(apex, df, dg, vp.view(), f, pa, dlam, pb, 1);
    EXPECT_NEAR(dlam, (3 * alpha * 200 - k) * s / a9, 1e-10);
    // Hydrostatic inside the cone: finite gradients.
    crit13(sym(-5, -5, -5), df, dg, vp.view(), f, pa, dlam, pb, 1);
    EXPECT_LT(f, 0.0);
    expect_tensor(df, sym(alpha, alpha, alpha), 1e-15, "hydrostatic DF");
    expect_tensor(dg, sym(beta, beta, beta), 1e-15, "hydrostatic DG");
    // Model 43 goes to the same routine through criter.
    auto kp = kprops(43);
    double f43 = 0;
    criter(cone, Tensor{}, df, dg, vp.view(), f43, pa, dlam, pb, kp.view(), 3, 0);
    EXPECT_EQ(f43, fval(cone));
}

TEST(OtherCriteria, EdgeCases) {
    // Model 15 with RC = RT: J2 = RC^2/3 and DF = DG = s.
    {
        auto vp = props({0, 1000, 0.3, 6, 6});
        const Tensor sig = sym(10, -2, 3, 4);
        Tensor df, dg;
        double f = 0, pa = 1, dlam = 0, pb = 1;
        crit15(sig, df, dg, vp.view(), f, pa, dlam, pb, 1);
        EXPECT_NEAR(f, rootj2(sig) * rootj2(sig) - 12, 1e-12);
        Tensor s = sig;
        for (int32_t i = 1; i <= 3; ++i) s(i, i) -= 11.0 / 3;
        expect_tensor(df, s, 1e-13, "DF = s");
    }
    // Model 19 with kappa = 0: F = sqrt3 sqrt J2, H = 1000 A0 (-dF/dkappa,
    // kappa moving by 1000 lambda); kappa moves in mode 1 only.
    {
        auto vp = props({0, 1000, 0.3, 20, 2});
        const Tensor sig = sym(10, -2, 3, 4);
        Tensor df, dg;
        double f = 0, pa = 0, dlam = 0, pb = 0;
        crit19(sig, df, dg, vp.view(), f, pa, dlam, pb, 8);
        EXPECT_NEAR(f, std::sqrt(3.0) * rootj2(sig), 1e-12);
        EXPECT_EQ(pb, 20000.0);
        EXPECT_EQ(pa, 0.0);
        crit19(sig, df, dg, vp.view(), f, pa, dlam, pb, 1);
        EXPECT_NEAR(pa, 1000 * dlam / (1000 / 1.3), 1e-9);
    }
    // Model 20 with no shear on the plane: DF = tan(phi) n n.
    {
        auto vp = props({0, 1000, 0.3, 5, 30, 10, 0, 0, 2});
        Tensor df, dg;
        double f = 0, pa = 0, dlam = 0, pb = 0;
        crit20(sym(3, 4, 10), df, dg, vp.view(), f, pa, dlam, pb, 1);
        EXPECT_NEAR(f, 10 * std::tan(M_PI / 6) - 5, 1e-12);
        expect_tensor(df, sym(0, 0, std::tan(M_PI / 6)), 1e-15, "DF");
    }
    // Model 40 with equal in-plane stresses and no shear: F not written, DLAM = 0.
    {
        auto vp = props({0, 1000, 500, 0.2, 0.2, 300, 0, 1, 10, 1, 5});
        Tensor df, dg;
        double f = -5, pa = 1, dlam = 3, pb = 1;
        crit40(sym(7, 7, 2), df, dg, vp.view(), f, pa, dlam, pb, 1);
        EXPECT_EQ(f, -5.0);
        EXPECT_EQ(dlam, 0.0);
    }
    // Model 42: a negative shear beyond the threshold stays elastic.
    {
        auto vp = props({0, 1000, 0.3, 2, 50});
        auto kp = kprops(42);
        Tensor df, dg;
        double f = 0, pa = 0, dlam = 0, pb = 0;
        criter(sym(0, 0, 0, -5), Tensor{}, df, dg, vp.view(), f, pa, dlam, pb, kp.view(), 2, 1);
        EXPECT_EQ(f, -7.0);
        EXPECT_EQ(dlam, 0.0);
        criter(sym(0, 0, 0, 5), Tensor{}, df, dg, vp.view(), f, pa, dlam, pb, kp.view(), 2, 1);
        EXPECT_NEAR(dlam, 1000 / 1.3 * 3 / 50, 1e-12);
    }
}

TEST(Hill, IsotropicParametersGiveVonMises) {
    const double sbar = 30;
    auto vp = props({0, 1000, 0.3, sbar, sbar, sbar, sbar, sbar / std::sqrt(3.0), sbar / std::sqrt(3.0),
                     sbar / std::sqrt(3.0)});
    const Tensor sig = sym(40, -10, 5, 8, -3, 4);
    Tensor df, dg;
    double f = 0, dlam = 0;
    crit46(sig, df, dg, vp.view(), f, dlam, 1);
    EXPECT_NEAR(f, rootj2(sig) - sbar / std::sqrt(3.0), 1e-10);
    expect_tensor(df, lawtest::numeric_gradient(rootj2, sig), 1e-7, "DF");
    crit46(Tensor{}, df, dg, vp.view(), f, dlam, 1);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_TRUE(std::isfinite(df(k)));
}


TEST(ShiftedVonMises, BackStressMovesTheSurface) {
    auto vp = props({0, 1000, 0.3, 2, 100, 5});
    const Tensor sig = sym(30, -10, 5, 8), epsp = sym(-0.1, 0.05, 0.05, -0.02);
    Tensor shifted;
    for (int32_t k = 1; k <= 9; ++k) shifted(k) = sig(k) + 100 * epsp(k);
    Tensor df, dg;
    double f = 0, dlam = 0, pb = 0;
    crit49(sig, epsp, df, dg, vp.view(), f, dlam, pb, 1);
    EXPECT_NEAR(f, rootj2(shifted) - 5, 1e-12);
    expect_tensor(df, lawtest::numeric_gradient(rootj2, shifted), 1e-7, "DF");
    EXPECT_EQ(pb, 100.0 * 100.0 * 2 / 2);
    double r = 0;
    lambda(df, dg, vp.view(), r, pb);
    EXPECT_NEAR(dlam, f * r, 1e-15);
}

} // namespace
} // namespace voran
