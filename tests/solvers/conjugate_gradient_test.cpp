// Preconditioned conjugate gradient on the row-compressed storage: products
// and preconditioners checked against dense forms built by hand, solutions
// of SPD systems with known answers under every preconditioner, the
// iteration limit, a zero right-hand side, a stop test relative to the load
// (scaled loads, scaled solutions), and the stops of the diagonal and
// incomplete Cholesky preconditioners.
#include "solvers/conjugate_gradient.hpp"

#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

// A symmetric matrix of order n held densely and in the row-compressed form
// (every non-zero of the strict lower triangle stored; `extra` adds stored
// zeros at the given (row, column) places).
struct Sparse {
    int32_t n = 0;
    std::vector<std::vector<double>> a; // a[i][j], 0-based
    FArray<int64_t> ptr;
    FArray<int32_t> col;
    FArray<double> v, d;

    explicit Sparse(std::vector<std::vector<double>> dense, std::vector<std::pair<int, int>> extra = {})
        : n(static_cast<int32_t>(dense.size())), a(std::move(dense)) {
        std::vector<int64_t> p{1};
        std::vector<int32_t> c;
        std::vector<double> vals;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < i; ++j) {
                bool keep = a[i][j] != 0.0;
                for (auto [r, s] : extra) keep = keep || (r == i + 1 && s == j + 1);
                if (!keep) continue;
                c.push_back(j + 1);
                vals.push_back(a[i][j]);
            }
            p.push_back(static_cast<int64_t>(c.size()) + 1);
        }
        ptr.allocate(n + 1);
        for (int i = 0; i <= n; ++i) ptr(i + 1) = p[i];
        col.allocate(std::max<int64_t>(1, static_cast<int64_t>(c.size())));
        v.allocate(std::max<int64_t>(1, static_cast<int64_t>(vals.size())));
        for (std::size_t k = 0; k < c.size(); ++k) {
            col(static_cast<int64_t>(k) + 1) = c[k];
            v(static_cast<int64_t>(k) + 1) = vals[k];
        }
        d.allocate(n);
        for (int i = 0; i < n; ++i) d(i + 1) = a[i][i];
    }
    int64_t nnz() const { return ptr(n + 1) - 1; }
    std::vector<double> times(const std::vector<double> &x) const {
        std::vector<double> y(static_cast<std::size_t>(n), 0.0);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) y[i] += a[i][j] * x[j];
        return y;
    }
};

FArray<double> array_of(const std::vector<double> &x) {
    FArray<double> a(std::max<int64_t>(1, static_cast<int64_t>(x.size())));
    for (std::size_t i = 0; i < x.size(); ++i) a(static_cast<int64_t>(i) + 1) = x[i];
    return a;
}

// 1D Laplacian with a spring to the ground: tridiagonal (-1, 2 + s, -1).
Sparse chain(int n, double s = 0.0) {
    std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
    for (int i = 0; i < n; ++i) {
        a[i][i] = 2.0 + s;
        if (i > 0) a[i][i - 1] = a[i - 1][i] = -1.0;
    }
    return Sparse(a);
}

// 2D five-point Laplacian on an m x m grid, fixed boundary.
Sparse grid(int m) {
    const int n = m * m;
    std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) {
            const int k = j * m + i;
            a[k][k] = 4.0;
            if (i > 0) a[k][k - 1] = a[k - 1][k] = -1.0;
            if (j > 0) a[k][k - m] = a[k - m][k] = -1.0;
        }
    return Sparse(a);
}

// A dense SPD matrix with varied terms: B^T B + n I.
Sparse dense_spd(int n) {
    std::vector<std::vector<double>> b(n, std::vector<double>(n)), a(n, std::vector<double>(n, 0.0));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) b[i][j] = std::sin(1.0 + i + 2.0 * j * j);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            for (int k = 0; k < n; ++k) a[i][j] += b[k][i] * b[k][j];
            if (i == j) a[i][j] += n;
        }
    return Sparse(a);
}

int count_of(const std::string &text, const std::string &piece) {
    int n = 0;
    for (std::size_t p = text.find(piece); p != std::string::npos; p = text.find(piece, p + 1)) ++n;
    return n;
}

