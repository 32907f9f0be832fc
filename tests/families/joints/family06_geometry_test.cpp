// Geometry of the interface elements of family 6: the small root solvers,
// the comparison of normals, the local frame, the integration data of the
// three shapes, the placement of face 2 and the closing fractions of open
// points against hand-built load steps with known answers.
#include "families/joints/family06.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/support/sandbox.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

TEST(InterfaceRoots, QuadraticTable) {
    struct Case {
        const char *name;
        double a, b, c, r;
    } cases[] = {
        {"LinearPositiveRoot", 0.0, 1.0, -0.5, 0.5},
        {"LinearNegativeRoot", 0.0, 1.0, 0.5, 2.0},
        // (x - 0.00005)(x - 0.7): the root near 0 counts as 0.
        {"RootNearZero", 1.0, -0.70005, 0.000035, 0.0},
        // (x + 0.3)(x - 0.4): the negative root is dropped.
        {"NegativeAndPositive", 1.0, -0.1, -0.12, 0.4},
        {"NoRealRoot", 1.0, 0.0, 1.0, 2.0},
        // -2 (x - 0.25)(x - 0.6), a negative leading coefficient.
        {"NegativeLeading", -2.0, 1.7, -0.3, 0.25},
    };
    for (const Case &t : cases) {
        double r = -1.0;
        resol2(t.a, t.b, t.c, r);
        EXPECT_NEAR(r, t.r, 1e-12) << t.name;
    }
}

TEST(InterfaceRoots, CubicTable) {
    // Monic cubics by their roots: the smallest root not below 0, 2 when
    // every root is negative; three real roots above 2 give the smallest.
    struct Case {
        const char *name;
        double r1, r2, r3, r;
    } cases[] = {
        {"ThreeRealRoots", 1.0, 2.0, 3.0, 1.0},      {"ThreeRootsOneNegative", -0.5, 0.3, 0.8, 0.3},
        {"DoubleRootBelow", 0.25, 0.25, 0.9, 0.25},  {"DoubleRootAbove", 0.7, 0.7, 0.2, 0.2},
        {"TripleRoot", 0.5, 0.5, 0.5, 0.5},          {"AllNegative", -1.0, -2.0, -3.0, 2.0},
        {"RootsAboveTwo", 2.5, 3.0, 4.0, 2.5},
    };
    for (const Case &t : cases) {
        const double a2 = -(t.r1 + t.r2 + t.r3), a1 = t.r1 * t.r2 + t.r2 * t.r3 + t.r1 * t.r3, a0 = -t.r1 * t.r2 * t.r3;
        double r = -1.0;
        resol3(a2, a1, a0, r);
        EXPECT_NEAR(r, t.r, 1e-7) << t.name;
    }
    // One real root: (x - 0.3)(x^2 + 1).
    double r = -1.0;
    resol3(-0.3, 1.0, -0.3, r);
    EXPECT_NEAR(r, 0.3, 1e-12);
}

TEST(InterfacePointNormals, ComparisonByAngle) {
    const auto compare_at = [](double degrees) {
        const double t = degrees * M_PI / 180.0;
        std::vector<double> v{0.0, 1.0, 0.0, std::sin(t), std::cos(t), 0.0};
        int32_t ires = 99;
        compar(FView<double>(v.data(), 6), 0, 3, ires, 3);
        return ires;
    };
    EXPECT_EQ(compare_at(0.0), 0) << "identical normals";
    EXPECT_EQ(compare_at(1.0), 1);
    EXPECT_EQ(compare_at(179.0), -1) << "1 degree from antiparallel";
    EXPECT_EQ(compare_at(5.0), 0) << "too far apart to be smoothed";
    EXPECT_EQ(compare_at(180.0), 0);
}

