// Material model 105: the ageing laws against their closed forms, the
// tabulated factor, the point matrices against the textbook elastic and
// elastoplastic matrices, and the edge cases of the point corrections.
#include "laws/concrete/hydrating_concrete.hpp"

#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/laws/law_testing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

namespace voran {
namespace {

using lawtest::props;
using lawtest::sym;

class HydratingConcrete : public lawtest::StopTest {
  protected:
    void SetUp() override {
        lawtest::StopTest::SetUp();
        aar = Aar{};
        dhyd = Dhyd{};
        plas.niter = 20;
        iterlo.tol = 1e-10;
        dynir.dt = 1.0;
    }
};

// ------------------------------------------------------------ ageing laws

void expect_relative(double got, double want, double rel, const char *what) {
    EXPECT_NEAR(got, want, std::abs(want) * rel) << what;
}

TEST_F(HydratingConcrete, ModulusRatioClosedForm) {
    const double e0 = 30000.0, h0 = 0.1;
    expect_relative(fyoung(e0, 0.5, h0), 0.6834189803811037, 1e-14, "h 0.5");
    expect_relative(fyoung(e0, 0.7, h0), 0.826986218635334, 1e-14, "h 0.7");
    expect_relative(fyoung(e0, 0.9, h0), 0.9463290677278573, 1e-14, "h 0.9");
    expect_relative(fyoung(e0, h0, h0), 0.004526652311926674, 1e-14, "h = h0, upper branch");
    expect_relative(fyoung(e0, 0.05, h0), 1.559667183503825e-06, 1e-14, "h 0.05, lower branch");
    EXPECT_NEAR(fyoung(e0, 1.0, h0), 1.0, 1e-15);
    EXPECT_EQ(fyoung(0.0, 0.5, h0), 0.0);
    aar.iaar = 1;
    EXPECT_EQ(fyoung(e0, 0.5, h0), 1.0);
    EXPECT_EQ(fyoung(0.0, 0.5, h0), 1.0);
}

TEST_F(HydratingConcrete, StrengthRatioClosedForm) {
    expect_relative(fretra(0.5, 0.1), 0.45, 1e-14, "h 0.5");
    expect_relative(fretra(0.1, 0.1), 0.01, 1e-14, "h = h0");
    expect_relative(fretra(1.0, 0.1), 1.0, 1e-14, "h 1");
    expect_relative(fretra(0.05, 0.1), 0.0005, 1e-14, "below h0");
}

TEST_F(HydratingConcrete, TabulatedLaw) {
    // A vertical step at 10 between the values 0.6 and 0.8.
    FArray<double> x = props({0.0, 10.0, 10.0, 20.0}), y = props({0.2, 0.6, 0.8, 1.0});
    struct Case {
        double at, cap, want;
        const char *what;
    };
    const Case cases[] = {
        {-5.0, 2.0, 0.2, "below the first abscissa"},
        {0.0, 2.0, 0.2, "on the first abscissa"},
        {5.0, 2.0, 0.4, "inside"},
        {10.0, 2.0, 0.6, "on the step: the first interval that holds it"},
        {15.0, 2.0, 0.9, "past the step"},
        {30.0, 2.0, 1.0, "beyond the table"},
        {15.0, 0.5, 0.5, "capped"},
    };
    for (const Case &c : cases) EXPECT_NEAR(fhyd(4, x.view(), y.view(), c.at, c.cap), c.want, 1e-15) << c.what;
    EXPECT_EQ(fhyd(1, x.view(), y.view(), 7.0, 2.0), 0.2) << "one point";
}

TEST_F(HydratingConcrete, NodalTabulatedFactor) {
    codl.nnt = 3;
    dhyd.iyou = 2;
    dhyd.nyou = 2;
    dhyd.vyoux(1) = 0.0;
    dhyd.vyoux(2) = 100.0;
    dhyd.vyouy(1) = 0.0;
    dhyd.vyouy(2) = 1.0;
    FArray<double> valph = props({0.3, 0.3, 0.3, 0, 0, 0, 0.9, 0.9, 0.1}, 9), vdalph = props({5, 5, 5}, 3);
    FArray<double> vteta = props({20.0, 50.0, 80.0}, 3);
    deshyd(valph.view(), vdalph.view(), vteta.view(), 1);
    const double want[3] = {0.2, 0.5, 0.1}; // the table value, never above the running cap
    for (int32_t n = 1; n <= 3; ++n) {
        EXPECT_NEAR(valph(n), want[n - 1], 1e-15) << n;
        EXPECT_NEAR(valph(6 + n), want[n - 1], 1e-15) << n;
        EXPECT_EQ(vdalph(n), 0.0) << n;
    }
    deshyd(valph.view(), vdalph.view(), vteta.view(), 0);
    for (int32_t n = 1; n <= 3; ++n) {
        EXPECT_EQ(valph(n), 1.0);
        EXPECT_EQ(valph(6 + n), 1.0);
    }
    // Under another IYOU nothing changes.
    dhyd.iyou = 1;
    FArray<double> before = valph;
    vdalph(2) = 4.0;
    deshyd(valph.view(), vdalph.view(), vteta.view(), 0);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_EQ(valph(k), before(k));
    EXPECT_EQ(vdalph(2), 4.0);
}

TEST_F(HydratingConcrete, ParameterTablesAndCensus) {
    const std::vector<std::pair<int32_t, int32_t>> entries = {{5, 3},  {47, 9}, {48, 12}, {55, 5}, {57, 6},
                                                              {59, 5}, {108, 8}, {1, 0},  {120, 0}, {0, 0},
                                                              {121, 0}, {-3, 0}};
    for (const auto &[k, n] : entries) EXPECT_EQ(jmexo(k), n) << k;
    EXPECT_EQ(jpex1(47), 7);
    EXPECT_EQ(jpex2(47), 8);
    EXPECT_EQ(jpex1(48), 8);
    EXPECT_EQ(jpex2(48), 9);
    EXPECT_EQ(jpex1(10), 0);
    EXPECT_EQ(jpex2(101), 0);
    elem.ngrpe = 4;
    FArray<int32_t> kprop(4 * int64_t{elem.ncg});
    kprop(1) = 105;
    kprop(elem.ncg + 1) = 119;
    kprop(elem.ncg + 4) = 57;
    kprop(2 * elem.ncg + 1) = 1;
    kprop(3 * elem.ncg + 1) = 105;
    kprop(3 * elem.ncg + 4) = 59;
    int32_t n105 = -1, nvis = -1;
    cal105(kprop.view(), n105, nvis);
    EXPECT_EQ(n105, 3);
    EXPECT_EQ(nvis, 2);
}

// ---------------------------------------------------------------- matdc

// The group of an elastic model-105 point: E0 30000, nu 0.2, h0 0.1.
struct Group {
    FArray<int32_t> kprop = FArray<int32_t>(10);
    FArray<double> vprop = FArray<double>(30);
    Group(int32_t inat, int32_t iloip = 0, int32_t iloiv = 0) {
        kprop(1) = 105;
        kprop(2) = inat;
        kprop(3) = iloip;
        kprop(4) = iloiv;
        const int32_t nct = 3 + (iloip ? jmexo(iloip) - 3 : 0) + (iloiv ? jmexo(iloiv) - 3 : 0);
        kprop(5) = nct;
        vprop(1) = 2.4;
        vprop(2) = 30000.0;
        vprop(3) = 0.2;
        vprop(nct + 1) = 1e-5;
        vprop(nct + 2) = 0.0;
        vprop(nct + 3) = 0.1;
        vprop(nct + 4) = 0.05;
    }
};

// Textbook matrices by rows: plane strain and axisymmetry (Lame), plane
// stress E/(1 - nu^2), 3D; shear terms on engineering shears.
std::vector<std::vector<double>> textbook(int32_t kind, double e, double nu) {
    const double lam = e * nu / ((1 + nu) * (1 - 2 * nu)), g = e / (2 * (1 + nu)), c = lam + 2 * g;
    if (kind == 1) return {{c, lam, 0}, {lam, c, 0}, {0, 0, g}};
    if (kind == 2) return {{c, lam, 0, lam}, {lam, c, 0, lam}, {0, 0, g, 0}, {lam, lam, 0, c}};
    if (kind == 3) {
        const double p = e / (1 - nu * nu);
        return {{p, p * nu, 0}, {p * nu, p, 0}, {0, 0, p * (1 - nu) / 2}};
    }
    return {{c, lam, lam, 0, 0, 0}, {lam, c, lam, 0, 0, 0}, {lam, lam, c, 0, 0, 0},
            {0, 0, 0, g, 0, 0},     {0, 0, 0, 0, g, 0},     {0, 0, 0, 0, 0, g}};
}

TEST_F(HydratingConcrete, ElasticMatrixIsTheTextbookMatrixTimesTheAgeingFactor) {
    const double hyd = 0.5, c = fyoung(30000.0, hyd, 0.1);
    struct Case {
        int32_t ndim, inat, kind;
    };
    for (const Case k : {Case{2, 1, 1}, Case{2, 2, 2}, Case{2, 3, 3}, Case{3, 0, 4}}) {
        codl.ndim = k.ndim;
        Group g(k.inat);
        const auto want = textbook(k.kind, 30000.0, 0.2);
        const int32_t m = static_cast<int32_t>(want.size());
        FArray<double> d(2 * m * m + 1);
        d.fill(-1.0);
        matdc(2, hyd, g.vprop.view(), d.view(), g.kprop.view());
        EXPECT_EQ(d(m * m), -1.0) << "point 1 untouched";
        EXPECT_EQ(d(2 * m * m + 1), -1.0) << "nothing past point 2";
        for (int32_t i = 1; i <= m; ++i)
            for (int32_t j = 1; j <= m; ++j)
                EXPECT_NEAR(d(m * m + i + m * (j - 1)), c * want[i - 1][j - 1], 1e-9) << k.kind << " " << i << j;
    }
    // IYOU 1: the factor is the hydration value; a model without ageing
    // entry (3) keeps the plain matrix.
    codl.ndim = 2;
    Group g(1);
    dhyd.iyou = 1;
    FArray<double> d(9);
    matdc(1, 0.25, g.vprop.view(), d.view(), g.kprop.view());
    EXPECT_NEAR(d(1), 0.25 * textbook(1, 30000.0, 0.2)[0][0], 1e-9);
    g.kprop(1) = 3;
    matdc(1, 0.25, g.vprop.view(), d.view(), g.kprop.view());
    EXPECT_NEAR(d(1), textbook(1, 30000.0, 0.2)[0][0], 1e-9);
}

// A model-108 group of the variant coupled with DEVO (KPROP(5) = 2) ages
// with its own threshold ALP0, its third coupling value: VPROP(11) after
// the strength pair RTM, ECART (KPROP(4) = 2), VPROP(9) without it.  The
// other place holds 0.6, a wrong threshold.
TEST_F(HydratingConcrete, Model108AgesWithItsThreshold) {
    codl.ndim = 2;
    const auto want = textbook(1, 30000.0, 0.2);
    const double c = fyoung(30000.0, 0.5, 0.3);
    EXPECT_GT(c, 2.0 * fyoung(30000.0, 0.5, 0.6));
    for (const auto &[kp4, at, other] : {std::tuple{1, 9, 11}, std::tuple{2, 11, 9}}) {
        FArray<int32_t> kprop(10);
        FArray<double> vprop(30);
        kprop(1) = 108;
        kprop(2) = 1;
        kprop(4) = kp4;
        kprop(5) = 2;
        vprop(1) = 2.4;
        vprop(2) = 30000.0;
        vprop(3) = 0.2;
        vprop(at) = 0.3;
        vprop(other) = 0.6;
        FArray<double> d(9);
        matdc(1, 0.5, vprop.view(), d.view(), kprop.view());
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j)
                EXPECT_NEAR(d(i + 3 * (j - 1)), c * want[i - 1][j - 1], 1e-9) << kp4 << " " << i << j;
        EXPECT_EQ(jmex_block(kprop.view()), at - 3) << kp4;
    }
    // Other models: their parameter count, 0 without an ageing block.
    FArray<int32_t> kprop(10);
    for (const auto &[imod, nc] : {std::pair{5, 3}, std::pair{47, 9}, std::pair{3, 0}}) {
        kprop(1) = imod;
        EXPECT_EQ(jmex_block(kprop.view()), nc) << imod;
    }
}

// Under damage option 2 of the swelling modules the matrix takes the
// reaction damage factor 1 - DMAX (1 - exp(-KEND xi)) in place of the
// ageing: DMAX 0.3 in slot NCT + 14, KEND 2 in NCT + 15, xi 0.5 give
// 1 - 0.3 (1 - e^-1) = 0.810364.
TEST_F(HydratingConcrete, SwellingDamageScalesTheMatrix) {
    codl.ndim = 2;
    aar.iendo = 2;
    Group g(1);
    g.vprop(3 + 14) = 0.3;
    g.vprop(3 + 15) = 2.0;
    FArray<double> d(9);
    matdc(1, 0.5, g.vprop.view(), d.view(), g.kprop.view());
    const auto want = textbook(1, 30000.0, 0.2);
    const double u = 1.0 - 0.3 * (1.0 - std::exp(-1.0));
    EXPECT_NEAR(u, 0.810364, 1e-6);
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) EXPECT_NEAR(d(i + 3 * (j - 1)), u * want[i - 1][j - 1], 1e-9) << i << j;
}

