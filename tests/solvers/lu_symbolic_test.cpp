#include "solvers/lu_symbolic.hpp"

#include "records/solvers.hpp"
#include "tests/solvers/unsymmetric_patterns.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace voran {
namespace {

using testing::NsAnalysis;
using testing::Pattern;

class LuSymbolic : public testing::Sandbox {};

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

} // namespace
} // namespace voran
