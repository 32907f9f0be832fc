// Tangent matrices: the non-linear elastic tangents of models 90 to 99
// (matrnl), the swelling model 98 (mtgonf), the elastoplastic tangent of
// model 106 and its elastic exits (matrip, matip3), checked against their
// defining relations (inverses, the swelling denominator, the tensor form of
// the tangent).
#include "laws/classical/classical.hpp"
#include "laws/classical/criterion_support.hpp"
#include "records/laws.hpp"
#include "records/modules.hpp"
#include "tests/laws/law_testing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using lawtest::props;
using lawtest::sym;

Mat9 identity9(double a = 1.0) {
    Mat9 m;
    for (int32_t k = 1; k <= 9; ++k) m(k, k) = a;
    return m;
}

Mat9 product(const Mat9 &a, const Mat9 &b) {
    Mat9 r;
    for (int32_t i = 1; i <= 9; ++i)
        for (int32_t j = 1; j <= 9; ++j)
            for (int32_t k = 1; k <= 9; ++k) r(i, j) += a(i, k) * b(k, j);
    return r;
}

void expect_matrix(const Mat9 &a, const Mat9 &b, double tol, const char *what) {
    for (int32_t i = 1; i <= 9; ++i)
        for (int32_t j = 1; j <= 9; ++j) EXPECT_NEAR(a(i, j), b(i, j), tol) << what << " (" << i << ", " << j << ")";
}

Mat9 elastic9(double e, double nu) {
    Mat9 c;
    mtelas(e, nu, c, 0);
    return c;
}

TEST(Matrnl, PowerLawModelsAreIsotropic) {
    // Law 1 parameters from P(4): Eo 1000, A 0.01, n 0.5, NUo 0.2, B 0, Beta 0.
    auto vp = props({0, 0, 0, 1000, 0.01, 0.5, 0.2, 0, 0});
    const Tensor sig = sym(-100, -50, -30, 10);
    for (int32_t imod : {90, 91, 92, 93}) {
        Mat9 m;
        double e = 0, nu = 0;
        matrnl(sig, vp.view(), m, imod, 0, e, nu);
        EXPECT_NEAR(e, 1000 * std::sqrt(1 + 0.01 * 180), 1e-10) << imod;
        EXPECT_EQ(nu, 0.2) << imod;
        expect_matrix(m, elastic9(e, nu), 1e-9, "power law");
    }
    // Model 94 takes law 2: E = p4 (1 + p5 |smax|^p6) in compression.
    auto v2 = props({0, 0, 0, 1000, 0.1, 0.5, 0.25, 0, 0});
    Mat9 m;
    double e = 0, nu = 0;
    matrnl(sig, v2.view(), m, 94, 0, e, nu);
    EXPECT_NEAR(e, 1000 * (1 + 0.1 * std::sqrt(30.0)), 1e-10);
    EXPECT_EQ(nu, 0.25);
    expect_matrix(m, elastic9(e, nu), 1e-9, "model 94");
}

// Model 95: VMAT (3 P(5)/I1 I + U x delta) = -I with U = a delta - b SIG.
TEST(Matrnl, NovaElasticityInverse) {
    auto vp = props({0, 0, 0, 0.02, 0.005});
    const Tensor sig = sym(-100, -60, -80, 15, 5, -10);
    Mat9 m;
    double e = 3, nu = 4;
    matrnl(sig, vp.view(), m, 95, 0, e, nu);
    EXPECT_EQ(e, 3.0); // not set
    const double i1 = -240, a = 0.02 / (3 * i1), b = 3 * 0.005 / (i1 * i1);
    Tensor u = law::combine(a, sym(1, 1, 1), -b, sig);
    Mat9 k = identity9(3 * 0.005 / i1);
    defdef(u, sym(1, 1, 1), k, 1.0, 1);
    expect_matrix(product(m, k), identity9(-1.0), 1e-10, "inverse");
}

// Model 96: c (I - (m/Q) SIG x SIG)^-1; with VPROP(7) = 1, c I = 3
// (VPROP(9)/VPROP(4)) I.
TEST(Matrnl, VermeerElasticity) {
    const Tensor sig = sym(-100, -60, -80, 15, 5, -10);
    Mat9 m;
    double e = 0, nu = 0;
    auto linear = props({0, 0, 0, 0.01, 30, 40, 1.0, 0.005, 100});
    matrnl(sig, linear.view(), m, 96, 0, e, nu);
    expect_matrix(m, identity9(3 * 100 / 0.01), 1e-8, "VPROP(7) = 1");
    auto vp = props({0, 0, 0, 0.01, 30, 40, 0.6, 0.005, 100});
    matrnl(sig, vp.view(), m, 96, 0, e, nu);
    const double q = contract(sig, sig), mm = 0.4;
    const double c = 3 * (100 / 0.01) * std::pow(std::sqrt(q / 3) / 100, mm);
    Mat9 k = identity9();
    defdef(sig, sig, k, -mm / q, 1);
    expect_matrix(product(m, k), identity9(c), 1e-8 * c, "inverse");
}

