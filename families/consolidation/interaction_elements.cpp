// Element routine of the interaction elements of the reinforced-soil
// families 433 (KL, lines of plane problems) and 434 (KS, faces in 3D):
// they carry only the interaction between the soil and the reinforcement
// phase, integrated along the line or over the face with the plane rules of
// their shape.  Every node carries the NDIM matrix displacements, then the
// reinforcement displacement (d = NDIM + 1 per node).
//
//   ICOD               computes
//   1, 11, 12          integration data vint and NPG (plane rules)
//   2, 21, 213         interaction stiffness int N^T T N, T = cI v v^T,
//                      v = (e, -1), in component order with the equation
//                      numbers
//   6, 513             the same, then K U (DOF values in component order)
//   50..54             interaction forces
//   55..59             the DOF values turned from the nodes' frames only
//   any other          nothing
// No record gives these elements a thickness: their stiffness and forces
// are those of a unit thickness in plane stress too.
#include "families/consolidation/reinforced_soil.hpp"
#include "families/consolidation/reinforced_soil_groups.hpp"
#include "families/solids/solids.hpp"
#include "fe/family_routines.hpp"

#include "fe/dense_products.hpp"
#include "fe/element_helpers.hpp"
#include "fe/local_frames.hpp"
#include "fe/shapes/integration.hpp"
#include "records/model.hpp"

namespace voran {

namespace {

constexpr int32_t kLineOrFaceKind = 2; // geometry kind of the reinforced-soil library

void integration(ElementCall &c) {
    FArray<double> xi(100), eta(100);
    xi.fill(0.0);
    eta.fill(0.0);
    cpint1(c.nodes, c.npi, c.vint, xi.view(), eta.view(), c.icod, c.type);
    const VintParts v = vint_parts(c.vint, 2, c.inel, c.npi, false);
    int1(c.nodes, v.w, v.vn, v.vdn, v.vdd, v.vnn, xi.view(), eta.view(), c.inel, c.npi, c.type);
}

void stiffness(ElementCall &c, int32_t ndim) {
    const int32_t dofs = ndim + 1;
    const ReinforcedSoilBlocks b = reinforced_soil_blocks(c.vprel, "ELM43P");
    interaction_stiffness(c.vke, b, c.vcore, c.vint, c.vlong, reinforced_soil_inat(c.kprop), ndim, c.inel, c.npi,
                          kLineOrFaceKind);
    to_component_order(c.kloce, dofs, c.inel);
    if (c.nrep != 0) charep(c.vke, c.idle, dofs, 0, ndim, c.nrep, c.krep, c.vrep);
    if (asse.nsym == 0) comp(c.vke, c.idle);
}

void forces(ElementCall &c, int32_t ndim) {
    const int32_t dofs = ndim + 1, n = c.inel;
    if (c.nrep != 0) tradep(c.vdle, dofs, ndim, 2, c.nrep, c.krep, c.vrep);
    if (c.icod >= 55) return;
    FArray<double> dum(int64_t{ndim} * n), dur(n);
    for (int32_t a = 1; a <= n; ++a) {
        for (int32_t k = 1; k <= ndim; ++k) dum(int64_t(a - 1) * ndim + k) = c.vdle(int64_t(a - 1) * dofs + k);
        dur(a) = c.vdle(int64_t(a) * dofs);
    }
    const ReinforcedSoilBlocks b = reinforced_soil_blocks(c.vprel, "ELM43P");
    rscasi(c.kprop, b.geometry, b.interaction, 1.0, c.vcore, c.vint, c.vlong, c.vfe, dum.view(), dur.view(), ndim,
           kLineOrFaceKind, n, c.npi, c.icod);
}

} // namespace

void elm43p(ElementCall &c) {
    const int32_t ndim = codl.ndim;
    c.idle = c.inel * (ndim + 1);
    switch (c.icod) {
    case 1:
    case 11:
    case 12: integration(c); return;
    case 2:
    case 21:
    case 213: stiffness(c, ndim); return;
    case 6:
    case 513:
        stiffness(c, ndim);
        to_component_order(c.vdle, ndim + 1, c.inel);
        multke(c.vke, c.vdle, c.vfe, c.idle);
        return;
    default:
        if (c.icod >= 50 && c.icod <= 59) forces(c, ndim);
        return;
    }
}

} // namespace voran
