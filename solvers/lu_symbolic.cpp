#include "solvers/lu_symbolic.hpp"

#include "kernel/stop.hpp"
#include "records/solvers.hpp"
#include "solvers/heap_sort.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace voran {

namespace {

using def_type_symbolique::graphe;
using def_type_symbolique::Str_symb;

// The list words of one side of a record.
struct SideList {
    FArray<int32_t> &list;
    int32_t &count;
    int32_t &first;
    int32_t &true_count;
    int32_t &total_count;
};
SideList side_list(Str_symb &r, Side side) {
    if (side == Side::U) return {r.col_list, r.n_cols, r.first_col, r.u_true, r.u_total};
    return {r.row_list, r.n_rows, r.first_row, r.l_true, r.l_total};
}

// Next entry of a tagged linked list, 0 after the last.
int32_t next_in(FView<int32_t> list, int32_t tag, int32_t x) { return list(x) - tag; }

// Appends front h to the link lists of the indices at positions
// start .. end of its list on one side.
void append_front(int32_t h, Side side, int32_t start, FView<int64_t> fin, FView<int64_t> ptr, FView<int32_t> kbicn,
                  const char *routine) {
    SideList s = side_list(graphe(h), side);
    for (int32_t p = start; p <= s.count; ++p)
        if (!append_link(kbicn, fin, ptr, s.list(p), h))
            stop_at_once({std::string(" AJOUT DE LIAISON IMPOSSIBLE DANS ") + routine});
}

// One side of the amalgamation test of pivot k against the front of head h.
struct SideTest {
    bool passes = false;
    int32_t at = 0;    // position of k in h's active list, 0 when absent
    int32_t fresh = 0; // entries of k's structure beyond k that h lacks
    int64_t w = 0;     // true entry count after a merge
    int64_t t = 0;     // stored entry count after a merge
};

// Chains h and its active list into `mark` (tag) so that mark(x) >= tag
// holds exactly for them, then compares with k's structure in `strct`.
SideTest amalgamation_test(int32_t h, int32_t k, Side side, FView<int32_t> mark, int32_t tag, FView<int32_t> strct,
                           int32_t stag, int32_t s, int32_t last_other) {
    SideTest r;
    SideList hl = side_list(graphe(h), side);
    mark(h) = tag;
    int32_t tail = h, gaps = 0;
    for (int32_t p = hl.first; p <= hl.count; ++p) {
        const int32_t x = hl.list(p);
        mark(tail) = tag + x;
        mark(x) = tag;
        tail = x;
        if (strct(x) < stag) ++gaps;
        if (x == k) r.at = p;
    }
    for (int32_t y = next_in(strct, stag, k); y != 0; y = next_in(strct, stag, y))
        if (mark(y) < tag) ++r.fresh;
    const int32_t length = side_list(graphe(k), side).count;
    r.w = int64_t(hl.true_count) + length;
    r.t = int64_t(hl.total_count) + length + gaps + int64_t(r.fresh) * s + (h != last_other ? s : 0);
    // The zeros a merge would store, against 1 % (new entries) or 30 % (none)
    // of the true entries.
    const double limit = r.fresh > 0 ? 0.01 : 0.3;
    r.passes = static_cast<double>(r.w) * limit >= static_cast<double>(r.t - r.w);
    return r;
}

// Merge of pivot k into front h on one side (after both tests passed).
void merge_side(int32_t h, int32_t k, Side side, const SideTest &r, FView<int32_t> mark, int32_t tag,
                FView<int32_t> strct, int32_t stag, FView<int64_t> fin, FView<int64_t> ptr, FView<int32_t> kbicn) {
    SideList hl = side_list(graphe(h), side);
    if (r.at != 0) {
        // k becomes a pivot of the front: out of the active part.
        std::swap(hl.list(r.at), hl.list(hl.first));
        hl.first += 1;
        hl.true_count = static_cast<int32_t>(r.w);
        hl.total_count = static_cast<int32_t>(r.t);
    }
    if (r.fresh != 0) {
        const int32_t active = hl.count - hl.first + 1;
        FArray<int32_t> grown(active + r.fresh);
        for (int32_t p = 1; p <= active; ++p) grown(p) = hl.list(hl.first - 1 + p);
        int32_t q = active;
        for (int32_t y = next_in(strct, stag, k); y != 0; y = next_in(strct, stag, y))
            if (mark(y) < tag) grown(++q) = y;
        hl.list = std::move(grown);
        hl.count = q;
        hl.first = 1;
        hl.true_count = static_cast<int32_t>(r.w);
        hl.total_count = static_cast<int32_t>(r.t);
        update_liais4(h, fin, kbicn, side, active + 1, ptr);
    }
}

} // namespace

