// Point laws of the geometrically non-linear formulations of GDEF:
//   sigma2  Cauchy stress of F and a plastic Green-Lagrange strain EP:
//           E = (F^T F - I) / 2 - EP, S2 = lambda tr(E) I + 2 G E,
//           sigma = F S2 F^T / det F (out-of-plane rule of elacof in 2D);
//   placor  total Lagrangian correction: regula falsi for the point where
//           the path from the converged F leaves the surface, then secant
//           iterations on the multiplier with a mid-point flow direction;
//   model2  large-strain update: pushed-forward old stress plus the elastic
//           increment of the mid-point strain, returned along DG; the
//           plastic strain takes the strain of the stress removed.
// Tensors by columns, stresses and moduli in the units of the data.
#include "families/solids/large_displacement.hpp"

#include "kernel/fortio/format.hpp"
#include "records/kernel.hpp"
#include "records/modules.hpp"

#include <cmath>
#include <string>

namespace voran {

namespace {

constexpr double kTolerance = 0.001;
constexpr double kMidTolerance = 0.01;

struct Elastic {
    double g = 0.0, lambda = 0.0;
};

Elastic constants(FView<double> vprop) {
    const double e = vprop(2), nu = vprop(3);
    return {e / (2.0 * (1.0 + nu)), e * nu / ((1.0 + nu) * (1.0 - 2.0 * nu))};
}

// The strain whose isotropic elastic stress is t: t / 2G - lambda tr(t) I /
// (2G (3 lambda + 2G)).
Tensor compliance_of(const Elastic &el, const Tensor &t) {
    Tensor r;
    const double tr = t(1, 1) + t(2, 2) + t(3, 3);
    for (int32_t k = 1; k <= 9; ++k) r(k) = t(k) / (2.0 * el.g);
    for (int32_t i = 1; i <= 3; ++i) r(i, i) -= el.lambda * tr / (2.0 * el.g * (3.0 * el.lambda + 2.0 * el.g));
    return r;
}

// (F^T F - I) / 2.
Tensor green_lagrange(const Tensor &f) {
    Tensor e;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) {
            double c = 0.0;
            for (int32_t k = 1; k <= 3; ++k) c += f(k, i) * f(k, j);
            e(i, j) = 0.5 * (c - (i == j ? 1.0 : 0.0));
        }
    return e;
}

// Cauchy stress of the elastic strain el (out-of-plane rule applied here).
void push_forward_stress(FView<int32_t> kprop, FView<double> vprop, Tensor el, const Tensor &ep, const Tensor &f,
                         double j, Tensor &s) {
    double a = 0.0, b = 0.0, c = 0.0;
    elacof(kprop, vprop, el, ep, a, b, c);
    Tensor s2;
    for (int32_t k = 1; k <= 9; ++k) s2(k) = b * el(k);
    for (int32_t i = 1; i <= 3; ++i) s2(i, i) += a;
    abat(f, s2, s, 1.0 / j);
}

Tensor blend(const Tensor &a, const Tensor &b, double t) {
    Tensor r;
    for (int32_t k = 1; k <= 9; ++k) r(k) = (1.0 - t) * a(k) + t * b(k);
    return r;
}

bool all_finite(const Tensor &t) {
    for (double v : t.v)
        if (!std::isfinite(v)) return false;
    return true;
}

void placor_failure(const char *text, bool screen) {
    const std::string line(text);
    if (screen) fwrite(eclav.screen, "(///30X,A/30X,A)", line, std::string("s.p. PLACOR "));
    fwrite(esexe.listing_unit, "(///30X,A/30X,A)", line, std::string("s.p. PLACOR "));
    gpla.word(5) = 1;
}

} // namespace

double relative_criterion(double f, const Tensor &s, bool &ok) {
    double q = 0.0, p = 0.0, i2 = 0.0, i3 = 0.0;
    invari(q, p, i2, i3, s);
    const double scale = std::abs(p) + std::sqrt(2.0) * q;
    ok = std::isfinite(f) && std::isfinite(scale);
    if (!ok) return 0.0;
    if (scale == 0.0) {
        ok = f <= 0.0;
        return 0.0;
    }
    const double r = std::sqrt(2.0) * f / scale;
    ok = std::isfinite(r);
    return r;
}

