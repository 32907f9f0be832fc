// The hardening library h000: one branch per criterion code, one law per
// hardening code.  Every modulus is H = -(dF/dq) (rate of q per unit plastic
// multiplier), q the hardening variable and its rate the one the state
// update applies with the words of d; H > 0 hardens.
//
// Stresses and strains are full 3 x 3 tensors, tension positive; p = -I1/3
// (compression positive), s = dev(sigma), J2 = s:s/2, q = sqrt(3 J2).
// Angles of the blocks are in degrees.  Six-vectors are in the order
// 11, 22, 33, 12, 23, 13.
#include "kernel/display.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "laws/toolbox/hardening.hpp"
#include "laws/toolbox/yield_functions.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace voran {
namespace {

const double kPi180 = 3.141592653589793 / 180.0;
const double kRoot3 = 1.7320508075688772;

int32_t code_of(FView<double> block) { return static_cast<int32_t>(block(1)); }

double trace(const Tensor &t) { return t(1, 1) + t(2, 2) + t(3, 3); }

// A:B over the nine components.
double dot(const Tensor &a, const Tensor &b) {
    double s = 0.0;
    for (int32_t k = 1; k <= 9; ++k) s += a(k) * b(k);
    return s;
}

Tensor dev(const Tensor &t) {
    Tensor d;
    deviat(d, t);
    return d;
}

// |A|d = sqrt(2/3 dev(A):dev(A)).
double dnorm(const Tensor &a) {
    const Tensor d = dev(a);
    double s = 0.0;
    procon(s, d, d, 1);
    return std::sqrt(2.0 / 3.0 * s);
}

Tensor scaled(const Tensor &a, double f) {
    Tensor t;
    for (int32_t k = 1; k <= 9; ++k) t(k) = a(k) * f;
    return t;
}

Tensor cube(const Tensor &a) {
    Tensor b, c;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j)
            for (int32_t m = 1; m <= 3; ++m) b(i, j) += a(i, m) * a(m, j);
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j)
            for (int32_t m = 1; m <= 3; ++m) c(i, j) += b(i, m) * a(m, j);
    return c;
}

// The Lode term S3 = -(3 sqrt3/2) J3/J2^1.5 of the tensor t, with J2 = t:t/2
// and J3 = tr(t^3)/3; 0 when sqrt(J2) <= 1e-10, beyond +-0.9999999999 set
// to +-1.
double lode_trace(const Tensor &t) {
    const double j2 = dot(t, t) / 2.0;
    if (std::sqrt(j2) <= 1e-10) return 0.0;
    const double j3 = trace(cube(t)) / 3.0;
    double s3 = -1.5 * kRoot3 * j3 / std::pow(j2, 1.5);
    if (s3 > 0.9999999999) s3 = 1.0;
    if (s3 < -0.9999999999) s3 = -1.0;
    return s3;
}

// The same with J3 = det(dev sigma) (invari); the guard at J2 = 0 as above.
double lode_det(const Tensor &sig, double limit, double replacement) {
    const Tensor s = dev(sig);
    double rj2 = 0.0, sm = 0.0, i2 = 0.0, i3 = 0.0;
    invari(rj2, sm, i2, i3, s);
    if (rj2 <= 1e-10) return 0.0;
    double s3 = -1.5 * kRoot3 * i3 / (rj2 * rj2 * rj2);
    if (s3 > limit) s3 = replacement;
    if (s3 < -limit) s3 = -replacement;
    return s3;
}

void put6(FView<double> d, int32_t first, const Tensor &t) { matvec(d.at(first), t, 1); }

[[noreturn]] void bad_pair(const char *key, int32_t iecr) {
    afqcq(key, "", "", 6);
    msgerr("H000", 1102, 1, iecr);
}

