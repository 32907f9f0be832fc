// Module DTTH: transient heat conduction (or the moisture diffusion of
// model 88) by backward Euler steps, each solved by Newton iterations:
//   K_T(T_i) dT = R(T_i) - K_T dTp,   T_i+1 = T_i + dT,
// R the residual of the step Q - k grad T - C (T - T_n) / dt assembled
// over the elements (option 244, the element terms of the families), dTp
// the change of the prescribed temperatures over the step (first iteration
// only).  The prescribed degrees of freedom have no equation.  A step ends
// when E = dT . R falls below TOL |E2| (E2 the E of its second iteration)
// or below 1e-12 in magnitude.
#include "modules/diffusion/dtth.hpp"

#include "families/diffusion/thermo_hydric.hpp"
#include "fe/crout.hpp"
#include "fe/dense_products.hpp"
#include "fe/element_helpers.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/nodal_print.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/skyline_plan.hpp"
#include "fe/sorting_random.hpp"
#include "fe/workfiles.hpp"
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
#include "model/cond.hpp"
#include "model/data_records.hpp"
#include "model/earlier_results.hpp"
#include "model/numbering.hpp"
#include "model/time_lists.hpp"
#include "modules/concrete/early_age/devo_results.hpp"
#include "modules/concrete/early_age/heat_laws.hpp"
#include "modules/concrete/early_age/transfer_files.hpp"
#include "modules/diffusion/transient_steps.hpp"
#include "modules/linear/line.hpp"
#include "output/group_results.hpp"
#include "output/results_file.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"
#include "solvers/csc_pattern.hpp"
#include "solvers/setup.hpp"
#include "solvers/solver_interface.hpp"

#include <algorithm>
#include <climits>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace voran {

