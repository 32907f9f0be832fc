// The Rice integral in domain form on the ring around a rosette carrying
// the classical near-tip field: J = (K1^2 + K2^2) / E'; the stops of a
// rosette without its eight crowns and of a ring element that is no MBT6;
// no ring element gives 0.
#include "modules/fracture/fracture.hpp"

#include "tests/modules/fracture/rice_fixture.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

class RiceRing : public testing::Sandbox {
  protected:
    testing::RiceTip tip;
};

TEST_F(RiceRing, RiceIntegralOfTheNearTipFieldOnTheRing) {
    struct Case {
        double k1, k2, phi;
        int32_t inat;
    };
    const Case cases[] = {{1, 0, 0, 1},  {0, 1, 0, 1},  {1, 0.5, 0, 1},  {1, 0, 30, 1}, {0, 1, 30, 1},
                          {1, 0.5, 30, 1}, {1, 0, 0, 3}, {0, 1, 30, 3}, {1, 0.5, 30, 3}};
    for (const Case &k : cases) {
        tip.build(3.0, -2.0, k.phi, k.inat);
        tip.field(k.k1, k.k2);
        nstat.word(55 + 1) = 5;
        const double exact = (k.k1 * k.k1 + k.k2 * k.k2) / tip.eprime();
        double j = 0;
        rictta(tip.args(), tip.kliai.view(), j, 1, tip.npair);
        EXPECT_NEAR(j, exact, 0.02 * exact) << k.k1 << " " << k.k2 << " " << k.phi << " " << k.inat;
    }
}

TEST_F(RiceRing, TheSameInAModelOfMillimetresOrOfMetres) {
    // The pattern of the rosette of radius 2 and of radius 2e-4: J = K^2 / E'
    // does not depend on the length unit.
    for (double radius : {2.0, 2e-4}) {
        tip.build(3.0 * radius, -2.0 * radius, 30.0, 1, 1, radius);
        tip.field(1.0, 0.5);
        double j = 0;
        rictta(tip.args(), tip.kliai.view(), j, 1, tip.npair);
        const double exact = 1.25 / tip.eprime();
        EXPECT_NEAR(j, exact, 0.02 * exact) << radius;
    }
}

TEST_F(RiceRing, NoRingElementGivesZeroAndStops) {
    tip.build(0.0, 0.0, 0.0, 1);
    tip.field(1.0, 0.0);
    double j = 5;
    nstat.word(56) = 9; // no element of that group
    rictta(tip.args(), tip.kliai.view(), j, 1, tip.npair);
    EXPECT_EQ(j, 0.0);
    // A ring element of another type.
    nstat.word(56) = 5;
    const int32_t e = tip.ro.elements[24] + 8;
    tip.arrays->ktype(e) = "MBT3    ";
    EXPECT_EQ(exit_status_of([&] { rictta(tip.args(), tip.kliai.view(), j, 1, tip.npair); }), 1);
    EXPECT_EQ(errors(), "STOP  PB DANS CALCAR NIVEAU S.P. RICE \n");
}

TEST_F(RiceRing, ARayThatMeetsNoOuterSegmentStops) {
    tip.build(0.0, 0.0, 0.0, 1);
    tip.field(1.0, 0.0);
    // The triangles with one corner on the crowns leave the ring: the
    // others have two, so there is no outer segment.
    for (int32_t k = 0; k < 8; ++k) tip.arrays->kpgre(tip.ro.elements[24] + 1 + 2 * k) = 6;
    double j = 0;
    EXPECT_EQ(exit_status_of([&] { rictta(tip.args(), tip.kliai.view(), j, 1, tip.npair); }), 1);
    EXPECT_EQ(errors(), "STOP FISSURE 1 : RAYON SANS SEGMENT EXTERIEUR S.P. RICTTA\n");
}

TEST_F(RiceRing, RosetteWithoutItsEightCrownsStops) {
    tip.build(0.0, 0.0, 0.0, 1);
    tip.field(1.0, 0.0);
    nstat.word(56) = 5;
    // The second crown of the first crack-tip element becomes a triangle
    // pair's worth of nothing: its type no longer qualifies.
    tip.arrays->ktype(tip.ro.elements[9]) = "MBT6    ";
    double j = 0;
    EXPECT_EQ(exit_status_of([&] { rictta(tip.args(), tip.kliai.view(), j, 1, tip.npair); }), 1);
    EXPECT_NE(errors().find("FISSURE 1 : ROSETTE SANS HUIT"), std::string::npos);
}

} // namespace
} // namespace voran
