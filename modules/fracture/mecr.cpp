// Module MECR, the driver and the execution routine: the working meshes
// sized at twice the initial model, the element-pool check, the title, the
// work arrays, the storage plan of a profile 1.5 times the initial one, the
// scratch files; then the crack search, the data reading and, in an EXEC
// run, the increments.  MECR solves on the skyline storage whatever solver
// the data chose, and plans from a profile computed for the model as it
// stands (an earlier module may have left model::kld holding row pointers).
#include "modules/fracture/mecr.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/skyline_plan.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/clock.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/unit_table.hpp"
#include "kernel/thread_counts.hpp"
#include "fe/nodal_print.hpp"
#include "model/data_records.hpp"
#include "model/numbering.hpp"
#include "modules/fracture/fracture.hpp"
#include "modules/fracture/node_ordering.hpp"
#include "modules/linear/line.hpp"
#include "output/results_file.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace mecr_m {
void release_all() {
    ktyper.deallocate();
    for (auto *a : {&kinte, &kloce, &keb, &kpb, &ktrav, &kni, &kpni, &numv, &kliai, &kpnter, &knter, &kpgrer, &ktrvr,
                    &kneqs, &kdlncs, &knemms, &ktcl, &kncl, &knfp, &krepns, &kimsos, &kimrcs})
        a->deallocate();
    klds.deallocate();
    for (auto *a : {&dk1, &dk2, &xk1m, &xk2m, &advances, &deviations}) a->deallocate();
    dapr.deallocate();
    advanced.deallocate();
    for (auto *a : {&vint, &vcore, &vke, &vfe, &vdle, &vkgd, &vfg, &vflim, &mecr_m::vcont, &vcoel, &vdefo, &vcone, &vreac,
                    &vtrav, &vdfsg, &vdusg, &vcsta, &vcorgr, &vdimps, &vcl, &xcl, &vtcl, &vrepvs, &vnoli, &vkgs,
                    &vkgi})
        a->deallocate();
    tab.deallocate();
    tabsp.deallocate();
    loaded_faces = {};
    for (int32_t *unit : {&files.rep, &files.nul, &files.imp, &files.sol, &files.pur, &files.pnu, &files.cur,
                          &files.cnu})
        if (*unit != 0) ficclo(*unit);
    files = DataFiles{};
    forget_solved_increment();
}
} // namespace mecr_m

