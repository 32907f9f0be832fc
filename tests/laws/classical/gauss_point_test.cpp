// The Gauss-point procedures followed along strain paths at one point
// against closed forms (Von Mises in simple shear, Mohr-Coulomb in triaxial
// compression, Cam-Clay in isotropic compression, the hyperbolic law, the
// unloading modulus of model 44, the phases of model 80, the reinforcements
// of model 43), and the edge cases of the procedures.
#include "laws/classical/criterion_support.hpp"
#include "laws/classical/gauss_point.hpp"
#include "records/laws.hpp"
#include "tests/laws/law_testing.hpp"
#include "tests/laws/point_path.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace voran {
namespace {

using lawtest::expect_tensor;
using lawtest::PointPath;
using lawtest::props;
using lawtest::sym;

constexpr double kDeg = 0.017453292519943295;

double trace(const Tensor &t) { return t(1, 1) + t(2, 2) + t(3, 3); }

// The listing on the screen, for the lines the procedures print.
class PointPaths : public lawtest::StopTest {};

// ---------------------------------------------------------------------------
// Closed forms along strain paths.

// Von Mises without hardening (K = 2, 2G = 800) sheared by steps of
// engineering shear 0.001: tau = 2G gamma until it reaches K, then stays at
// K while the whole shear increment goes into plastic strain.
TEST_F(PointPaths, VonMisesSimpleShearSaturatesAtK) {
    PointPath path(11, props({0, 1000, 0.25, 2}));
    path.initialise();
    for (int32_t n = 1; n <= 20; ++n) {
        path.step(sym(0, 0, 0, 0.0005));
        EXPECT_NEAR(path.stress(1, 2), std::min(0.4 * n, 2.0), 1e-12) << n;
    }
    EXPECT_EQ(path.iplas, 1);
    expect_tensor(path.stress, sym(0, 0, 0, 2.0), 1e-12, "stress");
    // Plastic strain: deviatoric, all of it shear, 0.01 - K/2G = 0.0075.
    expect_tensor(path.epsp, sym(0, 0, 0, 0.0075), 1e-14, "plastic strain");
    EXPECT_EQ(trace(path.epsp), 0.0);
}

// Mohr-Coulomb (c 10, phi 30, psi 10) loaded axially at a confinement of
// 100 with the lateral stresses held: the deviator stops at
// 2 (c cos phi + s3 sin phi)/(1 - sin phi), compression positive.
TEST_F(PointPaths, MohrCoulombTriaxialFailureStress) {
    const double c = 10.0, phi = 30.0 * kDeg, confinement = 100.0;
    const double failure = 2.0 * (c * std::cos(phi) + confinement * std::sin(phi)) / (1.0 - std::sin(phi));
    PointPath path(10, props({0, 20000, 0.3, c, 30, 10}));
    path.stress = sym(-confinement, -confinement, -confinement);
    path.initialise();
    double deviator = 0.0;
    for (int32_t n = 1; n <= 40; ++n) {
        lawtest::triaxial_step(path, -5e-4, confinement);
        EXPECT_NEAR(path.stress(2, 2), -confinement, 1e-10 * confinement) << n;
        deviator = path.stress(2, 2) - path.stress(1, 1);
        EXPECT_LE(deviator, failure * (1.0 + 1e-8)) << n;
    }
    EXPECT_EQ(path.iplas, 1);
    EXPECT_NEAR(deviator, failure, 1e-8 * failure);
    EXPECT_NEAR(path.stress(3, 3), -confinement, 1e-8 * confinement);
}

// Modified Cam-Clay (lambda 0.2, kappa 0.02, M 1.2, e0 1, pc0 100)
// compressed isotropically from p = pc0 in 100 steps: the plastic
// volumetric strain follows (lambda - kappa)/(1 + e0) ln(p/pc0).
TEST_F(PointPaths, CamClayIsotropicCompressionLine) {
    const double lambda = 0.2, kappa = 0.02, e0 = 1.0, pc0 = 100.0;
    PointPath path(18, props({0, 10000, 0.25, lambda, kappa, 1.2, e0, pc0}));
    path.stress = sym(-pc0, -pc0, -pc0);
    path.initialise();
    EXPECT_EQ(path.hv2, pc0); // the preconsolidation pressure of the point
    for (int32_t n = 1; n <= 100; ++n) path.step(sym(-4.5e-4, -4.5e-4, -4.5e-4));
    const double p = -trace(path.stress) / 3.0;
    EXPECT_GT(p, 2.5 * pc0);
    const double expected = (lambda - kappa) / (1.0 + e0) * std::log(p / pc0);
    EXPECT_NEAR(-trace(path.epsp), expected, 0.01 * expected);
    // Isotropic: no deviatoric stress or plastic strain.
    EXPECT_NEAR(path.stress(1, 1) - path.stress(2, 2), 0.0, 1e-9 * p);
    EXPECT_NEAR(path.epsp(1, 1) - path.epsp(3, 3), 0.0, 1e-15);
}

// The Duncan-Coulomb law at a triaxial state (s3 = 100 confinement, s1 =
// 250): Et = (1 - Rf (1 - sin phi)(s1 - s3)/(2c cos phi + 2 s3 sin phi))^2
// K Pa (s3/Pa)^n, and a sub-stepped increment of procedure 2 is elastic with
// it.
TEST_F(PointPaths, HyperbolicTangentModulus) {
    noli.initial_stress = 1;
    const double kh = 500, n = 0.5, pa = 100, rf = 0.9, c = 20, phi = 30 * kDeg, s3 = 100, s1 = 250;
    auto vp = props({0, 0, 0.3, kh, n, pa, rf, c, 30});
    const double q = 1.0 - rf * (1.0 - std::sin(phi)) * (s1 - s3) / (2 * c * std::cos(phi) + 2 * s3 * std::sin(phi));
    const double expected = q * q * kh * pa * std::pow(s3 / pa, n);
    const Tensor sig = sym(-s1, -s3, -s3);
    double e = 0, nu = 0;
    elasnl(sig, vp.view(), 78, 0, e, nu);
    EXPECT_NEAR(e, expected, 1e-12 * expected);
    EXPECT_EQ(nu, 0.3);
    // Plane strain leaves szz out of the principal stresses.
    elasnl(sym(-s1, -s3, -400), vp.view(), 78, 1, e, nu);
    EXPECT_NEAR(e, expected, 1e-12 * expected);
    // One sub-step: the increment is D(Et, nu):DEPS.
    PointPath path(78, props({0, 0, 0.3, kh, n, pa, rf, c, 30}));
    path.stress = sig;
    noli.nsub = 1;
    const Tensor deps = sym(-1e-6, 2e-7, 3e-7, 1e-7);
    path.step(deps);
    Tensor elastic, strain = deps;
    calcon(elastic, strain, expected, 0.3, vp.view(), 78, 0, 1);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(path.stress(k) - sig(k), elastic(k), 1e-11) << k;
}

// Model 44: the group's modulus E = VPROP(2) on virgin loading, the
// unloading modulus EUR = VPROP(7) on unloading and reloading inside the
// criterion, as the work test of procedure 10 classifies each step (W =
// SIG:EPST against its largest virgin value).
TEST_F(PointPaths, UnloadingModulusOfModel44) {
    const double e_unload = 3000, e_load = 1000, nu = 0.25;
    PointPath path(44, props({0, e_load, nu, 1e6, 30, 0, e_unload}));
    path.initialise();
    const double oedometric = (1 - nu) / ((1 + nu) * (1 - 2 * nu));
    // Virgin loading, virgin loading, unloading, reloading, virgin again.
    const double steps[] = {-1e-4, -1e-4, 5e-5, -5e-5, -1e-4};
    const double moduli[] = {e_load, e_load, e_unload, e_unload, e_load};
    for (int32_t k = 0; k < 5; ++k) {
        const double before = path.stress(1, 1);
        path.step(sym(steps[k], 0, 0));
        EXPECT_NEAR((path.stress(1, 1) - before) / steps[k], moduli[k] * oedometric, 1e-9 * e_unload) << k;
    }
    EXPECT_EQ(path.hv3, 0.0); // virgin loading again
}

// Procedure 10 classifies each point by its own loading state: a point
// whose work does not move (dW = 0) keeps its own virgin state, whatever the
// previous point left in the shared word.
TEST_F(PointPaths, Model44KeepsThePointsOwnLoadingState) {
    PointPath path(44, props({0, 1000, 0.25, 1e6, 30, 0, 3000}));
    noli.idecha = 1; // left by an unloading point
    path.step(sym(-1e-4, 0, 0));
    EXPECT_NEAR(path.stress(1, 1) / -1e-4, 1000 * 0.75 / (1.25 * 0.5), 1e-9);
    EXPECT_EQ(noli.idecha, 0);
    EXPECT_EQ(path.iplas, 1); // set by the dispatcher for every code but 0
    // The work did not move (SIG = 0): the test says so on the listing.
    EXPECT_NE(screen().find("                      DW = ZERO \n"
                            "                      Numero de l element :     0\n"
                            "                      Numero du point de Gauss :     0\n"),
              std::string::npos)
        << screen();
}

// Model 80, two phases beyond the initial one: pure shear by steps of
// engineering shear 0.01 (2G0 = 800, 2G1 = 500/1.3, 2G2 = 100/1.3) with
// thresholds sqrt(J2) = 10 and 20.  A step that crosses a threshold moves
// to it with the fraction of seuils and ends with the next phase's moduli.
TEST_F(PointPaths, PiecewiseElasticityChangesModulusAtEachThreshold) {
    PointPath path(80, props({0, 1000, 0.25, 2, 500, 0.3, 10, 0, 100, 0.3, 20, 0}));
    const double g0 = 800 * 0.005, g1 = 500 / 1.3 * 0.005, g2 = 100 / 1.3 * 0.005; // tau per step
    std::vector<double> expected;
    double tau = 0.0;
    for (int32_t n = 1; n <= 12; ++n) {
        const double trial = tau + (tau < 10 ? g0 : tau < 20 ? g1 : g2);
        if (tau < 10 && trial > 10) {
            tau = 10 + (1 - (10 - tau) / g0) * g1; // crossing fraction (10 - tau)/g0
        } else if (tau >= 10 && tau < 20 && trial > 20) {
            tau = 20 + (1 - (20 - tau) / g1) * g2;
        } else {
            tau = trial;
        }
        path.step(sym(0, 0, 0, 0.005));
        EXPECT_NEAR(path.stress(1, 2), tau, 1e-12) << n;
        EXPECT_EQ(path.hv1, tau > 20 ? 2.0 : tau > 10 ? 1.0 : 0.0) << n;
    }
    // Unloading below both thresholds: back to phase 0 at once, with the
    // moduli of the stored phase for that step.
    const double before = path.stress(1, 2);
    path.step(sym(0, 0, 0, -0.75 * before / (100 / 1.3)));
    EXPECT_NEAR(path.stress(1, 2), 0.25 * before, 1e-12);
    EXPECT_EQ(path.hv1, 0.0);
}

// Model 43 (2D plane strain): one reinforcement along x of stiffness factor
// H = 2000, K = 1000, strength 5 (tensile limit T = H S/K = 10) and
// compressive ratio 0.5 (C = 5).  Its stress follows H e between -C and T;
// the excess goes into its plastic strain.
TEST_F(PointPaths, ReinforcementStressCapsAtItsLimits) {
    std::vector<double> vp(24, 0.0);
    vp[1] = 10000, vp[2] = 0.25, vp[3] = 1e6, vp[4] = 30, vp[5] = 0; // Drucker-Prager far away
    vp[8] = 1000, vp[10] = 5, vp[11] = 0.5;                          // K1, S1, eta1
    PointPath path(43, lawtest::props_of(vp), 2, 1);
    path.ren(1) = 1, path.ren(2) = 0, path.ren(3) = 0, path.ren(4) = 2000;
    const double strains[] = {2e-3, 2e-3, 2e-3, -4e-3, -4e-3, -4e-3, 1e-3};
    double s = 0, p = 0;
    for (double e : strains) {
        s += 2000 * e;
        if (s > 10) p += (s - 10) / 2000, s = 10;
        if (s < -5) p += (s + 5) / 2000, s = -5;
        path.step(sym(e, 0, 0));
        EXPECT_NEAR(path.hv1, s, 1e-12);
        EXPECT_NEAR(path.hv2, p, 1e-15);
    }
    EXPECT_EQ(path.hv3, 0.0); // no second direction
    EXPECT_EQ(path.hv4, 0.0);
}


// ---------------------------------------------------------------------------
// Two surfaces (procedure 1).

// Cambou's model gives its gradients on the stress counted positive in
// compression; the procedure turns its step to the tension-positive frame,
// so that the return brings the stress back toward the deviatoric surface
// and the plastic strain follows the outward normal of the stress.
TEST_F(PointPaths, CambouReturnMovesTheStressBackToItsSurface) {
    auto vp = props({0, 5e7, 0.3, 0.5, 0, 5e3, 0, 0.5, 1, 0.3, 0.01, 100, 1, 0.1, 0.2});
    PointPath path(28, vp);
    path.stress = sym(-2e5, -2e5, -2e5);
    path.initialise();
    // The strain that takes the stress elastically to (-3e5, -1e5, -1e5):
    // p = 5e5/3 below Q = 2e5, beyond the deviatoric surface.
    const Tensor trial = sym(-3e5, -1e5, -1e5);
    Tensor deps, change = sym(-1e5, 1e5, 1e5);
    calcon(change, deps, 5e7, 0.3, vp.view(), 28, 0, 2);
    // Surface 1 of the model at SIG from a copy of a point's state.
    struct Surface1 {
        Mat6 df6, dg6;
        double f1 = 0.0, dlam1 = 0.0;
    };
    const auto surface = [&](const Tensor &sig, Ecl1 state, double pa, double pb, int32_t mode) {
        Surface1 r;
        double f2 = 0, dl2 = 0, h1 = 0, h2 = 0, pref = 0, spare = 0;
        critsc(sig, Tensor{}, r.df6, r.dg6, vp.view(), r.f1, f2, pa, pb, r.dlam1, dl2, h1, h2, pref, spare,
               path.kprop.view(), mode, state.word.view());
        return r;
    };
    // The step of the criterion at the trial stress, from the state before.
    const Surface1 step = surface(trial, path.kinematic, path.hv1, path.hv2, 1);
    const GaussPoint p = path.step(deps);
    expect_tensor(p.sig0, trial, 1e-6, "prediction");
    const Tensor df1 = law::block(step.df6, 1), dg1 = law::block(step.dg6, 1);
    ASSERT_GT(step.dlam1, 0.0);
    // The plastic strain, tension positive, is -DLAM1 DG1.
    expect_tensor(path.epsp, law::scaled(-step.dlam1, dg1), 1e-15, "plastic strain");
    // The stress correction lowers F1 of the hardened surface by the order
    // of DLAM1 DF1:C:DG1 (the surface has moved and turned with the step); a
    // return the wrong way would raise it.
    const double f_trial = surface(trial, path.kinematic, path.hv1, path.hv2, 0).f1;
    const double f_after = surface(path.stress, path.kinematic, path.hv1, path.hv2, 0).f1;
    const double drop = step.dlam1 * lawtest::isotropic_product(df1, dg1, 5e7, 0.3);
    ASSERT_GT(drop, 0.0);
    EXPECT_GT(f_trial - f_after, 0.5 * drop) << f_trial << " " << f_after;
    EXPECT_LT(f_trial - f_after, 2.0 * drop) << f_trial << " " << f_after;
}


// Lade's two surfaces along a drained triaxial compression (stresses in Pa,
// from an all-round 1e5 with the start's surfaces through it): each one-pass
// step leaves the stress on both surfaces to its linearisation, both
// plastic works grow, the stress ratio rises toward the expansive peak h1
// and nothing is NaN.  C 1e-3, rho 1.5, Pa 1e5, m 0.1, h1 30, S3 1e5, Sc
// 0.2, Rc -1, Tc 0.5 (eta2 = 0.2 fp - 0.5: the expansive flow does positive
// work from the axis on), alpha 1.5, beta_l 0, Pe 0.05, Le 1.
TEST_F(PointPaths, LadeTriaxialCompressionStaysOnBothSurfaces) {
    const auto vp = props({0, 5e7, 0.3, 1e-3, 1.5, 1e5, 0.1, 30, 1e5, 0.2, -1, 0.5, 1.5, 0, 0.05, 1});
    PointPath path(31, vp);
    const double confinement = 1e5;
    path.stress = sym(-confinement, -confinement, -confinement);
    path.initialise();
    ASSERT_GT(path.hv1, 0.0);
    ASSERT_GT(path.hv2, 0.0);
    const auto values = [&](const Tensor &sig) {
        Mat6 df6, dg6;
        double f1 = 0, f2 = 0, pa = path.hv1, pb = path.hv2, d1 = 0, d2 = 0, h1 = 0, h2 = 0, pref = 0, spare = 0;
        critsc(sig, Tensor{}, df6, dg6, path.vprop.view(), f1, f2, pa, pb, d1, d2, h1, h2, pref, spare,
               path.kprop.view(), 0, path.kinematic.word.view());
        return std::pair{f1, f2};
    };
    double wc = path.hv1, wp = path.hv2, level = 0.0;
    for (int k = 1; k <= 200; ++k) {
        lawtest::triaxial_step(path, -1e-4, confinement);
        const Tensor &sig = path.stress;
        for (int32_t i = 1; i <= 9; ++i) ASSERT_TRUE(std::isfinite(sig(i))) << k;
        EXPECT_NEAR(sig(2, 2), -confinement, 1e-4 * confinement) << k;
        EXPECT_GE(path.hv1, wc) << k;
        EXPECT_GE(path.hv2, wp) << k;
        wc = path.hv1;
        wp = path.hv2;
        const auto [f1, f2] = values(sig);
        const double squares = contract(sig, sig);
        EXPECT_LT(std::abs(f1), 5e-3 * squares) << k;
        const double i1 = sig(1, 1) + sig(2, 2) + sig(3, 3);
        const double det = sig(1, 1) * sig(2, 2) * sig(3, 3);
        const double now = (i1 * i1 * i1 / det - 27) * std::pow(i1 / -1e5, 0.1);
        EXPECT_LT(std::abs(f2), 3e-2 * now + 0.02) << k;
        EXPECT_GT(now, level) << k;
        EXPECT_LT(now, 30.0) << k;
        level = now;
    }
    EXPECT_GT(path.hv2, 100 * 0.1);
    EXPECT_LT(path.stress(1, 1), -3e5);
}

// ---------------------------------------------------------------------------
// Edge cases of the procedures.

Tensor sum(const Tensor &a, const Tensor &b) { return PointPath::law_sum(a, b); }

Tensor elastic(const Tensor &deps, double e, double nu) {
    Tensor sig, strain = deps;
    calcon(sig, strain, e, nu, FView<double>(), 1, 0, 1);
    return sig;
}

// Model 90 through procedure 3: the power law of its VPROP(4) to VPROP(9)
// (here constant, E = 800 and nu = 0.2) and the Mohr-Coulomb criterion of
// its VPROP(11) to VPROP(13) (c = 1000, far away): the step is elastic,
// SIG = SIG0 + D(800, 0.2):DEPS, whatever the E of VPROP(2).
TEST_F(PointPaths, NonLinearElasticModel90KeepsItsModuliAndItsCriterion) {
    PointPath path(90, props({0, 30000, 0.3, 800, 0, 1, 0.2, 0, 1, 0, 1000, 30, 10}));
    path.stress = sym(-10, -10, -10);
    path.initialise();
    const Tensor deps = sym(-1e-3, 0, 0);
    path.step(deps);
    expect_tensor(path.stress, sum(sym(-10, -10, -10), elastic(deps, 800, 0.2)), 1e-9, "stress");
    expect_tensor(path.epsp, Tensor{}, 0.0, "plastic strain");
}

// Model 91 of constant moduli (Eo 1e4, A = 0, NUo 0.3; the group's E 3e4
// is not its elasticity) and the hardening of model 21 from VPROP(11) (phi
// 30, psi 10, A 2e4, B 10) is model 21: one step well past the surface, in
// one sub-step and in ten, ends on the surface with model 21's stress,
// plastic strain and hardening.  (Its strain-driven multiplier left the
// stress outside, with the hardening of criterion 21's own multiplier.)
TEST_F(PointPaths, Model91OfConstantModuliIsModel21) {
    iterlo.tol = 1e-12;
    const Tensor deps = sym(1e-2, 5e-3, -4e-2);
    PointPath coulomb(21, props({0, 1e4, 0.3, 0, 30, 10, 2e4, 10}));
    coulomb.plas.imet = 2;
    coulomb.plas.niter = 100;
    coulomb.stress = sym(-100, -100, -100);
    coulomb.initialise();
    coulomb.step(deps);
    ASSERT_GT(coulomb.hv2, 1e-4); // plastic
    for (int32_t nsub : {1, 10}) {
        SCOPED_TRACE(nsub);
        noli.nsub = nsub;
        PointPath power(91, props({0, 3e4, 0.3, 1e4, 0, 1, 0.3, 0, 0, 0, 0, 30, 10, 2e4, 10}));
        power.plas.imet = 2;
        power.plas.niter = 100;
        power.stress = sym(-100, -100, -100);
        power.initialise();
        power.step(deps);
        // The path in parts of a fixed flow and a hardening linear in the
        // multiplier gives one step's answer.
        expect_tensor(power.stress, coulomb.stress, 1e-8 * 500, "stress");
        expect_tensor(power.epsp, coulomb.epsp, 1e-9 * 0.04, "plastic strain");
        EXPECT_NEAR(power.hv2, coulomb.hv2, 1e-9 * coulomb.hv2);
    }
    noli.nsub = 10;
}

// An elastic model through procedure 0: SIG = SIG0 + D:DEPS, the history
// values untouched.
TEST_F(PointPaths, ElasticModelOfProcedure0) {
    PointPath path(1, props({0, 1000, 0.25}));
    path.stress = sym(1, 2, 3, 4);
    path.hv1 = 7;
    path.hv2 = 8;
    const Tensor deps = sym(1e-3, -2e-3, 5e-4, 1e-4, 2e-4, 3e-4);
    path.step(deps);
    expect_tensor(path.stress, sum(sym(1, 2, 3, 4), elastic(deps, 1000, 0.25)), 1e-13, "stress");
    EXPECT_EQ(path.hv1, 7.0);
    EXPECT_EQ(path.hv2, 8.0);
    EXPECT_EQ(path.iplas, 0);
}

// Von Mises with 2G = 1024 and K = 1: a shear strain of 1/1024 puts the
// prediction exactly on the criterion (F = 0), which is elastic; a little
// more is plastic.
TEST_F(PointPaths, CriterionAtExactlyZeroIsElastic) {
    PointPath path(11, props({0, 1280, 0.25, 1}));
    path.initialise();
    path.step(sym(0, 0, 0, 1.0 / 1024));
    EXPECT_EQ(path.stress(1, 2), 1.0);
    EXPECT_EQ(path.iplas, 0);
    EXPECT_EQ(path.epsp.v, Tensor{}.v);
    path.step(sym(0, 0, 0, 1.0 / 1024));
    EXPECT_EQ(path.iplas, 1);
    EXPECT_NEAR(path.stress(1, 2), 1.0, 1e-15);
}

// Model 66 has no criterion, so no value: its points stay elastic.
TEST_F(PointPaths, ModelWithoutCriterionIsElastic) {
    PointPath path(66, props({0, 1000, 0.25, 0.1, 0.2}));
    path.initialise();
    const Tensor deps = sym(1e-2, 0, 0, 5e-3);
    path.step(deps);
    expect_tensor(path.stress, elastic(deps, 1000, 0.25), 1e-12, "stress");
    EXPECT_EQ(path.iplas, 0);
    EXPECT_EQ(path.epsp.v, Tensor{}.v);
}

// Cam-Clay pushed well past its surface: F after the correction, evaluated
// with the state the correction left.
struct CamClayReturn {
    Tensor sig, epsp;
    double f_after = 0.0;
};

CamClayReturn cam_clay_return(int32_t pil, int32_t niter, double tol) {
    iterlo.pil = pil;
    iterlo.tol = tol;
    PointPath path(18, props({0, 10000, 0.25, 0.2, 0.02, 1.2, 1.0, 100}));
    path.plas.niter = niter;
    path.stress = sym(-100, -100, -100);
    path.initialise();
    path.step(sym(-2e-2, 5e-3, 5e-3));
    CamClayReturn r{path.stress, path.epsp};
    Tensor df, dg;
    double pa = path.hv2, pb = path.hv1, dlam = 0.0;
    criter(path.stress, path.epsp, df, dg, path.vprop.view(), r.f_after, pa, dlam, pb, path.kprop.view(), 3, 0);
    return r;
}

// One pass without PIL; with PIL the passes go on until TOL F0 > F, at most
// NITER of them and at least one.
TEST_F(PointPaths, PlasticCorrectionPasses) {
    const CamClayReturn once = cam_clay_return(0, 100, 1e-12);
    EXPECT_GT(std::abs(once.f_after), 1.0);
    for (int32_t niter : {-3, 0, 1}) {
        const CamClayReturn r = cam_clay_return(1, niter, 1e-12);
        EXPECT_EQ(r.sig.v, once.sig.v) << niter;
        EXPECT_EQ(r.epsp.v, once.epsp.v) << niter;
    }
    const CamClayReturn twice = cam_clay_return(1, 2, 1e-12);
    EXPECT_LT(std::abs(twice.f_after), std::abs(once.f_after));
    const CamClayReturn converged = cam_clay_return(1, 100, 1e-12);
    EXPECT_LT(std::abs(converged.f_after), 1e-6 * std::abs(once.f_after));
    // A tolerance no pass can meet: NITER passes, the last one kept.
    const CamClayReturn bounded = cam_clay_return(1, 7, -1e300);
    const CamClayReturn seven = cam_clay_return(1, 7, 1e-300);
    EXPECT_EQ(bounded.sig.v, seven.sig.v);
}

// In 2D plane stress under IMET = 2 the correction is iterated: the
// procedures set PIL; the first-axis state 5 only for procedure 0.
TEST_F(PointPaths, PlaneStressIteratesTheCorrection) {
    struct Case {
        int32_t imod, inat, imet, ndim, pil;
    };
    const Case cases[] = {{11, 3, 2, 2, 1}, {11, 5, 2, 2, 1}, {44, 5, 2, 2, 0}, {44, 3, 2, 2, 1},
                          {11, 3, 1, 2, 0}, {11, 1, 2, 2, 0}, {43, 3, 2, 2, 1}};
    for (const Case &c : cases) {
        iterlo.pil = 0;
        PointPath path(c.imod, props({0, 1000, 0.25, 1e6, 30, 0, 1000}), c.ndim, c.inat);
        path.plas.imet = c.imet;
        path.step(sym(1e-4, 0, 0));
        EXPECT_EQ(iterlo.pil, c.pil) << c.imod << " " << c.inat << " " << c.imet;
    }
}

// A plane-stress point of Von Mises without hardening (sigma_y = sqrt 3 K
// = 100, E = 1000, nu = 0.3) strained well past yield in one step (eps_xx
// 0.3, eps_yy 0.1, gamma_xy 0.2): under every method the corrected stress
// lies on the plane-stress surface sqrt(sxx^2 - sxx syy + syy^2 + 3 sxy^2)
// = sigma_y with szz = 0 (one pass of the 3D return and the fix of szz
// would leave it outside).
TEST_F(PointPaths, PlaneStressCorrectionEndsOnTheSurfaceUnderEveryMethod) {
    for (const int32_t imet : {1, 2, 11, 101}) {
        SCOPED_TRACE(imet);
        iterlo.pil = 0;
        iterlo.tol = 1e-8;
        PointPath path(11, props({0, 1000, 0.3, 100 / std::sqrt(3.0)}), 2, 3);
        path.plas.imet = imet;
        path.plas.niter = 100;
        const GaussPoint p = path.step(sym(0.3, 0.1, 0, 0.1));
        const double sx = p.sig(1, 1), sy = p.sig(2, 2), t = p.sig(1, 2);
        EXPECT_NEAR(std::sqrt(sx * sx - sx * sy + sy * sy + 3 * t * t), 100.0, 1e-4);
        EXPECT_EQ(p.sig(3, 3), 0.0);
        EXPECT_EQ(path.iplas, 1);
    }
    iterlo.pil = 0;
}

// A plane-stress point of Von Mises (sigma_y 150, E 1e4, nu 0.3) held
// across (eps_yy = 0) and stretched along x in one step from rest, far past
// its yield: under the tangent method and the methods above 100 the
// return is that of the plane-stress law, sigma = (I + dl D P)^-1 trial on
// the surface (P the gradient's matrix, D the plane-stress elasticity; dl by
// bisection here), whose syy stays below sigma_y / sqrt 3 however large the
// step.  The 3D return with the elastic fix of szz, repeated, ended near
// the equibiaxial state (syy 135 at eps 0.1, 150 at eps 1); the
// initial-stress method keeps it for its corrections.
TEST_F(PointPaths, PlaneStressReturnOfALargeStepIsThePlaneStressLaws) {
    const double e = 1e4, nu = 0.3, sy = 150.0, c = e / (1 - nu * nu);
    iterlo.pil = 0;
    iterlo.tol = 1e-8;
    for (const double strain : {0.02, 0.1, 1.0}) {
        // The closest point: (I + dl D P) s = trial with P = [2 -1; -1 2].
        const double t1 = c * strain, t2 = c * nu * strain;
        const auto closest = [&](double dl) {
            const double a11 = 1 + dl * c * (2 - nu), a12 = dl * c * (2 * nu - 1), a21 = dl * c * (2 * nu - 1),
                         a22 = 1 + dl * c * (2 - nu);
            const double det = a11 * a22 - a12 * a21;
            return std::array<double, 2>{(a22 * t1 - a12 * t2) / det, (a11 * t2 - a21 * t1) / det};
        };
        const auto f = [&](double dl) {
            const std::array<double, 2> s = closest(dl);
            return std::sqrt(s[0] * s[0] - s[0] * s[1] + s[1] * s[1]) - sy;
        };
        double lo = 0.0, hi = 1e-8;
        while (f(hi) > 0) hi *= 2;
        for (int k = 0; k < 200; ++k) (f((lo + hi) / 2) > 0 ? lo : hi) = (lo + hi) / 2;
        const std::array<double, 2> want = closest(hi);
        ASSERT_LT(want[1], sy / std::sqrt(3.0));
        for (const int32_t imet : {2, 101}) {
            SCOPED_TRACE(::testing::Message() << "eps " << strain << " method " << imet);
            PointPath path(11, props({0, e, nu, sy / std::sqrt(3.0)}), 2, 3);
            path.plas.imet = imet;
            path.plas.niter = 100;
            const GaussPoint p = path.step(sym(strain, 0, 0));
            EXPECT_NEAR(p.sig(1, 1), want[0], 1e-8 * sy);
            EXPECT_NEAR(p.sig(2, 2), want[1], 1e-8 * sy);
            EXPECT_EQ(p.sig(3, 3), 0.0);
            EXPECT_NEAR(p.sig(1, 2), 0.0, 1e-12 * sy);
            // The plastic strain of the flow at the stress it ends at.
            const double q = std::sqrt(want[0] * want[0] - want[0] * want[1] + want[1] * want[1]);
            const double n1 = (2 * want[0] - want[1]) / (2 * q), n2 = (2 * want[1] - want[0]) / (2 * q);
            EXPECT_NEAR(p.epsp(2, 2) / p.epsp(1, 1), n2 / n1, 1e-8);
            EXPECT_NEAR(p.epsp(3, 3), -p.epsp(1, 1) - p.epsp(2, 2), 1e-12);
        }
    }
    iterlo.pil = 0;
}

// A fibre (first-axis state 5 in 2D) of Von Mises without hardening
// (sigma_y = sqrt 3 K = 100, E = 1000) stretched to three times its yield
// strain in one step: the corrected stress is sigma_y whatever the method
// and Poisson's ratio (one pass of the correction would leave
// sigma_y + (trial - sigma_y)(1 - 2 nu)/3).  Under IMET 101 the storing
// pass (75) records the plastic strain of every pass, as IMET 1 does.
TEST_F(PointPaths, FibreCorrectionEndsOnTheYieldStressUnderEveryMethod) {
    for (const double nu : {0.0, 0.2, 0.3}) {
        Tensor accumulated;
        for (const int32_t imet : {1, 2, 11, 101}) {
            SCOPED_TRACE(::testing::Message() << "nu " << nu << " imet " << imet);
            iterlo.pil = 0;
            iterlo.tol = 1e-8;
            PointPath path(11, props({0, 1000, nu, 100 / std::sqrt(3.0)}), 2, 5);
            path.plas.imet = imet;
            path.plas.niter = 100;
            const GaussPoint p = path.step(sym(0.3, -nu * 0.3, -nu * 0.3));
            EXPECT_NEAR(p.sig(1, 1), 100.0, 1e-5);
            for (int32_t k : {2, 3, 4, 5, 6, 7, 8, 9}) EXPECT_EQ(p.sig(k), 0.0) << k;
            EXPECT_EQ(path.iplas, 1);
            if (imet == 1) accumulated = p.epsp;
            EXPECT_GT(p.epsp(1, 1), 0.0);
            for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(p.epsp(k), accumulated(k), 1e-12) << k;
        }
    }
    iterlo.pil = 0;
}

// Procedure 0 under IMET > 100: SIG0 keeps the start stress; under option
// code 75 it takes the corrected stress and EPSP adds the step's plastic
// strain to its entry value, under any other code EPSP stays as it came.
TEST_F(PointPaths, LateUpdateOfProcedure0) {
    auto vp = props({0, 1000, 0.25, 2});
    auto kp = lawtest::kprops(11, 0);
    Plas plas;
    plas.imet = 101;
    for (int32_t icod : {75, 74}) {
        GaussPoint p;
        p.sig0 = sym(0, 0, 0, 1.5);
        p.epsp = sym(0, 0, 0, 1e-3);
        p.deps = sym(0, 0, 0, 2e-3); // trial tau = 3.1 > K = 2
        int32_t iplas = 0;
        const Rgdt rgdt{icod, 0, 0};
        integrate_point(0, p, vp.view(), kp.view(), 3, 1, rgdt, plas, iplas);
        EXPECT_NEAR(p.sig(1, 2), 2.0, 1e-14);
        EXPECT_EQ(iplas, 1);
        if (icod == 75) {
            EXPECT_EQ(p.sig0.v, p.sig.v);
            expect_tensor(p.epsp, sym(0, 0, 0, 1e-3 + 1.1 / 800), 1e-15, "EPSP");
        } else {
            EXPECT_EQ(p.sig0.v, sym(0, 0, 0, 1.5).v);
            EXPECT_EQ(p.epsp.v, sym(0, 0, 0, 1e-3).v);
        }
    }
}

// Model 95 (Nova elasticity with the Nova 1982 criterion, pc0 0): the
// reference pressure that the tangent pass sets (PB, the point's HV1) is the
// one the plastic corrections harden from, step after step: pc = PB
// exp((D eps_d - eps_v)/(L - B0)).
TEST_F(PointPaths, NovaReferencePressureIsCarriedBetweenCalls) {
    noli.nsub = 2;
    // B0 0.01, P5 0.005, m 0.5, L 0.05, D 0.1, Mm 1, mu 0.5, pc0 0.
    PointPath path(95, props({0, 1000, 0.25, 0.01, 0.005, 0.5, 0.05, 0.1, 1.0, 0.5, 0}));
    path.stress = sym(-100, -100, -100);
    path.initialise();
    EXPECT_NEAR(path.hv2, 100.0, 1e-12);
    EXPECT_NEAR(path.hv1, 100.0, 1e-12);
    for (int n = 0; n < 3; ++n) {
        path.step(sym(-2e-3, -2e-3, -2e-3));
        EXPECT_NEAR(path.hv1, 100.0, 1e-12) << n;
        double ed = 0.0, ev = trace(path.epsp);
        {
            double q = 0, m = 0, i2 = 0, i3 = 0;
            invari(q, m, i2, i3, path.epsp);
            ed = 2.0 / std::sqrt(3.0) * q;
        }
        ASSERT_LT(ev, 0.0) << n; // the point is plastic
        EXPECT_NEAR(path.hv2, 100.0 * std::exp((0.1 * ed - ev) / (0.05 - 0.01)), 1e-9 * path.hv2) << n;
    }
}

// Procedures 2, 3 and 4 with NSUB at 0 or below: SIG := SIG0, no increment.
TEST_F(PointPaths, NoSubStepsNoIncrement) {
    const Tensor sig0 = sym(-100, -120, -80, 10), current = sym(-1, -2, -3);
    for (int32_t imod : {76, 90, 96}) {
        for (int32_t nsub : {0, -2}) {
            noli.nsub = nsub;
            PointPath path(imod, props({0, 1000, 0.25, 100, 0.1, 0.5, 0.3, 0.1, 0.2, 0.5, 10, 30, 0}));
            GaussPoint p = path.point(sym(1e-3, 2e-3, -1e-3));
            p.sig0 = sig0;
            p.sig = current;
            path.run(p, 1);
            EXPECT_EQ(p.sig.v, sig0.v) << imod << " " << nsub;
            EXPECT_EQ(p.sig0.v, sig0.v) << imod << " " << nsub;
        }
    }
}

// Codes 5 (models 83, 100), 8 (51 to 53, 89) and 9 (60, 61, 94), and
// procedure 2 for a model without a law of its own (84 to 87), leave SIG as
// it came in; model 88 computes.
TEST_F(PointPaths, ProceduresWithoutEffect) {
    const Tensor sig0 = sym(-100, -120, -80, 10), current = sym(-1, -2, -3, 4);
    for (int32_t imod : {83, 100, 51, 89, 60, 94}) {
        PointPath path(imod, props({0, 1000, 0.25, 1, 2, 3}));
        GaussPoint p = path.point(sym(1e-3, 2e-3, -1e-3));
        p.sig0 = sig0;
        p.sig = current;
        path.run(p, 1);
        EXPECT_EQ(p.sig.v, current.v) << imod;
        EXPECT_EQ(path.iplas, 1) << imod;
    }
    for (int32_t imod = 84; imod <= 87; ++imod) {
        PointPath path(imod, props({0, 1000, 0.25}));
        path.stress = sig0;
        path.step(sym(1e-3, 2e-3, -1e-3));
        EXPECT_EQ(path.stress.v, sig0.v) << imod;
    }
}

// Model 88: EPSP accumulates the total strain; SIG = C:EPSP - (beta/3) C:I
// with beta = Ka sqrt(J2) + Kb p + Kc det of C:EPSP.
TEST_F(PointPaths, DilatantElasticity) {
    PointPath path(88, props({0, 1000, 0.25, 0.1, 0.2, 1e-4}));
    const Tensor e1 = sym(1e-3, -2e-3, 5e-4, 1e-3), e2 = sym(-2e-3, 1e-3, 0, 0, 5e-4);
    path.step(e1);
    path.step(e2);
    expect_tensor(path.epsp, sum(e1, e2), 1e-18, "total strain");
    const Tensor s = elastic(sum(e1, e2), 1000, 0.25), r = elastic(sym(1, 1, 1), 1000, 0.25);
    double q = 0, p = 0, i2 = 0, det = 0;
    invari(q, p, i2, det, s);
    const double beta = 0.1 * q + 0.2 * p + 1e-4 * det;
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(path.stress(k), s(k) - beta / 3 * r(k), 1e-14) << k;
}

// Model 49: two parameter records of Cam-Clay, (lambda, kappa, M) =
// (0.2, 0.02, 1.2) and (0.2, 0.03, 1.0); the larger criterion value is
// corrected; NITER = 0 makes no pass but flags the exceedance.
FArray<double> model49() { return props({0, 10000, 0.25, 0.2, 0.02, 0.03, 1.2, 1.0}); }

TEST_F(PointPaths, TwoParameterSetsOfModel49) {
    iterlo.tol = 1e-6;
    for (int32_t niter : {0, 5}) {
        duvu.exceeded = 0;
        PointPath path(49, model49());
        path.plas.niter = niter;
        path.stress = sym(-100, -100, -100);
        path.initialise();
        EXPECT_EQ(path.hv2, 100.0); // pc through the stress
        const double hv1 = path.hv1, hv2 = path.hv2;
        const Tensor deps = sym(-8e-3, 4.5e-3, 4.5e-3);
        const Tensor trial = sum(path.stress, elastic(deps, 10000, 0.25));
        path.step(deps);
        EXPECT_EQ(duvu.exceeded, 1);
        if (niter == 0) {
            EXPECT_EQ(path.stress.v, trial.v);
            EXPECT_EQ(path.hv1, hv1);
            EXPECT_EQ(path.hv2, hv2);
            continue;
        }
        // Record A (M = 1.0) has the larger value: it is the one brought back.
        auto f_of = [&](const Tensor &sig, std::initializer_list<double> set) {
            auto vp = props(set);
            lawtest::CriterCall c;
            c.pa = path.hv2;
            c.pb = path.hv1;
            lawtest::call_criter(c, vp, 49, sig, 0);
            return c.f;
        };
        const double fa_trial = f_of(trial, {0, 10000, 0.25, 0.2, 0.03, 1.0, 0});
        const double fb_trial = f_of(trial, {0, 10000, 0.25, 0.2, 0.02, 1.2, 0});
        ASSERT_GT(fa_trial, fb_trial);
        EXPECT_LT(std::abs(f_of(path.stress, {0, 10000, 0.25, 0.2, 0.03, 1.0, 0})), 0.01 * fa_trial);
    }
}

// Two different records with equal criterion values: the corner of the two
// surfaces, which the law does not treat.  A deviatoric step from the
// isotropic -100 keeps p = pc = 100, where F = q^2 for both records.
TEST_F(PointPaths, Model49WithEqualValuesStops) {
    PointPath path(49, model49());
    path.stress = sym(-100, -100, -100);
    path.initialise();
    EXPECT_EQ(voran::testing::exit_status_of([&] { path.step(sym(-8e-3, 4e-3, 4e-3)); }), 1);
    EXPECT_NE(screen().find("CRIT1 = CRIT2 : corner regime not expected"), std::string::npos) << screen();
    EXPECT_NE(screen().find(" STOP in CSTEF2, IERRVQ = 511"), std::string::npos);
}

// Model 49 compressed isotropically from p = pc = 100 in ten steps, records
// (lambda, kappa, M) B = (0.1, 0.02, 1.2) and A = (0.1, 0.03, 1.0): beyond
// pc the record of the larger M has the larger value, and the surface
// through the stress fixes the plastic volume change, -tr(EPSP) = (lambda
// - kappa_B) ln(p/100) (the records' void ratio is 0), at every step.  (The
// plastic strain was taken as -lambda kappa DLAM/2G DG: a dilation, pc
// fell and the stress went back to the surface it left.)
TEST_F(PointPaths, Model49IsotropicCompressionLine) {
    iterlo.tol = 1e-10;
    PointPath path(49, props({0, 10000, 0.25, 0.1, 0.02, 0.03, 1.2, 1.0}));
    path.plas.niter = 100;
    path.stress = sym(-100, -100, -100);
    path.initialise();
    const double k = 10000 / (3 * (1 - 2 * 0.25));
    for (int32_t n = 1; n <= 10; ++n) {
        path.step(sym(-2e-3, -2e-3, -2e-3));
        // p - 100 = K (0.006 n - 0.08 ln(p/100)), by bisection.
        double lo = 100.0, hi = 100.0 + k * 0.006 * n;
        for (int32_t i = 0; i < 200; ++i) {
            const double mid = (lo + hi) / 2;
            (mid - 100.0 < k * (0.006 * n - 0.08 * std::log(mid / 100.0)) ? lo : hi) = mid;
        }
        const double p = -trace(path.stress) / 3.0;
        EXPECT_NEAR(p, lo, 1e-8 * lo) << n;
        const double expected = 0.08 * std::log(p / 100.0);
        EXPECT_NEAR(-trace(path.epsp), expected, 1e-8 * expected) << n;
        EXPECT_NEAR(path.hv2, p, 1e-6 * p) << n; // pc on the stress
        EXPECT_NEAR(path.stress(1, 1) - path.stress(3, 3), 0.0, 1e-9 * p) << n;
    }
}

// Two equal records are one surface: model 49 is then modified Cam-Clay
// with pc through the start stress and the void ratio 0 (model 18's reals
// lambda, kappa, M, e0 = 0, pc0 = 0), on a step of the tangent method
// (returned from the start) and one of the initial-stress method.
TEST_F(PointPaths, Model49WithEqualRecordsIsCamClay) {
    iterlo.tol = 1e-10;
    for (int32_t imet : {2, 1}) {
        SCOPED_TRACE(imet);
        PointPath two(49, props({0, 6000, 0.3, 0.1, 0.02, 0.02, 1.0, 1.0}));
        PointPath one(18, props({0, 6000, 0.3, 0.1, 0.02, 1.0, 0.0, 0.0}));
        for (PointPath *p : {&two, &one}) {
            p->plas.imet = imet;
            p->plas.niter = 100;
            iterlo.pil = imet == 1 ? 1 : 0; // procedure 0 iterates its passes too
            p->stress = sym(-100, -100, -100);
            p->initialise();
            p->step(sym(3e-3, 3e-3, -2e-2));
        }
        expect_tensor(two.stress, one.stress, 1e-9 * 130, "stress");
        expect_tensor(two.epsp, one.epsp, 1e-9 * 0.014, "plastic strain");
        EXPECT_NEAR(two.hv2, one.hv2, 1e-9 * one.hv2);
        EXPECT_GT(one.hv2, 110.0);
    }
    iterlo.pil = 0;
}

// Model 43: no direction, a direction without stiffness, more than two
// directions (only the first two count), and the tangent pass that clears
// the four reinforcement values.
TEST_F(PointPaths, ReinforcementEdgeCases) {
    std::vector<double> vp(24, 0.0);
    vp[1] = 10000, vp[2] = 0.25, vp[3] = 1e6, vp[4] = 30;
    vp[8] = 1000, vp[10] = 5, vp[11] = 0.5;   // direction 1
    vp[16] = 1000, vp[18] = 5, vp[19] = 0.5;  // direction 2
    auto start = [&](double count) {
        PointPath path(43, lawtest::props_of(vp), 2, 1);
        path.ren(1) = count, path.ren(2) = 0, path.ren(4) = 2000, path.ren(5) = 90, path.ren(7) = 1000;
        path.hv1 = 1, path.hv2 = 2, path.hv3 = 3, path.hv4 = 4;
        return path;
    };
    PointPath none = start(0);
    none.step(sym(1e-3, 2e-3, 0));
    EXPECT_EQ(none.hv1, 1.0);
    EXPECT_EQ(none.hv3, 3.0);
    PointPath three = start(3);
    three.step(sym(1e-3, 2e-3, 0));
    EXPECT_NEAR(three.hv1, 1 + 2000 * 1e-3, 1e-12);
    EXPECT_NEAR(three.hv3, 3 + 1000 * 2e-3, 1e-12); // along y
    vp[8] = 1e-21;
    PointPath skipped = start(2);
    skipped.step(sym(1e-3, 2e-3, 0));
    EXPECT_EQ(skipped.hv1, 1.0);
    EXPECT_NEAR(skipped.hv3, 3 + 1000 * 2e-3, 1e-12);
    skipped.initialise();
    EXPECT_EQ(skipped.hv1, 0.0);
    EXPECT_EQ(skipped.hv2, 0.0);
    EXPECT_EQ(skipped.hv3, 0.0);
    EXPECT_EQ(skipped.hv4, 0.0);
}

// Model 80 without phases (VPROP(4) below 1): the initial moduli, phase 0.
// More phases than its parameters hold are refused.
TEST_F(PointPaths, PiecewiseElasticityWithoutPhases) {
    PointPath path(80, props({0, 1000, 0.25, 0.5}));
    const Tensor deps = sym(1e-2, 0, 0, 5e-3);
    path.step(deps);
    expect_tensor(path.stress, elastic(deps, 1000, 0.25), 1e-12, "stress");
    EXPECT_EQ(path.hv1, 0.0);
    PointPath many(80, props({0, 1000, 0.25, 21}));
    EXPECT_EQ(voran::testing::exit_status_of([&] { many.step(deps); }), 1);
    EXPECT_NE(screen().find(" **** NPH = 21 incorrect value ****"), std::string::npos) << screen();
    EXPECT_NE(screen().find(" STOP in ELASMO, IERRVQ = 1001"), std::string::npos);
}

// The Feadam-Duncan law through procedure 7: the tangent pass sets the
// moduli at the initial stresses; unloading at the first iteration switches
// the point to the unloading modulus of the state the step starts from,
// which it keeps as its own state.
TEST_F(PointPaths, DuncanLoadingAndUnloading) {
    noli.initial_stress = 1;
    bfgs.iter = 1;
    // K 300, Kur 600, n 0.5, Kb 200, m 0.4, C 0, phi 35, dphi 0, Rf 0.8, Pa 100.
    PointPath path(81, props({0, 10000, 0.3, 300, 600, 0.5, 200, 0.4, 0, 35, 0, 0.8, 100}));
    path.stress = sym(-100, -100, -100);
    path.initialise();
    EXPECT_NEAR(path.hv2, 300 * 100, 1e-9);       // Et = K Pa at s3 = Pa, no deviator
    EXPECT_NEAR(path.hv1, 0.5 - 30000.0 / 120000, 1e-15); // 0.5 - Et/(6 B), B = Kb Pa
    // Loading, then unloading.
    path.step(sym(-1e-4, 0, 0));
    EXPECT_EQ(path.epsp(1), 0.0);
    const double level = [&] {
        double q = 0, p = 0, i2 = 0, i3 = 0;
        invari(q, p, i2, i3, path.stress);
        return q;
    }();
    // s3 = 100 - a little, smax the lateral stress of the start: Eur = Kur
    // Pa (s3/Pa)^n.
    const double s3 = -path.stress(2, 2);
    path.step(sym(5e-5, 0, 0));
    EXPECT_EQ(path.epsp(1), 1.0); // unloading
    EXPECT_EQ(path.epsp(9), 1.0); // INVERS
    EXPECT_EQ(path.epsp(5), level);
    EXPECT_NEAR(path.hv2, 600 * 100 * std::sqrt(s3 / 100), 1e-8);
    // Another point's virgin state does not reach this one.
    noli.idecha = 0;
    path.step(sym(1e-5, 0, 0));
    EXPECT_EQ(path.epsp(1), 1.0);
}

// Procedure 3 with the swelling model 98 (Mohr-Coulomb far away): each
// sub-step takes the increment of mtgonf at the sub-step's stress; SIG0
// returns with the last sub-step's increment added.
TEST_F(PointPaths, SwellingSubSteps) {
    noli.nsub = 4;
    // Ps 50, index 0.01, anisotropy 0.5, n = z; Mohr-Coulomb c 1e6, 30, 0.
    auto vp = props({0, 1000, 0.25, 50, 0.01, 0.5, 0, 0, 1, 1e6, 30, 0});
    PointPath path(98, props({0, 1000, 0.25, 50, 0.01, 0.5, 0, 0, 1, 1e6, 30, 0}));
    const Tensor start = sym(-10, -10, -20), deps = sym(1e-4, 1e-4, 5e-4);
    GaussPoint p = path.point(deps);
    p.sig0 = start;
    path.run(p, 1);
    Tensor s = start, last;
    for (int32_t k = 1; k <= 4; ++k) {
        Mat9 d;
        double den = 0, act = 0;
        mtgonf(s, last, deps, vp.view(), d, den, act);
        EXPECT_EQ(act, 1.0) << k;
        s = sum(s, law::scaled(0.25, last));
    }
    expect_tensor(p.sig, s, 1e-12, "stress");
    expect_tensor(p.sig0, sum(start, last), 1e-12, "SIG0");
    EXPECT_EQ(p.epsp.v, Tensor{}.v);
}

// ---------------------------------------------------------------------------
// The tangent of a step of procedure 0 under the tangent method (a step is
// a whole increment from the state it started from): d sigma / d eps of the
// return itself.  Against central differences of the procedure's own steps,
// iterated to the round-off of the criterion, for laws with and without
// hardening, smooth and with corners, in 3D, plane strain and axisymmetry.
TEST_F(PointPaths, TangentOfAStepIsTheDerivativeOfItsReturn) {
    struct Case {
        const char *what;
        int32_t imod;
        FArray<double> vprop;
        Tensor start, deps;
        int32_t ndim = 3, inat = 0;
    };
    const double p0 = 100.0;
    const Tensor iso = sym(-p0, -p0, -p0);
    const std::vector<Case> cases = [&] {
        std::vector<Case> c;
        // Cam-Clay (M 1, lambda 0.2, kappa 0.04, e0 1, pc0 = p0) sheared and
        // compressed from its isotropic start.
        c.push_back({"Cam-Clay", 18, props({0, 6000, 0.3, 0.2, 0.04, 1, 1, p0}), iso, sym(-0.02, 0.004, 0.005, 0.001)});
        c.push_back({"Cam-Clay plane strain", 18, props({0, 6000, 0.3, 0.2, 0.04, 1, 1, p0}), iso,
                     sym(-0.02, 0.004, 0, 0.001), 2, 1});
        c.push_back({"Cam-Clay axisymmetry", 18, props({0, 6000, 0.3, 0.2, 0.04, 1, 1, p0}), iso,
                     sym(-0.02, 0.004, -0.003, 0.001), 2, 2});
        // Drucker-Prager with hardening, Mohr-Coulomb with hardening (21),
        // Mohr-Coulomb on a face and at an edge.
        c.push_back({"Drucker-Prager 14", 14, props({0, 1e4, 0.3, 10, 30, 20, -3}), iso, sym(-0.05, 0.003, 0.004, 0.002)});
        c.push_back({"Mohr-Coulomb 21", 21, props({0, 1e4, 0.3, 0, 30, 30, 200, 10}), iso, sym(-0.06, 0.015, 0.004, 0.003)});
        c.push_back({"Mohr-Coulomb face", 10, props({0, 1e4, 0.3, 10, 30, 10}), iso, sym(-0.08, 0.02, 0.01, 0.002)});
        c.push_back({"Mohr-Coulomb edge", 10, props({0, 1e4, 0.3, 10, 30, 10}), iso, sym(-0.08, 0.015, 0.015)});
        return c;
    }();
    plas.imet = 2;
    plas.niter = 200;
    iterlo.tol = 1e-13;
    noli.nsub = 10;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        PointPath path(k.imod, FArray<double>(k.vprop), k.ndim, k.inat);
        path.plas = plas;
        path.stress = k.start;
        path.initialise();
        const PointPath start = path;
        // The step and its elastic prediction.
        PointPath once = start;
        GaussPoint p = once.point(k.deps);
        once.run(p, 1);
        const Tensor trial = p.sig0;
        ASSERT_NE(p.sig.v, trial.v) << "the step is plastic";
        const int32_t ld = k.ndim == 3 ? 6 : (k.inat == 2 ? 4 : 3);
        FArray<double> d(36);
        ASSERT_TRUE(cplas1_tangent(k.start, start.epsp, start.hv1, start.hv2, trial, path.vprop.view(),
                                   path.kprop.view(), k.ndim, plas, d.view(), ld));
        const int32_t comp3[6][2] = {{1, 1}, {2, 2}, {3, 3}, {1, 2}, {2, 3}, {1, 3}};
        const int32_t comp2[4][2] = {{1, 1}, {2, 2}, {1, 2}, {3, 3}};
        double big = 0.0;
        for (int32_t i = 1; i <= ld * ld; ++i) big = std::max(big, std::fabs(d(i)));
        for (int32_t j = 0; j < ld; ++j) {
            const int32_t *cj = k.ndim == 3 ? comp3[j] : comp2[j];
            const double h = 1e-7;
            Tensor e = k.deps;
            const double w = cj[0] == cj[1] ? 1.0 : 0.5;
            e(cj[0], cj[1]) += w * h;
            if (cj[0] != cj[1]) e(cj[1], cj[0]) += w * h;
            const Tensor plus = start.trial(e);
            e(cj[0], cj[1]) -= 2 * w * h;
            if (cj[0] != cj[1]) e(cj[1], cj[0]) -= 2 * w * h;
            const Tensor minus = start.trial(e);
            for (int32_t i = 0; i < ld; ++i) {
                const int32_t *ci = k.ndim == 3 ? comp3[i] : comp2[i];
                const double want = (plus(ci[0], ci[1]) - minus(ci[0], ci[1])) / (2 * h);
                EXPECT_NEAR(d(1 + i + ld * j), want, 1e-5 * big) << i + 1 << " " << j + 1;
            }
        }
    }
    plas = Plas{};
    iterlo = Iterlo{};
    noli = Noli{};
}