namespace {

const RecordPlace kHeader{"DTTH"};
constexpr const char *kDriver = "BLDTTH";
constexpr const char *kRoutine = "EXDTTH";
constexpr int32_t kMaxIterations = 50;
// The mass-change file of option PPM and the longest name it may have.
constexpr int32_t kPpmUnit = 75;
constexpr std::size_t kPpmNameLength = 16;
constexpr std::size_t kNameWidth = 256;

bool sparse() { return types::isolv != 0; }

// The work arrays of one DTTH module, released with it.
struct DtthArrays {
    FArray<int32_t> kloce, kinte, ktrav, kcond, ksre, keb, kpb, kcl1, kinan;
    FArray<double> vcore, vke, vfe, vdle, vint, vum, vumn, vfgg, vfg, vft, vtemp, vkgd, vcond, vcont, vcone, vvite,
        vcoel, vvit, vdim1, vdim2, vtrav, vthr, vthre, vauxv, vstr, vchr, vflx, venth, vstate, vkgs, vkgi, vqm, vrsi,
        vtexp;
    FArray<float> tabsp;
};

// Groups that CFT can give an outside temperature.
constexpr int32_t kExchangeGroups = 50;

struct DtthRun {
    int32_t npas1 = 0, ncset = 1, npg = 1;
    double tol = 0.0;
    // CFT: kfct(g) the function giving group g its outside temperature (0:
    // none); with CFT the load cases are not applied.
    bool cft = false;
    // STK: the storage file, written with the state of the last time point.
    int32_t storage_unit = 0;
    // RSI: the kind of indicator (0: none), its parameters and its file.
    int32_t rsi_kind = 0, rsi_unit = 0;
    double rsi_e = 0.0, rsi_ts = 0.0, rsi_k = 0.0, rsi_n = 0.0;
    // Result sets stored after the initial state.
    int32_t stored = 0;
    // CPU: the processor-time reports; seconds the interval last reported.
    bool cpu = false;
    float seconds = 0.0f;
    // PPM: the mass-change file is open on its unit; m1 the mass after the
    // first assembly of the run.
    bool ppm_open = false;
    double m1 = 0.0;
    // STR: the divisor of the temperatures stored with THR.
    double str = 1.0;
    // THR: the results file of an earlier run, the module that wrote it and
    // the record from which the next stored step is searched.
    bool thr = false;
    int32_t thr_unit = 0, thr_record = 1;
    std::string thr_module;
    std::array<int32_t, kExchangeGroups + 1> kfct{};
    StepPrints prints;
    StepOptions options;
    DtthArrays a;
};

void allocate_arrays(DtthRun &run) {
    DtthArrays &a = run.a;
    const int64_t m = asse.ndle, nelt = elem.nelt, nnt = codl.nnt, ndlt = codl.ndlt, neq = reso.neq;
    const int64_t nsig = cont.nsig, npas1 = run.npas1, points = int64_t{run.ncset} * npas1;
    const int64_t nclt = std::max(cond.nclt, 1);
    fresh_array(a.kloce, m);
    fresh_array(a.vcore, int64_t{elem.nnel} * codl.ndim);
    fresh_array(a.vke, 2 * m * m);
    fresh_array(a.vfe, m);
    fresh_array(a.vdle, 3 * m);
    fresh_array(a.vint, pint.lpint);
    fresh_array(a.kinte, 2 * nelt);
    for (auto *v : {&a.vum, &a.vumn, &a.vfgg, &a.vtrav, &a.vthr, &a.vthre, &a.vstr, &a.vchr, &a.vflx, &a.vqm, &a.vrsi,
                    &a.vtexp})
        fresh_array(*v, ndlt);
    fresh_array(a.vfg, std::max(npas1, ndlt));
    fresh_array(a.vft, npas1 * cchar.nchar);
    a.vft.fill(1.0);
    // vtemp, the step table, is read by the driver before the others.
    fresh_array(a.ktrav, std::max({nnt, nelt, int64_t{condt.nclt_max}}));
    fresh_array(a.vkgd, neq);
    fresh_array(a.kcond, points);
    fresh_array(a.vcond, points);
    fresh_array(a.vcont, nnt * cont.ncomp);
    fresh_array(a.vcone, nsig);
    fresh_array(a.vvite, nsig);
    fresh_array(a.vcoel, std::max(ndlt, nelt * nsig));
    fresh_array(a.vvit, nelt * nsig);
    fresh_array(a.ksre, npas1);
    a.ksre.fill(1);
    fresh_array(a.keb, sparse() ? 1 : 501);
    fresh_array(a.kpb, sparse() ? 1 : 500);
    const int64_t props = (int64_t{elem.ncm} + elem.nprel) * elem.ngrpe;
    fresh_array(a.tabsp, 10000 + std::max(props, nelt * nsig));
    fresh_array(a.vdim1, nclt);
    fresh_array(a.vdim2, 3 * nclt);
    fresh_array(a.kcl1, ndlt);
    fresh_array(a.vauxv, std::max<int64_t>(nnt, ndlt));
    fresh_array(a.kinan, nnt);
    a.kinan.fill(1);
    fresh_array(a.venth, 2 * int64_t{run.npg} * nelt);
    fresh_array(a.vstate, 2 * int64_t{run.npg});
}

void open_work_files() {
    close_units_of_the_previous_module();
    fictrv(2, frigi.unit3);
    fictrv(3, frigi.unit1);
    fictrv(3, frigi.unit2);
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    fint.unit = 0;
    if (fint.nrect > 0) fictrv(3, fint.unit);
}

// The work files and the storage file.
void close_files(DtthRun &run) {
    for (int32_t *unit : {&frigi.unit1, &frigi.unit2, &frigi.unit3, &fint.unit, &run.storage_unit, &run.rsi_unit,
                          &run.thr_unit})
        if (*unit != 0) ficclo(*unit);
    run.storage_unit = run.rsi_unit = run.thr_unit = 0;
    if (run.ppm_open) io_close(kPpmUnit);
    run.ppm_open = false;
    prtmss.ppm = 0;
    // The solver set-up opened the factor files when IIO is 1.
    if (sparse() && types::iio == 1)
        for (int32_t *unit : {&stofac::mfacr, &stofac::mfaci})
            if (*unit != 0) ficclo(*unit);
}

StepTables step_tables(DtthRun &run) {
    DtthArrays &a = run.a;
    return {.npas1 = run.npas1, .nchar = cchar.nchar, .ncset = run.ncset, .vtemp = a.vtemp.view(),
            .vft = a.vft.view(), .kcond = a.kcond.view(), .vcond = a.vcond.view(), .ksre = a.ksre.view()};
}

void solver_defaults() {
    types::isolv = 0;
    types::ignd = 1;
    types::iio = 0;
    stat_fac::aff_iter = 1;
    stat_fac::stop_voran = 0;
    stat_fac::cmp_data = 0;
    stat_temps::tass = stat_temps::tsym = stat_temps::tfac = stat_temps::titer = 0.0f;
}

// The CFT function of an element's group, 0 when none names it.
int32_t exchange_function(const DtthRun &run, int32_t g) {
    return g >= 1 && g <= kExchangeGroups ? run.kfct[static_cast<std::size_t>(g)] : 0;
}

bool exchange_element(const std::string &type) {
    return type.compare(0, 2, "EB") == 0 || type.compare(0, 2, "ET") == 0;
}

// An exchange element takes its outside temperature from the CFT function
// of its group: a group that no function names has none and is refused.
void refuse_exchange_elements_without_outside_temperature(const DtthRun &run) {
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        if (!exchange_element(model::ktype(e)) || exchange_function(run, model::kpgre(e)) != 0) continue;
        const std::string group = std::to_string(model::kpgre(e));
        print_message(" **** DTTH : le groupe " + group +
                      " d'elements d'echange n'a pas de temperature exterieure (option CFT) ****");
        print_message(" **** DTTH: exchange element group " + group +
                      " has no outside temperature (option CFT) ****");
        gsterr(kRoutine, 9999, 1);
    }
}

// With CFT the functions are the outside temperatures of the exchange
// groups and the load cases are not applied: a case whose function gives no
// group its outside temperature is there for its load, and a load (a flux)
// dropped without a word is refused, named.
void refuse_loads_under_exchange_functions(const DtthRun &run, const StepTables &t) {
    if (!run.cft || t.nchar < 1) return;
    const int32_t ndlt = codl.ndlt;
    FArray<double> loads(std::max(ndlt, 1));
    io_rewind(fchar.unit_vectors);
    for (int32_t c = 1; c <= t.nchar; ++c) {
        read_load_record(loads.view(), kRoutine);
        if (std::find(run.kfct.begin() + 1, run.kfct.end(), c) != run.kfct.end()) continue;
        bool empty = true;
        for (int32_t i = 1; i <= ndlt && empty; ++i) empty = loads(i) == 0.0;
        if (empty) continue;
        const std::string load = std::to_string(c);
        print_message(" **** DTTH : avec CFT les fonctions sont les temperatures exterieures des groupes"
                      " d'echange et le cas de charge " + load + " ne serait pas applique ****");
        print_message(" **** DTTH: with CFT the functions are the outside temperatures of the exchange groups"
                      " and load case " + load + " would not be applied ****");
        gsterr(kRoutine, 1001, 1);
    }
}

