/*
 * Checks the yield criteria, called mostly through criter, against results that can be known
 * without them. A call takes a stress tensor, a property list and a model number, and hands back
 * F, its gradient DF, the potential gradient DG, a multiplier and two state values. The tests
 * compare these with finite differences, with stress states worked out by hand to lie on the yield
 * surface, with preset marker values, or just with finiteness where invariants vanish. The stop
 * tests run the call through exit_status_of and then search the printed text. The last group uses
 * shared parameter sets passed through evaluate.
 */
#include "kernel/vocabulary.hpp"
#include "laws/classical/classical.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "tests/laws/law_testing.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace voran {
namespace {

using lawtest::kprops;
using lawtest::props;
using lawtest::sym;

// Fixture for the tests that expect a stop: they need screen() to read back the printed message.
// The gradient, dispatch and surface tests use plain TEST and go without it.
class Criter : public voran::testing::Sandbox {};

// Expects exit status 1 and a particular last message for model numbers that an entry point does
// not accept. Number 9 must end in the first stop of CRITER, 16 and 36 in its second, and number
// 10 handed to critsc in the stop of CRITSC. The bracketed index therefore tells which branch
// refused the number, and swapping the branches fails the test although the exit status stays 1.
TEST_F(Criter, ModelNumbersOutsideTheTablesStop) {
    struct Case {
        const char *name;
        std::function<void()> call;
        const char *stop_line;
    };
    // The lambdas below capture this by reference, so it has to stay alive until the loop has run
    // them.
    auto vp = props({0, 1000, 0.3, 10, 30, 30});
    const Case cases[] = {
        {"below 10",
         [&] {
             auto kp = kprops(9);
             Tensor df, dg;
             double f = 0, pa = 0, dl = 0, pb = 0;
             criter(Tensor{}, Tensor{}, df, dg, vp.view(), f, pa, dl, pb, kp.view(), 2, 0);
         },
         " STOP in CRITER [1], IERRVQ = 1001"},
        {"two-surface model through criter",
         [&] {
             auto kp = kprops(16);
             Tensor df, dg;
             double f = 0, pa = 0, dl = 0, pb = 0;
             criter(Tensor{}, Tensor{}, df, dg, vp.view(), f, pa, dl, pb, kp.view(), 2, 0);
         },
         " STOP in CRITER [2], IERRVQ = 1001"},
        {"36 through criter",
         [&] {
             auto kp = kprops(36);
             Tensor df, dg;
             double f = 0, pa = 0, dl = 0, pb = 0;
             criter(Tensor{}, Tensor{}, df, dg, vp.view(), f, pa, dl, pb, kp.view(), 2, 0);
         },
         " STOP in CRITER [2], IERRVQ = 1001"},
        {"single-surface model through critsc",
         [&] {
             auto kp = kprops(10);
             Tensor epsp;
             Mat6 df, dg;
             double f1 = 0, f2 = 0, pa = 0, pb = 0, d1 = 0, d2 = 0, h1 = 0, h2 = 0, pref = 0, spare = 0;
             critsc(Tensor{}, epsp, df, dg, vp.view(), f1, f2, pa, pb, d1, d2, h1, h2, pref, spare, kp.view(), 0, {});
         },
         " STOP in CRITSC, IERRVQ = 1001"},
    };
    lifit2("EN");
    for (const Case &c : cases) {
        // The fixture is taken down and set up by hand between cases, so that text printed by one
        // case cannot satisfy the search made for the next. The language and the listing unit are
        // set again after it, since they have to hold for the state the case really runs in.
        TearDown();
        SetUp();
        lifit2("EN");
        esexe.listing_unit = 6;
        // The call runs inside exit_status_of because it is expected to end the process rather
        // than return; called directly it would take the test program with it.
        EXPECT_EQ(voran::testing::exit_status_of(c.call), 1) << c.name;
        EXPECT_NE(screen().find(" **** IMOD = "), std::string::npos) << c.name;
        EXPECT_NE(screen().find(c.stop_line), std::string::npos) << c.name << "\n" << screen();
    }
}

// Each scalar output starts at its own nonzero value, so a write of 0, or a value stored in the
// wrong output, shows up. The mode is 1, which for other models asks for gradients and a
// multiplier as well as F.
TEST(CriterDispatch, Model66WritesNothing) {
    auto vp = props({0, 1000, 0.3});
    auto kp = kprops(66);
    Tensor df, dg;
    df.v.fill(1.5);
    double f = 2.5, pa = 3.5, dlam = 4.5, pb = 5.5;
    criter(sym(100, 0, 0), Tensor{}, df, dg, vp.view(), f, pa, dlam, pb, kp.view(), 3, 1);
    EXPECT_EQ(f, 2.5);
    EXPECT_EQ(dlam, 4.5);
    EXPECT_EQ(pa, 3.5);
    EXPECT_EQ(pb, 5.5);
    EXPECT_EQ(df(1), 1.5);
}

// Runs the same stress and properties as model 10 and as model 44 and demands exactly equal
// results, with no tolerance. Both numbers must therefore go through the same arithmetic; a
// rewrite of one that is equal only up to rounding fails here.
TEST(CriterDispatch, Model44IsModel10AndElasticCallsHaveNoMultiplier) {
    auto vp = props({0, 1000, 0.3, 10, 30, 10, 500});
    const Tensor plastic = sym(-10, -40, -100, 5, 3, -2);
    double f[2], dlam[2];
    Tensor df[2], dg[2];
    const int32_t models[2] = {10, 44};
    for (int m = 0; m < 2; ++m) {
        auto kp = kprops(models[m]);
        double pa = 0, pb = 0;
        criter(plastic, Tensor{}, df[m], dg[m], vp.view(), f[m], pa, dlam[m], pb, kp.view(), 3, 1);
    }
    EXPECT_EQ(f[0], f[1]);
    EXPECT_EQ(dlam[0], dlam[1]);
    EXPECT_EQ(df[0].v, df[1].v);
    EXPECT_EQ(dg[0].v, dg[1].v);
    EXPECT_GT(dlam[0], 0.0);
    // An elastic state in mode 1: DLAM comes back 0 whatever was computed.
    auto kp = kprops(10);
    // dl starts at 9 so that the 0 expected below proves that criter wrote it. The state is
    // elastic because the normal stresses differ by only 10 under compression of 100 and more,
    // which friction of 30 degrees easily carries; F must come out negative.
    double ff = 0, pa = 0, dl = 9, pb = 0;
    Tensor a, b;
    criter(sym(-100, -100, -110), Tensor{}, a, b, vp.view(), ff, pa, dl, pb, kp.view(), 3, 1);
    EXPECT_LT(ff, 0.0);
    EXPECT_EQ(dl, 0.0);
}


// Every criterion reached through criter: DF against finite differences of F,
// and DG against finite differences of the potential (F with the dilatancy
// angle in place of the friction angle) or DG = DF for associated flow.
TEST(CriterGradients, AgainstFiniteDifferences) {
    // One row per model. vprop is listed from VPROP(1) on, so psi_at and phi_at count from 1 and
    // not from 0: in the row for model 10, positions 5 and 6 are the values 30 and 10. pa is the
    // hardening value the call starts from, for example the current strength 12 in the row for
    // model 12.
    struct Case {
        const char *name;
        int32_t imod, inat, ndim;
        std::vector<double> vprop;
        int32_t psi_at, phi_at; // potential: VPROP(phi_at) := VPROP(psi_at); 0 for DG = DF
        Tensor sig;
        double pa;
    };
    const Tensor general = sym(-20, -45, -100, 6, -4, 3);
    // Leaves out the last two shear arguments, as the two-dimensional rows need a state without
    // out-of-plane shear.
    const Tensor plane = sym(30, -60, -20, 15);
    const std::vector<Case> cases = {
        {"10 main face", 10, 0, 3, {0, 1000, 0.25, 10, 30, 10}, 6, 5, general, 0},
        {"24 Hoek-Brown", 24, 0, 3, {0, 1000, 0.25, 50, 1, 10}, 0, 0, sym(5, -10, -60, 3, 1, -2), 0},
        {"11 Von Mises", 11, 0, 3, {0, 1000, 0.3, 10}, 0, 0, general, 0},
        {"12 Von Mises hardening", 12, 0, 3, {0, 1000, 0.3, 10, 40}, 0, 0, general, 12},
        {"13 Drucker-Prager", 13, 0, 3, {0, 1000, 0.3, 10, 30, 10}, 6, 5, sym(-30, 10, -50, 12, 3, -4), 0},
        {"14 Drucker-Prager hardening", 14, 0, 3, {0, 1000, 0.3, 10, 30, 10, 2}, 6, 5, sym(-30, 10, -50, 12, 3, -4), 8},
        {"15 parabolic", 15, 0, 3, {0, 1000, 0.3, 20, 2}, 0, 0, general, 0},
        {"19 Prevost-Hoeg", 19, 0, 3, {0, 1000, 0.3, 20, 2}, 0, 0, general, 0.3},
        {"20 plane of weakness", 20, 0, 3, {0, 1000, 0.3, 5, 30, 30, 1, 2, 2}, 0, 0, sym(10, -5, 20, 8, 4, -3), 0},
        {"21 affine hardening", 21, 2, 2, {0, 1000, 0.25, 0, 30, 10, 4, 3}, 6, 5, plane, 2},
        {"22 parabolic hardening", 22, 3, 2, {0, 1000, 0.25, 0, 30, 10, 4, 3}, 6, 5, plane, 2},
        {"23 elliptic hardening", 23, 1, 2, {0, 1000, 0.25, 0, 30, 10, 4, 3}, 6, 5, plane, 2},
        {"25 varying with depth", 25, 2, 2, {0, 1000, 0.25, 50, 0.01, 10, 2, 30, 1, 10, 1}, 10, 8, plane, 1.5},
        {"37 cross-anisotropic", 37, 0, 3, {0, 1000, 500, 0.2, 0.2, 300, 0, 10, 30, 10}, 10, 9, general, 0},
        {"39 plane of weakness at an angle", 39, 2, 2, {0, 1000, 0.3, 5, 30, 30, 25}, 0, 0, sym(10, -5, 20, 8), 0},
        {"40 anisotropic Tresca", 40, 2, 2, {0, 1000, 500, 0.2, 0.2, 300, 0, 1, 10, 1, 5}, 0, 0, plane, 2},
        {"46 Hill", 46, 0, 3, {0, 1000, 0.3, 30, 25, 35, 28, 15, 18, 20}, 0, 0, general, 0},
        {"50 plane Mohr-Coulomb", 50, 2, 2, {0, 1000, 0.25, 10, 30, 30}, 0, 0, plane, 0},
    };
    // codl is shared state that outlives the test. It stays at 3 for the two-dimensional rows too;
    // their own dimension reaches criter as an argument.
    codl.ndim = 3;
    for (const Case &c : cases) {
        // Both arrays hold 20 values counted from 1, hence the i + 1, and a longer vprop list
        // would not fit. They begin equal; pot then differs from vp in the friction angle alone.
        // For model 10, pot(5) changes from 30 to 10, so F computed with pot is the plastic
        // potential.
        FArray<double> vp(20), pot(20);
        for (std::size_t i = 0; i < c.vprop.size(); ++i) vp(static_cast<int64_t>(i + 1)) = pot(static_cast<int64_t>(i + 1)) = c.vprop[i];
        if (c.psi_at > 0) pot(c.phi_at) = vp(c.psi_at);
        auto kp = kprops(c.imod, c.inat);
        // Gives F alone, in mode 0, for either property array. pa starts again from the row's
        // value on every call, so whatever one call writes into it cannot shift the next point of
        // the difference quotient.
        auto value = [&](FArray<double> &props, const Tensor &s) {
            Tensor a, b;
            double f = 0, pa = c.pa, dl = 0, pb = 0;
            criter(s, Tensor{}, a, b, props.view(), f, pa, dl, pb, kp.view(), c.ndim, 0);
            return f;
        };
        Tensor df, dg;
        double f = 0, pa = c.pa, dlam = 0, pb = 0;
        criter(c.sig, Tensor{}, df, dg, vp.view(), f, pa, dlam, pb, kp.view(), c.ndim, 1);
        EXPECT_GT(f, 0.0) << c.name;
        // The rows are chosen to be plastic. If one is not, its gradient comparisons are skipped,
        // so a single wrong state does not add up to eighteen further failures.
        if (!(f > 0.0)) continue;
        const Tensor num = lawtest::numeric_gradient([&](const Tensor &s) { return value(vp, s); }, c.sig, 1e-5);
        const Tensor numg = lawtest::numeric_gradient([&](const Tensor &s) { return value(pot, s); }, c.sig, 1e-5);
        // Positions 1, 5 and 9 are the diagonal of the 3 by 3 tensor. Their magnitudes set the
        // tolerance, with 1 as the lower limit: a diagonal of 1.5, 0 and 0.5 gives a scale of 2
        // and a tolerance of 2e-6, while a very small gradient is still judged to 1e-6.
        const double scale = std::max(1.0, std::abs(num(1)) + std::abs(num(5)) + std::abs(num(9)));
        for (int32_t k = 1; k <= 9; ++k) {
            // Model 50 is left out of the DF comparison; its DG is compared with the gradient of F
            // instead.
            if (c.imod != 50) {
                EXPECT_NEAR(df(k), num(k), 1e-6 * scale) << c.name << " DF position " << k;
            }
            // Three references are possible for DG: the gradient of the potential where the row
            // names a dilatancy angle, the gradient of F for model 50, and DF itself for the other
            // associated rows. Models 20 and 39 get no DG check.
            if (c.imod != 20 && c.imod != 39) {
                EXPECT_NEAR(dg(k), c.psi_at > 0 ? numg(k) : (c.imod == 50 ? num(k) : df(k)), 1e-6 * scale)
                    << c.name << " DG position " << k;
            }
        }
        EXPECT_TRUE(std::isfinite(dlam)) << c.name;
    }
}


// The row for model 39 in the gradient test runs with NDIM = 2. Here the same model gets 3 as its
// dimension argument and must stop in its own routine, with the offending NDIM printed, rather
// than in the dispatcher.
TEST_F(Criter, Model39OutsideTwoDimensionsStops) {
    lifit2("EN");
    esexe.listing_unit = 6;
    auto vp = props({0, 1000, 0.3, 5, 30, 30, 25});
    auto kp = kprops(39, 2);
    Tensor df, dg;
    double f = 0, pa = 0, dl = 0, pb = 0;
    EXPECT_EQ(voran::testing::exit_status_of(
                  [&] { criter(sym(1, 2, 3), Tensor{}, df, dg, vp.view(), f, pa, dl, pb, kp.view(), 3, 1); }),
              1);
    EXPECT_NE(screen().find(" NDIM = 3"), std::string::npos);
    EXPECT_NE(screen().find(" STOP in CRIT39, IERRVQ = 504"), std::string::npos);
}

TEST(CriterDispatch, ThreeDimensionalCallsHandInatZero) {
    // Model 50 with INAT = 1 in KPROP: in 3D the out-of-plane stress still counts.
    auto vp = props({0, 1000, 0.25, 0, 30, 30});
    auto kp = kprops(50, 1);
    // The third normal stress, 50, is larger than both in-plane values, so F changes visibly as
    // soon as it takes part. The two calls below differ only in the dimension argument.
    const Tensor sig = sym(-40, -10, 50);
    Tensor df, dg;
    double f2 = 0, f3 = 0, pa = 0, dl = 0, pb = 0;
    criter(sig, Tensor{}, df, dg, vp.view(), f2, pa, dl, pb, kp.view(), 2, 0);
    criter(sig, Tensor{}, df, dg, vp.view(), f3, pa, dl, pb, kp.view(), 3, 0);
    // With zero cohesion and sin(30) = 0.5, F is half the sum of the extreme principal stresses
    // plus their difference. In two dimensions these are -10 and -40, giving -25 + 30 = 5.
    EXPECT_NEAR(f2, (-10 - 40) * 0.5 + 30, 1e-12);
    // In three dimensions the extremes are 50 and -40, giving 5 + 90 = 95. If INAT = 1 were passed
    // on unchanged, the result would stay at 5.
    EXPECT_NEAR(f3, (50 - 40) * 0.5 + 90, 1e-12);
}

} // namespace
} // namespace voran

