/*
 * Supplies dot products in several summation orders, small dense products and direct solvers for
 * small systems. Matrices are stored by columns and the solvers work in place, so a matrix passed
 * to them does not survive. What a later call needs travels through the arguments: a Scaldp8Part
 * from scaldp8_start to scaldp8_finish, the overwritten matrix and indx from lu_factor to
 * lu_resol, a chain that lu_invers runs for each unit column. resol, tridia and inverk22 each do
 * their whole job in one call. Failure is reported differently: resol sets ierr, lu_factor stops
 * the run.
 */
#include "fe/dense_solvers.hpp"

#include "fe/blas_kernels.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace voran {

double scaldp(FView<double> x, FView<double> y, int64_t n) {
    // Tested before the first terms are addressed, so an empty operand is not touched.
    if (n <= 0) return 0.0;
    // One bounds check per operand, then the plain loop: this is the inner
    // loop of the skyline reductions.
    const double *px = &x(1);
    const double *py = &y(1);
    (void)x(n);
    (void)y(n);
    // One sum, taken in increasing index order: this fixes the rounding, which differs in general
    // from that of scaldp8.
    double s = 0.0;
    for (int64_t i = 0; i < n; ++i) s += px[i] * py[i];
    return s;
}

namespace {

// Two doubles held together; the operations below are done lane by lane, in
// the order written, on any target (two SSE2 registers' worth of work on
// x86-64, or plain scalar code).
typedef double Pair __attribute__((vector_size(16)));

inline Pair load_pair(const double *p) {
    Pair v;
    // A double is only sure to be aligned on 8 bytes while a Pair wants 16, so the copy replaces a
    // dereference through a Pair pointer.
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

namespace {

// The eight partial sums of scaldp8, two to a pair.
struct Lanes {
    // Term i, counted from 0, goes to partial sum i mod 8: term 13 goes to sum 5, the second half
    // of a2.
    Pair a0 = {0.0, 0.0}, a1 = a0, a2 = a0, a3 = a0;

    explicit Lanes(const Scaldp8Part &part) {
        a0 = Pair{part.sums[0], part.sums[1]};
        a1 = Pair{part.sums[2], part.sums[3]};
        a2 = Pair{part.sums[4], part.sums[5]};
        a3 = Pair{part.sums[6], part.sums[7]};
    }
    // Terms from (a multiple of 8) up to `to` (one too).
    void add(const double *px, const double *py, int64_t from, int64_t to) {
        // Each turn reads eight terms, so a bound that is not a multiple of 8 would read past
        // `to`.
        for (int64_t i = from; i < to; i += 8) {
            a0 += load_pair(px + i) * load_pair(py + i);
            a1 += load_pair(px + i + 2) * load_pair(py + i + 2);
            a2 += load_pair(px + i + 4) * load_pair(py + i + 4);
            a3 += load_pair(px + i + 6) * load_pair(py + i + 6);
        }
    }
};

} // namespace

// Sums the first m terms for a later scaldp8_finish on the same leading terms. m must be a
// multiple of 8: the bounds check covers x(m) and y(m) only, and the finish resumes in the first
// lane.
void scaldp8_start(FView<double> x, FView<double> y, int64_t m, Scaldp8Part &part) {
    // The reset comes before the early return, so m <= 0 hands back an empty part and not the sums
    // of a previous use.
    part = Scaldp8Part{};
    if (m <= 0) return;
    const double *px = &x(1);
    const double *py = &y(1);
    (void)x(m);
    (void)y(m);
    Lanes lanes(part);
    lanes.add(px, py, 0, m);
    const Pair *pairs[4] = {&lanes.a0, &lanes.a1, &lanes.a2, &lanes.a3};
    for (int k = 0; k < 4; ++k) {
        part.sums[2 * k] = (*pairs[k])[0];
        part.sums[2 * k + 1] = (*pairs[k])[1];
    }
    part.m = m;
}

// Continues from part.m, which must not exceed n. Each lane meets the same terms in the same order
// as in one pass, so splitting the sum does not change the result. With part.m = 8 and n = 21 the
// lanes take terms 8 to 15 and the tail loop 16 to 20.
double scaldp8_finish(FView<double> x, FView<double> y, int64_t n, const Scaldp8Part &part) {
    if (n <= 0) return 0.0;
    const double *px = &x(1);
    const double *py = &y(1);
    (void)x(n);
    (void)y(n);
    const int64_t n8 = n - n % 8;
    double s = 0.0;
    if (n8 > 0) {
        Lanes lanes(part);
        lanes.add(px, py, part.m, n8);
        // The order in which the lanes are joined is part of the result; scaldp8x2 and scaldp8x3
        // repeat it and must change with it.
        const Pair t = (lanes.a0 + lanes.a1) + (lanes.a2 + lanes.a3);
        s = t[0] + t[1];
    }
    // The last n mod 8 terms are added one by one after the lanes are joined, not put into lanes.
    for (int64_t i = n8; i < n; ++i) s += px[i] * py[i];
    return s;
}

double scaldp8(FView<double> x, FView<double> y, int64_t n) { return scaldp8_finish(x, y, n, Scaldp8Part{}); }

// Two products sharing x, with the lanes, joining order and tail of scaldp8, so a caller can
// replace two calls by one; x is loaded once for both.
void scaldp8x2(FView<double> x, FView<double> y, FView<double> z, int64_t n, double &xy, double &xz) {
    xy = xz = 0.0;
    if (n <= 0) return;
    const double *px = &x(1);
    const double *py = &y(1);
    const double *pz = &z(1);
    (void)x(n);
    (void)y(n);
    (void)z(n);
    const int64_t n8 = n - n % 8;
    if (n8 > 0) {
        Pair a0 = {0.0, 0.0}, a1 = a0, a2 = a0, a3 = a0, b0 = a0, b1 = a0, b2 = a0, b3 = a0;
        for (int64_t i = 0; i < n8; i += 8) {
            const Pair x0 = load_pair(px + i), x1 = load_pair(px + i + 2), x2 = load_pair(px + i + 4),
                       x3 = load_pair(px + i + 6);
            a0 += x0 * load_pair(py + i);
            a1 += x1 * load_pair(py + i + 2);
            a2 += x2 * load_pair(py + i + 4);
            a3 += x3 * load_pair(py + i + 6);
            b0 += x0 * load_pair(pz + i);
            b1 += x1 * load_pair(pz + i + 2);
            b2 += x2 * load_pair(pz + i + 4);
            b3 += x3 * load_pair(pz + i + 6);
        }
        const Pair ta = (a0 + a1) + (a2 + a3), tb = (b0 + b1) + (b2 + b3);
        xy = ta[0] + ta[1];
        xz = tb[0] + tb[1];
    }
    for (int64_t i = n8; i < n; ++i) {
        xy += px[i] * py[i];
        xz += px[i] * pz[i];
    }
}

// As scaldp8x2 with a third operand; the summation order of each product must stay that of
// scaldp8.
void scaldp8x3(FView<double> x, FView<double> y, FView<double> z, FView<double> w, int64_t n, double &xy,
               double &xz, double &xw) {
    xy = xz = xw = 0.0;
    if (n <= 0) return;
    const double *px = &x(1);
    const double *py = &y(1);
    const double *pz = &z(1);
    const double *pw = &w(1);
    (void)x(n);
    (void)y(n);
    (void)z(n);
    (void)w(n);
    const int64_t n8 = n - n % 8;
    if (n8 > 0) {
        // Written out: twelve sums held in registers.
        Pair a0 = {0.0, 0.0}, a1 = a0, a2 = a0, a3 = a0, b0 = a0, b1 = a0, b2 = a0, b3 = a0, c0 = a0, c1 = a0,
             c2 = a0, c3 = a0;
        for (int64_t i = 0; i < n8; i += 8) {
            // One pair of x serves three products before the next is loaded, which leaves the
            // sixteen SSE registers of x86-64 enough for the twelve sums, xk and a product.
            Pair xk = load_pair(px + i);
            a0 += xk * load_pair(py + i);
            b0 += xk * load_pair(pz + i);
            c0 += xk * load_pair(pw + i);
            xk = load_pair(px + i + 2);
            a1 += xk * load_pair(py + i + 2);
            b1 += xk * load_pair(pz + i + 2);
            c1 += xk * load_pair(pw + i + 2);
            xk = load_pair(px + i + 4);
            a2 += xk * load_pair(py + i + 4);
            b2 += xk * load_pair(pz + i + 4);
            c2 += xk * load_pair(pw + i + 4);
            xk = load_pair(px + i + 6);
            a3 += xk * load_pair(py + i + 6);
            b3 += xk * load_pair(pz + i + 6);
            c3 += xk * load_pair(pw + i + 6);
        }
        const Pair ta = (a0 + a1) + (a2 + a3), tb = (b0 + b1) + (b2 + b3), tc = (c0 + c1) + (c2 + c3);
        xy = ta[0] + ta[1];
        xz = tb[0] + tb[1];
        xw = tc[0] + tc[1];
    }
    for (int64_t i = n8; i < n; ++i) {
        xy += px[i] * py[i];
        xz += px[i] * pz[i];
        xw += px[i] * pw[i];
    }
}

// The summation order belongs to the BLAS library, so the last bits may differ from scaldp and
// scaldp8.
double scaldp_blas(FView<double> x, FView<double> y, int32_t n) {
    if (n <= 0) return 0.0;
    (void)x(n);
    (void)y(n);
    const int nn = n, one = 1;
    return ddot_(&nn, &x(1), &one, &y(1), &one);
}

// Plain product without conjugation: for a = 1 + 2i and b = 3 + 4i the term is -5 + 10i.
std::complex<double> scaldc(FView<std::complex<double>> a, FView<std::complex<double>> b, int32_t n) {
    double re = 0.0, im = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        const double ar = a(i).real(), ai = a(i).imag(), br = b(i).real(), bi = b(i).imag();
        re += ar * br - ai * bi;
        im += ar * bi + ai * br;
    }
    return {re, im};
}

// A (n x m) = B (n x l) C (l x m). A must be separate from B and C, whose terms are read again
// after the first store; l = 0 gives a zero matrix.
void probc(FView<double> a, FView<double> b, FView<double> c, int32_t n, int32_t l, int32_t m) {
    for (int32_t j = 1; j <= m; ++j)
        for (int32_t i = 1; i <= n; ++i) {
            double s = 0.0;
            for (int32_t k = 1; k <= l; ++k) s += b(i, k, n) * c(k, j, l);
            a(i, j, n) = s;
        }
}

void mxv(FView<double> y, FView<double> a, FView<double> x, int32_t m, int32_t n, int32_t iop) {
    for (int32_t i = 1; i <= m; ++i) {
        double s = 0.0;
        // iop 1 gives y = A x, any other value the product with the transpose. y must not be x,
        // which each later row reads again.
        if (iop == 1)
            for (int32_t j = 1; j <= n; ++j) s += a(i, j, m) * x(j);
        else
            for (int32_t j = 1; j <= n; ++j) s += a(j, i, m) * x(j);
        y(i) = s;
    }
}

void matprod(FView<double> c, FView<double> a, FView<double> b, int32_t n) { probc(c, a, b, n, n, n); }

void matprod_dg(FView<double> c, FView<double> a, FView<double> b, int32_t n) {
    if (n <= 0) return;
    // Formed in 64 bits: from n = 46341 on, n x n no longer fits in an int32_t.
    const int64_t last = int64_t(n) * n;
    (void)a(last);
    (void)b(last);
    (void)c(last);
    const int nn = n;
    // With beta = 0 dgemm overwrites C without using its old contents.
    const double alpha = 1.0, beta = 0.0;
    blas_team(1);
    dgemm_("N", "N", &nn, &nn, &nn, &alpha, &a(1), &nn, &b(1), &nn, &beta, &c(1), &nn);
}

void mat2vec(FView<double> t, FView<double> v, int32_t idir) {
    if (idir == 1) {
        // The vector holds doubled off-diagonal terms in the order 12, 13, 23: v(4) = 0.02 gives
        // t(1, 2) = t(2, 1) = 0.01.
        t(1, 1, 3) = v(1);
        t(2, 2, 3) = v(2);
        t(3, 3, 3) = v(3);
        t(1, 2, 3) = t(2, 1, 3) = 0.5 * v(4);
        t(1, 3, 3) = t(3, 1, 3) = 0.5 * v(5);
        t(2, 3, 3) = t(3, 2, 3) = 0.5 * v(6);
    } else {
        // Only the upper triangle is read, so t is taken to be symmetric.
        v(1) = t(1, 1, 3);
        v(2) = t(2, 2, 3);
        v(3) = t(3, 3, 3);
        v(4) = 2.0 * t(1, 2, 3);
        v(5) = 2.0 * t(1, 3, 3);
        v(6) = 2.0 * t(2, 3, 3);
    }
}

// a holds n + 1 columns, the last being the right-hand side, and is overwritten by the reduction.
// On ierr = 1 x has not been written.
void resol(int32_t n, FView<double> a, FView<double> x, int32_t &ierr) {
    ierr = 0;
    if (n < 1) return;
    auto A = [&](int32_t i, int32_t j) -> double & { return a(i, j, n); };
    // The pivot test works on the matrix scaled to unit rows and columns
    // (row i by 1/r(i), column j by 1/c(j)), so that equations and unknowns
    // in units of very different sizes (stresses and a multiplier, a modulus
    // of 1e12 beside strains) do not make a sound system look singular.
    // Elimination commutes with that scaling: the reduced entry A(i, l)
    // stands for A(i, l) / (r(i) c(l)) of the scaled system.  A zero row or
    // column (an all-zero matrix among them) is singular.
    std::vector<double> r(static_cast<std::size_t>(n) + 1, 0.0), c(static_cast<std::size_t>(n) + 1, 0.0);
    for (int32_t i = 1; i <= n; ++i) {
        for (int32_t j = 1; j <= n; ++j) r[size_t(i)] = std::max(r[size_t(i)], std::fabs(A(i, j)));
        if (!(r[size_t(i)] > 0.0)) {
            ierr = 1;
            return;
        }
    }
    for (int32_t j = 1; j <= n; ++j) {
        // The column sizes are taken after the row scaling, so r must be complete first; the
        // largest term of each scaled column is then 1.
        for (int32_t i = 1; i <= n; ++i) c[size_t(j)] = std::max(c[size_t(j)], std::fabs(A(i, j)) / r[size_t(i)]);
        if (!(c[size_t(j)] > 0.0)) {
            ierr = 1;
            return;
        }
    }
    constexpr double threshold = 1e-12;
    for (int32_t l = 1; l <= n; ++l) {
        int32_t p = l;
        double scaled = 0.0;
        for (int32_t i = l; i <= n; ++i) {
            // The pivot row is chosen on the unscaled magnitudes, the first of equals; the scaled
            // ones serve the singularity test alone. For rows (1e12, 1e12) and (1, -1) the second
            // pivot is -2, and 2 once scaled, far above the threshold.
            if (i > l && std::fabs(A(i, l)) > std::fabs(A(p, l))) p = i;
            scaled = std::max(scaled, std::fabs(A(i, l)) / (r[size_t(i)] * c[size_t(l)]));
        }
        // No candidate stands out of rounding in the scaled system (a value
        // that is not a number counts as singular too).
        if (!(scaled >= threshold)) {
            ierr = 1;
            return;
        }
        if (p != l) {
            // Columns before l are already zero in both rows. Column n + 1 moves too, so the
            // right-hand side follows its equation; x needs no reordering because columns are not
            // exchanged.
            for (int32_t j = l; j <= n + 1; ++j) std::swap(A(l, j), A(p, j));
            // The scale must follow its row, or later steps would divide by that of another
            // equation.
            std::swap(r[size_t(l)], r[size_t(p)]);
        }
        if (l < n) {
            for (int32_t i = l + 1; i <= n; ++i) {
                const double m = (1.0 / A(l, l)) * A(i, l);
                for (int32_t j = l + 1; j <= n + 1; ++j) A(i, j) -= m * A(l, j);
                A(i, l) = 0.0;
            }
        }
    }
    for (int32_t i = n; i >= 1; --i) {
        for (int32_t j = i + 1; j <= n; ++j) A(i, n + 1) -= A(i, j) * x(j);
        // The divisor is nonzero: a column passes the test only if some candidate is nonzero, and
        // the pivot is the largest of them.
        x(i) = A(i, n + 1) / A(i, i);
    }
}

// Solves a symmetric tridiagonal system as L D L^T, e(i) coupling equations i and i + 1. There is
// no exchange or pivot test, so no reduced d(i) may vanish. d and e end as the factors, so they
// cannot be passed again as the matrix; b ends as the solution.
void tridia(int32_t n, FView<double> d, FView<double> e, FView<double> b) {
    if (n < 1) return;
    if (n == 1) {
        b(1) = b(1) / d(1);
        return;
    }
    for (int32_t i = 1; i <= n - 1; ++i) {
        e(i) = e(i) / d(i);
        // Uses e(i) already divided by d(i). With d = (4, 5), e = 2, b = (8, 8): e becomes 0.5,
        // d(2) = 5 - 4 x 0.25 = 4, and b ends as (1.5, 1).
        d(i + 1) = d(i + 1) - d(i) * e(i) * e(i);
    }
    for (int32_t i = 2; i <= n; ++i) b(i) = b(i) - e(i - 1) * b(i - 1);
    for (int32_t i = 1; i <= n; ++i) b(i) = b(i) / d(i);
    for (int32_t i = n - 1; i >= 1; --i) b(i) = b(i) - e(i) * b(i + 1);
}

// Leaves U on and above the diagonal and L below it, the unit diagonal of L not being stored. The
// pair a, indx is what lu_resol expects.
void lu_factor(FView<double> a, int32_t n, FView<int32_t> indx) {
    if (n < 1) return;
    std::vector<double> coefnorm_storage;
    try {
        coefnorm_storage.assign(static_cast<std::size_t>(n), 0.0);
    } catch (const std::bad_alloc &) {
        stop_with_text("LU_FACTOR : echec allocation de COEFNORM");
    }
    FView<double> coefnorm(coefnorm_storage.data(), n);
    auto A = [&](int32_t i, int32_t j) -> double & { return a(i, j, n); };
    for (int32_t i = 1; i <= n; ++i) {
        double big = 0.0;
        for (int32_t j = 1; j <= n; ++j) big = std::max(big, std::fabs(A(i, j)));
        if (big == 0.0) stop_with_text("LU_FACTOR : matrice singuliere");
        // Candidates are compared relative to the largest term of their row, so multiplying an
        // equation by a constant does not favour it as pivot.
        coefnorm(i) = 1.0 / big;
    }
    for (int32_t j = 1; j <= n; ++j) {
        for (int32_t i = 1; i <= j - 1; ++i) {
            double s = A(i, j);
            for (int32_t k = 1; k <= i - 1; ++k) s -= A(i, k) * A(k, j);
            A(i, j) = s;
        }
        double big = 0.0;
        int32_t imax = j;
        for (int32_t i = j; i <= n; ++i) {
            double s = A(i, j);
            for (int32_t k = 1; k <= j - 1; ++k) s -= A(i, k) * A(k, j);
            A(i, j) = s;
            const double dum = coefnorm(i) * std::fabs(s);
            // Among equal scaled candidates the later row wins.
            if (dum >= big) {
                big = dum;
                imax = i;
            }
        }
        if (imax != j) {
            // Whole rows move, the multipliers already found included, so that L and U stay the
            // factors of one reordered matrix.
            for (int32_t k = 1; k <= n; ++k) std::swap(A(imax, k), A(j, k));
            // One-way copy: the scale of row j is not needed after step j.
            coefnorm(imax) = coefnorm(j);
        }
        // Records the row exchanged at step j, not a permutation; lu_resol has to replay the
        // exchanges in the same order.
        indx(j) = imax;
        if (A(j, j) == 0.0) stop_with_text("LU_FACTOR : pivot nul");
        if (j < n) {
            const double dum = 1.0 / A(j, j);
            for (int32_t i = j + 1; i <= n; ++i) A(i, j) = A(i, j) * dum;
        }
    }
}

// a and indx are only read, so one factorisation serves many right-hand sides; b is replaced by
// the solution.
void lu_resol(FView<double> a, int32_t n, FView<int32_t> indx, FView<double> b) {
    auto A = [&](int32_t i, int32_t j) -> double & { return a(i, j, n); };
    int32_t ii = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t ip = indx(i);
        double s = b(ip);
        // Replays exchange i on b as the forward sweep reaches it; the value taken from ip is row
        // i's.
        b(ip) = b(i);
        if (ii != 0) {
            // ii is the first row with a nonzero value; the products before it would all be zero.
            // For unit column 3 without exchanges, rows 1 and 2 do no sums.
            for (int32_t j = ii; j <= i - 1; ++j) s -= A(i, j) * b(j);
        } else if (!(s == 0.0)) { // a value that is not a number counts as not 0
            ii = i;
        }
        b(i) = s;
    }
    for (int32_t i = n; i >= 1; --i) {
        double s = b(i);
        for (int32_t j = i + 1; j <= n; ++j) s -= A(i, j) * b(j);
        b(i) = s / A(i, i);
    }
}

