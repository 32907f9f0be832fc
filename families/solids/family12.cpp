// Element routine and result printer of family 12, the 2D crack-tip
// elements RBT6 and RBQ8.  The matrices come from the generic 2D routines
// of the element library over the family's own integration block
// (family12_shapes.cpp); the Jacobian is always treated as varying between
// points.
//
//   ICOD        computes
//   1, 12       integration data with the 3 x 3 rule (11: 2 x 2) and NPG
//   2, 6        elastic stiffness (6: then K U)
//   21, 621     tangent stiffness (621: then K U)
//   3           consistent mass
//   24, 624     a K + b M with the coefficients of record comat (624: K U)
//   50..53      residual of the non-linear mechanics module
//   54..59      nodal values to the global axes only
//   7           stresses at the nodes (plane strain and plane stress)
//   71, 711     stresses, strains at the integration points
//   72, 73      nodal extrapolation, initial stresses at the points
//   8, 9        body forces, forces of the nodal stresses
//   Vectors per node or point: xx, yy, xy, zz.
#include "families/solids/family12.hpp"
#include "families/nodal_average.hpp"
#include "families/solids/solid_element.hpp"
#include "families/solids/solids.hpp"
#include "fe/family_routines.hpp"

#include "families/solids/duvu_element.hpp"
#include "fe/continuum_kernels.hpp"
#include "fe/elasticity.hpp"
#include "fe/element_helpers.hpp"
#include "fe/element_matrices.hpp"
#include "fe/recovery.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "model/result_print.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <string>

namespace voran {

namespace {

struct Elem12 final : SolidElement {
    int32_t inat; // problem kind: 1 plane strain, 2 axisymmetry, 3 plane stress
    FArray<double> d, blocks, vn, vdn;
    int32_t stride = 0;

    // The family has no infinite elements: a prefix no type name carries.
    explicit Elem12(ElementCall &call)
        : SolidElement(call, 2, "RB?"), inat(call.kprop(2)), d(256), blocks(25 * 12), vn(27), vdn(54) {
        d.fill(0.0);
        blocks.fill(0.0);
        vn.fill(0.0);
        vdn.fill(0.0);
    }

    bool plane() const { return inat == 1 || inat == 3; }
    double thickness() const { return c.vpree(1); }

    void integration() override {
        FArray<double> xi(9), eta(9);
        xi.fill(0.0);
        eta.fill(0.0);
        cpnt12(c.nodes, c.vcore, c.vint, xi.view(), eta.view(), c.npi, c.type, icod);
        npg = c.npi;
        v = vint_parts(c.vint, 2, nnel, npg, false);
        int12(c.nodes, v.w, v.vn, v.vdn, v.vdd, v.vnn, xi.view(), eta.view(), nnel, npg, c.type);
    }

    void elastic(int32_t mode) {
        cald1(c.nodes, thickness(), c.vprel, c.vcore, v.vdn, inat, imod, mode, d.view(), blocks.view(), stride, nnel,
              ndle, npg, c.type, icod);
    }

    // Stiffness from the material blocks, Jacobian point by point.
    void stiffness() {
        if (plane())
            rigiso(c.vke, c.vcore, c.kloce, v.w, v.vdn, v.vdd, blocks.view(), 1, ndle, 2, stride, nnel, npg, asse,
                   rg());
        else
            rigaxi(c.vke, c.vcore, c.kloce, v.w, v.vn, v.vdn, v.vdd, blocks.view(), 1, ndle, stride, nnel, npg, asse,
                   icod);
        frames(0);
        pack();
    }

    void elastic_stiffness() override {
        elastic(1);
        stiffness();
    }

    void tangent() {
        caldp1(c.nodes, c.vpree, c.vprel, c.vcore, v.vn, v.vdn, c.kprop, c.vlong, c.vpts, 1, d.view(), blocks.view(),
               stride, nnel, ndle, npg, c.type, icod);
        stiffness();
    }

    void mass() {
        FArray<double> rho(1);
        rho(1) = inat == 3 ? c.vprel(1) * thickness() : c.vprel(1);
        masiso(c.vke, c.vcore, c.kloce, v.w, v.vn, v.vdn, v.vnn, rho.view(), 1, ndle, 2, 0, plane() ? 0 : 1, nnel,
               npg);
        frames(0);
        comp(c.vke, ndle);
    }

    void combined(double a, double b) override {
        rgm01(c.kprop, c.kloce, c.nodes, c.vprel, c.vpree, c.vcore, c.vke, c.vint, a, b, c.vlong, c.vpts, asse, nnel,
              npg, c.nrep, c.krep, c.vrep, icod, c.type);
    }

