// Criteria of the soil models whose yield surface closes on the pressure
// axis: modified Cam-Clay (18, 49), Nova 1982 (17) and 1987 (38), Melanie
// in plane strain (34) and in 3D (35), and the cap model of Di Maggio and
// Sandler (30).  Stress SIG and plastic strain EPSP: tensors by columns (11,
// 21, 31, 12, 22, 32, 13, 23, 33), tension positive, in the data's stress
// unit; p = -tr(SIG)/3 and pc are pressures, positive in compression.  DLAM
// is the scaled multiplier S * lambda with S = E/(1 + nu), except for
// Melanie, which returns lambda itself.
#include "laws/classical/classical.hpp"
#include "laws/classical/criterion_support.hpp"

#include "kernel/messages.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

namespace {

using law::deviator;
using law::scale;
using law::scaled_multiplier;
using law::trace;

constexpr double kRoot3 = 1.7320508075688772;

// The models that take their initial preconsolidation pressure from the
// stress divide by the mean pressure p: a point without compression has none.
void require_compression(std::string_view routine, double p) {
    if (p > 0.0) return;
    refuse_with_reason(routine,
                       {" Pression de preconsolidation initiale tiree des contraintes : la pression moyenne P",
                        " doit etre une compression (P > 0)",
                        " Initial preconsolidation pressure taken from the stresses: the mean pressure P",
                        " must be a compression (P > 0)"},
                       "P", p);
}

// eps_d = (2/sqrt3) sqrt(J2) and eps_v = tr of a strain tensor.
void strain_measures(const Tensor &eps, double &ed, double &ev) {
    double rj2 = 0.0, mean = 0.0, i2 = 0.0, i3 = 0.0;
    invari(rj2, mean, i2, i3, eps);
    ed = 2.0 / kRoot3 * rj2;
    ev = 3.0 * mean;
}

// Nova 1982's yield value at SIG for the preconsolidation pressure pc, on
// the branch of the stress ratio (not a number without compression).
double nova82_value(const Tensor &sig, double pc, FView<double> vprop) {
    const double m = vprop(6), mm = vprop(9), mu = vprop(10);
    const double r0 = std::exp(-mm / (2.0 * m)), l = 4.0 * mu / (mm * mm), a = std::sqrt(1.0 + mu);
    Tensor s;
    double rj2 = 0.0, sm = 0.0;
    deviator(sig, s, rj2, sm);
    const double p = -sm, q = kRoot3 * rj2;
    if (!(p > 0.0)) return std::nan("");
    const double eta = q / p;
    if (mm / 2.0 < eta) return eta - mm + m * std::log(p * a / (r0 * pc));
    return 1.0 + l * eta * eta - (pc / p) * (pc / p);
}

// The multiplier lambda > 0 of a return along a fixed flow at which the
// yield value F(lambda), value(lambda), comes back to 0 from F(0) = f > 0
// (to the round-off of the terms of F, of the size `scale`):
// bracketed from 0 and the linearised multiplier `linear` by doubling, then
// found by regula falsi (Illinois), or by halving where F has no value (not
// a number: no compression left, no surface size).  Without a root so
// bracketed (the law beyond the range of its hardening) the linearised
// multiplier is the answer (`found` false).  One linearised step of a
// surface whose size grows as the exponential or the logarithm of the
// plastic volume change overshoots far outside its range: a point loaded
// along the pressure axis to three times its preconsolidation pressure in
// one step ended well inside its surface.
template <class Value>
double surface_multiplier(double f, double scale, double linear, const Value &value, bool &found) {
    found = false;
    if (!(linear > 0.0) || !std::isfinite(linear) || !(f > 0.0)) return linear;
    double lo = 0.0, flo = f, hi = linear, fhi = value(hi);
    for (int32_t k = 0; k < 60 && fhi > 0.0; ++k) {
        lo = hi;
        flo = fhi;
        hi *= 2.0;
        fhi = value(hi);
    }
    if (fhi > 0.0) return linear;
    const double tolerance = 1e-13 * scale;
    int32_t side = 0;
    for (int32_t k = 0; k < 300; ++k) {
        const bool valued = std::isfinite(fhi);
        double mid = valued ? (lo * fhi - hi * flo) / (fhi - flo) : 0.5 * (lo + hi);
        if (!(mid > lo && mid < hi)) mid = 0.5 * (lo + hi);
        const double fm = value(mid);
        if (std::abs(fm) <= tolerance) {
            found = true;
            return mid;
        }
        // A bracket closed to the round-off holds the root between two
        // values of opposite signs, none on the edge of the values.
        if (hi - lo <= 1e-15 * hi) {
            found = std::isfinite(fhi);
            return found ? mid : linear;
        }
        if (fm > 0.0) {
            lo = mid;
            flo = fm;
            if (side == 1 && valued) fhi *= 0.5;
            side = 1;
        } else {
            hi = mid;
            fhi = fm;
            if (side == -1) flo *= 0.5;
            side = -1;
        }
    }
    return linear;
}

// The stress change C:DG of a unit multiplier (not scaled) along the flow DG.
Tensor nova82_stress_flow(const Tensor &dg, FView<double> vprop) {
    const double ss = scale(vprop), nu = vprop(3);
    Tensor cdg;
    for (int32_t k = 1; k <= 9; ++k) cdg(k) = ss * dg(k);
    for (int32_t i = 1; i <= 3; ++i) cdg(i, i) += ss * nu / (1.0 - 2.0 * nu) * trace(dg);
    return cdg;
}

// The plastic multiplier lambda (not scaled) of Nova 1982's return along the
// flow DG from SIG, at which the stress SIG - lambda C:DG and the pressure
// pc(EPSP + lambda DG) = pcr exp((D eps_d - eps_v)/(L - B0)) are on the
// surface (surface_multiplier from the linearised multiplier).
double nova82_multiplier(const Tensor &sig, const Tensor &epsp, const Tensor &dg, FView<double> vprop, double pcr,
                         double f, double linear) {
    const double b0 = vprop(4), bl = vprop(7), d = vprop(8);
    const Tensor cdg = nova82_stress_flow(dg, vprop);
    bool found = false;
    return surface_multiplier(
        f, 1.0, linear,
        [&](double lam) {
        Tensor st, et;
        for (int32_t k = 1; k <= 9; ++k) {
            st(k) = sig(k) - lam * cdg(k);
            et(k) = epsp(k) + lam * dg(k);
        }
        double ed = 0.0, ev = 0.0;
        strain_measures(et, ed, ev);
            return nova82_value(st, pcr * std::exp((d * ed - ev) / (bl - b0)), vprop);
        },
        found);
}

// The stress ratio q/p at SIG - lambda C:DG, the end of a return along DG.
double nova82_end_ratio(const Tensor &sig, const Tensor &dg, FView<double> vprop, double lam) {
    const Tensor cdg = nova82_stress_flow(dg, vprop);
    Tensor st, s;
    for (int32_t k = 1; k <= 9; ++k) st(k) = sig(k) - lam * cdg(k);
    double rj2 = 0.0, sm = 0.0;
    deviator(st, s, rj2, sm);
    return kRoot3 * rj2 / -sm;
}

} // namespace

