// Module RARA: the driver (header records, method letters, solver choice,
// numbering, work arrays, storage plan, work files) and the reader of the
// time table and the options.  The computation is in rara_steps.cpp.
#include "modules/groundwater/rara.hpp"

#include "fe/nodal_print.hpp"
#include "fe/print_helpers.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/resize.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/numbering.hpp"
#include "model/time_lists.hpp"
#include "modules/diffusion/diffusion_services.hpp"
#include "modules/linear/line.hpp"
#include "modules/nonlinear/duvu.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"
#include "solvers/setup.hpp"
#include "solvers/solver_interface.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace voran {

namespace rara_m {

// The driver calls this at its normal end and when an exception leaves the run, so an array added
// to rara_m must join one of these lists. kimapd and tabsp stand apart because their types differ
// from those of the two loops.
void release_all() {
    for (auto *a : {&kloce, &kinte, &ktrav, &kng, &kcond, &ksre, &keb, &kpb}) a->deallocate();
    kimapd.deallocate();
    for (auto *a : {&vumk, &vum, &vdum, &vfm, &vfn, &vfg, &vtemps, &vft, &vcond, &vknd, &vkgs, &vkgi, &vdelm, &vdela,
                    &vcore, &vke, &vfe, &vdle, &vnoli, &vint, &vcoel, &vvit, &vcont, &vcone, &vvite})
        a->deallocate();
    tabsp.deallocate();
}

} // namespace rara_m

