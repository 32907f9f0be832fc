// Stress pass of the solid families under GDEF (option codes 77 to 80):
//   77 sigma0  small strains: elastic predictor, its plastic part returned
//              by the law's own steps (plastic_increment);
//   78 sigma1  total Lagrangian: Green-Lagrange strain of the total F with
//              the converged plastic strain (record bk2), placor when plastic;
//   79         updated Lagrangian: not available, the run ends;
//   80 stress  large strains: mid-point increment on the pushed-forward
//              stress, model2.
// Stresses per point: 2D xx, yy, xy, zz; 3D xx, yy, zz, xy, yz, xz (Cauchy,
// tension positive).  State vector per point i (c = cont word 1, p = pint
// word 1): the second state tensor at c + 2 NDIM (i - 1) + 1, the criterion
// value at 2c + i, the hardening value at 2c + p + i.  The point loops stop
// at the plastic-failure flag (gpla word 5), leaving the failing point and
// the later ones as they were.
#include "families/solids/large_displacement.hpp"

#include "fe/shapes/jacobian.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/stop.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <array>
#include <cmath>
#include <string>

namespace voran {

namespace {

constexpr double kTolerance = (double)0.001f;

Tensor identity() {
    Tensor t;
    t(1, 1) = t(2, 2) = t(3, 3) = 1.0;
    return t;
}

void set_bit(int32_t &mask, int32_t i) {
    if (i <= 31) mask += int32_t(uint32_t{1} << (i - 1));
}

// Relative criterion value, or the plastic-failure flag where it is undefined.
bool relative(double f, const Tensor &s, double &r) {
    bool ok = true;
    r = relative_criterion(f, s, ok);
    if (!ok) gpla.word(5) = 1;
    return ok;
}

void updated_lagrangian_stop() {
    for (int32_t k = 1; k <= 2; ++k)
        fwrite(0, "(//A/A/A//)", std::string(" Formulation lagrangienne actualisee"),
               std::string(" incompletement testee :            "), std::string(" ---> arret du programme"));
    stop_at_once({}, 9999);
}

} // namespace

void calgra(FView<double> x, FView<double> u, FView<int32_t> kprop, FView<double> vn, FView<double> vdn, Tensor &f,
            int32_t ndim, int32_t in_off, int32_t dn_off, int32_t n, int32_t icod) {
    std::array<double, 9> vinv{};
    double det = 0.0;
    const FView<double> dn = vdn.at(dn_off + 1);
    jac(FView<double>(vinv.data(), 9), dn, x, det, 1, ndim, n);
    double a[3][3] = {}, h[3][3] = {};
    for (int32_t j = 1; j <= ndim; ++j)
        for (int32_t l = 1; l <= ndim; ++l)
            for (int32_t k = 1; k <= n; ++k)
                a[j - 1][l - 1] += u(int64_t(k - 1) * ndim + j) * dn(int64_t(k - 1) * ndim + l);
    for (int32_t j = 1; j <= ndim; ++j)
        for (int32_t m = 1; m <= ndim; ++m)
            for (int32_t l = 1; l <= ndim; ++l)
                h[j - 1][m - 1] += a[j - 1][l - 1] * vinv[std::size_t((m - 1) + ndim * (l - 1))];
    f = Tensor{};
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j)
            f(i, j) = icod == 77 ? 0.5 * (h[i - 1][j - 1] + h[j - 1][i - 1]) : h[i - 1][j - 1] + (i == j ? 1.0 : 0.0);
    if (ndim == 2 && icod != 77) f(3, 3) = 1.0;
    if (ndim == 2 && kprop(2) == 2) {
        double ur = 0.0, r = 0.0;
        for (int32_t k = 1; k <= n; ++k) {
            ur += vn(in_off + k) * u(int64_t(k - 1) * ndim + 1);
            r += vn(in_off + k) * x(int64_t(k - 1) * ndim + 1);
        }
        f(3, 3) += ur / r;
    }
}

