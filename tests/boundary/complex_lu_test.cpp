// The complex unsymmetric skyline solver: the 2 x 2 factors and solution by
// hand, one equation, a purely imaginary pivot, a vanishing pivot that stops
// the run in the factorising and in the solving call, and random
// unsymmetric matrices solved in memory and paged in blocks against a dense
// LU solve, the blocks planned by the storage planner from a small pool.
#include "boundary/complex_lu.hpp"

#include "fe/skyline_plan.hpp"
#include "fe/workfiles.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/kernel.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <random>
#include <vector>

namespace voran {
namespace {

using cplx = std::complex<double>;

// A complex unsymmetric skyline matrix: diagonal, upper terms (r, j) and
// lower terms (j, r) at the profile positions.
struct Skyline {
    int32_t neq = 0;
    mutable FArray<int64_t> kld;
    std::vector<cplx> diag, up, low;
    int64_t terms() const { return kld(neq + 1) - 1; }
    cplx at(int32_t i, int32_t j) const {
        if (i == j) return diag[size_t(i - 1)];
        const int32_t c = std::max(i, j), r = std::min(i, j);
        if (c - r > kld(c + 1) - kld(c)) return 0.0;
        const size_t p = size_t(kld(c + 1) - (c - r) - 1);
        return i < j ? up[p] : low[p];
    }
};

Skyline random_matrix(int32_t neq, int32_t hmax, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> v(-1.0, 1.0);
    Skyline z;
    z.neq = neq;
    z.kld.allocate(neq + 1);
    z.kld(1) = 1;
    for (int32_t j = 1; j <= neq; ++j)
        z.kld(j + 1) = z.kld(j) + std::uniform_int_distribution<int32_t>(0, std::min(j - 1, hmax))(gen);
    for (int64_t p = 1; p <= z.terms(); ++p) {
        z.up.emplace_back(v(gen), v(gen));
        z.low.emplace_back(v(gen), v(gen));
    }
    for (int32_t j = 1; j <= neq; ++j) z.diag.emplace_back((j % 2 ? 1.0 : -1.0) * (2.0 * hmax + v(gen)), 3.0 * v(gen));
    return z;
}

std::vector<cplx> dense_solve(const Skyline &z, std::vector<cplx> f) {
    const int32_t n = z.neq;
    std::vector<std::vector<cplx>> m(static_cast<size_t>(n), std::vector<cplx>(static_cast<size_t>(n)));
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) m[size_t(i)][size_t(j)] = z.at(i + 1, j + 1);
    for (int32_t k = 0; k < n; ++k) {
        int32_t p = k;
        for (int32_t i = k + 1; i < n; ++i)
            if (std::abs(m[size_t(i)][size_t(k)]) > std::abs(m[size_t(p)][size_t(k)])) p = i;
        std::swap(m[size_t(k)], m[size_t(p)]);
        std::swap(f[size_t(k)], f[size_t(p)]);
        for (int32_t i = k + 1; i < n; ++i) {
            const cplx l = m[size_t(i)][size_t(k)] / m[size_t(k)][size_t(k)];
            for (int32_t j = k; j < n; ++j) m[size_t(i)][size_t(j)] -= l * m[size_t(k)][size_t(j)];
            f[size_t(i)] -= l * f[size_t(k)];
        }
    }
    for (int32_t k = n - 1; k >= 0; --k) {
        for (int32_t j = k + 1; j < n; ++j) f[size_t(k)] -= m[size_t(k)][size_t(j)] * f[size_t(j)];
        f[size_t(k)] /= m[size_t(k)][size_t(k)];
    }
    return f;
}

class ComplexLdu : public testing::FeFixture {
  protected:
    int32_t nbloc = 1, lbloc = 0, nrec = 0;
    FArray<int32_t> keb = FArray<int32_t>(501), kpb = FArray<int32_t>(501);
    FArray<double> u, l, d, x;