// ---------------------------------------------------------------- options

// The five records of the storage file: the temperatures, the hydration
// states of the integration points, the nodal heat released, the second
// nodal field (the sulfate-reaction indicator) and the time each node has
// spent above the threshold of the indicator of kind 2, which that
// indicator goes on from.
constexpr int32_t kStorageRecords = 5;

FView<double> storage_record(DtthArrays &a, int32_t r, FView<double> f, FView<double> g, int64_t &n) {
    n = r == 2 ? a.venth.size() : codl.ndlt;
    switch (r) {
    case 1: return f;
    case 2: return a.venth.view();
    case 3: return a.vqm.view();
    case 4: return g;
    default: return a.vtexp.view();
    }
}

// The count that each record of the storage file holds, as the refusals
// name it.
const char *storage_count_name(int32_t r) { return r == 2 ? "2*NPG*NELT" : "NDLT"; }

// INI 3: the state from a storage file of an earlier run, each record of
// exactly the length of this model (message 400 naming the file and the
// record otherwise).  A file of the first four records only (written
// before the time above the threshold was kept) starts that time from 0.
void read_storage_file(DtthArrays &a) {
    std::string name(kNameWidth, ' ');
    int32_t unit = 0;
    ficndo(2, 1, unit, name);
    for (int32_t r = 1; r <= kStorageRecords; ++r) {
        int64_t n = 0;
        const FView<double> v = storage_record(a, r, a.vum.view(), a.vrsi.view(), n);
        std::vector<unsigned char> bytes;
        if (io_read_record(unit, bytes) != IO_OK) {
            if (r == kStorageRecords) break;
            refuse_restart_record(kRoutine, unit, r, -1, storage_count_name(r), n);
        }
        if (bytes.size() != 8 * std::size_t(n))
            refuse_restart_record(kRoutine, unit, r, int64_t(bytes.size()), storage_count_name(r), n);
        BigEndianReader in(bytes, unit);
        for (int64_t i = 1; i <= n; ++i) in.get_r8(v(i));
    }
    ficclo(unit);
}

// STK at the last time point, with the two nodal fields F and G.
void write_storage_file(DtthRun &run, FView<double> f, FView<double> g) {
    if (run.storage_unit == 0) return;
    io_rewind(run.storage_unit);
    for (int32_t r = 1; r <= kStorageRecords; ++r) {
        int64_t n = 0;
        const FView<double> v = storage_record(run.a, r, f, g, n);
        write_real_record(run.storage_unit, v, n, kRoutine);
    }
}

// RSI at the last time point: one record of the field G.
void write_indicator_file(DtthRun &run, FView<double> g) {
    if (run.rsi_unit == 0) return;
    io_rewind(run.rsi_unit);
    write_real_record(run.rsi_unit, g, codl.ndlt, kRoutine);
}

// INI 4: every temperature T0 and every hydration state
// T0 / ((1 - A - B) T0^2 + B T0 + A).
void read_uniform_hydration(DtthArrays &a, const RecordPlace &place, bool on_kind_line) {
    double t0 = 0.0, ca = 0.0, cb = 0.0;
    if (on_kind_line) {
        int32_t kind = 0;
        io_backspace(esexe.data_unit);
        read_values(place, "T0,A,B", kind, t0, ca, cb);
    } else {
        read_values(place, "T0,A,B", t0, ca, cb);
    }
    const double denominator = (1.0 - ca - cb) * t0 * t0 + cb * t0 + ca;
    if (denominator == 0.0) refuse_real_value(kRoutine, "T0", t0);
    a.vum.fill(t0);
    a.venth.fill(t0 / denominator);
}

void read_initial_state(DtthRun &run, const StepReader &reader, const RecordPlace &place) {
    DtthArrays &a = run.a;
    int32_t m2 = 0;
    read_values(place, "M2", m2);
    // The kind's data on the next record or, in free format, on its own.
    const bool on_kind_line = last_record_holds_more_values();
    if (m2 == 3) return read_storage_file(a);
    if (m2 == 4) return read_uniform_hydration(a, place, on_kind_line);
    read_initial_kind(reader, place, m2,
                      {"VUM(I) I=1,NDLT  (M2=0)", "VUM0      (M2=1)", "NG KTRAV(IG) VFG(IG) IG=1,NG"}, a.vum.view(),
                      a.vfg.view(), a.ktrav.view(), on_kind_line);
}

// CFT: the values of the NCHAR functions, then for each function the
// exchange groups (at most 50, numbered 1 to 50) that take from it their
// outside temperature.
void read_exchange_functions(DtthRun &run, const StepReader &reader, const RecordPlace &place, const StepTables &t) {
    read_load_functions(reader, place, t);
    run.cft = true;
    for (int32_t f = 1; f <= t.nchar; ++f) {
        int32_t n = 0;
        FArray<int32_t> groups;
        read_head_and_list(place, "N, (G(I), I=1,N)", FRefs{FRef(n)}, [&] {
            if (n < 0 || n > kExchangeGroups) ervali(kRoutine, "N", n);
            return int64_t{n};
        }, groups);
        for (int32_t i = 1; i <= n; ++i) {
            if (groups(i) < 1 || groups(i) > kExchangeGroups) ervali(kRoutine, "G", groups(i));
            run.kfct[static_cast<std::size_t>(groups(i))] = f;
        }
    }
}

