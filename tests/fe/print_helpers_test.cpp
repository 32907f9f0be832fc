// The modal and step print helpers, on the listing (the screen here).
#include "fe/print_helpers.hpp"

#include "fe_fixture.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::FeFixture;

// Splits a listing at its newlines. std::getline yields no extra entry for a trailing newline, so
// the sizes asserted below count printed lines, blank ones included.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        // blank lines compare as empty
        if (l.find_first_not_of(' ') == std::string::npos) l.clear();
        out.push_back(l);
    }
    return out;
}

class PrintHelpers : public FeFixture {};

TEST_F(PrintHelpers, StepValuesThreePairsALine) {
    std::vector<double> v = {1.5, -2.0, 0.25, 1e6};
    // Steps are numbered from 0, and three pairs fit on a line: values 0, 1 and 2 go to l[4] and
    // value 3 goes alone to l[5].
    imprva(4, FView<double>(v.data(), 4));
    const std::vector<std::string> l = lines_of(screen());
    ASSERT_EQ(l.size(), 7u) << screen(); // blank, titles, underlines, blank, 2 lines, blank
    EXPECT_NE(l[1].find("STEP Number"), std::string::npos);
    // I7, 6X, then 1P E12.5: one digit before the point, a leading blank.
    EXPECT_EQ(l[4], std::string(13, ' ') + "      0       1.50000E+00" + std::string(10, ' ') +
                        "      1      -2.00000E+00" + std::string(10, ' ') + "      2       2.50000E-01");
    EXPECT_EQ(l[5], std::string(13, ' ') + "      3       1.00000E+06");
    EXPECT_EQ(l[6], "");
}

TEST_F(PrintHelpers, NoStepValues) {
    imprva(0, FView<double>());
    const std::vector<std::string> l = lines_of(screen());
    // The same frame as with values, less the two value lines: 7 - 2 = 5.
    ASSERT_EQ(l.size(), 5u) << screen();
    EXPECT_EQ(l[3], "");
    EXPECT_EQ(l[4], "");
}

TEST_F(PrintHelpers, KeptModesAreListedAndTheFlagsComeBack) {
    // Positions count from 1, so the flags set at 2, 4 and 5 must be listed as modes 2, 4 and 5.
    std::vector<int32_t> flags = {0, 1, 0, 1, 1};
    imprkm(3, 5, FView<int32_t>(flags.data(), 5), 1, 3);
    // The caller's flags must be unchanged after the call, whatever the listing does with them.
    EXPECT_EQ(flags, (std::vector<int32_t>{0, 1, 0, 1, 1}));
    const std::vector<std::string> l = lines_of(screen());
    ASSERT_EQ(l.size(), 7u) << screen();
    EXPECT_EQ(l[0], "");
    EXPECT_NE(l[1].find("Number of computed eigen modes"), std::string::npos);
    EXPECT_EQ(l[1].substr(l[1].size() - 12), "           5");
    EXPECT_EQ(l[2].substr(l[2].size() - 12), "           3");
    EXPECT_NE(l[3].find("Number of corresponding modes"), std::string::npos);
    EXPECT_EQ(l[3].substr(l[3].size() - 9), "  2  4  5");
}

TEST_F(PrintHelpers, MoreThanTenModesContinueOnALineOf65Blanks) {
    // Each number takes three columns, so ten modes fill the last 30 characters of l[2]; modes 11
    // and 12 are left for the continuation line.
    std::vector<int32_t> flags(12, 1);
    imprkm(12, 12, FView<int32_t>(flags.data(), 12), 0, 0);
    EXPECT_EQ(flags, std::vector<int32_t>(12, 1));
    const std::vector<std::string> l = lines_of(screen());
    ASSERT_EQ(l.size(), 4u) << screen();
    EXPECT_EQ(l[2].substr(l[2].size() - 30), "  1  2  3  4  5  6  7  8  9 10");
    EXPECT_EQ(l[3], std::string(65, ' ') + " 11 12");
}

} // namespace
} // namespace voran
