#include "fe/crout.hpp"

#include "fe/skyline_plan.hpp"
#include "fe/workfiles.hpp"
#include "kernel/array.hpp"
#include "kernel/thread_counts.hpp"
#include "records/solvers.hpp"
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
    // factorisation.  A zero pivot that a load reaches has no solution: it
    // stops the run with message 100, on every team as on one thread.
    struct Case {
        const char *name;
        bool symmetric;
        int32_t zero_pivot;
    };
    for (const Case &c : {Case{"resol0", true, 0}, Case{"sol1", false, 0}, Case{"resol0, a zero pivot", true, 2437},
                          Case{"sol1, a zero pivot", false, 2437}}) {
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
        if (c.zero_pivot != 0) d(c.zero_pivot) = 0.0;
        FArray<double> one;
        std::string one_screen;
        for (int threads : {1, 2, 3, 8, 15}) {
            SCOPED_TRACE(threads);
            set_solver_threads(threads);
            FArray<double> x = f;
            const std::size_t before = screen().size();
            const int status = stops([&] {
                if (c.symmetric)
                    resol0(upper.view(), d.view(), x.view(), k.kld.view(), k.neq, mem.keb.view(), 0, 1, mem.lbloc,
                           mem.nrec);
                else
                    sol1(upper.view(), d.view(), lower.view(), x.view(), k.kld.view(), k.neq, mem.keb.view(),
                         mem.kpb.view(), 0, 0, 1, mem.lbloc, mem.nrec, 0, 1, ipiv);
            });
            const std::string printed = screen().substr(before);
            if (c.zero_pivot != 0) {
                EXPECT_EQ(status, 1);
                EXPECT_NE(printed.find("=         2437\n"), std::string::npos) << printed;
                EXPECT_NE(printed.find(c.symmetric ? "STOP in RESOL0" : "STOP in SOL1"), std::string::npos);
                if (threads == 1)
                    one_screen = printed;
                else
                    EXPECT_EQ(one_screen, printed);
                continue;
            }
            ASSERT_EQ(status, -1);
            if (threads != 1) {
                expect_bit_identical(one, x, k.neq, "solution");
                continue;
            }
            FArray<double> rhs = f;
            EXPECT_LT(relative_residual(k, x, rhs), 1e-13);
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
    // diagonal is 1e-30: it is solved at its own scale.  Equation 7001 has
    // no term at all and no load: it is left alone and gets 0.  With a
    // negative diagonal term in the middle of the matrix, policy 2 (3:
    // silently) stops there: the factors, pivots and right-hand side are
    // left as one thread leaves them.
    Skyline symmetric = random_skyline(24000, 200, true, 43, 3);
    Skyline nonsymmetric = random_skyline(24000, 200, false, 45, 3);
    const int32_t alone = 5003, empty = 7001;
    for (Skyline *k : {&symmetric, &nonsymmetric})
        for (const int32_t e : {alone, empty}) {
            k->d(e) = e == alone ? 1e-30 : 0.0;
            for (int64_t p = k->kld(e); p < k->kld(e + 1); ++p) k->up(p) = k->lo(p) = 0.0;
            for (int32_t j = e + 1; j <= k->neq; ++j) {
                if (j - k->height(j) > e) continue;
                const int64_t p = k->kld(j + 1) - (j - e);
                k->up(p) = k->lo(p) = 0.0;
            }
        }
    FArray<double> f = random_vector(symmetric.neq, 44);
    f(empty) = 0.0;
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
                if (c.returned_policy == 1) {
                    EXPECT_EQ(x(empty), 0.0);
                    EXPECT_DOUBLE_EQ(x(alone), f(alone) / 1e-30);
                }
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
            // The note of equation 7001 comes once in the run, on one thread.
            if (c.returned_policy == -2) {
                EXPECT_EQ(one_screen, printed);
            }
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
        // The tangent's policy tests as policy 0: a negative pivot passes,
        // and so does one at the rounding of its terms.
        PivotCase{"Sol0TangentPolicyKeepsTheNegativePivot", true, -2.0, types::kTangentPivots, -1,
                  types::kTangentPivots, false},
        PivotCase{"Sol1TangentPolicyKeepsTheNegativePivot", false, -2.0, types::kTangentPivots, -1,
                  types::kTangentPivots, false},
        // sol1 without a test lets a vanishing pivot through (the solution
        // is then meaningless); policy 4 stops on it, by its magnitude
        // against the rounding of the terms of its diagonal step as sol0
        // judges it, and passes a negative one.
        PivotCase{"Sol1NoTestMissesAZeroPivot", false, 1.0, 0, -1, 0, false},
        PivotCase{"Sol1MagnitudeTestStopsOnAZeroPivot", false, 1.0, 4, 1, 4, true},
        PivotCase{"Sol1MagnitudeTestStopsAtTheRoundingOfItsTerms", false, 1.0 + 0x1p-50, 4, 1, 4, true},
        PivotCase{"Sol1MagnitudeTestPassesAPivotAboveTheRoundingOfItsTerms", false, 1.0 + 0x1p-49, 4, -1, 4, false},
        PivotCase{"Sol1MagnitudeTestPassesANegativePivot", false, -2.0, 4, -1, 4, false},
        // The policy of a tangent that may be indefinite judges as policy 4
        // and gives up silently where 4 stops.
        PivotCase{"Sol1VanishingTangentPolicyGivesUpAZeroPivot", false, 1.0, types::kVanishingTangentPivots, -1, -2,
                  false},
        PivotCase{"Sol1VanishingTangentPolicyGivesUpAtTheRoundingOfItsTerms", false, 1.0 + 0x1p-50,
                  types::kVanishingTangentPivots, -1, -2, false},
        PivotCase{"Sol1VanishingTangentPolicyPassesAPivotAboveTheRoundingOfItsTerms", false, 1.0 + 0x1p-49,
                  types::kVanishingTangentPivots, -1, types::kVanishingTangentPivots, false},
        PivotCase{"Sol1VanishingTangentPolicyPassesANegativePivot", false, -2.0, types::kVanishingTangentPivots, -1,
                  types::kVanishingTangentPivots, false}),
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

// [[4, 0, 0], [0, d2, k23], [0, k23, d3]] in memory, f = (1, 2, 3), the
// column of equation 2 without terms.  Every equation that has a term is
// reduced and its pivot tested against the size of its own terms, however
// small it is against the rest of the matrix: an indefinite matrix solves
// without the test, a column without terms has its diagonal tested, and a
// pair whose pivot vanishes is refused at any scale.
TEST_F(Crout, EveryEquationWithTermsIsReducedAndTestedAtItsOwnScale) {
    struct Case {
        const char *name;
        double d2, k23, d3;
        int32_t policy;
        int32_t bad; // equation refused, 0 for none
    };
    for (const Case &c : {Case{"indefinite, no test", -3.0, 0.5, 1e-30, 0, 0},
                          Case{"indefinite, a column without terms tested", -3.0, 0.5, 1e-30, 2, 2},
                          Case{"tiny and well posed", 1e-25, 1e-28, 1e-30, 2, 0},
                          Case{"tiny and well posed, scaled up", 1e5, 1e2, 1.0, 2, 0},
                          Case{"indefinite, zero pivot after reduction", 3.0, 0.5, 1.0 / 12.0, 2, 3},
                          Case{"negligible against its column", 1.0, 1e-21, 1e-42, 2, 3},
                          Case{"negligible against its column, scaled up", 1e30, 1e9, 1e-12, 2, 3},
                          Case{"a zero diagonal that a later column couples", 0.0, 0.5, 1.0, 2, 2}}) {
        SCOPED_TRACE(c.name);
        FArray<int64_t> kld{1, 1, 1, 2};
        FArray<int32_t> keb{1, 4}, kpb{1};
        FArray<double> up{c.k23}, d{4.0, c.d2, c.d3}, f{1.0, 2.0, 3.0};
        const std::size_t before = screen().size();
        int32_t ipiv = c.policy;
        sol0(up.view(), d.view(), f.view(), kld.view(), 3, keb.view(), kpb.view(), 0, 0, 1, 1, 1, 1, ipiv);
        const std::string out = screen().substr(before);
        if (c.bad == 0) {
            EXPECT_EQ(ipiv, c.policy);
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

// The non-symmetric [[4, 0, 0], [0, d2, k23], [0, 2 k23, d3]] under policy
// 4 (the integral equations of LINF): a negative pivot passes, and each
// pivot is judged against its own terms as sol0 judges it, whatever its
// size against the rest of the matrix.  A well-posed pair a million
// billion times smaller than equation 1 solves; a pair whose second pivot
// vanishes is refused at equation 3, at any scale.
TEST_F(Crout, Sol1Policy4JudgesEachPivotAtItsOwnScale) {
    struct Case {
        const char *name;
        double d2, k23, d3;
        int32_t bad; // equation refused, 0 for none
    };
    for (const Case &c : {Case{"indefinite", -3.0, 0.5, 1e-30, 0}, Case{"tiny and well posed", 1e-25, 1e-28, 1e-30, 0},
                          Case{"tiny and well posed, scaled up", 1e5, 1e2, 1.0, 0},
                          Case{"vanishing after reduction", 3.0, 0.5, 1.0 / 6.0, 3},
                          Case{"vanishing after reduction, scaled down", 3e-25, 0.5e-25, 1e-25 / 6.0, 3},
                          Case{"vanishing after reduction, scaled up", 3e25, 0.5e25, 1e25 / 6.0, 3}}) {
        SCOPED_TRACE(c.name);
        FArray<int64_t> kld{1, 1, 1, 2};
        FArray<int32_t> keb{1, 4}, kpb{1};
        FArray<double> up{c.k23}, lo{2.0 * c.k23}, d{4.0, c.d2, c.d3}, f{1.0, 2.0, 3.0};
        const std::size_t before = screen().size();
        int32_t ipiv = 4;
        const int status = stops([&] {
            sol1(up.view(), d.view(), lo.view(), f.view(), kld.view(), 3, keb.view(), kpb.view(), 0, 0, 1, 1, 1, 1,
                 1, ipiv);
        });
        const std::string out = screen().substr(before);
        if (c.bad == 0) {
            EXPECT_EQ(status, -1) << out;
            EXPECT_EQ(out, "");
            const double det = c.d2 * c.d3 - 2.0 * c.k23 * c.k23;
            EXPECT_DOUBLE_EQ(f(1), 0.25);
            EXPECT_DOUBLE_EQ(f(2), (2.0 * c.d3 - c.k23 * 3.0) / det);
            EXPECT_DOUBLE_EQ(f(3), (c.d2 * 3.0 - 2.0 * c.k23 * 2.0) / det);
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_NE(out.find("Error in factorisation"), std::string::npos) << out;
            EXPECT_NE(out.find("Equation number          =            " + std::to_string(c.bad) + "\n"),
                      std::string::npos)
                << out;
            EXPECT_NE(out.find("STOP in SOL1, IERRVQ = 100"), std::string::npos) << out;
        }
    }
}

// An equation that nothing couples (a zero diagonal, no term in its column
// or its row: a node without stiffness) in a matrix of 60 equations, in
// memory and in blocks.  Unloaded it gets 0 and the listing names it once;
// loaded it has no solution: message 100 naming it, and the run stops in
// the routine that meets the load (or sol0 returns under policy 2).
struct EmptyCase {
    const char *name;
    bool symmetric, blocks;
    double load;       // on the empty equation
    bool later_solve;  // the load comes with the second right-hand side
    int32_t policy;
    const char *stop;  // routine of the stop, empty: none
};

void PrintTo(const EmptyCase &c, std::ostream *os) { *os << c.name; }

class CroutEmpty : public Crout, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(CroutEmpty, IsSolvedAsZeroOnlyWithoutLoad) {
    const EmptyCase &c = GetParam();
    acdir.ndir = 7;
    const int32_t empty = 17;
    Skyline k = random_skyline(60, 12, c.symmetric, 61, 3);
    k.d(empty) = 0.0;
    for (int64_t p = k.kld(empty); p < k.kld(empty + 1); ++p) k.up(p) = k.lo(p) = 0.0;
    for (int32_t j = empty + 1; j <= k.neq; ++j)
        if (j - k.height(j) <= empty) k.up(k.kld(j + 1) - (j - empty)) = k.lo(k.kld(j + 1) - (j - empty)) = 0.0;
    FArray<double> f = random_vector(k.neq, 62), g = random_vector(k.neq, 63);
    f(empty) = c.later_solve ? 0.0 : c.load;
    g(empty) = c.later_solve ? c.load : 0.0;

    Plan p = c.blocks ? plan(k, 40) : in_memory(k);
    const int32_t stride = c.symmetric ? p.nrec : 2 * p.nrec;
    FArray<double> upper = k.up, lower = k.lo, d = k.d, x = f, y = g;
    int32_t in = 0, out = 0;
    if (c.blocks) {
        ASSERT_GT(p.nbloc, 1);
        in = 15;
        out = 16;
        open_work(in, "assembled.dat");
        open_work(out, "factors.dat");
        write_blocks(p, k, k.up, in, 1, stride);
        if (!c.symmetric) write_blocks(p, k, k.lo, in, 1 + p.nrec, stride);
        upper = FArray<double>(2 * int64_t(p.lbloc));
        lower = FArray<double>(2 * int64_t(p.lbloc));
    }
    int32_t ipiv = c.policy;
    const int status = stops([&] {
        if (c.symmetric) {
            sol0(upper.view(), d.view(), x.view(), k.kld.view(), k.neq, p.keb.view(), p.kpb.view(), in, out, p.nbloc,
                 p.lbloc, p.nrec, 1, ipiv);
            if (ipiv == -2) return;
            resol0(upper.view(), d.view(), y.view(), k.kld.view(), k.neq, p.keb.view(), out, p.nbloc, p.lbloc,
                   p.nrec);
        } else {
            sol1(upper.view(), d.view(), lower.view(), x.view(), k.kld.view(), k.neq, p.keb.view(), p.kpb.view(), in,
                 out, p.nbloc, p.lbloc, p.nrec, 1, 1, ipiv);
            if (ipiv == -2) return;
            sol1(upper.view(), d.view(), lower.view(), y.view(), k.kld.view(), k.neq, p.keb.view(), p.kpb.view(),
                 out, out, p.nbloc, p.lbloc, p.nrec, 0, 1, ipiv);
        }
    });
    const std::string printed = screen();
    if (*c.stop != 0 || c.policy == 2) {
        EXPECT_NE(printed.find("Error in factorisation: negative or zero pivot"), std::string::npos) << printed;
        EXPECT_NE(printed.find("Pivot value              =  0.00000E+00\n"), std::string::npos) << printed;
        EXPECT_NE(printed.find("=           17\n"), std::string::npos) << printed;
    }
    if (*c.stop != 0) {
        EXPECT_EQ(status, 1);
        EXPECT_NE(printed.find(std::string("STOP in ") + c.stop + ", IERRVQ = 100"), std::string::npos) << printed;
        EXPECT_EQ(status_code(), "100");
        return;
    }
    ASSERT_EQ(status, -1) << printed;
    if (c.policy == 2 && c.load != 0.0) {
        EXPECT_EQ(ipiv, -2);
        return;
    }
    EXPECT_EQ(ipiv, c.policy);
    EXPECT_EQ(x(empty), 0.0);
    EXPECT_EQ(y(empty), 0.0);
    EXPECT_LT(relative_residual(k, x, f), 1e-14);
    EXPECT_LT(relative_residual(k, y, g), 1e-14);
    // Named once for the two solves.
    const std::string note = "Free equations with a zero pivot and no load: zero solution";
    ASSERT_NE(printed.find(note), std::string::npos) << printed;
    EXPECT_EQ(printed.find(note), printed.rfind(note)) << printed;
    EXPECT_NE(printed.find("Equation number          =           17\n"), std::string::npos) << printed;
    if (c.blocks) {
        io_close(in, false);
        io_close(out, false);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Crout, CroutEmpty,
    ::testing::Values(EmptyCase{"Sol0Unloaded", true, false, 0.0, false, 1, ""},
                      EmptyCase{"Sol0UnloadedInBlocks", true, true, 0.0, false, 1, ""},
                      EmptyCase{"Sol0LoadedStops", true, false, 1.0, false, 1, "SOL0"},
                      EmptyCase{"Sol0LoadedStopsInBlocks", true, true, 1.0, false, 1, "SOL0"},
                      EmptyCase{"Sol0WithoutTestLoadedStops", true, false, 1.0, false, 0, "SOL0"},
                      EmptyCase{"Sol0LoadedUnderPolicy2Returns", true, false, 1.0, false, 2, ""},
                      EmptyCase{"Resol0LoadedStops", true, false, -1e-300, true, 1, "RESOL0"},
                      EmptyCase{"Resol0LoadedStopsInBlocks", true, true, 2.0, true, 1, "RESOL0"},
                      EmptyCase{"Sol1Unloaded", false, false, 0.0, false, 1, ""},
                      EmptyCase{"Sol1UnloadedInBlocks", false, true, 0.0, false, 1, ""},
                      EmptyCase{"Sol1LoadedStops", false, false, 1.0, false, 1, "SOL1"},
                      EmptyCase{"Sol1WithoutTestLoadedStopsInBlocks", false, true, 1.0, false, 0, "SOL1"},
                      EmptyCase{"Sol1SolveAloneLoadedStops", false, false, 1.0, true, 1, "SOL1"}),
    [](const ::testing::TestParamInfo<EmptyCase> &info) { return std::string(info.param.name); });

// [[0, k], [k, 1]] with f = (1, 1) and a zero first diagonal whose column has
// no term: the second column couples it, and no pivot is there to divide
// by.  Refused under every policy, sol1 too (its lower term k divided by 0);
// policies 0 (and 4 of sol1) stop as policy 1 does; the tangent's policy
// gives the factorisation up without a word, where policy 0 stops.
struct CoupledZeroCase {
    const char *name;
    bool symmetric;
    int32_t policy;
    int expected_exit; // -1 returns with -2
};

void PrintTo(const CoupledZeroCase &c, std::ostream *os) { *os << c.name; }

class CroutCoupledZero : public testing::FeFixture, public ::testing::WithParamInterface<CoupledZeroCase> {};

TEST_P(CroutCoupledZero, IsRefused) {
    const CoupledZeroCase &c = GetParam();
    FArray<int64_t> kld{1, 1, 2};
    FArray<int32_t> keb{1, 3}, kpb{1};
    FArray<double> up{0.5}, lo{0.5}, d{0.0, 1.0}, f{1.0, 1.0};
    int32_t ipiv = c.policy;
    const int status = stops([&] {
        if (c.symmetric)
            sol0(up.view(), d.view(), f.view(), kld.view(), 2, keb.view(), kpb.view(), 0, 0, 1, 1, 1, 1, ipiv);
        else
            sol1(up.view(), d.view(), lo.view(), f.view(), kld.view(), 2, keb.view(), kpb.view(), 0, 0, 1, 1, 1, 1,
                 1, ipiv);
    });
    EXPECT_EQ(status, c.expected_exit);
    const std::string out = screen();
    if (c.policy != 3 && c.policy != types::kTangentPivots && c.policy != types::kVanishingTangentPivots) {
        EXPECT_NE(out.find("Error in factorisation"), std::string::npos) << out;
        EXPECT_NE(out.find("=            1\n"), std::string::npos) << out;
    } else {
        EXPECT_EQ(out.find("Error in factorisation"), std::string::npos) << out;
    }
    if (status == -1)
        EXPECT_EQ(ipiv, -2);
    else
        EXPECT_EQ(status_code(), "100");
}

INSTANTIATE_TEST_SUITE_P(Crout, CroutCoupledZero,
                         ::testing::Values(CoupledZeroCase{"Sol0WithoutTest", true, 0, 1},
                                           CoupledZeroCase{"Sol0Policy2", true, 2, -1},
                                           CoupledZeroCase{"Sol0Policy4", true, 4, -1},
                                           CoupledZeroCase{"Sol1WithoutTest", false, 0, 1},
                                           CoupledZeroCase{"Sol1Policy3", false, 3, -1},
                                           CoupledZeroCase{"Sol1Policy4", false, 4, 1},
                                           CoupledZeroCase{"Sol0TangentPolicy", true, types::kTangentPivots, -1},
                                           CoupledZeroCase{"Sol1TangentPolicy", false, types::kTangentPivots, -1},
                                           CoupledZeroCase{"Sol1VanishingTangentPolicy", false,
                                                           types::kVanishingTangentPivots, -1}),
                         [](const ::testing::TestParamInfo<CoupledZeroCase> &info) {
                             return std::string(info.param.name);
                         });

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
