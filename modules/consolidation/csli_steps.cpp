// Module CSLI, time stepping.  With u = (displacements, heads) at the
// start of a step of length DT and s = cock word 3 the head scale, each step
// solves for the increment
//   A(DT) du = R(u) + loads of the new time + water-column forces,
// A the step matrix of the consolidation families (phase 0) and R the
// right-hand products of phase 1 (option 61); the head entries of du come
// out divided by s.  Prescribed values go in by penalty on the diagonal, so
// the profile never changes and steps of equal length reuse the factors.
// An undrained solution under the loads of T0 (option INC) may precede.
#include "modules/consolidation/csli.hpp"

#include "fe/crout.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/nodal_print.hpp"
#include "fe/result_loops.hpp"
#include "fe/skyline_assembly.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "modules/consolidation/consolidation.hpp"
#include "modules/consolidation/short_steps.hpp"
#include "modules/linear/line.hpp"
#include "output/results_file.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <cmath>

namespace voran {

namespace {

using namespace csli_m;

// Columns of the condition tables at time index j.
FView<int32_t> activity(int32_t j) { return kcond.view().at(int64_t(j - 1) * options.ncond + 1); }
FView<double> multipliers(int32_t j) { return vcond.view().at(int64_t(j - 1) * options.ncond + 1); }

bool is_head(int32_t d) { return d % (codl.ndim + 1) == 0; }

// The matrix of the phase (-1 undrained, 0 step) into vkgs and vknd, its
// unpenalised diagonal onto the saved-diagonal file.
void assemble(int32_t phase) {
    rgdt.icod = 2;
    corgt.phase = phase;
    FArray<double> none(1);
    assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm,
          kinte.view(), keb.view(), none.view(), 0, none.view(), 0, none.view(), none.view(), 0, fint, frigi.unit2,
          matrix.nbloc, matrix.lbloc, matrix.nrec, 0, kloce.view(), vcore.view(), vke.view(), vfe.view(), vdle.view(),
          vint.view(), none.view(), vnoli.view(), vknd.view(), vkgs.view(), vkgi.view(), none.view(), 2);
    io_rewind(frigi.unit3);
    write_real_record(frigi.unit3, vknd.view(), reso.neq, "EXCSLI");
}

// Factorises (isolve 0) or factorises and solves v (isolve 1).  The
// undrained and step matrices are factorised without the pivot test.
void factorise(FView<double> v, int32_t isolve) {
    int32_t ipiv = 0;
    sol0(vkgs.view(), vknd.view(), v, model::kld.view(), reso.neq, keb.view(), kpb.view(), frigi.unit2, frigi.unit2,
         matrix.nbloc, matrix.lbloc, matrix.nrec, isolve, ipiv);
}

void solve(FView<double> v) {
    resol0(vkgs.view(), vknd.view(), v, model::kld.view(), reso.neq, keb.view(), frigi.unit2, matrix.nbloc,
           matrix.lbloc, matrix.nrec);
}

// vfm = the loads of time index j.
void loads_of(int32_t j) { combined_loads(j, vft.view(), options.npas1, vfg.view(), vfm.view(), "EXCSLI"); }

// F = the sum of the element vectors of option icod from u.  The passes of
// the right-hand products take the full element matrices.
void element_vectors(int32_t icod, FView<double> u, FView<double> f) {
    const int32_t nsym = asse.nsym;
    asse.nsym = 1;
    mulns(kinte.view(), u, vcore.view(), kloce.view(), vke.view(), vfe.view(), vint.view(), vdle.view(), f,
          vnoli.view(), icod);
    asse.nsym = nsym;
}

// The element results of u (when stored or printed), printed by group under
// MEXE digit 3.
void element_results(FView<double> u) {
    if (options.isrc == 0 && options.mexe(3) == 0) return;
    rgdt.icod = 7;
    FArray<double> none(1);
    // The consolidation elements side by side (fe/result_batches.cpp).
    contrpar(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
             model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), u, none.view(),
             0, fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(), vnoli.view(),
             vcoel.view(), none.view(), 0, 7);
    if (options.mexe(3) == 1) print_element_groups(vcoel.view(), vcont.view(), ktrav.view());
}

void print_solution() {
    prsol(model::kdlnc.view(), model::vdimp.view(), model::kneq.view(), vum.view(), model::kimso.view(),
          ktrav.view());
}

// The result set of step j (time index j + 1) and its storage, with ISRC
// element values per element.
void store(ResultsHeader &h, int32_t j) {
    const int32_t nsig = cont.nsig;
    cont.nsig = options.isrc;
    h.vtab(1) = static_cast<float>(dynir.time);
    if (ksre(j + 1) > 0) headen(h, 1, "TimeStep", j);
    const StepStorage s{ksre.view(), vum.view(), vcoel.view(), vfg.view(), vtrav.view(), tabsp.view(), ktrav.view()};
    socsli(s, dynir.time, j, options.stk_heads, options.stk_displacements);
    cont.nsig = nsig;
}

