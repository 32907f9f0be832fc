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
#include <exception>
#include <functional>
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
// the number of threads, so that the bits do not depend on it; the tiles go
// on the team as solve_team says.  A solve reads each factor entry once,
// from memory: the team reads a front of an eighth of product_team's
// entries enough faster than one thread to repay its wake.
int solve_team(const FrontFactor &f, int threads) { return product_team(8.0 * double(f.nr - f.npe) * f.npe, threads); }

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
        each_tile(team, tiles, [&](int32_t t) {
            const int32_t r0 = t * height;
            const int m = std::min(height, ncb - r0), lda = ncb;
            const double alpha = 1.0, beta = 0.0;
            dgemv_("N", &m, &n1, &alpha, f.l21 + r0, &lda, w, &one, &beta, s + r0, &one);
        });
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
            each_tile(team, tiles, [&](int32_t t) {
                const int32_t c0 = t * dense_tile;
                const int m = ncb, n = std::min(dense_tile, npe - c0);
                const double alpha = -1.0, beta = 1.0;
                dgemv_("T", &m, &n, &alpha, f.l21 + static_cast<int64_t>(c0) * ncb, &m, w + npe, &one, &beta, w + c0,
                       &one);
            });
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

using Subtrees = std::vector<std::pair<int32_t, int32_t>>;

// A solve's walk of the assembly tree (post-order, tab_mul::kna giving each
// front's children): in memory over fronts 1..nphase at once, out of core
// over the fronts of one block of records after another.  Inside a range of
// fronts the subtrees that lie wholly in it run side by side, forward and
// backward, and the calling thread solves the fronts around them, the large
// fronts' products on the team.  y holds the solution in elimination order.
class TreeWalk {
  public:
    // factor_reals: the whole factor's; below parallel_solve_min_factor, or
    // on one thread, nothing is cut.
    TreeWalk(FView<int32_t> kp1, int32_t nphase, int32_t n, int threads, int64_t factor_reals)
        : kp1_(kp1), n_(n), threads_(threads) {
        y_.allocate(n > 0 ? n : 0);
        w_.allocate(n > 0 ? n : 0);
        using tab_mul::kna;
        cut_ = threads > 1 && nphase > 1 && kna.allocated() && kna.size() >= nphase &&
               factor_reals >= parallel_solve_min_factor && assembly_tree(kna.view(), nphase, tree_);
        if (!cut_) return;
        const auto size = static_cast<std::size_t>(nphase) + 2;
        cost_.assign(size, 0.0);
        first_pos_.assign(size, 1);
        for (std::size_t k = 1; k + 1 < size; ++k)
            first_pos_[k + 1] = first_pos_[k] + std::abs(tab_mul::kne(static_cast<int64_t>(k)));
        subtree_at_.assign(size, -1);
        below_.assign(size, 0);
    }

    double *y() { return y_.data(); }
    bool cut() const { return cut_; }
    // Front k's own cost (1 + the reals of its factor), set for the fronts
    // of a range before it is planned.
    double &cost(int32_t k) { return cost_[static_cast<std::size_t>(k)]; }

    // The subtrees inside fronts kb..ke, costliest first: the costliest is
    // split into its children until it is at most a quarter of a thread's
    // share.  Empty (one thread) when fewer than two remain.
    Subtrees plan(int32_t kb, int32_t ke) {
        if (!cut_ || ke <= kb) return {};
        // Children come before their parent; those before kb lie outside.
        for (int32_t k = kb; k <= ke; ++k)
            for (int32_t c : tree_.children[static_cast<std::size_t>(k)])
                if (c >= kb) cost(k) += cost(c);
        std::vector<int32_t> roots = split_subtrees(tree_, subtrees_inside(tree_, kb, ke), cost_, threads_);
        if (roots.size() < 2) return {};
        std::sort(roots.begin(), roots.end(), [&](int32_t a, int32_t b) { return cost(a) > cost(b); });
        Subtrees subs;
        for (int32_t r : roots) subs.emplace_back(tree_.first[static_cast<std::size_t>(r)], r);
        return subs;
    }

