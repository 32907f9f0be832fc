// The driver of module DUVU: the header records, the look-ahead for the
// solver options, the equation numbering, the work arrays of duvu_m, the
// group scan and the storage plan, then the execution the method and the
// materials call for.
#include "modules/nonlinear/duvu.hpp"

#include "families/solids/duvu_element.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/resize.hpp"
#include "kernel/run_files.hpp"
#include "kernel/text.hpp"
#include "model/char.hpp"
#include "model/cond.hpp"
#include "model/data_records.hpp"
#include "model/numbering.hpp"
#include "model/time_lists.hpp"
#include "modules/linear/line.hpp"
#include "modules/nonlinear/duvu_reactions.hpp"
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
#include <climits>
#include <initializer_list>
#include <string>

namespace voran {

namespace {

// A zero-filled array of n values; none for n below 1.
template <class T> void sized(FArray<T> &a, int64_t n) {
    a.deallocate();
    a.allocate(std::max<int64_t>(n, 0));
}

template <class T> void sized(FArray2<T> &a, int64_t n1, int64_t n2) {
    a.deallocate();
    a.allocate(n1, n2);
}

int64_t largest(std::initializer_list<int64_t> values) { return std::max(values); }

} // namespace

namespace duvu_m {

void allocate_all() {
    const int64_t m = asse.ndle, nnel = elem.nnel, ndim = codl.ndim, nnt = codl.nnt, ndlt = codl.ndlt;
    const int64_t ngrpe = elem.ngrpe, nelt = elem.nelt, ncm = elem.ncm, nprel = elem.nprel;
    const int64_t neq = reso.neq, nclt = cond.nclt, ncs1 = cont.nsig, ncs2 = cont.ncomp;
    const int64_t npi1 = pint.npg_max, npi3 = pint.lpint, npgmax = plas.npg, nvp = tvplas.nvar;
    const int64_t nincr = plas.nincr, nchar = cchar.nchar, ncond = condt.nset;
    const bool skyline = types::isolv == 0;
    // The increment tables hold at least 100 increments, the equation
    // vectors at least 800 values.
    const int64_t n100 = std::max<int64_t>(nincr, 100);
    const int64_t nv = std::max(8 * n100, ndlt);

    sized(kloce, m);
    sized(vcore, nnel * ndim);
    sized(vke, 2 * m * m);
    sized(vfe, m);
    sized(vdle, m);
    sized(vint, npi3);
    sized(kinte1, 2 * nelt);
    sized(kinte2, 2 * nelt);
    sized(vcone, ncs1);
    sized(vui, nv);
    sized(vuj, nv);
    sized(vut, nv);
    sized(vtrav, largest({2 * ndim * nnt, ndlt, nelt * ncs1}));
    sized(vpt, nv);
    sized(vpj, largest({nelt * npgmax, 2 * ndlt}));
    // Every element's state in one buffer of lvec word 1 reals; with a
    // group of material model 28 it holds the kinematic state of the points.
    const int64_t kinematic = kinematic_state_needed(model::kprop.view(), elem.ngrpe) ? kKinematicWords * npgmax : 0;
    const int64_t state_length = npgmax * nvp + 2 * ncs1 + kinematic;
    const int64_t buffer_length = std::max(nelt * state_length, 600 * n100);
    if (state_length > INT32_MAX || buffer_length > INT32_MAX) array_allocation_failed(buffer_length, sizeof(double));
    pinl.value = static_cast<int32_t>(state_length);
    lvec.lbuf = static_cast<int32_t>(buffer_length);
    sized(vplas, buffer_length);
    sized(vres, nv);
    vch.deallocate();
    vft.deallocate();
    if (nchar > 0) {
        sized(vch, neq, nchar);
        sized(vft, nincr, nchar);
    }
    sized(vcoel, std::max(nelt * ncs1, 600 * n100));
    sized(vcont, largest({nnt * ncs2, ndlt, 1}));
    sized(knbre, largest({2 * nnt, nelt, ndlt}));
    sized(vkgd, skyline ? neq : 1);
    sized(keb, skyline ? 501 : 1);
    sized(kpb, skyline ? 500 : 1);
    // One element's state, then its total displacements (residual passes).
    sized(vnoli, std::max(nvp * npi1 + 4 * ncs1, state_length + std::max(nnel * ndim, m)));
    // The passes read each element's state and stresses before they write
    // them, and a page first read is the system's shared zero page: the
    // write that replaces it then interrupts every core that runs one of
    // the team's threads (a TLB flush), thousands of times in the first
    // pass.  Written here instead, on this thread, before any team.
    vplas.fill(0.0);
    vcoel.fill(0.0);
    sized(vdim1, nclt);
    const int64_t scratch = largest({nnt, nclt, nelt, ndlt});
    sized(ktrav, scratch);
    sized(vdim2, nclt);
    sized(kcl1, ndlt);
    sized(vflim, scratch);
    sized(vct, nincr, ncond);
    sized(kincr, n100);
    sized(knumo, 100);
    sized(vconv, 3 * n100);
    sized(kiter, n100);
    sized(knelm, nelt);
    sized(vinit, neq);
    sized(kni, nnel * nelt + 1);
    sized(kpni, nnt + 2);
    sized(ksre, n100);
    ksre.fill(1);
    const bool accelerated = plas.imet >= 11 && plas.imet <= 100;
    for (auto *a : {&vui1, &vfi1, &vfi2, &vup, &vui2}) {
        a->deallocate();
        if (accelerated) sized(*a, neq);
    }
    sized(tabsp, 10000 + largest({ngrpe * (ncm + nprel), ndlt, nelt * ncs1}));
}

void allocate_matrix() {
    int64_t length = 1;
    if (types::isolv == 0) length = matrix.nbloc <= 1 ? int64_t{matrix.lbloc} : 2 * int64_t{matrix.lbloc};
    sized(vkgs, length);
    sized(vkgi, asse.nsym == 1 ? length : 1);
}

void release_all() {
    for (auto *a : {&kloce, &kinte1, &kinte2, &knbre, &keb, &kpb, &ktrav, &kcl1, &kincr, &knumo, &kiter, &knelm,
                    &kni, &kpni, &ksre})
        a->deallocate();
    for (auto *a : {&vcore, &vke, &vfe, &vdle, &vint, &vcone, &vui, &vuj, &vut, &vtrav, &vpt, &vpj, &vplas, &vres,
                    &vcoel, &vcont, &vkgd, &vnoli, &vdim1, &vdim2, &vflim, &vconv, &vinit, &vui1, &vfi1, &vfi2, &vup,
                    &vui2, &vrea, &vrea0, &vkgs, &vkgi, &vplas_start, &vcoel_start, &vdim1_start, &vut_start})
        a->deallocate();
    for (auto *a : {&vch, &vft, &vct}) a->deallocate();
    kstart.deallocate();
    tabsp.deallocate();
}

} // namespace duvu_m

namespace {

const RecordPlace kPlace{"DUVU"};

// A header value the module cannot run with, named with the module and its
// record.
std::string header_value(std::string_view record, std::string_view name) {
    return "DUVU \"" + std::string(record) + "\" " + std::string(name);
}

// Step 2: the three header records.  Counts and a tolerance below 0 mean
// nothing, and the method codes start at 1.
void read_header_records(double &tol) {
    int32_t mexe = 0;
    read_values(kPlace, "INDICATEUR MEXE", mexe);
    esexe.mexe = mexe;
    read_values(kPlace, "NINCR,NITER,TOL", plas.nincr, plas.niter, tol);
    if (plas.nincr < 0) ervali("BLMCNL", header_value("NINCR,NITER,TOL", "NINCR"), plas.nincr);
    check_step_count("DUVU", "BLMCNL", "NINCR", plas.nincr);
    if (plas.niter < 0) ervali("BLMCNL", header_value("NINCR,NITER,TOL", "NITER"), plas.niter);
    if (!(tol >= 0.0)) refuse_real_value("BLMCNL", header_value("NINCR,NITER,TOL", "TOL"), tol);
    read_values(kPlace, "IMET", plas.imet);
    if (plas.imet < 1) ervali("BLMCNL", header_value("IMET", "IMET"), plas.imet);
}

// Step 5: one prescribed value per degree of freedom at most.
void size_prescribed_values() {
    if (!model::vdimp.allocated()) {
        model::vdimp.allocate(codl.ndlt);
        return;
    }
    alloc_m::motabr(model::vdimp, codl.ndlt);
}

// Step 6: the equations of this module.  On the sparse paths the degrees of
// freedom that belong to no element of an active group get none.
void number_equations() {
    using namespace duvu_m;
    const int64_t ndlt = codl.ndlt;
    FArray<int32_t> ku(ndlt);
    FArray<double> vu(ndlt);
    sized(ktrav, ndlt);
    sized(vtrav, ndlt);
    sized(kloce, int64_t{codl.nnt} * codl.ndln);
    confku(ku, vu, ktrav, vtrav);
    if (types::isolv != 0)
        for (int64_t d = 1; d <= ndlt; ++d)
            if (model::kdlei(d) == 1) ku(d) = 1;
    konfig(model::knte, model::kpnte, model::kdlnc, ku, vu, model::kneq, model::kld, model::knemm, kloce,
           model::vdimp);
    for (auto *a : {&ktrav, &kloce}) a->deallocate();
    vtrav.deallocate();
}

// Step 7: the special and contact elements take the initial-stress method.
void special_elements_method() {
    if (plas.imet != 2) return;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const std::string &type = model::ktype(e);
        if (type.starts_with("FD") || type.starts_with("SP")) {
            afchme(11, plas.imet, 1, 5);
            plas.imet = 1;
            return;
        }
    }
}

// Step 8.
void print_title(double tol) {
    aftimo("TITMODMCNL", "DUVU", 4, 1);
    sigz.ltable = 0;
    impmet(plas, 1);
    afflbl(4);
    afvali("NBREINCREM", plas.nincr, 55, 11);
    afvali("NBREITERAT", plas.niter, 55, 11);
    afvalr("TOLRELACVG", tol, 55, 11);
    afflbl(1);
}

// Step 11: the boundary-node table of the reactions.
void reaction_table(bool reactions) {
    if (reactions) {
        voran::reaction_table(duvu_m::vrea);
        return;
    }
    duvu_m::vrea.deallocate();
    duvu_m::vrea.allocate(1);
}

// The residual evaluation knows the initial-stress, tangent and mixed
// methods (1, 2, 3), their accelerated forms (11 to 13), the arc length and
// the evaluation from the whole increment (above 100); the other codes would
// leave the out-of-balance forces of the last iteration in place.
void refuse_methods_without_residual() {
    const int32_t imet = plas.imet;
    if ((imet >= 4 && imet <= 10) || (imet >= 14 && imet <= 20))
        ervali("BLMCNL", header_value("IMET", "IMET"), imet);
}

// Step 15 (the skyline path only: the sparse paths have no block tables).
void plan_storage(int32_t ntri) {
    if (types::isolv != 0) return;
    gesma1(ntri, 2 * ntri, model::kld.view(), duvu_m::keb.view(), duvu_m::kpb.view(), matrix.nbloc);
}

// Step 17.
void execute(int32_t variant, double tol) {
    const int32_t neq = reso.neq;
    if (variant == 3) msgerr("BLMCNL", 505, 1, 9999);
    if (variant == 2) exmchs(neq, plas, tol);
    else if (plas.imet >= 21 && plas.imet <= 100) exparc(neq, plas, tol);
    else exmcnl(neq, plas, tol);
}

} // namespace

