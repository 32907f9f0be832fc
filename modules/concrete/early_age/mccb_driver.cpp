// Module MCCB: the driver (header records, solver choice, work arrays,
// storage plan and work files) and the option reader.
#include "modules/concrete/early_age/mccb.hpp"

#include "families/solids/solids.hpp"
#include "fe/element_helpers.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/print_helpers.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/resize.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/numbering.hpp"
#include "model/time_lists.hpp"
#include "modules/concrete/early_age/transfer_files.hpp"
#include "modules/large_strain/global_assembly.hpp"
#include "modules/linear/line.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"
#include "solvers/setup.hpp"
#include "solvers/solver_interface.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace {

const RecordPlace kHeader{"MCCB"};
constexpr const char *kDriver = "BLMCCB";
constexpr const char *kReader = "LEMCCB";
constexpr std::size_t kNameWidth = 256;

bool sparse() { return types::isolv != 0; }

void solver_defaults() {
    types::isolv = 0;
    types::ignd = 1;
    types::iio = 0;
    stat_fac::aff_iter = 1;
    stat_fac::stop_voran = 0;
    stat_fac::cmp_data = 0;
    stat_temps::tass = stat_temps::tsym = stat_temps::tfac = stat_temps::titer = 0.0f;
}

void allocate_arrays(int32_t npas, int32_t ncond) {
    using namespace mccb_m;
    const int64_t m = std::max(asse.ndle, 1), nelt = std::max(elem.nelt, 1), nnt = std::max(codl.nnt, 1);
    const int64_t ndlt = std::max(codl.ndlt, 1), neq = std::max(reso.neq, 1), cont1 = std::max(cont.nsig, 1);
    const int64_t nclt = std::max(cond.nclt, 1), ndim = codl.ndim, pint1 = std::max(pint.npg_max, 1);
    fresh_array(kloce, m);
    fresh_array(vcore, ndim * std::max(elem.nnel, 1));
    fresh_array(vke, 2 * m * m);
    fresh_array(vfe, m);
    fresh_array(vdle, 3 * m);
    fresh_array(vint, std::max(pint.lpint, 1));
    fresh_array(kinte, 2 * nelt);
    for (auto *v : {&vum, &vdum, &vfgg, &vfm, &vfg}) fresh_array(*v, ndlt);
    fresh_array(vrea, nclt);
    fresh_array(vft, int64_t{npas} * std::max(cchar.nchar, 1));
    vft.fill(1.0);
    // vtemps, the step table, is read by the driver before the others.
    fresh_array(ktrav, std::max(ndlt, nnt));
    fresh_array(vtrav, ndlt);
    fresh_array(vkgd, neq);
    fresh_array(kcond, int64_t{ncond} * npas);
    fresh_array(vcond, int64_t{ncond} * npas);
    fresh_array(vcont, nnt * std::max(cont.ncomp, 1));
    fresh_array(vcoel, 2 * cont1 * nelt);
    fresh_array(vcone, 2 * cont1);
    fresh_array(ksre, npas);
    ksre.fill(1);
    fresh_array(keb, sparse() ? 1 : 501);
    fresh_array(kpb, sparse() ? 1 : 500);
    fresh_array(kdlnc1, nnt + 1);
    fresh_array(vnoli, 2 * (pint1 * ndim + 2 * cont1));
    fresh_array(vdim1, nclt);
    fresh_array(vdim2, 3 * nclt);
    fresh_array(kcl1, ndlt);
    fresh_array(kpas, npas);
    fresh_array(vaux, ndlt);
    fresh_array(vbux, ndlt);
    for (auto *v : {&vteta, &vteta0, &vhydr, &vhydr0, &vrsi}) fresh_array(*v, nnt);
    fresh_array(vnoli1, 60 * pint1);
    fresh_array(vplas, 60 * pint1 * nelt);
    const int64_t props = (int64_t{elem.ncm} + elem.nprel) * elem.ngrpe;
    fresh_array(tabsp, 10000 + std::max({props, ndlt, cont1 * nelt}));
    fresh_array(vauxv, 2 * nnt);
    fresh_array(vauxv2, 2 * 2 * nnt);
}

