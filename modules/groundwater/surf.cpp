// Module SURF: steady seepage with a free surface.  The free surface is
// carried by the heads themselves: each iteration assembles the conductivity
// on the heads of the previous one (the free-surface family keeps only the
// saturated part of each element), holds the nodes of the seepage face that
// are wet or let water out at their elevation, solves, relaxes the heads and
// limits their change to 1/k, until the positive pressure head stops
// changing relative to the range of the heads.  The heads then give the pore
// pressures POIDS (h - z), never negative, and the element routines the
// gradients and Darcy velocities; the reactions are the flows at the nodes of
// prescribed head.
//
// Prescribed heads are eliminated by the numbering of module COND (their
// forces go to the right-hand side); the seepage points are held by penalty.
#include "modules/groundwater/surf.hpp"

#include "fe/crout.hpp"
#include "fe/element_helpers.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/nodal_print.hpp"
#include "fe/residuals.hpp"
#include "fe/result_loops.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/display.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/penalty.hpp"
#include "modules/diffusion/diffusion_services.hpp"
#include "modules/dynamics/eigen_modules.hpp"
#include "modules/linear/line.hpp"
#include "output/group_results.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "records/solvers.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

namespace surf_m {

void release_all() {
    for (auto *a : {&vfg, &hold, &vf, &vcore, &vke, &vfe, &vdle, &vflim, &vint, &vtrav, &vcone, &vcoel, &vvite, &vvit,
                    &vkgd, &vkgs, &vkgi, &vcont, &vreac})
        a->deallocate();
    for (auto *a : {&kinte, &kloce, &ktrav, &keb, &kpb}) a->deallocate();
    tabsp.deallocate();
}

} // namespace surf_m