    void refuse_axisymmetric() const {
        if (!plane()) stop_at_once({"DEFORMATION AXISYMETRIQUE PAS PREVUE"});
    }

    void nodal_stresses() {
        elastic(0);
        rotate_vdle();
        refuse_axisymmetric();
        // One matrix, the first formed, for every node.
        cont12(c.nodes, c.vcore, c.vpts, c.kprop, c.vdle, vn.view(), vdn.view(), d.view(), 0, nnel, c.type);
    }

    // Strains (mode 0) or stresses (mode 1) at the integration points.
    void point_values(int32_t mode) {
        if (mode == 1) {
            // The former point values are kept in the state slice (as much
            // of them as the caller's slice holds).
            const int64_t n = std::min<int64_t>({36, c.vlong.size(), c.vpts.size()});
            for (int64_t i = 1; i <= n; ++i) c.vlong(i) = c.vpts(i);
            elastic(0);
        }
        rotate_vdle();
        refuse_axisymmetric();
        int32_t npi = npg;
        contrg(c.nodes, c.vcore, c.vpts, c.kprop, c.vdle, vn.view(), vdn.view(), d.view(), stride, mode, nnel, npi,
               c.type);
    }

    void scale_by_thickness() const {
        if (inat == 3)
            for (int32_t i = 1; i <= ndle; ++i) c.vfe(i) *= thickness();
    }

    void run();
};

void Elem12::run() {
    switch (icod) {
    case 1:
    case 11:
    case 12: integration(); return;
    case 2: elastic_stiffness(); return;
    case 6:
        elastic_stiffness();
        k_times_u();
        return;
    case 3: mass(); return;
    case 21: tangent(); return;
    case 621:
        tangent();
        k_times_u();
        return;
    case 24: combined(comat.a, comat.b); return;
    case 624:
        combined(comat.a, comat.b);
        k_times_u();
        return;
    case 50:
    case 51:
    case 52:
    case 53: {
        rotate_vdle();
        FArray<double> total = duvu_total_displacements(c, 2);
        rsmcnl(c, c.vfe, total.view(), 2, plas.imet);
        return;
    }
    case 54:
    case 55:
    case 56:
    case 57:
    case 58:
    case 59: rotate_vdle(); return;
    case 7: nodal_stresses(); return;
    case 71: point_values(1); return;
    case 711: point_values(0); return;
    case 72:
        contn1(c.nodes, c.vpts, c.vlong, c.vprel, c.kprop, v.vn, v.vdn, c.vcore, nnel, npg, c.type, icod);
        return;
    case 73: sigini(c.nodes, c.vpts, FView<double>(), vn.view(), vdn.view(), nnel, c.type); return;
    case 8:
        foviso(c.vfe, c.vcore, v.w, v.vn, v.vdn, c.vlong, ndle, 2, 2, 0, inat == 2 ? 1 : 0, nnel, npg);
        scale_by_thickness();
        return;
    case 9:
        if (inat == 2)
            sigaxi(c.vfe, c.vcore, v.w, v.vn, v.vdn, c.vpts, ndle, 2, 0, 4, nnel, npg);
        else
            sigiso(c.vfe, c.vcore, v.w, v.vn, v.vdn, c.vpts, ndle, 2, 0, 4, nnel, npg);
        scale_by_thickness();
        return;
    default: return;
    }
}

} // namespace

void elem12(ElementCall &c) {
    Elem12 e(c);
    e.run();
}

void impr12(PrinterCall &c) {
    const int32_t nnt = codl.nnt, g = c.g;
    const FArray<int32_t> &knte = *c.knte, &kpnte = *c.kpnte, &kpgre = *c.kpgre;
    FView<double> vnod = c.vnod;
    FView<int32_t> count = c.kcount;

    // The mean over the group's elements that share each node; count flags
    // the nodes to print.
    average_group_at_nodes(c, 4);

    fwrite(esexe.listing_unit,
           "(/,/,/,/,/,5X,'RESULTATS EN CONTRAINTES POUR LES ELEMENTS DU ','GROUPE :',I3,"
           "' (FAMILLE 1 : ELEMENTS BIDIMENSIONNELS.)',/,5X,97('-'))",
           g);
    const int32_t imod = c.kprop(1);
    if (imod <= 9) {
        implin(vnod, count, c.kprop, 4);
    } else if (imod <= 100) {
        FArray<int32_t> kplas(nnt > 0 ? nnt : 1);
        kplas.fill(0);
        implas(vnod, c.vlong, c.nval, count, knte, kpnte, kpgre, c.kprop, kplas.view(), g, 4);
    }
}

} // namespace voran
