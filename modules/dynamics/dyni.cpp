// Module DYNI, the driver and the option lines.
//
// Header records: MEXE, M1; NPAS1; TINI, DT.  Options: AMO (Rayleigh
// damping), CFT (load functions), INI (initial displacements and
// velocities), LIM (activity and multipliers of the condition sets), SRE
// (storage switches), STK (final-state file), RMX (extreme values), RTP
// (time histories) and MUL (the multifrontal solver, whose IGND, IIO the
// driver takes by looking ahead to the end of the data file).
//
// Every degree of freedom is numbered as an equation for the time of the
// module; the numbering of the model (the prescribed degrees of freedom of
// COND) is given back when the module ends, so that a later module works on
// the supported model.
#include "modules/dynamics/dyni.hpp"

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
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/time_lists.hpp"
#include "model/numbering.hpp"
#include "modules/dynamics/eigen_modules.hpp"
#include "modules/linear/line.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"
#include "solvers/setup.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace voran {

namespace dyni_m {

// The work arrays are namespace-wide, so nothing frees them on its own; bldyni calls this on its
// normal exit and on its exception path. An array added to dyni_m must also be added to one of
// these lists, or it keeps its storage after the module. The counter factorisations is left alone
// and can still be read afterwards.
void release_all() {
    for (auto *a : {&kloce, &kinte, &ktrav, &kcond, &ksre, &keb, &kpb}) a->deallocate();
    for (auto *a : {&vcore, &vke, &vfe, &vdle, &vint, &vui, &vvi, &vai, &vfm, &vtrav1, &vtrav2, &vft, &vcond, &vkgd,
                    &vmgd, &vcgd, &vkgs, &vmgs, &vkgi, &pkp, &pmp, &pcp, &vavalm, &vavalc, &vplas, &vcoel, &vdeel,
                    &vcont, &vcone, &vnoli, &vefc})
        a->deallocate();
    tabsp.deallocate();
    kimapd.deallocate();
}

} // namespace dyni_m

// The codes come from read_time_histories: 1 and 2 for IUST = 1 in two and three dimensions, 3 and
// 4 for IUST = 2. The result is also the stride of the history table; 0 makes record_histories
// return at once.
int32_t DyniOptions::history_components() const {
    switch (history_code) {
    case 1: return 2;
    case 2:
    case 3: return 3;
    case 4: return 6;
    default: return 0;
    }
}

