// Complex skyline solver of module LINC: on random complex symmetric skyline
// matrices the factorisation and solution match a dense complex LU solve, in
// one block and in several; a purely real matrix gives the factors and the
// solution of the real Crout solver; Smith's quotient in both branches; a
// vanishing pivot stops the run naming its equation.
#include "modules/dynamics/complex_skyline.hpp"

#include "fe/crout.hpp"
#include "fe/skyline_plan.hpp"
#include "fe/workfiles.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <random>
#include <vector>

namespace voran {
namespace {

using cplx = std::complex<double>;

// Z = A + i B on one skyline profile: diagonals and upper terms of A and B.
struct ComplexSkyline {
    int32_t neq = 0;
    // Column j keeps its terms above the diagonal at kld(j) to kld(j + 1) - 1, from the highest
    // row down; the diagonals live apart in da and db. Numbering starts at 1, and equal
    // neighbouring pointers mean a column with no terms.
    FArray<int64_t> kld;
    FArray<double> da, db, a, b;
    int64_t terms() const { return kld(neq + 1) - 1; }
    int64_t height(int32_t j) const { return kld(j + 1) - kld(j); }
    cplx at(int32_t i, int32_t j) const {
        if (i == j) return {da(i), db(i)};
        const int32_t c = std::max(i, j), r = std::min(i, j);
        // Outside the profile the matrix is zero and has no storage, so this must return before a
        // position is computed.
        if (c - r > height(c)) return 0.0;
        // The last term of a column lies just above the diagonal. With kld(3) = 2 and kld(4) = 4,
        // the term (2, 3) is at 4 - 1 = 3 and (1, 3) at 4 - 2 = 2.
        const int64_t p = kld(c + 1) - (c - r);
        return {a(p), b(p)};
    }
};

// Varying column heights up to hmax; |Z(j, j)| dominates neither row nor
// column for B, so the pivots are genuinely complex.
ComplexSkyline random_matrix(int32_t neq, int32_t hmax, unsigned seed, bool real) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> term(-1.0, 1.0);
    ComplexSkyline z;
    z.neq = neq;
    z.kld.allocate(neq + 1);
    z.kld(1) = 1;
    // Column j has only j - 1 rows above its diagonal, which bounds the height whatever hmax is;
    // column 1 is therefore always empty.
    for (int32_t j = 1; j <= neq; ++j)
        z.kld(j + 1) = z.kld(j) + std::uniform_int_distribution<int32_t>(0, std::min(j - 1, hmax))(gen);
    const int64_t n = std::max<int64_t>(1, z.terms());
    z.a.allocate(n);
    z.b.allocate(n);
    for (int64_t p = 1; p <= z.terms(); ++p) {
        z.a(p) = term(gen);
        // A real matrix draws nothing here, so the same seed gives other values of A than for a
        // complex matrix.
        z.b(p) = real ? 0.0 : term(gen);
    }
    z.da.allocate(neq);
    z.db.allocate(neq);
    for (int32_t j = 1; j <= neq; ++j) {
        // The sign changes at each third equation, so A is indefinite. With hmax = 12 the
        // magnitudes lie between 23 and 25, while the imaginary parts stay within 3.
        z.da(j) = (j % 3 == 0 ? -1.0 : 1.0) * (2.0 * hmax + term(gen));
        z.db(j) = real ? 0.0 : 3.0 * term(gen);
    }
    return z;
}

// Dense complex LU with partial pivoting: the reference solution.
std::vector<cplx> dense_solve(const ComplexSkyline &z, std::vector<cplx> f) {
    const int32_t n = z.neq;
    std::vector<std::vector<cplx>> m(n, std::vector<cplx>(n));
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) m[i][j] = z.at(i + 1, j + 1);
    // Elimination works on a full copy of the matrix, and f, taken by value, turns into the
    // solution. The right-hand side follows each row exchange, otherwise its entries would belong
    // to other equations.
    for (int32_t k = 0; k < n; ++k) {
        int32_t p = k;
        for (int32_t i = k + 1; i < n; ++i)
            if (std::abs(m[i][k]) > std::abs(m[p][k])) p = i;
        std::swap(m[k], m[p]);
        std::swap(f[k], f[p]);
        for (int32_t i = k + 1; i < n; ++i) {
            const cplx l = m[i][k] / m[k][k];
            for (int32_t j = k; j < n; ++j) m[i][j] -= l * m[k][j];
            f[i] -= l * f[k];
        }
    }
    // Going upwards, the entries f[j] with j > k already hold solution values when row k uses
    // them.
    for (int32_t k = n - 1; k >= 0; --k) {
        for (int32_t j = k + 1; j < n; ++j) f[k] -= m[k][j] * f[j];
        f[k] /= m[k][k];
    }
    return f;
}

