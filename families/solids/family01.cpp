// Element routine of family 1, the 2D solids (MB...) and their infinite
// elements (MBI...).  It routes each element option code ICOD to the
// element library, the 2D helpers, the non-linear material matrices or the
// module routines, and applies the common steps (local frames, packing, K U).
//
//   ICOD               computes
//   1, 11, 12          integration data vint and NPG
//   2, 6, 223          elastic stiffness (6: then K U; 223: plus geometric)
//                      (the geometric term on the points of the stress rule,
//                      record nolint, where they are not the stiffness rule's)
//   21, 213, 621       tangent stiffness (621: then K U)
//   22, 23, 63         large-displacement tangent, penalty matrix of LIMI
//                      (63: then K U)
//   3, 24, 624, 41     mass, a K + b M (624: then K U), damping
//   7, 71, 710..713    stresses and strains at the nodes or points
//   72, 721, 73        nodal extrapolation, initial stresses at the points
//   8, 554, 9, 91      body forces, forces of initial or point stresses
//   553                internal forces, the integral of B^T sigma
//   50..59, 510..515   residuals of the non-linear modules
//                      (513, 514: early-age point update and forces,
//                      515: creep relaxation of model 55)
//   74, 75, 740, 77..80, 745, 746, 772, 221, 222, 245, 246, 543..546
//                      passes of the non-linear, large-strain, fire and
//                      concrete modules
//   Vectors per node or point: xx, yy, xy, zz.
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
#include "laws/toolbox/toolbox.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <string>

namespace voran {

void notinf(int32_t icod, std::string_view type) {
    if (type.substr(0, 3) == "MBI" || type.substr(0, 3) == "MTI") msgerr("NOTINF", 410, 1, icod);
}

namespace {

struct Elem01 final : SolidElement {
    int32_t inat; // problem kind: 1 plane strain, 2 axisymmetry, 3 plane stress

    explicit Elem01(ElementCall &call) : SolidElement(call, 2, "MBI"), inat(call.kprop(2)) {}

    double thickness() const { return c.vpree(1); }

    void integration() override {
        FArray<double> xi(12), eta(12);
        xi.fill(0.0);
        eta.fill(0.0);
        cpint1(c.nodes, c.npi, c.vint, xi.view(), eta.view(), icod, c.type);
        npg = c.npi;
        v = vint_parts(c.vint, 2, nnel, npg, infinite);
        if (infinite)
            int1i(c.nodes, v.w, v.vn, v.vdn, v.vdm, v.vdd, v.vnn, xi.view(), eta.view(), c.kprop, nnel, npg, c.type);
        else
            int1(c.nodes, v.w, v.vn, v.vdn, v.vdd, v.vnn, xi.view(), eta.view(), nnel, npg, c.type);
    }

    // Elastic material matrices (evaluation flag 1: the expanded blocks).
    // The toolbox's matrices of the points (mode 1 the blocks of the
    // stiffness routines, 0 the plain matrices), 2200 reals each.
    void toolbox_matrices(int32_t mode, FArray<double> &d, FArray<double> &blocks, int32_t &stride) const {
        FArray<double> plain(2200), tensor(2200);
        ed0102(c.vpree, c.vprel, c.vcore, v.vn, c.kprop, c.vlong, mode, plain.view(), tensor.view(), stride, nnel, npg,
               icod, plas.imet);
        d = std::move(plain);
        blocks = std::move(tensor);
    }

    // The group's elastic matrix; model 44's under the non-linear modules'
    // initial-stress iterations takes their matrix's modulus.
    void elastic(int32_t mode, FArray<double> &d, FArray<double> &blocks, int32_t &stride) const {
        if (toolbox_element_path(c.kprop, "ELEM01")) {
            toolbox_matrices(mode, d, blocks, stride);
            return;
        }
        FArray<double> stiffer = iteration_matrix_record(imod, c.vprel);
        const FView<double> law = stiffer.size() > 0 ? stiffer.view() : c.vprel;
        cald1(c.nodes, c.vpree(1), law, c.vcore, v.vdn, inat, imod, mode, d.view(), blocks.view(), stride, nnel,
              ndle, npg, c.type, icod);
    }

    void stiffness(FArray<double> &blocks, int32_t stride, int32_t idist) const {
        if (inat == 1 || inat == 3)
            rigiso(c.vke, c.vcore, c.kloce, v.w, v.vdn, v.vdd, blocks.view(), idist, ndle, 2, stride, nnel, npg, asse,
                   rg());
        else
            rigaxi(c.vke, c.vcore, c.kloce, v.w, v.vn, v.vdn, v.vdd, blocks.view(), idist, ndle, stride, nnel, npg,
                   asse, icod);
    }

