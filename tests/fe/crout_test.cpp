#include "fe/crout.hpp"

#include "fe/skyline_plan.hpp"
#include "fe/workfiles.hpp"
#include "kernel/array.hpp"
#include "kernel/thread_counts.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace voran {
namespace {

// A skyline matrix with its profile: diagonal d, upper terms up and, for a
// non-symmetric matrix, lower terms lo at the positions of kld.
struct Skyline {
    int32_t neq = 0;
    FArray<int64_t> kld;
    FArray<double> d, up, lo;

    int64_t terms() const { return kld(neq + 1) - 1; }
    int64_t height(int32_t j) const { return kld(j + 1) - kld(j); }
};

// Random profile (heights up to hmax) and terms in [-1, 1]; the diagonal
// dominates its row and column so that every pivot is positive.  With dofs
// > 1 the columns go by runs of dofs with the same top row, as the unknowns
// of one node.
Skyline random_skyline(int32_t neq, int32_t hmax, bool symmetric, unsigned seed, int32_t dofs = 1) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> term(-1.0, 1.0);
    Skyline k;
    k.neq = neq;
    k.kld.allocate(neq + 1);
    k.kld(1) = 1;
    int32_t top = 1;
    for (int32_t j = 1; j <= neq; ++j) {
        int32_t h = 0;
        if (dofs > 1 && (j - 1) % dofs != 0) {
            h = j - top;
        } else {
            h = std::uniform_int_distribution<int32_t>(0, std::min(j - 1, hmax))(gen);
            top = j - h;
        }
        k.kld(j + 1) = k.kld(j) + h;
    }
    k.up.allocate(std::max<int64_t>(1, k.terms()));
    k.lo.allocate(std::max<int64_t>(1, k.terms()));
    for (int64_t p = 1; p <= k.terms(); ++p) {
        k.up(p) = term(gen);
        k.lo(p) = symmetric ? k.up(p) : term(gen);
    }
    k.d.allocate(neq);
    FArray<double> sum(neq);
    for (int32_t j = 1; j <= neq; ++j)
        for (int32_t i = j - int32_t(k.height(j)); i < j; ++i) {
            const int64_t p = k.kld(j + 1) - (j - i);
            sum(i) += std::fabs(k.up(p)) + std::fabs(k.lo(p));
            sum(j) += std::fabs(k.up(p)) + std::fabs(k.lo(p));
        }
    for (int32_t i = 1; i <= neq; ++i) k.d(i) = 1.0 + sum(i) * (1.0 + 0.5 * std::fabs(term(gen)));
    return k;
}

FArray<double> random_vector(int32_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> v(-10.0, 10.0);
    FArray<double> f(n);
    for (int32_t i = 1; i <= n; ++i) f(i) = v(gen);
    return f;
}

