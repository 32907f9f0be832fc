#include "solvers/multifrontal_factor.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/records.hpp"
#include "kernel/stop.hpp"
#include "solvers/blas_kernels.hpp"
#include "solvers/dense_tiles.hpp"
#include "solvers/factor_files.hpp"
#include "solvers/pattern_graphs.hpp"
#include "solvers/records.hpp"
#include "solvers/thread_counts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace voran {

// ---------------------------------------------------------------------------
// Index lists
// ---------------------------------------------------------------------------

void mulc1a(int32_t m, int32_t &head, int32_t &finger, int32_t &count, FView<int32_t> next, FView<int32_t> prev,
            int64_t &q, FView<int32_t> kbicn) {
    if (m <= 0) return;
    for (int32_t t = 0; t < m; ++t) {
        const int32_t x = kbicn(q + t);
        next(finger) = x;
        prev(x) = finger;
        next(x) = 0;
        finger = x;
    }
    q += m;
    count += m;
    prev(head) = finger;
}

namespace {

// Links x before f (f in the list).
void insert_before(int32_t &head, FView<int32_t> next, FView<int32_t> prev, int32_t f, int32_t x) {
    if (f == head) {
        prev(x) = prev(head);
        next(x) = head;
        prev(head) = x;
        head = x;
    } else {
        const int32_t p = prev(f);
        next(p) = x;
        prev(x) = p;
        next(x) = f;
        prev(f) = x;
    }
}

// Links x after the tail.
void append(int32_t head, FView<int32_t> next, FView<int32_t> prev, int32_t x) {
    const int32_t tail = prev(head);
    next(tail) = x;
    prev(x) = tail;
    next(x) = 0;
    prev(head) = x;
}

} // namespace

void mulc1b(int32_t m, FView<int32_t> kbicn, int64_t &q, FView<int32_t> prev, FView<int32_t> key, int32_t &finger,
            FView<int32_t> next, int32_t &head, int32_t &count) {
    const int64_t end = q + m;
    while (q < end) {
        const int32_t x = kbicn(q);
        if (prev(x) != 0) {
            ++q;
            continue;
        }
        const int32_t kx = key(x);
        while (finger != 0 && key(finger) < kx) finger = next(finger);
        if (finger == 0) {
            // Past the tail: x and the rest of the batch come after every
            // equation of the list.
            append(head, next, prev, x);
            ++count;
            ++q;
            finger = x;
            mulc1a(static_cast<int32_t>(end - q), head, finger, count, next, prev, q, kbicn);
            return;
        }
        insert_before(head, next, prev, finger, x);
        ++count;
        ++q;
    }
}

void mulc2(FView<int32_t> key, int32_t &finger, FView<int32_t> next, int32_t &head, FView<int32_t> prev,
           int32_t &count, int32_t x) {
    const int32_t kx = key(x);
    while (finger != 0 && key(finger) < kx) finger = next(finger);
    if (finger == 0)
        append(head, next, prev, x);
    else
        insert_before(head, next, prev, finger, x);
    ++count;
    finger = head;
}

void rmchain3(int32_t &head, FView<int32_t> next, FView<int32_t> prev, int32_t x) {
    const int32_t nx = next(x);
    if (x == head) {
        if (nx != 0) prev(nx) = prev(x);
        head = nx;
    } else {
        const int32_t px = prev(x);
        next(px) = nx;
        if (nx != 0)
            prev(nx) = px;
        else
            prev(head) = px;
    }
    next(x) = 0;
    prev(x) = 0;
}

void muld(int64_t m, FView<int32_t> src, FView<int32_t> dst) {
    for (int64_t i = m; i >= 1; --i) dst(i) = src(i);
}

// ---------------------------------------------------------------------------
// The factorisation
// ---------------------------------------------------------------------------

