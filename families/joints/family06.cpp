// Element routine of family 6, the interface elements FDQ6, FDP12 and FDH16.
// Argument 11 (vpts) is the element state vector kept by the calling
// module, argument 12 (vlong) the unit normals of the points (NDIM per
// point), or for code 66 the increment of the element's degree-of-freedom
// values over the load step.
//
//   ICOD                     computes
//   1, 11                    integration data (int6) and NPG: 3, 6 or 9
//   2, 21                    stiffness by point state (rig6); the states set
//                            by the module: all bonded under DUVU, decoded
//                            from the element state value under TACT and
//                            TCNL (and PROB reading a restart file)
//   22                       PROB only: stiffness from the caller's states
//   5                        nodal forces of the released points (force6)
//   6, 50, 51, 52, 510, 520  element vector set to 0 (under DUVU codes 50 to
//                            53, 71, 73, 710 and 75 follow the point
//                            stresses through the group's law, and 553
//                            gives the forces of the stresses, for the
//                            reactions: elem06_duvu)
//   66                       closing fractions of the open points
//   76                       local stresses of the points (sigloc)
//   9                        under CHAR, minus the forces of the initial
//                            stresses of the nodes projected on the frames
//                            of the points (normals from CHAR); else nothing
//   7, 8, 71..75, 91, 543, 544, 703, 710, 712, 713   nothing
//   553 (but under DUVU), 554  refused (invalid value)
// The stresses of point k start after (k - 1) 2 NDIM values of the state
// vector, the stride of the contact library.
//
// Only the modules that compute the reference thickness (tact1 word 3) and
// the normals of the points (TACT, TCNL, DUVU, PROB) may ask for the codes
// that use them (2, 21, 5, 66, 76); any other module stops naming the
// element.
#include "families/joints/family06.hpp"
#include "fe/family_routines.hpp"

#include "families/joints/interface_contact.hpp"

#include "fe/element_helpers.hpp"
#include "fe/local_frames.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace {

[[noreturn]] void unknown_code(int32_t icod) {
    fwrite(esexe.listing_unit, "(//,5X,'ERREUR DANS LE CHOIX DE ICOD :',I3,/,5X,'SOUS PROGRAMME ELEM06')", icod);
    stop_at_once({});
}

bool prepares_interfaces(const std::string &keyword) {
    return keyword == "TACT" || keyword == "TCNL" || keyword == "DUVU" || keyword == "PROB";
}

// A module that has set neither the reference thickness nor the normals
// would integrate a layer of zero thickness with whatever it passed as
// normals.
[[noreturn]] void interface_not_prepared(const ElementCall &c) {
    const std::string e = std::to_string(c.ie), type(trim_right(c.type)),
                      module(trim_right(modex.keyword));
    print_empty_line();
    print_message(" **** element " + e + " (" + type + ") : le module " + module +
                  " ne calcule pas les elements d'interface (TACT, TCNL, DUVU, PROB) ****");
    print_message(" **** element " + e + " (" + type + "): module " + module +
                  " does not compute interface elements (TACT, TCNL, DUVU, PROB) ****");
    gsterr("ELEM06", 1001, 1);
    throw RunStop{exit_status_for_code(1001)};
}

// The states of points 1 to P from an element state value: point 1 is the
// most significant decimal digit; 0.001 carries a value just below a digit
// boundary over it.
void decode_states(double value, int32_t p) {
    double r = value;
    for (int32_t k = 1; k <= p; ++k) {
        const double w = std::pow(10.0, p - k);
        double digit = std::trunc(r / w + 0.001);
        if (!(std::fabs(digit) < 1e9)) digit = 0.0;
        tact2.word(2 + k) = static_cast<int32_t>(digit);
        r -= w * digit;
    }
}

InterfaceElement element_of(ElementCall &c) {
    InterfaceElement e;
    e.kprop = c.kprop;
    e.vprop = c.vprel;
    e.vprop2 = c.vpree;
    e.x = c.vcore;
    e.vint = c.vint;
    e.normals = c.vlong;
    e.nodes = c.nodes;
    e.ndim = codl.ndim;
    e.nnode = c.inel;
    e.npg = c.npi;
    e.type = c.type;
    return e;
}