// Largest |K x - f| relative to max |K| max |x|, K x taken over the
// profile: K(i, j) = up at the place of (i, j) above the diagonal, lo below.
double relative_residual(const Skyline &k, FArray<double> &x, FArray<double> &f) {
    std::vector<double> kx(static_cast<std::size_t>(k.neq) + 1, 0.0);
    double kmax = 0.0, xmax = 0.0;
    for (int32_t j = 1; j <= k.neq; ++j) {
        kx[std::size_t(j)] += k.d(j) * x(j);
        kmax = std::max(kmax, std::fabs(k.d(j)));
        for (int32_t i = j - int32_t(k.height(j)); i < j; ++i) {
            const int64_t p = k.kld(j + 1) - (j - i);
            kx[std::size_t(i)] += k.up(p) * x(j);
            kx[std::size_t(j)] += k.lo(p) * x(i);
            kmax = std::max({kmax, std::fabs(k.up(p)), std::fabs(k.lo(p))});
        }
    }
    double r = 0.0;
    for (int32_t i = 1; i <= k.neq; ++i) {
        r = std::max(r, std::fabs(kx[std::size_t(i)] - f(i)));
        xmax = std::max(xmax, std::fabs(x(i)));
    }
    return r / (kmax * xmax);
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class Crout : public testing::FeFixture {
  protected:
    // The storage plan of a blocked run: blocks of lbloc terms.
    struct Plan {
        int32_t nbloc = 500, lbloc = 0, nrec = 0;
        FArray<int32_t> keb = FArray<int32_t>(501), kpb = FArray<int32_t>(500);
    };
    Plan plan(Skyline &k, int32_t lbloc) {
        Plan p;
        p.lbloc = lbloc;
        eqbloc(k.kld.view(), lbloc, p.nbloc, k.neq, p.keb.view(), p.kpb.view());
        p.nrec = lbloc / acdir.ndir + 1;
        return p;
    }
    Plan in_memory(Skyline &k) {
        Plan p;
        p.nbloc = 1;
        p.lbloc = int32_t(std::max<int64_t>(1, k.terms()));
        p.keb(1) = 1;
        p.keb(2) = k.neq + 1;
        p.kpb(1) = 1;
        p.nrec = p.lbloc / acdir.ndir + 1;
        return p;
    }
    // Writes one triangle's blocks from record `first + (b - 1) * stride`.
    void write_blocks(Plan &p, Skyline &k, FArray<double> &tri, int32_t unit, int32_t first, int32_t stride) {
        FArray<double> buf(p.lbloc);
        for (int32_t b = 1; b <= p.nbloc; ++b) {
            buf.fill(0.0);
            const int64_t o = k.kld(p.keb(b)) - 1;
            for (int64_t q = k.kld(p.keb(b)); q < k.kld(p.keb(b + 1)); ++q) buf(q - o) = tri(q);
            ecrit(unit, first + (b - 1) * stride, buf.view(), p.lbloc);
        }
    }
    // Reads a triangle back from its blocks.
    FArray<double> read_blocks(Plan &p, Skyline &k, int32_t unit, int32_t first, int32_t stride) {
        FArray<double> tri(std::max<int64_t>(1, k.terms())), buf(p.lbloc);
        for (int32_t b = 1; b <= p.nbloc; ++b) {
            lectur(unit, first + (b - 1) * stride, buf.view(), p.lbloc);
            const int64_t o = k.kld(p.keb(b)) - 1;
            for (int64_t q = k.kld(p.keb(b)); q < k.kld(p.keb(b + 1)); ++q) tri(q) = buf(q - o);
        }
        return tri;
    }
};

// The first n terms of a and b have the same bits; else the first that
// differs is reported.
void expect_bit_identical(FArray<double> &a, FArray<double> &b, int64_t n, const char *what) {
    if (n <= 0) return;
    ASSERT_GE(a.size(), n);
    ASSERT_GE(b.size(), n);
    if (std::memcmp(&a(1), &b(1), static_cast<std::size_t>(n) * sizeof(double)) == 0) return;
    for (int64_t i = 1; i <= n; ++i)
        ASSERT_TRUE(same_bits(a(i), b(i))) << what << " " << i << ": " << a(i) << " " << b(i);
}

TEST_F(Crout, SymmetricBlockedFactorsAndSolutionsAreBitIdenticalToInMemory) {
    acdir.ndir = 7; // several records per block
    struct Case {
        int32_t neq, hmax, lbloc;
        bool in_place;
        int32_t dofs;
    } cases[] = {{60, 12, 40, false, 1}, {60, 12, 40, true, 1}, {150, 30, 64, false, 1}, {40, 39, 100, false, 1},
                 {150, 40, 300, false, 3}, {120, 60, 500, true, 2}};
    unsigned seed = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.neq);
        Skyline k = random_skyline(c.neq, c.hmax, true, seed++, c.dofs);
        FArray<double> f = random_vector(c.neq, seed++), f2 = random_vector(c.neq, seed++);

        Plan mem = in_memory(k);
        FArray<double> s1 = k.up, d1 = k.d, x1 = f;
        int32_t ipiv = 1;
        sol0(s1.view(), d1.view(), x1.view(), k.kld.view(), k.neq, mem.keb.view(), mem.kpb.view(), 0, 0, 1,
             mem.lbloc, mem.nrec, 1, ipiv);
        EXPECT_EQ(ipiv, 1);
        EXPECT_LT(relative_residual(k, x1, f), 1e-14);

        Plan blk = plan(k, c.lbloc);
        EXPECT_GT(blk.nbloc, 1);
        open_work(15, "assembled.dat");
        open_work(16, "factors.dat");
        const int32_t out = c.in_place ? 15 : 16;
        write_blocks(blk, k, k.up, 15, 1, blk.nrec);
        FArray<double> s2(2 * int64_t(blk.lbloc)), d2 = k.d, x2 = f;
        sol0(s2.view(), d2.view(), x2.view(), k.kld.view(), k.neq, blk.keb.view(), blk.kpb.view(), 15, out,
             blk.nbloc, blk.lbloc, blk.nrec, 1, ipiv);
        expect_bit_identical(d1, d2, k.neq, "pivot");
        expect_bit_identical(x1, x2, k.neq, "solution");
        FArray<double> factors = read_blocks(blk, k, out, 1, blk.nrec);
        expect_bit_identical(s1, factors, k.terms(), "factor");

        // A further right-hand side with the factors left.
        FArray<double> y1 = f2, y2 = f2;
        resol0(s1.view(), d1.view(), y1.view(), k.kld.view(), k.neq, mem.keb.view(), 0, 1, mem.lbloc, mem.nrec);
        resol0(s2.view(), d2.view(), y2.view(), k.kld.view(), k.neq, blk.keb.view(), out, blk.nbloc, blk.lbloc,
               blk.nrec);
        expect_bit_identical(y1, y2, k.neq, "second solution");
        EXPECT_LT(relative_residual(k, y1, f2), 1e-14);
        io_close(15, false);
        io_close(16, false);
    }
}

