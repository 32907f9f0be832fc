// Shape functions of the finite shapes: Kronecker property at the nodes,
// partition of unity, exact derivatives (checked against central
// differences), and the worked values of the plane and solid shapes.
#include "fe/shapes/shapes.hpp"

#include "tests/fe/fe_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::FeFixture;

// Runs inter1 and inter2 over a table of finite shapes and checks general properties, then
// compares single shapes with worked values and with each other. eval and positions turn a table
// entry into shape values and node places; the Kronecker test combines both, and the partition
// test uses eval at fixed points. values and solid_values are shorter entries for the worked
// cases, with an optional array for derivatives. The transition shapes QT and HT depend on which
// words of the node list are nonzero and number their functions without gaps, so their node count
// varies. The last groups also cover line shapes, shapes without a position table and unknown
// names.
struct Shape {
    std::string type;
    int ndim;
    int inel;
    std::vector<int32_t> nodes; // node list (read by QT and HT only)
    std::vector<double> positions; // empty: taken from coloc1 / coloc2
};

// Node i + 1 in word i: no word is zero, so every optional node counts as present.
std::vector<int32_t> all_present(int n) {
    std::vector<int32_t> v(n);
    for (int i = 0; i < n; ++i) v[i] = i + 1;
    return v;
}

void eval(const Shape &s, const double *p, std::vector<double> &n, std::vector<double> &d) {
    // Refilled on each call, so results of a shape with more nodes cannot linger in the entries
    // behind a smaller one.
    n.assign(27, 0.0);
    d.assign(81, 0.0);
    // The copy gives the view a writable array; s is const.
    std::vector<int32_t> kn = s.nodes.empty() ? all_present(27) : s.nodes;
    FView<int32_t> k(kn.data(), static_cast<int64_t>(kn.size()));
    if (s.ndim == 2)
        inter1(p[0], p[1], k, FView<double>(n.data(), 27), FView<double>(d.data(), 81), s.type);
    else
        inter2(p[0], p[1], p[2], k, FView<double>(n.data(), 27), FView<double>(d.data(), 81), s.type);
}

std::vector<double> positions(const Shape &s) {
    // Positions given in the table take precedence. Q6 needs them because coloc1 leaves its array
    // untouched for that type.
    if (!s.positions.empty()) return s.positions;
    // -99 lies far outside every reference element, so a position that coloc did not write makes
    // the Kronecker test fail instead of passing as the origin.
    std::vector<double> c(81, -99.0);
    std::vector<int32_t> kn = s.nodes.empty() ? all_present(27) : s.nodes;
    FView<int32_t> k(kn.data(), static_cast<int64_t>(kn.size()));
    if (s.ndim == 2)
        coloc1(k, FView<double>(c.data(), 81), s.type);
    else
        coloc2(k, FView<double>(c.data(), 81), s.type);
    return c;
}

// A QT with mid-side nodes 5 and 6 absent, an HT with only edge nodes 10,
// 11, 15 and 19.
std::vector<int32_t> qt_without_5_6() { return {1, 2, 3, 4, 0, 0, 7, 8}; }
std::vector<int32_t> ht_partial() {
    std::vector<int32_t> v(20, 0);
    // Words 1 to 8 are the corners. With the four edge nodes that makes 12 functions, the node
    // count given for this list in the table.
    for (int i = 1; i <= 8; ++i) v[i - 1] = i;
    for (int j : {10, 11, 15, 19}) v[j - 1] = j;
    return v;
}

const std::vector<Shape> &finite_shapes() {
    // inel must agree with the node list: QT appears with 8, 6 and 4 functions, HT with 20 and 12,
    // according to the nonzero words. An empty list stands for all nodes present.
    static const std::vector<Shape> shapes = {
        {"MBQ4    ", 2, 4, {}, {}},
        {"MBQ8    ", 2, 8, {}, {}},
        {"MBQ9    ", 2, 9, {}, {}},
        {"MBQT    ", 2, 8, {}, {}},
        {"MBQT    ", 2, 6, qt_without_5_6(), {}},
        {"MBQT    ", 2, 4, {1, 2, 3, 4, 0, 0, 0, 0}, {}},
        {"MBQF    ", 2, 6, {}, {}},
        {"MBQ6    ", 2, 6, {}, {-1, -1, 1, -1, 1, 1, -1, 1, 0, -1, 0, 1}},
        {"MBT3    ", 2, 3, {}, {}},
        {"MBT6    ", 2, 6, {}, {}},
        {"MBT10   ", 2, 10, {}, {}},
        {"MBT15   ", 2, 15, {}, {}},
        {"MTH8    ", 3, 8, {}, {}},
        {"MTH16   ", 3, 16, {}, {}},
        {"MTH20   ", 3, 20, {}, {}},
        {"MTH27   ", 3, 27, {}, {}},
        {"MTHT    ", 3, 20, {}, {}},
        {"MTHT    ", 3, 12, ht_partial(), {}},
        {"MTP6    ", 3, 6, {}, {}},
        {"MTP12   ", 3, 12, {}, {}},
        {"MTP15   ", 3, 15, {}, {}},
        {"MTP18   ", 3, 18, {}, {}},
        {"MTT4    ", 3, 4, {}, {}},
        {"MTT10   ", 3, 10, {}, {}},
    };
    return shapes;
}

