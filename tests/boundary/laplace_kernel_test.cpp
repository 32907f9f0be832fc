// Kernel type 21, steady diffusion in the plane, against its closed forms:
// potential -F ln r / (2 pi k), flux -F dr/dn / (2 pi r), free term
// theta / (2 pi).
#include "tests/boundary/kernel_fixture.hpp"

#include <cmath>

namespace voran {
namespace {

using testing::kPi;

class LaplaceKernel : public testing::KernelSandbox {
  protected:
    void SetUp() override {
        KernelSandbox::SetUp();
        group(21);
        vprop(1) = 2.0; // k
    }
};

TEST_F(LaplaceKernel, PotentialAndFluxAtDistanceE) {
    const double e = std::exp(1.0);
    force(1) = 1.0;
    point(1, 0.0, 0.0);
    field(e, 0.0);
    normal(1.0, 0.0);
    const struct {
        int32_t is;
        double potential, flux;
    } cases[] = {{1, -1.0 / (4.0 * kPi), -1.0 / (2.0 * kPi * e)},
                 {2, -1.0 / (4.0 * kPi), -1.0 / (2.0 * kPi * e)},
                 {3, -1.0 / (4.0 * kPi), -1.0 / (2.0 * kPi)},
                 {0, 0.0, 0.0},
                 {-1, 0.0, 0.0}};
    for (const auto &c : cases) {
        is(1) = c.is;
        call(2, 1, 1, 1);
        EXPECT_NEAR(out(1), c.potential, 1e-15) << c.is;
        EXPECT_NEAR(out(1), c.is > 0 ? -0.0795775 : 0.0, 5e-8);
        call(1, 1, 1, 1);
        EXPECT_NEAR(out(1), c.flux, 1e-15) << c.is;
    }
    // The flux takes the normal as given.
    is(1) = 1;
    normal(2.0, 0.0);
    call(1, 1, 1, 1);
    EXPECT_NEAR(out(1), -2.0 / (2.0 * kPi * e), 1e-15);
}

TEST_F(LaplaceKernel, SingularPointsAddWithTheirOwnParts) {
    point(1, 0.0, 0.0);
    point(2, 1.0, 0.0);
    point(3, 0.0, 2.0);
    field(0.5, 1.5);
    const double r1 = std::hypot(0.5, 1.5), r2 = std::hypot(-0.5, 1.5);
    force(1) = 1.0, force(2) = -1.0, force(3) = 4.0;
    is(1) = 1, is(2) = 1;
    call(2, 2, 1, 1);
    EXPECT_NEAR(out(1), -(std::log(r1) - std::log(r2)) / (2.0 * kPi * 2.0), 1e-15);
    is(2) = 0, is(3) = 3;
    call(2, 3, 1, 1);
    EXPECT_NEAR(out(1), -std::log(r1) / (4.0 * kPi) - 4.0 / (4.0 * kPi), 1e-15);
}

// A model of two unknowns per node: the kernel still reads one strength per
// point, the second point's at slot 2.
TEST_F(LaplaceKernel, TheSecondPointReadsItsOwnStrengthWhateverNdln) {
    codl.ndln = 2;
    point(1, 0.0, 0.0);
    point(2, 3.0, 0.0);
    field(1.0, 1.0);
    force(1) = 3.0, force(2) = -5.0, force(3) = 100.0, force(4) = 100.0;
    call(2, 2, 1, 1);
    const double expected = -(3.0 * std::log(std::sqrt(2.0)) - 5.0 * std::log(std::sqrt(5.0))) / (2.0 * kPi * 2.0);
    EXPECT_NEAR(out(1), expected, 1e-15);
    normal(0.0, 1.0);
    call(1, 2, 1, 1);
    EXPECT_NEAR(out(1), -(3.0 * 1.0 / 2.0 - 5.0 * 1.0 / 5.0) / (2.0 * kPi), 1e-15);
}

// Around the unit circle, outward normal: c + the integral of the flux = 0
// for a point inside (c = 1).
TEST_F(LaplaceKernel, TheFluxOfAnInteriorPointIntegratesToMinusOne) {
    force(1) = 1.0;
    point(1, 0.5, 0.0);
    const int n = 2000;
    double sum = 0.0;
    for (int m = 0; m < n; ++m) {
        const double t = 2.0 * kPi * m / n;
        field(std::cos(t), std::sin(t));
        normal(std::cos(t), std::sin(t));
        call(1, 1, 1, 1);
        sum += out(1) * 2.0 * kPi / n;
    }
    EXPECT_NEAR(sum, -1.0, 1e-6);
}

TEST_F(LaplaceKernel, FreeTermOfASector) {
    force(1) = 2.0;
    const struct {
        double a1, a2, b1, b2, c;
    } cases[] = {{1, 0, 0, 1, 0.25}, {1, 0, -1, 0, 0.5}, {0, 3, 0, -2, 0.5}, {1, 0, 1, 1, 0.125}};
    for (const auto &c : cases) {
        vn(1) = c.a1, vn(2) = c.a2, vn(3) = c.b1, vn(4) = c.b2;
        call(3, 1, 1, 1);
        EXPECT_NEAR(out(1), 2.0 * c.c, 1e-15) << c.a1 << c.a2 << c.b1 << c.b2;
    }
}

// A degenerate corner, a and b along one direction: its angle is 0, also
// when the cosine of the half angle rounds above 1 (it did for this
// direction, and the free term was not a number).
TEST_F(LaplaceKernel, FreeTermOfADegenerateSector) {
    force(1) = 2.0;
    for (const double s : {1.0, 3.0}) {
        vn(1) = 0.6715302078397394, vn(2) = -0.13446586418989326;
        vn(3) = s * vn(1), vn(4) = s * vn(2);
        call(3, 1, 1, 1);
        EXPECT_EQ(out(1), 0.0) << s;
    }
}

TEST_F(LaplaceKernel, OnlyThePlaneProblemsAreProvided) {
    for (int32_t inat : {2, 4, 0}) {
        group(21, inat);
        for (int32_t ical : {1, 2, 3}) {
            const Stop s = stop_of([&] { call(ical, 1, 1, 1); });
            expect_stop(s);
            EXPECT_EQ(s.errors, "STOP  VALEUR DE INAT NON PREVUE (NOYA)\n") << inat << " " << ical;
            EXPECT_EQ(s.listing, "");
        }
    }
}

TEST_F(LaplaceKernel, UnknownPartsStop) {
    point(1, 0.0, 0.0);
    field(1.0, 2.0);
    normal(1.0, 0.0);
    for (int32_t part : {-2, 4}) {
        is(1) = part;
        for (int32_t ical : {2, 1}) {
            const Stop s = stop_of([&] { call(ical, 1, 1, 1); });
            expect_stop(s);
            EXPECT_EQ(s.errors, ical == 2 ? "STOP VALEUR DE IS NON CONNUE (DEPY21)\n"
                                          : "STOP VALEUR DE IS NON CONNUE (CONY21)\n");
        }
    }
}

} // namespace
} // namespace voran
