// The large-strain solids under material model 74 through the element
// routines of families 1 and 2 (options 246 and 746) on single distorted
// elements: the tangent is symmetric and is minus the derivative of the
// element vector, rigid motions leave no forces, the undeformed tangent is
// the small-strain stiffness, and a homogeneous deformation gives its
// uniform Cauchy stress at every node; with the group check, inverk22 and
// the matrix extrapolators.
#include "families/solids/gtep_solids.hpp"

#include "fe/dense_solvers.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/family_routines.hpp"
#include "fe/shapes/shapes.hpp"
#include "fe/recovery.hpp"
#include "fe/solid_helpers.hpp"
#include "laws/large_strain/hencky.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

constexpr double kKappa = 1000.0, kMu = 300.0;

struct ElCase {
    const char *type;
    int32_t nnel, ndim, inat, rule; // rule: integration option 1 (full) or 11 (reduced)
};

std::string padded(const char *t) {
    std::string s(t);
    s.resize(8, ' ');
    return s;
}

class GtepElement : public testing::ModelSandbox,
                    public testing::ElementWork,
                    public ::testing::WithParamInterface<ElCase> {
  protected:
    GtepElement() : ElementWork(27, 81) {}

    ElCase e{};
    int32_t ndle = 0;
    std::vector<double> x0; // initial coordinates

    void set_up(double k1 = 50.0) {
        e = GetParam();
        ndle = e.ndim * e.nnel;
        codl.ndim = e.ndim;
        asse.nsym = 1;
        asse.ndle = ndle;
        nolint.icod = e.rule;
        unit_element(padded(e.type), e.nnel, e.ndim, e.inat == 2 ? 1.0 : 0.0);
        // Distort the element: every node moved a little, the same way each run.
        std::mt19937 gen(11);
        std::uniform_real_distribution<double> d(-0.06, 0.06);
        for (int32_t i = 1; i <= ndle; ++i) vcore(i) += d(gen);
        x0.assign(ndle, 0.0);
        for (int32_t i = 1; i <= ndle; ++i) x0[i - 1] = vcore(i);
        law(k1);
    }
    void law(double k1) {
        kprop.fill(0);
        kprop(1) = 74;
        kprop(2) = e.inat;
        vprop.fill(0.0);
        vprop(2) = kKappa;
        vprop(3) = kMu;
        vprop(4) = 0.2;
        vprop(5) = 0.5;
        vprop(6) = k1;
        vprop(7) = 1.0;
        vprop(8) = 0.5;
        vprop(9) = e.ndim == 3 ? 0.2 : 0.0;
    }
    ElementCall call(int32_t icod) {
        ElementCall c = element_call(1, e.nnel, ndle, padded(e.type));
        c.icod = e.rule;
        libele(c);
        c.icod = icod;
        return c;
    }
    // KE and FE at the displacements u.
    void tangent(const std::vector<double> &u, std::vector<double> &ke, std::vector<double> &fe) {
        for (int32_t i = 1; i <= ndle; ++i) vdle(i) = u[i - 1];
        ElementCall c = call(246);
        ASSERT_EQ(exit_status_of([&] { libele(c); }), -1) << screen();
        ke.assign(vke.data(), vke.data() + int64_t{ndle} * ndle);
        fe.assign(vfe.data(), vfe.data() + ndle);
    }
    // u = H X plus a perturbation of the nodes.
    std::vector<double> deformed(double perturbation, uint32_t seed = 3) {
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> d(-0.3, 0.3), p(-perturbation, perturbation);
        double h[3][3];
        for (auto &row : h)
            for (double &v : row) v = d(gen);
        std::vector<double> u(ndle);
        for (int32_t k = 0; k < e.nnel; ++k)
            for (int32_t a = 0; a < e.ndim; ++a) {
                double v = p(gen);
                for (int32_t b = 0; b < e.ndim; ++b) v += h[a][b] * x0[e.ndim * k + b];
                u[e.ndim * k + a] = v;
            }
        return u;
    }
};

