// Element matrices of the solid families under GDEF: the elastoplastic
// moduli cald1a (2D) and cald2a (3D) of code 22, and the geometric
// (initial-stress) stiffness ksigis of codes 22 and 223.  Moduli over
// (xx, yy, xy) in 2D, with the hoop row zz in axisymmetry, over (xx, yy,
// zz, xy, yz, xz) in 3D; at a plastic point in 2D (models 11 to 14) of
// deviator s the associated reduction W -= P s s^T + Q (s d^T + d s^T) + V
// d d^T (d the unit normal components) of the Drucker-Prager family, in 3D
// the reduction of the point's own law with its hardening.  Stresses per
// point: 2D xx, yy, xy, zz (zz the hoop stress in axisymmetry); 3D xx, yy,
// zz, xy, yz, xz; Cauchy, tension positive.
#include "families/solids/large_displacement.hpp"

#include "fe/element_matrices.hpp"
#include "fe/elasticity.hpp"
#include "kernel/messages.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace voran {

namespace {
constexpr int32_t kMaxNodes = 27, kMaxDof = 81;
}

void cald1a(FView<double> d, FView<double> thk, FView<double> vprop, int32_t inat, FView<int32_t> kprop, int32_t &ld,
            int32_t &mask, FView<double> sig, int32_t npg) {
    const double e = vprop(2), nu = vprop(3);
    const bool stress_plane = inat == 3, hoop = inat == 2;
    const double e1 = stress_plane ? e * (1.0 + 2.0 * nu) / ((1.0 + nu) * (1.0 + nu)) : e;
    const double nu1 = stress_plane ? nu / (1.0 + nu) : nu;
    const double t = stress_plane ? thk(1) : 1.0;
    const double g = e1 / (2.0 * (1.0 + nu1)), lambda = nu1 * e1 / ((1.0 + nu1) * (1.0 - 2.0 * nu1));
    ld = hoop ? 25 : 16;
    const int32_t imod = kprop(1);
    // Model constants: a, b the friction and dilatancy slopes, u = K a, h
    // the denominator of the multiplier.
    const double kb = lambda + 2.0 * g / 3.0;
    double a = 0.0, b = 0.0, u = 0.0, h = 0.0;
    const double deg = (std::numbers::pi / 2.0) / 90.0;
    if (imod == 13 || imod == 14) {
        const double tphi = std::tan(vprop(5) * deg), tpsi = std::tan(vprop(6) * deg);
        a = 3.0 * tphi / std::sqrt(12.0 * tphi * tphi + 9.0);
        b = 3.0 * tpsi / std::sqrt(12.0 * tpsi * tpsi + 9.0);
        u = kb * a;
        const double hh = imod == 14 ? -(e1 / (1.0 + nu1)) / (2.0 * (1.0 + vprop(7))) : 0.0;
        h = a * b * u + g + hh;
    } else if (imod == 11) {
        h = g;
    } else if (imod == 12) {
        h = g + vprop(5) / 3.0;
    }
    const bool reducible = imod >= 11 && imod <= 14 && h != 0.0;
    const double vol = reducible ? a * b * u * u / h : 0.0;
    const int32_t nw = hoop ? 4 : 3;
    for (int32_t p = 1; p <= npg; ++p) {
        std::array<double, 16> w{};
        const auto W = [&](int32_t i, int32_t j) -> double & { return w[std::size_t((i - 1) + 4 * (j - 1))]; };
        W(1, 1) = W(2, 2) = t * (lambda + 2.0 * g);
        W(1, 2) = W(2, 1) = t * lambda;
        W(3, 3) = t * g;
        if (hoop) {
            W(4, 4) = lambda + 2.0 * g;
            W(1, 4) = W(4, 1) = W(2, 4) = W(4, 2) = lambda;
        }
        if ((mask & 1) != 0 && reducible) {
            const FView<double> sp = sig.at(int64_t(p - 1) * 4 + 1);
            const double m = (sp(1) + sp(2) + sp(4)) / 3.0;
            // Deviator over (xx, yy, xy, zz) with the unit normal flags.
            const std::array<double, 4> s = {sp(1) - m, sp(2) - m, sp(3), sp(4) - m};
            const std::array<double, 4> n = {1.0, 1.0, 0.0, 1.0};
            const double norm = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[3] * s[3] + 2.0 * s[2] * s[2]);
            if (norm > 0.0) {
                const double gg = std::sqrt(2.0) * g / norm;
                const double pp = t * gg * gg / h, qq = t * gg * 0.5 * u * (1.0 + b) / h, vv = t * vol;
                for (int32_t i = 1; i <= nw; ++i)
                    for (int32_t j = 1; j <= nw; ++j) {
                        const std::size_t ii = std::size_t(i - 1), jj = std::size_t(j - 1);
                        W(i, j) -= pp * s[ii] * s[jj] + qq * (s[ii] * n[jj] + n[ii] * s[jj]) + vv * n[ii] * n[jj];
                    }
            }
        }
        mask /= 2;
        blocks_2d(FView<double>(w.data(), 16), 4, hoop, d.at(int64_t(p - 1) * ld + 1));
    }
}

