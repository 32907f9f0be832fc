// Element routine of family 2, the 3D solids (MT...) and their infinite
// elements (MTI...): the option codes of family 1 with three components per
// node, six stress components per point and no problem kind.
//
//   ICOD               computes
//   1, 11, 12          integration data vint and NPG
//   2, 6, 223          elastic stiffness (6: then K U; 223: plus geometric)
//                      (the geometric term on the points of the stress rule,
//                      record nolint, where they are not the stiffness rule's)
//   21, 213            tangent stiffness (621 not provided)
//   23, 63             penalty matrix of LIMI (63: then K U)
//   201, 202           matrix and internal forces of the option laws
//                      (group real 4), node by node, vfe in local frames
//   3, 24, 624, 41     mass, a K + b M (624: then K U), damping
//   7, 71, 710..713    stresses and strains at the nodes or points
//   72, 721, 73        nodal extrapolation, initial stresses
//   702                nodal stresses of the option laws (xx, yy, zz, xy,
//                      yz, xz; 20 rows for MTH20, one per node otherwise)
//   8, 554, 9, 91      body forces, forces of initial or point stresses
//   553                internal forces, the integral of B^T sigma
//   50..55, 510..515   residuals of the non-linear modules
//                      (513, 514: early-age point update and forces,
//                      515: creep relaxation of model 55)
//   74, 75, 740, 77..80, 745, 746, 772, 221, 222, 245, 246, 543..546
//                      passes of the non-linear, large-strain, fire and
//                      concrete modules
//   Vectors per node or point: xx, yy, zz, xy, yz, xz.
#include "families/solids/early_age.hpp"
#include "families/solids/fire_solids.hpp"
#include "families/solids/gtep_solids.hpp"
#include "families/solids/large_displacement.hpp"
#include "families/solids/mccb_solids.hpp"
#include "families/solids/solid_element.hpp"
#include "families/solids/solids.hpp"
#include "fe/family_routines.hpp"

#include "fe/continuum_kernels.hpp"
#include "fe/dense_products.hpp"
#include "fe/elasticity.hpp"
#include "fe/element_helpers.hpp"
#include "fe/element_matrices.hpp"
#include "fe/local_frames.hpp"
#include "fe/recovery.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "laws/classical/gauss_point.hpp"
#include "laws/damage/solid_options.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <string>
#include <utility>

namespace voran {

namespace {

struct Elem02 final : SolidElement {
    explicit Elem02(ElementCall &call) : SolidElement(call, 3, "MTI") {}

    void integration() override {
        FArray<double> xi(100), eta(100), zeta(100);
        cpint2(c.nodes, c.npi, c.vint, xi.view(), eta.view(), zeta.view(), icod, c.type);
        npg = c.npi;
        v = vint_parts(c.vint, 3, nnel, npg, infinite);
        if (infinite)
            int2i(c.nodes, c.kprop, v.w, v.vn, v.vdn, v.vdm, v.vdd, v.vnn, xi.view(), eta.view(), zeta.view(), nnel,
                  npg, c.type);
        else
            int222(c.nodes, v.w, v.vn, v.vdn, v.vdd, v.vnn, xi.view(), eta.view(), zeta.view(), nnel, npg, c.type);
    }

    // The toolbox's matrices of the points (mode 1 the blocks of the
    // stiffness routines, 0 the plain matrices), 2200 reals each.
    void toolbox_matrices(int32_t mode, FArray<double> &d, FArray<double> &blocks, int32_t &stride) const {
        FArray<double> plain(2200), tensor(2200);
        ed0102(FView<double>(), c.vprel, c.vcore, v.vn, c.kprop, c.vlong, mode, plain.view(), tensor.view(), stride,
               nnel, npg, icod, plas.imet);
        d = std::move(plain);
        blocks = std::move(tensor);
    }

    // The group's elastic matrix; model 44's under the non-linear modules'
    // initial-stress iterations takes their matrix's modulus.
    void elastic(int32_t mode, FArray<double> &d, FArray<double> &blocks, int32_t &stride) const {
        if (!infinite && toolbox_element_path(c.kprop, "ELEM02")) {
            toolbox_matrices(mode, d, blocks, stride);
            return;
        }
        FArray<double> stiffer = iteration_matrix_record(imod, c.vprel);
        const FView<double> law = stiffer.size() > 0 ? stiffer.view() : c.vprel;
        cald2(c.nodes, law, c.vcore, v.vdn, imod, mode, d.view(), blocks.view(), stride, nnel, ndle, npg, c.type,
              icod);
    }

