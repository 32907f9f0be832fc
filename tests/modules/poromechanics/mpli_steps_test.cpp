// The time loop of MPLI run in process on a two-element OBQ8 column (top
// drained and loaded, base fixed): how often the matrix is factorised, and
// the rebuild rule itself.
#include "kernel/startup.hpp"
#include "modules/poromechanics/mpli.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <string>

namespace voran {
namespace {

class MpliSteps : public testing::Sandbox {
  protected:
    // The column and an MPLI module of npas1 values, its table and options.
    int run(int npas1, const std::string &table, const std::string &options) {
        const std::string data = "EXEC\nCOOR\n1 0\n13 2\n"
                                 "0 0  0.1 0  0.1 0.1  0 0.1  0.05 0  0.1 0.05  0.05 0.1  0 0.05\n"
                                 "0.1 0.2  0 0.2  0.1 0.15  0.05 0.2  0 0.15\n"
                                 "ELEM\n1 0\n2 1\n1 9 17\n1 2 3 4 5 6 7 8\n4 3 9 10 7 11 12 13\nOBQ8 OBQ8\n1 1\n"
                                 "soil\n1 1 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 200. 1.E-4 20.\n"
                                 "COND\n1\nNUL\n1\n1 13 1\n1 0 0 1\n2\n3 1 2 5\n1 1 0 1\n2\n3 9 10 12\n1 0 1 1\n0\n"
                                 "CHAR\n1\nSOL\n0\n2\n3 9 10 12\n2\n-2000. -2000. -8000.\n0\n"
                                 "MPLI\n0\n" +
                                 std::to_string(npas1) + '\n' + table + '\n' + options + "STOP\n";
        write_file("s_m.data", data);
        return testing::exit_status_of([] { cmain_api("s", "m"); });
    }
};

// Lengths 0 | 0.1 0.1 0.1 | 0.5 0.5 | 0.1 | 5: interval 1, then the
// changes to 0.1, 0.5, 0.1 and 5 (one run per process: the model is read
// once per run).
struct FactorisationCase {
    const char *name, *options;
    int expected;
};

class MpliFactorisations : public MpliSteps, public ::testing::WithParamInterface<FactorisationCase> {};

TEST_P(MpliFactorisations, CountOverTheTimeTable) {
    const FactorisationCase &c = GetParam();
    ASSERT_EQ(run(9, "0 0 3*0.1 2*0.5 0.1 5", c.options), -1) << screen() << read_file("s_m.list");
    EXPECT_EQ(mpli_m::factorisations, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Mpli, MpliFactorisations,
                         ::testing::Values(FactorisationCase{"AtChangesOnly", "CFT\n0 8*1\n", 5},
                                           FactorisationCase{"EverySubStepUnderMet1", "CFT\n0 8*1\nMET\n1\n", 8},
                                           FactorisationCase{"ShortenedByNpa", "CFT\n0 8*1\nNPA\n4\n", 2}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MpliSteps, AdaptiveStepsRebuildAtEverySubStepOfIntervalOne) {
    // Interval 1 [0, 1] of sub-steps 0.25 (growth capped at 1: VARD tiny
    // keeps the length): four sub-steps, four factorisations; interval 2 of
    // the same lengths adds none.
    ASSERT_EQ(run(3, "0 1 2\nTEM", "CFT\n0 1 1\nCAL\n0.25 0.25 0 0 0\n"), -1) << screen() << read_file("s_m.list");
    EXPECT_EQ(mpli_m::factorisations, 4);
}

TEST(MpliRebuildRule, LengthChangesAgainstTheSmallerLength) {
    EXPECT_TRUE(mpli_rebuilds(1, 0.1, 0.1, 0));
    EXPECT_FALSE(mpli_rebuilds(2, 0.1, 0.1 * (1 + 1e-12), 0));
    EXPECT_TRUE(mpli_rebuilds(2, 0.1, 0.1 * (1 + 2e-10), 0));
    EXPECT_TRUE(mpli_rebuilds(2, 0.0, 0.0, 0)); // an undrained step always rebuilds
    EXPECT_TRUE(mpli_rebuilds(2, 0.1, 0.1, 1));
}

} // namespace
} // namespace voran
