// The Gauss-point procedures followed along strain paths at one point
// against closed forms (Von Mises in simple shear, Mohr-Coulomb in triaxial
// compression, Cam-Clay in isotropic compression, the hyperbolic law, the
// unloading modulus of model 44, the phases of model 80, the reinforcements
// of model 43), and the edge cases of the procedures.
#include "laws/gauss_point.hpp"
#include "laws/records.hpp"
#include "tests/laws/law_testing.hpp"
#include "tests/laws/point_path.hpp"

#include <gtest/gtest.h>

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

// Model 44: the loading modulus VPROP(7) on virgin loading, the modulus
// VPROP(2) on unloading and reloading inside the criterion, as the work
// test of procedure 10 classifies each step (W = SIG:EPST against its
// largest virgin value).
TEST_F(PointPaths, UnloadingModulusOfModel44) {
    const double e_unload = 3000, e_load = 1000, nu = 0.25;
    PointPath path(44, props({0, e_unload, nu, 1e6, 30, 0, e_load}));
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
    PointPath path(44, props({0, 3000, 0.25, 1e6, 30, 0, 1000}));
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

} // namespace
} // namespace voran
