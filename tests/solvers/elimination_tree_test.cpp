/*
 * Checks the elimination trees, column counts and fronts that the symbolic routines build from a
 * matrix graph. A pattern is a set of off-diagonal pairs holding both directions, with equations
 * numbered from 1. TreeRun lays a pattern out as lists and takes it through mk_etree and
 * dfs_etree, while run_tree_counts packs one into columns for tree_counts. NaiveFactor gives
 * independent reference counts, and a shuffled grid compares the two routes with each other.
 * Further tests pass small prepared arrays straight to mula41 and dfs_etree, so that each rule
 * shows on its own.
 */
#include "solvers/elimination_tree.hpp"

#include "solvers/amd_ordering.hpp"
#include "tests/solvers/tree_checks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace voran {
namespace {

using Pairs = std::set<std::pair<int32_t, int32_t>>;

Pairs tridiagonal(int32_t n) {
    Pairs p;
    for (int32_t i = 1; i < n; ++i) p.insert({i, i + 1}), p.insert({i + 1, i});
    return p;
}
Pairs dense(int32_t n) {
    Pairs p;
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = 1; j <= n; ++j)
            if (i != j) p.insert({i, j});
    return p;
}
Pairs grid(int32_t nx, int32_t ny) { // 5-point stencil
    Pairs p;
    // Numbers run along x first: with nx = 5, id(2, 1) = 1 + 2 + 5 = 8.
    auto id = [&](int32_t i, int32_t j) { return 1 + i + j * nx; };
    for (int32_t j = 0; j < ny; ++j)
        for (int32_t i = 0; i < nx; ++i) {
            if (i + 1 < nx) p.insert({id(i, j), id(i + 1, j)}), p.insert({id(i + 1, j), id(i, j)});
            if (j + 1 < ny) p.insert({id(i, j), id(i, j + 1)}), p.insert({id(i, j + 1), id(i, j)});
        }
    return p;
}

// The METIS path of the analysis: strict lower pattern in the given order,
// mk_etree with a workspace of `room` entries, then (when `post`) dfs_etree.
struct TreeRun {
    int32_t n;
    FArray<int32_t> kp, kp1, iw, len, nv, kna, kne;
    FArray<int64_t> pe;
    // Stays -1 when post is false, because dfs_etree is not called.
    int32_t nphase = -1;
    TreeRun(int32_t n_, const Pairs &pairs, const std::vector<int32_t> &order, int64_t room = -1, bool post = true)
        : n(n_), kp(n_), kp1(n_), len(n_), nv(n_), kna(n_), kne(n_), pe(n_ + 1) {
        for (int32_t i = 1; i <= n; ++i) {
            kp(i) = order[static_cast<std::size_t>(i - 1)];
            // kp maps a position to its equation and kp1 is the inverse: order {4, 2, 5, 1, 3}
            // gives kp(1) = 4 and kp1(4) = 1. The order must be a permutation of 1..n.
            kp1(kp(i)) = i;
        }
        // Each edge is stored in both directions but listed once below, so half the set size is
        // the number of list entries.
        const int64_t nnz = static_cast<int64_t>(pairs.size()) / 2;
        if (room < 0) room = 3 * nnz;
        // A diagonal matrix has no entries; one is allocated all the same, while the room passed
        // on stays 0.
        iw.allocate(std::max<int64_t>(room, 1));
        int64_t slot = 1;
        for (int32_t i = 1; i <= n; ++i) {
            const int32_t e = kp(i);
            pe(e) = slot;
            // An edge goes into the list of whichever end is eliminated first. Listing it at both
            // ends would need 2 * nnz entries and break the value of fpos below.
            for (auto [a, b] : pairs)
                if (b == e && kp1(a) > i) iw(slot++) = a;
            len(e) = static_cast<int32_t>(slot - pe(e));
        }
        // The lists fill entries 1..nnz without gaps, so this is the first free one, the value
        // slot has reached.
        int64_t fpos = nnz + 1;
        mk_etree(n, pe.view(), iw.view(), room, fpos, kp.view(), kp1.view(), len.view(), nv.view());
        if (post) dfs_etree(n, kp.view(), kp1.view(), pe.view(), nv.view(), nphase, kna.view(), kne.view());
    }
};

