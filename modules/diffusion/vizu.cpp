// Module VIZU: the driver (header records, solver choice, numbering, work
// arrays, storage plan, work files) and the reader of the step table and
// option blocks.  The time loop is in vizu_steps.cpp.
#include "modules/diffusion/vizu.hpp"

#include "fe/nodal_print.hpp"
#include "fe/print_helpers.hpp"
#include "fe/skyline_plan.hpp"
#include "fe/workfiles.hpp"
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
#include "model/earlier_results.hpp"
#include "model/numbering.hpp"
#include "model/time_lists.hpp"
#include "modules/concrete/early_age/transfer_files.hpp"
#include "modules/linear/line.hpp"
#include "output/results_file.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"
#include "solvers/setup.hpp"
#include "solvers/solver_interface.hpp"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string>
#include <vector>

namespace voran {

namespace vizu_m {

// Called on both ways out of bldtnl, the normal end and the catch block, because these arrays live
// at namespace scope and would otherwise outlast the module.
void release_all() {
    for (auto *a : {&kloce, &kinte, &ktrav, &kcond, &ksre, &kflu, &kina, &keb, &kpb, &kpoin, &kpas}) a->deallocate();
    kimapd.deallocate();
    for (auto *a : {&vcore, &vke, &vfe, &vdle, &vint, &vum, &vumk, &vdum, &vuinc, &vfm, &vfn, &vfg, &vft, &vtemps,
                    &vcond, &vdelm, &vdela, &vnoli, &velem, &vth, &vknd, &vkgs, &vkgi, &vcont, &vcone,
                    &vvite, &vcoel, &vvit, &vfh, &vteta, &vdteta, &valph, &vdalph, &vaux2})
        a->deallocate();
    tabsp.deallocate();
}

} // namespace vizu_m

namespace {

const RecordPlace kHeader{"VIZU"};
constexpr const char *kDriver = "BLDTNL";
constexpr const char *kRoutine = "EXDTNL";
// Width of the blank-filled buffers handed to ficndo and fv4ndo for a file name.
constexpr std::size_t kNameWidth = 256;

// Reads the current value at each call: solver_defaults puts isolv at 0, so the sparse branches of
// bldtnl run only if a later stage has changed it.
bool sparse() { return types::isolv != 0; }

// These are globals that an earlier module of the data file may have changed. bldtnl resets them
// before it looks ahead for MUL lines; in the other order the reset would wipe what the look-ahead
// sets.
void solver_defaults() {
    types::isolv = 0;
    types::ignd = 1;
    types::iio = 0;
    stat_fac::aff_iter = 1;
    stat_fac::stop_voran = 0;
}

// Header records 1 to 5.
void read_header(VizuRun &run) {
    int32_t mexe = 0;
    read_values(kHeader, "INDICATEUR MEXE", mexe);
    // Caps the level at 15, so 20 becomes 15; lower values pass unchanged.
    esexe.mexe = std::min(mexe, 15);
    std::string text;
    // Just the first character counts, in either case, so "newton" gives N. At the end of the data
    // the blank stands in for the letter and fails the test below. The cast to unsigned char is
    // needed because toupper is undefined for negative char values.
    const char letter = next_data_line(text) ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))) : ' ';
    if (letter != 'N' && letter != 'P' && letter != 'C') {
        for (int32_t unit : {eclav.screen, esexe.listing_unit})
            fwrite(unit, "(/1X,'METHOD = ',A)", std::string(1, letter));
        msgerr(kDriver, 424, 1, 9999);
    }
    run.method = letter;
    // Method P keeps a symmetric matrix, N and C a non-symmetric one. bldtnl derives the number of
    // stored triangles from this flag, so it has to be set before the storage is planned.
    asse.nsym = letter == 'P' ? 0 : 1;
    read_values(kHeader, "NITER,TOL", run.niter, run.tol);
    check_tolerance("VIZU", kDriver, "TOL", run.tol);
    // Zero is accepted; a negative count is refused.
    if (run.niter < 0) ervali(kDriver, "NITER", run.niter);
    read_values(kHeader, "NFLU", run.nflu);
    // Each exchange function of ENL names a group of the model.
    if (run.nflu < 0 || run.nflu > elem.ngrpe) ervali(kDriver, "NFLU", run.nflu);
    read_values(kHeader, "NPAS1", run.npas1);
    // The initial state counts as a time point: NPAS1 = 1 is valid and gives a run without steps.
    if (run.npas1 < 1) ervali(kDriver, "NPAS1", run.npas1);
    check_step_count("VIZU", kDriver, "NPAS1", run.npas1);
}

