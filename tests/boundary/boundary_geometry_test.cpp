// jacf and triedr: the Jacobian with the unit normal as its last row and the
// unit frame of a boundary element, on straight 2D lines and a 3D triangle.
#include "tests/boundary/kernel_fixture.hpp"

#include "boundary/boundary_elements.hpp"
#include "records/model.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace voran::testing {
namespace {

using BoundaryGeometry = KernelSandbox;

TEST_F(BoundaryGeometry, StraightLineOfTwoNodes) {
    rgdt.nnel = 2;
    double xe[4] = {0.0, 0.0, 2.0, 0.0}, dn[2] = {-0.5, 0.5}, aj[4], detj = 0.0;
    jacf(FView<double>(aj, 4), FView<double>(dn, 2), FView<double>(xe, 4), detj, 0, 2);
    // Column by column: row 1 the tangent (1, 0), row 2 the normal (0, 1).
    EXPECT_DOUBLE_EQ(aj[0], 1.0);
    EXPECT_DOUBLE_EQ(aj[2], 0.0);
    EXPECT_DOUBLE_EQ(aj[1], 0.0);
    EXPECT_DOUBLE_EQ(aj[3], 1.0);
    EXPECT_DOUBLE_EQ(detj, 1.0);

    // A line from (1, 1) to (1, 4): length 3, normal on its left (-1, 0);
    // the inverse undoes the matrix.
    double ye[4] = {1.0, 1.0, 1.0, 4.0}, inv[4];
    jacf(FView<double>(aj, 4), FView<double>(dn, 2), FView<double>(ye, 4), detj, 0, 2);
    jacf(FView<double>(inv, 4), FView<double>(dn, 2), FView<double>(ye, 4), detj, 1, 2);
    EXPECT_DOUBLE_EQ(detj, 1.5);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            double s = 0.0;
            for (int k = 0; k < 2; ++k) s += aj[k * 2 + r] * inv[c * 2 + k];
            EXPECT_NEAR(s, r == c ? 1.0 : 0.0, 1e-14);
        }
    double t[2], vn[2];
    triedr(FView<double>(ye, 4), FView<double>(t, 2), FView<double>(vn, 2), FView<double>(dn, 2), 2, 2);
    EXPECT_DOUBLE_EQ(t[0], 0.0);
    EXPECT_DOUBLE_EQ(t[1], 1.0);
    EXPECT_DOUBLE_EQ(vn[0], -1.0);
    EXPECT_DOUBLE_EQ(vn[1], 0.0);
}

TEST_F(BoundaryGeometry, TriangleInSpace) {
    rgdt.nnel = 3;
    // Linear triangle (0,0,0), (2,0,0), (0,3,0): derivatives (d/dxi, d/deta) per node.
    double xe[9] = {0, 0, 0, 2, 0, 0, 0, 3, 0}, dn[6] = {-1, -1, 1, 0, 0, 1}, aj[9], detj = 0.0;
    jacf(FView<double>(aj, 9), FView<double>(dn, 6), FView<double>(xe, 9), detj, 0, 3);
    EXPECT_DOUBLE_EQ(detj, 6.0);
    EXPECT_DOUBLE_EQ(aj[8], 1.0); // the unit normal (0, 0, 1) in row 3
    double t[6], vn[3];
    triedr(FView<double>(xe, 9), FView<double>(t, 6), FView<double>(vn, 3), FView<double>(dn, 6), 3, 3);
    EXPECT_DOUBLE_EQ(t[0], 1.0);
    EXPECT_DOUBLE_EQ(t[4], 1.0);
    EXPECT_DOUBLE_EQ(vn[2], 1.0);
}

TEST_F(BoundaryGeometry, JacobianOfAnotherDimensionStops) {
    double a[16] = {}, dn[4] = {}, xe[8] = {}, detj = 0.0;
    const Stop s = stop_of([&] { jacf(FView<double>(a, 16), FView<double>(dn, 4), FView<double>(xe, 8), detj, 0, 4); });
    expect_stop(s);
    EXPECT_EQ(s.listing, "\n      Erreur d'utilisation de JACF : NDIM =    4\n");
    EXPECT_NE(s.errors.find(" ERREUR DE PROGRAMMATION"), std::string::npos);
}

} // namespace
} // namespace voran::testing