double crit18_hardening(const Tensor &sig, FView<double> vprop, double pc) {
    const double lc = vprop(4), kc = vprop(5), m = vprop(6), e0 = vprop(7);
    const double p = -trace(sig) / 3.0, m2 = m * m;
    const double mc = (1.0 + e0) / (lc - kc);
    return mc * m2 * p * pc * m2 * (2.0 * p - pc);
}

void crit18(const Tensor &sig, const Tensor &epsp, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa,
            double &dlam, double &pb, int32_t imod, int32_t mode) {
    const double lc = vprop(4), kc = vprop(5), m = vprop(6), e0 = vprop(7);
    const double pc0 = imod == 18 ? vprop(8) : 0.0;
    const double m2 = m * m;
    Tensor s;
    double rj2 = 0.0, sm = 0.0;
    deviator(sig, s, rj2, sm);
    const double p = -sm, q2 = 3.0 * rj2 * rj2;
    if (mode == 4) {
        if (pc0 != 0.0) {
            pa = pc0;
            return;
        }
        // The ellipse through the current stress.
        require_compression("CRIT18", p);
        pa = q2 / (m2 * p) + p;
        pb = pa;
        return;
    }
    const double v = pc0 != 0.0 ? pc0 : pb;
    const double pc = pa;
    f = q2 + m2 * p * (p - pc);
    if (mode == 0) return;
    // DF = 3 s - M^2 (2p - pc)/3 delta, off-diagonal entries 3 sig_ij.
    for (int32_t k = 1; k <= 9; ++k) df(k) = 3.0 * s(k);
    for (int32_t i = 1; i <= 3; ++i) df(i, i) -= m2 * (2.0 * p - pc) / 3.0;
    dg = df;
    const double mc = (1.0 + e0) / (lc - kc);
    dlam = scaled_multiplier(df, dg, vprop, f, crit18_hardening(sig, vprop, pc));
    pa = v * std::exp(-mc * (trace(epsp) + dlam * trace(dg) / scale(vprop)));
}

