// Module VUDI, the initial state and the time loop.  With u the solution at
// the start of a step (displacements, heads), h the imposed hydraulic field
// of the step and r the out-of-balance forces carried from the step before,
// the step solves
//   A(DT) du = M u - M h + f + r
// with A the step matrix of the consolidation families (phase 0) and M
// their right-hand products (phase 1, whose skeleton block is zero under
// VUDI: the skeleton's internal forces come in through r).  Then it iterates
// with the same factors (initial-stress method): the stresses of the
// increment are added to the element stresses, the constitutive pass gives
// the true stresses, and the forces of the stress the law took away are the
// right-hand side of the next iteration, until their norm relative to the
// accumulated reference is below TOL.  The head entries of du come out
// divided by the scale s = cock word 3.
#include "modules/consolidation/vudi.hpp"

#include "families/consolidation/consolidation.hpp"
#include "fe/crout.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/nodal_print.hpp"
#include "fe/result_loops.hpp"
#include "fe/skyline_assembly.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/stop.hpp"
#include "model/earlier_results.hpp"
#include "modules/consolidation/consolidation.hpp"
#include "modules/consolidation/short_steps.hpp"
#include "modules/consolidation/vudi_helpers.hpp"
#include "modules/consolidation/vudi_state.hpp"
#include "modules/linear/line.hpp"
#include "modules/nonlinear/duvu.hpp"
#include "output/nonlinear_outputs.hpp"
#include "output/results_file.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"
#include "solvers/solver_interface.hpp"
#include "solvers/sparse_assembly.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

namespace {

using namespace vudi_m;

struct Run {
    const VudiOptions &options;
    FView<int32_t> knum;         // group list of INP
    int32_t nlim1, npas1, ncond, nnmax;
    double tol;
    FArray<double> saved{};        // stresses at the start of an iteration
    FArray<double> stored_copy{};  // solution with averaged pore pressures (result code 2)
    WaterTable wt{};               // the water table (heads 0 without one)
    FArray<double> restart_loads{}; // the load vector of the restart file, added to every step
    FArray<double> initial_heads{}; // H0 at every degree of freedom of a node (weight changes)
    FArray<double> body{}, body_work{};
    FArray<float> heads4{};        // heads read from an earlier results file
    FArray<double> heads8{};
    FArray<int32_t> heads_work{};
    FArray<double> relaid{};       // state vectors laid out for the point history
    ResultsHeader header{};
    HeldDofs held{};               // heads at zero pore pressure (INP mode 3)
    FArray<int32_t> unmeasured{};  // left out of the convergence norms: klim1, then the held heads
    int32_t nunmeasured = 0;
    ShortStepBound short_steps{};  // the steps too short for the nodal heads
    double dt_previous = 0.0, sbase = 0.0;
    // A toolbox group with an undrained block (NDR) is in the model.
    bool undrained = false;
    int32_t unconverged = 0;     // steps that ended at NITER
    int32_t iterations = 0;      // iterations of the latest step
    double rate = 0.0;           // its last convergence rate
    float seconds = 0.0f;
};

FView<int32_t> activity(const Run &r, int32_t j) { return kcond.view().at(int64_t(j - 1) * r.ncond + 1); }
FView<double> multipliers(const Run &r, int32_t j) { return vcond.view().at(int64_t(j - 1) * r.ncond + 1); }

int32_t head_of(int32_t n) { return model::kdlnc(n) + codl.ndim + 1; }

// f = the code-61 products of the consolidation families on u.
void products(FView<double> u, FView<double> f) {
    rgdt.icod = 61;
    corgt.phase = 1;
    const int32_t nsym = asse.nsym;
    asse.nsym = 1;
    mulns(kinte.view(), u, vcore.view(), kloce.view(), vke.view(), vfe.view(), vint.view(), vdle.view(), f,
          vnoli.view(), 61);
    asse.nsym = nsym;
}

void constitutive_pass(int32_t icod, InitialPass pass = InitialPass::every_group) {
    rgdt.icod = icod;
    inipla(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop, fint.unit,
           kinte.view(), vint.view(), vcoel.view(), vplas.view(), vnoli.view(), vcone.view(), model::vcorg,
           vcore.view(), kloce.view(), vdle.view(), vke.view(), vfe.view(), rgdt, pass);
}

bool sparse() { return types::isolv > 0; }

// The element routines for the general sparse assembly: the consolidation
// families build the symmetric step matrix above the diagonal only (their
// coupling block), so the lower triangle is mirrored from the upper one.
void general_element(ElementCall &c) {
    libele(c);
    if (c.icod != 2 || corgt.phase == 1) return;
    const int32_t n = c.idle;
    for (int32_t j = 2; j <= n; ++j)
        for (int32_t i = 1; i < j; ++i) c.vke(j + int64_t(i - 1) * n) = c.vke(i + int64_t(j - 1) * n);
}

// The step matrix into vkgs and vknd (skyline) or the sparse storage, its
// unpenalised diagonal onto the saved-diagonal file.
void assemble() {
    rgdt.icod = 2;
    corgt.phase = 0;
    FArray<double> none(1);
    if (!sparse()) {
        assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(),
              model::knemm, kinte.view(), keb.view(), none.view(), 0, none.view(), 0, none.view(), none.view(), 0,
              fint, frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, 0, kloce.view(), vcore.view(), vke.view(),
              vfe.view(), vdle.view(), vint.view(), none.view(), vnoli.view(), vknd.view(), vkgs.view(), vkgi.view(),
              none.view(), 2);
    } else {
        AssemblyModel m = whole_model_sources(kinte.view(), none.view());
        m.routine = general_element;
        AssemblyWork w = element_work(kloce, vcore, vke, vfe, vdle, vint, none.view(), vnoli.view());
        int_sol::asscsc(rgdt, asse, m, 0, w, tab_mul::kjcn.view(), tab_mul::kicn.view(), tab_mul::vaval.view(),
                        none.view());
        // The diagonal as the module's copy of the matrix holds it.
        for (int32_t i = 1; i <= reso.neq; ++i) vknd(i) = tab_mul::vaval(kimapd(i, 1));
    }
    io_rewind(frigi.unit3);
    write_real_record(frigi.unit3, vknd.view(), reso.neq, "EXCSNL");
}

