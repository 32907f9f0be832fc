// Modules ALKA and RGIB: the computation of an EXEC run after the options.
// The initial state (step 0) takes the temperatures and hydration degrees
// of the first time value, the loads and the initial stresses of the load
// cases, and is stored; then every step n:
//   - time, temperatures, hydration degrees and humidities at the end of
//     the step (a transfer file, or the lengths of option TIM);
//   - the point advances of the reaction and the imposed stress increments
//     dsigma of the step (cvalka, cvrgib), added to the stresses, and the
//     nodal advances (davnod);
//   - K du = F(n) + F_lim - F_int(sigma + dsigma) + R(n - 1), K assembled
//     and factorised once in the step, R(n - 1) the residual that the
//     previous step left; the stress increments of each correction (713);
//     with the iteration flag, the residual of the element update (513)
//     and the convergence test, up to NITER iterations; then the end-of-step
//     pass (514) on sigma(end) - sigma(start) - dsigma;
//   - the element results, printed and stored.
// The two modules differ where `rgib` says so.
#include "modules/concrete/swelling/swelling.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/nodal_print.hpp"
#include "fe/recovery.hpp"
#include "fe/element_helpers.hpp"
#include "fe/residuals.hpp"
#include "fe/result_loops.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/skyline_assembly.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/unit_table.hpp"
#include "laws/concrete/hydrating_concrete.hpp"
#include "model/cond.hpp"
#include "modules/concrete/early_age/early_age_passes.hpp"
#include "modules/concrete/early_age/mesh_correspondence.hpp"
#include "modules/concrete/swelling/section_summary.hpp"
#include "modules/concrete/swelling/swelling_histories.hpp"
#include "modules/concrete/swelling/swelling_update.hpp"
#include "modules/concrete/early_age/transfer_files.hpp"
#include "modules/linear/line.hpp"
#include "modules/nonlinear/nonlinear.hpp"
#include "output/nonlinear_outputs.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"
#include "solvers/solver_interface.hpp"
#include "solvers/sparse_assembly.hpp"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace voran {

namespace {

struct Run {
    bool rgib = false;
    const char *routine = "EXALKA";
    SwellingWork *w = nullptr;
    SwellingOptions o;
    int32_t npas1 = 0;
    int64_t al = 0;              // NCOMP
    int32_t ipos = 0, npasl = 0; // transfer-file read position and its stored steps
    int32_t nit = 0;             // number of the last iteration, shown in the step's CPU line
    int32_t iconv = 0;           // last convergence code
    int32_t recorded = 0;        // rows of the follow-up table written
    ResultsHeader header;
};

bool sparse() { return types::isolv != 0; }

EarlyAgeWork work(const Run &r) {
    SwellingWork &w = *r.w;
    EarlyAgeWork e;
    e.kinte = w.kinte.view();
    e.int_unit = fint.unit;
    e.kloce = w.kloce.view();
    e.vcore = w.vcore.view();
    e.vdle = w.vdle.view();
    e.vint = w.vint.view();
    e.vcone = w.vcone.view();
    e.vnoli = w.vnoli.view();
    return e;
}

void resou(Run &r, int32_t operation, FView<double> vector) {
    SwellingWork &w = *r.w;
    int_sol::resou(w.vkgs.view(), w.vkgs.view(), w.vkgd.view(), vector, model::kld.view(), reso.neq, w.keb.view(),
                   w.kpb.view(), frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, operation, asse,
                   tab_mul::vaval.view());
}

// residu over all elements with option icod into g (cleared first): u the
// nodal values by equation, prescribed the values of the prescribed ones.
void element_forces(Run &r, int32_t icod, FView<double> u, FView<double> prescribed, FView<double> states,
                    int32_t nval, FView<double> stresses, FView<double> g) {
    SwellingWork &w = *r.w;
    rgdt.icod = icod;
    residu(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, FView<double>(), model::krepn, model::vrepv, model::kneq, w.kinte.view(), fint.unit, states,
           nval, stresses, cont.nsig, u, prescribed, 1, w.kloce.view(), w.vcore.view(), w.vfe.view(), w.vint.view(),
           w.vcone.view(), w.vdle.view(), w.vnoli.view(), g, 0, icod);
}

// contr over all elements with option icod, each element's values replacing
// its row of `values`.
void element_values(Run &r, int32_t icod, FView<double> u, FView<double> prescribed, FView<double> values) {
    SwellingWork &w = *r.w;
    rgdt.icod = icod;
    double none[2] = {0.0, 0.0};
    contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, prescribed, model::krepn, model::vrepv, model::kneq, w.kinte.view(), u, w.valpg.view(),
          pint.npg_max, fint.unit, w.kloce.view(), w.vcore.view(), w.vdle.view(), w.vint.view(), w.vcone.view(),
          w.vnoli.view(), values, FView<double>(none, 2), 0, icod);
}

