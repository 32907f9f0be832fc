// Module VUDI, driver and execution start: the header records, the solver
// look-ahead, the numbering of every degree of freedom as an equation, the
// work arrays of vudi_m, the storage plan, the time record, the options and
// the initial print.
#include "modules/consolidation/vudi.hpp"

#include "families/consolidation/vudi_element.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/nodal_print.hpp"
#include "fe/print_helpers.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/resize.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "laws/classical/gauss_point.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "model/data_records.hpp"
#include "model/time_lists.hpp"
#include "model/numbering.hpp"
#include "modules/consolidation/consolidation.hpp"
#include "modules/linear/line.hpp"
#include "modules/nonlinear/duvu.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"
#include "solvers/setup.hpp"
#include "solvers/solver_interface.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace vudi_m {

void release_all() {
    for (auto *a : {&klim1, &kloce, &kinte, &ktrav, &kcond, &keb, &kpb, &ksre, &knelm, &kimperm}) a->deallocate();
    for (auto *a : {&vcore, &vke,    &vfe,   &vdle,  &vint,  &vum,    &vdum,  &vfm,    &vfg,    &vft,
                    &vtemps, &vknd,  &vcond, &vcont, &vcoel, &vbid,   &vcone, &vcone2, &vpress, &vpresz,
                    &vtrav, &vplas,  &vres,  &vnoli, &vinit, &vdum1,  &vpj,   &vumt,   &vfg0,   &vcondec,
                    &vcong, &vsg,    &vflu,  &pvols, &vkgs,  &vkgi})
        a->deallocate();
    tabsp.deallocate();
    kimapd.deallocate();
}

} // namespace vudi_m