// The step table, read as it comes before the tables of NPAS entries are
// allocated: a count that the data cannot fill stops at the end of its list.
void read_time_list(int32_t npas) {
    read_new_array(kHeader, "VTEMPS(I), I=1,NPAS", mccb_m::vtemps, npas);
    check_start_and_step_list(TimeList{"MCCB", "EXMCCB", "VTEMPS(I), I=1,NPAS"}, mccb_m::vtemps.view(), npas);
}

void open_work_files() {
    close_units_of_the_previous_module();
    fictrv(2, frigi.unit3);
    fictrv(3, frigi.unit2);
    fictrv(3, frigi.unit1);
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    fint.unit = 0;
    if (fint.nrect > 0) fictrv(3, fint.unit);
}

void close_files(MccbOptions &options) {
    for (int32_t *unit : {&frigi.unit1, &frigi.unit2, &frigi.unit3, &fint.unit, &options.stk_unit, &options.thh_unit})
        if (*unit != 0) {
            ficclo(*unit);
            *unit = 0;
        }
    if (sparse() && types::iio == 1)
        for (int32_t *unit : {&stofac::mfacr, &stofac::mfaci})
            if (*unit != 0) ficclo(*unit);
}

// CFT: for each load case its NPAS multipliers, in one read.
void read_load_multipliers(const RecordPlace &place, int32_t npas) {
    const int32_t nchar = cchar.nchar;
    // Without load cases one data line is read and none of its values taken.
    read_array(place, "VFT(J,L) J=1,NPAS L=1,NCHAR", mccb_m::vft.view(), int64_t{npas} * std::max(nchar, 0));
    if (esexe.mexe <= 0 && typex.value == 1) return;
    afflbl(1);
    afvali("NBRFONCCHA", nchar, 55, 11);
    afflbl(1);
    for (int32_t l = 1; l <= nchar; ++l) {
        afnume("FONCTION", l, 11, 1, 0, 1, " ");
        imprva(npas, mccb_m::vft.at(int64_t(l - 1) * npas + 1));
    }
}

// LIM: for each condition set its NPAS integers then its NPAS multipliers,
// in one read.
void read_condition_multipliers(const RecordPlace &place, int32_t npas, int32_t ncond) {
    const int32_t nset = condt.nset;
    read_each(place, "KCOND,VCOND", int64_t{nset} * 2 * npas, [&](int64_t i) {
        const int64_t s = (i - 1) / (2 * npas) + 1, r = (i - 1) % (2 * npas);
        return r < npas ? FRef(mccb_m::kcond(s + r * ncond)) : FRef(mccb_m::vcond(s + (r - npas) * ncond));
    });
}

// One record of exactly n 8-byte reals of an INI or RSI file; a record of
// another length stops with message 312.
void read_file_record(int32_t unit, FView<double> v, int64_t n) {
    std::vector<unsigned char> bytes;
    if (io_read_record(unit, bytes) != IO_OK || bytes.size() != 8 * std::size_t(n))
        inconsistent_file(kReader, unit, -1);
    BigEndianReader in(bytes, unit);
    for (int64_t i = 1; i <= n; ++i) in.get_r8(v(v.lower() + i - 1));
}

// One record of an INI file, the n reals of `what` into v; `required`
// false: the end of the file there returns false (an INI file of the first
// two records only).
bool read_state_record(int32_t unit, int32_t record, FView<double> v, int64_t n, const char *what,
                       bool required = true) {
    std::vector<unsigned char> bytes;
    if (io_read_record(unit, bytes) != IO_OK) {
        if (!required) return false;
        refuse_restart_record(kReader, unit, record, -1, what, n);
    }
    if (bytes.size() != 8 * std::size_t(n)) refuse_restart_record(kReader, unit, record, int64_t(bytes.size()), what, n);
    BigEndianReader in(bytes, unit);
    for (int64_t i = 1; i <= n; ++i) in.get_r8(v(i));
    return true;
}