// The tangent (option 21, at the points' advances) and, with iflim, the
// forces of the prescribed increments vdim1 in vflim; then its factors.
void assemble_and_factorise(Run &r, int32_t iflim) {
    SwellingWork &w = *r.w;
    rgdt.icod = 21;
    if (!sparse()) {
        double none[1] = {0.0};
        assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, w.vdim1.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm,
              w.kinte.view(), w.keb.view(), w.valpg.view(), pint.npg_max, FView<double>(), 0, w.vum.view(),
              w.vdim2.view(), 1, fint, frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, iflim, w.kloce.view(),
              w.vcore.view(), w.vke.view(), w.vfe.view(), w.vdle.view(), w.vint.view(), w.vcone.view(),
              w.vnoli.view(), w.vkgd.view(), w.vkgs.view(), FView<double>(none, 1), w.vflim.view(), 21);
    } else {
        FArray<double> none(1);
        AssemblyModel m = whole_model_sources(w.kinte.view(), none.view());
        m.vdimp = w.vdim1.view();
        m.vlong = w.valpg.view();
        m.nval = pint.npg_max;
        m.vglobal = w.vum.view();
        m.vprescribed = w.vdim2.view();
        m.igather = 1;
        AssemblyWork aw = element_work(w.kloce, w.vcore, w.vke, w.vfe, w.vdle, w.vint, w.vcone.view(), w.vnoli.view());
        int_sol::asscsc(rgdt, asse, m, iflim, aw, tab_mul::kjcn.view(), tab_mul::kicn.view(), tab_mul::vaval.view(),
                        w.vflim.view());
    }
    resou(r, 0, w.vdu.view());
}

void mid_side_nodes(Run &r) {
    SwellingWork &w = *r.w;
    for (FArray<double> *a : {&w.vteta, &w.vdteta, &w.valph, &w.vdalph})
        corint(a->view(), model::ktype, model::knte.view(), model::kpnte.view(), w.ktrv1.view());
}

// The transfer file's step for module step n (0 the initial state).
void read_transfer_step(Run &r, int32_t n) {
    SwellingWork &w = *r.w;
    double time = dynir.time;
    rdprtx(w.vauxv.view(), time, w.vteta.view(), w.vdteta.view(), w.valph.view(), w.vdalph.view(), r.ipos, n,
           w.kpas1(n + 1), r.o.tmq_unit, r.npasl, w.kpoin.view(), 1);
    dynir.time = time;
}

