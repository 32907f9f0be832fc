// Material model 106 at a point: the damage laws 61 and 62 and the
// viscosity law 51 against their formulas, and the two updates (implicit
// retmat, explicit cplasd) on strain-driven paths with known stresses:
// uniaxial stress under mixed control (lateral stresses held at zero),
// the viscous return of a shear, plane stress, and their stops.
#include "fe/dense_solvers.hpp"
#include "laws/classical/classical.hpp"
#include "laws/concrete/impact_concrete.hpp"
#include "records/modules.hpp"
#include "tests/laws/law_testing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using lawtest::props_of;
using lawtest::sym;
using voran::testing::exit_status_of;

class ImpactUpdate : public lawtest::StopTest {
  protected:
    void SetUp() override {
        lawtest::StopTest::SetUp();
        pilo2.tol = 1e-6;
        time_.dt = 1e-3;
    }
};

FArray<int32_t> kp106(int32_t inat, int32_t criterion, int32_t viscosity = 0, int32_t damage = 0) {
    FArray<int32_t> k(10);
    k(1) = 106, k(2) = inat, k(3) = criterion, k(4) = viscosity, k(5) = damage;
    return k;
}

// The state of one point and one step of either scheme from it.
struct Point {
    Tensor sig, epsp;
    double crou = 0.0, ev = 0.0, plas = 0.0;
    int32_t iplas = 0;
};

enum class Scheme { implicit, explicit_ };

Point step(const Point &p, const Tensor &deps, FArray<double> &vp, FArray<int32_t> &kp, Scheme scheme,
           int32_t ndimf = 3) {
    Point q = p;
    if (scheme == Scheme::implicit) {
        Tensor sigt;
        double crout = 0.0, vist = 0.0;
        retmat(vp.view(), kp.view(), q.sig, sigt, deps, q.epsp, q.crou, crout, vist, q.ev, ndimf, 1, q.iplas);
    } else {
        Tensor sigt;
        double ev0 = p.ev;
        cplasd(q.sig, sigt, q.epsp, deps, vp.view(), kp.view(), q.plas, q.crou, q.ev, ev0, ndimf, 0);
        q.sig = sigt;
    }
    return q;
}

// The initial hardening variable of the criterion (MODE 4).
double initial_crou(FArray<double> &vp, FArray<int32_t> &kp) {
    Tensor df, dg, zero;
    FArray<double> ddg(48), dkap(9), dres(10);
    double crit = 0, crou = 0, dlam = 0, h = 0;
    int32_t mode = 4;
    rmpcri(zero, zero, df, dg, ddg.view(), dkap.view(), dres.view(), vp.view(), crit, crou, dlam, h, kp.view(), 3,
           mode);
    return crou;
}

// One step of axial strain dx with the lateral strains (yy = zz) chosen so
// that the lateral stresses vanish (secant iterations).
Point uniaxial_step(const Point &p, double dx, FArray<double> &vp, FArray<int32_t> &kp, Scheme scheme) {
    const double nu = vp(3);
    auto lateral = [&](double el, Point &out) {
        out = step(p, sym(dx, el, el), vp, kp, scheme);
        return out.sig(2, 2);
    };
    Point a, b;
    double x0 = -nu * dx, x1 = -0.5 * dx;
    double f0 = lateral(x0, a), f1 = lateral(x1, b);
    for (int it = 0; it < 60 && std::fabs(f1) > 1e-12 * std::max(1.0, std::fabs(b.sig(1, 1))); ++it) {
        const double x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
        x0 = x1, f0 = f1;
        x1 = x2;
        f1 = lateral(x1, b);
    }
    return b;
}

std::vector<double> uniaxial_path(FArray<double> &vp, FArray<int32_t> &kp, Scheme scheme, double total, int steps) {
    Point p;
    p.crou = initial_crou(vp, kp);
    std::vector<double> out;
    for (int i = 0; i < steps; ++i) {
        p = uniaxial_step(p, total / steps, vp, kp, scheme);
        out.push_back(p.sig(1, 1));
    }
    return out;
}

// Von Mises 11 (K = 10) and 12 (H12 = 3000) in uniaxial stress: E eps up to
// sqrt(3) K, then flat, or (sqrt(3) K + H12 eps)/(1 + H12/E), under both
// schemes (the explicit closed form of criterion 12 is the exact return of
// linear hardening), in 240 steps and in 24.
TEST_F(ImpactUpdate, UniaxialVonMisesInBothSchemes) {
    const double e = 30000, k = 10, h12 = 3000, root3k = std::sqrt(3.0) * k;
    for (int32_t criterion : {11, 12})
        for (Scheme scheme : {Scheme::implicit, Scheme::explicit_})
            for (const int steps : {240, 24}) {
                auto vp = props_of({0, e, 0.2, k, h12}, 20);
                auto kp = kp106(0, criterion);
                const std::vector<double> s = uniaxial_path(vp, kp, scheme, 1.2e-3, steps);
                for (int i = 0; i < steps; ++i) {
                    const double eps = 1.2e-3 * (i + 1) / steps;
                    double expected = std::min(e * eps, root3k);
                    if (criterion == 12 && e * eps > root3k) expected = (root3k + h12 * eps) / (1 + h12 / e);
                    EXPECT_NEAR(s[size_t(i)], expected, 1e-6 * expected)
                        << criterion << (scheme == Scheme::implicit ? " implicit" : " explicit") << " step " << i
                        << " of " << steps;
                }
                if (criterion == 12) {
                    EXPECT_NEAR(s.back(), 19.01864, 1e-5);
                }
            }
}