void crit17(const Tensor &sig, const Tensor &epsp, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa,
            double &dlam, double &pb, int32_t mode) {
    const double b0 = vprop(4), m = vprop(6), bl = vprop(7), d = vprop(8), mm = vprop(9), mu = vprop(10);
    const double pc0 = vprop(11);
    const double r0 = std::exp(-mm / (2.0 * m)), l = 4.0 * mu / (mm * mm), a = std::sqrt(1.0 + mu);
    Tensor s;
    double rj2 = 0.0, sm = 0.0;
    deviator(sig, s, rj2, sm);
    const double p = -sm, q = kRoot3 * rj2;
    if (mode == 4) {
        if (pc0 != 0.0) {
            pa = pc0;
            return;
        }
        // The surface through the current stress, on the branch of its ratio.
        require_compression("CRIT17", p);
        const double eta = q / p;
        pa = mm / 2.0 < eta ? p * (a / r0) * std::exp((eta - mm) / m) : p * std::sqrt(1.0 + l * eta * eta);
        pb = pa;
        return;
    }
    const double pcr = pc0 != 0.0 ? pc0 : pb;
    if (mode != 9) {
        // Hardening tensor X = (2/9)(D/eps_d)(3 EPSP - eps_v delta) - delta,
        // the gradient of D eps_d - eps_v, so that H = hf X:DG is the rate of
        // pc along the flow.  Without deviatoric plastic strain (eps_d = 0:
        // a virgin point, the pressure axis) eps_d has no gradient, and its
        // rate along the flow is eps_d of DG itself: X:DG is then D eps_d(DG)
        // - tr(DG), the limit of H (with X = 0 the return of a point on the
        // pressure axis took the multiplier of no hardening).  The limit is
        // taken within the round-off of the plastic strain: there the
        // direction dev(EPSP)/eps_d is a ratio of round-off values, and the
        // rounding of 3 EPSP - eps_v delta, scaled by D/eps_d, met the large
        // tr(DG) of a flow along the axis (an isotropic load in increments
        // gave points of the same state moduli of either sign, and unequal
        // strains).  Away from it X:DG = (2/3)(D/eps_d) dev(EPSP):dev(DG) -
        // tr(DG), the deviator of DG taken apart from its trace.
        double ed = 0.0, ev = 0.0;
        strain_measures(epsp, ed, ev);
        const bool on_axis = ed <= 1e-9 * std::sqrt(contract(epsp, epsp));
        const auto hardening_rate = [&](const Tensor &g) {
            double edg = 0.0, evg = 0.0;
            strain_measures(g, edg, evg);
            if (on_axis) return d * edg - evg;
            Tensor ep = epsp, gd = g;
            for (int32_t i = 1; i <= 3; ++i) {
                ep(i, i) -= ev / 3.0;
                gd(i, i) -= evg / 3.0;
            }
            return 2.0 / 3.0 * (d / ed) * contract(ep, gd) - evg;
        };
        const double pc = pa, eta = q / p;
        const bool deviatoric = mm / 2.0 < eta;
        if (deviatoric) f = eta - mm + m * std::log(p * a / (r0 * pc));
        else f = 1.0 + l * eta * eta - (pc / p) * (pc / p);
        if (mode == 0) return;
        // The gradients of one branch's formula and its hardening modulus H
        // = hf X:DG at a stress and preconsolidation pressure, the branch of
        // the stress's ratio or the other (its formula taken past the ratio
        // Mm/2); t between 0 and 1 mixes the cap's (0) and the deviatoric
        // branch's (1).
        struct Branch {
            Tensor df, dg;
            double h = 0.0;
        };
        const auto branch_at = [&](const Tensor &at, double pc_at, bool dev) {
            Tensor sv;
            double j2 = 0.0, mean = 0.0;
            deviator(at, sv, j2, mean);
            const double pv = -mean, qv = kRoot3 * j2;
            Branch b;
            double hf = 0.0;
            if (dev) {
                // The dilatancy k^(1/mu - 1) with k = b^(mu/(1 - mu)) is b
                // itself, b = (Mm/(1 - mu) - eta)(1 - mu)/(Mm mu); written as
                // b it stays real where b < 0 (a ratio beyond Mm/(1 - mu)).
                const double ad = (mm - qv / pv * (1.0 - mu)) / (mm * mu);
                if (qv > 0.0)
                    for (int32_t k = 1; k <= 9; ++k) b.df(k) = 3.0 * sv(k) / (2.0 * pv * qv);
                b.dg = b.df;
                for (int32_t i = 1; i <= 3; ++i) {
                    b.df(i, i) += qv / (3.0 * pv * pv) - m / (3.0 * pv);
                    b.dg(i, i) += qv / (3.0 * pv * pv) - ad * mm / (3.0 * pv);
                }
                hf = m / (bl - b0);
            } else {
                for (int32_t k = 1; k <= 9; ++k) b.df(k) = 3.0 * l * sv(k) / (pv * pv);
                for (int32_t i = 1; i <= 3; ++i)
                    b.df(i, i) += 2.0 * (l * qv * qv - pc_at * pc_at) / (3.0 * pv * pv * pv);
                b.dg = b.df;
                hf = 2.0 * pc_at * pc_at / ((bl - b0) * pv * pv);
            }
            b.h = hf * hardening_rate(b.dg);
            return b;
        };
        const auto flow_at = [&](const Tensor &at, double pc_at, double t) {
            if (t <= 0.0 || t >= 1.0) return branch_at(at, pc_at, t >= 1.0);
            const Branch c = branch_at(at, pc_at, false), v = branch_at(at, pc_at, true);
            Branch b;
            b.df = law::combine(1.0 - t, c.df, t, v.df);
            b.dg = law::combine(1.0 - t, c.dg, t, v.dg);
            b.h = (1.0 - t) * c.h + t * v.h;
            return b;
        };
        Branch used = branch_at(sig, pc, deviatoric);
        df = used.df;
        dg = used.dg;
        // Mode 8 hands the hardening modulus back and keeps the point's
        // state, PB (its reference pressure) included.
        if (mode == 8) {
            dlam = used.h;
            return;
        }
        const double linear = scaled_multiplier(used.df, used.dg, vprop, f, used.h) / scale(vprop);
        double lam = nova82_multiplier(sig, epsp, used.dg, vprop, pcr, f, linear);
        if (mode == kCriterionReturn && f > 0.0 && lam > 0.0) {
            // The return ends on the surface along the flow of the stress it
            // ends at (not of the prediction), on the branch of that stress:
            // taken at the prediction, the flows of the two branches met at
            // the ratio Mm/2 with different directions, and the stress
            // returned jumped where a prediction (or the end of a return)
            // crossed that ratio; the iterations of an increment whose
            // stresses came near it circled without end (a residual that
            // repeated itself every two or three iterations).  Where neither
            // branch's return ends on its own side, it ends at the junction,
            // along the mixture of the two flows that brings it there.
            struct Return {
                Branch b;
                double lam = 0.0;
                bool beyond = false; // ends past the ratio Mm/2
            };
            const Tensor start_sig = sig;
            const auto backward = [&](double t, double seed) {
                Return r;
                r.b = flow_at(start_sig, pc, t);
                r.lam = seed;
                for (int32_t k = 0; k < 100; ++k) {
                    r.lam = nova82_multiplier(start_sig, epsp, r.b.dg, vprop, pcr, f, r.lam);
                    const Tensor cdg = nova82_stress_flow(r.b.dg, vprop);
                    Tensor se, et;
                    for (int32_t i = 1; i <= 9; ++i) {
                        se(i) = start_sig(i) - r.lam * cdg(i);
                        et(i) = epsp(i) + r.lam * r.b.dg(i);
                    }
                    double edv = 0.0, evv = 0.0;
                    strain_measures(et, edv, evv);
                    const Branch next = flow_at(se, pcr * std::exp((d * edv - evv) / (bl - b0)), t);
                    const double change = law::norm(law::combine(1.0, next.dg, -1.0, r.b.dg));
                    if (!(change > 1e-12 * law::norm(next.dg))) break;
                    r.b = next;
                }
                r.beyond = mm / 2.0 < nova82_end_ratio(start_sig, r.b.dg, vprop, r.lam);
                return r;
            };
            Return r = backward(deviatoric ? 1.0 : 0.0, lam);
            if (r.beyond != deviatoric) {
                const Return other = backward(deviatoric ? 0.0 : 1.0, r.lam);
                if (other.beyond != deviatoric) {
                    r = other;
                } else {
                    // The cap's return (t = 0) ends past the ratio, the
                    // deviatoric one (t = 1) short of it.
                    double lo = 0.0, hi = 1.0;
                    Return at_hi = deviatoric ? r : other;
                    for (int32_t k = 0; k < 60 && hi - lo > 1e-13; ++k) {
                        const double t = 0.5 * (lo + hi);
                        const Return x = backward(t, at_hi.lam);
                        if (x.beyond) lo = t;
                        else hi = t, at_hi = x;
                    }
                    r = at_hi;
                }
            }
            if (r.lam > 0.0 && std::isfinite(r.lam)) {
                used = r.b;
                lam = r.lam;
            }
        }
        dg = used.dg;
        dlam = lam;
    }
    // pc from the plastic strain at the end of the step (lambda, not scaled).
    Tensor et;
    for (int32_t k = 1; k <= 9; ++k) et(k) = epsp(k) + dlam * dg(k);
    double ed = 0.0, ev = 0.0;
    strain_measures(et, ed, ev);
    pa = pcr * std::exp((d * ed - ev) / (bl - b0));
    pb = pcr;
    if (mode != 9) dlam = scale(vprop) * dlam;
}

