#include "solvers/lu_solve.hpp"

#include "fe/blas_kernels.hpp"
#include "fe/crout.hpp"
#include "kernel/stop.hpp"
#include "kernel/thread_counts.hpp"
#include "records/solvers.hpp"
#include "solvers/dense_tiles.hpp"
#include "solvers/factor_files.hpp"
#include "solvers/multifrontal_solve.hpp"
#include "solvers/pattern_graphs.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace voran {

using val_fac::Struct_fac;

void fac_in_mem(int32_t h, FView<double> vbaval, int64_t dest, int64_t s) {
    Struct_fac &fr = val_fac::facteurs(h);
    const int64_t trec = stofac::trec;
    const int32_t r1 = fr.rec_first, r2 = fr.rec_last;
    for (int32_t r = r1; r < r2; ++r) rfacr(r, static_cast<int32_t>(trec), vbaval.at(dest + (r - r1) * trec));
    const int64_t done = static_cast<int64_t>(r2 - r1) * trec;
    rfacr(r2, static_cast<int32_t>(s - done), vbaval.at(dest + done));
    fr.lblock = dest;
    fr.l21 = fr.npiv != fr.nrow ? dest + fr.npiv + fr.nnull : 0;
    fr.u12 = fr.npiv != fr.ncol ? dest + static_cast<int64_t>(fr.npiv) * fr.nrow : 0;
}

namespace {

// The factor blocks read back from the factor file into the real storage,
// used as a circular buffer.
class FactorBuffer {
  public:
    FactorBuffer(FView<double> vbaval, int64_t size, FView<int32_t> link) : v_(vbaval), size_(size), link_(link) {}

    // Forward pass: a restart forgets the fronts loaded since the last one
    // (walking back from prev), which the backward pass will read again.
    void load_forward(int32_t h, int32_t prev) {
        const int64_t s = block_values(h);
        if (cursor_ + s - 1 > size_) {
            for (int32_t g = prev; g != 0 && g != wrap_; g = link_(g)) forget(g);
            wrap_ = prev;
            cursor_ = 1;
        }
        load(h, s);
    }
    // Backward pass: every block still in the buffer has been used.
    void load_backward(int32_t h) {
        const int64_t s = block_values(h);
        if (cursor_ + s - 1 > size_) cursor_ = 1;
        load(h, s);
    }
    static void forget(int32_t h) {
        Struct_fac &fr = val_fac::facteurs(h);
        fr.lblock = fr.l21 = fr.u12 = 0;
    }

  private:
    int64_t block_values(int32_t h) const {
        const Struct_fac &fr = val_fac::facteurs(h);
        const int64_t s = static_cast<int64_t>(fr.npiv) * (fr.nrow + fr.ncol - fr.npiv);
        if (s > size_)
            stop_at_once({free_format_line("BLOC DE FACTEURS PLUS GRAND QUE L'ESPACE REEL (NSSOL)", {s, size_}),
                          free_format_line("FACTOR BLOCK LARGER THAN THE REAL STORAGE (NSSOL)", {s, size_})});
        return s;
    }
    void load(int32_t h, int64_t s) {
        fac_in_mem(h, v_, cursor_, s);
        cursor_ += s;
    }

    FView<double> v_;
    int64_t size_;
    FView<int32_t> link_;
    int64_t cursor_ = 1;
    int32_t wrap_ = 0;
};

// y(1..m) += alpha A x, A m x n (leading dimension lda), by tiles of
// `height` rows, one BLAS call a tile, on a team of `team`.
void tiled_gemv(int team, int32_t m, int32_t n, double alpha, const double *a, int32_t lda, const double *x,
                double *y, int32_t height) {
    each_tile(team, (m + height - 1) / height, [&](int32_t t) {
        const int32_t r0 = t * height;
        const int h = std::min(height, m - r0), cols = n, ld = lda, one = 1;
        const double unit = 1.0;
        dgemv_("N", &h, &cols, &alpha, a + r0, &ld, x, &one, &unit, y + r0, &one);
    });
}

// The rows of a tile of U12's product: the product has only the pivots'
// rows, often a few hundred, so the tiles are short for a team to share.
constexpr int32_t u12_tile_rows = 64;

} // namespace

