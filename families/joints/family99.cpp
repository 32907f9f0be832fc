// Element family 99 (prefix RM): relations between degrees of freedom of
// different nodes.  Kind 1 is a linear relation sum c_i u_i = 0 imposed by
// the penalty stiffness COEF c c^T; kind 2 a relation u_J2 = f(u_J1) between
// the values at the two nodes of an element, f a piecewise-linear curve,
// used by the leaching computation through its own option codes.
//
//   KPROP(1) kind; KPROP(2..N+1) the degree of freedom of node i;
//   kind 2: KPROP(N+2) J1, KPROP(N+3) J2, KPROP(2N+2) NC.
//   VPROP: kind 1 sqrt(COEF) VP(i); kind 2 the abscissae x(1..NC), then the
//   ordinates y(1..NC).
#include "families/joints/family09.hpp"
#include "fe/dense_products.hpp"
#include "fe/element_helpers.hpp"
#include "fe/family_routines.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

#include <cmath>
#include <string>

namespace voran {

namespace {

void print_heading(int32_t g) {
    fwrite(esexe.listing_unit, "(///,25X,'GROUPE N0 :',I3,36X,'(ELEMENTS RELATIONS LINEAIRES)',/,23X,84('-'),//)", g);
}

} // namespace

void prel99(GroupReaderCall &c) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    const int32_t n = relation::group_node_count(c);
    relation::check_group_size("PREL99", n);
    const RecordPlace place{"ELEM", "PROP", c.g};
    const int32_t flag = kprop(elem.ncg - 1);
    double coef = 0.0;
    if (flag == 1) {
        read_values(place, "KPROP(1)", kprop(1));
        const int32_t kind = kprop(1);
        if (kind == 1) {
            FRefs targets;
            for (int32_t i = 2; i <= n + 1; ++i) targets.emplace_back(kprop(i));
            for (int32_t i = 1; i <= n; ++i) targets.emplace_back(vprop(i));
            targets.emplace_back(coef);
            read_record(place, "KC(2..INEL+1)VP(1..INEL)COEF", targets);
            // A negative penalty has no square root.
            check_group_modulus("PREL99", c.g, "COEF", coef);
        } else if (kind == 2) {
            // The curve's node numbers and point count must fit the group's
            // integer slots.
            if (2 * n + 2 >= elem.ncg - 1) msgtvq("PREL99", 308, 2 * n + 4);
            read_array(place, "1ere serie de INEL entiers", kprop.at(2), n);
            read_array(place, "2eme serie de INEL entiers", kprop.at(n + 2), n);
            read_values(place, "NC", kprop(2 * n + 2));
            const int32_t nc = kprop(2 * n + 2);
            if (nc < 2) ervali("PREL99", "NC", nc);
            if (2 * nc > elem.ncm + elem.nprel) msgtvq("PREL99", 309, 2 * nc);
            read_array(place, "1ere serie de NC parametres", vprop, nc);
            read_array(place, "2eme serie de NC parametres", vprop.at(nc + 1), nc);
            for (int32_t k = 2; k <= nc; ++k)
                if (!(vprop(k) > vprop(k - 1))) ervali("PREL99", "NC", k);
            for (int32_t j : {kprop(n + 2), kprop(n + 3)})
                if (j < 1 || j > n) ervali("PREL99", "J", j);
        } else {
            // Any other kind would leave the degree-of-freedom numbers unset.
            ervali("PREL99", "KPROP(1)", kind);
        }
    } else if (flag == 0) {
        kprop(1) = 1;
        for (int32_t i = 1; i <= n; ++i) {
            kprop(i + 1) = 1;
            vprop(i) = 0.0;
        }
        if (esexe.mexe != 0) {
            print_heading(c.g);
            fwrite(esexe.listing_unit, "(/,10X,'* * * GROUPE INACTIF * * *',//)");
        }
        return;
    }
    const int32_t kind = kprop(1);
    if (esexe.mexe != 0) {
        const int32_t unit = esexe.listing_unit;
        print_heading(c.g);
        const int32_t nel = relation::collect_group(c);
        fwrite(unit, "(/,10X,'Nombre d elements du groupe.....................=',I7)", nel);
        FItems dofs;
        for (int32_t i = 2; i <= n + 1; ++i) dofs.emplace_back(kprop(i));
        fwrite_items(unit, "(10X,'Numeros des degres de liberte a considerer......=',(10I7))", dofs);
        if (kind == 1) {
            FItems values;
            for (int32_t i = 1; i <= n; ++i) values.emplace_back(vprop(i));
            fwrite_items(unit, "(/,10X,'Coefficients de la relation lineaire............=',(5E12.5,10X,49X,5E12.5))",
                         values);
            fwrite(unit, "(/,10X,'Coefficient de penalisation.....................=',E12.5)", coef);
        }
        if (esexe.mexe >= 2) {
            fwrite(unit, "(///,5X,'NUMEROTATION DES ELEMENTS DU GROUPE',/,5X,35('-'),//)");
            fwrite(unit, "(3X,'Numero  ',5X,'Numerotation',/,3X,'------',/)");
            relation::print_numbering(c, nel, "(3X,I7,6X,20I7)");
        }
    }
    if (kind == 1) {
        const double root = std::sqrt(coef);
        for (int32_t i = 1; i <= n; ++i) vprop(i) *= root;
    }
}