// Explicit criterion 12 through the correctors of damage and viscosity:
// with a damage law 61 that keeps the modulus (Eu = E0) and with a law 51
// whose viscous strain is negligible (Kv 2e9, eta 1e11), the uniaxial path
// still hardens as (sqrt(3) K + H12 eps)/(1 + H12/E), to first order in the
// step; criterion 11 stays at sqrt(3) K.
TEST_F(ImpactUpdate, ExplicitVonMisesWithDamageOrViscosityHardens) {
    const double e = 30000, k = 10, h12 = 3000, root3k = std::sqrt(3.0) * k;
    struct Case {
        const char *what;
        int32_t viscosity, damage;
        std::vector<double> extra; // after the criterion's K (and H12 for 12)
    };
    const Case cases[] = {{"damage", 0, 61, {e, 0.0}}, {"viscosity", 51, 0, {2e9, 1e11, 0.5, 3.0}}};
    for (const Case &c : cases)
        for (int32_t criterion : {11, 12}) {
            std::vector<double> values{0, e, 0.2, k};
            if (criterion == 12) values.push_back(h12);
            values.insert(values.end(), c.extra.begin(), c.extra.end());
            auto vp = props_of(values, 20);
            auto kp = kp106(0, criterion, c.viscosity, c.damage);
            const int steps = 240;
            const std::vector<double> s = uniaxial_path(vp, kp, Scheme::explicit_, 1.2e-3, steps);
            for (int i = 0; i < steps; i += 20) {
                const double eps = 1.2e-3 * (i + 1) / steps;
                double expected = std::min(e * eps, root3k);
                if (criterion == 12 && e * eps > root3k) expected = (root3k + h12 * eps) / (1 + h12 / e);
                EXPECT_NEAR(s[size_t(i)], expected, 3e-3 * expected) << c.what << " " << criterion << " step " << i;
            }
        }
}

// A local Newton system that is singular stops the run with a message: a
// criterion 12 whose softening H12 = -3G cancels the elastic term of the
// multiplier's equation (DG : C : DG = G, dk/dlambda = H12/3).
TEST_F(ImpactUpdate, SingularLocalSystemStopsWithAMessage) {
    const double e = 30000, nu = 0.25, g = e / (2 * (1 + nu));
    auto vp = props_of({0, e, nu, 10, -3 * g}, 20);
    auto kp = kp106(0, 12);
    Point p;
    p.crou = 10;
    EXPECT_EQ(exit_status_of([&] { step(p, sym(0, 0, 0, 1e-3), vp, kp, Scheme::implicit); }), 1);
    EXPECT_NE(screen().find("SINGULAR LOCAL SYSTEM IN ITEND"), std::string::npos) << screen();
    EXPECT_NE(screen().find("STOP IN ITEND"), std::string::npos) << screen();
}

// The implicit update does not depend on the unit of the stresses: with
// moduli and strengths 1e8 times larger (E = 3e12) criterion 12 follows
// its uniaxial law as at E = 30000, the stresses 1e8 times larger.  This
// needs a solver of the local systems whose singularity test is free of
// their scale; the one that compares the pivots with 1e-12 of the largest
// entry judges these systems singular.
TEST_F(ImpactUpdate, LargeModuliAreNoSingularLocalSystems) {
    {
        // diag(1e12, 0.5): a system any scale-free test solves.
        double a[6] = {1e12, 0.0, 0.0, 0.5, 1e12, 0.5}, x[2] = {0.0, 0.0};
        int32_t ierr = 0;
        resol(2, FView<double>(a, 6), FView<double>(x, 2), ierr);
        ASSERT_EQ(ierr, 0);
    }
    for (const double scale : {1.0, 1e8}) {
        const double e = 30000 * scale, k = 10 * scale, h12 = 3000 * scale, root3k = std::sqrt(3.0) * k;
        auto vp = props_of({0, e, 0.2, k, h12}, 20);
        auto kp = kp106(0, 12);
        const int steps = 24;
        const std::vector<double> s = uniaxial_path(vp, kp, Scheme::implicit, 1.2e-3, steps);
        for (int i = 0; i < steps; ++i) {
            const double eps = 1.2e-3 * (i + 1) / steps;
            double expected = std::min(e * eps, root3k);
            if (e * eps > root3k) expected = (root3k + h12 * eps) / (1 + h12 / e);
            EXPECT_NEAR(s[size_t(i)], expected, 1e-6 * expected) << scale << " step " << i;
        }
    }
}

// Criteria 47 and 48 with hardening in uniaxial compression to three times
// the strain of first yield: both schemes agree, no local solver at its cap.
TEST_F(ImpactUpdate, WillamWarnkeCompressionAgreesBetweenSchemes) {
    struct Case {
        int32_t criterion;
        std::vector<double> vprop;
    };
    // Converted values: a, e, f, A0, B0, KAPPA (47); a, e, f, PCR, A1, B1,
    // KAPPA (48).
    const Case cases[] = {
        {47, {0, 30000, 0.2, 1.303694, 0.757772, 3.285714, 0.5, 1.0, 300.0}},
        {48, {0, 30000, 0.2, 1.303694, 0.757772, 3.285714, 20.0, 0.5, 1.0, 300.0}},
    };
    for (const Case &c : cases) {
        auto vp = props_of(c.vprop, 20);
        auto kp = kp106(0, c.criterion);
        // First yield on the elastic path sigma = -E eps (bisection).
        auto crit_at = [&](double s) {
            Tensor df, dg, zero;
            FArray<double> ddg(48), dkap(9), dres(10);
            double crit = 0, crou = 0, dlam = 0, h = 0;
            int32_t mode = 0;
            rmpcri(sym(s, 0, 0), zero, df, dg, ddg.view(), dkap.view(), dres.view(), vp.view(), crit, crou, dlam, h,
                   kp.view(), 3, mode);
            return crit;
        };
        double lo = 0, hi = -1000;
        for (int i = 0; i < 200; ++i) {
            const double mid = 0.5 * (lo + hi);
            (crit_at(mid) > 0 ? hi : lo) = mid;
        }
        const double eps_y = lo / 30000;
        const std::vector<double> si = uniaxial_path(vp, kp, Scheme::implicit, 3 * eps_y, 200);
        const std::vector<double> se = uniaxial_path(vp, kp, Scheme::explicit_, 3 * eps_y, 200);
        EXPECT_LT(si.back(), 1.01 * lo) << c.criterion; // hardened beyond first yield (compression)
        for (size_t i = 0; i < si.size(); ++i)
            EXPECT_NEAR(si[i], se[i], 0.01 * std::fabs(se[i])) << c.criterion << " step " << i;
        EXPECT_EQ(screen().find("100 iterations effectuees"), std::string::npos) << screen();
    }
}