    // CRM: the matrix of c^2 rho laid out in the stress components,
    // integrated with one Jacobian, is subtracted from the stiffness.
    void crm_correction() const {
        if (repmb.flag != 1) return;
        FArray<double> d(256), blocks(25 * 12), work(50 * 50);
        d.fill(0.0);
        blocks.fill(0.0);
        work.fill(0.0);
        int32_t stride = 0;
        cali1(repmb.value * repmb.value * c.vprel(1), inat, d.view(), blocks.view(), stride, 2, npg);
        rigis2(work.view(), c.vcore, FView<double>(), v.vdn, v.vdd, blocks.view(), nnel, ndle, 2);
        for (int64_t i = 1; i <= int64_t{ndle} * ndle; ++i) c.vke(i) -= work(i);
    }

    void elastic_stiffness() override {
        int32_t idist = 0, stride = 0;
        drocou(c.vcore, v.vdn, 2, idist, nnel, npg);
        FArray<double> d(256), blocks(25 * 12);
        d.fill(0.0);
        blocks.fill(0.0);
        if (infinite) {
            cald1(c.nodes, c.vpree(1), c.vprel, c.vcore, v.vdn, inat, imod, 1, d.view(), blocks.view(), stride, nnel,
                  ndle, npg, c.type, icod);
            if (inat == 1 || inat == 3)
                rigisi(c.vke, c.vcore, c.kloce, v.w, v.vdn, v.vdm, v.vdd, blocks.view(), idist, ndle, 2, stride, nnel,
                       npg, rg());
        } else {
            elastic(1, d, blocks, stride);
            stiffness(blocks, stride, idist);
            crm_correction();
            if (choc.value == 1) {
                // Shock: the mass is added to the stiffness; a copy of kloce
                // keeps kloce permuted once.
                FArray<double> work(int64_t{ndle} * ndle);
                work.fill(0.0);
                FArray<int32_t> kcopy(ndle);
                for (int32_t i = 1; i <= ndle; ++i) kcopy(i) = c.kloce(i);
                FArray<double> rho(1);
                rho(1) = inat == 3 ? c.vprel(1) * thickness() : c.vprel(1);
                masiso(work.view(), c.vcore, kcopy.view(), v.w, v.vn, v.vdn, v.vnn, rho.view(), idist, ndle, 2, 0,
                       inat == 2 ? 1 : 0, nnel, npg);
                for (int64_t i = 1; i <= int64_t{ndle} * ndle; ++i) c.vke(i) += work(i);
            }
        }
        if (icod == 223 && asse.nsym == 0) {
            FArray<double> block;
            VintParts at = v;
            int32_t points = npg;
            stress_rule_points(block, at, points);
            ksigis(c.vke, c.vcore, at.w, at.vn, at.vdn, c.vpts, ndle, 2, 4, 4, nnel, points, inat, thickness());
        }
        frames(0);
        pack();
    }

    void tangent() {
        int32_t idist = 0, stride = 0;
        drocou(c.vcore, v.vdn, 2, idist, nnel, npg);
        FArray<double> d(256), blocks(25 * 12); // zeroed
        if (toolbox_element_path(c.kprop, "ELEM01"))
            toolbox_matrices(1, d, blocks, stride);
        else
            caldp1(c.nodes, c.vpree, c.vprel, c.vcore, v.vn, v.vdn, c.kprop, c.vlong, c.vpts, 1, d.view(),
                   blocks.view(), stride, nnel, ndle, npg, c.type, icod, increment_start_state(c.ie));
        stiffness(blocks, stride, idist);
        crm_correction();
        frames(0);
        pack();
    }

