#include "solvers/multifrontal_solve.hpp"

#include "fe/blas_kernels.hpp"
#include "kernel/thread_counts.hpp"
#include "records/solvers.hpp"
#include "solvers/dense_tiles.hpp"
#include "solvers/elimination_tree.hpp"
#include "solvers/factor_files.hpp"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace voran {

namespace {

constexpr double eps = 2.220446049250313e-16;

// One front's factor: npe pivots, nr rows (equations rows[0..nr-1]), L11
// packed by columns, L21 (nr - npe) x npe by columns.
struct FrontFactor {
    int32_t npe = 0, nr = 0;
    const int32_t *rows = nullptr;
    const double *l11 = nullptr, *l21 = nullptr;
};

FrontFactor front_factor(FView<int32_t> kbicn, FView<double> vbaval, int64_t lp, int64_t ap) {
    FrontFactor f;
    f.npe = kbicn(lp);
    if (f.npe == 0) return f;
    f.nr = kbicn(lp + 1);
    f.rows = &kbicn(lp + 2);
    f.l11 = vbaval.data() + (ap - vbaval.lower());
    f.l21 = f.l11 + static_cast<int64_t>(f.npe) * (f.npe + 1) / 2;
    return f;
}

// The products with L21 in a large front go by tiles of call_height rows
// (forward) or dense_tile columns (backward), one BLAS call a tile whatever
// the number of threads, so that the bits do not depend on it.  A front
// shares its tiles on the team from a sixteenth of the kernels' threshold
// on: each entry of L21 is read once, for one multiply-add.

int solve_team(const FrontFactor &f, int threads) {
    const double entries = double(f.nr - f.npe) * f.npe;
    return threads > 1 && 16.0 * entries >= team_thresholds.work ? threads : 1;
}

// Where a front's forward updates go: the rows of the positions lo..hi (the
// subtree being solved, or every row) are updated at once; the others are
// logged in order, for the calling thread to apply where the tree puts
// them.
struct Updates {
    int32_t lo = 1, hi = 0;
    std::vector<std::pair<int32_t, double>> *log = nullptr;
    void lose(double *y, int32_t p, double v) const {
        if (p >= lo && p <= hi)
            y[p - 1] -= v;
        else
            log->emplace_back(p, v);
    }
};

// y is in elimination order (y[p - 1] for position p); w a buffer of the
// front's order.  The front's rows below its pivots lose L21 y1, each row
// in the order of its terms (a large front: y1 gathered, the product by
// tiles of rows, then subtracted).
void forward(const FrontFactor &f, FView<int32_t> kp1, double *y, double *w, const Updates &to, int threads) {
    const int32_t npe = f.npe, nr = f.nr, ncb = nr - npe;
    if (npe == 0) return;
    auto pos = [&](int32_t jrow) { return kp1(f.rows[jrow - 1]); };
    auto yy = [&](int32_t jrow) -> double & { return y[pos(jrow) - 1]; };
    if (npe > 4 && nr > 128) {
        for (int32_t j = 1; j <= npe; ++j) w[j - 1] = yy(j);
        const int one = 1, n1 = npe;
        dtpsv_("L", "N", "N", &n1, f.l11, w, &one);
        for (int32_t j = 1; j <= npe; ++j) yy(j) = w[j - 1];
        if (ncb == 0) return;
        double *s = w + npe;
        const int32_t height = call_height(ncb), tiles = (ncb + height - 1) / height;
        const int team = solve_team(f, threads);
#pragma omp parallel for num_threads(team) schedule(dynamic, 1) if (team > 1)
        for (int32_t t = 0; t < tiles; ++t) {
            const int32_t r0 = t * height;
            const int m = std::min(height, ncb - r0), lda = ncb;
            const double alpha = 1.0, beta = 0.0;
            dgemv_("N", &m, &n1, &alpha, f.l21 + r0, &lda, w, &one, &beta, s + r0, &one);
        }
        for (int32_t t = 1; t <= ncb; ++t) to.lose(y, pos(npe + t), s[t - 1]);
        return;
    }
    const double *col = f.l11;
    for (int32_t i = 1; i <= npe; ++i) {
        double &yi = yy(i);
        yi = yi / col[0];
        for (int32_t r = i + 1; r <= npe; ++r) yy(r) -= yi * col[r - i];
        col += npe - i + 1;
    }
    for (int32_t i = 1; i <= npe; ++i) {
        const double yi = yy(i);
        const double *c21 = f.l21 + static_cast<int64_t>(i - 1) * ncb;
        for (int32_t r = npe + 1; r <= nr; ++r) to.lose(y, pos(r), yi * c21[r - npe - 1]);
    }
}

// The pivots of a front from its rows below them, already final (a large
// front: L21^T y2 by tiles of columns).
void backward(const FrontFactor &f, FView<int32_t> kp1, double *y, double *w, int threads) {
    const int32_t npe = f.npe, nr = f.nr, ncb = nr - npe;
    if (npe == 0) return;
    auto yy = [&](int32_t jrow) -> double & { return y[kp1(f.rows[jrow - 1]) - 1]; };
    if (nr > 127 && npe > 3) {
        for (int32_t j = 1; j <= nr; ++j) w[j - 1] = yy(j);
        const int one = 1, n1 = npe;
        if (ncb > 0) {
            const int32_t tiles = (npe + dense_tile - 1) / dense_tile;
            const int team = solve_team(f, threads);
#pragma omp parallel for num_threads(team) schedule(dynamic, 1) if (team > 1)
            for (int32_t t = 0; t < tiles; ++t) {
                const int32_t c0 = t * dense_tile;
                const int m = ncb, n = std::min(dense_tile, npe - c0);
                const double alpha = -1.0, beta = 1.0;
                dgemv_("T", &m, &n, &alpha, f.l21 + static_cast<int64_t>(c0) * ncb, &m, w + npe, &one, &beta, w + c0,
                       &one);
            }
        }
        dtpsv_("L", "T", "N", &n1, f.l11, w, &one);
        for (int32_t j = 1; j <= npe; ++j) yy(j) = w[j - 1];
        return;
    }
    for (int32_t i = 1; i <= npe; ++i) {
        const double *c21 = f.l21 + static_cast<int64_t>(i - 1) * ncb;
        double s = 0.0;
        for (int32_t r = npe + 1; r <= nr; ++r) s += yy(r) * c21[r - npe - 1];
        yy(i) -= s;
    }
    // Column i of L11 starts at (i - 1) npe - (i - 1)(i - 2)/2.
    auto start = [npe](int64_t i) { return (i - 1) * npe - (i - 1) * (i - 2) / 2; };
    yy(npe) = yy(npe) / f.l11[start(npe)];
    for (int32_t i = npe - 1; i >= 1; --i) {
        const double *col = f.l11 + start(i);
        double s = yy(i);
        for (int32_t jj = i + 1; jj <= npe; ++jj) s -= yy(jj) * col[jj - i];
        yy(i) = s / col[0];
    }
}

void gather(FView<int32_t> kp, FView<double> b, double *y, int32_t n) {
    for (int32_t p = 1; p <= n; ++p) y[p - 1] = kp(p) >= 1 ? b(kp(p)) : 0.0;
}

void scatter(FView<int32_t> kp, const double *y, FView<double> x, int32_t n) {
    for (int32_t p = 1; p <= n; ++p) {
        if (kp(p) >= 1)
            x(kp(p)) = y[p - 1];
        else
            x(-kp(p)) = 0.0;
    }
}

// Subtrees k0..k1 of the assembly tree (post-order, tab_mul::kna giving
// each front's children) for a solve on several threads:
// the costliest (by its factor's reals) is split into its children until it
// is at most a quarter of a thread's share.  Empty: one thread.
std::vector<std::pair<int32_t, int32_t>> solve_subtrees(FView<int64_t> kaptn, int32_t nphase, int threads) {
    using tab_mul::kna;
    if (threads < 2 || nphase < 2 || !kna.allocated() || kna.size() < nphase) return {};
    if (kaptn(nphase + 1) - kaptn(1) < parallel_solve_min_factor) return {};
    AssemblyTree tree;
    if (!assembly_tree(kna.view(), nphase, tree)) return {};
    std::vector<double> cost(static_cast<std::size_t>(nphase) + 1, 0.0);
    for (int32_t k = 1; k <= nphase; ++k) cost[k] = 1.0 + double(kaptn(k + 1) - kaptn(k));
    add_subtree_costs(tree, cost);
    std::vector<int32_t> roots = split_subtrees(tree, tree.roots, cost, threads);
    if (roots.size() < 2) return {};
    std::sort(roots.begin(), roots.end(), [&](int32_t a, int32_t b) { return cost[a] > cost[b]; });
    std::vector<std::pair<int32_t, int32_t>> subs;
    for (int32_t r : roots) subs.emplace_back(tree.first[r], r);
    return subs;
}

} // namespace

