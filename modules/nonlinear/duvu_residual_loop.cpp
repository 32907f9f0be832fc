// The out-of-balance forces of module DUVU: the residual assembly loop over
// the elements (rsvres) and the residual evaluations of an iteration by the
// rule of the method (calresmcnl) and after the iterations (calres).
#include "modules/nonlinear/duvu.hpp"

#include "families/solids/duvu_element.hpp"
#include "fe/element_passes.hpp"
#include "fe/element_vectors.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/residual_ranges.hpp"
#include "fe/result_loops.hpp"
#include "fe/workfiles.hpp"
#include "kernel/messages.hpp"
#include "laws/classical/classical.hpp"
#include "records/fe.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace voran {

namespace {

// Whether the residual passes leave element e (group g) out: a massive
// element of a group without stiffness, or of a group whose phase has not
// come; never one of material model 25.
bool left_out(int32_t g, const std::string &type) {
    const int32_t imod = model::kprop(int64_t(g - 1) * elem.ncg + 1);
    if (imod == 25) return false;
    const bool without_stiffness =
        type.starts_with("M") && model::vprop(int64_t(g - 1) * (elem.ncm + elem.nprel) + 2) == 0.0;
    if (murta.words(1) == 1) return bfgs.incr < murta.words(g + 1) || without_stiffness;
    return without_stiffness;
}

// What the prescribed degrees of freedom contribute to an element's total
// displacements: the values reached so far, not this increment's share
// (which the iterations after the first no longer carry).
FView<double> prescribed_totals(const ElementPassArrays &a) {
    return a.vdim_total.size() > 0 ? a.vdim_total : a.vdim1;
}

void add(FView<double> to, FView<double> from, int32_t n) {
    for (int32_t i = 1; i <= n; ++i) to(i) += from(i);
}

// The element stress pass of the corrections: the stresses of the
// correction vui added to the element stresses (replacing them at the
// first iteration of a load case whose initial stresses replace them).
void stress_pass(ElementPassArrays &a, FView<double> vui, const Bfgs &counters, const Noli &initial,
                 int32_t icod) {
    const int32_t mode = counters.iter == 1 && initial.initial_stress == 2 ? 0 : 1;
    double work[2] = {0.0, 0.0};
    contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, a.vdim1, model::krepn, model::vrepv, model::kneq, a.kinte, vui, a.vplas, pinl.value,
          a.int_unit, a.kloce, a.vcore, a.vdle, a.vint, a.vcone, a.vnoli, a.vcoel, FView<double>(work, 2), mode,
          icod, a.routine);
}

} // namespace

ElementPlace localise_element(ElementPassArrays &a, int32_t ie, Rgdt &rgdt) {
    assmie.element = ie;
    const int32_t ndim = codl.ndim;
    const std::string &type = model::ktype(ie);
    eletyp.name = type;
    ElementPlace p;
    int32_t prescribed = 0;
    cacore(model::knte, model::kpnte, ie, model::vcorg, a.vcore, ndim, p.nnel);
    rgdt.nnel = p.nnel;
    cacrep(model::knte, model::kpnte, ie, model::krepn, model::vrepv, cond.nrep, ndim, crep.nrepe,
           crep.positions.view(), crep.angles.view());
    caloce(model::knte, model::kpnte, ie, model::kdlnc, model::kneq, a.kloce, prescribed, type, codl.ndln, p.nnel,
           p.ndle);
    rgdt.ndle = p.ndle;
    levint(model::knte, model::kpnte, model::ktype, model::kpgre, ie, model::kprop, a.kinte, a.int_unit, a.vint,
           pint.lpint, p.npi, a.routine);
    pint.npg = p.npi;
    return p;
}

// The total displacements of every element's degrees of freedom follow the
// stored state in vnoli: NNEL x NDIM of a solid element, all the DOFs of an
// element with more per node (the multiphase elements).
int32_t stored_total_count() { return std::max(elem.nnel * codl.ndim, asse.ndle); }

