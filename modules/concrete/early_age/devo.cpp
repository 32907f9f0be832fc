// Module DEVO: driver, work arrays and options.  The driver numbers every
// degree of freedom free (the prescribed temperatures are penalised by the
// time stepping), reads the three header records, chooses the solver from
// the MUL lines of the rest of the data file, plans the matrix storage and
// opens the work files; extexo reads the options.  The condition sets and
// load cases stay those of the model for the modules that follow, until a
// COND or a CHAR defines them anew.
#include "modules/concrete/early_age/devo.hpp"

#include "fe/nodal_print.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/resize.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/cond.hpp"
#include "model/data_records.hpp"
#include "model/time_lists.hpp"
#include "model/numbering.hpp"
#include "modules/concrete/early_age/heat_laws.hpp"
#include "modules/concrete/early_age/transfer_files.hpp"
#include "modules/diffusion/transient_steps.hpp"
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
#include <vector>

namespace voran {

namespace devo_m {

void release_all() {
    for (auto *a : {&kloce, &kinte, &ktrav, &kcond, &ktexo, &kina, &ksre, &keb, &kpb}) a->deallocate();
    kimapd.deallocate();
    for (auto *a : {&vcore, &vke, &vfe, &vdle, &vint, &vum, &vuni, &vunj, &vqm, &vqj, &vfm, &vfn, &vfg, &vft, &vpas,
                    &vknd, &vkmd, &vcond, &vcont, &vcoel, &vvite, &vcone, &vvit, &vaux, &vteta, &vdteta, &valph,
                    &vdalph, &vaux2, &pkp, &vavalm, &vkgs, &vkgi})
        a->deallocate();
    tabsp.deallocate();
}

} // namespace devo_m

namespace {

const RecordPlace kHeader{"DEVO"};
constexpr const char *kDriver = "BLTEXO";
constexpr const char *kRoutine = "EXTEXO";
constexpr std::size_t kNameWidth = 256;

bool sparse() { return types::isolv != 0; }
bool test_run() { return typex.value != 1; }

// The stagnation threshold of the iterations, which also replaces a TOL of 0.
constexpr double kToli = 0.05;

// What the options choose besides the arrays and the heat law.
struct DevoOptions {
    StepPrints prints;
    StepOptions storage; // ISRC and the STK unit
    bool cpu = false, quality = false;
};
DevoOptions chosen;

void solver_defaults() {
    types::isolv = 0;
    types::ignd = 1;
    types::iio = 0;
    stat_fac::aff_iter = 1;
    stat_fac::stop_voran = 0;
    stat_temps::tass = stat_temps::tsym = stat_temps::tfac = stat_temps::titer = 0.0f;
    stat_fac::cmp_data = 0;
}

// Node n carries the temperature numbered n: every node has exactly one
// degree of freedom.
void refuse_nodes_without_one_temperature() {
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        const int32_t count = model::kdlnc(n + 1) - model::kdlnc(n);
        if (count == 1) continue;
        print_message(" **** DEVO : le noeud " + std::to_string(n) + " porte " + std::to_string(count) +
                      " degres de liberte, DEVO n'en admet qu'un (la temperature) ****");
        print_message(" **** DEVO: node " + std::to_string(n) + " carries " + std::to_string(count) +
                      " degrees of freedom, DEVO takes one only (the temperature) ****");
        ervali(kDriver, "NODE", n);
    }
}

void allocate_arrays(int32_t npas1, int32_t nsetcl) {
    using namespace devo_m;
    const int64_t m = asse.ndle, nelt = elem.nelt, nnt = codl.nnt, ndlt = codl.ndlt, neq = reso.neq;
    const int64_t cont1 = cont.nsig, cont2 = cont.ncomp, points = int64_t{nsetcl} * npas1;
    const int64_t isolv = types::isolv;
    fresh_array(kloce, m);
    fresh_array(vcore, int64_t{elem.nnel} * codl.ndim);
    fresh_array(vke, 2 * m * m);
    fresh_array(vfe, m);
    fresh_array(vdle, m);
    fresh_array(vint, pint.lpint);
    fresh_array(kinte, 2 * nelt);
    for (auto *v : {&vum, &vuni, &vunj, &vqm, &vqj, &vfm, &vfn}) fresh_array(*v, ndlt);
    // vfg also takes a row of the LIM print (NPAS1 values).
    fresh_array(vfg, std::max<int64_t>(npas1, ndlt));
    fresh_array(vft, int64_t{npas1} * std::max(cchar.nchar, 1));
    vft.fill(1.0);
    fresh_array(vpas, npas1);
    fresh_array(ktrav, std::max(nelt, nnt));
    fresh_array(vknd, neq);
    fresh_array(vkmd, neq);
    fresh_array(kcond, points);
    fresh_array(vcond, points);
    fresh_array(ktexo, nnt);
    fresh_array(kina, nnt);
    fresh_array(vcont, nnt * cont2);
    fresh_array(vcoel, std::max(nelt * cont1, ndlt));
    fresh_array(vvite, cont1);
    fresh_array(vcone, cont1);
    fresh_array(vvit, std::max(nelt * cont1, ndlt));
    fresh_array(ksre, npas1);
    ksre.fill(1);
    fresh_array(keb, 501 - 500 * isolv);
    fresh_array(kpb, 500 - 499 * isolv);
    for (auto *v : {&vaux, &vteta, &vdteta, &valph, &vdalph}) fresh_array(*v, nnt);
    fresh_array(vaux2, 2 * nnt);
    const int64_t props = int64_t{elem.ngrpe} * (int64_t{elem.ncm} + elem.nprel);
    fresh_array(tabsp, 10000 + std::max({props, ndlt, nelt * cont1}));
    stat_fac::cmp_data = 0;
    init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
    const int64_t csc = isolv * (neq + stat_fac::nnz - 1) + 1;
    fresh_array(pkp, csc);
    fresh_array(vavalm, csc);
    kimapd.deallocate();
    kimapd.allocate(std::max<int64_t>(neq, 1), 2);
}

// The storage plan: on the skyline path one block in memory or blocks on
// the work file of frigi word 1 (two block buffers).
void plan_storage() {
    matrix.nbloc = 1;
    matrix.lbloc = 1;
    if (sparse()) return;
    require_skyline_profile(kDriver);
    matrix.nbloc = 500;
    gesma1(1, 2, model::kld.view(), devo_m::keb.view(), devo_m::kpb.view(), matrix.nbloc);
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

void close_files() {
    for (int32_t *unit : {&frigi.unit1, &frigi.unit2, &frigi.unit3, &fint.unit, &chosen.storage.storage_unit})
        if (*unit != 0) ficclo(*unit);
    // The solver set-up opened the factor files when IIO is 1.
    if (sparse() && types::iio == 1)
        for (int32_t *unit : {&stofac::mfacr, &stofac::mfaci})
            if (*unit != 0) ficclo(*unit);
}

// Releases the multifrontal solver's factors.
void release_solver() {
    using namespace devo_m;
    int_sol::resou(vkgs.view(), vkgi.view(), vknd.view(), vfg.view(), model::kld.view(), reso.neq, keb.view(),
                   kpb.view(), frigi.unit1, matrix.nbloc, matrix.lbloc, matrix.nrec, -1, asse, tab_mul::vaval.view());
}

// ---------------------------------------------------------------- options

StepTables step_tables(int32_t npas1, int32_t nsetcl) {
    using namespace devo_m;
    return {.npas1 = npas1, .nchar = cchar.nchar, .ncset = nsetcl, .vtemp = vpas.view(), .vft = vft.view(),
            .kcond = kcond.view(), .vcond = vcond.view(), .ksre = ksre.view()};
}

// The groups listed, by the last place each takes in the list (0: not
// listed); numbers outside the model's groups are left out.
std::vector<int32_t> listed_groups(int32_t ng) {
    std::vector<int32_t> place(std::size_t(std::max(elem.ngrpe, 0)) + 1, 0);
    for (int32_t i = 1; i <= ng; ++i) {
        const int32_t g = devo_m::ktrav(i);
        if (g >= 1 && g <= elem.ngrpe) place[std::size_t(g)] = i;
    }
    return place;
}

// Calls visit(node, place) for every node of every element of a listed
// group, place being the group's place in the list.
template <class Visit> void for_nodes_of_listed_groups(const std::vector<int32_t> &place, Visit visit) {
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t g = model::kpgre(e);
        const int32_t i = g >= 1 && g <= elem.ngrpe ? place[std::size_t(g)] : 0;
        if (i == 0) continue;
        for (int32_t p = model::kpnte(e); p < model::kpnte(e + 1); ++p) {
            const int32_t n = model::knte(p);
            if (n >= 1 && n <= codl.nnt) visit(n, i);
        }
    }
}

// NG, the count that opens a record of group data (at most `limit`, the
// room of the tables it fills); the data file is stepped back to read the
// whole record again.
int32_t read_group_count(const RecordPlace &place, std::string_view label, int64_t limit) {
    int32_t ng = 0;
    read_values(place, label, ng);
    if (ng > limit) ervali(kRoutine, "NG", ng);
    io_backspace(esexe.data_unit);
    return ng;
}

// INA: the nodes of the elements of the groups listed release no heat.
void read_inactive_groups(const RecordPlace &place) {
    using namespace devo_m;
    const std::string_view label = "NG,(KTRAV(IG),IG=1,NG)";
    const int32_t ng = read_group_count(place, label, ktrav.size());
    int32_t again = 0;
    read_each(place, label, 1 + int64_t{std::max(ng, 0)},
              [&](int64_t i) { return i == 1 ? FRef(again) : FRef(ktrav(i - 1)); });
    for_nodes_of_listed_groups(listed_groups(ng), [](int32_t n, int32_t) { devo_m::kina(n) = 0; });
}

// Stops the run when the file just read does not hold NDLT values.
void refuse_short_file(const std::string &name, int64_t held) {
    const std::string file(trim_right(name));
    const std::string ndlt = std::to_string(codl.ndlt);
    print_message(" **** " + std::string(kRoutine) + " : le fichier " + file + " ne contient pas les " + ndlt +
                  " valeurs attendues ****");
    print_message(" **** " + std::string(kRoutine) + ": file " + file + " does not hold the " + ndlt +
                  " values expected ****");
    ervali(kRoutine, "NDLT", static_cast<int32_t>(std::min<int64_t>(held, INT32_MAX)));
}

// One record of exactly NDLT reals from the file on `unit` into v.
void read_state_record(int32_t unit, const std::string &name, FView<double> v) {
    std::vector<unsigned char> bytes;
    if (io_read_record(unit, bytes) != IO_OK) {
        ficclo(unit);
        refuse_short_file(name, 0);
    }
    if (bytes.size() != 8 * std::size_t(codl.ndlt)) {
        ficclo(unit);
        refuse_short_file(name, static_cast<int64_t>(bytes.size() / 8));
    }
    BigEndianReader in(bytes, unit);
    for (int32_t i = 1; i <= codl.ndlt; ++i) in.get_r8(v(i));
}

// INI: the initial temperatures (and with form 3 the heat released).
void read_initial_state(const RecordPlace &place) {
    using namespace devo_m;
    const int32_t ndlt = codl.ndlt;
    int32_t m3 = 0;
    read_values(place, "M3", m3);
    switch (m3) {
    case 0:
        read_array(place, "VUM(I),I=1,NDLT     (M3=0)", vum.view(), ndlt);
        return;
    case 1: {
        double vum0 = 0.0;
        read_values(place, "VUM0                (M3=1)", vum0);
        for (int32_t i = 1; i <= ndlt; ++i) vum(i) = vum0;
        return;
    }
    case 2: {
        const std::string_view label = "NG,KTRAV(I),VFG(I),I=1,NG";
        const int32_t ng = read_group_count(place, label, ndlt);
        int32_t again = 0;
        read_each(place, label, 1 + 2 * int64_t{std::max(ng, 0)}, [&](int64_t i) {
            if (i == 1) return FRef(again);
            const int64_t pair = (i - 2) / 2 + 1;
            return (i - 2) % 2 == 0 ? FRef(ktrav(pair)) : FRef(vfg(pair));
        });
        // A later pair wins at a node that two listed groups share.
        for (int32_t i = 1; i <= ndlt; ++i) vum(i) = 0.0;
        std::vector<int32_t> set_by(std::size_t(codl.nnt) + 1, 0);
        for_nodes_of_listed_groups(listed_groups(ng), [&](int32_t n, int32_t i) {
            if (i < set_by[std::size_t(n)]) return;
            set_by[std::size_t(n)] = i;
            vum(n) = vfg(i);
        });
        return;
    }
    case 3:
    case 4: {
        std::string name(kNameWidth, ' ');
        int32_t unit = 0;
        ficndo(2, 1, unit, name);
        read_state_record(unit, name, vum.view());
        if (m3 == 3)
            read_state_record(unit, name, vqm.view());
        else
            for (int32_t i = 1; i <= ndlt; ++i) vqm(i) = 0.0;
        ficclo(unit);
        return;
    }
    default:
        ervali(kRoutine, "M3", m3);
    }
}

// The defaults of the options: no heat law, every node hydrating, every
// condition set imposed at every instant with multiplier 1.
void option_defaults(const StepTables &t, int32_t mexe) {
    using namespace devo_m;
    cqab.intervals = 0;
    for (int32_t n = 1; n <= codl.nnt; ++n) {
        ktexo(n) = 2;
        kina(n) = 1;
    }
    set_condition_defaults(t);
    for (auto *v : {&vum, &vqm, &vqj}) v->fill(0.0);
    chosen = DevoOptions{};
    chosen.prints = step_prints(mexe);
}

// T0, then the NPAS1 - 1 step lengths, each positive.
void read_times(const StepTables &t) {
    read_array(kHeader, "T0,(VPAS(I),I=1,NPAS)", t.vtemp, t.npas1);
    check_start_and_step_list(TimeList{"DEVO", kRoutine, "T0,(VPAS(I),I=1,NPAS)", "VPAS(I)"}, t.vtemp, t.npas1);
}

// The option lines, until a line that opens none (left for the module
// loop), a module keyword or STOP, or the end of the file.
void read_options(const StepTables &t, int32_t &iptx) {
    const StepReader reader{"DEVO", kRoutine, chosen.prints.tables};
    for (;;) {
        std::string text;
        if (!next_option_line(text)) break;
        const std::string word = text.substr(0, 3);
        const std::string option = word + " ";
        const RecordPlace place{"DEVO", option};
        if (word == "CFT") {
            read_load_functions(reader, place, t, "VFT(J,I),J=1,NPAS1 I=1,NCHAR");
        } else if (word == "INA") {
            read_inactive_groups(place);
        } else if (word == "INI") {
            read_initial_state(place);
        } else if (word == "LIM") {
            read_condition_functions(reader, place, t, devo_m::vfg.view(), "TABLEAUX KCOND ET VCOND");
        } else if (word == "QAB") {
            esqab();
        } else if (word == "ISO") {
            esiso();
        } else if (word == "SRE") {
            read_storage_choices(place, t, chosen.storage, "KSRE(I),I=1,NPAS1");
        } else if (word == "STK") {
            open_storage_file(chosen.storage);
        } else if (word == "PTX") {
            iptx = 1;
        } else if (word == "MUL") {
            // IGND and IIO were taken by the driver's look-ahead; a MUL line
            // that ends the data file has no record.
            int32_t ignd = 0, iio = 0;
            if (data_record_follows()) read_values(place, "IGND,IIO", ignd, iio);
        } else if (word == "CPU") {
            chosen.cpu = true;
        } else if (word == "QUA") {
            chosen.quality = true;
        } else {
            io_backspace(esexe.data_unit);
            break;
        }
        afmocl(word);
    }
    wlig("e", " ");
}

} // namespace