namespace {

constexpr const char *kDriver = "BLMECR";
constexpr const char *kRoutine = "EXMECR";

// The data file's place just after the MECR keyword of the module running.
int64_t keyword_end = 0;

template <class T> void sized(FArray<T> &a, int64_t n) {
    a.deallocate();
    a.allocate(std::max<int64_t>(n, 1));
}
template <class T> void zeroed(FArray<T> &a, int64_t n) {
    sized(a, n);
    a.fill(T{});
}

void allocate_arrays() {
    using namespace mecr_m;
    const int64_t nnm = limtab.nnm, nelm = limtab.nelm, l = limtab.l;
    const int64_t ndle = asse.ndle, ndim = codl.ndim, nnt = codl.nnt, ndlt = codl.ndlt;
    const int64_t nsig = cont.nsig, ncomp = cont.ncomp;
    sized(kinte, 2 * nelm);
    zeroed(vint, pint.lpint);
    sized(kloce, ndle);
    zeroed(vcore, int64_t{elem.nnel} * ndim);
    zeroed(vke, ndle * ndle);
    zeroed(vfe, ndle);
    zeroed(vdle, ndle);
    zeroed(vkgd, 2 * nnm);
    sized(keb, 501);
    sized(kpb, 500);
    zeroed(vfg, l);
    zeroed(vflim, l);
    zeroed(mecr_m::vcont, nnm * ncomp);
    zeroed(vcoel, nsig * nelm);
    zeroed(vdefo, nsig * nelm);
    zeroed(vcone, nsig);
    zeroed(vreac, cond.nclt);
    sized(ktrav, std::max({nnm, nelm, l, ndlt}));
    zeroed(vtrav, l);
    sized(kni, int64_t{elem.nnel} * nelm);
    // The node-to-element pointers of a mesh of NNM nodes take NNM + 2
    // words (their last, the element count beyond the last node).
    sized(kpni, nnm + 2);
    sized(numv, nelm);
    borli.value = 8 * limtab.nelm;
    sized(kliai, 5 * int64_t{borli.value});
    zeroed(vdfsg, l);
    zeroed(vdusg, l);
    csta.value = 2 * (codl.nnt / 4);
    zeroed(vcsta, csta.value);
    zeroed(vcorgr, 6 * nnm + 1);
    sized(kpnter, 3 * nelm + 4);
    sized(knter, 24 * nelm + 1);
    sized(kpgrer, 3 * nelm + 1);
    sized(ktrvr, 6 * l + 1);
    sized(kneqs, l);
    sized(kdlncs, nnm + 1);
    sized(knemms, 2 * nelm);
    sized(klds, l + 1);
    zeroed(vdimps, l);
    zeroed(vcl, ndlt);
    zeroed(xcl, ndlt);
    zeroed(ktcl, l);
    // The renumbering keys the elements as well as the nodes.
    zeroed(tab, std::max(nnm, nelm));
    zeroed(vtcl, l);
    sized(kncl, nnt);
    sized(knfp, ndlt);
    sized(krepns, nnt);
    zeroed(vrepvs, (ndim - 1) * nnt);
    zeroed(vnoli, 1);
    zeroed(kimsos, nnm);
    zeroed(kimrcs, nelm);
    // The results of a remeshed mesh: up to NELM elements and L degrees of
    // freedom.
    const int64_t props = int64_t{elem.ngrpe} * (elem.ncm + elem.nprel);
    zeroed(tabsp, std::max({nsig * nelm, l, props}) + 10000);
}

// The profile of the model's numbering as COND left it (every degree of
// freedom free when no COND numbered it), for the plan of step 7.
void planning_profile(FArray<int64_t> &kld) {
    const int32_t ndlt = codl.ndlt;
    FArray<int32_t> kneq(std::max(ndlt, 1)), knemm(std::max<int64_t>(2 * int64_t{elem.nelt}, 1)), no_loce;
    const bool numbered = model::kneq.allocated() && model::kneq.size() >= ndlt;
    int32_t neq = 0;
    for (int32_t d = 1; d <= ndlt; ++d) {
        kneq(d) = numbered ? model::kneq(d) : d;
        if (kneq(d) > 0) ++neq;
    }
    kld.allocate(int64_t{ndlt} + 1);
    kld.fill(0);
    reso.neq = neq;
    // The module numbers its own equations: the default team follows the
    // size of this system, as after the model's numbering.
    set_model_equations(neq);
    crekld(model::knte, model::kpnte, model::kdlnc, kneq, kld, knemm, no_loce, reso);
    require_skyline_profile(kDriver);
}

void plan_storage() {
    const Asse saved_asse = asse;
    const Reso saved_reso = reso;
    FArray<int64_t> kld;
    planning_profile(kld);
    matrix.nbloc = 500;
    const int32_t nkg = asse.nkg;
    asse.nkg = static_cast<int32_t>(3 * int64_t{nkg} / 2);
    gesmat(1, kld.view(), mecr_m::keb.view(), mecr_m::kpb.view(), matrix.nbloc);
    asse = saved_asse;
    reso = saved_reso;
}

// Step 4 of an increment: the frames, zero conditions and imposed values
// found again on the current mesh, the nodal forces and the face loads, each
// from its scratch file when its option was read.
void apply_conditions_and_loads(FView<double> coordinates) {
    using namespace mecr_m;
    const int32_t nnt = codl.nnt;
    if (files.rep != 0) exchrp(coordinates, krepns.view(), xcl.view(), nnt, files.rep, 0);
    if (files.nul != 0)
        excl1(coordinates, vtcl.view(), ktcl.view(), xcl.view(), vcl.view(), kncl.view(), kdlncs.view(), nnt,
              files.nul, 0, 0);
    if (files.imp != 0)
        excl1(coordinates, vtcl.view(), ktcl.view(), xcl.view(), vcl.view(), kncl.view(), kdlncs.view(), nnt,
              files.imp, 0, 1);
    if (files.sol != 0)
        exchpo(coordinates, vfg.view(), xcl.view(), vcl.view(), kncl.view(), kdlncs.view(), nnt, files.sol, 0);
    const struct {
        int32_t unit, sets, a, b, c;
    } faces[] = {{files.pur, files.npur, 2, 1, 1},
                 {files.cur, files.ncur, 2, 1, 3},
                 {files.pnu, files.npnu, 2, 0, 2},
                 {files.cnu, files.ncnu, 2, 0, 4}};
    loaded_faces.clear();
    const int64_t nelm = limtab.nelm;
    const FaceLoadArgs args{coordinates, kpnter.at(2 * nelm + 3), knter.at(16 * nelm + 1), ktyper.at(2 * nelm + 1),
                            kdlncs.view(), vfg.view(), vcl.view(), xcl.view(), vint.view(), vcore.view(),
                            vfe.view(), kloce.view(), knfp.view()};
    for (const auto &f : faces)
        for (int32_t k = 1; k <= f.sets; ++k) exchrg(args, nnt, f.unit, f.a, f.b, f.c, k - 1);
}

} // namespace

