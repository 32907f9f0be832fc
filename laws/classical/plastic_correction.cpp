// Plastic multipliers of one return step for each elastic law, the plastic
// step on the stress (corpla), the plastic corrections of the non-linear
// elastic models (plasn1, plasn2), their criterion parameters (convpm) and the
// initial hardening state of model 28 (inecl2).  Tensors by columns (11, 21,
// 31, 12, 22, 32, 13, 23, 33); stresses and moduli in the data's unit.
#include "laws/classical/classical.hpp"
#include "laws/classical/criterion_support.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "records/kernel.hpp"
#include "records/laws.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

namespace {

// DF:C:DG for the isotropic law: 2G (DF:DG) + lambda tr(DF) tr(DG).
double isotropic_product(const Tensor &df, const Tensor &dg, FView<double> vprop) {
    const double e = vprop(2), nu = vprop(3);
    const double g2 = e / (1.0 + nu);
    const double lam = g2 * nu / (1.0 - 2.0 * nu);
    return g2 * contract(df, dg) + lam * (df(1, 1) + df(2, 2) + df(3, 3)) * (dg(1, 1) + dg(2, 2) + dg(3, 3));
}

using law::block;

Tensor apply(const Mat9 &d, const Tensor &x) {
    Tensor r;
    matdef(r, d, x);
    return r;
}

constexpr int32_t kRow[6] = {1, 2, 3, 1, 2, 1};
constexpr int32_t kCol[6] = {1, 2, 3, 2, 3, 3};

// C:DG of the orthotropic law in tensor form, with engineering shears.
Tensor orthotropic_apply(const Tensor &dg, FView<double> vprop) {
    Mat6 d;
    dortho(vprop, d);
    double g[6];
    for (int k = 0; k < 6; ++k) g[k] = (k < 3 ? 1.0 : 2.0) * dg(kRow[k], kCol[k]);
    Tensor r;
    for (int k = 0; k < 6; ++k) {
        double s = 0.0;
        for (int j = 0; j < 6; ++j) s += d(j + 1, k + 1) * g[j];
        r(kRow[k], kCol[k]) = s;
        r(kCol[k], kRow[k]) = s;
    }
    return r;
}

} // namespace

void lambda(const Tensor &df, const Tensor &dg, FView<double> vprop, double &r, double h) {
    const double den = isotropic_product(df, dg, vprop) + h;
    r = den == 0.0 ? 0.0 : vprop(2) / (1.0 + vprop(3)) / den;
}

void lambdp(const Tensor &df, const Tensor &dg, FView<double> vprop, double &r, double h) {
    const double den = contract(df, orthotropic_apply(dg, vprop)) + h;
    r = den == 0.0 ? 0.0 : vprop(2) / (1.0 + vprop(3)) / den;
}

void lamdam(const Tensor &df, const Tensor &dg, FView<double> vprop, double h, double num, double &dlam) {
    Mat3 d;
    eaniso(vprop, d);
    const double den = (df(1, 1) * d(1, 1) + df(2, 2) * d(2, 1)) * dg(1, 1) +
                       (df(1, 1) * d(1, 2) + df(2, 2) * d(2, 2)) * dg(2, 2) + d(3, 3) * df(1, 2) * dg(1, 2) + h;
    dlam = num / den;
}

void lamb3m(const Tensor &df, const Tensor &dg, FView<double> vprop, double h, double num, double &dlam) {
    Mat6 d;
    eanis3(vprop, d);
    const double den = (df(1, 1) * d(1, 1) + df(2, 2) * d(2, 1) + df(3, 3) * d(3, 1)) * dg(1, 1) +
                       (df(1, 1) * d(1, 2) + df(2, 2) * d(2, 2) + df(3, 3) * d(3, 2)) * dg(2, 2) +
                       (df(1, 1) * d(1, 3) + df(2, 2) * d(2, 3) + df(3, 3) * d(3, 3)) * dg(3, 3) +
                       d(4, 4) * df(2, 3) * dg(2, 3) + d(5, 5) * df(1, 3) * dg(1, 3) + d(6, 6) * df(1, 2) * dg(1, 2) + h;
    dlam = num / den;
}