namespace {

constexpr double eps = 2.220446049250313e-16;
constexpr int panel = 64;

[[noreturn]] void mulb_stop(std::initializer_list<std::string> lines) {
    // A plain stop of the solver, but with a status code: scripts must be
    // able to tell a run that ran out of work space from a normal end.
    stop_at_once(std::vector<std::string>(lines), 9999);
}

class Factorisation {
  public:
    Factorisation(bool io, int32_t n, FView<int32_t> kbicn, FView<double> vbaval, FView<int32_t> knb,
                  FView<int64_t> klptn, FView<int64_t> kaptn, int64_t &icur, int64_t &rcur, FView<int32_t> kna,
                  FView<int32_t> kne, FView<int32_t> kp, FView<int32_t> kp1)
        : io_(io), n_(n), kbicn_(kbicn), vbaval_(vbaval), knb_(knb), klptn_(klptn), kaptn_(kaptn), icur_(icur),
          rcur_(rcur), kna_(kna), kne_(kne), kp_(kp), kp1_(kp1) {}

    void run();

  private:
    bool front(int32_t k, int32_t npiv, int32_t fnode);
    void move_integer_stack();
    void move_real_stack();
    bool dense(int32_t k, int32_t npiv, int32_t j, double *f, int32_t &npe);
    bool pivot_failed(int32_t k, int32_t c, double d);
    double *F(int64_t fstart) { return vbaval_.data() + (fstart - vbaval_.lower()); }

    bool io_;
    int32_t n_;
    FView<int32_t> kbicn_;
    FView<double> vbaval_;
    FView<int32_t> knb_;
    FView<int64_t> klptn_, kaptn_;
    int64_t &icur_, &rcur_;
    FView<int32_t> kna_, kne_, kp_, kp1_;