// At zero stress the tangent of model 96 is its limit: c tends to 0 for
// VPROP(7) < 1 (the rank-one part stays bounded), and is 3 VPROP(9)/VPROP(4)
// for VPROP(7) = 1, where the rank-one part vanishes.
TEST(Matrnl, VermeerElasticityAtZeroStress) {
    struct Case {
        double exponent, c;
    };
    for (const Case &k : {Case{0.6, 0.0}, Case{1.0, 3 * 100 / 0.01}}) {
        auto vp = props({0, 0, 0, 0.01, 30, 40, k.exponent, 0.005, 100});
        Mat9 m;
        double e = 0, nu = 0;
        matrnl(Tensor{}, vp.view(), m, 96, 0, e, nu);
        expect_matrix(m, identity9(k.c), 1e-8, "zero stress");
    }
}

TEST(Matrnl, ModelsWithoutTangentGiveZero) {
    auto vp = props({0, 1000, 0.3, 1, 2, 3, 4, 5, 6});
    for (int32_t imod : {97, 99, 98, 89}) {
        Mat9 m = identity9();
        double e = 0, nu = 0;
        matrnl(sym(-1, -2, -3), vp.view(), m, imod, 0, e, nu);
        EXPECT_EQ(m.v, Mat9{}.v) << imod;
    }
}

// Swelling model 98: E 1000, nu 0.25, swelling pressure 50, index 0.01,
// anisotropy 0.5, direction z.
FArray<double> swelling() { return props({0, 1000, 0.25, 50, 0.01, 0.5, 0, 0, 1}); }

struct Swelling {
    Mat9 c, dep;
    Tensor n;
    double den = 0.0;
};

// The pieces of the swelling tangent from their definitions: N, N:C:N
// with the elastic matrix, Dep = C - (index/DEN) (C:N) x (C:N).
Swelling swelling_parts(const Tensor &sig) {
    Swelling s;
    s.c = elastic9(1000, 0.25);
    s.n = sym(0.5 / 3, 0.5 / 3, 0.5 + 0.5 / 3);
    Tensor cn;
    matdef(cn, s.c, s.n);
    s.den = 0.01 * contract(s.n, cn) - contract(s.n, sig);
    s.dep = s.c;
    defdef(cn, cn, s.dep, -0.01 / s.den, 1);
    return s;
}

TEST(Mtgonf, ActiveAndInactive) {
    auto vp = swelling();
    const Tensor deps = sym(1e-4, -2e-4, 3e-4, 1e-4);
    // N:SIG = -20 > -50: active.
    const Tensor active = sym(-20, -20, -20);
    const Swelling s = swelling_parts(active);
    Mat9 m;
    Tensor dsig;
    double den = 0, act = 0;
    noli.nsub = 10;
    mtgonf(active, dsig, deps, vp.view(), m, den, act);
    EXPECT_EQ(act, 1.0);
    EXPECT_NEAR(den, s.den, 1e-12);
    expect_matrix(m, s.dep, 1e-9, "Dep");
    Tensor expected;
    matdef(expected, s.dep, deps);
    lawtest::expect_tensor(dsig, expected, 1e-12, "DSIG");
    // N:SIG = -100 < -50: inactive, the elastic matrix.
    mtgonf(sym(-100, -100, -100), dsig, sym(1e-5, 0, 0), vp.view(), m, den, act);
    EXPECT_EQ(act, 0.0);
    expect_matrix(m, s.c, 0.0, "C");
    // Swelling along z only (N = n x n): N:SIG exactly at -50 is inactive.
    auto along_z = props({0, 1000, 0.25, 50, 0.01, 1.0, 0, 0, 1});
    mtgonf(sym(-7, -3, -50), dsig, Tensor{}, along_z.view(), m, den, act);
    EXPECT_EQ(act, 0.0);
    expect_matrix(m, s.c, 0.0, "C");
}

