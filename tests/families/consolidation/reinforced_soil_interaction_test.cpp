// The interaction law of the reinforced-soil families against hand-computed
// states: a tip element driven through the elastoplastic law with constant
// limit (yield, then the c/1000 tangent), the two limits of law 5, the
// elastic laws and their tangent, the curves of laws 2, 14, 15, 16 and 17
// at one point, the relative displacement, the storage choices, the
// residual and the nodal forces of the interaction, and the refused codes.
#include "families/consolidation/reinforced_soil.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/reinforced_soil_fixture.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using testing::GaussTestElement;

constexpr double kDegree = 0.017453292519943295;
constexpr double kWide = 1e30;

FArray<double> array(const std::vector<double> &v) {
    FArray<double> a(static_cast<int64_t>(v.size()));
    for (std::size_t k = 0; k < v.size(); ++k) a(static_cast<int64_t>(k) + 1) = v[k];
    return a;
}

// One tip element (KIND 4, one node, one point) in 2D plane strain, its
// state in slots 1 to 6 of a state vector of one result value and eight
// internal variables.
class TipElement : public testing::ModelSandbox {
  protected:
    FArray<double> x{0.0, 0.0}, varp = FArray<double>(10), dum{0.0, 0.0}, dur{0.0}, r{0.0}, shp{1.0}, geo{1.0};
    FArray<double> law;
    FArray<int32_t> kpro{0, 1};
    int32_t iflag = 0;

    void SetUp() override {
        ModelSandbox::SetUp();
        testing::state_layout(1);
        varp.fill(0.0);
        plas.imet = 2;
        convk2.value = 0;
    }
    double slot(int32_t s) { return varp(reinforced_soil_slot(s, 1)); }
    void set_slot(int32_t s, double v) { varp(reinforced_soil_slot(s, 1)) = v; }

    // One increment of the reinforcement displacement; the local residual.
    double step(double increment, int32_t istor = 1, int32_t kind = 4) {
        dur(1) = increment;
        ctcasi(x.view(), varp.view(), dum.view(), dur.view(), r.view(), shp.view(), law.view(), geo.view(),
               kpro.view(), 2, istor, kind, 1, 1, iflag);
        return r(1);
    }
    // The exit status of an increment on an element of the given kind.
    int stops_as(int32_t kind) {
        return exit_status_of([&] { step(0.01, 1, kind); });
    }
};

TEST_F(TipElement, ConstantLimitYieldsThenTakesTheReducedTangent) {
    law = array({4, 1000, 5});
    // From rest: trial 10 above the limit 5.
    EXPECT_DOUBLE_EQ(step(0.01), -5.0);
    EXPECT_DOUBLE_EQ(slot(4), 5.0);
    EXPECT_DOUBLE_EQ(slot(2), 0.005);
    EXPECT_EQ(slot(6), 3.0);
    EXPECT_EQ(convk2.value, 1);
    EXPECT_EQ(iflag, 1);
    // Yielding: tangent c/1000, trial 6 back to 5.
    convk2.value = 0;
    iflag = 0;
    EXPECT_NEAR(step(0.001), -0.001, 1e-15);
    EXPECT_DOUBLE_EQ(slot(4), 5.0);
    EXPECT_DOUBLE_EQ(slot(2), 0.006);
    EXPECT_EQ(slot(6), 3.0);
    EXPECT_EQ(convk2.value, 1);
}

TEST_F(TipElement, TwoLimitsBoundTheForceBetweenMinusP2AndP3) {
    struct Case {
        double increment, force, dp;
    };
    law = array({5, 1000, 2, 3});
    for (const Case &c : {Case{0.01, 3.0, 0.007}, Case{-0.01, -2.0, -0.008}, Case{0.0025, 2.5, 0.0}}) {
        varp.fill(0.0);
        step(c.increment);
        EXPECT_DOUBLE_EQ(slot(4), c.force) << c.increment;
        EXPECT_NEAR(slot(2), c.dp, 1e-15) << c.increment;
        EXPECT_EQ(slot(6), c.dp == 0.0 ? 0.0 : 3.0) << c.increment;
    }
}