void check_element_pool() {
    const int64_t need = 3 * int64_t{limtab.nelm};
    if (alloc.lwa >= need) return;
    const int64_t advised = (need / 1000 + 1) * 1000;
    const char *fmt = "(/1X,'Manque d''espace pour KTYPER :'/1X,'Porter LWA a ',I6,' dans DEDIVA'/)";
    fwrite(eclav.screen, fmt, advised);
    fwrite(esexe.listing_unit, fmt, advised);
    stop_at_once({});
}

void plan_mecr_matrix(FView<int64_t> kld, int64_t capacity) {
    matrix.nbloc = 500;
    gesmat(1, kld, mecr_m::keb.view(), mecr_m::kpb.view(), matrix.nbloc);
    if (capacity <= 0) return;
    const int64_t held = matrix.nbloc == 1 ? int64_t{matrix.lbloc} : 2 * int64_t{matrix.lbloc};
    if (held <= capacity) return;
    // The profile of a remeshed model may pass the capacity planned for:
    // blocks that fit two to the buffer.
    matrix.lbloc = static_cast<int32_t>(std::min<int64_t>(capacity / 2, INT32_MAX));
    matrix.nbloc = 500;
    eqbloc(kld, matrix.lbloc, matrix.nbloc, reso.neq, mecr_m::keb.view(), mecr_m::kpb.view());
    matrix.nrec = matrix.lbloc / acdir.ndir + 1;
    matrix.nrect = static_cast<int32_t>(std::min<int64_t>(int64_t{matrix.nrec} * matrix.nbloc, INT32_MAX));
}

void keep_fracture_parameters() {
    // Blocks 3 to 6 (K_I, K_II local and global) from carfis columns 14 to
    // 17; the minimum is taken before the copy.
    for (int32_t i = 1; i <= fonfis.nfon; ++i) {
        for (int32_t b = 3; b <= 6; ++b) {
            const double v = carfis.value(i, 11 + b);
            maxfis.value(b, i, 2) = std::min(maxfis.value(b, i, 2), v);
            maxfis.value(b, i, 1) = v;
        }
        maxfis.value(1, i, 1) = carfis.value(i, 1);
        maxfis.value(2, i, 1) = carfis.value(i, 2);
    }
}

void current_print_selection(bool remeshed) {
    const int32_t nnt = codl.nnt, nelt = elem.nelt;
    for (int32_t n = 1; n <= nnt; ++n)
        mecr_m::kimsos(n) = remeshed ? (impr.impsol == 2 ? 1 : 0)
                                     : (n <= model::kimso.size() && model::kimso.allocated() ? model::kimso(n) : 0);
    for (int32_t e = 1; e <= nelt; ++e)
        mecr_m::kimrcs(e) = remeshed ? (impr.impcon == 2 ? 1 : 0)
                                     : (e <= model::kimrc.size() && model::kimrc.allocated() ? model::kimrc(e) : 0);
}

void print_increment_banner(int32_t incr) {
    fwrite(esexe.listing_unit,
           "('1'//1X,110('-')//30X,'I N C R E M E N T   D E   C H A R G E   NO  : ',I3//1X,110('-')/////)", incr);
    fwrite(eclav.screen, "(/30X,'Increment n0 ',I3/30X,16('-')/)", incr);
}