// The lengths come from the header, the numbering and the fields ncset, nnel and nvb of run, so
// bldtnl fills those first. The matrix arrays vkgs and vkgi and the block tables keb and kpb are
// not here: they are handed to the storage planning instead.
void allocate_arrays(const VizuRun &run) {
    using namespace vizu_m;
    // Held as 64-bit integers so that products such as nelt * nsig or 2 * m * m are not computed
    // in 32 bits.
    const int64_t m = asse.ndle, nelt = elem.nelt, nnt = codl.nnt, ndlt = codl.ndlt, neq = reso.neq;
    // One entry per condition set and time point: 3 sets over 100 time points need 300.
    const int64_t nsig = cont.nsig, npas1 = run.npas1, points = int64_t{run.ncset} * npas1;
    fresh_array(kloce, m);
    fresh_array(vcore, int64_t{elem.nnel} * codl.ndim);
    fresh_array(vke, 2 * m * m);
    fresh_array(vfe, 2 * m);
    fresh_array(vdle, m);
    fresh_array(vint, pint.lpint);
    fresh_array(kinte, 2 * nelt);
    for (auto *a : {&vum, &vumk, &vdum, &vuinc, &vfm, &vfn}) fresh_array(*a, ndlt);
    // Also lent to the readers of INI and LIM, hence the longer of a list by time point and a list
    // by degree of freedom: 50 time points and 400 unknowns give 400.
    fresh_array(vfg, std::max(npas1, ndlt));
    fresh_array(vfh, ndlt);
    for (auto *a : {&vteta, &vdteta, &valph, &vdalph}) fresh_array(*a, nnt);
    fresh_array(vaux2, 2 * nnt);
    fresh_array(kpoin, nnt);
    fresh_array(kpas, npas1);
    // One value per time point for each load function and each exchange function: 20 time points,
    // 3 load and 2 exchange functions give 100. The fill with 1 leaves a function that no option
    // block defines constant at 1.
    fresh_array(vft, npas1 * (int64_t{cchar.nchar} + run.nflu));
    vft.fill(1.0);
    // vtemps, the step table, is read by the driver before the others.
    fresh_array(kcond, points);
    fresh_array(vcond, points);
    fresh_array(ksre, npas1);
    // The choice 1 holds at each time point unless an SRE block replaces it.
    ksre.fill(1);
    // ktrav also takes the prescribed degrees of freedom of one condition set.
    fresh_array(ktrav, std::max({nelt, nnt, int64_t{condt.nclt_max}}));
    // At least one entry, so that the array exists when NFLU is 0.
    fresh_array(kflu, std::max(run.nflu, 1));
    fresh_array(kina, nnt);
    // 1 means that the node takes the load of the transfer file; read_inactive_groups sets 0 for
    // the nodes of the groups INA lists.
    kina.fill(1);
    fresh_array(vdelm, int64_t{run.nnel} * nelt);
    fresh_array(vdela, int64_t{run.nvb} * nelt);
    fresh_array(vnoli, run.nvb);
    fresh_array(velem, run.nnel);
    fresh_array(vknd, neq);
    fresh_array(vcont, nnt * cont.ncomp);
    fresh_array(vcone, nsig);
    fresh_array(vvite, nsig);
    fresh_array(vcoel, nelt * nsig);
    fresh_array(vvit, nelt * nsig);
    const int64_t props = (int64_t{elem.ncm} + elem.nprel) * elem.ngrpe;
    fresh_array(tabsp, 10000 + std::max({nelt * nsig, ndlt, props}));
    kimapd.deallocate();
    // Two columns and at least one row. The array is allocated whatever the solver, but bldtnl has
    // it filled by camapd only when sparse() holds.
    kimapd.allocate(std::max<int64_t>(neq, 1), 2);
}

