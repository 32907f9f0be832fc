// Family 31: integration data, and the boundary matrices of elem31 against
// identities of the exact solutions: a constant potential (rigid motion), the
// Laplace annulus and the plane-strain Kelvin field.
#include "tests/boundary/boundary_mesh.hpp"

#include "boundary/boundary_elements.hpp"
#include "fe/shapes/rule_suppliers.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace voran::testing {
namespace {

// The assembled first and second matrices of a mesh, rows n ndof (kernel
// point at each node), H on the nodal unknowns, G on the element slots.
struct System {
    int32_t rows = 0, ndof = 0;
    std::vector<double> h, g; // row-major, h: rows x rows, g: rows x (3 E ndof)
    int32_t slots = 0;
    double &H(int32_t r, int32_t c) { return h[static_cast<std::size_t>(r) * rows + c]; }
    double &G(int32_t r, int32_t c) { return g[static_cast<std::size_t>(r) * slots + c]; }
};

class Family31 : public BoundarySandbox {
  protected:
    // Kernel type 21 with conductivity k, or type 1 with E and nu.
    void laplace(double k) {
        group(21);
        vprop(1) = k;
        force(1) = 1.0;
    }
    void elastic(double e, double nu) {
        group(1);
        material(e, nu);
        force(1) = 1.0;
        force(2) = 1.0;
    }

    System assemble(const Mesh &m, int32_t ndof) {
        set_up_integration(3);
        const auto normals = node_normals(m);
        System s;
        s.ndof = ndof;
        s.rows = static_cast<int32_t>(m.x.size()) * ndof;
        s.slots = static_cast<int32_t>(m.nodes.size()) * 3 * ndof;
        s.h.assign(static_cast<std::size_t>(s.rows) * s.rows, 0.0);
        s.g.assign(static_cast<std::size_t>(s.rows) * s.slots, 0.0);
        const int32_t ndle = 3 * ndof;
        for (int32_t p = 0; p < static_cast<int32_t>(m.x.size()); ++p) {
            kernel_point(m.x[p][0], m.x[p][1], normals[p]);
            for (int32_t e = 0; e < static_cast<int32_t>(m.nodes.size()); ++e) {
                element_matrices(m, e, p, ndof);
                for (int32_t kd = 1; kd <= ndof; ++kd)
                    for (int32_t k = 0; k < 3; ++k)
                        for (int32_t j = 1; j <= ndof; ++j) {
                            const int32_t col = (kd - 1) * ndle + k * ndof + j;
                            s.H(p * ndof + kd - 1, m.nodes[e][k] * ndof + j - 1) += vke(col);
                            s.G(p * ndof + kd - 1, (e * 3 + k) * ndof + j - 1) += vke(ndof * ndle + col);
                        }
            }
        }
        return s;
    }

    // Largest deviation of the block row sums of H from target(K, j).
    double row_sum_error(System &s, double diagonal) {
        double worst = 0.0;
        for (int32_t r = 0; r < s.rows; ++r)
            for (int32_t j = 0; j < s.ndof; ++j) {
                double sum = 0.0;
                for (int32_t n = 0; n < s.rows / s.ndof; ++n) sum += s.H(r, n * s.ndof + j);
                worst = std::max(worst, std::abs(sum - (r % s.ndof == j ? diagonal : 0.0)));
            }
        return worst;
    }

    // The value at the kernel point (a, b) off the boundary from the nodal
    // values u (ndof per node) and the slot values t (ndof per slot): the sum
    // over the elements of ICOD 6.
    std::vector<double> interior_value(const Mesh &m, double a, double b, const std::vector<double> &u,
                                       const std::vector<double> &t, int32_t ndof) {
        kernel_point(a, b, {0.0, 0.0});
        std::vector<double> v(ndof, 0.0);
        const int32_t ndle = 3 * ndof;
        rgny.nps = 1;
        rgny.ndly = ndof;
        for (int32_t e = 0; e < static_cast<int32_t>(m.nodes.size()); ++e) {
            place_element(m, e);
            for (int32_t k = 1; k <= 3; ++k) kloce(2 * ndle + k) = 0;
            for (int32_t k = 0; k < 3; ++k)
                for (int32_t j = 1; j <= ndof; ++j) {
                    vdle(k * ndof + j) = u[m.nodes[e][k] * ndof + j - 1];
                    vdle(ndle + k * ndof + j) = t[(e * 3 + k) * ndof + j - 1];
                }
            vfe.fill(0.0);
            ElementCall c = call(6, 3, ndof);
            elem31(c);
            for (int32_t j = 1; j <= ndof; ++j) v[j - 1] += vfe(j);
        }
        return v;
    }