TEST(InterfacePointNormals, LocalFrames) {
    std::vector<double> frame(9, -1.0), n{0.0, 0.0, 1.0};
    repe06(FView<double>(n.data(), 3), FView<double>(frame.data(), 9));
    EXPECT_EQ(frame, (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    // Any normal: an orthonormal right-handed frame (t1 x t2 = n) with t1
    // horizontal.
    const double s = 1.0 / std::sqrt(14.0);
    n = {1 * s, -2 * s, 3 * s};
    repe06(FView<double>(n.data(), 3), FView<double>(frame.data(), 9));
    const double *t1 = &frame[0], *t2 = &frame[3], *nn = &frame[6];
    EXPECT_NEAR(t1[2], 0.0, 1e-15);
    const double c[3] = {t1[1] * t2[2] - t1[2] * t2[1], t1[2] * t2[0] - t1[0] * t2[2], t1[0] * t2[1] - t1[1] * t2[0]};
    for (int d = 0; d < 3; ++d) {
        EXPECT_NEAR(c[d], nn[d], 1e-15);
        EXPECT_EQ(nn[d], n[static_cast<std::size_t>(d)]);
    }
    EXPECT_NEAR(t1[0] * t1[0] + t1[1] * t1[1], 1.0, 1e-15);
    EXPECT_NEAR(t1[0] * nn[0] + t1[1] * nn[1], 0.0, 1e-15);
}

// Integration data of the three shapes: weights, partition of unity, and at
// a point on a node pair the two nodes shared half and half, their
// derivative across the layer -1/2 and +1/2.
TEST(InterfaceIntegration, DataOfTheShapes) {
    codl.ndim = 2;
    struct Case {
        const char *type;
        int32_t ndim, nnode, npg;
        double weights;
    } cases[] = {{"FDQ6    ", 2, 6, 3, 2.0}, {"FDP12   ", 3, 12, 6, 0.5}, {"FDH16   ", 3, 16, 9, 4.0}};
    for (const Case &t : cases) {
        const InterfaceShape shape = interface_shape(t.type);
        ASSERT_EQ(interface_points(shape), t.npg) << t.type;
        std::vector<double> w(t.npg), sf(t.npg * t.nnode), dsf(t.npg * t.nnode * t.ndim);
        std::vector<int32_t> nodes(t.nnode);
        for (int32_t n = 0; n < t.nnode; ++n) nodes[n] = n + 1;
        int6(FView<double>(w.data(), t.npg), FView<double>(sf.data(), int64_t(sf.size())),
             FView<double>(dsf.data(), int64_t(dsf.size())), FView<int32_t>(nodes.data(), t.nnode), 1, 1, t.npg, t.type);
        double total = 0.0;
        for (double x : w) total += x;
        EXPECT_NEAR(total, t.weights, 1e-12) << t.type;
        for (int32_t k = 1; k <= t.npg; ++k) {
            double sum = 0.0, across = 0.0;
            for (int32_t n = 1; n <= t.nnode; ++n) {
                sum += sf[(k - 1) * t.nnode + n - 1];
                across += dsf[((k - 1) * t.nnode + n - 1) * t.ndim + t.ndim - 1];
            }
            EXPECT_NEAR(sum, 1.0, 1e-14) << t.type << " point " << k;
            EXPECT_NEAR(across, 0.0, 1e-14) << t.type << " point " << k;
            if (shape == InterfaceShape::P12 || lower_node(shape, k) == kNoNode) continue;
            const int32_t a = lower_node(shape, k), b = upper_node(shape, k);
            EXPECT_NEAR(sf[(k - 1) * t.nnode + a - 1], 0.5, 1e-14) << t.type << " point " << k;
            EXPECT_NEAR(sf[(k - 1) * t.nnode + b - 1], 0.5, 1e-14) << t.type << " point " << k;
            EXPECT_NEAR(dsf[((k - 1) * t.nnode + a - 1) * t.ndim + t.ndim - 1], -0.5, 1e-14) << t.type;
            EXPECT_NEAR(dsf[((k - 1) * t.nnode + b - 1) * t.ndim + t.ndim - 1], 0.5, 1e-14) << t.type;
        }
    }
}

class InterfaceGeometry : public testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        tact1.word(3) = 0.01;
    }
};