void crit38(const Tensor &sig, const Tensor &epsp, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa,
            double &dlam, double &pb, int32_t mode) {
    const double b0 = vprop(4), l0 = vprop(5), bp = vprop(6), zeta = vprop(9), psin = vprop(10), pc0 = vprop(11);
    if (mode == 4) {
        // pc = pc0 exp(...) enters F through ln(p/pc): no surface without pc0 > 0.
        if (!(pc0 > 0.0)) refuse_real_value("CRIT38", "PCO", pc0);
        pa = pc0;
        return;
    }
    const double kk = (9.0 - b0 * b0) / (2.0 * b0 * b0 * b0 / 3.0 + 3.0 - b0 * b0);
    const double i1 = trace(sig), p = -i1 / 3.0;
    // r = 3 SIG/I1 - delta, e the deviator of EPSP, and their mixed sums.
    std::array<double, 6> mix{};
    invar2(sig, epsp, mix);
    const double r2 = mix[0], e2 = mix[1], r3 = mix[2], e3 = mix[3], re = mix[5];
    const double pc = pa;
    const double g = l0 * (kk - 3.0);
    // On the hydrostatic axis (r = 0) the same expression, continuous with
    // the stresses beside it.
    f = 2.25 * (kk - 1.0) * r2 - kk * r3 + 3.0 * g * std::log(p / pc);
    if (mode == 0) return;
    Tensor r, e, rr, ee;
    for (int32_t k = 1; k <= 9; ++k) r(k) = 3.0 * sig(k) / i1;
    for (int32_t i = 1; i <= 3; ++i) r(i, i) -= 1.0;
    e = epsp;
    for (int32_t i = 1; i <= 3; ++i) e(i, i) -= trace(epsp) / 3.0;
    produt(rr, r, r);
    produt(ee, e, e);
    const double ab = kk * r3 - (kk - 3.0) * r2 / 2.0, ad = 4.5 * (kk - 1.0);
    for (int32_t k = 1; k <= 9; ++k) {
        df(k) = 3.0 / i1 * (ad * r(k) - 3.0 * kk * rr(k));
        dg(k) = df(k);
    }
    // The term 3 g ln(p/pc) of F contributes (3/I1) g delta to its gradient
    // (a coefficient 2 g there would make DF depart from dF/dsig); DG is DF
    // shifted by (3/I1) 3(K - 3) delta.
    for (int32_t i = 1; i <= 3; ++i) {
        df(i, i) += 3.0 / i1 * (g + ab);
        dg(i, i) += 3.0 / i1 * (3.0 * (kk - 3.0) + g + ab);
    }
    const double s1 = contract(e, rr), s2 = contract(r, ee), s3 = contract(rr, ee);
    const double fp = 1.5 * (kk - 1.0), bq = kk * r3 + 3.0 * (kk - 3.0) - fp * r2;
    double pz = 0.0, qz = 0.0;
    if (e2 > 1e-20 && e3 > 1e-20) {
        pz = (fp * re - kk * s1) / std::sqrt(e2);
        qz = (fp * s2 - kk * s3 + kk * e2 * r2 / 3.0) / (e3 * e3 / 3.0);
    }
    const double h = -(27.0 * l0 * (kk - 3.0) / (i1 * bp)) * (pz * zeta + bq + qz * psin);
    pb = h;
    dlam = scaled_multiplier(df, dg, vprop, f, h);
    Tensor et;
    for (int32_t k = 1; k <= 9; ++k) et(k) = epsp(k) + dlam / scale(vprop) * dg(k);
    invar2(sig, et, mix);
    pa = pc0 * std::exp((zeta * std::sqrt(mix[1]) - trace(et) + psin * mix[3] / 3.0) / bp);
}

