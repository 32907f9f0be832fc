// Shell result loop.
#include "fe/shell_result_loop.hpp"

#include "fe/element_vectors.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/recovery.hpp"
#include "fe/result_batches.hpp"
#include "fe/workfiles.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"

#include <algorithm>
#include <vector>

namespace voran {

namespace {

// Searching backwards from position 0 can only match at the start, so this is a prefix test: "CO"
// followed by blanks or by any suffix is accepted.
bool is_co(const std::string &t) { return t.rfind("CO", 0) == 0; }
bool is_cm(const std::string &t) { return t.rfind("CM", 0) == 0; }

// Adds `delta` to the marked word of every shell group, found from the
// group's first element.
void mark_shell_groups(const std::vector<int32_t> &first, FArray<std::string> &ktype, FArray<int32_t> &kprop,
                       int32_t delta) {
    // Each group owns ncg consecutive words of kprop, so group g starts after word (g - 1) * ncg.
    // A group without elements has first = 0 and is left unmarked.
    const int32_t ncg = elem.ncg;
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        const int32_t e = first[std::size_t(g)];
        if (e == 0) continue;
        const std::string &t = ktype(e);
        const int64_t base = int64_t(g - 1) * ncg;
        // A "CO" group takes the mark on word 2, or on word 3 when its word 1 is 2; a "CM" group
        // takes it on word 3. Word 1 itself is never changed, so a second call with the opposite
        // delta finds the same word and restores it.
        if (is_co(t))
            kprop(base + (kprop(base + 1) == 2 ? 3 : 2)) += delta;
        else if (is_cm(t))
            kprop(base + 3) += delta;
    }
}

// Marks the shell groups, walks the elements in order, computes each shell directly or through the
// batch, then removes the marks and rearranges the results. The marks are on kprop for the whole
// loop, so an early return added between the two mark_shell_groups calls would leave them there.
void shell_pass(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
                FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
                FView<double> vdimp, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
                FView<int32_t> kint, FView<double> u, FView<double> vplas, int32_t nval, int32_t int_unit,
                FView<int32_t> kloce, FView<double> vcore, FView<double> vdle, FView<double> vint, FView<double> ve,
                FView<double> vnoli, FView<double> res, int32_t store, const Rgdt &rgdt_rec, ElementRoutine routine,
                bool threaded) {
    typea.name = std::string(8, ' ');
    const int32_t nelt = elem.nelt, ncg = elem.ncg, ncm = elem.ncm, nprel = elem.nprel;
    const int32_t nres = cont.nsig, ndim = codl.ndim;
    bool shells = false;
    // Without a shell the pass ends here, before any group is marked or any result touched.
    for (int32_t e = 1; e <= nelt && !shells; ++e) shells = is_co(ktype(e)) || is_cm(ktype(e));
    if (!shells) return;
    // The first (lowest-numbered) element of each group, in one pass.
    std::vector<int32_t> first(std::size_t(std::max(elem.ngrpe, 0)) + 1, 0);
    // Going downwards lets the lowest number win: if group 2 holds elements 4 and 7, 7 is written
    // first and 4 replaces it. Group numbers outside 1..ngrpe are ignored.
    for (int32_t e = nelt; e >= 1; --e) {
        const int32_t g = kpgre(e);
        if (g >= 1 && g <= elem.ngrpe) first[std::size_t(g)] = e;
    }
    mark_shell_groups(first, ktype, kprop, 25);

    const std::string &module = modex.keyword;
    const bool own_shell_results = module == "DUVU" || module == "RODO" || module == "TCNL";
    bool skipped = false;
    std::vector<double> scratch(1000, 0.0);
    double one_value = 0.0;
    // Writes one element's row of res. With nres = 6, element 3 has slot 12 and fills res(13) to
    // res(18).
    const auto stored_row = [&](int32_t e, FView<double> values) {
        const int64_t slot = int64_t(e - 1) * nres;
        if (store == 0)
            for (int32_t i = 1; i <= nres; ++i) res(slot + i) = values(i);
        else if (store == 1)
            for (int32_t i = 1; i <= nres; ++i) res(slot + i) += values(i);
    };
    // The shells whose routine writes no shared record side by side (the
    // family's own routine, the state slices in memory), stored in element
    // order; the others in their turn, after the staged ones.
    ResultBatch batch(rgdt_rec.icod, threaded && routine == nullptr && (nval == 0 || lvec.npage <= 1),
                      kloce.size(), vcore.size(), vdle.size(), vint.size(), ve.size(), vnoli.size());
    // The last shell leaves its values in the work arrays, as on one thread
    // (a later element's loop steps overwrite only its row of ve): the
    // flush after the loop puts them back.
    int32_t last_shell = 0;
    // Stays false during the loop, because a flush there can run when the work arrays already hold
    // the data gathered for the current element, which must not be overwritten.
    bool after_loop = false;
    const auto stored = [&](const ResultBatch::Computed &r) {
        if (nval > 0) evlong(r.e, nelt, lvec.npage, nval, r.vlong, lvec.lbuf, vplas, fvec.unit);
        stored_row(r.e, r.vcone);
        if (after_loop && r.e == last_shell) {
            for (int64_t i = 1; i <= vdle.size(); ++i) vdle(i) = r.vdle(i);
            // ve is put back only when the last shell is also the last element; otherwise a later
            // element has reloaded these entries from its own row of res.
            if (r.e == nelt)
                for (int32_t i = 1; i <= nres; ++i) ve(i) = r.vcone(i);
            if (nval > 0)
                for (int64_t i = 1; i <= vnoli.size(); ++i) vnoli(i) = r.vlong(i);
        }
    };
    for (int32_t e = 1; e <= nelt; ++e) {
        const int64_t slot = int64_t(e - 1) * nres;
        // The element's present results are loaded first: ve goes to the routine as vpts, and the
        // same array is read back by stored_row after a direct call.
        for (int32_t i = 1; i <= nres; ++i) ve(i) = res(slot + i);
        const int32_t g = kpgre(e);
        const std::string &type = ktype(e);
        // Word 1 never carries the mark, so its value can be compared with 2 while the pass is
        // running.
        const int32_t w1 = kprop(int64_t(g - 1) * ncg + 1);
        const bool shell = is_co(type) || is_cm(type);
        int32_t nnel = 0, ndle = 0, prescribed = 0, npi = 0;
        if (shell) {
            cacore(knte, kpnte, e, vcorg, vcore, ndim, nnel);
            cacrep(knte, kpnte, e, krepn, vrepv, cond.nrep, ndim, crep.nrepe, crep.positions.view(),
                   crep.angles.view());
            caloce(knte, kpnte, e, kdlnc, kneq, kloce, prescribed, type, codl.ndln, nnel, ndle);
            // Needs kloce and ndle, which caloce has just set for this element.
            dlelem(kloce, u, vdimp, vdle, ndle);
        }
        // Runs for every element, shell or not, and before both of the tests that pass an element
        // over.
        levint(knte, kpnte, ktype, kpgre, e, kprop, kint, int_unit, vint, pint.lpint, npi, routine);
        // Each such element is passed over on its own: the shells after it
        // are still recomputed.
        if (own_shell_results && (is_cm(type) || (is_co(type) && w1 == 2))) {
            // One shell passed over is enough to suppress the sorcmc call at the end.
            skipped = true;
            continue;
        }
        if (!shell) continue;
        last_shell = e;
        if (nval > 0) lvlong(e, lvec.npage, nval, vnoli, lvec.lbuf, vplas, fvec.unit);
        // The scratch matrix only grows: ndle = 31 needs 961 terms and fits in the first 1000,
        // ndle = 32 needs 1024 and enlarges it. Resizing can move the storage, so the view in
        // c.vke is made afterwards.
        const std::size_t need = std::max<std::size_t>(1000, std::size_t(ndle) * std::size_t(ndle));
        if (scratch.size() < need) scratch.resize(need, 0.0);
        ElementCall c;
        c.kprop = kprop.at(int64_t(g - 1) * ncg + 1);
        c.nodes = knte.at(kpnte(e));
        // Each group has ncm + nprel reals, the first ncm for vprel and the rest for vpree. With
        // ncm = 5 and nprel = 3, group 2 starts at 9 and its vpree at 14.
        const int64_t real_props = int64_t(g - 1) * (ncm + nprel);
        c.vprel = vprop.at(real_props + 1);
        c.vpree = vprop.at(real_props + ncm + 1);
        c.vcore = vcore;
        c.kloce = kloce;
        c.vdle = vdle;
        if (batch.active() && batch.accepts(type, c.kprop)) {
            c.vlong = vnoli;
            c.ie = e;
            c.type = type;
            batch.stage(c, nnel, ndle, npi, kint(2 * int64_t(e) - 1), vcore, kloce, vdle, vint, ve, vnoli, 0);
            if (batch.full()) batch.flush(stored);
            continue;
        }
        // Shells staged earlier are stored before this one is computed directly, which keeps the
        // storing in element order.
        batch.flush(stored);
        c.vke = FView<double>(scratch.data(), int64_t(scratch.size()));
        c.vfe = FView<double>(&one_value, 1);
        c.vint = vint;
        c.vpts = ve;
        c.vlong = vnoli;
        call_element(c, routine, e, nnel, ndle, type, npi, rgdt_rec.icod);
        if (nval > 0) evlong(e, nelt, lvec.npage, nval, vnoli, lvec.lbuf, vplas, fvec.unit);
        stored_row(e, ve);
    }
    after_loop = true;
    batch.flush(stored);
    // The marks come off after the last flush, since staged shells belong to the marked pass, and
    // before kprop is handed to sorcmc.
    mark_shell_groups(first, ktype, kprop, -25);
    // The layer rearrangement, as before, only when every shell result of
    // the table comes from this pass.
    if (!skipped) sorcmc(res, knte, kpnte, ktype, kpgre, kprop, vprop.view());
}

} // namespace

// Forwards to shell_pass. OnTheTeam is only a request: the batch also needs the default routine
// and either no state values or at most one state page.
void comoco(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FView<double> vdimp, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
            FView<int32_t> kint, FView<double> u, FView<double> vplas, int32_t nval, int32_t int_unit,
            FView<int32_t> kloce, FView<double> vcore, FView<double> vdle, FView<double> vint, FView<double> ve,
            FView<double> vnoli, FView<double> res, FView<double> /*unused*/, int32_t store, const Rgdt &rgdt_rec,
            ElementRoutine routine, ShellResults where) {
    shell_pass(vcorg, knte, kpnte, ktype, kpgre, kprop, vprop, kdlnc, vdimp, krepn, vrepv, kneq, kint, u, vplas, nval,
               int_unit, kloce, vcore, vdle, vint, ve, vnoli, res, store, rgdt_rec, routine,
               where == ShellResults::OnTheTeam);
}

} // namespace voran
