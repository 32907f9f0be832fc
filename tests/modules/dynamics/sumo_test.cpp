// The CQC correlation coefficient of module SUMO against hand values of
// rho = 8 sqrt(xi xj) (xi + r xj) r^1.5 / ((1 - r^2)^2 + 4 xi xj r (1 + r^2)
// + 4 (xi^2 + xj^2) r^2), r the ratio of the lower to the higher circular
// frequency (xi the damping of the higher mode), and its limits.
#include "modules/dynamics/sumo.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace voran {
namespace {

struct CorrelationCase {
    const char *name;
    double li, lj, xi, xj, rho, tolerance;
};

class CqcCorrelation : public ::testing::TestWithParam<CorrelationCase> {};

TEST_P(CqcCorrelation, KnownValues) {
    const CorrelationCase &c = GetParam();
    EXPECT_NEAR(cqc_correlation(c.li, c.lj, c.xi, c.xj), c.rho, c.tolerance);
    // The coefficient of a pair does not depend on the order of its modes
    // when they share their damping.
    if (c.xi == c.xj) {
        EXPECT_NEAR(cqc_correlation(c.lj, c.li, c.xj, c.xi), c.rho, c.tolerance);
    }
}

// r = 1/2, xi = xj = 0.05: 8 (0.05)(0.075)(0.353553) / (0.5625 + 0.00625 +
// 0.005) = 0.0184865.
INSTANTIATE_TEST_SUITE_P(
    Sumo, CqcCorrelation,
    ::testing::Values(CorrelationCase{"EqualModesUndamped", 4.0, 4.0, 0.0, 0.0, 1.0, 0.0},
                      CorrelationCase{"EqualModesEquallyDamped", 4.0, 4.0, 0.05, 0.05, 1.0, 1e-15},
                      CorrelationCase{"DistinctModesUndamped", 1.0, 4.0, 0.0, 0.0, 0.0, 0.0},
                      CorrelationCase{"OctaveApartFivePercent", 1.0, 4.0, 0.05, 0.05, 0.0184865, 1e-7},
                      CorrelationCase{"ChainModesFivePercent", 2.411105, 3.677565, 0.05, 0.05, 0.1817, 5e-5},
                      CorrelationCase{"TwoRigidBodyModes", 0.0, 0.0, 0.0, 0.0, 1.0, 0.0}),
    [](const auto &info) { return std::string(info.param.name); });

// Unequal damping: r multiplies the damping of the lower mode, whichever
// order the pair comes in.  r = 0.905, 5 % on the lower mode and 2 % on the
// higher: 8 (0.031623)(0.02 + 0.045250)(0.860940) / (0.032752 + 0.006585
// + 0.009501) = 0.290998; the damping ratios the other way round, 0.303708.
TEST(CqcCorrelation, UnequalDampingMultipliesTheLowerModesByTheRatio) {
    const double lower = 0.905 * 0.905, higher = 1.0;
    EXPECT_NEAR(cqc_correlation(lower, higher, 0.05, 0.02), 0.2909979, 1e-6);
    EXPECT_EQ(cqc_correlation(higher, lower, 0.02, 0.05), cqc_correlation(lower, higher, 0.05, 0.02));
    EXPECT_NEAR(cqc_correlation(lower, higher, 0.02, 0.05), 0.3037081, 1e-6);
    EXPECT_EQ(cqc_correlation(higher, lower, 0.05, 0.02), cqc_correlation(lower, higher, 0.02, 0.05));
}

} // namespace
} // namespace voran