// Element routine of family 99.
//
//   ICOD 2, 24            penalty matrix c c^T, packed, one equation number
//                         kept per node, IDLE = N;
//   ICOD 6, 624           a linear relation (kind 1): its penalty forces
//                         c c^T u on the element's unknowns (the reactions);
//   ICOD 2100, 2110       tangent of the curve relation (row J2 of the
//                         element matrix);
//   ICOD 2111             the same, and the residual of the relation in the
//                         element vector (the unknowns at J1 and J2 are
//                         overwritten by their offsets from the curve's
//                         reference point);
//   any other             nothing.
void elem99(ElementCall &c) {
    const int32_t n = c.inel, ndln = codl.ndln, icod = c.icod;
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprel;
    const int64_t full = int64_t(n) * ndln * int64_t(n) * ndln;
    if (icod == 2 || icod == 24) {
        relation::check_dofs("ELEM99", kprop, 2, n, ndln, c.nodes, c.ie);
        for (int64_t k = 1; k <= full; ++k) c.vke(k) = 0.0;
        relation::penalty_matrix(c.vke, vprop, n, 1.0);
        comp(c.vke, n);
        relation::compact_localisation(c.kloce, kprop, 2, n, ndln);
        c.idle = n;
        return;
    }
    if ((icod == 6 || icod == 624) && kprop(1) == 1) {
        relation::check_dofs("ELEM99", kprop, 2, n, ndln, c.nodes, c.ie);
        relation::penalty_forces(c.vfe, c.vdle, kprop, 2, vprop, n, ndln, 1.0);
        return;
    }
    if (icod != 2100 && icod != 2110 && icod != 2111) return;
    relation::check_dofs("ELEM99", kprop, 2, n, ndln, c.nodes, c.ie);
    const int32_t j1 = kprop(n + 2), j2 = kprop(n + 3), nc = kprop(2 * n + 2);
    const int64_t q1 = j1 + kprop(j1 + 1) - 1, q2 = j2 + kprop(j2 + 1) - 1;
    auto xs = [&](int32_t k) { return vprop(k); };
    auto ys = [&](int32_t k) { return vprop(nc + k); };
    const double x = c.vdle(q1);
    for (int64_t k = 1; k <= full; ++k) c.vke(k) = 0.0;
    int32_t k = 0;
    if (x <= xs(1)) {
        k = 2;
    } else if (x >= xs(nc)) {
        k = nc;
    } else {
        const int32_t m = nc / 2;
        if (x >= xs(m)) {
            k = m + 1;
            while (x >= xs(k)) ++k;
        } else {
            k = m;
        }
        while (xs(k - 1) > x) --k;
    }
    // Reference point: the first point of the interval, or the last point
    // of the curve beyond its end.
    const int32_t ref = x >= xs(nc) ? nc : k - 1;
    const double dx = xs(k) - xs(k - 1), dy = ys(k) - ys(k - 1);
    // Row q2 of the full n x n matrix, columns 1 and 2.
    if (j1 == 1) {
        c.vke(q2) = -dy;
        c.vke(q2 + n) = dx;
    } else {
        c.vke(q2) = dx;
        c.vke(q2 + n) = -dy;
    }
    if (icod == 2111) {
        c.vdle(q1) = xs(ref) - x;
        c.vdle(q2) = ys(ref) - c.vdle(q2);
    }
    relation::compact_localisation(c.kloce, kprop, 2, n, ndln);
    c.idle = n;
    if (icod == 2111) multke(c.vke, c.vdle, c.vfe, n);
}

} // namespace voran