    // Largest |H u + G t| over the rows, each relative to its largest entry.
    double residual(System &s, const std::vector<double> &u, const std::vector<double> &t) {
        double worst = 0.0;
        for (int32_t r = 0; r < s.rows; ++r) {
            double sum = 0.0, big = 0.0;
            for (int32_t c = 0; c < s.rows; ++c) {
                sum += s.H(r, c) * u[c];
                big = std::max(big, std::abs(s.H(r, c)));
            }
            for (int32_t c = 0; c < s.slots; ++c) {
                sum += s.G(r, c) * t[c];
                big = std::max(big, std::abs(s.G(r, c)));
            }
            worst = std::max(worst, std::abs(sum) / big);
        }
        return worst;
    }
};

TEST_F(Family31, IntegrationDataOfTheTwoShapes) {
    type = "FB2S   1";
    set_up_integration(2);
    EXPECT_EQ(npg, 2);
    // 2 + 4 + 4 + 8 + 4 reals: weights, shape functions, derivatives, the
    // linearised functions (equal to the shape functions), node derivatives.
    const double g = 0.5773502691896;
    const double want2[22] = {1, 1, (1 + g) / 2, (1 - g) / 2, (1 - g) / 2, (1 + g) / 2, -0.5, 0.5, -0.5, 0.5,
                              (1 + g) / 2, (1 - g) / 2, (1 + g) / 2, (1 - g) / 2, (1 - g) / 2, (1 + g) / 2,
                              (1 - g) / 2, (1 + g) / 2, -0.5, 0.5, -0.5, 0.5};
    for (int32_t k = 1; k <= 22; ++k) EXPECT_NEAR(vint(k), want2[k - 1], 1e-12) << k;
    EXPECT_EQ(vint(23), 0.0);

    type = "FB3S   1";
    set_up_integration(3);
    EXPECT_EQ(npg, 4);
    double xg[4], wg[4];
    gausst(4, FView<double>(xg, 4), FView<double>(wg, 4));
    // Blocks 4 and 5 against the closed forms of the linearised functions.
    for (int32_t i = 1; i <= 4; ++i) {
        const double x = xg[i - 1];
        EXPECT_NEAR(vint(i), wg[i - 1], 1e-13);
        const double lin[3][3] = {{(-3 * x - 1) / 2, (-x - 1) / 2, 2 * (x + 1)},
                                  {(x - 1) / 2, (3 * x - 1) / 2, 2 * (1 - x)},
                                  {-x / 2, x / 2, 1}};
        const double sf[3] = {x * (x - 1) / 2, x * (x + 1) / 2, 1 - x * x}, df[3] = {x - 0.5, x + 0.5, -2 * x};
        for (int32_t k = 1; k <= 3; ++k) {
            EXPECT_NEAR(vint(4 + (i - 1) * 3 + k), sf[k - 1], 1e-13);
            EXPECT_NEAR(vint(16 + (i - 1) * 3 + k), df[k - 1], 1e-13);
            for (int32_t j = 1; j <= 3; ++j)
                EXPECT_NEAR(vint(28 + (i - 1) * 9 + (j - 1) * 3 + k), lin[j - 1][k - 1], 1e-13) << i << j << k;
        }
    }
    const double nd[9] = {-1.5, -0.5, 2, 0.5, 1.5, -2, -0.5, 0.5, 0};
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(vint(64 + k), nd[k - 1], 1e-13);
}

TEST_F(Family31, ConstantPotentialRowSumsOnACircle) {
    laplace(1.0);
    double previous = 1.0;
    for (int32_t n : {16, 32, 64}) {
        for (bool cw : {true, false}) {
            Mesh m;
            add_circle(m, n, 1.0, cw);
            System s = assemble(m, 1);
            const double err = row_sum_error(s, cw ? 0.0 : 1.0);
            if (n == 32) {
                EXPECT_LT(err, 1e-4) << (cw ? "clockwise" : "counter-clockwise");
            }
            if (!cw) continue;
            EXPECT_LT(err, previous);
            previous = err;
        }
    }
}


TEST_F(Family31, RigidMotionBlockRowSumsOnACircle) {
    elastic(1.0, 0.25);
    for (bool cw : {true, false}) {
        Mesh m;
        add_circle(m, 32, 1.0, cw);
        System s = assemble(m, 2);
        // Interior disc: a rigid translation has no traction; exterior: the
        // free term delta_jK of the far field.
        EXPECT_LT(row_sum_error(s, cw ? 0.0 : 1.0), 1e-4) << (cw ? "clockwise" : "counter-clockwise");
        if (!cw) continue;
        // The translation itself inside the disc, nothing outside.
        for (int32_t j = 0; j < 2; ++j) {
            std::vector<double> u(m.x.size() * 2, 0.0);
            const std::vector<double> t(m.nodes.size() * 6, 0.0);
            for (std::size_t n = 0; n < m.x.size(); ++n) u[2 * n + j] = 1.0;
            const auto inside = interior_value(m, 0.3, 0.2, u, t, 2), outside = interior_value(m, 2.0, 0.0, u, t, 2);
            for (int32_t k = 0; k < 2; ++k) {
                EXPECT_NEAR(inside[k], k == j ? 1.0 : 0.0, 1e-6) << j << k;
                EXPECT_NEAR(outside[k], 0.0, 1e-6) << j << k;
            }
        }
    }
}

// An axisymmetric body (kernel type 1, INAT 2): the ring section of radius
// 0.5 about (2, 0) in the meridian plane, 3 components per node.  Under
// harmonic 0 the axial translation u = (0, 1, 0), under harmonic 1 the
// transverse translation u_r = cos theta, u_theta = -sin theta, that is
// (1, 0, -1), are rigid motions: the block row sums of the first matrix
// against them are 0 for the solid ring (clockwise) and the translation
// itself for the ring-shaped hole (counter-clockwise); the interior-point
// values give the translation inside the section and nothing outside.  The
// bounds are the accuracy of the ring kernels' own rule around the ring
// (eight points on the half ring), which no refinement of the boundary
// mesh improves.
TEST_F(Family31, AxisymmetricRigidTranslationsOfARingSection) {
    struct Case {
        int32_t harmonic;
        std::vector<double> motion;
        double row_bound, point_bound;
    };
    const Case cases[] = {{0, {0.0, 1.0, 0.0}, 5e-3, 5e-3}, {1, {1.0, 0.0, -1.0}, 1e-2, 2e-2}};
    for (const Case &k : cases) {
        group(1, 2, k.harmonic, 1);
        material(1.0, 0.25);
        for (int32_t j = 1; j <= 3; ++j) force(j) = 1.0;
        for (int32_t n : {16, 32, 64})
            for (bool cw : {true, false}) {
                Mesh m;
                add_circle(m, n, 0.5, cw, 2.0, 0.0);
                System s = assemble(m, 3);
                std::vector<double> u(m.x.size() * 3);
                for (std::size_t p = 0; p < m.x.size(); ++p)
                    for (int32_t j = 0; j < 3; ++j) u[3 * p + j] = k.motion[j];
                double err = 0.0;
                for (int32_t r = 0; r < s.rows; ++r) {
                    double sum = 0.0;
                    for (int32_t c = 0; c < s.rows; ++c) sum += s.H(r, c) * u[c];
                    err = std::max(err, std::abs(sum - (cw ? 0.0 : k.motion[r % 3])));
                }
                EXPECT_LT(err, k.row_bound) << "harmonic " << k.harmonic << " N " << n
                                            << (cw ? " clockwise" : " counter-clockwise");
                if (!cw || n != 32) continue;
                const std::vector<double> t(m.nodes.size() * 9, 0.0);
                const auto inside = interior_value(m, 2.0, 0.0, u, t, 3);
                const auto outside = interior_value(m, 3.0, 0.2, u, t, 3);
                for (int32_t j = 0; j < 3; ++j) {
                    EXPECT_NEAR(inside[j], k.motion[j], k.point_bound) << "harmonic " << k.harmonic << " " << j;
                    EXPECT_NEAR(outside[j], 0.0, k.point_bound) << "harmonic " << k.harmonic << " " << j;
                }
            }
    }
}

TEST_F(Family31, ConstantPotentialAtPointsOffTheCircle) {
    laplace(1.0);
    set_up_integration(3);
    Mesh m;
    add_circle(m, 32, 1.0, true);
    const std::vector<double> u(m.x.size(), 1.0), t(m.nodes.size() * 3, 0.0);
    EXPECT_NEAR(interior_value(m, 0.3, 0.2, u, t, 1)[0], 1.0, 1e-6);
    EXPECT_NEAR(interior_value(m, 2.0, 0.0, u, t, 1)[0], 0.0, 1e-6);
}

TEST_F(Family31, LaplaceAnnulus) {
    laplace(1.0);
    Mesh m;
    add_circle(m, 32, 2.0, true);  // outer circle: the normal points out of the annulus
    add_circle(m, 32, 1.0, false); // inner circle: the normal points into the hole
    System s = assemble(m, 1);
    std::vector<double> u(m.x.size()), t(m.nodes.size() * 3);
    for (std::size_t n = 0; n < m.x.size(); ++n) u[n] = std::log(std::hypot(m.x[n][0], m.x[n][1])) / std::log(2.0);
    for (std::size_t e = 0; e < m.nodes.size(); ++e)
        for (int32_t k = 0; k < 3; ++k) t[e * 3 + k] = e < 32 ? 0.7213475204444817 : -1.4426950408889634;
    EXPECT_LT(residual(s, u, t), 1e-3);
    EXPECT_NEAR(interior_value(m, 1.5, 0.0, u, t, 1)[0], 0.5849625007211562, 1e-4);
}

// The plane-strain field of the unit force f at y (E = 1, nu = 0.25):
// u_i = f_j [-(3 - 4 nu) ln r delta_ij + r_i r_j] / (8 pi mu (1 - nu)),
// sigma_ij = -f_k [(1 - 2 nu)(delta_ik r_j + delta_jk r_i - delta_ij r_k)
//            + 2 r_i r_j r_k] / (4 pi (1 - nu) r).
struct Kelvin2 {
    double y[2], f[2], mu, nu;
    std::array<double, 2> u(double a, double b) const {
        const double d[2] = {a - y[0], b - y[1]}, r = std::hypot(d[0], d[1]), e[2] = {d[0] / r, d[1] / r};
        std::array<double, 2> out{};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                out[i] += f[j] * (-(3 - 4 * nu) * std::log(r) * (i == j) + e[i] * e[j]) / (8 * kPi * mu * (1 - nu));
        return out;
    }
    std::array<double, 2> t(double a, double b, const std::array<double, 2> &n) const {
        const double d[2] = {a - y[0], b - y[1]}, r = std::hypot(d[0], d[1]), e[2] = {d[0] / r, d[1] / r};
        std::array<double, 2> out{};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                double sij = 0.0;
                for (int k = 0; k < 2; ++k)
                    sij -= f[k] * ((1 - 2 * nu) * ((i == k) * e[j] + (j == k) * e[i] - (i == j) * e[k]) +
                                   2 * e[i] * e[j] * e[k]) /
                           (4 * kPi * (1 - nu) * r);
                out[i] += sij * n[j];
            }
        return out;
    }
};

