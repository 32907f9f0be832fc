// Element routine of family 21, the 2D scalar-diffusion elements (DB...)
// with their infinite elements (DBI...), plane (INAT 1) or axisymmetric
// (INAT 2, x the radius); one unknown per node.  Matrices are built full by
// columns and packed to their upper triangle when asse word 1 is 0 (unless
// a non-symmetric diffusion matrix is assembled, record dtnsym).
//
//   ICOD          computes
//   1, 11         integration data vint and NPI (11: reduced rule)
//   2             conductivity K
//   6, 66         K, then vfe = K vdle (6) or K va (66)
//   4             capacity C
//   7, 77         nodal gradients in vpts; 77 also the velocities -K grad u
//                 in vlong (the auxiliary vector va)
//   9, 81         source vector of nodal densities in vdle (9) or of the
//                 uniform density va(1) (81)
//   24            a K + b C (a, b = comat; model 7 scales column j by the
//                 conductivity of node j's state)
//   624           the same with the convection of model 6, then K vdle
//   625, 626      residual a K va + b C vpts
//   2140, 2141    the non-symmetric tangent a (K + K_T) (+ b (C + C_T) for
//                 2141) about the field vlong and the increment vpts
//   244           step matrix and residual of module DTTH (rig2x) for
//                 models 1, 3 and 88, the element state in vpts
//   2100, 2110    leaching step matrices of models 90 and 96, fixed point
//                 and Newton (full), du in vpts, the auxiliary vector in va
//   2111          leaching residual in vfe
//   other         nothing
#include "families/diffusion/diffusion_element.hpp"
#include "families/diffusion/family21.hpp"
#include "families/diffusion/leaching.hpp"
#include "families/diffusion/thermo_hydric.hpp"
#include "fe/family_routines.hpp"

#include "fe/element_helpers.hpp"
#include "fe/recovery.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/stop.hpp"
#include "records/modules.hpp"

#include <array>

