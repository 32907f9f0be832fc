// Element routine of family 22, the 3D scalar-diffusion elements (DT...)
// with their infinite elements (DTI...); one unknown per node.  Matrices are
// built full by columns and packed to their upper triangle when asse word 1
// is 0 (unless a non-symmetric diffusion matrix is assembled, record
// dtnsym).
//
//   ICOD          computes
//   1             integration data vint and NPI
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
//   other (11 too) nothing
#include "families/diffusion/diffusion_element.hpp"
#include "families/diffusion/family22.hpp"
#include "families/diffusion/thermo_hydric.hpp"
#include "fe/family_routines.hpp"

#include "fe/recovery.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/stop.hpp"

#include <array>

namespace voran {

namespace {

void conductivity(const DiffusionElement &e, FView<double> tk, int32_t &ldk) {
    calk22(tk, e.nodes, e.vprop, e.vcore, e.v.vn, e.vdle, e.va, e.imod, ldk, 0, e.nnel, e.npi, e.icod);
}
void capacity(const DiffusionElement &e, FView<double> values, int32_t &ldk) {
    calc22(values, e.nodes, e.vprop, e.vcore, e.v.vn, e.vdle, e.va, e.imod, ldk, e.nnel, e.npi, e.icod);
}
void conductivity_derivative(const DiffusionElement &e, FView<double> dtk, int32_t &ldk) {
    cltk22(dtk, e.nodes, e.vprop, e.vcore, e.v.vn, e.vdle, e.va, e.imod, ldk, e.nnel, e.npi);
}
void capacity_derivative(const DiffusionElement &e, FView<double> values, FView<double> increment, int32_t &ldk) {
    clct22(values, e.nodes, e.vprop, e.vcore, e.v.vn, e.vdle, increment, e.imod, ldk, e.nnel, e.npi);
}

void nodal_conductivity(const DiffusionElement &e, FView<double> tk, int32_t &ldk) {
    cakn22(tk, e.nodes, e.vprop, e.vcore, e.vdle, e.va, e.imod, ldk, e.nnel, e.icod);
}

void integration(ElementCall &c, bool infinite) {
    std::array<double, 100> xi{}, eta{}, zeta{};
    const FView<double> x(xi.data(), xi.size()), y(eta.data(), eta.size()), z(zeta.data(), zeta.size());
    cpint2(c.nodes, c.npi, c.vint, x, y, z, c.icod, c.type);
    const VintParts v = vint_parts(c.vint, 3, c.inel, c.npi, infinite);
    if (infinite)
        int2i(c.nodes, c.kprop, v.w, v.vn, v.vdn, v.vdm, v.vdd, v.vnn, x, y, z, c.inel, c.npi, c.type);
    else
        int222(c.nodes, v.w, v.vn, v.vdn, v.vdd, v.vnn, x, y, z, c.inel, c.npi, c.type);
}

// Nodal gradients in grad and, with a tensor field, the velocities -K grad u
// in flux; the shape-function work stays local.
void gradients(const DiffusionElement &e, FView<double> grad, FView<double> flux, FView<double> tk, int32_t ldk,
               int32_t mode) {
    std::array<double, 27> vn{};
    std::array<double, 81> vdn{}, vdm{};
    const FView<double> n(vn.data(), vn.size()), d(vdn.data(), vdn.size()), dm(vdm.data(), vdm.size());
    if (e.infinite)
        grad2i(e.nodes, e.vcore, grad, flux, e.kprop, e.vdle, n, d, dm, tk, ldk, mode, e.nnel, e.npi, e.type);
    else
        grad22(e.nodes, e.vcore, grad, flux, FView<double>(), e.vdle, n, d, tk, ldk, mode, e.nnel, e.npi, e.type);
}

const DiffusionFamily kFamily22{"ELEM22", 3, conductivity, capacity, conductivity_derivative,
                                capacity_derivative, nodal_conductivity, integration, gradients, rgc22, rg2242};

} // namespace

void rgc22(FView<int32_t> kprop, FView<int32_t> kloce, FView<int32_t> nodes, FView<double> vprop, FView<double> vcore,
           FView<double> vke, FView<double> vint, FView<double> vdle, FView<double> va, int32_t nnel, int32_t ndle,
           int32_t npi, std::string_view type, int32_t icod) {
    combined_matrix(DiffusionElement(kFamily22, kprop, nodes, kloce, vprop, vcore, vdle, va, vint, nnel, ndle, npi,
                                     type, icod),
                    vke);
}

void rg2242(FView<int32_t> kprop, FView<int32_t> kloce, FView<int32_t> nodes, FView<double> vprop,
            FView<double> vcore, FView<double> vke, FView<double> vint, FView<double> vdle, FView<double> va,
            FView<double> vb, int32_t nnel, int32_t ndle, int32_t npi, std::string_view type, int32_t icod) {
    tangent_matrix(DiffusionElement(kFamily22, kprop, nodes, kloce, vprop, vcore, vdle, va, vint, nnel, ndle, npi,
                                    type, icod),
                   vke, vb);
}

void elem22(ElementCall &c) {
    if (diffusion_option(kFamily22, c)) return;
    if (c.icod != 244) return;
    rig2x(c.vke, c.vfe, c.vcore, c.vdle, c.kprop, c.vprel, c.vpree, c.vint, c.idle, c.vpts, 3, c.inel, c.npi);
    pack_element_matrix(c.vke, c.idle);
}

} // namespace voran