namespace {

constexpr const char *kRoutine = "EXSURF";
constexpr std::size_t kLineWidth = 132;
const RecordPlace kPlace{"SURF"};

SymmetricSkyline skyline_arrays() {
    using namespace surf_m;
    return {kinte, keb, kpb, kloce, vcore, vke, vfe, vdle, vint, vkgd, vkgs, vkgi, vflim};
}

// The heads are one unknown per node of a plane mesh: anything else would
// be read as heads at the wrong nodes.
void require_plane_head_model() {
    bool one_per_node = codl.ndlt == codl.nnt;
    for (int32_t n = 1; one_per_node && n <= codl.nnt; ++n)
        one_per_node = model::kdlnc(n + 1) - model::kdlnc(n) == 1;
    if (codl.ndim == 2 && one_per_node) return;
    print_message(" SURF : le modele doit etre bidimensionnel avec un seul degre de liberte (la charge) par noeud.");
    print_message(" SURF: the model must be two-dimensional with one degree of freedom (the head) per node.");
    gsterr("BLSURF", 1001, 1);
}

void read_records() {
    read_values(kPlace, "POIDS", surfr.poids);
    read_values(kPlace, "VERTIX,VERTIY,VERTIZ", verti.vertix, verti.vertiy, verti.vertiz);
    read_values(kPlace, "NITER,TOL", surfi.niter, surfr.tol);
    check_tolerance("SURF", kRoutine, "TOL", surfr.tol);
    surfr.alpha = 0.5;
    if (surfi.niter > 1000) {
        surfi.niter -= 1000;
        read_values(kPlace, "ALPHA", surfr.alpha);
    }
}

void print_records() {
    afvalr("POIDVOLFLU", surfr.poids, 55, 11);
    afflbl(1);
    std::string label(kLineWidth, ' ');
    int32_t last = 0;
    aftiva("COMPOSVERT", 55, 11, label, last);
    fwrite(esexe.listing_unit, "(A,3F12.5)", label.substr(0, static_cast<std::size_t>(std::max(last, 0))),
           verti.vertix, verti.vertiy, verti.vertiz);
    afflbl(1);
    afvali("NBRMXITERA", surfi.niter, 55, 11);
    afvalr("TOLABSOSOL", surfr.tol, 55, 11);
}

void allocate_iteration_phase() {
    using namespace surf_m;
    const int64_t ndlt = codl.ndlt, nelt = elem.nelt, neq = reso.neq, nsig = cont.nsig;
    allocate_element_work({kinte, vfg, kloce, vcore, vke, vfe, vdle, vflim, vint, vkgd}, 1, neq);
    // The prescribed values follow the free ones for the pressure output.
    fresh_array(vfg, std::max(2 * ndlt, neq + cond.nclt));
    fresh_array(hold, std::max<int64_t>(neq, 1));
    fresh_array(vf, ndlt);
    fresh_array(vflim, std::max<int64_t>({codl.nnt, neq, 1}));
    fresh_array(ktrav, std::max(nelt + 1, int64_t{codl.nnt}));
    fresh_array(vtrav, ndlt);
    fresh_array(vcone, nsig);
    fresh_array(vcoel, nelt * nsig);
    fresh_array(vvite, nsig);
    fresh_array(keb, 501);
    fresh_array(kpb, 501);
    const int64_t props = (int64_t{elem.ncm} + elem.nprel) * elem.ngrpe;
    fresh_array(tabsp, 10000 + std::max({props, ndlt, nelt * nsig}));
}

void allocate_result_phase() {
    using namespace surf_m;
    const int64_t ndlt = codl.ndlt, nelt = elem.nelt, nnt = codl.nnt, m = asse.ndle, nsig = cont.nsig;
    fresh_array(vfg, std::max(2 * ndlt, int64_t{reso.neq} + cond.nclt));
    fresh_array(kloce, m);
    fresh_array(vcore, int64_t{elem.nnel} * codl.ndim);
    fresh_array(vke, m * m);
    fresh_array(vdle, m);
    fresh_array(vfe, m);
    fresh_array(vint, pint.lpint);
    fresh_array(ktrav, std::max(nelt, nnt));
    fresh_array(vcoel, nelt * nsig);
    fresh_array(vcone, nsig);
    fresh_array(vvite, nsig);
    fresh_array(vtrav, ndlt);
    fresh_array(tabsp, 10000 + std::max(nelt * nsig, ndlt));
    fresh_array(vcont, nnt * cont.ncomp);
    fresh_array(vvit, nelt * nsig);
    fresh_array(vreac, cond.nclt);
}

// Option lines STK and SUI; the first other line is left to the module loop.
bool read_options(int32_t &stk_unit) {
    bool face = false;
    std::string text;
    while (next_option_line(text)) {
        const std::string word = text.substr(0, 3);
        if (word == "STK") {
            close_work_unit(stk_unit);
            std::string name(256, ' ');
            ficndo(2, 3, stk_unit, name);
        } else if (word == "SUI") {
            lecsur();
            face = true;
        } else {
            io_backspace(esexe.data_unit);
            break;
        }
        afmocl(word);
    }
    wlig("e", " ");
    return face;
}

double elevation(int32_t n) {
    const int64_t x = int64_t{n - 1} * codl.ndim;
    return verti.vertix * model::vcorg(x + 1) + verti.vertiy * model::vcorg(x + 2);
}

double positive(double x) { return x > 0.0 ? x : 0.0; }

// The conductivity on the previous heads, and the right-hand side: the
// loads and the forces of the non-zero prescribed heads.
void assemble_iteration(bool first) {
    using namespace surf_m;
    const int32_t neq = reso.neq, ndlt = codl.ndlt;
    rgdt.icod = 2;
    const int32_t mode = cond.nclnz >= 1 ? 1 : 0;
    for (int32_t i = 1; i <= neq; ++i) vflim(i) = 0.0;
    FArray<double> none(1);
    assem(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm,
          kinte.view(), keb.view(), none.view(), 0, none.view(), 0, hold.view(), model::vdimp.view(), 1, fint,
          frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, mode, kloce.view(), vcore.view(), vke.view(),
          vfe.view(), vdle.view(), vint.view(), none.view(), none.view(), vkgd.view(), vkgs.view(), vkgi.view(),
          vflim.view(), 2);
    for (int32_t i = 1; i <= ndlt; ++i) vfg(i) = 0.0;
    if (first && cchar.nchar > 0) {
        read_load_record(vf.view(), kRoutine);
        focond(vf.view(), vf.view(), model::kneq.view(), ndlt);
    }
    // Loads count whether or not a prescribed head is non-zero: a recharge
    // under heads all at the datum must not be dropped.
    for (int32_t i = 1; i <= neq; ++i) vfg(i) = vf(i) + (mode == 1 ? vflim(i) : 0.0);
}

// The face nodes that are wet or let water out are held at their elevation.
void update_seepage_face(bool first) {
    using namespace surf_m;
    if (first) {
        int32_t changed = 0;
        FArray<int32_t> none_i(1);
        FArray<double> none(1);
        penald(vkgd.view(), 0, none.view(), none_i.view(), none.view(), model::krepn.view(), model::vrepv.view(),
               none_i.view(), model::vdimp.view(), 1, 0, 0.0, 0.0, 0.0, 3, changed);
    }
    // The matrix is assembled afresh: a node freed keeps its assembled row.
    suin(kinte.view(), hold.view(), vkgd.view(), vkgd.view(), vfg.view(), vfg.view(), 0, 0, 77);
}

// Relaxation with the step limit 1/k; returns the largest change of the
// positive pressure head and its node.
double relax_and_measure(int32_t k, int32_t &node) {
    using namespace surf_m;
    const int32_t neq = reso.neq;
    const double alpha = surfr.alpha;
    const double step = static_cast<double>(1.0f / static_cast<float>(k));
    for (int32_t i = 1; i <= neq; ++i) {
        const double h = vfg(i), o = hold(i);
        const double r = alpha * h + (1.0 - alpha) * o;
        vfg(i) = o - step > r ? o - step : (o + step < r ? o + step : r);
    }
    double largest = 0.0;
    node = 0;
    for (int32_t n = 1; n <= codl.ndlt; ++n) {
        const int32_t e = model::kneq(n);
        if (e <= 0) continue;
        const double z = elevation(n);
        const double d = std::fabs(positive(vfg(e) - z) - positive(hold(e) - z));
        if (d > largest) {
            largest = d;
            node = n;
        }
    }
    return largest;
}

double head_range() {
    const int32_t neq = reso.neq;
    if (neq < 1) return 0.0;
    double lo = surf_m::vfg(1), hi = surf_m::vfg(1);
    for (int32_t i = 2; i <= neq; ++i) {
        lo = std::min(lo, surf_m::vfg(i));
        hi = std::max(hi, surf_m::vfg(i));
    }
    return hi - lo;
}

void cvsurf(int32_t count, double largest, int32_t status) {
    wlig("e", " ");
    wlig("e", " ");
    afcvit(count, 6, 2, 1, status);
    afcvit(count, -6, 0, 0, status);
    std::string label(kLineWidth, ' ');
    int32_t last = 0;
    aftiva("DIFFERMAXI", 33, 6, label, last);
    const std::string value = fformat1("(1PE12.5)", largest);
    wlig("l+e", label.substr(0, static_cast<std::size_t>(std::max(last, 0))) + " " + value);
    wlig("e", " ");
}

// The fixed-point iteration on the heads.
void iterate(bool face) {
    using namespace surf_m;
    const int32_t neq = reso.neq;
    for (int32_t i = 1; i <= neq; ++i) hold(i) = 1.0e10;
    vf.fill(0.0);
    integration_data(vint.view(), kinte.view());

    int32_t status = 2, count = surfi.niter;
    double largest = 0.0;
    surfi.iter = 1;
    for (int32_t k = 1; k <= surfi.niter; ++k) {
        surfi.iter = k;
        const bool first = k == 1;
        assemble_iteration(first);
        if (face) update_seepage_face(first);
        if (first) {
            afflbl(3);
            aftitr("SUIPRITRES", 6, 4, "-");
            afsurf(0, 0.0, 0, 0, 1);
        }
        // A non-positive pivot of an equation with conductivity is a domain
        // with neither a prescribed head nor a seepage point: stop, as LINE.
        int32_t ipiv = 1;
        sol0(vkgs.view(), vkgd.view(), vfg.view(), model::kld.view(), neq, keb.view(), kpb.view(), frigi.unit2,
             frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, 1, ipiv);
        if (first) {
            for (int32_t i = 1; i <= neq; ++i) hold(i) = vfg(i);
            surfi.iter = k + 1;
            continue;
        }
        int32_t node = 0;
        largest = relax_and_measure(k, node);
        if (largest <= surfr.tol * head_range()) {
            status = 1;
            count = k;
            break;
        }
        afsurf(k, largest, node, psuin.held, 2);
        for (int32_t i = 1; i <= neq; ++i) hold(i) = vfg(i);
        surfi.iter = k + 1;
    }
    cvsurf(count, largest, status);
}

void print_nodal(std::string_view key, FView<double> values, FView<double> prescribed) {
    if (impr.impsol == 0) return;
    afflbl(4);
    aftitr(key, 31, 4, "-");
    afflbl(2);
    prsol(model::kdlnc.view(), prescribed, model::kneq.view(), values, model::kimso.view(), surf_m::ktrav.view());
}

// Heads, then pressures, stored and printed.
void heads_and_pressures(int32_t stk_unit) {
    using namespace surf_m;
    const int32_t neq = reso.neq;
    write_real_record(ftrav.unit, vfg.view(), neq, kRoutine);
    print_nodal("VECCHAHYDR", vfg.view(), model::vdimp.view());
    ResultsHeader h;
    inihead(h);
    h.vtab(1) = 0.0f;
    headen(h, 1, "TimeStep", 1);
    sosurf(vfg.view(), model::vdimp.view(), FView<double>(), 1, stk_unit);
    for (int32_t k = 1; k <= cond.nclt; ++k) vfg(int64_t{neq} + k) = model::vdimp(k);
    expres(vfg.view());
    sosurf(vfg.view(), vfg.at(int64_t{neq} + 1), FView<double>(), 2, stk_unit);
    print_nodal("VECPRESSIO", vfg.view(), vfg.at(int64_t{neq} + 1));
}

} // namespace