int32_t solve_subtrees_of_last_solve = 0;

void sol_multi(FView<int32_t> kp, FView<int32_t> kp1, FView<double> b, FView<double> x, FView<int32_t> kbicn,
               FView<double> vbaval, FView<int64_t> klptn, FView<int64_t> kaptn, int32_t nphase, int32_t n) {
    FArray<double> y(n > 0 ? n : 0), w(n > 0 ? n : 0);
    double *py = y.data(), *pw = w.data();
    gather(kp, b, py, n);
    auto factor_of = [&](int32_t k) { return front_factor(kbicn, vbaval, klptn(k), kaptn(k)); };
    const int threads = solver_threads();
    const auto subs = solve_subtrees(kaptn, nphase, threads);
    solve_subtrees_of_last_solve = static_cast<int32_t>(subs.size());
    const Updates every_row{1, n, nullptr};
    // The BLAS on one thread under the solve's own threads, and on one
    // thread alone as well: the same calls as any team.
    const OneBlasThread blas;
    if (subs.empty()) {
        for (int32_t k = 1; k <= nphase; ++k) forward(factor_of(k), kp1, py, pw, every_row, threads);
        for (int32_t k = nphase; k >= 1; --k) backward(factor_of(k), kp1, py, pw, threads);
        scatter(kp, py, x, n);
        return;
    }

    // Forward: the subtrees side by side, each updating its own rows (a
    // contiguous range of positions) and logging its updates of the rows
    // above it; then the walk of the tree on the calling thread, which
    // applies each subtree's log where the subtree stands and solves the
    // fronts above the subtrees.  Every row receives the terms of one
    // thread, in the same order.  Backward: the fronts above the subtrees
    // first, from the root down, then the subtrees side by side; each front
    // writes only its own pivots and reads only its ancestors', final.
    const int workers = std::min<int>(threads, static_cast<int>(subs.size()));
    std::vector<FArray<double>> ws(static_cast<std::size_t>(workers));
    for (FArray<double> &a : ws) a.allocate(n > 0 ? n : 0);
    const int64_t count = static_cast<int64_t>(subs.size());
    std::vector<int32_t> first_pos(static_cast<std::size_t>(nphase) + 2, 1);
    for (int32_t k = 1; k <= nphase; ++k)
        first_pos[static_cast<std::size_t>(k) + 1] = first_pos[static_cast<std::size_t>(k)] + std::abs(tab_mul::kne(k));
    std::vector<std::vector<std::pair<int32_t, double>>> logs(subs.size());
    std::vector<int32_t> subtree_at(static_cast<std::size_t>(nphase) + 1, -1);
    for (std::size_t q = 0; q < subs.size(); ++q) subtree_at[static_cast<std::size_t>(subs[q].first)] = int32_t(q);

#pragma omp parallel for num_threads(workers) schedule(dynamic, 1)
    for (int64_t q = 0; q < count; ++q) {
        double *wt = ws[static_cast<std::size_t>(omp_get_thread_num())].data();
        const auto [k0, k1] = subs[static_cast<std::size_t>(q)];
        const Updates own{first_pos[static_cast<std::size_t>(k0)], first_pos[static_cast<std::size_t>(k1) + 1] - 1,
                          &logs[static_cast<std::size_t>(q)]};
        for (int32_t k = k0; k <= k1; ++k) forward(factor_of(k), kp1, py, wt, own, 1);
    }
    for (int32_t k = 1; k <= nphase; ++k) {
        if (const int32_t q = subtree_at[static_cast<std::size_t>(k)]; q >= 0) {
            for (const auto &[p, v] : logs[static_cast<std::size_t>(q)]) py[p - 1] -= v;
            k = subs[static_cast<std::size_t>(q)].second;
            continue;
        }
        forward(factor_of(k), kp1, py, pw, every_row, threads);
    }

    std::vector<char> below(static_cast<std::size_t>(nphase) + 1, 0);
    for (const auto &[k0, k1] : subs)
        for (int32_t k = k0; k <= k1; ++k) below[k] = 1;
    for (int32_t k = nphase; k >= 1; --k)
        if (!below[k]) backward(factor_of(k), kp1, py, pw, threads);
#pragma omp parallel for num_threads(workers) schedule(dynamic, 1)
    for (int64_t q = 0; q < count; ++q) {
        double *wt = ws[static_cast<std::size_t>(omp_get_thread_num())].data();
        const auto [k0, k1] = subs[static_cast<std::size_t>(q)];
        for (int32_t k = k1; k >= k0; --k) backward(factor_of(k), kp1, py, wt, 1);
    }
    scatter(kp, py, x, n);
}