namespace {

const RecordPlace kHeader{"DYNI"};
constexpr const char *kDriver = "BLDYNI";
constexpr const char *kRoutine = "EXDYNI";
constexpr std::size_t kNameWidth = 256;
// These limits match fixed tables of the execution: 20 groups in RunState::groups, and 1000 points
// x 10 nodes x 6 components = 60000 history values. Raising one here without enlarging those
// tables would let the data overrun them.
constexpr int32_t kMaxGroups = 20, kMaxHistoryPoints = 1000, kMaxHistoryNodes = 10;

// In a test run exdyni reads the options but skips the computation, so the option readers echo
// their tables whatever MEXE says.
bool test_run() { return typex.value != 1; }


struct Header {
    int32_t npas1 = 0;
    double tini = 0.0, dt = 0.0;
};

Header read_header(DyniOptions &options) {
    Header h;
    int32_t mexe = 0, m1 = 0;
    read_values(kHeader, "INDICATEURS MEXE,M1", mexe, m1);
    // Both indicators are capped from above only: 5 is kept as MEXE = 1 and M1 = 2. They go to the
    // options and also to the common record esexe.
    options.mexe = std::min(mexe, 1);
    options.m1 = std::min(m1, 2);
    esexe.mexe = options.mexe;
    esexe.more(4) = options.m1;
    read_values(kHeader, "NPAS1", h.npas1);
    read_values(kHeader, "TINI,DT", h.tini, h.dt);
    // The tables hold NPAS1 time points, and the scheme divides by DT.
    if (h.npas1 < 1) ervali(kDriver, "NPAS1", h.npas1);
    check_step_count("DYNI", kDriver, "NPAS1", h.npas1);
    // NPAS1 counts time points, the start included, so there are NPAS1 - 1 steps: 101 points make
    // 100 steps. A single point means no step at all, and exdyni then accepts DT = 0.
    check_regular_steps(TimeList{"DYNI", kDriver, "TINI,DT"}, h.tini, h.dt, h.npas1 - 1);
    return h;
}

void print_header(const Header &h) {
    afflbl(1);
    afvali("PARAMNPAS1", h.npas1, 55, 11);
    afvali("NOMBRDEPAS", h.npas1 - 1, 55, 11);
    afvalr("VTEMPSINIT", h.tini, 55, 11);
    afvalr("VALPASTEMP", h.dt, 55, 11);
    afflbl(1);
}

// Needs the final equation numbering and NPAS1, since most sizes derive from them. The option
// readers write straight into these tables, so this must run before exdyni.
void allocate_arrays(int32_t npas1, int32_t ncond) {
    using namespace dyni_m;
    const int64_t m = asse.ndle, nelt = elem.nelt, nnt = codl.nnt, ndlt = codl.ndlt, nsig = cont.nsig;
    // One row per condition set and one column per time point. The caller passes ncond as at least
    // 1, so the tables are not empty when the model has no set.
    const int64_t points = int64_t{ncond} * npas1;
    fresh_array(kloce, m);
    fresh_array(vcore, int64_t{elem.nnel} * codl.ndim);
    // The solid families clear two element matrices for the damping pass.
    fresh_array(vke, 2 * m * m);
    fresh_array(vfe, m);
    fresh_array(vdle, m);
    fresh_array(vint, pint.lpint);
    fresh_array(kinte, 2 * nelt);
    for (auto *a : {&vui, &vvi, &vai, &vfm, &vtrav1, &vtrav2, &vkgd, &vmgd, &vcgd}) fresh_array(*a, ndlt);
    fresh_array(vft, int64_t{npas1} * cchar.nchar);
    // Without option CFT each load case keeps the factor 1 at every time point.
    vft.fill(1.0);
    fresh_array(ksre, npas1);
    // Without option SRE every time point is stored.
    ksre.fill(1);
    fresh_array(kcond, points);
    fresh_array(vcond, points);
    // ktrav also takes the prescribed degrees of freedom of one condition
    // set and the node list of the result writers.
    fresh_array(ktrav, std::max({nelt, nnt, ndlt, int64_t{condt.nclt_max}}));
    // Reals kept per element: with nsig = 6 and 8 points, 12 + 32 = 44. The sum is formed in 64
    // bits and capped, because the record holds a 32-bit integer.
    pinl.value = static_cast<int32_t>(std::min<int64_t>(2 * int64_t{cont.nsig} + 4 * pint.npg_max, INT32_MAX));
    // The point count by which the toolbox addresses a point's variables.
    plas.npg = pint.npg_max;
    fresh_array(vplas, nelt * pinl.value);
    fresh_array(vcoel, nelt * nsig);
    fresh_array(vdeel, nelt * nsig);
    fresh_array(vcont, nnt * cont.ncomp);
    fresh_array(vcone, nsig);
    // The state of one element: the start-up pass reads it whole.
    fresh_array(vnoli, std::max<int64_t>(nsig, pinl.value));
    fresh_array(vefc, nsig);
    fresh_array(keb, 501);
    fresh_array(kpb, 500);
    const int64_t props = (int64_t{elem.ncm} + elem.nprel) * elem.ngrpe;
    // Single-precision buffer of the result writers. It must hold the larger of the element table
    // (nelt x nsig, for siggrp) and the nodal table (ndlt, for pargrp), as well as the property
    // table.
    fresh_array(tabsp, 10000 + std::max({nelt * nsig, ndlt, props}));
}

// The sparse arrays once the solver set-up has counted the pattern.
void allocate_sparse() {
    using namespace dyni_m;
    // This call comes first because pcp and vavalc copy the sizes it gives to pkp and vavalm: C
    // shares the pattern of K and M.
    allocate_sparse_arrays(kimapd, pkp, pmp, vavalm, vkgi);
    fresh_array(pcp, pkp.size());
    fresh_array(vavalc, vavalm.size());
}

void open_work_files() {
    fictrv(2, frigi.unit3);
    // Integer division plus one, so a partial record is covered: 1000 words in records of 512 give
    // 2. An exact multiple gets one record more, 1024 words giving 3.
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    fint.unit = 0;
    // With no element type there is nothing to hold, and the unit stays 0.
    if (fint.nrect != 0) fictrv(3, fint.unit);
    fictrv(3, frigi.unit1);
    fictrv(3, fmasse.unit);
    fictrv(3, famort.unit);
    fictrv(3, frigi.unit2);
}

void close_work_files() {
    for (int32_t *unit : {&frigi.unit3, &fint.unit, &frigi.unit1, &fmasse.unit, &famort.unit, &frigi.unit2})
        close_work_unit(*unit);
}

// ---- Option lines

// The file named on the next record of an option whose M2 is 1 or more:
// its records, one at a time.
class OptionFile {
  public:
    // Construction consumes the record that names the file, so the object may be created only once
    // M2 has been read. The destructor closes the unit, also when an exception passes, and copying
    // is deleted so that one object owns it.
    OptionFile() : name_(kNameWidth, ' ') { ficndo(2, 1, unit_, name_); }
    ~OptionFile() { close_work_unit(unit_); }
    OptionFile(const OptionFile &) = delete;
    OptionFile &operator=(const OptionFile &) = delete;
    // The next record; a file too short stops the run.
    BigEndianReader next() {
        // Each call refills bytes_, so finish with one record before asking for the next.
        if (io_read_record(unit_, bytes_) != IO_OK) short_file();
        return BigEndianReader(bytes_, unit_);
    }
    void short_file() const {
        const std::string file(trim_right(name_));
        print_message(" **** EXDYNI : le fichier " + file + " est trop court ****");
        print_message(" **** EXDYNI: file " + file + " is too short ****");
        gsterr(kRoutine, 9999, 1);
    }

