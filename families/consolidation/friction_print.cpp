// Result printers of the inclusions with friction: imp435 for the bars
// (family 435, KR) and their tip elements (436, KP), imp437 for the beams
// (437, KW) with the beam tables impr03b (2D) and impr04b (3D).  After the
// bar or beam table, every printed element gets one line per point with its
// normal force and the state of the soil-inclusion interaction: variable 4
// (the interaction force) and variable 2 (the plastic slip) of the point,
// for the beams also variable 1.  Without a state vector (the linear
// modules) those columns read 0.
#include "families/beams/beam_groups.hpp"
#include "families/consolidation/friction_inclusions.hpp"
#include "fe/family_routines.hpp"

#include "fe/element_vectors.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "model/result_print.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <string>

namespace voran {

namespace {

// The text before the values fills 30 columns (10 + 13 + 2 + 5), then each value takes 18. The
// descriptor has room for five values but the callers send two or four: output stops at the first
// E18.7 left without a value.
constexpr const char *kPointLine = "(10X,'POINT INT no ',I2,'     ',5E18.7)";
// One heading serves bars and beams, so both callers must send four values in this column order.
// Under the second title a bar puts a stored result and a beam puts state variable 1.
constexpr const char *kBarHeading = "(/,35X,'EFFORT NORMAL     DEF PLAST.       FORCE',"
                                    "'              GLISSEMENT',/,35X,"
                                    "'DANS LA BARRE     DE LA BARRE      D INTERACTION      PLASTIQUE')";
constexpr const char *kTipHeading = "(//,35X,'FORCE',"
                                    "'              GLISSEMENT',/,35X,"
                                    "'D INTERACTION      PLASTIQUE')";

// Only the first four characters decide, so a longer type name counts like its stem. A type that
// is not listed gets two lines.
int32_t point_lines(const std::string &type) {
    const std::string t = type.substr(0, 4);
    if (t == "KPP1") return 1;
    if (t == "KRB3" || t == "KRT3" || t == "KWB3" || t == "KWT3") return 3;
    return 2;
}

std::string prefix(const std::string &type) { return type.substr(0, 2); }

// The group's first element (0 when it has none).
int32_t first_element(const PrinterCall &c) {
    // Numbering starts at 1, which leaves 0 free to mean an empty group. The print flag is not
    // tested here, so the element found may be one that element_lines skips.
    for (int32_t e = 1; e <= elem.nelt; ++e)
        if ((*c.kpgre)(e) == c.g) return e;
    return 0;
}

void separator_lines() {
    const int lu = esexe.listing_unit;
    lwrite(lu);
    lwrite(lu, std::string(35, '-'));
    lwrite(lu);
}

// The state vector of element e, zeros without one.
void element_state(const PrinterCall &c, int32_t e, FArray<double> &ve) {
    // At least one real is allocated so that the view exists even when there is no state. In that
    // case the return below comes before the read.
    ve.allocate(std::max(c.nval, 1));
    ve.fill(0.0);
    if (c.nval <= 0) return;
    lvlong(e, lvec.npage, c.nval, ve.view(), lvec.lbuf, c.vlong, fvec.unit);
}

// The results lie element after element, nsig reals each, with k counted from 1. With nsig = 20,
// result 2 of element 3 is at 2 * 20 + 2 = 42. The product is formed in 64 bits because it grows
// with the mesh.
double result(const PrinterCall &c, int32_t e, int32_t k) { return c.vsig(int64_t(e - 1) * cont.nsig + k); }

// The point lines of the elements of a group, by the printer's layout.
template <class Line> void element_lines(PrinterCall &c, Line line, bool beams) {
    // The state of an element is read once into ve, then shared by its point lines; the next
    // element overwrites it, so a printer must not keep the view. The beams argument affects the
    // title line only: the printer is called whatever the prefix.
    const int lu = esexe.listing_unit;
    FArray<double> ve;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if ((*c.kpgre)(e) != c.g || (*c.kimrc)(e) != 1) continue;
        const std::string &type = (*c.ktype)(e);
        const std::string p = prefix(type);
        if (p == "KR")
            lwrite(lu, std::string("element barre "), e);
        else if (p == "KP")
            lwrite(lu, std::string("element de pointe "), e);
        else if (beams && p == "KW")
            lwrite(lu, std::string("element de poutre avec frottement"), e);
        element_state(c, e, ve);
        for (int32_t k = 1; k <= point_lines(type); ++k) line(e, p, k, ve.view());
    }
}

// Any other prefix gets no heading, and a KW group gets one only with beams set. The prefix comes
// from the first element and holds for the whole group.
void column_heading(const std::string &p, bool beams) {
    const int lu = esexe.listing_unit;
    if (p == "KR" || (beams && p == "KW"))
        fwrite(lu, kBarHeading);
    else if (p == "KP")
        fwrite(lu, kTipHeading);
}

} // namespace

