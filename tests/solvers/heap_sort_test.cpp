/*
 * Checks that heapsort orders the keys in place and fills perm with the position each key had
 * before, on one small example and on random keys compared with std::sort.
 */
#include "solvers/heap_sort.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace voran {
namespace {

TEST(HeapSort, SortsAndReturnsTheOriginalPositions) {
    FArray<int32_t> key{3, 1, 2}, perm(3);
    heapsort(3, key.view(), perm.view());
    EXPECT_EQ(std::vector<int32_t>(key.data(), key.data() + 3), (std::vector<int32_t>{1, 2, 3}));
    // The smallest key, 1, was at position 2, so perm(1) = 2.
    EXPECT_EQ(std::vector<int32_t>(perm.data(), perm.data() + 3), (std::vector<int32_t>{2, 3, 1}));

    std::mt19937 gen(7);
    for (int32_t n : {0, 1, 2, 5, 64, 301}) {
        std::uniform_int_distribution<int32_t> value(-20, 20); // many equal keys
        FArray<int32_t> k(n), p(n);
        for (int32_t i = 1; i <= n; ++i) k(i) = value(gen);
        std::vector<int32_t> before(k.data(), k.data() + n), sorted = before;
        std::sort(sorted.begin(), sorted.end());
        heapsort(n, k.view(), p.view());
        std::vector<int32_t> used(static_cast<std::size_t>(n) + 1, 0);
        for (int32_t i = 1; i <= n; ++i) {
            EXPECT_EQ(k(i), sorted[static_cast<std::size_t>(i - 1)]);
            EXPECT_EQ(before[static_cast<std::size_t>(p(i) - 1)], k(i));
            // With equal keys the check above would accept one position twice; this count makes
            // perm a true permutation.
            EXPECT_EQ(used[static_cast<std::size_t>(p(i))]++, 0);
        }
    }
}

} // namespace
} // namespace voran
