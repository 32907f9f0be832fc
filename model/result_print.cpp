/*
 * Writes computed results as text tables on the listing unit: nodal stresses with or without
 * principal values, nodal vectors, bar forces, plain numbered vectors and tables of extremes. The
 * nodal printers walk the nodes in order, pass over those whose flag is 0 and find a node's values
 * at (n - 1) * nstride. Most of the code only reads its data, but implas first rebuilds the
 * per-node indicators kplas from the element state vectors, and actmax updates kext and vext. The
 * extremes work in two stages: actmax is called with a time and merges the current values into the
 * tables, then impmax prints them using the ndof and nsig that actmax returned.
 */
#include "model/result_print.hpp"

#include "fe/element_types.hpp"
#include "fe/element_vectors.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "kernel/text.hpp"
#include "model/listing.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace voran {

namespace {

// An entry takes two words, so kext and vext each need 108 words per watched group. actmax and
// impmax both locate a group's block with this constant.
constexpr int32_t kEntries = 54; // extreme-value entries per watched group
constexpr int32_t kSlice = 1100; // work block of implas

// Principal values of a 2D symmetric tensor: S1 >= S2 and the angle of S1
// with x in degrees.  m = (xx + yy)/2, d = (xx - yy)/2, 2t = atan(xy/d)
// (+ pi when d < 0, pi/2 when |d| <= 1e-10), r = d cos 2t + xy sin 2t.
void principal(double xx, double yy, double xy, double &s1, double &s2, double &angle) {
    // For xx = 10, yy = 2, xy = 3: m = 6, d = 4, 2t = 36.87 degrees and r = 4 * 0.8 + 3 * 0.6 = 5,
    // giving S1 = 11, S2 = 1 and an angle of 18.43 degrees.
    const double pi = 3.14159265358979323846;
    const double m = 0.5 * (xx + yy), d = 0.5 * (xx - yy);
    double two_t = 0.0;
    if (std::fabs(d) <= 1e-10)
        two_t = 0.5 * pi;
    else {
        two_t = std::atan(xy / d);
        // atan covers only -90 to 90 degrees; the half turn keeps r positive when d < 0. With xx =
        // 2, yy = 10, xy = 3, 2t becomes 143.13 degrees, r is again 5 and the angle is 71.57.
        if (d < 0.0) two_t += pi;
    }
    const double r = d * std::cos(two_t) + xy * std::sin(two_t);
    s1 = m + r;
    s2 = m - r;
    angle = 0.5 * two_t * 180.0 / pi;
    // When the two values differ by less than 1% of S1 the direction has little meaning, so 0 is
    // printed instead of rounding noise.
    if (0.01 * std::fabs(s1) > std::fabs(s1 - s2)) angle = 0.0;
    // Reached only when |d| <= 1e-10 and xy is negative: 2t was set to 90 degrees, so r is close
    // to xy. With xx = yy = 0 and xy = -5, the values are exchanged to 5 and -5 and the angle goes
    // from 45 to -45.
    if (s1 < s2) {
        std::swap(s1, s2);
        angle -= 90.0;
    }
}

// plastic is only tested for null, never read through: a non-null pointer adds the kplas column.
// The node block must hold at least four components; the first three feed principal, the fourth is
// printed as it stands.
void stress_lines_2d(FView<double> vsnod, FView<int32_t> flags, int32_t nstride, const int32_t *plastic,
                     FView<int32_t> kplas) {
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        if (flags(n) == 0) continue;
        const int64_t p = int64_t{n - 1} * nstride;
        double s1 = 0.0, s2 = 0.0, angle = 0.0;
        principal(vsnod(p + 1), vsnod(p + 2), vsnod(p + 3), s1, s2, angle);
        if (plastic == nullptr)
            fwrite(esexe.listing_unit, "(1X,I6,2X,1P,2(2X,E11.4),2X,0P,F8.2,3X,1P,4(2X,E11.4))", n, s1, s2, angle,
                   vsnod(p + 1), vsnod(p + 2), vsnod(p + 3), vsnod(p + 4));
        else
            fwrite(esexe.listing_unit, "(1X,I6,4X,I4,2X,1P,2(2X,E11.4),2X,0P,F8.2,3X,1P,4(2X,E11.4))", n, kplas(n),
                   s1, s2, angle, vsnod(p + 1), vsnod(p + 2), vsnod(p + 3), vsnod(p + 4));
    }
}

} // namespace

