#include "solvers/lu_symbolic.hpp"

#include "records/solvers.hpp"
#include "tests/solvers/unsymmetric_patterns.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::NsAnalysis;
using testing::Pattern;

class LuSymbolic : public testing::Sandbox {};

// The reduction of one link list with plain walks, which mark every front
// not below m that they reach (a recursive depth-first walk).
void plain_walk(int32_t g, int32_t m, FView<int32_t> kbicn, FView<int64_t> deb, FView<int64_t> fin,
                FView<int32_t> mark, int32_t tag) {
    for (int64_t p = fin(g); p >= deb(g); --p) {
        const int32_t f = kbicn(p);
        if (f < m || mark(f) == tag) continue;
        mark(f) = tag;
        plain_walk(f, m, kbicn, deb, fin, mark, tag);
    }
}

void plain_reduction(int32_t k, FView<int32_t> kbicn, FView<int64_t> ptr, FView<int64_t> deb, FView<int64_t> fin,
                     FView<int32_t> mark, int32_t tag, FView<int32_t> knv, int32_t m) {
    std::vector<int32_t> kept, redundant;
    for (int64_t p = fin(k); p >= deb(k); --p) {
        const int32_t f = knv(kbicn(p)) >= 0 ? kbicn(p) : -knv(kbicn(p));
        if (mark(f) < tag) {
            plain_walk(f, m, kbicn, deb, fin, mark, tag);
            mark(f) = tag + 1;
            kept.push_back(f);
        } else if (mark(f) == tag) {
            mark(f) = tag + 1;
            redundant.push_back(f);
        }
    }
    // Kept fronts end the list, redundant ones just before them, both in
    // their list order.
    int64_t w = fin(k);
    for (int32_t f : kept) kbicn(w--) = f;
    deb(k) = w + 1;
    for (int32_t f : redundant) kbicn(w--) = f;
    ptr(k) = w + 1;
}

// Everything the symbolic LU leaves, the front records included.
struct SymbolicResult {
    std::vector<int64_t> ku0ptn, kl0ptn, info;
    std::vector<int32_t> knv, klupar, kluenf, kluinf, links;
    std::vector<std::vector<int32_t>> records;

    bool operator==(const SymbolicResult &) const = default;
};

template <class T> std::vector<T> copied(FView<T> a) { return std::vector<T>(a.data(), a.data() + a.size()); }

// One run of `symbolique`, on copies of the analysed pattern's inputs, with
// its own reductions or with the plain ones above.
SymbolicResult symbolic_result(NsAnalysis &a, bool plain) {
    const int32_t n = a.n;
    FArray<int64_t> ku0ptn(n + 1), kl0ptn(n + 1), info(9);
    for (int32_t j = 1; j <= n + 1; ++j) {
        ku0ptn(j) = a.ku0ptn(j);
        kl0ptn(j) = a.kl0ptn(j);
    }
    FArray<int32_t> kbicn(a.kbicn.size()), knv(n), klupar(n), kluenf(n), kluinf(n + 1);
    symbolique(n, stat_fac::nnz, stat_fac::nnz_lu, a.kajinf.view(), a.kajsup.view(), a.kaicn.view(), ku0ptn.view(),
               kl0ptn.view(), kbicn, knv.view(), info.view(), klupar.view(), kluenf.view(), kluinf.view(),
               a.pivot_block.view(), plain ? LinkReduction(plain_reduction) : LinkReduction());
    SymbolicResult r{copied(ku0ptn.view()), copied(kl0ptn.view()), copied(info.view()), copied(knv.view()),
                     copied(klupar.view()), copied(kluenf.view()), copied(kluinf.view()),
                     std::vector<int32_t>(kbicn.data(), kbicn.data() + (kl0ptn(n + 1) - 1)), {}};
    for (int32_t k = 1; k <= n; ++k) {
        const auto &g = def_type_symbolique::graphe(k);
        std::vector<int32_t> words{g.l_true, g.l_total, g.u_true, g.u_total, g.n_rows, g.n_cols};
        if (knv(k) >= 0) {
            words.insert(words.end(), {g.first_row, g.first_col});
            words.insert(words.end(), g.row_list.data(), g.row_list.data() + g.n_rows);
            words.insert(words.end(), g.col_list.data(), g.col_list.data() + g.n_cols);
        }
        r.records.push_back(words);
    }
    def_type_symbolique::graphe.deallocate();
    return r;
}

