// The load-controlled execution of module DUVU (exmcnl): the load-factor
// tables and the options, the integration data and the initial state, then
// increment after increment the load and prescribed-value increments and
// the equilibrium iterations (stiffness when the rule asks for it, solution,
// residual, convergence test); every converged increment is printed and
// stored.  The first increment that does not converge ends the loop, and
// the module end keeps what was computed: convergence summary, restart and
// rebuild files, end-of-module outputs, then the stop with message 200.
// The steps the other executions share with it (duvu_execution.hpp) come
// first.
#include "modules/nonlinear/duvu_execution.hpp"

#include "families/joints/family16.hpp"
#include "families/joints/interface_contact.hpp"

#include "estimator/estimator.hpp"
#include "fe/dense_solvers.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/group_queries.hpp"
#include "fe/nodal_print.hpp"
#include "fe/recovery.hpp"
#include "fe/residuals.hpp"
#include "fe/result_loops.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/sorting_random.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/mesh_file.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/cond.hpp"
#include "model/data_records.hpp"
#include "modules/linear/line.hpp"
#include "modules/nonlinear/duvu_load_path.hpp"
#include "modules/nonlinear/duvu_reactions.hpp"
#include "modules/nonlinear/duvu_safety_factor.hpp"
#include "modules/nonlinear/nonlinear.hpp"
#include "output/increment_passes.hpp"
#include "output/nonlinear_outputs.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"
#include "solvers/solver_interface.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace voran {

namespace duvu_steps {

namespace {
const RecordPlace kPlace{"DUVU"};
} // namespace

bool sparse() { return types::isolv != 0; }

void resou(int32_t operation, FView<double> vector) {
    using namespace duvu_m;
    int_sol::resou(vkgs.view(), vkgi.view(), vkgd.view(), vector, model::kld.view(), reso.neq, keb.view(), kpb.view(),
                   frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, operation, asse, tab_mul::vaval.view());
}

// The residual passes of the thermo-poro-mechanical and multiphase porous
// families (45 to 47) belong to the coupled modules and read value sets
// that DUVU does not hand them; the finite-volume family (51) has no
// stiffness outside MPVF (DUVU would end with no displacement under its
// loads); the boundary elements (31 to 33) build their matrices on the
// layout only EQUA makes.  Such a group is refused once the options are
// read, before the first element pass, unless ACT keeps it out of every
// increment of the run.
void refuse_porous_groups() {
    refuse_groups_of_families("BLMCNL", "DUVU", [](int32_t f, int32_t g) {
        const bool left_out = murta.words(1) == 1 && murta.words(g + 1) > plas.nincr;
        const bool foreign = (f >= 31 && f <= 33) || (f >= 45 && f <= 47) || f == 51;
        return foreign && !left_out;
    });
}

void read_options(Selections &s) {
    using namespace duvu_m;
    ledonl(s.nstok, kincr.view(), s.numo, knumo.view(), s.nbelm, knelm.view(), ksre.view(), s.ncourb, s.ndp, s.coef,
           s.tolsau, s.icod1, s.icod2);
    refuse_porous_groups();
}

void read_load_factors() {
    using namespace duvu_m;
    const int64_t n = int64_t{plas.nincr} * cchar.nchar;
    read_array(kPlace, "VFT(I,J) I=1,NINCR J=1,NCHAR", n > 0 ? vft.view() : FView<double>(), n);
}

// The units the options opened for this module: read at the start (INI,
// REB, REA) or written during it (STK, REA, SFC).  Closed at the module end
// so that a later module may name the same files.
void close_option_files() {
    for (int32_t *unit : {&frep.read_unit, &frep.write_unit, &freb.unit, &stocha.unit, &mreac.write_unit,
                          &mreac.read_unit}) {
        if (*unit > 0) ficclo(*unit);
        *unit = 0;
    }
}

void integration_sets(int32_t icod1, int32_t icod2) {
    using namespace duvu_m;
    if (fint.nrect == 0) return;
    rgdt.icod = icod1;
    integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte1.view(), fint.unit,
           pint.lpint, fint.nrec_block, rgdt.icod);
    rgdt.icod = icod2;
    nolint.icod = icod2;
    integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte2.view(),
           fint.unit2, pint.lpint, fint.nrec_block, rgdt.icod);
}

void load_cases_and_initial_stresses(bool nodal_forces, FView<double> prescribed) {
    using namespace duvu_m;
    noli.initial_stress = 0;
    if (cchar.nchar > 0)
        calvch(model::kneq, reso.neq, vflim.view(), vch.view(), vcoel.view(), vtrav.view(), noli.initial_stress);
    if (noli.initial_stress == 0) return;
    double work[2] = {0.0, 0.0};
    // The pass replaces each element's row: the nodal stresses of the load
    // cases become the stresses of its points.
    rgdt.icod = 73;
    contr(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, prescribed, model::krepn, model::vrepv, model::kneq, kinte2.view(), vui.view(),
          vplas.view(), pinl.value, fint.unit2, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(),
          vnoli.view(), vcoel.view(), FView<double>(work, 2), 0, rgdt.icod);
    rgdt.icod = 50;
    if (nodal_forces)
        residu(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
               model::kdlnc, FView<double>(), model::krepn, model::vrepv, model::kneq, kinte2.view(), fint.unit2,
               vplas.view(), pinl.value, vcoel.view(), cont.nsig, vut.view(), vdim2.view(), 0, kloce.view(),
               vcore.view(), vfe.view(), vint.view(), vcone.view(), vdle.view(), vnoli.view(), vinit.view(), 0,
               rgdt.icod);
}

void add_element_values_read() {
    using namespace duvu_m;
    const int64_t n = int64_t{cont.nsig} * elem.nelt;
    for (int64_t k = 1; k <= n; ++k) vcoel(k) += vtrav(k);
}

double forces_in_play(double internal) {
    using namespace duvu_m;
    const int32_t neq = reso.neq;
    double loads = 0.0;
    for (int32_t k = 1; k <= neq; ++k) {
        loads += vpt(k) * vpt(k) + vinit(k) * vinit(k);
        if (cond.nclnz != 0) loads += vflim(k) * vflim(k);
    }
    // The load cases themselves: the loads the methods above 100 do not add
    // up, and those an increment of initial stresses balances.
    for (int32_t j = 1; j <= cchar.nchar; ++j)
        for (int32_t k = 1; k <= neq; ++k) loads += vch(k, j) * vch(k, j);
    return std::max(loads, internal);
}

void constitutive_pass(InitialPass pass) {
    using namespace duvu_m;
    rgdt.icod = 74;
    inipla(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop, fint.unit2,
           kinte2.view(), vint.view(), vcoel.view(), vplas.view(), vnoli.view(), vcone.view(), model::vcorg,
           vcore.view(), kloce.view(), vdle.view(), vke.view(), vfe.view(), rgdt, pass);
}

