// Link lists of the symbolic LU factorisation: their transitive reduction,
// the assembly tree built from them, their check and completion after the
// main loop, and their final compaction.
#include "kernel/stop.hpp"
#include "solvers/lu_symbolic.hpp"
#include "solvers/pattern_graphs.hpp"

#include <algorithm>
#include <utility>

namespace voran {

namespace {

// Depth-first walk of the kept lists from kbicn(hi) down to kbicn(lo):
// `visit(g)` decides (and marks) whether front g is entered; an entered
// front's kept list is walked before the rest of the list that led to it.
// A pair is pushed only when a front is entered, which happens once per
// front and walk: the stack needs room for n pairs.
template <class Visit>
void walk_kept_lists(int64_t hi, int64_t lo, FView<int32_t> kbicn, FView<int64_t> deb, FView<int64_t> fin,
                     FView<int64_t> stack, Visit visit) {
    int64_t p = hi, bound = lo, top = 0;
    for (;;) {
        while (p >= bound) {
            const int32_t g = kbicn(p);
            --p;
            if (!visit(g) || deb(g) > fin(g)) continue;
            if (p >= bound) {
                stack(++top) = p;
                stack(++top) = bound;
            }
            bound = deb(g);
            p = fin(g);
        }
        if (top == 0) return;
        bound = stack(top--);
        p = stack(top--);
    }
}

bool in_kept_list(FView<int32_t> kbicn, FView<int64_t> deb, FView<int64_t> fin, int32_t index, int32_t front) {
    for (int64_t p = deb(index); p <= fin(index); ++p)
        if (kbicn(p) == front) return true;
    return false;
}

void clear_marks(FView<int32_t> mark) {
    for (int64_t i = 1; i <= mark.size(); ++i) mark(i) = 0;
}

} // namespace

LinkForest::LinkForest(int32_t n) : parent_(n > 0 ? n : 0), ancestor_(n > 0 ? n : 0), pass_(n > 0 ? n : 0) {}

void LinkForest::add_head(int32_t h, FView<int32_t> kbicn, int64_t first_u, int64_t last_u, int64_t first_l,
                          int64_t last_l) {
    // Every entry is a head below h, already in the forest; its root, found
    // through the compressed ancestor links, becomes a child of h.
    auto join = [&](int64_t first, int64_t last) {
        for (int64_t p = first; p <= last; ++p) {
            int32_t r = kbicn(p);
            for (;;) {
                const int32_t a = ancestor_(r);
                if (a == h) break;
                ancestor_(r) = h;
                if (a == 0) {
                    parent_(r) = h;
                    break;
                }
                r = a;
            }
        }
    };
    join(first_u, last_u);
    join(first_l, last_l);
}

void LinkForest::open_ancestors(int32_t k, FView<int32_t> kbicn, FView<int32_t> knv, int64_t first, int64_t last) {
    current_ = k;
    // Up to the first front opened already in this pass, or a root.
    for (int64_t p = first; p <= last; ++p)
        for (int32_t g = front_head(knv, kbicn(p)); g != 0 && pass_(g) != k; g = parent_(g)) pass_(g) = k;
}

void parcours4(int64_t hi, int64_t lo, int32_t m, FView<int32_t> kbicn, FView<int64_t> deb, FView<int64_t> fin,
               FView<int32_t> mark, int32_t tag, FView<int64_t> stack, const LinkForest *forest) {
    // A front left closed by the forest leads to no entry of the list being
    // reduced; it is neither marked nor entered.
    walk_kept_lists(hi, lo, kbicn, deb, fin, stack, [&](int32_t g) {
        if (g < m || mark(g) == tag) return false;
        if (forest != nullptr && !forest->enterable(g)) return false;
        mark(g) = tag;
        return true;
    });
}

void reduc2(int32_t k, FView<int32_t> kbicn, FView<int64_t> ptr, FView<int64_t> deb, FView<int64_t> fin,
            FView<int32_t> mark, int32_t tag, FView<int32_t> knv, int32_t m, FView<int64_t> stack,
            FView<int32_t> aside, const LinkForest *forest) {
    // Newest entry first: a front is examined only after every front that
    // could reach it.  Kept fronts are written back from fin(k) down, in
    // place (the writer never passes the reader).
    int64_t w = fin(k);
    int32_t r = 0;
    for (int64_t p = fin(k); p >= deb(k); --p) {
        const int32_t f = front_head(knv, kbicn(p));
        if (mark(f) < tag) {
            if (deb(f) <= fin(f)) parcours4(fin(f), deb(f), m, kbicn, deb, fin, mark, tag, stack, forest);
            mark(f) = tag + 1;
            kbicn(w) = f;
            --w;
        } else if (mark(f) == tag) {
            // Reached through a kept front: redundant.
            aside(++r) = f;
            mark(f) = tag + 1;
        }
    }
    deb(k) = w + 1;
    // The redundant fronts just before the kept part, in their list order.
    for (int32_t i = 1; i <= r; ++i) kbicn(w + 1 - i) = aside(i);
    ptr(k) = w + 1 - r;
}

void dnlu(FView<int32_t> kbicn, FView<int32_t> mark, int32_t tag, FView<int32_t> parent, int64_t first, int64_t last,
          int32_t k, FView<int32_t> knv) {
    for (int64_t p = first; p <= last; ++p) {
        const int32_t j = kbicn(p);
        if (mark(j) >= tag && (parent(j) == 0 || knv(parent(j)) < 1)) parent(j) = k;
    }
}

void parcoursb4(int64_t hi, int64_t lo, FView<int32_t> kbicn, FView<int64_t> udeb, FView<int64_t> ufin,
                FView<int32_t> mark_l, int32_t tag_l, FView<int32_t> mark_u, int32_t tag_u, FView<int32_t> parent,
                int32_t e, FView<int64_t> stack) {
    walk_kept_lists(hi, lo, kbicn, udeb, ufin, stack, [&](int32_t g) {
        if (mark_u(g) == tag_u) return false;
        if (mark_l(g) == tag_l && parent(g) == 0) parent(g) = e;
        mark_u(g) = tag_u;
        return true;
    });
}

void searchlu(int32_t n, FView<int32_t> parent, FView<int64_t> ldeb, FView<int64_t> lfin, FView<int64_t> udeb,
              FView<int64_t> ufin, FView<int32_t> kbicn, FView<int32_t> mark_l, int32_t &tag_l, FView<int32_t> mark_u,
              int32_t &tag_u, FView<int32_t> knv, FView<int64_t> stack) {
    for (int32_t i = 1; i <= n; ++i) parent(i) = 0;
    for (int32_t e = 1; e <= n; e += knv(e)) {
        if (ldeb(e) <= lfin(e)) parcours4(lfin(e), ldeb(e), 1, kbicn, ldeb, lfin, mark_l, tag_l, stack);
        if (udeb(e) <= ufin(e))
            parcoursb4(ufin(e), udeb(e), kbicn, udeb, ufin, mark_l, tag_l, mark_u, tag_u, parent, e, stack);
        if (tag_l > 2147483645) {
            clear_marks(mark_l);
            tag_l = 1;
        } else {
            ++tag_l;
        }
        if (tag_u < 2147483646) {
            ++tag_u;
        } else {
            clear_marks(mark_u);
            tag_u = 1;
        }
    }
}

void rearg_point(int32_t n, FView<int64_t> udeb, FView<int64_t> ufin, FView<int64_t> ldeb, FView<int64_t> lfin,
                 FView<int64_t> ku0ptn, FView<int64_t> kl0ptn, FView<int32_t> kbicn, FView<int32_t> knv) {
    // Every list moves towards the start, so the copy is done in place.
    int64_t p = 1;
    auto compact = [&](FView<int64_t> deb, FView<int64_t> fin, FView<int64_t> start) {
        for (int32_t h = 1; h <= n; h += knv(h)) {
            start(h) = p;
            for (int64_t q = deb(h); q <= fin(h); ++q) kbicn(p++) = kbicn(q);
            for (int32_t i = h + 1; i < h + knv(h); ++i) start(i) = p;
        }
        start(n + 1) = p;
    };
    compact(udeb, ufin, ku0ptn);
    compact(ldeb, lfin, kl0ptn);
}

// Marks of the link check of front k (tag t): t an unchecked entry of k's
// list, t + 1 checked and reached through another front, t + 2 checked and
// k in the kept list of the entry's head.
void dng(FView<int64_t> deb, FView<int64_t> fin, FView<int64_t> ptr, FView<int32_t> kbicn, FView<int32_t> list,
         FView<int32_t> knv, FView<int32_t> mark, int32_t &tag, int32_t &parent_k, int32_t k) {
    const int64_t count = list.size();
    for (int64_t i = 1; i <= count; ++i) mark(list(i)) = tag;
    if (parent_k != 0 && knv(parent_k) < 0) {
        parent_k = -knv(parent_k);
        if (parent_k == k) parent_k = 0;
    }
    for (int64_t i = 1; i <= count; ++i) {
        const int32_t j = list(i);
        const int32_t c = front_head(knv, j);
        if (c == k)
            mark(j) = tag + 1;
        else if (mark(j) != tag + 2)
            verifcondb(parent_k, deb, fin, ptr, kbicn, mark, tag, k, j, c, knv);
    }
    tag += 3;
    if (tag >= 2147483643) {
        clear_marks(mark);
        tag = 1;
    }
}

void verifcondb(int32_t parent_k, FView<int64_t> deb, FView<int64_t> fin, FView<int64_t> ptr, FView<int32_t> kbicn,
                FView<int32_t> mark, int32_t tag, int32_t k, int32_t j, int32_t c, FView<int32_t> knv) {
    const int32_t t = tag;
    // Past the provisional parent of k the link is carried by the tree.
    if (parent_k != 0 && parent_k < c) {
        mark(j) = t + 1;
        return;
    }
    // Reached through a front of j's list that is itself linked to k.  The
    // recursion goes to fronts g < j of k's list only.
    int64_t f = 0;
    for (int64_t p = ptr(j); p <= fin(j); ++p) {
        const int32_t g = kbicn(p);
        if (g == k) f = p;
        if (mark(g) == t) verifcondb(parent_k, deb, fin, ptr, kbicn, mark, tag, k, g, front_head(knv, g), knv);
        if (mark(g) == t + 2) {
            mark(j) = t + 1;
            return;
        }
    }
    mark(j) = t + 2;
    if (in_kept_list(kbicn, deb, fin, c, k)) return;
    for (int64_t p = ptr(c); p < deb(c); ++p) {
        if (kbicn(p) == k) {
            // Redundant only: the first kept entry now.
            std::swap(kbicn(p), kbicn(deb(c) - 1));
            deb(c) -= 1;
            return;
        }
    }
    if (append_link(kbicn, fin, ptr, c, k)) return;
    if (f == 0) stop_at_once({free_format_line("PROBLEME DANS VERIFCONDB", {fin(c) + 1, ptr(c + 1)})});
    // c's region is full: k moves from j's list to the end of c's, every
    // region between shifting up by one place.
    for (int64_t q = f - 1; q >= fin(c) + 1; --q) kbicn(q + 1) = kbicn(q);
    kbicn(fin(c) + 1) = k;
    fin(c) += 1;
    for (int32_t i = c + 1; i < j; ++i) {
        ptr(i) += 1;
        deb(i) += 1;
        fin(i) += 1;
    }
    ptr(j) += 1;
    if (f >= deb(j)) deb(j) += 1;
}

void parcoursc4(int64_t hi, int64_t lo, FView<int32_t> kbicn, FView<int64_t> deb, FView<int64_t> fin,
                FView<int32_t> mark, int32_t tag, FView<int32_t> out, int32_t &count, FView<int64_t> stack) {
    walk_kept_lists(hi, lo, kbicn, deb, fin, stack, [&](int32_t g) {
        if (mark(g) == tag) return false;
        mark(g) = tag;
        out(++count) = g;
        return true;
    });
}

bool verifcond244(FView<int32_t> list, int32_t k, int32_t e, FView<int64_t> deb, FView<int64_t> fin, FView<int64_t> ptr,
                  FView<int32_t> kbicn, FView<int32_t> knv) {
    for (int64_t i = 1; i <= list.size(); ++i) {
        const int32_t h = front_head(knv, list(i));
        if (h <= e && in_kept_list(kbicn, deb, fin, h, k)) return true;
    }
    if (in_kept_list(kbicn, deb, fin, e, k)) return true;
    if (ptr(e) < deb(e)) {
        // Over the last redundant entry.
        kbicn(deb(e) - 1) = k;
        deb(e) -= 1;
        return true;
    }
    return append_link(kbicn, fin, ptr, e, k);
}

int32_t dplug(FView<int64_t> ptr_b, FView<int32_t> kbicn, FView<int32_t> parent, FView<int64_t> deb_a,
           FView<int64_t> fin_a, FView<int64_t> deb_b, FView<int64_t> fin_b, FView<int32_t> mark, int32_t &tag,
           int32_t k, FView<int32_t> knv, Side lists, FView<int64_t> stack, FView<int32_t> out) {
    int32_t count = 0;
    if (deb_a(k) <= fin_a(k)) parcoursc4(fin_a(k), deb_a(k), kbicn, deb_a, fin_a, mark, tag, out, count, stack);
    if (tag == 2147483647) {
        clear_marks(mark);
        tag = 1;
    } else {
        ++tag;
    }
    // A descendant whose parent lies between k and k's parent needs k in its
    // parent's list (a root k completes nothing).
    int32_t full = 0;
    for (int32_t i = 1; i <= count && full == 0; ++i) {
        const int32_t e = parent(out(i));
        if (k < e && e < parent(k) && !verifcond244(active_list(out(i), lists), k, e, deb_b, fin_b, ptr_b, kbicn, knv))
            full = e;
    }
    tag += 2;
    if (tag >= 2147483646) {
        clear_marks(mark);
        tag = 1;
    }
    return full;
}

void grow_link_region(int32_t n, int32_t e, int64_t extra, Side side, FArray<int32_t> &kbicn, FView<int64_t> ku0ptn,
                      FView<int64_t> kl0ptn, FView<int64_t> udeb, FView<int64_t> ufin, FView<int64_t> ldeb,
                      FView<int64_t> lfin) {
    // The U regions come first, then the L regions: every region after e's
    // moves up by `extra` places, the L regions as well when e's is a U one.
    FView<int64_t> ptr = side == Side::U ? ku0ptn : kl0ptn;
    const int64_t from = ptr(e + 1), end = kl0ptn(n + 1);
    if (end - 1 + extra > kbicn.size()) {
        FArray<int32_t> larger(std::max(end - 1 + extra, kbicn.size() + kbicn.size() / 4));
        for (int64_t p = 1; p < end; ++p) larger(p) = kbicn(p);
        kbicn = std::move(larger);
    }
    for (int64_t p = end - 1; p >= from; --p) kbicn(p + extra) = kbicn(p);
    for (int64_t p = from; p < from + extra; ++p) kbicn(p) = 0;
    auto shift = [&](FView<int64_t> start, FView<int64_t> deb, FView<int64_t> fin, int32_t first) {
        for (int32_t i = first; i <= n; ++i) {
            start(i) += extra;
            deb(i) += extra;
            fin(i) += extra;
        }
        start(n + 1) += extra;
    };
    if (side == Side::U) {
        shift(ku0ptn, udeb, ufin, e + 1);
        shift(kl0ptn, ldeb, lfin, 1);
    } else {
        shift(kl0ptn, ldeb, lfin, e + 1);
    }
}

} // namespace voran
