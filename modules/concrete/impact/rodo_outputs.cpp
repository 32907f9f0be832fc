// What RODO's increment loop prints and writes: the results-file heads,
// the CPU reports, the increment and iteration lines, the stress pass and
// result set of each increment, the reactions and the contact force with
// its curve file, the final contact state, the follow-up table, the
// restart file and the non-convergence stop.
#include "modules/concrete/impact/rodo.hpp"

#include "fe/nodal_print.hpp"
#include "fe/residuals.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "output/nonlinear_outputs.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <cmath>

namespace voran {

namespace {

IncrementArrays increment_arrays() {
    using namespace rodo_m;
    IncrementArrays a;
    a.vdim2 = vdimt.view();
    a.kinte2 = kinte2.view();
    a.int_unit = fint.unit2;
    a.vut = vut.view();
    a.vplas = vplas.view();
    a.kloce = kloce.view();
    a.vcore = vcore.view();
    a.vdle = vdle.view();
    a.vint = vint.view();
    a.vcone = vcone.view();
    a.vnoli = vnoli.view();
    a.vtrav = vtrav.view();
    a.vcont = vcont.view();
    // The right-hand side is rebuilt at the next increment: its room serves
    // as the writers' save area.
    a.save = vpj.view();
    a.vft = vft.view();
    a.vcoel = vcoel.view();
    a.knbre = knbre.view();
    a.kincr = kincr.view();
    a.knumo = knumo.view();
    a.kiter = kiter.view();
    a.vconv = vconv.view();
    a.nincr = plas.nincr;
    a.ksre = ksre.view();
    a.tabsp = tabsp.view();
    return a;
}

// The reactions (icum 0) or the contact force (icum 1, kind the impactor
// kind) from the element stresses; icum comes back as 5 when contact nodes
// were released.
void reactions(int32_t &icum, int32_t kind) {
    using namespace rodo_m;
    rgdt.icod = 91;
    reacnl(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, model::krepn, model::vrepv, model::kneq, kinte1.view(), fint.unit, vplas.view(), pinl.value,
           vcoel.view(), cont.nsig, vut.view(), vdimt.view(), 1, kloce.view(), vcore.view(), vfe.view(), vint.view(),
           vcone.view(), vdle.view(), vnoli.view(), vreac.view(), vtrav.view(), ksurf.view(), icum, kind, 91);
}

void final_contact_state() {
    using namespace rodo_m;
    const int32_t ndim = codl.ndim;
    afflbl(4);
    aftitr("ETAFINALCT", 11, 4, "-");
    afflbl(1);
    bool any = false;
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        const int32_t first = model::kdlnc(n);
        if (model::kdlnc(n + 1) - first < ndim) continue;
        const int32_t k = model::kneq(first + ndim);
        if (k <= 0 || ksurf(k) != 1) continue;
        afnume("CONTANODNU", n, 11, 0, 0, 1, " ");
        any = true;
    }
    if (!any) aftitr("AUCUNNOECT", 11, 3, " ");
}

} // namespace