void sigma2(FView<int32_t> kprop, FView<double> vprop, const Tensor &f, Tensor &s, const Tensor &ep,
            int32_t /*mode*/) {
    Tensor e = green_lagrange(f);
    for (int32_t k = 1; k <= 9; ++k) e(k) -= ep(k);
    push_forward_stress(kprop, vprop, e, ep, f, detm(f), s);
}

void placor(FView<int32_t> kprop, FView<double> vprop, const Tensor &fn, const Tensor &f, Tensor &s, double &ft,
            Tensor &sr, const Tensor &epn, Tensor &ep, double an, double &a) {
    gpla.word(5) = 0;
    const double a0 = a, ft0 = ft;
    const Elastic el = constants(vprop);
    const Tensor ee = green_lagrange(f);
    const double j = detm(f);
    const Tensor zero;
    Tensor df, dg, scratch_df, scratch_dg;
    double dlam = 0.0, pb = 0.0, f0 = 0.0;
    bool ok = true;

    a = an;
    criter(sr, zero, df, dg, vprop, f0, a, dlam, pb, kprop, 2, 1);
    if (!std::isfinite(f0)) {
        gpla.word(5) = 1;
        return;
    }
    double t = 0.0;
    if (f0 < 0.0) {
        double tlo = 0.0, flo = f0, thi = 1.0, fhi = ft;
        bool found = false;
        for (int32_t k = 1; k <= 10 && !found; ++k) {
            t = (thi * flo - tlo * fhi) / (flo - fhi);
            sigma2(kprop, vprop, blend(fn, f, t), sr, epn, 2);
            a = an;
            double fv = 0.0;
            criter(sr, zero, df, dg, vprop, fv, a, dlam, pb, kprop, 2, 1);
            const double r = relative_criterion(fv, sr, ok);
            if (!ok) {
                gpla.word(5) = 1;
                return;
            }
            if (std::abs(r) <= kTolerance) {
                found = true;
            } else if (fv >= 0.0) {
                fhi = fv;
                ft = fv;
                thi = t;
            } else {
                flo = fv;
                tlo = t;
            }
        }
        if (!found) {
            placor_failure("Il est impossible de calculer la valeur de R", false);
            return;
        }
    }
    const Tensor s0 = sr;
    const double o = (1.0 + t) / 2.0;
    const Tensor fm = blend(fn, f, o);

    // First multiplier L = (1 - t) ((S - SR) : DF) / (DF : (2 G DG + lambda tr(DG) I)).
    const auto elastic_of = [&](const Tensor &d) {
        Tensor r;
        const double tr = d(1, 1) + d(2, 2) + d(3, 3);
        for (int32_t k = 1; k <= 9; ++k) r(k) = 2.0 * el.g * d(k);
        for (int32_t i = 1; i <= 3; ++i) r(i, i) += el.lambda * tr;
        return r;
    };
    Tensor diff;
    for (int32_t k = 1; k <= 9; ++k) diff(k) = s(k) - sr(k);
    double l = (1.0 - t) * contract(diff, df) / contract(df, elastic_of(dg));
    if (!std::isfinite(l)) {
        gpla.word(5) = 1;
        return;
    }
    if (l < 0.0) {
        placor_failure("Il est impossible de calculer la valeur de GG !", true);
        return;
    }
    double lp = 0.0, fp = ft0;
    for (int32_t pass = 1; pass <= 10; ++pass) {
        Tensor n;
        abat(fm, dg, n, 1.0);
        double fv = 0.0;
        bool met = false;
        for (int32_t k = 1; k <= large_displacement_passes; ++k) {
            for (int32_t m = 1; m <= 9; ++m) ep(m) = epn(m) + l * n(m);
            Tensor elastic_strain;
            for (int32_t m = 1; m <= 9; ++m) elastic_strain(m) = ee(m) - ep(m);
            push_forward_stress(kprop, vprop, elastic_strain, ep, f, j, s);
            a = a0;
            criter(s, zero, scratch_df, scratch_dg, vprop, fv, a, dlam, pb, kprop, 2, 0);
            const double r = relative_criterion(fv, s, ok);
            if (!ok || !all_finite(s)) {
                gpla.word(5) = 1;
                return;
            }
            if (std::abs(r) <= kTolerance) {
                met = true;
                break;
            }
            const double lnew = l - fv * (lp - l) / (fp - fv);
            lp = l;
            fp = fv;
            if (!std::isfinite(lnew)) {
                gpla.word(5) = 1;
                return;
            }
            if (lnew < 0.0) {
                placor_failure("Il est impossible de calculer la valeur de GG !", true);
                return;
            }
            l = lnew;
        }
        if (!met) { // the secant iteration reached its bound
            gpla.word(5) = 1;
            return;
        }
        Tensor sm;
        for (int32_t m = 1; m <= 9; ++m) sm(m) = 0.5 * (s0(m) + s(m));
        double q = 0.0, p = 0.0, i2 = 0.0, i3 = 0.0;
        invari(q, p, i2, i3, s);
        double dist = 0.0;
        for (int32_t m = 1; m <= 9; ++m) dist += (sr(m) - sm(m)) * (sr(m) - sm(m));
        const double scale = std::abs(p) + std::sqrt(2.0) * q;
        if (scale > 0.0 && std::sqrt(dist) / scale < kMidTolerance) return;
        sr = sm;
        a = a0;
        double fsr = 0.0;
        criter(sr, zero, df, dg, vprop, fsr, a, dlam, pb, kprop, 2, 1);
    }
    placor_failure("Il est impossible de calculer la valeur de SIGI !", true);
}

