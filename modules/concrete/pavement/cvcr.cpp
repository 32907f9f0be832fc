// Module CVCR, the driver: header records, the solver look-ahead, options,
// the mesh check, prints, storage plan and work files.
#include "modules/concrete/pavement/cvcr.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/numbering.hpp"
#include "modules/concrete/pavement/cvcr_granular.hpp"
#include "modules/concrete/pavement/cvcr_mesh_check.hpp"
#include "modules/concrete/pavement/cvcr_viscous.hpp"
#include "modules/concrete/pavement/cvcr_options.hpp"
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
#include <vector>

namespace voran {

namespace cvcr_m {
// On the failure path of blcvcr some of these arrays may not have been allocated yet, so
// deallocate is called on them whatever their state. An array added to cvcr_m must also be listed
// here, or it outlives the module.
void release_all() {
    for (auto *a : {&kinte, &kloce, &keb, &kpb, &ktrav, &tabsp}) a->deallocate();
    for (auto *a : {&vfg, &vcore, &vke, &vfe, &vdle, &vflim, &vint, &vkgd, &vtrav, &vcont, &vcoel, &vcoini, &vcone,
                    &vdef, &vu, &vabsci, &vcombi, &vkgs, &vkgi})
        a->deallocate();
}
} // namespace cvcr_m

namespace {

constexpr const char *kDriver = "BLCVCR";
const RecordPlace kPlace{"CVCR"};
constexpr std::size_t kNameWidth = 256;

// The laws address the points of an element as 3 x 3 (2D) or 3 x 3 x 3 (3D)
// blocks of an 8-node quadrilateral or a 20-node brick: other solids are
// refused before anything is computed.
void refuse_other_solids() {
    // Anything but two dimensions is treated as 3D.
    const std::string wanted = codl.ndim == 2 ? "MBQ8" : "MTH20";
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        int32_t ifam = 0, ierr = 0;
        family(model::ktype(e), ifam, ierr);
        // Elements outside families 1 and 2 pass whatever their type name; only members of those
        // two are held to the single accepted solid.
        if (ifam != 1 && ifam != 2) continue;
        const std::string name(trim_right(model::ktype(e)));
        if (name == wanted) continue;
        cvcr_stop({"", " CVCR : element " + std::to_string(e) + " de type " + name + " : seuls les elements " +
                           wanted + " sont admis",
                   " CVCR: element " + std::to_string(e) + " of type " + name + ": only " + wanted +
                       " elements are accepted",
                   ""});
    }
}

// IRG and ISG take 0 or 1; IRG = 1 restores skyline factors, which the
// multifrontal solver cannot use.
void check_switches() {
    if (line.irg != 0 && line.irg != 1) ervali(kDriver, "IRG", line.irg);
    if (line.sig != 0 && line.sig != 1) ervali(kDriver, "ISG", line.sig);
    // types::isolv is reset to 0 early in blcvcr, so this test means something only once the
    // look-ahead for MUL lines has run.
    if (line.irg == 1 && types::isolv != 0) {
        print_empty_line();
        print_message(" **** CVCR : IRG = 1 relit des facteurs en ligne de ciel, incompatible avec MUL ****");
        print_message(" **** CVCR: IRG = 1 reads back skyline factors, not available with MUL ****");
        ervali(kDriver, "IRG", line.irg);
    }
}

// Sizes the arrays that depend on the model alone. Those that need NLIGN or the block plan
// (vabsci, vcombi, vkgs, vkgi) are allocated later by blcvcr.
void allocate_arrays() {
    using namespace cvcr_m;
    const int64_t nelt = elem.nelt, ndlt = codl.ndlt, nnt = codl.nnt, neq = reso.neq, m = asse.ndle;
    const int64_t nsig = cont.nsig;
    const bool sparse = types::isolv != 0;
    fresh_array(kinte, 2 * nelt);
    fresh_array(vfg, ndlt);
    fresh_array(kloce, m);
    fresh_array(vcore, int64_t{elem.nnel} * codl.ndim);
    fresh_array(vke, m * m);
    fresh_array(vfe, m);
    fresh_array(vdle, m);
    // vflim exists only when there are prescribed values, so its users test cond.nclnz before
    // touching it. Deallocating first drops an array left from before when this model has none.
    vflim.deallocate();
    if (cond.nclnz > 0) fresh_array(vflim, neq);
    fresh_array(vint, pint.lpint);
    fresh_array(vkgd, neq);
    // These lengths go with the limit of 500 blocks set in plan_storage: kpb has one entry per
    // block and keb one more. Raise all of them together. The multifrontal path needs only
    // placeholders.
    fresh_array(keb, sparse ? 1 : 501);
    fresh_array(kpb, sparse ? 1 : 500);
    // One integer work array serves loops over elements, degrees of freedom and nodes, hence the
    // largest of the three counts.
    fresh_array(ktrav, std::max({nelt, ndlt, nnt}));
    fresh_array(vtrav, ndlt);
    fresh_array(vcont, nnt * cont.ncomp);
    fresh_array(vcoel, nelt * nsig);
    // Two sets of element stresses lie end to end: excvcr addresses the second from nelt * nsig +
    // 1. With 200 elements of 36 values, each set takes 7200 and the array 14400.
    fresh_array(vcoini, 2 * nelt * nsig);
    fresh_array(vcone, 2 * nsig);
    fresh_array(vdef, nelt * nsig);
    fresh_array(vu, ndlt);
    const int64_t props = int64_t{elem.ngrpe} * (elem.ncm + elem.nprel);
    // With 200 elements of 36 values, and fewer properties and degrees of freedom than 7200, the
    // length is 17200. socvcr also sizes its output buffer from this array.
    fresh_array(tabsp, 10000 + std::max({props, ndlt, nelt * nsig}));
}

// Returns the NLIGN the mesh gives (1 without visco-elastic layer).
int32_t check_mesh(int32_t nlign) {
    // An empty mesh still gets work arrays of non-zero length.
    const int64_t nelt = std::max(elem.nelt, 1);
    FArray<double> vcg(3 * nelt);
    FArray<int32_t> kwork(4 * nelt), ksort(4 * nelt + 4);
    FArray<float> vx(nelt);
    vcg.fill(0.0);
    kwork.fill(0);
    ksort.fill(0);
    int32_t nlign2 = nlign;
    verifm(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, vcg.view(), model::kprop,
           model::vprop, kwork.view(), ksort.view(), vx.view(), nlign, nlign2);
    return nlign2;
}

// Record 1 of a stored sequential stiffness file: the block length, which
// must fit this model's profile (asse word 2 terms).
void read_stored_block_length() {
    // This must be the first read on the unit: excvcr goes on from the next record with the
    // diagonal, then the forces of the prescribed values.
    std::vector<unsigned char> bytes;
    int32_t lbloc = 0;
    if (io_read_record(frigi.unit4, bytes) != IO_OK || bytes.size() != 4 || !BigEndianReader(bytes).get_i4(lbloc) ||
        lbloc < 1 || int64_t{lbloc} > std::max<int64_t>(asse.nkg, 1)) {
        print_empty_line();
        print_message(" **** CVCR : le fichier de rigidite n'est pas celui de ce modele ****");
        print_message(" **** CVCR: the stiffness file does not belong to this model ****");
        ervali(kDriver, "IRG", line.irg);
    }
    matrix.lbloc = lbloc;
}

// A file-name line of the data file passed over (a TEST run opens no file
// for writing).
void skip_name_line() {
    std::string raw;
    if (io_read_line(esexe.data_unit, raw) != IO_OK) record_failed(kPlace, "NOM DE FICHIER EXTERNE", -1);
}

// Sets the block plan and the work files in one of three ways: factors read back (IRG = 1),
// scratch files, or named files kept for a later run (ISG = 1). Named files are taken in a fixed
// order, unit4 before unit2, which is the order of their lines in the data file.
void plan_storage() {
    std::string name(kNameWidth, ' ');
    const bool exec = typex.value == 1;
    if (line.irg == 1) {
        ficndo(2, 1, frigi.unit4, name);
        read_stored_block_length();
        matrix.nbloc = 500;
        eqbloc(model::kld.view(), matrix.lbloc, matrix.nbloc, reso.neq, cvcr_m::keb.view(), cvcr_m::kpb.view());
        // The integer division plus one covers a partly filled last record: 1000 terms with ndir =
        // 256 give 4 records, and 3 such blocks give 12. An exact multiple gets one spare record.
        matrix.nrec = matrix.lbloc / acdir.ndir + 1;
        matrix.nrect = matrix.nrec * matrix.nbloc;
        ficndo(3, 1, frigi.unit2, name);
    } else if (line.sig == 0) {
        if (exec) fictrv(2, frigi.unit4);
        matrix.nbloc = 500;
        gesma1(1, 2, model::kld.view(), cvcr_m::keb.view(), cvcr_m::kpb.view(), matrix.nbloc);
        // A matrix of one block stays in vkgs and needs no file, so unit2 remains 0.
        if (matrix.nbloc > 1) fictrv(3, frigi.unit2);
    } else {
        if (exec) {
            ficndo(2, 0, frigi.unit4, name);
        } else {
            // The line is consumed even though no file is opened, otherwise the next reader of the
            // data file would start one line too early.
            skip_name_line();
        }
        matrix.nbloc = 500;
        gesma1(1, 2, model::kld.view(), cvcr_m::keb.view(), cvcr_m::kpb.view(), matrix.nbloc);
        if (exec) {
            ficndo(3, 0, frigi.unit2, name);
        } else {
            skip_name_line();
        }
    }
}

// Must follow plan_storage, which sets lbloc and nbloc. Factorising several blocks takes room for
// two: lbloc = 1000 with 3 blocks gives 2000 terms. With IRG = 1 nothing is factorised and 1000
// are enough.
int64_t skyline_buffer_length() {
    if (types::isolv != 0) return 1;
    if (matrix.nbloc <= 1 || line.irg == 1) return matrix.lbloc;
    return 2 * int64_t{matrix.lbloc};
}

// A unit number of 0 means not open. Resetting it after closing makes a second call harmless.
void close_module_units() {
    for (int32_t *unit : {&frigi.unit2, &frigi.unit4, &fint.unit})
        if (*unit != 0) {
            ficclo(*unit);
            *unit = 0;
        }
}

} // namespace

