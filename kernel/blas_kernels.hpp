// The Fortran BLAS routines of the multifrontal solver (OpenBLAS), 4-byte
// integer arguments.
#pragma once

extern "C" {
// Thread count of the OpenBLAS library linked into the program.
int openblas_get_num_threads(void);
void openblas_set_num_threads(int n);
void dcopy_(const int *n, const double *x, const int *incx, double *y, const int *incy);
void dswap_(const int *n, double *x, const int *incx, double *y, const int *incy);
void dscal_(const int *n, const double *alpha, double *x, const int *incx);
void daxpy_(const int *n, const double *alpha, const double *x, const int *incx, double *y, const int *incy);
void dger_(const int *m, const int *n, const double *alpha, const double *x, const int *incx, const double *y,
           const int *incy, double *a, const int *lda);
void dgemm_(const char *transa, const char *transb, const int *m, const int *n, const int *k, const double *alpha,
            const double *a, const int *lda, const double *b, const int *ldb, const double *beta, double *c,
            const int *ldc);
void dsyrk_(const char *uplo, const char *trans, const int *n, const int *k, const double *alpha, const double *a,
            const int *lda, const double *beta, double *c, const int *ldc);
void dgemv_(const char *trans, const int *m, const int *n, const double *alpha, const double *a, const int *lda,
            const double *x, const int *incx, const double *beta, double *y, const int *incy);
void dtrsm_(const char *side, const char *uplo, const char *transa, const char *diag, const int *m, const int *n,
            const double *alpha, const double *a, const int *lda, double *b, const int *ldb);
void dtrsv_(const char *uplo, const char *trans, const char *diag, const int *n, const double *a, const int *lda,
            double *x, const int *incx);
void dtpsv_(const char *uplo, const char *trans, const char *diag, const int *n, const double *ap, double *x,
            const int *incx);
}

namespace voran {

// Holds the BLAS at one thread while it lives (when `active`), giving back
// the count it found: under threads of our own (one team at a time, and the
// single-threaded sums that the tiles reproduce) and under CHOLMOD's.
class OneBlasThread {
  public:
    explicit OneBlasThread(bool active = true) : saved_(active ? openblas_get_num_threads() : 1) {
        if (saved_ > 1) openblas_set_num_threads(1);
    }
    ~OneBlasThread() {
        if (saved_ > 1) openblas_set_num_threads(saved_);
    }
    OneBlasThread(const OneBlasThread &) = delete;
    OneBlasThread &operator=(const OneBlasThread &) = delete;

  private:
    int saved_;
};

} // namespace voran
