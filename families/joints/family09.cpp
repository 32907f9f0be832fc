// Element family 9 (prefix RL): a linear relation sum c_i u_i = 0 between
// one degree of freedom at each node of the element, imposed by the penalty
// stiffness COEF c c^T.  The group's data are one record
// "IDL(1..N), C(1..N), COEF"; the reader stores sqrt(COEF) c_i.
//
//   KPROP(1..N) IDL, the degree of freedom (1 to NDLN) of node i;
//   VPROP(1..N) sqrt(COEF) C(i).
#include "families/joints/family09.hpp"
#include "fe/dense_solvers.hpp"
#include "fe/element_helpers.hpp"
#include "fe/family_routines.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace relation {

int32_t group_node_count(const GroupReaderCall &c) {
    int32_t n = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e)
        if ((*c.kpgre)(e) == c.g) n = std::max(n, (*c.kpnte)(e + 1) - (*c.kpnte)(e));
    return n;
}

void check_group_size(std::string_view routine, int32_t n) {
    if (n >= elem.ncg - 1) msgtvq(routine, 308, n + 2);
    if (n > elem.ncm) msgtvq(routine, 309, n);
}

int32_t collect_group(const GroupReaderCall &c) {
    int32_t nel = 0;
    for (int32_t e = 1; e <= elem.nelt; ++e)
        if ((*c.kpgre)(e) == c.g) (*c.ktrav)(++nel) = e;
    return nel;
}

void compact_localisation(FView<int32_t> kloce, FView<int32_t> kprop, int32_t first, int32_t n, int32_t ndln) {
    for (int32_t i = 1; i <= n; ++i) kloce(i) = kloce(dof_position(i, kprop(first + i - 1), ndln));
}

void check_dofs(std::string_view routine, FView<int32_t> kprop, int32_t first, int32_t n, int32_t ndln,
                FView<int32_t> nodes, int32_t element) {
    const FArray<int32_t> &kdlnc = model::kdlnc;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t d = kprop(first + i - 1);
        if (d < 1 || d > ndln) ervali(routine, "IDL", d);
        // A node of fewer degrees of freedom than NDLN (a 2-DOF node beside
        // 3-DOF ones) has no equation for the larger numbers.
        const int32_t node = nodes.size() >= i ? nodes(i) : 0;
        if (node < 1 || !kdlnc.allocated() || node + 1 > kdlnc.upper()) continue;
        const int32_t own = kdlnc(node + 1) - kdlnc(node);
        if (d <= own) continue;
        const std::string e = std::to_string(element), nd = std::to_string(node), dd = std::to_string(d);
        print_empty_line();
        print_message(" **** element " + e + " : le noeud " + nd + " n'a pas de degre de liberte " + dd + " ****");
        print_message(" **** element " + e + ": node " + nd + " has no degree of freedom " + dd + " ****");
        ervali(routine, "IDL", d);
    }
}

void penalty_forces(FView<double> vfe, FView<double> vdle, FView<int32_t> kprop, int32_t first,
                    FView<double> coefficients, int32_t n, int32_t ndln, double factor) {
    double d = 0.0;
    for (int32_t i = 1; i <= n; ++i) d += coefficients(i) * vdle(dof_position(i, kprop(first + i - 1), ndln));
    for (int64_t k = 1; k <= int64_t(n) * ndln; ++k) vfe(k) = 0.0;
    for (int32_t i = 1; i <= n; ++i)
        vfe(dof_position(i, kprop(first + i - 1), ndln)) += factor * coefficients(i) * d;
}

void penalty_matrix(FView<double> vke, FView<double> coefficients, int32_t n, double factor) {
    probc(vke, coefficients, coefficients, n, 1, n);
    if (factor != 1.0)
        for (int64_t k = 1; k <= int64_t(n) * n; ++k) vke(k) *= factor;
}

void print_relation(FView<int32_t> idl, FView<double> coefficients, int32_t n) {
    const int32_t unit = esexe.listing_unit;
    // aftiva writes into the line as it stands: it must be wide enough.
    std::string label(128, ' ');
    int32_t last = 0;
    afflbl(1);
    aftiva("NUMDDLRELA", 50, 11, label, last);
    FItems line{label.substr(0, static_cast<std::size_t>(std::max(last, 0)))};
    for (int32_t i = 1; i <= std::min(n, 10); ++i) line.emplace_back(idl(i));
    fwrite_items(unit, "(A,6X,10I3)", line);
    for (int32_t i = 11; i <= n; i += 10) {
        FItems more;
        for (int32_t k = i; k <= std::min(n, i + 9); ++k) more.emplace_back(idl(k));
        fwrite_items(unit, "(66X,10I3)", more);
    }
    afflbl(1);
    aftiva("COEFFIRELA", 50, 11, label, last);
    FItems coef{label.substr(0, static_cast<std::size_t>(std::max(last, 0)))};
    for (int32_t i = 1; i <= std::min(n, 4); ++i) coef.emplace_back(coefficients(i));
    fwrite_items(unit, "(A,1P,4(E12.5,1X))", coef);
    for (int32_t i = 5; i <= n; i += 4) {
        FItems more;
        for (int32_t k = i; k <= std::min(n, i + 3); ++k) more.emplace_back(coefficients(k));
        fwrite_items(unit, "(60X,1P,E12.5,1X,E12.5,1X,E12.5,1X,E12.5,1X)", more);
    }
}

