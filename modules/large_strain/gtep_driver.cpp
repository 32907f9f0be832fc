// Module GTEP: the driver (header records, solver choice, work arrays,
// storage plan and work files) and the option reader.
#include "modules/large_strain/gtep.hpp"

#include "families/solids/solids.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/group_queries.hpp"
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
#include "modules/large_strain/global_assembly.hpp"
#include "modules/linear/line.hpp"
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

namespace voran {

namespace {

const RecordPlace kHeader{"GTEP"};
constexpr const char *kDriver = "BLGTEP";
constexpr const char *kReader = "LEGTEP";
constexpr int32_t kCurveUnit = 75;

// Solver choice of the module: 0 in `types::isolv` means the skyline, any other value the sparse
// solver. The value must be settled before allocate_arrays, which sizes `keb` and `kpb` from it.
bool sparse() { return types::isolv != 0; }

// Puts the module on the skyline solver and clears the timers. It has to run before the MUL lines
// are looked up, or it would wipe out what they chose.
void solver_defaults() {
    types::isolv = 0;
    types::ignd = 1;
    types::iio = 0;
    stat_fac::aff_iter = 1;
    stat_fac::stop_voran = 0;
    stat_fac::cmp_data = 0;
    stat_temps::tass = stat_temps::tsym = stat_temps::tfac = stat_temps::titer = 0.0f;
}

// Sizes the work arrays from the model's counts, so the equations must already be numbered. Counts
// that may be zero are raised to 1, which keeps word 1 addressable in a model without loads,
// conditions or free equations.
void allocate_arrays(int32_t nstep, int32_t ncond) {
    using namespace gtep_m;
    const int64_t m = std::max(asse.ndle, 1), nelt = elem.nelt, nnt = codl.nnt, ndlt = std::max(codl.ndlt, 1);
    const int64_t neq = std::max(reso.neq, 1), nsig = std::max(cont.nsig, 1);
    const int64_t nclt = std::max(cond.nclt, 1), ndim = codl.ndim;
    fresh_array(kloce, m);
    fresh_array(vcore, ndim * std::max(elem.nnel, 1));
    fresh_array(vke, 2 * m * m);
    // At least 24 words whatever the element size: director() uses this array for four corners of
    // six words each.
    fresh_array(vfe, std::max<int64_t>(m, 24));
    fresh_array(vdle, 3 * m);
    fresh_array(vint, std::max(pint.lpint, 1));
    fresh_array(kinte, 2 * std::max<int64_t>(nelt, 1));
    for (auto *v : {&vum, &vdum, &vfm, &vfg, &vfgg, &vaux, &vdrct, &vtrav}) fresh_array(*v, ndlt);
    fresh_array(vrea, nclt);
    fresh_array(kdlnc1, nnt + 1);
    // One run of NSTEP multipliers per load case, laid end to end: with NSTEP = 5, case 2 starts
    // at word 6. The fill of 1.0 leaves the loads at full value when no CFT line is given.
    fresh_array(vft, int64_t{nstep} * std::max(cchar.nchar, 1));
    vft.fill(1.0);
    // vtemps is read by the driver before the others.
    fresh_array(ktrav, std::max(ndlt, nnt));
    fresh_array(vkgd, neq);
    fresh_array(kcond, int64_t{ncond} * nstep);
    fresh_array(vcond, int64_t{ncond} * nstep);
    fresh_array(vcoel, nsig * std::max<int64_t>(nelt, 1));
    fresh_array(vcone, nsig);
    fresh_array(ksre, nstep);
    // Without an SRE line the results of every step are stored.
    ksre.fill(1);
    // The 501 and 500 words go with the 500 blocks that blgtep allows the skyline plan; the three
    // numbers must change together.
    fresh_array(keb, sparse() ? 1 : 501);
    fresh_array(kpb, sparse() ? 1 : 500);
    fresh_array(vnoli, 2 * (2 * nsig + ndim * std::max(pint.npg_max, 1)));
    fresh_array(vdim1, nclt);
    // Words 1 to NCLT hold the prescribed totals. For shells, exgtep puts the director components
    // at prescribed degrees of freedom in the next NCLT words.
    fresh_array(vdim2, 3 * nclt);
    fresh_array(kcl1, ndlt);
    const int64_t props = (int64_t{elem.ncm} + elem.nprel) * elem.ngrpe;
    fresh_array(tabsp, 10000 + std::max({props, ndlt, nsig * nelt}));
}

// Opens the matrix work files and, when there is something to hold, the integration file.
void open_work_files() {
    close_units_of_the_previous_module();
    fictrv(2, frigi.unit3);
    fictrv(3, frigi.unit1);
    fictrv(3, frigi.unit2);
    // The division drops the remainder and the + 1 covers it: 1000 over 300 gives 4. An exact
    // multiple gets one more than it needs.
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    // Stays 0 when no integration file is opened, which is how close_files knows to pass over it.
    fint.unit = 0;
    if (fint.nrect > 0) fictrv(3, fint.unit);
}

// Shared by the normal end and the error path of blgtep, so it may find only some files open; a
// unit of 0 is skipped.
void close_files(GtepOptions &options) {
    for (int32_t *unit : {&frigi.unit1, &frigi.unit2, &frigi.unit3, &fint.unit})
        if (*unit != 0) ficclo(*unit);
    if (options.curve_unit != 0) io_close(options.curve_unit);
    options.curve_unit = 0;
    if (sparse() && types::iio == 1)
        for (int32_t *unit : {&stofac::mfacr, &stofac::mfaci})
            if (*unit != 0) ficclo(*unit);
}

// Hands the module's arrays to the common solver interface. In this file it serves only for the
// closing call with -1; the steps have their own copy for the other values of iopt.
void resou(int32_t iopt) {
    using namespace gtep_m;
    int_sol::resou(vkgs.view(), vkgi.view(), vkgd.view(), vfg.view(), model::kld.view(), reso.neq, keb.view(),
                   kpb.view(), frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec, iopt, asse,
                   tab_mul::vaval.view());
}

// CFT: for each load case its NSTEP multipliers, in one read.
void read_load_multipliers(const RecordPlace &place, int32_t nstep) {
    const int32_t nchar = cchar.nchar;
    read_array(place, "VFT(J,L) J=1,NSTEP L=1,NCHAR", gtep_m::vft.view(), int64_t{nstep} * nchar);
    if (esexe.mexe <= 0 && typex.value == 1) return;
    afflbl(1);
    afvali("NBRFONCCHA", nchar, 55, 11);
    afflbl(1);
    for (int32_t l = 1; l <= nchar; ++l) {
        afnume("FONCTION", l, 11, 1, 0, 1, " ");
        imprva(nstep, gtep_m::vft.at(int64_t(l - 1) * nstep + 1));
    }
}

// LIM: for each condition set its NSTEP flags then its NSTEP multipliers,
// in one read.
void read_condition_multipliers(const RecordPlace &place, int32_t nstep, int32_t ncond) {
    const int32_t nset = condt.nset;
    // Each set gives 2 * NSTEP values, flags first, while the arrays run over the sets first. With
    // NSTEP = 3 and 2 sets, value 8 gives s = 2, r = 1 and goes to kcond(4); value 11 gives r = 4
    // and goes to vcond(4), both being set 2 at time point 2.
    read_each(place, "KCOND,VCOND", int64_t{nset} * 2 * nstep, [&](int64_t i) {
        const int64_t s = (i - 1) / (2 * nstep) + 1, r = (i - 1) % (2 * nstep);
        return r < nstep ? FRef(gtep_m::kcond(s + r * ncond)) : FRef(gtep_m::vcond(s + (r - nstep) * ncond));
    });
}

// CRB: the curve file named by the whole next line, on unit 75; a name that
// is one of the run's inputs is refused.
void open_curve_file(const RecordPlace &place, GtepOptions &options) {
    std::string line;
    const int status = io_read_line(esexe.data_unit, line);
    if (status != IO_OK) record_failed(place, "NOMFIC", status);
    // Only the blanks at the ends are cut, so a name may contain blanks; an all-blank line is
    // reported as a failed record.
    const std::size_t first = line.find_first_not_of(' '), last = line.find_last_not_of(' ');
    if (first == std::string::npos) record_failed(place, "NOMFIC", 1);
    const std::string name = line.substr(first, last - first + 1);
    // A second CRB line replaces the first: both use the same unit, so the earlier file is closed
    // before the new one is opened.
    if (options.curve_unit != 0) io_close(options.curve_unit);
    // The unit is recorded only once the opening has succeeded; if that throws, close_files does
    // not try to close it again.
    options.curve_unit = 0;
    open_side_file(kReader, kCurveUnit, name, false);
    options.curve_unit = kCurveUnit;
}

} // namespace

// Assigning an empty array gives the storage back. An array added to the module must be added to
// these lists too, or it outlives the run.
void gtep_m::release_all() {
    for (auto *a : {&kloce, &kinte, &kdlnc1, &ktrav, &kcond, &ksre, &keb, &kpb, &kcl1}) *a = FArray<int32_t>();
    for (auto *a : {&vcore, &vke, &vfe, &vdle, &vint, &vum, &vdum, &vfm, &vfg, &vfgg, &vaux, &vrea, &vdrct, &vft,
                    &vtemps, &vtrav, &vkgd, &vcond, &vcoel, &vcone, &vnoli, &vdim1, &vdim2, &vkgs, &vkgi})
        *a = FArray<double>();
    tabsp = FArray<float>();
}

// Reads option lines in any order until one is not its own. A repeated CFT, LIM or SRE overwrites
// the earlier values.
void legtep(int32_t nstep, int32_t ncond, GtepOptions &options) {
    options.curve_unit = 0;
    wlig("e", " ");
    for (;;) {
        std::string text;
        // The keyword of the next module ends the options (LIMI is not LIM).
        if (!next_option_line(text)) break;
        const std::string word = text.substr(0, 3);
        const std::string option = word + " ";
        const RecordPlace place{"GTEP", option};
        if (word == "CFT") {
            read_load_multipliers(place, nstep);
        } else if (word == "LIM") {
            read_condition_multipliers(place, nstep, ncond);
        } else if (word == "SRE") {
            int32_t isrc = 0;
            // sogtep looks at value n + 1 for step n: with NSTEP = 4, values 2 to 4 govern steps 1
            // to 3.
            read_array(place, "TABLEAU KSRE (STOCKAGE RES.)", gtep_m::ksre.view(), nstep);
            read_values(place, "ISRC", isrc);
        } else if (word == "STK") {
            // Nothing is specified for the files of STK: refused before
            // any of them is created.
            print_message(" **** GTEP : l'option STK n'est pas disponible dans ce module ****");
            print_message(" **** GTEP: option STK is not available in this module ****");
            ervali(kReader, "GTEP STK", 0);
        } else if (word == "MUL") {
            int32_t ignd = 0, iio = 0;
            read_values(place, "IGND,IIO", ignd, iio);
        } else if (word == "CRB") {
            open_curve_file(place, options);
        } else {
            // The line has already been consumed, so the file is moved back one record for the
            // module loop to read it again.
            io_backspace(esexe.data_unit);
            break;
        }
        afmocl(word);
    }
    wlig("e", " ");
}

// Runs the module from header to clean-up: reads and checks the header, refuses unsuitable groups,
// sizes the arrays, plans the matrix storage, opens the files and leaves the steps to exgtep.
void blgtep() {
    // The solver of this module is its own; the modules after it find the
    // one they left.
    const SkylineSolverScope skyline;
    aftimo("TITMODGTEP", "GTEP", 4, 1);
    solver_defaults();
    number_free_degrees_of_freedom();
    int32_t mexe = 0, nstep = 0;
    double tol = 0.0;
    read_values(kHeader, "MEXE,TOL", mexe, tol);
    check_tolerance("GTEP", kDriver, "TOL", tol);
    esexe.mexe = std::min(mexe, 7);
    read_values(kHeader, "NSTEP", nstep);
    if (nstep < 1) ervali(kDriver, "NSTEP", nstep);
    check_step_count("GTEP", kDriver, "NSTEP", nstep);
    // At least one set, so that the condition tables and their stride exist in a model without
    // condition sets.
    const int32_t ncond = std::max(condt.nset, 1);
    // Only the solids and the shells answer GTEP's tangent and internal
    // forces (codes 246, 546): any other group would count for nothing.
    refuse_groups_of_families(kDriver, "GTEP", [](int32_t f, int32_t) { return f != 1 && f != 2 && f != 5; });
    // The large-strain solids turn no local frame.
    refuse_framed_solid_groups(kDriver);
    // Done ahead of legtep because the solver choice decides array sizes and the storage plan,
    // both fixed before the option lines are read.
    look_ahead_for_mul_lines("GTEP", kDriver, "IGND,IIO");

    GtepOptions options;
    // From here on arrays and files may exist, so a failure must pass through the handler below;
    // the checks above stop before either is created.
    try {
        allocate_arrays(nstep, ncond);
        fresh_array(gtep_m::vtemps, nstep);
        stat_fac::cmp_data = 0;
        init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
        matrix.nbloc = 1;
        matrix.lbloc = 1;
        if (!sparse()) {
            require_skyline_profile(kDriver);
            matrix.nbloc = 500;
            gesma1(1, 2, model::kld.view(), gtep_m::keb.view(), gtep_m::kpb.view(), matrix.nbloc);
        }
        open_work_files();
        // Sized after the plan because it depends on the block length: one block if the matrix
        // fits in a single one, otherwise room for two.
        fresh_array(gtep_m::vkgs, sparse() || matrix.nbloc <= 1 ? matrix.lbloc : 2 * int64_t{matrix.lbloc});
        fresh_array(gtep_m::vkgi, 1);
        exgtep(nstep, ncond, tol, options);
        fint.unit2 = 0;
        asse.nsym = 0;
        carmat(1, 1, 2, 0, 0, frigi.unit1, frigi.unit2, 0, 0, 0);
        // The solver receives views of the module's arrays and a work unit, so this call comes
        // before the files are closed and the arrays released.
        if (sparse()) resou(-1);
    } catch (...) {
        close_files(options);
        gtep_m::release_all();
        // Passed on after the clean-up, so the caller still sees the original stop.
        throw;
    }
    close_files(options);
    gtep_m::release_all();
}

} // namespace voran
