// Rosette groups, transition-zone selection and sub-mesh extraction.  The
// rosette of a crack tip is found from its crack-tip elements (type "RB..."
// fanned around the tip) and the ring of quadrilaterals around them; its
// boundary chain, walked from the tip with the rosette on its left, runs
// along the right lip to the right outer lip node, around the outside and
// back along the left lip: for the rosette of the remesher NL(4) is the
// right outer lip node (NOLD) and NL(12) the left one (NOLG).
#include "modules/fracture/fracture.hpp"
#include "modules/fracture/mecr.hpp"

#include "kernel/stop.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

namespace voran {

namespace {

// NSTAT(I,k), k = 2..7, of the crack-state words.
int32_t &group_word(int32_t i, int32_t k) { return nstat.word(11 * (k - 1) + i); }

int32_t chain_node(FView<int32_t> kliai, int32_t k) { return kliai(2 * int64_t{k} - 1); }

// The position of the tip in the chain (the last or the first occurrence);
// a tip off the chain of its rosette stops the run naming the crack.
int32_t tip_position(FView<int32_t> kliai, int32_t nb, int32_t tip, int32_t i, bool last, std::string_view routine) {
    int32_t p = 0;
    for (int32_t k = 1; k <= nb; ++k)
        if (chain_node(kliai, k) == tip) {
            p = k;
            if (!last) break;
        }
    if (p == 0)
        stop_with_text("  POINTE DE LA FISSURE " + std::to_string(i) + " HORS DU BORD DE SA ROSETTE S.P. " +
                       std::string(routine));
    return p;
}

bool among_first(FView<int32_t> knte, FView<int32_t> kpnte, int32_t e, int32_t count, int32_t node) {
    const int32_t first = kpnte(e);
    const int32_t n = std::min(count, kpnte(e + 1) - first);
    for (int32_t k = 0; k < n; ++k)
        if (knte(first + k) == node) return true;
    return false;
}

} // namespace

void extmot(FView<int32_t> kpnte, FView<int32_t> knte, FView<std::string> ktype, FView<int32_t> kpgre,
            FView<int32_t> kpni, FView<int32_t> kni, FView<int32_t> kliai, FView<int32_t> marks, int32_t i,
            FView<int32_t> d) {
    const int32_t nelt = elem.nelt, t = fonfis.nofon(i);
    for (int32_t e = 1; e <= nelt; ++e) marks(e) = 0;

    // The crack-tip elements around the tip, eight at most.
    int32_t c = 0;
    for (int32_t e = 1; e <= nelt && c < 8; ++e) {
        if (ktype(e).compare(0, 2, "RB") != 0 || !among_first(knte, kpnte, e, 3, t)) continue;
        marks(e) = -1;
        ++c;
        if (c == 1) group_word(i, 2) = group_word(i, 3) = kpgre(e);
        else if (group_word(i, 3) == group_word(i, 2) && kpgre(e) != group_word(i, 2)) group_word(i, 3) = kpgre(e);
    }

    // The neighbours of the tip on the right (g) and left (e) lips.
    int32_t nb = 0;
    calbor(knte, kpnte, ktype, marks, kni, kpni, kliai, -1, nb);
    int32_t g = 0, l = 0;
    for (int32_t k = 1; k <= nb; ++k) {
        if (kliai(2 * int64_t{k} - 1) == t) g = kliai(2 * int64_t{k});
        if (kliai(2 * int64_t{k}) == t) l = kliai(2 * int64_t{k} - 1);
    }

    // The two quadrilaterals of the ring that touch them.
    int32_t ring = 0;
    for (int32_t e = 1; e <= nelt && ring < 2; ++e) {
        if (ktype(e).size() < 4 || ktype(e)[3] != '8') continue;
        const bool right = g != 0 && among_first(knte, kpnte, e, 4, g);
        const bool left = l != 0 && among_first(knte, kpnte, e, 4, l);
        if (!right && !left) continue;
        marks(e) = -1;
        if (right) group_word(i, 4) = kpgre(e);
        if (left) group_word(i, 5) = kpgre(e);
        ++ring;
    }

    // The rosette: the first 3c elements of its four groups.
    int32_t flagged = 0;
    for (int32_t e = 1; e <= nelt && flagged < 3 * c; ++e) {
        const int32_t gr = kpgre(e);
        if (gr == group_word(i, 2) || gr == group_word(i, 3) || gr == group_word(i, 4) || gr == group_word(i, 5)) {
            marks(e) = -1;
            ++flagged;
        }
    }
    calbor(knte, kpnte, ktype, marks, kni, kpni, kliai, -1, nb);
    const int32_t p = tip_position(kliai, nb, t, i, true, "EXTMOT");
    for (int32_t k = 1; k <= nb; ++k) d(k) = chain_node(kliai, (p + k - 2) % nb + 1);
    const int32_t nold = nb >= 4 ? d(4) : 0, nolg = nb >= 12 ? d(12) : 0;

    // The transition groups at the two outer lip nodes.
    bool right = false, left = false;
    for (int32_t e = 1; e <= nelt && !(right && left); ++e) {
        if (ktype(e).compare(0, 4, "MBT6") != 0) continue;
        if (!right && nold != 0 && among_first(knte, kpnte, e, 3, nold)) {
            group_word(i, 6) = kpgre(e);
            right = true;
        }
        if (!left && nolg != 0 && among_first(knte, kpnte, e, 3, nolg)) {
            group_word(i, 7) = kpgre(e);
            left = true;
        }
    }
    for (int32_t k = 2; k <= 7; ++k)
        if (group_word(i, k) == 0) stop_with_text("  NGT NUL S.P. EXTMOT");
    capf.node(11 + i) = nold;
    capf.node(i) = nolg;
}

void extnoe(FView<int32_t> kpnte, FView<int32_t> knte, FView<std::string> ktype, FView<int32_t> kpgre,
            FView<int32_t> kpni, FView<int32_t> kni, FView<int32_t> kliai, FView<int32_t> marks, int32_t i) {
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t gr = kpgre(e);
        marks(e) = gr == group_word(i, 2) || gr == group_word(i, 3) || gr == group_word(i, 4) || gr == group_word(i, 5)
                       ? -1
                       : 0;
    }
    int32_t nb = 0;
    calbor(knte, kpnte, ktype, marks, kni, kpni, kliai, -1, nb);
    const int32_t p = tip_position(kliai, nb, fonfis.nofon(i), i, false, "EXTNOE");
    capf.node(11 + i) = chain_node(kliai, (p + 2) % nb + 1);
    capf.node(i) = chain_node(kliai, (p + 10) % nb + 1);
}

