// Module MPNL, element vectors of the iterations: forint runs one option
// code over every element and adds the element vectors to a free-equation
// vector, a prescribed-value vector, both or neither; resimp builds the
// out-of-balance vector of an iteration from those passes.
//
// The element unknowns hold three blocks of NDLE values: the increment over
// the sub-step (vui, vdimi), the totals (vut, vdimp) and the correction of
// the current iteration (vdu, vddim).  Every pass writes back each element's
// state (vnl1) and its stress block (vcoel), whatever its mode.
#include "modules/poromechanics/mpnl.hpp"

#include "families/porous/thermo_poro.hpp"
#include "fe/element_passes.hpp"
#include "fe/element_vectors.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/family_routines.hpp"
#include "fe/localisation.hpp"
#include "fe/residual_ranges.hpp"
#include "fe/workfiles.hpp"
#include "modules/poromechanics/mpli.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

namespace voran {

namespace {

// The integration-data set: kinte1 on fint word 1, kinte2 on word 2.
struct IntegrationSet {
    FView<int32_t> kinte;
    Fint record;
};

IntegrationSet integration_set(int32_t set) {
    IntegrationSet s{set == 1 ? mpnl_m::kinte1.view() : mpnl_m::kinte2.view(), fint};
    if (set != 1) s.record.unit = fint.unit2;
    return s;
}

// Element e's coordinates, frames, equations and integration block into
// the pass's arrays and the records; nnel, nd its node and DOF counts, npi
// its number of points.
void localise(const IntegrationSet &s, int32_t e, ElementRoutine routine, int32_t &nnel, int32_t &nd, int32_t &npi) {
    using namespace mpnl_m;
    const std::string &type = model::ktype(e);
    int32_t prescribed = 0;
    assmie.element = e;
    cacore(model::knte, model::kpnte, e, model::vcorg, vcore.view(), codl.ndim, nnel);
    cacrep(model::knte, model::kpnte, e, model::krepn, model::vrepv, cond.nrep, codl.ndim, crep.nrepe,
           crep.positions.view(), crep.angles.view());
    caloce(model::knte, model::kpnte, e, model::kdlnc, model::kneq, kloce.view(), prescribed, type, codl.ndln, nnel,
           nd);
    levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop, s.kinte, s.record.unit,
           vint.view(), pint.lpint, npi, routine);
}

// The three blocks of an element's unknowns: the increment over the
// sub-step, the totals and the correction of the iteration.
void element_unknowns(FView<int32_t> kloce, FView<double> vdle, int32_t nd) {
    using namespace mpnl_m;
    dlelem(kloce, vui.view(), vdimi.view(), vdle, nd);
    dlelem(kloce, vut.view(), model::vdimp.view(), vdle.at(int64_t(nd) + 1), nd);
    dlelem(kloce, vdu.view(), vddim.view(), vdle.at(2 * int64_t(nd) + 1), nd);
}

// The pass in element ranges (fe/residual_ranges.hpp).
bool forint_in_ranges(const IntegrationSet &s, FView<double> free, FView<double> fixed, int32_t mode, int32_t icod,
                      ElementRoutine routine) {
    using namespace mpnl_m;
    ResidualLoop loop;
    loop.kinte = s.kinte;
    loop.int_unit = s.record.unit;
    loop.kloce = kloce.view();
    loop.vcore = vcore.view();
    loop.vdle = vdle.view();
    loop.vfe = vfe.view();
    loop.vint = vint.view();
    loop.vpts = vcone.view();
    loop.vlong = vnoli.view();
    loop.vke_size = vke.size();
    if (vnli.per_element > 0) loop.states = StateSlices{vnl1.view(), int32_t(vnli.per_element), lvec.lbuf};
    loop.stress = vcoel.view();
    loop.nstress = cont.nsig;
    loop.icod = icod;
    loop.routine = routine;
    loop.free = free;
    loop.fixed = fixed;
    loop.to_free = mode == 0 || mode == 1;
    loop.to_fixed = mode == 1 || mode == 2;
    loop.left_out = [](int32_t) { return false; };
    loop.on_workers = [icod](int32_t e) { return mpnl_pass_on_team(model::ktype(e), icod); };
    loop.values = [](RangeWork &w, int32_t) { element_unknowns(w.kloce.view(), w.vdle.view(), w.ndle); };
    loop.localise = [&](int32_t e) {
        int32_t nnel = 0, nd = 0, npi = 0;
        localise(s, e, routine, nnel, nd, npi);
    };
    return residual_in_ranges(loop);
}

} // namespace

