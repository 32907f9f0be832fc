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
// Under the large-displacement formulations (KF 1 and 3) the iterations are
// Newton's: the tangent is assembled and factorised again at every
// iteration from the state the previous one reached, and again from the
// converged state when an increment is repeated.
#include "modules/large_strain/gdef.hpp"

#include "fe/shapes/integration.hpp"
#include "fe/crout.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/group_queries.hpp"
#include "fe/nodal_print.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/clock.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "kernel/thread_counts.hpp"
#include "model/data_records.hpp"
#include "laws/classical/classical.hpp"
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
#include <cmath>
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

// The iteration state of record gpla (words 1 to 2006: the counters, the
// restart switch, the plastic masks) belongs to the running module: the
// laws of a later module read words 1 and 3, and find them at 0.
void leave_iteration_state() {
    for (int32_t i = 1; i <= 2006; ++i) gpla.word(i) = 0;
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
    fresh_array(vplas1, length);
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
                    &vkgd, &vcori, &vcora, &vcoel, &vcon1, &vplas, &vplas1, &vcore, &vke, &vfe, &vdle, &vint, &vcone, &vnoli,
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

// What the increment loop works with, from the set-up.
struct Loop {
    int32_t neq = 0, kf = 0, iarc = 0, icconv = 0, nmax = 0, numddl = 0;
    double tol = 0.0, pmax = 0.0, dmax = 0.0, punit = 0.0, s0 = 0.0, amdat = 0.0;
    int64_t n2 = 0, m = 0;
};

// Why the module ends: the normal ends and the two that stop the run.
enum class LoopEnd { normal, failed_below_arcmin, adapted_below_arcmin, increments_spent };

float interval_seconds() {
    DateRecord date;
    float t = 0.0f, s = 0.0f;
    sddate("INTR", date, t, s);
    return t;
}

void increment_banner(int32_t n) {
    fwrite(esexe.listing_unit,
           "(1H1,/,2X,130('-'),//,40X,'I N C R E M E N T   D E  C H A R G E    N0 : ',I3,//,2X,130('-'),//)", n);
    fwrite(eclav.screen, "(3X,'Increment n0',I3,/,3X,15('-'))", n);
}

void iteration_seconds(int32_t iter) {
    fwrite(eclav.screen, "(7X,'Temps CPU pour ',I4,' iterations      :',F10.1,' secondes')", iter,
           interval_seconds());
}

void arc_line(double arc, int32_t iter) {
    fwrite(esexe.listing_unit, "('arc=',E12.5,3X,'NORM=',I3,3X,'ITER=',I3,3X,'arcmin=',E12.5,3X,'arcmax=',E12.5)",
           arc, plas.niter, iter, gdep.word(5), gdep.word(6));
}

// The tangent (code 2 or 22) on the coordinates and element stresses
// given, factorised under the pivot policy ipiv, and the displacement under
// P.  False when the factorisation met a bad pivot under policy 2.
bool factorised_tangent(const Loop &l, FArray<double> &coordinates, FArray<double> &stresses, int32_t ipiv) {
    using namespace gdef_m;
    rgdt.icod = l.kf == 0 ? 2 : 22;
    FArray<double> none(1);
    assem(coordinates, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
          model::kdlnc, none.view(), model::krepn, model::vrepv, model::kneq, model::kld.view(), model::knemm,
          kinte1.view(), keb.view(), vplas.view(), pinl.value, stresses.view(), cont.nsig, vut.view(),
          model::vdimp.view(), 1, fint, frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, 0, kloce.view(),
          vcore.view(), vke.view(), vfe.view(), vdle.view(), vint.view(), vcone.view(), vnoli.view(), vkgd.view(),
          vkgs.view(), none.view(), none.view(), rgdt.icod);
    sol0(vkgs.view(), vkgd.view(), vui.view(), model::kld.view(), l.neq, keb.view(), kpb.view(), frigi.unit2,
         frigi.unit2, matrix.nbloc, matrix.lbloc, matrix.nrec, 0, ipiv);
    if (ipiv == -2) return false;
    for (int32_t i = 1; i <= l.neq; ++i) vup(i) = vp(i);
    resol0(vkgs.view(), vkgd.view(), vup.view(), model::kld.view(), l.neq, keb.view(), frigi.unit2, matrix.nbloc,
           matrix.lbloc, matrix.nrec);
    return true;
}

// The tangent of the converged state, factorised, and the displacement
// under P.  The small-strain matrix is that of the reference geometry, the
// model's own coordinates (the current ones are those of a restart file's
// deformed state when the module takes one up); the others are on the
// current geometry.
void tangent(const Loop &l) {
    factorised_tangent(l, l.kf == 0 ? gdef_m::vcori : model::vcorg, gdef_m::vcon1, 1);
    fwrite(eclav.screen, "(7X,A37,1X,F10.1,' secondes')", std::string("Temps CPU pour assemb. et triangul. :"),
           interval_seconds());
}

// The iteration state of the loop.
struct Iterating {
    double amdat = 0.0, amdat0 = 0.0, lamda = 0.0, alpha = 1.0, beta = 0.0, arc = 0.0, ratio = 0.0;
    double desplm = 0.0, residu = 0.0, travail = 0.0;
    int32_t iter = 0, stress = 0, done = 0;
    bool reformed = false; // the factors are those of an iterate, not of the converged state
};

// The plastic masks of the elements (record gpla words 7 to NELT + 6),
// which the tangent reads.
std::vector<int32_t> element_masks() {
    std::vector<int32_t> m(std::size_t(std::max(elem.nelt, 0)));
    for (int32_t e = 1; e <= elem.nelt; ++e) m[std::size_t(e - 1)] = gpla.word(e + 6);
    return m;
}

// One attempt of increment n: true when it converged.
bool attempt(const Loop &l, Iterating &s, int32_t n) {
    using namespace gdef_m;
    const int32_t neq = l.neq, norm = plas.niter;
    gpla.word(6) = 0;
    s.iter = 1;
    gpla.word(3) = 1;
    s.stress = 0;
    if (3 * norm <= 0) return false;
    gpla.word(4) = 1;
    for (;;) {
        gpla.word(3) = s.iter;
        // Newton's iterations under the large-displacement formulations:
        // the tangent of the state reached by the previous iteration (its
        // coordinates, stresses, plastic masks and, under KF 1, deformation
        // gradients).  An iterate whose tangent has a bad pivot ends the
        // attempt, which is then repeated with half the arc length.
        if (s.iter > 1 && l.kf != 0) {
            s.reformed = true;
            if (!factorised_tangent(l, vcora, vcoel, 2)) return false;
        }
        for (int32_t i = 1; i <= neq; ++i) vv(i) = s.amdat * vp(i) + vpt(i) - vfi1(i);
        resol0(vkgs.view(), vkgd.view(), vv.view(), model::kld.view(), neq, keb.view(), frigi.unit2, matrix.nbloc,
               matrix.lbloc, matrix.nrec);
        if (l.iarc == 2 || l.iarc == 3) {
            s.alpha = 1.0;
        } else {
            calpha(vui.view(), vp.view(), vpt.view(), vfi1.view(), vfi2.view(), neq, s.amdat, s.iter, 0, s.alpha, 2);
        }
        int32_t failed = 0;
        if (l.iarc <= 2)
            glam12(vui.view(), vup.view(), vuj.view(), vp.view(), vpt.view(), vf0.view(), vfi1.view(), vfi2.view(),
                   vres.view(), s.alpha, s.beta, s.ratio, s.arc, neq, s.amdat, vv.view(), s.iter, vut.view(),
                   vbb.view(), vch, s.lamda, s.residu, failed);
        else
            glam34(vinit.view(), vui.view(), vup.view(), vuj.view(), vp.view(), vpt.view(), vf0.view(), s.alpha,
                   s.ratio, s.arc, neq, s.amdat, vv.view(), s.iter, vut.view(), vbb.view(), s.lamda, failed);
        if (failed == 1) return false;
        for (int32_t i = 1; i <= neq; ++i) {
            vuj(i) = s.iter == 1 ? vui(i) : vuj(i) + vui(i);
            vfi2(i) = vfi1(i);
        }
        rgdt.icod = 77 + l.kf;
        calsig(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
               model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte2.view(), vui.view(),
               vplas.view(), pinl.value, fint.unit2, kloce.view(), vcore.view(), vdle.view(), vint.view(),
               vcone.view(), vnoli.view(), vcoel.view(), vcori, vcora, vuj.view(), vut.view(), vbb.view(),
               vfe.view(), vfi1.view(), vcon1.view(), vplas1.view(), neq, l.kf, s.stress);
        if (s.stress == 2) return false;
        asspsu(vcora, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
               model::kdlnc, model::kneq, kinte1, vint, fint.unit, kloce, vcore, vfe, vp.view(), vfix.view(), neq);
        s.amdat += s.lamda;
        for (int32_t i = 1; i <= neq; ++i) vres(i) = s.amdat * vp(i) + vpt(i) - vfi1(i);
        int32_t converged = 0;
        convgd(vui.view(), vuj.view(), vres.view(), vp.view(), l.tol, neq, s.iter, n, s.desplm, s.residu, s.travail,
               0.0, converged, l.icconv, s.amdat0);
        int32_t ep = 0;
        for (int32_t k = 7; k <= elem.nelt + 6; ++k)
            if (gpla.word(k) != 0) ep = 1;
        if (s.residu < 100.0) gpla.word(6) += 1;
        if (esexe.mexe > 0) {
            if (s.iter == 1) imprkf(l.kf, 2);
            fwrite(esexe.listing_unit,
                   "(2X,'!',I3,2X,'!',2X,F6.3,2X,'!',F6.3,5X,'!',5(E12.5,2X,'!'),3(I3,2X,'!'))", s.iter, s.alpha,
                   s.beta, s.lamda, s.amdat, s.desplm, s.residu, s.travail, ep, gpla.word(4), gpla.word(6));
        }
        ++s.done;
        if (converged == 1) return true;
        ++s.iter;
        if (s.iter > 3 * norm) return false;
        // Under the large-displacement formulations (KF 1 and 3) every pass
        // starts again from the converged state of the points over the
        // whole increment: the tangent of the next iteration reads the
        // pass's masks and states, and a pass continued from the previous
        // iteration (TAC 0) would mark only the points its own correction
        // yielded and keep the plastic flow of the way the iterations went.
        // The small-strain formulation keeps its elastic matrix, and may
        // continue.
        gpla.word(4) = l.kf == 0 && s.amdat > s.residu ? 0 : 1;
    }
}

// The work after converged increment n; true when the module ends.
bool after_convergence(Loop &l, Iterating &s, Contour &contour, ResultsHeader &head, int32_t n,
                       LoopEnd &why) {
    using namespace gdef_m;
    const int32_t neq = l.neq, lu = esexe.listing_unit;
    iteration_seconds(s.iter);
    for (int32_t i = 1; i <= neq; ++i) vut(i) += vuj(i);
    for (int64_t k = 1; k <= l.n2; ++k) vcon1(k) = vcoel(k);
    for (int64_t k = 1; k <= vplas.size(); ++k) vplas1(k) = vplas(k);
    fwrite(lu, "(////,40X,'VALEUR DES PARAMETRES DE DEPLACEMENT',/,40X,36('-'),//)");
    prsol(model::kdlnc.view(), model::vdimp.view(), model::kneq.view(), vut.view(), model::kimso.view(),
          knbre.view());
    for (int64_t k = 1; k <= l.n2; ++k) vtrav(k) = vcoel(k);
    rgdt.icod = 72;
    congrd(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
           model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte2.view(), vut.view(),
           vplas.view(), pinl.value, fint.unit2, kloce.view(), vcore.view(), vdle.view(), vint.view(), vcone.view(),
           vnoli.view(), vtrav.view(), 0);
    print_element_groups(vtrav.view(), vcont.view(), knbre.view(), vplas.view(), pinl.value);
    headen(head, 1, "Increment", n);
    sogdef(n);
    if (l.kf == 1) {
        l.m = int64_t{270} * elem.nelt;
        for (int64_t k = 1; k <= l.m; ++k) {
            bk2.table2(k) = bk2.table1(k);
            bk2.table3(k) = bk2.table4(k);
        }
    }
    miscor(model::kdlnc, model::kneq, model::vcorg, vuj.view());
    double dmax = 0.0;
    for (int32_t i = 1; i <= neq; ++i) dmax = std::max(dmax, std::fabs(vut(i)));
    double d = 0.0;
    if (contour.nsrf != 0) {
        double area = 0.0;
        gsurf(contour.nsrf, contour.num.view(), vcora.view(), area);
        d = (l.s0 - area) / l.s0;
    } else {
        d = std::fabs(vut(model::kneq(l.numddl)));
    }
    write_curve_line(d, s.amdat * l.punit);
    fwrite(eclav.screen, "(7X,'Deplacement : ',E11.4,5X,'Facteur de charge : ',E11.4)", d, s.amdat * l.punit);
    if (l.dmax <= dmax) {
        fwrite(lu, "(///,40X,'*** LE DEPLACEMENT A DEPASSE LA VALEUR IMPOSEE. STOP ***')");
        return true;
    }
    // The factor is the single-precision 1.0001.
    if (l.pmax <= 1.000100016593933 * s.amdat) {
        fwrite(lu, "(///,40X,'*** LA FORCE P A DEPASSE LA VALEUR IMPOSEE. STOP ***')");
        return true;
    }
    s.amdat0 = s.amdat;
    arc_line(s.arc, s.iter);
    s.arc = std::min(gdep.word(6), plas.niter * s.arc / (s.iter + 1));
    if (s.arc < gdep.word(5)) {
        why = LoopEnd::adapted_below_arcmin;
        return true;
    }
    for (int32_t i = 1; i <= neq; ++i) vf0(i) = vfi1(i);
    for (int32_t i = 1; i <= codl.ndlt; ++i) vp0(i) = vp(i);
    // The last increment converged short of PMAX and of DMAX: the load
    // asked is not reached, which the end of the module reports.
    if (n + 1 > l.nmax) {
        why = LoopEnd::increments_spent;
        return true;
    }
    return false;
}

// The increments of the module and its end.
void increments(Loop &l, Contour &contour, ResultsHeader &head) {
    using namespace gdef_m;
    const int32_t neq = l.neq, lu = esexe.listing_unit;
    Iterating s;
    s.amdat = s.amdat0 = l.amdat;
    LoopEnd why = LoopEnd::normal;
    for (int32_t n = 1; n <= l.nmax; ++n) {
        gpla.word(2007) = n;
        increment_banner(n);
        if (l.kf != 0 || n == 1) {
            tangent(l);
            s.reformed = false;
            if (s.done == 0) {
                double work = 0.0;
                iniarc(vup.view(), vp.view(), neq, s.ratio, s.arc, work, 2);
            }
        }
        // What the tangent of the converged state reads and an attempt's
        // iterations overwrite: the elements' plastic masks and, under KF 1,
        // the deformation gradients of table 1 of record bk2 (table 2 holds
        // the converged ones).
        const std::vector<int32_t> masks = element_masks();
        bool converged = false;
        while (!(converged = attempt(l, s, n))) {
            if (s.stress != 2)
                fwrite(lu, "(//,40X,'*** L''INCREMENT',I3,'  N''A PAS CONVERGE ! ***')", n);
            iteration_seconds(s.iter);
            arc_line(s.arc, s.iter);
            if (s.arc < gdep.word(5)) {
                why = LoopEnd::failed_below_arcmin;
                break;
            }
            s.amdat = s.amdat0;
            for (int32_t i = 1; i <= neq; ++i) vfi1(i) = vf0(i);
            // The elements' state vectors of the converged increment, which
            // the tangent reads.
            for (int64_t k = 1; k <= vplas.size(); ++k) vplas(k) = vplas1(k);
            s.arc *= 0.5;
            for (int32_t i = 1; i <= codl.ndlt; ++i) vp(i) = vp0(i);
            if (s.reformed) {
                // The repeated attempt starts from the tangent of the
                // converged state again.
                for (int32_t e = 1; e <= elem.nelt; ++e) gpla.word(e + 6) = masks[std::size_t(e - 1)];
                // Under KF 1 the converged gradients, and the converged
                // plastic strains and hardening that the tangent reads.
                if (l.kf == 1)
                    for (int64_t k = 1; k <= int64_t{270} * elem.nelt; ++k) {
                        bk2.table1(k) = bk2.table2(k);
                        bk2.table4(k) = bk2.table3(k);
                    }
                factorised_tangent(l, model::vcorg, vcon1, 1);
                s.reformed = false;
            }
        }
        if (!converged) break;
        if (after_convergence(l, s, contour, head, n, why)) break;
    }
    // The end of the module, whatever ended it.
    if (why == LoopEnd::failed_below_arcmin)
        fwrite(lu, "(//,40X,'*** LONGUEUR D''ARC INFERIEURE A ARCMIN APRES ECHEC : FIN DU MODULE ***')");
    else if (why == LoopEnd::adapted_below_arcmin)
        fwrite(lu, "(//,40X,'*** LONGUEUR D''ARC ADAPTEE INFERIEURE A ARCMIN : FIN DU MODULE ***')");
    else if (why == LoopEnd::increments_spent)
        fwrite(lu, "(//,40X,A,/,40X,'LAMDA = ',E12.5,3X,'PMAX = ',E12.5)", message_text("GDEFINCEPU"), s.amdat,
               l.pmax);
    if (frep.write_unit > 0) write_gdef_restart(frep.write_unit, s.amdat, l.n2, l.m);
    sogpla(model::vcorg, vcori, gdpla.word(6), 2);
    verlec();
    if (why != LoopEnd::normal) msgerr("EXGDEF", 200, 0, 9999);
}

// The families that GDEF computes: the 2D and 3D solids (families 1 and 2),
// and the follower-pressure lines and surfaces (family 7 and 13 groups of
// model 2, read by asspsu).  Any other group would count for nothing in
// its tangent and internal forces (a beam or a shell), or stop at its first
// element pass (a bar of another law): each is refused before the first
// step, naming the group, its type and its family.
void refuse_groups_without_formulation() {
    refuse_groups_of_families("EXGDEF", "GDEF",
                              [](int32_t f, int32_t) { return f != 1 && f != 2 && f != 7 && f != 13; });
    for_each_group_family([](int32_t g, int32_t f, int32_t) {
        if (f != 7 && f != 13) return;
        const int32_t imod = model::kprop(int64_t(g - 1) * elem.ncg + 1);
        if (imod != 2)
            ervali("EXGDEF", "GDEF group " + std::to_string(g) + " family " + std::to_string(f) +
                                 " (follower forces of model 2 only) IMOD",
                   imod);
    });
}

} // namespace