TEST_F(TipElement, ElasticLawLeavesNoResidual) {
    law = array({1, 1000});
    set_slot(6, 1.0);
    EXPECT_EQ(step(0.01), 0.0);
    EXPECT_DOUBLE_EQ(slot(4), 10.0);
    EXPECT_EQ(slot(2), 0.0);
    EXPECT_EQ(slot(6), 1.0);
    EXPECT_EQ(convk2.value, 0);
    EXPECT_EQ(iflag, 0);
    // A flag raised by an earlier point is passed on.
    iflag = 1;
    EXPECT_EQ(step(0.01), 0.0);
    EXPECT_EQ(convk2.value, 1);
}

TEST_F(TipElement, StateWordOfTheActiveMethodChoosesTheTangent) {
    // R = I_new - I_old - m delta with m = c / 1000 while the word of the
    // method in use is above 2.
    struct Case {
        int32_t imet;
        double slot5, slot6, residual;
    };
    law = array({1, 1000});
    for (const Case &c : {Case{2, 0.0, 4.0, 9.99}, Case{1, 3.0, 0.0, 9.99}, Case{1, 0.0, 4.0, 0.0},
                          Case{2, 4.0, 2.0, 0.0}}) {
        varp.fill(0.0);
        plas.imet = c.imet;
        set_slot(5, c.slot5);
        set_slot(6, c.slot6);
        EXPECT_NEAR(step(0.01), c.residual, 1e-12) << c.imet << " " << c.slot5 << " " << c.slot6;
    }
}

TEST_F(TipElement, StorageOnlyWhenAsked) {
    law = array({4, 1000, 5});
    for (int32_t istor : {0, 2, 1, 4}) {
        varp.fill(0.0);
        EXPECT_DOUBLE_EQ(step(0.01, istor), -5.0) << istor;
        const bool stored = istor == 1 || istor == 4;
        EXPECT_EQ(slot(4), stored ? 5.0 : 0.0) << istor;
        EXPECT_EQ(slot(2), stored ? 0.005 : 0.0) << istor;
        EXPECT_EQ(slot(6), stored ? 3.0 : 0.0) << istor;
    }
}

TEST_F(TipElement, NoLawProcessesNoPoint) {
    law = array({0, 1000, 5});
    set_slot(4, 2.0);
    r(1) = 7.0;
    step(0.01);
    EXPECT_EQ(r(1), 0.0);
    EXPECT_EQ(slot(4), 2.0);
    EXPECT_EQ(iflag, 0);
}

TEST_F(TipElement, UnknownLawStops) {
    law = array({6, 1000, 5});
    EXPECT_EQ(stops_as(4), 1);
    EXPECT_NE(listing().find("ICINT = 6"), std::string::npos) << listing();
    EXPECT_EQ(status_file().substr(0, 5), " 1001");
}

TEST_F(TipElement, KindOfNoFamilyStops) {
    law = array({1, 1000});
    EXPECT_EQ(stops_as(6), 1);
    EXPECT_NE(listing().find("KIND = 6"), std::string::npos) << listing();
}

// The solid kind takes its coefficient FVL cI / FV and its direction from
// the family's geometry: homogeneous along x, the relative displacement
// 0.01 carries 1000 x 0.01.
TEST_F(TipElement, DirectionsOfTheOtherKindsComeFromTheToolbox) {
    law = array({1, 1000});
    geo = array({1, 0.01, 0.0});
    EXPECT_EQ(stops_as(1), -1) << screen();
    EXPECT_NEAR(slot(4), 10.0, 1e-12);
}

// ------------------------------------------------------------ one point

class InteractionPointLaw : public ::testing::Test {
  protected:
    void SetUp() override {
        plas.imet = 2;
        convk2.value = 0;
    }
    int32_t iflag = 0;

    // The force after an increment from the point p under law, coefficient
    // c and bounds [lower, upper].
    double force(const std::vector<double> &law, double c, double lower, double upper, double delta,
                 InteractionPoint &p, double z = 0.0) {
        FArray<double> a = array(law);
        integrate_interaction(a.view(), static_cast<int32_t>(law[0]), c, lower, upper, delta, z, p, iflag);
        return p.force;
    }
    double from_rest(const std::vector<double> &law, double c, double lower, double upper, double delta,
                     double z = 0.0) {
        InteractionPoint p;
        return force(law, c, lower, upper, delta, p, z);
    }
};

