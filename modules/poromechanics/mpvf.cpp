// Module MPVF: the driver (blmpvf), the vertex-only rule of the fluid
// unknowns (modiku), the checks of its data, its initialisation (inmpvf,
// inisvf) and its time loop (exmpvf).
//
// Family 51 solves the saturation and the water pressure at the vertices
// only: the fluid unknowns of every other node are prescribed to 0 before
// the equations are numbered.  Every iteration of a sub-step assembles the
// displacements and the vertex unknowns of all elements into one
// non-symmetric skyline system.
#include "modules/poromechanics/mpvf.hpp"

#include "families/porous/family51.hpp"
#include "fe/crout.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/family_routines.hpp"
#include "fe/localisation.hpp"
#include "fe/nodal_print.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/clock.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/resize.hpp"
#include "kernel/run_files.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "model/cond.hpp"
#include "model/data_records.hpp"
#include "model/time_lists.hpp"
#include "model/numbering.hpp"
#include "modules/linear/line.hpp"
#include "modules/poromechanics/mpli.hpp"
#include "output/results_file.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {

namespace mpvf_m {
void release() {
    for (FArray<int32_t> *a : {&kloce, &kinte, &ktrav, &kcond, &ksre, &keb, &kpb}) a->deallocate();
    for (FArray<double> *a : {&vcore, &vke, &vfe, &vdle, &vint, &vut, &vui, &vdu, &vdimi, &vdimt, &vpt, &vpr, &vfg,
                              &vft, &vtemps, &vkgd, &vcond, &vcont, &vcone, &vcoel, &vkgs, &vkgi, &vplas, &vnoli,
                              &vres, &vtrav, &vinu})
        a->deallocate();
    tabsp.deallocate();
}
} // namespace mpvf_m

namespace {

constexpr const char *kDriver = "BLMPVF";
constexpr const char *kLoop = "EXMPVF";

// Characters from..from+n-1 (1-based) of a type name, blank beyond its end.
std::string chars(std::string_view type, size_t from, size_t n) {
    std::string s(n, ' ');
    for (size_t k = 0; k < n; ++k)
        if (from - 1 + k < type.size()) s[k] = type[from - 1 + k];
    return s;
}

int32_t vertex_count(std::string_view type) {
    if (codl.ndim == 2) {
        const std::string s = chars(type, 3, 2);
        if (s == "T6") return 3;
        if (s == "Q8") return 4;
    } else {
        const std::string s = chars(type, 3, 3);
        if (s == "T10") return 4;
        if (s == "P15") return 6;
    }
    return 0;
}

constexpr int64_t kMostSaturationIntervals = 100000;

// Block g of the saturation tables.
int64_t saturation_block(int32_t g) { return int64_t(g - 1) * (4 * int64_t{inpsat.npsat} + 6) + 1; }

void allocate_arrays(int32_t npas1, int32_t ncond) {
    using namespace mpvf_m;
    const int64_t ndle = asse.ndle, nelt = elem.nelt, nnt = codl.nnt, ndlt = codl.ndlt, n1 = npas1;
    const int64_t c1 = cont.nsig, c2 = cont.ncomp, nchar = cchar.nchar;
    fresh_array(kloce, ndle);
    fresh_array(vcore, int64_t{elem.nnel} * codl.ndim);
    fresh_array(vke, 2 * ndle * ndle);
    fresh_array(vfe, ndle);
    fresh_array(vdle, 3 * ndle);
    fresh_array(vint, pint.lpint);
    fresh_array(kinte, 2 * nelt);
    for (FArray<double> *a : {&vut, &vui, &vdu, &vfg, &vkgd, &vpr, &vres, &vdimi, &vdimt}) fresh_array(*a, ndlt);
    fresh_array(vpt, codl.ndln);
    // Without a load case the factors are never read.
    fresh_array(vft, nchar > 0 ? n1 * nchar : 1);
    fresh_array(vtemps, n1);
    fresh_array(ktrav, std::max(c1 * nelt, ndlt));
    fresh_array(kcond, int64_t{ncond} * n1);
    fresh_array(vcond, int64_t{ncond} * n1);
    fresh_array(vcont, nnt * c2);
    fresh_array(vcoel, 2 * c1 * nelt);
    fresh_array(vcone, c1);
    fresh_array(ksre, n1);
    ksre.fill(1);
    fresh_array(keb, 501);
    fresh_array(kpb, 500);
    fresh_array(vtrav, ndlt + std::max({n1, ndlt, 12 * nelt, 2 * c1 * nelt}));
    fresh_array(vplas, 12 * nelt);
    fresh_array(vnoli, int64_t{elem.ngrpe} * (4 * int64_t{inpsat.npsat} + 6));
    const int64_t props = int64_t{elem.ngrpe} * (int64_t{elem.ncm} + elem.nprel);
    fresh_array(tabsp, 10000 + std::max({props, c1 * nelt, ndlt}));
}

void open_work_files() {
    close_units_of_the_previous_module();
    fictrv(3, frigi.unit1);
    frigi.unit2 = frigi.unit1;
    fint.nrec_block = pint.lpint / acdir.ndir + 1;
    fint.nrect = fint.nrec_block * elem.ntypes;
    fint.unit = 0;
    if (fint.nrect != 0) fictrv(3, fint.unit);
}

void close_work_files() {
    if (frigi.unit1 != 0) ficclo(frigi.unit1);
    frigi.unit2 = 0;
    if (fint.unit != 0) ficclo(fint.unit);
}

} // namespace

