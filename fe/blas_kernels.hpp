// The Fortran BLAS routines (OpenBLAS) that the dense helpers and the
// multifrontal solvers call, 4-byte integer arguments.  OneBlasThread, which
// holds the BLAS at one thread, is in kernel/thread_counts.hpp.
#pragma once

#include "kernel/thread_counts.hpp"

extern "C" {
// Fortran linkage: scalars too are passed by address, and matrices are stored by columns, lda
// being the step from one column to the next.
double ddot_(const int *n, const double *x, const int *incx, const double *y, const int *incy);
void dcopy_(const int *n, const double *x, const int *incx, double *y, const int *incy);
void dswap_(const int *n, double *x, const int *incx, double *y, const int *incy);
void dscal_(const int *n, const double *alpha, double *x, const int *incx);
void daxpy_(const int *n, const double *alpha, const double *x, const int *incx, double *y, const int *incy);
void dger_(const int *m, const int *n, const double *alpha, const double *x, const int *incx, const double *y,
           const int *incy, double *a, const int *lda);
// With beta 0, c is overwritten without being read, so it need not be set beforehand.
void dgemm_(const char *transa, const char *transb, const int *m, const int *n, const int *k, const double *alpha,
            const double *a, const int *lda, const double *b, const int *ldb, const double *beta, double *c,
            const int *ldc);
// Only the triangle named by uplo is read or written; code that needs the full matrix must mirror
// it.
void dsyrk_(const char *uplo, const char *trans, const int *n, const int *k, const double *alpha, const double *a,
            const int *lda, const double *beta, double *c, const int *ldc);
void dgemv_(const char *trans, const int *m, const int *n, const double *alpha, const double *a, const int *lda,
            const double *x, const int *incx, const double *beta, double *y, const int *incy);
// b holds the right-hand sides on entry and the solutions on return; a zero pivot is not tested
// for.
void dtrsm_(const char *side, const char *uplo, const char *transa, const char *diag, const int *m, const int *n,
            const double *alpha, const double *a, const int *lda, double *b, const int *ldb);
void dtrsv_(const char *uplo, const char *trans, const char *diag, const int *n, const double *a, const int *lda,
            double *x, const int *incx);
// ap packs the triangle by columns, without a leading dimension: with uplo U, entry (i, j) is at i
// + j(j-1)/2, so (2, 3) is at 5.
void dtpsv_(const char *uplo, const char *trans, const char *diag, const int *n, const double *ap, double *x,
            const int *incx);
}
