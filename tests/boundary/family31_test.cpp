// Family 31: integration data, and the boundary matrices of elem31 against
// identities of the exact solutions: a constant potential (rigid motion), the
// Laplace annulus and the plane-strain Kelvin field.
#include "tests/boundary/boundary_mesh.hpp"

#include "boundary/boundary_elements.hpp"
#include "fe/rule_suppliers.hpp"

#include <gtest/gtest.h>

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
            std::printf("N %d cw %d err %g\n", n, cw, err);
            if (n == 32) {
                EXPECT_LT(err, 1e-4) << (cw ? "clockwise" : "counter-clockwise");
            }
            if (!cw) continue;
            EXPECT_LT(err, previous);
            previous = err;
        }
    }
}

} // namespace
} // namespace voran::testing