TEST_F(InteractionPointLaw, BilinearCurveOfAFrictionBar) {
    // Slopes 1000 then 100 up to 5 and 8; the bounds of a bar are +-p2.
    const std::vector<double> law = {14, 1000, 100, 5, 8};
    EXPECT_NEAR(from_rest(law, 1000, -100, 100, 0.01), 5.5, 1e-12);
    EXPECT_NEAR(from_rest(law, 1000, -100, 100, 0.05), 8.0, 1e-12);
    EXPECT_NEAR(from_rest(law, 1000, -100, 100, -0.01), -5.5, 1e-12);
    EXPECT_NEAR(from_rest(law, 1000, -100, 100, 0.003), 3.0, 1e-12);
    // At the plateau, a push beyond the bound goes to Dp; the force stays.
    InteractionPoint p;
    p.force = 8.0;
    EXPECT_NEAR(force(law, 1000, -100, 100, 0.1, p), 8.0, 1e-12);
    EXPECT_NEAR(p.dp, 0.008, 1e-15);
    EXPECT_EQ(p.st, 3);
    // The curve is followed back from the stored force.
    InteractionPoint q;
    q.force = 6.0;
    EXPECT_NEAR(force(law, 1000, -100, 100, -0.001, q), 5.9, 1e-12);
    EXPECT_EQ(q.dp, 0.0);
}

TEST_F(InteractionPointLaw, LocalLimitBetweenZeroAndTheLimit) {
    // Law 2 on a full element: bounds 0 and the local limit.
    const std::vector<double> law = {2, 1000, 4};
    InteractionPoint p;
    EXPECT_EQ(force(law, 1000, 0, 4, -0.002, p), 0.0);
    EXPECT_NEAR(p.dp, -0.002, 1e-15);
    InteractionPoint q;
    EXPECT_EQ(force(law, 1000, 0, 4, 0.01, q), 4.0);
    EXPECT_NEAR(q.dp, 0.006, 1e-15);
    EXPECT_EQ(iflag, 1);
    EXPECT_EQ(convk2.value, 1);
}

TEST_F(InteractionPointLaw, RootCurve) {
    // c 1000, DREF 0.04, IMAX 10: linear up to de = 0.0025.
    const std::vector<double> law = {15, 1000, 0.04, 10};
    EXPECT_NEAR(from_rest(law, 1000, -kWide, kWide, 0.001), 1.0, 1e-12);
    EXPECT_NEAR(from_rest(law, 1000, -kWide, kWide, 0.01), 5.0, 1e-12);
    EXPECT_NEAR(from_rest(law, 1000, -kWide, kWide, -0.01), -5.0, 1e-12);
    EXPECT_NEAR(from_rest(law, 1000, -kWide, kWide, 0.05), 10.0, 1e-12);
    // From 5 (abscissa 0.01) on by 0.0125: 10 sqrt(0.0225 / 0.04).
    InteractionPoint p;
    p.force = 5.0;
    EXPECT_NEAR(force(law, 1000, -kWide, kWide, 0.0125, p), 7.5, 1e-12);
}

TEST_F(InteractionPointLaw, DepthDependentCurvesReachTheirPlateau) {
    // Law 17: pc = p1 z + p2 = 100, tau_c = 0.5 pc + 10 = 60,
    // uc = 0.01 tau_c / pc = 0.006, Imax = pi 0.1 tau_c, Iseuil = Imax / 2,
    // C1 = (4 - 3 / 2) Imax / uc, C2 = C1 / 4.
    const std::vector<double> law17 = {17, 5, 90, 0.1, 0.5, 10, 0.01, 0, 0.5, 4};
    const double z = 2.0;
    const double imax = 3.1415927410125732 * 0.1 * 60.0, c1 = 2.5 * imax / 0.006;
    EXPECT_NEAR(from_rest(law17, c1, -kWide, kWide, 0.006, z), imax, 1e-12);
    // At S = 0.003, on the second slope from Ds = 0.0012.
    EXPECT_NEAR(from_rest(law17, c1, -kWide, kWide, 0.003, z), imax * (0.5 + 0.0018 * 2.5 / 0.006 / 4), 1e-12);
    // Law 16: pc = p1 + p2 z = 3, Imax = 2 pc + 1 = 7, dmax = 0.01 pc + 0.01
    // = 0.04, Iseuil = 0.5 Imax, dseuil = 0.25 dmax: C1 = 350, C2 = 116.67.
    const std::vector<double> law16 = {16, 1, 1, 2, 1, 0.01, 0.01, 0.5, 0.25};
    EXPECT_NEAR(from_rest(law16, 350, -kWide, kWide, 0.005, z), 1.75, 1e-12);
    EXPECT_NEAR(from_rest(law16, 350, -kWide, kWide, 0.04, z), 7.0, 1e-12);
    EXPECT_NEAR(from_rest(law16, 350, -kWide, kWide, 0.025, z), 3.5 + 0.015 * 3.5 / 0.03, 1e-12);
}