// Whether the skyline factors left a pivot at zero on an equation that the
// elements couple (its column or a later one has terms in the profile): the
// factorisation lets such a column through when all its terms vanished, as
// a tangent's do along a mechanism of a perfectly plastic state (a point on
// the edge of Mohr-Coulomb's surface, whose two faces share the flow in any
// proportion), and the solve then stops on its load.  An equation of no
// element (a node left out of the mesh) has a zero pivot in every matrix.
namespace {
bool zero_pivot_in_the_profile() {
    using namespace duvu_m;
    const FView<int64_t> kld = model::kld.view();
    int64_t top = std::numeric_limits<int64_t>::max(); // the highest row a later column reaches
    for (int32_t ik = reso.neq; ik >= 1; --ik) {
        const int64_t height = kld(ik + 1) - kld(ik);
        if (vkgd(ik) == 0.0 && (height > 0 || top <= ik)) return true;
        if (height > 0) top = std::min(top, int64_t{ik} - height);
    }
    return false;
}
} // namespace

// The matrix of option rgdt word 1 and, with iflim, the forces of the
// prescribed-value increments; then its factors (duvu_execution.hpp).
bool assemble_and_factorise(int32_t iflim, bool tangent) {
    using namespace duvu_m;
    FArray<double> none(1);
    if (!sparse()) {
        assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
              model::kdlnc, vdim1.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm,
              kinte1.view(), keb.view(), vplas.view(), pinl.value, vcoel.view(), cont.nsig, vut.view(), vdim2.view(),
              1, fint, frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, iflim, kloce.view(), vcore.view(),
              vke.view(), vfe.view(), vdle.view(), vint.view(), vcone.view(), vnoli.view(), vkgd.view(), vkgs.view(),
              vkgi.view(), vflim.view(), rgdt.icod);
    } else {
        AssemblyModel m = whole_model_sources(kinte1.view(), none.view());
        m.vdimp = vdim1.view();
        m.vlong = vplas.view();
        m.nval = pinl.value;
        m.vblock = vcoel.view();
        m.nblk = cont.nsig;
        m.vglobal = vut.view();
        m.vprescribed = vdim2.view();
        m.igather = 1;
        AssemblyWork w = element_work(kloce, vcore, vke, vfe, vdle, vint, vcone.view(), vnoli.view());
        int_sol::asscsc(rgdt, asse, m, iflim, w, tab_mul::kjcn.view(), tab_mul::kicn.view(), tab_mul::vaval.view(),
                        vflim.view());
    }
    int32_t policy = 0;
    if (tangent) {
        int_sol::getpiv(policy);
        int_sol::setpiv(types::kTangentPivots);
    }
    resou(0, vtrav.view());
    if (!tangent) return true;
    int32_t outcome = 0;
    int_sol::getpiv(outcome);
    int_sol::setpiv(policy);
    return outcome != -2 && (sparse() || !zero_pivot_in_the_profile());
}

IncrementArrays increment_arrays(const Selections &sel, FView<double> prescribed) {
    using namespace duvu_m;
    IncrementArrays a;
    a.vdim2 = prescribed;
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
    // The dispatcher's save area is the load increment, kept aside.
    a.save = vpj.view();
    if (vft.allocated()) a.vft = vft.view();
    a.vcoel = vcoel.view();
    a.knbre = knbre.view();
    a.kincr = kincr.view();
    a.nstok = sel.nstok;
    a.knumo = knumo.view();
    a.numo = sel.numo;
    a.kiter = kiter.view();
    a.vconv = vconv.view();
    a.nincr = plas.nincr;
    a.ksre = ksre.view();
    a.tabsp = tabsp.view();
    return a;
}

void store_result_set(int32_t incr, const Selections &sel, ResultsHeader &header, FView<double> prescribed,
                      FView<double> vpsav, int32_t iconv, int32_t iterations) {
    using namespace duvu_m;
    const int32_t neq = reso.neq;
    header.ktab(5) = iconv;
    header.ktab(6) = iterations;
    header.vtab(1) = static_cast<float>(dbtosngl(ratios.word(2)));
    header.vtab(2) = static_cast<float>(dbtosngl(ratios.word(5)));
    header.vtab(3) = static_cast<float>(dbtosngl(ratios.word(3)));
    headen(header, 1, "Increment", incr);
    for (int32_t k = 1; k <= neq; ++k) vpsav(k) = vpj(k);
    IncrementArrays a = increment_arrays(sel, prescribed);
    imsort(a);
    for (int32_t k = 1; k <= neq; ++k) vpj(k) = vpsav(k);
}

void release_module() {
    resou(-1, duvu_m::vtrav.view());
    start_of_increment = IncrementStart{};
    close_option_files();
    // The linear modules after this one find the method of no non-linear
    // module (the bars apply the tangent rule under IMET 2).
    plas.imet = 0;
}

// The reference thickness of the interface elements and the unit normals of
// their points, at the head of every interface element's state block.  It
// runs before any element pass: the initial stresses of the load cases
// already ask the interfaces for their forces, and every step of the
// safety-factor search clears the states.
void interface_set_up() {
    using namespace duvu_m;
    if (tact2.word(12) <= 0) return;
    epais(model::kpnte, model::knte, model::ktype, model::vcorg, tact1.word(3 + codl.ndim));
    calnor(model::knte, model::kpnte, model::ktype, kinte1.view(), model::vcorg, vcore.view(), vplas.view(),
           pinl.value);
}

} // namespace duvu_steps