ElementCall mpvf_element_call(int32_t e, void (*routine)(ElementCall &), MpvfElementCounts &n) {
    using namespace mpvf_m;
    const int32_t g = model::kpgre(e);
    cacore(model::knte, model::kpnte, e, model::vcorg, vcore.view(), codl.ndim, n.nnel);
    cacrep(model::knte, model::kpnte, e, model::krepn, model::vrepv, cond.nrep, codl.ndim, crep.nrepe,
           crep.positions.view(), crep.angles.view());
    caloce(model::knte, model::kpnte, e, model::kdlnc, model::kneq, kloce.view(), n.prescribed, model::ktype(e),
           codl.ndln, n.nnel, n.ndle);
    levint(model::knte, model::kpnte, model::ktype, model::kpgre, e, model::kprop, kinte.view(), fint.unit,
           vint.view(), pint.lpint, n.npi, routine);
    ElementCall c = group_element_call(model::knte, model::kpnte, model::kprop, model::vprop, e, g);
    c.vcore = vcore.view();
    c.kloce = kloce.view();
    c.vdle = vdle.view();
    c.vke = vke.view();
    c.vfe = vfe.view();
    c.vint = vint.view();
    c.vpts = vcone.view();
    c.vlong = vnoli.at(saturation_block(g));
    return c;
}

void mpvf_initial_state(void (*routine)(ElementCall &)) {
    using namespace mpvf_m;
    const int32_t neq = reso.neq;
    for (int32_t i = 1; i <= neq; ++i) vut(i) = vui(i) = 0.0;
    typea.name = std::string(8, ' ');
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        MpvfElementCounts n;
        ElementCall c = mpvf_element_call(e, routine, n);
        const int32_t ndle = n.ndle;
        // An element leaves only what it computes: nothing of the previous
        // element's vector is carried over.
        for (int32_t k = 1; k <= ndle; ++k) vfe(k) = 0.0;
        call_element(c, routine, e, n.nnel, ndle, model::ktype(e), n.npi, -52);
        for (int32_t k = 1; k <= ndle; ++k) {
            const int32_t q = kloce(k);
            if (q <= 0) continue;
            vut(q) += vfe(k);
            vui(q) += 1.0;
        }
    }
    for (int32_t i = 1; i <= neq; ++i) {
        const double count = vui(i);
        vut(i) = vui(i) = count > 0.0 ? vut(i) / count : 0.0;
    }
}

void place_initial_displacements() {
    using namespace mpvf_m;
    const int32_t ndim = codl.ndim;
    for (int32_t n = 1; n <= codl.nnt; ++n)
        for (int32_t k = 1; k <= ndim && model::kdlnc(n) + k <= model::kdlnc(n + 1); ++k) {
            const int32_t q = model::kneq(model::kdlnc(n) + k);
            if (q > 0) vut(q) = vui(q) = vinu(int64_t(n - 1) * ndim + k);
        }
}

