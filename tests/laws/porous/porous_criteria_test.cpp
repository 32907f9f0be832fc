// Plasticity criteria of the porous models: the Cam-Clay returns of models
// 18 and 43 against the hardening law, the viscoplastic returns of models
// 61, 63 and 68 against their overstress equations, and the dispatcher's
// effective stress.
#include "laws/porous/porous_media.hpp"

#include "records/families.hpp"
#include "tests/laws/law_testing.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

namespace voran {
namespace {

using lawtest::sym;

constexpr double kE = 10000.0, kNu = 0.3;

FArray<int32_t> kprop(int32_t imod, int32_t d) {
    FArray<int32_t> k(5);
    k(1) = imod;
    k(2) = d == 2 ? 1 : 0;
    return k;
}

// A group of model imod: the common part of model 1 (E, nu at 2, 3), then
// the criterion's reals from 17 (d = 2) or 23 (d = 3).
FArray<double> group(int32_t d, std::initializer_list<double> criterion) {
    FArray<double> v(60);
    v(1) = 2000.0;
    v(2) = kE;
    v(3) = kNu;
    v(4) = 1000.0;
    int32_t k = d == 2 ? 17 : 23;
    for (double x : criterion) v(k++) = x;
    return v;
}

Tensor apply(const Mat9 &c, const Tensor &t) {
    Tensor r;
    for (int32_t a = 1; a <= 9; ++a)
        for (int32_t b = 1; b <= 9; ++b) r(a) += c(a, b) * t(b);
    return r;
}

double mean(const Tensor &t) { return (t(1, 1) + t(2, 2) + t(3, 3)) / 3.0; }

double q_of(const Tensor &t) {
    double sj2 = 0, sm = 0, i2 = 0, i3 = 0;
    invari(sj2, sm, i2, i3, t);
    return std::sqrt(3.0) * sj2;
}

// One strain-driven point: elastic trial, return through critmp, the
// stress corrected by Lambda C:N_G/(2G) and the plastic strain by
// Lambda N_G/(2G).
struct Point {
    Point(FArray<double> vp, FArray<int32_t> kp, int32_t dim) : v(std::move(vp)), k(std::move(kp)), d(dim) {}
    FArray<double> v;
    FArray<int32_t> k;
    int32_t d;
    Tensor sig, epsp;
    FArray<double> h = FArray<double>(2);
    double p = 0.0, theta = 0.0;
    PorousFlow last;