std::vector<int32_t> natural(int32_t n) {
    std::vector<int32_t> o(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) o[static_cast<std::size_t>(i)] = i + 1;
    return o;
}
// The seed makes a run repeatable, but std::shuffle may give another permutation with another
// standard library. Expected values should therefore not depend on one particular order.
std::vector<int32_t> shuffled(int32_t n, unsigned seed) {
    auto o = natural(n);
    std::mt19937 g(seed);
    std::shuffle(o.begin(), o.end(), g);
    return o;
}

// Dense symbolic factorisation in the natural order of a pattern given as
// pairs (both directions): parent and structure weight of each column.
struct NaiveFactor {
    std::vector<int32_t> parent;
    std::vector<int64_t> count;
    // Index 0 is unused in every array, so that columns keep their numbers from 1; w must have n +
    // 1 entries as well.
    NaiveFactor(int32_t n, const Pairs &pairs, const std::vector<int32_t> &w) : parent(n + 1, 0), count(n + 1, 0) {
        std::vector<std::vector<char>> l(n + 1, std::vector<char>(n + 1, 0));
        for (auto [a, b] : pairs) l[std::max(a, b)][std::min(a, b)] = 1;
        for (int32_t j = 1; j <= n; ++j) {
            std::vector<int32_t> below;
            for (int32_t i = j + 1; i <= n; ++i)
                if (l[i][j]) below.push_back(i);
            // Eliminating j couples all the rows below it in pairs. With below = {3, 5}, entry (5,
            // 3) is filled, and column 3 then sees it because columns are taken in increasing
            // order.
            for (int32_t a : below)
                for (int32_t b : below)
                    if (a > b) l[a][b] = 1;
            count[j] = w[j];
            for (int32_t i : below) count[j] += w[i];
            // Rows were collected in increasing order, so the front is the first one below the
            // diagonal; 0 marks a root.
            parent[j] = below.empty() ? 0 : below.front();
        }
    }
};

struct Counts {
    std::vector<int32_t> parent;
    std::vector<int64_t> count;
};
Counts run_tree_counts(int32_t n, const Pairs &pairs, const std::vector<int32_t> &w, bool repeat = false) {
    std::vector<int64_t> colptr(n + 2, 0);
    // The leading 0 is padding that makes row positions start at 1, in step with colptr[1] = 1.
    std::vector<int32_t> rows{0};
    colptr[1] = 1;
    for (int32_t j = 1; j <= n; ++j) {
        for (auto [a, b] : pairs)
            if (b == j && a > j) {
                rows.push_back(a);
                // A row listed twice must change neither the parent nor the count.
                if (repeat) rows.push_back(a);
            }
        // Because of the padding entry, the size is already one past the last position used: after
        // two rows in column 1 it is 3, where column 2 starts.
        colptr[j + 1] = static_cast<int64_t>(rows.size());
    }
    Counts c;
    tree_counts(n, colptr, rows, w, c.parent, c.count);
    return c;
}

Pairs edges(std::initializer_list<std::pair<int32_t, int32_t>> list) {
    Pairs p;
    for (auto [a, b] : list) p.insert({a, b}), p.insert({b, a});
    return p;
}

