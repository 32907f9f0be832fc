#include "fe/crout.hpp"

#include "fe/dense_solvers.hpp"
#include "fe/workfiles.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/thread_counts.hpp"
#include "records/solvers.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <omp.h>
#include <vector>

namespace voran {

namespace {

constexpr double kFlush = 1.0e-30;
// Twice the double-precision machine epsilon: a sol0 pivot (of sol1 under
// policy 4: its magnitude) at or below it times the column height and the
// size of the terms of its diagonal step (the rounding error of that step)
// is bad.
constexpr double kSymmetricPivotLimit = 0x1p-51;

int64_t height(FView<int64_t> kld, int32_t j) { return kld(j + 1) - kld(j); }

// A bad pivot of equation ik under the policy ipiv: message 100, then
// policy 2, policy 4 of sol0 and policies 3, kTangentPivots and
// kVanishingTangentPivots (silently) become -2 and the caller returns
// (true); any other policy stops the run (routine `routine`, code 100).
bool bad_pivot(const char *routine, double pivot, int32_t ik, int32_t &ipiv, bool nonsymmetric) {
    const bool silent = (nonsymmetric && ipiv == 3) || ipiv == types::kTangentPivots ||
                        ipiv == types::kVanishingTangentPivots;
    if (!silent) msg100(pivot, ik);
    if (ipiv == 2 || silent || (!nonsymmetric && ipiv == 4)) {
        ipiv = -2;
        return true;
    }
    gsterr(routine, 100, 1);
    return true;
}

// The equations whose pivot is exactly zero at a solve, right-hand side
// `rhs` reduced up to the division: 0 when none is loaded (those not
// loaded get 0 and the listing names them, once for the same set), else the
// first loaded one.  A zero pivot of an equation that a later one couples
// has already been refused: what is left are free equations without
// stiffness, whose solution no load fixes.
int32_t divide_by_pivots(FView<double> vfg, FView<double> vkgd, int32_t neq, std::vector<int32_t> *zero) {
    for (int32_t i = 1; i <= neq; ++i) {
        if (vkgd(i) != 0.0) {
            vfg(i) /= vkgd(i);
            continue;
        }
        if (vfg(i) != 0.0) return i;
        if (zero != nullptr) zero->push_back(i);
    }
    return 0;
}

// Names the free equations left with a zero solution, once a module.
void note_zero_pivots(const std::vector<int32_t> &zero) { note_zero_solution(zero); }

int32_t upper_record(int32_t b, int32_t nrec) { return (b - 1) * 2 * nrec + 1; }
int32_t lower_record(int32_t b, int32_t nrec) { return (b - 1) * 2 * nrec + nrec + 1; }

// A lower term divided by the pivot of its row: a zero pivot that a term
// must be divided by leaves a NaN, which the column's pivot then carries to
// its test (a zero pivot that couples has no solution to give).
inline double divided(double term, double pivot) {
    if (pivot != 0.0) return term / pivot;
    return term == 0.0 ? 0.0 : std::numeric_limits<double>::quiet_NaN();
}

// Rows jlo..jhi (held at offset on of the buffer) of column ik (at offset o)
// of a non-symmetric matrix: the upper terms reduced, the lower terms
// reduced and divided by the pivot of their row.
void reduce_nonsymmetric(FView<double> vkgs, FView<double> vkgi, FView<double> vkgd, FView<int64_t> kld, int32_t ik,
                         int64_t jlo, int64_t jhi, int64_t o, int64_t on) {
    const int64_t r0 = ik - height(kld, ik);
    for (int64_t j = jlo; j <= jhi; ++j) {
        const int64_t q = kld(ik) - o + (j - r0);
        const int64_t m = std::min<int64_t>(j - r0, height(kld, static_cast<int32_t>(j)));
        const int64_t e = kld(static_cast<int32_t>(j) + 1) - on;
        double c = 0.0;
        if (m > 0) {
            const double v = vkgs(q) - scaldp8(vkgi.at(e - m), vkgs.at(q - m), m);
            vkgs(q) = std::fabs(v) < kFlush ? 0.0 : v;
            c = scaldp8(vkgs.at(e - m), vkgi.at(q - m), m);
        }
        vkgi(q) = divided(vkgi(q) - c, vkgd(static_cast<int32_t>(j)));
    }
}

// The first lower term of column ik, divided before every reduction of the
// column by the pivot of its row r0.
void divide_first_lower(FView<double> vkgi, FView<double> vkgd, FView<int64_t> kld, int32_t ik, int64_t o) {
    const int64_t r0 = ik - height(kld, ik);
    const int64_t p0 = kld(ik) - o;
    vkgi(p0) = divided(vkgi(p0), vkgd(static_cast<int32_t>(r0)));
}

// The pivot of column ik of sol1 once its terms are reduced, tested under
// policy ipiv: true when a bad pivot ends the factorisation (policies 2 and
// 3; any other policy but 0 stops the run).  A pivot that is not a number
// comes from a zero pivot of a row that the column couples (see divided):
// it is refused under every policy, naming that row.  Policy 4 leaves the
// sign alone and refuses a pivot whose magnitude is at or below sol0's
// limit, 2^-51 x h x (|assembled diagonal| + the sum of |products| taken
// from it): the rounding a vanishing pivot leaves, whatever the units.
bool nonsymmetric_pivot_refused(FView<double> vkgs, FView<double> vkgi, FView<double> vkgd, FView<int64_t> kld,
                                int32_t ik, int64_t o, int32_t &ipiv) {
    const int64_t h = height(kld, ik), p0 = kld(ik) - o;
    const bool vanishing = ipiv == 4 || ipiv == types::kVanishingTangentPivots;
    double limit = 0.0;
    if (vanishing) {
        double cancelled = 0.0;
        for (int64_t k = 0; k < h; ++k) cancelled += std::fabs(vkgs(p0 + k) * vkgi(p0 + k));
        limit = kSymmetricPivotLimit * static_cast<double>(h) * (std::fabs(vkgd(ik)) + cancelled);
    }
    vkgd(ik) -= scaldp8(vkgs.at(p0), vkgi.at(p0), h);
    if (std::isnan(vkgd(ik))) {
        // Policies 0 and 4 pass no bad pivot: here they stop.
        if (ipiv == 0 || ipiv == 4) ipiv = 1;
        for (int64_t k = 0; k < h; ++k) {
            const int32_t row = static_cast<int32_t>(ik - h + k);
            if (std::isnan(vkgi(p0 + k)) && vkgd(row) == 0.0) return bad_pivot("SOL1", 0.0, row, ipiv, true);
        }
        return bad_pivot("SOL1", vkgd(ik), ik, ipiv, true);
    }
    if (vanishing) return !(std::fabs(vkgd(ik)) > limit) && bad_pivot("SOL1", vkgd(ik), ik, ipiv, true);
    if (ipiv == 0 || ipiv == types::kTangentPivots || vkgd(ik) > 0.0) return false;
    return bad_pivot("SOL1", vkgd(ik), ik, ipiv, true);
}

// sol1's pass n over column ik of block b (at offset o) against the rows of
// block n (at offset on): the first lower term divided in the pass that
// precedes every reduction of the column, then the column's rows in block
// n reduced.  A column left alone, or without terms, has nothing to reduce.
void reduce_against_block(FView<double> vkgs, FView<double> vkgi, FView<double> vkgd, FView<int64_t> kld,
                          FView<int32_t> keb, FView<int32_t> kpb, FView<int32_t> left_alone, int32_t b, int32_t n,
                          int32_t ik, int64_t o, int64_t on) {
    const int64_t h = height(kld, ik);
    if (left_alone(ik) != 0 || h < 1) return;
    const int64_t r0 = ik - h;
    const int32_t first_pass = r0 >= keb(b) ? b : kpb(b);
    if (n == first_pass) divide_first_lower(vkgi, vkgd, kld, ik, o);
    if (!(n == b && ik == keb(b)) && h != 1)
        reduce_nonsymmetric(vkgs, vkgi, vkgd, kld, ik, std::max<int64_t>(r0 + 1, keb(n)),
                            std::min<int64_t>(ik - 1, keb(n + 1) - 1), o, on);
}

// Marks the columns first..last (their terms at offset o of the buffers;
// the lower ones too when nonsymmetric) that nothing couples so far: a zero
// diagonal and no term.  A later column that couples one finds its zero
// pivot.
void mark_left_alone(FView<int32_t> left_alone, FView<double> vkgd, FView<double> vkgs, FView<double> vkgi,
                     bool nonsymmetric, FView<int64_t> kld, int32_t first, int32_t last, int64_t o) {
    for (int32_t ik = first; ik <= last; ++ik) {
        bool empty = vkgd(ik) == 0.0;
        for (int64_t p = kld(ik) - o; empty && p < kld(ik + 1) - o; ++p)
            empty = vkgs(p) == 0.0 && (!nonsymmetric || vkgi(p) == 0.0);
        left_alone(ik) = empty ? 1 : 0;
    }
}

// Symmetric reduction of the term (j, ik), j above ik and below the top row
// r0 of column ik: K(j, ik) -= the common rows of U(., j) and column ik.
// Column j lies at offset on of the buffer, column ik at offset o.
inline void reduce_term(FView<double> vkgs, FView<int64_t> kld, int32_t ik, int64_t r0, int32_t j, int64_t o,
                        int64_t on) {
    const int64_t m = std::min<int64_t>(j - r0, height(kld, j));
    if (m <= 0) return;
    const int64_t q = kld(ik) - o + (j - r0);
    const int64_t e = kld(j + 1) - on;
    const double v = vkgs(q) - scaldp8(vkgs.at(e - m), vkgs.at(q - m), m);
    vkgs(q) = std::fabs(v) < kFlush ? 0.0 : v;
}

// Columns reduced together by sol0: at most kGroup consecutive columns of
// kGroupTerms terms in all (or a single longer one), so that the group and a
// column of the factors stay in the processor's second-level cache.
constexpr int32_t kGroup = 16;
constexpr int64_t kGroupTerms = 32768;

struct Group {
    int32_t count = 0;
    int32_t column[kGroup];
    int64_t top[kGroup]; // row of the first term held in the column
    void add(int32_t ik, FView<int64_t> kld) {
        column[count] = ik;
        top[count] = ik - height(kld, ik);
        ++count;
    }
};

// The terms (j, c(0..k-1)) of k = 2 or 3 columns with the same top row r0.
inline void reduce_terms(FView<double> vkgs, FView<int64_t> kld, const int32_t *c, int32_t k, int64_t r0, int32_t j,
                         int64_t o, int64_t on) {
    const int64_t m = std::min<int64_t>(j - r0, height(kld, j));
    if (m <= 0) return;
    const int64_t e = kld(j + 1) - on;
    int64_t q[3];
    for (int32_t t = 0; t < k; ++t) q[t] = kld(c[t]) - o + (j - r0);
    double d[3];
    if (k == 2)
        scaldp8x2(vkgs.at(e - m), vkgs.at(q[0] - m), vkgs.at(q[1] - m), m, d[0], d[1]);
    else
        scaldp8x3(vkgs.at(e - m), vkgs.at(q[0] - m), vkgs.at(q[1] - m), vkgs.at(q[2] - m), m, d[0], d[1], d[2]);
    for (int32_t t = 0; t < k; ++t) {
        const double v = vkgs(q[t]) - d[t];
        vkgs(q[t]) = std::fabs(v) < kFlush ? 0.0 : v;
    }
}

// Rows jlo..jhi (held at offset on) of every column of g, row after row; up
// to three neighbouring columns with the same top row (the unknowns of one
// node) share the reading of column j.
void reduce_group(FView<double> vkgs, FView<int64_t> kld, const Group &g, int64_t jlo, int64_t jhi, int64_t o,
                  int64_t on) {
    int64_t first = jhi + 1;
    for (int32_t t = 0; t < g.count; ++t) first = std::min(first, g.top[t] + 1);
    for (int64_t j = std::max(jlo, first); j <= jhi; ++j) {
        const int32_t row = static_cast<int32_t>(j);
        for (int32_t t = 0; t < g.count;) {
            int32_t k = 1;
            while (k < 3 && t + k < g.count && g.top[t + k] == g.top[t]) ++k;
            if (j > g.top[t]) {
                if (k == 1)
                    reduce_term(vkgs, kld, g.column[t], g.top[t], row, o, on);
                else
                    reduce_terms(vkgs, kld, &g.column[t], k, g.top[t], row, o, on);
            }
            t += k;
        }
    }
}

// The last column of the group that starts at column g0 (last: the last
// column of the block).
int32_t group_end(FView<int64_t> kld, int32_t g0, int32_t last) {
    int64_t terms = height(kld, g0);
    int32_t g1 = g0;
    for (; g1 < last && g1 - g0 + 1 < kGroup; ++g1) {
        terms += height(kld, g1 + 1);
        if (terms > kGroupTerms) break;
    }
    return g1;
}

// The columns g0..g1 that are not left alone (a column without terms has
// its pivot, its diagonal, tested as any other).
Group columns_reduced(FView<int64_t> kld, FView<int32_t> left_alone, int32_t g0, int32_t g1) {
    Group g;
    for (int32_t ik = g0; ik <= g1; ++ik)
        if (left_alone(ik) == 0) g.add(ik, kld);
    return g;
}

// vfg(ik) -= the column (or row) of ik times the solution above it.
void forward(FView<double> factor, FView<double> vfg, FView<int64_t> kld, int32_t ik, int64_t o) {
    const int64_t h = height(kld, ik);
    vfg(ik) -= scaldp8(factor.at(kld(ik) - o), vfg.at(ik - h), h);
}

void back_column(FView<double> vkgs, FView<double> vfg, FView<int64_t> kld, int32_t ik, int64_t o) {
    const int64_t h = height(kld, ik);
    const int64_t r0 = ik - h;
    const double x = vfg(ik);
    const int64_t p = kld(ik) - o;
    for (int64_t k = 0; k < h; ++k) vfg(r0 + k) -= x * vkgs(p + k);
}

// The factorisations, and the substitutions in memory, on a team from this
// many factor terms on: a smaller one takes less time than the team's waits.
constexpr int64_t kTeamTerms = int64_t{1} << 21;
// Columns of a step of them: the terms of the rows of the step's own
// columns are taken on the calling thread, the many more of the rows above
// them on the team.
constexpr int32_t kSolveStep = 128;

bool on_team(FView<int64_t> kld, int32_t neq, int32_t nbloc) {
    return nbloc == 1 && neq >= 2 && kld(neq + 1) - kld(1) >= kTeamTerms && solver_threads() > 1;
}

// forward for columns 1 to neq of factors in memory (o their offset), but
// those that `skipped` names, by steps of kSolveStep columns: the team
// takes, column by column, the partial sums of scaldp8 over the rows above
// the step (final by then), then the calling thread finishes each column's
// sum in turn.  Each column's sum has the bits of scaldp8, whatever the
// count.
template <class Skipped>
void forward_on_team(FView<double> factor, FView<double> vfg, FView<int64_t> kld, int32_t neq, int64_t o, int threads,
                     Skipped skipped) {
    std::vector<Scaldp8Part> parts(static_cast<std::size_t>(kSolveStep));
    int32_t lo = 1;
#pragma omp parallel num_threads(threads)
    while (lo <= neq) {
        const int32_t hi = std::min(neq, lo + kSolveStep - 1);
#pragma omp for schedule(static)
        for (int32_t ik = lo; ik <= hi; ++ik) {
            const int64_t h = height(kld, ik), r0 = ik - h, n8 = h - h % 8;
            const int64_t m = std::min(n8, std::max<int64_t>(0, lo - r0) / 8 * 8);
            Scaldp8Part &part = parts[static_cast<std::size_t>(ik - lo)];
            if (m > 0)
                scaldp8_start(factor.at(kld(ik) - o), vfg.at(r0), m, part);
            else
                part = Scaldp8Part{};
        }
#pragma omp single
        {
            for (int32_t ik = lo; ik <= hi; ++ik) {
                const int64_t h = height(kld, ik);
                if (h != 0 && !skipped(ik))
                    vfg(ik) -= scaldp8_finish(factor.at(kld(ik) - o), vfg.at(ik - h), h,
                                              parts[static_cast<std::size_t>(ik - lo)]);
            }
            lo = hi + 1;
        }
    }
}

// back_column for columns neq down to 2 of factors in memory, by steps of
// kSolveStep columns from the last: the calling thread updates the step's
// own rows column after column (so that each column's value is final when
// it is read; `finish(ik)` makes it so first), then the team updates the
// rows above the step, each thread a range of rows with the step's columns
// from the last.  Every row thus loses its terms in the order of the
// one-thread loop, whatever the count.
template <class Finish>
void back_on_team(FView<double> vkgs, FView<double> vfg, FView<int64_t> kld, int32_t neq, int64_t o, int threads,
                  Finish finish) {
    int32_t hi = neq;
    int64_t above_lo = 0, above_hi = 0; // the rows above the step: [lo, hi)
#pragma omp parallel num_threads(threads)
    {
        while (true) {
#pragma omp single
            {
                if (hi >= 2) {
                    const int32_t lo = std::max(2, hi - kSolveStep + 1);
                    int64_t top = lo;
                    for (int32_t ik = hi; ik >= lo; --ik) {
                        const int64_t r0 = ik - height(kld, ik);
                        top = std::min(top, r0);
                        finish(ik);
                        const double x = vfg(ik);
                        const int64_t p = kld(ik) - o;
                        for (int64_t r = std::max<int64_t>(r0, lo); r < ik; ++r) vfg(r) -= x * vkgs(p + (r - r0));
                    }
                    above_lo = top;
                    above_hi = lo;
                }
            }
            if (hi < 2) break;
            const int32_t lo = std::max(2, hi - kSolveStep + 1);
            const int nt = omp_get_num_threads(), t = omp_get_thread_num();
            const int64_t rows = above_hi - above_lo;
            const int64_t first = above_lo + rows * t / nt, last = above_lo + rows * (t + 1) / nt;
            for (int32_t ik = hi; ik >= lo && first < last; --ik) {
                const int64_t r0 = ik - height(kld, ik);
                const double x = vfg(ik);
                const int64_t p = kld(ik) - o;
                for (int64_t r = std::max(r0, first); r < last; ++r) vfg(r) -= x * vkgs(p + (r - r0));
            }
#pragma omp barrier
#pragma omp single
            hi = lo - 1;
        }
    }
}

// Back substitution of the symmetric factors, the blocks read from `unit`
// from the last to the first.
void back_symmetric(FView<double> vkgs, FView<double> vfg, FView<int64_t> kld, int32_t neq, FView<int32_t> keb,
                    int32_t unit, int32_t nbloc, int32_t lbloc, int32_t nrec) {
    if (on_team(kld, neq, nbloc)) {
        back_on_team(vkgs, vfg, kld, neq, kld(keb(1)) - 1, solver_threads(), [](int32_t) {});
        return;
    }
    int32_t b = nbloc;
    if (nbloc != 1) lectur(unit, block_record(b, nrec), vkgs, lbloc);
    int64_t o = kld(keb(b)) - 1;
    for (int32_t ik = neq; ik >= 2; --ik) {
        if (ik == keb(b) - 1) {
            --b;
            if (nbloc != 1) lectur(unit, block_record(b, nrec), vkgs, lbloc);
            o = kld(keb(b)) - 1;
        }
        back_column(vkgs, vfg, kld, ik, o);
    }
}

// The last steps of sol0's columns, which one thread takes in their order:
// the terms of a group's rows inside it, then each column divided by the
// pivots of its rows, its own pivot and (isolve) its forward step.
struct Pivots {
    FView<double> vkgs, vkgd, vfg;
    FView<int64_t> kld;
    FView<int32_t> left_alone;
    int32_t isolve;

