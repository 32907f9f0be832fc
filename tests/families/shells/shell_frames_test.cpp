// Shell frames and Jacobians: the frame and side constants of flat and
// warped 4-node shells, the Jacobian of a curved layer, the node matrices of
// the displacement and its gradient against the map they stand for, and
// the packing of symmetric tensors.
#include "families/shells/shell_frames.hpp"

#include "fe/shapes/shapes.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using Vec = std::array<double, 3>;

double dot(const Vec &a, const Vec &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Nodes run counter-clockwise from the origin and every result here is exactly representable, so
// plain equality is used. x12 is node 1 minus node 2, hence -1. With x = -1, y = 0 and squared
// length 1, c[0] = 0.25 x² = 0.25 and e[0] = -0.5 x² = -0.5.
TEST(ShellFrames, FlatUnitSquare) {
    std::vector<double> x{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    QuadFrame q;
    cstcq4(FView<double>(x.data(), 12), q);
    EXPECT_EQ(q.e1, (Vec{1, 0, 0}));
    EXPECT_EQ(q.e2, (Vec{0, 1, 0}));
    EXPECT_EQ(q.e3, (Vec{0, 0, 1}));
    EXPECT_EQ(q.t, (std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(q.x12, -1.0);
    EXPECT_EQ(q.y12, 0.0);
    EXPECT_EQ(q.a[0], 1.0);
    EXPECT_EQ(q.b[0], 0.0);
    EXPECT_EQ(q.c[0], 0.25);
    EXPECT_EQ(q.d[0], 0.0);
    EXPECT_EQ(q.e[0], -0.5);
    // Side 6 (2-3) runs along y: a = 0, d = 1.
    EXPECT_EQ(q.a[1], 0.0);
    EXPECT_EQ(q.d[1], 1.0);
}

// Node 3 is lifted by 0.1, so the mean plane tilts along both x and y. That is why e1 and e2 must
// each pick up a z component, while the frame still has to be orthonormal.
TEST(ShellFrames, WarpedSquareIsProjectedOnItsMeanPlane) {
    std::vector<double> x{0, 0, 0, 1, 0, 0, 1, 1, 0.1, 0, 1, 0};
    QuadFrame q;
    cstcq4(FView<double>(x.data(), 12), q);
    EXPECT_GT(std::fabs(q.e1[2]), 1e-3);
    EXPECT_GT(std::fabs(q.e2[2]), 1e-3);
    EXPECT_NEAR(dot(q.e1, q.e1), 1.0, 1e-15);
    EXPECT_NEAR(dot(q.e2, q.e2), 1.0, 1e-15);
    EXPECT_NEAR(dot(q.e1, q.e2), 0.0, 1e-15);
    EXPECT_NEAR(dot(q.e1, q.e3), 0.0, 1e-15);
    // t holds the frame vectors as the rows of a matrix stored by columns: component j of e1 is at
    // 3j and of e3 at 3j + 2. The flat square gives the identity, which cannot tell this layout
    // from its transpose; the warped one can.
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(q.t[size_t(3 * j)], q.e1[size_t(j)]);
        EXPECT_EQ(q.t[size_t(3 * j + 2)], q.e3[size_t(j)]);
    }
    // Projects node i minus node j on e, with nodes numbered from 1 as in the names x34 and y31.
    // Swapping i and j flips the sign.
    auto along = [&](const Vec &e, int i, int j) {
        Vec d;
        for (int k = 0; k < 3; ++k) d[size_t(k)] = x[size_t(3 * (i - 1) + k)] - x[size_t(3 * (j - 1) + k)];
        return dot(e, d);
    };
    EXPECT_DOUBLE_EQ(q.x34, along(q.e1, 3, 4));
    EXPECT_DOUBLE_EQ(q.y31, along(q.e2, 3, 1));
    const double x34 = q.x34, y34 = q.y34, l2 = x34 * x34 + y34 * y34;
    // Index 2 is side 3-4, following 1-2 and 2-3. Both projections are non-zero or small but
    // general here, so the full formulas are checked and not just their axis-aligned values.
    EXPECT_DOUBLE_EQ(q.b[2], 0.75 * x34 * y34 / l2);
    EXPECT_DOUBLE_EQ(q.e[2], (0.25 * y34 * y34 - 0.5 * x34 * x34) / l2);
}

// An 8-node layer over a curved surface, nodal thicknesses, normals tilted.
struct Layer {
    // x and v hold three values per node. h holds the eight nodal thicknesses and then the
    // eccentricity in h[8], the nine-value layout passed to jacmc, calvlmc and calvnmc.
    std::vector<double> x, h, v;
    Layer() {
        // Corners come first, then the midside nodes of sides 1-2, 2-3, 3-4 and 4-1; the nodal
        // data must follow the order of the shape functions.
        static constexpr double ref[8][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        for (const auto &r : ref) {
            const double X = 1.5 * r[0] + 0.2 * r[1], Y = 0.9 * r[1], Z = 0.1 * r[0] * r[0] - 0.05 * r[1];
            x.insert(x.end(), {X, Y, Z});
            Vec n{-0.2 * r[0], 0.05, 1.0};
            const double l = std::sqrt(dot(n, n));
            v.insert(v.end(), {n[0] / l, n[1] / l, n[2] / l});
            // The thickness varies from 0.18 to 0.22 along xi, so its gradient also enters the
            // in-plane derivatives of the map.
            h.push_back(0.2 + 0.02 * r[0]);
        }
        h.push_back(0.03); // eccentricity
    }
    // The point X(xi, eta, zeta) of the map.
    Vec point(double xi, double eta, double zeta) const {
        // Each node contributes its mid-surface position plus an offset along its own normal. At
        // node 1, h = 0.18 and the eccentricity is 0.03, so zeta = -1 and 1 give offsets of -0.06
        // and 0.12.
        std::array<double, 8> vn{};
        std::array<double, 16> vdn{};
        std::array<int32_t, 8> kn{};
        inter1(xi, eta, FView<int32_t>(kn.data(), 8), FView<double>(vn.data(), 8), FView<double>(vdn.data(), 16),
               "MBQ8    ");
        Vec p{};
        for (int k = 0; k < 8; ++k)
            for (int i = 0; i < 3; ++i)
                p[size_t(i)] += vn[size_t(k)] *
                                (x[size_t(3 * k + i)] + (zeta * h[size_t(k)] / 2 + h[8]) * v[size_t(3 * k + i)]);
        return p;
    }
};

TEST(ShellFrames, JacobianOfACurvedLayer) {
    const Layer l;
    const double xi = 0.3, eta = -0.4, zeta = 0.5;
    std::array<double, 8> vn{};
    std::array<double, 16> vdn{};
    std::array<int32_t, 8> kn{};
    inter1(xi, eta, FView<int32_t>(kn.data(), 8), FView<double>(vn.data(), 8), FView<double>(vdn.data(), 16),
           "MBQ8    ");
    // The layer is const, so its vectors only yield pointers to const; these copies supply the
    // writable pointers given to the views.
    std::vector<double> x = l.x, h = l.h, v = l.v;
    std::array<double, 9> jinv{};
    // No component of a unit vector can be 7, so a frame written by mistake would show.
    std::array<double, 3> e1{7, 7, 7}, e2{7, 7, 7}, e3{7, 7, 7};
    double detj = 0.0;
    jacmc(FView<double>(x.data(), 24), FView<double>(vn.data(), 8), FView<double>(vdn.data(), 16),
          FView<double>(h.data(), 9), zeta, FView<double>(v.data(), 24), FView<double>(jinv.data(), 9), detj,
          FView<double>(e1.data(), 3), FView<double>(e2.data(), 3), FView<double>(e3.data(), 3), 0, 8);
    EXPECT_EQ(e1[0], 7.0); // mode 0 leaves the frame alone
    // J by central differences of the map.
    const double s = 1e-6;
    // Row r is the derivative with respect to xi, eta or zeta, and column c is the global
    // component.
    double j[3][3];
    for (int r = 0; r < 3; ++r) {
        // The comparison is 0 or 1, so only coordinate r is shifted.
        const Vec p = l.point(xi + (r == 0) * s, eta + (r == 1) * s, zeta + (r == 2) * s);
        const Vec m = l.point(xi - (r == 0) * s, eta - (r == 1) * s, zeta - (r == 2) * s);
        for (int c = 0; c < 3; ++c) j[r][c] = (p[size_t(c)] - m[size_t(c)]) / (2 * s);
    }
    const double det = j[0][0] * (j[1][1] * j[2][2] - j[1][2] * j[2][1]) -
                       j[0][1] * (j[1][0] * j[2][2] - j[1][2] * j[2][0]) +
                       j[0][2] * (j[1][0] * j[2][1] - j[1][1] * j[2][0]);
    EXPECT_NEAR(detj, det, 1e-8 * std::fabs(det));
    // J^-1 J = I, J^-1 by columns.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double sum = 0.0;
            // Entry (r, k) of the inverse sits at r + 3k, whereas j is indexed row first.
            for (int k = 0; k < 3; ++k) sum += jinv[size_t(r + 3 * k)] * j[k][c];
            EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-7);
        }
    // Mode 1 fills the frame as well, at the same point and with the same inputs.
    jacmc(FView<double>(x.data(), 24), FView<double>(vn.data(), 8), FView<double>(vdn.data(), 16),
          FView<double>(h.data(), 9), zeta, FView<double>(v.data(), 24), FView<double>(jinv.data(), 9), detj,
          FView<double>(e1.data(), 3), FView<double>(e2.data(), 3), FView<double>(e3.data(), 3), 1, 8);
    // For a unit e1, a dot product equal to the length of row 1 means that e1 points along dX/dxi.
    // Being normal to rows 1 and 2 makes e3 the normal of the surface at this zeta, which need not
    // be the interpolated nodal normal.
    const Vec row1{j[0][0], j[0][1], j[0][2]};
    EXPECT_NEAR(dot(e1, row1), std::sqrt(dot(row1, row1)), 1e-7);
    EXPECT_NEAR(dot(e3, row1), 0.0, 1e-7);
    EXPECT_NEAR(dot(e2, e2), 1.0, 1e-12);
    const Vec row2{j[1][0], j[1][1], j[1][2]};
    EXPECT_NEAR(dot(e3, row2), 0.0, 1e-7);
}

// A flat layer of thickness 0.2 with normals (0, 0, 1): the third row of J
// is (0, 0, 0.1) and det J is 0.1 times the area Jacobian; an eccentricity
// leaves rows 1 and 2 as they are.
TEST(ShellFrames, FlatLayerJacobian) {
    static constexpr double ref[8][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    // The fill also sets h[8], which the loop below replaces with each eccentricity before the
    // call.
    std::vector<double> x, v, h(9, 0.2);
    for (const auto &r : ref) {
        // The mid-surface is X = 2 xi, Y = eta, so the area Jacobian is 2 everywhere and the
        // choice of point does not matter.
        x.insert(x.end(), {2.0 * r[0], 1.0 * r[1], 0.0});
        v.insert(v.end(), {0.0, 0.0, 1.0});
    }
    std::array<double, 8> vn{};
    std::array<double, 16> vdn{};
    std::array<int32_t, 8> kn{};
    inter1(0.2, 0.1, FView<int32_t>(kn.data(), 8), FView<double>(vn.data(), 8), FView<double>(vdn.data(), 16),
           "MBQ8    ");
    std::array<double, 9> jinv{};
    std::array<double, 3> e{};
    double detj = 0.0;
    for (double ecc : {0.0, 0.05}) {
        h[8] = ecc;
        // One array can serve as all three frame arguments because mode 0 does not fill the frame
        // and nothing reads it afterwards.
        jacmc(FView<double>(x.data(), 24), FView<double>(vn.data(), 8), FView<double>(vdn.data(), 16),
              FView<double>(h.data(), 9), 0.3, FView<double>(v.data(), 24), FView<double>(jinv.data(), 9), detj,
              FView<double>(e.data(), 3), FView<double>(e.data(), 3), FView<double>(e.data(), 3), 0, 8);
        EXPECT_NEAR(detj, 0.1 * 2.0 * 1.0, 1e-14);
        // J^-1 of diag(2, 1, 0.1).
        EXPECT_NEAR(jinv[0], 0.5, 1e-14);
        EXPECT_NEAR(jinv[4], 1.0, 1e-14);
        EXPECT_NEAR(jinv[8], 10.0, 1e-12);
    }
}

// G U gives du/dxi, du/deta, du/dzeta, ... and H U gives u at the point, for
// u = sum N_k [U_k + (e + zeta h_k/2) (Theta_k x V_k)].
TEST(ShellFrames, NodeMatricesOfTheLayerMap) {
    const Layer l;
    std::vector<double> dofs(48);
    // Irregular values give every degree of freedom a different weight, so a swapped column or
    // sign in the matrices changes the sums.
    for (size_t i = 0; i < 48; ++i) dofs[i] = std::sin(1.3 * double(i) + 0.2);
    // Evaluates the displacement straight from the formula, without the node matrices, so that it
    // can serve as the reference for both.
    auto u_at = [&](double xi, double eta, double zeta) {
        std::array<double, 8> vn{};
        std::array<double, 16> vdn{};
        std::array<int32_t, 8> kn{};
        inter1(xi, eta, FView<int32_t>(kn.data(), 8), FView<double>(vn.data(), 8), FView<double>(vdn.data(), 16),
               "MBQ8    ");
        Vec u{};
        for (size_t k = 0; k < 8; ++k) {
            // Each node has six unknowns, three translations and then three rotations.
            const double *U = &dofs[6 * k], *T = U + 3, *V = &l.v[3 * k];
            const Vec txv{T[1] * V[2] - T[2] * V[1], T[2] * V[0] - T[0] * V[2], T[0] * V[1] - T[1] * V[0]};
            const double m = l.h[8] + zeta * l.h[k] / 2;
            for (size_t i = 0; i < 3; ++i) u[i] += vn[k] * (U[i] + m * txv[i]);
        }
        return u;
    };
    const double xi = -0.3, eta = 0.6, zeta = -0.4;
    std::array<double, 8> vn{};
    std::array<double, 16> vdn{};
    std::array<int32_t, 8> kn{};
    inter1(xi, eta, FView<int32_t>(kn.data(), 8), FView<double>(vn.data(), 8), FView<double>(vdn.data(), 16),
           "MBQ8    ");
    // Per node, g is a 9 by 6 matrix (54 values) and hm a 3 by 6 matrix (18 values), both stored
    // by columns.
    std::vector<double> h = l.h, v = l.v, g(8 * 54, 0.0), hm(8 * 18, 0.0);
    calvlmc(FView<double>(vn.data(), 8), FView<double>(vdn.data(), 16), zeta, FView<double>(h.data(), 9),
            FView<double>(v.data(), 24), 8, FView<double>(g.data(), 8 * 54));
    calvnmc(FView<double>(vn.data(), 8), zeta, FView<double>(h.data(), 9), FView<double>(v.data(), 24), 8,
            FView<double>(hm.data(), 8 * 18));
    const Vec u = u_at(xi, eta, zeta);
    for (size_t r = 0; r < 3; ++r) {
        double s = 0.0;
        // With k = 1, c = 4 and r = 2 the entry is 18 + 12 + 2 = 32: the effect of the second
        // rotation of node 2 on the third displacement component.
        for (size_t k = 0; k < 8; ++k)
            for (size_t c = 0; c < 6; ++c) s += hm[18 * k + 3 * c + r] * dofs[6 * k + c];
        EXPECT_NEAR(s, u[r], 1e-13) << r;
    }
    const double step = 1e-6;
    for (size_t d = 0; d < 3; ++d) {
        const Vec p = u_at(xi + (d == 0) * step, eta + (d == 1) * step, zeta + (d == 2) * step);
        const Vec m = u_at(xi - (d == 0) * step, eta - (d == 1) * step, zeta - (d == 2) * step);
        for (size_t comp = 0; comp < 3; ++comp) {
            double s = 0.0;
            // The row of g is 3 comp + d, so the derivatives of one component lie together;
            // component 1 along zeta is row 5.
            for (size_t k = 0; k < 8; ++k)
                for (size_t c = 0; c < 6; ++c) s += g[54 * k + 9 * c + 3 * comp + d] * dofs[6 * k + c];
            EXPECT_NEAR(s, (p[comp] - m[comp]) / (2 * step), 1e-8) << "component " << comp << " direction " << d;
        }
    }
}

// The packed order is 11, 22, 12, 23, 13, 33, and each off-diagonal value is the mean of its two
// entries: 12 gives (2 + 4) / 2 = 3 and 23 gives (6 + 8) / 2 = 7. With a first argument of 2 the
// values start at v[2]. Last argument 2 packs and 1 unpacks, so the round trip returns the
// symmetric part, not m itself.
TEST(ShellFrames, TensorPackingKeepsTheSymmetricPart) {
    std::array<double, 9> m{1, 2, 3, 4, 5, 6, 7, 8, 9}; // by columns
    std::array<double, 8> v{-1, -1, 0, 0, 0, 0, 0, 0};
    rvcoq(2, FView<double>(v.data(), 8), FView<double>(m.data(), 9), 2);
    EXPECT_EQ(v[0], -1.0);
    EXPECT_EQ((std::array<double, 6>{v[2], v[3], v[4], v[5], v[6], v[7]}), (std::array<double, 6>{1, 5, 3, 7, 5, 9}));
    std::array<double, 9> back{};
    rvcoq(2, FView<double>(v.data(), 8), FView<double>(back.data(), 9), 1);
    EXPECT_EQ(back, (std::array<double, 9>{1, 3, 5, 3, 5, 7, 5, 7, 9}));
}

} // namespace
} // namespace voran