// A fibre (INAT 5) of criteria 47 and 48 sheared past the surface in one
// implicit step: the Lode terms of the flow make the lateral corrections
// differ (yy from zz), and the free lateral strains of the fibre take both
// out.  The independent route is the solid point (3D) whose lateral strains
// yy, zz and yz are solved so that its lateral stresses vanish: the same xx,
// xy and xz stresses.
TEST_F(ImpactUpdate, FibreUnderShearIsTheSolidWithoutLateralStresses) {
    struct Case {
        int32_t criterion;
        std::vector<double> vprop;
        double scale; // of the strain increment
    };
    const Case cases[] = {
        {47, {0, 30000, 0.2, 1.303694, 0.757772, 3.285714, 0.5, 1.0, 300.0}, 1.0},
        {48, {0, 30000, 0.2, 1.303694, 0.757772, 3.285714, 20.0, 0.5, 1.0, 300.0}, 0.2},
        {48, {0, 30000, 0.2, 1.303694, 0.757772, 3.285714, 20.0, 0.5, 1.0, 300.0}, 1.0},
    };
    for (const Case &c : cases) {
        const double d11 = -1.5e-3 * c.scale, d12 = 1.0e-3 * c.scale, d13 = 0.4e-3 * c.scale;
        auto vp = props_of(c.vprop, 20);
        auto fibre = kp106(5, c.criterion), solid = kp106(0, c.criterion);
        Point start;
        start.crou = initial_crou(vp, solid);
        const Point f = step(start, sym(d11, 0, 0, d12, 0, d13), vp, fibre, Scheme::implicit, 2);
        ASSERT_EQ(f.iplas, 1) << c.criterion;
        EXPECT_EQ(f.sig(2, 2), 0.0);
        EXPECT_EQ(f.sig(3, 3), 0.0);
        EXPECT_EQ(f.sig(2, 3), 0.0);
        // Newton on the lateral strains, its Jacobian by differences, each
        // step halved until the residual falls; it starts from the lateral
        // strains of the fibre's answer (elastic and plastic), which only
        // places it near the root of the solid's equations.
        const double e = c.vprop[1], nu = c.vprop[2];
        std::array<double, 3> x{-nu / e * f.sig(1, 1) + f.epsp(2, 2), -nu / e * f.sig(1, 1) + f.epsp(3, 3), f.epsp(2, 3)};
        auto lateral = [&](const std::array<double, 3> &y, Point &out) {
            out = step(start, sym(d11, y[0], y[1], d12, y[2], d13), vp, solid, Scheme::implicit, 3);
            return std::array<double, 3>{out.sig(2, 2), out.sig(3, 3), out.sig(2, 3)};
        };
        auto size = [](const std::array<double, 3> &r) { return std::fabs(r[0]) + std::fabs(r[1]) + std::fabs(r[2]); };
        auto det = [](const double m[3][3]) {
            return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                   m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        };
        Point s;
        std::array<double, 3> r = lateral(x, s);
        for (int it = 0; it < 60 && size(r) > 1e-9; ++it) {
            double jac[3][3];
            for (int k = 0; k < 3; ++k) {
                std::array<double, 3> y = x;
                y[size_t(k)] += 1e-8;
                Point t;
                const auto rk = lateral(y, t);
                for (int i = 0; i < 3; ++i) jac[i][k] = (rk[size_t(i)] - r[size_t(i)]) / 1e-8;
            }
            // Cramer's rule on jac dx = -r.
            std::array<double, 3> dx{};
            for (int k = 0; k < 3; ++k) {
                double m[3][3];
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) m[i][j] = j == k ? -r[size_t(i)] : jac[i][j];
                dx[size_t(k)] = det(m) / det(jac);
            }
            for (double t = 1.0; t > 1e-6; t *= 0.5) {
                std::array<double, 3> y = x;
                for (int k = 0; k < 3; ++k) y[size_t(k)] += t * dx[size_t(k)];
                Point q;
                const auto ry = lateral(y, q);
                if (size(ry) < size(r)) {
                    x = y, r = ry, s = q;
                    break;
                }
            }
        }
        ASSERT_EQ(s.iplas, 1) << c.criterion;
        EXPECT_EQ(screen().find("100 iterations"), std::string::npos) << c.criterion;
        ASSERT_LT(std::fabs(s.sig(2, 2)) + std::fabs(s.sig(3, 3)) + std::fabs(s.sig(2, 3)), 1e-8) << c.criterion;
        for (const auto &[i, j] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{1, 3}})
            EXPECT_NEAR(f.sig(i, j), s.sig(i, j), 1e-4 * std::fabs(s.sig(1, 1)))
                << c.criterion << " sigma " << i << j;
    }
}

