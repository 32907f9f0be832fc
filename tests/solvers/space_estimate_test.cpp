#include "solvers/space_estimate.hpp"

#include "records/solvers.hpp"

#include <gtest/gtest.h>

namespace voran {
namespace {

// Fronts given directly: kp the identity, knv the order at each front's
// last pivot, knb the original column counts.
struct Fronts {
    FArray<int32_t> kna, kne, knv, kp, knb;
    Fronts(int32_t n, std::vector<int32_t> pivots, std::vector<int32_t> orders, std::vector<int32_t> children,
           std::vector<int32_t> counts)
        : kna(n), kne(n), knv(n), kp(n), knb(n) {
        stat_fac::nphase = static_cast<int32_t>(pivots.size());
        int32_t pos = 0;
        for (std::size_t k = 0; k < pivots.size(); ++k) {
            kne(static_cast<int64_t>(k) + 1) = pivots[k];
            kna(static_cast<int64_t>(k) + 1) = children[k];
            pos += pivots[k];
            knv(pos) = orders[k];
        }
        for (int32_t i = 1; i <= n; ++i) {
            kp(i) = i;
            knb(i) = counts[static_cast<std::size_t>(i - 1)];
        }
    }
    void run(int64_t &ti, int64_t &tr, int32_t n) {
        get_reqsp(kna.view(), kne.view(), knv.view(), kp.view(), ti, tr, knb.view(), n);
    }
};

TEST(SpaceEstimate, NoFront) {
    stat_fac::nphase = 0;
    FArray<int32_t> empty(1);
    int64_t ti = 5, tr = 5;
    get_reqsp(empty.view(), empty.view(), empty.view(), empty.view(), ti, tr, empty.view(), 0);
    EXPECT_EQ(ti, 0);
    EXPECT_EQ(tr, 0);
}

TEST(SpaceEstimate, DenseMatrixIsOneFront) {
    const int32_t n = 5;
    const int64_t orig = 15; // n(n + 1)/2 original entries
    for (int32_t cmp : {0, 1}) {
        stat_fac::cmp_data = cmp;
        Fronts f(n, {5}, {5}, {0}, {5, 4, 3, 2, 1});
        int64_t ti = 0, tr = 0;
        f.run(ti, tr, n);
        EXPECT_EQ(tr, orig + n * n + n * (n + 1) / 2);
        EXPECT_EQ(ti, orig + n + (cmp == 0 ? 3 : 2));
    }
}

TEST(SpaceEstimate, DiagonalMatrix) {
    const int32_t n = 6;
    stat_fac::cmp_data = 0;
    Fronts f(n, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1});
    int64_t ti = 0, tr = 0;
    f.run(ti, tr, n);
    EXPECT_EQ(ti, n + 4 * n);
    EXPECT_EQ(tr, n + 2);
}

TEST(SpaceEstimate, ChildBlocksArePoppedByTheirParent) {
    // Two leaves of 1 pivot and order 2 feeding a root of 1 pivot (order 1):
    // original counts 2, 2, 1 (ORIG 5).
    stat_fac::cmp_data = 0;
    Fronts f(3, {1, 1, 1}, {2, 2, 1}, {0, 0, 2}, {2, 2, 1});
    int64_t ti = 0, tr = 0;
    f.run(ti, tr, 3);
    // Reals: front 1: max(before 5, after 4) + 4 + 2 = 11; front 2: before
    // 5 + 1 - 2 = 4, after 3 -> 4 + 4 + 4 = 12; front 3: before 5 + 2 - 4 = 3
    // -> 3 + 1 + 5 = 9.
    EXPECT_EQ(tr, 12);
    // Integers (nothing freed): front 1: max(5, 7) + 4 = 11; front 2:
    // max(7, 9) + 8 = 17; front 3: after 5 + 1 = 6 -> max(9, 6) + 11 = 20.
    EXPECT_EQ(ti, 20);
}

TEST(SpaceEstimate, TwoChildrenWithContributionBlocksAndTheReuseOfConsumedColumns) {
    // Fronts (pivots, order): (2, 4) and (1, 3) feed the root (3, 3);
    // original counts 2 3 1 2 1 1 (ORIG 10), factor integers 6 + 5 + 5.
    struct Case {
        int32_t cmp;
        int64_t ti;
    };
    for (const Case c : {Case{0, 32}, Case{1, 26}}) {
        SCOPED_TRACE(c.cmp);
        stat_fac::cmp_data = c.cmp;
        Fronts f(6, {2, 1, 3}, {4, 3, 3}, {0, 0, 2}, {2, 3, 1, 2, 1, 1});
        int64_t ti = 0, tr = 0;
        f.run(ti, tr, 6);
        // Reals: front 1 max(10, 8) + 16 + 7 = 33; front 2 max(8, 10) + 9 +
        // 10 = 29; the root max(10, 0) + 9 + 16 = 35.
        EXPECT_EQ(tr, 35);
        // Integers without reuse: 13 + 6, 16 + 11, 16 + 16; with reuse of the
        // consumed original rows: 10 + 6, 10 + 11, 10 + 16.
        EXPECT_EQ(ti, c.ti);
        // Without reuse never less than ORIG and every factor record.
        if (c.cmp == 0) {
            EXPECT_GE(ti, 10 + 16);
        }
    }
}

TEST(SpaceEstimate, FrontsBeyondFourByteSizesDoNotWrap) {
    // One front of order 50000: j x j passes 2^31.
    const int32_t n = 50000;
    stat_fac::cmp_data = 1;
    FArray<int32_t> kna(1), kne(1), knv(n), kp(n), knb(n);
    stat_fac::nphase = 1;
    kne(1) = n;
    knv(n) = n;
    for (int32_t i = 1; i <= n; ++i) {
        kp(i) = i;
        knb(i) = 1;
    }
    int64_t ti = 0, tr = 0;
    get_reqsp(kna.view(), kne.view(), knv.view(), kp.view(), ti, tr, knb.view(), n);
    EXPECT_EQ(tr, int64_t{n} + int64_t{n} * n + int64_t{n} * (n + 1) / 2);
}

} // namespace
} // namespace voran