// INA: the listed groups (1 to 100) release no hydration heat and their
// nodes are inactive.
void read_inactive_groups(DtthRun &run, const RecordPlace &place) {
    const int64_t room = std::max(codl.nnt, elem.nelt);
    int32_t ng = 0;
    FArray<int32_t> groups;
    read_head_and_list(place, "NG, (KTRAV(IG), IG=1,NG)", FRefs{FRef(ng)}, [&] {
        if (ng < 0 || ng > room) ervali(kRoutine, "NG", ng);
        return int64_t{ng};
    }, groups);
    std::vector<bool> listed(static_cast<std::size_t>(grina.flags.size()) + 1, false);
    for (int32_t i = 1; i <= ng; ++i) {
        const int32_t g = groups(i);
        if (g < 1 || g > grina.flags.size()) ervali(kRoutine, "KTRAV(IG)", g);
        grina.flags(g) = 0;
        listed[static_cast<std::size_t>(g)] = true;
    }
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t g = model::kpgre(e);
        if (g < 1 || g > grina.flags.size() || !listed[static_cast<std::size_t>(g)]) continue;
        for (int32_t p = model::kpnte(e); p < model::kpnte(e + 1); ++p) {
            const int32_t node = model::knte(p);
            if (node >= 1 && node <= codl.nnt) run.a.kinan(node) = 0;
        }
    }
}

// RSI: the kind of indicator, its parameters (E, Ts, K, and n for kind 2)
// and the file that receives it at the last time point.
void read_indicator(DtthRun &run, const RecordPlace &place) {
    int32_t kind = 0;
    read_values(place, "KIND", kind);
    if (kind != 1 && kind != 2) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%5d", kind);
        stop_at_once({"", "", std::string(10, ' ') + "INDICATEUR (" + digits + ") POUR MOT CLE RSI",
                      std::string(10, ' ') + "NON PREVU : PRENDRE SOIT 1 SOIT 2",
                      std::string(10, ' ') + "===> Arret du programme", "", ""});
    }
    run.rsi_kind = kind;
    if (kind == 1) read_values(place, "E,TS,K", run.rsi_e, run.rsi_ts, run.rsi_k);
    if (kind == 2) read_values(place, "E,TS,K,N", run.rsi_e, run.rsi_ts, run.rsi_k, run.rsi_n);
    if (run.rsi_unit != 0) ficclo(run.rsi_unit);
    std::string name(kNameWidth, ' ');
    ficndo(2, 3, run.rsi_unit, name);
}

// PPM: the mass-change file, its first line two zeros.  A name past 16
// characters is refused rather than cut to another file's name.
void open_mass_change_file(DtthRun &run, const RecordPlace &place) {
    std::string name(kNameWidth, ' ');
    read_values(place, "NOM", name);
    const std::size_t end = name.find_last_not_of(' ');
    name = end == std::string::npos ? std::string() : name.substr(0, end + 1);
    if (name.empty() || name.size() > kPpmNameLength) {
        print_message(" **** DTTH : le nom du fichier PPM \"" + name + "\" doit avoir de 1 a 16 caracteres ****");
        print_message(" **** DTTH: the PPM file name \"" + name + "\" must have 1 to 16 characters ****");
        gsterr(kRoutine, 9999, 1);
    }
    if (run.ppm_open) io_close(kPpmUnit);
    open_side_file(kRoutine, kPpmUnit, name, false);
    run.ppm_open = true;
    prtmss.ppm = 1;
    fwrite(kPpmUnit, "(2E16.6)", 0.0, 0.0);
}

// THR: the results file of an earlier run holding as many result sets as
// this run has time points; time point J imports the temperatures of its
// stored step J - 1.
void read_temperature_history(DtthRun &run, const RecordPlace &place) {
    int32_t unused = 0;
    read_values(place, "ITHR", unused);
    if (run.thr_unit != 0) ficclo(run.thr_unit);
    std::string keyword;
    const int32_t npas2 = open_thermal_results(run.thr_unit, run.npas1, keyword);
    run.thr_module = keyword;
    if (npas2 != run.npas1) stop_on_step_count(run.npas1, npas2);
    run.thr_record = 1;
    run.thr = true;
}

void read_option_blocks(DtthRun &run, const StepReader &reader, const StepTables &t) {
    // Every group hydrates, under the heat law of QAB only (none before it).
    grina.flags.fill(1);
    cqab.intervals = 0;
    prtmss.ppm = 0;
    for (;;) {
        std::string text;
        // The keyword of the next module ends the options (LIMI is not LIM).
        if (!next_option_line(text)) break;
        const std::string word = text.substr(0, 3);
        const std::string option = word + " ";
        const RecordPlace place{"DTTH", option};
        if (word == "CFT") {
            read_exchange_functions(run, reader, place, t);
        } else if (word == "INA") {
            read_inactive_groups(run, place);
        } else if (word == "INI") {
            read_initial_state(run, reader, place);
        } else if (word == "LIM") {
            read_condition_functions(reader, place, t, run.a.vfg.view());
        } else if (word == "QAB") {
            esqab();
        } else if (word == "RSI") {
            read_indicator(run, place);
        } else if (word == "THR") {
            read_temperature_history(run, place);
        } else if (word == "SRE") {
            read_storage_choices(place, t, run.options);
        } else if (word == "STK") {
            if (run.storage_unit != 0) ficclo(run.storage_unit);
            std::string name(kNameWidth, ' ');
            ficndo(2, 3, run.storage_unit, name);
        } else if (word == "MUL") {
            int32_t ignd = 0, iio = 0;
            read_values(place, "IGND,IIO", ignd, iio);
        } else if (word == "CPU") {
            run.cpu = true;
        } else if (word == "QUA") {
        } else if (word == "PPM") {
            open_mass_change_file(run, place);
        } else if (word == "STR") {
            read_values(place, "STR", run.str);
            if (run.str == 0.0) refuse_real_value(kRoutine, "STR", run.str);
        } else {
            io_backspace(esexe.data_unit);
            break;
        }
        afmocl(word);
    }
    wlig("e", " ");
}

} // namespace

