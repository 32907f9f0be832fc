// Stiffness of the flat shells "COT3" and "COQ4": a plane membrane and a
// thin (Kirchhoff) plate in bending, uncoupled, each in the facet's own
// frame, plus a drilling term on theta z of 1e-4 times the smallest bending
// diagonal term.  Membrane: the constant-strain triangle in closed form; the
// bilinear quadrilateral with its normal strains at the 2 x 2 points and its
// shear strain at the centre.  Bending: the Discrete Kirchhoff Triangle and
// Quadrilateral, whose normal rotations are quadratic fields tied to w and
// the corner rotations along each side.
#include "families/shells/family05.hpp"
#include "families/shells/flat_facets.hpp"

#include "fe/element_helpers.hpp"
#include "fe/local_frames.hpp"
#include "records/model.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

namespace flat {

namespace {

using Vec = std::array<double, 3>;

Vec point(FView<double> x, int k) { return {x(3 * k - 2), x(3 * k - 1), x(3 * k)}; }
Vec minus(const Vec &a, const Vec &b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double length(const Vec &a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
Vec cross(const Vec &a, const Vec &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

template <int NC> void side(Sides<NC> &s, int k, double xij, double yij) {
    const double l2 = xij * xij + yij * yij;
    s.a[k] = -xij / l2;
    s.b[k] = 0.75 * xij * yij / l2;
    s.c[k] = (0.25 * xij * xij - 0.5 * yij * yij) / l2;
    s.d[k] = -yij / l2;
    s.e[k] = (0.25 * yij * yij - 0.5 * xij * xij) / l2;
}

} // namespace

Triangle triangle(FView<double> x) {
    Triangle g;
    rep53(FView<double>(g.t.data(), 9), x);
    const Vec p1 = point(x, 1), p2 = point(x, 2), p3 = point(x, 3);
    const double l12 = length(minus(p2, p1)), l23 = length(minus(p3, p2)), l13 = length(minus(p3, p1));
    const double x3 = (l12 * l12 + l13 * l13 - l23 * l23) / (2.0 * l12);
    const double y3 = std::fabs(std::sqrt(l13 * l13 - x3 * x3));
    g.area = l12 * y3 / 2.0;
    const double xs[3] = {0.0, l12, x3}, ys[3] = {0.0, 0.0, y3};
    g.x12 = xs[0] - xs[1], g.x13 = xs[0] - xs[2], g.x21 = -g.x12, g.x23 = xs[1] - xs[2], g.x31 = -g.x13,
    g.x32 = -g.x23;
    g.y12 = ys[0] - ys[1], g.y13 = ys[0] - ys[2], g.y21 = -g.y12, g.y23 = ys[1] - ys[2], g.y31 = -g.y13,
    g.y32 = -g.y23;
    side(g.sides, 0, g.x12, g.y12);
    side(g.sides, 1, g.x23, g.y23);
    side(g.sides, 2, g.x31, g.y31);
    return g;
}

Quad quad(FView<double> x) {
    Quad q;
    cstcq4(x, q.f);
    for (int k = 0; k < 4; ++k) {
        q.sides.a[k] = q.f.a[k];
        q.sides.b[k] = q.f.b[k];
        q.sides.c[k] = q.f.c[k];
        q.sides.d[k] = q.f.d[k];
        q.sides.e[k] = q.f.e[k];
    }
    return q;
}

QuadPoint quad_point(const QuadFrame &f, double xi, double eta) {
    const double x_xi = (f.x21 + f.x34 + eta * (f.x12 + f.x34)) / 4.0;
    const double x_eta = (f.x32 + f.x41 + xi * (f.x12 + f.x34)) / 4.0;
    const double y_xi = (f.y21 + f.y34 + eta * (f.y12 + f.y34)) / 4.0;
    const double y_eta = (f.y32 + f.y41 + xi * (f.y12 + f.y34)) / 4.0;
    QuadPoint p;
    p.cof = {y_eta, -y_xi, -x_eta, x_xi};
    p.detj = (f.x31 * f.y42 - f.x42 * f.y31 + xi * (f.x21 * f.y34 - f.x34 * f.y21) +
              eta * (f.x32 * f.y41 - f.x41 * f.y32)) /
             8.0;
    return p;
}

template <int NC> void dk_fields(const double *f, const Sides<NC> &s, double *hx, double *hy) {
    for (int i = 0; i < NC; ++i) {
        const int m = i, l = (i + NC - 1) % NC; // the side leaving corner i, the side arriving at it
        const double fi = f[i], fm = f[NC + m], fl = f[NC + l];
        hx[3 * i] = 1.5 * (s.a[m] * fm - s.a[l] * fl);
        hx[3 * i + 1] = s.b[m] * fm + s.b[l] * fl;
        hx[3 * i + 2] = fi - s.c[m] * fm - s.c[l] * fl;
        hy[3 * i] = 1.5 * (s.d[m] * fm - s.d[l] * fl);
        hy[3 * i + 1] = -fi + s.e[m] * fm + s.e[l] * fl;
        hy[3 * i + 2] = -s.b[m] * fm - s.b[l] * fl;
    }
}
template void dk_fields<3>(const double *, const Sides<3> &, double *, double *);
template void dk_fields<4>(const double *, const Sides<4> &, double *, double *);

namespace {

// Rows kappa of a Discrete Kirchhoff element times the Jacobian determinant,
// from the derivative pairs of its 2 NC functions and the cofactors
// (det J d/dx = c0 d/dxi + c1 d/deta, det J d/dy = c2 d/dxi + c3 d/deta).
template <int NC> void curvature_rows(const double *dn, const Sides<NC> &s, const double cof[4], double *b) {
    constexpr int nf = 2 * NC, nb = 3 * NC;
    double fxi[nf], feta[nf];
    for (int k = 0; k < nf; ++k) {
        fxi[k] = dn[2 * k];
        feta[k] = dn[2 * k + 1];
    }
    double hx_xi[nb], hy_xi[nb], hx_eta[nb], hy_eta[nb];
    dk_fields<NC>(fxi, s, hx_xi, hy_xi);
    dk_fields<NC>(feta, s, hx_eta, hy_eta);
    for (int j = 0; j < nb; ++j) {
        b[j] = cof[0] * hx_xi[j] + cof[1] * hx_eta[j];
        b[nb + j] = cof[2] * hy_xi[j] + cof[3] * hy_eta[j];
        b[2 * nb + j] = cof[2] * hx_xi[j] + cof[3] * hx_eta[j] + cof[0] * hy_xi[j] + cof[1] * hy_eta[j];
    }
}

} // namespace

void bf53(const double *dn6, const Triangle &g, double b[3][9]) {
    const double cof[4] = {g.y23, -g.y13, -g.x23, g.x13};
    curvature_rows<3>(dn6, g.sides, cof, &b[0][0]);
}

void bf54(const double *dn8, const Quad &q, const QuadPoint &p, double b[3][12]) {
    curvature_rows<4>(dn8, q.sides, p.cof.data(), &b[0][0]);
}

void cst_rows(const Triangle &g, double b[3][6]) {
    const double rows[3][6] = {{g.y23, 0.0, g.y31, 0.0, g.y12, 0.0},
                               {0.0, g.x32, 0.0, g.x13, 0.0, g.x21},
                               {g.x32, g.y23, g.x13, g.y31, g.x21, g.y12}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c) b[r][c] = rows[r][c];
}

void plane_stress(double e, double nu, double d[3][3]) {
    const double c = e / (1.0 - nu * nu);
    d[0][0] = d[1][1] = c;
    d[0][1] = d[1][0] = nu * c;
    d[2][2] = (1.0 - nu) / 2.0 * c;
    d[0][2] = d[2][0] = d[1][2] = d[2][1] = 0.0;
}

void add_atdb(double *k, int na, const double *a, int nb, const double *b, const double d[3][3], double c) {
    double db[3 * 12]; // nb is at most 12
    for (int r = 0; r < 3; ++r)
        for (int j = 0; j < nb; ++j) db[r * nb + j] = d[r][0] * b[j] + d[r][1] * b[nb + j] + d[r][2] * b[2 * nb + j];
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j)
            k[i * nb + j] += c * (a[i] * db[j] + a[na + i] * db[nb + j] + a[2 * na + i] * db[2 * nb + j]);
}

void add_btdb(double *k, int n, const double *b, const double d[3][3], double c) { add_atdb(k, n, b, n, b, d, c); }

void quad_membrane_rows(const QuadFrame &f, const QuadPoint &p, const double *dn4, double b[3][8]) {
    static constexpr double kXi[4] = {-1.0, 1.0, 1.0, -1.0}, kEta[4] = {-1.0, -1.0, 1.0, 1.0};
    // The shear row is det J (du/dy + dv/dx) with the shear strain of the
    // centre and the point's det J, so that the point's strain is the
    // centre's wherever det J varies (a linear field passes the patch test);
    // on a parallelogram det J is the centre's.
    const double centre_detj = ((f.x21 + f.x34) * (f.y32 + f.y41) - (f.x32 + f.x41) * (f.y21 + f.y34)) / 16.0;
    const double scale = p.detj / centre_detj;
    for (int i = 0; i < 4; ++i) {
        const double dxi = dn4[2 * i], deta = dn4[2 * i + 1];
        b[0][2 * i] = p.cof[0] * dxi + p.cof[1] * deta;
        b[0][2 * i + 1] = 0.0;
        b[1][2 * i] = 0.0;
        b[1][2 * i + 1] = p.cof[2] * dxi + p.cof[3] * deta;
        b[2][2 * i] = scale * (-kXi[i] * (f.x32 + f.x41) + kEta[i] * (f.x21 + f.x34)) / 16.0;
        b[2][2 * i + 1] = scale * (kXi[i] * (f.y32 + f.y41) - kEta[i] * (f.y21 + f.y34)) / 16.0;
    }
}

void flush_tiny(double *v, int n) {
    for (int i = 0; i < n; ++i)
        if (std::fabs(v[i]) < 1e-15) v[i] = 0.0;
}

void facet_to_global(double *k, int n, const std::array<double, 9> &t) {
    // T(i, j) = t[i + 3 j]: component j of e_i.
    const int nb = n / 3;
    for (int bi = 0; bi < nb; ++bi)
        for (int bj = 0; bj < nb; ++bj) {
            double kt[3][3] = {}, out[3][3] = {};
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    for (int l = 0; l < 3; ++l) kt[r][c] += k[(3 * bi + r) * n + 3 * bj + l] * t[l + 3 * c];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    for (int l = 0; l < 3; ++l) out[r][c] += t[l + 3 * r] * kt[l][c];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) k[(3 * bi + r) * n + 3 * bj + c] = out[r][c];
        }
}

void deliver(const double *k, int n, FView<double> vke, int32_t nrep, FView<int32_t> krep, FView<double> vrep) {
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) vke(int64_t(j) * n + i + 1) = k[i * n + j];
    if (nrep != 0) charep(vke, n, 6, 1, 3, nrep, krep, vrep);
    if (asse.nsym == 0) comp(vke, n);
}

} // namespace flat

