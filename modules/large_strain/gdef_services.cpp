// Services of module GDEF called at fixed points of its work: the
// convergence test of an iteration (convgd), the formulation line and the
// head of the iteration table (imprkf), the node coordinates that follow the
// converged increments (miscor, sogpla), the follower pressure on the
// current geometry (asspsu, asfeqc) and the area of a contour (gsurf).
#include "modules/large_strain/gdef.hpp"

#include "families/beams/bars.hpp"
#include "fe/local_frames.hpp"
#include "fe/localisation.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "model/char.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace voran {

namespace {

// A measure passes when it is a number not greater than 1: a 0/0 quotient
// or an infinite one fails the iteration.
bool fails(double measure) { return !(measure <= 1.0); }

[[noreturn]] void division_by_zero() {
    fwrite(esexe.listing_unit,
           "('1',///,' PROBLEME DANS CONVGD ! DIVISION PAR ZERO !',76X,'BLGDEF ',/,1X,74('='),///)");
    stop_at_once({});
}

} // namespace

void convgd(FView<double> vui, FView<double> vuj, FView<double> vres, FView<double> vp, double tol, int32_t neq,
            int32_t iter, int32_t incr, double &desplm, double &residu, double &travail, double unused,
            int32_t &converged, int32_t icconv, double amdat0) {
    (void)iter, (void)unused;
    converged = 1;
    desplm = residu = travail = 0.0;
    if (icconv < 1 || icconv > 3) return;
    double a = 0.0, b = 0.0, c = 0.0, d = 0.0, e = 0.0, f = 0.0;
    for (int32_t i = 1; i <= neq; ++i) {
        a += vui(i) * vui(i);
        b += vuj(i) * vuj(i);
        c += vres(i) * vres(i);
        d += vp(i) * vp(i);
        e += vuj(i) * vp(i);
        f += vui(i) * vres(i);
    }
    if (icconv == 1) {
        if (neq <= 0 || b == 0.0) division_by_zero();
        desplm = std::sqrt(a / b) / tol;
        residu = std::sqrt(c / d) / tol;
        travail = std::fabs(f / e) / (tol * tol);
        if (fails(desplm) || fails(residu) || fails(travail)) converged = 0;
        return;
    }
    // ICCONV 3: the residual against P scaled by the load factor at the
    // start of the increment, from the second increment on.
    double t = 1.0;
    if (icconv == 3) t = incr == 1 ? 1.0 : incr > 1 ? amdat0 : 0.0;
    residu = std::sqrt(c / (d * t * t)) / tol;
    if (fails(residu)) converged = 0;
}

void imprkf(int32_t kf, int32_t mode) {
    const int32_t out = esexe.listing_unit;
    if (mode == 1) {
        static const char *const texts[] = {"Elastoplasticite - petites deformations.............KF = ",
                                            "Formulation lagrangienne totale.....................KF = ",
                                            "Formulation lagrangienne mise a jour................KF = ",
                                            "Elastoplasticite - grandes deformations.............KF = "};
        if (kf >= 0 && kf <= 3) fwrite(out, "(/////,10X,A,I3)", texts[kf], kf);
        return;
    }
    fwrite(out, "(//,5X,119('-'),/,2X,A,A,A,/,5X,119('-'))", "! ITER!  ALPHA   !    BETA   !     LAMDA    !  ",
           "  AMDAT     !     DESPLM   !     RESIDU   !  ", "  TRAVAIL   ! E-P ! TAC ! TIC !");
}

void miscor(const FArray<int32_t> &kdlnc, const FArray<int32_t> &kneq, FArray<double> &vcorg, FView<double> vuj) {
    const int32_t ndim = codl.ndim;
    // The increments of the free degrees of freedom, those of a node with a
    // local frame turned to the global axes.
    FArray<double> increment(std::max(kdlnc(codl.nnt + 1), 1));
    increment.fill(0.0);
    for (int32_t n = 1; n <= codl.nnt; ++n)
        for (int32_t dir = 1; dir <= ndim; ++dir) {
            const int32_t k = kneq(kdlnc(n) + dir);
            if (k > 0) increment(kdlnc(n) + dir) = vuj(k);
        }
    if (cond.nrep != 0) trafor(increment.view(), model::krepn, model::vrepv, kdlnc, codl, 2);
    for (int32_t n = 1; n <= codl.nnt; ++n)
        for (int32_t dir = 1; dir <= ndim; ++dir) vcorg(int64_t(n - 1) * ndim + dir) += increment(kdlnc(n) + dir);
}

void sogpla(FArray<double> &vcorg, FArray<double> &vcori, double &switch_q, int32_t mode) {
    const int64_t n = int64_t{codl.ndim} * codl.nnt;
    if (mode == 1) {
        switch_q = 2.0 - cchar.nchar;
        for (int64_t i = 1; i <= n; ++i) vcori(i) = vcorg(i);
    } else if (mode == 2) {
        for (int64_t i = 1; i <= n; ++i) vcorg(i) = vcori(i);
    }
}