TEST_F(InteractionPointLaw, NotANumberResidualRaisesTheFlags) {
    // A trial force that is not a number is within no bound: the plastic
    // relative displacement and the state word keep their values.
    for (int32_t icint : {1, 4}) {
        InteractionPoint p;
        p.dp = 0.5;
        iflag = 0;
        convk2.value = 0;
        FArray<double> law = array({double(icint), 1000, 5});
        const double r = integrate_interaction(law.view(), icint, 1000, -5, 5,
                                               std::numeric_limits<double>::quiet_NaN(), 0, p, iflag);
        EXPECT_TRUE(std::isnan(r)) << icint;
        EXPECT_EQ(p.dp, 0.5) << icint;
        EXPECT_EQ(p.st, 0) << icint;
        EXPECT_EQ(iflag, 1) << icint;
        EXPECT_EQ(convk2.value, 1) << icint;
    }
}

// ------------------------------------------------- relative displacement

TEST(ReinforcedSoilRelativeDisplacement, ReinforcementLessMatrixAlongTheInclusion) {
    // Two nodes, point values 0.25 and 0.75 after an offset of 2.
    FArray<double> shp{9, 9, 0.25, 0.75}, dur{5, 6};
    struct Case {
        int32_t ndim;
        std::vector<double> dum;
        double theta, phi, delta;
    };
    const Case cases[] = {
        {2, {1, 2, 3, 4}, 90, 0, 0.25 * (5 - 2) + 0.75 * (6 - 4)},
        {2, {1, 2, 3, 4}, 0, 45, 0.25 * (5 - 1) + 0.75 * (6 - 3)}, // phi unused in 2D
        {3, {1, 2, 7, 3, 4, 8}, 30, 90, 0.25 * (5 - 7) + 0.75 * (6 - 8)},
        {3, {1, 2, 7, 3, 4, 8}, 90, 0, 0.25 * (5 - 2) + 0.75 * (6 - 4)},
        {1, {1, 3}, 0, 0, 0.0},
    };
    for (const Case &c : cases) {
        FArray<double> dum = array(c.dum);
        double delta = -1.0;
        calder(dum.view(), dur.view(), shp.view(), delta, c.ndim, 2, c.theta * kDegree, c.phi * kDegree, 2);
        EXPECT_NEAR(delta, c.delta, 1e-14) << c.ndim << " " << c.theta << " " << c.phi;
    }
}

// ------------------------------------------------------- nodal forces

// The element vector of interaction_forces with the same direction at every
// point and node.
FArray<double> forces(GaussTestElement &e, int32_t kind, int32_t inat, double thick, const std::vector<double> &fp,
                      double theta) {
    const int32_t ndofn = kind <= 2 ? e.ndim + 1 : 3 * e.ndim - 2;
    FArray<double> f(int64_t{e.nnel} * ndofn), point(2 * int64_t{e.npg}), node(2 * int64_t{e.nnel});
    f.fill(-9.0);
    point.fill(0.0);
    node.fill(0.0);
    for (int32_t i = 1; i <= e.npg; ++i) point(2 * i - 1) = theta;
    for (int32_t a = 1; a <= e.nnel; ++a) node(2 * a - 1) = theta;
    FArray<double> fpa = array(fp);
    interaction_forces(f.view(), e.x.view(), e.shp.view(), fpa.view(), point.view(), node.view(), e.ndim, inat, thick,
                       kind, e.nnel, e.npg);
    return f;
}

TEST(ReinforcedSoilInteractionForces, LineSharesTheForceBetweenMatrixAndReinforcement) {
    // A line of length 2 (measure 1 a point) at 30 degrees: the matrix
    // receives -int N_a I e, the reinforcement e . int N_a I e.
    GaussTestElement line = testing::line2({0.0, 0.0}, {2.0, 0.0});
    const double t = 30.0 * kDegree;
    for (double thick : {1.0, 2.0}) {
        const int32_t inat = thick == 1.0 ? 1 : 3;
        FArray<double> f = forces(line, 2, inat, thick, {4.0, 10.0}, 30.0);
        for (int32_t a = 1; a <= 2; ++a) {
            const double fm = line.n_at(1, a) * 4.0 + line.n_at(2, a) * 10.0;
            EXPECT_NEAR(f(3 * a - 2), -thick * fm * std::cos(t), 1e-12) << a;
            EXPECT_NEAR(f(3 * a - 1), -thick * fm * std::sin(t), 1e-12) << a;
            EXPECT_NEAR(f(3 * a), thick * fm, 1e-12) << a;
        }
    }
}