namespace voran {

namespace {

void conductivity(const DiffusionElement &e, FView<double> tk, int32_t &ldk) {
    calk21(tk, e.nodes, e.vprop, e.vcore, e.v.vn, e.vdle, e.va, e.inat, e.imod, ldk, e.nnel, e.npi, e.icod);
}
void capacity(const DiffusionElement &e, FView<double> values, int32_t &ldk) {
    calc21(values, e.nodes, e.vprop, e.vcore, e.v.vn, e.vdle, e.va, e.inat, e.imod, ldk, e.nnel, e.npi, e.icod);
}
void conductivity_derivative(const DiffusionElement &e, FView<double> dtk, int32_t &ldk) {
    cltk21(dtk, e.nodes, e.vprop, e.vcore, e.v.vn, e.vdle, e.va, e.inat, e.imod, ldk, e.nnel, e.npi);
}
void capacity_derivative(const DiffusionElement &e, FView<double> values, FView<double> increment, int32_t &ldk) {
    clct21(values, e.nodes, e.vprop, e.vcore, e.v.vn, e.vdle, increment, e.inat, e.imod, ldk, e.nnel, e.npi);
}

void nodal_conductivity(const DiffusionElement &e, FView<double> tk, int32_t &ldk) {
    cakn21(tk, e.nodes, e.vprop, e.vcore, e.vdle, e.va, e.imod, ldk, e.nnel, e.icod);
}

} // namespace

void plane_diffusion_integration(ElementCall &c, bool infinite) {
    std::array<double, 27> xi{}, eta{};
    cpint1(c.nodes, c.npi, c.vint, FView<double>(xi.data(), xi.size()), FView<double>(eta.data(), eta.size()),
           c.icod, c.type);
    const VintParts v = vint_parts(c.vint, 2, c.inel, c.npi, infinite);
    const FView<double> x(xi.data(), xi.size()), y(eta.data(), eta.size());
    if (infinite)
        int1i(c.nodes, v.w, v.vn, v.vdn, v.vdm, v.vdd, v.vnn, x, y, c.kprop, c.inel, c.npi, c.type);
    else
        int1(c.nodes, v.w, v.vn, v.vdn, v.vdd, v.vnn, x, y, c.inel, c.npi, c.type);
}

namespace {

// Nodal gradients in grad and, with a tensor field, the velocities -K grad u
// in flux.  The shape-function work stays local: vint keeps the element's
// integration data for the elements that follow.
void gradients(const DiffusionElement &e, FView<double> grad, FView<double> flux, FView<double> tk, int32_t ldk,
               int32_t mode) {
    std::array<double, 27> vn{};
    std::array<double, 54> vdn{}, vdm{};
    const FView<double> n(vn.data(), vn.size()), d(vdn.data(), vdn.size()), dm(vdm.data(), vdm.size());
    if (e.infinite)
        grad1i(e.nodes, e.vcore, grad, flux, e.kprop, e.vdle, n, d, dm, tk, ldk, mode, e.nnel, e.npi, e.type);
    else
        grad21(e.nodes, e.vcore, grad, flux, FView<double>(), e.vdle, n, d, tk, ldk, mode, e.nnel, e.npi, e.type);
}

const DiffusionFamily kFamily21{"ELEM21", 2, conductivity, capacity, conductivity_derivative,
                                capacity_derivative, nodal_conductivity, plane_diffusion_integration, gradients, rgc21,
                                rg2141};

} // namespace

void rgc21(FView<int32_t> kprop, FView<int32_t> kloce, FView<int32_t> nodes, FView<double> vprop, FView<double> vcore,
           FView<double> vke, FView<double> vint, FView<double> vdle, FView<double> va, int32_t nnel, int32_t ndle,
           int32_t npi, std::string_view type, int32_t icod) {
    combined_matrix(DiffusionElement(kFamily21, kprop, nodes, kloce, vprop, vcore, vdle, va, vint, nnel, ndle, npi,
                                     type, icod),
                    vke);
}

void rgc21_full(FView<int32_t> kprop, FView<int32_t> kloce, FView<int32_t> nodes, FView<double> vprop,
                FView<double> vcore, FView<double> vke, FView<double> vint, FView<double> vdle, FView<double> va,
                int32_t nnel, int32_t ndle, int32_t npi, std::string_view type, int32_t icod) {
    conductivity_plus_capacity(DiffusionElement(kFamily21, kprop, nodes, kloce, vprop, vcore, vdle, va, vint, nnel,
                                                ndle, npi, type, icod),
                               vke);
}

void rg2141(FView<int32_t> kprop, FView<int32_t> kloce, FView<int32_t> nodes, FView<double> vprop,
            FView<double> vcore, FView<double> vke, FView<double> vint, FView<double> vdle, FView<double> va,
            FView<double> vb, int32_t nnel, int32_t ndle, int32_t npi, std::string_view type, int32_t icod) {
    tangent_matrix(DiffusionElement(kFamily21, kprop, nodes, kloce, vprop, vcore, vdle, va, vint, nnel, ndle, npi,
                                    type, icod),
                   vke, vb);
}

void elem21(ElementCall &c) {
    if (c.icod == 11) {
        plane_diffusion_integration(c, infinite_type(c.type)); // the reduced rule
        return;
    }
    if (diffusion_option(kFamily21, c)) return;
    switch (c.icod) {
    case 244:
        rig2x(c.vke, c.vfe, c.vcore, c.vdle, c.kprop, c.vprel, c.vpree, c.vint, c.idle, c.vpts, 2, c.inel, c.npi);
        pack_element_matrix(c.vke, c.idle);
        return;
    case 2100:
        rg2100(c.kprop, c.kloce, c.vprel, c.vcore, c.vke, c.vint, c.vdle, c.vlong, c.inel, c.npi, c.idle);
        return;
    case 2110:
        rg2110(c.kprop, c.kloce, c.vprel, c.vcore, c.vke, c.vint, c.vdle, c.vpts, c.vlong, c.inel, c.npi, c.idle);
        return;
    case 2111:
        rg2111(c.kprop, c.kloce, c.vprel, c.vcore, c.vke, c.vint, c.vdle, c.vpts, c.vfe, c.vlong, c.inel, c.npi,
               c.idle);
        return;
    default: return;
    }
}

} // namespace voran