void lambd1(const Mat6 &df6, const Mat6 &dg6, FView<double> vprop, double f1, double f2, double &dl1, double &dl2,
            double h1, double h2) {
    const Tensor df1 = block(df6, 1), df2 = block(df6, 2), dg1 = block(dg6, 1), dg2 = block(dg6, 2);
    double a[5];
    a[1] = isotropic_product(df1, dg1, vprop) + h1;
    a[2] = isotropic_product(df1, dg2, vprop);
    a[3] = isotropic_product(df2, dg1, vprop);
    a[4] = isotropic_product(df2, dg2, vprop) + h2;
    const double det = a[1] * a[4] - a[2] * a[3];
    const double size = std::abs(a[1]) + std::abs(a[2]) + std::abs(a[3]) + std::abs(a[4]);
    if (std::abs(det) < 1e-6 * size || size == 0.0) {
        // (Nearly) dependent gradients: one multiplier for both, the larger
        // of those that bring each surface back, so that neither is left
        // outside (two identical surfaces at one level share it equally).
        double d = 0.0;
        if (a[1] + a[2] > 0.0) d = std::max(d, f1 / (a[1] + a[2]));
        if (a[3] + a[4] > 0.0) d = std::max(d, f2 / (a[3] + a[4]));
        dl1 = dl2 = d;
    } else {
        dl1 = (a[4] * f1 - a[2] * f2) / det;
        dl2 = (a[1] * f2 - a[3] * f1) / det;
    }
    if (dl1 < 0.0 && dl2 < 0.0) {
        affipr("A(1)", a[1], 3);
        affipr("A(2)", a[2], 3);
        affipr("A(3)", a[3], 3);
        affipr("A(4)", a[4], 3);
        gsterr("LAMBD1", 9999, 1);
    }
    if (dl1 <= 0.0) {
        dl1 = 0.0;
        dl2 = f2 / a[4];
    } else if (dl2 <= 0.0) {
        dl1 = f1 / a[1];
        dl2 = 0.0;
    }
}

void lambn1(const Tensor &deps, const Tensor &df, const Tensor &dg, double h, double &dlam, const Mat9 &d) {
    dlam = contract(df, apply(d, deps)) / (contract(df, apply(d, dg)) + h) / noli.nsub;
}

void lambn2(const Mat6 &df6, const Mat6 &dg6, double f1, double f2, double &dl1, double &dl2, double h1, double h2,
            const Mat9 &d, const Tensor &deps) {
    constexpr double tol = 1e-10;
    const Tensor df1 = block(df6, 1), df2 = block(df6, 2), dg1 = block(dg6, 1), dg2 = block(dg6, 2);
    const Tensor w = apply(d, deps);
    const double prod1 = contract(df1, w) / noli.nsub;
    const double prod2 = contract(df2, w) / noli.nsub;
    const Tensor ddg1 = apply(d, dg1), ddg2 = apply(d, dg2);
    const double a11 = contract(df1, ddg1), a21 = contract(df2, ddg1);
    const double a12 = contract(df1, ddg2), a22 = contract(df2, ddg2);
    const double a = a11 + h1, dd = a22 + h2;
    const double det = a * dd - a21 * a12;
    dl1 = dl2 = 0.0;
    if (det != 0.0 && f1 > tol && f2 > tol) {
        dl1 = (dd * f1 - a12 * f2) / det;
        dl2 = (a * f2 - a21 * f1) / det;
    } else if (f1 > tol && f2 <= tol) {
        dl1 = f1 / a;
    } else if (f1 <= tol && f2 > tol) {
        dl2 = f2 / dd;
    }
    if (dl1 < 0.0) dl1 = 0.0;
    if (dl2 < 0.0) dl2 = 0.0;
    if (esexe.mexe > 3 && provis.element == 1 && provis.one == 1) {
        const int32_t u = esexe.listing_unit;
        fwrite(u, "(A)", std::string(12, ' '));
        fwrite(u, "(A)", "  impression dans lambn2  ");
        fwrite(u, "(A)", " CRIT1,CRIT2,H1,H2,DLAMB1,DLAMB2");
        fwrite(u, "(6(1X,E12.5))", f1, f2, h1, h2, dl1, dl2);
        fwrite(u, "(A)", " PROD1,PROD2,PROD3,PROD4,PROD5,PROD6");
        fwrite(u, "(6(1X,E12.5))", prod1, prod2, a11, a21, a12, a22);
        fwrite(u, "(A)", "   fin des impressions dans lambn2");
    }
}

