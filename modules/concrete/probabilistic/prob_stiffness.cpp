// The interface elements of module PROB in the stored global matrix and in
// the stresses of the solution: fasstc adds to the skyline blocks the
// stiffness change of the interface elements whose points changed state
// (code 22 of the element) and settles the transitional codes; fconlc
// computes the local stress increments of the interface points from a
// displacement increment (code 76).
//
// The upper triangle is on the matrix work file, block b from record
// (b - 1) NRBLOC + 1, even when it is one block; the diagonal stays in
// memory.  Blocks are taken two at a time (b, b + 1 for b = 1, 3, ...); a
// pair is read and written back only when an element to recompute reaches
// its equations.
#include "modules/concrete/probabilistic/prob.hpp"
#include "modules/concrete/probabilistic/prob_walk.hpp"

#include "families/joints/family06.hpp"
#include "families/joints/interface_contact.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/family_routines.hpp"
#include "fe/localisation.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/skyline_assembly.hpp"
#include "fe/workfiles.hpp"
#include "kernel/fortio/format.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "solvers/csc_pattern.hpp"

namespace voran {

using prob_walk::for_each_interface;
using prob_walk::group_vprop;
using prob_walk::Offsets;

namespace {

void print_terms(FView<double> v, int64_t n) {
    FItems items;
    items.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    for (int64_t i = 1; i <= n; ++i) items.emplace_back(v(i));
    fwrite_items(esexe.listing_unit, "(5X,10E12.5)", items);
}

// A point whose code asks for a change of the element's stiffness: asked
// to open, re-closed, or starting to slide.
bool changing(int32_t s) { return s < 0 || s == 2 || s > 4; }

// Stages in tact2 the codes of an interface's points, from point + 1 on,
// when one of its npi points changes state; false when none does.  A
// re-closed point (2) keeps its code to the end of the increment; once a
// call has added its stiffness the later ones take it as in contact.
bool stage_changing_interface(FView<int32_t> ktac, FView<int32_t> reclosed, int64_t point, int32_t npi,
                              int32_t npc) {
    const auto code = [&](int64_t k) { return ktac(k) == 2 && reclosed(k) == 1 ? 1 : ktac(k); };
    bool recompute = false;
    for (int32_t p = 1; p <= npi; ++p) recompute = recompute || changing(code(point + p));
    if (!recompute) return false;
    for (int32_t p = 1; p <= npc; ++p) tact2.word(2 + p) = code(point + p);
    return true;
}

// The stiffness change of interface ie for the codes in tact2 words 3 on
// (elem06 with option icod): the packed matrix in vke, its equations in
// kloce; NDLE comes back.  Printed when MEXE is above 12.
int32_t interface_change(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte,
                         FArray<std::string> &ktype, FArray<int32_t> &kpgre, FArray<int32_t> &kprop,
                         FArray<double> &vprop, FArray<int32_t> &kdlnc, FArray<int32_t> &kneq, FView<int32_t> kinte,
                         FView<int32_t> kloce, FView<double> vcore, FView<double> vke, FView<double> vint,
                         FView<double> vpte, FArray<int32_t> &krepn, FArray<double> &vrepv, int32_t ie, int32_t npi,
                         int32_t icod) {
    const int32_t ndim = codl.ndim, npc = tact2.word(1);
    int32_t nnel = 0, ndle = 0, prescribed = 0, n_int = 0;
    cacore(knte, kpnte, ie, vcorg, vcore, ndim, nnel);
    cacrep(knte, kpnte, ie, krepn, vrepv, cond.nrep, ndim, crep.nrepe, crep.positions.view(), crep.angles.view());
    caloce(knte, kpnte, ie, kdlnc, kneq, kloce, prescribed, ktype(ie), codl.ndln, nnel, ndle);
    levint(knte, kpnte, ktype, kpgre, ie, kprop, kinte, fint.unit, vint, pint.lpint, n_int);
    ElementCall call = group_element_call(knte, kpnte, kprop, vprop, ie, kpgre(ie));
    call.vcore = vcore;
    call.kloce = kloce;
    call.vke = vke;
    call.vint = vint;
    call.vlong = vpte.at(int64_t{ie - 1} * ndim * npc + 1);
    call_element(call, elem06, ie, nnel, ndle, ktype(ie), npi, icod);
    if (esexe.mexe > 12) {
        fwrite(esexe.listing_unit, "(//,10X,'MATRICE ELEMENTAIRE, ELEMENT:',I5,'  ICOD=',I3,/)", ie, icod);
        print_terms(vke, int64_t{ndle} * (ndle + 1) / 2);
    }
    return ndle;
}

} // namespace

void settle_transitional_codes(FView<int32_t> ktac, int64_t n) {
    for (int64_t k = 1; k <= n; ++k) {
        int32_t &s = ktac(k);
        if (s < 0)
            s = 0;
        else if (s == 5)
            s = 3;
        else if (s == 6)
            s = 4;
        else
            continue;
        ktac(n + k) = s;
    }
}

void fasstc(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FArray<int32_t> &kneq, FView<int64_t> kld, FArray<int32_t> &knemm, FView<int32_t> kinte,
            FView<int32_t> keb, FView<int32_t> kloce, FView<double> vcore, FView<double> vke, FView<double> vint,
            FView<double> vkgd, FView<double> vkgs, FView<double> vpte, FView<int32_t> ktac,
            FView<int32_t> reclosed, int32_t unit, int32_t nbloc, int32_t lbloc, int32_t nrbloc,
            FArray<int32_t> &krepn, FArray<double> &vrepv, int32_t icod) {
    const int32_t npc = tact2.word(1);
    const int64_t n = int64_t{npc} * tact2.word(12);
    typea.name = std::string(8, ' ');
    for (int32_t b = 1; b <= nbloc; b += 2) {
        const bool second = b + 1 <= nbloc;
        const int32_t first = keb(b), split = keb(b + 1), last = (second ? keb(b + 2) : keb(b + 1)) - 1;
        bool loaded = false;
        for_each_interface(ktype.view(), [&](int32_t ie, const Offsets &o) {
            const int32_t emin = knemm(2 * ie - 1), emax = knemm(2 * ie);
            if (emin > last || emax < first) return;
            const int32_t npi = interface_point_count(kinte, ie, ktype(ie), "FASSTC");
            pint.npg = npi;
            if (!stage_changing_interface(ktac, reclosed, o.point, npi, npc)) return;
            if (!loaded) {
                lectur(unit, block_record(b, nrbloc), vkgs, lbloc);
                if (second) lectur(unit, block_record(b + 1, nrbloc), vkgs.at(int64_t{lbloc} + 1), lbloc);
                loaded = true;
            }
            const int32_t ndle = interface_change(vcorg, knte, kpnte, ktype, kpgre, kprop, vprop, kdlnc, kneq, kinte,
                                                  kloce, vcore, vke, vint, vpte, krepn, vrepv, ie, npi, icod);
            if (emin <= split - 1) ask0(ndle, first, split - 1, kloce, kld, vke, vkgs, vkgd);
            if (second && emax >= split) ask0(ndle, split, last, kloce, kld, vke, vkgs.at(int64_t{lbloc} + 1), vkgd);
        });
        if (!loaded) continue;
        ecrit(unit, block_record(b, nrbloc), vkgs, lbloc);
        if (second) ecrit(unit, block_record(b + 1, nrbloc), vkgs.at(int64_t{lbloc} + 1), lbloc);
        if (esexe.mexe > 11) {
            for (int32_t k = 0; k < (second ? 2 : 1); ++k) {
                fwrite(esexe.listing_unit, "(//,10X,'BLOC DU TRIANGLE SUPERIEUR DE KG N0:',I5,/)", b + k);
                print_terms(vkgs.at(int64_t{k} * lbloc + 1), lbloc);
            }
        }
    }
    // 2 waits for the end of the increment, its stiffness in the matrix now.
    for (int64_t k = 1; k <= n; ++k) reclosed(k) = ktac(k) == 2 ? 1 : 0;
    settle_transitional_codes(ktac, n);
    if (esexe.mexe > 10) {
        fwrite(esexe.listing_unit, "(//,10X,'DIAGONALE DE KG',/)");
        print_terms(vkgd, reso.neq);
    }
}

void fasstc_csc(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
                FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
                FArray<int32_t> &kneq, FView<int32_t> kinte, FView<int32_t> kloce, FView<double> vcore,
                FView<double> vke, FView<double> vint, FView<double> vpte, FView<int32_t> ktac,
                FView<int32_t> reclosed, FArray<int32_t> &krepn, FArray<double> &vrepv, FView<int64_t> kjcn,
                FView<int32_t> kicn, FView<double> vaval, int32_t icod) {
    const int32_t npc = tact2.word(1);
    const int64_t n = int64_t{npc} * tact2.word(12);
    typea.name = std::string(8, ' ');
    for_each_interface(ktype.view(), [&](int32_t ie, const Offsets &o) {
        const int32_t npi = interface_point_count(kinte, ie, ktype(ie), "FASSTC");
        pint.npg = npi;
        if (!stage_changing_interface(ktac, reclosed, o.point, npi, npc)) return;
        const int32_t ndle = interface_change(vcorg, knte, kpnte, ktype, kpgre, kprop, vprop, kdlnc, kneq, kinte,
                                              kloce, vcore, vke, vint, vpte, krepn, vrepv, ie, npi, icod);
        askcsc_module(reso.neq, ndle, kloce, kjcn, kicn, vaval, vke);
    });
    for (int64_t k = 1; k <= n; ++k) reclosed(k) = ktac(k) == 2 ? 1 : 0;
    settle_transitional_codes(ktac, n);
}

void fconlc(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<int32_t> &kpgre, FArray<std::string> &ktype,
            FView<int32_t> kinte, FView<double> vint, FArray<int32_t> &kdlnc, FArray<int32_t> &kneq,
            FView<int32_t> kloce, FView<double> vpte, FView<double> vdim1, FView<double> vdle, FArray<int32_t> &kprop,
            FArray<double> &vprop, FArray<double> &vcorg, FView<double> vcore, FView<double> vcone, FView<double> vui,
            FView<int32_t> ktac, FView<double> dvsig, FArray<int32_t> &krepn, FArray<double> &vrepv) {
    const int32_t ndim = codl.ndim, npc = tact2.word(1), nsc = tact2.word(2);
    typea.name = std::string(8, ' ');
    rgdt.icod = 76;
    for (int64_t i = 1; i <= int64_t{nsc} * tact2.word(12); ++i) dvsig(i) = 0.0;
    for_each_interface(ktype.view(), [&](int32_t ie, const Offsets &o) {
        const int32_t npi = interface_point_count(kinte, ie, ktype(ie), "FCONLC");
        pint.npg = npi;
        if (npi < 1) return;
        // A re-closed point is computed as a point in contact.
        bool any = false;
        for (int32_t p = 1; p <= npi; ++p) {
            const int32_t s = ktac(o.point + p);
            tact2.word(2 + p) = s == 2 ? 1 : s;
            any = any || s != 0;
        }
        if (!any) return;
        int32_t nnel = 0, ndle = 0, prescribed = 0, n_int = 0;
        levint(knte, kpnte, ktype, kpgre, ie, kprop, kinte, fint.unit, vint, pint.lpint, n_int);
        cacore(knte, kpnte, ie, vcorg, vcore, ndim, nnel);
        cacrep(knte, kpnte, ie, krepn, vrepv, cond.nrep, ndim, crep.nrepe, crep.positions.view(),
               crep.angles.view());
        caloce(knte, kpnte, ie, kdlnc, kneq, kloce, prescribed, ktype(ie), codl.ndln, nnel, ndle);
        dlelem(kloce, vui, vdim1, vdle, ndle);
        const int32_t g = kpgre(ie);
        const FView<double> normals = vpte.at(int64_t{ie - 1} * ndim * npc + 1);
        coor06(vcore, normals, knte.at(kpnte(ie)), kprop(int64_t{g - 1} * elem.ncg + 2), ndim, ktype(ie));
        if (group_vprop(vprop.view(), g)(1) <= 1e-10) return;
        ElementCall call = group_element_call(knte, kpnte, kprop, vprop, ie, g);
        call.vcore = vcore;
        call.kloce = kloce;
        call.vdle = vdle;
        call.vint = vint;
        call.vpts = vcone;
        call.vlong = normals;
        call_element(call, elem06, ie, nnel, ndle, ktype(ie), npi, 76);
        for (int32_t i = 1; i <= nsc; ++i) dvsig(o.stress + i) = vcone(i);
    });
}

} // namespace voran