// INI: the displacements by degree of freedom (the totals vtrav start from
// them; vum takes them in equation order) and the element results; then,
// in a file that STK wrote, the point states and the initial temperature
// and hydration fields that the changes of the law are measured from.
void read_initial_state(MccbOptions &options) {
    using namespace mccb_m;
    std::string name(kNameWidth, ' ');
    int32_t unit = 0;
    ficndo(2, 1, unit, name);
    const int32_t ndlt = codl.ndlt, nnt = codl.nnt;
    read_state_record(unit, 1, vum.view(), ndlt, "NDLT");
    read_state_record(unit, 2, vcoel.view(), 2 * int64_t{cont.nsig} * elem.nelt, "2*CONT1*NELT");
    if (read_state_record(unit, 3, vplas.view(), 60 * int64_t{std::max(pint.npg_max, 1)} * elem.nelt, "60*NPI*NELT",
                          false)) {
        std::vector<double> fields(std::size_t(2 * std::max(nnt, 1)));
        read_state_record(unit, 4, FView<double>(fields.data(), int64_t(fields.size())), 2 * int64_t{nnt},
                          "2*NNT");
        for (int32_t i = 1; i <= nnt; ++i) {
            vteta0(i) = fields[std::size_t(i - 1)];
            vhydr0(i) = fields[std::size_t(nnt + i - 1)];
        }
        options.restored_fields = true;
    }
    ficclo(unit);
    for (int32_t i = 1; i <= ndlt; ++i) vtrav(i) = vum(i);
    focond(vum.view(), vum.view(), model::kneq.view(), ndlt);
}

void read_rsi_field() {
    std::string name(kNameWidth, ' ');
    int32_t unit = 0;
    ficndo(2, 1, unit, name);
    read_file_record(unit, mccb_m::vrsi.view(), codl.nnt);
    ficclo(unit);
}

// THH with ITHH 0: the results file of the heat study, which must hold one
// result set per time of the list.
void open_thh_file(int32_t npas, MccbOptions &options) {
    if (options.thh_unit != 0) ficclo(options.thh_unit);
    options.thh_unit = 0;
    std::string name(kNameWidth, ' ');
    fv4ndo(options.thh_unit, name);
    std::string keyword;
    int32_t number = 0, record = 1, last = 0, ns = 0, mode = 0;
    lecdfr(options.thh_unit, keyword, number, record, last, ns, mode);
    afflbl(3);
    afvali("NPASCATEXO", ns, 55, 11);
    afvali("NPASSTTEXO", ns, 55, 11);
    afvali("NPASDEMEXO", npas, 55, 11);
    afflbl(2);
    if (npas != ns) {
        const std::vector<std::string> lines = fformat(
            "(//10X,'NPAS1 (',I5,') donne dans THHM',/10X,'ne correspond pas avec le nombre de pas de temps',"
            "/10X,'lu (',I5,') sur le fichier resultat de THH',//10X,'===> Arret du programme',/)",
            npas, ns);
        for (const std::string &line : lines) wlig("l", line);
        stop_at_once(lines);
    }
    for (int32_t i = 1; i <= npas; ++i) mccb_m::kpas(i) = i - 1;
}

void read_thh(const RecordPlace &place, int32_t npas, MccbOptions &options) {
    int32_t ithh = 0;
    read_values(place, "ITHH", ithh);
    if (ithh == 0) {
        open_thh_file(npas, options);
        options.ithh = 0;
        options.thh_given = true;
    } else if (ithh == 1) {
        read_values(place, "H1,T1", options.h1, options.t1);
        options.ithh = 1;
        options.thh_given = true;
    } else {
        // Any other value leaves the fields without a source, as an absent
        // THH does.
        options.ithh = 0;
        options.thh_given = false;
    }
}

} // namespace

void mccb_m::release_all() {
    for (auto *a : {&kloce, &kinte, &ktrav, &kcond, &ksre, &keb, &kpb, &kdlnc1, &kcl1, &kpas}) *a = FArray<int32_t>();
    for (auto *a : {&vcore, &vke,  &vfe,   &vdle,   &vint,   &vum,   &vdum,   &vfgg,  &vfm,  &vfg,  &vrea, &vft,
                    &vtemps, &vtrav, &vkgd, &vcond, &vcont, &vcoel, &vcone, &vnoli, &vdim1, &vdim2, &vaux, &vbux,
                    &vteta, &vteta0, &vhydr, &vhydr0, &vrsi, &vnoli1, &vplas, &vauxv, &vkgs, &vkgi})
        *a = FArray<double>();
    tabsp = FArray<float>();
    vauxv2 = FArray<float>();
}