// The penalised diagonal into the stored sparse matrix: the module's copy
// and, on the multifrontal path, the solver's.
void put_diagonal() {
    if (!sparse()) return;
    for (int32_t i = 1; i <= reso.neq; ++i) tab_mul::vaval(kimapd(i, 1)) = vknd(i);
    if (types::isolv == 1) int_sol::setdmp(reso.neq, asse, vknd.view(), kimapd);
}

void resou(int32_t iopt, FView<double> v) {
    int_sol::resou(vkgs.view(), vkgi.view(), vknd.view(), v, model::kld.view(), reso.neq, keb.view(), kpb.view(),
                   frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, iopt, asse, tab_mul::vaval.view());
}

void factorise() {
    if (sparse()) {
        resou(0, vfg.view());
        return;
    }
    int32_t ipiv = 0;
    sol0(vkgs.view(), vknd.view(), vfg.view(), model::kld.view(), reso.neq, keb.view(), kpb.view(), frigi.unit2,
         frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, 0, ipiv);
}

void solve(FView<double> v) {
    if (sparse()) {
        resou(1, v);
        resou(2, v);
        return;
    }
    resol0(vkgs.view(), vknd.view(), v, model::kld.view(), reso.neq, keb.view(), frigi.unit2, matrix.nbloc,
           matrix.lbloc, matrix.nrec);
}

ResidualPass residual_pass(FView<double> stress, FView<double> u) {
    ResidualPass a;
    a.kinte = kinte.view();
    a.vplas = vplas.view();
    a.nstate = pinl.value;
    a.stress = stress;
    a.nstress = cont.nsig;
    a.u = u;
    a.kloce = kloce.view();
    a.vcore = vcore.view();
    a.vfe = vfe.view();
    a.vint = vint.view();
    a.vcone = vcone.view();
    a.vdle = vdle.view();
    a.vnoli = vnoli.view();
    return a;
}

