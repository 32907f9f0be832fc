// The sub-step rule of module NAPP with scripted iteration counts: halving
// on failure (at most five times in a row), then lengths P dt / k bounded
// by the remaining time, and the completion of a step at large times.  The
// module run in-process gives the model's numbering back at its end.
#include "modules/groundwater/napp.hpp"

#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace voran {
namespace {

// One scripted sub-step: the failures before it converges in k iterations.
struct Attempt {
    int failures;
    int k;
};

// Runs a step of length dt from t0 through the scripted sub-steps and
// returns the lengths of the converged sub-steps.
std::vector<double> run_step(NappStepClock &clock, double dt, const std::vector<Attempt> &script) {
    std::vector<double> lengths;
    clock.begin_step(dt);
    for (size_t s = 0;; ++s) {
        EXPECT_LT(s, script.size()) << "the step should be complete";
        if (s >= script.size()) break;
        clock.begin_substep();
        for (int f = 0; f < script[s].failures; ++f) EXPECT_TRUE(clock.halve());
        lengths.push_back(clock.dt);
        if (clock.converged(script[s].k)) {
            EXPECT_EQ(s + 1, script.size()) << "complete before the script ends";
            break;
        }
    }
    return lengths;
}

struct ClockCase {
    const char *name;
    double dt;
    std::vector<Attempt> script;
    std::vector<double> lengths;
    int p; // P after the step
};

void PrintTo(const ClockCase &c, std::ostream *os) { *os << c.name; }

class NappSubSteps : public ::testing::TestWithParam<ClockCase> {};

TEST_P(NappSubSteps, LengthsFollowTheRule) {
    const ClockCase &c = GetParam();
    NappStepClock clock;
    clock.time = clock.step_end = 100.0;
    const std::vector<double> lengths = run_step(clock, c.dt, c.script);
    ASSERT_EQ(lengths.size(), c.lengths.size());
    for (size_t i = 0; i < lengths.size(); ++i) EXPECT_DOUBLE_EQ(lengths[i], c.lengths[i]) << i;
    EXPECT_EQ(clock.time, 100.0 + c.dt);
    EXPECT_EQ(clock.p, c.p);
}

INSTANTIATE_TEST_SUITE_P(
    Napp, NappSubSteps,
    ::testing::Values(
        // Converged at once: one sub-step, P untouched.
        ClockCase{"Whole", 8.0, {{0, 3}}, {8.0}, 0},
        // One halving: the second half has the last length and completes.
        ClockCase{"OneHalving", 8.0, {{1, 2}, {0, 3}}, {4.0, 4.0}, 2},
        // Three halvings: DT/8 twice, then P dt / k' = 4 x 1 / 2 = 2, then
        // 2 x 2 / 1 = 4 bounded by the 3 left.
        ClockCase{"ThreeHalvings", 8.0, {{3, 4}, {0, 2}, {0, 1}, {0, 5}}, {1.0, 1.0, 2.0, 4.0}, 1},
        // P dt / k = 5 x 2 / 1 larger than the 4 left: the remainder.
        ClockCase{"BoundedByTheRemainder", 8.0, {{2, 5}, {0, 1}, {0, 2}}, {2.0, 2.0, 4.0}, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NappSubSteps, SixthFailureInARowIsRefused) {
    NappStepClock clock;
    clock.begin_step(64.0);
    for (int h = 1; h <= 5; ++h) ASSERT_TRUE(clock.halve()) << h;
    EXPECT_DOUBLE_EQ(clock.dt, 2.0);
    EXPECT_FALSE(clock.halve());
    EXPECT_DOUBLE_EQ(clock.dt, 2.0);
}

TEST(NappSubSteps, FailuresOfDifferentSubStepsDoNotAccumulate) {
    NappStepClock clock;
    clock.begin_step(64.0);
    for (int h = 1; h <= 5; ++h) ASSERT_TRUE(clock.halve());
    ASSERT_FALSE(clock.converged(2));
    clock.begin_substep();
    for (int h = 1; h <= 5; ++h) EXPECT_TRUE(clock.halve()) << h;
}

// At t = 1e9 the sums of the sub-steps round apart from T: the step still
// completes, at T, and P = 0 never gives a sub-step of zero length.
TEST(NappSubSteps, RoundingRemainderAtLargeTimesIsAbsorbed) {
    NappStepClock clock;
    clock.time = clock.step_end = 1e9;
    for (int i = 0; i < 50; ++i) {
        clock.begin_step(0.3);
        clock.begin_substep();
        ASSERT_TRUE(clock.halve());
        int substeps = 0;
        bool complete = false;
        while (!complete && substeps < 10) {
            EXPECT_GT(clock.dt, 0.0);
            complete = clock.converged(1);
            clock.begin_substep();
            ++substeps;
        }
        ASSERT_TRUE(complete) << i;
        EXPECT_EQ(clock.time, clock.step_end);
    }
    NappStepClock fresh;
    fresh.time = 1e9;
    fresh.step_end = 1e9 + 1e-7; // a remainder the sums left, P still 0
    fresh.step = 1e-3;
    fresh.dt = 0.0;
    EXPECT_TRUE(fresh.converged(1));
}

// Two DBQ4 elements of the aquifer model, heads 5 held at x = 0.
constexpr const char *kStrip = "COOR\n1 0\n6 2\n0. 0.\n1. 0.\n2. 0.\n0. 1.\n1. 1.\n2. 1.\n"
                               "ELEM\n1 0\n2 1\n1 5 9\n1 2 5 4\n2 3 6 5\nDBQ4 DBQ4\n1 1\ngroup 1\n5 1\n"
                               "COND\n1\nIMP\n2\n2\n1 4\n1\n5. 5.\n0\n";

class NappModule : public testing::ModuleRun {};

TEST_F(NappModule, ModelNumberingIsGivenBackAndTheLayersStay) {
    start();
    std::vector<int32_t> before, after;
    int32_t neq_before = 0, neq_after = 0;
    double akx = 0.0;
    run_modules(std::string(kStrip) +
                    "NAPP\n0\n2\n2\n0. 0. 0.\n2\n0. 0. 3.\n1.E-4 2.E-4 0. 0.2\n3.E-4 4.E-4 0. 0.1\n"
                    "10 1.E-8\n1\n0.\nINI\n1\n1\n5.\n",
                [&](const std::string &keyword) {
                    std::vector<int32_t> &kneq = keyword == "COND" ? before : after;
                    if (keyword != "COND" && keyword != "NAPP") return;
                    kneq.clear();
                    for (int32_t d = 1; d <= codl.ndlt; ++d) kneq.push_back(model::kneq(d));
                    (keyword == "COND" ? neq_before : neq_after) = reso.neq;
                    akx = model::vprop(5);
                });
    EXPECT_EQ(before, (std::vector<int32_t>{-1, 1, 2, -2, 3, 4}));
    EXPECT_EQ(after, before);
    EXPECT_EQ(neq_after, neq_before);
    // Layer 2's properties stay in the group's real properties.
    EXPECT_EQ(akx, 3e-4);
    EXPECT_EQ(nappe.nl, 2);
    EXPECT_EQ(nappe.stride, 4);
}

} // namespace
} // namespace voran