    // GDEF tangent (code 22): the elastic moduli, the elastoplastic ones when
    // a point of the element is plastic (its mask in gpla word IE + 6), the
    // stiffness integral, then the geometric stiffness of the stresses.
    void gdef_tangent() {
        refuse();
        int32_t idist = 0, stride = 0;
        drocou(c.vcore, v.vdn, 2, idist, nnel, npg);
        FArray<double> d(256), blocks(std::max<int64_t>(25 * 12, 25 * int64_t{npg}));
        d.fill(0.0);
        blocks.fill(0.0);
        elastic(1, d, blocks, stride);
        int32_t mask = gpla.word(c.ie + 6);
        const bool plastic = mask != 0;
        if (plastic) {
            int32_t ld = 0;
            cald1a(blocks.view(), c.vpree, c.vprel, inat, c.kprop, ld, mask, c.vpts, npg);
            stride = ld;
        }
        if (gdkf.kf == 1) {
            // The moduli of the current configuration, from the elastic ones
            // the tangent starts from (cald1a's own at a plastic element).
            const int32_t ld = inat == 2 ? 25 : 16;
            FArray<double> pointwise(int64_t{ld} * std::max(npg, 1)), eel = blocks;
            int32_t eel_stride = stride;
            if (plastic) {
                int32_t none = 0;
                cald1a(eel.view(), c.vpree, c.vprel, inat, c.kprop, eel_stride, none, c.vpts, npg);
            }
            for (int32_t p = 1; p <= npg; ++p)
                for (int32_t k = 1; k <= ld; ++k) pointwise(int64_t(p - 1) * ld + k) = blocks(int64_t(p - 1) * stride + k);
            push_forward_moduli(pointwise.view(), eel.view(), eel_stride, 2, inat == 2, c.ie, npg);
            blocks = std::move(pointwise);
            stride = ld;
        }
        stiffness(blocks, stride, idist);
        ksigis(c.vke, c.vcore, v.w, v.vn, v.vdn, c.vpts, ndle, 2, 4, 4, nnel, npg, inat, thickness());
        frames(0);
        pack();
    }

    // LIMI's penalty matrix: the integral of dN_I/dx_a C(i, a, j, b) dN_J/dx_b
    // with the one tensor of caldv1; in axisymmetry over the volume 2 pi r
    // dA with the hoop rate u_r / r, RO D(u) : D(v) whole (the moduli of
    // the tensor, mu = RO / 2 and lambda, on rr, zz, rz and the hoop).
    void penalty_matrix() {
        int32_t idist = 0, stride = 0;
        drocou(c.vcore, v.vdn, 2, idist, nnel, npg);
        FArray<double> tensor(16);
        caldv1(stride, tensor.view());
        if (inat == 2) {
            const double mu = tensor(4), lambda = tensor(7);
            FArray<double> d(16), blocks(25);
            d.fill(0.0);
            for (int32_t i : {1, 2, 4})
                for (int32_t j : {1, 2, 4}) d(i + 4 * (j - 1)) = lambda + (i == j ? 2.0 * mu : 0.0);
            d(3 + 4 * 2) = mu;
            blocks_2d(d.view(), 4, true, blocks.view());
            rigaxi(c.vke, c.vcore, c.kloce, v.w, v.vn, v.vdn, v.vdd, blocks.view(), idist, ndle, 0, nnel, npg, asse,
                   icod);
        } else {
            rigiso(c.vke, c.vcore, c.kloce, v.w, v.vdn, v.vdd, tensor.view(), idist, ndle, 2, stride, nnel, npg, asse,
                   rg());
        }
        frames(0);
        pack();
    }

    void mass() {
        refuse();
        const double rho0 = inat == 3 ? c.vprel(1) * thickness() : c.vprel(1);
        int32_t idist = 0;
        drocou(c.vcore, v.vdn, 2, idist, nnel, npg);
        FArray<double> rho(1);
        rho(1) = rho0;
        masiso(c.vke, c.vcore, c.kloce, v.w, v.vn, v.vdn, v.vnn, rho.view(), idist, ndle, 2, 0, inat == 2 ? 1 : 0,
               nnel, npg);
        frames(0);
        comp(c.vke, ndle);
    }

    void combined(double a, double b) override {
        rgm01(c.kprop, c.kloce, c.nodes, c.vprel, c.vpree, c.vcore, c.vke, c.vint, a, b, c.vlong, c.vpts, asse, nnel,
              npg, c.nrep, c.krep, c.vrep, icod, c.type);
    }

