// Modules ALKA and RGIB: the drivers blalka and blrgib (header records,
// solver look-ahead, work arrays, storage plan and work files), the option
// readers lealka and lergib, and the entry of the execution routines up to
// the TEST return.  The two modules differ only where the Variant says.
#include "modules/concrete/swelling/swelling.hpp"

#include "fe/element_helpers.hpp"
#include "fe/print_helpers.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "laws/concrete/swelling_concrete.hpp"
#include "model/data_records.hpp"
#include "model/numbering.hpp"
#include "model/time_lists.hpp"
#include "modules/linear/line.hpp"
#include "modules/nonlinear/nonlinear.hpp"
#include "output/nonlinear_outputs.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"
#include "solvers/setup.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

// Frees the work arrays of one module. run_driver calls it on the normal way out and after an
// exception, so an array added to allocate_arrays must be added here too or it stays allocated
// after the module.
void SwellingWork::release() {
    for (auto *a : {&kloce, &kinte, &kcl1, &ktrav, &keb, &kpb, &kdlnc1, &ktrv1, &kiter, &ksre, &kpas1, &kpoin,
                    &kpoin1, &kpoin2})
        a->deallocate();
    for (auto *a : {&vcore, &vke, &vfe, &vdle, &vint, &vfg, &vfm, &vflim, &vdim1, &vdim2, &vdimj, &vum, &vdu, &vteta,
                    &vdteta, &valph, &vdalph, &tpote, &tglob, &tglobs, &valpg, &vnoli, &vdcth, &vkgd, &vcoel, &vcone,
                    &vft, &vct, &vuj, &vpj, &vres, &vplas, &vconv, &vycg, &vtim, &vauxv, &vhum, &vavan, &dvhum, &vkgs})
        a->deallocate();
    tabsp.deallocate();
}

