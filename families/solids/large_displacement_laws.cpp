// Point laws of the geometrically non-linear formulations of GDEF:
//   sigma2  Cauchy stress of F and a plastic Green-Lagrange strain EP:
//           E = (F^T F - I) / 2 - EP, S2 = lambda tr(E) I + 2 G E,
//           sigma = F S2 F^T / det F (out-of-plane rule of elacof in 2D);
//   placor  total Lagrangian correction: regula falsi for the point where
//           the path from the converged F leaves the surface, then secant
//           iterations on the multiplier with a mid-point flow direction,
//           the hardening that of the multiplier tried;
//   model2  large-strain update: pushed-forward old stress plus the elastic
//           increment of the mid-point strain, its plastic part returned
//           by the law's own steps (plastic_increment); the plastic strain
//           takes the strain of the stress removed.
// A return moves the point's hardening value with its plastic flow only,
// from the value the point started the pass with: every call that only
// looks at the criterion works on a copy, so that the same flow is never
// counted twice, whatever the law.
// Tensors by columns, stresses and moduli in the units of the data.
#include "families/solids/large_displacement.hpp"

#include "kernel/fortio/format.hpp"
#include "records/kernel.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

namespace {

constexpr double kTolerance = 0.001;
// The excess of a sub-step's trial over the surface (relative criterion
// value) that the plastic part of an increment is cut into, and the most
// sub-steps.
constexpr double kSubstep = 0.01;
constexpr int32_t kMostSubsteps = 1000;
constexpr double kMidTolerance = 0.01;

struct Elastic {
    double g = 0.0, lambda = 0.0;
};

Elastic constants(FView<double> vprop) {
    const double e = vprop(2), nu = vprop(3);
    return {e / (2.0 * (1.0 + nu)), e * nu / ((1.0 + nu) * (1.0 - 2.0 * nu))};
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

// The law's hardening value after a plastic flow of multiplier lam from a,
// the law's own move `moved` for its multiplier dlam at the same stress
// taken as a rate: a + lam (moved - a) / dlam (a when the law gives none).
double hardening_after(double a, double moved, double dlam, double lam) {
    return dlam > 0.0 && std::isfinite(moved) ? a + lam * (moved - a) / dlam : a;
}

// The criterion at (sig, t) with the hardening value a, which it may not
// move: mode 1 gives the gradients, the law's multiplier dlam and in moved
// the hardening value the law would take for it; mode 0 the value only.
double criterion_at(FView<double> vprop, FView<int32_t> kprop, const Tensor &sig, const Tensor &t, double a,
                    int32_t mode, Tensor &df, Tensor &dg, double &dlam, double &moved) {
    df = Tensor{};
    dg = Tensor{};
    double f = 0.0, pb = 0.0;
    dlam = 0.0;
    moved = a;
    criter(sig, t, df, dg, vprop, f, moved, dlam, pb, kprop, 2, mode);
    return f;
}

// The gradients DF and DG of the criterion at sig; where the law writes
// none there (a stress inside a surface whose law gives its gradients only
// on it or outside), those of the stress scaled out until it writes them.
void gradients_at(FView<double> vprop, FView<int32_t> kprop, const Tensor &sig, const Tensor &t, double a,
                  Tensor &df, Tensor &dg) {
    double dlam = 0.0, moved = a;
    const auto written = [&] {
        for (double v : df.v)
            if (v != 0.0) return true;
        return false;
    };
    criterion_at(vprop, kprop, sig, t, a, 1, df, dg, dlam, moved);
    for (double push = 0.001; !written() && push <= 0.5; push *= 2.0) {
        Tensor out;
        for (int32_t k = 1; k <= 9; ++k) out(k) = (1.0 + push) * sig(k);
        criterion_at(vprop, kprop, out, t, a, 1, df, dg, dlam, moved);
    }
}

} // namespace

bool return_to_surface(FView<double> vprop, FView<int32_t> kprop, Tensor &s, Tensor &t, bool plastic_strain,
                       double &a, double &f, bool &plastic) {
    const double nu = vprop(3), two_g = vprop(2) / (1.0 + nu);
    Tensor df, dg, scratch_df, scratch_dg;
    double dlam = 0.0, moved = a, unused = 0.0;
    bool ok = true;
    plastic = false;
    f = criterion_at(vprop, kprop, s, t, a, 1, df, dg, dlam, moved);
    double r = relative_criterion(f, s, ok);
    for (int32_t pass = 1; ok && r > kTolerance; ++pass) {
        // A law that gives no step (no multiplier, a stress it cannot
        // return) or a return that does not end is a plastic failure.
        if (pass > large_displacement_passes || !(dlam > 0.0) || !std::isfinite(dlam)) break;
        plastic = true;
        // The law's step: the stress less (lam / 2G) C:DG = lam (DG + nu /
        // (1 - 2 nu) tr(DG) I), the hardening moved by the flow lam.
        Tensor m = dg;
        const double tr = nu / (1.0 - 2.0 * nu) * (dg(1, 1) + dg(2, 2) + dg(3, 3));
        for (int32_t i = 1; i <= 3; ++i) m(i, i) += tr;
        const double a0 = a, moved0 = moved, dlam0 = dlam;
        Tensor s1;
        double a1 = a, f1 = 0.0, r1 = 0.0, lam = dlam;
        const auto step = [&](double l) {
            for (int32_t k = 1; k <= 9; ++k) s1(k) = s(k) - l * m(k);
            a1 = hardening_after(a0, moved0, dlam0, l);
            f1 = criterion_at(vprop, kprop, s1, t, a1, 0, scratch_df, scratch_dg, unused, unused);
            r1 = relative_criterion(f1, s1, ok);
        };
        step(lam);
        // A multiplier that carries the point inside its surface (a law
        // whose multiplier is not that of its own hardening) is cut back
        // to the surface by regula falsi on the step, the kept end's value
        // halved when it is kept twice (Illinois).
        if (ok && r1 < -kTolerance) {
            double lo = 0.0, flo = f, hi = lam, fhi = f1;
            int32_t kept = 0;
            for (int32_t k = 1; ok && std::abs(r1) > kTolerance; ++k) {
                if (k > large_displacement_passes) {
                    ok = false;
                    break;
                }
                lam = (lo * fhi - hi * flo) / (fhi - flo);
                step(lam);
                if (f1 > 0.0) {
                    lo = lam;
                    flo = f1;
                    if (kept == -1) fhi *= 0.5;
                    kept = -1;
                } else {
                    hi = lam;
                    fhi = f1;
                    if (kept == 1) flo *= 0.5;
                    kept = 1;
                }
            }
        }
        if (!ok || !all_finite(s1)) {
            ok = false;
            break;
        }
        s = s1;
        a = a1;
        // The plastic strain of the step: the strain of the stress removed,
        // (lam / 2G) DG.
        if (plastic_strain)
            for (int32_t k = 1; k <= 9; ++k) t(k) += lam / two_g * dg(k);
        if (r1 <= kTolerance) {
            f = f1;
            r = r1;
            break;
        }
        f = criterion_at(vprop, kprop, s, t, a, 1, df, dg, dlam, moved);
        r = relative_criterion(f, s, ok);
    }
    if (!ok || r > kTolerance) {
        gpla.word(5) = 1;
        return false;
    }
    return true;
}

Substeps plastic_substeps(double r) {
    const double x = std::clamp(r / kSubstep, 1.0, double(kMostSubsteps));
    Substeps ss;
    ss.n = int32_t(std::floor(x));
    ss.w = ss.n < kMostSubsteps ? x - ss.n : 0.0;
    return ss;
}

bool plastic_increment(FView<double> vprop, FView<int32_t> kprop, const Tensor &start, const Tensor &ds, Tensor &t,
                       bool plastic_strain, double &a, Tensor &s, double &f, bool &plastic) {
    Tensor scratch_df, scratch_dg;
    double unused = 0.0, moved = a;
    bool ok = true;
    plastic = false;
    for (int32_t k = 1; k <= 9; ++k) s(k) = start(k) + ds(k);
    f = criterion_at(vprop, kprop, s, t, a, 0, scratch_df, scratch_dg, unused, moved);
    const double r = relative_criterion(f, s, ok);
    if (ok && r <= kTolerance) return true; // elastic
    // The elastic part of the path, up to the surface of the start: regula
    // falsi on the fraction tau of the increment (Illinois).
    double tau = 0.0;
    const double f0 = criterion_at(vprop, kprop, start, t, a, 0, scratch_df, scratch_dg, unused, moved);
    ok = ok && std::isfinite(f0);
    if (ok && f0 < 0.0) {
        double lo = 0.0, flo = f0, hi = 1.0, fhi = f;
        int32_t kept = 0;
        for (int32_t k = 1;; ++k) {
            if (k > large_displacement_passes) {
                ok = false;
                break;
            }
            tau = (lo * fhi - hi * flo) / (fhi - flo);
            Tensor st;
            for (int32_t m = 1; m <= 9; ++m) st(m) = start(m) + tau * ds(m);
            const double fv = criterion_at(vprop, kprop, st, t, a, 0, scratch_df, scratch_dg, unused, moved);
            const double rv = relative_criterion(fv, st, ok);
            if (!ok || std::abs(rv) <= kTolerance) break;
            if (fv > 0.0) {
                hi = tau;
                fhi = fv;
                if (kept == 1) flo *= 0.5;
                kept = 1;
            } else {
                lo = tau;
                flo = fv;
                if (kept == -1) fhi *= 0.5;
                kept = -1;
            }
        }
    }
    if (!ok) {
        gpla.word(5) = 1;
        return false;
    }
    // The plastic part in sub-steps, each returned by the law's own steps,
    // so many that the trial of each exceeds the surface by about 1 % (a
    // law whose gradient turns along the path follows it): one sub-step
    // where the excess is small, and a linear hardening of von Mises is
    // exact in any number of them.
    const auto run = [&](int32_t n, Tensor &sn, Tensor &tn, double &an, double &fn, bool &pn) {
        for (int32_t k = 1; k <= 9; ++k) sn(k) = start(k) + tau * ds(k);
        pn = false;
        for (int32_t step = 1; step <= n; ++step) {
            for (int32_t k = 1; k <= 9; ++k) sn(k) += (1.0 - tau) / n * ds(k);
            bool part = false;
            if (!return_to_surface(vprop, kprop, sn, tn, plastic_strain, an, fn, part)) return false;
            pn = pn || part;
        }
        return true;
    };
    const Substeps ss = plastic_substeps(r);
    Tensor t1 = t, s2, t2 = t;
    double a1 = a, a2 = a, f2 = 0.0;
    bool p2 = false;
    if (!run(ss.n, s, t1, a1, f, plastic)) return false;
    if (ss.w > 0.0) {
        if (!run(ss.n + 1, s2, t2, a2, f2, p2)) return false;
        for (int32_t k = 1; k <= 9; ++k) {
            s(k) += ss.w * (s2(k) - s(k));
            t1(k) += ss.w * (t2(k) - t1(k));
        }
        a1 += ss.w * (a2 - a1);
        f += ss.w * (f2 - f);
        plastic = plastic || p2;
    }
    t = t1;
    a = a1;
    return true;
}

namespace {

// The law's own step at a stress on its surface, where its multiplier is 0
// or not given: at the stress pushed out of the surface along C:DG (a
// multiple of DG + nu / (1 - 2 nu) tr(DG) I) by 1 % of the stress, up to
// 16 %, or along the stress itself where the law writes no gradient (inside
// its surface by the tolerance of a return).  sp the stress, fp its
// criterion value, df, dg, dlam and moved those of the law's mode-1 call
// there; false where the law takes no step.
bool pushed_step(FView<double> vprop, FView<int32_t> kprop, const Tensor &sig, const Tensor &t, double a, Tensor &sp,
                 double &fp, Tensor &df, Tensor &dg, double &dlam, double &moved) {
    const double nu = vprop(3);
    Tensor gdf, gdg;
    criterion_at(vprop, kprop, sig, t, a, 1, gdf, gdg, dlam, moved);
    Tensor out = gdg;
    const double tr = nu / (1.0 - 2.0 * nu) * (gdg(1, 1) + gdg(2, 2) + gdg(3, 3));
    for (int32_t i = 1; i <= 3; ++i) out(i, i) += tr;
    double size = std::sqrt(contract(out, out));
    const double stress = std::sqrt(contract(sig, sig));
    if (!(size > 0.0) || !std::isfinite(size)) {
        out = sig;
        size = stress;
    }
    if (!(size > 0.0) || !(stress > 0.0) || !std::isfinite(size * stress)) return false;
    for (double push = 0.01; push <= 0.16; push *= 2.0) {
        for (int32_t k = 1; k <= 9; ++k) sp(k) = sig(k) + push * stress / size * out(k);
        fp = criterion_at(vprop, kprop, sp, t, a, 1, df, dg, dlam, moved);
        if (fp > 0.0 && dlam > 0.0 && std::isfinite(dlam)) return true;
    }
    return false;
}

// The law's hardening per unit of its (scaled) multiplier at sig, from its
// own step there (0 where it takes none).
double hardening_rate(FView<double> vprop, FView<int32_t> kprop, const Tensor &sig, const Tensor &t, double a) {
    Tensor sp, df, dg;
    double fp = 0.0, dlam = 0.0, moved = a;
    if (!pushed_step(vprop, kprop, sig, t, a, sp, fp, df, dg, dlam, moved) || !std::isfinite(moved)) return 0.0;
    return (moved - a) / dlam;
}

} // namespace

bool law_plastic_terms(FView<double> vprop, FView<int32_t> kprop, const Tensor &sig, const Tensor &t, double a,
                       Tensor &df, Tensor &dg, double &h) {
    const double two_g = vprop(2) / (1.0 + vprop(3));
    Tensor sp, scratch_df, scratch_dg;
    double fp = 0.0, dlam = 0.0, moved = a, unused = 0.0;
    if (!pushed_step(vprop, kprop, sig, t, a, sp, fp, df, dg, dlam, moved)) return false;
    // H from the criterion's fall as the law hardens by a part e of its
    // move for its multiplier: F(a) - F(a + e (moved - a)) = -dF/da e (moved
    // - a), so that H = 2G (F(a) - F(a + e (moved - a))) / (e DLAM) = -2G
    // dF/dDLAM; e halved until the hardening alone takes back at most a
    // tenth of F(a) (the law's own multiplier may carry the hardening beyond
    // its range).
    for (double e = 1.0; e > 1e-12; e *= 0.5) {
        const double fm =
            criterion_at(vprop, kprop, sp, t, a + e * (moved - a), 0, scratch_df, scratch_dg, unused, unused);
        if (!std::isfinite(fm)) return false;
        if (std::abs(fp - fm) <= 0.1 * fp) {
            h = two_g * (fp - fm) / (e * dlam);
            return std::isfinite(h);
        }
    }
    return false;
}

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
    const Elastic el = constants(vprop);
    const Tensor ee = green_lagrange(f);
    const double j = detm(f);
    const Tensor zero;
    Tensor df, dg, scratch_df, scratch_dg;
    double dlam = 0.0, moved = an, f0 = 0.0;
    bool ok = true;
    // The hardening follows the plastic flow of the return, from the
    // converged value AN: the multiplier L tried (2G L the scaled one of
    // the criteria) moves it at the law's own rate taken where the flow
    // direction is, so that the criterion is met on the surface the flow L
    // hardens.
    double rate = 0.0, unused = 0.0;
    const double ft0 = criterion_at(vprop, kprop, s, zero, an, 0, scratch_df, scratch_dg, unused, moved);
    const auto hardening_of = [&](double l) { return an + rate * 2.0 * el.g * l; };

