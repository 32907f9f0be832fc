// Kernel type 1 under INAT 2: one Fourier harmonic n (cosine terms) of an
// axisymmetric body.  A singular point (rho, y) stands for the ring of
// radius rho around the y axis; its kernel is the harmonic n of the 3D
// Kelvin solution of the ring's loads, at the field point P = (x, y, 0).
//
// Points (radius, axis) of the meridian plane; components 1 radial, 2 axial,
// 3 circumferential (the circumferential ones are the sine terms), 3 per
// point, for the loads and for out alike.
//
// The ring integral: half the ring (theta from 0 to pi, four sectors of the
// 2-point Gauss rule, counted twice by symmetry) of the Kelvin solution minus
// that of the straight segment tangent to the ring at theta = 0, plus the
// segment's closed form (depy1t, cony1t), which carries the singular part.
// A point on the axis (rho below 1e-20) is a single 3D load.
#include "boundary/kernel_parts.hpp"
#include "boundary/kernels.hpp"

#include "fe/shapes/rule_suppliers.hpp"

#include <cmath>

namespace voran {

using namespace kernel_parts;

namespace {

// Radii below the single-precision 1e-20 lie on the axis.
const double axis_radius = static_cast<double>(1e-20f);

void store(FView<double> out, const Vec3 &acc) {
    for (int32_t j = 1; j <= 3; ++j) out(j) = acc[j - 1];
}

// The meridian-plane geometry of the tangent segment of the ring of s seen
// from x: r, r-hat, s = r / (pi rho), q = sqrt(1 + s^2), lambda = ln((q + 1) / s).
struct Segment {
    double rho, r, rh[2], s, q, lambda;
    Segment(FView<double> p, FView<double> x) : rho(p(1)) {
        const double d1 = x(1) - p(1), d2 = x(2) - p(2);
        r = std::sqrt(d1 * d1 + d2 * d2);
        rh[0] = d1 / r;
        rh[1] = d2 / r;
        s = r / (pi * rho);
        q = std::sqrt(1.0 + s * s);
        lambda = std::log((q + 1.0) / s);
    }
};

double delta(int32_t j, int32_t k) { return j == k ? 1.0 : 0.0; }

// The Kelvin displacement of the segment of length 2 pi rho per unit angle,
// with the plane singular part divided by rho: IS 0 and 1 the segment (IS 0
// without that part), IS 2 and 3 that part alone; other values nothing.
void tangent_displacement(FView<double> p, FView<double> x, double e, double nu, double load, int32_t is, int32_t k,
                          Vec3 &acc) {
    if (is < 0 || is > 3 || k < 1 || k > 3) return;
    const double rho = p(1), mu = e / (2.0 * nu + 2.0);
    // The plane singular part of the segment, over rho: the plane Kelvin
    // logarithm in the meridian directions, the Laplace one (conductivity mu)
    // in the circumferential direction.
    const auto singular = [&](int32_t part, double sign) {
        if (k <= 2) {
            Vec3 plane = {0.0, 0.0, 0.0};
            plane_displacement(p, x, e, nu, load, part, k, plane);
            for (int32_t j = 0; j < 2; ++j) acc[j] += sign * plane[j] / rho;
        } else {
            acc[2] += sign * laplace_potential(p, x, mu, load, part) / rho;
        }
    };
    if (is >= 2) {
        singular(is, 1.0);
        return;
    }
    const Segment g(p, x);
    const double dt = eight_pi * mu * (1.0 - nu) * rho * g.q;
    if (k <= 2) {
        for (int32_t j = 1; j <= 2; ++j)
            acc[j - 1] += load * (g.rh[j - 1] * g.rh[k - 1] + (3.0 - 4.0 * nu) * g.lambda * g.q * delta(j, k)) / dt;
    } else {
        acc[2] += load * (4.0 * (1.0 - nu) * g.lambda * g.q - 1.0) / dt;
    }
    if (is == 0) singular(2, -1.0);
}

// The Kelvin traction of the segment, likewise, with the normal vn as given.
void tangent_traction(FView<double> p, FView<double> x, FView<double> vn, double nu, double load, int32_t is,
                      int32_t k, Vec3 &acc) {
    if (is < 0 || is > 3 || k < 1 || k > 3) return;
    const double rho = p(1);
    const auto singular = [&](int32_t part, double sign) {
        if (k <= 2) {
            Vec3 plane = {0.0, 0.0, 0.0};
            plane_traction(p, x, vn, nu, load, part, k, plane);
            for (int32_t j = 0; j < 2; ++j) acc[j] += sign * plane[j] / rho;
        } else {
            acc[2] += sign * laplace_flux(p, x, vn, load, part) / rho;
        }
    };
    if (is >= 2) {
        singular(is, 1.0);
        return;
    }
    const Segment g(p, x);
    const double n[2] = {vn(1), vn(2)};
    const double u = g.rh[0] * n[0] + g.rh[1] * n[1];
    const double c = 1.0 - 2.0 * nu;
    const double gt = four_pi * (1.0 - nu) * rho * g.q * g.r;
    if (k <= 2) {
        const double s2 = g.s * g.s;
        for (int32_t j = 1; j <= 2; ++j) {
            const double t = c * (g.rh[j - 1] * n[k - 1] - g.rh[k - 1] * n[j - 1]) +
                             u * (3.0 * s2 + 2.0) / (s2 + 1.0) * g.rh[j - 1] * g.rh[k - 1] + c * u * delta(j, k);
            acc[j - 1] -= load * t / gt;
        }
    } else {
        acc[2] -= load * u * (1.0 / (g.q * g.q) + c) / gt;
    }
    if (is == 0) singular(2, -1.0);
}

// The harmonic n of the rings of the singular points.  row(S, load, is, k):
// row k of the 3D kernel at P for the load at S; tangent(point, load, is, acc):
// the closed-form segment of one point.
template <class Row, class Tangent>
void ring_kernel(FView<double> xs, FView<double> out, FView<double> f, int32_t nps, FView<int32_t> is, int32_t kdly,
                 int32_t n, const Row &row, const Tangent &tangent) {
    Vec3 acc = {0.0, 0.0, 0.0};
    double xg[2], wg[2];
    gausst(2, FView<double>(xg, 2), FView<double>(wg, 2));
    const double quarter = pi / 4.0;
    for (int32_t i = 1; i <= nps; ++i) {
        FView<double> point = xs.at(2 * i - 1);
        const double rho = point(1), y = point(2);
        const double load = f(kdly + 3 * (i - 1));
        if (rho < axis_radius) {
            // One 3D load on the axis: harmonic 0 of an axial load, harmonic 1
            // of the radial and circumferential ones.
            const Vec3 q = {0.0, y, 0.0};
            if (n == 0 && kdly == 2) {
                const Vec3 r2 = row(q, load, is(i), 2);
                for (int32_t j = 0; j < 3; ++j) acc[j] += two_pi * r2[j];
            } else if (n == 1 && (kdly == 1 || kdly == 3)) {
                const Vec3 r1 = row(q, load, is(i), 1), r3 = row(q, load, is(i), 3);
                const double sign = kdly == 1 ? 1.0 : -1.0;
                acc[0] += sign * pi * r1[0];
                acc[1] += sign * pi * r1[1];
                acc[2] -= sign * pi * r3[2];
            }
            continue;
        }
        if (is(i) == 0 || is(i) == 1) {
            for (int32_t sector = 0; sector <= 3; ++sector) {
                for (int32_t g = 0; g < 2; ++g) {
                    const double theta = (1.0 + xg[g]) * quarter / 2.0 + sector * quarter;
                    const double c = quarter * wg[g] * load;
                    const double cn = std::cos(n * theta), sn = std::sin(n * theta);
                    const double ct = std::cos(theta), st = std::sin(theta);
                    // The ring point and the point of the tangent segment.
                    const Vec3 q = {rho * ct, y, rho * st}, l = {rho, y, rho * theta};
                    if (kdly == 1) {
                        const Vec3 r1 = row(q, c, 1, 1), r3 = row(q, c, 1, 3), l1 = row(l, c, 1, 1);
                        acc[0] += (ct * r1[0] + st * r3[0]) * cn - l1[0];
                        acc[1] += (ct * r1[1] + st * r3[1]) * cn - l1[1];
                        acc[2] -= (ct * r1[2] + st * r3[2]) * sn;
                    } else if (kdly == 2) {
                        const Vec3 r2 = row(q, c, 1, 2), l2 = row(l, c, 1, 2);
                        acc[0] += cn * r2[0] - l2[0];
                        acc[1] += cn * r2[1] - l2[1];
                        acc[2] -= sn * r2[2];
                    } else if (kdly == 3) {
                        const Vec3 r1 = row(q, c, 1, 1), r3 = row(q, c, 1, 3), l3 = row(l, c, 1, 3);
                        acc[0] += (ct * r3[0] - st * r1[0]) * sn;
                        acc[1] += (ct * r3[1] - st * r1[1]) * sn;
                        acc[2] += (ct * r3[2] - st * r1[2]) * cn - l3[2];
                    }
                }
            }
        }
        tangent(point, load, is(i), acc);
    }
    store(out, acc);
}

} // namespace

void depy1t(FView<double> xs, FView<double> x, FView<double> out, double e, double nu, FView<double> f, int32_t nps,
            FView<int32_t> is, int32_t kdly) {
    Vec3 acc = {0.0, 0.0, 0.0};
    for (int32_t i = 1; i <= nps; ++i)
        tangent_displacement(xs.at(2 * i - 1), x, e, nu, f(kdly + 3 * (i - 1)), is(i), kdly, acc);
    store(out, acc);
}

void cony1t(FView<double> xs, FView<double> x, FView<double> vn, FView<double> out, double nu, FView<double> f,
            int32_t nps, FView<int32_t> is, int32_t kdly) {
    Vec3 acc = {0.0, 0.0, 0.0};
    for (int32_t i = 1; i <= nps; ++i)
        tangent_traction(xs.at(2 * i - 1), x, vn, nu, f(kdly + 3 * (i - 1)), is(i), kdly, acc);
    store(out, acc);
}

void depy1a(FView<double> xs, FView<double> x, FView<double> out, double e, double nu, FView<double> f, int32_t nps,
            FView<int32_t> is, int32_t kdly, int32_t n) {
    // The meridian kernel of a negative harmonic is not defined; the group
    // reader refuses one.
    if (n < 0) harmonic_stop(n, "DEPY1A");
    const Vec3 p = {x(1), x(2), 0.0};
    const auto row = [&](const Vec3 &s, double load, int32_t part, int32_t k) {
        Vec3 r = {0.0, 0.0, 0.0};
        kelvin_displacement(s, p, e, nu, load, part, k, r);
        return r;
    };
    const auto tangent = [&](FView<double> point, double load, int32_t part, Vec3 &acc) {
        tangent_displacement(point, x, e, nu, load, part, kdly, acc);
    };
    ring_kernel(xs, out, f, nps, is, kdly, n, row, tangent);
}

void cony1a(FView<double> xs, FView<double> x, FView<double> vn, FView<double> out, double nu, FView<double> f,
            int32_t nps, FView<int32_t> is, int32_t kdly, int32_t n) {
    if (n < 0) harmonic_stop(n, "CONY1A");
    const Vec3 p = {x(1), x(2), 0.0}, normal = {vn(1), vn(2), 0.0};
    const auto row = [&](const Vec3 &s, double load, int32_t part, int32_t k) {
        Vec3 r = {0.0, 0.0, 0.0};
        kelvin_traction(s, p, normal, nu, load, part, k, r);
        return r;
    };
    const auto tangent = [&](FView<double> point, double load, int32_t part, Vec3 &acc) {
        tangent_traction(point, x, vn, nu, load, part, kdly, acc);
    };
    ring_kernel(xs, out, f, nps, is, kdly, n, row, tangent);
}

void cij1a(FView<double> xs, FView<double> a, FView<double> b, double nu, FView<double> cf, int32_t kdly,
           int32_t n) {
    cf(1) = 0.0;
    cf(2) = 0.0;
    cf(3) = 0.0;
    if (xs(1) >= 1e-20) {
        // Off the axis: the plane free term, the Laplace one circumferentially.
        if (kdly == 1 || kdly == 2)
            cij1(a, b, nu, cf, kdly);
        else if (kdly == 3)
            cf(3) = sector(a, b).theta / two_pi;
        return;
    }
    // A node on the axis: from the edge a alone.
    const double la = std::sqrt(a(1) * a(1) + a(2) * a(2));
    const double a1 = a(1) / la, a2 = a(2) / la;
    const double fa = (1.0 + a2) / 2.0, g = a2 * a1 * a1 / (4.0 * (1.0 - nu));
    if (n == 0) {
        if (kdly == 2) cf(2) = fa - g;
    } else if (n == 1 || n < 0) {
        if (kdly == 1) cf(1) = fa + g / 2.0;
        if (kdly == 3) cf(3) = fa + g / 2.0;
    }
}

} // namespace voran
