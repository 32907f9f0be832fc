// Two toolbox criteria whose deviatoric section is rounded by a function of
// the Lode angle: Menetrey-Willam (16, the Willam-Warnke elliptic function)
// and Bigoni-Piccolroaz (17, a closed convex surface with a cap).
//
// Stresses are 3 x 3 tensors, tension positive: I1 = tr sig, s the deviator,
// rho^2 = s:s, q = sqrt(1.5 rho^2), the Lode angle theta in 0 to pi/3 with
// cos 3theta = (3 sqrt3/2) J3 / J2^(3/2).  C in the stress unit, phi in
// radians; gamma and n of code 17 without unit.
#include "laws/toolbox/yield_functions.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

namespace {

constexpr double kPi = 3.14159265358979323846;

double willam_warnke(double theta, double e) {
    const double c = std::cos(theta);
    const double a = 4.0 * (1.0 - e * e) * c * c;
    return (a + (2.0 * e - 1.0) * (2.0 * e - 1.0)) /
           (2.0 * (1.0 - e * e) * c + (2.0 * e - 1.0) * std::sqrt(a + 5.0 * e * e - 4.0 * e));
}

double bigoni_piccolroaz(double theta, double beta, double gamma) {
    return std::cos(beta - std::acos(gamma * std::cos(3.0 * theta)) / 3.0);
}

} // namespace

void bigoni(const Tensor &sig, double &i1, double &rho2, double &c3, double &theta, Tensor &s, Tensor &dth,
            Tensor &devss, int32_t mode) {
    std::array<double, 3> sp{};
    Tensor d1, d2, d3;
    dersig(sig, sp, d1, d2, d3, 0);
    i1 = sp[0] + sp[1] + sp[2];
    rho2 = 0.0;
    c3 = 0.0;
    for (const double v : sp) {
        const double d = v - i1 / 3.0;
        rho2 += d * d;
        c3 += d * d * d;
    }
    double x = 0.0;
    if (rho2 == 0.0) {
        theta = kPi / 4.0;
    } else {
        x = std::clamp(std::sqrt(3.0) * c3 / (2.0 * std::pow(rho2 / 2.0, 1.5)), -1.0, 1.0);
        theta = std::acos(x) / 3.0;
    }
    if (mode == 0) return;
    deviat(s, sig);
    Tensor ss;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) {
            double v = 0.0;
            for (int32_t k = 1; k <= 3; ++k) v += s(i, k) * s(k, j);
            ss(i, j) = v;
        }
    devss = ss;
    for (int32_t i = 1; i <= 3; ++i) devss(i, i) -= rho2 / 3.0;
    dth = Tensor{};
    // dtheta = -(9 / (2 q^3 sin 3theta)) (dev(s s) - (x q / 3) s).  On the
    // meridians (sin 3theta = 0, within the rounding of x) and on the
    // hydrostatic axis the shape functions are flat in theta: no term.
    const double q = std::sqrt(1.5 * rho2);
    if (rho2 == 0.0 || 1.0 - std::abs(x) <= 1e-10) return;
    const double c = -9.0 / (2.0 * q * q * q * std::sin(3.0 * theta));
    for (int32_t k = 1; k <= 9; ++k) dth(k) = c * (devss(k) - x * q / 3.0 * s(k));
}

void fnrmw(double &r, double &rp, double theta, double e) {
    r = willam_warnke(theta, e);
    rp = (willam_warnke(theta + 0.001, e) - r) / 0.001;
}

void fngbp(double &g, double &gp, double theta, double beta, double gamma) {
    g = bigoni_piccolroaz(theta, beta, gamma);
    gp = (bigoni_piccolroaz(theta + 1e-5, beta, gamma) - g) / 1e-5;
}

