// Preconditioned conjugate gradient on the row-compressed storage of a
// symmetric matrix (strict lower triangle by rows: values V, row pointers PTR, columns COL; the diagonal
// apart in D), its three preconditioners (diagonal, incomplete Cholesky with
// a growing diagonal shift, SSOR) and the vector kernels of the iteration.
// Every routine returns at once for N <= 0.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// y := A x over the stored triangle (each stored a(i, j) acts on (i, j) and
// (j, i)); y is cleared first.
void morvec(FView<double> v, FView<int64_t> ptr, FView<int32_t> col, FView<double> d, int32_t n, FView<double> x,
            FView<double> y);
// c := a + b and c := a - b (c may alias a or b); y := d x term by term.
void vecsom(FView<double> a, FView<double> b, FView<double> c, int32_t n);
void vecdif(FView<double> a, FView<double> b, FView<double> c, int32_t n);
void diavec(FView<double> d, FView<double> x, FView<double> y, int32_t n);

// G(i) := 1 / D(i); a term not above 1e-30 in magnitude (single precision)
// stops the run with message 105.
void diag(FView<double> d, int32_t n, FView<double> g);

// Incomplete Cholesky factor on the pattern of V: F (strict lower part) and
// G (diagonal), M = (G + F)(G + F)^T.  A non-positive pivot restarts the
// factorisation with the diagonal times (1 + FACT), FACT growing by DFACT
// after each failure; the eleventh failure stops the run with message 106.
// w: N reals of work.
void choinc(FView<double> v, FView<int64_t> ptr, FView<int32_t> col, FView<double> d, int32_t n, FView<double> f,
            FView<double> g, FView<double> w, double dfact);

// z := M^-1 r for M = (G + F)(G + F)^T.
void solcho(FView<double> f, FView<int64_t> ptr, FView<int32_t> col, FView<double> g, int32_t n, FView<double> r,
            FView<double> z);
// z := M^-1 r for IPREC 0 (copy), 1 (G r, G the inverse diagonal) and 2
// (solcho); any other code leaves z alone.
void invcd(FView<double> f, FView<int64_t> ptr, FView<int32_t> col, FView<double> g, int32_t n, FView<double> r,
           FView<double> z, int32_t iprec);
// z := M^-1 r for M = (D + w L) D^-1 (D + w L^T) / (w (2 - w)).
void solsor(FView<double> v, FView<int64_t> ptr, FView<int32_t> col, FView<double> d, int32_t n, FView<double> r,
            FView<double> z, double omega);

// Preconditioned conjugate gradient from the start vector x (solution on
// return).  b = 0 returns x = 0 at once, printing nothing.  Stops when
// sqrt((r, M^-1 r)) <= EPS sqrt((b, M^-1 b)); when the count exceeds N first,
// sets `flag` to 1; on a direction p of no stiffness (p^T K p at or below
// the rounding of its terms, the sum of K_ii p_i^2, times 1e-13: a model
// that is singular or not positive definite, as a free body), sets `flag` to
// 2 and returns with the last iterate (otherwise `flag` is left alone).  Prints the stop threshold and,
// when MEXE > 0, one table line per iteration on the listing; MEXE > 1 adds
// the iteration lines on the screen.  p, r, z, q: N reals of work each.
void itgrc(FView<double> v, FView<int64_t> ptr, FView<int32_t> col, FView<double> d, int32_t n, FView<double> f,
           FView<double> g, FView<double> x, FView<double> b, double eps, FView<double> p, FView<double> r,
           FView<double> z, FView<double> q, int32_t &count, int32_t iprec, int32_t &flag, double omega);

} // namespace voran
