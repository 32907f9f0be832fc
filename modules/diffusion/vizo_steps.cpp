// Module VIZO: the set-up of an "EXEC" run (results file, integration data,
// initial state, row map of the relation elements), the output of a time
// point and the time loop.  Step I goes from ts to te = ts + DT through
// sub-steps [t0, t]; each attempt of a sub-step iterates
//   A du = ((t - ts) F(I+1) + (te - t) F(I)) / DT + Q(u) + R(u),
// A = K + C/h assembled by option 2100 (fixed point) or 2110 (Newton), R
// the residual -(K phi(u) + C du / h) of option 2111, Q the exchange flux
// of the ENL groups.  A converged sub-step sets the next length from the
// largest relative change r of the unknowns: h DCO / r when 1.5 r > DCO,
// else 1.5 h; a failed one is halved and started again.
#include "modules/diffusion/vizo.hpp"

#include "fe/crout.hpp"
#include "fe/nodal_print.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "model/penalty.hpp"
#include "modules/diffusion/diffusion_services.hpp"
#include "modules/diffusion/leaching_assembly.hpp"
#include "modules/linear/line.hpp"
#include "output/results_file.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

namespace {

constexpr const char *kRoutine = "EXLIXI";

bool screen_apart() { return eclav.screen != esexe.listing_unit; }

bool debug(const VizoRun &run) { return esdbg.mdbg > 9 && run.prints.nodal; }

// penald on the vector v for the condition sets of time point step + 1.
void penalise(const VizoRun &run, FView<double> v, int32_t step, int32_t mode, double ts = 0.0, double te = 0.0,
              double t = 0.0) {
    using namespace vizo_m;
    int32_t changed = 0;
    penald(vknd.view(), frigi.unit3, v, kcond.view(), vcond.view(), model::krepn.view(), model::vrepv.view(),
           ktrav.view(), model::vdimp.view(), run.ncset, step, ts, te, t, mode, changed);
}

// ------------------------------------------------------------ output

StepOutputArrays output_arrays(const VizoRun &run, char letter) {
    using namespace vizo_m;
    // Under Newton the element fluxes take the advective part from the
    // velocities of the element blocks.
    const bool advection = letter == 'N';
    return {.kinte = kinte.view(), .kloce = kloce.view(), .ktrav = ktrav.view(), .vint = vint.view(),
            .vcore = vcore.view(), .vdle = vdle.view(), .vke = vke.view(), .vcone = vcone.view(),
            .vvite = vvite.view(), .vcoel = vcoel.view(), .vvit = vvit.view(), .vcont = vcont.view(),
            .tabsp = tabsp.view(), .velocities = advection ? vdela.view() : FView<double>(),
            .velocity_stride = advection ? run.stride : 0};
}

void step_heading(double t, int32_t step) {
    fwrite(esexe.listing_unit,
           "(//30X,'RESULTATS A L''INSTANT',F20.5,'    (PAS DE TEMPS NO:',I6,')',/30X,'---------------------',"
           "20X,'     ---------------',/)",
           t, step);
}

// The output of time point step + 1 at time t, letter the method in force.
void output(VizoRun &run, const StepTables &tables, ResultsHeader &header, double t, int32_t step, char letter) {
    step_heading(t, step);
    if (step > 0) {
        if (screen_apart())
            fwrite(eclav.screen, "(5X,'RESULTATS A L''INSTANT',F15.5,5X,'(Pas de temps n0 :',I6,')')", t, step);
        fwrite(esexe.listing_unit, "(30X,'Bilan de masse (generalise) :',F15.5,//)", vizo.mass_balance);
    }
    // A run of one time point is a steady-state file: its state has no
    // "TimeStep" set.
    step_output("VIZU", run.prints, run.steps, tables, vizo_m::vumk.view(), t, step, output_arrays(run, letter),
                header, run.npas1 > 1);
}

// ------------------------------------------------------------ set-up

// KPERM: identity, then for each relation element "RM" (first node A, last
// node B) the row of B goes to A when its group's fourth integer property
// is 1, the row of A to B otherwise; a later element wins.
void build_row_map(const VizoRun &run) {
    using namespace vizo_m;
    for (int32_t d = 1; d <= codl.ndlt; ++d) kperm(d) = d;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (model::ktype(e).find_last_not_of(' ') != 1 || model::ktype(e).compare(0, 2, "RM") != 0) continue;
        const int32_t first = model::knte(model::kpnte(e)), last = model::knte(model::kpnte(e + 1) - 1);
        const int32_t g = model::kpgre(e);
        if (model::kprop(int64_t{g - 1} * elem.ncg + 4) == 1)
            kperm(last) = first;
        else
            kperm(first) = last;
    }
    if (!debug(run)) return;
    const int32_t l = esexe.listing_unit;
    fwrite(l, "(/,'pointeur permutation pour RL :',/)");
    for (int32_t d = 1; d <= codl.ndlt; ++d) fwrite(l, "('KPERM(',I5,') = ',I5)", d, kperm(d));
    afflbl(1);
}