void contgd(FView<double> x, FView<double> sig, FView<double> vlong, FView<int32_t> kprop, FView<double> u,
            FView<double> vn, FView<double> vdn, FView<double> vprop, int32_t ndim, int32_t &mask, int32_t ie,
            int32_t n, int32_t npg, int32_t ndof, int32_t icod) {
    if (icod == 77) {
        sigma0(x, sig, vlong, kprop, u, vn, vdn, vprop, ndim, mask, n, npg, ndof, icod);
        if (gpla.word(5) == 0) gpla.word(ie + 6) = mask;
    } else if (icod == 78) {
        sigma1(x, sig, vlong, kprop, u, vn, vdn, vprop, ndim, mask, ie, n, npg, ndof, icod);
    } else if (icod == 79) {
        updated_lagrangian_stop();
    } else if (icod == 80) {
        stress(x, sig, vlong, kprop, u, vn, vdn, vprop, ndim, mask, n, ndof, npg, icod);
        if (gpla.word(5) == 0) gpla.word(ie + 6) = mask;
    }
}

void sigma0(FView<double> x, FView<double> sig, FView<double> vlong, FView<int32_t> kprop, FView<double> u,
            FView<double> vn, FView<double> vdn, FView<double> vprop, int32_t ndim, int32_t &mask, int32_t n,
            int32_t npg, int32_t ndof, int32_t icod) {
    const int32_t nc = cont.nsig, np = pint.npg_max, ns = 2 * ndim;
    const int32_t imod = kprop(1);
    mask = 0;
    int32_t in_off = 0, dn_off = 0;
    for (int32_t i = 1; i <= npg; ++i, in_off += n, dn_off += ndof) {
        Tensor e, s0, t, ds, s;
        calgra(x, u, kprop, vn, vdn, e, ndim, in_off, dn_off, n, icod);
        rvcone(ns * (i - 1), sig, s0, ndim, 1);
        rvcone(nc + ns * (i - 1), vlong, t, ndim, 1);
        double a = vlong(2 * nc + np + i), f = 0.0, trace = 0.0, lambda = 0.0, mu = 0.0;
        elasti(vprop, e, ds, trace, lambda, mu);
        for (int32_t k = 1; k <= 9; ++k) s(k) = s0(k) + ds(k);
        bool plastic = false;
        // The increment from the pass's start, the point's hardening moved
        // by its plastic part only; the state tensor is the criterion's,
        // unchanged.
        if (imod != 1 && !plastic_increment(vprop, kprop, s0, ds, t, false, a, s, f, plastic)) return;
        rvcone(ns * (i - 1), sig, s, ndim, 2);
        rvcone(nc + ns * (i - 1), vlong, t, ndim, 2);
        vlong(2 * nc + np + i) = a;
        vlong(2 * nc + i) = f;
        if (plastic) set_bit(mask, i);
    }
}