void corpla(Tensor &sig, const Tensor &dg, FView<double> vprop, double &lam, double z, int32_t imod) {
    if (imod == 0 || imod == 36 || imod == 37 || imod == 40 || imod == 55) {
        lam = lam / (vprop(2) / (1.0 + vprop(3)));
        const Tensor cdg = orthotropic_apply(dg, vprop);
        for (int k = 0; k < 6; ++k) sig(kRow[k], kCol[k]) -= lam * cdg(kRow[k], kCol[k]);
        sig(2, 1) = sig(1, 2);
        sig(3, 2) = sig(2, 3);
        sig(3, 1) = sig(1, 3);
        return;
    }
    if (imod == 34) {
        Mat3 d;
        eaniso(vprop, d);
        sig(1, 1) -= lam * (d(1, 1) * dg(1, 1) + d(2, 1) * dg(2, 2));
        sig(2, 2) -= lam * (d(2, 1) * dg(1, 1) + d(2, 2) * dg(2, 2));
        sig(1, 2) -= lam * d(3, 3) * dg(1, 2);
        sig(2, 1) -= lam * d(3, 3) * dg(1, 2);
        return;
    }
    if (imod == 35) {
        // Melanie in 3D: LAM is the multiplier itself and the shear entries
        // of DG the whole derivatives (engineering strains), on the 3D
        // cross-anisotropic matrix of its multiplier (lamb3m: xx, yy, zz,
        // yz, xz, xy).
        Mat6 d;
        eanis3(vprop, d);
        for (int32_t i = 1; i <= 3; ++i)
            sig(i, i) -= lam * (d(i, 1) * dg(1, 1) + d(i, 2) * dg(2, 2) + d(i, 3) * dg(3, 3));
        sig(2, 3) -= lam * d(4, 4) * dg(2, 3);
        sig(1, 3) -= lam * d(5, 5) * dg(1, 3);
        sig(1, 2) -= lam * d(6, 6) * dg(1, 2);
        sig(3, 2) = sig(2, 3);
        sig(3, 1) = sig(1, 3);
        sig(2, 1) = sig(1, 2);
        return;
    }
    // Isotropic step (LAM/2G) C:DG = LAM (DG + nu/(1 - 2 nu) tr(DG) delta).
    const double nu = imod == 25 ? vprop(3) + vprop(5) * z : vprop(3);
    const double t = nu / (1.0 - 2.0 * nu) * (dg(1, 1) + dg(2, 2) + dg(3, 3));
    for (int32_t k = 1; k <= 9; ++k) sig(k) -= lam * dg(k);
    for (int32_t i = 1; i <= 3; ++i) sig(i, i) -= lam * t;
}

void plasn1(Tensor &dsigp, const Tensor &sig, const Tensor &epsp, const Tensor &deps, Tensor &df, Tensor &dg,
            const Mat9 &d, FView<double> vprop, double &dlam, double &pa, double &pb, FView<int32_t> kprop,
            int32_t ndim) {
    // PB is the point's second state value, carried between calls: model 17
    // hardens from the reference pressure it keeps there.
    double pac = pa, pbc = pb;
    dlam = 0.0;
    df = Tensor{};
    dg = Tensor{};
    dsigp = Tensor{};
    double f = 0.0;
    criter(sig, epsp, df, dg, vprop, f, pac, dlam, pbc, kprop, ndim, 0);
    const int32_t imod = kprop(1);
    const int32_t inat = ndim == 2 ? kprop(2) : 0;
    double e = 0.0, nu = 0.0;
    tplane(vprop, e, nu, inat, imod, pa);
    if (f <= 0.0) return;
    if (imod == 10) {
        // Here PB receives the hardening modulus: a local value.
        double pb = 0.0;
        criter(sig, epsp, df, dg, vprop, f, pac, dlam, pb, kprop, ndim, 8);
        // At a corner or the apex DLAM is the scale S and DG the whole
        // plastic strain of the step.
        if (dlam != 0.0)
            dlam = dlam / (e / (1.0 + nu));
        else
            lambn1(deps, df, dg, pb, dlam, d);
    } else {
        double h = 0.0, pb2 = pbc;
        criter(sig, epsp, df, dg, vprop, f, pac, h, pb2, kprop, ndim, 8);
        lambn1(deps, df, dg, h, dlam, d);
        // The update call gets the multiplier in its argument; a criterion
        // that treats mode 9 as mode 1 writes its own multiplier there, so a
        // copy keeps the strain-driven one for the correction below.
        double given = dlam;
        criter(sig, epsp, df, dg, vprop, f, pac, given, pbc, kprop, ndim, 9);
    }
    const Tensor ddg = apply(d, dg);
    for (int32_t k = 1; k <= 9; ++k) dsigp(k) = dlam * ddg(k);
    pa = pac;
    pb = pbc;
}

