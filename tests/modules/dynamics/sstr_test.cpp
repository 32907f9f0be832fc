// Module SSTR: the condensation of a skyline matrix whose internal equations
// are factorised, against the Schur complement Kff - Kfi Kii^-1 Kif and
// ff - Kfi Kii^-1 fi computed densely, on profiles with gaps (internal
// columns starting below row 1, a retained column not reaching the internal
// ones, a retained column not reaching the retained one before it); and the
// packing of the condensed matrix by columns; the cut of a block partition
// before the retained equations, or the move of a boundary that falls among
// them; the move of a load vector from
// degree-of-freedom order to the equation order of the renumbering.
#include "modules/dynamics/sstr.hpp"

#include "fe/crout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace voran {
namespace {

using Dense = std::vector<std::vector<double>>;

// x := A^-1 b by Gaussian elimination (A symmetric positive definite).
std::vector<double> dense_solve(Dense a, std::vector<double> b) {
    const std::size_t n = b.size();
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t i = k + 1; i < n; ++i) {
            const double l = a[i][k] / a[k][k];
            for (std::size_t j = k; j < n; ++j) a[i][j] -= l * a[k][j];
            b[i] -= l * b[k];
        }
    std::vector<double> x(n);
    for (std::size_t i = n; i-- > 0;) {
        double s = b[i];
        for (std::size_t j = i + 1; j < n; ++j) s -= a[i][j] * x[j];
        x[i] = s / a[i][i];
    }
    return x;
}

struct ProfileCase {
    const char *name;
    std::vector<int> top; // first row of each column (1-based)
    int neqi;
};

class CondenseRetained : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(CondenseRetained, GivesTheSchurComplementAndTheCondensedLoad) {
    const ProfileCase &p = GetParam();
    const int neq = static_cast<int>(p.top.size()), neqi = p.neqi, ndlf = neq - neqi;

    // A symmetric, diagonally dominant matrix on the profile.
    Dense a(neq, std::vector<double>(neq, 0.0));
    for (int j = 1; j <= neq; ++j)
        for (int r = p.top[j - 1]; r < j; ++r) a[r - 1][j - 1] = a[j - 1][r - 1] = 0.3 + 0.1 * ((r * 7 + j * 3) % 5);
    for (int i = 0; i < neq; ++i) {
        double s = 0.0;
        for (int j = 0; j < neq; ++j) s += std::fabs(a[i][j]);
        a[i][i] = s + 1.0 + 0.5 * i;
    }
    std::vector<double> f(neq);
    for (int i = 0; i < neq; ++i) f[i] = 1.0 - 0.25 * i;

    FArray<int64_t> kld(neq + 1);
    kld(1) = 1;
    for (int j = 1; j <= neq; ++j) kld(j + 1) = kld(j) + (j - p.top[j - 1]);
    FArray<double> vkgs(std::max<int64_t>(kld(neq + 1) - 1, 1)), vkgd(neq), vfg(neq);
    for (int j = 1; j <= neq; ++j) {
        vkgd(j) = a[j - 1][j - 1];
        vfg(j) = f[j - 1];
        for (int r = p.top[j - 1]; r < j; ++r) vkgs(kld(j + 1) - (j - r)) = a[r - 1][j - 1];
    }
    if (neqi > 0) {
        FArray<int32_t> keb{1, neqi + 1, neq + 1}, kpb{1, 1};
        int32_t ipiv = 1;
        sol0(vkgs.view(), vkgd.view(), vfg.view(), kld.view(), neqi, keb.view(), kpb.view(), 0, 0, 1,
             static_cast<int32_t>(vkgs.size()), 1, 0, ipiv);
    }
    condense_retained(vkgs.view(), vkgd.view(), vfg.view(), kld.view(), neq, neqi);
    FArray<double> packed(int64_t{ndlf} * (ndlf + 1) / 2);
    pack_condensed(vkgs.view(), vkgd.view(), kld.view(), neq, neqi, packed.view());

