// Steps shared by the element routines of the solid families 1 and 2.
#include "families/solids/solid_element.hpp"

#include "families/solids/duvu_element.hpp"
#include "families/solids/early_age.hpp"
#include "families/solids/gtep_solids.hpp"
#include "families/solids/impact_solids.hpp"
#include "families/solids/large_displacement.hpp"
#include "families/solids/mccb_solids.hpp"
#include "families/solids/visco_elastic.hpp"
#include "fe/dense_products.hpp"
#include "fe/element_helpers.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/local_frames.hpp"
#include "fe/shapes/integration.hpp"
#include "records/fe.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <array>
#include <cmath>
#include <vector>

namespace voran {

// Binds to the caller's ElementCall, which must outlive this object, and copies the sizes and the
// option out of it. A later change of call.icod or call.npi therefore does not reach icod or npg
// here.
SolidElement::SolidElement(ElementCall &call, int32_t components, std::string_view infinite_prefix)
    : c(call), ndim(components), icod(call.icod), nnel(call.inel), ndle(call.idle), npg(call.npi), imod(call.kprop(1)),
      infinite(std::string_view(call.type).substr(0, 3) == infinite_prefix) {
    v = vint_parts(c.vint, ndim, nnel, npg, infinite);
}

// Works in place on the call's vdle, so a second call in the same option would rotate the values
// twice. Without local frames it does nothing.
void SolidElement::rotate_vdle() const {
    if (c.nrep != 0) tradep(c.vdle, ndim, ndim, 2, c.nrep, c.krep, c.vrep);
}

void SolidElement::frames(int32_t form) const {
    if (c.nrep != 0) charep(c.vke, ndle, ndim, form, ndim, c.nrep, c.krep, c.vrep);
}

void SolidElement::pack() const {
    if (asse.nsym == 0) comp(c.vke, ndle);
}

// vdle stays regrouped after the call, so code that runs later must not read it node by node.
void SolidElement::k_times_u() const {
    double tmp[81];
    // Example with 4 nodes in 2D: y of node 3 is vdle(6) and goes to tmp[6], that is to position
    // 7, behind the four x values and two y values. The buffer holds 81 terms, enough for 27 nodes
    // with 3 components.
    for (int32_t k = 1; k <= nnel; ++k)
        for (int32_t i = 1; i <= ndim; ++i) tmp[(i - 1) * nnel + k - 1] = c.vdle(ndim * (k - 1) + i);
    for (int32_t j = 1; j <= ndim * nnel; ++j) c.vdle(j) = tmp[j - 1];
    multke(c.vke, c.vdle, c.vfe, ndle);
}

void SolidElement::stiffness_and_mass() {
    refuse();
    // "Not negative" is read from the sign: a module at zero pulsation
    // writes b = -0.0 and wants K, not the group's own coefficients.
    const bool own = !std::signbit(comat.b) && imod == 66;
    // Both coefficients come from the same source, and COMAT is only read here, whereas damping
    // overwrites it for model 66.
    combined(own ? c.vprel(4) : comat.a, own ? c.vprel(5) : comat.b);
}

void SolidElement::damping() {
    refuse();
    if (imod == 66) {
        comat.a = c.vprel(4);
        comat.b = c.vprel(5);
        combined(comat.a, comat.b);
    } else {
        // The length comes from asse.ndle and not from the element's own ndle. The product is
        // formed in 64 bits; for asse.ndle = 81 it clears 13122 terms.
        for (int64_t i = 1; i <= 2 * int64_t{asse.ndle} * asse.ndle; ++i) c.vke(i) = 0.0;
    }
}

// ctmcnl takes a total displacement argument, so a zero vector of nnel * ndim terms is handed
// over. The nonlinear flag is local and is not passed on to the caller.
void SolidElement::constitutive_pass() const {
    FArray<double> no_total(int64_t{nnel} * ndim);
    no_total.fill(0.0);
    int32_t nonlinear = 0;
    ctmcnl(c.vcore, c.vpts, c.vlong, c.vdle, no_total.view(), v.w, v.vn, v.vdn, c.vprel, c.kprop, ndim,
           icod == 74 ? 4 : 1, nnel, npg, icod, plas.imet, nonlinear);
}

// The displacements are rotated first, because the later steps use vdle in the global axes. rsmcnl
// is given vfe itself; the other contributions are computed in work and then added to it.
void SolidElement::residual_pass() const {
    rotate_vdle();
    FArray<double> total = duvu_total_displacements(c, ndim);
    const int32_t imet = plas.imet;
    rsmcnl(c, c.vfe, total.view(), ndim, imet);
    FArray<double> work(ndle);
    const auto add_work = [&] {
        for (int32_t i = 1; i <= ndle; ++i) c.vfe(i) += work(i);
    };
    if (imod == 10000) {
        // One pass for each k up to kprop(13), none when that count is zero. work is cleared each
        // time so that nothing of the previous pass is added again.
        for (int32_t k = 1; k <= c.kprop(13); ++k) {
            work.fill(0.0);
            rscast(c.kprop, c.nodes, c.vprel, c.vpree, c.vcore, c.vint, c.vpts, c.vlong, work.view(), c.vdle, ndim, k,
                   nnel, ndle, npg, c.nrep, c.krep, c.vrep, icod);
            add_work();
        }
    }
    rsgonf(c, work.view(), ndim, imet);
    add_work();
    rsdefi(c, work.view(), ndim, imet);
    add_work();
}

// The caller's block, parts and points are touched only after the last test that can return false.
// On success parts refers to the storage of block, so block must be kept as long as parts is used.
bool SolidElement::stress_rule_points(FArray<double> &block, VintParts &parts, int32_t &points) const {
    if (infinite) return false;
    // These arrays bound the stress rule to 100 points.
    FArray<double> xi(100), eta(100), zeta(100), w(100);
    for (auto *a : {&xi, &eta, &zeta, &w}) a->fill(0.0);
    int32_t n = 0;
    if (ndim == 2)
        cpint1(c.nodes, n, w.view(), xi.view(), eta.view(), nolint.icod, c.type);
    else
        cpint2(c.nodes, n, w.view(), xi.view(), eta.view(), zeta.view(), nolint.icod, c.type);
    // The rules of one shape differ in their number of points.
    if (n == npg || n < 1) return false;
    // The block is sized for the n points of the stress rule, not for npg.
    block = FArray<double>(work_block_length(ndim, nnel, n, false));
    block.fill(0.0);
    parts = vint_parts(block.view(), ndim, nnel, n, false);
    // The weights must be in place before int1 or int222, which receive them through parts.w.
    for (int32_t g = 1; g <= n; ++g) parts.w(g) = w(g);
    if (ndim == 2)
        int1(c.nodes, parts.w, parts.vn, parts.vdn, parts.vdd, parts.vnn, xi.view(), eta.view(), nnel, n, c.type);
    else
        int222(c.nodes, parts.w, parts.vn, parts.vdn, parts.vdd, parts.vnn, xi.view(), eta.view(), zeta.view(), nnel,
               n, c.type);
    points = n;
    return true;
}

// Tests the option against each group in turn. False means that the caller still has work to do,
// either because no group matched or because only the stiffness was prepared.
bool SolidElement::first_steps() {
    if (icod == 1 || icod == 11 || icod == 12) {
        integration();
        return true;
    }
    if (icod == 2 || icod == 6 || icod == 223) {
        elastic_stiffness();
        // Options 6 and 223 match none of the tests below, so they reach the final return false
        // with the elastic stiffness already formed.
        if (icod == 2) return true;
    }
    if (icod == 74 || icod == 75) {
        refuse();
        constitutive_pass();
        return true;
    }
    if (icod >= 50 && icod <= 54) {
        refuse();
        residual_pass();
        return true;
    }
    if (icod == 55) {
        refuse();
        rsvisc(c, ndim);
        return true;
    }
    if (icod == 740) {
        // RODO's initial state: the points under the element's own values
        // with a zero correction.
        refuse();
        // Stands in for the correction; 81 terms cover 27 nodes with 3 components.
        std::array<double, 81> zeros{};
        ctmcci(c.vcore, c.vpts, c.vlong, c.vdle, FView<double>(zeros.data(), 81), v.vn, v.vdn, c.vprel, c.kprop,
               ndim, 4, nnel, npg);
        return true;
    }
    if (icod == 510 || icod == 520) {
        refuse();
        // vdle holds two displacement blocks of ndle terms here, and both need the rotation. With
        // ndle = 24 the second one starts at term 25.
        if (c.nrep != 0) {
            tradep(c.vdle, ndim, ndim, 2, c.nrep, c.krep, c.vrep);
            tradep(c.vdle.at(int64_t{ndle} + 1), ndim, ndim, 2, c.nrep, c.krep, c.vrep);
        }
        rsmcci(c, ndim);
        return true;
    }
    if (icod == 513 || icod == 514) {
        refuse();
        rotate_vdle();
        rsmexo(c, ndim);
        return true;
    }
    if (icod == 246 || icod == 546) {
        // The large-strain tangent and internal forces, from the initial
        // coordinates and the total displacements in vdle; no local frames
        // (refused by the module before its first step).
        assert_(c.nrep == 0, "RIGGTEP : reperes locaux non traites");
        // The matrix is packed only after riggtep has formed it, and no call to frames is needed
        // as local frames are excluded above.
        riggtep(c.vke, c.vfe, c.vcore, c.vdle, c.kprop, c.vprel, c.vint, ndim, nnel, npg);
        pack();
        return true;
    }
    if (icod == 245 || icod == 545) {
        // The tangent and internal forces of module MCCB, from the gathered
        // blocks in vdle and the point states in vlong; no local frames
        // (refused by the module before its first step).
        assert_(c.nrep == 0, "RIGMCCB : reperes locaux non traites");
        rigmccb(c.vke, c.vfe, c.vcore, c.vdle, c.kprop, c.vprel, c.vpree, c.vint, ndle, c.vlong, ndim, nnel, npg);
        pack();
        return true;
    }
    if (icod >= 77 && icod <= 80) { // GDEF stress pass (77 + KF)
        // The displacements come in the nodes' frames.
        rotate_vdle();
        // Only fills an argument of contgd; its value is not used afterwards.
        int32_t mask = 0;
        contgd(c.vcore, c.vpts, c.vlong, c.kprop, c.vdle, v.vn, v.vdn, c.vprel, ndim, mask, c.ie, nnel, npg, ndle,
               icod);
        return true;
    }
    if (icod == 543 || icod == 544) {
        // DUVU's inclusion stresses out of the element stresses before an
        // increment's iterations, back in after them.
        refuse();
        rnfelm(c.kprop, c.vprel, c.vcore, c.vint, c.vpts, c.vlong, ndim, nnel, npg, icod);
        return true;
    }
    return false;
}

// Marks the nodes that carry a local frame, then goes through the elements of families 1 and 2 and
// refuses a group that uses a marked node. Without local frames it returns at once.
void refuse_framed_solid_groups(std::string_view routine) {
    if (cond.nrep <= 0) return;
    // Indexed by node number from 1, hence the extra entry. The maximum with 0 keeps a negative
    // nnt from turning into a huge unsigned size.
    std::vector<char> framed(static_cast<std::size_t>(std::max(codl.nnt, 0)) + 1, 0);
    for (int32_t k = 1; k <= cond.nrep; ++k) {
        const int32_t n = model::krepn(k);
        if (n >= 1 && n <= codl.nnt) framed[static_cast<std::size_t>(n)] = 1;
    }
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t g = model::kpgre(e);
        // Picks word ncg - 1 of group g in the table of all groups: with ncg = 50 and g = 3 this
        // is word 149. Groups where it is zero are not examined.
        if (model::kprop(int64_t(g - 1) * elem.ncg + elem.ncg - 1) == 0) continue;
        int32_t ifam = 0, ierr = 0;
        family(model::ktype(e), ifam, ierr);
        // An element type that family does not recognise is passed over here, not reported.
        if (ierr != 0 || (ifam != 1 && ifam != 2)) continue;
        // The nodes of element e end just before those of e + 1, so kpnte needs an entry for nelt
        // + 1.
        for (int32_t s = model::kpnte(e); s < model::kpnte(e + 1); ++s) {
            const int32_t n = model::knte(s);
            if (n >= 1 && n <= codl.nnt && framed[static_cast<std::size_t>(n)] != 0)
                refuse_group_value(routine, g, "REP (NOEUD)", n);
        }
    }
}

} // namespace voran
