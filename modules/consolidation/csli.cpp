// Module CSLI, driver and data: the numbering of every degree of freedom as
// an equation, the header records, the skyline storage plan, the work
// arrays, the time list and the options CFT, INC, INH, INU, LIM, SRE, STK.
#include "modules/consolidation/csli.hpp"

#include "fe/nodal_print.hpp"
#include "fe/print_helpers.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/time_lists.hpp"
#include "model/numbering.hpp"
#include "modules/consolidation/consolidation.hpp"
#include "modules/diffusion/diffusion_services.hpp"
#include "modules/linear/line.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <string>

namespace voran {

namespace csli_m {

void release_all() {
    for (auto *a : {&vum, &vdum, &vfm, &vfg, &vft, &vtemps, &vcond, &vknd, &vkgs, &vkgi, &vcore, &vke, &vfe, &vdle,
                    &vint, &vcont, &vcoel, &vcone, &vnoli, &vtrav})
        a->deallocate();
    for (auto *a : {&kcond, &ksre, &ktrav, &keb, &kpb, &kloce, &kinte}) a->deallocate();
    tabsp.deallocate();
}

} // namespace csli_m

namespace {

const RecordPlace kPlace{"CSLI"};

void allocate_arrays(int32_t npas1, int32_t ncond) {
    using namespace csli_m;
    using voran::fresh_array;
    const int64_t ndlt = codl.ndlt, nelt = elem.nelt, nnt = codl.nnt, m = asse.ndle, nsig = cont.nsig;
    for (auto *a : {&vum, &vdum, &vfm, &vtrav}) fresh_array(*a, ndlt);
    // vfg also receives the NDIM x NNT displacements of the final state.
    fresh_array(vfg, std::max<int64_t>({npas1, ndlt, int64_t{codl.ndim} * nnt}));
    fresh_array(vft, int64_t{npas1} * cchar.nchar);
    vft.fill(1.0);
    fresh_array(kcond, int64_t{ncond} * npas1);
    fresh_array(vcond, int64_t{ncond} * npas1);
    fresh_array(ksre, npas1);
    ksre.fill(1);
    fresh_array(ktrav, std::max({ndlt, nelt, nnt}));
    fresh_array(vknd, reso.neq);
    fresh_array(keb, 501);
    fresh_array(kpb, 500);
    fresh_array(kloce, m);
    fresh_array(vcore, int64_t{elem.nnel} * codl.ndim);
    fresh_array(vke, 2 * m * m);
    fresh_array(vfe, m);
    fresh_array(vdle, m);
    fresh_array(vint, pint.lpint);
    fresh_array(kinte, 2 * nelt);
    fresh_array(vcont, nnt * cont.ncomp);
    fresh_array(vcoel, nsig * nelt);
    fresh_array(vcone, nsig);
    fresh_array(vnoli, 19 * int64_t{pint.npg_max});
    const int64_t props = int64_t{elem.ngrpe} * (elem.ncm + elem.nprel);
    fresh_array(tabsp, std::max({props, ndlt, nsig * nelt}) + 10000);
}

// The heading "FONCTION" and the values of one function table.
void print_function(int32_t number, FView<double> values, int32_t npas1) {
    afnume("FONCTION", number, 11, 1, 0, 1, " ");
    imprva(npas1, values);
}

bool echo_tables() { return typex.value != 1 || csli_m::options.mexe(1) == 1; }

void read_cft() {
    using namespace csli_m;
    const int32_t npas1 = options.npas1, nchar = cchar.nchar;
    read_array(RecordPlace{"CSLI", "CFT "}, "VFT(J,I) J=1,NPAS1 I=1,NCHAR", vft.view(), int64_t{npas1} * nchar);
    afflbl(2);
    afvali("NBRFONCCHA", nchar, 55, 11);
    afflbl(1);
    if (!echo_tables()) return;
    for (int32_t i = 1; i <= nchar; ++i) print_function(i, vft.view().at(int64_t(i - 1) * npas1 + 1), npas1);
}

void read_lim() {
    using namespace csli_m;
    const RecordPlace place{"CSLI", "LIM "};
    const int32_t npas1 = options.npas1, nset = condt.nset, ncond = options.ncond;
    read_condition_tables(place, "TABLEAUX KCOND / VCOND", npas1, ncond, kcond.view(), vcond.view());
    afflbl(2);
    afvali("NBRFONCLIM", nset, 55, 11);
    afflbl(1);
    if (!echo_tables()) return;
    for (int32_t i = 1; i <= nset; ++i) {
        for (int32_t j = 1; j <= npas1; ++j) {
            const int64_t k = i + int64_t(j - 1) * ncond;
            vfg(j) = kcond(k) == 0 ? 1e33 : vcond(k);
        }
        print_function(i, vfg.view(), npas1);
    }
}

const InitialValueLabels kInitialValues{"VDUM(I),I=1,NNT", "VUH0", "KTRAV(IG),VFG(IG),IG=1,NG", "VDUM(I),I=1,NDLU"};

void read_inh() {
    read_initial_nodal_unknowns(RecordPlace{"CSLI", "INH "}, kInitialValues, csli_m::vum.view(), "EXCSLI");
}

void read_inu() {
    read_initial_displacements(RecordPlace{"CSLI", "INU "}, kInitialValues, csli_m::vum.view(), "EXCSLI");
}

void read_sre() {
    csli_m::options.isrc =
        read_result_selection(RecordPlace{"CSLI", "SRE "}, "KSRE(I) I=1,NPAS1", csli_m::ksre.view(),
                              csli_m::options.npas1, "EXCSLI");
}

void read_stk() { open_final_state_files(csli_m::options.stk_heads, csli_m::options.stk_displacements); }

// The option lines after the time list, until a line that is no option.
void read_options() {
    std::string line;
    while (next_option_line(line)) {
        const std::string word = line.substr(0, 3);
        if (word == "CFT")
            read_cft();
        else if (word == "INC")
            csli_m::options.inc = 1;
        else if (word == "INH")
            read_inh();
        else if (word == "INU")
            read_inu();
        else if (word == "LIM")
            read_lim();
        else if (word == "SRE")
            read_sre();
        else if (word == "STK")
            read_stk();
        else {
            io_backspace(esexe.data_unit);
            return;
        }
        afmocl(word);
    }
}

// The time list, read as it comes (a wild NPAS1 stops at the end of the
// file, before the arrays of its size are allocated).
void read_time_list(int32_t npas1) {
    using namespace csli_m;
    read_new_array(kPlace, "VTEMPS(I),I=1,NPAS1", vtemps, npas1);
    // The steps divide by their length (head scale, reuse test).
    check_start_and_step_list(TimeList{"CSLI", "EXCSLI", "VTEMPS(I),I=1,NPAS1"}, vtemps.view(), npas1);
}

// The files the module opens for itself: the saved diagonal, the matrix
// blocks when there is more than one, the integration data.
void open_work_files() {
    fictrv(2, frigi.unit3);
    matrix.nbloc = 500;
    gesma1(1, 2, model::kld.view(), csli_m::keb.view(), csli_m::kpb.view(), matrix.nbloc);
    if (matrix.nbloc > 1) fictrv(3, frigi.unit2);
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    if (fint.nrect > 0) fictrv(3, fint.unit);
    remember_units_of_this_module();
    const int64_t lbloc = matrix.lbloc;
    fresh_array(csli_m::vkgs, matrix.nbloc <= 1 ? lbloc : 2 * lbloc);
    fresh_array(csli_m::vkgi, 1);
}

// The module's own files are of no use to the modules after it.
void close_module_files() {
    using namespace csli_m;
    for (int32_t *unit : {&frigi.unit3, &options.stk_heads, &options.stk_displacements})
        if (*unit != 0) ficclo(*unit);
}

} // namespace

void blcsli() {
    using namespace csli_m;
    // Every degree of freedom becomes an equation for the penalties; COND's
    // numbering is given back when the module ends, for the next module.
    const ModelNumberingScope numbering;
    aftimo("TITMODCSLI", "CSLI", 4, 1);
    check_consolidation_dofs("BLCSLI");
    // s0 = sqrt(cock(1) / cock(2)) scales the heads.
    if (!(cock.emax > 0.0)) refuse_real_value("BLCSLI", "COCK(1)", cock.emax);
    if (!(cock.kmax > 0.0)) refuse_real_value("BLCSLI", "COCK(2)", cock.kmax);
    if (typex.value == 1) sores1("CSLI", model::kprop.view(), model::vprop.view(), model::kdlnc.view());

    close_units_of_the_previous_module();
    const SkylineSolverScope skyline;
    options = Options{};
    try {
        asse.nsym = 0;
        number_every_dof();
        require_skyline_profile("BLCSLI");

        int32_t mexe = 0, npas1 = 0;
        read_values(kPlace, "INDICATEUR MEXE", mexe);
        esexe.mexe = std::min(mexe, 7);
        read_values(kPlace, "VERTIX,VERTIY,VERTIZ", verti.vertix, verti.vertiy, verti.vertiz);
        read_values(kPlace, "NPAS1", npas1);
        if (npas1 < 1) ervali("BLCSLI", "NPAS1", npas1);
        check_step_count("CSLI", "BLCSLI", "NPAS1", npas1);
        csli.npas = npas1 - 1;
        options.npas1 = npas1;
        options.ncond = condt.nset != 0 ? condt.nset : 1;
        read_time_list(npas1);
        afvali("PARAMNPAS1", npas1, 55, 11);
        afvali("NOMBRDEPAS", csli.npas, 55, 11);
        afflbl(1);

        model::vdimp.deallocate();
        model::vdimp.allocate(std::max(condt.nclt_max, 1));
        allocate_arrays(npas1, options.ncond);
        open_work_files();

        excsli(npas1, options.ncond);

        fint.unit2 = 0;
        asse.nsym = 0;
        carmat(1, 1, 2, 0, 0, frigi.unit2, 0, 0, 0, 0);
    } catch (...) {
        corgt.coupled = 0;
        release_all();
        throw;
    }
    corgt.coupled = 0;
    close_module_files();
    release_all();
}

void excsli(int32_t npas1, int32_t ncond) {
    using namespace csli_m;
    cock.scale = 1.0;
    corgt.coupled = 1;
    print_digits(options.mexe.view());
    options.npas1 = npas1;
    options.ncond = ncond;
    kcond.fill(1);
    vcond.fill(1.0);

    if (typex.value != 1) {
        fwrite(esexe.listing_unit, "(//,10X,'T0,DT(I),I=1,NPAS :',/)");
        imprva(npas1, vtemps.view());
    }
    read_options();
    if (typex.value == 1) excsli_steps();
}

} // namespace voran