namespace voran {
namespace {

using lawtest::kprops;
using lawtest::sym;

// No criterion divides by a vanishing sqrt(J2), in-plane radius or distance
// to the Mohr-Coulomb apex: at zero stress, on the hydrostatic axis on both
// sides of the apex, every output stays finite in every computing mode.
TEST(CriterGradients, FiniteOnTheHydrostaticAxisAndAtTheApex) {
    struct Case {
        const char *name;
        int32_t imod, inat, ndim;
        std::vector<double> vprop;
        double pa;
    };
    // The cohesionless rows put the apex exactly at zero stress, where the distance to it vanishes
    // together with the deviator. The Tresca row has a friction angle of 0 and thus no apex at
    // all, so a division by the sine or tangent of that angle would show here.
    const std::vector<Case> cases = {
        {"10", 10, 0, 3, {0, 1000, 0.25, 10, 30, 10}, 0},
        {"10 cohesionless", 10, 0, 3, {0, 1000, 0.25, 0, 30, 30}, 0},
        {"10 Tresca", 10, 0, 3, {0, 1000, 0.25, 10, 0, 0}, 0},
        {"24", 24, 0, 3, {0, 1000, 0.25, 50, 1, 10}, 0},
        {"11", 11, 0, 3, {0, 1000, 0.3, 10}, 0},
        {"12", 12, 0, 3, {0, 1000, 0.3, 10, 40}, 12},
        {"13", 13, 0, 3, {0, 1000, 0.3, 10, 30, 10}, 0},
        {"13 cohesionless", 13, 0, 3, {0, 1000, 0.3, 0, 30, 30}, 0},
        {"14", 14, 0, 3, {0, 1000, 0.3, 10, 30, 10, 2}, 8},
        {"15", 15, 0, 3, {0, 1000, 0.3, 20, 2}, 0},
        {"19", 19, 0, 3, {0, 1000, 0.3, 20, 2}, 0.3},
        {"20", 20, 0, 3, {0, 1000, 0.3, 5, 30, 30, 1, 2, 2}, 0},
        {"21", 21, 2, 2, {0, 1000, 0.25, 0, 30, 10, 4, 3}, 2},
        {"22", 22, 3, 2, {0, 1000, 0.25, 0, 30, 10, 4, 3}, 2},
        {"23", 23, 1, 2, {0, 1000, 0.25, 0, 30, 10, 4, 3}, 2},
        {"25", 25, 2, 2, {0, 1000, 0.25, 50, 0.01, 10, 2, 30, 1, 10, 1}, 1.5},
        {"37", 37, 0, 3, {0, 1000, 500, 0.2, 0.2, 300, 0, 10, 30, 10}, 0},
        {"39", 39, 2, 2, {0, 1000, 0.3, 5, 30, 30, 25}, 0},
        {"40", 40, 2, 2, {0, 1000, 500, 0.2, 0.2, 300, 0, 1, 10, 1, 5}, 2},
        {"42", 42, 2, 2, {0, 1000, 0.3, 2, 50}, 0},
        {"43", 43, 0, 3, {0, 1000, 0.3, 10, 30, 10}, 0},
        {"44", 44, 0, 3, {0, 1000, 0.3, 10, 30, 10, 500}, 0},
        {"46", 46, 0, 3, {0, 1000, 0.3, 30, 25, 35, 28, 15, 18, 20}, 0},
        {"50", 50, 2, 2, {0, 1000, 0.25, 10, 30, 30}, 0},
        {"50 cohesionless", 50, 1, 2, {0, 1000, 0.25, 0, 30, 30}, 0},
    };
    // Chosen to fall on both sides of an apex. With cohesion 10 and friction 30 degrees it lies at
    // 10 / tan(30) = 17.3, so 1e-3 is still inside and 200 is beyond it. For the cohesionless rows
    // 0 is the apex itself and 1e-3 is just past it, where a small divisor does the most harm.
    const double states[] = {0.0, -50.0, 1e-3, 200.0};
    codl.ndim = 3;
    for (const Case &c : cases) {
        FArray<double> vp(20);
        for (std::size_t i = 0; i < c.vprop.size(); ++i) vp(static_cast<int64_t>(i + 1)) = c.vprop[i];
        auto kp = kprops(c.imod, c.inat);
        for (double p : states)
            for (int32_t mode : {0, 1, 5, 8}) {
                Tensor df, dg;
                double f = 0, pa = c.pa, dlam = 0, pb = 0;
                criter(sym(p, p, p), Tensor{}, df, dg, vp.view(), f, pa, dlam, pb, kp.view(), c.ndim, mode);
                // The outputs start at finite values, so one that a mode leaves untouched passes.
                // The check catches infinities as well as NaN.
                bool finite = std::isfinite(f) && std::isfinite(pa) && std::isfinite(dlam) && std::isfinite(pb);
                for (int32_t k = 1; k <= 9; ++k) finite = finite && std::isfinite(df(k)) && std::isfinite(dg(k));
                EXPECT_TRUE(finite) << c.name << " at " << p << " in mode " << mode;
            }
    }
}

// The routines that no dispatcher selects, on the same states.
TEST(CriterGradients, UndispatchedRoutinesFiniteOnTheHydrostaticAxis) {
    auto mc = lawtest::props({0, 1000, 0.25, 10, 30, 10});
    // Same list as the row for model 37 above, in which cohesion and friction stand at positions 8
    // and 9 instead of 4 and 5. It has to be passed together with the number 37, as in case 2
    // below; with 10 the routine would be given the wrong layout.
    auto mc37 = lawtest::props({0, 1000, 500, 0.2, 0.2, 300, 0, 10, 30, 10});
    auto hb = lawtest::props({0, 1000, 0.25, 50, 1, 10, 15});
    auto shifted = lawtest::props({0, 1000, 0.3, 2, 100, 5});
    for (double p : {0.0, -50.0, 1e-3, 200.0})
        for (int32_t mode : {0, 1, 8}) {
            const Tensor sig = sym(p, p, p);
            // The index is what a failure message prints, so 0 to 2 mean crit1z, 3 means crit24d
            // and 4 means crit49.
            for (int32_t which = 0; which < 5; ++which) {
                Tensor df, dg;
                double f = 0, dlam = 0, pb = 0;
                switch (which) {
                case 0: crit1z(sig, df, dg, mc.view(), f, dlam, pb, 10, 2, mode); break;
                case 1: crit1z(sig, df, dg, mc.view(), f, dlam, pb, 10, 1, mode); break;
                case 2: crit1z(sig, df, dg, mc37.view(), f, dlam, pb, 37, 3, mode); break;
                case 3: crit24d(sig, df, dg, hb.view(), f, dlam, pb, mode); break;
                default: crit49(sig, Tensor{}, df, dg, shifted.view(), f, dlam, pb, mode); break;
                }
                bool finite = std::isfinite(f) && std::isfinite(dlam) && std::isfinite(pb);
                for (int32_t k = 1; k <= 9; ++k) finite = finite && std::isfinite(df(k)) && std::isfinite(dg(k));
                EXPECT_TRUE(finite) << which << " at " << p << " in mode " << mode;
            }
        }
}

} // namespace
} // namespace voran

namespace voran {
namespace {

// s n n^T + t (n m^T + m n^T) for unit vectors n and m.
Tensor dyad(const double n[3], double s, const double m[3] = nullptr, double t = 0.0) {
    // With s alone the result is a uniaxial stress: principal value s along n and 0 across it.
    // With s = 0 and m perpendicular to n, the plane with normal n carries shear t and no normal
    // stress, which is how the rows for models 20 and 39 reach their cohesion of 5 without any
    // friction term.
    Tensor r;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) {
            r(i, j) = s * n[i - 1] * n[j - 1];
            if (m != nullptr) r(i, j) += t * (n[i - 1] * m[j - 1] + m[i - 1] * n[j - 1]);
        }
    return r;
}

// Stress states built by hand on each yield surface (uniaxial strengths,
// shear on a plane, ...): F = 0 within rounding.
TEST(CriterSurface, HandBuiltStatesOnTheSurfaceGiveFZero) {
    // Both have length 1, as dyad requires: 0.36 + 0.2304 + 0.4096 and 0.64 + 0.36. They are
    // oblique so that shear entries are not zero. n2 has no third component and serves the
    // two-dimensional rows.
    const double n3[3] = {0.6, 0.48, 0.64}, n2[3] = {0.8, 0.6, 0.0};
    const double deg = M_PI / 180;
    // Uniaxial compressive strength of Mohr-Coulomb: 2 c cos(phi)/(1 - sin(phi)).
    auto sc = [&](double c, double phi) { return 2 * c * std::cos(phi * deg) / (1 - std::sin(phi * deg)); };
    // Drucker-Prager constants for F = alpha I1 + sqrt(J2) - k. At 30 degrees the root is
    // sqrt(13), so alpha = 0.160 and k = 8.32 for cohesion 10. Uniaxial stress s has I1 = s and
    // sqrt(J2) = |s| / sqrt(3), so yield comes at 8.32 / (0.577 - 0.160) = 19.9 in compression and
    // 8.32 / (0.577 + 0.160) = 11.3 in tension.
    const double t30 = std::tan(30 * deg), alpha = t30 / std::sqrt(9 + 12 * t30 * t30);
    const double kdp = 3 * 10 / std::sqrt(9 + 12 * t30 * t30), kdp8 = 3 * 8 / std::sqrt(9 + 12 * t30 * t30);
    // The plane normal for model 20 is the direction 1, 2, 2 of its properties divided by its
    // length 3. m20 is perpendicular to it: 2/3 - 2/3 = 0 before dividing by sqrt(5).
    const double n20[3] = {1.0 / 3, 2.0 / 3, 2.0 / 3}, m20[3] = {2 / std::sqrt(5.0), -1 / std::sqrt(5.0), 0.0};
    const double n39[3] = {std::cos(25 * deg), std::sin(25 * deg), 0.0}, m39[3] = {-std::sin(25 * deg), std::cos(25 * deg), 0.0};
    const double c23 = (std::sqrt(25.0 - 4.0) + 3) / 2;
    struct Case {
        const char *name;
        int32_t imod, inat, ndim;
        std::vector<double> vprop;
        double pa;
        Tensor sig;
    };
    // The stress in a row follows from its properties and pa, so changing one means working out
    // the other again. Model 25 at depth 2 has cohesion 10 + 2 * 2 = 14 and friction 30 + 1 * 2 =
    // 32, hence sc(14, 32). Model 24 yields at 50 * sqrt(0.64) = 40. Model 11 needs sqrt(3) * 10
    // because its property limits sqrt(J2), not the uniaxial stress.
    const std::vector<Case> cases = {
        {"10 uniaxial compression", 10, 0, 3, {0, 1000, 0.25, 10, 30, 10}, 0, dyad(n3, -sc(10, 30))},
        {"44 uniaxial compression", 44, 0, 3, {0, 1000, 0.25, 10, 35, 10, 500}, 0, dyad(n3, -sc(10, 35))},
        {"24 uniaxial compression", 24, 0, 3, {0, 1000, 0.25, 50, 0.64, 10}, 0, dyad(n3, -50 * 0.8)},
        {"37 uniaxial compression", 37, 0, 3, {0, 1000, 500, 0.2, 0.2, 300, 0, 10, 30, 10}, 0, dyad(n3, -sc(10, 30))},
        {"21 hardened cohesion", 21, 2, 2, {0, 1000, 0.25, 0, 30, 10, 4, 3}, 2, dyad(n2, -sc(7, 30))},
        {"22 hardened cohesion", 22, 2, 2, {0, 1000, 0.25, 0, 30, 10, 4, 3}, 2, dyad(n2, -sc(std::sqrt(11.0) / 2, 30))},
        {"23 hardened cohesion", 23, 2, 2, {0, 1000, 0.25, 0, 30, 10, 4, 3}, 2, dyad(n2, -sc(c23, 30))},
        {"25 at depth 2", 25, 2, 2, {0, 1000, 0.25, 50, 0.01, 10, 2, 30, 1, 10, 1}, 2, dyad(n2, -sc(14, 32))},
        {"50 uniaxial compression", 50, 2, 2, {0, 1000, 0.25, 10, 30, 30}, 0, dyad(n2, -sc(10, 30))},
        {"11 uniaxial", 11, 0, 3, {0, 1000, 0.3, 10}, 0, dyad(n3, std::sqrt(3.0) * 10)},
        {"12 current strength", 12, 0, 3, {0, 1000, 0.3, 10, 40}, 12, dyad(n3, -std::sqrt(3.0) * 12)},
        {"13 uniaxial compression", 13, 0, 3, {0, 1000, 0.3, 10, 30, 10}, 0, dyad(n3, -kdp / (1 / std::sqrt(3.0) - alpha))},
        {"13 uniaxial tension", 13, 0, 3, {0, 1000, 0.3, 10, 30, 10}, 0, dyad(n3, kdp / (1 / std::sqrt(3.0) + alpha))},
        {"14 current cohesion", 14, 0, 3, {0, 1000, 0.3, 10, 30, 10, 2}, 8, dyad(n3, -kdp8 / (1 / std::sqrt(3.0) - alpha))},
        {"43 uniaxial compression", 43, 0, 3, {0, 1000, 0.3, 10, 30, 10}, 0, dyad(n3, -kdp / (1 / std::sqrt(3.0) - alpha))},
        {"15 compressive strength", 15, 0, 3, {0, 1000, 0.3, 20, 2}, 0, dyad(n3, -20)},
        {"15 tensile strength", 15, 0, 3, {0, 1000, 0.3, 20, 2}, 0, dyad(n3, 2)},
        {"19 hardening variable 0.3", 19, 0, 3, {0, 1000, 0.3, 20, 2}, 0.3, dyad(n3, 20 * (2 * 0.09 + 0.3) / 1.09)},
        {"20 shear on the plane", 20, 0, 3, {0, 1000, 0.3, 5, 30, 30, 1, 2, 2}, 0, dyad(n20, 0, m20, 5)},
        {"39 shear on the plane", 39, 2, 2, {0, 1000, 0.3, 5, 30, 30, 25}, 0, dyad(n39, 0, m39, 5)},
        {"40 compressive strength", 40, 2, 2, {0, 1000, 500, 0.2, 0.2, 300, 0, 1, 10, 1, 5}, 2, sym(12, 0, 0)},
        {"40 tensile strength", 40, 2, 2, {0, 1000, 500, 0.2, 0.2, 300, 0, 1, 10, 1, 5}, 2, sym(0, 7, 3)},
        {"42 shear threshold", 42, 2, 2, {0, 1000, 0.3, 2, 50}, 0, sym(4, -1, 0, 2)},
        {"46 strength along x", 46, 0, 3, {0, 1000, 0.3, 30, 25, 35, 28, 15, 18, 20}, 0, sym(25, 0, 0)},
        {"46 strength along z", 46, 0, 3, {0, 1000, 0.3, 30, 25, 35, 28, 15, 18, 20}, 0, sym(0, 0, -28)},
    };
    codl.ndim = 3;
    for (const Case &c : cases) {
        FArray<double> vp(20);
        for (std::size_t i = 0; i < c.vprop.size(); ++i) vp(static_cast<int64_t>(i + 1)) = c.vprop[i];
        auto kp = kprops(c.imod, c.inat);
        Tensor df, dg;
        // F starts at 99 so that a call which never writes it cannot pass as zero.
        double f = 99, pa = c.pa, dl = 0, pb = 0;
        criter(c.sig, Tensor{}, df, dg, vp.view(), f, pa, dl, pb, kp.view(), c.ndim, 0);
        EXPECT_NEAR(f, 0.0, 1e-10) << c.name;
    }
    // The routines that no dispatcher selects.
    auto mc = lawtest::props({0, 1000, 0.25, 10, 30, 10});
    auto hb = lawtest::props({0, 1000, 0.25, 50, 0.64, 10, 15});
    auto shifted = lawtest::props({0, 1000, 0.3, 2, 100, 5});
    Tensor df, dg;
    double f = 99, dl = 0, pb = 0;
    crit1z(dyad(n2, -sc(10, 30)), df, dg, mc.view(), f, dl, pb, 10, 2, 0);
    EXPECT_NEAR(f, 0.0, 1e-10) << "crit1z";
    // Set back to 99, because the call before has just left F near zero.
    f = 99;
    crit24d(dyad(n3, -50 * 0.8), df, dg, hb.view(), f, dl, pb, 0);
    EXPECT_NEAR(f, 0.0, 1e-10) << "crit24d";
    // Back stress 100 EPSP cancelled by the stress: sqrt(J2) of the rest is 5.
    const Tensor epsp = sym(0.1, -0.05, 0.02, 0.03);
    // The uniaxial part is 8.66, whose sqrt(J2) is 5, the last entry of the property list. Taking
    // 100 epsp away from it means that the sum of sig and 100 epsp is this plain state again: the
    // first entry is 3.12 - 10 = -6.88, and adding 10 returns 3.12. A wrong sign on the back
    // stress would double the shift instead of removing it.
    Tensor sig = dyad(n3, std::sqrt(3.0) * 5);
    for (int32_t k = 1; k <= 9; ++k) sig(k) -= 100 * epsp(k);
    f = 99;
    crit49(sig, epsp, df, dg, shifted.view(), f, dl, pb, 0);
    EXPECT_NEAR(f, 0.0, 1e-10) << "crit49";
}

} // namespace
} // namespace voran

namespace voran {
namespace {

using lawtest::sym;

// The new single-surface criteria with one parameter set and hardening state
// each, for the checks that run over all of them.
struct Model {
    const char *name;
    int32_t imod, inat, ndim;
    std::vector<double> vprop;
    // Starting values for a call. evaluate copies them, so the constants below keep theirs.
    double pa, pb;
};

const Model kCamClay{"18", 18, 0, 3, {0, 1e4, 0.3, 0.2, 0.05, 1.2, 0.8, 200}, 200, 200};
// The number 49 here is a model number handed to call_criter. The routine crit49 called directly
// above is a different thing, with other properties and a back stress.
const Model kCamClay49{"49", 49, 0, 3, {0, 1e4, 0.3, 0.2, 0.05, 1.2, 0.8}, 150, 150};
const Model kNova82{"17", 17, 0, 3, {0, 1e4, 0.3, 0.01, 0, 0.6, 0.05, 0.3, 1.2, 0.4, 100}, 100, 100};
const Model kNova87{"38", 38, 0, 3, {0, 1e4, 0.3, 1.5, 0.02, 0.01, 1, 1, 0.3, 0.2, 100}, 100, 0};
const Model kMelanie2{"34", 34, 1, 2, {0, 1e4, 8e3, 0.25, 0.2, 4e3, 0, 0.1, 0.8, 100, 150, 0.6, 0.5, 0.2, 0}, -90, 0.7};
// Not the same layout as kMelanie2: a second 0 follows the 4e3, so 0.1 and everything after it sit
// one position later.
const Model kMelanie3{"35", 35, 0, 3, {0, 1e4, 8e3, 0.25, 0.2, 4e3, 0, 0, 0.1, 0.8, 100, 150, 0.6, 0.5, 0.2, 0}, -90,
                      0.7};
const Model kCap{"30", 30, 0, 3, {0, 1e4, 0.3, 10, 0.1, 0.01, 5, 0.01, 100, 0.2, 2}, -0.01, 0};
const Model kDesai{"26", 26, 0, 3, {0, 1e4, 0.3, 5, 0.2, 0.05, 0.1}, 0, 0};
const Model kDesai27{"27",
                     27,
                     0,
                     3,
                     {0, 1e4, 0.3, -100, 0.1, 0.5, 0.2, 1e-3, 1e-3, 1, 1e-3, 1e-3, 1e-3, 1e-6, 1e-5, 1e-5, 1e-4, 1e-5,
                      1e-5, 1e-6, 1e-6, 1e-6, 1e-6},
                     0,
                     0};
const Model kLadeDuncan{"29", 29, 0, 3, {0, 1e4, 0.3, 5, 1, 0.1, -100, 0.3, 1}, 0, 0};
const Model kChenChen{"45", 45, 0, 3, {0, 3e4, 0.2, 30, 3, 33, 20, 2}, 0.5, 0};
const Model kWillam47{"47", 47, 0, 3, {0, 3e4, 0.2, 0.9, 0.6, 10, 1, 1.2, 50}, 0.001, 0};
// Carries one more property than kWillam47, the 80 in seventh place, which moves the last three
// values back by one.
const Model kWillam48{"48", 48, 0, 3, {0, 3e4, 0.2, 0.9, 0.6, 10, 80, 1, 1.2, 50}, 0.001, 0};

// Runs one model at one stress from its own starting pa and pb and returns the outputs in one
// record. The caller owns vp and can reuse it over many calls; nothing else is carried from one
// call to the next here.
lawtest::CriterCall evaluate(const Model &m, FArray<double> &vp, const Tensor &sig, int32_t mode,
                             const Tensor &epsp = Tensor{}) {
    lawtest::CriterCall k;
    k.pa = m.pa;
    k.pb = m.pb;
    lawtest::call_criter(k, vp, m.imod, sig, mode, epsp, m.inat, m.ndim);
    return k;
}

// The models whose DF is the gradient of F: DF against central differences
// of F at three plastic states each.  Melanie (34, 35) holds in a shear
// entry the whole derivative with respect to sig_ij, twice the symmetric
// value.  Model 38 sums the cubes of the entries of r in F while DF uses the
// matrix square r.r: the two agree on principal axes, where its states lie.
TEST(CriterGradients, CriticalStateCapAndInvariantModelsAgainstFiniteDifferences) {
    struct Case {
        // A reference, so a row must name a constant that outlives the table, as those at
        // namespace scope do; a Model written out in place would be gone before the loop reads it.
        const Model &model;
        Tensor epsp;
        std::vector<Tensor> states;
        // Factor on the off-diagonal entries of the numerical gradient: where the symmetric
        // difference gives 0.3, a row with 2 expects 0.6 in DF. Diagonal entries are compared
        // unscaled.
        double shear_factor;
    };
    const Tensor epsp = sym(0.01, -0.004, 0.002, 0.003, 0.001, -0.002);
    const std::vector<Tensor> soil = {sym(-250, -50, -100, 40, 10, -20), sym(-300, -200, -150, -30, 20, 10),
                                      sym(-150, -20, -40, 50, 0, 5)};
    const std::vector<Tensor> concrete = {sym(-40, -5, -10, 5, 2, -3), sym(-70, -30, -35, 25, -4, 6),
                                          sym(-38, 2, 0.5, 4, 1, -2)};
    const std::vector<Case> cases = {
        {kCamClay, epsp, soil, 1},
        {kCamClay49, epsp, soil, 1},
        {kNova82, epsp, soil, 1},
        {kNova82, epsp, {sym(-150, -120, -130, 10, 5, -5), sym(-200, -180, -170), sym(-140, -150, -120, -8, 2, 0)}, 1},
        {kNova87, sym(0.01, -0.004, 0.002), {sym(-250, -50, -100), sym(-300, -120, -60), sym(-90, -200, -140)}, 1},
        {kMelanie2, Tensor{}, {sym(-250, -100, -120, 30), sym(-300, -280, -290, -60), sym(-60, -200, -120, 15)}, 2},
        {kMelanie3, Tensor{}, soil, 2},
        {kCap, Tensor{}, {sym(-50, 10, -20, 30, 10, -15), sym(-20, -60, -10, 40, -5, 20), sym(10, -30, -70, -25, 15, 5)},
         1},
        {kCap, Tensor{}, soil, 1},
        {kDesai, Tensor{},
         {sym(-250, -50, -100, 40, 10, -20), sym(-300, -20, -150, -60, 20, 10), sym(-150, -20, -40, 50, 0, 5)}, 1},
        {kDesai27, Tensor{}, soil, 1},
        {kLadeDuncan, Tensor{}, soil, 1},
        {kChenChen, epsp, concrete, 1},
        {kWillam47, epsp, {sym(-40, 30, -10, 5, 2, -3), sym(12, -6, 4, 8, -4, 6), sym(-60, 2, 0.5, 30, 1, -2)}, 1},
        {kWillam48, epsp, concrete, 1},
    };
    for (const Case &c : cases) {
        auto vp = lawtest::props_of(c.model.vprop);
        for (std::size_t n = 0; n < c.states.size(); ++n) {
            const Tensor &sig = c.states[n];
            const lawtest::CriterCall k = evaluate(c.model, vp, sig, 1, c.epsp);
            EXPECT_GT(k.f, 0.0) << c.model.name << " state " << n;
            const Tensor num = lawtest::numeric_gradient(
                [&](const Tensor &s) { return evaluate(c.model, vp, s, 0, c.epsp).f; }, sig, 1e-5);
            // The largest gradient entry sets the tolerance, without the lower limit of 1 used in
            // the earlier gradient test. A gradient whose largest entry is 0.02 is thus checked to
            // 2e-8, so errors in models with small derivatives are not hidden.
            double scale = 0.0;
            for (int32_t kk = 1; kk <= 9; ++kk) scale = std::max(scale, std::abs(num(kk)));
            for (int32_t i = 1; i <= 3; ++i)
                for (int32_t j = 1; j <= 3; ++j) {
                    // For kMelanie2, the one two-dimensional row, this leaves the four in-plane
                    // entries to compare.
                    if (c.model.ndim == 2 && (i == 3 || j == 3)) continue; // out-of-plane entries not written
                    const double expected = i == j ? num(i, j) : c.shear_factor * num(i, j);
                    EXPECT_NEAR(k.df(i, j), expected, 1e-6 * scale)
                        << c.model.name << " state " << n << " DF" << i << j;
                }
        }
    }
}

// No NaN reaches a point's state from the new criteria where their
// invariants vanish: zero stress, the hydrostatic axis (sqrt(J2) = 0, the
// in-plane radius R = 0 of Melanie) and pure shear (I1 = Jc = 0).  The soil
// models that divide by the mean pressure (17, 29, 38) are taken under
// compression only; model 29 with alpha_p = 2, a real power of any base.
TEST(CriterGradients, NewCriteriaFiniteWhereInvariantsVanish) {
    // A copy, since the shared constant must keep its exponent for the gradient test. Index 8 of
    // the vector is VPROP(9).
    Model lade = kLadeDuncan;
    lade.vprop[8] = 2;
    const Model *pressure[] = {&kNova82, &kNova87, &lade};
    const Model *any[] = {&kCamClay, &kCamClay49, &kMelanie2, &kMelanie3, &kCap,      &kDesai,
                          &kDesai27, &kChenChen,  &kWillam47, &kWillam48};
    const std::vector<Tensor> compressed = {sym(-50, -50, -50), sym(-400, -400, -400), sym(-40, -60, -50)};
    std::vector<Tensor> all = compressed;
    // Adds zero stress, hydrostatic tension and two forms of pure shear, one through the normal
    // stresses and one through a shear entry. The sum of the normal stresses is zero or positive
    // in these four, which is why the pressure models do not get them.
    for (const Tensor &t : {Tensor{}, sym(50, 50, 50), sym(10, -10, 0), sym(0, 0, 0, 10)}) all.push_back(t);
    // Holds pointers to the models and the two state lists, so lade, compressed and all must live
    // as long as the loop. It makes 3 models with 3 states and 10 models with 7 states, each in 3
    // modes: 237 calls.
    std::vector<std::pair<const Model *, const std::vector<Tensor> *>> runs;
    for (const Model *m : pressure) runs.emplace_back(m, &compressed);
    for (const Model *m : any) runs.emplace_back(m, &all);
    for (const auto &[m, states] : runs) {
        auto vp = lawtest::props_of(m->vprop);
        for (const Tensor &sig : *states)
            for (int32_t mode : {0, 1, 8}) {
                const lawtest::CriterCall k = evaluate(*m, vp, sig, mode);
                bool finite = std::isfinite(k.f) && std::isfinite(k.pa) && std::isfinite(k.dlam) && std::isfinite(k.pb);
                for (int32_t n = 1; n <= 9; ++n) finite = finite && std::isfinite(k.df(n)) && std::isfinite(k.dg(n));
                // These three entries are enough to tell the seven states apart in a failure
                // message.
                EXPECT_TRUE(finite) << m->name << " at " << sig(1, 1) << " " << sig(2, 2) << " " << sig(1, 2)
                                    << " in mode " << mode;
            }
    }
}

} // namespace
} // namespace voran