double max_abs(const std::vector<double> &v) {
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

TEST_P(GtepElement, TangentIsSymmetricAndMinusTheDerivativeOfTheElementVector) {
    set_up();
    const std::vector<double> u = deformed(0.03);
    std::vector<double> ke, fe, kp, fp, km, fm;
    tangent(u, ke, fe);
    const double scale = max_abs(ke);
    ASSERT_GT(scale, 0.0);
    for (int32_t i = 0; i < ndle; ++i)
        for (int32_t j = 0; j < ndle; ++j)
            EXPECT_NEAR(ke[i + ndle * j], ke[j + ndle * i], 1e-10 * scale) << e.type << " " << i << " " << j;
    const double h = 1e-6;
    for (int32_t j = 0; j < ndle; ++j) {
        std::vector<double> up = u, um = u;
        up[j] += h;
        um[j] -= h;
        tangent(up, kp, fp);
        tangent(um, km, fm);
        for (int32_t i = 0; i < ndle; ++i)
            EXPECT_NEAR(ke[i + ndle * j], -(fp[i] - fm[i]) / (2 * h), 1e-6 * scale)
                << e.type << " row " << i << " column " << j;
    }
}

TEST_P(GtepElement, RigidMotionsLeaveNoForces) {
    set_up();
    const std::vector<double> u = deformed(0.03);
    std::vector<double> ke, fe, kt, ft;
    tangent(u, ke, fe);
    // A translation (axial only in axisymmetry) changes nothing.
    std::vector<double> moved = u;
    for (int32_t k = 0; k < e.nnel; ++k)
        for (int32_t a = 0; a < e.ndim; ++a)
            if (e.inat != 2 || a == 1) moved[e.ndim * k + a] += 0.37 + 0.1 * a;
    tangent(moved, kt, ft);
    const double scale = max_abs(ke), fscale = max_abs(fe);
    for (int32_t i = 0; i < ndle * ndle; ++i) EXPECT_NEAR(kt[i], ke[i], 1e-10 * scale) << e.type;
    for (int32_t i = 0; i < ndle; ++i) EXPECT_NEAR(ft[i], fe[i], 1e-10 * fscale) << e.type;
    if (e.inat == 2) return;
    // A finite rotation (30 degrees about z, then 20 about x in 3D) with a
    // translation: F is a rotation, no stress, no force.
    const double c1 = std::cos(0.5236), s1 = std::sin(0.5236), c2 = std::cos(0.349), s2 = std::sin(0.349);
    double r[3][3] = {{c1, -s1, 0}, {s1, c1, 0}, {0, 0, 1}};
    if (e.ndim == 3) {
        const double rx[3][3] = {{1, 0, 0}, {0, c2, -s2}, {0, s2, c2}};
        double p[3][3] = {};
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                for (int k = 0; k < 3; ++k) p[a][b] += rx[a][k] * r[k][b];
        std::copy(&p[0][0], &p[0][0] + 9, &r[0][0]);
    }
    std::vector<double> rot(ndle);
    for (int32_t k = 0; k < e.nnel; ++k)
        for (int32_t a = 0; a < e.ndim; ++a) {
            double v = 0.5;
            for (int32_t b = 0; b < e.ndim; ++b) v += r[a][b] * x0[e.ndim * k + b];
            rot[e.ndim * k + a] = v - x0[e.ndim * k + a];
        }
    tangent(rot, kt, ft);
    for (int32_t i = 0; i < ndle; ++i) EXPECT_NEAR(ft[i], 0.0, 1e-10 * kKappa) << e.type << " " << i;
}

TEST_P(GtepElement, UndeformedTangentIsTheSmallStrainStiffness) {
    set_up(0.0);
    std::vector<double> ke, fe;
    tangent(std::vector<double>(ndle, 0.0), ke, fe);
    for (double f : fe) EXPECT_NEAR(f, 0.0, 1e-12 * kKappa); // F = I to rounding
    // The elastic stiffness of the same element with E and nu of kappa, mu.
    kprop(1) = 1;
    vprop.fill(0.0);
    vprop(2) = 9 * kKappa * kMu / (3 * kKappa + kMu);
    vprop(3) = (3 * kKappa - 2 * kMu) / (2 * (3 * kKappa + kMu));
    ElementCall c = call(2);
    ASSERT_EQ(exit_status_of([&] { libele(c); }), -1) << screen();
    // The elastic matrix comes in component order (all x, then all y, ...).
    const auto cm = [&](int32_t p) { return (p % e.ndim) * e.nnel + p / e.ndim + 1; };
    const double scale = max_abs(ke);
    for (int32_t p = 0; p < ndle; ++p)
        for (int32_t q = 0; q < ndle; ++q)
            EXPECT_NEAR(ke[p + ndle * q], vke(cm(p) + int64_t{ndle} * (cm(q) - 1)), 1e-10 * scale)
                << e.type << " " << p << " " << q;
}

INSTANTIATE_TEST_SUITE_P(Solids, GtepElement,
                         ::testing::Values(ElCase{"MBT3", 3, 2, 1, 1}, ElCase{"MBQ4", 4, 2, 1, 1},
                                           ElCase{"MBQ8", 8, 2, 1, 1}, ElCase{"MBT3", 3, 2, 2, 1},
                                           ElCase{"MBQ4", 4, 2, 2, 1}, ElCase{"MBQ8", 8, 2, 2, 1},
                                           ElCase{"MTH8", 8, 3, 1, 1}, ElCase{"MTH20", 20, 3, 1, 1},
                                           ElCase{"MTT10", 10, 3, 1, 1}),
                         [](const ::testing::TestParamInfo<ElCase> &i) {
                             return std::string(i.param.type) + (i.param.inat == 2 ? "_axi" : "");
                         });

class GtepStresses : public GtepElement {};

TEST_P(GtepStresses, HomogeneousDeformationGivesItsUniformStressAtEveryNode) {
    set_up();
    // F = I + H (in axisymmetry u_r depends on r alone, so the hoop
    // stretch 1 + H11 is uniform too).
    const double h[3][3] = {{0.12, e.inat == 2 ? 0.0 : -0.08, 0.05}, {0.1, -0.15, 0.03}, {-0.04, 0.07, 0.2}};
    std::vector<double> u(ndle);
    for (int32_t k = 0; k < e.nnel; ++k)
        for (int32_t a = 0; a < e.ndim; ++a) {
            double v = 0.01 * (a + 1);
            if (e.inat == 2 && a == 0) v = 0.0;
            for (int32_t b = 0; b < e.ndim; ++b) v += h[a][b] * x0[e.ndim * k + b];
            u[e.ndim * k + a] = v;
        }
    FArray<double> f(9), s(6);
    for (int32_t a = 0; a < e.ndim; ++a)
        for (int32_t b = 0; b < e.ndim; ++b) f(1 + a + e.ndim * b) = (a == b ? 1.0 : 0.0) + h[a][b];
    s.fill(0.0);
    if (e.inat == 2) {
        s(1) = h[0][0];
        s(2) = 1.0;
    }
    double j = 0.0;
    expstrs(s.view(), f.view(), j, vprop.view(), e.ndim, e.ndim == 2 ? e.inat : 1, 74, 1);
    const int32_t nc = e.ndim == 2 ? 4 : 6;
    for (int32_t i = 1; i <= nc; ++i) s(i) /= j;
    const double scale = std::max({std::fabs(s(1)), std::fabs(s(2)), std::fabs(s(3))});
    for (int32_t i = 1; i <= ndle; ++i) vdle(i) = u[i - 1];
    ElementCall c = call(746);
    ASSERT_EQ(exit_status_of([&] { libele(c); }), -1) << screen();
    for (int32_t k = 1; k <= e.nnel; ++k)
        for (int32_t i = 1; i <= nc; ++i)
            EXPECT_NEAR(vpts(nc * (k - 1) + i), s(i), 1e-10 * scale) << e.type << " node " << k << " " << i;
    // No displacement, no stress.
    for (int32_t i = 1; i <= ndle; ++i) vdle(i) = 0.0;
    c = call(746);
    libele(c);
    // F = I to rounding.
    for (int32_t i = 1; i <= nc * e.nnel; ++i) EXPECT_NEAR(vpts(i), 0.0, 1e-12 * kKappa) << e.type << " " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, GtepStresses,
    ::testing::Values(ElCase{"MBQ4", 4, 2, 1, 1}, ElCase{"MBQ8", 8, 2, 1, 1}, ElCase{"MBQ8", 8, 2, 1, 11},
                      ElCase{"MBQ9", 9, 2, 1, 1}, ElCase{"MBT3", 3, 2, 1, 1}, ElCase{"MBT6", 6, 2, 1, 1},
                      ElCase{"MBQ4", 4, 2, 2, 1}, ElCase{"MBQ8", 8, 2, 2, 11}, ElCase{"MBT6", 6, 2, 2, 1},
                      ElCase{"MTH8", 8, 3, 1, 1}, ElCase{"MTH20", 20, 3, 1, 1}, ElCase{"MTH20", 20, 3, 1, 11},
                      ElCase{"MTH27", 27, 3, 1, 1}, ElCase{"MTT4", 4, 3, 1, 1}, ElCase{"MTT10", 10, 3, 1, 1},
                      ElCase{"MTP15", 15, 3, 1, 1}),
    [](const ::testing::TestParamInfo<ElCase> &i) {
        return std::string(i.param.type) + (i.param.inat == 2 ? "_axi" : "") + "_rule" + std::to_string(i.param.rule);
    });

class GtepCorners : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    GtepCorners() : ElementWork(27, 81) {}
};