// A 3D point of criterion 48 sheared and compressed beyond the vertex of
// the parabola in one implicit step (the full Newton corrections cycled
// there between two iterates until the cap of 100).  The state returned
// solves the equations of the closest point, each checked on its own: the
// stress is the trial stress less C : DEPSP, DEPSP is DLAM times the
// gradient of the criterion at that stress, the criterion vanishes there at
// the hardening value of the CROU returned, and CROU grew by DLAM r w'.
TEST_F(ImpactUpdate, ShearedCompressionOfCriterion48ReturnsOntoItsSurface) {
    auto vp = props_of({0, 30000, 0.2, 1.303694, 0.757772, 3.285714, 20.0, 0.5, 1.0, 300.0}, 20);
    auto kp = kp106(0, 48);
    const double e = 30000, nu = 0.2;
    const Tensor deps = sym(-1.5e-3, 0, 0, 1.0e-3, 0, 0.4e-3);
    Point start;
    start.crou = initial_crou(vp, kp);
    const Point q = step(start, deps, vp, kp, Scheme::implicit);
    ASSERT_EQ(q.iplas, 1);
    EXPECT_EQ(screen().find("100 iterations"), std::string::npos) << screen();
    Tensor trial, d = deps, relieved, dp = q.epsp;
    calcon(trial, d, e, nu, vp.view(), 106, 0, 1);
    calcon(relieved, dp, e, nu, vp.view(), 106, 0, 1);
    double size = 0.0;
    for (int32_t k = 1; k <= 9; ++k) size = std::max(size, std::fabs(trial(k)));
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(q.sig(k), trial(k) - relieved(k), 1e-7 * size) << "stress " << k;
    // The gradient and r w' (DKAP(7), mode 3) at the returned stress.
    Tensor df, dg;
    FArray<double> ddg(48), dkap(9), dres(10);
    double crit = 0.0, crou = q.crou, dlam = 0.0, h = 1.0;
    int32_t mode = 3;
    rmpcri(q.sig, q.epsp, df, dg, ddg.view(), dkap.view(), dres.view(), vp.view(), crit, crou, dlam, h, kp.view(), 3,
           mode);
    EXPECT_NEAR(crit, 0.0, 1e-7 * size) << "on the surface";
    const double multiplier = contract(q.epsp, dg) / contract(dg, dg);
    ASSERT_GT(multiplier, 0.0);
    for (int32_t k = 1; k <= 9; ++k)
        EXPECT_NEAR(q.epsp(k), multiplier * dg(k), 1e-7 * std::sqrt(contract(q.epsp, q.epsp))) << "normal flow " << k;
    EXPECT_NEAR(q.crou, start.crou + multiplier * dkap(7), 1e-7 * std::fabs(q.crou - start.crou)) << "hardening";
}

// No criterion: both schemes give the elastic stress, CROU untouched.
TEST_F(ImpactUpdate, NoCriterionIsElasticInBothSchemes) {
    auto vp = props_of({0, 30000, 0.2}, 20);
    auto kp = kp106(0, 0);
    const Tensor deps = sym(1e-3, -2e-4, 3e-4, 1e-4, 0, -2e-4);
    Tensor expected, d = deps;
    calcon(expected, d, 30000, 0.2, vp.view(), 106, 0, 1);
    for (Scheme scheme : {Scheme::implicit, Scheme::explicit_}) {
        Point p;
        p.crou = 0.75;
        const Point q = step(p, deps, vp, kp, scheme);
        lawtest::expect_tensor(q.sig, expected, 1e-12, "elastic");
        EXPECT_EQ(q.crou, 0.75);
        EXPECT_EQ(q.plas, 0.0);
        EXPECT_EQ(q.iplas, 0);
    }
}

// Damage laws: 62 keeps YOUNG for CROU <= 0; 61 is (E0 - Eu) exp(-cd CROU)
// + Eu and its DEDX the difference quotient of E times DKAP.
TEST_F(ImpactUpdate, DamageLawsAgainstTheirFormulas) {
    // Criterion 11, no viscosity: the damage values at words 5 and 6.
    auto vp = props_of({0, 30000, 0.2, 10, 5000, 40}, 20);
    FArray<double> dkap(9), dedx(7);
    for (int32_t i = 1; i <= 7; ++i) dkap(i) = 0.1 * i;
    double e = 0, nu = 0;
    for (double crou : {0.0, -0.01}) {
        endir(dkap.view(), dedx.view(), vp.view(), e, nu, crou, 62, 4, 1);
        EXPECT_EQ(e, 30000.0);
        EXPECT_EQ(nu, 0.2);
        for (int32_t i = 1; i <= 7; ++i) EXPECT_EQ(dedx(i), 0.0);
    }
    for (int32_t law : {61, 62})
        for (double crou : {0.002, 0.03}) {
            endir(dkap.view(), dedx.view(), vp.view(), e, nu, crou, law, 4, 1);
            EXPECT_NEAR(e, 25000 * std::exp(-40 * crou) + 5000, 1e-9);
            double ep = 0, em = 0;
            endir(dkap.view(), dedx.view(), vp.view(), ep, nu, crou + 1e-7, law, 4, 0);
            endir(dkap.view(), dedx.view(), vp.view(), em, nu, crou - 1e-7, law, 4, 0);
            endir(dkap.view(), dedx.view(), vp.view(), e, nu, crou, law, 4, 1);
            for (int32_t i = 1; i <= 7; ++i)
                EXPECT_NEAR(dedx(i), (ep - em) / 2e-7 * dkap(i), 1e-4 * std::fabs(dedx(i))) << i;
        }
    // Law 61 also below zero.
    endir(dkap.view(), dedx.view(), vp.view(), e, nu, -0.01, 61, 4, 0);
    EXPECT_NEAR(e, 25000 * std::exp(0.4) + 5000, 1e-9);
}