// --------------------------------------------------------------- matdct

// A criterion-47 group: fc 30, ft 3, fbc 33 (turned into the friction
// parameters by the printer), A0 0.5, B0 1, kh 100.
Group group47(int32_t inat) {
    Group g(inat, 47);
    const double p[] = {30, 3, 33, 0.5, 1.0, 100.0};
    for (int32_t k = 0; k < 6; ++k) g.vprop(4 + k) = p[k];
    wilpa3(g.vprop.view(), 4);
    return g;
}

// D - (D b)(D a)^T / (a : D : b + H), D the textbook matrix of the aged
// modulus over the components of the kind (kind 2 gives the 4-component 2D
// form xx, yy, xy, zz), the products taken in 3D over engineering shears.
std::vector<std::vector<double>> elastoplastic(int32_t kind, double e, const Tensor &a, const Tensor &b, double h) {
    const auto d3 = textbook(4, e, 0.2);
    const auto strain_form = [](const Tensor &t) {
        return std::vector<double>{t(1, 1), t(2, 2), t(3, 3), 2 * t(1, 2), 2 * t(2, 3), 2 * t(1, 3)};
    };
    const auto va = strain_form(a), vb = strain_form(b);
    std::vector<double> da(6), db(6);
    for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t j = 0; j < 6; ++j) {
            da[i] += d3[i][j] * va[j];
            db[i] += d3[i][j] * vb[j];
        }
    double v = h;
    for (std::size_t i = 0; i < 6; ++i) v += va[i] * db[i];
    // The 3D positions of the kind's components.
    const std::vector<std::size_t> at = kind == 4 ? std::vector<std::size_t>{0, 1, 2, 3, 4, 5}
                                        : kind == 2 ? std::vector<std::size_t>{0, 1, 3, 2}
                                                    : std::vector<std::size_t>{0, 1, 3};
    auto d = textbook(kind, e, 0.2);
    for (std::size_t i = 0; i < d.size(); ++i)
        for (std::size_t j = 0; j < d.size(); ++j) d[i][j] -= db[at[i]] * da[at[j]] / v;
    return d;
}