FView<int32_t> active_list(int32_t h, Side side) {
    SideList s = side_list(graphe(h), side);
    if (s.first > s.count) return {};
    return FView<int32_t>(&s.list(s.first), s.count - s.first + 1);
}

void init_v(int32_t n, FView<int32_t> mark, int32_t &tag, int64_t new_tag, int32_t limit) {
    if (static_cast<int64_t>(tag) >= 2147483647 - new_tag - limit) {
        for (int32_t i = 1; i <= n; ++i) mark(i) = 0;
        tag = 1;
    } else {
        tag = static_cast<int32_t>(new_tag);
    }
}

void detstruct5g(int32_t /*n*/, int32_t k, int64_t a_first, int64_t a_last, int64_t deb, int64_t fin,
                 FView<int32_t> kaicn, FView<int32_t> kbicn, FView<int32_t> list, int32_t tag, Side side) {
    int32_t length = 1, tail = k;
    list(k) = tag;
    auto append = [&](int32_t x) {
        list(tail) = tag + x;
        list(x) = tag;
        tail = x;
        ++length;
    };
    // The arrow holds indices beyond k only, apart from the diagonal of the
    // column part, which finds k in the list already.
    for (int64_t i = a_first; i <= a_last; ++i)
        if (list(kaicn(i)) < tag) append(kaicn(i));
    for (int64_t p = deb; p <= fin; ++p) {
        const FView<int32_t> active = active_list(kbicn(p), side);
        for (int64_t q = 1; q <= active.size(); ++q)
            if (active(q) > k && list(active(q)) < tag) append(active(q));
    }
    side_list(graphe(k), side).count = length;
}

void cons_lig_col(int32_t count, FArray<int32_t> &array, int32_t &first, int32_t &true_count, int32_t &total_count,
                  int32_t start, FView<int32_t> list, int32_t tag) {
    array.allocate(count);
    int32_t x = start;
    for (int32_t i = 1; i <= count; ++i) {
        array(i) = x;
        x = next_in(list, tag, x);
    }
    first = 2;
    true_count = count;
    total_count = count;
}

void update_liais3(int32_t k, FView<int64_t> fin, FView<int64_t> ptr, FView<int32_t> kbicn, Side side) {
    append_front(k, side, side_list(graphe(k), side).first, fin, ptr, kbicn, "UPDATE_LIAISON3");
}

void update_liais4(int32_t h, FView<int64_t> fin, FView<int32_t> kbicn, Side side, int32_t start, FView<int64_t> ptr) {
    append_front(h, side, start, fin, ptr, kbicn, "UPDATE_LIAISON4");
}

