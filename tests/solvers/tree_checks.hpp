// Checks shared by the ordering and tree tests: the elimination order is a
// permutation with a consistent inverse, fronts are post-ordered with their
// pivots consecutive, and each front's order equals the column count of the
// exact symbolic Cholesky factor (computed here by brute force) of its first
// pivot, the front's columns nesting one inside the next.
#pragma once

#include "kernel/array.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace voran::testing {

inline void expect_permutation(int32_t n, FView<int32_t> kp, FView<int32_t> kp1) {
    std::vector<int> seen(static_cast<std::size_t>(n) + 1, 0);
    for (int32_t i = 1; i <= n; ++i) {
        ASSERT_GE(kp(i), 1);
        ASSERT_LE(kp(i), n);
        EXPECT_EQ(seen[static_cast<std::size_t>(kp(i))]++, 0) << "equation placed twice";
        EXPECT_EQ(kp1(kp(i)), i);
    }
}

// Structure of column j (positions) of the Cholesky factor of the pattern in
// the order kp: the set of later positions coupled after elimination.
inline std::vector<std::set<int32_t>> symbolic_factor(int32_t n, const std::set<std::pair<int32_t, int32_t>> &pairs,
                                                      FView<int32_t> kp1) {
    std::vector<std::set<int32_t>> col(static_cast<std::size_t>(n) + 1);
    for (auto [a, b] : pairs) {
        const int32_t pa = kp1(a), pb = kp1(b);
        if (pa < pb) col[static_cast<std::size_t>(pa)].insert(pb);
    }
    for (int32_t j = 1; j <= n; ++j) {
        auto &c = col[static_cast<std::size_t>(j)];
        if (c.empty()) continue;
        const int32_t parent = *c.begin();
        for (int32_t r : c)
            if (r != parent) col[static_cast<std::size_t>(parent)].insert(r);
    }
    return col;
}

// The fronts of a multifrontal tree: each front eliminates kne(k)
// consecutive positions; its rows outside its pivots (its contribution
// block) are the union of the exact factor columns of its pivots, and its
// order (knv at its last pivot) is its pivots plus those rows.  The parent
// of a front is the front of its first contribution row, and because of the
// post-order it is the next front that takes children from the stack.
inline void expect_valid_fronts(int32_t n, const std::set<std::pair<int32_t, int32_t>> &pairs, int32_t nphase,
                                FView<int32_t> kp, FView<int32_t> kp1, FView<int32_t> kna, FView<int32_t> kne,
                                FView<int32_t> knv) {
    expect_permutation(n, kp, kp1);
    int64_t sum = 0;
    for (int32_t k = 1; k <= nphase; ++k) sum += kne(k);
    ASSERT_EQ(sum, n) << "pivots per front must sum to n";
    auto col = symbolic_factor(n, pairs, kp1);
    std::vector<int32_t> front_of(static_cast<std::size_t>(n) + 1);
    int32_t first = 1;
    for (int32_t k = 1; k <= nphase; ++k) {
        for (int32_t p = first; p < first + kne(k); ++p) front_of[static_cast<std::size_t>(p)] = k;
        first += kne(k);
    }
    std::vector<std::set<int32_t>> rows_of(static_cast<std::size_t>(nphase) + 1);
    std::vector<int32_t> stack;
    first = 1;
    for (int32_t k = 1; k <= nphase; ++k) {
        const int32_t last = first + kne(k) - 1;
        std::set<int32_t> rows;
        for (int32_t p = first; p <= last; ++p)
            for (int32_t r : col[static_cast<std::size_t>(p)])
                if (r > last) rows.insert(r);
        for (int32_t p = first; p < last; ++p) EXPECT_LT(knv(kp(p)), 1);
        EXPECT_EQ(knv(kp(last)), kne(k) + static_cast<int32_t>(rows.size())) << "order of front " << k;
        ASSERT_GE(static_cast<int32_t>(stack.size()), kna(k)) << "front " << k;
        for (int32_t c = 0; c < kna(k); ++c) {
            const int32_t child = stack.back();
            stack.pop_back();
            const auto &crows = rows_of[static_cast<std::size_t>(child)];
            ASSERT_FALSE(crows.empty());
            EXPECT_EQ(front_of[static_cast<std::size_t>(*crows.begin())], k) << "parent of front " << child;
            for (int32_t r : crows) EXPECT_TRUE(r <= last || rows.count(r)) << "child rows outside the parent front";
        }
        rows_of[static_cast<std::size_t>(k)] = rows;
        stack.push_back(k);
        first = last + 1;
    }
    // What is left are the roots: fronts without a contribution block.
    for (int32_t r : stack) EXPECT_TRUE(rows_of[static_cast<std::size_t>(r)].empty()) << "front " << r;
}

} // namespace voran::testing
