// Family 32: integration data of the faces, the normal, the integrals of
// the 3D Kelvin kernels over a flat face against their closed forms, and
// the assembled matrices of closed surfaces against the rigid-body identity
// and the Kelvin point-force field.
#include "tests/boundary/face_mesh.hpp"

#include "boundary/boundary_elements.hpp"
#include "fe/shapes/rule_suppliers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace voran::testing {
namespace {

class Family32 : public FaceSandbox {
  protected:
    // Largest deviation of the 3 x 3 block row sums of H from target delta.
    // The largest and the root-mean-square deviation.
    struct Deviation {
        double largest, rms;
    };
    static Deviation rigid_error(FaceSystem &s, double diagonal) {
        double worst = 0.0, sq = 0.0;
        for (int32_t r = 0; r < s.rows; ++r)
            for (int32_t j = 0; j < 3; ++j) {
                double sum = 0.0;
                for (int32_t n = 0; n < s.rows / 3; ++n) sum += s.H(r, 3 * n + j);
                worst = std::max(worst, std::abs(sum - (r % 3 == j ? diagonal : 0.0)));
                sq += std::pow(sum - (r % 3 == j ? diagonal : 0.0), 2);
            }
        return {worst, std::sqrt(sq / (3 * s.rows))};
    }
    // The translation e_j inside the surface (points at p): the largest
    // deviation of the interior values from `want` e_j.
    double translation_error(const FaceMesh &m, const Vec3 &p, double want) {
        double worst = 0.0;
        for (int32_t j = 0; j < 3; ++j) {
            std::vector<double> u(3 * m.x.size(), 0.0);
            const std::vector<double> t(m.faces.size() * 3 * m.nnel(), 0.0);
            for (std::size_t n = 0; n < m.x.size(); ++n) u[3 * n + j] = 1.0;
            const Vec3 v = interior_value(m, p, u, t);
            for (int32_t k = 0; k < 3; ++k) worst = std::max(worst, std::abs(v[k] - (k == j ? want : 0.0)));
        }
        return worst;
    }
};

TEST_F(Family32, IntegrationDataOfTheTwoShapes) {
    set_up_integration(3);
    EXPECT_EQ(npg, 3);
    // Hammer's three points and weights, the linear functions, their
    // constant derivatives; block 4 repeats the functions for every node,
    // block 5 the derivatives.
    const double px[3] = {1.0 / 6, 2.0 / 3, 1.0 / 6}, py[3] = {1.0 / 6, 1.0 / 6, 2.0 / 3};
    const double d3[6] = {1, 0, 0, 1, -1, -1};
    for (int32_t i = 1; i <= 3; ++i) {
        EXPECT_NEAR(vint(i), 1.0 / 6, 1e-15);
        const double n[3] = {px[i - 1], py[i - 1], 1 - px[i - 1] - py[i - 1]};
        for (int32_t k = 1; k <= 3; ++k) {
            EXPECT_NEAR(vint(3 + 3 * (i - 1) + k), n[k - 1], 1e-15);
            for (int32_t j = 1; j <= 3; ++j) EXPECT_NEAR(vint(30 + 9 * (i - 1) + 3 * (j - 1) + k), n[k - 1], 1e-15);
        }
        for (int32_t k = 1; k <= 6; ++k) EXPECT_EQ(vint(12 + 6 * (i - 1) + k), d3[k - 1]);
    }
    for (int32_t j = 1; j <= 3; ++j)
        for (int32_t k = 1; k <= 6; ++k) EXPECT_EQ(vint(57 + 6 * (j - 1) + k), d3[k - 1]);
    EXPECT_EQ(vint(76), 0.0); // 75 reals

    set_up_integration(4);
    EXPECT_EQ(npg, 4);
    const double g = 1.0 / std::sqrt(3.0);
    const double qx[4] = {-g, -g, g, g}, qy[4] = {-g, g, -g, g};
    const double nx[4] = {-1, 1, 1, -1}, ny[4] = {-1, -1, 1, 1};
    for (int32_t i = 1; i <= 4; ++i) {
        const double x = qx[i - 1], y = qy[i - 1];
        EXPECT_NEAR(vint(i), 1.0, 1e-13);
        // The linearised functions of the Part's table, node by node.
        const double lin[4][4] = {{-(x + y) / 2, (1 + x) / 2, 0, (1 + y) / 2},
                                  {(1 - x) / 2, (x - y) / 2, (1 + y) / 2, 0},
                                  {0, (1 - y) / 2, (x + y) / 2, (1 - x) / 2},
                                  {(1 - y) / 2, 0, (1 + x) / 2, (y - x) / 2}};
        for (int32_t k = 1; k <= 4; ++k) {
            const double a = nx[k - 1], b = ny[k - 1];
            EXPECT_NEAR(vint(4 + 4 * (i - 1) + k), (1 + a * x) * (1 + b * y) / 4, 1e-13);
            EXPECT_NEAR(vint(20 + 8 * (i - 1) + 2 * k - 1), a * (1 + b * y) / 4, 1e-13);
            EXPECT_NEAR(vint(20 + 8 * (i - 1) + 2 * k), b * (1 + a * x) / 4, 1e-13);
            for (int32_t j = 1; j <= 4; ++j)
                EXPECT_NEAR(vint(52 + 16 * (i - 1) + 4 * (j - 1) + k), lin[j - 1][k - 1], 1e-13) << i << j << k;
        }
    }
    // Block 5: the derivatives at node j, e.g. node 2 (1, -1): dN/dxi
    // (-1/2, 1/2, 0, 0), dN/deta (0, -1/2, 1/2, 0).
    const double node2[8] = {-0.5, 0, 0.5, -0.5, 0, 0.5, 0, 0};
    for (int32_t k = 1; k <= 8; ++k) EXPECT_EQ(vint(116 + 8 + k), node2[k - 1]) << k;
    EXPECT_EQ(vint(148), 0.5); // node 4 (-1, 1): dN_4/deta
}

TEST_F(Family32, NormalOfACounterClockwiseQuadrilateralIsExactlyUp) {
    set_up_integration(4);
    FaceMesh m;
    m.x = {{0.2, -0.5, 0.0}, {2.7, -0.5, 0.0}, {2.7, 1.5, 0.0}, {0.2, 1.5, 0.0}};
    m.faces = {{0, 1, 2, 3}};
    const Vec3 n = face_normal(m, 0, 2);
    EXPECT_EQ(n[0], 0.0);
    EXPECT_EQ(n[1], 0.0);
    EXPECT_EQ(n[2], 1.0);
    // A triangle turned over: the normal turns with it.
    set_up_integration(3);
    m.faces = {{0, 2, 1}};
    const Vec3 v = face_normal(m, 0, 1);
    EXPECT_EQ(v[2], -1.0);
}

// A flat triangle with its vertex 1 at the kernel point: the right
// isosceles triangle of legs 1, P = (0, 0, 0), node 2 at (1, 0, 0) (N_2 = x),
// node 3 at (0, 1, 0) (N_3 = y), in polar coordinates R(phi) = 1 / (cos phi
// + sin phi) to the opposite edge.  With A = asinh(1) = ln(1 + sqrt 2) the
// integrals over the corner are, by the symmetry phi -> pi/2 - phi,
//   int R = sqrt2 A,  int cos^2 R = sqrt2 A / 2,  int cos R^2 = sqrt2 A / 2,
//   int cos sin R = 1 - sqrt2 A / 2.
// Second matrix, row 3, component 3 (U_33 = (3 - 4 nu) / (16 pi mu (1 - nu)
// R) on the face z = 0): the integral of U_33 N_k is c sqrt2 A / 2 on node 1
// and c sqrt2 A / 4 on nodes 2 and 3.  Row 1, component 1: U_11 = c' (3 -
// 4 nu + cos^2 phi) / R, summed over the nodes c' (3 - 4 nu + 1/2) sqrt2 A.
// First matrix, row 1, component 3: T_13 = f cos phi / R^2, f = (1 - 2 nu)
// / (8 pi (1 - nu)): on node 2 f int cos^2 R, on node 3 f int cos sin R, and
// over the nodes the octant's free term -1 / (8 pi (1 - nu)) plus f times
// the finite part, the integral of cos phi ln R(phi) (Simpson, 2000
// intervals).  The closed form used to take the angle by a two-point rule
// and put the whole singular integral on node 1: 1.7 % short on U_33 and
// 36 % on the finite part.  Row 3 of the first matrix carries no singular
// part on column 3 (dr/dn = 0) and its free term is the octant's share.
TEST_F(Family32, SingularIntegralsOverAFlatTriangle) {
    const double nu = 0.3, e = 1.0, mu = e / (2 * (1 + nu));
    elastic(e, nu);
    set_up_integration(3);
    FaceMesh m;
    m.x = {{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}};
    // Vertex 1 of the face at the kernel point: the opposite edge from node
    // 3 to node 2.
    m.faces = {{0, 1, 2}};
    kernel_point(m.x[0], {0.0, 0.0, 1.0});
    face_matrices(m, 0, 0);
    const double a = std::asinh(1.0), r2 = std::sqrt(2.0);
    const double c = (3 - 4 * nu) / (16 * kPi * mu * (1 - nu)), c1 = 1.0 / (16 * kPi * mu * (1 - nu));
    const double u33[3] = {c * r2 * a / 2, c * r2 * a / 4, c * r2 * a / 4};
    double g11 = 0.0;
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(-vke(27 + 2 * 9 + 3 * k + 3), u33[k], 1e-12) << k;
        g11 += vke(27 + 3 * k + 1);
    }
    EXPECT_NEAR(-g11, c1 * (3 - 4 * nu + 0.5) * r2 * a, 1e-12);
    // The first matrix: column (node 1, component 3) of row 3 holds the
    // free term of the octant between the edges and -n: 1/8.
    EXPECT_NEAR(vke(18 + 3), 1.0 / 8.0, 1e-12);
    double finite = 0.0;
    const int32_t steps = 2000;
    for (int32_t i = 0; i <= steps; ++i) {
        const double phi = kPi / 2 * i / steps, wt = (i == 0 || i == steps) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
        finite -= wt * std::cos(phi) * std::log(std::cos(phi) + std::sin(phi));
    }
    finite *= kPi / 2 / steps / 3;
    const double share = -1.0 / (8 * kPi * (1 - nu)), f = (1 - 2 * nu) / (8 * kPi * (1 - nu));
    EXPECT_NEAR(vke(3 + 3), f * r2 * a / 2, 1e-12);
    EXPECT_NEAR(vke(6 + 3), f * (1 - r2 * a / 2), 1e-12);
    EXPECT_NEAR(vke(3) + vke(6) + vke(9), share + f * finite, 1e-12);
}