  private:
    std::string name_;
    int32_t unit_ = 0;
    std::vector<unsigned char> bytes_;
};

// Takes n big-endian 8-byte reals from a single record. A table split over several records fails
// as too short; values beyond n are ignored.
void read_reals(OptionFile &file, FView<double> v, int64_t n) {
    BigEndianReader r = file.next();
    for (int64_t i = 1; i <= n; ++i)
        if (!r.get_r8(v(i))) file.short_file();
}

// M2 below 1, negative values included, means the tables follow in the data file; 1 or more means
// they are in a file named on the next record.
int32_t read_m2(const RecordPlace &place) {
    int32_t m2 = 0;
    read_values(place, "M2", m2);
    return m2;
}

void print_function(int32_t number, int32_t npas1, FView<double> values) {
    afnume("FONCTION", number, 11, 1, 0, 1, " ");
    imprva(npas1, values);
}

void read_damping(const RecordPlace &place, DyniOptions &o) {
    read_values(place, "COEFF AMORTISST AMK, AMM", o.amk, o.amm);
    // Rayleigh damping dissipates: a negative coefficient feeds energy in.
    check_datum_range(kRoutine, "DYNI AMO", "AMK", o.amk, at_least(0.0));
    check_datum_range(kRoutine, "DYNI AMO", "AMM", o.amm, at_least(0.0));
    o.rayleigh = true;
    // This switch makes the execution form C and use it in the steps. The flag rayleigh alone
    // would do nothing, because assemble_matrices returns before testing it when damping is off.
    dynii.damping = 1;
    afflbl(1);
    afvalr("COEFRAYRIG", o.amk, 55, 11);
    afvalr("COEFRAYMAS", o.amm, 55, 11);
    afflbl(1);
}

void read_load_functions(const RecordPlace &place, int32_t npas1, const DyniOptions &o) {
    using namespace dyni_m;
    const int32_t nchar = cchar.nchar;
    const int64_t n = int64_t{npas1} * nchar;
    if (read_m2(place) < 1) {
        read_array(place, "VFT(J,I) J=1,NPAS1 I=1,NCHAR", vft.view(), n);
    } else {
        OptionFile file;
        read_reals(file, vft.view(), n);
    }
    afflbl(1);
    afvali("NBRFONCCHA", nchar, 55, 11);
    afflbl(1);
    if (o.mexe != 1 && !test_run()) return;
    // The table holds one run of NPAS1 values per load case: with NPAS1 = 5, case 3 starts at word
    // 11.
    for (int32_t i = 1; i <= nchar; ++i) print_function(i, npas1, vft.view().at(int64_t{i - 1} * npas1 + 1));
}

void read_initial_conditions(const RecordPlace &place, DyniOptions &o) {
    using namespace dyni_m;
    const int32_t ndlt = codl.ndlt;
    if (read_m2(place) < 1) {
        read_array(place, "VUI(I) I=1,NDLT", vui.view(), ndlt);
        read_array(place, "VVI(I) I=1,NDLT", vvi.view(), ndlt);
    } else {
        OptionFile file;
        // Displacements and velocities are two separate records, in this order. The final-state
        // file of option STK is written with the same two records, so it can start a later run on
        // the same numbering.
        read_reals(file, vui.view(), ndlt);
        read_reals(file, vvi.view(), ndlt);
    }
    // start_state subtracts K u from the loads only when this flag is set.
    o.initial = true;
    if (!test_run()) return;
    aftitr("CONDINITIA", 51, 4, "-");
    FArray<double> none(1);
    aftitr("VECDEPLACE", 11, 2, " ");
    prsol(model::kdlnc.view(), none.view(), model::kneq.view(), vui.view(), model::kimso.view(), ktrav.view());
    aftitr("VECVITESSE", 11, 2, " ");
    prsol(model::kdlnc.view(), none.view(), model::kneq.view(), vvi.view(), model::kimso.view(), ktrav.view());
}

// For each set j: KCOND(j, 1..NPAS1) then VCOND(j, 1..NPAS1).
void read_condition_functions(const RecordPlace &place, int32_t npas1, int32_t ncond, const DyniOptions &o) {
    const FView<int32_t> kcond = dyni_m::kcond.view();
    const FView<double> vcond = dyni_m::vcond.view();
    const int32_t nset = condt.nset;
    // Maps the running index of the data to its table entry, as each set gives all its activities
    // before its multipliers. With NPAS1 = 4, item 14 has j = 13 / 8 + 1 = 2 and r = 13 % 8 = 5,
    // hence vcond(2, 2). The last argument, ncond, is the leading dimension of both tables.
    auto target = [&](int64_t i) -> FRef {
        const int32_t j = static_cast<int32_t>((i - 1) / (2 * npas1)) + 1;
        const int32_t r = static_cast<int32_t>((i - 1) % (2 * npas1));
        return r < npas1 ? FRef(kcond(j, r + 1, ncond)) : FRef(vcond(j, r - npas1 + 1, ncond));
    };
    const int64_t n = int64_t{nset} * 2 * npas1;
    if (read_m2(place) < 1) {
        read_each(place, "TABLEAUX KCOND ET VCOND", n, target);
    } else {
        OptionFile file;
        // All sets lie in one record that alternates 4-byte integers and 8-byte reals. The reads
        // must therefore follow the order of the data exactly, since each one moves the position
        // by its own width.
        BigEndianReader r = file.next();
        for (int64_t i = 1; i <= n; ++i) {
            const int32_t row = static_cast<int32_t>((i - 1) % (2 * npas1));
            const int32_t j = static_cast<int32_t>((i - 1) / (2 * npas1)) + 1;
            const bool read = row < npas1 ? r.get_i4(kcond(j, row + 1, ncond))
                                          : r.get_r8(vcond(j, row - npas1 + 1, ncond));
            if (!read) file.short_file();
        }
    }
    afflbl(3);
    afvali("NBRFONCDEP", nset, 55, 11);
    afflbl(1);
    if (o.mexe != 1 && !test_run()) return;
    FArray<double> w(std::max(npas1, 1));
    for (int32_t j = 1; j <= nset; ++j) {
        // The value 1e33 marks, in the printed copy only, the points where the set is inactive;
        // vcond keeps what was read.
        for (int32_t k = 1; k <= npas1; ++k) w(k) = kcond(j, k, ncond) == 0 ? 1e33 : vcond(j, k, ncond);
        print_function(j, npas1, w.view());
    }
}

void read_storage_choices(const RecordPlace &place, int32_t npas1, DyniOptions &o) {
    // Entry k governs time point k, that is step k - 1; a positive value stores it.
    read_array(place, "KSRE(I) I=1,NPAS1", dyni_m::ksre.view(), npas1);
    read_values(place, "ISRC", o.isrc);
    // A code outside 1 to 3 is not an error: it turns the element results off and skips the title.
    if (o.isrc < 1 || o.isrc > 3) {
        o.isrc = 0;
        return;
    }
    afflbl(3);
    aftitr(o.isrc == 1 ? "STOCONTRES" : "STODEFRES", 11, 3, " ");
    afflbl(1);
}

void open_final_state_file(DyniOptions &o) {
    // A second STK line replaces the first, whose unit is closed here so that it is not lost. The
    // open unit then belongs to the options, and bldyni closes it.
    close_work_unit(o.stk_unit);
    std::string name(kNameWidth, ' ');
    ficndo(2, 3, o.stk_unit, name);
}

// A count read from the data, within 0..limit (the table's size).
int32_t read_count(const RecordPlace &place, std::string_view label, std::string_view table, int32_t limit) {
    int32_t n = 0;
    read_values(place, label, n);
    // Both bounds are tested before the caller uses the count as a length. Zero is accepted and
    // gives an empty list.
    if (n > limit) ertblo(kRoutine, table, n, limit);
    if (n < 0) ervali(kRoutine, label, n);
    return n;
}

// Moves the values from an array counted from 1 to a vector counted from 0, replacing what an
// earlier line of the same option left.
void read_list(const RecordPlace &place, std::string_view label, std::vector<int32_t> &list, int32_t n) {
    FArray<int32_t> values;
    read_new_array(place, label, values, n);
    list.assign(static_cast<std::size_t>(n), 0);
    for (int32_t i = 1; i <= n; ++i) list[static_cast<std::size_t>(i - 1)] = values(i);
}

void read_extremes(const RecordPlace &place, DyniOptions &o) {
    read_values(place, "IUMX ICMX", o.iumx, o.icmx);
    const int32_t n = read_count(place, "NGCRP", "KGRMX", kMaxGroups);
    read_list(place, "KGRMX(I) I=1,NGCRP", o.kgrmx, n);
    for (int32_t g : o.kgrmx)
        if (g < 1 || g > elem.ngrpe) ervali(kRoutine, "KGRMX", g);
}

void read_time_histories(const RecordPlace &place, int32_t npas1, DyniOptions &o) {
    const int32_t nprst = read_count(place, "NPRST", "KPRST", kMaxHistoryPoints);
    // A count of NPAS1 or more selects every step, and then no KPRST record is read: NPAS1 = 5
    // with NPRST = 5 gives 0, 1, 2, 3, 4. Listed values are step numbers too, 0 being the start
    // state. The full list also stays within 1000 points, as NPAS1 is at most NPRST here.
    if (nprst < npas1) {
        read_list(place, "KPRST(I) I=1,NPRST", o.kprst, nprst);
    } else {
        o.kprst.resize(static_cast<std::size_t>(npas1));
        for (int32_t i = 1; i <= npas1; ++i) o.kprst[static_cast<std::size_t>(i - 1)] = i - 1;
    }
    const int32_t nnrst = read_count(place, "NNRST", "KNRST", kMaxHistoryNodes);
    read_list(place, "KNRST(I) I=1,NNRST", o.knrst, nnrst);
    // The node numbers must be checked before the loop below uses them, and their successors, as
    // indices into kdlnc.
    for (int32_t q : o.knrst)
        if (q < 1 || q > codl.nnt) ervali(kRoutine, "KNRST", q);
    int32_t iust = 0, icst = 0;
    read_values(place, "IUST, ICST", iust, icst);

    // The fewest degrees of freedom of a listed node, at most 100.
    int32_t n = 100;
    // Consecutive entries of kdlnc differ by the node's number of degrees of freedom: 12 and 18
    // give 6.
    for (int32_t q : o.knrst) n = std::min(n, model::kdlnc(q + 1) - model::kdlnc(q));
    const int32_t ndim = codl.ndim;
    o.history_code = 0;
    // Any IUST other than 1 or 2 leaves the code at 0. No degree-of-freedom check is made for IUST
    // = 1; record_histories writes zeros for components a node lacks.
    if (iust == 1) o.history_code = ndim == 2 ? 1 : 2;
    // Rotations are asked for as well, so the poorest listed node must have exactly 3 degrees of
    // freedom in two dimensions or 6 in three. Richer nodes may stand beside it. An empty list
    // keeps n = 100 and is refused.
    if (iust == 2) {
        const int32_t wanted = ndim == 2 ? 3 : 6;
        if (n != wanted) {
            const int screen = eclav.screen;
            fwrite(screen, "(A)", "");
            fwrite(screen, "(1X,A,A)", "Data ERROR : ", "incoherent list of nodes for IUST=2");
            fwrite(screen, "(14X,A)", "---> Program will STOP");
            fwrite(screen, "(A)", "");
            ervali(kRoutine, "IUST", iust);
        }
        o.history_code = ndim == 2 ? 3 : 4;
    }
}

} // namespace

