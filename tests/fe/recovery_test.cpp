#include "fe/recovery.hpp"

#include "fe/elasticity.hpp"
#include "fe/shapes/integration.hpp"
#include "fe/shapes/shapes.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/fe/element_test_support.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::ElementCase;
using testing::every_shape;
using testing::finite_shapes;
using testing::make_case;
using testing::make_element;
using testing::ShapeCase;
using testing::TestElement;
using testing::trace;

// The nodal extrapolation of point values (contn1, contn2) has no table for
// the transition shapes QT, QF, Q6 and HT nor for H16: it refuses them.
bool extrapolated(const std::string &type) {
    // The comparison starts at offset 2, past the two-character prefix, and covers the length of
    // the code. "H16" is compared in full, so MTH16 is refused while MTH20 and MTH27 pass.
    for (const char *code : {"QT", "QF", "Q6", "HT", "H16"})
        if (type.compare(2, std::string(code).size(), code) == 0) return false;
    return true;
}

// The two run_ members hold test bodies that are called inside a try block. They return void
// because the gtest ASSERT macros leave a function with a plain return.
class Recovery : public testing::FeFixture {
  protected:
    void SetUp() override {
        FeFixture::SetUp();
        // Tests below assign these records, for example icod = 11, nsig = 20 and npg = 4.
        // Resetting them keeps one test's rule or state layout from reaching the next.
        nolint.icod = 0;
        plas = Plas{};
        cont = Cont{};
    }
    void run_gradients();
    void run_axisymmetric();
};

// Plane-strain (or 3D) isotropic D, E = 1, nu = 0.25.
std::vector<double> iso_d(int32_t n) {
    // Stored by columns, entry (i, j) at i + j * n. With E = 1 and nu = 0.25, lambda = 0.25 /
    // (1.25 * 0.5) = 0.4 and mu = 1 / 2.5 = 0.4, so the normal diagonal is lambda + 2 mu = 1.2.
    std::vector<double> d(size_t(n) * n, 0.0);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            // The shear rows depend on the size: with n = 3 the order is xx, yy, xy and only index
            // 2 is shear; with n = 6 indices 3 to 5 are.
            const bool normal_i = n == 6 ? i < 3 : i != 2;
            const bool normal_j = n == 6 ? j < 3 : j != 2;
            if (normal_i && normal_j) d[i + j * n] = i == j ? 1.2 : 0.4;
            if (!normal_i && i == j) d[i + j * n] = 0.4;
        }
    return d;
}

// Displacements of the linear field u = G x, node by node.
std::vector<double> linear_field(const TestElement &e, const double g[3][3]) {
    // Components are interleaved by node, u[k * ndim + i]. Only the leading ndim x ndim block of G
    // is used, so a plane element ignores its third row and column.
    std::vector<double> u(size_t(e.ndim) * e.inel, 0.0);
    for (int32_t k = 0; k < e.inel; ++k)
        for (int32_t i = 0; i < e.ndim; ++i)
            for (int32_t j = 0; j < e.ndim; ++j) u[k * e.ndim + i] += g[i][j] * e.vcore[k * e.ndim + j];
    return u;
}

// A linear displacement field has the same strain everywhere, even in a distorted element, so one
// expected vector serves for all points and nodes of each plane shape.
TEST_F(Recovery, LinearFieldGivesUniformStressAtPointsAndNodesInPlane) {
    const double g[3][3] = {{0.3, 0.1, 0}, {0.05, -0.2, 0}, {0, 0, 0}};
    // Strains xx, yy and the full shear gamma_xy = g[0][1] + g[1][0] = 0.1 + 0.05 = 0.15, the form
    // the 3 x 3 D expects.
    const double eps[3] = {0.3, -0.2, 0.15};
    std::vector<double> d = iso_d(3);
    double sig[4];
    for (int32_t i = 0; i < 3; ++i) {
        sig[i] = 0.0;
        for (int32_t j = 0; j < 3; ++j) sig[i] += d[i + 3 * j] * eps[j];
    }
    // Plane strain keeps a stress normal to the plane, lambda (eps_xx + eps_yy) = 0.4 * 0.1 =
    // 0.04. It is held in the fourth position, after the shear.
    sig[3] = 0.4 * (eps[0] + eps[1]);
    // In these tests the second entry goes with the kind of analysis: 1 for plane strain, 2 for
    // axisymmetry and 3 for plane stress.
    std::vector<int32_t> kprop = {1, 1};
    for (const ElementCase &ec : every_shape()) {
        if (ec.shape.ndim != 2) continue;
        SCOPED_TRACE(trace(ec));
        TestElement e = make_case(ec, 0.03);
        std::vector<double> u = linear_field(e, g);
        // The filler 99 is none of the expected values, so a component that contrg does not write
        // fails the comparison.
        std::vector<double> pts(60, 99.0), work(64, 0.0), vlong(200, 0.0);
        int32_t npi = 0;
        // Strain mode: eps_xy = gamma / 2.
        contrg(e.nodes(), e.v(e.vcore), e.v(pts), FView<int32_t>(kprop.data(), 2), e.v(u), e.v(work), e.v(work),
               e.v(d), 0, 0, e.inel, npi, e.type);
        // npi is set by the call. Without this check a count of 0 would skip the loops below and
        // the test would pass having compared nothing.
        ASSERT_GT(npi, 0);
        for (int32_t p = 0; p < npi; ++p) {
            EXPECT_NEAR(pts[4 * p], eps[0], 1e-12);
            EXPECT_NEAR(pts[4 * p + 1], eps[1], 1e-12);
            EXPECT_NEAR(pts[4 * p + 2], eps[2] / 2.0, 1e-12);
            EXPECT_EQ(pts[4 * p + 3], 0.0);
        }
        // The argument before inel is now 1 and asks for stresses instead of strains. They
        // overwrite pts and are the input of the extrapolation below.
        contrg(e.nodes(), e.v(e.vcore), e.v(pts), FView<int32_t>(kprop.data(), 2), e.v(u), e.v(work), e.v(work),
               e.v(d), 0, 1, e.inel, npi, e.type);
        for (int32_t p = 0; p < npi; ++p)
            for (int32_t c = 0; c < 4; ++c) EXPECT_NEAR(pts[4 * p + c], sig[c], 1e-12);
        if (!extrapolated(e.type)) continue;
        std::vector<double> xy = e.vcore;
        // Works in place: pts goes in with npi sets of four components and comes out with inel
        // sets, one per node. A uniform stress must survive this unchanged whatever the weights of
        // the points.
        contn1(e.nodes(), e.v(pts), e.v(vlong), e.v(work), FView<int32_t>(kprop.data(), 2), e.v(work), e.v(work),
               e.v(xy), e.inel, npi, e.type, 72);
        for (int32_t k = 0; k < e.inel; ++k)
            for (int32_t c = 0; c < 4; ++c) EXPECT_NEAR(pts[4 * k + c], sig[c], 1e-9) << k;
        // Where a rule has more points than the element has nodes, the sets left over are cleared.
        // With 9 points and 8 nodes these are entries 32 to 35; otherwise the loop does not run.
        for (int32_t q = 4 * e.inel; q < 4 * npi; ++q) EXPECT_EQ(pts[q], 0.0);
    }
}

