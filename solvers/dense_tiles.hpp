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

#include <cstddef>
#include <functional>
#include <vector>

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

// Copies of byte ranges made side by side on a team of `team` threads, the
// long ranges cut into pieces of 1 MB: the records of a tree's few large
// fronts would otherwise fall to one thread each.
struct CopyRange {
    void *to;
    const void *from;
    std::size_t bytes;
};
void copy_on_team(int team, const std::vector<CopyRange> &ranges);

// The rows of a BLAS call below a diagonal in an operand of `order` rows:
// tall calls keep the BLAS at the speed of one whole call, an eighth of the
// order keeps a team busy (from one to 8 tiles of the order).
int call_height(int order);

// What tiled_front calls besides the BLAS, each on the thread that made the
// calls it follows, once its entries are final.  Rows and columns of the
// contribution block count from 0 at row s + 1 of the front.
struct FrontTileCalls {
    // Factors the diagonal block of panel pstart..pend; false refuses a
    // pivot.
    std::function<bool(int pstart, int pend)> diagonal;
    // Whether the contribution block loses the product of L21 (C := C -
    // L21 L21^T), and, after each call of it, the block rows r0..r0+h-1 and
    // columns c0..c0+w-1 that it finished.
    bool update = true;
    std::function<void(int r0, int c0, int h, int w)> update_done;
    // The pivot block's triangle L11 is final.
    std::function<void()> pivots_done;
    // Rows r0..r0+h-1 of L21 (block rows) are final.
    std::function<void(int r0, int h)> rows_done;
};

// Dense elimination of the j x j frontal matrix f (column-major, leading
// dimension j, lower triangle): Cholesky factorisation of its pivot
// columns 1..npe on the rows of the pivot block and on the rows s+1..j
// below it (npe <= s <= j; rows npe+1..s, the null pivots set aside, are
// left as they are), then the update of the contribution block, rows and
// columns s+1..j.
//
// The pivot columns go by tiles of tile_of(j) columns.  Diagonal tile c is
// factorised panel by panel (panels of `panel` columns, which divides every
// tile): `diagonal` factors the panel's diagonal block, the tile's rows
// below it are solved and its later columns lose their product.  The pivot
// rows of every later tile are solved with the tile's triangle, and each
// later tile of pivot columns loses their product (right-looking).  The
// rows below the pivot block go by row tiles of the contribution block's
// column tile: for each tile of pivot columns in turn, a row tile
// loses the product of its earlier columns with the pivot rows (one call
// over all of them) and is solved with the tile's triangle (left-looking).
// The contribution block is updated as one product of rank npe: dsyrk on
// its diagonal tiles of tile_of(j - s) columns, dgemm below them by calls
// of call_height(j - s) rows.
//
// The cut and the calls depend on the sizes only.  A team (for enough
// work) makes them as OpenMP tasks, one dependence object per tile of the
// pivot block and per row tile below it, so that the rows below, then the
// contribution block's calls, start as soon as what they read is final:
// no barrier between the steps, and the same bits as one thread making
// the calls in order.  When `diagonal` refuses a pivot, nothing after it
// is done and the call returns false.
bool tiled_front(int threads, int j, int npe, int s, int panel, double *f, const FrontTileCalls &calls);

} // namespace voran
