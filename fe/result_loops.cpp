// Element result loops.
#include "fe/result_loops.hpp"

#include "fe/element_passes.hpp"
#include "fe/element_vectors.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/residual_ranges.hpp"
#include "fe/result_batches.hpp"
#include "fe/workfiles.hpp"
#include "kernel/messages.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace voran {

namespace {

enum class Loop { Contr, Contrs, Extvnl };

struct LoopArgs {
    FArray<double> &vcorg;
    FArray<int32_t> &knte, &kpnte;
    FArray<std::string> &ktype;
    FArray<int32_t> &kpgre, &kprop;
    FArray<double> &vprop;
    FArray<int32_t> &kdlnc;
    FView<double> vdimp;
    FArray<int32_t> &krepn;
    FArray<double> &vrepv;
    FArray<int32_t> &kneq;
    FView<int32_t> kinte;
    FView<double> u, vplas;
    int32_t nval, int_unit;
    FView<int32_t> kloce;
    FView<double> vcore, vdle, vint, vcone, vnoli, vcoel, aux, vke;
    int32_t mode, icod;
    ElementRoutine routine;
    bool threaded = false; // the elements of ResultBatch side by side
};

bool starts_with(const std::string &s, const char *p) { return s.rfind(p, 0) == 0; }

// The solids (families 1 and 2) read code 77 as the large-displacement
// stress pass, which has its own loop: in these loops 77 is the gradient
// pass of the diffusion modules, to which the solids of a model that mixes
// them with diffusion groups have nothing to give.
bool solid_in_a_gradient_pass(const std::string &type, int32_t icod) {
    if (icod != 77) return false;
    int32_t ifam = 0, ierr = 0;
    family(type, ifam, ierr);
    return ierr == 0 && (ifam == 1 || ifam == 2);
}

// Beams, bars, interfaces, joints and shells keep their own results.
bool structural_type(const std::string &type) {
    for (const char *p : {"PB", "PT", "BB", "BT", "FD", "EJ", "CO"})
        if (starts_with(type, p)) return true;
    return false;
}

// Nine plane-beam values B of an element under LINE less its values A of
// the auxiliary element-load table; L the element length in the x-y plane.
void correct_plane_beam(FView<double> b, FView<double> a, double len) {
    for (int32_t k = 1; k <= 6; ++k) b(k) -= a(k);
    b(7) = (b(1) + b(4)) / 2.0;
    b(8) = b(8) - a(8) + b(2);
    b(9) = b(9) - a(9) + b(3) - len * b(2) / 2.0;
}

// A state pass of contr (rows replaced, mode 0, or added to, mode 1) whose
// every element runs on workers, in element ranges (fe/residual_ranges.hpp):
// each element writes only its own state and row, so no term is kept aside.
// false when the pass is not for ranges: then nothing is done.
bool state_pass_in_ranges(LoopArgs &a, FView<double> one_value, int64_t vke_size) {
    // The ranges localise on the model's mesh.
    if (&a.vcorg != &model::vcorg || &a.knte != &model::knte || &a.kpnte != &model::kpnte ||
        &a.ktype != &model::ktype || &a.kpgre != &model::kpgre || &a.kdlnc != &model::kdlnc ||
        &a.krepn != &model::krepn || &a.vrepv != &model::vrepv || &a.kneq != &model::kneq)
        return false;
    ResidualLoop loop;
    loop.kinte = a.kinte;
    loop.int_unit = a.int_unit;
    loop.kloce = a.kloce;
    loop.vcore = a.vcore;
    loop.vdle = a.vdle;
    loop.vfe = one_value;
    loop.vint = a.vint;
    loop.vpts = a.vcone;
    loop.vlong = a.vnoli;
    loop.vke_size = vke_size;
    loop.kprop = &a.kprop;
    loop.vprop = &a.vprop;
    loop.states = StateSlices{a.vplas, a.nval, lvec.lbuf};
    loop.stress = a.vcoel;
    loop.nstress = cont.nsig;
    loop.adds_stresses = a.mode == 1;
    loop.clears_vector = false;
    loop.icod = a.icod;
    loop.routine = a.routine;
    loop.to_free = false;
    loop.left_out = [&a](int32_t e) {
        const int32_t g = a.kpgre(e), ncg = elem.ncg;
        return (murta.words(1) == 1 && murta.words(g + 1) > bfgs.incr) || a.kprop(int64_t(g - 1) * ncg + ncg - 1) == 0;
    };
    loop.on_workers = [&a](int32_t e) {
        return ElementPass::result_on_workers(a.ktype(e), a.kprop.view().at(int64_t(a.kpgre(e) - 1) * elem.ncg + 1),
                                              a.icod);
    };
    loop.values = [&a](RangeWork &w, int32_t) { dlelem(w.kloce.view(), a.u, a.vdimp, w.vdle.view(), w.ndle); };
    // The loop's localisation of element e and the records it sets.
    loop.localise = [&a](int32_t e) {
        int32_t nnel = 0, ndle = 0, prescribed = 0, npi = 0;
        const std::string &type = a.ktype(e);
        assmie.element = e;
        eletyp.name = type;
        cacore(a.knte, a.kpnte, e, a.vcorg, a.vcore, codl.ndim, nnel);
        cacrep(a.knte, a.kpnte, e, a.krepn, a.vrepv, cond.nrep, codl.ndim, crep.nrepe, crep.positions.view(),
               crep.angles.view());
        caloce(a.knte, a.kpnte, e, a.kdlnc, a.kneq, a.kloce, prescribed, type, codl.ndln, nnel, ndle);
        levint(a.knte, a.kpnte, a.ktype, a.kpgre, e, a.kprop, a.kinte, a.int_unit, a.vint, pint.lpint, npi,
               a.routine);
        rgdt.nnel = nnel;
        rgdt.ndle = ndle;
        pint.npg = npi;
    };
    return residual_in_ranges(loop);
}


void run_loop(LoopArgs &a, Loop kind) {
    const int32_t nelt = elem.nelt, ncg = elem.ncg;
    const int32_t nsig = cont.nsig, ndim = codl.ndim;
    const bool shared_records = kind != Loop::Extvnl;
    if (shared_records) assmie.element = 1;
    std::vector<double> scratch, weights;
    double one_value = 0.0;
    int32_t beam_rank = 0; // rank of the element among the family-3 elements
    const bool beams_corrected = kind != Loop::Extvnl && a.mode == 1 && modex.keyword == "LINE" && sigz.ltable != 0;
    // The element's row from its new values vcone, after its routine; rank:
    // its beam_rank.
    const auto store = [&](int32_t e, const std::string &type, int32_t npi, int32_t nnel, int32_t rank,
                           FView<double> vcore, FView<double> vint, FView<double> vcone) {
        const int64_t row = int64_t(e - 1) * nsig;
        if (kind == Loop::Extvnl || a.mode == 0) {
            for (int32_t i = 1; i <= nsig; ++i) a.vcoel(row + i) = vcone(i);
        } else if (a.mode == 1) {
            if (beams_corrected && starts_with(type, "PB")) {
                const double dx = vcore(1 + ndim) - vcore(1), dy = vcore(2 + ndim) - vcore(2);
                correct_plane_beam(vcone, a.aux.at(int64_t(rank - 1) * 9 + 1), std::sqrt(dx * dx + dy * dy));
            }
            for (int32_t i = 1; i <= nsig; ++i) a.vcoel(row + i) += vcone(i);
        } else if (a.mode == 2) {
            if (kind == Loop::Contr && nsig > 3840) ertblo("CONTR", "SIGMA", nsig, 3840);
            int32_t k = 0;
            if (starts_with(type, "MT") || (kind == Loop::Contrs && starts_with(type, "KT"))) k = 6;
            if (starts_with(type, "MB") || (kind == Loop::Contrs && starts_with(type, "KB"))) k = 4;
            weights.assign(std::max<std::size_t>(std::size_t(nsig), std::size_t(npi) * std::size_t(k)), 0.0);
            for (int32_t i = 1; i <= npi && k > 0; ++i)
                for (int32_t j = 1; j <= k; ++j) {
                    double s = 0.0;
                    for (int32_t l = 1; l <= nnel; ++l)
                        s += a.vcoel(row + int64_t(l - 1) * k + j) * vint(npi + int64_t(i - 1) * nnel + l);
                    weights[std::size_t(i - 1) * k + j - 1] = s;
                }
            for (int32_t m = 1; m <= nsig; ++m) a.vcoel(row + m) = weights[m - 1] + vcone(m);
        }
    };
    // The elements that the batch accepts side by side (the family's own
    // routine, the state slices in memory: each element's slice is its own
    // part of vplas); the other elements in their turn, after the staged ones.
    ResultBatch batch(a.icod,
                      a.threaded && a.routine == nullptr && (a.nval == 0 || lvec.npage <= 1) && kind != Loop::Extvnl,
                      a.kloce.size(), a.vcore.size(), a.vdle.size(), a.vint.size(), a.vcone.size(), a.vnoli.size());
    const auto stored = [&](const ResultBatch::Computed &r) {
        if (a.nval > 0) evlong(r.e, nelt, lvec.npage, a.nval, r.vlong, lvec.lbuf, a.vplas, fvec.unit);
        if (nsig > 0) store(r.e, r.type, r.npi, r.nnel, r.tag, r.vcore, r.vint, r.vcone);
        // The last element leaves its values in the work arrays, as on one
        // thread (every other element's loop steps overwrite them).
        if (r.e == nelt) {
            for (int64_t i = 1; i <= a.vdle.size(); ++i) a.vdle(i) = r.vdle(i);
            for (int32_t i = 1; i <= nsig; ++i) a.vcone(i) = r.vcone(i);
            // Without states too: a routine may write its slice (the
            // consolidation elements their velocities).
            for (int64_t i = 1; i <= a.vnoli.size(); ++i) a.vnoli(i) = r.vlong(i);
        }
    };
    // The result passes of the non-linear modules over the solids (state
    // vectors in memory, the row replaced or added to) side by side: the
    // loop's steps and the gather of the state stay here, in element order,
    // and so do the stores of each element's state and row.
    const bool state_pass = kind == Loop::Contr && a.nval > 0 && a.routine == nullptr && lvec.npage <= 1 &&
                            (a.mode == 0 || a.mode == 1) &&
                            ((a.icod == 71 && plas.imet != 2) || a.icod == 72 || a.icod == 712);
    const std::size_t largest = std::size_t(asse.ndle) * std::size_t(asse.ndle);
    const int64_t pass_vke_size = static_cast<int64_t>(std::max<std::size_t>(1000, largest));
    // The tangent method's stress pass (71) too: a range copies no slot.
    const bool ranged_pass = kind == Loop::Contr && a.nval > 0 && a.routine == nullptr && lvec.npage <= 1 &&
                             (a.mode == 0 || a.mode == 1) && (a.icod == 71 || a.icod == 72 || a.icod == 712);
    if (ranged_pass && state_pass_in_ranges(a, FView<double>(&one_value, 1), pass_vke_size)) {
        if (shared_records) assmie.element = nelt + 1;
        return;
    }
    std::vector<double> pass_scratch(state_pass ? static_cast<std::size_t>(pass_vke_size) : 0);
    const FView<double> pass_vke(pass_scratch.data(), int64_t(pass_scratch.size()));
    ElementPass pass(state_pass, {a.kloce, a.vcore, a.vdle, pass_vke, FView<double>(&one_value, 1), a.vint, a.vcone,
                                  a.vnoli});
    if (state_pass) pass.keep_states_in({a.vplas, a.nval, lvec.lbuf});
    const auto pass_stored = [&](const ElementCall &c) {
        if (!pass.keeps_states()) evlong(c.ie, nelt, lvec.npage, a.nval, c.vlong, lvec.lbuf, a.vplas, fvec.unit);
        // (Solids: no beam rank.)
        if (nsig > 0) store(c.ie, c.type, c.npi, c.inel, 0, c.vcore, a.vint, c.vpts);
    };
    for (int32_t e = 1; e <= nelt; ++e) {
        const int32_t g = a.kpgre(e);
        const std::string &type = a.ktype(e);
        const bool skipped = (murta.words(1) == 1 && murta.words(g + 1) > bfgs.incr) ||
                             a.kprop(int64_t(g - 1) * ncg + ncg - 1) == 0;
        const bool staged =
            pass.active() && !skipped &&
            ElementPass::result_on_team(type, a.kprop.view().at(int64_t(g - 1) * ncg + 1), a.icod, plas.imet);
        // An element of this thread, its loop steps included, comes after
        // the staged ones: the work arrays then hold what one thread leaves.
        // Only one of the two stagings holds elements at a time, so that
        // they are stored in element order.
        if (!staged) pass.flush(pass_stored);
        if (staged) batch.flush(stored);
        if (shared_records) assmie.element = e;
        const int64_t row = int64_t(e - 1) * nsig;
        if (beams_corrected) {
            int32_t ifam = 0, ierr = 0;
            family(type, ifam, ierr);
            if (ierr == 0 && ifam == 3) ++beam_rank;
        }
        if (nsig > 0)
            for (int32_t i = 1; i <= nsig; ++i) a.vcone(i) = a.vcoel(row + i);
        int32_t nnel = 0, ndle = 0, prescribed = 0, npi = 0;
        if (shared_records) eletyp.name = type;
        cacore(a.knte, a.kpnte, e, a.vcorg, a.vcore, ndim, nnel);
        cacrep(a.knte, a.kpnte, e, a.krepn, a.vrepv, cond.nrep, ndim, crep.nrepe, crep.positions.view(),
               crep.angles.view());
        caloce(a.knte, a.kpnte, e, a.kdlnc, a.kneq, a.kloce, prescribed, type, codl.ndln, nnel, ndle);
        dlelem(a.kloce, a.u, a.vdimp, a.vdle, ndle);
        levint(a.knte, a.kpnte, a.ktype, a.kpgre, e, a.kprop, a.kinte, a.int_unit, a.vint, pint.lpint, npi, a.routine);
        if (shared_records) {
            rgdt.nnel = nnel;
            rgdt.ndle = ndle;
        }
        if (kind == Loop::Contr) pint.npg = npi;
        if (a.nval > 0 && !(staged && pass.keeps_states()))
            lvlong(e, lvec.npage, a.nval, a.vnoli, lvec.lbuf, a.vplas, fvec.unit);
        if (murta.words(1) == 1 && murta.words(g + 1) > bfgs.incr) continue;
        if (a.kprop(int64_t(g - 1) * ncg + ncg - 1) == 0) continue;
        if (kind == Loop::Extvnl && structural_type(type)) continue;
        if (solid_in_a_gradient_pass(type, a.icod)) continue;
        {
            ElementCall c = group_element_call(a.knte, a.kpnte, a.kprop, a.vprop, e, g);
            c.vcore = a.vcore;
            c.kloce = a.kloce;
            c.vdle = a.vdle;
            if (staged) {
                c.vke = pass_vke;
                c.vfe = FView<double>(&one_value, 1);
                c.vint = a.vint;
                c.vpts = a.vcone;
                c.vlong = a.vnoli;
                prepare_call(c, e, nnel, ndle, type, npi, a.icod);
                pass.stage(c, a.kinte(2 * int64_t(e) - 1));
                if (pass.full()) pass.flush(pass_stored);
                continue;
            }
            if (batch.active() && batch.accepts(type, c.kprop)) {
                c.vlong = a.vnoli;
                c.ie = e;
                c.type = type;
                // The rank goes with the element: the flush stores it after
                // the loop has counted the beams that follow.
                batch.stage(c, nnel, ndle, npi, a.kinte(2 * int64_t(e) - 1), a.vcore, a.kloce, a.vdle, a.vint,
                            a.vcone, a.vnoli, beam_rank);
                if (batch.full()) batch.flush(stored);
                continue;
            }
            batch.flush(stored);
            if (kind == Loop::Contrs) {
                c.vke = a.vke;
            } else {
                // 1000 reals, more for an element whose full matrix needs it.
                const std::size_t need = std::max<std::size_t>(1000, std::size_t(ndle) * std::size_t(ndle));
                if (scratch.size() < need) scratch.resize(need, 0.0);
                c.vke = FView<double>(scratch.data(), int64_t(scratch.size()));
            }
            c.vfe = FView<double>(&one_value, 1);
            c.vint = a.vint;
            c.vpts = a.vcone;
            c.vlong = a.vnoli;
            call_element(c, a.routine, e, nnel, ndle, type, npi, a.icod);
        }
        if (a.nval > 0) evlong(e, nelt, lvec.npage, a.nval, a.vnoli, lvec.lbuf, a.vplas, fvec.unit);
        if (nsig <= 0) continue;
        store(e, type, npi, nnel, beam_rank, a.vcore, a.vint, a.vcone);
    }
    pass.flush(pass_stored);
    batch.flush(stored);
    if (shared_records) assmie.element = nelt + 1;
}

} // namespace

