// Element routine of family 4, the 3D beams (PT, 2 or 3 nodes, U, V, W and
// the rotations about X, Y, Z per node).  A standard group's IMOD chooses
// the stiffness formulation and the internal-force recovery
// (space_beam*.cpp); a multifibre group (IMOD 5, 2 nodes) sums its fibres
// (multifibre*.cpp).
//
//   ICOD                standard group               multifibre group
//   1, 11, 12           no integration points (NPI = 0)
//   2, 21, 22, 213      stiffness
//   6, 513, 551, 552    stiffness, then K U (6 under DUVU: the forces by
//                       component, every node's first, then the second...)
//   510, 520            stiffness, then K U          stop
//   3                   consistent mass
//   8                   self weight of the body force in the stored vector
//   9                   forces of the result vector  stop
//   24, 624             a K + b M (624: then K U)    stop
//   222                 geometric stiffness of the   geometric stiffness of
//                       axial force of U, 2 nodes    the fibre stresses
//   223                 stiffness and geometric      stop
//                       stiffness of the stored N
//   7, 721              internal forces              fibre stresses, end forces
//   71                  internal forces; under DUVU, the previous result
//                       VUDI, TCNL the accumulated   vector saved, fibre
//                       nodal forces and values      stresses with torsion
//   72                  internal forces of the       end forces of the stored
//                       accumulated values           fibre stresses
//   73                  stored vector := - the result vector (18 values)
//   710, 713            result vector := 0 (18 values)
//   51                  creep correction of IMOD 2   residual
//   50, 52, 53, 54      nothing                      residual
//   74                  nothing                      every fibre's state
//                                                    initialised by its law
//   553, 554            element vector := the result vector; := 0
//   91                  nothing                      fibre forces
//   any other           nothing
//
// A 3-node element is two 2-node beams, node 1 to node 3 and node 3 to
// node 2, where a formulation has no 3-node form of its own (mass, self
// weight, forces of the result vector).
//
// Result vector of a standard element (18 values): N, T2, T3, M1, M2, M3 at
// node 1, node 2 and the middle; of a multifibre element that of
// multifibre.hpp.  Stored vector under DUVU, VUDI, TCNL: 1 to 6 INEL the
// accumulated nodal forces, 6 INEL + 1 to 12 INEL the accumulated values.
#include "families/beams/beam_patterns.hpp"
#include "families/beams/multifibre.hpp"
#include "families/beams/space_beam.hpp"
#include "fe/family_routines.hpp"

#include "fe/dense_products.hpp"
#include "fe/element_helpers.hpp"
#include "fe/local_frames.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <string>

namespace voran {

namespace {

constexpr int32_t kMultifibre = 5;

bool module_is(std::string_view keyword) { return modex.keyword == keyword; }

bool accumulating_module() { return module_is("DUVU") || module_is("VUDI") || module_is("TCNL"); }

// A code that the multifibre beams do not offer: on the error output, then
// the end of the run.
[[noreturn]] void multifibre_stop(std::string_view codes) {
    io_write_line(0, "");
    io_write_line(0, "");
    io_write_line(0, "     ICOD=" + std::string(codes) + " : Non implemente pour les poutres multifibres");
    stop_at_once({});
}

// Forces of the internal forces s (N, M2, M3 at node 1 and node 2; the
// shears and the torque give none) on the 2-node beam between the nodes of
// vcore, 12 values.
void initial_stress_forces(FView<double> f, FView<double> vcore, FView<double> vpg, FView<double> vpe,
                           FView<double> s) {
    const SpaceBeam b = parpt(vcore, vpg, vpe);
    const BeamAxes a = local_axes(b, vcore);
    for (std::size_t d = 0; d < 3; ++d) {
        f(int64_t(d) + 1) = s(1) * a.x[d];
        f(int64_t(d) + 4) = s(5) * a.y[d] + s(6) * a.z[d];
        f(int64_t(d) + 7) = -s(7) * a.x[d];
        f(int64_t(d) + 10) = -(s(11) * a.y[d] + s(12) * a.z[d]);
    }
}

struct Elem04 {
    ElementCall &c;
    const int32_t icod, inel, ndle, imod, n; // n: the matrix order 6 INEL
    const bool multifibre;

    explicit Elem04(ElementCall &call)
        : c(call), icod(call.icod), inel(call.inel), ndle(call.idle), imod(call.kprop(1)), n(6 * call.inel),
          multifibre(call.kprop(1) == kMultifibre) {}

    void frames() const {
        if (c.nrep != 0) charep(c.vke, n, 6, 1, 3, c.nrep, c.krep, c.vrep);
    }
    void rotate_vdle() const {
        if (c.nrep != 0) tradep(c.vdle, 6, 3, 2, c.nrep, c.krep, c.vrep);
    }
    void clear_matrix(int64_t terms) const {
        for (int64_t i = 1; i <= terms; ++i) c.vke(i) = 0.0;
    }

