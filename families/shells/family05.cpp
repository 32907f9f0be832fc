// Element routine of family 5, the shells "COT3", "COT6", "COQ4" and "COQ8".
// A group of model 1 or 3 is a standard (single-layer) shell, computed here
// and by the flat and curved shell routines; a group of model 2 is a
// multilayer shell, computed layer by layer by the multilayer shell library
// (families/shells/multilayer.hpp).
// The node count selects the routine: 3 the triangle, 4 the quadrilateral,
// 6 or 8 the curved shells.
//
//   ICOD                     standard group                 multilayer group
//   1, 11, 12                integration data int5, NPG      intmc
//   2, 21, 22, 213, 513,     stiffness                      stiffness
//   551, 552
//   6                        stiffness, F = K U (in DUVU in component order)
//   510, 520                 stiffness, F = K U             refused
//   246, 546                 COQ4 only: large-rotation tangent and minus the
//                            internal forces of the director shell (riggtep05)
//   222                      refused                        geometric stiffness
//   3                        mass (element mass in calmas)  mass
//   24                       a K + b M (rgm05)              a K + b M
//   7, 713, 721              stresses when IMP is not 0 (in DUVU from the
//                            accumulated values)            layer stresses
//   71                       DUVU: forces and values added  layer stresses at
//                            to the state                   the points
//   710                      nothing                        the same, the stored
//                                                           stresses kept
//   72                       stresses of the accumulated    nodal layer results
//                            values
//   73, 74                   nothing                        initial stresses,
//                                                           constitutive update
//   50 to 54                 IMOD 1: F = 0 (51 in DUVU      residual
//                            accumulates U); IMOD 3, 51:
//                            modulus-reduction forces
//   75                       nothing                        the residual that
//                                                           stores the states
//   553, 554                 F = point forces, F = 0
//   8                        self weight of the body force of argument 12
//   9                        forces of the initial in-plane refused
//                            forces (pliso)
//   91                       refused                        layer force sum
// Any other code leaves the arguments as they are.
#include "families/shells/family05.hpp"
#include "families/shells/gtep_shell.hpp"
#include "families/shells/multilayer.hpp"
#include "families/shells/multilayer_nonlinear.hpp"
#include "families/solids/solids.hpp"

#include "fe/dense_products.hpp"
#include "fe/element_helpers.hpp"
#include "fe/local_frames.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <array>
#include <initializer_list>
#include <string>

namespace voran {

namespace {

// An option code the element refuses: one free-format line each on the
// screen, then the run stops at once.
[[noreturn]] void refuse(std::initializer_list<const char *> lines) {
    for (const char *line : lines) lwrite(eclav.screen, std::string(line));
    stop_at_once({});
}

struct Elem05 {
    ElementCall &c;
    const int32_t icod, imod, nnel, ndle;
    const bool standard;
    // The nodal thicknesses of a curved shell followed by the offset of its
    // reference surface, which a standard group does not have: 0.
    std::array<double, 9> thickness{};

    explicit Elem05(ElementCall &call)
        : c(call), icod(call.icod), imod(call.kprop(1)), nnel(call.inel), ndle(call.idle),
          standard(imod == 1 || imod == 3) {}

    int32_t npg() const { return c.npi; }
    FView<double> block(int64_t words_per_point) const { return c.vint.at(words_per_point * npg() + 1); }
    bool in_duvu() const { return modex.keyword == "DUVU"; }
    int32_t imp() const { return c.kprop(standard ? 2 : 3); }
    FView<double> state() const { return c.vlong; }

    // The nodal thicknesses of a curved standard shell followed by the
    // offset of its reference surface, 0.
    FView<double> h() {
        thickness.fill(0.0);
        for (int32_t k = 1; k <= nnel; ++k) thickness[size_t(k - 1)] = c.vpree(k);
        return FView<double>(thickness.data(), nnel + 1);
    }
    // Stored integration data of a curved shell: zeta, weights, N and
    // derivatives.
    FView<double> zeta() const { return c.vint; }
    FView<double> weights() const { return block(1); }
    FView<double> functions() const { return block(2); }
    FView<double> derivatives() const { return block(nnel + 2); }

    // The shell routines are written for 3, 4, 6 and 8 nodes; an element
    // whose geometry cannot carry a frame, a normal or a positive Jacobian
    // would give non-finite terms.
    void check_geometry() {
        if (!standard) {
            check_multilayer_geometry(c, "ELEM05");
            return;
        }
        if (nnel != 3 && nnel != 4 && nnel != 6 && nnel != 8) ervali("ELEM05", "NNEL", nnel);
        if (nnel > 4 ? degenerate_curved_shell(c.vcore, h(), nnel) : degenerate_facet(c.vcore, nnel))
            msg700("ELEM05", c.ie);
    }
    // Degree-of-freedom values from the nodal frames to global axes.
    void values_to_global() const {
        if (c.nrep != 0) tradep(c.vdle, 6, 3, 2, c.nrep, c.krep, c.vrep);
    }

