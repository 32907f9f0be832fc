#include "solvers/dense_tiles.hpp"

#include "fe/blas_kernels.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

namespace voran {

namespace {

constexpr double minus_one = -1.0, one = 1.0;

} // namespace

int tile_of(int order) { return order < 4096 ? dense_tile / 2 : dense_tile; }

int kernel_team(double work, int threads) { return threads > 1 && work >= team_thresholds.work ? threads : 1; }

int product_team(double entries, int threads) { return kernel_team(16.0 * entries, threads); }

void copy_on_team(int team, const std::vector<CopyRange> &ranges) {
    constexpr std::size_t piece = std::size_t{1} << 20;
    if (team <= 1) {
        for (const CopyRange &r : ranges)
            if (r.bytes > 0) std::memcpy(r.to, r.from, r.bytes);
        return;
    }
    // first[i]: the first piece of range i.
    std::vector<int64_t> first(ranges.size() + 1, 0);
    for (std::size_t i = 0; i < ranges.size(); ++i)
        first[i + 1] = first[i] + static_cast<int64_t>((ranges[i].bytes + piece - 1) / piece);
    const int64_t pieces = first.back();
#pragma omp parallel for num_threads(team) schedule(dynamic, 1)
    for (int64_t p = 0; p < pieces; ++p) {
        const auto i = static_cast<std::size_t>(std::upper_bound(first.begin(), first.end(), p) - first.begin() - 1);
        const std::size_t at = static_cast<std::size_t>(p - first[i]) * piece;
        std::memcpy(static_cast<char *>(ranges[i].to) + at, static_cast<const char *>(ranges[i].from) + at,
                    std::min(piece, ranges[i].bytes - at));
    }
}

int call_height(int order) {
    const int tile = tile_of(order);
    return std::clamp((order / 8 + tile - 1) / tile * tile, tile, 8 * tile);
}

namespace {

// B := B L^-T for the h x w block b and the w x w lower triangle l, by
// sub-panels of 32 columns: each a triangular solve, then a product into
// the columns after it.  The BLAS's solve of a whole tile runs at about
// half its product's rate.
void solve_by_triangle(int h, int w, const double *l, int ldl, double *b, int ldb) {
    constexpr int sub = 32;
    for (int p = 0; p < w; p += sub) {
        const int pw = std::min(sub, w - p), rest = w - p - pw;
        const double *lp = l + static_cast<int64_t>(p) * ldl + p;
        double *bp = b + static_cast<int64_t>(p) * ldb;
        dtrsm_("R", "L", "T", "N", &h, &pw, &one, lp, &ldl, bp, &ldb);
        if (rest > 0)
            dgemm_("N", "T", &h, &rest, &pw, &minus_one, bp, &ldb, lp + pw, &ldl, &one,
                   bp + static_cast<int64_t>(pw) * ldb, &ldb);
    }
}

} // namespace

bool tiled_front(int threads, int j, int npe, int s, int panel, double *f, const FrontTileCalls &calls) {
    if (npe <= 0) return true;
    const int ld = j;
    auto at = [f, ld](int r, int c) { return f + static_cast<int64_t>(c - 1) * ld + (r - 1); };
    const int tile = tile_of(j);
    const int nc = (npe + tile - 1) / tile; // tiles of pivot columns, and of pivot rows
    auto first_of = [tile](int t) { return t * tile + 1; };
    auto last_of = [tile, npe](int t) { return std::min((t + 1) * tile, npe); };
    // The rows below: s+1..j, by row tiles of the contribution block's
    // column tiles (shorter tiles, for a team's sake, make the products of
    // the earlier pivot columns slower on one thread).
    const int n = j - s;
    const int block_tile = tile_of(n), row_height = block_tile;
    const int nq = (n + row_height - 1) / row_height;
    auto row_of = [s, row_height](int q) { return s + 1 + q * row_height; };
    auto height_of = [j, &row_of, row_height](int q) { return std::min(row_height, j - row_of(q) + 1); };

    std::atomic<bool> refused{false};
    auto stopped = [&refused] { return refused.load(std::memory_order_relaxed); };

    // Diagonal tile c: the panel loop on its own rows and columns.
    auto factor_tile = [&](int c) {
        if (stopped()) return;
        const int c1 = last_of(c);
        for (int ps = first_of(c); ps <= c1; ps += panel) {
            const int pe = std::min(ps + panel - 1, c1);
            if (!calls.diagonal(ps, pe)) {
                refused = true;
                return;
            }
            if (pe == c1) continue;
            const int m = c1 - pe, w = pe - ps + 1;
            solve_by_triangle(m, w, at(ps, ps), ld, at(pe + 1, ps), ld);
            dgemm_("N", "T", &m, &m, &w, &minus_one, at(pe + 1, ps), &ld, at(pe + 1, ps), &ld, &one,
                   at(pe + 1, pe + 1), &ld);
        }
    };
    // The pivot rows of tile t in the pivot columns of tile c.
    auto solve_rows = [&](int c, int t) {
        if (stopped()) return;
        const int c0 = first_of(c), w = last_of(c) - c0 + 1, r0 = first_of(t), m = last_of(t) - r0 + 1;
        solve_by_triangle(m, w, at(c0, c0), ld, at(r0, c0), ld);
    };
    // Pivot tile (t, ct) loses the product of the pivot rows of tiles t and
    // ct in the pivot columns of tile c; on the diagonal, below it only.
    auto update = [&](int c, int t, int ct) {
        if (stopped()) return;
        const int p0 = first_of(c), k = last_of(c) - p0 + 1;
        const int c0 = first_of(ct), w = last_of(ct) - c0 + 1;
        int r0 = first_of(t);
        if (t == ct) {
            dsyrk_("L", "N", &w, &k, &minus_one, at(c0, p0), &ld, &one, at(c0, c0), &ld);
            r0 += w;
        }
        const int m = last_of(t) - r0 + 1;
        if (m > 0)
            dgemm_("N", "T", &m, &w, &k, &minus_one, at(r0, p0), &ld, at(c0, p0), &ld, &one, at(r0, c0), &ld);
    };
    // Row tile q below the pivot block in the pivot columns of tile c: the
    // product of its earlier pivot columns, then the solve.
    auto lower_rows = [&](int q, int c) {
        if (stopped()) return;
        const int r0 = row_of(q), h = height_of(q), p0 = first_of(c), w = last_of(c) - p0 + 1;
        if (c > 0) {
            const int k = p0 - 1;
            dgemm_("N", "T", &h, &w, &k, &minus_one, at(r0, 1), &ld, at(p0, 1), &ld, &one, at(r0, p0), &ld);
        }
        solve_by_triangle(h, w, at(p0, p0), ld, at(r0, p0), ld);
    };
    // The contribution block's calls (block rows and columns from 0).
    struct Call {
        int r0, c0, h, w;
    };
    std::vector<Call> block_calls;
    if (calls.update && n > 0) {
        const int height = call_height(n);
        for (int c0 = 0; c0 < n; c0 += block_tile) {
            const int w = std::min(block_tile, n - c0);
            block_calls.push_back({c0, c0, w, w});
            for (int r0 = c0 + w; r0 < n; r0 += height) block_calls.push_back({r0, c0, std::min(height, n - r0), w});
        }
    }
    auto update_block = [&](const Call &t) {
        if (stopped()) return;
        const double *a = at(s + 1, 1);
        double *block = at(s + 1 + t.r0, s + 1 + t.c0);
        if (t.r0 == t.c0)
            dsyrk_("L", "N", &t.w, &npe, &minus_one, a + t.c0, &ld, &one, block, &ld);
        else
            dgemm_("N", "T", &t.h, &t.w, &npe, &minus_one, a + t.r0, &ld, a + t.c0, &ld, &one, block, &ld);
        if (calls.update_done) calls.update_done(t.r0, t.c0, t.h, t.w);
    };
    auto pivots_done = [&] {
        if (!stopped() && calls.pivots_done) calls.pivots_done();
    };
    auto rows_done = [&](int q) {
        if (!stopped() && calls.rows_done) calls.rows_done(q * row_height, height_of(q));
    };

    const double work = double(npe) * npe * npe / 6.0 + double(n) * npe * npe / 2.0 +
                        (block_calls.empty() ? 0.0 : double(n) * n * npe / 2.0);
    const int team = nc + nq > 1 || block_calls.size() > 1 ? kernel_team(work, threads) : 1;
    if (team <= 1) {
        for (int c = 0; c < nc; ++c) {
            factor_tile(c);
            for (int t = c + 1; t < nc; ++t) solve_rows(c, t);
            for (int ct = c + 1; ct < nc; ++ct)
                for (int t = ct; t < nc; ++t) update(c, t, ct);
        }
        pivots_done();
        for (int q = 0; q < nq; ++q) {
            for (int c = 0; c < nc; ++c) lower_rows(q, c);
            rows_done(q);
        }
        for (const Call &t : block_calls) update_block(t);
        return !stopped();
    }

    // The same calls as tasks.  dep[t * nc + c]: pivot tile (t, c), written
    // by its updates in the order of c, then solved, then only read; once
    // diagonal tile c is factorised, pivot row tile c is final.  low[q]: row
    // tile q below, final after its solve by the last pivot tile.
    std::vector<char> objects(static_cast<std::size_t>(nc) * nc + static_cast<std::size_t>(nq));
    [[maybe_unused]] char *dep = objects.data(); // named in the depend clauses only
    [[maybe_unused]] char *low = dep + static_cast<std::size_t>(nc) * nc;
#pragma omp parallel num_threads(team)
#pragma omp single
    {
        for (int c = 0; c < nc; ++c) {
#pragma omp task depend(inout : dep[c * nc + c])
            factor_tile(c);
            for (int t = c + 1; t < nc; ++t) {
#pragma omp task depend(in : dep[c * nc + c]) depend(inout : dep[t * nc + c])
                solve_rows(c, t);
            }
            for (int ct = c + 1; ct < nc; ++ct)
                for (int t = ct; t < nc; ++t) {
#pragma omp task depend(in : dep[t * nc + c], dep[ct * nc + c]) depend(inout : dep[t * nc + ct])
                    update(c, t, ct);
                }
            for (int q = 0; q < nq; ++q) {
#pragma omp task depend(in : dep[c * nc + c]) depend(inout : low[q])
                lower_rows(q, c);
            }
        }
#pragma omp task depend(in : dep[(nc - 1) * nc + nc - 1])
        pivots_done();
        for (int q = 0; q < nq; ++q) {
#pragma omp task depend(in : low[q])
            rows_done(q);
        }
        for (const Call &t : block_calls) {
            // The row tiles of its rows and of its columns.
            const int q0 = t.r0 / row_height, q1 = (t.r0 + t.h - 1) / row_height + 1;
            const int p0 = t.c0 / row_height, p1 = (t.c0 + t.w - 1) / row_height + 1;
#pragma omp task depend(iterator(q = q0 : q1), in : low[q]) depend(iterator(p = p0 : p1), in : low[p])
            update_block(t);
        }
        // Every task done before the team leaves: the runtime then frees
        // its record of the dependences.
#pragma omp taskwait
    }
    return !stopped();
}

} // namespace voran