namespace {

using namespace duvu_steps;

// 1 when the load increment of the last increment was zero (or there is no
// load case).  Every DUVU module starts from 0: the restart branch of the
// set-up reads it before an increment of the module has set it, and a
// value left by an earlier module would change how the restored state is
// taken.
int32_t icharnul = 0;

// Where the loop stands.
struct LoopState {
    int32_t iconv = 0, nitdone = 0, incr = 1, ndone = 0, ierr = 0;
    bool unbracketed = false; // a safety-factor search in which no step converged
    // Damage grew during the last iteration of the increment before: the
    // matrix then assembled holds an older damage than the stresses.
    bool damage_before = false;
    // Of the last iterations run: a divergence or a blow-up ended them (not
    // the iteration limit), and a matrix was assembled during them.
    bool diverged = false, assembled = false;
    // The first solution of the module is still to come (the stiffness
    // rule takes its matrix once).
    bool first_solution = true;
    // An increment of the tangent method is taken again by the
    // initial-stress method (its tangent iterations failed even in parts):
    // each part assembles the elastic matrix at its first iteration and
    // keeps it.
    bool elastic_matrix = false;
};

// The local arrays of the execution.
struct Locals {
    FArray<double> vchtot; // total external load by degree of freedom
    FArray<double> vchdl;  // NDLT x NCHAR: every load case by degree of freedom
    FArray<int32_t> kj;    // equations the accelerator leaves alone (IMET 12, 13)
    FArray<double> vpsav;  // the load increment kept across the storage
    ResultsHeader header;
};


// Under the tangent method: the copies of the states and stresses the
// increments start from, and which elements integrate again from them: the
// 2D and 3D solids (families 1 and 2), whose points integrate their law
// from their stored state over the element values they are given (the
// toolbox's laws return to their surfaces under this method, so that the
// indicators of their tangent follow the iterate).  The other families
// (joints, bars, beams, shells, ...) take the corrections one by one as
// their passes are built for.
void start_state_arrays() {
    using namespace duvu_m;
    const int32_t nelt = elem.nelt;
    vplas_start.allocate(std::max<int64_t>(int64_t{nelt} * pinl.value, 1));
    vcoel_start.allocate(std::max<int64_t>(int64_t{nelt} * cont.nsig, 1));
    vdim1_start.allocate(std::max<int64_t>(vdim1.size(), 1));
    vut_start.allocate(std::max<int64_t>(vut.size(), 1));
    kstart.allocate(std::max(nelt, 1));
    kstart.fill(0);
    for (int32_t e = 1; e <= nelt; ++e) {
        int32_t ifam = 0, ierr = 0;
        family(model::ktype(e), ifam, ierr);
        if (ierr == 0 && (ifam == 1 || ifam == 2)) kstart(e) = 1;
    }
    start_of_increment = IncrementStart{vplas_start.view(), kstart.view()};
}

// Under the tangent method, and when the tangent is asked at the first
// solution, the initial stresses of the load cases enter the out-of-balance
// forces through their nodal forces.
bool initial_stress_forces() { return (plas.imet == 2 && fsec.mode == 0) || matini.tangent == 1; }

// The load factors, column after column (all increments of a case, then
// the next case).
void read_factor_tables() {
    using namespace duvu_m;
    const int64_t nincr = plas.nincr;
    if (cchar.nchar > 0 && nincr > 0)
        read_array(kPlace, "VFT(I,J) I=1,NINCR J=1,NCHAR", vft.view(), nincr * cchar.nchar);
    if (cond.nclnz > 0 && nincr > 0 && condt.nset > 0)
        read_array(kPlace, "VCT(I,J) I=1,NINCR J=1,NCOND", vct.view(), nincr * condt.nset);
}

// The initial state, from one source: a restart file, the initial
// constitutive pass, or a rebuild file.
void initial_state(Locals &l) {
    using namespace duvu_m;
    const int32_t neq = reso.neq;
    if (frep.read_unit > 0) {
        rpmcnl(vcoel.view(), vplas.view(), vut.view(), vpt.view(), vdim2.view(), vres.view(), vtrav.view(),
               l.vchtot.view(), model::kneq.view(), 1, 0);
        const bool loads_only = plas.imet == 1 || (plas.imet == 2 && icharnul == 1 && cond.nclnz == 0);
        for (int32_t k = 1; k <= neq; ++k) vinit(k) = loads_only ? vpt(k) : vres(k) + vpt(k);
        add_element_values_read();
    } else if (freb.unit <= 0) {
        if (frep.read_unit == 0) constitutive_pass();
    } else {
        rbmcnl(vcoel.view(), vplas.view(), vut.view(), vuj.view(), vpt.view(), vpj.view(), vdim2.view(), vres.view(),
               vtrav.view(), model::kneq.view(), 1, 0, freb.unit);
        add_element_values_read();
        for (int32_t k = 1; k <= neq; ++k) {
            vinit(k) = vpj(k);
            vpj(k) = vres(k);
        }
        // The states read are those the failed increment reached: the
        // tangent method integrates the rest of it from them.
        if (plas.imet == 2)
            for (int32_t k = 1; k <= neq; ++k) vuj(k) = 0.0;
    }
}

// The reaction table and the joint elements.
void element_set_up() {
    using namespace duvu_m;
    if (mreac.irea != 0) inirea(vrea.view());
    if (ejoin.njoint > 0)
        verf_ej(model::knte, model::kpnte, model::kpgre, model::kprop, model::ktype, model::vcorg, vcore.view(),
                elem.nelt, elem.ncg, vplas.view(), pinl.value, cont.nsig);
}

// The load increment of increment incr into vpj, and the total load
// by degree of freedom.  In a step of the safety-factor search the load of
// increment incr is that of the step's factor.
void load_increment(int32_t incr, Locals &l, const SafetySearch *search = nullptr) {
    using namespace duvu_m;
    const int32_t neq = reso.neq, ndlt = codl.ndlt;
    for (int32_t k = 1; k <= neq; ++k) vuj(k) = vpj(k) = 0.0;
    icharnul = 1;
    if (cchar.nchar <= 0) return;
    const bool total_follows = plas.imet == 1 || plas.imet == 3;
    for (int32_t j = 1; j <= cchar.nchar; ++j) {
        double step = incr == 1 ? vft(1, j) : vft(incr, j) - vft(incr - 1, j);
        if (search != nullptr) step = chrfsc(j, step, search->fact);
        for (int32_t k = 1; k <= neq; ++k) {
            vpj(k) += step * vch(k, j);
            if (total_follows) vpt(k) += step * vch(k, j);
        }
        for (int32_t i = 1; i <= ndlt; ++i) l.vchtot(i) += step * l.vchdl(int64_t(j - 1) * ndlt + i);
    }
    icharnul = scaldp(vpj.view(), vpj.view(), neq) == 0.0 ? 1 : 0;
}

// The out-of-balance forces left by the previous increment go with the
// new one (`carry`: not the first increment of the run or of the step,
// and no prescribed value); the total load follows the method.  Under the
// tangent method the total load takes the load increment alone: its
// residual is measured against the load itself, and the forces left out
// of balance are already in it.
void carry_over(bool carry) {
    using namespace duvu_m;
    const int32_t neq = reso.neq, imet = plas.imet;
    if (imet == 2)
        for (int32_t k = 1; k <= neq; ++k) vpt(k) += vpj(k);
    if (carry && cond.nclnz == 0)
        for (int32_t k = 1; k <= neq; ++k) vpj(k) += vres(k);
    if (imet >= 10 && imet <= 100)
        for (int32_t k = 1; k <= neq; ++k) vpt(k) += vpj(k);
}

// Every prescribed degree of freedom takes the factor of the
// condition set that lists it.  One that no set lists (the sparse paths
// prescribe the degrees of freedom of nodes in no active group) gets no
// increment.
void prescribed_increments(int32_t incr) {
    using namespace duvu_m;
    if (cond.nclnz == 0) return;
    const int32_t ndlt = codl.ndlt;
    for (int32_t i = 1; i <= ndlt; ++i) kcl1(i) = 0;
    io_rewind(fcond.unit);
    ConditionSet set;
    for (int32_t j = 1; j <= condt.nset; ++j) {
        if (!read_condition_set(set)) conditions_file_unreadable();
        for (int32_t d : set.dofs) {
            if (d < 1 || d > ndlt) conditions_file_unreadable();
            kcl1(d) = j;
        }
    }
    for (int32_t i = 1; i <= ndlt; ++i) {
        const int32_t p = -model::kneq(i);
        if (p <= 0) continue;
        if (kcl1(i) == 0) {
            vdim1(p) = 0.0;
            continue;
        }
        const double c = vct(incr, kcl1(i));
        vdim1(p) = c * model::vdimp(p) - vdim2(p);
        vdim2(p) = c * model::vdimp(p);
    }
}

IterationVectors iteration_vectors(Locals &l) {
    using namespace duvu_m;
    IterationVectors v;
    v.vui = vui.view();
    v.vuj = vuj.view();
    v.vut = vut.view();
    if (vut_start.allocated()) v.vut_start = vut_start.view();
    v.vpt = vpt.view();
    v.vinit = vinit.view();
    v.vres = vres.view();
    v.vui1 = vui1.view();
    v.vfi1 = vfi1.view();
    v.vui2 = vui2.view();
    v.vup = vup.view();
    v.vtrav = vtrav.view();
    v.kj = l.kj.view();
    return v;
}

// The iterations of increment incr (or of a part of it); s.iconv and
// s.nitdone as they end, s.diverged when a divergence or a blow-up ended
// them.  The reference forces of the convergence test are those of the
// whole increment's load `load` (vpj itself for an increment taken whole),
// so that a part is converged by the measure of its increment.  A step of
// the safety-factor search also watches for divergence.  `reassemble`: the
// matrix in hand is that of a state given up (a failed part's), so the
// first iteration assembles it again if the method keeps its matrix.
void iterate(int32_t incr, double tol, Locals &l, LoopState &s, FView<double> load,
             DivergenceWatch *watch = nullptr, bool reassemble = false) {
    using namespace duvu_m;
    const int32_t neq = reso.neq, niter = plas.niter, imet = plas.imet;
    const bool accelerated = imet == 12 || imet == 13;
    float seconds = 0.0f;
    ElementPassArrays passes = duvu_pass_arrays();
    IterationVectors v = iteration_vectors(l);
    s.diverged = s.assembled = false;
    // The stiffness rule takes the first solution of the module once.  A
    // module that takes up a restart file goes on from a state that is not
    // the initial one: its first solution takes the matrix that the rule
    // gives the increment after the stopped module's last, or, where that
    // increment would have kept its matrix, the matrix the method keeps (the
    // one of its first solution).
    const bool restarted = s.first_solution && frep.read_unit > 0;
    const int32_t rule_incr = s.first_solution && !restarted ? incr : std::max(incr, 2);
    // This part's iterations take the elastic matrix factorised once: an
    // increment of the tangent method taken again by the initial-stress
    // method, or under the tangent method a tangent found singular or
    // indefinite at an iteration before.
    bool elastic = s.elastic_matrix;
    for (bfgs.iter = 1; bfgs.iter <= niter; ++bfgs.iter) {
        const int32_t it = bfgs.iter;
        if (preco.applied == 1) preco.in_force = 0;
        int32_t iact = 0;
        calact(iact);
        int32_t irig = 0, iflim = 0;
        // The stress pass adds the correction's stresses with the damaged
        // moduli of the points: under the initial-stress method the matrix
        // the correction is solved with must hold the same damage, or the
        // stress differences no longer sum to the out-of-balance forces.
        const int32_t damaged = damd.value == 1 || (it == 1 && s.damage_before) ? 1 : 0;
        const int32_t tangent_asked = matini.tangent;
        calrig(rule_incr, it, iact, tibrex.value, matini.tangent, damaged, ejoin.word1, ejoin.word2, imet,
               matini.per_increment, cond.nclnz, rgdt.icod, irig, iflim);
        if (restarted && it == 1 && irig == 0) {
            matini.tangent = tangent_asked;
            calrig(1, 1, iact, tibrex.value, matini.tangent, damaged, ejoin.word1, ejoin.word2, imet,
                   matini.per_increment, cond.nclnz, rgdt.icod, irig, iflim);
        }
        const bool first_solution = (rule_incr == 1 || restarted) && it == 1;
        if (it == 1 && reassemble) irig = 1;
        if (elastic) {
            rgdt.icod = 2;
            irig = it == 1 || iflim == 1 ? 1 : 0;
        }
        if (irig == 1) {
            // A tangent that is singular, or indefinite where its factors
            // cannot pass a negative pivot (a softening point, a peak of the
            // law), ended the run (zero pivot, message 100): the elastic
            // matrix is taken instead, for this iteration and, under the
            // tangent method, for the rest of the part.
            if (!assemble_and_factorise(iflim, rgdt.icod == 21)) {
                wlig("l+e", " ");
                wlig("l+e", fformat1("(10X,A,1X,I0)", std::string(trim_right(message_text("DUVUTGSING"))), it));
                rgdt.icod = 2;
                assemble_and_factorise(iflim);
                elastic = imet == 2;
            }
            if (!first_solution) s.assembled = true;
            if (incr == 1 && it == 1) {
                affcpu(seconds, 0, 0, 5, 50, 2);
                if (esexe.mexe > 1) wlig("e", " ");
            }
        }
        if (first_solution) s.first_solution = false;
        if (imet >= 11 && imet <= 100) sauver(vui.view(), vtrav.view(), neq);
        if (it == 1) {
            for (int32_t k = 1; k <= neq; ++k) {
                double reference = load(k);
                if ((frep.read_unit > 0 && icharnul == 1) || cond.nclnz != 0) reference = load(k) + vinit(k);
                else if (freb.unit >= 1) reference = vinit(k);
                vpj(neq + k) = reference;
                if (iflim == 1) vpj(k) += vflim(k);
                vui(k) = vpj(k);
            }
        } else {
            for (int32_t k = 1; k <= neq; ++k) vui(k) = vres(k);
        }
        resou(1, vui.view());
        if (sparse()) affsol(1);
        resou(2, vui.view());
        if (sparse()) affsol(2);
        // The prescribed values go with the first correction.  Above 100
        // they stay: the residual and the stored state are those of the
        // whole increment (the correction pass leaves them out itself).
        // The tangent method's solids, which integrate over the whole
        // increment, keep their own copy (calresmcnl).
        if (it == 2 && imet <= 100)
            for (int32_t p = 1; p <= cond.nclt; ++p) vdim1(p) = 0.0;
        calresmcnl(plas, bfgs, noli, icharnul, cond.nclnz, neq, rgdt, passes, v);
        // A load or a residual at the round-off of the forces in play (an
        // increment that starts in balance) is judged against them, in any
        // units.
        conver(vui.view(), vuj.view(), vres.view(), vpj.at(neq + 1), tol, neq, it, incr, s.iconv,
               forces_in_play(v.internal));
        s.nitdone = it;
        if (esexe.mexe > 1) afiter(it, 11, 1, ratios.word(5), "");
        if (it == 1 && convk2.value == 1 && cfired.value > tol) s.iconv = 0;
        // What the convergence test accepts is converged only with a state
        // that holds (increment_unconverged); a state that is not finite
        // will not become so.
        if (s.iconv == 1) {
            // Past the iterations done (the count plus one, within the integers).
            const int32_t beyond = static_cast<int32_t>(std::min<int64_t>(int64_t{niter} + 1, INT32_MAX));
            const Unconverged why = increment_unconverged(1, it, beyond, tol);
            if (why != Unconverged::no) s.iconv = 0;
            if (why == Unconverged::not_finite) {
                s.diverged = true;
                break;
            }
        }
        if (s.iconv == 1) break;
        if (watch != nullptr && detdiv(*watch, cfired.value, tol, it, niter, imet, s.iconv)) {
            s.diverged = true;
            break;
        }
        // A blow-up that the test handed back (the increment can be taken
        // again in parts): nothing more to iterate (the accelerated methods
        // go on through a blow-up, not through a residual that is not a
        // number).
        if (s.iconv == 3 && (!accelerated || std::isnan(ratios.word(5)))) {
            s.iconv = 0;
            s.diverged = true;
            break;
        }
    }
}

// The inclusions' stresses out of the element stresses (543) before an
// increment's iterations, back in (544) after them, for a model whose groups
// hold inclusions.
void inclusion_pass(int32_t icod) {
    using namespace duvu_m;
    if (tibrex.value <= 0) return;
    rgdt.icod = icod;
    ElementPassArrays passes = duvu_pass_arrays();
    renfor(passes, vui.view(), vut.view(), rgdt);
}

// After the iterations: the stored states of the methods above 100, the
// displacements of option DLI, the report of the increment and the
// inclusions' stresses put back into the element stresses.
void after_iterations(int32_t incr, Locals &l, const LoopState &s) {
    using namespace duvu_m;
    const int32_t neq = reso.neq;
    if (plas.imet > 100) {
        rgdt.icod = 75;
        ElementPassArrays passes = duvu_pass_arrays();
        IterationVectors v = iteration_vectors(l);
        calres(passes, v, neq, rgdt);
    }
    if (cphired.value == 1) {
        double m = -std::numeric_limits<double>::infinity();
        for (int32_t k = 1; k <= neq; ++k)
            if (!std::isnan(vui(k))) m = std::max(m, vui(k));
        for (int32_t k = 1; k <= neq; ++k) vut(k) = vui(k) / m;
    }
    if (esexe.mexe > 1) wlig("e", " ");
    float seconds = 0.0f;
    affcpu(seconds, incr, 0, 5, 50, 3);
    afftol(0, 0, 0, s.nitdone, ratios.word(2), ratios.word(5), ratios.word(3));
    inclusion_pass(544);
}

// The result set of the increment and its outputs.
void store_increment(int32_t incr, const Selections &sel, Locals &l, const LoopState &s) {
    using namespace duvu_m;
    store_result_set(incr, sel, l.header, vdim2.view(), l.vpsav.view(), s.iconv, s.nitdone);
    IncrementArrays a = increment_arrays(sel, vdim2.view());

    if (mreac.write_unit != 0) reacts(vrea.view(), vuj.view(), plas.nincr);
    if (cond.nclnz != 0) react2(l.vchtot.view());
    if (ihomog.value != 0) homper(a, vcoel.view());
    if (stok.gau != 0) impgau(a, knelm.view(), sel.nbelm);
}

// The curve and virtual-work outputs of a converged increment.  Without
// load cases the curve's abscissa is 0: nothing is loaded.
void load_path_outputs(int32_t incr, Locals &l) {
    using namespace duvu_m;
    const bool curve_factor = stocha.numnod > 0 && cchar.nchar >= 1;
    const double factor = curve_factor ? vft(incr, stocha.numcha) : 0.0;
    depcha(model::kdlnc.view(), model::kneq.view(), factor, vut.view(), vdim2.view(), incr);
    travr(model::kneq.view(), l.vchdl.view(), vut.view(), model::vdimp.view(), incr, cchar.nchar, codl.ndlt);
}

// The rebuild file by the outcome of the module: written after a failed
// increment, deleted after a normal end.  A file named by option REB was
// read at the start: it is closed, never deleted or written; the run's own
// file "rebt" is the one managed here.
void rebuild_file(const LoopState &s) {
    using namespace duvu_m;
    if (fsec.mode != 0) return;
    const bool rebuilt = freb.unit > 0;
    if (rebuilt) ficclo(freb.unit);
    int32_t unit = 0;
    ficouv("rebt", unit);
    if (s.ierr != 200) {
        ficraz(unit);
        return;
    }
    // Emptied first: a shorter state must not leave an older file's tail.
    ficraz(unit);
    ficouv("rebt", unit);
    const int32_t neq = reso.neq;
    if (rebuilt)
        for (int32_t k = 1; k <= neq; ++k) {
            vpj(k) += vpt(k);
            vut(k) += vuj(k);
        }
    rbmcnl(vcoel.view(), vplas.view(), vut.view(), vuj.view(), vpt.view(), vpj.view(), vdim2.view(), vres.view(),
           vtrav.view(), model::kneq.view(), 2, 0, unit);
    ficclo(unit);
}

// The stress jumps of option ERR over the converged element stresses,
// taken to the nodes by the nodal pass.
void stress_jumps(const Selections &sel) {
    using namespace duvu_m;
    IncrementArrays a = increment_arrays(sel, vdim2.view());
    const int64_t n = int64_t{cont.nsig} * elem.nelt;
    for (int64_t i = 1; i <= n; ++i) vtrav(i) = vcoel(i);
    increment::save_states(a);
    increment::element_pass(a, vtrav.view(), 72);
    increment::restore_states(a);
    calerr(vtrav.view(), sel.tolsau, stok.merr);
}

// The end-of-module outputs of the options.  The histories of the stored
// nodes (option STN) are read back from the storage file for the formatted
// results file and the DEPGMS curves; without them the curves have no
// stored increment.
void end_of_module_outputs(Selections &sel) {
    using namespace duvu_m;
    if (stok.mfor != 0 || sel.ncourb != 0) {
        const int64_t ndim = codl.ndim;
        const int64_t n = knumo.size() * std::max<int64_t>({plas.nincr, sel.nstok, 1});
        FArray<double> u(ndim * n), sig(2 * ndim * n), ep(2 * ndim * n);
        FArray<double> factors(std::max<int64_t>(int64_t{plas.nincr} * std::max(cchar.nchar, 1), 1));
        if (vft.allocated())
            for (int64_t i = 1; i <= vft.size(); ++i) factors(i) = vft.view()(i);
        int32_t nstok = 0, numo = 0;
        if (stok.mfor != 0) {
            nstok = sel.nstok;
            numo = sel.numo;
            ecresu(u.view(), sig.view(), ep.view(), factors.view(), kincr.view(), knumo.view(), nstok, numo,
                   plas.nincr);
        }
        if (sel.ncourb != 0)
            depgms(u.view(), factors.view(), sig.view(), ep.view(), model::vprop.view(), model::kprop.view(), nstok,
                   numo, sel.ncourb);
    }
    if (stok.gau != 0) ecripg(knelm.view(), sel.nbelm, model::ktype.view(), plas.nincr);
    if (stok.merr != 0) stress_jumps(sel);
    if (est.asked == 1)
        estim(est.itypee, vint.view(), kinte2.view(), fint.unit2, vcoel.view(), vcore.view(), vut.view(), vdim2.view());
}

// The module end, after a normal end and after a failure alike.
void module_end(Selections &sel, Locals &l, LoopState &s) {
    using namespace duvu_m;
    suivic(kiter.view(), vconv.view(), s.ndone, 1);
    if (frep.write_unit != 0)
        rpmcnl(vcoel.view(), vplas.view(), vut.view(), vpt.view(), vdim2.view(), vres.view(), vtrav.view(),
               l.vchtot.view(), model::kneq.view(), 2, 0);
    rebuild_file(s);
    end_of_module_outputs(sel);
    float seconds = 0.0f;
    affcpu(seconds, 0, 0, 5, 50, 5);
    wlig("e", " ");
    verlec();
    release_module();
    if (s.ierr != 200) return;
    macrit();
    // A search without a factor has said why; the banner of a step that
    // did not converge would not.
    if (!s.unbracketed) {
        int32_t step = s.incr;
        afnoco(s.nitdone, step, 31, 1);
    }
    fwrite(0, "(//)");
    msgerr("EXMCNL", 200, 2, 9999);
}

// What every increment or step does first: the constitutive pass when the
// method asks for one at each increment, the accelerator states cleared.
// `banner`: the increment's heading on the listing (a part of a step after
// its first has none).
void start_increment(int32_t incr, LoopState &s, bool banner = true) {
    using namespace duvu_m;
    if (banner) afincr(incr, 31, 4);
    s.damage_before = damd.value == 1;
    damd.value = 0;
    ejoin.word1 = 0;
    // A group whose phase begins at this increment takes its initial state
    // now (the start of the run left it out), whether or not other groups
    // repeat the pass.
    int32_t activated = 0;
    calact(activated);
    if (matini.per_increment == 1 || matini.per_increment == 2 || matini.tangent == 2 || tvplas.extra == 6 ||
        activated == 1) {
        bfgs.iter = 0;
        constitutive_pass(InitialPass::repeating_groups);
    }
    for (FArray<double> *a : {&vui1, &vfi1, &vui2, &vup})
        if (a->allocated()) a->fill(0.0);
    convk2.value = 0;
    inclusion_pass(543);
}

// What fails an increment, or a part of one: its iterations ended without
// convergence (the iteration limit, a divergence, a blow-up), converged
// only at the iteration limit itself, or left a state that does not hold
// (increment_unconverged: the force ratio, the returns on their surface,
// finite and bounded displacements).  The load increments, the steps of
// the safety-factor searches and the cut-back of a failed part all judge
// by this alone.
bool increment_failed(const LoopState &s, double tol) {
    return increment_unconverged(s.iconv, s.nitdone, plas.niter, tol) != Unconverged::no;
}

// The largest number of times a part of an increment whose iterations fail
// is cut in two before the increment is declared failed: its smallest part
// is 1/8 of the part it was first tried in.
constexpr int32_t kMaxHalvings = 3;

// An increment's load as the rules of the load increment make it (load
// cases, carry-over, prescribed values), kept whole while the increment is
// applied in parts.
struct IncrementLoad {
    FArray<double> load;                      // vpj (1..NEQ), the right-hand side of the whole increment
    FArray<double> total_before, total_after; // vpt
    FArray<double> chtot_before, chtot_after; // the total load by degree of freedom
    FArray<double> prescribed;                // vdim1, the increment of every prescribed value
    FArray<double> prescribed_after;          // vdim2
};

// Taken once the increment's load is in the arrays; `total_before` and
// `chtot_before` are the values before it.
IncrementLoad increment_load(const Locals &l, FArray<double> total_before, FArray<double> chtot_before) {
    using namespace duvu_m;
    IncrementLoad w;
    w.load = vpj;
    w.total_before = std::move(total_before);
    w.total_after = vpt;
    w.chtot_before = std::move(chtot_before);
    w.chtot_after = l.vchtot;
    w.prescribed = vdim1;
    w.prescribed_after = vdim2;
    return w;
}

// What a part of an increment starts from, so that a part whose iterations
// fail is taken again from it.  Taken once the part's start (the
// constitutive pass, the inclusions' stresses out) has run.
struct PartStart {
    FArray<double> ut, uj, res, coel, plas_states;
    int32_t prc_in_force = 0, prc_applied = 0;
    bool damage_before = false;