// The node count is part of the label because the type name alone does not tell the QT and HT
// variants apart.
std::string label(const Shape &s) { return s.type + " INEL " + std::to_string(s.inel); }

TEST(ShapeFunctions, KroneckerAtTheNodes) {
    for (const Shape &s : finite_shapes()) {
        const std::vector<double> c = positions(s);
        std::vector<double> n, d;
        for (int j = 0; j < s.inel; ++j) {
            // Every function is evaluated at every node: function i must be 1 at its own node and
            // 0 at the others. This also proves that coloc and inter number the nodes in the same
            // order.
            eval(s, &c[s.ndim * j], n, d);
            for (int i = 0; i < s.inel; ++i)
                EXPECT_NEAR(n[i], i == j ? 1.0 : 0.0, 1e-13) << label(s) << " N" << i + 1 << " at node " << j + 1;
        }
    }
}

// Points inside every reference element (triangle and tetrahedron too).
constexpr double kPoints[4][3] = {{0.1, 0.2, -0.3}, {0.3, 0.15, 0.05}, {0.05, 0.6, 0.2}, {0.25, 0.25, -0.7}};

TEST(ShapeFunctions, PartitionOfUnityAndExactDerivatives) {
    // At 1e-6 the error of a central difference is far below the tolerance of 1e-7, so a failure
    // points to a wrong derivative and not to the step.
    const double h = 1e-6;
    for (const Shape &s : finite_shapes()) {
        for (const auto &p : kPoints) {
            std::vector<double> n, d;
            eval(s, p, n, d);
            double sum = 0.0;
            std::array<double, 3> dsum{};
            for (int i = 0; i < s.inel; ++i) {
                sum += n[i];
                // Since the values sum to 1 everywhere, the derivatives in each direction must sum
                // to 0.
                for (int a = 0; a < s.ndim; ++a) dsum[a] += d[s.ndim * i + a];
            }
            EXPECT_NEAR(sum, 1.0, 1e-13) << label(s);
            for (int a = 0; a < s.ndim; ++a) EXPECT_NEAR(dsum[a], 0.0, 1e-12) << label(s) << " direction " << a;
            // Derivatives against central differences of the values.
            for (int a = 0; a < s.ndim; ++a) {
                double pp[3] = {p[0], p[1], p[2]}, pm[3] = {p[0], p[1], p[2]};
                pp[a] += h;
                pm[a] -= h;
                // dd only receives the derivatives at the shifted points, which are not used;
                // passing d would overwrite the ones under test.
                std::vector<double> np, nm, dd;
                eval(s, pp, np, dd);
                eval(s, pm, nm, dd);
                for (int i = 0; i < s.inel; ++i)
                    EXPECT_NEAR(d[s.ndim * i + a], (np[i] - nm[i]) / (2 * h), 1e-7) << label(s) << " dN" << i + 1;
            }
        }
    }
}

std::vector<double> values(const std::string &type, double xi, double eta, std::vector<int32_t> kn = all_present(27),
                           std::vector<double> *deriv = nullptr) {
    // 54 entries are 27 nodes times two directions. They start at zero, which the line-shape test
    // uses to show that no derivative was written.
    std::vector<double> n(27, 0.0), d(54, 0.0);
    inter1(xi, eta, FView<int32_t>(kn.data(), static_cast<int64_t>(kn.size())), FView<double>(n.data(), 27),
           FView<double>(d.data(), 54), type);
    if (deriv != nullptr) *deriv = d;
    return n;
}

