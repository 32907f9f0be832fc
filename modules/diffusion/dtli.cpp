// Module DTLI: linear transient diffusion by a two-level scheme whose weight
// on the new time level is 2/3:
//   (C/DT + (2/3) K) u(n+1) = (C/DT - (1/3) K) u(n) + (1/3) F(n) + (2/3) F(n+1),
// halved: L u(n+1) = R u(n) + F(n)/6 + F(n+1)/3 with L = K/3 + C/(2 DT) and
// R = -K/6 + C/(2 DT), both from the combined element matrix a K + b C
// (option code 24).  L and R share one skyline work area: L's blocks (then
// its factors) live on the work file of frigi word 1, R's on that of word
// 2, the unpenalised diagonal of L on the sequential file of word 3, from
// which the penalties of the prescribed values are set anew.  Both matrices
// are assembled, and L factorised, only when the step length changes or
// the active condition sets change.
#include "modules/diffusion/dtli.hpp"

#include "fe/crout.hpp"
#include "fe/element_matrices.hpp"
#include "fe/matvec.hpp"
#include "fe/nodal_print.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/skyline_plan.hpp"
#include "fe/workfiles.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/resize.hpp"
#include "kernel/run_files.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/numbering.hpp"
#include "model/penalty.hpp"
#include "model/time_lists.hpp"
#include "modules/diffusion/transient_steps.hpp"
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

