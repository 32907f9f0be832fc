// The geometrically non-linear (von Karman) residual of one layer of a
// multilayer shell, offered as library routines beside the residual of the
// non-linear modules (no option code calls them):
//   R = - sum over the points  (B_L + B_NL)^T s~,
// B_L the layer's linear strain matrix, B_NL the variation of the slope
// terms (wx^2 / 2, wy^2 / 2, wx wy) at the current unknowns U and s~ the
// layer's given in-plane stresses (xx, yy, xy) at the point, weighted for
// the integration.  No constitutive work is done here.
//   3, 4 nodes   U in the facet frame, R in global axes.  B_L = membrane +
//                z0 bending (the rows of the layer force routines, both
//                times 2A or det J), B_NL = (bx Hx, by Hy, bx Hy + by Hx)
//                times the same factor, bx = Hx U and by = Hy U the Discrete
//                Kirchhoff rotations (wx = -bx, wy = -by); the point's
//                stresses (global axes) turned into the facet frame and
//                weighted by W h.
//   6, 8 nodes   U and R global.  B_L = the in-plane gradient of u and v in
//                global x and y, B_NL = (wx, 0; 0, wy; wy, wx) times the
//                gradient of w; each layer at its mid-surface, the stresses
//                used as read, weighted by 2 W det J.
// Stresses: per point at 6 G3 (ICOU - 1) + KSTEP (p - 1) of SIG (KSTEP > 0),
// or interpolated from NVN nodal values of NCS components at the start of
// SIG (KSTEP = 0) with the functions of the corners (facets) or of the
// nodes (curved layers).
#include "families/shells/curved_shells.hpp"
#include "families/shells/flat_facets.hpp"
#include "families/shells/multilayer.hpp"
#include "families/shells/multilayer_geometric_residual.hpp"
#include "families/shells/shell_frames.hpp"
#include "records/families.hpp"

#include <array>
#include <cmath>