TEST_F(Family31, KelvinFieldInASquare) {
    elastic(1.0, 0.25);
    const Mesh m = square_cw(1.0, 8);
    System s = assemble(m, 2);
    for (const std::array<double, 2> f : {std::array<double, 2>{1.0, 0.0}, std::array<double, 2>{0.0, 1.0}}) {
        const Kelvin2 k{{3.0, 0.5}, {f[0], f[1]}, 1.0 / 2.5, 0.25};
        std::vector<double> u(m.x.size() * 2), t(m.nodes.size() * 6);
        for (std::size_t n = 0; n < m.x.size(); ++n) {
            const auto v = k.u(m.x[n][0], m.x[n][1]);
            u[2 * n] = v[0];
            u[2 * n + 1] = v[1];
        }
        for (int32_t e = 0; e < static_cast<int32_t>(m.nodes.size()); ++e)
            for (int32_t q = 1; q <= 3; ++q) {
                const auto &x = m.x[m.nodes[e][q - 1]];
                const auto v = k.t(x[0], x[1], element_normal(m, e, q));
                t[(e * 3 + q - 1) * 2] = v[0];
                t[(e * 3 + q - 1) * 2 + 1] = v[1];
            }
        EXPECT_LT(residual(s, u, t), 1e-3);
        const auto want = k.u(0.2, -0.3);
        const auto got = interior_value(m, 0.2, -0.3, u, t, 2);
        EXPECT_NEAR(got[0], want[0], 1e-4);
        EXPECT_NEAR(got[1], want[1], 1e-4);
    }
}

