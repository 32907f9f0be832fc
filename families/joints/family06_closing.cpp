// Closing fraction of an open point of an interface element: the fraction
// LAMBDA of the load step at which the point closes, from the positions
// P = X + U at the start of the step and the increment DU over it.
//
//   kind 1  the faces meet: the layer's Jacobian det(F0 + LAMBDA F1) vanishes
//   kind 2  the gap reaches face 1: G + LAMBDA DD lies in the tangent line
//           (2D) or plane (3D) of face 1
//   kind 3  the faces already touch: LAMBDA = 0
// A point on the axis of an axisymmetric FDQ6 weighs nothing and nothing
// holds its node pair: its gap is that of the element's two other points
// extended to r = 0 as a + b r^2, as its normal stress is (sigloc), so that
// it closes and opens on one measure.
// F0 and F1 are the reference gradients of P and DU at the point (rows the
// reference directions, columns the components); G and DD the gap and its
// increment at the point's node pair.  A point whose gap does not close
// (DD . n >= 0, n the normal of the deformed face) gives nothing.
#include "families/joints/family06.hpp"

#include "fe/shapes/rule_suppliers.hpp"
#include "fe/shapes/shapes.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

void resol2(double a, double b, double c, double &r) {
    r = 2.0;
    if (a == 0.0) {
        if (b != 0.0 && c / b <= 0.0) r = -c / b;
        return;
    }
    const double d = b * b - 4.0 * a * c;
    if (d < 0.0) return;
    double r1 = (std::sqrt(d) - b) / (2.0 * a), r2 = (-b - std::sqrt(d)) / (2.0 * a);
    for (double *root : {&r1, &r2}) {
        if (std::fabs(*root) <= 1e-4) *root = 0.0;
        if (*root < -1e-4) *root = 2.0;
    }
    r = std::min(r1, r2);
}

void resol3(double a2, double a1, double a0, double &r) {
    // x = t - A2 / 3 turns the cubic into t^3 + P t + Q = 0.
    const double p = a1 - a2 * a2 / 3.0;
    const double q = 2.0 * a2 * a2 * a2 / 27.0 - a1 * a2 / 3.0 + a0;
    const double d = p * p * p / 27.0 + q * q / 4.0;
    const double shift = a2 / 3.0;
    const auto admissible = [](double x) { return x < 0.0 ? 2.0 : x; };
    if (d > 1e-10) {
        const double u = std::sqrt(d) - q / 2.0, v = -q / 2.0 - std::sqrt(d);
        const double x1 = std::cbrt(u) + std::cbrt(v) - shift;
        r = x1 < 0.0 ? 2.0 : std::min(x1, 2.0);
    } else if (d >= -1e-10) {
        // A double root -3Q / (2P) and a simple one 3Q / P; with P = 0 the
        // root is triple, at t = 0.
        const double x1 = p == 0.0 ? -shift : -(3.0 * q / 2.0) / p - shift;
        const double x2 = p == 0.0 ? -shift : 3.0 * q / p - shift;
        r = std::min({admissible(x1), admissible(x2), 2.0});
    } else {
        const double s = std::sqrt(-p / 3.0);
        const double phi = std::acos(-(q / 2.0) / (p / 3.0) / s);
        const double pi = M_PI;
        const double x1 = -2.0 * s * std::cos(phi / 3.0) - shift;
        const double x2 = 2.0 * s * std::cos((pi - phi) / 3.0) - shift;
        const double x3 = 2.0 * s * std::cos((phi + pi) / 3.0) - shift;
        r = std::min({admissible(x1), admissible(x2), admissible(x3)});
    }
}

namespace {

using V3 = std::array<double, 3>;

V3 cross(const V3 &a, const V3 &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const V3 &a, const V3 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 plus(const V3 &a, double s, const V3 &b) { return {a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]}; }

// What the routines read of one element at one point.
struct Step {
    FView<double> x, u, du;
    int32_t ndim, nnode;

