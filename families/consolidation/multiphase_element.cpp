// Element routine of the multiphase reinforced-soil families 431 (KB, plane
// and axisymmetric) and 432 (KT, 3D): the soil (the matrix phase, with the
// group's solid law) and a reinforcement phase of parallel inclusions that
// carries an axial force along their direction e, linked by an interaction
// force.  Every node carries the NDIM matrix displacements, then the
// reinforcement displacement r (d = NDIM + 1 per node).
//
//   ICOD               computes
//   1, 11              integration data vint and NPG (always the full rule)
//   2, 21, 6           stiffness (21 the tangent of the matrix law; 6 then
//                      K U); the matrix, the equation numbers and for 6 the
//                      DOF values come back in component order
//   8, 554             body forces on the matrix DOFs
//   9                  forces of the initial stresses of the matrix phase
//   50..54             internal forces: matrix law, reinforcement, interaction
//   55..59             the DOF values turned from the nodes' frames only
//   71, 710, 72, 73    matrix stresses at the points, at the nodes, initial
//   74, 75             constitutive pass of the matrix phase
//   553                internal forces of the stored stresses and forces
//   543, 544, 712      nothing
//   Stresses per point: xx, yy, xy, zz (axisymmetry rr, zz, rz, tt); 3D xx,
//   yy, zz, xy, yz, xz.
//
// The stiffness is K = [KM 0; 0 KR] + sym(KI): KM the solid stiffness of the
// matrix law; KR = int c (e . grad N_m)(e . grad N_n), c = FV E, from the
// solid stiffness routine run with the reinforcement matrix of the points;
// KI = int N^T T N with T = cI v v^T, v = (e, -1).  In plane stress the
// matrix law carries the thickness (real slot NCM + 4) and KR, KI and every
// force of the reinforcement and the interaction are multiplied by it.
#include "families/consolidation/reinforced_soil.hpp"
#include "families/consolidation/reinforced_soil_groups.hpp"
#include "families/solids/solids.hpp"
#include "fe/family_routines.hpp"

#include "families/solids/duvu_element.hpp"
#include "fe/continuum_kernels.hpp"
#include "fe/dense_products.hpp"
#include "fe/elasticity.hpp"
#include "fe/element_helpers.hpp"
#include "fe/element_matrices.hpp"
#include "fe/local_frames.hpp"
#include "fe/recovery.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/lineio.hpp"
#include "kernel/stop.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <string>

namespace voran {

namespace {

constexpr int32_t kMultiphaseKind = 1; // geometry kind of the reinforced-soil library

// Sizes of the material work arrays of cald1, caldp1 (2D) and cald2, caldp2
// (3D).
int64_t material_size(int32_t ndim) { return ndim == 2 ? 256 : 2200; }
int64_t blocks_size(int32_t ndim) { return ndim == 2 ? 25 * 12 : 2200; }

// Restores record nolint when a pass ends.
class NolintScope {
  public:
    explicit NolintScope(int32_t value) : saved_(nolint.icod) { nolint.icod = value; }
    ~NolintScope() { nolint.icod = saved_; }
    NolintScope(const NolintScope &) = delete;
    NolintScope &operator=(const NolintScope &) = delete;

  private:
    int32_t saved_;
};

struct Multiphase {
    ElementCall &c;
    int32_t ndim, icod, nnel, npg, inat, imod, dofs, nm; // nm: the matrix DOFs, NDIM NNEL
    ReinforcedSoilBlocks b;
    VintParts v;

    explicit Multiphase(ElementCall &call)
        : c(call), ndim(codl.ndim), icod(call.icod), nnel(call.inel), npg(call.npi),
          inat(reinforced_soil_inat(call.kprop)), imod(call.kprop(1)), dofs(codl.ndim + 1), nm(codl.ndim * call.inel),
          // The integration set-up (option 1) hands no group reals.
          b(call.vprel.size() > 0 ? reinforced_soil_blocks(call.vprel, "ELM43X") : ReinforcedSoilBlocks{}) {
        v = vint_parts(c.vint, ndim, nnel, npg, false);
    }

    int32_t idle() const { return dofs * nnel; }
    // The second real area of the matrix law: the group's reals from NCM + 4.
    FView<double> second_area() const { return c.vprel.at(elem.ncm + 4); }
    // The factor of the plane-stress thickness, 1 in the other problems.
    double thickness() const { return inat == 3 ? second_area()(1) : 1.0; }

