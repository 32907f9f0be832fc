// Kernel types 11 and 16: time-harmonic isotropic elastodynamics in the
// plane, time dependence e^(-i omega t) (outgoing waves e^(+ikr), H0 of the
// first kind).
//
//   11  linear elastic medium: RO, YOUNG, POISS
//   16  Zener visco-elastic medium: RO, YOUNG, POISS (relaxed), Kv, Mv, Ki, Mi
//
// INAT 1 plane strain, 3 plane stress (as plane strain with modified
// constants), 4 anti-plane (SH, one component).
//
//   ICAL     computes (real part / imaginary part)
//   1 / 11   traction kernel, row KDLY (in-plane: the normal normalised;
//            anti-plane: the normal as given)
//   2 / 21   displacement kernel, row KDLY
//   3 / 31   free term row C(KDLY, j) of the corner, times the force
//            component of the singular point at the node
//   4 / 41   incident field at the singular points (incident_waves.cpp)
//
// The in-plane kernels read the force components with a stride of 2,
// the anti-plane ones with a stride of 1.  Each kernel splits by the flag of
// its singular point: 1 the whole kernel, 0 the regular part, 2 the static
// (singular) part, 3 the coefficient of the singular function; the regular
// parts are formed from the reduced Hankel functions, never as a difference.
#include "boundary/hankel.hpp"
#include "boundary/kernel_parts.hpp"
#include "boundary/kernels.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "records/boundary.hpp"
#include "records/kernel.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace voran {

using namespace kernel_parts;

namespace {

const Complex I(0.0, 1.0);
constexpr double one_over_pi = 0.3183098861837907;

// The field point on a singular point (flags 0 to 2) or a zero frequency
// (flags 0 and 1) leaves the kernel without a finite value: refused, naming
// the kernel.
void check_distance(double r, const char *routine) {
    if (r == 0.0) stop_with_text(std::string(" DISTANCE NULLE AU POINT SINGULIER (") + routine + ")");
}
void check_argument(Complex z, const char *routine) {
    if (z == Complex(0.0, 0.0)) stop_with_text(std::string(" ARGUMENT NUL DE LA FONCTION DE HANKEL (") + routine + ")");
}

// H0, A, B and D, D2, D3, D4 at one argument.
struct Hankel {
    Complex h0, a, b, d, d2, d3, d4;
    explicit Hankel(Complex z) {
        hankel(z, h0, a, b);
        hanked(z, d, d2, d3, d4);
    }
};

// The distance from singular point s to the field point x and its direction.
struct Ray {
    double r = 0.0, e1 = 0.0, e2 = 0.0;
    Ray(FView<double> s, FView<double> x) {
        const double d1 = x(1) - s(1), d2 = x(2) - s(2);
        r = std::sqrt(d1 * d1 + d2 * d2);
        if (r > 0.0) {
            e1 = d1 / r;
            e2 = d2 / r;
        }
    }
    double e(int32_t j) const { return j == 1 ? e1 : e2; }
};

double delta(int32_t j, int32_t k) { return j == k ? 1.0 : 0.0; }

} // namespace

ElasticWaves elastic_waves(Complex e, Complex nu, double rho, double omega) {
    ElasticWaves w;
    w.mu = e / (2.0 * (1.0 + nu));
    w.lambda = 2.0 * w.mu * nu / (1.0 - 2.0 * nu);
    w.k_s = omega * std::sqrt(rho / w.mu);
    w.s = std::sqrt((0.5 - nu) / (1.0 - nu));
    w.k_p = w.s * w.k_s;
    return w;
}

Complex zener_young(FView<double> vprop, double omega) {
    const double young = vprop(2), poiss = vprop(3);
    // M* = Mr + (Mi - Mr) e / (e + i Mi^2), e = omega V (Mi - Mr).
    const auto zener = [&](double relaxed, double instantaneous, double viscous) {
        const double g = omega * viscous * (instantaneous - relaxed);
        return relaxed + (instantaneous - relaxed) * g / (g + I * instantaneous * instantaneous);
    };
    const Complex mu = zener(young / (2.0 * (1.0 + poiss)), vprop(7), vprop(5));
    const Complex k = zener(young / (3.0 * (1.0 - 2.0 * poiss)), vprop(6), vprop(4));
    return 9.0 * k * mu / (3.0 * k + mu);
}

