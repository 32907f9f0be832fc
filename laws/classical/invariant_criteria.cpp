// Criteria written on the stress invariants and the Lode angle: Desai
// simplified (26) and generalised (27), Lade-Duncan (29), the modified
// Chen-Chen concrete model (45), Willam-Warnke 1975-1991 (47) and its 1993
// form (48), with the elliptic Lode-angle function wilwa2.  Stress SIG and
// plastic strain EPSP: tensors by columns (11, 21, 31, 12, 22, 32, 13, 23,
// 33), tension positive, in the data's stress unit.  Invariants: I1 = tr SIG,
// Jb = (sum of the squares of the nine entries)/2, Jc = (s1^3 + s2^3 + s3^3)/3
// = I1^3/3 - I1 I2 + I3.  DLAM is the scaled multiplier S * lambda with
// S = E/(1 + nu).
#include "laws/classical/classical.hpp"
#include "laws/classical/criterion_support.hpp"

#include "kernel/display.hpp"
#include "kernel/messages.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

namespace {

using law::deviator;
using law::norm;
using law::scale;
using law::scaled_multiplier;
using law::trace;

constexpr double kRoot3 = 1.7320508075688772;

// I1 and Jc of SIG.
void first_and_cubic(const Tensor &sig, double &i1, double &jc) {
    double rj2 = 0.0, sm = 0.0, i2 = 0.0, i3 = 0.0;
    invari(rj2, sm, i2, i3, sig);
    i1 = 3.0 * sm;
    jc = i1 * i1 * i1 / 3.0 - i1 * i2 + i3;
}

// a / b, or 0 where b = 0: the terms of a gradient that carry a power of Jb
// or Jc with a negative exponent have no value where that invariant vanishes
// and are left out there.
double over(double a, double b) { return b != 0.0 ? a / b : 0.0; }

// The Desai models: associated flow, no hardening, PA and PB cleared.
void desai_flow(const Tensor &df, Tensor &dg, FView<double> vprop, double f, double &pa, double &dlam, double &pb) {
    dg = df;
    pa = 0.0;
    pb = 0.0;
    dlam = scaled_multiplier(df, dg, vprop, f, 0.0);
}

} // namespace

void crit26(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, int32_t mode) {
    if (mode == 4) return;
    const double alpha = vprop(4), gamma = vprop(5), k = vprop(6), bf = vprop(7);
    Tensor s;
    double rj2 = 0.0, sm = 0.0, i1 = 0.0, jc = 0.0;
    deviator(sig, s, rj2, sm);
    first_and_cubic(sig, i1, jc);
    // Jc^(1/3) is the real cube root: Jc < 0 under compression.
    const double g = std::cbrt(jc);
    f = rj2 * rj2 + (gamma - bf) * i1 - k * i1 * g - alpha * alpha;
    if (mode == 0) return;
    Tensor d1, b, c;
    derive(d1, b, c, sig);
    const double cp = gamma - bf - k * g;
    const double ep = over(k / 3.0 * i1, g * g);
    for (int32_t k9 = 1; k9 <= 9; ++k9) df(k9) = s(k9) - ep * c(k9);
    for (int32_t i = 1; i <= 3; ++i) df(i, i) += cp;
    desai_flow(df, dg, vprop, f, pa, dlam, pb);
}

void crit27(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, int32_t mode) {
    if (mode == 4) return;
    double c[21];
    for (int32_t k = 1; k <= 20; ++k) c[k] = vprop(k + 3);
    double i1 = 0.0, jc = 0.0;
    first_and_cubic(sig, i1, jc);
    const double jb = contract(sig, sig) / 2.0;
    const double fb_root = std::sqrt(jb), g = std::cbrt(jc), h = g * g;
    const double i12 = i1 * i1;
    f = c[1] + c[2] * i1 + c[3] * fb_root + c[4] * g + c[5] * i12 + c[6] * i1 * fb_root + c[7] * jb +
        c[8] * fb_root * g + c[9] * h + c[10] * i1 * g + c[11] * i12 * i1 + c[12] * i12 * fb_root + c[13] * i1 * jb +
        c[14] * jb * fb_root + c[15] * jb * g + c[16] * fb_root * h + c[17] * jc + c[18] * i1 * h + c[19] * i12 * g +
        c[20] * i1 * fb_root * g;
    if (mode == 0) return;
    const double dfb = over(c[3] + c[6] * i1 + c[8] * g + c[12] * i12 + c[16] * h + c[20] * i1 * g, 2.0 * fb_root) +
                       c[7] + c[13] * i1 + c[15] * g + 1.5 * c[14] * fb_root;
    const double dfi = c[2] + 2.0 * c[5] * i1 + c[6] * fb_root + c[10] * g + 3.0 * c[11] * i12 +
                       2.0 * c[12] * i1 * fb_root + c[13] * jb + c[18] * h + 2.0 * c[19] * i1 * g +
                       c[20] * fb_root * g;
    const double dfc = over(2.0 * (c[9] + c[16] * fb_root + c[18] * i1), 3.0 * g) +
                       over(c[4] + c[8] * fb_root + c[10] * i1 + c[15] * jb + c[19] * i12 + c[20] * i1 * fb_root,
                            3.0 * h) +
                       c[17];
    Tensor d1, b, cc;
    derive(d1, b, cc, sig);
    for (int32_t k = 1; k <= 9; ++k) df(k) = dfb * b(k) + dfc * cc(k);
    for (int32_t i = 1; i <= 3; ++i) df(i, i) += dfi;
    desai_flow(df, dg, vprop, f, pa, dlam, pb);
}