void print_storage_plan() {
    const int32_t listing = esexe.listing_unit;
    fwrite(listing,
           "(//5X,'INDICATIONS SUR LA GESTION DE LA MATRICE DE RIGIDITE'/5X,52('-')//"
           "10X,'Longueur d''un bloc de RG (en MOTS) ................:',I9/"
           "10X,'Nombre de blocs de RG .............................:',I9/)",
           matrix.lbloc, matrix.nbloc);
    if (matrix.nbloc == 1) {
        fwrite(listing, "(10X,'La matrice de rigidite est entierement en memoire'//)");
        return;
    }
    const double megabytes =
        static_cast<double>(int64_t{acdir.ndir} * acdir.iclb * alloc.per_word) * matrix.nrect * 1.0e-6;
    fwrite(listing,
           "(/10X,'Fichier ',I3,' (matrice de rigidite) .................: ',I8,' enregistrements'/"
           "10X,'(occupation disque : ',F8.3,' mega-octets)'//"
           "10X,'Fichier ',I3,' (integration numerique) ...............: ',I8,' enregistrements'//)",
           frigi.unit2, matrix.nrect, megabytes, fint.unit, fint.nrect);
}

void print_step_time(std::string_view label, std::string_view second_label) {
    DateRecord date;
    float t = 0.0f, s = 0.0f;
    sddate("INTR", date, t, s);
    const std::string first = fixed(std::string(label), 45);
    if (second_label.empty()) {
        fwrite(eclav.screen, "(7X,A,1X,F10.1,' secondes')", first, double(t));
    } else {
        fwrite(eclav.screen, "(7X,A,/7X,A,1X,F10.1,' secondes')", first, fixed(std::string(second_label), 45),
               double(t));
    }
}

void fresh_fracture_records() {
    limtab = {};
    csta = {};
    activ = {};
    maxfis = {};
    cnpf = {};
    epsi = {};
    xntfis = {};
    prog1 = {};
    prog2 = {};
    prog6 = {};
    prog3 = {};
    prog4 = {};
    fact = {};
    parfis = {};
    donfis = {};
    trsfis = {};
    carfis = {};
    mecr_scan = {};
    remesh_trial = {};
    fonfis = {};
    capf = {};
    nstat = {};
    prog7 = {};
    cntfis = {};
    borli = {};
    elems = {};
    elem0 = {};
    fact2 = {};
    fact3 = {};
    lonfis = {};
    // The module's arrays too; its scratch files went with the earlier run.
    mecr_m::files = {};
    mecr_m::release_all();
}

namespace {

// The solve and the fracture parameters take the modulus of the elastic
// groups of plane solids and crack-tip elements (the plane elastic matrix,
// kappa): a modulus that is not positive gives no elastic field, and the
// remeshing would be handed a crack grown by no number.  The group readers
// refuse a Poisson's ratio outside (-1, 0.5) already; a zero modulus they
// accept, as the mark of a group without stiffness.
void refuse_groups_without_elastic_field() {
    const int64_t ncg = elem.ncg, nreal = int64_t{elem.ncm} + elem.nprel;
    std::vector<char> seen(static_cast<std::size_t>(elem.ngrpe) + 1, 0);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t g = model::kpgre(e);
        if (g < 1 || g > elem.ngrpe || seen[static_cast<std::size_t>(g)]) continue;
        seen[static_cast<std::size_t>(g)] = 1;
        int32_t ifam = 0, ierr = 0;
        family(model::ktype(e), ifam, ierr);
        if ((ifam != 1 && ifam != 12) || model::kprop(int64_t{g - 1} * ncg + 1) != 1) continue;
        const double young = model::vprop(int64_t{g - 1} * nreal + 2);
        if (!(young > 0.0)) refuse_group_value(kRoutine, g, "YOUNG", young);
    }
}

} // namespace

