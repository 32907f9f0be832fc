// Toolbox criteria and potentials written on the stress invariants: von
// Mises and Drucker-Prager with their kinematic variants (2, 5, 25, 27),
// modified Cam-Clay (6), the parabolic criterion (7), Vermeer's three
// mechanisms (8, 9, 10), egg-shaped Cam-Clay (19), HiSS (24), modified HiSS
// (30) and S-Clay1 (26).
//
// Stresses are 3 x 3 tensors, tension positive: sm the mean stress, p = -sm,
// s the deviator, J2 = s:s/2, q = sqrt(3 J2), I1 = 3 sm; stresses in the
// units of the data, angles in radians (phicv of potvr3 in degrees).
#include "laws/toolbox/yield_functions.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

namespace {

constexpr double kDegree = 0.017453292519943295;

Tensor unit() {
    Tensor t;
    for (int32_t i = 1; i <= 3; ++i) t(i, i) = 1.0;
    return t;
}

// a s + b I.
Tensor combined(double a, const Tensor &s, double b) {
    Tensor t;
    for (int32_t k = 1; k <= 9; ++k) t(k) = a * s(k);
    for (int32_t i = 1; i <= 3; ++i) t(i, i) += b;
    return t;
}

Tensor product(const Tensor &a, const Tensor &b) {
    Tensor c;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) {
            double v = 0.0;
            for (int32_t k = 1; k <= 3; ++k) v += a(i, k) * b(k, j);
            c(i, j) = v;
        }
    return c;
}

// J2 and J3 of a deviator from its principal values.
void deviator_invariants(const Tensor &s, double &j2, double &j3) {
    std::array<double, 3> v{};
    Tensor d1, d2, d3;
    dersig(s, v, d1, d2, d3, 0);
    j2 = (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) / 2.0;
    j3 = (v[0] * v[0] * v[0] + v[1] * v[1] * v[1] + v[2] * v[2] * v[2]) / 3.0;
}

} // namespace

void potdrp(double k, double phi, const Tensor &sig, Tensor &df, double &f, int32_t mode) {
    double rj2 = 0.0, sm = 0.0, i2 = 0.0, i3 = 0.0;
    invari(rj2, sm, i2, i3, sig);
    const double tp = std::tan(phi);
    const double root = std::sqrt(9.0 + 12.0 * tp * tp);
    const double alpha = tp / root;
    f = rj2 + alpha * 3.0 * sm - 3.0 * k / root;
    if (mode == 0) return;
    if (rj2 > 1e-9) {
        Tensor s;
        deviat(s, sig);
        df = combined(1.0 / (2.0 * rj2), s, alpha);
    } else {
        df = unit();
    }
}

void potccm(double m, double pc, const Tensor &sig, Tensor &df, double &f, double &pout, double &qout, int32_t mode) {
    double rj2 = 0.0, sm = 0.0, i2 = 0.0, i3 = 0.0;
    invari(rj2, sm, i2, i3, sig);
    const double p = -sm, q = std::sqrt(3.0) * rj2;
    pout = p;
    qout = q;
    f = q * q + m * m * p * (p - pc);
    if (mode == 0) return;
    Tensor s;
    deviat(s, sig);
    df = combined(3.0, s, -m * m * (2.0 * p - pc) / 3.0);
}

void potpar(double rc, double rt, const Tensor &sig, Tensor &df, double &f, int32_t mode) {
    double rj2 = 0.0, sm = 0.0, i2 = 0.0, i3 = 0.0;
    invari(rj2, sm, i2, i3, sig);
    f = rj2 * rj2 + (rc - rt) * sm - rc * rt / 3.0;
    if (mode == 0) return;
    Tensor s;
    deviat(s, sig);
    df = combined(1.0, s, (rc - rt) / 3.0);
}