// Law 51: the dynamic increase factor on its three branches, the middle
// one's derivative, and the strengths it scales.
TEST_F(ImpactUpdate, DynamicIncreaseFactorOfLaw51) {
    // Criterion 47 (6 values), then Kv = 30000, eta, alpha = 0.5, Rt = 3:
    // ln(Rt/Kv) = ln(1e-4), so m = 1 at ev = 1e-4 and m = 2.2 at 1e-8.8.
    auto vp = props_of({0, 30000, 0.2, 1.3, 0.75, 3.3, 0.5, 1.0, 300, 30000, 1.5e6, 0.5, 3}, 20);
    const double top = 1 + 6.252 * 0.5 / 3;
    auto dif_at = [&](double ev, double &deriv, FArray<double> &vpd) {
        FArray<double> dkap(9), vn(9), ddv(36), vw(9), fv(1);
        double dif = 0;
        visdir(dkap.view(), vp.view(), vpd.view(), Tensor{}, vn.view(), ddv.view(), vw.view(), fv.view(), ev, 0, dif,
               51, 47, 1);
        EXPECT_EQ(vw(8), -(1.5e6 / 1e-3 + 30000));
        deriv = dkap(8);
        return dif;
    };
    FArray<double> vpd(20);
    double d = 0;
    for (double ev : {0.0, -1e-5, 1e-10}) {
        EXPECT_NEAR(dif_at(ev, d, vpd), top, 1e-14) << ev;
        EXPECT_EQ(d, 0.0);
        EXPECT_NEAR(vpd(7), 0.5 * top, 1e-14);
        EXPECT_NEAR(vpd(8), top, 1e-14);
        EXPECT_EQ(vpd(6), 3.3);
    }
    for (double ev : {2e-4, 1e-2}) {
        EXPECT_EQ(dif_at(ev, d, vpd), 1.0) << ev;
        EXPECT_EQ(d, 0.0);
    }
    for (double ev : {1e-6, 1e-7, 1e-5}) {
        const double m = std::log(ev) / std::log(1e-4);
        EXPECT_NEAR(dif_at(ev, d, vpd), 1 + (m - 1) * 5.21 * 0.5 / 3, 1e-12) << ev;
        double dp = 0, dm = 0, x = 0;
        const double h = 1e-4 * ev;
        const double q = (dif_at(ev + h, x, vpd) - dif_at(ev - h, x, vpd)) / (2 * h);
        (void)dp, (void)dm;
        EXPECT_NEAR(d, q, 1e-6 * std::fabs(q)) << ev;
    }
    // Criterion 48 scales its f (word 6).
    auto vp48 = props_of({0, 30000, 0.2, 1.3, 0.75, 3.3, 20, 0.5, 1.0, 300, 0, 0, 30000, 1.5e6, 0.5, 3}, 20);
    FArray<double> dkap(9), vn(9), ddv(36), vw(9), fv(1), vpd48(20);
    double dif = 0;
    visdir(dkap.view(), vp48.view(), vpd48.view(), Tensor{}, vn.view(), ddv.view(), vw.view(), fv.view(), 0, 0, dif,
           51, 48, 1);
    EXPECT_NEAR(vpd48(6), 3.3 * top, 1e-13);
    EXPECT_EQ(vpd48(7), 20.0);
}

// The viscous return of a shear from rest (no yield, K large): with
// seq = sqrt(3) tau and n12 = sqrt(3)/2, tau = tau_tr - sqrt(3) G ev and
// sqrt(3) tau = (Kv + eta/DT) ev, so ev = sqrt(3) tau_tr/(Kv + eta/DT + 3G).
// From a viscous strain at rest (FV < 0) ev relaxes to eta/DT ev0/(eta/DT +
// Kv).
TEST_F(ImpactUpdate, ViscousReturnBelowTheCriterion) {
    const double e = 30000, nu = 0.2, g = e / (2 * (1 + nu)), kv = 20000, eta = 40;
    auto vp = props_of({0, e, nu, 1e6, kv, eta, 0.5, 3}, 20);
    auto kp = kp106(0, 11, 51);
    const double gamma = 2e-4, tau_tr = g * gamma;
    const double ev = std::sqrt(3.0) * tau_tr / (kv + eta / time_.dt + 3 * g);
    for (Scheme scheme : {Scheme::implicit, Scheme::explicit_}) {
        Point p;
        p.crou = 1e6;
        const Point q = step(p, sym(0, 0, 0, gamma / 2), vp, kp, scheme);
        EXPECT_NEAR(q.ev, ev, 1e-10 * ev);
        EXPECT_NEAR(q.sig(1, 2), tau_tr - std::sqrt(3.0) * g * ev, 1e-9 * tau_tr);
        EXPECT_NEAR(q.sig(1, 1), 0.0, 1e-9);
        lawtest::expect_tensor(q.epsp, Tensor{}, 0.0, "no plastic strain");
        EXPECT_EQ(q.plas, 0.0);
        EXPECT_EQ(q.iplas, 0);
        // Relaxation from ev0 at rest.
        Point r;
        r.crou = 1e6;
        r.ev = 1e-4;
        const Point s = step(r, Tensor{}, vp, kp, scheme);
        EXPECT_LT(s.ev, 1e-4);
        EXPECT_NEAR(s.ev, eta / time_.dt * 1e-4 / (eta / time_.dt + kv), 1e-16);
    }
}

// Plane stress (INAT 3) never carries a zz stress out of either update;
// INAT 5 keeps xx, xy and xz only.
TEST_F(ImpactUpdate, PlaneStressStatesInBothSchemes) {
    auto vp = props_of({0, 30000, 0.2, 10, 3000}, 20);
    for (int32_t inat : {3, 5})
        for (int32_t criterion : {11, 12})
            for (Scheme scheme : {Scheme::implicit, Scheme::explicit_}) {
                auto kp = kp106(inat, criterion);
                Point p;
                p.crou = 10;
                for (int i = 0; i < 5; ++i) {
                    p = step(p, sym(4e-4, -1e-4, 0, 3e-4, 0, inat == 5 ? 1e-4 : 0), vp, kp, scheme, 2);
                    EXPECT_EQ(p.sig(3, 3), 0.0) << inat << " " << criterion;
                    if (inat == 5) {
                        EXPECT_EQ(p.sig(2, 2), 0.0);
                        EXPECT_EQ(p.sig(2, 3), 0.0);
                    }
                }
                EXPECT_GT(std::fabs(p.epsp(1, 2)), 0.0) << inat << " " << criterion; // plastic
                if (inat == 3 && scheme == Scheme::explicit_) {
                    // The explicit passes end on the surface (the yield
                    // value CROU of 12, K of 11).
                    Tensor s = p.sig;
                    const double m = (s(1, 1) + s(2, 2)) / 3;
                    for (int32_t k = 1; k <= 3; ++k) s(k, k) -= m;
                    const double j = std::sqrt(0.5 * contract(s, s));
                    const double k = criterion == 12 ? p.crou : 10.0;
                    EXPECT_NEAR(j, k, 1e-5 * k) << criterion;
                }
            }
}

