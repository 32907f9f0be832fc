// The driver of module GDEF (blgdef) and the set-up half of its execution
// routine (exgdef): the header records, the work arrays of gdef_m, the
// skyline storage plan and the work files; then the option records and the
// option lines INI, STK and SRF, the summary and, in an EXEC run, the curve
// file, the heads of the results files, the integration tables, the loads
// with the follower pressure, the restart state and the reference area of
// the contour.
//
// GDEF solves on the skyline storage only; it starts from the symmetric
// skyline whatever an earlier module chose, with every group active, and
// from the load factor 0, so that two GDEF modules of one data file behave
// like two runs.  Its arrays and its restart files last for the module.
#include "modules/large_strain/gdef.hpp"

#include "fe/shapes/integration.hpp"
#include "fe/nodal_print.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "modules/linear/line.hpp"
#include "modules/nonlinear/duvu.hpp"
#include "modules/nonlinear/nonlinear.hpp"
#include "output/group_index.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <vector>

namespace voran {

namespace {

// The per-element words of record gpla and the tables of record bk2 hold
// this many elements.
constexpr int32_t kMaxElements = 2000;
// The contour of option SRF: at most this many nodes, the closing one
// included.
constexpr int32_t kMaxContour = 2000;

const RecordPlace kPlace{"GDEF"};

int64_t largest(std::initializer_list<int64_t> values) { return std::max(values); }

// A value the module cannot run with, named with the module and its record.
std::string named(std::string_view record, std::string_view name) {
    return "GDEF \"" + std::string(record) + "\" " + std::string(name);
}

[[noreturn]] void too_many_elements() {
    const std::string fmt = "(////,1X,'Nombre d elements du maillage (',I5,')',73X,"
                            "'superieur a celui prevu dans GDEF(',I5,')',////,' ARRET DU PROGRAMME')";
    fwrite(esexe.listing_unit, fmt, elem.nelt, kMaxElements);
    if (eclav.screen != esexe.listing_unit) fwrite(eclav.screen, fmt, elem.nelt, kMaxElements);
    stop_at_once({});
}

// The element state buffer is held in memory only.
[[noreturn]] void state_buffer_too_small(int64_t length) {
    lvec.lbuf = acdir.ndir;
    lvec.npage = static_cast<int32_t>(std::min<int64_t>((length + acdir.ndir - 1) / acdir.ndir, INT32_MAX));
    fwrite(esexe.listing_unit, "(//,10X,'Le decoupage des grands tableaux n''etant pas operationnel,',/,10X,"
                               "'augmenter la valeur de NDCOUP et la taille de la table VA')");
    stop_at_once({});
}

struct Header {
    int32_t nmax = 0, icconv = 0, iarc = 0;
    double tol = 0.0;
};

Header read_header_records() {
    Header h;
    int32_t mexe = 0;
    read_values(kPlace, "INDICATEUR MEXE", mexe);
    esexe.mexe = mexe;
    const char *second = "NMAX,NORM,TOL,ICCONV";
    read_values(kPlace, second, h.nmax, plas.niter, h.tol, h.icconv);
    plas.nincr = h.nmax;
    // A tolerance of 0 or less would let 0/0 measures pass.
    if (!(h.tol > 0.0)) refuse_real_value("BLGDEF", named(second, "TOL"), h.tol);
    read_values(kPlace, "IARC", h.iarc);
    // Methods 1 to 4 of the load-factor step; any other applies no correction.
    if (h.iarc < 1 || h.iarc > 4) ervali("BLGDEF", named("IARC", "IARC"), h.iarc);
    return h;
}

} // namespace

namespace gdef_m {

void allocate_all(int32_t nmax) {
    const int64_t m = asse.ndle, nnel = elem.nnel, ndim = codl.ndim, nnt = codl.nnt, ndlt = codl.ndlt;
    const int64_t ngrpe = elem.ngrpe, nelt = elem.nelt, ncm = elem.ncm, nprel = elem.nprel;
    const int64_t neq = reso.neq, ncont = cont.nsig, ncomp = cont.ncomp, npg = plas.npg;
    const int64_t nincr = std::max<int64_t>(nmax, 0), nchar = cchar.nchar;
    const int64_t ntot = std::max(8 * nincr, neq);

    fresh_array(kloce, m);
    fresh_array(vcore, ndim * nnel);
    fresh_array(vke, m * m);
    fresh_array(vfe, m);
    fresh_array(vdle, m);
    fresh_array(vint, pint.lpint);
    fresh_array(kinte1, 2 * nelt);
    fresh_array(kinte2, 2 * nelt);
    fresh_array(vcone, ncont);
    for (auto *a : {&vui, &vuj, &vut}) fresh_array(*a, ntot);
    fresh_array(vtrav, largest({nelt * ncont, ndlt, 2 * ndim * nnt, ncont * nincr * (ndim == 3 ? 2 : 10)}));
    fresh_array(vpt, ntot);
    // One element's state: NCONT stresses and two values a point, twice.
    const int64_t state = 2 * (ncont + 2 * npg);
    const int64_t length = std::max(state * nelt, 60 * nincr);
    if (state > INT32_MAX || length > INT32_MAX) array_allocation_failed(length, sizeof(double));
    pinl.value = static_cast<int32_t>(state);
    if (lvec.lbuf < length) state_buffer_too_small(length);
    lvec.lbuf = static_cast<int32_t>(length);
    fresh_array(vplas, length);
    fresh_array(vres, ntot);
    vch.deallocate();
    vch.allocate(std::max<int64_t>(neq, 1), std::max<int64_t>(nchar, 1));
    const int64_t stresses = std::max(nelt * ncont, 60 * nincr);
    fresh_array(vcoel, stresses);
    fresh_array(vcont, std::max<int64_t>(1, nnt * ncomp));
    fresh_array(knbre, std::max(nelt, ndlt));
    fresh_array(vkgd, neq);
    fresh_array(keb, 501);
    fresh_array(kpb, 500);
    fresh_array(vnoli, 2 * (ndim * pint.npg_max + 2 * ncont));
    for (auto *a : {&vinit, &vfi1, &vfi2, &vup, &vf0, &vbb}) fresh_array(*a, neq);
    fresh_array(vp, std::max(nelt * npg, ndlt));
    fresh_array(vp0, ndlt);
    fresh_array(vfix, ndlt);
    fresh_array(vv, neq);
    fresh_array(vcon1, stresses);
    fresh_array(vcori, ndim * nnt);
    fresh_array(vcora, ndim * nnt);
    fresh_array(ksre, nincr);
    ksre.fill(1);
    fresh_array(tabsp, 10000 + largest({ngrpe * (ncm + nprel), nelt * ncont, ndlt}));
    fresh_array(vdep, ndlt);
}

void allocate_matrix() { fresh_array(vkgs, (matrix.nbloc == 1 ? int64_t{1} : int64_t{2}) * matrix.lbloc); }

void release_all() {
    for (auto *a : {&kloce, &kinte1, &kinte2, &keb, &kpb, &knbre, &ksre}) a->deallocate();
    for (auto *a : {&vui, &vuj, &vut, &vpt, &vres, &vfix, &vp, &vp0, &vup, &vv, &vfi1, &vfi2, &vf0, &vinit, &vbb,
                    &vkgd, &vcori, &vcora, &vcoel, &vcon1, &vplas, &vcore, &vke, &vfe, &vdle, &vint, &vcone, &vnoli,
                    &vkgs, &vtrav, &vcont, &vdep})
        a->deallocate();
    vch.deallocate();
    tabsp.deallocate();
}

} // namespace gdef_m

namespace {

// The restart files that the options INI and STK opened: closed at the
// module's end, so that a later module may read the file just written.
void close_restart_files() {
    for (int32_t *unit : {&frep.read_unit, &frep.write_unit}) {
        if (*unit > 0) ficclo(*unit);
        *unit = 0;
    }
}

// The contour of option SRF: NSRF nodes, the first repeated after them.
struct Contour {
    int32_t nsrf = 0;
    FArray<int32_t> num = FArray<int32_t>(kMaxContour);
};

void read_contour(Contour &c) {
    const RecordPlace place{"GDEF", "SRF "};
    const char *label = "NSRF, NUM(I) I=1,NSRF";
    int32_t nsrf = 0;
    FArray<int32_t> list;
    // The count is asked as the record is read, and from the head on is NSRF.
    read_head_and_list(place, label, detail::refs(nsrf), [&]() -> int64_t { return std::clamp(nsrf, 0, kMaxContour); },
                       list);
    if (nsrf < 1 || nsrf > kMaxContour - 1) ervali("EXGDEF", "GDEF SRF \"" + std::string(label) + "\" NSRF", nsrf);
    for (int32_t k = 1; k <= nsrf; ++k)
        if (list(k) < 1 || list(k) > codl.nnt)
            ervali("EXGDEF", "GDEF SRF \"" + std::string(label) + "\" NUM(" + std::to_string(k) + ")", list(k));
    c.nsrf = nsrf;
    for (int32_t k = 1; k <= nsrf; ++k) c.num(k) = list(k);
    c.num(nsrf + 1) = c.num(1);
}

void open_restart_file(int32_t &unit) {
    if (unit > 0) ficclo(unit); // a second INI or STK replaces the first
    std::string name(80, ' ');
    ficndo(2, 3, unit, name);
}

void echo_option(const std::string &word) {
    const char *fmt = "(10X,'Passage dans le mot-cle ',A3)";
    fwrite(eclav.screen, fmt, word);
    if (esexe.listing_unit != eclav.screen) fwrite(esexe.listing_unit, fmt, word);
}

// Step 3: the option lines, in any order and number; the line that ends
// them is given back to the module loop.
void read_option_lines(Contour &contour) {
    frep.read_unit = frep.write_unit = 0;
    std::string text(3, ' ');
    for (;;) {
        int32_t length = 0;
        rlig("data", text, length);
        if (length == 0) return;
        const std::string word = text.substr(0, 3);
        if (word == "INI") {
            open_restart_file(frep.read_unit);
        } else if (word == "STK") {
            open_restart_file(frep.write_unit);
        } else if (word == "SRF") {
            read_contour(contour);
        } else {
            io_backspace(esexe.data_unit);
            return;
        }
        echo_option(word);
    }
}

void print_summary(const Header &h, double pmax, double dmax, double arcmin, double arcmax) {
    fwrite(esexe.listing_unit,
           "(////,10X,'Nombre d increments...............................=',I5,/,"
           "10X,'Nombre moyen d iterations.........................=',I5,/,"
           "10X,'P est applique jusqu a ce que LAMDA...............=',F9.4,/,"
           "10X,'Q est applique jusqu a ce que LAMDA...............=',F9.4,/,"
           "10X,'Deplacement maximum d un noeud....................=',F9.4,/,"
           "10X,'facteur de longueur d arc minimun.................=',F9.4,/,"
           "10X,'facteur de longueur d arc maximun.................=',F9.4,/,"
           "10X,'Tolerance relative sur la convergence.............=',F9.4,/)",
           h.nmax, plas.niter, pmax, gdpla.word(3), dmax, arcmin, arcmax, h.tol);
}

} // namespace

void exgdef(int32_t &neq, double tol, int32_t icconv, int32_t iarc) {
    using namespace gdef_m;
    (void)icconv, (void)iarc;
    Header h;
    h.nmax = plas.nincr;
    h.tol = tol;
    // Step 1: the option records.
    int32_t kf = 0;
    read_values(kPlace, "KF", kf);
    // Small strains, total Lagrangian and large strains; the updated
    // Lagrangian formulation (2) has no stress pass.
    if (kf != 0 && kf != 1 && kf != 3) ervali("EXGDEF", named("KF", "KF"), kf);
    if (kf == 0) gpla.word(1) = 0;
    // The small-strain and large-strain stress passes compute plane-strain
    // stresses (e33 = 0): a plane-stress group of the 2D solids is refused,
    // the total Lagrangian pass handles it.
    if (kf == 0 || kf == 3) {
        std::vector<char> seen(std::size_t(std::max(elem.ngrpe, 0)) + 1, 0);
        for (int32_t e = 1; e <= elem.nelt; ++e) {
            const int32_t g = model::kpgre(e);
            if (g < 1 || g > elem.ngrpe || seen[std::size_t(g)]) continue;
            seen[std::size_t(g)] = 1;
            if (family_of_type(model::ktype(e), "EXGDEF") != 1) continue;
            const int32_t inat = model::kprop(int64_t(g - 1) * elem.ncg + 2);
            if (inat == 3) ervali("EXGDEF", "GDEF KF " + std::to_string(kf) + " group " + std::to_string(g) + " INAT", inat);
        }
    }
    const char *limits = "PMAX DMAX ARCMIN ARCMAX";
    double pmax = 0.0, dmax = 0.0, arcmin = 0.0, arcmax = 0.0;
    read_values(kPlace, limits, pmax, dmax, arcmin, arcmax);
    // A failing increment halves the arc length down to ARCMIN.
    if (!(arcmin > 0.0)) refuse_real_value("EXGDEF", named(limits, "ARCMIN"), arcmin);
    gdpla.word(2) = pmax;
    gdep.word(5) = arcmin;
    gdep.word(6) = arcmax;
    const char *monitored = "PUNIT NUMDDL";
    double punit = 0.0;
    int32_t numddl = 0;
    read_values(kPlace, monitored, punit, numddl);
    (void)punit;

    // Step 2.
    imprkf(kf, 1);
    print_summary(h, pmax, dmax, arcmin, arcmax);

    // Step 3.
    Contour contour;
    read_option_lines(contour);
    // Without a contour the displacement of NUMDDL is monitored.
    if (contour.nsrf == 0 && (numddl < 1 || numddl > codl.ndlt || model::kneq(numddl) <= 0))
        ervali("EXGDEF", named(monitored, "NUMDDL"), numddl);
    // Load case 1 is the load P.
    if (cchar.nchar < 1) ervali("EXGDEF", "GDEF load cases NCHAR", cchar.nchar);

    // Step 4.
    if (typex.value == 0) return;

    // Steps 5 and 6: the curve file and the heads of the results files.
    open_gdef_curve_file();
    sores1("GDEF", model::kprop.view(), model::vprop.view(), model::kdlnc.view());
    headfi(1, "GDEF", model::kprop.view(), model::vprop.view(), tabsp.view(), 0);
    ResultsHeader head;
    inihead(head);

    // Steps 7 and 8.
    sogpla(model::vcorg, vcori, gdpla.word(6), 1);
    if (fint.nrect > 0) {
        rgdt.icod = 1;
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte1.view(),
               fint.unit, pint.lpint, fint.nrec_block, rgdt.icod);
        nolint.icod = 1;
        rgdt.icod = 1;
        integr(model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vint.view(), kinte2.view(),
               fint.unit2, pint.lpint, fint.nrec_block, rgdt.icod);
    }

