// Module MPVF, the end of a converged sub-step (fsmpvf: time, counters,
// outputs at the output times, next step length) and the storage of one
// output (sompvf: sequential and direct-access results files, storage
// files STU, STP and STT after the last output), and the element results
// of a state (option code 7, each element with its group's saturation
// tables).
//
// Degrees of freedom are taken node by node through model::kdlnc.
#include "modules/poromechanics/mpvf.hpp"

#include "families/porous/family51.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/family_routines.hpp"
#include "fe/localisation.hpp"
#include "fe/nodal_print.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/clock.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "laws/classical/classical.hpp"
#include "modules/poromechanics/mpli.hpp"
#include "modules/poromechanics/porous_storage_files.hpp"
#include "output/group_results.hpp"
#include "output/results_file.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace voran {

namespace {

using namespace mpvf_m;

// Values of the element state read for the nodal tensor norm: element e's
// own block of 12.
constexpr int64_t kStatePerElement = 12;

// The iterate's value of degree of freedom d: a held one has the value of
// the condition set in force (vdimt), not the model's sum of the sets.
double dof_value(int32_t d) {
    const int32_t q = model::kneq(d);
    return q > 0 ? vut(q) : q < 0 ? vdimt(-int64_t(q)) : 0.0;
}

// The saturation and the water pressure of the mid-side nodes of the
// six-node triangles, which carry no equation, shown as the means of the
// two vertices of their side.
void mid_side_means(FView<double> w) {
    const int32_t ndim = codl.ndim;
    static constexpr int32_t ends[3][2] = {{1, 2}, {2, 3}, {3, 1}};
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t first = model::kpnte(e);
        if (model::kpnte(e + 1) - first < 6) continue;
        for (int32_t m = 0; m < 3; ++m) {
            const int32_t mid = model::knte(first + 3 + m), a = model::knte(first + ends[m][0] - 1),
                          b = model::knte(first + ends[m][1] - 1);
            if (mid <= 0 || a <= 0 || b <= 0) continue;
            for (int32_t j = ndim + 1; j <= ndim + 2; ++j) {
                const int32_t dm = model::kdlnc(mid) + j, da = model::kdlnc(a) + j, db = model::kdlnc(b) + j;
                if (dm > model::kdlnc(mid + 1) || da > model::kdlnc(a + 1) || db > model::kdlnc(b + 1)) continue;
                w(dm) = 0.5 * (w(da) + w(db));
            }
        }
    }
}

// Mean over the elements holding each node of the norm of the element's
// state tensor (components xx, yy, xy, zz in 2D; xx, yy, zz, xy, yz, xz in
// 3D, at the start of its block).
void tensor_norms(FView<double> w) {
    const int32_t nnt = codl.nnt;
    for (int32_t n = 1; n <= nnt; ++n) {
        w(n) = 0.0;
        ktrav(n) = 0;
    }
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        Tensor t;
        rvcone(int32_t(int64_t(e - 1) * kStatePerElement), vplas.view(), t, codl.ndim, 1);
        double sum = 0.0;
        for (double v : t.v) sum += v * v;
        for (int32_t k = model::kpnte(e); k < model::kpnte(e + 1); ++k) {
            const int32_t n = model::knte(k);
            if (n <= 0) continue;
            w(n) += std::sqrt(sum);
            ktrav(n) += 1;
        }
    }
    for (int32_t n = 1; n <= nnt; ++n)
        if (ktrav(n) != 0) w(n) /= ktrav(n);
}

} // namespace

void mpvf_element_results(FView<double> prescribed, void (*routine)(ElementCall &)) {
    const int32_t nelt = elem.nelt, nsig = cont.nsig;
    for (int64_t i = 1; i <= vtrav.size(); ++i) vtrav(i) = 0.0;
    if (nsig <= 0) return;
    for (int32_t e = 1; e <= nelt; ++e) {
        MpvfElementCounts n;
        ElementCall c = mpvf_element_call(e, routine, n);
        dlelem(kloce.view(), vut.view(), prescribed, vdle.view(), n.ndle);
        for (int32_t i = 1; i <= nsig; ++i) vcone(i) = 0.0;
        call_element(c, routine, e, n.nnel, n.ndle, model::ktype(e), n.npi, 7);
        const int64_t row = int64_t(e - 1) * nsig;
        for (int32_t i = 1; i <= nsig; ++i) vtrav(row + i) = vcone(i);
    }
}

