#include "solvers/dense_tiles.hpp"

#include "solvers/blas_kernels.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace voran {

namespace {

int tiles_of(int m) { return (m + dense_tile - 1) / dense_tile; }

void trsm_tile(int t, int m, int n, const double *l, int ldl, double *b, int ldb) {
    const double one = 1.0;
    const int r0 = t * dense_tile, h = std::min(dense_tile, m - r0);
    dtrsm_("R", "L", "T", "N", &h, &n, &one, l, &ldl, b + r0, &ldb);
}

// Tile t of C - A B^T, the tiles numbered down the columns of tiles.
void gemm_tile(int t, int mt, int m, int n, int k, const double *a, int lda, const double *b, int ldb, double *c,
               int ldc) {
    const double minus = -1.0, one = 1.0;
    const int r0 = (t % mt) * dense_tile, c0 = (t / mt) * dense_tile;
    const int h = std::min(dense_tile, m - r0), w = std::min(dense_tile, n - c0);
    dgemm_("N", "T", &h, &w, &k, &minus, a + r0, &lda, b + c0, &ldb, &one, c + static_cast<int64_t>(c0) * ldc + r0,
           &ldc);
}

// The k-slices of a dsyrk of depth k whose widest slice is q: while two
// slices or more remain, a slice of q; then what remains, halved when it
// exceeds q.  The dgemm of a tile below the diagonal sums the same slices
// one call each (a dgemm of depth q or less sums in one pass).
template <typename F>
void for_each_slice(int k, int q, F &&slice) {
    for (int from = 0, width = 0; from < k; from += width) {
        width = k - from;
        if (width >= 2 * q)
            width = q;
        else if (width > q)
            width = (width + 1) / 2;
        slice(from, width);
    }
}

void syrk_below(int m, int w, int k, int q, const double *arows, const double *acols, int lda, double *c, int ldc) {
    const double minus = -1.0, one = 1.0;
    for_each_slice(k, q, [&](int from, int width) {
        dgemm_("N", "T", &m, &w, &width, &minus, arows + static_cast<int64_t>(from) * lda, &lda,
               acols + static_cast<int64_t>(from) * lda, &lda, &one, c, &ldc);
    });
}

// Does the slicing with widest slice q reproduce dsyrk on a small problem
// whose depth k forces a cut?  Two column tiles of 16: the lower one is the
// dgemm part.
bool slicing_matches(int q, int k) {
    constexpr int n = 32, w = 16;
    std::vector<double> a(static_cast<std::size_t>(n) * k), c1(static_cast<std::size_t>(n) * n),
        c2(static_cast<std::size_t>(n) * n);
    uint64_t s = 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(k);
    auto next = [&s] {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(s >> 11) * 0x1.0p-53 - 0.5;
    };
    for (double &v : a) v = next();
    for (double &v : c1) v = next();
    c2 = c1;
    const double minus = -1.0, one = 1.0;
    const int nn = n, ww = w, kk = k;
    dsyrk_("L", "N", &nn, &kk, &minus, a.data(), &nn, &one, c1.data(), &nn);
    dsyrk_("L", "N", &ww, &kk, &minus, a.data(), &nn, &one, c2.data(), &nn);
    dsyrk_("L", "N", &ww, &kk, &minus, a.data() + w, &nn, &one, c2.data() + w * n + w, &nn);
    syrk_below(n - w, w, k, q, a.data() + w, a.data(), n, c2.data() + w, n);
    for (int col = 0; col < n; ++col)
        for (int row = col; row < n; ++row) {
            const std::size_t p = static_cast<std::size_t>(col) * n + row;
            if (std::memcmp(&c1[p], &c2[p], sizeof(double)) != 0) return false;
        }
    return true;
}

int probe_syrk_slice() {
    // The BLAS runs these small calls on the calling thread.
    for (int q : {256, 384, 192, 320, 128, 512, 448, 640, 768, 96, 64}) {
        bool all = true;
        for (int k : {q + 3, 2 * q - 1, 2 * q + 5, 3 * q + 1, 300, 513, 700, 1100, 1700})
            if (!slicing_matches(q, k)) {
                all = false;
                break;
            }
        if (all) return q;
    }
    return 0;
}

} // namespace