// The undrained increment under the loads of T0 (option INC).
void undrained_start() {
    if (eclav.screen != esexe.listing_unit)
        fwrite(eclav.screen, "(/,10X,'Calcul initial: comportement incompressible',/)");
    assemble(-1);
    int32_t ifact = 0;
    pecsli(vknd.view(), frigi.unit3, vum.view(), vdum.view(), multipliers(1), activity(1), activity(1), 3, ifact,
           cock.scale);
    for (int32_t d = 1; d <= codl.ndlt; ++d) vdum(d) = vfm(d);
    pecsli(vknd.view(), frigi.unit3, vum.view(), vdum.view(), multipliers(1), activity(1), activity(1), 0, ifact,
           cock.scale);
    factorise(vdum.view(), 1);
    for (int32_t d = 1; d <= codl.ndlt; ++d) vum(d) += vdum(d);
    float seconds = 0.0f;
    affcpu(seconds, 0, 0, 5, 50, 1);
}

bool activity_changes(int32_t previous, int32_t current) {
    for (int32_t i = 1; i <= condt.nset; ++i)
        if (activity(previous)(i) != activity(current)(i)) return true;
    return false;
}

} // namespace

void excsli_steps() {
    const int32_t ndlt = codl.ndlt, npas = csli.npas;
    wlig("e", " ");
    headfi(1, "CSLI", model::kprop.view(), model::vprop.view(), tabsp.view(), options.npas1 == 1 ? 1 : 0);
    ResultsHeader h;
    inihead(h);

    dynir.t0 = dynir.time = vtemps(1);
    vdum.fill(0.0);
    integration_data(vint.view(), kinte.view());
    int32_t ifact = 0;
    pecsli(vknd.view(), frigi.unit3, vum.view(), vdum.view(), multipliers(1), activity(1), activity(1), 2, ifact,
           cock.scale);
    loads_of(1);
    if (options.inc == 1) undrained_start();

    if (options.mexe(2) == 1) {
        afflbl(4);
        aftitr("CONDINITIA", 41, 4, "-");
        affpdt(0, dynir.t0, 11, 0);
        print_solution();
    }
    element_results(vum.view());
    store(h, 0);

    const double s0 = std::sqrt(cock.emax / cock.kmax);
    const ShortStepBound short_steps = short_step_bound(1.0);
    double dt_previous = 0.0;
    float seconds = 0.0f;
    for (int32_t j = 1; j <= npas; ++j) {
        const int32_t now = j + 1;
        const double dt = vtemps(now);
        dynir.dt = dt;
        int32_t reuse = std::fabs((dt - dt_previous) / dt) < 1e-10 ? 1 : 0;
        if (reuse == 0) {
            cock.scale = s0 / std::sqrt(dt);
            assemble(0);
            pecsli(vknd.view(), frigi.unit3, vum.view(), vdum.view(), multipliers(now), activity(j), activity(now), 3,
                   ifact, cock.scale);
            dt_previous = dt;
        } else if (activity_changes(j, now)) {
            // vkgs holds the factors of the previous step: the new penalty
            // terms go into the step matrix assembled again.
            assemble(0);
        }

        // Right-hand side: the products of the current state, the loads of
        // the new time (their head part times -DT s), the water column.
        corgt.phase = 1;
        element_vectors(61, vum.view(), vfg.view());
        for (int32_t d = 1; d <= ndlt; ++d) vdum(d) = vfg(d);
        loads_of(now);
        for (int32_t d = 1; d <= ndlt; ++d) vdum(d) += is_head(d) ? -vfm(d) * dt * cock.scale : vfm(d);
        element_vectors(63, vum.view(), vfg.view());
        for (int32_t d = 1; d <= ndlt; ++d)
            if (!is_head(d)) vdum(d) += vfg(d);

        pecsli(vknd.view(), frigi.unit3, vum.view(), vdum.view(), multipliers(now), activity(j), activity(now), reuse,
               ifact, cock.scale);
        if (ifact == 1) factorise(vfg.view(), 0);
        solve(vdum.view());

        // Correction of the groups of material model 3.
        corgt.phase = 1;
        element_vectors(62, vdum.view(), vfg.view());
        solve(vfg.view());
        if (j == 1) {
            affcpu(seconds, 0, 0, 5, 50, 2);
            if (esexe.mexe > 1) wlig("e", " ");
        }

        for (int32_t d = 1; d <= ndlt; ++d) {
            if (is_head(d)) {
                vdum(d) *= cock.scale;
                vum(d) += vdum(d);
            } else {
                vum(d) += vdum(d) + vfg(d);
            }
        }

        dynir.time += dt;
        if (j > 1) wlig("e", " ");
        affpdtmp(j, dynir.time, dt, 5);
        wlig("e", " ");
        affpdt(j, dynir.time, 11, 0);
        warn_short_step(short_steps, j, dt, ShortStepRemedy::undrained_start);
        if (options.mexe(2) == 1) {
            afflbl(2);
            aftitr("VECDEPLCHY", 41, 4, "-");
            afflbl(2);
            print_solution();
        }
        element_results(vdum.view());
        store(h, j);
        affcpu(seconds, j, 0, 5, 50, 4);
        wlig("e", " ");
    }
    verlec();
    wlig("e", " ");
}

} // namespace voran