TEST_F(InterfaceGeometry, FaceTwoAtTheThicknessAlongTheNormals) {
    // FDQ6: nodes 4, 6, 3 above 1, 5, 2 by E along the normal of each point.
    std::vector<double> x{0, 0, 2, 1, 2, 1, 0, 0, 1, 0.5, 1, 0.5};
    std::vector<double> n{0.6, 0.8, 0.0, 1.0, -0.6, 0.8};
    std::vector<int32_t> nodes{1, 2, 3, 4, 5, 6};
    coor06(FView<double>(x.data(), 12), FView<double>(n.data(), 6), FView<int32_t>(nodes.data(), 6), 1, 2, "FDQ6    ");
    const std::vector<double> want{0, 0, 2, 1, 2 - 0.006, 1.008, 0.006, 0.008, 1, 0.5, 1, 0.51};
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(x[i], want[i], 1e-15) << i;

    // In axisymmetry a radius pushed below the axis stays on it.
    x = {0, 0, 2, 0, 2, 0, 0, 0, 1, 0, 1, 0};
    n = {-1.0, 0.0, 0.0, 1.0, 0.0, 1.0};
    coor06(FView<double>(x.data(), 12), FView<double>(n.data(), 6), FView<int32_t>(nodes.data(), 6), 2, 2, "FDQ6    ");
    EXPECT_EQ(x[6], 0.0);
    EXPECT_EQ(x[7], 0.0);

    // FDH16: the corners take the normals of the corner points 1, 3, 9, 7,
    // the mid-side nodes those of the points 2, 6, 8, 4.
    std::vector<double> x3(48, 0.0), n3(27, 0.0);
    for (int32_t p = 1; p <= 9; ++p) n3[3 * (p - 1) + 2] = p; // normal (0, 0, p)
    std::vector<int32_t> nodes16(16);
    coor06(FView<double>(x3.data(), 48), FView<double>(n3.data(), 27), FView<int32_t>(nodes16.data(), 16), 0, 3,
           "FDH16   ");
    const int32_t point_of[16] = {0, 0, 0, 0, 1, 3, 9, 7, 0, 0, 0, 0, 2, 6, 8, 4};
    for (int32_t node = 5; node <= 16; ++node) {
        if (point_of[node - 1] == 0) continue;
        EXPECT_NEAR(x3[3 * (node - 1) + 2], 0.01 * point_of[node - 1], 1e-15) << node;
    }

    // FDP12: the normals of a flat face 1 are its own, here +z.
    std::vector<double> x12(36, 0.0);
    const double corners[3][2] = {{0, 0}, {2, 0}, {0, 1}};
    for (int32_t i = 0; i < 3; ++i) {
        x12[3 * i] = corners[i][0];
        x12[3 * i + 1] = corners[i][1];
        const int32_t j = (i + 1) % 3, mid = 7 + i; // 7 (1-2), 8 (2-3), 9 (3-1)
        x12[3 * (mid - 1)] = 0.5 * (corners[i][0] + corners[j][0]);
        x12[3 * (mid - 1) + 1] = 0.5 * (corners[i][1] + corners[j][1]);
    }
    std::vector<int32_t> nodes12(12);
    coor06(FView<double>(x12.data(), 36), FView<double>(n3.data(), 27), FView<int32_t>(nodes12.data(), 12), 0, 3,
           "FDP12   ");
    for (int32_t lower : {1, 2, 3, 7, 8, 9}) {
        const int32_t upper = lower + 3;
        EXPECT_EQ(x12[3 * (upper - 1)], x12[3 * (lower - 1)]);
        EXPECT_EQ(x12[3 * (upper - 1) + 1], x12[3 * (lower - 1) + 1]);
        EXPECT_NEAR(x12[3 * (upper - 1) + 2], 0.01, 1e-15) << upper;
    }
}

TEST_F(InterfaceGeometry, UnknownShapeStops) {
    std::vector<double> x(16), n(6);
    std::vector<int32_t> nodes(8);
    EXPECT_EQ(exit_status_of([&] {
                  coor06(FView<double>(x.data(), 16), FView<double>(n.data(), 6), FView<int32_t>(nodes.data(), 8), 1,
                         2, "FDQ8    ");
              }),
              1);
    EXPECT_NE(screen().find("  ITYPE inconnu  -  Sous programme COOR06"), std::string::npos) << screen();
}

// A load step of one interface element: coordinates, displacements at the
// start, their increment, and the element's integration data.
struct LoadStep {
    std::string type;
    int32_t ndim, nnode, npg;
    std::vector<double> x, u, du, w, sf, dsf;
    std::vector<int32_t> nodes;