void chaexo(FView<double> t, FView<double> q, FView<int32_t> kinan, double dt) {
    for (int32_t i = 1; i <= codl.nnt; ++i)
        q(i) = kinan(i) != 1 ? 0.0
                             : q(i) + std::exp(-qab.activation() / (qab.offset() + t(i))) * hydration_rate(q(i)) * dt;
}

void defrsi1(FView<double> t, FView<double> rsi, FView<int32_t> kinan, double dt, double e, double ts, double k) {
    for (int32_t i = 1; i <= codl.nnt; ++i) {
        if (kinan(i) != 1)
            rsi(i) = 0.0;
        else if (t(i) > ts)
            rsi(i) += k * std::exp(-e / (t(i) - ts)) * dt;
    }
}

void defrsi2(FView<double> t, FView<double> rsi, FView<double> texp, FView<int32_t> kinan, double dt, double e,
             double ts, double k, double n) {
    for (int32_t i = 1; i <= codl.nnt; ++i) {
        if (kinan(i) != 1) {
            rsi(i) = 0.0;
        } else if (t(i) > ts) {
            texp(i) += dt;
            rsi(i) += n * k * std::pow(texp(i), n - 1.0) * std::exp(-e / (t(i) - ts)) * dt;
        }
    }
}

void stop_unconverged_step(int32_t n, int32_t k, double e) {
    if (k < kMaxIterations) return;
    const std::string value = fformat1("(1PE14.6)", e);
    print_message(" **** DTTH : pas " + std::to_string(n) + " non converge apres " + std::to_string(kMaxIterations) +
                  " iterations, E =" + value + " ****");
    print_message(" **** DTTH: step " + std::to_string(n) + " not converged after " + std::to_string(kMaxIterations) +
                  " iterations, E =" + value + " ****");
    gsterr(kRoutine, 9999, 1);
}

bool tstdtth(FView<double> increment, FView<double> rhs, int32_t neq, double &e2, double tol, int32_t k,
             double &e) {
    e = 0.0;
    if (k < 2) return false;
    for (int32_t i = 1; i <= neq; ++i) e += increment(i) * rhs(i);
    if (k == 2) e2 = e;
    fwrite(eclav.screen, "(1X,3E16.8)", e, std::fabs(e2), tol);
    return std::fabs(tol * e2) > std::fabs(e) || std::fabs(e) < 1e-12;
}

namespace {

// ---------------------------------------------------------------- time loop

// kcl1(d): the condition set of each prescribed degree of freedom (the last
// set that lists it).
void condition_set_of_each_prescribed(DtthRun &run) {
    if (condt.nset <= 0) return;
    io_rewind(fcond.unit);
    ConditionSet set;
    for (int32_t s = 1; read_condition_set(set); ++s)
        for (int32_t d : set.dofs)
            if (d >= 1 && d <= codl.ndlt) run.a.kcl1(d) = s;
}

// The prescribed temperatures change over step n by their set's change of
// multiplier times their value.
void prescribed_increments(DtthRun &run, int32_t n, bool first) {
    DtthArrays &a = run.a;
    for (int32_t d = 1; d <= codl.ndlt; ++d) {
        const int32_t q = model::kneq(d);
        if (q >= 0) continue;
        const int64_t s = std::max(a.kcl1(d), 1);
        const double change = a.vcond(n * int64_t{run.ncset} + s) - a.vcond((n - 1) * int64_t{run.ncset} + s);
        a.vdim1(-q) = first ? change * model::vdimp(-q) : 0.0;
    }
}

// The exchange pass: the residual -h N (T - Te) of the exchange elements
// (option 544) added into vfg, Te the value at time point n + 1 of their
// group's CFT function.
void vedtth(DtthRun &run, const AssemblyFields &fields, const StepTables &t, int32_t n) {
    rgdt.icod = 544;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const std::string &type = model::ktype(e);
        if (type.empty() || type[0] != 'E') continue;
        if (exchange_element(type)) teech.value = t.vft(n + 1, exchange_function(run, model::kpgre(e)), t.npas1);
        for (int64_t i = 1; i <= int64_t(asse.ndle) * asse.ndle; ++i) fields.vke(i) = 0.0;
        int32_t ndle = 0;
        element_terms(fields, e, true, run.a.vfg.view(), ndle);
    }
}

// THR: the imported temperatures vthr (by degree of freedom) of stored
// step kp, searched from the set the previous call found.  A file written
// by VIZU gives its potential or hydraulic head.
void reshydr(DtthRun &run, int32_t kp) {
    DtthArrays &a = run.a;
    std::string keyword(4, ' ');
    int32_t number = kp, last = 0, count = 0, mode = -1;
    lecdfr(run.thr_unit, keyword, number, run.thr_record, last, count, mode);
    // The set's blocks end at the next set.
    last = std::numeric_limits<int32_t>::max();
    if (run.thr_module == "VIZU")
        lecddlv4(run.thr_unit, 250, elem.nelt, codl.nnt, model::knte, model::kpnte, model::kpgre, run.thr_record,
                 {"Temperature", "Potential", "Hydraulic Head"}, a.vauxv.view(), last);
    else
        lecddlv4(run.thr_unit, 250, elem.nelt, codl.nnt, model::knte, model::kpnte, model::kpgre, run.thr_record,
                 {"Temperature"}, a.vauxv.view(), last);
    for (int32_t d = 1; d <= codl.ndlt; ++d) a.vthr(d) = a.vauxv(d);
}

