/*
 * Checks small element routines against hand-computed results. The drocou and foviso tests share a
 * four-node quadrilateral with a 2 x 2 Gauss rule, whose node order must match the order of the
 * coordinates they pass. The diago2, comp and focond tests work in place, so their inputs are lost
 * after the call. The comp result also depends on the global dtnsym, which its test sets and then
 * puts back.
 */
#include "fe/elasticity.hpp"
#include "fe/element_helpers.hpp"

#include "records/modules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace voran {
namespace {

// Four-node quadrilateral: reference derivatives at (xi, eta), node by node.
std::vector<double> q4_derivatives(double xi, double eta) {
    // Corner signs, counter-clockwise from (-1, -1). q4_shapes uses the same table, and both must
    // agree with the node order of the coordinate lists.
    const double sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
    std::vector<double> d;
    for (int k = 0; k < 4; ++k) {
        // The two derivatives of a node are stored side by side, xi first, giving eight reals per
        // point.
        d.push_back(0.25 * sx[k] * (1 + sy[k] * eta));
        d.push_back(0.25 * sy[k] * (1 + sx[k] * xi));
    }
    return d;
}
std::vector<double> q4_shapes(double xi, double eta) {
    const double sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
    std::vector<double> n;
    for (int k = 0; k < 4; ++k) n.push_back(0.25 * (1 + sx[k] * xi) * (1 + sy[k] * eta));
    return n;
}

// Tabulates the rule point by point with xi running fastest: 4 weights, 16 shape values and 32
// derivatives. The unit weights add up to 4, the area of the reference square.
struct Q4Rule {
    std::vector<double> w, vn, vdn;
    Q4Rule() {
        const double g = 1.0 / std::sqrt(3.0);
        for (double eta : {-g, g})
            for (double xi : {-g, g}) {
                w.push_back(1.0);
                for (double v : q4_shapes(xi, eta)) vn.push_back(v);
                for (double v : q4_derivatives(xi, eta)) vdn.push_back(v);
            }
    }
};

TEST(Drocou, FlagsOnlyElementsWhoseJacobianVaries) {
    Q4Rule rule;
    struct Row {
        std::vector<double> xy;
        int32_t flag;
    };
    // For the trapezium the height grows from 1 to 3 along x, so det J is about 0.71 at the left
    // Gauss points and 1.29 at the right ones. The rectangle and the parallelogram have 0.5
    // everywhere.
    const Row rows[] = {
        {{0, 0, 2, 0, 2, 1, 0, 1}, 0},     // rectangle: constant Jacobian
        {{0, 0, 2, 0, 3, 1, 1, 1}, 0},     // parallelogram
        {{0, 0, 2, 0, 2, 3, 0, 1}, 1},     // trapezium
    };
    for (const Row &r : rows) {
        std::vector<double> xy = r.xy;
        // A value drocou is not expected to return, so both outcomes prove a write.
        int32_t flag = -1;
        drocou(FView<double>(xy.data(), 8), FView<double>(rule.vdn.data(), rule.vdn.size()), 2, flag, 4, 4);
        EXPECT_EQ(flag, r.flag);
    }
    std::vector<double> xy{0, 0, 2, 0, 2, 3, 0, 1};
    int32_t flag = -1;
    drocou(FView<double>(xy.data(), 8), FView<double>(rule.vdn.data(), rule.vdn.size()), 2, flag, 4, 0);
    // With zero points there is nothing to compare, so even the trapezium is reported as constant.
    EXPECT_EQ(flag, 0);
}

TEST(Drocou, ZeroFirstDeterminantTakesTheNextAsReference) {
    // Point 1 has zero derivatives (det J = 0); points 2 and 3 decide.
    std::vector<double> rect{0, 0, 2, 0, 2, 1, 0, 1}, trap{0, 0, 2, 0, 2, 3, 0, 1};
    std::vector<double> vdn(8, 0.0);
    for (double v : q4_derivatives(-0.5, -0.5)) vdn.push_back(v);
    for (double v : q4_derivatives(0.5, 0.5)) vdn.push_back(v);
    int32_t flag = -1;
    drocou(FView<double>(rect.data(), 8), FView<double>(vdn.data(), vdn.size()), 2, flag, 4, 3);
    // The rectangle has det J = 0.5 at points 2 and 3. Were the zero of point 1 kept as the
    // reference, it would be flagged as varying.
    EXPECT_EQ(flag, 0);
    drocou(FView<double>(trap.data(), 8), FView<double>(vdn.data(), vdn.size()), 2, flag, 4, 3);
    // The trapezium has det J = 0.75 and then 1.25 at these points.
    EXPECT_EQ(flag, 1);
}

TEST(Foviso, ConsistentVectorOfAConstantBodyForce) {
    Q4Rule rule;
    std::vector<double> xy{0, 0, 2, 0, 2, 1, 0, 1}; // area 2
    // Two components per node at a stride of 3 (the third value unused).
    std::vector<double> force{1.0, -3.0, 99.0, 1.0, -3.0, 99.0, 1.0, -3.0, 99.0, 1.0, -3.0, 99.0};
    // The prefill of 7 must vanish: foviso overwrites its result and does not add to it.
    std::vector<double> f(8, 7.0);
    foviso(FView<double>(f.data(), 8), FView<double>(xy.data(), 8), FView<double>(rule.w.data(), 4),
           FView<double>(rule.vn.data(), 16), FView<double>(rule.vdn.data(), 32), FView<double>(force.data(), 12), 8, 2,
           2, 3, 0, 4, 4);
    for (int k = 0; k < 4; ++k) {
        // Each node receives a quarter of the area 2, so 0.5 times the force components 1 and -3.
        // Reading the forces at a stride of 2 would bring in the 99.
        EXPECT_NEAR(f[2 * k], 0.5, 1e-14);
        EXPECT_NEAR(f[2 * k + 1], -1.5, 1e-14);
    }
    // Axisymmetric: total = 2 pi int r dA (flag 1), without 2 pi for flag 2.
    std::vector<double> ring{1, 0, 3, 0, 3, 1, 1, 1};
    std::vector<double> unit{1.0, 1.0, 1.0, 1.0};
    for (int32_t iaxi : {1, 2}) {
        std::vector<double> g(4, 0.0);
        foviso(FView<double>(g.data(), 4), FView<double>(ring.data(), 8), FView<double>(rule.w.data(), 4),
               FView<double>(rule.vn.data(), 16), FView<double>(rule.vdn.data(), 32), FView<double>(unit.data(), 4), 4, 2,
               1, 1, iaxi, 4, 4);
        // The shape functions sum to one, so the sum over the nodes is the whole integral: (9 - 1)
        // / 2 = 4 for a height of 1.
        const double total = g[0] + g[1] + g[2] + g[3];
        EXPECT_NEAR(total, (iaxi == 1 ? 2 * M_PI : 1.0) * 4.0, 1e-12); // int r dA = 4 over r in [1,3]
    }
}

TEST(Diago2, PrincipalValuesAndAngles) {
    struct Row {
        double in[3], out[3];
    };
    // Input is the two normal terms and the shear; output is the larger principal value, the
    // smaller one and the angle in degrees. For (2, 0, 1) the centre is 1 and the radius sqrt(1 +
    // 1), with half of atan2(2, 2) giving 22.5. Equal values without shear give angle 0.
    const Row rows[] = {
        {{1, 1, 0}, {1, 1, 0}},
        {{0, 0, 1}, {1, -1, 45}},
        {{0, 0, -1}, {1, -1, -45}},
        {{3, 1, 0}, {3, 1, 0}},
        {{1, 3, 0}, {3, 1, 90}},
        {{2, 0, 1}, {1 + std::sqrt(2.0), 1 - std::sqrt(2.0), 22.5}},
    };
    for (const Row &r : rows) {
        double s[3] = {r.in[0], r.in[1], r.in[2]};
        diago2(FView<double>(s, 3));
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(s[k], r.out[k], 1e-12) << r.in[0] << r.in[1] << r.in[2] << k;
    }
}

TEST(Tortho, TransformsStrainsToTheOrthotropyAxes) {
    // A strain given in global axes must equal the tensor rotation a_k . eps a_l.
    const double th1 = 0.4, th2 = -0.7;
    double t[36];
    tortho(FView<double>(t, 36), th1, th2, 3);
    const double c1 = std::cos(th1), s1 = std::sin(th1), c2 = std::cos(th2), s2 = std::sin(th2);
    const double ax[3][3] = {{c1 * c2, s1 * c2, s2}, {-s1, c1, 0}, {-c1 * s2, -s1 * s2, c2}};
    const double e[6] = {1e-3, -2e-3, 0.5e-3, 0.8e-3, -0.3e-3, 1.1e-3}; // xx yy zz, gxy gyz gxz
    // Engineering shears are twice the tensor components, so they are halved here and doubled
    // again in want. For example gxy = 0.8e-3 enters as 0.4e-3.
    const double et[3][3] = {{e[0], e[3] / 2, e[5] / 2}, {e[3] / 2, e[1], e[4] / 2}, {e[5] / 2, e[4] / 2, e[2]}};
    auto rot = [&](int k, int l) {
        double s = 0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) s += ax[k][i] * et[i][j] * ax[l][j];
        return s;
    };
    const double want[6] = {rot(0, 0), rot(1, 1), rot(2, 2), 2 * rot(0, 1), 2 * rot(1, 2), 2 * rot(0, 2)};
    for (int r = 0; r < 6; ++r) {
        double v = 0;
        for (int c = 0; c < 6; ++c) v += t[r + 6 * c] * e[c];
        EXPECT_NEAR(v, want[r], 1e-15) << r;
    }
    double t2[9];
    tortho(FView<double>(t2, 9), 0.3, 0.0, 2);
    const double c = std::cos(0.3), s = std::sin(0.3);
    const double e2[3] = {1e-3, 2e-3, -4e-3};
    const double exx = c * c * e2[0] + s * s * e2[1] + c * s * e2[2];
    double v = 0;
    // Steps of 3 walk along the first row of the column-major matrix, which yields the strain
    // along axis 1.
    for (int k = 0; k < 3; ++k) v += t2[3 * k] * e2[k];
    EXPECT_NEAR(v, exx, 1e-15);
    double untouched[9] = {5, 5, 5, 5, 5, 5, 5, 5, 5};
    tortho(FView<double>(untouched, 9), 0.3, 0.0, 4);
    // A dimension other than 2 or 3, here 4, leaves the output as it was.
    EXPECT_EQ(untouched[0], 5.0);
}