namespace {

// Length of the blank buffer handed to the file-opening routines for the name; messages trim the
// trailing blanks before printing it.
constexpr std::size_t kNameWidth = 256;

// What tells RGIB from ALKA.
struct Variant {
    // Selects the branches that are not mere wording: the extra arrays of RGIB, its options TXO
    // and PTX, the layout of its listing and its place for the kinetic constants.
    bool rgib;
    const char *keyword, *driver, *routine;
    int32_t mode; // the alkrgi value of the module
    const char *mul, *vft, *sss, *vum, *vct, *ksre, *vtim, *m0, *kpas, *dhy_in, *dhy_pairs;
};

const Variant kAlka{false, "ALKA", "BLALKA", "LEALKA", 1, "IGND, IIO", "TABLEAU VFT", "SSSS", "VECTEUR VUM",
                    "TABLEAU VCT", "VECTEUR KSRE", "VECTEUR VTIM", "INDICATEUR M0", "VECTEUR KPAS",
                    "INDICATEURS I,N", "VECTEURS VYX, VYY"};
const Variant kRgib{true, "RGIB", "BLRGIB", "LERGIB", 2, "IGND,IIO", "VFT(J,I),J=1,NPAS1 I=1,NCHAR",
                    "SSSS,J=1,NPAS1", "VUM(I),I=1,NDLT", "VCT(J,I),J=1,NPAS1 I=1,NCOND", "KSRE(I),I=1,NPAS1",
                    "VTIM(J),J=1,NPAS1", "M0", "KPAS(I),I=1,NPAS1", "IYOU,NYOU", "VYOUX(I),VYOUY(I)"};

// Skyline storage is used when isolv is 0. The answer is valid only after the look-ahead in
// run_driver, which resets isolv to 0 first; array sizes, storage plan and file closing all depend
// on it.
bool sparse() { return types::isolv != 0; }
bool test_run() { return typex.value != 1; }

// The work objects outlive a module run, so an array is dropped before it is sized again. At least
// one entry is allocated, so that a count of zero still gives an array with storage, and the
// contents are set to a known value.
template <class T> void fresh(FArray<T> &a, int64_t n, T value = T{}) {
    a.deallocate();
    a.allocate(std::max<int64_t>(n, 1));
    a.fill(value);
}

// The product is formed in 64 bits, since components per element times elements can pass the
// 32-bit range on a large mesh.
int64_t ncomp() { return int64_t{cont.nsig} * elem.nelt; }

// With groups of model 107, they were read in the mode of the last ALKA or
// RGIB line of the file: the other module would take their slots wrongly.
void refuse_other_mode(const Variant &v) {
    int32_t n107 = 0, nvisc = 0;
    cal107(model::kprop.view(), n107, nvisc);
    if (n107 == 0 || alkrgi.value == v.mode) return;
    const char *other = v.rgib ? "ALKA" : "RGIB";
    wlig("l+e", " ");
    wlig("l+e", std::string(" **** Le modele 107 a ete lu pour le module ") + other + ", pas pour le module " +
                    v.keyword + " ****");
    wlig("l+e", std::string(" **** Model 107 was read for module ") + other + ", not for module " + v.keyword +
                    " ****");
    gsterr(v.driver, 9999, 1);
}

// Sizes the work arrays from the model records and the number of steps. The sparse choice must be
// known already, and pinl.value is set here on the way because vplas below and the INI reader both
// use it. Arrays that a case does not need are released, not left from an earlier run.
void allocate_arrays(const Variant &v, SwellingWork &w, int32_t npas1) {
    const int64_t m = asse.ndle, nelt = elem.nelt, nnt = codl.nnt, ndlt = codl.ndlt, ndim = codl.ndim;
    const int64_t nclt = cond.nclt, nc = ncomp(), npg = pint.npg_max, np = std::max(npas1, 0);
    // vflim and ktrav are sized for the largest of these counts, so one array can serve loops over
    // elements, degrees of freedom, prescribed values or nodes.
    const int64_t big = std::max({nelt, ndlt, nclt, nnt});
    fresh(w.kloce, m);
    fresh(w.vcore, ndim * elem.nnel);
    fresh(w.vke, m * m);
    fresh(w.vfe, m);
    fresh(w.vdle, m);
    fresh(w.vint, int64_t{pint.lpint});
    fresh(w.kinte, 2 * nelt);
    fresh(w.vfg, ndlt);
    fresh(w.vfm, 2 * ndlt);
    fresh(w.vflim, big);
    for (auto *a : {&w.vdim1, &w.vdim2, &w.vdimj}) fresh(*a, nclt);
    fresh(w.kcl1, ndlt);
    fresh(w.vum, ndlt);
    // Each solve fills NDLT values, the step results (NDIM + 1) per node.
    fresh(w.vdu, std::max(ndlt, nnt * (ndim + 1)));
    fresh(w.vteta, nnt);
    fresh(w.vdteta, nnt);
    fresh(w.valph, 3 * nnt);
    fresh(w.vdalph, nnt);
    if (v.rgib) {
        fresh(w.tpote, nnt);
        fresh(w.tglob, nc);
        fresh(w.tglobs, nnt);
    }
    fresh(w.valpg, npg * nelt);
    // Words of state kept per element, the stride of vplas. With nsig = 16 and npg = 4 this is 64
    // + 20 = 84, so 10 elements need 840 entries.
    pinl.value = 4 * cont.nsig + 5 * plas.npg;
    fresh(w.vnoli, 4 * int64_t{cont.nsig} + 3 * npg * ndim);
    fresh(w.vdcth, 3 * nc);
    fresh(w.ktrav, big);
    fresh(w.vkgd, int64_t{reso.neq});
    fresh(w.vcoel, 2 * nc);
    fresh(w.vcone, 2 * int64_t{cont.nsig});
    // The skyline block tables are sized for the 500 blocks that plan_storage enters in
    // matrix.nbloc before gesma1 takes them. Sparse storage needs only placeholders of one entry.
    fresh(w.keb, sparse() ? 1 : 501);
    fresh(w.kpb, sparse() ? 1 : 500);
    fresh(w.kdlnc1, nnt + 1);
    fresh(w.ktrv1, nnt);
    w.vft.deallocate();
    // One column of npas1 factors per load. The start value 1 means that without a CFT option the
    // loads apply unscaled at every step; vct below does the same for prescribed values without
    // LIM.
    if (cchar.nchar > 0) fresh(w.vft, np * cchar.nchar, 1.0);
    w.vct.deallocate();
    if (cond.nclnz != 0) fresh(w.vct, np * condt.nset, 1.0);
    fresh(w.vuj, ndlt);
    fresh(w.vpj, ndlt);
    fresh(w.vres, 2 * ndlt);
    fresh(w.vplas, nelt * pinl.value);
    fresh(w.vconv, 3 * np);
    fresh(w.kiter, np);
    fresh(w.ksre, np, 1);
    w.vycg.deallocate();
    // Section coordinates exist in 2D only. efn keeps y in the first half and x in the second:
    // with npg = 4 and nelt = 10, point 2 of element 3 has y at 10 and x at 50.
    if (ndim == 2) fresh(w.vycg, 2 * npg * nelt);
    fresh(w.vtim, np);
    fresh(w.kpas1, np);
    fresh(w.vauxv, 2 * nnt);
    fresh(w.kpoin, nnt);
    fresh(w.vhum, nnt);
    if (v.rgib) fresh(w.kpoin1, nnt);
    fresh(w.kpoin2, nnt);
    fresh(w.vavan, 2 * nnt);
    fresh(w.dvhum, nnt);
    const int64_t props = int64_t{elem.ngrpe} * (int64_t{elem.ncm} + elem.nprel);
    // The step results write (NDIM + 1) values per node through it too.
    fresh(w.tabsp, 10000 + std::max({props, nc, ndlt, (ndim + 1) * nnt}));
}

// Sets up the solver storage and the scratch files. It must follow allocate_arrays, as gesma1
// works on keb and kpb, and it sizes vkgs itself because the block length is not known before.
void plan_storage(const Variant &v, SwellingWork &w) {
    // The upper limit on entry. The tests on nbloc below use the count as it stands after the
    // solver set-up and gesma1, where 1 means that the matrix fits in one block.
    matrix.nbloc = 500;
    asse.nsym = 0;
    stat_fac::cmp_data = 0;
    init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
    if (!sparse()) {
        require_skyline_profile(v.driver);
        gesma1(1, 2, model::kld.view(), w.keb.view(), w.kpb.view(), matrix.nbloc);
    }
    // A unit number of 0 means that no file is open. It is cleared before the choice so that
    // close_files can tell whether a file was opened; only a skyline matrix of several blocks
    // needs this one.
    frigi.unit2 = 0;
    if (matrix.nbloc > 1 && !sparse()) fictrv(3, frigi.unit2);
    // Records per element type for the integration data: the integer division plus one covers a
    // partly filled last record. With lpint = 1000 and ndir = 256 it gives 3 + 1 = 4. Without
    // element types nrect is 0 and no file is opened.
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    fint.unit = 0;
    if (fint.nrect != 0) fictrv(3, fint.unit);
    // A matrix in one block is held whole; with several blocks there is room for two at a time,
    // the least that lets one block be worked on against another.
    const int64_t k = matrix.nbloc == 1 ? 1 : 2;
    fresh(w.vkgs, sparse() ? 1 : k * matrix.lbloc);
}

// Closes whatever the run has opened so far. Options that were not given leave their unit at 0 and
// are skipped, so the same routine serves a complete run and one that stopped in the middle of the
// options.
void close_files(SwellingOptions &o) {
    for (int32_t *unit : {&frigi.unit2, &fint.unit, &o.tmq_unit, &o.hdq_unit, &o.stk_unit, &o.stu_unit})
        if (*unit != 0) ficclo(*unit);
    // The solver set-up opened the factor files when IIO is 1.
    if (sparse() && types::iio == 1)
        for (int32_t *unit : {&stofac::mfacr, &stofac::mfaci})
            if (*unit != 0) ficclo(*unit);
    if (o.source != 0)
        for (int32_t i = 1; i <= std::min(o.icoul, 10); ++i)
            if (caltex.words(i) != 0) ficclo(caltex.words(i));
}

// The options in force, kept at file level because exalka and exrgib take only the step count,
// while run_driver needs the units opened by the option readers to close them, even after an
// exception.
SwellingOptions chosen;

// Runs one module from its header line to the release of its arrays. The order matters: solver
// defaults, header values, look-ahead for MUL, allocation, storage plan, then options and
// execution, since each stage uses sizes or choices made by the one before.
void run_driver(const Variant &v, SwellingWork &w) {
    aftimo("TITMODALKA", v.keyword, 4, 1);
    // Defaults for a data file without a MUL line. They must be set before the look-ahead, which
    // may replace them, and they also remove the choice left by an earlier module.
    types::isolv = 0;
    types::ignd = 1;
    types::iio = 0;
    stat_fac::aff_iter = 0;
    stat_fac::stop_voran = 0;
    stat_temps::tass = stat_temps::tsym = stat_temps::tfac = stat_temps::titer = 0.0f;
    stat_fac::cmp_data = 0;
    refuse_other_mode(v);
    const RecordPlace header{v.keyword};
    read_values(header, "INDICATEUR MEXE", esexe.mexe);
    int32_t npas1 = 0;
    read_values(header, "NPAS1", npas1);
    // The step count sizes the tables per step and is the length of several option lists, so a
    // value below 1 is refused before anything is allocated.
    if (npas1 < 1) ervali(v.driver, "NPAS1", npas1);
    check_step_count(v.keyword, v.driver, "NPAS1", npas1);
    // From the line after the header to the end of the file; the file then
    // stands again after the header, where the options start.
    look_ahead_for_mul_lines(v.keyword, v.driver, v.mul);
    bdatnl();
    chosen = SwellingOptions{};
    // From here on arrays and files may exist, so any exception closes and frees them before it is
    // passed on unchanged. chosen was reset just above, so units of an earlier run are not closed
    // again.
    try {
        allocate_arrays(v, w, npas1);
        plan_storage(v, w);
        if (v.rgib)
            exrgib(npas1);
        else
            exalka(npas1);
        fint.unit2 = 0;
        asse.nsym = 0;
        carmat(1, 1, 2, 0, 0, frigi.unit2, frigi.unit2, 0, 0, 0);
    } catch (...) {
        close_files(chosen);
        w.release();
        throw;
    }
    close_files(chosen);
    w.release();
}

// ---------------------------------------------------------------- options

struct Reader {
    // What the option readers share: the module's wording, its arrays, the step count and the
    // options being filled. It holds references, so it must not outlive the call of read_options
    // that builds it.
    const Variant &v;
    SwellingWork &w;
    int32_t npas1;
    SwellingOptions &o;
    // Set by INU. A later INI then still reads the displacement record of its file but drops it,
    // so the values of INU win.
    bool inu_given = false;
};

// Tables are echoed when MEXE is positive, and always in a test run, where the listing is the only
// result.
bool echo() { return esexe.mexe > 0 || test_run(); }

void print_rgib_head(std::string_view what, int32_t count) {
    // The text goes inside a quoted item of the format, so it must not contain an apostrophe.
    fwrite(esexe.listing_unit, "(/,10X,'Donnee de',I3,' Fonction(s) de " + std::string(what) + "',/,10X,38('-'))",
           count);
}

void print_columns(const Reader &r, FView<double> table, int32_t count) {
    for (int32_t k = 1; k <= count; ++k) {
        if (r.v.rgib)
            fwrite(esexe.listing_unit, "(/,10X,'FONCTION  NO:',I4,/,10X,'-------------')", k);
        else
            afnume("FONCTION", k, 11, 1, 0, 1, " ");
        // Columns follow one another without gaps: with npas1 = 5, column 3 starts at entry 11.
        imprva(r.npas1, table.at(int64_t(k - 1) * r.npas1 + 1));
    }
}

// CFT (loads, vft) and LIM (prescribed values, vct): a table of NPAS1
// values per column, or NPAS1 values dropped when the model has none.
void read_multipliers(Reader &r, const RecordPlace &place, bool loads) {
    const int32_t count = loads ? cchar.nchar : condt.nset;
    const bool has = loads ? cchar.nchar >= 1 : cond.nclnz >= 1;
    if (!has) {
        // The option line is legal in a model without loads or prescribed values, but the values
        // still have to be read off the data file, or the next option would be looked for among
        // them.
        std::vector<double> dropped(std::size_t(std::max(r.npas1, 1)));
        read_each(place, r.v.sss, r.npas1, [&](int64_t i) { return FRef(dropped[std::size_t(i - 1)]); });
        return;
    }
    FArray<double> &table = loads ? r.w.vft : r.w.vct;
    read_array(place, loads ? r.v.vft : r.v.vct, table.view(), int64_t{r.npas1} * count);
    if (!echo()) return;
    if (r.v.rgib) {
        print_rgib_head(loads ? "Chargement" : "Conditions L.", count);
    } else {
        afflbl(loads ? 1 : 3);
        afvali(loads ? "NBRFONCCHA" : "NBRFONCDEP", count, 55, 11);
        afflbl(1);
    }
    print_columns(r, table.view(), count);
}

// Stops when a file of the initial state does not hold what the model needs.
[[noreturn]] void refuse_file(const Reader &r, const std::string &name, std::string_view what, int64_t held) {
    // Used for records of the wrong length as well as for unreadable ones. The count found is cut
    // to the 32-bit range for ervali, which must not return here, as the function is declared so.
    const std::string file(trim_right(name));
    print_message(" **** " + std::string(r.v.routine) + " : le fichier " + file + " ne contient pas les valeurs " +
                  std::string(what) + " attendues ****");
    print_message(" **** " + std::string(r.v.routine) + ": file " + file + " does not hold the " + std::string(what) +
                  " values expected ****");
    ervali(r.v.routine, what, static_cast<int32_t>(std::min<int64_t>(held, INT32_MAX)));
}

// One unformatted record of exactly n reals; checked before any value is
// stored.
void read_reals(const Reader &r, int32_t &unit, const std::string &name, std::string_view what, FView<double> a,
                int64_t n) {
    std::vector<unsigned char> bytes;
    // The record must have exactly 8 n bytes; a longer one is refused like a shorter one, since it
    // belongs to another model. The unit is closed before the refusal, because INI and INU units
    // are not among those that close_files handles. Values are stored big-endian.
    const bool ok = io_read_record(unit, bytes) == IO_OK;
    if (!ok || bytes.size() != 8 * std::size_t(n)) {
        ficclo(unit);
        refuse_file(r, name, what, ok ? static_cast<int64_t>(bytes.size() / 8) : 0);
    }
    BigEndianReader in(bytes, unit);
    for (int64_t i = 1; i <= n; ++i) in.get_r8(a(i));
}

// vum into the prescribed values and into equation order.
void pack_vum(Reader &r) {
    // A negative kneq marks a prescribed degree of freedom and gives its place: kneq(7) = -3 sends
    // vum(7) to vdim2(3). This must come before focond, which rewrites vum in place and so loses
    // the numbering by degree of freedom.
    for (int32_t i = 1; i <= codl.ndlt; ++i)
        if (model::kneq(i) < 0) r.w.vdim2(-model::kneq(i)) = r.w.vum(i);
    focond(r.w.vum.view(), r.w.vum.view(), model::kneq.view(), codl.ndlt);
}

void read_inu(Reader &r, const RecordPlace &place) {
    int32_t m3 = 0;
    double valu = 0.0;
    read_values(place, "M3", m3);
    // Any other M3 would pack vum a second time.
    if (m3 != 0 && m3 != 1 && m3 != 3) ervali(r.v.routine, "M3", m3);
    // M3 chooses the source of the initial displacements: 0 a list of NDLT values, 1 a single
    // value for all of them, 3 a file with one record. Each way fills vum by degree of freedom, as
    // pack_vum expects.
    if (m3 == 0) {
        read_array(place, r.v.vum, r.w.vum.view(), codl.ndlt);
    } else if (m3 == 1) {
        read_values(place, "VALU", valu);
        r.w.vum.fill(valu);
    } else {
        std::string name(kNameWidth, ' ');
        int32_t unit = 0;
        ficndo(2, 1, unit, name);
        read_reals(r, unit, name, "NDLT", r.w.vum.view(), codl.ndlt);
        ficclo(unit);
    }
    pack_vum(r);
    r.inu_given = true;
}

// The nodal advances of the reaction, a fifth record that the final state
// of these modules holds (the step results store them); a file without it
// gives 0 with a warning.  Into the second half of vavan, where the step
// results read them.
void read_advances(Reader &r, const std::string &name) {
    const int64_t nnt = codl.nnt;
    std::vector<unsigned char> bytes;
    const int status = io_read_record(r.o.ini_unit, bytes);
    // Only the end of the file counts as an absent record. A read error or a record of another
    // length is refused, so a damaged file is not taken for one without advances.
    if (status == IO_EOF) {
        for (int64_t n = 1; n <= nnt; ++n) r.w.vavan(nnt + n) = 0.0;
        const std::string file(trim_right(name));
        print_message(" **** " + std::string(r.v.routine) + " : le fichier " + file +
                      " ne contient pas les avancements nodaux, pris nuls ****");
        print_message(" **** " + std::string(r.v.routine) + ": file " + file +
                      " holds no nodal advances, taken as 0 ****");
        return;
    }
    if (status != IO_OK || bytes.size() != 8 * std::size_t(nnt)) {
        ficclo(r.o.ini_unit);
        refuse_file(r, name, "NNT", status == IO_OK ? static_cast<int64_t>(bytes.size() / 8) : 0);
    }
    BigEndianReader in(bytes, r.o.ini_unit);
    for (int64_t n = 1; n <= nnt; ++n) in.get_r8(r.w.vavan(nnt + n));
}

// Reads the initial state in the fixed record order: displacements, stress components, internal
// variables, a vector of NDLT values into vres, then the nodal advances. pinl.value must already
// be set, as it gives the length of the third record.
void read_ini(Reader &r) {
    r.o.ini = 1;
    std::string name(kNameWidth, ' ');
    ficndo(2, 1, r.o.ini_unit, name);
    std::vector<double> dropped(std::size_t(std::max(codl.ndlt, 1)));
    // The record is read in either case to bring the file to the next one. After INU vum is
    // already in equation order, and packing it again would scramble it.
    if (r.inu_given) {
        read_reals(r, r.o.ini_unit, name, "NDLT", FView<double>(dropped.data(), int64_t(dropped.size())), codl.ndlt);
    } else {
        read_reals(r, r.o.ini_unit, name, "NDLT", r.w.vum.view(), codl.ndlt);
        pack_vum(r);
    }
    read_reals(r, r.o.ini_unit, name, "NCOMP", r.w.vcoel.view(), ncomp());
    read_reals(r, r.o.ini_unit, name, "NELT*PINL", r.w.vplas.view(), int64_t{elem.nelt} * pinl.value);
    read_reals(r, r.o.ini_unit, name, "NDLT", r.w.vres.view(), codl.ndlt);
    read_advances(r, name);
    ficclo(r.o.ini_unit);
}

void print_iterations() {
    impmet(plas, 1);
    afflbl(4);
    afvali("NBREITERAT", plas.niter, 55, 11);
    afvalr("TOLRELACVG", iterlo.tol, 55, 11);
    afflbl(1);
}

void read_nit(const RecordPlace &place, SwellingOptions &o, const char *routine) {
    // 1 records that the user gave NIT; read_options may still turn it off when nothing in the
    // model needs iterations.
    o.iteration = 1;
    read_values(place, "IMET,NITER,TOL", plas.imet, plas.niter, iterlo.tol);
    check_tolerance(place.module, routine, "TOL", iterlo.tol);
    // A step would end without a solution.
    if (plas.niter < 0) ervali(routine, "NITER", plas.niter);
    // The method read from the line is replaced, so method 1 is used whatever IMET was given.
    plas.imet = 1;
    print_iterations();
}

// Opens the temperature file and fills kpas1, which gives for each step of this run the step to
// read from that file, counted from 0. M0 = 0 pairs the steps one to one, M0 = 1 reads the list
// from the data.
void read_tmq(Reader &r, const RecordPlace &place) {
    r.o.tmq = 1;
    int32_t m0 = 0;
    read_values(place, r.v.m0, m0);
    // Another M0 would read step 0 at every step.
    if (m0 != 0 && m0 != 1) ervali(r.v.routine, "M0", m0);
    std::string name(kNameWidth, ' ');
    ficndo(2, 1, r.o.tmq_unit, name);
    std::vector<unsigned char> bytes;
    int32_t head[5] = {0, 0, 0, 0, 0};
    // The header needs five 32-bit integers, 20 bytes; the fourth is the number of steps in the
    // file and bounds the entries of kpas1.
    if (io_read_record(r.o.tmq_unit, bytes) != IO_OK || bytes.size() < 20) refuse_file(r, name, "NPAS2", 0);
    BigEndianReader in(bytes);
    for (int32_t &h : head) in.get_i4(h);
    const int32_t npas2 = head[3];
    afflbl(3);
    aftitr("LECTEMPALK", 11, 4, "-");
    afflbl(1);
    afvali("NPASCADTNL", head[2], 55, 11);
    afvali("NPASSTDTNL", npas2, 55, 11);
    afvali("NPASDEALKA", r.npas1, 55, 11);
    afflbl(2);
    if (m0 == 0) {
        if (r.npas1 != npas2) {
            const std::string format = std::string("(//,1X,'") + r.v.keyword + " : NPAS1 =',I5,/,1X,'VIZU : NPAS2 =',I5)";
            fwrite(6, format, r.npas1, npas2);
            if (esexe.listing_unit != 6) fwrite(esexe.listing_unit, format, r.npas1, npas2);
            msgerr(r.v.routine, 418, 1, 9999);
        }
        // Step n takes file step n - 1: four steps give 0, 1, 2, 3. This is why the two step
        // counts had to agree.
        for (int32_t n = 1; n <= r.npas1; ++n) r.w.kpas1(n) = n - 1;
        return;
    }
    read_array(place, r.v.kpas, r.w.kpas1.view(), r.npas1);
    // The transfer file is read forward only.
    check_step_number_list(TimeList{r.v.keyword, r.v.routine, r.v.kpas}, r.w.kpas1.view(), 1, r.npas1);
    for (int32_t n = 1; n <= r.npas1; ++n) {
        // File steps run from 0 to npas2 - 1, so with npas2 = 6 the entry 5 is the last one
        // accepted.
        if (r.w.kpas1(n) >= npas2) {
            const std::string format = "(//,1X,'VIZU : NPAS2 =',I5)";
            fwrite(6, format, npas2);
            if (esexe.listing_unit != 6) fwrite(esexe.listing_unit, format, npas2);
            msgerr(r.v.routine, 419, 1, 9999);
        }
    }
}

void read_second_source(Reader &r, const RecordPlace &place, int32_t mode) {
    int32_t iitxo = 0, icoul = 0;
    read_values(place, "IITXO,ICOUL", iitxo, icoul);
    // caltex holds the units in words 1 to 10 and the step counts in words 11 to 20. A count above
    // 10 would run units into the step counts, so it is refused before the loop, and before source
    // tells close_files to look at these words.
    if (icoul < 0 || icoul > 10) ervali(r.v.routine, "ICOUL", icoul);
    r.o.source = mode;
    r.o.icoul = icoul;
    for (int32_t i = 1; i <= icoul; ++i) {
        read_values(place, "NPASTX(I)", caltex.words(10 + i));
        std::string name(kNameWidth, ' ');
        if (mode == 1)
            fv4ndo(caltex.words(i), name);
        else
            ficndo(2, 1, caltex.words(i), name);
    }
}

void read_dhy(Reader &r, const RecordPlace &place) {
    read_values(place, r.v.dhy_in, dhyd.iyou, dhyd.nyou);
    // Checked before the loop, which writes one pair per turn into vyoux and vyouy.
    if (dhyd.nyou > 20) msgerr(r.v.routine, 805, 1, 20);
    for (int32_t i = 1; i <= dhyd.nyou; ++i) read_values(place, r.v.dhy_pairs, dhyd.vyoux(i), dhyd.vyouy(i));
    if (dhyd.iyou != 0) {
        for (const char *line : {" ", "**** IYOU doit etre egal a 0 ****", "     ARRET du programme", "  "})
            wlig("l+e", line);
        gsterr(r.v.routine, 9999, 1);
    }
}

// Accepts 1 or 11. Another value does not stop the run: it is replaced by 1 and a notice is
// printed.
void read_itg(Reader &r, const RecordPlace &place) {
    read_values(place, "ICOD1", r.o.icod1);
    if (r.o.icod1 == 1 || r.o.icod1 == 11) return;
    r.o.icod1 = 1;
    wlig("e", "mauvaise valeur de ICOD1 :");
    lwrite(6, "  ---> ICOD1 remis a ", r.o.icod1);
}

void read_file_unit(int32_t &unit) {
    std::string name(kNameWidth, ' ');
    ficndo(2, 3, unit, name);
}

// Reads the data of one option and returns true, or returns false without reading anything
// further, which ends the option list. EFN outside 2D, and TXO or PTX in ALKA, fall through to
// false like an unknown word.
bool read_option(Reader &r, const std::string &word) {
    const std::string option = word + " ";
    const RecordPlace place{r.v.keyword, option};
    SwellingOptions &o = r.o;
    if (word == "CFT") {
        read_multipliers(r, place, true);
    } else if (word == "EFN" && codl.ndim == 2) {
        read_values(place, "IEPT,XC,YC", o.iept, o.xc, o.yc);
        nefn.active = 1;
    } else if (word == "INI") {
        read_ini(r);
    } else if (word == "INU") {
        read_inu(r, place);
    } else if (word == "LIM") {
        read_multipliers(r, place, false);
    } else if (word == "NIT") {
        read_nit(place, o, r.v.routine);
    } else if (word == "SRE") {
        int32_t isrc = 0;
        read_array(place, r.v.ksre, r.w.ksre.view(), r.npas1);
        read_values(place, "ISRC", isrc);
    } else if (word == "STK") {
        read_file_unit(o.stk_unit);
    } else if (word == "STU") {
        read_file_unit(o.stu_unit);
    } else if (word == "TIM") {
        o.tim = 1;
        read_array(place, r.v.vtim, r.w.vtim.view(), r.npas1);
        check_start_and_step_list(TimeList{r.v.keyword, r.v.routine, r.v.vtim}, r.w.vtim.view(), r.npas1);
    } else if (r.v.rgib && (word == "TXO" || word == "PTX")) {
        read_second_source(r, place, word == "TXO" ? 1 : 2);
    } else if (word == "TMQ") {
        read_tmq(r, place);
    } else if (word == "HDQ") {
        o.hdq = 1;
        int32_t m0 = 0;
        read_values(place, r.v.m0, m0);
        std::string name(kNameWidth, ' ');
        ficndo(2, 1, o.hdq_unit, name);
    } else if (word == "DHY") {
        read_dhy(r, place);
    } else if (word == "ITG") {
        read_itg(r, place);
    } else if (word == "MUL") {
        // IGND and IIO were taken by the driver's look-ahead.
        int32_t ignd = 0, iio = 0;
        read_values(place, r.v.mul, ignd, iio);
    } else {
        return false;
    }
    return true;
}

// The rate form of the reaction cuts every step into sub-steps of at most a
// tenth of TAUC at every point (ALKA, and the chemical law 1 of RGIB): the
// steps of TIM over a tenth of the shortest TAUC of those groups bound the
// sub-steps of a point from below.  The step that takes them past the most
// a run can take is named with that TAUC and its group, and TAUC is refused
// (a TAUC far too short for the steps, or steps far too long for it).
void check_kinetic_sub_steps(const Variant &v, FView<double> vtim, int32_t npas1) {
    const bool sulfate = aar.iaar == 2 || aar.iaar == 3;
    double tauc = 0.0;
    int32_t group = 0;
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        const int64_t k = int64_t{g - 1} * elem.ncg, voff = int64_t{g - 1} * (int64_t{elem.ncm} + elem.nprel);
        const int32_t idx = model::kprop(k + 5);
        // Only groups of model 107 with an entry for the reaction count, and in RGIB only those
        // with chemical law 1. Word 5 of the group gives the position of the last of three
        // constants in its block of vprop.
        if (model::kprop(k + 1) != 107 || idx == 0) continue;
        if (v.rgib && model::kprop(k + 6) != 1) continue;
        // The three constants stand side by side, TAUC in the middle. With RGIB and iaar 2 or 3
        // they lie four places earlier, so idx = 30 means 24, 25 and 26 instead of 28, 29 and 30.
        const int64_t last = voff + (v.rgib && sulfate ? idx - 4 : idx);
        const double tempo = model::vprop(last - 2), tc = model::vprop(last - 1), tl = model::vprop(last);
        // A group whose constants are all practically zero has no kinetics, and a TAUC that is not
        // positive would spoil the division below. The negated test also skips a NaN.
        if (std::fabs(tempo) + std::fabs(tc) + std::fabs(tl) < 1e-20 || !(tc > 0.0)) continue;
        if (tauc == 0.0 || tc < tauc) {
            tauc = tc;
            group = g;
        }
    }
    if (tauc == 0.0) return;
    double steps = 0.0;
    // Starts at 2 because the first TIM entry is the start time, not a step. The sum runs over the
    // steps: with TAUC = 100 a step of 50 adds 50 / 10 = 5 sub-steps.
    for (int32_t j = 2; j <= npas1; ++j) {
        steps += vtim(j) / (0.1 * tauc);
        if (steps <= kMostTimeSteps) continue;
        const auto real = [](double x) { return std::string(trim(fformat1("(1P,E12.5)", x))); };
        const auto text = [](const char *key) { return std::string(trim_right(message_text(key))); };
        print_empty_line();
        print_message(MessageLine(" **** " + std::string(v.keyword) + ": " + text("KINSSPLIST") + " " +
                                  std::string(trim_right(v.vtim)) + ": " + text("KINSSPVALU") + " " +
                                  std::to_string(j) + ", DT = " + real(vtim(j)) + ", " + text("KINSSPMAKE"))
                      << " " + real(steps) + " " + text("KINSSPSUBS"));
        print_message(MessageLine("      (TAUC = " + real(tauc) + ", " + text("KINSSPGRUP") + " " +
                                  std::to_string(group) + "), " + text("KINSSPMOST"))
                      << " " + std::to_string(static_cast<int64_t>(kMostTimeSteps)) + " ****");
        refuse_group_value(v.routine, group, "TAUC", tauc);
    }
}