// Von Mises, codes 1 to 3.
void von_mises(int32_t iecr, FView<double> ecr, FView<double> varh, double &h, const Tensor &dg, FView<double> d) {
    if (iecr == 1) {
        // Linear hardening: k = K0 + (P1/sqrt3) eps_p, eps_p the equivalent
        // plastic strain, of rate |DG|d per unit multiplier; for the flow
        // DG = dev(sig) / (2 sqrt J2) that is dk/dl = P1/3 at any stress,
        // so the one-step radial return from the trial stress is exact
        // whatever the step (sig:DG / k, the rate on the surface, taken at
        // the trial would harden sqrt(J2)/k times too much).
        h = ecr(2) / kRoot3 * dnorm(dg);
        d(1) = h;
        return;
    }
    if (iecr == 2 || iecr == 3) {
        // dk/du (of k = A/sqrt3 (u + B u^2)/(1 + u^2)) times du/dl: 1/sqrt3,
        // 1000/sqrt3 for code 2 (u in thousandths).
        const double u = varh(1), w = 1.0 + u * u;
        h = (1.0 + 2.0 * ecr(3) * u - u * u) * (ecr(2) / std::sqrt(3.0)) / (w * w) / std::sqrt(3.0);
        if (iecr == 2) h *= 1000.0;
        return;
    }
    bad_pair("CRITVMIS", iecr);
}

// Drucker-Prager, codes 1 to 4.  Codes 2 to 4 scale the cohesion and tan phi
// by w = 1 + VARH(1): F = sqrt(J2) + w (tan phi I1 - 3C)/sqrt(9 + 12 w^2
// tan^2 phi), dF/dw = 9 (tan phi I1 - 3C)/sqrt(9 + 12 w^2 tan^2 phi)^3.
void drucker_prager(int32_t iecr, const Tensor &sig, const Tensor &e, FView<double> crt, FView<double> ecr,
                    FView<double> varh, double &h, const Tensor &dg, FView<double> d) {
    if (iecr == 1) {
        // k falls by P1 per unit multiplier (d(1) = -P1, the rate the update
        // adds); F holds k through -3k/sqrt(9 + 12 tan^2 phi), so the
        // modulus carries that factor.
        const double tp = std::tan(crt(3) * kPi180);
        d(1) = -ecr(2);
        h = -3.0 * ecr(2) / std::sqrt(9.0 + 12.0 * tp * tp);
        return;
    }
    if (iecr < 2 || iecr > 4) bad_pair("CRITDRUP", iecr);
    const double tp = std::tan(crt(3) * kPi180), w = 1.0 + varh(1);
    const double root = std::sqrt(9.0 + 12.0 * w * w * tp * tp);
    const double g_w = 9.0 * (trace(sig) * tp - 3.0 * crt(2)) / (root * root * root);
    const double tdg = trace(dg), x = trace(e);
    double g = 0.0;
    if (iecr == 2) {
        // eta = -eps_v_p/a, held at -eta_max.
        g = varh(1) > -ecr(3) ? -1.0 / ecr(2) : 0.0;
        d(1) = g * tdg;
        for (int32_t k = 2; k <= 6; ++k) d(k) = 0.0;
        d(7) = tdg;
    } else if (iecr == 3) {
        const double fmax = ecr(2), fres = ecr(3), xmax = ecr(4);
        const double a = 2.0 * fmax / xmax, c = fmax / ((fmax - fres) * xmax * xmax), b = fres * c;
        const double den = 1.0 + c * x * x;
        // The slope of eta = (a x + b x^2)/(1 + c x^2), the start value of
        // the state: 0 at x = xmax, where eta peaks at fmax, then falling
        // towards fres.
        g = (a + 2.0 * b * x - a * c * x * x) / (den * den);
        d(1) = g * tdg;
    } else {
        const double c = ecr(2), hmax = ecr(3), hmin = ecr(4), epsm = ecr(5), beta = ecr(6);
        const double x1 = 2.0 * hmax / c - epsm;
        if (x < x1)
            g = c;
        else if (x < epsm)
            g = c - c * c * (x - x1) / (2.0 * (c * epsm - hmax));
        else {
            const double r = (x - epsm) / beta;
            g = -2.0 * (hmax - hmin) * (x - epsm) / (beta * beta) * std::exp(-r * r);
        }
        d(1) = x;
        d(2) = c;
        d(3) = hmax;
        d(4) = hmin;
        d(5) = epsm;
        d(6) = beta;
        d(7) = tdg;
    }
    h = -g_w * g * tdg;
}