void imp435(PrinterCall &c, int32_t ifam) {
    const int lu = esexe.listing_unit;
    if (ifam == 435) {
        impbar(c.vsig, *c.kpgre, *c.kimrc, c.g, codl.ndim == 2 ? 17 : 18);
    } else {
        // The heading's two closing texts are printed one after the other.
        fwrite(lu,
               "(/,/,5X,'RESULTATS COMPLEMENTAIRES POUR LES ELEMENTS',' DU GROUPE',I7,"
               "' (FAMILLE 436 : ELTS DE POINTE ',' POUR BARRES FROTTANTES',/,5X,118('-'),/)",
               c.g);
    }
    separator_lines();
    const int32_t first = first_element(c);
    // An empty group ends here, with its table and separator already printed but no column
    // heading.
    if (first == 0) return;
    column_heading(prefix((*c.ktype)(first)), false);
    element_lines(
        c,
        [&](int32_t e, const std::string &p, int32_t k, FView<double> ve) {
            // The second block of results starts at 4 whatever the number of points: a two-point
            // bar uses results 1, 2 and 4, 5, and a three-point bar 1 to 3 and 4 to 6.
            if (p == "KR")
                fwrite(lu, kPointLine, k, result(c, e, k), result(c, e, 3 + k), friction_state(ve, 4, k),
                       friction_state(ve, 2, k));
            else if (p == "KP")
                fwrite(lu, kPointLine, k, friction_state(ve, 4, k), friction_state(ve, 2, k));
        },
        false);
}

void imp437(PrinterCall &c, int32_t) {
    const int lu = esexe.listing_unit;
    const int32_t ndim = codl.ndim;
    if (ndim == 2)
        impr03b(c);
    else
        impr04b(c);
    separator_lines();
    const int32_t first = first_element(c);
    if (first == 0) return;
    column_heading(prefix((*c.ktype)(first)), true);
    element_lines(
        c,
        [&](int32_t e, const std::string &, int32_t k, FView<double> ve) {
            // The normal force comes first among the 3 (2D) or 6 (3D) results of a point, so point
            // 2 reads result 4 in 2D and 7 in 3D. This stride must stay equal to those of impr03b
            // and impr04b.
            fwrite(lu, kPointLine, k, result(c, e, 1 + 3 * (ndim - 1) * (k - 1)), friction_state(ve, 1, k),
                   friction_state(ve, 4, k), friction_state(ve, 2, k));
        },
        true);
}

void impr03b(PrinterCall &c) {
    const BeamColumnTitles t = beam_column_titles();
    const int lu = esexe.listing_unit;
    afcomp(437, 0, c.g, 6);
    afflbl(2);
    afcopr(16, 11, 7);
    fwrite(lu,
           "(//25X,'N',36X,'T',36X,'M',//,1X,A,2X,"
           "3(A,4X,A,5X,A,8X),/,1X,A,/)",
           t.element, t.node1, t.node2, t.middle, t.node1, t.node2, t.middle, t.node1, t.node2, t.middle,
           t.underline);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if ((*c.kpgre)(e) != c.g || (*c.kimrc)(e) != 1) continue;
        FItems items{e};
        // Storage runs point by point but the table runs quantity by quantity, hence the point
        // loop inside: N takes results 1, 4, 7, T takes 2, 5, 8 and M takes 3, 6, 9.
        for (int32_t k = 1; k <= 3; ++k)
            for (int32_t point = 0; point < 3; ++point) items.emplace_back(result(c, e, 3 * point + k));
        fwrite_items(lu, "(1X,I7,1P,3X,3(E10.3,1X,E10.3,1X,E10.3,5X))", items);
    }
}

void impr04b(PrinterCall &c) {
    const BeamColumnTitles t = beam_column_titles();
    const int lu = esexe.listing_unit;
    // Prints three consecutive quantities, starting at number first of each point's six. With
    // first = 1 the N columns take results 1, 7, 13; with first = 4 the M1 columns take 4, 10, 16.
    auto table = [&](int32_t first) {
        for (int32_t e = 1; e <= elem.nelt; ++e) {
            if ((*c.kpgre)(e) != c.g || (*c.kimrc)(e) != 1) continue;
            FItems items{e};
            for (int32_t q = first; q < first + 3; ++q)
                for (int32_t point = 0; point < 3; ++point) items.emplace_back(result(c, e, 6 * point + q));
            fwrite_items(lu, "(1X,I7,1P,3X,3(E10.3,1X,E10.3,1X,E10.3,5X))", items);
        }
    };
    afcomp(438, 0, c.g, 6);
    afflbl(2);
    afcopr(16, 11, 4);
    fwrite(lu,
           "(//25X,'N',35X,'T2',35X,'T3',//,1X,A,2X,"
           "3(A,4X,A,5X,A,8X),/,1X,A,/)",
           t.element, t.node1, t.node2, t.middle, t.node1, t.node2, t.middle, t.node1, t.node2, t.middle,
           t.underline);
    table(1);
    afflbl(3);
    afcopr(16, 11, 5);
    fwrite(lu,
           "(//26X,'M1',35X,'M2',35X,'M3',//,1X,A,2X,"
           "3(A,4X,A,5X,A,8X),/,1X,A,/)",
           t.element, t.node1, t.node2, t.middle, t.node1, t.node2, t.middle, t.node1, t.node2, t.middle,
           t.underline);
    // The moments need a second pass over the elements, since a row holds only nine values. It
    // must follow the moment heading, as the forces pass follows its own.
    table(4);
}

} // namespace voran