namespace {

const RecordPlace kPlace{"VUDI"};

void print_title() {
    fwrite(esexe.listing_unit, "('1',//,1X,'RESOLUTION D UN PROBLEME',' DE CONSOLIDATION ELASTOPLASTIQUE ( C S N L )',"
                               "/,1X,69('='),//)");
}

struct Header {
    int32_t npas1 = 0;
    double tol = 0.0;
};

Header read_header_records() {
    Header h;
    read_values(kPlace, "INDICATEUR MEXE", esexe.mexe);
    read_values(kPlace, "NITER,TOL", plas.niter, h.tol);
    check_tolerance("VUDI", "BLCSNL", "TOL", h.tol);
    read_values(kPlace, "NPAS1", h.npas1);
    // The time table has NPAS1 values, T0 first.
    if (h.npas1 < 1) ervali("BLCSNL", "VUDI \"NPAS1\" NPAS1", h.npas1);
    check_step_count("VUDI", "BLCSNL", "NPAS1", h.npas1);
    return h;
}

// The time record, T0 then the step lengths, read as it comes: a wild
// NPAS1 stops at the end of the file, before the arrays of its length are
// allocated.  The steps divide by their length.
void read_time_record(int32_t npas1) {
    using vudi_m::vtemps;
    read_new_array(kPlace, "T0, DT(I),I=1,NPAS", vtemps, npas1);
    check_start_and_step_list(TimeList{"VUDI", "BLCSNL", "T0, DT(I),I=1,NPAS"}, vtemps.view(), npas1);
}

// The arrays of vudi_m, in the order of their table, cleared (vtemps holds
// the time record already).
void allocate_arrays(int32_t npas1, int32_t ncond, int32_t nnmax) {
    using namespace vudi_m;
    using voran::fresh_array;
    const int64_t ndlt = codl.ndlt, nelt = elem.nelt, nnt = codl.nnt, m = asse.ndle, nsig = cont.nsig,
                  neq = reso.neq, lpinl = pinl.value, ngrpe = elem.ngrpe;
    const bool sparse = types::isolv > 0;
    fresh_array(kloce, m);
    fresh_array(vcore, int64_t{elem.nnel} * codl.ndim);
    fresh_array(vke, 2 * m * m);
    fresh_array(vfe, m);
    // Option 51 takes the iteration's increment and the total displacements.
    fresh_array(vdle, 2 * m);
    fresh_array(vint, pint.lpint);
    fresh_array(kinte, 2 * nelt);
    for (auto *a : {&vum, &vdum, &vfm}) fresh_array(*a, ndlt);
    fresh_array(vfg, std::max<int64_t>(ndlt, npas1));
    vft.deallocate();
    if (cchar.nchar > 0) fresh_array(vft, int64_t{npas1} * cchar.nchar);
    fresh_array(ktrav, std::max(nsig * nelt, ndlt));
    fresh_array(vknd, neq);
    fresh_array(kcond, int64_t{ncond} * npas1);
    fresh_array(vcond, int64_t{ncond} * npas1);
    fresh_array(vcont, nnt * cont.ncomp);
    for (auto *a : {&vcoel, &vbid}) fresh_array(*a, nsig * nelt);
    for (auto *a : {&vcone, &vcone2}) fresh_array(*a, nsig);
    for (auto *a : {&vpress, &vpresz}) fresh_array(*a, nelt * nnmax);
    fresh_array(keb, sparse ? 1 : 501);
    fresh_array(kpb, sparse ? 1 : 500);
    fresh_array(vtrav, std::max({ndlt, nelt * lpinl, nsig * nelt, nnt}));
    fresh_array(vplas, nelt * lpinl);
    fresh_array(vres, ndlt);
    // One element's state vector passes through it.
    fresh_array(vnoli, std::max(4 * nsig, lpinl));
    fresh_array(vinit, nsig * nelt);
    fresh_array(vdum1, ndlt);
    fresh_array(ksre, npas1);
    ksre.fill(1);
    fresh_array(vpj, nelt * lpinl);
    const int64_t props = ngrpe * (elem.ncm + elem.nprel);
    fresh_array(tabsp, std::max({props, ndlt, nsig * nelt}) + 10000);
    fresh_array(vumt, ndlt);
    fresh_array(vfg0, std::max<int64_t>(ndlt, npas1));
    fresh_array(vcondec, npas1);
    for (auto *a : {&vcong, &vsg}) fresh_array(*a, nsig * nelt);
    fresh_array(vflu, ndlt);
    fresh_array(pvols, 2 * ngrpe);
    fresh_array(knelm, nelt);
    fresh_array(kimperm, nnt);
}

// The saved diagonal, the sparse diagonal positions, the skyline plan with
// its block file, the integration-data files and the matrix storage.
void plan_storage() {
    using namespace vudi_m;
    close_units_of_the_previous_module();
    fictrv(2, frigi.unit3);
    matrix.nbloc = 500;
    stat_fac::cmp_data = 0;
    // The step matrix is symmetric but indefinite (its head block is
    // negative): the sparse solvers factorise it as a general matrix, both
    // triangles assembled from the same element matrices.
    asse.nsym = types::isolv > 0 ? 1 : 0;
    init_solveur(model::knte, model::kpnte, model::kpgre, model::kdlnc.view(), model::kneq.view());
    kimapd.deallocate();
    kimapd.allocate(std::max(reso.neq, 1), 2);
    const bool skyline = types::isolv == 0;
    if (skyline) {
        gesma1(1, 2, model::kld.view(), keb.view(), kpb.view(), matrix.nbloc);
        if (matrix.nbloc > 1) fictrv(3, frigi.unit2);
    }
    open_integration_files();
    remember_units_of_this_module();
    const int64_t lbloc = matrix.lbloc;
    const int64_t terms = !skyline ? 1 : matrix.nbloc <= 1 ? lbloc : 2 * lbloc;
    fresh_array(vkgs, terms);
    fresh_array(vkgi, terms);
}

// The files the options opened and the saved diagonal serve this module
// only.
void close_module_files() {
    for (int32_t *unit : {&frigi.unit3, &frep.read_unit, &frep.write_unit, &fstk.displacements, &fstk.heads,
                          &fstkch.inp, &fstkch.nap})
        if (*unit != 0) ficclo(*unit);
}

} // namespace

