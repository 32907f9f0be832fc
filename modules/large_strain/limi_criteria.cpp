// Local minimisers and support functions of the LIMI criteria.
//
// Each minimiser returns, for the principal values sigma of an element's
// trial stress (larger first; in 3D decreasing), the q that minimises
//   Phi(q) = pi(q)^p / p + (r/2) |q|^2 - sigma . q,
// pi the dissipation of the criterion, r the penalty RO, p the index XP.
// q starts at 0 with the best value Phi(0) = 0, and a candidate replaces it
// only when its value is strictly lower.  A trial stress whose principal
// values are all within 1e-12 of zero gives q = 0 at once.
//
// Result record: words 1-3 the best q, words 4-6 the candidate being
// evaluated.  Strengths come from the group's real properties (k = word 4,
// t = word 5) or, for Mohr-Coulomb, as c and phi (degrees).
#include "modules/large_strain/limi.hpp"

#include "laws/classical/classical.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kZero = 1e-12;

double radians(double degrees) { return degrees * kPi / 180.0; }

// q := 0, and true when the zero-stress rule applies to the n values.
bool zero_stress(FView<double> sig, FView<double> res, int32_t n) {
    for (int32_t i = 1; i <= 6; ++i) res(i) = 0.0;
    for (int32_t i = 1; i <= n; ++i)
        if (std::fabs(sig(i)) > kZero) return false;
    return true;
}

// The candidate's value given its dissipation pi, over n components.
double objective(FView<double> res, FView<double> sig, double pi, double p, double r, int32_t n) {
    double squares = 0.0, work = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        squares += res(3 + i) * res(3 + i);
        work += res(3 + i) * sig(i);
    }
    return std::pow(pi, p) / p + 0.5 * r * squares - work;
}

// The candidate becomes the best when its value is strictly lower.
void keep_if_better(FView<double> res, double value, double &best) {
    if (value >= best) return;
    best = value;
    for (int32_t i = 1; i <= 3; ++i) res(i) = res(3 + i);
}

void candidate(FView<double> res, double a, double b, double c = 0.0) {
    res(4) = a;
    res(5) = b;
    res(6) = c;
}

// The principal values of a strain-rate tensor: T = sum, S = sum of moduli.
std::array<double, 3> principal(FView<double> d, double &t, double &s) {
    Tensor m, d1, d2, d3;
    for (int32_t k = 1; k <= 9; ++k) m(k) = d(k);
    std::array<double, 3> v{};
    dersig(m, v, d1, d2, d3, 0);
    t = v[0] + v[1] + v[2];
    s = std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]);
    return v;
}

// Tresca and von Mises in plane strain: two candidates on q1 + q2 = 0.
void plane_strain_shear(FView<double> sig, FView<double> res, double k, double r, double p) {
    if (zero_stress(sig, res, 2)) return;
    double best = 0.0, value = 0.0;
    // On the line q = (a, -a), a >= 0 (sigma1 >= sigma2), pi = 2 k a and
    // Phi(a) = (2 k a)^p / p + r a^2 - d a with d = sigma1 - sigma2: its
    // derivative h(a) = 2 k (2 k a)^(p - 1) + 2 r a - d grows with a, so
    // the minimiser is a = 0 when h(0) >= 0, else the root of h between 0
    // and d / (2 r), found by Newton steps kept inside the bracket.
    const double d = sig(1) - sig(2);
    const auto h = [&](double a) { return 2.0 * k * std::pow(2.0 * k * a, p - 1.0) + 2.0 * r * a - d; };
    if (!(d > 0.0) || h(0.0) >= 0.0) return;
    double lo = 0.0, hi = d / (2.0 * r), a = 0.5 * hi;
    for (int32_t step = 0; step < 200; ++step) {
        const double value_at = h(a);
        if (value_at > 0.0) hi = a;
        else lo = a;
        const double slope = 4.0 * k * k * (p - 1.0) * std::pow(2.0 * k * a, p - 2.0) + 2.0 * r;
        double next = a - value_at / slope;
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        if (std::fabs(next - a) <= 1e-15 * hi) {
            a = next;
            break;
        }
        a = next;
    }
    candidate(res, a, -a);
    font2(res, sig, k, p, r, value, best);
}

