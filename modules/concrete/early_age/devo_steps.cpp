// Module DEVO: the time stepping.  Implicit Euler on
//   (K + C/dt) T(t + dt) = (C/dt) T(t) + F(t + dt) + S(T(t + dt)),
// S the hydration source over the step (hydration_source.hpp), found by
// fixed-point iterations that reuse the factors of K + C/dt; prescribed
// temperatures by penalty.  A sub-step whose iterations fail is halved and
// the rest of the step covered by sub-steps, so that results fall on the
// instants of the data; a sub-step shorter than its step length times
// 2^-20 ends the run (status 200, the stored instants kept).  K + C/dt is
// built and factorised again when the step length changes or when the
// condition sets acting at the end of the step differ from those its
// penalties were set for.  On the skyline path in memory one array holds,
// in turn, K + C/dt (its blocks and then its factors parked on the work
// file of frigi word 1) and C/dt (on that of word 2).
#include "fe/matvec.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/workfiles.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "model/penalty.hpp"
#include "modules/concrete/early_age/devo.hpp"
#include "modules/concrete/early_age/devo_results.hpp"
#include "modules/concrete/early_age/hydration_source.hpp"
#include "modules/diffusion/diffusion_services.hpp"
#include "modules/linear/line.hpp"
#include "output/results_file.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"
#include "solvers/solver_interface.hpp"
#include "solvers/sparse_assembly.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace voran {

namespace {

constexpr const char *kRoutine = "EXTEXO";
// The shortest sub-step, as a fraction of its step's length.
const double kShortestSubStep = std::ldexp(1.0, -20);
// The most sub-steps a step may take.  A sub-step accepted after halvings
// keeps its length to the end of the step, so a step halved k times goes on
// in 2^k sub-steps: past some thirteen halvings the step is far too long for
// the data (or the iterations cannot converge), and the million sub-steps
// the shortest one allows would run for hours.
constexpr int32_t kMostSubSteps = 10000;

bool sparse() { return types::isolv != 0; }
bool in_memory() { return !sparse() && matrix.nbloc == 1; }
bool heat_law() { return cqab.intervals > 0; }

void resou(FView<double> v, int32_t iopt) {
    using namespace devo_m;
    int_sol::resou(vkgs.view(), vkgi.view(), vknd.view(), v, model::kld.view(), reso.neq, keb.view(), kpb.view(),
                   frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec, iopt, asse, tab_mul::vaval.view());
}

// penald on the right-hand side v for the condition sets of instant
// step + 1.
void penalise(const DevoStepping &d, FView<double> v, int32_t step, int32_t mode, double t0 = 0.0, double t1 = 0.0,
              double t = 0.0) {
    using namespace devo_m;
    int32_t changed = 0;
    penald(vknd.view(), frigi.unit3, v, kcond.view(), vcond.view(), model::krepn.view(), model::vrepv.view(),
           ktrav.view(), model::vdimp.view(), d.nsetcl, step, t0, t1, t, mode, changed);
}

// The matrix of option 24 with the current comat: skyline, its diagonal
// into `diagonal` and its blocks on `unit` (copied there when in memory);
// sparse, into `values` (and the solver's storage), its diagonal copied.
void assemble(FView<double> diagonal, int32_t unit, FView<double> values, bool special) {
    using namespace devo_m;
    FArray<double> none(1);
    rgdt.icod = 24;
    spg.value = special ? 1 : 0;
    if (!sparse()) {
        assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, none.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm,
              kinte.view(), keb.view(), none.view(), 0, none.view(), 0, none.view(), none.view(), 0, fint, unit,
              matrix.nbloc, matrix.lbloc, matrix.nrec, 0, kloce.view(), vcore.view(), vke.view(), vfe.view(),
              vdle.view(), vint.view(), none.view(), none.view(), diagonal, vkgs.view(), vkgi.view(), none.view(),
              24);
        if (in_memory()) ecrit(unit, 1, vkgs.view(), matrix.lbloc);
    } else {
        AssemblyModel m = whole_model_sources(kinte.view(), none.view());
        AssemblyWork w = element_work(kloce, vcore, vke, vfe, vdle, vint, none.view(), none.view());
        int_sol::asscsc(rgdt, asse, m, 0, w, tab_mul::kjcn.view(), tab_mul::kicn.view(), values, none.view());
        for (int32_t i = 1; i <= reso.neq; ++i) diagonal(i) = values(kimapd(i, 1));
    }
    spg.value = 0;
}