namespace {

const RecordPlace kHeader{"RARA"};
constexpr const char *kDriver = "BLNSAT";
constexpr const char *kRoutine = "EXNSAT";

// A zero isolv selects the skyline storage, any other value a sparse solver.
bool sparse() { return types::isolv != 0; }
// A test run stops in exnsat once the options are read, before the time loop.
bool test_run() { return typex.value != 1; }

// The cast comes first because std::toupper is undefined for a negative char, which an accented
// letter may give.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The method record: MET1 and MET2 on one line, or MET2 first on the next
// non-blank line.
void read_method_letters(RaraRun &run) {
    std::string text;
    char met1 = ' ', met2 = ' ';
    if (next_data_line(text)) {
        met1 = upper(text[0]);
        // Searching from the second character accepts both "N H" and "NH". With "N" alone, MET2 is
        // the first character of the next data line; if there is none it stays blank and is
        // refused with error 423.
        const auto next = text.find_first_not_of(' ', 1);
        if (next != std::string::npos)
            met2 = upper(text[next]);
        else if (next_data_line(text))
            met2 = upper(text[0]);
    }
    if (met1 != 'N' && met1 != 'P') {
        for (int32_t unit : {eclav.screen, esexe.listing_unit}) fwrite(unit, "(/1X,'MET1 = ',A)", std::string(1, met1));
        msgerr(kDriver, 422, 1, 9999);
    }
    if (met2 != 'H') {
        for (int32_t unit : {eclav.screen, esexe.listing_unit}) fwrite(unit, "(/1X,'MET2 = ',A)", std::string(1, met2));
        msgerr(kDriver, 423, 1, 9999);
    }
    run.met1 = met1;
}

void read_header(RaraRun &run) {
    int32_t mexe = 0;
    read_values(kHeader, "INDICATEUR MEXE", mexe);
    // The print level is capped at 15 before step_prints turns it into the choice of tables.
    esexe.mexe = std::min(mexe, 15);
    read_values(kHeader, "VERTIX,VERTIY,VERTIZ", verti.vertix, verti.vertiy, verti.vertiz);
    read_method_letters(run);
    read_values(kHeader, "NITER,TOL", run.niter, run.tol);
    check_tolerance("RARA", kDriver, "TOL", run.tol);
    if (run.niter < 0) ervali(kDriver, "NITER", run.niter);
    read_values(kHeader, "NPAS1", run.npas1);
    // The count includes t0: 1 is accepted and gives the initial state without any time step.
    if (run.npas1 < 1) ervali(kDriver, "NPAS1", run.npas1);
    check_step_count("RARA", kDriver, "NPAS1", run.npas1);
    // This describes the matrix while the storage is planned. The time loop later changes nsym
    // from one iteration to the next, as the method switches between fixed point and Newton.
    asse.nsym = run.met1 == 'N' ? 1 : 0;
}

// Needs the header values, ncset and the numbering, and must precede the reading of the options,
// which fill several of these arrays.
void allocate_arrays(const RaraRun &run) {
    using namespace rara_m;
    const int64_t m = asse.ndle, nelt = elem.nelt, nnt = codl.nnt, ndlt = codl.ndlt, neq = reso.neq;
    const int64_t nsig = cont.nsig, npas1 = run.npas1, nnel = elem.nnel;
    // The second half keeps the heads to return to when a continuation step of the steady state
    // fails, and at each output receives the nodal water contents from teneau.
    fresh_array(vumk, 2 * ndlt);
    for (auto *a : {&vum, &vdum, &vfm, &vfn}) fresh_array(*a, ndlt);
    // Scratch for values per instant (load and condition functions) as well as per degree of
    // freedom (previous iterate), hence the larger of the two lengths.
    fresh_array(vfg, std::max(npas1, ndlt));
    // vtemps, the step table, is read by the driver before the others.
    fresh_array(vft, npas1 * std::max<int64_t>(cchar.nchar, 1));
    // A load without a CFT function thus keeps the factor 1 at every instant.
    vft.fill(1.0);
    fresh_array(kcond, int64_t{run.ncset} * npas1);
    fresh_array(vcond, int64_t{run.ncset} * npas1);
    fresh_array(ksre, npas1);
    ksre.fill(1);
    // ktrav also takes the degrees of freedom of one condition set.
    fresh_array(ktrav, std::max({nnt, nelt, int64_t{condt.nclt_max}}));
    fresh_array(kng, nnt);
    fresh_array(vknd, neq);
    fresh_array(vdelm, nnel * nelt);
    fresh_array(vdela, nnel * nelt);
    fresh_array(kloce, m);
    fresh_array(vcore, nnel * codl.ndim);
    fresh_array(vke, 2 * m * m);
    fresh_array(vfe, 2 * m);
    fresh_array(vdle, m);
    fresh_array(vnoli, nnel);
    fresh_array(vint, pint.lpint);
    fresh_array(kinte, 2 * nelt);
    fresh_array(vcoel, std::max(nnt * codl.ndim, nelt * nsig));
    fresh_array(vvit, nsig * nelt);
    fresh_array(vcont, nnt * cont.ncomp);
    fresh_array(vcone, nsig);
    fresh_array(vvite, nsig);
    const int64_t props = (int64_t{elem.ncm} + elem.nprel) * elem.ngrpe;
    fresh_array(tabsp, 10000 + std::max({ndlt, nelt * nsig, props}));
    // Column 1 gives the place of each diagonal term in the sparse matrix; the iterations use it
    // to copy the diagonal out, penalise it and put it back.
    kimapd.deallocate();
    kimapd.allocate(std::max<int64_t>(neq, 1), 2);
}

// unit3 takes the system saved before the penalties, unit4 the heads with the prescribed values
// imposed. A unit left at 0 means that no file was needed, and close_work_files skips it.
void open_work_files() {
    close_units_of_the_previous_module();
    fictrv(2, frigi.unit3);
    fictrv(2, frigi.unit4);
    frigi.unit1 = 0;
    if (matrix.nbloc > 1) fictrv(3, frigi.unit1);
    // The added record holds the remainder of the integer division: lpint = 1000 with ndir = 300
    // gives 3 + 1 = 4 records.
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    fint.unit = 0;
    if (fint.nrect > 0) fictrv(3, fint.unit);
}

void close_work_files() {
    for (int32_t *unit : {&frigi.unit1, &frigi.unit3, &frigi.unit4, &fint.unit})
        if (*unit != 0) ficclo(*unit);
}

// ---------------------------------------------------------------- options

// The last coordinate of node n: y in 2D, z in 3D.
double last_coordinate(int32_t n) { return model::vcorg(int64_t{n} * codl.ndim); }

// Turns pressure heads into hydraulic heads: -1.5 at elevation 4 becomes 2.5. The unknown of node
// n is number kdlnc(n) + 1, and two equal successive entries mark a node without one.
void add_last_coordinates(FView<double> u) {
    for (int32_t n = 1; n <= codl.nnt; ++n)
        if (model::kdlnc(n + 1) > model::kdlnc(n)) u(model::kdlnc(n) + 1) += last_coordinate(n);
}

// INI: IPERM, M3 and the heads of mode M3 (0 to 3 as the other transient
// modules read them; 4 to 6 from pressure heads).
void read_initial_heads(RaraRun &run, const StepReader &reader, const RecordPlace &place) {
    using namespace rara_m;
    const int32_t ndlt = codl.ndlt;
    // The steady state is computed later, by the time loop when IPERM is 1, and its continuation
    // starts from the heads read below.
    read_values(place, "IPERM", run.steps.iperm);
    if (run.steps.iperm > 0) {
        int32_t lines = 0;
        afmult("INIREGPERM", lines, 11, 1, 1);
    }
    int32_t m3 = 0;
    read_values(place, "M3", m3);
    if (m3 < 0 || m3 > 6) ervali(kRoutine, "M3", m3);
    const InitialStateLabels labels{"VUMK(I),I=1,NDLT    (M3=0)", "VUM0                (M3=1)",
                                    "NG, KTRAV(I),VFG(I),I=1,NG"};
    for (int32_t i = 1; i <= ndlt; ++i) vumk(i) = 0.0;
    switch (m3) {
    case 4: {
        double p0 = 0.0;
        read_values(place, "P0                  (M3=4)", p0);
        for (int32_t i = 1; i <= ndlt; ++i) vumk(i) = p0;
        add_last_coordinates(vumk.view());
        return;
    }
    case 5:
        read_array(place, "VUMK(I),I=1,NDLT    (M3=5)", vumk.view(), ndlt);
        add_last_coordinates(vumk.view());
        return;
    case 6: {
        // Mode 6 borrows the group-by-group reading of mode 2, then takes corrections node by
        // node.
        read_initial_kind(reader, place, 2, labels, vumk.view(), vfg.view(), ktrav.view());
        // Nodes of no listed group keep 0 before their elevation is added.
        add_last_coordinates(vumk.view());
        int32_t jmod = 0;
        read_values(place, "JMOD", jmod);
        // The node numbers go to ktrav and their values to vfg, so the shorter array sets the
        // limit.
        if (jmod < 0 || jmod > std::min(ktrav.size(), vfg.size())) ervali(kRoutine, "JMOD", jmod);
        if (jmod == 0) return;
        read_array(place, "KTRAV(I),I=1,JMOD", ktrav.view(), jmod);
        for (int32_t i = 1; i <= jmod; ++i)
            if (ktrav(i) < 1 || ktrav(i) > codl.nnt) ervali(kRoutine, "KTRAV(I)", ktrav(i));
        read_array(place, "VUMK(KTRAV(I)),I=1,JMOD", vfg.view(), jmod);
        // A correction replaces the head, elevation included, rather than adding to it; a node
        // listed twice keeps its last value.
        for (int32_t i = 1; i <= jmod; ++i) {
            const int32_t n = ktrav(i);
            if (model::kdlnc(n + 1) > model::kdlnc(n)) vumk(model::kdlnc(n) + 1) = vfg(i) + last_coordinate(n);
        }
        return;
    }
    default:
        read_initial_kind(reader, place, m3, labels, vumk.view(), vfg.view(), ktrav.view());
    }
}

void read_options(RaraRun &run, const StepReader &reader, const StepTables &tables) {
    using namespace rara_m;
    std::string text;
    // A line that opens a module (LIMI after RARA) is no option.
    while (next_option_line(text)) {
        const std::string word = text.substr(0, 3);
        const std::string option = word + " ";
        const RecordPlace place{"RARA", option};
        if (word == "CFT") {
            read_load_functions(reader, place, tables);
        } else if (word == "INI") {
            read_initial_heads(run, reader, place);
        } else if (word == "LIM") {
            read_condition_functions(reader, place, tables, vfg.view());
        } else if (word == "SRE") {
            read_storage_choices(place, tables, run.steps);
        } else if (word == "STK") {
            open_storage_file(run.steps);
        } else if (word == "SUI") {
            // The flag makes each iteration apply the seepage conditions between the penalties and
            // the solution.
            lecsur();
            run.sui = true;
        } else if (word == "MUL") {
            // The two values are read and dropped, so that their record is not taken for the next
            // option.
            int32_t ignd = 0, iio = 0;
            if (data_record_follows()) read_values(place, "IIGND,IIO", ignd, iio);
        } else if (word == "NPF") {
            // Iterations count from 0: with the default 6, iterations 0 to 5 are fixed point and
            // Newton starts at iteration 6, unless stagnation brings it in earlier. Method P
            // ignores the value.
            read_values(place, "NITPF", run.nitpf);
        } else if (word == "QUA") {
            run.qua = true;
        } else {
            // The unknown line is put back so that whatever reads the data next finds it whole.
            io_backspace(esexe.data_unit);
            break;
        }
        afmocl(word);
    }
    wlig("e", " ");
}

} // namespace