void gdef_point_state(FView<double> vlong, int32_t ie, int32_t p, int32_t ndim, double &a, Tensor &t) {
    t = Tensor{};
    if (gdkf.kf == 1) {
        a = bk2.table4.allocated() ? bk2.table4(int64_t(ie - 1) * 270 + int64_t(p - 1) * 10 + 10) : 0.0;
        return;
    }
    const int32_t nc = cont.nsig, np = pint.npg_max;
    a = vlong(2 * nc + np + p);
    rvcone(nc + 2 * ndim * (p - 1), vlong, t, ndim, 1);
}

void cald2a(FView<double> vprop, FView<double> sig, FView<int32_t> kprop, int32_t &mask, FView<double> d,
            int32_t &ld, int32_t npg, FView<double> vlong, int32_t ie) {
    for (int64_t k = 1; k <= 2200; ++k) d(k) = 0.0;
    const int32_t imod = kprop(1);
    if (imod != 1 && imod <= 9) return;
    const double e = vprop(2), nu = vprop(3);
    const double g = e / (2.0 * (1.0 + nu)), lambda = e * nu / ((1.0 + nu) * (1.0 - 2.0 * nu));
    ld = 81;
    for (int32_t p = 1; p <= npg; ++p) {
        Mat6 w;
        for (int32_t i = 1; i <= 3; ++i) {
            for (int32_t j = 1; j <= 3; ++j) w(i, j) = lambda;
            w(i, i) = lambda + 2.0 * g;
            w(i + 3, i + 3) = g;
        }
        Tensor s, t, df, dg;
        double a = 0.0, h = 0.0;
        if ((mask & 1) != 0) {
            rvcone(6 * (p - 1), sig, s, 3, 1);
            gdef_point_state(vlong, ie, p, 3, a, t);
        }
        // The moduli of the point's own law at a plastic point, its
        // hardening H included: C - (C:DG)(C:DG)^T / (DG : C : DG + H), with
        // associated flow (DF = DG) the law's tangent.  For the symmetric
        // storage of GDEF's matrix a flow that is not associated takes its
        // flow direction on both sides, which keeps the plastic strain of
        // the tangent along the law's flow (half the sum of C - (C:DG)
        // (C:DF)^T / (DF : C : DG + H) with its transpose converges worse).
        // A point whose law gives no step, or no positive denominator,
        // keeps the elastic moduli.
        if ((mask & 1) != 0 && law_plastic_terms(vprop, kprop, s, t, a, df, dg, h)) {
            std::array<double, 6> cdg{};
            const double tr = dg(1, 1) + dg(2, 2) + dg(3, 3);
            for (int32_t i = 1; i <= 3; ++i) cdg[std::size_t(i - 1)] = 2.0 * g * dg(i, i) + lambda * tr;
            cdg[3] = 2.0 * g * dg(1, 2);
            cdg[4] = 2.0 * g * dg(2, 3);
            cdg[5] = 2.0 * g * dg(1, 3);
            const double den = 2.0 * g * contract(dg, dg) + lambda * tr * tr + h;
            if (den > 0.0 && std::isfinite(den))
                for (int32_t i = 1; i <= 6; ++i)
                    for (int32_t j = 1; j <= 6; ++j) w(i, j) -= cdg[std::size_t(i - 1)] * cdg[std::size_t(j - 1)] / den;
        }
        mask /= 2;
        blocks_3d(FView<double>(w.v.data(), 36), d.at(int64_t(p - 1) * ld + 1));
    }
}

namespace {

// Position (from 1) of C_ijkl in a point's block layout: blocks (i, k), each
// over (j, l) by columns; in axisymmetry (index 3 the hoop direction) the
// nine hoop terms C_ij33, C_33kl and C_3333 follow the 16 in-plane ones.
// 0 for a term the layout does not hold.
int32_t modulus_position(int32_t ndim, int32_t i, int32_t j, int32_t k, int32_t l) {
    if (ndim == 3) return ((i - 1) * 3 + (k - 1)) * 9 + (j - 1) + (l - 1) * 3 + 1;
    const int32_t hoops = (i == 3) + (j == 3) + (k == 3) + (l == 3);
    if (hoops == 0) return ((i - 1) * 2 + (k - 1)) * 4 + (j - 1) + (l - 1) * 2 + 1;
    if (hoops == 4) return 25;
    if (hoops != 2) return 0;
    if (k == 3 && l == 3) return 17 + (i - 1) * 2 + (j - 1);
    if (i == 3 && j == 3) return 21 + (k - 1) * 2 + (l - 1);
    return 0;
}

} // namespace