// Runs after the storage planning, since the number of matrix blocks decides whether unit1 is
// needed. A unit left at 0 means "not opened", which close_work_files relies on; hence the resets
// before the conditional openings.
void open_work_files() {
    close_units_of_the_previous_module();
    fictrv(2, frigi.unit3);
    frigi.unit1 = 0;
    if (matrix.nbloc > 1) fictrv(3, frigi.unit1);
    // Whole division plus one, so the integration data of one element type fit: 1000 values in
    // records of 512 take 2 records. An exact multiple gets one more than it fills: 1024 values
    // take 3.
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    fint.unit = 0;
    if (fint.nrect > 0) fictrv(3, fint.unit);
}

void close_work_files() {
    for (int32_t *unit : {&frigi.unit1, &frigi.unit3, &fint.unit})
        if (*unit != 0) ficclo(*unit);
}

// ---------------------------------------------------------------- options

bool test_run() { return typex.value != 1; }

// ENL and VIT under the labels of VIZU.
void read_exchange_functions(VizuRun &run, const RecordPlace &place, bool print) {
    run.enl = true;
    // The longer argument list selects the shared reader of the diffusion services, so this is an
    // overload and not a recursive call.
    read_exchange_functions(place, "KFLU", kRoutine, run.nflu, run.npas1, vizu_m::kflu.view(), vizu_m::vft.view(),
                            print);
}

void read_initial_state(VizuRun &run, const StepReader &reader, const RecordPlace &place) {
    using namespace vizu_m;
    // Unknowns that the chosen kind of initial state does not set start from zero.
    for (int32_t i = 1; i <= codl.ndlt; ++i) vumk(i) = 0.0;
    read_values(place, "IPERM", run.steps.iperm);
    if (run.steps.iperm > 0) {
        afflbl(1);
        aftitr("INIREGPERM", 11, 1, " ");
    }
    int32_t m3 = 0;
    read_values(place, "M3", m3);
    read_initial_kind(reader, place, m3,
                      {"VUMK(I) I=1,NDLT  (M3=0)", "VUM0      (M3=1)", "NG KTRAV(IG) VFG(IG) IG=1,NG"},
                      vumk.view(), vfg.view(), ktrav.view());
    // With a uniform initial state the first unknown stands for the whole field and becomes the
    // reference value of the mass loss. PPM sets the same field, so the later of the two blocks
    // decides.
    if (m3 == 1) run.vum0 = vumk(1);
}

void read_velocities(const VizuRun &run, const RecordPlace &place) {
    using namespace vizu_m;
    read_velocity_field(place, vdela.view(), run.nvb, run.nnel, vvit.view(), tabsp.view());
}

// PPM: the reference values of the mass loss and the file of its lines.
void open_mass_loss_file(VizuRun &run, const RecordPlace &place) {
    read_values(place, "VUM0, ROB", run.vum0, run.rob);
    // A repeated PPM block closes the file of the previous one before it opens its own; 0 means
    // none is open.
    if (run.ppm_unit != 0) ficclo(run.ppm_unit);
    std::string name(kNameWidth, ' ');
    ficndo(1, 0, run.ppm_unit, name);
}

