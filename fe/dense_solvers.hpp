// Small dense linear algebra on arrays in memory: dot products, products of
// element-sized matrices, a Gauss solver with a singularity flag, an LU
// factorisation with solve and inverse, a symmetric tridiagonal solver and
// the six-component form of a symmetric 3 x 3 tensor.  Matrices are stored
// by columns.
#pragma once

#include "kernel/array.hpp"

#include <complex>
#include <cstdint>

namespace voran {

// sum of x(i) y(i), i = 1..n, accumulated in index order; 0 for n <= 0.
double scaldp(FView<double> x, FView<double> y, int64_t n);
// The same sum through the BLAS ddot.
double scaldp_blas(FView<double> x, FView<double> y, int32_t n);
// The same sum in eight partial sums, the inner product of the skyline
// factorisations.  Term i (i = 1..8 k) goes to partial sum (i - 1) mod 8, each
// partial sum taken in index order; the partial sums p0..p7 are combined as
// ((p0 + p2) + (p4 + p6)) + ((p1 + p3) + (p5 + p7)), then the last n mod 8
// terms are added in index order.  The result depends on x, y and n only
// (not on where the operands lie in memory), so a matrix factorised in
// blocks gets the same terms as one factorised in memory.
double scaldp8(FView<double> x, FView<double> y, int64_t n);
// scaldp8 in two parts, for a sum whose first terms are known before its
// last ones: scaldp8_start takes the partial sums of the first m terms (m a
// multiple of 8 and at most n - n mod 8), scaldp8_finish the rest of the n
// terms; together the bits of scaldp8(x, y, n).
struct Scaldp8Part {
    double sums[8] = {};
    int64_t m = 0;
};
void scaldp8_start(FView<double> x, FView<double> y, int64_t m, Scaldp8Part &part);
double scaldp8_finish(FView<double> x, FView<double> y, int64_t n, const Scaldp8Part &part);
// scaldp8(x, y, n) and scaldp8(x, z, n) together, x read once; the same bits
// as the two calls.
void scaldp8x2(FView<double> x, FView<double> y, FView<double> z, int64_t n, double &xy, double &xz);
// The same with three second operands y, z, w.
void scaldp8x3(FView<double> x, FView<double> y, FView<double> z, FView<double> w, int64_t n, double &xy,
               double &xz, double &xw);
// sum of a(i) b(i) without conjugation.
std::complex<double> scaldc(FView<std::complex<double>> a, FView<std::complex<double>> b, int32_t n);

// a (n x m) = b (n x l) c (l x m); the seventh argument of the original
// interface is not read and is left out.
void probc(FView<double> a, FView<double> b, FView<double> c, int32_t n, int32_t l, int32_t m);
// iop 1: y = a x (a is m x n, leading dimension m); otherwise
// y(i) = sum_j a(j, i) x(j), j = 1..n.
void mxv(FView<double> y, FView<double> a, FView<double> x, int32_t m, int32_t n, int32_t iop);
// c = a b, all n x n.
void matprod(FView<double> c, FView<double> a, FView<double> b, int32_t n);
// c = a b through the BLAS dgemm.
void matprod_dg(FView<double> c, FView<double> a, FView<double> b, int32_t n);

// idir 1: t (3 x 3) from v = (11, 22, 33, 12, 13, 23), engineering shears;
// any other idir: v from the upper entries of t.
void mat2vec(FView<double> t, FView<double> v, int32_t idir);

// Gauss elimination with partial pivoting of a (n x n+1, the right-hand side
// in column n + 1; destroyed); ierr 1 (x then not set) when the matrix has a
// zero row or column or, scaled to unit rows and columns, no candidate pivot
// of a column reaches 1e-12: a test that the units of the equations and of
// the unknowns do not change.
void resol(int32_t n, FView<double> a, FView<double> x, int32_t &ierr);
// Symmetric tridiagonal system, diagonal d, off-diagonal e (both destroyed);
// b is the right-hand side in and the solution out.
void tridia(int32_t n, FView<double> d, FView<double> e, FView<double> b);

// Crout LU with implicit partial pivoting; the row interchanges in indx.
// A zero row or a zero pivot ends the run.
void lu_factor(FView<double> a, int32_t n, FView<int32_t> indx);
void lu_resol(FView<double> a, int32_t n, FView<int32_t> indx, FView<double> b);
void lu_invers(FView<double> a, int32_t n);

// a (n x n, by columns, n <= 20) replaced by its inverse: Gauss-Jordan in
// place with row interchanges, the pivot of column k the first entry at or
// below the diagonal above 1e-13 in magnitude.  A column without one ends
// the routine at once, a left partly transformed, nothing reported.
void inverk22(FView<double> a, int32_t n);

} // namespace voran
