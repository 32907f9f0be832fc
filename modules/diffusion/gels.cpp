// Module GELS: the driver (header records, numbering, work arrays, node
// tables of the frost data, storage plan, work files) and the reader of the
// step table and the option blocks.  The steps are in gels_steps.cpp.
#include "modules/diffusion/gels.hpp"

#include "fe/nodal_print.hpp"
#include "fe/print_helpers.hpp"
#include "fe/skyline_plan.hpp"
#include "fe/workfiles.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/resize.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/cond.hpp"
#include "model/data_records.hpp"
#include "model/numbering.hpp"
#include "model/time_lists.hpp"
#include "modules/diffusion/gels_run.hpp"
#include "modules/linear/line.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"

#include <algorithm>
#include <string>

namespace voran {

namespace gels_m {

// Called on both ways out of blgels. The three groups name every array declared in gels_m, so an
// array added there must be added here too, or its storage outlives the module.
void release_all() {
    for (auto *a : {&kloce, &kinte, &ktrav, &kcond, &ksre, &keb, &kpb, &ncp}) a->deallocate();
    icp.deallocate();
    for (auto *a : {&vcore, &vke, &vfe, &vdle, &vint, &vum, &vfg, &vft, &vtemps, &vkgd, &vcond, &vcont, &vcone,
                    &vvite, &vcoel, &vvit, &ctref, &vres, &vtrav, &vtrav1, &vscale, &vkgs, &vkgi})
        a->deallocate();
    tabsp.deallocate();
}

} // namespace gels_m

namespace {

const RecordPlace kHeader{"GELS"};
constexpr const char *kDriver = "BLGELS";
// File names are passed to ficndo in a blank-filled buffer of this width, which is why they are
// trimmed before being printed.
constexpr std::size_t kNameWidth = 256;

// Any value of typex other than 1 makes a test run: the option blocks are still read and echoed,
// but exgels returns before the time loop.
bool test_run() { return typex.value != 1; }

// The prescribed values of all condition sets together: the sum of their
// NCLT (record condt keeps only the largest).
int32_t prescribed_values_of_all_sets() {
    // Without condition sets the sum is 0; blgels raises it to 1 so that model::vdimp is never
    // reserved with no words.
    if (condt.nset <= 0 || fcond.unit == 0) return 0;
    io_rewind(fcond.unit);
    // gelimp places the sets one after another in model::vdimp, hence the sum: sets of 3 and 5
    // values take places 1 to 3 and 4 to 8, where the largest set alone would give only 5. The
    // total is kept in 64 bits so that the limit is tested before narrowing.
    int64_t total = 0;
    ConditionSet set;
    for (int32_t k = 1; k <= condt.nset; ++k) {
        if (!read_condition_set(set)) conditions_file_unreadable();
        total += set.nclt;
    }
    if (total > INT32_MAX) ervali(kDriver, "NCLT", INT32_MAX);
    return static_cast<int32_t>(total);
}

// Reserves what depends only on the model sizes and NPAS1. The arrays of NDLT words, tabsp and the
// matrix buffers are reserved later in blgels, once the checks and the block plan are done.
void allocate_arrays(const GelsRun &run) {
    using namespace gels_m;
    // Held in 64 bits so that products such as 2 * m * m or nelt * nsig below are not formed in 32
    // bits.
    const int64_t m = asse.ndle, nelt = elem.nelt, nnt = codl.nnt, ndlt = codl.ndlt;
    const int64_t nsig = cont.nsig, npas1 = run.npas1, points = int64_t{run.ncset} * npas1;
    fresh_array(kloce, m);
    fresh_array(vcore, int64_t{elem.nnel} * codl.ndim);
    // compute_element clears 2 * m * m terms before each element, so this length and that loop
    // must change together.
    fresh_array(vke, 2 * m * m);
    fresh_array(vfe, m);
    fresh_array(vdle, m);
    fresh_array(vint, pint.lpint);
    fresh_array(kinte, 2 * nelt);
    fresh_array(vum, ndlt);
    fresh_array(vfg, std::max(npas1, ndlt));
    fresh_array(vft, npas1 * cchar.nchar);
    // Without a CFT block every load keeps the multiplier 1 at every time point.
    vft.fill(1.0);
    // vtemps, the step table, is read by the driver before the others.
    fresh_array(ktrav, std::max(nelt, nnt));
    fresh_array(vkgd, nnt);
    fresh_array(kcond, points);
    fresh_array(vcond, points);
    fresh_array(vcont, nnt * cont.ncomp);
    fresh_array(vcone, nsig);
    fresh_array(vvite, nsig);
    fresh_array(vcoel, nelt * nsig);
    fresh_array(vvit, nelt * nsig);
    fresh_array(ksre, npas1);
    // Without an SRE block every time point is stored: sogels skips a point only when its flag is
    // below 1.
    ksre.fill(1);
    // One word more than the 500 blocks, because block b runs from keb(b) to keb(b + 1) - 1.
    fresh_array(keb, 501);
    fresh_array(kpb, 500);
    icp.deallocate();
    icp.allocate(std::max<int64_t>(nnt, 1), kFrostGroupsPerNode);
    icp.fill(0);
    fresh_array(ncp, nnt);
    fresh_array(ctref, nnt);
}

// A node that no element of type "D..." holds has no frost data to take its
// conductivity from: the model is refused, naming it.
void refuse_nodes_without_frost_group() {
    // Must follow calicp, which fills ncp. node_conductivity reads icp(i, 1) unchecked; at a node
    // without a group that entry is still 0, and the property address would fall before the start
    // of the table.
    for (int32_t i = 1; i <= codl.nnt; ++i) {
        if (gels_m::ncp(i) > 0) continue;
        print_message(" **** GELS : le noeud " + std::to_string(i) +
                      " n'appartient a aucun element de diffusion (type D...) ****");
        print_message(" **** GELS: node " + std::to_string(i) +
                      " belongs to no diffusion element (type D...) ****");
        gsterr(kDriver, 9999, 1);
    }
}

// The frost data are words 1 to 5 of the group's real properties as the
// family readers store them for material model 7 only: a diffusion group of
// another model holds other data there.
void refuse_groups_of_another_model() {
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const std::string &type = model::ktype(e);
        // Only a leading D counts, the same test as in calicp; a type beginning with SD is passed
        // over by both.
        if (type.empty() || type[0] != 'D') continue;
        const int32_t g = model::kpgre(e);
        // Each group has ncg integer words and the first is its material model: with ncg = 6,
        // group 3 is read at word 13.
        const int32_t imod = model::kprop(int64_t{g - 1} * elem.ncg + 1);
        if (imod == 7) continue;
        print_message(" **** GELS : groupe " + std::to_string(g) + " : le modele materiau " + std::to_string(imod) +
                      " n'est pas le modele de gel 7 ****");
        print_message(" **** GELS: group " + std::to_string(g) + ": material model " + std::to_string(imod) +
                      " is not the frost model 7 ****");
        ervali(kDriver, "IMOD", imod);
    }
}

void open_work_files() {
    close_units_of_the_previous_module();
    fictrv(2, frigi.unit3);
    fictrv(3, frigi.unit1);
    // The quotient is cut and one is added, so a block always has at least one record and a
    // partial one is covered: 1000 / 256 + 1 gives 4. An exact multiple gets one spare record.
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    // Zero means no file to close_files, so the unit is cleared before the test that may leave it
    // unopened.
    fint.unit = 0;
    if (fint.nrect > 0) fictrv(3, fint.unit);
}

void close_files(GelsRun &run) {
    for (int32_t *unit : {&frigi.unit1, &frigi.unit3, &fint.unit, &run.storage_unit, &run.svg_unit})
        if (*unit != 0) ficclo(*unit);
}

// ---------------------------------------------------------------- options

void passed_keyword(const std::string &word) {
    fwrite(eclav.screen, "(10X,'Passage dans le mot-cle ',A3)", word);
    // The listing may be the screen itself; the test keeps the line from appearing twice.
    if (esexe.listing_unit != eclav.screen)
        fwrite(esexe.listing_unit, "(10X,'Passage dans le mot-cle ',A3)", word);
}

void print_function(int32_t number, int32_t npas1, FView<double> values) {
    fwrite(esexe.listing_unit, "(/,10X,'FONCTION  NO:',I4, /,10X,'-------------')", number);
    imprva(npas1, values);
}

// The time index varies fastest in the data: all NPAS1 multipliers of the first load, then those
// of the second. With NPAS1 = 5 the third function therefore starts at word 11.
void read_load_functions(const GelsRun &run, const RecordPlace &place, const StepTables &t) {
    read_array(place, "VFT(J,I) J=1,NPAS1 I=1,NCHAR", t.vft, int64_t{t.npas1} * t.nchar);
    fwrite(esexe.listing_unit, "(/,10X, 'Donnee de',I3,' Fonction(s) de Chargement', /,10X,38('-'))", t.nchar);
    if (!run.prints.tables && !test_run()) return;
    for (int32_t i = 1; i <= t.nchar; ++i) print_function(i, t.npas1, t.vft.at(int64_t(i - 1) * t.npas1 + 1));
}

// For each condition set its NPAS1 flags then its NPAS1 multipliers, in one
// read.  The scheme applies every set at every time point: a flag of 0,
// which would be ignored, is refused.
void read_condition_functions(const GelsRun &run, const RecordPlace &place, const StepTables &t) {
    const int32_t nset = condt.nset, npas1 = t.npas1, ld = t.ncset;
    // Each set takes 2 * NPAS1 consecutive values, and the lambda turns the running index into a
    // set k and a place r within it. With NPAS1 = 3, value 8 gives k = 2, r = 1 and goes to
    // kcond(2, 2); value 11 gives k = 2, r = 4 and goes to vcond(2, 2).
    read_each(place, "TABLEAUX KCOND VCOND", int64_t{nset} * 2 * npas1, [&](int64_t i) {
        const int32_t k = static_cast<int32_t>((i - 1) / (2 * npas1)) + 1;
        const int32_t r = static_cast<int32_t>((i - 1) % (2 * npas1));
        return r < npas1 ? FRef(t.kcond(k, r + 1, ld)) : FRef(t.vcond(k, r - npas1 + 1, ld));
    });
    fwrite(esexe.listing_unit,
           "(/,10X,'Donnee de ', I3 ,' fonction(s) dans LIM', /,10X,'--------- ','---','---------------------')",
           nset);
    if (run.prints.tables || test_run()) {
        for (int32_t k = 1; k <= nset; ++k) {
            for (int32_t j = 1; j <= npas1; ++j)
                gels_m::vtrav(j) = t.kcond(k, j, ld) == 0 ? 1e33 : t.vcond(k, j, ld);
            print_function(k, npas1, gels_m::vtrav.view());
        }
    }
    // Tested only after the echo, so that a listing with the tables printed shows the refused flag
    // in its place.
    for (int32_t k = 1; k <= nset; ++k)
        for (int32_t j = 1; j <= npas1; ++j)
            if (t.kcond(k, j, ld) == 0) {
                print_message(" **** GELS : KCOND = 0 (ensemble " + std::to_string(k) + ", instant " +
                              std::to_string(j) + ") : chaque ensemble de conditions agit a chaque instant ****");
                print_message(" **** GELS: KCOND = 0 (set " + std::to_string(k) + ", time point " +
                              std::to_string(j) + "): every condition set acts at every time point ****");
                ervali(kGelsRoutine, "KCOND", 0);
            }
}

void read_storage_choices(GelsRun &run, const RecordPlace &place, const StepTables &t) {
    read_array(place, "KSRE(I),I=1,NPAS1", t.ksre, t.npas1);
    read_values(place, "ISRC", run.isrc);
    // A positive ISRC is only a yes: it becomes the full count of values per element.
    // store_time_point puts it in cont.nsig while a time point is written, so the number typed in
    // the data must not reach that far.
    if (run.isrc > 0) run.isrc = cont.nsig;
}

// A repeated STK or SVG block closes the file opened by the earlier one, and the last name given
// is used. The unit is zeroed before ficndo so that a stop in there does not leave close_files
// with the number of a closed file.
void open_named_file(int32_t nature, int32_t &unit) {
    if (unit != 0) ficclo(unit);
    unit = 0;
    std::string name(kNameWidth, ' ');
    ficndo(nature, 3, unit, name);
}

// INI 4: one record of NDLT reals.
void read_temperature_file() {
    std::string name(kNameWidth, ' ');
    int32_t unit = 0;
    ficndo(2, 1, unit, name);
    std::vector<unsigned char> bytes;
    // The record must have exactly the length of the model's temperatures, 8 bytes each: 800 bytes
    // for NDLT = 100. vum is not touched until this holds.
    const bool whole = io_read_record(unit, bytes) == IO_OK && bytes.size() == std::size_t(codl.ndlt) * 8;
    if (!whole) {
        // The unit is local and unknown to close_files, so it has to be closed here before the
        // stop.
        ficclo(unit);
        const std::string cut = (std::string(trim_right(name)) + std::string(16, ' ')).substr(0, 16);
        stop_at_once({" ", " Fichier \"" + cut + "\" inexistant ou incomplet", " "});
    }
    BigEndianReader in(bytes, unit);
    for (int32_t i = 1; i <= codl.ndlt; ++i) in.get_r8(gels_m::vum(i));
    ficclo(unit);
}

// INI 3: the state of a storage file; the run goes on from its last step.
void read_restart_file(GelsRun &run) {
    using namespace gels_m;
    std::string name(kNameWidth, ' ');
    int32_t unit = 0;
    ficndo(2, 1, unit, name);
    // The views let the reader fill the work arrays in place. vscale is not part of the state
    // because the time loop computes it again from vum at the start of each step.
    const GelsState s{.last_step = 0, .kneq = model::kneq.view(), .vum = vum.view(), .vres = vres.view(),
                      .vtrav1 = vtrav1.view(), .vfg = vfg.view()};
    // Added to the step numbers in the listing: after a file that ended at step 12, the first step
    // is printed as 13.
    run.offset = read_gels_storage(unit, name, s);
    ficclo(unit);
    // Makes the time loop skip gelimp, gelini and bmchar at the start. The heat content in vres
    // and the scaled solution in vfg come from the file, and bmchar would add the initial heat a
    // second time.
    run.restarted = true;
}

void read_initial_state(GelsRun &run, const StepReader &reader, const RecordPlace &place) {
    using namespace gels_m;
    int32_t iperm = 0;
    read_values(place, "IPERM", iperm);
    // A steady-state start is not part of the scheme: refused rather than
    // left as a run that computes nothing.
    if (iperm > 0) {
        print_message(" **** GELS : l'initialisation en regime permanent (IPERM > 0) n'existe pas ****");
        print_message(" **** GELS: there is no steady-state start (IPERM > 0) ****");
        ervali(kGelsRoutine, "IPERM", iperm);
    }
    int32_t m3 = 0;
    read_values(place, "M3", m3);
    run.restarted = false;
    run.offset = 0;
    switch (m3) {
    case 0:
    case 1:
    case 2:
        // ktrav is only scratch here; the time loop gives it the identity numbering before the
        // first element is computed.
        read_initial_kind(reader, place, m3,
                          {"VUM(I),I=1,NDLT     (M3=0)", "VUM0                (M3=1)", "NG,KTRAV(I),VTRAV(I) I=1,NG"},
                          vum.view(), vtrav.view(), ktrav.view());
        return;
    case 3: read_restart_file(run); return;
    case 4: read_temperature_file(); return;
    default:
        fwrite(esexe.listing_unit, "(//,10X,'Option M2 (= ',I5,') impossible dans INI ** arret du programme')", m3);
        stop_at_once({});
    }
}

// The step table, read by the driver; a "TEST" run echoes it.
void echo_step_table(const StepTables &t) {
    if (!test_run()) return;
    fwrite(esexe.listing_unit, "(//,10X,'T0,DT(I),I=1,NPAS',//)");
    FItems items;
    for (int32_t i = 1; i <= t.npas1; ++i) items.emplace_back(t.vtemp(i));
    fwrite_items(esexe.listing_unit, "(10X,10(E12.5))", items);
}

// Blocks may come in any order. The loop ends at the end of the data or at the first word it does
// not know.
void read_option_blocks(GelsRun &run, const StepTables &t) {
    const StepReader reader{"GELS", kGelsRoutine, run.prints.tables};
    for (;;) {
        std::string text;
        if (!next_data_line(text)) return;
        // Only the first three characters choose the block; the rest of the line plays no part in
        // the choice.
        const std::string word = text.substr(0, 3);
        const RecordPlace place{"GELS"};
        if (word == "CFT") {
            read_load_functions(run, place, t);
        } else if (word == "INI") {
            read_initial_state(run, reader, place);
        } else if (word == "LIM") {
            read_condition_functions(run, place, t);
        } else if (word == "SRE") {
            read_storage_choices(run, place, t);
        } else if (word == "STK") {
            open_named_file(2, run.storage_unit);
        } else if (word == "SVG") {
            open_named_file(1, run.svg_unit);
        } else {
            // The unknown line belongs to whatever reads the data next, so it is put back;
            // otherwise that reader would start one line too late.
            io_backspace(esexe.data_unit);
            return;
        }
        // Written after the block has been read, so a block that stops the run leaves no such
        // line.
        passed_keyword(word);
    }
}

} // namespace