// CTH: temperatures of an earlier two-dimensional run, written in the third
// segment of every value block (3 NNEL values per block).
void read_temperatures(VizuRun &run, const RecordPlace &place) {
    if (codl.ndim != 2) {
        for (int32_t unit : {eclav.screen, esexe.listing_unit}) fwrite(unit, "(/1X,A)", std::string("CTH"));
        msgerr(kRoutine, 412, 1, 9999);
    }
    read_values(place, "MTHX", run.mthx);
    // Any other value ends the option here, with vth left as it was.
    if (run.mthx != 1) return;
    // In two dimensions a block holds NNEL or 3 NNEL values. With NNEL = 8, method P and NFLU = 0
    // it holds 8 and has no third segment for the temperatures, so the run stops.
    if (run.nvb < 3 * run.nnel) {
        print_message(" **** VIZU : l'option CTH demande des blocs de 3 x NNEL valeurs par element "
                      "(NFLU > 0 avec la methode N ou P, ou la methode C) ****");
        print_message(" **** VIZU: option CTH needs element blocks of 3 x NNEL values "
                      "(NFLU > 0 with method N or P, or method C) ****");
        gsterr(kRoutine, 9999, 1);
    }
    using vizu_m::vth;
    const int32_t ndlt = codl.ndlt;
    // Allocated here and not in allocate_arrays, as this option alone fills it; the release first
    // lets CTH be given twice.
    vth.deallocate();
    vth.allocate(std::max<int64_t>(int64_t{run.npas1} * ndlt, 1));
    vth.fill(0.0);
    int32_t unit = 0;
    std::string name(kNameWidth, ' ');
    fv4ndo(unit, name);
    // Time point i + 1 takes the temperatures of the result set numbered i,
    // each set searched from the previous one on.
    int32_t record = 1;
    for (int32_t i = 0; i < run.npas1; ++i) {
        std::string keyword(4, ' ');
        int32_t number = i, last = 0, count = 0, mode = -1;
        lecdfr(unit, keyword, number, record, last, count, mode);
        // The set's blocks end at the next set; lecdfr leaves no end for a
        // set it finds.
        last = std::numeric_limits<int32_t>::max();
        // Time point i + 1 fills its own stretch of NDLT values: with NDLT = 100, i = 2 starts at
        // entry 201. Nodal temperatures fit a stretch counted in degrees of freedom because bldtnl
        // requires one unknown per node.
        lecddlv4(unit, 250, elem.nelt, codl.nnt, model::knte, model::kpnte, model::kpgre, record,
                 "Temperature", vth.at(int64_t{i} * ndlt + 1), last);
    }
    ficclo(unit);
}

// INA: the nodes of the listed groups take no load of the transfer file;
// the groups are added to `named`.
void read_inactive_groups(const RecordPlace &place, std::vector<int32_t> &named) {
    using namespace vizu_m;
    FArray<int32_t> groups;
    int32_t ng = 0;
    // The length is given as a lambda because NG is known only once the head of the same record
    // has been read.
    read_head_and_list(place, "NG, KTRAV(IG) IG=1,NG", FRefs{FRef(ng)}, [&] { return int64_t{ng}; }, groups);
    if (ng < 0) ervali(kRoutine, "NG", ng);
    // One slot more than there are groups, so that group numbers from 1 index it directly; slot 0
    // stays unused.
    std::vector<bool> listed(static_cast<std::size_t>(elem.ngrpe) + 1, false);
    for (int32_t i = 1; i <= ng; ++i) {
        // Checked before the number is used as an index into listed.
        if (groups(i) < 1 || groups(i) > elem.ngrpe) ervali(kRoutine, "KTRAV(IG)", groups(i));
        listed[static_cast<std::size_t>(groups(i))] = true;
        named.push_back(groups(i));
    }
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (!listed[static_cast<std::size_t>(model::kpgre(e))]) continue;
        // A node shared with a group that is not listed is switched off as well: if groups 1 and 2
        // meet at node 7, listing group 1 alone sets kina(7) to 0. Nothing here sets a node back
        // to 1, so several INA blocks add up.
        for (int32_t p = model::kpnte(e); p < model::kpnte(e + 1); ++p) {
            const int32_t n = model::knte(p);
            if (n >= 1 && n <= codl.nnt) kina(n) = 0;
        }
    }
}