    a = an;
    f0 = criterion_at(vprop, kprop, sr, zero, an, 0, df, dg, dlam, moved);
    if (!std::isfinite(f0)) {
        gpla.word(5) = 1;
        return;
    }
    double t = 0.0;
    if (f0 < 0.0) {
        // Regula falsi, the value of an end kept twice in a row halved
        // (Illinois), so that a far trial does not hold the other end.
        double tlo = 0.0, flo = f0, thi = 1.0, fhi = ft;
        int32_t kept = 0;
        bool found = false;
        for (int32_t k = 1; k <= 10 && !found; ++k) {
            t = (thi * flo - tlo * fhi) / (flo - fhi);
            sigma2(kprop, vprop, blend(fn, f, t), sr, epn, 2);
            const double fv = criterion_at(vprop, kprop, sr, zero, an, 0, df, dg, dlam, moved);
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
                if (kept == 1) flo *= 0.5;
                kept = 1;
            } else {
                flo = fv;
                tlo = t;
                if (kept == -1) fhi *= 0.5;
                kept = -1;
            }
        }
        if (!found) {
            placor_failure("Il est impossible de calculer la valeur de R", false);
            return;
        }
    }
    // The gradients and the hardening rate where plastic flow starts.
    gradients_at(vprop, kprop, sr, zero, an, df, dg);
    rate = hardening_rate(vprop, kprop, sr, zero, an);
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
            a = hardening_of(l);
            fv = criterion_at(vprop, kprop, s, zero, a, 0, scratch_df, scratch_dg, dlam, moved);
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
        a = hardening_of(l);
        gradients_at(vprop, kprop, sr, zero, a, df, dg);
        // The rate at the mid-point stress on the surface of the start,
        // which it has left (inside the hardened one, the law takes no
        // step there).
        rate = hardening_rate(vprop, kprop, sr, zero, an);
    }
    placor_failure("Il est impossible de calculer la valeur de SIGI !", true);
}

void model2(FView<double> vprop, Tensor &s, Tensor &ep, const Tensor &m, const Tensor &de, const Tensor &sp,
            FView<int32_t> kprop, double &f, double &a, int32_t &flag, double j, double jh) {
    Tensor ds, push;
    double trace = 0.0, lambda = 0.0, mu = 0.0;
    elasti(vprop, de, ds, trace, lambda, mu);
    abat(m, ds, push, jh / j);
    bool plastic = false;
    if (plastic_increment(vprop, kprop, sp, push, ep, true, a, s, f, plastic) && plastic) flag = 1;
}

} // namespace voran