TEST_F(Recovery, LinearFieldGivesUniformStressAtPointsAndNodesIn3D) {
    const double g[3][3] = {{0.3, 0.1, -0.05}, {0.05, -0.2, 0.02}, {0.01, 0.04, 0.1}};
    // Order xx, yy, zz, xy, yz, zx with full shears: 0.1 + 0.05 = 0.15, 0.02 + 0.04 = 0.06 and
    // -0.05 + 0.01 = -0.04.
    const double eps[6] = {0.3, -0.2, 0.1, 0.15, 0.06, -0.04};
    std::vector<double> d = iso_d(6);
    double sig[6];
    for (int32_t i = 0; i < 6; ++i) {
        sig[i] = 0.0;
        for (int32_t j = 0; j < 6; ++j) sig[i] += d[i + 6 * j] * eps[j];
    }
    std::vector<int32_t> kprop = {1, 0};
    for (const ElementCase &ec : every_shape()) {
        if (ec.shape.ndim != 3) continue;
        SCOPED_TRACE(trace(ec));
        TestElement e = make_case(ec, 0.02);
        std::vector<double> u = linear_field(e, g);
        std::vector<double> pts(200, 99.0), vn(27), vdn(81), vlong(400, 0.0);
        int32_t npi = 0;
        // Strain mode. Unlike contrg, contg2 gives the full shear gamma, so the results are
        // compared with eps without halving.
        contg2(e.nodes(), e.v(e.vcore), e.v(pts), FView<int32_t>(kprop.data(), 2), e.v(u), e.v(vn), e.v(vdn), e.v(d),
               0, 0, e.inel, npi, e.type);
        for (int32_t p = 0; p < npi; ++p)
            for (int32_t c = 0; c < 6; ++c) EXPECT_NEAR(pts[6 * p + c], eps[c], 1e-12);
        contg2(e.nodes(), e.v(e.vcore), e.v(pts), FView<int32_t>(kprop.data(), 2), e.v(u), e.v(vn), e.v(vdn), e.v(d),
               0, 1, e.inel, npi, e.type);
        for (int32_t p = 0; p < npi; ++p)
            for (int32_t c = 0; c < 6; ++c) EXPECT_NEAR(pts[6 * p + c], sig[c], 1e-12);
        if (extrapolated(e.type)) {
            // As in the plane case, the point stresses in pts are replaced by nodal ones and the
            // sets beyond the last node are cleared.
            contn2(e.nodes(), e.v(pts), e.v(vlong), e.v(vn), FView<int32_t>(kprop.data(), 2), e.v(vn), e.v(vdn),
                   e.inel, npi, e.type);
            for (int32_t k = 0; k < e.inel; ++k)
                for (int32_t c = 0; c < 6; ++c) EXPECT_NEAR(pts[6 * k + c], sig[c], 1e-9) << k;
            for (int32_t q = 6 * e.inel; q < 6 * npi; ++q) EXPECT_EQ(pts[q], 0.0);
        }
        // Direct nodal stresses.
        std::vector<double> nod(200, 0.0);
        // cont2 starts from the displacements and needs no point values, so it is also checked on
        // the shapes that contn2 refuses.
        cont2(e.nodes(), e.v(e.vcore), e.v(nod), FView<int32_t>(kprop.data(), 2), e.v(u), e.v(vn), e.v(vdn), e.v(d),
              0, e.inel, e.type);
        for (int32_t k = 0; k < e.inel; ++k)
            for (int32_t c = 0; c < 6; ++c) EXPECT_NEAR(nod[6 * k + c], sig[c], 1e-11) << k;
    }
}