    // CRM: c^2 rho laid out by cali1 (problem code 4), integrated with one
    // Jacobian and subtracted; the work matrix holds 60 x 60 terms.
    void crm_correction() const {
        if (repmb.flag != 1) return;
        if (ndle > 60) ertblo("ELEM02", "VKE", ndle, 60);
        FArray<double> d(2200), blocks(2200), work(60 * 60);
        int32_t stride = 0;
        cali1(repmb.value * repmb.value * c.vprel(1), 4, d.view(), blocks.view(), stride, 3, npg);
        rigis2(work.view(), c.vcore, FView<double>(), v.vdn, v.vdd, blocks.view(), nnel, ndle, 3);
        for (int64_t i = 1; i <= int64_t{ndle} * ndle; ++i) c.vke(i) -= work(i);
    }

    void point_stresses(bool nonlinear) {
        FArray<double> d(2200), blocks(2200), vn(27), vdn(81);
        int32_t stride = 0, npi = npg;
        if (nonlinear)
            caldp2(c.nodes, c.vprel, c.vcore, v.vn, v.vdn, c.kprop, c.vlong, c.vpts, 0, d.view(), blocks.view(),
                   stride, nnel, ndle, npg, c.type, icod);
        else
            elastic(0, d, blocks, stride);
        rotate_vdle();
        contg2(c.nodes, c.vcore, c.vpts, c.kprop, c.vdle, vn.view(), vdn.view(), d.view(), stride, 1, nnel, npi,
               c.type);
    }

    void elastic_stiffness() override {
        int32_t idist = 0, stride = 0;
        drocou(c.vcore, v.vdn, 3, idist, nnel, npg);
        FArray<double> d(2200), blocks(2200);
        elastic(1, d, blocks, stride);
        if (infinite) {
            rigisi(c.vke, c.vcore, c.kloce, v.w, v.vdn, v.vdm, v.vdd, blocks.view(), idist, ndle, 3, stride, nnel, npg,
                   rg());
        } else {
            rigiso(c.vke, c.vcore, c.kloce, v.w, v.vdn, v.vdd, blocks.view(), idist, ndle, 3, stride, nnel, npg, asse,
                   rg());
            crm_correction();
        }
        if (icod == 223 && asse.nsym == 0) {
            FArray<double> block;
            VintParts at = v;
            int32_t points = npg;
            stress_rule_points(block, at, points);
            ksigis(c.vke, c.vcore, at.w, at.vn, at.vdn, c.vpts, ndle, 3, 9, 6, nnel, points, 0, 1.0);
        }
        frames(0);
        pack();
    }

    // GDEF tangent (code 22): the elastic moduli, the elastoplastic ones when
    // a point of the element is plastic (its mask in gpla word IE + 6; a
    // model without them keeps the elastic moduli), the stiffness integral,
    // then the geometric stiffness of the stresses.
    void gdef_tangent() {
        refuse();
        int32_t idist = 0, stride = 0;
        drocou(c.vcore, v.vdn, 3, idist, nnel, npg);
        FArray<double> d(2200), blocks(2200);
        d.fill(0.0);
        blocks.fill(0.0);
        elastic(1, d, blocks, stride);
        int32_t mask = gpla.word(c.ie + 6);
        bool plastic = false;
        if (mask != 0) {
            FArray<double> moduli(2200);
            int32_t ld = 0;
            cald2a(c.vprel, c.vpts, c.kprop, mask, moduli.view(), ld, npg, c.vlong, c.ie);
            if (ld == 81) {
                blocks = std::move(moduli);
                stride = ld;
                plastic = true;
            }
        }
        if (gdkf.kf == 1) {
            // The moduli of the current configuration, from the elastic ones
            // the tangent starts from (cald2a's own at a plastic element).
            FArray<double> pointwise(81 * int64_t{std::max(npg, 1)}), eel = blocks;
            int32_t eel_stride = stride;
            if (plastic) {
                int32_t none = 0;
                cald2a(c.vprel, c.vpts, c.kprop, none, eel.view(), eel_stride, npg, c.vlong, c.ie);
            }
            for (int32_t p = 1; p <= npg; ++p)
                for (int32_t k = 1; k <= 81; ++k) pointwise(int64_t(p - 1) * 81 + k) = blocks(int64_t(p - 1) * stride + k);
            push_forward_moduli(pointwise.view(), eel.view(), eel_stride, 3, false, c.ie, npg);
            blocks = std::move(pointwise);
            stride = 81;
        }
        rigiso(c.vke, c.vcore, c.kloce, v.w, v.vdn, v.vdd, blocks.view(), idist, ndle, 3, stride, nnel, npg, asse,
               rg());
        ksigis(c.vke, c.vcore, v.w, v.vn, v.vdn, c.vpts, ndle, 3, 9, 6, nnel, npg, 0, 1.0);
        frames(0);
        pack();
    }