void crit29(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
            double &pb, int32_t inat, int32_t mode) {
    if (mode == 4) return;
    const double kt = vprop(4), m = vprop(5), b = vprop(6), patm = vprop(7), l = vprop(8), alphap = vprop(9);
    const double kappa = pa;
    double i1 = 0.0, jc = 0.0;
    first_and_cubic(sig, i1, jc);
    const double ratio = i1 * i1 * i1 / jc;
    f = ratio - kt - kappa / (b * kappa + m);
    if (mode == 0) return;
    Tensor d1, d2, c;
    derive(d1, d2, c, sig);
    for (int32_t k = 1; k <= 9; ++k) df(k) = -ratio / jc * c(k);
    for (int32_t i = 1; i <= 3; ++i) df(i, i) += 3.0 * i1 * i1 / jc;
    // Potential G = Jc (I1^3/Jc - 27)^alpha_p.
    const double base = ratio - 27.0;
    if (base < 0.0 && std::trunc(alphap) != alphap)
        refuse_with_reason("CRIT29",
                           {" Modele de Lade-Duncan : (I1**3/Jc - 27) < 0 n'a pas de puissance reelle d'exposant",
                            " Alpha non entier", " Lade-Duncan model: (I1**3/Jc - 27) < 0 has no real power of",
                            " a non-integer exponent Alpha"},
                           "ALPHA", alphap);
    const double o = std::pow(base, alphap);
    const double tp = alphap * std::pow(base, alphap - 1.0) * jc;
    for (int32_t k = 1; k <= 9; ++k) dg(k) = o * c(k) + tp * df(k);
    pb = 0.0;
    dlam = scaled_multiplier(df, dg, vprop, f, 0.0);
    std::array<double, 3> sv{};
    princi(sig, sv, inat);
    // The hardening divides by Pa (sigma3/Pa)^l: a real, non-zero number only
    // when Pa carries the sign of the stresses (or l is an integer).
    const double divisor = patm * std::pow(sv[2] / patm, l);
    if (!(std::isfinite(divisor) && divisor != 0.0))
        refuse_with_reason("CRIT29",
                           {" Modele de Lade-Duncan : Pa doit avoir le signe des contraintes (SIGMA3/Pa > 0)",
                            " Lade-Duncan model: Pa must carry the sign of the stresses (SIGMA3/Pa > 0)"},
                           "PA", patm);
    pa = (kappa + dlam * contract(dg, sig)) / divisor;
}

