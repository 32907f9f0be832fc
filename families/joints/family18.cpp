// Element family 18 (prefix RG): generalized springs.  An element of N
// nodes picks one degree of freedom u_i at each node; the spring's
// generalized displacement is d = sum c_i u_i and its force F = COEF d while
// elastic.  IMOD gives the law: 1 linear relation by penalty, 2 elastic-
// perfectly-plastic spring bounded by VAL_LIM, 3 the same with a state and
// a tangent reduced by PARAM_RED while plastic, 4 a spring that breaks at
// VAL_LIM (force 0 from then on, tangent reduced by PARAM_RED).
//
//   KPROP(1) IMOD, KPROP(2..N+1) IDL, the degree of freedom of node i;
//   VPROP(1..N) C(i), VPROP(N+1) COEF, VPROP(N+2) VAL_LIM,
//   VPROP(N+3) PARAM_RED (taken as read).
//   Element state (argument 12): word 1 the spring force F, word 2 the state
//   (0 or 1 elastic, 2 plastic or broken; above 1.5 counts as plastic).
#include "families/joints/family09.hpp"
#include "fe/element_helpers.hpp"
#include "fe/family_routines.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "model/data_records.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <cmath>
#include <string>

namespace voran {

namespace {

const std::string kNoTitle(80, ' ');

// Reads IMOD, IDL(1..n), C(1..n), COEF as one record.
void read_spring_record(const RecordPlace &place, FView<int32_t> kprop, FView<double> vprop, int32_t n) {
    FRefs targets;
    for (int32_t i = 1; i <= n + 1; ++i) targets.emplace_back(kprop(i));
    for (int32_t i = 1; i <= n + 1; ++i) targets.emplace_back(vprop(i));
    read_record(place, "IMOD,IDL(1:N),C(1:N),COEF", targets);
}

// Sets the change flags of record ejoin for a spring entering the plastic
// or broken state.
void flag_change(double state_before) {
    if (state_before < 2.0) {
        ejoin.word1 = 1;
        ejoin.word2 = 1;
    }
}

} // namespace

void prel18(GroupReaderCall &c) {
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprop;
    const int32_t n = relation::group_node_count(c);
    relation::check_group_size("PREL18", n);
    const RecordPlace place{"ELEM", "PROP", c.g};
    const int32_t flag = kprop(elem.ncg - 1);
    if (flag == 1) {
        int32_t imod = 0;
        const int st = lread(esexe.data_unit, imod);
        if (st != IO_OK) record_failed(place, st > 0 ? "IMOD + param" : "IMOD + params", st);
        io_backspace(esexe.data_unit);
        // A law outside 1 to 4 would leave the degree-of-freedom numbers
        // unset: refused.
        if (imod < 1 || imod > 4) ervali("PREL18", "IMOD", imod);
        read_spring_record(place, kprop, vprop, n);
        if (imod == 2) read_values(place, "VAL_LIM", vprop(n + 2));
        if (imod == 3 || imod == 4) read_values(place, "VAL_LIM, PARAM_RED", vprop(n + 2), vprop(n + 3));
        // The stiffness, the limit of |F| and the tangent factor of a spring
        // mean nothing below 0 (0: no stiffness, a spring that yields at
        // once, a zero plastic tangent).
        check_group_modulus("PREL18", c.g, "COEF", vprop(n + 1));
        if (imod >= 2) check_group_modulus("PREL18", c.g, "VAL_LIM", vprop(n + 2));
        if (imod >= 3) check_group_modulus("PREL18", c.g, "PARAM_RED", vprop(n + 3));
    } else if (flag == 0) {
        for (int32_t i = 1; i <= n + 1; ++i) {
            kprop(i) = 1;
            vprop(i) = 0.0;
        }
        if (esexe.mexe != 0) {
            afnomf(kNoTitle, "TITREFAM18", c.g, 2);
            aftitr("GRPINACT", 26, 2, " ");
        }
        return;
    }
    if (esexe.mexe == 0) return;
    afnomf(kNoTitle, "TITREFAM18", c.g, 2);
    const int32_t nel = relation::collect_group(c);
    afflbl(2);
    afvali("NOMBELEMGR", nel, 50, 11);
    relation::print_relation(kprop.at(2), vprop, n);
    afflbl(1);
    afvalr("COEFFPENAL", vprop(n + 1), 50, 11);
    if (kprop(1) == 2 || kprop(1) == 3) {
        afflbl(2);
        aftitr("RESSORTEPP", 11, 2, " ");
        afflbl(2);
        afvalr("VALEURLIMT", vprop(n + 2), 50, 11);
        if (kprop(1) == 3) afvalr("PARAMREDMD", vprop(n + 3), 50, 11);
    }
    if (esexe.mexe > 1) {
        aftinu(9, 3);
        relation::print_numbering(c, nel, "(3X,I7,11X,20I7)");
    }
}

// Element routine of family 18.
//
//   ICOD 1, 11, 74      nothing;
//   ICOD 2, 21, 24      stiffness COEF c c^T (times PARAM_RED for IMOD 3 or 4
//                       in the plastic or broken state), packed when the
//                       assembly is symmetric, one equation number kept per
//                       node, IDLE = N;
//   ICOD 6              spring forces COEF c c^T u at the selected degrees of
//                       freedom of the interface's layout (the reactions of
//                       the linear modules);
//   ICOD 7              nothing (a spring has no stresses to print);
//   ICOD 50             internal forces of the spring force as it stands;
//   ICOD 51             correction pass: the force that brings the trial
//                       spring force back onto the law, state updated
//                       (under IMET > 100 the increment is that of the
//                       whole step and the state is kept for code 75);
//   ICOD 52             the same update, then the internal forces of the
//                       force reached (tangent and arc-length methods);
//   ICOD 75             the update of the step stored (IMET > 100), no
//                       forces;
//   ICOD 71, 710        no stress increment;
//   ICOD 553, 554, 72, 712  nothing;
//   any other           refused (ervali).
void elem18(ElementCall &c) {
    const int32_t n = c.inel, ndln = codl.ndln, icod = c.icod;
    FView<int32_t> kprop = c.kprop;
    FView<double> vprop = c.vprel;
    const int32_t imod = kprop(1);
    if (icod == 1 || icod == 11 || icod == 74) return;
    if (icod == 2 || icod == 6 || icod == 21 || icod == 24 || icod == 51)
        relation::check_dofs("ELEM18", kprop, 2, n, ndln, c.nodes, c.ie);
    if (icod == 2 || icod == 21 || icod == 24) {
        double factor = vprop(n + 1);
        // A module that keeps no state for the element (the linear ones
        // hand a one-word placeholder) sees the spring elastic.
        const double state = c.vlong.size() >= 2 ? c.vlong(2) : 0.0;
        if ((imod == 3 || imod == 4) && state > 1.5) factor *= vprop(n + 3);
        relation::penalty_matrix(c.vke, vprop, n, factor);
        if (asse.nsym == 0) comp(c.vke, n);
        relation::compact_localisation(c.kloce, kprop, 2, n, ndln);
        c.idle = n;
        return;
    }
    if (icod == 6) {
        // F = COEF c (c . u), placed at the selected positions of the
        // element's unknowns (the localisation is left as gathered).
        relation::penalty_forces(c.vfe, c.vdle, kprop, 2, vprop, n, ndln, vprop(n + 1));
        return;
    }
    if (icod == 7) return;
    if (icod == 553 || icod == 554) return;
    if (icod == 50) {
        c.idle = n;
        relation::compact_localisation(c.kloce, kprop, 2, n, ndln);
        for (int32_t i = 1; i <= n; ++i) c.vfe(i) = c.vlong(1) * vprop(i);
        return;
    }
    if (icod == 51 || icod == 52 || icod == 75) {
        c.idle = n;
        double du = 0.0;
        for (int32_t i = 1; i <= n; ++i) du += vprop(i) * c.vdle(relation::dof_position(i, kprop(i + 1), ndln));
        relation::compact_localisation(c.kloce, kprop, 2, n, ndln);
        const double coef = vprop(n + 1), lim = vprop(n + 2), red = vprop(n + 3);
        // Above method 100 only code 75 moves the stored state: the other
        // passes of the step work on a copy.
        double state[2] = {c.vlong(1), c.vlong(2)};
        FView<double> s(state, 2);
        const double s0 = s(2);
        double df = coef * du, f = 0.0;
        bool plastic_rule = false;
        if (imod == 3 && s0 > 1.5) {
            df *= red;
            s(1) += df;
            plastic_rule = true;
        } else if (imod == 4 && s0 > 1.5) {
            df *= red;
            f = -(s(1) + df);
            s(1) = 0.0;
            flag_change(s0);
            s(2) = 2.0;
        } else {
            const double force = s(1) + df;
            s(1) = force;
            if (imod == 2) {
                if (lim > std::abs(force)) {
                    f = 0.0;
                } else if (force > lim) {
                    f = lim - force;
                    s(1) = lim;
                } else if (force < -lim) {
                    f = -lim - force;
                    s(1) = -lim;
                }
            } else if (imod == 3) {
                plastic_rule = true;
            } else if (imod == 4) {
                if (lim > std::abs(force)) {
                    f = 0.0;
                    s(2) = 1.0;
                } else if (std::abs(force) > lim) {
                    f = -force;
                    s(1) = 0.0;
                    flag_change(s0);
                    s(2) = 2.0;
                }
            }
        }
        if (plastic_rule) {
            const double force = s(1);
            if (lim > std::abs(force)) {
                f = 0.0;
                s(2) = 1.0;
            } else if (force > lim || force < -lim) {
                f = force > lim ? lim - force : -lim - force;
                s(1) = force > lim ? lim : -lim;
                flag_change(s0);
                s(2) = 2.0;
            }
        }
        const bool whole_step = plas.imet > 100;
        if (icod != 51 || !whole_step) {
            c.vlong(1) = s(1);
            c.vlong(2) = s(2);
        }
        // Above method 100 the correction of code 51 is that of the whole
        // step; the residual takes its change since the last iteration, the
        // previous one kept in the element's first result value (cleared
        // when code 75 stores the step).
        const bool kept = whole_step && cont.nsig >= 1;
        if (kept && icod == 51) {
            const double previous = c.vpts(1);
            c.vpts(1) = f;
            f -= previous;
        }
        if (kept && icod == 75) c.vpts(1) = 0.0;
        // The forces act along the relation, on every node of the spring: a
        // term left out would keep what an earlier element wrote.
        for (int32_t i = 1; i <= n; ++i) c.vfe(i) = icod == 51 ? -f * vprop(i) : icod == 52 ? s(1) * vprop(i) : 0.0;
        return;
    }
    if (icod == 71 || icod == 710) {
        // No stress increment: the stress pass adds nothing to what the
        // element keeps.
        for (int32_t i = 1; i <= cont.nsig; ++i) c.vpts(i) = 0.0;
        return;
    }
    if (icod == 72 || icod == 712) return;
    ervali("ELEM18", "ICOD", icod);
}

} // namespace voran