// Temperatures, hydration degrees and the second temperature source at the
// start.
void initial_fields(Run &r) {
    SwellingWork &w = *r.w;
    if (r.o.tmq == 0) {
        dynir.time = w.vtim(1);
        return;
    }
    if (r.rgib) afflbl(1);
    tabcor(model::vcorg.view(), model::ktype, model::kpnte.view(), model::knte.view(), w.kpoin.view(), w.ktrav.view(),
           r.o.tmq_unit);
    double time = dynir.time;
    r.ipos = 0;
    rdprtx(w.vauxv.view(), time, w.vteta.view(), w.vdteta.view(), w.valph.view(), w.vdalph.view(), r.ipos, 0,
           w.kpas1(1), r.o.tmq_unit, r.npasl, w.kpoin.view(), 0);
    r.ipos = 1;
    read_transfer_step(r, 0);
    if (r.o.hdq == 1) {
        tabcor(model::vcorg.view(), model::ktype, model::kpnte.view(), model::knte.view(), w.kpoin2.view(),
               w.ktrav.view(), r.o.hdq_unit);
        check_humidities(r.o.hdq_unit, r.npas1 - 1);
    }
    if (r.rgib && r.o.source != 0) {
        int32_t unit = 0;
        if (r.o.source == 1)
            rtpote(model::vprop.view(), w.tpote.view(), model::kprop.view(), r.o.icoul, w.ksre.view(),
                   model::knte.view(), model::kpnte.view(), model::kpgre.view(), w.ktrav.view(), unit, w.ktrv1.view(),
                   w.tglob.view(), w.tglobs.view());
        else
            rtpotx(model::vcorg.view(), model::knte.view(), model::kpnte.view(), model::kpgre.view(), model::ktype,
                   model::kprop.view(), model::vprop.view(), w.tpote.view(), r.o.icoul, w.ksre.view(),
                   w.ktrav.view(), w.ktrv1.view(), w.tglob.view(), w.tglobs.view(), w.vauxv, w.kpoin1.view(), unit);
    }
    deshyd(w.valph.view(), w.vdalph.view(), w.vteta.view(), 0);
    mid_side_nodes(r);
}

// The external forces of time value `instant` into vfm.  At the initial
// state without INI the stresses of the initial-stress cases enter vcoel
// (through table 2 of vdcth); returns the count of such cases.
int32_t loads(Run &r, int32_t instant) {
    SwellingWork &w = *r.w;
    const int32_t ndlt = codl.ndlt, neq = reso.neq;
    for (int64_t i = 1; i <= 2 * int64_t{ndlt}; ++i) w.vfm(i) = 0.0;
    if (cchar.nchar <= 0) return 0;
    io_rewind(fchar.unit_vectors);
    int32_t count = 0;
    const bool takes_stresses = instant == 1 && r.o.ini == 0;
    for (int32_t c = 1; c <= cchar.nchar; ++c) {
        const int32_t isig =
            read_load_record(w.vfg.view(), r.routine, takes_stresses ? w.vdcth.at(r.al + 1) : FView<double>());
        if (isig != 0 && takes_stresses) {
            for (int64_t i = 1; i <= r.al; ++i) w.vcoel(i) += w.vdcth(r.al + i);
            ++count;
        }
        focond(w.vfg.view(), w.vfg.view(), model::kneq.view(), ndlt);
        if (isig != 0) continue;
        const double f = w.vft(int64_t(c - 1) * r.npas1 + instant);
        for (int32_t j = 1; j <= neq; ++j) w.vfm(j) += f * w.vfg(j);
    }
    return count;
}

// Every prescribed degree of freedom takes the multiplier of its condition
// set at time value `instant`.
void prescribed_values(Run &r, int32_t instant) {
    if (cond.nclnz == 0) return;
    SwellingWork &w = *r.w;
    const int32_t ndlt = codl.ndlt;
    io_rewind(fcond.unit);
    ConditionSet set;
    for (int32_t i = 1; i <= condt.nset; ++i) {
        if (!read_condition_set(set)) conditions_file_unreadable();
        for (int32_t d : set.dofs) {
            if (d < 1 || d > ndlt) conditions_file_unreadable();
            w.kcl1(d) = i;
        }
    }
    for (int32_t j = 1; j <= ndlt; ++j) {
        const int32_t p = -model::kneq(j);
        if (p <= 0) continue;
        // A degree of freedom that no set lists keeps its value.
        if (w.kcl1(j) == 0) {
            w.vdim1(p) = 0.0;
            continue;
        }
        const double f = w.vct(int64_t(w.kcl1(j) - 1) * r.npas1 + instant);
        w.vdim1(p) = f * model::vdimp(p) - w.vdim2(p);
        w.vdim2(p) = f * model::vdimp(p);
    }
}

void section_summary(Run &r, int32_t mode) {
    SwellingWork &w = *r.w;
    efn(model::vcorg, model::knte, model::kpnte, model::kpgre, model::ktype, model::kprop, model::vprop,
        w.valpg.view(), w.vcoel.view(), w.vdcth.at(r.al + 1), w.vint.view(), w.kinte.view(), w.vcore.view(),
        w.vycg.allocated() ? w.vycg.view() : FView<double>(), cont.nsig, fint, r.o.yc, r.o.xc, r.o.iept, mode);
}