// A kernel of two singular points, the first off the element, the second at
// its node 2: the matrices are the sum of those of each point alone, the
// singular treatment and the free term of the second using its own normal.
TEST_F(Family31, KernelOfTwoPointsWhoseFirstIsOffTheElement) {
    elastic(1.0, 0.25);
    set_up_integration(3);
    Mesh m;
    add_circle(m, 16, 1.0, true);
    const auto normals = node_normals(m);
    const int32_t far = 6, near = m.nodes[0][1];
    const double f1[2] = {0.7, -0.4}, f2[2] = {1.3, 0.9};
    const int32_t ndle = 6, size = 2 * 2 * ndle;
    const auto matrices = [&](int32_t nps, const std::vector<int32_t> &points, const std::vector<int32_t> &ranks,
                              const std::vector<double> &forces) {
        place_element(m, 0);
        const int32_t s = 2 * elem.nnel;
        for (std::size_t i = 0; i < points.size(); ++i) {
            vcore(s + 2 * i + 1) = m.x[points[i]][0];
            vcore(s + 2 * i + 2) = m.x[points[i]][1];
            vcore(s + 2 * noya.nnny + 2 * i + 1) = normals[points[i]][0];
            vcore(s + 2 * noya.nnny + 2 * i + 2) = normals[points[i]][1];
        }
        for (std::size_t k = 0; k < forces.size(); ++k) force(static_cast<int32_t>(k) + 1) = forces[k];
        for (int32_t k = 1; k <= 3; ++k) kloce(2 * ndle + k) = ranks[k - 1];
        vke.fill(0.0);
        rgny.nps = nps;
        rgny.ndly = 2;
        ElementCall c = call(2, 3, 2);
        elem31(c);
        return std::vector<double>(vke.data(), vke.data() + size);
    };
    // A normal of the first point that is not the element's.
    const auto both = matrices(2, {far, near}, {0, 2, 0}, {f1[0], f1[1], f2[0], f2[1]});
    const auto first = matrices(1, {far}, {0, 0, 0}, {f1[0], f1[1]});
    const auto second = matrices(1, {near}, {0, 1, 0}, {f2[0], f2[1]});
    for (int32_t k = 0; k < size; ++k) EXPECT_NEAR(both[k], first[k] + second[k], 1e-12) << k;
}