// ------------------------------------------------------------ iterations

void assemble_matrix(const VizoRun &run, int32_t icod, double h) {
    using namespace vizo_m;
    rgdt.icod = icod;
    comat.a = 1.0;
    comat.b = 1.0 / h;
    vizo.mass_balance = 0.0;
    spg.value = 1;
    aslixi(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(),
           model::knemm, kinte.view(), keb.view(), vdela.view(), run.stride, vdelm.view(), run.nnel, vumk.view(),
           model::vdimp.view(), 1, fint, frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec, 0, kloce.view(),
           vcore.view(), vke.view(), vfe.view(), vdle.view(), vint.view(), velem.view(), vnoli.view(), vknd.view(),
           vkgs.view(), vkgi.view(), vfg.view(), kperm.view(), run.relations);
    spg.value = 0;
    io_rewind(frigi.unit3);
    write_real_record(frigi.unit3, vknd.view(), reso.neq, kRoutine);
}

void add_residual(const VizoRun &run, double h) {
    using namespace vizo_m;
    rgdt.icod = 2111;
    comat.a = -1.0;
    comat.b = -1.0 / h;
    rslixi(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, model::krepn, model::vrepv, model::kneq, kinte.view(), fint.unit, vdela.view(), run.stride,
           vdelm.view(), run.nnel, vumk.view(), model::vdimp.view(), 1, kloce.view(), vcore.view(), vfe.view(),
           vint.view(), velem.view(), vdle.view(), vnoli.view(), vdum.view(), kperm.view(), 1);
}

// The right-hand side and the matrix after the penalties.
void print_system() {
    using namespace vizo_m;
    const int32_t l = esexe.listing_unit;
    fwrite(l, "('Second membre :')");
    prsol(model::kdlnc.view(), model::vdimp.view(), model::kneq.view(), vdum.view(), model::kimso.view(),
          ktrav.view());
    fwrite(l, "(/'matrice :'/)");
    const int32_t neq = reso.neq;
    if (neq < 1) return;
    fwrite(l, "('A(',I2,',',I2,') = ',10E12.5)", 1, 1, vknd(1));
    for (int32_t j = 2; j <= neq; ++j) {
        const int64_t top = model::kld(j), end = model::kld(j + 1);
        for (int64_t k = top; k < end; ++k)
            fwrite(l, "('A(',I2,',',I2,') = VKGS(',I2,') = ',10E12.5)", static_cast<int32_t>(j - (end - k)), j,
                   static_cast<int32_t>(k), vkgs(k));
        fwrite(l, "('A(',I2,',',I2,') = ',10E12.5)", j, j, vknd(j));
        for (int64_t k = top; k < end; ++k)
            fwrite(l, "('A(',I2,',',I2,') = VKGI(',I2,') = ',10E12.5)", j, static_cast<int32_t>(j - (end - k)),
                   static_cast<int32_t>(k), vkgi(k));
    }
}

void print_iteration(int32_t i, double c, char letter) {
    const char *kind = letter == 'P' ? "POINT FIXE" : "NEWTON";
    fwrite(esexe.listing_unit, "(10X,'ITERATION N0:',I5,2X,'CONVERGENCE : ',E12.5,2X,A)", i, c, std::string(kind));
    if (screen_apart())
        fwrite(eclav.screen, "(10X,'Iteration n0 :',I5,2X,'Convergence : ',E12.5,2X,A)", i, c, std::string(kind));
}