void model2(FView<double> vprop, Tensor &s, Tensor &ep, const Tensor &m, const Tensor &de, const Tensor &sp,
            FView<int32_t> kprop, double &f, double &a, int32_t &flag, double j, double jh) {
    Tensor ds, push, df, dg;
    double trace = 0.0, lambda = 0.0, mu = 0.0, dlam = 0.0, pb = 0.0;
    elasti(vprop, de, ds, trace, lambda, mu);
    abat(m, ds, push, jh / j);
    const Elastic el = constants(vprop);
    for (int32_t k = 1; k <= 9; ++k) s(k) = sp(k) + push(k);
    criter(s, ep, df, dg, vprop, f, a, dlam, pb, kprop, 2, 1);
    bool ok = true;
    double r = relative_criterion(f, s, ok);
    if (!ok) {
        gpla.word(5) = 1;
        return;
    }
    if (gpla.word(6) >= 4 && r >= 0.25) {
        fwrite(eclav.screen, "(/2I5,11F10.4)", gpla.word(3), gpla.word(6), s(1), s(2), s(3), s(4), s(5), s(6), s(7),
               s(8), s(9), f, r);
        gpla.word(5) = 1;
        return;
    }
    // Once plastic, the stress is brought onto the surface from either side:
    // the criterion hardens as it is called, so a step computed on the
    // surface of the previous call may end inside the new one.
    for (int32_t pass = 1; pass == 1 ? r > kTolerance : std::abs(r) > kTolerance; ++pass) {
        if (pass > large_displacement_passes) { // no convergence within the bound
            gpla.word(5) = 1;
            return;
        }
        flag = 1;
        // The stress steps back by c DG; the plastic strain grows by the
        // strain of that stress, so that S stays the elastic stress of the
        // strain less EP.
        const double c = f / contract(dg, df);
        Tensor step;
        for (int32_t k = 1; k <= 9; ++k) step(k) = c * dg(k);
        const Tensor plastic = compliance_of(el, step);
        for (int32_t k = 1; k <= 9; ++k) {
            ep(k) += plastic(k);
            s(k) -= step(k);
        }
        criter(s, ep, df, dg, vprop, f, a, dlam, pb, kprop, 2, 1);
        r = relative_criterion(f, s, ok);
        if (!ok || !all_finite(s)) {
            gpla.word(5) = 1;
            return;
        }
    }
}

} // namespace voran