// A kernel whose singular points lie at two, then all three, nodes of one
// curved element: the kernel is linear in its point forces, so its matrices
// are the sums of those of one point at a time, each of which has its
// singular correction and free term at its node.  Only the first singular
// node used to get them, the others the plain Gauss rule on a singular
// kernel.
TEST_F(Family31, SeveralSingularPointsOnOneElement) {
    elastic(1.0, 0.25);
    set_up_integration(3);
    Mesh m;
    add_circle(m, 16, 1.0, true);
    const auto normals = node_normals(m);
    const int32_t ndle = 6, size = 2 * 2 * ndle;
    const std::array<int32_t, 3> nodes = m.nodes[0];
    const double forces[3][2] = {{0.7, -0.4}, {1.3, 0.9}, {-0.6, 1.1}};
    // The matrices of the singular points at the element's local nodes
    // `local` (1 to 3), in that order.
    const auto matrices = [&](const std::vector<int32_t> &local) {
        place_element(m, 0);
        const int32_t s = 2 * elem.nnel;
        for (int32_t k = 1; k <= 3; ++k) kloce(2 * ndle + k) = 0;
        for (std::size_t i = 0; i < local.size(); ++i) {
            const int32_t n = nodes[static_cast<std::size_t>(local[i] - 1)];
            vcore(s + 2 * i + 1) = m.x[n][0];
            vcore(s + 2 * i + 2) = m.x[n][1];
            vcore(s + 2 * noya.nnny + 2 * i + 1) = normals[n][0];
            vcore(s + 2 * noya.nnny + 2 * i + 2) = normals[n][1];
            force(2 * static_cast<int32_t>(i) + 1) = forces[local[i] - 1][0];
            force(2 * static_cast<int32_t>(i) + 2) = forces[local[i] - 1][1];
            kloce(2 * ndle + local[i]) = static_cast<int32_t>(i) + 1;
        }
        vke.fill(0.0);
        rgny.nps = static_cast<int32_t>(local.size());
        rgny.ndly = 2;
        ElementCall c = call(2, 3, 2);
        elem31(c);
        return std::vector<double>(vke.data(), vke.data() + size);
    };
    std::vector<std::vector<double>> one;
    for (int32_t k = 1; k <= 3; ++k) one.push_back(matrices({k}));
    for (const std::vector<int32_t> &local : {std::vector<int32_t>{1, 2}, std::vector<int32_t>{2, 3, 1}}) {
        const auto all = matrices(local);
        for (int32_t k = 0; k < size; ++k) {
            double sum = 0.0;
            for (int32_t l : local) sum += one[static_cast<std::size_t>(l - 1)][static_cast<std::size_t>(k)];
            EXPECT_NEAR(all[static_cast<std::size_t>(k)], sum, 1e-12) << local.size() << " " << k;
        }
    }
}