// HiSS, codes 1 and 2; alpha = VARH(1).
void hiss(int32_t iecr, const Tensor &e, const Tensor &sig, FView<double> crt, FView<double> ecr,
          FView<double> varh, double &h, FView<double> d, int32_t inat) {
    if (iecr != 1 && iecr != 2) bad_pair("CRITHISS", iecr);
    const Tensor s = dev(sig);
    std::array<double, 3> sp{};
    Tensor d1, d2, d3;
    dersig(s, sp, d1, d2, d3, 0);
    const double j2 = dot(s, s) / 2.0;
    const double j3 = (sp[0] * sp[0] * sp[0] + sp[1] * sp[1] * sp[1] + sp[2] * sp[2] * sp[2]) / 3.0;
    double s3 = 0.0;
    if (j2 >= 1e-8) s3 = std::clamp(-(std::sqrt(27.0) / 2.0) * j3 / std::pow(j2, 1.5), -1.0, 1.0);
    const double w = 1.0 - crt(3) * s3, n = crt(4), alpha = varh(1);
    const double x = (3.0 * crt(5) - trace(sig)) / crt(7);
    // Below x = 1e-8 the power terms are taken as 0 (no real value for a
    // non-integer n at x <= 0).
    const double fa = x >= 1e-8 ? std::pow(x, n) / std::sqrt(w) : 0.0;
    const double xn1 = x >= 1e-8 ? std::pow(x, n - 1.0) : 0.0;
    const double t = 3.0 * (2.0 * crt(2) * x - n * alpha * xn1) / (crt(7) * std::sqrt(w));
    if (iecr == 1) {
        h = alpha * ecr(2) * t * fa;
        d(1) = ecr(2);
        d(2) = t;
        d(3) = 0.0;
        d(4) = 0.0;
        return;
    }
    double dq = 0.0, f = 0.0;
    Tensor scratch;
    devdes(dq, e, sig, crt, ecr, varh, f, scratch, inat);
    h = alpha * fa * (ecr(2) * t + ecr(3) * dq);
    d(1) = ecr(2);
    d(2) = t;
    d(3) = ecr(3);
    d(4) = dq;
}

// The volumetric slope of the piecewise-linear laws 6:4, 6:5, 19:4, 19:5.
void piecewise(int32_t iecr, double m, double p, FView<double> ecr, FView<double> varh, double &h, const Tensor &df,
               FView<double> d) {
    const double x = -varh(2);
    const double a = x < ecr(2) ? ecr(5) : x < ecr(3) ? ecr(6) : x < ecr(4) ? ecr(7) : ecr(8);
    const double tdf = trace(df);
    h = -a * tdf * m * m * p;
    if (iecr == 5 && tdf > 0.0) h = 0.0;
    d(1) = a;
    d(2) = -tdf;
    d(3) = -m * m * p;
}

// The first of lambda, kappa, eo in the block of a Cam-Clay pair.
int32_t cam_clay_first(int32_t iecr) { return iecr == 6 ? 4 : iecr == 7 ? 3 : 2; }

