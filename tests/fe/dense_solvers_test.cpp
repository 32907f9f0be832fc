#include "fe/dense_solvers.hpp"

#include "tests/fe/fe_fixture.hpp"

#include <cmath>
#include <vector>

namespace voran {
namespace {

class DenseSolvers : public testing::FeFixture {};

TEST_F(DenseSolvers, EightPartialSumDotProduct) {
    // Small integers: every length, with and without the last n mod 8 terms,
    // gives the exact sum of the squares 1 + 4 + ... + n^2.
    FArray<double> x(40);
    for (int i = 1; i <= 40; ++i) x(i) = i;
    for (int64_t n = 0; n <= 40; ++n)
        EXPECT_EQ(scaldp8(x.view(), x.view(), n), double(n * (n + 1) * (2 * n + 1) / 6)) << n;

    // The partial sums are combined as documented: with 2^53 in partial sum
    // 0 and 1 in partial sums 1 and 3, the two ones meet first and the sum is
    // exact, where index order would lose both.
    FArray<double> big{0x1p53, 1, 0, 1, 0, 0, 0, 0}, ones{1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(scaldp(big.view(), ones.view(), 8), 0x1p53);
    EXPECT_EQ(scaldp8(big.view(), ones.view(), 8), 0x1p53 + 2);

    // The same operands anywhere in memory give the same bits.
    FArray<double> a(64), b(64);
    for (int i = 1; i <= 64; ++i) {
        a(i) = std::sin(0.7 * i) * 1e3;
        b(i) = std::cos(1.3 * i) / 7.0;
    }
    FArray<double> a2(80), b2(80);
    for (int shift = 0; shift < 9; ++shift) {
        for (int i = 1; i <= 64; ++i) {
            a2(i + shift) = a(i);
            b2(i + 2 * shift % 7) = b(i);
        }
        EXPECT_EQ(scaldp8(a2.at(1 + shift), b2.at(1 + 2 * shift % 7), 61), scaldp8(a.view(), b.view(), 61)) << shift;
    }
}

TEST_F(DenseSolvers, DotProductsSharingTheirFirstOperandGiveTheSameBitsAsOneByOne) {
    FArray<double> x(70), y(70), z(70), w(70);
    for (int i = 1; i <= 70; ++i) {
        x(i) = std::sin(0.3 * i) * 1e5;
        y(i) = std::cos(0.9 * i) / 3.0;
        z(i) = std::exp(-0.05 * i) - 0.5;
        w(i) = 1.0 / (i + 0.25);
    }
    for (int64_t n : {0, 1, 7, 8, 9, 16, 23, 64, 70}) {
        double xy = -1, xz = -1, xw = -1;
        scaldp8x2(x.view(), y.view(), z.view(), n, xy, xz);
        EXPECT_EQ(xy, scaldp8(x.view(), y.view(), n)) << n;
        EXPECT_EQ(xz, scaldp8(x.view(), z.view(), n)) << n;
        xy = xz = -1;
        scaldp8x3(x.view(), y.view(), z.view(), w.view(), n, xy, xz, xw);
        EXPECT_EQ(xy, scaldp8(x.view(), y.view(), n)) << n;
        EXPECT_EQ(xz, scaldp8(x.view(), z.view(), n)) << n;
        EXPECT_EQ(xw, scaldp8(x.view(), w.view(), n)) << n;
    }
}

TEST_F(DenseSolvers, Products) {
    FArray<double> x{1, 2, 3}, y{4, -5, 6};
    EXPECT_EQ(scaldp(x.view(), y.view(), 3), 12.0);
    EXPECT_EQ(scaldp(x.view(), y.view(), 0), 0.0);
    EXPECT_EQ(scaldp_blas(x.view(), y.view(), 3), 12.0);
    FArray<std::complex<double>> a{{1, 2}, {0, 1}}, b{{3, -1}, {0, 1}};
    EXPECT_EQ(scaldc(a.view(), b.view(), 2), std::complex<double>(5 - 1, 5)); // (1+2i)(3-i) + i*i

    // B (2 x 3), C (3 x 2): A = B C.
    FArray<double> bm{1, 4, 2, 5, 3, 6}, cm{7, 9, 11, 8, 10, 12}, am(4);
    probc(am.view(), bm.view(), cm.view(), 2, 3, 2);
    const double expected[] = {58, 139, 64, 154};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(am(i + 1), expected[i]);

    FArray<double> m{1, 3, 2, 4}, v{1, 1}, r(2);
    mxv(r.view(), m.view(), v.view(), 2, 2, 1);
    EXPECT_EQ(r(1), 3.0);
    EXPECT_EQ(r(2), 7.0);
    mxv(r.view(), m.view(), v.view(), 2, 2, 2);
    EXPECT_EQ(r(1), 4.0);
    EXPECT_EQ(r(2), 6.0);

    FArray<double> p(4), q(4);
    matprod(p.view(), m.view(), m.view(), 2);
    matprod_dg(q.view(), m.view(), m.view(), 2);
    const double sq[] = {7, 15, 10, 22};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p(i + 1), sq[i]);
        EXPECT_EQ(q(i + 1), sq[i]);
    }
}

TEST_F(DenseSolvers, TensorVectorRoundTrip) {
    FArray<double> v{1, 2, 3, 4, 5, 6}, t(9), w(6);
    mat2vec(t.view(), v.view(), 1);
    EXPECT_EQ(t(4), 2.0);  // T(1, 2) = V4 / 2
    EXPECT_EQ(t(8), 3.0);  // T(2, 3) = V6 / 2
    mat2vec(t.view(), w.view(), 2);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(w(i), v(i));
}

TEST_F(DenseSolvers, GaussWithPartialPivoting) {
    // 3 x 3 with solution (1, -2, 3).
    FArray<double> a{2, 1, -1, 1, 3, 2, -1, 1, 4, 2 - 2 - 3, 1 - 6 + 3, -1 - 4 + 12};
    FArray<double> x(3);
    int32_t ierr = -1;
    resol(3, a.view(), x.view(), ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_NEAR(x(1), 1.0, 1e-14);
    EXPECT_NEAR(x(2), -2.0, 1e-14);
    EXPECT_NEAR(x(3), 3.0, 1e-14);

    FArray<double> one{4.0, 2.0}, x1(1);
    resol(1, one.view(), x1.view(), ierr);
    EXPECT_EQ(x1(1), 0.5);

    // A zero column on and below the diagonal: IERR 1, X untouched.
    FArray<double> sing{1, 0, 0, 2, 0, 0, 3, 4, 5, 1, 1, 1}, xs{9, 9, 9};
    resol(3, sing.view(), xs.view(), ierr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(xs(1), 9.0);

    // |A(2, 1)| = |A(3, 1)| largest: row 2 is taken first.
    FArray<double> tie{1, 3, -3, 0, 1, 0, 0, 0, 1, 1, 3, -3}, xt(3);
    resol(3, tie.view(), xt.view(), ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_NEAR(xt(1), 1.0, 1e-15);
    EXPECT_NEAR(xt(2), 0.0, 1e-15);
}

// The singularity test of resol does not depend on the units of the rows
// (equations) or of the columns (unknowns): a system is singular when no
// candidate pivot stands out of rounding against its own row and column,
// whatever their scales; an all-zero matrix is singular.
TEST_F(DenseSolvers, GaussSingularityTestIsScaleFree) {
    struct Case {
        const char *what;
        std::vector<double> a; // by columns, the right-hand side last
        int32_t ierr;
        std::vector<double> x;
    };
    const std::vector<Case> cases = {
        {"all zero", {0, 0, 0, 0, 1, 2}, 1, {}},
        {"all zero with zero right-hand side", {0, 0, 0, 0, 0, 0}, 1, {}},
        // x = (1, 2): column 2 in units 1e12 times those of column 1.
        {"unknowns in different units", {2, 1, 3e12, 4e12, 8, 9}, 0, {1, 2e-12}},
        // The same equations, the first one in units 1e-13 of the second.
        {"equations in different units", {1e-13, 3, 2e-13, 4, 5e-13, 11}, 0, {1, 2}},
        // Both at once: diag(1e-13, 1e6) [[2, 1], [1, 3]] diag(1, 1e9).
        {"both", {2e-13, 1e6, 1e-4, 3e15, 3e-13, 4e6}, 0, {1, 1e-9}},
        // Rows proportional, whatever their units: singular.
        {"dependent rows in different units", {1, 2e6, 2e12, 4e18, 1, 1}, 1, {}},
        // A cancellation down to rounding against its own row and column.
        {"nearly dependent", {1, 1, 1, 1 + 1e-15, 0, 1}, 1, {}},
    };
    for (const Case &c : cases) {
        FArray<double> a(6), x{7, 7};
        for (int i = 1; i <= 6; ++i) a(i) = c.a[size_t(i - 1)];
        int32_t ierr = -1;
        resol(2, a.view(), x.view(), ierr);
        EXPECT_EQ(ierr, c.ierr) << c.what;
        if (c.ierr != 0) {
            EXPECT_EQ(x(1), 7.0) << c.what; // x not set
            continue;
        }
        for (int i = 1; i <= 2; ++i)
            EXPECT_NEAR(x(i), c.x[size_t(i - 1)], 1e-14 * std::fabs(c.x[size_t(i - 1)])) << c.what << " " << i;
    }
}

TEST_F(DenseSolvers, Tridiagonal) {
    FArray<double> d{4}, e(1), b{2};
    tridia(1, d.view(), e.view(), b.view());
    EXPECT_EQ(b(1), 0.5);
    // [[2, 1], [1, 3]] x = (3, 4): x = (1, 1).
    FArray<double> d2{2, 3}, e2{1}, b2{3, 4};
    tridia(2, d2.view(), e2.view(), b2.view());
    EXPECT_NEAR(b2(1), 1.0, 1e-15);
    EXPECT_NEAR(b2(2), 1.0, 1e-15);
    // 4 x 4 [-1 2 -1] with solution (1, 2, 3, 4).
    FArray<double> d4{2, 2, 2, 2}, e4{-1, -1, -1}, b4{0, 0, 0, 5};
    tridia(4, d4.view(), e4.view(), b4.view());
    for (int i = 1; i <= 4; ++i) EXPECT_NEAR(b4(i), i, 1e-14);
}

TEST_F(DenseSolvers, LuSolveAndInverse) {
    FArray<double> a{2, 4, -2, 1, -6, 7, 1, 0, 2}, lu = a;
    FArray<int32_t> indx(3);
    lu_factor(lu.view(), 3, indx.view());
    FArray<double> b{5, -2, 9}; // A (1, 1, 2)
    lu_resol(lu.view(), 3, indx.view(), b.view());
    EXPECT_NEAR(b(1), 1.0, 1e-14);
    EXPECT_NEAR(b(2), 1.0, 1e-14);
    EXPECT_NEAR(b(3), 2.0, 1e-14);
    // Leading zeros of the right-hand side skipped in the forward sums.
    FArray<double> z{0, 0, 1}, z2{0, 0, 1};
    lu_resol(lu.view(), 3, indx.view(), z.view());
    FArray<double> inv = a;
    lu_invers(inv.view(), 3);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(z(i), inv(6 + i), 1e-14);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            double s = 0.0;
            for (int k = 1; k <= 3; ++k) s += a(i + 3 * (k - 1)) * inv(k + 3 * (j - 1));
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-14);
        }
}

TEST_F(DenseSolvers, LuStopsOnAZeroRowAndAZeroPivot) {
    FArray<double> zero_row{1, 0, 2, 0};
    FArray<int32_t> indx(2);
    EXPECT_EQ(stops([&] { lu_factor(zero_row.view(), 2, indx.view()); }), 1);
    EXPECT_NE(errors().find("STOP LU_FACTOR : matrice singuliere"), std::string::npos) << errors();
    EXPECT_EQ(zero_row(1), 1.0); // before any elimination
    EXPECT_EQ(status_code(), "9999");

    FArray<double> singular{1, 2, 2, 4};
    EXPECT_EQ(stops([&] { lu_factor(singular.view(), 2, indx.view()); }), 1);
    EXPECT_NE(errors().find("STOP LU_FACTOR : pivot nul"), std::string::npos) << errors();
    EXPECT_EQ(indx(1), 2);          // equal scaled candidates: the later row
    EXPECT_EQ(singular(2), 0.5);    // A(2, 1)
}

} // namespace
} // namespace voran
