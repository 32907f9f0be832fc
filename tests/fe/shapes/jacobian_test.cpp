// Jacobians of the worked elements, and the stops for a non-positive
// determinant (message 700) and a wrong dimension (1001).
#include "fe/shapes/jacobian.hpp"

#include "fe/shapes/shapes.hpp"
#include "records/fe.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace voran {
namespace {

using testing::FeFixture;

// Builds bilinear quadrilateral derivatives with inter1, or solid ones with inter2, and feeds them
// with node coordinates to jac and jacmec, whose determinant and inverse are compared with values
// worked by hand. Derivatives and coordinates are both stored node by node, so entry ndim * k + a
// belongs to node k and direction a. The inverse comes back by columns. The integer after det asks
// for the inverse when it is 1; with 0 jac reports the determinant alone. The later tests set jac,
// which stops on a bad determinant, against jacmec, which returns the numbers as they are.
std::vector<double> q4_derivatives(double xi, double eta) {
    std::vector<double> n(4), d(8);
    std::vector<int32_t> kn = {1, 2, 3, 4};
    inter1(xi, eta, FView<int32_t>(kn.data(), 4), FView<double>(n.data(), 4), FView<double>(d.data(), 8), "MBQ4    ");
    return d;
}

class Jacobian : public FeFixture {};

TEST_F(Jacobian, SquareOfSide2IsTheIdentity) {
    std::vector<double> x = {0, 0, 2, 0, 2, 2, 0, 2}, inv(4, 0.0);
    // The reference square also has side 2, so J is the identity at the centre, at an inner point
    // and at a corner alike.
    for (const auto &p : {std::pair{0.0, 0.0}, {0.5, -0.3}, {-1.0, 1.0}}) {
        std::vector<double> d = q4_derivatives(p.first, p.second);
        double det = 0.0;
        jac(FView<double>(inv.data(), 4), FView<double>(d.data(), 8), FView<double>(x.data(), 8), det, 1, 2, 4);
        EXPECT_DOUBLE_EQ(det, 1.0);
        EXPECT_EQ(inv, (std::vector<double>{1, 0, 0, 1}));
    }
}

TEST_F(Jacobian, ParallelogramByHand) {
    // x = (3 xi + eta) / 2 + c, y = 2 eta: J = [[1.5, 0], [0.5, 2]] (rows xi, eta).
    std::vector<double> x = {0, 0, 3, 0, 4, 4, 1, 4}, inv(4, 0.0);
    // On a parallelogram J is constant, so the point (0.2, 0.7) is arbitrary. The determinant is
    // 1.5 * 2 - 0 * 0.5 = 3.
    std::vector<double> d = q4_derivatives(0.2, 0.7);
    double det = 0.0;
    jac(FView<double>(inv.data(), 4), FView<double>(d.data(), 8), FView<double>(x.data(), 8), det, 1, 2, 4);
    EXPECT_DOUBLE_EQ(det, 3.0);
    // inverse of [[1.5, 0], [0.5, 2]] by columns: (2, -0.5, 0, 1.5) / 3
    EXPECT_DOUBLE_EQ(inv[0], 2.0 / 3);
    // The off-diagonal term fixes the storage order: row 2, column 1 of the inverse is entry 1. A
    // transposed result would put -0.5 / 3 in entry 2 instead.
    EXPECT_DOUBLE_EQ(inv[1], -0.5 / 3);
    EXPECT_DOUBLE_EQ(inv[2], 0.0);
    EXPECT_DOUBLE_EQ(inv[3], 0.5);
}

TEST_F(Jacobian, ThreeDimensionalInverseTimesJacobianIsIdentity) {
    // A distorted hexahedron: corners of the unit cube moved.
    std::vector<double> x = {0, 0, 0, 2, 0.1, 0, 2.2, 1.9, 0.2, 0, 2, 0, 0.1, 0, 3, 2, 0, 3.1, 2, 2, 3, 0, 2.1, 2.9};
    std::vector<double> n(8), d(24);
    std::vector<int32_t> kn = {1, 2, 3, 4, 5, 6, 7, 8};
    inter2(0.3, -0.2, 0.6, FView<int32_t>(kn.data(), 8), FView<double>(n.data(), 8), FView<double>(d.data(), 24),
           "MTH8    ");
    std::vector<double> inv(9, 0.0);
    double det = 0.0;
    jac(FView<double>(inv.data(), 9), FView<double>(d.data(), 24), FView<double>(x.data(), 24), det, 1, 3, 8);
    // J is rebuilt here independently of jac: row a is the reference direction, column c the
    // coordinate. The determinant is then expanded along the first row.
    double j[3][3] = {};
    for (int k = 0; k < 8; ++k)
        for (int a = 0; a < 3; ++a)
            for (int c = 0; c < 3; ++c) j[a][c] += d[3 * k + a] * x[3 * k + c];
    const double expected_det = j[0][0] * (j[1][1] * j[2][2] - j[1][2] * j[2][1]) -
                                j[0][1] * (j[1][0] * j[2][2] - j[1][2] * j[2][0]) +
                                j[0][2] * (j[1][0] * j[2][1] - j[1][1] * j[2][0]);
    EXPECT_NEAR(det, expected_det, 1e-12);
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            double s = 0.0;
            // inv[a + 3 * c] reads row a, column c of an array stored by columns. With a distorted
            // element J is not symmetric, so swapping the two indices would not give the identity.
            for (int c = 0; c < 3; ++c) s += inv[a + 3 * c] * j[c][b];
            EXPECT_NEAR(s, a == b ? 1.0 : 0.0, 1e-13);
        }
}