// Only the number of points matters here, so the displacements stay zero: icod 11 selects the 2 x
// 2 rule and icod 1 the 3 x 3 rule.
TEST_F(Recovery, ReducedRuleOfTheEightNodeQuadrilateral) {
    TestElement e = make_element(finite_shapes()[1]);
    std::vector<double> u(16, 0.0), pts(60, 0.0), work(64), d = iso_d(3);
    std::vector<int32_t> kprop = {1, 1};
    int32_t npi = 0;
    nolint.icod = 11;
    contrg(e.nodes(), e.v(e.vcore), e.v(pts), FView<int32_t>(kprop.data(), 2), e.v(u), e.v(work), e.v(work), e.v(d),
           0, 1, 8, npi, e.type);
    EXPECT_EQ(npi, 4);
    nolint.icod = 1;
    contrg(e.nodes(), e.v(e.vcore), e.v(pts), FView<int32_t>(kprop.data(), 2), e.v(u), e.v(work), e.v(work), e.v(d),
           0, 1, 8, npi, e.type);
    EXPECT_EQ(npi, 9);
}

// The point derivatives of one element type serve the next element of that
// type and rule only: a brick of the reduced rule after one of the full rule
// (and back) gets its own points, and each gives the strain of the field,
// at its points and extrapolated to its nodes.
TEST_F(Recovery, ReducedAndFullRulesOfTheTwentyNodeBrickInTurn) {
    const double g[3][3] = {{0.3, 0.1, -0.05}, {0.05, -0.2, 0.02}, {0.01, 0.04, 0.1}};
    const double eps[6] = {0.3, -0.2, 0.1, 0.15, 0.06, -0.04};
    std::vector<double> d = iso_d(6);
    std::vector<int32_t> kprop = {1, 0};
    const ShapeCase *h20 = nullptr;
    for (const ShapeCase &s : finite_shapes())
        if (std::string(s.type) == "MTH20   ") h20 = &s;
    // The loop below dereferences h20, so the test has to end here if the shape list does not hold
    // the type.
    ASSERT_NE(h20, nullptr);
    // The sequence covers the change from full to reduced rule, a repeat of the reduced rule, and
    // the change back. Derivatives kept from the wrong rule would show in the point count or in
    // the strains.
    for (const int32_t rule : {1, 11, 11, 1}) {
        SCOPED_TRACE(rule);
        TestElement e = make_element(*h20);
        std::vector<double> u = linear_field(e, g);
        std::vector<double> pts(200, 99.0), vn(27), vdn(81);
        int32_t npi = 0;
        nolint.icod = rule;
        contg2(e.nodes(), e.v(e.vcore), e.v(pts), FView<int32_t>(kprop.data(), 2), e.v(u), e.v(vn), e.v(vdn), e.v(d),
               0, 0, e.inel, npi, e.type);
        EXPECT_EQ(npi, rule == 11 ? 8 : 27);
        for (int32_t p = 0; p < npi; ++p)
            for (int32_t c = 0; c < 6; ++c) EXPECT_NEAR(pts[6 * p + c], eps[c], 1e-12);
        // The first entry after the last point must keep its filler: index 6 * 8 = 48 for the
        // reduced rule and 6 * 27 = 162 for the full one.
        EXPECT_EQ(pts[6 * npi], 99.0);
        // And the nodes, from the 2 x 2 x 2 or the 3 x 3 x 3 grid in turn.
        std::vector<double> vlong(400, 0.0);
        // Here pts holds strains, not stresses. The extrapolation acts on each component alike, so
        // the nodes must show the same uniform strain.
        contn2(e.nodes(), e.v(pts), e.v(vlong), e.v(vn), FView<int32_t>(kprop.data(), 2), e.v(vn), e.v(vdn), e.inel,
               npi, e.type);
        for (int32_t k = 0; k < e.inel; ++k)
            for (int32_t c = 0; c < 6; ++c) EXPECT_NEAR(pts[6 * k + c], eps[c], 1e-9) << k;
    }
}

TEST_F(Recovery, PlaneStressOutOfPlaneStrainAndShearConventions) {
    TestElement e = make_element(finite_shapes()[0]);
    // Plane-stress D (E = 1, nu = 0.25): eps_zz = -nu/(1 - nu) (exx + eyy).
    std::vector<double> d = {16.0 / 15, 4.0 / 15, 0, 4.0 / 15, 16.0 / 15, 0, 0, 0, 0.4};
    // Second entry 3 for plane stress. The strain normal to the plane is then not zero and has to
    // be returned in the fourth position, although D has no row for it.
    std::vector<int32_t> kprop = {1, 3};
    const double g[3][3] = {{0.2, 0.0, 0}, {0.0, 0.1, 0}, {0, 0, 0}};
    std::vector<double> u = linear_field(e, g), pts(60), work(64);
    int32_t npi = 0;
    contrg(e.nodes(), e.v(e.vcore), e.v(pts), FView<int32_t>(kprop.data(), 2), e.v(u), e.v(work), e.v(work), e.v(d),
           0, 0, 4, npi, e.type);
    // eps_xx + eps_yy = 0.2 + 0.1 = 0.3, and nu / (1 - nu) = 1 / 3, so the strain expected is
    // -0.1.
    EXPECT_NEAR(pts[3], -0.25 / 0.75 * 0.3, 1e-14);
    // Pure shear u = c y: contrg writes c/2, contga writes c.
    const double sh[3][3] = {{0.0, 0.4, 0}, {0.0, 0.0, 0}, {0, 0, 0}};
    u = linear_field(e, sh);
    kprop[1] = 1;
    contrg(e.nodes(), e.v(e.vcore), e.v(pts), FView<int32_t>(kprop.data(), 2), e.v(u), e.v(work), e.v(work), e.v(d),
           0, 0, 4, npi, e.type);
    EXPECT_NEAR(pts[2], 0.2, 1e-14);
    contga(e.nodes(), e.v(e.vcore), e.v(pts), FView<int32_t>(kprop.data(), 2), e.v(u), e.v(work), e.v(work), e.v(d),
           0, 0, 4, npi, e.type);
    EXPECT_NEAR(pts[2], 0.4, 1e-14);
}