    int threads_ = 1; // of the tiled dense kernels of the large fronts
    FArray<int32_t> lpos_, next_, prev_;
    std::vector<double> colmax_; // pivot column maxima of the current front
    int64_t bottom_i_ = 0, top_i_ = 0, bottom_r_ = 0, top_r_ = 0;
    int64_t nnull_total_ = 0;
};

void Factorisation::move_integer_stack() {
    const int64_t len = top_i_ - bottom_i_ + 1;
    const int64_t dest = icur_ - len;
    if (len > 0 && dest != bottom_i_) muld(len, kbicn_.at(bottom_i_), kbicn_.at(dest));
    top_i_ = icur_ - 1;
    bottom_i_ = icur_ - len;
}

void Factorisation::move_real_stack() {
    const int64_t len = top_r_ - bottom_r_ + 1;
    const int64_t dest = rcur_ - len;
    if (len > 0 && dest != bottom_r_) {
        double *v = vbaval_.data() - vbaval_.lower();
        if (dest <= top_r_) {
            // Overlapping move to higher places: from the top down.
            for (int64_t t = len - 1; t >= 0; --t) v[dest + t] = v[bottom_r_ + t];
        } else {
            const int l = static_cast<int>(len), one = 1;
            dcopy_(&l, v + bottom_r_, &one, v + dest, &one);
        }
    }
    top_r_ = rcur_ - 1;
    bottom_r_ = rcur_ - len;
}

// Pivot policy: 3 silent abandon, 2 message and abandon, otherwise message
// and end of the run.  Returns true when the factorisation is abandoned.
bool Factorisation::pivot_failed(int32_t k, int32_t c, double d) {
    const int32_t eq = kbicn_(klptn_(k) + 1 + c);
    if (types::gerpiv != 3) msg100(d, eq);
    if (types::gerpiv != 2 && types::gerpiv != 3) gsterr(io_ ? "FAC_MULTI_IO" : "FAC_MULTI", 100, 0);
    types::gerpiv = -2;
    return true;
}

// Symmetrises F, sets the null pivots aside, eliminates the npe others in
// panels of 64 columns.  F(r, c) = f[(c - 1) j + r - 1].
bool Factorisation::dense(int32_t k, int32_t npiv, int32_t j, double *f, int32_t &npe) {
    const int one = 1, jj = j;
    auto at = [f, j](int64_t r, int64_t c) { return f + (c - 1) * j + (r - 1); };

    // The largest magnitude of each whole pivot column of the symmetric F,
    // from the lower triangle in one contiguous pass: entry (r, c) belongs
    // to column c and, by symmetry, to column r.
    double *big = colmax_.data();
    for (int32_t c = 1; c <= npiv; ++c) big[c - 1] = 0.0;
    for (int32_t c = 1; c <= npiv; ++c) {
        const double *col = at(1, c);
        double m = big[c - 1];
        for (int32_t r = c; r <= j; ++r) {
            const double v = std::fabs(col[r - 1]);
            m = std::max(m, v);
            if (r <= npiv) big[r - 1] = std::max(big[r - 1], v);
        }
        big[c - 1] = m;
    }
    auto is_null = [this](double m) { return io_ ? m == 0.0 : m < eps; };
    bool any_null = false;
    for (int32_t v = 1; v <= npiv; ++v) any_null = any_null || is_null(big[v - 1]);

    // 1. F symmetric: row c := column c below the diagonal.  Without null
    // pivots only the diagonal block of each panel is read above the
    // diagonal, and it is copied when its panel starts (below): the same
    // values, without a strided pass over the whole front.
    if (any_null)
        for (int32_t c = 1; c < j; ++c) {
            const int len = j - c;
            dcopy_(&len, at(c + 1, c), &one, at(c, c + 1), &jj);
        }

    // 2. Null pivots (whole column below the threshold; exactly zero out of
    // core) go to the end of the pivot block.
    int32_t lastnn = 0, nnull = 0;
    const int64_t rec = klptn_(k) + 1;
    for (int32_t v = npiv; v >= 1 && any_null; --v) {
        const bool null = is_null(big[v - 1]);
        if (null) {
            if (lastnn > 0) {
                dswap_(&jj, at(1, v), &one, at(1, lastnn), &one);
                dswap_(&jj, at(v, 1), &jj, at(lastnn, 1), &jj);
                std::swap(kbicn_(rec + v), kbicn_(rec + lastnn));
                --lastnn;
            }
            ++nnull;
        } else if (lastnn == 0) {
            lastnn = v;
        }
    }
    npe = npiv - nnull;
    nnull_total_ += nnull;

    // 3. Right-looking blocked Cholesky of columns 1..npe.
    for (int32_t pstart = 1; pstart <= npe; pstart += panel) {
        const int32_t pend = std::min(pstart + panel - 1, npe);
        if (!any_null)
            for (int32_t c = pstart; c < pend; ++c) {
                const int len = pend - c;
                dcopy_(&len, at(c + 1, c), &one, at(c, c + 1), &jj);
            }
        // Column by column only on the rows of the panel's diagonal block
        // (rank-one updates keep both of its triangles current, row c being
        // the unscaled copy of column c); the rows below the panel follow in
        // one level-3 solve, L21 = F21 L11^-T, instead of a rank-one update
        // per column over the whole front height.
        for (int32_t c = pstart; c <= pend; ++c) {
            const double d = *at(c, c);
            const bool bad = io_ ? d <= 0.0 : (d <= 0.0 || std::fabs(d) < eps);
            if (bad && pivot_failed(k, c, d)) return false;
            const double s = std::sqrt(d);
            const double inv = 1.0 / s;
            const int inside = pend - c;
            *at(c, c) = s;
            if (inside == 0) continue;
            dscal_(&inside, &inv, at(c + 1, c), &one);
            if (inside <= 5) {
                for (int32_t col = c + 1; col <= pend; ++col) {
                    const double alpha = -*at(c, col) / s;
                    daxpy_(&inside, &alpha, at(c + 1, c), &one, at(c + 1, col), &one);
                }
            } else {
                const double alpha = -1.0 / s;
                dger_(&inside, &inside, &alpha, at(c + 1, c), &one, at(c, c + 1), &jj, at(c + 1, c + 1), &jj);
            }
        }
        // L21 = F21 L11^-T, then the pivot columns right of the panel lose
        // L21 times its first npe - pend rows.
        if (pend < j)
            tiled_panel(threads_, j - pend, pend - pstart + 1, npe - pend, at(pstart, pstart), at(pend + 1, pstart),
                        at(pend + 1, pend + 1), jj);
    }
    return true;
}

bool Factorisation::front(int32_t k, int32_t npiv, int32_t fnode) {
    FView<int32_t> next = next_.view(), prev = prev_.view(), lpos = lpos_.view();
    const int32_t last = fnode + npiv - 1;
    const int32_t nchild = kna_(k);

    // 1. Children's index lists, most recent first from the stack bottom.
    int32_t head = 0, finger = 0, count = 0;
    {
        int64_t q = bottom_i_;
        for (int32_t c = 1; c <= nchild; ++c) {
            const int32_t m = kbicn_(q);
            int64_t p = q + 1;
            if (m > 0) {
                if (head == 0) {
                    head = kbicn_(p);
                    prev(head) = head;
                    next(head) = 0;
                    count = 1;
                    finger = head;
                    ++p;
                    mulc1a(m - 1, head, finger, count, next, prev, p, kbicn_);
                } else {
                    mulc1b(m, kbicn_, p, prev, kp1_, finger, next, head, count);
                }
                finger = head;
            }
            q += m + 1;
        }
    }

    // 2. Rows of the pivots' original columns.
    {
        int64_t ic = icur_;
        int32_t p0 = fnode;
        if (head == 0) {
            while (p0 <= last && knb_(kp_(p0)) == 0) ++p0;
            if (p0 > last)
                mulb_stop({" ERREUR DANS MULB : PAS DE COLONNE ORIGINALE A ASSEMBLER",
                           free_format_line("IPHASE=", {k}), free_format_line("NPHASE=", {stat_fac::nphase})});
            const int32_t nb = knb_(kp_(p0));
            head = kbicn_(ic);
            prev(head) = head;
            next(head) = 0;
            count = 1;
            finger = head;
            for (int64_t t = 1; t < nb; ++t) mulc2(kp1_, finger, next, head, prev, count, kbicn_(ic + t));
            ic += nb;
            ++p0;
        }
        for (int32_t p = p0; p <= last; ++p) {
            const int32_t nb = knb_(kp_(p));
            for (int64_t t = 0; t < nb; ++t) {
                const int32_t r = kbicn_(ic + t);
                if (prev(r) == 0) mulc2(kp1_, finger, next, head, prev, count, r);
            }
            ic += nb;
        }
    }

    // 3.
    if (head == 0)
        mulb_stop({" ERREUR DANS MULB : FRONT VIDE", free_format_line("IPHASE=", {k}),
                   free_format_line("NPHASE=", {stat_fac::nphase})});

    // 4. Provisional record: two words 0, then the j equations.
    const int32_t j = count;
    const int64_t lp = klptn_(k);
    if (!(lp + j + 1 < bottom_i_)) {
        if (stat_fac::cmp_data == 1) move_integer_stack();
        if (!(lp + j + 1 < bottom_i_)) mulb_stop({" ESPACE INSUFFISANT (ENTIERS)"});
    }
    kbicn_(lp) = 0;
    kbicn_(lp + 1) = 0;
    for (int32_t b = 1; b <= j; ++b) {
        const int32_t e = head;
        kbicn_(lp + 1 + b) = e;
        lpos(e) = b;
        rmchain3(head, next, prev, e);
    }

    // 5. Frontal matrix just past the largest record the front can leave.
    const int64_t ncb = j - npiv;
    const int64_t fstart = kaptn_(k) + static_cast<int64_t>(npiv) * (npiv + 1) / 2 + npiv * ncb;
    const int64_t fend = fstart + static_cast<int64_t>(j) * j - 1;
    if (!(fend < bottom_r_)) {
        move_real_stack();
        if (!(fend < bottom_r_)) mulb_stop({" ESPACE INSUFFISANT (REELS)"});
    }
    double *f = F(fstart);
    auto at = [f, j](int64_t r, int64_t c) -> double & { return f[(c - 1) * j + (r - 1)]; };

    // 6.  Columns are independent: large fronts clear them on the team.
    const int team = j >= team_thresholds.order ? threads_ : 1;
#pragma omp parallel for num_threads(team) schedule(dynamic, 16) if (team > 1)
    for (int32_t c = 1; c <= j; ++c) std::memset(&at(c, c), 0, sizeof(double) * static_cast<std::size_t>(j - c + 1));

    // 7. Children's entries in local positions.
    {
        int64_t q = bottom_i_;
        for (int32_t c = 1; c <= nchild; ++c) {
            const int32_t m = kbicn_(q);
            for (int64_t t = 1; t <= m; ++t) kbicn_(q + t) = lpos(kbicn_(q + t));
            q += m + 1;
        }
    }

    // 8. Original values.
    for (int32_t p = fnode; p <= last; ++p) {
        const int32_t e = kp_(p);
        const int32_t c = lpos(e);
        for (int32_t t = 1; t <= knb_(e); ++t) {
            at(lpos(kbicn_(icur_)), c) += vbaval_(rcur_);
            ++icur_;
            ++rcur_;
        }
    }

    // 9. Extend-add of the children's contribution blocks.
    int32_t maxm = 0;
    {
        int64_t q = bottom_i_;
        const double *v = vbaval_.data() - vbaval_.lower();
        int64_t r = bottom_r_;
        for (int32_t c = 1; c <= nchild; ++c) {
            const int32_t m = kbicn_(q);
            maxm = std::max(maxm, m);
            const int32_t *l = kbicn_.data() - kbicn_.lower() + q;
            // Column a of the child's block goes to column l[a] of F, a
            // different one for each a: a large block is added column by
            // column on the team, every entry of F still receiving the
            // children's terms one child after another.
            const int child_team = m >= team_thresholds.order ? threads_ : 1;
#pragma omp parallel for num_threads(child_team) schedule(dynamic, 16) if (child_team > 1)
            for (int32_t a = 1; a <= m; ++a) {
                double *col = &at(1, l[a]);
                const double *w = v + r + (int64_t(a) - 1) * m - (int64_t(a) - 1) * (a - 2) / 2;
                for (int32_t b = a; b <= m; ++b) col[l[b] - 1] += w[b - a];
            }
            r += int64_t(m) * (m + 1) / 2;
            q += m + 1;
        }
        bottom_i_ = q;
        bottom_r_ = r;
    }

    // 10. Re-anchor empty stacks just below the advanced cursors.
    if (bottom_r_ > top_r_) {
        bottom_r_ = rcur_;
        top_r_ = rcur_ - 1;
    }
    if (bottom_i_ > top_i_ && stat_fac::cmp_data == 1) {
        bottom_i_ = icur_;
        top_i_ = icur_ - 1;
    }

    // Dense elimination.
    int32_t npe = 0;
    if (!dense(k, npiv, j, f, npe)) return false;

    // 11. Integer entry for the parent.
    const bool empty_entry = npe == 0 && maxm == 0;
    const int64_t len_i = empty_entry ? 1 : ncb + 1;
    if (!(bottom_i_ - len_i > lp + j + 1)) {
        if (stat_fac::cmp_data == 1) move_integer_stack();
        if (!(bottom_i_ - len_i > lp + j + 1)) mulb_stop({" ESPACE INSUFFISANT (ENTIERS2)"});
    }
    bottom_i_ -= len_i;
    if (empty_entry) {
        kbicn_(bottom_i_) = 0;
    } else {
        kbicn_(bottom_i_) = static_cast<int32_t>(ncb);
        for (int64_t t = 1; t <= ncb; ++t) kbicn_(bottom_i_ + t) = kbicn_(lp + 1 + npiv + t);
    }

    // 12. Real entry.
    const int64_t s = empty_entry ? 0 : ncb * (ncb + 1) / 2;
    if (!(fend < bottom_r_ - s)) {
        move_real_stack();
        if (!(fend < bottom_r_ - s)) mulb_stop({" ESPACE INSUFFISANT (REELS2)"});
    }
    bottom_r_ -= s;
    f = F(fstart); // the real stack may have moved, F has not

    // Contribution block: F(r, c) - sum over t <= npe of L(r, t) L(c, t).
    if (s > 0 && ncb > 0) {
        double *dest = vbaval_.data() + (bottom_r_ - vbaval_.lower());
        if (ncb < panel) {
            for (int32_t c = npiv + 1; c <= j; ++c)
                for (int32_t r = c; r <= j; ++r) {
                    double sum = 0.0;
                    for (int32_t t = 1; t <= npe; ++t) sum += at(r, t) * at(c, t);
                    *dest++ = at(r, c) - sum;
                }
        } else {
            // One symmetric rank-npe update of the lower triangle: the sums of
            // the 64 x 64 tiling in a single level-3 call, which packs the
            // rows of L21 once instead of once per tile.
            if (npe > 0) {
                tiled_syrk_ln(threads_, static_cast<int>(ncb), npe, &at(npiv + 1, 1), j, &at(npiv + 1, npiv + 1), j);
            }
#pragma omp parallel for num_threads(team) schedule(dynamic, 16) if (team > 1)
            for (int32_t c = npiv + 1; c <= j; ++c) {
                const int64_t i = c - npiv - 1; // columns before c in the block
                std::memcpy(dest + i * ncb - i * (i - 1) / 2, &at(c, c),
                            static_cast<std::size_t>(j - c + 1) * sizeof(double));
            }
        }
    }

    // Factor record: L11 packed by columns, then L21 without the null rows.
    {
        double *dest = vbaval_.data() + (kaptn_(k) - vbaval_.lower());
        double *below = dest + int64_t(npe) * (npe + 1) / 2;
#pragma omp parallel for num_threads(team) schedule(dynamic, 16) if (team > 1)
        for (int32_t c = 1; c <= npe; ++c) {
            const int64_t i = c - 1;
            std::memcpy(dest + i * npe - i * (i - 1) / 2, &at(c, c),
                        static_cast<std::size_t>(npe - c + 1) * sizeof(double));
            if (ncb > 0) std::memcpy(below + i * ncb, &at(npiv + 1, c), static_cast<std::size_t>(ncb) * sizeof(double));
        }
    }

    // Integer record: npe, nr, the eliminated pivots, the contribution rows.
    kbicn_(lp) = npe;
    for (int32_t v = npe + 1; v <= npiv; ++v) {
        const int32_t g = kbicn_(lp + 1 + v);
        kp_(kp1_(g)) = -g;
    }
    if (npe > 0) {
        for (int64_t t = 1; t <= ncb; ++t) kbicn_(lp + 1 + npe + t) = kbicn_(lp + 1 + npiv + t);
        const int64_t nr = npe + ncb;
        kbicn_(lp + 1) = static_cast<int32_t>(nr);
        klptn_(k + 1) = lp + nr + 2;
        kaptn_(k + 1) = kaptn_(k) + static_cast<int64_t>(npe) * (npe + 1) / 2 + ncb * npe;
    } else {
        klptn_(k + 1) = lp + 1;
        kaptn_(k + 1) = kaptn_(k);
    }
    return true;
}

// While the factorisation runs its own threads, the BLAS runs one thread
// under each of them (one team at a time, and the single-threaded sums the
// tiles reproduce).
class OneBlasThread {
  public:
    explicit OneBlasThread(bool active) : saved_(active ? openblas_get_num_threads() : 1) {
        if (saved_ > 1) openblas_set_num_threads(1);
    }
    ~OneBlasThread() {
        if (saved_ > 1) openblas_set_num_threads(saved_);
    }
    OneBlasThread(const OneBlasThread &) = delete;
    OneBlasThread &operator=(const OneBlasThread &) = delete;