namespace {

// Melanie in plane strain (34) or 3D (35); the eight parameters follow the
// cross-anisotropic elasticity from VPROP(first) on.
void melanie(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
             double &pb, int32_t mode, bool three_d) {
    const int32_t o = three_d ? 8 : 7;
    const double alpha = vprop(o + 1), e0 = vprop(o + 2), sv0 = vprop(o + 3), sp0 = vprop(o + 4);
    const double k0oc = vprop(o + 5), k0nc = vprop(o + 6), jta = vprop(o + 7), tolc = vprop(o + 8);
    Mat3 d;
    eaniso(vprop, d);
    double kstar = 0.0;
    if (!(d(1, 1) <= 1e-6 && d(2, 2) <= 1e-6 && d(1, 2) <= 1e-6))
        kstar = (2.0 * d(1, 2) - d(1, 1) - d(2, 2)) * (1.0 + e0) / (d(1, 2) * d(1, 2) - d(1, 1) * d(2, 2));
    const double th = std::atan((1.0 - k0nc) / (1.0 + k0nc)), ct = std::cos(th), st = std::sin(th);
    const double ff = 2.0 * (st + ct);
    const double g = (2.0 / ff - 0.6 * ct) * ct * ff * ff / (0.6 * st * st);
    const double a = 0.6 * sp0;
    const double p0 = three_d ? (1.0 + 2.0 * k0oc) * sv0 / 3.0 : (1.0 + k0oc) * sv0 / 2.0;
    if (mode == 4) {
        pa = -a;
        pb = (p0 - 1.0) * kstar + e0;
        return;
    }
    const double a3 = (ct / 3.0 + st) / 2.0, d3 = (ct - st / 3.0) / 2.0;
    // Stress measures: w along the consolidation line, t across it, and the
    // deviatoric measure (R in plane strain, qm in 3D).
    struct Measures {
        double w = 0.0, t = 0.0, dev = 0.0;
    };
    const auto measures = [&](const Tensor &x) {
        Measures m;
        const double x11 = x(1, 1), x22 = x(2, 2), x33 = x(3, 3), x12 = x(1, 2), x13 = x(1, 3), x23 = x(2, 3);
        if (three_d) {
            m.dev = std::sqrt(3.0 * (x12 * x12 + x13 * x13 + x23 * x23) +
                              ((x22 - x33) * (x22 - x33) + (x11 - x22) * (x11 - x22) + (x11 - x33) * (x11 - x33)) /
                                  2.0);
            const double sm = (x11 + x22 + x33) / 3.0;
            m.w = ct * sm - a3 * m.dev;
            m.t = -d3 * m.dev - st * sm;
        } else {
            const double t0 = (x11 + x22) / 2.0;
            m.dev = std::sqrt((x11 - x22) * (x11 - x22) + 4.0 * x12 * x12) / 2.0;
            m.w = ct * t0 - st * m.dev;
            m.t = -ct * m.dev - st * t0;
        }
        return m;
    };
    // F = g t^2 + (f w')^2 - A'^2 for the surface of size -PA.
    const auto value = [&](const Measures &m, double size) {
        const double ws = m.w - size / (0.6 * ff), as = (size - tolc) / 0.6;
        return g * m.t * m.t + (ff * ws) * (ff * ws) - as * as;
    };
    const Measures here = measures(sig);
    const double w = here.w, t = here.t, rad = three_d ? 0.0 : here.dev, qm = three_d ? here.dev : 0.0;
    const double ws = w - pa / (0.6 * ff);
    f = value(here, pa);
    if (mode == 0) return;
    const double s11 = sig(1, 1), s22 = sig(2, 2), s33 = sig(3, 3), s12 = sig(1, 2), s13 = sig(1, 3),
                 s23 = sig(2, 3);
    // Gradient: the shear entries hold the whole derivative with respect to
    // sig_ij, as the cross-anisotropic multipliers and corpla expect.  At
    // the vertex of the surface (no deviatoric stress, qm or R = 0) the
    // deviatoric direction is not defined and its part of the gradient
    // takes its limit along the pressure axis, 0: the symmetric flow.  It is
    // taken within the round-off of the stresses of the vertex, where the
    // ratio (s11 - s22)/R of two round-off values would turn a whole share
    // of the gradient in a direction of no meaning (an isotropic load ended
    // with unequal strains and shears).
    const double vertex = 1e-9 * (std::abs(s11) + std::abs(s22) + (three_d ? std::abs(s33) : 0.0) + std::abs(pa));
    const auto over = [](double x, double y) { return y != 0.0 ? x / y : 0.0; };
    const auto deviatoric_part = [&](double x, double y) { return here.dev > vertex ? over(x, y) : 0.0; };
    if (three_d) {
        const double aq = 2.0 * ff * ff * a3 * ws + 2.0 * g * d3 * t;
        const double bm = (2.0 * ff * ff * ct * ws - 2.0 * g * st * t) / 3.0;
        df(1, 1) = -deviatoric_part((2.0 * s11 - s22 - s33) * aq, 2.0 * qm) + bm;
        df(2, 2) = -deviatoric_part((2.0 * s22 - s11 - s33) * aq, 2.0 * qm) + bm;
        df(3, 3) = -deviatoric_part((2.0 * s33 - s11 - s22) * aq, 2.0 * qm) + bm;
        df(1, 2) = df(2, 1) = -deviatoric_part(3.0 * s12 * aq, qm);
        df(1, 3) = df(3, 1) = -deviatoric_part(3.0 * s13 * aq, qm);
        df(2, 3) = df(3, 2) = -deviatoric_part(3.0 * s23 * aq, qm);
    } else {
        const double b = ff * ff * ct * ws - g * st * t;
        const double sg = 2.0 * ff * ff * st * ws + 2.0 * g * ct * t;
        const double vv = -deviatoric_part((s11 - s22) * sg, 4.0 * rad);
        df(1, 1) = b + vv;
        df(2, 2) = b - vv;
        df(1, 2) = df(2, 1) = -deviatoric_part(s12 * sg, rad);
    }
    // Flow direction: JTA sig/|sig| + DF/|DF| over the distinct entries (a
    // zero tensor contributes no direction).
    auto distinct_norm = [three_d](const Tensor &x) {
        double sum = x(1, 1) * x(1, 1) + x(2, 2) * x(2, 2) + x(1, 2) * x(1, 2);
        if (three_d) sum += x(3, 3) * x(3, 3) + x(1, 3) * x(1, 3) + x(2, 3) * x(2, 3);
        return std::sqrt(sum);
    };
    const double n1 = distinct_norm(sig), n2 = distinct_norm(df);
    if (three_d) {
        for (int32_t k = 1; k <= 9; ++k) dg(k) = over(jta * sig(k), n1) + over(df(k), n2);
    } else {
        dg(1, 1) = over(jta * s11, n1) + over(df(1, 1), n2);
        dg(2, 2) = over(jta * s22, n1) + over(df(2, 2), n2);
        dg(1, 2) = over(jta * s12, n1) + over(df(1, 2), n2);
        dg(2, 1) = over(jta * sig(2, 1), n1) + over(df(1, 2), n2);
    }
    // Size x of the surface from the void ratio e: ln x - (k*/alpha) x =
    // rhs(e), by Newton's method from 1.  While the return is sought a size
    // that has no solution is no value (NaN); the size kept stops the run
    // as its own law does.
    const auto size_of = [&](double e, bool stop) {
        const double rhs = (e0 - (a - p0) * kstar + alpha * std::log(std::abs(a)) - e - kstar) / alpha;
        double x = 1.0;
        for (int32_t corrections = 0;; ++corrections) {
            const double dx = (std::log(std::abs(x)) - x * kstar / alpha - rhs) / (1.0 / x - kstar / alpha);
            // Sought, a size is positive (ln|x| has a root on either side).
            if (std::abs(dx) <= 1e-6) return stop || x > 0.0 ? x : std::nan("");
            if (corrections == 1000) {
                if (stop) msgerr(three_d ? "CRIT35" : "CRIT34", 204, 1, 9999);
                return std::nan("");
            }
            x -= dx;
        }
    };
    const double x = size_of(pb, true);
    const double trdg = three_d ? trace(dg) : dg(1, 1) + dg(2, 2);
    const double h = trdg * (1.0 + e0) * (-x) / (-x * kstar - alpha) * (2.0 * ff * w / 0.6);
    double linear = 0.0;
    if (three_d)
        lamb3m(df, dg, vprop, h, f, linear);
    else
        lamdam(df, dg, vprop, h, f, linear);
    // The stress change per unit multiplier, D:DG as corpla applies it.
    Tensor ddg;
    if (three_d) {
        Mat6 d6;
        eanis3(vprop, d6);
        for (int32_t i = 1; i <= 3; ++i) ddg(i, i) = d6(i, 1) * dg(1, 1) + d6(i, 2) * dg(2, 2) + d6(i, 3) * dg(3, 3);
        ddg(2, 3) = ddg(3, 2) = d6(4, 4) * dg(2, 3);
        ddg(1, 3) = ddg(3, 1) = d6(5, 5) * dg(1, 3);
        ddg(1, 2) = ddg(2, 1) = d6(6, 6) * dg(1, 2);
    } else {
        ddg(1, 1) = d(1, 1) * dg(1, 1) + d(2, 1) * dg(2, 2);
        ddg(2, 2) = d(2, 1) * dg(1, 1) + d(2, 2) * dg(2, 2);
        ddg(1, 2) = ddg(2, 1) = d(3, 3) * dg(1, 2);
    }
    // The return ends on the surface its void ratio gives at the end of the
    // step: F(SIG - lambda D:DG, -x(e + (1 + e0) tr(DG) lambda)) = 0 (one
    // linearised step from the size the step starts from leaves the point
    // off its surface by a share of the step).
    // Where no size of the law holds that end (the void ratio beyond the
    // range of its curve) the step stays the linearised one, its size that
    // of the void ratio it started from.
    bool found = false;
    // F is of the order of the square of the surface's size.
    dlam = surface_multiplier(
        f, (x / 0.6) * (x / 0.6), linear,
        [&](double lam) {
            Tensor moved;
            for (int32_t k = 1; k <= 9; ++k) moved(k) = sig(k) - lam * ddg(k);
            return value(measures(moved), -size_of(pb + trdg * (1.0 + e0) * lam, false));
        },
        found);
    pb += trdg * (1.0 + e0) * dlam;
    pa = found ? -size_of(pb, true) : -x;
}

} // namespace