enum class Attempt { Converged, Failed };

// The sub-step whose unknowns start at vum (vumk on entry): iterations
// from the prescribed and exchange values at t.  letter: the method in force
// at the end.
Attempt attempt(const VizoRun &run, int32_t step, double ts, double te, double t, double h, char &letter) {
    using namespace vizo_m;
    const int32_t neq = reso.neq, ndlt = codl.ndlt;
    const double dt = te - ts;
    penalise(run, vumk.view(), step, 42, ts, te, t);
    cvflu(kflu.view(), vdela.view(), 1.0, vft.view(), step, run.npas1, ts, te, t, -run.stride, run.nflu);
    letter = run.method == 'N' ? 'N' : 'P';
    for (int32_t i = 0;; ++i) {
        cvdel1(model::knte, model::kpnte, model::ktype, vdelm.view(), vdela.view(), vum.view(), vumk.view(),
               run.stride, model::kpgre, model::kprop, model::vprop);
        assemble_matrix(run, letter == 'P' ? 2100 : 2110, h);
        if (i == 0) penalise(run, vdum.view(), 0, 3);
        if (run.enl)
            assfnl(kloce.view(), vcore.view(), vfe.view(), vint.view(), kinte.view(), vdela.view(), run.stride,
                   vfg.view(), vumk.view(), vdle.view(), kflu.view(), vft.view(), vnoli.view(), step, run.npas1,
                   run.nflu);
        for (int32_t k = 1; k <= neq; ++k) {
            vdum(k) = ((t - ts) * vfn(k) + (te - t) * vfm(k)) / dt;
            if (run.enl) vdum(k) += vfg(k);
        }
        add_residual(run, h);
        penalise(run, vdum.view(), step, 5);
        if (debug(run)) print_system();
        int32_t pivot = 2;
        sol1(vkgs.view(), vknd.view(), vkgi.view(), vdum.view(), model::kld.view(), neq, keb.view(), kpb.view(),
             frigi.unit1, frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec, 1, 1, pivot);
        if (pivot < 0) return Attempt::Failed;
        for (int32_t k = 1; k <= ndlt; ++k) vumk(k) += vdum(k);
        if (debug(run)) {
            fwrite(esexe.listing_unit, "('Solution methode iterative :')");
            prsol(model::kdlnc.view(), model::vdimp.view(), model::kneq.view(), vumk.view(), model::kimso.view(),
                  ktrav.view());
            fwrite(esexe.listing_unit, "(30X,'Bilan de masse (generalise) :',F15.5,//)", vizo.mass_balance);
        }
        double c = 0.0;
        norm(vdum.view(), vdum.view(), -ndlt, c);
        print_iteration(i, c, letter);
        c = std::fabs(c);
        if (letter == 'P' && run.method == 'M' && c < static_cast<double>(0.01f)) letter = 'N';
        if (c < run.tol) return Attempt::Converged;
        if (i > run.niter) return Attempt::Failed;
    }
}

// The largest relative change of the unknowns over the sub-step; values at
// or below 1e-6 at both ends do not count.
double relative_change() {
    using namespace vizo_m;
    double r = 0.0;
    for (int32_t k = 1; k <= codl.ndlt; ++k) {
        const double d = vumk(k) - vum(k);
        double q = 0.0;
        if (vum(k) > 1e-6)
            q = std::fabs(d / vum(k));
        else if (vumk(k) > 1e-6)
            q = std::fabs(d / vumk(k));
        r = std::max(r, q);
    }
    return r;
}

void print_halving(double h, double t) {
    const char *format = "(/10X,'Non convergence des calculs',/10X,'Division du pas de temps par 2: DT,TEMPS =',"
                         "2E12.5,/)";
    fwrite(esexe.listing_unit, format, h, t);
    if (screen_apart()) fwrite(eclav.screen, format, h, t);
}

