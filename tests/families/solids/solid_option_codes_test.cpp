// Extra options of the 3D solids on distorted elements: with the linear
// law, codes 201 and 202 give the family's elastic stiffness (node by node)
// and F = K u; code 702 gives the hand-computed stress of a linear field at
// every row (20 rows for MTH20); the cut-off law and law 12 on known
// principal states; law numbers without a law give nothing; code 223 on
// the points of the stress rule.
#include "fe/family_routines.hpp"

#include "families/solids/large_displacement.hpp"
#include "families/solids/solids.hpp"
#include "fe/shapes/shapes.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

constexpr double kE = 30000.0, kNu = 0.25;
// The gradient of the linear displacement field u = a + B x.
constexpr double kB3[3][3] = {{1.0e-3, 4.0e-4, 2.0e-4}, {-2.0e-4, -5.0e-4, 3.0e-4}, {1.0e-4, -3.0e-4, 6.0e-4}};

class SolidOptionCodes : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    SolidOptionCodes() : ElementWork(27, 81) {}
    ElementCall c;
    int32_t n = 0;

    // A distorted, curved-edged element of `type` with the law number law.
    void element(const char *type, int32_t nnel, double law) {
        codl.ndim = 3;
        kprop.fill(0);
        kprop(1) = 1;
        vprop.fill(0.0);
        vprop(1) = 2.5;
        vprop(2) = kE;
        vprop(3) = kNu;
        vprop(4) = law;
        for (int32_t k = 1; k <= nnel; ++k) nodes(k) = k;
        n = 3 * nnel;
        reset_kloce();
        FArray<double> ref(3 * 27);
        ref.fill(0.0);
        coloc2(nodes.view(), ref.view(), type);
        for (int32_t k = 1; k <= nnel; ++k) {
            const double X = ref(3 * k - 2), Y = ref(3 * k - 1), Z = ref(3 * k);
            vcore(3 * k - 2) = 3.0 + 1.1 * X + 0.12 * X * Y + 0.05 * Y * Y + 0.05 * Z;
            vcore(3 * k - 1) = 2.0 + 0.9 * Y + 0.1 * X - 0.06 * X * X + 0.04 * Z * X;
            vcore(3 * k) = -1.0 + Z + 0.07 * X * Z + 0.05 * Y;
        }
        asse.nsym = 1;
        asse.ndle = n;
        c = element_call(1, nnel, n, type);
        run(1);
    }
    void reset_kloce() {
        for (int32_t k = 1; k <= n; ++k) kloce(k) = k;
    }
    void run(int32_t icod) {
        c.icod = icod;
        elem02(c);
    }
    void field(const double (&b)[3][3]) {
        for (int32_t k = 1; k <= c.inel; ++k)
            for (int32_t i = 0; i < 3; ++i) {
                double u = 0.01 * (i + 1);
                for (int32_t j = 0; j < 3; ++j) u += b[i][j] * vcore(3 * (k - 1) + j + 1);
                vdle(3 * (k - 1) + i + 1) = u;
            }
    }
    std::vector<double> matrix() const {
        std::vector<double> m(std::size_t(n) * n);
        for (int64_t k = 1; k <= int64_t(n) * n; ++k) m[std::size_t(k - 1)] = vke(k);
        return m;
    }
};

struct Shape {
    const char *type;
    int32_t nnel;
};

TEST_F(SolidOptionCodes, LinearLawGivesTheElasticStiffnessAndItsForces) {
    for (const Shape &s : {Shape{"MTH8", 8}, Shape{"MTH20", 20}}) {
        element(s.type, s.nnel, 1.0);
        mobile = Mobile{};
        run(2);
        const std::vector<double> k2 = matrix();
        std::vector<int32_t> order(std::size_t(n) + 1);
        for (int32_t i = 1; i <= n; ++i) order[std::size_t(i)] = kloce(i); // component-major rows of code 2
        double kmax = 0.0;
        for (double v : k2) kmax = std::max(kmax, std::fabs(v));

        reset_kloce();
        field(kB3);
        std::vector<double> u(std::size_t(n) + 1);
        for (int32_t i = 1; i <= n; ++i) u[std::size_t(i)] = vdle(i);
        run(201);
        EXPECT_EQ(mobile.flag, 1);
        const std::vector<double> k201 = matrix();
        std::vector<double> f201(std::size_t(n) + 1);
        for (int32_t i = 1; i <= n; ++i) f201[std::size_t(i)] = vfe(i);
        for (int32_t i = 1; i <= n; ++i)
            for (int32_t j = 1; j <= n; ++j) {
                const int32_t a = order[std::size_t(i)], b = order[std::size_t(j)];
                EXPECT_NEAR(k201[std::size_t(a - 1 + (b - 1) * n)], k2[std::size_t(i - 1 + (j - 1) * n)], 1e-12 * kmax)
                    << s.type << " (" << i << ", " << j << ")";
            }
        double fmax = 0.0;
        for (int32_t i = 1; i <= n; ++i) fmax = std::max(fmax, std::fabs(f201[std::size_t(i)]));
        ASSERT_GT(fmax, 0.0);
        for (int32_t i = 1; i <= n; ++i) {
            double ku = 0.0;
            for (int32_t j = 1; j <= n; ++j) ku += k201[std::size_t(i - 1 + (j - 1) * n)] * u[std::size_t(j)];
            EXPECT_NEAR(f201[std::size_t(i)], ku, 1e-12 * fmax) << s.type << " F " << i;
        }
        // Code 202 is the same computation.
        for (int32_t i = 1; i <= n; ++i) vdle(i) = u[std::size_t(i)];
        run(202);
        EXPECT_EQ(matrix(), k201) << s.type;
        for (int32_t i = 1; i <= n; ++i) EXPECT_EQ(vfe(i), f201[std::size_t(i)]) << s.type;
    }
}