    void tangent() {
        int32_t idist = 0, stride = 0;
        drocou(c.vcore, v.vdn, 3, idist, nnel, npg);
        FArray<double> d(2200), blocks(2200); // zeroed
        if (toolbox_element_path(c.kprop, "ELEM02"))
            toolbox_matrices(1, d, blocks, stride);
        else
            caldp2(c.nodes, c.vprel, c.vcore, v.vn, v.vdn, c.kprop, c.vlong, c.vpts, 1, d.view(), blocks.view(),
                   stride, nnel, ndle, npg, c.type, icod, increment_start_state(c.ie));
        rigiso(c.vke, c.vcore, c.kloce, v.w, v.vdn, v.vdd, blocks.view(), idist, ndle, 3, stride, nnel, npg, asse,
               rg());
        crm_correction();
        frames(0);
        pack();
    }

    void combined(double a, double b) override {
        rgm02(c.kprop, c.kloce, c.nodes, c.vprel, c.vcore, c.vke, c.vint, a, b, c.vlong, c.vpts, nnel, npg, c.nrep,
              c.krep, c.vrep, ndle, icod, c.type);
    }

    // LIMI's penalty matrix with the one tensor of caldv2.
    void penalty_matrix() {
        int32_t idist = 0, stride = 0;
        drocou(c.vcore, v.vdn, 3, idist, nnel, npg);
        FArray<double> tensor(81);
        caldv2(stride, tensor.view());
        rigiso(c.vke, c.vcore, c.kloce, v.w, v.vdn, v.vdd, tensor.view(), idist, ndle, 3, stride, nnel, npg, asse,
               rg());
        frames(0);
        pack();
    }

    void body_forces() {
        foviso(c.vfe, c.vcore, v.w, v.vn, v.vdn, c.vlong, ndle, 3, 3, 0, 0, nnel, npg);
    }

    // Codes 201 and 202: K and F of the option laws, node by node.  The
    // values turn to the global axes first, and F with K to the nodes'
    // frames after, so that F stays K u in the frames.
    void option_matrix() {
        rotate_vdle();
        myele01(c.vke, c.vfe, c.vprel, c.vcore, c.vdle, v.w, v.vdn, nnel, ndle, npg);
        frames(1);
        if (c.nrep != 0) tradep(c.vfe, 3, 3, 1, c.nrep, c.krep, c.vrep);
        pack();
    }

    // Code 702: the nodal stresses of the option laws into vpts, each row
    // turned from the laws' order (xz before yz) to the family's.  The shape
    // work is local: the element's integration block stays intact.
    void option_stresses() {
        rotate_vdle();
        FArray<double> vn(27), vdn(81);
        conmod(c.nodes, c.vcore, c.vpts, c.vdle, vn.view(), vdn.view(), c.vprel, nnel, c.type);
        const int32_t rows = c.type.substr(0, 5) == "MTH20" ? 20 : nnel;
        for (int32_t r = 1; r <= rows; ++r) std::swap(c.vpts(6 * (r - 1) + 5), c.vpts(6 * (r - 1) + 6));
    }