void rodo_output_start(RodoLoop &s) {
    sores1("DUVU", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    headfi(1, "RODO", model::kprop.view(), model::vprop.view(), rodo_m::tabsp.view(), 0);
    inihead(s.header);
    const int64_t n = std::max<int64_t>(int64_t{codl.ndim} * codl.nnt, 1);
    for (FArray<double> *w : {&s.wu, &s.wv, &s.wa}) {
        *w = FArray<double>(n);
        w->fill(0.0);
    }
}

void rodo_cpu_report(RodoLoop &s, int32_t code, int32_t incr, int32_t it) {
    affcpu(s.seconds, incr, it, 6, 50, code);
}

void rodo_increment_heading(const RodoLoop &s, int32_t incr) {
    if (s.idyn == 0) {
        afincr(incr, 31, 4);
        return;
    }
    if (esexe.mexe <= 0) return;
    affpdt(incr, s.time, 11, 0);
    wlig("e", " ");
    affpdt(incr, s.time, 0, 4);
    wlig("e", " ");
}

void rodo_iteration_line(const RodoLoop &s, int32_t it) {
    (void)s;
    if (esexe.mexe > 1) afiter(it, 6, 1, ratios.word(5), " ");
}

void rodo_iterations_done(RodoLoop &s, int32_t incr, int32_t it) {
    if (esexe.mexe > 1) wlig("e", " ");
    rodo_cpu_report(s, 4, incr, it);
    if (esexe.mexe > 1) afftol(0, 0, 0, s.lastit, ratios.word(2), ratios.word(5), ratios.word(3));
}

void rodo_increment_outputs(RodoLoop &s, int32_t incr) {
    using namespace rodo_m;
    // The stresses and states of the increment become those of its end.
    rgdt.icod = 520;
    const bool explicit_scheme = exp_.explicit_scheme != 0;
    RodoResidualPass p;
    p.a = explicit_scheme ? vut.view() : vui.view();
    p.pa = explicit_scheme ? vdimt.view() : vdimi.view();
    p.b = explicit_scheme ? vdu.view() : vut.view();
    p.pb = vdimt.view();
    p.kinte = kinte1.view();
    p.unit = fint.unit;
    p.r = vres.view();
    p.q = vtrav.view();
    p.start = 2;
    p.target = 3;
    rsvrci(p);
    if (s.o.history_mode != 0) write_rodo_histories(s.o, s.time, s.wu.view(), s.wv.view(), s.wa.view());
    ResultsHeader &h = s.header;
    h.ktab(5) = s.converged;
    h.ktab(6) = s.lastit;
    h.vtab(1) = static_cast<float>(ratios.word(2));
    h.vtab(2) = static_cast<float>(ratios.word(5));
    h.vtab(3) = static_cast<float>(ratios.word(3));
    if (s.idyn == 1 || s.o.time_table) h.vtab(4) = static_cast<float>(s.time);
    headen(h, 1, "Increment", incr);
    IncrementArrays a = increment_arrays();
    imsort(a);
    if (s.o.reactions) {
        int32_t icum = 0;
        reactions(icum, 0);
    }
    if (s.o.isrt == 0) return;
    int32_t icum = 1;
    reactions(icum, s.o.isrt);
    if (s.o.curve_unit != 0) fwrite(s.o.curve_unit, "(1X,E15.6,15X,E15.6)", s.time, std::fabs(fcmcci.contact));
    if (icum == 5) s.lastit = 10;
    // The impactor's step by the structure's average acceleration rule, with
    // the contact force of the last residual (that of the nodes it drove,
    // their inertia included, before any release).
    if (s.o.isrt > 1) {
        const double a = s.impactor_force / s.o.aspher(2);
        s.o.aspher(5) = rodo_impactor_position(s, s.impactor_force);
        s.o.aspher(8) = s.impactor_speed + 0.5 * time_.dt * (s.o.impactor_acceleration + a);
        s.o.impactor_acceleration = a;
    }
}

void rodo_module_end(RodoLoop &s, int32_t done, bool stopped) {
    using namespace rodo_m;
    if (!stopped && s.o.isrt != 0) final_contact_state();
    suivic(kiter.view(), vconv.view(), done, 1);
    if (frep.write_unit != 0)
        rpmcci(vcoel.view(), vplas.view(), vut.view(), vdimt.view(), vtv.view(), vdvt.view(), vta.view(), vdat.view(),
               vtrav.view(), model::kneq.view(), s.o.istk, s.time, vres.view(), s.o.residual_carried);
    rodo_cpu_report(s, 5);
    wlig("e", " ");
    verlec();
    if (!stopped) return;
    int32_t incr = done;
    afnoco(s.lastit, incr, 31, 1);
    fwrite(eclav.screen, "(//)");
    msgerr("EXMCCI", 200, 0, 9999);
}

} // namespace voran