    LoadStep(const std::string &t, int32_t d, int32_t n)
        : type(t), ndim(d), nnode(n), npg(interface_points(interface_shape(t))), x(d * n, 0.0), u(d * n, 0.0),
          du(d * n, 0.0), w(npg), sf(npg * n), dsf(npg * n * d), nodes(n) {
        for (int32_t i = 0; i < n; ++i) nodes[i] = i + 1;
        int6(view(w), view(sf), view(dsf), FView<int32_t>(nodes.data(), n), 1, 1, npg, type);
    }
    static FView<double> view(std::vector<double> &v) { return FView<double>(v.data(), int64_t(v.size())); }
    double &at(std::vector<double> &v, int32_t node, int32_t d) { return v[(node - 1) * ndim + d - 1]; }
    // Calls `routine` for point k.
    void close(void (*routine)(FView<double>, FView<double>, FView<double>, FView<double>, int32_t, int32_t),
               int32_t k) {
        routine(view(x), view(u), view(du), FView<double>(dsf.data() + (k - 1) * nnode * ndim, nnode * ndim), k,
                nnode);
    }
};

class ClosingFractions : public InterfaceGeometry {
  protected:
    void SetUp() override {
        InterfaceGeometry::SetUp();
        reset_contact_words();
    }
    // The contact words as each case starts, for a test that runs several.
    void reset_contact_words() {
        tact1.word(1) = 1.0;
        tact1.word(3) = 0.01;
        for (int32_t k = 7; k <= 15; ++k) tact1.word(k) = 10.0;
        tact1.procedure = 0;
        tact2.word(13) = 0;
    }
};

// FDQ6 from (0, 0) to (1, 0), face 2 at `gap` above face 1, the increment
// moving face 2 by `move` in y.
LoadStep fdq6_step(double gap, double move) {
    LoadStep s("FDQ6    ", 2, 6);
    const double xs[6] = {0, 1, 1, 0, 0.5, 0.5};
    for (int32_t n = 1; n <= 6; ++n) {
        s.at(s.x, n, 1) = xs[n - 1];
        const bool upper = n == 3 || n == 4 || n == 6;
        s.at(s.x, n, 2) = upper ? gap : 0.0;
        s.at(s.du, n, 2) = upper ? move : 0.0;
    }
    return s;
}

TEST_F(ClosingFractions, PlaneFacesMeetHalfwayThroughTheStep) {
    LoadStep s = fdq6_step(0.02, -0.04);
    for (int32_t k = 1; k <= 3; ++k) s.close(deter2, k);
    for (int32_t k = 1; k <= 3; ++k) EXPECT_NEAR(tact1.word(6 + k), 0.5, 1e-14) << k;
    EXPECT_NEAR(tact1.word(1), 0.5, 1e-14);
    EXPECT_EQ(tact2.word(13), 3) << "the last point of equal fraction";
    EXPECT_EQ(tact1.procedure, 1);
}

TEST_F(ClosingFractions, PlaneFacesAlreadyTouchingOrMovingApart) {
    // A gap of 0 with an inward increment: LAMBDA = 0, kind 3.
    LoadStep s = fdq6_step(0.0, -0.04);
    s.close(deter2, 2);
    EXPECT_EQ(tact1.word(8), 0.0);
    EXPECT_EQ(tact1.word(1), 0.0);
    EXPECT_EQ(tact1.procedure, 3);
    EXPECT_EQ(tact2.word(13), 2);

    // Faces moving apart: nothing is stored.
    reset_contact_words();
    LoadStep apart = fdq6_step(0.02, 0.04);
    for (int32_t k = 1; k <= 3; ++k) apart.close(deter2, k);
    EXPECT_EQ(tact1.word(7), 10.0);
    EXPECT_EQ(tact1.word(1), 1.0);
    EXPECT_EQ(tact2.word(13), 0);
}

TEST_F(ClosingFractions, PlaneGapReachingTheFaceSideways) {
    // Face 2 stands 0.2 to the side of face 1 and 0.02 above it and moves
    // down: the layer flattens at L = 0.5, where the gap (0.2, 0.02 - 0.04 L)
    // is far longer than 10 E, and lies along face 1: kind 2.
    LoadStep s = fdq6_step(0.02, -0.04);
    for (int32_t n : {3, 4, 6}) s.at(s.x, n, 1) += 0.2;
    s.close(deter2, 1);
    EXPECT_EQ(tact1.procedure, 2);
    EXPECT_NEAR(tact1.word(7), 0.5, 1e-12);
}