// The plane-stress ellipse sigma1^2 - sigma1 sigma2 + sigma2^2 <= 3 k^2 by a
// scalar Newton iteration on m, the factor of r q + m (2 q1 + q2, q1 + 2 q2)
// = sigma: at most `steps` steps, stopping when |R| < tol.
void plane_stress_ellipse(FView<double> sig, FView<double> res, double k, double r, double p, int32_t steps,
                          double tol) {
    if (zero_stress(sig, res, 2)) return;
    const double a = std::pow(2.0 * k, p), s = p / 2.0 - 1.0, c = 0.5 * a * std::pow(0.25, s);
    const double d = sig(1) - sig(2), sum = sig(1) + sig(2);
    const double g = (6.0 * d * d + 6.0 * sum * sum) * r, h = 9.0 * d * d + 3.0 * sum * sum;
    const double l = r * r * (h - 8.0 * d * d);
    double m = a;
    for (int32_t step = 1; step <= steps; ++step) {
        const double b = g * m + h * m * m + l, e = 3.0 * m * m + 4.0 * r * m + r * r;
        const double rr = c * std::pow(b, s) - std::pow(e, p - 2.0) * m;
        if (std::fabs(rr) < tol) break;
        const double dd = (2.0 * h * m + g) * s * c * std::pow(b, s - 1.0) - std::pow(e, p - 2.0) -
                          (6.0 * m + 4.0 * r) * (p - 2.0) * m * std::pow(e, p - 3.0);
        m -= rr / dd;
    }
    const double den = 2.0 * (r + m) * (3.0 * m + r);
    res(1) = ((d + sum) * r + (sum + 3.0 * d) * m) / den;
    res(2) = ((sum - d) * r + (sum - 3.0 * d) * m) / den;
}

bool signs(FView<double> res, int s1, int s2, int s3) {
    const auto ok = [](double v, int sign) { return sign > 0 ? v >= 0.0 : v <= 0.0; };
    return ok(res(4), s1) && ok(res(5), s2) && ok(res(6), s3);
}

} // namespace

// ---------------------------------------------------------------- objectives

void font2(FView<double> res, FView<double> sig, double k, double p, double r, double &value, double &best) {
    value = objective(res, sig, k * (std::fabs(res(4)) + std::fabs(res(5))), p, r, 2);
    keep_if_better(res, value, best);
}

void font2t(FView<double> res, FView<double> sig, double c, double t, double p, double r, double &value,
            double &best) {
    const double a = res(4), b = res(5);
    value = objective(res, sig, c * (std::fabs(a) + std::fabs(b) - (a + b)) + t * (a + b), p, r, 2);
    keep_if_better(res, value, best);
}

void font3(FView<double> res, FView<double> sig, double k, double p, double r, double &value, double &best) {
    value = objective(res, sig, k * (std::fabs(res(4)) + std::fabs(res(5)) + std::fabs(res(6))), p, r, 3);
    keep_if_better(res, value, best);
}

// ---------------------------------------------------------------- projections

void projdr(FView<double> res, double x1, double x2, double x3, double n1, double n2, double n3) {
    const double t = (n1 * x1 + n2 * x2 + n3 * x3) / (n1 * n1 + n2 * n2 + n3 * n3);
    candidate(res, t * n1, t * n2, t * n3);
}

void projpl(FView<double> res, double x1, double x2, double x3) {
    candidate(res, (2.0 * x1 - x2 - x3) / 3.0, (2.0 * x2 - x1 - x3) / 3.0, (2.0 * x3 - x1 - x2) / 3.0);
}

void projp1(FView<double> res, double n1, double n2, double n3, double x1, double x2, double x3) {
    const double t = -(n1 * x1 + n2 * x2 + n3 * x3) / (n1 * n1 + n2 * n2 + n3 * n3);
    candidate(res, x1 + t * n1, x2 + t * n2, x3 + t * n3);
}

// ---------------------------------------------------------------- minimisers

void tresdp(FView<double> sig, FView<double> res, FView<double> vprop, double r, double p) {
    plane_strain_shear(sig, res, vprop(4), r, p);
}

void vmisdp(FView<double> sig, FView<double> res, FView<double> vprop, double r, double p) {
    plane_strain_shear(sig, res, vprop(4), r, p);
}

