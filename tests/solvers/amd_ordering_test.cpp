/*
 * Runs amd_perm on small graphs and checks the elimination tree it returns, mostly through the
 * fronts that dfs_etree forms from it. A graph is a set of equation pairs held in both directions
 * without the diagonal; AmdRun lays it out as 1-based column lists and runs the ordering in its
 * constructor. The post-order is a separate step, so a test can read the raw tree first. The last
 * test drives the stop taken when the first free place lies beyond the room.
 */
#include "solvers/amd_ordering.hpp"

#include "solvers/elimination_tree.hpp"
#include "tests/solvers/tree_checks.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <set>

namespace voran {
namespace {

using Pairs = std::set<std::pair<int32_t, int32_t>>;

// The minimum-degree path of the analysis: both triangles in PE/IW, room
// 3 nnz, first free 2 nnz + 1, then the post-order.
struct AmdRun {
    int32_t n;
    FArray<int64_t> pe;
    FArray<int32_t> iw, nv, kp, kp1, kna, kne;
    int32_t nphase = 0;
    // The ordering runs during construction, so pe and nv hold its result on return and no longer
    // the column starts written here. A negative room asks for the default; 0 or more is taken as
    // given.
    AmdRun(int32_t n_, const Pairs &pairs, int64_t room = -1) : n(n_), pe(n_ + 1), nv(n_), kp(n_), kp1(n_), kna(n_), kne(n_) {
        const int64_t nnz = static_cast<int64_t>(pairs.size()) / 2;
        if (room < 0) room = 3 * nnz;
        iw.allocate(std::max<int64_t>(room, 1));
        int64_t slot = 1;
        for (int32_t c = 1; c <= n; ++c) {
            pe(c) = slot;
            // The set is sorted by its first member, so the rows of a column come out in
            // increasing order.
            for (auto [a, b] : pairs)
                if (b == c) iw(slot++) = a;
        }
        pe(n + 1) = slot;
        // The set holds an edge twice, so the lists fill 2 nnz places and fpos equals the slot
        // reached above: two edges give 4 entries and fpos = 5, with a default room of 6.
        int64_t fpos = 2 * nnz + 1;
        amd_perm(pe.view(), iw.view(), n, nv.view(), room, fpos);
    }
    void post_order() { dfs_etree(n, kp.view(), kp1.view(), pe.view(), nv.view(), nphase, kna.view(), kne.view()); }
};

Pairs from_edges(std::initializer_list<std::pair<int32_t, int32_t>> edges) {
    Pairs p;
    for (auto [a, b] : edges) p.insert({a, b}), p.insert({b, a});
    return p;
}

Pairs grid(int32_t nx, int32_t ny, int32_t dofs) { // 9-point stencil of a quadrilateral mesh, dofs per node
    Pairs p;
    auto id = [&](int32_t i, int32_t j) { return i + j * nx; };
    for (int32_t j = 0; j < ny; ++j)
        for (int32_t i = 0; i < nx; ++i)
            for (int32_t dj = -1; dj <= 1; ++dj)
                for (int32_t di = -1; di <= 1; ++di) {
                    const int32_t i2 = i + di, j2 = j + dj;
                    if (i2 < 0 || j2 < 0 || i2 >= nx || j2 >= ny) continue;
                    for (int32_t a = 1; a <= dofs; ++a)
                        for (int32_t b = 1; b <= dofs; ++b) {
                            // Nodes count from 0 and equations from 1: with 3 dofs, node 2 owns
                            // equations 7, 8 and 9.
                            const int32_t r = id(i, j) * dofs + a, c = id(i2, j2) * dofs + b;
                            if (r != c) p.insert({r, c});
                        }
                }
    return p;
}

TEST(AmdOrdering, TreesAreValidOnGridsWithSeveralDofsPerNode) {
    struct Case {
        int32_t nx, ny, dofs;
    };
    for (Case c : {Case{4, 3, 1}, Case{6, 5, 2}, Case{8, 7, 3}, Case{12, 2, 1}}) {
        const int32_t n = c.nx * c.ny * c.dofs;
        const Pairs p = grid(c.nx, c.ny, c.dofs);
        AmdRun r(n, p);
        r.post_order();
        testing::expect_valid_fronts(n, p, r.nphase, r.kp.view(), r.kp1.view(), r.kna.view(), r.kne.view(),
                                     r.nv.view());
    }
}

TEST(AmdOrdering, DofsOfOneNodeEndInOneFront) {
    const Pairs p = grid(5, 4, 3);
    AmdRun r(60, p);
    r.post_order();
    std::vector<int32_t> front(61);
    int32_t pos = 1;
    // pos runs on across the fronts, because front k takes the kne(k) places of the order right
    // after those of front k - 1.
    for (int32_t k = 1; k <= r.nphase; ++k)
        for (int32_t t = 0; t < r.kne(k); ++t) front[static_cast<std::size_t>(r.kp(pos++))] = k;
    for (int32_t node = 0; node < 20; ++node)
        for (int32_t a = 2; a <= 3; ++a)
            EXPECT_EQ(front[static_cast<std::size_t>(node * 3 + a)], front[static_cast<std::size_t>(node * 3 + 1)]);
}

TEST(AmdOrdering, TiesTakeTheVariableEnteredLastAndIsolatedEquationsAreRoots) {
    // 1 - 2 - 3 path and an isolated 4: degrees 1, 2, 1; the first pivot is
    // 3 (equal degree, entered last); 4 is eliminated at once.
    AmdRun r(4, from_edges({{1, 2}, {2, 3}}));
    EXPECT_EQ(r.pe(4), 0);
    EXPECT_EQ(r.nv(4), 1);
    // 3 is eliminated first: its element (pattern {2}) is absorbed by the
    // next pivot, so its parent is an element.
    EXPECT_LT(r.pe(3), 0);
    EXPECT_GT(r.nv(3), 0);
    EXPECT_EQ(r.nv(3), 2); // 3 and the row of 2
    r.post_order();
    testing::expect_valid_fronts(4, from_edges({{1, 2}, {2, 3}}), r.nphase, r.kp.view(), r.kp1.view(), r.kna.view(),
                                 r.kne.view(), r.nv.view());
}

TEST(AmdOrdering, CompactionGivesTheSameTree) {
    const Pairs p = grid(7, 6, 2);
    const int32_t n = 84;
    const int64_t nnz = static_cast<int64_t>(p.size()) / 2;
    AmdRun roomy(n, p, 6 * nnz);
    // Past the 2 nnz input entries this run has 40 free places, against 4 nnz in the roomy one.
    AmdRun tight(n, p, 2 * nnz + 40);
    for (int32_t i = 1; i <= n; ++i) {
        EXPECT_EQ(roomy.pe(i), tight.pe(i)) << i;
        EXPECT_EQ(roomy.nv(i), tight.nv(i)) << i;
    }
}

class AmdStop : public testing::Sandbox {};

TEST_F(AmdStop, NoOffDiagonalTermStopsAtTheEntryCheck) {
    // Equal pointers describe three empty columns; the first free place is then 1, already beyond
    // a room of 0.
    FArray<int64_t> pe{1, 1, 1, 1};
    FArray<int32_t> iw(1), nv(3);
    int64_t fpos = 1;
    const int status = testing::exit_status_of([&] { amd_perm(pe.view(), iw.view(), 3, nv.view(), 0, fpos); });
    EXPECT_EQ(status, 1);
    EXPECT_NE(screen().find(" ERREUR : FPOS (           1 ) >ICNMAX (           0 )"), std::string::npos) << screen();
}

} // namespace
} // namespace voran