void blmecr() {
    const int32_t unit = esexe.data_unit;
    if (io_tell(unit, keyword_end) != IO_OK) gsterr(kDriver, 9999, 1);
    const int32_t in_use = alloc.in_use;
    SkylineSolverScope skyline;
    // The increments make the records describe the current mesh; the model
    // in force (never written) gets its own back for the modules after.
    const Codl model_codl = codl;
    const Elem model_elem = elem;
    const Cond model_cond = cond;
    const Reso model_reso = reso;
    const Asse model_asse = asse;

    limtab.nnm = 2 * codl.nnt;
    limtab.nelm = 2 * elem.nelt;
    limtab.l = 2 * codl.ndlt;
    check_element_pool();

    frigi.unit2 = 0;
    fint.unit = 0;
    try {
        sized(mecr_m::ktyper, 3 * int64_t{limtab.nelm});
        mecr_m::ktyper.fill(std::string(8, ' '));
        read_values(RecordPlace{"MECR"}, "INDICATEUR MEXE", esexe.mexe);

        const int32_t listing = esexe.listing_unit;
        fwrite(listing, "('1'/)");
        fwrite(listing, "(3X,'RESOLUTION D''UN PROBLEME LINEAIRE EN MECANIQUE DE LA RUPTURE  ( M E C R )'/"
                        "3X,73('=')//)");

        allocate_arrays();
        plan_storage();
        if (matrix.nbloc > 1) fictrv(3, frigi.unit2);
        fint.nrec_block = pint.lpint / acdir.ndir + 1;
        fint.nrect = fint.nrec_block * elem.ntypes;
        if (fint.nrect != 0) fictrv(3, fint.unit);

        const int64_t nvkgs = matrix.nbloc == 1 ? int64_t{matrix.lbloc} : 2 * int64_t{matrix.lbloc};
        zeroed(mecr_m::vkgs, nvkgs);
        zeroed(mecr_m::vkgi, 1);

        exmecr(nvkgs);

        condt.nset = 0;
        if (fcond.unit != 0) io_rewind(fcond.unit);
        cchar.nchar = 0;
        if (fchar.unit_vectors != 0) io_rewind(fchar.unit_vectors);
    } catch (...) {
        mecr_m::release_all();
        throw;
    }
    mecr_m::release_all();
    for (int32_t *u : {&frigi.unit2, &fint.unit})
        if (*u != 0) ficclo(*u);
    // The arrays are released: the words in use are those of the entry.
    alloc.in_use = in_use;
    codl = model_codl;
    elem = model_elem;
    cond = model_cond;
    reso = model_reso;
    asse = model_asse;
}