// Reduced states in the implicit scheme: a fibre (INAT 5) under axial
// strain and a plane-stress point (INAT 3) under equal strains xx = yy,
// both stretched well past the von Mises surface in a few large steps.
// Fibre: E eps up to sqrt(3) K, then sqrt(3) K (11) or (sqrt(3) K + H12
// eps)/(1 + H12/E) (12).  Layer (equivalent stress sigma = sxx = syy):
// E eps/(1 - nu) up to sqrt(3) K, then sqrt(3) K or (eps + sqrt(3) K/(2
// H12))/((1 - nu)/E + 1/(2 H12)).  Each local solve converges.
TEST_F(ImpactUpdate, ReducedStatesReturnToTheSurfaceImplicitly) {
    const double e = 30000, nu = 0.2, k = 10, h12 = 3000, root3k = std::sqrt(3.0) * k;
    auto vp = props_of({0, e, nu, k, h12}, 20);
    for (int32_t inat : {5, 3})
        for (int32_t criterion : {11, 12}) {
            auto kp = kp106(inat, criterion);
            Point p;
            p.crou = initial_crou(vp, kp);
            const double de = inat == 5 ? 2e-4 : 1.6e-4;
            const std::size_t before = screen().size();
            for (int i = 1; i <= 8; ++i) {
                p = step(p, inat == 5 ? sym(de, 0, 0) : sym(de, de, 0), vp, kp, Scheme::implicit, 2);
                const double eps = de * i;
                double want = 0.0;
                if (inat == 5) {
                    want = std::min(e * eps, root3k);
                    if (criterion == 12 && e * eps > root3k) want = (root3k + h12 * eps) / (1 + h12 / e);
                } else {
                    want = std::min(e * eps / (1 - nu), root3k);
                    if (criterion == 12 && e * eps / (1 - nu) > root3k)
                        want = (eps + root3k / (2 * h12)) / ((1 - nu) / e + 1 / (2 * h12));
                }
                EXPECT_NEAR(p.sig(1, 1), want, 1e-6 * want) << inat << " " << criterion << " step " << i;
                EXPECT_NEAR(p.sig(2, 2), inat == 5 ? 0.0 : want, 1e-6 * want) << inat << " " << criterion;
                EXPECT_EQ(p.sig(3, 3), 0.0);
                if (criterion == 12) {
                    // The yield value follows the equivalent stress.
                    EXPECT_NEAR(p.crou, std::max(want, root3k) / std::sqrt(3.0), 1e-6 * want);
                }
            }
            EXPECT_EQ(p.iplas, 1);
            // The plastic strain is deviatoric, normal to the surface.
            EXPECT_NEAR(p.epsp(1, 1) + p.epsp(2, 2) + p.epsp(3, 3), 0.0, 1e-12);
            if (inat == 5) {
                EXPECT_NEAR(p.epsp(2, 2), -0.5 * p.epsp(1, 1), 1e-12);
            } else {
                EXPECT_NEAR(p.epsp(2, 2), p.epsp(1, 1), 1e-12);
            }
            EXPECT_EQ(screen().find("100 iterations effectuees", before), std::string::npos) << screen();
        }
}

// The viscous return of a reduced point from rest (no yield): the free
// strains keep the dropped stresses at zero, so the viscous strain takes
// the stress down by E ev (fibre, n = (1, -1/2, -1/2)) or E/(2(1 - nu)) ev
// (equibiaxial layer, n = (1/2, 1/2, -1)), and seq = sigma = (Kv + eta/DT) ev.
TEST_F(ImpactUpdate, ViscousReturnOfReducedStates) {
    const double e = 30000, nu = 0.2, kv = 20000, eta = 40, de = 2e-4;
    auto vp = props_of({0, e, nu, 1e6, kv, eta, 0.5, 3}, 20);
    for (int32_t inat : {5, 3}) {
        auto kp = kp106(inat, 11, 51);
        Point p;
        p.crou = 1e6;
        const std::size_t before = screen().size();
        const Point q = step(p, inat == 5 ? sym(de, 0, 0) : sym(de, de, 0), vp, kp, Scheme::implicit, 2);
        const double sig_tr = inat == 5 ? e * de : e * de / (1 - nu);
        const double drop = inat == 5 ? e : e / (2 * (1 - nu));
        const double ev = sig_tr / (drop + kv + eta / time_.dt);
        EXPECT_NEAR(q.ev, ev, 1e-10 * ev) << inat;
        EXPECT_NEAR(q.sig(1, 1), sig_tr - drop * ev, 1e-9 * sig_tr) << inat;
        EXPECT_NEAR(q.sig(2, 2), inat == 5 ? 0.0 : sig_tr - drop * ev, 1e-9 * sig_tr) << inat;
        EXPECT_EQ(q.sig(3, 3), 0.0);
        EXPECT_EQ(q.iplas, 0);
        // Past the surface (K = 10) the visco-plastic solve ends on it.
        auto vk = props_of({0, e, nu, 10, kv, eta, 0.5, 3}, 20);
        Point r;
        r.crou = 10;
        r = step(r, inat == 5 ? sym(5 * de, 0, 0) : sym(5 * de, 5 * de, 0), vk, kp, Scheme::implicit, 2);
        EXPECT_EQ(r.iplas, 1);
        EXPECT_NEAR(r.sig(1, 1), std::sqrt(300.0), 1e-6) << inat;
        EXPECT_NEAR(r.sig(2, 2), inat == 5 ? 0.0 : std::sqrt(300.0), 1e-6) << inat;
        EXPECT_EQ(r.sig(3, 3), 0.0);
        EXPECT_GT(r.ev, 0.0);
        EXPECT_EQ(screen().find("100 iterations effectuees", before), std::string::npos) << screen();
    }
}