    // Steps 9 to 12: the load cases, P with the follower pressure on the
    // initial geometry.
    int32_t flag = 0;
    int64_t n2 = int64_t{cont.nsig} * elem.nelt;
    calvch(model::kneq, neq, vfix.view(), vch.view(), vcoel.view(), vtrav.view(), flag);
    for (int32_t i = 1; i <= neq; ++i) vfix(i) = vch(i, 1);
    if (cchar.nchar == 2)
        for (int32_t i = 1; i <= neq; ++i) vpt(i) = vch(i, 2);
    asspsu(vcori, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop, model::kdlnc,
           model::kneq, kinte1, vint, fint.unit, kloce, vcore, vfe, vp.view(), vfix.view(), neq);
    double norm = 0.0;
    for (int32_t i = 1; i <= neq; ++i) {
        vui(i) = vuj(i) = 0.0;
        norm += vp(i) * vp(i);
    }
    for (int32_t i = 1; i <= codl.ndlt; ++i) vp0(i) = vp(i);
    // The arc-length quotients divide by |P|^2.
    if (!(norm > 0.0)) refuse_real_value("EXGDEF", "GDEF load P (load case 1 and follower pressure) |P|", norm);

    // Step 13: the restart state.
    double amdat = 0.0, amdat_restart = 0.0;
    int64_t n1 = 0, m = 0;
    if (frep.read_unit > 0) {
        read_gdef_restart(frep.read_unit, io_file_name(frep.read_unit), amdat_restart, n1, n2, m);
        neq = reso.neq;
        for (int64_t i = 1; i <= n1; ++i) vcora(i) = model::vcorg(i);
        for (int64_t i = 1; i <= n2; ++i) vcoel(i) = vcon1(i);
        for (int32_t i = 1; i <= neq; ++i) {
            vut(i) = vinit(i);
            vpt(i) *= amdat_restart;
            vf0(i) = vfi1(i) = vpt(i);
        }
    }