TEST_F(Crout, SubstitutionsOnAnyTeamGiveTheOneThreadBits) {
    // Factors in memory large enough for the team (over 2^21 terms), the
    // columns by nodes of three unknowns: resol0, and sol1 without the
    // factorisation.  A vanishing pivot leaves its equation out of sol1's
    // forward substitution and gives it 0.
    struct Case {
        const char *name;
        bool symmetric;
        int32_t vanishing_pivot;
    };
    for (const Case &c : {Case{"resol0", true, 0}, Case{"sol1", false, 0},
                          Case{"sol1, a vanishing pivot", false, 2437}}) {
        SCOPED_TRACE(c.name);
        Skyline k = random_skyline(24000, 200, c.symmetric, 41, 3);
        ASSERT_GT(k.terms(), int64_t{1} << 21);
        const FArray<double> f = random_vector(k.neq, 42);
        Plan mem = in_memory(k);
        FArray<double> upper = k.up, lower = k.lo, d = k.d, none(1);
        int32_t ipiv = 1;
        set_solver_threads(1);
        if (c.symmetric)
            sol0(upper.view(), d.view(), none.view(), k.kld.view(), k.neq, mem.keb.view(), mem.kpb.view(), 0, 0, 1,
                 mem.lbloc, mem.nrec, 0, ipiv);
        else
            sol1(upper.view(), d.view(), lower.view(), none.view(), k.kld.view(), k.neq, mem.keb.view(),
                 mem.kpb.view(), 0, 0, 1, mem.lbloc, mem.nrec, 1, 0, ipiv);
        ASSERT_EQ(ipiv, 1);
        if (c.vanishing_pivot != 0) d(c.vanishing_pivot) = 0.0;
        FArray<double> one;
        for (int threads : {1, 2, 3, 8, 15}) {
            SCOPED_TRACE(threads);
            set_solver_threads(threads);
            FArray<double> x = f;
            if (c.symmetric)
                resol0(upper.view(), d.view(), x.view(), k.kld.view(), k.neq, mem.keb.view(), 0, 1, mem.lbloc,
                       mem.nrec);
            else
                sol1(upper.view(), d.view(), lower.view(), x.view(), k.kld.view(), k.neq, mem.keb.view(),
                     mem.kpb.view(), 0, 0, 1, mem.lbloc, mem.nrec, 0, 1, ipiv);
            if (threads != 1) {
                expect_bit_identical(one, x, k.neq, "solution");
                continue;
            }
            if (c.vanishing_pivot == 0) {
                FArray<double> rhs = f;
                EXPECT_LT(relative_residual(k, x, rhs), 1e-13);
            } else {
                EXPECT_EQ(x(c.vanishing_pivot), 0.0);
            }
            one = std::move(x);
        }
    }
    set_solver_threads(0);
}