void extexo(int32_t npas1, int32_t nsetcl, int32_t niter, double tol, double toli, int32_t &iptx) {
    iptx = 0;
    if (sparse()) int_sol::camapd(tab_mul::kjcn.view(), tab_mul::kicn.view(), reso.neq, asse, devo_m::kimapd);
    const StepTables t = step_tables(npas1, nsetcl);
    option_defaults(t, esexe.mexe);
    read_times(t);
    read_options(t, iptx);
    if (test_run()) return;
    devo_time_stepping({.npas1 = npas1, .nsetcl = nsetcl, .niter = niter, .tol = tol, .toli = toli,
                        .prints = chosen.prints, .storage = chosen.storage, .cpu = chosen.cpu,
                        .quality = chosen.quality});
}

void bldevo() {
    if (typex.value == 1) sores1("DEVO", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    // The solver choice of this module is its own; the modules after it
    // find the one they left.
    const SkylineSolverScope skyline;
    number_every_dof();
    alloc_m::motabr(model::vdimp, 1);
    solver_defaults();
    aftimo("TITMODTEXO", "DEVO", 4, 1);
    refuse_nodes_without_one_temperature();

    int32_t mexe = 0, niter = 0, npas1 = 0;
    double tol = 0.0;
    read_values(kHeader, "INDICATEUR MEXE", mexe);
    esexe.mexe = std::min(mexe, 15);
    read_values(kHeader, "NITER,TOL", niter, tol);
    // A negative tolerance could never be met: every step would be halved
    // for ever.
    if (tol < 0.0) refuse_real_value(kDriver, "TOL", tol);
    if (tol == 0.0) tol = kToli;
    read_values(kHeader, "NPAS1", npas1);
    if (npas1 < 1) ervali(kDriver, "NPAS1", npas1);
    check_step_count("DEVO", kDriver, "NPAS1", npas1);
    dtli.step = npas1 - 1;
    look_ahead_for_mul_lines("DEVO", kDriver, "IGND,IIO");
    afvali("PARAMNPAS1", npas1, 55, 11);
    afvali("NOMBRDEPAS", npas1 - 1, 55, 11);
    afflbl(2);
    const int32_t nsetcl = condition_set_rows();
    alloc_m::motabr(model::vdimp, std::max(condt.nclt_max, 1));

    try {
        // The matrices are symmetric, whatever an earlier module left.
        asse.nsym = 0;
        allocate_arrays(npas1, nsetcl);
        plan_storage();
        open_work_files();
        const int64_t blocks = matrix.nbloc == 1 ? 1 : 2;
        fresh_array(devo_m::vkgs, sparse() ? 1 : blocks * matrix.lbloc);
        fresh_array(devo_m::vkgi, 1);
        int32_t iptx = 0;
        extexo(npas1, nsetcl, niter, tol, kToli, iptx);
        fint.unit2 = 0;
        asse.nsym = 0;
        carmat(1, 1, 2, 0, 0, frigi.unit1, frigi.unit2, 0, 0, 0);
        // The condition sets and load cases stay those of the model for the
        // modules after this one, until a COND or a CHAR defines them anew.
        leave_sets_until_redefined();
        if (typex.value == 1 && iptx == 1) {
            using namespace devo_m;
            protex(model::vcorg.view(), model::knte.view(), model::kpnte.view(), model::ktype, model::kpgre.view(),
                   tabsp.view(), vteta.view(), vdteta.view(), valph.view(), vdalph.view(), ktrav.view(),
                   vaux2.view(), npas1, 1);
        }
        if (sparse()) release_solver();
    } catch (...) {
        close_files();
        devo_m::release_all();
        throw;
    }
    close_files();
    devo_m::release_all();
}

} // namespace voran