    // Steps 14 and 15.
    double s0 = 0.0;
    gsurf(contour.nsrf, contour.num.view(), model::vcorg.view(), s0);
    const double amdat0 = amdat;
    gpla.word(2007) = 1;
    (void)amdat0, (void)s0, (void)m;
    not_built("EXGDEF (increment loop)");
}

void blgdef() {
    // Step 1.
    if (elem.nelt > kMaxElements) too_many_elements();
    // The skyline storage and a symmetric matrix whatever the previous
    // module left (a MUL line, a non-symmetric DUVU), every group active
    // (no phases here).
    reset_solver_choice();
    asse.nsym = 0;
    murta.words(1) = 0;
    // Step 2.
    stok.kind = 0;
    sigz.ltable = 0;
    bdatnl();
    gpla.word(1) = 0;
    plas.npg = pint.npg_max;
    // Step 3.
    const Header h = read_header_records();
    plas.imet = 1;
    gpla.word(2008) = 1;
    if (!bk2.table1.allocated())
        for (int32_t k = 1; k <= 4; ++k) bk2.table(k).allocate(Bk2::kLength);
    for (int32_t k = 1; k <= 4; ++k) bk2.table(k).fill(0.0);
    // Step 4.
    aftimo("TITMODGDEF", "GDEF", 4, 1);
    try {
        rebuild_skyline_pointers("BLGDEF");
        // Steps 5 and 6.
        gdef_m::allocate_all(h.nmax);
        // Step 7.
        matrix.nbloc = 500;
        gesma1(1, 2, model::kld.view(), gdef_m::keb.view(), gdef_m::kpb.view(), matrix.nbloc);
        open_nonlinear_work_files();
        // Step 8.
        gdef_m::allocate_matrix();
        // Step 9.
        int32_t neq = reso.neq;
        exgdef(neq, h.tol, h.icconv, h.iarc);
        reso.neq = neq;
        // Step 10.
        asse.nsym = 0;
        carmat(1, 1, 2, asse.nsym, 0, frigi.unit2, frigi.unit2, 0, 0, 0);
    } catch (...) {
        close_restart_files();
        gdef_m::release_all();
        throw;
    }
    close_restart_files();
    gdef_m::release_all();
}

} // namespace voran