namespace voran {

namespace dtli_m {

void allocate_arrays(int32_t npas1, int32_t ncset) {
    const int64_t m = asse.ndle, nelt = elem.nelt, nnt = codl.nnt, ndlt = codl.ndlt, neq = reso.neq;
    const int64_t nsig = cont.nsig, points = int64_t{ncset} * npas1;
    fresh_array(kloce, m);
    fresh_array(vcore, int64_t{elem.nnel} * codl.ndim);
    fresh_array(vke, 2 * m * m);
    fresh_array(vfe, m);
    fresh_array(vdle, m);
    fresh_array(vint, pint.lpint);
    fresh_array(kinte, 2 * nelt);
    fresh_array(vum, ndlt);
    fresh_array(vfm, ndlt);
    fresh_array(vfg, std::max<int64_t>(npas1, ndlt));
    fresh_array(vft, int64_t{npas1} * cchar.nchar);
    vft.fill(1.0);
    // vtemp, the step table, is read by the driver before the others.
    // ktrav also takes the prescribed degrees of freedom of one condition set.
    fresh_array(ktrav, std::max({nelt, nnt, int64_t{condt.nclt_max}}));
    fresh_array(vknd, neq);
    fresh_array(vkmd, neq);
    fresh_array(kcond, points);
    fresh_array(vcond, points);
    fresh_array(vcont, nnt * cont.ncomp);
    fresh_array(vcone, nsig);
    fresh_array(vvite, nsig);
    fresh_array(vcoel, nelt * nsig);
    fresh_array(vvit, nelt * nsig);
    fresh_array(ksre, npas1);
    ksre.fill(1);
    fresh_array(keb, 501);
    fresh_array(kpb, 500);
    const int64_t props = (int64_t{elem.ncm} + elem.nprel) * elem.ngrpe;
    fresh_array(tabsp, 10000 + std::max({nelt * nsig, ndlt, props}));
}

void allocate_matrix() {
    const int64_t lbloc = matrix.lbloc;
    fresh_array(vkgs, matrix.nbloc <= 1 ? lbloc : 2 * lbloc);
    fresh_array(vkgi, 1);
}

void release_all() {
    for (auto *a : {&kloce, &kinte, &ktrav, &kcond, &ksre, &keb, &kpb}) a->deallocate();
    for (auto *a : {&vcore, &vke, &vfe, &vdle, &vint, &vum, &vfm, &vfg, &vft, &vtemp, &vknd, &vkmd, &vcond,
                    &vcont, &vcone, &vvite, &vcoel, &vvit, &vkgs, &vkgi})
        a->deallocate();
    tabsp.deallocate();
}

} // namespace dtli_m

namespace {

const RecordPlace kHeader{"DTLI"};
constexpr const char *kRoutine = "EXDTLI";

// Work files of the scheme (record frigi).
int32_t left_unit() { return frigi.unit1; }
int32_t right_unit() { return frigi.unit2; }
int32_t diagonal_unit() { return frigi.unit3; }

bool in_memory() { return matrix.nbloc == 1; }

void open_work_files(int32_t npas1) {
    fictrv(3, frigi.unit1);
    frigi.unit2 = 0;
    if (npas1 > 1) fictrv(3, frigi.unit2);
    fictrv(2, frigi.unit3);
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    fint.unit = 0;
    if (fint.nrect > 0) fictrv(3, fint.unit);
}

void close_work_files() {
    for (int32_t *unit : {&frigi.unit1, &frigi.unit2, &frigi.unit3, &fint.unit})
        if (*unit != 0) ficclo(*unit);
}

// The step tables of the run as views of the work arrays.
StepTables step_tables(int32_t npas1, int32_t ncset) {
    using namespace dtli_m;
    return {.npas1 = npas1, .nchar = cchar.nchar, .ncset = ncset, .vtemp = vtemp.view(), .vft = vft.view(),
            .kcond = kcond.view(), .vcond = vcond.view(), .ksre = ksre.view()};
}

StepOutputArrays output_arrays() {
    using namespace dtli_m;
    return {.kinte = kinte.view(), .kloce = kloce.view(), .ktrav = ktrav.view(), .vint = vint.view(),
            .vcore = vcore.view(), .vdle = vdle.view(), .vke = vke.view(), .vcone = vcone.view(),
            .vvite = vvite.view(), .vcoel = vcoel.view(), .vvit = vvit.view(), .vcont = vcont.view(),
            .tabsp = tabsp.view(), .velocities = FView<double>(), .velocity_stride = 0};
}

// The global matrix of option code icod into vkgs and `diagonal`, its
// blocks on `unit` (copied there when held in memory); record spg asks
// family 10 for its special matrix while special is set.
void assemble(int32_t icod, FView<double> diagonal, int32_t unit, bool special) {
    using namespace dtli_m;
    FArray<double> none(1);
    spg.value = special ? 1 : 0;
    rgdt.icod = icod;
    assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, none.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm,
          kinte.view(), keb.view(), none.view(), 0, none.view(), 0, none.view(), none.view(), 0, fint, unit,
          matrix.nbloc, matrix.lbloc, matrix.nrec, 0, kloce.view(), vcore.view(), vke.view(), vfe.view(),
          vdle.view(), vint.view(), none.view(), none.view(), diagonal, vkgs.view(), vkgi.view(), none.view(),
          icod);
    spg.value = 0;
    if (in_memory()) ecrit(unit, 1, vkgs.view(), matrix.lbloc);
}

// Prescribed values by penalty on the right-hand side vum for the
// condition sets of time point step + 1 (penald's modes); returns whether
// the diagonal of L was penalised anew.
bool penalise(const StepTables &t, int32_t step, int32_t mode) {
    using namespace dtli_m;
    int32_t changed = 0;
    penald(vknd.view(), diagonal_unit(), vum.view(), t.kcond, t.vcond, model::krepn.view(), model::vrepv.view(),
           ktrav.view(), model::vdimp.view(), t.ncset, step, 0.0, 0.0, 0.0, mode, changed);
    return changed == 1;
}

// The unpenalised diagonal saved, and the penalty coefficient set from it
// (printed under "COEFFPENAL").
void save_diagonal_and_penalty(const StepTables &t) {
    io_rewind(diagonal_unit());
    write_real_record(diagonal_unit(), dtli_m::vknd.view(), reso.neq, kRoutine);
    penalise(t, 0, 3);
}

// Steady start: K u = F(T0) with the condition sets of time point 1.
void steady_state(const StepTables &t) {
    using namespace dtli_m;
    const int32_t neq = reso.neq;
    for (int32_t i = 1; i <= neq; ++i) vum(i) = vfm(i);
    assemble(2, vknd.view(), left_unit(), true);
    save_diagonal_and_penalty(t);
    penalise(t, 0, 0);
    int32_t pivot_check = 1;
    sol0(vkgs.view(), vknd.view(), vum.view(), model::kld.view(), neq, keb.view(), kpb.view(), left_unit(),
         left_unit(), matrix.nbloc, matrix.lbloc, matrix.nrec, 1, pivot_check);
}

// L and R for the step length dt.
void assemble_step_matrices(const StepTables &t, double dt) {
    using namespace dtli_m;
    comat.a = 1.0 / 3.0;
    comat.b = 0.5 / dt;
    assemble(24, vknd.view(), left_unit(), true);
    save_diagonal_and_penalty(t);
    comat.a = -1.0 / 6.0;
    assemble(24, vkmd.view(), right_unit(), false);
}

// L factorised from its assembled terms (its blocks on the file of frigi
// word 1) with its current penalised diagonal; the factors go back there.
void factorise_left() {
    using namespace dtli_m;
    if (in_memory()) lectur(left_unit(), 1, vkgs.view(), matrix.lbloc);
    int32_t pivot_check = 1;
    sol0(vkgs.view(), vknd.view(), vfg.view(), model::kld.view(), reso.neq, keb.view(), kpb.view(), left_unit(),
         left_unit(), matrix.nbloc, matrix.lbloc, matrix.nrec, 0, pivot_check);
    if (in_memory()) ecrit(left_unit(), 1, vkgs.view(), matrix.lbloc);
}

// Whether a condition set is switched on or off between time points step
// and step + 1.
bool active_sets_change(const StepTables &t, int32_t step) {
    for (int32_t k = 1; k <= condt.nset; ++k)
        if (t.kcond(k, step, t.ncset) != t.kcond(k, step + 1, t.ncset)) return true;
    return false;
}

// One step from u(n) in vum to u(n+1) in vum; vfm holds F(n) on entry and
// F(n+1) on return.  rebuild: the step matrices must be assembled again.
void advance(const StepTables &t, int32_t step, double dt, bool rebuild) {
    using namespace dtli_m;
    const int32_t neq = reso.neq;
    if (rebuild) assemble_step_matrices(t, dt);
    if (in_memory()) lectur(right_unit(), 1, vkgs.view(), matrix.lbloc);
    multi(vkgs.view(), vkmd.view(), model::kld.view(), vum.view(), vfg.view(), keb.view(), neq, right_unit(),
          matrix.nbloc, matrix.lbloc, matrix.nrec);
    for (int32_t i = 1; i <= neq; ++i) vum(i) = vfm(i) / 6.0 + vfg(i);
    load_vector(kRoutine, t, step + 1, vfm.view(), vfg.view());
    if (t.nchar > 0)
        for (int32_t i = 1; i <= neq; ++i) vum(i) += vfm(i) / 3.0;
    // A change of the active sets rebuilds: L is then factorised from its
    // assembled terms, never from its factors.
    const bool factorise = penalise(t, step, rebuild ? 0 : 1);
    if (factorise) factorise_left();
    if (in_memory()) lectur(left_unit(), 1, vkgs.view(), matrix.lbloc);
    resol0(vkgs.view(), vknd.view(), vum.view(), model::kld.view(), neq, keb.view(), left_unit(), matrix.nbloc,
           matrix.lbloc, matrix.nrec);
}

void print_structure_inertia() {
    using namespace dtli_m;
    double total = 0.0;
    masse(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, model::kneq, kinte.view(), fint, kloce.view(), vcore.view(), vke.view(), vint.view(),
          total);
    afflbl(1);
    afvalr("INERTSTRUC", total, 55, 11);
    afflbl(1);
}

} // namespace