TEST_F(HydratingConcrete, TangentIsTheElastoplasticMatrixOfTheCriterionsDirections) {
    const double hyd = 0.7, kappa = 0.01;
    const double e = fyoung(30000.0, hyd, 0.1) * 30000.0, cs = fretra(hyd, 0.1);
    const Tensor sig3 = sym(-40.0, 2.0, -10.0, 12.0, 2.0, -1.5), sig2 = sym(-40.0, 2.0, -10.0, 12.0);
    const Tensor eps = sym(1e-4, 0, 0);
    struct Case {
        int32_t ndim, inat, kind;
    };
    for (const Case k : {Case{3, 0, 4}, Case{2, 1, 1}, Case{2, 2, 2}}) {
        codl.ndim = k.ndim;
        const Tensor &sig = k.ndim == 3 ? sig3 : sig2;
        Group g = group47(k.inat);
        // The criterion's directions at the aged parameters, as criter gives them.
        FArray<double> chi(20);
        for (int32_t i = 1; i <= 9; ++i) chi(i) = g.vprop(i);
        chi(2) = e;
        chi(7) = cs * g.vprop(7);
        chi(8) = cs * g.vprop(8);
        FArray<int32_t> code = lawtest::kprops(47, k.inat);
        Tensor a, b;
        double f = 0.0, pa = kappa, dl = 0.0, h = 0.0;
        criter(sig, eps, a, b, chi.view(), f, pa, dl, h, code.view(), k.ndim, 10);
        ASSERT_GT(f, 0.0) << "a plastic state";
        const auto want = elastoplastic(k.kind, e, a, b, h);
        const int32_t m = static_cast<int32_t>(want.size());
        FArray<double> d(36);
        matdct(1, sig, eps, 1.0, kappa, 20.0, hyd, g.vprop.view(), d.view(), g.kprop.view(), k.ndim);
        for (int32_t i = 1; i <= m; ++i)
            for (int32_t j = 1; j <= m; ++j)
                EXPECT_NEAR(d(i + m * (j - 1)), want[i - 1][j - 1], 1e-9 * e) << k.kind << " " << i << j;
    }
}

