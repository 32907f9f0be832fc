// Local minimisers and support functions of the LIMI criteria.
//
// Each minimiser returns, for the principal values sigma of an element's
// trial stress (larger first; in 3D decreasing), the q that minimises
//   Phi(q) = pi(q)^p / p + (r/2) |q|^2 - sigma . q,
// pi the dissipation of the criterion, r the penalty RO, p the index XP.
// q starts at 0 with the best value Phi(0) = 0, and a candidate replaces it
// only when its value is strictly lower.  A trial stress whose principal
// values are all within 1e-12 of zero gives q = 0 at once.  The minimisers
// are exact for every p >= 1: the polyhedral criteria (Mohr-Coulomb,
// Tresca, the tension cut-off) through the scalar equation of their
// nearest-point form below, the shear lines and the ellipse through their
// own scalar equations.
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
// The slope, per unit of cohesion and of |T|, of the Tresca dissipation of
// a rate that changes volume.  Steeper slopes lock the element-mean rates
// of curved meshes (10 c moves a thick ring's limit up by 2 %, 250 c by
// 25 %).
constexpr double kTrescaVolume = 1.0;
// Slope of the Mohr-Coulomb continuation per unit of cohesion.
constexpr double kCoulombBeyond = 125.0;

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

// ---------------------------------------------------------------- exact minimisers
//
// For a dissipation pi that is the support function of a strength domain C
// (pi(q) = max of s . q over s in C), the minimiser of
//   m pi(q) + (r/2)|q|^2 - sigma . q
// is q = (sigma - y)/r, y the nearest point of sigma in m C; Phi itself is
// minimised by that q when m = pi(q)^(p - 1) (its stationarity, sigma - r q
// = pi^(p - 1) s with s in C normal to q).  pi(q(m)) does not grow with m,
// so for p > 1 the scalar equation has one root, in [0, pi(q(0))^(p - 1)];
// for p = 1, m = 1.

// A strength domain as half-spaces a . s <= b in the space of the n
// principal values handed in (n = 2 or 3), written for ordered values only:
// every domain here is symmetric in its principal values, so the nearest
// point of an ordered point is ordered too, and ordering faces stand for
// the faces they imply.
struct Domain {
    int32_t n = 0, faces = 0;
    double a[4][3] = {};
    double b[4] = {};
    void face(double a1, double a2, double a3, double bound) {
        a[faces][0] = a1;
        a[faces][1] = a2;
        a[faces][2] = a3;
        b[faces] = bound;
        ++faces;
    }
    // The ordering faces s2 <= s1 (and s3 <= s2).
    void ordered() {
        face(-1, 1, 0, 0);
        if (n == 3) face(0, -1, 1, 0);
    }
};

// Gaussian elimination with partial pivoting on an na x na system; false
// when the faces are dependent (a pivot small against the matrix).
bool solve_small(double g[3][3], double *rhs, double *x, int32_t na) {
    double scale = 0.0;
    for (int32_t i = 0; i < na; ++i)
        for (int32_t j = 0; j < na; ++j) scale = std::max(scale, std::fabs(g[i][j]));
    for (int32_t col = 0; col < na; ++col) {
        int32_t piv = col;
        for (int32_t i = col + 1; i < na; ++i)
            if (std::fabs(g[i][col]) > std::fabs(g[piv][col])) piv = i;
        if (!(std::fabs(g[piv][col]) > 1e-12 * scale)) return false;
        if (piv != col) {
            for (int32_t j = 0; j < na; ++j) std::swap(g[col][j], g[piv][j]);
            std::swap(rhs[col], rhs[piv]);
        }
        for (int32_t i = col + 1; i < na; ++i) {
            const double f = g[i][col] / g[col][col];
            for (int32_t j = col; j < na; ++j) g[i][j] -= f * g[col][j];
            rhs[i] -= f * rhs[col];
        }
    }
    for (int32_t i = na - 1; i >= 0; --i) {
        double v = rhs[i];
        for (int32_t j = i + 1; j < na; ++j) v -= g[i][j] * x[j];
        x[i] = v / g[i][i];
    }
    return true;
}