// A straight element alone with its kernel point at one node (Laplace,
// k = 1): the second matrix sums to the exact integral of ln rho over the
// element, whatever node carries the point; the first holds only the free
// term of the quarter plane between the element and its inward normal.
TEST_F(Family31, StraightElementWithTheKernelPointAtANode) {
    laplace(1.0);
    struct Case {
        const char *type;
        int32_t nnel, node;
        double sign;
    };
    const Case cases[] = {{"FB2S   1", 2, 1, 1.0}, {"FB2S   1", 2, 2, 1.0}, {"FB3S   1", 3, 1, 1.0},
                          {"FB3S   1", 3, 3, 1.0}, {"FB3SM  1", 3, 3, -1.0}};
    const double len = 1.7;
    for (const Case &k : cases) {
        type = k.type;
        set_up_integration(k.nnel);
        rgdt.nnel = k.nnel;
        const double x[3][2] = {{0.3, -0.2}, {0.3 + len, -0.2}, {0.3 + len / 2, -0.2}};
        for (int32_t n = 0; n < 3; ++n) {
            vcore(2 * n + 1) = x[n][0];
            vcore(2 * n + 2) = x[n][1];
        }
        kernel_point(x[k.node - 1][0], x[k.node - 1][1], {0.0, 1.0});
        for (int32_t n = 1; n <= 3; ++n) kloce(2 * k.nnel + n) = n == k.node ? 1 : 0;
        vke.fill(0.0);
        rgny.nps = 1;
        rgny.ndly = 1;
        ElementCall c = call(2, k.nnel, 1);
        elem31(c);
        // The integral of -ln rho / (2 pi) from the node to the ends, signed
        // -1 in the second matrix (+1 for an "M" type).
        const double exact = k.node == 3 ? -len * (std::log(len / 2) - 1) / (2 * kPi)
                                          : -len * (std::log(len) - 1) / (2 * kPi);
        double sum = 0.0;
        for (int32_t n = 1; n <= k.nnel; ++n) sum += vke(k.nnel + n);
        EXPECT_NEAR(sum, -k.sign * exact, 1e-13) << k.type << " node " << k.node;
        for (int32_t n = 1; n <= k.nnel; ++n)
            EXPECT_NEAR(vke(n), n == k.node ? (k.node == 3 ? 0.5 : 0.25) : 0.0, 1e-13) << k.type << " " << n;
    }
}