// The header records are read in the order of the data file, so these reads cannot be rearranged.
void blcvcr() {
    int32_t nlign = 0, nitera = 0;
    double speed = 0.0, tol = 0.0;
    read_values(kPlace, "INDICATEUR NLIGN", nlign);
    read_values(kPlace, "SPEED", speed);
    read_values(kPlace, "NITERA,TOL", nitera, tol);
    check_tolerance("CVCR", kDriver, "TOL", tol);
    read_values(kPlace, "IRG,ISG,IRCA", line.irg, line.sig, indar.irca);
    envir.speed = speed;

    types::isolv = 0;
    types::ignd = 1;
    types::iio = 0;
    stat_fac::aff_iter = 1;
    stat_fac::stop_voran = 0;
    stat_fac::cmp_data = 0;
    stat_temps::tass = 0.0f;
    stat_temps::tsym = 0.0f;
    stat_temps::tfac = 0.0f;
    stat_temps::titer = 0.0f;

    // Every MUL line below the header, later modules included; the data
    // file comes back to the first option line of this module.
    look_ahead_for_mul_lines("CVCR", kDriver);
    check_switches();

    int32_t isor = 0, icpu = 1;
    lecvcr(envir.idteta, isor, envir.ncteta, envir.cotez.view(), envir.teta.view(), icpu);

    wlig("e", " ");
    aftimo("TITMODCVCR", "CVCR", 4, 1);
    refuse_other_solids();
    check_granular_groups(model::kprop, model::vprop);
    check_viscous_groups(model::kprop, model::vprop, speed);

    // The earlier units are closed before their numbers are zeroed below; the other way round, the
    // numbers would be lost with the files still open.
    close_units_of_the_previous_module();
    frigi.unit2 = 0;
    frigi.unit4 = 0;
    fint.unit = 0;
    bool converged = true;
    try {
        if (types::isolv == 0) require_skyline_profile(kDriver);
        allocate_arrays();
        // From here on nlign is the value found by the mesh check, not the header's; the prints
        // and the line arrays below depend on it.
        nlign = check_mesh(nlign);

        afvali("NBREELLIGN", nlign, 55, 11);
        afvalr("VITAVCHARG", speed, 55, 11);
        afvali("NBRMXITERA", nitera, 55, 11);
        afvalr("TOLRELACVG", tol, 55, 11);
        afflbl(4);

        // Three abscissae for each unit of nlign: 40 gives 120 here and 720 in vcombi.
        fresh_array(cvcr_m::vabsci, 3 * int64_t{nlign});
        fresh_array(cvcr_m::vcombi, 18 * int64_t{nlign});
        stat_fac::cmp_data = 0;
        init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());

        // The file-name lines of IRG and ISG follow the options whatever the
        // solver; gesma1 plans nothing on the multifrontal path.
        matrix.nbloc = 1;
        plan_storage();

        fint.nrec_block = pint.lpint / acdir.ndir + 1;
        fint.nrect = fint.nrec_block * elem.ntypes;
        // No integration file is opened when the model has no element type, and fint.unit then
        // stays 0.
        if (fint.nrect != 0) fictrv(3, fint.unit);

        fresh_array(cvcr_m::vkgs, skyline_buffer_length());
        fresh_array(cvcr_m::vkgi, 1);

        // A TEST run returns true at once, so it never ends on the non-convergence status.
        converged = excvcr(nlign, nitera, tol, isor, icpu);

        fint.unit2 = 0;
        asse.nsym = 0;
        carmat(1, 1, 2, 0, 0, frigi.unit2, 0, 0, 0, 0);
        fwrite(esexe.listing_unit, "(///)");
    } catch (...) {
        cvcr_m::release_all();
        throw;
    }
    cvcr_m::release_all();
    // Comes after carmat, which is still given frigi.unit2, and before the final status so that
    // the files are closed in either outcome.
    close_module_units();
    // Results kept, the run ends on the non-convergence status.
    if (!converged) msgerr("EXCVCR", 200, 0, 9999);
}

} // namespace voran