void nssol(int32_t n, FView<int32_t> kp, FView<int32_t> kp1, FView<int32_t> knv, FView<double> b, FView<double> out,
           int32_t num_bloc, FView<int32_t> kpbloc, FView<int32_t> /*wi*/, int64_t /*taille_i*/, FView<double> vbaval,
           int64_t taille_r) {
    const int64_t nn = n > 0 ? n : 0;
    FArray<double> x(nn), y(nn);
    FArray<int32_t> done(nn), link(nn);
    for (int32_t i = 1; i <= n; ++i) x(i) = b(kp(i));
    const bool on_file = types::iio == 1;
    FactorBuffer buffer(vbaval, taille_r, link.view());
    const int one = 1;
    // The large fronts' products by tiles on the team, the BLAS on one
    // thread under it and alone: the same calls whatever the count.
    const int threads = blas_team(solver_threads());
    const OneBlasThread blas;
    double *w = out.data();
    if (n > 0) (void)out(n);
    // The block of a front, checked against the real storage.
    auto at = [&](int64_t pos, int64_t extent) {
        if (extent > 0) (void)vbaval(pos + extent - 1);
        return vbaval.data() + (pos - vbaval.lower());
    };

    for (int32_t blk = 1; blk <= num_bloc; ++blk) {
        const int32_t first = kpbloc(blk), end = kpbloc(blk + 1);
        if (first >= end) continue;
        int32_t prev = 0;
        for (int32_t h = first; h < end; h += knv(h)) {
            link(h) = prev;
            Struct_fac &fr = val_fac::facteurs(h);
            const int32_t npiv = fr.npiv, nrow = fr.nrow, below = fr.nrow - fr.npiv - fr.nnull;
            if (npiv > 0) {
                for (int32_t j = 1; j <= npiv; ++j) done(fr.rows(j)) = 1;
                if (fr.lblock == 0) buffer.load_forward(h, prev);
                for (int32_t j = 1; j <= nrow; ++j) w[j - 1] = x(fr.rows(j));
                dtrsv_("L", "N", "U", &npiv, at(fr.lblock, static_cast<int64_t>(npiv) * nrow), &nrow, w, &one);
                if (below > 0)
                    tiled_gemv(product_team(double(below) * npiv, threads), below, npiv, -1.0,
                               at(fr.l21, static_cast<int64_t>(npiv - 1) * nrow + below), nrow, w,
                               w + npiv + fr.nnull, call_height(below));
                for (int32_t j = 1; j <= nrow; ++j) x(fr.rows(j)) = w[j - 1];
            }
            prev = h;
        }

        for (int32_t h = prev; h != 0; h = link(h)) {
            Struct_fac &fr = val_fac::facteurs(h);
            const int32_t npiv = fr.npiv, nrow = fr.nrow, right = fr.ncol - fr.npiv - fr.nnull;
            if (npiv == 0) continue;
            if (fr.lblock == 0) buffer.load_backward(h);
            for (int32_t j = 1; j <= npiv; ++j) w[j - 1] = x(fr.rows(j));
            for (int32_t j = npiv + fr.nnull + 1; j <= fr.ncol; ++j) w[j - 1] = y(fr.cols(j));
            if (right > 0)
                tiled_gemv(product_team(double(npiv) * right, threads), npiv, right, -1.0,
                           at(fr.u12, static_cast<int64_t>(npiv) * right), npiv, w + npiv + fr.nnull, w,
                           u12_tile_rows);
            dtrsv_("U", "N", "N", &npiv, at(fr.lblock, static_cast<int64_t>(npiv) * nrow), &nrow, w, &one);
            for (int32_t j = 1; j <= npiv; ++j) y(fr.cols(j)) = w[j - 1];
            if (on_file) FactorBuffer::forget(h);
            if (blk == num_bloc) continue;
            // The coefficients below this block bring the unknowns just found
            // into the right-hand side of the later blocks.
            for (int32_t j = 1; j <= npiv; ++j) {
                const int32_t v = fr.cols(j);
                const hors_bloc::Chb &below_block = hors_bloc::coefs_hb(v);
                for (int64_t q = 1; q <= below_block.rows.size(); ++q)
                    x(kp1(below_block.rows(q))) -= below_block.values(q) * y(v);
            }
        }
    }
    // The null pivots set aside get 0: a load on one has no solution.
    std::vector<int32_t> null_pivots;
    for (int32_t k = 1; k <= n; ++k)
        if (done(k) != 1) null_pivots.push_back(kp(k));
    std::sort(null_pivots.begin(), null_pivots.end());
    refuse_loaded_zero_pivots(null_pivots, b, "NSSOL");
    for (int32_t k = 1; k <= n; ++k) out(kp(k)) = done(k) == 1 ? y(k) : 0.0;
}