TEST_F(Family31, NormalAtTheMiddleNode) {
    set_up_integration(3);
    Mesh m;
    add_circle(m, 4, 2.0, false);
    // Counter-clockwise: the normal on the left points into the circle.
    const auto v = element_normal(m, 0, 3);
    EXPECT_NEAR(v[0], -std::sqrt(0.5), 1e-14);
    EXPECT_NEAR(v[1], -std::sqrt(0.5), 1e-14);
}

// A nodal frame on a node of a one-row (scalar) matrix in 2D changes the
// sign of that node's column of the first matrix; the second matrix, of
// the secondary unknowns, keeps it.
TEST_F(Family31, NodalFramesTurnTheColumnsOfTheirNode) {
    laplace(1.0);
    set_up_integration(3);
    Mesh m;
    add_circle(m, 4, 1.0, true);
    element_matrices(m, 0, 1, 1);
    const std::vector<double> plain(vke.data(), vke.data() + 6);
    crep.nrepe = 1;
    crep.positions(1) = 2;
    crep.angles(1) = 0.3;
    element_matrices(m, 0, 1, 1);
    crep.nrepe = 0;
    for (int32_t c = 1; c <= 3; ++c) {
        EXPECT_EQ(vke(c), c == 2 ? -plain[size_t(c - 1)] : plain[size_t(c - 1)]) << c;
        EXPECT_EQ(vke(3 + c), plain[size_t(3 + c - 1)]) << c;
    }
}

// Values on local frames at an interior point: with a nodal frame on node 2
// (record crep) and a frame on the secondary unknowns of node 3 (record
// cred), the value G t - H u of ICOD 6 from the element's values on those
// frames is the one that the boundary matrices of ICOD 2, whose columns the
// frames turn, give with the same values: -(first matrix) u - (second
// matrix) t, the second being -G.  Without turning the values to the
// global axes ICOD 6 read them as if they were global.
TEST_F(Family31, InteriorValueFromValuesOnLocalFrames) {
    elastic(1.0, 0.25);
    set_up_integration(3);
    Mesh m;
    add_circle(m, 8, 1.0, true);
    const double u[6] = {0.3, -0.2, 0.5, 0.1, -0.4, 0.7}, t[6] = {1.2, 0.4, -0.6, 0.9, 0.2, -1.1};
    crep.nrepe = 1;
    crep.positions(1) = 2;
    crep.angles(1) = 0.3;
    cred.count = 1;
    cred.positions(1) = 3;
    cred.angles(1) = -1.1;
    kernel_point(0.2, -0.3, {0.0, 0.0});
    element_matrices(m, 0, -1, 2);
    double want[2] = {0.0, 0.0};
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 1; c <= 6; ++c) want[r] -= vke(6 * r + c) * u[c - 1] + vke(12 + 6 * r + c) * t[c - 1];
    place_element(m, 0);
    for (int32_t k = 1; k <= 3; ++k) kloce(12 + k) = 0;
    for (int32_t c = 1; c <= 6; ++c) {
        vdle(c) = u[c - 1];
        vdle(6 + c) = t[c - 1];
    }
    vfe.fill(0.0);
    rgny.nps = 1;
    rgny.ndly = 2;
    ElementCall c = call(6, 3, 2);
    elem31(c);
    crep.nrepe = 0;
    cred.count = 0;
    EXPECT_NEAR(vfe(1), want[0], 1e-13 * (1 + std::abs(want[0])));
    EXPECT_NEAR(vfe(2), want[1], 1e-13 * (1 + std::abs(want[1])));
    // The frames change the value.
    EXPECT_GT(std::abs(want[0]) + std::abs(want[1]), 1e-3);
}

// The imaginary-part codes ask the kernel for ICAL 11: the static kernel
// of type 1 refuses it.
TEST_F(Family31, ImaginaryPartsOfAStaticKernelStop) {
    elastic(1.0, 0.25);
    set_up_integration(3);
    Mesh m;
    add_circle(m, 4, 1.0, true);
    for (int32_t icod : {25, 29, 65}) {
        const Stop s = stop_of([&] { element_matrices(m, 0, 1, 2, icod); });
        expect_stop(s);
        EXPECT_NE(s.listing.find("VALEUR DE ICAL NON ENCORE PREVUE , ICAL = 11\n     SOUS PROGRAMME NOYA01"),
                  std::string::npos)
            << icod << s.listing;
    }
}

} // namespace
} // namespace voran::testing
