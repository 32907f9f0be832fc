// Element routine of family 15, the multilayer shells "CMT3", "CMQ4",
// "CMT6" and "CMQ8": every code goes to the multilayer shell library
// (families/shells/multilayer.hpp) by the element's node count.
//
//   ICOD                computes
//   1, 11, 12           integration data (intmc) and the points of a layer
//   2, 6, 21, 22        stiffness (21: the tangent of the non-linear layers);
//                       6 then F = K U
//   3                   mass (element mass in calmas)
//   8                   self weight of the body force of argument 12
//   24                  a K + b M (rgmmc)
//   7, 721              layer stresses when IMP (integer slot 3) is not 0
//   50 to 54            residual of the non-linear modules
//   75                  the residual that stores the layers' states
//                       (DUVU under methods above 100, after the iterations)
//   73                  initial stresses at the points from the nodes
//   74                  constitutive pass of every layer
//   91                  forces of the stored layer stresses
//   71                  stresses of the layers' elastic laws at the points
//                       (the stresses as they stand become the stored ones)
//   710                 the same increments, the stored stresses kept
//                       (methods above 100)
//   72                  nodal layer stresses, forces and moments
//   222                 geometric stiffness of the stored layer stresses
//   510, 520            update and residual of the layers of model 106
// Any other code leaves the arguments as they are.
#include "families/shells/multilayer.hpp"
#include "families/shells/multilayer_nonlinear.hpp"
#include "fe/family_routines.hpp"

#include "fe/dense_products.hpp"
#include "fe/local_frames.hpp"
#include "kernel/stop.hpp"

namespace voran {

void elem15(ElementCall &c) {
    const int32_t n = c.inel;
    switch (c.icod) {
    case 1:
    case 11:
    case 12: intmc(c.nodes, c.kprop, c.vint, n, c.npi, c.type, c.icod); return;
    case 2:
    case 6:
    case 21:
    case 22:
        check_multilayer_geometry(c, "ELEM15");
        multilayer_stiffness(c, c.vke, c.icod);
        if (c.icod == 6) multke(c.vke, c.vdle, c.vfe, c.idle);
        return;
    case 3:
        check_multilayer_geometry(c, "ELEM15");
        multilayer_mass(c, c.vke);
        return;
    case 8:
        check_multilayer_geometry(c, "ELEM15");
        multilayer_self_weight(c);
        return;
    case 24:
        check_multilayer_geometry(c, "ELEM15");
        rgmmc(c);
        return;
    case 7:
    case 721:
        if (c.kprop(3) == 0) return;
        check_multilayer_geometry(c, "ELEM15");
        if (c.nrep != 0) tradep(c.vdle, 6, 3, 2, c.nrep, c.krep, c.vrep);
        multilayer_stresses(c);
        return;
    case 222:
        check_multilayer_geometry(c, "ELEM15");
        multilayer_geometric_stiffness(c);
        return;
    case 71:
    case 710: multilayer_point_stresses(c); return;
    case 72: multilayer_generalised_forces(c); return;
    case 73: multilayer_initial_stresses(c); return;
    case 74: multilayer_update(c); return;
    case 91: multilayer_internal_forces(c); return;
    case 50:
    case 51:
    case 52:
    case 53:
    case 54:
    case 75: multilayer_residual(c); return;
    case 510:
    case 520: {
        const FView<double> second = c.vdle.at(int64_t{c.idle} + 1);
        if (c.nrep != 0) {
            tradep(c.vdle, 6, 3, 2, c.nrep, c.krep, c.vrep);
            tradep(second, 6, 3, 2, c.nrep, c.krep, c.vrep);
        }
        rsmcci15(c, second, c.icod);
        return;
    }
    default: return;
    }
}

} // namespace voran
