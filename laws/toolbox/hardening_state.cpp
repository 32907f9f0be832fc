// Start values of the hardening state of one plastic mechanism, inp000:
// the internal variables are raised so that the stress of the point lies on
// or inside the initial yield surface (preconsolidation, yield stress,
// mobilised friction, back-stress direction).
//
// Stresses are full 3 x 3 tensors, tension positive; p = tr(sigma)/3 here
// (the mean stress, negative in compression); s = sqrt(J2), q = sqrt3 s;
// sigma1 >= sigma2 >= sigma3 the principal stresses.  Angles of the blocks
// are in degrees.  Six-vectors are in the order 11, 22, 33, 12, 23, 13.
#include "kernel/messages.hpp"
#include "laws/toolbox/hardening.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace voran {
namespace {

const double kRoot3 = 1.7320508075688772;
const double kDeg = 0.017453292519943295;

[[noreturn]] void unknown_pair(int32_t c, int32_t h) { msgerr("INP000", 1102, 1, 1000 * c + h); }

void six(FView<double> s, int32_t first, const Tensor &t) { matvec(s.at(first), t, 1); }

// The start value of pc of the egg-shaped Cam-Clay criterion.
double egg_start(FView<double> crt, double p, double q) {
    const double m = crt(2), n = crt(5), pp = crt(4) - p;
    if (pp <= 0.0) return -crt(4);
    if (m < q / pp) return (q * q / (m * m * pp) - p - crt(4)) * (n + 1.0) / 2.0 + crt(4) * n;
    if (std::fabs(n - 1.0) < 1e-7) return (q * q / (m * m) - p * pp) / pp;
    const double r = std::sqrt(q * q * m * m * (n * n - 1.0) + (pp * m * n) * (pp * m * n));
    return n > 1.0 ? (r / (m * m) - pp) / (n - 1.0) : (pp - r / (m * m)) / (n - 1.0);
}

// The alpha of the HiSS surface F = J2/pa^2 - (gamma x^2 - alpha x^n) /
// sqrt(1 - beta S) = 0 through the stress, x = (3R - I1)/pa (CRT 2 to 7:
// gamma, beta, n, R, alpha0, pa); S = -(3 sqrt3 / 2) J3 / J2^1.5 as the
// criterion takes it.  Where x < 1e-8 the surface does not depend on
// alpha: no bound (infinity).
double hiss_alpha_through(FView<double> crt, double p, double rs, const std::array<double, 3> &sp) {
    const double x = (3.0 * crt(5) - 3.0 * p) / crt(7);
    if (x < 1e-8) return std::numeric_limits<double>::infinity();
    const double j2 = rs * rs;
    double sl = 0.0;
    if (j2 >= 1e-8) {
        const double j3 = (sp[0] - p) * (sp[1] - p) * (sp[2] - p);
        sl = std::clamp(-1.5 * std::sqrt(3.0) * j3 / std::pow(j2, 1.5), -1.0, 1.0);
    }
    const double root = std::sqrt(1.0 - crt(3) * sl), pa = crt(7);
    return (crt(2) * x * x - root * j2 / (pa * pa)) / std::pow(x, crt(4));
}

// The moduli and the plastic shear strain of the hardening-soil mechanism.
void hardening_soil(FView<double> crt, double p, const std::array<double, 3> &sp, FView<double> s) {
    const double sf = std::sin(crt(3) * kDeg), k = crt(2) * std::cos(crt(3) * kDeg);
    const double d = crt(6) * sf + k;
    auto ratio = [&](double t) {
        return std::max(std::pow(std::max(t / d / crt(7), 0.001), crt(5)), 0.01);
    };
    const double r1 = ratio(k - p * sf);
    const double t = k - sp[0] * sf;
    const double r2 = ratio(t);
    s(2) = crt(9) * r1;
    s(3) = crt(8) * r2;
    const double u = std::max(0.0, 2.0 * t / ((1.0 - sf) * crt(7)));
    const double dev = sp[0] - sp[2];
    const double v = ((2.0 - crt(7)) * u / (crt(9) * r1) / (u - dev) - 2.0 / (crt(8) * r2)) * dev;
    s(1) = std::max({v, s(1), 0.0});
}

// The mobilised and ultimate slopes of the final H1 law.
void h1_final(const Tensor &sig, FView<double> crt, FView<double> pot, FView<double> ecr,
              const std::array<double, 3> &sp, FView<double> s) {
    s(1) = std::max(s(1), 0.0);
    const double eps = 9.99999993922529e-09;
    double x = 0.0;
    if (crt(4) > 1.0) x = (sp[0] - sp[2]) / ((-2.0 * sp[2] - sp[0]) / 3.0 + crt(2)) + eps;
    if (crt(4) < 1.0) x = (sp[0] - sp[2]) / ((-2.0 * sp[0] - sp[2]) / 3.0 + crt(2)) + eps;
    Tensor d;
    deviat(d, sig);
    double j2 = 0.0, j3 = 0.0;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) {
            j2 += d(i, j) * d(i, j) / 2.0;
            for (int32_t m = 1; m <= 3; ++m) j3 += d(i, j) * d(j, m) * d(m, i) / 3.0;
        }
    const double rs = std::sqrt(j2);
    double w = rs > 1e-10 ? -(3.0 * kRoot3 / 2.0) * j3 / (rs * rs * rs) : 0.0;
    if (w > 0.9999999999) w = 1.0;
    if (w < -0.9999999999) w = -1.0;
    const double sh = std::sin(ecr(3) * kDeg), spp = std::sin(pot(2) * kDeg);
    const double m = 6.0 * sh / (3.0 - sh * w), m2 = 6.0 * spp / (3.0 - w * spp);
    const double y = std::min(m, std::max(x, crt(3)));
    s(2) = s(3) = y;
    s(4) = m;
    s(5) = m2;
}

} // namespace

