// Side shape functions and the unit normals of sides.
#include "fe/shapes/shapes.hpp"

#include "records/model.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace voran {
namespace {

using testing::FeFixture;

// Checks interp, which selects the shape functions of an element side from a code in its node
// list, and normal, which derives a unit normal at each side node. side() puts the code into the
// list and returns values and derivatives; edges have one derivative per node, faces two. Face
// results are compared with inter1. normals() builds a plain node list and a local Codl carrying
// the dimension, and its results are compared with sides worked by hand. The fixture classes serve
// the tests that expect a stop.
struct SideValues {
    std::vector<double> n, d;
};

SideValues side(int32_t code, double xi, double eta, std::vector<int32_t> kside = {}) {
    if (kside.empty()) kside = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // ipos is the zero-based place of the code: the tenth word normally, the ninth for code 99,
    // directly behind the eight possible nodes.
    const int32_t ipos = code == 99 ? 8 : 9;
    // A shorter list is padded with zeros first, so that the write at ipos stays inside the
    // vector. The code then replaces whatever node number stood there.
    kside.resize(10);
    kside[ipos] = code;
    SideValues v{std::vector<double>(9, 0.0), std::vector<double>(18, 0.0)};
    interp(xi, eta, FView<double>(v.n.data(), 9), FView<double>(v.d.data(), 18), FView<int32_t>(kside.data(), 10), ipos);
    return v;
}

TEST(SideShapes, EdgeFunctions) {
    SideValues v = side(2, 0.0, 0.0);
    EXPECT_EQ(v.n[0], 0.5);
    EXPECT_EQ(v.n[1], 0.5);
    EXPECT_EQ(v.d[0], -0.5);
    EXPECT_EQ(v.d[1], 0.5);
    // Kronecker property at the nodes of each edge, sum 1 elsewhere.
    const std::vector<std::pair<int32_t, std::vector<double>>> edges = {
        {2, {-1, 1}}, {32, {-1, 1, 0}}, {33, {-1, 1, -1.0 / 3, 1.0 / 3}}, {34, {-1, 1, -0.5, 0, 0.5}}};
    // Nodes are listed ends first, then the interior ones from -1 towards 1. The order is part of
    // what is tested: for code 34, function 3 belongs to -0.5 and function 5 to 0.5.
    for (const auto &[code, nodes] : edges) {
        for (std::size_t j = 0; j < nodes.size(); ++j) {
            v = side(code, nodes[j], 0.0);
            for (std::size_t i = 0; i < nodes.size(); ++i)
                EXPECT_NEAR(v.n[i], i == j ? 1.0 : 0.0, 1e-15) << "code " << code << " node " << j + 1;
        }
        // 0.37 is not a node of any of these edges, so several functions contribute to the sums.
        v = side(code, 0.37, 0.0);
        double sum = 0.0, dsum = 0.0;
        for (std::size_t i = 0; i < nodes.size(); ++i) sum += v.n[i], dsum += v.d[i];
        EXPECT_NEAR(sum, 1.0, 1e-15) << code;
        EXPECT_NEAR(dsum, 0.0, 1e-14) << code;
    }
}

TEST(SideShapes, FacesAreThePlaneShapes) {
    std::vector<int32_t> kn(27, 1);
    for (const auto &[code, type] : std::vector<std::pair<int32_t, const char *>>{
             {3, "MBT3    "}, {6, "MBT6    "}, {4, "MBQ4    "}, {8, "MBQ8    "}, {9, "MBQ9    "}}) {
        // The point lies inside both the triangle and the square, so it serves every face type.
        // Equality is exact, including the entries behind the last node, which stay zero in both
        // arrays.
        const SideValues v = side(code, 0.15, 0.35);
        std::vector<double> n(9, 0.0), d(18, 0.0);
        inter1(0.15, 0.35, FView<int32_t>(kn.data(), 27), FView<double>(n.data(), 9), FView<double>(d.data(), 18), type);
        EXPECT_EQ(v.n, n) << code;
        EXPECT_EQ(v.d, d) << code;
    }
    // Code 99 with every mid-side node present is the code 8 face.
    EXPECT_EQ(side(99, 0.15, 0.35, {1, 2, 3, 4, 5, 6, 7, 8}).n, side(8, 0.15, 0.35).n);
}

class SideStops : public FeFixture {};

TEST_F(SideStops, UnknownSideCodesStopWith1001) {
    // None of these is a known side code, although 35 directly follows the edge codes 32 to 34.
    for (int32_t code : {1, 5, 35}) {
        EXPECT_EQ(stops([&] { side(code, 0, 0); }), 1) << code;
        EXPECT_EQ(status_code(), "1001");
    }
}

std::vector<double> normals(int32_t ndim, std::vector<double> coords, int32_t nns) {
    std::vector<int32_t> kside(nns);
    // Node numbers count from 1, and node i takes its coordinates from the i-th group of ndim
    // entries.
    for (int32_t i = 0; i < nns; ++i) kside[i] = i + 1;
    Codl c;
    c.ndim = ndim;
    std::vector<double> out(static_cast<std::size_t>(ndim) * nns, 0.0);
    normal(FView<double>(coords.data(), static_cast<int64_t>(coords.size())), FView<int32_t>(kside.data(), nns),
           FView<double>(out.data(), static_cast<int64_t>(out.size())), nns, c);
    return out;
}

TEST_F(SideStops, NormalsOfTheWorkedSides) {
    // The normal is the tangent turned clockwise, (ty, -tx): going from (0, 0) to (2, 0) gives (0,
    // -1). Reversing the node order would flip it.
    EXPECT_EQ(normals(2, {0, 0, 2, 0}, 2), (std::vector<double>{0, -1, 0, -1}));
    const double r = std::sqrt(0.5);
    // The middle node lifts the edge to y = 0.5 * (1 - xi^2). The tangents are (1, 1), (1, -1) and
    // (1, 0) at nodes 1, 2 and 3, hence the normals (r, -r), (-r, -r) and (0, -1).
    const std::vector<double> curved = normals(2, {0, 0, 2, 0, 1, 0.5}, 3);
    const std::vector<double> expected = {r, -r, -r, -r, 0, -1};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(curved[k], expected[k], 1e-15) << k;
    // Nodes running counterclockwise seen from +z give +z, the right-hand rule.
    EXPECT_EQ(normals(3, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 4), (std::vector<double>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
    const std::vector<double> t6 =
        normals(3, {1, 0, 0, 0, 1, 0, 0, 0, 0, 0.5, 0.5, 0, 0, 0.5, 0, 0.5, 0, 0}, 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(t6[3 * i], 0.0, 1e-15);
        EXPECT_NEAR(t6[3 * i + 1], 0.0, 1e-15);
        EXPECT_NEAR(t6[3 * i + 2], 1.0, 1e-15);
    }
}

TEST_F(SideStops, ZeroLengthNormalsStopWith701) {
    // Both nodes at (1, 1) leave a zero tangent, which cannot be scaled to unit length.
    EXPECT_EQ(stops([&] { normals(2, {1, 1, 1, 1}, 2); }), 1);
    EXPECT_EQ(status_code(), "701");
    EXPECT_NE(screen().find(" **** Normal with zero length ****"), std::string::npos) << screen();
    // A side count that does not fit the dimension stops the same way.
    EXPECT_EQ(stops([&] { normals(3, std::vector<double>(15, 0.0), 5); }), 1);
    EXPECT_EQ(status_code(), "701");
    // A side without nodes is not an error: there is nothing to compute and the call returns
    // normally.
    EXPECT_EQ(stops([&] { normals(2, {}, 0); }), -1);
}

} // namespace
} // namespace voran
