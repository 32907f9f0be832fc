// The convergence test of the DTTH steps on hand-made vectors: the first
// iteration, the absolute floor, the relative test against the second
// iteration, and a large negative E (a diverging step) that must not pass.
// The nodal updates after a step against hand-computed values: the heat
// released under a two-interval law, the sulfate-reaction indicators of
// both kinds.
#include "modules/diffusion/dtth.hpp"

#include "records/model.hpp"
#include "records/modules.hpp"

#include "tests/output/output_fixture.hpp"

#include <cmath>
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

class DtthConvergenceLimit : public testing::OutputSandbox {};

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

// A step still not converged at its 50th iteration stops the run, naming
// the step and E; the 49th goes on.
TEST_F(DtthConvergenceLimit, FiftiethIterationStopsTheRun) {
    stop_unconverged_step(7, 49, 2.5e-3);
    EXPECT_THROW(stop_unconverged_step(7, 50, 2.5e-3), RunStop);
    io_flush(22);
    const std::string listing = read_file("s_m.list");
    EXPECT_NE(listing.find("DTTH: step 7 not converged after 50 iterations, E =  2.500000E-03"), std::string::npos)
        << listing;
}

// Nodes 1 to 6 with their own temperature, value and activity.
class DtthNodalUpdate : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_nnt_ = codl.nnt;
        saved_qab_ = qab;
        saved_cqab_ = cqab;
        codl.nnt = 6;
    }
    void TearDown() override {
        codl.nnt = saved_nnt_;
        qab = saved_qab_;
        cqab = saved_cqab_;
    }
    template <class T> static FView<T> view(std::vector<T> &v) { return FView<T>(v.data(), int64_t(v.size())); }

  private:
    int32_t saved_nnt_ = 0;
    Qab saved_qab_;
    Cqab saved_cqab_;
};

// The law: heat 0, 10, 20 at rates 5, 3, 1 (interval rates 4 and 2),
// EQ = 4000, offset 273.
TEST_F(DtthNodalUpdate, HydrationHeatGrowsByTheArrheniusFactorTimesTheIntervalRate) {
    qab.word(5) = 4000.0;
    qab.word(6) = 273.0;
    cqab.intervals = 2;
    const double points[] = {0.0, 10.0, 20.0}, rates[] = {5.0, 3.0, 1.0};
    for (int k = 0; k < 3; ++k) {
        qab.word(107 + k) = points[k];
        qab.word(207 + k) = rates[k];
    }
    const double dt = 0.5, a20 = std::exp(-4000.0 / 293.0), a50 = std::exp(-4000.0 / 323.0);
    std::vector<double> t = {20.0, 20.0, 50.0, 20.0, 20.0, 20.0};
    std::vector<double> q = {5.0, 10.0, 5.0, 25.0, -1.0, 7.0};
    std::vector<int32_t> active = {1, 1, 1, 1, 1, 0};
    chaexo(view(t), view(q), view(active), dt);
    EXPECT_DOUBLE_EQ(q[0], 5.0 + a20 * 4.0 * dt);
    // A value on the inner point takes the later interval.
    EXPECT_DOUBLE_EQ(q[1], 10.0 + a20 * 2.0 * dt);
    EXPECT_DOUBLE_EQ(q[2], 5.0 + a50 * 4.0 * dt);
    // Past the last point all the heat is out; below the first point the
    // first interval holds, whatever the node before.
    EXPECT_DOUBLE_EQ(q[3], 25.0);
    EXPECT_DOUBLE_EQ(q[4], -1.0 + a20 * 4.0 * dt);
    EXPECT_EQ(q[5], 0.0);
}

// E = 10, Ts = 40, K = 2.
TEST_F(DtthNodalUpdate, IndicatorOfKindOneGrowsAboveTheThresholdOnly) {
    const double dt = 0.25;
    std::vector<double> t = {60.0, 40.0, 30.0, 50.0, 60.0, 60.0};
    std::vector<double> rsi = {1.0, 1.0, 1.0, 0.0, 3.0, 3.0};
    std::vector<int32_t> active = {1, 1, 1, 1, 0, 1};
    defrsi1(view(t), view(rsi), view(active), dt, 10.0, 40.0, 2.0);
    EXPECT_DOUBLE_EQ(rsi[0], 1.0 + 2.0 * std::exp(-0.5) * dt);
    EXPECT_EQ(rsi[1], 1.0);
    EXPECT_EQ(rsi[2], 1.0);
    EXPECT_DOUBLE_EQ(rsi[3], 2.0 * std::exp(-1.0) * dt);
    EXPECT_EQ(rsi[4], 0.0);
    EXPECT_DOUBLE_EQ(rsi[5], 3.0 + 2.0 * std::exp(-0.5) * dt);
}

TEST_F(DtthNodalUpdate, IndicatorOfKindTwoCountsTheTimeAboveTheThreshold) {
    const double dt = 0.25, e = 10.0, ts = 40.0, k = 2.0;
    std::vector<double> t = {60.0, 40.0, 60.0, 60.0, 30.0, 50.0};
    std::vector<int32_t> active = {1, 1, 1, 0, 1, 1};
    // n = 1: the rate of kind 1 while above Ts, over several steps.
    std::vector<double> one = {0.0, 0.5, 0.0, 0.0, 0.0, 0.0}, two = one, texp(6, 0.0);
    for (int step = 0; step < 3; ++step) {
        defrsi1(view(t), view(one), view(active), dt, e, ts, k);
        defrsi2(view(t), view(two), view(texp), view(active), dt, e, ts, k, 1.0);
    }
    for (size_t i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(two[i], one[i]) << i;
    EXPECT_DOUBLE_EQ(texp[0], 3.0 * dt);
    // At Ts exactly neither the time nor the indicator grows.
    EXPECT_EQ(texp[1], 0.0);
    EXPECT_EQ(two[1], 0.5);
    EXPECT_EQ(texp[4], 0.0);
    // n = 2 from 1 unit of time above Ts: rsi += 2 K (1 + dt) exp(-E / 20) dt.
    std::vector<double> rsi = {0.0, 0.0, 0.0, 4.0, 0.0, 0.0}, time = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
    defrsi2(view(t), view(rsi), view(time), view(active), dt, e, ts, k, 2.0);
    EXPECT_DOUBLE_EQ(time[0], 1.0 + dt);
    EXPECT_DOUBLE_EQ(rsi[0], 2.0 * k * (1.0 + dt) * std::exp(-0.5) * dt);
    // An inactive node holds 0 and keeps its time.
    EXPECT_EQ(rsi[3], 0.0);
    EXPECT_EQ(time[3], 1.0);
}

} // namespace
} // namespace voran
