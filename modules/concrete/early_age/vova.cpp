// Module VOVA: driver and work arrays.  The driver numbers the equations for
// the union of the condition sets, reads the two header records, takes the
// solver from the MUL lines of the rest of the data file, allocates the work
// arrays, plans the matrix storage, opens the work files and runs exmexo.
#include "modules/concrete/early_age/vova.hpp"

#include "fe/skyline_plan.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/messages.hpp"
#include "kernel/resize.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "model/cond.hpp"
#include "model/data_records.hpp"
#include "model/numbering.hpp"
#include "model/time_lists.hpp"
#include "modules/linear/line.hpp"
#include "modules/nonlinear/nonlinear.hpp"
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

namespace vova_m {

void release_all() {
    for (auto *a : {&kloce, &kinte, &kcl1, &ktrav, &keb, &kpb, &kdlnc1, &ktrv1, &kiter, &ksre, &kpas, &kpoin})
        a->deallocate();
    for (auto *a : {&vcore, &vke, &vfe, &vdle, &vint, &vfg, &vfm, &vflim, &vdim1, &vdim2, &vdimj, &vum, &vdu, &vteta,
                    &vdteta, &valph, &vdalph, &valpg, &vnoli, &vdcth, &vkgd, &vcoel, &vcone, &vuj, &vpj, &vres,
                    &vplas, &vconv, &vycg, &vtim, &vauxv, &vauxv2, &vtrav, &vkgs})
        a->deallocate();
    for (auto *a : {&vft, &vct, &vnm}) a->deallocate();
    tabsp.deallocate();
}

} // namespace vova_m

namespace {

constexpr const char *kDriver = "BLMEXO";
const RecordPlace kHeader{"VOVA"};

void shared_settings() {
    aar.iaar = 0;
    plas.imet = 1;
    types::isolv = 0;
    types::ignd = 1;
    types::iio = 0;
    stat_fac::aff_iter = 0;
    stat_fac::stop_voran = 0;
    stat_fac::cmp_data = 0;
    stat_temps::tass = stat_temps::tsym = stat_temps::tfac = stat_temps::titer = 0.0f;
    // The module activates no groups by phase: an ACT of an earlier module
    // must not make the element loops skip groups.
    murta.words(1) = 0;
}

// The creep relaxation of model 55 divides by its real properties 4 (the
// viscosity ratio) and 5 (the relaxation time): a solid group that gives
// either at 0 or below is refused.
void check_creep_groups() {
    std::vector<char> solid(static_cast<std::size_t>(std::max(elem.ngrpe, 0)) + 1, 0);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const std::string &t = model::ktype(e);
        if (t.rfind("MB", 0) == 0 || t.rfind("MT", 0) == 0) solid[static_cast<std::size_t>(model::kpgre(e))] = 1;
    }
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        if (solid[static_cast<std::size_t>(g)] == 0 || model::kprop(int64_t(g - 1) * elem.ncg + 1) != 55) continue;
        const int64_t reals = int64_t(g - 1) * (elem.ncm + elem.nprel);
        for (int32_t k : {4, 5}) {
            const double v = model::vprop(reals + k);
            if (!(v > 0.0)) refuse_group_value(kDriver, g, "VPROP(" + std::to_string(k) + ")", v);
        }
    }
}

void number_equations() {
    if (!model::vdimp.allocated()) {
        model::vdimp.allocate(1);
        model::vdimp.fill(0.0);
    }
    if (condt.nset > 0) alloc_m::motabr(model::vdimp, codl.ndlt);
    const int64_t ndlt = codl.ndlt;
    FArray<int32_t> ku(std::max<int64_t>(ndlt, 1));
    FArray<double> vu(std::max<int64_t>(ndlt, 1));
    using namespace vova_m;
    fresh_array(ktrav, ndlt);
    fresh_array(vtrav, ndlt);
    fresh_array(kloce, int64_t{codl.nnt} * codl.ndln);
    confku(ku, vu, ktrav, vtrav);
    konfig(model::knte, model::kpnte, model::kdlnc, ku, vu, model::kneq, model::kld, model::knemm, kloce,
           model::vdimp);
    for (auto *a : {&ktrav, &kloce}) a->deallocate();
    vtrav.deallocate();
}

void fresh2(FArray2<double> &a, int64_t n1, int64_t n2, double value) {
    a.deallocate();
    a.allocate(std::max<int64_t>(n1, 1), std::max<int64_t>(n2, 1));
    a.fill(value);
}