    void take(const LoopState &s) {
        using namespace duvu_m;
        ut = vut;
        uj = vuj;
        res = vres;
        coel = vcoel;
        plas_states = vplas;
        prc_in_force = preco.in_force;
        prc_applied = preco.applied;
        damage_before = s.damage_before;
    }
    // Back to the start, with the resets of a part's start.
    void put_back(LoopState &s) const {
        using namespace duvu_m;
        vut = ut;
        vuj = uj;
        vres = res;
        vcoel = coel;
        vplas = plas_states;
        preco.in_force = prc_in_force;
        preco.applied = prc_applied;
        s.damage_before = damage_before;
        damd.value = 0;
        ejoin.word1 = 0;
        for (FArray<double> *a : {&vui1, &vfi1, &vui2, &vup})
            if (a->allocated()) a->fill(0.0);
        convk2.value = 0;
    }
};

// The part of the increment from fraction `from` to `to` (of its whole
// load) in the load arrays: its share of the load, with the out-of-balance
// forces the part before left (none for the first part: the increment's
// load carries those of the increment before); the totals reached at its
// end.  The whole increment (0 to 1) leaves the arrays as they were made.
void part_load(const IncrementLoad &w, Locals &l, double from, double to) {
    using namespace duvu_m;
    const int32_t neq = reso.neq;
    const double share = to - from;
    const bool last = to == 1.0;
    const auto reached = [&](const FArray<double> &before, const FArray<double> &after, FArray<double> &out) {
        for (int64_t i = 1; i <= out.size(); ++i)
            out(i) = last ? after(i) : before(i) + to * (after(i) - before(i));
    };
    for (int32_t k = 1; k <= neq; ++k) {
        vpj(k) = share * w.load(k);
        if (from > 0.0 && cond.nclnz == 0) vpj(k) += vres(k);
    }
    reached(w.total_before, w.total_after, vpt);
    reached(w.chtot_before, w.chtot_after, l.vchtot);
    for (int32_t p = 1; p <= cond.nclt; ++p) {
        vdim1(p) = share * w.prescribed(p);
        vdim2(p) = last ? w.prescribed_after(p) : w.prescribed_after(p) - (1.0 - to) * w.prescribed(p);
    }
}

// How an increment taken in parts ended: converged whole, or failed in a
// part from `done` to `done` + `size` (fractions of its load) that could
// not be cut again, and why.  A part that left numbers that are not finite
// is not kept: `size` is then 0, the state that of the part's start.
struct PartsOutcome {
    bool converged = false;
    double done = 0.0, size = 1.0;
    Unconverged why = Unconverged::no;
};

// The line of the listing and the screen that says in how many parts an
// increment is taken (again, or even so failing).
void report_parts(const char *key, int32_t parts) {
    wlig("l+e", " ");
    wlig("l+e", fformat1("(10X,A,1X,I0)", std::string(trim_right(message_text(key))), parts));
}

// Applies the load of increment incr, already in the arrays, first in
// `parts` equal parts; a part whose iterations fail is taken again from its
// start in two halves, down to kMaxHalvings cuts, so that an increment
// fails only where its smallest part does.  The parts keep the increment's
// measure of convergence (its load, its displacement) and each part after
// the first takes the out-of-balance forces the one before left.
// `reference`: the load whose forces measure the convergence (the
// increment's own, or the whole load of a step of a search).  `watched`:
// each part's iterations watch for divergence (the steps of the
// safety-factor searches, where a failure is an outcome, not a stop).
// `cut`: whether a failed part may be cut (not the state read from a
// rebuild file, whose load is already the out-of-balance forces).  Under
// the tangent method a load increment whose smallest part still fails is
// taken again from its own start, in its first parts, by the
// initial-stress method (the elastic matrix, the points' states carried
// from iteration to iteration): at a peak of a softening law Newton's
// iterations with the tangent circled between two states, and the elastic
// matrix on the tangent method's residual (each iteration integrated from
// the part's start) diverged where the initial-stress method follows the
// softened branch.  Taken again from the failed part's start only, past a
// snap-back of the law the small parts left the points scattered along
// both branches (a stress 30 % off the residual strength at status 0),
// where the whole increment brings them all to it.
PartsOutcome increment_by_parts(int32_t incr, double tol, Locals &l, LoopState &s, IncrementLoad &w,
                                FView<double> reference, int32_t parts, bool watched, bool cut) {
    using namespace duvu_m;
    const int32_t neq = reso.neq;
    // The residual of a method above 100 is that of the part's own
    // displacement: the increment's is summed apart.  So is that of the
    // tangent method, whose solids integrate each iteration from the part's
    // start over the part's displacement.
    const bool own_displacement = plas.imet > 100 || plas.imet == 2;
    const int64_t units = int64_t{parts} << kMaxHalvings;
    int64_t done = 0, size = int64_t{1} << kMaxHalvings;
    int32_t halvings = 0;
    bool reassemble = false;
    FArray<double> uj_done(vuj.size());
    PartStart start;
    start.take(s);
    // The increment's start, from which the initial-stress method takes a
    // failed increment of the tangent method again.
    PartStart increment_start;
    if (plas.imet == 2) increment_start = start;
    PartsOutcome out;
    for (;;) {
        const double from = double(done) / double(units), to = double(done + size) / double(units);
        part_load(w, l, from, to);
        if (own_displacement && (done > 0 || halvings > 0)) vuj.fill(0.0);
        s.iconv = 0;
        s.nitdone = 0;
        const bool can_cut = cut && halvings < kMaxHalvings;
        // A blow-up or a residual that is not a number is a failure of the
        // part, not the end of the run: a part that can be cut is taken
        // again, a step of a search is an outcome, and the smallest part of
        // an increment fails it as a non-convergence (past the limit load
        // the tangent matrix has no inverse), which ends the run with the
        // summary of the increments that converged.
        convergence_retry.on = 1;
        DivergenceWatch watch;
        iterate(incr, tol, l, s, reference, watched ? &watch : nullptr, reassemble);
        convergence_retry.on = 0;
        after_iterations(incr, l, s);
        if (!increment_failed(s, tol)) {
            if (own_displacement)
                for (int32_t k = 1; k <= neq; ++k) uj_done(k) += vuj(k);
            done += size;
            if (done == units) {
                if (own_displacement) vuj = uj_done;
                // The increment's load, as after an increment taken whole.
                if (parts > 1 || halvings > 0 || s.elastic_matrix)
                    for (int32_t k = 1; k <= neq; ++k) vpj(k) = w.load(k);
                if (s.elastic_matrix) plas.imet = 2;
                s.elastic_matrix = false;
                out.converged = true;
                return out;
            }
            start_increment(incr, s, false);
            start.take(s);
            reassemble = false;
            continue;
        }
        if (!can_cut) {
            if (cut && plas.imet == 2 && fsec.mode == 0 && !s.elastic_matrix) {
                // Why the tangent method failed, before the retry that may
                // fail for a reason of its own.
                report_unconverged(increment_unconverged(s.iconv, s.nitdone, plas.niter, tol));
                wlig("l+e", " ");
                wlig("l+e", std::string(10, ' ') + std::string(trim_right(message_text("INCMATELAS"))));
                s.elastic_matrix = true;
                plas.imet = 1;
                increment_start.put_back(s);
                start = increment_start;
                done = 0;
                size = int64_t{1} << kMaxHalvings;
                halvings = 0;
                uj_done.fill(0.0);
                reassemble = true;
                continue;
            }
            if (cut) report_parts("INCPARTMINI", int32_t(units / size));
            // Judged by the method of its iterations: the returns of an
            // initial-stress retry need not end on their surfaces.
            out.why = increment_unconverged(s.iconv, s.nitdone, plas.niter, tol);
            if (s.elastic_matrix) plas.imet = 2;
            s.elastic_matrix = false;
            out.done = from;
            out.size = to - from;
            // Numbers that are not finite are no state to print, store or
            // rebuild from: the increment keeps the state it had reached,
            // at the start of this part, with the part's load unapplied.
            const bool kept = out.why != Unconverged::not_finite;
            if (!kept) {
                start.put_back(s);
                part_load(w, l, from, from);
                out.size = 0.0;
            }
            if (own_displacement) {
                if (kept)
                    for (int32_t k = 1; k <= neq; ++k) uj_done(k) += vuj(k);
                vuj = uj_done;
            }
            return out;
        }
        ++halvings;
        size /= 2;
        report_parts("INCPARTIES", int32_t(units / size));
        // A matrix the failed part assembled is that of the state given up.
        reassemble = s.assembled;
        start.put_back(s);
    }
}

// After an increment failed in a part: the load it did not reach is put
// into the totals and the out-of-balance forces, and the increment's whole
// load into vpj, so that the rebuild and restart files written at the end
// hold the whole increment still to balance, as after an increment that
// failed whole.
void keep_unapplied_load(const IncrementLoad &w, Locals &l, const PartsOutcome &o) {
    using namespace duvu_m;
    if (plas.imet > 100) return;
    const double left = 1.0 - (o.done + o.size);
    if (left <= 0.0) return;
    const int32_t neq = reso.neq;
    for (int32_t k = 1; k <= neq; ++k) {
        vres(k) += left * w.load(k);
        vpt(k) = w.total_after(k);
        vpj(k) = w.load(k);
    }
    l.vchtot = w.chtot_after;
}

// The load of the increment of factors `factors` (`first`: the first of the
// run or of the step, which carries no out-of-balance forces) made in the
// arrays and kept whole for its parts.
IncrementLoad whole_increment_load(int32_t factors, bool first, Locals &l, const SafetySearch *search = nullptr) {
    using namespace duvu_m;
    FArray<double> total_before = vpt, chtot_before = l.vchtot;
    load_increment(factors, l, search);
    carry_over(!first);
    prescribed_increments(factors);
    return increment_load(l, std::move(total_before), std::move(chtot_before));
}

// The increments, up to the first that does not converge even in parts.
void load_increments(Plas &method, double tol, const Selections &sel, Locals &l, LoopState &s) {
    using namespace duvu_m;
    const int32_t nincr0 = method.nincr;
    for (bfgs.incr = 1; bfgs.incr <= nincr0; ++bfgs.incr) {
        const int32_t incr = bfgs.incr;
        s.incr = incr;
        start_increment(incr, s);
        bool restored_load = false;
        if (incr == 1) {
            nulsig(model::ktype, model::kpgre, model::kprop, model::vprop, vplas.view(), pinl.value, vcoel.view());
            restored_load = freb.unit > 0;
        }
        // The state read from a rebuild file is the first increment's load
        // state: its load is already in the out-of-balance forces.  The
        // first increment after a restart file carries the out-of-balance
        // forces that the stopped module left, as the increment after its
        // last one would have.
        const bool first = incr == 1 && frep.read_unit <= 0;
        IncrementLoad w = restored_load ? increment_load(l, vpt, l.vchtot) : whole_increment_load(incr, first, l);
        const PartsOutcome o = increment_by_parts(incr, tol, l, s, w, w.load.view(), 1, false, !restored_load);
        store_increment(incr, sel, l, s);
        s.ndone = method.nincr;
        if (!o.converged) {
            report_unconverged(o.why);
            keep_unapplied_load(w, l, o);
            s.ndone = incr;
            s.ierr = 200;
            break;
        }
        load_path_outputs(incr, l);
    }
}

// Every step of the search starts from the initial state of the module:
// displacements, loads and element states cleared, the initial stresses of
// the load cases and the initial plastic state (or the restart file) again.
void restart_step(Locals &l) {
    using namespace duvu_m;
    vcoel.fill(0.0);
    vplas.fill(0.0);
    interface_set_up();
    for (FArray<double> *a : {&vui, &vuj, &vpt, &vres, &vut, &vdim1, &vdim2}) a->fill(0.0);
    l.vchtot.fill(0.0);
    load_cases_and_initial_stresses(initial_stress_forces(), vdim1.view());
    if (frep.read_unit > 0) initial_state(l);
    else constitutive_pass();
}

// The whole load of a step of a search: the factors of its last increment
// `increments`, that of case INDFC the step's factor under FSC.
FArray<double> load_of_step(int32_t increments, const SafetySearch &search) {
    using namespace duvu_m;
    const int32_t neq = reso.neq;
    FArray<double> load(std::max(neq, 1));
    for (int32_t j = 1; j <= cchar.nchar; ++j) {
        const double factor = chrfsc(j, vft(increments, j), search.fact);
        for (int32_t k = 1; k <= neq; ++k) load(k) += factor * vch(k, j);
    }
    return load;
}

// A step of the tangent method's search with a single increment read takes
// its load in this many equal parts at first.
constexpr int32_t kTangentParts = 5;

// The bisection on the safety factor: each step one computation from the
// initial state at the factor in the middle of the bracket; a step that
// fails lowers the upper end, one that converges raises the lower end.
// Under FSR a step applies the load by the increments read with the data
// (a single increment read: under the tangent method in kTangentParts
// equal parts at first), each taken in smaller parts where a part fails,
// so that a step fails where the structure cannot carry its load at that
// factor, not where a part was too large a step for the method.  A step
// that fails with no divergence seen says so: only its iterations did not
// converge.  Only the last step is stored.  The strengths read with the
// data are put back at the end, for the modules that follow; a search in
// which no step converged ends as a non-convergence.
void safety_factor_search(Plas &method, double tol, const Selections &sel, Locals &l, LoopState &s) {
    using namespace duvu_m;
    const int32_t nincr_read = method.nincr;
    const int32_t nsteps = safety_steps();
    SafetySearch search;
    incrfs(search);
    method.nincr = nsteps;
    // FSC multiplies the first increment's load; FSR applies the
    // increments read.
    const int32_t increments = fsec.mode != 1 ? 1 : std::max(nincr_read, 1);
    const int32_t first_parts = fsec.mode == 1 && nincr_read <= 1 && method.imet == 2 ? kTangentParts : 1;
    for (bfgs.incr = 1; bfgs.incr <= nsteps; ++bfgs.incr) {
        const int32_t step = bfgs.incr;
        s.incr = step;
        start_increment(step, s);
        inifsc(search, step, s.iconv);
        restart_step(l);
        if (step == 1)
            nulsig(model::ktype, model::kpgre, model::kprop, model::vprop, vplas.view(), pinl.value, vcoel.view());
        // Every increment of the step is converged by the measure of the
        // step's whole load: the step's equilibrium is judged alike
        // whatever the division of its load.
        FArray<double> step_load = load_of_step(increments, search);
        bool converged = true;
        for (int32_t increment = 1; increment <= increments && converged; ++increment) {
            if (increment > 1) start_increment(step, s, false);
            IncrementLoad w = whole_increment_load(increment, increment == 1, l, &search);
            converged = increment_by_parts(step, tol, l, s, w, step_load.view(), first_parts, true, true).converged;
        }
        suivic(kiter.view(), vconv.view(), step, 0);
        if (!converged) s.iconv = 0;
        affred(search, s.iconv, false);
        if (!converged && !s.diverged) afqcq("FSNONCVSEUL", "", "", 10);
        if (step == nsteps) {
            l.header.vtab(4) = static_cast<float>(s.iconv == 0 ? search.flo : search.fact);
            store_increment(step, sel, l, s);
        } else if (step == 1) {
            // Only the last step is stored; the first leaves its number alone
            // on the sequential results file.
            BigEndianWriter w;
            w.put_i4(step);
            if (io_write_record(fresu.unit, w.bytes()) != IO_OK) gsterr("EXMCNL", 9999, 1);
        }
    }
    affred(search, s.iconv, true);
    restore_strengths(search);
    method.nincr = nincr_read;
    s.ndone = nsteps;
    // No step converged: not even FSMIN leaves a state in balance.
    if (!search_bracketed(search, s.iconv) && search.converged_once == 0 && s.iconv == 0) {
        s.unbracketed = true;
        s.ierr = 200;
    }
}

} // namespace