    // Position P = X + U and increment DU of node n (z = 0 in 2D).
    V3 position(int32_t n) const {
        V3 p{};
        for (int32_t d = 0; d < ndim; ++d) {
            const int64_t i = int64_t{n - 1} * ndim + d + 1;
            p[static_cast<std::size_t>(d)] = x(i) + u(i);
        }
        return p;
    }
    V3 increment(int32_t n) const {
        V3 p{};
        for (int32_t d = 0; d < ndim; ++d) p[static_cast<std::size_t>(d)] = du(int64_t{n - 1} * ndim + d + 1);
        return p;
    }
    // F0 and F1: row r the derivative of P (of DU) along reference direction r.
    void gradients(FView<double> dsf, V3 f0[3], V3 f1[3]) const {
        for (int32_t r = 0; r < 3; ++r) f0[r] = f1[r] = V3{};
        for (int32_t n = 1; n <= nnode; ++n) {
            const V3 p = position(n), dp = increment(n);
            for (int32_t r = 0; r < ndim; ++r) {
                const double g = dsf(int64_t{n - 1} * ndim + r + 1);
                f0[r] = plus(f0[r], g, p);
                f1[r] = plus(f1[r], g, dp);
            }
        }
    }
};

// The fraction found for point k: kept for the point, and as the step's
// fraction when it does not exceed the smallest so far.
void store(int32_t k, double lambda, int32_t kind) {
    tact1.word(6 + k) = lambda;
    if (lambda <= tact1.word(1)) {
        tact2.word(13) = k;
        tact1.procedure = kind;
        tact1.word(1) = lambda;
    }
}

// The gap G and its increment DD at point k of a 3D element: across the
// point's node pair, or for the centre of FDH16 the value of the 8-node
// face interpolation there (half the mid-side pairs less a quarter of the
// corner pairs).
struct Jump {
    V3 g{}, dd{};
    bool centre = false;
};

Jump jump_at(const Step &s, InterfaceShape shape, int32_t k) {
    Jump j;
    const int32_t a = lower_node(shape, k), b = upper_node(shape, k);
    if (a != kNoNode) {
        j.g = plus(s.position(b), -1.0, s.position(a));
        j.dd = plus(s.increment(b), -1.0, s.increment(a));
        return j;
    }
    j.centre = true;
    for (int32_t p : {1, 3, 7, 9, 2, 4, 6, 8}) {
        const double c = (p % 2 == 1) ? -0.25 : 0.5;
        const int32_t pa = lower_node(shape, p), pb = upper_node(shape, p);
        j.g = plus(j.g, c, plus(s.position(pb), -1.0, s.position(pa)));
        j.dd = plus(j.dd, c, plus(s.increment(pb), -1.0, s.increment(pa)));
    }
    return j;
}

bool closed_gap(const Jump &j) {
    return !j.centre && std::fabs(j.g[0]) + std::fabs(j.g[1]) + std::fabs(j.g[2]) <= 1e-5;
}

double det3(const V3 &c1, const V3 &c2, const V3 &c3) { return dot(c1, cross(c2, c3)); }

// The tangents of face 1 at a point and their increments, from the face's
// own interpolation ("MBT6" over nodes 1, 2, 3, 7, 8, 9 of FDP12; "MBQ8"
// over nodes 1 to 4, 9 to 12 of FDH16).
struct FaceTangents {
    V3 tr{}, ts{}, dtr{}, dts{};
};

FaceTangents face_tangents(const Step &s, InterfaceShape shape, int32_t k) {
    constexpr int32_t prism_face[6] = {1, 2, 3, 7, 8, 9};
    constexpr int32_t hexa_face[8] = {1, 2, 3, 4, 9, 10, 11, 12};
    const bool prism = shape == InterfaceShape::P12;
    double r = 0.0, t = 0.0;
    if (prism) {
        FArray<double> hr(6), hs(6), hw(6);
        hammer(6, hr.view(), hs.view(), hw.view());
        r = hr(k);
        t = hs(k);
    } else {
        r = fdh16_xi(k);
        t = fdh16_eta(k);
    }
    const int32_t m = prism ? 6 : 8;
    FArray<int32_t> kn(8);
    FArray<double> vn(8), vdn(16);
    kn.fill(1);
    inter1(r, t, kn.view(), vn.view(), vdn.view(), prism ? "MBT6    " : "MBQ8    ");
    FaceTangents f;
    for (int32_t i = 1; i <= m; ++i) {
        const int32_t n = prism ? prism_face[i - 1] : hexa_face[i - 1];
        const V3 p = s.position(n), dp = s.increment(n);
        f.tr = plus(f.tr, vdn(2 * i - 1), p);
        f.ts = plus(f.ts, vdn(2 * i), p);
        f.dtr = plus(f.dtr, vdn(2 * i - 1), dp);
        f.dts = plus(f.dts, vdn(2 * i), dp);
    }
    return f;
}

// FDP12 and FDH16 open at the start: the gap reaches the tangent plane of
// face 1 when (G + L DD) . [(Tr + L DTr) x (Ts + L DTs)] = 0.
void open_point(const Step &s, InterfaceShape shape, FView<double> dsf, int32_t k) {
    V3 f0[3], f1[3];
    s.gradients(dsf, f0, f1);
    const V3 n = cross(f0[0], f0[1]);
    const Jump j = jump_at(s, shape, k);
    if (dot(j.dd, n) >= 0.0) return;
    if (closed_gap(j)) return store(k, 0.0, 3);
    const FaceTangents f = face_tangents(s, shape, k);
    const V3 c0 = cross(f.tr, f.ts);
    const V3 c1 = plus(cross(f.tr, f.dts), 1.0, cross(f.dtr, f.ts));
    const V3 c2 = cross(f.dtr, f.dts);
    const double t0 = dot(j.g, c0), t1 = dot(j.g, c1) + dot(j.dd, c0), t2 = dot(j.g, c2) + dot(j.dd, c1),
                 t3 = dot(j.dd, c2);
    double lambda = 2.0;
    // A significant cubic term of either sign keeps the cubic.
    const double a3 = std::fabs(t3);
    if (a3 > 0.0 && std::min({std::fabs(t2), std::fabs(t1), std::fabs(t0)}) / a3 <= 1e6)
        resol3(t2 / t3, t1 / t3, t0 / t3, lambda);
    else
        resol2(t2, t1, t0, lambda);
    if (lambda == 2.0) return;
    store(k, lambda, 2);
}

} // namespace

