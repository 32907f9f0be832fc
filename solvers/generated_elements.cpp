/*
 * Contribution blocks are packed against the far end of the real and integer storage, while factor
 * blocks and the current frontal matrix occupy the start. sto_fac_eg first copies a front's
 * remainder to its reserved places, then packs the factors over the area that remainder came from.
 * When real storage runs short, gc_eg2 chooses between sliding blocks up and spilling them to
 * file; gc_eg_i slides the index lists in the same way. The compactions update the records and the
 * resident or listed vector but only return the new top, so the caller must store it in top_r or
 * top_i.
 */
#include "solvers/generated_elements.hpp"

#include "solvers/factor_files.hpp"

#include <algorithm>
#include <cstring>

namespace voran {

using struct_def::Struct_eg;
using val_fac::Struct_fac;

ContributionStack::ContributionStack(FView<Struct_eg> records, FView<double> reals, FView<int32_t> integers,
                                     FView<int32_t> parents, int32_t equations)
    : eg(records), wr(reals), wi(integers), klupar(parents), n(equations), top_r(reals.size() + 1),
      top_i(integers.size() + 1) {}

namespace {

// Uses the full stored shape, not rows_left or cols_left, so a partly assembled block keeps its
// whole extent. The product is widened first because it can pass 32 bits.
int64_t block_size(const Struct_eg &e) { return static_cast<int64_t>(e.nrow) * e.ncol; }

bool resident_block(const Struct_eg &e) { return e.active != 0 && e.in_memory == 1; }

// The live resident blocks, highest position first: moved in that order
// towards the end of the storage, no block overwrites one not yet moved
// (blocks read back from the file may lie below blocks of later fronts).
std::vector<int32_t> resident_by_position(ContributionStack &s) {
    std::vector<int32_t> live;
    // resident may still name finished or spilled blocks; their positions must not enter the
    // ordering.
    for (int32_t c : s.resident)
        if (resident_block(s.eg(c))) live.push_back(c);
    std::sort(live.begin(), live.end(), [&](int32_t a, int32_t b) { return s.eg(a).vals > s.eg(b).vals; });
    return live;
}

// Moves block c so that it ends just below top; returns its new start.
int64_t move_up(ContributionStack &s, int32_t c, int64_t top) {
    Struct_eg &e = s.eg(c);
    const int64_t size = block_size(e);
    const int64_t dest = top - size;
    if (dest != e.vals) {
        double *base = s.wr.data() - 1;
        (void)s.wr(top - 1);
        // Source and destination overlap when the shift is smaller than the block, which memmove
        // allows.
        std::memmove(base + dest, base + e.vals, static_cast<std::size_t>(size) * sizeof(double));
        e.vals = dest;
    }
    return dest;
}

} // namespace

// --- Generated-element file --------------------------------------------------

void eg_on_disk(FView<double> x, int64_t count, int32_t &first, int32_t &last) {
    const int64_t trec = stofac::trec;
    // With trec 4 and count 10, the records take 4, 4 and 2 values. A count of zero writes nothing
    // and leaves last one below first.
    first = stofac::nb_rec_eg + 1;
    for (int64_t k = 1; k <= count; k += trec) {
        ++stofac::nb_rec_eg;
        wegr(stofac::nb_rec_eg, static_cast<int32_t>(std::min(trec, count - k + 1)), x.at(k));
    }
    last = stofac::nb_rec_eg;
}

void eg_in_mem(FView<double> x, int64_t count, int32_t first, int32_t last) {
    const int64_t trec = stofac::trec;
    // Records before the last are full, so the last one holds the remainder: 10 - 8 = 2 values for
    // three records of at most 4.
    for (int32_t r = first; r < last; ++r) regr(r, static_cast<int32_t>(trec), x.at((r - first) * trec + 1));
    const int64_t done = (last - first) * trec;
    regr(last, static_cast<int32_t>(count - done), x.at(done + 1));
}

void load_eg(const Struct_eg &e, FView<double> wr) { eg_in_mem(wr.at(e.vals), block_size(e), e.rec_first, e.rec_last); }

void init_f(int64_t count, FView<double> x) {
    if (count <= 0) return;
    (void)x(count);
    std::fill(x.data(), x.data() + count, 0.0);
}

// --- Storing an eliminated front -------------------------------------------------

void sto_fac_eg(ContributionStack &s, int32_t h, int64_t f, int64_t idest, int64_t rdest, int32_t missing,
                int32_t keep, FView<int32_t> ep) {
    Struct_fac &fr = val_fac::facteurs(h);
    Struct_eg &e = s.eg(h);
    const int32_t done = fr.npiv + fr.nnull;
    const int32_t m = fr.nrow - done, nb = fr.ncol - done;
    const int64_t ld = fr.nrow;
    e = Struct_eg{};
    if (keep != 0) {
        int32_t *list = s.wi.data() + (idest - 1);
        e.cols = FView<int32_t>(list, nb);
        e.rows = FView<int32_t>(list + nb, m);
        if (nb + m > 0) (void)s.wi(idest + nb + m - 1);
        for (int32_t j = 1; j <= nb; ++j) e.cols(j) = fr.cols(done + j);
        for (int32_t i = 1; i <= m; ++i) e.rows(i) = fr.rows(done + i);
        e.nrow = e.rows_left = e.ld = m;
        e.ncol = e.cols_left = nb;
        e.ndelay = missing;
        e.xcol = fr.xcol;
        e.xrow = fr.xrow;
        e.in_memory = 1;
        if (m > 0 && nb > 0) {
            e.vals = rdest;
            e.active = 1;
            (void)s.wr(rdest + static_cast<int64_t>(m) * nb - 1);
            double *to = s.wr.data() + (rdest - 1);
            // Skips done columns of ld values and then done rows: with nrow 5 and done 2, the copy
            // starts 12 values past f. It must precede move_u2, which can overwrite this area.
            const double *from = s.wr.data() + (f - 1) + done * ld + done;
            for (int32_t j = 1; j <= nb; ++j, to += m, from += ld)
                std::memcpy(to, from, static_cast<std::size_t>(m) * sizeof(double));
            s.resident.push_back(h);
            s.listed.push_back(h);
        }
        // The delayed candidates head both remaining lists, so the first missing entries are
        // theirs.
        for (int32_t j = 1; j <= missing; ++j) {
            ep(e.cols(j)) = ep(h);
            ep(e.rows(j)) = ep(h);
        }
    }

    fr.lblock = fr.l21 = fr.u12 = 0;
    if (fr.npiv == 0) return;
    fr.lblock = f;
    if (m > 0) fr.l21 = f + done;
    if (nb > 0) {
        // U12 closes up over the null pivots' columns, directly after the npiv pivot columns,
        // which leaves the factor block contiguous.
        fr.u12 = f + fr.npiv * ld;
        move_u2(fr.nnull, fr.npiv, nb, fr.nrow, s.wr.at(fr.u12));
    }
    if (types::iio == 1) fac_on_disk(h, s.wr, f);
}

// With npiv 2, nnull 1, ld 5 and ncols 2, the values at offsets 5-6 and 10-11 go to 0-1 and 2-3.
void move_u2(int32_t nnull, int32_t npiv, int32_t ncols, int32_t ld, FView<double> x) {
    if (ncols <= 0 || npiv <= 0) return;
    (void)x(static_cast<int64_t>(nnull + ncols - 1) * ld + npiv);
    double *base = x.data();
    // Every destination lies at or below its source: a forward sweep is safe.
    for (int64_t j = 1; j <= ncols; ++j)
        std::memmove(base + (j - 1) * npiv, base + (nnull + j - 1) * ld, static_cast<std::size_t>(npiv) * sizeof(double));
}

void fac_on_disk(int32_t h, FView<double> wr, int64_t f) {
    Struct_fac &fr = val_fac::facteurs(h);
    const int64_t count = static_cast<int64_t>(fr.npiv) * (fr.ncol + fr.nrow - fr.npiv);
    const int64_t trec = stofac::trec;
    // A reference, so record numbers run on from front to front; ns_fac resets the counter at its
    // start.
    int32_t &rec = stofac::nb_rec(2);
    fr.rec_first = rec + 1;
    for (int64_t k = 1; k <= count; k += trec) {
        ++rec;
        wfacr(rec, static_cast<int32_t>(std::min(trec, count - k + 1)), wr.at(f + k - 1));
    }
    fr.rec_last = rec;
    // With factors on file, ns_fac does not advance its factor cursor and the next front reuses
    // this area, so the positions must not survive.
    fr.lblock = fr.l21 = fr.u12 = 0;
}

// --- Making room -------------------------------------------------------------------

int64_t gc_eg2(ContributionStack &s, int64_t need, int32_t target) {
    // Counts position need itself: size 100 and need 61 leave 40. need may be size + 1, leaving no
    // room, but no more.
    const int64_t available = s.wr.size() - need + 1;
    if (available < 0) throw FactorStorageShort{true};
    int64_t total = 0, total_target = 0;
    for (int32_t c : s.resident) {
        const Struct_eg &e = s.eg(c);
        if (!resident_block(e)) continue;
        total += block_size(e);
        if (s.klupar(c) == target) total_target += block_size(e);
    }
    if (available >= total) return gc_eg3(s);
    // No front has n + 1 as parent: every block goes out.
    return gc_eg_w(s, available < total_target ? s.n + 1 : target);
}

int64_t gc_eg3(ContributionStack &s) {
    s.resident = resident_by_position(s);
    int64_t top = s.wr.size() + 1;
    // In a storage of 100, blocks of 20 and 10 end up starting at 81 and 71, and 71 is returned.
    for (int32_t c : s.resident) top = move_up(s, c, top);
    return top;
}

int64_t gc_eg_w(ContributionStack &s, int32_t target) {
    std::vector<int32_t> kept;
    int64_t top = s.wr.size() + 1;
    for (int32_t c : resident_by_position(s)) {
        if (s.klupar(c) == target) {
            top = move_up(s, c, top);
            kept.push_back(c);
            continue;
        }
        Struct_eg &e = s.eg(c);
        // Must run before vals is cleared. The blocks handled earlier lay higher and only moved
        // up, so these values are still intact.
        eg_on_disk(s.wr.at(e.vals), block_size(e), e.rec_first, e.rec_last);
        e.in_memory = 0;
        e.vals = 0;
    }
    s.resident = std::move(kept);
    return top;
}

int64_t gc_eg_i(ContributionStack &s) {
    std::vector<int32_t> live;
    for (int32_t c : s.listed) {
        Struct_eg &e = s.eg(c);
        // Activity alone decides: a block whose values are on file still needs its index lists
        // here.
        if (e.active != 0) {
            live.push_back(c);
        } else {
            e.rows = {};
            e.cols = {};
        }
    }
    std::sort(live.begin(), live.end(),
              [&](int32_t a, int32_t b) { return s.eg(a).cols.data() > s.eg(b).cols.data(); });
    int64_t top = s.wi.size() + 1;
    int32_t *base = s.wi.data() - 1;
    for (int32_t c : live) {
        Struct_eg &e = s.eg(c);
        const int64_t size = static_cast<int64_t>(e.nrow) + e.ncol;
        // Columns then rows, as the block was stored: one move keeps both.
        int32_t *dest = base + (top - size);
        if (dest != e.cols.data()) {
            std::memmove(dest, e.cols.data(), static_cast<std::size_t>(size) * sizeof(int32_t));
            // The views hold addresses, not positions, so both must be rebuilt after the move.
            e.cols = FView<int32_t>(dest, e.ncol);
            e.rows = FView<int32_t>(dest + e.ncol, e.nrow);
        }
        top -= size;
    }
    s.listed = std::move(live);
    return top;
}

} // namespace voran