// Fronts, tree and front lists of one analysed pattern against a dense
// symbolic LU of the same permuted pattern.
void expect_valid_symbolic(const Pattern &p, NsAnalysis &a) {
    const int32_t n = p.n;
    // Every pivot in exactly one front of consecutive pivots of one block.
    int32_t pivots = 0;
    for (int32_t h = 1; h <= n; h += a.knv(h)) {
        ASSERT_GE(a.knv(h), 1) << h;
        pivots += a.knv(h);
        for (int32_t k = h + 1; k < h + a.knv(h); ++k) {
            EXPECT_EQ(a.knv(k), -h);
            EXPECT_EQ(a.kjinb(a.kp(k)), a.kjinb(a.kp(h))) << "front " << h << " spans two blocks";
            EXPECT_EQ(a.klupar(k), 0);
        }
        // A parent is a later head.
        const int32_t parent = a.klupar(h);
        if (parent != 0) {
            EXPECT_GE(parent, h + a.knv(h));
            EXPECT_GE(a.knv(parent), 1);
        }
    }
    EXPECT_EQ(pivots, n);

    // Children lists: every head with a parent among its parent's children.
    int32_t listed = a.kluinf(1) - 1;
    for (int32_t h = 1; h <= n; ++h) {
        for (int32_t c = a.kluinf(h); c < a.kluinf(h + 1); ++c) EXPECT_EQ(a.klupar(a.kluenf(c)), h);
        listed += a.kluinf(h + 1) - a.kluinf(h);
    }
    EXPECT_EQ(listed, n);

    // Each entry of L and U inside the diagonal blocks lies in the lists of
    // its pivot's front; nothing lies above the blocks.
    const auto lu = testing::dense_symbolic_lu(p, a.kp1.view());
    for (int32_t h = 1; h <= n; h += a.knv(h)) {
        const std::vector<int32_t> cols = a.front_list(h, true), rows = a.front_list(h, false);
        for (int32_t i = 0; i < a.knv(h); ++i) {
            EXPECT_EQ(cols[static_cast<std::size_t>(i)], h + i);
            EXPECT_EQ(rows[static_cast<std::size_t>(i)], h + i);
        }
        const std::set<int32_t> col_set(cols.begin(), cols.end()), row_set(rows.begin(), rows.end());
        EXPECT_EQ(col_set.size(), cols.size());
        EXPECT_EQ(row_set.size(), rows.size());
        for (int32_t k = h; k < h + a.knv(h); ++k) {
            const int32_t block = a.kjinb(a.kp(k));
            for (int32_t j = k + 1; j <= n; ++j) {
                const bool same_block = a.kjinb(a.kp(j)) == block;
                const auto sk = static_cast<std::size_t>(k), sj = static_cast<std::size_t>(j);
                if (lu[sk][sj]) {
                    EXPECT_TRUE(same_block) << "U(" << k << "," << j << ") above the blocks";
                    EXPECT_TRUE(col_set.count(j)) << "U(" << k << "," << j << ") not in front " << h;
                }
                if (lu[sj][sk] && same_block) {
                    EXPECT_TRUE(row_set.count(j)) << "L(" << j << "," << k << ") not in front " << h;
                }
            }
        }
    }

    // Work space: link lists, then the front lists, then the numeric part.
    EXPECT_EQ(a.kaptn(1), 1);
    EXPECT_EQ(a.klptn(1), a.kaptn(n + 1));
    EXPECT_EQ(a.ku0ptn(n + 1), a.kl0ptn(1));
    const int64_t used = a.kl0ptn(n + 1) - 1 + a.klptn(n + 1) - 1;
    EXPECT_EQ(stat_fac::taille_i, stat_fac::info(4) + stat_fac::info(5));
    EXPECT_EQ(stat_fac::totspace_i, used + stat_fac::taille_i);
    EXPECT_EQ(a.kbicn.size(), stat_fac::totspace_i);
    EXPECT_EQ(stat_fac::totspace_r, stat_fac::info(8));
    EXPECT_FALSE(def_type_symbolique::graphe.allocated());
}

TEST_F(LuSymbolic, InvariantsHoldOnEveryKindOfPattern) {
    struct Case {
        std::string name;
        Pattern p;
    };
    std::vector<Case> cases = {
        {"diagonal", testing::diagonal_pattern(9)}, {"tridiagonal", testing::tridiagonal_pattern(25)},
        {"arrow", testing::arrow_pattern(20)},      {"dense", testing::dense_pattern(12)},
        {"2D grid", testing::grid_pattern(9, 7)},   {"3D grid", testing::grid_pattern(4, 4, 4)},
        {"one vertex", testing::dense_pattern(1)},
    };
    for (unsigned seed = 1; seed <= 30; ++seed) {
        const int32_t n = 10 + static_cast<int32_t>((seed * 7) % 50);
        const double density = (seed % 3 == 0 ? 1.5 : (seed % 3 == 1 ? 3.0 : 6.0)) / n;
        cases.push_back({"random " + std::to_string(seed), testing::random_pattern(n, density, seed)});
    }
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        NsAnalysis a(c.p);
        a.run();
        expect_valid_symbolic(c.p, a);
    }
}