void tplanc(FView<int32_t> kprop, FView<double> vprop, Complex &e, Complex &nu, int32_t inat, double omega) {
    const double poiss = vprop(3);
    e = kprop(1) == 16 ? zener_young(vprop, omega) : Complex(vprop(2));
    nu = poiss;
    if (inat == 3) {
        e *= (1.0 + 2.0 * poiss) / ((1.0 + poiss) * (1.0 + poiss));
        nu = poiss / (1.0 + poiss);
    }
}

void depy11(FView<double> xs, FView<double> x, Complex *u, FView<double> vprop, Complex e, Complex nu, double omega, FView<double> f, int32_t nps, FView<int32_t> is, int32_t kdly) {
    u[0] = u[1] = 0.0;
    if (kdly < 1 || kdly > 2) return;
    const ElasticWaves w = elastic_waves(e, nu, vprop(1), omega);
    const Complex s = w.s, s2 = s * s;
    const Complex log_coefficient = -(1.0 + s2) / (4.0 * pi * w.mu);
    for (int32_t i = 1; i <= nps; ++i) {
        const int32_t flag = is(i);
        if (flag < 0 || flag > 3) continue;
        const double load = f(kdly + 2 * (i - 1));
        if (flag == 3) {
            u[kdly - 1] += load * log_coefficient;
            continue;
        }
        const Ray ray(xs.at(2 * i - 1), x);
        check_distance(ray.r, "DEPY11");
        if (flag == 2) {
            u[kdly - 1] += load * log_coefficient * std::log(ray.r);
            continue;
        }
        const Complex zs = w.k_s * ray.r, zp = w.k_p * ray.r;
        check_argument(zs, "DEPY11");
        const Hankel hs(zs), hp(zp);
        Complex diagonal, radial;
        if (flag == 1) {
            const Complex dd = (hs.d - s * hp.d) / zs;
            diagonal = (I / (4.0 * w.mu)) * (hs.h0 + dd);
            radial = -(I / (4.0 * w.mu)) * (hs.h0 - s2 * hp.h0 + 2.0 * dd);
        } else {
            const Complex psi1 = hs.a + (hs.d3 - s * hp.d3) / zs;
            const Complex psi2 = I * (1.0 - s2) * one_over_pi + hs.b - s2 * hp.b + 2.0 * (hs.d4 - s * hp.d4) / zs;
            diagonal = (I * psi1 - (std::log(w.k_s) + s2 * std::log(w.k_p)) * one_over_pi) / (4.0 * w.mu);
            radial = -I * psi2 / (4.0 * w.mu);
        }
        for (int32_t j = 1; j <= 2; ++j)
            u[j - 1] += load * (diagonal * delta(j, kdly) + radial * ray.e(kdly) * ray.e(j));
    }
}

