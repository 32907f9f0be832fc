// The convergence test of the DTTH steps on hand-made vectors: the first
// iteration, the absolute floor, the relative test against the second
// iteration, and a large negative E (a diverging step) that must not pass.
#include "modules/dtth.hpp"

#include "tests/output/output_fixture.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

struct ConvergenceCase {
    const char *name;
    int32_t k;
    std::vector<double> increment, rhs;
    double e2_before, tol;
    bool converged;
    double e, e2_after;
};

class DtthConvergence : public testing::OutputSandbox, public ::testing::WithParamInterface<ConvergenceCase> {};

TEST_P(DtthConvergence, EnergyOfTheIncrement) {
    const ConvergenceCase &c = GetParam();
    std::vector<double> du = c.increment, r = c.rhs;
    double e2 = c.e2_before, e = -1.0;
    const bool converged = tstdtth(FView<double>(du.data(), int64_t(du.size())),
                                   FView<double>(r.data(), int64_t(r.size())), int32_t(du.size()), e2, c.tol, c.k, e);
    EXPECT_EQ(converged, c.converged);
    EXPECT_DOUBLE_EQ(e, c.e);
    EXPECT_DOUBLE_EQ(e2, c.e2_after);
}

INSTANTIATE_TEST_SUITE_P(
    Dtth, DtthConvergence,
    ::testing::Values(
        ConvergenceCase{"FirstIterationNeverConverges", 1, {1e-20}, {1e-20}, 0.0, 1e-6, false, 0.0, 0.0},
        ConvergenceCase{"SecondIterationOfALinearModel", 2, {1e-7, 0.0}, {1e-7, 5.0}, 0.0, 1e-6, true, 1e-14, 1e-14},
        ConvergenceCase{"SecondIterationKeepsE2", 2, {1.0, 1.0}, {2.0, 0.5}, 7.0, 1e-6, false, 2.5, 2.5},
        ConvergenceCase{"BelowTolTimesE2", 3, {1e-4}, {1e-3}, 1.0, 1e-6, true, 1e-7, 1.0},
        ConvergenceCase{"AboveTolTimesE2", 3, {1e-2}, {1e-3}, 1.0, 1e-6, false, 1e-5, 1.0},
        ConvergenceCase{"LargeNegativeEDoesNotConverge", 3, {-5.0}, {1.0}, 1.0, 1e-6, false, -5.0, 1.0}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran
