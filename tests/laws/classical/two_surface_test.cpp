// Two-surface criteria (models 16, 28, 31, 32, 33 through critsc) and the
// undispatched cr3636 and critdc: values worked from the models' formulas,
// the states they keep, their edge cases and stops.
#include "laws/classical/classical.hpp"
#include "records/laws.hpp"
#include "tests/laws/law_testing.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace voran {
namespace {

using lawtest::props;
using lawtest::props_of;
using lawtest::expect_tensor;
using lawtest::sym;

constexpr double kDeg = 0.017453292519943295;

// The arguments and results of one critsc call, with the point's kinematic
// state (read by model 28 only).
struct TwoCall {
    Mat6 df6, dg6;
    double f1 = 0, f2 = 0, pa = 0, pb = 0, dlam1 = 0, dlam2 = 0, h1 = 0, h2 = 0, pref = 0, spare = 0;
    Ecl1 kinematic;
};

void call_critsc(TwoCall &c, FArray<double> &vp, int32_t imod, const Tensor &sig, int32_t mode,
                 const Tensor &epsp = Tensor{}) {
    auto kp = lawtest::kprops(imod);
    critsc(sig, epsp, c.df6, c.dg6, vp.view(), c.f1, c.f2, c.pa, c.pb, c.dlam1, c.dlam2, c.h1, c.h2, c.pref, c.spare,
           kp.view(), mode, c.kinematic.word.view());
}

Tensor block(const Mat6 &m, int32_t b) {
    Tensor t;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) t(i, j) = m(3 * (b - 1) + i, 3 * (b - 1) + j);
    return t;
}

// The gradient of one yield value of critsc with the state held fixed.
Tensor surface_gradient(FArray<double> &vp, int32_t imod, const TwoCall &state, const Tensor &sig, int32_t which,
                        double h = 1e-5) {
    return lawtest::numeric_gradient(
        [&](const Tensor &s) {
            TwoCall c = state;
            call_critsc(c, vp, imod, s, 0);
            return which == 1 ? c.f1 : c.f2;
        },
        sig, h);
}

// ---------------------------------------------------------------------------
// Vermeer: eps0 0.01, phi_cv 30, phi_p 40, beta 0.5, eps_c0 0.005, p0 0
// (the reference pressure is the one of the initial state).

FArray<double> vermeer() { return props({0, 1000, 0.25, 0.01, 30, 40, 0.5, 0.005, 0}); }

TEST(Vermeer, InitialisationPutsBothSurfacesThroughTheStress) {
    auto vp = vermeer();
    // Hydrostatic: X = 9, A2 = 0, PA = 0; pD = 100 is the reference pressure.
    TwoCall c;
    call_critsc(c, vp, 16, sym(-100, -100, -100), 4);
    EXPECT_EQ(c.pa, 0.0);
    EXPECT_NEAR(c.pb, 0.005, 1e-18);
    EXPECT_NEAR(c.pref, 100.0, 1e-12);
    call_critsc(c, vp, 16, sym(-100, -100, -100), 0);
    EXPECT_EQ(c.f1, 0.0);
    EXPECT_NEAR(c.f2, 0.0, 1e-12);
    // A general compressive state: the cone's mobilised ratio is the root of
    // K(I) = I1 I2/I3, and pD meets the volumetric surface.
    const Tensor sig = sym(-200, -80, -120, 20, -10, 15);
    TwoCall g;
    call_critsc(g, vp, 16, sig, 4);
    EXPECT_GT(g.pa, 0.0);
    call_critsc(g, vp, 16, sig, 0);
    EXPECT_NEAR(g.f1, 0.0, 1e-9 * 200 * 200 * 200);
    EXPECT_NEAR(g.f2, 0.0, 1e-12);
}

TEST(Vermeer, PlasticStateGradientsModuliAndState) {
    auto vp = vermeer();
    TwoCall start;
    call_critsc(start, vp, 16, sym(-150, -100, -100), 4);
    // Loaded further: both surfaces are passed.
    const Tensor sig = sym(-300, -110, -120, 30);
    const double pd = std::sqrt(contract(sig, sig) / 3);
    double rj2 = 0, sm = 0, i2 = 0, i3 = 0;
    invari(rj2, sm, i2, i3, sig);
    const double i1 = 3 * sm, q = std::sqrt(3.0) * rj2;
    const double sp = std::sin(40 * kDeg), ep = 6 * sp / (3 - sp), g = start.pref;
    const double ac = std::sqrt(g / pd), hh = 3 * start.pa * ac / 0.01;
    const double ii = std::sqrt(ep * hh + hh * hh / 4) - hh / 2, jd = (2 * ii + 3) * (3 - ii);
    const double kk = 27 * (3 + ii) / jd;
    TwoCall c = start;
    call_critsc(c, vp, 16, sig, 1);
    EXPECT_NEAR(c.f1, kk * i3 - i1 * i2, 1e-12 * std::abs(i1 * i2));
    const double vol = (start.pb / 0.005) * (start.pb / 0.005) * g;
    EXPECT_NEAR(c.f2, pd - vol, 1e-10);
    ASSERT_GT(c.f1, 0.0);
    ASSERT_GT(c.f2, 0.0);
    const double ip = 54 * i3 * (ii + 6) * (ep - ii) * (ep - ii) / (jd * jd * (2 * ep - ii));
    EXPECT_NEAR(c.h1, -3 * ip * ac / 0.01, 1e-10 * std::abs(c.h1));
    EXPECT_NEAR(c.h2, g / (0.005 * 0.5) * (start.pb / 0.005), 1e-9);
    // Both yield functions' gradients, the cone's flow s/q + Kd delta and
    // the volumetric flow sig/(3 pD).
    const Tensor n1 = surface_gradient(vp, 16, start, sig, 1), n2 = surface_gradient(vp, 16, start, sig, 2);
    expect_tensor(block(c.df6, 1), n1, 1e-6 * std::abs(n1(1)), "DF1");
    expect_tensor(block(c.df6, 2), n2, 1e-7, "DF2");
    const double kr = std::sqrt((9 - kk) / (1 - kk));
    const double kd = 4.0 / 9 * (kr - 0.5) / (1 - kr * 0.5);
    Tensor dg1, dg2;
    for (int32_t k = 1; k <= 9; ++k) dg1(k) = sig(k) / q, dg2(k) = sig(k) / (3 * pd);
    for (int32_t i = 1; i <= 3; ++i) dg1(i, i) += -sm / q + kd;
    expect_tensor(block(c.dg6, 1), dg1, 1e-13, "DG1");
    expect_tensor(block(c.dg6, 2), dg2, 1e-15, "DG2");
    // The multipliers of the two consistency conditions go to the state.
    double dl1 = 0, dl2 = 0;
    lambd1(c.df6, c.dg6, vp.view(), c.f1, c.f2, dl1, dl2, c.h1, c.h2);
    EXPECT_EQ(c.dlam1, dl1);
    EXPECT_EQ(c.dlam2, dl2);
    EXPECT_EQ(c.pa, start.pa + dl1);
    EXPECT_EQ(c.pb, start.pb + dl2);
}