// A sub-step (DSIG/NSUB) that crosses the threshold blends the two
// tangents: a = the part of the sub-step on the elastic side.
TEST(Mtgonf, BlendsAcrossItsThreshold) {
    auto vp = swelling();
    noli.nsub = 10;
    Mat9 m;
    Tensor dsig;
    double den = 0, act = 0;
    // Inactive at N:SIG = -52, an expansion along z moves it up by
    // N:C:DEPS/NSUB.
    const Tensor below = sym(-52, -52, -52), deps = sym(0, 0, 5e-2);
    const Swelling s = swelling_parts(below);
    Tensor cd;
    matdef(cd, s.c, deps);
    const double ds = contract(s.n, cd), a = (-50 + 52) * 10 / ds;
    ASSERT_GT(ds / 10, 2.0);
    mtgonf(below, dsig, deps, vp.view(), m, den, act);
    EXPECT_EQ(act, 0.0);
    Mat9 blend;
    for (std::size_t k = 0; k < 81; ++k) blend.v[k] = (1 - a) * s.dep.v[k] + a * s.c.v[k];
    expect_matrix(m, blend, 1e-9, "blend from inactive");
    Tensor expected;
    matdef(expected, blend, deps);
    lawtest::expect_tensor(dsig, expected, 1e-9, "DSIG");
    // Active at -48, a compression along z: the active part first.
    const Tensor above = sym(-48, -48, -48), back = sym(0, 0, -5e-2);
    const Swelling t = swelling_parts(above);
    Tensor dd;
    matdef(dd, t.dep, back);
    const double b = 1 - (-50 + 48) * 10 / contract(t.n, dd);
    mtgonf(above, dsig, back, vp.view(), m, den, act);
    EXPECT_EQ(act, 1.0);
    for (std::size_t k = 0; k < 81; ++k) blend.v[k] = (1 - b) * t.dep.v[k] + b * t.c.v[k];
    expect_matrix(m, blend, 1e-9, "blend from active");
}

// The tensor form of the tangent of model 106, T = C - (C:DG) x (C:DF)/S
// with S = DF:C:DG + h, read over the vector components (engineering
// shears).
void expect_tangent(int32_t nd, const Tensor &df, const Tensor &dg, double h) {
    const double e = 1000, nu = 0.25, two_g = e / (1 + nu), lame = e * nu / ((1 + nu) * (1 - 2 * nu));
    const Mat9 c = elastic9(e, nu);
    Tensor cdf, cdg;
    matdef(cdf, c, df);
    matdef(cdg, c, dg);
    Mat9 t = c;
    defdef(cdg, cdf, t, -1.0 / (contract(df, cdg) + h), 1);
    const int32_t plane[4] = {1, 5, 4, 9}, space[6] = {1, 5, 9, 4, 8, 7};
    const int32_t *g = nd == 6 ? space : plane;
    // A shear strain ab acts through T's columns (a, b) and (b, a).
    const auto column = [&](int32_t i, int32_t k) {
        const int32_t twin = k == 4 ? 2 : k == 8 ? 6 : k == 7 ? 3 : 0;
        return twin == 0 ? t(i, k) : (t(i, k) + t(i, twin)) / 2;
    };
    FArray<double> d(36);
    for (int32_t i = 1; i <= nd; ++i)
        for (int32_t j = 1; j <= nd; ++j) d(i + nd * (j - 1)) = i == j && (nd == 6 ? i > 3 : i == 3) ? two_g / 2 : 0.0;
    const int32_t count = nd == 3 ? 2 : 3;
    const int32_t normal[3] = {1, 2, nd == 6 ? 3 : 4};
    for (int32_t a = 0; a < count; ++a)
        for (int32_t b = 0; b < count; ++b) d(normal[a] + nd * (normal[b] - 1)) = (a == b ? two_g : 0.0) + lame;
    elastoplastic_tangent(d.view(), nd, two_g, lame, df, dg, h);
    for (int32_t i = 1; i <= nd; ++i)
        for (int32_t j = 1; j <= nd; ++j)
            EXPECT_NEAR(d(i + nd * (j - 1)), column(g[i - 1], g[j - 1]), 1e-9) << nd << " (" << i << ", " << j << ")";
}

TEST(ImpactTangent, ElastoplasticTangentInTensorForm) {
    // Von Mises normal (associated) with Hp = 1, and a non-associated pair.
    const Tensor sig = sym(-30, 10, 5, 12, -4, 7);
    Tensor s;
    double q = 0, sm = 0;
    law::deviator(sig, s, q, sm);
    const Tensor n = law::scaled(1 / (2 * q), s);
    const Tensor df = sym(0.3, -0.1, 0.2, 0.4, 0.1, -0.2), dg = sym(0.1, 0.2, -0.3, 0.25, -0.15, 0.05);
    for (int32_t nd : {3, 4, 6}) {
        expect_tangent(nd, n, n, 1.0);
        expect_tangent(nd, df, dg, 40.0);
    }
}