TEST(EliminationTree, TreeCountsOfHandEliminatedGraphs) {
    // 1-3, 1-5, 2-4, 3-4, 4-5: eliminating 1 fills (5, 3); 6 alone and the
    // edge 7-8 make two more components.  Structures: 1 {3, 5}, 2 {4},
    // 3 {4, 5}, 4 {5}, 5 {}, 6 {}, 7 {8}, 8 {}.
    const Pairs p = edges({{1, 3}, {1, 5}, {2, 4}, {3, 4}, {4, 5}, {7, 8}});
    // Entry 0 of the weights and of the expected vectors is a placeholder for the unused column 0.
    const std::vector<int32_t> ones(9, 1), w{0, 2, 1, 3, 1, 2, 4, 1, 5};
    const std::vector<int32_t> parent{0, 3, 4, 4, 5, 0, 0, 8, 0};
    for (bool repeat : {false, true}) {
        const Counts unit = run_tree_counts(8, p, ones, repeat);
        EXPECT_EQ(unit.parent, parent);
        EXPECT_EQ(unit.count, (std::vector<int64_t>{0, 3, 2, 3, 2, 1, 1, 2, 1}));
        // Weighted: each vertex counts its own weight and its structure's.
        const Counts weighted = run_tree_counts(8, p, w, repeat);
        EXPECT_EQ(weighted.parent, parent);
        // Column 1 has structure {3, 5}, so its count is 2 + 3 + 2 = 7; column 3 has {4, 5} and
        // gets 3 + 1 + 2 = 6.
        EXPECT_EQ(weighted.count, (std::vector<int64_t>{0, 7, 2, 6, 3, 2, 4, 6, 5}));
    }
    // Without columns, the parent vector still has its unused entry 0.
    const Counts none = run_tree_counts(0, {}, {0});
    EXPECT_EQ(none.parent.size(), 1u);
}

TEST(EliminationTree, TreeCountsMatchADenseSymbolicFactorisation) {
    std::mt19937 g(17);
    for (int trial = 0; trial < 40; ++trial) {
        const int32_t n = 1 + static_cast<int32_t>(g() % 30);
        Pairs p;
        // Each edge is taken with probability density / 20, from 5 to 30 percent, so sparse graphs
        // with several components occur as well as well-filled ones.
        const unsigned density = 1 + g() % 6;
        for (int32_t a = 1; a <= n; ++a)
            for (int32_t b = a + 1; b <= n; ++b)
                if (g() % 20 < density) p.insert({a, b}), p.insert({b, a});
        std::vector<int32_t> w(n + 1, 0);
        for (int32_t j = 1; j <= n; ++j) w[j] = 1 + static_cast<int32_t>(g() % 6);
        const NaiveFactor ref(n, p, w);
        const Counts c = run_tree_counts(n, p, w, trial % 2 == 1);
        EXPECT_EQ(c.parent, ref.parent) << "trial " << trial;
        EXPECT_EQ(c.count, ref.count) << "trial " << trial;
    }
    // A grid in a shuffled order, against the list-merging elimination.
    const auto order = shuffled(36, 9);
    Pairs renumbered;
    std::vector<int32_t> position(37);
    // The inverse of order: renumbering the grid by position makes natural-order elimination in
    // tree_counts the same as eliminating the grid in the shuffled order.
    for (int32_t i = 0; i < 36; ++i) position[order[i]] = i + 1;
    for (auto [a, b] : grid(6, 6)) renumbered.insert({position[a], position[b]});
    const Counts c = run_tree_counts(36, renumbered, std::vector<int32_t>(37, 1));
    TreeRun t(36, grid(6, 6), order, -1, false);
    for (int32_t i = 1; i <= 36; ++i) {
        const int32_t e = order[i - 1];
        // pe holds the negated parent equation, or 0 at a root, whereas c.parent holds a position;
        // order translates it back to an equation.
        EXPECT_EQ(t.pe(e), c.parent[i] == 0 ? 0 : -order[c.parent[i] - 1]);
        EXPECT_EQ(t.nv(e), c.count[i]);
    }
}

TEST(EliminationTree, DiagonalMatrixGivesOneFrontPerEquationInNaturalOrder) {
    TreeRun t(5, {}, {4, 2, 5, 1, 3});
    EXPECT_EQ(t.nphase, 5);
    for (int32_t i = 1; i <= 5; ++i) {
        EXPECT_EQ(t.kp(i), i); // the identity whatever the ordering gave
        EXPECT_EQ(t.kne(i), 1);
        EXPECT_EQ(t.kna(i), 0);
        EXPECT_EQ(t.nv(i), 1);
    }
}

