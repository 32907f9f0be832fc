// Pressure-independent and linear pressure-dependent criteria of the
// classical models: Von Mises (11, 12), Drucker-Prager (13, 43, 14), the
// parabolic criterion (15), Prevost and Hoeg (19), planes of weakness (20,
// 39), anisotropic Tresca (40), the Bingham equivalent (42) and Hill (46).
// Stress SIG: tensor by columns (11, 21, 31, 12, 22, 32, 13, 23, 33), tension
// positive, in the data's stress unit; angles in degrees.  DLAM is the scaled
// multiplier S * lambda with S = E/(1 + nu).
#include "laws/classical/classical.hpp"
#include "laws/classical/criterion_support.hpp"

#include "kernel/display.hpp"
#include "kernel/numbered_messages.hpp"
#include "records/modules.hpp"

#include <cmath>

namespace voran {

namespace {

using law::deviator;
using law::kDegree;
using law::scale;

// a delta + s/(2 q) over the nine entries.
Tensor cone_gradient(double a, const Tensor &s, double q) {
    Tensor g;
    for (int32_t k = 1; k <= 9; ++k) g(k) = s(k) / (2.0 * q);
    for (int32_t i = 1; i <= 3; ++i) g(i, i) += a;
    return g;
}

// The multiplier of Prevost and Hoeg's return from the equivalent stress
// qe = sqrt3 sqrt(J2) and the hardening variable kappa.  The correction
// DLAM DG (DG = sqrt3 s/(2 sqrt J2)) lowers qe by 1.5 DLAM along the trial
// deviator and kappa moves by 1000 DLAM/S (the plastic strain in
// thousandths), so the return ends on the surface when
//   r(DLAM) = qe - 1.5 DLAM - g(kappa + 1000 DLAM/S) = 0,
//   g(k) = A0 (B0 k^2 + k)/(1 + k^2).
// The strength is convex at first: the multiplier linearised at kappa
// would harden past the stress reached and leave it inside.  Newton steps
// from that linearised value, kept inside the bracket [0, qe/1.5] (r(0) =
// F > 0) and halving it when a step leaves it, close r to the rounding of
// qe.  Without a sign change in the bracket (a strength that gives way
// faster than the stress) the linearised multiplier is kept.
double prevost_hoeg_multiplier(double qe, double kappa, double a0, double b0, double ss) {
    const auto g = [&](double k) { return a0 * (b0 * k * k + k) / (1.0 + k * k); };
    const auto slope = [&](double k) {
        const double d = 1.0 + k * k;
        return a0 * (2.0 * b0 * k + 1.0 - k * k) / (d * d);
    };
    const double c = 1000.0 / ss;
    const auto r = [&](double x) { return qe - 1.5 * x - g(kappa + c * x); };
    const double linearised = (qe - g(kappa)) / (1.5 + c * slope(kappa));
    double lo = 0.0, hi = qe / 1.5;
    if (!(r(hi) <= 0.0)) return linearised;
    double x = linearised > lo && linearised < hi ? linearised : 0.5 * (lo + hi);
    for (int32_t step = 0; step < 100; ++step) {
        const double rx = r(x);
        if (std::abs(rx) <= 1e-15 * qe) break;
        if (rx > 0.0) lo = x;
        else hi = x;
        const double dr = -1.5 - c * slope(kappa + c * x);
        double next = dr < 0.0 ? x - rx / dr : 0.5 * (lo + hi);
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        if (next == x) break;
        x = next;
    }
    return x;
}

} // namespace

void crit14(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, int32_t imod, int32_t mode) {
    if (imod == 13) {
        crit13(sig, df, dg, vprop, f, pa, dlam, pb, mode);
        return;
    }
    if (mode == 4) {
        pa = vprop(4);
        return;
    }
    double alpha = 0.0, beta = 0.0, k = 0.0;
    if (imod == 11) {
        k = vprop(4);
    } else if (imod == 12) {
        k = pa;
    } else {
        const double tphi = std::tan(vprop(5) * kDegree), tpsi = std::tan(vprop(6) * kDegree);
        alpha = tphi / std::sqrt(9.0 + 12.0 * tphi * tphi);
        beta = tpsi / std::sqrt(9.0 + 12.0 * tpsi * tpsi);
        k = 3.0 * pa / std::sqrt(9.0 + 12.0 * tphi * tphi);
    }
    // The yield value of the strength: k = K, or sqrt(2) K under gpla.
    double yield_ratio = 1.0;
    if (gpla.word(1) == 1) {
        alpha = 3.0 * std::sqrt(2.0) * alpha;
        beta = alpha;
        k = std::sqrt(2.0) * k;
        yield_ratio = std::sqrt(2.0);
    }
    Tensor s;
    double q = 0.0, sm = 0.0;
    deviator(sig, s, q, sm);
    f = 3.0 * alpha * sm + q - k;
    // At sqrt(J2) = 0 the gradients are not defined: nothing more is written.
    if (mode == 0 || q == 0.0) return;
    df = cone_gradient(alpha, s, q);
    dg = cone_gradient(beta, s, q);
    const double ss = scale(vprop);
    if (imod == 11 || imod == 12) {
        // The exact return of linear hardening, whatever the size of the
        // step.  The correction DLAM DG with DG = s/(2 sqrt(J2)) lowers
        // sqrt(J2) by DLAM/2 along the trial deviator; the plastic strain
        // (DLAM/S) DG is d(eps_p) = DLAM/(sqrt(3) S) along a uniaxial stress,
        // and the strength rises by H d(eps_p)/sqrt(3) = H DLAM/(3 S) (H the
        // slope of stress against plastic strain there).  So sqrt(J2) -
        // DLAM/2 = k + H DLAM/(3 S) after the correction:
        // DLAM = 2 (sqrt(J2) - k)/(1 + 2 H/(3 S)).  H = 0: sqrt(J2) = k.
        // The perfectly plastic multiplier 2 (sqrt(J2) - k) is formed as
        // 2 S^2 (J2 - k^2)/(S (S sqrt(J2) + S k)), model 11's digits.
        const double y = imod == 11 ? 0.0 : vprop(5);
        const double perfect = 2.0 * (ss * ss * (q - k) * (q + k)) / (ss * (ss * q + std::sqrt(ss * ss * k * k)));
        dlam = perfect / (1.0 + 2.0 * yield_ratio * y / (3.0 * ss));
        pb = y / 3.0;
        pa = imod == 11 ? 0.0 : pa + y * dlam / (3.0 * ss);
        return;
    }
    const double e = vprop(2), nu = vprop(3), xi = vprop(7);
    const double o = 3.0 * e / ((1.0 - 2.0 * nu) * ss) * alpha * beta;
    dlam = f / (xi / (2.0 * (xi + 1.0)) + o);
    pb = -ss / (2.0 * (xi + 1.0));
    pa = pa - dlam / (2.0 * (xi + 1.0));
}

void crit13(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, int32_t mode) {
    if (mode == 4) {
        pa = vprop(4);
        return;
    }
    const double tphi = std::tan(vprop(5) * kDegree), tpsi = std::tan(vprop(6) * kDegree);
    const double alpha = tphi / std::sqrt(9.0 + 12.0 * tphi * tphi);
    const double beta = tpsi / std::sqrt(9.0 + 12.0 * tpsi * tpsi);
    const double k = 3.0 * vprop(4) / std::sqrt(9.0 + 12.0 * tphi * tphi);
    Tensor s;
    double q = 0.0, sm = 0.0;
    deviator(sig, s, q, sm);
    f = 3.0 * alpha * sm + q - k;
    if (mode == 0) return;
    pb = 0.0;
    const double e = vprop(2), nu = vprop(3), ss = scale(vprop);
    const double a9 = 3.0 * e / (1.0 - 2.0 * nu);
    if (f - (1.0 + 2.0 * a9 * alpha * beta / ss) * q < 0.0) {
        if (q > 0.0) {
            df = cone_gradient(alpha, s, q);
            dg = cone_gradient(beta, s, q);
        } else {
            // Hydrostatic stress inside the cone: only the pressure terms.
            df = Tensor{};
            dg = Tensor{};
            for (int32_t i = 1; i <= 3; ++i) df(i, i) = alpha, dg(i, i) = beta;
        }
        dlam = f / (a9 * alpha * beta / ss + 0.5);
        return;
    }
    // Return to the apex.
    const double v = (f - q) * ss / a9;
    dlam = v;
    for (int32_t k9 = 1; k9 <= 9; ++k9) {
        df(k9) = v != 0.0 ? s(k9) / v : 0.0;
        dg(k9) = df(k9);
    }
    for (int32_t i = 1; i <= 3; ++i) {
        df(i, i) += alpha * alpha * beta;
        dg(i, i) += alpha * beta * beta;
    }
}

void crit15(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, int32_t mode) {
    if (mode == 4) return;
    const double rc = vprop(4), rt = vprop(5);
    const double u = (rc - rt) / 3.0;
    Tensor s;
    double q = 0.0, sm = 0.0;
    deviator(sig, s, q, sm);
    const double j2 = q * q;
    f = 3.0 * u * sm + j2 - rc * rt / 3.0;
    if (mode == 0) return;
    df = s;
    for (int32_t i = 1; i <= 3; ++i) df(i, i) += u;
    dg = df;
    pa = 0.0;
    pb = 0.0;
    const double e = vprop(2), nu = vprop(3), ss = scale(vprop);
    const double den = 3.0 * u * u * e / ((1.0 - 2.0 * nu) * ss) + 2.0 * j2;
    if (den != 0.0) dlam = f / den;
}

void crit19(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, int32_t mode) {
    if (mode == 4) return;
    const double a0 = vprop(4), b0 = vprop(5);
    const double kappa = pa;
    Tensor s;
    double q = 0.0, sm = 0.0;
    deviator(sig, s, q, sm);
    f = std::sqrt(3.0) * q - a0 * (b0 * kappa * kappa + kappa) / (1.0 + kappa * kappa);
    if (mode == 0) return;
    if (q == 0.0) {
        df = Tensor{};
        dg = Tensor{};
        pb = 1.0;
        dlam = 0.0;
        return;
    }
    for (int32_t k = 1; k <= 9; ++k) df(k) = std::sqrt(3.0) * s(k) / (2.0 * q);
    dg = df;
    // The modulus of the multiplier, -dF/dkappa dkappa/dlambda: kappa moves
    // by 1000 lambda.
    const double den = (1.0 + kappa * kappa);
    const double h = 1000.0 * a0 * (2.0 * b0 * kappa + 1.0 - kappa * kappa) / (den * den);
    pb = h;
    const double ss = scale(vprop);
    dlam = prevost_hoeg_multiplier(std::sqrt(3.0) * q, kappa, a0, b0, ss);
    if (mode == 1) pa = kappa + 1000.0 * dlam / ss;
}

namespace {

// Models 20 and 39 once the unit normal n is known.
void weakness_plane(const Tensor &sig, const double n[3], Tensor &df, Tensor &dg, FView<double> vprop, double &f,
                    double &dlam, double &pb, int32_t mode) {
    const double c = vprop(4);
    const double tphi = std::tan(vprop(5) * kDegree), tpsi = std::tan(vprop(6) * kDegree);
    double t[3], tv[3], m[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < 3; ++i) t[i] = sig(i + 1, 1) * n[0] + sig(i + 1, 2) * n[1] + sig(i + 1, 3) * n[2];
    const double sn = t[0] * n[0] + t[1] * n[1] + t[2] * n[2];
    for (int i = 0; i < 3; ++i) tv[i] = t[i] - sn * n[i];
    const double tau = std::sqrt(tv[0] * tv[0] + tv[1] * tv[1] + tv[2] * tv[2]);
    if (tau > 0.0)
        for (int i = 0; i < 3; ++i) m[i] = tv[i] / tau;
    f = sn * tphi + tau - c;
    if (mode == 0) return;
    const double nu = vprop(3);
    const double v = (1.0 - nu) / (1.0 - 2.0 * nu);
    const double b = f - tau - 2.0 * v * tau * tphi * tpsi > 0.0 ? v * tau * tphi * tpsi / (f - tau) : 0.5;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) {
            const double nn = n[i - 1] * n[j - 1];
            const double nm = n[i - 1] * m[j - 1] + m[i - 1] * n[j - 1];
            df(i, j) = tphi * nn + 0.5 * nm;
            dg(i, j) = tpsi * nn + b * nm;
        }
    const double ss = scale(vprop);
    const double den = (v * tphi * tpsi + b) * ss;
    dlam = den != 0.0 ? ss * f / den : 0.0;
    pb = 0.0;
}

} // namespace

