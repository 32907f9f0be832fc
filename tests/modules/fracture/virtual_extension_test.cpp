// The virtual crack extension of one element: the node weights of each
// type, Delta K_e of a rigid motion, its symmetry and packing, and Delta
// K_e / Da against the difference quotient of the element stiffness at
// moved coordinates; the product and its assembly.
#include "modules/fracture/fracture.hpp"

#include "families/solids/family12.hpp"
#include "fe/shapes/rule_suppliers.hpp"
#include "records/model.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// The fixture holds asse.nsym at 1 for each test, so rigder fills the full square matrix that the
// index formulas below rely on. PackedProductAndAssembly switches it to 0 halfway to get the
// packed form.
class VirtualExtension : public testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        asse.nsym = 1;
    }
    void TearDown() override {
        // asse is a global record that outlives the test, so the storage switch goes back to 0
        // before the base class tears down.
        asse.nsym = 0;
        Sandbox::TearDown();
    }
};

// The view owns nothing and spans the vector's size at the time of the call. It takes a non-const
// reference, so the tests loop over copies of Element, and a vector must not be resized while a
// view of it is in use.
FView<double> v(std::vector<double> &x) { return FView<double>(x.data(), static_cast<int64_t>(x.size())); }
FView<int32_t> v(std::vector<int32_t> &x) { return FView<int32_t>(x.data(), static_cast<int64_t>(x.size())); }

// Element stiffness int B^T D B dA by the 3 x 3 Gauss rule (full, node by
// node x then y), plane strain (inat 1) or plane stress.
std::vector<double> stiffness(std::vector<double> xy, double e, double nu, int32_t inat, const std::string &type) {
    // The node count comes from the length of xy alone: 12 coordinates give 6 nodes and m = 12. A
    // caller must therefore cut off spare room at the end first.
    const int32_t n = static_cast<int32_t>(xy.size() / 2), m = 2 * n;
    double d11 = e / (1 - nu * nu), d12 = nu * d11;
    // Plane strain replaces both moduli. With e = 210000 and nu = 0.3, d11 goes from 230769.2 to
    // 282692.3 and d12 from 69230.8 to 121153.8; the shear term d33 is the same in both states.
    if (inat == 1) d11 = e * (1 - nu) / ((1 + nu) * (1 - 2 * nu)), d12 = e * nu / ((1 + nu) * (1 - 2 * nu));
    const double d33 = e / (2 * (1 + nu));
    std::vector<double> k(static_cast<std::size_t>(m * m), 0.0), x(3), w(3), vn(10), vdn(20);
    gausst(3, v(x), v(w));
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j) {
            itrp12(x[i], x[j], v(vn), v(vdn), type);
            // The Jacobian terms: a = dx/dxi, b = dx/deta, c = dy/dxi, d = dy/deta. vdn holds the
            // xi and eta derivatives of each node side by side.
            double a = 0, b = 0, c = 0, d = 0;
            for (int32_t p = 0; p < n; ++p) {
                a += vdn[2 * p] * xy[2 * p], b += vdn[2 * p + 1] * xy[2 * p];
                c += vdn[2 * p] * xy[2 * p + 1], d += vdn[2 * p + 1] * xy[2 * p + 1];
            }
            const double det = a * d - b * c;
            std::vector<std::array<double, 3>> bm(static_cast<std::size_t>(m));
            for (int32_t p = 0; p < n; ++p) {
                // The inverse Jacobian turns the reference derivatives into those by x and y; det
                // must not be zero at a Gauss point.
                const double gx = (d * vdn[2 * p] - c * vdn[2 * p + 1]) / det;
                const double gy = (-b * vdn[2 * p] + a * vdn[2 * p + 1]) / det;
                bm[2 * p] = {gx, 0, gy};
                bm[2 * p + 1] = {0, gy, gx};
            }
            for (int32_t r = 0; r < m; ++r)
                for (int32_t q = 0; q < m; ++q) {
                    const auto &u = bm[r], &z = bm[q];
                    // Column q, row r, stored by columns like the full matrix of rigder, so both
                    // can be compared at the same index.
                    k[static_cast<std::size_t>(q * m + r)] +=
                        w[i] * w[j] * det *
                        (u[0] * (d11 * z[0] + d12 * z[1]) + u[1] * (d12 * z[0] + d11 * z[1]) + u[2] * d33 * z[2]);
                }
        }
    return k;
}

