// Module CSLI, driver and data: the numbering of every degree of freedom as
// an equation, the header records, the skyline storage plan, the work
// arrays, the time list and the options CFT, INC, INH, INU, LIM, SRE, STK.
#include "modules/csli.hpp"

#include "families/records.hpp"
#include "fe/nodal_print.hpp"
#include "fe/print_helpers.hpp"
#include "fe/records.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/records.hpp"
#include "kernel/run_files.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/model.hpp"
#include "model/numbering.hpp"
#include "model/records.hpp"
#include "modules/consolidation.hpp"
#include "modules/diffusion_services.hpp"
#include "modules/line.hpp"
#include "modules/records.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace csli_m {

// Handed to run_consolidation_module together with close_module_files. An array added to
// allocate_arrays, open_work_files or read_time_list belongs in one of these lists too, whose
// split follows the element type: real, integer, then tabsp by itself.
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

// Needs the numbering and the profile, since NDLT and NEQ set several sizes, and must run before
// open_work_files, which passes keb and kpb on, and before the options, which write into these
// arrays.
void allocate_arrays(int32_t npas1, int32_t ncond) {
    using namespace csli_m;
    using voran::fresh_array;
    // Taken as 64-bit values so that products such as 2 * m * m or nsig * nelt are not formed in
    // 32 bits.
    const int64_t ndlt = codl.ndlt, nelt = elem.nelt, nnt = codl.nnt, m = asse.ndle, nsig = cont.nsig;
    for (auto *a : {&vum, &vdum, &vfm, &vtrav}) fresh_array(*a, ndlt);
    // vfg also receives the NDIM x NNT displacements of the final state.
    fresh_array(vfg, std::max<int64_t>({npas1, ndlt, int64_t{codl.ndim} * nnt}));
    fresh_array(vft, int64_t{npas1} * cchar.nchar);
    // Without a CFT line each function keeps the value 1 at each time.
    vft.fill(1.0);
    // The set number runs fastest: set i at time j is entry i + (j - 1) * ncond. With ncond = 2,
    // set 1 at time 3 is entry 5.
    fresh_array(kcond, int64_t{ncond} * npas1);
    fresh_array(vcond, int64_t{ncond} * npas1);
    fresh_array(ksre, npas1);
    // Without an SRE line the flag of each time stays 1.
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

// For problem type 1 the tables are listed only when the first binary digit of MEXE is 1, so
// excsli must split MEXE before it reads the options.
bool echo_tables() { return typex.value != 1 || csli_m::options.mexe(1) == 1; }

void read_cft() {
    using namespace csli_m;
    const int32_t npas1 = options.npas1, nchar = cchar.nchar;
    read_array(RecordPlace{"CSLI", "CFT "}, "VFT(J,I) J=1,NPAS1 I=1,NCHAR", vft.view(), int64_t{npas1} * nchar);
    afflbl(2);
    afvali("NBRFONCCHA", nchar, 55, 11);
    afflbl(1);
    if (!echo_tables()) return;
    // Each function holds NPAS1 consecutive values: with NPAS1 = 4, function 3 starts at entry 9.
    for (int32_t i = 1; i <= nchar; ++i) print_function(i, vft.view().at(int64_t(i - 1) * npas1 + 1), npas1);
}

void read_lim() {
    using namespace csli_m;
    const RecordPlace place{"CSLI", "LIM "};
    const int32_t npas1 = options.npas1, nset = condt.nset, ncond = options.ncond;
    // Per set, its NPAS1 flags then its NPAS1 multipliers, all in one read.
    std::vector<int32_t> flags;
    std::vector<double> factors;
    const char *label = "TABLEAUX KCOND / VCOND";
    const int64_t n = 2 * int64_t{nset} * npas1;
    if (n < 1) {
        // No set: the record's line is still consumed.
        read_array(place, label, FView<double>(), 0);
    } else {
        // The integer quotient (i - 1) / npas1 numbers the runs of NPAS1 items, even runs being
        // flags and odd runs multipliers. With NPAS1 = 3, items 1 to 3 are the flags of set 1, 4
        // to 6 its multipliers, and 7 to 9 the flags of set 2. The vectors grow with the items
        // read, not with the announced count.
        const int st = lread_each(esexe.data_unit, n, [&](int64_t i) {
            return (i - 1) / npas1 % 2 == 0 ? FRef(flags.emplace_back()) : FRef(factors.emplace_back());
        });
        if (st != IO_OK) record_failed(place, label, st);
        // A '/' ends the list early: the rest stays 0.
        flags.resize(std::size_t(n / 2), 0);
        factors.resize(std::size_t(n / 2), 0.0);
    }
    for (int32_t i = 1; i <= nset; ++i)
        for (int32_t j = 1; j <= npas1; ++j) {
            // The record is ordered set by set, while kcond and vcond are ordered time by time, so
            // the copy transposes. With two sets and NPAS1 = 3, the first flag of set 2 is
            // flags[3] and goes to kcond(2).
            const std::size_t k = std::size_t(i - 1) * std::size_t(npas1) + std::size_t(j - 1);
            kcond(i + int64_t(j - 1) * ncond) = flags[k];
            vcond(i + int64_t(j - 1) * ncond) = factors[k];
        }
    afflbl(2);
    afvali("NBRFONCLIM", nset, 55, 11);
    afflbl(1);
    if (!echo_tables()) return;
    for (int32_t i = 1; i <= nset; ++i) {
        for (int32_t j = 1; j <= npas1; ++j) {
            const int64_t k = i + int64_t(j - 1) * ncond;
            // A time with flag 0 is listed as 1e33 instead of its multiplier. vfg is only scratch
            // space here, which is one reason its size is at least NPAS1.
            vfg(j) = kcond(k) == 0 ? 1e33 : vcond(k);
        }
        print_function(i, vfg.view(), npas1);
    }
}

// The heads of the nodes, node by node, into the solution.
void set_heads(const FArray<double> &heads) {
    // The input is indexed by node and vum by degree of freedom. A node without a head unknown
    // gives 0 and its value is dropped, so the list still needs a place for it.
    for (int32_t n = 1; n <= codl.nnt; ++n)
        if (const int32_t d = consolidation_head_dof(n); d != 0) csli_m::vum(d) = heads(n);
}

void read_inh() {
    using namespace csli_m;
    const RecordPlace place{"CSLI", "INH "};
    const int32_t nnt = codl.nnt;
    int32_t m3 = 0;
    read_values(place, "M3", m3);
    // 0 reads a value per node, 1 one value for all heads, 2 a value per element group, 3 a saved
    // state file. Any other M3 leaves vum as it is.
    switch (m3) {
    case 0: {
        FArray<double> heads;
        read_new_array(place, "VDUM(I),I=1,NNT", heads, nnt);
        set_heads(heads);
        break;
    }
    case 1: {
        double h = 0.0;
        read_values(place, "VUH0", h);
        for (int32_t n = 1; n <= nnt; ++n)
            if (const int32_t d = consolidation_head_dof(n); d != 0) vum(d) = h;
        break;
    }
    case 2: {
        // NG, then NG pairs (group, value), in one read.
        int32_t ng = 0;
        std::vector<int32_t> groups;
        std::vector<double> heads;
        // The length is a function because NG is itself the first item: with NG = 2 the record has
        // 5 items, groups at 2 and 4, values at 3 and 5. A negative NG counts as 0 pairs.
        const int st = lread_each_counted(
            esexe.data_unit, [&] { return 1 + 2 * int64_t{std::max(ng, 0)}; },
            [&](int64_t i) {
                if (i == 1) return FRef(ng);
                return i % 2 == 0 ? FRef(groups.emplace_back()) : FRef(heads.emplace_back());
            });
        if (st != IO_OK) record_failed(place, "KTRAV(IG),VFG(IG),IG=1,NG", st);
        // A group whose value was not read gets the head 0, which also keeps heads[k] within
        // bounds below.
        heads.resize(groups.size(), 0.0);
        // Pairs are applied in the order of the list, so a node shared by two listed groups keeps
        // the value of the later pair.
        for (std::size_t k = 0; k < groups.size(); ++k) {
            const int32_t g = groups[k];
            if (g < 1 || g > elem.ngrpe) ervali("EXCSLI", "KTRAV(IG)", g);
            for (int32_t e = 1; e <= elem.nelt; ++e) {
                if (model::kpgre(e) != g) continue;
                // The node slots of element e run from kpnte(e) up to, but not including, kpnte(e
                // + 1); a slot holding 0 is empty.
                for (int32_t p = model::kpnte(e); p < model::kpnte(e + 1); ++p)
                    if (const int32_t n = model::knte(p); n != 0)
                        if (const int32_t d = consolidation_head_dof(n); d != 0) vum(d) = heads[k];
            }
        }
        break;
    }
    case 3: {
        FArray<double> heads(std::max(nnt, 1));
        read_state_file(heads.view(), nnt, "CSLI", "INH", "EXCSLI");
        set_heads(heads);
        break;
    }
    default:
        break;
    }
}

void read_inu() {
    using namespace csli_m;
    const RecordPlace place{"CSLI", "INU "};
    const int32_t nnt = codl.nnt, ndim = codl.ndim;
    int32_t m3 = 0;
    read_values(place, "M3", m3);
    // A negative M3 leaves the displacements untouched, 0 reads them from the data, and a positive
    // value takes them from a state file.
    if (m3 < 0) return;
    const int64_t ndlu = int64_t{ndim} * nnt;
    FArray<double> values;
    if (m3 == 0) {
        read_new_array(place, "VDUM(I),I=1,NDLU", values, ndlu);
    } else {
        values.allocate(std::max<int64_t>(ndlu, 1));
        read_state_file(values.view(), ndlu, "CSLI", "INU", "EXCSLI");
    }
    for (int32_t n = 1; n <= nnt; ++n) {
        if (consolidation_head_dof(n) == 0) continue;
        // The values come NDIM per node in node order: with NDIM = 3, component 2 of node 5 is
        // value 14. In vum they go to the places that follow kdlnc(n).
        for (int32_t d = 1; d <= ndim; ++d) vum(model::kdlnc(n) + d) = values(int64_t(n - 1) * ndim + d);
    }
}

void read_sre() {
    using namespace csli_m;
    const RecordPlace place{"CSLI", "SRE "};
    read_array(place, "KSRE(I) I=1,NPAS1", ksre.view(), options.npas1);
    int32_t isrc = 0;
    read_values(place, "ISRC", isrc);
    // A negative count would give the element blocks of the results file a
    // negative width.
    if (isrc < 0) ervali("EXCSLI", "ISRC", isrc);
    // ISRC serves as a switch, but what is stored is a width: any positive value becomes the full
    // NSIG, and 0 gives no element values.
    options.isrc = isrc > 0 ? cont.nsig : 0;
}

void read_stk() {
    using namespace csli_m;
    std::string name(256, ' ');
    for (int32_t *unit : {&options.stk_heads, &options.stk_displacements}) {
        // A repeated STK line finds the unit already set, so the earlier file is closed before its
        // unit number is replaced.
        if (*unit != 0) ficclo(*unit);
        name.assign(256, ' ');
        ficndo(2, 0, *unit, name);
    }
}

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
            // The line belongs to whatever reads the data next, so it is put back before leaving.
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
    // The first entry is the initial time T0 and the others are step lengths, hence a check that
    // starts at 2. Written as !(x > 0), it also refuses a NaN.
    read_new_array(kPlace, "VTEMPS(I),I=1,NPAS1", vtemps, npas1);
    // The steps divide by their length (head scale, reuse test).
    for (int32_t j = 2; j <= npas1; ++j)
        if (!(vtemps(j) > 0.0)) refuse_real_value("EXCSLI", "DT", vtemps(j));
}