void exgdef(int32_t &neq, double tol, int32_t icconv, int32_t iarc) {
    using namespace gdef_m;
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
    gdkf.kf = kf;
    refuse_groups_without_formulation();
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
    bool states_read = false;
    // The file gives the deformed coordinates and the total displacement:
    // the displacement is restored, and the deformed coordinates become the
    // current geometry only.  The reference geometry stays the model's (in
    // vcori), from which the total Lagrangian and small-strain passes take
    // the displacement: read back as the reference, the coordinates would
    // count the displacement twice.
    if (frep.read_unit > 0) {
        states_read = read_gdef_restart(frep.read_unit, io_file_name(frep.read_unit), amdat_restart, n1, n2, m);
        neq = reso.neq;
        for (int64_t i = 1; i <= n1; ++i) vcora(i) = model::vcorg(i);
        for (int64_t i = 1; i <= n2; ++i) vcoel(i) = vcon1(i);
        // The stored state balances the stored factor times the load that
        // it was reached under.  With a load Q (two load cases) that load is
        // Q, frozen at the factor, and P starts from 0; with P alone the
        // factor stays P's, and the module goes on along the same curve
        // from it (PMAX the total factor): started from 0, the first
        // iterations were to unload the whole stored state at once.
        if (cchar.nchar != 2) amdat = amdat_restart;
        for (int32_t i = 1; i <= neq; ++i) {
            vut(i) = vinit(i);
            vpt(i) *= amdat_restart;
            vf0(i) = vfi1(i) = amdat * vp(i) + vpt(i);
        }
    }

    // The points' initial hardening values, unless the restart file gave
    // their states (the total Lagrangian formulation takes its own from the
    // group at its first iteration, unless the file's tables hold them).
    bk2.from_restart = frep.read_unit > 0 && m > 0;
    if (kf != 1 && !states_read) {
        start_hardening(model::knte, model::kpnte, model::kpgre, model::kprop, model::vprop, vcoel.view(),
                        vplas.view(), pinl.value, vnoli.view());
        for (int64_t k = 1; k <= vplas.size(); ++k) vplas1(k) = vplas(k);
    }

    // Steps 14 and 15: the contour's area of the reference geometry.
    double s0 = 0.0;
    gsurf(contour.nsrf, contour.num.view(), vcori.view(), s0);
    gpla.word(2007) = 1;
    Loop loop;
    loop.neq = neq;
    loop.kf = kf;
    loop.iarc = iarc;
    loop.icconv = icconv;
    loop.nmax = h.nmax;
    loop.tol = tol;
    loop.pmax = pmax;
    loop.dmax = dmax;
    loop.punit = punit;
    loop.numddl = numddl;
    loop.s0 = s0;
    loop.n2 = n2;
    loop.m = m;
    loop.amdat = amdat;
    increments(loop, contour, head);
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
        // The default team follows the size of the system the module solves
        // (each module's start clears it).
        set_model_equations(neq);
        exgdef(neq, h.tol, h.icconv, h.iarc);
        reso.neq = neq;
        // Step 10.
        asse.nsym = 0;
        carmat(1, 1, 2, asse.nsym, 0, frigi.unit2, frigi.unit2, 0, 0, 0);
    } catch (...) {
        gdkf.kf = 0;
        leave_iteration_state();
        close_restart_files();
        gdef_m::release_all();
        throw;
    }
    gdkf.kf = 0;
    leave_iteration_state();
    close_restart_files();
    gdef_m::release_all();
}

} // namespace voran
