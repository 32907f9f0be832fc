// Module DYNI, the execution: K, M and C assembled once, the start
// acceleration from M a = F - K u - C v, then the Newmark steps of average
// acceleration (beta = 1/4, gamma = 1/2) with
//   K* = K + a0 M + a1 C,   a0 = 4 / DT^2,  a1 = 2 / DT,  a2 = 4 / DT,
//   K* u(n+1) = F(n+1) + M (a0 u + a2 v + a) + C (a1 u + v),
//   a(n+1) = a0 (u(n+1) - u) - a2 v - a,   v(n+1) = v + DT/2 (a + a(n+1)).
// The prescribed displacements of the active condition sets are imposed by
// penalty; K* is factorised at step 1 and again only when the active sets
// change.
//
// Skyline storage: the unfactorised matrices live on their work files (K,
// then K*, on frigi word 1; M on fmasse; C on famort), the factors on frigi
// word 2; with one block each is record 1 of its file and is read into vkgs
// (vmgs for the second operand of a sum) when needed.  Sparse storage: the
// compressed-column values tab_mul::vaval (K, then K*), vavalm (M) and
// vavalc (C) serve the products, and the copies pkp, pmp, pcp of the
// solver's values go back to the solver before each factorisation.
#include "modules/dynamics/dyni.hpp"

#include "fe/crout.hpp"
#include "fe/element_matrices.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/matvec.hpp"
#include "fe/nodal_print.hpp"
#include "fe/recovery.hpp"
#include "fe/result_loops.hpp"
#include "fe/shell_result_loop.hpp"
#include "fe/workfiles.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "model/penalty.hpp"
#include "model/result_print.hpp"
#include "modules/diffusion/transient_steps.hpp"
#include "modules/dynamics/eigen_modules.hpp"
#include "modules/linear/line.hpp"
#include "modules/nonlinear/duvu.hpp"
#include "output/group_results.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"
#include "solvers/solver_interface.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace voran {