TEST_F(Recovery, AxisymmetricLinearField) {
    // A stop inside the library arrives as the exception RunStop. Catching it here adds the
    // printed listing to the failure, which would otherwise report the exception without the
    // message that explains it.
    try { run_axisymmetric(); } catch (const RunStop &) { ADD_FAILURE() << screen(); }
}

void Recovery::run_axisymmetric() {
    // u_r = a r, u_z = c r + d z: eps_rr = eps_tt = a, eps_zz = d and
    // gamma_rz = c at the points and at the nodes.
    const double a = 0.01, c = -0.004, dz = 0.003;
    for (const ElementCase &ec : every_shape()) {
        if (ec.shape.ndim != 2) continue;
        SCOPED_TRACE(trace(ec));
        TestElement e = make_case(ec, 0.01);
        // Moves the element away from the axis, since the hoop strain u_r / r needs r > 0. This
        // must come before the displacements are computed, because they are taken from the shifted
        // coordinates.
        for (int32_t k = 0; k < e.inel; ++k) e.vcore[2 * k] += 3.0;
        std::vector<double> u(2 * e.inel, 0.0), pts(60), work(64);
        for (int32_t k = 0; k < e.inel; ++k) {
            // u_r proportional to r makes the hoop strain uniform: at r = 3 the displacement is
            // 0.03, and 0.03 / 3 = 0.01 = a.
            u[2 * k] = a * e.vcore[2 * k];
            u[2 * k + 1] = c * e.vcore[2 * k] + dz * e.vcore[2 * k + 1];
        }
        // Order rr, zz, rz, tt, with the hoop strain last. gamma_rz is du_r/dz + du_z/dr = 0 + c.
        const double eps[4] = {a, dz, c, a};
        std::vector<double> d(16, 0.0);
        for (int32_t k = 0; k < 4; ++k) d[5 * k] = 1.0; // identity: stresses = strains
        std::vector<int32_t> kprop = {1, 2};
        int32_t npi = 0;
        std::vector<double> vn(27);
        contga(e.nodes(), e.v(e.vcore), e.v(pts), FView<int32_t>(kprop.data(), 2), e.v(u), e.v(vn), e.v(work),
               e.v(d), 0, 1, e.inel, npi, e.type);
        ASSERT_GT(npi, 0);
        for (int32_t p = 0; p < npi; ++p)
            for (int32_t q = 0; q < 4; ++q) EXPECT_NEAR(pts[4 * p + q], eps[q], 1e-14) << p;
        // Nodes are evaluated at the positions coloc1 gives, and it gives
        // none for Q6.
        if (e.type.compare(2, 2, "Q6") == 0) continue;
        std::vector<double> nod(60);
        // Evaluates the nodes straight from the displacements, not from pts, so a wrong point
        // value cannot carry over into this check.
        cont1a(e.nodes(), e.v(e.vcore), e.v(nod), FView<int32_t>(kprop.data(), 2), e.v(u), e.v(vn), e.v(work),
               e.v(d), 0, e.inel, e.type);
        for (int32_t k = 0; k < e.inel; ++k)
            for (int32_t q = 0; q < 4; ++q) EXPECT_NEAR(nod[4 * k + q], eps[q], 1e-13) << k;
    }
}

TEST_F(Recovery, AxisymmetricNodesOnTheAxis) {
    TestElement e = make_element(finite_shapes()[0]);
    // The rectangle [0, 2] x [0, 1], with nodes 1 and 4 on the axis, where u_r / r would be 0 / 0.
    const double xs[8] = {0, 0, 2, 0, 2, 1, 0, 1};
    for (int32_t q = 0; q < 8; ++q) e.vcore[q] = xs[q];
    std::vector<double> u = {0, 0, 0.02, 0.01, 0.02, 0.0, 0, 0.005}, nod(16), work(64), vn(27), d(16, 0.0);
    for (int32_t k = 0; k < 4; ++k) d[5 * k] = 1.0;
    std::vector<int32_t> kprop = {1, 2};
    cont1a(e.nodes(), e.v(e.vcore), e.v(nod), FView<int32_t>(kprop.data(), 2), e.v(u), e.v(vn), e.v(work), e.v(d),
           0, 4, e.type);
    // As r goes to 0, u_r / r tends to du_r/dr, so the hoop strain at an axis node is taken equal
    // to the radial one. The comparison is exact because it is a copy.
    EXPECT_EQ(nod[3], nod[0]); // node 1: eps_tt = eps_rr
    // Here du_z/dr along the bottom edge is 0.01 / 2 = 0.005, so the plain derivatives would not
    // give zero. On the axis the shear is set to 0, as symmetry requires.
    EXPECT_EQ(nod[2], 0.0);    // and gamma_rz = 0
    EXPECT_NEAR(nod[7], 0.02 / 2.0, 1e-15); // node 2: u / r
}