TEST_F(Jacobian, LineOfLength4) {
    // Derivatives of the two-node line are written out directly: J = -0.5 * 0 + 0.5 * 4 = 2, and
    // the inverse is 1 / 2.
    std::vector<double> d = {-0.5, 0.5}, x = {0, 4}, inv(1, 0.0);
    double det = 0.0;
    jac(FView<double>(inv.data(), 1), FView<double>(d.data(), 2), FView<double>(x.data(), 2), det, 1, 1, 2);
    EXPECT_DOUBLE_EQ(det, 2.0);
    EXPECT_DOUBLE_EQ(inv[0], 0.5);
}

TEST_F(Jacobian, ClockwiseElementStopsOnlyWhenTheInverseIsWanted) {
    // The square of side 2 with its corners listed clockwise. This swaps the roles of xi and eta:
    // J = [[0, 1], [1, 0]], with determinant -1 and itself as inverse.
    std::vector<double> x = {0, 0, 0, 2, 2, 2, 2, 0}, inv(4, 0.0);
    std::vector<double> d = q4_derivatives(0.0, 0.0);
    double det = 0.0;
    // With the flag at 0 a negative determinant is returned without a stop, so a caller can
    // inspect the orientation first.
    jac(FView<double>(inv.data(), 4), FView<double>(d.data(), 8), FView<double>(x.data(), 8), det, 0, 2, 4);
    EXPECT_DOUBLE_EQ(det, -1.0);
    // jacmec divides by the negative determinant and still delivers the correct inverse.
    jacmec(FView<double>(inv.data(), 4), FView<double>(d.data(), 8), FView<double>(x.data(), 8), det, 1, 2, 4);
    EXPECT_DOUBLE_EQ(det, -1.0);
    EXPECT_EQ(inv, (std::vector<double>{0, 1, 1, 0}));
    // The element number has to be set before the call, since the test looks for 37 in the printed
    // text.
    assmie.element = 37;
    EXPECT_EQ(stops([&] {
                  jac(FView<double>(inv.data(), 4), FView<double>(d.data(), 8), FView<double>(x.data(), 8), det, 1, 2, 4);
              }),
              1);
    EXPECT_EQ(status_code(), "700");
    EXPECT_NE(screen().find(" **** Determinant of the Jacobian matrix <= 0 ****"), std::string::npos) << screen();
    EXPECT_NE(screen().find("37"), std::string::npos);
}

TEST_F(Jacobian, DegenerateElementGivesTheMessageNotANaN) {
    // All four nodes coincide at (1, 1). The derivatives of each direction sum to zero, so every
    // entry of J vanishes.
    std::vector<double> x(8, 1.0), inv(4, 0.0);
    std::vector<double> d = q4_derivatives(0.1, 0.1);
    // Starting from 7 shows that the zero checked below was really written by jacmec.
    double det = 7.0;
    jacmec(FView<double>(inv.data(), 4), FView<double>(d.data(), 8), FView<double>(x.data(), 8), det, 1, 2, 4);
    EXPECT_EQ(det, 0.0);
    EXPECT_FALSE(std::isfinite(inv[0]));
    EXPECT_EQ(stops([&] {
                  jac(FView<double>(inv.data(), 4), FView<double>(d.data(), 8), FView<double>(x.data(), 8), det, 1, 2, 4);
              }),
              1);
    EXPECT_EQ(status_code(), "700");
    // Coordinates that are not numbers: the same stop, no NaN inverse.
    x[0] = std::nan("");
    // A NaN coordinate makes the determinant NaN, for which the comparison det <= 0 is false. The
    // stop must therefore also cover a determinant that is not a number.
    EXPECT_EQ(stops([&] {
                  jac(FView<double>(inv.data(), 4), FView<double>(d.data(), 8), FView<double>(x.data(), 8), det, 1, 2, 4);
              }),
              1);
}

TEST_F(Jacobian, DimensionOutsideOneToThreeStopsWith1001) {
    // Sixteen entries hold 4 nodes times 4 directions, so the views match the sizes the call
    // announces and only the dimension itself is wrong.
    std::vector<double> v(16, 0.0), inv(16, 0.0);
    double det = 0.0;
    EXPECT_EQ(stops([&] {
                  jac(FView<double>(inv.data(), 16), FView<double>(v.data(), 16), FView<double>(v.data(), 16), det, 1, 4, 4);
              }),
              1);
    EXPECT_EQ(status_code(), "1001");
    EXPECT_NE(screen().find(" **** N = 4 incorrect value ****"), std::string::npos) << screen();
}

} // namespace
} // namespace voran
