#include "kernel/vocabulary.hpp"
#include "laws/classical/classical.hpp"
#include "records/kernel.hpp"
#include "records/modules.hpp"
#include "tests/laws/law_testing.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace voran {
namespace {

using lawtest::props;

TEST(Tplane, ModuliOfThePoint) {
    struct Case {
        int32_t imod, inat;
        double z, e, nu;
    };
    const Case cases[] = {
        {10, 3, 0.0, 1.5 / 1.5625, 0.2}, // plane-stress equivalent moduli
        {10, 1, 0.0, 1.0, 0.25},
        {25, 3, 2.0, 1.0 + 2 * 0.5, 0.25 + 2 * 0.01}, // depth law, no conversion
        {44, 3, 0.0, -7.0, -8.0},                     // left as the caller set them
    };
    auto vp = props({0, 1.0, 0.25, 0.5, 0.01});
    for (const Case &c : cases) {
        double e = -7, nu = -8;
        tplane(vp.view(), e, nu, c.inat, c.imod, c.z);
        EXPECT_NEAR(e, c.e, 1e-15) << c.imod;
        EXPECT_NEAR(nu, c.nu, 1e-15) << c.imod;
    }
}

class TplaneStop : public voran::testing::Sandbox {};

TEST_F(TplaneStop, OrthotropicPlaneStressStops) {
    lifit2("EN");
    esexe.listing_unit = 6;
    auto vp = props({0, 1.0, 0.25});
    double e = 0, nu = 0;
    EXPECT_EQ(voran::testing::exit_status_of([&] { tplane(vp.view(), e, nu, 3, 2, 0.0); }), 1);
    EXPECT_NE(screen().find("      INAT = 3 contrainte plane\n               plane stress\n"), std::string::npos);
    EXPECT_NE(screen().find(" STOP in TPLANE, IERRVQ = 1001"), std::string::npos);
}

TEST(Calpha, FactorClampedByGdpla) {
    FArray<double> v1{1, 1}, v2{1, 1}, v3{0, 0}, v4{1, 1}, a{0, 0};
    double alpha = 0;
    calpha(v1.view(), v2.view(), v3.view(), v4.view(), a.view(), 2, 10.0, 2, 0, alpha, 2);
    EXPECT_EQ(alpha, 2.0);
    calpha(v1.view(), v2.view(), v3.view(), v4.view(), a.view(), 2, 0.1, 2, 0, alpha, 2);
    EXPECT_EQ(alpha, 0.5);
    calpha(v1.view(), v2.view(), v3.view(), v4.view(), a.view(), 2, 10.0, 1, 0, alpha, 2);
    EXPECT_EQ(alpha, 1.0);
}

// A correction that leaves the internal forces unchanged gives 0 / 0 (mode
// 2) and, in mode 1, a correction without work on them an infinite
// quotient: the factor is then 1 instead of NaN or infinity.
TEST(Calpha, UndefinedQuotientGivesOne) {
    FArray<double> v1{1, 1}, v2{0, 0}, v3{0, 0}, v4{0, 0}, a{0, 0};
    double alpha = 0;
    calpha(v1.view(), v2.view(), v3.view(), v4.view(), a.view(), 2, 1.0, 2, 0, alpha, 2);
    EXPECT_EQ(alpha, 1.0);
    // Mode 1: numerator ((p - 1) v2 + v3 - a) . v1 = 2, denominator 0.
    FArray<double> w3{1, 1};
    alpha = 0;
    calpha(v1.view(), v2.view(), w3.view(), v4.view(), a.view(), 2, 1.0, 2, 1, alpha, 1);
    EXPECT_EQ(alpha, 1.0);
    // A defined quotient is kept: 2 / 4.
    FArray<double> w4{2, 2};
    calpha(v1.view(), v2.view(), w3.view(), w4.view(), a.view(), 2, 1.0, 2, 1, alpha, 1);
    EXPECT_EQ(alpha, 0.5);
}

TEST(Clamda, LoadLevelCappedAtOne) {
    // One equation: a = 1, b = 0, c = -ARC gives x2 = sqrt(ARC) = 0.3.
    FArray<double> v1{0}, v2{1}, v3{0}, v4{0}, a{0}, b{0}, c{0}, e{0}, f{0}, g{0};
    double alpha = 1, out = 0, lam = 0.9;
    int32_t ierr = -1;
    clamda(v1.view(), v2.view(), v3.view(), v4.view(), a.view(), b.view(), c.view(), e.view(), f.view(), alpha, out,
           0.0, 0.09, 1, 0, lam, g.view(), 1, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(lam, 1.0);
    EXPECT_NEAR(g(1), 0.1, 1e-15); // x V2 with x = 1 - 0.9
}

class ClamdaDiscriminant : public voran::testing::Sandbox {};

// A negative squared arc length leaves no real root: the two lines on the
// listing, the error flag, and nothing changed.
TEST_F(ClamdaDiscriminant, NegativeGivesTheMessageAndTheFlag) {
    esexe.listing_unit = 6;
    FArray<double> v1{0}, v2{1}, v3{0}, v4{0}, a{0}, b{0}, c{0}, e{0}, f{0}, g{0.5};
    double alpha = 1, out = 0, lam = 0.3;
    int32_t ierr = 0;
    clamda(v1.view(), v2.view(), v3.view(), v4.view(), a.view(), b.view(), c.view(), e.view(), f.view(), alpha, out,
           0.0, -1.0, 1, 0, lam, g.view(), 7, ierr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(lam, 0.3);
    EXPECT_EQ(g(1), 0.5);
    EXPECT_EQ(screen(), "\n\n\n\n          * * * DISCRIMINANT NEGATIF DANS LE S-P CLAMDA * * *\n\n"
                        "               ARRET DU PROGRAMME A L ITERATION NUMERO :     7\n");
}

TEST(Caldef, AxisymmetricHoopStrain) {
    // Four-node square from r = 2 to 4, uniform radial displacement u.
    const double u0 = 0.01;
    FArray<double> x{2, 0, 4, 0, 4, 2, 2, 2}, u{u0, 0, u0, 0, u0, 0, u0, 0};
    // Centre point: N = 1/4, dN/dxi and dN/deta of the bilinear square.
    FArray<double> n{0.25, 0.25, 0.25, 0.25};
    FArray<double> dn{-0.25, -0.25, 0.25, -0.25, 0.25, 0.25, -0.25, 0.25};
    Tensor eps;
    caldef(x.view(), u.view(), 2, n.view(), dn.view(), eps, 2, 0, 0, 4);
    EXPECT_NEAR(eps(3, 3), u0 / 3.0, 1e-15);
    EXPECT_NEAR(eps(1, 1), 0.0, 1e-15);
    // A linear field u_x = 0.001 y gives the shear 0.0005.
    FArray<double> w{0, 0, 0, 0, 0.002, 0, 0.002, 0};
    caldef(x.view(), w.view(), 1, n.view(), dn.view(), eps, 2, 0, 0, 4);
    EXPECT_NEAR(eps(1, 2), 0.0005, 1e-15);
    EXPECT_NEAR(eps(2, 1), 0.0005, 1e-15);
}

TEST(Accelr, EarlyIterationsOnlyCopy) {
    bfgs.iter = 3;
    FArray<double> u1{1, 2}, u2{0, 0}, u3{5, 5}, z(2);
    FArray<int32_t> flags(2);
    accelr(u1.view(), u2.view(), u3.view(), z.view(), z.view(), z.view(), z.view(), z.view(), 2, flags.view());
    EXPECT_EQ(u2(1), 1.0);
    EXPECT_EQ(u2(2), 2.0);
    EXPECT_EQ(u3(1), 5.0);
}

// Two entries, A = (1, 2), B = (3, 1), C = (2, 2), V1 = (1, 1), V2 = (2, 0),
// V3 = (1, 1), V4 = (3, 2), worked by hand per method; "flat" sets V2 = V3
// and "cb" sets C = B, which zero the denominators.
TEST(Caldfp, MethodsEdgeCasesAndZeroDenominators) {
    struct Case {
        const char *name;
        int32_t imet, n;
        bool flat, cb;
        int32_t m1, m2;
        double a1, a2;
    };
    const Case cases[] = {
        {"plain method takes B", 2, 2, false, false, 0, 0, 3, 1},
        {"11: s = 4 / -1 raised to 1/c = 0.5", 11, 2, false, false, 0, 0, 1.5, 0.5},
        {"11: zero denominator takes B", 11, 2, true, false, 0, 0, 3, 1},
        {"12: s = (3 - 2) / -1", 12, 2, false, false, 0, 0, 2, -1},
        {"12: fixed first entry", 12, 2, false, false, 1, 0, 3, -1},
        {"12: every entry fixed", 12, 2, false, false, 1, 1, 3, 1},
        {"12: d = 0 takes B", 12, 2, true, false, 0, 0, 3, 1},
        {"13: WK = (2, 1), s = 3", 13, 2, false, false, 0, 0, 9, 4},
        {"13: fixed second entry", 13, 2, false, false, 0, 1, 9, 1},
        {"13: d = 0 takes B", 13, 2, true, false, 0, 0, 3, 1},
        {"15: s = 5 / 1, no mask", 15, 2, false, false, 1, 1, 13, 6},
        {"15: C = B takes B", 15, 2, false, true, 0, 0, 3, 1},
        {"14 keeps the newest", 14, 2, false, false, 0, 0, 1, 2},
        {"16 keeps the newest", 16, 2, false, false, 0, 0, 1, 2},
        {"n = 0 changes nothing", 13, 0, false, false, 0, 0, 1, 2},
    };
    for (const Case &c : cases) {
        plas.imet = c.imet;
        FArray<double> a{1, 2}, b{3, 1}, cc{2, 2}, v1{1, 1}, v2{2, 0}, v3{1, 1}, v4{3, 2}, wk{-7, -7};
        if (c.flat) v2 = FArray<double>{1, 1};
        if (c.cb) cc = FArray<double>{3, 1};
        FArray<int32_t> mask{c.m1, c.m2};
        caldfp(a.view(), b.view(), cc.view(), v1.view(), v2.view(), v3.view(), v4.view(), wk.view(), c.n,
               mask.view());
        EXPECT_DOUBLE_EQ(a(1), c.a1) << c.name;
        EXPECT_DOUBLE_EQ(a(2), c.a2) << c.name;
        if (c.imet == 15 && c.cb) {
            EXPECT_EQ(wk(1), 1.0) << c.name; // WK = A - C + B = A
            EXPECT_EQ(wk(2), 2.0) << c.name;
        }
        if (c.n == 0) {
            EXPECT_EQ(wk(1), -7.0) << c.name;
        }
    }
}

// Method 11's secant factor s = sum((V4 - V3) A) / sum((V2 - V3) A) stays
// within [1/c, c], c = gdpla real 1, as the arc-length factor does: A = (1,
// 2), B = (3, 1), V3 = (1, 1).
TEST(Caldfp, SecantFactorOfMethod11IsBounded) {
    struct Case {
        const char *name;
        double c, v2a, v2b, v4a, v4b, s;
    };
    const Case cases[] = {
        {"s = 2 / 2 within", 2.0, 3, 1, 2, 1.5, 1.0},
        {"s = 9 / 2 lowered to c", 2.0, 3, 1, 6, 3, 2.0},
        {"s = 9 / 2 within a wider bound", 5.0, 3, 1, 6, 3, 4.5},
        {"s = 9 / 2 lowered to a wider c", 4.0, 3, 1, 6, 3, 4.0},
        {"s = -4 raised to 1/c", 2.0, 2, 0, 3, 2, 0.5},
    };
    plas.imet = 11;
    for (const Case &c : cases) {
        gdpla.word(1) = c.c;
        FArray<double> a{1, 2}, b{3, 1}, cc{2, 2}, v1{1, 1}, v2{c.v2a, c.v2b}, v3{1, 1}, v4{c.v4a, c.v4b}, wk(2);
        FArray<int32_t> mask(2);
        caldfp(a.view(), b.view(), cc.view(), v1.view(), v2.view(), v3.view(), v4.view(), wk.view(), 2, mask.view());
        EXPECT_DOUBLE_EQ(a(1), 3.0 * c.s) << c.name;
        EXPECT_DOUBLE_EQ(a(2), 1.0 * c.s) << c.name;
    }
    gdpla.word(1) = 2.0;
}

// From the sixth iteration the histories shift (U3 = U2, U2 = U1, U1 = SRC)
// and the correction replaces U1; the plain method gives back the old U1.
TEST(Accelr, SixthIterationShiftsAndCorrects) {
    bfgs.iter = 6;
    plas.imet = 2;
    FArray<double> u1{1, 2}, u2{3, 4}, u3{5, 5}, src{8, 9}, z(2);
    FArray<int32_t> flags(2);
    accelr(u1.view(), u2.view(), u3.view(), z.view(), z.view(), z.view(), z.view(), src.view(), 2, flags.view());
    EXPECT_EQ(u1(1), 1.0);
    EXPECT_EQ(u1(2), 2.0);
    EXPECT_EQ(u2(1), 1.0);
    EXPECT_EQ(u3(1), 3.0);
    EXPECT_EQ(u3(2), 4.0);
}

} // namespace
} // namespace voran

namespace voran {
namespace {

// Two equations, P = (3, 4), uP = (1, 2): |P|^2 = 25, |uP|^2 = 5, so that
// ratio = 5 and arc = 25 as set at the first tangent.
struct ArcStep {
    FArray<double> ui{0, 0}, up{1, 2}, uj{0, 0}, p{3, 4}, q{0, 0}, f0{0, 0}, f1{0, 0}, f2{0, 0}, res{9, 9},
        ur{0, 0}, du{0, 0}, bb{0, 0};
    double amdat = 0, alpha = 1, beta = 7, ratio = 5, arc = 25, lamda = 9;
    int32_t iter = 1, count = 0, failed = 5;
    void run() {
        glamd1(ui.view(), up.view(), uj.view(), p.view(), amdat, q.view(), f0.view(), f1.view(), f2.view(), res.view(),
               alpha, beta, ratio, arc, 2, ur.view(), iter, du.view(), bb.view(), lamda, count, failed);
    }
};

TEST(Glamd1, FirstIterationAndLoadCaps) {
    struct Case {
        const char *name;
        double amdat, word2, word3, word6, du_sign, lamda, word6_after;
    };
    const double root = std::sqrt(0.5);
    const Case cases[] = {
        {"positive root on a tie", 0, 1, 100, 1, 0, root, 1},
        {"root along the previous increment", 0, 1, 100, 1, -1, -root, 1},
        {"cap on P", 0, 0.5, 100, 1, 0, 0.5, 1},
        {"load Q switched once", 0.3, 1, 0.4, 0, 0, 0.1, 1},
        {"switch already done: cap on P", 0.3, 0.8, 0.4, 1, 0, 0.5, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gdpla = Gdpla{};
        gdpla.word(2) = c.word2;
        gdpla.word(3) = c.word3;
        gdpla.word(6) = c.word6;
        ArcStep s;
        s.amdat = c.amdat;
        s.du(1) = c.du_sign * 1, s.du(2) = c.du_sign * 2;
        s.run();
        EXPECT_EQ(s.failed, 0);
        EXPECT_NEAR(s.lamda, c.lamda, 1e-14);
        EXPECT_EQ(s.beta, 0.0);
        EXPECT_NEAR(s.ui(1), c.lamda * 1, 1e-14);
        EXPECT_NEAR(s.ui(2), c.lamda * 2, 1e-14);
        EXPECT_EQ(s.bb(1), 1.0);
        EXPECT_EQ(s.bb(2), 2.0);
        EXPECT_EQ(s.res(1), c.amdat * 3);
        EXPECT_EQ(gdpla.word(6), c.word6_after);
    }
}

TEST(Glamd1, CorrectorSatisfiesTheArcLengthConstraint) {
    gdpla = Gdpla{};
    gdpla.word(2) = gdpla.word(3) = 1e9;
    gdpla.word(4) = 1e9;
    gdpla.word(5) = -1e9;
    ArcStep s;
    s.iter = 2;
    s.amdat = 0.2;
    s.ui = FArray<double>{0.3, 0.5};
    s.uj = FArray<double>{0.6, 1.1};
    s.ur = FArray<double>{0.05, -0.02};
    s.q = FArray<double>{0.1, 0.0};
    s.f0 = FArray<double>{0.2, 0.3};
    s.f1 = FArray<double>{1.5, 2.1};
    s.f2 = FArray<double>{1.2, 1.6};
    s.alpha = 1.2;
    s.arc = 3.0;
    s.du = FArray<double>{1, 1};
    const FArray<double> ui0 = s.ui;
    // A previous correction without work on the force change has no secant
    // term: the constraint still holds.
    {
        ArcStep z = s;
        z.ui = FArray<double>{0.0, 0.0};
        z.run();
        ASSERT_EQ(z.failed, 0);
        EXPECT_EQ(z.beta, 0.0);
        double sum = 0;
        for (int32_t i = 1; i <= 2; ++i) {
            const double u = z.uj(i) + z.ui(i);
            const double g = z.amdat * z.p(i) + z.q(i) - z.f0(i) + z.lamda * z.p(i);
            sum += z.ratio * u * u + g * g;
        }
        EXPECT_NEAR(sum, z.arc, 1e-12);
    }
    s.run();
    ASSERT_EQ(s.failed, 0);
    // The next increment uj + ui satisfies ratio |uj + ui|^2 + |g + L P|^2 = arc.
    double sum = 0;
    for (int32_t i = 1; i <= 2; ++i) {
        const double u = s.uj(i) + s.ui(i);
        const double g = s.amdat * s.p(i) + s.q(i) - s.f0(i) + s.lamda * s.p(i);
        sum += s.ratio * u * u + g * g;
    }
    EXPECT_NEAR(sum, s.arc, 1e-12);
    EXPECT_EQ(s.res(1), 0.2 * 3 + 0.1 - 1.2);
    // Tight bounds on BETA: it is clamped and the correction uses the bound.
    const double beta_free = s.beta, lamda = s.lamda;
    for (double bound : {beta_free - 0.1, beta_free + 0.1}) {
        ArcStep t = s;
        t.ui = ui0;
        gdpla.word(4) = bound < beta_free ? bound : 1e9;
        gdpla.word(5) = bound > beta_free ? bound : -1e9;
        t.run();
        EXPECT_EQ(t.beta, bound);
        EXPECT_NEAR(t.lamda, lamda, 1e-14);
        for (int32_t i = 1; i <= 2; ++i)
            EXPECT_NEAR(t.ui(i), t.alpha * (bound * ui0(i) + t.ur(i) + lamda * t.up(i)), 1e-14);
    }
}

TEST(Glamd1, NoRealRoot) {
    for (int32_t count : {50, 51}) {
        gdpla = Gdpla{};
        ArcStep s;
        s.arc = -1; // A1 L^2 + 1 = 0 has no real root
        s.ur = FArray<double>{0.25, 0.5};
        s.ui = FArray<double>{8, 8};
        s.count = count;
        s.run();
        if (count == 50) {
            EXPECT_EQ(s.failed, 0);
            EXPECT_EQ(s.lamda, 0.0);
            EXPECT_EQ(s.ui(1), 0.25); // pure equilibrium correction
            EXPECT_EQ(s.ui(2), 0.5);
        } else {
            EXPECT_EQ(s.failed, 1);
            EXPECT_EQ(s.lamda, 9.0);
            EXPECT_EQ(s.beta, 7.0);
            EXPECT_EQ(s.ui(1), 8.0);
        }
    }
}

} // namespace
} // namespace voran