void modiku(FView<int32_t> flags, FView<double> values, const FArray<int32_t> &knte, const FArray<int32_t> &kpnte,
            const FArray<std::string> &ktype, const FArray<int32_t> &kdlnc) {
    const int32_t ndim = codl.ndim;
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t c = vertex_count(ktype(e));
        if (c == 0) continue;
        for (int32_t k = kpnte(e) + c; k <= kpnte(e + 1) - 1; ++k) {
            const int32_t n = knte(k);
            if (n <= 0) continue;
            for (int32_t d = kdlnc(n) + ndim + 1; d <= kdlnc(n + 1); ++d) {
                flags(d) = 1;
                values(d) = 0.0;
            }
        }
    }
}

void inisvf(double smin, double smax, FView<double> t3, FView<double> t4, int32_t npsat) {
    const int32_t n1 = npsat + 1;
    t4(n1) = 0.0;
    const double h = (smax - smin) / npsat;
    for (int32_t i = npsat; i >= 1; --i) {
        const double s = smin + (i - 0.5) * h;
        t4(i) = (1.0 - s) * (t3(i) - t3(i + 1)) + t4(i + 1);
    }
}

// ---- Checks -----------------------------------------------------------------

void check_mpvf_header(int32_t npsat, int32_t npas1, double tol, int32_t iimpl) {
    // The retention search needs one interval, and walks the table at every
    // vertex of every iteration: the tables, sized from NPSAT before SAT is
    // read, hold at most kMostSaturationIntervals.  The first output time is
    // VTEMPS(2); IIMPL 0 to 3 are the flux schemes.
    if (npsat < 1) ervali(kDriver, "NPSAT", npsat);
    check_count_at_most("MPVF", kDriver, "NPSAT", npsat, kMostSaturationIntervals);
    if (npas1 < 2) ervali(kDriver, "NPAS1", npas1);
    check_step_count("MPVF", kDriver, "NPAS1", npas1);
    if (!(tol > 0.0)) refuse_real_value(kDriver, "TOL", tol);
    if (iimpl < 0 || iimpl > 3) ervali(kDriver, "IIMPL", iimpl);
}

void check_mpvf_model() {
    const int32_t ncg = elem.ncg, ncm = elem.ncm, nprel = elem.nprel, ndim = codl.ndim;
    // The terms are those of the six-node triangle of family 51, model 51
    // in plane strain.
    for (int32_t e = 1; e <= elem.nelt; ++e)
        if (trim(model::ktype(e)) != "VBT6") ervali(kDriver, "ELEMENT " + trim(model::ktype(e)), e);
    FArray<int32_t> seen(std::max(elem.ngrpe, 1));
    seen.fill(0);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t g = model::kpgre(e);
        if (g >= 1 && g <= elem.ngrpe && seen(g) == 0) {
            seen(g) = 1;
            const int64_t ip = int64_t(g - 1) * ncg, rp = int64_t(g - 1) * (ncm + nprel);
            if (model::kprop(ip + 1) != 51) ervali(kDriver, "IMOD", model::kprop(ip + 1));
            if (model::kprop(ip + 2) != 1) ervali(kDriver, "INAT", model::kprop(ip + 2));
            // The mobilities divide by the viscosities.
            if (!(model::vprop(rp + 6) > 0.0)) refuse_real_value(kDriver, "MUW", model::vprop(rp + 6));
            if (!(model::vprop(rp + 7) > 0.0)) refuse_real_value(kDriver, "MUG", model::vprop(rp + 7));
        }
        // A triangle of no area has no pore volume (the family turns a
        // clockwise one).
        const int32_t p = model::kpnte(e);
        for (int32_t k = 0; k < 3; ++k)
            if (model::knte(p + k) < 1) ervali(kDriver, "VERTEX OF ELEMENT " + std::to_string(e), model::knte(p + k));
        const auto x = [&](int32_t k, int32_t d) { return model::vcorg(int64_t(model::knte(p + k - 1) - 1) * ndim + d); };
        const double area = 0.5 * ((x(2, 1) - x(1, 1)) * (x(3, 2) - x(1, 2)) - (x(3, 1) - x(1, 1)) * (x(2, 2) - x(1, 2)));
        if (area == 0.0 || !std::isfinite(area))
            refuse_real_value(kDriver, "AREA OF ELEMENT " + std::to_string(e), area);
    }
}

