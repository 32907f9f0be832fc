/*
 * Checks two element matrices against values worked out by hand. rigndr ties each mid-side node to
 * the mean of the two ends of its edge, and ricomp integrates products of shape functions, either
 * by scaling a ready matrix M or by summing over the integration points. Matrices are stored by
 * columns, so entry (i, j), counted from 0, is at i + j * rows.
 */
#include "fe/element_matrices.hpp"
#include "records/model.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace voran {
namespace {

class ConsolidationCoupling : public testing::FeFixture {};

TEST_F(ConsolidationCoupling, TieMatrixOfMidSideNodes) {
    codl.ndim = 2;
    std::vector<double> k(36), a(18);
    rigndr("MBT6    ", 1.0, FView<double>(k.data(), 36), FView<double>(a.data(), 18), 6, 3);
    // Each edge adds the square of (end + end - 2 mid). Corner 1 ends two edges, giving 1 + 1 = 2;
    // a mid-side node gets (-2)^2 = 4.
    EXPECT_EQ(k[0], 2.0);
    EXPECT_EQ(k[0 + 3 * 6], -2.0);
    EXPECT_EQ(k[3 + 3 * 6], 4.0);
    EXPECT_EQ(k[0 + 1 * 6], 1.0);
    std::vector<double> k5(36);
    rigndr("MBT6    ", 5.0, FView<double>(k5.data(), 36), FView<double>(a.data(), 18), 6, 3);
    // The second argument only switches the ties on: 5 gives the same matrix as 1, and 0 below
    // clears the old 7s.
    EXPECT_EQ(k5, k);
    codl.ndim = 3;
    std::vector<double> kh(400, 7.0), ah(240);
    rigndr("MTH20   ", 0.0, FView<double>(kh.data(), 400), FView<double>(ah.data(), 240), 20, 12);
    for (double x : kh) EXPECT_EQ(x, 0.0);
    rigndr("MTH20   ", 1.0, FView<double>(kh.data(), 400), FView<double>(ah.data(), 240), 20, 12);
    EXPECT_EQ(kh[0], 3.0);                // corner 1 ends edges 9, 12, 13
    EXPECT_EQ(kh[8 + 8 * 20], 4.0);       // node 9
    EXPECT_EQ(kh[0 + 8 * 20], -2.0);
}

TEST_F(ConsolidationCoupling, CompressibilityOfALinearTriangle) {
    // Reference triangle stretched to det J = 2; constant path S = 2 M.
    codl.ndim = 2;
    std::vector<double> vcore = {0, 0, 2, 0, 0, 1};
    std::vector<double> vdn = {-1, -1, 1, 0, 0, 1}; // T3 derivatives (constant)
    // Upper triangle of M by rows: 11, 12, 13, 22, 23, 33.
    std::vector<double> m = {1.0 / 12, 1.0 / 24, 1.0 / 24, 1.0 / 12, 1.0 / 24, 1.0 / 12};
    // The zero weights and shape functions show that this path takes its values from M alone.
    std::vector<double> p = {1, 1, 1}, s(16, 5.0), w(1), vn(3);
    ricomp(FView<double>(s.data(), 16), FView<double>(vcore.data(), 6), FView<double>(w.data(), 1),
           FView<double>(vn.data(), 3), FView<double>(vdn.data(), 6), FView<double>(m.data(), 6),
           FView<double>(p.data(), 3), 0, 3, 4, 1, 2, 0, 0);
    EXPECT_DOUBLE_EQ(s[0], 2.0 / 12);
    EXPECT_DOUBLE_EQ(s[1], 2.0 / 24);
    EXPECT_DOUBLE_EQ(s[4], 2.0 / 24);
    // Row 4 lies beyond the three nodes; its initial 5 must be cleared as well.
    EXPECT_EQ(s[3], 0.0);
    // Stride 3: point p takes P(3p - 2..3p); a three-point rule with the
    // shape functions at the points.
    std::vector<double> w3 = {1.0 / 6, 1.0 / 6, 1.0 / 6};
    std::vector<double> n3 = {2.0 / 3, 1.0 / 6, 1.0 / 6, 1.0 / 6, 2.0 / 3, 1.0 / 6, 1.0 / 6, 1.0 / 6, 2.0 / 3};
    std::vector<double> d3(18);
    for (int32_t q = 0; q < 18; ++q) d3[q] = vdn[q % 6];
    std::vector<double> p3 = {1, 1, 1, 2, 1, 1, 1, 3, 1};
    ricomp(FView<double>(s.data(), 16), FView<double>(vcore.data(), 6), FView<double>(w3.data(), 3),
           FView<double>(n3.data(), 9), FView<double>(d3.data(), 18), FView<double>(m.data(), 6),
           FView<double>(p3.data(), 9), 0, 3, 4, 3, 2, 3, 0);
    // Factor per point, the first word squared times the second: 2^2 x 1 = 4 at point 2, 1 x 3 = 3
    // at point 3.
    const double f[3] = {1.0, 4.0, 3.0};
    double want = 0.0;
    // The 2.0 is det J; the sum is 2/6 x (1/9 + 4/9 + 3/36) = 23/108.
    for (int32_t q = 0; q < 3; ++q) want += f[q] * w3[q] * 2.0 * n3[3 * q] * n3[3 * q + 1];
    EXPECT_NEAR(s[0 + 1 * 4], want, 1e-15);
}

} // namespace
} // namespace voran
