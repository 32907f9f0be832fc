// Module NAPP: the computation of an "EXEC" run.  Step i of length DT is
// computed by sub-steps of length dt, each by the two-level scheme of weight
// 2/3 on the new time, halved:
//   A u(n+1) = B u(n) + F(n) / 6 + F(n+1) / 3,
//   A = K / 3 + C / (2 dt),  B = -K / 6 + C / (2 dt),
// K the transmissivity and C the storage of the aquifer at the current heads
// (element option 24 with comat = (a, b)), iterated by fixed point: both
// matrices are assembled again with the latest heads until the largest head
// change falls below TOL.  The steady state solves K(u) u = F by a relaxed
// fixed point.  A has its blocks on the work file of frigi word 1, B on that
// of word 2, the unpenalised diagonal of A (or K) on the sequential file of
// word 3, from which the penalties of the prescribed heads are set.
#include "modules/groundwater/napp.hpp"

#include "fe/crout.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/matvec.hpp"
#include "fe/nodal_print.hpp"
#include "fe/result_loops.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/workfiles.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "model/penalty.hpp"
#include "modules/diffusion/diffusion_services.hpp"
#include "modules/linear/line.hpp"
#include "output/results_file.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace voran {

// ------------------------------------------------------------ step clock

void NappStepClock::begin_step(double length) {
    step = length;
    step_end += length;
    dt = length;
    halvings = 0;
}

bool NappStepClock::halve() {
    if (halvings == 5) return false;
    ++halvings;
    dt /= 2.0;
    return true;
}

bool NappStepClock::converged(int32_t k) {
    time += dt;
    const double remaining = step_end - time;
    // The running sums t and T round apart: a remainder within 1e-10 of the
    // step, or within a few roundings of T (a sub-step that t + dt could not
    // even tell from t), is no sub-step of its own.
    const double rounding = 8.0 * std::numeric_limits<double>::epsilon() * std::fabs(step_end);
    if (std::fabs(remaining) <= std::max(1e-10 * std::fabs(step), rounding)) {
        time = step_end;
        return true;
    }
    if (halvings > 0 || p == 0) {
        // After a reduction, or before any (a remainder of the rounding
        // larger than the tolerance): the last length, bounded by the time
        // left.
        dt = halvings > 0 ? std::min(remaining, dt) : remaining;
    } else {
        dt = std::min(p * dt / k, remaining);
    }
    p = k;
    return false;
}

namespace {

constexpr const char *kRoutine = "EXNAPP";

bool in_memory() { return matrix.nbloc == 1; }

// The global matrix of option code icod at the heads vumi, every layer
// counting: its diagonal into `diagonal`, its triangle into vkgs and the
// blocks of `unit` (record 1 when it is one block).
void assemble(const NappRun &run, int32_t icod, FView<double> diagonal, int32_t unit) {
    using namespace napp_m;
    FArray<double> none(1);
    nappe.all_layers = 1;
    rgdt.icod = icod;
    assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, none.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm,
          kinte.view(), keb.view(), vgeom.view(), run.stride, none.view(), 0, vumi.view(), model::vdimp.view(), 1,
          fint, unit, matrix.nbloc, matrix.lbloc, matrix.nrec, 0, kloce.view(), vcore.view(), vke.view(), vfe.view(),
          vdle.view(), vint.view(), none.view(), vnoli.view(), diagonal, vkgs.view(), vkgi.view(), none.view(),
          icod);
    if (in_memory()) ecrit(unit, 1, vkgs.view(), matrix.lbloc);
}

void save_diagonal() {
    io_rewind(frigi.unit3);
    write_real_record(frigi.unit3, napp_m::vknd.view(), codl.ndlt, kRoutine);
}

// penald on the right-hand side vumi for time value istep + 1 (option 3:
// the penalty coefficient from the saved diagonal).
void penalise(const NappRun &run, int32_t istep, int32_t mode) {
    using namespace napp_m;
    int32_t changed = 0;
    penald(vknd.view(), frigi.unit3, vumi.view(), kcond.view(), vcond.view(), model::krepn.view(),
           model::vrepv.view(), ktrav.view(), model::vdimp.view(), run.ncond, istep, 0.0, 0.0, 0.0, mode, changed);
}