// The multifrontal solver: 0 factorises, 1 solves for vfg, 2 refines, -1
// releases.
void resou(DtthRun &run, int32_t iopt) {
    DtthArrays &a = run.a;
    int_sol::resou(a.vkgs.view(), a.vkgi.view(), a.vkgd.view(), a.vfg.view(), model::kld.view(), reso.neq,
                   a.keb.view(), a.kpb.view(), frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec, iopt, asse,
                   tab_mul::vaval.view());
}

// One step: Newton iterations on the equations from the start-of-step
// The equations (1..neq) whose diagonal the assembly just done made
// non-zero: the skyline's diagonal, or the diagonal terms of the module's
// compressed columns.
std::vector<char> equations_with_a_diagonal(const DtthArrays &a, int32_t neq) {
    std::vector<char> held(std::size_t(std::max(neq, 0)) + 1, 0);
    for (int32_t i = 1; i <= neq; ++i) {
        if (!sparse()) {
            held[std::size_t(i)] = a.vkgd(i) != 0.0;
            continue;
        }
        for (int64_t k = tab_mul::kjcn(i); k < tab_mul::kjcn(i + 1); ++k)
            if (tab_mul::kicn(k) == i && tab_mul::vaval(k) != 0.0) held[std::size_t(i)] = 1;
    }
    return held;
}

// temperatures; a step not converged within the limit stops the run.
void solve_step(DtthRun &run, int32_t n, const StepTables &t) {
    DtthArrays &a = run.a;
    const int32_t neq = reso.neq, ndlt = codl.ndlt;
    const int64_t nclt = std::max(cond.nclt, 1);
    for (int32_t d = 1; d <= ndlt; ++d) {
        const int32_t q = model::kneq(d);
        if (q < 0) {
            a.vdim2(nclt - q) = a.vumn(d);
            a.vdim2(2 * nclt - q) = a.vthr(d);
        }
    }
    focond(a.vumn.view(), a.vumn.view(), model::kneq.view(), ndlt);
    // vthr stays by degree of freedom for the step's store.
    focond(a.vthre.view(), a.vthr.view(), model::kneq.view(), ndlt);
    for (int32_t i = 1; i <= neq; ++i) a.vum(i) = a.vumn(i);
    if (run.cft) {
        for (int32_t d = 1; d <= ndlt; ++d) a.vchr(d) = 0.0;
    } else {
        load_vector(kRoutine, t, n + 1, a.vchr.view(), a.vflx.view());
    }
    focond(a.vchr.view(), a.vchr.view(), model::kneq.view(), ndlt);

    const AssemblyFields fields{.fields = {a.vum.view(), a.vumn.view(), a.vthre.view()}, .prescribed = a.vdim2.view(),
                                .nclt = nclt, .increments = a.vdim1.view(), .state = a.venth.view(),
                                .state_stride = 2 * int64_t{run.npg}, .vstate = a.vstate.view(),
                                .kloce = a.kloce.view(), .kinte = a.kinte.view(), .vcore = a.vcore.view(),
                                .vdle = a.vdle.view(), .vint = a.vint.view(), .vke = a.vke.view(),
                                .vfe = a.vfe.view()};
    double e2 = 0.0;
    for (int32_t k = 1;; ++k) {
        fwrite(eclav.screen, "(10X,'Iteration Numero',I6)", k);
        prtmss.mass = prtmss.word2 = 0.0;
        prescribed_increments(run, n, k == 1);
        for (int32_t d = 1; d <= ndlt; ++d)
            if (model::kneq(d) < 0) a.vdim2(-model::kneq(d)) = a.vtrav(d);
        asse.nsym = 0;
        rgdt.icod = 244;
        if (sparse())
            assglocsc(fields, tab_mul::vaval.view(), a.vfg.view());
        else
            assglo(fields, a.keb.view(), frigi.unit1, a.vkgs.view(), a.vkgd.view(), a.vfg.view());
        vedtth(run, fields, t, n);
        if (n == 1 && run.cpu) {
            wlig("e", " ");
            affcpu(run.seconds, 0, 0, 5, 50, 2);
            wlig("e", " ");
        }
        if (n == 1 && k == 1 && run.ppm_open) {
            run.m1 = prtmss.mass;
            // Only the hydric law adds to the mass: the change relative to
            // it is then not defined.
            if (run.m1 == 0.0) {
                print_message(" **** DTTH PPM : la masse du premier pas est nulle : variation de masse non definie ****");
                print_message(" **** DTTH PPM: the mass of the first step is 0: no mass change is defined ****");
            }
        }
        // The load cases reach the equations that the step's matrix holds:
        // in a model that mixes mechanical groups with the diffusion ones, a
        // mechanical load case acts on degrees of freedom to which DTTH's
        // passes give no term, and belongs to another module.
        const std::vector<char> held = equations_with_a_diagonal(a, neq);
        std::vector<int32_t> left_out;
        for (int32_t i = 1; i <= neq; ++i) {
            if (held[std::size_t(i)])
                a.vfg(i) += a.vchr(i);
            else if (a.vchr(i) != 0.0)
                left_out.push_back(i);
            a.vfgg(i) = a.vfg(i);
        }
        // Nothing is left out without a word: the listing names them, once
        // in the module.
        note_equations_once("CHARNONAPP", left_out);
        if (sparse()) {
            for (int32_t iopt : {0, 1, 2}) resou(run, iopt);
        } else {
            int32_t pivot = 1;
            sol0(a.vkgs.view(), a.vkgd.view(), a.vfg.view(), model::kld.view(), neq, a.keb.view(), a.kpb.view(),
                 frigi.unit1, frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec, 1, pivot);
        }
        for (int32_t i = 1; i <= neq; ++i) a.vum(i) += a.vfg(i);
        for (int32_t d = 1; d <= ndlt; ++d) {
            const int32_t q = model::kneq(d);
            if (q > 0) a.vtrav(d) = a.vum(q);
            if (q < 0) a.vtrav(d) += a.vdim1(-q);
        }
        double e = 0.0;
        if (tstdtth(a.vfg.view(), a.vfgg.view(), neq, e2, run.tol, k, e)) return;
        stop_unconverged_step(n, k, e);
    }
}