    void integration() {
        if (standard)
            int5(c.nodes, c.vint, nnel, c.npi, c.type);
        else
            intmc(c.nodes, c.kprop, c.vint, nnel, c.npi, c.type, icod);
    }

    void stiffness_into(FView<double> k) {
        check_geometry();
        if (!standard)
            multilayer_stiffness(c, k, icod);
        else if (nnel > 4)
            rigcep(c.nodes, k, c.vcore, weights(), functions(), derivatives(), c.vprel, zeta(), h(), ndle, nnel, npg(),
                   c.nrep, c.krep, c.vrep);
        else if (nnel == 3)
            rig53(c.vcore, c.vint, block(1), block(10), c.vpree, c.vprel, k, npg(), c.nrep, c.krep, c.vrep);
        else if (nnel == 4)
            rig54(c.vcore, c.vint, block(1), block(2), block(3), block(7), block(23), c.vpree, c.vprel, k, npg(),
                  c.nrep, c.krep, c.vrep);
    }

    void mass_into(FView<double> m) {
        check_geometry();
        if (!standard)
            multilayer_mass(c, m);
        else if (nnel > 4)
            mas05(m, h(), c.vprel(1), c.vcore, c.nodes, nnel, ndle, c.nrep, c.krep, c.vrep, c.type);
        else if (nnel == 3)
            mas53(m, c.vint, block(1), c.vpree, c.vprel, c.vcore, npg(), c.nrep, c.krep, c.vrep);
        else if (nnel == 4)
            mas54(m, c.vint, block(1), block(2), block(3), c.vpree, c.vprel, c.vcore, npg(), c.nrep, c.krep, c.vrep);
    }

    // K U of the element's matrix in vke into `out` (NDLE values), in
    // DUVU's order of the components.
    void k_times_u(FView<double> out) const {
        multke(c.vke, c.vdle, out, ndle);
        if (!in_duvu()) return;
        // Node order (6 values a node) to component order.
        double f[6 * 9] = {};
        for (int32_t i = 1; i <= nnel; ++i)
            for (int32_t k = 1; k <= 6; ++k) f[(k - 1) * nnel + i - 1] = out((i - 1) * 6 + k);
        for (int32_t j = 1; j <= ndle; ++j) out(j) = f[j - 1];
    }

    // A standard group's state under DUVU's stress passes: the forces K U
    // of the values (as code 6 gives them: the pass hands no element
    // vector to read them from) and the values themselves, added.
    void accumulate_state() {
        std::array<double, 6 * 9> forces{};
        stiffness_into(c.vke);
        k_times_u(FView<double>(forces.data(), ndle));
        for (int32_t i = 1; i <= ndle; ++i) {
            state()(i) += forces[size_t(i - 1)];
            state()(ndle + i) += c.vdle(i);
        }
    }

    void stresses() {
        if (imp() == 0) return;
        if (nnel != 3 && nnel != 4 && nnel != 6 && nnel != 8) return;
        check_geometry();
        values_to_global();
        if (!standard) {
            multilayer_stresses(c);
        } else if (nnel > 4) {
            con568(c.nodes, c.vprel, h(), c.vcore, c.vdle, c.kprop, c.vpts, nnel);
        } else if (nnel == 3) {
            con53(c.vprel, c.vpree, c.vcore, c.vdle, c.kprop, c.vpts);
        } else {
            con54(c.vprel, c.vpree, c.vcore, c.vdle, c.kprop, c.vpts);
        }
    }

    void self_weight() {
        check_geometry();
        if (!standard) {
            multilayer_self_weight(c);
        } else if (nnel > 4) {
            poi568(c.nodes, c.vfe, h(), c.vcore, c.vlong, nnel, c.type);
        } else if (nnel == 3) {
            poi53(c.vfe, c.vpree, c.vcore, c.vlong);
        } else if (nnel == 4) {
            poi54(c.vfe, c.vpree, c.vcore, c.vlong);
        }
    }

    void clear_vector() const {
        for (int32_t i = 1; i <= ndle; ++i) c.vfe(i) = 0.0;
    }

    // Residual passes of a standard group in the non-linear modules.
    void residual() const {
        if (!standard) {
            multilayer_residual(c);
            return;
        }
        if (imod == 1) {
            clear_vector();
            if (icod == 51 && c.kprop(elem.ncg - 1) >= 1 && in_duvu())
                for (int32_t i = 1; i <= ndle; ++i) state()(cont.nsig + i) += c.vdle(i);
            return;
        }
        if (icod != 51) return;
        // Model 3: the forces that the reduction of Young's modulus from its
        // initial value (real 4) to its current one (real 2) releases, once,
        // at the first iteration of the first increment.
        values_to_global();
        clear_vector();
        if (bfgs.iter != 1 || bfgs.incr != 1) return;
        const double ratio = c.vprel(2) / c.vprel(4);
        for (int32_t i = 1; i <= ndle; ++i) {
            c.vfe(i) = -(ratio - 1.0) * state()(i);
            state()(i) *= ratio;
        }
    }