// TXH: the transfer file whose stored steps give a load at each time point.
void read_transfer_load(VizuRun &run, const RecordPlace &place) {
    using namespace vizu_m;
    int32_t m0 = 0;
    read_values(place, "M0", m0);
    read_values(place, "XKC0", run.xkc0);
    if (run.txh_unit != 0) ficclo(run.txh_unit);
    std::string name(kNameWidth, ' ');
    ficndo(2, 1, run.txh_unit, name);
    const TransferHead head = read_transfer_head(kRoutine, run.txh_unit);
    const int32_t npas2 = head.npasl;
    // vaux2 also takes the values of a step of the file, whose mesh may
    // have more nodes than this model.
    if (head.nnt > vaux2.size()) fresh_array(vaux2, head.nnt);
    // M0 = 1 reads the stored step to use for each time point. Steps are numbered from 0, so a
    // file of 10 steps allows 0 to 9, and a step may serve several time points.
    if (m0 == 1) {
        read_array(place, "KPAS(I), I=1,NPAS1", kpas.view(), run.npas1);
        for (int32_t i = 1; i <= run.npas1; ++i) {
            // A negative step would be found nowhere either.
            if (kpas(i) >= npas2 || kpas(i) < 0) {
                for (int32_t unit : {eclav.screen, esexe.listing_unit})
                    fwrite(unit, "(//,' DEVO : NPAS2 =',I5)", npas2);
                msgerr(kRoutine, 419, 1, 9999);
            }
        }
    } else if (m0 == 0) {
        // M0 = 0 pairs time points and stored steps one to one, which needs equal counts: time
        // point 1 takes step 0, time point 2 step 1, and so on.
        if (run.npas1 != npas2) {
            for (int32_t unit : {eclav.screen, esexe.listing_unit})
                fwrite(unit, "(//,' VIZU : NPAS1 =',I5,/,' DEVO : NPAS2 =',I5)", run.npas1, npas2);
            msgerr(kRoutine, 418, 1, 9999);
        }
        for (int32_t i = 1; i <= run.npas1; ++i) kpas(i) = i - 1;
    } else {
        ervali(kRoutine, "M0", m0);
    }
}

// A transfer file to write that this run reads (the file of TXH) would be
// overwritten while it is read: refused before the first step.
void refuse_transfer_over_input(const VizuRun &run) {
    // Mode 1 is the file of PTX, mode 2 that of HRL; a file that was not asked for is not checked.
    // The call comes after the option loop because TXH may follow PTX or HRL in the data.
    for (int32_t mode : {1, 2}) {
        if (!(mode == 1 ? run.ptx : run.hrl)) continue;
        const std::string name = transfer_file_name(mode);
        check_output(kRoutine, name);
    }
}

void refuse_old_transfer_keyword() {
    for (const char *line : {" ", " **** Les resultats de DEVO sont lus ****", " **** sur un fichier de type .prtx   ****",
                             " **** par le mot-cle TXH             ****", " **** ARRET du programme             ****",
                             " "})
        wlig("l+e", line);
    gsterr(kRoutine, 9999, 1);
}