namespace {

constexpr const char *kRoutine = "EXDYNI";

bool test_run() { return typex.value != 1; }
bool sparse() { return types::isolv != 0; }
// A skyline matrix held in memory (one block) rather than in blocks.
bool in_memory() { return types::isolv == 0 && matrix.nbloc == 1; }
bool damped() { return dynii.damping == 1; }

// The constants of the scheme for the step length dt, beta = 1/4 and
// gamma = 1/2: a0 = 1 / (beta dt^2), a1 = gamma / (beta dt), a2 = 1 / (beta
// dt), a3 = 1 / (2 beta) - 1, a4 = gamma / beta - 1, a5 = dt (gamma / beta -
// 2) / 2, a6 = dt (1 - gamma), a7 = gamma dt.
struct Newmark {
    double a0, a1, a2, a3, a4, a5, a6, a7;
    explicit Newmark(double dt)
        : a0(1.0 / (dt * 0.25 * dt)), a1(0.5 / (0.25 * dt)), a2(1.0 / (0.25 * dt)), a3(1.0), a4(1.0), a5(0.0),
          a6(0.5 * dt), a7(0.5 * dt) {}
};

// Extreme-value tables: 108 slots for each of at most 20 groups.
constexpr int32_t kExtremeSlots = 2160, kMaxExtremeGroups = 20;
// Time histories: at most 1000 record points x 10 nodes x 6 components.
constexpr int32_t kHistoryTimes = 1000, kHistoryValues = 60000;

// What the module keeps from step to step besides the work arrays.
struct RunState {
    int32_t npas1 = 0;
    StepTables tables;
    Newmark scheme{1.0};
    ResultsHeader header;
    float seconds = 0.0f;
    int32_t factorisations = 0; // of K*
    FArray<int32_t> kext = FArray<int32_t>(kExtremeSlots);
    FArray<double> vext = FArray<double>(kExtremeSlots);
    int32_t extreme_dofs = 0, extreme_values = 0;
    FArray<float> history_times = FArray<float>(kHistoryTimes);
    FArray<float> history_values = FArray<float>(kHistoryValues);
    int32_t history_records = 0;
    FArray<int32_t> groups = FArray<int32_t>(kMaxExtremeGroups); // the RMX groups
};

// The time report of `code`; step: the step number of code 4.
void time_report(const DyniOptions &o, RunState &s, int32_t code, int32_t step = 0) {
    if (o.mexe > 0) affcpu(s.seconds, step, 0, 11, 60, code);
}

EigenModuleArrays module_arrays() {
    using namespace dyni_m;
    return {kinte.view(), kloce.view(), keb.view(), kpb.view(), vcore.view(), vke.view(), vfe.view(),
            vdle.view(), vint.view(), vcone.view(), vkgs.view(), vkgi.view(), vtrav2.view(), &kimapd};
}

// The global matrix of option code icod: skyline, its diagonal into `diag`
// and its triangle into vkgs and the blocks of `unit` (record 1 when in
// memory); sparse, into `values` and the solver, whose values are copied to
// `copy`.
void assemble(int32_t icod, FView<double> diag, int32_t unit, FView<double> values, FView<double> copy) {
    using namespace dyni_m;
    rgdt.icod = icod;
    assemble_global_matrix(module_arrays(), ElementSources{}, fint.unit, FView<double>(), diag, vkgs.view(), unit,
                           values);
    if (in_memory()) ecrit(unit, 1, vkgs.view(), matrix.lbloc);
    if (sparse()) int_sol::getmpm(reso.neq, asse, copy);
}

// r = A v for the matrix of diagonal `diag` whose blocks are on `unit`
// (skyline) or whose values are `values` (sparse).
void product(FView<double> diag, int32_t unit, FView<double> values, FView<double> v, FView<double> r) {
    using namespace dyni_m;
    const int32_t neq = reso.neq;
    if (sparse()) {
        multicsc(neq, tab_mul::kjcn.view(), tab_mul::kicn.view(), values, v, r);
        return;
    }
    if (in_memory()) lectur(unit, 1, vkgs.view(), matrix.lbloc);
    multi(vkgs.view(), diag, model::kld.view(), v, r, keb.view(), neq, unit, matrix.nbloc, matrix.lbloc,
          matrix.nrec);
}

// A := A + c B on the skyline storage (the triangles, through their files).
void add_skyline(int32_t unit_a, int32_t unit_b, double c) {
    using namespace dyni_m;
    if (in_memory()) {
        lectur(unit_a, 1, vkgs.view(), matrix.lbloc);
        lectur(unit_b, 1, vmgs.view(), matrix.lbloc);
    }
    somme(vkgs.view(), vmgs.view(), matrix.nbloc, matrix.lbloc, matrix.nrec, unit_a, unit_b, c);
    if (in_memory()) ecrit(unit_a, 1, vkgs.view(), matrix.lbloc);
}

// Sparse path: the solver gets back the saved values `copy` with the
// (penalised) diagonal `diag`, written into `values` too.
void restore_sparse(FView<double> copy, FView<double> values, FView<double> diag) {
    using namespace dyni_m;
    const int32_t neq = reso.neq;
    int_sol::setmpm(neq, asse, copy);
    for (int32_t i = 1; i <= neq; ++i) values(kimapd(i, 1)) = diag(i);
    int_sol::setdmp(neq, asse, diag, kimapd);
}

// Factorisation of the matrix of diagonal `diag` (skyline: its blocks read
// from `unit`) into the factor storage (frigi word 2).
void factorise(FView<double> diag, int32_t unit, FView<double> values) {
    using namespace dyni_m;
    if (in_memory()) lectur(unit, 1, vkgs.view(), matrix.lbloc);
    int_sol::resou(vkgs.view(), vkgi.view(), diag, vtrav2.view(), model::kld.view(), reso.neq, keb.view(),
                   kpb.view(), frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, 0, asse, values, unit);
    if (in_memory()) ecrit(frigi.unit2, 1, vkgs.view(), matrix.lbloc);
}

// rhs := A^-1 rhs with the factors in force, then one refinement pass.
void solve(FView<double> diag, FView<double> rhs, FView<double> values) {
    using namespace dyni_m;
    if (in_memory()) lectur(frigi.unit2, 1, vkgs.view(), matrix.lbloc);
    for (int32_t operation : {1, 2})
        int_sol::resou(vkgs.view(), vkgi.view(), diag, rhs, model::kld.view(), reso.neq, keb.view(), kpb.view(),
                       frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, operation, asse, values);
}

// The prescribed values of the sets active at time point step + 1 by
// penalty on `diag` and `rhs` (the modes of penald); true when the diagonal
// was penalised anew.
bool penalise(const RunState &s, FView<double> diag, FView<double> rhs, int32_t step, int32_t mode) {
    using namespace dyni_m;
    int32_t changed = 0;
    penald(diag, frigi.unit3, rhs, s.tables.kcond, s.tables.vcond, model::krepn.view(), model::vrepv.view(),
           ktrav.view(), model::vdimp.view(), s.tables.ncset, step, 0.0, 0.0, 0.0, mode, changed);
    return changed == 1;
}

// The unpenalised diagonal kept on the scratch file, and the penalty
// coefficient taken from it.
void save_diagonal(const RunState &s, FView<double> diag) {
    io_rewind(frigi.unit3);
    write_real_record(frigi.unit3, diag, reso.neq, kRoutine);
    penalise(s, diag, diag, 0, 3);
}

void read_saved_diagonal(FView<double> diag) {
    io_rewind(frigi.unit3);
    std::vector<unsigned char> bytes;
    if (io_read_record(frigi.unit3, bytes) != IO_OK) gsterr(kRoutine, 9999, 1);
    BigEndianReader r(bytes);
    for (int32_t i = 1; i <= reso.neq; ++i)
        if (!r.get_r8(diag(i))) gsterr(kRoutine, 9999, 1);
}

// The element states: the toolbox layout of material model 10000 groups,
// then the state records from the initial stresses.
void initial_element_states() {
    using namespace dyni_m;
    const int32_t ncg = elem.ncg, nreal = elem.ncm + elem.nprel;
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        FView<int32_t> kprop = model::kprop.view().at(int64_t{g - 1} * ncg + 1);
        if (kprop(1) != 10000) continue;
        kprop(ncg - 2) = g;
        toolbox_stress_elasticity_check(kprop, "BLDYNI");
        inikbo(kprop, model::vprop.view().at(int64_t{g - 1} * nreal + 1), codl.ndim);
    }
}