    void nodal_stresses() {
        FArray<double> d(256), blocks(25 * 12);
        d.fill(0.0);
        blocks.fill(0.0);
        int32_t stride = 0;
        FArray<double> vn(27), vdn(54);
        if (infinite) {
            cald1(c.nodes, c.vpree(1), c.vprel, c.vcore, v.vdn, inat, imod, 0, d.view(), blocks.view(), stride, nnel,
                  ndle, npg, c.type, icod);
            rotate_vdle();
            FArray<double> vdm(54);
            if (inat == 1 || inat == 3)
                contip(c.nodes, c.vcore, c.vpts, c.kprop, c.vdle, vn.view(), vdn.view(), vdm.view(), d.view(), stride,
                       nnel, c.type);
            return;
        }
        elastic(0, d, blocks, stride);
        rotate_vdle();
        if (inat == 1 || inat == 3)
            cont1p(c.nodes, c.vcore, c.vpts, c.kprop, c.vdle, vn.view(), vdn.view(), d.view(), stride, nnel, c.type);
        else
            cont1a(c.nodes, c.vcore, c.vpts, c.kprop, c.vdle, vn.view(), vdn.view(), d.view(), stride, nnel, c.type);
    }

    // Strains (mode 0) or stresses (mode 1) at the integration points.
    void point_values(int32_t mode, bool nonlinear) {
        FArray<double> d(256), blocks(25 * 12), vn(27), vdn(54);
        d.fill(0.0);
        blocks.fill(0.0);
        int32_t stride = 0, npi = npg;
        if (nonlinear)
            caldp1(c.nodes, c.vpree, c.vprel, c.vcore, v.vn, v.vdn, c.kprop, c.vlong, c.vpts, 0, d.view(),
                   blocks.view(), stride, nnel, ndle, npg, c.type, icod);
        else if (mode == 1)
            elastic(0, d, blocks, stride);
        rotate_vdle();
        if (inat == 2)
            contga(c.nodes, c.vcore, c.vpts, c.kprop, c.vdle, vn.view(), vdn.view(), d.view(), stride, mode, nnel, npi,
                   c.type);
        else
            contrg(c.nodes, c.vcore, c.vpts, c.kprop, c.vdle, vn.view(), vdn.view(), d.view(), stride, mode, nnel, npi,
                   c.type);
    }

    // Internal forces of the stresses in vcone: at the nodes (stride 0) or
    // at the points (4).
    void stress_forces(int32_t stride) {
        if (inat == 2)
            sigaxi(c.vfe, c.vcore, v.w, v.vn, v.vdn, c.vpts, ndle, 2, stride, 4, nnel, npg);
        else
            sigiso(c.vfe, c.vcore, v.w, v.vn, v.vdn, c.vpts, ndle, 2, stride, 4, nnel, npg);
        if (inat == 3)
            for (int32_t i = 1; i <= ndle; ++i) c.vfe(i) *= thickness();
    }

    void nodal_strains() {
        rotate_vdle();
        FArray<double> vn(27), vdn(54);
        if (inat == 1 || inat == 3) {
            if (infinite) {
                FArray<double> vdm(54);
                defip(c.nodes, c.vcore, c.vpts, c.kprop, c.vdle, vn.view(), vdn.view(), vdm.view(), nnel, c.type);
            } else
                defo1p(c.nodes, c.vcore, c.vpts, c.vdle, vn.view(), vdn.view(), nnel, c.type);
        } else {
            refuse();
            defo1a(c.nodes, c.vcore, c.vpts, c.vdle, vn.view(), vdn.view(), nnel, c.type);
        }
    }

    void body_forces() {
        foviso(c.vfe, c.vcore, v.w, v.vn, v.vdn, c.vlong, ndle, 2, 2, 0, inat == 2 ? 1 : 0, nnel, npg);
        if (inat == 3)
            for (int32_t i = 1; i <= ndle; ++i) c.vfe(i) *= thickness();
    }

