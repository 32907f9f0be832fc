/*
 * Exercises a ranking routine, an integer sort, a random generator with its clock seeding, and a
 * few scalar step functions. The ranking tests share one helper that supplies the work arrays and
 * returns the ranks. Fixed cases pin exact results, while crowded or non-finite input is held to
 * weaker properties that do not depend on how ties are broken. The generator tests treat the three
 * state words as digits of one 36-bit number in base 4096.
 */
#include "fe/sorting_random.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace voran {
namespace {

std::vector<int32_t> ranks_of(std::vector<float> x) {
    const int32_t n = static_cast<int32_t>(x.size());
    std::vector<int32_t> rank(n + 1, -7), w1(n + 1), w2(n + 2), w3(n + 1);
    tricrs(FView<float>(x.data(), n), n, FView<int32_t>(rank.data(), n), FView<int32_t>(w1.data(), n),
           FView<int32_t>(w2.data(), n + 1), FView<int32_t>(w3.data(), n));
    rank.resize(n);
    return rank;
}

TEST(Tricrs, RanksOfTheWorkedCases) {
    struct Row {
        std::vector<float> x;
        std::vector<int32_t> rank;
    };
    // rank[i] is the place of x[i] in increasing order. Equal values get distinct ranks, but not
    // always in input order: of the two 1.0 in the fourth row the later one comes first.
    const Row rows[] = {
        {{5.0f}, {1}},
        {{2.0f, 2.0f, 2.0f}, {1, 2, 3}},
        {{4.0f, 1.0f, 3.0f, 2.0f, 0.0f}, {5, 2, 4, 3, 1}},   // one value per bucket
        {{3.0f, 1.0f, 2.0f, 1.0f}, {4, 2, 3, 1}},             // element 4 entered the tree first
        {{0.5f, 0.1f, 0.11f, 0.12f, 9.0f, 0.13f}, {5, 1, 2, 3, 6, 4}},
    };
    for (const Row &r : rows) EXPECT_EQ(ranks_of(r.x), r.rank);
}

TEST(Tricrs, ManyCrowdedValuesGiveAPermutationInOrder) {
    std::vector<float> x;
    for (int i = 0; i < 200; ++i) x.push_back(static_cast<float>((i * 37) % 101) * (i % 3 == 0 ? 1e-3f : 1.0f));
    const auto rank = ranks_of(x);
    std::vector<int32_t> seen(x.size() + 1, 0);
    for (std::size_t i = 0; i < x.size(); ++i) {
        ASSERT_GE(rank[i], 1);
        ASSERT_LE(rank[i], static_cast<int32_t>(x.size()));
        seen[rank[i]]++;
        // Only strict inequalities are checked, so repeated values among the 200 may be ranked
        // either way; seen then shows that no rank is used twice or left out.
        for (std::size_t j = 0; j < x.size(); ++j)
            if (x[i] < x[j]) {
                ASSERT_LT(rank[i], rank[j]);
            }
    }
    for (std::size_t k = 1; k <= x.size(); ++k) EXPECT_EQ(seen[k], 1);
}

TEST(Tricrs, NotANumberAndHugeValuesStayInsideTheWorkArrays) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Only a permutation is asked for, since a NaN has no place in the order. In the third list
    // the range 3e38 - (-3e38) overflows a float.
    for (const auto &x : {std::vector<float>{1.0f, nan, 2.0f, 0.5f}, std::vector<float>{1.0f, inf, -inf, 0.0f},
                          std::vector<float>{3e38f, -3e38f, 1.0f, 1.0f}}) {
        const auto rank = ranks_of(x);
        std::vector<int32_t> seen(x.size() + 1, 0);
        for (int32_t r : rank) {
            ASSERT_GE(r, 1);
            ASSERT_LE(r, static_cast<int32_t>(x.size()));
            seen[r]++;
        }
        for (std::size_t k = 1; k <= x.size(); ++k) EXPECT_EQ(seen[k], 1);
    }
}

TEST(Trint, SortsACopy) {
    std::vector<int32_t> ia{4, -1, 7, 4, 0}, ib(5);
    trint(FView<int32_t>(ia.data(), 5), FView<int32_t>(ib.data(), 5), 5);
    EXPECT_EQ(ib, (std::vector<int32_t>{-1, 0, 4, 4, 7}));
    EXPECT_EQ(ia, (std::vector<int32_t>{4, -1, 7, 4, 0}));
    std::vector<int32_t> one{9}, out{0};
    trint(FView<int32_t>(one.data(), 1), FView<int32_t>(out.data(), 1), 1);
    EXPECT_EQ(out[0], 9);
}

