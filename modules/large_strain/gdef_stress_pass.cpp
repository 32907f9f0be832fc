// The stress pass of module GDEF: the element loop congrd, which brings every
// element's stresses and state vector to a displacement for the option code
// held in record rgdt word 1 (77 + KF, or 72 for the element results of a
// converged increment), and calsig, which runs it for one equilibrium
// iteration, moves the current node coordinates and assembles the internal
// forces of the current stresses (option code 50).
//
// Record gpla: word 2 the element being computed (the loop counter itself,
// which the element routines read), word 4 the restart switch TAC (1: from
// the stresses of the last converged increment over the whole increment,
// 0: from those of the previous iteration with its correction only), word 5
// the plastic-failure flag that the element routines set.
#include "modules/large_strain/gdef.hpp"

#include "fe/element_vectors.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/localisation.hpp"
#include "fe/residuals.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/workfiles.hpp"
#include "laws/classical/classical.hpp"
#include "kernel/fortio/format.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <vector>

namespace voran {

void congrd(FArray<double> &coords, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FView<double> vdimp, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
            FView<int32_t> kinte, FView<double> u, FView<double> vplas, int32_t nval, int32_t int_unit,
            FView<int32_t> kloce, FView<double> vcore, FView<double> vdle, FView<double> vint, FView<double> vcone,
            FView<double> vnoli, FView<double> vcoel, int32_t mode) {
    // The first element reads its integration data from the work file.
    typea.name = std::string(8, ' ');
    const int32_t nelt = elem.nelt;
    gpla.word(2) = 1;
    if (nelt < 1) return;
    const int64_t ncont = cont.nsig;
    // The stress codes use neither the element matrix nor the element
    // vector; a family that ignores the code may still clear them.
    std::vector<double> matrix_scratch, vector_scratch;
    for (;;) {
        const int32_t e = gpla.word(2);
        const int32_t g = kpgre(e);
        eletyp.name = ktype(e);
        int32_t nnel = 0, ndle = 0, prescribed = 0, npi = 0;
        cacore(knte, kpnte, e, coords, vcore, codl.ndim, nnel);
        cacrep(knte, kpnte, e, krepn, vrepv, cond.nrep, codl.ndim, crep.nrepe, crep.positions.view(),
               crep.angles.view());
        caloce(knte, kpnte, e, kdlnc, kneq, kloce, prescribed, eletyp.name, codl.ndln, nnel, ndle);
        dlelem(kloce, u, vdimp, vdle, ndle);
        levint(knte, kpnte, ktype, kpgre, e, kprop, kinte, int_unit, vint, pint.lpint, npi);
        if (nval > 0) lvlong(e, lvec.npage, nval, vnoli, lvec.lbuf, vplas, fvec.unit);
        const int64_t first = int64_t(e - 1) * ncont;
        for (int64_t i = 1; i <= ncont; ++i) vcone(i) = vcoel(first + i);
        const int64_t m = std::max(ndle, 1);
        if (int64_t(matrix_scratch.size()) < m * m) matrix_scratch.assign(std::size_t(m * m), 0.0);
        if (int64_t(vector_scratch.size()) < m) vector_scratch.assign(std::size_t(m), 0.0);
        ElementCall c = group_element_call(knte, kpnte, kprop, vprop, e, g);
        c.vcore = vcore;
        c.kloce = kloce;
        c.vdle = vdle;
        c.vke = FView<double>(matrix_scratch.data(), int64_t(matrix_scratch.size()));
        c.vfe = FView<double>(vector_scratch.data(), int64_t(vector_scratch.size()));
        c.vint = vint;
        c.vpts = vcone;
        c.vlong = vnoli;
        call_element(c, nullptr, e, nnel, ndle, eletyp.name, npi, rgdt.icod);
        if (nval > 0) evlong(e, nelt, lvec.npage, nval, vnoli, lvec.lbuf, vplas, fvec.unit);
        if (mode == 0) {
            for (int64_t i = 1; i <= ncont; ++i) vcoel(first + i) = vcone(i);
        } else if (mode == 1) {
            for (int64_t i = 1; i <= ncont; ++i) vcoel(first + i) += vcone(i);
        }
        // The loop ends after the element that failed.
        if (gpla.word(5) != 0) return;
        if (++gpla.word(2) > nelt) return;
    }
}

void start_hardening(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<int32_t> &kpgre, FArray<int32_t> &kprop,
                     FArray<double> &vprop, FView<double> vcoel, FView<double> vplas, int32_t nval,
                     FView<double> vnoli) {
    const int32_t nelt = elem.nelt, nc = cont.nsig, np = pint.npg_max, ndim = codl.ndim, ns = 2 * ndim;
    if (nval < 1) return;
    for (int32_t e = 1; e <= nelt; ++e) {
        lvlong(e, lvec.npage, nval, vnoli, lvec.lbuf, vplas, fvec.unit);
        const ElementCall c = group_element_call(knte, kpnte, kprop, vprop, e, kpgre(e));
        // Models below 10 have no criterion (the follower-pressure elements
        // among them), 66 none either.
        const int32_t imod = c.kprop(1);
        if (imod >= 10 && imod != 66) {
            const FView<double> stresses = vcoel.at(int64_t(e - 1) * nc + 1);
            for (int32_t i = 1; i <= np && ns * i <= nc; ++i) {
                Tensor sig, t, df, dg;
                rvcone(ns * (i - 1), stresses, sig, ndim, 1);
                rvcone(nc + ns * (i - 1), vnoli, t, ndim, 1);
                double f = 0.0, dlam = 0.0, pb = 0.0, a = vnoli(2 * nc + np + i);
                criter(sig, t, df, dg, c.vprel, f, a, dlam, pb, c.kprop, 2, 4);
                vnoli(2 * nc + np + i) = a;
            }
        }
        evlong(e, nelt, lvec.npage, nval, vnoli, lvec.lbuf, vplas, fvec.unit);
    }
}

void calsig(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FView<double> vdimp, FArray<int32_t> &krepn, FArray<double> &vrepv, FArray<int32_t> &kneq,
            FView<int32_t> kinte2, FView<double> vui, FView<double> vplas, int32_t nval, int32_t int_unit,
            FView<int32_t> kloce, FView<double> vcore, FView<double> vdle, FView<double> vint, FView<double> vcone,
            FView<double> vnoli, FView<double> vcoel, FArray<double> &vcori, FArray<double> &vcora,
            FView<double> vuj, FView<double> vut, FView<double> vbb, FView<double> vfe, FView<double> vfi1,
            FView<double> vcon1, FView<double> vplas1, int32_t neq, int32_t kf, int32_t &result) {
    const int32_t tac = gpla.word(4);
    result = 0;
    for (int32_t i = 1; i <= neq; ++i) vfi1(i) = 0.0;
    const int64_t n2 = int64_t{cont.nsig} * elem.nelt;
    if (tac != 0)
        for (int64_t k = 1; k <= n2; ++k) vcoel(k) = vcon1(k);
    // The plastic strains and hardening values go with the stresses: a pass
    // over the whole increment starts from the converged ones, or the
    // iterations of one increment would pile up plastic flow that belongs
    // to no converged state.
    if (tac != 0 || kf == 1)
        for (int64_t k = 1; k <= int64_t{nval} * elem.nelt; ++k) vplas(k) = vplas1(k);

    // The stress pass: small strains on the initial coordinates, the total
    // Lagrangian formulation from the converged stresses with the total
    // displacement since the module started, the others over the increment
    // from its start or with the correction from the previous iteration.
    const auto pass = [&](FArray<double> &coords, FView<double> u) {
        congrd(coords, knte, kpnte, ktype, kpgre, kprop, vprop, kdlnc, vdimp, krepn, vrepv, kneq, kinte2, u, vplas,
               nval, int_unit, kloce, vcore, vdle, vint, vcone, vnoli, vcoel, 0);
    };
    if (kf == 0) {
        for (int32_t i = 1; i <= neq; ++i) vfi1(i) = tac != 0 ? vuj(i) : vui(i);
        pass(vcori, vfi1);
    } else if (kf == 1) {
        for (int64_t k = 1; k <= n2; ++k) vcoel(k) = vcon1(k);
        for (int32_t i = 1; i <= neq; ++i) vbb(i) = vut(i) + vuj(i);
        pass(vcori, vbb);
    } else if (tac != 0) {
        pass(vcorg, vuj);
    } else {
        pass(vcora, vui);
    }

    if (gpla.word(5) != 0) {
        if (gpla.word(5) == kSingularMidpointGradient) {
            fwrite(esexe.listing_unit, "(/,20X,'***  GRADIENT DE LA TRANSFORMATION SINGULIER A MI-INCREMENT : "
                                       "ROTATION TROP GRANDE POUR UN INCREMENT  ***')");
            fwrite(esexe.listing_unit, "(20X,'***  SINGULAR DEFORMATION GRADIENT AT MID-INCREMENT: "
                                       "TOO LARGE A ROTATION FOR ONE INCREMENT  ***')");
        } else {
            fwrite(esexe.listing_unit, "(/,20X,'***  DEFORMATION PLASTIQUE EXCESSIVE  ***')");
        }
        gpla.word(5) = 0;
        result = 2;
        return;
    }

    // The current coordinates: the start of the increment plus the
    // increment at the free degrees of freedom.  Under every formulation:
    // the follower pressure and the contour area of the caller are taken on
    // them, although the small-strain stresses and forces stay on the
    // initial coordinates.
    for (int64_t p = 1; p <= int64_t{codl.ndim} * codl.nnt; ++p) vcora(p) = vcorg(p);
    miscor(kdlnc, kneq, vcora, vuj);

    // The internal forces of the current stresses.
    rgdt.icod = 50;
    residu(kf == 0 ? vcori : vcora, knte, kpnte, ktype, kpgre, kprop, vprop, kdlnc, FView<double>(), krepn, vrepv,
           kneq, kinte2, int_unit, vplas, nval, vcoel, cont.nsig, vuj, vdimp, 1, kloce, vcore, vfe, vint, vcone, vdle,
           vnoli, vfi1, 0, 50);
    if (kf == 0) result = 1;
}

} // namespace voran