StepOutputArrays output_arrays(DtthArrays &a) {
    return {.kinte = a.kinte.view(), .kloce = a.kloce.view(), .ktrav = a.ktrav.view(), .vint = a.vint.view(),
            .vcore = a.vcore.view(), .vdle = a.vdle.view(), .vke = a.vke.view(), .vcone = a.vcone.view(),
            .vvite = a.vvite.view(), .vcoel = a.vcoel.view(), .vvit = a.vvit.view(), .vcont = a.vcont.view(),
            .tabsp = a.tabsp.view(), .velocities = FView<double>(), .velocity_stride = 0};
}

bool sequential_file() { return fadres.ipresu == 1; }

// Element values (cont word 1 per element) as 4-byte reals on the
// sequential results file, then by group on the direct-access one.
void element_field(std::string_view name, FView<double> values, FView<float> buffer, int32_t result_kind) {
    const int64_t n = int64_t{cont.nsig} * elem.nelt;
    if (sequential_file()) {
        if (n > INT32_MAX) gsterr("SODTTH", 9999, 1);
        for (int64_t i = 1; i <= n; ++i) values(i) = dbtosngl(values(i));
        resu_real_table(name, values, static_cast<int32_t>(n));
    }
    if (cont.nsig > 0) siggrp(values, buffer, result_kind);
}

// The store of time point n + 1 with its two nodal fields F and G: the
// time, F as "TEMP", G as "D_AV_REAC", the element gradients and fluxes;
// at the last time point the storage and indicator files.
void sodtth(DtthRun &run, FView<int32_t> ksre, FView<double> f, FView<double> g, double time, int32_t n) {
    DtthArrays &a = run.a;
    const int32_t ndlt = codl.ndlt;
    if (n == 0) sores2(dtli.step, ksre);
    if (ksre(n + 1) > 0) {
        if (sequential_file()) {
            resu_time_record(time);
            resu_real_table("TEMP", f, ndlt);
        }
        pargrp(f, a.tabsp.view(), a.ktrav.view(), 0, 1);
        if (sequential_file()) resu_real_table("D_AV_REAC", g, ndlt);
        // G under the title of what it holds, in the results file and the
        // Gmsh file alike: the imported temperatures with THR, else the
        // sulfate-reaction indicator.
        taregr(g, a.tabsp.view(), a.ktrav.view(), 1.0, run.thr ? 6 : 5, true);
        if (postpro.ipgmsh == 1)
            gechno(1.0, g, a.ktrav.view(), run.thr ? "Imported temperature" : "Sulfate reaction indicator", 1, "GMSH");
        element_field("GRAD", a.vcoel.view(), a.tabsp.view(), 1);
        element_field("VITS", a.vvit.view(), a.tabsp.view(), 2);
    }
    if (n == dtli.step) {
        write_storage_file(run, f, g);
        write_indicator_file(run, g);
    }
}

// The output of time point n + 1 from the temperatures vtrav of every
// degree of freedom (vflx takes them by equation).  The stored sets are
// numbered by their count: 0 the initial state, then 1, 2, ... whatever
// time points SRE skips.
void output(DtthRun &run, const StepTables &t, const StepOutputArrays &arrays, ResultsHeader &header, double time,
            int32_t n) {
    DtthArrays &a = run.a;
    const int32_t ndlt = codl.ndlt;
    for (int32_t d = 1; d <= ndlt; ++d) {
        a.vflx(d) = a.vtrav(d);
        if (model::kneq(d) < 0) a.vdim2(-model::kneq(d)) = a.vtrav(d);
    }
    focond(a.vflx.view(), a.vflx.view(), model::kneq.view(), ndlt);
    step_prints_and_element_results(run.prints, run.options, a.vflx.view(), a.vdim2.view(), arrays);
    const int32_t saved = cont.nsig;
    cont.nsig = run.options.isrc;
    header.vtab(1) = static_cast<float>(time);
    if (t.ksre(n + 1) > 0) headen(header, 1, "TimeStep", n == 0 ? 0 : ++run.stored);
    // With THR the stored fields are the temperatures over the STR divisor
    // and the imported temperatures.
    if (run.thr)
        for (int32_t d = 1; d <= ndlt; ++d) a.vstr(d) = a.vtrav(d) / run.str;
    sodtth(run, t.ksre, run.thr ? a.vstr.view() : a.vtrav.view(), run.thr ? a.vthr.view() : a.vrsi.view(), time, n);
    cont.nsig = saved;
}