void read_option_blocks(VizuRun &run, const StepReader &reader, const StepTables &tables) {
    using namespace vizu_m;
    bool inactive = false;
    std::vector<int32_t> inactive_groups;
    // Blocks may come in any order and are recognised by their first three characters. The loop
    // ends at the end of the data or at the first unknown word, so conditions that link two
    // options are tested after it.
    for (;;) {
        std::string text;
        if (!next_data_line(text)) break;
        const std::string word = text.substr(0, 3);
        const std::string option = word + " ";
        const RecordPlace place{"VIZU", option};
        if (word == "CFT") {
            read_load_functions(reader, place, tables);
        } else if (word == "ENL") {
            // A test run prints the exchange tables even when the print level does not ask for
            // them.
            read_exchange_functions(run, place, reader.print_tables || test_run());
        } else if (word == "INI") {
            read_initial_state(run, reader, place);
        } else if (word == "LIM") {
            read_condition_functions(reader, place, tables, vfg.view());
        } else if (word == "VIT") {
            read_velocities(run, place);
        } else if (word == "SRE") {
            read_storage_choices(place, tables, run.steps);
        } else if (word == "STK") {
            open_storage_file(run.steps);
        } else if (word == "PPM") {
            open_mass_loss_file(run, place);
        } else if (word == "CTH") {
            read_temperatures(run, place);
        } else if (word == "TXO") {
            refuse_old_transfer_keyword();
        } else if (word == "TXH") {
            read_transfer_load(run, place);
        } else if (word == "INA") {
            read_inactive_groups(place, inactive_groups);
            inactive = true;
        } else if (word == "PTX") {
            run.ptx = true;
        } else if (word == "HRL") {
            run.hrl = true;
        } else if (word == "MUL") {
            int32_t ignd = 0, iio = 0;
            // The values go into locals and are dropped: bldtnl has already looked ahead for the
            // MUL lines, and this read just moves past the record, which may be absent.
            if (data_record_follows()) read_values(place, "IGND,IIO", ignd, iio);
        } else if (word == "NPF") {
            read_values(place, "NITPF", run.nitpf);
        } else if (word == "QUA") {
            run.qua = true;
        } else if (word == "DIV") {
            read_values(place, "NDIV", run.ndiv);
            if (run.ndiv < 0) ervali(kRoutine, "NDIV", run.ndiv);
        } else if (word == "PAR") {
        } else {
            // The unknown word belongs to whatever reads the data next, so its line is given back.
            io_backspace(esexe.data_unit);
            break;
        }
        // Reached for recognised words only, since an unknown one has left the loop.
        afmocl(word);
    }
    wlig("e", " ");
    // Tested after the loop because TXH may stand after INA.
    if (inactive && run.txh_unit == 0) {
        // Message 430 speaks of the older keyword: say which groups and
        // which option first.
        std::string list;
        for (int32_t g : inactive_groups) list += " " + std::to_string(g);
        if (list.empty()) list = " -";
        print_empty_line();
        print_message(" **** VIZU : INA nomme le(s) groupe(s)" + list +
                      " mais aucun fichier de transfert n'est donne (option TXH) ****");
        print_message(" **** VIZU: INA names group(s)" + list + " but no transfer file is given (option TXH) ****");
        msgerr(kRoutine, 430, 1, 9999);
    }
    refuse_transfer_over_input(run);
    // The mass loss divides by VUM0 (of PPM or, read later, of INI) and ROB.
    if (run.ppm_unit != 0) {
        if (run.vum0 == 0.0) refuse_real_value(kRoutine, "VIZU PPM VUM0", run.vum0);
        if (run.rob == 0.0) refuse_real_value(kRoutine, "VIZU PPM ROB", run.rob);
    }
}

} // namespace

// The tables are views on the work arrays, so values stored through them by the option readers are
// what the time loop sees. Call it after allocate_arrays; views taken earlier would not refer to
// the arrays in use.
StepTables vizu_step_tables(const VizuRun &run) {
    using namespace vizu_m;
    return {.npas1 = run.npas1, .nchar = cchar.nchar, .ncset = run.ncset, .vtemp = vtemps.view(), .vft = vft.view(),
            .kcond = kcond.view(), .vcond = vcond.view(), .ksre = ksre.view()};
}

void exdtnl(VizuRun &run) {
    run.prints = step_prints(esexe.mexe);
    const StepReader reader{"VIZU", kRoutine, run.prints.tables};
    const StepTables t = vizu_step_tables(run);
    print_step_table(t);
    // The defaults come before the option blocks, which then replace them where the data say so.
    set_condition_defaults(t);
    read_option_blocks(run, reader, t);
    // A test run ends here, with its option blocks read and checked but no step computed.
    if (typex.value != 1) return;
    vizu_time_loop(run);
}