// A square [-a, a]^2 in z = 0 of 4 x 4 "Q4" faces with a kernel point on
// its axis at height h: no node is singular, and the sums of the matrices
// over the nodes are the regular integrals, row 3 column 3:
//   integral of U_33 = [(3 - 4 nu) I1 + h Omega] / (16 pi mu (1 - nu)),
//   integral of T_33 = h [(1 - 2 nu) Omega / h + 3 I5] / (8 pi (1 - nu)),
// with I1 the integral of 1 / R = 4 [2 a ln(a + R_c) - 2 a ln(R_a) - h atan(a^2 / (h R_c))],
// Omega the solid angle 4 atan(a^2 / (h R_c)), and I5 that of h^2 / R^5 by
// a fine product rule (R_c, R_a the distances to a corner and to the middle of a side).
TEST_F(Family32, RegularIntegralsOverASquareOfQuadrilaterals) {
    const double nu = 0.3, e = 1.0, mu = e / (2 * (1 + nu)), a = 0.5, h = 1.0;
    elastic(e, nu);
    const int32_t k = 4;
    FaceMesh m;
    for (int32_t j = 0; j <= k; ++j)
        for (int32_t i = 0; i <= k; ++i) m.x.push_back({-a + 2 * a * i / k, -a + 2 * a * j / k, 0.0});
    for (int32_t j = 0; j < k; ++j)
        for (int32_t i = 0; i < k; ++i)
            m.faces.push_back({j * (k + 1) + i, j * (k + 1) + i + 1, (j + 1) * (k + 1) + i + 1, (j + 1) * (k + 1) + i});
    set_up_integration(4);
    kernel_point({0.0, 0.0, h}, {0.0, 0.0, 0.0});
    double g33 = 0.0, h33 = 0.0;
    for (int32_t f = 0; f < static_cast<int32_t>(m.faces.size()); ++f) {
        face_matrices(m, f, -1);
        for (int32_t n = 0; n < 4; ++n) {
            h33 += vke(2 * 12 + 3 * n + 3);
            g33 += vke(36 + 2 * 12 + 3 * n + 3);
        }
    }
    const double rc = std::sqrt(2 * a * a + h * h), ra = std::sqrt(a * a + h * h);
    const double omega = 4 * std::atan(a * a / (h * rc));
    const double i1 = 4 * (2 * a * std::log(a + rc) - 2 * a * std::log(ra) - h * std::atan(a * a / (h * rc)));
    // I5 by the 5-point rule on 10 x 10 cells.
    double i5 = 0.0, xg[5], wg[5];
    gausst(5, FView<double>(xg, 5), FView<double>(wg, 5));
    const double c = a / 10;
    for (int32_t i = 0; i < 10; ++i)
        for (int32_t j = 0; j < 10; ++j)
            for (int32_t p = 0; p < 5; ++p)
                for (int32_t q = 0; q < 5; ++q) {
                    const double x = -a + c * (2 * i + 1 + xg[p]), y = -a + c * (2 * j + 1 + xg[q]);
                    const double r = std::sqrt(x * x + y * y + h * h);
                    i5 += c * c * wg[p] * wg[q] * h * h / std::pow(r, 5);
                }
    const double u33 = ((3 - 4 * nu) * i1 + h * omega) / (16 * kPi * mu * (1 - nu));
    const double t33 = ((1 - 2 * nu) * omega + 3 * h * i5) / (8 * kPi * (1 - nu));
    EXPECT_NEAR(-g33 / u33, 1.0, 1e-4);
    EXPECT_NEAR(h33 / t33, 1.0, 1e-4);
}