// The 20-node hexahedron integrated at 2 x 2 x 2 points takes its corner
// stresses from the points by the trilinear extrapolation: under a
// trilinear (non-homogeneous) deformation, its mid-edge nodes at the means
// of the corners, it matches the 8-node hexahedron (exact inverse of the
// collocation matrix) at the corners, and each mid-edge node is the mean of
// its two corners.
TEST_F(GtepCorners, TwentyNodeHexahedronAtEightPointsMatchesTheEightNodeOne) {
    codl.ndim = 3;
    asse.nsym = 1;
    kprop.fill(0);
    kprop(1) = 74;
    vprop.fill(0.0);
    vprop(2) = kKappa;
    vprop(3) = kMu;
    vprop(4) = 0.2;
    vprop(5) = 0.5;
    vprop(6) = 50.0;
    vprop(7) = 1.0;
    vprop(8) = 0.5;
    vprop(9) = 0.2;
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> d(-0.08, 0.08);
    std::array<double, 24> corner_u{};
    for (double &v : corner_u) v = d(gen);
    static constexpr int32_t ends[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 5}, {2, 6},
                                            {3, 7}, {4, 8}, {5, 6}, {6, 7}, {7, 8}, {8, 5}};
    std::array<std::array<double, 48>, 2> corners{};
    for (int32_t pass = 0; pass < 2; ++pass) {
        const int32_t nnel = pass == 0 ? 8 : 20;
        const std::string type = pass == 0 ? "MTH8    " : "MTH20   ";
        unit_element(type, nnel, 3);
        for (int32_t i = 1; i <= 24; ++i) vdle(i) = corner_u[static_cast<std::size_t>(i - 1)];
        for (int32_t m = 0; m < nnel - 8; ++m)
            for (int32_t a = 1; a <= 3; ++a)
                vdle(24 + 3 * m + a) = 0.5 * (vdle(3 * (ends[m][0] - 1) + a) + vdle(3 * (ends[m][1] - 1) + a));
        asse.ndle = 3 * nnel;
        nolint.icod = pass == 0 ? 1 : 11;
        ElementCall c = element_call(1, nnel, 3 * nnel, type);
        c.icod = nolint.icod;
        libele(c);
        ASSERT_EQ(c.npi, 8) << type;
        c.icod = 746;
        ASSERT_EQ(exit_status_of([&] { libele(c); }), -1) << screen();
        for (int32_t i = 1; i <= 48; ++i) corners[pass][i - 1] = vpts(i);
        if (pass == 1) {
            for (int32_t m = 0; m < 12; ++m)
                for (int32_t k = 1; k <= 6; ++k)
                    EXPECT_NEAR(vpts(48 + 6 * m + k),
                                0.5 * (vpts(6 * (ends[m][0] - 1) + k) + vpts(6 * (ends[m][1] - 1) + k)),
                                1e-10 * kKappa);
        }
    }
    double spread = 0.0;
    for (int32_t i = 0; i < 48; ++i) {
        EXPECT_NEAR(corners[1][i], corners[0][i], 1e-9 * kKappa) << i;
        spread = std::max(spread, std::fabs(corners[0][i] - corners[0][i % 6]));
    }
    EXPECT_GT(spread, 1.0); // the stress does vary over the element
}