// The nodal hydration copy handed to the results, its constant groups set.
void hydration_copy(Run &r) {
    SwellingWork &w = *r.w;
    const int32_t nnt = codl.nnt;
    sauver(w.valph.view(), w.valph.at(nnt + 1), nnt);
    modhyd(w.valph.at(nnt + 1));
}

void print_displacements(Run &r, FView<double> prescribed) {
    afflbl(2);
    aftitr("VECDEPLACE", 3, 4, "-");
    afflbl(2);
    prsol(model::kdlnc.view(), prescribed, model::kneq.view(), r.w->vum.view(), model::kimso.view(),
          r.w->ktrav.view());
}

// Every group that holds elements and none of type "EB" or "ET", with the
// print table (table 3) and the element values (table 1) of vdcth.
void print_groups(Run &r) {
    if (impr.impcon <= 1) return;
    SwellingWork &w = *r.w;
    std::vector<char> any(static_cast<std::size_t>(std::max(elem.ngrpe, 0)) + 1, 0), printable(any.size(), 1);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const auto g = static_cast<std::size_t>(model::kpgre(e));
        any[g] = 1;
        const std::string &t = model::ktype(e);
        if (t.rfind("EB", 0) == 0 || t.rfind("ET", 0) == 0) printable[g] = 0;
    }
    FArray<double> vnod(std::max<int64_t>(int64_t{codl.nnt} * std::max(cont.ncomp, 1), 1));
    FArray<int32_t> kcount(std::max(codl.nnt, 1));
    for (int32_t g = 1; g <= elem.ngrpe; ++g)
        if (any[static_cast<std::size_t>(g)] != 0 && printable[static_cast<std::size_t>(g)] != 0)
            print_element_group(g, w.vdcth.at(2 * r.al + 1), vnod.view(), kcount.view(), FView<double>(), 0);
}

void reactions(Run &r, FView<double> prescribed) {
    const bool wanted = r.rgib ? impr.impsol > 0 : impr.impsol >= 0 && esexe.mexe > 1;
    if (!wanted) return;
    SwellingWork &w = *r.w;
    FArray<double> re(std::max(codl.ndlt, 1)), fc(1);
    FArray<int32_t> contact(1);
    int32_t icum = 0;
    rgdt.icod = 91;
    reacnl(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, model::krepn, model::vrepv, model::kneq, w.kinte.view(), fint.unit, FView<double>(), 0,
           w.vcoel.view(), cont.nsig, w.vum.view(), prescribed, 1, w.kloce.view(), w.vcore.view(), w.vfe.view(),
           w.vint.view(), w.vcone.view(), w.vdle.view(), w.vnoli.view(), re.view(), fc.view(), contact.view(), icum,
           0, 91);
}

void store_step(Run &r, int32_t n) {
    r.header.vtab(1) = static_cast<float>(dynir.time);
    if (r.w->ksre(n + 1) > 0) headen(r.header, 1, "TimeStep", n);
    if (r.rgib)
        sorgib(*r.w, r.o.stk_unit, r.o.stu_unit);
    else
        soalka(*r.w, r.o.stk_unit, r.o.stu_unit);
}

// A restart gives the points their advances back from the state vectors
// (the element update reads the advance at the start of a step from valpg,
// the tangent takes its damage from it): slot 4 NC + 3 NPI + i of each
// element of a model-107 group, where the update writes it.
void restore_point_advances(Run &r) {
    SwellingWork &w = *r.w;
    const int64_t npg = pint.npg_max, nsig = cont.nsig;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const std::string &t = model::ktype(e);
        if (t.rfind("MB", 0) != 0 && t.rfind("MT", 0) != 0) continue;
        if (model::kprop(int64_t(model::kpgre(e) - 1) * elem.ncg + 1) != 107) continue;
        const int64_t state = int64_t(e - 1) * pinl.value + 4 * nsig + 3 * npg;
        for (int64_t i = 1; i <= npg; ++i) w.valpg(npg * (e - 1) + i) = w.vplas(state + i);
    }
}

