// Module DECO: driver, records and option lines, lift-off table, and the
// contact-force file (options INI and STK).  The computing part (assembly,
// factorisation, Uzawa iterations, contact table and results) is in
// deco_solution.cpp.
#include "modules/linear/deco.hpp"
#include "modules/linear/line.hpp"

#include "fe/skyline_plan.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/numbering.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/solvers.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace deco_m {

// The arrays live at namespace scope, so no destructor frees them when the module ends; an array
// added to deco_m must be added to these lists too.
void release_all() {
    for (auto *a : {&vfg, &vcore, &vke, &vfe, &vdle, &vflim, &vint, &vkgd, &vtrav, &vcont, &vcoel, &vsigz, &vcone,
                    &vuni, &vseuil, &vreac, &vefc, &vkgs, &vkgi})
        a->deallocate();
    for (auto *a : {&kinte, &kloce, &keb, &kpb, &ktrav, &kc, &tabsp}) a->deallocate();
}

void allocate(int32_t nc) {
    const int64_t nelt = elem.nelt, ndlt = codl.ndlt, neq = reso.neq, nsig = cont.nsig;
    const int64_t ndim = codl.ndim, n = nc;
    allocate_element_work({kinte, vfg, kloce, vcore, vke, vfe, vdle, vflim, vint, vkgd}, 1, neq);
    fresh_array(keb, 501);
    fresh_array(kpb, 500);
    // Two uses share this array: the load and then the solution from position 1, and from NDLT+1
    // the previous solution that iterate compares with to get DVMAX.
    fresh_array(vtrav, 2 * std::max(ndlt, neq));
    fresh_array(ktrav, std::max(nelt, ndlt));
    fresh_array(vcont, int64_t{codl.nnt} * cont.ncomp);
    fresh_array(vcoel, nelt * nsig);
    fresh_array(vsigz, nelt * nsig);
    fresh_array(vcone, nsig);
    // With no lift-off element the four tables below keep the size of one element instead of
    // length zero.
    fresh_array(kc, n == 0 ? 4 : 4 * n);
    fresh_array(vuni, n == 0 ? ndim : ndim * n);
    fresh_array(vseuil, n == 0 ? 2 : 2 * n);
    fresh_array(vreac, n == 0 ? 2 : 2 * n);
    fresh_array(vefc, 9 * int64_t{necty.npb});
    const int64_t props = int64_t{elem.ngrpe} * (int64_t{elem.ncm} + elem.nprel);
    // The group writers of the results file take the element results
    // (nsig a element) in this table, as LINE's does.
    fresh_array(tabsp, 10000 + std::max({props, ndlt, nelt, nelt * nsig}));
}

// Takes its sizes from the record matrix, so bldeco calls it after gesma1 and not from allocate.
void allocate_matrix() {
    const int64_t lbloc = matrix.lbloc;
    fresh_array(vkgs, matrix.nbloc <= 1 ? lbloc : 2 * lbloc);
    fresh_array(vkgi, 1);
}

} // namespace deco_m

// The third column is not tested and longer names pass; the length test comes first so that
// type[3] exists.
bool is_liftoff_type(const std::string &type) {
    return type.size() >= 4 && type[0] == 'S' && type[1] == 'P' && type[3] == 'D';
}

namespace deco {

// Fills the second half of vreac, which xrodec copies to the first half when ini is 1. An empty
// file returns false, ini stays 0 and xrodec sets the starting forces itself.
bool read_forces(int32_t unit, FView<double> vreac, int32_t nc) {
    std::vector<unsigned char> bytes;
    const int status = io_read_record(unit, bytes);
    if (status == IO_EOF) return false;
    // A record of another model would give forces to the wrong elements: it
    // must hold the NC forces of this model's lift-off elements, no more and
    // no fewer.
    if (status != IO_OK) refuse_restart_record("EXDECO", unit, 1, -1, "NC", nc);
    // Eight bytes a force: with NC = 3 the record must have 24 bytes and fills vreac(4..6).
    if (bytes.size() != std::size_t(8) * std::size_t(nc))
        refuse_restart_record("EXDECO", unit, 1, int64_t(bytes.size()), "NC", nc);
    BigEndianReader r(bytes, unit);
    for (int32_t l = 1; l <= nc; ++l) r.get_r8(vreac(nc + l));
    return true;
}

// Writes the final forces in the layout read_forces expects, so the STK file of one run can be the
// INI file of another with the same NC.
void write_forces(int32_t unit, FView<double> vreac, int32_t nc) {
    BigEndianWriter w;
    for (int32_t l = 1; l <= nc; ++l) w.put_r8(vreac(l));
    if (io_write_record(unit, w.bytes()) != IO_OK) gsterr("EXDECO", 9999, 1);
}

} // namespace deco