namespace {

// The time record: T0 and the interval lengths, each positive; no sub-step
// is longer than the larger of DTINIT and DTMAX (DTINIT starts every
// interval), so that the span over it bounds the sub-steps from below.
void check_time_record(int32_t npas1) {
    const std::string_view label = "DTINIT,DTMAX,VTEMPS(I=1,NPS1";
    check_start_and_step_list(TimeList{"MPVF", kDriver, label}, mpvf_m::vtemps.view(), npas1);
    double span = 0.0;
    for (int32_t k = 2; k <= npas1; ++k) span += mpvf_m::vtemps(k);
    const double longest = std::max(rmpvf.dtinit, rmpvf.dtmax);
    const bool dtmax = rmpvf.dtmax >= rmpvf.dtinit;
    if (longest > 0.0)
        check_implied_steps(TimeList{"MPVF", kDriver, label, dtmax ? "DTMAX" : "DTINIT"}, span / longest,
                            dtmax ? 2 : 1, longest);
}

} // namespace

void check_mpvf_steps(double dtinit, double dtmax) {
    if (!(dtinit > 0.0)) refuse_real_value(kLoop, "DTINIT", dtinit);
    if (!(dtmax > 0.0)) refuse_real_value(kLoop, "DTMAX", dtmax);
}

void check_mpvf_options(const MpvfOptions &given) {
    using namespace mpvf_m;
    if (!given.sat) ervali(kLoop, "SAT", 0);
    const int32_t npsat = inpsat.npsat, n1 = npsat + 1;
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        const int64_t b = saturation_block(g);
        // Saturations lie in [0, 1]; the grid step and the table slopes
        // divide by SMAX - SMIN.
        check_group_range(kLoop, g, "SMIN", vnoli(b), between(0.0, 1.0));
        check_group_range(kLoop, g, "SMAX", vnoli(b + 1), ValueRange{vnoli(b), 1.0, false, true});
        // Relative permeabilities of water and gas lie in [0, 1].
        for (int32_t i = 0; i <= npsat; ++i) {
            check_group_range(kLoop, g, "KRW", vnoli(b + 2 + i), between(0.0, 1.0));
            check_group_range(kLoop, g, "KRG", vnoli(b + 2 + n1 + i), between(0.0, 1.0));
        }
        // The suction of every row is not negative and falls from row to row;
        // a refusal names the row (the j-th record of the group's table).
        const int64_t t3 = b + 2 + 2 * int64_t{n1};
        for (int32_t j = 1; j <= n1; ++j) {
            const std::string suction = "SUCTION(" + std::to_string(j) + ")";
            const double value = vnoli(t3 + j - 1);
            check_group_range(kLoop, g, suction, value, at_least(0.0));
            if (j > 1)
                check_group_range(kLoop, g, suction, value, ValueRange{-HUGE_VAL, vnoli(t3 + j - 2), true, false});
        }
    }
    // Both step scans divide by the admissible variation of every rank that
    // carries an equation.
    if (!given.var) ervali(kLoop, "VAR", 0);
    const int32_t ndln = codl.ndln;
    FArray<int32_t> used(std::max(ndln, 1));
    used.fill(0);
    for (int32_t n = 1; n <= codl.nnt; ++n)
        for (int32_t d = model::kdlnc(n) + 1; d <= model::kdlnc(n + 1); ++d)
            if (model::kneq(d) > 0) used(d - model::kdlnc(n)) = 1;
    for (int32_t k = 1; k <= ndln; ++k)
        if (used(k) != 0 && !(vpt(k) > 0.0)) refuse_real_value(kLoop, "VAR", vpt(k));
}

// ---- Initialisation and time loop -------------------------------------------