struct Element {
    std::string type;
    std::vector<double> xy;
    std::vector<int32_t> nodes;
    int32_t tip;
    // Node numbers, not positions: the first three move by the whole extension, the last two by
    // half of it. A 0 fills an unused place.
    std::array<int32_t, 5> moving;
};

// RBT6 with the tip at node 1 (quarter points 4 and 6), RBQ8 with the tip
// at corner 3 (quarter points 6 and 7), MBQ8 of a ring: side 2-6-3 moving,
// mid-side nodes 5 and 7 by half.
std::vector<Element> elements() {
    return {
        {"RBT6    ", {0, 0, 2, -0.3, 1.8, 1.2, 0.5, -0.075, 1.9, 0.45, 0.45, 0.3}, {1, 2, 3, 4, 5, 6}, 1, {0, 0, 0, 0, 0}},
        {"RBQ8    ",
         {0, 0, 2, 0, 2, 2, 0, 2, 1, 0, 2, 1.5, 1.5, 2, 0, 1},
         {11, 12, 13, 14, 15, 16, 17, 18},
         13,
         {0, 0, 0, 0, 0}},
        {"MBQ8    ",
         {0, 0, 1.5, 0.2, 1.7, 1.9, -0.1, 1.6, 0.75, 0.1, 1.6, 1.05, 0.8, 1.75, -0.05, 0.8},
         {21, 22, 23, 24, 25, 26, 27, 28},
         99,
         {22, 26, 23, 25, 27}},
    };
}

TEST_F(VirtualExtension, TheWeightsOfEachType) {
    // At a quarter point the weight is 0.75, the value there of a linear fall from 1 at the tip to
    // 0 at the far end of the side. MBQ8 has tip 99, which is none of its nodes, so its weights
    // come from the moving list.
    const std::vector<std::vector<double>> expected = {{1, 0, 0, 0.75, 0, 0.75},
                                                        {0, 0, 1, 0, 0, 0.75, 0.75, 0},
                                                        {0, 1, 1, 0, 0.5, 1, 0.5, 0}};
    // The direction (0.6, 0.8) has unit length, so the tip moves by (0.006, 0.008) and a quarter
    // point by (0.0045, 0.006).
    const double c = 0.6, s = 0.8, da = 0.01;
    std::size_t t = 0;
    for (Element el : elements()) {
        // The 7.0 shows up any entry that travir leaves unwritten, including a weight that should
        // be zero.
        std::vector<double> w(10, 7.0), moved(20, 7.0);
        travir(v(el.xy), v(el.nodes), el.type, el.tip, el.moving, c, s, da, v(w), v(moved));
        for (std::size_t k = 0; k < el.nodes.size(); ++k) {
            EXPECT_EQ(w[k], expected[t][k]) << el.type << " node " << k + 1;
            EXPECT_DOUBLE_EQ(moved[2 * k], el.xy[2 * k] + expected[t][k] * da * c);
            EXPECT_DOUBLE_EQ(moved[2 * k + 1], el.xy[2 * k + 1] + expected[t][k] * da * s);
        }
        ++t;
    }
    // A node named among both the full and the half movers gets a half.
    Element q = elements()[2];
    q.moving = {22, 26, 23, 26, 0};
    std::vector<double> w(10), moved(20);
    travir(v(q.xy), v(q.nodes), q.type, 0, q.moving, 1, 0, 0.1, v(w), v(moved));
    EXPECT_EQ(w[5], 0.5);
    // Another type does not move, whatever the arrays held.
    Element other = elements()[2];
    other.type = "MBT6    ";
    other.xy.resize(12);
    other.nodes.resize(6);
    std::vector<double> w2(10, 7.0), moved2(20, 7.0);
    // Node 21 is given as the tip and the moving list still names nodes of the element, yet the
    // weights must be 0 and the coordinates must come back as plain copies.
    travir(v(other.xy), v(other.nodes), other.type, 21, other.moving, 1, 0, 0.1, v(w2), v(moved2));
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(w2[k], 0.0);
        EXPECT_EQ(moved2[2 * k], other.xy[2 * k]);
        EXPECT_EQ(moved2[2 * k + 1], other.xy[2 * k + 1]);
    }
}

