// Partial LU of a frontal matrix with threshold partial pivoting.
//
// The candidates 1..K are examined column by column.  A candidate column is
// taken when its pivot (the diagonal, or in the second pass the largest entry
// of the candidate rows) is at least 0.01 times the largest magnitude of the
// column below the pivots found so far and above eps; the pivots stay
// contiguous at the head of both lists (a column taken after a rejected one
// moves to the first rejected place).  A candidate whose row and column are
// both zero is a null pivot, set aside at the end of the candidates.
//
// The candidates are examined in panels of 64 positions: the rank-one update
// of a pivot touches the columns up to the end of the current panel, and the
// candidate columns beyond it receive the pivots of the panel at once, by a
// triangular solve and a product, when the panel ends (or when a null pivot
// brings one of them forward).  The second pass works on all the candidates
// left.  The columns that are not candidates are brought up to date at the
// end, by blocked triangular solves and products.  Both updates go by tiles
// of 64 x 64 counted from their first row and column, one BLAS call a tile,
// so that a team computes them with the bits of one thread.
#include "solvers/lu_factor.hpp"

#include "fe/blas_kernels.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/stop.hpp"
#include "solvers/dense_tiles.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

namespace {

constexpr double eps = 2.220446049250313e-16;
constexpr double threshold = 0.01;
constexpr int32_t tile = 64;

// The frontal matrix, column-major with leading dimension m.
struct Frontal {
    double *a;
    int32_t m, c;
    double &operator()(int64_t i, int64_t j) const { return a[(i - 1) + (j - 1) * static_cast<int64_t>(m)]; }

    void swap_columns(int32_t p, int32_t q, FView<int32_t> cols) const {
        if (p == q) return;
        const int one = 1;
        dswap_(&m, &(*this)(1, p), &one, &(*this)(1, q), &one);
        std::swap(cols(p), cols(q));
    }
    void swap_rows(int32_t p, int32_t q, FView<int32_t> rows) const {
        if (p == q) return;
        dswap_(&c, &(*this)(p, 1), &m, &(*this)(q, 1), &m);
        std::swap(rows(p), rows(q));
    }
};

// The largest magnitude of column k over rows first..last, entries that are
// not numbers passed over (not a number only when all of them are); row
// gives the first row of the candidate rows first..last_candidate that holds
// it (0 when none of those is a number).
struct ColumnMax {
    double amax;
    int32_t row;
};

ColumnMax column_max(const Frontal &f, int32_t k, int32_t first, int32_t last_candidate) {
    ColumnMax out{std::nan(""), 0};
    double best = -1.0;
    for (int32_t i = first; i <= f.m; ++i) {
        const double v = std::fabs(f(i, k));
        if (std::isnan(v)) continue;
        if (std::isnan(out.amax) || v > out.amax) out.amax = v;
        if (i <= last_candidate && v > best) {
            best = v;
            out.row = i;
        }
    }
    return out;
}

// Rows r..m of the frontal matrix lose L(r..m, p..p+nb-1) times the rows
// p..p+nb-1 of the columns j1..j2, after those rows were solved with the
// unit lower triangle L(p.., p..): the columns by tiles (the solve and then
// the product), the rows of the product by tiles too.
void update_columns(const Frontal &f, int32_t p, int32_t nb, int32_t r, int32_t j1, int32_t j2, int threads) {
    const int32_t nc = j2 - j1 + 1, below = f.m - r + 1;
    if (nb <= 0 || nc <= 0) return;
    const int32_t col_tiles = (nc + tile - 1) / tile, row_tiles = below > 0 ? (below + tile - 1) / tile : 0;
    const int team = kernel_team(double(nb) * nc * (0.5 * nb + std::max(below, 0)), threads);
    const double unit = 1.0, minus = -1.0;
    const int m = f.m, k = nb;
    each_tile(team, col_tiles, [&](int32_t t) {
        const int w = std::min(tile, nc - t * tile);
        dtrsm_("L", "L", "N", "U", &k, &w, &unit, &f(p, p), &m, &f(p, j1 + t * tile), &m);
    });
    each_tile(team, col_tiles * row_tiles, [&](int32_t t) {
        const int32_t ct = t / row_tiles, rt = t % row_tiles;
        const int32_t j0 = j1 + ct * tile, i0 = r + rt * tile;
        const int w = std::min(tile, nc - ct * tile), h = std::min(tile, below - rt * tile);
        dgemm_("N", "N", &h, &w, &k, &minus, &f(i0, p), &m, &f(p, j0), &m, &unit, &f(i0, j0), &m);
    });
}

bool any_nonzero_in_column(const Frontal &f, int32_t k, int32_t last_row) {
    for (int32_t i = 1; i <= last_row; ++i)
        if (f(i, k) != 0.0) return true;
    return false;
}

bool any_nonzero_in_row(const Frontal &f, int32_t k) {
    for (int32_t j = 1; j <= f.c; ++j)
        if (f(k, j) != 0.0) return true;
    return false;
}

} // namespace