void sompvf(int32_t, int32_t, double, int32_t isrc) {
    const int32_t ndlt = codl.ndlt, nnt = codl.nnt;
    const bool sequential = fadres.ipresu == 1;
    ++ttttt.stored;
    if (ttttt.stored == 0) sores2(mpli.npas, ksre.view());
    if (ksre(ttttt.stored + 1) > 0) {
        FView<double> w = vfg.view();
        for (int32_t d = 1; d <= ndlt; ++d) w(d) = dof_value(d);
        mid_side_means(w);
        if (sequential) {
            resu_time_record(rmpvf.time);
            resu_real_table("DEPLA & PRESS & TEMP", w, ndlt);
        }
        pargrp(w, tabsp.view(), ktrav.view(), 0, 1);
        const int64_t n = 2 * int64_t{cont.nsig} * elem.nelt;
        if (n > INT32_MAX) gsterr("SOMPVF", 9999, 1);
        if (sequential) resu_real_table("CONTR & V. FL. & V. CH.", vtrav.view(), isrc != 0 ? int32_t(n) : 0);
        siggrp(vtrav.view(), tabsp.view(), 1);
        tensor_norms(w);
        if (sequential) resu_real_table("DEF_PLA", w, nnt);
        for (int32_t i = 1; i <= nnt; ++i) tabsp(i) = to_real4(w(i));
        ecrano(tabsp.view(), nnt, nnt, 1);
    }
    if (ttttt.stored == mpli.npas)
        write_porous_storage_files(vut.view(), vdimt.view(), model::kneq.view(), model::kdlnc.view(),
                                   fstk.displacements, fstk.heads, fstk.temperatures, "SOMPVF");
}

void fsmpvf(int32_t npas1, int32_t ncond, double tol, int32_t isrc) {
    rmpvf.time += pas.dt;
    const double t = rmpvf.time;
    impvf.total_iter += impvf.iter;
    impvf.total_steps += 1;
    if (esexe.mexe >= 2)
        fwrite(eclav.screen, "(15X,A,F15.5,A,I5,A)", std::string("Temps intermediaire "), t, std::string(" apres "),
               impvf.iter, std::string(" iterations"));
    const bool output = t >= rmpvf.next;
    if (output || esdbg.mdbg >= 2) {
        const int32_t unit = esexe.listing_unit;
        fwrite(unit, "(//)");
        fwrite(unit, "(/1X,110('-'),/)");
        fwrite(unit, "(35X,A,F15.5)", std::string(" SOLUTION au temps t = "), t);
        fwrite(unit, "(/1X,110('-'),/)");
        prsol(model::kdlnc.view(), vdimt.view(), model::kneq.view(), vut.view(), model::kimso.view(),
              ktrav.view());
    }
    lmpvf.done = false;
    if (output) {
        const int32_t k = impvf.output;
        rgdt.icod = 7;
        // The state the sub-step converged to: its prescribed values are
        // those of the condition set in force.
        mpvf_element_results(vdimt.view());
        ResultsHeader h;
        inihead(h);
        h.vtab(1) = static_cast<float>(t);
        headen(h, ttttt.caller, "TimeStep", k);
        sompvf(npas1, ncond, tol, isrc);
        DateRecord date;
        float cpu = 0.0f, s = 0.0f;
        sddate("INTR", date, cpu, s);
        fwrite(eclav.screen, "(7X,A,I4,A,1X,F10.1,' secondes')", std::string("Temps CPU pour "), impvf.iter,
               std::string(" iterations   :"), double(cpu));
        fwrite(eclav.screen, "(10X,A,F15.5)", std::string("Sorties des resultats au temps "), t);
        impvf.output = k + 1;
        if (impvf.output <= npas1) {
            rmpvf.next = t + vtemps(impvf.output);
            pas.dt = rmpvf.dtinit;
        } else {
            lmpvf.done = true;
        }
    }

    // Next step: the largest change scaled by its admissible variation.
    double r = 0.0;
    for (int32_t n = 1; n <= codl.nnt; ++n)
        for (int32_t d = 1; d <= model::kdlnc(n + 1) - model::kdlnc(n); ++d) {
            const int32_t q = model::kneq(model::kdlnc(n) + d);
            if (q <= 0) continue;
            const double v = std::fabs(vut(q) - vui(q)) / vpt(d);
            if (!std::isnan(v)) r = std::max(r, v);
        }
    double g = r > 0.0 ? rmpvf.growth / r : 1.5;
    if (g > 1.5) g = 1.5;
    pas.dt = std::min(pas.dt * g, rmpvf.dtmax);
    if (t + pas.dt > rmpvf.next) {
        pas.dt = rmpvf.next - t;
        rmpvf.next -= pas.dt * double(1.0e-4f);
    }
}

} // namespace voran