    void integration();
    void stiffness();
    void matrix_phase(FArray<double> &km, int32_t idist) const;
    void material(int32_t mode, FArray<double> &d, FArray<double> &blocks, int32_t &stride, bool tangent) const;
    void solid_stiffness(FArray<double> &k, FView<double> blocks, int32_t idist, int32_t stride) const;
    void crm_correction(FArray<double> &km) const;
    void place(FView<double> part, int32_t first, int32_t order, double factor) const;
    void matrix_vector(FView<double> f) const;
    void split(FArray<double> &dum, FArray<double> &dur) const;
    void residual();
    void stored_forces();
    void point_stresses();
    void point_stress_forces(FView<double> f) const;
    void constitutive_pass();
    [[noreturn]] void refuse() const;
    void run();
};

void Multiphase::integration() {
    NolintScope scope(1);
    // A request of the reduced rule (11) is served with the full rule.
    FArray<double> xi(100), eta(100), zeta(100);
    xi.fill(0.0);
    eta.fill(0.0);
    zeta.fill(0.0);
    if (ndim == 2)
        cpint1(c.nodes, c.npi, c.vint, xi.view(), eta.view(), 1, c.type);
    else
        cpint2(c.nodes, c.npi, c.vint, xi.view(), eta.view(), zeta.view(), 1, c.type);
    npg = c.npi;
    v = vint_parts(c.vint, ndim, nnel, npg, false);
    if (ndim == 2)
        int1(c.nodes, v.w, v.vn, v.vdn, v.vdd, v.vnn, xi.view(), eta.view(), nnel, npg, c.type);
    else
        int222(c.nodes, v.w, v.vn, v.vdn, v.vdd, v.vnn, xi.view(), eta.view(), zeta.view(), nnel, npg, c.type);
}

// The matrix law's material matrices: mode 1 the blocks of the stiffness
// routines, mode 0 the plain matrices.
void Multiphase::material(int32_t mode, FArray<double> &d, FArray<double> &blocks, int32_t &stride,
                          bool tangent) const {
    const FView<double> law = b.law, area = second_area();
    if (toolbox_element_path(c.kprop, "ELM43X")) {
        // The toolbox's matrices of the points (under the tangent method and
        // options 2 and 21 its elastoplastic tangent), 2200 reals each.
        FArray<double> plain(2200), tensor(2200);
        ed0102(area, law, c.vcore, v.vn, c.kprop, c.vlong, mode, plain.view(), tensor.view(), stride, nnel, npg, icod,
               plas.imet);
        d = std::move(plain);
        blocks = std::move(tensor);
        return;
    }
    if (tangent && ndim == 2)
        caldp1(c.nodes, area, law, c.vcore, v.vn, v.vdn, c.kprop, c.vlong, c.vpts, mode, d.view(), blocks.view(),
               stride, nnel, nm, npg, c.type, icod);
    else if (tangent)
        caldp2(c.nodes, law, c.vcore, v.vn, v.vdn, c.kprop, c.vlong, c.vpts, mode, d.view(), blocks.view(), stride,
               nnel, nm, npg, c.type, icod);
    else if (ndim == 2)
        cald1(c.nodes, area(1), law, c.vcore, v.vdn, inat, imod, mode, d.view(), blocks.view(), stride, nnel, nm,
              npg, c.type, icod);
    else
        cald2(c.nodes, law, c.vcore, v.vdn, imod, mode, d.view(), blocks.view(), stride, nnel, nm, npg, c.type, icod);
}

// The solid stiffness of NDIM NNEL DOFs in component order into k, with the
// given material blocks (the caller's equation numbers left alone).
void Multiphase::solid_stiffness(FArray<double> &k, FView<double> blocks, int32_t idist, int32_t stride) const {
    k.allocate(int64_t{nm} * nm);
    k.fill(0.0);
    FArray<int32_t> kloce(nm);
    kloce.fill(0);
    if (inat == 2)
        rigaxi(k.view(), c.vcore, kloce.view(), v.w, v.vn, v.vdn, v.vdd, blocks, idist, nm, stride, nnel, npg, asse,
               icod);
    else
        rigiso(k.view(), c.vcore, kloce.view(), v.w, v.vdn, v.vdd, blocks, idist, nm, ndim, stride, nnel, npg, asse,
               Rgdt{icod, nnel, nm});
}

// The CRM option of DUVU: the stiffness of c^2 rho is taken off.
void Multiphase::crm_correction(FArray<double> &km) const {
    if (repmb.flag != 1) return;
    FArray<double> d(material_size(ndim)), blocks(blocks_size(ndim)), work(int64_t{nm} * nm);
    d.fill(0.0);
    blocks.fill(0.0);
    int32_t stride = 0;
    cali1(repmb.value * repmb.value * b.law(1), inat, d.view(), blocks.view(), stride, ndim, npg);
    rigis2(work.view(), c.vcore, FView<double>(), v.vdn, v.vdd, blocks.view(), nnel, nm, ndim);
    for (int64_t i = 1; i <= int64_t{nm} * nm; ++i) km(i) -= work(i);
}

void Multiphase::matrix_phase(FArray<double> &km, int32_t idist) const {
    int32_t stride = 0;
    FArray<double> d(material_size(ndim)), blocks(blocks_size(ndim));
    d.fill(0.0);
    blocks.fill(0.0);
    // Another module option than 2, 6 and 21 leaves the material at zero.
    if (rgdt.icod == 2 || rgdt.icod == 6 || rgdt.icod == 21) material(1, d, blocks, stride, rgdt.icod == 21);
    solid_stiffness(km, blocks.view(), idist, stride);
    crm_correction(km);
}

// Adds factor x the order x order matrix `part` into rows and columns first
// to first + order - 1 of the element matrix (its upper triangle when the
// assembly is symmetric).
void Multiphase::place(FView<double> part, int32_t first, int32_t order, double factor) const {
    const int32_t n = idle();
    for (int32_t j = 1; j <= order; ++j)
        for (int32_t i = 1; i <= (asse.nsym == 0 ? j : order); ++i)
            c.vke(first - 1 + i + int64_t(first - 2 + j) * n) += factor * part(i + int64_t(j - 1) * order);
}

void Multiphase::stiffness() {
    const int32_t n = idle();
    for (int64_t i = 1; i <= int64_t{n} * n; ++i) c.vke(i) = 0.0;

    // Whether the Jacobian varies over the points, for the solid stiffness.
    int32_t idist = 0;
    drocou(c.vcore, v.vdn, ndim, idist, nnel, npg);
    FArray<double> km;
    matrix_phase(km, idist);
    place(km.view(), 1, nm, 1.0);

    // The reinforcement: the block of the component that carries r (z in
    // axisymmetry) of the solid stiffness of the reinforcement matrices.
    FArray<double> blocks(int64_t{reinforcement_block_size(inat)} * std::max(npg, 1));
    blocks.fill(0.0);
    int32_t stride = 0;
    cld43x(blocks.view(), b, c.vcore, c.vlong, v.vn, inat, stride, ndim, nnel, npg);
    FArray<double> kr;
    solid_stiffness(kr, blocks.view(), idist, stride);
    const int32_t carrier = inat == 2 ? 2 : 1;
    FArray<double> block(int64_t{nnel} * nnel);
    for (int32_t j = 1; j <= nnel; ++j)
        for (int32_t i = 1; i <= nnel; ++i)
            block(i + int64_t(j - 1) * nnel) =
                kr(component_position(carrier, i, nnel) + int64_t(component_position(carrier, j, nnel) - 1) * nm);
    place(block.view(), nm + 1, nnel, thickness());

    // The interaction, symmetrised.
    FArray<double> ki(int64_t{n} * n);
    interaction_stiffness(ki.view(), b, c.vcore, c.vint, c.vlong, inat, ndim, nnel, npg, kMultiphaseKind);
    FArray<double> sym(int64_t{n} * n);
    for (int32_t j = 1; j <= n; ++j)
        for (int32_t i = 1; i <= n; ++i)
            sym(i + int64_t(j - 1) * n) = 0.5 * (ki(i + int64_t(j - 1) * n) + ki(j + int64_t(i - 1) * n));
    place(sym.view(), 1, n, thickness());

    to_component_order(c.kloce, dofs, nnel);
    if (c.nrep != 0) crcopl(c.vke, n, dofs, ndim, c.nrep, c.krep, c.vrep);
    if (asse.nsym == 0) comp(c.vke, n);
}

// The matrix displacements (NDIM a node) and the reinforcement
// displacements (one a node) of the DOF values in node order.
void Multiphase::split(FArray<double> &dum, FArray<double> &dur) const {
    dum.allocate(nm);
    dur.allocate(nnel);
    for (int32_t a = 1; a <= nnel; ++a) {
        for (int32_t k = 1; k <= ndim; ++k) dum(int64_t(a - 1) * ndim + k) = c.vdle(int64_t(a - 1) * dofs + k);
        dur(a) = c.vdle(int64_t(a) * dofs);
    }
}

// f (NDIM a node) onto the matrix DOFs of the element vector, 0 on the
// reinforcement DOFs.
void Multiphase::matrix_vector(FView<double> f) const {
    for (int32_t a = 1; a <= nnel; ++a) {
        for (int32_t k = 1; k <= ndim; ++k) c.vfe(int64_t(a - 1) * dofs + k) = f(int64_t(a - 1) * ndim + k);
        c.vfe(int64_t(a) * dofs) = 0.0;
    }
}

void Multiphase::residual() {
    if (c.nrep != 0) tradep(c.vdle, dofs, ndim, 2, c.nrep, c.krep, c.vrep);
    if (icod >= 55) return;
    FArray<double> dum, dur;
    split(dum, dur);

    // The matrix law on the matrix DOFs alone; the residual loop keeps the
    // element's total DOF values (node order) after its state.
    FArray<double> total(nm);
    for (int32_t a = 1; a <= nnel; ++a)
        for (int32_t k = 1; k <= ndim; ++k)
            total(int64_t(a - 1) * ndim + k) = c.vlong(pinl.value + int64_t(a - 1) * dofs + k);
    if (c.nrep != 0) tradep(total.view(), ndim, ndim, 2, c.nrep, c.krep, c.vrep);
    ElementCall m = c;
    m.vprel = b.law;
    m.vpree = second_area();
    m.vdle = dum.view();
    m.idle = nm;
    FArray<double> fm(nm), fr(nm), fi(idle());
    rsmcnl(m, fm.view(), total.view(), ndim, plas.imet);

    fr.fill(0.0);
    rscasr(c.kprop, thickness(), b.behaviour, b.geometry, c.vcore, c.vint, c.vlong, fr.view(), dur.view(),
           ndim, nnel, nm, npg, icod);
    rscasi(c.kprop, b.geometry, b.interaction, thickness(), c.vcore, c.vint, c.vlong, fi.view(), dum.view(),
           dur.view(), ndim, kMultiphaseKind, nnel, npg, icod);
    matrix_vector(fm.view());
    for (int32_t a = 1; a <= nnel; ++a) c.vfe(int64_t(a) * dofs) = fr(int64_t(a - 1) * ndim + 1);
    for (int32_t i = 1; i <= idle(); ++i) c.vfe(i) += fi(i);
}

void Multiphase::stored_forces() {
    FArray<double> fm(nm), fr(nm), fi(idle());
    calfint0102(c.kprop, second_area(), c.vcore, c.vint, c.vpts, fm.view(), ndim, nnel, nm, npg, c.nrep, c.krep,
                c.vrep);
    fintcasr(c.kprop, thickness(), b.behaviour, b.geometry, c.vcore, c.vint, c.vlong, fr.view(), ndim, nnel,
             nm, npg);
    fintcasi(c.kprop, b.geometry, b.interaction, thickness(), c.vcore, c.vint, c.vlong, fi.view(), ndim,
             kMultiphaseKind, nnel, npg);
    for (int32_t a = 1; a <= nnel; ++a) {
        for (int32_t k = 1; k <= ndim; ++k) c.vfe(int64_t(a - 1) * dofs + k) += fm(int64_t(a - 1) * ndim + k);
        c.vfe(int64_t(a) * dofs) += fr(int64_t(a - 1) * ndim + 1);
    }
    for (int32_t i = 1; i <= idle(); ++i) c.vfe(i) += fi(i);
}

void Multiphase::point_stresses() {
    NolintScope scope(1);
    if (icod == 71) {
        // The stresses of the previous state; this element's count only.
        const int64_t count = 2 * int64_t{ndim} * pint.npg_max;
        for (int64_t i = 1; i <= count; ++i) c.vlong(i) = c.vpts(i);
    }
    FArray<double> dum, dur;
    split(dum, dur);
    FArray<double> d(material_size(ndim)), blocks(blocks_size(ndim));
    d.fill(0.0);
    blocks.fill(0.0);
    int32_t stride = 0, npi = npg;
    material(0, d, blocks, stride, false);
    if (c.nrep != 0) tradep(dum.view(), ndim, ndim, 2, c.nrep, c.krep, c.vrep);
    FArray<double> vn(27), vdn(81);
    if (inat == 1 || inat == 3)
        contrg(c.nodes, c.vcore, c.vpts, c.kprop, dum.view(), vn.view(), vdn.view(), d.view(), stride, 1, nnel, npi,
               c.type);
    else if (inat == 2)
        contga(c.nodes, c.vcore, c.vpts, c.kprop, dum.view(), vn.view(), vdn.view(), d.view(), stride, 1, nnel, npi,
               c.type);
    else
        contg2(c.nodes, c.vcore, c.vpts, c.kprop, dum.view(), vn.view(), vdn.view(), d.view(), stride, 1, nnel, npi,
               c.type);
}

// Minus the integral of B^T sigma0 of the matrix phase (the forces of the
// initial stresses at the points), NDIM a node, times the thickness in plane
// stress.
void Multiphase::point_stress_forces(FView<double> f) const {
    if (ndim == 3)
        sigiso(f, c.vcore, v.w, v.vn, v.vdn, c.vpts, nm, 3, 6, 6, nnel, npg);
    else if (inat == 2)
        sigaxi(f, c.vcore, v.w, v.vn, v.vdn, c.vpts, nm, 2, 4, 4, nnel, npg);
    else
        sigiso(f, c.vcore, v.w, v.vn, v.vdn, c.vpts, nm, 2, 4, 3, nnel, npg);
    for (int32_t i = 1; i <= nm; ++i) f(i) *= thickness();
}

void Multiphase::constitutive_pass() {
    FArray<double> dum, dur;
    split(dum, dur);
    FArray<double> no_total(nm);
    no_total.fill(0.0);
    int32_t nonlinear = 0;
    ctmcnl(c.vcore, c.vpts, c.vlong, dum.view(), no_total.view(), v.w, v.vn, v.vdn, b.law, c.kprop, ndim,
           icod == 74 ? 4 : 1, nnel, npg, icod, plas.imet, nonlinear);
}

void Multiphase::refuse() const {
    const std::string text = "VALEUR DE ICOD NON PREVUE (ELM43x): " + std::to_string(icod);
    wlig("e", text);
    wlig("l", text);
    stop_at_once({});
}

void Multiphase::run() {
    switch (icod) {
    case 1:
    case 11: integration(); return;
    case 2:
    case 21: stiffness(); return;
    case 6:
        stiffness();
        to_component_order(c.vdle, dofs, nnel);
        multke(c.vke, c.vdle, c.vfe, idle());
        return;
    case 7: stop_with_text("ICOD=7 / FAMILLES 431/432 - TIBREX2");
    case 8:
    case 554: {
        // Self weight (554) is the body force on an element vector cleared
        // first; in plane stress the body force of 8 is that of the thickness.
        for (int32_t i = 1; i <= idle(); ++i) c.vfe(i) = 0.0;
        FArray<double> f(nm);
        foviso(f.view(), c.vcore, v.w, v.vn, v.vdn, c.vlong, nm, ndim, ndim, 0, inat == 2 ? 1 : 0, nnel, npg);
        if (icod == 8)
            for (int32_t i = 1; i <= nm; ++i) f(i) *= thickness();
        matrix_vector(f.view());
        return;
    }
    case 9: {
        wlig("e", " PROBLEME / ICOD=9 / ELM43x / ");
        FArray<double> f(nm);
        point_stress_forces(f.view());
        matrix_vector(f.view());
        return;
    }
    case 50: case 51: case 52: case 53: case 54:
    case 55: case 56: case 57: case 58: case 59: residual(); return;
    case 71:
    case 710: point_stresses(); return;
    case 72: {
        NolintScope scope(1);
        FArray<double> vn(27), vdn(81);
        if (ndim == 2)
            contn1(c.nodes, c.vpts, c.vlong, b.law, c.kprop, v.vn, v.vdn, c.vcore, nnel, npg, c.type, icod);
        else
            contn2(c.nodes, c.vpts, c.vlong, b.law, c.kprop, vn.view(), vdn.view(), nnel, npg, c.type);
        return;
    }
    case 73: {
        FArray<double> vn(27), vdn(81);
        if (ndim == 2)
            sigini(c.nodes, c.vpts, FView<double>(), vn.view(), vdn.view(), nnel, c.type);
        else
            sigin2(c.nodes, c.vpts, c.kprop, vn.view(), vdn.view(), nnel, c.type);
        nolint.icod = 0;
        return;
    }
    case 74:
    case 75: constitutive_pass(); return;
    case 553: stored_forces(); return;
    case 543:
    case 544:
    case 712: return;
    default: refuse();
    }
}

} // namespace

void elm43x(ElementCall &c) {
    Multiphase e(c);
    e.run();
}

} // namespace voran