void svkneq(FView<int32_t> kneq, FView<int32_t> list, int32_t n, int32_t &count) {
    count = 0;
    for (int32_t i = 1; i <= n; ++i)
        if (kneq(i) <= 0) list(++count) = i;
}

// The consolidation groups whose laws VUDI's constitutive pass cannot take,
// refused before anything is computed, the group and the model named: the
// secant law 83 (DUVU's total-load execution alone computes it), the laws
// whose points integrate nothing (the stresses would stay as they start),
// inclusions (model 43's, the toolbox's reinforcements), and the
// anisotropic Tresca law 40 outside plane strain, as DUVU refuses it.
void refuse_laws_vudi_cannot_take() {
    std::vector<char> seen(std::size_t(elem.ngrpe) + 1, 0);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t g = model::kpgre(e);
        if (g < 1 || g > elem.ngrpe || seen[std::size_t(g)]) continue;
        seen[std::size_t(g)] = 1;
        int32_t ifam = 0, ierr = 0;
        family(model::ktype(e), ifam, ierr);
        if (ierr != 0 || (ifam != 41 && ifam != 42)) continue;
        const FView<int32_t> kprop = model::kprop.view().at(int64_t(g - 1) * elem.ncg + 1);
        if (kprop(elem.ncg - 1) == 0) continue; // an inactive group is elastic
        const int32_t imod = kprop(1);
        if (imod == 83) refuse_group_law("BLCSNL", g, imod, "LOISECANTE", "IMOD", imod);
        const int32_t code = imod >= 1 && imod <= 100 ? procedure_code(imod) : -1;
        if (code == 8 || code == 9) refuse_group_law("BLCSNL", g, imod, "VUDISANSLOI", "IMOD", imod);
        // Inclusions stiffen the solids' matrix and carry stresses of their
        // own: the consolidation elements hold neither.
        const FView<double> vprop = model::vprop.view().at(int64_t(g - 1) * (elem.ncm + elem.nprel) + 1);
        if (group_has_inclusions(kprop, vprop)) refuse_group_law("BLCSNL", g, imod, "SANSINCLUS", "IMOD", imod);
        if (imod == 40 && (ifam == 42 || kprop(2) != 1)) refuse_anisotropic_tresca("BLCSNL", g);
    }
}