void exdtli(int32_t npas1, int32_t ncset) {
    using namespace dtli_m;
    const StepPrints prints = step_prints(esexe.mexe);
    const StepReader reader{"DTLI", kRoutine, prints.tables};
    const StepTables t = step_tables(npas1, ncset);
    StepOptions options;
    print_step_table(t);
    set_condition_defaults(t);
    read_option_blocks(reader, t, options, vum.view(), vfg.view(), ktrav.view());
    if (typex.value != 1) {
        close_storage_file(options);
        return;
    }

    ResultsHeader header;
    inihead(header);
    start_step_results("DTLI", npas1, vint.view(), kinte.view());
    if (prints.tables) print_structure_inertia();

    double time = vtemp(1);
    load_vector(kRoutine, t, 1, vfm.view(), vfg.view());
    if (options.iperm != 0) {
        steady_state(t);
    } else {
        penalise(t, 0, 2);
    }
    const StepOutputArrays arrays = output_arrays();
    print_initial_heading(time);
    step_output("DTLI", prints, options, t, vum.view(), time, 0, arrays, header);

    double previous = 0.0;
    for (int32_t step = 1; step < npas1; ++step) {
        const double dt = vtemp(step + 1);
        // Unchanged when |(DT - DT_prev) / DT| < 1e-10; a quotient that is
        // not a number rebuilds.
        const bool same_length = std::fabs((dt - previous) / dt) < 1e-10;
        previous = dt;
        advance(t, step, dt, !same_length || active_sets_change(t, step));
        time += dt;
        print_step_heading(step, time);
        step_output("DTLI", prints, options, t, vum.view(), time, step, arrays, header);
    }
    close_storage_file(options);
    verlec();
}