void inmpvf(int32_t npas1, int32_t ncond, double tol, int32_t &isrc) {
    using namespace mpvf_m;
    impvf.total_iter = impvf.total_steps = 0;
    if (fint.nrect != 0)
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte.view(),
               fint.unit, pint.lpint, fint.nrec_block, 1);
    for (int32_t j = 1; j <= npas1; ++j)
        for (int32_t k = 1; k <= ncond; ++k) {
            kcond(int64_t(j - 1) * ncond + k) = 1;
            vcond(int64_t(j - 1) * ncond + k) = 1.0;
        }
    if (cchar.nchar > 0) vft.fill(0.0);

    // DTINIT, DTMAX and the time table were read by the driver.
    check_mpvf_steps(rmpvf.dtinit, rmpvf.dtmax);
    MpvfOptions given;
    lempvf(ncond, npas1, isrc, given);
    check_mpvf_options(given);
    if (typex.value == 0) return;

    ttttt.caller = 1;
    headfi(ttttt.caller, "MPVF", model::kprop.view(), model::vprop.view(), tabsp.view(), 0);
    const int64_t n1 = inpsat.npsat1;
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        const int64_t b = saturation_block(g);
        inisvf(vnoli(b), vnoli(b + 1), vnoli.at(b + 2 + 2 * n1), vnoli.at(b + 2 + 3 * n1), inpsat.npsat);
    }
    impvf.output = 2;
    rmpvf.time = vtemps(1);
    rmpvf.next = vtemps(1) + vtemps(2);
    pas.dt = rmpvf.dtinit;
    rmpvf.growth = 1.0;
    mpvf_initial_state();
    if (given.inu) place_initial_displacements();
    // The held unknowns of the initial state (output 1) take the values of
    // the first condition set, as those of each output its set's.
    load_condition_set(1);
    // The element results of the initial state are those of its unknowns,
    // not what the option reader left in the work array.
    rgdt.icod = 7;
    mpvf_element_results(vdimt.view());
    // The initial state is output 1 (the later ones are numbered on), its
    // blocks under their result-set header like every output's.
    if (ksre(ttttt.stored + 2) > 0) {
        ResultsHeader h;
        inihead(h);
        h.vtab(1) = static_cast<float>(rmpvf.time);
        headen(h, ttttt.caller, "TimeStep", 1);
    }
    sompvf(npas1, ncond, tol, isrc);
    fwrite(eclav.screen, "(/,10X,'Sorties des resultats au temps ',F15.5)", rmpvf.time);
    verlec();
}

namespace {

// The most sub-steps time step k (interval VTEMPS(k)) may take: a hundred
// for each sub-step of length DTMAX that the interval holds, and a thousand
// for the growth from DTINIT, at most the most steps of a time list.  A step
// control that has collapsed (sub-steps ever shorter, the time standing
// still) reaches it long before the run would end.
int64_t most_substeps(int32_t k) {
    const double at_dtmax = std::ceil(mpvf_m::vtemps(k) / rmpvf.dtmax);
    return static_cast<int64_t>(std::min(1000.0 + 100.0 * at_dtmax, kMostTimeSteps));
}

// The stop of time step k past its most sub-steps: the step, its interval
// from `start`, the time reached and the bound, then message 201 with the
// bound (a non-convergence: the outputs stored so far stay).
[[noreturn]] void too_many_substeps(int32_t k, double start, int64_t most) {
    const auto time = [](double t) { return std::string(trim(fformat1("(1P,E12.5)", t))); };
    print_empty_line();
    print_message(MessageLine(" **** MPVF: " + message_text("MPVFPASNO") + " " + std::to_string(k - 1) + " (T = " +
                              time(start) + " -> " + time(start + mpvf_m::vtemps(k)) + "), T = " +
                              time(rmpvf.time) + ":")
                  << " " + message_text("MPVFSSPMAX") + " " + std::to_string(most) + " ****");
    msgerr("EXMPVF", 201, 0, static_cast<int32_t>(most));
}

} // namespace