void cam_clay(int32_t iecr, const Tensor &e, const Tensor &sig, FView<double> crt, FView<double> ecr,
              FView<double> varh, double &h, const Tensor &df, Tensor &dg, FView<double> d, double x, double y,
              double z, int32_t inat) {
    if (iecr < 1 || iecr > 7) bad_pair("CRITMCCL", iecr);
    const double m = crt(2), pc = varh(1);
    double p = 0.0, q = 0.0, f = 0.0;
    Tensor scratch;
    potccm(m, pc, sig, scratch, f, p, q, 0);
    if (iecr == 4 || iecr == 5) {
        piecewise(iecr, m, p, ecr, varh, h, df, d);
        return;
    }
    const int32_t w = cam_clay_first(iecr);
    const double lambda = ecr(w), kappa = ecr(w + 1), eo = ecr(w + 2);
    const double c = (1.0 + eo) / (lambda - kappa);
    if (iecr == 3) {
        double dq = 0.0, dv = 0.0;
        derdev(dq, e, dv, sig, crt, ecr, varh, f, dg, x, y, z, inat);
        const double r = c * (-dv) + ecr(5) * dq;
        h = pc * r * m * m * p;
        d(1) = eo;
        d(2) = lambda;
        d(3) = kappa;
        d(4) = -dv;
        d(5) = ecr(5);
        d(6) = dq;
        return;
    }
    const double tdg = trace(dg);
    d(1) = eo;
    d(2) = lambda;
    d(3) = kappa;
    d(4) = -tdg;
    d(5) = pc;
    if (iecr == 2) {
        const double r = c * (-tdg) + 2.0 * ecr(5) * q;
        h = pc * r * m * m * p;
        d(6) = ecr(5);
        d(7) = 2.0 * q;
        return;
    }
    h = -c * pc * tdg * m * m * p;
}

void egg_cam_clay(int32_t iecr, const Tensor &sig, FView<double> crt, FView<double> ecr, FView<double> varh,
                  double &h, const Tensor &df, const Tensor &dg, FView<double> d) {
    if (iecr < 1 || iecr > 7 || iecr == 3) bad_pair("CRITEGCC", iecr);
    const double m = crt(2), dp = crt(4), al = crt(5), pc = varh(1);
    double p = 0.0, q = 0.0, f = 0.0;
    Tensor scratch;
    potecc(m, pc, dp, al, sig, scratch, f, p, q, 0);
    // -dF/dpc on the two ellipses, which meet at Pcs.
    const double pcs = (pc - al * dp) / (1.0 + al);
    const double fpc = p < pcs ? 2.0 * m * m * (dp + p) / (1.0 + al)
                               : 2.0 * m * m * (p - (1.0 - al) * pc + al * dp) / (1.0 + al);
    if (iecr == 4 || iecr == 5) {
        // The piecewise-linear rate of pc, a (-tr DF), with the egg's own
        // derivative; d as for criterion 6.
        piecewise(iecr, m, p, ecr, varh, h, df, d);
        h = iecr == 5 && trace(df) > 0.0 ? 0.0 : fpc * d(1) * d(2);
        return;
    }
    const int32_t w = cam_clay_first(iecr);
    const double lambda = ecr(w), kappa = ecr(w + 1), eo = ecr(w + 2);
    const double tdg = trace(dg);
    const double r = (1.0 + eo) * pc / (lambda - kappa) * (-tdg);
    h = iecr == 2 && p < pcs ? 0.0 : fpc * r;
    d(1) = eo;
    d(2) = lambda;
    d(3) = kappa;
    d(4) = -tdg;
    d(5) = pc;
}