// GDEF's tangent (code 22) of an elastic element without stresses is the
// elastic stiffness; with stresses it adds the geometric stiffness, which
// code 223 adds to the elastic stiffness when the storage is symmetric.
TEST_F(SolidOptionCodes, LargeDisplacementTangentIsElasticPlusGeometric) {
    element("MTH8", 8, 1.0);
    gpla.word(c.ie + 6) = 0;
    vpts.fill(0.0);
    run(2);
    const std::vector<double> k2 = matrix();
    reset_kloce();
    run(22);
    const std::vector<double> k22 = matrix();
    for (std::size_t k = 0; k < k2.size(); ++k) EXPECT_NEAR(k22[k], k2[k], 1e-9 * std::fabs(k2[0])) << k;
    for (int32_t p = 0; p < 8; ++p)
        for (int32_t k = 1; k <= 6; ++k) vpts(6 * p + k) = 10.0 * std::sin(0.7 * (6 * p + k));
    FArray<double> geo(int64_t(n) * n);
    geo.fill(0.0);
    const VintParts v = vint_parts(c.vint, 3, 8, c.npi, false);
    ASSERT_EQ(c.npi, 8);
    ksigis(geo.view(), vcore.view(), v.w, v.vn, v.vdn, vpts.view(), n, 3, 9, 6, 8, c.npi, 0, 1.0);
    reset_kloce();
    run(22);
    const std::vector<double> kg = matrix();
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = i; j <= n; ++j) {
            const std::size_t at = std::size_t(i - 1 + (j - 1) * n);
            EXPECT_NEAR(kg[at], k2[at] + geo(i + int64_t(j - 1) * n), 1e-9 * std::fabs(k2[0])) << i << " " << j;
        }
    // Code 223 on non-symmetric storage gives the elastic stiffness alone.
    reset_kloce();
    run(223);
    const std::vector<double> k223 = matrix();
    for (std::size_t k = 0; k < k2.size(); ++k) EXPECT_NEAR(k223[k], k2[k], 1e-9 * std::fabs(k2[0])) << k;
}

// Code 223 (MODE's initial stresses) on a 2 x 1 x 1 MTH20 box with sigma_xx
// = 10 given at the 8 points of the reduced stress rule of record nolint
// (the other point slots 0, as a DUVU restart file leaves them): for u_y = x
// the geometric term u^T (K223 - K2) u is int sigma_xx (du_y/dx)^2 = 10 V =
// 20.  The same with the stresses at all 27 points of the stiffness rule.
TEST_F(SolidOptionCodes, InitialStressesOnThePointsOfTheStressRule) {
    element("MTH20", 20, 1.0);
    FArray<double> ref(3 * 27);
    ref.fill(0.0);
    coloc2(nodes.view(), ref.view(), "MTH20");
    for (int32_t k = 1; k <= 20; ++k) {
        vcore(3 * k - 2) = 1.0 + ref(3 * k - 2);
        vcore(3 * k - 1) = 0.5 * ref(3 * k - 1);
        vcore(3 * k) = 0.5 * ref(3 * k);
    }
    ASSERT_EQ(c.npi, 27);
    asse.nsym = 0;
    // u^T K u from the packed upper triangle, whose rows follow kloce.
    const auto form = [&] {
        double q = 0.0;
        for (int32_t j = 1; j <= n; ++j)
            for (int32_t i = 1; i <= j; ++i) {
                const double uij = vdle(kloce(i)) * vdle(kloce(j)) * vke(int64_t(j) * (j - 1) / 2 + i);
                q += i == j ? uij : 2.0 * uij;
            }
        return q;
    };
    for (const int32_t rule : {11, 1}) {
        SCOPED_TRACE(rule);
        nolint.icod = rule;
        vpts.fill(0.0);
        for (int32_t p = 0; p < (rule == 11 ? 8 : 27); ++p) vpts(6 * p + 1) = 10.0;
        vdle.fill(0.0);
        for (int32_t k = 1; k <= 20; ++k) vdle(3 * k - 1) = vcore(3 * k - 2);
        reset_kloce();
        run(2);
        const double elastic = form();
        reset_kloce();
        run(223);
        EXPECT_NEAR(form() - elastic, 20.0, 1e-9 * std::fabs(elastic));
    }
    nolint.icod = 1;
}

