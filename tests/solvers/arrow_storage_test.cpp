/*
 * Checks the symbolic counts of fac_symb_aat and the arrow storage built by perm_mat against
 * brute-force results. Random patterns first go through block_triangular_order, whose permutation,
 * block numbers and graph are then handed to perm_mat. Entries inside a diagonal block must end in
 * the arrows, those below the blocks in hors_bloc::coefs_hb. The stat_fac and hors_bloc records
 * are shared state, set up before the calls rather than passed to them.
 */
#include "solvers/arrow_storage.hpp"

#include "records/solvers.hpp"
#include "tests/solvers/unsymmetric_patterns.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace voran {
namespace {

class ArrowStorage : public testing::Sandbox {};

// Column counts of the symbolic Cholesky factor of a symmetric graph, by
// brute force: c(v) = the columns i < v whose structure holds v.
std::vector<int64_t> cholesky_counts(int32_t n, const std::vector<std::set<int32_t>> &upper) {
    std::vector<std::set<int32_t>> col = upper;
    std::vector<int64_t> c(static_cast<std::size_t>(n) + 1, 0);
    for (int32_t i = 1; i <= n; ++i) {
        // The parent is greater than i, so the inserts below go to another set and s stays valid
        // while it is walked. When column i is reached, the earlier columns have already added
        // their fill to it.
        const auto &s = col[static_cast<std::size_t>(i)];
        for (int32_t v : s) c[static_cast<std::size_t>(v)] += 1;
        if (s.empty()) continue;
        // The smallest row is the parent in the elimination tree, and the other rows pass to it as
        // fill. With upper(1) = {2, 3} and nothing else, 3 enters column 2, so c(2) = 1 and c(3) =
        // 2.
        const int32_t parent = *s.begin();
        for (int32_t v : s)
            if (v != parent) col[static_cast<std::size_t>(parent)].insert(v);
    }
    return c;
}

TEST_F(ArrowStorage, SymbolicCountEqualsTheCholeskyFactorAlsoWhenListsMustBeCompacted) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 gen(seed);
        const int32_t n = 2 + static_cast<int32_t>(seed % 40);
        std::bernoulli_distribution edge(2.5 / n);
        std::vector<std::set<int32_t>> upper(static_cast<std::size_t>(n) + 1);
        int64_t used = 0;
        for (int32_t i = 1; i <= n; ++i)
            for (int32_t j = i + 1; j <= n; ++j)
                if (edge(gen)) {
                    upper[static_cast<std::size_t>(i)].insert(j);
                    ++used;
                }
        const auto expected = cholesky_counts(n, upper);
        // Room: plenty, or just the input lists plus one place.
        for (int64_t room : {4 * used + 2 * n + 1, used + 1}) {
            // The lists are rebuilt for each room, so the second run does not depend on what the
            // first one left in its arrays.
            FArray<int64_t> ptr(n + 1), cnt(n + 1);
            FArray<int32_t> ind(room);
            int64_t q = 1;
            for (int32_t i = 1; i <= n; ++i) {
                ptr(i) = q;
                for (int32_t v : upper[static_cast<std::size_t>(i)]) ind(q++) = v;
            }
            ptr(n + 1) = q;
            fac_symb_aat(n, ptr.view(), ind.view(), room, used + 1, cnt.view());
            // Counts sit one place up, cnt(v + 1) for column v, which leaves cnt(1) at 0.
            EXPECT_EQ(cnt(1), 0);
            for (int32_t v = 1; v <= n; ++v) EXPECT_EQ(cnt(v + 1), expected[static_cast<std::size_t>(v)]) << v;
        }
    }
}

// A random pattern of several strongly connected blocks with entries below
// them, each value telling its row and column.
testing::NsAnalysis ordered_pattern(const testing::Pattern &p) {
    testing::NsAnalysis a(p);
    // With fewer than 1000 equations a value names a single entry, for example 7012 for row 7,
    // column 12, so a misplaced value shows up after the permutation.
    for (int32_t c = 1; c <= p.n; ++c)
        for (int64_t q = a.colptr(c); q < a.colptr(c + 1); ++q) a.vals(q) = 1000.0 * a.rowind(q) + c;
    stat_fac::nnz = a.nz;
    hors_bloc::coefs_hb.allocate(p.n);
    block_triangular_order(p.n, a.nz, a.colptr.view(), a.rowind.view(), a.vals.view(), nullptr, a.kpbloc.view(),
                           a.kqblo.view(), a.kq1blo.view(), a.kjinb.view(), a.kj2bin.view(), a.kp.view(), a.kp1.view(),
                           a.kajsup.view(), a.kajinf.view(), a.kaicn.view(), a.kbjcn.view(), a.kbicn.view());
    return a;
}