void initial_state(Run &r) {
    SwellingWork &w = *r.w;
    const int32_t nnt = codl.nnt, ndim = codl.ndim;
    headfi(1, "ALKA", model::kprop.view(), model::vprop.view(), w.tabsp.view(), 0);
    inihead(r.header);
    w.kdlnc1(1) = 0;
    for (int32_t n = 1; n <= nnt; ++n) w.kdlnc1(n + 1) = w.kdlnc1(n) + ndim + 1;
    {
        const int32_t ndlt = codl.ndlt, nc = cont.nsig;
        codl.ndlt = (ndim + 1) * nnt;
        cont.nsig = 2 * nc;
        sores1("VOVA", model::kprop.view(), model::vprop.view(), w.kdlnc1.view());
        codl.ndlt = ndlt;
        cont.nsig = nc;
    }
    rgdt.icod = r.o.icod1;
    nolint.icod = r.o.icod1;
    integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, w.vint.view(), w.kinte.view(),
           fint.unit, pint.lpint, fint.nrec_block, r.o.icod1);
    if (r.o.ini == 1) restore_point_advances(r);
    if (nefn.active == 1) section_summary(r, 1);
    initial_fields(r);
    dynir.t0 = dynir.time;
    if (loads(r, 1) != 0) element_values(r, 73, w.vdu.view(), w.vdim1.view(), w.vcoel.view());
    nulsig(model::ktype, model::kpgre, model::kprop, model::vprop, w.vplas.view(), pinl.value, w.vcoel.view());
    dcanel(work(r), w.vum.view(), model::vdimp.view(), w.vplas.view(), w.vcoel.view(), w.vdcth.view());
    float seconds = 0.0f;
    affcpu(seconds, 0, 0, 5, 50, 1);
    wlig("e", " ");
    affpdt(0, dynir.time, 0, 11);
    wlig("e", " ");
    if (impr.impsol > 0 || esexe.mexe > 0) affpdt(0, dynir.time, 11, 0);
    if (impr.impsol > 0) print_displacements(r, model::vdimp.view());
    // A restart keeps the nodal advances its file gave back.
    if (r.o.ini == 0)
        for (int64_t i = 1; i <= 2 * int64_t{nnt}; ++i) w.vavan(i) = 0.0;
    else
        for (int32_t n = 1; n <= nnt; ++n) w.vavan(n) = w.vavan(nnt + n);
    hydration_copy(r);
    store_step(r, 0);
    print_groups(r);
    reactions(r, w.vdim2.view());
}

// Stops the module on a step that did not converge in NITER iterations.
[[noreturn]] void not_converged(Run &r, int32_t n) {
    plas.nincr = n;
    suivic(r.w->kiter.view(), r.w->vconv.view(), n, 1);
    int32_t step = n;
    afnoco(r.nit, step, 31, 1);
    fwrite(eclav.screen, "(//)");
    msgerr(r.routine, 200, 0, 9999);
}

// Time, nodal fields and DT at the end of step n.
void step_fields(Run &r, int32_t n) {
    SwellingWork &w = *r.w;
    double dt = 0.0;
    if (r.o.tmq == 1) {
        read_transfer_step(r, n);
        if (r.o.hdq == 1) rdhum(w.vhum.view(), w.dvhum.view(), n, r.o.hdq_unit, w.kpoin2.view(), w.vauxv);
        dt = dynir.time - dynir.t0;
        deshyd(w.valph.view(), w.vdalph.view(), w.vteta.view(), n);
        mid_side_nodes(r);
    } else {
        dt = w.vtim(n + 1);
        dynir.time += dt;
    }
    dynir.dt = dt;
}

