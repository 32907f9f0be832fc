// The dense kernels of the large fronts of the multifrontal factorisation,
// cut into tiles that several threads compute at once with the same result,
// bit for bit, as one call of the single-threaded BLAS.
//
// A tile is a block of `dense_tile` rows and columns counted from the first
// row and column of the operand, whatever the number of threads.  Each tile
// is one BLAS call on the same operands, so each entry is computed by the
// same instructions as in the whole call: 256 is a multiple of the register
// blocking of the BLAS kernels, the sums along k are cut where the whole
// call cuts them (see tiled_syrk_ln), and every entry belongs to exactly one
// tile.  Which thread computes a tile, and when, changes nothing.  A call
// too small to pay for a team stays one call.
#pragma once

namespace voran {

inline constexpr int dense_tile = 256;

// What starts a team: a kernel call of `work` multiply-adds or more, and
// for the clearing, extend-add and copies a front (or child block) of
// `order` rows or more.  Below them, waking the threads (every one at each
// barrier) costs about what they save, and much more on a machine that
// other jobs keep busy.  Tests lower them so that small models use the
// team; the results do not depend on them.
struct TeamThresholds {
    double work = 16.0e6;
    int order = 1024;
};
inline TeamThresholds team_thresholds;

// B := B L^-T for the m x n matrix B and the lower triangular n x n L
// (dtrsm R, L, T, N), tiled by rows.
void tiled_trsm_rlt(int threads, int m, int n, const double *l, int ldl, double *b, int ldb);

// C := C - A B^T, C m x n, A m x k, B n x k (dgemm N, T), tiled by rows and
// columns.
void tiled_gemm_nt(int threads, int m, int n, int k, const double *a, int lda, const double *b, int ldb, double *c,
                   int ldc);

// One panel step of the blocked Cholesky: B := B L^-T (m x w, L w x w at
// l), then C := C - B1 B^T for the m x n matrix C, B1 the first n rows of
// B; l, b and c share the leading dimension ld.  Both in one team.
void tiled_panel(int threads, int m, int w, int n, const double *l, double *b, double *c, int ld);

// Lower triangle of C := C - A A^T, C n x n, A n x k (dsyrk L, N), tiled by
// columns: the diagonal tiles by dsyrk, the tiles below them by dgemm with k
// cut as dsyrk cuts it.  Without a known cut of k (a BLAS whose cut the
// start-up probe does not recognise) it stays one call.
void tiled_syrk_ln(int threads, int n, int k, const double *a, int lda, double *c, int ldc);

// The largest slice of k that the BLAS's dsyrk sums in one pass, found by a
// probe on the first call (0: not recognised, dsyrk is never tiled).
int syrk_k_slice();

} // namespace voran
