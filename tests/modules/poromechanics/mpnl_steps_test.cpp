// The time loop of MPNL run in process on a two-element OBQ8 column (top
// drained and loaded, base fixed): how often the matrix is factorised under
// each method code.
#include "kernel/startup.hpp"
#include "modules/poromechanics/mpnl.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <string>

namespace voran {
namespace {

struct FactorisationCase {
    const char *name;
    int imet1, expected;
};

class MpnlFactorisations : public testing::Sandbox, public ::testing::WithParamInterface<FactorisationCase> {};

// Lengths 0 | 0.1 0.1 0.1 | 0.5 0.5 | 0.1 | 5: interval 1, then the changes
// to 0.1, 0.5, 0.1 and 5 rebuild under IMET1 0 and 1; the other methods
// rebuild at every sub-step.
TEST_P(MpnlFactorisations, CountOverTheTimeTable) {
    const FactorisationCase &c = GetParam();
    const std::string data = "EXEC\nCOOR\n1 0\n13 2\n"
                             "0 0  0.1 0  0.1 0.1  0 0.1  0.05 0  0.1 0.05  0.05 0.1  0 0.05\n"
                             "0.1 0.2  0 0.2  0.1 0.15  0.05 0.2  0 0.15\n"
                             "ELEM\n1 0\n2 1\n1 9 17\n1 2 3 4 5 6 7 8\n4 3 9 10 7 11 12 13\nOBQ8 OBQ8\n1 1\n"
                             "soil\n1 1 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 200. 1.E-4 20.\n"
                             "COND\n1\nNUL\n1\n1 13 1\n1 0 0 1\n2\n3 1 2 5\n1 1 0 1\n2\n3 9 10 12\n1 0 1 1\n0\n"
                             "CHAR\n1\nSOL\n0\n2\n3 9 10 12\n2\n-2000. -2000. -8000.\n0\n"
                             "MPNL\n0\n10 1.E-6\n" +
                             std::to_string(c.imet1) + "\n9\n0 0 3*0.1 2*0.5 0.1 5\nCFT\n0 8*1\nSTOP\n";
    write_file("s_m.data", data);
    ASSERT_EQ(testing::exit_status_of([] { cmain_api("s", "m"); }), -1) << screen() << read_file("s_m.list");
    EXPECT_EQ(mpnl_m::factorisations, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Mpnl, MpnlFactorisations,
                         ::testing::Values(FactorisationCase{"ThetaTwoThirds", 0, 5},
                                           FactorisationCase{"FixedPoint", 1, 5},
                                           FactorisationCase{"FixedPointEveryStep", 2, 8},
                                           FactorisationCase{"Newton", 3, 8}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran
