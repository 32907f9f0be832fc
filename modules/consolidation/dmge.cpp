// Module DMGE, driver and data: the numbering of every degree of freedom as
// an equation, the header records, the skyline storage plan, the work
// arrays, the time list and the options CFT, INH, INU, LIM, SRE, STK.
#include "modules/consolidation/dmge.hpp"

#include "fe/nodal_print.hpp"
#include "fe/print_helpers.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/time_lists.hpp"
#include "model/numbering.hpp"
#include "modules/consolidation/consolidation.hpp"
#include "modules/linear/line.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <string>

namespace voran {

namespace dmge_m {

void release_all() {
    for (auto *a : {&vcore, &vke, &vfe, &vdle, &vint, &vpum, &vum, &vdum, &vfm, &vfg, &vft, &vtemps, &vknd, &vcond,
                    &vcont, &vcoel, &vcone, &vnoli, &vtrav, &vkgs, &vkgi})
        a->deallocate();
    for (auto *a : {&kloce, &kinte, &ktrav, &kcond, &ksre, &keb, &kpb}) a->deallocate();
    tabsp.deallocate();
}

} // namespace dmge_m

namespace {

using namespace dmge_m;

const RecordPlace kPlace{"DMGE"};

void write(const char *format) { fwrite(esexe.listing_unit, format); }

// The damage law divides by 1 - Mt phi, phi in (0, 1]: a model-1 group of
// the 2D family (prefix GB) with Mt >= 1 has no damage measure (0/0 at phi
// = 1 when Mt = 1).
void refuse_threshold_shifts() {
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t g = model::kpgre(e);
        if (model::ktype(e).compare(0, 2, "GB") != 0 || model::kprop(int64_t(g - 1) * elem.ncg + 1) != 1) continue;
        const double mt = model::vprop(int64_t(g - 1) * (elem.ncm + elem.nprel) + 9);
        if (mt >= 1.0) refuse_real_value("BLDMGE", "Mt", mt);
    }
}

void allocate_arrays(int32_t npas1, int32_t ncond) {
    const int64_t ndlt = codl.ndlt, nelt = elem.nelt, nnt = codl.nnt, m = asse.ndle, nsig = cont.nsig;
    fresh_array(kloce, m);
    fresh_array(vcore, int64_t{elem.nnel} * codl.ndim);
    fresh_array(vke, 2 * m * m);
    fresh_array(vfe, m);
    fresh_array(vdle, 2 * m);
    fresh_array(vint, pint.lpint);
    fresh_array(kinte, 2 * nelt);
    for (auto *a : {&vpum, &vum, &vdum, &vfm, &vtrav}) fresh_array(*a, ndlt);
    // vfg also receives the NDIM x NNT displacements of the final state.
    fresh_array(vfg, std::max<int64_t>({ndlt, npas1, int64_t{codl.ndim} * nnt}));
    fresh_array(vft, int64_t{npas1} * cchar.nchar);
    vft.fill(1.0);
    fresh_array(ktrav, std::max({ndlt, nelt, nnt}));
    fresh_array(vknd, reso.neq);
    fresh_array(kcond, int64_t{ncond} * npas1);
    fresh_array(vcond, int64_t{ncond} * npas1);
    fresh_array(vcont, nnt * cont.ncomp);
    fresh_array(vcoel, nsig * nelt);
    fresh_array(vcone, nsig);
    fresh_array(ksre, npas1);
    ksre.fill(1);
    fresh_array(keb, 501);
    fresh_array(kpb, 500);
    fresh_array(vnoli, 19 * int64_t{pint.npg_max});
    const int64_t props = int64_t{elem.ngrpe} * (elem.ncm + elem.nprel);
    fresh_array(tabsp, std::max({props, ndlt, nsig * nelt}) + 10000);
}

// The files of the module: the factorised elastic diagonal, the matrix
// files of the elastic and of the integrity system, the integration data.
void open_work_files() {
    const bool exec = typex.value == 1;
    fictrv(2, frigi.unit3);
    matrix.nbloc = 500;
    gesmat(1, model::kld.view(), keb.view(), kpb.view(), matrix.nbloc);
    if (exec) {
        fictrv(3, frigi.unit1);
        fictrv(3, frigi.unit2);
    }
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    if (exec && fint.nrect != 0) fictrv(3, fint.unit);
    remember_units_of_this_module();
    const int64_t lbloc = matrix.lbloc;
    fresh_array(vkgs, matrix.nbloc <= 1 ? lbloc : 2 * lbloc);
    fresh_array(vkgi, 1);
}

// The time list, read as it comes (a wild NPAS1 stops at the end of the
// file, before the arrays of its size are allocated).  A step length of 0 is
// allowed; a negative one would run time backwards.
void read_time_list(int32_t npas1) {
    read_new_array(kPlace, "VTEMPS(I), I=1,NPAS1", vtemps, npas1);
    check_start_and_step_list(TimeList{"DMGE", "BLDMGE", "VTEMPS(I), I=1,NPAS1"}, vtemps.view(), npas1, true);
}

void storage_report() {
    fwrite(esexe.listing_unit,
           "(///,5X,'INDICATIONS SUR LE DEROULEMENT DU CALCUL',"
           "//10X,'LONGUEUR D UN BLOC DE RG (EN MOTS).................=',I6,"
           "/10X,'NOMBRE DE BLOCS DE RG..............................=',I6)",
           matrix.lbloc, matrix.nbloc);
    fwrite(esexe.listing_unit,
           "(///,10X,'NOMBRE D ENREGISTREMENTS DU FICHIER ',I3,'ET',I3,'......=',I6,/,"
           "10X,'NOMBRE D ENREGISTREMENTS DU FICHIER ',I3,' .............=',I6,//)",
           frigi.unit1, frigi.unit2, matrix.nrect, fint.unit, fint.nrect);
}

// The module's own files are of no use to the modules after it.
void close_module_files() {
    for (int32_t *unit : {&frigi.unit3, &options.stk_integrity, &options.stk_displacements})
        if (*unit != 0) ficclo(*unit);
}

// ------------------------------------------------------------- options

// The function tables are echoed in a "TEST" run, and in an "EXEC" run
// when MEXE > 0.
bool echo_tables() { return typex.value != 1 || esexe.mexe > 0; }

void print_function(int32_t number, FView<double> values) {
    fwrite(esexe.listing_unit, "(/,10X,'FONCTION  NO:',I4,/,10X,'-------------')", number);
    imprva(options.npas1, values);
}

void read_cft() {
    const int32_t npas1 = options.npas1, nchar = cchar.nchar;
    read_array(RecordPlace{"DMGE", "CFT "}, "VFT(J,I) J=1,NPAS1 I=1,NCHAR", vft.view(), int64_t{npas1} * nchar);
    fwrite(esexe.listing_unit, "(/,10X,'Donnee de',I3,' Fonction(s) de Chargement',/,10X,38('-'))", nchar);
    if (!echo_tables()) return;
    for (int32_t i = 1; i <= nchar; ++i) print_function(i, vft.view().at(int64_t(i - 1) * npas1 + 1));
}

void read_lim() {
    const int32_t npas1 = options.npas1, nset = condt.nset, ncond = options.ncond;
    read_condition_tables(RecordPlace{"DMGE", "LIM "}, "TABLEAUX KCOND,VCOND", npas1, ncond, kcond.view(),
                          vcond.view());
    fwrite(esexe.listing_unit, "(/,10X,'Donnee de',I3,' Fonction(s) donnee dans LIM',/,10X,40('-'))", nset);
    if (!echo_tables()) return;
    for (int32_t i = 1; i <= nset; ++i) {
        for (int32_t j = 1; j <= npas1; ++j) {
            const int64_t k = i + int64_t(j - 1) * ncond;
            vfg(j) = kcond(k) == 0 ? 0.0 : vcond(k);
        }
        print_function(i, vfg.view());
    }
}

const InitialValueLabels kInitialValues{"VDUM(I) I=1,NNT    (M3=0)", "VUH0               (M3=1)",
                                        "NG, KTRAV(I) VFG(I) I =1,NG", "VDUM(I) I=1,NNT    (M3=0)"};

void read_sre() {
    options.isrc = read_result_selection(RecordPlace{"DMGE", "SRE "}, "TABLEAU KSRE (STOCKAGE RES.)", ksre.view(),
                                         options.npas1, "LEDMGE");
}

void screen_line(const std::string &text) {
    if (eclav.screen != esexe.listing_unit) wlig("e", text);
}

} // namespace

void ledmge() {
    options.isrc = cont.nsig;
    options.stk_integrity = options.stk_displacements = 0;
    screen_line(" ");
    screen_line(" Debut des lectures dans LEDMGE");
    std::string line;
    while (next_option_line(line)) {
        const std::string word = line.substr(0, 3);
        if (word == "CFT") {
            read_cft();
        } else if (word == "INH") {
            // The integrity of sound material is 1, and it floors at 1e-6.
            esexe.more(6) = read_initial_nodal_unknowns(RecordPlace{"DMGE", "INH "}, kInitialValues, vum.view(),
                                                      "LEDMGE", ValueRange{0.0, 1.0, false, true});
        } else if (word == "INU") {
            esexe.more(6) = read_initial_displacements(RecordPlace{"DMGE", "INU "}, kInitialValues, vum.view(),
                                                     "LEDMGE");
        } else if (word == "LIM") {
            read_lim();
        } else if (word == "SRE") {
            read_sre();
        } else if (word == "STK") {
            open_final_state_files(options.stk_integrity, options.stk_displacements);
        } else {
            io_backspace(esexe.data_unit);
            break;
        }
        screen_line("     Passage dans le mot-cle " + word);
    }
    screen_line(" Fin   des lectures dans LEDMGE");
}

void bldmge() {
    // Every degree of freedom becomes an equation for the penalties; COND's
    // numbering is given back when the module ends, for the next module.
    const ModelNumberingScope numbering;
    write("(1H1,//,1X,'RESOLUTION D''UN PROBLEME D ENDOMMAGEMENT ',"
          "'DE MATERIAUX ELASTIQUES LINEAIRES  ( D M G E )'/,1X,87('='),//)");
    check_consolidation_dofs("BLDMGE");
    refuse_threshold_shifts();
    if (typex.value == 1) sores1("DMGE", model::kprop.view(), model::vprop.view(), model::kdlnc.view());

    close_units_of_the_previous_module();
    const SkylineSolverScope skyline;
    options = Options{};
    try {
        asse.nsym = 0;
        number_every_dof();
        require_skyline_profile("BLDMGE");

        int32_t npas1 = 0;
        read_values(kPlace, "INDICATEUR MEXE", esexe.mexe);
        read_values(kPlace, "VERTIX,VERTIY,VERTIZ", verti.vertix, verti.vertiy, verti.vertiz);
        read_values(kPlace, "NPAS1", npas1);
        // The time list begins with T0.
        if (npas1 < 1) ervali("BLDMGE", "NPAS1", npas1);
        check_step_count("DMGE", "BLDMGE", "NPAS1", npas1);
        dmge.npas = npas1 - 1;
        options.npas1 = npas1;
        options.ncond = condt.nset != 0 ? condt.nset : 1;
        fwrite(esexe.listing_unit,
               "(////,10X,'NPAS1.........................',I5,/,10X,'Nombre de pas de temps.......:',I5,//)", npas1,
               dmge.npas);
        read_time_list(npas1);

        model::vdimp.deallocate();
        model::vdimp.allocate(std::max(condt.nclt_max, 1));
        allocate_arrays(npas1, options.ncond);
        open_work_files();

        exdmge(npas1, options.ncond);
        if (typex.value != 1) storage_report();
    } catch (...) {
        corgt.coupled = 0;
        release_all();
        throw;
    }
    corgt.coupled = 0;
    close_module_files();
    release_all();
}

} // namespace voran