    // lbloc 0: one block; otherwise blocks of at most lbloc terms.
    void plan(const Skyline &z, int32_t length) {
        if (length == 0) {
            nbloc = 1;
            lbloc = int32_t(std::max<int64_t>(1, z.terms()));
            keb(1) = 1;
            keb(2) = z.neq + 1;
            kpb(1) = 1;
        } else {
            nbloc = 500;
            lbloc = length;
            eqbloc(z.kld.view(), lbloc, nbloc, z.neq, keb.view(), kpb.view());
        }
        nrec = lbloc / acdir.ndir + 1;
    }
    // The real and imaginary parts on units 15 and 16 in the block layout of
    // the assembly, calmac, then both calls of csol1.
    std::vector<cplx> solve(const Skyline &z, const std::vector<cplx> &f) {
        open_work(15, "re.dat");
        open_work(16, "im.dat");
        open_work(17, "z.dat");
        FArray<double> buf(lbloc);
        for (int32_t part = 0; part < 2; ++part)
            for (int32_t b = 1; b <= nbloc; ++b) {
                const int64_t o = z.kld(keb(b)) - 1;
                for (int32_t tri = 0; tri < 2; ++tri) {
                    buf.fill(0.0);
                    const std::vector<cplx> &v = tri == 0 ? z.up : z.low;
                    for (int64_t q = z.kld(keb(b)); q < z.kld(keb(b + 1)); ++q)
                        buf(q - o) = part == 0 ? v[size_t(q - 1)].real() : v[size_t(q - 1)].imag();
                    ecrit(15 + part, 1 + (2 * (b - 1) + tri) * nrec, buf.view(), lbloc);
                }
            }
        const int64_t n = (nbloc == 1 ? 2 : 4) * int64_t(lbloc);
        u.allocate(n);
        l.allocate(n);
        calmac(u.view(), l.view(), buf.view(), nbloc, lbloc, nrec, 15, 16, 17);
        d.allocate(2 * z.neq);
        x.allocate(2 * z.neq);
        for (int32_t j = 1; j <= z.neq; ++j) {
            d(2 * j - 1) = z.diag[size_t(j - 1)].real();
            d(2 * j) = z.diag[size_t(j - 1)].imag();
            x(2 * j - 1) = f[size_t(j - 1)].real();
            x(2 * j) = f[size_t(j - 1)].imag();
        }
        csol1(u.view(), d.view(), l.view(), x.view(), z.kld.view(), z.neq, keb.view(), kpb.view(), 17, 17, nbloc,
              lbloc, 2 * nrec, 1, 0);
        csol1(u.view(), d.view(), l.view(), x.view(), z.kld.view(), z.neq, keb.view(), kpb.view(), 17, 17, nbloc,
              lbloc, 2 * nrec, 0, 1);
        for (int32_t k : {15, 16, 17}) io_close(k, false);
        std::vector<cplx> out;
        for (int32_t j = 1; j <= z.neq; ++j) out.emplace_back(x(2 * j - 1), x(2 * j));
        return out;
    }
    static cplx c(const FArray<double> &v, int64_t k) { return {v(2 * k - 1), v(2 * k)}; }
};

Skyline two_by_two(cplx a11, cplx a12, cplx a21, cplx a22) {
    Skyline z;
    z.neq = 2;
    z.kld.allocate(3);
    z.kld(1) = 1;
    z.kld(2) = 1;
    z.kld(3) = 2;
    z.diag = {a11, a22};
    z.up = {a12};
    z.low = {a21};
    return z;
}

TEST_F(ComplexLdu, TwoByTwoFactorsAndSolutionByHand) {
    const cplx a11(2.0, 1.0), a12(1.0, -1.0), a21(3.0, 0.5), a22(4.0, 2.0), b1(1.0, 2.0), b2(-1.0, 0.5);
    Skyline z = two_by_two(a11, a12, a21, a22);
    plan(z, 0);
    const std::vector<cplx> sol = solve(z, {b1, b2});
    const cplx lf = a21 / a11, d2 = a22 - a12 * a21 / a11;
    EXPECT_LT(std::abs(c(l, 1) - lf), 1e-15);
    EXPECT_EQ(c(u, 1), a12);
    EXPECT_EQ(c(d, 1), a11);
    EXPECT_LT(std::abs(c(d, 2) - d2), 1e-14);
    const cplx x2 = (b2 - lf * b1) / d2, x1 = (b1 - a12 * x2) / a11;
    EXPECT_LT(std::abs(sol[0] - x1), 1e-14);
    EXPECT_LT(std::abs(sol[1] - x2), 1e-14);
}

// One equation: F(1) / D(1); a pivot with a zero real part is accepted.
TEST_F(ComplexLdu, OneEquationAndAnImaginaryPivot) {
    for (const cplx d1 : {cplx(2.0, -1.0), cplx(0.0, 2.0)}) {
        Skyline z;
        z.neq = 1;
        z.kld.allocate(2);
        z.kld(1) = 1;
        z.kld(2) = 1;
        z.diag = {d1};
        plan(z, 0);
        const cplx f(3.0, 4.0);
        EXPECT_LT(std::abs(solve(z, {f})[0] - f / d1), 1e-15);
    }
    // Imaginary second pivot: a22 - a12 a21 / a11 = 0 + 1i.
    Skyline z = two_by_two(1.0, 1.0, 1.0, cplx(1.0, 1.0));
    plan(z, 0);
    const std::vector<cplx> sol = solve(z, {2.0, cplx(2.0, 1.0)});
    EXPECT_EQ(c(d, 2), cplx(0.0, 1.0));
    EXPECT_LT(std::abs(sol[0] - 1.0) + std::abs(sol[1] - 1.0), 1e-15);
}

// A vanishing pivot: the listing line names its equation and the run stops
// at once (status 9999, exit status 1), in the factorising call (equations 1
// and 2) and in the solving call (equation 1, tested in every call).
TEST_F(ComplexLdu, AVanishingPivotStopsNamingItsEquation) {
    struct Case {
        Skyline z;
        int32_t ifac, isol, equation;
    } cases[] = {{two_by_two(0.0, 1.0, 1.0, 1.0), 1, 0, 1},
                 {two_by_two(1.0, 1.0, 1.0, 1.0), 1, 0, 2},
                 {two_by_two(0.0, 1.0, 1.0, 1.0), 0, 1, 1}};
    for (auto &k : cases) {
        plan(k.z, 0);
        FArray<double> uu(2), ll(2), dd(4), ff(4);
        uu(1) = 1.0;
        ll(1) = 1.0;
        dd(1) = k.z.diag[0].real();
        dd(3) = 1.0;
        ff.fill(1.0);
        const std::string before = screen();
        EXPECT_EQ(stops([&] {
                      csol1(uu.view(), dd.view(), ll.view(), ff.view(), k.z.kld.view(), 2, keb.view(), kpb.view(), 0,
                            0, 1, lbloc, 2 * nrec, k.ifac, k.isol);
                  }),
                  1);
        EXPECT_NE(screen().substr(before.size()).find("\n\n Erreur CSOL1: Pivot nul; equation :     " +
                                                      std::to_string(k.equation) + "\n"),
                  std::string::npos)
            << screen();
        EXPECT_EQ(status_code(), "9999");
    }
}

// Random unsymmetric matrices in one block and paged in several (blocks
// planned by the storage planner at 8 words a term from a small pool)
// against a dense LU solve; the paged solution matches the in-memory one.
TEST_F(ComplexLdu, PagedBlocksGiveTheInMemorySolution) {
    acdir.ndir = 7; // several records per block
    unsigned seed = 3;
    for (const int32_t hmax : {6, 20, 39}) {
        SCOPED_TRACE(hmax);
        const Skyline z = random_matrix(40, hmax, seed++);
        std::vector<cplx> f;
        std::mt19937 gen(seed++);
        std::uniform_real_distribution<double> v(-5.0, 5.0);
        for (int32_t j = 0; j < z.neq; ++j) f.emplace_back(v(gen), v(gen));
        plan(z, 0);
        const std::vector<cplx> in_memory = solve(z, f);
        // A pool that holds a quarter of the profile at 6 words a term.
        reso.neq = z.neq;
        reso.hmean = 1;
        asse.nkg = z.terms();
        alloc.in_use = 0;
        alloc.matrix_limit = int32_t(6 * z.terms() / 4 + 1);
        nbloc = 500;
        gesma1(6, 8, z.kld.view(), keb.view(), kpb.view(), nbloc);
        lbloc = matrix.lbloc;
        nrec = matrix.nrec;
        EXPECT_GT(nbloc, 2);
        const std::vector<cplx> paged = solve(z, f);
        const std::vector<cplx> dense = dense_solve(z, f);
        double gap = 0.0, gap_dense = 0.0, size = 0.0;
        for (size_t j = 0; j < f.size(); ++j) {
            gap = std::max(gap, std::abs(paged[j] - in_memory[j]));
            gap_dense = std::max(gap_dense, std::abs(in_memory[j] - dense[j]));
            size = std::max(size, std::abs(dense[j]));
        }
        EXPECT_LT(gap, 1e-10 * size);
        EXPECT_LT(gap_dense, 1e-10 * size);
    }
}

} // namespace
} // namespace voran