// FDH16 on the unit square, face 2 at `gap` above face 1 moving down by
// `move`; every node stretched in the plane by (alpha (x - 1/2), gamma (y -
// 1/2)).
LoadStep fdh16_step(double gap, double move, double alpha, double gamma) {
    LoadStep s("FDH16   ", 3, 16);
    const double xy[8][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}};
    const int32_t face1[8] = {1, 2, 3, 4, 9, 10, 11, 12}, face2[8] = {5, 6, 7, 8, 13, 14, 15, 16};
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t upper = 0; upper < 2; ++upper) {
            const int32_t n = upper ? face2[i] : face1[i];
            s.at(s.x, n, 1) = xy[i][0];
            s.at(s.x, n, 2) = xy[i][1];
            s.at(s.x, n, 3) = upper ? gap : 0.0;
            s.at(s.du, n, 1) = alpha * (xy[i][0] - 0.5);
            s.at(s.du, n, 2) = gamma * (xy[i][1] - 0.5);
            s.at(s.du, n, 3) = upper ? move : 0.0;
        }
    return s;
}

// FDP12 on the triangle (0, 0), (1, 0), (0, 1), set up as fdh16_step.
LoadStep fdp12_step(double gap, double move, double alpha, double gamma) {
    LoadStep s("FDP12   ", 3, 12);
    const double xy[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}};
    const int32_t face1[6] = {1, 2, 3, 7, 8, 9};
    for (int32_t i = 0; i < 6; ++i)
        for (int32_t upper = 0; upper < 2; ++upper) {
            const int32_t n = face1[i] + 3 * upper;
            s.at(s.x, n, 1) = xy[i][0];
            s.at(s.x, n, 2) = xy[i][1];
            s.at(s.x, n, 3) = upper ? gap : 0.0;
            s.at(s.du, n, 1) = alpha * xy[i][0];
            s.at(s.du, n, 2) = gamma * xy[i][1];
            s.at(s.du, n, 3) = upper ? move : 0.0;
        }
    return s;
}

TEST_F(ClosingFractions, BondedSolidFacesMeet) {
    eletyp.name = "FDH16   ";
    LoadStep s = fdh16_step(0.02, -0.05, 0.0, 0.0);
    for (int32_t k = 1; k <= 9; ++k) s.close(deter3, k);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(tact1.word(6 + k), 0.4, 1e-12) << k;
    EXPECT_EQ(tact1.procedure, 1);
    EXPECT_EQ(tact2.word(13), 9);

    // A type other than FDP12 and FDH16 gives no event.
    reset_contact_words();
    eletyp.name = "FDQ6    ";
    s.close(deter3, 1);
    EXPECT_EQ(tact1.word(7), 10.0);
}

TEST_F(ClosingFractions, OpenSolidFacesWithANegativeCubicTerm) {
    // The gap closes when (G + L DD) . (Tr + L DTr) x (Ts + L DTs) = 0:
    // A (g + L m)(1 + alpha L)(1 + gamma L) with A > 0, a cubic whose
    // leading term A m alpha gamma is negative for m < 0.  Its only
    // admissible root is -g / m = 0.4; the quadratic part alone would give
    // another.
    for (const char *type : {"FDH16   ", "FDP12   "}) {
        reset_contact_words();
        const bool hexa = std::string(type) == "FDH16   ";
        LoadStep s = hexa ? fdh16_step(0.02, -0.05, 0.5, 0.25) : fdp12_step(0.02, -0.05, 0.5, 0.25);
        const int32_t k = hexa ? 1 : 5; // the point of the node pair (1, 5) or (1, 4)
        s.close(hexa ? deterh : deterp, k);
        EXPECT_NEAR(tact1.word(6 + k), 0.4, 1e-10) << type;
        EXPECT_EQ(tact1.procedure, 2) << type;
        EXPECT_EQ(tact2.word(13), k) << type;
    }
    // The centre point of FDH16 reads the gap interpolated there.
    reset_contact_words();
    LoadStep s = fdh16_step(0.02, -0.05, 0.5, 0.25);
    s.close(deterh, 5);
    EXPECT_NEAR(tact1.word(11), 0.4, 1e-10);
}

} // namespace
} // namespace voran
