// Element library of the coupled porous families: point values and strains,
// block products, nodal vectors of point scalars and Darcy fluxes, point
// fluxes and the mixed-type test, against closed forms on simple elements.
#include "laws/porous/porous_media.hpp"

#include "fe/shapes/shapes.hpp"
#include "records/model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace voran {
namespace {

// Integration data of a 2 x 2 (plane) or 2 x 2 x 2 (solid) Gauss rule.
struct Rule {
    int32_t ndim = 0, nnel = 0, npi = 0;
    FArray<double> w, n, dn;
};

Rule gauss(const std::string &type, int32_t ndim, int32_t nnel) {
    const double g = 1.0 / std::sqrt(3.0);
    Rule r;
    r.ndim = ndim;
    r.nnel = nnel;
    r.npi = ndim == 2 ? 4 : 8;
    r.w = FArray<double>(r.npi);
    r.n = FArray<double>(static_cast<int64_t>(r.npi) * nnel);
    r.dn = FArray<double>(static_cast<int64_t>(r.npi) * nnel * ndim);
    FArray<int32_t> kn(27);
    int32_t p = 0;
    for (int32_t c = 0; c < (ndim == 2 ? 1 : 2); ++c)
        for (int32_t b = 0; b < 2; ++b)
            for (int32_t a = 0; a < 2; ++a) {
                const double xi = a ? g : -g, eta = b ? g : -g, zeta = c ? g : -g;
                r.w(p + 1) = 1.0;
                if (ndim == 2)
                    inter1(xi, eta, kn.view(), r.n.at(p * nnel + 1), r.dn.at(p * nnel * ndim + 1), type);
                else
                    inter2(xi, eta, zeta, kn.view(), r.n.at(p * nnel + 1), r.dn.at(p * nnel * ndim + 1), type);
                ++p;
            }
    return r;
}

FArray<double> coords(const std::vector<double> &v) {
    FArray<double> x(static_cast<int64_t>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) x(static_cast<int64_t>(i + 1)) = v[i];
    return x;
}

// A distorted quadrilateral away from the axis.
const std::vector<double> kQuad = {1.0, 0.0, 3.0, 0.2, 2.8, 2.0, 1.2, 1.7};

TEST(PointValues, InterpolatedValueAndEmptyElement) {
    FArray<double> v = coords({1, 2, 10, 0, 3, 4, 20, 0, 5, 6, 30, 0, 7, 8, 40, 0});
    FArray<double> s = coords({0, 0.1, 0.2, 0.3, 0.4});
    double r = -1.0;
    calpar(v.view(), s.view(), r, 4, 3, 1, 4);
    EXPECT_NEAR(r, 0.1 * 10 + 0.2 * 20 + 0.3 * 30 + 0.4 * 40, 1e-13);
    calpar(v.view(), s.view(), r, 4, 3, 1, 0);
    EXPECT_EQ(r, 0.0);
}

// u = a x on a four-node element: eps_xx = a, and in axisymmetry also the
// hoop strain eps_zz = a, at every point and at the nodes.
TEST(PointValues, StrainOfALinearDisplacement) {
    const double a = 0.003;
    Rule r = gauss("OBQ4    ", 2, 4);
    FArray<double> x = coords(kQuad);
    FArray<double> u(16);
    for (int32_t k = 1; k <= 4; ++k) {
        u((k - 1) * 4 + 1) = a * x(2 * k - 1);
        u((k - 1) * 4 + 3) = 99.0; // the pressure is not a displacement
    }
    for (int32_t inat : {1, 2}) {
        FArray<int32_t> kprop(3);
        kprop(2) = inat;
        for (int32_t p = 1; p <= 4; ++p) {
            Tensor eps;
            caldfg(x.view(), u.view(), kprop.view(), r.n.view(), r.dn.view(), eps, 2, 4, (p - 1) * 4, (p - 1) * 8, 4);
            EXPECT_NEAR(eps(1, 1), a, 1e-15) << inat << " " << p;
            EXPECT_NEAR(eps(2, 2), 0.0, 1e-15);
            EXPECT_NEAR(eps(1, 2), 0.0, 1e-15);
            EXPECT_NEAR(eps(3, 3), inat == 2 ? a : 0.0, 1e-15) << inat << " " << p;
        }
        FArray<int32_t> kn(8);
        for (int32_t k = 1; k <= 4; ++k) kn(k) = k;
        for (int32_t node = 1; node <= 4; ++node) {
            Tensor eps;
            caldfn(kn.view(), x.view(), u.view(), kprop.view(), eps, 2, 4, node, 4, "OBQ4    ");
            EXPECT_NEAR(eps(1, 1), a, 1e-15) << node;
            EXPECT_NEAR(eps(3, 3), inat == 2 ? a : 0.0, 1e-15) << node;
        }
    }
}

// A general linear field in 3D: eps = sym(grad u), whatever the problem
// kind word holds.
TEST(PointValues, StrainOfALinearFieldInThreeDimensions) {
    Rule r = gauss("OTH8    ", 3, 8);
    FArray<double> x = coords({0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0, 0, 0, 3, 2, 0, 3, 2, 1, 3, 0, 1, 3});
    const double gu[3][3] = {{0.001, 0.002, -0.003}, {0.004, -0.002, 0.0005}, {0.0, 0.006, 0.001}};
    FArray<double> u(40);
    for (int32_t k = 1; k <= 8; ++k)
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 3; ++j) u((k - 1) * 5 + i + 1) += gu[i][j] * x((k - 1) * 3 + j + 1);
    FArray<int32_t> kprop(3);
    kprop(2) = 2;
    Tensor eps;
    caldfg(x.view(), u.view(), kprop.view(), r.n.view(), r.dn.view(), eps, 3, 5, 3 * 8, 3 * 24, 8);
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) EXPECT_NEAR(eps(i, j), (gu[i - 1][j - 1] + gu[j - 1][i - 1]) / 2, 1e-15);
}