void stiffness(ElementCall &c) {
    const int32_t idle = c.idle, icod = c.icod;
    for (int64_t i = 1; i <= 2 * int64_t{idle} * idle; ++i) c.vke(i) = 0.0;
    if (icod != 22) {
        const std::string &module = modex.keyword;
        const int32_t p = tact2.word(1);
        if (module == "DUVU") {
            for (int32_t k = 1; k <= std::min(p, 9); ++k) tact2.word(2 + k) = 1;
        } else if (module == "TACT" || module == "TCNL") {
            if (p >= 1) decode_states(c.vpts(1), p);
        } else if (module == "PROB") {
            if (frep.read_unit != 0)
                decode_states(c.vpts(1), p);
            else if (c.kprop(3) != 1)
                return;
        }
    }
    InterfaceElement e = element_of(c);
    rig6(e, c.vke, idle, icod);
    // rig6 fills the upper triangle; the full matrix serves the frames and
    // the non-symmetric assembly.
    for (int32_t j = 1; j <= idle; ++j)
        for (int32_t i = j + 1; i <= idle; ++i) c.vke(int64_t{j - 1} * idle + i) = c.vke(int64_t{i - 1} * idle + j);
    const int32_t ndim = codl.ndim;
    if (c.nrep != 0) charep(c.vke, idle, ndim, 1, ndim, c.nrep, c.krep, c.vrep);
    if (asse.nsym == 0) comp(c.vke, idle);
}

void released_forces(ElementCall &c) {
    for (int32_t i = 1; i <= c.idle; ++i) c.vfe(i) = 0.0;
    force6(element_of(c), c.vpts, c.vfe);
    const int32_t ndim = codl.ndim;
    if (c.nrep != 0) tradep(c.vfe, ndim, ndim, 1, c.nrep, c.krep, c.vrep);
}

void local_stresses(ElementCall &c) {
    const int32_t ndim = codl.ndim, stride = 2 * ndim;
    if (c.nrep != 0) tradep(c.vdle, ndim, ndim, 2, c.nrep, c.krep, c.vrep);
    const InterfaceElement e = element_of(c);
    const double coeri = c.vprel(1);
    for (int32_t k = 1; k <= c.npi; ++k) {
        const int32_t s = tact2.word(2 + k);
        const FView<double> point = c.vpts.at(int64_t{k - 1} * stride + 1);
        if (s != 0 && s != 2 && coeri > 0.0) {
            sigloc(e, c.vdle, k, point);
            if (ndim == 2 && c.kprop(2) != 2) point(4) = 0.0;
        } else {
            for (int32_t i = 1; i <= stride; ++i) point(i) = 0.0;
        }
    }
}

// The forces that balance the initial stresses given at the element's
// nodes (2 NDIM values a node, as the solids take them) once they are
// projected on the frames of the points: minus the forces of those point
// stresses, as the solids give minus the integral of B^T sigma.  Only CHAR
// hands the normals of the points (argument 12) with this code.
void initial_stress_forces(ElementCall &c) {
    const int32_t ndim = codl.ndim, stride = 2 * ndim, npg = c.npi;
    for (int32_t i = 1; i <= c.idle; ++i) c.vfe(i) = 0.0;
    if (modex.keyword != "CHAR" || c.vlong.size() < int64_t{ndim} * npg) return;
    std::vector<double> nodal(static_cast<std::size_t>(c.inel) * stride, 0.0);
    const int64_t given = std::min<int64_t>(c.vpts.size(), int64_t{c.inel} * stride);
    for (int64_t k = 1; k <= given; ++k) nodal[static_cast<std::size_t>(k - 1)] = c.vpts(k);
    std::vector<double> points(static_cast<std::size_t>(std::max(npg, 1)) * stride, 0.0);
    interface_point_stresses(FView<double>(nodal.data(), int64_t(nodal.size())), c.vint.at(npg + 1), npg, c.inel,
                             c.vlong, FView<double>(points.data(), int64_t(points.size())));
    std::vector<double> x(c.vcore.data(), c.vcore.data() + int64_t{c.inel} * ndim);
    InterfaceElement e = element_of(c);
    e.x = FView<double>(x.data(), int64_t(x.size()));
    coor06(e.x, e.normals, e.nodes, ndim == 2 ? c.kprop(2) : 0, ndim, c.type);
    interface_forces(e, FView<double>(points.data(), int64_t(points.size())), c.vfe);
    for (int32_t i = 1; i <= c.idle; ++i) c.vfe(i) = -c.vfe(i);
}

