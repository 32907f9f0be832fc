// Edge loads: the nodal forces of uniform loads on straight edges of two
// and three nodes, whose totals and shares are known in closed form (plane
// and axisymmetric, normal and tangential), and the refused edges.
#include "modules/fracture/fracture.hpp"

#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// Gauss points on [-1, 1] and the Lagrange shape functions of the edge
// nodes in order (the middle node of three at xi = 0).
struct EdgeRule {
    // The rows of n and dn follow one another point by point, one entry per edge node. With three
    // nodes and three points n holds 9 values, and n[3] to n[5] are those of the middle point: 0,
    // 1, 0.
    std::vector<double> w, n, dn;
};

EdgeRule edge_rule(int32_t nne, int32_t npg) {
    // Any npg other than 2 gets the three-point rule. The weights of both rules sum to 2, the
    // length of [-1, 1].
    const double g = npg == 2 ? 1 / std::sqrt(3.0) : std::sqrt(0.6);
    const std::vector<double> xi = npg == 2 ? std::vector<double>{-g, g} : std::vector<double>{-g, 0.0, g};
    EdgeRule r;
    r.w = npg == 2 ? std::vector<double>{1, 1} : std::vector<double>{5.0 / 9, 8.0 / 9, 5.0 / 9};
    for (double s : xi) {
        if (nne == 2) {
            r.n.insert(r.n.end(), {(1 - s) / 2, (1 + s) / 2});
            r.dn.insert(r.dn.end(), {-0.5, 0.5});
        } else {
            r.n.insert(r.n.end(), {s * (s - 1) / 2, 1 - s * s, s * (s + 1) / 2});
            r.dn.insert(r.dn.end(), {s - 0.5, -2 * s, s + 0.5});
        }
    }
    return r;
}

// The view shares the vector's storage, so what prs2d writes lands in x; x must outlive the view
// and keep its size.
FView<double> v(std::vector<double> &x) { return FView<double>(x.data(), static_cast<int64_t>(x.size())); }

std::vector<double> forces(std::vector<double> xy, double p, int32_t npg, int32_t kind, int32_t iaxi) {
    const int32_t nne = static_cast<int32_t>(xy.size() / 2);
    EdgeRule r = edge_rule(nne, npg);
    // The load goes in the first of two slots per node. The -99 in the second would spoil the
    // forces if it were used, and the 7 in f shows up wherever prs2d adds to a force or leaves it
    // unset.
    std::vector<double> values(2 * static_cast<std::size_t>(nne), -99.0), f(2 * static_cast<std::size_t>(nne), 7.0);
    for (int32_t k = 0; k < nne; ++k) values[2 * static_cast<std::size_t>(k)] = p;
    prs2d(v(f), v(xy), v(r.w), v(r.n), v(r.dn), v(values), npg, nne, kind, iaxi, 2);
    return f;
}

TEST(EdgeLoads, UniformLoadsOnStraightEdges) {
    // Pressure pushes to the right of the direction from first to last node, (s, -c): each end of
    // the two-node edge takes 3 * 5 / 2 * (0.8, -0.6) = (6, -4.5). Three nodes share the total of
    // 15 as 2.5, 10, 2.5.
    const double p = 3.0, l = 5.0, c = 0.6, s = 0.8; // an edge of length 5 along (0.6, 0.8)
    struct Case {
        const char *what;
        std::vector<double> xy;
        int32_t npg, kind, iaxi;
        std::vector<double> f;
    };
    const double pi = 3.14159265358979323846, radius = 4.0;
    const Case cases[] = {
        {"pressure, 2 nodes", {1, 1, 1 + l * c, 1 + l * s}, 2, 1, 0,
         {p * l / 2 * s, -p * l / 2 * c, p * l / 2 * s, -p * l / 2 * c}},
        {"pressure kind 2, 3 nodes", {0, 0, l * c / 2, l * s / 2, l * c, l * s}, 3, 2, 0,
         {p * l / 6 * s, -p * l / 6 * c, 2 * p * l / 3 * s, -2 * p * l / 3 * c, p * l / 6 * s, -p * l / 6 * c}},
        {"axisymmetric edge along the axis", {radius, 0, radius, l}, 2, 1, 1,
         {2 * pi * radius * p * l / 2, 0, 2 * pi * radius * p * l / 2, 0}},
        {"tangential load along +x", {0, 0, l, 0}, 2, 3, 0, {p * l / 2, 0, p * l / 2, 0}},
        {"tangential kind 4, 3 nodes", {0, 0, 0, l / 2, 0, l}, 3, 4, 0, {0, p * l / 6, 0, 2 * p * l / 3, 0, p * l / 6}},
    };
    for (const Case &k : cases) {
        const std::vector<double> f = forces(k.xy, p, k.npg, k.kind, k.iaxi);
        ASSERT_EQ(f.size(), k.f.size()) << k.what;
        // The 1 + |f| keeps the tolerance absolute for forces expected to be zero and nearly
        // relative for large ones.
        for (std::size_t i = 0; i < f.size(); ++i) EXPECT_NEAR(f[i], k.f[i], 1e-12 * (1 + std::fabs(k.f[i]))) << k.what << " " << i;
    }
}

class EdgeLoadStops : public testing::Sandbox {};

TEST_F(EdgeLoadStops, AnEdgeOfFourNodesIsRefused) {
    // The arrays are filled by hand because edge_rule has no functions for four nodes. The edge
    // has a length, so only its node count can stop it.
    std::vector<double> f(8), xy = {0, 0, 1, 0, 2, 0, 3, 0}, w = {1, 1}, n(8, 0.25), dn(8, 0.5), p(8, 1.0);
    EXPECT_EQ(exit_status_of([&] { prs2d(v(f), v(xy), v(w), v(n), v(dn), v(p), 2, 4, 1, 0, 2); }), 1);
    EXPECT_EQ(errors(), "STOP PRS2D : ARETE DE 4 NOEUDS, 3 AU PLUS\n");
}

TEST_F(EdgeLoadStops, AnEdgeOfZeroLengthIsRefused) {
    // With both nodes at (1, 1) the derivatives -0.5 and 0.5 cancel at every Gauss point, so the
    // first one already stops.
    EXPECT_EQ(exit_status_of([&] { forces({1, 1, 1, 1}, 2.0, 2, 1, 0); }), 1);
    EXPECT_EQ(errors(), "STOP PRS2D : TANGENTE NULLE AU POINT 1 (ARETE DE LONGUEUR NULLE)\n");
}

} // namespace
} // namespace voran
