// Module VIZU: the time loop.  Step k goes from t_s to t_e = t_s + DT by
// the implicit Euler scheme
//   C(u) (u - u_b) / dt + K(u) u = F(t) + Q(u)
// over sub-steps [t_b, t_b + dt], each solved by passes on the increment:
//   A du = F(t) + Q(u_i) - K(u_i) u_i - C(u_i) (u_i - u_b) / dt,  u_i+1 = u_i + du,
// A the secant matrix K + C/dt (fixed point, option 24) or the tangent
// (Newton, option 2141).  A sub-step whose passes do not bring max |du|
// below TOL is started again with half its length, at most NDIV times in a
// row.  The steady start ramps the loads, prescribed values and exchange
// values of the first time point by a factor L from 0 to 1, each increment
// solved by the same passes with K alone (options 2 and 2140).
#include "modules/diffusion/vizu.hpp"

#include "fe/residuals.hpp"
#include "fe/skyline_assembly.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "model/penalty.hpp"
#include "modules/concrete/early_age/mesh_correspondence.hpp"
#include "modules/concrete/early_age/transfer_files.hpp"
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

namespace voran {

namespace {

constexpr const char *kRoutine = "EXDTNL";

bool sparse() { return types::isolv != 0; }
bool newton() { return asse.nsym == 1 && dtnsym.value == 0; }

// Every attempt starts in fixed-point mode: the secant matrices, under the
// non-symmetric storage of a sparse solver with method N (whose pattern
// cannot change between passes); method C always non-symmetric.
void set_starting_mode(const VizuRun &run) {
    if (sparse() && run.method == 'N') {
        asse.nsym = 1;
        dtnsym.value = 1;
    } else {
        asse.nsym = run.method == 'C' ? 1 : 0;
        dtnsym.value = 0;
    }
}

void switch_to_newton_after_nitpf(const VizuRun &run, int32_t it) {
    if (run.method == 'N' && it >= run.nitpf) {
        asse.nsym = 1;
        dtnsym.value = 0;
    }
}

// The elements of type "SP1T" take the start value of the sub-step on the
// first pass (s = 0) and 0 afterwards.
void cordel(const VizuRun &run, int32_t s) {
    using namespace vizu_m;
    if (run.method == 'C') return;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (model::ktype(e).compare(0, 4, "SP1T") != 0) continue;
        const int64_t b = int64_t(e - 1) * run.nvb;
        for (int32_t p = model::kpnte(e), j = 1; p < model::kpnte(e + 1); ++p, ++j) {
            const int32_t n = model::knte(p);
            if (n >= 1 && n <= codl.nnt) vdela(b + j) = (1 - s) * vum(n);
        }
    }
}

// The temperatures of time point j (column j of vth) into the third
// segment of every value block.
void fill_temperatures(const VizuRun &run, int32_t j) {
    using namespace vizu_m;
    if (run.mthx != 1) return;
    const FView<double> column = vth.at(int64_t(j - 1) * codl.ndlt + 1);
    const int64_t offset = int64_t{codl.ndim} * run.nnel;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int64_t b = int64_t(e - 1) * run.nvb + offset;
        for (int32_t p = model::kpnte(e), slot = 1; p < model::kpnte(e + 1); ++p, ++slot) {
            const int32_t n = model::knte(p);
            if (n >= 1 && n <= codl.nnt && model::kdlnc(n + 1) > model::kdlnc(n))
                vdela(b + slot) = column(model::kdlnc(n) + 1);
        }
    }
}

// The increments since the sub-step start and (methods N and P) the
// current values into the value blocks; the current iterate is
// current - (1 - a) start.
void element_values(const VizuRun &run, double a) {
    using namespace vizu_m;
    cvdel(vdelm.view(), vdela.view(), a, vum.view(), vumk.view(), run.method == 'C' ? -run.nvb : run.nvb);
}