TEST_F(VirtualExtension, ARigidMotionChangesNothing) {
    for (Element el : elements()) {
        const int32_t n = static_cast<int32_t>(el.nodes.size());
        // Every weight is 1 and every node shifts by the same vector. The stiffness depends on
        // coordinate differences only, so its change is zero; the 5.0 makes sure that the zeros
        // are written.
        std::vector<double> w(static_cast<std::size_t>(n), 1.0), moved(el.xy), dke(400, 5.0);
        for (int32_t k = 0; k < n; ++k) moved[2 * k] += 0.01 * 0.6, moved[2 * k + 1] += 0.01 * 0.8;
        rigder(v(el.xy), v(moved), 0.01, 210000, 0.3, n, 1, 0.6, 0.8, v(dke), v(w), el.type);
        for (int32_t k = 0; k < 4 * n * n; ++k) EXPECT_NEAR(dke[k], 0.0, 1e-9) << el.type;
    }
}

TEST_F(VirtualExtension, TheDerivativeIsTheLimitOfTheStiffnessQuotient) {
    const double c = std::cos(0.5), s = std::sin(0.5), h = 2.0;
    // 1 is plane strain and 3 plane stress; 2, axisymmetry, is refused and has its own test below.
    for (int32_t inat : {1, 3})
        for (Element el : elements()) {
            const int32_t n = static_cast<int32_t>(el.nodes.size()), m = 2 * n;
            const std::vector<double> k0 = stiffness(el.xy, 210000, 0.3, inat, el.type);
            double previous = 0.0, scale = 0.0;
            for (double f : {1e-3, 1e-4, 1e-5, 1e-6}) {
                const double da = f * h;
                std::vector<double> w(10), moved(20), dke(400);
                travir(v(el.xy), v(el.nodes), el.type, el.tip, el.moving, c, s, da, v(w), v(moved));
                rigder(v(el.xy), v(moved), da, 210000, 0.3, n, inat, c, s, v(dke), v(w), el.type);
                // travir needs views of 20 entries here, but stiffness would read them as ten
                // nodes, so the tail is cut before the call.
                moved.resize(el.xy.size());
                const std::vector<double> k1 = stiffness(moved, 210000, 0.3, inat, el.type);
                double gap = 0.0;
                scale = 0.0;
                for (int32_t q = 0; q < m * m; ++q) {
                    // dke is the derivative already multiplied by Da, hence the division before it
                    // is set against the one-sided quotient.
                    gap = std::fmax(gap, std::fabs((k1[q] - k0[q]) / da - dke[q] / da));
                    scale = std::fmax(scale, std::fabs(dke[q] / da));
                    // The second index is the transposed entry: with m = 12, q = 14 is column 1,
                    // row 2, and its partner is 25. The tolerance follows the largest entry met so
                    // far, this one included.
                    EXPECT_NEAR(dke[q], dke[(q % m) * m + q / m], 1e-9 * scale * da) << el.type;
                }
                // The error of a one-sided quotient is of first order in Da, so the bound falls
                // with f: 1e-2 of the scale at f = 1e-3, 1e-5 of it at f = 1e-6.
                EXPECT_LT(gap, 1e-2 * scale * f / 1e-3) << el.type << " " << f;
                // The gap shrinks with Da: a tenth of Da, a tenth of the gap.
                if (previous > 0) {
                    EXPECT_NEAR(gap / previous, 0.1, 0.02) << el.type << " " << f;
                }
                previous = gap;
            }
            EXPECT_GT(scale, 1e3) << el.type;
        }
}