// vumi := A^-1 vumi, A's assembled blocks on the file of frigi word 1.
void solve_left() {
    using namespace napp_m;
    if (in_memory()) lectur(frigi.unit1, 1, vkgs.view(), matrix.lbloc);
    int32_t pivot_check = 1;
    sol0(vkgs.view(), vknd.view(), vumi.view(), model::kld.view(), reso.neq, keb.view(), kpb.view(), frigi.unit1,
         frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec, 1, pivot_check);
}

// The largest absolute head change of the iteration.
double head_change() {
    double d = 0.0;
    norm(napp_m::vumk.view(), napp_m::vumi.view(), codl.ndlt, d);
    return std::fabs(d);
}

// ------------------------------------------------------------ steady state

// false when the fixed point has not converged within NITER iterations
// (the listing says so).
bool steady_state(const NappRun &run) {
    using namespace napp_m;
    const int32_t ndlt = codl.ndlt;
    for (int32_t k = 0;; ++k) {
        const double a = k == 0 ? 1.0 : run.alpha;
        for (int32_t i = 1; i <= ndlt; ++i) {
            vumi(i) = (1.0 - a) * vumk(i) + a * vumi(i);
            vumk(i) = vumi(i);
        }
        assemble(run, 2, vknd.view(), frigi.unit1);
        save_diagonal();
        for (int32_t i = 1; i <= ndlt; ++i) vumi(i) = vfn(i);
        if (k == 0) penalise(run, 0, 3);
        penalise(run, 0, 0);
        solve_left();
        const double d = head_change();
        afiter(k, 11, 2, d, "");
        if (k == 0) continue;
        if (d < run.tol) return true;
        if (k > run.niter) {
            afflbl(1);
            aftitr("NONCONVERG", 11, 1, " ");
            afflbl(1);
            return false;
        }
    }
}

// ------------------------------------------------------------ step output

// The velocity pass: the element results into vcoel and the velocities,
// left by the elements at the head of their state records, into vvit.
void velocity_pass(const NappRun &run) {
    using namespace napp_m;
    const int32_t nsig = cont.nsig;
    nappe.all_layers = 0;
    rgdt.icod = 77;
    contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vumi.view(),
          vgeom.view(), run.stride, fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(),
          vnoli.view(), vcoel.view(), FView<double>(), 0, 77);
    for (int32_t e = 1; e <= elem.nelt; ++e)
        for (int32_t i = 1; i <= nsig; ++i)
            vvit(int64_t{e - 1} * nsig + i) = vgeom(int64_t{e - 1} * run.stride + i);
}

void print_element_values(const NappRun &run) {
    using namespace napp_m;
    if (run.prints.gradients) print_element_groups(vcoel.view(), vcont.view(), ktrav.view());
    // The printers take a non-zero count of element values as the request
    // for the velocities.
    if (run.prints.fluxes) print_element_groups(vvit.view(), vcont.view(), ktrav.view(), vvit.view(), 1);
}

void step_output(const NappRun &run, const StepTables &tables, ResultsHeader &header, double t, int32_t n) {
    using namespace napp_m;
    if (run.prints.nodal)
        prsol(model::kdlnc.view(), model::vdimp.view(), model::kneq.view(), vumi.view(), model::kimso.view(),
              ktrav.view());
    if (run.steps.isrc != 0 || run.prints.gradients || run.prints.fluxes) velocity_pass(run);
    if (n >= 1) print_element_values(run);
    const int32_t saved = cont.nsig;
    cont.nsig = run.steps.isrc;
    header.vtab(1) = static_cast<float>(t);
    if (tables.ksre(n + 1) > 0) headen(header, 1, "TimeStep", n);
    sodiff("NAPP", tables.ksre, vumi.view(), vcoel.view(), vvit.view(), tabsp.view(), ktrav.view(), t, n,
           run.steps.storage_unit);
    cont.nsig = saved;
    if (n == 0) print_element_values(run);
}

// ------------------------------------------------------------ time steps

