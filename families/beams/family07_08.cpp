// Element routines and result printers of the bars: family 7 (BB2, BB3, in
// the plane) and family 8 (BT2, BT3, in space).  The numerics are in
// bar_elements.cpp, the laws in bar_laws.cpp.
//
//   ICOD               computes
//   1, 11, 12          integration block: NNEL Gauss points (family 7), 3
//                      points of the 3-node functions (family 8)
//   2, 21, 213         stiffness
//   6, 513             stiffness, then K U
//   24                 a K + b M (a, b from record comat)
//   624                a K + b M, then K U (the reactions of LINH)
//   3                  mass
//   7, 713             normal forces into the stress array
//   71                 the same, the previous forces kept in the state array
//   8                  self weight of the body force in the second array
//   9                  nodal forces of the initial normal forces
//   50, 553            nodal forces of the normal forces
//   51, 52, 53         residual of the law (53: normal forces first), with
//                      the prestress of record preco in the first increment
//   73                 state := minus the normal forces (family 7)
//   245, 545, 745      young-concrete law of module MCCB
//   554                element vector := 0
//   4, 41, 72, 74, 91, 514, 515, 543, 544, 712, 721   nothing
//   any other          stop (ICOD refused), except in a family-7 law-2 bar
//
// A family-7 group of law 2 (follower force) has no axial stiffness: it
// answers 2 and 222 with its follower-force stiffness, 3, 8, 9, 50 to 53,
// 73, 245 to 745, 553 and 554 as the other laws, nothing to the rest.  An
// inactive family-7 group answers only 553 and 554; an inactive family-8
// group computes with its zero values.
//
// Matrices are formed full in global axes, turned to the nodes' local
// frames and packed.  The K U codes return the matrix, the vector and the
// element's equation numbers by component (u of every node, then v, then
// w), as the solid families do, so that the caller assembles the vector
// with the equation numbers it gets back.
#include "families/beams/bars.hpp"
#include "fe/family_routines.hpp"

#include "families/beams/mccb_bars.hpp"
#include "fe/element_helpers.hpp"
#include "fe/element_matrices.hpp"
#include "fe/local_frames.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "model/result_print.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <string_view>

namespace voran {

namespace {

constexpr int32_t kFollowerForce = 2; // law 2 of family 7

// Slots of the integration block.
constexpr int64_t kWeights = kBarWeights, kShapes = kBarShapes, kDerivatives = kBarDerivatives;

struct BarRoutine {
    ElementCall &c;
    int32_t family, dim, nnel, ndle, icod, imod;
    std::string_view routine;

    BarRoutine(ElementCall &call, int32_t fam)
        : c(call), family(fam), dim(fam == 7 ? 2 : 3), nnel(call.inel), ndle(call.idle), icod(call.icod),
          imod(call.kprop(1)), routine(fam == 7 ? "ELEM07" : "ELEM08") {}

    FView<double> weights() const { return c.vint.at(kWeights); }
    FView<double> shapes() const { return c.vint.at(kShapes); }
    FView<double> derivatives() const { return c.vint.at(kDerivatives); }

    void frames(FView<double> k) const {
        if (c.nrep != 0) charep(k, ndle, dim, 1, dim, c.nrep, c.krep, c.vrep);
    }
    void values_to_global_axes() const {
        if (c.nrep != 0) tradep(c.vdle, dim, dim, 2, c.nrep, c.krep, c.vrep);
    }
    void clear_vector() const {
        for (int32_t i = 1; i <= ndle; ++i) c.vfe(i) = 0.0;
    }

    void integration() const {
        if (family == 7)
            int7(weights(), shapes(), derivatives(), nnel, c.npi);
        else
            int8b3(weights(), shapes(), derivatives(), c.npi);
    }
    void stiffness(FView<double> k) const {
        int32_t npi = 0;
        if (family == 7)
            rigbb(c.vprel, c.vpree, c.vcore, weights(), derivatives(), k, ndle, c.vpts, c.vlong, c.kprop, nnel, npi,
                  icod);
        else
            rigbt(c.vprel, c.vpree, c.vcore, weights(), derivatives(), k, ndle, c.vpts, c.vlong, c.kprop, nnel, npi,
                  icod);
    }
    void mass(FView<double> m) const {
        if (family == 7)
            mass07(c.vprel(1), c.vpree, c.vcore, m, ndle);
        else
            mass08(c.vprel(1), c.vpree, c.vcore, m, ndle);
    }
    void normal_forces() const {
        if (family == 7)
            conbb(c.vdle, c.vcore, c.vpree, c.vprel, c.vpts, c.vlong, c.kprop, nnel, icod);
        else
            conbt(c.vdle, c.vcore, c.vpree, c.vprel, c.vpts, c.vlong, c.kprop, nnel, icod);
    }