    void stiffness() const {
        if (multifibre)
            rigmf(c.kprop, c.vdle, c.vprel, c.vpree, c.vcore, c.vpts, c.vke, icod);
        else
            rigptg(c.vprel, c.vpree, c.vcore, c.vke, inel, imod);
    }
    void stiffness_block() const {
        stiffness();
        frames();
        comp(c.vke, n);
    }

    // Under DUVU the forces go by component: U of every node, then V, ...
    void forces_by_component() const {
        double by_component[18];
        for (int32_t i = 0; i < inel; ++i)
            for (int32_t k = 0; k < 6; ++k) by_component[k * inel + i] = c.vfe(6 * i + k + 1);
        for (int32_t i = 1; i <= n; ++i) c.vfe(i) = by_component[i - 1];
    }

    void two_nodes_only() const {
        if (inel != 2) beam_stop("cas non prevu / ELEM04 / INEL <>2 / ICOD=" + std::to_string(icod));
    }

    void mass() const {
        if (multifibre)
            maspmf(c.kprop, c.vprel, c.vpree, c.vcore, c.vke);
        else
            maspt(c.vprel(1), c.vpree, c.vcore, c.vke, inel);
        frames();
        comp(c.vke, n);
    }

    void self_weight() const {
        if (multifibre)
            poimf(c.kprop, c.vprel, c.vpree, c.vcore, c.vlong, c.vfe);
        else
            poi4(c.vfe, c.vprel, c.vpree, c.vcore, c.vlong, inel);
    }

    // The forces of the result vector: a 3-node element adds those of its
    // halves, each with the values of its own two nodes.
    void forces_of_internal_forces() const {
        if (multifibre) beam_stop("CAS NON PREVU / IMOD=5 + ICOD=9");
        if (inel == 2) {
            initial_stress_forces(c.vfe, c.vcore, c.vpree, c.vprel, c.vpts);
            return;
        }
        if (inel != 3) return;
        for (int32_t i = 1; i <= 18; ++i) c.vfe(i) = 0.0;
        FArray<double> part(12);
        for (const auto &[from, to] : {std::pair{1, 3}, std::pair{3, 2}}) {
            BeamHalf h(c.vcore, c.vpts, from, to, 3, 6);
            initial_stress_forces(part.view(), h.vcore.view(), c.vpree, c.vprel, h.u.view());
            for (int32_t k = 1; k <= 6; ++k) {
                c.vfe(6 * (from - 1) + k) += part(k);
                c.vfe(6 * (to - 1) + k) += part(6 + k);
            }
        }
    }

    void geometric_stiffness() const {
        if (multifibre) {
            stiffness_block();
            return;
        }
        clear_matrix(144);
        two_nodes_only();
        ksigpt(c.vke, c.vcore, c.vdle, c.vprel, c.vpree);
        frames();
        comp(c.vke, n);
    }

    void stiffness_and_geometric() const {
        if (multifibre) multifibre_stop("223");
        two_nodes_only();
        clear_matrix(int64_t{ndle} * ndle);
        stiffness();
        FArray<double> local(144);
        local.fill(0.0);
        ksigpt2(local.view(), c.vcore, c.vpts(1), c.vprel, c.vpree);
        for (int32_t i = 1; i <= 144; ++i) c.vke(i) += local(i);
        frames();
        comp(c.vke, n);
    }

    void internal_forces() const {
        if (multifibre)
            conpmf(c.kprop, c.vdle, c.vprel, c.vpree, c.vcore, c.vpts, inel);
        else
            conptg(c.vdle, c.vcore, c.vpree, c.vprel, c.vpts, inel, imod, icod);
    }

    void accumulated_forces() const {
        if (multifibre) {
            for (int64_t i = 1; i <= cont.nsig; ++i) c.vlong(i) = c.vpts(i);
            rotate_vdle();
            contmf(c.vcore, c.kprop, c.vprel, c.vpree, c.vdle, c.vpts, inel);
            return;
        }
        rotate_vdle();
        if (accumulating_module()) {
            // The values are global now: so is the matrix that multiplies
            // them (no nodal frames).
            stiffness();
            comp(c.vke, n);
            FArray<double> w(n);
            w.fill(0.0);
            multke(c.vke, c.vdle, w.view(), n);
            for (int32_t i = 1; i <= n; ++i) {
                c.vlong(i) += w(i);
                c.vlong(n + i) = c.vlong(ndle + i) + c.vdle(i);
            }
        }
        internal_forces();
    }

    void forces_of_accumulated_values() const {
        if (multifibre) {
            contnmf(c.vpts, c.vdle, c.vcore, c.vlong, c.vprel, c.kprop, c.vpree, inel);
            return;
        }
        rotate_vdle();
        for (int32_t i = 1; i <= n; ++i) c.vdle(i) = c.vlong(n + i);
        if (accumulating_module()) stiffness();
        internal_forces();
    }