// The global matrix of option icod at the iterate vumk: skyline blocks, or
// the compressed-column storage of the sparse solvers with its diagonal
// copied to vknd.  The unpenalised diagonal goes to its work file.
void assemble_matrix(const VizuRun &run, int32_t icod) {
    using namespace vizu_m;
    FArray<double> none(1);
    rgdt.icod = icod;
    spg.value = 1;
    if (!sparse()) {
        assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(),
              model::knemm, kinte.view(), keb.view(), vdela.view(), run.nvb, vdelm.view(), run.nnel, vumk.view(),
              model::vdimp.view(), 1, fint, frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec, 0, kloce.view(),
              vcore.view(), vke.view(), vfe.view(), vdle.view(), vint.view(), velem.view(), vnoli.view(),
              vknd.view(), vkgs.view(), vkgi.view(), none.view(), icod);
    } else {
        AssemblyModel m = whole_model_sources(kinte.view(), none.view());
        m.vlong = vdela.view();
        m.nval = run.nvb;
        m.vblock = vdelm.view();
        m.nblk = run.nnel;
        m.vglobal = vumk.view();
        m.vprescribed = model::vdimp.view();
        m.igather = 1;
        AssemblyWork w = element_work(kloce, vcore, vke, vfe, vdle, vint, velem.view(), vnoli.view());
        int_sol::asscsc(rgdt, asse, m, 0, w, tab_mul::kjcn.view(), tab_mul::kicn.view(), tab_mul::vaval.view(),
                        none.view());
        for (int32_t i = 1; i <= reso.neq; ++i) vknd(i) = tab_mul::vaval(kimapd(i, 1));
    }
    spg.value = 0;
    io_rewind(frigi.unit3);
    write_real_record(frigi.unit3, vknd.view(), codl.ndlt, kRoutine);
}

// Adds the element residuals of option icod at the iterate into vdum.
void add_residual(const VizuRun &run, int32_t icod, bool special) {
    using namespace vizu_m;
    FArray<double> none(1);
    rgdt.icod = icod;
    spg.value = special ? 1 : 0;
    residu(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, none.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), fint.unit,
           vdela.view(), run.nvb, vdelm.view(), run.nnel, vumk.view(), model::vdimp.view(), 1, kloce.view(),
           vcore.view(), vfe.view(), vint.view(), velem.view(), vdle.view(), vnoli.view(), vdum.view(), 1, icod);
    spg.value = 0;
}

// The exchange flux of the ENL groups at the iterate, into vfg.
void exchange_flux(const VizuRun &run, int32_t step) {
    using namespace vizu_m;
    assfnl(kloce.view(), vcore.view(), vfe.view(), vint.view(), kinte.view(), vdela.view(), run.nvb, vfg.view(),
           vumk.view(), vdle.view(), kflu.view(), vft.view(), vnoli.view(), step, run.npas1, run.nflu);
}

// penald on the vector v for the condition sets of time point step + 1.
void penalise(const VizuRun &run, FView<double> v, int32_t step, int32_t mode, double ts = 0.0, double te = 0.0,
              double t = 0.0) {
    using namespace vizu_m;
    int32_t changed = 0;
    penald(vknd.view(), frigi.unit3, v, kcond.view(), vcond.view(), model::krepn.view(), model::vrepv.view(),
           ktrav.view(), model::vdimp.view(), run.ncset, step, ts, te, t, mode, changed);
}

// The prescribed degrees of freedom of the sets of time point step + 1 held
// by the penalty, their increment 0; on the sparse path the diagonal goes
// back into the stored matrix.
void penalise_increment(const VizuRun &run, int32_t step) {
    using namespace vizu_m;
    penalise(run, vdum.view(), step, 5);
    if (!sparse()) return;
    for (int32_t i = 1; i <= reso.neq; ++i) tab_mul::vaval(kimapd(i, 1)) = vknd(i);
    if (types::isolv == 1) int_sol::setdmp(reso.neq, asse, vknd.view(), kimapd);
}