void blcsnl() {
    using namespace vudi_m;
    // Every degree of freedom becomes an equation for the penalties; COND's
    // numbering is given back when the module ends, for the next module.
    const ModelNumberingScope numbering;
    reset_solver_choice();
    print_title();
    check_consolidation_dofs("BLCSNL");
    if (typex.value == 1) sores1("VUDI", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    int32_t unconverged = 0;
    run_consolidation_module(
        [&unconverged] {
            // The degrees of freedom COND prescribed, before every one becomes
            // an equation.
            const int32_t ndlt = codl.ndlt;
            fresh_array(klim1, ndlt);
            int32_t nlim1 = 0;
            svkneq(model::kneq.view(), klim1.view(), std::min<int32_t>(ndlt, int32_t(model::kneq.size())), nlim1);
            number_every_dof();

            plas.npg = pint.npg_max;
            const Header h = read_header_records();
            // The data file comes back to the end of the header records, where
            // the time record follows (a keyword line may hold more than the
            // keyword: it is not searched for again).
            look_ahead_for_mul_lines("VUDI", "BLCSNL", "IGND,IIO", true);
            if (types::isolv == 0) require_skyline_profile("BLCSNL");

            csli.npas = h.npas1 - 1;
            const int32_t ncond = std::max(condt.nset, 1);
            fwrite(esexe.listing_unit,
                   "(////,10X,'NPAS1.........................',I5,/,10X,'Nombre de pas de temps.......:',I5,//)",
                   h.npas1, csli.npas);

            read_time_record(h.npas1);
            refuse_laws_vudi_cannot_take();

            // The element state: stresses, plastic strains, then the points'
            // internal variables (a toolbox group may keep more than four).
            // The classical laws address their points' kinematic state (model
            // 28) after four variables at least.
            if (tvplas.nvar < 4) tvplas.nvar = 4;
            pinl.value = 2 * cont.nsig + (vudi_point_variables() + vudi_kinematic_words()) * pint.npg_max;
            const int32_t nnmax = codl.ndim == 2 ? 9 : 27;
            alloc_m::motabr(model::vdimp, std::max(condt.nclt_max, 1));
            fflu.words.deallocate();
            fflu.words.allocate(std::max(5 * elem.ngrpe, 1));
            fflu.words.fill(0.0f);
            check_rscsnl_capacity(codl.ndim);
            allocate_arrays(h.npas1, ncond, nnmax);
            plan_storage();

            double gamma_w = 0.0;
            unconverged = excsnl(gamma_w, nlim1, h.npas1, ncond, h.tol, nnmax);

            asse.nsym = 0;
            carmat(1, 1, 2, 0, 0, frigi.unit2, 0, 0, 0, 0);
        },
        close_module_files, release_all);
    // The steps that ended unconverged are kept with their results; the run
    // ends on the non-convergence status.
    if (unconverged > 0) msgerr("EXCSNL", 200, 0, 9999);
}

int32_t excsnl(double &gamma_w, int32_t nlim1, int32_t npas1, int32_t ncond, double tol, int32_t nnmax) {
    using namespace vudi_m;
    // Step 1: the sparse paths find the diagonal terms in their pattern.
    vcone.fill(0.0);
    if (types::isolv > 0) int_sol::camapd(tab_mul::kjcn.view(), tab_mul::kicn.view(), reso.neq, asse, kimapd);

    // Step 2.  The restart units belong to this module: a unit an earlier
    // module left in frep would read or write another module's file.
    cock.scale = 1.0;
    fstk = Fstk{};
    frep = Frep{};
    fstkch = Fstkch{};
    fflu.on = 0;
    corgt.coupled = 1;

    // Step 3: every condition set applies at every time index, the water
    // table at its end position.
    kcond.fill(1);
    vcond.fill(1.0);
    vcondec.fill(1.0);

    // Step 4: the toolbox groups know their own number and tell which
    // stiffness rebuilds they need.
    const int32_t ncg = elem.ncg, nreal = elem.ncm + elem.nprel;
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        FView<int32_t> kprop = model::kprop.view().at(int64_t(g - 1) * ncg + 1);
        if (kprop(1) != 10000) continue;
        kprop(ncg - 2) = g;
        inikbo(kprop, model::vprop.view().at(int64_t(g - 1) * nreal + 1), codl.ndim);
        int32_t ielas = 0;
        cielas(kprop, ielas);
        if (ielas == 1 || ielas == 5) matini.tangent = 1;
        if (ielas == 3 || ielas == 8) matini.per_increment = 1;
    }

    // Step 5: the time record (read by the driver) printed.
    if (typex.value != 1) {
        FItems items;
        for (int32_t j = 1; j <= npas1; ++j) items.emplace_back(vtemps(j));
        fwrite_items(esexe.listing_unit, "(//,10X,'T0,DT(I),I=1,NPAS',//,10X,10(E12.5))", items);
    }
    wlig("e", " ");
    vdum.fill(0.0);
    vfg0.fill(0.0);

    // Step 6.
    VudiOptions options;
    lecsnl(npas1, ncond, options);
    gamma_w = options.gamma_w;

    // Step 7: the starting state, unless a restart record replaces it.
    if (impr.impsol != 0 && frep.read_unit == 0) {
        afflbl(4);
        aftitr("CONDINITIA", 41, 4, "-");
        affpdt(0, 0.0, 11, 0);
        prsol(model::kdlnc.view(), model::vdimp.view(), model::kneq.view(), vum.view(), model::kimso.view(),
              ktrav.view());
    }

    // Step 8.
    if (typex.value != 1) return 0;
    return excsnl_steps(options, nlim1, npas1, ncond, tol, nnmax);
}

} // namespace voran