TEST(PlaneShapes, WorkedValues) {
    std::vector<double> d;
    std::vector<double> n = values("MBQ4    ", 0, 0, all_present(27), &d);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(n[i], 0.25);
    // Derivatives alternate by direction: entry 2 * i is d/dxi of node i + 1, entry 2 * i + 1 is
    // d/deta.
    const double dxi[4] = {-0.25, 0.25, 0.25, -0.25}, deta[4] = {-0.25, -0.25, 0.25, 0.25};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(d[2 * i], dxi[i]);
        EXPECT_DOUBLE_EQ(d[2 * i + 1], deta[i]);
    }
    n = values("MBQ8    ", 0, 0);
    // Corner functions of the eight-node shape are negative at the centre: 4 * (-0.25) + 4 * 0.5 =
    // 1.
    for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(n[i], i < 4 ? -0.25 : 0.5);
    n = values("MBQ9    ", 0, 0);
    // The ninth node is the centre itself, so its function is 1 there and the other eight vanish.
    for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(n[i], i == 8 ? 1.0 : 0.0);
    n = values("MBT10   ", 1.0 / 3, 1.0 / 3);
    // Node 10 of the cubic triangle is its centroid, (1/3, 1/3).
    EXPECT_NEAR(n[9], 1.0, 1e-15);
    n = values("MBT15   ", 0.25, 0.25);
    // Node 14 of the 15-node triangle lies at (0.25, 0.25).
    EXPECT_NEAR(n[13], 1.0, 1e-15);
}

TEST(PlaneShapes, TransitionQuadrilateral) {
    const double xi = 0.3, eta = -0.6;
    std::vector<double> d_qt, d_q8, d_q4;
    // All four mid-side nodes: exactly Q8; none: exactly Q4.
    EXPECT_EQ(values("MBQT    ", xi, eta, {1, 2, 3, 4, 5, 6, 7, 8}, &d_qt), values("MBQ8    ", xi, eta, all_present(27), &d_q8));
    // Exact equality, derivatives included: the transition shape must reduce to the same
    // arithmetic, not just to close numbers.
    EXPECT_EQ(d_qt, d_q8);
    EXPECT_EQ(values("MBQT    ", xi, eta, {1, 2, 3, 4, 0, 0, 0, 0}, &d_qt), values("MBQ4    ", xi, eta, all_present(27), &d_q4));
    EXPECT_EQ(d_qt, d_q4);
    // Without nodes 5 and 6: entry 5 is the node at (0, 1), entry 6 the node
    // at (-1, 0); corner 2 is the plain bilinear C2.
    std::vector<double> n = values("MBQT    ", 0, 1, qt_without_5_6());
    // Functions close up over missing nodes. Word 7 of the list is the fifth function here, so
    // n[4] belongs to (0, 1).
    EXPECT_NEAR(n[4], 1.0, 1e-15);
    n = values("MBQT    ", -1, 0, qt_without_5_6());
    EXPECT_NEAR(n[5], 1.0, 1e-15);
    n = values("MBQT    ", xi, eta, qt_without_5_6());
    // Corner 2 lies between the missing nodes 5 and 6, so nothing is subtracted from its bilinear
    // function: 0.25 * 1.3 * 1.6 = 0.52.
    EXPECT_DOUBLE_EQ(n[1], 0.25 * (1 + xi) * (1 - eta));
    // coloc1 returns the same positions in the same order.
    std::vector<int32_t> kn = qt_without_5_6();
    // Filled with 7 to show where writing ends: six positions take 12 entries and the last four
    // keep their 7.
    std::vector<double> c(16, 7.0);
    coloc1(FView<int32_t>(kn.data(), 8), FView<double>(c.data(), 16), "MBQT    ");
    const std::vector<double> expected = {-1, -1, 1, -1, 1, 1, -1, 1, 0, 1, -1, 0, 7, 7, 7, 7};
    EXPECT_EQ(c, expected);
    // Word 6 alone absent: seven positions, the corners then (0,-1), (0,1), (-1,0).
    kn = {1, 2, 3, 4, 5, 0, 7, 8};
    c.assign(16, 7.0);
    coloc1(FView<int32_t>(kn.data(), 8), FView<double>(c.data(), 16), "MBQT    ");
    // Only word 6 is missing, so words 7 and 8 move down by one place and 14 entries are written.
    EXPECT_EQ(c, (std::vector<double>{-1, -1, 1, -1, 1, 1, -1, 1, 0, -1, 0, 1, -1, 0, 7, 7}));
}

TEST(PlaneShapes, QfAndQ6AreTheSameFunctionsInTwoOrders) {
    const std::vector<double> qf = values("MBQF    ", 0.4, -0.2), q6 = values("MBQ6    ", 0.4, -0.2);
    // QF counts round the outline, corner and mid-side nodes in turn, while Q6 lists the four
    // corners before the nodes (0, -1) and (0, 1). QF node 2, for example, is Q6 node 5.
    const int q6_of_qf[6] = {0, 4, 1, 2, 5, 3}; // QF node k is Q6 node q6_of_qf[k]
    for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(qf[k], q6[q6_of_qf[k]]);
}

