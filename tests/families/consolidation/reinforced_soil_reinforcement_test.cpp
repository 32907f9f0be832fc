// The reinforcement phase of the multiphase elements: the nodal forces of
// given axial forces against the integrals of f (e . grad N_a) on a
// rectangle (horizontal, vertical, plane stress, axisymmetric) and on the
// unit cube (a horizontal and a vertical inclusion: +-f/4 on the faces the
// inclusion crosses), the update that is not asked for, and the stops.
#include "families/consolidation/reinforced_soil.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/reinforced_soil_fixture.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using testing::GaussTestElement;

constexpr double kTwoPi = 6.283185307179586;

// The nodal forces of the force f at every point of e along (theta, phi).
FArray<double> forces(GaussTestElement &e, double f, double theta, double phi, int32_t inat, double thick) {
    const int32_t ndle = e.ndim * e.nnel;
    FArray<double> out(ndle), fp(e.npg), th(e.npg), ph(e.npg);
    out.fill(-9.0);
    fp.fill(f);
    th.fill(theta);
    ph.fill(phi);
    reinforcement_forces(out.view(), e.x.view(), e.shp.view(), fp.view(), th.view(), ph.view(), e.ndim, inat, thick,
                         e.nnel, ndle, e.npg);
    return out;
}

TEST(ReinforcementForces, RectangleCarriesTheIntegralAlongTheInclusion) {
    // The rectangle [0, 2] x [0, 1], f = 3: int dN_a/dx = +-1/2 (right,
    // left nodes), int dN_a/dy = +-1 (top, bottom nodes); on [1, 2] x [0, 1]
    // in axisymmetry int dN_a/dr 2 pi r = +-0.75 2 pi.
    struct Case {
        const char *name;
        double x0, theta;
        int32_t inat;
        double thick;
        double expected[4]; // first component of nodes 1 to 4 (counterclockwise from (x0, 0))
    };
    const double a = kTwoPi * 0.75 * 3.0;
    const Case cases[] = {
        {"horizontal", 0.0, 0.0, 1, 1.0, {-1.5, 1.5, 1.5, -1.5}},
        {"vertical", 0.0, 90.0, 1, 1.0, {-3.0, -3.0, 3.0, 3.0}},
        {"plane stress, thickness 2", 0.0, 0.0, 3, 2.0, {-3.0, 3.0, 3.0, -3.0}},
        {"axisymmetric", 1.0, 0.0, 2, 1.0, {-a, a, a, -a}},
    };
    for (const Case &c : cases) {
        GaussTestElement e = testing::rectangle(c.x0, 0.0, c.x0 == 0.0 ? 2.0 : 1.0, 1.0);
        FArray<double> f = forces(e, 3.0, c.theta, 0.0, c.inat, c.thick);
        for (int32_t n = 1; n <= 4; ++n) EXPECT_NEAR(f(2 * n - 1), c.expected[n - 1], 1e-12) << c.name << " " << n;
    }
}

TEST(ReinforcementForces, InclusionsInSpaceLoadTheFacesTheyCross) {
    // Unit cube, f = 2: the first component of node a is f int dN_a/dx_k
    // along the inclusion axis k, +-1/4 by the side of the node.
    GaussTestElement cube = testing::unit_cube();
    struct Case {
        const char *name;
        double theta, phi;
        int32_t axis; // 0 x, 2 z
    };
    for (const Case &c : {Case{"horizontal", 0.0, 0.0, 0}, Case{"vertical", 0.0, 90.0, 2}, Case{"vertical, turned", 57.0, 90.0, 2}}) {
        FArray<double> f = forces(cube, 2.0, c.theta, c.phi, 4, 1.0);
        for (int32_t n = 1; n <= 8; ++n) {
            const double side = testing::kRefH8[static_cast<std::size_t>(3 * (n - 1) + c.axis)];
            EXPECT_NEAR(f(3 * n - 2), 2.0 * side / 4.0, 1e-12) << c.name << " node " << n;
        }
    }
}