    // A full matrix turned to the frames and packed into the element matrix.
    void packed(FView<double> k) const {
        frames(k);
        comp(k, ndle);
    }
    void stiffness_matrix() const {
        stiffness(c.vke);
        packed(c.vke);
    }
    void follower_force_stiffness() const {
        rigprs(c.vprel, weights(), shapes(), derivatives(), c.vke, nnel, ndle, nnel);
        packed(c.vke);
    }
    void mass_matrix() const {
        mass(c.vke);
        packed(c.vke);
    }
    // a K + b M, full, in global axes.
    void combined(FView<double> k) const {
        const int64_t n = int64_t{ndle} * ndle;
        FArray<double> m(n);
        stiffness(k);
        mass(m.view());
        for (int64_t i = 1; i <= n; ++i) k(i) = comat.a * k(i) + comat.b * m(i);
    }

    // The full matrix k (global axes) turned to the frames, F = K U, then
    // matrix, vector and equation numbers by component, the matrix packed.
    void times_values(FView<double> k) const {
        frames(k);
        for (int32_t i = 1; i <= ndle; ++i) {
            double s = 0.0;
            for (int32_t j = 1; j <= ndle; ++j) s += k(i + int64_t{j - 1} * ndle) * c.vdle(j);
            c.vfe(i) = s;
        }
        // Position by component of the value of node a, component i.
        auto by_component = [&](int32_t r) { return ((r - 1) % dim) * nnel + (r - 1) / dim + 1; };
        FArray<double> kc(int64_t{ndle} * ndle), fc(ndle);
        for (int32_t r = 1; r <= ndle; ++r) {
            fc(by_component(r)) = c.vfe(r);
            for (int32_t s = 1; s <= ndle; ++s)
                kc(by_component(r) + int64_t{by_component(s) - 1} * ndle) = k(r + int64_t{s - 1} * ndle);
        }
        for (int64_t i = 1; i <= int64_t{ndle} * ndle; ++i) k(i) = kc(i);
        for (int32_t r = 1; r <= ndle; ++r) c.vfe(r) = fc(r);
        kloce_component_major(c.kloce, dim, nnel, ndle);
        comp(k, ndle);
    }

    // Code 9: F1 = N1 t, F2 = -N2 t and, with 3 nodes, F3 = -(N1 - N2) t.
    void initial_force_vector() const {
        const BarChord ch = bar_chord(c.vcore, dim);
        const double n1 = c.vpts(1), n2 = c.vpts(2), node[3] = {n1, -n2, -(n1 - n2)};
        clear_vector();
        for (int32_t a = 1; a <= nnel; ++a)
            for (int32_t i = 1; i <= dim; ++i) c.vfe((a - 1) * dim + i) = node[a - 1] * ch.t[std::size_t(i - 1)];
    }

    void self_weight() const {
        if (family == 7)
            poi7(c.vfe, c.vpree, c.vcore, c.vlong, ndle);
        else
            poi8(c.vfe, c.vpree, c.vcore, c.vlong, ndle);
    }

    void internal_forces() const { calfint0708(c.vcore, c.vfe, c.vpts, dim, c.type); }

    // The prestress of the element's nodes in the first increment, while
    // record preco asks for it: the value of the last entry of each node.
    BarVector prestress() const {
        BarVector p{};
        if (family == 8 && bfgs.iter == 2) {
            preco.in_force = 0;
            return p;
        }
        if (bfgs.incr != 1 || preco.in_force != 1) return p;
        preco.applied = 1;
        const int32_t nn = static_cast<int32_t>(preco.values(1));
        for (int32_t a = 1; a <= nnel; ++a)
            for (int32_t k = nn; k >= 1; --k)
                if (preco.values(1 + k) == static_cast<double>(c.nodes(a))) {
                    p[std::size_t(a - 1)] = preco.values(1 + nn + k);
                    break;
                }
        return p;
    }
    void residual() const {
        rsbxx(c.vcore, c.vpree, c.vprel, c.vfe, prestress(), c.vpts, c.vlong, c.kprop, nnel, c.type);
    }
    void save_forces(int32_t count) const {
        for (int32_t i = 1; i <= count; ++i) c.vlong(i) = c.vpts(i);
    }
    void middle_mean() const { c.vpts(3) = (c.vpts(1) + c.vpts(2)) / 2.0; }

    // Code 71: the previous forces into the state, then the forces of U.
    void forces_keeping_previous() const {
        if (family == 7) {
            save_forces(3);
        } else {
            save_forces(2);
            if (nnel == 3) c.vlong(3) = (c.vpts(1) + c.vpts(2)) / 2.0;
        }
        values_to_global_axes();
        normal_forces();
        if (family == 8 || nnel == 2) middle_mean();
    }