TEST_F(Recovery, TriangleAndTetrahedronPointCopies) {
    std::vector<double> pts = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}, vlong(10), work(64), xy(6);
    std::vector<int32_t> kn = {1, 2, 3}, kprop = {1, 1};
    contn1(FView<int32_t>(kn.data(), 3), FView<double>(pts.data(), 12), FView<double>(vlong.data(), 10),
           FView<double>(work.data(), 64), FView<int32_t>(kprop.data(), 2), FView<double>(work.data(), 64),
           FView<double>(work.data(), 64), FView<double>(xy.data(), 6), 3, 3, "MBT3    ", 72);
    // With three points and three nodes no extrapolation is made: node 1 takes point 2, node 2
    // takes point 3 and node 3 takes point 1.
    EXPECT_EQ(pts, (std::vector<double>{2, 2, 2, 2, 3, 3, 3, 3, 1, 1, 1, 1}));
    std::vector<double> t4(24, 0.0);
    for (int32_t c = 0; c < 6; ++c) t4[c] = c + 1.0;
    std::vector<int32_t> kn4 = {1, 2, 3, 4};
    // The single point of the tetrahedron is copied to its four nodes. Only the first six entries
    // of t4 are filled beforehand, so the other three sets come from the call.
    contn2(FView<int32_t>(kn4.data(), 4), FView<double>(t4.data(), 24), FView<double>(vlong.data(), 10),
           FView<double>(work.data(), 64), FView<int32_t>(kprop.data(), 2), FView<double>(work.data(), 27),
           FView<double>(work.data(), 64), 4, 1, "MTT4    ");
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t c = 0; c < 6; ++c) EXPECT_EQ(t4[6 * k + c], c + 1.0);
}

// A mixed type (pressure and temperature on the corners) extrapolates as
// its shape: OBQ84 as OBQ8 at its eight nodes, OBT63 as OBT6.
TEST_F(Recovery, MixedTypesExtrapolateAsTheirShape) {
    struct Pair {
        const char *mixed, *plain;
        int32_t inel, npi;
    };
    for (const Pair &c : {Pair{"OBQ84   ", "OBQ8    ", 8, 9}, Pair{"OBT63   ", "OBT6    ", 6, 7}}) {
        std::vector<double> a(60), b, vlong(10), work(64), xy(18);
        // The values differ from point to point and are not linear in the index, so a different
        // table or point order for the mixed type would change the result.
        for (size_t k = 0; k < a.size(); ++k) a[k] = 1.0 + 0.37 * double(k) - 0.011 * double(k * k);
        b = a;
        std::vector<int32_t> kn = {1, 2, 3, 4, 5, 6, 7, 8, 9}, kprop = {1, 1};
        // Both arrays start equal and are overwritten in place, one under each type name. They are
        // compared exactly because the same arithmetic is expected, not merely close values.
        for (auto [type, v] : {std::pair{c.mixed, &a}, std::pair{c.plain, &b}})
            contn1(FView<int32_t>(kn.data(), 9), FView<double>(v->data(), 60), FView<double>(vlong.data(), 10),
                   FView<double>(work.data(), 64), FView<int32_t>(kprop.data(), 2), FView<double>(work.data(), 64),
                   FView<double>(work.data(), 64), FView<double>(xy.data(), 18), c.inel, c.npi, type, 72);
        EXPECT_EQ(a, b) << c.mixed;
        // Eight (six) extrapolated nodes, not the corners alone.
        EXPECT_NE(a[4 * size_t(c.inel) - 1], 0.0) << c.mixed;
    }
}