void resou(int32_t iopt) {
    using namespace vizu_m;
    int_sol::resou(vkgs.view(), vkgi.view(), vknd.view(), vdum.view(), model::kld.view(), reso.neq, keb.view(),
                   kpb.view(), frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec, iopt, asse,
                   tab_mul::vaval.view());
}

// Factorises and solves for the increment in vdum; false when a
// non-symmetric factorisation met a non-positive pivot (the symmetric one
// stops the run).
bool solve(const VizuRun &run) {
    int_sol::setpiv(asse.nsym == 1 ? 3 : 1);
    resou(0);
    int32_t pivot = 0;
    int_sol::getpiv(pivot);
    if (asse.nsym == 1 && pivot == -2) return false;
    resou(1);
    if (sparse() && run.qua) affsol(1 + asse.nsym);
    resou(2);
    return true;
}

enum class Pass { Converged, Failed, Pivot };

// The convergence measure of a pass: the largest |du|, printed with the
// iteration mode.
double measure(int32_t it) {
    using namespace vizu_m;
    double m = 0.0;
    norm(vdum.view(), vdum.view(), -codl.ndlt, m);
    afiter(it, 11, 2, m, newton() ? "NEWTON" : "POINT FIXE");
    return m;
}

// The state of the time loop carried from pass to pass and step to step.
struct LoopState {
    double m1 = 0.0, m2 = 0.0; // the two previous measures (stagnation test)
    double g0 = 0.0, g = 0.0;  // generalised mass of the first assembly of step 1, of the latest one
    bool g0_taken = false;
    int32_t passes = 0;        // passes of the last attempt
    float seconds = 0.0f;
};

// Passes of one attempt of the sub-step [t_b, t] of step k.
Pass attempt(const VizuRun &run, LoopState &s, int32_t k, double ts, double te, double t, double dt) {
    using namespace vizu_m;
    const int32_t neq = reso.neq;
    set_starting_mode(run);
    for (int32_t i = 1; i <= codl.ndlt; ++i) vuinc(i) = vumk(i);
    penalise(run, vumk.view(), k, 42, ts, te, t);
    cvflu(kflu.view(), vdela.view(), 1.0, vft.view(), k, run.npas1, ts, te, t, -run.nvb, run.nflu);
    const double full = te - ts;
    for (int32_t it = 0;; ++it) {
        s.passes = it + 1;
        switch_to_newton_after_nitpf(run, it);
        element_values(run, 1.0);
        cordel(run, it == 0 ? 0 : 1);
        vizu.mass_balance = 0.0;
        comat.a = 1.0;
        comat.b = 1.0 / dt;
        fill_temperatures(run, k + 1);
        assemble_matrix(run, newton() ? 2141 : 24);
        if (run.ppm_unit != 0 && k == 1 && it == 0 && !s.g0_taken) {
            s.g0 = vizu.mass_balance;
            s.g0_taken = true;
            fwrite(run.ppm_unit, "(1X,1P,E15.5,15X,E15.5)", 0.0, 0.0);
            if (s.g0 == 0.0) {
                print_message(" **** VIZU PPM : la masse du premier pas est nulle : perte de masse non definie ****");
                print_message(" **** VIZU PPM: the mass of the first step is 0: no mass loss is defined ****");
            }
        }
        s.g = vizu.mass_balance;
        if (it == 0) penalise(run, vdum.view(), 0, 3);

        for (int32_t i = 1; i <= neq; ++i) vdum(i) = ((t - ts) * vfn(i) + (te - t) * vfm(i)) / full;
        if (run.enl) {
            exchange_flux(run, k);
            for (int32_t i = 1; i <= neq; ++i) vdum(i) += vfg(i);
        }
        comat.a = -1.0;
        comat.b = run.method == 'C' ? 0.0 : -1.0 / dt;
        add_residual(run, run.method == 'C' ? 624 : 625, it == 0);
        penalise_increment(run, k);
        if (!solve(run)) return Pass::Pivot;
        if (k == 1 && it == 0) {
            afflbl(1);
            affcpu(s.seconds, 0, 0, 5, 50, 7);
            afflbl(1);
        }
        for (int32_t i = 1; i <= neq; ++i) vumk(i) += vdum(i);
        if (run.niter == 0) return Pass::Converged;
        const double m = measure(it);
        const double a = std::fabs(m);
        // Three measures within 1 %: the fixed point stagnates, Newton takes over.
        if (!newton()) {
            if (m != 0.0 && run.method == 'N' && dtnsym.value == 0 && std::fabs(a - s.m1) / a < 0.01 &&
                std::fabs(a - s.m2) / a < 0.01)
                asse.nsym = 1;
            s.m2 = s.m1;
            s.m1 = a;
        }
        if (a < run.tol) return Pass::Converged;
        if (it + 1 > run.niter) return Pass::Failed;
    }
}