void potmw(double c, double phi, const Tensor &sig, Tensor &df, double &f, int32_t mode) {
    double i1 = 0.0, rho2 = 0.0, c3 = 0.0, theta = 0.0;
    Tensor s, dth, devss;
    bigoni(sig, i1, rho2, c3, theta, s, dth, devss, mode);
    const double rho = std::sqrt(rho2);
    const double sphi = std::sin(phi);
    const double e = (3.0 - sphi) / (3.0 + sphi);
    double r = 0.0, rp = 0.0;
    fnrmw(r, rp, theta, e);
    const double b = (3.0 - sphi) / (std::sqrt(24.0) * std::cos(phi));
    const double tp = std::tan(phi);
    f = b * rho * r + tp / 3.0 * i1 - c;
    if (mode == 0) return;
    df = Tensor{};
    if (rho <= 1e-10) {
        // The apex of the cone: the volumetric direction.
        for (int32_t i = 1; i <= 3; ++i) df(i, i) = 1.0;
        return;
    }
    for (int32_t k = 1; k <= 9; ++k) df(k) = b * r / rho * s(k) + b * rho * rp * dth(k);
    for (int32_t i = 1; i <= 3; ++i) df(i, i) += tp / 3.0;
}

void potbp(double c, double phi, double gamma, double n, const Tensor &sig, Tensor &df, double &f, int32_t mode) {
    double i1 = 0.0, rho2 = 0.0, c3 = 0.0, theta = 0.0;
    Tensor s, dth, devss;
    bigoni(sig, i1, rho2, c3, theta, s, dth, devss, mode);
    const double q = std::sqrt(1.5 * rho2);
    const double sphi = std::sin(phi);
    const double fc = 2.0 * c * std::cos(phi) / (1.0 - sphi);
    const double r = (1.0 + sphi) / (1.0 - sphi);
    const double beta = std::atan(std::sqrt(3.0) / (2.0 * r + 1.0));
    const double cb = std::cos(beta), cb3 = std::cos(beta - kPi / 3.0);
    const double k = fc * (cb + cb3) / (3.0 * (r * cb3 - cb));
    const double m = 3.0 * (r * cb3 - cb) / (std::sqrt(2.0) * (r + 1.0));
    const double pc = n * fc;
    const double rb = (k - i1 / 3.0) / (pc + k);
    const double kn = std::trunc(n);
    double g = 0.0, gp = 0.0;
    fngbp(g, gp, theta, beta, gamma);
    // Within the surface's pressure range, w = sqrt(2 rb (rb - rb^k)); beyond
    // the tensile apex the cone goes on, w = sqrt2 rb; beyond the cap the
    // surface closes with F = G q + M Pc sqrt(2 rb (rb^k - rb)) > 0.
    // dF/drb = -M Pc dw/drb (signs of the branches in dw), drb/dsig = -I/(3(Pc + K)).
    double w = 0.0, dwdr = 0.0;
    if (rb < 0.0) {
        f = g * q - std::sqrt(2.0) * m * pc * rb;
        dwdr = std::sqrt(2.0);
    } else {
        const double h = 2.0 * rb * (rb - std::pow(rb, kn));
        w = std::sqrt(std::abs(h));
        const double slope = 2.0 * rb - (kn + 1.0) * std::pow(rb, kn); // dh/drb / 2
        if (rb <= 1.0) {
            f = g * q - m * pc * w;
            dwdr = w > 0.0 ? slope / w : (rb < 0.5 ? std::sqrt(2.0) : -std::sqrt(2.0));
        } else {
            f = g * q + m * pc * w;
            dwdr = w > 0.0 ? slope / w : -std::sqrt(2.0);
        }
    }
    if (mode == 0) return;
    const double d = m * pc * dwdr / (3.0 * (pc + k));
    df = Tensor{};
    if (q > 1e-10)
        for (int32_t j = 1; j <= 9; ++j) df(j) = 1.5 * g / q * s(j) + q * gp * dth(j);
    for (int32_t i = 1; i <= 3; ++i) df(i, i) += d;
}

} // namespace voran