TEST_F(LuSymbolic, ADenseBlockIsOneFrontWithTheSpaceOfOneFrontalMatrix) {
    const int32_t n = 15;
    for (int32_t iio : {0, 1}) {
        types::iio = iio;
        NsAnalysis a(testing::dense_pattern(n));
        a.run();
        ASSERT_EQ(a.knv(1), n);
        EXPECT_EQ(a.kluinf(1), n + 1); // every pivot has parent 0
        auto &info = stat_fac::info;
        EXPECT_EQ(info(1), iio == 0 ? n * n : 0);
        EXPECT_EQ(info(2), 0);
        EXPECT_EQ(info(3), n * n);
        EXPECT_EQ(info(4), 0);
        EXPECT_EQ(info(5), 2 * n);
        EXPECT_EQ(info(9), 2 * n);
        EXPECT_EQ(info(8), iio == 0 ? 2 * n * n : n * n * 115 / 100);
        // Every link list is empty.
        EXPECT_EQ(a.kl0ptn(n + 1), 1);
    }
}

TEST_F(LuSymbolic, EmptyAndSingleEquationMatrices) {
    NsAnalysis empty(Pattern(0));
    empty.run();
    EXPECT_EQ(empty.ku0ptn(1), 1);
    EXPECT_EQ(empty.kl0ptn(1), 1);
    EXPECT_EQ(empty.kluinf(1), 1);
    for (int32_t w = 1; w <= 9; ++w) EXPECT_EQ(stat_fac::info(w), 0);

    NsAnalysis one(testing::dense_pattern(1));
    one.run();
    EXPECT_EQ(one.knv(1), 1);
    EXPECT_EQ(one.klupar(1), 0);
    EXPECT_EQ(one.kluinf(1), 2);
    EXPECT_EQ(one.kluinf(2), 2);
}

TEST_F(LuSymbolic, SpaceFiguresAreCountedIn64Bits) {
    // One front of 50000 pivots: its frontal matrix has 2.5e9 entries.
    const int32_t n = 50000;
    auto &g = def_type_symbolique::graphe;
    g.allocate(n);
    g(1).n_cols = g(1).n_rows = n;
    g(1).first_col = g(1).first_row = n + 1;
    FArray<int32_t> knv(n), klupar(n), kluenf(n), kluinf(n + 1);
    knv(1) = n;
    for (int32_t k = 2; k <= n; ++k) knv(k) = -1;
    FArray<int64_t> info(9);
    types::iio = 0;
    comp_space2g(n, klupar.view(), kluenf.view(), kluinf.view(), knv.view(), info.view());
    EXPECT_EQ(info(3), int64_t(n) * n);
    EXPECT_EQ(info(1), int64_t(n) * n);
    EXPECT_EQ(info(8), 2 * int64_t(n) * n);
    types::iio = 1;
    comp_space2g(n, klupar.view(), kluenf.view(), kluinf.view(), knv.view(), info.view());
    EXPECT_EQ(info(8), int64_t(n) * n * 115 / 100);
}

TEST_F(LuSymbolic, LinkRegionsTooSmallForTheCompletionGrow) {
    // Random patterns of 30 to 59 equations, one to three entries a row
    // on average: in a few of them (seeds 35 and 275 among these) the link
    // completion needs more room in a region than the slots of the
    // analysis give.
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(seed);
        const int32_t n = 30 + static_cast<int32_t>(seed % 30);
        const Pattern p = testing::random_pattern(n, (1.0 + seed % 3) / n, seed);
        NsAnalysis a(p);
        a.run();
        expect_valid_symbolic(p, a);
    }
}