void s_clay(int32_t iecr, const Tensor &e, const Tensor &sig, FView<double> crt, FView<double> ecr,
            FView<double> varh, double &h, FView<double> d, int32_t inat) {
    if (iecr != 1) bad_pair("CRITSCL1", iecr);
    const double lambda = ecr(2), kappa = ecr(3), eo = ecr(4), mu = ecr(5);
    const double m = crt(2), pm = varh(1);
    Tensor a;
    vecmat(a, varh.at(2), 1);
    const Tensor s = dev(sig);
    const double p = -trace(sig) / 3.0;
    double sa = 0.0, aa = 0.0;
    procon(sa, s, a, 1);
    procon(aa, a, a, 1);
    const double yv = (pm - 2.0 * p) * m * m + 3.0 * sa - 1.5 * pm * aa;
    const double rv = (1.0 + eo) * pm / (lambda - kappa) * yv;
    const double fm = (m * m - 1.5 * aa) * p;
    Tensor b;
    for (int32_t k = 1; k <= 9; ++k) b(k) = 3.0 * p * (pm * a(k) - s(k));
    const double pt = std::max(p, crt(3));
    const Tensor a1 = scaled(s, 0.75 / pt), a2 = scaled(s, 1.0 / (3.0 * pt));
    double dq = 0.0, f = 0.0;
    Tensor scratch;
    devdes(dq, e, sig, crt, ecr, varh, f, scratch, inat);
    const double k0 = crt(4);
    const double etak = 3.0 * (1.0 - k0) / (1.0 + 2.0 * k0);
    const double beta = 3.0 * (4.0 * m * m - 4.0 * etak * etak - 3.0 * etak) / (8.0 * (etak * etak + 2.0 * etak - m * m));
    const double yc = yv < 1e-8 ? yv : 0.0;
    Tensor ra;
    for (int32_t k = 1; k <= 9; ++k) ra(k) = mu * ((a2(k) - a(k)) * beta * dq + (a1(k) - a(k)) * yc);
    double bra = 0.0;
    procon(bra, b, ra, 1);
    h = -bra - rv * fm;
    d(1) = eo;
    d(2) = lambda;
    d(3) = kappa;
    d(4) = yv;
    d(5) = mu;
    d(6) = beta;
    d(7) = yc;
    d(8) = dq;
    put6(d, 9, a1);
    put6(d, 15, a);
    put6(d, 21, a2);
}

void modified_hiss(int32_t iecr, const Tensor &sig0, FView<double> crt, FView<double> ecr, FView<double> varh,
                   double &h, const Tensor &df, const Tensor &dg, FView<double> d) {
    if (iecr == 2) stop_with_text("ARRET ROUTINE H000/ICRIT=30/IECR=2");
    if (iecr != 1 && iecr != 3) bad_pair("CRITMHIS", iecr);
    // Code 3's surface lives at the stress relative to the back stress.
    Tensor sig;
    if (iecr == 3) {
        Tensor back;
        vecmat(back, varh.at(2), 1);
        for (int32_t k = 1; k <= 9; ++k) sig(k) = sig0(k) - back(k);
    } else {
        sig = sig0;
    }
    const double pc = varh(1);
    double xb = crt(5) - trace(sig) / 3.0;
    if (xb / pc < 1e-6) xb = 1e-6 * pc;
    const Tensor s = dev(sig);
    std::array<double, 3> sp{};
    Tensor d1, d2, d3;
    dersig(s, sp, d1, d2, d3, 0);
    const double j2 = (sp[0] * sp[0] + sp[1] * sp[1] + sp[2] * sp[2]) / 2.0;
    const double j3 = (sp[0] * sp[0] * sp[0] + sp[1] * sp[1] * sp[1] + sp[2] * sp[2] * sp[2]) / 3.0;
    double s3 = j2 >= 1e-8 ? -(std::sqrt(27.0) / 2.0) * j3 / std::pow(j2, 1.5) : 0.0;
    s3 = std::clamp(s3, -1.0, 1.0);
    const double eta = 1.0 / std::sqrt(1.0 - crt(6) * s3);
    const double gm = crt(2) * crt(3) * eta;
    if (iecr == 1) {
        // dF/dpc = -gamma m eta (xb/pc)^(m+1) xb; dpc/dl = -A pc tm.
        const double tm = std::min(trace(dg), 0.0);
        h = -gm * std::pow(xb / pc, crt(3) + 1.0) * xb * ecr(2) * pc * tm;
        d(1) = ecr(2);
        d(2) = 0.0;
        d(3) = tm;
        return;
    }
    Tensor x;
    vecmat(x, varh.at(2), 1);
    const double ng = std::sqrt(2.0 / 3.0 * dot(dg, dg));
    double dfg = 0.0, dfx = 0.0;
    procon(dfg, df, dg, 1);
    procon(dfx, df, x, 1);
    const double tdg = trace(dg);
    h = -gm * std::pow(xb / pc, crt(3) + 2.0) * pc * pc * ecr(2) * tdg + 2.0 / 3.0 * ecr(3) * dfg - ng * ecr(4) * dfx;
    d(1) = ecr(2);
    d(2) = 0.0;
    d(3) = tdg;
    d(4) = ecr(3);
    d(5) = ecr(4);
    d(6) = ng;
    put6(d, 7, dg);
    put6(d, 13, x);
}