void open_integration_files() {
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    if (fint.nrect == 0) return;
    fictrv(3, fint.unit);
    fictrv(3, fint.unit2);
}

void reset_solver_choice() {
    types::isolv = 0;
    types::ignd = 1;
    types::iio = 0;
    stat_fac::aff_iter = 0;
    stat_fac::stop_voran = 0;
    stat_temps::tass = stat_temps::tsym = stat_temps::tfac = stat_temps::titer = 0.0f;
    stat_fac::cmp_data = 0;
}

// Step 16: the matrix blocks and the two integration-data files.
void open_nonlinear_work_files() {
    close_units_of_the_previous_module();
    fictrv(3, frigi.unit2);
    open_integration_files();
    remember_units_of_this_module();
}

void blmcnl() {
    // Step 1: the solver of the module is chosen again by its own look-ahead.
    reset_solver_choice();
    bdatnl();
    double tol = 0.0;
    read_header_records(tol);
    const bool reactions = look_ahead_for_mul_lines("DUVU", "BLMCNL", "IGND,IIO", true);

    try {
        size_prescribed_values();
        number_equations();
        if (types::isolv == 0) require_skyline_profile("BLMCNL");
        special_elements_method();
        print_title(tol);
        duvu_m::allocate_all();
        reaction_table(reactions);
        matrix.nbloc = 500;
        int32_t variant = 1;
        calgor(model::kprop.view(), model::vprop.view(), model::ktype.view(), model::kpgre.view(), plas.imet,
               variant);
        refuse_methods_without_residual();
        stat_fac::cmp_data = 0;
        init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
        const int32_t ntri = asse.nsym == 0 ? 1 : 2;
        plan_storage(ntri);
        duvu_m::allocate_matrix();
        open_nonlinear_work_files();
        execute(variant, tol);
        carmat(ntri, 1, 2 * ntri, asse.nsym, 0, frigi.unit2, 0, 0, 0, 0);
    } catch (...) {
        duvu_m::release_all();
        throw;
    }
    duvu_m::release_all();
}

} // namespace voran