void exmpvf(int32_t npas1, int32_t ncond, double tol) {
    using namespace mpvf_m;
    int32_t isrc = 0;
    lmpvf = Lmpvf{};
    inmpvf(npas1, ncond, tol, isrc);
    DateRecord date;
    float t = 0.0f, s = 0.0f;
    sddate("INTR", date, t, s);
    fwrite(eclav.screen, "(7X,'Temps CPU pour initialisations   :',F10.1,' secondes')", double(t));
    if (typex.value == 0) return;
    int32_t step = 0;
    int64_t substeps = 0, most = 0;
    double start = 0.0;
    while (!lmpvf.done) {
        if (impvf.output != step) {
            step = impvf.output;
            start = rmpvf.time;
            substeps = 0;
            most = most_substeps(step);
        }
        if (++substeps > most) too_many_substeps(step, start, most);
        dsmpvf(npas1, ncond, tol, isrc);
        do {
            assevf(npas1, ncond, tol, isrc);
            int32_t pivot = 0;
            sol1(vkgs.view(), vkgd.view(), vkgi.view(), vdu.view(), model::kld.view(), reso.neq, keb.view(),
                 kpb.view(), frigi.unit1, frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, 1, 1, pivot);
            mjmpvf(npas1, ncond, tol, isrc);
        } while (lmpvf.again);
        fsmpvf(npas1, ncond, tol, isrc);
    }
    fwrite(eclav.screen,
           "(/,14X,'Nombre total de sous-pas de temps .....: ',I8,/,"
           "14X,'Nombre total d''iterations .............: ',I8,/)",
           impvf.total_steps, impvf.total_iter);
}

// ---- Driver -------------------------------------------------------------------

void blmpvf() {
    // The system is a non-symmetric skyline whatever solver an earlier
    // module chose.
    const SkylineSolverScope skyline;
    fadres.ipresu = 1;
    ttttt.stored = -1;
    fwrite(esexe.listing_unit,
           "(1H1,/,1X,'RESOLUTION D UN PROBLEME NON LINEAIRE',' EN MECANIQUE ET VOLUMES FINIS ( M P V F )',/,"
           "1X,81('='),//)");
    if (typex.value == 1) sores1("MPNL", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    plas.npg = pint.npg_max;

    const RecordPlace header{"MPVF"};
    int32_t mexe = 0, niter = 0, imecan = 0, iimpl = 0, npsat = 0, npas1 = 0;
    double tol = 0.0;
    read_values(header, "INDICATEUR MEXE", mexe);
    esexe.mexe = mexe;
    read_values(header, "NITER,TOL", niter, tol);
    plas.niter = niter;
    read_values(header, "IMECAN,IIMPL,NPSAT", imecan, iimpl, npsat);
    method.imecan = imecan;
    method.iimpl = iimpl;
    inpsat.npsat = npsat;
    // A SAT of an earlier MPVF module does not stand for this one's.
    inpsat.npsat1 = 0;
    read_values(header, "NPAS1", npas1);
    check_mpvf_header(npsat, npas1, tol, iimpl);
    check_mpvf_model();

    number_coupled_equations(modiku);
    const int32_t ncond = std::max(condt.nset, 1);
    mpli.npas = npas1 - 1;
    fwrite(esexe.listing_unit,
           "(////,10X,'NPAS1.........................',I5,/,10X,'NOMBRE DE PAS DE TEMPS.......:',I5,//)", npas1,
           npas1 - 1);

    try {
        // DTINIT, DTMAX and the time table follow NPAS1 in the data.  The
        // times are gathered as they come, so that a step count that the
        // record cannot fill stops at its end before the step tables are
        // reserved.
        std::vector<double> times;
        read_each(RecordPlace{"MPVF"}, "DTINIT,DTMAX,VTEMPS(I=1,NPS1", 2 + int64_t{npas1}, [&](int64_t k) {
            return k == 1 ? FRef(rmpvf.dtinit) : k == 2 ? FRef(rmpvf.dtmax) : FRef(times.emplace_back());
        });
        allocate_arrays(npas1, ncond);
        for (std::size_t i = 0; i < times.size(); ++i) mpvf_m::vtemps(static_cast<int64_t>(i) + 1) = times[i];
        check_time_record(npas1);
        matrix.nbloc = 500;
        asse.nsym = 1;
        gesma1(2, 4, model::kld.view(), mpvf_m::keb.view(), mpvf_m::kpb.view(), matrix.nbloc);
        const int64_t l = matrix.lbloc;
        fresh_array(mpvf_m::vkgs, matrix.nbloc > 1 ? 2 * l : l);
        fresh_array(mpvf_m::vkgi, matrix.nbloc > 1 ? 2 * l : l);
        open_work_files();
        exmpvf(npas1, ncond, tol);
        carmat(2, 1, 4, 1, 0, frigi.unit1, frigi.unit2, 0, 0, 0);
    } catch (...) {
        close_work_files();
        mpvf_m::release();
        throw;
    }
    close_work_files();
    mpvf_m::release();
}

} // namespace voran