// K + C/dt with the penalties of the condition sets of instant step + 1,
// factorised; C/dt kept for the right-hand sides.
void build_matrices(const DevoStepping &d, int32_t step, double dt, float &seconds) {
    using namespace devo_m;
    const int32_t neq = reso.neq;
    comat.a = 1.0;
    comat.b = 1.0 / dt;
    assemble(vknd.view(), frigi.unit1, tab_mul::vaval.view(), true);
    if (sparse()) int_sol::getmpm(neq, asse, pkp.view());
    io_rewind(frigi.unit3);
    write_real_record(frigi.unit3, vknd.view(), neq, kRoutine);
    penalise(d, vunj.view(), 0, 3);
    comat.a = 0.0;
    assemble(vkmd.view(), frigi.unit2, vavalm.view(), false);
    // Mode 5 restores the unpenalised diagonal and penalises it; the
    // right-hand side it clears is scratch here.
    penalise(d, vunj.view(), step, 5);
    if (sparse()) {
        int_sol::setmpm(neq, asse, pkp.view());
        for (int32_t i = 1; i <= neq; ++i) tab_mul::vaval(kimapd(i, 1)) = vknd(i);
        int_sol::setdmp(neq, asse, vknd.view(), kimapd);
    } else if (in_memory()) {
        lectur(frigi.unit1, 1, vkgs.view(), matrix.lbloc);
    }
    resou(vunj.view(), 0);
    if (in_memory()) ecrit(frigi.unit1, 1, vkgs.view(), matrix.lbloc);
    if (d.cpu && step == 1) {
        wlig("e", " ");
        affcpu(seconds, 0, 0, 5, 50, 2);
        wlig("e", " ");
    }
}

// vvit = (C/dt) vum.
void capacity_product() {
    using namespace devo_m;
    const int32_t neq = reso.neq;
    if (sparse()) {
        multicsc(neq, tab_mul::kjcn.view(), tab_mul::kicn.view(), vavalm.view(), vum.view(), vvit.view());
        return;
    }
    if (in_memory()) lectur(frigi.unit2, 1, vkgs.view(), matrix.lbloc);
    multi(vkgs.view(), vkmd.view(), model::kld.view(), vum.view(), vvit.view(), keb.view(), neq, frigi.unit2,
          matrix.nbloc, matrix.lbloc, matrix.nrec);
}

// Whether a condition set acts at instant j and not at instant k, or the
// reverse.
bool active_sets_differ(const DevoStepping &d, int32_t j, int32_t k) {
    const FView<int32_t> kcond = devo_m::kcond.view();
    for (int32_t s = 1; s <= condt.nset; ++s)
        if (kcond(s, j, d.nsetcl) != kcond(s, k, d.nsetcl)) return true;
    return false;
}

StepOutputArrays output_arrays() {
    using namespace devo_m;
    return {.kinte = kinte.view(), .kloce = kloce.view(), .ktrav = ktrav.view(), .vint = vint.view(),
            .vcore = vcore.view(), .vdle = vdle.view(), .vke = vke.view(), .vcone = vcone.view(),
            .vvite = vvite.view(), .vcoel = vcoel.view(), .vvit = vvit.view(), .vcont = vcont.view(),
            .tabsp = tabsp.view(), .velocities = FView<double>(), .velocity_stride = 0};
}

// The prints, element results and store of instant k at time t.
void instant(const DevoStepping &d, ResultsHeader &header, int32_t &stored, double t, int32_t k) {
    using namespace devo_m;
    step_prints_and_element_results(d.prints, d.storage, vum.view(), model::vdimp.view(), output_arrays());
    const int32_t saved = cont.nsig;
    cont.nsig = d.storage.isrc;
    if (ksre(k + 1) > 0) {
        header.vtab(1) = static_cast<float>(t);
        headen(header, 1, "TimeStep", k == 0 ? 0 : ++stored);
    }
    sotexo(t, k, d.storage.storage_unit);
    cont.nsig = saved;
}

[[noreturn]] void stop_at_shortest_sub_step(int32_t step, double t) {
    char time[32];
    std::snprintf(time, sizeof time, "%12.5E", t);
    print_message(" **** DEVO : pas " + std::to_string(step) + ", temps " + time +
                  " : sous-pas plus court que le pas / 2**20, arret ****");
    print_message(" **** DEVO: step " + std::to_string(step) + ", time " + time +
                  ": sub-step shorter than the step / 2**20, stop ****");
    msgerr(kRoutine, 200, 2, 9999);
}

// The stop of step `step` before its sub-step kMostSubSteps + 1, at the time
// t its accepted sub-steps reached: a non-convergence (message 201 with the
// bound), whose stored instants stay.
[[noreturn]] void stop_past_most_sub_steps(int32_t step, double t) {
    char time[32];
    std::snprintf(time, sizeof time, "%12.5E", t);
    const std::string most = std::to_string(kMostSubSteps);
    print_message(" **** DEVO : pas " + std::to_string(step) + ", temps " + time + " : plus de " + most +
                  " sous-pas, arret ****");
    print_message(" **** DEVO: step " + std::to_string(step) + ", time " + time + ": more than " + most +
                  " sub-steps, stop ****");
    msgerr(kRoutine, 201, 2, kMostSubSteps);
}

enum class Verdict { Accept, Halve, Iterate };

// The decision after iteration iter with the change n and its relative
// shrink rel.
Verdict decide(const DevoStepping &d, int32_t iter, double n, double rel) {
    if (std::fabs(n) <= d.tol) return Verdict::Accept;
    if (iter >= d.niter) {
        if (iter == d.niter) return Verdict::Halve;
        return rel >= d.toli ? Verdict::Accept : Verdict::Halve;
    }
    return rel < d.toli ? Verdict::Halve : Verdict::Iterate;
}

} // namespace

