// Assembly and element-result loops of the poromechanics modules.  assmp is
// the skyline assembly of subsystem 4 run over every group with two
// gathered vectors (CoupledLoop); contmp visits every element once for its
// results.
#include "modules/poromechanics/coupled_modules.hpp"

#include "fe/element_vectors.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/result_batches.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/workfiles.hpp"
#include "records/model.hpp"

namespace voran {

// Runs element routines that need two gathered solution pairs, u1 with p1 and u2 with p2. For
// assembly the second pair is wrapped and handed to the general skyline loop. For results the loop
// is written out here: gather an element's data, call its routine or stage it in a batch, then put
// back its state and its row of vres. Sizes and paging come from the global records, which must be
// set beforehand.
void assmp(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
           FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
           FView<double> vdimp, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
           FView<int64_t> kld, FArray<int32_t> &knemm, FView<int32_t> kinte, FView<int32_t> kb, FView<double> vlong,
           int32_t nstate, FView<double> vaux, int32_t naux, FView<double> u1, FView<double> p1, FView<double> u2,
           FView<double> p2, int32_t igather, const Fint &fint_record, int32_t unit, int32_t nb, int32_t bl,
           int32_t rb, int32_t mode, FView<int32_t> kloce, FView<double> vcore, FView<double> vke, FView<double> vfe,
           FView<double> vdle, FView<double> vint, FView<double> velem, FView<double> vnoli, FView<double> d,
           FView<double> s, FView<double> i, FView<double> r, int32_t icod, ElementRoutine routine) {
    // Lives in this stack frame, so the pointer given to assem is good only until that call
    // returns.
    const CoupledLoop coupled{u2, p2};
    assem(vcorg, knte, kpnte, ktype, kpgre, kprop, vprop, kdlnc, vdimp, krepn, vrepv, kneq, kld, knemm, kinte, kb,
          vlong, nstate, vaux, naux, u1, p1, igather, fint_record, unit, nb, bl, rb, mode, kloce, vcore, vke, vfe,
          vdle, vint, velem, vnoli, d, s, i, r, icod, routine, nullptr, &coupled);
}

// The argument order differs from assmp: u2 and p2 come before u1 and p1. As all four have the
// same type, a swap compiles silently.
void contmp(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq, FView<int32_t> kinte,
            const Fint &fint_record, FView<double> vlong, int32_t nstate, FView<double> u2, FView<double> p2,
            FView<double> u1, FView<double> p1, FView<int32_t> kloce, FView<double> vcore, FView<double> vdle,
            FView<double> vint, FView<double> velem, FView<double> vnoli, FView<double> vres, int32_t mode,
            int32_t icod, ElementRoutine routine, bool threaded) {
    const int32_t nelt = elem.nelt, ncg = elem.ncg, ncm = elem.ncm, nprel = elem.nprel;
    const int64_t nsig = cont.nsig;
    typea.name = std::string(8, ' ');
    // The result codes use neither the element matrix nor the vector.
    double unused_ke = 0.0, unused_fe = 0.0;
    // Rows of vres are nsig long: with nsig = 12, element 3 has base 24 and fills 25 to 36. Mode 0
    // replaces the row, mode 1 adds to it, and another mode leaves vres as it was.
    const auto store = [&](int32_t e, FView<double> row) {
        const int64_t base = int64_t(e - 1) * nsig;
        if (mode == 0)
            for (int64_t k = 1; k <= nsig; ++k) vres(base + k) = row(k);
        else if (mode == 1)
            for (int64_t k = 1; k <= nsig; ++k) vres(base + k) += row(k);
    };
    // The elements the batch accepts go side by side (the family's own
    // routine, each element's state slice its own part of vlong); the others
    // in their turn, after the staged ones.
    ResultBatch batch(icod, threaded && routine == nullptr && (nstate == 0 || lvec.npage <= 1), kloce.size(),
                      vcore.size(), vdle.size(), vint.size(), velem.size(), vnoli.size());
    const auto stored = [&](const ResultBatch::Computed &r) {
        if (nstate > 0) evlong(r.e, nelt, lvec.npage, nstate, r.vlong, lvec.lbuf, vlong, fvec.unit);
        store(r.e, r.vcone);
        // The last element leaves its values in the work arrays, as on one
        // thread (every other element's loop steps overwrite them).
        if (r.e == nelt) {
            for (int64_t i = 1; i <= vdle.size(); ++i) vdle(i) = r.vdle(i);
            for (int64_t i = 1; i <= velem.size(); ++i) velem(i) = r.vcone(i);
            if (nstate > 0)
                for (int64_t i = 1; i <= vnoli.size(); ++i) vnoli(i) = r.vlong(i);
        }
    };
    for (int32_t e = 1; e <= nelt; ++e) {
        const int64_t base = int64_t(e - 1) * nsig;
        // The element's present row of vres goes in through velem, which also brings the results
        // back.
        for (int64_t k = 1; k <= nsig; ++k) velem(k) = vres(base + k);
        assmie.element = e;
        const int32_t g = kpgre(e);
        const std::string &type = ktype(e);
        int32_t nnel = 0, ndle = 0, prescribed = 0;
        cacore(knte, kpnte, e, vcorg, vcore, codl.ndim, nnel);
        cacrep(knte, kpnte, e, krepn, vrepv, cond.nrep, codl.ndim, crep.nrepe, crep.positions.view(),
               crep.angles.view());
        caloce(knte, kpnte, e, kdlnc, kneq, kloce, prescribed, type, codl.ndln, nnel, ndle);
        dlelem(kloce, u1, p1, vdle, ndle);
        // The second pair follows the first in vdle: with ndle = 20, u1 and p1 give 1 to 20, u2
        // and p2 give 21 to 40. The array therefore needs 2 * ndle places, and caloce must have
        // set ndle and kloce first.
        dlelem(kloce, u2, p2, vdle.at(int64_t(ndle) + 1), ndle);
        int32_t npi = 0;
        levint(knte, kpnte, ktype, kpgre, e, kprop, kinte, fint_record.unit, vint, pint.lpint, npi, routine);
        if (nstate > 0) lvlong(e, lvec.npage, nstate, vnoli, lvec.lbuf, vlong, fvec.unit);
        ElementCall c;
        c.kprop = kprop.at(int64_t(g - 1) * ncg + 1);
        c.nodes = knte.at(kpnte(e));
        // Each group owns ncm + nprel reals. With ncm = 5 and nprel = 20, group 2 has offset 25:
        // vprel starts at 26 and vpree at 31.
        const int64_t real_props = int64_t(g - 1) * (ncm + nprel);
        c.vprel = vprop.at(real_props + 1);
        c.vpree = vprop.at(real_props + ncm + 1);
        c.vcore = vcore;
        c.kloce = kloce;
        c.vdle = vdle;
        // One-element views, good only for an icod whose routine leaves the matrix and vector
        // alone.
        c.vke = FView<double>(&unused_ke, 1);
        c.vfe = FView<double>(&unused_fe, 1);
        c.vint = vint;
        c.vpts = velem;
        c.vlong = vnoli;
        if (batch.active() && batch.accepts(type, c.kprop)) {
            c.ie = e;
            c.type = type;
            batch.stage(c, nnel, ndle, npi, kinte(2 * int64_t(e) - 1), vcore, kloce, vdle, vint, velem, vnoli, 0);
            if (batch.full()) batch.flush(stored);
            continue;
        }
        // This element's work arrays are already loaded, yet flushing is harmless to them: stored
        // overwrites them only for element nelt, which cannot be among the earlier staged ones.
        batch.flush(stored);
        call_element(c, routine, e, nnel, ndle, type, npi, icod);
        if (nstate > 0) evlong(e, nelt, lvec.npage, nstate, vnoli, lvec.lbuf, vlong, fvec.unit);
        store(e, velem);
    }
    // Elements still staged when the loop ends get their results stored here.
    batch.flush(stored);
}

} // namespace voran