class ComplexSkylineSolver : public testing::FeFixture {
  protected:
    struct Plan {
        // nbloc starts as the capacity of the tables when it goes to eqbloc, and afterwards is the
        // number of blocks. Block b covers equations keb(b) to keb(b + 1) - 1, hence one more
        // entry in keb than in kpb.
        int32_t nbloc = 500, lbloc = 0, nrec = 0;
        FArray<int32_t> keb = FArray<int32_t>(501), kpb = FArray<int32_t>(500);
    };
    // lbloc 0: one block holding the whole profile.
    Plan plan(ComplexSkyline &z, int32_t lbloc) {
        Plan p;
        if (lbloc == 0) {
            p.nbloc = 1;
            p.lbloc = int32_t(std::max<int64_t>(1, z.terms()));
            p.keb(1) = 1;
            p.keb(2) = z.neq + 1;
            p.kpb(1) = 1;
        } else {
            p.lbloc = lbloc;
            eqbloc(z.kld.view(), lbloc, p.nbloc, z.neq, p.keb.view(), p.kpb.view());
        }
        // Rounding down and adding one leaves room for the whole block: lbloc = 40 with ndir = 7
        // gives 6 records, 42 places.
        p.nrec = p.lbloc / acdir.ndir + 1;
        return p;
    }
    void write_blocks(Plan &p, ComplexSkyline &z, FArray<double> &tri, int32_t unit) {
        FArray<double> buf(p.lbloc);
        for (int32_t b = 1; b <= p.nbloc; ++b) {
            // A block may hold fewer than lbloc terms, yet the full length is written; clearing
            // keeps the previous block's terms out of its tail.
            buf.fill(0.0);
            // The offset puts the first term of the block at buf(1). Blocks hold whole columns, so
            // lbloc must be no smaller than the tallest one.
            const int64_t o = z.kld(p.keb(b)) - 1;
            for (int64_t q = z.kld(p.keb(b)); q < z.kld(p.keb(b + 1)); ++q) buf(q - o) = tri(q);
            // Each block starts on its own record: with nrec = 6, blocks 1, 2 and 3 start at
            // records 1, 7 and 13.
            ecrit(unit, (b - 1) * p.nrec + 1, buf.view(), p.lbloc);
        }
    }
    // Factorises Z through caffec and csol0 and solves for f (complex entries).
    std::vector<cplx> solve(ComplexSkyline &z, Plan &p, const std::vector<cplx> &f, FArray<double> &d,
                            FArray<double> &vb1) {
        open_work(15, "a.dat");
        open_work(16, "b.dat");
        open_work(17, "z.dat");
        write_blocks(p, z, z.a, 15);
        write_blocks(p, z, z.b, 16);
        // A complex block takes 2 * lbloc reals. Several blocks get room for two of them at once;
        // a single block needs only its own.
        vb1.allocate((p.nbloc == 1 ? 2 : 4) * int64_t{p.lbloc});
        FArray<double> vb2(p.lbloc);
        // The triangles of A (unit 15) and B (unit 16) are combined with factors 1 and 1 into Z
        // before csol0 can factorise it. Unit 17 then counts 2 * nrec records per block, since
        // each term is a pair.
        caffec(vb1.view(), vb2.view(), 1.0, 1.0, p.nbloc, p.lbloc, p.nrec, 17, 15, 16);
        d.allocate(2 * z.neq);
        // The diagonals do not pass through the files: they go straight into d as pairs, equation
        // j at 2j - 1 (real) and 2j (imaginary).
        for (int32_t j = 1; j <= z.neq; ++j) {
            d(2 * j - 1) = z.da(j);
            d(2 * j) = z.db(j);
        }
        csol0(vb1.view(), d.view(), z.kld.view(), p.keb.view(), p.kpb.view(), 17, p.nbloc, p.lbloc, 2 * p.nrec);
        FArray<double> x(2 * z.neq);
        for (int32_t j = 1; j <= z.neq; ++j) {
            x(2 * j - 1) = f[j - 1].real();
            x(2 * j) = f[j - 1].imag();
        }
        // cresol needs the factors and pivots that csol0 left in vb1, d and unit 17, and
        // overwrites x, the right-hand side, with the solution.
        cresol(vb1.view(), d.view(), x.view(), z.kld.view(), z.neq, p.keb.view(), 17, p.nbloc, p.lbloc, 2 * p.nrec);
        for (int32_t u : {15, 16, 17}) io_close(u, false);
        std::vector<cplx> out(z.neq);
        for (int32_t j = 1; j <= z.neq; ++j) out[j - 1] = {x(2 * j - 1), x(2 * j)};
        return out;
    }
};

