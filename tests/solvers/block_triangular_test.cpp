/*
 * Checks strongconnect on column-compressed patterns: its blocks must be the strongly connected
 * components, ordered so that entries between blocks fall below the diagonal. A helper compresses
 * the pattern, sizes the outputs and makes the call, and the tests compare the result with a known
 * order or a brute-force reachability table.
 */
#include "solvers/block_triangular.hpp"

#include "tests/solvers/unsymmetric_patterns.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

namespace voran {
namespace {

using testing::Pattern;

struct Components {
    FArray<int32_t> blockptr, order;
    // Starts at -1 because 0 is a valid result, that of an empty pattern.
    int32_t num_bloc = -1;
};

Components components_of(const Pattern &p) {
    FArray<int64_t> colptr;
    FArray<int32_t> rowind;
    p.compressed(colptr, rowind);
    Components c;
    c.blockptr.allocate(p.n + 1);
    // Keeps one place even for n = 0; blockptr has n + 1 places because it also holds the end of
    // the last block.
    c.order.allocate(std::max(p.n, 1));
    strongconnect(p.n, colptr(p.n + 1) - 1, colptr.view(), rowind.view(), c.blockptr.view(), c.order.view(),
                  c.num_bloc);
    return c;
}

TEST(StrongConnect, DiagonalPatternGivesOneBlockPerVertexInReverseOrder) {
    const int32_t n = 7;
    Components c = components_of(testing::diagonal_pattern(n));
    EXPECT_EQ(c.num_bloc, n);
    for (int32_t b = 1; b <= n + 1; ++b) EXPECT_EQ(c.blockptr(b), b);
    for (int32_t k = 1; k <= n; ++k) EXPECT_EQ(c.order(k), n + 1 - k);

    Components empty = components_of(Pattern(0));
    EXPECT_EQ(empty.num_bloc, 0);
    EXPECT_EQ(empty.blockptr(1), 1);
}

TEST(StrongConnect, BlocksAreTheComponentsOfReachabilityAndTheMatrixIsBlockLowerTriangular) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        const int32_t n = 5 + static_cast<int32_t>(seed % 37);
        // Sparse enough to split into many components, dense enough to join some.
        const Pattern p = testing::random_pattern(n, 1.3 / n, seed);
        Components c = components_of(p);
        const auto reach = testing::reachability(p);
        // These are assertions because the loops below index by the block bounds and could leave
        // the arrays if they were wrong.
        ASSERT_EQ(c.blockptr(1), 1);
        ASSERT_EQ(c.blockptr(c.num_bloc + 1), n + 1);
        std::vector<int32_t> block(static_cast<std::size_t>(n) + 1, 0);
        for (int32_t b = 1; b <= c.num_bloc; ++b) {
            ASSERT_LT(c.blockptr(b), c.blockptr(b + 1));
            for (int32_t k = c.blockptr(b); k < c.blockptr(b + 1); ++k) {
                ASSERT_EQ(block[static_cast<std::size_t>(c.order(k))], 0) << "vertex placed twice";
                // 0 marks a vertex not yet placed. The blocks cover places 1 to n and no vertex
                // comes twice, so each vertex gets a block.
                block[static_cast<std::size_t>(c.order(k))] = b;
            }
        }
        for (int32_t u = 1; u <= n; ++u)
            for (int32_t v = 1; v <= n; ++v) {
                const auto su = static_cast<std::size_t>(u), sv = static_cast<std::size_t>(v);
                // A path in one direction only is not enough: such vertices must lie in different
                // blocks.
                const bool same_component = reach[su][sv] && reach[sv][su];
                EXPECT_EQ(block[su] == block[sv], same_component) << u << " " << v;
            }
        // Entry (u, w): an edge w -> u; across blocks it lies below the diagonal.
        for (auto [u, w] : p.entries)
            EXPECT_GE(block[static_cast<std::size_t>(u)], block[static_cast<std::size_t>(w)]) << u << " " << w;
    }
}

} // namespace
} // namespace voran