void gsurf(int32_t nsrf, FView<int32_t> num, FView<double> coords, double &area) {
    if (nsrf <= 0) return;
    const int64_t ndim = codl.ndim;
    auto x = [&](int32_t k) { return coords(int64_t(num(k) - 1) * ndim + 1); };
    auto y = [&](int32_t k) { return coords(int64_t(num(k) - 1) * ndim + 2); };
    double s = 0.0;
    for (int32_t k = 1; k <= nsrf; ++k) s += 0.5 * (x(k) * y(k + 1) - y(k) * x(k + 1));
    area = s;
}

void asfeqc(FView<int32_t> kloce, FView<double> global, FView<double> element, int32_t n) {
    for (int32_t k = 1; k <= n; ++k)
        if (kloce(k) > 0) global(kloce(k)) += element(k);
}

void asspsu(FArray<double> &coords, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop, FArray<int32_t> &kdlnc,
            FArray<int32_t> &kneq, FArray<int32_t> &kinte, FArray<double> &vint, int32_t unit,
            FArray<int32_t> &kloce, FArray<double> &vcore, FArray<double> &vfe, FView<double> p, FView<double> base,
            int32_t neq) {
    constexpr int32_t kMaxNodes = 9;
    const int32_t ndim = codl.ndim, out = esexe.listing_unit;
    const int64_t ncg = elem.ncg, nreal = int64_t{elem.ncm} + elem.nprel;
    // Nodal pressures, NDIM values a node: the pressure first, 0 after.
    std::array<double, 27> table{};
    typea.name = std::string(8, ' ');
    for (int32_t i = 1; i <= neq; ++i) p(i) = base(i);
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const int32_t g = kpgre(e);
        eletyp.name = ktype(e);
        const std::string &type = ktype(e);
        const bool bar = type.starts_with("BB"), surface = type.starts_with("BR");
        if (!(bar || surface) || kprop(int64_t(g - 1) * ncg + 1) != 2) continue;
        int32_t n = 0, m = 0, prescribed = 0;
        cacore(knte, kpnte, e, coords, vcore.view(), ndim, n);
        rgdt.nnel = n;
        caloce(knte, kpnte, e, kdlnc, kneq, kloce.view(), prescribed, eletyp.name, codl.ndln, rgdt.nnel, m);
        rgdt.ndle = m;
        int32_t npi = 0;
        levint(knte, kpnte, ktype, kpgre, e, kprop, kinte.view(), unit, vint.view(), pint.lpint, npi);
        pint.npg = npi;
        if (n > kMaxNodes) stop_with_text("INELM trop petit dans ASSPSU");
        for (int32_t k = 1; k <= m; ++k) vfe(k) = 0.0;
        const double pressure = vprop(int64_t(g - 1) * nreal + 3);
        for (int32_t k = 1; k <= n; ++k) table[size_t((k - 1) * ndim)] = pressure;
        const FView<double> nodal(table.data(), table.size());
        if (bar) {
            // The block of a family-7 bar keeps its slots whatever its count
            // of points (bars.hpp).
            const int32_t iaxi = kprop(int64_t(g - 1) * ncg + 2) == 2 ? 1 : 0;
            pres2d(vfe.view(), vcore.view(), vint.at(kBarWeights), vint.at(kBarShapes), vint.at(kBarDerivatives),
                   nodal, npi, n, 1, iaxi, 1, ndim);
        } else {
            pres3d(vfe.view(), vcore.view(), vint.view(), vint.at(npi + 1), vint.at(int64_t(npi) * (n + 1) + 1),
                   nodal, npi, n, 1, 1, ndim);
        }
        // The forces go to the equations of the nodes' frames, as every
        // element vector of the assembly does.
        if (cond.nrep != 0) {
            cacrep(knte, kpnte, e, model::krepn, model::vrepv, cond.nrep, ndim, crep.nrepe, crep.positions.view(),
                   crep.angles.view());
            if (crep.nrepe != 0 && n > 0)
                tradep(vfe.view(), m / n, ndim, 1, crep.nrepe, crep.positions.view(), crep.angles.view());
        }
        if (esexe.mexe > 5) {
            fwrite(out, "(//,10X,'VECTEUR FORCE, ELEMENT:',I5,'  ICOD=',I5,/)", e, rgdt.icod);
            FItems values;
            for (int32_t k = 1; k <= m; ++k) values.emplace_back(vfe(k));
            fwrite(out, "(5X,1P,10E12.5)", values);
        }
        asfeqc(kloce.view(), p, vfe.view(), m);
    }
    if (esdbg.mdbg > 11) {
        fwrite(out, "(//,10X,'VECTEUR VR DE FORCE DE PRESSION SUIVEUSE',/)");
        FItems values;
        for (int32_t i = 1; i <= codl.ndlt; ++i) values.emplace_back(p(i));
        fwrite(out, "(5X,1P,10E12.5)", values);
    }
}

} // namespace voran