void bldtli() {
    aftimo("TITMODDTLI", "DTLI", 4, 1);
    if (typex.value == 1) sores1("DTLI", model::kprop.view(), model::vprop.view(), model::kdlnc.view());

    const SkylineSolverScope skyline;
    close_units_of_the_previous_module();
    // The step matrices are symmetric: the elements pack their upper
    // triangle.
    asse.nsym = 0;
    number_every_dof();
    require_skyline_profile("BLDTLI");

    int32_t mexe = 0, npas1 = 0;
    read_values(kHeader, "INDICATEUR MEXE", mexe);
    esexe.mexe = std::min(mexe, 15);
    read_values(kHeader, "NPAS1", npas1);
    if (npas1 < 1) ervali("BLDTLI", "NPAS1", npas1);
    check_step_count("DTLI", "BLDTLI", "NPAS1", npas1);
    dtli.step = npas1 - 1;
    const int32_t ncset = condition_set_rows();
    afvali("PARAMNPAS1", npas1, 55, 11);
    afvali("NOMBRDEPAS", npas1 - 1, 55, 11);
    afflbl(1);
    alloc_m::motabr(model::vdimp, std::max(condt.nclt_max, 1));

    try {
        read_step_lengths("DTLI", kRoutine, dtli_m::vtemp, npas1);
        dtli_m::allocate_arrays(npas1, ncset);
        matrix.nbloc = 500;
        gesma1(1, 2, model::kld.view(), dtli_m::keb.view(), dtli_m::kpb.view(), matrix.nbloc);
        open_work_files(npas1);
        dtli_m::allocate_matrix();
        exdtli(npas1, ncset);
        fint.unit2 = 0;
        asse.nsym = 0;
        carmat(1, 1, 2, 0, 0, frigi.unit1, frigi.unit2, 0, 0, 0);
    } catch (...) {
        spg.value = 0;
        dtli_m::release_all();
        throw;
    }
    close_work_files();
    dtli_m::release_all();
}

} // namespace voran