// A local solve stopped at its cap: in stresses near 1e11 (E = 3e11, K =
// 6e10, a strain of order 1) the round-off of a stress exceeds the 1e-5
// correction tolerance, so the Newton of criterion 11 never meets its test
// and stops at its 101st correction with its screen line.  The plastic
// strain still grows by DLAM DG of the last evaluation: the strain of the
// same step in a stress unit 1e7 times smaller, where the solve converges
// (the step is the same in any stress unit).
TEST_F(ImpactUpdate, ACappedLocalSolveStillAddsItsPlasticStrain) {
    const Tensor deps = sym(2, 0.6, -0.4, 0.2);
    Tensor epsp[2];
    for (int big = 0; big < 2; ++big) {
        const double e = big ? 3e11 : 3e4;
        auto vp = props_of({0, e, 0.2, e / 5, 3000}, 20);
        auto kp = kp106(0, 11);
        Point p;
        p.crou = e / 5;
        const std::size_t before = screen().size();
        p = step(p, deps, vp, kp, Scheme::implicit);
        EXPECT_EQ(screen().find("ITEND : 100 iterations effectuees", before) != std::string::npos, big == 1);
        EXPECT_EQ(p.iplas, 1);
        epsp[big] = p.epsp;
    }
    ASSERT_GT(epsp[0](1, 1), 0.1);
    lawtest::expect_tensor(epsp[1], epsp[0], 1e-9, "capped");
}

// The local Newton in a stress unit 1e8 times smaller (E = 3e12, K = 1e9):
// the same uniaxial response of criterion 12 in every unit, its systems of
// large moduli beside unit strains solved as in MPa.
TEST_F(ImpactUpdate, LocalNewtonOfLargeModuliSolvesAsInSmallOnes) {
    const double root3k = std::sqrt(3.0) * 10, h12 = 3000, e = 30000;
    for (double unit : {1.0, 1e8}) {
        auto vp = props_of({0, e * unit, 0.2, 10 * unit, h12 * unit}, 20);
        auto kp = kp106(0, 12);
        const std::size_t before = screen().size();
        const int steps = 24;
        const std::vector<double> s = uniaxial_path(vp, kp, Scheme::implicit, 1.2e-3, steps);
        for (int i = 0; i < steps; ++i) {
            const double eps = 1.2e-3 * (i + 1) / steps;
            double expected = std::min(e * eps, root3k);
            if (e * eps > root3k) expected = (root3k + h12 * eps) / (1 + h12 / e);
            EXPECT_NEAR(s[size_t(i)] / unit, expected, 1e-6 * expected) << unit << " step " << i;
        }
        EXPECT_EQ(screen().find("iterations effectuees", before), std::string::npos) << screen();
    }
}

// A local system with no solution stops the run, naming the solver: the
// viscous return of a point with no elastic modulus and a viscosity law
// without stiffness or viscosity (Kv = eta = 0) leaves the viscous strain
// out of every equation.
TEST_F(ImpactUpdate, SingularLocalSystemStopsTheRun) {
    auto vp = props_of({0, 0, 0.2, 1e6, 0, 0, 0.5, 3}, 20);
    auto kp = kp106(0, 11, 51);
    Point p;
    p.crou = 1e6;
    p.sig = sym(0, 0, 0, 5);
    const std::size_t before = screen().size();
    EXPECT_EQ(exit_status_of([&] { step(p, sym(0, 0, 0, 1e-4), vp, kp, Scheme::implicit); }), 1);
    const std::string said = screen().substr(before);
    EXPECT_NE(said.find("SINGULAR LOCAL SYSTEM IN CONVS"), std::string::npos) << said;
}

// retmat with IUPD = 0 leaves the state and gives the same stress twice;
// IUPD = 1 stores it.  An explicit initialisation call (MODE 4) leaves the
// trial stress and PLAS at 0.
TEST_F(ImpactUpdate, StoringAndInitialisationCalls) {
    auto vp = props_of({0, 30000, 0.2, 10, 3000, 20000, 40, 0.5, 3}, 20);
    auto kp = kp106(0, 12, 51);
    const Tensor deps = sym(2e-3, -4e-4, -4e-4, 1e-4);
    Tensor sig0 = sym(5, 1, 0), epsp = sym(1e-5, 0, 0);
    const Tensor sig_in = sig0, epsp_in = epsp;
    double crou = 10, visn = 1e-6;
    Tensor t1, t2;
    double crout1 = 0, crout2 = 0, vist1 = 0, vist2 = 0;
    int32_t iplas = 0;
    retmat(vp.view(), kp.view(), sig0, t1, deps, epsp, crou, crout1, vist1, visn, 3, 0, iplas);
    EXPECT_EQ(iplas, 1);
    retmat(vp.view(), kp.view(), sig0, t2, deps, epsp, crou, crout2, vist2, visn, 3, 0, iplas);
    lawtest::expect_tensor(sig0, sig_in, 0.0, "SIG0");
    lawtest::expect_tensor(epsp, epsp_in, 0.0, "EPSP");
    EXPECT_EQ(crou, 10.0);
    EXPECT_EQ(visn, 1e-6);
    lawtest::expect_tensor(t1, t2, 0.0, "twice");
    EXPECT_EQ(crout1, crout2);
    EXPECT_EQ(vist1, vist2);
    EXPECT_GT(crout1, 10.0);
    retmat(vp.view(), kp.view(), sig0, t2, deps, epsp, crou, crout2, vist2, visn, 3, 1, iplas);
    lawtest::expect_tensor(sig0, t1, 0.0, "stored");
    EXPECT_EQ(crou, crout1);
    EXPECT_EQ(visn, vist1);
    EXPECT_GT(epsp(1, 1), epsp_in(1, 1));
    // Explicit initialisation: the trial stress, PLAS 0, CROU := K.
    for (int32_t viscosity : {0, 51}) {
        auto k2 = kp106(0, 12, viscosity);
        Tensor sig = sym(5, 1, 0), sigt, ep;
        double plas = 7, c = 0, ev = 0, ev0 = 0;
        cplasd(sig, sigt, ep, deps, vp.view(), k2.view(), plas, c, ev, ev0, 3, 4);
        Tensor d = deps, dsig;
        calcon(dsig, d, 30000, 0.2, vp.view(), 106, 0, 1);
        for (int32_t i = 1; i <= 9; ++i) dsig(i) += sig_in(i);
        lawtest::expect_tensor(sigt, dsig, 1e-12, "trial");
        lawtest::expect_tensor(sig, dsig, 1e-12, "trial in SIG");
        EXPECT_EQ(plas, 0.0);
        EXPECT_EQ(c, 10.0);
    }
}