void exmcnl(int32_t neq, Plas &method, double tol) {
    using namespace duvu_m;
    icharnul = 0;
    Locals l;
    l.vpsav.allocate(std::max(neq, 1));
    inihead(l.header);
    ejoin.word1 = ejoin.word2 = 0;

    read_factor_tables();
    Selections sel;
    read_options(sel);
    iterlo.tol = tol;
    if (typex.value != 1) {
        close_option_files();
        plas.imet = 0;
        return;
    }

    wlig("e", " ");
    const int32_t ndlt = codl.ndlt, nchar = cchar.nchar;
    l.vchtot.allocate(std::max(ndlt, 1));
    if (nchar >= 1) {
        l.vchdl.allocate(int64_t{ndlt} * nchar);
        calvch2(ndlt, nchar, l.vchdl.view(), vtrav.view());
    }
    if (method.imet == 2) start_state_arrays();
    if (method.imet == 12 || method.imet == 13) {
        l.kj.allocate(std::max(neq, 1));
        calckj(model::knte, model::kpnte, model::kpgre, model::ktype, model::kdlnc, model::kneq, l.kj.view(),
               codl.nnt, elem.nelt, neq);
    }
    sores1("DUVU", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    results_file_head("DUVU", 0);
    integration_sets(sel.icod1, sel.icod2);
    interface_set_up();
    load_cases_and_initial_stresses(initial_stress_forces(), vdim1.view());
    initial_state(l);
    element_set_up();
    float seconds = 0.0f;
    affcpu(seconds, 0, 0, 5, 50, 1);

    LoopState s;
    if (fsec.mode > 0) safety_factor_search(method, tol, sel, l, s);
    else load_increments(method, tol, sel, l, s);
    module_end(sel, l, s);
}

} // namespace voran