void print_numbering(const GroupReaderCall &c, int32_t nel, std::string_view line_format) {
    for (int32_t k = 1; k <= nel; ++k) {
        const int32_t e = (*c.ktrav)(k);
        FItems line{e};
        for (int32_t p = (*c.kpnte)(e); p < (*c.kpnte)(e + 1); ++p) line.emplace_back((*c.knte)(p));
        fwrite_items(esexe.listing_unit, line_format, line);
    }
}

} // namespace relation

namespace {
const std::string kNoTitle(80, ' ');
} // namespace

void prel09(GroupReaderCall &c) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    const int32_t n = relation::group_node_count(c);
    relation::check_group_size("PREL09", n);
    const int32_t flag = kprop(elem.ncg - 1);
    double coef = 0.0;
    if (flag == 1) {
        FRefs targets;
        for (int32_t i = 1; i <= n; ++i) targets.emplace_back(kprop(i));
        for (int32_t i = 1; i <= n; ++i) targets.emplace_back(vprop(i));
        targets.emplace_back(coef);
        read_record(RecordPlace{"ELEM", "PROP", c.g}, "IDL(1..N),C(1..N),COEF PENAL", targets);
        // A negative penalty has no square root: the relation would be
        // imposed with NaN terms.
        check_group_modulus("PREL09", c.g, "COEF", coef);
    } else if (flag == 0) {
        for (int32_t i = 1; i <= n; ++i) {
            kprop(i) = 1;
            vprop(i) = 0.0;
        }
        if (esexe.mexe != 0) {
            afnomf(kNoTitle, "TITREFAM09", c.g, 2);
            aftitr("GRPINACT", 26, 2, " ");
            return;
        }
    }
    if (esexe.mexe != 0) {
        afnomf(kNoTitle, "TITREFAM09", c.g, 2);
        const int32_t nel = relation::collect_group(c);
        afflbl(2);
        afvali("NOMBELEMGR", nel, 50, 11);
        relation::print_relation(kprop, vprop, n);
        afflbl(1);
        afvalr("COEFFPENAL", coef, 50, 11);
        if (esexe.mexe > 1) {
            aftinu(9, 3);
            relation::print_numbering(c, nel, "(3X,I7,11X,20I7)");
        }
    }
    const double root = std::sqrt(coef);
    for (int32_t i = 1; i <= n; ++i) vprop(i) *= root;
}

// Element routine of family 9.
//
//   ICOD 2, 21, 24  penalty matrix c c^T (packed when the assembly is
//                   symmetric), one equation number kept per node, IDLE = N;
//   ICOD 6, 624     penalty forces c c^T u on the element's unknowns (the
//                   reactions; the localisation is left as gathered);
//   ICOD 52         penalty forces K w on the accumulated unknowns w (kept
//                   in argument 12, updated with the increment U);
//   ICOD 553, 554   refused (ervali);
//   any other       nothing.
void elem09(ElementCall &c) {
    const int32_t n = c.inel, ndln = codl.ndln, icod = c.icod;
    if (icod == 2 || icod == 6 || icod == 21 || icod == 24 || icod == 52 || icod == 624)
        relation::check_dofs("ELEM09", c.kprop, 1, n, ndln, c.nodes, c.ie);
    if (icod == 2 || icod == 21 || icod == 24) {
        relation::penalty_matrix(c.vke, c.vprel, n, 1.0);
        if (asse.nsym == 0) comp(c.vke, n);
        relation::compact_localisation(c.kloce, c.kprop, 1, n, ndln);
        c.idle = n;
    } else if (icod == 6 || icod == 624) {
        // The combined matrix of code 24 is the penalty alone.
        relation::penalty_forces(c.vfe, c.vdle, c.kprop, 1, c.vprel, n, ndln, 1.0);
    } else if (icod == 52) {
        std::vector<double> w(static_cast<std::size_t>(n) + 1, 0.0);
        for (int32_t i = 1; i <= n; ++i) {
            const int64_t p = relation::dof_position(i, c.kprop(i), ndln);
            c.vlong(p) += c.vdle(p);
            w[i] = c.vlong(p);
        }
        for (int64_t k = 1; k <= int64_t(n) * ndln; ++k) c.vfe(k) = 0.0;
        for (int32_t j = 1; j <= n; ++j) {
            double f = 0.0;
            for (int32_t i = 1; i <= n; ++i) f += c.vprel(i) * c.vprel(j) * w[i];
            c.vfe(relation::dof_position(j, c.kprop(j), ndln)) = f;
        }
    } else if (icod == 553 || icod == 554) {
        ervali("ELEM09", "ICOD", icod);
    }
}

} // namespace voran