std::vector<cplx> random_rhs(int32_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> v(-10.0, 10.0);
    std::vector<cplx> f(n);
    for (auto &x : f) x = {v(gen), v(gen)};
    return f;
}

// The largest difference is measured against the largest modulus of y, not entry by entry, so
// small components do not tighten the test. y needs a nonzero entry.
double max_relative_gap(const std::vector<cplx> &x, const std::vector<cplx> &y) {
    double gap = 0.0, size = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        gap = std::max(gap, std::abs(x[i] - y[i]));
        size = std::max(size, std::abs(y[i]));
    }
    return gap / size;
}

TEST_F(ComplexSkylineSolver, MatchesADenseLuSolveInOneBlockAndInSeveral) {
    acdir.ndir = 7; // several records per block
    struct Case {
        int32_t neq, hmax, lbloc; // lbloc 0: one block
    } cases[] = {{50, 12, 0}, {50, 12, 40}, {50, 30, 90}, {50, 49, 0}, {50, 49, 200}};
    unsigned seed = 11;
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hmax << " " << c.lbloc);
        ComplexSkyline z = random_matrix(c.neq, c.hmax, seed++, false);
        const std::vector<cplx> f = random_rhs(c.neq, seed++);
        Plan p = plan(z, c.lbloc);
        // Makes sure that the case really exercises the exchange between blocks.
        if (c.lbloc > 0) {
            EXPECT_GT(p.nbloc, 1);
        }
        FArray<double> d, vb1;
        EXPECT_LT(max_relative_gap(solve(z, p, f, d, vb1), dense_solve(z, f)), 1e-12);
    }
}

// The comparison is exact: splitting the profile may change where terms are stored, but not the
// order of the arithmetic, or the last bits would differ.
TEST_F(ComplexSkylineSolver, OneBlockAndSeveralGiveTheSameSolution) {
    ComplexSkyline z = random_matrix(50, 20, 5, false);
    const std::vector<cplx> f = random_rhs(50, 6);
    Plan one = plan(z, 0), several = plan(z, 60);
    FArray<double> d1, d2, b1, b2;
    const auto x1 = solve(z, one, f, d1, b1), x2 = solve(z, several, f, d2, b2);
    for (int32_t j = 0; j < 50; ++j) {
        EXPECT_EQ(x1[j], x2[j]) << j;
        // j counts from 0 here, so equation j + 1 has its pivot at 2j + 1 and 2j + 2.
        EXPECT_EQ(d1(2 * j + 1), d2(2 * j + 1));
        EXPECT_EQ(d1(2 * j + 2), d2(2 * j + 2));
    }
}

TEST_F(ComplexSkylineSolver, APurelyRealMatrixGivesTheFactorsAndSolutionOfTheRealSolver) {
    ComplexSkyline z = random_matrix(50, 15, 21, true);
    const std::vector<cplx> f = random_rhs(50, 22);
    // One block keeps all the factors in vb1, where the last loop reads them.
    Plan p = plan(z, 0);
    FArray<double> d, vb1;
    const auto x = solve(z, p, f, d, vb1);

    // A real matrix acts on the real and imaginary parts of f separately, so two real solutions
    // stand for the complex one.
    FArray<double> s = z.a, dr = z.da, fr(50), fi(50);
    for (int32_t j = 1; j <= 50; ++j) {
        fr(j) = f[j - 1].real();
        fi(j) = f[j - 1].imag();
    }
    int32_t ipiv = 0;
    sol0(s.view(), dr.view(), fr.view(), z.kld.view(), 50, p.keb.view(), p.kpb.view(), 0, 0, 1, p.lbloc, p.nrec, 1,
         ipiv);
    // Reuses the factors left in s and dr by sol0, so it must come second.
    resol0(s.view(), dr.view(), fi.view(), z.kld.view(), 50, p.keb.view(), 0, 1, p.lbloc, p.nrec);
    for (int32_t j = 1; j <= 50; ++j) {
        EXPECT_NEAR(d(2 * j - 1), dr(j), 1e-13 * std::fabs(dr(j))) << j;
        // Exact zero is expected: with no imaginary part in Z, the factorisation has only zeros to
        // combine there.
        EXPECT_EQ(d(2 * j), 0.0) << j;
        EXPECT_NEAR(x[j - 1].real(), fr(j), 1e-12 * (1.0 + std::fabs(fr(j)))) << j;
        EXPECT_NEAR(x[j - 1].imag(), fi(j), 1e-12 * (1.0 + std::fabs(fi(j)))) << j;
    }
    for (int64_t q = 1; q <= z.terms(); ++q) {
        EXPECT_NEAR(vb1(2 * q - 1), s(q), 1e-12 * (1.0 + std::fabs(s(q)))) << q;
        EXPECT_EQ(vb1(2 * q), 0.0) << q;
    }
}