// Element results at the element nodes of the solution into vtrav, the
// state vectors left as they were.
void nodal_results() {
    const int64_t nstate = int64_t(pinl.value) * elem.nelt, nstress = int64_t(cont.nsig) * elem.nelt;
    for (int64_t i = 1; i <= nstate; ++i) vpj(i) = vplas(i);
    for (int64_t i = 1; i <= nstress; ++i) vtrav(i) = vcoel(i);
    rgdt.icod = 72;
    FArray<double> none(1);
    contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vum.view(),
          vplas.view(), pinl.value, fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(),
          vnoli.view(), vtrav.view(), none.view(), 0, 72);
    for (int64_t i = 1; i <= nstate; ++i) vplas(i) = vpj(i);
}

// The solution with the mean pore pressure of the element node slots at
// every head (result code 2).
void average_pore_pressures(Run &r) {
    const int32_t nnt = codl.nnt, ndlt = codl.ndlt;
    for (int32_t d = 1; d <= ndlt; ++d) r.stored_copy(d) = vum(d);
    FArray<double> sum(std::max(nnt, 1)), count(std::max(nnt, 1));
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t first = model::kpnte(e), m = model::kpnte(e + 1) - first;
        for (int32_t k = 1; k <= m && k <= r.nnmax; ++k) {
            const int32_t n = model::knte(first + k - 1);
            if (n <= 0) continue;
            sum(n) += vpress(int64_t(e - 1) * r.nnmax + k);
            count(n) += 1.0;
        }
    }
    for (int32_t n = 1; n <= nnt; ++n) r.stored_copy(head_of(n)) = count(n) > 0.0 ? sum(n) / count(n) : 0.0;
}

// Steps 28 to 35 of a time index j (step number `step`), or of the initial
// state: pore pressures, total stresses, prints, result set and storage.
void results_of(Run &r, int32_t j, int32_t step, FView<double> v2) {
    presnl(vum.view(), v2, vpress.view(), r.nnmax);
    if (ksre(j) == 2) average_pore_pressures(r);
    contnl(vtrav.view(), vpress.view(), r.nnmax, 1);
    rgdt.icod = 7;
    print_element_groups(vtrav.view(), vcont.view(), ktrav.view(), vplas.view(), pinl.value);
    if (step > 0) afflbl(3);
    inihead(r.header);
    r.header.vtab(1) = static_cast<float>(dynir.time);
    if (ksre(j) > 0) headen(r.header, 1, "TimeStep", step);
    const int32_t c1 = cont.nsig;
    const StepStorage s{ksre.view(), ksre(j) == 2 ? r.stored_copy.view() : vum.view(), vtrav.view(), vfg.view(),
                        vdum1.view(), tabsp.view(), ktrav.view()};
    const PlasticStorage p{vplas.view(), vpj.view(), kinte.view(), kloce.view(), vcore.view(), vdle.view(),
                           vint.view(), vcone.view(), vnoli.view()};
    if (ksre(j) == 2) contnl(vtrav.view(), vpress.view(), r.nnmax, 2);
    socsnl(s, p, dynir.time, step);
    cont.nsig = c1;
    if (ksre(j) == 2) contnl(vtrav.view(), vpress.view(), r.nnmax, 1);
    const int64_t nstate = int64_t(pinl.value) * elem.nelt;
    for (int64_t i = 1; i <= nstate; ++i) vplas(i) = vpj(i);
}

// The integration-point history of option GAU.  Its writers take the
// stresses 2 NDIM a point (the NSIG stresses of each point's slot of 4 NDIM
// values) and the state vectors with their two point blocks laid out the
// same way, then the 4 scalar tables: cont word 1 and pinl are those of
// that layout while they write.
struct PointLayout {
    int32_t c1, state;
};

