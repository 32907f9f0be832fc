#include "solvers/dense_tiles.hpp"

#include "solvers/blas_kernels.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace voran {

namespace {

constexpr double minus_one = -1.0, one = 1.0;

int tiles_of(int m) { return (m + dense_tile - 1) / dense_tile; }
int first_of(int t) { return t * dense_tile + 1; }
int last_of(int t, int end) { return std::min((t + 1) * dense_tile, end); }

} // namespace

bool tiled_cholesky(int threads, int j, int npe, int panel, double *f,
                    const std::function<bool(int pstart, int pend)> &diagonal) {
    const int ld = j;
    auto at = [f, ld](int r, int c) { return f + static_cast<int64_t>(c - 1) * ld + (r - 1); };
    const int row_tiles = tiles_of(j), column_tiles = tiles_of(npe);
    std::atomic<bool> refused{false};
    auto stopped = [&refused] { return refused.load(std::memory_order_relaxed); };

    // Diagonal tile c: the panel loop on its own rows and pivot columns.
    auto factor_tile = [&](int c) {
        if (stopped()) return;
        const int r1 = last_of(c, j), c1 = last_of(c, npe);
        for (int ps = first_of(c); ps <= c1; ps += panel) {
            const int pe = std::min(ps + panel - 1, c1);
            if (!diagonal(ps, pe)) {
                refused = true;
                return;
            }
            if (pe == r1) continue;
            const int m = r1 - pe, w = pe - ps + 1, n = c1 - pe;
            dtrsm_("R", "L", "T", "N", &m, &w, &one, at(ps, ps), &ld, at(pe + 1, ps), &ld);
            if (n > 0)
                dgemm_("N", "T", &m, &n, &w, &minus_one, at(pe + 1, ps), &ld, at(pe + 1, ps), &ld, &one,
                       at(pe + 1, pe + 1), &ld);
        }
    };
    // The rows of tile t in the pivot columns of tile c.
    auto solve_rows = [&](int c, int t) {
        if (stopped()) return;
        const int c0 = first_of(c), w = last_of(c, npe) - c0 + 1, r0 = first_of(t), m = last_of(t, j) - r0 + 1;
        dtrsm_("R", "L", "T", "N", &m, &w, &one, at(c0, c0), &ld, at(r0, c0), &ld);
    };
    // Tile (t, ct) loses the product of the rows of tiles t and ct in the
    // pivot columns of tile c; on the diagonal, below it only.
    auto update = [&](int c, int t, int ct) {
        if (stopped()) return;
        const int p0 = first_of(c), k = last_of(c, npe) - p0 + 1;
        const int c0 = first_of(ct), w = last_of(ct, npe) - c0 + 1;
        int r0 = first_of(t);
        if (t == ct) {
            dsyrk_("L", "N", &w, &k, &minus_one, at(c0, p0), &ld, &one, at(c0, c0), &ld);
            r0 += w;
        }
        const int m = last_of(t, j) - r0 + 1;
        if (m > 0)
            dgemm_("N", "T", &m, &w, &k, &minus_one, at(r0, p0), &ld, at(c0, p0), &ld, &one, at(r0, c0), &ld);
    };

    if (threads <= 1 || row_tiles < 2 || double(j) * npe * npe < 4.0 * team_thresholds.work) {
        for (int c = 0; c < column_tiles; ++c) {
            factor_tile(c);
            for (int t = c + 1; t < row_tiles; ++t) solve_rows(c, t);
            for (int ct = c + 1; ct < column_tiles; ++ct)
                for (int t = ct; t < row_tiles; ++t) update(c, t, ct);
        }
        return !stopped();
    }

    // The same calls as tasks, one dependence object per tile (row tile t,
    // column tile c), created in the order above: each tile is written by
    // its updates in the order of c, then solved, then only read.
    std::vector<char> objects(static_cast<std::size_t>(row_tiles) * column_tiles);
    [[maybe_unused]] char *dep = objects.data(); // named in the depend clauses only
    const int nc = column_tiles;
#pragma omp parallel num_threads(threads)
#pragma omp single
    for (int c = 0; c < column_tiles; ++c) {
#pragma omp task depend(inout : dep[c * nc + c])
        factor_tile(c);
        for (int t = c + 1; t < row_tiles; ++t) {
#pragma omp task depend(in : dep[c * nc + c]) depend(inout : dep[t * nc + c])
            solve_rows(c, t);
        }
        for (int ct = c + 1; ct < column_tiles; ++ct)
            for (int t = ct; t < row_tiles; ++t) {
#pragma omp task depend(in : dep[t * nc + c], dep[ct * nc + c]) depend(inout : dep[t * nc + ct])
                update(c, t, ct);
            }
    }
    return !stopped();
}

void tiled_syrk_ln(int threads, int n, int k, const double *a, int lda, double *c, int ldc) {
    const int nt = tiles_of(n);
    // Tiles of the lower triangle, column by column: (row tile, column tile)
    // with row >= column.
    const int count = nt * (nt + 1) / 2;
    auto tile = [&](int index) {
        int ct = 0, rest = index;
        while (rest >= nt - ct) rest -= nt - ct++;
        const int rt = ct + rest;
        const int r0 = rt * dense_tile, c0 = ct * dense_tile;
        const int h = std::min(dense_tile, n - r0), w = std::min(dense_tile, n - c0);
        double *block = c + static_cast<int64_t>(c0) * ldc + r0;
        if (rt == ct)
            dsyrk_("L", "N", &w, &k, &minus_one, a + c0, &lda, &one, block, &ldc);
        else
            dgemm_("N", "T", &h, &w, &k, &minus_one, a + r0, &lda, a + c0, &lda, &one, block, &ldc);
    };
    const bool team = threads > 1 && nt > 1 && double(n) * n * k / 2 >= team_thresholds.work;
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1) if (team)
    for (int t = 0; t < count; ++t) tile(t);
}

} // namespace voran