TEST(SmithQuotient, BothBranchesMatchTheComplexDivision) {
    struct Case {
        cplx x, d;
    } cases[] = {
        {{3.0, -2.0}, {4.0, 1.0}},          // |Im d| < |Re d|
        {{3.0, -2.0}, {0.5, -7.0}},         // |Im d| > |Re d|
        {{1.0, 1.0}, {2.0, 2.0}},           // |Im d| = |Re d|
        {{-5.0, 0.25}, {-3.0, 3.0}},        // equal moduli, opposite signs
        {{1e300, 1e300}, {1e300, 0.5e300}}, // |d|^2 would overflow
        {{2.0, 0.0}, {0.0, -4.0}},          // purely imaginary divisor
    };
    for (const auto &c : cases) {
        const cplx q = smith_divide(c.x, c.d), ref = c.x / c.d;
        // The tolerance follows the modulus of the quotient, since one part may be tiny or zero.
        // In the case near 1e300 the quotient is just 1.2 + 0.4i.
        EXPECT_NEAR(q.real(), ref.real(), 1e-15 * std::abs(ref));
        EXPECT_NEAR(q.imag(), ref.imag(), 1e-15 * std::abs(ref));
    }
    // Equal moduli take the form r = Im d / Re d = 1, s = 2 Re d.
    const cplx q = smith_divide({1.0, 3.0}, {2.0, 2.0});
    // The values are 1 and 0.5, both exact in binary, hence no tolerance.
    EXPECT_EQ(q.real(), (1.0 + 3.0 * 1.0) / 4.0);
    EXPECT_EQ(q.imag(), (3.0 - 1.0 * 1.0) / 4.0);
}

// [[1, 1], [1, 1 + e]]: the second pivot is e against the diagonal term.
TEST_F(ComplexSkylineSolver, AVanishingPivotStopsNamingItsEquation) {
    struct Case {
        double e;
        // Exit status: 1 when the run stops, -1 when csol0 returns normally.
        int expected;
    } cases[] = {{0.0, 1}, {1e-14, 1}, {1e-6, -1}};
    for (const auto &c : cases) {
        FArray<int64_t> kld(3);
        // Column 1 is empty and column 2 has one term, at position 1. Eliminating it leaves 1 + e
        // - 1 * 1 / 1 = e as second pivot: 1e-14 counts as vanished, 1e-6 does not.
        kld(1) = 1;
        kld(2) = 1;
        kld(3) = 2;
        FArray<int32_t> keb(501), kpb(500);
        keb(1) = 1;
        keb(2) = 3;
        kpb(1) = 1;
        FArray<double> vb1(2), d(4);
        vb1(1) = 1.0;
        d(1) = 1.0;
        d(3) = 1.0 + c.e;
        const int status = stops([&] { csol0(vb1.view(), d.view(), kld.view(), keb.view(), kpb.view(), 0, 1, 1, 1); });
        EXPECT_EQ(status, c.expected) << c.e;
        if (c.expected == 1) {
            EXPECT_NE(screen().find("STOP in CSOL0, IERRVQ = 100"), std::string::npos) << screen();
            // The message must end with equation 2, the one whose pivot vanishes.
            EXPECT_NE(screen().find("=            2\n"), std::string::npos) << screen();
            EXPECT_EQ(status_code(), "100");
        }
    }
}

} // namespace
} // namespace voran