// Back stress X = VARH(1..6), criteria 25 and 27: dX/dl = (2/3) C DG - D nG X.
void back_stress(int32_t iecr, FView<double> ecr, FView<double> varh, double &h, const Tensor &df, const Tensor &dg,
                 FView<double> d) {
    if (iecr < 1 || iecr > 3) bad_pair("CRITPRAG", iecr);
    Tensor x;
    vecmat(x, varh, 1);
    double dfg = 0.0, dfx = 0.0, gg = 0.0;
    procon(dfg, df, dg, 1);
    procon(dfx, df, x, 1);
    procon(gg, dg, dg, 1);
    const double ng = iecr == 3 ? varh(7) : std::sqrt(2.0 / 3.0 * gg);
    h = 2.0 / 3.0 * ecr(2) * dfg - ng * ecr(3) * dfx;
    put6(d, 1, dg);
    d(7) = ecr(2);
    d(8) = ecr(3);
    d(9) = ng;
    put6(d, 10, x);
}

void friction_hardening(int32_t iecr, FView<double> crt, FView<double> ecr, FView<double> varh, double &h,
                        FView<double> d) {
    if (iecr != 1 && iecr != 2) stop_with_text("ECROUISSAGE INCONNU ICRIT=33");
    h = 0.0;
    d(1) = ecr(2);
    d(2) = varh(1);
    d(3) = std::sin(crt(3) * kPi180);
    if (iecr == 2) d(4) = ecr(3);
}

// Codes 1 to 3 of the H1 laws, with FR = dF/dR, Rp = dR/de and the flow
// slope mpsi.  The rates that divide by p mpsi are 0 where that is 0.
void h1_rate(int32_t iecr, const Tensor &e, double p, double fr, double rp, double mpsi,
             FView<double> varh, double &h, const Tensor &dg, FView<double> d) {
    const double pm = p * mpsi;
    if (iecr == 1) {
        const double w = pm != 0.0 ? 1.0 / pm : 0.0;
        h = -fr * rp * w;
        d(1) = w;
    } else if (iecr == 3) {
        const double nd = dnorm(dg);
        h = -fr * rp * nd;
        d(1) = nd;
    } else if (iecr == 2) {
        const Tensor ed = dev(e);
        put6(d, 1, ed);
        // e = |dev(E)|d moves along the flow by de/dl = (2/3) Ed:DG / e,
        // whatever the flow rule: this is (2/3) (Ed:Nq)/(p Mpsi e) only
        // for a deviatoric flow Nq/(p Mpsi), which potential 35 gives with
        // the slope without the Lode term; criterion 36 holds the Lode term
        // in Mpsi, so that form would not be the rate of F along the flow.
        const double ev = varh(1);
        if (ev < 1e-10) {
            h = -fr * rp * dnorm(dg);
        } else {
            double en = 0.0;
            procon(en, ed, dg, 1);
            h = -2.0 / 3.0 * fr * rp * en / ev;
        }
    }
}

void h1(int32_t icrit, int32_t iecr, const Tensor &e, const Tensor &sig, FView<double> crt, FView<double> pot,
        FView<double> ecr, FView<double> varh, double &h, const Tensor &dg, FView<double> d) {
    const double deg = std::atan(1.0) / 45.0;
    const double p = -trace(sig) / 3.0, sc = std::sin(pot(2) * deg);
    double mpsi = 0.0, fr = 0.0, r = 0.0, rp = 0.0;
    const double ev = varh(1);
    if (icrit == 40) {
        const double s3 = lode_det(sig, 1.0, 0.9999998807907104);
        mpsi = 6.0 * sc / (3.0 - s3 * sc);
        fr = -(crt(2) + p) * varh(2);
        r = 1.0 + varh(3) * ev / (ecr(2) + ev);
        rp = (varh(3) + 1.0 - r) / (ecr(2) + ev);
    } else {
        const double s3 = icrit == 36 ? lode_det(sig, 0.9999999999, 1.0) : 1.0;
        const double s0 = std::sin(crt(3) * deg);
        mpsi = 6.0 * sc / (3.0 - s3 * sc);
        const double mphi = 6.0 * s0 / (3.0 - s3 * s0);
        fr = -mphi * (crt(2) + p);
        r = 1.0 + ecr(2) * ev / (ecr(3) + ev);
        rp = (ecr(2) + 1.0 - r) / (ecr(3) + ev);
    }
    h1_rate(iecr, e, p, fr, rp, mpsi, varh, h, dg, d);
}