// The files the module opens for itself: the saved diagonal, the matrix
// blocks when there is more than one, the integration data.
void open_work_files() {
    fictrv(2, frigi.unit3);
    // On entry this is the largest number of blocks allowed, tied to the sizes 501 and 500 of keb
    // and kpb; gesma1 replaces it by the number used, which the tests below rely on.
    matrix.nbloc = 500;
    gesma1(1, 2, model::kld.view(), csli_m::keb.view(), csli_m::kpb.view(), matrix.nbloc);
    if (matrix.nbloc > 1) fictrv(3, frigi.unit2);
    // The division rounds down and 1 is added, so the records always cover the block: 1000 words
    // in records of 256 give 4, and an exact 512 gives 3.
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    if (fint.nrect > 0) fictrv(3, fint.unit);
    remember_units_of_this_module();
    const int64_t lbloc = matrix.lbloc;
    // A matrix in a single block stays in memory; otherwise there is room for two blocks at once.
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
    aftimo("TITMODCSLI", "CSLI", 4, 1);
    check_consolidation_dofs("BLCSLI");
    // s0 = sqrt(cock(1) / cock(2)) scales the heads.
    if (!(cock.emax > 0.0)) refuse_real_value("BLCSLI", "COCK(1)", cock.emax);
    if (!(cock.kmax > 0.0)) refuse_real_value("BLCSLI", "COCK(2)", cock.kmax);
    if (typex.value == 1) sores1("CSLI", model::kprop.view(), model::vprop.view(), model::kdlnc.view());

    close_units_of_the_previous_module();
    // The scope object lives until blcsli returns, so it spans the whole run of the module.
    const SkylineSolverScope skyline;
    // The options are kept at namespace level; without this reset a second CSLI in the same run
    // would inherit INC or the STK units of the first.
    options = Options{};
    run_consolidation_module(
        [] {
            asse.nsym = 0;
            number_every_dof();
            require_skyline_profile("BLCSLI");

            int32_t mexe = 0, npas1 = 0;
            read_values(kPlace, "INDICATEUR MEXE", mexe);
            // Only three binary digits are used later. Without the cap, 12 would lose its fourth
            // digit and give 0, 0, 1; capped to 7 it gives 1, 1, 1.
            esexe.mexe = std::min(mexe, 7);
            read_values(kPlace, "VERTIX,VERTIY,VERTIZ", verti.vertix, verti.vertiy, verti.vertiz);
            read_values(kPlace, "NPAS1", npas1);
            if (npas1 < 1) ervali("BLCSLI", "NPAS1", npas1);
            // NPAS1 counts the initial time as well: 11 entries make 10 steps.
            csli.npas = npas1 - 1;
            options.npas1 = npas1;
            // At least 1, so that kcond and vcond are not empty when there is no condition set.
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
        },
        close_module_files, release_all);
}

void excsli(int32_t npas1, int32_t ncond) {
    using namespace csli_m;
    cock.scale = 1.0;
    corgt.coupled = 1;
    // The digits come units first: MEXE = 6 gives 0, 1, 1. The two tests that follow can only
    // switch digits 2 and 3 off.
    dcbin(esexe.mexe, options.mexe.view(), 3);
    if (impr.impsol == 0) options.mexe(2) = 0;
    if (impr.impcon == 0) options.mexe(3) = 0;
    options.npas1 = npas1;
    options.ncond = ncond;
    // By default each set is active with multiplier 1. These fills must precede read_options, or
    // they would erase what LIM has read.
    kcond.fill(1);
    vcond.fill(1.0);

    if (typex.value != 1) {
        fwrite(esexe.listing_unit, "(//,10X,'T0,DT(I),I=1,NPAS :',/)");
        imprva(npas1, vtemps.view());
    }
    read_options();
    // Other problem types stop after reading and listing their data; only type 1 runs the steps.
    if (typex.value == 1) excsli_steps();
}

} // namespace voran
