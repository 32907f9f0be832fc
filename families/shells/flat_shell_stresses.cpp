// Stresses and generalised stresses of the flat shells "COT3" and "COQ4",
// at the element centre or at its corners, in the element frame or as
// global tensors (layout in families/shells/family05.hpp).
//
// At a point and a position zeta in [-1, 1] across the thickness (z = zeta
// h/2 along e3, zeta = +1 the upper face): (sxx, syy, sxy) = D (e + z k),
// e the membrane strains and k the curvatures of the Discrete Kirchhoff
// fields; the transverse shears are the mean values through the thickness
// from moment equilibrium, sxz = (dMXX/dx + dMXY/dy)/h and
// syz = (dMXY/dx + dMYY/dy)/h with M = h^3/12 D k, from the second
// derivatives of the rotation fields (the derivatives of the Jacobian
// neglected).  Generalised stresses: the two-point rule zeta = +-g through
// the thickness, N = h/2 sum s(zeta), M = (h/2)^2 sum zeta s(zeta).
#include "families/shells/family05.hpp"
#include "families/shells/flat_facets.hpp"

#include "fe/element_helpers.hpp"
#include "fe/shapes/shapes.hpp"
#include "records/model.hpp"

#include <array>
#include <cmath>

namespace voran {

namespace flat {

namespace {

// Second derivatives (xi xi, xi eta, eta eta) of the six-node triangle
// functions (constant) and of the eight-node serendipity functions.
void t6_second(double s[6][3]) {
    static constexpr double k[6][3] = {{4, 0, 0}, {0, 0, 4}, {4, 4, 4}, {0, 4, 0}, {0, -4, -8}, {-8, -4, 0}};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 3; ++j) s[i][j] = k[i][j];
}

void q8_second(double xi, double eta, double s[8][3]) {
    static constexpr double kXi[4] = {-1.0, 1.0, 1.0, -1.0}, kEta[4] = {-1.0, -1.0, 1.0, 1.0};
    for (int i = 0; i < 4; ++i) {
        const double a = xi * kXi[i], b = eta * kEta[i];
        s[i][0] = (1.0 + b) / 2.0;
        s[i][1] = kXi[i] * kEta[i] * (2.0 * a + 2.0 * b + 1.0) / 4.0;
        s[i][2] = (1.0 + a) / 2.0;
    }
    // Mid-sides 5 and 7 (eta = -1, +1), 6 and 8 (xi = +1, -1).
    for (int m = 0; m < 2; ++m) {
        const double en = m == 0 ? -1.0 : 1.0, xn = m == 0 ? 1.0 : -1.0;
        s[4 + 2 * m][0] = -(1.0 + eta * en);
        s[4 + 2 * m][1] = -xi * en;
        s[4 + 2 * m][2] = 0.0;
        s[5 + 2 * m][0] = 0.0;
        s[5 + 2 * m][1] = -eta * xn;
        s[5 + 2 * m][2] = -(1.0 + xi * xn);
    }
}

// kappa, d kappa/dx and d kappa/dy at a point from the bending unknowns ub
// (3 NC): kappa from the curvature rows b divided by `scale` (2A or det J);
// the derivatives from the second derivatives s (xi xi, xi eta, eta eta) of
// the 2 NC functions with the cofactors applied twice and divided by scale^2.
// `tiny_squares_vanish`: the square of a cofactor of at most 1e-10 in
// magnitude is taken as 0 (the triangle's rule).
template <int NC>
void bending_state(const double *b, double scale, const double (*s)[3], const double cof[4], const Sides<NC> &sides,
                   const double *ub, bool tiny_squares_vanish, PointState &st) {
    constexpr int nb = 3 * NC, nf = 2 * NC;
    for (int r = 0; r < 3; ++r) {
        double v = 0.0;
        for (int j = 0; j < nb; ++j) v += b[r * nb + j] * ub[j];
        st.kappa[r] = v / scale;
    }
    // Second derivatives (xi xi, xi eta, eta eta) of beta x and beta y.
    double bx[3], by[3];
    for (int kind = 0; kind < 3; ++kind) {
        double f[nf], fx[nb], fy[nb];
        for (int k = 0; k < nf; ++k) f[k] = s[k][kind];
        dk_fields<NC>(f, sides, fx, fy);
        bx[kind] = by[kind] = 0.0;
        for (int j = 0; j < nb; ++j) {
            bx[kind] += fx[j] * ub[j];
            by[kind] += fy[j] * ub[j];
        }
    }
    // d/dx = (a d/dxi + b d/deta)/scale, d/dy = (c d/dxi + d d/deta)/scale.
    const double a = cof[0], b1 = cof[1], c = cof[2], d = cof[3];
    auto square = [&](double v) { return tiny_squares_vanish && std::fabs(v) <= 1e-10 ? 0.0 : v * v; };
    const double s2 = scale * scale;
    auto dxx = [&](const double *v) { return (square(a) * v[0] + 2.0 * a * b1 * v[1] + square(b1) * v[2]) / s2; };
    auto dyy = [&](const double *v) { return (square(c) * v[0] + 2.0 * c * d * v[1] + square(d) * v[2]) / s2; };
    auto dxy = [&](const double *v) { return (a * c * v[0] + (a * d + b1 * c) * v[1] + b1 * d * v[2]) / s2; };
    const double bx_xx = dxx(bx), bx_yy = dyy(bx), bx_xy = dxy(bx);
    const double by_xx = dxx(by), by_yy = dyy(by), by_xy = dxy(by);
    st.kx[0] = bx_xx, st.kx[1] = by_xy, st.kx[2] = bx_xy + by_xx;
    st.ky[0] = bx_xy, st.ky[1] = by_yy, st.ky[2] = bx_yy + by_xy;
}

std::array<int32_t, 9> no_nodes() { return {}; }

} // namespace

void stresses_at(const PointState &st, const double d[3][3], double zeta, double out[5]) {
    const double z = zeta * st.h / 2.0 + st.z0;
    for (int r = 0; r < 3; ++r) {
        double v = 0.0;
        for (int c = 0; c < 3; ++c) v += d[r][c] * (st.em[c] + z * st.kappa[c]);
        out[r] = v;
    }
    double dkx[3], dky[3];
    for (int r = 0; r < 3; ++r) {
        dkx[r] = d[r][0] * st.kx[0] + d[r][1] * st.kx[1] + d[r][2] * st.kx[2];
        dky[r] = d[r][0] * st.ky[0] + d[r][1] * st.ky[1] + d[r][2] * st.ky[2];
    }
    const double f = st.h * st.h / 12.0;
    out[3] = f * (dkx[2] + dky[1]); // syz
    out[4] = f * (dkx[0] + dky[2]); // sxz
}

PointState triangle_state(const Triangle &g, const LocalValues<3> &lv, double xi, double eta) {
    PointState st;
    double bm[3][6];
    cst_rows(g, bm);
    double um[6];
    for (int k = 0; k < 3; ++k) um[2 * k] = lv.ul[k][0], um[2 * k + 1] = lv.ul[k][1];
    const double two_a = 2.0 * g.area;
    for (int r = 0; r < 3; ++r) {
        double v = 0.0;
        for (int j = 0; j < 6; ++j) v += bm[r][j] * um[j];
        st.em[r] = v / two_a;
    }
    auto kn = no_nodes();
    double vn[6], dn[12];
    inter1(xi, eta, FView<int32_t>(kn.data(), 9), FView<double>(vn, 6), FView<double>(dn, 12), "MBT6    ");
    double b[3][9], s[6][3];
    bf53(dn, g, b);
    t6_second(s);
    const double cof[4] = {g.y23, -g.y13, -g.x23, g.x13};
    bending_state<3>(&b[0][0], two_a, s, cof, g.sides, lv.ub, true, st);
    return st;
}

PointState quad_state(const Quad &q, const LocalValues<4> &lv, double xi, double eta, double vn4[4]) {
    PointState st;
    auto kn = no_nodes();
    double dn4[8], vn8[8], dn8[16];
    inter1(xi, eta, FView<int32_t>(kn.data(), 9), FView<double>(vn4, 4), FView<double>(dn4, 8), "MBQ4    ");
    inter1(xi, eta, FView<int32_t>(kn.data(), 9), FView<double>(vn8, 8), FView<double>(dn8, 16), "MBQ8    ");
    const QuadPoint jp = quad_point(q.f, xi, eta);
    for (int i = 0; i < 4; ++i) {
        const double dx = (jp.cof[0] * dn4[2 * i] + jp.cof[1] * dn4[2 * i + 1]) / jp.detj;
        const double dy = (jp.cof[2] * dn4[2 * i] + jp.cof[3] * dn4[2 * i + 1]) / jp.detj;
        st.em[0] += dx * lv.ul[i][0];
        st.em[1] += dy * lv.ul[i][1];
        st.em[2] += dy * lv.ul[i][0] + dx * lv.ul[i][1];
    }
    double b[3][12], s[8][3];
    bf54(dn8, q, jp, b);
    q8_second(xi, eta, s);
    bending_state<4>(&b[0][0], jp.detj, s, jp.cof.data(), q.sides, lv.ub, false, st);
    return st;
}

} // namespace flat