void supernoeud5g(int32_t n, FView<int32_t> mark_l, int32_t &tag_l, FView<int32_t> mark_u, int32_t &tag_u,
                  FView<int32_t> struct_u, int32_t &tag_su, FView<int32_t> struct_l, int32_t &tag_sl, int32_t &cur_head,
                  int32_t k, FView<int32_t> knv, FView<int32_t> kjinb, int32_t last_u, int32_t last_l,
                  FView<int64_t> ufin, FView<int64_t> lfin, FView<int64_t> kl0ptn, FView<int64_t> ku0ptn,
                  FView<int32_t> kbicn) {
    // A tagged list uses values up to tag + n: the next one starts beyond.
    auto advance = [n](FView<int32_t> mark, int32_t &tag) { init_v(n, mark, tag, int64_t(tag) + n + 1, n); };
    const int32_t h = cur_head;
    if (h != 0 && kjinb(k) == kjinb(h)) {
        const SideTest u = amalgamation_test(h, k, Side::U, mark_l, tag_l, struct_u, tag_su, knv(h), last_l);
        if (!u.passes) {
            advance(mark_l, tag_l);
        } else {
            const SideTest l = amalgamation_test(h, k, Side::L, mark_u, tag_u, struct_l, tag_sl, knv(h), last_u);
            if (l.passes) {
                merge_side(h, k, Side::U, u, mark_l, tag_l, struct_u, tag_su, ufin, ku0ptn, kbicn);
                merge_side(h, k, Side::L, l, mark_u, tag_u, struct_l, tag_sl, lfin, kl0ptn, kbicn);
                advance(mark_l, tag_l);
                advance(mark_u, tag_u);
                advance(struct_u, tag_su);
                advance(struct_l, tag_sl);
                knv(h) += knv(k);
                knv(k) = -h;
                return;
            }
            advance(mark_l, tag_l);
            advance(mark_u, tag_u);
        }
    }
    // New front headed by k.
    cur_head = k;
    Str_symb &r = graphe(k);
    cons_lig_col(r.n_cols, r.col_list, r.first_col, r.u_true, r.u_total, k, struct_u, tag_su);
    cons_lig_col(r.n_rows, r.row_list, r.first_row, r.l_true, r.l_total, k, struct_l, tag_sl);
    advance(struct_u, tag_su);
    advance(struct_l, tag_sl);
}