void closing_fractions(ElementCall &c) {
    const int32_t ndim = codl.ndim, itac = c.kprop(3);
    tact2.word(13) = 0;
    if (c.nrep != 0) tradep(c.vdle, ndim, ndim, 2, c.nrep, c.krep, c.vrep);
    const InterfaceElement e = element_of(c);
    const InterfaceShape shape = interface_shape(c.type);
    for (int32_t k = 1; k <= c.npi; ++k) {
        if (tact2.word(2 + k) != 0) continue;
        const FView<double> dsf = e.derivatives(k);
        const int32_t far = ndim == 2 ? axis_far_point(e, k) : 0;
        if (far != 0)
            deter2_axis(c.vcore, c.vdle, c.vlong, dsf, k, far, c.inel);
        else if (ndim == 2)
            deter2(c.vcore, c.vdle, c.vlong, dsf, k, c.inel);
        else if (itac == 1)
            deter3(c.vcore, c.vdle, c.vlong, dsf, k, c.inel);
        else if (itac == 0 && shape == InterfaceShape::H16)
            deterh(c.vcore, c.vdle, c.vlong, dsf, k, c.inel);
        else if (itac == 0 && shape == InterfaceShape::P12)
            deterp(c.vcore, c.vdle, c.vlong, dsf, k, c.inel);
    }
}

} // namespace

void elem06(ElementCall &c) {
    const int32_t icod = c.icod;
    switch (icod) {
    case 2:
    case 21:
    case 5:
    case 66:
    case 76:
        if (!prepares_interfaces(modex.keyword)) interface_not_prepared(c);
        break;
    case 22:
        if (modex.keyword != "PROB") unknown_code(icod);
        break;
    default: break;
    }

    // DUVU follows the stresses of the points through their law.
    if (modex.keyword == "DUVU") {
        switch (icod) {
        case 50:
        case 51:
        case 52:
        case 53:
        case 71:
        case 73:
        case 75:
        case 553:
        case 710: elem06_duvu(c); return;
        default: break;
        }
    }

    switch (icod) {
    case 1:
    case 11: {
        c.npi = interface_points(interface_shape(c.type));
        const int32_t nnode = c.inel, npg = c.npi;
        int6(c.vint, c.vint.at(npg + 1), c.vint.at(npg + int64_t{npg} * nnode + 1), c.nodes, c.kprop(2), 1, npg,
             c.type);
        return;
    }
    case 2:
    case 21:
    case 22: stiffness(c); return;
    case 5: released_forces(c); return;
    case 6:
    case 50:
    case 51:
    case 52:
    case 510:
    case 520:
        for (int32_t i = 1; i <= c.idle; ++i) c.vfe(i) = 0.0;
        return;
    case 66: closing_fractions(c); return;
    case 76: local_stresses(c); return;
    case 9: initial_stress_forces(c); return;
    case 7:
    case 8:
    case 71:
    case 72:
    case 73:
    case 74:
    case 75:
    case 91:
    case 543:
    case 544:
    case 703:
    case 710:
    case 712:
    case 713: return;
    case 553:
    case 554: ervali("ELEM06", "ICOD", icod);
    default: unknown_code(icod);
    }
}

} // namespace voran