void push_forward_moduli(FView<double> d, FView<double> eel, int32_t eel_stride, int32_t ndim, bool hoop, int32_t ie,
                         int32_t npg) {
    const int32_t ld = ndim == 3 ? 81 : hoop ? 25 : 16;
    const int32_t n = ndim == 3 || hoop ? 3 : 2; // the directions of the tensor
    for (int32_t p = 1; p <= npg; ++p) {
        const int64_t b = int64_t(ie - 1) * 270 + int64_t(p - 1) * 10;
        double f[3][3] = {};
        bool given = false;
        for (int32_t c = 1; c <= 3; ++c)
            for (int32_t r = 1; r <= 3; ++r) {
                f[r - 1][c - 1] = bk2.table1.allocated() ? bk2.table1(b + r + 3 * (c - 1)) : 0.0;
                given = given || f[r - 1][c - 1] != 0.0;
            }
        if (!given) continue; // no stress pass yet: the initial configuration
        const double j = f[0][0] * (f[1][1] * f[2][2] - f[1][2] * f[2][1]) -
                         f[0][1] * (f[1][0] * f[2][2] - f[1][2] * f[2][0]) +
                         f[0][2] * (f[1][0] * f[2][1] - f[1][1] * f[2][0]);
        const FView<double> e = eel.at(int64_t(p - 1) * eel_stride + 1);
        std::array<double, 81> cm{}, t1{};
        const auto at = [](int32_t i, int32_t jj, int32_t k, int32_t l) {
            return std::size_t((i - 1) + 3 * ((jj - 1) + 3 * ((k - 1) + 3 * (l - 1))));
        };
        for (int32_t l = 1; l <= n; ++l)
            for (int32_t k = 1; k <= n; ++k)
                for (int32_t jj = 1; jj <= n; ++jj)
                    for (int32_t i = 1; i <= n; ++i) {
                        const int32_t q = modulus_position(ndim, i, jj, k, l);
                        if (q > 0) cm[at(i, jj, k, l)] = e(q);
                    }
        // One index at a time: c = F (F (F (F C)))) / J.
        for (int32_t pass = 0; pass < 4; ++pass) {
            t1.fill(0.0);
            for (int32_t l = 1; l <= n; ++l)
                for (int32_t k = 1; k <= n; ++k)
                    for (int32_t jj = 1; jj <= n; ++jj)
                        for (int32_t i = 1; i <= n; ++i) {
                            // The new first index from the old one; the others move one place down.
                            double s = 0.0;
                            for (int32_t a = 1; a <= n; ++a) s += f[i - 1][a - 1] * cm[at(a, jj, k, l)];
                            t1[at(jj, k, l, i)] = s;
                        }
            cm = t1;
        }
        const FView<double> out = d.at(int64_t(p - 1) * ld + 1);
        for (int32_t l = 1; l <= n; ++l)
            for (int32_t k = 1; k <= n; ++k)
                for (int32_t jj = 1; jj <= n; ++jj)
                    for (int32_t i = 1; i <= n; ++i) {
                        const int32_t q = modulus_position(ndim, i, jj, k, l);
                        if (q > 0) out(q) += cm[at(i, jj, k, l)] / j - e(q);
                    }
    }
}

void ksigis(FView<double> k, FView<double> x, FView<double> wt, FView<double> vn, FView<double> dn, FView<double> sig,
            int32_t ndof, int32_t ndim, int32_t ns, int32_t str, int32_t n, int32_t npg, int32_t inat,
            double thickness) {
    if (n > kMaxNodes) ertblo("KSIGIS", "HN", n, kMaxNodes);
    if (ndof > kMaxDof) ertblo("KSIGIS", "KG", ndof, kMaxDof);
    std::array<double, kMaxNodes * kMaxNodes> hn{}, hh{};
    const bool axisymmetric = ndim == 2 && inat == 2;
    const double factor = ndim == 2 && inat == 3 ? thickness : 1.0;
    geometric_node_blocks(FView<double>(hn.data(), hn.size()), FView<double>(hh.data(), hh.size()), x, wt, vn, dn,
                          sig, ndim, ns, str, n, npg, 1.0, factor, axisymmetric);
    // Both triangles of each direction's block: a symmetric assembly packs
    // the upper one, a non-symmetric one takes the whole matrix.
    for (int32_t d = 1; d <= ndim; ++d)
        for (int32_t j = 1; j <= n; ++j)
            for (int32_t i = 1; i <= n; ++i) {
                // The node block holds its upper triangle.
                const std::size_t ij = std::size_t((std::min(i, j) - 1) + (std::max(i, j) - 1) * n);
                const int64_t r = int64_t(d - 1) * n + i, c = int64_t(d - 1) * n + j;
                k(r + (c - 1) * ndof) += hn[ij] + (d == 1 && axisymmetric ? hh[ij] : 0.0);
            }
}

} // namespace voran