// multk1 on a 16 x 16 matrix with b0 = 2, nb = 4: rows 1 to 8 are 0 and
// rows 9 to 16 use only the two diagonal 4 x 4 blocks; packed and full
// storage agree.
TEST(BlockProducts, OnlyTheTwoDiagonalBlocks) {
    const int32_t n = 16;
    FArray<double> full(n * n), packed(n * (n + 1) / 2), u(n);
    for (int32_t j = 1; j <= n; ++j) {
        u(j) = 0.5 + j;
        for (int32_t i = 1; i <= j; ++i) {
            const double v = std::sin(1.0 * i * j) + (i == j ? 3.0 : 0.0);
            full(i + n * (j - 1)) = full(j + n * (i - 1)) = v;
            packed(j * (j - 1) / 2 + i) = v;
        }
    }
    std::vector<double> want(n + 1, 0.0);
    for (int32_t blk = 0; blk < 2; ++blk)
        for (int32_t i = 9 + 4 * blk; i <= 12 + 4 * blk; ++i)
            for (int32_t j = 9 + 4 * blk; j <= 12 + 4 * blk; ++j) want[i] += full(i + n * (j - 1)) * u(j);
    for (int32_t sym : {1, 0}) {
        asse.nsym = sym;
        FArray<double> f(n);
        f.fill(7.0);
        multk1(sym == 1 ? full.view() : packed.view(), u.view(), f.view(), 2, 4, n);
        for (int32_t i = 1; i <= n; ++i) EXPECT_NEAR(f(i), want[i], 1e-12) << sym << " " << i;
    }
    // multk2 with two phases: a first block of 8 rows after 2 x 2, then 2.
    const int32_t m = 14;
    FArray<double> k2(m * m), u2(m), f2(m);
    for (int32_t j = 1; j <= m; ++j) {
        u2(j) = j;
        for (int32_t i = 1; i <= m; ++i) k2(i + m * (j - 1)) = i == j ? 1.0 : 0.25;
    }
    asse.nsym = 1;
    multk2(k2.view(), u2.view(), f2.view(), 2, 2, 2, m);
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(f2(i), 0.0);
    // Rows 5 to 8: u_i + 0.25 (sum of the block 5..8 - u_i).
    for (int32_t i = 5; i <= 8; ++i) EXPECT_NEAR(f2(i), i + 0.25 * (26 - i), 1e-14) << i;
    for (int32_t i = 9; i <= 10; ++i) EXPECT_NEAR(f2(i), i + 0.25 * (19 - i), 1e-14) << i;
    for (int32_t i = 11; i <= 14; ++i) EXPECT_EQ(f2(i), 0.0);
    asse.nsym = 0;
}

// The integral of N_i over a unit cube sums to its volume; over a plane
// element with IAXI 1 to 2 pi times the first moment about the axis, with
// IAXI 2 to the moment alone.
TEST(NodalVectors, PointScalarsWeightedByTheShapes) {
    Rule cube = gauss("OTH8    ", 3, 8);
    FArray<double> x = coords({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1});
    FArray<double> ones(8), f(9);
    ones.fill(1.0);
    f(9) = 5.0;
    fogiso(f.view(), x.view(), cube.w.view(), cube.n.view(), cube.dn.view(), ones.view(), 8, 8, 8, 3, 1, 1, 0);
    double sum = 0.0;
    for (int32_t i = 1; i <= 8; ++i) {
        EXPECT_NEAR(f(i), 0.125, 1e-15);
        sum += f(i);
    }
    EXPECT_NEAR(sum, 1.0, 1e-14);
    EXPECT_EQ(f(9), 5.0); // only nf entries are cleared

    // Rectangle [1, 3] x [0, 2]: area 4, first moment about the axis 8.
    Rule quad = gauss("OBQ4    ", 2, 4);
    FArray<double> xr = coords({1, 0, 3, 0, 3, 2, 1, 2});
    for (auto [iaxi, want] : {std::pair{0, 4.0}, std::pair{1, 16.0 * std::numbers::pi}, std::pair{2, 8.0}}) {
        FArray<double> fr(4);
        fogiso(fr.view(), xr.view(), quad.w.view(), quad.n.view(), quad.dn.view(), ones.view(), 4, 4, 4, 2, 1, 1,
               iaxi);
        EXPECT_NEAR(fr(1) + fr(2) + fr(3) + fr(4), want, 1e-13) << iaxi;
    }
}