// In plane stress the tangent is the 4-component tangent condensed so that
// the zz stress vanishes: D_ps e = D4 (e, ezz) with ezz chosen for sigma_zz 0.
TEST_F(HydratingConcrete, PlaneStressTangentGivesNoZzStress) {
    codl.ndim = 2;
    const double hyd = 0.7, e = fyoung(30000.0, hyd, 0.1) * 30000.0;
    const Tensor sig = sym(-40.0, 2.0, 0.0, 12.0), eps;
    Group g = group47(3);
    FArray<double> chi(20);
    for (int32_t i = 1; i <= 9; ++i) chi(i) = g.vprop(i);
    chi(2) = e;
    chi(7) = fretra(hyd, 0.1) * g.vprop(7);
    chi(8) = fretra(hyd, 0.1) * g.vprop(8);
    FArray<int32_t> code = lawtest::kprops(47, 3);
    Tensor a, b;
    double f = 0.0, pa = 0.0, dl = 0.0, h = 0.0;
    criter(sig, eps, a, b, chi.view(), f, pa, dl, h, code.view(), 2, 10);
    const auto d4 = elastoplastic(2, e, a, b, h);
    FArray<double> d(9);
    matdct(1, sig, eps, 1.0, 0.0, 20.0, hyd, g.vprop.view(), d.view(), g.kprop.view(), 2);
    const double strain[3] = {1e-4, -3e-5, 2e-5};
    double ezz = 0.0;
    for (int32_t j = 0; j < 3; ++j) ezz -= d4[3][static_cast<std::size_t>(j < 2 ? j : 2)] * strain[j];
    ezz /= d4[3][3];
    const double full[4] = {strain[0], strain[1], strain[2], ezz};
    for (int32_t i = 0; i < 3; ++i) {
        double want = 0.0, got = 0.0;
        for (int32_t j = 0; j < 4; ++j) want += d4[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * full[j];
        for (int32_t j = 0; j < 3; ++j) got += d(i + 1 + 3 * j) * strain[j];
        EXPECT_NEAR(got, want, 1e-9 * std::abs(want) + 1e-12) << i;
    }
}

// ---------------------------------------------------------- corrections

enum class Routine { Plastic, ViscoElastic, ViscoPlastic };

struct PointCase {
    const char *what;
    Routine routine;
    int32_t inat, iloip, iloiv, iopt;
    double vp1_or_ve2; // VP1 (law 59) or VE2 (law 57); unused otherwise
    double stress;     // scale of the trial stress
};

struct PointState {
    Tensor s1, sig, s3, deps, s5;
    double q1 = 0.0, kappa = 0.02;
    int32_t ipla = 0;
};

// Beyond the aged criterion-47 surface at the scale 10 (F about 3.6 in
// 3D), inside it at 0.01.
Tensor trial_stress(const PointCase &c) {
    return sym(-3.0 * c.stress, 0.1 * c.stress, c.inat == 3 ? 0.0 : -0.5 * c.stress, 0.8 * c.stress);
}

PointState run_point(const PointCase &c, Group &g, double hyd) {
    PointState p;
    p.sig = trial_stress(c);
    p.s1 = sym(1, 1, 1);
    p.s3 = sym(1e-5, 0, 0);
    p.deps = sym(-1e-4, 2e-5, 0, 1e-5);
    p.s5 = sym(2e-5, 0, 0);
    const int32_t nd = c.inat == 0 ? 3 : 2;
    switch (c.routine) {
    case Routine::Plastic:
        cpmexo(p.s1, p.sig, p.s3, p.deps, g.vprop.view(), g.kprop.view(), p.q1, p.kappa, 20.0, hyd, nd, c.iopt,
               p.ipla);
        break;
    case Routine::ViscoElastic:
        cveexo(p.s1, p.sig, p.s3, p.deps, p.s5, g.vprop.view(), g.kprop.view(), p.q1, p.kappa, 20.0, hyd, nd, c.iopt,
               p.ipla);
        break;
    case Routine::ViscoPlastic:
        cvpexo(p.s1, p.sig, p.s3, p.deps, g.vprop.view(), g.kprop.view(), p.q1, p.kappa, 20.0, hyd, nd, c.iopt,
               p.ipla);
        break;
    }
    return p;
}

Group group_of(const PointCase &c) {
    Group g = c.iloip == 47 ? group47(c.inat) : Group(c.inat, c.iloip);
    if (c.iloiv != 0) {
        // The viscous parameters follow the criterion's: 57 (VE1, VE2, VE3), 59 (VP1, VP2).
        Group v(c.inat, c.iloip, c.iloiv);
        for (int32_t k = 1; k <= g.kprop(5); ++k) v.vprop(k) = g.vprop(k);
        const int32_t nct = v.kprop(5);
        if (c.iloiv == 57) {
            v.vprop(nct - 2) = 50.0;
            v.vprop(nct - 1) = c.vp1_or_ve2;
            v.vprop(nct) = 4000.0;
        } else {
            v.vprop(nct - 1) = c.vp1_or_ve2;
            v.vprop(nct) = 4000.0;
        }
        return v;
    }
    return g;
}

class PointCorrections : public HydratingConcrete, public ::testing::WithParamInterface<PointCase> {};

void expect_same(const Tensor &a, const Tensor &b, const char *what) {
    for (int32_t k = 1; k <= 9; ++k) EXPECT_EQ(a(k), b(k)) << what << " " << k;
}

TEST_P(PointCorrections, EdgeCase) {
    const PointCase &c = GetParam();
    codl.ndim = c.inat == 0 ? 3 : 2;
    Group g = group_of(c);
    PointState in;
    in.sig = trial_stress(c);
    in.s1 = sym(1, 1, 1);
    in.s3 = sym(1e-5, 0, 0);
    in.s5 = sym(2e-5, 0, 0);
    const PointState out = run_point(c, g, 0.8);
    const std::string what = c.what;
    if (what == "elastic point") {
        expect_same(out.sig, in.sig, "stress unchanged");
        expect_same(out.s1, in.sig, "S1 takes the stress");
        EXPECT_EQ(out.ipla, 0);
        EXPECT_LE(out.q1, 0.0) << "the criterion value of the trial state";
    } else if (what == "criterion 9 or less") {
        expect_same(out.s1, in.sig, "S1 takes the stress");
        EXPECT_EQ(out.kappa, 0.02);
        EXPECT_EQ(out.q1, 0.0);
        EXPECT_EQ(out.ipla, 0);
    } else if (what == "start-of-step pass of plasticity") {
        expect_same(out.sig, in.sig, "stress");
        expect_same(out.s1, in.s1, "S1");
        expect_same(out.s3, in.s3, "S3");
        EXPECT_EQ(out.kappa, 0.02);
        EXPECT_EQ(out.ipla, 0);
    } else if (what == "VP1 = 0") {
        EXPECT_EQ(out.ipla, 1);
        expect_same(out.sig, in.sig, "no correction");
        EXPECT_EQ(out.q1, 0.0);
    } else if (what == "VE2 = 0") {
        expect_same(out.sig, in.sig, "stress");
        expect_same(out.s1, in.s1, "S1");
        EXPECT_EQ(out.ipla, 0);
    } else if (what == "plane stress, plastic") {
        EXPECT_EQ(out.ipla, 1);
        EXPECT_EQ(out.sig(3, 3), 0.0);
        EXPECT_NE(out.sig(1, 1), in.sig(1, 1));
        expect_same(out.s1, out.sig, "S1 takes the corrected stress");
    } else if (what == "plane stress, visco-plastic" || what == "plane stress, visco-elastic") {
        EXPECT_EQ(out.ipla, 1);
        EXPECT_EQ(out.sig(3, 3), 0.0);
        EXPECT_NE(out.sig(1, 1), in.sig(1, 1));
    }
}

const PointCase kPointCases[] = {
    {"elastic point", Routine::Plastic, 0, 47, 0, 0, 0.0, 0.01},
    {"criterion 9 or less", Routine::Plastic, 1, 0, 0, 0, 0.0, 10.0},
    {"start-of-step pass of plasticity", Routine::Plastic, 1, 47, 0, 5, 0.0, 10.0},
    {"VP1 = 0", Routine::ViscoPlastic, 1, 47, 59, 0, 0.0, 10.0},
    {"VE2 = 0", Routine::ViscoElastic, 1, 0, 57, 0, 0.0, 10.0},
    {"plane stress, plastic", Routine::Plastic, 3, 47, 0, 0, 0.0, 10.0},
    {"plane stress, visco-plastic", Routine::ViscoPlastic, 3, 47, 59, 0, 5.0, 10.0},
    {"plane stress, visco-elastic", Routine::ViscoElastic, 3, 0, 57, 0, 100.0, 10.0},
};

INSTANTIATE_TEST_SUITE_P(Model105, PointCorrections, ::testing::ValuesIn(kPointCases));

// The plastic correction brings the point back to the aged surface, in 3D,
// in plane strain and in plane stress: the value of the criterion at the end
// of the last iteration is within TOL F0 of 0.  In 3D and in plane strain
// the first step of this trial state passes the surface (F -0.04 F0), which
// the iterations take back; in plane stress a multiplier of the 3D stiffness
// left the point at 0.12 F0 after the 20 iterations.
TEST_F(HydratingConcrete, PlasticCorrectionEndsOnTheAgedSurface) {
    iterlo.tol = 1e-8;
    for (const int32_t inat : {0, 1, 3}) {
        codl.ndim = inat == 0 ? 3 : 2;
        Group g = group47(inat);
        PointState p = run_point({"", Routine::Plastic, inat, 47, 0, 0, 0.0, 10.0}, g, 0.8);
        ASSERT_EQ(p.ipla, 1);
        EXPECT_GT(p.q1, 0.0) << "the trial state's criterion value";
        FArray<double> chi(20);
        FArray<int32_t> code(2);
        ecrchi(g.vprop.view(), chi.view(), g.kprop.view(), code.view(), 0.8, 47, 0);
        Tensor a, b;
        double f = 0.0, k = p.kappa, dl = 0.0, h = 0.0;
        criter(p.sig, p.s3, a, b, chi.view(), f, k, dl, h, code.view(), codl.ndim, 0);
        EXPECT_LE(std::abs(f), iterlo.tol * p.q1) << inat << " F " << f << " F0 " << p.q1;
        EXPECT_GT(p.kappa, 0.02) << "hardening advanced";
        expect_same(p.s1, p.sig, "S1");
    }
}

// A point in equibiaxial compression, sigma_xx = sigma_yy below sigma_zz,
// lies on the tensile meridian (r = rho_t) and flows along B = N + r/3 I, N
// = (-1, -1, 2)/(2 sqrt 3), which the return keeps: the stress moves on a
// straight line, sigma = sigma_tr - lambda D, with D = B + nu/(1 - 2 nu)
// tr(B) I in 3D and in plane strain and, with the zz stress held at 0 in
// plane stress, D_xx = D_yy = B_xx (1 + nu)/(1 - nu); the hardening variable
// grows by r lambda/2G and Lambda by lambda/2G.  The return ends at the root
// of F(lambda) - eta lambda/2G, F = r (p - rho_0 k(kappa)) + (sigma_zz -
// sigma_xx)/sqrt 3, which the test finds by bisection.  The softening cases
// (B0 < A0) make F concave along the line: the first Newton step passes the
// root, and the return must take back its hardening with its multiplier.
TEST_F(HydratingConcrete, EquibiaxialReturnsMeetTheirClosedForm) {
    struct Case {
        const char *what;
        Routine routine;
        int32_t inat;
        double a0, b0, kh, vp1, s, kappa0;
    };
    const Case cases[] = {
        {"plastic, plane stress", Routine::Plastic, 3, 0.5, 1.0, 100.0, 0.0, 40.0, 0.02},
        {"plastic, 3D, softening", Routine::Plastic, 0, 1.0, 0.5, 1000.0, 0.0, 40.0, 0.0},
        {"visco-plastic, plane stress", Routine::ViscoPlastic, 3, 0.5, 1.0, 100.0, 5.0, 40.0, 0.02},
        {"visco-plastic, 3D, softening", Routine::ViscoPlastic, 0, 1.0, 0.5, 1000.0, 1e-3, 40.0, 0.0},
        {"visco-plastic, plane strain, softening", Routine::ViscoPlastic, 1, 1.0, 0.5, 1000.0, 1e-3, 40.0, 0.0},
    };
    const double hyd = 0.8;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        codl.ndim = c.inat == 0 ? 3 : 2;
        const bool viscous = c.routine == Routine::ViscoPlastic;
        Group g(c.inat, 47, viscous ? 59 : 0);
        const double p[] = {30, 3, 33, c.a0, c.b0, c.kh};
        for (int32_t k = 0; k < 6; ++k) g.vprop(4 + k) = p[k];
        wilpa3(g.vprop.view(), 4);
        const int32_t nct = g.kprop(5);
        if (viscous) {
            g.vprop(nct - 1) = c.vp1;
            g.vprop(nct) = 4000.0;
        }
        FArray<double> chi(20);
        FArray<int32_t> code(2);
        ecrchi(g.vprop.view(), chi.view(), g.kprop.view(), code.view(), hyd, 47, 0);
        const double e = chi(2), nu = chi(3), two_g = e / (1.0 + nu);
        const double r = chi(5), rho0 = chi(6), a0 = chi(7), b0 = chi(8), kh = chi(9);
        const double eta = viscous ? std::exp((1.0 / 293.0 - 0.0034129692832764505) * 4000.0) * c.vp1 / dynir.dt : 0.0;
        const double root3 = std::sqrt(3.0);
        const double bxx = -1.0 / (2.0 * root3) + r / 3.0, bzz = 1.0 / root3 + r / 3.0;
        const double lame = nu / (1.0 - 2.0 * nu) * r;
        const double dxx = c.inat == 3 ? bxx * (1.0 + nu) / (1.0 - nu) : bxx + lame;
        const double dzz = c.inat == 3 ? 0.0 : bzz + lame;
        const auto kappa_at = [&](double l) { return c.kappa0 + r * l / two_g; };
        const auto rest = [&](double l) {
            const double sxx = -c.s - l * dxx, szz = -l * dzz, pm = (2.0 * sxx + szz) / 3.0;
            const double k = a0 + (b0 - a0) * (1.0 - std::exp(-kh * kappa_at(l)));
            return r * (pm - rho0 * k) + (szz - sxx) / root3 - eta * l / two_g;
        };
        ASSERT_GT(rest(0.0), 0.0) << "a trial state outside";
        double lo = 0.0, hi = 1.0;
        while (rest(hi) > 0.0) hi *= 2.0;
        for (int32_t i = 0; i < 200; ++i) {
            const double mid = 0.5 * (lo + hi);
            (rest(mid) > 0.0 ? lo : hi) = mid;
        }
        const double l = 0.5 * (lo + hi);

        PointState pt;
        pt.sig = sym(-c.s, -c.s, 0.0);
        pt.kappa = c.kappa0;
        if (viscous)
            cvpexo(pt.s1, pt.sig, pt.s3, pt.deps, g.vprop.view(), g.kprop.view(), pt.q1, pt.kappa, 20.0, hyd,
                   codl.ndim, 0, pt.ipla);
        else
            cpmexo(pt.s1, pt.sig, pt.s3, pt.deps, g.vprop.view(), g.kprop.view(), pt.q1, pt.kappa, 20.0, hyd,
                   codl.ndim, 0, pt.ipla);
        ASSERT_EQ(pt.ipla, 1);
        const Tensor want = sym(-c.s - l * dxx, -c.s - l * dxx, -l * dzz);
        for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(pt.sig(k), want(k), 1e-7 * c.s) << "stress " << k;
        EXPECT_NEAR(pt.kappa, kappa_at(l), 1e-7 * (kappa_at(l) - c.kappa0)) << "hardening";
        if (viscous) EXPECT_NEAR(pt.q1, l / two_g, 1e-7 * l / two_g) << "accumulated multiplier";
        else EXPECT_NEAR(pt.s3(3, 3), l / two_g * bzz, 1e-7 * l / two_g) << "plastic strain zz";
    }
}