void potvr1(double a, double b, double p0, double epsc, const Tensor &sig, Tensor &df, double &f, int32_t mode) {
    // F = a (e/P0)^b - EPSC, e = sqrt((s1^2 + s2^2 + s3^2)/3) = |sig|/sqrt 3.
    std::array<double, 3> sp{};
    Tensor d1, d2, d3;
    dersig(sig, sp, d1, d2, d3, 1);
    const double e = std::sqrt((sp[0] * sp[0] + sp[1] * sp[1] + sp[2] * sp[2]) / 3.0);
    f = a * std::pow(e / p0, b) - epsc;
    if (mode == 0) return;
    if (e <= 0.0) {
        // At zero stress the function is flat for b > 1; else it has no
        // gradient there and the volumetric direction is taken.
        df = b > 1.0 ? Tensor{} : unit();
        return;
    }
    // de/dsig = (s1 DS1 + s2 DS2 + s3 DS3) / (3 e).
    const double c = a * b * std::pow(e / p0, b - 1.0) / (3.0 * e * p0);
    for (int32_t k = 1; k <= 9; ++k) df(k) = c * (sp[0] * d1(k) + sp[1] * d2(k) + sp[2] * d3(k));
}

void potvr2(double a, const Tensor &sig, Tensor &df, double &f, int32_t mode) {
    // I2, I3 of the stress itself.
    double rj2 = 0.0, sm = 0.0, i2 = 0.0, i3 = 0.0;
    invari(rj2, sm, i2, i3, sig);
    f = -3.0 * sm * i2 - a * i3;
    if (mode == 0) return;
    df = combined(0.0, sig, -i2);
}

void potvr3(double phicv, const Tensor &sig, Tensor &df, double &f, int32_t mode) {
    // Rowe dilatancy: sin phi_m = 3 q / (6 p + q), sin psi_m from phi_cv.
    double rj2 = 0.0, sm = 0.0, i2 = 0.0, i3 = 0.0;
    invari(rj2, sm, i2, i3, sig);
    const double p = -sm, q = std::sqrt(3.0) * rj2;
    const double sphim = q == 0.0 ? 0.0 : 3.0 * q / (6.0 * p + q);
    const double sphicv = std::sin(phicv * kDegree);
    const double spsim = (sphim - sphicv) / (1.0 - sphim * sphicv);
    f = 2.0 / std::sqrt(3.0) * rj2 - 4.0 / 3.0 * p * spsim;
    if (mode == 0) return;
    if (rj2 <= 1e-10) {
        // No deviatoric direction on the hydrostatic axis.
        df = unit();
        return;
    }
    Tensor s;
    deviat(s, sig);
    df = combined(std::sqrt(3.0) / (2.0 * rj2), s, 4.0 / 3.0 * spsim);
}

void potecc(double m, double pc, double dp, double alpha, const Tensor &sig, Tensor &df, double &f, double &pout,
            double &qout, int32_t mode) {
    // Two ellipses joined at Pcs: the dense side (p < Pcs) through -DP, the
    // loose side through pc.
    double rj2 = 0.0, sm = 0.0, i2 = 0.0, i3 = 0.0;
    invari(rj2, sm, i2, i3, sig);
    const double p = -sm, q = std::sqrt(3.0) * rj2;
    pout = p;
    qout = q;
    const double pcs = (pc - alpha * dp) / (1.0 + alpha);
    if (p < pcs)
        f = q * q + m * m * (p + dp) * (p - 2.0 * pcs - dp);
    else
        f = q * q + m * m * (p + pc - 2.0 * pcs) * (p - pc);
    if (mode == 0) return;
    Tensor s;
    deviat(s, sig);
    df = combined(3.0, s, -2.0 * m * m * (p - pcs) / 3.0);
}