PointLayout relay(Run &r, bool states) {
    const PointLayout own{cont.nsig, pinl.value};
    const int32_t ndim = codl.ndim, npt = pint.npg_max, nsig = ndim == 2 ? 4 : 6, slot = 4 * ndim;
    const int32_t c1 = 2 * ndim * npt, state = 2 * (c1 + 2 * npt);
    for (int32_t e = 1; e <= elem.nelt; ++e)
        for (int32_t p = 1; p <= npt; ++p)
            for (int32_t i = 1; i <= nsig; ++i)
                r.saved(int64_t(e - 1) * c1 + int64_t(p - 1) * 2 * ndim + i) =
                    vcoel(int64_t(e - 1) * own.c1 + int64_t(p - 1) * slot + i);
    if (states) {
        for (int32_t e = 1; e <= elem.nelt; ++e) {
            const int64_t from = int64_t(e - 1) * own.state, to = int64_t(e - 1) * state;
            for (int32_t b = 0; b < 2; ++b)
                for (int32_t p = 1; p <= npt; ++p)
                    for (int32_t i = 1; i <= nsig; ++i)
                        r.relaid(to + int64_t(b) * c1 + int64_t(p - 1) * 2 * ndim + i) =
                            vplas(from + int64_t(b) * own.c1 + int64_t(p - 1) * slot + i);
            for (int32_t k = 1; k <= 4 * npt; ++k) r.relaid(to + 2 * int64_t(c1) + k) = vplas(from + 2 * own.c1 + k);
        }
    }
    cont.nsig = c1;
    pinl.value = state;
    return own;
}

void point_history(Run &r) {
    if (stok.gau == 0) return;
    const PointLayout own = relay(r, true);
    IncrementArrays a;
    a.vdim2 = model::vdimp.view();
    a.kinte2 = kinte.view();
    a.int_unit = fint.unit;
    a.vut = vum.view();
    a.vplas = r.relaid.view();
    a.kloce = kloce.view();
    a.vcore = vcore.view();
    a.vdle = vdle.view();
    a.vint = vint.view();
    a.vcone = vcone.view();
    a.vnoli = vnoli.view();
    a.vcoel = r.saved.view();
    impgau(a, knelm.view(), r.options.nbelm);
    cont.nsig = own.c1;
    pinl.value = own.state;
}

void point_history_file(Run &r) {
    if (stok.gau == 0) return;
    const PointLayout own = relay(r, false);
    ecripg(knelm.view(), r.options.nbelm, model::ktype.view(), csli.npas);
    cont.nsig = own.c1;
    pinl.value = own.state;
}

// Position of the water unit weight among group g's real properties.
int32_t water_position(int32_t g) {
    const int32_t imod = model::kprop(int64_t(g - 1) * elem.ncg + 1);
    if (imod >= 10000) return model::kprop(int64_t(g - 1) * elem.ncg + 16);
    if (imod < 1 || imod > 125) return 0;
    // The first slot of the hydraulic block (after the elastic constants for
    // the orthotropic models, whose plastic parameters follow it).
    return hydraulic_slot(codl.ndim, imod, model::kprop.at(int64_t(g - 1) * elem.ncg + 1));
}

