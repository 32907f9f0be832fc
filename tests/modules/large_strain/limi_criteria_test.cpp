// Local minimisers and support functions of the LIMI criteria against
// closed-form minimisers of Phi(q) = pi(q)^p / p + (r/2)|q|^2 - sigma . q
// and hand-computed dissipations.
#include "modules/large_strain/limi.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace voran {
namespace {

const double kH30 = std::sqrt(3.0); // c cot(30 degrees) for c = 1

struct Record {
    double v[6] = {9, 9, 9, 9, 9, 9}; // filled, so that q = 0 must be written
    FView<double> view() { return FView<double>(v, 6); }
};

FArray<double> strengths(double k, double t = 0.0) {
    FArray<double> w(8);
    w.fill(0.0);
    w(4) = k;
    w(5) = t;
    return w;
}

using Minimiser = std::function<void(FView<double>, FView<double>)>;

Minimiser by_group(void (*m)(FView<double>, FView<double>, FView<double>, double, double), double k, double t,
                   double r, double p) {
    return [=](FView<double> s, FView<double> q) {
        FArray<double> w = strengths(k, t);
        m(s, q, w.view(), r, p);
    };
}

Minimiser by_angle(void (*m)(FView<double>, FView<double>, double, double, double, double), double c, double phi,
                   double r, double p) {
    return [=](FView<double> s, FView<double> q) { m(s, q, c, phi, r, p); };
}

struct Case {
    std::string name;
    Minimiser run;
    std::vector<double> sigma, q;
    double tol;
};

TEST(LimiMinimisers, ClosedFormsAndEdgeCases) {
    const auto tresdp_ = by_group(tresdp, 1, 0, 1, 1), vmisdp_ = by_group(vmisdp, 1, 0, 1, 1);
    const auto coulo1_ = by_angle(coulo1, 1, 30, 1, 1), coulo3_ = by_angle(coulo3, 1, 30, 1, 1);
    const auto tresc3_ = by_group(tresc3, 1, 0, 1, 1);
    const std::vector<double> tiny2{1e-13, -1e-13}, tiny3{1e-13, -1e-13, 1e-13};
    const Case cases[] = {
        // q = (a, -a), a = (sigma1 - sigma2 - 2k) / 2r.
        {"tresdp (3, -1)", tresdp_, {3, -1}, {1, -1}, 1e-12},
        {"vmisdp (3, -1)", vmisdp_, {3, -1}, {1, -1}, 1e-12},
        {"tresdp below the strength", tresdp_, {1.5, 0}, {0, 0}, 0},
        {"vmisdp below the strength", vmisdp_, {1.5, 0}, {0, 0}, 0},
        // p = 1.5: 2 k (2 k a)^(1/2) + 2 r a = sigma1 - sigma2, so with
        // s = (2a)^(1/2), s^2 + 2 s = 4 and a = (sqrt(5) - 1)^2 / 2.
        {"tresdp p = 1.5", by_group(tresdp, 1, 0, 1, 1.5), {3, -1}, {0.7639320225002102, -0.7639320225002102}, 1e-12},
        {"vmisdp p = 1.5", by_group(vmisdp, 1, 0, 1, 1.5), {3, -1}, {0.7639320225002102, -0.7639320225002102}, 1e-12},
        // p = 1.5, below the old threshold k^p / p: d = 1 gives s^2 + 2 s = 1.
        {"tresdp p = 1.5, small stress", by_group(tresdp, 1, 0, 1, 1.5), {0.5, -0.5},
         {0.08578643762690485, -0.08578643762690485}, 1e-12},
        // r q + m (2 q1 + q2, q1 + 2 q2) = sigma with m = 2 for p = 2, k = 1.
        {"vmiscp p = 2", by_group(vmiscp, 1, 0, 1, 2), {3, -1}, {17.0 / 21, -11.0 / 21}, 1e-10},
        // Tresca's plane-stress hexagon, here on its face s1 - s2 = 2k as in
        // plane strain: Phi(a) = (2a)^2 / 2 + a^2 - 4a, a = 2/3.
        {"trescp p = 2", by_group(trescp, 1, 0, 1, 2), {3, -1}, {2.0 / 3, -2.0 / 3}, 1e-12},
        // Projection of (2 - H, -3 - H) on the edge q2 = -q1 / 3.
        {"coulo1 on an edge", coulo1_, {2, -3}, {1.6607695, -0.5535898}, 1e-7},
        {"coulo1 inside the cone, larger first", coulo1_, {4, 5}, {5 - kH30, 4 - kH30}, 1e-12},
        {"coulo1 apex", coulo1_, {kH30 - 1, kH30 - 1}, {0, 0}, 0},
        {"coulo3 inside the cone", coulo3_, {5, 4, 3}, {5 - kH30, 4 - kH30, 3 - kH30}, 1e-12},
        {"coulo3 accepted at the origin", coulo3_, {kH30 - 1, kH30 - 2, kH30 - 3}, {0, 0, 0}, 1e-15},
        // sigma - k (1, -1, -1) projected on tr q = 0.
        {"tresc3 (3, 0, -1)", tresc3_, {3, 0, -1}, {1, 0, -1}, 1e-12},
        {"tresc3 pure pressure", tresc3_, {-2, -2, -2}, {0, 0, 0}, 0},
        // Tension cut-off c = t = 1: q = (sigma1 - t, 0).
        {"tr2dtt (3, -1)", by_group(tr2dtt, 1, 1, 1, 1), {3, -1}, {2, 0}, 1e-12},
        // The zero-stress rule of every minimiser.
        {"zero stress tresdp", tresdp_, tiny2, {0, 0, 0}, 0},
        {"zero stress vmisdp", vmisdp_, tiny2, {0, 0, 0}, 0},
        {"zero stress tr2dtt", by_group(tr2dtt, 1, 1, 1, 1), tiny2, {0, 0, 0}, 0},
        {"zero stress trescp", by_group(trescp, 1, 0, 1, 2), tiny2, {0, 0, 0}, 0},
        {"zero stress vmiscp", by_group(vmiscp, 1, 0, 1, 2), tiny2, {0, 0, 0}, 0},
        {"zero stress coulo1", coulo1_, tiny2, {0, 0, 0}, 0},
        {"zero stress coulo3", coulo3_, tiny3, {0, 0, 0}, 0},
        {"zero stress tresc3", tresc3_, tiny3, {0, 0, 0}, 0},
    };
    for (const Case &c : cases) {
        Record r;
        std::vector<double> s = c.sigma;
        c.run(FView<double>(s.data(), int64_t(s.size())), r.view());
        for (std::size_t i = 0; i < c.q.size(); ++i)
            EXPECT_NEAR(r.v[i], c.q[i], c.tol * std::max(1.0, std::fabs(c.q[i]))) << c.name << " q" << i + 1;
    }
}

// The scalar Newton iteration of vmiscp stops at its step limit: from
// sigma = (1e4, 0) with p = 4 the iteration on m never meets the
// tolerance, and it returns q of its 50th iterate (the sequence written
// out here).
TEST(LimiMinimisers, NewtonStepLimits) {
    const double k = 1, r = 1, p = 4, s1 = 1e4, s2 = 0;
    const double a = std::pow(2 * k, p), s = p / 2 - 1, c = 0.5 * a * std::pow(0.25, s);
    const double d = s1 - s2, sum = s1 + s2, g = (6 * d * d + 6 * sum * sum) * r, h = 9 * d * d + 3 * sum * sum;
    const double l = r * r * (h - 8 * d * d);
    std::vector<double> m{a};
    for (int32_t i = 1; i <= 51; ++i) {
        const double x = m.back(), b = g * x + h * x * x + l, e = 3 * x * x + 4 * r * x + r * r;
        const double res = c * std::pow(b, s) - std::pow(e, p - 2) * x;
        ASSERT_GE(std::fabs(res), 1e-7) << "step " << i;
        const double dd = (2 * h * x + g) * s * c * std::pow(b, s - 1) - std::pow(e, p - 2) -
                          (6 * x + 4 * r) * (p - 2) * x * std::pow(e, p - 3);
        m.push_back(x - res / dd);
    }
    const auto q1 = [&](double x) { return ((d + sum) * r + (sum + 3 * d) * x) / (2 * (r + x) * (3 * x + r)); };
    std::vector<double> sigma{s1, s2};
    Record v;
    FArray<double> w = strengths(k);
    vmiscp(FView<double>(sigma.data(), 2), v.view(), w.view(), r, p);
    EXPECT_NEAR(v.v[0], q1(m[50]), 1e-9 * std::fabs(q1(m[50])));
    EXPECT_GT(std::fabs(q1(m[50]) - q1(m[51])), 1e-3 * std::fabs(q1(m[50])));
}

// ---------------------------------------------------------------------------
// Every polyhedral minimiser against a direct numerical minimisation of
// Phi at one point, for p = 1, 1.5 and 2.5: pi is written here from the
// criterion itself (with an exact penalty outside its cone), and Phi is
// minimised by nested golden sections.

using Dissipation = std::function<double(const std::vector<double> &)>;
constexpr double kInf = 1e300;

double phi_of(const Dissipation &pi, const std::vector<double> &q, const std::vector<double> &s, double r,
              double p) {
    const double d = pi(q);
    if (d >= kInf) return kInf;
    double v = std::pow(d, p) / p;
    for (std::size_t i = 0; i < q.size(); ++i) v += 0.5 * r * q[i] * q[i] - s[i] * q[i];
    return v;
}

// The minimum of a convex f over the box |q_i| <= b by nested golden
// sections: the least value over the inner coordinates is convex in the
// outer one.
double golden(const std::function<double(double)> &g, double lo, double hi, double &at) {
    const double k = 0.5 * (std::sqrt(5.0) - 1.0);
    double a = hi - k * (hi - lo), b = lo + k * (hi - lo), ga = g(a), gb = g(b);
    for (int it = 0; it < 72; ++it) {
        if (ga <= gb) {
            hi = b, b = a, gb = ga, a = hi - k * (hi - lo), ga = g(a);
        } else {
            lo = a, a = b, ga = gb, b = lo + k * (hi - lo), gb = g(b);
        }
    }
    at = 0.5 * (lo + hi);
    return g(at);
}

std::vector<double> direct_minimum(const std::function<double(const std::vector<double> &)> &f, std::size_t n,
                                   double bound) {
    std::vector<double> x(n, 0.0);
    std::function<double(std::size_t)> level = [&](std::size_t i) -> double {
        if (i == n) return f(x);
        double at = 0.0;
        const auto g = [&](double v) {
            x[i] = v;
            return level(i + 1);
        };
        golden(g, -bound, bound, at);
        x[i] = at;
        return level(i + 1);
    };
    level(0);
    return x;
}

struct Numerical {
    std::string name;
    Minimiser run;
    Dissipation pi;
    std::vector<double> sigma;
    bool deviatoric = false; // q on q1 + q2 + q3 = 0
};

double mc_cone(const std::vector<double> &q, double c, double phi) {
    const double f = phi * 3.141592653589793 / 180.0;
    double t = 0.0, s = 0.0;
    for (double v : q) t += v, s += std::fabs(v);
    // Outside the cone an exact penalty on the distance to it.
    return c * std::cos(f) / std::sin(f) * t + 1e3 * std::max(std::sin(f) * s - t, 0.0);
}

// The plane-stress Mohr-Coulomb domain, |s1 - s2| and the two values
// against 0 as the third: its support function is the largest power over
// the six corners (tensile strength t, compressive strength y).
double mc_plane_stress(const std::vector<double> &q, double c, double phi) {
    const double f = phi * 3.141592653589793 / 180.0, s = std::sin(f);
    const double y = 2 * c * std::cos(f) / (1 - s), t = 2 * c * std::cos(f) / (1 + s);
    const double corners[6][2] = {{t, t}, {t, 0}, {0, t}, {-y, -y}, {-y, 0}, {0, -y}};
    double best = 0.0;
    for (const auto &k : corners) best = std::max(best, k[0] * q[0] + k[1] * q[1]);
    return best;
}

TEST(LimiMinimisers, AgainstADirectMinimisationForEveryIndex) {
    const Dissipation cone2 = [](const std::vector<double> &q) { return mc_cone(q, 1, 30); };
    const Dissipation cone3 = cone2;
    const Dissipation hexagon = [](const std::vector<double> &q) { return mc_plane_stress(q, 1, 30); };
    const Dissipation tresca_hexagon = [](const std::vector<double> &q) { return mc_plane_stress(q, 1.2, 0); };
    const Dissipation tresca3 = [](const std::vector<double> &q) {
        return 1.2 * (std::fabs(q[0]) + std::fabs(q[1]) + std::fabs(q[2]));
    };
    const Dissipation cutoff = [](const std::vector<double> &q) {
        const double a = q[0], b = q[1];
        return 1.0 * (std::fabs(a) + std::fabs(b) - (a + b)) + 0.5 * (a + b) + 1e3 * std::max(-(a + b), 0.0);
    };
    for (const double p : {1.0, 1.5, 2.5}) {
        const double r = 0.7;
        const std::vector<Numerical> cases = {
            {"coulo1 edge", by_angle(coulo1, 1, 30, r, p), cone2, {2, -3}},
            {"coulo1 compression", by_angle(coulo1, 1, 30, r, p), cone2, {-1, -9}},
            {"coulo1 tension", by_angle(coulo1, 1, 30, r, p), cone2, {4, 3.5}},
            {"coulcp shear", by_angle(coulcp, 1, 30, r, p), hexagon, {2, -3}},
            {"coulcp compression", by_angle(coulcp, 1, 30, r, p), hexagon, {-1, -9}},
            {"coulcp tension", by_angle(coulcp, 1, 30, r, p), hexagon, {4, 3.5}},
            {"trescp", by_group(trescp, 1.2, 0, r, p), tresca_hexagon, {3, -1}},
            {"trescp compression", by_group(trescp, 1.2, 0, r, p), tresca_hexagon, {-1, -4}},
            {"coulo3 facet", by_angle(coulo3, 1, 30, r, p), cone3, {2, -1, -5}},
            {"coulo3 edge", by_angle(coulo3, 1, 30, r, p), cone3, {1, 1, -7}},
            {"coulo3 compression", by_angle(coulo3, 1, 30, r, p), cone3, {-1, -2, -9}},
            {"tresc3", by_group(tresc3, 1.2, 0, r, p), tresca3, {3, 0, -1}, true},
            {"tresc3 edge", by_group(tresc3, 1.2, 0, r, p), tresca3, {4, 3.9, -2}, true},
            {"tr2dtt shear", by_group(tr2dtt, 1, 0.5, r, p), cutoff, {3, -1}},
            {"tr2dtt tension", by_group(tr2dtt, 1, 0.5, r, p), cutoff, {2, 1.5}},
            {"tr2dtt compression", by_group(tr2dtt, 1, 0.5, r, p), cutoff, {0.2, -2.5}},
        };
        for (const Numerical &c : cases) {
            SCOPED_TRACE(c.name + ", p = " + std::to_string(p));
            const std::size_t n = c.sigma.size();
            Record rec;
            std::vector<double> s = c.sigma;
            c.run(FView<double>(s.data(), int64_t(n)), rec.view());
            const std::vector<double> got(rec.v, rec.v + n);
            // The deviatoric plane of Tresca in 3D by two coordinates.
            const auto lift = [&](const std::vector<double> &u) {
                if (!c.deviatoric) return u;
                const double a = 1 / std::sqrt(2.0), b = 1 / std::sqrt(6.0);
                return std::vector<double>{a * u[0] + b * u[1], -a * u[0] + b * u[1], -2 * b * u[1]};
            };
            const auto f = [&](const std::vector<double> &u) { return phi_of(c.pi, lift(u), c.sigma, r, p); };
            double bound = 1.0;
            for (double v : c.sigma) bound += 2.0 * std::fabs(v) / r;
            const std::vector<double> u = direct_minimum(f, c.deviatoric ? 2 : n, bound);
            const std::vector<double> want = lift(u);
            const double value = phi_of(c.pi, got, c.sigma, r, p), direct = f(u);
            EXPECT_LE(value, direct + 1e-9);
            for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << "q" << i + 1;
        }
    }
}

TEST(LimiSupportFunctions, HandValues) {
    const auto tensor = [](double d1, double d2, double d3) {
        FArray<double> t(9);
        t.fill(0.0);
        t(1) = d1;
        t(5) = d2;
        t(9) = d3;
        return t;
    };
    double pi = -1;
    // phi = 0: Tresca's c S for a rate without change of volume, and c per
    // unit of |T| on top when the rate changes volume.
    FArray<double> isochoric = tensor(1, -0.25, -0.75);
    apclb(isochoric.view(), 3, 0, pi);
    EXPECT_NEAR(pi, 3 * 2, 1e-12);
    FArray<double> d = tensor(0.5, -2, 1);
    apclb(d.view(), 3, 0, pi);
    EXPECT_NEAR(pi, 3 * (3.5 + 0.5), 1e-12);
    FArray<double> swelling = tensor(0.1, 0.1, 0.1);
    apclb(swelling.view(), 2, 0, pi);
    EXPECT_NEAR(pi, 2 * (0.3 + 0.3), 1e-12);
    FArray<double> v = tensor(0.2, 0.2, 0.2);
    apclb(v.view(), 3, 30, pi);
    EXPECT_NEAR(pi, 3 * kH30 * 0.6, 1e-12);
    // Outside the cone: ((T + S)/2)(2 c cos phi - 250 (1 - sin phi))/(1 + sin phi) + 125 (S - T).
    FArray<double> o = tensor(1, -2, 0);
    apclb(o.view(), 1, 30, pi);
    EXPECT_NEAR(pi, 1.0 * (std::sqrt(3.0) - 125) / 1.5 + 125 * 4, 1e-10);
    // The continuation is the strength's own: c in any unit scales it.
    for (const double c : {1e-3, 1e3, 1e6}) {
        apclb(o.view(), c, 30, pi);
        EXPECT_NEAR(pi, c * ((std::sqrt(3.0) - 125) / 1.5 + 125 * 4), 1e-12 * c * 500) << c;
    }
    // The plane-stress hexagon: phi = 0 gives c (|d1| + |d2| + |d1 + d2|)
    // whatever the zz entry; a biaxial stretch gives 2 t, t = 2c cos phi /
    // (1 + sin phi); a shear xy = 1 has the in-plane values (1, -1).
    apclcp(d.view(), 3, 0, pi);
    EXPECT_NEAR(pi, 3 * (0.5 + 2 + 1.5), 1e-12);
    FArray<double> biaxial = tensor(1, 1, 7);
    apclcp(biaxial.view(), 1, 30, pi);
    EXPECT_NEAR(pi, 2 * std::sqrt(3.0) / 1.5, 1e-12);
    FArray<double> shear = tensor(0, 0, 0);
    shear(4) = shear(2) = 1;
    apclcp(shear.view(), 1, 30, pi);
    EXPECT_NEAR(pi, std::sqrt(3.0) / 0.5, 1e-12); // the compressive corner (0, -Y)
    FArray<double> s = tensor(1, -1, 0), w = strengths(1.5, 0.25);
    apmis(s.view(), w.view(), pi);
    EXPECT_NEAR(pi, 2 * 1.5, 1e-12);
    FArray<double> t = tensor(2, -1, 0.5);
    aptrt(t.view(), w.view(), pi, 1);
    EXPECT_NEAR(pi, 1.5 * (3.5 - 1.5) + 0.25 * 1.5, 1e-12);
    pi = 7;
    aptrt(t.view(), w.view(), pi, 0);
    EXPECT_EQ(pi, 7);
}

} // namespace
} // namespace voran