// To be called once the arrays are reserved. The option readers write through these views, so the
// time loop finds their values in the same tables.
StepTables gels_step_tables(const GelsRun &run) {
    using namespace gels_m;
    return {.npas1 = run.npas1, .nchar = cchar.nchar, .ncset = run.ncset, .vtemp = vtemps.view(), .vft = vft.view(),
            .kcond = kcond.view(), .vcond = vcond.view(), .ksre = ksre.view()};
}

void exgels(GelsRun &run) {
    cphy.freezing = 0.0;
    run.prints = step_prints(esexe.mexe);
    const StepTables t = gels_step_tables(run);
    echo_step_table(t);
    // Must come before the option blocks: set afterwards, the defaults would replace what a LIM
    // block had read.
    set_condition_defaults(t);
    read_option_blocks(run, t);
    if (test_run()) return;
    gels_time_loop(run, t);
}

void blgels() {
    const SkylineSolverScope skyline;
    aftimo("TITMODGELS", "GELS", 4, 1);
    if (typex.value == 1) sores1("GELS", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    number_every_dof();
    require_skyline_profile(kDriver);

    GelsRun run;
    int32_t mexe = 0;
    read_values(kHeader, "INDICATEUR MEXE", mexe);
    // Print levels above 15 are treated as 15, so a MEXE of 20 acts as 15.
    esexe.mexe = std::min(mexe, 15);
    read_values(kHeader, "NPAS1", run.npas1);
    // The initial state takes the first step length.
    if (run.npas1 < 2) {
        print_message(" **** GELS : NPAS1 doit valoir au moins 2 (le premier pas donne l'etat initial) ****");
        print_message(" **** GELS: NPAS1 must be at least 2 (the first step sets up the initial state) ****");
        ervali(kDriver, "NPAS1", run.npas1);
    }
    check_step_count("GELS", kDriver, "NPAS1", run.npas1);
    // The time points include the initial one: NPAS1 = 5 makes 4 steps.
    dtli.step = run.npas1 - 1;
    // Needed before allocate_arrays, which sizes kcond and vcond as this row count times NPAS1.
    run.ncset = condition_set_rows();
    fwrite(esexe.listing_unit,
           "(////,10X,'NPAS1.........................',I5,/,10X,'Nombre de pas de temps.......:',I5,//)", run.npas1,
           run.npas1 - 1);
    // Reserved before the option blocks because both gelimp and the restart reader check their
    // place numbers against the size of this table.
    alloc_m::motabr(model::vdimp, std::max(prescribed_values_of_all_sets(), 1));

    // The work arrays are global, so an exception must not leave them or the files behind: both
    // are released and the exception goes on to the caller.
    try {
        // The step table follows NPAS1 in the data.  Its values are gathered
        // as they come, so that a step count that the table cannot fill
        // stops at the end of the table before the step tables (load and
        // condition multipliers, storage flags) are reserved for it.
        read_step_lengths("GELS", kGelsRoutine, gels_m::vtemps, run.npas1, "VTEMPS(I),I=1,NPAS1");
        allocate_arrays(run);
        calicp(model::knte.view(), model::kpnte.view(), model::ktype, model::kpgre.view(), gels_m::icp,
               gels_m::ncp.view(), codl.nnt);
        refuse_nodes_without_frost_group();
        refuse_groups_of_another_model();
        // One unknown per node: node, degree of freedom and equation numbers
        // coincide.
        if (codl.ndlt != codl.nnt) ervali(kDriver, "NDLT", codl.ndlt);
        // Runs only after the two refusals, since it reads words 3 and 4 of each group as
        // conductivities, which holds for model 7 alone.
        refct(gels_m::ncp.view(), gels_m::icp, model::vprop.view(), elem.ncm + elem.nprel, gels_m::ctref.view(),
              codl.nnt);
        for (auto *a : {&gels_m::vres, &gels_m::vtrav, &gels_m::vtrav1, &gels_m::vscale})
            fresh_array(*a, codl.ndlt);
        const int64_t props = (int64_t{elem.ncm} + elem.nprel) * elem.ngrpe;
        // A margin of 10000 words over the largest of three needs: with 600 property words, 2000
        // elements of 2 values and 2100 unknowns the length is 14000.
        fresh_array(gels_m::tabsp,
                    10000 + std::max({props, int64_t{elem.nelt} * cont.nsig, int64_t{codl.ndlt}}));
        // The block limit given to gesma1, equal to the length of kpb; raising it means
        // lengthening kpb and keb as well.
        matrix.nbloc = 500;
        asse.nsym = 1;
        gesma1(2, 4, model::kld.view(), gels_m::keb.view(), gels_m::kpb.view(), matrix.nbloc);
        open_work_files();
        const int64_t lbloc = matrix.lbloc;
        // With several blocks asseb builds two at a time, the second from word lbloc + 1, so each
        // triangle needs twice lbloc. A single block stays in memory and needs only its own
        // length.
        fresh_array(gels_m::vkgs, matrix.nbloc <= 1 ? lbloc : 2 * lbloc);
        fresh_array(gels_m::vkgi, matrix.nbloc <= 1 ? lbloc : 2 * lbloc);
        exgels(run);
        fint.unit2 = 0;
        carmat(2, 1, 4, 1, 0, frigi.unit1, 0, 0, 0, 0);
    } catch (...) {
        close_files(run);
        gels_m::release_all();
        throw;
    }
    close_files(run);
    gels_m::release_all();
}

} // namespace voran
