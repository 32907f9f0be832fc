#include "solvers/dense_tiles.hpp"

#include "fe/blas_kernels.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace voran {

namespace {

constexpr double minus_one = -1.0, one = 1.0;

} // namespace

int tile_of(int order) { return order < 4096 ? dense_tile / 2 : dense_tile; }

int kernel_team(double work, int threads) { return threads > 1 && work >= team_thresholds.work ? threads : 1; }

int product_team(double entries, int threads) { return kernel_team(16.0 * entries, threads); }

int call_height(int order) {
    const int tile = tile_of(order);
    return std::clamp((order / 8 + tile - 1) / tile * tile, tile, 8 * tile);
}

bool tiled_cholesky(int threads, int j, int npe, int panel, double *f,
                    const std::function<bool(int pstart, int pend)> &diagonal) {
    const int ld = j;
    auto at = [f, ld](int r, int c) { return f + static_cast<int64_t>(c - 1) * ld + (r - 1); };
    const int tile = tile_of(j);
    auto tiles_of = [tile](int m) { return (m + tile - 1) / tile; };
    auto first_of = [tile](int t) { return t * tile + 1; };
    auto last_of = [tile](int t, int end) { return std::min((t + 1) * tile, end); };
    // Row tiles: those of the pivot columns' tiles, then the rows below them
    // by calls of call_height rows.
    const int column_tiles = tiles_of(npe);
    std::vector<int> row_start{1};
    for (int t = 0; t < column_tiles && row_start.back() <= j; ++t) row_start.push_back(std::min(last_of(t, j), j) + 1);
    const int below = call_height(j - (row_start.back() - 1));
    while (row_start.back() <= j) row_start.push_back(std::min(row_start.back() + below, j + 1));
    const int row_tiles = static_cast<int>(row_start.size()) - 1;
    auto row_first = [&row_start](int t) { return row_start[static_cast<std::size_t>(t)]; };
    auto row_last = [&row_start](int t) { return row_start[static_cast<std::size_t>(t) + 1] - 1; };
    std::atomic<bool> refused{false};
    auto stopped = [&refused] { return refused.load(std::memory_order_relaxed); };

    // Diagonal tile c: the panel loop on its own rows and pivot columns.
    auto factor_tile = [&](int c) {
        if (stopped()) return;
        const int r1 = row_last(c), c1 = last_of(c, npe);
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
        const int c0 = first_of(c), w = last_of(c, npe) - c0 + 1, r0 = row_first(t), m = row_last(t) - r0 + 1;
        dtrsm_("R", "L", "T", "N", &m, &w, &one, at(c0, c0), &ld, at(r0, c0), &ld);
    };
    // Tile (t, ct) loses the product of the rows of tiles t and ct in the
    // pivot columns of tile c; on the diagonal, below it only.
    auto update = [&](int c, int t, int ct) {
        if (stopped()) return;
        const int p0 = first_of(c), k = last_of(c, npe) - p0 + 1;
        const int c0 = first_of(ct), w = last_of(ct, npe) - c0 + 1;
        int r0 = row_first(t);
        if (t == ct) {
            dsyrk_("L", "N", &w, &k, &minus_one, at(c0, p0), &ld, &one, at(c0, c0), &ld);
            r0 += w;
        }
        const int m = row_last(t) - r0 + 1;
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
    {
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
        // Every task done before the team leaves: the runtime then frees
        // its record of the dependences.
#pragma omp taskwait
    }
    return !stopped();
}

void tiled_syrk_ln(int threads, int n, int k, const double *a, int lda, double *c, int ldc,
                   const std::function<void(int r0, int c0, int h, int w)> &done) {
    const int tile = tile_of(n), height = call_height(n);
    struct Call {
        int r0, c0, h, w;
    };
    std::vector<Call> calls;
    for (int c0 = 0; c0 < n; c0 += tile) {
        const int w = std::min(tile, n - c0);
        calls.push_back({c0, c0, w, w});
        for (int r0 = c0 + w; r0 < n; r0 += height) calls.push_back({r0, c0, std::min(height, n - r0), w});
    }
    auto run = [&](const Call &t) {
        double *block = c + static_cast<int64_t>(t.c0) * ldc + t.r0;
        if (t.r0 == t.c0)
            dsyrk_("L", "N", &t.w, &k, &minus_one, a + t.c0, &lda, &one, block, &ldc);
        else
            dgemm_("N", "T", &t.h, &t.w, &k, &minus_one, a + t.r0, &lda, a + t.c0, &lda, &one, block, &ldc);
        if (done) done(t.r0, t.c0, t.h, t.w);
    };
    const int count = static_cast<int>(calls.size());
    const int team = count > 1 ? kernel_team(double(n) * n * k / 2, threads) : 1;
    each_tile(team, count, [&](int q) { run(calls[static_cast<std::size_t>(q)]); });
}

} // namespace voran