// Law 57 converges on its equation D(sigma) = S5 + (beta + 1) S1, D the
// compliance of the unit modulus, beta the aged Arrhenius factor.
TEST_F(HydratingConcrete, ViscoElasticFlowSolvesItsEquation) {
    codl.ndim = 3;
    Group g = group_of({"", Routine::ViscoElastic, 0, 0, 57, 0, 100.0, 10.0});
    const double hyd = 0.8, c = fyoung(30000.0, hyd, 0.1), nu = 0.2;
    const double beta = std::exp((1.0 / 293.0 - 1.0 / 293.0) * 4000.0) * 50.0 / dynir.dt / std::pow(c, 5);
    PointState p = run_point({"", Routine::ViscoElastic, 0, 0, 57, 0, 100.0, 10.0}, g, hyd);
    ASSERT_EQ(p.ipla, 1);
    const double tr = p.sig(1, 1) + p.sig(2, 2) + p.sig(3, 3);
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) {
            const double d = (1 + nu) * p.sig(i, j) - (i == j ? nu * tr : 0.0);
            EXPECT_NEAR(d, p.s5(i, j) + (beta + 1.0) * p.s1(i, j), 1e-9) << i << j;
        }
}

// The start-of-step pass of law 57: S3 takes the strain less the elastic
// strain of the stress at the aged modulus (entries below 1e-10 dropped) and
// becomes the stress; S1 moves into S5.  In plane stress the zz strain is
// that of the in-plane strains.
TEST_F(HydratingConcrete, ViscoElasticStartOfStepPass) {
    for (const int32_t inat : {0, 3}) {
        codl.ndim = inat == 0 ? 3 : 2;
        const PointCase c{"", Routine::ViscoElastic, inat, 0, 57, 5, 100.0, 10.0};
        Group g = group_of(c);
        const double hyd = 0.8, e = fyoung(30000.0, hyd, 0.1) * 30000.0, nu = 0.2;
        const PointState p = run_point(c, g, hyd);
        const Tensor sig = trial_stress(c), s3 = sym(1e-5, 0, 0), s1 = sym(1, 1, 1), s5 = sym(2e-5, 0, 0);
        Tensor deps = sym(-1e-4, 2e-5, 0, 1e-5);
        if (inat == 3) deps(3, 3) = -nu / (1 - nu) * (deps(1, 1) + deps(2, 2));
        const double tr = sig(1, 1) + sig(2, 2) + sig(3, 3);
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j) {
                const double elastic = (1 + nu) / e * sig(i, j) - (i == j ? nu / e * tr : 0.0);
                double want = s3(i, j) + deps(i, j) - elastic;
                if (std::abs(want) < 1e-10) want = 0.0;
                EXPECT_NEAR(p.s3(i, j), want, 1e-15) << inat << " " << i << j;
                EXPECT_EQ(p.sig(i, j), p.s3(i, j));
                EXPECT_EQ(p.s1(i, j), 0.0);
                EXPECT_EQ(p.s5(i, j), s5(i, j) + s1(i, j));
            }
        EXPECT_EQ(p.ipla, 0);
    }
}