TEST(Vermeer, ModesEightAndNineAndNoStress) {
    auto vp = vermeer();
    TwoCall start;
    call_critsc(start, vp, 16, sym(-150, -100, -100), 4);
    const Tensor sig = sym(-300, -110, -120, 30);
    // Mode 8: the caller's yield values; gradients and moduli, no multiplier,
    // no change of state.
    TwoCall c = start;
    c.f1 = 5;
    c.f2 = -1;
    c.dlam1 = 0.25;
    c.dlam2 = 0.5;
    call_critsc(c, vp, 16, sig, 8);
    EXPECT_EQ(c.f1, 5.0);
    EXPECT_EQ(c.f2, -1.0);
    EXPECT_EQ(c.dlam1, 0.25);
    EXPECT_EQ(c.dlam2, 0.5);
    EXPECT_EQ(c.pa, start.pa);
    EXPECT_EQ(c.pb, start.pb);
    EXPECT_NE(c.df6(1, 1), 0.0);  // F1 > 0: block 1
    EXPECT_EQ(c.df6(4, 4), 0.0);  // F2 < 0: no block 2
    EXPECT_NE(c.h1, 0.0);
    // Mode 9 adds the caller's multipliers unless both values are at most 1e-10.
    call_critsc(c, vp, 16, sig, 9);
    EXPECT_EQ(c.pa, start.pa + 0.25);
    EXPECT_EQ(c.pb, start.pb + 0.5);
    c.f1 = 1e-10;
    c.f2 = 0;
    call_critsc(c, vp, 16, sig, 9);
    EXPECT_EQ(c.pa, start.pa + 0.25);
    // No stress: inside both surfaces, every output finite.
    TwoCall z = start;
    call_critsc(z, vp, 16, Tensor{}, 1);
    EXPECT_EQ(z.f1, 0.0);
    EXPECT_NEAR(z.f2, -start.pref, 1e-12);
    EXPECT_EQ(z.pa, start.pa);
    EXPECT_EQ(z.pb, start.pb);
    EXPECT_TRUE(std::isfinite(z.h1) && std::isfinite(z.h2));
}

class TwoSurfaceStop : public lawtest::StopTest {};

TEST_F(TwoSurfaceStop, VermeerIncoherentInitialStates) {
    // X = I1 I2/I3 = 5.4 lies between 1 and 9 (A2 < 0); I3 = 0 gives no X.
    for (const Tensor &sig : {sym(-10, -1, 2), sym(-10, -1, 0)}) {
        restart();
        auto vp = vermeer();
        TwoCall c;
        EXPECT_EQ(voran::testing::exit_status_of([&] { call_critsc(c, vp, 16, sig, 4); }), 1);
        EXPECT_NE(screen().find(" **** Etat initial incoherent ****"), std::string::npos) << screen();
        EXPECT_NE(screen().find("     A2 = "), std::string::npos);
        EXPECT_NE(screen().find("     X9 = "), std::string::npos);
        EXPECT_NE(screen().find(" STOP in CRIT16, IERRVQ = 9999"), std::string::npos);
    }
    EXPECT_NE(screen().find(" *********************************"), std::string::npos);
}

TEST_F(TwoSurfaceStop, BothMultipliersNegativeStillStop) {
    // Two test surfaces whose hardening makes both multipliers negative.
    auto vp = props({0, 1000, 0.25, -5000, 0, -5000, 0});
    TwoCall c;
    EXPECT_EQ(voran::testing::exit_status_of([&] { call_critsc(c, vp, 32, sym(100, 20, 5, 30), 1); }), 1);
    EXPECT_NE(screen().find(" STOP in LAMBD1, IERRVQ = 9999"), std::string::npos) << screen();
}