// The work arrays, in the order of the module's table; vft, vct and vycg
// only where they serve.
void allocate_arrays(int32_t npas1) {
    using namespace vova_m;
    const int64_t ndim = codl.ndim, nnt = codl.nnt, ndlt = codl.ndlt, nelt = elem.nelt, neq = reso.neq;
    const int64_t m = asse.ndle, nc = cont.nsig, npi = pint.npg_max, npt = pint.lpint, nclt = cond.nclt;
    const int64_t nmax = std::max({nelt, ndlt, nclt, nnt});
    const int64_t isolv = types::isolv != 0 ? 1 : 0;
    fresh_array(kloce, m);
    fresh_array(vcore, ndim * elem.nnel);
    fresh_array(vke, m * m);
    fresh_array(vfe, m);
    fresh_array(vdle, m);
    fresh_array(vint, npt);
    fresh_array(kinte, 2 * nelt);
    fresh_array(vfg, ndlt);
    fresh_array(vfm, 2 * ndlt);
    fresh_array(vflim, nmax);
    for (auto *a : {&vdim1, &vdim2, &vdimj}) fresh_array(*a, nclt);
    fresh_array(kcl1, ndlt);
    fresh_array(vum, ndlt);
    // The right-hand side, the solution and the displacements by degree of
    // freedom: NNT (NDIM + 1) words are short of NDLT when shells or beams
    // give their nodes six degrees of freedom.
    fresh_array(vdu, std::max(nnt * (ndim + 1), ndlt));
    fresh_array(vteta, nnt);
    fresh_array(vdteta, nnt);
    fresh_array(valph, 3 * nnt);
    fresh_array(vdalph, nnt);
    fresh_array(valpg, npi * nelt);
    fresh_array(vnoli, 4 * nc + 3 * ndim * npi);
    fresh_array(vdcth, 3 * nc * nelt);
    fresh_array(ktrav, nmax);
    fresh_array(vkgd, neq);
    fresh_array(vcoel, 2 * nc * nelt);
    fresh_array(vcone, 2 * nc);
    fresh_array(keb, 501 - 500 * isolv);
    fresh_array(kpb, 500 - 499 * isolv);
    fresh_array(kdlnc1, nnt + 1);
    fresh_array(ktrv1, nnt);
    if (cchar.nchar > 0) fresh2(vft, npas1, cchar.nchar, 1.0);
    if (cond.nclnz > 0) fresh2(vct, npas1, condt.nset, 1.0);
    fresh_array(vuj, ndlt);
    fresh_array(vpj, ndlt);
    fresh_array(vres, 2 * ndlt);
    fresh_array(vplas, int64_t{pinl.value} * nelt);
    fresh_array(vconv, 3 * int64_t{npas1});
    fresh_array(kiter, npas1);
    fresh_array(ksre, npas1);
    ksre.fill(1);
    if (ndim == 2) fresh_array(vycg, 2 * npi * nelt);
    fresh_array(vtim, npas1);
    fresh_array(kpas, npas1);
    fresh_array(vauxv, 2 * nnt);
    fresh_array(kpoin, nnt);
    const int64_t props = int64_t{elem.ngrpe} * (int64_t{elem.ncm} + elem.nprel);
    fresh_array(tabsp, 10000 + std::max({props, nc * nelt, ndlt}));
    fresh_array(vauxv2, 2 * nnt);
    fresh_array(vtrav, ndlt);
    fresh2(vnm, npas1, 3, 0.0);
}

void plan_storage_and_work_files() {
    matrix.nbloc = 500;
    asse.nsym = 0;
    stat_fac::cmp_data = 0;
    init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
    if (types::isolv == 0) {
        require_skyline_profile(kDriver);
        gesma1(1, 2, model::kld.view(), vova_m::keb.view(), vova_m::kpb.view(), matrix.nbloc);
    } else {
        matrix.nbloc = 1;
        matrix.lbloc = 1;
    }
    close_units_of_the_previous_module();
    if (matrix.nbloc > 1) fictrv(3, frigi.unit2);
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    if (fint.nrect != 0) fictrv(3, fint.unit);
    remember_units_of_this_module();
    const int64_t blocks = matrix.nbloc == 1 ? 1 : 2;
    fresh_array(vova_m::vkgs, types::isolv != 0 ? 1 : blocks * matrix.lbloc);
}

} // namespace

void blmexo() {
    aftimo("TITMODMEXO", "VOVA", 4, 1);
    check_creep_groups();
    shared_settings();
    number_equations();
    int32_t mexe = 0, npas1 = 0;
    read_values(kHeader, "INDICATEUR MEXE", mexe);
    esexe.mexe = mexe;
    read_values(kHeader, "NPAS1", npas1);
    // The tables of the options are read for step 0 already.
    if (npas1 < 1) ervali(kDriver, "NPAS1", npas1);
    check_step_count("VOVA", kDriver, "NPAS1", npas1);
    // The data file comes back to this module's option lines.
    look_ahead_for_mul_lines("VOVA", kDriver, "IGND,IIO");
    bdatnl();
    pinl.value = 4 * cont.nsig + 5 * plas.npg;
    try {
        allocate_arrays(npas1);
        plan_storage_and_work_files();
        exmexo(npas1);
        fint.unit2 = 0;
        asse.nsym = 0;
        carmat(1, 1, 2, asse.nsym, 0, frigi.unit2, frigi.unit2, 0, 0, 0);
    } catch (...) {
        vova_m::release_all();
        throw;
    }
    vova_m::release_all();
}

void exmexo(int32_t npas1) {
    bfgs.incr = 0;
    VovaOptions o;
    lemexo(npas1, o);
    dtli.step = npas1 - 1;
    if (typex.value != 1) return;
    exmexo_steps(npas1, o);
}

} // namespace voran