TEST(Random, StatesAndValuesOfTheGenerator) {
    struct Row {
        std::vector<int32_t> in, out;
        float r;
    };
    // State 0, 0, 1 is the number 1, so one step returns the multiplier itself: 3823 x 2^24 + 4006
    // x 2^12 + 2903 = 64155708247. State 0 stays 0. A negative r marks a row without a stored
    // value.
    const Row rows[] = {
        {{0, 0, 0}, {0, 0, 0}, 0.0f},
        {{0, 0, 1}, {3823, 4006, 2903}, static_cast<float>(0.933588445186615)},
        {{3823, 4006, 2903}, {1604, 3805, 1937}, -1.0f},
    };
    for (const Row &row : rows) {
        std::vector<int32_t> s = row.in;
        float r = -5.0f;
        random(FView<int32_t>(s.data(), 3), r);
        EXPECT_EQ(s, row.out);
        if (row.r >= 0.0f) {
            EXPECT_EQ(r, row.r);
        }
        // x / 2^36 rounded to 4 bytes.
        EXPECT_EQ(r, static_cast<float>((s[0] * 16777216.0 + s[1] * 4096.0 + s[2]) / 68719476736.0));
    }
}

TEST(Random, TopOfTheRangeRoundsToOne) {
    // The states that step to (4095, 4095, s3): the multiplier is odd, so
    // search the predecessor of the wanted state by inverting it modulo 2^36.
    const int64_t a = 64155708247LL, m = int64_t{1} << 36;
    using U = unsigned __int128;
    // 1 is correct modulo 2 and a step doubles the correct low bits, so six steps already pass the
    // 36 needed. The products reach 72 bits, hence the 128-bit type.
    U inv = 1; // Newton iteration for the inverse of an odd number mod 2^k
    for (int i = 0; i < 7; ++i) inv = inv * ((2 + U(m) - (U(a) * inv) % U(m)) % U(m)) % U(m);
    // 2048 gives 1 - 2^-25, halfway between 1 - 2^-24 and 1, and the tie rounds to 1.0; 2047 lies
    // just below and rounds down. A caller must expect r = 1.0.
    for (int32_t s3 : {2048, 2047}) {
        const int64_t target = (int64_t{4095} << 24) + (int64_t{4095} << 12) + s3;
        const int64_t prev = static_cast<int64_t>((U(target) * inv) % m);
        std::vector<int32_t> s{static_cast<int32_t>(prev >> 24), static_cast<int32_t>((prev >> 12) & 4095),
                               static_cast<int32_t>(prev & 4095)};
        float r = 0.0f;
        random(FView<int32_t>(s.data(), 3), r);
        ASSERT_EQ(s, (std::vector<int32_t>{4095, 4095, s3}));
        EXPECT_EQ(static_cast<double>(r), s3 == 2048 ? 1.0 : 0.9999999403953552);
    }
}

// Any second of hour 0 gets its last digit from the milliseconds: the two
// zero low digits of the clock would hold every draw on 4096 values.
TEST(Randmz, SeedsFromTheClockAndNeverToTwoZeroLowDigits) {
    struct Row {
        int32_t hour, minute, second, millis;
        std::vector<int32_t> state;
    };
    // The digits are minute x second, hour, and hour x second: 20 x 30 = 600, 10, 10 x 30 = 300.
    // In hour 0 the last one is millis + 1; the 1 avoids the all-zero state, which the generator
    // never leaves.
    const Row rows[] = {
        {10, 20, 30, 0, {600, 10, 300}},
        {5, 7, 0, 0, {0, 5, 0}},
        {0, 13, 0, 250, {0, 0, 251}},
        {0, 17, 31, 250, {527, 0, 251}},
        {0, 0, 0, 0, {0, 0, 1}},
    };
    for (const Row &row : rows) {
        DateRecord now;
        now.hour = row.hour;
        now.minute = row.minute;
        now.second = row.second;
        now.millis = row.millis;
        std::vector<int32_t> s(3, -1);
        randmz_seed(now, FView<int32_t>(s.data(), 3));
        EXPECT_EQ(s, row.state);
    }
}

TEST(ScalarHelpers, ThresholdsAndSteps) {
    EXPECT_EQ(dbtosngl(1e-38), 0.0);
    EXPECT_EQ(dbtosngl(-1e-37), -1e-37);
    EXPECT_EQ(dbtosngl(1e-36), 1e-36);
    EXPECT_EQ(hside(0.0), 1.0);
    EXPECT_EQ(hside(-1e-300), 0.0);
    EXPECT_EQ(hside1(0.0), 1.0);
    // The value below zero is the 4-byte 0.01 widened to a double, so it differs from 0.01.
    EXPECT_EQ(hside1(-1e-300), 0.009999999776482582);
}

} // namespace
} // namespace voran
