// Module RODO: the driver (non-linear and solver defaults, equation
// numbering, header records, solver look-ahead, sizes and work arrays of
// rodo_m, sparse set-up, storage plan and work files), then the execution.
#include "modules/concrete/impact/rodo.hpp"

#include "fe/skyline_plan.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/numbering.hpp"
#include "model/time_lists.hpp"
#include "modules/large_strain/global_assembly.hpp"
#include "modules/linear/line.hpp"
#include "modules/nonlinear/duvu.hpp"
#include "modules/nonlinear/nonlinear.hpp"
#include "output/nonlinear_outputs.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/solvers.hpp"
#include "solvers/setup.hpp"

#include <algorithm>
#include <climits>
#include <string>

namespace voran {

namespace {

const RecordPlace kHeader{"RODO"};
constexpr const char *kDriver = "BLMCCI";

// Reads types::isolv at the moment of the call. solver_defaults puts it at 0, so before the solver
// look-ahead of blmcci the answer is the skyline path whatever the data say.
bool sparse() { return types::isolv != 0; }

// Names one value of a header record for an error message: record IMET and name IMET give RODO
// "IMET" IMET.
std::string header_value(std::string_view record, std::string_view name) {
    return "RODO \"" + std::string(record) + "\" " + std::string(name);
}

// The arrays live at module level and may still hold an earlier run's data, so they are released
// before being sized. Each extent is at least 1: 0 load cases still leave a column that can be
// addressed.
template <class T> void fresh2(FArray2<T> &a, int64_t n1, int64_t n2) {
    a.deallocate();
    a.allocate(std::max<int64_t>(n1, 1), std::max<int64_t>(n2, 1));
    a.fill(T{});
}

// These settings are global and outlive a module. Resetting them before the data are read keeps a
// solver choice made by an earlier module from leaking into this run.
void solver_defaults() {
    types::isolv = 0;
    types::ignd = 1;
    types::iio = 0;
    stat_fac::aff_iter = 1;
    stat_fac::stop_voran = 0;
    stat_temps::tass = stat_temps::tsym = stat_temps::tfac = stat_temps::titer = 0.0f;
    stat_fac::cmp_data = 0;
}

struct Header {
    double tol = 0.0;
    int32_t idyn = 0;
};

// The four header records.  Without an increment or an iteration nothing
// is computed, and method 6 assembles no matrix before the first solve.
Header read_header() {
    Header h;
    int32_t mexe = 0, nincr = 0, niter = 0, imet = 0, idyn = 0;
    read_values(kHeader, "INDICATEUR MEXE", mexe);
    esexe.mexe = mexe;
    read_values(kHeader, "NINCR,NITER,TOL", nincr, niter, h.tol);
    check_tolerance("RODO", kDriver, "TOL", h.tol);
    if (nincr < 1) ervali(kDriver, header_value("NINCR,NITER,TOL", "NINCR"), nincr);
    check_step_count("RODO", kDriver, "NINCR", nincr);
    if (niter < 1) ervali(kDriver, header_value("NINCR,NITER,TOL", "NITER"), niter);
    read_values(kHeader, "IMET", imet);
    if (imet == 6) ervali(kDriver, header_value("IMET", "IMET"), imet);
    read_values(kHeader, "IDYN", idyn);
    // Any non-zero value becomes 1, so the later tests idyn == 1 cover all dynamic runs.
    h.idyn = idyn != 0 ? 1 : 0;
    // The sizes reach record plas after their checks; allocate_work_arrays and print_header take
    // them from there.
    plas.imet = imet;
    plas.nincr = nincr;
    plas.niter = niter;
    return h;
}

void print_header(double tol) {
    impmet(plas, 1);
    afflbl(4);
    afvali("NBREINCREM", plas.nincr, 55, 11);
    afvali("NBREITERAT", plas.niter, 55, 11);
    afvalr("TOLRELACVG", tol, 55, 11);
    afflbl(1);
}

// Guards a length that will be kept in a 32-bit record word or used to build one. Up to 2147483647
// it comes back unchanged; beyond that it is reported as a failed allocation of that many doubles.
int64_t to_int32(int64_t n) {
    if (n > INT32_MAX) array_allocation_failed(n, sizeof(double));
    return n;
}

} // namespace

void rodo_m::allocate_work_arrays() {
    using namespace rodo_m;
    // The counts are copied to 64 bits so that products such as nelt * pinl_length are formed
    // without 32-bit overflow, before any range check.
    const int64_t ndim = codl.ndim, nnt = codl.nnt, ndlt = codl.ndlt;
    const int64_t ngrpe = elem.ngrpe, nelt = elem.nelt, nnel = elem.nnel, ncm = elem.ncm, nprel = elem.nprel;
    const int64_t cont1 = cont.nsig, cont2 = cont.ncomp, npi = plas.npg, neq = reso.neq, nclt = cond.nclt;
    const int64_t m = asse.ndle, ncond = std::max(condt.nset, 1), nchar = std::max(cchar.nchar, 1);
    const int64_t nincr = plas.nincr, nincr1 = nincr + 1;
    // Length per element: with 4 stress components and 4 integration points, 2 * (4 + 2 * 4) = 24.
    const int64_t pinl_length = to_int32(2 * (cont1 + 2 * npi));
    // vplas serves either 60 words per increment or one block per element, whichever is longer: 10
    // increments and 100 elements of 24 words give max(600, 2400) = 2400.
    const int64_t lplas = to_int32(std::max(60 * nincr, nelt * pinl_length));
    const int64_t kg = ndim == 3 ? 2 : 10;
    const int64_t l1 = std::max({nincr1, ndlt, nelt * pinl_length});
    // vtrav is one scratch vector sized to its largest layout; the last candidate leaves l1 words
    // behind a first part of ndlt. A new use that needs more room must join this maximum.
    const int64_t ltrav = std::max({nincr * cont1 * kg, 2 * ndim * nnt, nelt * cont1, ndlt + l1});
    // The vectors sized by lu can be longer than the number of equations: neq 50 with 10
    // increments gives 80. Loops over equations must therefore stop at neq, not at the array's
    // length.
    const int64_t lu = std::max(neq, 8 * nincr);
    const int64_t lcoel = std::max(nelt * cont1, 60 * nincr);
    const int64_t lcont = std::max({nnt * cont2, ndlt, int64_t{1}});
    const int64_t lnoli = 2 * (2 * cont1 + ndim * npi);
    const int64_t lpj = std::max(nelt * npi, ndlt);
    const int64_t lnbre = std::max(nelt, ndlt);
    const int64_t ltab = 10000 + std::max({ngrpe * (ncm + nprel), nelt * cont1, ndlt});
    // These lengths are published in the records so that other routines can find the block size
    // per element and the buffer length used here.
    pinl.value = static_cast<int32_t>(pinl_length);
    lvec.lbuf = static_cast<int32_t>(lplas);
    meth.nincr1 = static_cast<int32_t>(nincr1);

    fresh_array(kloce, m);
    fresh_array(vcore, ndim * nnel);
    fresh_array(vke, 2 * m * m);
    fresh_array(vfe, m);
    fresh_array(vdle, 2 * m);
    fresh_array(vint, pint.lpint);
    fresh_array(kinte1, 2 * nelt);
    fresh_array(kinte2, 2 * nelt);
    // The three diagonals are sized by degree of freedom, not by equation, unlike vtv or vta.
    for (auto *v : {&vkgd, &vmgd, &vcgd}) fresh_array(*v, ndlt);
    fresh_array(vcont, lcont);
    fresh_array(vcone, cont1);
    fresh_array(vcoel, lcoel);
    fresh_array(vut, lu);
    fresh_array(vtv, neq);
    fresh_array(vta, neq);
    fresh_array(vdimt, nclt);
    fresh_array(ktrav, ndlt);
    fresh2(ktrav1, 3, ndlt);
    fresh_array(vtrav, ltrav);
    fresh_array(vtrav1, std::max(nincr, ndlt));
    fresh_array(vtrav2, ndlt);
    fresh_array(kmit, neq);
    fresh_array(vpene, neq);
    fresh2(vft, nincr, nchar);
    fresh2(vct, nincr, ncond);
    fresh_array(vtim, nincr1);
    // The block tables serve the skyline path alone. Their 501 and 500 entries go with the limit
    // of 500 that blmcci puts in matrix.nbloc before plan_storage, so the three numbers must
    // change together.
    fresh_array(keb, sparse() ? 1 : 501);
    fresh_array(kpb, sparse() ? 1 : 500);
    fresh_array(vplas, lplas);
    fresh_array(vnoli, lnoli);
    fresh_array(vres, ndlt);
    fresh_array(kincr, nincr);
    fresh_array(vconv, 3 * nincr);
    fresh_array(kiter, nincr);
    fresh_array(ksre, nincr);
    ksre.fill(1);
    fresh_array(vui, lu);
    fresh_array(vdu, lu);
    fresh_array(vdimi, ndlt);
    fresh_array(vai, neq);
    fresh_array(vuir, ndlt);
    fresh_array(vinit, neq);
    fresh_array(vvir, ndlt);
    fresh_array(vflim, ndlt);
    fresh_array(vflin, ndlt);
    fresh2(vch, neq, nchar);
    fresh_array(vpt, lu);
    fresh_array(vpj, lpj);
    fresh_array(kni, nelt * nnel);
    fresh_array(kpni, nnt + 2);
    fresh_array(knbre, lnbre);
    fresh_array(knumo, 10);
    fresh_array(knelm, kg);
    fresh_array(vtrav3, ndlt);
    fresh_array(vdvt, nclt);
    fresh_array(vdat, nclt);
    fresh_array(vdai, nclt);
    fresh_array(vtrav4, neq);
    fresh_array(vreac, ndlt);
    fresh_array(ksurf, neq);
    fresh_array(tabsp, ltab);
    fresh_array(kcl1, ndlt);
}

namespace {

// The compressed-column arrays, once the sparse set-up has counted the
// stored values.
void allocate_sparse_arrays(int32_t idyn) {
    using namespace rodo_m;
    const int64_t neq = reso.neq;
    // On the sparse path this comes to neq + nnz, so 100 equations and 1200 stored values give
    // 1300; on the skyline path it is 1, a placeholder.
    const int64_t lcsc = int64_t{types::isolv != 0 ? 1 : 0} * (neq + stat_fac::nnz - 1) + 1;
    fresh_array(pkp, lcsc);
    fresh2(kimapd, neq, 2);
    for (auto *v : {&pmp, &pcp, &vavalm, &vavalc}) {
        // Released even in a static run, so that no matrix of an earlier dynamic run stays
        // allocated.
        v->deallocate();
        if (idyn == 1) fresh_array(*v, lcsc);
    }
}

// The skyline buffers: the profile in memory, or two block buffers.
void plan_storage(int32_t nmat, int32_t idyn) {
    using namespace rodo_m;
    fresh_array(vkgi, 1);
    int64_t lk = 1;
    if (!sparse()) {
        require_skyline_profile(kDriver);
        gesma1(nmat, 2 * nmat, model::kld.view(), keb.view(), kpb.view(), matrix.nbloc);
        // A profile that fits in one block is held whole. With several blocks two are in memory at
        // a time: blocks of 50000 values need a buffer of 100000.
        lk = matrix.nbloc <= 1 ? int64_t{matrix.lbloc} : 2 * int64_t{matrix.lbloc};
    } else {
        // Replaces the 500 set by blmcci, as the sparse path has no blocks.
        matrix.nbloc = 1;
        matrix.lbloc = 1;
    }
    fresh_array(vkgs, lk);
    for (auto *v : {&vmgs, &vcgs}) {
        v->deallocate();
        if (idyn == 1) fresh_array(*v, lk);
    }
}

void open_work_files(int32_t idyn) {
    // The earlier module's units are closed before new ones are opened, and this module's are
    // recorded last, once all are open.
    close_units_of_the_previous_module();
    // Matrix files are needed when the skyline does not fit in one block; mass and damping get
    // theirs in a dynamic run.
    if (!sparse() && matrix.nbloc > 1) {
        fictrv(3, frigi.unit2);
        if (idyn == 1) {
            fictrv(3, fmasse.unit);
            fictrv(3, famort.unit);
        }
    }
    open_integration_files();
    remember_units_of_this_module();
}

// Called at the normal end and from the error path, where the files may not have been opened yet;
// a unit of 0 is skipped.
void close_work_files() {
    for (int32_t *unit : {&fmasse.unit, &famort.unit})
        if (*unit != 0) ficclo(*unit);
    // The solver set-up opened the factor files when IIO is 1.
    if (sparse() && types::iio == 1)
        for (int32_t *unit : {&stofac::mfacr, &stofac::mfaci})
            if (*unit != 0) ficclo(*unit);
}

} // namespace

void refuse_non_symmetric_matrix() {
    if (asse.nsym == 0) return;
    // Any non-zero value is brought to 1, in agreement with the text printed below.
    asse.nsym = 1;
    const std::vector<std::string> lines = {"-------------------------", "NSYM=1 n'est pas autorise",
                                            "-------------------------"};
    for (const std::string &line : lines) wlig("l+e", line);
    stop_at_once({});
}

// An array added to rodo_m must be added to these lists too, or it keeps its memory after the
// module ends.
void rodo_m::release_all() {
    for (auto *a : {&kloce, &kinte1, &kinte2, &ktrav, &kmit, &keb, &kpb, &kincr, &kiter, &ksre, &kni, &kpni, &knbre,
                    &knumo, &knelm, &ksurf, &kcl1})
        a->deallocate();
    tabsp.deallocate();
    ktrav1.deallocate();
    for (auto *a : {&vcore, &vke,   &vfe,   &vdle,  &vint,   &vkgd,   &vmgd,   &vcgd,  &vcont, &vcone, &vcoel,
                    &vut,   &vtv,   &vta,   &vdimt, &vtrav,  &vtrav1, &vtrav2, &vpene, &vtim,  &vplas, &vnoli,
                    &vres,  &vconv, &vui,   &vdu,   &vdimi,  &vai,    &vuir,   &vinit, &vvir,  &vflim, &vflin,
                    &vpt,   &vpj,   &vtrav3, &vdvt, &vdat,   &vdai,   &vtrav4, &vreac, &pkp,   &pmp,   &pcp,
                    &vavalm, &vavalc, &vkgi, &vkgs, &vmgs,   &vcgs})
        a->deallocate();
    for (auto *a : {&vft, &vct, &vch}) a->deallocate();
    kimapd.deallocate();
}

// The order matters: the defaults precede the data that may change them, and the numbering, the
// header and the solver choice must be known before the arrays are sized.
void blmcci() {
    bdatnl();
    solver_defaults();
    number_free_degrees_of_freedom();
    const Header h = read_header();
    aftimo("TITMODMCCI", "RODO", 4, 1);
    // The data file comes back to this module's first option line.
    look_ahead_for_mul_lines("RODO", kDriver, "IGND,IIO");
    print_header(h.tol);
    // Three matrices in a dynamic run (stiffness, mass, damping), the stiffness alone in a static
    // one.
    const int32_t nmat = h.idyn == 1 ? 3 : 1;
    try {
        rodo_m::allocate_work_arrays();
        // Must come before allocate_sparse_arrays, which reads the count of stored values.
        init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
        allocate_sparse_arrays(h.idyn);
        matrix.nbloc = 500;
        // Placed ahead of the storage plan and the work files, so a refused model opens none of
        // them.
        refuse_non_symmetric_matrix();
        plan_storage(nmat, h.idyn);
        open_work_files(h.idyn);
        exmcci(h.tol, h.idyn);
        // Receives the unit numbers of the matrix files, so it runs before close_work_files.
        carmat(nmat, nmat, 2 * nmat, asse.nsym, 0, frigi.unit2, frigi.unit2, 0, fmasse.unit, famort.unit);
    } catch (...) {
        close_work_files();
        rodo_m::release_all();
        // Passes the same exception on once files and arrays are released.
        throw;
    }
    close_work_files();
    rodo_m::release_all();
}

} // namespace voran