void exmecr(int64_t nvkgs) {
    activ.incr() = 1;
    activ.nrem() = 1;
    const int64_t nvel = int64_t{limtab.nelm} * cont.nsig;
    elems.nelt = elem.nelt;
    elems.nnt = codl.nnt;
    elems.ndlt = codl.ndlt;

    calfon(model::vcorg.view(), model::knte.view(), model::kpnte.view(), model::ktype.view(), model::kpgre.view());
    if (fonfis.nfon == 0) stop_with_text(" AUCUNE FISSURE INITIALE , ARRET S.P.EXMECR ");
    refuse_groups_without_elastic_field();
    fwrite(esexe.listing_unit, "(//20X,'NOMBRE DE FISSURES DANS LA STRUCTURE =',I3/20X,38('-')//)", fonfis.nfon);
    for (int32_t i = 1; i <= fonfis.nfon; ++i)
        for (int32_t b = 3; b <= 6; ++b) maxfis.value(b, i, 2) = static_cast<double>(1.0e30f);

    sores1("MECR", model::kprop.view(), model::vprop.view(), model::kdlnc.view());

    read_mecr_data(mecr_scan.start, keyword_end);
    read_crack_options();
    if (typex.value == 0) return;

    headfi(1, "MECR", model::kprop.view(), model::vprop.view(), mecr_m::tabsp.view(), 0);
    ResultsHeader header;
    inihead(header);

    integration_data(mecr_m::vint.view(), mecr_m::kinte.view());

    const int64_t nelm = limtab.nelm, nnm = limtab.nnm, l = limtab.l;
    using namespace mecr_m;
    // The crack preparation takes the skyline pointers as 4-byte words.
    const int64_t npointers = int64_t{reso.neq} + 1;
    FArray<int32_t> kld_initial(npointers), kld_current(std::max<int64_t>(l + 1, npointers));
    for (int64_t j = 1; j <= npointers; ++j) {
        const int64_t v = model::kld.allocated() && j <= model::kld.size() ? model::kld(j) : 0;
        if (v > INT32_MAX) gsterr(kRoutine, 311, 1);
        kld_initial(j) = static_cast<int32_t>(v);
    }
    MecrModel initial{model::vcorg.view(), model::kpnte.view(), model::knte.view(),  model::kpgre.view(),
                      model::ktype.view(), model::kdlnc.view(), model::vdimp.view(), model::krepn.view(),
                      model::vrepv.view(), model::kneq.view(),  kld_initial.view(), model::knemm.view()};
    MecrModel current{vcorgr.at(4 * nnm + 1), kpnter.at(2 * nelm + 3), knter.at(16 * nelm + 1),
                      kpgrer.at(2 * nelm + 1), ktyper.at(2 * nelm + 1), kdlncs.view(), vdimps.view(),
                      krepns.view(), vrepvs.view(), kneqs.view(), kld_current.view(), knemms.view()};
    // The kept part of the model goes to the scratch mesh.
    MecrWork work{kliai.view(),        kpni.view(),         kni.view(),
                  ktrvr.at(1),         ktrvr.at(l + 1),     ktrvr.at(2 * l + 1),
                  vcsta.view(),        vcorgr.at(2 * nnm + 1), kpnter.at(nelm + 2),
                  knter.at(8 * nelm + 1), kpgrer.at(nelm + 1), ktyper.at(nelm + 1)};
    premcr(initial, current, work);
    for (int64_t j = 1; j <= npointers; ++j) klds(j) = kld_current(j);
    alloc.in_use = static_cast<int32_t>(alloc.in_use - nvkgs);

    FView<double> coordinates = vcorgr.at(4 * nnm + 1);
    int32_t results = 0;
    for (;;) {
        print_increment_banner(activ.incr());
        for (int64_t k = 1; k <= codl.ndlt; ++k) vtrav(k) = 0.0;
        for (int64_t k = 1; k <= nvel; ++k) {
            vdefo(k) = 0.0;
            vcoel(k) = 0.0;
        }
        conkdl(kpnter.at(2 * nelm + 3), knter.at(16 * nelm + 1), kdlncs.view(), ktyper.at(2 * nelm + 1));
        for (int64_t k = 1; k <= l; ++k) {
            vtcl(k) = 0.0;
            ktcl(k) = 0;
            vfg(k) = 0.0;
        }
        apply_conditions_and_loads(coordinates);

        current_print_selection(activ.incr() > 1);
        ++results;
        solve_increment(nvkgs, header, results);

        if (activ.nrem() < 1) break;
        int32_t irupt = 0;
        exprog(activ.incr(), irupt);
        if (irupt != 0) break;
        print_step_time("Temps CPU pour la loi de propagation        :");
        const RemeshMesh local{vcorgr.at(1), kpnter.at(1), knter.at(1), kpgrer.at(1), ktyper.at(1)};
        const RemeshMesh scratch{vcorgr.at(2 * nnm + 1), kpnter.at(nelm + 2), knter.at(8 * nelm + 1),
                                 kpgrer.at(nelm + 1), ktyper.at(nelm + 1)};
        const RemeshMesh current_mesh{coordinates, kpnter.at(2 * nelm + 3), knter.at(16 * nelm + 1),
                                      kpgrer.at(2 * nelm + 1), ktyper.at(2 * nelm + 1)};
        prerem(current_mesh, kpni.view(), kni.view(), kliai.view(), ktrvr.at(1));
        exrema({local, scratch, current_mesh},
               {kliai.view(), kpni.view(), kni.view(), ktrvr.at(1), ktrvr.at(l + 1), ktrvr.at(2 * l + 1),
                vcsta.view()});
        for (int64_t k = 1; k <= 2 * int64_t{codl.nnt}; ++k) vcorgr(k) = coordinates(k);
        {
            // The copy of the coordinates and the local mesh are the work
            // room of the renumbering.
            int32_t maxb = 0;
            int64_t surf = 0;
            exrenu(knter.at(16 * nelm + 1), kpnter.at(2 * nelm + 3), codl.nnt, elem.nelt, kni.view(),
                   kpni.view(), ktrvr.at(l + 1), ktrvr.at(2 * l + 1), ktrvr.at(3 * l + 1), maxb, surf,
                   ktrvr.at(4 * l + 1), ktrvr.at(5 * l + 1), tab.view(), vcorgr.view(), coordinates,
                   ktyper.at(2 * nelm + 1), knter.view(), kpnter.view());
        }
        print_step_time("Temps CPU pour le remaillage et la           ",
                        "          renumerotation                    :");
        posrem(current_mesh, kpni.view(), kni.view(), kliai.view(), ktrvr.at(l + 1));
        if (esexe.mexe > 2) storem(current_mesh, std::string(5, ' '), 0);
        if (activ.incr() >= activ.nrem()) break;
        activ.incr() += 1;
        if (esexe.mexe > 2) {
            increment_reactions();
            print_step_time("Temps CPU pour le calcul des reactions      :");
        }
    }
    fwrite(eclav.screen, "(/)");
    verlec();
}

} // namespace voran