// A fibre (INAT 5, dimension code 2) below the criterion: E eps11 and
// 2G eps12 in both schemes, whatever Poisson's ratio.
TEST_F(ImpactUpdate, FibreStateIsUniaxialInBothSchemes) {
    auto vp = props_of({0, 30000, 0.2, 10, 3000}, 20);
    for (int32_t criterion : {11, 12})
        for (Scheme scheme : {Scheme::implicit, Scheme::explicit_}) {
            auto kp = kp106(5, criterion);
            Point p;
            p.crou = 10;
            p = step(p, sym(1e-4, 0, 0, 2e-5, 0, -1e-5), vp, kp, scheme, 2);
            EXPECT_NEAR(p.sig(1, 1), 30000 * 1e-4, 1e-12) << criterion;
            EXPECT_NEAR(p.sig(1, 2), 25000 * 2e-5, 1e-12) << criterion;
            EXPECT_NEAR(p.sig(1, 3), -25000 * 1e-5, 1e-12) << criterion;
            EXPECT_EQ(p.sig(2, 2), 0.0);
            EXPECT_EQ(p.sig(3, 3), 0.0);
        }
}

// A point on the surface of criterion 12 (J = CROU = 10) pushed just past
// the tolerance TOL = 1e-8: the closed-form pass puts it back on the
// surface, where the criterion is known to round-off only; the explicit
// corrector ends there (it must not count passes to the limit).
TEST_F(ImpactUpdate, ExplicitCorrectionJustPastTheToleranceEnds) {
    pilo2.tol = 1e-8;
    auto vp = props_of({0, 30000, 0.2, 10, 3000}, 20);
    for (int32_t viscosity : {0, 51}) {
        if (viscosity) vp = props_of({0, 30000, 0.2, 10, 3000, 20000, 40, 0.5, 3}, 20);
        auto kp = kp106(0, 12, viscosity);
        for (double past : {2e-8, 7e-8, 3e-7, 1e-6, 4e-6}) {
            // diag(10, -10, 0) has J = 10; a shear-free deviatoric step.
            const double d = past / 25000.0;
            Tensor sig = sym(10, -10, 0), sigt, ep;
            double plas = 0, c = 10, ev = 0, ev0 = 0;
            const int status = exit_status_of(
                [&] { cplasd(sig, sigt, ep, sym(d, -d, 0), vp.view(), kp.view(), plas, c, ev, ev0, 3, 0); });
            ASSERT_EQ(status, -1) << past << " " << viscosity << "\n" << screen();
            if (viscosity == 0) {
                EXPECT_EQ(plas, 1.0) << past;
                Tensor dev = sigt;
                const double m = (sigt(1, 1) + sigt(2, 2) + sigt(3, 3)) / 3;
                for (int32_t k = 1; k <= 3; ++k) dev(k, k) -= m;
                EXPECT_NEAR(std::sqrt(0.5 * contract(dev, dev)), c, 1e-12) << past;
                EXPECT_GT(c, 10.0) << past;
            }
        }
    }
}

// The stops: a null determinant, an unknown damage or viscosity law.  (The
// pass limit of the correctors, message 200, had its case in criterion 11
// under damage, whose MODE 3 left H at 1 without moving the yield value:
// each pass took a fraction of the correction.  Criterion 11 now takes its
// exact correction in one pass.)
TEST_F(ImpactUpdate, Stops) {
    // D = 0: criterion 12 in MODE 3 (H = H12/3 = 1) with 2G = -2 on a pure
    // shear (DF:C:DG = G = -1), damage law 62 at CROU <= 0 (dE = 0).
    restart();
    pilo2.tol = 1e-6;
    {
        auto vp = props_of({0, -2, 0.0, 10, 3, 0, 0}, 20);
        auto kp = kp106(0, 12, 0, 62);
        Tensor sig = sym(0, 0, 0, 20), sigt, ep;
        double plas = 0, c = -1, ev = 0, ev0 = 0;
        EXPECT_EQ(exit_status_of([&] {
                      cplasd(sig, sigt, ep, Tensor{}, vp.view(), kp.view(), plas, c, ev, ev0, 3, 0);
                  }),
                  1);
        EXPECT_NE(screen().find("!!! LE DETERMINANT DU SYSTEME EST NUL !!!"), std::string::npos) << screen();
        EXPECT_NE(screen().find("STOP IN DLAMBE"), std::string::npos) << screen();
    }
    restart();
    {
        auto vp = props_of({0, 30000, 0.2, 10, 5000, 40}, 20);
        FArray<double> dkap(9), dedx(7);
        double e = 0, nu = 0;
        EXPECT_EQ(exit_status_of([&] { endir(dkap.view(), dedx.view(), vp.view(), e, nu, 0.0, 63, 4, 0); }), 1);
        EXPECT_NE(screen().find("IL N EXISTE PAS DE LOI D ENDOMMAGEMENT"), std::string::npos) << screen();
        EXPECT_NE(errors().find("STOP  Sous-programme ENDIR "), std::string::npos) << errors();
    }
    restart();
    {
        auto vp = props_of({0, 30000, 0.2, 10, 5000, 40, 1, 1}, 20);
        FArray<double> dkap(9), vn(9), ddv(36), vw(9), fv(1), vpd(20);
        double dif = 0;
        EXPECT_EQ(exit_status_of([&] {
                      visdir(dkap.view(), vp.view(), vpd.view(), Tensor{}, vn.view(), ddv.view(), vw.view(),
                             fv.view(), 0, 0, dif, 52, 11, 1);
                  }),
                  1);
        EXPECT_NE(screen().find("IL N EXISTE PAS DE LOI DE VISCOSITE"), std::string::npos) << screen();
        EXPECT_NE(errors().find("STOP  Sous-programme VISDIR "), std::string::npos) << errors();
    }
}

} // namespace
} // namespace voran