namespace {

const RecordPlace kPlace{"DECO"};
constexpr std::size_t kNameWidth = 256;

// Options of the running module.
struct Options {
    // A zero step asks xrodec to compute one.
    double xro = 0.0;
    // Tested from the second substitution on, so with lift-off elements NITERA = 1 still gives
    // two.
    int32_t nitera = 0;
    double tol = 0.0;
    int32_t ini = 0;      // 1 when the INI file gave the initial forces
    int32_t stk_unit = 0; // unit of the STK file, 0 when none
};
Options options;

// The files a DECO module opens for itself; closed when it ends.
struct OpenedFiles {
    int32_t blocks = 0, fint = 0;
};

void note_option(const std::string &word) {
    const char *fmt = "(10X,'Passage dans le mot-cle ',A3)";
    fwrite(eclav.screen, fmt, word);
    if (esexe.listing_unit != eclav.screen) fwrite(esexe.listing_unit, fmt, word);
}

// Option lines come in any order and only their first three characters count. With a repeated INI
// line the last file read decides options.ini.
void read_option_lines(int32_t nc) {
    std::string text;
    for (;;) {
        if (!next_data_line(text)) return;
        const std::string word = text.substr(0, 3);
        if (word == "INI") {
            note_option(word);
            std::string name(kNameWidth, ' ');
            int32_t unit = 0;
            ficndo(2, 1, unit, name);
            options.ini = deco::read_forces(unit, deco_m::vreac.view(), nc) ? 1 : 0;
            ficclo(unit);
        } else if (word == "STK") {
            note_option(word);
            // A second STK line replaces the first file.
            if (options.stk_unit != 0) ficclo(options.stk_unit);
            std::string name(kNameWidth, ' ');
            ficndo(2, 0, options.stk_unit, name);
        } else {
            // The line belongs to the next reader: it is put back before leaving.
            io_backspace(esexe.data_unit);
            return;
        }
    }
}

// The lift-off table from the elements in element order.
void fill_liftoff_table(int32_t nc) {
    using namespace deco_m;
    const int32_t ndim = codl.ndim;
    const int64_t nreal = int64_t{elem.ncm} + elem.nprel;
    // l counts with the same test as bldeco's NC, which sized the tables; the two must stay in
    // step.
    int32_t l = 0;
    for (int32_t k = 1; k <= elem.nelt; ++k) {
        if (!is_liftoff_type(model::ktype(k))) continue;
        ++l;
        kc(3 * nc + l) = k;
        const int32_t first = model::kpnte(k), count = model::kpnte(k + 1) - first;
        // A one-node element stands on the fixed base.
        kc(2 * l - 1) = model::knte(first);
        // Equal nodes mark the fixed base: xndeco and rfdeco then skip N1, whose share would
        // otherwise cancel that of N2.
        kc(2 * l) = count >= 2 ? model::knte(first + 1) : model::knte(first);
        // Start of the group's row of real properties: with nreal = 10 and group 3, p = 20, the
        // thresholds are terms 21 and 22 and the normal starts at 23.
        const int64_t p = int64_t(model::kpgre(k) - 1) * nreal;
        vseuil(2 * l - 1) = model::vprop(p + 1);
        vseuil(2 * l) = model::vprop(p + 2);
        for (int32_t c = 1; c <= ndim; ++c) vuni(int64_t(l - 1) * ndim + c) = model::vprop(p + 2 + c);
    }
}

// A unit is closed only if its record still holds the number noted at opening. The STK unit is
// still open here when exdeco returned without computing.
void close_module_files(OpenedFiles &opened) {
    if (opened.blocks != 0 && frigi.unit2 == opened.blocks) ficclo(frigi.unit2);
    if (opened.fint != 0 && fint.unit == opened.fint) ficclo(fint.unit);
    if (options.stk_unit != 0) ficclo(options.stk_unit);
    opened = OpenedFiles{};
}

} // namespace

void bldeco() {
    int32_t mexe = 0;
    read_values(kPlace, "INDICATEUR MEXE", mexe);
    // From 1 the forces and the contact table are printed, at 2 also DVMAX at each iteration.
    esexe.mexe = std::min(mexe, 2);

    int32_t nc = 0;
    for (int32_t k = 1; k <= elem.nelt; ++k)
        if (is_liftoff_type(model::ktype(k))) ++nc;

    fwrite(esexe.listing_unit, "(1H1,//,1X,'RESOLUTION D''UN PROBLEME DE CONTACT',"
                               "' PAR ELEMENTS SPECIAUX ET ALGORITHME D''UZAWA  ( D E C O )',"
                               "/,1X,92('='),//)");

    close_units_of_the_previous_module();
    const SkylineSolverScope skyline;
    // The options outlive a run, so a second DECO module must start from fresh ones.
    options = Options{};
    OpenedFiles opened;
    try {
        asse.nsym = 0;
        rebuild_skyline_pointers("BLDECO");
        deco_m::allocate(nc);

        // Zero means no file: a unit not opened below stays 0 and is skipped at closing.
        frigi.unit2 = 0;
        fint.unit = 0;
        // 500 is the length of kpb; keb has one term more.
        matrix.nbloc = 500;
        gesma1(1, 2, model::kld.view(), deco_m::keb.view(), deco_m::kpb.view(), matrix.nbloc);
        if (matrix.nbloc > 1) fictrv(3, frigi.unit2);
        // The division truncates and one is added: 100 over 40 gives 3 records, and so does 80
        // over 40.
        fint.nrec_block = pint.lpint / acdir.ndir + 1;
        fint.nrect = fint.nrec_block * elem.ntypes;
        if (fint.nrect != 0) fictrv(3, fint.unit);
        opened = OpenedFiles{frigi.unit2, fint.unit};

        deco_m::allocate_matrix();
        exdeco(nc);

        fint.unit2 = 0;
        asse.nsym = 0;
        carmat(1, 1, 2, 0, 0, frigi.unit2, 0, 0, 0, 0);
    } catch (...) {
        // Unwinding would leave the namespace arrays allocated, so they are released before the
        // error goes on.
        deco_m::release_all();
        throw;
    }
    close_module_files(opened);
    deco_m::release_all();
}

void exdeco(int32_t nc) {
    read_values(kPlace, "XRO,NITERA,TOL", options.xro, options.nitera, options.tol);
    check_tolerance("DECO", "EXDECO", "TOL", options.tol);
    read_option_lines(nc);
    fill_liftoff_table(nc);
    // Otherwise the data are read and the lift-off table filled, but nothing is solved.
    if (typex.value != 1) return;
    deco::compute(nc, options.xro, options.nitera, options.tol, options.ini, options.stk_unit);
}

} // namespace voran