// The rigid-body identity on closed surfaces of flat "T3" faces (kernel
// type 2, nu = 0.3, a kernel point at each node): the block row sums of
// the first matrix are 0 for the faces turned out of the body and delta
// for the body as a cavity.  On flat faces the identity is exact, so what
// is left is the integration error: the faces near a kernel point are
// integrated to the tolerance of their fitted rule, the singular faces in
// closed form, and the sums stay at that level at every refinement (they
// were 2e-3 to 3e-3 whatever the mesh with the faces' own rules).  The
// interior value of a translation at the cube's centre is the translation
// (its opposite inside the cavity, which lacks the far boundary's share).
TEST_F(Family32, RigidBodyIdentityOnClosedSurfaces) {
    elastic(1.0, 0.3);
    for (int32_t k : {1, 2, 4}) {
        const FaceMesh m = cube(0.5, k, true);
        FaceSystem out = assemble(m);
        const Deviation body = rigid_error(out, 0.0);
        FaceSystem in = assemble(m.reversed());
        const Deviation cavity = rigid_error(in, 1.0);
        set_up_integration(3);
        const double centre = translation_error(m, {0.0, 0.0, 0.0}, 1.0);
        // Turned over, the surface bounds the infinite body around a cavity,
        // without the share of the far boundary: the translation gives -e_j
        // in the cavity.
        const double outside = translation_error(m.reversed(), {0.0, 0.0, 0.0}, -1.0);
        std::printf("cube of %zu faces: row sums largest %.3e (body) %.3e (cavity), rms %.3e; centre %.3e, cavity "
                    "%.3e\n",
                    m.faces.size(), body.largest, cavity.largest, body.rms, centre, outside);
        EXPECT_LT(body.largest, 1e-7) << k;
        EXPECT_LT(cavity.largest, 1e-7) << k;
        EXPECT_LT(centre, 1e-7) << k;
        EXPECT_NEAR(outside, centre, 1e-12) << k;
    }
    const FaceMesh s = sphere(2);
    ASSERT_EQ(s.faces.size(), 128u);
    FaceSystem out = assemble(s);
    FaceSystem in = assemble(s.reversed());
    const Deviation body = rigid_error(out, 0.0), cavity = rigid_error(in, 1.0);
    set_up_integration(3);
    const double inside = translation_error(s, {0.1, -0.2, 0.15}, 1.0);
    std::printf("sphere of 128 faces: row sums largest %.3e (body) %.3e (cavity), rms %.3e; interior %.3e\n",
                body.largest, cavity.largest, body.rms, inside);
    EXPECT_LT(body.largest, 1e-7);
    EXPECT_LT(cavity.largest, 1e-7);
    EXPECT_LT(inside, 1e-7);
}