// The equilibrium of step n: one assembly and factorisation, then up to
// NITER corrections.  Returns normally when the step goes on to its end.
void equilibrium(Run &r, int32_t n) {
    SwellingWork &w = *r.w;
    const int32_t neq = reso.neq;
    const int64_t al = r.al;
    assemble_and_factorise(r, cond.nclnz != 0 ? 1 : 0);
    if (n == 1) {
        float seconds = 0.0f;
        affcpu(seconds, 0, 0, 5, 50, 2);
        if (esexe.mexe > 1) wlig("e", " ");
    }
    for (int32_t j = 1; j <= neq; ++j) {
        w.vuj(j) = 0.0;
        w.vpj(j) = w.vfm(j) + w.vflim(j) - w.vpj(j);
        w.vdu(j) = w.vpj(j) + w.vres(j);
    }
    if (plas.niter == 0) plas.niter = 1;
    const int32_t niter = plas.niter;
    const bool iterating = r.o.iteration != 0;
    r.iconv = 0;
    for (int32_t k = 1; k <= niter; ++k) {
        bfgs.iter = k;
        resou(r, 1, w.vdu.view());
        resou(r, 2, w.vdu.view());
        if (sparse()) affsol(1);
        element_values(r, 713, w.vdu.view(), w.vdim1.view(), w.vdcth.at(al + 1));
        for (int64_t m = 1; m <= al; ++m) {
            w.vcoel(m) += w.vdcth(al + m);
            if (r.rgib) w.tglob(m) = w.vcoel(m);
            if (nefn.active == 1 && k == 1) w.vdcth(al + m) += w.vdcth(m);
        }
        if (nefn.active == 1) section_summary(r, 2);
        for (int32_t j = 1; j <= neq; ++j) {
            w.vum(j) += w.vdu(j);
            w.vuj(j) += w.vdu(j);
        }
        if (!iterating) return;
        element_forces(r, 513, w.vum.view(), w.vdim2.view(), w.vplas.view(), pinl.value, w.vcoel.view(),
                       w.vres.view());
        for (int32_t j = 1; j <= neq; ++j) w.vres(j) = w.vfm(j) - w.vres(j);
        conver(w.vdu.view(), w.vuj.view(), w.vres.view(), w.vpj.view(), iterlo.tol, neq, k, n, r.iconv);
        r.nit = k;
        if (esexe.mexe > 1) afiter(k, 11, 1, ratios.word(5), "");
        if (r.iconv == 1) break;
        sauver(w.vres.view(), w.vdu.view(), neq);
        if (k == niter) break;
        if (k == 1) {
            sauver(w.vdim1.view(), w.vdimj.view(), cond.nclt);
            for (int32_t p = 1; p <= cond.nclt; ++p) w.vdim1(p) = 0.0;
        }
    }
    if (nefn.active == 1) {
        afflbl(4);
        aftitr("PARABERNOU", 16, 1, " ");
        afflbl(1);
        afvalr("BERNDEFMOY", sefn.eps0, 50, 16);
        afvalr("BERNCOURBX", sefn.kappa1, 50, 16);
        afvalr("BERNCOURBY", -sefn.kappa2, 50, 16);
        afflbl(1);
        sefn.eps0 = sefn.kappa1 = sefn.kappa2 = 0.0;
    }
    if (nefn.forces_only != 1) {
        for (int64_t m = 1; m <= al; ++m) w.vdcth(al + m) = w.vcoel(m) - w.vcoel(al + m) - w.vdcth(m);
        // The prescribed increments moved to vdimj when a second iteration ran.
        FView<double> increments = r.nit > 1 ? w.vdimj.view() : w.vdim1.view();
        element_forces(r, 514, w.vuj.view(), increments, w.vplas.view(), pinl.value, w.vdcth.at(al + 1),
                       w.vpj.view());
    }
    bfgs.iter = r.nit;
    suivic(w.kiter.view(), w.vconv.view(), n, 0);
    r.recorded = n;
    if (impr.impsol > 0) {
        afftol(0, 0, 0, r.nit, ratios.word(2), ratios.word(5), ratios.word(3));
        afflbl(2);
    }
    if (r.iconv != 1 && r.nit == niter) not_converged(r, n);
    if (esexe.mexe > 1) wlig("e", " ");
}

