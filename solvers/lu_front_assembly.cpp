// The index lists of a front and the assembly of its frontal matrix: the
// arrow entries of its own pivots and the contribution blocks of earlier
// fronts, which later fronts may take in parts (by columns or by rows, an
// assembled index being negated in the block's list).
#include "solvers/dense_tiles.hpp"
#include "solvers/generated_elements.hpp"
#include "solvers/lu_factor.hpp"

#include <algorithm>
#include <cstdlib>

namespace voran {

using struct_def::Struct_eg;
using val_fac::Struct_fac;

namespace {

// The index list of block e on the side being built.
FView<int32_t> side_list(const Struct_eg &e, bool columns) { return columns ? e.cols : e.rows; }
int32_t side_extras(const Struct_eg &e, bool columns) { return columns ? e.xcol : e.xrow; }

} // namespace

void assymb_lc(int32_t h, int32_t last_own, FView<int32_t> mark, int32_t stamp, FView<int32_t> ep,
               FView<int32_t> kluenf, FView<int32_t> pattern, FView<int32_t> kbicn, FView<Struct_eg> eg,
               FView<int32_t> wi) {
    namespace p = param_assymb_lc;
    const bool columns = p::flagcl == 0;
    int64_t pos = p::pos;
    int32_t length = 0, delayed = 0, extras = 0;
    // The front's own pivots lead the pattern; delayed pivots follow them.
    int64_t insert = pos + (last_own - h + 1) + 1;

    for (int64_t q = p::dor; q <= p::for_; ++q) {
        const int32_t v = pattern(q);
        if (mark(v) == stamp) continue;
        wi(++pos) = v;
        mark(v) = stamp;
        ++length;
    }

    // An extra entry: an index that a later front than h eliminates.
    auto add_extra = [&](int32_t entry) {
        const int32_t v = std::abs(entry);
        if (ep(v) <= h || mark(v) == stamp) return;
        wi(++pos) = v;
        mark(v) = stamp;
        ++length;
        ++extras;
    };
    auto add_trailing_extras = [&](const Struct_eg &e) {
        const FView<int32_t> list = side_list(e, columns);
        const int32_t n = static_cast<int32_t>(list.size());
        for (int32_t j = n; j > n - side_extras(e, columns); --j) add_extra(list(j));
    };

    for (int32_t q = p::dlu; q <= p::flu; ++q) {
        const Struct_eg &e = eg(kluenf(q));
        if (e.active == 0) continue;
        const FView<int32_t> list = side_list(e, columns);
        for (int32_t j = 1; j <= e.ndelay; ++j) {
            // The entry at the insertion point makes way to the end of the
            // list; the extra entries stay last.
            if (insert != pos + 1) {
                wi(pos + 1) = wi(insert);
                ++pos;
                if (extras != 0) std::swap(wi(pos), wi(pos - extras));
            } else {
                ++pos;
            }
            const int32_t v = std::abs(list(j));
            wi(insert++) = v;
            mark(v) = stamp;
        }
        delayed += e.ndelay;
        length += e.ndelay;
        add_trailing_extras(e);
    }

    for (int64_t q = p::pmod; q <= p::fmod; ++q) {
        const Struct_eg &e = eg(kbicn(q));
        if (e.active == 0) continue;
        const FView<int32_t> list = side_list(e, columns);
        for (int32_t j = 1; j <= e.ndelay; ++j) add_extra(list(j));
        add_trailing_extras(e);
    }

    p::clfront = length;
    p::clpivaj = delayed;
    p::xcl = extras;
    p::pos = pos;
}

void asnum_or(const Struct_fac &front, FView<int32_t> colpos, FView<int32_t> rowpos, int32_t h, int32_t last_own,
              FView<int64_t> kajsup, FView<int64_t> kajinf, FView<int32_t> kaicn, FView<double> vaaval,
              FView<double> f) {
    for (int32_t i = 1; i <= front.ncol; ++i) colpos(front.cols(i)) = i;
    for (int32_t i = 1; i <= front.nrow; ++i) rowpos(front.rows(i)) = i;
    const int64_t ld = front.nrow;
    for (int32_t p = h; p <= last_own; ++p) {
        const int64_t r = rowpos(p), c = colpos(p);
        for (int64_t k = kajsup(p); k < kajinf(p); ++k) f(r + (colpos(kaicn(k)) - 1) * ld) = vaaval(k);
        for (int64_t k = kajinf(p); k < kajsup(p + 1); ++k) f(rowpos(kaicn(k)) + (c - 1) * ld) = vaaval(k);
    }
}

namespace {

// Brings block c back from the generated-element file just below the real
// stack, making room down to the end of the frontal matrix if needed.
void reload(ContributionStack &s, int32_t c, int32_t h) {
    Struct_eg &e = s.eg(c);
    const int64_t size = static_cast<int64_t>(e.nrow) * e.ncol;
    int64_t start = s.top_r - size;
    if (start < s.frontal_end) {
        start = gc_eg2(s, s.frontal_end + size, h) - size;
        if (start < s.frontal_end) throw FactorStorageShort{true};
    }
    s.top_r = start;
    e.vals = start;
    load_eg(e, s.wr);
    e.in_memory = 1;
    s.resident.push_back(c);
}

// Adds the marked entries of block c to f, taking its marked columns
// (by_columns) or its marked rows, whose indices are then negated.
void assemble_block(ContributionStack &s, int32_t c, bool by_columns, FView<int32_t> colpos, FView<int32_t> rowpos,
                    FView<double> f, int64_t ld, FView<int32_t> colmark, FView<int32_t> rowmark, int32_t colstamp,
                    int32_t rowstamp, int threads) {
    Struct_eg &e = s.eg(c);
    const double *v = s.wr.data() + (e.vals - 1);
    (void)s.wr(e.vals + static_cast<int64_t>(e.nrow) * e.ncol - 1);
    double *fp = f.data();
    auto taken = [](int32_t index, FView<int32_t> mark, int32_t stamp) { return index > 0 && mark(index) == stamp; };
    // Columns (or rows) of the block by tiles of 64, added on the team for
    // a large block; the block's lists are marked afterwards.
    constexpr int32_t lines_per_tile = 64;
    const int team = product_team(double(e.nrow) * e.ncol, threads);
    if (by_columns) {
        const int tiles = (e.ncol + lines_per_tile - 1) / lines_per_tile;
        each_tile(team, tiles, [&](int t) {
            const int32_t j1 = t * lines_per_tile + 1, j2 = std::min(e.ncol, j1 + lines_per_tile - 1);
            for (int32_t j = j1; j <= j2; ++j) {
                const int32_t col = e.cols(j);
                if (!taken(col, colmark, colstamp)) continue;
                double *fc = fp + (colpos(col) - 1) * ld - 1;
                const double *vc = v + static_cast<int64_t>(j - 1) * e.ld - 1;
                for (int32_t i = 1; i <= e.nrow; ++i) {
                    const int32_t row = e.rows(i);
                    if (taken(row, rowmark, rowstamp)) fc[rowpos(row)] += vc[i];
                }
            }
        });
        for (int32_t j = 1; j <= e.ncol; ++j) {
            const int32_t col = e.cols(j);
            if (!taken(col, colmark, colstamp)) continue;
            e.cols(j) = -col;
            if (--e.cols_left == 0) e.active = 0;
        }
    } else {
        const int tiles = (e.nrow + lines_per_tile - 1) / lines_per_tile;
        each_tile(team, tiles, [&](int t) {
            const int32_t i1 = t * lines_per_tile + 1, i2 = std::min(e.nrow, i1 + lines_per_tile - 1);
            for (int32_t i = i1; i <= i2; ++i) {
                const int32_t row = e.rows(i);
                if (!taken(row, rowmark, rowstamp)) continue;
                double *fr = fp + rowpos(row) - 1;
                const double *vr = v + (i - 1);
                for (int32_t j = 1; j <= e.ncol; ++j) {
                    const int32_t col = e.cols(j);
                    if (taken(col, colmark, colstamp))
                        fr[(colpos(col) - 1) * ld] += vr[static_cast<int64_t>(j - 1) * e.ld];
                }
            }
        });
        for (int32_t i = 1; i <= e.nrow; ++i) {
            const int32_t row = e.rows(i);
            if (!taken(row, rowmark, rowstamp)) continue;
            e.rows(i) = -row;
            if (--e.rows_left == 0) e.active = 0;
        }
    }
}

void assemble_blocks(bool by_columns, int64_t first, int64_t last, const Struct_fac &front, FView<int32_t> list,
                     FView<int32_t> colpos, FView<int32_t> rowpos, FView<double> f, FView<int32_t> colmark,
                     FView<int32_t> rowmark, int32_t colstamp, int32_t rowstamp, ContributionStack &s, int32_t &keep,
                     int32_t h, int threads) {
    for (int64_t q = first; q <= last; ++q) {
        const int32_t c = list(q);
        if (s.eg(c).active == 0) continue;
        if (s.eg(c).in_memory == 0) reload(s, c, h);
        assemble_block(s, c, by_columns, colpos, rowpos, f, front.nrow, colmark, rowmark, colstamp, rowstamp, threads);
        keep = 1;
    }
}

} // namespace

void asnum_u(int64_t first, int64_t last, const Struct_fac &front, FView<int32_t> list, FView<int32_t> colpos,
             FView<int32_t> rowpos, FView<double> f, FView<int32_t> colmark, FView<int32_t> rowmark, int32_t colstamp,
             int32_t rowstamp, ContributionStack &stack, int32_t &keep, int32_t h, int threads) {
    assemble_blocks(true, first, last, front, list, colpos, rowpos, f, colmark, rowmark, colstamp, rowstamp, stack,
                    keep, h, threads);
}

void asnum_l(int64_t first, int64_t last, const Struct_fac &front, FView<int32_t> list, FView<int32_t> colpos,
             FView<int32_t> rowpos, FView<double> f, FView<int32_t> colmark, FView<int32_t> rowmark, int32_t colstamp,
             int32_t rowstamp, ContributionStack &stack, int32_t &keep, int32_t h, int threads) {
    assemble_blocks(false, first, last, front, list, colpos, rowpos, f, colmark, rowmark, colstamp, rowstamp, stack,
                    keep, h, threads);
}

} // namespace voran
