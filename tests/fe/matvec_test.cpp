// Global matrix-vector products against dense references: skyline in
// memory and in blocks on file, compressed columns, and the non-symmetric
// block kernel.
#include "fe/matvec.hpp"

#include "fe/workfiles.hpp"
#include "fe_fixture.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace voran {
namespace {

using testing::FeFixture;

// A 5 x 5 skyline profile: column heights 0, 1, 2, 0, 3.
struct Skyline {
    int32_t neq = 5;
    // kld[j - 1] is the 1-based position of the first term of column j and kld[j] the position
    // after its last, hence neq + 1 entries. Column 5 runs from 4 up to 7, excluded: three terms.
    std::vector<int64_t> kld = {1, 1, 2, 4, 4, 7};
    std::vector<double> diag = {4, 5, 6, 7, 8};
    std::vector<double> upper = {1, 2, 3, 4, 5, 6};     // column 2: row 1; column 3: rows 1, 2; column 5: rows 2..4
    std::vector<double> lower = {-1, -2, -3, -4, -5, -6}; // row J at the positions of column J
    // Takes 1-based indices. For (2, 5) the height is 3 and the first stored row 5 - 3 = 2, so p =
    // 4 and the result is upper[3] = 4; (1, 5) lies above that row and gives 0.
    double dense(int i, int j, bool symmetric) const {
        if (i == j) return diag[i - 1];
        if (i > j && symmetric) return dense(j, i, true);
        const int col = i < j ? j : i, row = i < j ? i : j;
        const int64_t h = kld[col] - kld[col - 1];
        if (row < col - h) return 0.0;
        const int64_t p = kld[col - 1] + (row - (col - h));
        return i < j ? upper[p - 1] : lower[p - 1];
    }
};

// The matrix entries are integers and the vectors multiples of 0.5, so the sums are exact in
// whatever order they are taken; that is why callers may compare with EXPECT_EQ.
std::vector<double> dense_product(const Skyline &s, const std::vector<double> &v, bool symmetric) {
    std::vector<double> r(s.neq, 0.0);
    for (int i = 1; i <= s.neq; ++i)
        for (int j = 1; j <= s.neq; ++j) r[i - 1] += s.dense(i, j, symmetric) * v[j - 1];
    return r;
}

class MatVec : public FeFixture {};

TEST_F(MatVec, WorkedTwoByTwo) {
    // r starts at 9.0 to prove that multi overwrites it instead of adding. Row 1 is 2*1 + 1*1 = 3
    // and row 2 is 1*1 + 3*1 = 4.
    std::vector<double> d = {2, 3}, u = {1}, v = {1, 1}, r(2, 9.0);
    std::vector<int64_t> kld = {1, 1, 2};
    std::vector<int32_t> keb = {1, 3};
    multi(FView<double>(u.data(), 1), FView<double>(d.data(), 2), FView<int64_t>(kld.data(), 3),
          FView<double>(v.data(), 2), FView<double>(r.data(), 2), FView<int32_t>(keb.data(), 2), 2, 0, 1, 1, 1);
    EXPECT_EQ(r, (std::vector<double>{3, 4}));
    std::vector<int64_t> kjcn = {1, 2, 4};
    // Only the upper triangle is stored: column 2 holds rows 1 and 2, and its off-diagonal 1 must
    // count in both rows of the product.
    std::vector<int32_t> kicn = {1, 1, 2};
    std::vector<double> val = {2, 1, 3};
    r.assign(2, 9.0);
    multicsc(2, FView<int64_t>(kjcn.data(), 3), FView<int32_t>(kicn.data(), 3), FView<double>(val.data(), 3),
             FView<double>(v.data(), 2), FView<double>(r.data(), 2));
    EXPECT_EQ(r, (std::vector<double>{3, 4}));
}

TEST_F(MatVec, DiagonalMatrix) {
    std::vector<double> d = {2, 3, 4}, u = {0}, v = {1, -1, 0.5}, r(3, 9.0);
    // Equal pointers give each column height 0, so the product is the diagonal alone; the single
    // term of u just gives the view something to point at.
    std::vector<int64_t> kld = {1, 1, 1, 1};
    std::vector<int32_t> keb = {1, 4};
    multi(FView<double>(u.data(), 1), FView<double>(d.data(), 3), FView<int64_t>(kld.data(), 4),
          FView<double>(v.data(), 3), FView<double>(r.data(), 3), FView<int32_t>(keb.data(), 2), 3, 0, 1, 1, 1);
    EXPECT_EQ(r, (std::vector<double>{2, -3, 2}));
}

TEST_F(MatVec, SkylineInMemoryAndInBlocksOnFile) {
    const Skyline s;
    const std::vector<double> v = {1, -2, 0.5, 3, -1};
    const std::vector<double> expected = dense_product(s, v, true);
    std::vector<double> upper = s.upper, r(5);
    std::vector<int32_t> keb_one = {1, 6};
    multi(FView<double>(upper.data(), 6), FView<double>(const_cast<double *>(s.diag.data()), 5),
          FView<int64_t>(const_cast<int64_t *>(s.kld.data()), 6), FView<double>(const_cast<double *>(v.data()), 5),
          FView<double>(r.data(), 5), FView<int32_t>(keb_one.data(), 2), 5, 0, 1, 6, 1);
    EXPECT_EQ(r, expected);
    // Two blocks: columns 1..3 (3 terms) and 4..5 (3 terms), LBLOC 3, NRB 2:
    // block 2 is read from record 1 + NRB = 3.
    const int32_t unit = 22;
    open_work(unit, "kg.work");
    std::vector<double> b1 = {1, 2, 3}, b2 = {4, 5, 6}, junk = {-9, -9, -9};
    ecrit(unit, 1, FView<double>(b1.data(), 3), 3);
    // Record 2 lies between the two blocks; its -9 terms would spoil the product if block 2 were
    // read from there.
    ecrit(unit, 2, FView<double>(junk.data(), 3), 3);
    ecrit(unit, 3, FView<double>(b2.data(), 3), 3);
    // The buffer starts at zero, so the off-diagonal terms can reach the product only through the
    // file.
    std::vector<double> buffer(3, 0.0);
    std::vector<int32_t> keb = {1, 4, 6};
    r.assign(5, 7.0);
    multi(FView<double>(buffer.data(), 3), FView<double>(const_cast<double *>(s.diag.data()), 5),
          FView<int64_t>(const_cast<int64_t *>(s.kld.data()), 6), FView<double>(const_cast<double *>(v.data()), 5),
          FView<double>(r.data(), 5), FView<int32_t>(keb.data(), 3), 5, unit, 2, 3, 2);
    EXPECT_EQ(r, expected);
}

TEST_F(MatVec, CompressedColumnsWithTheDiagonalOnce) {
    const Skyline s;
    const std::vector<double> v = {1, -2, 0.5, 3, -1};
    std::vector<int64_t> kjcn = {1};
    std::vector<int32_t> kicn;
    std::vector<double> val;
    for (int j = 1; j <= 5; ++j) {
        for (int i = 1; i <= j; ++i)
            if (s.dense(i, j, true) != 0.0) {
                kicn.push_back(i);
                val.push_back(s.dense(i, j, true));
            }
        // The next column starts one past the terms stored so far, counted from 1. The finished
        // pointers are 1, 2, 4, 7, 8, 12.
        kjcn.push_back(static_cast<int64_t>(kicn.size()) + 1);
    }
    std::vector<double> r(5);
    multicsc(5, FView<int64_t>(kjcn.data(), 6), FView<int32_t>(kicn.data(), static_cast<int64_t>(kicn.size())),
             FView<double>(val.data(), static_cast<int64_t>(val.size())), FView<double>(const_cast<double *>(v.data()), 5),
             FView<double>(r.data(), 5));
    EXPECT_EQ(r, dense_product(s, v, true));
}

TEST_F(MatVec, BlockKernelAccumulatesNonSymmetricAndSymmetricProducts) {
    const Skyline s;
    const std::vector<double> v = {1, -2, 0.5, 3, -1};
    for (int32_t nsym : {1, 0}) {
        // r must be zero before the first call, because multip adds to it and the second call
        // continues the same sums.
        std::vector<double> r(5, 0.0), upper = s.upper, lower = s.lower, diag = s.diag, vv = v;
        std::vector<int64_t> kld = s.kld;
        // Two calls over column ranges 1..3 and 4..5, each block positioned at its first column.
        multip(FView<double>(upper.data(), 6), FView<double>(lower.data(), 6), FView<double>(diag.data(), 5),
               FView<int64_t>(kld.data(), 6), FView<double>(vv.data(), 5), FView<double>(r.data(), 5), 0, nsym, 1, 3);
        // Column 4 starts at position kld[3] = 4, so the triangles are passed from their fourth
        // term on. The diagonal, pointers and vectors stay whole, since they are indexed by global
        // equation number.
        multip(FView<double>(upper.data() + 3, 3), FView<double>(lower.data() + 3, 3), FView<double>(diag.data(), 5),
               FView<int64_t>(kld.data(), 6), FView<double>(vv.data(), 5), FView<double>(r.data(), 5), 0, nsym, 4, 5);
        // With nsym 1 the lower terms count on their own, with 0 the upper ones serve both sides.
        // Row 5 shows the difference: 8 - 2.5 - 18 - 8 = -20.5 against -8 + 2.5 + 18 - 8 = 4.5.
        const std::vector<double> expected = dense_product(s, v, nsym != 1);
        for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(r[i], expected[i]) << "nsym " << nsym << " row " << i + 1;
    }
}

} // namespace
} // namespace voran