void inp000(const Tensor &sig, const Tensor &e, FView<double> vprop, FView<int32_t> kprop, double x, double y,
            double z, FView<double> s, int32_t ndim, int32_t k, int32_t pass) {
    (void)x;
    const int32_t c = kprop(3 * k + 1), h = kprop(3 * k + 3);
    std::array<double, 15> bc{}, bp{}, be{};
    FView<double> crt(bc.data(), 15), pot(bp.data(), 15), ecr(be.data(), 15);
    par000(kprop, vprop, crt, pot, ecr, 2, k);
    double rs = 0.0, p = 0.0, i2 = 0.0, i3 = 0.0;
    invari(rs, p, i2, i3, sig);
    const double q = kRoot3 * rs;
    std::array<double, 3> sp{};
    Tensor d1, d2, d3;
    dersig(sig, sp, d1, d2, d3, 0);
    const double tre = e(1, 1) + e(2, 2) + e(3, 3);
    const double pc = p < 0.0 ? q * q / (crt(2) * crt(2) * (-p)) - p : 0.0;
    const int32_t kind = ndim == 2 ? kprop(2) : 4;

    // The slope words of 40:3 follow the stress in every pass.
    if (c == 40 && h == 3) {
        if (pass == 4) s(1) = std::max(s(1), 0.0);
        const double xm = 3.0 * std::fabs(sp[0] - sp[2]) / (3.0 * crt(2) - 2.0 * sp[0] - sp[2]);
        s(2) = xm;
        // The law divides by the mobilised slope: an isotropic stress gives
        // it 0 (or 0/0 at 3c), and the point's group is refused with it.
        if (!(xm > 0.0)) refuse_group_value("INP000", kprop(elem.ncg - 2), "CRT 40 ECR 3 MF", xm);
        const double sf = std::sin(crt(3) * kDeg);
        s(3) = 6.0 * sf / ((3.0 - sf) * xm) - 1.0;
        return;
    }
    if (pass != 4) return;

    switch (c) {
    case 2:
        if (h == 1)
            s(1) = std::max({s(1), crt(2), rs});
        else if (h == 2 || h == 3)
            s(1) = std::max(s(1), crt(2));
        else if (h != 0)
            unknown_pair(c, h);
        break;
    case 4:
        if (h < 0 || h > 2) unknown_pair(c, h);
        break;
    case 5:
        if (h == 1) {
            s(1) = std::max(s(1), crt(2));
        } else if (h == 2) {
            // eta = -min(eps_v_p/a, eta_max) grows from 0 with the plastic
            // volumetric strain of the increments.
            s(1) = 0.0;
        } else if (h == 3) {
            const double r = ecr(2) / (ecr(2) - ecr(3)) / (ecr(4) * ecr(4));
            s(1) = (ecr(3) * r * tre + 2.0 * ecr(2) / ecr(4)) * tre / (r * tre * tre + 1.0);
        } else if (h == 4) {
            const double yy = 2.0 * ecr(3) / ecr(2) - ecr(5);
            if (tre < yy)
                s(1) = ecr(2) * tre;
            else if (tre < ecr(5))
                s(1) = ecr(2) * tre -
                       (ecr(2) * ecr(5) - ecr(3)) / ((ecr(5) - yy) * (ecr(5) - yy)) * (tre - yy) * (tre - yy);
            else {
                const double r = (tre - ecr(5)) / ecr(6);
                s(1) = ecr(4) + (ecr(3) - ecr(4)) * std::exp(-r * r);
            }
        } else if (h != 0) {
            unknown_pair(c, h);
        }
        break;
    case 6:
        if (h == 0) {
            s(1) = std::max(s(1), crt(3));
        } else if (h >= 1 && h <= 3) {
            s(1) = std::max({s(1), crt(3), pc});
            s(2) = s(1);
        } else if (h == 4 || h == 5) {
            s(1) = std::max({s(1), crt(3), pc});
            if (s(1) == crt(3)) s(2) = 0.0;
        } else if (h == 6) {
            const double depth = ndim == 3 ? z : y;
            const double v = std::max(ecr(2) + ecr(3) * depth, crt(3));
            s(1) = std::max({s(1), v, pc});
            if (s(1) == v) s(2) = 0.0;
        } else if (h == 7) {
            double v = 0.0;
            if (s(1) == 0.0 && -p > crt(3) / 1000.0) v = (q * q / (crt(2) * crt(2) * (-p)) - p) * ecr(2);
            v = std::max(v, crt(3));
            s(1) = std::max({s(1), v, pc});
            if (s(1) == v) s(2) = 0.0;
        } else {
            unknown_pair(c, h);
        }
        break;
    case 8:
        // 8:1 keeps one variable, the plastic volumetric strain.
        if (h != 0 && h != 1) unknown_pair(c, h);
        s(1) = std::max(s(1), 0.0);
        break;
    case 9:
        if (h != 0 && h != 1) unknown_pair(c, h);
        s(1) = std::max(s(1), 0.0);
        break;
    case 19:
        if (h == 0) {
            s(1) = std::max(s(1), crt(3));
        } else if (h == 1 || h == 2) {
            s(1) = std::max({s(1), crt(3), egg_start(crt, p, q)});
            s(2) = s(1);
        } else {
            unknown_pair(c, h);
        }
        break;
    case 24: {
        if (h < 0 || h > 2) unknown_pair(c, h);
        // The stress on or inside the surface: alpha no larger than the one
        // through it.
        const double xv = hiss_alpha_through(crt, p, rs, sp);
        s(1) = h == 0 ? std::min({0.0, crt(6), xv}) : std::min(crt(6), xv);
        break;
    }
    case 25:
        if (h != 0 && h != 1) unknown_pair(c, h);
        six(s, 1, e);
        break;
    case 26: {
        if (h == 0)
            s(1) = crt(3);
        else if (h == 1)
            s(1) = std::max({s(1), crt(3), pc});
        else
            unknown_pair(c, h);
        const double mu = 3.0 * (1.0 - crt(4)) / (2.0 * crt(4) + 1.0);
        const double v = 2.0 * (crt(2) * crt(2) - mu * mu) / 9.0 - 2.0 * mu / 3.0;
        s(2) = -v / 2.0;
        s(3) = kind == 2 ? v : -v / 2.0;
        s(4) = kind == 2 ? -v / 2.0 : v;
        s(5) = s(6) = s(7) = 0.0;
        break;
    }
    case 27:
        if (h < 0 || h > 3) unknown_pair(c, h);
        six(s, 1, e);
        if (h == 3) s(7) = 0.0;
        break;
    case 30: {
        if (h == 0) {
            s(1) = std::max(s(1), crt(4));
            break;
        }
        if (h < 0 || h > 3) unknown_pair(c, h);
        const double u = crt(5) - (sig(1, 1) + sig(2, 2) + sig(3, 3)) / 3.0;
        const double v = u > 0.0 ? u / std::pow(1.0 - 3.0 * rs * rs / (crt(2) * u * u), 1.0 / crt(3)) : 0.0;
        s(1) = std::max({s(1), crt(4), v});
        if (h == 3) six(s, 2, e);
        break;
    }
    case 31:
        if (h == 1) hardening_soil(crt, p, sp, s);
        break;
    case 33:
        if (h == 1 || h == 2) {
            const double phi = crt(3) * kDeg, a = crt(2) / std::tan(phi);
            const double xv = h == 1 ? std::fabs(sp[0] - sp[2]) / std::fabs(sp[0] + sp[2] - 2.0 * a)
                                     : -std::fabs(sp[0] - sp[2]) / (sp[0] + sp[2] - 2.0 * a);
            s(1) = s(2) = std::clamp(xv, 0.0, std::sin(phi));
            s(3) = 0.0;
        }
        break;
    case 34:
    case 36:
        if (h < 0 || h > 3) unknown_pair(c, h);
        if (h != 0) s(1) = std::max(s(1), 0.0);
        break;
    case 38: {
        if (h == 0) break;
        if (h != 3) unknown_pair(c, h);
        s(7) = std::max(s(13), 0.0);
        const double a = crt(3) / std::tan(crt(4) * kDeg);
        Tensor t = sig;
        for (int32_t i = 1; i <= 3; ++i) t(i, i) -= a;
        double n = 0.0;
        for (int32_t w = 1; w <= 9; ++w) n += t(w) * t(w);
        n = std::sqrt(n);
        if (n == 0.0) {
            const double unit[] = {1, 1, 1, 0, 0, 0};
            for (int32_t w = 1; w <= 6; ++w) s(w) = unit[w - 1];
        } else {
            for (int32_t w = 1; w <= 9; ++w) t(w) *= -kRoot3 / n;
            six(s, 1, t);
        }
        break;
    }
    case 40:
        if (h != 0) unknown_pair(c, h);
        break;
    case 41:
        if (h == 1) {
            s(1) = std::max(s(1), 0.0);
            s(2) = s(3) = s(4) = s(5) = 0.0;
        } else if (h == 3) {
            h1_final(sig, crt, pot, ecr, sp, s);
        } else if (h != 0) {
            unknown_pair(c, h);
        }
        break;
    default: break;
    }
}

} // namespace voran