  private:
    int saved_;
};

void Factorisation::run() {
    const int32_t nphase = stat_fac::nphase;
    threads_ = solver_threads();
    const OneBlasThread blas(threads_ > 1);
    if (threads_ > 1) syrk_k_slice(); // its probe, before any team starts
    lpos_.allocate(n_ > 0 ? n_ : 0);
    next_.allocate(n_ > 0 ? n_ : 0);
    prev_.allocate(n_ > 0 ? n_ : 0);
    colmax_.assign(static_cast<std::size_t>(n_ > 0 ? n_ : 0), 0.0);
    for (int32_t i = 1; i <= n_; ++i) kp_(i) = std::abs(kp_(i));
    bottom_i_ = icur_;
    top_i_ = icur_ - 1;
    bottom_r_ = rcur_;
    top_r_ = rcur_ - 1;
    klptn_(1) = 1;
    kaptn_(1) = 1;
    int32_t fnode = 1;
    int32_t cr = 1, ci = 1, block = 1;

    for (int32_t k = 1; k <= nphase; ++k) {
        const int32_t npiv = std::abs(kne_(k));
        if (io_ && kne_(k) < 0) {
            flush_block(block, kaptn_(k) - 1, klptn_(k) - 1, vbaval_, kbicn_, cr, ci);
            klptn_(k) = 1;
            kaptn_(k) = 1;
            ++block;
        }
        if (!front(k, npiv, fnode)) return;
        fnode += npiv;
    }

    if (io_) {
        flush_block(block, kaptn_(nphase + 1) - 1, klptn_(nphase + 1) - 1, vbaval_, kbicn_, cr, ci);
        int64_t total = 0;
        for (int32_t r = 1; r < cr; ++r) total += rec_param::lrec.nv_r(r);
        stat_fac::totfac = total;
    } else {
        stat_fac::totfac = kaptn_(nphase + 1) - 1;
    }
    if (fnode != n_ + 1)
        stop_at_once({" ATTENTION : NOMBRE DE PIVOTS INSUFFISANTS",
                      free_format_line("FNODE-1=", {fnode - 1}) + free_format_line("N=", {n_})});
    report_null_pivots(nnull_total_);
}

} // namespace