TEST_F(Crout, FactorisationsOnAnyTeamGiveTheOneThreadBits) {
    // Matrices large enough for the team (over 2^21 terms), the columns by
    // nodes of three unknowns, factorised and solved by sol0 and sol1, in
    // memory and in five blocks on a work file (the one-thread solutions
    // are checked above).  Equation 5003 couples with nothing and its
    // diagonal is below the skip threshold: it is left alone.  With a
    // negative diagonal term in the middle of the matrix, policy 2 (3:
    // silently) stops there: the factors, pivots and right-hand side are
    // left as one thread leaves them.
    Skyline symmetric = random_skyline(24000, 200, true, 43, 3);
    Skyline nonsymmetric = random_skyline(24000, 200, false, 45, 3);
    const int32_t alone = 5003;
    for (Skyline *k : {&symmetric, &nonsymmetric}) {
        k->d(alone) = 1e-30;
        for (int64_t p = k->kld(alone); p < k->kld(alone + 1); ++p) k->up(p) = k->lo(p) = 0.0;
        for (int32_t j = alone + 1; j <= k->neq; ++j) {
            if (j - k->height(j) > alone) continue;
            const int64_t p = k->kld(j + 1) - (j - alone);
            k->up(p) = k->lo(p) = 0.0;
        }
    }
    const FArray<double> f = random_vector(symmetric.neq, 44);
    struct Case {
        const char *name;
        bool symmetric, blocks;
        int32_t negative_diagonal, policy, returned_policy;
        std::vector<int> threads;
    };
    // Every count in memory; the stops and the blocks, which share the
    // team's code, on fewer.
    const std::vector<int> every{1, 2, 3, 8, 15}, some{1, 3, 15};
    for (const Case &c : {Case{"sol0, positive definite", true, false, 0, 1, 1, every},
                          Case{"sol0, a bad pivot under policy 2", true, false, 2437, 2, -2, some},
                          Case{"sol0 in blocks", true, true, 0, 1, 1, some}, Case{"sol1", false, false, 0, 1, 1, every},
                          Case{"sol1, a bad pivot under policy 2", false, false, 2437, 2, -2, some},
                          Case{"sol1, a bad pivot under policy 3", false, false, 2437, 3, -2, some},
                          Case{"sol1 in blocks", false, true, 0, 1, 1, some}}) {
        SCOPED_TRACE(c.name);
        Skyline &k = c.symmetric ? symmetric : nonsymmetric;
        ASSERT_GT(k.terms(), int64_t{1} << 21);
        Plan p = c.blocks ? plan(k, int32_t(k.terms() / 5)) : in_memory(k);
        // Block b's records: symmetric from (b - 1) NREC + 1, upper and
        // lower parts of a non-symmetric one from (b - 1) 2 NREC + 1 and NREC
        // further.
        const int32_t stride = c.symmetric ? p.nrec : 2 * p.nrec;
        FArray<double> assembled = k.d;
        if (c.negative_diagonal != 0) assembled(c.negative_diagonal) *= -1.0;
        FArray<double> one_upper, one_lower, one_pivots, one_x;
        std::string one_screen;
        for (int threads : c.threads) {
            SCOPED_TRACE(threads);
            set_solver_threads(threads);
            // In memory the factors replace a copy of the matrix; in blocks
            // the buffer holds two blocks.
            const FArray<double> buffer(c.blocks ? 2 * int64_t(p.lbloc) : 1);
            FArray<double> upper = c.blocks ? buffer : k.up;
            FArray<double> lower = c.symmetric ? FArray<double>(1) : c.blocks ? buffer : k.lo;
            FArray<double> d = assembled, x = f;
            int32_t in = 0, out = 0;
            if (c.blocks) {
                in = 15;
                out = 16;
                open_work(in, "assembled.dat");
                open_work(out, "factors.dat");
                write_blocks(p, k, k.up, in, 1, stride);
                if (!c.symmetric) write_blocks(p, k, k.lo, in, 1 + p.nrec, stride);
            }
            int32_t ipiv = c.policy;
            const std::size_t before = screen().size();
            if (c.symmetric)
                sol0(upper.view(), d.view(), x.view(), k.kld.view(), k.neq, p.keb.view(), p.kpb.view(), in, out,
                     p.nbloc, p.lbloc, p.nrec, 1, ipiv);
            else
                sol1(upper.view(), d.view(), lower.view(), x.view(), k.kld.view(), k.neq, p.keb.view(), p.kpb.view(),
                     in, out, p.nbloc, p.lbloc, p.nrec, 1, 1, ipiv);
            EXPECT_EQ(ipiv, c.returned_policy);
            const std::string printed = screen().substr(before);
            if (c.blocks) {
                upper = read_blocks(p, k, out, 1, stride);
                if (!c.symmetric) lower = read_blocks(p, k, out, 1 + p.nrec, stride);
                io_close(in, false);
                io_close(out, false);
            }
            if (threads == 1) {
                if (c.policy == 2) {
                    EXPECT_NE(printed.find("=         " + std::to_string(c.negative_diagonal) + "\n"),
                              std::string::npos)
                        << printed;
                }
                one_upper = std::move(upper);
                one_lower = std::move(lower);
                one_pivots = std::move(d);
                one_x = std::move(x);
                one_screen = printed;
                continue;
            }
            expect_bit_identical(one_upper, upper, k.terms(), "upper factor");
            if (!c.symmetric) expect_bit_identical(one_lower, lower, k.terms(), "lower factor");
            expect_bit_identical(one_pivots, d, k.neq, "pivot");
            expect_bit_identical(one_x, x, k.neq, "right-hand side");
            EXPECT_EQ(one_screen, printed);
        }
    }
    set_solver_threads(0);
}

