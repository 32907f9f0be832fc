// Module VIZO: the driver (title, numbering with the couplings of the
// relation elements, header records, work arrays, storage plan, work files)
// and the reading of the step table and the option blocks.  The set-up of
// the march and the time loop are in vizo_steps.cpp.
#include "modules/diffusion/vizo.hpp"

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
#include "model/cond.hpp"
#include "model/data_records.hpp"
#include "model/numbering.hpp"
#include "model/time_lists.hpp"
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
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace vizo_m {

void release_all() {
    for (auto *a : {&kloce, &kinte, &ktrav, &kcond, &ksre, &kflu, &keb, &kpb, &kperm}) a->deallocate();
    for (auto *a : {&vcore, &vke, &vfe, &vdle, &vint, &vum, &vdum, &vdelm, &vdela, &vnoli, &velem, &vumk, &vfm,
                    &vfn, &vfg, &vft, &vtemps, &vknd, &vcond, &vcont, &vcone, &vvite, &vcoel, &vvit, &vkgs, &vkgi})
        a->deallocate();
    tabsp.deallocate();
}

} // namespace vizo_m

namespace {

const RecordPlace kHeader{"VIZO"};
constexpr const char *kDriver = "BLLIXI";
constexpr const char *kRoutine = "EXLIXI";

bool test_run() { return typex.value != 1; }

void print_title() {
    fwrite(esexe.listing_unit, "(1H1,//,1X,'RESOLUTION D''UN PROBLEME DE LIXIVIATION ',"
                               "'EN MILIEU POREUX SATURE  ( L I X I )',/,1X,75('='),//)");
}

// Every degree of freedom an equation, in degree-of-freedom order, the
// profile holding the couplings of the relation elements.
void number_equations() {
    const int32_t ndlt = codl.ndlt;
    alloc_m::motabe(model::kneq, ndlt);
    if (!model::vdimp.allocated()) model::vdimp.allocate(1);
    alloc_m::motabr(model::vdimp, 1);
    size_skyline_pointers();
    FArray<int32_t> prescribed(std::max(ndlt, 1)), scratch(std::max<int64_t>(int64_t{codl.nnt} * codl.ndln, 1));
    FArray<double> values(std::max(ndlt, 1));
    asse.nsym = 1;
    kfglix(model::knte, model::kpnte, model::kdlnc, prescribed, values, model::kneq, model::kld, model::knemm,
           scratch, model::vdimp, model::ktype);
}

// A plain stop after the lines of a refused header value.
[[noreturn]] void refuse_header(const std::string &format_text, const std::string &value) {
    fwrite(esexe.listing_unit, format_text, value);
    stop_at_once({});
}

void read_header(VizoRun &run) {
    int32_t mexe = 0;
    read_values(kHeader, "INDICATEUR MEXE", mexe);
    esexe.mexe = std::min(mexe, 15);
    std::string text;
    const char letter =
        next_data_line(text) ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))) : ' ';
    if (letter != 'P' && letter != 'N' && letter != 'M')
        refuse_header("(//10X,'Mauvaise donnee (',A1,') pour METHOD',//10X,'* * ARRET DU PROGRAMME * *')",
                      std::string(1, letter));
    run.method = letter;
    read_values(kHeader, "NITER,TOL", run.niter, run.tol);
    check_tolerance("VIZO", kDriver, "TOL", run.tol);
    if (run.niter < 1) {
        fwrite(esexe.listing_unit,
               "(//10X,'Nombre maximun d''iteration (',I5,') impossible ',//10X,'* * ARRET DU PROGRAMME * *')",
               run.niter);
        stop_at_once({});
    }
    read_values(kHeader, "ICONDM", condsm.icondm);
    read_values(kHeader, "DCO", run.dco);
    // DCO sets the growth of the sub-steps: at or below 0 they would vanish
    // or turn back.
    if (!(run.dco > 0.0)) refuse_real_value(kDriver, "DCO", run.dco);
    read_values(kHeader, "NFLU", run.nflu);
    // Each exchange function of ENL names a group of the model.
    if (run.nflu < 0 || run.nflu > elem.ngrpe) ervali(kDriver, "NFLU", run.nflu);
    read_values(kHeader, "NPAS1", run.npas1);
    if (run.npas1 < 1) ervali(kDriver, "NPAS1", run.npas1);
    check_step_count("VIZO", kDriver, "NPAS1", run.npas1);
}

void print_header(const VizoRun &run) {
    const int32_t l = esexe.listing_unit;
    const char *title = run.method == 'P'   ? "(/10X,'Resolution non lineaire par un point fixe :')"
                        : run.method == 'N' ? "(/10X,'Resolution non lineaire par Newton :')"
                                            : "(/10X,'Resolution non lineaire par point fixe - Newton :')";
    fwrite(l, title);
    fwrite(l, "(15X,'Nombre maximun d''iteration..............:',I9,/,15X,'Precision de resolution"
              ".................:',E9.2,/)",
           run.niter, run.tol);
    fwrite(l, condsm.icondm == 0 ? "(10X,'Calcul sans condensation de la masse',/)"
                                 : "(10X,'Calcul avec condensation de la masse',/)");
    fwrite(l, "(10X,'Critere de variation du pas de temps.........:',E9.2,/)", run.dco);
    fwrite(l, "(10X,'NPAS1.........................',I5,/,10X,'Nombre de pas de temps.......:',I5,//)", run.npas1,
           run.npas1 - 1);
}

void allocate_arrays(const VizoRun &run) {
    using namespace vizo_m;
    const int64_t m = asse.ndle, nelt = elem.nelt, nnt = codl.nnt, ndlt = codl.ndlt, neq = reso.neq;
    const int64_t nsig = cont.nsig, npas1 = run.npas1, points = int64_t{run.ncset} * npas1;
    fresh_array(kloce, m);
    fresh_array(vcore, int64_t{elem.nnel} * codl.ndim);
    fresh_array(vke, 2 * m * m);
    fresh_array(vfe, 2 * m);
    fresh_array(vdle, m);
    fresh_array(vint, pint.lpint);
    fresh_array(kinte, 2 * nelt);
    for (auto *a : {&vum, &vdum, &vumk, &vfm, &vfn}) fresh_array(*a, ndlt);
    fresh_array(vdelm, int64_t{run.nnel} * nelt);
    fresh_array(vdela, nelt * run.stride);
    fresh_array(vnoli, run.stride);
    // One element's values handed back by the element loops.
    fresh_array(velem, std::max<int64_t>(run.nnel, run.stride));
    fresh_array(vfg, std::max(npas1, ndlt));
    fresh_array(vft, npas1 * (int64_t{cchar.nchar} + run.nflu));
    vft.fill(1.0);
    // vtemps, the step table, is read by the driver before the others.
    // ktrav also takes the prescribed degrees of freedom of one condition set.
    fresh_array(ktrav, std::max({nelt, nnt, int64_t{condt.nclt_max}}));
    fresh_array(vknd, neq);
    fresh_array(kcond, points);
    fresh_array(vcond, points);
    fresh_array(vcont, nnt * cont.ncomp);
    fresh_array(vcone, nsig);
    fresh_array(vvite, nsig);
    fresh_array(vcoel, nelt * nsig);
    fresh_array(vvit, nelt * nsig);
    fresh_array(kflu, std::max(run.nflu, 1));
    fresh_array(ksre, npas1);
    ksre.fill(1);
    fresh_array(kperm, ndlt);
    const int64_t props = (int64_t{elem.ncm} + elem.nprel) * elem.ngrpe;
    fresh_array(tabsp, 10000 + std::max({props, ndlt, nelt * nsig}));
}

// Both triangles as one block in memory when the pool holds them, else in
// blocks of a quarter of the free words on a direct-access work file.
void plan_storage() {
    using namespace vizo_m;
    fresh_array(keb, 501);
    fresh_array(kpb, 500);
    matrix.nbloc = 500;
    asse.nsym = 1;
    require_skyline_profile(kDriver);
    gesma1(2, 4, model::kld.view(), keb.view(), kpb.view(), matrix.nbloc);
    fresh_array(vkgs, matrix.nbloc <= 1 ? int64_t{matrix.lbloc} : 2 * int64_t{matrix.lbloc});
    fresh_array(vkgi, vkgs.size());
}

void open_work_files() {
    close_units_of_the_previous_module();
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    fictrv(2, frigi.unit3);
    frigi.unit1 = 0;
    if (matrix.nbloc > 1) fictrv(3, frigi.unit1);
    fint.unit = 0;
    if (fint.nrect > 0) fictrv(3, fint.unit);
}

void close_work_files() {
    for (int32_t *unit : {&frigi.unit1, &frigi.unit3, &fint.unit})
        if (*unit != 0) ficclo(*unit);
}

// ------------------------------------------------------------ exlixi

void stop_with_lines(const std::vector<std::string> &lines) {
    for (const std::string &line : lines) wlig("l+e", line);
    stop_at_once({});
}

// Linear relations of family 9 cannot enter the module's system; those of
// family 99 are tied through the row map, which the blocks cannot carry.
void check_relations(VizoRun &run) {
    run.relations = false;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const std::string prefix = model::ktype(e).substr(0, 2);
        if (prefix == "RL")
            stop_with_lines({"  ", "Le module VIZO ne peut fonctionner", "qu'avec des Relations Lineaires",
                             "specifiques de type RM (famille 99)", "---> Arret du programme", "  "});
        if (prefix == "RM") run.relations = true;
    }
    if (run.relations && matrix.nbloc > 1)
        stop_with_lines({"  ", "Le calcul avec stockage secondaire n'est", "pas possible en presence de relations",
                         "lineaires :", "--> Augmenter LVA dans DEDIVA pour un calcul", "    entierement en memoire",
                         "  "});
}

void print_pointers() {
    const int32_t l = esexe.listing_unit;
    fwrite(l, "(/,'pointeur debut de chaque colonne :',/)");
    for (int32_t i = 1; i <= codl.ndlt + 1; ++i)
        fwrite(l, "('KLD(',I5,') = ',I5)", i, static_cast<int32_t>(model::kld(i)));
    fwrite(l, "(/,'pointeur equation :',/)");
    for (int32_t i = 1; i <= codl.ndlt; ++i) fwrite(l, "('KNEQ(',I5,') = ',I5)", i, model::kneq(i));
    afflbl(1);
}

// The step table, read by the driver; a "TEST" run echoes it.
void echo_step_table(const VizoRun &run) {
    if (!test_run()) return;
    fwrite(esexe.listing_unit, "(//10X,'T0,DT(I),I=1,NPAS',//)");
    imprva(run.npas1, vizo_m::vtemps.view());
}

// INI: IPERM only prints a heading; M3 and its data are read whatever it is.
// The groups of M3 = 2 only overwrite their own nodes.
void read_initial_state(VizoRun &run, const RecordPlace &place) {
    read_values(place, "IPERM", run.steps.iperm);
    int32_t m3 = 0;
    read_values(place, "M3", m3);
    const StepReader reader{"VIZO", "EXDTNL", run.prints.tables};
    // The storage file of a VIZO run hands on its last sub-step length, one
    // real after the state; the state of another diffusion module (a file
    // of one record, or whose second record is no such length) starts the
    // sub-steps afresh.
    run.substep = 1000.0;
    const auto substep = [&run](int32_t unit) {
        std::vector<unsigned char> bytes;
        if (io_read_record(unit, bytes) != IO_OK || bytes.size() != 8) return;
        BigEndianReader in(bytes, unit);
        double h = 0.0;
        if (in.get_r8(h) && h > 0.0 && std::isfinite(h)) run.substep = h;
    };
    read_initial_kind(reader, place, m3,
                      {"VUMK(I),I=1,NDLT   (M3=0)", "VUM0               (M3=1)", "NG,KTRAV(I),VINIG(I),I=1,NG"},
                      vizo_m::vumk.view(), vizo_m::vfg.view(), vizo_m::ktrav.view(), false, substep);
    if (run.steps.iperm > 0) fwrite(esexe.listing_unit, "(//10X,'Initialisation en regime permanent ',/////)");
}