class ReinforcementPhase : public testing::ModelSandbox {
  protected:
    GaussTestElement e = testing::rectangle(0.0, 0.0, 2.0, 1.0);
    FArray<double> varp = FArray<double>(50), dur{1e-3, 2e-3, 3e-3, 4e-3}, comp{1.0, 0.01, 2e5}, geo{1.0};
    FArray<int32_t> kpro{0, 1};

    void SetUp() override {
        ModelSandbox::SetUp();
        testing::state_layout(e.npg);
        plas.imet = 2;
        for (int64_t k = 1; k <= varp.size(); ++k) varp(k) = 0.5 * static_cast<double>(k);
    }
};

TEST_F(ReinforcementPhase, UpdateNotAskedLeavesEverything) {
    FArray<double> r{7, 7, 7, 7};
    int32_t iflag = 0;
    FArray<double> before = varp;
    ctcasr(e.x.view(), varp.view(), dur.view(), r.view(), e.n(), e.dn(), comp.view(), geo.view(), kpro.view(), 2, 4,
           e.nnel, e.npg, iflag);
    for (int64_t k = 1; k <= varp.size(); ++k) EXPECT_EQ(varp(k), before(k)) << k;
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(r(i), 7.0);
    EXPECT_EQ(iflag, 0);
}

// An elastic phase along x (FV 0.01, E 2e5) from rest under the tangent
// method: the reinforcement displacement 1e-3 x gives the force
// E FV 1e-3 = 2 at every point, whose nodal forces are those of
// reinforcement_forces.
TEST_F(ReinforcementPhase, DirectionAndModulusComeFromTheToolbox) {
    geo = FArray<double>{1.0, 0.01, 0.0};
    for (int64_t k = 1; k <= varp.size(); ++k) varp(k) = 0.0;
    dur = FArray<double>{0.0, 2e-3, 2e-3, 0.0}; // nodes (0,0), (2,0), (2,1), (0,1)
    FArray<double> f(8);
    f.fill(9.0);
    EXPECT_EQ(exit_status_of([&] {
                  rscasr(kpro.view(), 1.0, comp.view(), geo.view(), e.x.view(), e.shp.view(), varp.view(), f.view(),
                         dur.view(), 2, e.nnel, 8, e.npg, 52);
              }),
              -1)
        << screen();
    for (int32_t i = 1; i <= e.npg; ++i) EXPECT_NEAR(varp(reinforced_soil_slot(3, i)), 2.0, 1e-12) << i;
    const FArray<double> expected = forces(e, 2.0, 0.0, 0.0, 1, 1.0);
    for (int32_t k = 1; k <= 8; ++k) EXPECT_NEAR(f(k), expected(k), 1e-12) << k;
}

// An elastoplastic phase (ICOMP 2: modulus 2e5, limit 100, eta 1; FV 0.01,
// so Nt = 1) stretched past its limit under the tangent method: the force
// stops at Nt, the tangent-method state word (slot 6) records the yield,
// and the state word of the initial-stress method (slot 5) is read only:
// it keeps what it held.
TEST_F(ReinforcementPhase, YieldWritesTheTangentStateAndLeavesTheOtherStateWord) {
    geo = FArray<double>{1.0, 0.01, 0.0};
    comp = FArray<double>{2.0, 1.0, 2e5, 100.0, 1.0};
    for (int64_t k = 1; k <= varp.size(); ++k) varp(k) = 0.0;
    for (int32_t i = 1; i <= e.npg; ++i) varp(reinforced_soil_slot(5, i)) = 3.0;
    dur = FArray<double>{0.0, 2e-3, 2e-3, 0.0};
    FArray<double> r(4);
    int32_t iflag = 0;
    EXPECT_EQ(exit_status_of([&] {
                  ctcasr(e.x.view(), varp.view(), dur.view(), r.view(), e.n(), e.dn(), comp.view(), geo.view(),
                         kpro.view(), 2, 1, e.nnel, e.npg, iflag);
              }),
              -1)
        << screen();
    EXPECT_EQ(iflag, 1);
    for (int32_t i = 1; i <= e.npg; ++i) {
        EXPECT_NEAR(varp(reinforced_soil_slot(3, i)), 1.0, 1e-12) << i;
        EXPECT_NEAR(varp(reinforced_soil_slot(1, i)), (2.0 - 1.0) / 2e3, 1e-15) << i;
        EXPECT_EQ(varp(reinforced_soil_slot(6, i)), 1.0) << i;
        EXPECT_EQ(varp(reinforced_soil_slot(5, i)), 3.0) << i;
    }
}