void initial_state(Run &r) {
    const int32_t ndlt = codl.ndlt, nelt = elem.nelt, ndim = codl.ndim;
    headfi(1, "VUDI", model::kprop.view(), model::vprop.view(), tabsp.view(), r.npas1 == 1 ? 1 : 0);
    inihead(r.header);
    dynir.time = vtemps(1);

    rgdt.icod = 1;
    nolint.icod = 1;
    integration_data(vint.view(), kinte.view());

    int32_t ifact = 0;
    pecsnl(vknd.view(), frigi.unit3, vum.view(), vdum.view(), multipliers(r, 1), activity(r, 1), activity(r, 1), 2,
           ifact, cock.scale);

    vfm.fill(0.0);
    // The laws fitted on a triaxial test start from the initial stresses of
    // the load cases, as under DUVU.
    noli.initial_stress = 0;
    if (r.options.cft == 1 && cchar.nchar > 0) {
        io_rewind(fchar.unit_vectors);
        for (int32_t l = 1; l <= cchar.nchar; ++l) {
            const int32_t flag = read_load_record(vfg.view(), "EXCSNL", vbid.view());
            if (flag != 0) {
                noli.initial_stress = 1;
                const int64_t n = int64_t(cont.nsig) * nelt;
                for (int64_t i = 1; i <= n; ++i) vcoel(i) = vbid(i);
                rgdt.icod = 73;
                FArray<double> none(1);
                contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop,
                      model::vprop, model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq,
                      kinte.view(), vum.view(), none.view(), 0, fint.unit, kloce.view(), vcore.view(), vdle.view(),
                      vint.view(), vcone.view(), vnoli.view(), vcoel.view(), none.view(), 0, 73);
                for (int64_t i = 1; i <= n; ++i) vinit(i) = vcoel(i);
            }
            const double f = vft(1 + int64_t(l - 1) * r.npas1);
            for (int32_t d = 1; d <= ndlt; ++d) vfm(d) += f * vfg(d);
        }
    }
    corgt.coupled = 1;
    r.sbase = std::sqrt(cock.emax / cock.kmax);

    if (frep.read_unit != 0) {
        rpcsnl(1, r.options.ndp, r.restart_loads.view(), r.nnmax);
        dynir.t0 = dynir.time;
        for (int32_t d = 1; d <= ndlt; ++d) vfm(d) += r.restart_loads(d);
    } else {
        constitutive_pass(74);
    }
    if (r.options.inp == 1) inpcsnl(r.knum, r.nnmax);
    if (r.options.nap == 1) napcsnl(r.wt, r.npas1, r.nnmax);

    // Creep start times become absolute.
    for (int32_t g = 1; g <= elem.ngrpe && fflu.on == 1; ++g) {
        float &t = fflu.words(g);
        if (t == 0.0f) continue;
        t += static_cast<float>(dynir.time);
        const int32_t p = water_position(g);
        if (p > 0) model::vprop(int64_t(g - 1) * (elem.ncm + elem.nprel) + p + (ndim == 2 ? 6 : 9)) = t;
    }

    impermcsnl(vum.view(), vdum.view(), vpresz.view(), kimperm.view(), r.nnmax);
    const int32_t c1 = cont.nsig;
    nodal_results();
    results_of(r, 1, 0, vum.view());
    cont.nsig = c1;

    // Switched-off elements and groups without water.
    const int32_t nreal = elem.ncm + elem.nprel, state = pinl.value;
    for (int32_t e = 1; e <= nelt; ++e) {
        const int32_t g = model::kpgre(e);
        if (model::vprop(int64_t(g - 1) * nreal + 2) < 1e-10) {
            for (int32_t i = 1; i <= c1; ++i) vcoel(int64_t(e - 1) * c1 + i) = vinit(int64_t(e - 1) * c1 + i) = 0.0;
            for (int32_t i = 1; i <= state; ++i) vplas(int64_t(e - 1) * state + i) = 0.0;
        }
        const int32_t p = water_position(g);
        const double gw = p > 0 ? model::vprop(int64_t(g - 1) * nreal + p) : 0.0;
        if (gw < 1e-10)
            for (int32_t k = 1; k <= r.nnmax; ++k)
                vpress(int64_t(e - 1) * r.nnmax + k) = vpresz(int64_t(e - 1) * r.nnmax + k) = 0.0;
    }

    for (int32_t n = 1; n <= codl.nnt; ++n) {
        if (model::kdlnc(n + 1) == model::kdlnc(n)) continue;
        for (int32_t d = 1; d <= ndim; ++d) vumt(model::kdlnc(n) + d) = 0.0;
        vumt(head_of(n)) = vum(head_of(n));
    }
    presnl(vum.view(), vumt.view(), vpress.view(), r.nnmax);
    products(vumt.view(), vfg0.view());
}

bool activity_changes(const Run &r, int32_t previous, int32_t current) {
    for (int32_t i = 1; i <= condt.nset; ++i)
        if (activity(r, previous)(i) != activity(r, current)(i)) return true;
    return false;
}