void read_dyni_options(int32_t npas1, int32_t ncond, DyniOptions &options) {
    using namespace dyni_m;
    const int64_t points = int64_t{ncond} * npas1;
    // Without option LIM every set is active at every time point with multiplier 1.
    for (int64_t i = 1; i <= points; ++i) {
        kcond(i) = 1;
        vcond(i) = 1.0;
    }
    std::string text;
    while (next_option_line(text)) {
        const std::string word = text.substr(0, 3);
        const std::string name = word + " ";
        const RecordPlace place{"DYNI", name};
        if (word == "AMO") {
            read_damping(place, options);
        } else if (word == "CFT") {
            read_load_functions(place, npas1, options);
        } else if (word == "INI") {
            read_initial_conditions(place, options);
        } else if (word == "LIM") {
            read_condition_functions(place, npas1, ncond, options);
        } else if (word == "SRE") {
            read_storage_choices(place, npas1, options);
        } else if (word == "STK") {
            open_final_state_file(options);
        } else if (word == "RMX") {
            read_extremes(place, options);
        } else if (word == "RTP") {
            read_time_histories(place, npas1, options);
        } else if (word == "MUL") {
            // The driver took IGND and IIO when it looked ahead.
            int32_t ignd = 0, iio = 0;
            // The record is read only to move past it; both values are dropped, since the solver
            // was chosen before the arrays were allocated.
            read_values(place, "IGND,IIO", ignd, iio);
        } else {
            // The line has already been consumed when its word proves not to be an option, so it
            // is put back for the module loop.
            io_backspace(esexe.data_unit);
            return;
        }
        afmocl(word);
    }
}