void sol_multi_io(FView<int32_t> kp, FView<int32_t> kp1, FView<double> b, FView<double> x, FView<int32_t> kbicn,
                  FView<double> vbaval, FView<int64_t> klptn, FView<int64_t> kaptn, int32_t nphase, int32_t n,
                  int32_t /*mfaci*/, int32_t /*mfacr*/) {
    FArray<double> y(n > 0 ? n : 0), w(n > 0 ? n : 0);
    double *py = y.data(), *pw = w.data();
    gather(kp, b, py, n);
    if (nphase > 0) {
        int32_t c = 1;
        for (int32_t k = 1; k <= nphase; ++k) {
            if (klptn(k) == 1) {
                load_block(c, vbaval, kbicn);
                ++c;
                if (k > 1) klptn(k - 1) = -klptn(k - 1);
            }
            forward(front_factor(kbicn, vbaval, klptn(k), kaptn(k)), kp1, py, pw, Updates{1, n, nullptr}, 1);
        }
        klptn(nphase) = -klptn(nphase);
        c = rec_param::tbloc_rec;
        for (int32_t k = nphase; k >= 1; --k) {
            if (klptn(k) < 0) {
                klptn(k) = -klptn(k);
                load_block(c, vbaval, kbicn);
                --c;
            }
            backward(front_factor(kbicn, vbaval, klptn(k), kaptn(k)), kp1, py, pw, 1);
        }
    }
    scatter(kp, py, x, n);
}