FArray<double> total_displacement_scratch(const ElementPassArrays &a, std::string_view routine) {
    const int32_t ntotal = stored_total_count();
    if (int64_t{pinl.value} + ntotal > a.vnoli.size())
        ertblo(routine, "VNOLI", pinl.value + ntotal, static_cast<int32_t>(a.vnoli.size()));
    return FArray<double>(std::max<int64_t>({int64_t{asse.ndle}, ntotal, 1}));
}

std::vector<double> element_matrix_scratch() {
    return std::vector<double>(std::max<std::size_t>(1458, std::size_t(asse.ndle) * std::size_t(asse.ndle)), 0.0);
}

ElementCall element_with_state(ElementPassArrays &a, int32_t ie, const ElementPlace &place, FView<double> values,
                               FView<double> prescribed, FView<double> vut, FView<double> total, FView<double> vke,
                               bool gather_state) {
    const int32_t nsig = cont.nsig, nstate = pinl.value, ntotal = stored_total_count(), ndle = place.ndle;
    dlelem(a.kloce, values, prescribed, a.vdle, ndle);
    for (int64_t i = 1; i <= total.size(); ++i) total(i) = 0.0;
    dlelem(a.kloce, vut, prescribed_totals(a), total, ndle);
    for (int32_t i = 1; i <= ntotal; ++i) a.vnoli(nstate + i) = total(i);
    if (nstate > 0 && gather_state) lvlong(ie, lvec.npage, nstate, a.vnoli, lvec.lbuf, a.vplas, fvec.unit);
    for (int32_t i = 1; i <= nsig; ++i) a.vcone(i) = a.vcoel(int64_t(ie - 1) * nsig + i);
    for (int32_t i = 1; i <= ndle; ++i) a.vfe(i) = 0.0;
    ElementCall c = group_element_call(model::knte, model::kpnte, model::kprop, model::vprop, ie, model::kpgre(ie));
    c.vcore = a.vcore;
    c.kloce = a.kloce;
    c.vdle = a.vdle;
    c.vke = vke;
    c.vfe = a.vfe;
    c.vint = a.vint;
    c.vpts = a.vcone;
    c.vlong = a.vnoli;
    return c;
}

ElementPassArrays duvu_pass_arrays() {
    using namespace duvu_m;
    ElementPassArrays a;
    a.kinte = kinte2.view();
    a.int_unit = fint.unit2;
    a.vplas = vplas.view();
    a.vcoel = vcoel.view();
    a.vdim1 = vdim1.view();
    a.vdim_total = vdim2.view();
    a.kloce = kloce.view();
    a.vcore = vcore.view();
    a.vfe = vfe.view();
    a.vint = vint.view();
    a.vcone = vcone.view();
    a.vdle = vdle.view();
    a.vnoli = vnoli.view();
    if (vplas_start.allocated()) a.start_states = vplas_start.view();
    if (vcoel_start.allocated()) a.start_stresses = vcoel_start.view();
    if (kstart.allocated()) a.from_start = kstart.view();
    if (vdim1_start.allocated()) a.start_prescribed = vdim1_start.view();
    return a;
}

namespace {

// The values element e takes: the whole increment for an element that
// integrates again from the state its increment started from, else the
// correction.
bool whole_increment_of(const ElementPassArrays &a, int32_t e) {
    return a.whole_increment.size() > 0 && a.from_start.size() >= e && a.from_start(e) == 1;
}
FView<double> values_of(const ElementPassArrays &a, int32_t e, FView<double> correction) {
    return whole_increment_of(a, e) ? a.whole_increment : correction;
}
// The increments of the prescribed values that go with those values.
FView<double> prescribed_of(const ElementPassArrays &a, int32_t e) {
    return whole_increment_of(a, e) && a.start_prescribed.size() > 0 ? a.start_prescribed : a.vdim1;
}

// The residual pass in element ranges (fe/residual_ranges.hpp): the
// element's correction values in vdle and its total displacements after
// its state.
bool duvu_residual_in_ranges(ElementPassArrays &a, FView<double> correction, FView<double> vut, FView<double> vres,
                             Rgdt &rgdt, int64_t vke_size) {
    const int32_t nstate = pinl.value, ntotal = stored_total_count();
    ResidualLoop loop;
    loop.work_arrays_of(a);
    loop.int_unit = a.int_unit;
    loop.vke_size = vke_size;
    if (nstate > 0) loop.states = StateSlices{a.vplas, nstate, lvec.lbuf};
    loop.stress = a.vcoel;
    loop.nstress = cont.nsig;
    loop.icod = rgdt.icod;
    loop.routine = a.routine;
    loop.free = vres;
    loop.left_out = [](int32_t e) { return left_out(model::kpgre(e), model::ktype(e)); };
    loop.on_workers = [&rgdt](int32_t e) {
        return duvu_pass_on_team(model::ktype(e), model::kprop.view().at(int64_t(model::kpgre(e) - 1) * elem.ncg + 1),
                                 rgdt.icod, plas.imet);
    };
    loop.values = [&](RangeWork &w, int32_t e) {
        dlelem(w.kloce.view(), values_of(a, e, correction), prescribed_of(a, e), w.vdle.view(), w.ndle);
        const FView<double> total = w.vlong.view().at(int64_t(nstate) + 1);
        for (int32_t i = 1; i <= ntotal; ++i) total(i) = 0.0;
        dlelem(w.kloce.view(), vut, prescribed_totals(a), total, w.ndle);
    };
    loop.localise = [&](int32_t e) { localise_element(a, e, rgdt); };
    return residual_in_ranges(loop);
}

} // namespace