// The count is passed apart from a.nz so that a test can give another one. The permutation and the
// block numbers in a must be set before this call.
void arrow_mode(testing::NsAnalysis &a, int64_t nz) {
    perm_mat(a.n, nz, a.kp1.view(), a.colptr.view(), a.rowind.view(), a.kajsup.view(), a.kajinf.view(), a.kaicn.view(),
             a.vals.view(), a.kbjcn.view(), a.kbicn.view(), a.kjinb.view(), a.vaaval.view(), a.ku0ptn.view(),
             a.kl0ptn.view());
}

TEST_F(ArrowStorage, ArrowsHoldTheBlocksOfThePermutedMatrixAndReferToTheEntriesBelowThem) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        const testing::Pattern p = testing::random_pattern(30, 0.06, seed);
        testing::NsAnalysis a = ordered_pattern(p);
        const int32_t n = p.n;

        // Graph mode left each block's symmetrised graph in ranks: earlier
        // neighbours in increasing order, then the later ones.
        for (int32_t k = 1; k <= n; ++k) {
            // base is the last position before the block of v, so a position minus base is a rank
            // from 1: in a block starting at position 5, position 7 has rank 3.
            const int32_t v = a.kqblo(k), base = a.kpbloc(a.kjinb(v)) - 1;
            std::set<int32_t> below, above;
            for (auto [r, c] : p.entries) {
                // The far end of an entry touching v, or 0 when the entry does not touch it. A
                // diagonal entry gives v itself and is dropped, and the sets merge (r, c) and (c,
                // r) into one neighbour.
                const int32_t other = r == v ? c : (c == v ? r : 0);
                if (other == 0 || other == v || a.kjinb(other) != a.kjinb(v)) continue;
                (a.kq1blo(other) < k ? below : above).insert(a.kq1blo(other) - base);
            }
            std::vector<int32_t> got;
            for (int64_t q = a.kbjcn(k); q < a.kbjcn(k + 1); ++q) got.push_back(a.kbicn(q));
            ASSERT_EQ(got.size(), below.size() + above.size()) << "position " << k;
            // The sizes were asserted equal just before, so the split cannot fall outside got.
            const auto split = got.begin() + static_cast<std::ptrdiff_t>(below.size());
            EXPECT_EQ(std::vector<int32_t>(got.begin(), split), std::vector<int32_t>(below.begin(), below.end()));
            // Later neighbours are compared as a set because their order is not fixed; the size
            // check above already rules out repeats.
            EXPECT_EQ(std::set<int32_t>(split, got.end()), above) << "position " << k;
        }

        arrow_mode(a, a.nz);
        // Expected arrows: row k's columns beyond k in increasing input
        // column, column k's rows from k on, both inside k's block.
        std::map<std::pair<int32_t, int32_t>, double> row_part, col_part;
        std::vector<std::set<int32_t>> upper(static_cast<std::size_t>(n) + 1);
        for (auto [r, c] : p.entries) {
            // The map keys are permuted positions while the values keep the input numbers. A
            // diagonal entry has pr == pc and so goes to col_part.
            const int32_t pr = a.kp1(r), pc = a.kp1(c);
            if (a.kjinb(r) != a.kjinb(c)) continue;
            (pr < pc ? row_part : col_part)[{pr, pc}] = 1000.0 * r + c;
            if (pr != pc) upper[static_cast<std::size_t>(std::min(pr, pc))].insert(std::max(pr, pc));
        }
        int64_t stored = 0;
        for (int32_t k = 1; k <= n; ++k) {
            int32_t last_input_column = 0;
            // Arrow k holds its row part from kajsup(k) up to kajinf(k), then its column part with
            // the diagonal up to kajsup(k + 1). The at() lookups throw on a place that is not
            // expected, which fails the test.
            for (int64_t q = a.kajsup(k); q < a.kajinf(k); ++q) {
                EXPECT_EQ(row_part.at({k, a.kaicn(q)}), a.vaaval(q));
                EXPECT_GT(a.kp(a.kaicn(q)), last_input_column);
                last_input_column = a.kp(a.kaicn(q));
                ++stored;
            }
            for (int64_t q = a.kajinf(k); q < a.kajsup(k + 1); ++q) {
                EXPECT_EQ(col_part.at({a.kaicn(q), k}), a.vaaval(q));
                ++stored;
            }
            // The off-block tail of column kp(k): rows of later blocks.
            const auto &hb = hors_bloc::coefs_hb(k);
            std::set<double> tail, expected_tail;
            for (int64_t q = 1; q <= hb.rows.size(); ++q) {
                EXPECT_GT(a.kjinb(hb.rows(q)), a.kjinb(a.kp(k)));
                EXPECT_EQ(hb.values(q), 1000.0 * hb.rows(q) + a.kp(k));
                tail.insert(hb.values(q));
            }
            for (auto [r, c] : p.entries)
                if (c == a.kp(k) && a.kjinb(r) != a.kjinb(c)) expected_tail.insert(1000.0 * r + c);
            EXPECT_EQ(tail, expected_tail);
        }
        // The lookups only prove that what is stored was expected; the total reveals an entry left
        // out.
        EXPECT_EQ(stored, static_cast<int64_t>(row_part.size() + col_part.size()));

        // Link-list slots from the symbolic Cholesky counts of A + A^T.
        const auto c = cholesky_counts(n, upper);
        // U slots come first and L slots follow: with t the sum of the counts, U starts at 1 and L
        // at t + 1, and column v takes c(v) places in each.
        int64_t t = 0;
        for (int32_t v = 1; v <= n; ++v) t += c[static_cast<std::size_t>(v)];
        EXPECT_EQ(a.ku0ptn(1), 1);
        EXPECT_EQ(a.kl0ptn(1), t + 1);
        for (int32_t v = 1; v <= n; ++v) {
            EXPECT_EQ(a.ku0ptn(v + 1) - a.ku0ptn(v), c[static_cast<std::size_t>(v)]);
            EXPECT_EQ(a.kl0ptn(v + 1) - a.kl0ptn(v), c[static_cast<std::size_t>(v)]);
        }
    }
}