// An inverted point (det F < 0) stops naming the element and the point;
// a group that is not of model 74 in plane strain, axisymmetry or 3D is
// refused by riggtep's assertion.
TEST_F(GtepCorners, InvertedPointAndForeignGroupsStop) {
    codl.ndim = 2;
    asse.nsym = 1;
    asse.ndle = 8;
    kprop.fill(0);
    kprop(1) = 74;
    kprop(2) = 1;
    vprop.fill(0.0);
    vprop(2) = kKappa;
    vprop(3) = kMu;
    unit_element("MBQ4    ", 4, 2);
    for (int32_t k = 1; k <= 4; ++k) {
        vdle(2 * k - 1) = -2.0 * vcore(2 * k - 1); // x -> -x
        vdle(2 * k) = 0.0;
    }
    ElementCall c = element_call(7, 4, 8, "MBQ4    ");
    c.icod = 1;
    libele(c);
    c.icod = 246;
    assmie.element = 7;
    EXPECT_EQ(exit_status_of([&] { libele(c); }), 1);
    EXPECT_NE(screen().find("EXPHNK - element 7, point 1: det F ="), std::string::npos) << screen();
    for (int32_t k = 1; k <= 8; ++k) vdle(k) = 0.0;
    kprop(2) = 3;
    EXPECT_NE(exit_status_of([&] { libele(c); }), -1);
    EXPECT_NE(screen().find("RIGGTEP"), std::string::npos) << screen();
    kprop(1) = 10;
    kprop(2) = 1;
    EXPECT_NE(exit_status_of([&] { libele(c); }), -1);
    assmie.element = 0;
}