void rsvres(ElementPassArrays &a, FView<double> correction, FView<double> vut, FView<double> vres,
            int32_t accumulate, Rgdt &rgdt) {
    if (accumulate == 0)
        for (int32_t i = 1; i <= reso.neq; ++i) vres(i) = 0.0;
    const int32_t nelt = elem.nelt, nsig = cont.nsig, nstate = pinl.value;
    FArray<double> total = total_displacement_scratch(a, "RSVRES");
    std::vector<double> scratch = element_matrix_scratch();
    if (duvu_residual_in_ranges(a, correction, vut, vres, rgdt, int64_t(scratch.size()))) return;
    const FView<double> vke(scratch.data(), int64_t(scratch.size()));
    // The solids whose law writes no shared record run on the team; a
    // state kept in pages of a work file stays on this thread.
    ElementPass batch(a.routine == nullptr && lvec.npage <= 1,
                      {a.kloce, a.vcore, a.vdle, vke, a.vfe, a.vint, a.vcone, a.vnoli});
    if (nstate > 0) batch.keep_states_in({a.vplas, nstate, lvec.lbuf});
    // The element's forces, state and stresses, in element order (the
    // staged elements' states stored by the batch when it keeps them).
    const auto store_forces_and_stresses = [&](const ElementCall &c) {
        for (int32_t i = 1; i <= c.idle; ++i)
            if (c.kloce(i) > 0) vres(c.kloce(i)) += c.vfe(i);
        for (int32_t i = 1; i <= nsig; ++i) a.vcoel(int64_t(c.ie - 1) * nsig + i) = c.vpts(i);
    };
    const auto store = [&](const ElementCall &c) {
        store_forces_and_stresses(c);
        if (nstate > 0) evlong(c.ie, nelt, lvec.npage, nstate, c.vlong, lvec.lbuf, a.vplas, fvec.unit);
    };
    const ElementPass::Done staged_store =
        batch.keeps_states() ? ElementPass::Done(store_forces_and_stresses) : ElementPass::Done(store);

    assmie.element = 1;
    for (int32_t ie = 1; ie <= nelt; ++ie) {
        const int32_t g = model::kpgre(ie);
        const std::string &type = model::ktype(ie);
        const bool on_team =
            batch.active() &&
            duvu_pass_on_team(type, model::kprop.view().at(int64_t(g - 1) * elem.ncg + 1), rgdt.icod, plas.imet);
        // An element of this thread comes after the team's before it.
        if (!on_team) batch.flush(staged_store);
        const ElementPlace place = localise_element(a, ie, rgdt);
        if (left_out(g, type)) continue;
        const int32_t ndle = place.ndle;
        ElementCall c = element_with_state(a, ie, place, values_of(a, ie, correction), prescribed_of(a, ie), vut,
                                           total.view(), vke, !(on_team && batch.keeps_states()));
        if (on_team) {
            prepare_call(c, ie, place.nnel, ndle, type, place.npi, rgdt.icod);
            batch.stage(c, a.kinte(2 * int64_t(ie) - 1));
            if (batch.full()) batch.flush(staged_store);
            continue;
        }
        call_element(c, a.routine, ie, place.nnel, ndle, type, place.npi, rgdt.icod);
        store(c);
    }
    batch.flush(staged_store);
}