TEST(ReinforcedSoilInteractionForces, BarsAndTipsLoadOnlyTheirLastUnknown) {
    GaussTestElement bar = testing::line2({0.0, 0.0}, {0.0, 2.0});
    for (int32_t kind : {3, 5}) {
        FArray<double> f = forces(bar, kind, 1, 1.0, {4.0, 10.0}, 0.0);
        for (int32_t a = 1; a <= 2; ++a) {
            for (int32_t k = 1; k <= 3; ++k) EXPECT_EQ(f(4 * (a - 1) + k), 0.0) << kind << a << k;
            EXPECT_NEAR(f(4 * a), bar.n_at(1, a) * 4.0 + bar.n_at(2, a) * 10.0, 1e-12) << kind << a;
        }
    }
    GaussTestElement tip = testing::line2({0.0, 0.0}, {0.0, 2.0});
    tip.nnel = 1;
    FArray<double> f = forces(tip, 4, 3, 2.0, {-5.0, 0.0}, 0.0);
    EXPECT_EQ(f(1), 0.0);
    EXPECT_EQ(f(3), 0.0);
    EXPECT_EQ(f(4), 10.0);
}

// ------------------------------------------------------------- residual

TEST_F(TipElement, ResidualOfATipIsItsLocalResidual) {
    law = array({4, 1000, 5});
    FArray<double> f(4), full_shp{1.0, 1.0};
    auto residual = [&](int32_t icod) {
        f.fill(-9.0);
        dur(1) = 0.01;
        rscasi(kpro.view(), geo.view(), law.view(), 2.0, x.view(), full_shp.view(), varp.view(), f.view(),
               dum.view(), dur.view(), 2, 4, 1, 1, icod);
    };
    residual(51);
    EXPECT_EQ(f(1), 0.0);
    EXPECT_EQ(f(3), 0.0);
    EXPECT_DOUBLE_EQ(f(4), 5.0);
    EXPECT_DOUBLE_EQ(slot(4), 5.0);
    // Code 54: the state moves on, no forces.
    varp.fill(0.0);
    residual(54);
    for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(f(k), 0.0);
    EXPECT_DOUBLE_EQ(slot(4), 5.0);
    // Plane stress multiplies by the thickness.
    varp.fill(0.0);
    kpro(2) = 3;
    residual(51);
    EXPECT_DOUBLE_EQ(f(4), 10.0);
}

TEST_F(TipElement, InitialStressMethodWithoutResidualReturnsNoForces) {
    law = array({1, 1000});
    plas.imet = 1;
    FArray<double> f(4), full_shp{1.0, 1.0};
    f.fill(-9.0);
    dur(1) = 0.01;
    rscasi(kpro.view(), geo.view(), law.view(), 1.0, x.view(), full_shp.view(), varp.view(), f.view(), dum.view(),
           dur.view(), 2, 4, 1, 1, 51);
    for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(f(k), 0.0);
    EXPECT_DOUBLE_EQ(slot(4), 10.0);
    // Above 100 the state is not stored.
    plas.imet = 101;
    rscasi(kpro.view(), geo.view(), law.view(), 1.0, x.view(), full_shp.view(), varp.view(), f.view(), dum.view(),
           dur.view(), 2, 4, 1, 1, 51);
    EXPECT_DOUBLE_EQ(slot(4), 10.0);
}

TEST_F(TipElement, StoredForcesOfBarsAndTipsAreNotAvailable) {
    law = array({1, 1000});
    FArray<double> f(4), full_shp{1.0, 1.0};
    for (int32_t kind : {3, 4, 5}) {
        EXPECT_EQ(exit_status_of([&] {
                      fintcasi(kpro.view(), geo.view(), law.view(), 1.0, x.view(), full_shp.view(), varp.view(),
                               f.view(), 2, kind, 1, 1);
                  }),
                  1);
        EXPECT_NE(errors().find("STOP FINTCASI"), std::string::npos) << kind;
    }
}

} // namespace
} // namespace voran