namespace voran {

namespace {

// The point's NCS stresses (at most `room`, the others 0).
template <int N> std::array<double, N> point_stresses(FView<double> sig, int32_t icou, int32_t p, int32_t kstep,
                                                      int32_t ncs, int32_t nvn, const double *phi) {
    std::array<double, N> s{};
    const int32_t n = std::min<int32_t>(ncs, N);
    if (kstep > 0) {
        const int32_t o = 6 * gescoq.npg_layer * (icou - 1) + kstep * (p - 1);
        for (int32_t l = 1; l <= n; ++l) s[size_t(l - 1)] = sig(o + l);
    } else {
        for (int32_t l = 1; l <= n; ++l)
            for (int32_t m = 1; m <= nvn; ++m) s[size_t(l - 1)] += sig(l + (m - 1) * ncs) * phi[m - 1];
    }
    return s;
}

// B_NL of a facet at a point (3 rows, 6 NC columns, row-major) from the
// values f of its 2 NC quadratic functions there and the local unknowns u.
template <int NC> void bnl_facet(double *b, const double *f, const flat::Sides<NC> &sides, FView<double> u) {
    constexpr int n = 6 * NC;
    for (int i = 0; i < 3 * n; ++i) b[i] = 0.0;
    double hx[3 * NC], hy[3 * NC];
    flat::dk_fields<NC>(f, sides, hx, hy);
    double bx = 0.0, by = 0.0;
    for (int c = 0; c < 3 * NC; ++c) {
        const double uc = u(6 * (c / 3) + 3 + c % 3);
        bx += hx[c] * uc;
        by += hy[c] * uc;
    }
    for (int c = 0; c < 3 * NC; ++c) {
        const int col = 6 * (c / 3) + 2 + c % 3;
        b[col] = bx * hx[c];
        b[n + col] = by * hy[c];
        b[2 * n + col] = bx * hy[c] + by * hx[c];
    }
}

// The facet's residual from its local rows at each point: r -= B^T s',
// then every triple to global axes (R = T^T r).
template <int NC> struct FacetResidual {
    static constexpr int n = 6 * NC;
    double r[n] = {};
    // Adds - B^T s' of one point: bm (3 x 2 NC), bb (3 x 3 NC), bnl (3 x n).
    void add(const double *bm, const double *bb, const double *bnl, double z0, double c, const std::array<double, 9> &t,
             const std::array<double, 3> &s, double weight) {
        // Sigma' = T Sigma T^T, T(i, j) = t[i + 3 j].
        const double sg[3][3] = {{s[0], s[2], 0.0}, {s[2], s[1], 0.0}, {0.0, 0.0, 0.0}};
        double sl[3][3] = {};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    for (int l = 0; l < 3; ++l) sl[i][j] += t[size_t(i + 3 * k)] * sg[k][l] * t[size_t(j + 3 * l)];
        const double v[3] = {weight * sl[0][0], weight * sl[1][1], weight * sl[0][1]};
        for (int row = 0; row < 3; ++row) {
            for (int k = 0; k < NC; ++k) {
                r[6 * k] -= bm[row * 2 * NC + 2 * k] * v[row];
                r[6 * k + 1] -= bm[row * 2 * NC + 2 * k + 1] * v[row];
                for (int i = 0; i < 3; ++i) r[6 * k + 2 + i] -= z0 * bb[row * 3 * NC + 3 * k + i] * v[row];
            }
            for (int col = 0; col < n; ++col) r[col] -= c * bnl[row * n + col] * v[row];
        }
    }
    void to_global(const std::array<double, 9> &t, FView<double> out) const {
        for (int k = 0; k < 2 * NC; ++k)
            for (int j = 0; j < 3; ++j) {
                double s = 0.0;
                for (int i = 0; i < 3; ++i) s += t[size_t(i + 3 * j)] * r[3 * k + i];
                out(3 * k + j + 1) = s;
            }
    }
};

} // namespace

void bnl53(double b[3][18], const double n6[6], FView<double> u, const flat::Sides<3> &sides) {
    bnl_facet<3>(&b[0][0], n6, sides, u);
}

void bnl54(double b[3][24], const double n8[8], FView<double> u, const flat::Sides<4> &sides) {
    bnl_facet<4>(&b[0][0], n8, sides, u);
}

void resnl153(FView<double> u, FView<double> vpe1, FView<double> r, FView<double> x, FView<double> w,
              FView<double> n3, FView<double> n6, FView<double> dn6, FView<double> sig, int32_t ndof, int32_t icou,
              int32_t kstep, int32_t ncs, int32_t nvn, int32_t npi) {
    for (int32_t i = 1; i <= ndof; ++i) r(i) = 0.0;
    const flat::Triangle g = flat::triangle(x);
    double bm[3][6];
    flat::cst_rows(g, bm);
    const double z0 = vpe1(4);
    FacetResidual<3> fr;
    for (int32_t p = 1; p <= npi; ++p) {
        const double *phi = &n3(3 * (p - 1) + 1);
        const std::array<double, 3> s = point_stresses<3>(sig, icou, p, kstep, ncs, std::min<int32_t>(nvn, 3), phi);
        double bb[3][9], bnl[3][18];
        flat::bf53(&dn6(12 * (p - 1) + 1), g, bb);
        bnl53(bnl, &n6(6 * (p - 1) + 1), u, g.sides);
        double h = 0.0;
        for (int32_t m = 1; m <= 3; ++m) h += phi[m - 1] * vpe1(m);
        fr.add(&bm[0][0], &bb[0][0], &bnl[0][0], z0, 2.0 * g.area, g.t, s, w(p) * h);
    }
    fr.to_global(g.t, r);
}

void resnl154(FView<double> u, FView<double> vpe1, FView<double> r, FView<double> x, FView<double> w,
              FView<double> xi, FView<double> eta, FView<double> n4, FView<double> dn4, FView<double> n8,
              FView<double> dn8, FView<double> sig, int32_t ndof, int32_t icou, int32_t kstep, int32_t ncs,
              int32_t npi, int32_t nvn) {
    for (int32_t i = 1; i <= ndof; ++i) r(i) = 0.0;
    const flat::Quad q = flat::quad(x);
    const double z0 = vpe1(5);
    FacetResidual<4> fr;
    for (int32_t p = 1; p <= npi; ++p) {
        const double *phi = &n4(4 * (p - 1) + 1);
        const std::array<double, 3> s = point_stresses<3>(sig, icou, p, kstep, ncs, std::min<int32_t>(nvn, 4), phi);
        const flat::QuadPoint jp = flat::quad_point(q.f, xi(p), eta(p));
        double bm[3][8], bb[3][12], bnl[3][24];
        flat::quad_membrane_rows(q.f, jp, &dn4(8 * (p - 1) + 1), bm);
        flat::bf54(&dn8(16 * (p - 1) + 1), q, jp, bb);
        flat::flush_tiny(&bb[0][0], 36);
        bnl54(bnl, &n8(8 * (p - 1) + 1), u, q.sides);
        double h = 0.0;
        for (int32_t m = 1; m <= 4; ++m) h += phi[m - 1] * vpe1(m);
        fr.add(&bm[0][0], &bb[0][0], &bnl[0][0], z0, jp.detj, q.f.t, s, w(p) * h);
    }
    fr.to_global(q.f.t, r);
}

void bnl168(FView<double> b6, FView<double> b8, FView<double> u, FView<double> pn, FView<double> pdn, double zeta,
            FView<double> g, FView<double> normals, FView<double> vpe1, int32_t nne) {
    for (int32_t i = 1; i <= 3 * 36; ++i) b6(i) = 0.0;
    for (int32_t i = 1; i <= 3 * 48; ++i) b8(i) = 0.0;
    for (int32_t i : {1, 2, 4, 5})
        if (std::fabs(g(i)) < 1e-15) g(i) = 0.0;
    const int32_t ndof = 6 * nne;
    std::array<double, 9 * 48> d{};
    calvlmc(pn, pdn, zeta, vpe1, normals, nne, FView<double>(d.data(), int64_t(d.size())));
    // M: rows 7 and 8 of the natural gradients (dw/dxi, dw/deta).
    double q1 = 0.0, q2 = 0.0;
    for (int32_t c = 0; c < ndof; ++c) {
        q1 += d[size_t(9 * c + 6)] * u(c + 1);
        q2 += d[size_t(9 * c + 7)] * u(c + 1);
    }
    const double g11 = g(1), g21 = g(2), g12 = g(4), g22 = g(5);
    const double wx = g11 * q1 + g12 * q2, wy = g21 * q1 + g22 * q2;
    const FView<double> b = nne == 6 ? b6 : b8;
    for (int32_t c = 0; c < ndof; ++c) {
        const double m1 = d[size_t(9 * c + 6)], m2 = d[size_t(9 * c + 7)];
        const double px = g11 * m1 + g12 * m2, py = g21 * m1 + g22 * m2;
        b(3 * c + 1) = wx * px;
        b(3 * c + 2) = wy * py;
        b(3 * c + 3) = wy * px + wx * py;
    }
}

void resnl1568(FView<double> u, FView<double> vpe1, FView<double> r, FView<int32_t> kn, FView<double> x,
               FView<double> w, FView<double> vn, FView<double> vdn, FView<double> sig, int32_t &ndof, int32_t icou,
               int32_t kstep, int32_t ncs, int32_t nne, int32_t npi) {
    for (int32_t i = 1; i <= ndof; ++i) r(i) = 0.0;
    ndof = 6 * nne;
    if (nne != 6 && nne != 8) return;
    curved::Nodes nodes(kn, x, nne);
    std::array<double, 9> jinv{}, e1{}, e2{}, e3{};
    std::array<double, 9 * 48> d{};
    std::array<double, 3 * 36> b6{};
    std::array<double, 3 * 48> b8{};
    auto v3 = [](std::array<double, 9> &a) { return FView<double>(a.data(), 3); };
    for (int32_t p = 1; p <= npi; ++p) {
        const FView<double> pn = vn.at(int64_t(p - 1) * nne + 1), pdn = vdn.at(int64_t(p - 1) * 2 * nne + 1);
        const std::array<double, 6> s = point_stresses<6>(sig, icou, p, kstep, ncs, nne, &pn(1));
        double detj = 0.0;
        jacmc(x, pn, pdn, vpe1, 0.0, nodes.normals(), FView<double>(jinv.data(), 9), detj, v3(e1), v3(e2), v3(e3), 1,
              nne);
        bnl168(FView<double>(b6.data(), int64_t(b6.size())), FView<double>(b8.data(), int64_t(b8.size())), u, pn, pdn,
               0.0, FView<double>(jinv.data(), 9), nodes.normals(), vpe1, nne);
        const double g11 = jinv[0], g21 = jinv[1], g12 = jinv[3], g22 = jinv[4];
        d.fill(0.0);
        calvlmc(pn, pdn, 0.0, vpe1, nodes.normals(), nne, FView<double>(d.data(), int64_t(d.size())));
        const double *bnl = nne == 6 ? b6.data() : b8.data();
        const double c = 2.0 * detj * w(p);
        for (int32_t col = 0; col < ndof; ++col) {
            // (du/dx, du/dy, dv/dx, dv/dy) of the column.
            const double uxi = d[size_t(9 * col)], ueta = d[size_t(9 * col + 1)];
            const double vxi = d[size_t(9 * col + 3)], veta = d[size_t(9 * col + 4)];
            const double ux = g11 * uxi + g12 * ueta, uy = g21 * uxi + g22 * ueta;
            const double vx = g11 * vxi + g12 * veta, vy = g21 * vxi + g22 * veta;
            const double bl[3] = {ux, vy, uy + vx};
            double v = 0.0;
            for (int row = 0; row < 3; ++row) v += (bl[row] + bnl[3 * col + row]) * s[size_t(row)];
            r(col + 1) -= c * v;
        }
    }
}

} // namespace voran