void print_structure_mass() {
    using namespace dyni_m;
    double total = 0.0;
    masse(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, model::kneq, kinte.view(), fint, kloce.view(), vcore.view(), vke.view(), vint.view(),
          total);
    afflbl(1);
    afvalr("MASSESTRUC", total, 55, 11);
    afflbl(1);
}

void assemble_matrices(const DyniOptions &o, RunState &s) {
    using namespace dyni_m;
    const int32_t neq = reso.neq;
    assemble(2, vkgd.view(), frigi.unit1, tab_mul::vaval.view(), pkp.view());
    time_report(o, s, 11);
    assemble(3, vmgd.view(), fmasse.unit, vavalm.view(), pmp.view());
    time_report(o, s, 12);
    if (sparse()) {
        vavalc.fill(0.0);
        pcp.fill(0.0);
    }
    if (!damped()) return;
    assemble(41, vcgd.view(), famort.unit, vavalc.view(), pcp.view());
    if (o.rayleigh) {
        if (sparse()) {
            int_sol::somcsc(vavalc.view(), tab_mul::vaval.view(), o.amk, neq);
            int_sol::somcsc(pcp.view(), pkp.view(), o.amk, neq);
            int_sol::somcsc(vavalc.view(), vavalm.view(), o.amm, neq);
            int_sol::somcsc(pcp.view(), pmp.view(), o.amm, neq);
        } else {
            add_skyline(famort.unit, frigi.unit1, o.amk);
            add_skyline(famort.unit, fmasse.unit, o.amm);
        }
        for (int32_t i = 1; i <= neq; ++i) vcgd(i) += o.amk * vkgd(i) + o.amm * vmgd(i);
    }
    time_report(o, s, 121);
}

// The start state: the prescribed displacements of time point 1 in u and
// the acceleration from M a = F - K u - C v, the prescribed accelerations
// imposed by penalty.
void start_state(const DyniOptions &o, RunState &s) {
    using namespace dyni_m;
    const int32_t neq = reso.neq;
    load_vector(kRoutine, s.tables, 1, vfm.view(), vtrav2.view());
    penalise(s, vkgd.view(), vui.view(), 0, 2);
    for (int32_t i = 1; i <= neq; ++i) vai(i) = vfm(i);
    if (o.initial) {
        product(vkgd.view(), frigi.unit1, tab_mul::vaval.view(), vui.view(), vtrav2.view());
        for (int32_t i = 1; i <= neq; ++i) vai(i) -= vtrav2(i);
    }
    if (damped()) {
        product(vcgd.view(), famort.unit, vavalc.view(), vvi.view(), vtrav2.view());
        for (int32_t i = 1; i <= neq; ++i) vai(i) -= vtrav2(i);
    }
    bool loaded = false;
    for (int32_t i = 1; i <= neq; ++i) loaded = loaded || std::fabs(vai(i)) > 1e-10;
    if (!loaded) return;

    save_diagonal(s, vmgd.view());
    penalise(s, vmgd.view(), vai.view(), 0, 0);
    if (sparse()) restore_sparse(pmp.view(), vavalm.view(), vmgd.view());
    factorise(vmgd.view(), fmasse.unit, vavalm.view());
    solve(vmgd.view(), vai.view(), vavalm.view());
    time_report(o, s, 7);
    if (sparse()) affsol(1);
    read_saved_diagonal(vmgd.view());
    if (sparse())
        for (int32_t i = 1; i <= neq; ++i) vavalm(kimapd(i, 1)) = vmgd(i);
}