    // Forward over fronts kb..ke: the subtrees side by side, each updating
    // its own rows (a contiguous range of positions) and logging its updates
    // of the rows above it; then the walk on the calling thread, which
    // applies each subtree's log where the subtree stands and solves the
    // other fronts.  Every row receives the terms of one thread, in the same
    // order.  `during` (if any) runs on the calling thread while the
    // subtrees do, or first.
    template <class Factor>
    void forward_fronts(int32_t kb, int32_t ke, const Subtrees &subs, const Factor &factor_of,
                        const std::function<void()> &during) {
        double *py = y_.data();
        if (logs_.size() < subs.size()) logs_.resize(subs.size());
        for (std::size_t q = 0; q < subs.size(); ++q) {
            logs_[q].clear();
            subtree_at_[static_cast<std::size_t>(subs[q].first)] = static_cast<int32_t>(q);
        }
        side_by_side(
            subs,
            [&](std::size_t q, double *wt) {
                const auto [k0, k1] = subs[q];
                const Updates own{first_pos_[static_cast<std::size_t>(k0)],
                                  first_pos_[static_cast<std::size_t>(k1) + 1] - 1, &logs_[q]};
                for (int32_t k = k0; k <= k1; ++k) forward(factor_of(k), kp1_, py, wt, own, 1);
            },
            during);
        const Updates every_row{1, n_, nullptr};
        for (int32_t k = kb; k <= ke; ++k) {
            if (!subs.empty()) {
                if (const int32_t q = subtree_at_[static_cast<std::size_t>(k)]; q >= 0) {
                    subtree_at_[static_cast<std::size_t>(k)] = -1;
                    for (const auto &[p, v] : logs_[static_cast<std::size_t>(q)]) py[p - 1] -= v;
                    k = subs[static_cast<std::size_t>(q)].second;
                    continue;
                }
            }
            forward(factor_of(k), kp1_, py, w_.data(), every_row, threads_);
        }
    }

    // Backward over fronts kb..ke: the fronts around the subtrees first,
    // from the last down, then the subtrees side by side; each front writes
    // only its own pivots and reads only its ancestors', final.
    template <class Factor>
    void backward_fronts(int32_t kb, int32_t ke, const Subtrees &subs, const Factor &factor_of,
                         const std::function<void()> &during) {
        double *py = y_.data();
        for (const auto &[k0, k1] : subs)
            for (int32_t k = k0; k <= k1; ++k) below_[static_cast<std::size_t>(k)] = 1;
        for (int32_t k = ke; k >= kb; --k)
            if (subs.empty() || !below_[static_cast<std::size_t>(k)])
                backward(factor_of(k), kp1_, py, w_.data(), threads_);
        for (const auto &[k0, k1] : subs)
            for (int32_t k = k0; k <= k1; ++k) below_[static_cast<std::size_t>(k)] = 0;
        side_by_side(
            subs,
            [&](std::size_t q, double *wt) {
                const auto [k0, k1] = subs[q];
                for (int32_t k = k1; k >= k0; --k) backward(factor_of(k), kp1_, py, wt, 1);
            },
            during);
    }

  private:
    // body(q, w) for every subtree q on the team (w a buffer of the
    // thread's own), while the calling thread first runs `during`; what
    // `during` throws (a stop) is thrown again once the team has ended.
    template <class Body>
    void side_by_side(const Subtrees &subs, const Body &body, const std::function<void()> &during) {
        if (subs.empty()) {
            if (during) during();
            return;
        }
        const int64_t count = static_cast<int64_t>(subs.size());
        const int team = static_cast<int>(std::min<int64_t>(threads_, count + (during ? 1 : 0)));
        while (ws_.size() < static_cast<std::size_t>(team)) ws_.emplace_back(n_ > 0 ? n_ : 0);
        std::exception_ptr stopped;
#pragma omp parallel num_threads(team)
        {
            if (omp_get_thread_num() == 0 && during) {
                try {
                    during();
                } catch (...) {
                    stopped = std::current_exception();
                }
            }
            double *wt = ws_[static_cast<std::size_t>(omp_get_thread_num())].data();
#pragma omp for schedule(dynamic, 1)
            for (int64_t q = 0; q < count; ++q) body(static_cast<std::size_t>(q), wt);
        }
        if (stopped) std::rethrow_exception(stopped);
    }