void crit45(const Tensor &sig, const Tensor &epsp, Tensor &df, Tensor &dg, FView<double> vprop, double &f,
            double &pa, double &dlam, double &pb, int32_t inat, int32_t mode) {
    if (mode == 4) {
        if (pa == 0.0) pa = 1000.0 * norm(epsp);
        return;
    }
    const double fcp = vprop(4), ftp = vprop(5), fbcp = vprop(6), fci = vprop(7), epk = vprop(8);
    const double e = vprop(2), nu = vprop(3);
    const double h0 = pa;
    Tensor s;
    double rj2 = 0.0, sm = 0.0;
    deviator(sig, s, rj2, sm);
    const double i1 = 3.0 * sm, j2 = rj2 * rj2;
    std::array<double, 3> sv{};
    Tensor d1, d2, d3;
    dersig(sig, sv, d1, d2, d3, 0);
    const double tol = 0.001 * fcp, g = fci / fcp, w = ftp / fcp;
    const bool s2_tensile = sv[1] > 0.0 || std::abs(sv[1]) < tol;
    // Meridian coefficients of the region: all tensile, biaxial compression,
    // or tension and compression.
    double ar = g * g * w / 6.0, br = w / 6.0, cr = (1.0 - w) / 2.0, dr = (g - g * w) / 2.0;
    double fk = 1.0 / 6.0, ek = 2.0, gp = epk - 1000.0 * fcp / e;
    if (sv[2] > 0.0 || std::abs(sv[2]) < tol) {
        if (s2_tensile) gp = 1000.0 * ftp / e;
    } else if (!s2_tensile) {
        const double hb = fbcp / fcp, ib = hb * g;
        ar = (2.0 * g - ib) * ib * g / (3.0 * (2.0 * ib - g));
        br = (2.0 - hb) * hb / (3.0 * (2.0 * hb - 1.0));
        cr = (hb * hb - 1.0) / (2.0 * hb - 1.0);
        dr = (ib * ib - g * g) / (2.0 * ib - g);
        fk = 0.0;
        ek = 1.0;
        gp = (3.0 * hb - 2.0) * epk - 1000.0 * fbcp / e;
    }
    const double t02 = ar * fcp * fcp;
    if (t02 < 0.0) {
        print_empty_line();
        print_message(" TO2 < 0");
        gsterr("CRIT45", 110, 1);
    }
    const double tu2 = br * fcp * fcp;
    if (tu2 < 0.0) {
        print_empty_line();
        print_message(" TU2 < 0");
        gsterr("CRIT45", 111, 1);
    }
    const double au = (dr * fcp * tu2 - cr * fcp * t02) / (tu2 - t02);
    const double ac = (cr * fcp - dr * fcp) / (tu2 - t02);
    const double kk = 1.0 - ac * i1 / 3.0;
    const double lf = (au * i1 / 3.0 + j2 - fk * i1 * i1) / kk;
    // Hardening of the loading surface between the elastic limit and failure.
    const double t0 = std::sqrt(t02), tu = std::sqrt(tu2);
    const double h = h0 / gp, ld = 2.0 * (tu - t0);
    double mk = (h - h * h / 2.0) * ld + t0;
    if (mk < t0) mk = t0;
    if (mk > tu) mk = tu;
    f = lf - mk * mk;
    if (mode == 0 || f < 0.0) return;
    const double jp = au - ek * i1 + ac * lf;
    for (int32_t k = 1; k <= 9; ++k) df(k) = sig(k) / kk;
    for (int32_t i = 1; i <= 3; ++i) df(i, i) += jp / 3.0 / kk;
    if (inat == 3) df(3, 3) = -(df(1, 1) + df(2, 2)) * nu / (1.0 - nu);
    dg = df;
    dlam = 0.0;
    const double a = norm(df);
    const double hh = 2.0 * mk * (ld / gp) * (1.0 - h) * a;
    pb = hh;
    const double ss = scale(vprop);
    const double stability = ss * contract(df, dg) + ss * nu / (1.0 - 2.0 * nu) * trace(df) * trace(dg) + hh;
    if (stability <= 0.0) {
        affipr("HFDG", stability, 3);
        msgerr("CRIT45", 112, 1, 9999);
    }
    dlam = std::max(scaled_multiplier(df, dg, vprop, f, hh), 0.0);
    if (f > 0.0) pa += 1000.0 * dlam * a / ss;
}

void wilwa2(double rhoc, double rhot, double c, double &r, double &dr) {
    const double e = rhoc * rhoc - rhot * rhot;
    const double f = 2.0 * rhoc * e;
    const double g = 4.0 * e * c * c;
    // The radicand is (rhoc - 2 rhot)^2 >= 0 at c = 1/2 and grows with c^2
    // when rhoc > rhot: a negative value only comes from rounding at the
    // compressive meridian and is taken as 0, so that r stays defined.
    const double h = std::max(5.0 * rhot * rhot + g - 4.0 * rhoc * rhot, 0.0);
    const double root = std::sqrt(h);
    const double l = (2.0 * rhot - rhoc) * rhoc * root;
    const double m = f * c + l;
    const double den = (rhoc - 2.0 * rhot) * (rhoc - 2.0 * rhot) + g;
    r = m / den;
    // dl/dc = (2 rhot - rhoc) rhoc 4 e c/sqrt(h), which is l 8 e c/(2 h).
    const double dl = root > 0.0 ? (2.0 * rhot - rhoc) * rhoc * 4.0 * e * c / root : 0.0;
    dr = ((dl + f) * den - m * 8.0 * e * c) / (den * den);
}