// The fixed point of one sub-step of length dt in step i: the iteration
// count at convergence, or -1 when it fails.
int32_t iterate(const NappRun &run, const StepTables &tables, int32_t i, double dt) {
    using namespace napp_m;
    const int32_t ndlt = codl.ndlt;
    for (int32_t k = 0;; ++k) {
        for (int32_t j = 1; j <= ndlt; ++j) vumk(j) = vumi(j);
        comat.a = 1.0 / 3.0;
        comat.b = 0.5 / dt;
        assemble(run, 24, vknd.view(), frigi.unit1);
        save_diagonal();
        if (k == 0) penalise(run, 0, 3);
        comat.a = -1.0 / 6.0;
        assemble(run, 24, vkmd.view(), frigi.unit2);
        multi(vkgs.view(), vkmd.view(), model::kld.view(), vum.view(), vfg.view(), keb.view(), reso.neq,
              frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec);
        for (int32_t j = 1; j <= ndlt; ++j) vumi(j) = vfm(j) / 6.0 + vfg(j);
        if (tables.nchar > 0) {
            if (k == 0) load_vector(kRoutine, tables, i + 1, vfn.view(), vfg.view());
            for (int32_t j = 1; j <= ndlt; ++j) vumi(j) += vfn(j) / 3.0;
        }
        penalise(run, i, 0);
        solve_left();
        const double d = head_change();
        afiter(k, 11, 2, d, "POINT FIXE");
        if (k == 0) continue;
        if (d < run.tol) return k;
        if (k > run.niter) return -1;
    }
}

// Step i from the heads vumi and the load vfn of its start to its end.
void advance(const NappRun &run, const StepTables &tables, NappStepClock &clock, int32_t i) {
    using namespace napp_m;
    const int32_t ndlt = codl.ndlt;
    for (;;) {
        for (int32_t j = 1; j <= ndlt; ++j) {
            vum(j) = vumi(j);
            vfm(j) = vfn(j);
        }
        clock.begin_substep();
        int32_t k = 0;
        while ((k = iterate(run, tables, i, clock.dt)) < 0) {
            if (!clock.halve()) msgerr(kRoutine, 203, 1, 9999);
            for (int32_t j = 1; j <= ndlt; ++j) vumi(j) = vum(j);
            wlig("l+e", " ");
            aftitr("NOCVGDIVP2", 11, 1, " ");
            aftitr("NOCVGDIVP2", -11, 1, " ");
            afinte(clock.dt, clock.time, 11);
            wlig("e", " ");
        }
        const bool complete = clock.converged(k);
        afcvit(k, 11, 0, 1, 1);
        if (complete) return;
        wlig("e", " ");
        afinte(clock.dt, clock.time, 11);
        wlig("e", " ");
    }
}

} // namespace

bool napp_time_loop(NappRun &run) {
    using namespace napp_m;
    const StepTables tables = napp_step_tables(run);
    const int32_t ndlt = codl.ndlt;
    ResultsHeader header;
    inihead(header);
    start_step_results("NAPP", run.npas1, vint.view(), kinte.view());

    NappStepClock clock;
    clock.time = clock.step_end = vtemps(1);
    load_vector(kRoutine, tables, 1, vfn.view(), vfg.view());

    bool converged = true;
    if (run.itrans == 0) {
        penalise(run, 0, 2);
    } else {
        for (int32_t i = 1; i <= ndlt; ++i) vumk(i) = vumi(i);
        converged = steady_state(run);
    }
    afflbl(4);
    wlig("e", " ");
    print_initial_heading(clock.time);
    step_output(run, tables, header, clock.time, 0);
    // The time steps would start from heads out of balance: an unconverged
    // steady state ends the computation with its results.
    if (run.npas1 == 1 || !converged) {
        verlec();
        return converged;
    }

    for (int32_t i = 1; i < run.npas1; ++i) {
        clock.begin_step(vtemps(i + 1));
        afflbl(2);
        print_step_heading(i, clock.step_end);
        advance(run, tables, clock, i);
        step_output(run, tables, header, clock.time, i);
    }
    verlec();
    return true;
}

} // namespace voran
