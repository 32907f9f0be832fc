// Module MODE, the driver: its data records and option lines, the defaults
// and checks, the print of the data, the storage plan, the work arrays and
// files of mode_m; exmode (mode_execution.cpp) computes.
//
// Data: MEXE, INDIC, VD; for INDIC 2 also NVALP, NSE, TOL, NITER, IVERIF,
// ISV and, for ISV > 0, the eigenmode file's name.  Options: MUL (the
// multifrontal solver, with IGND and IIO on the next line) and INI (initial
// stresses: a file-type indicator, then the restart file's name).
#include "modules/dynamics/mode.hpp"

#include "fe/skyline_plan.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/listing.hpp"
#include "modules/dynamics/eigen_modules.hpp"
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

namespace mode_m {

void release_all() {
    for (auto *a : {&kloce, &kinte, &keb, &kpb, &ktrav, &tabsp}) a->deallocate();
    for (auto *a : {&vcore, &vke, &vfe, &vdle, &vint, &vkgd, &vmgd, &vkgdt, &vkgs, &vmgs, &vkgi, &vtrav, &pkp, &pmp,
                    &vavalm, &vcoeli, &vcone})
        a->deallocate();
    subspace.release();
    kimapd.deallocate();
}

void allocate_first_phase(int32_t nse) {
    const int64_t ndle = asse.ndle, neq = reso.neq, ndlt = codl.ndlt, n = nse;
    const bool sparse = types::isolv != 0;
    fresh_array(kloce, ndle);
    fresh_array(vcore, int64_t{elem.nnel} * codl.ndim);
    fresh_array(vke, ndle * ndle);
    fresh_array(vfe, ndle);
    fresh_array(vdle, ndle);
    fresh_array(vint, pint.lpint);
    fresh_array(kinte, 2 * int64_t{elem.nelt});
    fresh_array(vkgd, neq);
    fresh_array(vmgd, neq);
    fresh_array(vkgdt, neq);
    fresh_array(keb, sparse ? 1 : 501);
    fresh_array(kpb, sparse ? 1 : 500);
    subspace.allocate(nse);
    fresh_array(vtrav, std::max(ndlt, n));
    // The result writers take a node list of NNT entries.
    fresh_array(ktrav, std::max<int64_t>(ndlt, codl.nnt));
    const int64_t props = (int64_t{elem.ncm} + elem.nprel) * elem.ngrpe;
    fresh_array(tabsp, 10000 + std::max(props, ndlt));
}

} // namespace mode_m