void implin(FView<double> vsnod, FView<int32_t> flags, FView<int32_t> kprop, int32_t nstride) {
    listing_line("");
    aftitr("VALCONTNOD", 41, 4, "-");
    afcopr(11, 11, kprop(2));
    aftsig(kprop(2), 0);
    // The empty view is never indexed, because the null pointer selects the lines without
    // indicators.
    stress_lines_2d(vsnod, flags, nstride, nullptr, FView<int32_t>());
}

void implas(FView<double> vsnod, FView<double> vlong, int32_t nval, FView<int32_t> flags,
            const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const FArray<int32_t> &kpgre,
            FView<int32_t> kprop, FView<int32_t> kplas, int32_t g, int32_t nstride) {
    const int32_t need = elem.nnel + 2 * cont.nsig;
    if (need > kSlice) ertblo("IMPLAS", "VE", need, kSlice);
    // The slice takes an element's whole state vector, however long (the
    // Kelvin strains of VISC lie after the words read here).
    FArray<double> slice(std::max(kSlice, nval));
    slice.fill(0.0);
    // Every node is cleared first, since the loop below only ever sets 1: a node shared by several
    // elements of group g is marked as soon as one of them has a nonzero indicator there.
    for (int32_t n = 1; n <= codl.nnt; ++n) kplas(n) = 0;
    // A module that keeps no state vector (NVAL 0) prints every indicator as 0.
    for (int32_t e = 1; nval > 0 && e <= elem.nelt; ++e) {
        if (kpgre(e) != g) continue;
        lvlong(e, lvec.npage, nval, slice.view(), lvec.lbuf, vlong, fvec.unit);
        // The indicators follow two blocks of NSIG words, one per connectivity position. With NSIG
        // = 12, position 3 is word 27. Empty positions (node 0) still use up their word.
        for (int32_t j = 1; j <= kpnte(e + 1) - kpnte(e); ++j) {
            const int32_t node = knte(kpnte(e) + j - 1);
            if (node == 0) continue;
            // A value that is not a number counts as not 0.
            const double v = slice(2 * cont.nsig + j);
            if (!(v == 0.0)) kplas(node) = 1;
        }
    }
    aftitr("VALCONTNOD", 41, 4, "-");
    afcopr(11, 11, kprop(2));
    aftsig(kprop(2), 1);
    // Only the address matters: it asks stress_lines_2d for the indicator column.
    const int32_t one = 1;
    stress_lines_2d(vsnod, flags, nstride, &one, kplas);
}

// Prints six components per node without principal values, so nstride must be at least 6.
void impli2(FView<double> vsnod, FView<int32_t> flags, int32_t nstride) {
    aftitr("VALCONTNOD", 41, 4, "-");
    aftsig(0, 0);
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        if (flags(n) == 0) continue;
        const int64_t p = int64_t{n - 1} * nstride;
        fwrite(esexe.listing_unit, "(1P,1X,I6,4X,6(E12.5,4X))", n, vsnod(p + 1), vsnod(p + 2), vsnod(p + 3),
               vsnod(p + 4), vsnod(p + 5), vsnod(p + 6));
    }
}

// ioff skips the leading words of each node's block: with nstride = 6 and ioff = 3, node 2 starts
// at v(10). Dimensions other than 2 and 3 print nothing.
void impgrv(FView<double> v, FView<int32_t> flags, int32_t nstride, int32_t ioff) {
    const int32_t ndim = codl.ndim;
    if (ndim != 2 && ndim != 3) return;
    const int32_t per_line = ndim == 2 ? 3 : 2;
    const char *fmt = ndim == 2 ? "(3(1X,I6,4X,2(1PE12.5,2X)))" : "(1X,I6,4X,3(1PE12.5,4X),3X,I6,4X,3(1PE12.5,4X))";
    FItems items;
    int32_t on_line = 0;
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        if (flags(n) == 0) continue;
        items.emplace_back(n);
        const int64_t p = int64_t{n - 1} * nstride + ioff;
        for (int32_t i = 1; i <= ndim; ++i) items.emplace_back(v(p + i));
        if (++on_line == per_line) {
            fwrite_items(esexe.listing_unit, fmt, items);
            items.clear();
            on_line = 0;
        }
    }
    // Writes the last line when the number of flagged nodes does not fill it.
    if (on_line > 0) fwrite_items(esexe.listing_unit, fmt, items);
}