// The first matrix is dimensionless: the cube of side 1 and the same cube
// in thousandths (side 1000) give the same entries.  The finite part of the
// traction integral over a face at its singular vertex carries the log of
// the face's size; its angular factor is integrated exactly, so that the
// shares of the faces around the node cancel as the exact integrals do.
TEST_F(Family32, FirstMatrixDoesNotDependOnTheUnitOfLength) {
    elastic(1.0, 0.3);
    FaceSystem metre = assemble(cube(0.5, 2, true));
    FaceSystem milli = assemble(cube(500.0, 2, true));
    double worst = 0.0;
    for (std::size_t k = 0; k < metre.h.size(); ++k) worst = std::max(worst, std::abs(metre.h[k] - milli.h[k]));
    EXPECT_LT(worst, 1e-12);
}

// The displacement of a unit force f at y (Kelvin) and its stress:
// sigma_ij = -f_k [(1 - 2 nu)(delta_ik r_j + delta_jk r_i - delta_ij r_k)
//            + 3 r_i r_j r_k] / (8 pi (1 - nu) R^2).
struct Kelvin3 {
    Vec3 y, f;
    double mu, nu;
    Vec3 u(const Vec3 &p) const {
        Vec3 out = {0.0, 0.0, 0.0};
        for (int32_t k = 1; k <= 3; ++k) {
            const Vec3 row = kelvin_u(y, p, mu, nu, k);
            for (int32_t j = 0; j < 3; ++j) out[j] += f[k - 1] * row[j];
        }
        return out;
    }
    Vec3 t(const Vec3 &p, const Vec3 &n) const {
        const Vec3 d = {p[0] - y[0], p[1] - y[1], p[2] - y[2]};
        const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const Vec3 e = {d[0] / r, d[1] / r, d[2] / r};
        Vec3 out = {0.0, 0.0, 0.0};
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 3; ++j) {
                double sij = 0.0;
                for (int32_t k = 0; k < 3; ++k)
                    sij -= f[k] * ((1 - 2 * nu) * ((i == k) * e[j] + (j == k) * e[i] - (i == j) * e[k]) +
                                   3 * e[i] * e[j] * e[k]) /
                           (8 * kPi * (1 - nu) * r * r);
                out[i] += sij * n[j];
            }
        return out;
    }
};