void symbolique(int32_t n, int64_t /*nnz*/, int64_t /*nnz_lu*/, FView<int64_t> kajinf, FView<int64_t> kajsup,
                FView<int32_t> kaicn, FView<int64_t> ku0ptn, FView<int64_t> kl0ptn, FArray<int32_t> &space,
                FView<int32_t> knv, FView<int64_t> info, FView<int32_t> klupar, FView<int32_t> kluenf,
                FView<int32_t> kluinf, FView<int32_t> kjinb, const LinkReduction &reduction) {
    FView<int32_t> kbicn = space.view();
    const int64_t m = n > 0 ? n : 0;
    graphe.deallocate();
    graphe.allocate(m);
    // Link-list bounds (first kept position, last position) of both sides,
    // marks and tagged structure lists, the walk stack and a list of fronts.
    FArray<int64_t> udeb(m), ufin(m), ldeb(m), lfin(m), stack(2 * m);
    FArray<int32_t> mark_l(m), mark_u(m), struct_u(m), struct_l(m), fronts(m);
    LinkForest forest(n);
    int32_t tag_l = 1, tag_u = 1, tag_su = 1, tag_sl = 1, cur_head = 0;
    for (int32_t j = 1; j <= n; ++j) {
        klupar(j) = 0;
        knv(j) = 1;
        ldeb(j) = kl0ptn(j);
        lfin(j) = kl0ptn(j) - 1;
        udeb(j) = ku0ptn(j);
        ufin(j) = ku0ptn(j) - 1;
    }

    for (int32_t k = 1; k <= n; ++k) {
        // Fronts enter link lists in increasing order: the first entries are
        // the smallest, and no walk needs to go below them.
        int32_t low = k;
        if (ldeb(k) <= lfin(k)) low = kbicn(ldeb(k));
        if (udeb(k) <= ufin(k) && kbicn(udeb(k)) < low) low = kbicn(udeb(k));

        // The walks of both reductions need to reach the entries of both
        // lists only (the provisional parents read the marks of the entries
        // of the other side).
        forest.open_ancestors(k, kbicn, knv, ldeb(k), lfin(k));
        forest.open_ancestors(k, kbicn, knv, udeb(k), ufin(k));
        const auto reduce = [&](FView<int64_t> ptr, FView<int64_t> deb, FView<int64_t> fin, FView<int32_t> mark,
                                int32_t tag) {
            if (reduction)
                reduction(k, kbicn, ptr, deb, fin, mark, tag, knv, low);
            else
                reduc2(k, kbicn, ptr, deb, fin, mark, tag, knv, low, stack.view(), fronts.view(), &forest);
        };
        reduce(kl0ptn, ldeb.view(), lfin.view(), mark_l.view(), tag_l);
        detstruct5g(n, k, kajsup(k), kajinf(k) - 1, ldeb(k), lfin(k), kaicn, kbicn, struct_u.view(), tag_su, Side::U);
        reduce(ku0ptn, udeb.view(), ufin.view(), mark_u.view(), tag_u);
        dnlu(kbicn, mark_u.view(), tag_u, klupar, ldeb(k), lfin(k), k, knv);
        dnlu(kbicn, mark_l.view(), tag_l, klupar, udeb(k), ufin(k), k, knv);
        init_v(n, mark_l.view(), tag_l, int64_t(tag_l) + 2, n);
        init_v(n, mark_u.view(), tag_u, int64_t(tag_u) + 2, n);
        detstruct5g(n, k, kajinf(k), kajsup(k + 1) - 1, udeb(k), ufin(k), kaicn, kbicn, struct_l.view(), tag_sl,
                    Side::L);

        const int32_t last_u = udeb(k) <= ufin(k) ? kbicn(ufin(k)) : 0;
        const int32_t last_l = ldeb(k) <= lfin(k) ? kbicn(lfin(k)) : 0;
        supernoeud5g(n, mark_l.view(), tag_l, mark_u.view(), tag_u, struct_u.view(), tag_su, struct_l.view(), tag_sl,
                     cur_head, k, knv, kjinb, last_u, last_l, ufin.view(), lfin.view(), kl0ptn, ku0ptn, kbicn);
        if (knv(k) >= 0) {
            update_liais3(k, ufin.view(), ku0ptn, kbicn, Side::U);
            update_liais3(k, lfin.view(), kl0ptn, kbicn, Side::L);
            // Only heads enter link lists, and the lists of index k no longer
            // change in this loop.
            forest.add_head(k, kbicn, udeb(k), ufin(k), ldeb(k), lfin(k));
        }
    }

    // Every entry of a front's active lists must reach the front.
    for (int32_t h = 1; h <= n; h += knv(h)) {
        dng(ldeb.view(), lfin.view(), kl0ptn, kbicn, active_list(h, Side::L), knv, mark_l.view(), tag_l, klupar(h), h);
        dng(udeb.view(), ufin.view(), ku0ptn, kbicn, active_list(h, Side::U), knv, mark_l.view(), tag_l, klupar(h), h);
    }
    searchlu(n, klupar, ldeb.view(), lfin.view(), udeb.view(), ufin.view(), kbicn, mark_l.view(), tag_l, mark_u.view(),
             tag_u, knv, stack.view());
    // A region too small for the links of the completion grows by at least
    // its own length, and the completion of the front starts again.
    auto grow = [&](int32_t e, Side side) {
        FView<int64_t> ptr = side == Side::U ? ku0ptn : kl0ptn;
        grow_link_region(n, e, std::max<int64_t>(4, ptr(e + 1) - ptr(e)), side, space, ku0ptn, kl0ptn, udeb.view(),
                         ufin.view(), ldeb.view(), lfin.view());
        kbicn = space.view();
    };
    for (int32_t h = 1; h <= n; h += knv(h)) {
        while (const int32_t e = dplug(kl0ptn, kbicn, klupar, udeb.view(), ufin.view(), ldeb.view(), lfin.view(),
                                       mark_l.view(), tag_l, h, knv, Side::U, stack.view(), fronts.view()))
            grow(e, Side::L);
        while (const int32_t e = dplug(ku0ptn, kbicn, klupar, ldeb.view(), lfin.view(), udeb.view(), ufin.view(),
                                       mark_l.view(), tag_l, h, knv, Side::L, stack.view(), fronts.view()))
            grow(e, Side::U);
    }
    rearg_point(n, udeb.view(), ufin.view(), ldeb.view(), lfin.view(), ku0ptn, kl0ptn, kbicn, knv);
    comp_space2g(n, klupar, kluenf, kluinf, knv, info);
}