void blsurf() {
    aftimo("TITMODSURF", "SURF", 4, 1);
    read_records();
    line.word2 = 1;
    print_records();
    require_plane_head_model();

    close_units_of_the_previous_module();
    fictrv(2, ftrav.unit);
    frigi.unit2 = 0;
    fint.unit = 0;

    const SkylineSolverScope skyline;
    int32_t stk_unit = 0;
    try {
        asse.nsym = 0;
        rebuild_skyline_pointers("BLSURF");
        allocate_iteration_phase();
        plan_symmetric_skyline(skyline_arrays());
        exsurf(stk_unit);
        allocate_result_phase();
        if (typex.value == 1) excon1(stk_unit);
        // The heads that STK wrote are complete when the module ends, for a
        // later module of the run to read.
        close_work_unit(stk_unit);
        fint.unit2 = 0;
        asse.nsym = 0;
        carmat(1, 1, 2, 0, 0, frigi.unit2, 0, 0, 0, 0);
    } catch (...) {
        surf_m::release_all();
        throw;
    }
    remember_units_of_this_module();
    surf_m::release_all();
}

void exsurf(int32_t &stk_unit) {
    psuin.held = 0;
    stk_unit = 0;
    const bool face = read_options(stk_unit);
    if (typex.value != 1) return;

    results_file_head("SURF", 1);
    sores1("SURF", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    if (fchar.unit_vectors != 0) io_rewind(fchar.unit_vectors);
    iterate(face);
    heads_and_pressures(stk_unit);
}

void expres(FView<double> vfg) {
    const int32_t neq = reso.neq;
    for (int32_t n = 1; n <= codl.ndlt; ++n) {
        const int32_t e = model::kneq(model::kdlnc(n) + 1);
        if (e == 0) continue;
        const int64_t at = e > 0 ? e : int64_t{neq} - e;
        vfg(at) = std::max((vfg(at) - elevation(n)) * surfr.poids, 0.0);
    }
}

void sosurf(FView<double> free_values, FView<double> prescribed, FView<double> element_values, int32_t mode,
            int32_t stk_unit) {
    using namespace surf_m;
    const int32_t ndlt = codl.ndlt;
    FView<float> buffer = tabsp.view();
    if (mode == 1 || mode == 2) {
        complete_nodal_vector(free_values, prescribed, model::kneq.view(), vtrav.view(), ndlt);
        if (fadres.ipresu == 1) resu_real_table(mode == 1 ? "CH_H" : "PRES", vtrav.view(), ndlt);
        if (mode == 1) {
            pargrp(vtrav.view(), buffer, ktrav.view(), 0, 1);
            if (stk_unit > 0) {
                io_rewind(stk_unit);
                write_real_record(stk_unit, vtrav.view(), ndlt, "SOSURF");
            }
        } else {
            taregr(vtrav.view(), buffer, ktrav.view(), 1.0, 1, true);
        }
    } else if (mode == 3 || mode == 4) {
        const int64_t n = int64_t{elem.nelt} * cont.nsig;
        if (n > INT32_MAX) gsterr("SOSURF", 9999, 1);
        if (fadres.ipresu == 1) resu_real_table(mode == 3 ? "GRAD" : "VITS", element_values, static_cast<int32_t>(n));
        siggrp(element_values, buffer, mode - 2);
    }
}

void excon1(int32_t stk_unit) {
    using namespace surf_m;
    const int32_t neq = reso.neq;
    if (fchar.unit_vectors != 0) io_rewind(fchar.unit_vectors);
    io_rewind(ftrav.unit);
    read_real_record(ftrav.unit, vfg.view(), neq, "EXCON1");
    vcoel.fill(0.0);
    vtrav.fill(0.0);
    if (cchar.nchar > 0) read_load_record(vtrav.view(), "EXCON1", vcoel.view());

    rgdt.icod = 77;
    FArray<double> nothing(1);
    contrs(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vfg.view(),
           vvit.view(), cont.nsig, fint.unit, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(),
           vvite.view(), vcoel.view(), nothing.view(), vke.view(), 0, 77);

    if (impr.impcon != 0) {
        print_element_groups(vcoel.view(), vcont.view(), ktrav.view());
        print_element_groups(vvit.view(), vcont.view(), ktrav.view(), vvit.view(), 1);
    }
    if (line.word2 == 1) {
        FArray<double> none(1);
        reac(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
             model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), vfg.view(),
             vtrav.view(), vcore.view(), kloce.view(), vke.view(), vfe.view(), vint.view(), vdle.view(),
             vreac.view(), none.view(), pint.lpint);
    }
    sosurf(vfg.view(), model::vdimp.view(), vcoel.view(), 3, stk_unit);
    sosurf(vfg.view(), model::vdimp.view(), vvit.view(), 4, stk_unit);
    verlec();
}

} // namespace voran