TEST_F(Crout, ARefusedPivotOnTheTeamStopsTheRunAsOnOneThread) {
    // Policy 1 stops at the negative pivot: the team's stop is thrown on
    // after the team, with the message and status of the one-thread run.
    for (const bool symmetric : {true, false}) {
        SCOPED_TRACE(symmetric ? "sol0" : "sol1");
        Skyline k = random_skyline(24000, 200, symmetric, 47, 3);
        ASSERT_GT(k.terms(), int64_t{1} << 21);
        k.d(2437) *= -1.0;
        Plan mem = in_memory(k);
        std::string one_screen;
        for (int threads : {1, 15}) {
            SCOPED_TRACE(threads);
            set_solver_threads(threads);
            FArray<double> upper = k.up, lower = k.lo, d = k.d, none(1);
            int32_t ipiv = 1;
            const std::size_t before = screen().size();
            EXPECT_EQ(stops([&] {
                          if (symmetric)
                              sol0(upper.view(), d.view(), none.view(), k.kld.view(), k.neq, mem.keb.view(),
                                   mem.kpb.view(), 0, 0, 1, mem.lbloc, mem.nrec, 0, ipiv);
                          else
                              sol1(upper.view(), d.view(), lower.view(), none.view(), k.kld.view(), k.neq,
                                   mem.keb.view(), mem.kpb.view(), 0, 0, 1, mem.lbloc, mem.nrec, 1, 0, ipiv);
                      }),
                      1);
            EXPECT_EQ(status_code(), "100");
            const std::string printed = screen().substr(before);
            EXPECT_NE(printed.find("=         2437\n"), std::string::npos) << printed;
            if (threads == 1)
                one_screen = printed;
            else
                EXPECT_EQ(one_screen, printed);
        }
    }
    set_solver_threads(0);
}

TEST_F(Crout, NonSymmetricBlockedFactorsAndSolutionsAreBitIdenticalToInMemory) {
    acdir.ndir = 5;
    struct Case {
        int32_t neq, hmax, lbloc;
    } cases[] = {{50, 10, 30}, {120, 25, 60}, {30, 29, 80}};
    unsigned seed = 100;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.neq);
        Skyline k = random_skyline(c.neq, c.hmax, false, seed++);
        FArray<double> f = random_vector(c.neq, seed++), f2 = random_vector(c.neq, seed++);

        Plan mem = in_memory(k);
        FArray<double> s1 = k.up, i1 = k.lo, d1 = k.d, x1 = f;
        int32_t ipiv = 1;
        sol1(s1.view(), d1.view(), i1.view(), x1.view(), k.kld.view(), k.neq, mem.keb.view(), mem.kpb.view(), 0, 0,
             1, mem.lbloc, mem.nrec, 1, 1, ipiv);
        EXPECT_EQ(ipiv, 1);
        EXPECT_LT(relative_residual(k, x1, f), 1e-14);

        Plan blk = plan(k, c.lbloc);
        EXPECT_GT(blk.nbloc, 1);
        open_work(15, "assembled.dat");
        open_work(16, "factors.dat");
        write_blocks(blk, k, k.up, 15, 1, 2 * blk.nrec);
        write_blocks(blk, k, k.lo, 15, 1 + blk.nrec, 2 * blk.nrec);
        const int64_t two = 2 * int64_t(blk.lbloc);
        FArray<double> s2(two), i2(two), d2 = k.d, x2 = f;
        sol1(s2.view(), d2.view(), i2.view(), x2.view(), k.kld.view(), k.neq, blk.keb.view(), blk.kpb.view(), 15, 16,
             blk.nbloc, blk.lbloc, blk.nrec, 1, 1, ipiv);
        expect_bit_identical(d1, d2, k.neq, "pivot");
        expect_bit_identical(x1, x2, k.neq, "solution");
        FArray<double> up = read_blocks(blk, k, 16, 1, 2 * blk.nrec);
        FArray<double> lo = read_blocks(blk, k, 16, 1 + blk.nrec, 2 * blk.nrec);
        expect_bit_identical(s1, up, k.terms(), "upper factor");
        expect_bit_identical(i1, lo, k.terms(), "lower factor");

        // Solve only: the factorised file as both units.
        FArray<double> y1 = f2, y2 = f2;
        sol1(s1.view(), d1.view(), i1.view(), y1.view(), k.kld.view(), k.neq, mem.keb.view(), mem.kpb.view(), 0, 0,
             1, mem.lbloc, mem.nrec, 0, 1, ipiv);
        sol1(s2.view(), d2.view(), i2.view(), y2.view(), k.kld.view(), k.neq, blk.keb.view(), blk.kpb.view(), 16, 16,
             blk.nbloc, blk.lbloc, blk.nrec, 0, 1, ipiv);
        expect_bit_identical(y1, y2, k.neq, "second solution");
        EXPECT_LT(relative_residual(k, y1, f2), 1e-14);
        io_close(15, false);
        io_close(16, false);
    }
}