void cony11(FView<double> xs, FView<double> x, FView<double> vn, Complex *t, FView<double> vprop, Complex e,
            Complex nu, double omega, FView<double> f, int32_t nps, FView<int32_t> is, int32_t kdly) {
    t[0] = t[1] = 0.0;
    if (kdly < 1 || kdly > 2) return;
    const ElasticWaves w = elastic_waves(e, nu, vprop(1), omega);
    const Complex s = w.s, s2 = s * s;
    const double vnorm = std::sqrt(vn(1) * vn(1) + vn(2) * vn(2));
    const double n[2] = {vn(1) / vnorm, vn(2) / vnorm};
    const int32_t k = kdly;
    for (int32_t i = 1; i <= nps; ++i) {
        const int32_t flag = is(i);
        if (flag < 0 || flag > 3) continue;
        const double load = f(kdly + 2 * (i - 1));
        const Ray ray(xs.at(2 * i - 1), x);
        if (flag != 3) check_distance(ray.r, "CONY11");
        const double r = ray.r;
        const double drdn = ray.e1 * n[0] + ray.e2 * n[1];
        if (flag >= 2) {
            // The plane-strain Kelvin traction with the complex nu; flag 3
            // without its 1 / r.
            const double scale = flag == 3 ? pi : pi * r;
            for (int32_t j = 1; j <= 2; ++j) {
                const Complex ts = -(drdn * (1.0 - s2) * ray.e(k) * ray.e(j) +
                                     (s2 / 2.0) * (delta(j, k) * drdn + n[k - 1] * ray.e(j) - n[j - 1] * ray.e(k))) /
                                   scale;
                t[j - 1] += load * ts;
            }
            continue;
        }
        const Complex zs = w.k_s * r, zp = w.k_p * r;
        check_argument(zs, "CONY11");
        const Hankel hs(zs), hp(zp);
        Complex q1, q2, q3;
        if (flag == 1) {
            const Complex xx = hs.h0 - s2 * hp.h0 + 2.0 * (hs.d - s * hp.d) / zs;
            q1 = w.k_s * hs.d / 4.0 - xx / (2.0 * r);
            q2 = 2.0 * xx / r - w.k_s * hs.d / 2.0 + s2 * w.k_p * hp.d / 2.0;
            q3 = (1.0 - 2.0 * s2) * w.k_p * hp.d / 4.0 - xx / (2.0 * r);
        } else {
            const Complex y = hs.b - s2 * hp.b + 2.0 * (hs.d4 - s * hp.d4) / zs;
            q1 = w.k_s * hs.d2 / 4.0 - y / (2.0 * r);
            q2 = 2.0 * y / r - w.k_s * (hs.d2 - s2 * s * hp.d2) / 2.0;
            q3 = (1.0 - 2.0 * s2) * w.k_p * hp.d2 / 4.0 - y / (2.0 * r);
        }
        for (int32_t j = 1; j <= 2; ++j)
            t[j - 1] += load * I *
                        (drdn * q2 * ray.e(k) * ray.e(j) + q1 * (n[k - 1] * ray.e(j) + delta(j, k) * drdn) +
                         q3 * n[j - 1] * ray.e(k));
    }
}

void depy51(FView<double> xs, FView<double> x, Complex &u, FView<double> vprop, Complex e, Complex nu, double omega, FView<double> f, int32_t nps, FView<int32_t> is) {
    u = 0.0;
    const ElasticWaves w = elastic_waves(e, nu, vprop(1), omega);
    for (int32_t i = 1; i <= nps; ++i) {
        const int32_t flag = is(i);
        if (flag < 0 || flag > 3) continue;
        if (flag == 3) {
            u -= f(i) / (2.0 * pi * w.mu);
            continue;
        }
        const double r = Ray(xs.at(2 * i - 1), x).r;
        check_distance(r, "DEPY51");
        if (flag == 2) {
            u -= f(i) * std::log(r) / (2.0 * pi * w.mu);
            continue;
        }
        const Complex z = w.k_s * r;
        check_argument(z, "DEPY51");
        Complex h0, a, b;
        hankel(z, h0, a, b);
        if (flag == 1)
            u += f(i) * (I / (4.0 * w.mu)) * h0;
        else
            u += f(i) * ((I / 4.0) * a - std::log(w.k_s) / (2.0 * pi)) / w.mu;
    }
}

void cony51(FView<double> xs, FView<double> x, FView<double> vn, Complex &t, FView<double> vprop, Complex e,
            Complex nu, double omega, FView<double> f, int32_t nps, FView<int32_t> is) {
    t = 0.0;
    const ElasticWaves w = elastic_waves(e, nu, vprop(1), omega);
    for (int32_t i = 1; i <= nps; ++i) {
        const int32_t flag = is(i);
        if (flag < 0 || flag > 3) continue;
        const Ray ray(xs.at(2 * i - 1), x);
        if (flag != 3) check_distance(ray.r, "CONY51");
        // The normal as given, not normalised.
        const double drdn = ray.e1 * vn(1) + ray.e2 * vn(2);
        if (flag == 3) {
            t -= f(i) * drdn / (2.0 * pi);
            continue;
        }
        if (flag == 2) {
            t -= f(i) * drdn * std::log(ray.r) / (2.0 * pi);
            continue;
        }
        const Complex z = w.k_s * ray.r;
        check_argument(z, "CONY51");
        Complex d, d2, d3, d4;
        hanked(z, d, d2, d3, d4);
        t += f(i) * (I * w.k_s / 4.0) * (flag == 1 ? d : d2) * drdn;
    }
}