TEST_F(VirtualExtension, PackedProductAndAssembly) {
    Element el = elements()[1];
    std::vector<double> w(10), moved(20), full(400), packed(400);
    travir(v(el.xy), v(el.nodes), el.type, el.tip, el.moving, 1, 0, 0.01, v(w), v(moved));
    rigder(v(el.xy), v(moved), 0.01, 210000, 0.3, 8, 1, 1, 0, v(full), v(w), el.type);
    asse.nsym = 0;
    rigder(v(el.xy), v(moved), 0.01, 210000, 0.3, 8, 1, 1, 0, v(packed), v(w), el.type);
    // Packed storage keeps the upper triangle column by column. For i = 2, j = 3 the entry is
    // packed[4] and its full counterpart full[33].
    for (int32_t j = 1; j <= 16; ++j)
        for (int32_t i = 1; i <= j; ++i)
            EXPECT_DOUBLE_EQ(packed[j * (j - 1) / 2 + i - 1], full[(j - 1) * 16 + i - 1]);
    std::vector<double> ue(16), fe(16);
    for (int32_t k = 0; k < 16; ++k) ue[k] = 0.01 * (k + 1) - 0.003 * k * k;
    forvir(v(packed), v(ue), v(fe), 1, 8);
    for (int32_t node = 1; node <= 8; ++node)
        for (int32_t comp = 0; comp < 2; ++comp) {
            double ref = 0;
            const int32_t row = 2 * (node - 1) + comp;
            for (int32_t q = 0; q < 16; ++q) ref += full[q * 16 + row] * ue[q];
            // forvir takes displacements interleaved by node but returns all x forces, then all y
            // forces: the y force of node 3 is row 5 of the matrix and fe[10].
            EXPECT_NEAR(fe[comp * 8 + node - 1], ref, 1e-9 * std::fabs(ref) + 1e-9);
        }
    // Nodes 11 to 18 of a model of 18 nodes; node 12's x prescribed, node
    // 13's y without equation.
    std::vector<int32_t> kdlnc(19), kneq(36);
    // kdlnc counts the degrees of freedom before each node, with one entry past the last, and kneq
    // first numbers each of them as its own equation.
    for (int32_t n = 1; n <= 19; ++n) kdlnc[n - 1] = 2 * (n - 1);
    for (int32_t q = 1; q <= 36; ++q) kneq[q - 1] = q;
    // A negative number marks a prescribed degree of freedom; index 22 is the x of node 12, index
    // 25 below the y of node 13.
    kneq[2 * 11] = -3;
    kneq[2 * 12 + 1] = 0;
    std::vector<double> global(36, 0.0);
    assvir(v(fe), v(global), v(el.nodes), FView<int32_t>(kdlnc.data(), 19), FView<int32_t>(kneq.data(), 36));
    for (int32_t node = 11; node <= 18; ++node) {
        const int32_t k = node - 11;
        EXPECT_EQ(global[2 * (node - 1)], node == 12 ? 0.0 : fe[k]);
        EXPECT_EQ(global[2 * (node - 1) + 1], node == 13 ? 0.0 : fe[8 + k]);
    }
    // Had assvir dropped the sign of -3, the force of node 12 would have landed in equation 3,
    // which is this entry.
    EXPECT_EQ(global[2], 0.0);
}

TEST_F(VirtualExtension, AxisymmetryStops) {
    Element el = elements()[0];
    std::vector<double> w(10), moved(20), dke(400);
    // The 2 after the node count selects axisymmetry. The call must end the program with status 1,
    // so it runs inside exit_status_of.
    EXPECT_EQ(exit_status_of([&] { rigder(v(el.xy), v(moved), 0.01, 1, 0.3, 6, 2, 1, 0, v(dke), v(w), el.type); }), 1);
    EXPECT_NE(errors().find("AXISYMETRIQUE NON PREVU  S.P RIGDER "), std::string::npos);
}

} // namespace
} // namespace voran