void report_null_pivots(int64_t count) {
    // Null pivots are the equations of inactive parts of the model: normal,
    // but worth one line when the module prints.
    if (esexe.mexe > 0 && count > 0 && esexe.listing_unit != 0)
        fwrite(esexe.listing_unit, "(1X,'ATTENTION :',I10,' PIVOT(S) NUL(S) IGNORE(S) (SOLUTION 0)')", count);
}

void fac_multi(int32_t n, FView<int32_t> kbicn, FView<double> vbaval, FView<int32_t> knb, FView<int64_t> klptn,
               FView<int64_t> kaptn, int64_t &icur, int64_t &rcur, FView<int32_t> kna, FView<int32_t> kne,
               FView<int32_t> kp, FView<int32_t> kp1) {
    Factorisation(false, n, kbicn, vbaval, knb, klptn, kaptn, icur, rcur, kna, kne, kp, kp1).run();
}

void fac_multi_io(int32_t n, FView<int32_t> kbicn, FView<double> vbaval, FView<int32_t> knb, FView<int64_t> klptn,
                  FView<int64_t> kaptn, int64_t &icur, int64_t &rcur, FView<int32_t> kna, FView<int32_t> kne,
                  FView<int32_t> kp, FView<int32_t> kp1) {
    Factorisation(true, n, kbicn, vbaval, knb, klptn, kaptn, icur, rcur, kna, kne, kp, kp1).run();
}

} // namespace voran