    // The stored forces follow the modulus of the group, reduced from its
    // initial one, once: at the first iteration of the first increment.
    void creep_correction() const {
        rotate_vdle();
        for (int32_t i = 1; i <= ndle; ++i) c.vfe(i) = 0.0;
        if (imod != 2 || bfgs.iter != 1 || bfgs.incr != 1) return;
        const double ratio = c.vprel(2) / c.vprel(4);
        for (int32_t i = 1; i <= ndle; ++i) {
            c.vfe(i) = -(ratio - 1.0) * c.vlong(i);
            c.vlong(i) = c.vprel(2) * c.vlong(i) / c.vprel(4);
        }
    }

    void multifibre_residual() const {
        FArray<double> previous(n);
        previous.fill(0.0);
        if (icod != 50)
            for (int32_t i = 1; i <= n; ++i) previous(i) = c.vlong(pinl.value + i);
        rotate_vdle();
        rsmcmf(c.kprop, c.vprel, c.vpree, c.vcore, c.vpts, c.vlong, c.vfe, c.vdle, previous.view(), inel, c.nrep,
               c.krep, c.vrep, icod);
    }

    // The tangent pass of the non-linear modules: every fibre's state set
    // by its law's initialising call (the strength of a hardening fibre
    // starts at its yield value), from the values turned like those of the
    // residual.
    void multifibre_initialisation() const {
        FArray<double> none(n);
        none.fill(0.0);
        rotate_vdle();
        int64_t start = 9;
        for (int32_t i = 1; i <= c.kprop(3); ++i, start += 4) {
            int32_t flag = 0;
            ctmcmf(c.vcore, c.vpts, c.vlong, c.vdle, none.view(), c.kprop, c.vprel, c.vpree, start, i, 4, inel, icod,
                   flag);
        }
    }

    // Each fibre's nodal forces taken from the element vector.
    void unbalanced_fibre_forces() const {
        FArray<double> work(n);
        int64_t position = 5;
        for (int32_t i = 1; i <= c.kprop(3); ++i) {
            position += 4;
            work.fill(0.0);
            veimf(c.kprop, c.vdle, c.vprel, c.vpree, c.vcore, work.view(), c.vpts, c.vlong, position,
                  int64_t{3} * inel * (i - 1) - 6);
            for (int32_t k = 1; k <= n; ++k) c.vfe(k) -= work(k);
        }
    }

    void run() const;
};

void Elem04::run() const {
    switch (icod) {
    case 1: case 11: case 12: c.npi = 0; return;
    case 2: case 21: case 22: case 213: stiffness_block(); return;
    case 6: case 513: case 551: case 552:
        stiffness_block();
        multke(c.vke, c.vdle, c.vfe, n);
        if (icod == 6 && module_is("DUVU")) forces_by_component();
        return;
    case 510: case 520:
        stiffness_block();
        if (multifibre) multifibre_stop("510-520");
        multke(c.vke, c.vdle, c.vfe, n);
        return;
    case 3: mass(); return;
    case 8: self_weight(); return;
    case 9: forces_of_internal_forces(); return;
    case 24: case 624:
        if (multifibre) multifibre_stop(std::to_string(icod));
        rgm04(c.vprel, c.vpree, c.vcore, c.vke, imod, inel, c.nrep, c.krep, c.vrep);
        if (icod == 624) multke(c.vke, c.vdle, c.vfe, n);
        return;
    case 222: geometric_stiffness(); return;
    case 223: stiffness_and_geometric(); return;
    case 7: case 721:
        rotate_vdle();
        internal_forces();
        return;
    case 71: accumulated_forces(); return;
    case 72: forces_of_accumulated_values(); return;
    case 73:
        for (int32_t i = 1; i <= 18; ++i) c.vlong(i) = -c.vpts(i);
        return;
    case 710: case 713:
        for (int32_t i = 1; i <= 18; ++i) c.vpts(i) = 0.0;
        return;
    case 50: case 51: case 52: case 53: case 54:
        if (multifibre)
            multifibre_residual();
        else if (icod == 51)
            creep_correction();
        return;
    case 74:
        if (multifibre) multifibre_initialisation();
        return;
    case 553:
        for (int32_t i = 1; i <= ndle; ++i) c.vfe(i) = c.vpts(i);
        return;
    case 554:
        for (int32_t i = 1; i <= ndle; ++i) c.vfe(i) = 0.0;
        return;
    case 91:
        if (multifibre) unbalanced_fibre_forces();
        return;
    default: return;
    }
}

} // namespace

void elem04(ElementCall &c) { Elem04(c).run(); }

} // namespace voran