TEST_F(TwoSurfaceStop, Model36ThroughCritscStops) {
    auto vp = props({0, 1000, 0.25});
    TwoCall c;
    EXPECT_EQ(voran::testing::exit_status_of([&] { call_critsc(c, vp, 36, sym(1, 2, 3), 1); }), 1);
    EXPECT_NE(screen().find(" **** IMOD = 36"), std::string::npos) << screen();
    EXPECT_NE(screen().find(" STOP in CRITSC, IERRVQ = 1001"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Cambou, stresses in Pa (reference pressure 1e5): n 0.5, KP0 5e3, Rc 0.5,
// beta_c 1, gamma_c 0.3, A 0.01, B 100, a 1, phi1 0.1, phi2 0.2.

FArray<double> cambou() { return props({0, 5e7, 0.3, 0.5, 0, 5e3, 0, 0.5, 1, 0.3, 0.01, 100, 1, 0.1, 0.2}); }

// Initialisation at an isotropic stress of 2e5, a path too short to load
// (sig22 = sig11): only R is set.
TwoCall cambou_start(FArray<double> &vp) {
    TwoCall c;
    c.pa = 0.01;
    c.pb = 9;
    for (int32_t k = 1; k <= 27; ++k) c.kinematic.word(k) = 0.5 * k;
    call_critsc(c, vp, 28, sym(-2e5, -2e5, -2e5), 4);
    return c;
}

TEST(Cambou, InitialisationOnAShortPath) {
    auto vp = cambou();
    const TwoCall c = cambou_start(vp);
    for (int32_t k = 1; k <= 18; ++k) EXPECT_EQ(c.kinematic.word(k), 0.0) << k;
    // Path start diag(sig11, 1.00001 sig33, sig33) in compression.
    const double s22 = 1.00001 * 2e5, p0 = (2e5 + s22 + 2e5) / 3;
    const double dev = std::sqrt(2 * (2e5 - p0) * (2e5 - p0) + (s22 - p0) * (s22 - p0));
    EXPECT_NEAR(c.kinematic.word(19), std::cbrt(0.7) * dev / p0, 1e-15);
    EXPECT_EQ(c.kinematic.word(23), 2e5); // Q: sig11 counted in compression
    for (int32_t k : {20, 21, 22, 24, 25, 26, 27}) EXPECT_EQ(c.kinematic.word(k), 0.5 * k) << k;
    EXPECT_EQ(c.pa, 0.01);
    EXPECT_EQ(c.pb, 0.0);
}

// The start puts the isotropic threshold Q at the mean pressure of the
// stress (compression positive), whatever the axes the principal stresses
// lie along: 1e5, 2e5 and 3e5 in three orders give Q = 2e5, so that F2 = 0.
// An unstressed point starts with Q = 0 and the radius of its hardening,
// R = A PA / (B PA + 1) = 0.01 x 0.01 / 2, every state word finite.
TEST(Cambou, StartTakesTheMeanPressureInAnyAxes) {
    auto vp = cambou();
    for (const Tensor &sig : {sym(-1e5, -3e5, -2e5), sym(-3e5, -2e5, -1e5), sym(-2e5, -1e5, -3e5)}) {
        TwoCall c;
        c.pa = 0.01;
        call_critsc(c, vp, 28, sig, 4);
        EXPECT_NEAR(c.kinematic.word(23), 2e5, 1e-9);
        call_critsc(c, vp, 28, sig, 0);
        EXPECT_NEAR(c.f2, 0.0, 1e-9);
    }
    TwoCall c;
    c.pa = 0.01;
    call_critsc(c, vp, 28, Tensor{}, 4);
    EXPECT_EQ(c.kinematic.word(23), 0.0);
    EXPECT_NEAR(c.kinematic.word(19), 0.01 * 0.01 / (100 * 0.01 + 1), 1e-18);
    for (int32_t k = 1; k <= 27; ++k) EXPECT_TRUE(std::isfinite(c.kinematic.word(k))) << k;
    EXPECT_TRUE(std::isfinite(c.pa));
}

TEST(Cambou, DeviatoricMechanismHandValues) {
    auto vp = cambou();
    const TwoCall start = cambou_start(vp);
    const double radius = start.kinematic.word(19);
    // Compression 3e5, 1e5, 1e5: p = 5e5/3 < Q; r = s while X = 0.
    const Tensor sig = sym(-3e5, -1e5, -1e5);
    const double p = 5e5 / 3, sii = std::sqrt(2.0 / 3) * 2e5;
    const double det = (4e5 / 3) * (-2e5 / 3) * (-2e5 / 3);
    const double hr = 3 * std::sqrt(6.0) * det / (sii * sii * sii), br = std::cbrt(1 - 0.3 * hr);
    TwoCall c = start;
    call_critsc(c, vp, 28, sig, 1);
    EXPECT_NEAR(c.f1, sii * br - 3 * p * radius, 1e-9);
    EXPECT_NEAR(c.f2, p - 2e5, 1e-9);
    ASSERT_GT(c.f1, 0.0);
    // DF1 is the gradient in the compression-positive frame: minus the
    // gradient with respect to SIG.
    const Tensor num = surface_gradient(vp, 28, start, sig, 1, 1.0);
    Tensor df1 = block(c.df6, 1);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(df1(k), -num(k), 1e-6) << "DF1 " << k;
    // DG1 = DF1 less its component along nd (V = +1: no previous increment).
    Tensor s = sym(4e5 / 3, -2e5 / 3, -2e5 / 3);
    const double as = br; // r = s while X = 0
    const double betad = (sii * as / (3 * 0.5 * p) - 1) * 1;
    Tensor nd;
    for (int32_t k = 1; k <= 9; ++k) nd(k) = betad * s(k) / sii / std::sqrt(betad * betad + 3);
    for (int32_t i = 1; i <= 3; ++i) nd(i, i) -= 1 / std::sqrt(betad * betad + 3);
    Tensor dg1;
    for (int32_t k = 1; k <= 9; ++k) dg1(k) = df1(k) - contract(df1, nd) * nd(k);
    expect_tensor(block(c.dg6, 1), dg1, 1e-14, "DG1");
    // H1 with X = 0; surface 2 not passed: no block 2, H2 as passed.
    Tensor nr = df1;
    for (int32_t i = 1; i <= 3; ++i) nr(i, i) += radius;
    const double h1 = 9 * p * p / std::pow(p / 1e5, 1.5) * (contract(nr, nr) + 0.01 / ((1 + 100 * 0.01) * (1 + 100 * 0.01)));
    EXPECT_NEAR(c.h1, h1, 1e-10 * h1);
    EXPECT_EQ(block(c.df6, 2).v, Tensor{}.v);
    // State: PA, R, the strain increment, X, PB and Q by the multipliers.
    const double w = std::pow(1e5 / p, 1.5);
    EXPECT_NEAR(c.pa, 0.01 + 3 * p * c.dlam1 * w, 1e-15);
    EXPECT_NEAR(c.kinematic.word(19), 0.01 * c.pa / (100 * c.pa + 1), 1e-18);
    for (int32_t k = 1; k <= 9; ++k) {
        EXPECT_EQ(c.kinematic.word(9 + k), c.dlam1 * block(c.dg6, 1)(k)) << k;
        EXPECT_NEAR(c.kinematic.word(k), nr(k) * 3 * p * 1 * c.dlam1 * w, 1e-15) << k;
    }
    EXPECT_EQ(c.pb, start.pb + c.dlam2);
    EXPECT_EQ(c.kinematic.word(23), 2e5 + c.dlam2 * start.h2);
}

// Once kinematic hardening has moved the surface (X not 0), DF1 is still
// the gradient of F1 = |r| Br - 3 p R with r = s - 3 p X: against central
// differences of F1 at a general stress, X held.
TEST(Cambou, DeviatoricGradientWithABackStress) {
    auto vp = cambou();
    TwoCall start = cambou_start(vp);
    const Tensor x = sym(0.05, -0.02, -0.03, 0.01, -0.004, 0.006); // deviatoric
    for (int32_t k = 1; k <= 9; ++k) start.kinematic.word(k) = x(k);
    const Tensor sig = sym(-3e5, -1e5, -1.2e5, 2e4, 1e4, -5e3);
    TwoCall c = start;
    call_critsc(c, vp, 28, sig, 1);
    ASSERT_GT(c.f1, 0.0);
    const Tensor num = surface_gradient(vp, 28, start, sig, 1, 1.0);
    const Tensor df1 = block(c.df6, 1);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(df1(k), -num(k), 1e-6) << "DF1 " << k;
}

TEST(Cambou, IsotropicMechanismAndTension) {
    auto vp = cambou();
    const TwoCall start = cambou_start(vp);
    // p = 8e5/3 > Q = 2e5: block 2 is delta/3 for DF2 and block 1 of DF6 for DG2.
    TwoCall c = start;
    call_critsc(c, vp, 28, sym(-3e5, -2.5e5, -2.5e5), 1);
    ASSERT_GT(c.f2, 0.0);
    expect_tensor(block(c.df6, 2), sym(1.0 / 3, 1.0 / 3, 1.0 / 3), 0, "DF2");
    EXPECT_EQ(block(c.dg6, 2).v, block(c.df6, 1).v);
    EXPECT_NEAR(c.h2, std::sqrt(2.0) * 5e3, 1e-9);
    EXPECT_NEAR(c.kinematic.word(23), 2e5 + c.dlam2 * c.h2, 1e-9);
    // An isotropic stress below Q is inside both surfaces (rII taken as 0.01).
    TwoCall e = start;
    call_critsc(e, vp, 28, sym(-1.5e5, -1.5e5, -1.5e5), 1);
    EXPECT_NEAR(e.f1, 0.01 - 3 * 1.5e5 * start.kinematic.word(19), 1e-9);
    EXPECT_NEAR(e.f2, 1.5e5 - 2e5, 1e-9);
    EXPECT_EQ(e.pa, start.pa);
    EXPECT_EQ(e.df6.v, Mat6{}.v);
    // Tension (p <= 0): DLAM1 = 1, DLAM2 = 0, F1 and F2 not written.
    TwoCall t = start;
    t.f1 = 11;
    t.f2 = 12;
    call_critsc(t, vp, 28, sym(1e5, 0, 0), 1);
    EXPECT_EQ(t.dlam1, 1.0);
    EXPECT_EQ(t.dlam2, 0.0);
    EXPECT_EQ(t.f1, 11.0);
    EXPECT_EQ(t.f2, 12.0);
    for (int32_t k = 1; k <= 27; ++k) EXPECT_EQ(t.kinematic.word(k), start.kinematic.word(k));
}

// The isotropic mechanism alone (an isotropic stress above Q, inside the
// deviatoric surface) flows along its own gradient delta/3: DLAM1 = 0 and
// DLAM2 = F2/(K + H2), which brings p back onto the hardened Q.
TEST(Cambou, IsotropicMechanismAlone) {
    auto vp = cambou();
    const TwoCall start = cambou_start(vp);
    TwoCall c = start;
    call_critsc(c, vp, 28, sym(-3e5, -3e5, -3e5), 1);
    ASSERT_LE(c.f1, 0.0);
    EXPECT_NEAR(c.f2, 1e5, 1e-9);
    const Tensor third = sym(1.0 / 3, 1.0 / 3, 1.0 / 3);
    expect_tensor(block(c.df6, 2), third, 0, "DF2");
    expect_tensor(block(c.dg6, 2), third, 0, "DG2");
    const double bulk = 5e7 / (3 * (1 - 2 * 0.3)), h2 = std::sqrt(2.0) * 5e3;
    EXPECT_NEAR(c.h2, h2, 1e-9);
    EXPECT_EQ(c.dlam1, 0.0);
    EXPECT_NEAR(c.dlam2, 1e5 / (bulk + h2), 1e-18);
    EXPECT_NEAR(c.pb, c.dlam2, 1e-18);
    EXPECT_NEAR(c.kinematic.word(23), 2e5 + c.dlam2 * h2, 1e-9);
    // p less K DLAM2 meets the new Q.
    EXPECT_NEAR(3e5 - bulk * c.dlam2, c.kinematic.word(23), 1e-6);
    EXPECT_EQ(c.pa, start.pa);
}

// Each point keeps its own kinematic state: two points computed alternately
// give, bit for bit, what each gives computed alone; SIG and EPSP come back
// as they went in.
TEST(Cambou, PointsKeepTheirOwnKinematicState) {
    auto vp = cambou();
    const Tensor epsp = sym(1e-3, -2e-3, 5e-4, 1e-4);
    const Tensor path_a[] = {sym(-3e5, -1e5, -1e5), sym(-3.5e5, -1e5, -1.2e5, 2e4), sym(-4e5, -1.5e5, -1e5, 3e4)};
    const Tensor path_b[] = {sym(-1e5, -3e5, -1.5e5, -2e4), sym(-1.2e5, -3.6e5, -1e5), sym(-1e5, -4e5, -2e5, 1e4)};
    auto run = [&](TwoCall &c, const Tensor &sig) {
        const Tensor s0 = sig, e0 = epsp;
        c.df6 = Mat6{};
        c.dg6 = Mat6{};
        call_critsc(c, vp, 28, sig, 1, epsp);
        EXPECT_EQ(sig.v, s0.v);
        EXPECT_EQ(epsp.v, e0.v);
    };
    TwoCall alone_a = cambou_start(vp), alone_b = cambou_start(vp);
    for (const Tensor &s : path_a) run(alone_a, s);
    for (const Tensor &s : path_b) run(alone_b, s);
    TwoCall a = cambou_start(vp), b = cambou_start(vp);
    for (int n = 0; n < 3; ++n) {
        run(a, path_a[n]);
        run(b, path_b[n]);
    }
    for (const auto &[x, y] : {std::pair{&a, &alone_a}, std::pair{&b, &alone_b}}) {
        EXPECT_EQ(x->kinematic.word(1), y->kinematic.word(1));
        for (int32_t k = 1; k <= 27; ++k) EXPECT_EQ(x->kinematic.word(k), y->kinematic.word(k)) << k;
        EXPECT_EQ(x->f1, y->f1);
        EXPECT_EQ(x->f2, y->f2);
        EXPECT_EQ(x->pa, y->pa);
        EXPECT_EQ(x->pb, y->pb);
        EXPECT_EQ(x->dlam1, y->dlam1);
        EXPECT_EQ(x->dlam2, y->dlam2);
    }
    EXPECT_NE(a.kinematic.word(1), b.kinematic.word(1));
}

// ---------------------------------------------------------------------------
// Lade with two surfaces.  Pa, S3 and C carry the sign of the stresses
// (negative), so that every power has a positive base: C -1e-3, rho 1.2,
// Pa -100, m 0.3, h1 0.5, S3 -50, Sc Rc Tc 0.1, alpha 1, beta_l 0.1, Pe 1,
// Le 1.

FArray<double> lade() { return props({0, 1000, 0.25, -1e-3, 1.2, -100, 0.3, 0.5, -50, 0.1, 0.1, 0.1, 1, 0.1, 1, 1}); }

TEST(Lade, BothSurfacesHandValues) {
    auto vp = lade();
    const Tensor sig = sym(-100, -50, -20);
    const double i1 = -170, i2 = 5000 + 1000 + 2000, i3 = -1e5, ratio = i1 * i1 * i1 / i3 - 27;
    const double power = std::pow(1.7, 0.3);
    TwoCall c;
    call_critsc(c, vp, 31, sig, 1);
    EXPECT_NEAR(c.f1, i1 * i1 - 2 * i2, 1e-9);
    EXPECT_NEAR(c.f2, ratio * power, 1e-12);
    expect_tensor(block(c.df6, 1), sym(-200, -100, -40), 0, "DF1");
    expect_tensor(block(c.dg6, 1), sym(-200, -100, -40), 0, "DG1");
    // Cofactors of a diagonal tensor: the products of the two other entries.
    const Tensor cof = sym(1000, 2000, 5000);
    const double nn = -i1 * i1 * i1 * power / (i3 * i3);
    const double ci = ratio * (0.3 / -100) * std::pow(1.7, 0.3 - 1) + power * 3 * i1 * i1 / i3;
    Tensor df2, dg2;
    const double eta2 = 0.1 * std::pow(0.5, 0.5) + 0.1; // fp = 0 at Wp = 0
    const double o = -(std::pow(1 / 1.7, 0.3) * eta2 + 27);
    const double bg = 3 * i1 * i1 + 0.3 * eta2 * std::pow(1 / 1.7, 0.3) * i3 / i1;
    // The flow is the opposite of the potential's gradient on these
    // tension-positive stresses (the potential is odd in the stress).
    for (int32_t k = 1; k <= 9; ++k) df2(k) = nn * cof(k), dg2(k) = -o * cof(k);
    for (int32_t i = 1; i <= 3; ++i) df2(i, i) += ci, dg2(i, i) -= bg;
    expect_tensor(block(c.df6, 2), df2, 1e-12, "DF2");
    expect_tensor(block(c.dg6, 2), dg2, 1e-9, "DG2");
    const Tensor n2 = surface_gradient(vp, 31, TwoCall{}, sig, 2);
    expect_tensor(block(c.df6, 2), n2, 1e-8, "DF2 against F2");
    EXPECT_EQ(c.h1, 0.0); // no plastic work yet
    EXPECT_EQ(c.h2, 0.0);
    double dl1 = 0, dl2 = 0;
    lambd1(c.df6, c.dg6, vp.view(), c.f1, c.f2, dl1, dl2, 0, 0);
    EXPECT_EQ(c.dlam1, dl1);
    EXPECT_EQ(c.dlam2, dl2);
    EXPECT_EQ(c.pa, dl1 * contract(sig, block(c.dg6, 1)));
    ASSERT_GT(contract(sig, block(c.dg6, 2)), 0.0); // positive expansive work
    EXPECT_EQ(c.pb, dl2 * contract(sig, block(c.dg6, 2)));
}

TEST(Lade, HardenedCapAndTheHydrostaticAxis) {
    auto vp = lade();
    const Tensor sig = sym(-100, -50, -20);
    // Plastic work Wc = 50: F1 = sum of squares - Pa^2 (Wc/(C Pa))^(1/rho).
    TwoCall c;
    c.pa = 50;
    call_critsc(c, vp, 31, sig, 0);
    const double cap = 1e4 * std::pow(50 / 0.1, 1 / 1.2);
    EXPECT_NEAR(c.f1, 12900 - cap, 1e-9);
    call_critsc(c, vp, 31, sig, 1);
    EXPECT_NEAR(c.h1, contract(sig, block(c.dg6, 1)) * (-100 / (-1e-3 * 1.2)) * std::pow(500.0, 1 / 1.2 - 1),
                1e-9 * std::abs(c.h1));
    // The hardened cap holds the stress and the expansive surface is not
    // reached: nothing but the yield values is written.
    TwoCall e;
    e.pa = 50;
    e.pb = 5;
    call_critsc(e, vp, 31, sym(-100, -100, -100), 1);
    EXPECT_NEAR(e.f1, 3e4 - cap, 1e-9);
    EXPECT_EQ(e.df6.v, Mat6{}.v);
    EXPECT_EQ(e.pa, 50.0);
    // I1^3/I3 - 27 at most 0.05: F2 = 0 whatever Wp.
    TwoCall h;
    h.pa = 1e3;
    h.pb = 5;
    call_critsc(h, vp, 31, sym(-100, -100, -100), 0);
    EXPECT_EQ(h.f2, 0.0);
    // Initialisation writes nothing.
    TwoCall i;
    i.pa = 3;
    call_critsc(i, vp, 31, sig, 4);
    EXPECT_EQ(i.pa, 3.0);
    EXPECT_EQ(i.f1, 0.0);
}

// The start of a run puts the collapse cap through the start stress: Wc =
// C Pa ((I1^2 - 2 I2)/Pa^2)^rho when the point holds less, and the expansive
// surface too (fp(Wp) = (I1^3/I3 - 27)(I1/Pa)^m on its rising branch); larger
// works are kept.
TEST(Lade, InitialisationPutsTheStartStressOnTheCap) {
    for (const bool positive : {false, true}) {
        auto vp = lade();
        if (positive)
            for (int32_t k : {4, 6, 9}) vp(k) = -vp(k);
        // Below the expansive peak h1 = 0.5: (I1^3/I3 - 27)(I1/Pa)^m about 0.1.
        const Tensor sig = sym(-100, -95, -90, 3, -2, 2);
        const double squares = 100 * 100 + 95 * 95 + 90 * 90 + 2 * (3 * 3 + 2 * 2 + 2 * 2);
        TwoCall c;
        call_critsc(c, vp, 31, sig, 4);
        EXPECT_NEAR(c.pa, 1e-3 * 100 * std::pow(squares / 1e4, 1.2), 1e-15) << positive;
        // Hp = Pe |Pa| (S3/Pa)^Le = 50 bounds the rising branch.
        EXPECT_GT(c.pb, 0.0) << positive;
        EXPECT_LT(c.pb, 50.0) << positive;
        call_critsc(c, vp, 31, sig, 0);
        EXPECT_NEAR(c.f1, 0.0, 1e-9 * squares) << positive;
        EXPECT_NEAR(c.f2, 0.0, 1e-9) << positive;
        TwoCall h;
        h.pa = 3;
        h.pb = 40;
        call_critsc(h, vp, 31, sig, 4);
        EXPECT_EQ(h.pa, 3.0);
        EXPECT_EQ(h.pb, 40.0);
        // A start beyond the peak gives the peak's work Hp.
        TwoCall beyond;
        call_critsc(beyond, vp, 31, sym(-100, -50, -20, 10, -5, 8), 4);
        EXPECT_NEAR(beyond.pb, 50.0, 1e-12);
        // A hydrostatic start gives the expansive surface the size of the
        // threshold 0.05 below which F2 is 0.
        TwoCall iso;
        call_critsc(iso, vp, 31, sym(-100, -100, -100), 4);
        iso.pa = 1e6;
        TwoCall just = iso;
        call_critsc(just, vp, 31, sym(-110, -95, -95), 0);
        const double r = std::pow(-300.0, 3) / (-110.0 * 95 * 95) - 27;
        ASSERT_GT(r, 0.05);
        EXPECT_NEAR(just.f2, (r - 0.05) * std::pow(3.0, 0.3), 1e-9);
    }
}

// Against differences of the Part's functions: DG2 is minus the gradient of
// the potential g = I1^3 - (27 + eta2 (Pa/I1)^m) I3 (eta2 held at the
// state's fp), an outward flow that does positive work; H1 and
// H2 are -dF/dW times the work of a unit multiplier.
TEST(Lade, FlowAndModuliAgainstDifferences) {
    for (const bool positive : {false, true}) {
        auto vp = lade();
        if (positive)
            for (int32_t k : {4, 6, 9}) vp(k) = -vp(k);
        const Tensor sig = sym(-100, -70, -60, 8, -4, 5);
        TwoCall state;
        state.pa = 0.1;
        state.pb = 5; // below Hp = 50: the rising branch
        TwoCall c = state;
        call_critsc(c, vp, 31, sig, 1);
        ASSERT_GT(c.f1, 0.01);
        ASSERT_GT(c.f2, 0.01);
        const double pa = -100, s3 = -50;
        // fp of the state and the potential at a stress.
        const double lp = 1 + 0.1 * s3 / pa, hp = 1 * 100 * std::pow(s3 / pa, 1);
        const double mh = 0.5 * std::pow(std::exp(1.0) * 100 / hp, 1 / lp);
        const double fp = mh * std::exp(-5 / (hp * lp)) * std::pow(5 / 100.0, 1 / lp);
        const double eta2 = 0.1 * fp + 0.1 * std::sqrt(s3 / pa) + 0.1;
        const auto potential = [&](const Tensor &s) {
            double rj2 = 0, sm = 0, i2 = 0, i3 = 0;
            invari(rj2, sm, i2, i3, s);
            const double i1 = 3 * sm;
            return i1 * i1 * i1 - (27 + eta2 * std::pow(pa / i1, 0.3)) * i3;
        };
        const Tensor g = lawtest::numeric_gradient(potential, sig, 1e-4);
        const Tensor dg2 = block(c.dg6, 2), df2 = block(c.df6, 2);
        for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(dg2(k), -g(k), 1e-6 * std::abs(g(1))) << k;
        expect_tensor(df2, surface_gradient(vp, 31, state, sig, 2), 1e-8, "DF2 against F2");
        expect_tensor(block(c.df6, 1), surface_gradient(vp, 31, state, sig, 1, 1e-3), 1e-6, "DF1 against F1");
        EXPECT_GT(lawtest::isotropic_product(df2, dg2, 1000, 0.25), 0.0);
        const double work1 = contract(sig, block(c.dg6, 1)), work2 = contract(sig, dg2);
        ASSERT_GT(work2, 0.0);
        const auto value = [&](double wc, double wp, int32_t which) {
            TwoCall t;
            t.pa = wc;
            t.pb = wp;
            call_critsc(t, vp, 31, sig, 0);
            return which == 1 ? t.f1 : t.f2;
        };
        const double d1 = (value(0.1 + 1e-6, 5, 1) - value(0.1 - 1e-6, 5, 1)) / 2e-6;
        const double d2 = (value(0.1, 5 + 1e-5, 2) - value(0.1, 5 - 1e-5, 2)) / 2e-5;
        EXPECT_NEAR(c.h1, -d1 * work1, 1e-6 * std::abs(c.h1)) << positive;
        EXPECT_NEAR(c.h2, -d2 * work2, 1e-6 * std::abs(c.h2)) << positive;
        EXPECT_GT(c.h2, 0.0);
        // The works grow by the multipliers times those works.
        EXPECT_GT(c.dlam1 + c.dlam2, 0.0);
        EXPECT_GE(c.pb, 5.0);
    }
}

// A surface the stress has not passed takes no part in the step: the cap
// alone gives DLAM1 = F1/(DG1:C:DG1 + H1) and leaves block 2 as cleared,
// also under a mean tension, where the expansive surface has no real value.
TEST(Lade, OnlyThePassedSurfacesStep) {
    auto vp = lade();
    for (const Tensor &sig : {sym(-100, -100, -100), sym(60, -20, -10, 30)}) {
        TwoCall c;
        call_critsc(c, vp, 31, sig, 1);
        ASSERT_GT(c.f1, 0.01);
        EXPECT_EQ(c.f2, 0.0);
        const Tensor dg1 = block(c.dg6, 1);
        EXPECT_NEAR(c.dlam1, c.f1 / lawtest::isotropic_product(dg1, dg1, 1000, 0.25), 1e-12 * c.dlam1);
        EXPECT_EQ(c.dlam2, 0.0);
        EXPECT_EQ(c.h2, 0.0);
        EXPECT_EQ(block(c.df6, 2).v, Tensor{}.v);
        EXPECT_EQ(block(c.dg6, 2).v, Tensor{}.v);
        EXPECT_EQ(c.pb, 0.0);
    }
}

// C, Pa and S3 are read as magnitudes: an atmospheric pressure entered
// positive, as users write it, gives the model of the signed data, finite.
TEST(Lade, PressuresEnteredPositiveWork) {
    auto negative = lade();
    auto positive = lade();
    for (int32_t k : {4, 6, 9}) positive(k) = -positive(k);
    const Tensor sig = sym(-100, -50, -20, 10, -5, 8);
    for (const auto &[wc, wp] : {std::pair{0.0, 0.0}, std::pair{50.0, 5.0}}) {
        for (int32_t mode : {0, 1}) {
            TwoCall a, b;
            a.pa = b.pa = wc;
            a.pb = b.pb = wp;
            call_critsc(a, negative, 31, sig, mode);
            call_critsc(b, positive, 31, sig, mode);
            ASSERT_TRUE(std::isfinite(b.f1) && std::isfinite(b.f2)) << wc << " " << mode;
            EXPECT_EQ(b.f1, a.f1) << wc << " " << mode;
            EXPECT_EQ(b.f2, a.f2) << wc << " " << mode;
            EXPECT_EQ(b.df6.v, a.df6.v) << wc << " " << mode;
            EXPECT_EQ(b.dg6.v, a.dg6.v) << wc << " " << mode;
            EXPECT_EQ(b.h1, a.h1) << wc << " " << mode;
            EXPECT_EQ(b.h2, a.h2) << wc << " " << mode;
            EXPECT_EQ(b.pa, a.pa) << wc << " " << mode;
            EXPECT_EQ(b.pb, a.pb) << wc << " " << mode;
        }
    }
}

// ---------------------------------------------------------------------------
// Two Tresca surfaces: A 10, B 20, C 5, D 30 (32 affine, 33 parabolic).

TEST(TwoTresca, AffineHardeningHandValues) {
    auto vp = props({0, 1000, 0.25, 10, 20, 5, 30});
    TwoCall c;
    c.pa = 1;
    c.pb = 2;
    c.df6(1, 3) = 7; // an entry the routine does not write, copied to block 2
    // t = sqrt(80^2 + 4 30^2) = 100; k1 = 30, k2 = 40.
    call_critsc(c, vp, 32, sym(100, 20, 5, 30), 1);
    EXPECT_NEAR(c.f1, 70, 1e-12);
    EXPECT_NEAR(c.f2, 60, 1e-12);
    Tensor d = sym(0.8, -0.8, 0, 0.6);
    d(1, 3) = 7;
    expect_tensor(block(c.df6, 1), d, 1e-15, "DF1");
    expect_tensor(block(c.df6, 2), d, 1e-15, "DF2");
    EXPECT_EQ(c.h1, 10.0);
    EXPECT_EQ(c.h2, 5.0);
    // DF:C:DF = 2G DF:DF = 1600: A = (1610, 1600; 1600, 1605) gives a negative
    // DLAM2, so surface 1 alone: DLAM1 = F1/A(1).
    EXPECT_NEAR(c.dlam1, 70.0 / 1610, 1e-15);
    EXPECT_EQ(c.dlam2, 0.0);
    EXPECT_NEAR(c.pa, 1 + 70.0 / 1610, 1e-15);
    EXPECT_EQ(c.pb, 2.0);
    // Below both thresholds no multiplier and no change of state, also for
    // two equal surfaces (where lambd1 would find both multipliers negative).
    TwoCall e;
    e.pa = 1;
    e.pb = 2;
    e.dlam1 = e.dlam2 = 0.5;
    call_critsc(e, vp, 32, sym(30, 20, 5, 5), 1);
    EXPECT_NEAR(e.f1, std::sqrt(200.0) - 30, 1e-13);
    EXPECT_NEAR(e.f2, std::sqrt(200.0) - 40, 1e-13);
    EXPECT_EQ(e.dlam1, 0.0);
    EXPECT_EQ(e.dlam2, 0.0);
    EXPECT_EQ(e.pa, 1.0);
    EXPECT_EQ(e.pb, 2.0);
    auto same = props({0, 1000, 0.25, 10, 20, 10, 20});
    TwoCall twin;
    call_critsc(twin, same, 32, sym(30, 20, 5, 5), 1);
    EXPECT_EQ(twin.dlam1, 0.0);
    EXPECT_EQ(twin.pa, 0.0);
    // Mode 0 stops at the yield values.
    TwoCall z;
    z.pa = 1;
    call_critsc(z, vp, 32, sym(100, 20, 5, 30), 0);
    EXPECT_EQ(z.pa, 1.0);
}

TEST(TwoTresca, ParabolicHardeningAndEqualNormalStresses) {
    auto vp = props({0, 1000, 0.25, 10, 20, 5, 30});
    TwoCall c;
    c.pa = 1;
    c.pb = 2;
    call_critsc(c, vp, 33, sym(100, 20, 5, 30), 1);
    EXPECT_NEAR(c.f1, 100 - std::sqrt(30.0), 1e-12);
    EXPECT_NEAR(c.f2, 100 - std::sqrt(40.0), 1e-12);
    EXPECT_NEAR(c.h1, 10 / (2 * std::sqrt(30.0)), 1e-15);
    EXPECT_NEAR(c.h2, 5 / (2 * std::sqrt(40.0)), 1e-15);
    // B = 0 and kappa1 = 0: H1 = 0.
    auto vb = props({0, 1000, 0.25, 10, 0, 5, 30});
    TwoCall b;
    call_critsc(b, vb, 33, sym(100, 20, 5, 30), 1);
    EXPECT_EQ(b.h1, 0.0);
    // t = 0: both values 0 and, in every mode but 4 (mode 0 too), the
    // caller's multipliers go to the state.
    for (int32_t imod : {32, 33})
        for (int32_t mode : {0, 1, 8}) {
            TwoCall t;
            t.f1 = t.f2 = 9;
            t.pa = 1;
            t.pb = 2;
            t.dlam1 = 0.5;
            t.dlam2 = 0.25;
            call_critsc(t, vp, imod, sym(40, 40, -10), mode);
            EXPECT_EQ(t.f1, 0.0);
            EXPECT_EQ(t.f2, 0.0);
            EXPECT_EQ(t.pa, 1.5) << imod << " " << mode;
            EXPECT_EQ(t.pb, 2.25) << imod << " " << mode;
        }
    TwoCall i;
    i.dlam1 = 0.5;
    call_critsc(i, vp, 32, sym(40, 40, -10), 4);
    EXPECT_EQ(i.pa, 0.0);
}

// ---------------------------------------------------------------------------
// The rock model's pair of surfaces (no dispatcher): Pse 50, Gamma 2, C 10,
// Soy 5, Sop 20, Kpy 2, Kpp 4, eop 0.01, D 0.001, Foo 0.5, Fo 1, Ef 0.01 at
// VPROP(10) to VPROP(21).

FArray<double> rock() { return props_of({0, 1000, 0.25, 0, 0, 0, 0, 0, 0, 50, 2, 10, 5, 20, 2, 4, 0.01, 0.001, 0.5, 1, 0.01}); }

void call_rock(TwoCall &c, FArray<double> &vp, Tensor &sig, int32_t mode) {
    cr3636(sig, c.df6, c.dg6, vp.view(), c.f1, c.f2, c.pa, c.pb, c.dlam1, c.dlam2, c.h1, c.h2, mode);
}

TEST(Cr3636, HydrostaticAndDeviatoricSurfaces) {
    auto vp = rock();
    // Initialisation: PA = (-sig_m/C)^(1/Gamma); PB puts the stress on the
    // deviatoric surface (sig1' = 20, sig3' = 100 counted in compression).
    Tensor sig = sym(-100, -20, -60, 1e-11);
    TwoCall c;
    call_rock(c, vp, sig, 4);
    EXPECT_EQ(sig(1, 2), 0.0); // entries of 1e-10 or less are rounded to 0
    EXPECT_EQ(sig(2, 1), 0.0);
    EXPECT_NEAR(c.pa, std::sqrt(6.0), 1e-15);
    const double dn = 0.001 * 20 + 0.01;
    EXPECT_NEAR(c.pb, (100 - 2 * 20 - 5) * dn / (2 * 20 + 15), 1e-15);
    call_rock(c, vp, sig, 0);
    EXPECT_NEAR(c.f2, 0.0, 1e-12);
    EXPECT_NEAR(c.f1, 0.0, 1e-12); // -sig_m = 60 > Pse and C PA^Gamma = 60
    // Loaded further: both surfaces.
    TwoCall start = c;
    Tensor more = sym(-200, -20, -80, 10);
    call_rock(c, vp, more, 1);
    EXPECT_NEAR(c.f1, 100 - 60, 1e-12);
    expect_tensor(block(c.df6, 1), sym(-1.0 / 3, -1.0 / 3, -1.0 / 3), 0, "DF1");
    EXPECT_NEAR(c.h1, 10 * 2 * std::sqrt(10.0), 1e-12);
    const Tensor n2 = lawtest::numeric_gradient(
        [&](const Tensor &s) {
            TwoCall k = start;
            Tensor t = s;
            call_rock(k, vp, t, 0);
            return k.f2;
        },
        more, 1e-6);
    expect_tensor(block(c.df6, 2), n2, 1e-7, "DF2");
    std::array<double, 3> sv{};
    Tensor d1, d2, d3;
    dersig(more, sv, d1, d2, d3, 1);
    const double s1p = -sv[0];
    EXPECT_NEAR(c.h2, (s1p * 2 + 15) / (0.001 * s1p + 0.01), 1e-10);
    Tensor dg2;
    for (int32_t k = 1; k <= 9; ++k) dg2(k) = -d3(k) - (0.5 + 0.5 / (0.01 * s1p + 1)) * d1(k);
    expect_tensor(block(c.dg6, 2), dg2, 1e-14, "DG2");
    EXPECT_EQ(c.pa, start.pa + c.dlam1);
    EXPECT_EQ(c.pb, start.pb + c.dlam2);
    // Mode 8 keeps the caller's values, multipliers and state; mode 9 adds.
    TwoCall m = start;
    m.f1 = 2;
    m.f2 = 3;
    m.dlam1 = 0.1;
    m.dlam2 = 0.2;
    call_rock(m, vp, more, 8);
    EXPECT_EQ(m.f1, 2.0);
    EXPECT_EQ(m.pa, start.pa);
    call_rock(m, vp, more, 9);
    EXPECT_EQ(m.pa, start.pa + 0.1);
    EXPECT_EQ(m.pb, start.pb + 0.2);
}

// ---------------------------------------------------------------------------
// The unloading test (no dispatcher): E 1000, nu 0.25, selector VPROP(4).

TEST(Critdc, TrialStressAndSelectors) {
    const Tensor sig = sym(-100, -50, -20, 10), deps = sym(1e-3, -2e-3, 5e-4, 1e-4);
    // C:deps = 800 deps + 400 tr(deps) delta.
    Tensor trial_expected;
    for (int32_t k = 1; k <= 9; ++k) trial_expected(k) = sig(k) + 800 * deps(k);
    for (int32_t i = 1; i <= 3; ++i) trial_expected(i, i) += 400 * -5e-4;
    const double dot = contract(sig, deps);
    double q0 = 0, m0 = 0, q1 = 0, m1 = 0, i2 = 0, i3 = 0;
    invari(q0, m0, i2, i3, sig);
    invari(q1, m1, i2, i3, trial_expected);
    struct Case {
        double selector;
        double flag;
    };
    const Case cases[] = {{1, dot < 0 ? 1.0 : 0.0}, {2.7, (m1 > m0 && q1 < q0) ? 1.0 : 0.0}, {3, 0.0},
                          {std::nan(""), 0.0}, {1e30, 0.0}};
    auto kp = lawtest::kprops(10, 3);
    for (const Case &k : cases) {
        auto vp = props({0, 1000, 0.25, k.selector});
        Tensor trial;
        FArray<double> flags(9);
        for (int32_t n = 1; n <= 9; ++n) flags(n) = 5;
        critdc(sig, trial, flags.view(), deps, vp.view(), kp.view(), 1, 1);
        expect_tensor(trial, trial_expected, 1e-12, "trial");
        EXPECT_EQ(flags(1), k.flag) << k.selector;
        for (int32_t n = 2; n <= 9; ++n) EXPECT_EQ(flags(n), 0.0);
    }
    // Unloading of both kinds: a step back along the stress.
    auto vp1 = props({0, 1000, 0.25, 1});
    auto vp2 = props({0, 1000, 0.25, 2});
    const Tensor back = sym(0.02, 0.01, 0.02);
    Tensor trial;
    FArray<double> flags(9);
    critdc(sig, trial, flags.view(), back, vp1.view(), kp.view(), 1, 1);
    EXPECT_EQ(flags(1), 1.0);
    critdc(sym(-100, -50, -20), trial, flags.view(), sym(0.05, 0.01, 0.02), vp2.view(), kp.view(), 1, 1);
    EXPECT_EQ(flags(1), 1.0);
    // Count 2 hands INAT to the elastic law: plane stress keeps sig33.
    critdc(sig, trial, flags.view(), deps, vp1.view(), kp.view(), 2, 1);
    EXPECT_EQ(trial(3, 3), sig(3, 3));
    // Mode 4 returns at once.
    Tensor untouched;
    untouched.v.fill(3);
    critdc(sig, untouched, flags.view(), deps, vp1.view(), kp.view(), 1, 4);
    EXPECT_EQ(untouched(1), 3.0);
}

} // namespace
} // namespace voran