// A sub-step that no halving brings to convergence stops the run.
void sub_step_not_converged(int32_t step, double t0, double h) {
    print_message(fformat1("(' **** VIZO : pas de temps',I6,' : le sous-pas parti de',1P,E12.5,"
                           "' ne converge pas (DT =',E12.5,') ****')",
                           step, t0, h));
    print_message(fformat1("(' **** VIZO: time step',I6,': the sub-step from',1P,E12.5,' does not converge (DT =',"
                           "E12.5,') ****')",
                           step, t0, h));
    gsterr(kRoutine, 9999, 1);
}

// A sub-step that the growth rule shrinks below its floor would take the
// step for ever: the run stops.
void sub_step_too_small(int32_t step, double t, double h) {
    print_message(fformat1("(' **** VIZO : pas de temps',I6,' : a',1P,E12.5,' le sous-pas (DT =',E12.5,"
                           "') tombe sous 1E-12 fois le pas ****')",
                           step, t, h));
    print_message(fformat1("(' **** VIZO: time step',I6,': at',1P,E12.5,' the sub-step (DT =',E12.5,"
                           "') falls below 1E-12 times the step ****')",
                           step, t, h));
    gsterr(kRoutine, 9999, 1);
}

// Step I from ts; returns the time reached.  h carries the sub-step length
// from step to step; letter the method in force at the end.
double advance(const VizoRun &run, int32_t step, double ts, double &h, char &letter) {
    using namespace vizo_m;
    const int32_t ndlt = codl.ndlt;
    const double dt = vtemps(step + 1), te = ts + dt;
    h = std::min(dt, h);
    double t = ts + h, t0 = ts;
    vizo.time = t;
    for (;;) {
        for (int32_t k = 1; k <= ndlt; ++k) vum(k) = vumk(k);
        for (int32_t halvings = 0; attempt(run, step, ts, te, t, h, letter) != Attempt::Converged; ++halvings) {
            if (halvings == kVizoMaxHalvings) sub_step_not_converged(step, t0, h);
            h = std::min(0.5 * h, te - t0);
            t = t0 + h;
            vizo.time = t;
            print_halving(h, t);
            for (int32_t k = 1; k <= ndlt; ++k) vumk(k) = vum(k);
            if (h < kVizoSmallestSubStep * dt) sub_step_not_converged(step, t0, h);
        }
        t0 = t;
        if (std::fabs(t - te) <= 1e-6) return t;
        const char *format = "(10X,'Calcul intermediaire : DT,TEMPS =',2E12.5,/)";
        afflbl(1);
        fwrite(esexe.listing_unit, format, h, t);
        if (screen_apart()) fwrite(eclav.screen, format, h, t);
        const double r = relative_change();
        h = 1.5 * r > run.dco ? run.dco * h / r : 1.5 * h;
        if (h < kVizoSmallestSubStep * dt) sub_step_too_small(step, t, h);
        h = std::min(h, te - t);
        t += h;
        vizo.time = t;
    }
}

} // namespace

void vizo_time_loop(VizoRun &run) {
    using namespace vizo_m;
    const StepTables tables = vizo_step_tables(run);
    ResultsHeader header;
    start_step_results("VIZO", run.npas1, vint.view(), kinte.view());
    inihead(header);

    double t = vtemps(1);
    vizo.time = t;
    penalise(run, vumk.view(), 0, 2);
    load_vector(kRoutine, tables, 1, vfn.view(), vfg.view());
    fwrite(esexe.listing_unit, "(1H1,//,45X,'CONDITIONS INITIALES',/,45X,'--------------------',//)");
    output(run, tables, header, t, 0, run.method);

    build_row_map(run);
    asse.nsym = 1;
    double h = run.substep;
    for (int32_t step = 1; step < run.npas1; ++step) {
        for (int32_t k = 1; k <= codl.ndlt; ++k) vfm(k) = vfn(k);
        load_vector(kRoutine, tables, step + 1, vfn.view(), vfg.view());
        char letter = run.method;
        t = advance(run, step, t, h, letter);
        output(run, tables, header, t, step, letter);
    }
    // After the state of the last time point, the sub-step length that a
    // run started from the file begins with.
    if (run.steps.storage_unit != 0) write_real_record(run.steps.storage_unit, FView<double>(&h, 1), 1, kRoutine);
    verlec();
}

} // namespace voran