void crit34(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, int32_t mode) {
    melanie(sig, df, dg, vprop, f, pa, dlam, pb, mode, false);
}

void crit35(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, int32_t mode) {
    // The Newton iteration of the surface size has the bound of model 34:
    // 1000 corrections, then message 204.
    melanie(sig, df, dg, vprop, f, pa, dlam, pb, mode, true);
}

void crit30(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, int32_t mode) {
    if (mode == 4) return;
    const double alpha = vprop(4), theta = vprop(5), beta = vprop(6), gamma = vprop(7), d = vprop(8), z = vprop(9);
    const double w = vprop(10), rr = vprop(11);
    const double kappa = pa;
    Tensor s;
    double rj2 = 0.0, sm = 0.0;
    deviator(sig, s, rj2, sm);
    const double i1 = 3.0 * sm;
    const double l = z - std::log(1.0 - kappa / w) / d;
    if (l < -sm)
        f = rr * rr * rj2 * rj2 + (i1 - l) * (i1 - l);
    else
        f = gamma * std::exp(-beta * i1) + rj2 - theta * i1 - alpha;
    if (mode == 0) return;
    if (l > -sm) {
        // Shear surface; on the hydrostatic axis its deviatoric gradient is
        // taken as 0 (a cone vertex has no direction of its own).
        const double c = beta * gamma * std::exp(-beta * i1) + theta;
        for (int32_t k = 1; k <= 9; ++k) df(k) = rj2 != 0.0 ? s(k) / (2.0 * rj2) : 0.0;
        for (int32_t i = 1; i <= 3; ++i) df(i, i) -= c;
    } else {
        for (int32_t k = 1; k <= 9; ++k) df(k) = rr * rr * s(k);
        for (int32_t i = 1; i <= 3; ++i) df(i, i) += 2.0 * (i1 - l);
    }
    dg = df;
    pb = 0.0;
    dlam = scaled_multiplier(df, dg, vprop, f, 0.0);
    pa = kappa + dlam * trace(dg) / 3.0;
}

} // namespace voran
