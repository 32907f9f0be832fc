// Module FLAM, the driver: its seven data records and option lines, the
// defaults and checks, the solver, the storage plan, the work arrays of
// flam_m and the work files; exflam (flam_execution.cpp) computes.
//
// Data, one record a line: MEXE, VD, NVALP, NSE, TOL, NITER, IVERIF.
// Option: MUL (the multifrontal solver, with IGND and IIO on the next
// line).  The option lines end at the first other line, which the module
// loop reads next: FLAM may be followed by any module, FLAM included.
#include "modules/dynamics/flam.hpp"

#include "fe/group_queries.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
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

namespace voran {

namespace flam_m {

void release_all() {
    for (auto *a : {&kinte, &kloce, &keb, &kpb, &ktrav}) a->deallocate();
    for (auto *a : {&vfg, &vcore, &vke, &vfe, &vdle, &vflim, &vint, &vkgd, &vkgdz, &vknld, &vtrav, &vcont, &vcoel,
                    &vcone, &vefc, &vnoli, &pkp, &pmp, &vavalm, &vkgi, &vkgs, &vmgs})
        a->deallocate();
    subspace.release();
    tabsp.deallocate();
    kimapd.deallocate();
}

} // namespace flam_m

namespace {

const RecordPlace kPlace{"FLAM"};

// The parameters of one FLAM module.
struct FlamData {
    double vd = 0.0, tol = 0.0;
    int32_t nvalp = 0, nse = 0, niter = 0, iverif = 0;
};

// FLAM's passes ask every element for its stiffness (code 2), the stresses
// of a load case (71) and the geometric stiffness of those stresses (222).
// A family that does not answer 222 would leave its share of the geometric
// stiffness out of the factors without a word, so only these are computed:
// the solids, beams, bars, multifibre beams, multilayer membranes and
// multilayer shells (model 2: a single-layer shell has no geometric
// stiffness), and the families whose stiffness does not depend on a stress
// state: relations (9, 99), user matrices (10), generalized springs (18)
// and the elastic foundation of the surface elements (13, model 3).
bool flam_computes(int32_t family, int32_t group) {
    const int32_t imod = model::kprop(int64_t{group - 1} * elem.ncg + 1);
    switch (family) {
    case 1: case 2: case 3: case 4: case 7: case 8: case 9: case 10: case 14: case 15: case 18: case 99: return true;
    case 5: return imod == 2;
    case 13: return imod == 3;
    default: return false;
    }
}

void refuse_negative(std::string_view name, int32_t value) {
    if (value < 0) ervali("BLFLAM", name, value);
}

// The seven records; counts and the tolerance below 0 are refused, those
// left at 0 take the eigen modules' defaults.
FlamData read_data() {
    FlamData d;
    int32_t mexe = 0;
    read_values(kPlace, "INDICATEUR MEXE", mexe);
    esexe.mexe = mexe;
    read_values(kPlace, "VD", d.vd);
    read_values(kPlace, "NVALP - NB DE VAL PROPRES", d.nvalp);
    refuse_negative("NVALP", d.nvalp);
    read_values(kPlace, "NSE - NB DE SOUS ESPACES", d.nse);
    refuse_negative("NSE", d.nse);
    read_values(kPlace, "TOL", d.tol);
    if (d.tol < 0.0) refuse_real_value("BLFLAM", "TOL", d.tol);
    read_values(kPlace, "NITER", d.niter);
    refuse_negative("NITER", d.niter);
    read_values(kPlace, "IVERIF", d.iverif);
    subspace_defaults(d.nvalp, d.nse, d.tol, d.niter);
    return d;
}

// MUL lines and their IGND, IIO records; the first other line is given back
// to the data file.
void read_option_lines() {
    std::string text;
    while (next_data_line(text)) {
        if (text.substr(0, 3) != "MUL") {
            io_backspace(esexe.data_unit);
            return;
        }
        types::isolv = 1;
        const bool more = read_ignd_iio(RecordPlace{"FLAM", "MUL "});
        afmocl("MUL");
        if (!more) return;
    }
}

// The multifrontal solver is a Cholesky one: a positive shift, which makes
// S indefinite as soon as it passes the lowest factor, is refused.
void check_with_multifrontal(FlamData &d) {
    if (types::isolv != 1) return;
    if (d.vd > 0.0) msgerr("BLFLAM", 433, 0, 9999);
    sturm_check_off_with_multifrontal(d.iverif);
}

// The arrays sized by the model and the subspace (numbering in force).
void allocate_first_phase(int32_t nse) {
    using namespace flam_m;
    const int64_t neq = reso.neq, ndlt = codl.ndlt, nelt = elem.nelt, nnt = codl.nnt, nsig = cont.nsig, n = nse;
    const bool sparse = types::isolv != 0;
    allocate_element_work({kinte, vfg, kloce, vcore, vke, vfe, vdle, vflim, vint, vkgd}, 1, neq);
    fresh_array(vkgdz, neq);
    fresh_array(vknld, neq);
    fresh_array(keb, sparse ? 1 : 501);
    fresh_array(kpb, sparse ? 1 : 500);
    subspace.allocate(nse);
    fresh_array(ktrav, std::max({nelt, ndlt, nnt}));
    fresh_array(vtrav, std::max(ndlt, n));
    fresh_array(vcont, nnt * cont.ncomp);
    // The second half takes the initial stresses of a second load case.
    fresh_array(vcoel, nelt * nsig * (cchar.nchar == 2 ? 2 : 1));
    fresh_array(vcone, nsig);
    fresh_array(vefc, 9 * int64_t{necty.npb});
    fresh_array(vnoli, nsig);
    const int64_t props = (int64_t{elem.ncm} + elem.nprel) * elem.ngrpe;
    fresh_array(tabsp, 10000 + std::max({props, ndlt, nelt * nsig}));
}

// Scratch work files: the blocks of the geometric stiffness (frigi word 1),
// of the factors (frigi word 2) and of the stiffness side (K, K - Kg1,
// then S), the integration data, and the solutions of the load cases.
void open_work_files(int32_t &stiffness_unit, int32_t &solution_unit) {
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    fictrv(3, frigi.unit1);
    fictrv(3, frigi.unit2);
    fictrv(3, stiffness_unit);
    fictrv(3, fint.unit);
    fictrv(2, solution_unit);
}

// What the module opened is closed when it ends, and the axial-force state
// of the bar families is 0 again outside the module.
void end_module(int32_t &stiffness_unit, int32_t &solution_unit) {
    for (int32_t *unit : {&frigi.unit1, &frigi.unit2, &stiffness_unit, &fint.unit, &solution_unit})
        close_work_unit(*unit);
    close_factor_files();
    flam07.value = 0;
    flam_m::release_all();
}

} // namespace

void blflam() {
    const PivotPolicyScope policy;
    eigen_solver_defaults();

    FlamData d = read_data();
    aftimo("TITMODFLAM", "FLAM", 4, 1);
    refuse_groups_of_families("BLFLAM", "FLAM", [](int32_t f, int32_t g) { return !flam_computes(f, g); });
    read_option_lines();
    check_with_multifrontal(d);
    fit_subspace(d.nvalp, d.nse);

    close_units_of_the_previous_module();
    int32_t stiffness_unit = 0, solution_unit = 0;
    try {
        // Both matrices are symmetric; the skyline path needs the pointers
        // of the numbering in force, which a sparse module does not leave.
        asse.nsym = 0;
        if (types::isolv == 0) rebuild_skyline_pointers("BLFLAM");
        allocate_first_phase(d.nse);
        init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
        using namespace flam_m;
        allocate_sparse_arrays(kimapd, pkp, pmp, vavalm, vkgi);
        plan_two_matrices(keb.view(), kpb.view());
        open_work_files(stiffness_unit, solution_unit);
        allocate_triangles(vkgs, vmgs);

        exflam(d.tol, stiffness_unit, d.iverif, d.vd, solution_unit, d.nse, d.nvalp, d.niter);

        fint.unit2 = 0;
        asse.nsym = 0;
        carmat(2, 2, 4, asse.nsym, 0, frigi.unit1, frigi.unit2, stiffness_unit, 0, 0);
    } catch (...) {
        flam_m::release_all();
        throw;
    }
    end_module(stiffness_unit, solution_unit);
}

} // namespace voran