TEST(Comp, PacksTheUpperTriangleInPlace) {
    std::vector<double> k{1, 2, 3, 4, 5, 6, 7, 8, 9}; // columns (1,2,3), (4,5,6), (7,8,9)
    comp(FView<double>(k.data(), 9), 3);
    // The triangle is packed column by column: 1, then 4 5, then 7 8 9. Only the first n(n + 1)/2
    // = 6 reals are meaningful afterwards.
    EXPECT_EQ(std::vector<double>(k.begin(), k.begin() + 6), (std::vector<double>{1, 4, 5, 7, 8, 9}));
    std::vector<double> one{3.5};
    comp(FView<double>(one.data(), 1), 1);
    EXPECT_EQ(one[0], 3.5);
    // A nonzero value selects full storage, so comp must leave the matrix unpacked.
    dtnsym.value = 1;
    std::vector<double> full{1, 2, 3, 4};
    comp(FView<double>(full.data(), 4), 2);
    EXPECT_EQ(full, (std::vector<double>{1, 2, 3, 4}));
    // Global state: left at 1 it would change the outcome of later comp calls in this program.
    dtnsym.value = 0;
}

TEST(Focond, FreeDegreesOfFreedomInEquationOrder) {
    std::vector<double> v{10, 20, 30, 40};
    std::vector<int32_t> kneq{1, -1, 2, 0};
    // Source and destination are the same array. Equations 1 and 2 take 10 and 30, while the
    // entries numbered -1 and 0 are skipped. No equation number exceeds its position, so a forward
    // pass does not overwrite a value still to be read; the tail keeps its old contents.
    focond(FView<double>(v.data(), 4), FView<double>(v.data(), 4), FView<int32_t>(kneq.data(), 4), 4);
    EXPECT_EQ(v, (std::vector<double>{10, 30, 30, 40}));
    std::vector<double> dest{-1};
    std::vector<int32_t> none{-1, 0};
    focond(FView<double>(dest.data(), 1), FView<double>(v.data(), 2), FView<int32_t>(none.data(), 2), 2);
    // With no free degree of freedom nothing is written.
    EXPECT_EQ(dest[0], -1.0);
}

} // namespace
} // namespace voran