// A constant V at the nodes (LDV 0) and the same V at every point give the
// same Darcy vector; on a rectangle with K = k I its value is k v . int
// grad N_i.
TEST(NodalVectors, DarcyVectorOfNodalAndPointFields) {
    Rule quad = gauss("OBQ4    ", 2, 4);
    FArray<double> x = coords(kQuad);
    FArray<double> k(16);
    for (int32_t p = 0; p < 4; ++p) {
        k(p * 4 + 1) = 2.0 + p;
        k(p * 4 + 2) = 0.3;
        k(p * 4 + 3) = 0.3;
        k(p * 4 + 4) = 1.0;
    }
    FArray<double> v = coords({0.7, -1.3}), vp(8);
    for (int32_t p = 0; p < 4; ++p) {
        vp(p * 2 + 1) = 0.7;
        vp(p * 2 + 2) = -1.3;
    }
    for (int32_t iaxi : {0, 1}) {
        FArray<double> fa(4), fb(4);
        fovdar(fa.view(), x.view(), quad.w.view(), quad.n.view(), quad.dn.view(), v.view(), k.view(), 2, 0, 4, iaxi,
               4, 4);
        fogdar(fb.view(), x.view(), quad.w.view(), quad.n.view(), quad.dn.view(), vp.view(), k.view(), 2, 2, 4,
               iaxi, 4, 4);
        for (int32_t i = 1; i <= 4; ++i) EXPECT_NEAR(fa(i), fb(i), 1e-14) << iaxi << " " << i;
        // The shape gradients sum to 0 at every point.
        EXPECT_NEAR(fa(1) + fa(2) + fa(3) + fa(4), 0.0, 1e-13);
    }
    // Unit square, K = I, v = (1, 0): int dN_i/dx = (-1/2, 1/2, 1/2, -1/2).
    FArray<double> xs = coords({0, 0, 1, 0, 1, 1, 0, 1}), ki(16), vx = coords({1.0, 0.0}), f(4);
    for (int32_t p = 0; p < 4; ++p) ki(p * 4 + 1) = ki(p * 4 + 4) = 1.0;
    fovdar(f.view(), xs.view(), quad.w.view(), quad.n.view(), quad.dn.view(), vx.view(), ki.view(), 2, 0, 4, 0, 4, 4);
    const double want[] = {-0.5, 0.5, 0.5, -0.5};
    for (int32_t i = 1; i <= 4; ++i) EXPECT_NEAR(f(i), want[i - 1], 1e-15);
}

TEST(NodalVectors, FluxAtPoints) {
    // Two points of 2 x 2 matrices, K^T G per point.
    FArray<double> k = coords({1, 2, 3, 4, 5, 6, 7, 8}), g = coords({1, -1, 2, 0.5}), q(6);
    q.fill(9.0);
    flufv(q.view(), g.view(), k.view(), 2, 2, 4, 1, 2, 1);
    EXPECT_EQ(q(1), 1 - 2.0);
    EXPECT_EQ(q(2), 3 - 4.0);
    EXPECT_EQ(q(3), 5 * 2 + 6 * 0.5);
    EXPECT_EQ(q(4), 7 * 2 + 8 * 0.5);
    EXPECT_EQ(q(5), 9.0);
    // LDG 0: one gradient for all points; mode 2 counts COUNT2.
    flufv(q.view(), g.view(), k.view(), 2, 0, 4, 2, 5, 1);
    EXPECT_EQ(q(1), -1.0);
    EXPECT_EQ(q(3), 13.0); // the second point is not computed
    // Another mode leaves q.
    FArray<double> before = q;
    flufv(q.view(), g.view(), k.view(), 2, 2, 4, 3, 2, 2);
    for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(q(i), before(i));
}

TEST(NodalVectors, MixedTypes) {
    for (const char *t : {"OBT63   ", "OBQ84   ", "ABT63   ", "ABQ84   ", "OTT104  ", "OTP156  "}) EXPECT_EQ(ilin(t), 1) << t;
    for (const char *t : {"OTT10   ", "OTP15   ", "OTH20   ", "OTH27   ", "OBQ8    ", "OBT6    ", "OBQ4"})
        EXPECT_EQ(ilin(t), 0) << t;
}

} // namespace
} // namespace voran