void bldyni() {
    // Scope objects undo the numbering and solver choices on every exit, exceptions included. The
    // numbering is declared first and so is restored last.
    const ModelNumberingScope numbering;
    // The skyline storage unless a MUL line follows (look_ahead_for_mul).
    const SkylineSolverScope solver;
    close_units_of_the_previous_module();
    asse.nsym = 0;
    // Must precede every allocation, as the vectors are sized by the number of equations.
    number_every_dof();
    require_skyline_profile(kDriver);
    // The prescribed values of a condition set are read into vdimp by the
    // penalty routine.
    alloc_m::motabr(model::vdimp, std::max(condt.nclt_max, 1));

    DyniOptions options;
    const Header h = read_header(options);
    aftimo("TITMODDYNI", "DYNI", 4, 1);
    // The solver choice decides between skyline and sparse storage, so it must be known before the
    // solver is initialised and the matrices are allocated.
    look_ahead_for_mul_lines("DYNI", kDriver);
    dynii.nsteps = h.npas1 - 1;
    dynir.t0 = dynir.time = h.tini;
    dynir.dt = h.dt;
    print_header(h);
    const int32_t ncond = std::max(condt.nset, 1);

    try {
        // The order matters: the solver set-up counts the pattern that sizes the sparse arrays,
        // and the block plan works on keb and kpb, allocated in the first call.
        allocate_arrays(h.npas1, ncond);
        init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
        allocate_sparse();
        plan_two_matrices(dyni_m::keb.view(), dyni_m::kpb.view());
        allocate_triangles(dyni_m::vkgs, dyni_m::vmgs);
        open_work_files();

        exdyni(h.npas1, ncond, options);

        fint.unit2 = 0;
        // Without damping the assembly of C is skipped and this file holds no matrix, so it is
        // closed ahead of the others.
        if (dynii.damping == 0) close_work_unit(famort.unit);
        carmat(2, 2, 4, 0, 0, frigi.unit1, frigi.unit2, 0, fmasse.unit, famort.unit);
        close_factor_files();
    } catch (...) {
        // The final-state unit and the namespace-wide arrays have no destructor to release them
        // here, so this is done by hand before the exception goes on.
        close_work_unit(options.stk_unit);
        dyni_m::release_all();
        throw;
    }
    close_work_unit(options.stk_unit);
    close_work_files();
    dyni_m::release_all();
}

} // namespace voran