TEST_F(Recovery, NodalIndicatorOfTheSecondSet) {
    // Layout of vlong used here: the first 20 entries are the first set, the second starts at
    // index 20 with npg = 4 values per point, and the nodal indicator starts at index 40.
    cont.nsig = 20;
    plas.npg = 4;
    std::vector<double> pts(20, 0.0), vlong(60, 0.0), work(64), xy(6);
    for (int32_t p = 0; p < 3; ++p) {
        vlong[20 + 4 * p] = 1.0;
        vlong[20 + 4 * p + 2] = 1.0;
    }
    std::vector<int32_t> kn = {1, 2, 3}, kprop = {10, 1};
    // kprop is captured by reference, so the assignments to kprop[0] between the runs take effect.
    // Repeated runs permute pts again, which does no harm since it holds zeros.
    const auto run = [&](int32_t icod) {
        contn1(FView<int32_t>(kn.data(), 3), FView<double>(pts.data(), 20), FView<double>(vlong.data(), 60),
               FView<double>(work.data(), 64), FView<int32_t>(kprop.data(), 2), FView<double>(work.data(), 64),
               FView<double>(work.data(), 64), FView<double>(xy.data(), 6), 3, 3, "MBT3    ", icod);
    };
    run(72);
    // Each point holds (1, 0, 1, 0) with the shear third. The root of the sum of squares with the
    // shear counted twice is sqrt(1 + 2 * 1) = sqrt(3), the same at all points and so at the
    // nodes.
    for (int32_t k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(vlong[40 + k], std::sqrt(3.0));
    // The marker -1 cannot result from a square root, so finding it after a run shows that the
    // indicator was not written. That is expected for icod 721 and for a first kprop entry of 81.
    std::fill(vlong.begin() + 40, vlong.end(), -1.0);
    run(721);
    EXPECT_EQ(vlong[40], -1.0);
    kprop[0] = 81;
    run(72);
    EXPECT_EQ(vlong[40], -1.0);
    kprop[0] = 1; // elastic: no second set, indicator 0
    run(72);
    EXPECT_EQ(vlong[40], 0.0);
}

// The state a caller passes holds what it keeps and no more: a module
// without element states hands one value, a family its stresses alone.
// The point values come to the nodes all the same; the second set is read
// only where the state holds it, the nodal indicator written only where it
// has room, nothing outside the state passed is read or written.
TEST_F(Recovery, StateWithoutASecondSetIsNotReadPast) {
    cont.nsig = 20;
    plas.npg = 4;
    std::vector<int32_t> kn = {1, 2, 3}, kprop = {10, 1};
    std::vector<double> work(64), xy(6);
    // The lengths step through the layout: 1 and 20 end before the second set, 32 = 20 + 3 * 4
    // just holds it, 42 has room for two of the three nodal indicators, and 60 holds everything.
    // The indicator appears only from 43 on.
    for (const int64_t kept : {int64_t{1}, int64_t{20}, int64_t{32}, int64_t{42}, int64_t{60}}) {
        SCOPED_TRACE(kept);
        // The storage has 60 entries whatever length the view gets, so a write past the view lands
        // on a 5 and is caught by the loop over the whole array.
        std::vector<double> pts(20, 0.0), state(60, 5.0);
        for (int32_t p = 0; p < 3; ++p) pts[size_t(4 * p)] = p + 1.0;
        contn1(FView<int32_t>(kn.data(), 3), FView<double>(pts.data(), 20), FView<double>(state.data(), kept),
               FView<double>(work.data(), 64), FView<int32_t>(kprop.data(), 2), FView<double>(work.data(), 64),
               FView<double>(work.data(), 64), FView<double>(xy.data(), 6), 3, 3, "MBT3    ", 72);
        // The points carry 1, 2, 3 in their first component. The nodes must receive 2, 3, 1 for
        // each length of the state, since this copy does not depend on it.
        EXPECT_EQ(pts[0], 2.0);
        EXPECT_EQ(pts[4], 3.0);
        EXPECT_EQ(pts[8], 1.0);
        // The indicator of the second set (5, 5, 5, 5 at every point: the
        // root of 125), where there is room for it.
        for (int64_t i = 0; i < 60; ++i)
            EXPECT_EQ(state[size_t(i)], kept >= 43 && i >= 40 && i < 43 ? std::sqrt(125.0) : 5.0) << i;
    }
    std::vector<double> t4(24, 0.0), vn(27), vdn(81);
    for (int32_t c = 0; c < 6; ++c) t4[size_t(c)] = c + 1.0;
    std::vector<int32_t> kn4 = {1, 2, 3, 4};
    std::vector<double> one{7.0};
    // A state of one value and an empty work view are enough for the tetrahedron, and the value 7
    // must come back untouched.
    contn2(FView<int32_t>(kn4.data(), 4), FView<double>(t4.data(), 24), FView<double>(one.data(), 1),
           FView<double>(), FView<int32_t>(kprop.data(), 2), FView<double>(vn.data(), 27),
           FView<double>(vdn.data(), 81), 4, 1, "MTT4    ");
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t c = 0; c < 6; ++c) EXPECT_EQ(t4[size_t(6 * k + c)], c + 1.0);
    EXPECT_EQ(one[0], 7.0);
}

TEST_F(Recovery, ExtrapolationStops) {
    std::vector<double> pts(64), work(64);
    std::vector<int32_t> kn(16, 0), kprop = {1, 1};
    // A four-node quadrilateral with 16 points has no matching grid. The call must end the run
    // with code 1 and leave status 801, distinct from the 601 of a shape without a table.
    EXPECT_EQ(stops([&] {
                  contn1(FView<int32_t>(kn.data(), 16), FView<double>(pts.data(), 64), FView<double>(work.data(), 64),
                         FView<double>(work.data(), 64), FView<int32_t>(kprop.data(), 2), FView<double>(),
                         FView<double>(), FView<double>(), 4, 16, "MBQ4    ", 72);
              }),
              1);
    EXPECT_EQ(status_code(), "801");
    // The shapes without an extrapolation table.
    for (const char *type : {"MBQT    ", "MBQF    ", "MBQ6    "}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(stops([&] {
                      contn1(FView<int32_t>(kn.data(), 16), FView<double>(pts.data(), 64),
                             FView<double>(work.data(), 64), FView<double>(work.data(), 64),
                             FView<int32_t>(kprop.data(), 2), FView<double>(), FView<double>(), FView<double>(), 4, 4,
                             type, 72);
                  }),
                  1);
        EXPECT_EQ(status_code(), "601");
    }
    std::vector<double> p3(200), vn(27), vdn(81);
    // These are the solid shapes that extrapolated() filters out, so the 3D test above never
    // passes them to contn2. A shape that gains a table needs both places changed.
    for (const char *type : {"MTH16   ", "MTHT    "}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(stops([&] {
                      contn2(FView<int32_t>(kn.data(), 16), FView<double>(p3.data(), 200),
                             FView<double>(work.data(), 64), FView<double>(work.data(), 64),
                             FView<int32_t>(kprop.data(), 2), FView<double>(vn.data(), 27),
                             FView<double>(vdn.data(), 81), 8, 8, type);
                  }),
                  1);
        EXPECT_EQ(status_code(), "601");
    }
}