    // The law words of the director shell: density, Young's modulus and
    // Poisson's ratio of the group, then the thickness, the mean of the
    // element's nodal thicknesses (the group's words NCM + 1 onward).
    std::array<double, 4> shell_law{};
    FView<double> large_rotation_properties() {
        shell_law = {c.vprel(1), c.vprel(2), c.vprel(3), 0.0};
        for (int32_t k = 1; k <= nnel; ++k) shell_law[3] += c.vpree(k) / nnel;
        return FView<double>(shell_law.data(), 4);
    }

    // The director shell of the large-strain module is written for the
    // 4-node COQ4; the element values hold the initial directors after
    // asse word 4 values.
    void large_rotation_shell() {
        if (trim_right(c.type) != "COQ4" || nnel != 4) {
            const std::string e = std::to_string(c.ie), type(trim_right(c.type));
            print_empty_line();
            print_message(" **** element " + e + " (" + type +
                          ") : le module GTEP ne calcule que les coques COQ4 ****");
            print_message(" **** element " + e + " (" + type + "): module GTEP computes COQ4 shells only ****");
            gsterr("ELEM05", 1001, 1);
            throw RunStop{exit_status_for_code(1001)};
        }
        riggtep05(c.vke, c.vfe, c.vcore, c.vdle, large_rotation_properties(), nnel);
        if (asse.nsym == 0) comp(c.vke, ndle);
    }

    void run();
};

void Elem05::run() {
    switch (icod) {
    case 1:
    case 11:
    case 12: integration(); return;
    case 2:
    case 21:
    case 22:
    case 213:
    case 513:
    case 551:
    case 552: stiffness_into(c.vke); return;
    case 6:
        stiffness_into(c.vke);
        k_times_u(c.vfe);
        return;
    case 510:
    case 520:
        stiffness_into(c.vke);
        if (!standard)
            refuse({" ", " ICOD=510-520 non prevu", " pour les elements de coque multicouches", " de la famille 05",
                    " "});
        multke(c.vke, c.vdle, c.vfe, ndle);
        return;
    case 246:
    case 546: large_rotation_shell(); return;
    case 222:
        if (standard) refuse({" ", " Coques  non encore prevues", " il faut ecrire les KSIGij correspondants ...", " "});
        check_geometry();
        multilayer_geometric_stiffness(c);
        return;
    case 3: mass_into(c.vke); return;
    case 50:
    case 51:
    case 52:
    case 53:
    case 54: residual(); return;
    case 553:
        for (int32_t i = 1; i <= ndle; ++i) c.vfe(i) = c.vpts(i);
        return;
    case 554: clear_vector(); return;
    case 7:
    case 713:
    case 721:
        if (standard && icod == 7 && in_duvu())
            for (int32_t i = 1; i <= ndle; ++i) c.vdle(i) = state()(cont.nsig + i);
        stresses();
        return;
    case 710:
        // The methods above 100: the layers' increments, the stored
        // stresses kept, as in family 15; a standard group's state takes
        // each correction as under code 71.
        if (!standard)
            multilayer_point_stresses(c);
        else if (in_duvu())
            accumulate_state();
        return;
    case 75:
        // The same methods, after the iterations: the layers' states stored.
        if (!standard) multilayer_residual(c);
        return;
    case 71:
        if (!standard) {
            multilayer_point_stresses(c);
            return;
        }
        if (in_duvu()) accumulate_state();
        return;
    case 72:
        if (!standard) {
            multilayer_generalised_forces(c);
            return;
        }
        for (int32_t i = 1; i <= ndle; ++i) c.vdle(i) = state()(ndle + i);
        stresses();
        return;
    case 73:
        if (!standard) multilayer_initial_stresses(c);
        return;
    case 74:
        if (!standard) multilayer_update(c);
        return;
    case 8: self_weight(); return;
    case 9:
        if (!standard) refuse({" ", " ICOD=9 non prevu", " pour les elements de coque multicouches", " "});
        notinf(icod, c.type);
        if (nnel == 3 || nnel == 4) check_geometry();
        pliso(c.nodes, c.vfe, c.vcore, c.vpts, nnel, c.type, icod);
        return;
    case 24:
        if (standard)
            rgm05(c);
        else
            rgmmc(c);
        return;
    case 91:
        if (standard) refuse({" ", " ICOD=91 non prevu", " pour les elements de coque standards", " "});
        multilayer_internal_forces(c);
        return;
    default: return;
    }
}

} // namespace

void rgm05(ElementCall &c) {
    Elem05 e(c);
    const int64_t n2 = int64_t{e.ndle} * e.ndle;
    e.stiffness_into(c.vke);
    e.mass_into(c.vke.at(n2 + 1));
    for (int64_t i = 1; i <= n2; ++i) c.vke(i) = comat.a * c.vke(i) + comat.b * c.vke(n2 + i);
}

void elem05(ElementCall &c) {
    Elem05 e(c);
    e.run();
}

} // namespace voran