int syrk_k_slice() {
    static const int q = probe_syrk_slice();
    return q;
}

void tiled_trsm_rlt(int threads, int m, int n, const double *l, int ldl, double *b, int ldb) {
    const double one = 1.0;
    const int nt = tiles_of(m);
    if (threads <= 1 || nt <= 1 || double(m) * n * n < team_thresholds.work) {
        dtrsm_("R", "L", "T", "N", &m, &n, &one, l, &ldl, b, &ldb);
        return;
    }
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
    for (int t = 0; t < nt; ++t) trsm_tile(t, m, n, l, ldl, b, ldb);
}

void tiled_gemm_nt(int threads, int m, int n, int k, const double *a, int lda, const double *b, int ldb, double *c,
                   int ldc) {
    const double minus = -1.0, one = 1.0;
    const int mt = tiles_of(m), ntc = tiles_of(n);
    if (threads <= 1 || mt * ntc <= 1 || double(m) * n * k < team_thresholds.work) {
        dgemm_("N", "T", &m, &n, &k, &minus, a, &lda, b, &ldb, &one, c, &ldc);
        return;
    }
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
    for (int t = 0; t < mt * ntc; ++t) gemm_tile(t, mt, m, n, k, a, lda, b, ldb, c, ldc);
}

void tiled_panel(int threads, int m, int w, int n, const double *l, double *b, double *c, int ld) {
    const int mt = tiles_of(m), ntc = tiles_of(n);
    const double work = double(m) * w * w + double(m) * n * w;
    if (threads <= 1 || work < team_thresholds.work || (mt < 2 && mt * ntc < 2)) {
        tiled_trsm_rlt(1, m, w, l, ld, b, ld);
        if (n > 0) tiled_gemm_nt(1, m, n, w, b, ld, b, ld, c, ld);
        return;
    }
    // One team for both: the tiles of the update read every row of the
    // solved panel, hence the barrier between the two loops.
#pragma omp parallel num_threads(threads)
    {
#pragma omp for schedule(dynamic, 1)
        for (int t = 0; t < mt; ++t) trsm_tile(t, m, w, l, ld, b, ld);
        if (n > 0) {
#pragma omp for schedule(dynamic, 1)
            for (int t = 0; t < mt * ntc; ++t) gemm_tile(t, mt, m, n, w, b, ld, b, ld, c, ld);
        }
    }
}

void tiled_syrk_ln(int threads, int n, int k, const double *a, int lda, double *c, int ldc) {
    const double minus = -1.0, one = 1.0;
    const int nt = tiles_of(n);
    const int q = threads > 1 && nt > 1 && double(n) * n * k / 2 >= team_thresholds.work ? syrk_k_slice() : 0;
    if (q == 0) {
        dsyrk_("L", "N", &n, &k, &minus, a, &lda, &one, c, &ldc);
        return;
    }
    // Tiles of the lower triangle, column by column: (row tile, column tile)
    // with row >= column.
    const int count = nt * (nt + 1) / 2;
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
    for (int t = 0; t < count; ++t) {
        int ct = 0, rest = t;
        while (rest >= nt - ct) rest -= nt - ct++;
        const int rt = ct + rest;
        const int r0 = rt * dense_tile, c0 = ct * dense_tile;
        const int h = std::min(dense_tile, n - r0), w = std::min(dense_tile, n - c0);
        double *tile = c + static_cast<int64_t>(c0) * ldc + r0;
        if (rt == ct)
            dsyrk_("L", "N", &w, &k, &minus, a + c0, &lda, &one, tile, &ldc);
        else
            syrk_below(h, w, k, q, a + r0, a + c0, lda, tile, ldc);
    }
}

} // namespace voran