TEST_F(SolidOptionCodes, InTheNodesFramesForcesStayKTimesTheValues) {
    element("MTH8", 8, 1.0);
    c.nrep = 1;
    krep(1) = 3;
    vrep(1) = 0.4;
    vrep(2) = -0.3;
    field(kB3); // read as values in the frames
    std::vector<double> local(std::size_t(n) + 1);
    for (int32_t i = 1; i <= n; ++i) local[std::size_t(i)] = vdle(i);
    run(201);
    double fmax = 0.0;
    for (int32_t i = 1; i <= n; ++i) fmax = std::max(fmax, std::fabs(vfe(i)));
    for (int32_t i = 1; i <= n; ++i) {
        double ku = 0.0;
        for (int32_t j = 1; j <= n; ++j) ku += vke(i + int64_t(j - 1) * n) * local[std::size_t(j)];
        EXPECT_NEAR(vfe(i), ku, 1e-12 * fmax) << i;
    }
    // Without the frame the element answers otherwise at node 3.
    const double framed = vfe(7);
    c.nrep = 0;
    for (int32_t i = 1; i <= n; ++i) vdle(i) = local[std::size_t(i)];
    run(201);
    EXPECT_GT(std::fabs(vfe(7) - framed), 1e-6 * fmax);
}

TEST_F(SolidOptionCodes, NumbersWithoutALawGiveNothing) {
    for (double law : {0.0, 1.5, 4.5}) {
        element("MTH8", 8, law);
        field(kB3);
        vke.fill(3.0);
        vfe.fill(3.0);
        run(201);
        for (int32_t i = 1; i <= n * n; ++i) ASSERT_EQ(vke(i), 0.0) << law;
        for (int32_t i = 1; i <= n; ++i) ASSERT_EQ(vfe(i), 0.0) << law;
    }
    // Zero values: no force, the elastic stiffness still there.
    element("MTH8", 8, 1.0);
    vdle.fill(0.0);
    run(201);
    for (int32_t i = 1; i <= n; ++i) EXPECT_EQ(vfe(i), 0.0);
    EXPECT_GT(vke(1), 0.0);
}

// The strains of the field b in the law order xx, yy, zz, xy, xz, yz.
std::array<double, 6> strains(const double (&b)[3][3]) {
    return {b[0][0], b[1][1], b[2][2], b[0][1] + b[1][0], b[0][2] + b[2][0], b[1][2] + b[2][1]};
}

// Rows of code 702 in the family's order xx, yy, zz, xy, yz, xz, against
// the law-order stress want.
void expect_rows(const FArray<double> &vpts, int32_t rows, const std::array<double, 6> &want, const std::string &what) {
    const int order[6] = {0, 1, 2, 3, 5, 4};
    double smax = 0.0;
    for (double v : want) smax = std::max(smax, std::fabs(v));
    for (int32_t r = 1; r <= rows; ++r)
        for (int32_t j = 1; j <= 6; ++j)
            EXPECT_NEAR(vpts(6 * (r - 1) + j), want[std::size_t(order[j - 1])], 1e-10 * smax)
                << what << " row " << r << " component " << j;
}

TEST_F(SolidOptionCodes, NodalStressesOfALinearFieldAreTheHandStress) {
    const double lam = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
    const std::array<double, 6> e = strains(kB3);
    const double tr = e[0] + e[1] + e[2];
    const std::array<double, 6> s{lam * tr + 2 * mu * e[0], lam * tr + 2 * mu * e[1], lam * tr + 2 * mu * e[2],
                                  mu * e[3], mu * e[4], mu * e[5]};
    for (const Shape &sh : {Shape{"MTH8", 8}, Shape{"MTH20", 20}, Shape{"MTT10", 10}, Shape{"MTP6", 6}}) {
        element(sh.type, sh.nnel, 1.0);
        field(kB3);
        vpts.fill(99.0);
        run(702);
        const int32_t rows = std::string(sh.type) == "MTH20" ? 20 : sh.nnel;
        expect_rows(vpts, rows, s, sh.type);
        EXPECT_EQ(vpts(6 * rows + 1), 99.0) << sh.type; // nothing past the rows
    }
}