void cij11(FView<double> a, FView<double> b, Complex nu, Complex *c, int32_t kdly) {
    const double la = std::hypot(a(1), a(2)), lb = std::hypot(b(1), b(2));
    const double a1 = a(1) / la, a2 = a(2) / la, b1 = b(1) / lb, b2 = b(2) / lb;
    double h1 = a1 + b1, h2 = a2 + b2;
    const double lh = std::hypot(h1, h2);
    if (lh <= 1e-10) {
        h1 = h2 = 0.0;
    } else {
        h1 /= lh;
        h2 /= lh;
    }
    const double theta = 2.0 * std::acos(std::clamp(a1 * h1 + a2 * h2, -1.0, 1.0));
    const double c2 = h1 * h1 - h2 * h2, s2 = 2.0 * h1 * h2;
    const Complex g = std::sin(theta) / (2.0 * (1.0 - nu));
    if (kdly == 1) {
        c[0] = (theta + c2 * g) / two_pi;
        c[1] = s2 * g / two_pi;
    } else if (kdly == 2) {
        c[0] = s2 * g / two_pi;
        c[1] = (theta - c2 * g) / two_pi;
    }
}

void noya11(FView<int32_t> kprop, FView<double> vprop, FView<double> xs, FView<double>, FView<double> x,
            FView<double> vn, FView<double> out, FView<int32_t> is) {
    check_point_count("NOYA11");
    const int32_t ical = rgny.ical, nps = rgny.nps, ndly = rgny.ndly, kdly = rgny.kdly;
    switch (ical) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 11:
    case 21:
    case 31:
    case 41:
        break;
    default:
        ical_stop(ical, "NOYA11");
    }
    const double omega = two_pi * dynf.f;
    const int32_t inat = kprop(2);
    Complex e, nu;
    tplanc(kprop, vprop, e, nu, inat, omega);
    const bool real = ical < 10;
    const int32_t kind = ical < 10 ? ical : ical / 10;
    if (kind != 4 && inat != 1 && inat != 3 && inat != 4) stop_with_text("VALEUR DE INAT NON PREVUE");
    FView<double> f = vprop.at(noya.noya6 + 1);
    std::array<Complex, 3> v = {0.0, 0.0, 0.0};
    switch (kind) {
    case 2:
        if (inat == 4)
            depy51(xs, x, v[0], vprop, e, nu, omega, f, nps, is);
        else
            depy11(xs, x, v.data(), vprop, e, nu, omega, f, nps, is, kdly);
        break;
    case 1:
        if (inat == 4)
            cony51(xs, x, vn, v[0], vprop, e, nu, omega, f, nps, is);
        else
            cony11(xs, x, vn, v.data(), vprop, e, nu, omega, f, nps, is, kdly);
        break;
    case 3: {
        if (ndly <= 0) return;
        // The weight is the force component of the singular point at the
        // node; a call that marks none would read beyond the components.
        const int32_t b = free_term_point(is, nps);
        if (nps >= 1 && b > nps)
            stop_with_text(" AUCUN POINT SINGULIER MARQUE POUR LE TERME LIBRE (NOYA11)");
        const double weight = vprop(noya.noya6 + kdly + int64_t{ndly} * (b - 1));
        if (inat == 4) {
            double cf[2] = {0.0, 0.0};
            cij31(vn.at(1), vn.at(3), FView<double>(cf, 2));
            v[0] = cf[0];
        } else {
            cij11(vn.at(1), vn.at(3), nu, v.data(), kdly);
        }
        for (int32_t j = 1; j <= std::min(ndly, 3); ++j) out(j) = weight * (real ? v[j - 1].real() : v[j - 1].imag());
        return;
    }
    default:
        incident_field11(kprop, vprop, xs, e, nu, omega, v.data());
        break;
    }
    for (int32_t j = 1; j <= std::min(ndly, 2); ++j) out(j) = real ? v[j - 1].real() : v[j - 1].imag();
}

} // namespace voran