// The nearest point y of x in the domain scaled by m (bounds m b), and the
// dissipation pi(q) of q = x - y (unscaled domain).  Of the points that
// satisfy a set of independent faces as equalities, with non-negative
// multipliers lambda (x - y = sum lambda_k a_k) and inside the domain,
// the nearest is kept: such a point meets the optimality conditions, so it
// is the nearest point, and pi(x - y) = sum lambda_k b_k.
double nearest_point(const Domain &c, const double *x, double m, double *y) {
    const int32_t n = c.n;
    double size = 0.0;
    for (int32_t i = 0; i < n; ++i) size = std::max(size, std::fabs(x[i]));
    for (int32_t k = 0; k < c.faces; ++k) size = std::max(size, std::fabs(m * c.b[k]));
    const double slack = 1e-12 * std::max(size, 1e-300);
    double best = -1.0, pi = 0.0;
    for (int32_t i = 0; i < n; ++i) y[i] = x[i];
    for (int32_t set = 0; set < (1 << c.faces); ++set) {
        int32_t act[3] = {}, na = 0;
        bool too_many = false;
        for (int32_t k = 0; k < c.faces; ++k)
            if (set & (1 << k)) {
                if (na == n) too_many = true;
                else act[na++] = k;
            }
        if (too_many) continue;
        double g[3][3] = {}, rhs[3] = {}, lambda[3] = {};
        for (int32_t i = 0; i < na; ++i) {
            rhs[i] = -m * c.b[act[i]];
            for (int32_t d = 0; d < n; ++d) rhs[i] += c.a[act[i]][d] * x[d];
            for (int32_t j = 0; j < na; ++j)
                for (int32_t d = 0; d < n; ++d) g[i][j] += c.a[act[i]][d] * c.a[act[j]][d];
        }
        if (!solve_small(g, rhs, lambda, na)) continue;
        bool admissible = true;
        double cand[3] = {}, dist = 0.0, value = 0.0;
        for (int32_t i = 0; i < na; ++i) {
            double norm = 0.0;
            for (int32_t d = 0; d < n; ++d) norm += std::fabs(c.a[act[i]][d]);
            if (lambda[i] * norm < -slack) admissible = false;
            value += lambda[i] * c.b[act[i]];
        }
        for (int32_t d = 0; d < n; ++d) {
            cand[d] = x[d];
            for (int32_t i = 0; i < na; ++i) cand[d] -= lambda[i] * c.a[act[i]][d];
            dist += (x[d] - cand[d]) * (x[d] - cand[d]);
        }
        for (int32_t k = 0; k < c.faces && admissible; ++k) {
            double v = -m * c.b[k];
            for (int32_t d = 0; d < n; ++d) v += c.a[k][d] * cand[d];
            if (v > slack) admissible = false;
        }
        if (!admissible || (best >= 0.0 && dist >= best)) continue;
        best = dist;
        pi = std::max(value, 0.0);
        for (int32_t d = 0; d < n; ++d) y[d] = cand[d];
    }
    return pi;
}

// q into words 1 to n of the result record: the exact minimiser of Phi for
// the domain c (principal values ordered as the domain is written).
void minimise_on(const Domain &c, FView<double> sig, FView<double> res, double r, double p) {
    const int32_t n = c.n;
    // Values handed in out of order are sorted, and q given back in their
    // places.
    int32_t order[3] = {0, 1, 2};
    std::stable_sort(order, order + n, [&](int32_t a, int32_t b) { return sig(a + 1) > sig(b + 1); });
    double x[3] = {}, y[3] = {};
    for (int32_t i = 0; i < n; ++i) x[i] = sig(order[i] + 1);
    // F(m) = m - pi(q(m))^(p - 1), with pi(q) = pi(x - y) / r.
    const auto f = [&](double m) { return m - std::pow(nearest_point(c, x, m, y) / r, p - 1.0); };
    double m = 1.0;
    if (p != 1.0) {
        double lo = 0.0, f_lo = f(0.0);
        double hi = std::max(-f_lo, 0.0), f_hi = f(hi);
        for (int32_t grow = 0; f_hi < 0.0 && grow < 200; ++grow) {
            lo = hi;
            f_lo = f_hi;
            hi = 2.0 * hi + 1e-300;
            f_hi = f(hi);
        }
        m = hi;
        if (f_lo < 0.0 && f_hi > 0.0) {
            // Regula falsi, Illinois variant, with a bisection whenever the
            // bracket does not halve.
            int32_t side = 0;
            for (int32_t step = 0; step < 200 && hi - lo > 4e-16 * hi; ++step) {
                const double width = hi - lo;
                double t = hi - f_hi * (hi - lo) / (f_hi - f_lo);
                if (!(t > lo && t < hi)) t = 0.5 * (lo + hi);
                const double ft = f(t);
                if (ft == 0.0) {
                    lo = hi = t;
                    break;
                }
                if (ft < 0.0) {
                    lo = t;
                    f_lo = ft;
                    if (side == -1) f_hi *= 0.5;
                    side = -1;
                } else {
                    hi = t;
                    f_hi = ft;
                    if (side == 1) f_lo *= 0.5;
                    side = 1;
                }
                if (hi - lo > 0.5 * width) {
                    const double mid = 0.5 * (lo + hi), fm = f(mid);
                    if (fm < 0.0) {
                        lo = mid;
                        f_lo = fm;
                    } else {
                        hi = mid;
                        f_hi = fm;
                    }
                    side = 0;
                }
            }
            m = 0.5 * (lo + hi);
        } else if (f_lo >= 0.0) {
            m = lo;
        }
    }
    nearest_point(c, x, m, y);
    for (int32_t i = 0; i < 6; ++i) res(i + 1) = 0.0;
    for (int32_t i = 0; i < n; ++i) res(order[i] + 1) = (x[i] - y[i]) / r;
}

