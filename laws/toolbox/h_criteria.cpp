// The criteria of the H1 model (34, 36, 40, 41: a friction line
// q = M R (p + pc) with a hardening factor R, the slope M with or without
// the Lode angle), their flow rules given by the partial derivatives of a
// potential (35, 37), the H2 surface with a rotational-hardening tensor
// alpha (38) and the matching Shahrour potential (39).
//
// Stresses are 3 x 3 tensors, tension positive; p = -sm, q = sqrt(3 J2), s
// the deviator; sin 3theta = -(3 sqrt3/2) J3 / J2^(3/2), 1 on the
// compression meridian; M(phi, theta) = 6 sin phi / (3 - sin phi sin 3theta).
// Angles in radians, except the angle of poth1 (degrees).
#include "laws/toolbox/yield_functions.hpp"

#include "kernel/fortio/listio.hpp"

#include <cmath>
#include <string>

namespace voran {

namespace {

constexpr double kDegree = 0.017453292519943295;

Tensor unit() {
    Tensor t;
    for (int32_t i = 1; i <= 3; ++i) t(i, i) = 1.0;
    return t;
}

// sin 3theta of a tensor a (its own J2 = a:a/2 and J3 = tr(a a a)/3), held
// within -1 and 1, and 0 when sqrt(J2) <= 1e-10.
double sin3theta(const Tensor &a) {
    double aa = 0.0, j3 = 0.0;
    for (int32_t k = 1; k <= 9; ++k) aa += a(k) * a(k);
    const double j2 = aa / 2.0;
    if (std::sqrt(j2) <= 1e-10) return 0.0;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j)
            for (int32_t k = 1; k <= 3; ++k) j3 += a(i, j) * a(j, k) * a(k, i);
    j3 /= 3.0;
    double x = -1.5 * std::sqrt(3.0) * j3 / std::pow(j2, 1.5);
    if (x > 0.9999999999) x = 1.0;
    if (x < -0.9999999999) x = -1.0;
    return x;
}

double slope(double phi, double s3t) { return 6.0 * std::sin(phi) / (3.0 - std::sin(phi) * s3t); }

struct PQ {
    double p, q, rj2;
    Tensor s;
};

PQ pq_of(const Tensor &sig) {
    PQ r{};
    double sm = 0.0, i2 = 0.0, i3 = 0.0;
    invari(r.rj2, sm, i2, i3, sig);
    r.p = -sm;
    r.q = std::sqrt(3.0) * r.rj2;
    deviat(r.s, sig);
    return r;
}

// a (3 s / (2 q)) + b I: dq/dsig = 3 s / (2 q), dp/dsig = -I/3.
Tensor pq_gradient(const PQ &v, double dq, double dp) {
    Tensor t;
    for (int32_t k = 1; k <= 9; ++k) t(k) = dq * 1.5 * v.s(k) / v.q;
    for (int32_t i = 1; i <= 3; ++i) t(i, i) -= dp / 3.0;
    return t;
}

// The line F = q - k (p + pc) and its gradient; the unit tensor on the
// hydrostatic axis, where the cone has no normal.
void friction_line(const PQ &v, double k, double pc, Tensor &df, double &f, int32_t mode) {
    f = v.q - k * (v.p + pc);
    if (mode == 0) return;
    df = v.q <= 1e-10 ? unit() : pq_gradient(v, 1.0, -k);
}

// The H2 and Shahrour variables: sig* = sig - (C / tan phi) I,
// pl = -(sig*:alpha)/3, sl = sig* + pl alpha, ql = sqrt(1.5 sl:sl).
struct Rotated {
    double pl, ql;
    Tensor sl;
};

Rotated rotated(double c, double phi, const Tensor &alpha, const Tensor &sig) {
    Rotated r{};
    Tensor shifted = sig;
    for (int32_t i = 1; i <= 3; ++i) shifted(i, i) -= c / std::tan(phi);
    double sa = 0.0;
    procon(sa, shifted, alpha, 1);
    r.pl = -sa / 3.0;
    for (int32_t k = 1; k <= 9; ++k) r.sl(k) = shifted(k) + r.pl * alpha(k);
    double ss = 0.0;
    procon(ss, r.sl, r.sl, 1);
    r.ql = std::sqrt(1.5 * ss);
    return r;
}

} // namespace

void potdpsh(double pc, double phi0, double r, const Tensor &sig, Tensor &df, double &f, double &pout, double &qout,
             int32_t mode) {
    const PQ v = pq_of(sig);
    pout = v.p;
    qout = v.q;
    friction_line(v, slope(phi0, 1.0) * r, pc, df, f, mode);
}