TEST_F(ArrowStorage, DiagonalAndTridiagonalPatterns) {
    // Uncoupled equations: nothing to count, and nz = 0 leaves no room at
    // all; the counts are 0 and nothing stops.
    const int32_t n = 6;
    testing::NsAnalysis d = ordered_pattern(testing::diagonal_pattern(n));
    EXPECT_EQ(stat_fac::num_bloc, n);
    arrow_mode(d, 0);
    for (int32_t k = 1; k <= n; ++k) {
        EXPECT_EQ(d.kajinf(k), d.kajsup(k));         // no U part
        EXPECT_EQ(d.kajsup(k + 1), d.kajinf(k) + 1); // the diagonal alone
        EXPECT_EQ(d.kaicn(d.kajinf(k)), k);
    }
    // With every count at 0 the U part is empty, so the L pointers start at 1 as well.
    for (int32_t k = 1; k <= n + 1; ++k) {
        EXPECT_EQ(d.ku0ptn(k), 1);
        EXPECT_EQ(d.kl0ptn(k), 1);
    }

    // One block in natural order: c(v) = 1 for v = 2..n, T = n - 1.
    const int32_t m = 11;
    testing::NsAnalysis t(testing::tridiagonal_pattern(m));
    // The block order is not computed here: an identity permutation and a single block number
    // replace it, and coefs_hb is sized by hand for the same reason.
    for (int32_t k = 1; k <= m; ++k) {
        t.kp1(k) = k;
        t.kjinb(k) = 1;
    }
    hors_bloc::coefs_hb.allocate(m);
    arrow_mode(t, t.nz);
    // The last U pointer is T + 1, so the left side is 2 T: for m = 11, T = 10 and both sides are
    // 20.
    EXPECT_EQ(2 * t.ku0ptn(m + 1) - 2, 2 * m - 2);
    for (int32_t v = 2; v <= m; ++v) EXPECT_EQ(t.ku0ptn(v + 1) - t.ku0ptn(v), 1);
}

} // namespace
} // namespace voran