void renfor(ElementPassArrays &a, FView<double> values, FView<double> vut, Rgdt &rgdt) {
    assmie.element = 1;
    const int32_t nelt = elem.nelt, nsig = cont.nsig, nstate = pinl.value;
    if (nelt < 1) return;
    FArray<double> total = total_displacement_scratch(a, "RENFOR");
    std::vector<double> scratch = element_matrix_scratch();
    const FView<double> vke(scratch.data(), int64_t(scratch.size()));
    for (int32_t ie = 1; ie <= nelt; ++ie) {
        const ElementPlace place = localise_element(a, ie, rgdt);
        ElementCall c = element_with_state(a, ie, place, values, a.vdim1, vut, total.view(), vke);
        call_element(c, a.routine, ie, place.nnel, place.ndle, model::ktype(ie), place.npi, rgdt.icod);
        if (nstate > 0) evlong(ie, nelt, lvec.npage, nstate, a.vnoli, lvec.lbuf, a.vplas, fvec.unit);
        for (int32_t i = 1; i <= nsig; ++i) a.vcoel(int64_t(ie - 1) * nsig + i) = a.vcone(i);
    }
    assmie.element = nelt + 1;
}

void calres(ElementPassArrays &a, IterationVectors &v, int32_t neq, Rgdt &rgdt) {
    const int32_t imet = plas.imet;
    if (imet <= 100)
        rsvres(a, v.vui, v.vut, v.vres, 0, rgdt);
    else
        rsvres(a, v.vuj, v.vut, v.vres, rgdt.icod == 75 ? 1 : 0, rgdt);
    if (imet >= 11 && imet <= 100) {
        for (int32_t k = 1; k <= neq; ++k) v.vup(k) = v.vui2(k);
        rgdt.icod = 50;
        rsvres(a, v.vui, v.vut, v.vui2, 0, rgdt);
    }
    if (rgdt.icod == 52)
        for (int32_t k = 1; k <= neq; ++k) v.vres(k) = v.vpt(k) - v.vres(k) + v.vinit(k);
}

namespace {

void copy_values(FView<double> to, FView<double> from, int64_t n) {
    for (int64_t i = 1; i <= n; ++i) to(i) = from(i);
}

// The element states and stresses the increment starts from: kept at its
// first iteration, put back at every other one for the elements that
// integrate again from them.
void keep_starting_state(ElementPassArrays &a) {
    copy_values(a.start_states, a.vplas, int64_t{elem.nelt} * pinl.value);
    copy_values(a.start_stresses, a.vcoel, int64_t{elem.nelt} * cont.nsig);
    if (a.start_prescribed.size() > 0)
        copy_values(a.start_prescribed, a.vdim1, std::min(a.vdim1.size(), a.start_prescribed.size()));
}

void restore_starting_state(ElementPassArrays &a) {
    const int64_t nstate = pinl.value, nsig = cont.nsig;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (a.from_start(e) != 1) continue;
        for (int64_t i = 1; i <= nstate; ++i) a.vplas((e - 1) * nstate + i) = a.start_states((e - 1) * nstate + i);
        for (int64_t i = 1; i <= nsig; ++i) a.vcoel((e - 1) * nsig + i) = a.start_stresses((e - 1) * nsig + i);
    }
}

} // namespace