void time_step(Run &r, int32_t k) {
    const int32_t j = k + 1, ndlt = codl.ndlt, ndim = codl.ndim, nnt = codl.nnt, niter = plas.niter;
    const int64_t nstress = int64_t(cont.nsig) * elem.nelt;

    // The imposed hydraulic field of the water table.
    if (r.wt.head_mode == 2) {
        rdhyd(r.wt.results_name, k, r.heads4.view(), r.heads8.view(), model::knte, model::kpnte, model::kpgre,
              r.heads_work.view());
        for (int32_t n = 1; n <= nnt; ++n) r.wt.h1(n) = r.heads4(n);
    }
    imposed_heads(r.wt, k, vumt.view());
    // A node held at zero pore pressure has none over the imposed field
    // either: its imposed head is its elevation too, as at the initial
    // state.  Against the heads 0 of a run without water table its held
    // head would otherwise press on the skeleton with gamma_w z.
    for (std::size_t i = 0; i < r.held.dofs.size(); ++i) vumt(r.held.dofs[i]) = r.held.values[i];
    products(vumt.view(), vfg0.view());

    const double dt = vtemps(j);
    dynir.dt = dt;
    wlig("e", " ");
    affpdtmp(k, dynir.time, dt, 5);
    wlig("e", " ");
    warn_short_step(r.short_steps, k, dt, ShortStepRemedy::refine);

    const int32_t rebuild = std::fabs((dt - r.dt_previous) / dt) >= 1e-10 ? 0 : 1;
    int32_t refac = 0;
    if (rebuild == 0) {
        cock.scale = r.sbase / std::sqrt(dt);
        // The other groups keep the state their steps have moved.
        constitutive_pass(74, InitialPass::repeating_groups);
        assemble();
        pecsnl(vknd.view(), frigi.unit3, vum.view(), vdum.view(), multipliers(r, j), activity(r, j), activity(r, j),
               3, refac, cock.scale, r.held);
    } else if (activity_changes(r, k, j)) {
        // vkgs holds the factors of an earlier step: the new penalty terms
        // go into the step matrix assembled again.
        assemble();
    }

    products(vum.view(), vfg.view());
    for (int32_t d = 1; d <= ndlt; ++d) vdum(d) = vfg(d);
    vfm.fill(0.0);
    if (r.options.cft == 1) {
        combined_loads(j, vft.view(), r.npas1, vfg.view(), vfm.view(), "EXCSNL");
        for (int32_t d = 1; d <= ndlt; ++d) vfm(d) += r.restart_loads(d);
        if (r.options.mna == 1 && k > 2) {
            for (int32_t n = 1; n <= nnt; ++n)
                for (int32_t d = model::kdlnc(n) + 1; d <= model::kdlnc(n + 1); ++d) r.initial_heads(d) = r.wt.h0(n);
            poinl(vfm.view(), vum.view(), r.initial_heads.view(), r.options.gamma_w, r.body.view(),
                  r.body_work.view());
        }
        if (fflu.on == 1 && k >= 2) {
            flunl(vflu.view());
            for (int32_t d = 1; d <= ndlt; ++d) vfm(d) += vflu(d);
        }
        for (int32_t n = 1; n <= nnt; ++n) {
            if (model::kdlnc(n + 1) == model::kdlnc(n)) continue;
            for (int32_t d = 1; d <= ndim; ++d) vdum(model::kdlnc(n) + d) += vfm(model::kdlnc(n) + d);
            vdum(head_of(n)) -= vfm(head_of(n)) * dt * cock.scale;
        }
    }
    for (int32_t d = 1; d <= ndlt; ++d) vdum(d) += vres(d) - vfg0(d);
    impermcsnl(vum.view(), vdum.view(), vpresz.view(), kimperm.view(), r.nnmax);
    for (int32_t d = 1; d <= ndlt; ++d) vdum1(d) = vdum(d);

    pecsnl(vknd.view(), frigi.unit3, vum.view(), vdum.view(), multipliers(r, j), activity(r, k), activity(r, j),
           rebuild, refac, cock.scale, r.held);
    put_diagonal();
    if (refac == 1) factorise();
    if (k == 1) {
        affcpu(r.seconds, 0, 0, 5, 50, 2);
        if (esexe.mexe > 1) wlig("e", " ");
    }

    vres.fill(0.0);
    for (int64_t i = 1; i <= nstress; ++i) vtrav(i) = 0.0;
    bool converged = niter < 1;
    if (niter < 1) r.rate = r.iterations == 0 ? 0.0 : r.rate;
    for (toto.iter = 1; toto.iter <= niter; ++toto.iter) {
        if (toto.iter > 1)
            for (int32_t d = 1; d <= ndlt; ++d) vdum(d) = vres(d);
        solve(vdum.view());
        for (int64_t i = 1; i <= nstress; ++i) r.saved(i) = vcoel(i);

        // The stresses of the increment, added to the element stresses
        // (the elements side by side where their routine allows).
        rgdt.icod = 71;
        FArray<double> none(1);
        contrpar(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vdum.view(),
              none.view(), 0, fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(),
              vnoli.view(), vcoel.view(), none.view(), 1, 71);
        impermcsnl(vum.view(), vdum.view(), vpresz.view(), kimperm.view(), r.nnmax);
        for (int32_t d = 1; d <= ndlt; ++d) vum(d) += (d % (ndim + 1) == 0 ? cock.scale : 1.0) * vdum(d);

        // R50: the forces of the element stresses (less the initial ones).
        rgdt.icod = 50;
        for (int64_t i = 1; i <= nstress; ++i) vcoel(i) -= vinit(i);
        ResidualPass first = residual_pass(vcoel.view(), vum.view());
        residw(first, vtrav.view(), 0, 50);
        for (int64_t i = 1; i <= nstress; ++i) vcoel(i) += vinit(i);

        // R51: the constitutive pass on the increment from the saved
        // stresses, and the forces of the stress the law took away.  The
        // laws that follow the work of the strain reached (model 44) read
        // it from the total displacements.
        rgdt.icod = 51;
        ResidualPass second = residual_pass(r.saved.view(), vdum.view());
        second.total = vum.view();
        residw(second, vres.view(), 0, 51);
        for (int64_t i = 1; i <= nstress; ++i) vcoel(i) = r.saved(i);

        for (int32_t d = 1; d <= ndlt; ++d) vdum1(d) += vres(d) - vtrav(d);
        int32_t conv = 0;
        convcp(ndlt, vres.view(), vdum1.view(), r.tol, r.rate, toto.iter, conv, r.unmeasured.view(), r.nunmeasured);
        if (eclav.screen != esexe.listing_unit && esexe.mexe > 1) afiter(toto.iter, 6, 1, r.rate, "");
        r.iterations = toto.iter;
        if (conv == 1) {
            for (int32_t d = 1; d <= ndlt; ++d) vres(d) -= vtrav(d);
            if (r.undrained) {
                // The forces the step leaves are those of the stresses it
                // reached, with the pore pressures of its undrained blocks,
                // which the constitutive pass has just moved: R50 of the
                // iteration, before it, held them as they were (the
                // increment of a step that converged at once left out).
                rgdt.icod = 50;
                for (int64_t i = 1; i <= nstress; ++i) vcoel(i) -= vinit(i);
                ResidualPass reached = residual_pass(vcoel.view(), vum.view());
                residw(reached, vtrav.view(), 0, 50);
                for (int64_t i = 1; i <= nstress; ++i) vcoel(i) += vinit(i);
                for (int32_t d = 1; d <= ndlt; ++d) vres(d) = -vtrav(d);
            }
            converged = true;
            break;
        }
    }
    if (!converged) {
        // The step is kept with its last iterate; the run says so.
        ++r.unconverged;
        const char *fmt = "(/,5X,'*** ATTENTION : PAS',I6,' NON CONVERGE APRES',I5,' ITERATIONS, TAUX =',E12.5,/)";
        fwrite(esexe.listing_unit, fmt, k, r.iterations, r.rate);
        if (eclav.screen != esexe.listing_unit) fwrite(eclav.screen, fmt, k, r.iterations, r.rate);
    }

    dynir.time += dt;
    if (esexe.mexe > 1) wlig("e", " ");
    affcpu(r.seconds, k, r.iterations, 5, 50, 4);
    if (impr.impsol != 0) {
        affpdt(k, dynir.time, 11, 0);
        afflbl(2);
        afvali("NOMBRITERA", r.iterations, 50, 31);
        afvalr("TOLRELARES", r.rate, 50, 31);
        afflbl(3);
        prsol(model::kdlnc.view(), model::vdimp.view(), model::kneq.view(), vum.view(), model::kimso.view(),
              ktrav.view());
        afflbl(2);
    }
}

} // namespace