// Law 59 ends on its consistency condition F(sigma, kappa) = eta Lambda,
// eta the aged viscosity exp(...) VP1 / DT (20 degrees: VP1 / DT).
TEST_F(HydratingConcrete, ViscoPlasticFlowEndsOnItsConsistencyCondition) {
    for (const int32_t inat : {0, 1}) {
        codl.ndim = inat == 0 ? 3 : 2;
        const PointCase c{"", Routine::ViscoPlastic, inat, 47, 59, 0, 5.0, 10.0};
        Group g = group_of(c);
        dynir.dt = 2.0;
        const PointState p = run_point(c, g, 0.8);
        ASSERT_EQ(p.ipla, 1);
        EXPECT_GT(p.q1, 0.0) << "the accumulated multiplier";
        FArray<double> chi(20);
        FArray<int32_t> code(2);
        ecrchi(g.vprop.view(), chi.view(), g.kprop.view(), code.view(), 0.8, 47, 0);
        Tensor a, b;
        double f = 0.0, k = p.kappa, dl = 0.0, h = 0.0, f0 = 0.0, k0 = 0.02;
        criter(trial_stress(c), Tensor{}, a, b, chi.view(), f0, k0, dl, h, code.view(), codl.ndim, 0);
        criter(p.sig, p.s3, a, b, chi.view(), f, k, dl, h, code.view(), codl.ndim, 0);
        EXPECT_NEAR(f, 5.0 / 2.0 * p.q1, 1e-8 * f0) << inat;
        EXPECT_GT(p.kappa, 0.02) << "hardening advanced";
        expect_same(p.s1, p.sig, "S1");
    }
}