void tr2dtt(FView<double> sig, FView<double> res, FView<double> vprop, double r, double p) {
    if (zero_stress(sig, res, 2)) return;
    const double c = vprop(4), t = vprop(5);
    double best = 0.0, value = 0.0;
    // The origin is evaluated for its value only: Phi(0) = 0 is the start.
    double origin = 0.0;
    candidate(res, 0.0, 0.0);
    font2t(res, sig, c, t, p, r, value, origin);
    const double e = (2.0 * c - t) / p;
    const double h = (sig(1) - t) / r, g = (sig(2) + e) / r;
    if (-h <= g && g <= 0.0) {
        candidate(res, h, g);
        font2t(res, sig, c, t, p, r, value, best);
    } else if (g <= h && h <= -g) {
        candidate(res, (h - g) / 2.0, (g - h) / 2.0);
        font2t(res, sig, c, t, p, r, value, best);
    } else if (h >= 0.0 && g >= 0.0) {
        candidate(res, h, 0.0);
        font2t(res, sig, c, t, p, r, value, best);
    }
    const double h2 = (sig(1) + e) / r, g2 = (sig(2) - t) / r;
    if (h2 <= 0.0 && g2 >= -h2) {
        candidate(res, h2, g2);
        font2t(res, sig, c, t, p, r, value, best);
    } else if (g2 <= -h2 && g2 >= h2) {
        candidate(res, (h2 - g2) / 2.0, (g2 - h2) / 2.0);
        font2t(res, sig, c, t, p, r, value, best);
    } else if (h2 >= 0.0 && g2 >= 0.0) {
        candidate(res, 0.0, g2);
        font2t(res, sig, c, t, p, r, value, best);
    }
}

void trescp(FView<double> sig, FView<double> res, FView<double> vprop, double r, double p) {
    plane_stress_ellipse(sig, res, vprop(4), r, p, 30, 1e-7);
}

void vmiscp(FView<double> sig, FView<double> res, FView<double> vprop, double r, double p) {
    plane_stress_ellipse(sig, res, vprop(4), r, p, 50, 1e-12);
}

void coulo1(FView<double> sig, FView<double> res, double c, double phi, double r, double p) {
    if (zero_stress(sig, res, 2)) return;
    const double f = radians(phi);
    const double s = std::sin(f), b = (1.0 - s) / (1.0 + s), n = 1.0 / b;
    const double h = std::pow(c / std::tan(f), p) / p;
    double q1 = (sig(1) - h) / r, q2 = (sig(2) - h) / r;
    if (-q2 <= b * q1 && -q2 <= n * q1) {
        // Inside the cone q1 + q2 >= s (|q1| + |q2|).
    } else if (-q2 > n * q1 && q2 > b * q1) {
        const double t = (q1 - n * q2) / (1.0 + n * n);
        q1 = t;
        q2 = -n * t;
    } else if (-q2 > b * q1 && q2 < n * q1) {
        const double t = (q1 - b * q2) / (1.0 + b * b);
        q1 = t;
        q2 = -b * t;
    } else {
        q1 = q2 = 0.0; // the apex
    }
    res(1) = std::max(q1, q2);
    res(2) = std::min(q1, q2);
}

void coulo3(FView<double> sig, FView<double> res, double c, double phi, double r, double p) {
    if (zero_stress(sig, res, 3)) return;
    const double f = radians(phi);
    const double s = std::sin(f), b = (1.0 - s) / (1.0 + s), n = 1.0 / b;
    const double h = std::pow(c / std::tan(f), p) / p;
    const double x1 = (sig(1) - h) / r, x2 = (sig(2) - h) / r, x3 = (sig(3) - h) / r;
    if (x1 + x2 + x3 >= s * (std::fabs(x1) + std::fabs(x2) + std::fabs(x3))) {
        res(1) = x1;
        res(2) = x2;
        res(3) = x3;
        return;
    }
    struct Candidate {
        bool plane;
        double n1, n2, n3;
        int s1, s2, s3;
    };
    const Candidate table[12] = {
        {true, 1, n, 1, +1, -1, +1},   {true, 1, 1, b, -1, -1, +1},   {true, n, 1, 1, -1, +1, +1},
        {true, 1, 1, n, +1, +1, -1},   {true, b, 1, 1, +1, -1, -1},   {true, 1, b, 1, -1, +1, -1},
        {false, 1, -b, 0, +1, -1, +1}, {false, 0, -b, 1, +1, -1, +1}, {false, 1, 0, -n, -1, -1, +1},
        {false, -b, 1, 0, -1, +1, +1}, {false, 0, 1, -b, +1, +1, -1}, {false, 1, 0, -b, +1, +1, -1},
    };
    for (const Candidate &k : table) {
        if (k.plane)
            projp1(res, k.n1, k.n2, k.n3, x1, x2, x3);
        else
            projdr(res, x1, x2, x3, k.n1, k.n2, k.n3);
        if (signs(res, k.s1, k.s2, k.s3) && res(4) >= res(5) && res(5) >= res(6)) {
            for (int32_t i = 1; i <= 3; ++i) res(i) = res(3 + i);
            return;
        }
    }
    for (int32_t i = 1; i <= 6; ++i) res(i) = 0.0;
}