void potsh(double phic, double alpha0, double epsd, const Tensor &sig, Tensor &df, double & /*f*/, double &pout,
           double &qout, int32_t mode) {
    if (mode == 0) {
        lwrite(6, std::string("LOI D'ÉCOULEMENT"));
        return;
    }
    const PQ v = pq_of(sig);
    pout = v.p;
    qout = v.q;
    // dg/dq = Gd = 1/(Mc p), dg/dp = Gv = exp(-alpha0 eps_d)(Mc - q/p)/(Mc p):
    // no direction on the hydrostatic axis nor at a pressure that is not
    // positive, where the volumetric direction is taken.
    if (v.q <= 1e-10 || v.p <= 0.0) {
        df = unit();
        return;
    }
    const double mc = slope(phic, 1.0);
    const double gd = 1.0 / (mc * v.p);
    const double gv = std::exp(-alpha0 * epsd) * (mc - v.q / v.p) / (mc * v.p);
    df = pq_gradient(v, gd, gv);
}

void potdpsh1(double pc, double phi0, double r, const Tensor &sig, Tensor &df, double &f, double &pout, double &qout,
              int32_t mode) {
    const PQ v = pq_of(sig);
    pout = v.p;
    qout = v.q;
    // The slope follows the Lode angle; the gradient holds it fixed.
    const double m = slope(phi0, sin3theta(v.s));
    f = v.q - m * r * (v.p + pc);
    if (mode == 0) return;
    df = v.rj2 > 1e-10 ? pq_gradient(v, 1.0, -m * r) : unit();
}

void potsh1(double &mc, double phic, double alpha0, double pc, double epsd, const Tensor &sig, Tensor &df,
            double & /*f*/, double &pout, double &qout, int32_t mode) {
    if (mode == 0) {
        lwrite(6, std::string("LOI D'ECOULEMENT"));
        return;
    }
    const PQ v = pq_of(sig);
    pout = v.p;
    qout = v.q;
    if (mc == 1.0) mc = slope(phic, sin3theta(v.s));
    if (v.q <= 1e-10) {
        df = unit();
        return;
    }
    const double gd = (v.p + pc) / mc;
    const double gv = std::exp(-alpha0 * epsd) * (mc * (v.p + pc) - v.q) / mc;
    df = pq_gradient(v, gd, gv);
}

void poth2(double r0, double c, double phi, const Tensor &alpha, const Tensor &sig, Tensor &df, double &f,
           int32_t /*mode*/) {
    if (r0 == 0.0) r0 = 1e-8;
    const double b = 3.0 * r0 / (r0 + 6.0);
    const Rotated v = rotated(c, phi, alpha, sig);
    const double m = 6.0 * b / (3.0 - b * sin3theta(v.sl));
    f = v.ql - v.pl * m;
    if (v.ql <= 1e-10) {
        df = alpha;
        return;
    }
    for (int32_t k = 1; k <= 9; ++k) df(k) = m / 3.0 * alpha(k) + 1.5 / v.ql * v.sl(k);
}

void potshh2(double psi, double alpha0, double c, double phi, const Tensor &alpha, double epsd, const Tensor &sig,
             Tensor &df, double & /*f*/, int32_t mode) {
    if (mode == 0) {
        lwrite(6, std::string("POTENTIEL DEFINI PAR SES DERIVEES PARTIELLES"));
        return;
    }
    const Rotated v = rotated(c, phi, alpha, sig);
    if (v.ql <= 1e-10) {
        df = alpha;
        return;
    }
    const double mp = slope(psi, sin3theta(v.sl));
    const double e = std::exp(-alpha0 * epsd);
    const double s = (v.pl * mp - v.ql) * e;
    const double u = s / (3.0 * mp);
    const double trsl = v.sl(1, 1) + v.sl(2, 2) + v.sl(3, 3);
    const double tra = alpha(1, 1) + alpha(2, 2) + alpha(3, 3);
    const double w = trsl * v.pl / (2.0 * mp * v.ql);
    const double g = 3.0 * e * v.pl * trsl / (2.0 * mp * v.ql) - tra * s / (3.0 * mp);
    for (int32_t k = 1; k <= 9; ++k) df(k) = 1.5 * v.pl / (v.ql * mp) * v.sl(k) - u * alpha(k);
    for (int32_t i = 1; i <= 3; ++i) df(i, i) += u * tra / 3.0 + g / 3.0 - w;
}

void potdpsh12(double pc, double m, double r, const Tensor &sig, Tensor &df, double &f, double &pout, double &qout,
               int32_t mode) {
    const PQ v = pq_of(sig);
    pout = v.p;
    qout = v.q;
    friction_line(v, m * r, pc, df, f, mode);
}

void poth1(double pc, double &r, double /*spare*/, double angle, const Tensor &sig, Tensor &df, double &f, double &pout,
           double &qout, int32_t mode) {
    const PQ v = pq_of(sig);
    pout = v.p;
    qout = v.q;
    if (r == 1.0) r = slope(angle * kDegree, sin3theta(v.s));
    friction_line(v, r, pc, df, f, mode);
}

} // namespace voran
