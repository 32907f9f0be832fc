// The non-linear elastic laws of models 76 to 100 (elasnl, duncan, dilate's
// partner seuils) and the loading tests (tescha, tstcha): values from the
// laws' formulas, their edge cases and stops.
#include "laws/classical/classical.hpp"
#include "laws/classical/criterion_support.hpp"
#include "records/laws.hpp"
#include "records/modules.hpp"
#include "tests/laws/law_testing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace voran {
namespace {

using lawtest::props;
using lawtest::sym;

constexpr double kDeg = 0.017453292519943295;

class NonlinearElastic : public lawtest::StopTest {};

TEST_F(NonlinearElastic, PowerLaws) {
    // Law 1: E = Eo (1 + A I)^n, NU = NUo (1 + B I)^Beta, I = |tr SIG|.
    auto vp = props({0, 0, 0, 1000, 0.01, 0.5, 0.2, 0.002, 0.3});
    double e = -1, nu = -1;
    elasnl(sym(-100, -50, -30, 20), vp.view(), 76, 0, e, nu);
    EXPECT_NEAR(e, 1000 * std::pow(1 + 0.01 * 180, 0.5), 1e-10);
    EXPECT_NEAR(nu, 0.2 * std::pow(1 + 0.002 * 180, 0.3), 1e-14);
    // Law 2: tension (smax > 0) p4, p7; compression of |smax|, and smax
    // exactly 0 takes the compression branch.
    auto v2 = props({0, 0, 0, 1000, 0.1, 0.5, 0.25, 0.01, 0.5});
    elasnl(sym(10, -50, -30), v2.view(), 77, 0, e, nu);
    EXPECT_EQ(e, 1000.0);
    EXPECT_EQ(nu, 0.25);
    elasnl(sym(-16, -50, -30), v2.view(), 77, 0, e, nu);
    EXPECT_NEAR(e, 1000 * (1 + 0.1 * 4), 1e-10);
    EXPECT_NEAR(nu, 0.25 * (1 + 0.01 * 4), 1e-15);
    e = nu = -1;
    elasnl(sym(0, -50, -30), v2.view(), 77, 0, e, nu);
    EXPECT_EQ(e, 1000.0);
    EXPECT_EQ(nu, 0.25);
    // Plane strain leaves szz out: smax = -16 even with szz = 5.
    elasnl(sym(-16, -50, 5), v2.view(), 77, 1, e, nu);
    EXPECT_NEAR(e, 1400, 1e-10);
    // A model without a law of its own leaves E and NU as they came.
    e = 7, nu = 0.1;
    elasnl(sym(-16, -50, -30), v2.view(), 84, 0, e, nu);
    EXPECT_EQ(e, 7.0);
    EXPECT_EQ(nu, 0.1);
}

// Law 7 (model 82), in elasnl and duncan alike: the loading law for IDECHA
// 0 and 3, the unloading law for 1 and 2, E unchanged otherwise.
TEST_F(NonlinearElastic, LoadingAndUnloadingPowerLaws) {
    auto vp = props({0, 0, 0.3, 0.5, 10, 2000, 0.4, 20, 5000});
    const Tensor sig = sym(-100, -50, -40);
    const double loading = 2000 * std::pow(190 + 10, 0.5), unloading = 5000 * std::pow(190 + 20, 0.4);
    const double expected[] = {loading, unloading, unloading, loading, 123};
    for (int32_t idecha = 0; idecha <= 4; ++idecha) {
        noli.idecha = idecha;
        double e = 123, nu = 0;
        elasnl(sig, vp.view(), 82, 0, e, nu);
        EXPECT_NEAR(e, expected[idecha], 1e-9) << idecha;
        EXPECT_EQ(nu, 0.3);
        e = 123;
        duncan(sig, vp.view(), e, nu, 0.1, 1, 82, 0);
        EXPECT_NEAR(e, expected[idecha], 1e-9) << idecha;
    }
}

// Duncan-Kulhawy (79): E as 78, NU = (G - F ln(s3/Pa))/(1 - d (s1 - s3)/E)^2.
TEST_F(NonlinearElastic, DuncanKulhawyPoissonRatio) {
    noli.initial_stress = 1;
    auto vp = props({0, 0, 0.3, 500, 0.5, 100, 0.9, 20, 30, 0.3, 0.05, 1e-3});
    double e = 0, nu = 0;
    elasnl(sym(-250, -150, -150), vp.view(), 79, 0, e, nu);
    const double q = 1 - 0.9 * 0.5 * 100 / (40 * std::cos(30 * kDeg) + 300 * 0.5);
    const double et = q * q * 500 * 100 * std::sqrt(1.5);
    EXPECT_NEAR(e, et, 1e-9);
    const double r = 1 - 1e-3 * 100 / et;
    EXPECT_NEAR(nu, (0.3 - 0.05 * std::log(1.5)) / (r * r), 1e-14);
}

TEST_F(NonlinearElastic, StopsOfTheHyperbolicLaws) {
    auto vp = props({0, 0, 0.3, 500, 0.5, 100, 0.9, 20, 30, 0.6, 0.05, 1e-3});
    double e = 0, nu = 0;
    // Without initial stresses.
    for (int32_t imod : {78, 79}) {
        restart();
        noli.initial_stress = 0;
        EXPECT_EQ(voran::testing::exit_status_of([&] { elasnl(sym(-250, -100, -100), vp.view(), imod, 0, e, nu); }), 1);
        EXPECT_NE(screen().find(" IMOD = " + std::to_string(imod)), std::string::npos) << screen();
        EXPECT_NE(screen().find("This model requires stress initialisation"), std::string::npos);
        EXPECT_NE(screen().find(" STOP in ELASNL, IERRVQ = 425"), std::string::npos);
    }
    // Poisson's ratio of 0.5 or more.
    restart();
    noli.initial_stress = 1;
    EXPECT_EQ(voran::testing::exit_status_of([&] { elasnl(sym(-250, -100, -100), vp.view(), 79, 0, e, nu); }), 1);
    EXPECT_NE(screen().find(" POISS = "), std::string::npos) << screen();
    EXPECT_NE(screen().find(" STOP in ELASNL, IERRVQ = 108"), std::string::npos);
    // No confinement: (s3/Pa)^n has no value (tension or zero smax).
    for (const Tensor &sig : {sym(-250, 10, -100), sym(-250, 0, -100)}) {
        for (int32_t imod : {78, 79}) {
            restart();
            noli.initial_stress = 1;
            EXPECT_EQ(voran::testing::exit_status_of([&] { elasnl(sig, vp.view(), imod, 0, e, nu); }), 1);
            const std::string model = " Model " + std::to_string(imod) + ": the confining stress SIG3 = -SMAX";
            EXPECT_NE(screen().find(model), std::string::npos) << screen();
            EXPECT_NE(screen().find(" **** SIG3 = "), std::string::npos);
            EXPECT_NE(screen().find(" STOP in ELASNL, IERRVQ = 1001"), std::string::npos);
        }
    }
}

// Feadam-Duncan (81): K 300, Kur 600, n 0.5, Kb 200, m 0.4, C 10, phi 35,
// dphi 0, Rf 0.8, Pa 100.
FArray<double> feadam(double n = 0.5, double m = 0.4) {
    return props({0, 10000, 0.3, 300, 600, n, 200, m, 10, 35, 0, 0.8, 100});
}

TEST_F(NonlinearElastic, FeadamDuncanModuli) {
    noli.initial_stress = 1;
    auto vp = feadam();
    const double s3 = 150, s1 = 400, phi = 35 * kDeg;
    const double f = std::pow(s3 / 100, 0.5);
    const double q = 1 - 0.8 * (1 - std::sin(phi)) * (s1 - s3) / (20 * std::cos(phi) + 2 * s3 * std::sin(phi));
    const double et = q * q * 300 * 100 * f, eur = 600 * 100 * f, b = 200 * 100 * std::pow(s3 / 100, 0.4);
    for (int32_t idecha : {0, 1, 2, 3}) {
        noli.idecha = idecha;
        double e = 0, nu = 0;
        duncan(sym(-s1, -s3, -s3), vp.view(), e, nu, 0.2, 5000, 81, 0);
        EXPECT_NEAR(e, idecha == 1 || idecha == 2 ? eur : et, 1e-8) << idecha;
        EXPECT_NEAR(nu, 0.5 - et / (6 * b), 1e-14);
    }
    // Without m the previous ratio stays.
    auto vm = feadam(0.5, 0);
    double e = 0, nu = 0;
    duncan(sym(-s1, -s3, -s3), vm.view(), e, nu, 0.2, 5000, 81, 0);
    EXPECT_EQ(nu, 0.2);
}

// Without confinement (smax >= 0) or without n: a hundredth of the previous
// modulus, but never below a hundredth of the group's E, however many calls.
TEST_F(NonlinearElastic, FeadamDuncanWithoutConfinementKeepsAModulus) {
    noli.initial_stress = 1;
    noli.idecha = 0;
    auto vp = feadam();
    double e = 0, nu = 0, previous = 50000;
    for (int32_t call = 1; call <= 6; ++call) {
        duncan(sym(-100, 5, -30), vp.view(), e, nu, 0.3, previous, 81, 0);
        EXPECT_EQ(e, std::max(previous / 100, 100.0)) << call;
        EXPECT_EQ(nu, 0.3);
        previous = e;
    }
    EXPECT_EQ(e, 100.0);
    // n = 0 in compression: the same drop, NU from the bulk modulus.
    auto vn = feadam(0, 0.4);
    duncan(sym(-100, -50, -30), vn.view(), e, nu, 0.3, 50000, 81, 0);
    EXPECT_EQ(e, 500.0);
    EXPECT_NEAR(nu, 0.5 - 500 / (6 * 200 * 100 * std::pow(0.3, 0.4)), 1e-15);
}

TEST_F(NonlinearElastic, FeadamDuncanPoissonRatioBounds) {
    noli.initial_stress = 1;
    double e = 0, nu = 0;
    // Et far above 3 B: NU negative, taken as 0.
    auto stiff = props({0, 10000, 0.3, 30000, 600, 0.5, 2, 0.4, 10, 35, 0, 0.8, 100});
    duncan(sym(-150, -150, -150), stiff.view(), e, nu, 0.2, 5000, 81, 0);
    EXPECT_EQ(nu, 0.0);
    // A previous ratio of 0.5 or more, kept without m: 0.499.
    auto vm = feadam(0.5, 0);
    duncan(sym(-150, -150, -150), vm.view(), e, nu, 0.7, 5000, 81, 0);
    EXPECT_EQ(nu, 0.499);
    // Without initial stresses: message 425 from DUNCAN.
    noli.initial_stress = 0;
    EXPECT_EQ(voran::testing::exit_status_of([&] { duncan(sym(-1, -1, -1), vm.view(), e, nu, 0.2, 1, 81, 0); }), 1);
    EXPECT_NE(screen().find(" IMOD = 81"), std::string::npos);
    EXPECT_NE(screen().find(" STOP in DUNCAN, IERRVQ = 425"), std::string::npos);
}

// Threshold of phase 1 of model 80 (sqrt(J2) = 10, phase moduli E 500, nu
// 0.3): the crossing fraction and the rest of the increment.
FArray<double> phases() { return props({0, 1000, 0.25, 1, 500, 0.3, 10, 0}); }

TEST_F(NonlinearElastic, ThresholdCrossing) {
    auto vp = phases();
    auto kp = lawtest::kprops(80, 0);
    const Tensor deps = sym(1e-3, 0, 0, 2e-3);
    Tensor inc = sym(0, 0, 0, 6), sig = sym(0, 0, 0, 7);
    double f = 0, s = 0;
    // Mode 1 tests only.
    seuils(inc, sig, deps, kp.view(), vp.view(), f, 1, s, 3, 1);
    EXPECT_NEAR(f, 3.0, 1e-14);
    EXPECT_EQ(sig(1, 2), 7.0);
    // Mode 2: S = 0.5 brings tau to 10; INC = (1 - S) D1:DEPS.
    seuils(inc, sig, deps, kp.view(), vp.view(), f, 1, s, 3, 2);
    EXPECT_NEAR(s, 0.5, 1e-15);
    EXPECT_NEAR(sig(1, 2), 10.0, 1e-14);
    Tensor d1, strain = deps;
    calcon(d1, strain, 500, 0.3, vp.view(), 80, 0, 1);
    lawtest::expect_tensor(inc, law::scaled(0.5, d1), 1e-15, "rest of the increment");
    // Inside the threshold nothing moves, in mode 2 too.
    Tensor inside = sym(0, 0, 0, 1), at = sym(0, 0, 0, 2);
    seuils(inside, at, deps, kp.view(), vp.view(), f, 1, s, 3, 2);
    EXPECT_LT(f, 0.0);
    EXPECT_EQ(inside(1, 2), 1.0);
    EXPECT_EQ(at(1, 2), 2.0);
}

// A spherical increment does not change sqrt(J2): none of it reaches the
// threshold (S = 0, never a NaN), and all of it takes the phase's moduli.
TEST_F(NonlinearElastic, SphericalIncrementCrossesNothing) {
    auto vp = phases();
    auto kp = lawtest::kprops(80, 0);
    const Tensor deps = sym(1e-3, 1e-3, 1e-3);
    Tensor inc = sym(-5, -5, -5), sig = sym(0, 0, 0, 12);
    double f = 0, s = -1;
    seuils(inc, sig, deps, kp.view(), vp.view(), f, 1, s, 3, 2);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(sig(1, 2), 12.0);
    Tensor d1, strain = deps;
    calcon(d1, strain, 500, 0.3, vp.view(), 80, 0, 1);
    lawtest::expect_tensor(inc, d1, 1e-15, "increment");
}

TEST_F(NonlinearElastic, ThresholdWithoutCrossingStops) {
    auto vp = phases();
    auto kp = lawtest::kprops(80, 0);
    // Beyond the threshold already, and an increment at right angles in the
    // deviatoric plane: sqrt(J2) never comes back to 10.
    Tensor inc = sym(1, -1, 0), sig = sym(0, 0, 0, 15);
    double f = 0, s = 0;
    EXPECT_EQ(voran::testing::exit_status_of([&] { seuils(inc, sig, Tensor{}, kp.view(), vp.view(), f, 1, s, 3, 2); }),
              1);
    EXPECT_NE(screen().find("Negative discriminant"), std::string::npos) << screen();
    EXPECT_NE(screen().find(" STOP in SEUILS, IERRVQ = 109"), std::string::npos);
}

// The loading test of the Duncan laws.
TEST_F(NonlinearElastic, DuncanLoadingTest) {
    const Tensor sig = sym(-100, -40, -40);
    const double level = 60 / std::sqrt(3.0); // sqrt(J2) of SIG
    double h1 = 0, h2 = 0;
    int32_t indic = -1, invers = -1;
    // Virgin loading meets unloading: the level is kept.
    noli.idecha = 0;
    tescha(sig, sym(1e-4, 0, 0), h1, h2, indic, invers, true);
    EXPECT_EQ(indic, 1);
    EXPECT_EQ(noli.idecha, 1);
    EXPECT_EQ(invers, 1);
    EXPECT_NEAR(h1, level, 1e-12);
    EXPECT_NEAR(h2, level, 1e-12);
    // Reloading below the former level, then back on the virgin curve.
    h1 = 2 * level;
    tescha(sig, sym(-1e-4, 0, 0), h1, h2, indic, invers, true);
    EXPECT_EQ(indic, 0);
    EXPECT_EQ(noli.idecha, 2);
    EXPECT_EQ(invers, 1);
    h1 = level * (1 + 1e-7);
    tescha(sig, sym(-1e-4, 0, 0), h1, h2, indic, invers, true);
    EXPECT_EQ(noli.idecha, 0);
    // Unloading state, loading at a level above the reference by more than
    // the tolerance: the state stays.
    noli.idecha = 1;
    h1 = 0.5 * level;
    tescha(sig, sym(-1e-4, 0, 0), h1, h2, indic, invers, true);
    EXPECT_EQ(noli.idecha, 1);
    // From a state other than the converged one (an iteration after the
    // first) only INVERS is cleared.
    noli.idecha = 2;
    h1 = 3, h2 = 4, indic = 7;
    tescha(sig, sym(1e-4, 0, 0), h1, h2, indic, invers, false);
    EXPECT_EQ(invers, 0);
    EXPECT_EQ(noli.idecha, 2);
    EXPECT_EQ(h1, 3.0);
    EXPECT_EQ(h2, 4.0);
    EXPECT_EQ(indic, 7);
}

// The loading test of model 44 on W = SIG:EPST (1e-2 here) and dW =
// SIG:DEPS (1e-3 loading, -1e-3 unloading).
TEST_F(NonlinearElastic, WorkLoadingTest) {
    const Tensor sig = sym(-10, 0, 0), epst = sym(-1e-3, 0, 0);
    const Tensor load = sym(-1e-4, 0, 0), unload = sym(1e-4, 0, 0);
    struct Case {
        const char *what;
        int32_t mode;
        bool loading;
        double wmax, state;
        int32_t idecha;
        double wmax_out, state_out;
        int32_t idecha_out;
    };
    const Case cases[] = {
        {"virgin loading", 0, true, 0, 2, 5, 1e-2, 0, 0},
        {"unloading", 0, false, 2e-2, 0, 0, 2e-2, 1, 1},
        {"reloading", 0, true, 2e-2, 1, 1, 2e-2, 2, 2},
        {"reloading needs a former unloading", 0, true, 2e-2, 0, 1, 2e-2, 1, 1},
        {"W above WMAX without dW > 0: kept", 0, false, 0, 1, 1, 0, 1, 1},
        {"after the step, W at WMAX: virgin", 1, true, 1e-2, 2, 2, 1e-2, 0, 0},
        {"after the step, W elsewhere", 1, true, 3, 0, 2, 3, 2, 2},
        {"after the step, virgin: WMAX follows", 1, true, 3, 1, 0, 1e-2, 0, 0},
    };
    for (const Case &c : cases) {
        double wmax = c.wmax, state = c.state;
        int32_t idecha = c.idecha;
        tstcha(sig, c.loading ? load : unload, epst, state, wmax, idecha, c.mode, 1, 1);
        EXPECT_EQ(idecha, c.idecha_out) << c.what;
        EXPECT_EQ(state, c.state_out) << c.what;
        EXPECT_EQ(wmax, c.wmax_out) << c.what;
    }
    double wmax = 3, state = 2;
    int32_t idecha = 2;
    // dW = 0: three lines on the listing, then the remaining case.
    tstcha(sig, sym(0, 1e-4, 0), epst, state, wmax, idecha, 0, 12, 3);
    EXPECT_NE(screen().find("  DW = ZERO \n                      Numero de l element :    12\n"
                            "                      Numero du point de Gauss :     3\n"),
              std::string::npos)
        << screen();
}

} // namespace
} // namespace voran
