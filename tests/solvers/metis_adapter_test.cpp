#include "solvers/metis_adapter.hpp"

#include "kernel/thread_counts.hpp"
#include "tests/solvers/tree_checks.hpp"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace voran {
namespace {

const int32_t options_nodend[8] = {1, 3, 1, 2, 0, 2, 0, 2};
const int32_t options_nodewnd[8] = {1, 3, 1, 2, 0, 0, 0, 0};

// Path 1 - 2 - ... - n in numbering-flag-1 form.
void path(int32_t n, FArray<int64_t> &xadj, FArray<int32_t> &adj) {
    xadj.allocate(n + 1);
    adj.allocate(std::max(1, 2 * (n - 1)));
    int64_t p = 1;
    for (int32_t v = 1; v <= n; ++v) {
        xadj(v) = p;
        if (v > 1) adj(p++) = v - 1;
        if (v < n) adj(p++) = v + 1;
    }
    xadj(n + 1) = p;
}

TEST(MetisAdapter, NestedDissectionPlacesASeparatorLast) {
    for (int32_t n : {7, 31, 200}) {
        FArray<int64_t> xadj;
        FArray<int32_t> adj, kp(n), kp1(n);
        path(n, xadj, adj);
        METIS_NodeND(n, xadj.view(), adj.view(), 1, options_nodend, kp.view(), kp1.view());
        testing::expect_permutation(n, kp.view(), kp1.view());
        // kp(i) is the vertex at position i: the last position holds a
        // separator of the path, an inner vertex.
        EXPECT_GT(kp(n), 1) << n;
        EXPECT_LT(kp(n), n) << n;
    }
}

TEST(MetisAdapter, DefaultOptionsAndTwoSidedRefinementAlsoOrder) {
    const int32_t defaults[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    const int32_t two_sided[8] = {1, 1, 2, 1, 0, 1, 0, 1};
    for (const int32_t *options : {defaults, two_sided}) {
        const int32_t n = 50;
        FArray<int64_t> xadj;
        FArray<int32_t> adj, kp(n), kp1(n);
        path(n, xadj, adj);
        METIS_NodeND(n, xadj.view(), adj.view(), 1, options, kp.view(), kp1.view());
        testing::expect_permutation(n, kp.view(), kp1.view());
    }
}

TEST(MetisAdapter, WeightedCallOrdersAllVertices) {
    const int32_t n = 40;
    FArray<int64_t> xadj;
    FArray<int32_t> adj, kp(n), kp1(n), w(n);
    path(n, xadj, adj);
    for (int32_t v = 1; v <= n; ++v) w(v) = 1 + v % 3;
    METIS_NodeWND(n, xadj.view(), adj.view(), w.view(), 1, options_nodewnd, kp.view(), kp1.view());
    testing::expect_permutation(n, kp.view(), kp1.view());
    EXPECT_GT(kp(n), 1);
    EXPECT_LT(kp(n), n);
}

TEST(MetisAdapter, GraphsWithoutEdgesTakeTheIdentity) {
    FArray<int64_t> xadj{1, 1, 1, 1};
    FArray<int32_t> adj(1), kp(3), kp1(3), w{1, 1, 1};
    METIS_NodeND(3, xadj.view(), adj.view(), 1, options_nodend, kp.view(), kp1.view());
    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(kp(i), i);
    METIS_NodeWND(3, xadj.view(), adj.view(), w.view(), 1, options_nodewnd, kp.view(), kp1.view());
    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(kp1(i), i);
    // An empty graph: nothing to do, nothing written.
    FArray<int64_t> x0{1};
    FArray<int32_t> none(1);
    none(1) = 77;
    METIS_NodeND(0, x0.view(), adj.view(), 1, options_nodend, none.view(), none.view());
    EXPECT_EQ(none(1), 77);
}

// Factor entries of the grid graph's Cholesky factor in the order kp1.
int64_t factor_entries(int32_t n, const std::set<std::pair<int32_t, int32_t>> &edges, FView<int32_t> kp1) {
    int64_t entries = 0;
    for (const auto &c : testing::symbolic_factor(n, edges, kp1)) entries += static_cast<int64_t>(c.size());
    return entries;
}

// A graph this large is cut into parts that are ordered side by side: the
// order must not depend on how many run at once, and must be as good as
// METIS's order of the whole graph.  A 112 x 112 grid, then vertices without
// edges.
TEST(MetisAdapter, LargeGraphsAreOrderedInPartsAlikeOnAnyTeamAndAsWellAsWhole) {
    const int32_t k = 112, grid = k * k, n = grid + 300;
    std::set<std::pair<int32_t, int32_t>> edges;
    FArray<int64_t> xadj(n + 1);
    std::vector<int32_t> list;
    for (int32_t v = 1; v <= n; ++v) {
        xadj(v) = static_cast<int64_t>(list.size()) + 1;
        if (v > grid) continue;
        const int32_t r = (v - 1) / k, c = (v - 1) % k;
        for (const auto &[dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            if (r + dr < 0 || r + dr >= k || c + dc < 0 || c + dc >= k) continue;
            const int32_t u = (r + dr) * k + c + dc + 1;
            list.push_back(u);
            edges.emplace(v, u);
        }
    }
    xadj(n + 1) = static_cast<int64_t>(list.size()) + 1;
    FArray<int32_t> adj(static_cast<int64_t>(list.size())), w(n), kp(n), kp1(n);
    for (std::size_t e = 0; e < list.size(); ++e) adj(static_cast<int64_t>(e) + 1) = list[e];
    for (int32_t v = 1; v <= n; ++v) w(v) = 3;

    std::vector<int32_t> first;
    for (int team : {1, 2, 3, 8}) {
        set_solver_threads(team);
        METIS_NodeWND(n, xadj.view(), adj.view(), w.view(), 1, options_nodewnd, kp.view(), kp1.view());
        testing::expect_permutation(n, kp.view(), kp1.view());
        std::vector<int32_t> order(&kp(1), &kp(1) + n);
        if (first.empty())
            first = order;
        else
            EXPECT_EQ(order, first) << team << " at once";
    }
    set_solver_threads(0);
    const int64_t parts = factor_entries(n, edges, kp1.view());
    // METIS on the whole graph: the plain call compresses, so it is not cut.
    METIS_NodeND(n, xadj.view(), adj.view(), 1, options_nodend, kp.view(), kp1.view());
    const int64_t whole = factor_entries(n, edges, kp1.view());
    EXPECT_LT(double(parts), 1.1 * double(whole)) << parts << " entries in parts, " << whole << " whole";
    // The band order of the grid fills k entries a column.
    EXPECT_LT(parts, int64_t(grid) * k / 3);
}

} // namespace
} // namespace voran