void h1_final(int32_t iecr, const Tensor &sig, FView<double> crt, FView<double> pot, FView<double> ecr,
              FView<double> varh, double &h, const Tensor &dg, FView<double> d) {
    const double deg = std::atan(1.0) / 45.0;
    const double p = -trace(sig) / 3.0, nd = dnorm(dg);
    const double s3 = lode_trace(dev(sig));
    const double su = std::sin(ecr(3) * deg), sc = std::sin(pot(2) * deg);
    const double s0 = 3.0 * varh(3) / (varh(3) + 6.0);
    const double rf = 6.0 * su / (3.0 - s3 * su);
    // The update sets R = R0 + (Rf - R0) e/(e + b) with the Rf of this
    // stress (d(2)), so dR/de = (Rf - R0) b/(b + e)^2 with that Rf, not
    // with the Rf stored at the last update; -dF/dR = p + pc.
    if (iecr == 1) h = 0.0;
    if (iecr == 3) h = (rf - varh(3)) * ecr(2) / ((ecr(2) + varh(1)) * (ecr(2) + varh(1))) * (crt(2) + p) * nd;
    d(1) = nd;
    d(2) = rf;
    d(3) = ecr(2);
    d(4) = 6.0 * sc / (3.0 - s3 * sc);
    d(5) = varh(3);
    d(6) = 6.0 * s0 / (3.0 - s3 * s0);
}