TEST(PlaneShapes, LineShapesWriteValuesOnly) {
    std::vector<double> d;
    // Trailing characters after KLB2 do not matter, and eta = 9 shows that the second coordinate
    // has no influence.
    std::vector<double> n = values("KLB2abcd", 0.3, 9.0, all_present(27), &d);
    // (1 + 0.3) / 2 = 0.65: the first function of this two-node line belongs to the end xi = +1.
    EXPECT_DOUBLE_EQ(n[0], 0.65);
    EXPECT_DOUBLE_EQ(n[1], 0.35);
    EXPECT_EQ(d, std::vector<double>(54, 0.0));
    n = values("KLB3    ", 0.3, 9.0, all_present(27), &d);
    // Here the first function belongs to xi = -1, the reverse of the two-node line: 0.3 * (0.3 -
    // 1) / 2 = -0.105. The second gives 0.3 * 1.3 / 2 = 0.195 and the middle one 1 - 0.09 = 0.91.
    EXPECT_NEAR(n[0], -0.105, 1e-15);
    EXPECT_NEAR(n[1], 0.195, 1e-15);
    EXPECT_NEAR(n[2], 0.91, 1e-15);
    EXPECT_EQ(d, std::vector<double>(54, 0.0));
}

TEST(PlaneShapes, ColocLeavesShapesWithoutATableUntouched) {
    // The prefix matters for QF: MBQF gets its positions from coloc1 in the Kronecker test,
    // whereas AXQF leaves the array as it was. A caller must not take unchanged contents for node
    // positions.
    for (const char *type : {"MBQ6    ", "KLB2    ", "KLB3    ", "AXQF    "}) {
        std::vector<int32_t> kn = all_present(27);
        std::vector<double> c(16, 5.0);
        coloc1(FView<int32_t>(kn.data(), 27), FView<double>(c.data(), 16), type);
        EXPECT_EQ(c, std::vector<double>(16, 5.0)) << type;
    }
}

class ShapeStops : public FeFixture {};

TEST_F(ShapeStops, UnknownShapesStopWithMessage600) {
    // KLB3X is refused although KLB2abcd is accepted, so characters after the name count for the
    // three-node line.
    for (const char *type : {"MBT1    ", "MBQ5    ", "KLB3X   ", "MTH9    ", "MTP8    "}) {
        std::vector<double> n(27), d(81);
        std::vector<int32_t> kn = all_present(27);
        // The third letter picks the routine for this list: H and P names go to inter2, the rest
        // to inter1.
        const bool solid = type[2] == 'H' || type[2] == 'P';
        const int status = stops([&] {
            if (solid)
                inter2(0, 0, 0, FView<int32_t>(kn.data(), 27), FView<double>(n.data(), 27), FView<double>(d.data(), 81), type);
            else
                inter1(0, 0, FView<int32_t>(kn.data(), 27), FView<double>(n.data(), 27), FView<double>(d.data(), 81), type);
        });
        EXPECT_EQ(status, 1) << type;
        EXPECT_EQ(status_code(), "600") << type;
    }
    // The screen text keeps the output of all stops in the loop, so the message of the first type
    // is still found here. The quoted name appears without its padding blanks, and the wording is
    // matched letter for letter.
    EXPECT_NE(screen().find(" **** Element type \"MBT1\" unkown ****"), std::string::npos) << screen();
    EXPECT_NE(screen().find("INTER2"), std::string::npos);
}

std::vector<double> solid_values(const std::string &type, double xi, double eta, double zeta,
                                 std::vector<int32_t> kn = all_present(27), std::vector<double> *deriv = nullptr) {
    // Derivatives start at -5 instead of zero, so that an entry left unwritten can be recognised.
    std::vector<double> n(27, 0.0), d(81, -5.0);
    inter2(xi, eta, zeta, FView<int32_t>(kn.data(), static_cast<int64_t>(kn.size())), FView<double>(n.data(), 27),
           FView<double>(d.data(), 81), type);
    if (deriv != nullptr) *deriv = d;
    return n;
}