// K* = K + a0 M + a1 C on the stiffness storage, its unpenalised diagonal
// saved and the penalty coefficient taken from it.
void effective_matrix(RunState &s) {
    using namespace dyni_m;
    const int32_t neq = reso.neq;
    const Newmark &c = s.scheme;
    if (sparse()) {
        int_sol::somcsc(tab_mul::vaval.view(), vavalm.view(), c.a0, neq);
        int_sol::somcsc(pkp.view(), pmp.view(), c.a0, neq);
        if (damped()) {
            int_sol::somcsc(tab_mul::vaval.view(), vavalc.view(), c.a1, neq);
            int_sol::somcsc(pkp.view(), pcp.view(), c.a1, neq);
        }
        for (int32_t i = 1; i <= neq; ++i) vkgd(i) = tab_mul::vaval(kimapd(i, 1));
    } else {
        add_skyline(frigi.unit1, fmasse.unit, c.a0);
        for (int32_t i = 1; i <= neq; ++i) vkgd(i) += c.a0 * vmgd(i);
        if (damped()) {
            add_skyline(frigi.unit1, famort.unit, c.a1);
            for (int32_t i = 1; i <= neq; ++i) vkgd(i) += c.a1 * vcgd(i);
        }
    }
    save_diagonal(s, vkgd.view());
}

// ---- Step results

// Records the time histories of the listed nodes when step n is one of the
// listed record points (once per listing, in the order the steps come).
void record_histories(const DyniOptions &o, RunState &s, int32_t n, double t) {
    using namespace dyni_m;
    const int32_t nc = o.history_components();
    const int32_t nnrst = static_cast<int32_t>(o.knrst.size());
    if (nc == 0) return;
    for (int32_t step : o.kprst) {
        if (step != n) continue;
        const int32_t r = s.history_records++;
        s.history_times(r + 1) = static_cast<float>(t);
        for (int32_t p = 1; p <= nnrst; ++p) {
            const int32_t q = o.knrst[static_cast<std::size_t>(p - 1)];
            const int32_t d = model::kdlnc(q), ndof = model::kdlnc(q + 1) - d;
            const int64_t at = (int64_t{r} * nnrst + p - 1) * nc;
            // A node with fewer degrees of freedom than the code records
            // zeros for the components it does not have.
            for (int32_t k = 1; k <= nc; ++k)
                s.history_values(at + k) = k <= ndof ? static_cast<float>(vui(d + k)) : 0.0f;
        }
    }
}

// Storage of time point n + 1: the sequential records, the nodal and
// element blocks of the "TimeStep" set, the final-state file at the last
// step and the time histories.  cont word 1 holds the stored element-value
// count meanwhile.
void sodyni(const DyniOptions &o, RunState &s, int32_t n, double t) {
    using namespace dyni_m;
    const int32_t ndlt = codl.ndlt;
    const bool sequential = fadres.ipresu == 1;
    if (n == 0) sores2(dynii.nsteps, ksre.view());
    if (ksre(n + 1) > 0) {
        if (sequential) {
            resu_time_record(t);
            resu_real_table("DEPLA", vui.view(), ndlt, true);
        }
        pargrp(vui.view(), tabsp.view(), ktrav.view(), 0, 1);
        if (o.isrc == 3) pargrp(vai.view(), tabsp.view(), ktrav.view(), 0, 3);
        if (cont.nsig > 0) {
            siggrp(vcoel.view(), tabsp.view(), 1);
            if (o.isrc >= 2) siggrp(vdeel.view(), tabsp.view(), 2);
        }
        if (sequential) {
            const int64_t count = int64_t{elem.nelt} * cont.nsig;
            if (count > INT32_MAX) gsterr(kRoutine, 9999, 1);
            resu_real_table("CONTR", vcoel.view(), static_cast<int32_t>(count));
        }
    }
    if (n == dynii.nsteps && o.stk_unit != 0) {
        io_rewind(o.stk_unit);
        write_real_record(o.stk_unit, vui.view(), ndlt, kRoutine);
        write_real_record(o.stk_unit, vvi.view(), ndlt, kRoutine);
    }
    if (!o.kprst.empty()) record_histories(o, s, n, t);
}

