// The concrete law of module MCCB at a point against closed forms: the
// expansion against its backward-Euler roots and its exact kinetics, a
// Kelvin unit relaxing at constant strain, von Mises plasticity in uniaxial
// stress, the tangents against finite differences, the apex return, the
// component maps and the edge cases of the law.
#include "laws/concrete/mccb_concrete.hpp"

#include "records/modules.hpp"
#include "tests/laws/law_testing.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace voran {
namespace {

// Model 58: E 30000, nu 0.2, tau_c 30, tau_L 60, xi_s 0.1, eps_inf 0.002,
// ft 3, fc 30; no activation, no age factor, no damage, no viscosity.
FArray<double> model58(int32_t nk = 0, double k1 = 0.0, double tau1 = 1.0) {
    FArray<double> p(30);
    p(2) = 30000.0;
    p(3) = 0.2;
    p(4) = 30.0;
    p(5) = 60.0;
    p(8) = 20.0;
    p(11) = 0.1;
    p(17) = 0.002;
    p(18) = 1.0;
    p(20) = 3.0;
    p(21) = 30.0;
    if (nk >= 1) {
        p(23) = k1;
        p(24) = tau1;
    }
    return p;
}

constexpr double kE = 30000.0, kNu = 0.2;
double bulk() { return kE / (3.0 * (1.0 - 2.0 * kNu)); }

// F of a 3D point with the tensor strain e (xx, yy, zz, xy, xz, yz).
FArray<double> grad3(const std::array<double, 6> &e) {
    FArray<double> f(9);
    f(1) = 1.0 + e[0];
    f(5) = 1.0 + e[1];
    f(9) = 1.0 + e[2];
    f(4) = f(2) = e[3]; // F(1,2), F(2,1)
    f(7) = f(3) = e[4]; // F(1,3), F(3,1)
    f(8) = f(6) = e[5]; // F(2,3), F(3,2)
    return f;
}

void accept(FArray<double> &v) {
    for (int32_t k = 1; k <= 30; ++k) v(k) = v(30 + k);
}

struct Point {
    FArray<double> d = FArray<double>(36), s = FArray<double>(6);
};

Point call58(FArray<double> &vp, FArray<double> &v, const std::array<double, 6> &e, double xi, int32_t nk = 0) {
    Point r;
    FArray<double> f = grad3(e);
    prsmccb(r.d.view(), r.s.view(), 1, f.view(), vp.view(), v.view(), 0.0, xi, xi, 0.0, 3, 1, 58, nk);
    return r;
}

class MccbLaw : public lawtest::StopTest {
  protected:
    void SetUp() override {
        lawtest::StopTest::SetUp();
        visela.dt = 1.0;
        tempini = 20.0;
    }
};

TEST_F(MccbLaw, ExpansionFollowsItsBackwardEulerRootsAndTheKinetics) {
    FArray<double> vp = model58(), v(60);
    const double g = 8.0 / 9.0, ell = 0.002;
    for (int32_t step = 1; step <= 200; ++step) {
        const Point p = call58(vp, v, {}, 0.9);
        accept(v);
        const double a = g * step, chi = v(2);
        EXPECT_NEAR(v(1), a, 1e-12 * a);
        // Restrained expansion: the stress is -3 K chi on every normal.
        EXPECT_NEAR(p.s(1), -3.0 * bulk() * chi, 1e-9 * std::fabs(p.s(1)) + 1e-15);
        const double exact = ell * (1.0 - std::exp(-a / 30.0)) / (1.0 + std::exp((60.0 - a) / 30.0));
        if (step >= 50) {
            EXPECT_NEAR(chi, exact, 0.011 * exact) << "step " << step;
        }
        if (step == 50) {
            EXPECT_NEAR(chi, 5.830756e-4, 1e-6 * 5.830756e-4);
        }
        if (step == 100) {
            EXPECT_NEAR(chi, 1.376920e-3, 1e-6 * 1.376920e-3);
        }
        if (step == 200) {
            EXPECT_NEAR(chi, 1.954993e-3, 1e-6 * 1.954993e-3);
        }
    }
}

TEST_F(MccbLaw, FineStepsStartTheExpansion) {
    FArray<double> vp = model58();
    double chi = 0.0, a = 0.0;
    for (int32_t step = 1; step <= 100; ++step) {
        a += 0.01;
        double next = 0.0;
        evlchi(next, chi, vp.view(), a, 0.9, 0.0, 0.01, 8.0 / 9.0);
        chi = next;
    }
    EXPECT_NEAR(chi, 8.0493e-6, 1e-4 * 8.0493e-6);
}

// A step long against the characteristic time (o - 1) dA > (1 + o) tau_c:
// the residual then rises at chi0, and the root taken is still the one
// between chi0 and the asymptote, never the negative one.
TEST_F(MccbLaw, LongStepsFindTheRootBelowTheAsymptote) {
    FArray<double> vp = model58();
    const double ell = 0.002, tau = 30.0, o = std::exp(2.0);
    for (const double chi0 : {0.0, 5e-4}) {
        for (const double da : {50.0, 400.0}) {
            // R(chi) = -o dA chi^2 - ((1 + o) ell tau + (1 - o) ell dA) chi
            //          + ell^2 dA + (1 + o) ell tau chi0, its root in (chi0, ell).
            const double qa = -o * da, qb = -((1 + o) * ell * tau + (1 - o) * ell * da),
                         qc = ell * ell * da + (1 + o) * ell * tau * chi0;
            const double r1 = (-qb - std::sqrt(qb * qb - 4 * qa * qc)) / (2 * qa),
                         r2 = (-qb + std::sqrt(qb * qb - 4 * qa * qc)) / (2 * qa);
            const double root = r1 > chi0 && r1 < ell ? r1 : r2;
            ASSERT_GT(root, chi0);
            ASSERT_LT(root, ell);
            double chi = -1.0;
            evlchi(chi, chi0, vp.view(), 100.0, 0.9, 0.0, da, 8.0 / 9.0);
            EXPECT_NEAR(chi, root, 1e-9 * root) << chi0 << " " << da;
        }
    }
}

TEST_F(MccbLaw, NonConvergingExpansionStopsWith204) {
    FArray<double> vp = model58();
    vp(5) = std::numeric_limits<double>::quiet_NaN();
    double chi = 0.0;
    EXPECT_EQ(testing::exit_status_of([&] { evlchi(chi, 0.0, vp.view(), 1.0, 0.9, 0.0, 1.0, 1.0); }), 2);
    EXPECT_NE(screen().find("204"), std::string::npos) << screen();
}

TEST_F(MccbLaw, KelvinUnitRelaxesExactlyWhateverTheStep) {
    const std::array<double, 6> e = {1e-5, 0, 0, 0, 0, 0};
    const double lam = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
    const double sig0 = (lam + 2 * mu) * 1e-5;
    for (double dt : {0.5, 2.0, 10.0}) {
        visela.dt = dt;
        FArray<double> vp = model58(1, 1.0, 10.0), v(60);
        double t = 0.0;
        while (t < 10.0 - 1e-12) {
            const Point p = call58(vp, v, e, 0.05, 1);
            accept(v);
            t += dt;
            const double expect = sig0 * (1.0 - 0.5 * (1.0 - std::exp(-2.0 * t / 10.0)));
            EXPECT_NEAR(p.s(1), expect, 1e-9 * sig0) << "dt " << dt << " t " << t;
        }
        // The reaction time does not move below the hydration threshold.
        EXPECT_EQ(v(1), 0.0);
        // At t = 10 the relaxed stress is 0.5676676 sigma0.
        EXPECT_NEAR(1.0 - 0.5 * (1.0 - std::exp(-2.0)), 0.5676676, 1e-7);
    }
}

// Central differences of the stress against the engineering strains.
void expect_tangent_matches(const std::function<Point(const std::array<double, 6> &)> &law,
                            const std::array<double, 6> &e, const char *what) {
    const Point at = law(e);
    const double h = 1e-8;
    for (int32_t k = 1; k <= 6; ++k) {
        std::array<double, 6> ep = e, em = e;
        const double step = k <= 3 ? h : h / 2.0; // tensor shear = engineering / 2
        ep[k - 1] += step;
        em[k - 1] -= step;
        const Point pp = law(ep), pm = law(em);
        for (int32_t i = 1; i <= 6; ++i) {
            const double fd = (pp.s(i) - pm.s(i)) / (2.0 * h);
            const double dik = at.d(6 * (k - 1) + i);
            EXPECT_NEAR(dik, fd, 1e-6 * std::fabs(at.d(1))) << what << " D(" << i << "," << k << ")";
        }
    }
}

TEST_F(MccbLaw, TangentsAreTheDerivativesOfTheStress) {
    const std::array<double, 6> e = {1e-5, -3e-6, 2e-6, 4e-6, -1e-6, 2.5e-6};
    FArray<double> el = model58(), v(60);
    expect_tangent_matches([&](const auto &x) { return call58(el, v, x, 0.05); }, e, "elastic");
    FArray<double> cr = model58(1, 1.5, 10.0), vc(60);
    visela.dt = 3.0;
    expect_tangent_matches([&](const auto &x) { return call58(cr, vc, x, 0.05, 1); }, e, "creep");
    // Model 59 yielding, with a plastic start state.
    FArray<double> p59 = lawtest::props({0, 200000, 0.3, 200, 20000}, 30), v59(60);
    v59(1) = 1e-4;
    v59(2) = -5e-5;
    v59(3) = -5e-5; // plastic strains are deviatoric
    v59(7) = 1e-4;
    const std::array<double, 6> ey = {3e-3, -1e-3, -5e-4, 6e-4, 2e-4, -3e-4};
    expect_tangent_matches(
        [&](const auto &x) {
            Point r;
            FArray<double> f = grad3(x);
            prsplst(r.d.view(), r.s.view(), 1, f.view(), p59.view(), v59.view(), 3, 1);
            return r;
        },
        ey, "model 59");
    EXPECT_GT(v59(37), v59(7)); // the point did yield
}

TEST_F(MccbLaw, Model59InUniaxialStressFollowsTheLinearHardeningCurve) {
    const double e = 200000.0, sy = 200.0, h = 20000.0;
    FArray<double> vp = lawtest::props({0, e, 0.3, sy, h}, 30), v(60);
    // 1D closed form with isotropic hardening.
    double ep = 0.0, kap = 0.0;
    std::vector<double> sigmas;
    for (double eps : {0.001, 0.002, 0.003, 0.004, 0.005, 0.004, 0.0}) {
        const double tr = e * (eps - ep), fy = std::fabs(tr) - (sy + h * kap);
        double sig = tr, et = e;
        if (fy > 0.0) {
            const double dl = fy / (e + h);
            ep += dl * (tr > 0 ? 1 : -1);
            kap += dl;
            sig = tr - e * dl * (tr > 0 ? 1 : -1);
            et = e * h / (e + h);
        }
        // Lateral strains that free the lateral stresses (Newton on the law).
        double lat = -0.3 * eps;
        Point r;
        for (int32_t it = 0; it < 30; ++it) {
            FArray<double> f = grad3({eps, lat, lat, 0, 0, 0});
            prsplst(r.d.view(), r.s.view(), 1, f.view(), vp.view(), v.view(), 3, 1);
            if (std::fabs(r.s(2)) < 1e-10) break;
            lat -= r.s(2) / (r.d(6 + 2) + r.d(12 + 2));
        }
        EXPECT_NEAR(r.s(1), sig, 1e-7) << "eps " << eps;
        sigmas.push_back(r.s(1));
        const double tangent = r.d(1) - (r.d(7) + r.d(13)) * r.d(2) / (r.d(8) + r.d(14));
        EXPECT_NEAR(tangent, et, 1e-6 * e) << "eps " << eps;
        accept(v);
    }
    // The listed values of the path.
    EXPECT_NEAR(sigmas[4], 272.73, 0.005);
    EXPECT_NEAR(sigmas[5], 72.73, 0.005);
    EXPECT_NEAR(sigmas[6], -314.05, 0.005);
}

TEST_F(MccbLaw, ApexReturnsToTheVertexWithoutNaN) {
    FArray<double> vp = model58(), v(60);
    const Point p = call58(vp, v, {1e-3, 1e-3, 1e-3, 0, 0, 0}, 0.05);
    const double r = 10.0, alpha = 2.449489742783178 * (r - 1) / (r + 1);
    const double k0 = 0.816496580927726 * ((r - 1) / (r + 1) + 1) * 3.0;
    for (int32_t i = 1; i <= 3; ++i) EXPECT_NEAR(p.s(i), k0 / alpha, 1e-12);
    for (int32_t i = 4; i <= 6; ++i) EXPECT_EQ(p.s(i), 0.0);
    for (int32_t k = 1; k <= 36; ++k) EXPECT_TRUE(std::isfinite(p.d(k)));
    EXPECT_GT(v(58), 0.0);
}

TEST_F(MccbLaw, DamageNormAndEdgeCases) {
    // chdmg: the larger of the start value and 1 - exp(-kd <chi - chid>).
    struct DCase {
        double d0, chi, chid, kd, expect;
    };
    for (const DCase &c : {DCase{0.0, 1e-3, 2e-3, 500, 0.0}, DCase{0.5, 3e-3, 2e-3, 500, 0.5},
                           DCase{0.1, 3e-3, 2e-3, 500, 1.0 - std::exp(-0.5)}, DCase{0.3, 0.0, 0.0, 10, 0.3}}) {
        double d = -1.0;
        chdmg(d, c.d0, c.chi, c.chid, c.kd);
        EXPECT_NEAR(d, c.expect, 1e-15);
    }
    // getthenorm: shears counted twice.
    FArray<double> s = lawtest::props({1, 2, 3, 4, 5, 6}, 6);
    double n = 0.0;
    getthenorm(n, s.view(), 6);
    EXPECT_NEAR(n, std::sqrt(168.0), 1e-14);
    getthenorm(n, s.view(), 3);
    EXPECT_NEAR(n, std::sqrt(14.0), 1e-14);
    getthenorm(n, s.view(), 4);
    EXPECT_NEAR(n, std::sqrt(46.0), 1e-14);

    // Activation below the single-precision threshold is ignored, UL too.
    FArray<double> vp = model58();
    auto chi_with = [&](double uc, double ul) {
        vp(6) = uc;
        vp(7) = ul;
        double c = 0.0;
        evlchi(c, 0.0, vp.view(), 50.0, 0.9, 15.0, 1.0, 1.0);
        return c;
    };
    const double plain = chi_with(0.0, 0.0);
    EXPECT_EQ(chi_with(0.1, 5000.0), plain);
    EXPECT_NE(chi_with(0.2, 5000.0), plain);
    // No reaction, or the asymptote reached: the start value.
    double c = 0.0;
    evlchi(c, 1e-4, vp.view(), 10.0, 0.9, 0.0, 0.0, 1.0);
    EXPECT_EQ(c, 1e-4);
    evlchi(c, 0.0025, vp.view(), 10.0, 0.9, 0.0, 1.0, 1.0);
    EXPECT_EQ(c, 0.0025);

    // Hydration at or below the threshold: reaction time and expansion kept.
    FArray<double> v(60);
    v(1) = 7.0;
    v(2) = 3e-4;
    call58(vp, v, {}, 0.1);
    EXPECT_EQ(v(31), 7.0);
    EXPECT_EQ(v(32), 3e-4);

    // NK = 0 or 4: no creep, the elastic matrix; another IMOD: all zero.
    const std::array<double, 6> e = {1e-5, 0, 0, 0, 0, 0};
    const double lam = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
    for (int32_t nk : {0, 4}) {
        FArray<double> vk = model58(1, 1.0, 10.0), w(60);
        const Point p = call58(vk, w, e, 0.05, nk);
        EXPECT_NEAR(p.d(1), lam + 2 * mu, 1e-9);
        EXPECT_NEAR(p.d(22), mu, 1e-9);
        EXPECT_NEAR(p.s(1), (lam + 2 * mu) * 1e-5, 1e-9 * p.s(1));
    }
    Point z;
    FArray<double> f = grad3(e), w(60);
    z.s(1) = 5.0;
    prsmccb(z.d.view(), z.s.view(), 1, f.view(), vp.view(), w.view(), 0, 0.5, 0.5, 0, 3, 1, 57, 0);
    for (int32_t k = 1; k <= 36; ++k) EXPECT_EQ(z.d(k), 0.0);
    for (int32_t k = 1; k <= 6; ++k) EXPECT_EQ(z.s(k), 0.0);
}

TEST_F(MccbLaw, ElementMapsTakeTheirComponents) {
    FArray<double> vp = model58(), v(120);
    const double lam = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
    // 2D gradient: exx 1e-5, eyy -2e-5, exy (tensor) 3e-6.
    FArray<double> f(4);
    f(1) = 1.0 + 1e-5;
    f(4) = 1.0 - 2e-5;
    f(2) = f(3) = 3e-6;
    struct Case {
        int32_t nstr;
        double u, r, ezz, exy;
    };
    for (const Case &c : {Case{3, 0, 0, 0.0, 3e-6}, Case{4, 2e-5, 4.0, 5e-6, 3e-6}, Case{4, 2e-5, 1e-11, 1e-5, 0}}) {
        FArray<double> d(36), s(6);
        s(1) = c.u;
        s(2) = c.r;
        stp2mccb(d.view(), s.view(), 2, f.view(), 0.0, 0.05, 0.05, 0.0, vp.view(), v.view(), c.nstr, 58, 0);
        const double tr = 1e-5 - 2e-5 + c.ezz;
        EXPECT_NEAR(s(1), lam * tr + 2 * mu * 1e-5, 1e-9) << c.nstr;
        EXPECT_NEAR(s(2), lam * tr - 2 * mu * 2e-5, 1e-9) << c.nstr;
        EXPECT_NEAR(s(3), 2 * mu * c.exy, 1e-9) << c.nstr;
        if (c.nstr == 4) {
            EXPECT_NEAR(s(4), lam * tr + 2 * mu * c.ezz, 1e-9);
        }
        const int32_t n = c.nstr;
        EXPECT_NEAR(d(n * 2 + 3), mu, 1e-9);          // shear diagonal
        EXPECT_NEAR(d(n * 1 + 1), lam, 1e-9);         // xx-yy
        if (n == 4) { // hoop
            EXPECT_NEAR(d(n * 3 + 4), lam + 2 * mu, 1e-9);
        }
    }
    // 3D: the order xx, yy, zz, xy, xz, yz is kept.
    FArray<double> d(36), s(6);
    FArray<double> g = grad3({0, 0, 0, 1e-6, 2e-6, 3e-6});
    stp2mccb(d.view(), s.view(), 1, g.view(), 0.0, 0.05, 0.05, 0.0, vp.view(), v.view(), 6, 58, 0);
    EXPECT_NEAR(s(4), 2 * mu * 1e-6, 1e-9);
    EXPECT_NEAR(s(5), 2 * mu * 2e-6, 1e-9);
    EXPECT_NEAR(s(6), 2 * mu * 3e-6, 1e-9);
}

// After an accepted increment the output stresses are those the law returned
// at its last iteration: expansion with damage, creep, plasticity (58, 59).
TEST_F(MccbLaw, OutputStressesAreTheLawsAfterAnAcceptedIncrement) {
    struct Case {
        int32_t imod, nk;
        std::array<double, 6> e;
        double xi;
    };
    for (const Case &c : {Case{58, 1, {2e-5, -1e-5, 3e-6, 4e-6, 1e-6, -2e-6}, 0.9},
                          Case{58, 0, {2e-3, 1e-3, 5e-4, 0, 0, 0}, 0.05},
                          Case{59, 0, {3e-3, -1e-3, -5e-4, 6e-4, 2e-4, -3e-4}, 0.0}}) {
        FArray<double> vp = c.imod == 59 ? lawtest::props({0, 200000, 0.3, 200, 20000}, 30) : model58(1, 1.0, 10.0);
        if (c.imod == 58) {
            vp(15) = 1e-5; // thermal expansion
            vp(16) = 1e-4; // hydration strain
            vp(18) = 1e-5; // damage threshold
            vp(19) = 300.0;
        }
        FArray<double> v(60), f = grad3(c.e);
        Point p;
        for (int32_t step = 1; step <= 3; ++step) {
            if (c.imod == 59) {
                prsplst(p.d.view(), p.s.view(), 1, f.view(), vp.view(), v.view(), 3, 1);
            } else {
                prsmccb(p.d.view(), p.s.view(), 1, f.view(), vp.view(), v.view(), 2.0, c.xi, 0.8, 0.0, 3, 1, 58,
                        c.nk);
            }
            accept(v);
        }
        FArray<double> out(6);
        hkstrss(out.view(), 1, f.view(), vp.view(), v.view(), 2.0, c.xi, 0.8, 0.0, 3, 1, c.imod, c.nk);
        for (int32_t j = 1; j <= 6; ++j) {
            EXPECT_NEAR(out(j), p.s(j), 1e-9 * std::fabs(p.s(1))) << c.imod << " " << c.nk << " " << j;
        }
        if (c.imod == 58 && c.nk == 1) {
            EXPECT_GT(v(3), 0.0); // damaged
        }
    }
    // 2D: (xx, yy, xy, zz), the hoop strain u / r.
    FArray<double> vp = model58(), v(60), f(4), out(4);
    f(1) = 1.0 + 1e-5;
    f(4) = 1.0;
    out(1) = 2e-5;
    out(2) = 2.0;
    hkstrss(out.view(), 1, f.view(), vp.view(), v.view(), 0.0, 0.5, 0.5, 0.0, 2, 2, 58, 0);
    const double lam = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
    EXPECT_NEAR(out(1), lam * 2e-5 + 2 * mu * 1e-5, 1e-9);
    EXPECT_NEAR(out(2), lam * 2e-5, 1e-9);
    EXPECT_EQ(out(3), 0.0);
    EXPECT_NEAR(out(4), lam * 2e-5 + 2 * mu * 1e-5, 1e-9);
}

TEST_F(MccbLaw, DeformationGradientOfAnAffineDisplacement) {
    // A Q4 square of side 2 at its centre: DNDXI = +-1/4, JINV the identity / 1.
    FArray<double> dndxi = lawtest::props({-0.25, -0.25, 0.25, -0.25, 0.25, 0.25, -0.25, 0.25}, 8);
    FArray<double> jinv = lawtest::props({1, 0, 0, 1}, 4);
    FArray<double> x = lawtest::props({-1, -1, 1, -1, 1, 1, -1, 1}, 8), u(8), dndx(8), f(4);
    // u = G x with G = [[1e-3, 2e-3], [-4e-3, 5e-4]].
    for (int32_t n = 1; n <= 4; ++n) {
        const double px = x(2 * n - 1), py = x(2 * n);
        u(2 * n - 1) = 1e-3 * px + 2e-3 * py;
        u(2 * n) = -4e-3 * px + 5e-4 * py;
    }
    stp1mccb(dndx.view(), f.view(), u.view(), dndxi.view(), jinv.view(), x.view(), 2, 4);
    EXPECT_NEAR(f(1), 1.001, 1e-14);
    EXPECT_NEAR(f(3), 2e-3, 1e-14);
    EXPECT_NEAR(f(2), -4e-3, 1e-14);
    EXPECT_NEAR(f(4), 1.0005, 1e-14);
    FArray<double> none(4);
    stp1mccb(dndx.view(), none.view(), u.view(), dndxi.view(), jinv.view(), x.view(), 1, 4);
    EXPECT_EQ(none(1), 0.0);
}

} // namespace
} // namespace voran