[[noreturn]] void too_many_halvings() { stop_with_text("Nombre maxi de divisions du pas atteint"); }

// Step k: sub-steps from t_s to t_e, each halved when it does not converge
// (a non-positive Newton pivot counts as a halving too, so that the step
// cannot shrink without end).  Returns the time reached.
double advance(const VizuRun &run, LoopState &s, int32_t k, double ts) {
    using namespace vizu_m;
    const double te = ts + vtemps(k + 1);
    double tb = ts, dt = vtemps(k + 1), t = te;
    vizu.time = t;
    for (;;) {
        for (int32_t i = 1; i <= codl.ndlt; ++i) vum(i) = vumk(i);
        for (int32_t h = 0;;) {
            const Pass pass = attempt(run, s, k, ts, te, t, dt);
            if (pass == Pass::Converged) break;
            for (int32_t i = 1; i <= codl.ndlt; ++i) vumk(i) = vuinc(i);
            dt = std::min(te - tb, dt / 2.0);
            t = tb + dt;
            vizu.time = t;
            if (pass == Pass::Pivot) {
                afflbl(1);
                aftitr("PASSAPFIXE", 11, 1, " ");
            }
            wlig("l+e", " ");
            aftitr("NOCVGDIVP2", 11, 1, " ");
            wlig("e", " ");
            afinte(dt, t, 11);
            if (++h > run.ndiv) too_many_halvings();
        }
        tb = t;
        if (std::fabs(t - te) <= 1e-5) return t;
        dt = std::min(te - t, dt);
        t += dt;
        vizu.time = t;
        afinte(dt, t, 11);
    }
}

// ------------------------------------------------------------ steady start

void ramp_halvings_exhausted(int32_t ndiv) {
    print_message(" **** VIZU : regime permanent non atteint apres " + std::to_string(ndiv) +
                  " divisions de l'increment de chargement ****");
    print_message(" **** VIZU: steady state not reached after " + std::to_string(ndiv) +
                  " halvings of the load increment ****");
    gsterr(kRoutine, 9999, 1);
}

// One try of the load increment L0 -> L; vum the starting state.
Pass ramp_increment(const VizuRun &run, double l, int32_t &it) {
    using namespace vizu_m;
    const int32_t neq = reso.neq;
    FArray<double> values(std::max(condt.nclt_max, 1));
    himp(vumk.view(), vum.view(), vcond.view(), kcond.view(), values.view(), ktrav.view(), l);
    cvflu(kflu.view(), vdela.view(), l, vft.view(), 0, run.npas1, 0.0, 0.0, 0.0, run.nvb, run.nflu);
    for (it = 0;; ++it) {
        switch_to_newton_after_nitpf(run, it);
        element_values(run, l);
        fill_temperatures(run, 1);
        comat.a = 1.0;
        assemble_matrix(run, newton() ? 2140 : 2);
        if (run.enl) exchange_flux(run, 0);
        for (int32_t i = 1; i <= neq; ++i) vdum(i) = l * (vfn(i) + (run.enl ? vfg(i) : 0.0));
        comat.a = -1.0;
        comat.b = 0.0;
        add_residual(run, run.method == 'C' ? 624 : 625, false);
        if (it == 0) penalise(run, vdum.view(), 0, 3);
        penalise_increment(run, 0);
        if (!solve(run)) return Pass::Pivot;
        for (int32_t i = 1; i <= neq; ++i) vumk(i) += vdum(i);
        if (run.niter == 0) return Pass::Converged;
        const double m = std::fabs(measure(it));
        if (m < run.tol) return Pass::Converged;
        if (it + 1 > run.niter) return Pass::Failed;
    }
}