// A point without stiffness (hydration 0 under IYOU 1) gets no viscous
// correction and no NaN.
TEST_F(HydratingConcrete, NoStiffnessNoViscousCorrection) {
    codl.ndim = 2;
    dhyd.iyou = 1;
    for (const Routine r : {Routine::ViscoElastic, Routine::ViscoPlastic}) {
        const PointCase c{"", r, 1, r == Routine::ViscoPlastic ? 47 : 0, r == Routine::ViscoPlastic ? 59 : 57, 0, 5.0,
                          10.0};
        Group g = group_of(c);
        const PointState p = run_point(c, g, 0.0);
        for (int32_t k = 1; k <= 9; ++k) {
            EXPECT_TRUE(std::isfinite(p.sig(k))) << k;
            EXPECT_TRUE(std::isfinite(p.s1(k))) << k;
        }
        EXPECT_TRUE(std::isfinite(p.q1));
        EXPECT_EQ(p.ipla, 0);
    }
}

// Law 57 that cannot reach its tolerance in NITER iterations stops the run
// (no convergence, message 200, exit status 2).
TEST_F(HydratingConcrete, ViscoElasticWithoutConvergenceStops) {
    codl.ndim = 3;
    plas.niter = 1;
    iterlo.tol = 1e-14;
    const PointCase c{"", Routine::ViscoElastic, 0, 0, 57, 0, 100.0, 10.0};
    Group g = group_of(c);
    // N = c VE2 / c^5 + beta + 1 is moderate at full hydration: one
    // iteration leaves M/N far above the tolerance.
    EXPECT_EQ(testing::exit_status_of([&] { run_point(c, g, 1.0); }), 2);
    EXPECT_NE(screen().find("200"), std::string::npos) << screen();
    EXPECT_NE(screen().find(" STOP in CVEEXO, IERRVQ = 200"), std::string::npos) << screen();
}

} // namespace
} // namespace voran