void calresmcnl(const Plas &method, const Bfgs &counters, const Noli &initial, int32_t icharnul, int32_t nclnz,
                int32_t neq, Rgdt &rgdt, ElementPassArrays &a, IterationVectors &v) {
    const int32_t imet = method.imet;
    const auto update_displacements = [&] {
        add(v.vut, v.vui, neq);
        add(v.vuj, v.vui, neq);
    };
    const auto pass = [&](int32_t icod, FView<double> correction, FView<double> out) {
        rgdt.icod = icod;
        rsvres(a, correction, v.vut, out, 0, rgdt);
    };
    if (imet == 1) {
        rgdt.icod = 71;
        stress_pass(a, v.vui, counters, initial, 71);
        update_displacements();
        pass(51, v.vui, v.vres);
    } else if (imet == 2) {
        // Every iteration integrates the laws again from the state the
        // increment started from, over the whole displacement increment
        // (its prescribed values included): an iteration that overshoots
        // leaves no plastic strain behind, and the states and stresses of
        // the iterate are those of the increment as it stands.
        const bool from_start = a.start_states.size() > 0 && a.from_start.size() > 0;
        if (from_start && counters.iter > 1) restore_starting_state(a);
        rgdt.icod = 71;
        stress_pass(a, v.vui, counters, initial, 71);
        // The solids' stress pass leaves their start stresses in place.
        if (from_start && counters.iter <= 1) keep_starting_state(a);
        // The total displacements are the start's plus the increment's,
        // vuj, over which the solids integrate: summed correction after
        // correction, the iterates of a nearly singular tangent (a
        // correction of 1e16 and back) rounded the start's total away, and
        // a softening cube printed a lateral displacement of 1.18e-2 where
        // its points had strained by 2.75e-2.
        const bool own_total = v.vut_start.size() >= neq;
        if (own_total && counters.iter <= 1)
            for (int32_t k = 1; k <= neq; ++k) v.vut_start(k) = v.vut(k) - v.vuj(k);
        update_displacements();
        if (own_total)
            for (int32_t k = 1; k <= neq; ++k) v.vut(k) = v.vut_start(k) + v.vuj(k);
        ElementPassArrays increment = a;
        if (from_start) increment.whole_increment = v.vuj;
        // The returns this iteration leaves outside their surface.
        returns_outside = ReturnsOutside{};
        rgdt.icod = 52;
        rsvres(increment, v.vui, v.vut, v.vres, 0, rgdt);
        // The pass gives the internal forces.  The forces of initial
        // stresses balance them out, except after a zero load increment
        // and in a module started from a restart or rebuild file, whose
        // stresses go with the restored loads, already in vpt (vinit then
        // holds only the reference forces).
        v.internal = 0.0;
        for (int32_t k = 1; k <= neq; ++k) v.internal += v.vres(k) * v.vres(k);
        const bool restored = frep.read_unit > 0 || freb.unit > 0;
        const bool with_initial_stresses = !(icharnul == 1 && nclnz == 0) && !restored;
        for (int32_t k = 1; k <= neq; ++k)
            v.vres(k) = v.vpt(k) - v.vres(k) + (with_initial_stresses ? v.vinit(k) : 0.0);
    } else if (imet == 3) {
        pass(53, v.vui, v.vres);
        update_displacements();
    } else if (imet >= 11 && imet <= 13) {
        rgdt.icod = 71;
        stress_pass(a, v.vui, counters, initial, 71);
        accelr(v.vui, v.vui1, v.vfi1, v.vres, v.vui2, v.vup, v.vpt, v.vtrav, neq, v.kj);
        update_displacements();
        pass(51, v.vui, v.vres);
        for (int32_t k = 1; k <= neq; ++k) v.vup(k) = v.vui2(k);
        pass(50, v.vui, v.vui2);
        v.internal = 0.0;
        for (int32_t k = 1; k <= neq; ++k) v.internal += v.vui2(k) * v.vui2(k);
    } else if (imet > 100) {
        // The correction's stresses take the prescribed values at the
        // first iteration only; the whole increment's residual takes them
        // at every one.
        rgdt.icod = 710;
        if (counters.iter > 1) {
            FArray<double> none(std::max<int64_t>(a.vdim1.size(), 1));
            none.fill(0.0);
            ElementPassArrays correction_only = a;
            correction_only.vdim1 = none.view();
            stress_pass(correction_only, v.vui, counters, initial, 710);
        } else {
            stress_pass(a, v.vui, counters, initial, 710);
        }
        // The residual of the whole increment, this iteration's
        // correction included: evaluated over the increment as it stood
        // before, the forces would lag one correction behind.
        update_displacements();
        pass(51, v.vuj, v.vres);
    }
}

} // namespace voran