// Model 21 on the edge sigma_xx = sigma_yy of its faces (a symmetric step
// from the all-round start): the return's derivative has no stiffness for
// a strain that shifts the flow from one face to the other, xx against
// yy, which keeps the stress where it is; the tangent of the step is the
// surface's own with the mean of the faces' gradients, the return's
// derivative along the strains that keep the split (zz, and xx with yy
// alike), the elastic 2G for the shift between the faces, where Newton's
// corrections divided round-off by round-off.
TEST_F(PointPaths, TangentOnAnEdgeHoldsTheSplitOfTheFlow) {
    const double e = 1e4, nu = 0.3, two_g = e / (1 + nu);
    plas.imet = 2;
    plas.niter = 200;
    iterlo.tol = 1e-13;
    noli.nsub = 10;
    PointPath path(21, props({0, e, nu, 0, 30, 20, 200, 10}));
    path.stress = sym(-100, -100, -100);
    path.initialise();
    const PointPath start = path;
    const Tensor deps = sym(0.015, 0.015, -0.06);
    PointPath once = start;
    GaussPoint p = once.point(deps);
    once.run(p, 1);
    const Tensor trial = p.sig0;
    ASSERT_NE(p.sig.v, trial.v) << "the step is plastic";
    ASSERT_NEAR(p.sig(1, 1), p.sig(2, 2), 1e-9 * 100) << "the step ends on the edge";
    FArray<double> d(36);
    ASSERT_TRUE(cplas1_tangent(path.stress, start.epsp, start.hv1, start.hv2, trial, path.vprop.view(),
                               path.kprop.view(), 3, plas, d.view(), 6));
    const auto tangent_times = [&](const double de[6]) {
        std::array<double, 6> out{};
        for (int32_t i = 0; i < 6; ++i)
            for (int32_t j = 0; j < 6; ++j) out[size_t(i)] += d(1 + i + 6 * j) * de[j];
        return out;
    };
    const auto derivative = [&](const double de[6]) {
        const double h = 1e-7;
        const Tensor plus = start.trial(PointPath::law_sum(deps, sym(h * de[0], h * de[1], h * de[2])));
        const Tensor minus = start.trial(PointPath::law_sum(deps, sym(-h * de[0], -h * de[1], -h * de[2])));
        return std::array<double, 3>{(plus(1, 1) - minus(1, 1)) / (2 * h), (plus(2, 2) - minus(2, 2)) / (2 * h),
                                     (plus(3, 3) - minus(3, 3)) / (2 * h)};
    };
    double big = 0.0;
    for (int32_t i = 1; i <= 36; ++i) big = std::max(big, std::fabs(d(i)));
    for (const auto &de : {std::array<double, 6>{0, 0, 1, 0, 0, 0}, std::array<double, 6>{1, 1, 0, 0, 0, 0}}) {
        const std::array<double, 6> t = tangent_times(de.data());
        const std::array<double, 3> r = derivative(de.data());
        for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(t[size_t(i)], r[size_t(i)], 1e-5 * big) << i;
    }
    const double shift[6] = {1, -1, 0, 0, 0, 0};
    const std::array<double, 6> t = tangent_times(shift);
    const std::array<double, 3> r = derivative(shift);
    EXPECT_NEAR(r[0] - r[1], 0.0, 1e-5 * big) << "the return does not move along the shift";
    EXPECT_NEAR(t[0] - t[1], 2.0 * two_g, 1e-9 * big);
    plas = Plas{};
    iterlo = Iterlo{};
    noli = Noli{};
}

} // namespace
} // namespace voran