// The Kelvin field of a unit force at (3, 0, 0) (E = 1, nu = 0.3) sampled
// at the nodes of the cube (tractions with each face's normal): H u - G t
// (the first matrix times u plus the second, -G, times t) vanishes up to
// the error of interpolating u and t linearly on the faces, which falls as
// h^2: by about 4 at each halving of the faces' size, measured per kernel
// point (against the largest term of its three equations: 9.1e-2, 2.4e-2,
// 6.6e-3 on 12, 48 and 192 faces) and at the centre (3.7e-2, 7.7e-3,
// 2.0e-3).  Measured per equation (9.3e-2, 7.2e-2, 2.3e-2) the equations of
// the components that the field nearly cancels at a node, which hold only
// small terms, weigh more; on 768 faces it is 1.6e-2.  With the faces' own
// rules the near faces' error held these at 2e-2 and 15 % to 25 %.
// The "Q4" cube, whose nodes hold no kernel point, gives the centre value.
TEST_F(Family32, KelvinFieldOnACube) {
    const double nu = 0.3, mu = 1.0 / (2 * (1 + nu));
    elastic(1.0, nu);
    double previous_block = 1.0, previous_centre = 1.0, previous_row = 1.0;
    for (int32_t k : {1, 2, 4}) {
        const FaceMesh m = cube(0.5, k, true);
        FaceSystem s = assemble(m);
        double row_worst = 0.0, block_worst = 0.0, centre_worst = 0.0;
        for (int32_t dir = 0; dir < 3; ++dir) {
            Kelvin3 field{{3.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, mu, nu};
            field.f[dir] = 1.0;
            std::vector<double> u(3 * m.x.size()), t(9 * m.faces.size());
            for (std::size_t n = 0; n < m.x.size(); ++n) {
                const Vec3 v = field.u(m.x[n]);
                for (int32_t j = 0; j < 3; ++j) u[3 * n + j] = v[j];
            }
            for (int32_t e = 0; e < static_cast<int32_t>(m.faces.size()); ++e)
                for (int32_t q = 0; q < 3; ++q) {
                    const Vec3 v = field.t(m.x[m.faces[e][q]], face_normal(m, e, q + 1));
                    for (int32_t j = 0; j < 3; ++j) t[9 * e + 3 * q + j] = v[j];
                }
            // Each equation's residual and largest term; a kernel point's
            // three equations (its block row) share the largest of theirs.
            std::vector<double> sums(s.rows), bigs(s.rows);
            for (int32_t r = 0; r < s.rows; ++r) {
                double sum = 0.0, big = 0.0;
                for (int32_t c = 0; c < s.rows; ++c) {
                    sum += s.H(r, c) * u[c];
                    big = std::max(big, std::abs(s.H(r, c) * u[c]));
                }
                for (int32_t c = 0; c < s.slots; ++c) {
                    sum += s.G(r, c) * t[c];
                    big = std::max(big, std::abs(s.G(r, c) * t[c]));
                }
                sums[r] = sum;
                bigs[r] = big;
                row_worst = std::max(row_worst, std::abs(sum) / big);
            }
            for (int32_t r = 0; r < s.rows; ++r) {
                const int32_t b = 3 * (r / 3);
                block_worst = std::max(block_worst, std::abs(sums[r]) / std::max({bigs[b], bigs[b + 1], bigs[b + 2]}));
            }
            const Vec3 want = field.u({0.0, 0.0, 0.0});
            const Vec3 got = interior_value(m, {0.0, 0.0, 0.0}, u, t);
            const double scale = std::max({std::abs(want[0]), std::abs(want[1]), std::abs(want[2])});
            for (int32_t j = 0; j < 3; ++j) centre_worst = std::max(centre_worst, std::abs(got[j] - want[j]) / scale);
        }
        std::printf("Kelvin on the cube of %zu faces: residual per block row %.3e (per equation %.3e), centre %.3e\n",
                    m.faces.size(), block_worst, row_worst, centre_worst);
        if (k > 1) {
            EXPECT_LT(block_worst, previous_block / 3.0) << k;
            EXPECT_LT(centre_worst, previous_centre / 3.0) << k;
            EXPECT_LT(row_worst, previous_row) << k;
        }
        previous_block = block_worst;
        previous_centre = centre_worst;
        previous_row = row_worst;
    }
    EXPECT_LT(previous_block, 0.01);
    EXPECT_LT(previous_row, 0.025);
    EXPECT_LT(previous_centre, 0.0025);
    // The same field on "Q4" faces: the interior value at the centre.
    const FaceMesh q = cube(0.5, 2, false);
    set_up_integration(4);
    Kelvin3 field{{3.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, mu, nu};
    std::vector<double> u(3 * q.x.size()), t(12 * q.faces.size());
    for (std::size_t n = 0; n < q.x.size(); ++n) {
        const Vec3 v = field.u(q.x[n]);
        for (int32_t j = 0; j < 3; ++j) u[3 * n + j] = v[j];
    }
    for (int32_t e = 0; e < static_cast<int32_t>(q.faces.size()); ++e)
        for (int32_t n = 0; n < 4; ++n) {
            const Vec3 v = field.t(q.x[q.faces[e][n]], face_normal(q, e, n + 1));
            for (int32_t j = 0; j < 3; ++j) t[12 * e + 3 * n + j] = v[j];
        }
    const Vec3 want = field.u({0.0, 0.0, 0.0}), got = interior_value(q, {0.0, 0.0, 0.0}, u, t);
    std::printf("Kelvin on the cube of 24 Q4 faces: centre %.3e\n", std::abs(got[0] - want[0]) / want[0]);
    for (int32_t j = 0; j < 3; ++j) EXPECT_NEAR(got[j], want[j], 0.02 * want[0]) << j;
    EXPECT_LT(translation_error(q, {0.0, 0.0, 0.0}, 1.0), 1e-2);
    EXPECT_LT(translation_error(q, {2.0, 0.3, 0.1}, 0.0), 1e-2);
}

} // namespace
} // namespace voran::testing