// Q8 at 2 x 2 points: each point reaches the corners with the bilinear
// coefficients 1.8660254, -0.5, -0.5 and 0.1339746, and each mid-side node
// is the mean of its two corners.
TEST_F(GtepCorners, EightNodeQuadrilateralAtFourPointsUsesTheBilinearCoefficients) {
    nolint.icod = 11;
    FArray<int32_t> kn(9);
    for (int32_t k = 1; k <= 9; ++k) kn(k) = k;
    for (int32_t g = 1; g <= 4; ++g) {
        FArray<double> v(36), out(36);
        v.fill(0.0);
        out.fill(0.0);
        v(4 * (g - 1) + 1) = 1.0;
        sortq8(v.view(), 4, out.view(), FView<int32_t>(const_cast<int32_t *>(kJq8), 9),
               FView<int32_t>(const_cast<int32_t *>(kJq4), 4), kn.view(), 4, "MBQ8    ");
        std::array<double, 4> c{};
        for (int32_t k = 1; k <= 4; ++k) c[static_cast<std::size_t>(k - 1)] = out(4 * (k - 1) + 1);
        std::array<double, 4> sorted = c;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_NEAR(sorted[0], -0.5, 1e-12);
        EXPECT_NEAR(sorted[1], -0.5, 1e-12);
        EXPECT_NEAR(sorted[2], 0.1339745962155614, 1e-12);
        EXPECT_NEAR(sorted[3], 1.8660254037844386, 1e-12);
        for (std::size_t m = 0; m < 4; ++m)
            EXPECT_NEAR(out(4 * (4 + static_cast<int64_t>(m)) + 1), 0.5 * (c[m] + c[(m + 1) % 4]), 1e-12);
    }
}