namespace {

// The closing fraction of point k of an FDQ6 whose node pair has the gap g
// and the increment dd: the faces meet (kind 1, the layer's Jacobian at the
// point; only where the pair is the point's own, `layer`) or the gap
// reaches the tangent line of face 1 (kind 2).
void closing2(const Step &s, FView<double> dsf, int32_t k, const V3 &g, const V3 &dd, bool layer) {
    V3 f0[3], f1[3];
    s.gradients(dsf, f0, f1);
    // The normal of the deformed face is (-y_xi, x_xi).
    if (dd[1] * f0[0][0] - dd[0] * f0[0][1] >= 0.0) return;
    if (std::fabs(g[0]) + std::fabs(g[1]) <= 1e-5) return store(k, 0.0, 3);

    double lambda = 2.0;
    if (layer) {
        const double det_f1 = f1[0][0] * f1[1][1] - f1[0][1] * f1[1][0];
        const double mixed = f0[0][0] * f1[1][1] + f1[0][0] * f0[1][1] - f1[0][1] * f0[1][0] - f1[1][0] * f0[0][1];
        const double det_f0 = f0[0][0] * f0[1][1] - f0[0][1] * f0[1][0];
        resol2(det_f1, mixed, det_f0, lambda);
        if (lambda == 2.0) return;
        const V3 gl = plus(g, lambda, dd);
        const double e = tact1.word(3);
        if (gl[0] * gl[0] + gl[1] * gl[1] <= 100.0 * e * e) return store(k, lambda, 1);
    }

    // The tangent of the face-1 curve 1, 5, 2 at the point, and its increment.
    const double xi = xsi[static_cast<std::size_t>(k - 1)];
    const V3 p1 = s.position(1), p2 = s.position(2), p5 = s.position(5);
    const V3 d1 = s.increment(1), d2 = s.increment(2), d5 = s.increment(5);
    V3 t{}, dt{};
    for (std::size_t c = 0; c < 2; ++c) {
        t[c] = (p1[c] + p2[c] - 2.0 * p5[c]) * xi + (p2[c] - p1[c]) / 2.0;
        dt[c] = (d1[c] + d2[c] - 2.0 * d5[c]) * xi + (d2[c] - d1[c]) / 2.0;
    }
    resol2(dd[1] * dt[0] - dd[0] * dt[1], g[1] * dt[0] - g[0] * dt[1] + dd[1] * t[0] - dd[0] * t[1],
           g[1] * t[0] - g[0] * t[1], lambda);
    const V3 tl = plus(t, lambda, dt);
    if (std::sqrt(tl[0] * tl[0] + tl[1] * tl[1]) < 1e-5) return;
    store(k, lambda, 2);
}

// The gap and its increment across the node pair of FDQ6 point j.
void pair_jump(const Step &s, int32_t j, V3 &g, V3 &dd) {
    const int32_t a = ni6[static_cast<std::size_t>(j - 1)], b = ns6[static_cast<std::size_t>(j - 1)];
    g = plus(s.position(b), -1.0, s.position(a));
    dd = plus(s.increment(b), -1.0, s.increment(a));
}

} // namespace

