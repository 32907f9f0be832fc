// Integration circles around a crack tip: the polygon lies on the circle,
// its ends on the lips, the direction points to the tip; the first radius
// and the circle count against the other tips; the stops of an absent tip
// and of a segment the circle does not cross.
#include "modules/fracture/fracture.hpp"

#include "tests/modules/fracture/rice_fixture.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace voran {
namespace {

using testing::exit_status_of;

class IntegrationCircles : public testing::Sandbox {
  protected:
    testing::RiceTip tip;
    // Distance from (x, y) to the line through boundary edge k.
    double off_edge(int32_t k, double x, double y) const {
        const int32_t a = tip.kliai(2 * k - 1), b = tip.kliai(2 * k);
        const double ax = tip.m.x(a), ay = tip.m.y(a), bx = tip.m.x(b), by = tip.m.y(b);
        return std::fabs((bx - ax) * (y - ay) - (by - ay) * (x - ax)) / std::hypot(bx - ax, by - ay);
    }
    double nearest_edge(double x, double y) const {
        double best = 1e300;
        for (int32_t k = 1; k <= tip.npair; ++k) {
            const int32_t a = tip.kliai(2 * k - 1), b = tip.kliai(2 * k);
            const double t = ((x - tip.m.x(a)) * (tip.m.x(b) - tip.m.x(a)) + (y - tip.m.y(a)) * (tip.m.y(b) - tip.m.y(a))) /
                             (std::pow(tip.m.x(b) - tip.m.x(a), 2) + std::pow(tip.m.y(b) - tip.m.y(a), 2));
            if (t >= -1e-12 && t <= 1 + 1e-12) best = std::min(best, off_edge(k, x, y));
        }
        return best;
    }
};

TEST_F(IntegrationCircles, PolygonOnTheCircleFromLipToLip) {
    for (double phi : {0.0, 30.0, -135.0}) {
        tip.build(3.0, -2.0, phi, 1);
        for (double r : {1.0, 1.3, 1.6}) {
            const int32_t nseg = 72;
            FArray<double> p(2 * (nseg + 1));
            double c = 0, s = 0;
            concir(p.view(), c, s, r, nseg, tip.npair, tip.kliai.view(), tip.arrays->vcorg.view(), 1);
            EXPECT_NEAR(c, tip.ro.c, 1e-12) << phi;
            EXPECT_NEAR(s, tip.ro.s, 1e-12) << phi;
            for (int32_t k = 1; k <= nseg + 1; ++k)
                EXPECT_NEAR(std::hypot(p(2 * k - 1) - tip.ro.tx, p(2 * k) - tip.ro.ty), r, 1e-12 * r) << k;
            // Both ends on a lip edge, the first on the side of negative x2.
            for (int32_t k : {1, nseg + 1}) EXPECT_LT(nearest_edge(p(2 * k - 1), p(2 * k)), 1e-12) << phi << " " << k;
            double rr = 0, t0 = 0, t1 = 0;
            tip.polar(p(1), p(2), rr, t0);
            tip.polar(p(2 * nseg + 1), p(2 * nseg + 2), rr, t1);
            EXPECT_LT(t0, -2.9);
            EXPECT_GT(t1, 2.9);
            // Equal steps of 5 degrees between the ends.
            tip.polar(p(2 * 37 - 1), p(2 * 37), rr, t0);
            EXPECT_NEAR(t0, 0.0, 1e-12);
        }
    }
}

TEST_F(IntegrationCircles, LipCrossingAtANodeOnTheCircle) {
    tip.build(0.0, 0.0, 0.0, 1);
    // Rosette node 20 sits on the lower lip at 0.6 r (1.2) from the tip.
    const int32_t a = tip.ro.ids[20], b = tip.ro.ids[11];
    const double r = std::hypot(tip.m.x(a), tip.m.y(a));
    double x = 0, y = 0;
    rechin(tip.arrays->vcorg.view(), 0.0, 0.0, r * (1 + 5e-7), a, b, x, y);
    EXPECT_EQ(x, tip.m.x(a));
    EXPECT_EQ(y, tip.m.y(a));
    rechin(tip.arrays->vcorg.view(), 0.0, 0.0, 0.9, a, b, x, y);
    EXPECT_NEAR(std::hypot(x, y), 0.9, 1e-12);
    EXPECT_LT(tip.m.x(a), x);
    EXPECT_LT(x, tip.m.x(b));
}

TEST_F(IntegrationCircles, FirstRadiusAndCircleCount) {
    struct Case {
        double distance, r1;
        int32_t ncir, ncir_after;
        double r1_after;
    };
    // h = 1 at both tips, DR = 0.3.
    const Case cases[] = {{0, 1.0, 3, 3, 1.1},          // one tip: raised to 1.1 h, never cut
                          {0, 5.0 / 3, 3, 3, 5.0 / 3},  // one tip, kept
                          {5.0, 5.0 / 3, 3, 3, 5.0 / 3},
                          {3.2, 5.0 / 3, 3, 2, 5.0 / 3}, // (2.2 - 5/3) / 0.3 = 1.78
                          {2.5, 5.0 / 3, 3, 1, 5.0 / 3}, // a negative quotient truncates to 0
                          {2.5, 5.0 / 3, 1, 1, 5.0 / 3}}; // one circle is kept
    for (const Case &k : cases) {
        FArray<double> xy = {0.0, 0.0, k.distance, 0.0};
        fonfis.nfon = k.distance > 0 ? 2 : 1;
        fonfis.nofon(1) = 1, fonfis.nofon(2) = 2;
        fonfis.hfon(1) = 1.0, fonfis.hfon(2) = 1.0;
        int32_t ncir = k.ncir;
        double r1 = k.r1;
        vcont(xy.view(), 1, ncir, r1, 0.3);
        EXPECT_EQ(ncir, k.ncir_after) << k.distance;
        EXPECT_DOUBLE_EQ(r1, k.r1_after) << k.distance;
    }
}

TEST_F(IntegrationCircles, StopsWithoutTheTipOrACrossing) {
    tip.build(0.0, 0.0, 0.0, 1);
    FArray<double> p(2 * 73);
    double c = 0, s = 0;
    // A tip node that is no boundary node.
    fonfis.nofon(1) = tip.ro.ids[21];
    EXPECT_EQ(exit_status_of([&] {
                  concir(p.view(), c, s, 1.0, 72, tip.npair, tip.kliai.view(), tip.arrays->vcorg.view(), 1);
              }),
              1);
    EXPECT_NE(errors().find("FISSURE 1 : POINTE"), std::string::npos);
    double x = 0, y = 0;
    EXPECT_EQ(exit_status_of([&] { rechin(tip.arrays->vcorg.view(), 0.0, 0.0, 0.1, tip.ro.ids[1], tip.ro.ids[2], x, y); }),
              1);
    // A lip chain that ends inside the circle.
    FArray<double> xy = {0.0, 0.0, 0.1, 0.0, 0.2, 0.0, 5.0, 5.0, 6.0, 5.0, 7.0, 5.0, 8.0, 5.0};
    FArray<int32_t> pairs = {1, 2, 2, 3, 4, 5, 6, 7};
    int32_t inner = 0, outer = 0;
    EXPECT_EQ(exit_status_of([&] { rechex(xy.view(), pairs.view(), 1.0, 0.0, 0.0, 4, 1, 2, 1, inner, outer); }), 1);
    EXPECT_NE(errors().find("RECHEX : NOEUD 3 SANS ARETE DE BORD SUIVANTE"), std::string::npos);
}

TEST_F(IntegrationCircles, WalkStopsOnTheFirstNodeOutsideTheCircle) {
    // Along the lip: the tip 1, its mid-side node 2 (never tested), then
    // 3, 4, 5 at 0.6, 0.9 and 1.2.
    FArray<double> xy = {0.0, 0.0, -0.3, 0.0, -0.6, 0.0, -0.9, 0.0, -1.2, 0.0, 0.0, 5.0};
    FArray<int32_t> pairs = {1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 1};
    int32_t inner = 0, outer = 0;
    rechex(xy.view(), pairs.view(), 1.0, 0.0, 0.0, 6, 1, 2, 1, inner, outer);
    EXPECT_EQ(inner, 4);
    EXPECT_EQ(outer, 5);
    rechex(xy.view(), pairs.view(), 0.1, 0.0, 0.0, 6, 1, 2, 1, inner, outer);
    EXPECT_EQ(inner, 2);
    EXPECT_EQ(outer, 3);
}

} // namespace
} // namespace voran