// An elastoplastic-brittle phase (ICOMP 4: modulus 2e5, limit 100, eta 1,
// plastic elongation at rupture 1e-4; FV 0.01, so E = 2e3 and Nt = 1)
// under the initial-stress method: a strain of 1e-3 takes the force to 2,
// past Nt; the plastic elongation (2 - 1)/E = 5e-4 passes the rupture one,
// the phase breaks (force 0) and its state word (slot 5) keeps the
// rupture; a further strain of 1e-4, which would give an intact phase
// E 1e-4 = 0.2, leaves the broken one without force.
TEST_F(ReinforcementPhase, BrokenInclusionStaysBrokenUnderTheInitialStressMethod) {
    plas.imet = 1;
    geo = FArray<double>{1.0, 0.01, 0.0};
    comp = FArray<double>{4.0, 1.0, 2e5, 100.0, 1.0, 1e-4, 1e-4};
    for (int64_t k = 1; k <= varp.size(); ++k) varp(k) = 0.0;
    FArray<double> r(4);
    int32_t iflag = 0;
    const auto stretch = [&](double du) {
        dur = FArray<double>{0.0, du, du, 0.0};
        EXPECT_EQ(exit_status_of([&] {
                      ctcasr(e.x.view(), varp.view(), dur.view(), r.view(), e.n(), e.dn(), comp.view(), geo.view(),
                             kpro.view(), 2, 1, e.nnel, e.npg, iflag);
                  }),
                  -1)
            << screen();
    };
    stretch(2e-3);
    for (int32_t i = 1; i <= e.npg; ++i) {
        EXPECT_EQ(varp(reinforced_soil_slot(3, i)), 0.0) << i;
        EXPECT_EQ(varp(reinforced_soil_slot(5, i)), 2.0) << i;
    }
    stretch(2e-4);
    for (int32_t i = 1; i <= e.npg; ++i) {
        EXPECT_EQ(varp(reinforced_soil_slot(3, i)), 0.0) << i;
        EXPECT_EQ(varp(reinforced_soil_slot(5, i)), 2.0) << i;
    }
}

// More point values than the point buffer holds: the local-table stop
// naming the routine and the table.
class PointBuffer : public ReinforcementPhase, public ::testing::WithParamInterface<bool> {};

TEST_P(PointBuffer, MorePointValuesThanTheBufferStop) {
    const bool residual = GetParam();
    cont.nsig = kReinforcedSoilPointValues + 1;
    pint.npg_max = 4;
    FArray<double> f(8);
    EXPECT_EQ(exit_status_of([&] {
                  if (residual)
                      rscasr(kpro.view(), 1.0, comp.view(), geo.view(), e.x.view(), e.shp.view(), varp.view(),
                             f.view(), dur.view(), 2, e.nnel, 8, e.npg, 51);
                  else
                      fintcasr(kpro.view(), 1.0, comp.view(), geo.view(), e.x.view(), e.shp.view(), varp.view(),
                               f.view(), 2, e.nnel, 8, e.npg);
              }),
              1);
    const std::string text = listing();
    EXPECT_NE(text.find(residual ? "RSCASR" : "FINTCAS"), std::string::npos) << text;
    EXPECT_NE(text.find("SIG"), std::string::npos) << text;
    EXPECT_NE(text.find("5001"), std::string::npos) << text;
    EXPECT_EQ(status_file(), "  801\n");
}

INSTANTIATE_TEST_SUITE_P(ResidualAndStoredForces, PointBuffer, ::testing::Bool());

} // namespace
} // namespace voran
