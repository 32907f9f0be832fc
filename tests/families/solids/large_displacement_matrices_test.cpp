// The geometric stiffness ksigis of the GDEF element matrices on the unit
// square (4 nodes, 2 x 2 Gauss points) and the unit cube (8 nodes, 2 x 2 x 2):
// closed forms of a uniaxial stress, the thickness of plane stress, the
// hoop term of axisymmetry, both triangles filled, and agreement with ksigma
// of the opposite stress.
#include "families/solids/large_displacement.hpp"

#include "fe/elasticity.hpp"
#include "fe/element_matrices.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace voran {
namespace {

// Tensor-product element of n1^ndim nodes (n1 = 2) with its Gauss points.
struct Brick {
    int32_t ndim, n, npg, ndof;
    FArray<double> x, w, vn, vdn;
    Brick(int32_t dim, double scale = 1.0) : ndim(dim) {
        n = dim == 2 ? 4 : 8;
        npg = n;
        ndof = n * ndim;
        x = FArray<double>(n * ndim);
        w = FArray<double>(npg);
        vn = FArray<double>(npg * n);
        vdn = FArray<double>(npg * n * ndim);
        const double g = 1.0 / std::sqrt(3.0);
        const auto corner = [&](int32_t k, int32_t d) { // node k's sign in direction d
            const int32_t b = ((k - 1) >> (d - 1)) & 1;
            return d == 1 ? ((((k - 1) & 1) ^ (((k - 1) >> 1) & 1)) ? 1.0 : -1.0) : (b ? 1.0 : -1.0);
        };
        for (int32_t k = 1; k <= n; ++k)
            for (int32_t d = 1; d <= ndim; ++d) x((k - 1) * ndim + d) = scale * 0.5 * (1.0 + corner(k, d));
        for (int32_t p = 1; p <= npg; ++p) {
            w(p) = 1.0;
            for (int32_t k = 1; k <= n; ++k) {
                double nv = 1.0;
                std::array<double, 3> part{};
                for (int32_t d = 1; d <= ndim; ++d) {
                    const double xi = g * corner(p, d), a = corner(k, d);
                    part[d - 1] = 0.5 * (1.0 + a * xi);
                    nv *= part[d - 1];
                }
                vn((p - 1) * n + k) = nv;
                for (int32_t d = 1; d <= ndim; ++d) {
                    const double a = corner(k, d);
                    vdn((p - 1) * n * ndim + (k - 1) * ndim + d) = nv / part[d - 1] * 0.5 * a;
                }
            }
        }
    }
};

TEST(LargeDisplacementMatrices, UniaxialStressGivesTheSameBlockInBothDirections) {
    codl.ndim = 2;
    Brick q(2);
    const double s = 50.0;
    FArray<double> sig(16), k(64);
    for (int32_t p = 1; p <= 4; ++p) sig(4 * (p - 1) + 1) = s;
    ksigis(k.view(), q.x.view(), q.w.view(), q.vn.view(), q.vdn.view(), sig.view(), 8, 2, 4, 4, 4, 4, 1, 0.0);
    // Closed form over the unit square, 2 x 2 Gauss (exact): int dN_I/dx dN_J/dx
    // = (sx_I sx_J) (1 + sy_I sy_J / 3) / 2 for the corners (sx, sy) = +-1.
    const double sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
    for (int32_t d = 0; d <= 1; ++d)
        for (int32_t j = 1; j <= 4; ++j)
            for (int32_t i = 1; i <= 4; ++i) {
                const double v = k(d * 4 + i + (d * 4 + j - 1) * 8);
                const double want = s * sx[i - 1] * sx[j - 1] * (1.0 + sy[i - 1] * sy[j - 1] / 3.0) / 4.0;
                // Both triangles: a non-symmetric assembly takes the whole matrix.
                EXPECT_NEAR(v, want, 1e-12) << d << " " << i << " " << j;
            }
    for (int32_t i = 1; i <= 4; ++i) // no coupling between the directions
        for (int32_t j = 5; j <= 8; ++j) EXPECT_EQ(k(i + (j - 1) * 8), 0.0);
    // Added to K: a second call doubles it; plane stress scales it by t.
    FArray<double> k2(64), kt(64);
    for (int32_t rep = 0; rep < 2; ++rep)
        ksigis(k2.view(), q.x.view(), q.w.view(), q.vn.view(), q.vdn.view(), sig.view(), 8, 2, 4, 4, 4, 4, 1, 0.0);
    ksigis(kt.view(), q.x.view(), q.w.view(), q.vn.view(), q.vdn.view(), sig.view(), 8, 2, 4, 4, 4, 4, 3, 0.1);
    for (int32_t m = 1; m <= 64; ++m) {
        EXPECT_NEAR(k2(m), 2.0 * k(m), 1e-12);
        EXPECT_NEAR(kt(m), 0.1 * k(m), 1e-13);
    }
}

TEST(LargeDisplacementMatrices, OppositeOfKsigmaInPlaneStrainAnd3D) {
    for (int32_t dim : {2, 3}) {
        codl.ndim = dim;
        Brick b(dim, 2.0);
        const int32_t str = dim == 2 ? 4 : 6, ns = dim == 2 ? 4 : 9;
        FArray<double> sig(str * b.npg), minus(str * b.npg), kg(b.ndof * b.ndof), ks(b.ndof * b.ndof);
        for (int32_t m = 1; m <= str * b.npg; ++m) {
            sig(m) = std::sin(1.3 * m) * 40.0;
            minus(m) = -sig(m);
        }
        FArray<int32_t> kloce(b.ndof);
        for (int32_t m = 1; m <= b.ndof; ++m) kloce(m) = m;
        ksigis(kg.view(), b.x.view(), b.w.view(), b.vn.view(), b.vdn.view(), sig.view(), b.ndof, dim, ns, str, b.n,
               b.npg, 1, 0.0);
        ksigma(ks.view(), b.x.view(), kloce.view(), b.w.view(), b.vn.view(), b.vdn.view(), minus.view(), b.ndof, dim,
               ns, str, b.n, b.npg);
        // ksigma fills the upper triangle of its blocks, ksigis the whole.
        for (int32_t c = 1; c <= b.ndof; ++c)
            for (int32_t r = 1; r <= b.ndof; ++r) {
                const int64_t at = r + int64_t(c - 1) * b.ndof, up = std::min(r, c) + int64_t(std::max(r, c) - 1) * b.ndof;
                EXPECT_NEAR(kg(at), ks(up), 1e-11) << dim << " " << r << " " << c;
            }
    }
}

TEST(LargeDisplacementMatrices, AxisymmetricHoopTermAndRadius) {
    codl.ndim = 2;
    Brick q(2);
    for (int32_t k = 1; k <= 4; ++k) q.x(2 * k - 1) += 1.0; // r from 1 to 2
    FArray<double> sig(16), k(64);
    const double sh = 30.0;
    for (int32_t p = 1; p <= 4; ++p) sig(4 * (p - 1) + 4) = sh; // hoop stress only
    ksigis(k.view(), q.x.view(), q.w.view(), q.vn.view(), q.vdn.view(), sig.view(), 8, 2, 4, 4, 4, 4, 2, 0.0);
    // Only the radial block: sum over the points of 2 pi r w det J sh N_I N_J / r^2.
    for (int32_t j = 1; j <= 4; ++j)
        for (int32_t i = 1; i <= j; ++i) {
            double want = 0.0;
            for (int32_t p = 1; p <= 4; ++p) {
                double r = 0.0;
                for (int32_t m = 1; m <= 4; ++m) r += q.vn(4 * (p - 1) + m) * q.x(2 * m - 1);
                want += 2.0 * std::numbers::pi * r * 0.25 * sh * q.vn(4 * (p - 1) + i) * q.vn(4 * (p - 1) + j) / (r * r);
            }
            EXPECT_NEAR(k(i + (j - 1) * 8), want, 1e-12);
            EXPECT_EQ(k(4 + i + (4 + j - 1) * 8), 0.0);
        }
}

} // namespace
} // namespace voran