    void run();
};

void Elem02::run() {
    if (first_steps()) return; // integration data, elastic stiffness, pending passes
    switch (icod) {
    case 201:
    case 202: option_matrix(); return;
    case 21:
    case 213: refuse(); tangent(); return;
    case 22: gdef_tangent(); return;
    case 6: k_times_u(); return;
    case 23: refuse(); penalty_matrix(); return;
    case 63:
        refuse();
        penalty_matrix();
        k_times_u();
        return;
    case 3: {
        refuse();
        int32_t idist = 0;
        drocou(c.vcore, v.vdn, 3, idist, nnel, npg);
        FArray<double> rho(1);
        rho(1) = c.vprel(1);
        masiso(c.vke, c.vcore, c.kloce, v.w, v.vn, v.vdn, v.vnn, rho.view(), idist, ndle, 3, 0, 0, nnel, npg);
        frames(0);
        comp(c.vke, ndle);
        return;
    }
    case 24: stiffness_and_mass(); return;
    case 624:
        refuse();
        combined(comat.a, comat.b);
        k_times_u();
        return;
    case 41: damping(); return;
    case 7: {
        // Fresh arrays come zeroed: no clearing of 35 KB per element.
        FArray<double> d(2200), blocks(2200);
        int32_t stride = 0;
        elastic(0, d, blocks, stride);
        rotate_vdle();
        FArray<double> vn(27), vdn(81), vdm(81);
        if (infinite)
            cont2i(c.nodes, c.vcore, c.vpts, c.kprop, c.vdle, vn.view(), vdn.view(), vdm.view(), d.view(), stride,
                   nnel, c.type);
        else
            cont2(c.nodes, c.vcore, c.vpts, c.kprop, c.vdle, vn.view(), vdn.view(), d.view(), stride, nnel, c.type);
        return;
    }
    case 71:
    case 710:
        refuse();
        // The start stresses: those of the last iteration, or above 100
        // those of the increment's start, which the residual of the whole
        // increment starts from (initial stresses that no pass stored
        // included).
        if (icod == 71 || (plas.imet > 100 && bfgs.iter == 1))
            for (int64_t i = 1; i <= 6 * int64_t{pint.npg_max}; ++i) c.vlong(i) = c.vpts(i);
        // Under the tangent method the stresses come from the residual pass:
        // no increment here, or the pass that adds it would count the
        // stresses twice (for good in an element the residual leaves out).
        if (plas.imet == 2) {
            for (int64_t i = 1; i <= 6 * int64_t{pint.npg_max}; ++i) c.vpts(i) = 0.0;
            return;
        }
        point_stresses(false);
        return;
    case 713: refuse(); point_stresses(true); return;
    case 711:
        rotate_vdle();
        defo2i(c.vcore, c.vpts, c.vdle, v.vdn, nnel, npg);
        return;
    case 712: {
        rotate_vdle();
        if (infinite) return;
        FArray<double> vn(27), vdn(81);
        defo2(c.nodes, c.vcore, c.vpts, c.vdle, vn.view(), vdn.view(), nnel, c.type);
        return;
    }
    case 72:
    case 721: {
        refuse();
        FArray<double> vn(27), vdn(81);
        contn2(c.nodes, c.vpts, c.vlong, c.vprel, c.kprop, vn.view(), vdn.view(), nnel, npg, c.type);
        return;
    }
    case 73: {
        refuse();
        FArray<double> vn(27), vdn(81);
        sigin2(c.nodes, c.vpts, c.kprop, vn.view(), vdn.view(), nnel, c.type);
        return;
    }
    case 702: option_stresses(); return;
    case 745: {
        // 6 values per node, at a stride of 12 in the element's results.
        FArray<double> out(162);
        out.fill(0.0);
        contmccb2(c.nodes, c.vcore, out.view(), c.kprop, c.vprel, c.vpree, c.vdle, v.w, v.vn, v.vdn, c.vlong, ndle,
                  nnel, npg, c.type);
        for (int32_t n = 1; n <= nnel; ++n)
            for (int32_t i = 1; i <= 6; ++i) c.vpts(12 * (n - 1) + i) = out(6 * (n - 1) + i);
        return;
    }
    case 746: contgtep2(c.nodes, c.vcore, c.vpts, c.kprop, c.vprel, c.vdle, v.vn, v.vdn, nnel, npg, c.type); return;
    case 772: {
        rotate_vdle();
        FArray<double> vn(27), vdn(81);
        cont2x(c.nodes, c.vcore, c.vpts, c.kprop, c.vprel, c.vdle, vn.view(), vdn.view(), nnel, ndle, c.type);
        return;
    }
    case 8:
        refuse();
        body_forces();
        return;
    case 554: body_forces(); return;
    case 9: refuse(); sigiso(c.vfe, c.vcore, v.w, v.vn, v.vdn, c.vpts, ndle, 3, 0, 6, nnel, npg); return;
    case 91:
        refuse();
        sigiso(c.vfe, c.vcore, v.w, v.vn, v.vdn, c.vpts, ndle, 3, 6, 6, nnel, npg);
        if (c.nrep != 0) tradep(c.vfe, 3, 3, 1, c.nrep, c.krep, c.vrep);
        return;
    case 515:
        refuse();
        rotate_vdle();
        rsvsmx(c.kprop, c.vprel, c.vpts, c.vlong, 3, npg);
        return;
    case 553:
        calfint0102(c.kprop, c.vpree, c.vcore, c.vint, c.vpts, c.vfe, 3, nnel, ndle, npg, c.nrep, c.krep, c.vrep);
        return;
    case 221:
        rotate_vdle();
        rig12x(c.vke, c.vfe, c.vcore, c.vdle, c.kprop, c.vprel, c.vint, 3, nnel, ndle, npg);
        if (c.nrep != 0) {
            frames(1);
            tradep(c.vfe, 3, 3, 1, c.nrep, c.krep, c.vrep);
        }
        pack();
        return;
    case 222:
        ksigma(c.vke, c.vcore, c.kloce, v.w, v.vn, v.vdn, c.vpts, ndle, 3, 9, 6, nnel, npg);
        frames(0);
        comp(c.vke, ndle);
        return;
    default: return; // 621, 56 to 59 and the codes the family does not provide
    }
}

} // namespace

void elem02(ElementCall &c) {
    Elem02 e(c);
    e.run();
}

} // namespace voran