class ConjugateGradient : public testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        lifit2("EN");
        esexe.listing_unit = eclav.screen;
        esexe.mexe = 1;
    }
};

TEST_F(ConjugateGradient, ProductOverTheStoredTriangleEqualsTheDenseProduct) {
    Sparse s = dense_spd(6);
    const std::vector<double> x{1.0, -2.0, 0.5, 3.0, -1.5, 2.5};
    FArray<double> xa = array_of(x), y(6);
    y.fill(99.0);
    morvec(s.v.view(), s.ptr.view(), s.col.view(), s.d.view(), 6, xa.view(), y.view());
    const std::vector<double> expect = s.times(x);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(y(i + 1), expect[i], 1e-12);
}

TEST_F(ConjugateGradient, VectorKernelsMayWriteOverTheirOperands) {
    FArray<double> a = array_of({1, 2, 3}), b = array_of({10, 20, 30}), d = array_of({2, -1, 0.5});
    vecsom(a.view(), b.view(), a.view(), 3);
    EXPECT_EQ(a(3), 33.0);
    vecdif(a.view(), b.view(), b.view(), 3);
    EXPECT_EQ(b(2), 2.0);
    diavec(d.view(), a.view(), a.view(), 3);
    EXPECT_EQ(a(1), 22.0);
    EXPECT_EQ(a(3), 16.5);
}

TEST_F(ConjugateGradient, NonPositiveOrderTouchesNothing) {
    FArray<double> a = array_of({5}), b = array_of({7});
    FArray<int64_t> p(1);
    FArray<int32_t> c(1);
    morvec(a.view(), p.view(), c.view(), a.view(), 0, a.view(), b.view());
    solsor(a.view(), p.view(), c.view(), a.view(), -1, a.view(), b.view(), 1.0);
    invcd(a.view(), p.view(), c.view(), a.view(), 0, a.view(), b.view(), 0);
    EXPECT_EQ(b(1), 7.0);
}

// On a tridiagonal matrix the incomplete factor has no dropped term: it is
// the Cholesky factor, and its solve inverts the matrix.
TEST_F(ConjugateGradient, IncompleteCholeskyOfATridiagonalMatrixIsExact) {
    Sparse s = chain(5);
    FArray<double> f(s.nnz()), g(5), w(5);
    choinc(s.v.view(), s.ptr.view(), s.col.view(), s.d.view(), 5, f.view(), g.view(), w.view(), 0.0);
    // L(k, k) = sqrt((k + 1) / k), L(k + 1, k) = -sqrt(k / (k + 1)).
    for (int k = 1; k <= 5; ++k) EXPECT_NEAR(g(k), std::sqrt((k + 1.0) / k), 1e-14);
    for (int k = 1; k <= 4; ++k) EXPECT_NEAR(f(k), -std::sqrt(k / (k + 1.0)), 1e-14);
    const std::vector<double> x{1, -2, 3, 0.5, 4};
    FArray<double> r = array_of(s.times(x)), z(5);
    solcho(f.view(), s.ptr.view(), s.col.view(), g.view(), 5, r.view(), z.view());
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(z(i + 1), x[i], 1e-12);
    FArray<double> z2(5);
    invcd(f.view(), s.ptr.view(), s.col.view(), g.view(), 5, r.view(), z2.view(), 2);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(z2(i), z(i));
    EXPECT_EQ(screen().find("FACT"), std::string::npos);
}

