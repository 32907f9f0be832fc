// Module GTEP: the execution routine and its convergence test.  Step n goes
// from time point n to n + 1: the loads take their multipliers of time
// point n + 1, the prescribed values change by their set's change of
// multiplier (at the first iteration only), and full Newton iterations
//   K_T(u) du = F_ext - F_int(u),   u += du
// run until E = |du . (F_ext - F_int)| is at most TOL |R| (R the E of the
// second iteration) or 1e-12.
#include "modules/large_strain/gtep.hpp"

#include "families/solids/gtep_solids.hpp"
#include "fe/crout.hpp"
#include "fe/element_helpers.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/nodal_print.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "model/cond.hpp"
#include "model/data_records.hpp"
#include "modules/large_strain/global_assembly.hpp"
#include "modules/linear/line.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"
#include "solvers/solver_interface.hpp"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace voran {

namespace {

constexpr const char *kRoutine = "EXGTEP";
constexpr int32_t kMaxIterations = 50;

bool sparse() { return types::isolv != 0; }

// Refuses, before the first step, the solid groups that the large-strain
// solids cannot compute (a model other than 74, a 2D kind other than plane
// strain and axisymmetry).
void check_solid_groups() {
    std::vector<bool> seen(static_cast<std::size_t>(elem.ngrpe) + 1, false);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t g = model::kpgre(e);
        if (g < 1 || g > elem.ngrpe || seen[static_cast<std::size_t>(g)]) continue;
        int32_t ifam = 0, ierr = 0;
        family(model::ktype(e), ifam, ierr);
        if (ifam != 1 && ifam != 2) continue;
        seen[static_cast<std::size_t>(g)] = true;
        check_gtep_group(g, model::kprop.at(int64_t(g - 1) * elem.ncg + 1), codl.ndim);
    }
}

void prescribed_increments(int32_t n, int32_t ncond, bool first) {
    using namespace gtep_m;
    step_prescribed_increments(kcl1.view(), vcond.view(), vdim1.view(), n, ncond, first);
}

void external_load(int32_t j, int32_t nstep) {
    using namespace gtep_m;
    step_external_load(vdum.view(), vfm.view(), vft.view(), j, nstep, kRoutine);
}

void resou(int32_t iopt) {
    using namespace gtep_m;
    int_sol::resou(vkgs.view(), vkgi.view(), vkgd.view(), vfg.view(), model::kld.view(), reso.neq, keb.view(),
                   kpb.view(), frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec, iopt, asse,
                   tab_mul::vaval.view());
}


// Step n has diverged at iteration iter: the listing says so and the run
// stops with the non-convergence status, the results of the steps before
// kept.
[[noreturn]] void diverged(int32_t n, int32_t iter) {
    int32_t step = -n;
    afnoco(iter, step, 31, 1);
    msgerr(kRoutine, 200, 0, 9999);
}

// The Newton iterations of step n; the step not converged after the bound
// stops the run with its results kept.
void solve_step(int32_t n, int32_t nstep, int32_t ncond, double tol, int32_t ndrct) {
    using namespace gtep_m;
    const int32_t neq = reso.neq, ndlt = codl.ndlt;
    const AssemblyFields fields = assembly_fields(ndrct);
    double r = 0.0;
    for (int32_t iter = 1;; ++iter) {
        fwrite(eclav.screen, "(10X,'Iteration Numero',I6)", iter);
        prescribed_increments(n, ncond, iter == 1);
        for (int32_t d = 1; d <= ndlt; ++d)
            if (model::kneq(d) < 0) vdim2(-model::kneq(d)) = vtrav(d);
        asse.nsym = 0;
        rgdt.icod = 246;
        inverted_point = InvertedPoint{};
        if (sparse())
            assglocsc(fields, tab_mul::vaval.view(), vfg.view());
        else
            assglo(fields, keb.view(), frigi.unit1, vkgs.view(), vkgd.view(), vfg.view());
        if (inverted_point.element != 0) {
            const std::string at = std::to_string(inverted_point.element) + ", point " +
                                   std::to_string(inverted_point.point),
                              value = fformat1("(1P,E13.5)", inverted_point.detf);
            print_message(" **** EXGTEP - element " + at + " : det F =" + value + " <= 0 (retournement de matiere)");
            print_message(" **** EXGTEP - element " + at + ": det F =" + value + " <= 0 (inverted material)");
            diverged(n, iter);
        }
        external_load(n + 1, nstep);
        for (int32_t q = 1; q <= neq; ++q) {
            vfg(q) += vdum(q);
            vfgg(q) = vfg(q);
        }
        if (sparse()) {
            // The multifrontal Cholesky factor cannot pass the negative pivot
            // of a tangent past a limit point, nor a vanishing one: either
            // leaves no correction, and the step has diverged.
            int_sol::setpiv(4);
            resou(0);
            if (types::gerpiv == -2) diverged(n, iter);
            for (int32_t iopt : {1, 2}) resou(iopt);
        } else if (neq > 0) {
            // Past a limit point the tangent is indefinite: its sign is not
            // tested, and the iteration bound and the not-a-number test end
            // a step that finds no equilibrium.  A pivot that vanishes (at
            // the limit point, or a mechanism) leaves no correction: the
            // step has diverged.
            int32_t pivot = 4;
            sol0(vkgs.view(), vkgd.view(), vfg.view(), model::kld.view(), neq, keb.view(), kpb.view(), frigi.unit1,
                 frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec, 1, pivot);
            if (pivot == -2) diverged(n, iter);
        }
        for (int32_t q = 1; q <= neq; ++q) vum(q) += vfg(q);
        for (int32_t d = 1; d <= ndlt; ++d) {
            const int32_t q = model::kneq(d);
            if (q > 0) vtrav(d) = vum(q);
            if (q < 0) vtrav(d) += vdim1(-q);
        }
        if (iter == 2) {
            r = 0.0;
            for (int32_t q = 1; q <= neq; ++q) r += vfg(q) * vfgg(q);
        }
        double e = 0.0;
        if (!tstgtep(vfg.view(), vfgg.view(), neq, r, tol, iter, e)) return;
        if (iter >= kMaxIterations) {
            int32_t step = n;
            afnoco(iter, step, 31, 1);
            msgerr(kRoutine, 200, 0, 9999);
        }
    }
}