void sigma1(FView<double> x, FView<double> sig, FView<double> vlong, FView<int32_t> kprop, FView<double> u,
            FView<double> vn, FView<double> vdn, FView<double> vprop, int32_t ndim, int32_t &mask, int32_t ie,
            int32_t n, int32_t npg, int32_t ndof, int32_t icod) {
    const int32_t nc = cont.nsig, ns = 2 * ndim;
    mask = 0;
    int32_t in_off = 0, dn_off = 0;
    for (int32_t i = 1; i <= npg; ++i, in_off += n, dn_off += ndof) {
        const int64_t b = int64_t(ie - 1) * 270 + int64_t(i - 1) * 10;
        Tensor f, s0, t, epn, fn, s, ep, df, dg;
        calgra(x, u, kprop, vn, vdn, f, ndim, in_off, dn_off, n, icod);
        rvcone(ns * (i - 1), sig, s0, ndim, 1);
        rvcone(nc + ns * (i - 1), vlong, t, ndim, 1);
        bool converged_before = false;
        for (int32_t k = 1; k <= 9; ++k) {
            bk2.table1(b + k) = f(k);
            epn(k) = bk2.table3(b + k);
            fn(k) = bk2.table2(b + k);
            converged_before = converged_before || fn(k) != 0.0;
        }
        // Before the first converged increment the point starts from the
        // undeformed configuration, F = I (table 2 holds no gradient yet).
        if (!converged_before) fn = identity();
        // The criterion's initial hardening value of the point (its mode 4,
        // from the point's stress), at the first iteration of the module.
        if (gpla.word(2007) == 1 && gpla.word(3) == 1 && !bk2.from_restart) {
            Tensor zero, df0, dg0;
            double a0 = 0.0, f0 = 0.0, dlam0 = 0.0, pb0 = 0.0;
            criter(s0, zero, df0, dg0, vprop, f0, a0, dlam0, pb0, kprop, 2, 4);
            bk2.table3(b + 10) = a0;
        }
        const double an = bk2.table3(b + 10);
        sigma2(kprop, vprop, f, s, epn, 2);
        double a = an, ft = 0.0, dlam = 0.0, pb = 0.0, r = 0.0;
        criter(s, t, df, dg, vprop, ft, a, dlam, pb, kprop, 2, 1);
        if (!relative(ft, s, r)) return;
        const bool plastic = r > kTolerance;
        if (plastic) {
            placor(kprop, vprop, fn, f, s, ft, s0, epn, ep, an, a);
            if (gpla.word(5) == 1) return;
            for (int32_t k = 1; k <= 9; ++k) bk2.table4(b + k) = ep(k);
            bk2.table4(b + 10) = a;
        } else {
            // An elastic point keeps its converged plastic strain: a failed
            // attempt of the increment may have left another in table 4.
            for (int32_t k = 1; k <= 9; ++k) bk2.table4(b + k) = epn(k);
            bk2.table4(b + 10) = an;
        }
        rvcone(ns * (i - 1), sig, s, ndim, 2);
        rvcone(nc + ns * (i - 1), vlong, t, ndim, 2);
        if (plastic) set_bit(mask, i);
    }
    gpla.word(ie + 6) = mask;
}

void stress(FView<double> x, FView<double> sig, FView<double> vlong, FView<int32_t> kprop, FView<double> u,
            FView<double> vn, FView<double> vdn, FView<double> vprop, int32_t ndim, int32_t &mask, int32_t n,
            int32_t ndof, int32_t npg, int32_t icod) {
    const int32_t nc = cont.nsig, np = pint.npg_max, ns = 2 * ndim;
    mask = 0;
    int32_t in_off = 0, dn_off = 0;
    for (int32_t i = 1; i <= npg; ++i, in_off += n, dn_off += ndof) {
        Tensor f, s0, t, fh, m, de, sp, s;
        calgra(x, u, kprop, vn, vdn, f, ndim, in_off, dn_off, n, icod);
        rvcone(ns * (i - 1), sig, s0, ndim, 1);
        rvcone(nc + ns * (i - 1), vlong, t, ndim, 1);
        double a = vlong(2 * nc + np + i);
        fintft(f, 0.5, fh);
        Tensor fhi = fh;
        double jh = 0.0;
        int32_t singular = 0;
        invers(fhi, jh, singular);
        if (singular != 0) {
            // The mid-point configuration is degenerate (a half turn within
            // the increment): no law is at fault, the increment is.
            gpla.word(5) = kSingularMidpointGradient;
            return;
        }
        produt(m, f, fhi);
        const Tensor id = identity();
        Tensor fmi, g;
        for (int32_t k = 1; k <= 9; ++k) fmi(k) = f(k) - id(k);
        produt(g, fmi, fhi);
        for (int32_t p = 1; p <= 3; ++p)
            for (int32_t q = 1; q <= 3; ++q) de(p, q) = 0.5 * (g(p, q) + g(q, p));
        const double j = detm(f);
        abat(f, s0, sp, 1.0 / j);
        int32_t flag = 0;
        double fv = 0.0;
        model2(vprop, s, t, m, de, sp, kprop, fv, a, flag, j, jh);
        if (gpla.word(5) == 1) return;
        rvcone(ns * (i - 1), sig, s, ndim, 2);
        rvcone(nc + ns * (i - 1), vlong, t, ndim, 2);
        vlong(2 * nc + np + i) = a;
        vlong(2 * nc + i) = fv;
        if (flag == 1) set_bit(mask, i);
        lwrite(6, std::string("ATTENTION PASSAGE DANS STRESS;MIP A REVOIR"));
    }
}

} // namespace voran