void devo_time_stepping(const DevoStepping &d) {
    using namespace devo_m;
    const int32_t ndlt = codl.ndlt, npas = d.npas1 - 1;
    const StepTables t{.npas1 = d.npas1, .nchar = cchar.nchar, .ncset = d.nsetcl, .vtemp = vpas.view(),
                       .vft = vft.view(), .kcond = kcond.view(), .vcond = vcond.view(), .ksre = ksre.view()};
    ResultsHeader header;
    inihead(header);
    start_step_results("DEVO", d.npas1, vint.view(), kinte.view());
    double time = vpas(1);
    penalise(d, vum.view(), 0, 2);
    afflbl(4);
    aftitr("TEMPINITIA", 51, 4, "-");
    affpdt(0, time, 11, 11);
    int32_t stored = 0;
    instant(d, header, stored, time, 0);
    load_vector(kRoutine, t, 1, vfn.view(), vfg.view());
    for (int32_t i = 1; i <= ndlt; ++i) vuni(i) = vum(i);
    float seconds = 0.0f;
    if (d.cpu) {
        wlig("e", " ");
        affcpu(seconds, 0, 0, 5, 50, 1);
    }
    if (npas == 0) return;

    double dtlast = 0.0;
    int32_t built_for = 0; // the instant whose condition sets the matrix's penalties hold
    for (int32_t s = 1; s <= npas; ++s) {
        const double tprev = time, length = vpas(s + 1), tend = tprev + length;
        double tstart = tprev, dt = length;
        time = tend;
        for (int32_t i = 1; i <= ndlt; ++i) vfm(i) = vfn(i);
        load_vector(kRoutine, t, s + 1, vfn.view(), vfg.view());
        int32_t iter = 0, sub_steps = 0;
        for (;;) {
            if (++sub_steps > kMostSubSteps) stop_past_most_sub_steps(s, tstart);
            const bool reused = std::fabs(dt - dtlast) / dt < 1e-10 && !active_sets_differ(d, built_for, s + 1);
            if (!reused) {
                build_matrices(d, s, dt, seconds);
                dtlast = dt;
                built_for = s + 1;
            }
            capacity_product();
            for (int32_t i = 1; i <= ndlt; ++i)
                vvit(i) += ((time - tprev) * vfn(i) + (tend - time) * vfm(i)) / length;
            Verdict verdict = Verdict::Iterate;
            double prev = 0.0;
            for (iter = 0;; ++iter) {
                if (heat_law()) {
                    charex(vuni.view(), vqm.view(), vqj.view(), vcoel.view(), vfg.view(), kina.view(), ktexo.view(),
                           dt);
                    for (int32_t i = 1; i <= ndlt; ++i) vunj(i) = vvit(i) + vfg(i);
                } else {
                    for (int32_t i = 1; i <= ndlt; ++i) vunj(i) = vvit(i);
                }
                penalise(d, vunj.view(), s, 41, tprev, tend, time);
                if (in_memory()) lectur(frigi.unit1, 1, vkgs.view(), matrix.lbloc);
                resou(vunj.view(), 1);
                resou(vunj.view(), 2);
                if (sparse() && d.quality) affsol(1);
                double n = 0.0, rel = 0.0;
                if (heat_law()) {
                    norm(vuni.view(), vunj.view(), ndlt, n);
                    if (iter == 0 && reused)
                        for (int32_t l = 0; l < 3; ++l) wlig("l", " ");
                    afiter(iter, 11, 2, n, "");
                    rel = n == 0.0 ? 0.0 : std::fabs((std::fabs(n) - prev) / n);
                    prev = std::fabs(n);
                }
                for (int32_t i = 1; i <= ndlt; ++i) vuni(i) = vunj(i);
                verdict = decide(d, iter, n, rel);
                if (verdict != Verdict::Iterate) break;
            }
            if (verdict == Verdict::Halve) {
                dt = std::min(dt * 0.5, tend - tstart);
                time = tstart + dt;
                if (dt < length * kShortestSubStep) stop_at_shortest_sub_step(s, time);
                wlig("l+e", " ");
                aftitr("NOCVGDIVP2", 11, 1, " ");
                afinte(dt, time, 11);
                for (int32_t i = 1; i <= ndlt; ++i) {
                    vuni(i) = vum(i);
                    vqj(i) = vqm(i);
                }
                continue;
            }
            tstart = time;
            for (int32_t i = 1; i <= ndlt; ++i) {
                vqm(i) = vqj(i);
                vum(i) = vuni(i);
            }
            if (std::fabs(time - tend) <= 1e-10) break;
            dt = std::min(dt, tend - time);
            time += dt;
            afinte(dt, time, 11);
        }
        affpdt(s, time, 11, 11);
        instant(d, header, stored, time, s);
        if (d.cpu) {
            wlig("e", " ");
            affcpu(seconds, s, iter + 1, 5, 50, 4);
            wlig("e", " ");
        }
    }
    verlec();
}

} // namespace voran