namespace {

// The two roundings of 1/sqrt(3) of the triangle and of the quadrilateral.
constexpr double kTriangleGauss = 0.5773502588272095, kQuadGauss = 0.5773502691896;

// The block of one point in the result vector for option imp.
void fill_point(const flat::PointState &st, const double d[3][3], const std::array<double, 9> &t, int32_t imp, double g,
                FView<double> out) {
    double top[5], bottom[5];
    flat::stresses_at(st, d, 1.0, top);
    flat::stresses_at(st, d, -1.0, bottom);
    double plus[5], minus[5];
    flat::stresses_at(st, d, g, plus);
    flat::stresses_at(st, d, -g, minus);
    const double half = st.h / 2.0;
    double forces[8];
    for (int r = 0; r < 5; ++r) forces[r] = half * (plus[r] + minus[r]);
    for (int r = 0; r < 3; ++r) forces[5 + r] = half * half * (g * plus[r] - g * minus[r]);

    FView<double> tv(const_cast<double *>(t.data()), 9);
    if (imp >= 25) {
        // Global tensors of the upper face, the lower face, N and M.
        sgl534(tv, FView<double>(top, 3), out.at(1));
        sgl534(tv, FView<double>(bottom, 3), out.at(7));
        sgl534(tv, FView<double>(forces, 3), out.at(13));
        sgl534(tv, FView<double>(forces + 5, 3), out.at(19));
        return;
    }
    // 12 to 14 at the centre, 22 to 24 at the corners; every other option
    // below 25 gives the face stresses.
    const int32_t kind = (imp >= 12 && imp <= 14) || (imp >= 22 && imp <= 24) ? imp % 10 : 1;
    if (kind == 2) {
        for (int r = 0; r < 8; ++r) out(r + 1) = forces[r];
        return;
    }
    if (kind == 3) {
        diago2(FView<double>(top, 3));
        diago2(FView<double>(bottom, 3));
    }
    for (int r = 0; r < 5; ++r) out(r + 1) = top[r];
    for (int r = 0; r < 3; ++r) out(r + 6) = bottom[r];
    if (kind == 4)
        for (int r = 0; r < 8; ++r) out(r + 9) = forces[r];
}

// Points of the option (centre below 20, corners from 20 on), values per
// point, and the cleared result vector.
int32_t point_count(int32_t imp, int32_t corners) { return imp >= 20 ? corners : 1; }
int32_t values_per_point(int32_t imp) { return imp >= 25 ? 24 : (imp == 14 || imp == 24 ? 16 : 8); }
void clear(FView<double> sig) {
    for (int32_t i = 1; i <= cont.nsig; ++i) sig(i) = 0.0;
}

} // namespace