void Largest::add(double v) {
    if (!std::isnan(v) && (std::isnan(value) || v > value)) value = v;
}

double scaled_residual(int32_t n, FView<double> r, FView<double> b, FView<double> s, FView<double> amax,
                       double xmax, const std::function<bool(int32_t)> &counts) {
    const double switch_at = 10.0 * tolmul.factor * eps;
    Largest m1, m2;
    for (int32_t i = 1; i <= n; ++i) {
        double w1 = 0.0, w2 = 0.0;
        if (counts(i)) {
            const double q = std::fabs(b(i)) + s(i);
            if (q > switch_at) {
                w1 = std::fabs(r(i)) / q;
            } else {
                const double den = xmax * amax(i) + s(i);
                // A zero denominator means a zero row and a zero right-hand
                // side: its residual is zero too, and so is its ratio.  A
                // denominator that is not a number (a solution that is not
                // one) keeps its ratio not a number, never a zero.
                w2 = den == 0.0 ? 0.0 : std::fabs(r(i)) / den;
            }
        }
        m1.add(w1);
        m2.add(w2);
    }
    return m1.value + m2.value;
}

namespace {

struct Quality {
    double omega = 0.0, res = 0.0;
};

// r := b - A x, omega the componentwise backward error (two classes of
// equations, by the size of |b| + |A||x|), res the largest |r|.
Quality evaluate(int32_t n, FView<int64_t> kjcn, FView<int32_t> kicn, FView<double> vaval, FView<double> x,
                 FView<double> b, FView<int32_t> kp, FView<int32_t> kp1, FArray<double> &ax, FArray<double> &aax,
                 FArray<double> &rowmax) {
    for (int32_t i = 1; i <= n; ++i) {
        ax(i) = 0.0;
        aax(i) = 0.0;
        rowmax(i) = 0.0;
    }
    auto null_pivot = [&](int32_t e) { return kp(kp1(e)) < 0; };
    double xmax = 0.0;
    for (int32_t i = 1; i <= n; ++i) xmax = std::max(xmax, std::fabs(x(i)));
    for (int32_t e = 1; e <= n; ++e) {
        if (null_pivot(e)) continue;
        const double xe = x(e);
        for (int64_t q = kjcn(e); q < kjcn(e + 1); ++q) {
            const int32_t i = kicn(q);
            const double a = vaval(q);
            ax(i) += a * xe;
            aax(i) += std::fabs(a) * std::fabs(xe);
            rowmax(i) = std::max(rowmax(i), std::fabs(a));
            if (i != e) {
                ax(e) += a * x(i);
                aax(e) += std::fabs(a) * std::fabs(x(i));
                rowmax(e) = std::max(rowmax(e), std::fabs(a));
            }
        }
    }
    Quality out;
    for (int32_t i = 1; i <= n; ++i) {
        ax(i) = b(i) - ax(i);
        out.res = std::max(out.res, std::fabs(ax(i)));
    }
    out.omega = scaled_residual(n, ax.view(), b, aax.view(), rowmax.view(), xmax,
                                [&](int32_t i) { return !null_pivot(i); });
    return out;
}

} // namespace