TEST(Inverk22, InvertsAMatrixWithAZeroLeadingTerm) {
    // By columns; A(1, 1) = 0 needs a row interchange.
    FArray<double> a(9);
    const double m[9] = {0, 2, 1, 1, 0, 3, 4, 1, 0};
    for (int32_t i = 1; i <= 9; ++i) a(i) = m[i - 1];
    inverk22(a.view(), 3);
    // Reference inverse of [[0 1 4] [2 0 1] [1 3 0]] (det = 25), by cofactors.
    const double want[3][3] = {{-3.0 / 25, 12.0 / 25, 1.0 / 25}, {1.0 / 25, -4.0 / 25, 8.0 / 25},
                               {6.0 / 25, 1.0 / 25, -2.0 / 25}};
    for (int32_t r = 1; r <= 3; ++r)
        for (int32_t c = 1; c <= 3; ++c) EXPECT_NEAR(a(r + 3 * (c - 1)), want[r - 1][c - 1], 1e-15) << r << c;
}

TEST(MatrixExtrapolators, ReproduceConstants) {
    // A with rows summing to 1 carries a constant to every node.
    FArray<double> a4(16), a8(64), v4(16), v8(48), o4(16), o8(48);
    for (int32_t r = 1; r <= 4; ++r)
        for (int32_t c = 1; c <= 4; ++c) a4(r + 4 * (c - 1)) = r == c ? 1.75 : -0.25;
    for (int32_t r = 1; r <= 8; ++r)
        for (int32_t c = 1; c <= 8; ++c) a8(r + 8 * (c - 1)) = r == c ? 2.75 : -0.25;
    for (int32_t g = 0; g < 4; ++g)
        for (int32_t c = 1; c <= 4; ++c) v4(4 * g + c) = 10.0 * c;
    for (int32_t g = 0; g < 8; ++g)
        for (int32_t c = 1; c <= 6; ++c) v8(6 * g + c) = -3.0 * c;
    sortq4(v4.view(), o4.view(), a4.view());
    sorth8(v8.view(), o8.view(), a8.view());
    for (int32_t i = 1; i <= 16; ++i) EXPECT_NEAR(o4(i), v4(i), 1e-13);
    for (int32_t i = 1; i <= 48; ++i) EXPECT_NEAR(o8(i), v8(i), 1e-13);
}

class GtepGroupCheck : public testing::ModelSandbox {};

TEST_F(GtepGroupCheck, RefusesOtherModelsAndPlaneStress) {
    FArray<int32_t> kp(10);
    kp.fill(0);
    kp(1) = 74;
    kp(2) = 1;
    EXPECT_EQ(exit_status_of([&] { check_gtep_group(3, kp.view(), 2); }), -1);
    kp(2) = 2;
    EXPECT_EQ(exit_status_of([&] { check_gtep_group(3, kp.view(), 2); }), -1);
    kp(2) = 3;
    EXPECT_EQ(exit_status_of([&] { check_gtep_group(3, kp.view(), 3); }), -1);
    EXPECT_NE(exit_status_of([&] { check_gtep_group(3, kp.view(), 2); }), -1);
    EXPECT_NE(listing().find("INAT"), std::string::npos) << listing();
    kp(1) = 10;
    kp(2) = 1;
    EXPECT_NE(exit_status_of([&] { check_gtep_group(5, kp.view(), 3); }), -1);
    EXPECT_NE(listing().find("IMOD"), std::string::npos) << listing();
}

} // namespace
} // namespace voran