    // Dense: Kii^-1 Kif column by column, Kii^-1 fi.
    Dense kii(neqi, std::vector<double>(neqi));
    for (int i = 0; i < neqi; ++i)
        for (int j = 0; j < neqi; ++j) kii[i][j] = a[i][j];
    std::vector<double> fi(f.begin(), f.begin() + neqi);
    const std::vector<double> xf = neqi > 0 ? dense_solve(kii, fi) : std::vector<double>{};
    int64_t k = 0;
    for (int c = neqi; c < neq; ++c) {
        std::vector<double> col(neqi);
        for (int i = 0; i < neqi; ++i) col[i] = a[i][c];
        const std::vector<double> x = neqi > 0 ? dense_solve(kii, col) : std::vector<double>{};
        for (int r = neqi; r <= c; ++r) {
            double kc = a[r][c];
            for (int i = 0; i < neqi; ++i) kc -= a[r][i] * x[i];
            EXPECT_NEAR(packed(++k), kc, 1e-12 * std::fabs(a[c][c])) << "row " << r + 1 << " column " << c + 1;
        }
        double fc = f[c];
        for (int i = 0; i < neqi; ++i) fc -= a[c][i] * xf[i];
        EXPECT_NEAR(vfg(c + 1), fc, 1e-12) << "equation " << c + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, CondenseRetained,
    ::testing::Values(ProfileCase{"Full", {1, 1, 1, 1, 1, 1}, 4},
                      ProfileCase{"GapsAndALateRetainedColumn", {1, 1, 2, 1, 3, 6}, 4},
                      ProfileCase{"RetainedColumnsBelowTheRetainedBlock", {1, 1, 2, 3, 2, 4, 7}, 4},
                      ProfileCase{"NoInternalEquation", {1, 1, 2}, 0},
                      ProfileCase{"OneRetained", {1, 1, 2, 3}, 3}),
    [](const ::testing::TestParamInfo<ProfileCase> &i) { return std::string(i.param.name); });

struct PartitionCase {
    const char *name;
    std::vector<int32_t> keb, kpb; // NB + 1 and NB entries
    int32_t neqi;
    int32_t spanned;               // blocks the retained equations span
    std::vector<int32_t> keb_after, kpb_after;
    std::vector<int32_t> heights = std::vector<int32_t>(12, 1); // column heights of the profile
    int32_t lbloc = 6;
};

class SplitBeforeRetained : public ::testing::TestWithParam<PartitionCase> {};

TEST_P(SplitBeforeRetained, MakesTheRetainedEquationsTheLastBlock) {
    const PartitionCase &p = GetParam();
    FArray<int32_t> keb(502), kpb(501);
    keb.fill(0);
    kpb.fill(0);
    for (std::size_t i = 0; i < p.keb.size(); ++i) keb(static_cast<int64_t>(i) + 1) = p.keb[i];
    for (std::size_t i = 0; i < p.kpb.size(); ++i) kpb(static_cast<int64_t>(i) + 1) = p.kpb[i];
    FArray<int64_t> kld(static_cast<int64_t>(p.heights.size()) + 1);
    kld(1) = 1;
    for (std::size_t j = 0; j < p.heights.size(); ++j)
        kld(static_cast<int64_t>(j) + 2) = kld(static_cast<int64_t>(j) + 1) + p.heights[j];
    int32_t nbloc = static_cast<int32_t>(p.kpb.size());
    EXPECT_EQ(split_before_retained(keb.view(), kpb.view(), nbloc, p.neqi, kld.view(), p.lbloc), p.spanned);
    if (p.spanned != 1) return;
    ASSERT_EQ(nbloc + 1, static_cast<int32_t>(p.keb_after.size()));
    for (int32_t i = 1; i <= nbloc + 1; ++i) EXPECT_EQ(keb(i), p.keb_after[static_cast<std::size_t>(i - 1)]) << i;
    for (int32_t i = 1; i <= nbloc; ++i) EXPECT_EQ(kpb(i), p.kpb_after[static_cast<std::size_t>(i - 1)]) << i;
}

// Twelve equations.  Retained equations over two blocks are moved into one
// when their columns fit in a block: heights 1 (2 terms in blocks of 6), and
// 7 terms in blocks of 7 with the highest needed row in block 2 (equation 11
// of height 4 needs row 8);
// heights 3 and 4 (7 terms) do not fit, nor do the twelve columns when
// nothing is internal.
INSTANTIATE_TEST_SUITE_P(
    Partitions, SplitBeforeRetained,
    ::testing::Values(PartitionCase{"InMemory", {1, 13}, {1}, 10, 1, {1, 13}, {1}},
                      PartitionCase{"CutInsideTheLastBlock", {1, 7, 11, 13}, {1, 1, 2}, 11, 1, {1, 7, 11, 12, 13},
                                    {1, 1, 2, 2}},
                      PartitionCase{"LastBlockAlreadyRetained", {1, 7, 11, 13}, {1, 1, 2}, 10, 1, {1, 7, 11, 13},
                                    {1, 1, 2}},
                      PartitionCase{"RetainedOverTwoBlocksMovedIntoOne", {1, 8, 12, 13}, {1, 1, 2}, 10, 1,
                                    {1, 8, 11, 13}, {1, 1, 3}},
                      PartitionCase{"RetainedOverThreeBlocksMovedIntoOne", {1, 5, 9, 11, 13}, {1, 1, 2, 3}, 8, 1,
                                    {1, 5, 9, 13}, {1, 1, 2},
                                    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 1}, 7},
                      PartitionCase{"RetainedOverTwoBlocksThatDoNotFit", {1, 7, 11, 12, 13}, {1, 2, 3, 4}, 10, 3,
                                    {}, {}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 4}},
                      PartitionCase{"NothingInternal", {1, 7, 13}, {1, 1}, 0, 3, {}, {}}),
    [](const ::testing::TestParamInfo<PartitionCase> &i) { return std::string(i.param.name); });

// kneq = (2, -1, 1, 0): entry 3 goes to equation 1, entry 1 to equation 2;
// the prescribed and equation-less entries are dropped and the output keeps
// its entries beyond the equation count.  Also in place, and with the
// renumbering of a chain whose retained node comes first in the degrees of
// freedom.
TEST(Condeq, PlacesEachEntryAtItsEquation) {
    FArray<double> in{10.0, 20.0, 30.0, 40.0}, out{-1.0, -2.0, -3.0, -4.0}, work(4);
    FArray<int32_t> kneq{2, -1, 1, 0};
    condeq(out.view(), in.view(), work.view(), kneq.view(), 4);
    EXPECT_EQ(out(1), 30.0);
    EXPECT_EQ(out(2), 10.0);
    EXPECT_EQ(out(3), -3.0);
    EXPECT_EQ(out(4), -4.0);

    FArray<double> v{1.0, 2.0, 3.0, 4.0, 5.0};
    FArray<int32_t> renumbered{-1, 3, 1, 2, -2};
    condeq(v.view(), v.view(), work.view(), renumbered.view(), 5);
    EXPECT_EQ(v(1), 3.0);
    EXPECT_EQ(v(2), 4.0);
    EXPECT_EQ(v(3), 2.0);
    EXPECT_EQ(v(4), 4.0);
    EXPECT_EQ(v(5), 5.0);
}

} // namespace
} // namespace voran