namespace {

// The membrane block (2 unknowns a node) and the bending block (3 a node)
// of a facet of nc corners put together in its own frame, with the drilling
// term on theta z; then to global axes and delivered.
void assemble_facet(int nc, const double *km, const double *kb, const std::array<double, 9> &t, FView<double> vke,
                    int32_t nrep, FView<int32_t> krep, FView<double> vrep) {
    const int n = 6 * nc, nm = 2 * nc, nb = 3 * nc;
    double k[24 * 24] = {};
    auto at = [&](int i, int j) -> double & { return k[i * n + j]; };
    for (int i = 0; i < nm; ++i)
        for (int j = 0; j < nm; ++j) at(6 * (i / 2) + i % 2, 6 * (j / 2) + j % 2) = km[i * nm + j];
    double smallest = std::fabs(kb[0]);
    for (int i = 0; i < nb; ++i) {
        smallest = std::min(smallest, std::fabs(kb[i * nb + i]));
        for (int j = 0; j < nb; ++j) at(6 * (i / 3) + 2 + i % 3, 6 * (j / 3) + 2 + j % 3) = kb[i * nb + j];
    }
    for (int node = 0; node < nc; ++node) at(6 * node + 5, 6 * node + 5) = 1e-4 * smallest;
    flat::facet_to_global(k, n, t);
    flat::deliver(k, n, vke, nrep, krep, vrep);
}

} // namespace