int32_t excsnl_steps(const VudiOptions &options, int32_t nlim1, int32_t npas1, int32_t ncond, double tol,
                     int32_t nnmax) {
    Run r{options, {}, nlim1, npas1, ncond, nnmax, tol};
    r.saved = FArray<double>(std::max<int64_t>(int64_t(cont.nsig) * elem.nelt, 1));
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        const FView<int32_t> kprop = model::kprop.view().at(int64_t(g - 1) * elem.ncg + 1);
        r.undrained = r.undrained || (kprop(1) == 10000 && kprop(14) == 1);
    }
    r.stored_copy = FArray<double>(std::max(codl.ndlt, 1));
    const int32_t nnt1 = std::max(codl.nnt, 1), ndlt1 = std::max(codl.ndlt, 1);
    r.knum = const_cast<VudiOptions &>(options).knum.view();
    r.wt.h0 = FArray<double>(nnt1);
    r.wt.h1 = FArray<double>(nnt1);
    r.restart_loads = FArray<double>(ndlt1);
    r.initial_heads = FArray<double>(std::max<int64_t>(ndlt1, int64_t(cont.nsig) * elem.nelt));
    r.body = FArray<double>(std::max<int64_t>(int64_t(codl.ndim) * elem.nelt, 1));
    r.body_work = FArray<double>(std::max<int64_t>(10 * int64_t(elem.nnel), 10));
    r.heads4 = FArray<float>(nnt1);
    r.heads8 = FArray<double>(nnt1);
    r.heads_work = FArray<int32_t>(nnt1);
    if (stok.gau != 0) r.relaid = FArray<double>(std::max<int64_t>(int64_t(pinl.value) * elem.nelt, 1));

    initial_state(r);
    // The heads INP holds at zero pore pressure are prescribed unknowns of
    // every step's system, as the condition sets' are: solved free, the
    // step would be the undrained one.  Their equations, like those of the
    // sets, carry the reactions, not out-of-balance forces.
    r.held = zero_pressure_heads(kimperm.view());
    r.unmeasured = FArray<int32_t>(std::max<int64_t>(int64_t(nlim1) + int64_t(r.held.dofs.size()), 1));
    for (int32_t i = 1; i <= nlim1; ++i) r.unmeasured(i) = klim1(i);
    r.nunmeasured = nlim1;
    for (int32_t d : r.held.dofs) r.unmeasured(++r.nunmeasured) = d;
    r.short_steps = short_step_bound(1.0);
    for (int32_t k = 1; k <= csli.npas; ++k) {
        time_step(r, k);
        const int32_t c1 = cont.nsig;
        nodal_results();
        results_of(r, k + 1, k, vumt.view());
        cont.nsig = c1;
        point_history(r);
        r.dt_previous = dynir.dt;
    }
    point_history_file(r);
    if (frep.write_unit != 0) rpcsnl(2, options.ndp, vfm.view(), nnmax);
    if (r.unconverged > 0)
        fwrite(esexe.listing_unit, "(/,5X,'*** ATTENTION :',I6,' PAS DE TEMPS NON CONVERGES',/)", r.unconverged);
    if (sparse()) resou(-1, vfg.view());
    verlec();
    return r.unconverged;
}

} // namespace voran