namespace {

// r := b - A x over the eliminated columns, with s = |A||x| and amax the
// largest |a| by row; returns the largest |r(i)|.
double residual(int32_t n, FView<int64_t> kjcn, FView<int32_t> kicn, FView<double> a, FView<double> b,
                FView<double> x, FView<int32_t> eliminated, FView<double> r, FView<double> s, FView<double> amax) {
    for (int32_t i = 1; i <= n; ++i) r(i) = s(i) = amax(i) = 0.0;
    for (int32_t j = 1; j <= n; ++j) {
        if (eliminated(j) != 1) continue;
        const double xj = x(j);
        for (int64_t q = kjcn(j); q < kjcn(j + 1); ++q) {
            const int32_t i = kicn(q);
            r(i) += xj * a(q);
            s(i) += std::fabs(a(q)) * std::fabs(xj);
            amax(i) = std::max(amax(i), std::fabs(a(q)));
        }
    }
    Largest norm;
    for (int32_t i = 1; i <= n; ++i) {
        r(i) = b(i) - r(i);
        norm.add(std::fabs(r(i)));
    }
    return norm.value;
}

double largest_magnitude(int32_t n, FView<double> v) {
    Largest m;
    for (int32_t i = 1; i <= n; ++i) m.add(std::fabs(v(i)));
    return m.value;
}

} // namespace

void nsit(int32_t n, int64_t /*nnz*/, FView<int64_t> kjcn, FView<int32_t> kicn, FView<double> a, FView<double> b,
          FView<double> x, FView<int32_t> kp, FView<int32_t> kp1, FView<int32_t> knv, int32_t num_bloc,
          FView<int32_t> kpbloc, int32_t &nbiter, double &scres_i, double &scres_f, double &res_i, double &res_f,
          FView<int32_t> wi, int64_t taille_i, FView<double> vbaval, int64_t taille_r) {
    constexpr double eps = 2.220446049250313e-16;
    const int64_t nn = n > 0 ? n : 0;
    FArray<int32_t> eliminated(nn);
    FArray<double> r(nn), d(nn), s(nn), amax(nn);
    for (int32_t h = 1; h <= n; h += knv(h)) {
        const Struct_fac &fr = val_fac::facteurs(h);
        for (int32_t c = 1; c <= fr.npiv; ++c) eliminated(kp(fr.cols(c))) = 1;
    }
    if (largest_magnitude(n, x) == 0.0 && largest_magnitude(n, b) == 0.0) {
        scres_i = 0.0;
        scres_f = 0.0;
        return;
    }
    const double target = tolmul.factor * eps;
    auto measure = [&](double &res, double &scres) {
        res = residual(n, kjcn, kicn, a, b, x, eliminated.view(), r.view(), s.view(), amax.view());
        scres = scaled_residual(n, r.view(), b, s.view(), amax.view(), largest_magnitude(n, x),
                                [&](int32_t i) { return eliminated(i) == 1; });
        return scres < target;
    };
    nbiter = 0;
    if (measure(res_i, scres_i)) return;
    for (int32_t k = 1; k <= 5; ++k) {
        nssol(n, kp, kp1, knv, r.view(), d.view(), num_bloc, kpbloc, wi, taille_i, vbaval, taille_r);
        for (int32_t i = 1; i <= n; ++i) x(i) += d(i);
        nbiter = k;
        if (measure(res_f, scres_f)) return;
    }
}

} // namespace voran