void crit20(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, int32_t mode) {
    if (mode == 4) {
        pa = 0.0;
        return;
    }
    double n[3] = {vprop(7), vprop(8), vprop(9)};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > 0.0)
        for (double &x : n) x /= len;
    weakness_plane(sig, n, df, dg, vprop, f, dlam, pb, mode);
}

void crit39(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, FView<int32_t> kprop, int32_t ndim, int32_t mode) {
    (void)kprop;
    if (mode == 4) {
        pa = 0.0;
        return;
    }
    if (ndim != 2) {
        affipi("NDIM", ndim, 3);
        msg504("CRIT39", 39);
    }
    const double a = vprop(7) * kDegree;
    const double n[3] = {std::cos(a), std::sin(a), 0.0};
    weakness_plane(sig, n, df, dg, vprop, f, dlam, pb, mode);
}

void crit40(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, int32_t mode) {
    if (mode == 4) return;
    pb = 0.0;
    const double s11 = sig(1, 1), s22 = sig(2, 2);
    const double d = std::sqrt((s11 - s22) * (s11 - s22) + 4.0 * sig(1, 2) * sig(2, 1));
    if (d == 0.0) {
        dlam = 0.0;
        return;
    }
    const double z = pa;
    const double cc = vprop(8) * z + vprop(9);
    const double ce = vprop(10) * z + vprop(11);
    const double t = (cc * cc + ce * ce) / 2.0, u = (cc * cc - ce * ce) / 2.0;
    f = d * d * d - d * t - (s11 - s22) * u;
    if (mode == 0) return;
    const double w = 3.0 * d - t / d;
    const double uu = (s11 - s22) * w - u;
    df(1, 1) = uu;
    df(2, 2) = -uu;
    df(1, 2) = 2.0 * sig(2, 1) * w;
    df(2, 1) = 2.0 * sig(1, 2) * w;
    df(3, 3) = 0.0;
    dg = df;
    double r = 0.0;
    lambdp(df, dg, vprop, r, 0.0);
    dlam = f * r;
}

