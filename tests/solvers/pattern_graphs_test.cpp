/*
 * Checks the node graph, the equation pattern, the elimination tree and the column lengths built
 * from mesh or hand-written connectivity, and the weights and permutations that tie node orders to
 * equation orders. Inputs come either from a GridMesh, whose install call must come before Graphs
 * or the routines read the model arrays, or from a NodeGraph that carries its own lists. Results
 * are compared with small cases worked by hand, with the mesh's coupled pairs, or with a dense
 * elimination. Numbering is 1-based throughout, so C++ vectors used beside the FArrays either have
 * an unused slot 0 or are read at i - 1.
 */
#include "solvers/pattern_graphs.hpp"

#include "fe/mesh_queries.hpp"
#include "kernel/stop.hpp"
#include "records/model_arrays.hpp"
#include "records/solvers.hpp"
#include "solvers/csc_pattern.hpp"
#include "solvers/elimination_tree.hpp"
#include "tests/solvers/mesh_fixture.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace voran {
namespace {

using testing::GridMesh;

// Storage for assicn and assicn_w, sized from an installed mesh. The constructor fills just the
// node-to-element lists kpni and kni; kpcn, kcn, colptr and rowind hold results after one of those
// two calls, so neighbours() must wait for it.
struct Graphs {
    FArray<int32_t> kpni, kni, kcn, rowind;
    FArray<int64_t> kpcn, colptr;
    explicit Graphs(const GridMesh &g) {
        kpni.allocate(g.nnt + 2);
        kni.allocate(model::kpnte(g.nelt + 1));
        iknteg(model::knte, model::kpnte, kni.view(), kpni.view(), model::kpgre, g.nnt, g.nelt, 0);
        kpcn.allocate(g.nnt + 2);
        // kpni(nnt + 1) - 1 is the number of node-element incidences, and eight slots are reserved
        // for each. The floor of 1 keeps a real allocation when no node belongs to an element.
        kcn.allocate(std::max<int64_t>(1, (kpni(g.nnt + 1) - 1) * 8));
        colptr.allocate(g.neq + 1);
        // Room for the coupled pairs in both directions plus one diagonal entry per equation,
        // which the pattern holds when nsym is 1.
        rowind.allocate(std::max<int64_t>(1, static_cast<int64_t>(g.coupled().size()) + g.neq));
    }
    // Reads kcn from kpcn(n) up to but excluding kpcn(n + 1). A set alone would hide a repeated
    // neighbour, so the insertion itself is checked.
    std::set<int32_t> neighbours(int32_t n) {
        std::set<int32_t> s;
        for (int64_t q = kpcn(n); q < kpcn(n + 1); ++q) {
            EXPECT_TRUE(s.insert(kcn(q)).second) << "neighbour listed twice";
        }
        return s;
    }
};

// A node graph given by hand: the closed adjacency of each node from
// element node lists, and the equations each node lists (0 for a
// prescribed degree of freedom).
struct NodeGraph {
    int32_t nnt = 0, neq = 0;
    FArray<int64_t> kpcn;
    FArray<int32_t> kcn, kdlnc, kneq;
    // The two pointer arrays follow different conventions: kpcn(n) is the position of the first
    // neighbour, while kdlnc(n) counts the degrees of freedom before node n, whose entries are
    // thus kdlnc(n) + 1 to kdlnc(n + 1). For elements {1, 2}, {2, 3} and equations {1, 2}, {3, 0},
    // {4, 5, 6}, kpcn is 1, 3, 6, 8 and kdlnc is 0, 2, 4, 7.
    NodeGraph(int32_t nodes, const std::vector<std::vector<int32_t>> &elements,
              const std::vector<std::vector<int32_t>> &equations)
        : nnt(nodes), kpcn(nodes + 1), kdlnc(nodes + 1) {
        std::vector<std::set<int32_t>> adj(static_cast<std::size_t>(nodes) + 1);
        // Pairing a node with itself puts it in its own list, so a node alone in an element lists
        // itself, while a node in no element has an empty list. The sets drop pairs shared by
        // several elements.
        for (const auto &e : elements)
            for (int32_t a : e)
                for (int32_t b : e) adj[static_cast<std::size_t>(a)].insert(b);
        int64_t total = 0, dofs = 0;
        for (int32_t n = 1; n <= nodes; ++n) total += static_cast<int64_t>(adj[static_cast<std::size_t>(n)].size());
        for (const auto &l : equations) dofs += static_cast<int64_t>(l.size());
        kcn.allocate(std::max<int64_t>(total, 1));
        kneq.allocate(std::max<int64_t>(dofs, 1));
        int64_t q = 1;
        int32_t d = 0;
        for (int32_t n = 1; n <= nodes; ++n) {
            kpcn(n) = q;
            for (int32_t m : adj[static_cast<std::size_t>(n)]) kcn(q++) = m;
            kdlnc(n) = d;
            for (int32_t e : equations[static_cast<std::size_t>(n - 1)]) {
                // A prescribed degree of freedom is stored as -1 and still takes a slot in kneq.
                // neq becomes the largest equation number, not the number of slots, so an equation
                // listed by two nodes counts once.
                kneq(++d) = e != 0 ? e : -1;
                neq = std::max(neq, e);
            }
        }
        kpcn(nodes + 1) = q;
        kdlnc(nodes + 1) = d;
    }
};

// Tree by equation number: pe(e) is minus the parent equation, or 0 at a root, and nv(e) is the
// length of column e of the factor with its diagonal.
struct TreeOf {
    FArray<int64_t> pe;
    FArray<int32_t> nv;
};

// kp lists the equations in elimination order: kp(i) is the equation eliminated i-th.
TreeOf node_tree(NodeGraph &g, FArray<int32_t> &kp) {
    TreeOf t{FArray<int64_t>(g.neq + 1), FArray<int32_t>(g.neq)};
    node_etree(g.neq, g.nnt, g.kpcn.view(), g.kcn.view(), g.kdlnc.view(), g.kneq.view(), kp.view(), t.pe.view(),
               t.nv.view());
    return t;
}

// The reference: aspicn's strict lower pattern in the order, eliminated
// densely (parents and column lengths), and mk_etree on the same lists.
void expect_reference_tree(NodeGraph &g, const std::vector<int32_t> &order, const std::string &what) {
    const int32_t n = g.neq;
    FArray<int32_t> kp(n), kp1(n), len(n), iw(std::max<int32_t>(1, 3 * n * n)), nv(n);
    FArray<int64_t> pe(n + 1);
    for (int32_t i = 1; i <= n; ++i) {
        kp(i) = order[static_cast<std::size_t>(i - 1)];
        // kp1 is the inverse of kp, so order must hold each of 1 to neq exactly once; otherwise
        // some kp1 entries would stay unset here.
        kp1(kp(i)) = i;
    }
    const TreeOf got = node_tree(g, kp);
    aspicn(n, g.nnt, g.kpcn.view(), g.kcn.view(), g.kdlnc.view(), g.kneq.view(), kp.view(), kp1.view(), pe.view(),
           iw.view(), len.view(), 0, 0, 1);
    // The dense matrix is indexed by elimination position, not by equation, hence kp1 on both
    // subscripts. It has to be filled before mk_etree runs, because that call replaces the list
    // starts in pe with the tree.
    std::vector<std::vector<char>> l(static_cast<std::size_t>(n) + 1, std::vector<char>(static_cast<std::size_t>(n) + 1, 0));
    for (int32_t e = 1; e <= n; ++e)
        for (int64_t q = pe(e); q < pe(e) + len(e); ++q) l[static_cast<std::size_t>(kp1(iw(q)))][static_cast<std::size_t>(kp1(e))] = 1;
    for (int32_t j = 1; j <= n; ++j) {
        std::vector<int32_t> below;
        for (int32_t i = j + 1; i <= n; ++i)
            if (l[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]) below.push_back(i);
        // Eliminating position j couples all the positions below it with one another. With below =
        // {3, 5}, entry (5, 3) is set. Such fill lands in later columns, so j must increase for
        // each column to be complete when its length and parent are read.
        for (int32_t a : below)
            for (int32_t b : below)
                if (a > b) l[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = 1;
        const int32_t e = kp(j);
        // The parent is the first position below the diagonal, turned back into an equation by kp.
        // The + 1 on the length counts the diagonal, which below leaves out.
        EXPECT_EQ(got.pe(e), below.empty() ? 0 : -kp(below.front())) << what << ", equation " << e;
        EXPECT_EQ(got.nv(e), static_cast<int32_t>(below.size()) + 1) << what << ", equation " << e;
    }
    // fpos is one past the end of the furthest list. The maximum over all equations is taken
    // because the lists need not lie in equation order in iw.
    int64_t fpos = pe(n) + len(n);
    for (int32_t e = 1; e <= n; ++e) fpos = std::max(fpos, pe(e) + len(e));
    mk_etree(n, pe.view(), iw.view(), iw.size(), fpos, kp.view(), kp1.view(), len.view(), nv.view());
    for (int32_t e = 1; e <= n; ++e) {
        EXPECT_EQ(got.pe(e), pe(e)) << what << ", mk_etree, equation " << e;
        EXPECT_EQ(got.nv(e), nv(e)) << what << ", mk_etree, equation " << e;
    }
}

TEST(PatternGraphs, NodeEtreeOfAChainOfNodesOfUnequalSizes) {
    // Nodes 1 - 2 - 3 with 2, 1 (one more prescribed) and 3 equations, in
    // natural order: columns {2, 3}, {3}, {4, 5, 6}, {5, 6}, {6}, {}.
    NodeGraph g(3, {{1, 2}, {2, 3}}, {{1, 2}, {3, 0}, {4, 5, 6}});
    FArray<int32_t> kp{1, 2, 3, 4, 5, 6};
    const TreeOf t = node_tree(g, kp);
    // Equation 3 is coupled with 4, 5 and 6: its parent is 4, stored as -4, and its length is 3 +
    // 1 = 4. Equation 6 has nothing below it, so it is the root, with 0 and length 1.
    const int64_t parent[] = {-2, -3, -4, -5, -6, 0};
    const int32_t length[] = {3, 2, 4, 3, 2, 1};
    for (int32_t e = 1; e <= 6; ++e) {
        EXPECT_EQ(t.pe(e), parent[e - 1]) << e;
        EXPECT_EQ(t.nv(e), length[e - 1]) << e;
    }
    expect_reference_tree(g, {1, 2, 3, 4, 5, 6}, "chain");
}

TEST(PatternGraphs, NodeEtreeMatchesTheEliminatedEquationPattern) {
    // Nodes of 3, 1, 2, 0, 6 and 2 equations, equation 1 listed by nodes 1
    // and 6 too; node 7 alone and the pair 8 - 9 are components of their own.
    NodeGraph g(9, {{1, 2, 3}, {3, 4}, {4, 5, 6}, {2, 6}, {7}, {8, 9}},
                {{1, 2, 3}, {4}, {5, 6}, {0, 0}, {7, 8, 9, 10, 11, 12}, {13, 1, 14}, {15, 16}, {17}, {18, 19}});
    // The vectors below are sized for 19 equations, so a different count must end the test here.
    ASSERT_EQ(g.neq, 19);
    std::mt19937 gen(5);
    std::vector<int32_t> natural(19);
    for (int32_t i = 0; i < 19; ++i) natural[static_cast<std::size_t>(i)] = i + 1;
    expect_reference_tree(g, natural, "natural order");
    for (int trial = 0; trial < 6; ++trial) {
        // Nodes in a shuffled order, each node's equations together (as the
        // node-weighted METIS order gives them) ...
        std::vector<int32_t> nodes{1, 2, 3, 4, 5, 6, 7, 8, 9}, order;
        std::shuffle(nodes.begin(), nodes.end(), gen);
        std::vector<char> placed(20, 0);
        for (int32_t n : nodes)
            for (int32_t d = g.kdlnc(n) + 1; d <= g.kdlnc(n + 1); ++d) {
                const int32_t e = g.kneq(d);
                // Equation 1 appears under nodes 1 and 6; it goes with whichever comes first in
                // the shuffled order. Without the mark it would enter twice and order would no
                // longer be a permutation. The sign test skips prescribed entries.
                if (e > 0 && !placed[static_cast<std::size_t>(e)]) {
                    placed[static_cast<std::size_t>(e)] = 1;
                    order.push_back(e);
                }
            }
        expect_reference_tree(g, order, "node order " + std::to_string(trial));
        // ... and the equations in any order.
        std::shuffle(order.begin(), order.end(), gen);
        expect_reference_tree(g, order, "equation order " + std::to_string(trial));
    }
}

TEST(PatternGraphs, ColumnLengthsAreThoseOfTheWrittenPattern) {
    // The chain of the test above in natural order: 1 + {2, 3}, 2 + {3},
    // 3 + {4, 5, 6}, then 4 + {5, 6}, 5 + {6}, 6 (the second dof of node 2
    // prescribed).
    NodeGraph chain(3, {{1, 2}, {2, 3}}, {{1, 2}, {3, 0}, {4, 5, 6}});
    FArray<int32_t> natural{1, 2, 3, 4, 5, 6}, lengths(6);
    // The routine takes the inverse order, as the kp1 passed in the trials below shows. The
    // natural order is its own inverse, so it can be passed directly.
    column_lengths(6, 3, chain.kpcn.view(), chain.kcn.view(), chain.kdlnc.view(), chain.kneq.view(), natural.view(),
                   lengths.view());
    const int32_t expected[] = {3, 2, 4, 3, 2, 1};
    for (int32_t e = 1; e <= 6; ++e) EXPECT_EQ(lengths(e), expected[e - 1]) << e;
    // Equation 1 listed twice, a node without equations, two more
    // components; orders at random, against aspicn's counts.
    NodeGraph g(9, {{1, 2, 3}, {3, 4}, {4, 5, 6}, {2, 6}, {7}, {8, 9}},
                {{1, 2, 3}, {4}, {5, 6}, {0, 0}, {7, 8, 9, 10, 11, 12}, {13, 1, 14}, {15, 16}, {17}, {18, 19}});
    const int32_t n = g.neq;
    std::vector<int32_t> order(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i + 1;
    std::mt19937 gen(3);
    for (int trial = 0; trial < 5; ++trial) {
        // Trial 0 keeps the natural order; later trials shuffle the previous order further.
        if (trial > 0) std::shuffle(order.begin(), order.end(), gen);
        FArray<int32_t> kp(n), kp1(n), rows(4 * n * n), written(n), got(n);
        FArray<int64_t> start(n + 1);
        for (int32_t i = 1; i <= n; ++i) {
            kp(i) = order[static_cast<std::size_t>(i - 1)];
            kp1(kp(i)) = i;
        }
        aspicn(n, g.nnt, g.kpcn.view(), g.kcn.view(), g.kdlnc.view(), g.kneq.view(), kp.view(), kp1.view(),
               start.view(), rows.view(), written.view(), 1, 1, 1);
        column_lengths(n, g.nnt, g.kpcn.view(), g.kcn.view(), g.kdlnc.view(), g.kneq.view(), kp1.view(), got.view());
        // These are lengths before elimination, without fill. No + 1 is applied, so both sides
        // must count the diagonal alike.
        for (int32_t e = 1; e <= n; ++e) EXPECT_EQ(got(e), written(e)) << "trial " << trial << ", equation " << e;
    }
}

TEST(PatternGraphs, AssicnEquationPatternMatchesCouplingsBothSymmetries) {
    for (int32_t nsym : {0, 1}) {
        GridMesh g = testing::make_grid(3, 2);
        g.install(2, [](int32_t n, int32_t d) { return n == 1 || (n == 5 && d == 2); }, nsym);
        Graphs gr(g);
        types::isolv = 1;
        assicn(g.neq, g.nnt, gr.kpni.view(), gr.kni.view(), gr.colptr.view(), gr.rowind.view(), gr.kpcn.view(),
               gr.kcn.view(), model::kpnte.view(), model::knte.view(), model::kdlnc.view(), model::kneq.view(), asse);
        auto pairs = g.coupled();
        std::set<std::pair<int32_t, int32_t>> got;
        EXPECT_EQ(gr.colptr(1), 1);
        for (int32_t c = 1; c <= g.neq; ++c)
            for (int64_t q = gr.colptr(c); q < gr.colptr(c + 1); ++q)
                EXPECT_TRUE(got.insert({gr.rowind(q), c}).second) << "duplicate row";
        // coupled() gives both directions of each pair without the diagonal. The expected pattern
        // therefore has both triangles in either case, and gains the pairs (c, c) when nsym is 1.
        if (nsym == 1)
            for (int32_t c = 1; c <= g.neq; ++c) pairs.insert({c, c});
        EXPECT_EQ(got, pairs) << "nsym " << nsym;
    }
}

TEST(PatternGraphs, NodeGraphListsEachNeighbourOnceItselfIncluded) {
    // Two elements sharing the same pair of nodes, and node 5 in no element.
    GridMesh g;
    g.nnt = 5;
    // The 0 in the third element is a slot without a node and must not turn up as a neighbour.
    // Nodes 2 and 3 meet in all three elements yet may be listed once.
    g.elements = {{1, 2, 3}, {2, 3, 4}, {3, 0, 2}};
    g.nelt = 3;
    g.install(1, [](int32_t, int32_t) { return false; });
    Graphs gr(g);
    types::isolv = 1;
    assicn(g.neq, g.nnt, gr.kpni.view(), gr.kni.view(), gr.colptr.view(), gr.rowind.view(), gr.kpcn.view(),
           gr.kcn.view(), model::kpnte.view(), model::knte.view(), model::kdlnc.view(), model::kneq.view(), asse);
    EXPECT_EQ(gr.neighbours(1), (std::set<int32_t>{1, 2, 3}));
    EXPECT_EQ(gr.neighbours(2), (std::set<int32_t>{1, 2, 3, 4}));
    // Belonging to no element, node 5 does not even list itself.
    EXPECT_EQ(gr.neighbours(5), std::set<int32_t>{});
    EXPECT_EQ(gr.kpcn(g.nnt + 2), gr.kpcn(g.nnt + 1));
    // Equation 5 (node 5) has an empty column; no column holds its own equation.
    EXPECT_EQ(gr.colptr(6), gr.colptr(5));
    for (int32_t c = 1; c <= g.neq; ++c)
        for (int64_t q = gr.colptr(c); q < gr.colptr(c + 1); ++q) EXPECT_NE(gr.rowind(q), c);
}

TEST(PatternGraphs, NoNodes) {
    FArray<int32_t> kpni{1, 1}, kni{0}, kcn{0}, rowind{0}, empty{0};
    FArray<int64_t> kpcn(2), colptr(1);
    FArray<int32_t> kdlnc{0};
    // No mesh is installed in this test, so nsym is set by hand.
    asse.nsym = 0;
    types::isolv = 1;
    assicn(0, 0, kpni.view(), kni.view(), colptr.view(), rowind.view(), kpcn.view(), kcn.view(), empty.view(),
           empty.view(), kdlnc.view(), empty.view(), asse);
    EXPECT_EQ(kpcn(1), 1);
    EXPECT_EQ(kpcn(2), 1);
    EXPECT_EQ(colptr(1), 1);
    // Starting from 7 shows that calc_weight writes the zero itself.
    int32_t nna = 7;
    calc_weight(0, nna, kdlnc.view(), empty.view(), empty.view(), empty.view(), empty.view());
    EXPECT_EQ(nna, 0);
}

TEST(PatternGraphs, WeightsAndActiveGraphSkipFullyPrescribedNodes) {
    // 2 x 1 quadrilaterals, 6 nodes, 2 dofs; node 2 fully prescribed, node 4
    // half prescribed.
    GridMesh g = testing::make_grid(2, 1);
    g.install(2, [](int32_t n, int32_t d) { return n == 2 || (n == 4 && d == 1); });
    Graphs gr(g);
    FArray<int32_t> w(g.nnt), list(g.nnt), inv(g.nnt);
    int32_t nna = 0;
    // Fills w by node number with the count of free equations, list from active number to node (1,
    // 3, 4, 5, 6) and inv from node to active number (1, 0, 2, 3, 4, 5), 0 marking a node left
    // out.
    calc_weight(g.nnt, nna, model::kdlnc.view(), model::kneq.view(), w.view(), list.view(), inv.view());
    EXPECT_EQ(nna, 5);
    EXPECT_EQ(w(2), 0);
    EXPECT_EQ(w(4), 1);
    EXPECT_EQ(list(2), 3);
    EXPECT_EQ(inv(2), 0);
    EXPECT_EQ(inv(3), 2);
    // This call rewrites w in active numbering, so the checks of w by node number have to stand
    // before it. colptr and rowind then describe a graph of active nodes, not of equations.
    assicn_w(g.neq, g.nnt, nna, gr.kpni.view(), gr.kni.view(), gr.colptr.view(), gr.rowind.view(), gr.kpcn.view(),
             gr.kcn.view(), model::kpnte.view(), model::knte.view(), model::kdlnc.view(), model::kneq.view(),
             w.view(), list.view(), inv.view());
    // Compressed weights: nodes 1, 3, 4, 5, 6 -> 2, 2, 1, 2, 2.
    EXPECT_EQ(std::vector<int32_t>({w(1), w(2), w(3), w(4), w(5), w(6)}), std::vector<int32_t>({2, 2, 1, 2, 2, 0}));
    // Node 1 (nodes 1 2 5 4 in its element): active neighbours 4 and 5 ->
    // compressed 3 and 4; node 2 never appears.
    std::set<int32_t> n1;
    for (int64_t q = gr.colptr(1); q < gr.colptr(2); ++q) n1.insert(gr.rowind(q));
    EXPECT_EQ(n1, (std::set<int32_t>{3, 4}));
    // Symmetric, no self loops.
    std::set<std::pair<int32_t, int32_t>> edges;
    for (int32_t k = 1; k <= nna; ++k)
        for (int64_t q = gr.colptr(k); q < gr.colptr(k + 1); ++q) {
            EXPECT_NE(gr.rowind(q), k);
            edges.insert({k, gr.rowind(q)});
        }
    for (auto [a, b] : edges) EXPECT_TRUE(edges.count({b, a}));
}

TEST(PatternGraphs, UcpPermKeepsDofsOfANodeTogether) {
    GridMesh g = testing::make_grid(2, 1);
    g.install(2, [](int32_t n, int32_t d) { return n == 2 || (n == 4 && d == 1); });
    FArray<int32_t> w(g.nnt), list(g.nnt), inv(g.nnt), kp(g.neq), kp1(g.neq);
    int32_t nna = 0;
    calc_weight(g.nnt, nna, model::kdlnc.view(), model::kneq.view(), w.view(), list.view(), inv.view());
    // Active nodes 1 3 4 5 6 ordered 5th, 3rd, 1st, 4th, 2nd.
    const int32_t order[5] = {5, 3, 1, 4, 2};
    // On entry kp(i) names the active node that comes i-th, not the place node i goes to. ucp_perm
    // replaces these nna entries with neq equations in the same array: 5 means list(5) = node 6,
    // which gives equations 8 and 9 first.
    for (int32_t i = 1; i <= 5; ++i) kp(i) = order[i - 1];
    ucp_perm(g.neq, nna, kp.view(), kp1.view(), model::kdlnc.view(), model::kneq.view(), list.view());
    // Node 6 (eqs 8 9), node 4 (eq 5), node 1 (1 2), node 5 (6 7), node 3 (3 4).
    std::vector<int32_t> got;
    for (int32_t i = 1; i <= g.neq; ++i) {
        got.push_back(kp(i));
        EXPECT_EQ(kp1(kp(i)), i);
    }
    EXPECT_EQ(got, (std::vector<int32_t>{8, 9, 5, 1, 2, 6, 7, 3, 4}));

    // One dof per node, nothing prescribed: the equation order is the node order.
    GridMesh h = testing::make_chain(4);
    // Installing h replaces the model arrays of g, so the checks on g must be finished by now; nna
    // is likewise overwritten by the next calc_weight.
    h.install(1, [](int32_t, int32_t) { return false; });
    FArray<int32_t> w2(4), l2(4), i2(4), p(4), p1(4);
    calc_weight(4, nna, model::kdlnc.view(), model::kneq.view(), w2.view(), l2.view(), i2.view());
    EXPECT_EQ(nna, 4);
    const int32_t o2[4] = {3, 1, 4, 2};
    for (int32_t i = 1; i <= 4; ++i) p(i) = o2[i - 1];
    ucp_perm(4, 4, p.view(), p1.view(), model::kdlnc.view(), model::kneq.view(), l2.view());
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(p(i), o2[i - 1]);
}

class UcpPermStop : public testing::Sandbox {};

TEST_F(UcpPermStop, AnOrderThatIsNotAPermutationStops) {
    GridMesh h = testing::make_chain(3);
    h.install(1, [](int32_t, int32_t) { return false; });
    // Two active nodes given for three equations.
    FArray<int32_t> list{1, 2, 3}, kp{2, 1, 0}, kp1(3);
    const int status = testing::exit_status_of([&] {
        ucp_perm(3, 2, kp.view(), kp1.view(), model::kdlnc.view(), model::kneq.view(), list.view());
    });
    EXPECT_EQ(status, 1);
    EXPECT_NE(screen().find("ERREUR DANS UCP_PERM"), std::string::npos);
}

} // namespace
} // namespace voran
