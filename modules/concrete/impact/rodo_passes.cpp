// RODO's element loops: the initial state `inipl` (option code 740) and
// the residual pass `rsvrci` (codes 510 and 520), one element at a time
// through the module's fixed work arrays.
#include "modules/concrete/impact/rodo.hpp"

#include "fe/element_vectors.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/workfiles.hpp"
#include "records/fe.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

namespace voran {

namespace {

// The element's call over the module's work arrays.
ElementCall rodo_call(int32_t ie) {
    using namespace rodo_m;
    // The fields set below are views on the module's arrays, so what the element writes into vfe,
    // vcone or vnoli is read back there by the passes once the call returns.
    ElementCall c = group_element_call(model::knte, model::kpnte, model::kprop, model::vprop, ie, model::kpgre(ie));
    c.vcore = vcore.view();
    c.kloce = kloce.view();
    c.vdle = vdle.view();
    c.vke = vke.view();
    c.vfe = vfe.view();
    c.vint = vint.view();
    c.vpts = vcone.view();
    c.vlong = vnoli.view();
    return c;
}

// Each element owns a contiguous block of cont.nsig values in vcoel: with nsig = 8, element 3
// takes values 17 to 24. The offset is formed in 64 bits so that a large mesh does not overflow
// it.
void copy_results_in(int32_t ie) {
    const int32_t c1 = cont.nsig;
    for (int32_t i = 1; i <= c1; ++i) rodo_m::vcone(i) = rodo_m::vcoel(int64_t(ie - 1) * c1 + i);
}

} // namespace

// Only the state vectors are stored back here; vcone is loaded for the element's use and vcoel
// stays as it was.
void inipl(FView<int32_t> kinte, int32_t unit) {
    using namespace rodo_m;
    const int32_t nelt = elem.nelt, nstate = pinl.value;
    for (int32_t ie = 1; ie <= nelt; ++ie) {
        provis.element = ie;
        const std::string &type = model::ktype(ie);
        eletyp.name = type;
        copy_results_in(ie);
        int32_t nnel = 0, npi = 0;
        cacore(model::knte, model::kpnte, ie, model::vcorg, vcore.view(), codl.ndim, nnel);
        rgdt.nnel = nnel;
        levint(model::knte, model::kpnte, model::ktype, model::kpgre, ie, model::kprop, kinte, unit, vint.view(),
               pint.lpint, npi);
        const int32_t g = model::kpgre(ie);
        const int64_t base = int64_t(g - 1) * elem.ncg;
        // Both words belong to the element's group: with ncg = 20, group 3 is tested on kprop(41)
        // and kprop(43). An element that fails either test leaves its part of vplas untouched.
        if (model::kprop(base + 1) != 106 || model::kprop(base + 3) != 12) continue;
        lvlong(ie, lvec.npage, nstate, vnoli.view(), lvec.lbuf, vplas.view(), fvec.unit);
        ElementCall c = rodo_call(ie);
        call_element(c, nullptr, ie, nnel, rgdt.ndle, type, npi, 740);
        evlong(ie, nelt, lvec.npage, nstate, vnoli.view(), lvec.lbuf, vplas.view(), fvec.unit);
    }
}

// p.start 0 clears the targets and adds the element forces, 1 adds to what they hold, 2 adds
// nothing and only updates results and states. p.target selects r (0), both r and q (1) or q alone
// (2).
void rsvrci(const RodoResidualPass &p) {
    using namespace rodo_m;
    const int32_t neq = reso.neq, nclt = cond.nclt, nelt = elem.nelt, c1 = cont.nsig, nstate = pinl.value;
    if (p.start == 0) {
        if (p.target == 0 || p.target == 1)
            for (int32_t i = 1; i <= neq; ++i) p.r(i) = 0.0;
        if (p.target == 1 || p.target == 2)
            for (int32_t i = 1; i <= nclt; ++i) p.q(i) = 0.0;
    }
    // The caller must set rgdt.icod before the call, as it picks the work every element does.
    const int32_t icod = rgdt.icod;
    for (int32_t ie = 1; ie <= nelt; ++ie) {
        const std::string &type = model::ktype(ie);
        eletyp.name = type;
        int32_t nnel = 0, ndle = 0, npi = 0, prescribed = 0;
        cacore(model::knte, model::kpnte, ie, model::vcorg, vcore.view(), codl.ndim, nnel);
        rgdt.nnel = nnel;
        cacrep(model::knte, model::kpnte, ie, model::krepn, model::vrepv, cond.nrep, codl.ndim, crep.nrepe,
               crep.positions.view(), crep.angles.view());
        // This sets ndle and kloce, on which the steps below rely.
        caloce(model::knte, model::kpnte, ie, model::kdlnc, model::kneq, kloce.view(), prescribed, type, codl.ndln,
               nnel, ndle);
        rgdt.ndle = ndle;
        levint(model::knte, model::kpnte, model::ktype, model::kpgre, ie, model::kprop, p.kinte, p.unit,
               vint.view(), pint.lpint, npi);
        // vdle holds two element vectors end to end: with ndle = 24, a fills 1 to 24 and b fills
        // 25 to 48.
        dlelem(kloce.view(), p.a, p.pa, vdle.view(), ndle);
        dlelem(kloce.view(), p.b, p.pb, vdle.at(int64_t{ndle} + 1), ndle);
        if (nstate > 0) lvlong(ie, lvec.npage, nstate, vnoli.view(), lvec.lbuf, vplas.view(), fvec.unit);
        copy_results_in(ie);
        // vfe is shared by the elements, so the previous one's forces are cleared first.
        for (int32_t i = 1; i <= ndle; ++i) vfe(i) = 0.0;
        ElementCall c = rodo_call(ie);
        call_element(c, nullptr, ie, nnel, ndle, type, npi, icod);
        if (p.start == 0 || p.start == 1)
            for (int32_t k = 1; k <= ndle; ++k) {
                // A positive kloce is an equation of r, a negative one a prescribed index (-7 adds
                // to q(7)), and zero is dropped.
                const int32_t q = kloce(k);
                if (q > 0 && (p.target == 0 || p.target == 1)) p.r(q) += vfe(k);
                if (q < 0 && (p.target == 1 || p.target == 2)) p.q(-q) += vfe(k);
            }
        // States and results are stored even when no forces are assembled.
        if (nstate > 0) evlong(ie, nelt, lvec.npage, nstate, vnoli.view(), lvec.lbuf, vplas.view(), fvec.unit);
        for (int32_t i = 1; i <= c1; ++i) vcoel(int64_t(ie - 1) * c1 + i) = vcone(i);
    }
}

} // namespace voran