void step_listing(int32_t n) {
    using namespace gtep_m;
    wlig("e", " ");
    affpdt(n, dynir.time, 11, 11);
    wlig("e", " ");
    if (impr.impsol <= 0) return;
    aftitr("VECDEPLACE", 51, 4, "-");
    afflbl(2);
    // The prescribed degrees of freedom show their current totals.
    prsol(model::kdlnc.view(), vdim2.view(), model::kneq.view(), vum.view(), model::kimso.view(), ktrav.view());
}

} // namespace

AssemblyFields assembly_fields(int32_t ndrct) {
    using namespace gtep_m;
    AssemblyFields f{.fields = {vum.view(), vdrct.view(), vum.view()},
                     .prescribed = vdim2.view(),
                     .nclt = std::max(cond.nclt, 1),
                     .increments = vdim1.view(),
                     .state = vcone.view(),
                     .state_stride = 0,
                     .vstate = vcone.view(),
                     .kloce = kloce.view(),
                     .kinte = kinte.view(),
                     .vcore = vcore.view(),
                     .vdle = vdle.view(),
                     .vint = vint.view(),
                     .vke = vke.view(),
                     .vfe = vfe.view()};
    f.flags = {1, ndrct > 0 ? 1 : 0, 0};
    return f;
}

bool tstgtep(FView<double> vfg, FView<double> vfgg, int32_t neq, double r, double tol, int32_t iter, double &e) {
    e = 0.0;
    if (iter == 1) return true;
    double sum = 0.0;
    for (int32_t q = 1; q <= neq; ++q) sum += vfgg(q) * vfg(q);
    e = neq < 1 ? 0.0 : std::fabs(sum);
    if (std::isnan(e) || std::isnan(r)) msgerr("TSTGTEP", 206, 0, 9999);
    const bool more = e > std::fabs(tol * r) && e > 1e-12;
    lwrite(eclav.screen, e, std::fabs(r), tol);
    return more;
}

void exgtep(int32_t nstep, int32_t ncond, double tol, GtepOptions &options) {
    using namespace gtep_m;
    // A DUVU or TCNL with activation by phase leaves its flag set: every
    // group of this module acts.
    murta.words(1) = 0;
    for (int64_t i = 1; i <= int64_t{ncond} * nstep; ++i) {
        kcond(i) = 1;
        vcond(i) = 1.0;
    }
    read_array(RecordPlace{"GTEP"}, "VTEMPS(I), I=1,NSTEP", vtemps.view(), nstep);
    legtep(nstep, ncond, options);
    if (options.curve_unit != 0) fwrite(options.curve_unit, "(2E16.6)", 0.0, 0.0);
    if (typex.value != 1) return;
    check_solid_groups();
    const int32_t ndrct = director(vcore.view(), vfe.view(), vdrct.view());
    kdlnc1(1) = 0;
    for (int32_t i = 2; i <= codl.nnt + 1; ++i) kdlnc1(i) = model::kdlnc(i) - (ndrct == 0 ? 0 : 3 * (i - 1));
    sores1("GDEF", model::kprop.view(), model::vprop.view(), kdlnc1.view());
    results_file_head("GTEP", 0);
    dynir.t0 = dynir.time = vtemps(1);
    integration_data(vint.view(), kinte.view());
    if (nstep == 1) return;
    if (eclav.screen != esexe.listing_unit) fwrite(eclav.screen, "(/,5X,'Traitement des pas de temps',/)");
    if (esexe.mexe < 2) fwrite(esexe.listing_unit, "(///)");
    const int32_t nclt = std::max(cond.nclt, 1);
    if (ndrct != 0) {
        for (int32_t d = 1; d <= codl.ndlt; ++d)
            if (model::kneq(d) < 0) vdim2(nclt - model::kneq(d)) = vdrct(d);
        focond(vdrct.view(), vdrct.view(), model::kneq.view(), codl.ndlt);
    }
    last_condition_set_of_each_dof(gtep_m::kcl1.view());
    ResultsHeader header;
    inihead(header);
    double x = 0.0;
    for (int32_t n = 1; n < nstep; ++n) {
        fwrite(eclav.screen, "(/3X,'Pas de Temps n0',I6,/3X,'---------------')", n);
        solve_step(n, nstep, ncond, tol, ndrct);
        dynir.time += vtemps(n + 1);
        step_listing(n);
        contrgtep();
        sogtep(n, nstep, ndrct, header);
        if (options.curve_unit != 0) {
            reactgtep(ndrct);
            curve_point(n, nstep, options.curve_unit, x);
        }
    }
    wlig("e", " ");
    lwrite(eclav.screen, codl.ndlt, reso.neq);
    verlec();
}

} // namespace voran