void time_loop(DtthRun &run, const StepTables &t) {
    DtthArrays &a = run.a;
    const int32_t ndlt = codl.ndlt;
    ResultsHeader header;
    inihead(header);
    start_step_results("DEVO", run.npas1, a.vint.view(), a.kinte.view());
    for (int32_t d = 1; d <= ndlt; ++d) a.vumn(d) = a.vtrav(d) = a.vum(d);
    condition_set_of_each_prescribed(run);
    double time = a.vtemp(1);
    if (run.thr) reshydr(run, 0);
    const StepOutputArrays arrays = output_arrays(a);
    afflbl(4);
    aftitr("TEMPINITIA", 51, 4, "-");
    print_step_heading(0, time);
    output(run, t, arrays, header, time, 0);
    if (run.cpu) {
        wlig("e", " ");
        affcpu(run.seconds, 0, 0, 5, 50, 1);
    }
    const int64_t points = int64_t{run.npg} * elem.nelt;
    for (int32_t n = 1; n < run.npas1; ++n) {
        rtxo.dt = a.vtemp(n + 1);
        fwrite(eclav.screen, "(/3X,'Pas de Temps n0',I6/3X,15('-'))", n);
        if (run.thr) reshydr(run, n);
        solve_step(run, n, t);
        for (int32_t d = 1; d <= ndlt; ++d) a.vum(d) = a.vumn(d) = a.vtrav(d);
        for (int64_t p = 1; p <= points; ++p) a.venth(2 * p - 1) = a.venth(2 * p);
        if (cqab.intervals > 0) chaexo(a.vum.view(), a.vqm.view(), a.kinan.view(), rtxo.dt);
        if (run.rsi_kind == 1)
            defrsi1(a.vum.view(), a.vrsi.view(), a.kinan.view(), rtxo.dt, run.rsi_e, run.rsi_ts, run.rsi_k);
        if (run.rsi_kind == 2)
            defrsi2(a.vum.view(), a.vrsi.view(), a.vtexp.view(), a.kinan.view(), rtxo.dt, run.rsi_e, run.rsi_ts,
                    run.rsi_k, run.rsi_n);
        time += rtxo.dt;
        print_step_heading(n, time);
        output(run, t, arrays, header, time, n);
        if (run.cpu) {
            wlig("e", " ");
            affcpu(run.seconds, n, 0, 5, 50, 4);
            wlig("e", " ");
        }
        if (run.ppm_open && run.m1 != 0.0) fwrite(kPpmUnit, "(2E16.6)", time, 100.0 * (prtmss.mass / run.m1 - 1.0));
    }
    wlig("e", " ");
    fwrite(eclav.screen, "(1X,2I10)", ndlt, reso.neq);
    verlec();
}

// The option blocks, then (EXEC run) the time steps.
void execute(DtthRun &run) {
    run.prints = step_prints(esexe.mexe);
    const StepReader reader{"DTTH", kRoutine, run.prints.tables};
    const StepTables t = step_tables(run);
    print_step_table(t);
    set_condition_defaults(t);
    read_option_blocks(run, reader, t);
    if (typex.value != 1) return;
    refuse_exchange_elements_without_outside_temperature(run);
    refuse_loads_under_exchange_functions(run, t);
    time_loop(run, t);
}

} // namespace

void bldtth() {
    if (typex.value == 1) sores1("DEVO", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    // The solver of this module is its own; the modules after it find the
    // one they left.
    const SkylineSolverScope skyline;
    number_free_degrees_of_freedom();
    solver_defaults();
    aftimo("TITMODTEXO", "DEVO", 4, 1);

    DtthRun run;
    int32_t mexe = 0;
    read_values(kHeader, "MEXE,TOL", mexe, run.tol);
    check_tolerance("DTTH", kDriver, "TOL", run.tol);
    esexe.mexe = std::min(mexe, 15);
    read_values(kHeader, "NPAS1", run.npas1);
    if (run.npas1 < 1) ervali(kDriver, "NPAS1", run.npas1);
    check_step_count("DTTH", kDriver, "NPAS1", run.npas1);
    dtli.step = run.npas1 - 1;
    run.ncset = condition_set_rows();
    run.npg = std::max(pint.npg_max, 1);
    look_ahead_for_mul_lines("DTTH", kDriver, "IGND,IIO");
    afvali("PARAMNPAS1", run.npas1, 55, 11);
    afvali("NOMBRDEPAS", run.npas1 - 1, 55, 11);
    afflbl(2);

    try {
        read_step_lengths("DTTH", kRoutine, run.a.vtemp, run.npas1);
        allocate_arrays(run);
        init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
        matrix.nbloc = 1;
        matrix.lbloc = 1;
        if (!sparse()) {
            require_skyline_profile(kDriver);
            matrix.nbloc = 500;
            gesma1(1, 2, model::kld.view(), run.a.keb.view(), run.a.kpb.view(), matrix.nbloc);
        }
        open_work_files();
        fresh_array(run.a.vkgs, sparse() || matrix.nbloc <= 1 ? matrix.lbloc : 2 * int64_t{matrix.lbloc});
        fresh_array(run.a.vkgi, 1);
        execute(run);
        fint.unit2 = 0;
        asse.nsym = 0;
        carmat(1, 1, 2, 0, 0, frigi.unit1, frigi.unit2, 0, 0, 0);
        if (sparse()) resou(run, -1);
    } catch (...) {
        close_files(run);
        throw;
    }
    close_files(run);
    // The condition sets and load cases stay those of the model for the
    // modules after this one, until a COND or a CHAR defines them anew.
    leave_sets_until_redefined();
}

} // namespace voran