void sgl534(FView<double> t, FView<double> s, FView<double> g) {
    const double m[3][3] = {{s(1), s(3), 0.0}, {s(3), s(2), 0.0}, {0.0, 0.0, 0.0}};
    auto comp = [&](int a, int b) {
        double v = 0.0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) v += t(i + 3 * a + 1) * m[i][j] * t(j + 3 * b + 1);
        return v;
    };
    g(1) = comp(0, 0);
    g(2) = comp(1, 1);
    g(3) = comp(2, 2);
    g(4) = comp(0, 1);
    g(5) = comp(1, 2);
    g(6) = comp(0, 2);
}

void con53(FView<double> vprel, FView<double> h, FView<double> x, FView<double> u, FView<int32_t> kprop,
           FView<double> sig) {
    const int32_t imp = kprop(2);
    clear(sig);
    const flat::Triangle g = flat::triangle(x);
    double d[3][3];
    flat::plane_stress(vprel(2), vprel(3), d);
    const flat::LocalValues<3> lv(u, g.t);
    static constexpr double kCorner[3][2] = {{1.0, 0.0}, {0.0, 1.0}, {0.0, 0.0}};
    const int32_t npt = point_count(imp, 3), stride = values_per_point(imp);
    for (int32_t p = 1; p <= npt; ++p) {
        const double xi = imp >= 20 ? kCorner[p - 1][0] : 1.0 / 3.0, eta = imp >= 20 ? kCorner[p - 1][1] : 1.0 / 3.0;
        flat::PointState st = flat::triangle_state(g, lv, xi, eta);
        st.h = xi * h(1) + eta * h(2) + (1.0 - xi - eta) * h(3);
        fill_point(st, d, g.t, imp, kTriangleGauss, sig.at(int64_t(p - 1) * stride + 1));
    }
}

void con54(FView<double> vprel, FView<double> h, FView<double> x, FView<double> u, FView<int32_t> kprop,
           FView<double> sig) {
    const int32_t imp = kprop(2);
    clear(sig);
    const flat::Quad q = flat::quad(x);
    double d[3][3];
    flat::plane_stress(vprel(2), vprel(3), d);
    const flat::LocalValues<4> lv(u, q.f.t);
    static constexpr double kXi[4] = {-1.0, 1.0, 1.0, -1.0}, kEta[4] = {-1.0, -1.0, 1.0, 1.0};
    const int32_t npt = point_count(imp, 4), stride = values_per_point(imp);
    for (int32_t p = 1; p <= npt; ++p) {
        const double xi = imp >= 20 ? kXi[p - 1] : 0.0, eta = imp >= 20 ? kEta[p - 1] : 0.0;
        double vn4[4];
        flat::PointState st = flat::quad_state(q, lv, xi, eta, vn4);
        for (int i = 0; i < 4; ++i) st.h += vn4[i] * h(i + 1);
        fill_point(st, d, q.f.t, imp, kQuadGauss, sig.at(int64_t(p - 1) * stride + 1));
    }
}

} // namespace voran