    void run();
};

void Elem01::run() {
    if (first_steps()) return; // integration data, elastic stiffness, pending passes
    switch (icod) {
    case 21:
    case 213: refuse(); tangent(); return;
    case 22: gdef_tangent(); return;
    case 621:
        refuse();
        tangent();
        k_times_u();
        return;
    case 6: k_times_u(); return;
    case 23: refuse(); penalty_matrix(); return;
    case 63:
        refuse();
        penalty_matrix();
        k_times_u();
        return;
    case 3: mass(); return;
    case 24: stiffness_and_mass(); return;
    case 624:
        refuse();
        combined(imod == 66 ? c.vprel(4) : comat.a, imod == 66 ? c.vprel(5) : comat.b);
        k_times_u();
        return;
    case 41: damping(); return;
    case 7: nodal_stresses(); return;
    case 71:
    case 710:
        refuse();
        // The start stresses: those of the last iteration, or above 100
        // those of the increment's start, which the residual of the whole
        // increment starts from (initial stresses that no pass stored
        // included).
        if (icod == 71 || (plas.imet > 100 && bfgs.iter == 1))
            for (int64_t i = 1; i <= 4 * int64_t{pint.npg_max}; ++i) c.vlong(i) = c.vpts(i);
        // Under the tangent method the stresses come from the residual pass:
        // no increment here, or the pass that adds it would count the
        // stresses twice (for good in an element the residual leaves out).
        if (plas.imet == 2) {
            for (int64_t i = 1; i <= 4 * int64_t{pint.npg_max}; ++i) c.vpts(i) = 0.0;
            return;
        }
        point_values(1, false);
        return;
    case 711: refuse(); point_values(0, false); return;
    case 713: refuse(); point_values(1, true); return;
    case 712: nodal_strains(); return;
    case 72:
    case 721:
        refuse();
        contn1(c.nodes, c.vpts, c.vlong, c.vprel, c.kprop, v.vn, v.vdn, c.vcore, nnel, npg, c.type, icod);
        return;
    case 73: {
        refuse();
        FArray<double> vn(27), vdn(54);
        sigini(c.nodes, c.vpts, FView<double>(), vn.view(), vdn.view(), nnel, c.type);
        return;
    }
    case 745: {
        // 4 values per node, at a stride of 8 in the element's results.
        FArray<double> out(36);
        out.fill(0.0);
        contmccb1(c.nodes, c.vcore, out.view(), c.kprop, c.vprel, c.vpree, c.vdle, v.w, v.vn, v.vdn, c.vlong, ndle,
                  nnel, npg, c.type);
        for (int32_t n = 1; n <= std::min(nnel, 9); ++n)
            for (int32_t i = 1; i <= 4; ++i) c.vpts(8 * (n - 1) + i) = out(4 * (n - 1) + i);
        return;
    }
    case 746: contgtep1(c.nodes, c.vcore, c.vpts, c.kprop, c.vprel, c.vdle, v.vn, v.vdn, nnel, npg, c.type); return;
    case 772: {
        rotate_vdle();
        FArray<double> vn(27), vdn(54);
        if (inat == 1)
            cont1xp(c.nodes, c.vcore, c.vpts, c.kprop, c.vprel, c.vdle, vn.view(), vdn.view(), nnel, c.type);
        if (inat == 2)
            cont1xa(c.nodes, c.vcore, c.vpts, c.kprop, c.vprel, c.vdle, vn.view(), vdn.view(), nnel, c.type);
        return;
    }
    case 8: refuse(); body_forces(); return;
    // 554 as 553: a plane-stress slab of its thickness.
    case 554: body_forces(); return;
    case 9: refuse(); stress_forces(0); return;
    case 91:
        refuse();
        stress_forces(4);
        if (c.nrep != 0) tradep(c.vfe, 2, 2, 1, c.nrep, c.krep, c.vrep);
        return;
    case 56:
    case 57:
    case 58:
    case 59: refuse(); rotate_vdle(); return;
    case 515: rsvsmx(c.kprop, c.vprel, c.vpts, c.vlong, 2, npg); return;
    case 553:
        calfint0102(c.kprop, c.vpree, c.vcore, c.vint, c.vpts, c.vfe, 2, nnel, ndle, npg, c.nrep, c.krep, c.vrep);
        return;
    case 221:
        rotate_vdle();
        rig12x(c.vke, c.vfe, c.vcore, c.vdle, c.kprop, c.vprel, c.vint, 2, nnel, ndle, npg);
        if (c.nrep != 0) {
            frames(1);
            tradep(c.vfe, 2, 2, 1, c.nrep, c.krep, c.vrep);
        }
        pack();
        return;
    case 222:
        if (inat == 2)
            ksigax(c.vke, c.vcore, c.kloce, v.w, v.vn, v.vdn, c.vpts, ndle, 4, 4, nnel, npg);
        ksigma(c.vke, c.vcore, c.kloce, v.w, v.vn, v.vdn, c.vpts, ndle, 2, 4, 4, nnel, npg);
        // A plane-stress slab: the thickness, as the elastic stiffness has it.
        if (inat == 3)
            for (int64_t i = 1; i <= int64_t{ndle} * ndle; ++i) c.vke(i) *= thickness();
        frames(0);
        comp(c.vke, ndle);
        return;
    default: return;
    }
}

} // namespace

void elem01(ElementCall &c) {
    Elem01 e(c);
    e.run();
}

} // namespace voran