// The tables are views on the rara_m arrays, to be used between allocate_arrays and release_all.
StepTables rara_step_tables(const RaraRun &run) {
    using namespace rara_m;
    return {.npas1 = run.npas1, .nchar = cchar.nchar, .ncset = run.ncset, .vtemp = vtemps.view(), .vft = vft.view(),
            .kcond = kcond.view(), .vcond = vcond.view(), .ksre = ksre.view()};
}

void exnsat(RaraRun &run) {
    using namespace rara_m;
    if (sparse()) int_sol::camapd(tab_mul::kjcn.view(), tab_mul::kicn.view(), reso.neq, asse, kimapd);
    run.prints = step_prints(esexe.mexe);
    // Set before the options are read, so that NPF can replace it; the same order lets LIM replace
    // the condition defaults.
    run.nitpf = 6;
    const StepReader reader{"RARA", kRoutine, run.prints.tables};
    const StepTables t = rara_step_tables(run);
    set_condition_defaults(t);
    // The node groups serve teneau, which picks the water content law of each node by them.
    kirkng(kng.view());
    print_step_table(t, "(//,10X,'T0,DT(I),I=1,NPAS',/)");
    read_options(run, reader, t);
    if (test_run()) return;
    rara_time_loop(run);
}

void blnsat() {
    aftimo("TITMODNSAT", "RARA", 4, 1);
    // The iteration services take node numbers for degree-of-freedom
    // numbers.
    require_one_unknown_per_node("RARA", kDriver);
    if (typex.value == 1) sores1("RARA", model::kprop.view(), model::vprop.view(), model::kdlnc.view());

    // Every degree of freedom an equation for the time of the module; the
    // model's own numbering comes back at its end.
    const ModelNumberingScope numbering;
    number_every_dof();
    reset_solver_choice();
    RaraRun run;
    read_header(run);
    look_ahead_for_mul_lines("RARA", kDriver, "IIGND,IIO");

    dtli.step = run.npas1 - 1;
    afvali("PARAMNPAS1", run.npas1, 55, 11);
    afvali("NOMBRDEPAS", run.npas1 - 1, 55, 11);
    afflbl(2);
    // One place per degree of freedom, because each iteration stores here the distance from the
    // current head to the imposed one.
    alloc_m::motabr(model::vdimp, std::max(codl.ndlt, 1));
    // Must be known before allocate_arrays, which sizes kcond and vcond with it.
    run.ncset = condition_set_rows();

    int32_t policy = 0;
    // Each solution sets its own pivot policy, 3 for a non-symmetric matrix and 1 otherwise; the
    // one found here is put back on both ways out.
    int_sol::getpiv(policy);
    // Newton's matrix is not symmetric, so method N needs both triangles.
    const int32_t ntri = run.met1 == 'N' ? 2 : 1;
    try {
        // Entry 1 is t0 and the others are step lengths: 0, 10, 20 gives the instants 0, 10 and
        // 30.
        read_step_lengths("RARA", kRoutine, rara_m::vtemps, run.npas1, "VTEMPS(I),I=1,NPAS1");
        allocate_arrays(run);
        stat_fac::cmp_data = 0;
        init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
        plan_skyline_or_sparse_storage(ntri, kDriver, rara_m::keb, rara_m::kpb, rara_m::vkgs, rara_m::vkgi);
        open_work_files();
        exnsat(run);
        close_storage_file(run.steps);
        fint.unit2 = 0;
        carmat(ntri, 1, 2 * ntri, asse.nsym, 0, frigi.unit1, 0, 0, 0, 0);
        // The last solver call, with option -1 where the iterations use 0, 1 and 2, still receives
        // the work arrays and so comes before their release.
        if (sparse())
            int_sol::resou(rara_m::vkgs.view(), rara_m::vkgi.view(), rara_m::vknd.view(), rara_m::vdum.view(),
                           model::kld.view(), reso.neq, rara_m::keb.view(), rara_m::kpb.view(), frigi.unit1,
                           matrix.nbloc, matrix.lbloc, matrix.nrec, -1, asse, tab_mul::vaval.view());
    } catch (...) {
        // These switches are shared with the rest of the program, and an exception during an
        // assembly would leave spg at 1. They are reset before the exception goes on to the
        // caller.
        spg.value = 0;
        dtnsym.value = 0;
        int_sol::setpiv(policy);
        rara_m::release_all();
        throw;
    }
    close_work_files();
    rara_m::release_all();
    spg.value = 0;
    dtnsym.value = 0;
    int_sol::setpiv(policy);
}

} // namespace voran