void element_pass(int32_t icod, FView<double> target) {
    using namespace dyni_m;
    FArray<double> none(1);
    rgdt.icod = icod;
    contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vui.view(),
          none.view(), 0, fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(),
          vnoli.view(), target, vefc.view(), 0, icod);
}

void element_results(const DyniOptions &o, int32_t n) {
    using namespace dyni_m;
    if (o.isrc == 0 && impr.impcon == 0 && (n == 0 || o.icmx == 0)) return;
    element_pass(7, vcoel.view());
    if (impr.impcon != 0) print_element_groups(vcoel.view(), vcont.view(), ktrav.view());
    FArray<double> none(1);
    Rgdt shells = rgdt;
    shells.icod = 7;
    comoco(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vui.view(),
           none.view(), 0, fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(),
           none.view(), vcoel.view(), none.view(), 0, shells);
    sorpmf(vcoel.view(), model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vcone.view());
    if (o.isrc >= 2) element_pass(712, vdeel.view());
}

void print_nodal_values(const DyniOptions &o) {
    using namespace dyni_m;
    FArray<double> none(1);
    auto print = [&](std::string_view title, FView<double> values) {
        afflbl(2);
        aftitr(title, 11, 2, " ");
        prsol(model::kdlnc.view(), none.view(), model::kneq.view(), values, model::kimso.view(), ktrav.view());
    };
    print("VECDEPLACE", vui.view());
    if (o.m1 >= 1) print("VECVITESSE", vvi.view());
    if (o.m1 == 2) print("VECACCELER", vai.view());
}

// The print and storage of the state of step n at time t.
void step_results(const DyniOptions &o, RunState &s, int32_t n, double t) {
    using namespace dyni_m;
    dynir.time = t;
    if (impr.impsol != 0) {
        if (n == 0) {
            afflbl(2);
            aftitr("CONDINITIA", 51, 4, "-");
        }
        affpdt(n, t, 11, 0);
        print_nodal_values(o);
    }
    element_results(o, n);
    const int32_t saved = cont.nsig;
    cont.nsig = o.isrc != 0 ? saved : 0;
    s.header.vtab(1) = static_cast<float>(t);
    if (ksre(n + 1) > 0) headen(s.header, 1, "TimeStep", n);
    sodyni(o, s, n, t);
    cont.nsig = saved;
    if (n >= 1 && o.iumx + o.icmx != 0)
        actmax(o.iumx != 0, o.icmx != 0, static_cast<int32_t>(o.kgrmx.size()), s.groups.view(), vui.view(),
               vcoel.view(), t, model::ktype, model::kpgre, model::knte, model::kpnte, model::kdlnc, s.kext.view(),
               s.vext.view(), s.extreme_dofs, s.extreme_values);
}