// Model 106 over the elastic exits: the isotropic matrix of E and nu, with
// the plane-stress condensation for INAT 3.
class ImpactExits : public lawtest::StopTest {};

FArray<int32_t> impact_kprop(int32_t inat, int32_t criterion, int32_t viscosity = 0, int32_t damage = 0) {
    FArray<int32_t> k(10);
    k(1) = 106, k(2) = inat, k(3) = criterion, k(4) = viscosity, k(5) = damage;
    return k;
}

std::vector<double> plane_elastic(int32_t inat, double e, double nu) {
    const double l = e * (1 - nu) / ((1 + nu) * (1 - 2 * nu)), lam = e * nu / ((1 + nu) * (1 - 2 * nu));
    const double g = e / (2 * (1 + nu));
    if (inat == 2) return {l, lam, 0, lam, lam, l, 0, lam, 0, 0, g, 0, lam, lam, 0, l};
    if (inat == 3) {
        const double p = e / (1 - nu * nu);
        return {p, nu * p, 0, nu * p, p, 0, 0, 0, g};
    }
    return {l, lam, 0, lam, l, 0, 0, 0, g};
}

TEST_F(ImpactExits, ElasticMatrixOfModel106) {
    auto vp = props({0, 1000, 0.25, 10, 0, 0, 0});
    const Tensor sig = sym(-10, -5, -2, 1);
    struct Case {
        int32_t imet, criterion, scheme;
        double dk, k;
    };
    // IMET = 4; no criterion; implicit with K equal to the start value;
    // explicit with no increment.
    const Case cases[] = {{4, 11, 1, 0.5, 0.2}, {1, 0, 1, 0.5, 0.2}, {1, 11, 0, 0.2, 0.2}, {1, 12, 1, 0.0, 0.3}};
    for (const Case &c : cases) {
        plas.imet = c.imet;
        exp_.explicit_scheme = c.scheme;
        for (int32_t inat : {1, 2, 3}) {
            auto kp = impact_kprop(inat, c.criterion);
            const std::vector<double> expected = plane_elastic(inat, 1000, 0.25);
            const int32_t nd2 = static_cast<int32_t>(expected.size());
            // Point 2's matrix, after point 1's.
            FArray<double> d(40);
            Tensor eps;
            double dk = c.dk;
            matrip(2, sig, eps, dk, c.k, vp.view(), d.view(), kp.view(), 0, 0);
            for (int32_t k = 1; k <= nd2; ++k) {
                EXPECT_EQ(d(k), 0.0);
                EXPECT_NEAR(d(nd2 + k), expected[static_cast<std::size_t>(k - 1)], 1e-10)
                    << c.imet << " " << c.criterion << " INAT " << inat << " entry " << k;
            }
        }
        FArray<double> d6(36);
        Tensor eps;
        double dk = c.dk;
        auto kp = impact_kprop(0, c.criterion);
        matip3(sig, eps, dk, c.k, vp.view(), d6.view(), kp.view(), 0, 0);
        const double l = 1200, lam = 400, g = 400;
        for (int32_t i = 1; i <= 6; ++i)
            for (int32_t j = 1; j <= 6; ++j) {
                const double v = i <= 3 && j <= 3 ? (i == j ? l : lam) : (i == j ? g : 0.0);
                EXPECT_NEAR(d6(i + 6 * (j - 1)), v, 1e-10) << i << " " << j;
            }
    }
}