// The steady state of the first time point from the INI state, by a load
// ramp whose increment halves when it fails, at most NDIV times in a row.
void steady_state(const VizuRun &run) {
    using namespace vizu_m;
    for (int32_t i = 1; i <= codl.ndlt; ++i) vum(i) = vumk(i);
    double l = 0.0, dl = 1.0;
    int32_t halvings = 0;
    bool retried_in_fixed_point = false;
    for (;;) {
        const double l0 = l;
        l = l0 + dl;
        afalph(l0, l, 11);
        for (int32_t i = 1; i <= codl.ndlt; ++i) vuinc(i) = vumk(i);
        int32_t it = 0;
        const Pass pass = ramp_increment(run, l, it);
        if (pass == Pass::Converged) {
            if (run.niter == 0 || l >= 0.99999) return;
            dl = it == 0 ? 1.0 - l : std::min(10.0 * dl / it, 1.0 - l);
            halvings = 0;
            retried_in_fixed_point = false;
            continue;
        }
        for (int32_t i = 1; i <= codl.ndlt; ++i) vumk(i) = vuinc(i);
        l = l0;
        // Method N tries the increment once more in fixed-point mode.
        if (run.method == 'N' && !retried_in_fixed_point) {
            set_starting_mode(run);
            retried_in_fixed_point = true;
            continue;
        }
        retried_in_fixed_point = false;
        dl /= 2.0;
        if (pass == Pass::Failed) {
            wlig("l+e", " ");
            aftitr("NOCVGDIVI2", 11, 1, " ");
        }
        if (++halvings > run.ndiv) ramp_halvings_exhausted(run.ndiv);
    }
}

// ------------------------------------------------------------ transfer file

// The node's equation (one unknown per node), 0 for a node without one.
int32_t node_equation(int32_t n) {
    if (model::kdlnc(n + 1) <= model::kdlnc(n)) return 0;
    return std::max(model::kneq(model::kdlnc(n) + 1), 0);
}

// TXH: stored step kpas(j) of the transfer file, then its load vfh: the
// nodal sources (option code 9) of the rate of its second values, times
// XKC0 at the nodes that take it (INA), 0 elsewhere.
void transfer_load(VizuRun &run, int32_t j) {
    using namespace vizu_m;
    int32_t npas2 = 0;
    rdthex(vaux2.view(), run.txh_time, vteta.view(), vdteta.view(), valph.view(), vdalph.view(), kpoin.view(),
           kpas(j), run.txh_unit, npas2);
    FView<double> rate = vaux2.view();
    for (int32_t i = 1; i <= reso.neq; ++i) rate(i) = 0.0;
    for (int32_t n = 1; n <= codl.nnt; ++n)
        if (const int32_t e = node_equation(n); e > 0) rate(e) = vdalph(n);
    FArray<double> none(1);
    rgdt.icod = 9;
    residu(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, none.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), fint.unit, none.view(),
           0, none.view(), 0, rate, model::vdimp.view(), 1, kloce.view(), vcore.view(), vfe.view(), vint.view(),
           vcone.view(), vdle.view(), none.view(), vfh.view(), 0, 9);
    for (int32_t n = 1; n <= codl.nnt; ++n)
        if (const int32_t e = node_equation(n); e > 0) vfh(e) = kina(n) == 1 ? run.xkc0 * vfh(e) : 0.0;
}