// A 2 x 2 matrix [[1, k12], [k21, d2]] in memory.
struct Small {
    FArray<int64_t> kld{1, 1, 2};
    FArray<int32_t> keb{1, 3}, kpb{1};
    FArray<double> up, lo, d, f{1.0, 1.0};
    Small(double k12, double k21, double d2) : up{k12}, lo{k21}, d{1.0, d2} {}
    void factor0(int32_t &ipiv) {
        sol0(up.view(), d.view(), f.view(), kld.view(), 2, keb.view(), kpb.view(), 0, 0, 1, 1, 1, 1, ipiv);
    }
    void factor1(int32_t &ipiv) {
        sol1(up.view(), d.view(), lo.view(), f.view(), kld.view(), 2, keb.view(), kpb.view(), 0, 0, 1, 1, 1, 1, 1,
             ipiv);
    }
};

// One pivot policy on the 2 x 2 matrix [[1, 1], [1, d2]] with f = (1, 1):
// the second pivot is d2 - 1 and the solution, when there is one, (1, 0).
// Each case runs in a test of its own, since a stopping case ends the run.
struct PivotCase {
    const char *name;
    bool symmetric;
    double d2;
    int32_t policy;
    int expected_exit; // -1 returns
    int32_t policy_after;
    bool message;
};

void PrintTo(const PivotCase &c, std::ostream *os) { *os << c.name; }

class CroutPivot : public testing::FeFixture, public ::testing::WithParamInterface<PivotCase> {};