void comp_lu(int32_t m, const val_fac::Struct_fac &front, FView<double> a, int32_t kcand, int32_t &npiv,
             int32_t &nnull, FView<int32_t> cols, FView<int32_t> rows, int threads) {
    const int32_t c = front.ncol;
    npiv = 0;
    nnull = 0;
    if (kcand <= 0) return;
    (void)a(static_cast<int64_t>(m) * c);
    const Frontal f{a.data(), m, c};
    const int one = 1;

    const double minus = -1.0;
    // Candidate columns past panel_end have received the pivots 1..applied.
    int32_t panel_end = std::min(tile, kcand), applied = 0;
    auto catch_up = [&](int32_t last) {
        update_columns(f, applied + 1, npiv - applied, npiv + 1, panel_end + 1, last, threads);
        applied = npiv;
    };

    int32_t r0 = 0, pass = 1, k = 0;
    for (;;) {
        if (k == panel_end && panel_end < kcand - nnull) {
            catch_up(kcand - nnull);
            panel_end = std::min(panel_end + tile, kcand - nnull);
        }
        ++k;
        const int32_t last_candidate = kcand - nnull;
        const ColumnMax cm = column_max(f, k, npiv + 1, last_candidate);
        int32_t prow = k;
        double pivot = f(k, k);
        bool acceptable = std::fabs(pivot) >= threshold * cm.amax;
        if (!acceptable && pass == 2 && cm.row != 0) {
            prow = cm.row;
            pivot = f(prow, k);
            acceptable = std::fabs(pivot) >= threshold * cm.amax;
        }
        if (prow > last_candidate) stop_at_once({" ERREUR PERMUTATION DANS COMP_LU"});

        if (acceptable && std::fabs(pivot) > eps) {
            ++npiv;
            if (r0 != 0) {
                f.swap_columns(r0, k, cols);
                f.swap_rows(r0, prow, rows);
                k = r0;
            } else {
                f.swap_rows(k, prow, rows);
            }
            if (k < m) {
                const int len = m - k;
                const double inv = 1.0 / pivot;
                dscal_(&len, &inv, &f(k + 1, k), &one);
            }
            r0 = 0;
            if (k < panel_end) {
                const int mm = m - k, nn = panel_end - k;
                dger_(&mm, &nn, &minus, &f(k + 1, k), &one, &f(k, k + 1), &m, &f(k + 1, k + 1), &m);
            }
        } else if (cm.amax != 0.0) { // not a number counts as not zero
            if (types::gerpiv == 2) msg100(pivot, k);
            if (types::gerpiv == 2 || types::gerpiv == 3) {
                types::gerpiv = -2;
                return;
            }
            if (r0 == 0) r0 = k;
        } else if (any_nonzero_in_column(f, k, npiv) || any_nonzero_in_row(f, k)) {
            // Zero below the pivots but not a null pivot: left for the
            // parent like a rejected column, so that the pivots found after
            // it still land right after the earlier ones.
            if (r0 == 0) r0 = k;
        } else {
            const int32_t t = last_candidate;
            if (t > panel_end) catch_up(t);
            f.swap_columns(t, k, cols);
            f.swap_rows(t, k, rows);
            ++nnull;
            --k;
            panel_end = std::min(panel_end, kcand - nnull);
        }

        if (k == kcand - nnull) {
            // Pass 1 with candidates left goes round again from the first
            // one left behind; with none left behind nothing can change.
            if (pass == 2 || npiv + nnull == kcand || r0 == 0) break;
            pass = 2;
            k = r0 - 1;
            r0 = 0;
            panel_end = kcand - nnull;
        }
    }

    // Null pivots right after the pivots, the candidates left for the parent
    // at the end of the candidates.
    const int32_t left = kcand - npiv - nnull;
    if (nnull > 0)
        for (int32_t i = 0; i < left; ++i) {
            f.swap_columns(kcand - nnull - i, kcand - i, cols);
            f.swap_rows(kcand - nnull - i, kcand - i, rows);
        }
    if (npiv == 0 || c == kcand) return;

    // U12 := L11^-1 A12, then the Schur complement.
    update_columns(f, 1, npiv, npiv + nnull + 1, kcand + 1, c, threads);
}

} // namespace voran