void deter2(FView<double> x, FView<double> u, FView<double> du, FView<double> dsf, int32_t k, int32_t nnode) {
    const Step s{x, u, du, 2, nnode};
    V3 g{}, dd{};
    pair_jump(s, k, g, dd);
    closing2(s, dsf, k, g, dd, true);
}

void deter2_axis(FView<double> x, FView<double> u, FView<double> du, FView<double> dsf, int32_t k, int32_t far,
                 int32_t nnode) {
    const Step s{x, u, du, 2, nnode};
    // The radii of the points, as the stresses take them.
    const auto radius = [&](int32_t j) {
        return (x(2 * ni6[static_cast<std::size_t>(j - 1)] - 1) + x(2 * ns6[static_cast<std::size_t>(j - 1)] - 1)) /
               2.0;
    };
    const double rm = radius(2), rf = radius(far), cm = rf * rf / (rf * rf - rm * rm), cf = -rm * rm / (rf * rf - rm * rm);
    V3 gm{}, ddm{}, gf{}, ddf{};
    pair_jump(s, 2, gm, ddm);
    pair_jump(s, far, gf, ddf);
    closing2(s, dsf, k, plus(V3{cm * gm[0], cm * gm[1], 0.0}, cf, gf), plus(V3{cm * ddm[0], cm * ddm[1], 0.0}, cf, ddf),
             false);
}

void deter3(FView<double> x, FView<double> u, FView<double> du, FView<double> dsf, int32_t k, int32_t nnode) {
    const std::string &type = eletyp.name;
    if (!(type.compare(0, 5, "FDP12") == 0 || type.compare(0, 5, "FDH16") == 0)) return;
    const Step s{x, u, du, 3, nnode};
    V3 f0[3], f1[3];
    s.gradients(dsf, f0, f1);
    const Jump j = jump_at(s, interface_shape(type), k);
    if (dot(j.dd, cross(f0[0], f0[1])) >= 0.0) return;
    if (closed_gap(j)) return store(k, 0.0, 3);

    // det(F0 + L F1) = c3 L^3 + c2 L^2 + c1 L + c0, the determinant taken by
    // rows (multilinear in each).
    const double c0 = det3(f0[0], f0[1], f0[2]), c3 = det3(f1[0], f1[1], f1[2]);
    const double c1 = det3(f1[0], f0[1], f0[2]) + det3(f0[0], f1[1], f0[2]) + det3(f0[0], f0[1], f1[2]);
    const double c2 = det3(f0[0], f1[1], f1[2]) + det3(f1[0], f0[1], f1[2]) + det3(f1[0], f1[1], f0[2]);
    double lambda = 2.0;
    if (c3 == 0.0 || std::min({std::fabs(c2), std::fabs(c1), std::fabs(c0)}) / std::fabs(c3) >= 1e10)
        resol2(c2, c1, c0, lambda);
    else
        resol3(c2 / c3, c1 / c3, c0 / c3, lambda);
    if (lambda == 2.0) return;
    store(k, lambda, 1);
}

void deterp(FView<double> x, FView<double> u, FView<double> du, FView<double> dsf, int32_t k, int32_t nnode) {
    open_point(Step{x, u, du, 3, nnode}, InterfaceShape::P12, dsf, k);
}

void deterh(FView<double> x, FView<double> u, FView<double> du, FView<double> dsf, int32_t k, int32_t nnode) {
    open_point(Step{x, u, du, 3, nnode}, InterfaceShape::H16, dsf, k);
}

} // namespace voran