#define VORAN_LOOP_PARAMS                                                                                     \
    FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,               \
        FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,             \
        FView<double> vdimp, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,                 \
        FView<int32_t> kinte, FView<double> u, FView<double> vplas, int32_t nval, int32_t int_unit,                 \
        FView<int32_t> kloce, FView<double> vcore, FView<double> vdle, FView<double> vint, FView<double> vcone,     \
        FView<double> vnoli, FView<double> vcoel

void contr(VORAN_LOOP_PARAMS, FView<double> aux, int32_t mode, int32_t icod, ElementRoutine routine) {
    LoopArgs a{vcorg, knte,  kpnte, ktype, kpgre, kprop, vprop, kdlnc, vdimp, krepn, vrepv, kneq, kinte,
               u,     vplas, nval,  int_unit, kloce, vcore, vdle, vint, vcone, vnoli, vcoel, aux,  FView<double>(),
               mode,  icod,  routine};
    run_loop(a, Loop::Contr);
}

void contrs(VORAN_LOOP_PARAMS, FView<double> aux, FView<double> vke, int32_t mode, int32_t icod,
            ElementRoutine routine) {
    LoopArgs a{vcorg, knte,  kpnte, ktype, kpgre, kprop, vprop, kdlnc, vdimp, krepn, vrepv, kneq, kinte,
               u,     vplas, nval,  int_unit, kloce, vcore, vdle, vint, vcone, vnoli, vcoel, aux,  vke,
               mode,  icod,  routine};
    run_loop(a, Loop::Contrs);
}