namespace {

// The Willam-Warnke models 47 (bilinear meridians) and 48 (parabolic
// meridians, with the confinement pressure PCR): the friction coefficients
// rho_c, rho_t and the friction pressure rho_0 are those that the printing of
// the group derived from the strengths.
void willam_warnke(const Tensor &sig, Tensor &df, Tensor &dg, FView<double> vprop, double &f, double &pa, double &dlam,
                   double &pb, int32_t mode, bool parabolic) {
    const double rhoc = vprop(4), rhot = vprop(5), rho0 = vprop(6);
    const int32_t o = parabolic ? 1 : 0;
    const double pcr = parabolic ? vprop(7) : 0.0;
    const double a0 = vprop(7 + o), b0 = vprop(8 + o), kh = vprop(9 + o);
    const double kappa = pa, ex = std::exp(-kh * kappa);
    pb = 0.0;
    Tensor s;
    double rj2 = 0.0, sm = 0.0;
    deviator(sig, s, rj2, sm);
    std::array<double, 3> sv{};
    Tensor d1, d2, d3;
    dersig(sig, sv, d1, d2, d3, 1);
    // Lode variable c: the cosine of the angle from the tensile meridian.
    double r = rhoc, dr = 0.0;
    if (rj2 != 0.0) {
        const double c = std::clamp((2.0 * sv[0] - sv[1] - sv[2]) / (2.0 * kRoot3 * rj2), -1.0, 1.0);
        wilwa2(rhoc, rhot, c, r, dr);
    }
    const double k = a0 + (b0 - a0) * (1.0 - ex);
    double v = 0.0, bw = 1.0, wp = 0.0;
    if (parabolic) {
        wp = pcr * k;
        v = (sm + 2.0 * wp - rho0) * (sm - rho0) / (2.0 * wp);
        bw = (sm + wp - rho0) / wp;
    } else {
        v = sm - rho0 * k;
    }
    f = v * r + rj2;
    if (mode == 0 || (f < 0.0 && (parabolic || mode != 10))) return;
    // N = d sqrt(J2)/d sig, Lc = dc/d sig; both 0 on the hydrostatic axis.
    Tensor n, lc;
    if (rj2 != 0.0) {
        for (int32_t k9 = 1; k9 <= 9; ++k9) n(k9) = s(k9) / (2.0 * rj2);
        const double j2 = rj2 * rj2;
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j)
                lc(i, j) = kRoot3 / (2.0 * j2) *
                           ((d1(i, j) - (i == j ? 1.0 / 3.0 : 0.0)) * rj2 - n(i, j) * (sv[0] - sm));
    }
    for (int32_t k9 = 1; k9 <= 9; ++k9) df(k9) = n(k9) + v * dr * lc(k9);
    for (int32_t i = 1; i <= 3; ++i) df(i, i) += r * bw / 3.0;
    dg = df;
    double h = 0.0;
    if (parabolic) {
        const double u = (sm - rho0) / wp;
        h = 0.5 * r * r * u * u * bw * pcr * (b0 - a0) * kh * ex;
    } else {
        h = (b0 - a0) * kh * ex * r * r * rho0;
    }
    pb = h;
    double rl = 0.0;
    lambda(df, dg, vprop, rl, h);
    const double ss = scale(vprop);
    if (rl < 0.0) {
        affipr("XAPMAX", (h - ss / rl) / h, 3);
        msgerr(parabolic ? "CRIT48" : "CRIT47", 113, 1, 9999);
    }
    dlam = rl * f;
    if (mode == 1) pa += dlam * r * bw / ss;
}

} // namespace

void crit47(const Tensor &sig, const Tensor &epsp, Tensor &df, Tensor &dg, FView<double> vprop, double &f,
            double &pa, double &dlam, double &pb, int32_t mode) {
    if (mode == 4) {
        pa = trace(epsp);
        return;
    }
    willam_warnke(sig, df, dg, vprop, f, pa, dlam, pb, mode, false);
}

void crit48(const Tensor &sig, const Tensor &epsp, Tensor &df, Tensor &dg, FView<double> vprop, double &f,
            double &pa, double &dlam, double &pb, int32_t mode) {
    if (mode == 4) {
        pa = trace(epsp);
        return;
    }
    willam_warnke(sig, df, dg, vprop, f, pa, dlam, pb, mode, true);
}

} // namespace voran