void subtract_transfer_load(const VizuRun &run) {
    using namespace vizu_m;
    if (run.txh_unit == 0) return;
    for (int32_t i = 1; i <= reso.neq; ++i) vfn(i) -= vfh(i);
}

// ------------------------------------------------------------ output

StepOutputArrays output_arrays(const VizuRun &run) {
    using namespace vizu_m;
    const bool convection = run.method == 'C';
    return {.kinte = kinte.view(), .kloce = kloce.view(), .ktrav = ktrav.view(), .vint = vint.view(),
            .vcore = vcore.view(), .vdle = vdle.view(), .vke = vke.view(), .vcone = vcone.view(),
            .vvite = vvite.view(), .vcoel = vcoel.view(), .vvit = vvit.view(), .vcont = vcont.view(),
            .tabsp = tabsp.view(), .velocities = convection ? vdela.view() : FView<double>(),
            .velocity_stride = convection ? run.nvb : 0};
}

} // namespace

void vizu_time_loop(VizuRun &run) {
    using namespace vizu_m;
    const StepTables tables = vizu_step_tables(run);
    ResultsHeader header;
    inihead(header);
    start_step_results("VIZU", run.npas1, vint.view(), kinte.view());
    set_starting_mode(run);

    LoopState s;
    double t = vtemps(1);
    vizu.time = t;
    penalise(run, vumk.view(), 0, 2);
    if (run.txh_unit != 0) {
        tabcor(model::vcorg.view(), model::ktype, model::kpnte.view(), model::knte.view(), kpoin.view(),
               ktrav.view(), run.txh_unit);
        transfer_load(run, 1);
    }
    load_vector(kRoutine, tables, 1, vfn.view(), vfg.view());
    subtract_transfer_load(run);
    affcpu(s.seconds, 0, 0, 5, 50, 1);
    wlig("e", " ");
    if (run.steps.iperm > 0) steady_state(run);

    const StepOutputArrays arrays = output_arrays(run);
    afflbl(3);
    print_initial_heading(t);
    // The stored time points are numbered from 0 in their order, so that the
    // transfer files find them all.
    int32_t stored = 0;
    step_output("VIZU", run.prints, run.steps, tables, vumk.view(), t, 0, arrays, header, true, 0);

    for (int32_t k = 1; k < run.npas1; ++k) {
        if (run.txh_unit != 0) transfer_load(run, k + 1);
        for (int32_t i = 1; i <= codl.ndlt; ++i) vfm(i) = vfn(i);
        load_vector(kRoutine, tables, k + 1, vfn.view(), vfg.view());
        subtract_transfer_load(run);
        t = advance(run, s, k, t);
        print_step_heading(k, t);
        if (run.ppm_unit != 0 && s.g0 != 0.0)
            fwrite(run.ppm_unit, "(1X,1P,E15.5,15X,E15.5)", t,
                   100.0 * (run.vum0 - s.g / (s.g0 / run.vum0)) / run.rob);
        afflbl(3);
        afvalr("BILMASGENE", s.g, 55, 11);
        if (ksre(k + 1) > 0) ++stored;
        step_output("VIZU", run.prints, run.steps, tables, vumk.view(), t, k, arrays, header, true, stored);
        afflbl(1);
        affcpu(s.seconds, k, s.passes, 5, 50, 4);
        afflbl(1);
    }
    // The transfer files, from the time points stored in the results file.
    for (int32_t mode : {1, 2}) {
        if (!(mode == 1 ? run.ptx : run.hrl)) continue;
        protex(model::vcorg.view(), model::knte.view(), model::kpnte.view(), model::ktype, model::kpgre.view(),
               tabsp.view(), vteta.view(), vdteta.view(), valph.view(), vdalph.view(), ktrav.view(), vaux2.view(),
               run.npas1, mode);
    }
    verlec();
}

} // namespace voran