    void init() { critmp(sig, h.view(), epsp, last, v.view(), sig, Tensor{}, p, theta, k.view(), d, 4); }
    void step(const Tensor &deps) {
        Mat9 c;
        ciso(v(2), v(3), c);
        const Tensor dsig = apply(c, deps);
        for (int32_t i = 1; i <= 9; ++i) sig(i) += dsig(i);
        critmp(sig, h.view(), epsp, last, v.view(), sig, Tensor{}, p, theta, k.view(), d, 1);
        const double g2 = v(2) / (1.0 + v(3));
        const Tensor back = apply(c, last.ng);
        for (int32_t i = 1; i <= 9; ++i) {
            sig(i) -= last.lambda / g2 * back(i);
            epsp(i) += last.lambda / g2 * last.ng(i);
        }
    }
};

// Model 18 (lambda 0.2, kappa 0.05, M 1.2, e0 0.5, pc0 100): compression
// past pc0, isotropic and with shear (a triaxial strain path), in 1, 10
// and 100 steps, stays on the surface and follows the hardening law
// ln(pc/pc0) = -(1 + e0)/(lambda - kappa) tr eps_p to rounding at every
// step, so that the steps add no error up.
TEST(CamClay, CompressionFollowsTheHardeningLawAtEveryStep) {
    for (int32_t d : {2, 3}) {
        for (bool shear : {false, true}) {
            for (int32_t steps : {1, 10, 100}) {
                SCOPED_TRACE(std::to_string(d) + (shear ? " sheared in " : " isotropic in ") + std::to_string(steps));
                Point pt{group(d, {0.2, 0.05, 1.2, 0.5, 100.0, 0.9}), kprop(18, d), d};
                pt.sig = sym(-50, -50, -50);
                pt.init();
                EXPECT_EQ(pt.h(1), 100.0);
                EXPECT_EQ(pt.h(2), 100.0);
                const Tensor total = shear ? sym(-0.04, 0.005, 0.005) : sym(-0.01, -0.01, -0.01);
                auto plastic_volume = [&] { return pt.epsp(1, 1) + pt.epsp(2, 2) + pt.epsp(3, 3); };
                for (int32_t s = 0; s < steps; ++s) {
                    const double pc0 = pt.h(1), tr0 = plastic_volume();
                    Tensor de;
                    for (int32_t i = 1; i <= 9; ++i) de(i) = total(i) / steps;
                    pt.step(de);
                    const double pc = pt.h(1), sm = mean(pt.sig), q = q_of(pt.sig);
                    // On the surface after a plastic step, inside after an
                    // elastic one.
                    const double f = (pc + sm) * sm + q * q / 1.44;
                    EXPECT_LE(pt.last.lambda > 0.0 ? std::abs(f) : f, 1e-11 * pc * pc) << s;
                    EXPECT_EQ(pt.h(1), pt.h(2));
                    EXPECT_NEAR(std::log(pc / pc0), -10.0 * (plastic_volume() - tr0), 1e-12) << s;
                }
                const double trp = plastic_volume();
                EXPECT_LT(trp, 0.0);
                EXPECT_GT(pt.h(1), 120.0);
                EXPECT_NEAR(std::log(pt.h(1) / 100.0), -10.0 * trp, 1e-12);
                // The fluid-mass coupling is beta tr N_G.
                EXPECT_NEAR(pt.last.beta_ng, 0.9 * (pt.last.ng(1, 1) + pt.last.ng(2, 2) + pt.last.ng(3, 3)), 1e-12);
            }
        }
    }
}

// Without pc0 the ellipse goes through the stress, enlarged by |c5|: at
// sigma_m = -100, q = 0 and c5 = -10, pc = 110.  A stress inside the
// ellipse leaves pc and gives Lambda = 0.
TEST(CamClay, InitialisationAndElasticState) {
    Point pt{group(2, {0.2, 0.05, 1.2, 0.5, -10.0, 0.9}), kprop(18, 2), 2};
    pt.sig = sym(-100, -100, -100);
    pt.init();
    EXPECT_DOUBLE_EQ(pt.h(1), 110.0);
    EXPECT_DOUBLE_EQ(pt.h(2), 110.0);
    pt.step(sym(0.0001, -0.0001, 0.0));
    EXPECT_LT(pt.last.f, 0.0);
    EXPECT_EQ(pt.last.lambda, 0.0);
    EXPECT_EQ(pt.h(1), 110.0);
}

// Model 43 at theta = 0 returns as model 18 with (1 + e0)/(lambda - kappa)
// = V; at theta > 0 the current preconsolidation is h2 exp(-V Ap theta).
TEST(CamClay, ThermalHardening) {
    const Tensor trial = sym(-150, -60, -60, 10.0);
    FArray<double> v18 = group(2, {0.2, 0.05, 1.2, 0.5, 100.0, 0.9});
    FArray<double> v43 = group(2, {1.2, 100.0, 10.0, 0.01, 0.9});
    FArray<int32_t> k18 = kprop(18, 2), k43 = kprop(43, 2);
    FArray<double> h18(2), h43(2);
    PorousFlow a, b;
    critmp(trial, h18.view(), Tensor{}, a, v18.view(), trial, Tensor{}, 0.0, 0.0, k18.view(), 2, 4);
    critmp(trial, h43.view(), Tensor{}, b, v43.view(), trial, Tensor{}, 0.0, 0.0, k43.view(), 2, 4);
    critmp(trial, h18.view(), Tensor{}, a, v18.view(), trial, Tensor{}, 0.0, 0.0, k18.view(), 2, 1);
    critmp(trial, h43.view(), Tensor{}, b, v43.view(), trial, Tensor{}, 0.0, 0.0, k43.view(), 2, 1);
    EXPECT_GT(a.f, 0.0);
    EXPECT_GT(a.lambda, 0.0);
    EXPECT_DOUBLE_EQ(b.f, a.f);
    EXPECT_DOUBLE_EQ(b.lambda, a.lambda);
    EXPECT_DOUBLE_EQ(h43(1), h18(1));
    EXPECT_DOUBLE_EQ(h43(2), h18(2));
    lawtest::expect_tensor(b.ng, a.ng, 1e-15, "N_G");
    const double tr = b.ng(1, 1) + b.ng(2, 2) + b.ng(3, 3);
    EXPECT_NEAR(b.entropy, -10.0 * 0.01 * h43(1) * tr, 1e-12);
    EXPECT_EQ(a.entropy, 0.0);

    const double theta = 20.0, ft = std::exp(-10.0 * 0.01 * theta);
    FArray<double> h(2);
    PorousFlow c;
    critmp(trial, h.view(), Tensor{}, c, v43.view(), trial, Tensor{}, 0.0, theta, k43.view(), 2, 4);
    EXPECT_DOUBLE_EQ(h(2), 100.0);
    EXPECT_DOUBLE_EQ(h(1), 100.0 * ft);
    critmp(trial, h.view(), Tensor{}, c, v43.view(), trial, Tensor{}, 0.0, theta, k43.view(), 2, 1);
    EXPECT_GT(c.lambda, 0.0);
    EXPECT_NEAR(h(1), h(2) * ft, 1e-12 * h(1));
}

// An unstressed point without pc0 (c <= 0): the ellipse through the
// stress shrinks to the origin, enlarged by |c|, so pc = -c (models 18 and
// 43).
TEST(CamClay, InitialisationAtZeroStress) {
    FArray<double> v18 = group(2, {0.2, 0.05, 1.2, 0.5, -10.0, 0.9});
    FArray<double> v43 = group(2, {1.2, -10.0, 10.0, 0.01, 0.9});
    FArray<int32_t> k18 = kprop(18, 2), k43 = kprop(43, 2);
    FArray<double> h18(2), h43(2);
    PorousFlow a, b;
    critmp(Tensor{}, h18.view(), Tensor{}, a, v18.view(), Tensor{}, Tensor{}, 0.0, 0.0, k18.view(), 2, 4);
    EXPECT_EQ(h18(1), 10.0);
    EXPECT_EQ(h18(2), 10.0);
    const double theta = 20.0, ft = std::exp(-10.0 * 0.01 * theta);
    critmp(Tensor{}, h43.view(), Tensor{}, b, v43.view(), Tensor{}, Tensor{}, 0.0, theta, k43.view(), 2, 4);
    EXPECT_EQ(h43(2), 10.0);
    EXPECT_DOUBLE_EQ(h43(1), 10.0 * ft);
    EXPECT_EQ(b.hmod, 10.0);
}

// Model 61 (K 10, 1/ETHA 0.01, N at 19), sqrt(J2) = 15 so F = 5.
struct Viscous {
    Viscous(FArray<double> vp, FArray<int32_t> kp) : v(std::move(vp)), k(std::move(kp)) {}
    FArray<double> v;
    FArray<int32_t> k;
    FArray<double> h = FArray<double>(2);
    PorousFlow out;
    void run(const Tensor &sig, double dt) {
        pas.dt = dt;
        critmp(sig, h.view(), Tensor{}, out, v.view(), sig, Tensor{}, 0.0, 0.0, k.view(), 2, 4);
        critmp(sig, h.view(), Tensor{}, out, v.view(), sig, Tensor{}, 0.0, 0.0, k.view(), 2, 1);
    }
};

TEST(Viscoplastic, VonMisesOverstressWithExponentOne) {
    // s = diag(15, -15, 0) sqrt(2)... sqrt(J2) = 15 for a pure shear xy = 15.
    const Tensor sig = sym(-20, -20, -20, 15.0);
    const double g = kE / (2 * (1 + kNu));
    for (double dt : {0.0, 0.5, 2.0, 50.0}) {
        Viscous vp{group(2, {10.0, 0.01, 1.0, 0.8}), kprop(61, 2)};
        vp.run(sig, dt);
        EXPECT_EQ(vp.h(1), 10.0); // initialised to K
        const double t = dt * 0.01, x = 5.0 / (1.0 + g * t);
        EXPECT_NEAR(vp.out.f, 5.0, 1e-12);
        EXPECT_NEAR(vp.out.lambda, 2 * g * t * x, 1e-10 * (1 + g * t)) << dt;
        // N_G = s/(2 sqrt(J2)): the xy entry 1/2, the diagonal 0.
        EXPECT_NEAR(vp.out.ng(1, 2), 0.5, 1e-15);
        EXPECT_NEAR(vp.out.ng(1, 1), 0.0, 1e-15);
    }
    pas.dt = 0.0;
}

// N = 0.5, c t = 100, F' = 1: Newton from x = F' would step to x = -0.96;
// kept in [0, F'] it converges to the root of x + 100 sqrt(x) = 1.
TEST(Viscoplastic, FractionalExponentStaysInTheBracket) {
    FArray<double> c(100);
    c(2) = 2.5;  // G = 1
    c(3) = 0.25;
    c(4) = 10.0; // K
    c(5) = 1.0;  // 1/ETHA
    c(6) = 0.5;  // N
    FArray<double> h(2);
    Tensor nf, ng;
    double f = 0, lambda = 0;
    crit64(sym(0, 0, 0, 11.0), c.view(), nf, ng, f, h.view(), lambda, 61, 100.0, 1);
    EXPECT_NEAR(f, 1.0, 1e-14);
    const double y = (-100.0 + std::sqrt(10004.0)) / 2.0;
    const double x = std::pow(lambda / (2.0 * 100.0), 2.0);
    EXPECT_TRUE(std::isfinite(lambda));
    EXPECT_NEAR(x, y * y, 1e-12);
    EXPECT_NEAR(x + 100.0 * std::sqrt(x), 1.0, 1e-9);
    // Below the surface nothing flows, whatever the exponent.
    crit64(sym(0, 0, 0, 5.0), c.view(), nf, ng, f, h.view(), lambda, 61, 100.0, 1);
    EXPECT_LT(f, 0.0);
    EXPECT_EQ(lambda, 0.0);
}

// Model 63 (C 1, PHI 30, PSI 30, 1/ETHA 1, N 1) with a trial stress in
// tension beyond the apex: the corrected stress is hydrostatic.
TEST(Viscoplastic, DruckerPragerBeyondTheApexLeavesAHydrostaticStress) {
    Viscous vp{group(2, {1.0, 30.0, 30.0, 1.0, 1.0, 0.8}), kprop(63, 2)};
    const Tensor sig = sym(21, 19.5, 19.5, 0.3);
    vp.run(sig, 10.0 * 2.6 / kE);
    EXPECT_GT(vp.out.lambda, 0.0);
    Mat9 c;
    ciso(kE, kNu, c);
    const Tensor back = apply(c, vp.out.ng);
    Tensor corrected = sig;
    const double g2 = kE / (1 + kNu);
    for (int32_t i = 1; i <= 9; ++i) corrected(i) -= vp.out.lambda / g2 * back(i);
    EXPECT_NEAR(q_of(corrected), 0.0, 1e-10);
    EXPECT_LT(mean(corrected), mean(sig));
    pas.dt = 0.0;
}

// Model 68 (lambda 0.2, kappa 0.05, M 1.2, e0 0.5, pc 100, 1/ETHA, N 1):
// the corrected stress with the new pc gives F = x, the overstress, and x
// falls towards 0 as dt/ETHA grows.
TEST(Viscoplastic, CamClayOverstress) {
    const Tensor sig = sym(-230, -200, -200, 5.0);
    const double g2 = kE / (1 + kNu);
    double previous = 1e30;
    for (double g : {1e-6, 1e-4, 1e-2, 1.0}) {
        Viscous vp{group(2, {0.2, 0.05, 1.2, 0.5, 100.0, g, 1.0, 0.8}), kprop(68, 2)};
        vp.run(sig, 1.0);
        EXPECT_GT(vp.out.f, 0.0);
        const double x = vp.out.lambda / g2 / g;
        Mat9 c;
        ciso(kE, kNu, c);
        const Tensor back = apply(c, vp.out.ng);
        Tensor corrected = sig;
        for (int32_t i = 1; i <= 9; ++i) corrected(i) -= vp.out.lambda / g2 * back(i);
        const double sm = mean(corrected), q = q_of(corrected) / 1.2, y = vp.h(1);
        EXPECT_NEAR(((2 * y + sm) * sm + q * q) / 2.0, x, 1e-6 * vp.out.f) << g;
        // y = pc exp(-C tr eps_p).
        const Tensor &ng = vp.out.ng;
        EXPECT_NEAR(y, 100.0 * std::exp(-10.0 * vp.out.lambda / g2 * (ng(1, 1) + ng(2, 2) + ng(3, 3))), 1e-4) << g;
        EXPECT_LT(x, previous) << g;
        previous = x;
    }
    EXPECT_LT(previous, 1e-2);
    pas.dt = 0.0;
}

// The pore pressure enters as sigma + beta p I, beta at n (model 20 of
// family 45 at n + 2, its normal in the criterion).
TEST(PorousCriteria, EffectiveStressOfThePorePressure) {
    struct Case {
        int32_t imod;
        FArray<double> v;
        double beta;
    };
    // Model 20 as stored: c, phi, psi, the normal (0, 1, 0) of alpha = 0, beta.
    Case cases[] = {{10, group(2, {10.0, 30.0, 10.0, 0.7}), 0.7},
                    {18, group(2, {0.2, 0.05, 1.2, 0.5, 100.0, 0.9}), 0.9},
                    {20, group(2, {2.0, 30.0, 10.0, -0.0, 1.0, 0.0, 0.6}), 0.6}};
    const Tensor sig = sym(-80, -140, -60, 80.0);
    const double p = 20.0;
    for (Case &t : cases) {
        FArray<int32_t> k = kprop(t.imod, 2);
        double beta = 0;
        cobeta(beta, t.v.view(), k.view(), 2);
        EXPECT_EQ(beta, t.beta) << t.imod;
        Tensor shifted = sig;
        for (int32_t i = 1; i <= 3; ++i) shifted(i, i) += t.beta * p;
        FArray<double> ha(2), hb(2);
        PorousFlow a, b;
        for (int32_t mode : {4, 1}) {
            critmp(sig, ha.view(), Tensor{}, a, t.v.view(), sig, Tensor{}, p, 0.0, k.view(), 2, mode);
            critmp(shifted, hb.view(), Tensor{}, b, t.v.view(), shifted, Tensor{}, 0.0, 0.0, k.view(), 2, mode);
        }
        EXPECT_GT(a.f, 0.0) << t.imod;
        EXPECT_EQ(a.f, b.f) << t.imod;
        EXPECT_EQ(a.lambda, b.lambda) << t.imod;
        EXPECT_EQ(ha(1), hb(1)) << t.imod;
        EXPECT_EQ(ha(2), hb(2)) << t.imod;
        lawtest::expect_tensor(a.ng, b.ng, 0.0, "N_G");
        lawtest::expect_tensor(a.nf, b.nf, 0.0, "N_F");
        EXPECT_NEAR(a.beta_nf, t.beta * (a.nf(1, 1) + a.nf(2, 2) + a.nf(3, 3)), 1e-15) << t.imod;
        if (t.imod == 20) { // the plane y = 0: F = sigma_yy' tan(phi) + |sigma_xy| - c
            EXPECT_NEAR(a.f, (-140 + 0.6 * p) * std::tan(M_PI / 6) + 80.0 - 2.0, 1e-12);
        }
    }
}

// The criterion vector: density, E, nu, then positions 17 (23) to n.
TEST(PorousCriteria, CriterionVector) {
    struct Case {
        int32_t imod, d, count;
    };
    for (const Case &t : {Case{18, 2, 6}, Case{18, 3, 6}, Case{20, 2, 7}, Case{1, 2, 0}, Case{61, 2, 4}}) {
        FArray<double> v(60);
        for (int32_t i = 1; i <= 60; ++i) v(i) = i;
        FArray<int32_t> k = kprop(t.imod, t.d);
        FArray<double> c(100);
        c.fill(-1.0);
        trmcmp(k.view(), v.view(), c.view(), t.d);
        EXPECT_EQ(c(1), 1.0);
        EXPECT_EQ(c(3), 3.0);
        const int32_t first = t.d == 2 ? 17 : 23;
        for (int32_t i = 0; i < t.count; ++i) EXPECT_EQ(c(4 + i), first + i) << t.imod << " " << i;
        EXPECT_EQ(c(4 + t.count), 0.0) << t.imod;
    }
}

class PorousCriteriaStops : public lawtest::StopTest {};

TEST_F(PorousCriteriaStops, ModelsWithoutACriterion) {
    FArray<double> v = group(2, {1, 2, 3, 4, 5, 6, 7, 8});
    FArray<double> h(2);
    PorousFlow out;
    out.lambda = 5.0;
    FArray<int32_t> k5 = kprop(5, 2);
    critmp(sym(-1, -2, -3), h.view(), Tensor{}, out, v.view(), Tensor{}, Tensor{}, 0.0, 0.0, k5.view(), 2, 1);
    EXPECT_EQ(out.f, -1.0);
    EXPECT_EQ(out.lambda, 0.0);
    // Model 77, the non-linear elasticity, has no criterion either: its
    // hardening words stay as they are in every mode.
    FArray<int32_t> k77 = kprop(77, 2);
    for (int32_t mode : {4, 0, 1}) {
        h(1) = 7.0;
        h(2) = 8.0;
        out.lambda = 5.0;
        critmp(sym(-100, -20, -30), h.view(), Tensor{}, out, v.view(), Tensor{}, Tensor{}, 0.0, 0.0, k77.view(), 2,
               mode);
        EXPECT_EQ(out.f, -1.0) << mode;
        EXPECT_EQ(out.lambda, 0.0) << mode;
        EXPECT_EQ(h(1), 7.0) << mode;
        EXPECT_EQ(h(2), 8.0) << mode;
    }

    FArray<int32_t> k60 = kprop(60, 2);
    EXPECT_EQ(voran::testing::exit_status_of([&] {
                  critmp(sym(-1, -2, -3), h.view(), Tensor{}, out, v.view(), Tensor{}, Tensor{}, 0.0, 0.0, k60.view(),
                         2, 1);
              }),
              1);
    EXPECT_NE(errors().find("STOP  Modeles non prevus (CRITMP)"), std::string::npos) << errors();

    restart();
    FArray<int32_t> k62 = kprop(62, 2);
    EXPECT_EQ(voran::testing::exit_status_of([&] {
                  critmp(sym(-1, -2, -3), h.view(), Tensor{}, out, v.view(), Tensor{}, Tensor{}, 0.0, 0.0, k62.view(),
                         2, 1);
              }),
              1);
    EXPECT_NE(screen().find(" STOP in CRIT64, IERRVQ = 1001"), std::string::npos) << screen();
}

// Without pc0 (c <= 0) the start pc is that of the ellipse through the
// stress; through a sheared stress without compression (p_s = -sigma_m <= 0)
// there is none: the start stops naming the value instead of keeping an
// infinite or negative pc (models 18 and 43).
TEST_F(PorousCriteriaStops, NoStartEllipseThroughAShearedStressWithoutCompression) {
    FArray<double> v18 = group(2, {0.2, 0.05, 1.2, 0.5, -10.0, 0.9});
    FArray<double> v43 = group(2, {1.2, -10.0, 10.0, 0.01, 0.9});
    FArray<int32_t> k18 = kprop(18, 2), k43 = kprop(43, 2);
    FArray<double> h(2);
    PorousFlow out;
    for (const Tensor &sig : {sym(10, -10, 0), sym(20, 5, 5)}) {
        for (FArray<int32_t> *k : {&k18, &k43}) {
            restart();
            FArray<double> &v = k == &k18 ? v18 : v43;
            EXPECT_EQ(voran::testing::exit_status_of([&] {
                          critmp(sig, h.view(), Tensor{}, out, v.view(), sig, Tensor{}, 0.0, 0.0, k->view(), 2, 4);
                      }),
                      1);
            EXPECT_NE(screen().find(" **** PS = "), std::string::npos) << screen();
            EXPECT_NE(screen().find(k == &k18 ? "STOP in CRITCC, IERRVQ = 1001" : "STOP in CRIT43, IERRVQ = 1001"),
                      std::string::npos)
                << screen();
        }
    }
}

} // namespace
} // namespace voran