// The plastic case of criterion 11 (von Mises without hardening, Hp 0):
// De - (C:DG)(C:DF)/(DF:C:DG), with DF = DG = s/(2J), C:DF = 2G DF and
// DF:C:DG = G, in the 3D order with engineering shears.
TEST_F(ImpactExits, PlasticTangentOfModel106Criterion11) {
    auto vp = props({0, 1000, 0.25, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    plas.imet = 1;
    const Tensor sig = sym(40, -10, 5, 12, -7, 3);
    Tensor s = sig;
    const double p = (40 - 10 + 5) / 3.0;
    for (int32_t i = 1; i <= 3; ++i) s(i, i) -= p;
    const double j = std::sqrt(0.5 * contract(s, s));
    const double g2 = 800, g = 400, lam = 400;
    const int32_t row[6] = {1, 2, 3, 1, 2, 1}, col[6] = {1, 2, 3, 2, 3, 3};
    FArray<double> d6(36);
    Tensor eps;
    double dk = 0.1;
    auto kp = impact_kprop(0, 11);
    matip3(sig, eps, dk, 0.3, vp.view(), d6.view(), kp.view(), 0, 0);
    for (int32_t a = 1; a <= 6; ++a)
        for (int32_t b = 1; b <= 6; ++b) {
            const double de = a <= 3 && b <= 3 ? (a == b ? g2 + lam : lam) : (a == b ? g : 0.0);
            const double va = g2 * s(row[a - 1], col[a - 1]) / (2 * j), vb = g2 * s(row[b - 1], col[b - 1]) / (2 * j);
            EXPECT_NEAR(d6(a + 6 * (b - 1)), de - va * vb / g, 1e-9) << a << " " << b;
        }
}

// Damage and viscosity in the tangents of model 106: without a criterion
// the elastic matrix of the damaged modulus E(k) = (E0 - Eu) exp(-cd k) +
// Eu; with criterion 11 on yield De - (C:DG)(C:DF)/(G + h), C of the
// damaged modulus: h = 0 under law 51 (its dynamic increase factor does not
// scale criterion 11), the softening term of the damage law 61.
TEST_F(ImpactExits, DamageAndViscosityInTheTangentsOfModel106) {
    plas.imet = 1;
    exp_.explicit_scheme = 1;
    time_.dt = 1e-3;
    const double e0 = 1000, nu = 0.25, k = 0.3;
    const double ed = (e0 - 100) * std::exp(-2 * k) + 100;
    // No criterion, damage law 61 at VPROP(4..5).
    {
        auto vp = props({0, e0, nu, 100, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        auto kp = impact_kprop(1, 0, 0, 61);
        FArray<double> d(9);
        Tensor eps;
        double dk = 0.1;
        matrip(1, sym(-1, -1, -1), eps, dk, k, vp.view(), d.view(), kp.view(), 0, 0);
        const std::vector<double> expected = plane_elastic(1, ed, nu);
        for (int32_t i = 1; i <= 9; ++i) EXPECT_NEAR(d(i), expected[size_t(i - 1)], 1e-9) << i;
    }
    const Tensor sig = sym(40, -10, 5, 12, -7, 3);
    Tensor s = sig;
    const double p = (40 - 10 + 5) / 3.0;
    for (int32_t i = 1; i <= 3; ++i) s(i, i) -= p;
    const double j = std::sqrt(0.5 * contract(s, s));
    const int32_t row[6] = {1, 2, 3, 1, 2, 1}, col[6] = {1, 2, 3, 2, 3, 3};
    struct Case {
        int32_t viscosity, damage;
        double e, h;
    };
    const double alpha = 0.5, rt = 3;
    // The damage law moves with the multiplier (criterion 11's hardening
    // variable): the softening of the stress by the modulus adds
    // -DF : C(dE) : C(E)^-1 : sig = -dE J/E to the denominator, dE/dlambda
    // = -cd (E0 - Eu) exp(-cd k).
    const double hd = 2 * (e0 - 100) * std::exp(-2 * k) * j / ed;
    const Case cases[] = {{51, 0, e0, 0.0}, {0, 61, ed, hd}};
    for (const Case &c : cases) {
        // Criterion 11 (K), then law 51 (Kv, eta, alpha, Rt) or law 61.
        auto vp = c.viscosity ? props({0, e0, nu, 10, 2000, 40, alpha, rt, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
                              : props({0, e0, nu, 10, 100, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        auto kp = impact_kprop(0, 11, c.viscosity, c.damage);
        FArray<double> d6(36);
        Tensor eps;
        double dk = 0.1;
        matip3(sig, eps, dk, k, vp.view(), d6.view(), kp.view(), 0, 0);
        const double g2 = c.e / (1 + nu), g = g2 / 2, lam = g2 * nu / (1 - 2 * nu);
        for (int32_t a = 1; a <= 6; ++a)
            for (int32_t b = 1; b <= 6; ++b) {
                const double de = a <= 3 && b <= 3 ? (a == b ? g2 + lam : lam) : (a == b ? g : 0.0);
                const double va = g2 * s(row[a - 1], col[a - 1]) / (2 * j), vb = g2 * s(row[b - 1], col[b - 1]) / (2 * j);
                EXPECT_NEAR(d6(a + 6 * (b - 1)), de - va * vb / (g + c.h), 1e-9 * g2)
                    << c.viscosity << " " << c.damage << " " << a << " " << b;
            }
    }
}

} // namespace
} // namespace voran