void plasn2(Tensor &dsigp, const Tensor &sig, Tensor &epsp, const Tensor &deps, Mat6 &df6, Mat6 &dg6, const Mat9 &d,
            FView<double> vprop, double &dl1, double &dl2, double &pa, double &pb, double &pref, double &spare,
            FView<int32_t> kprop) {
    double pac = pa, pbc = pb;
    dl1 = dl2 = 0.0;
    dsigp = Tensor{};
    df6 = Mat6{};
    dg6 = Mat6{};
    double f1 = 0.0, f2 = 0.0, h1 = 0.0, h2 = 0.0;
    // The non-linear elastic models hand over models 16 and 36 only: no
    // kinematic state of model 28.
    const FView<double> none;
    critsc(sig, epsp, df6, dg6, vprop, f1, f2, pac, pbc, dl1, dl2, h1, h2, pref, spare, kprop, 0, none);
    if (!(f1 > 0.0 || f2 > 0.0)) return;
    critsc(sig, epsp, df6, dg6, vprop, f1, f2, pac, pbc, dl1, dl2, h1, h2, pref, spare, kprop, 8, none);
    if (bfgs.iter == 1) h2 = 0.0;
    lambn2(df6, dg6, f1, f2, dl1, dl2, h1, h2, d, deps);
    critsc(sig, epsp, df6, dg6, vprop, f1, f2, pac, pbc, dl1, dl2, h1, h2, pref, spare, kprop, 9, none);
    Tensor g;
    const Tensor g1 = block(dg6, 1), g2 = block(dg6, 2);
    for (int32_t k = 1; k <= 9; ++k) g(k) = dl1 * g1(k) + dl2 * g2(k);
    dsigp = apply(d, g);
    pa = pac;
    pb = pbc;
}

void convpm(FView<double> vprop, FView<double> par, int32_t n, int32_t imod, int32_t &icrit) {
    // Plastic part of the models 90 to 99: offset, count, criterion model.
    static constexpr int32_t kOffset[10] = {10, 10, 10, 10, 10, 0, 3, 10, 9, 10};
    static constexpr int32_t kCount[10] = {3, 5, 6, 7, 12, 11, 6, 0, 3, 0};
    static constexpr int32_t kCriterion[10] = {10, 21, 17, 16, 36, 17, 16, 0, 10, 0};
    for (int32_t i = 1; i <= n; ++i) par(i) = 0.0;
    icrit = 0;
    // Another model has no plastic part here: nothing but the cleared list.
    if (imod < 90 || imod > 99) return;
    const int32_t k = imod - 90;
    icrit = kCriterion[k];
    for (int32_t i = 1; i <= 3; ++i) par(i) = vprop(i);
    const int32_t o = kOffset[k], cnt = kCount[k];
    // The criterion reads its parameters from PAR(4): models 90 to 92 and
    // 98 keep density, E and nu before their plastic part.
    if (imod == 98 || imod <= 92) {
        for (int32_t i = 1; i <= cnt; ++i) par(3 + i) = vprop(o + i);
    } else {
        for (int32_t i = 1; i <= cnt; ++i) par(i) = vprop(o + i);
    }
}

