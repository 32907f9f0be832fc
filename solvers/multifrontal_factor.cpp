#include "solvers/multifrontal_factor.hpp"

#include "fe/blas_kernels.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/thread_counts.hpp"
#include "records/kernel.hpp"
#include "records/solvers.hpp"
#include "solvers/dense_tiles.hpp"
#include "solvers/elimination_tree.hpp"
#include "solvers/factor_reuse.hpp"
#include "solvers/factor_files.hpp"
#include "solvers/pattern_graphs.hpp"

#include <omp.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>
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

namespace {
// Links x into the list sorted by key, walking from finger, which stops at
// the entry after x (0: x went last).
void insert_sorted(FView<int32_t> key, int32_t &finger, FView<int32_t> next, int32_t &head, FView<int32_t> prev,
                   int32_t &count, int32_t x) {
    const int32_t kx = key(x);
    while (finger != 0 && key(finger) < kx) finger = next(finger);
    if (finger == 0)
        append(head, next, prev, x);
    else
        insert_before(head, next, prev, finger, x);
    ++count;
}
} // namespace

void mulc2(FView<int32_t> key, int32_t &finger, FView<int32_t> next, int32_t &head, FView<int32_t> prev,
           int32_t &count, int32_t x) {
    insert_sorted(key, finger, next, head, prev, count, x);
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

void move_reals_up(double *v, int64_t from, int64_t to, int64_t len, int threads) {
    const int64_t shift = to - from;
    if (len <= 0 || shift == 0) return;
    if (shift < 0) {
        std::memmove(v + to, v + from, static_cast<std::size_t>(len) * sizeof(double));
        return;
    }
    // From the top down, by stretches of at most `shift` values: a stretch's
    // place lies above every value not yet moved, and apart from its own.
    // A stretch of 4 MB or more is copied on the team.
    for (int64_t hi = len; hi > 0;) {
        const int64_t lo = std::max<int64_t>(0, hi - shift);
        const auto bytes = static_cast<std::size_t>(hi - lo) * sizeof(double);
        copy_on_team(bytes >= (std::size_t{4} << 20) ? threads : 1, {{v + to + lo, v + from + lo, bytes}});
        hi = lo;
    }
}

// ---------------------------------------------------------------------------
// The factorisation
// ---------------------------------------------------------------------------

namespace {

constexpr int panel = 64;

// A pivot is refused at or below 2^-51 x the order of its front x (|a| +
// the sum of the squares taken from a), a its assembled diagonal term: the
// rounding that the elimination of a vanishing pivot leaves stays below it,
// whatever the units of the model, and the pivots of a well-posed model
// stay far above it.  The skyline judges its pivots so, the front's order
// standing for the column's height.
constexpr double kPivotLimit = 0x1p-51;

// What the factorisation judges each equation's pivot against, from the
// assembled matrix: whether a term that is not zero couples the equation
// (its column or its row), and its diagonal term.  An equation that nothing
// couples is a null pivot, whatever the size of the other equations.
struct PivotScales {
    std::vector<char> coupled;
    std::vector<double> diagonal;
};

[[noreturn]] void mulb_stop(std::initializer_list<std::string> lines) {
    // A plain stop of the solver, but with a status code: scripts must be
    // able to tell a run that ran out of work space from a normal end.
    stop_at_once(std::vector<std::string>(lines), 9999);
}

// A front that a worker thread cannot finish (a pivot to refuse, a space or
// structure error): the worker gives its subtree up and the calling thread
// factorises it again on the one-thread path, which stops as it always did.
struct WorkerFailure {};

// Index lists and work lists of one thread.
// A child's contribution block on the stack: its rows' local positions in
// the parent (l[1..m]) and its packed lower triangle.
// run[b]: the last row of the run of consecutive local positions that row
// b starts or continues (l[b..run[b]] = l[b], l[b] + 1, ...).
struct ChildBlock {
    const int32_t *l;
    const double *w;
    int32_t m;
    const int32_t *run;
};

struct Scratch {
    FArray<int32_t> lpos, next, prev;
    std::vector<ChildBlock> children;
    std::vector<int32_t> runs; // the children's run ends, one after another
    std::vector<int32_t> fresh; // rows of the original columns new to a front
    // Per column of a front built column by column: its original entries
    // and the pieces (child, column of the child's block) that go to it.
    std::vector<int64_t> orig_first, piece_first, piece_next;
    std::vector<int32_t> orig_count;
    std::vector<std::pair<int32_t, int32_t>> pieces;
    std::vector<CopyRange> copies; // the records a subtree taken back copies in
    void allocate(int32_t n) {
        lpos.allocate(n > 0 ? n : 0);
        next.allocate(n > 0 ? n : 0);
        prev.allocate(n > 0 ? n : 0);
    }
};

// A subtree of the assembly tree (the fronts k0..k1 of the post-order, k1
// its root) factorised by a worker thread in work arrays of its own; what
// the calling thread needs to place it afterwards.
struct Subtree {
    int32_t k0 = 0, k1 = 0, fnode0 = 0;
    int64_t orig = 0, orig_off = 0; // its original entries, from icur/rcur on
    int64_t size_i = 0, size_r = 0; // its work arrays (one-thread peak)
    double cost = 0.0;
    // Results: record offsets from 1 of fronts k0..k1 + 1, the root's
    // contribution entry, the null pivots, a failure.
    std::vector<int64_t> lp, ap;
    std::vector<int32_t> cb_i, rec_i; // rec_i: the integer records
    int64_t park = 0, cb_len_r = 0; // the root's block, parked in vbaval
    int64_t nnull = 0;
    bool failed = false;
};

int32_t subtrees_of_last_run = 0;

// The assembly tree for the planning of the subtrees, and per front k =
// 1..nphase: pivots, order, original entries (and the offset of the first
// from icur/rcur), first pivot, the cost of the subtree rooted at k (sum
// over its fronts of npiv j^2) and its one-thread peak (-1 until computed),
// the last front of the block k begins (out of core: a block of records; in
// memory the whole tree).
struct FrontSizes {
    AssemblyTree tree;
    std::vector<int32_t> npiv, order, fnode, block_end;
    std::vector<int64_t> orig, orig_off, space_i, space_r;
    std::vector<double> cost;
};

// The arrays of the worker threads, kept from one block of subtrees to the
// next (each only grows).
struct WorkerArrays {
    std::vector<Scratch> scratch;
    std::vector<ArrayStorage<int32_t>> ints;
    std::vector<ArrayStorage<double>> reals;
};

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
    int32_t next_fronts(int32_t k, int32_t &fnode);
    void take_back(int32_t k0, int32_t r, int32_t &fnode);
    void push_block(const int32_t *ints, int64_t ci, const double *reals, int64_t cr, int64_t low_i, int64_t low_r);
    [[noreturn]] void fail(std::initializer_list<std::string> lines) {
        if (worker_) throw WorkerFailure{};
        mulb_stop(lines);
    }
    bool measure_tree();
    // later: a plan after the walk's pages are mapped.
    std::vector<Subtree> plan_subtrees(int32_t kb, int32_t ke, bool later);
    bool fits(const std::vector<Subtree> &subs, int32_t kb, int32_t ke,
              const std::vector<std::pair<int64_t, int64_t>> &stack0) const;
    bool factorise_subtrees(std::vector<Subtree> &subs);
    void run_subtree(Subtree &s, FView<int32_t> ki, FView<double> vr, Scratch &scratch);
    void place_subtree(const Subtree &s);
    void move_integer_stack();
    void move_real_stack();
    void measure_pivot_scales();
    int32_t set_null_pivots_aside(int32_t k, int32_t npiv, int32_t j, double *f);
    int32_t factor_diagonal_block(double *f, int32_t j, const int32_t *equations, int32_t pstart, int32_t pend,
                                  double &bad) const;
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
    bool worker_ = false;
    PivotScales own_scales_;
    const PivotScales *scales_ = &own_scales_; // the calling thread's, in a worker
    Scratch own_;
    Scratch *scratch_ = &own_;
    int64_t bottom_i_ = 0, top_i_ = 0, bottom_r_ = 0, top_r_ = 0;
    int64_t nnull_total_ = 0;
    // End of the real records that worker threads wrote for subtrees not
    // yet placed: the fronts of the calling thread keep their frontal matrix
    // and the real stack above it.
    int64_t floor_r_ = 0;
    // Sum of the largest contribution blocks of the subtrees' roots.
    int64_t parked(const std::vector<Subtree> &subs) const;
    // Record places of the fronts of the current block of subtrees if none
    // has null pivots (the largest record of each front), from 1 at the
    // block's first front.
    std::vector<int64_t> res_i_, res_r_;
    int64_t icur0_ = 0, rcur0_ = 0; // the block's original columns' first places
    FrontSizes front_sizes;
    WorkerArrays workers_;
    // The pieces of the last run taken back (in memory only).
    FactorReuse *reuse_ = nullptr;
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
    if (len > 0 && dest != bottom_r_) move_reals_up(vbaval_.data() - vbaval_.lower(), bottom_r_, dest, len, threads_);
    top_r_ = rcur_ - 1;
    bottom_r_ = rcur_ - len;
}

// Pivot policy: 3 and kTangentPivots silent abandon, 2 message and abandon,
// otherwise message and end of the run.  Policy 4 (an indefinite matrix
// whose sign the caller does not test) is taken as 2: a Cholesky factor has
// no negative pivot to pass.  Returns true when the factorisation is
// abandoned.
bool Factorisation::pivot_failed(int32_t k, int32_t c, double d) {
    if (worker_) throw WorkerFailure{};
    const int32_t eq = kbicn_(klptn_(k) + 1 + c);
    const int32_t policy = types::gerpiv;
    const bool silent = policy == 3 || policy == types::kTangentPivots;
    if (!silent) msg100(d, eq);
    if (policy != 2 && policy != 4 && !silent) gsterr(io_ ? "FAC_MULTI_IO" : "FAC_MULTI", 100, 0);
    types::gerpiv = -2;
    return true;
}

// The coupling and the diagonal term of every equation, from the original
// columns (from icur_ on, in elimination order): one pass over the
// assembled terms.
void Factorisation::measure_pivot_scales() {
    PivotScales &p = own_scales_;
    p.coupled.assign(static_cast<std::size_t>(n_) + 1, 0);
    p.diagonal.assign(static_cast<std::size_t>(n_) + 1, 0.0);
    int64_t q = icur_;
    const double *value = vbaval_.data() - vbaval_.lower() + (rcur_ - icur_);
    for (int32_t pos = 1; pos <= n_; ++pos) {
        const int32_t e = kp_(pos);
        for (int64_t qe = q + knb_(e); q < qe; ++q) {
            const int32_t r = kbicn_(q);
            const double x = value[q];
            if (x == 0.0) continue;
            p.coupled[static_cast<std::size_t>(r)] = p.coupled[static_cast<std::size_t>(e)] = 1;
            if (r == e) p.diagonal[static_cast<std::size_t>(e)] += x;
        }
    }
}

// Sets the null pivots aside, at the end of the pivot block, and returns
// the number npe of the others.  F(r, c) = f[(c - 1) j + r - 1].  A null
// pivot is an equation that nothing couples: its column of F is zero, and
// no load can have a solution there.  Every other pivot is judged by
// factor_diagonal_block against its own terms, a column that cancelled to
// nothing included.
int32_t Factorisation::set_null_pivots_aside(int32_t k, int32_t npiv, int32_t j, double *f) {
    const int one = 1, jj = j;
    auto at = [f, j](int64_t r, int64_t c) { return f + (c - 1) * j + (r - 1); };

    const int64_t rec = klptn_(k) + 1;
    auto is_null = [&](int32_t v) { return scales_->coupled[static_cast<std::size_t>(kbicn_(rec + v))] == 0; };
    bool any_null = false;
    for (int32_t v = 1; v <= npiv && !any_null; ++v) any_null = is_null(v);

    // 1. With null pivots F is made symmetric (row c := column c below the
    // diagonal), for the swaps of rows and columns below.  Otherwise only
    // the diagonal block of each panel is read above the diagonal, and it is
    // copied when its panel starts.
    if (any_null)
        for (int32_t c = 1; c < j; ++c) {
            const int len = j - c;
            dcopy_(&len, at(c + 1, c), &one, at(c, c + 1), &jj);
        }

    // 2. Null pivots go to the end of the pivot block (the equation at v is
    // still the one built there: the exchanges reach only places above v).
    int32_t lastnn = 0, nnull = 0;
    for (int32_t v = npiv; v >= 1 && any_null; --v) {
        const bool null = is_null(v);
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
    nnull_total_ += nnull;
    return npiv - nnull;
}

// Column by column only on the rows of the panel's diagonal block
// (rank-one updates keep both of its triangles current, row c being the
// unscaled copy of column c); the rows below the panel follow in one
// level-3 solve, L21 = F21 L11^-T, instead of a rank-one update per column
// over the whole front height.  The block's upper triangle is first copied
// from its lower one.  Returns the first column whose pivot is refused (its
// value in `bad`), else 0: a pivot at or below its limit (kPivotLimit), or
// not a number.  equations[c]: the equation at local position c.
int32_t Factorisation::factor_diagonal_block(double *f, int32_t j, const int32_t *equations, int32_t pstart,
                                             int32_t pend, double &bad) const {
    const int one = 1, jj = j;
    auto at = [f, j](int64_t r, int64_t c) { return f + (c - 1) * j + (r - 1); };
    for (int32_t c = pstart; c < pend; ++c) {
            const int len = pend - c;
            dcopy_(&len, at(c + 1, c), &one, at(c, c + 1), &jj);
        }
    for (int32_t c = pstart; c <= pend; ++c) {
        const double d = *at(c, c);
        const double a = scales_->diagonal[static_cast<std::size_t>(equations[c])];
        // For a Cholesky factor every term taken from a is a square: their
        // sum is a - d.
        if (!(d > kPivotLimit * static_cast<double>(j) * (std::fabs(a) + std::fabs(a - d)))) {
            bad = d;
            return c;
        }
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
    return 0;
}

bool Factorisation::front(int32_t k, int32_t npiv, int32_t fnode) {
    FView<int32_t> next = scratch_->next.view(), prev = scratch_->prev.view(), lpos = scratch_->lpos.view();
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
                fail({" ERREUR DANS MULB : PAS DE COLONNE ORIGINALE A ASSEMBLER",
                           free_format_line("IPHASE=", {k}), free_format_line("NPHASE=", {stat_fac::nphase})});
            // The first row starts the list; the column's others follow below.
            head = kbicn_(ic);
            prev(head) = head;
            next(head) = 0;
            count = 1;
            finger = head;
        }
        // The rows not yet in the list (marked -1 while pending), in the
        // order of their keys, go in with one walk of the finger: the list
        // is the one that inserting them one by one from its head gives.
        std::vector<int32_t> &fresh = scratch_->fresh;
        fresh.clear();
        for (int32_t p = p0; p <= last; ++p) {
            const int32_t nb = knb_(kp_(p));
            for (int64_t t = 0; t < nb; ++t) {
                const int32_t r = kbicn_(ic + t);
                if (prev(r) == 0) {
                    prev(r) = -1;
                    fresh.push_back(r);
                }
            }
            ic += nb;
        }
        if (!fresh.empty()) {
            std::sort(fresh.begin(), fresh.end(), [this](int32_t a, int32_t b) { return kp1_(a) < kp1_(b); });
            finger = head;
            for (const int32_t x : fresh) insert_sorted(kp1_, finger, next, head, prev, count, x);
        }
    }

    // 3.
    if (head == 0)
        fail({" ERREUR DANS MULB : FRONT VIDE", free_format_line("IPHASE=", {k}),
                   free_format_line("NPHASE=", {stat_fac::nphase})});

    // 4. Provisional record: two words 0, then the j equations.
    const int32_t j = count;
    const int64_t lp = klptn_(k);
    const int64_t low_i = lp + j + 1;
    if (!(low_i < bottom_i_)) {
        if (stat_fac::cmp_data == 1) move_integer_stack();
        if (!(low_i < bottom_i_)) fail({" ESPACE INSUFFISANT (ENTIERS)"});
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
    const int64_t fstart =
        std::max(kaptn_(k) + static_cast<int64_t>(npiv) * (npiv + 1) / 2 + npiv * ncb, floor_r_ + 1);
    const int64_t fend = fstart + static_cast<int64_t>(j) * j - 1;
    if (!(fend < bottom_r_)) {
        move_real_stack();
        if (!(fend < bottom_r_)) fail({" ESPACE INSUFFISANT (REELS)"});
    }
    double *f = F(fstart);
    auto at = [f, j](int64_t r, int64_t c) -> double & { return f[(c - 1) * j + (r - 1)]; };

    // 6.-9. F = the original values of the pivots' columns, then the
    // children's contribution blocks, one child after another, on a cleared
    // lower triangle: every entry receives its terms in that order.  A large
    // front on the team builds F by ranges of columns, otherwise column by
    // column, each column cleared and given its terms while it is in the
    // cache.
    const int team = j >= team_thresholds.order ? threads_ : 1;

    // 7. Children's entries in local positions.
    {
        int64_t q = bottom_i_;
        for (int32_t c = 1; c <= nchild; ++c) {
            const int32_t m = kbicn_(q);
            for (int64_t t = 1; t <= m; ++t) kbicn_(q + t) = lpos(kbicn_(q + t));
            q += m + 1;
        }
    }

    // Column a of a child's block goes to column l[a] of F, a different one
    // for each a.
    int32_t maxm = 0;
    std::vector<ChildBlock> &kids = scratch_->children;
    {
        std::vector<int32_t> &runs = scratch_->runs;
        kids.clear();
        int64_t q = bottom_i_;
        int64_t r = bottom_r_;
        int64_t rows = 0;
        const double *v = vbaval_.data() - vbaval_.lower();
        for (int32_t c = 1; c <= nchild; ++c) {
            const int32_t m = kbicn_(q);
            maxm = std::max(maxm, m);
            kids.push_back({kbicn_.data() - kbicn_.lower() + q, v + r, m, nullptr});
            rows += m + 1;
            r += int64_t(m) * (m + 1) / 2;
            q += m + 1;
        }
        bottom_i_ = q;
        bottom_r_ = r;
        // The runs of consecutive rows: a run goes into F as one contiguous
        // piece of a column.
        runs.resize(static_cast<std::size_t>(rows));
        int32_t *end = runs.data();
        for (ChildBlock &ch : kids) {
            ch.run = end;
            for (int32_t b = ch.m; b >= 1; --b) end[b] = b < ch.m && ch.l[b + 1] == ch.l[b] + 1 ? end[b + 1] : b;
            end += ch.m + 1;
        }
    }
    auto add = [&at](const ChildBlock &ch, int32_t a) {
        double *col = &at(1, ch.l[a]);
        const double *w = ch.w + (int64_t(a) - 1) * ch.m - (int64_t(a) - 1) * (a - 2) / 2 - a;
        for (int32_t b = a; b <= ch.m;) {
            const int32_t e = ch.run[b];
            double *to = col + (ch.l[b] - 1 - b);
#pragma omp simd
            for (int32_t t = b; t <= e; ++t) to[t] += w[t];
            b = e + 1;
        }
    };

    // The original entries of each column (from icur_ on).
    Scratch &w = *scratch_;
    w.orig_first.assign(static_cast<std::size_t>(j) + 1, 0);
    w.orig_count.assign(static_cast<std::size_t>(j) + 1, 0);
    int64_t ic = icur_;
    for (int32_t p = fnode; p <= last; ++p) {
        const int32_t e = kp_(p);
        const auto c = static_cast<std::size_t>(lpos(e));
        w.orig_first[c] = ic;
        w.orig_count[c] = knb_(e);
        ic += knb_(e);
    }
    const double *orig = vbaval_.data() - vbaval_.lower() + (rcur_ - icur_);
    auto clear_and_add_original = [&](int32_t c) {
        const auto cc = static_cast<std::size_t>(c);
        double *col = &at(1, c);
        std::memset(col + (c - 1), 0, sizeof(double) * static_cast<std::size_t>(j - c + 1));
        for (int64_t q = w.orig_first[cc], qe = q + w.orig_count[cc]; q < qe; ++q) col[lpos(kbicn_(q)) - 1] += orig[q];
    };

    if (team > 1) {
        // 6.-9. By ranges of F's columns, each range cleared, given its
        // original values, then taking from every child in turn the
        // columns that fall in it.
        constexpr int32_t width = 64;
        const int32_t ranges = (j + width - 1) / width;
#pragma omp parallel for num_threads(team) schedule(dynamic, 1)
        for (int32_t g = 0; g < ranges; ++g) {
            const int32_t c0 = g * width + 1, c1 = std::min(c0 + width - 1, j);
            for (int32_t c = c0; c <= c1; ++c) clear_and_add_original(c);
            for (const ChildBlock &ch : kids)
                for (int32_t a = 1; a <= ch.m; ++a)
                    if (ch.l[a] >= c0 && ch.l[a] <= c1) add(ch, a);
        }
    } else {
        // The children's columns that go to each column of F, in the
        // children's order.
        w.piece_first.assign(static_cast<std::size_t>(j) + 2, 0);
        int64_t pieces = 0;
        for (const ChildBlock &ch : kids) {
            for (int32_t a = 1; a <= ch.m; ++a) ++w.piece_first[static_cast<std::size_t>(ch.l[a]) + 1];
            pieces += ch.m;
        }
        for (int32_t c = 1; c <= j; ++c) w.piece_first[static_cast<std::size_t>(c) + 1] += w.piece_first[c];
        w.pieces.resize(static_cast<std::size_t>(pieces));
        w.piece_next.assign(w.piece_first.begin(), w.piece_first.end());
        for (std::size_t ch = 0; ch < kids.size(); ++ch)
            for (int32_t a = 1; a <= kids[ch].m; ++a)
                w.pieces[static_cast<std::size_t>(w.piece_next[static_cast<std::size_t>(kids[ch].l[a])]++)] = {
                    static_cast<int32_t>(ch), a};

        for (int32_t c = 1; c <= j; ++c) {
            const auto cc = static_cast<std::size_t>(c);
            clear_and_add_original(c);
            for (int64_t t = w.piece_first[cc]; t < w.piece_first[cc + 1]; ++t) {
                const auto &pc = w.pieces[static_cast<std::size_t>(t)];
                add(kids[static_cast<std::size_t>(pc.first)], pc.second);
            }
        }
    }
    rcur_ += ic - icur_;
    icur_ = ic;

    // 10. Re-anchor empty stacks just below the advanced cursors.
    if (bottom_r_ > top_r_) {
        bottom_r_ = rcur_;
        top_r_ = rcur_ - 1;
    }
    if (bottom_i_ > top_i_ && stat_fac::cmp_data == 1) {
        bottom_i_ = icur_;
        top_i_ = icur_ - 1;
    }

    const int32_t npe = set_null_pivots_aside(k, npiv, j, f);

    // 11. Integer entry for the parent.
    const bool empty_entry = npe == 0 && maxm == 0;
    const int64_t len_i = empty_entry ? 1 : ncb + 1;
    if (!(bottom_i_ - len_i > low_i)) {
        if (stat_fac::cmp_data == 1) move_integer_stack();
        if (!(bottom_i_ - len_i > low_i)) fail({" ESPACE INSUFFISANT (ENTIERS2)"});
    }
    bottom_i_ -= len_i;
    if (empty_entry) {
        kbicn_(bottom_i_) = 0;
    } else {
        kbicn_(bottom_i_) = static_cast<int32_t>(ncb);
        for (int64_t t = 1; t <= ncb; ++t) kbicn_(bottom_i_ + t) = kbicn_(lp + 1 + npiv + t);
    }

    // 12. Real entry, below the stack, which may move up (F does not).
    const int64_t s = empty_entry ? 0 : ncb * (ncb + 1) / 2;
    if (!(fend < bottom_r_ - s)) {
        move_real_stack();
        if (!(fend < bottom_r_ - s)) fail({" ESPACE INSUFFISANT (REELS2)"});
    }
    bottom_r_ -= s;
    double *entry = vbaval_.data() + (bottom_r_ - vbaval_.lower());

    // Dense elimination of columns 1..npe, with the contribution block's
    // update when it is large enough for level-3 calls (a symmetric
    // product of rank npe: the BLAS packs the rows of L21 once per call, not
    // once per tile).  The factor record (L11 packed by columns, then L21
    // without the null rows) and the stack entry receive each part as soon
    // as it is final, while it is in the cache.
    const bool update_by_tiles = s > 0 && ncb >= panel && npe > 0;
    double *record = vbaval_.data() + (kaptn_(k) - vbaval_.lower());
    double *below = record + int64_t(npe) * (npe + 1) / 2;
    int32_t bad_c = 0;
    double bad_d = 0.0;
    FrontTileCalls calls;
    calls.diagonal = [&](int pstart, int pend) {
        bad_c = factor_diagonal_block(f, j, &kbicn_(lp + 1), pstart, pend, bad_d);
        return bad_c == 0;
    };
    calls.update = update_by_tiles;
    calls.update_done = [&](int r0, int c0, int h, int w) {
        for (int64_t i = c0; i < c0 + w; ++i) {
            const int64_t r = std::max<int64_t>(r0, i); // column i's first row in the call
            std::memcpy(entry + i * ncb - i * (i - 1) / 2 + (r - i), &at(npiv + 1 + r, npiv + 1 + i),
                        static_cast<std::size_t>(r0 + h - r) * sizeof(double));
        }
    };
    calls.pivots_done = [&] {
        for (int64_t i = 0; i < npe; ++i) // i: the columns before column i + 1
            std::memcpy(record + i * npe - i * (i - 1) / 2, &at(i + 1, i + 1),
                        static_cast<std::size_t>(npe - i) * sizeof(double));
    };
    calls.rows_done = [&](int r0, int h) {
        for (int64_t i = 0; i < npe; ++i)
            std::memcpy(below + i * ncb + r0, &at(npiv + 1 + r0, i + 1), static_cast<std::size_t>(h) * sizeof(double));
    };
    if (!tiled_front(threads_, j, npe, npiv, panel, f, calls) && pivot_failed(k, bad_c, bad_d)) return false;

    // Contribution block of a few rows, or with no pivot eliminated.
    if (s > 0 && ncb > 0 && !update_by_tiles) {
        double *dest = entry;
        if (npe > 0) {
            for (int32_t c = npiv + 1; c <= j; ++c)
                for (int32_t r = c; r <= j; ++r) {
                    double sum = 0.0;
                    for (int32_t t = 1; t <= npe; ++t) sum += at(r, t) * at(c, t);
                    *dest++ = at(r, c) - sum;
                }
        } else {
            each_tile(
                team, static_cast<int>(ncb),
                [&](int64_t i) { // i: the columns before column npiv + 1 + i in the block
                    const int32_t c = static_cast<int32_t>(npiv + 1 + i);
                    std::memcpy(dest + i * ncb - i * (i - 1) / 2, &at(c, c),
                                static_cast<std::size_t>(j - c + 1) * sizeof(double));
                },
                16);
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

// Front k, or the subtree taken back from the last run that starts at k:
// returns the last front done, 0 when the factorisation is abandoned.
int32_t Factorisation::next_fronts(int32_t k, int32_t &fnode) {
    if (reuse_ != nullptr)
        if (const int32_t r = reuse_->taken_back_from(k)) {
            take_back(k, r, fnode);
            return r;
        }
    const int32_t npiv = std::abs(kne_(k));
    if (!front(k, npiv, fnode)) return 0;
    fnode += npiv;
    if (reuse_ != nullptr && reuse_->keeps_block_of(k))
        reuse_->keep_block(k, &kbicn_(bottom_i_), vbaval_.data() + (bottom_r_ - vbaval_.lower()));
    return k;
}

// The contribution entry of a subtree's root onto the stacks, above the
// records that end at low_i and low_r, as its front leaves it.
void Factorisation::push_block(const int32_t *ints, int64_t ci, const double *reals, int64_t cr, int64_t low_i,
                               int64_t low_r) {
    if (!(bottom_i_ - ci > low_i)) {
        if (stat_fac::cmp_data == 1) move_integer_stack();
        if (!(bottom_i_ - ci > low_i)) fail({" ESPACE INSUFFISANT (ENTIERS2)"});
    }
    if (!(bottom_r_ - cr > low_r)) {
        move_real_stack();
        if (!(bottom_r_ - cr > low_r)) fail({" ESPACE INSUFFISANT (REELS2)"});
    }
    bottom_i_ -= ci;
    std::memcpy(kbicn_.data() + (bottom_i_ - kbicn_.lower()), ints, static_cast<std::size_t>(ci) * sizeof(int32_t));
    bottom_r_ -= cr;
    if (cr > 0)
        std::memcpy(vbaval_.data() + (bottom_r_ - vbaval_.lower()), reals,
                    static_cast<std::size_t>(cr) * sizeof(double));
}

// Fronts k0..r, whose subtree met the original entries of the last run,
// take back its records, null pivots and root's block: the block goes onto
// the stacks above the records first (they move up to the original columns
// that the subtree leaves consumed), then the records are copied in.
void Factorisation::take_back(int32_t k0, int32_t r, int32_t &fnode) {
    int64_t orig = 0;
    for (int32_t k = k0; k <= r; ++k) {
        const FactorReuse::Front &f = reuse_->front(k);
        klptn_(k + 1) = klptn_(k) + static_cast<int64_t>(f.ints.size());
        kaptn_(k + 1) = kaptn_(k) + static_cast<int64_t>(f.reals.size());
        orig += reuse_->originals_of(k);
        fnode += std::abs(kne_(k));
    }
    icur_ += orig;
    rcur_ += orig;
    const FactorReuse::Front &root = reuse_->front(r);
    push_block(root.block_ints.data(), static_cast<int64_t>(root.block_ints.size()), root.block_reals.data(),
               static_cast<int64_t>(root.block_reals.size()), klptn_(r + 1) - 1,
               std::max(kaptn_(r + 1) - 1, floor_r_));
    // A large subtree is copied on the team.
    const int team = !worker_ && kaptn_(r + 1) - kaptn_(k0) >= (int64_t{1} << 20) ? threads_ : 1;
    std::vector<CopyRange> &copies = scratch_->copies;
    copies.clear();
    for (int32_t k = k0; k <= r; ++k) {
        const FactorReuse::Front &f = reuse_->front(k);
        copies.push_back(
            {kbicn_.data() + (klptn_(k) - kbicn_.lower()), f.ints.data(), f.ints.size() * sizeof(int32_t)});
        copies.push_back(
            {vbaval_.data() + (kaptn_(k) - vbaval_.lower()), f.reals.data(), f.reals.size() * sizeof(double)});
    }
    copy_on_team(team, copies);
    for (int32_t k = k0; k <= r; ++k) {
        const FactorReuse::Front &f = reuse_->front(k);
        for (const int32_t g : f.null_pivots) kp_(kp1_(g)) = -g;
        nnull_total_ += static_cast<int64_t>(f.null_pivots.size());
    }
    reuse_->mark_taken_back(k0, r);
}

// Maps the pages of a work array on the team, 32 MB a task, leaving their
// contents as they are.  Pages come mapped on first touch, one fault at a
// time on the thread that touches them: without this the walk's own fronts,
// records and stack would take the faults of most of the work space on the
// calling thread, which a virtual machine makes slow.  A system without the
// call simply maps them later.
template <class T> void map_pages_on_team(FView<T> a, int threads) {
#ifdef MADV_POPULATE_WRITE
    constexpr int64_t chunk_bytes = int64_t{32} << 20;
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<uintptr_t>(a.data()) & ~(page - 1);
    const auto end = reinterpret_cast<uintptr_t>(a.data() + a.size());
    const int64_t chunks = static_cast<int64_t>((end - start + chunk_bytes - 1) / chunk_bytes);
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
    for (int64_t q = 0; q < chunks; ++q) {
        const uintptr_t from = start + static_cast<uintptr_t>(q) * chunk_bytes;
        const uintptr_t to = std::min<uintptr_t>(from + chunk_bytes, end);
        madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
    }
#else
    (void)a;
    (void)threads;
#endif
}

// ---------------------------------------------------------------------------
// Subtrees on worker threads
//
// The subtrees low in the assembly tree are factorised side by side before
// the calling thread walks the tree (out of core: those inside a block of
// records, when the walk reaches the block): each worker runs the
// one-thread code on work arrays of its own (the subtree's original columns,
// its records, frontal matrices and stack of contribution blocks, sized by
// the subtree's one-thread peak), then copies the real records to the places
// they have in the one-thread run if no front before has null pivots, parks
// the root's contribution block above the records of all subtrees, and
// keeps the integer records (small; their place in kbicn may still hold
// original columns).  The walk then places each subtree where the
// one-thread run reaches it: the real records move down by the space that
// earlier null pivots left unused, the integer records are copied in, the
// root's block goes from its park onto the stack.  The fronts of the walk
// keep their frontal matrix and the real stack above the records and parks
// of the subtrees not yet placed; the subtrees are chosen so that this fits
// in the work arrays (checked beforehand, front by front) and that records
// and parks stay below the original columns.
// ---------------------------------------------------------------------------

// The one-thread peak of fronts k0..k1 alone (the space estimate of the
// symbolic analysis, restricted to them), original columns included.
void subtree_space(const std::vector<int32_t> &npiv, const std::vector<int32_t> &order,
                   const std::vector<int64_t> &orig, FView<int32_t> kna, int32_t k0, int32_t k1, int64_t &size_i,
                   int64_t &size_r) {
    const int64_t cmp = stat_fac::cmp_data;
    int64_t total = 0;
    for (int32_t k = k0; k <= k1; ++k) total += orig[k];
    std::vector<std::pair<int64_t, int64_t>> stack;
    int64_t sr = 0, si = 0, cons = 0, fr = 0, fi = 0;
    size_i = size_r = 0;
    for (int32_t k = k0; k <= k1; ++k) {
        const int64_t p = npiv[k], j = order[k], ncb = j - p;
        int64_t pr = 0, pi = 0;
        for (int32_t c = 1; c <= kna(k); ++c) {
            pr += stack.back().second;
            pi += stack.back().first;
            stack.pop_back();
        }
        const int64_t cbr = ncb * (ncb + 1) / 2, cbi = ncb + 1;
        int64_t before = total + sr - cons;
        sr = sr - pr + cbr;
        fr += ncb * p + p * (p + 1) / 2;
        int64_t after = total + sr - cons - orig[k];
        size_r = std::max(size_r, std::max(before, after) + j * j + fr);
        before = total + si - cmp * cons;
        si = si - pi + cbi;
        cons += orig[k];
        fi += j + 2;
        after = total + si - cmp * cons;
        size_i = std::max(size_i, std::max(before, after) + fi);
        stack.emplace_back(cbi, cbr);
    }
    // A few places of margin against the strict comparisons of the stacks.
    size_i += 4;
    size_r += 4;
}

int64_t Factorisation::parked(const std::vector<Subtree> &subs) const {
    int64_t total = 0;
    for (const Subtree &s : subs) {
        const int64_t ncb = front_sizes.order[s.k1] - front_sizes.npiv[s.k1];
        total += ncb * (ncb + 1) / 2;
    }
    return total;
}

// Checks, front by front with the largest records, that the walk from front
// kb to ke fits above the records and parks of the subtrees not yet placed,
// from the state it has now: original columns from icur/rcur on, the
// contribution blocks stack0 (integers, reals; the last on top) below them.
// The stack is taken where its moves put it, just below the original
// columns (integers: below their first place without compaction).
bool Factorisation::fits(const std::vector<Subtree> &subs, int32_t kb, int32_t ke,
                         const std::vector<std::pair<int64_t, int64_t>> &stack0) const {
    if (subs.empty()) return true;
    const bool cmp = stat_fac::cmp_data == 1;
    const auto &npiv = front_sizes.npiv;
    const auto &order = front_sizes.order;
    const auto &orig = front_sizes.orig;
    // The workers' real records, then the roots' blocks parked above them,
    // stay below the original columns.
    const int64_t end_r = res_r_[subs.back().k1 + 1] - 1 + parked(subs);
    if (!(end_r < rcur_)) return false;
    const int64_t fixed_top_i = top_i_ + 1;
    int64_t ic = icur_, rc = rcur_, si = 0, sr = 0;
    std::vector<std::pair<int64_t, int64_t>> stack = stack0;
    for (const auto &e : stack) {
        si += e.first;
        sr += e.second;
    }
    // The workers write them while the stack lies just below the columns.
    if (!(end_r < rc - sr)) return false;
    std::size_t next = 0;
    for (int32_t k = kb; k <= ke; ++k) {
        const int64_t floor_r = next < subs.size() ? end_r : 0;
        if (next < subs.size() && k == subs[next].k0) {
            const Subtree &s = subs[next++];
            const int64_t fr = end_r; // lifted after the last placement
            for (int32_t t = s.k0; t <= s.k1; ++t) {
                ic += orig[t];
                rc += orig[t];
            }
            const int64_t ncb = order[s.k1] - npiv[s.k1];
            const int64_t li = ncb + 1, lr = ncb * (ncb + 1) / 2;
            const int64_t top = cmp ? ic : fixed_top_i;
            if (!(top - si - li > res_i_[s.k1 + 1] - 1)) return false;
            if (!(rc - sr - lr > std::max(res_r_[s.k1 + 1] - 1, fr))) return false;
            si += li;
            sr += lr;
            stack.emplace_back(li, lr);
            k = s.k1;
            continue;
        }
        const int64_t p = npiv[k], j = order[k], ncb = j - p;
        const int64_t low_i = res_i_[k] + j + 1;
        const int64_t fstart = std::max(res_r_[k] + p * (p + 1) / 2 + p * ncb, floor_r + 1);
        const int64_t fend = fstart + j * j - 1;
        if (!(low_i < (cmp ? ic : fixed_top_i) - si)) return false;
        if (!(fend < rc - sr)) return false;
        for (int32_t c = 1; c <= kna_(k); ++c) {
            if (stack.empty()) return false;
            si -= stack.back().first;
            sr -= stack.back().second;
            stack.pop_back();
        }
        ic += orig[k];
        rc += orig[k];
        const int64_t li = ncb + 1, lr = ncb * (ncb + 1) / 2;
        if (!((cmp ? ic : fixed_top_i) - si - li > low_i)) return false;
        if (!(fend < rc - sr - lr)) return false;
        si += li;
        sr += lr;
        stack.emplace_back(li, lr);
    }
    return true;
}

// The sizes of the assembly tree, once a run; false (no subtrees) when the
// tree does not hold together.
bool Factorisation::measure_tree() {
    const int32_t nphase = stat_fac::nphase;
    if (nphase < 2 || !tab_mul::knv.allocated() || tab_mul::knv.size() < n_) return false;
    FrontSizes &t = front_sizes;
    const auto size = static_cast<std::size_t>(nphase + 2);
    t.npiv.assign(size, 0);
    t.order.assign(size, 0);
    t.orig.assign(size, 0);
    t.fnode.assign(size, 1);
    t.block_end.assign(size, nphase);
    t.orig_off.assign(size, 0);
    t.space_i.assign(size, -1);
    t.space_r.assign(size, -1);
    t.cost.assign(size, 0.0);
    res_i_.assign(size, 1);
    res_r_.assign(size, 1);
    if (!assembly_tree(kna_, nphase, t.tree)) return false;
    int32_t pos = 0;
    for (int32_t k = 1; k <= nphase; ++k) {
        const int32_t p = std::abs(kne_(k));
        if (p < 1) return false;
        t.fnode[k] = pos + 1;
        t.orig_off[k + 1] = t.orig_off[k];
        for (int32_t q = 1; q <= p; ++q) t.orig[k] += knb_(kp_(++pos));
        t.orig_off[k + 1] += t.orig[k];
        const int64_t j = tab_mul::knv(kp_(pos));
        if (j < p) return false;
        t.npiv[k] = p;
        t.order[k] = static_cast<int32_t>(j);
        double c = 0.0;
        for (int64_t q = 0; q < p; ++q) c += double(j - q) * double(j - q);
        // A subtree taken back costs nothing.
        t.cost[k] = reuse_ != nullptr && reuse_->inside_taken_back(k) ? 0.0 : c;
    }
    if (pos != n_) return false;
    add_subtree_costs(t.tree, t.cost);
    if (io_) {
        for (int32_t k = nphase - 1, end = nphase; k >= 1; --k) {
            if (kne_(k + 1) < 0) end = k;
            t.block_end[k] = end;
        }
    }
    return true;
}

// The subtrees of fronts kb..ke (a block of records out of core, the whole
// tree in memory) for the workers, from the walk's state before front kb.
std::vector<Subtree> Factorisation::plan_subtrees(int32_t kb, int32_t ke, bool later) {
    const FrontSizes &t = front_sizes;
    const auto &cost = t.cost;
    const auto &first = t.tree.first;
    // From the places of front kb's records: 1 at a block's start, where
    // the walk is at a later plan.
    res_i_[kb] = klptn_(kb);
    res_r_[kb] = kaptn_(kb);
    for (int32_t k = kb; k <= ke; ++k) {
        const int64_t p = t.npiv[k], ncb = t.order[k] - p;
        res_i_[k + 1] = res_i_[k] + t.order[k] + 2;
        res_r_[k + 1] = res_r_[k] + p * (p + 1) / 2 + ncb * p;
    }

    // The largest subtrees inside the block, in the order of the tree.
    std::vector<int32_t> roots = subtrees_inside(t.tree, kb, ke);

    // Split for the cost, and until each subtree fits its share of the
    // memory that the workers may use: in memory a quarter of the work
    // arrays, whose pages the walk maps only after the workers have
    // released theirs; out of core, where the work space is a block's and
    // the workers keep their arrays, a twentieth; in a later plan, whose
    // workers' arrays come on top of the walk's pages, a hundredth.  At
    // least 32 MB of reals and of integers.
    const int64_t part = later ? 100 : io_ ? 20 : 4;
    const int64_t budget_i = std::max<int64_t>(kbicn_.size() / part, int64_t(1) << 23);
    const int64_t budget_r = std::max<int64_t>(vbaval_.size() / part, int64_t(1) << 22);
    const int64_t limit_i = budget_i / threads_, limit_r = budget_r / threads_;
    auto space = [&](int32_t r) {
        if (front_sizes.space_i[r] < 0)
            subtree_space(t.npiv, t.order, t.orig, kna_, first[r], r, front_sizes.space_i[r], front_sizes.space_r[r]);
    };
    roots = split_subtrees(t.tree, std::move(roots), cost, threads_, [&](int32_t r) {
        space(r);
        return t.space_i[r] > limit_i || t.space_r[r] > limit_r;
    });

    // The walk takes back the subtrees of the last run that it meets whole.
    if (reuse_ != nullptr)
        roots.erase(std::remove_if(roots.begin(), roots.end(),
                                   [this](int32_t r) { return reuse_->inside_taken_back(r); }),
                    roots.end());
    std::sort(roots.begin(), roots.end());
    std::vector<Subtree> subs;
    for (int32_t r : roots) {
        space(r);
        Subtree s;
        s.k0 = first[r];
        s.k1 = r;
        s.fnode0 = t.fnode[s.k0];
        s.orig = t.orig_off[r + 1] - t.orig_off[s.k0];
        s.orig_off = t.orig_off[s.k0] - t.orig_off[kb];
        s.size_i = t.space_i[r];
        s.size_r = t.space_r[r];
        s.cost = cost[r];
        subs.push_back(std::move(s));
    }
    if (subs.size() < 2) return {};

    // The contribution blocks on the stack now, the last on top.
    std::vector<std::pair<int64_t, int64_t>> stack0;
    for (int64_t q = bottom_i_; q <= top_i_;) {
        const int64_t m = kbicn_(q);
        stack0.emplace_back(m + 1, m * (m + 1) / 2);
        q += m + 1;
    }
    std::reverse(stack0.begin(), stack0.end());
    // The walk's fronts must fit above the subtrees still to place: give the
    // last subtrees back to the walk until they do (the longest first
    // subtrees found to fit, by halving).
    if (!fits(subs, kb, ke, stack0)) {
        std::size_t fit = 0, fail = subs.size();
        std::vector<Subtree> first;
        while (fail - fit > 1) {
            const std::size_t mid = (fit + fail) / 2;
            first.assign(subs.begin(), subs.begin() + static_cast<std::ptrdiff_t>(mid));
            (fits(first, kb, ke, stack0) ? fit : fail) = mid;
        }
        subs.resize(fit);
    }
    if (subs.size() < 2) return {};
    int64_t park = res_r_[subs.back().k1 + 1];
    for (Subtree &s : subs) {
        s.park = park;
        const int64_t ncb = t.order[s.k1] - t.npiv[s.k1];
        park += ncb * (ncb + 1) / 2;
    }
    return subs;
}

void Factorisation::run_subtree(Subtree &s, FView<int32_t> ki, FView<double> vr, Scratch &scratch) {
    const FView<int32_t> kv(ki.data(), s.size_i);
    const FView<double> rv(vr.data(), s.size_r);
    int64_t icur = s.size_i - s.orig + 1, rcur = s.size_r - s.orig + 1;
    const int64_t from = s.orig_off;
    if (s.orig > 0) {
        std::memcpy(&kv(icur), kbicn_.data() + (icur0_ + from - kbicn_.lower()),
                    static_cast<std::size_t>(s.orig) * sizeof(int32_t));
        std::memcpy(&rv(rcur), vbaval_.data() + (rcur0_ + from - vbaval_.lower()),
                    static_cast<std::size_t>(s.orig) * sizeof(double));
    }
    const int64_t nk = s.k1 - s.k0 + 2;
    s.lp.assign(static_cast<std::size_t>(nk), 0);
    s.ap.assign(static_cast<std::size_t>(nk), 0);
    Factorisation w(io_, n_, kv, rv, knb_, FView<int64_t>(s.lp.data(), nk, s.k0),
                    FView<int64_t>(s.ap.data(), nk, s.k0), icur, rcur, kna_, kne_, kp_, kp1_);
    w.worker_ = true;
    w.scales_ = scales_;
    w.threads_ = 1;
    w.scratch_ = &scratch;
    w.bottom_i_ = icur;
    w.top_i_ = icur - 1;
    w.bottom_r_ = rcur;
    w.top_r_ = rcur - 1;
    w.reuse_ = reuse_;
    w.klptn_(s.k0) = 1;
    w.kaptn_(s.k0) = 1;
    int32_t fnode = s.fnode0;
    for (int32_t k = s.k0; k <= s.k1; ++k) k = w.next_fronts(k, fnode);
    const int64_t m = kv(w.bottom_i_);
    s.cb_i.assign(&kv(w.bottom_i_), &kv(w.bottom_i_) + m + 1);
    s.cb_len_r = m * (m + 1) / 2;
    if (s.cb_len_r > 0)
        std::memcpy(vbaval_.data() + (s.park - vbaval_.lower()), &rv(w.bottom_r_),
                    static_cast<std::size_t>(s.cb_len_r) * sizeof(double));
    const int64_t len_i = s.lp.back() - 1, len_r = s.ap.back() - 1;
    s.rec_i.assign(&kv(1), &kv(1) + len_i);
    if (len_r > 0)
        std::memcpy(vbaval_.data() + (res_r_[s.k0] - vbaval_.lower()), &rv(1),
                    static_cast<std::size_t>(len_r) * sizeof(double));
    s.nnull = w.nnull_total_;
}

// False, with nothing done, when the workers' arrays cannot be had: the walk
// then factorises the block as one thread does, in the memory it always
// needed.
bool Factorisation::factorise_subtrees(std::vector<Subtree> &subs) {
    icur0_ = icur_;
    rcur0_ = rcur_;
    const int workers = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads_), subs.size()));
    int64_t max_i = 0, max_r = 0;
    for (const Subtree &s : subs) {
        max_i = std::max(max_i, s.size_i);
        max_r = std::max(max_r, s.size_r);
    }
    // Zeroed storage that costs nothing until used (each worker maps the
    // pages of its own arrays), fresh rather than copied when it grows.
    WorkerArrays &w = workers_;
    const auto count_w = static_cast<std::size_t>(workers);
    try {
        if (w.ints.size() < count_w) {
            w.ints.resize(count_w);
            w.reals.resize(count_w);
        }
        for (std::size_t t = 0; t < count_w; ++t) {
            if (static_cast<int64_t>(w.ints[t].size()) < max_i) {
                ArrayStorage<int32_t>().swap(w.ints[t]);
                w.ints[t].resize(static_cast<std::size_t>(max_i));
            }
            if (static_cast<int64_t>(w.reals[t].size()) < max_r) {
                ArrayStorage<double>().swap(w.reals[t]);
                w.reals[t].resize(static_cast<std::size_t>(max_r));
            }
        }
    } catch (const std::bad_alloc &) {
        return false;
    } catch (const std::length_error &) {
        return false;
    }
    while (w.scratch.size() < count_w) {
        w.scratch.emplace_back();
        w.scratch.back().allocate(n_);
    }
    // The costliest first, each to the next free worker.
    std::vector<std::size_t> by_cost(subs.size());
    for (std::size_t q = 0; q < subs.size(); ++q) by_cost[q] = q;
    std::stable_sort(by_cost.begin(), by_cost.end(),
                     [&](std::size_t a, std::size_t b) { return subs[a].cost > subs[b].cost; });
    const int64_t count = static_cast<int64_t>(subs.size());
#pragma omp parallel num_threads(workers)
    {
        const int t = omp_get_thread_num();
#pragma omp for schedule(dynamic, 1)
        for (int64_t q = 0; q < count; ++q) {
            Subtree &s = subs[by_cost[static_cast<std::size_t>(q)]];
            try {
                run_subtree(s, FView<int32_t>(w.ints[t].data(), max_i), FView<double>(w.reals[t].data(), max_r),
                            w.scratch[t]);
            } catch (...) {
                s.failed = true;
            }
        }
    }
    return true;
}

void Factorisation::place_subtree(const Subtree &s) {
    const int64_t base_i = klptn_(s.k0), base_r = kaptn_(s.k0);
    const int64_t len_i = s.lp.back() - 1, len_r = s.ap.back() - 1;
    // Down by what earlier null pivots left unused (regions may overlap).
    if (len_r > 0 && base_r != res_r_[s.k0])
        std::memmove(vbaval_.data() + (base_r - vbaval_.lower()), vbaval_.data() + (res_r_[s.k0] - vbaval_.lower()),
                     static_cast<std::size_t>(len_r) * sizeof(double));
    for (int32_t k = s.k0; k <= s.k1 + 1; ++k) {
        klptn_(k) = base_i + s.lp[static_cast<std::size_t>(k - s.k0)] - 1;
        kaptn_(k) = base_r + s.ap[static_cast<std::size_t>(k - s.k0)] - 1;
    }
    icur_ += s.orig;
    rcur_ += s.orig;
    nnull_total_ += s.nnull;

    // The root's contribution entry onto the stacks, as its front leaves
    // it, above the records; then the integer records below it.
    push_block(s.cb_i.data(), static_cast<int64_t>(s.cb_i.size()), vbaval_.data() + (s.park - vbaval_.lower()),
               s.cb_len_r, klptn_(s.k1 + 1) - 1, std::max(kaptn_(s.k1 + 1) - 1, floor_r_));
    if (len_i > 0)
        std::memcpy(kbicn_.data() + (base_i - kbicn_.lower()), s.rec_i.data(),
                    static_cast<std::size_t>(len_i) * sizeof(int32_t));
}

void Factorisation::run() {
    const int32_t nphase = stat_fac::nphase;
    threads_ = blas_team(solver_threads());
    // One BLAS thread whatever the team and the user's BLAS count: every
    // tile is a single-threaded call, the same bits on any team.
    const OneBlasThread blas;
    own_.allocate(n_);
    for (int32_t i = 1; i <= n_; ++i) kp_(i) = std::abs(kp_(i));
    measure_pivot_scales();
    if (io_) {
        factor_reuse().forget();
    } else {
        reuse_ = &factor_reuse();
        reuse_->begin(n_, nphase, kp_, kne_, kna_, knb_, kbicn_, vbaval_, icur_, rcur_, threads_);
    }
    bottom_i_ = icur_;
    top_i_ = icur_ - 1;
    bottom_r_ = rcur_;
    top_r_ = rcur_ - 1;
    klptn_(1) = 1;
    kaptn_(1) = 1;
    int32_t fnode = 1;
    int32_t cr = 1, ci = 1, block = 1;

    // The subtrees of each block of records (in memory: of the whole tree)
    // go to the workers when the walk reaches the block.  In memory the
    // walk plans again from the front after the last subtree placed: the
    // subtrees given back because the walk's fronts would not have fitted
    // above the workers' records then go to the workers in turn (a few
    // plans at most, each of which costs a walk over the fronts left).
    constexpr int kMostPlans = 16;
    const bool plan = threads_ > 1 && measure_tree();
    std::vector<Subtree> subs;
    std::size_t next = 0;
    int plans = 0;
    bool plan_again = false;
    subtrees_of_last_run = 0;

    for (int32_t k = 1; k <= nphase; ++k) {
        const bool new_block = io_ && kne_(k) < 0;
        if (new_block) {
            flush_block(block, kaptn_(k) - 1, klptn_(k) - 1, vbaval_, kbicn_, cr, ci);
            klptn_(k) = 1;
            kaptn_(k) = 1;
            ++block;
        }
        if (plan && (k == 1 || new_block || plan_again)) {
            subs = plan_subtrees(k, front_sizes.block_end[k], plan_again);
            ++plans;
            // The workers' records and parks go below the stack where the
            // plan put it.
            if (!subs.empty() && top_r_ >= bottom_r_) move_real_stack();
            if (!subs.empty() && !factorise_subtrees(subs)) subs.clear();
            // A later plan's workers give their arrays back at once: the
            // walk's pages are mapped already.
            if (plan_again) workers_ = WorkerArrays();
            plan_again = false;
            subtrees_of_last_run += static_cast<int32_t>(subs.size());
            next = 0;
            floor_r_ = subs.empty() ? 0 : res_r_[subs.back().k1 + 1] - 1 + parked(subs);
        }
        // In memory the team maps the work arrays' pages for the walk once
        // the workers have given theirs back, so that the workers' arrays
        // add nothing to the peak.  Out of core the work space is used
        // again block after block, and one thread never touches part of it:
        // mapping it all would raise the peak.
        if (k == 1 && threads_ > 1 && !io_) {
            workers_ = WorkerArrays();
            map_pages_on_team(vbaval_, threads_);
            map_pages_on_team(kbicn_, threads_);
        }
        if (next < subs.size() && k == subs[next].k0) {
            const Subtree &s = subs[next];
            if (!s.failed) {
                place_subtree(s);
                if (++next == subs.size()) {
                    floor_r_ = 0;
                    plan_again = !io_ && plans < kMostPlans && s.k1 < nphase;
                }
                for (int32_t t = s.k0; t <= s.k1; ++t) fnode += std::abs(kne_(t));
                k = s.k1;
                continue;
            }
            // From here on the one-thread path, which meets the failure
            // again and stops as it always did; the workers' later records
            // are computed again in their places.
            for (int32_t p = fnode; p <= n_; ++p) kp_(p) = std::abs(kp_(p));
            next = subs.size();
            floor_r_ = 0;
        }
        const int32_t done = next_fronts(k, fnode);
        if (done == 0) {
            if (reuse_ != nullptr) reuse_->forget();
            return;
        }
        k = done;
    }

    if (io_) {
        flush_block(block, kaptn_(nphase + 1) - 1, klptn_(nphase + 1) - 1, vbaval_, kbicn_, cr, ci);
        int64_t total = 0;
        for (int32_t r = 1; r < cr; ++r) total += rec_param::lrec.nv_r(r);
        stat_fac::totfac = total;
    } else {
        stat_fac::totfac = kaptn_(nphase + 1) - 1;
        reuse_->finish(kp_, kbicn_, vbaval_, klptn_, kaptn_, threads_);
    }
    if (fnode != n_ + 1)
        stop_at_once({" ATTENTION : NOMBRE DE PIVOTS INSUFFISANTS",
                      free_format_line("FNODE-1=", {fnode - 1}) + free_format_line("N=", {n_})});
    report_null_pivots(nnull_total_);
}

} // namespace

int32_t multifrontal_subtrees_of_last_run() { return subtrees_of_last_run; }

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