// Mohr-Coulomb with tension positive: for ordered principal values the
// largest and smallest obey N s_max - s_min <= Y, N = (1 + sin phi)/(1 -
// sin phi), Y = 2 c cos phi / (1 - sin phi) the uniaxial compressive
// strength (phi = 0: Tresca, s_max - s_min <= 2c).
void coulomb_constants(double c, double phi, double &n, double &y) {
    const double f = radians(phi), s = std::sin(f);
    n = (1.0 + s) / (1.0 - s);
    y = 2.0 * c * std::cos(f) / (1.0 - s);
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
    // |s1 - s2| <= 2c and s1, s2 <= t, whose support function is
    // c (|a| + |b| - (a + b)) + t (a + b) on a + b >= 0.
    Domain d;
    d.n = 2;
    d.face(1, -1, 0, 2.0 * vprop(4));
    d.face(1, 0, 0, vprop(5));
    d.ordered();
    minimise_on(d, sig, res, r, p);
}

void trescp(FView<double> sig, FView<double> res, FView<double> vprop, double r, double p) {
    coulcp(sig, res, vprop(4), 0.0, r, p);
}

void vmiscp(FView<double> sig, FView<double> res, FView<double> vprop, double r, double p) {
    plane_stress_ellipse(sig, res, vprop(4), r, p, 50, 1e-12);
}

void coulo1(FView<double> sig, FView<double> res, double c, double phi, double r, double p) {
    if (zero_stress(sig, res, 2)) return;
    // In plane strain the in-plane values obey the criterion themselves
    // (the out-of-plane stress can lie between them): N s1 - s2 <= Y.
    double n = 0.0, y = 0.0;
    coulomb_constants(c, phi, n, y);
    Domain d;
    d.n = 2;
    d.face(n, -1, 0, y);
    d.ordered();
    minimise_on(d, sig, res, r, p);
    if (res(2) > res(1)) std::swap(res(1), res(2)); // the larger first
}

void coulcp(FView<double> sig, FView<double> res, double c, double phi, double r, double p) {
    if (zero_stress(sig, res, 2)) return;
    // In plane stress the third principal value is 0: N max(s1, s2, 0) -
    // min(s1, s2, 0) <= Y, a hexagon; for s1 >= s2 three of its faces.
    double n = 0.0, y = 0.0;
    coulomb_constants(c, phi, n, y);
    Domain d;
    d.n = 2;
    d.face(n, -1, 0, y);
    d.face(n, 0, 0, y);
    d.face(0, -1, 0, y);
    d.ordered();
    minimise_on(d, sig, res, r, p);
}

void coulo3(FView<double> sig, FView<double> res, double c, double phi, double r, double p) {
    if (zero_stress(sig, res, 3)) return;
    double n = 0.0, y = 0.0;
    coulomb_constants(c, phi, n, y);
    Domain d;
    d.n = 3;
    d.face(n, 0, -1, y);
    d.ordered();
    minimise_on(d, sig, res, r, p);
}

void tresc3(FView<double> sig, FView<double> res, FView<double> vprop, double r, double p) {
    if (zero_stress(sig, res, 3)) return;
    // The prism s1 - s3 <= 2k along the hydrostatic axis: q is deviatoric.
    Domain d;
    d.n = 3;
    d.face(1, 0, -1, 2.0 * vprop(4));
    d.ordered();
    minimise_on(d, sig, res, r, p);
}

// ---------------------------------------------------------------- support functions

void apclb(FView<double> d, double c, double phi, double &pi) {
    double t = 0.0, s = 0.0;
    principal(d, t, s);
    const double f = radians(phi);
    if (f > 0.0) {
        const double sn = std::sin(f), cs = std::cos(f);
        // Beyond the cone a finite continuation whose slope is a multiple
        // of the group's strength, so that the gauge is free of the units
        // (the former constants stay for a cohesionless group).
        const double k = kCoulombBeyond * (c > 0.0 ? c : 1.0);
        if (t >= s * sn)
            pi = (c * cs / sn) * t;
        else
            pi = ((t + s) / 2.0) * (2.0 * c * cs - 2.0 * k * (1.0 - sn)) / (1.0 + sn) + k * (s - t);
    } else {
        // Tresca flows without change of volume: its support function is
        // c S on T = 0 and infinite off it.  A rate that changes volume
        // pays a finite continuation, scaled with c so that the gauge stays
        // free of the units.
        pi = c * (s + kTrescaVolume * std::fabs(t));
    }
}

void apclcp(FView<double> d, double c, double phi, double &pi) {
    // The in-plane principal values of the xx, yy, xy block.
    const double mean = 0.5 * (d(1) + d(5)), half = 0.5 * (d(1) - d(5));
    const double radius = std::sqrt(half * half + d(4) * d(4));
    const double d1 = mean + radius, d2 = mean - radius;
    double n = 0.0, y = 0.0;
    coulomb_constants(c, phi, n, y);
    // The largest power over the corners of the plane-stress hexagon:
    // (t, t), (t, 0), (0, t) with t = Y/N the tensile strength, (-Y, -Y),
    // (-Y, 0), (0, -Y).
    const double t = y / n;
    pi = std::max({t * (d1 + d2), t * d1, t * d2, -y * (d1 + d2), -y * d1, -y * d2});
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
