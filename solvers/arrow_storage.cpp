#include "solvers/arrow_storage.hpp"

#include "kernel/stop.hpp"
#include "records/solvers.hpp"
#include "solvers/elimination_tree.hpp"
#include "solvers/pattern_graphs.hpp"

#include <algorithm>
#include <utility>

namespace voran {

namespace {

// Splits every column in place, builds the arrow storage and, in arrow mode
// (vaaval given), the off-block references and the arrow values.
void split_into_arrows(int32_t n, FView<int32_t> pos, FView<int64_t> colptr, FView<int32_t> rowind,
                       FView<int64_t> kajsup, FView<int64_t> kajinf, FView<int32_t> kaicn, FView<double> vals,
                       FView<int32_t> blk, FView<double> *vaaval) {
    const int64_t m = n > 0 ? n : 0;
    // U entries of each row position, in-block L entries of each column
    // position, end of each column's U group, fill cursor of each row.
    FArray<int64_t> row_u(m), col_l(m), u_end(m), cursor(m);
    auto swap_entries = [&](int64_t a, int64_t b) {
        std::swap(rowind(a), rowind(b));
        std::swap(vals(a), vals(b));
    };

    // 1. Column u becomes [U group | in-block L group | off-block tail]: a
    // cursor runs forward over the unsorted range q..e, the L group grows
    // back from e and the tail back from the column's end.
    for (int32_t u = 1; u <= n; ++u) {
        const int32_t pu = pos(u);
        int64_t q = colptr(u), e = colptr(u + 1) - 1, t = colptr(u + 1);
        while (q <= e) {
            const int32_t r = rowind(q);
            if (pos(r) < pu) {
                row_u(pos(r)) += 1;
                ++q;
                continue;
            }
            swap_entries(q, e);
            if (blk(r) != blk(u)) {
                swap_entries(e, t - 1);
                --t;
            }
            --e;
        }
        u_end(u) = q;
        col_l(pu) = t - q;
        // 2. The entries below the diagonal blocks stay where they are.
        if (vaaval != nullptr) {
            auto &hb = hors_bloc::coefs_hb(pu);
            const int64_t tail = colptr(u + 1) - t;
            if (tail > 0) {
                hb.rows = FView<int32_t>(&rowind(t), tail);
                hb.values = FView<double>(&vals(t), tail);
            } else {
                hb = {};
            }
        }
    }

    // 3. Arrow pointers.
    kajsup(1) = 1;
    for (int32_t k = 1; k <= n; ++k) {
        kajinf(k) = kajsup(k) + row_u(k);
        kajsup(k + 1) = kajinf(k) + col_l(k);
        cursor(k) = kajsup(k);
    }

    // 4. Rows receive their U entries in increasing input column; each
    // column's L group goes to its arrow as split.
    for (int32_t u = 1; u <= n; ++u) {
        const int32_t pu = pos(u);
        for (int64_t q = colptr(u); q < u_end(u); ++q) {
            const int32_t pr = pos(rowind(q));
            kaicn(cursor(pr)) = pu;
            if (vaaval != nullptr) (*vaaval)(cursor(pr)) = vals(q);
            cursor(pr) += 1;
        }
        int64_t d = kajinf(pu);
        for (int64_t q = u_end(u); q < u_end(u) + col_l(pu); ++q, ++d) {
            kaicn(d) = pos(rowind(q));
            if (vaaval != nullptr) (*vaaval)(d) = vals(q);
        }
    }
}

} // namespace

void perm_mat(int32_t n, int64_t nz, FView<int32_t> pos, FView<int64_t> colptr, FView<int32_t> rowind,
              FView<int64_t> kajsup, FView<int64_t> kajinf, FView<int32_t> kaicn, FView<double> vals,
              FView<int64_t> kbjcn, FView<int32_t> kbicn, FView<int32_t> blk, FView<int32_t> rank) {
    split_into_arrows(n, pos, colptr, rowind, kajsup, kajinf, kaicn, vals, blk, nullptr);
    mk_aat(n, nz, kajinf, kajsup, kaicn, kbjcn, kbicn, std::nullopt, rank);
}

void perm_mat(int32_t n, int64_t nz, FView<int32_t> pos, FView<int64_t> colptr, FView<int32_t> rowind,
              FView<int64_t> kajsup, FView<int64_t> kajinf, FView<int32_t> kaicn, FView<double> vals,
              FView<int64_t> kbjcn, FView<int32_t> kbicn, FView<int32_t> blk, FView<double> vaaval,
              FView<int64_t> ku0ptn, FView<int64_t> kl0ptn) {
    split_into_arrows(n, pos, colptr, rowind, kajsup, kajinf, kaicn, vals, blk, &vaaval);
    FArray<int32_t> len(n > 0 ? n : 0);
    mk_aat(n, nz, kajinf, kajsup, kaicn, kbjcn, kbicn, len.view(), std::nullopt);
    int64_t used = 0;
    for (int32_t k = 1; k <= n; ++k) used += len(k);
    // The count works within 2 nz entries of kbicn, never past its extent.
    fac_symb_aat(n, kbjcn, kbicn, std::min<int64_t>(2 * nz, kbicn.size()), used + 1, ku0ptn);
    pre_lu_symb(n, kl0ptn, ku0ptn);
}

void mk_aat(int32_t n, int64_t /*nz*/, FView<int64_t> kajinf, FView<int64_t> kajsup, FView<int32_t> kaicn,
            FView<int64_t> kbjcn, FView<int32_t> kbicn, std::optional<FView<int32_t>> len,
            std::optional<FView<int32_t>> rank) {
    FArray<int32_t> mark(n > 0 ? n : 0);
    int32_t stamp = 1;
    // Upper list of k: the U part of row k, then the L part of column k not
    // met already, written from w on into `out`.  The arrow of k is read
    // from `first` (the pointers may be rewritten behind the reader).
    auto upper_list = [&](int32_t k, int64_t first, int64_t last_u, int64_t last, FView<int32_t> out, int64_t &w) {
        mark(k) = stamp;
        for (int64_t q = first; q < last_u; ++q) {
            const int32_t j = kaicn(q);
            mark(j) = stamp;
            out(w++) = j;
        }
        for (int64_t q = last_u; q < last; ++q) {
            const int32_t i = kaicn(q);
            if (mark(i) == stamp) continue;
            mark(i) = stamp;
            out(w++) = i;
        }
        if (++stamp >= 2147483646) {
            mark.fill(0);
            stamp = 1;
        }
    };

    if (len) {
        int64_t w = 1;
        for (int32_t k = 1; k <= n; ++k) {
            kbjcn(k) = w;
            upper_list(k, kajsup(k), kajinf(k), kajsup(k + 1), kbicn, w);
            (*len)(k) = static_cast<int32_t>(w - kbjcn(k));
        }
        kbjcn(n + 1) = w;
        return;
    }

    // Upper lists compacted in place over the arrow storage: a list is never
    // longer than its arrow, so the writer never passes the reader.
    int64_t w = 1, start = kajsup(1);
    for (int32_t k = 1; k <= n; ++k) {
        const int64_t next = kajsup(k + 1);
        kajsup(k) = w;
        upper_list(k, start, kajinf(k), next, kaicn, w);
        start = next;
    }
    kajsup(n + 1) = w;

    // kbjcn(j + 1): the length of j's list in both directions; then starts.
    for (int32_t k = 1; k <= n + 1; ++k) kbjcn(k) = 0;
    for (int32_t k = 1; k <= n; ++k) {
        kbjcn(k + 1) += kajsup(k + 1) - kajsup(k);
        for (int64_t q = kajsup(k); q < kajsup(k + 1); ++q) kbjcn(kaicn(q) + 1) += 1;
    }
    kbjcn(1) = 1;
    for (int32_t k = 1; k <= n; ++k) kbjcn(k + 1) += kbjcn(k);
    FView<int32_t> r = *rank;
    for (int32_t k = 1; k <= n; ++k) {
        for (int64_t q = kajsup(k); q < kajsup(k + 1); ++q) {
            const int32_t j = kaicn(q);
            kbicn(kbjcn(k)) = r(j);
            kbjcn(k) += 1;
            kbicn(kbjcn(j)) = r(k);
            kbjcn(j) += 1;
        }
    }
    for (int32_t k = n + 1; k >= 2; --k) kbjcn(k) = kbjcn(k - 1);
    kbjcn(1) = 1;
}

void fac_symb_aat(int32_t n, FView<int64_t> ptr, FView<int32_t> ind, int64_t icnmax, int64_t fpos, FView<int64_t> cnt) {
    // Lists that hold nothing need no room: a pattern without couplings has
    // all its counts 0.
    auto no_room = [&] {
        stop_at_once({" ERREUR DANS LES PARAMETRES D'ENTREE", free_format_line("FPOS=", {fpos}),
                      free_format_line("ICNMAX=", {icnmax})});
    };
    if (fpos > 1 && icnmax < fpos) no_room();
    const int64_t m = n > 0 ? n : 0;
    // link: while i is not eliminated, the chain of the elements whose
    // parent is i; len: list lengths; flag(v) = i once v is in i's list.
    FArray<int32_t> link(m), len(m), flag(m);
    for (int32_t i = 1; i <= n; ++i) len(i) = static_cast<int32_t>(ptr(i + 1) - ptr(i));
    for (int32_t v = 1; v <= n + 1; ++v) cnt(v) = 0;
    int32_t compactions = 0;

    for (int32_t i = 1; i <= n; ++i) {
        flag(i) = i;
        int64_t start = fpos;
        int32_t low = n + 1;
        int32_t o = i;
        for (int32_t visits = 0; o != 0 && visits < n; ++visits) {
            const int32_t next = link(o);
            const int32_t length = ptr(o) >= 1 ? len(o) : 0;
            if (ptr(o) >= 1) {
                int64_t p = ptr(o);
                int32_t remaining = len(o);
                while (remaining > 0) {
                    const int32_t v = ind(p);
                    ++p;
                    --remaining;
                    if (flag(v) == i) continue;
                    flag(v) = i;
                    if (fpos > icnmax) {
                        // Out of room: compact the live lists (this one's
                        // unread part included) and move i's list after them.
                        ptr(o) = p;
                        len(o) = remaining;
                        compact_lists(n, ptr, ind, len.view(), start, fpos, compactions);
                        p = ptr(o);
                        if (fpos > icnmax) no_room();
                    }
                    cnt(v + 1) += 1;
                    ind(fpos) = v;
                    ++fpos;
                    low = std::min(low, v);
                }
            }
            ptr(o) = -i;
            link(o) = length + 1;
            o = next;
        }
        if (fpos == start) {
            ptr(i) = 0;
            link(i) = 1;
        } else {
            ptr(i) = start;
            len(i) = static_cast<int32_t>(fpos - start);
            link(i) = link(low);
            link(low) = i;
        }
    }
}

void pre_lu_symb(int32_t n, FView<int64_t> kl0ptn, FView<int64_t> ku0ptn) {
    int64_t t = 0;
    for (int32_t k = 1; k <= n + 1; ++k) t += ku0ptn(k);
    ku0ptn(1) = 1;
    kl0ptn(1) = t + 1;
    for (int32_t k = 1; k <= n; ++k) {
        const int64_t c = ku0ptn(k + 1);
        ku0ptn(k + 1) = ku0ptn(k) + c;
        kl0ptn(k + 1) = kl0ptn(k) + c;
    }
}

} // namespace voran