TEST_F(SolidOptionCodes, TwentyNodeRowsExtrapolateALinearStressExactly) {
    // Unit cube, u_x = a x^2: exx = 2 a x, so the stress is linear in x and
    // the trilinear extrapolation from the 2 x 2 x 2 points is exact at the
    // corners (-1, -1, -1), (1, -1, -1), (1, 1, -1), (-1, 1, -1), then z = 1
    // alike; the mid-side rows are the means of corner pairs.
    element("MTH20", 20, 1.0);
    unit_element("MTH20", 20, 3);
    const double a = 1e-3;
    vdle.fill(0.0);
    for (int32_t k = 1; k <= 20; ++k) vdle(3 * k - 2) = a * vcore(3 * k - 2) * vcore(3 * k - 2);
    run(702);
    const double lam = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
    const double xs[8] = {0, 1, 1, 0, 0, 1, 1, 0};
    const int pairs[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 5}, {2, 6},
                              {3, 7}, {4, 8}, {5, 6}, {6, 7}, {7, 8}, {8, 5}};
    for (int32_t r = 1; r <= 20; ++r) {
        const double xr = r <= 8 ? xs[r - 1] : (xs[pairs[r - 9][0] - 1] + xs[pairs[r - 9][1] - 1]) / 2.0;
        const double exx = 2.0 * a * xr;
        EXPECT_NEAR(vpts(6 * (r - 1) + 1), (lam + 2 * mu) * exx, 1e-9) << r;
        EXPECT_NEAR(vpts(6 * (r - 1) + 2), lam * exx, 1e-9) << r;
        EXPECT_NEAR(vpts(6 * (r - 1) + 3), lam * exx, 1e-9) << r;
        for (int32_t j = 4; j <= 6; ++j) EXPECT_NEAR(vpts(6 * (r - 1) + j), 0.0, 1e-9) << r;
    }
}

TEST_F(SolidOptionCodes, CutOffLawUnderTensionKeepsOneHundredthOfTheLinearStress) {
    // A stretch in every direction: no compressive principal strain.
    constexpr double b[3][3] = {{2.0e-3, 2.0e-4, 0.0}, {2.0e-4, 1.5e-3, -1.0e-4}, {0.0, -1.0e-4, 1.0e-3}};
    const double lam = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), mu = kE / (2 * (1 + kNu));
    const std::array<double, 6> e = strains(b);
    const double tr = e[0] + e[1] + e[2], h = static_cast<double>(0.01f);
    const std::array<double, 6> s{h * (lam * tr + 2 * mu * e[0]), h * (lam * tr + 2 * mu * e[1]),
                                  h * (lam * tr + 2 * mu * e[2]), h * mu * e[3],
                                  h * mu * e[4],                  h * mu * e[5]};
    element("MTH8", 8, 2.0);
    field(b);
    run(702);
    // The Jacobi sweeps end at an absolute off-diagonal sum of 1e-10.
    const int order[6] = {0, 1, 2, 3, 5, 4};
    for (int32_t r = 1; r <= 8; ++r)
        for (int32_t j = 1; j <= 6; ++j)
            EXPECT_NEAR(vpts(6 * (r - 1) + j), s[std::size_t(order[j - 1])], 1e-9) << r << " " << j;
}

TEST_F(SolidOptionCodes, LawTwelveSoftensThePositiveComponents) {
    const double k = static_cast<double>(0.8f) * kE, soft = static_cast<double>(0.9f);
    const std::array<double, 6> e = strains(kB3);
    const double tr = e[0] + e[1] + e[2];
    // Isotropic elasticity with lambda = G = k, then 0.9 on the positive ones.
    std::array<double, 6> s{k * (tr + 2 * e[0]), k * (tr + 2 * e[1]), k * (tr + 2 * e[2]),
                            k * e[3],            k * e[4],            k * e[5]};
    int positive = 0, negative = 0;
    for (double &v : s) {
        if (v > 0.0) {
            v *= soft;
            ++positive;
        } else {
            ++negative;
        }
    }
    ASSERT_GT(positive, 0);
    ASSERT_GT(negative, 0);
    element("MTH8", 8, 12.0);
    field(kB3);
    run(702);
    expect_rows(vpts, 8, s, "law 12");
}

} // namespace
} // namespace voran