    // false when a bad pivot under policy 2, 4 or kTangentPivots ends the
    // factorisation.
    bool finish_group(const Group &g, int32_t g0, int64_t o, int32_t &ipiv) const {
        for (int32_t t = 0; t < g.count; ++t) {
            const int32_t ik = g.column[t];
            for (int64_t j = std::max<int64_t>(g0, g.top[t] + 1); j < ik; ++j)
                reduce_term(vkgs, kld, ik, g.top[t], static_cast<int32_t>(j), o, o);

            // c2 = c1 / d(row) are the terms of U; d(ik) -= sum c2 c1.
            const int64_t h = height(kld, ik);
            const int64_t r0 = ik - h;
            const int64_t p0 = kld(ik) - o;
            double s = 0.0, cancelled = 0.0;
            for (int64_t k = 0; k < h; ++k) {
                const double c1 = vkgs(p0 + k);
                const int32_t row = static_cast<int32_t>(r0 + k);
                const double piv = vkgd(row);
                // A zero pivot that this column couples (a row left alone,
                // or one that cancelled under policy 0) has nothing to
                // divide by: refused under every policy, policy 0 stopping.
                if (piv == 0.0 && c1 != 0.0) {
                    if (ipiv == 0) ipiv = 1;
                    bad_pivot("SOL0", 0.0, row, ipiv, false);
                    return false;
                }
                const double c2 = piv == 0.0 ? 0.0 : c1 / piv;
                vkgs(p0 + k) = c2;
                s += c2 * c1;
                cancelled += std::fabs(c2 * c1);
            }
            // The limit is relative to the size of the terms of the diagonal
            // step (the assembled diagonal and the h products taken from
            // it), so that the rounding error a mechanism leaves is a bad
            // pivot whatever the units of the model.
            const double limit = kSymmetricPivotLimit * static_cast<double>(h) * (std::fabs(vkgd(ik)) + cancelled);
            vkgd(ik) -= s;
            // Policy 4 leaves the sign alone (an indefinite tangent) and
            // refuses only a pivot that vanishes.
            const bool bad = ipiv == 4 ? std::fabs(vkgd(ik)) <= limit : vkgd(ik) <= limit;
            if (ipiv != 0 && ipiv != types::kTangentPivots && bad && bad_pivot("SOL0", vkgd(ik), ik, ipiv, false))
                return false;
            if (isolve != 0) forward(vkgs, vfg, kld, ik, o);
        }
        return true;
    }
};

// Columns of a step of the factorisation on a team (whole groups, at least
// this many columns): the rows above the step are reduced on the team, the
// rows inside it, about half a step a column, on the calling thread.
constexpr int32_t kFactorStep = 32;

// The team of a factorisation, in memory or in blocks (1: one thread): from
// kTeamTerms terms on and columns of twice a step's height on average
// (lower columns leave the team too little to do at each step), sized by
// its work, of `dots` dot products a term.
int factorisation_team(FView<int64_t> kld, int32_t neq, int dots) {
    const int64_t terms = neq >= 2 ? kld(neq + 1) - kld(1) : 0;
    if (terms < kTeamTerms || terms < int64_t{2} * kFactorStep * neq) return 1;
    double work = 0.0; // multiply-adds: a term at height k takes a dot of about k terms
    for (int32_t j = 1; j <= neq; ++j) work += 0.5 * static_cast<double>(height(kld, j)) * height(kld, j);
    return solver_threads_for_work(dots * work);
}

// The terms first_term.. of the step's columns (count of them) as they are
// before the step, kept when a bad pivot can end the factorisation so that
// the columns after it can be put back as one thread leaves them.
struct StepCopy {
    std::vector<double> upper, lower;
    int64_t first_term = 0, count = 0;
    void keep(FView<double> vkgs, FView<double> vkgi, bool needed, int64_t first, int64_t n, bool nonsymmetric) {
        upper.clear();
        lower.clear();
        first_term = first;
        count = needed ? n : 0;
        if (count <= 0) return;
        upper.assign(&vkgs(first), &vkgs(first) + n);
        if (nonsymmetric) lower.assign(&vkgi(first), &vkgi(first) + n);
    }
    // The terms from `from` (counted from the step's first) on put back.
    void put_back(FView<double> vkgs, FView<double> vkgi, int64_t from) const {
        if (from >= count) return;
        std::copy(upper.begin() + from, upper.end(), &vkgs(first_term + from));
        if (!lower.empty()) std::copy(lower.begin() + from, lower.end(), &vkgi(first_term + from));
    }
};

// Consecutive columns that a member of the team reduces together: few, so
// that a step's columns give every member work.
constexpr int32_t kTeamUnit = 2;

// The columns of lo..hi with terms to reduce, by units of kTeamUnit.
void team_units(const Pivots &p, int32_t lo, int32_t hi, std::vector<Group> &units) {
    units.clear();
    for (int32_t g0 = lo; g0 <= hi; g0 += kTeamUnit) {
        const Group g = columns_reduced(p.kld, p.left_alone, g0, std::min(hi, g0 + kTeamUnit - 1));
        if (g.count > 0) units.push_back(g);
    }
}

// sol0's reduction of the columns first..last of the block in memory (o
// its offset; in memory, the whole matrix) against the block's own rows,
// on a team by steps of whole groups.  A term's reduction reads only final
// columns and its own column's terms above it, and each column's rows are
// reduced in ascending order, so every term has the bits of the one-thread
// run.  At step s the team first reduces the rows of step s - 1 (final by
// then) of the step's columns, whose rows above had been reduced at step
// s - 1; then the calling thread reduces the rows of each group inside the
// step and finishes the group, as one thread does, while the others reduce
// the rows above step s (final too) of the next step's columns, and the
// calling thread joins them when it is done.  false when a bad pivot under policy 2 or kTangentPivots ends the factorisation:
// the step's later groups and the next step's columns are then put back as
// they were, as one thread leaves them.  Any other stop is thrown again
// after the team.
bool factorise_on_team(const Pivots &p, int32_t first, int32_t last, int64_t o, int32_t &ipiv, int threads) {
    FView<double> vkgs = p.vkgs;
    FView<int64_t> kld = p.kld;
    std::vector<int32_t> step_lo; // the first column of each step, then last + 1
    for (int32_t lo = first; lo <= last;) {
        int32_t hi = lo - 1;
        while (hi < last && hi - lo + 1 < kFactorStep) hi = group_end(kld, hi + 1, last);
        step_lo.push_back(lo);
        lo = hi + 1;
    }
    step_lo.push_back(last + 1);
    const int32_t steps = static_cast<int32_t>(step_lo.size()) - 1;
    // Step s's units and copy in slot s % 2.
    std::vector<Group> units[2];
    StepCopy before[2];
    const auto prepare = [&](int32_t s) {
        const int32_t lo = step_lo[std::size_t(s)], hi = step_lo[std::size_t(s) + 1] - 1;
        team_units(p, lo, hi, units[s % 2]);
        before[s % 2].keep(vkgs, vkgs, ipiv == 2 || ipiv == types::kTangentPivots, kld(lo) - o, kld(hi + 1) - kld(lo), false);
    };
    if (steps > 0) prepare(0);
    int32_t stopped_at = -1, refused_group_end = 0; // the step and group of a refused pivot
    std::exception_ptr stop;
#pragma omp parallel num_threads(threads)
    for (int32_t s = 0; s < steps; ++s) {
        const int32_t lo = step_lo[std::size_t(s)], hi = step_lo[std::size_t(s) + 1] - 1;
        const int32_t previous = s > 0 ? step_lo[std::size_t(s) - 1] : first;
        const std::vector<Group> &now = units[s % 2], &next = units[(s + 1) % 2];
        const int32_t n_now = static_cast<int32_t>(now.size());
        // The rows of step s - 1.
#pragma omp for schedule(dynamic, 1) nowait
        for (int32_t u = 0; u < n_now; ++u) reduce_group(vkgs, kld, now[std::size_t(u)], previous, lo - 1, o, o);
#pragma omp single
        {
            if (s + 1 < steps) prepare(s + 1);
        }
        if (omp_get_thread_num() == 0) {
            try {
                for (int32_t g0 = lo, g1 = g0; g0 <= hi && stopped_at < 0; g0 = g1 + 1) {
                    g1 = group_end(kld, g0, last);
                    const Group g = columns_reduced(kld, p.left_alone, g0, g1);
                    if (g.count == 0) continue;
                    reduce_group(vkgs, kld, g, lo, g0 - 1, o, o);
                    if (!p.finish_group(g, g0, o, ipiv)) {
                        stopped_at = s;
                        refused_group_end = g1;
                    }
                }
            } catch (...) {
                stop = std::current_exception();
                stopped_at = s;
                refused_group_end = hi;
            }
        }
        // The rows above step s of step s + 1 (those of step s come at the
        // next step).
        const int32_t n_next = s + 1 < steps ? static_cast<int32_t>(next.size()) : 0;
#pragma omp for schedule(dynamic, 1)
        for (int32_t u = 0; u < n_next; ++u) reduce_group(vkgs, kld, next[std::size_t(u)], first, lo - 1, o, o);
        if (stopped_at >= 0) break;
    }
    if (stopped_at < 0) return true;
    const int32_t lo = step_lo[std::size_t(stopped_at)];
    before[stopped_at % 2].put_back(vkgs, vkgs, kld(refused_group_end + 1) - kld(lo));
    if (stopped_at + 1 < steps) before[(stopped_at + 1) % 2].put_back(vkgs, vkgs, 0);
    if (stop) std::rethrow_exception(stop);
    return false;
}

// The rows jlo..jhi of an earlier block (at offset on), final, reduced from
// the groups of the block in memory (at offset o) side by side.
void reduce_groups_on_team(FView<double> vkgs, FView<int64_t> kld, const std::vector<Group> &groups, int64_t jlo,
                           int64_t jhi, int64_t o, int64_t on, int threads) {
    const int64_t count = static_cast<int64_t>(groups.size());
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
    for (int64_t k = 0; k < count; ++k) reduce_group(vkgs, kld, groups[static_cast<std::size_t>(k)], jlo, jhi, o, on);
}

// sol1's factorisation (ifac 1) of the columns first..last of the block in
// memory (o its offset; in memory, the whole matrix) against the block's
// own rows, on a team by steps of kFactorStep columns, in one parallel
// region, as factorise_on_team goes: at step s the team reduces the rows
// of step s - 1 of the step's columns (the columns taken as the members
// come); then the calling thread reduces each column's rows inside the
// step, takes and tests its pivot and (isolve 1) its forward step, column
// after column, as one thread does, while the others reduce the rows above
// step s of the next step's columns.  A column's first lower term is
// divided, before its rows are reduced, in the part whose rows hold its top
// row (the columns whose top row lies above the block were divided in an
// earlier block's pass).  Each term has the bits of the one-thread run.
// false when a bad pivot under policy 2, 3, kTangentPivots or
// kVanishingTangentPivots ends the factorisation: the step's later columns
// and the next step's columns are then put back as they were, as one thread
// leaves them.  Any other stop is thrown again
// after the team.
bool factorise_nonsymmetric_on_team(FView<double> vkgs, FView<double> vkgi, FView<double> vkgd, FView<double> vfg,
                                    FView<int64_t> kld, FView<int32_t> left_alone, int32_t first, int32_t last,
                                    int64_t o, int32_t isolve, int32_t &ipiv, int threads) {
    // Rows a..b of column ik, its first lower term divided first when its
    // top row is among them.
    const auto reduce_rows = [&](int32_t ik, int64_t a, int64_t b) {
        const int64_t h = height(kld, ik);
        if (left_alone(ik) != 0 || h < 1) return;
        const int64_t r0 = ik - h;
        if (r0 >= a && r0 <= b) divide_first_lower(vkgi, vkgd, kld, ik, o);
        reduce_nonsymmetric(vkgs, vkgi, vkgd, kld, ik, std::max<int64_t>(r0 + 1, a), b, o, o);
    };
    const int32_t steps = (last - first) / kFactorStep + 1;
    const auto step_first = [&](int32_t s) { return first + s * kFactorStep; };
    const auto step_last = [&](int32_t s) { return std::min(last, first + (s + 1) * kFactorStep - 1); };
    StepCopy before[2]; // step s's in slot s % 2
    const bool may_return =
        ipiv == 2 || ipiv == 3 || ipiv == types::kTangentPivots || ipiv == types::kVanishingTangentPivots;
    const auto keep = [&](int32_t s) {
        const int32_t lo = step_first(s), hi = step_last(s);
        before[s % 2].keep(vkgs, vkgi, may_return, kld(lo) - o, kld(hi + 1) - kld(lo), true);
    };
    if (last < first) return true;
    keep(0);
    int32_t stopped_at = -1, refused = 0; // the step and column of a refused pivot
    std::exception_ptr stop;
#pragma omp parallel num_threads(threads)
    for (int32_t s = 0; s < steps; ++s) {
        const int32_t lo = step_first(s), hi = step_last(s);
        const int32_t previous = s > 0 ? step_first(s - 1) : first;
        // The rows of step s - 1.
#pragma omp for schedule(dynamic, 1) nowait
        for (int32_t ik = lo; ik <= hi; ++ik) reduce_rows(ik, previous, lo - 1);
#pragma omp single
        {
            if (s + 1 < steps) keep(s + 1);
        }
        if (omp_get_thread_num() == 0) {
            try {
                for (int32_t ik = lo; ik <= hi && stopped_at < 0; ++ik) {
                    if (left_alone(ik) != 0) continue;
                    reduce_rows(ik, lo, ik - 1);
                    if (nonsymmetric_pivot_refused(vkgs, vkgi, vkgd, kld, ik, o, ipiv)) {
                        stopped_at = s;
                        refused = ik;
                        break;
                    }
                    if (isolve == 1) forward(vkgi, vfg, kld, ik, o);
                }
            } catch (...) {
                stop = std::current_exception();
                stopped_at = s;
                refused = hi;
            }
        }
        // The rows above step s of step s + 1.
        const int32_t next_lo = s + 1 < steps ? step_first(s + 1) : 1, next_hi = s + 1 < steps ? step_last(s + 1) : 0;
#pragma omp for schedule(dynamic, 1)
        for (int32_t ik = next_lo; ik <= next_hi; ++ik) reduce_rows(ik, first, lo - 1);
        if (stopped_at >= 0) break;
    }
    if (stopped_at < 0) return true;
    before[stopped_at % 2].put_back(vkgs, vkgi, kld(refused + 1) - kld(step_first(stopped_at)));
    if (stopped_at + 1 < steps) before[(stopped_at + 1) % 2].put_back(vkgs, vkgi, 0);
    if (stop) std::rethrow_exception(stop);
    return false;
}

} // namespace

void sol0(FView<double> vkgs, FView<double> vkgd, FView<double> vfg, FView<int64_t> kld, int32_t neq,
          FView<int32_t> keb, FView<int32_t> kpb, int32_t unit_in, int32_t unit_out, int32_t nbloc, int32_t lbloc,
          int32_t nrec, int32_t isolve, int32_t &ipiv) {
    // Only an equation that nothing couples is left unreduced: a zero
    // diagonal, no term in its column and (tested as the later columns reach
    // its row) none in its row.  Every other one is reduced and its pivot
    // tested against the size of its own terms, whatever the units and
    // however small the equation against the rest of the matrix.
    FArray<int32_t> left_alone(neq > 0 ? neq : 0);
    const Pivots pivots{vkgs, vkgd, vfg, kld, left_alone.view(), isolve};
    const int threads = factorisation_team(kld, neq, 1);
    const bool team = threads > 1;
    std::vector<Group> groups;    // of block b's columns with terms to reduce
    std::vector<int32_t> starts; // the first column of each group's range
    for (int32_t b = 1; b <= nbloc; ++b) {
        if (nbloc != 1) lectur(unit_in, block_record(b, nrec), vkgs, lbloc);
        const int64_t o = kld(keb(b)) - 1;
        mark_left_alone(left_alone.view(), vkgd, vkgs, vkgs, false, kld, keb(b), keb(b + 1) - 1, o);
        // The columns of block b go by groups: the rows above a group are
        // reduced row by row for all its columns together, so that a column
        // of the factors is read from memory once per group rather than once
        // per column.  Every term gets the same products in the same order
        // as column by column.
        groups.clear();
        starts.clear();
        for (int32_t g0 = keb(b), g1 = g0; g0 <= keb(b + 1) - 1; g0 = g1 + 1) {
            g1 = group_end(kld, g0, keb(b + 1) - 1);
            const Group g = columns_reduced(kld, left_alone.view(), g0, g1);
            if (g.count == 0) continue;
            groups.push_back(g);
            starts.push_back(g0);
        }
        for (int32_t n = kpb(b); n < b; ++n) {
            lectur(unit_out, block_record(n, nrec), vkgs.at(int64_t(lbloc) + 1), lbloc);
            const int64_t on = kld(keb(n)) - 1 - lbloc;
            if (team) {
                reduce_groups_on_team(vkgs, kld, groups, keb(n), keb(n + 1) - 1, o, on, threads);
                continue;
            }
            for (const Group &g : groups) reduce_group(vkgs, kld, g, keb(n), keb(n + 1) - 1, o, on);
        }
        if (team) {
            if (!factorise_on_team(pivots, keb(b), keb(b + 1) - 1, o, ipiv, threads)) return;
        } else {
            for (std::size_t k = 0; k < groups.size(); ++k) {
                reduce_group(vkgs, kld, groups[k], keb(b), starts[k] - 1, o, o);
                if (!pivots.finish_group(groups[k], starts[k], o, ipiv)) return;
            }
        }
        if (nbloc != 1) ecrit(unit_out, block_record(b, nrec), vkgs, lbloc);
    }
    if (isolve == 0) return;
    std::vector<int32_t> zero;
    if (const int32_t loaded = divide_by_pivots(vfg, vkgd, neq, &zero); loaded != 0) {
        if (ipiv == 0) ipiv = 1;
        bad_pivot("SOL0", 0.0, loaded, ipiv, false);
        return;
    }
    back_symmetric(vkgs, vfg, kld, neq, keb, unit_out, nbloc, lbloc, nrec);
    note_zero_pivots(zero);
}

void resol0(FView<double> vkgs, FView<double> vkgd, FView<double> vfg, FView<int64_t> kld, int32_t neq,
            FView<int32_t> keb, int32_t unit, int32_t nbloc, int32_t lbloc, int32_t nrec) {
    if (on_team(kld, neq, nbloc)) {
        forward_on_team(vkgs, vfg, kld, neq, kld(keb(1)) - 1, solver_threads(), [](int32_t) { return false; });
    } else {
        for (int32_t b = 1; b <= nbloc; ++b) {
            if (nbloc != 1) lectur(unit, block_record(b, nrec), vkgs, lbloc);
            const int64_t o = kld(keb(b)) - 1;
            for (int32_t ik = keb(b); ik <= keb(b + 1) - 1; ++ik)
                if (height(kld, ik) != 0) forward(vkgs, vfg, kld, ik, o);
        }
    }
    // The factorisation let through only the zero pivots that nothing
    // couples: a load on one has no solution.
    std::vector<int32_t> zero;
    if (const int32_t loaded = divide_by_pivots(vfg, vkgd, neq, &zero); loaded != 0) {
        int32_t stop = 1;
        bad_pivot("RESOL0", 0.0, loaded, stop, false);
    }
    back_symmetric(vkgs, vfg, kld, neq, keb, unit, nbloc, lbloc, nrec);
    note_zero_pivots(zero);
}

void sol1(FView<double> vkgs, FView<double> vkgd, FView<double> vkgi, FView<double> vfg, FView<int64_t> kld,
          int32_t neq, FView<int32_t> keb, FView<int32_t> kpb, int32_t unit_in, int32_t unit_out, int32_t nbloc,
          int32_t lbloc, int32_t nrec, int32_t ifac, int32_t isolve, int32_t &ipiv) {
    const int64_t second = int64_t(lbloc) + 1;
    // As in sol0, only a column that nothing couples is left alone (a zero
    // diagonal and no term in its column or its row); a solve alone reduces
    // every column that has terms, those of a column left alone being 0.
    FArray<int32_t> left_alone(neq > 0 ? neq : 0);
    const int threads = ifac == 1 ? factorisation_team(kld, neq, 2) : 1;
    const bool team = threads > 1;
    for (int32_t b = 1; b <= nbloc; ++b) {
        if (nbloc > 1) {
            lectur(unit_in, upper_record(b, nrec), vkgs, lbloc);
            lectur(unit_in, lower_record(b, nrec), vkgi, lbloc);
        }
        const int64_t o = kld(keb(b)) - 1;
        if (ifac == 1) mark_left_alone(left_alone.view(), vkgd, vkgs, vkgi, true, kld, keb(b), keb(b + 1) - 1, o);
        for (int32_t n = kpb(b); n <= b; ++n) {
            int64_t on = o;
            if (n < b) {
                lectur(unit_out, upper_record(n, nrec), vkgs.at(second), lbloc);
                lectur(unit_out, lower_record(n, nrec), vkgi.at(second), lbloc);
                on = kld(keb(n)) - 1 - lbloc;
            }
            // On a team, the columns of block b go side by side against an
            // earlier block, whose rows are final, and by steps against
            // their own block.
            if (team && n < b) {
#pragma omp parallel for num_threads(threads) schedule(dynamic, 16)
                for (int32_t ik = keb(b); ik <= keb(b + 1) - 1; ++ik)
                    reduce_against_block(vkgs, vkgi, vkgd, kld, keb, kpb, left_alone.view(), b, n, ik, o, on);
                continue;
            }
            if (team) {
                if (!factorise_nonsymmetric_on_team(vkgs, vkgi, vkgd, vfg, kld, left_alone.view(), keb(b),
                                                    keb(b + 1) - 1, o, isolve, ipiv, threads))
                    return;
                continue;
            }
            if (ifac == 0 && isolve == 1 && on_team(kld, neq, nbloc)) {
                forward_on_team(vkgi, vfg, kld, neq, o, solver_threads(), [](int32_t) { return false; });
                continue;
            }
            for (int32_t ik = keb(b); ik <= keb(b + 1) - 1; ++ik) {
                if (ifac == 1) {
                    if (left_alone(ik) != 0) continue;
                    reduce_against_block(vkgs, vkgi, vkgd, kld, keb, kpb, left_alone.view(), b, n, ik, o, on);
                    if (n == b && nonsymmetric_pivot_refused(vkgs, vkgi, vkgd, kld, ik, o, ipiv)) return;
                }
                if (isolve == 1 && n == b && height(kld, ik) >= 1) forward(vkgi, vfg, kld, ik, o);
            }
        }
        if (nbloc != 1) {
            ecrit(unit_out, upper_record(b, nrec), vkgs, lbloc);
            ecrit(unit_out, lower_record(b, nrec), vkgi, lbloc);
        }
    }
    if (isolve != 1) return;

    // The back substitution divides each equation by its pivot as it comes
    // to it: a zero pivot (nothing coupled it) with a right-hand side left
    // there has no solution; the first one met is refused after the loop.
    std::vector<int32_t> zero;
    int32_t loaded = 0;
    const auto divide = [&](int32_t ik) {
        if (vkgd(ik) != 0.0) {
            vfg(ik) /= vkgd(ik);
        } else if (vfg(ik) != 0.0) {
            if (loaded == 0) loaded = ik;
            vfg(ik) = 0.0;
        } else {
            zero.push_back(ik);
        }
    };
    const auto refuse_or_note = [&] {
        if (loaded != 0) {
            if (ipiv == 0 || ipiv == 4) ipiv = 1;
            bad_pivot("SOL1", 0.0, loaded, ipiv, true);
            return;
        }
        std::sort(zero.begin(), zero.end());
        note_zero_pivots(zero);
    };
    if (on_team(kld, neq, nbloc)) {
        back_on_team(vkgs, vfg, kld, neq, kld(keb(1)) - 1, solver_threads(), divide);
        divide(1);
        refuse_or_note();
        return;
    }
    int32_t b = nbloc;
    auto read_both = [&](int32_t blk) {
        if (nbloc == 1) return;
        lectur(unit_out, upper_record(blk, nrec), vkgs, lbloc);
        lectur(unit_out, lower_record(blk, nrec), vkgi, lbloc);
    };
    read_both(b);
    int64_t o = kld(keb(b)) - 1;
    for (int32_t ik = neq; ik >= 1; --ik) {
        if (ik == keb(b) - 1) {
            --b;
            read_both(b);
            o = kld(keb(b)) - 1;
        }
        divide(ik);
        if (ik == 1) break;
        back_column(vkgs, vfg, kld, ik, o);
    }
    refuse_or_note();
}

void somme(FView<double> a, FView<double> b, int32_t nbloc, int32_t lbloc, int32_t nrec, int32_t unit_a,
           int32_t unit_b, double c) {
    for (int32_t blk = 1; blk <= nbloc; ++blk) {
        const int32_t rec = block_record(blk, nrec);
        if (nbloc != 1) {
            lectur(unit_a, rec, a, lbloc);
            lectur(unit_b, rec, b, lbloc);
        }
        for (int32_t i = 1; i <= lbloc; ++i) a(i) = c * b(i) + a(i);
        if (nbloc != 1) ecrit(unit_a, rec, a, lbloc);
    }
}

void somm2(FView<double> c, FView<double> a, FView<double> b, double alpha, double beta, int32_t nbloc, int32_t lbloc,
           int32_t nrec, int32_t unit_c, int32_t unit_a, int32_t unit_b) {
    for (int32_t blk = 1; blk <= nbloc; ++blk) {
        const int32_t rec = block_record(blk, nrec);
        if (nbloc != 1) {
            lectur(unit_a, rec, a, lbloc);
            lectur(unit_b, rec, b, lbloc);
        }
        for (int32_t i = 1; i <= lbloc; ++i) c(i) = alpha * a(i) + beta * b(i);
        if (nbloc != 1) ecrit(unit_c, rec, c, lbloc);
    }
}

void refuse_loaded_zero_pivots(const std::vector<int32_t> &zero, FView<double> vfg, const char *routine) {
    for (const int32_t i : zero) {
        if (vfg(i) == 0.0) continue;
        int32_t stop = 1;
        bad_pivot(routine, 0.0, i, stop, false);
    }
    note_zero_pivots(zero);
}

int32_t vanishing_pivot(FView<double> assembled, FView<double> pivots, int32_t neq) {
    double largest = 0.0;
    for (int32_t i = 1; i <= neq; ++i) largest = std::max(largest, std::fabs(assembled(i)));
    // An equation whose diagonal is below this has no pivot worth the name,
    // whether sol0 left it alone (nothing couples it) or reduced it.
    const double unreduced = 1e-20 * largest;
    for (int32_t i = 1; i <= neq; ++i) {
        const double a = std::fabs(assembled(i)), d = std::fabs(pivots(i));
        if (d == 0.0 || d <= 1e-12 * a || a < unreduced) return i;
    }
    return 0;
}

} // namespace voran