void impbar(FView<double> vsig, const FArray<int32_t> &kpgre, const FArray<int32_t> &kimrc, int32_t g,
            int32_t code) {
    const int32_t unit = esexe.listing_unit;
    if (code == 7 || code == 8) {
        afcomp(code, 0, g, 6);
    } else {
        listing_line("");
        listing_line("");
        fwrite(unit, "(5X,A,A,I7,A,A,A)", std::string("RESULTATS COMPLEMENTAIRES POUR LES ELEMENTS"),
               std::string(" DU GROUPE"), g, std::string(" (FAMILLE 435 : ELTS DE BARRE "),
               std::string(code == 17 ? "BIDIMENSIONNELS " : "TRIDIMENSIONNELS"), std::string(" + FROTTEMENT)"));
        listing_line(std::string(5, ' ') + std::string(118, '-'));
        listing_line("");
    }
    afcopr(11, 11, 6);
    listing_line("");
    listing_line("");
    std::string nline(85, ' ');
    nline[30] = 'N';
    nline[84] = 'N';
    listing_line(nline);
    listing_line("");
    const std::string element = fixed(vocabulary_text("TITRELEMEN"), 8);
    const std::string node = trim_right(vocabulary_text("TITRNOEUD")).data();
    const std::string middle = fixed(vocabulary_text("TITRMILIEU"), 6);
    const std::string half = element + "     " + fixed(node + " 1", 7) + "     " + fixed(node + " 2", 7) + "     " +
                             middle + std::string(11, ' ');
    // Two elements share a line, so the heading is repeated. Each half is 54 characters wide,
    // which the 8 dashes plus 46 blanks below must match.
    listing_line("  " + half + half);
    const int32_t dashes = std::min<int32_t>(len_trim(vocabulary_text("TITRELEMEN")), 8);
    const std::string under = fixed(std::string(static_cast<std::size_t>(dashes), '-'), 8);
    listing_line("  " + under + std::string(46, ' ') + under);
    listing_line("");
    FItems items;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        // Within the group, only elements marked 1 in kimrc are printed.
        if (kpgre(e) != g || kimrc(e) != 1) continue;
        const int64_t p = int64_t{e - 1} * cont.nsig;
        items.emplace_back(e);
        for (int32_t k = 1; k <= 3; ++k) items.emplace_back(vsig(p + k));
        // Eight items are two elements, each with its number and first three stress words.
        if (items.size() == 8) {
            fwrite_items(unit, "(3X,1P,2(I7,5X,E10.3,2X,E10.3,2X,E10.3,10X))", items);
            items.clear();
        }
    }
    if (!items.empty()) fwrite_items(unit, "(3X,1P,2(I7,5X,E10.3,2X,E10.3,2X,E10.3,10X))", items);
}

void imptvr(int32_t n, FView<double> v, std::string_view key) {
    aftftp(key);
    listing_line("");
    const char *fmt = "(13X,I7,6X,1P,E12.5,10X,I7,6X,E12.5,10X,I7,6X,E12.5)";
    FItems items;
    for (int32_t i = 1; i <= n; ++i) {
        items.emplace_back(i);
        items.emplace_back(v(i));
        // Three index and value pairs fill a line; n = 7 gives two full lines and one with a
        // single pair.
        if (items.size() == 6) {
            fwrite_items(esexe.listing_unit, fmt, items);
            items.clear();
        }
    }
    if (!items.empty()) fwrite_items(esexe.listing_unit, fmt, items);
    listing_line("");
}