void rep53(FView<double> t, FView<double> x) {
    using flat::Vec;
    const Vec p1 = flat::point(x, 1), p2 = flat::point(x, 2), p3 = flat::point(x, 3);
    const Vec s = flat::minus(p2, p1);
    const double l = flat::length(s);
    const Vec e1{s[0] / l, s[1] / l, s[2] / l};
    const Vec n = flat::cross(e1, flat::minus(p3, p1));
    const double ln = flat::length(n);
    const Vec e3{n[0] / ln, n[1] / ln, n[2] / ln};
    const Vec e2 = flat::cross(e3, e1);
    for (int j = 0; j < 3; ++j) {
        t(3 * j + 1) = e1[j];
        t(3 * j + 2) = e2[j];
        t(3 * j + 3) = e3[j];
    }
}

void rig53(FView<double> x, FView<double> w, FView<double> vn3, FView<double> vdn6, FView<double> h,
           FView<double> vprel, FView<double> k, int32_t npi, int32_t nrep, FView<int32_t> krep, FView<double> vrep) {
    const flat::Triangle g = flat::triangle(x);
    double d[3][3];
    flat::plane_stress(vprel(2), vprel(3), d);

    // Membrane: K = t/(4A) B'^T D B' with the mean thickness.
    double bm[3][6];
    flat::cst_rows(g, bm);
    double km[36] = {};
    flat::add_btdb(km, 6, &bm[0][0], d, (h(1) + h(2) + h(3)) / 3.0 / (4.0 * g.area));

    // Bending: sum of w (h^3/12)/(2A) B^T D B with B = 2A kappa.
    double kb[81] = {};
    for (int32_t p = 1; p <= npi; ++p) {
        double hp = 0.0;
        for (int i = 1; i <= 3; ++i) hp += vn3(3 * (p - 1) + i) * h(i);
        double b[3][9];
        flat::bf53(&vdn6(12 * (p - 1) + 1), g, b);
        flat::add_btdb(kb, 9, &b[0][0], d, w(p) * hp * hp * hp / 12.0 / (2.0 * g.area));
    }
    assemble_facet(3, km, kb, g.t, k, nrep, krep, vrep);
}