// Reads the option lines until one is not an option, then checks the options against each other.
// Those checks wait until the end because the options may come in any order.
void read_options(const Variant &v, SwellingWork &w, int32_t npas1, SwellingOptions &o) {
    o.ini = o.tim = o.iteration = o.tmq = o.hdq = o.source = 0;
    o.stk_unit = o.stu_unit = 0;
    o.icod1 = 1;
    // Defaults that hold when no option changes them: one iteration per step, no section summary,
    // no DHY data. These records are shared with other modules, so values left there must be
    // cleared.
    plas.niter = 1;
    nefn.active = nefn.forces_only = 0;
    dhyd.iyou = dhyd.nyou = 0;
    if (!v.rgib) wlig("e", " ");
    Reader r{v, w, npas1, o};
    for (;;) {
        std::string text;
        // Ends at a module keyword or STOP too: a LIMI module is no LIM.
        if (!next_option_line(text)) break;
        const std::string word = text.substr(0, 3);
        if (!read_option(r, word)) {
            // The line just read belongs to whatever follows this module; stepping back lets the
            // next reader find it.
            io_backspace(esexe.data_unit);
            break;
        }
        afmocl(word);
    }
    wlig("e", " ");
    if (o.tim == 1) check_kinetic_sub_steps(v, w.vtim.view(), npas1);
    if (o.hdq == 1 && o.tmq == 0) {
        // The humidity file is read with the temperatures only: h = 0 would be used.
        print_message(std::string(" **** ") + v.routine + " : HDQ demande TMQ ****");
        print_message(std::string(" **** ") + v.routine + ": HDQ needs TMQ ****");
        ervali(v.routine, "HDQ", o.hdq);
    }
    int32_t n107 = 0, nvisc = 0;
    cal107(model::kprop.view(), n107, nvisc);
    // Settles iteration: 0 for none, 1 for the values of NIT, 2 for built-in ones. NIT is dropped
    // when there is no viscous group, no group of model 107 and no EFN. Without NIT, EFN or a
    // group of model 107 gives 2; viscous groups alone leave 0.
    if (o.iteration == 1) {
        if (nvisc == 0 && n107 == 0 && nefn.active == 0) o.iteration = 0;
    } else if (nefn.active == 1) {
        o.iteration = 2;
        // EFN is then the only reason to iterate, and forces_only records that no material law
        // needs it.
        if (n107 == 0 && nvisc == 0) nefn.forces_only = 1;
    } else if (n107 > 0) {
        o.iteration = 2;
    }
    if (o.iteration == 2) {
        plas.niter = 100;
        iterlo.tol = 0.001;
        plas.imet = 1;
        print_iterations();
    }
    // A viscous law depends on the length of the steps, so it cannot run without the TIM list.
    if (nvisc > 0 && o.tim == 0) {
        for (const char *line : {"**** ERREUR de DONNEES probable ****", "**** Mot-Cle TIM necessaire     ****",
                                 "**** avec une loi visqueuse     ****", "**** ARRET du programme         ****", "  "})
            wlig("l+e", line);
        gsterr(v.routine, 9999, 1);
    }
}