// One step n: u, v, a of time point n from those of time point n - 1.
void advance(const DyniOptions &o, RunState &s, int32_t n) {
    using namespace dyni_m;
    const int32_t neq = reso.neq;
    const Newmark &c = s.scheme;
    load_vector(kRoutine, s.tables, n + 1, vfm.view(), vtrav2.view());
    for (int32_t i = 1; i <= neq; ++i) vtrav1(i) = c.a0 * vui(i) + c.a2 * vvi(i) + c.a3 * vai(i);
    product(vmgd.view(), fmasse.unit, vavalm.view(), vtrav1.view(), vtrav2.view());
    for (int32_t i = 1; i <= neq; ++i) vfm(i) += vtrav2(i);
    if (damped()) {
        for (int32_t i = 1; i <= neq; ++i) vtrav1(i) = c.a1 * vui(i) + c.a4 * vvi(i) + c.a5 * vai(i);
        product(vcgd.view(), famort.unit, vavalc.view(), vtrav1.view(), vtrav2.view());
        for (int32_t i = 1; i <= neq; ++i) vfm(i) += vtrav2(i);
    }
    if (penalise(s, vkgd.view(), vfm.view(), n, n == 1 ? 0 : 1)) {
        if (sparse()) restore_sparse(pkp.view(), tab_mul::vaval.view(), vkgd.view());
        factorise(vkgd.view(), frigi.unit1, tab_mul::vaval.view());
        ++s.factorisations;
        if (n == 1) time_report(o, s, 7);
    }
    solve(vkgd.view(), vfm.view(), tab_mul::vaval.view());
    if (n == 1) time_report(o, s, 29);
    for (int32_t i = 1; i <= neq; ++i) {
        const double x = vfm(i);
        const double a_new = c.a0 * (x - vui(i)) - c.a2 * vvi(i) - c.a3 * vai(i);
        vui(i) = x;
        vvi(i) = vvi(i) + c.a6 * vai(i) + c.a7 * a_new;
        vai(i) = a_new;
    }
}

StepTables step_tables(int32_t npas1, int32_t ncond) {
    using namespace dyni_m;
    StepTables t;
    t.npas1 = npas1;
    t.nchar = cchar.nchar;
    t.ncset = ncond;
    t.vft = vft.view();
    t.kcond = kcond.view();
    t.vcond = vcond.view();
    t.ksre = ksre.view();
    return t;
}

void run(const DyniOptions &o, RunState &s) {
    using namespace dyni_m;
    if (sparse()) int_sol::camapd(tab_mul::kjcn.view(), tab_mul::kicn.view(), reso.neq, asse, kimapd);
    wlig("e", " ");
    inihead(s.header);
    results_file_head("DYNI", 0);
    integration_data(vint.view(), kinte.view());
    initial_element_states();
    if (o.mexe == 1) print_structure_mass();
    time_report(o, s, 1);
    rgdt.icod = 74;
    inipla(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop, fint.unit,
           kinte.view(), vint.view(), vcoel.view(), vplas.view(), vnoli.view(), vcone.view(), model::vcorg,
           vcore.view(), kloce.view(), vdle.view(), vke.view(), vfe.view(), rgdt);
    vcoel.fill(0.0);

    assemble_matrices(o, s);
    start_state(o, s);
    effective_matrix(s);

    const double t0 = dynir.t0, dt = dynir.dt;
    wlig("e", " ");
    affpdt(0, t0, 0, 11);
    step_results(o, s, 0, t0);
    for (int32_t n = 1; n < s.npas1; ++n) {
        advance(o, s, n);
        const double t = t0 + n * dt;
        affpdt(n, t, 0, 11);
        if (sparse()) affsol(1);
        step_results(o, s, n, t);
        time_report(o, s, 4, n);
    }
    const int32_t nc = o.history_components();
    if (nc > 0 && !o.kprst.empty()) {
        FArray<int32_t> nodes(std::max<int64_t>(static_cast<int64_t>(o.knrst.size()), 1));
        for (std::size_t p = 0; p < o.knrst.size(); ++p) nodes(static_cast<int64_t>(p) + 1) = o.knrst[p];
        stotim(static_cast<int32_t>(o.kprst.size()), static_cast<int32_t>(o.knrst.size()), nodes.view(),
               s.history_values.view(), s.history_times.view(), o.history_code);
    }
    verlec();
}

} // namespace

void exdyni(int32_t npas1, int32_t ncond, DyniOptions &options) {
    read_dyni_options(npas1, ncond, options);
    RunState s;
    s.npas1 = npas1;
    s.tables = step_tables(npas1, ncond);
    // NPAS1 = 1 may come with DT = 0: the effective matrix is formed and
    // never used.
    if (dynir.dt > 0.0) s.scheme = Newmark(dynir.dt);
    for (std::size_t i = 0; i < options.kgrmx.size(); ++i) s.groups(static_cast<int64_t>(i) + 1) = options.kgrmx[i];
    if (!test_run()) {
        dyni_m::factorisations = 0;
        run(options, s);
        dyni_m::factorisations = s.factorisations;
    }
    if (options.iumx + options.icmx != 0)
        impmax(options.iumx != 0, options.icmx != 0, static_cast<int32_t>(options.kgrmx.size()), s.groups.view(),
               s.kext.view(), s.vext.view(), s.extreme_dofs, s.extreme_values);
}

} // namespace voran
