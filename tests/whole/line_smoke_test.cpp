// Module LINE on the smallest supported plane-strain model: two MBQ4 on a
// fixed base, two downward point loads at the top.
#include "study.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace voran::whole {
namespace {

TEST(LineRun, TwoQuadrilateralsOnAFixedBaseBalanceTheirLoads) {
    const Study study = run_voran(R"(EXEC
COOR
2 0
6 2
0 0  1 0  2 0
0 1  1 1  2 1
ELEM
2 0
2 1
1 5 9
1 2 5 4   2 3 6 5
MBQ4 MBQ4
1 1
four-node quadrilaterals
1 1 0.0 2.0E5 0.3
COND
2
NUL
1
1 3 1
1 1
0
CHAR
1
SOL
0
2
2 5 6
2
-10. -20.
0
LINE
1
0 0
STOP
)");
    EXPECT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    // Vertical reactions carry the 30 units of load, horizontal ones cancel.
    EXPECT_TRUE(std::regex_search(listing, std::regex(R"(\n      1 +\S+ +\S+ +0\.00000E\+00\n)"))) << listing;
    EXPECT_TRUE(std::regex_search(listing, std::regex(R"(\n      2 +\S+ +\S+ +3\.00000E\+01\n)"))) << listing;
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