TEST_F(LuSymbolic, AGrownLinkRegionKeepsEveryList) {
    // Three indices; U regions of 2, 1 and 2 places, L regions of 1, 2 and
    // 1 place.  U region 2 grows by 3: every later region moves up by 3.
    FArray<int64_t> ku0ptn{1, 3, 4, 6}, kl0ptn{6, 7, 9, 10};
    FArray<int64_t> udeb{1, 3, 5}, ufin{2, 3, 5}, ldeb{6, 8, 9}, lfin{6, 8, 8};
    FArray<int32_t> kbicn{11, 12, 21, 30, 31, 41, 50, 51, 60};
    grow_link_region(3, 2, 3, Side::U, kbicn, ku0ptn.view(), kl0ptn.view(), udeb.view(), ufin.view(), ldeb.view(),
                     lfin.view());
    EXPECT_GE(kbicn.size(), 12);
    EXPECT_EQ(std::vector<int64_t>(ku0ptn.data(), ku0ptn.data() + 4), (std::vector<int64_t>{1, 3, 7, 9}));
    EXPECT_EQ(std::vector<int64_t>(kl0ptn.data(), kl0ptn.data() + 4), (std::vector<int64_t>{9, 10, 12, 13}));
    EXPECT_EQ(udeb(2), 3);
    EXPECT_EQ(ufin(2), 3);
    EXPECT_EQ(udeb(3), 8);
    EXPECT_EQ(ufin(3), 8);
    EXPECT_EQ(ldeb(1), 9);
    EXPECT_EQ(lfin(1), 9);
    EXPECT_EQ(ldeb(2), 11);
    EXPECT_EQ(lfin(2), 11);
    EXPECT_EQ(ldeb(3), 12);
    EXPECT_EQ(lfin(3), 11);
    const std::vector<int32_t> moved(kbicn.data(), kbicn.data() + 12);
    EXPECT_EQ(moved, (std::vector<int32_t>{11, 12, 21, 0, 0, 0, 30, 31, 41, 50, 51, 60}));
    // Region 2 of the L side grows by 1: the U side stays.
    grow_link_region(3, 2, 1, Side::L, kbicn, ku0ptn.view(), kl0ptn.view(), udeb.view(), ufin.view(), ldeb.view(),
                     lfin.view());
    EXPECT_EQ(ku0ptn(3), 7);
    EXPECT_EQ(kl0ptn(3), 13);
    EXPECT_EQ(kl0ptn(4), 14);
    EXPECT_EQ(ldeb(3), 13);
    EXPECT_EQ(lfin(3), 12);
    EXPECT_EQ(kbicn(11), 51);
    EXPECT_EQ(kbicn(13), 60);
}

TEST_F(LuSymbolic, AFullLinkRegionStopsUpdateLiais3WithoutWritingPastIt) {
    // Front 1 with active columns 2 and 3; column 3's region (one slot at
    // position 2) is already full.
    auto &g = def_type_symbolique::graphe;
    g.allocate(3);
    g(1).col_list = FArray<int32_t>{1, 2, 3};
    g(1).n_cols = 3;
    g(1).first_col = 2;
    FArray<int64_t> ptr{1, 1, 2, 3}, fin{0, 0, 2};
    FArray<int32_t> kbicn{7, 8, 9};
    const int status =
        testing::exit_status_of([&] { update_liais3(1, fin.view(), ptr.view(), kbicn.view(), Side::U); });
    EXPECT_EQ(status, 1);
    EXPECT_NE(screen().find(" AJOUT DE LIAISON IMPOSSIBLE DANS UPDATE_LIAISON3"), std::string::npos);
    EXPECT_EQ(kbicn(3), 9); // the next region is untouched
}

TEST_F(LuSymbolic, ReductionMovesFrontsReachedThroughOthersToTheRedundantPart) {
    // Link list of index 5 at positions 4..6: fronts 1, 2, 3 (increasing);
    // front 3's kept list holds 2 (positions 2..2), front 2's holds 1
    // (position 1): only 3 stays kept, 1 and 2 are reached through it.
    FArray<int32_t> kbicn{1, 2, 0, 1, 2, 3}, knv{1, 1, 1, 1, 1}, mark(5), aside(5);
    FArray<int64_t> ptr{1, 1, 2, 3, 4, 7}, deb{1, 1, 2, 3, 4}, fin{0, 1, 2, 2, 6}, stack(10);
    reduc2(5, kbicn.view(), ptr.view(), deb.view(), fin.view(), mark.view(), 10, knv.view(), 1, stack.view(),
           aside.view());
    EXPECT_EQ(deb(5), 6);
    EXPECT_EQ(kbicn(6), 3);
    EXPECT_EQ(ptr(5), 4);
    EXPECT_EQ(kbicn(4), 1);
    EXPECT_EQ(kbicn(5), 2);

    // The same front twice is kept once; with the bound m = 3 the walk does
    // not descend to fronts below it, and 2 stays kept.
    FArray<int32_t> twice{1, 2, 0, 2, 3, 3};
    FArray<int64_t> ptr2{1, 1, 2, 3, 4, 7}, deb2{1, 1, 2, 3, 4}, fin2{0, 1, 2, 2, 6};
    reduc2(5, twice.view(), ptr2.view(), deb2.view(), fin2.view(), mark.view(), 20, knv.view(), 3, stack.view(),
           aside.view());
    EXPECT_EQ(deb2(5), 5);
    EXPECT_EQ(ptr2(5), 5);
    EXPECT_EQ(twice(5), 2);
    EXPECT_EQ(twice(6), 3);
}