void tresc3(FView<double> sig, FView<double> res, FView<double> vprop, double r, double p) {
    if (zero_stress(sig, res, 3)) return;
    const double k = vprop(4), u = std::pow(k, p) / p;
    double best = 0.0, value = 0.0;
    struct Edge {
        double n1, n2, n3;
        int32_t a, b;      // the components tested (1-based)
        bool a_positive;   // component a > 0 > component b, else a < 0 < b
    };
    struct Sextant {
        int u1, u2, u3;    // +1: sigma_i + u, -1: sigma_i - u
        int s1, s2, s3;    // signs required of the projection
        Edge first, second;
    };
    const Sextant table[6] = {
        {-1, +1, -1, +1, -1, +1, {-1, 1, 0, 1, 2, true}, {0, -1, 1, 2, 3, false}},
        {+1, +1, -1, -1, -1, +1, {-1, 0, 1, 1, 3, false}, {0, -1, 1, 2, 3, false}},
        {+1, -1, -1, -1, +1, +1, {-1, 1, 0, 1, 2, false}, {-1, 0, 1, 1, 3, false}},
        {-1, -1, +1, +1, +1, -1, {-1, 0, 1, 1, 3, true}, {0, -1, 1, 2, 3, true}},
        {-1, +1, +1, +1, -1, -1, {-1, 0, 1, 1, 3, true}, {-1, 1, 0, 1, 2, true}},
        {+1, -1, +1, -1, +1, -1, {-1, 1, 0, 1, 2, false}, {0, 1, -1, 2, 3, true}},
    };
    const auto edge_holds = [&](const Edge &e) {
        const double va = res(3 + e.a), vb = res(3 + e.b);
        return e.a_positive ? (va > 0.0 && vb < 0.0) : (va < 0.0 && vb > 0.0);
    };
    for (const Sextant &q : table) {
        const double x1 = (sig(1) + q.u1 * u) / r, x2 = (sig(2) + q.u2 * u) / r, x3 = (sig(3) + q.u3 * u) / r;
        projpl(res, x1, x2, x3);
        if (signs(res, q.s1, q.s2, q.s3)) {
            font3(res, sig, k, p, r, value, best);
            continue;
        }
        projdr(res, x1, x2, x3, q.first.n1, q.first.n2, q.first.n3);
        if (edge_holds(q.first)) {
            font3(res, sig, k, p, r, value, best);
            continue;
        }
        projdr(res, x1, x2, x3, q.second.n1, q.second.n2, q.second.n3);
        if (edge_holds(q.second)) font3(res, sig, k, p, r, value, best);
    }
}

// ---------------------------------------------------------------- support functions

void apclb(FView<double> d, double c, double phi, double &pi) {
    double t = 0.0, s = 0.0;
    principal(d, t, s);
    const double f = radians(phi);
    if (f > 0.0) {
        const double sn = std::sin(f), cs = std::cos(f);
        if (t >= s * sn)
            pi = (c * cs / sn) * t;
        else
            pi = ((t + s) / 2.0) * (2.0 * c * cs - 250.0 * (1.0 - sn)) / (1.0 + sn) + 125.0 * (s - t);
    } else {
        pi = c * s;
    }
}

void aptrt(FView<double> d, FView<double> vprop, double &pi, int32_t active) {
    double t = 0.0, s = 0.0;
    principal(d, t, s);
    if (active == 1) pi = vprop(4) * (s - t) + vprop(5) * t;
}

void apmis(FView<double> d, FView<double> vprop, double &pi) {
    double t = 0.0, s = 0.0;
    const std::array<double, 3> v = principal(d, t, s);
    pi = vprop(4) * std::sqrt(2.0 * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
}

} // namespace voran