// Merges into whatever kext and vext already hold, without resetting them, so the caller must
// initialise them before the first call. Comparisons are strict: on a tie the earlier element,
// node and time stay, and a value that is not a number is not recorded. ndof and nsig keep their
// incoming values if no element belongs to a watched group.
void actmax(bool displacements, bool stresses, int32_t ngroups, FView<int32_t> groups, FView<double> u,
            FView<double> vsig, double time, const FArray<std::string> &ktype, const FArray<int32_t> &kpgre,
            const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const FArray<int32_t> &kdlnc,
            FView<int32_t> kext, FView<double> vext, int32_t &ndof, int32_t &nsig) {
    // Entry i of group k: integers (element, node) at 2i - 1, 2i of kext,
    // reals (time, value) at the same places of vext.
    auto take = [&](int64_t i, int32_t e, int32_t n, double value) {
        kext(2 * i - 1) = e;
        kext(2 * i) = n;
        vext(2 * i - 1) = time;
        vext(2 * i) = value;
    };
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        int32_t k = 0;
        // The search stops at the first match, so a group listed twice collects its extremes only
        // under its first place.
        for (int32_t q = 1; q <= ngroups && k == 0; ++q)
            if (groups(q) == kpgre(e)) k = q;
        if (k == 0) continue;
        if (stresses) nbsign(ktype(e), nsig);
        // A block holds displacements, then stress minima, then maxima. For k = 2, nd = 3 and nsig
        // = 4, these are entries 55 to 57, 58 to 61 and 62 to 65.
        const int64_t base = int64_t{k - 1} * kEntries;
        for (int32_t j = 1; j <= kpnte(e + 1) - kpnte(e); ++j) {
            const int32_t n = knte(kpnte(e) + j - 1);
            if (n == 0) continue;
            const int32_t nd = kdlnc(n + 1) - kdlnc(n);
            // impmax uses this single count to find the stress entries, so it relies on the
            // watched nodes having the same number of degrees of freedom.
            ndof = nd;
            // The table has 54 entries per group: NDOF + 2 NSIG must fit.
            if (nd + (stresses ? 2 * nsig : 0) > kEntries)
                ertblo("ACTMAX", "VEXT", nd + (stresses ? 2 * nsig : 0), kEntries);
            if (displacements)
                for (int32_t d = 1; d <= nd; ++d) {
                    const double value = u(kdlnc(n) + d);
                    // The largest magnitude wins but the signed value is stored: -3 replaces 2.
                    if (std::fabs(value) > std::fabs(vext(2 * (base + d)))) take(base + d, e, n, value);
                }
            if (stresses)
                for (int32_t c = 1; c <= nsig; ++c) {
                    // Elements are cont.nsig words apart, while nsig is the count per node
                    // position for this element type.
                    const double s = vsig(int64_t{e - 1} * cont.nsig + int64_t{nsig} * (j - 1) + c);
                    if (s < vext(2 * (base + nd + c))) take(base + nd + c, e, n, s);
                    if (s > vext(2 * (base + nd + nsig + c))) take(base + nd + nsig + c, e, n, s);
                }
        }
    }
}

void impmax(bool displacements, bool stresses, int32_t ngroups, FView<int32_t> groups, FView<int32_t> kext,
            FView<double> vext, int32_t ndof, int32_t nsig) {
    const int32_t unit = esexe.listing_unit;
    const char *rule = "(/,1X,60('_'),/)";
    const char *line = "(1X,I4,4X,I4,4X,I4,4X,F15.4,4X,1PE11.4)";
    auto entry = [&](int32_t label, int64_t i) {
        fwrite(unit, line, label, kext(2 * i - 1), kext(2 * i), vext(2 * i - 1), vext(2 * i));
    };
    for (int32_t k = 1; k <= ngroups; ++k) {
        const int64_t base = int64_t{k - 1} * kEntries;
        fwrite(unit, "(/,10X,A,1X,I3)", vocabulary_text("IMPMAXVALX"), groups(k));
        if (displacements) {
            fwrite(unit, rule);
            fwrite(unit, "(3X,'DgL',5X,'Elt',5X,'Noe',12X,'t',12X,'Depl.')");
            fwrite(unit, rule);
            for (int32_t d = 1; d <= ndof; ++d) entry(d, base + d);
            fwrite(unit, rule);
        }
        if (stresses) {
            fwrite(unit, "(//)");
            fwrite(unit, rule);
            fwrite(unit, "(3X,'DgL',5X,'Elt',5X,'Noe',12X,'t',12X,'SIGMA')");
            fwrite(unit, rule);
            // Each component gets two lines under the same label, the minimum first and then the
            // maximum.
            for (int32_t c = 1; c <= nsig; ++c) {
                entry(c, base + ndof + c);
                entry(c, base + ndof + nsig + c);
            }
            fwrite(unit, rule);
        }
    }
}

} // namespace voran