void rig54(FView<double> x, FView<double> w, FView<double> xi, FView<double> eta, FView<double> vn4,
           FView<double> vdn4, FView<double> vdn8, FView<double> h, FView<double> vprel, FView<double> k, int32_t npi,
           int32_t nrep, FView<int32_t> krep, FView<double> vrep) {
    const flat::Quad q = flat::quad(x);
    const QuadFrame &f = q.f;
    double d[3][3];
    flat::plane_stress(vprel(2), vprel(3), d);
    double km[64] = {}, kb[144] = {};
    for (int32_t p = 1; p <= npi; ++p) {
        const flat::QuadPoint jp = flat::quad_point(f, xi(p), eta(p));
        double hp = 0.0;
        for (int i = 1; i <= 4; ++i) hp += vn4(4 * (p - 1) + i) * h(i);
        double bm[3][8];
        flat::quad_membrane_rows(f, jp, &vdn4(8 * (p - 1) + 1), bm);
        flat::add_btdb(km, 8, &bm[0][0], d, w(p) * hp / jp.detj);

        double b[3][12];
        flat::bf54(&vdn8(16 * (p - 1) + 1), q, jp, b);
        flat::flush_tiny(&b[0][0], 36);
        flat::add_btdb(kb, 12, &b[0][0], d, w(p) * hp * hp * hp / 12.0 / jp.detj);
    }
    assemble_facet(4, km, kb, f.t, k, nrep, krep, vrep);
}

bool degenerate_facet(FView<double> x, int32_t nnel) {
    using flat::Vec;
    if (nnel != 3 && nnel != 4) return false;
    Vec p[4];
    double longest = 0.0, shortest = 1e300;
    for (int k = 0; k < nnel; ++k) {
        p[k] = flat::point(x, k + 1);
    }
    for (int k = 0; k < nnel; ++k) {
        const double l = flat::length(flat::minus(p[(k + 1) % nnel], p[k]));
        longest = std::max(longest, l);
        shortest = std::min(shortest, l);
    }
    // Relative limits: a side, an area or a tangent that vanishes to rounding.
    if (!(shortest > 1e-8 * longest)) return true;
    const double area_limit = 1e-12 * longest * longest;
    if (nnel == 3) return !(flat::length(flat::cross(flat::minus(p[1], p[0]), flat::minus(p[2], p[0]))) > area_limit);
    Vec g1{}, g2{};
    for (int i = 0; i < 3; ++i) {
        g1[i] = (-p[0][i] + p[1][i] + p[2][i] - p[3][i]) / 4.0;
        g2[i] = (-p[0][i] - p[1][i] + p[2][i] + p[3][i]) / 4.0;
    }
    if (!(flat::length(g1) > 1e-8 * longest) || !(flat::length(flat::cross(g1, g2)) > area_limit)) return true;
    const QuadFrame f = [&] {
        QuadFrame q;
        cstcq4(x, q);
        return q;
    }();
    const double g = 0.5773502691896;
    for (double xi : {-g, g})
        for (double eta : {-g, g})
            if (!(flat::quad_point(f, xi, eta).detj > area_limit)) return true;
    return false;
}

} // namespace voran
