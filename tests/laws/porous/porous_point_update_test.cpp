// Point update of the one-fluid porous models: isotropic Cam-Clay
// compression against the hardening law, the fluid-mass balance of a plastic
// step, the pure pressure increment of the elastic update, the predictor of
// model 44 at the first iteration, the step without increment and the
// plastic updates under plane stress.
#include "laws/porous/porous_media.hpp"

#include "laws/classical/criterion_support.hpp"
#include "records/modules.hpp"
#include "tests/laws/law_testing.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace voran {
using law::trace;
namespace {

using lawtest::sym;

constexpr double kE = 10000.0, kNu = 0.3;

FArray<int32_t> kprop(int32_t imod) {
    FArray<int32_t> k(5);
    k(1) = imod;
    k(2) = 1;
    return k;
}

// Plane group (d = 2): density, E, nu, fluid density, porosity, 1/M,
// permeability, b, CE0/T0, conductivity, a0, 3am; model 18's criterion
// (lambda, kappa, M, e0, pc0, beta) from 17.
FArray<double> group(double biot, double beta) {
    FArray<double> v(40);
    const double head[] = {2000.0, kE, kNu, 1000.0, 0.3, 0.002, 1e-8, 1e-8, 0.0,
                           biot,   2.0, 1.0, 1.0,   0.0, 0.5,   0.3};
    for (int32_t i = 0; i < 16; ++i) v(i + 1) = head[i];
    const double crit[] = {0.2, 0.05, 1.2, 0.5, 100.0, beta};
    for (int32_t i = 0; i < 6; ++i) v(17 + i) = crit[i];
    return v;
}

double mean(const Tensor &t) { return trace(t) / 3.0; }

// A point carried from step to step through mppla1 at constant p, theta.
struct Point {
    FArray<double> v;
    FArray<int32_t> k;
    Tensor sig{}, eps{}, epsp{};
    double p = 0.0, theta = 0.0, m = 0.0, s = 0.0, mp = 0.0, sp = 0.0;
    FArray<double> h = FArray<double>(2), z = FArray<double>(2);