void casele(FView<double> vcorg, FView<int32_t> kpnte, FView<int32_t> knte, FView<int32_t> kpgre,
            FView<std::string> ktype, FView<int32_t> kliai, FView<int32_t> kpni, FView<int32_t> kni,
            FView<int32_t> list2, FView<int32_t> list1, int32_t &nsel, int32_t &ncont, int32_t i, double fmarg) {
    // The box about the outer points of the old and the new rosette.
    const double m = epsi.word(i) * fmarg;
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    for (int32_t p = 1; p <= 9; ++p)
        for (const double x : {capf.point(i, p, 1), cnpf.real(55 + i + 22 * (p - 1))}) {
            xmin = std::min(xmin, x);
            xmax = std::max(xmax, x);
        }
    for (int32_t p = 1; p <= 9; ++p)
        for (const double y : {capf.point(i, p, 2), cnpf.real(66 + i + 22 * (p - 1))}) {
            ymin = std::min(ymin, y);
            ymax = std::max(ymax, y);
        }
    xmin -= m, xmax += m, ymin -= m, ymax += m;

    // The transition triangles with a corner in the box, up to a product of
    // lengths of 1e-6 for a tip of size 1: the box follows the model's length
    // unit.
    const int32_t nelt = elem.nelt, g6 = group_word(i, 6), g7 = group_word(i, 7);
    const double box = 1e-6 * fonfis.hfon(i) * fonfis.hfon(i);
    nsel = 0;
    for (int32_t e = 1; e <= nelt; ++e) {
        if (kpgre(e) != g6 && kpgre(e) != g7) continue;
        const int32_t first = kpnte(e), n = std::min(3, kpnte(e + 1) - first);
        for (int32_t k = 0; k < n; ++k) {
            const int32_t node = knte(first + k);
            const double x = vcorg(2 * int64_t{node} - 1), y = vcorg(2 * int64_t{node});
            if (std::max((x - xmin) * (x - xmax), (y - ymin) * (y - ymax)) - box <= 0.0) {
                list1(++nsel) = e;
                break;
            }
        }
    }

    // The kept part of their boundary: from after the right outer lip node
    // round to before the left one.
    for (int32_t e = 1; e <= nelt; ++e) list2(e) = 0;
    for (int32_t k = 1; k <= nsel; ++k) list2(list1(k)) = -1;
    int32_t nb = 0;
    calbor(knte, kpnte, ktype, list2, kni, kpni, kliai, -1, nb);
    int32_t l = 0, mpos = 0;
    for (int32_t k = 1; k <= nb; ++k) {
        if (chain_node(kliai, k) == capf.node(i)) l = k;
        if (chain_node(kliai, k) == capf.node(11 + i)) mpos = k;
    }
    mpos = mpos >= nb ? 1 : mpos + 1;
    ncont = 0;
    if (l == mpos) return;
    // A chain without the left node is walked once round, not for ever.
    for (int32_t k = mpos; ncont < nb && k != l; k = k % nb + 1) list2(++ncont) = chain_node(kliai, k);
}