namespace voran {
namespace {

// Entry (i, j) of the plain 2D matrix from the 16-value block layout.
double plain2(FView<double> d, int32_t i, int32_t j) {
    // Positions of W(i, j) in the layout: (1,1) 1, (2,1) 10, (3,1) 9, (1,2) 7,
    // (2,2) 16, (3,2) 15, (1,3) 3, (2,3) 12, (3,3) 4.
    static const int32_t at[3][3] = {{1, 7, 3}, {10, 16, 12}, {9, 15, 4}};
    return d(at[i - 1][j - 1]);
}

TEST(LargeDisplacementMatrices, Cald1aVonMisesPointInPlaneStrainAndPlaneStress) {
    FArray<int32_t> kprop(10);
    FArray<double> vprop(10), thk(1), sig(8), d(64);
    kprop(1) = 11;
    vprop(2) = 1000.0;
    vprop(3) = 0.3;
    thk(1) = 0.1;
    // Point 1 plastic, point 2 elastic.
    const double sx = 40.0, sy = -10.0, sxy = 15.0, sz = 6.0;
    sig(1) = sx;
    sig(2) = sy;
    sig(3) = sxy;
    sig(4) = sz;
    for (int32_t inat : {1, 3}) {
        kprop(2) = inat;
        int32_t ld = 0, mask = 1;
        d.fill(0.0);
        cald1a(d.view(), thk.view(), vprop.view(), inat, kprop.view(), ld, mask, sig.view(), 2);
        EXPECT_EQ(ld, 16);
        EXPECT_EQ(mask, 0);
        const double nu = inat == 3 ? 0.3 / 1.3 : 0.3;
        const double e = inat == 3 ? 1000.0 * 1.6 / (1.3 * 1.3) : 1000.0, t = inat == 3 ? 0.1 : 1.0;
        const double g = e / (2 * (1 + nu)), lam = e * nu / ((1 + nu) * (1 - 2 * nu));
        const double el[3][3] = {{lam + 2 * g, lam, 0}, {lam, lam + 2 * g, 0}, {0, 0, g}};
        const double m = (sx + sy + sz) / 3.0;
        const double s[3] = {sx - m, sy - m, sxy};
        const double n2 = s[0] * s[0] + s[1] * s[1] + (sz - m) * (sz - m) + 2 * sxy * sxy;
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j) {
                const double want = t * (el[i - 1][j - 1] - 2 * g * s[i - 1] * s[j - 1] / n2);
                EXPECT_NEAR(plain2(d.view(), i, j), want, 1e-10 * lam) << inat << " " << i << j;
                EXPECT_NEAR(plain2(d.at(17), i, j), t * el[i - 1][j - 1], 1e-10 * lam);
            }
    }
}

TEST(LargeDisplacementMatrices, Cald2aVonMisesPointAndOtherModels) {
    FArray<int32_t> kprop(10);
    FArray<double> vprop(10), sig(6), d(2200), vlong(20);
    kprop(1) = 11;
    vprop(2) = 1000.0;
    vprop(3) = 0.3;
    const double sv[6] = {40, -10, 6, 15, -3, 8};
    for (int32_t k = 1; k <= 6; ++k) sig(k) = sv[k - 1];
    int32_t ld = 0, mask = 1;
    cald2a(vprop.view(), sig.view(), kprop.view(), mask, d.view(), ld, 1, vlong.view(), 1);
    EXPECT_EQ(ld, 81);
    const double g = 1000.0 / 2.6, lam = 300.0 / (1.3 * 0.4), m = 12.0;
    const double s[6] = {40 - m, -10 - m, 6 - m, 15, -3, 8};
    double n2 = 0.0;
    for (int32_t k = 0; k < 6; ++k) n2 += (k < 3 ? 1.0 : 2.0) * s[k] * s[k];
    Mat6 w;
    for (int32_t i = 1; i <= 6; ++i)
        for (int32_t j = 1; j <= 6; ++j)
            w(i, j) = (i <= 3 && j <= 3 ? lam : 0.0) + (i == j ? (i <= 3 ? 2 * g : g) : 0.0) -
                      2 * g * s[i - 1] * s[j - 1] / n2;
    FArray<double> want(81);
    blocks_3d(FView<double>(w.v.data(), 36), want.view());
    for (int32_t k = 1; k <= 81; ++k) EXPECT_NEAR(d(k), want(k), 1e-10 * lam) << k;
    // A model without plastic moduli here: D cleared, LD not set.
    kprop(1) = 5;
    ld = -1;
    cald2a(vprop.view(), sig.view(), kprop.view(), mask, d.view(), ld, 1, vlong.view(), 1);
    EXPECT_EQ(ld, -1);
    for (int32_t k = 1; k <= 2200; ++k) EXPECT_EQ(d(k), 0.0);
}

// A plastic point of von Mises with linear hardening (model 12, K the
// point's strength on its surface, H = 500): the moduli C - 2G / (1 + H /
// (3G)) n n^T, n = s / |s|, the tangent of its uniaxial slope H.
TEST(LargeDisplacementMatrices, Cald2aTakesTheHardeningOfThePointsLaw) {
    FArray<int32_t> kprop(10);
    FArray<double> vprop(10), sig(6), d(2200), vlong(20);
    kprop(1) = 12;
    vprop(2) = 1000.0;
    vprop(3) = 0.3;
    vprop(4) = 1.0;
    vprop(5) = 500.0;
    const double sv[6] = {40, -10, 6, 15, -3, 8};
    for (int32_t k = 1; k <= 6; ++k) sig(k) = sv[k - 1];
    const double g = 1000.0 / 2.6, lam = 300.0 / (1.3 * 0.4), m = 12.0;
    const double s[6] = {40 - m, -10 - m, 6 - m, 15, -3, 8};
    double n2 = 0.0;
    for (int32_t k = 0; k < 6; ++k) n2 += (k < 3 ? 1.0 : 2.0) * s[k] * s[k];
    // The state vector of one point (cont word 1 = 6, pint word 1 = 1): its
    // strength sqrt(J2) = |s| / sqrt(2) at word 2 * 6 + 1 + 1.
    cont.nsig = 6;
    pint.npg_max = 1;
    gpla.word(1) = 0;
    gdkf.kf = 0;
    vlong(14) = std::sqrt(n2 / 2.0);
    int32_t ld = 0, mask = 1;
    cald2a(vprop.view(), sig.view(), kprop.view(), mask, d.view(), ld, 1, vlong.view(), 1);
    EXPECT_EQ(ld, 81);
    const double reduction = 2 * g / (1 + 500.0 / (3 * g));
    Mat6 w;
    for (int32_t i = 1; i <= 6; ++i)
        for (int32_t j = 1; j <= 6; ++j)
            w(i, j) = (i <= 3 && j <= 3 ? lam : 0.0) + (i == j ? (i <= 3 ? 2 * g : g) : 0.0) -
                      reduction * s[i - 1] * s[j - 1] / n2;
    FArray<double> want(81);
    blocks_3d(FView<double>(w.v.data(), 36), want.view());
    for (int32_t k = 1; k <= 81; ++k) EXPECT_NEAR(d(k), want(k), 1e-6 * lam) << k;
}

} // namespace
} // namespace voran