void execute(const Variant &v, SwellingWork &w, int32_t npas1) {
    // The initial state is step 0.
    bfgs.incr = 0;
    if (v.rgib)
        lergib(w, npas1, chosen);
    else
        lealka(w, npas1, chosen);
    // npas1 counts the initial state as well: npas1 = 5 means steps 0 to 4, so 4 steps are
    // computed.
    dtli.step = npas1 - 1;
    // A test run ends once the options are read and checked; run_driver still closes the files and
    // frees the arrays.
    if (test_run()) return;
    swelling_time_stepping(v.rgib, w, npas1, chosen);
}

} // namespace

void lealka(SwellingWork &w, int32_t npas1, SwellingOptions &o) { read_options(kAlka, w, npas1, o); }
void lergib(SwellingWork &w, int32_t npas1, SwellingOptions &o) { read_options(kRgib, w, npas1, o); }
// Expects the arrays and storage that run_driver prepares for the same work object, and leaves the
// options in chosen for it to clean up.
void exalka(int32_t npas1) { execute(kAlka, alka_m::work, npas1); }
void exrgib(int32_t npas1) { execute(kRgib, rgib_m::work, npas1); }

void blalka() { run_driver(kAlka, alka_m::work); }
void blrgib() { run_driver(kRgib, rgib_m::work); }

} // namespace voran