    void init() {
        double mm = 0, ss = 0, mpo = 0, spo = 0;
        Tensor ep;
        mppla1(sig, p, theta, sig, p, theta, eps, m, s, epsp, mp, sp, eps, mm, ss, ep, mpo, spo, v.view(), k.view(),
               h.view(), z.view(), h.view(), z.view(), 2, 4);
    }
    // One step to eps + deps; returns the elastic trial fluid mass.
    double step(const Tensor &deps) {
        Tensor e1 = eps;
        for (int32_t i = 1; i <= 9; ++i) e1(i) += deps(i);
        Tensor sig_t = sig;
        double m_t = 0.0, s_t = 0.0;
        mpenl1(sig, p, theta, sig_t, p, theta, eps, m, s, e1, m_t, s_t, v.view(), k.view(), 2, 0);
        Tensor sig1 = sig, ep1;
        double m1 = 0, s1 = 0, mp1 = 0, sp1 = 0;
        FArray<double> h1(2), z1(2);
        mppla1(sig, p, theta, sig1, p, theta, eps, m, s, epsp, mp, sp, e1, m1, s1, ep1, mp1, sp1, v.view(), k.view(),
               h.view(), z.view(), h1.view(), z1.view(), 2, 0);
        sig = sig1;
        eps = e1;
        epsp = ep1;
        m = m1;
        s = s1;
        mp = mp1;
        sp = sp1;
        h(1) = h1(1);
        h(2) = h1(2);
        z(1) = z1(1);
        z(2) = z1(2);
        return m_t;
    }
};

// Model 18 with p = 0, beta = 1 (lambda 0.2, kappa 0.05, e0 0.5, pc0 100):
// isotropic compression past pc0 follows ln(pc/pc0) = -10 tr eps_p and ends
// on the tip of the ellipse, sigma_m = -pc, q = 0.
TEST(PorousPointUpdate, CamClayIsotropicCompression) {
    for (int32_t steps : {1, 10}) {
        Point pt{group(1.0, 1.0), kprop(18)};
        pt.sig = sym(-50, -50, -50);
        pt.init();
        ASSERT_EQ(pt.h(1), 100.0);
        const double total = -0.03;
        for (int32_t n = 0; n < steps; ++n) {
            const double pc0 = pt.h(1), tr0 = trace(pt.epsp);
            pt.step(sym(total / steps, total / steps, total / steps));
            // Each return solves the hardening law to 1e-4.
            EXPECT_NEAR(std::log(pt.h(1) / pc0), -10.0 * (trace(pt.epsp) - tr0), 1e-4) << steps << " " << n;
        }
        const double trp = trace(pt.epsp);
        EXPECT_LT(trp, 0.0);
        EXPECT_DOUBLE_EQ(pt.z(1), trp);
        EXPECT_NEAR(std::log(pt.h(1) / 100.0), -10.0 * trp, 1e-4 * steps) << steps;
        EXPECT_NEAR(mean(pt.sig), -pt.h(1), 1e-6 * pt.h(1)) << steps;
        EXPECT_NEAR(pt.sig(1, 1), pt.sig(2, 2), 1e-9 * pt.h(1));
        EXPECT_NEAR(pt.sig(1, 1), pt.sig(3, 3), 1e-9 * pt.h(1));
        EXPECT_LE(std::abs(pt.z(2)), 1e-6 * pt.h(1) * pt.h(1));
    }
}

// A plastic step moves the fluid mass by (beta - b) dv from its trial value
// and the entropy by -a0 dv (no entropy flow for model 18); the plastic
// fluid mass is beta dv.
TEST(PorousPointUpdate, PlasticStepFluidMassBalance) {
    Point pt{group(0.8, 0.6), kprop(18)};
    pt.sig = sym(-80, -80, -80);
    pt.init();
    const double s0 = pt.s;
    const Tensor deps = sym(-0.01, -0.004, -0.004, 0.002);
    Tensor e1 = deps, sig_t = pt.sig;
    double m_t = 0, s_t = 0;
    mpenl1(pt.sig, 0.0, 0.0, sig_t, 0.0, 0.0, Tensor{}, 0.0, s0, e1, m_t, s_t, pt.v.view(), pt.k.view(), 2, 0);
    pt.step(deps);
    const double dv = pt.z(1);
    ASSERT_LT(dv, 0.0);
    EXPECT_NEAR(pt.m - m_t, (0.6 - 0.8) * dv, 1e-14);
    EXPECT_NEAR(pt.s - s_t, -0.5 * dv, 1e-14);
    EXPECT_NEAR(pt.mp, 0.6 * dv, 1e-14);
    EXPECT_EQ(pt.sp, 0.0);
    EXPECT_GT(pt.h(1), 100.0);
}

// A pressure increment alone through the elastic update of model 1:
// sigma -= b dp on the diagonal, m += dp/M, s -= 3am dp.
TEST(PorousPointUpdate, ElasticPressureIncrement) {
    FArray<double> v = group(0.8, 0.0);
    FArray<int32_t> k = kprop(1);
    const Tensor sig_r = sym(-10, -20, -30, 4.0);
    const Tensor eps = sym(0.001, -0.002, 0.0, 0.0005);
    const double dp = 7.0;
    Tensor sig = sig_r;
    double m = 0, s = 0;
    mpenl1(sig_r, 3.0, 5.0, sig, 3.0 + dp, 5.0, eps, 0.4, 0.2, eps, m, s, v.view(), k.view(), 2, 0);
    Tensor expected = sig_r;
    for (int32_t i = 1; i <= 3; ++i) expected(i, i) -= 0.8 * dp;
    lawtest::expect_tensor(sig, expected, 1e-13, "sigma");
    EXPECT_NEAR(m, 0.4 + 0.002 * dp, 1e-15);
    EXPECT_NEAR(s, 0.2 - 0.3 * dp, 1e-15);
    // Mode 4 leaves everything.
    double m4 = -1, s4 = -2;
    Tensor sig4 = sig_r;
    mpenl1(sig_r, 3.0, 5.0, sig4, 3.0 + dp, 5.0, eps, 0.4, 0.2, eps, m4, s4, v.view(), k.view(), 2, 4);
    EXPECT_EQ(m4, -1.0);
    EXPECT_EQ(s4, -2.0);
    lawtest::expect_tensor(sig4, sig_r, 0.0, "sigma");
}

// Plane stress (INAT 3): the elastic update finds the out-of-plane strain
// that keeps sigma_zz at 0, and the fluid mass and entropy take it in.  A
// free plate under a uniform heating and pore pressure expands by
// e = (b dp + a0 dT) / (3 lambda + 2 mu) in plane with no stress, so
// m gains dp/M + 3 b e - 3am dT; a strip pulled along x with the lateral
// strain -nu eps answers with E eps.  Model 1 and the temperature-dependent
// moduli of IMNL 22 (at the point's temperature).
TEST(PorousPointUpdate, PlaneStressElasticUpdate) {
    for (int32_t imnl : {0, 22}) {
        FArray<double> v = group(0.8, 0.0);
        v(17) = 0.02;
        v(18) = 0.01;
        v(19) = 0.0;
        FArray<int32_t> k = kprop(1);
        k(2) = 3;
        k(3) = imnl;
        const double theta = 15.0, dt = 10.0, dp = 7.0;
        double young = kE, nu = kNu;
        if (imnl == 22) {
            const double x = (kNu / (1 - 2 * kNu) + 1.0 / 3.0) * (1.0 + 0.02 * theta) - 1.0 / 3.0;
            nu = x / (2 * x + 1);
            young = kE * (1.0 + 0.01 * theta);
        }
        const double g2 = young / (1 + nu), lame = g2 * nu / (1 - 2 * nu);
        const double e = (0.8 * dp + 0.5 * dt) / (3 * lame + g2);
        Tensor sig;
        double m = 0, s = 0;
        mpenl1(Tensor{}, 3.0, theta - dt, sig, 3.0 + dp, theta, Tensor{}, 0.4, 0.2, sym(e, e, 0.0, 0.0), m, s,
               v.view(), k.view(), 2, 0);
        lawtest::expect_tensor(sig, Tensor{}, 1e-12 * young, "free plate");
        EXPECT_NEAR(m, 0.4 + 0.002 * dp + 0.8 * 3 * e - 0.3 * dt, 1e-13) << imnl;
        EXPECT_NEAR(s, 0.2 + 2.0 * dt + 0.5 * 3 * e - 0.3 * dp, 1e-13) << imnl;

        const double pull = 0.001;
        mpenl1(Tensor{}, 0.0, theta, sig, 0.0, theta, Tensor{}, 0.0, 0.0, sym(pull, -nu * pull, 0.0, 0.0), m, s,
               v.view(), k.view(), 2, 0);
        lawtest::expect_tensor(sig, sym(young * pull, 0.0, 0.0, 0.0), 1e-12 * young, "strip");
    }
}

// Model 77 under plane stress, unsaturated (P0g = 2e4, suction 1.2e4 Pa at
// the end): the free plate of the point's b = S(s) expands by e = (b dp +
// a0 dT)/(3 lambda + 2 mu) in plane and across the plate, stress-free; the
// fluid mass gains dp/M + 3 b e - 3am dT, with 1/M = -(n + 3e) dS/ds: the
// porosity takes in the strain across the plate, (eps_xx + eps_yy)/2 of a
// stress-free point.
TEST(PorousPointUpdate, PlaneStressUnsaturatedPorosityTakesInTheStrainAcross) {
    FArray<double> v = group(0.8, 0.0);
    v(17) = 2e4;
    FArray<int32_t> k = kprop(77);
    k(2) = 3;
    const double theta = 15.0, dt = 10.0, p = 8000.0, dp = 7.0;
    double sat = 0.0, slope = 0.0;
    satur1(sat, v.view(), 77, 2e4 - p);
    dsatu1(slope, v.view(), 77, 2e4 - p);
    ASSERT_LT(sat, 1.0);
    ASSERT_LT(slope, 0.0);
    const double g2 = kE / (1 + kNu), lame = g2 * kNu / (1 - 2 * kNu);
    const double e = (sat * dp + 0.5 * dt) / (3 * lame + g2);
    Tensor sig;
    double m = 0, s = 0;
    mpenl1(Tensor{}, p - dp, theta - dt, sig, p, theta, Tensor{}, 0.4, 0.2, sym(e, e, 0.0, 0.0), m, s, v.view(),
           k.view(), 2, 0);
    lawtest::expect_tensor(sig, Tensor{}, 1e-12 * kE, "free plate");
    EXPECT_NEAR(m, 0.4 - (0.3 + 3 * e) * slope * dp + sat * 3 * e - 0.3 * dt, 1e-15);
}

// Plane stress (INAT 3) through the plastic update: a uniaxial stress path
// in x.  With the strain path of the uniaxial test given in plane, eps =
// sigma_u/E (1, -nu) + mu (N_xx, N_yy), the update finds the out-of-plane
// strain itself: sigma = (sigma_u, 0, 0), eps_p = mu N_G and eps_zz = eps_yy.
// Von Mises (model 11, sqrt(J2) <= k): sigma_u = sqrt(3) k, N_G = (1, -1/2,
// -1/2)/sqrt(3), no volume change; Drucker-Prager (model 13, C, phi, psi):
// sigma_u = k/(alpha + 1/sqrt(3)) and N_G gains beta_psi I, so the fluid mass
// is b tr(eps) + (beta - b) tr(eps_p) and the plastic mass beta tr(eps_p).
// In one step from the unstressed state and in eight along the path.
TEST(PorousPointUpdate, PlaneStressPlasticUniaxialPath) {
    struct Case {
        int32_t imod;
        std::vector<double> criterion; // positions 17 to n - 1
    };
    const double k0 = 20.0, c0 = 20.0, phi = 30.0, psi = 10.0, beta = 0.6, biot = 0.8;
    for (const Case &cs : {Case{11, {k0}}, Case{13, {c0, phi, psi}}}) {
        FArray<double> v = group(biot, 0.0);
        for (int32_t i = 17; i <= 40; ++i) v(i) = 0.0;
        const int32_t n = 17 + static_cast<int32_t>(cs.criterion.size());
        for (std::size_t i = 0; i < cs.criterion.size(); ++i) v(17 + static_cast<int32_t>(i)) = cs.criterion[i];
        v(n) = beta;
        FArray<int32_t> k = kprop(cs.imod);
        k(2) = 3;
        ASSERT_EQ(kel45(cs.imod), n);

        double strength = std::sqrt(3.0) * k0, flow_iso = 0.0;
        if (cs.imod == 13) {
            const double rad = std::numbers::pi / 180.0, tp = std::tan(phi * rad), tg = std::tan(psi * rad);
            const double root = std::sqrt(9.0 + 12.0 * tp * tp);
            strength = (3.0 * c0 / root) / (tp / root + 1.0 / std::sqrt(3.0));
            flow_iso = tg / std::sqrt(9.0 + 12.0 * tg * tg);
        }
        const double nxx = 1.0 / std::sqrt(3.0) + flow_iso, nyy = -0.5 / std::sqrt(3.0) + flow_iso;
        const double mu = 3.0 * strength / kE; // three times the yield strain
        const auto path = [&](double m) {
            return sym(strength / kE + m * nxx, -kNu * strength / kE + m * nyy, 0.0);
        };
        for (int32_t steps : {1, 8}) {
            Tensor sig, eps, epsp;
            double m = 0.0, s = 0.0, mp = 0.0, sp = 0.0;
            FArray<double> h(2), z(2);
            for (int32_t j = 1; j <= steps; ++j) {
                const Tensor e1 = path(mu * j / steps);
                Tensor sig1 = sig, ep1;
                double m1 = 0, s1 = 0, mp1 = 0, sp1 = 0;
                FArray<double> h1(2), z1(2);
                mppla1(sig, 0.0, 0.0, sig1, 0.0, 0.0, eps, m, s, epsp, mp, sp, e1, m1, s1, ep1, mp1, sp1, v.view(),
                       k.view(), h.view(), z.view(), h1.view(), z1.view(), 2, 0);
                sig = sig1, eps = e1, epsp = ep1, m = m1, s = s1, mp = mp1, sp = sp1;
                h(1) = h1(1), h(2) = h1(2), z(1) = z1(1), z(2) = z1(2);
            }
            const std::string what = std::to_string(cs.imod) + " in " + std::to_string(steps);
            EXPECT_NEAR(sig(3, 3), 0.0, 1e-12 * strength) << what;
            lawtest::expect_tensor(sig, sym(strength, 0.0, 0.0), 1e-9 * strength, what.c_str());
            lawtest::expect_tensor(epsp, sym(mu * nxx, mu * nyy, mu * nyy), 1e-9 * mu, what.c_str());
            const double dv = mu * (nxx + 2.0 * nyy), e_yy = path(mu)(2, 2);
            EXPECT_NEAR(z(1), dv, 1e-9 * mu) << what;
            EXPECT_NEAR(mp, beta * dv, 1e-9 * mu) << what;
            EXPECT_NEAR(m, biot * (path(mu)(1, 1) + 2.0 * e_yy) + (beta - biot) * dv, 1e-9 * mu) << what;
            EXPECT_NEAR(s, 0.5 * (path(mu)(1, 1) + 2.0 * e_yy) - 0.5 * dv, 1e-9 * mu) << what;
        }
    }
}

// Model 44 predicts from the current iterate.  The previous iterate here is
// plastic (its trial from the reference crosses pc), the prediction falls
// inside: at iteration 0 or 1 it is sig + C:deps_c - b dp_c I (m and s
// gain dp_c/M + b tr deps_c and a0 tr deps_c - 3am dp_c) with the
// elastic C; past the first iteration the tangent operator takes over.
TEST(PorousPointUpdate, Model44FirstIterationIsElastic) {
    FArray<double> v = group(0.8, 1.0);
    FArray<int32_t> k = kprop(18);
    const Tensor sig_r = sym(-50, -50, -50), eps_r;
    FArray<double> h_r(2), z_r(2);
    h_r(1) = h_r(2) = 100.0;
    const Tensor eps = sym(-0.01, -0.01, -0.01, 1e-4), deps_c = sym(-1e-4, -1e-4, -1e-4, 1e-4);
    const double dp_c = 0.5;
    const Tensor current = sym(-60, -60, -60);
    Mat9 c;
    ciso(kE, kNu, c);
    Tensor expected = current;
    for (int32_t a = 1; a <= 9; ++a)
        for (int32_t b = 1; b <= 9; ++b) expected(a) += c(a, b) * deps_c(b);
    for (int32_t i = 1; i <= 3; ++i) expected(i, i) -= 0.8 * dp_c;
    Tensor first;
    for (int32_t iter : {0, 1, 2}) {
        bfgs.iter = iter;
        Tensor sig = current, epsp;
        double m = 0.1, s = 0.2, mp = 0, sp = 0;
        FArray<double> h(2), z(2);
        h(1) = h(2) = 100.0;
        mppl44(sig_r, 0.0, 0.0, sig, dp_c, 0.0, eps_r, 0.0, 0.0, Tensor{}, 0.0, 0.0, eps, m, s, epsp, mp, sp, v.view(),
               k.view(), h_r.view(), z_r.view(), h.view(), z.view(), deps_c, dp_c, 0.0, 2, 0);
        if (iter <= 1) {
            lawtest::expect_tensor(sig, expected, 1e-10, "predictor");
            EXPECT_NEAR(m, 0.1 + 0.002 * dp_c + 0.8 * -3e-4, 1e-15);
            EXPECT_NEAR(s, 0.2 - 0.3 * dp_c + 0.5 * -3e-4, 1e-15);
            EXPECT_EQ(h(1), 100.0);
        } else {
            EXPECT_GT(std::abs(sig(1, 1) - expected(1, 1)), 1e-3);
        }
    }
    bfgs.iter = 0;
}

// Model 44 (Mohr-Coulomb, C 20, phi 30, psi 10) under plane stress at the
// first iteration (elastic operator): the correction finds the out-of-plane
// strain e itself.  Predicted inside, the step is the plane-stress
// elasticity, sigma = current + E/(1 - nu^2) (1, nu; nu, 1) deps - b' dp in
// plane, b' = b 2G/(lambda + 2G), with e = -(lambda (dxx + dyy) - b dp)/
// (lambda + 2G).  Predicted
// outside, the returned stress has sigma_zz = 0 and lies on the surface,
// and the fluid mass is m + dp/M + b (dxx + dyy + e) + (beta - b) dv with
// the e that sigma_zz = 0 gives through the elasticity:
// (lambda + 2G) e = b dp + 2G deps_p,zz + lambda dv - lambda (dxx + dyy).
TEST(PorousPointUpdate, PlaneStressModel44Correction) {
    FArray<double> v = group(0.8, 0.0);
    const double crit[] = {20.0, 30.0, 10.0, 0.0, 0.6};
    for (int32_t i = 0; i < 5; ++i) v(17 + i) = crit[i];
    ASSERT_EQ(kel45(44), 21);
    FArray<int32_t> k = kprop(44);
    k(2) = 3;
    bfgs.iter = 0;
    const double g2 = kE / (1 + kNu), lame = g2 * kNu / (1 - 2 * kNu), dp = 0.5;
    const Tensor current = sym(-30.0, -10.0, 0.0, 5.0);
    FArray<double> h_r(2), z_r(2);
    for (double scale : {1e-4, 1e-2}) {
        const Tensor deps = sym(-1.0 * scale, 0.2 * scale, 0.0, 0.3 * scale);
        Tensor sig = current, epsp;
        double m = 0.1, s = 0.2, mp = 0, sp = 0;
        FArray<double> h(2), z(2);
        mppl44(Tensor{}, 0.0, 0.0, sig, dp, 0.0, Tensor{}, 0.0, 0.0, Tensor{}, 0.0, 0.0, deps, m, s, epsp, mp, sp,
               v.view(), k.view(), h_r.view(), z_r.view(), h.view(), z.view(), deps, dp, 0.0, 2, 0);
        EXPECT_NEAR(sig(3, 3), 0.0, 1e-12 * 30.0) << scale;
        const double plane = deps(1, 1) + deps(2, 2), dv = trace(epsp);
        const double e = (0.8 * dp + g2 * epsp(3, 3) + lame * dv - lame * plane) / (lame + g2);
        EXPECT_NEAR(m, 0.1 + 0.002 * dp + 0.8 * (plane + e) + (0.6 - 0.8) * dv, 1e-12) << scale;
        if (scale < 1e-3) {
            ASSERT_EQ(dv, 0.0);
            const double c = kE / (1 - kNu * kNu), bp = 0.8 * dp * g2 / (lame + g2);
            const Tensor want = sym(current(1, 1) + c * (deps(1, 1) + kNu * deps(2, 2)) - bp,
                                    current(2, 2) + c * (deps(2, 2) + kNu * deps(1, 1)) - bp, 0.0,
                                    current(1, 2) + g2 * deps(1, 2));
            lawtest::expect_tensor(sig, want, 1e-10, "elastic");
        } else {
            ASSERT_NE(z(1), 0.0);
            EXPECT_DOUBLE_EQ(z(1), dv);
            EXPECT_NEAR(mp, 0.6 * dv, 1e-15);
            std::array<double, 2> hc{h(1), h(2)};
            PorousFlow on;
            critmp(sig, FView<double>(hc.data(), 2), epsp, on, v.view(), sig, deps, dp, 0.0, k.view(), 2, 0);
            EXPECT_NEAR(on.f, 0.0, 1e-9 * 20.0);
        }
    }
    bfgs.iter = 0;
}

// No increment from a state inside the surface: every output is its
// reference value, through each plastic procedure.
TEST(PorousPointUpdate, StepWithoutIncrementReturnsTheReference) {
    FArray<double> v = group(0.8, 0.9);
    FArray<int32_t> k = kprop(18);
    const Tensor sig_r = sym(-40, -50, -45, 5.0), eps_r = sym(0.001, 0.002, 0.0, -0.001),
                 epsp_r = sym(-0.002, -0.001, 0.0, 0.0003);
    FArray<double> h_r(2), z_r(2);
    h_r(1) = h_r(2) = 120.0;
    z_r(1) = -0.003;
    z_r(2) = -5.0;
    for (int32_t which : {1, 2, 44}) {
        Tensor sig = sig_r, epsp;
        double m = 0, s = 0, mp = 0, sp = 0;
        FArray<double> h(2), z(2);
        h(1) = h(2) = 120.0;
        if (which == 1)
            mppla1(sig_r, 2.0, 3.0, sig, 2.0, 3.0, eps_r, 0.4, 0.5, epsp_r, 0.01, 0.02, eps_r, m, s, epsp, mp, sp,
                   v.view(), k.view(), h_r.view(), z_r.view(), h.view(), z.view(), 2, 0);
        else if (which == 2)
            mppla2(sig_r, 2.0, 3.0, sig, 2.0, 3.0, eps_r, 0.4, 0.5, epsp_r, 0.01, 0.02, eps_r, m, s, epsp, mp, sp,
                   v.view(), k.view(), h_r.view(), z_r.view(), h.view(), z.view(), 2, 0);
        else {
            m = 0.4;
            s = 0.5;
            mppl44(sig_r, 2.0, 3.0, sig, 2.0, 3.0, eps_r, 0.4, 0.5, epsp_r, 0.01, 0.02, eps_r, m, s, epsp, mp, sp,
                   v.view(), k.view(), h_r.view(), z_r.view(), h.view(), z.view(), Tensor{}, 0.0, 0.0, 2, 0);
        }
        lawtest::expect_tensor(sig, sig_r, 1e-13, "sigma");
        lawtest::expect_tensor(epsp, epsp_r, 0.0, "eps_p");
        EXPECT_DOUBLE_EQ(m, 0.4) << which;
        EXPECT_DOUBLE_EQ(s, 0.5) << which;
        EXPECT_EQ(mp, 0.01);
        EXPECT_EQ(sp, 0.02);
        EXPECT_EQ(h(1), 120.0);
        EXPECT_EQ(h(2), 120.0);
        EXPECT_EQ(z(1), -0.003);
        EXPECT_EQ(z(2), -5.0);
    }
}

// The second procedure traces the same elastic path as the first.
TEST(PorousPointUpdate, SecondProcedureElasticStepMatchesTheFirst) {
    FArray<double> v = group(0.8, 0.9);
    FArray<int32_t> k = kprop(18);
    const Tensor sig_r = sym(-60, -60, -60), eps = sym(0.0002, -0.0001, 0.0, 0.0001);
    FArray<double> h_r(2), z_r(2);
    h_r(1) = h_r(2) = 100.0;
    Tensor s1 = sig_r, s2 = sig_r, e1, e2;
    double m1 = 0, m2 = 0, n1 = 0, n2 = 0, a = 0, b = 0, c = 0, dd = 0;
    FArray<double> h1(2), z1(2), h2(2), z2(2);
    mppla1(sig_r, 0.0, 0.0, s1, 1.0, 2.0, Tensor{}, 0.0, 0.0, Tensor{}, 0.0, 0.0, eps, m1, n1, e1, a, b, v.view(),
           k.view(), h_r.view(), z_r.view(), h1.view(), z1.view(), 2, 0);
    mppla2(sig_r, 0.0, 0.0, s2, 1.0, 2.0, Tensor{}, 0.0, 0.0, Tensor{}, 0.0, 0.0, eps, m2, n2, e2, c, dd, v.view(),
           k.view(), h_r.view(), z_r.view(), h2.view(), z2.view(), 2, 0);
    lawtest::expect_tensor(s1, s2, 1e-12, "sigma");
    EXPECT_NEAR(m1, m2, 1e-15);
    EXPECT_NEAR(n1, n2, 1e-15);
    EXPECT_EQ(h2(1), 100.0);
}

// The second procedure's plastic branch: the same trial and the same return
// (Lambda, N_G, hardening) as the first, but the plastic increments are not
// divided by 2G.  With the isotropic C, sigma_t - sigma, m - m_t, eps_p,
// m_p and the cumulated dv are 2G times those of the first procedure; z
// word 2 is 0 and h is the returned pair.
TEST(PorousPointUpdate, SecondProcedurePlasticStepIsNotDividedBy2G) {
    FArray<double> v = group(0.8, 0.6);
    FArray<int32_t> k = kprop(18);
    const double g2 = kE / (1.0 + kNu);
    const Tensor sig_r = sym(-80, -80, -80), eps = sym(-0.01, -0.004, -0.004, 0.002);
    FArray<double> h_r(2), z_r(2);
    h_r(1) = h_r(2) = 100.0;
    Tensor s1 = sig_r, s2 = sig_r, st = sig_r, e1, e2;
    double m1 = 0, m2 = 0, mt = 0, n1 = 0, n2 = 0, nt = 0, mp1 = 0, sp1 = 0, mp2 = 0, sp2 = 0;
    FArray<double> h1(2), z1(2), h2(2), z2(2);
    mpenl1(sig_r, 0.0, 0.0, st, 0.0, 0.0, Tensor{}, 0.0, 0.0, eps, mt, nt, v.view(), k.view(), 2, 0);
    mppla1(sig_r, 0.0, 0.0, s1, 0.0, 0.0, Tensor{}, 0.0, 0.0, Tensor{}, 0.0, 0.0, eps, m1, n1, e1, mp1, sp1, v.view(),
           k.view(), h_r.view(), z_r.view(), h1.view(), z1.view(), 2, 0);
    mppla2(sig_r, 0.0, 0.0, s2, 0.0, 0.0, Tensor{}, 0.0, 0.0, Tensor{}, 0.0, 0.0, eps, m2, n2, e2, mp2, sp2, v.view(),
           k.view(), h_r.view(), z_r.view(), h2.view(), z2.view(), 2, 0);
    ASSERT_LT(z1(1), 0.0); // plastic
    for (int32_t i = 1; i <= 9; ++i) {
        EXPECT_NEAR(st(i) - s2(i), g2 * (st(i) - s1(i)), 1e-9 * g2 * 100.0) << i;
        EXPECT_NEAR(e2(i), g2 * e1(i), 1e-12 * g2) << i;
    }
    EXPECT_NEAR(m2 - mt, g2 * (m1 - mt), 1e-12 * g2);
    EXPECT_NEAR(n2 - nt, g2 * (n1 - nt), 1e-12 * g2);
    EXPECT_NEAR(mp2, g2 * mp1, 1e-12 * g2);
    EXPECT_NEAR(mp2, 0.6 * trace(e2), 1e-12 * g2);
    EXPECT_NEAR(z2(1), g2 * z1(1), 1e-12 * g2);
    EXPECT_EQ(z2(2), 0.0);
    EXPECT_EQ(h2(1), h1(1));
    EXPECT_GT(h2(1), 100.0);
}

} // namespace
} // namespace voran