TEST_F(LuSymbolic, ScopedWalksGiveTheListsOfPlainWalks) {
    // Link lists, fronts, tree, records and space figures of `symbolique`
    // against the plain reduction, on patterns whose link graphs are deep,
    // wide, split or empty in places.
    struct Case {
        std::string name;
        Pattern p;
    };
    std::vector<Case> cases;
    // Two lower and one upper co-diagonals, with holes.
    Pattern band(60);
    for (int32_t i = 1; i <= 60; ++i) {
        if (i > 1) band.add(i, i - 1);
        if (i > 2 && i % 4 != 0) band.add(i, i - 2);
        if (i < 60 && i % 3 != 0) band.add(i, i + 1);
    }
    cases.push_back({"band", band});
    // Rows 1 .. 10 and columns 31 .. 40 hold their diagonal only.
    Pattern empty = testing::random_pattern(40, 3.0 / 40, 7);
    std::erase_if(empty.entries, [](const auto &e) {
        return e.first != e.second && (e.first <= 10 || e.second > 30);
    });
    cases.push_back({"empty rows and columns", empty});
    // Two random parts and isolated equations with no coupling between them.
    Pattern split(70);
    const Pattern a = testing::random_pattern(30, 3.0 / 30, 11), b = testing::random_pattern(30, 2.0 / 30, 12);
    for (auto [r, c] : a.entries) split.add(r, c);
    for (auto [r, c] : b.entries) split.add(35 + r, 35 + c);
    cases.push_back({"disconnected", split});
    // A 27-point grid without a fifth of its couplings, each direction
    // dropped on its own.
    Pattern grid = testing::grid_pattern(6, 5, 5);
    std::mt19937 gen(5);
    std::bernoulli_distribution drop(0.2);
    std::erase_if(grid.entries, [&](const auto &e) { return e.first != e.second && drop(gen); });
    cases.push_back({"3D grid", grid});
    for (unsigned seed = 1; seed <= 60; ++seed) {
        const int32_t n = 20 + static_cast<int32_t>((seed * 37) % 180);
        const double density = (1.0 + seed % 4) / n;
        cases.push_back({"random " + std::to_string(seed), testing::random_pattern(n, density, seed)});
    }
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        NsAnalysis a(c.p);
        a.order();
        const SymbolicResult plain = symbolic_result(a, true), scoped = symbolic_result(a, false);
        EXPECT_TRUE(plain == scoped);
        EXPECT_EQ(plain.links, scoped.links);
        EXPECT_EQ(plain.klupar, scoped.klupar);
    }
}

TEST_F(LuSymbolic, TheLinkForestOpensTheAncestorsOfAListsEntries) {
    // Heads 1 .. 6; kept lists (U | L): 3: 1 | 2, 4: - | 3, 5: - | -,
    // 6: 4 | 5.  Forest: 1 and 2 under 3, 3 under 4, 4 and 5 under 6.
    FArray<int32_t> kbicn{1, 2, 3, 4, 5}, knv{1, 1, 1, 1, 1, 1};
    LinkForest forest(6);
    forest.add_head(3, kbicn.view(), 1, 1, 2, 2);
    forest.add_head(4, kbicn.view(), 1, 0, 3, 3);
    forest.add_head(5, kbicn.view(), 1, 0, 1, 0);
    forest.add_head(6, kbicn.view(), 4, 4, 5, 5);
    // Entries 2 and 5: 2, 3, 4, 6 and 5 open, 1 closed.
    FArray<int32_t> entries{2, 5};
    forest.open_ancestors(7, entries.view(), knv.view(), 1, 2);
    for (int32_t g = 1; g <= 6; ++g) EXPECT_EQ(forest.enterable(g), g != 1) << g;
    // A new pass closes what the last one opened; a merged pivot stands for
    // its head.
    knv(2) = -1;
    FArray<int32_t> merged{2};
    forest.open_ancestors(8, merged.view(), knv.view(), 1, 1);
    for (int32_t g = 1; g <= 6; ++g) EXPECT_EQ(forest.enterable(g), g == 1 || g == 3 || g == 4 || g == 6) << g;
}

} // namespace
} // namespace voran
