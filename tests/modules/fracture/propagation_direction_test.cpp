// The deviation of the propagation direction: the maximum hoop stress
// against its closed form 2 atan((K_I - sqrt(K_I^2 + 8 K_II^2)) / (4 K_II)),
// the sampled methods against hand-worked grid values (the kinked-crack
// tables, the minimum of Sih's density at arccos(2/9) in pure mode II), the
// stress functions at hand-computed angles, the methods that give nothing,
// the stop on two zero factors and the side files of a verbose run.
#include "modules/fracture/mecr.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/run_files.hpp"
#include "records/kernel.hpp"
#include "tests/modules/module_run.hpp"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

class Direction : public testing::ModuleRun {
  protected:
    void SetUp() override {
        ModuleRun::SetUp();
        start();
    }
    double deviation(int32_t idev, double k1, double k2, int32_t mexe = 0) {
        prog1.idev() = idev;
        esexe.mexe = mexe;
        double teta = 99.0;
        caldir(k1, k2, 0.3, teta);
        return teta;
    }
    std::vector<std::string> lines(const std::string &name) const {
        std::istringstream in(read_file(name));
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

struct HoopCase {
    double k1, k2, expected;
};

TEST_F(Direction, MaximumHoopStressInClosedForm) {
    const HoopCase cases[] = {{1, 1, -53.130}, {0, 1, -70.529}, {1, -0.5, 40.208}, {2, 0.3, -16.366},
                              {0.5, -2, 65.835}, {3, 1e-2, -0.382}};
    for (const HoopCase &c : cases) {
        const double closed = 2 * std::atan((c.k1 - std::sqrt(c.k1 * c.k1 + 8 * c.k2 * c.k2)) / (4 * c.k2));
        const double teta = deviation(1, c.k1, c.k2);
        EXPECT_NEAR(teta, closed * 180 / M_PI, 1e-10) << c.k1 << " " << c.k2;
        EXPECT_NEAR(teta, c.expected, 5e-4) << c.k1 << " " << c.k2;
        EXPECT_DOUBLE_EQ(fact.word(1), c.k1);
        EXPECT_DOUBLE_EQ(fact.word(2), c.k2);
        EXPECT_DOUBLE_EQ(fact.word(3), 0.3);
    }
    // A mode II part of at most a thousandth of the factor turns nothing.
    EXPECT_EQ(deviation(1, 1, 0.0005), 0.0);
    EXPECT_EQ(deviation(4, -2, 0.0), 0.0);
}

// Pure mode II: 3 |K_II| / sqrt(9 K_II^2) rounds above 1 for about one K_II
// in ten; every method still turns the crack, the closed form by
// -+(pi/2 - arcsin(1/3)) = -+70.53 degrees (the sign opposite to K_II; the
// arc sine's slope near 1 turns a rounding of A into some 1e-6 degrees),
// the sampled ones to their grid angles.
TEST_F(Direction, PureModeTwoTurnsByTheClosedFormForEveryFactor) {
    const double closed = (std::asin(1.0 / 3.0) - M_PI / 2) * 180 / M_PI;
    int32_t rounded_above = 0;
    for (int32_t n = 1; n <= 400; ++n) {
        const double k2 = 50.0 + 0.37 * n;
        rounded_above += 3 * k2 / std::sqrt(9 * k2 * k2) > 1.0;
        for (const double sign : {1.0, -1.0}) {
            EXPECT_NEAR(deviation(1, 0.0, sign * k2), sign * closed, 1e-5) << sign * k2;
            EXPECT_NEAR(deviation(2, 0.0, sign * k2), sign * -80.0, 1e-9) << sign * k2;
            // The kinked-crack tables read K*_II < 0 at once for K_II < 0.
            EXPECT_EQ(deviation(3, 0.0, sign * k2), sign > 0 ? -75.0 : -5.0) << sign * k2;
            EXPECT_NEAR(deviation(4, 0.0, sign * k2), sign * -77.5, 1e-9) << sign * k2;
            EXPECT_NEAR(deviation(0, 0.0, sign * k2), sign * -77.5, 1e-9) << sign * k2;
        }
    }
    EXPECT_GT(rounded_above, 0);
}

struct SampledCase {
    int32_t idev;
    double k1, k2, expected;
};

TEST_F(Direction, SampledMethodsOnTheirGrids) {
    const SampledCase cases[] = {
        // Sih, pure mode II: S = 3c^2 - 4c/3 + 7/3 is smallest at c = 2/9
        // (77.16 degrees), whose nearest grid angle is 77.5.
        {4, 0, 1, -77.5},
        {4, 0, -1, 77.5},
        {0, 0, 1, -77.5},
        // Kinked crack: K*_II = xk22 first negative at 80 degrees (K_I = 0,
        // R < 1: 80 - 5); with K_I = K_II, xk21 + xk22 = -0.03 at 110 (R = 1:
        // 185 - 120); with K_I = 2, K_II = 0.3 only 180 degrees gives 0.
        {3, 0, 1, -75.0},
        {3, 1, 1, -65.0},
        {3, 2, 0.3, 0.0},
        // Stress ratio: the largest f past its smallest, 100 and 140 degrees.
        {2, 0, 1, -80.0},
        {2, 1, 1, -40.0},
        // No method.
        {-1, 1, 1, 0.0},
        {5, 1, 1, 0.0},
        {-3, 0, 1, 0.0},
    };
    for (const SampledCase &c : cases)
        EXPECT_DOUBLE_EQ(deviation(c.idev, c.k1, c.k2), c.expected) << c.idev << " " << c.k1 << " " << c.k2;
}

// Sih's direction for mixed modes: the first minimum of the strain energy
// density S(theta) = (kappa - c)(1 + c) K_I^2 + 2 s (2c - kappa + 1) K_I K_II
// + ((3c - 1)(1 + c) + (kappa + 1)(1 - c)) K_II^2 (kappa = 7/3) met from the
// crack's direction on the side opposite to K_II, found here on a scan of
// 0.01 degree: the method gives a sample of its 2.5 degree grid within one
// step of it, whatever |K_I / K_II|.  (Taking 180 degrees less the least
// sample over the other half turn gave -65 for K_I = K_II, where S is
// least at -46.06.)
TEST_F(Direction, SihsDirectionIsTheFirstMinimumOnTheSideOppositeToKII) {
    const double kappa = static_cast<double>(2.3333333f), kappa1 = static_cast<double>(3.3333333f);
    const double cases[][2] = {{1, 1}, {1, 0.5}, {0.5, 1}, {1, -1}, {2, 0.3}, {0.1, 1}, {3, -1}};
    for (const auto &k : cases) {
        const double k1 = k[0], k2 = k[1], side = k2 > 0 ? -1.0 : 1.0;
        auto density = [&](double deg) {
            const double t = deg * M_PI / 180, c = std::cos(t), sn = std::sin(t);
            return (kappa - c) * (1 + c) * k1 * k1 + 2 * sn * (2 * c - kappa + 1) * k1 * k2 +
                   ((3 * c - 1) * (1 + c) + kappa1 * (1 - c)) * k2 * k2;
        };
        double first = 0.0;
        for (int32_t n = 1; n < 18000; ++n) {
            const double a = side * 0.01 * n;
            if (density(a) <= density(a - side * 0.01) && density(a) <= density(a + side * 0.01)) {
                first = a;
                break;
            }
        }
        ASSERT_NE(first, 0.0) << k1 << " " << k2;
        const double teta = deviation(4, k1, k2);
        EXPECT_NEAR(teta, first, 2.5) << k1 << " " << k2;
        EXPECT_NEAR(teta / 2.5, std::round(teta / 2.5), 1e-9) << k1 << " " << k2;
        EXPECT_EQ(teta, deviation(0, k1, k2)) << k1 << " " << k2;
    }
}

TEST_F(Direction, StressFunctionsAtHandAngles) {
    fact.word(1) = 1.0, fact.word(2) = 0.0;
    // Mode I ahead of the tip: sxx = syy = K_I, txy = 0.
    EXPECT_NEAR(f(0.0), 4.0, 1e-14);
    EXPECT_NEAR(fs(0.0), static_cast<double>(0.4f) + 4 * static_cast<double>(0.1f), 1e-14);
    // At 90 degrees: sxx = K_I / (2 sqrt 2), syy = 3 sxx, txy = -sxx.
    EXPECT_NEAR(f(M_PI / 2), 1.6, 1e-14);
    const double kappa = static_cast<double>(2.3333333f);
    EXPECT_NEAR(fss(0.0), 2 * (kappa - 1), 1e-14);
    EXPECT_NEAR(fss(M_PI / 2), kappa, 1e-14);
    fact.word(1) = 0.0, fact.word(2) = 1.0;
    EXPECT_NEAR(f(0.0), 0.0, 1e-14);
    EXPECT_NEAR(fss(0.0), 4.0, 1e-14);
    EXPECT_NEAR(fss(M_PI / 2), -1 + static_cast<double>(3.3333333f), 1e-14);
    // f0 is f of the pure mode II whatever fact holds.
    fact.word(1) = 5.0, fact.word(2) = -3.0;
    EXPECT_NEAR(f0(0.0), 0.0, 1e-14);
    EXPECT_NEAR(f0(M_PI / 2), 1.6, 1e-14);
}

TEST_F(Direction, TwoZeroFactorsStop) {
    EXPECT_EQ(testing::exit_status_of([&] { deviation(1, 0.0, 0.0); }), 1);
    EXPECT_EQ(errors(), "STOP  FACTEURS NUL CALDIR\n");
    io_flush_all();
    EXPECT_NE(read_file("etude_calc.mesg").find("9999"), std::string::npos);
}

TEST_F(Direction, AVerboseRunWritesTheSampledCurves) {
    const char *names[] = {"NT.DATA", "BUI1.DATA", "BUI2.DATA", "BUI3.DATA", "SIH.DATA"};
    // The closed form alone, and a run of MEXE 2, write nothing.
    EXPECT_EQ(deviation(1, 0, 1, 3), deviation(1, 0, 1, 0));
    EXPECT_EQ(deviation(0, 0, 1, 2), -77.5);
    for (const char *n : names) EXPECT_FALSE(exists(n)) << n;

    EXPECT_EQ(deviation(0, 0, 1, 3), -77.5);
    const size_t counts[] = {72, 19, 19, 19, 72};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(lines(names[k]).size(), counts[k]) << names[k];
    // theta (radians) and the value: f = 0 and S = 4 at 0 in pure mode II,
    // K*_II = xk22 = -0.19 at 170 degrees.
    double theta = -1, v = -1;
    std::istringstream(lines("NT.DATA")[0]) >> theta >> v;
    EXPECT_EQ(theta, 0.0);
    EXPECT_NEAR(v, 0.0, 1e-14);
    // Sih's curve over the side opposite to K_II = 1.
    std::istringstream(lines("SIH.DATA")[71]) >> theta >> v;
    EXPECT_NEAR(theta, -71 * M_PI / 72, 1e-14);
    std::istringstream(lines("SIH.DATA")[0]) >> theta >> v;
    EXPECT_NEAR(v, 4.0, 1e-14);
    std::istringstream(lines("BUI3.DATA")[17]) >> theta >> v;
    EXPECT_NEAR(theta, 170 * M_PI / 180, 1e-14);
    EXPECT_NEAR(v, static_cast<double>(-0.19f), 1e-14);
}

TEST_F(Direction, ASideFileNamedLikeAnInputIsRefused) {
    note_run_input("SIH.DATA");
    write_file("SIH.DATA", "input\n");
    EXPECT_EQ(testing::exit_status_of([&] { deviation(4, 0, 1, 3); }), 1);
    io_flush_all();
    EXPECT_EQ(read_file("SIH.DATA"), "input\n");
    EXPECT_NE(read_file("etude_calc.mesg").find("1001"), std::string::npos);
}

} // namespace
} // namespace voran