void calngr(FView<int32_t> groups, FView<int32_t> work, int32_t ne, int32_t &count) {
    for (int32_t k = 1; k <= ne; ++k) work(k) = 0;
    for (int32_t e = 1; e <= ne; ++e)
        if (groups(e) >= 1 && groups(e) <= ne) work(groups(e)) = 1;
    count = 0;
    for (int32_t k = 1; k <= ne; ++k)
        if (work(k) != 0) ++count;
}

void msjtab(FView<double> vcorg, FView<int32_t> kpnte, FView<int32_t> knte, FView<int32_t> kpgre,
            FView<std::string> ktype, FView<double> vcorg_out, FView<int32_t> kpnte_out, FView<int32_t> knte_out,
            FView<int32_t> kpgre_out, FView<std::string> ktype_out, FView<int32_t> list, FView<int32_t> old_of_new,
            FView<int32_t> new_of_old, int32_t nnt, int32_t, int32_t &nnt_out, int32_t &nelt_out, int32_t &ngroups,
            int32_t ndim, int32_t count) {
    for (int32_t n = 1; n <= nnt; ++n) new_of_old(n) = 0;
    for (int32_t k = 1; k <= count; ++k) {
        const int32_t e = list(k);
        for (int32_t p = kpnte(e); p < kpnte(e + 1); ++p) new_of_old(knte(p)) = 1;
    }
    nnt_out = 0;
    for (int32_t n = 1; n <= nnt; ++n) {
        if (new_of_old(n) == 0) continue;
        new_of_old(n) = ++nnt_out;
        old_of_new(nnt_out) = n;
        for (int32_t c = 1; c <= ndim; ++c)
            vcorg_out(int64_t{ndim} * (nnt_out - 1) + c) = vcorg(int64_t{ndim} * (n - 1) + c);
    }
    kpnte_out(1) = 1;
    for (int32_t k = 1; k <= count; ++k) {
        const int32_t e = list(k), first = kpnte(e), n = kpnte(e + 1) - first;
        for (int32_t j = 0; j < n; ++j) knte_out(kpnte_out(k) + j) = new_of_old(knte(first + j));
        kpnte_out(k + 1) = kpnte_out(k) + n;
        kpgre_out(k) = kpgre(e);
        ktype_out(k) = ktype(e);
    }
    nelt_out = count;
    FArray<int32_t> seen(std::max(count, 1));
    calngr(kpgre_out, seen.view(), count, ngroups);
}

} // namespace voran