void lu_invers(FView<double> a, int32_t n) {
    if (n < 1) return;
    FArray<double> y(int64_t(n) * n);
    FArray<int32_t> indx(n);
    lu_factor(a, n, indx.view());
    // Only the unit terms are written, so the identity depends on y starting at zero.
    for (int32_t i = 1; i <= n; ++i) y(int64_t(i - 1) * n + i) = 1.0;
    for (int32_t j = 1; j <= n; ++j) lu_resol(a, n, indx.view(), y.at(int64_t(j - 1) * n + 1));
    // Copied back after the last solve, since a holds the factors until then.
    for (int64_t k = 1; k <= int64_t(n) * n; ++k) a(k) = y(k);
}

// Gauss-Jordan inversion in place. p has 20 places and n is not tested, so n must not exceed 20.
void inverk22(FView<double> a, int32_t n) {
    std::array<int32_t, 20> p{};
    for (int32_t i = 1; i <= n; ++i) p[i - 1] = i;
    for (int32_t k = 1; k <= n; ++k) {
        // Takes the first row above 1e-13, not the largest; the limit is absolute and so depends
        // on the units of a. Without such a row the routine returns with a partly reduced.
        int32_t piv = 0;
        for (int32_t i = k; i <= n && piv == 0; ++i)
            if (std::fabs(a(i, k, n)) > 1e-13) piv = i;
        if (piv == 0) return;
        if (piv != k) {
            for (int32_t j = 1; j <= n; ++j) std::swap(a(piv, j, n), a(k, j, n));
            std::swap(p[piv - 1], p[k - 1]);
        }
        const double c = 1.0 / a(k, k, n);
        // Column k would become a unit column; its place receives column k of the inverse instead.
        // Putting 1 here before the scaling leaves 1 / pivot, and the 0 put in a(i, k) below
        // becomes -f / pivot.
        a(k, k, n) = 1.0;
        for (int32_t j = 1; j <= n; ++j) a(k, j, n) *= c;
        for (int32_t i = 1; i <= n; ++i) {
            if (i == k) continue;
            const double f = a(i, k, n);
            a(i, k, n) = 0.0;
            for (int32_t j = 1; j <= n; ++j) a(i, j, n) -= f * a(k, j, n);
        }
    }
    // Row exchanges of a turn into column exchanges of its inverse. For rows (0, 2) and (4, 0), p
    // ends as (2, 1) and the reduction gives diag(0.25, 0.5); swapping the columns gives rows (0,
    // 0.25) and (0.5, 0).
    for (int32_t j = 1; j <= n; ++j) {
        int32_t l = j;
        while (l <= n && p[l - 1] != j) ++l;
        if (l > n || l == j) continue;
        for (int32_t i = 1; i <= n; ++i) std::swap(a(i, l, n), a(i, j, n));
        // Column j is now final and the search starts at j, so p[j - 1] itself needs no update.
        p[l - 1] = p[j - 1];
    }
}

} // namespace voran