// The factor keeps the pattern: a stored zero gets its factor term, and the
// product (G + F)(G + F)^T equals A on every stored place and the diagonal.
TEST_F(ConjugateGradient, IncompleteCholeskyMatchesTheMatrixOnItsPattern) {
    Sparse s = grid(3);
    const int n = s.n;
    FArray<double> f(s.nnz()), g(n), w(n);
    choinc(s.v.view(), s.ptr.view(), s.col.view(), s.d.view(), n, f.view(), g.view(), w.view(), 0.0);
    std::vector<std::vector<double>> l(n, std::vector<double>(n, 0.0));
    for (int i = 1; i <= n; ++i) {
        l[i - 1][i - 1] = g(i);
        for (int64_t k = s.ptr(i); k < s.ptr(i + 1); ++k) l[i - 1][s.col(k) - 1] = f(k);
    }
    for (int i = 1; i <= n; ++i) {
        auto llt = [&](int r, int c) {
            double t = 0.0;
            for (int m = 0; m < n; ++m) t += l[r - 1][m] * l[c - 1][m];
            return t;
        };
        EXPECT_NEAR(llt(i, i), s.d(i), 1e-12);
        for (int64_t k = s.ptr(i); k < s.ptr(i + 1); ++k) EXPECT_NEAR(llt(i, s.col(k)), s.v(k), 1e-12);
    }
}

// M z = r with M = (D + w L) D^-1 (D + w L^T) / (w (2 - w)) formed densely.
TEST_F(ConjugateGradient, SsorSweepInvertsItsSplitting) {
    Sparse s = dense_spd(5);
    const int n = s.n;
    for (double omega : {0.5, 1.0, 1.7}) {
        const std::vector<double> r{1.0, 0.0, -2.0, 3.0, 0.25};
        FArray<double> ra = array_of(r), z(n);
        solsor(s.v.view(), s.ptr.view(), s.col.view(), s.d.view(), n, ra.view(), z.view(), omega);
        std::vector<double> u(n, 0.0), m(n, 0.0);
        // u = (D + w L^T) z, then M z = (D + w L) D^-1 u / (w (2 - w)).
        for (int i = 0; i < n; ++i) {
            u[i] = s.a[i][i] * z(i + 1);
            for (int j = i + 1; j < n; ++j) u[i] += omega * s.a[j][i] * z(j + 1);
        }
        for (int i = 0; i < n; ++i) {
            m[i] = u[i];
            for (int j = 0; j < i; ++j) m[i] += omega * s.a[i][j] * u[j] / s.a[j][j];
            m[i] /= omega * (2.0 - omega);
        }
        for (int i = 0; i < n; ++i) EXPECT_NEAR(m[i], r[i], 1e-12) << "omega " << omega;
    }
}

TEST_F(ConjugateGradient, DiagonalPreconditionerInvertsTheDiagonal) {
    FArray<double> d = array_of({4.0, -0.5, 2e-30}), g(3), r = array_of({1.0, 1.0, 3e-30}), z(3);
    diag(d.view(), 3, g.view());
    EXPECT_EQ(g(1), 0.25);
    EXPECT_EQ(g(2), -2.0);
    EXPECT_DOUBLE_EQ(g(3), 0.5e30);
    FArray<int64_t> p(1);
    FArray<int32_t> c(1);
    invcd(d.view(), p.view(), c.view(), g.view(), 3, r.view(), z.view(), 1);
    EXPECT_EQ(z(2), -2.0);
    EXPECT_NEAR(z(3), 1.5, 1e-15);
}

TEST_F(ConjugateGradient, DiagonalPreconditionerStopsOnATinyTerm) {
    FArray<double> d = array_of({1.0, 1e-30}), g(2);
    EXPECT_EQ(testing::exit_status_of([&] { diag(d.view(), 2, g.view()); }), 1);
    EXPECT_NE(screen().find(" **** Precondionning of the diagonal impossible ****"), std::string::npos);
    EXPECT_NE(screen().find("      VKGD(2) =  0.10000E-29"), std::string::npos);
    EXPECT_EQ(g(1), 1.0);
}

struct SolveCase {
    const char *name;
    int iprec;
    double omega;
    int matrix; // 0 chain, 1 grid, 2 dense
};

class ConjugateGradientSolves : public ConjugateGradient, public ::testing::WithParamInterface<SolveCase> {};