// The stages depend on each other: the header fixes the method and the counts, the numbering gives
// the equations, these size the arrays, the storage plan sets the matrix blocks, and the work
// files follow from the plan. Only then does exdtnl read the options and march.
void bldtnl() {
    aftimo("TITMODDTNL", "VIZU", 4, 1);
    // The iteration services take node numbers for degree-of-freedom
    // numbers.
    require_one_unknown_per_node("VIZU", kDriver);
    if (typex.value == 1) sores1("VIZU", model::kprop.view(), model::vprop.view(), model::kdlnc.view());

    solver_defaults();
    VizuRun run;
    read_header(run);
    // The MUL line stands among the option blocks, which exdtnl reads after the storage is
    // planned. It is therefore searched for here, before the numbering and the solver set-up.
    look_ahead_for_mul_lines("VIZU", kDriver, "IGND,IIO", true);
    number_every_dof();

    // Steps lie between time points: 11 points make 10 steps.
    dtli.step = run.npas1 - 1;
    afvali("PARAMNPAS1", run.npas1, 55, 11);
    afvali("NOMBRDEPAS", run.npas1 - 1, 55, 11);
    afflbl(2);
    alloc_m::motabr(model::vdimp, std::max(condt.nclt_max, 1));
    run.ncset = condition_set_rows();
    run.nnel = elem.nnel;
    // The long block has the NNEL nodal values followed by NDIM further segments of NNEL. With
    // NNEL = 8 in two dimensions that is 24 values; method N or P without exchange functions keeps
    // 8.
    run.nvb = run.method == 'C' || run.nflu > 0 ? run.nnel * (1 + codl.ndim) : run.nnel;

    // The pivot policy is the module's own during its solves; the modules
    // after it find the one they left.
    int32_t policy = 0;
    int_sol::getpiv(policy);
    int32_t ntri = 1;
    try {
        // Read before the other arrays are sized, and kept out of allocate_arrays, which would
        // otherwise replace the table just read.
        read_step_lengths("VIZU", kRoutine, vizu_m::vtemps, run.npas1);
        allocate_arrays(run);
        init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
        if (sparse()) int_sol::camapd(tab_mul::kjcn.view(), tab_mul::kicn.view(), reso.neq, asse, vizu_m::kimapd);
        // Two triangles for methods N and C, one for P.
        ntri = asse.nsym == 1 ? 2 : 1;
        plan_skyline_or_sparse_storage(ntri, kDriver, vizu_m::keb, vizu_m::kpb, vizu_m::vkgs, vizu_m::vkgi);
        open_work_files();
        exdtnl(run);
        if (run.ppm_unit != 0) ficclo(run.ppm_unit);
        if (run.txh_unit != 0) ficclo(run.txh_unit);
        close_storage_file(run.steps);
        fint.unit2 = 0;
        carmat(ntri, 1, 2 * ntri, asse.nsym, 0, frigi.unit1, 0, 0, 0, 0);
        // Takes views on the matrix and work arrays, so it has to run before release_all.
        if (sparse()) int_sol::resou(vizu_m::vkgs.view(), vizu_m::vkgi.view(), vizu_m::vknd.view(),
                                     vizu_m::vdum.view(), model::kld.view(), reso.neq, vizu_m::keb.view(),
                                     vizu_m::kpb.view(), frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec, -1,
                                     asse, tab_mul::vaval.view());
    } catch (...) {
        // An exception can leave from the middle of an assembly or a solve, with these global
        // flags still raised; they are lowered so that they do not reach a later module.
        spg.value = 0;
        dtnsym.value = 0;
        int_sol::setpiv(policy);
        vizu_m::release_all();
        // Only the clean-up is done here; the error itself goes on to the caller.
        throw;
    }
    close_work_files();
    vizu_m::release_all();
    dtnsym.value = 0;
    // Gives back the policy saved before the run, as the catch block does on its own path.
    int_sol::setpiv(policy);
}

} // namespace voran