TEST(EliminationTree, DenseMatrixIsOneFront) {
    for (unsigned seed : {1u, 2u}) {
        TreeRun t(6, dense(6), shuffled(6, seed));
        EXPECT_EQ(t.nphase, 1);
        EXPECT_EQ(t.kne(1), 6);
        EXPECT_EQ(t.kna(1), 0);
        // The last equation of the front carries the front's order.
        EXPECT_EQ(t.nv(t.kp(6)), 6);
        testing::expect_valid_fronts(6, dense(6), t.nphase, t.kp.view(), t.kp1.view(), t.kna.view(), t.kne.view(),
                                     t.nv.view());
    }
}

TEST(EliminationTree, TreeInvariantsOnTridiagonalAndGridMatrices) {
    struct Case {
        int32_t n;
        Pairs pairs;
        std::vector<int32_t> order;
    };
    const Case cases[] = {
        {7, tridiagonal(7), natural(7)},       {9, tridiagonal(9), shuffled(9, 3)}, {20, grid(5, 4), natural(20)},
        {20, grid(5, 4), shuffled(20, 7)},     {36, grid(6, 6), shuffled(36, 11)},
    };
    for (const Case &c : cases) {
        TreeRun t(c.n, c.pairs, c.order);
        testing::expect_valid_fronts(c.n, c.pairs, t.nphase, t.kp.view(), t.kp1.view(), t.kna.view(), t.kne.view(),
                                     t.nv.view());
    }
    // A chain in natural order: columns {j, j + 1} do not nest, only the
    // root takes its single child.
    TreeRun chain(7, tridiagonal(7), natural(7));
    // The orders are 2 for equations 1 to 6 and 1 for equation 7. Equation 6 merges into 7 as 2 =
    // 1 + 1, but 5 would need order 2 + 1 = 3 to merge into 6.
    EXPECT_EQ(chain.nphase, 6);
    EXPECT_EQ(chain.kne(6), 2);
}

TEST(EliminationTree, CompactionGivesTheSameTree) {
    const Pairs p = grid(6, 5);
    const int32_t n = 30;
    const int64_t nnz = static_cast<int64_t>(p.size()) / 2;
    const auto order = shuffled(n, 5);
    TreeRun roomy(n, p, order, 3 * nnz);
    // The grid has 49 edges, so this workspace has 12 entries beyond the lists, against 98 in the
    // roomy run.
    TreeRun tight(n, p, order, nnz + 12);
    EXPECT_EQ(roomy.nphase, tight.nphase);
    for (int32_t i = 1; i <= n; ++i) {
        EXPECT_EQ(roomy.kp(i), tight.kp(i));
        EXPECT_EQ(roomy.nv(i), tight.nv(i));
    }
}

TEST(EliminationTree, Mula41MovesLiveListsToTheFront) {
    // Lists: 1 at 3 (2 entries), 2 dead (PE < 0), 3 at 7 (1 entry), 4 empty.
    FArray<int64_t> pe{3, -1, 7, 9};
    // List 2 keeps a length of 5 although it is dead, so its length alone must not get it moved.
    FArray<int32_t> len{2, 5, 1, 0};
    FArray<int32_t> iw{9, 9, 11, 12, 9, 9, 13, 9, 9};
    int64_t f = 0;
    int32_t counter = 0;
    mula41(4, pe.view(), iw.view(), len.view(), 8, f, counter);
    EXPECT_EQ(counter, 1);
    // Three live entries (2 + 1) now fill the front, and f is the first free position after them.
    EXPECT_EQ(f, 4);
    EXPECT_EQ(pe(1), 1);
    EXPECT_EQ(pe(3), 3);
    EXPECT_EQ(iw(1), 11);
    EXPECT_EQ(iw(2), 12);
    EXPECT_EQ(iw(3), 13);
    EXPECT_EQ(pe(4), 9); // empty lists are left alone
}

