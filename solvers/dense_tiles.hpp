// The dense kernels of the large fronts of the multifrontal factorisation,
// cut into tiles that several threads compute at once, and the teams and
// tiled loops that the factorisations and solves share.
//
// The columns go by blocks of `tile_of(order)` columns counted from the
// first column of the operand; the rows of a block's diagonal tile are its
// own, the rows below it go by calls whose height depends on the operand's
// order.  The cut and the BLAS call that computes each tile depend on the
// sizes only, never on the number of threads: one thread makes the same
// calls one after another, a team makes them in an order its threads
// choose, each entry receiving the same updates in the same order.  So the
// result has the same bits whatever the number of threads, on any
// processor (the BLAS's own result for a tile of a larger call can differ
// from the whole call's, so one thread does not make the whole call).
#pragma once

#include <functional>

namespace voran {

inline constexpr int dense_tile = 256;

// The columns of a tile in an operand of `order` rows: half a dense_tile
// below 4096 rows, where whole tiles leave most of a team idle (a front of
// 2000 rows has four column tiles) and the BLAS keeps its rate on the
// smaller calls.
int tile_of(int order);

// What starts a team: a kernel of `work` multiply-adds or more, and for the
// clearing, extend-add and copies a front (or child block) of `order` rows
// or more.  Below them, waking the threads (every one at each barrier)
// costs about what they save; the default team leaves out the cores that
// other jobs keep busy, where a wait would cost much more.  Tests lower
// them so that small models use the team; the results do not depend on
// them.
struct TeamThresholds {
    double work = 4.0e6;
    int order = 512;
};
inline TeamThresholds team_thresholds;

// The team of a kernel of `work` multiply-adds: `threads` from
// team_thresholds.work on, else one thread.
int kernel_team(double work, int threads);

// The team of a solve's product with `entries` factor entries, each read
// once for one multiply-add: `threads` from a sixteenth of
// team_thresholds.work on, else one thread.
int product_team(double entries, int threads);

// body(t) for t = 0..count-1, side by side on a team of `team` threads
// taking `chunk` of them at a time; one thread runs them in order without
// entering a parallel region, whose set-up costs more than the work of most
// fronts.
template <class Body> void each_tile(int team, int count, const Body &body, int chunk = 1) {
    if (team <= 1) {
        for (int t = 0; t < count; ++t) body(t);
        return;
    }
#pragma omp parallel for num_threads(team) schedule(dynamic, chunk)
    for (int t = 0; t < count; ++t) body(t);
}

// The rows of a BLAS call below a diagonal in an operand of `order` rows:
// tall calls keep the BLAS at the speed of one whole call, an eighth of the
// order keeps a team busy (from one to 8 tiles of the order).
int call_height(int order);

// Cholesky factorisation of the pivot columns 1..npe of the j x j frontal
// matrix f (column-major, leading dimension j, lower triangle; j >= npe),
// by tiles of tile_of(j) columns.  Diagonal tile c is factorised panel by
// panel (panels of `panel` columns, which divides every tile):
// `diagonal(pstart, pend)` factors the panel's diagonal block, its rows
// below inside the tile are solved (B := B L^-T)
// and the tile's later columns lose their product (C := C - B B1^T).  The
// rows of every tile below it are then solved with the tile's triangle, and
// each later tile of pivot columns loses their product, below its diagonal;
// below the pivot block the tiles are tall.  The upper triangle outside the diagonal tiles is not touched.
// When `diagonal` returns false (a refused pivot) nothing after it is done
// and the call returns false.
bool tiled_cholesky(int threads, int j, int npe, int panel, double *f,
                    const std::function<bool(int pstart, int pend)> &diagonal);

// Lower triangle of C := C - A A^T, C n x n, A n x k, by blocks of
// tile_of(n) columns: the diagonal tile by dsyrk, the rows below it by dgemm
// calls of a height that depends on n only.  `done`, when given, is called
// after each call, on the thread that made it, with the rows r0..r0+h-1 and
// columns c0..c0+w-1 (from 0) that the call finished, while they are in the
// cache.
void tiled_syrk_ln(int threads, int n, int k, const double *a, int lda, double *c, int ldc,
                   const std::function<void(int r0, int c0, int h, int w)> &done = nullptr);

} // namespace voran