    // Code 53: the forces of U (family 8: added to the previous ones), then
    // the residual.
    void residual_of_values() const {
        save_forces(3);
        values_to_global_axes();
        normal_forces();
        if (family == 8)
            for (int32_t i = 1; i <= 3; ++i) c.vpts(i) += c.vlong(i);
        else
            middle_mean();
        residual();
    }

    void young_concrete_stiffness() const {
        if (family == 7)
            rigmccb07(c.vke, c.vfe, c.vcore, c.vdle, c.vprel, c.vpree, c.vpts, ndle, nnel, c.npi, imod);
        else
            rigmccb08(c.vke, c.vfe, c.vcore, c.vdle, c.vprel, c.vpree, c.vpts, ndle, nnel, c.npi, imod);
        comp(c.vke, ndle);
    }
    // Code 745: the stresses of the points in slots 1, 3 and 5.
    void young_concrete_stresses() const {
        FArray<double> s(3);
        if (family == 7) {
            strssmccb07(c.vdle, c.vcore, c.vpree, c.vprel, s.view(), c.vlong, nnel, imod);
            cont.ncomp = std::max(cont.ncomp, 2);
        } else {
            strssmccb08(c.vdle, c.vcore, c.vpree, c.vprel, s.view(), c.vlong, nnel, imod);
        }
        for (int32_t p = 1; p <= nnel; ++p) c.vpts(2 * p - 1) = s(p);
    }

    // The codes every bar answers alike; false for the others.
    bool common_code() const {
        switch (icod) {
        case 1: case 11: case 12: integration(); return true;
        case 3: mass_matrix(); return true;
        case 8: self_weight(); return true;
        case 9: initial_force_vector(); return true;
        case 50: case 553: internal_forces(); return true;
        case 51: case 52: residual(); return true;
        case 53: residual_of_values(); return true;
        case 73:
            if (family == 7)
                for (int32_t i = 1; i <= nnel; ++i) c.vlong(i) = -c.vpts(i);
            return true;
        case 245: case 545: young_concrete_stiffness(); return true;
        case 745: young_concrete_stresses(); return true;
        case 554: clear_vector(); return true;
        case 4: case 41: case 72: case 74: case 91: case 514: case 515: case 543: case 544: case 712: case 721:
            return true;
        default: return false;
        }
    }

    void follower_force_code() const {
        if (icod == 2 || icod == 222)
            follower_force_stiffness();
        else
            common_code();
    }

    // The codes that compute from the element's coordinates.
    bool uses_geometry() const {
        switch (icod) {
        case 2: case 21: case 213: case 222: case 6: case 513: case 24: case 624: case 3: case 7: case 713: case 71:
        case 8: case 9: case 50: case 553: case 51: case 52: case 53: case 245: case 545: case 745:
            return true;
        default: return false;
        }
    }

    void run() const {
        // End nodes that coincide leave the bar without an axis.
        if (uses_geometry() && !(bar_chord(c.vcore, dim).l > 0.0)) msg700(routine, c.ie);
        // A middle node that folds the bar leaves it without an axis at
        // some of its points.
        if (uses_geometry() && nnel == 3 && bar_folds(c.vcore, dim)) msg700(routine, c.ie);
        if (family == 7 && imod == kFollowerForce) {
            follower_force_code();
            return;
        }
        if (common_code()) return;
        switch (icod) {
        case 2: case 21: case 213: stiffness_matrix(); return;
        case 6: case 513:
            stiffness(c.vke);
            times_values(c.vke);
            return;
        case 24:
            combined(c.vke);
            packed(c.vke);
            return;
        case 624:
            combined(c.vke);
            times_values(c.vke);
            return;
        case 7: case 713:
            values_to_global_axes();
            normal_forces();
            return;
        case 71: forces_keeping_previous(); return;
        default: ervali(routine, "ICOD", icod);
        }
    }
};

} // namespace

void elem07(ElementCall &c) {
    const bool active = c.kprop(elem.ncg - 1) != 0;
    if (!active && c.icod != 553 && c.icod != 554) return;
    // Written only when it changes: the next elements' stiffness may run
    // on workers side by side.
    if (cont.ncomp < 1) cont.ncomp = 1;
    BarRoutine(c, 7).run();
}

void elem08(ElementCall &c) { BarRoutine(c, 8).run(); }

void impr07(PrinterCall &c) { impbar(c.vsig, *c.kpgre, *c.kimrc, c.g, 7); }
void impr08(PrinterCall &c) { impbar(c.vsig, *c.kpgre, *c.kimrc, c.g, 8); }

} // namespace voran