TEST(EliminationTree, NodeWithTwoChildFrontsAndANonNestingChildStaySeparate) {
    // Tree format input: 1 and 2 children of 3 (two child fronts); 3 child of
    // 4 with an order that does not nest.  Orders: 1 -> 2 (block {3}),
    // 2 -> 2, 3 -> 4, 4 -> 2, 5 -> 1.
    FArray<int64_t> pe{-3, -3, -4, -5, 0};
    // A negative pe names the parent and nv gives the order of the front, the equation itself
    // included.
    FArray<int32_t> nv{2, 2, 4, 2, 1};
    FArray<int32_t> kp(5), kp1(5), kna(5), kne(5);
    int32_t nphase = 0;
    dfs_etree(5, kp.view(), kp1.view(), pe.view(), nv.view(), nphase, kna.view(), kne.view());
    // 3 has two child fronts: no merge; 4's only child 3 has order 4, not
    // 2 + 1: no merge; 5's only child 4 nests (2 = 1 + 1): merged.
    EXPECT_EQ(nphase, 4);
    std::vector<int32_t> order, pivots, children;
    for (int32_t i = 1; i <= 5; ++i) order.push_back(kp(i));
    for (int32_t k = 1; k <= nphase; ++k) pivots.push_back(kne(k)), children.push_back(kna(k));
    // Siblings in decreasing equation number: 2 before 1.
    EXPECT_EQ(order, (std::vector<int32_t>{2, 1, 3, 4, 5}));
    EXPECT_EQ(pivots, (std::vector<int32_t>{1, 1, 1, 2}));
    EXPECT_EQ(children, (std::vector<int32_t>{0, 0, 2, 1}));
    // The merged front is represented by 5 and has order 2; 4 is now a member of it, which a
    // non-positive nv marks.
    EXPECT_EQ(nv(5), 2);
    EXPECT_LT(nv(4), 1);
}

TEST(EliminationTree, MembersAreNumberedInsideTheirNodesFront) {
    // 3 is a node with members 1 and 2; 4 is a separate root.
    FArray<int64_t> pe{-3, -3, 0, 0};
    // Members and children both have a negative pe; the sign of nv tells them apart. Here 1 and 2
    // are members, whereas a positive nv would make them child fronts.
    FArray<int32_t> nv{-3, -3, 3, 1};
    FArray<int32_t> kp(4), kp1(4), kna(4), kne(4);
    int32_t nphase = 0;
    dfs_etree(4, kp.view(), kp1.view(), pe.view(), nv.view(), nphase, kna.view(), kne.view());
    EXPECT_EQ(nphase, 2);
    EXPECT_EQ(kne(1), 3);
    EXPECT_EQ(kne(2), 1);
    // Members in decreasing equation number, then the node itself.
    EXPECT_EQ(kp(1), 2);
    EXPECT_EQ(kp(2), 1);
    EXPECT_EQ(kp(3), 3);
    EXPECT_EQ(kp(4), 4);
}

TEST(EliminationTree, LongChainNeedsNoDeepRecursion) {
    // One recursive call per tree level would nest 200000 deep here and could exhaust the stack.
    const int32_t n = 200000;
    FArray<int64_t> pe(n);
    FArray<int32_t> nv(n), kp(n), kp1(n), kna(n), kne(n);
    // A chain whose fronts do not nest (every order 3): no merge, n fronts.
    for (int32_t i = 1; i <= n; ++i) {
        pe(i) = i < n ? -(i + 1) : 0;
        // A merge would need a child of order 3 + 1 = 4.
        nv(i) = 3;
    }
    int32_t nphase = 0;
    dfs_etree(n, kp.view(), kp1.view(), pe.view(), nv.view(), nphase, kna.view(), kne.view());
    EXPECT_EQ(nphase, n);
    // Children come before their parent, so the leaf is first and the root last.
    EXPECT_EQ(kp(1), 1);
    EXPECT_EQ(kp(n), n);
}

} // namespace
} // namespace voran