void it_multi(int32_t n, FView<int64_t> kjcn, FView<int32_t> kicn, FView<double> vaval, FView<double> x,
              FView<double> b, FView<int32_t> kp, FView<int32_t> kp1, FView<int32_t> kbicn, FView<double> vbaval,
              FView<int64_t> klptn, FView<int64_t> kaptn, int32_t nphase, int32_t &nbiter, double &scres_i,
              double &scres_f, double &res_i, double &res_f, int32_t mfaci, int32_t mfacr, int32_t iio) {
    const int64_t nn = n > 0 ? n : 0;
    FArray<double> r(nn), aax(nn), rowmax(nn), rhs(nn), d(nn);
    double xmax = 0.0, bmax = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        xmax = std::max(xmax, std::fabs(x(i)));
        bmax = std::max(bmax, std::fabs(b(i)));
    }
    if (xmax == 0.0 && bmax == 0.0) {
        scres_i = 0.0;
        scres_f = 0.0;
        return;
    }
    const double target = tolmul.factor * eps;
    nbiter = 0;
    Quality q = evaluate(n, kjcn, kicn, vaval, x, b, kp, kp1, r, aax, rowmax);
    res_i = q.res;
    scres_i = q.omega;
    if (q.omega < target) return;
    for (int32_t it = 1; it <= 20; ++it) {
        ++nbiter;
        for (int32_t i = 1; i <= n; ++i) rhs(i) = r(i);
        if (iio == 1)
            sol_multi_io(kp, kp1, rhs.view(), d.view(), kbicn, vbaval, klptn, kaptn, nphase, n, mfaci, mfacr);
        else
            sol_multi(kp, kp1, rhs.view(), d.view(), kbicn, vbaval, klptn, kaptn, nphase, n);
        for (int32_t i = 1; i <= n; ++i) x(i) += d(i);
        q = evaluate(n, kjcn, kicn, vaval, x, b, kp, kp1, r, aax, rowmax);
        res_f = q.res;
        scres_f = q.omega;
        if (q.omega < target) break;
    }
}

} // namespace voran