    FView<int32_t> kp1_;
    int32_t n_;
    int threads_;
    bool cut_ = false;
    FArray<double> y_, w_;
    AssemblyTree tree_;
    std::vector<double> cost_;
    std::vector<int32_t> first_pos_, subtree_at_;
    std::vector<char> below_;
    std::vector<std::vector<std::pair<int32_t, double>>> logs_;
    std::vector<FArray<double>> ws_;
};

} // namespace

int32_t solve_subtrees_of_last_solve = 0;
int32_t solve_blocks_read_of_last_solve = 0;
int32_t solve_reads_ahead_of_last_solve = 0;

void sol_multi(FView<int32_t> kp, FView<int32_t> kp1, FView<double> b, FView<double> x, FView<int32_t> kbicn,
               FView<double> vbaval, FView<int64_t> klptn, FView<int64_t> kaptn, int32_t nphase, int32_t n) {
    const int threads = blas_team(solver_threads());
    TreeWalk walk(kp1, nphase, n, threads, nphase > 1 ? kaptn(nphase + 1) - kaptn(1) : 0);
    gather(kp, b, walk.y(), n);
    auto factor_of = [&](int32_t k) { return front_factor(kbicn, vbaval, klptn(k), kaptn(k)); };
    // The BLAS on one thread under the solve's own threads, and on one
    // thread alone as well: the same calls as any team.
    const OneBlasThread blas;
    Subtrees subs;
    if (walk.cut()) {
        for (int32_t k = 1; k <= nphase; ++k) walk.cost(k) = 1.0 + double(kaptn(k + 1) - kaptn(k));
        subs = walk.plan(1, nphase);
    }
    solve_subtrees_of_last_solve = static_cast<int32_t>(subs.size());
    walk.forward_fronts(1, nphase, subs, factor_of, nullptr);
    walk.backward_fronts(1, nphase, subs, factor_of, nullptr);
    scatter(kp, walk.y(), x, n);
}