TEST_F(Recovery, CroutAndLowerOnASmallMatrix) {
    // The factors replace the matrix, stored by columns: a[2] becomes 2 / 4 = 0.5 and the second
    // pivot a[3] becomes 3 - 2 * 0.5 = 2, while the first column stays as it is.
    std::vector<double> a = {4, 2, 2, 3};
    int32_t ierr = -1;
    crout(FView<double>(a.data(), 4), 2, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(a[2], 0.5);
    EXPECT_EQ(a[3], 2.0);
    std::vector<double> b = {8, 7}, x(2);
    // Takes the factors left by crout, not the matrix itself. Forward: 8 / 4 = 2 and (7 - 2 * 2) /
    // 2 = 1.5; backward: x[1] = 1.5 and x[0] = 2 - 0.5 * 1.5 = 1.25.
    lower(FView<double>(a.data(), 4), FView<double>(b.data(), 2), FView<double>(x.data(), 2), 2);
    EXPECT_DOUBLE_EQ(x[0], 1.25);
    EXPECT_DOUBLE_EQ(x[1], 1.5);
    // A system of order 1 reports no error even when its only entry is zero, so a caller cannot
    // rely on ierr there.
    std::vector<double> z = {0.0};
    crout(FView<double>(z.data(), 1), 1, ierr);
    EXPECT_EQ(ierr, 0);
    // Two equal rows give the second pivot 1 - 1 * 1 = 0, which is reported as ierr = 1.
    std::vector<double> s = {1, 1, 1, 1};
    crout(FView<double>(s.data(), 4), 2, ierr);
    EXPECT_EQ(ierr, 1);
}

TEST_F(Recovery, QuadraticNodalStressExtrapolationRules) {
    // Q8 nodal stresses: mid-side node 5 is exactly the mean of corners 1, 2.
    TestElement e = make_element(finite_shapes()[1], 0.05);
    std::vector<double> u(16), nod(40), work(64), vn(27), d(16, 0.0);
    // An arbitrary field rather than a linear one: under a uniform stress the mean of two corners
    // would equal any nodal value, and the test would not show which rule is applied.
    for (int32_t q = 0; q < 16; ++q) u[q] = 0.01 * std::sin(1.3 * q);
    for (int32_t k = 0; k < 4; ++k) d[5 * k] = 1.0;
    for (int32_t k = 0; k < 8; ++k) e.vcore[2 * k] += 4.0;
    std::vector<int32_t> kprop = {1, 2};
    cont1a(e.nodes(), e.v(e.vcore), e.v(nod), FView<int32_t>(kprop.data(), 2), e.v(u), e.v(vn), e.v(work), e.v(d), 0,
           8, e.type);
    // Node 5 starts at index 4 * 4 = 16 and corners 1 and 2 at 0 and 4. Exact equality holds only
    // if the mid-side value is formed as this mean, not evaluated at the node.
    for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(nod[16 + c], (nod[c] + nod[4 + c]) / 2.0);
}

TEST_F(Recovery, GradientsOfALinearField) {
    try { run_gradients(); } catch (const RunStop &) { ADD_FAILURE() << screen(); }
}

void Recovery::run_gradients() {
    for (const ElementCase &ec : every_shape()) {
        SCOPED_TRACE(trace(ec));

        TestElement e = make_case(ec, 0.01);
        const double a[3] = {0.5, -1.5, 2.0};
        std::vector<double> phi(e.inel, 0.0);
        for (int32_t k = 0; k < e.inel; ++k)
            for (int32_t j = 0; j < e.ndim; ++j) phi[k] += a[j] * e.vcore[k * e.ndim + j];
        std::vector<double> grad(100, 0.0), flux(100, 0.0), vn(27), vdn(81), unused(1);
        std::vector<double> k = e.ndim == 2 ? std::vector<double>{2, 0, 0, 2}
                                            : std::vector<double>{2, 0, 0, 0, 2, 0, 0, 0, 2};
        // Nodes are evaluated at the positions coloc1 gives, and it gives
        // none for Q6: only its points are checked.
        const bool at_nodes = e.type.compare(2, 2, "Q6") != 0;
        // The argument before inel chooses where to evaluate: 1 at the nodes, 2 at the integration
        // points, and 3 writes no gradient.
        if (e.ndim == 2 && at_nodes)
            grad21(e.nodes(), e.v(e.vcore), e.v(grad), e.v(flux), e.v(unused), e.v(phi), e.v(vn), e.v(vdn), e.v(k), 0,
                   1, e.inel, e.npi, e.type);
        else if (e.ndim == 3)
            grad22(e.nodes(), e.v(e.vcore), e.v(grad), e.v(flux), e.v(unused), e.v(phi), e.v(vn), e.v(vdn), e.v(k), 0,
                   1, e.inel, e.npi, e.type);
        for (int32_t n = 0; at_nodes && n < e.inel; ++n)
            for (int32_t j = 0; j < e.ndim; ++j) {
                EXPECT_NEAR(grad[n * e.ndim + j], a[j], 1e-12);
                EXPECT_NEAR(flux[n * e.ndim + j], -2.0 * a[j], 1e-12);
            }
        if (e.ndim == 2) {
            // Clears the nodal gradients of the first call. They equal the expected point values
            // and would hide a call that wrote nothing.
            std::fill(grad.begin(), grad.end(), 0.0);
            grad21(e.nodes(), e.v(e.vcore), e.v(grad), e.v(flux), e.v(unused), e.v(phi), e.v(vn), e.v(e.vdn), e.v(k),
                   0, 2, e.inel, e.npi, e.type);
            for (int32_t p = 0; p < e.npi; ++p)
                for (int32_t j = 0; j < 2; ++j) EXPECT_NEAR(grad[2 * p + j], a[j], 1e-12);
            std::fill(grad.begin(), grad.end(), 7.0);
            grad21(e.nodes(), e.v(e.vcore), e.v(grad), e.v(flux), e.v(unused), e.v(phi), e.v(vn), e.v(vdn), e.v(k), 0,
                   3, e.inel, e.npi, e.type);
            EXPECT_EQ(grad[0], 7.0);
        }
    }
}

TEST_F(Recovery, GridExtrapolationOfQuadrilateralsAndHexahedra) {
    // Q8 with the 2 x 2 grid: values bilinear in the point coordinates come
    // back on the same bilinear field scaled to the nodes (mid-sides are the
    // means of their corners).
    std::vector<int32_t> kn(27), kprop = {1, 1};
    for (int32_t k = 0; k < 27; ++k) kn[k] = k + 1;
    // pts and p3 are larger than the points need because the nodal values are written back into
    // them: 4 points go in for the Q8, and 8 nodes with 4 components come out.
    std::vector<double> w(27), xi(27), eta(27), zeta(27), pts(200, 0.0), vlong(10), work(100), ref(81);
    int32_t npi = 0;
    cpint1(FView<int32_t>(kn.data(), 27), npi, FView<double>(w.data(), 27), FView<double>(xi.data(), 27),
           FView<double>(eta.data(), 27), 11, "MBQ8    ");
    ASSERT_EQ(npi, 4);
    // Four points determine a bilinear function exactly. Along an edge it is linear, so the mean
    // of the corners is right at mid-side: f(1, -1) = 3.5 and f(1, 1) = 2.5 give 3 = f(1, 0).
    const auto f = [](double a, double b) { return 1.0 + 2.0 * a - b + 0.5 * a * b; };
    for (int32_t p = 0; p < 4; ++p)
        for (int32_t c = 0; c < 4; ++c) pts[4 * p + c] = f(xi[p], eta[p]);
    coloc1(FView<int32_t>(kn.data(), 27), FView<double>(ref.data(), 81), "MBQ8    ");
    contn1(FView<int32_t>(kn.data(), 27), FView<double>(pts.data(), 200), FView<double>(vlong.data(), 10),
           FView<double>(work.data(), 100), FView<int32_t>(kprop.data(), 2), FView<double>(), FView<double>(),
           FView<double>(work.data(), 100), 8, 4, "MBQ8    ", 72);
    // The expected value is taken at the node position from coloc1, while the input was taken at
    // the point positions from cpint1, so a mismatch between the two numberings fails here.
    for (int32_t k = 0; k < 8; ++k) EXPECT_NEAR(pts[4 * k], f(ref[2 * k], ref[2 * k + 1]), 1e-11) << k; // abscissae held to 13 places
    // H27: the centre node takes the middle point (14) of the 3 x 3 x 3 grid.
    cpint2(FView<int32_t>(kn.data(), 27), npi, FView<double>(w.data(), 27), FView<double>(xi.data(), 27),
           FView<double>(eta.data(), 27), FView<double>(zeta.data(), 27), 1, "MTH27   ");
    ASSERT_EQ(npi, 27);
    std::vector<double> p3(200, 0.0);
    for (int32_t p = 0; p < 27; ++p)
        for (int32_t c = 0; c < 6; ++c) p3[6 * p + c] = std::sin(1.0 + p + 0.1 * c);
    // Saved before the call, because contn2 overwrites p3 with nodal values. Point 14 starts at
    // index 6 * 13 = 78.
    const double middle = p3[6 * 13];
    std::vector<double> vn(27), vdn(81);
    contn2(FView<int32_t>(kn.data(), 27), FView<double>(p3.data(), 200), FView<double>(vlong.data(), 10),
           FView<double>(work.data(), 100), FView<int32_t>(kprop.data(), 2), FView<double>(vn.data(), 27),
           FView<double>(vdn.data(), 81), 27, 27, "MTH27   ");
    // Node 22 is the centre node. The sine values follow no smooth field over the grid, so the
    // result agrees only if the middle point alone is used.
    EXPECT_NEAR(p3[6 * 21], middle, 1e-14);
}

} // namespace
} // namespace voran