void lemccb(int32_t npas, int32_t ncond, MccbOptions &options) {
    options = MccbOptions{};
    wlig("e", " ");
    for (;;) {
        std::string text;
        // The keyword of the next module ends the options.
        if (!next_option_line(text)) break;
        const std::string word = text.substr(0, 3);
        const std::string option = word + " ";
        const RecordPlace place{"MCCB", option};
        if (word == "CFT") {
            read_load_multipliers(place, npas);
        } else if (word == "LIM") {
            read_condition_multipliers(place, npas, ncond);
        } else if (word == "THH") {
            read_thh(place, npas, options);
        } else if (word == "INI") {
            read_initial_state(options);
        } else if (word == "RSI") {
            read_rsi_field();
        } else if (word == "SRE") {
            int32_t isrc = 0;
            read_array(place, "TABLEAU KSRE (STOCKAGE RES.)", mccb_m::ksre.view(), npas);
            read_values(place, "ISRC", isrc);
            options.isrc = isrc > 0 ? cont.nsig : isrc;
        } else if (word == "STK") {
            std::string name(kNameWidth, ' ');
            if (options.stk_unit != 0) ficclo(options.stk_unit);
            options.stk_unit = 0;
            ficndo(2, 3, options.stk_unit, name);
        } else if (word == "MUL") {
            int32_t ignd = 0, iio = 0;
            read_values(place, "IGND,IIO", ignd, iio);
        } else {
            io_backspace(esexe.data_unit);
            break;
        }
        afmocl(word);
    }
    wlig("e", " ");
    if (!options.thh_given) {
        print_message(" **** MCCB : l'option THH (ITHH = 0 ou 1) est obligatoire ****");
        print_message(" **** MCCB: option THH (ITHH = 0 or 1) is required ****");
        ervali(kReader, "THH", options.ithh);
    }
}

namespace {

// The solid element routines of MCCB compute plane strain and axisymmetry
// (no plane stress) and turn no local frame: such groups are refused
// before the first step.
void check_solid_groups() {
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t g = model::kpgre(e);
        const int64_t ki = int64_t(g - 1) * elem.ncg;
        if (codl.ndim != 2 || model::kprop(ki + elem.ncg - 1) == 0 || model::kprop(ki + 2) != 3) continue;
        int32_t ifam = 0, ierr = 0;
        family(model::ktype(e), ifam, ierr);
        if (ierr == 0 && ifam == 1) refuse_group_value(kDriver, g, "INAT", 3);
    }
    refuse_framed_solid_groups(kDriver);
}

} // namespace

void blmccb() {
    // The solver of this module is its own; the modules after it find the
    // one they left.
    const SkylineSolverScope skyline;
    // VOVA's title says what MCCB computes too; the keyword is this module's.
    aftimo("TITMODMEXO", "MCCB", 4, 1);
    solver_defaults();
    number_free_degrees_of_freedom();
    int32_t mexe = 0, npas = 0;
    double tol = 0.0;
    read_values(kHeader, "MEXE,TOL", mexe, tol);
    check_tolerance("MCCB", kDriver, "TOL", tol);
    esexe.mexe = std::min(mexe, 7);
    read_values(kHeader, "NPAS", npas);
    if (npas < 1) ervali(kDriver, "NPAS", npas);
    check_step_count("MCCB", kDriver, "NPAS", npas);
    const int32_t ncond = std::max(condt.nset, 1);
    check_solid_groups();
    look_ahead_for_mul_lines("MCCB", kDriver, "IGND,IIO");

    MccbOptions options;
    try {
        read_time_list(npas);
        allocate_arrays(npas, ncond);
        stat_fac::cmp_data = 0;
        init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
        matrix.nbloc = 1;
        matrix.lbloc = 1;
        if (!sparse()) {
            require_skyline_profile(kDriver);
            matrix.nbloc = 500;
            gesma1(1, 2, model::kld.view(), mccb_m::keb.view(), mccb_m::kpb.view(), matrix.nbloc);
        }
        open_work_files();
        fresh_array(mccb_m::vkgs, sparse() || matrix.nbloc <= 1 ? matrix.lbloc : 2 * int64_t{matrix.lbloc});
        fresh_array(mccb_m::vkgi, 1);
        exmccb(npas, ncond, tol, options);
        fint.unit2 = 0;
        asse.nsym = 0;
        carmat(1, 1, 2, 0, 0, frigi.unit2, frigi.unit2, 0, 0, 0);
    } catch (...) {
        close_files(options);
        mccb_m::release_all();
        throw;
    }
    close_files(options);
    mccb_m::release_all();
}

} // namespace voran