TEST_P(CroutPivot, FollowsThePolicy) {
    const PivotCase &c = GetParam();
    Small m(1.0, 1.0, c.d2);
    int32_t ipiv = c.policy;
    const int status = stops([&] { c.symmetric ? m.factor0(ipiv) : m.factor1(ipiv); });
    EXPECT_EQ(status, c.expected_exit);
    const std::string out = screen();
    EXPECT_EQ(out.find("Error in factorisation") != std::string::npos, c.message) << out;
    // The message names equation 2.
    if (c.message) {
        EXPECT_NE(out.find("=            2\n"), std::string::npos) << out;
    }
    if (c.expected_exit == -1) {
        EXPECT_EQ(ipiv, c.policy_after);
        EXPECT_EQ(m.d(2), c.d2 - 1.0);
        if (ipiv == -2) {
            // Returned at the bad pivot: nothing solved.
            EXPECT_EQ(m.f(1), 1.0);
            EXPECT_EQ(m.f(2), 1.0);
        } else {
            EXPECT_EQ(m.f(1), 1.0);
            EXPECT_EQ(m.f(2), 0.0);
        }
        EXPECT_EQ(out.find("STOP in"), std::string::npos) << out;
    } else {
        EXPECT_NE(out.find(c.symmetric ? "STOP in SOL0, IERRVQ = 100" : "STOP in SOL1, IERRVQ = 100"),
                  std::string::npos)
            << out;
        EXPECT_EQ(status_code(), "100");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Crout, CroutPivot,
    ::testing::Values(
        // sol0: a pivot at or below 2^-51 is bad.
        PivotCase{"Sol0NoTestKeepsTheNegativePivot", true, -2.0, 0, -1, 0, false},
        PivotCase{"Sol0Policy2PrintsAndReturns", true, -2.0, 2, -1, -2, true},
        PivotCase{"Sol0Policy1PrintsAndStops", true, -2.0, 1, 1, 1, true},
        PivotCase{"Sol0Policy3StopsLikePolicy1", true, -2.0, 3, 1, 3, true},
        PivotCase{"Sol0ZeroPivotIsBad", true, 1.0, 2, -1, -2, true},
        // sol0: the pivot d2 - 1 against 2^-51 (d2 + 1), the rounding of
        // the terms of its diagonal step.
        PivotCase{"Sol0PivotAtTheRoundingOfItsTermsIsBad", true, 1.0 + 0x1p-50, 2, -1, -2, true},
        PivotCase{"Sol0PivotAboveTheRoundingOfItsTermsIsGood", true, 1.0 + 0x1p-49, 2, -1, 2, false},
        // sol1: a pivot at or below 0 is bad.
        PivotCase{"Sol1NoTestKeepsTheNegativePivot", false, -2.0, 0, -1, 0, false},
        PivotCase{"Sol1ZeroPivotIsBad", false, 1.0, 2, -1, -2, true},
        PivotCase{"Sol1AnyPositivePivotIsGood", false, 1.0 + 0x1p-52, 1, -1, 1, false},
        PivotCase{"Sol1Policy3ReturnsWithoutMessage", false, -2.0, 3, -1, -2, false},
        PivotCase{"Sol1Policy1PrintsAndStops", false, -2.0, 1, 1, 1, true},
        PivotCase{"Sol1Policy5PrintsAndStops", false, 1.0, 5, 1, 5, true},
        // sol1 without a test lets a vanishing pivot through (the solution
        // is then meaningless); policy 4 stops on it, by its magnitude
        // against the assembled diagonal (1e-12), and passes a negative one.
        PivotCase{"Sol1NoTestMissesAZeroPivot", false, 1.0, 0, -1, 0, false},
        PivotCase{"Sol1MagnitudeTestStopsOnAZeroPivot", false, 1.0, 4, 1, 4, true},
        PivotCase{"Sol1MagnitudeTestStopsOnATinyPivot", false, 1.0 + 1e-13, 4, 1, 4, true},
        PivotCase{"Sol1MagnitudeTestPassesANegativePivot", false, -2.0, 4, -1, 4, false}),
    [](const ::testing::TestParamInfo<PivotCase> &info) { return std::string(info.param.name); });

// A triangle of three bars pinned at node 1 and free to turn about it: the
// stiffness on the four unknowns of nodes 2 and 3 (a full profile) is
// singular, its last pivot a rounding error of the size of the terms.  The
// same truss in N and mm (E = 210000 N/mm2, A = 100 mm2, sides near 1000 mm)
// and in MN and m (E = 210000 MN/m2, A = 1e-4 m2) must both be refused at
// equation 4, whatever the size of the terms makes of the rounding error.
Skyline pinned_triangle(double young, double area, double unit_length) {
    const double x[3] = {0.0, 1.0 * unit_length, 0.37 * unit_length};
    const double y[3] = {0.0, 0.29 * unit_length, 0.93 * unit_length};
    const int bars[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    double full[6][6] = {};
    for (const auto &b : bars) {
        const double dx = x[b[1]] - x[b[0]], dy = y[b[1]] - y[b[0]], l = std::hypot(dx, dy);
        const double c[2] = {dx / l, dy / l}, k = young * area / l;
        for (int a = 0; a < 2; ++a)
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j) {
                    const double sign = a == 0 ? 1.0 : -1.0;
                    full[2 * b[0] + i][2 * b[a] + j] += sign * k * c[i] * c[j];
                    full[2 * b[1] + i][2 * b[1 - a] + j] += sign * k * c[i] * c[j];
                }
    }
    Skyline m;
    m.neq = 4;
    m.kld = FArray<int64_t>{1, 1, 2, 4, 7};
    m.d.allocate(4);
    m.up.allocate(6);
    for (int32_t j = 1; j <= 4; ++j) {
        m.d(j) = full[j + 1][j + 1];
        for (int32_t i = 1; i < j; ++i) m.up(m.kld(j + 1) - (j - i)) = full[i + 1][j + 1];
    }
    return m;
}

TEST_F(Crout, AMechanismIsABadPivotWhateverTheUnits) {
    struct Units {
        const char *name;
        double young, area, length;
    };
    for (const Units &u : {Units{"N and mm", 210000.0, 100.0, 1000.0}, Units{"MN and m", 210000.0, 1e-4, 1.0}}) {
        SCOPED_TRACE(u.name);
        Skyline k = pinned_triangle(u.young, u.area, u.length);
        FArray<int32_t> keb{1, 5}, kpb{1};
        FArray<double> f{1.0, 0.0, 0.0, 0.0};
        const std::size_t before = screen().size();
        int32_t ipiv = 2;
        sol0(k.up.view(), k.d.view(), f.view(), k.kld.view(), 4, keb.view(), kpb.view(), 0, 0, 1, 6, 1, 1, ipiv);
        EXPECT_EQ(ipiv, -2) << "last pivot " << k.d(4);
        const std::string out = screen().substr(before);
        EXPECT_NE(out.find("Error in factorisation"), std::string::npos) << out;
        EXPECT_NE(out.find("=            4\n"), std::string::npos) << out;
    }
}

TEST_F(Crout, EquationsLeftAlone) {
    // Equation 2 has a zero-height column: its pivot is its diagonal and
    // it is never tested.  Equation 3's diagonal and its one column term are
    // below the skip threshold (1e-20 of the largest diagonal): nothing
    // couples it, its column stays as assembled and its right-hand side is
    // divided by it.
    FArray<int64_t> kld{1, 1, 1, 2};
    FArray<int32_t> keb{1, 4}, kpb{1};
    FArray<double> up{1e-25}, d{4.0, -3.0, 1e-30}, f{1.0, 2.0, 3.0};
    int32_t ipiv = 1;
    sol0(up.view(), d.view(), f.view(), kld.view(), 3, keb.view(), kpb.view(), 0, 0, 1, 1, 1, 1, ipiv);
    EXPECT_EQ(ipiv, 1);
    EXPECT_EQ(d(2), -3.0);
    EXPECT_EQ(d(3), 1e-30);
    EXPECT_EQ(up(1), 1e-25);
    EXPECT_EQ(f(3), 3e30);
    EXPECT_EQ(f(2), 2.0 / -3.0 - 3e30 * 1e-25);

    // resol0 gives 0 where the pivot is at most 1e-30.
    FArray<double> g{1.0, 2.0, 3.0};
    resol0(up.view(), d.view(), g.view(), kld.view(), 3, keb.view(), 0, 1, 1, 1);
    EXPECT_EQ(g(3), 0.0);
}

TEST_F(Crout, ASmallDiagonalThatCouplesIsReducedAndTested) {
    // Equations 2 and 3 of [[4, 0, 0], [0, d2, k23], [0, k23, d3]] with a
    // diagonal below the skip threshold on one of them and a coupling term
    // that is not: the equation is reduced (an indefinite matrix solves when
    // its pivots allow) or refused at its own number, never left out.
    struct Case {
        const char *name;
        double d2, k23, d3;
        int32_t bad; // equation refused, 0 for none
    };
    for (const Case &c : {Case{"indefinite, solvable", -3.0, 0.5, 1e-30, 0},
                          Case{"indefinite, zero pivot after reduction", 3.0, 0.5, 1e-30, 3},
                          Case{"a row that couples a diagonal left alone", 1e-30, 0.5, 1.0, 2}}) {
        SCOPED_TRACE(c.name);
        FArray<int64_t> kld{1, 1, 1, 2};
        FArray<int32_t> keb{1, 4}, kpb{1};
        FArray<double> up{c.k23}, d{4.0, c.d2, c.d3}, f{1.0, 2.0, 3.0};
        const std::size_t before = screen().size();
        int32_t ipiv = 2;
        sol0(up.view(), d.view(), f.view(), kld.view(), 3, keb.view(), kpb.view(), 0, 0, 1, 1, 1, 1, ipiv);
        const std::string out = screen().substr(before);
        if (c.bad == 0) {
            EXPECT_EQ(ipiv, 2);
            EXPECT_EQ(out, "");
            // The solution of the 2 x 2 block by Cramer's rule.
            const double det = c.d2 * c.d3 - c.k23 * c.k23;
            EXPECT_DOUBLE_EQ(f(1), 0.25);
            EXPECT_DOUBLE_EQ(f(2), (2.0 * c.d3 - c.k23 * 3.0) / det);
            EXPECT_DOUBLE_EQ(f(3), (c.d2 * 3.0 - c.k23 * 2.0) / det);
        } else {
            EXPECT_EQ(ipiv, -2);
            EXPECT_NE(out.find("Error in factorisation"), std::string::npos) << out;
            EXPECT_NE(out.find("=            " + std::to_string(c.bad) + "\n"), std::string::npos) << out;
        }
    }
}

TEST_F(Crout, CombinationsInMemoryAndInBlocks) {
    acdir.ndir = 4;
    const int32_t lbloc = 10, nbloc = 3, nrec = lbloc / acdir.ndir + 1;
    FArray<double> a(lbloc), b(lbloc), c(lbloc);
    open_work(15, "a.dat");
    open_work(16, "b.dat");
    open_work(17, "c.dat");
    for (int32_t blk = 1; blk <= nbloc; ++blk) {
        for (int32_t i = 1; i <= lbloc; ++i) {
            a(i) = blk * 100 + i;
            b(i) = -i * 0.5;
        }
        ecrit(15, (blk - 1) * nrec + 1, a.view(), lbloc);
        ecrit(16, (blk - 1) * nrec + 1, b.view(), lbloc);
    }
    somm2(c.view(), a.view(), b.view(), 2.0, 4.0, nbloc, lbloc, nrec, 17, 15, 16);
    somme(a.view(), b.view(), nbloc, lbloc, nrec, 15, 16, 3.0);
    for (int32_t blk = 1; blk <= nbloc; ++blk) {
        lectur(15, (blk - 1) * nrec + 1, a.view(), lbloc);
        lectur(17, (blk - 1) * nrec + 1, c.view(), lbloc);
        for (int32_t i = 1; i <= lbloc; ++i) {
            EXPECT_EQ(a(i), blk * 100 + i - 1.5 * i);
            EXPECT_EQ(c(i), 2.0 * (blk * 100 + i) - 2.0 * i);
        }
    }
    // In memory: no file touched, every position combined.
    FArray<double> x{1.0, 2.0}, y{10.0, 20.0};
    somme(x.view(), y.view(), 1, 2, 1, 0, 0, 0.5);
    EXPECT_EQ(x(1), 6.0);
    EXPECT_EQ(x(2), 12.0);
    somm2(x.view(), x.view(), y.view(), 1.0, -1.0, 1, 2, 1, 0, 0, 0);
    EXPECT_EQ(x(1), -4.0);
    EXPECT_EQ(x(2), -8.0);
}

} // namespace
} // namespace voran