void h2(int32_t iecr, const Tensor &sig, FView<double> crt, FView<double> ecr, FView<double> varh, double &h,
        const Tensor &dg, FView<double> d) {
    if (iecr != 3) return;
    const double deg = std::atan(1.0) / 45.0;
    const double r0 = crt(2) == 0.0 ? 9.99999993922529e-9 : crt(2);
    const double phi = crt(4) * deg, c0 = crt(3) / std::tan(phi);
    Tensor a;
    vecmat(a, varh, 1);
    Tensor st = sig;
    for (int32_t i = 1; i <= 3; ++i) st(i, i) -= c0;
    double tx = 0.0;
    procon(tx, st, a, 1);
    Tensor sl;
    for (int32_t k = 1; k <= 9; ++k) sl(k) = st(k) - tx / 3.0 * a(k);
    const double ql = std::sqrt(1.5 * dot(sl, sl));
    const double s3l = lode_trace(sl);
    const double sr = 3.0 * r0 / (r0 + 6.0), mt = 6.0 * sr / (3.0 - s3l * sr);
    // NA = dF/dA of F = ql + (tx/3) Mt, Mt of the Lode term S3l of Sl:
    // (Mt/3) St - (tx/(2 ql)) Sl at fixed Mt (on the sphere A:A = 3, where
    // Sl:A = 0), plus (tx/3) dMt/dS3l dS3l/dA.  Without that last term H
    // is not the rate of F along the update and the return does not land
    // on the surface.  dS3l/dSl = -(3 sqrt3/2)(Sl^2/J2^1.5 - 1.5 J3 Sl/J2^2.5)
    // and dSl/dA [B] = -(St:B/3) A - (tx/3) B; no term where S3l is held at
    // +-1 or is 0 at a zero Sl.
    Tensor na;
    // At ql = 0 (St along A) the term tx/(2 ql) Sl has no direction; HA is
    // then 0, and so is its part of H: it is dropped.
    const double along = ql > 0.0 ? tx / (2.0 * ql) : 0.0;
    for (int32_t k = 1; k <= 9; ++k) na(k) = mt / 3.0 * st(k) - along * sl(k);
    const double j2l = dot(sl, sl) / 2.0;
    if (std::sqrt(j2l) > 1e-10 && std::fabs(s3l) < 1.0) {
        Tensor sl2;
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j)
                for (int32_t m = 1; m <= 3; ++m) sl2(i, j) += sl(i, m) * sl(m, j);
        const double j3l = trace(cube(sl)) / 3.0;
        Tensor g3;
        for (int32_t k = 1; k <= 9; ++k)
            g3(k) = -1.5 * kRoot3 * (sl2(k) / std::pow(j2l, 1.5) - 1.5 * j3l * sl(k) / std::pow(j2l, 2.5));
        const double ga = dot(g3, a);
        const double dmt = 6.0 * sr * sr / ((3.0 - s3l * sr) * (3.0 - s3l * sr));
        for (int32_t k = 1; k <= 9; ++k) na(k) += tx / 3.0 * dmt * (-ga / 3.0 * st(k) - tx / 3.0 * g3(k));
    }
    const double sm = trace(sig) / 3.0;
    const Tensor s = dev(sig);
    double fr = 1.0;
    if (sm < -1e-10) {
        const double s3 = lode_trace(s), sp = std::sin(phi);
        fr = kRoot3 * std::sqrt(dot(s, s) / 2.0) / ((c0 - sm) * 6.0 * sp / (3.0 - s3 * sp));
        if (fr > 1.0) fr = 1.0;
    }
    const double sg = dot(s, sl) >= 0.0 ? 1.0 : -1.0;
    const Tensor ha = scaled(sl, -ecr(2) * (1.0 - fr * sg));
    h = -dot(na, ha);
    put6(d, 1, ha);
    d(7) = dnorm(dg);
}

} // namespace

void h000(const Tensor &e, const Tensor &sig, FView<double> crt, FView<double> pot, FView<double> ecr,
          FView<double> varh, double &h, const Tensor &df, Tensor &dg, FView<double> d, double x, double y, double z,
          int32_t inat) {
    const int32_t iecr = code_of(ecr);
    if (iecr == 0) {
        h = 0.0;
        return;
    }
    const int32_t icrit = code_of(crt);
    switch (icrit) {
    case 2: von_mises(iecr, ecr, varh, h, dg, d); break;
    case 5: drucker_prager(iecr, sig, e, crt, ecr, varh, h, dg, d); break;
    case 6: cam_clay(iecr, e, sig, crt, ecr, varh, h, df, dg, d, x, y, z, inat); break;
    case 8:
        if (iecr != 1) bad_pair("CRITVERV", iecr);
        h = trace(dg);
        break;
    case 9:
        if (iecr != 1) bad_pair("CRITVERD", iecr);
        h = trace(df);
        break;
    case 19: egg_cam_clay(iecr, sig, crt, ecr, varh, h, df, dg, d); break;
    case 24: hiss(iecr, e, sig, crt, ecr, varh, h, d, inat); break;
    case 25:
    case 27: back_stress(iecr, ecr, varh, h, df, dg, d); break;
    case 26: s_clay(iecr, e, sig, crt, ecr, varh, h, d, inat); break;
    case 30: modified_hiss(iecr, sig, crt, ecr, varh, h, df, dg, d); break;
    case 33: friction_hardening(iecr, crt, ecr, varh, h, d); break;
    case 34:
    case 36:
    case 40: h1(icrit, iecr, e, sig, crt, pot, ecr, varh, h, dg, d); break;
    case 38: h2(iecr, sig, crt, ecr, varh, h, dg, d); break;
    case 41: h1_final(iecr, sig, crt, pot, ecr, varh, h, dg, d); break;
    default: break; // no hardening law: h and d as given
    }
}

} // namespace voran