void extvnl(VORAN_LOOP_PARAMS, FView<double> /*unused*/, int32_t icod, ElementRoutine routine) {
    LoopArgs a{vcorg, knte,  kpnte, ktype, kpgre, kprop, vprop, kdlnc, vdimp, krepn, vrepv, kneq, kinte,
               u,     vplas, nval,  int_unit, kloce, vcore, vdle, vint, vcone, vnoli, vcoel, FView<double>(),
               FView<double>(), 0, icod, routine};
    run_loop(a, Loop::Extvnl);
}

void contrpar(VORAN_LOOP_PARAMS, FView<double> aux, int32_t mode, int32_t icod, ElementRoutine routine) {
    LoopArgs a{vcorg, knte,  kpnte, ktype, kpgre, kprop, vprop, kdlnc, vdimp, krepn, vrepv, kneq, kinte,
               u,     vplas, nval,  int_unit, kloce, vcore, vdle, vint, vcone, vnoli, vcoel, aux,  FView<double>(),
               mode,  icod,  routine, true};
    run_loop(a, Loop::Contr);
}

void contrspar(VORAN_LOOP_PARAMS, FView<double> aux, FView<double> vke, int32_t mode, int32_t icod,
               ElementRoutine routine) {
    LoopArgs a{vcorg, knte,  kpnte, ktype, kpgre, kprop, vprop, kdlnc, vdimp, krepn, vrepv, kneq, kinte,
               u,     vplas, nval,  int_unit, kloce, vcore, vdle, vint, vcone, vnoli, vcoel, aux,  vke,
               mode,  icod,  routine, true};
    run_loop(a, Loop::Contrs);
}

#undef VORAN_LOOP_PARAMS

} // namespace voran