void crit42(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &dlam, double &pb,
            int32_t mode) {
    if (mode == 4) return;
    const double tau0 = vprop(4), eta = vprop(5);
    f = sig(1, 2) - tau0;
    if (mode == 0) return;
    df = Tensor{};
    df(1, 2) = df(2, 1) = 1.0;
    dg = Tensor{};
    pb = eta;
    double r = 0.0;
    lambda(df, dg, vprop, r, eta);
    dlam = f * r;
}

void crit46(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &dlam, int32_t mode) {
    // No initialisation branch: mode 4 computes as mode 1.
    const double sbar = vprop(4);
    const double b = 1.0 / (vprop(5) * vprop(5)), c = 1.0 / (vprop(6) * vprop(6)), e = 1.0 / (vprop(7) * vprop(7));
    const double l = sbar * sbar;
    const double m = (b + c - e) * l, o = (b + e - c) * l, n = (c + e - b) * l;
    Mat6 mm;
    mm(1, 1) = (m + o) / 3.0;
    mm(2, 2) = (m + n) / 3.0;
    mm(3, 3) = (o + n) / 3.0;
    mm(1, 2) = mm(2, 1) = -m / 3.0;
    mm(1, 3) = mm(3, 1) = -o / 3.0;
    mm(2, 3) = mm(3, 2) = -n / 3.0;
    mm(4, 4) = 2.0 * l / (3.0 * vprop(8) * vprop(8));
    mm(5, 5) = 2.0 * l / (3.0 * vprop(9) * vprop(9));
    mm(6, 6) = 2.0 * l / (3.0 * vprop(10) * vprop(10));
    const double x[6] = {sig(1, 1), sig(2, 2), sig(3, 3), sig(1, 2), sig(2, 3), sig(1, 3)};
    double y[6] = {};
    double qq = 0.0;
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) y[i] += mm(i + 1, j + 1) * x[j];
        qq += x[i] * y[i];
    }
    // Q vanishes on the hydrostatic axis (the rows of M sum to zero); rounding
    // may leave it just below 0 there.
    if (qq < 0.0) qq = 0.0;
    f = std::sqrt(qq / 2.0) - sbar / std::sqrt(3.0);
    if (mode == 0) return;
    // At Q = 0 the gradient is not defined; it is taken as 0.
    const double root = qq > 0.0 ? std::sqrt(2.0) * std::sqrt(qq) : 0.0;
    auto ratio = [root](double a) { return root > 0.0 ? a / root : 0.0; };
    for (int32_t i = 1; i <= 3; ++i) df(i, i) = ratio(y[i - 1]);
    df(1, 2) = df(2, 1) = ratio(y[3]) / 2.0;
    df(2, 3) = df(3, 2) = ratio(y[4]) / 2.0;
    df(1, 3) = df(3, 1) = ratio(y[5]) / 2.0;
    dg = df;
    double r = 0.0;
    lambda(df, dg, vprop, r, 0.0);
    dlam = f * r;
}


void crit49(const Tensor &sig, const Tensor &epsp, Tensor &df, Tensor &dg, FView<double> vprop, double &f,
            double &dlam, double &pb, int32_t mode) {
    if (mode == 4) return;
    // EPSP acts as a back stress: Sigma = SIG + P(5) EPSP.
    Tensor shifted;
    for (int32_t k = 1; k <= 9; ++k) shifted(k) = sig(k) + vprop(5) * epsp(k);
    Tensor s;
    double q = 0.0, sm = 0.0;
    deviator(shifted, s, q, sm);
    f = q - vprop(6);
    if (mode == 0) return;
    // At sqrt(J2) = 0 the gradient is taken as 0.
    for (int32_t k = 1; k <= 9; ++k) df(k) = q > 0.0 ? s(k) / (2.0 * q) : 0.0;
    dg = df;
    pb = vprop(5) * vprop(5) * vprop(4) / 2.0;
    double r = 0.0;
    lambda(df, dg, vprop, r, pb);
    dlam = f * r;
}

} // namespace voran