namespace {

const RecordPlace kPlace{"MODE"};
constexpr std::size_t kNameWidth = 256;

void read_data() {
    int32_t mexe = 0;
    read_values(kPlace, "INDICATEUR MEXE", mexe);
    esexe.mexe = std::min(mexe, 2);
    read_values(kPlace, "INDIC TYPE DE CALCUL A EFF.", mode.indic);
    // Only a count and a solve are defined.
    if (mode.indic != 1 && mode.indic != 2) ervali("BLMODE", "INDIC", mode.indic);
    read_values(kPlace, "VD", mode.vd);
    if (mode.indic == 2) {
        read_values(kPlace, "NVALP -NB DE VAL PROPRES", mode.nvalp);
        read_values(kPlace, "NSE - NB DE SOUS ESPACES", mode.nse);
        read_values(kPlace, "TOL - TOLERANCE", mode.tol);
        check_tolerance("MODE", "BLMODE", "TOL", mode.tol);
        read_values(kPlace, "NITER (NB D ITERATIONS)", mode.niter);
        read_values(kPlace, "IVERIF", mode.iverif);
        read_values(kPlace, "ISV (1=STOCKAGE VAL PROPRES)", mode.isv);
        subspace_defaults(mode.nvalp, mode.nse, mode.tol, mode.niter);
    }
    mode.nse = std::max(mode.nse, 1);
}

// The eigenmode file of ISV > 0, named on the next line.
int32_t open_eigenmode_file() {
    if (mode.indic != 2 || mode.isv <= 0) return 0;
    std::string name(kNameWidth, ' ');
    int32_t unit = 0;
    ficndo(2, 0, unit, name);
    return unit;
}

// MUL and INI lines, in any order and number; the first other line is given
// back to the data file.
void read_option_lines() {
    std::string text;
    while (next_data_line(text)) {
        const std::string word = text.substr(0, 3);
        if (word == "MUL") {
            types::isolv = 1;
            afmocl("MUL");
            if (!read_ignd_iio(RecordPlace{"MODE", "MUL "})) return;
        } else if (word == "INI") {
            afmocl("INI");
            int32_t kind = 0;
            read_values(RecordPlace{"MODE", "INI "}, "INDICATEUR TYPE DE FICHIER", kind);
            // A later INI replaces the file of an earlier one.
            if (frep.read_unit != 0) ficclo(frep.read_unit);
            frep.read_unit = 0;
            std::string name(kNameWidth, ' ');
            ficndo(2, 1, frep.read_unit, name);
        } else {
            io_backspace(esexe.data_unit);
            return;
        }
    }
}

void check_with_multifrontal() {
    if (types::isolv != 1) return;
    if (mode.indic == 1) msgerr("BLMODE", 434, 1, 9999);
    sturm_check_off_with_multifrontal(mode.iverif);
}

void print_data() {
    afvali("TYPECALCUL", mode.indic, 55, 11);
    afvalr("VALDOSHIFT", mode.vd, 55, 11);
    if (mode.indic == 2) {
        afvali("NBRVALPDEM", mode.nvalp, 55, 11);
        afvali("DIMSOUSESP", mode.nse, 55, 11);
        afvalr("TOLRELATIV", mode.tol, 55, 11);
        afvali("NBRMXITERA", mode.niter, 55, 11);
        afvali("ISTOCKMODE", mode.isv, 55, 11);
        afvali("INDICVERIF", mode.iverif, 55, 11);
    }
    afflbl(2);
}

// The five scratch work files: integration data of the stiffness and of the
// mass passes, blocks of K (then K - VD M), blocks of M, factor blocks.
void open_work_files() {
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    fictrv(3, fint.unit);
    fictrv(3, fint.unit2);
    fictrv(3, frigi.unit1);
    fictrv(3, fmasse.unit);
    fictrv(3, frigi.unit2);
}

// What the module opened is closed when it ends: the work files, the
// restart file of INI, and the eigenmode file, so that its last records
// reach the disk before a later module of the run reads it.
void close_module_files(int32_t &eigenmode_unit) {
    for (int32_t *unit : {&fint.unit, &fint.unit2, &frigi.unit1, &fmasse.unit, &frigi.unit2, &frep.read_unit})
        close_work_unit(*unit);
    close_work_unit(eigenmode_unit);
}

} // namespace

void blmode() {
    const PivotPolicyScope policy;
    eigen_solver_defaults();
    frep.read_unit = 0;

    read_data();
    int32_t eigenmode_unit = open_eigenmode_file();
    aftimo("TITMODMODE", "MODE", 4, 1);
    read_option_lines();
    check_with_multifrontal();
    if (mode.indic == 2) fit_subspace(mode.nvalp, mode.nse);
    print_data();

    close_units_of_the_previous_module();
    try {
        // Both matrices are symmetric; the skyline path needs the pointers
        // of the numbering in force, which a sparse module does not leave.
        asse.nsym = 0;
        if (types::isolv == 0) rebuild_skyline_pointers("BLMODE");
        mode_m::allocate_first_phase(mode.nse);
        init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
        allocate_sparse_arrays(mode_m::kimapd, mode_m::pkp, mode_m::pmp, mode_m::vavalm, mode_m::vkgi);
        plan_two_matrices(mode_m::keb.view(), mode_m::kpb.view());
        open_work_files();
        allocate_triangles(mode_m::vkgs, mode_m::vmgs);

        exmode(reso.neq, mode.nse, eigenmode_unit);

        asse.nsym = 0;
        carmat(2, 2, 4, asse.nsym, 0, frigi.unit1, frigi.unit2, 0, fmasse.unit, 0);
        close_factor_files();
    } catch (...) {
        mode_m::release_all();
        throw;
    }
    close_module_files(eigenmode_unit);
    mode_m::release_all();
}

} // namespace voran