TEST(SolidShapes, WorkedValues) {
    std::vector<double> n = solid_values("MTH8    ", 0, 0, 0);
    for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(n[i], 0.125);
    n = solid_values("MTH20   ", 0, 0, 0);
    // Eight corners and twelve edge nodes: 8 * (-0.25) + 12 * 0.25 = 1.
    for (int i = 0; i < 20; ++i) EXPECT_DOUBLE_EQ(n[i], i < 8 ? -0.25 : 0.25);
    n = solid_values("MTH27   ", 0, 0, 0);
    // Node 22, not the last one, is the centre of the 27-node hexahedron.
    for (int i = 0; i < 27; ++i) EXPECT_DOUBLE_EQ(n[i], i == 21 ? 1.0 : 0.0);
    // Node 11 of the 18-node prism sits in the middle of the side xi + eta = 1 at zeta = 0, and
    // node 12 of the 15-node prism at the origin.
    EXPECT_NEAR(solid_values("MTP18   ", 0.5, 0.5, 0)[10], 1.0, 1e-15);
    EXPECT_NEAR(solid_values("MTP15   ", 0, 0, 0)[11], 1.0, 1e-15);
    std::vector<double> d;
    n = solid_values("MTT10   ", 0.5, 0.5, 0, all_present(27), &d);
    EXPECT_NEAR(n[5], 1.0, 1e-15);
    // With L = 1 - xi - eta - zeta, the first function is L * (2 * L - 1), and its derivative in
    // each direction is 1 - 4 * L. At this point L = 0, which gives 1 three times.
    EXPECT_DOUBLE_EQ(d[0], 1.0);
    EXPECT_DOUBLE_EQ(d[1], 1.0);
    EXPECT_DOUBLE_EQ(d[2], 1.0);
    // Ten nodes times three directions are 30 entries, and each must have been replaced.
    for (int k = 0; k < 30; ++k) EXPECT_NE(d[k], -5.0) << "derivative entry " << k + 1 << " not written";
}

TEST(SolidShapes, H16OnItsLowerFaceIsTheQ8Quadrilateral) {
    const double xi = 0.35, eta = -0.7;
    const std::vector<double> h16 = solid_values("MTH16   ", xi, eta, -1.0);
    const std::vector<double> q8 = values("MBQ8    ", xi, eta);
    // Nodes 1 to 4 and 9 to 12 make up the face zeta = -1, in the order of the eight-node
    // quadrilateral.
    const int lower[8] = {1, 2, 3, 4, 9, 10, 11, 12};
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(h16[lower[k] - 1], q8[k], 1e-15);
    // The functions of the upper nodes must vanish exactly on the lower face; otherwise a
    // neighbour sharing only that face would not match.
    for (int k : {5, 6, 7, 8, 13, 14, 15, 16}) EXPECT_EQ(h16[k - 1], 0.0);
}

TEST(SolidShapes, TransitionHexahedron) {
    std::vector<double> d_ht, d_h20, d_h8;
    std::vector<int32_t> full = all_present(20), corners = all_present(20);
    // Zeroing words 9 to 20 removes all edge nodes and leaves the eight-node hexahedron.
    for (int j = 9; j <= 20; ++j) corners[j - 1] = 0;
    EXPECT_EQ(solid_values("MTHT    ", 0.2, -0.4, 0.7, full, &d_ht), solid_values("MTH20   ", 0.2, -0.4, 0.7, full, &d_h20));
    EXPECT_EQ(d_ht, d_h20);
    EXPECT_EQ(solid_values("MTHT    ", 0.2, -0.4, 0.7, corners, &d_ht), solid_values("MTH8    ", 0.2, -0.4, 0.7, full, &d_h8));
    // Only the 24 entries of the eight corners are compared; nothing is claimed about what lies
    // behind them.
    for (int k = 0; k < 24; ++k) EXPECT_EQ(d_ht[k], d_h8[k]);
    // Only edge nodes 10, 11, 15, 19: entries 9..12 at (1,0,-1), (0,1,-1), (1,1,0), (0,1,1).
    std::vector<int32_t> kn = ht_partial();
    std::vector<double> c(81, 0.0);
    coloc2(FView<int32_t>(kn.data(), 20), FView<double>(c.data(), 81), "MTHT    ");
    const double expected[4][3] = {{1, 0, -1}, {0, 1, -1}, {1, 1, 0}, {0, 1, 1}};
    for (int k = 0; k < 4; ++k) {
        // The corners occupy the first eight positions, so edge entry k starts at 3 * (8 + k).
        // Nodes 10, 11, 15 and 19 thus become entries 9 to 12.
        for (int a = 0; a < 3; ++a) EXPECT_EQ(c[3 * (8 + k) + a], expected[k][a]);
        // Evaluating each function at the place coloc2 reported ties the two routines to the same
        // closed-up order.
        EXPECT_NEAR(solid_values("MTHT    ", expected[k][0], expected[k][1], expected[k][2], kn)[8 + k], 1.0, 1e-15);
    }
}

} // namespace
} // namespace voran