// A x = b with a chosen x, from the start vector M^-1 b (the sign vector of
// b without a preconditioner), converged to EPS = 1e-12 (an exact factor
// starts on the solution and makes no iteration).
TEST_P(ConjugateGradientSolves, ReachesTheKnownSolution) {
    const SolveCase c = GetParam();
    Sparse s = c.matrix == 0 ? chain(12) : c.matrix == 1 ? grid(5) : dense_spd(8);
    const int n = s.n;
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) x[i] = std::cos(0.7 * i) + 0.1 * i;
    FArray<double> b = array_of(s.times(x)), x0(n), f(std::max<int64_t>(s.nnz(), 1)), g(n), p(n), r(n), z(n), q(n);
    if (c.iprec == 1) diag(s.d.view(), n, g.view());
    if (c.iprec == 2) choinc(s.v.view(), s.ptr.view(), s.col.view(), s.d.view(), n, f.view(), g.view(), p.view(), 0.0);
    if (c.iprec == 3) {
        solsor(s.v.view(), s.ptr.view(), s.col.view(), s.d.view(), n, b.view(), x0.view(), c.omega);
    } else if (c.iprec == 0) {
        for (int i = 1; i <= n; ++i) x0(i) = b(i) > 1e-10 ? 1.0 : b(i) < -1e-10 ? -1.0 : 0.0;
    } else {
        invcd(f.view(), s.ptr.view(), s.col.view(), g.view(), n, b.view(), x0.view(), c.iprec);
    }
    int32_t count = 0, flag = 0;
    itgrc(s.v.view(), s.ptr.view(), s.col.view(), s.d.view(), n, f.view(), g.view(), x0.view(), b.view(), 1e-12,
          p.view(), r.view(), z.view(), q.view(), count, c.iprec, flag, c.omega);
    EXPECT_EQ(flag, 0);
    EXPECT_LE(count, n + 1);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(x0(i + 1), x[i], 1e-9) << "equation " << i + 1;
    EXPECT_NE(screen().find("Value of stop criterion"), std::string::npos);
    EXPECT_NE(screen().find("Delta_Sup        Residual         ||p||"), std::string::npos);
    // The first table line: a step of 0 and a residual of 1e20.
    EXPECT_NE(screen().find("                       0.00000E+00     1.00000E+20"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    EveryPreconditioner, ConjugateGradientSolves,
    ::testing::Values(SolveCase{"ChainNone", 0, 0.0, 0}, SolveCase{"ChainDiagonal", 1, 0.0, 0},
                      SolveCase{"ChainCholesky", 2, 0.0, 0}, SolveCase{"ChainSsor", 3, 1.2, 0},
                      SolveCase{"GridNone", 0, 0.0, 1}, SolveCase{"GridDiagonal", 1, 0.0, 1},
                      SolveCase{"GridCholesky", 2, 0.0, 1}, SolveCase{"GridSsor", 3, 1.5, 1},
                      SolveCase{"DenseNone", 0, 0.0, 2}, SolveCase{"DenseDiagonal", 1, 0.0, 2},
                      SolveCase{"DenseCholesky", 2, 0.0, 2}, SolveCase{"DenseSsor", 3, 0.8, 2}),
    [](const ::testing::TestParamInfo<SolveCase> &i) { return std::string(i.param.name); });

// With the exact factor the first step lands on the solution: one iteration.
TEST_F(ConjugateGradient, ExactPreconditionerConvergesInOneStep) {
    Sparse s = chain(8);
    const int n = s.n;
    FArray<double> b = array_of(s.times({1, 2, 3, 4, 5, 6, 7, 8})), x0(n), f(s.nnz()), g(n), p(n), r(n), z(n),
        q(n);
    choinc(s.v.view(), s.ptr.view(), s.col.view(), s.d.view(), n, f.view(), g.view(), p.view(), 0.0);
    for (int i = 1; i <= n; ++i) x0(i) = 1.0;
    int32_t count = 0, flag = 0;
    itgrc(s.v.view(), s.ptr.view(), s.col.view(), s.d.view(), n, f.view(), g.view(), x0.view(), b.view(), 1e-10,
          p.view(), r.view(), z.view(), q.view(), count, 2, flag, 0.0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(flag, 0);
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(x0(i), i, 1e-12);
}

// A tolerance no iteration can meet: the limit is reached after N + 1
// iterations, the flag is raised and x holds the last iterate.
TEST_F(ConjugateGradient, IterationLimitRaisesTheFlagAndKeepsTheLastIterate) {
    Sparse s = grid(4);
    const int n = s.n;
    std::vector<double> x(n, 1.0);
    FArray<double> b = array_of(s.times(x)), x0(n), f(1), g(1), p(n), r(n), z(n), q(n);
    x0(1) = 1.0;
    int32_t count = 0, flag = 0;
    esexe.mexe = 2;
    itgrc(s.v.view(), s.ptr.view(), s.col.view(), s.d.view(), n, f.view(), g.view(), x0.view(), b.view(), 1e-300,
          p.view(), r.view(), z.view(), q.view(), count, 0, flag, 0.0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(count, n + 1);
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(x0(i), 1.0, 1e-10);
    // MEXE = 2: one iteration line per iteration on the screen.
    EXPECT_NE(screen().find("P-norm of the residual"), std::string::npos);
}

// b = 0: the zero solution at once, whatever the start vector; nothing
// printed and the flag left as the caller set it.
TEST_F(ConjugateGradient, ZeroRightHandSideGivesTheZeroSolution) {
    Sparse s = chain(4);
    FArray<double> b(4), x0 = array_of({1, -1, 2, 0}), f(1), g(1), p(4), r(4), z(4), q(4);
    b.fill(0.0);
    int32_t count = 0, flag = 7;
    itgrc(s.v.view(), s.ptr.view(), s.col.view(), s.d.view(), 4, f.view(), g.view(), x0.view(), b.view(), 1e-8,
          p.view(), r.view(), z.view(), q.view(), count, 0, flag, 0.0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(flag, 7);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(x0(i), 0.0);
    EXPECT_EQ(screen(), "");
}

// The threshold printed is EPS sqrt((b, M^-1 b)): without a preconditioner
// EPS ||b|| = 0.01 sqrt(13) for b = (3, -2, 0, 0); with the diagonal one
// (D = 3) 0.01 sqrt(13 / 3).  MEXE 0 prints it and no table.
TEST_F(ConjugateGradient, ThresholdIsEpsTimesTheNormOfTheLoad) {
    esexe.mexe = 0;
    Sparse s = chain(4, 1.0);
    struct Case {
        int32_t iprec;
        const char *threshold;
    };
    for (const Case c : {Case{0, "=     0.03606"}, Case{1, "=     0.02082"}}) {
        FArray<double> b = array_of({3, -2, 0, 0}), x0(4), f(1), g(4), p(4), r(4), z(4), q(4);
        x0.fill(0.0);
        if (c.iprec == 1) diag(s.d.view(), 4, g.view());
        int32_t count = 0, flag = 0;
        itgrc(s.v.view(), s.ptr.view(), s.col.view(), s.d.view(), 4, f.view(), g.view(), x0.view(), b.view(), 0.01,
              p.view(), r.view(), z.view(), q.view(), count, c.iprec, flag, 0.0);
        EXPECT_NE(screen().find(c.threshold), std::string::npos) << c.iprec << "\n" << screen();
    }
    EXPECT_NE(screen().find("Value of stop criterion"), std::string::npos);
    EXPECT_EQ(screen().find("Delta_Sup"), std::string::npos);
}

// Loads of 1e-12 and 1e12 times a reference load, from start vectors that
// scale with them (M^-1 b, or 0 without a preconditioner): the same
// iterations, the solution scaled to rounding.
TEST_F(ConjugateGradient, ScaledLoadGivesTheScaledSolutionInTheSameIterations) {
    esexe.mexe = 0;
    Sparse s = grid(5);
    const int n = s.n;
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) x[i] = std::cos(0.7 * i) + 0.1 * i;
    const std::vector<double> reference = s.times(x);
    for (int32_t iprec : {0, 1, 2, 3}) {
        FArray<double> f(s.nnz()), g(n), w(n);
        if (iprec == 1) diag(s.d.view(), n, g.view());
        if (iprec == 2)
            choinc(s.v.view(), s.ptr.view(), s.col.view(), s.d.view(), n, f.view(), g.view(), w.view(), 0.0);
        auto solve = [&](double factor, int32_t &count) {
            std::vector<double> scaled(reference);
            for (double &v : scaled) v *= factor;
            FArray<double> b = array_of(scaled), x0(n), p(n), r(n), z(n), q(n);
            x0.fill(0.0);
            if (iprec == 3) solsor(s.v.view(), s.ptr.view(), s.col.view(), s.d.view(), n, b.view(), x0.view(), 1.3);
            if (iprec == 1 || iprec == 2)
                invcd(f.view(), s.ptr.view(), s.col.view(), g.view(), n, b.view(), x0.view(), iprec);
            int32_t flag = 0;
            count = 0;
            itgrc(s.v.view(), s.ptr.view(), s.col.view(), s.d.view(), n, f.view(), g.view(), x0.view(), b.view(),
                  1e-10, p.view(), r.view(), z.view(), q.view(), count, iprec, flag, 1.3);
            EXPECT_EQ(flag, 0);
            return std::vector<double>(&x0(1), &x0(1) + n);
        };
        int32_t count = 0;
        const std::vector<double> u = solve(1.0, count);
        EXPECT_GT(count, 1) << iprec;
        for (double factor : {1e-12, 1e12}) {
            int32_t scaled_count = 0;
            const std::vector<double> us = solve(factor, scaled_count);
            EXPECT_EQ(scaled_count, count) << "IPREC " << iprec << " factor " << factor;
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(us[i] / factor, u[i], 1e-12 * std::fabs(u[i]) + 1e-14)
                    << "IPREC " << iprec << " factor " << factor << " equation " << i + 1;
        }
    }
}

// [[1, 2], [2, 1]] with the shift: G(1) = sqrt(1 + FACT), F = 2 / G(1) and
// the pivot of row 2 is (1 + FACT) - 4 / (1 + FACT): with DFACT = 0.75,
// FACT = 0 and 0.75 fail, 1.5 succeeds.
TEST_F(ConjugateGradient, IncompleteCholeskyShiftsTheDiagonalAfterEachFailure) {
    Sparse s({{1.0, 2.0}, {2.0, 1.0}});
    FArray<double> f(1), g(2), w(2);
    choinc(s.v.view(), s.ptr.view(), s.col.view(), s.d.view(), 2, f.view(), g.view(), w.view(), 0.75);
    EXPECT_NEAR(g(1), std::sqrt(2.5), 1e-14);
    EXPECT_NEAR(f(1), 2.0 / std::sqrt(2.5), 1e-14);
    EXPECT_NEAR(g(2), std::sqrt(0.9), 1e-14);
    const std::string out = screen();
    // Screen and listing share the unit here: two lines per failure.
    EXPECT_EQ(count_of(out, "Preconditionning by incomplete Cholesky impossible"), 2 * 2);
    EXPECT_NE(out.find("      Trying again with FACT =      0.75000"), std::string::npos);
    EXPECT_NE(out.find("      Trying again with FACT =      1.50000"), std::string::npos);
    EXPECT_NE(out.find("      Equation number        2  Pivot value = -3.00000E+00"), std::string::npos);
    EXPECT_NE(out.find("      Equation number        2  Pivot value = -5.35714E-01"), std::string::npos);
}

// A negative diagonal term with an empty row fails whatever the shift: the
// eleventh failure stops the run with message 106.
TEST_F(ConjugateGradient, IncompleteCholeskyStopsAtTheEleventhFailure) {
    Sparse s({{2.0, 0.0}, {0.0, -1.0}});
    FArray<double> f(1), g(2), w(2);
    EXPECT_EQ(testing::exit_status_of([&] {
                  choinc(s.v.view(), s.ptr.view(), s.col.view(), s.d.view(), 2, f.view(), g.view(), w.view(), 0.5);
              }),
              1);
    const std::string out = screen();
    EXPECT_EQ(count_of(out, "Trying again with FACT"), 2 * 10);
    EXPECT_NE(out.find("5.00000"), std::string::npos);
    EXPECT_NE(out.find("The maximum number of tested FACT values is reached"), std::string::npos);
}

} // namespace
} // namespace voran
