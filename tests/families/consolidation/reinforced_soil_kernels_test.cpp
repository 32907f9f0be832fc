// Integration kernels of the reinforced-soil families against hand-computed
// integrals: the interaction stiffness of a bar, a plane element and a face
// in space (two-point Gauss sums of N_a N_b: 2/3 and 1/3 on a bar of length
// 2; the consistent "mass" pattern A/36 (4, 2, 1) on a rectangle), the
// axisymmetric factor, the per-point matrices and the kind without measure;
// the nodal vectors of point vectors on lines, bars and faces; the
// in-plane coordinates of a face.
#include "families/consolidation/reinforced_soil.hpp"

#include "tests/families/reinforced_soil_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace voran {
namespace {

using testing::GaussTestElement;

constexpr double kTwoPi = 6.283185307179586;
// The two-point sums over a bar of length 2: sum N1^2, sum N1 N2.
constexpr double kSame = 2.0 / 3.0, kOther = 1.0 / 3.0;

// A symmetric 3 x 3 coupling matrix by columns.
const std::vector<double> kD3 = {4, 1, 2, 1, 5, 3, 2, 3, 6};

FArray<double> stiffness(GaussTestElement &e, const std::vector<double> &d, int32_t ndle, int32_t dstride, int32_t iaxi,
                         int32_t kind) {
    FArray<double> k(int64_t{ndle} * ndle);
    k.fill(-7.0); // cleared by the kernel
    FArray<double> dv(static_cast<int64_t>(d.size()));
    for (std::size_t j = 0; j < d.size(); ++j) dv(static_cast<int64_t>(j) + 1) = d[j];
    rgc43x(k.view(), e.x.view(), e.w(), e.n(), e.dn(), dv.view(), e.ndim, e.nnel, ndle, e.npg, dstride, iaxi, kind);
    return k;
}

// K(row, col) of block (a, b), entry (m, l) of its V x V matrix.
double block(FArray<double> &k, int32_t ndle, int32_t v, int32_t a, int32_t b, int32_t m, int32_t l) {
    return k(int64_t(a - 1) * v + m + (int64_t(b - 1) * v + l - 1) * ndle);
}

TEST(ReinforcedSoilStiffness, BarOfLengthTwoSumsTheShapeFunctionProducts) {
    GaussTestElement bar = testing::line2({0.0, 0.0}, {2.0, 0.0});
    const int32_t ndle = 8; // two unknowns more than V NNEL = 6
    FArray<double> k = stiffness(bar, kD3, ndle, 0, 0, 3);
    const double c[2][2] = {{kSame, kOther}, {kOther, kSame}};
    for (int32_t a = 1; a <= 2; ++a)
        for (int32_t b = 1; b <= 2; ++b)
            for (int32_t m = 1; m <= 3; ++m)
                for (int32_t l = 1; l <= 3; ++l)
                    EXPECT_NEAR(block(k, ndle, 3, a, b, m, l), c[a - 1][b - 1] * kD3[(m - 1) + 3 * (l - 1)], 1e-13)
                        << a << b << m << l;
    for (int32_t j = 1; j <= ndle; ++j) {
        EXPECT_EQ(k(7 + (j - 1) * ndle), 0.0) << "row 7 stays clear";
        EXPECT_EQ(k(j + 6 * ndle), 0.0) << "column 7 stays clear";
    }
}

TEST(ReinforcedSoilStiffness, AxisymmetricBarCarriesTwoPiR) {
    // A bar along the axis direction at radius 3: r = 3 at both points.
    GaussTestElement bar = testing::line2({3.0, 0.0}, {3.0, 2.0});
    FArray<double> k = stiffness(bar, kD3, 6, 0, 1, 3);
    EXPECT_NEAR(block(k, 6, 3, 1, 1, 2, 3), kTwoPi * 3.0 * kSame * 3.0, 1e-12);
    EXPECT_NEAR(block(k, 6, 3, 2, 1, 1, 1), kTwoPi * 3.0 * kOther * 4.0, 1e-12);
}

TEST(ReinforcedSoilStiffness, EachPointTakesItsOwnMatrix) {
    // Point 2's matrix is twice point 1's: block (a, b) = sum_i s_i N_a N_b D.
    GaussTestElement bar = testing::line2({0.0, 0.0}, {2.0, 0.0});
    std::vector<double> d = kD3;
    for (double v : kD3) d.push_back(2.0 * v);
    FArray<double> k = stiffness(bar, d, 6, 9, 0, 3);
    const double g = 1.0 / std::sqrt(3.0);
    const double n1[2] = {(1 + g) / 2, (1 - g) / 2}, n2[2] = {(1 - g) / 2, (1 + g) / 2};
    const double c11 = n1[0] * n1[0] + 2 * n1[1] * n1[1], c12 = n1[0] * n2[0] + 2 * n1[1] * n2[1];
    const double c22 = n2[0] * n2[0] + 2 * n2[1] * n2[1];
    EXPECT_NEAR(block(k, 6, 3, 1, 1, 2, 2), c11 * 5.0, 1e-13);
    EXPECT_NEAR(block(k, 6, 3, 1, 2, 1, 3), c12 * 2.0, 1e-13);
    EXPECT_NEAR(block(k, 6, 3, 2, 1, 3, 1), c12 * 2.0, 1e-13);
    EXPECT_NEAR(block(k, 6, 3, 2, 2, 3, 3), c22 * 6.0, 1e-13);
}

TEST(ReinforcedSoilStiffness, TipHasNoMeasure) {
    GaussTestElement bar = testing::line2({0.0, 0.0}, {2.0, 0.0});
    FArray<double> k = stiffness(bar, kD3, 6, 0, 0, 4);
    for (int64_t j = 1; j <= 36; ++j) EXPECT_EQ(k(j), 0.0) << j;
}

// The consistent pattern of a bilinear quadrilateral: int N_a N_b = A/36
// times 4 (a = b), 2 (a neighbour), 1 (the opposite corner).
double pattern(int32_t a, int32_t b) {
    const int32_t d = std::abs(a - b);
    return d == 0 ? 4.0 : d == 2 ? 1.0 : 2.0;
}

TEST(ReinforcedSoilStiffness, PlaneElementAndFaceInSpaceIntegrateOverTheirArea) {
    struct Case {
        const char *name;
        GaussTestElement e;
        double area;
        int32_t kind;
    };
    // A 2 x 1 rectangle (KIND 1) and a 2 x 3 rectangle tilted about x in
    // space (KIND 2, its plane through conv2d).
    const double c = std::cos(0.5), s = std::sin(0.5);
    Case cases[] = {
        {"rectangle", testing::rectangle(1.0, 2.0, 2.0, 1.0), 2.0, 1},
        {"tilted face", testing::quad4(3, {0, 0, 0, 2, 0, 0, 2, 3 * c, 3 * s, 0, 3 * c, 3 * s}), 6.0, 2},
    };
    for (Case &t : cases) {
        const int32_t v = t.e.ndim + 1;
        std::vector<double> identity(static_cast<std::size_t>(v * v), 0.0);
        for (int32_t m = 0; m < v; ++m) identity[static_cast<std::size_t>(m * (v + 1))] = 1.0;
        const int32_t ndle = 4 * v;
        FArray<double> k = stiffness(t.e, identity, ndle, 0, 0, t.kind);
        for (int32_t a = 1; a <= 4; ++a)
            for (int32_t b = 1; b <= 4; ++b)
                for (int32_t m = 1; m <= v; ++m)
                    for (int32_t l = 1; l <= v; ++l)
                        EXPECT_NEAR(block(k, ndle, v, a, b, m, l), m == l ? t.area / 36.0 * pattern(a, b) : 0.0, 1e-12)
                            << t.name << a << b << m << l;
    }
}

TEST(ReinforcedSoilForceVector, LineOfLengthTwoSumsTheShapeFunctions) {
    // The measure is 1 at each point: F(a) = sum_i N_a(i) FP(i).
    GaussTestElement line = testing::line2({0.0, 0.0}, {2.0, 0.0});
    FArray<double> fp{3.0, 5.0, 7.0, -1.0}, f(4);
    f.fill(9.0);
    fog(f.view(), line.x.view(), line.w(), line.n(), line.dn(), fp.view(), 4, 2, 2, 2, 0, 2, 2, 2);
    for (int32_t a = 1; a <= 2; ++a)
        for (int32_t k = 1; k <= 2; ++k)
            EXPECT_NEAR(f(2 * (a - 1) + k), line.n_at(1, a) * fp(k) + line.n_at(2, a) * fp(2 + k), 1e-14) << a << k;
}

TEST(ReinforcedSoilForceVector, BarsFacesAndAxisymmetryScaleTheSum) {
    struct Case {
        const char *name;
        GaussTestElement e;
        int32_t iaxi, kind;
        double scale; // of sum_i N_a(i) FP(i)
    };
    const double c = std::cos(0.5), s = std::sin(0.5);
    Case cases[] = {
        // Half the chord (3/2) of a bar in space.
        {"bar in space", testing::line2({0, 0, 0}, {1, 2, 2}), 0, 3, 1.5},
        {"beam in space", testing::line2({0, 0, 0}, {1, 2, 2}), 0, 5, 1.5},
        // A line at radius 3.
        {"axisymmetric line", testing::line2({3.0, 0.0}, {3.0, 2.0}), 1, 2, kTwoPi * 3.0},
        // A 2 x 3 face: det J = 6/4 at every point.
        {"tilted face", testing::quad4(3, {0, 0, 0, 2, 0, 0, 2, 3 * c, 3 * s, 0, 3 * c, 3 * s}), 0, 2, 1.5},
    };
    for (Case &t : cases) {
        const int32_t nf = t.e.nnel; // one component a node, stride 2
        FArray<double> fp(2 * int64_t{t.e.npg}), f(nf);
        for (int32_t i = 1; i <= t.e.npg; ++i) {
            fp(2 * i - 1) = 1.0 + i;
            fp(2 * i) = 100.0; // not read
        }
        fog(f.view(), t.e.x.view(), t.e.w(), t.e.n(), t.e.dn(), fp.view(), nf, t.e.ndim, 1, 2, t.iaxi, t.kind,
            t.e.nnel, t.e.npg);
        for (int32_t a = 1; a <= t.e.nnel; ++a) {
            double sum = 0.0;
            for (int32_t i = 1; i <= t.e.npg; ++i) sum += t.e.n_at(i, a) * (1.0 + i);
            EXPECT_NEAR(f(a), t.scale * sum, 1e-12) << t.name << " node " << a;
        }
    }
}

TEST(ReinforcedSoilFaceCoordinates, FaceInItsPlaneKeepsItsCoordinates) {
    FArray<double> x3{1, 2, 0, 4, 2, 0, 5, 6, 0, 0, 5, 0}, x2(8);
    conv2d(x3.view(), x2.view(), 4);
    for (int32_t a = 1; a <= 4; ++a) {
        EXPECT_NEAR(x2(2 * a - 1), x3(3 * a - 2), 1e-14) << a;
        EXPECT_NEAR(x2(2 * a), x3(3 * a - 1), 1e-14) << a;
    }
}

TEST(ReinforcedSoilFaceCoordinates, TiltedFaceKeepsItsDistancesAndTurn) {
    // A plane face tilted in space: lengths are kept, node 2 lies
    // along the first axis from node 1 and node 3 on the positive side.
    FArray<double> x3{1, 1, 1, 2, 3, 3, 0, 4, 2, -1, 2, 0}, x2(8);
    conv2d(x3.view(), x2.view(), 4);
    for (int32_t a = 1; a <= 4; ++a)
        for (int32_t b = a + 1; b <= 4; ++b) {
            double d3 = 0.0, d2 = 0.0;
            for (int32_t k = 1; k <= 3; ++k) d3 += std::pow(x3(3 * (b - 1) + k) - x3(3 * (a - 1) + k), 2);
            for (int32_t k = 1; k <= 2; ++k) d2 += std::pow(x2(2 * (b - 1) + k) - x2(2 * (a - 1) + k), 2);
            EXPECT_NEAR(d2, d3, 1e-12) << a << b;
        }
    EXPECT_NEAR(x2(4), x2(2), 1e-12);
    EXPECT_GT(x2(3), x2(1));
    EXPECT_GT(x2(6), x2(2));
}

} // namespace
} // namespace voran