void forint(int32_t set, FView<double> free, FView<double> fixed, int32_t mode, int32_t icod,
            ElementRoutine routine) {
    using namespace mpnl_m;
    const int32_t neq = reso.neq, ndlt = codl.ndlt, nelt = elem.nelt;
    const int32_t ncg = elem.ncg, ncm = elem.ncm, nprel = elem.nprel;
    const int64_t c1 = cont.nsig, nv = vnli.per_element;
    if (mode == 0 || mode == 1)
        for (int32_t i = 1; i <= neq; ++i) free(i) = 0.0;
    if (mode == 1 || mode == 2)
        for (int32_t i = 1; i <= ndlt; ++i) fixed(i) = 0.0;
    const IntegrationSet s = integration_set(set);
    if (forint_in_ranges(s, free, fixed, mode, icod, routine)) return;
    // The elements whose routine writes no shared record run on the team; a
    // state kept in pages of a work file stays on this thread.
    ElementPass batch(routine == nullptr && lvec.npage <= 1,
                      {kloce.view(), vcore.view(), vdle.view(), vke.view(), vfe.view(), vint.view(), vcone.view(),
                       vnoli.view()});
    // The element's vector, state and stress block, in element order.
    const auto store = [&](const ElementCall &c) {
        for (int32_t k = 1; k <= c.idle; ++k) {
            const int32_t q = c.kloce(k);
            if (q > 0 && (mode == 0 || mode == 1)) free(q) += c.vfe(k);
            else if (q < 0 && (mode == 1 || mode == 2)) fixed(-int64_t(q)) += c.vfe(k);
        }
        if (nv > 0) evlong(c.ie, nelt, lvec.npage, int32_t(nv), c.vlong, lvec.lbuf, vnl1.view(), fvec.unit);
        for (int64_t k = 1; k <= c1; ++k) vcoel((c.ie - 1) * c1 + k) = c.vpts(k);
    };
    // The integration data in vint may belong to the other set.
    typea.name = std::string(8, ' ');
    for (int32_t e = 1; e <= nelt; ++e) {
        const int32_t g = model::kpgre(e);
        const std::string &type = model::ktype(e);
        const bool on_team = batch.active() && mpnl_pass_on_team(type, icod);
        // An element of this thread comes after the team's before it.
        if (!on_team) batch.flush(store);
        int32_t nnel = 0, nd = 0, npi = 0;
        localise(s, e, routine, nnel, nd, npi);
        element_unknowns(kloce.view(), vdle.view(), nd);
        if (nv > 0) lvlong(e, lvec.npage, int32_t(nv), vnoli.view(), lvec.lbuf, vnl1.view(), fvec.unit);
        for (int64_t k = 1; k <= c1; ++k) vcone(k) = vcoel((e - 1) * c1 + k);
        for (int32_t k = 1; k <= nd; ++k) vfe(k) = 0.0;
        ElementCall c;
        c.kprop = model::kprop.view().at(int64_t(g - 1) * ncg + 1);
        c.nodes = model::knte.view().at(model::kpnte(e));
        const int64_t real_props = int64_t(g - 1) * (ncm + nprel);
        c.vprel = model::vprop.view().at(real_props + 1);
        c.vpree = model::vprop.view().at(real_props + ncm + 1);
        c.vcore = vcore.view();
        c.kloce = kloce.view();
        c.vdle = vdle.view();
        c.vke = vke.view();
        c.vfe = vfe.view();
        c.vint = vint.view();
        c.vpts = vcone.view();
        c.vlong = vnoli.view();
        if (on_team) {
            prepare_call(c, e, nnel, nd, type, npi, icod);
            batch.stage(c, s.kinte(2 * int64_t(e) - 1));
            if (batch.full()) batch.flush(store);
            continue;
        }
        call_element(c, routine, e, nnel, nd, type, npi, icod);
        store(c);
    }
    batch.flush(store);
}

void resimp(int32_t mode, ElementRoutine routine) {
    using namespace mpnl_m;
    const int32_t neq = reso.neq, ndlt = codl.ndlt, ndim = codl.ndim;
    const double theta = pas.theta, dt = pas.dt;
    const int32_t method = meth.code;
    if (method == 0 || method == 1) {
        forint(2, vre.view(), vtrav.view(), mode, 51, routine);
        if (mode >= 1)
            for (int32_t i = 1; i <= ndlt; ++i) vrr(i) += vtrav(i);
        return;
    }
    if (method != 2 && method != 3) return;
    forint(2, vre.view(), vrr.view(), mode, 53, routine);
    forint(1, vtrav.view(), vtrav.view().at(int64_t(ndlt) + 1), mode, 62, routine);
    if (mode >= 1)
        for (int32_t i = 1; i <= ndlt; ++i) vrr(i) += vtrav(int64_t(ndlt) + i);
    if (mode >= 2) return;
    for (int32_t i = 1; i <= neq; ++i) vre(i) += vtrav(i);
    if (cchar.nchar < 1) return;
    if (poids.load_case > 0) {
        mumpli(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
               model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte1.view(), fint,
               vnl1.view(), vnli.per_element, vut.view(), vui.view(), vdimi.view(), vcore.view(), kloce.view(),
               vke.view(), vfe.view(), vint.view(), vnoli.view(), vdle.view(), vtrav.view(), 88, routine);
        for (int32_t i = 1; i <= neq; ++i) vre(i) += vtrav(i);
    }
    // Displacement rows take the load increment of the sub-step, the flow
    // rows the load weighted over it.
    for (int32_t n = 1; n <= codl.nnt; ++n)
        for (int32_t d = model::kdlnc(n) + 1; d <= model::kdlnc(n + 1); ++d) {
            const int32_t q = model::kneq(d);
            if (q <= 0) continue;
            if (d - model::kdlnc(n) <= ndim) vre(q) += vpi(q);
            else vre(q) -= (vpt(q) - (1.0 - theta) * vpi(q)) * dt;
        }
}

} // namespace voran