void sol_multi_io(FView<int32_t> kp, FView<int32_t> kp1, FView<double> b, FView<double> x, FView<int32_t> kbicn,
                  FView<double> vbaval, FView<int64_t> klptn, FView<int64_t> kaptn, int32_t nphase, int32_t n,
                  int32_t /*mfaci*/, int32_t /*mfacr*/) {
    using rec_param::bloc_rec;
    using rec_param::lrec;
    // Block b holds fronts start[b - 1] .. start[b] - 1, their records
    // starting again at the first place; reals[b], ints[b] its lengths.
    std::vector<int32_t> start;
    for (int32_t k = 1; k <= nphase; ++k)
        if (k == 1 || klptn(k) == 1) start.push_back(k);
    start.push_back(nphase + 1);
    const int32_t blocks = static_cast<int32_t>(start.size()) - 1;
    std::vector<int64_t> reals(static_cast<std::size_t>(blocks) + 1, 0), ints(reals);
    int64_t factor = 0, most_r = 0, most_i = 0;
    for (int32_t c = 1; c <= blocks; ++c) {
        for (int32_t r = bloc_rec.first_r(c); r <= bloc_rec.last_r(c); ++r) reals[c] += lrec.nv_r(r);
        for (int32_t r = bloc_rec.first_i(c); r <= bloc_rec.last_i(c); ++r) ints[c] += lrec.nv_i(r);
        factor += reals[c];
        most_r = std::max(most_r, reals[c]);
        most_i = std::max(most_i, ints[c]);
    }
    const int threads = blas_team(solver_threads());
    TreeWalk walk(kp1, nphase, n, threads, factor);
    gather(kp, b, walk.y(), n);
    const OneBlasThread blas;

    // The factorisation's real work space (what lies before the original
    // columns) holds `count` places of the largest block: their reals one
    // after another, their integers (a few a row of a front) at the start
    // of kbicn for the first, in an array of the solve for the others.  The
    // blocks read last forward stay there for the backward pass, and with
    // subtrees to share the next block is read into another place while the
    // team works on the current one.
    struct Place {
        FView<double> r;
        FView<int32_t> i;
        int32_t held = 0; // the block it holds
    };
    int64_t count = 1;
    if (blocks > 1 && most_r > 0) {
        count = std::clamp<int64_t>(std::min(stat_fac::tamponr, vbaval.size()) / most_r, 1, blocks);
        if (most_i > 0) count = std::min(count, 1 + kbicn.size() / most_i);
    }
    const bool ahead = walk.cut() && count > 1;
    FArray<int32_t> more_i((count - 1) * most_i);
    std::vector<Place> places(static_cast<std::size_t>(count));
    places[0] = {vbaval, kbicn};
    for (int64_t p = 1; p < count; ++p)
        places[static_cast<std::size_t>(p)] = {vbaval.at(vbaval.lower() + p * most_r),
                                               more_i.at(more_i.lower() + (p - 1) * most_i)};
    solve_blocks_read_of_last_solve = 0;
    solve_reads_ahead_of_last_solve = 0;
    auto read = [&](int32_t c, std::size_t p) {
        ++solve_blocks_read_of_last_solve;
        places[p].held = 0;
        load_block(c, places[p].r, places[p].i);
        places[p].held = c;
    };
    // Block c has the place (c - 1) mod count, forward and backward: the
    // blocks read last forward are still in theirs, and a block read evicts
    // the one done longest ago.
    auto place_of = [&](int32_t c) { return static_cast<std::size_t>((c - 1) % count); };
    auto in_place = [&](int32_t c) {
        const std::size_t p = place_of(c);
        if (places[p].held != c) read(c, p);
        return p;
    };
    auto read_ahead = [&](int32_t c) {
        ++solve_reads_ahead_of_last_solve;
        read(c, place_of(c));
    };
    auto factor_in = [&](std::size_t p) {
        return [&, p](int32_t k) { return front_factor(places[p].i, places[p].r, klptn(k), kaptn(k)); };
    };
    std::vector<Subtrees> plans(static_cast<std::size_t>(blocks) + 1);
    solve_subtrees_of_last_solve = 0;

    for (int32_t c = 1; c <= blocks; ++c) {
        const int32_t kb = start[static_cast<std::size_t>(c) - 1], ke = start[static_cast<std::size_t>(c)] - 1;
        if (walk.cut()) {
            for (int32_t k = kb; k <= ke; ++k)
                walk.cost(k) = 1.0 + double((k < ke ? kaptn(k + 1) : reals[static_cast<std::size_t>(c)] + 1) - kaptn(k));
            plans[static_cast<std::size_t>(c)] = walk.plan(kb, ke);
            solve_subtrees_of_last_solve += static_cast<int32_t>(plans[static_cast<std::size_t>(c)].size());
        }
        const std::size_t p = in_place(c);
        std::function<void()> next;
        if (ahead && c < blocks) next = [&, c] { read_ahead(c + 1); };
        walk.forward_fronts(kb, ke, plans[static_cast<std::size_t>(c)], factor_in(p), next);
    }
    for (int32_t c = blocks; c >= 1; --c) {
        const int32_t kb = start[static_cast<std::size_t>(c) - 1], ke = start[static_cast<std::size_t>(c)] - 1;
        const std::size_t p = in_place(c);
        std::function<void()> next;
        if (ahead && c > 1 && places[place_of(c - 1)].held != c - 1) next = [&, c] { read_ahead(c - 1); };
        walk.backward_fronts(kb, ke, plans[static_cast<std::size_t>(c)], factor_in(p), next);
    }
    scatter(kp, walk.y(), x, n);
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
// equations, by the size of |b| + |A||x|), res the largest |r|.  A is the
// lower triangle by columns.  Row e's sums take the terms of the columns
// before e in column order, then those of its own column: on a team, each
// thread has a range of rows and walks every column that reaches them in
// that order, so that every row gets the one-thread sums.
Quality evaluate(int32_t n, FView<int64_t> kjcn, FView<int32_t> kicn, FView<double> vaval, FView<double> x,
                 FView<double> b, FView<int32_t> kp, FView<int32_t> kp1, FArray<double> &ax, FArray<double> &aax,
                 FArray<double> &rowmax) {
    auto null_pivot = [&](int32_t e) { return kp(kp1(e)) < 0; };
    double xmax = 0.0;
    for (int32_t i = 1; i <= n; ++i) xmax = std::max(xmax, std::fabs(x(i)));
    const int64_t entries = n > 0 ? kjcn(n + 1) - kjcn(1) : 0;
    int team = product_team(double(entries), solver_threads());
    // The largest row of each column: a thread skips the columns that end
    // before its rows.  A row above its column (none in the module's
    // lower triangle) would reach a thread after its own rows' sums: one
    // thread then.
    std::vector<int32_t> last_row;
    if (team > 1) {
        last_row.assign(static_cast<std::size_t>(n) + 1, 0);
        bool upper = false;
#pragma omp parallel for num_threads(team) schedule(static) reduction(|| : upper)
        for (int32_t e = 1; e <= n; ++e) {
            int32_t m = 0;
            for (int64_t q = kjcn(e); q < kjcn(e + 1); ++q) {
                m = std::max(m, kicn(q));
                upper = upper || kicn(q) < e;
            }
            last_row[static_cast<std::size_t>(e)] = m;
        }
        if (upper) team = 1;
    }
#pragma omp parallel num_threads(team) if (team > 1)
    {
        const int t = omp_get_thread_num(), parts = omp_get_num_threads();
        const int32_t r0 = static_cast<int32_t>(int64_t(n) * t / parts) + 1;
        const int32_t r1 = static_cast<int32_t>(int64_t(n) * (t + 1) / parts) + 1;
        for (int32_t i = r0; i < r1; ++i) {
            ax(i) = 0.0;
            aax(i) = 0.0;
            rowmax(i) = 0.0;
        }
        const auto mine = [&](int32_t i) { return i >= r0 && i < r1; };
        for (int32_t e = 1; e < r1; ++e) {
            if (null_pivot(e)) continue;
            const double xe = x(e), axe = std::fabs(xe);
            if (e < r0) {
                // Another thread's column: only its terms in these rows.
                if (last_row[static_cast<std::size_t>(e)] < r0) continue;
                for (int64_t q = kjcn(e); q < kjcn(e + 1); ++q) {
                    const int32_t i = kicn(q);
                    if (!mine(i) || i == e) continue;
                    const double a = vaval(q), aa = std::fabs(a);
                    ax(i) += a * xe;
                    aax(i) += aa * axe;
                    rowmax(i) = std::max(rowmax(i), aa);
                }
                continue;
            }
            // Row e's sums kept in registers through its column: no other
            // row of the column is e, so they take the same terms in the
            // same order.
            double se = ax(e), sae = aax(e), me = rowmax(e);
            for (int64_t q = kjcn(e); q < kjcn(e + 1); ++q) {
                const int32_t i = kicn(q);
                const double a = vaval(q), aa = std::fabs(a);
                if (i == e) {
                    se += a * xe;
                    sae += aa * axe;
                    me = std::max(me, aa);
                    continue;
                }
                if (mine(i)) {
                    ax(i) += a * xe;
                    aax(i) += aa * axe;
                    rowmax(i) = std::max(rowmax(i), aa);
                }
                se += a * x(i);
                sae += aa * std::fabs(x(i));
                me = std::max(me, aa);
            }
            ax(e) = se;
            aax(e) = sae;
            rowmax(e) = me;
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
