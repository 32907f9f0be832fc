// Consistent nodal forces of loads on one edge or face, against hand values.
#include "model/char.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// One face through cpintp, intp and the force routine of its dimension.
struct Face {
    std::vector<int32_t> nodes; // node slots, then the code
    std::vector<double> coord;  // NDIM per node
    std::vector<double> p;      // 10 values per node
};

std::vector<double> integrate(Face f, int32_t ndim, int32_t inat, int32_t iaxi = 0, int32_t nddl = 1) {
    const int32_t nnf = static_cast<int32_t>(f.nodes.size()) - 1;
    FArray<double> w(9), xi(9), eta(9), vni(90), vdni(180), vfe(10 * nnf);
    FView<int32_t> face(f.nodes.data(), static_cast<int64_t>(f.nodes.size()));
    int32_t npg = 0;
    cpintp(w.view(), xi.view(), eta.view(), f.nodes.back(), npg);
    intp(vni.view(), vdni.view(), xi.view(), eta.view(), face, npg, nnf, nnf);
    FView<double> coord(f.coord.data(), static_cast<int64_t>(f.coord.size()));
    FView<double> p(f.p.data(), static_cast<int64_t>(f.p.size()));
    if (ndim == 2)
        pres2d(vfe.view(), coord, w.view(), vni.view(), vdni.view(), p, npg, nnf, inat, iaxi, nddl, 10);
    else
        pres3d(vfe.view(), coord, w.view(), vni.view(), vdni.view(), p, npg, nnf, inat, nddl, 10);
    return std::vector<double>(vfe.data(), vfe.data() + vfe.size());
}

std::vector<double> uniform(int32_t nnf, int32_t slot, double v) {
    std::vector<double> p(10 * nnf, 0.0);
    for (int32_t k = 0; k < nnf; ++k) p[10 * k + slot - 1] = v;
    return p;
}

TEST(EdgePressure, StraightTwoNodeEdgeGetsHalfTheLoadPerNodeAlongTheTurnedTangent) {
    const auto f = integrate({{1, 2, 2}, {0, 0, 2, 0}, uniform(2, 1, 1.0)}, 2, 1);
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(f[10 * k], 0.0, 1e-14);
        EXPECT_NEAR(f[10 * k + 1], -1.0, 1e-14);
    }
}

TEST(EdgePressure, AxisymmetricEdgeIsWeightedByTwoPiR) {
    // Edge at r from 1 to 3 along x, p = 1: node 1 gets 2 pi (∫ N1 r dr) =
    // 2 pi (5/3), node 2 2 pi (7/3), both along -y.
    const auto f = integrate({{1, 2, 2}, {1, 0, 3, 0}, uniform(2, 1, 1.0)}, 2, 1, 1);
    EXPECT_NEAR(f[1], -2 * std::numbers::pi * 5.0 / 3.0, 1e-12);
    EXPECT_NEAR(f[11], -2 * std::numbers::pi * 7.0 / 3.0, 1e-12);
}

TEST(EdgePressure, QuadraticEdgeGivesOneSixthToTheEndsAndTwoThirdsToTheMiddle) {
    // Middle node listed last; length 2, p = 3: total 6.
    const auto f = integrate({{1, 2, 3, 32}, {0, 0, 2, 0, 1, 0}, uniform(3, 1, 3.0)}, 2, 1);
    EXPECT_NEAR(f[1], -1.0, 1e-12);
    EXPECT_NEAR(f[11], -1.0, 1e-12);
    EXPECT_NEAR(f[21], -4.0, 1e-12);
}

TEST(EdgePressure, ShearActsAlongTheTangentAndFluxGoesToTheFirstUnknown) {
    const auto shear = integrate({{1, 2, 2}, {0, 0, 0, 2}, uniform(2, 1, 1.0)}, 2, 3);
    EXPECT_NEAR(shear[0], 0.0, 1e-14);
    EXPECT_NEAR(shear[1], 1.0, 1e-14);
    const auto flux = integrate({{1, 2, 2}, {0, 0, 0, 2}, uniform(2, 4, 5.0)}, 2, 8);
    EXPECT_NEAR(flux[0], 5.0, 1e-13);
    EXPECT_NEAR(flux[1], 0.0, 1e-14);
    // On a coupled element (3 unknowns per node) the flux goes to the third.
    const auto coupled = integrate({{1, 2, 2}, {0, 0, 0, 2}, uniform(2, 4, 5.0)}, 2, 8, 0, 3);
    EXPECT_NEAR(coupled[0], 0.0, 1e-14);
    EXPECT_NEAR(coupled[2], 5.0, 1e-13);
}

TEST(FacePressure, FlatFourNodeFaceGivesAQuarterOfPTimesAreaAlongTheRightHandNormal) {
    // 3 x 2 rectangle in z = 1, counter-clockwise seen from +z: normal +z.
    const auto f = integrate({{1, 2, 3, 4, 4}, {0, 0, 1, 3, 0, 1, 3, 2, 1, 0, 2, 1}, uniform(4, 1, 2.0)}, 3, 1);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(f[10 * k], 0.0, 1e-13);
        EXPECT_NEAR(f[10 * k + 1], 0.0, 1e-13);
        EXPECT_NEAR(f[10 * k + 2], 3.0, 1e-13);
    }
}

TEST(FacePressure, EightNodeFaceOfAHexahedronSumsToPTimesAreaWithNegativeCorners) {
    // The face of a 20-node hexahedron: corners then mid-side nodes, a 4 x 2
    // rectangle, p = 1.5: total 12; corners -1/12, mid-sides 1/3 of it.
    Face face{{1, 2, 3, 4, 5, 6, 7, 8, 8},
              {0, 0, 0, 4, 0, 0, 4, 2, 0, 0, 2, 0, 2, 0, 0, 4, 1, 0, 2, 2, 0, 0, 1, 0},
              uniform(8, 1, 1.5)};
    const auto f = integrate(face, 3, 2);
    double total = 0.0;
    for (int k = 0; k < 8; ++k) {
        total += f[10 * k + 2];
        EXPECT_NEAR(f[10 * k + 2], k < 4 ? -1.0 : 4.0, 1e-10) << "node " << k + 1;
    }
    EXPECT_NEAR(total, 12.0, 1e-10);
}

TEST(FacePressure, SurfaceForcesAreTakenAsGlobalComponents) {
    std::vector<double> p(40, 0.0);
    for (int k = 0; k < 4; ++k) p[10 * k] = 1.0, p[10 * k + 1] = -2.0;
    const auto f = integrate({{1, 2, 3, 4, 4}, {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0}, p}, 3, 7);
    EXPECT_NEAR(f[0], 1.0, 1e-13);
    EXPECT_NEAR(f[1], -2.0, 1e-13);
    EXPECT_NEAR(f[2], 0.0, 1e-13);
}

class FaceStops : public testing::Sandbox {};

TEST_F(FaceStops, UnknownCodeAndInat43OnACoupledElementStop) {
    EXPECT_EQ(exit_status_of([] {
                  FArray<double> w(9), xi(9), eta(9);
                  int32_t npg = 0;
                  cpintp(w.view(), xi.view(), eta.view(), 5, npg);
              }),
              1);
    EXPECT_EQ(exit_status_of([] { integrate({{1, 2, 2}, {0, 0, 2, 0}, uniform(2, 1, 1.0)}, 2, 43, 0, 3); }), 1);
    EXPECT_NE(screen().find("ECHEC INAT=43 PRES2D"), std::string::npos);
}

} // namespace
} // namespace voran