void pothis(double alpha, double gamma, double beta, double n, double r, double pa, int32_t /*code*/, const Tensor &sig,
            Tensor &df, double &f, int32_t mode) {
    Tensor s;
    deviat(s, sig);
    double j2 = 0.0, j3 = 0.0;
    deviator_invariants(s, j2, j3);
    double sl = 0.0; // S = -(3 sqrt3/2) J3 / J2^(3/2)
    if (j2 >= 1e-8) sl = std::clamp(-1.5 * std::sqrt(3.0) * j3 / std::pow(j2, 1.5), -1.0, 1.0);
    const double i1 = sig(1, 1) + sig(2, 2) + sig(3, 3);
    const double x = (3.0 * r - i1) / pa;
    const double root = std::sqrt(1.0 - beta * sl);
    double t = 0.0, u = 0.0;
    if (x < 1e-8) {
        f = j2 / (pa * pa);
    } else {
        t = (gamma * x * x - alpha * std::pow(x, n)) / root;
        f = j2 / (pa * pa) - t;
        u = -(2.0 * gamma * x - n * alpha * std::pow(x, n - 1.0)) / (pa * root);
    }
    if (mode == 0) return;
    double v = 0.0, w = 0.0;
    if (j2 >= 1e-8) {
        v = 0.75 * beta * t * sl / ((1.0 - beta * sl) * j2) + 1.0 / (pa * pa);
        w = -0.75 * std::sqrt(3.0) * beta * t / ((1.0 - beta * sl) * std::pow(j2, 1.5));
    }
    const Tensor ss = product(s, s);
    for (int32_t k = 1; k <= 9; ++k) df(k) = v * s(k) - w * ss(k);
    for (int32_t i = 1; i <= 3; ++i) df(i, i) += w * 2.0 / 3.0 * j2 - u;
}

void pothi2(double gamma, double m, double pc, double r, double beta, int32_t /*code*/, const Tensor &sig, Tensor &df,
            double &f, int32_t mode) {
    Tensor s;
    deviat(s, sig);
    double j2 = 0.0, j3 = 0.0;
    deviator_invariants(s, j2, j3);
    double sl = 0.0;
    if (j2 > 1e-8) sl = std::clamp(-1.5 * std::sqrt(3.0) * j3 / std::pow(j2, 1.5), -1.0, 1.0);
    // P: the pressure shifted by the tensile strength R.
    const double sm = (sig(1, 1) + sig(2, 2) + sig(3, 3)) / 3.0;
    const double p = r - sm;
    double o = 0.0, t = 0.0;
    if (p >= 1e-8 && pc >= 1e-8) {
        o = std::pow(p / pc, m);
        t = gamma * p * p * (1.0 - o);
    }
    const double eta = 1.0 / std::sqrt(1.0 - beta * sl);
    f = j2 - t * eta;
    if (mode == 0) return;
    const double g = p >= 1e-8 ? eta / 3.0 * gamma * p * (2.0 - (2.0 + m) * o) : -1.0;
    double i = 0.0, h = 0.0;
    if (j2 >= 1e-8) {
        i = 0.75 * beta * eta * eta * eta * sl / j2;
        h = 0.75 * std::sqrt(3.0) * beta * eta * eta * eta / std::pow(j2, 1.5);
    }
    // -t d(eta)/dsig = t (I s + H dev(s s)): eta = (1 - beta S)^(-1/2) and
    // dS/dsig = -(3/2)(S/J2) s - (3 sqrt3/2) dev(s s)/J2^(3/2).
    Tensor ss = product(s, s), dss;
    deviat(dss, ss);
    for (int32_t k = 1; k <= 9; ++k) df(k) = (1.0 + i * t) * s(k) + h * t * dss(k);
    for (int32_t q = 1; q <= 3; ++q) df(q, q) += g;
}

void potkar(double m, double /*spare1*/, double /*spare2*/, FView<double> varh, int32_t /*code*/, const Tensor &sig,
            Tensor &df, double &f, int32_t mode) {
    const double pm = varh(1);
    Tensor alpha;
    vecmat(alpha, varh.at(2), 1);
    Tensor s;
    deviat(s, sig);
    const double p = -(sig(1, 1) + sig(2, 2) + sig(3, 3)) / 3.0;
    Tensor a;
    for (int32_t k = 1; k <= 9; ++k) a(k) = s(k) - p * alpha(k);
    double aa = 0.0, alal = 0.0, als = 0.0;
    procon(aa, a, a, 1);
    procon(alal, alpha, alpha, 1);
    procon(als, alpha, s, 1);
    f = 1.5 * aa - (m * m - 1.5 * alal) * (pm - p) * p;
    if (mode == 0) return;
    for (int32_t k = 1; k <= 9; ++k) df(k) = 3.0 * a(k);
    for (int32_t i = 1; i <= 3; ++i) df(i, i) += als + (pm - 2.0 * p) * m * m / 3.0 - 0.5 * pm * alal;
}

} // namespace voran