void comp_space2g(int32_t n, FView<int32_t> klupar, FView<int32_t> kluenf, FView<int32_t> kluinf, FView<int32_t> knv,
                  FView<int64_t> info) {
    const int64_t m = n > 0 ? n : 0;
    FArray<int32_t> key(m);
    for (int32_t i = 1; i <= n; ++i) key(i) = klupar(i);
    heapsort(n, key.view(), kluenf);
    int32_t z = 0;
    while (z < n && key(z + 1) == 0) ++z;
    kluinf(1) = z + 1;
    for (int32_t h = 1; h <= n; ++h) kluinf(h + 1) = 0;
    for (int32_t i = z + 1; i <= n; ++i) kluinf(key(i) + 1) += 1;
    for (int32_t h = 1; h <= n; ++h) kluinf(h + 1) += kluinf(h);

    // Sizes in 64 bits: frontal matrices of a few ten thousand rows pass 2^31.
    FArray<int64_t> v(m), u(m); // contribution block and index-list sizes of each front
    int64_t sum_r = 0, sum_v = 0, top_f = 0, sum_u = 0, sum_i = 0, top_v = 0;
    int64_t stack_r = 0, stack_i = 0, peak_r = 0, peak_i = 0, space_r = 0, space_i = 0;
    const bool in_memory = types::iio == 0;
    for (int32_t h = 1; h <= n; h += knv(h)) {
        const Str_symb &r = graphe(h);
        const int64_t s = knv(h);
        const int64_t a = r.n_cols - r.first_col + 1, b = r.n_rows - r.first_row + 1;
        v(h) = a * b;
        u(h) = a + b;
        const int64_t f = (s + a) * (s + b);
        const int64_t c1 = sum_r + f + stack_r;
        sum_i += u(h) + 2 * s;
        const int64_t c2 = sum_i + stack_i;
        if (in_memory) sum_r += u(h) * s + s * s;
        top_f = std::max(top_f, f);
        top_v = std::max(top_v, v(h));
        // The front releases its children's blocks and stacks its own; the
        // stacks themselves never shrink.
        int64_t new_r = stack_r + v(h), new_i = stack_i + u(h);
        for (int32_t c = kluinf(h); c < kluinf(h + 1); ++c) {
            new_r -= v(kluenf(c));
            new_i -= u(kluenf(c));
        }
        stack_r = std::max(stack_r, new_r);
        stack_i = std::max(stack_i, new_i);
        peak_r = std::max(peak_r, stack_r);
        peak_i = std::max(peak_i, stack_i);
        sum_v += v(h);
        sum_u += u(h);
        space_r = std::max({space_r, c1, f + sum_r + new_r});
        space_i = std::max({space_i, c2, new_i + sum_i});
    }
    info(1) = sum_r;
    info(2) = sum_v;
    info(3) = top_f;
    info(4) = sum_u;
    info(5) = sum_i;
    info(6) = peak_r;
    info(7) = peak_i;
    info(8) = in_memory ? space_r : (top_v + top_f) * 115 / 100;
    info(9) = space_i;
}

} // namespace voran