void time_step(Run &r, int32_t n) {
    SwellingWork &w = *r.w;
    const int64_t al = r.al;
    step_fields(r, n);
    if (impr.impsol > 0 || esexe.mexe > 0) {
        affpdt(n, dynir.time, 11, 0);
        afflbl(2);
    }
    dynir.t0 = dynir.time;
    const double dt = dynir.dt;
    if (r.rgib)
        cvrgib(model::knte, model::kpnte, model::ktype, model::kpgre, w.valph.view(), w.valpg.view(),
               w.vdteta.view(), w.vteta.view(), w.vdalph.view(), w.vdcth.view(), model::kprop, model::vprop.view(),
               w.kinte.view(), w.vint.view(), cont, fint, w.vplas.view(), n, r.o.ini, dt, w.vhum.view(),
               w.dvhum.view(), r.o.hdq, w.tpote.view(), w.tglob.view());
    else
        cvalka(model::knte, model::kpnte, model::ktype, model::kpgre, w.valph.view(), w.valpg.view(),
               w.vdteta.view(), w.vteta.view(), w.vdalph.view(), w.vdcth.view(), model::kprop, model::vprop.view(),
               w.kinte.view(), w.vint.view(), cont, fint, w.vplas.view(), n, r.o.ini, dt, w.vhum.view(),
               w.dvhum.view(), r.o.hdq);
    davnod(model::knte.view(), model::kpnte.view(), model::ktype, model::kpgre.view(), w.vteta.view(),
           w.vdteta.view(), w.vhum.view(), model::kprop.view(), model::vprop.view(), w.ktrav.view(), w.vavan.view(),
           dt, r.o.hdq);
    if (cchar.nchar > 0) loads(r, n + 1);
    for (int64_t i = 1; i <= al; ++i) {
        w.vcoel(al + i) = w.vcoel(i);
        w.vcoel(i) += w.vdcth(i);
    }
    {
        // The stresses as they stand: no update, no state vector.
        const int32_t kept = nefn.forces_only;
        nefn.forces_only = 1;
        double scratch[1] = {0.0};
        element_forces(r, 513, w.vum.view(), w.vdim2.view(), FView<double>(scratch, 1), 0, w.vcoel.view(),
                       w.vpj.view());
        nefn.forces_only = kept;
    }
    prescribed_values(r, n + 1);
    equilibrium(r, n);
    float seconds = 0.0f;
    affcpu(seconds, n, r.nit, 5, 50, 4);
    hydration_copy(r);
    dcanel(work(r), w.vum.view(), w.vdim2.view(), w.vplas.view(), w.vcoel.view(), w.vdcth.view());
    wlig("e", " ");
    affpdt(n, dynir.time, 0, 11);
    wlig("e", " ");
    if (impr.impsol > 0) print_displacements(r, w.vdim2.view());
    store_step(r, n);
    print_groups(r);
    reactions(r, w.vdim2.view());
}

} // namespace

void swelling_time_stepping(bool rgib, SwellingWork &w, int32_t npas1, SwellingOptions &o) {
    Run r;
    r.rgib = rgib;
    r.routine = rgib ? "EXRGIB" : "EXALKA";
    r.w = &w;
    r.o = o;
    r.npas1 = npas1;
    r.al = int64_t{cont.nsig} * elem.nelt;
    r.nit = rgib ? 0 : 1;
    // Every element's state and point table in memory, one page.
    const int64_t slice = std::max<int64_t>({pinl.value, pint.npg_max, 1});
    const int64_t buffer = slice * std::max(elem.nelt, 1);
    if (buffer > INT32_MAX) gsterr(r.routine, 9999, 1);
    lvec.npage = 1;
    lvec.lbuf = static_cast<int32_t>(buffer);
    initial_state(r);
    plas.nincr = npas1 - 1;
    bfgs.incr = 1;
    for (int32_t n = 1; n <= npas1 - 1; ++n) {
        bfgs.incr = n;
        time_step(r, n);
    }
    bfgs.incr = npas1;
    if (types::iio == 1) {
        for (int32_t *unit : {&stofac::mfacr, &stofac::mfaci})
            if (*unit > 0) {
                ficclo(*unit);
                *unit = 0;
            }
    }
    // The final-state files are complete: closed, so that a later module
    // may read them.
    for (int32_t *unit : {&o.stk_unit, &o.stu_unit})
        if (*unit > 0) {
            ficclo(*unit);
            *unit = 0;
        }
    verlec();
    wlig("e", " ");
    // Only the steps that recorded a row (none when the steps were not
    // iterated).
    if (plas.niter != 1) suivic(w.kiter.view(), w.vconv.view(), r.recorded, 1);
}

} // namespace voran