void inecl2(const Tensor &sig, FView<double> c, double &pa, Tensor &x, FView<double> vprop) {
    constexpr double kPref = 100000.0;
    const double q8 = vprop(8), q9 = vprop(9), q10 = vprop(10), q11 = vprop(11), q12 = vprop(12);
    const double q13 = vprop(13), q14 = vprop(14), q15 = vprop(15);
    Tensor s;
    s(1, 1) = sig(1, 1);
    s(2, 2) = 1.00001 * sig(3, 3);
    s(3, 3) = sig(3, 3);
    const double p0 = (s(1, 1) + s(2, 2) + s(3, 3)) / 3.0;
    if (!(p0 > 0.0)) {
        // No pressure to measure the deviator by: the radius of the
        // hardening the point holds, as the criterion keeps it.
        c(1) = q11 * pa / (q12 * pa + 1.0);
        return;
    }
    Tensor dev = s;
    for (int32_t i = 1; i <= 3; ++i) dev(i, i) -= p0;
    double r = std::cbrt(1.0 - q10) * law::norm(dev) / p0;
    c(1) = r;
    const double step = (sig(2, 2) - sig(1, 1)) / 30.0;
    if (step <= 1e-5) return;
    Tensor that;
    for (int it = 1; it <= 30; ++it) {
        s(2, 2) += step;
        const double h = (s(1, 1) + s(2, 2) + s(3, 3)) / 3.0;
        Tensor rt = sig, xt;
        for (int32_t i = 1; i <= 3; ++i) rt(i, i) -= h;
        for (int32_t k = 1; k <= 9; ++k) xt(k) = rt(k) - 3.0 * h * x(k);
        auto shape = [q10](const Tensor &y, double &norm, double &o, double &g) {
            norm = law::norm(y);
            if (norm <= 0.0) {
                o = 0.0;
                norm = 1e-4;
            } else {
                o = 7.348469228349535 * detm(y) / (norm * norm * norm); // sqrt(54) det/|Y|^3
            }
            g = std::cbrt(1.0 - q10 * o);
        };
        double nx = 0.0, ox = 0.0, gx = 0.0, nr = 0.0, orr = 0.0, gr = 0.0;
        shape(xt, nx, ox, gx);
        shape(rt, nr, orr, gr);
        if (nx * gx - 3.0 * h * r <= 0.0) continue;
        Tensor inv = xt;
        double det = 0.0;
        int32_t singular = 0;
        invers(inv, det, singular);
        const double pinv = (inv(1, 1) + inv(2, 2) + inv(3, 3)) / 3.0;
        for (int32_t i = 1; i <= 3; ++i) inv(i, i) -= pinv;
        Tensor g, nf;
        for (int32_t k = 1; k <= 9; ++k) g(k) = (xt(k) / nx - q10 * ox * nx / 3.0 * inv(k)) / (gx * gx);
        nf = g;
        for (int32_t i = 1; i <= 3; ++i) nf(i, i) -= r;
        double tc = 0.0;
        for (int32_t k = 1; k <= 9; ++k) tc += that(k) * c(k);
        const double sign = tc >= 0.0 ? 1.0 : -1.0;
        const double beta = sign * q9 * (nr * gr / (3.0 * h * q8) - 1.0);
        Tensor b;
        for (int32_t k = 1; k <= 9; ++k) b(k) = beta * rt(k) / nr;
        for (int32_t i = 1; i <= 3; ++i) b(i, i) -= 1.0;
        const double bn = std::sqrt(beta * beta + 3.0);
        for (int32_t k = 1; k <= 9; ++k) b(k) /= bn;
        const double nfb = contract(nf, b);
        Tensor tn;
        for (int32_t k = 1; k <= 9; ++k) tn(k) = nf(k) - nfb * b(k);
        const double w = (h * q14 / kPref + q15) * gr * law::norm(g);
        Tensor m;
        for (int32_t k = 1; k <= 9; ++k) m(k) = g(k) - w * x(k);
        const double kk = q13 * contract(g, m);
        const double l = nf(2, 2) * step * std::pow(h / kPref, 1.5) /
                         ((3.0 * h) * (3.0 * h) * (kk + q11 / ((1.0 + q12 * pa) * (1.0 + q12 * pa))));
        pa += 3.0 * h * l * std::pow(kPref / h, 1.5);
        r = q11 / (pa * (1.0 + q12 * pa));
        c(1) = r;
        for (int32_t k = 1; k <= 9; ++k) that(k) = l * tn(k);
        for (int32_t k = 1; k <= 9; ++k) x(k) += 3.0 * h * l * q13 * std::pow(kPref / h, 1.5) * m(k);
    }
}

} // namespace voran