void read_option_blocks(VizoRun &run, const StepTables &tables) {
    using namespace vizo_m;
    const StepReader reader{"VIZO", kRoutine, run.prints.tables};
    for (;;) {
        std::string text;
        if (!next_data_line(text)) return;
        const std::string word = text.substr(0, 3);
        const std::string option = word + " ";
        const RecordPlace place{"VIZO", option};
        if (word == "CFT") {
            read_load_functions(reader, place, tables);
        } else if (word == "ENL") {
            run.enl = true;
            read_exchange_functions(place, "KFLU(I) VFT(J,I) J=1,NPAS1..", kRoutine, run.nflu, run.npas1,
                                    kflu.view(), vft.view(), run.prints.tables || test_run());
        } else if (word == "INI") {
            read_initial_state(run, place);
        } else if (word == "LIM") {
            read_condition_functions(reader, place, tables, vfg.view(), "TABLEAUX KCOND / VCOND");
        } else if (word == "VIT") {
            read_velocity_field(place, vdela.view(), run.stride, run.nnel, vvit.view(), tabsp.view());
        } else if (word == "SRE") {
            read_storage_choices(place, tables, run.steps, "KSRE(I),I=1,NPAS1");
        } else if (word == "STK") {
            open_storage_file(run.steps);
        } else {
            io_backspace(esexe.data_unit);
            return;
        }
        afmocl(word);
    }
}

} // namespace

StepTables vizo_step_tables(const VizoRun &run) {
    using namespace vizo_m;
    return {.npas1 = run.npas1, .nchar = cchar.nchar, .ncset = run.ncset, .vtemp = vtemps.view(), .vft = vft.view(),
            .kcond = kcond.view(), .vcond = vcond.view(), .ksre = ksre.view()};
}

void exlixi(VizoRun &run) {
    check_relations(run);
    run.prints = step_prints(esexe.mexe);
    if (esdbg.mdbg > 9 && run.prints.nodal) print_pointers();
    const StepTables t = vizo_step_tables(run);
    set_condition_defaults(t);
    echo_step_table(run);
    read_option_blocks(run, t);
    if (test_run()) return;
    vizo_time_loop(run);
}

void bllixi() {
    print_title();
    if (typex.value == 1) sores1("VIZU", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    // VIZO assembles and solves on the skyline path only, whatever solver an
    // earlier module chose.
    const SkylineSolverScope skyline;
    // The row map of the relation elements and the initial state by groups
    // take node numbers for degree-of-freedom numbers.
    require_one_unknown_per_node("VIZO", kDriver);
    number_equations();

    VizoRun run;
    read_header(run);
    dtli.step = run.npas1 - 1;
    run.ncset = condition_set_rows();
    run.nnel = elem.nnel;
    run.stride = codl.ndim * elem.nnel;
    print_header(run);
    alloc_m::motabr(model::vdimp, std::max(condt.nclt_max, 1));

    try {
        read_step_lengths("VIZO", kRoutine, vizo_m::vtemps, run.npas1, "VTEMPS(I),I=1,NPAS1");
        allocate_arrays(run);
        plan_storage();
        open_work_files();
        exlixi(run);
        close_storage_file(run.steps);
        fint.unit2 = 0;
        carmat(2, 1, 4, 1, 0, frigi.unit1, 0, 0, 0, 0);
    } catch (...) {
        spg.value = 0;
        vizo_m::release_all();
        throw;
    }
    close_work_files();
    vizo_m::release_all();
    // The condition sets and load cases stay those of the model for the
    // modules after this one, until a COND or a CHAR defines them anew.
    leave_sets_until_redefined();
}

} // namespace voran
