// Eigenmode and buckling pages, mode summaries and eigenvalue messages.
#include "kernel/display.hpp"

#include "tests/kernel/display_fixture.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

using Lines = std::vector<std::string>;

const std::string kBlank = "      ";
const std::string kRule = " " + std::string(110, '-');
std::string blanks(std::size_t n) { return std::string(n, ' '); }
// A page is compared as ten whole lines, so one extra or missing blank line in a heading fails the
// test.
Lines page(const std::string &line) { return {kBlank, kBlank, kBlank, "1", kRule, "", line, "", kRule, ""}; }

class DisplayModes : public testing::DisplayRun {};

// The decimal form covers magnitudes such as 0.01, 0.5 and 99999; 0.005 and 150000 take an
// exponent. Zero takes one too, unlike the time fields of the headings, which print it as 0.000.
// The load factor has one decimal more than the spectrum value, hence 12 characters against 11.
TEST_F(DisplayModes, ValueFormatByMagnitude) {
    lifit2("EN");
    struct Case {
        double value;
        const char *field11; // after "Eigen value =" in afmode
        const char *field12; // after "Load factor =" in afflam
    } cases[] = {
        {0.5, "     0.5000", "     0.50000"},
        {99999.0, " 99999.0000", " 99999.00000"},
        {0.005, " 5.0000E-03", " 5.00000E-03"},
        {150000.0, " 1.5000E+05", " 1.50000E+05"},
        {0.0, " 0.0000E+00", " 0.00000E+00"},
        {-0.01, "    -0.0100", "    -0.01000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        afflam(3, c.value, 21);
        EXPECT_EQ(new_listing(), page(blanks(20) + "BUCKLING MODE number  3" + blanks(26) + "Load factor =" +
                                      c.field12));
        afspec(3, c.value, 1, 0);
        EXPECT_EQ(new_listing(), Lines{"EIGEN MODE number  3 SPECTRUM Value =" + std::string(c.field11)});
    }
}

TEST_F(DisplayModes, EigenmodePage) {
    lifit2("FR");
    // The value starts in column 30, the angular frequency in 61 and the frequency in 88.
    afmode(2, 1234.5, 35.13, 5.59, 6);
    EXPECT_EQ(new_listing(), page("     MODE PROPRE No  2" + blanks(7) + "Valeur propre =  1234.5000" + blanks(5) +
                                  "Pulsation =    35.1300" + blanks(5) + "Frequence =     5.5900"));
    // The English angular frequency runs past column 88: the frequency follows
    // it instead of overwriting its last digits; a long title keeps its number.
    lifit2("EN");
    // The title ends in column 34, past the usual start of the value, so the value follows after
    // one blank at column 36. The English angular frequency fills columns 61 to 90 and pushes the
    // frequency to 92.
    afmode(12345, 1234.5, 35.13, 5.59, 11);
    EXPECT_EQ(new_listing(), page(blanks(10) + "EIGEN MODE number  12345 Eigen value =  1234.5000" + blanks(1) +
                                  "Angular frequency =    35.1300 Frequency =     5.5900"));
    EXPECT_TRUE(new_screen().empty());
}

TEST_F(DisplayModes, ParticipationAndSpectrumLines) {
    lifit2("EN");
    affpmo(4, 2, 0.25, 16);
    EXPECT_EQ(new_listing(),
              Lines{blanks(15) + "EIGEN MODE number  4 LOAD Component 2" + blanks(14) +
                    "MODAL PARTICIPATION Factor =      0.2500"});
    lifit2("FR");
    // Listing column 0 and screen column 4: the line goes to the screen after three blanks. In
    // both languages the spectrum label starts 21 characters after the start of the title.
    afspec(4, 1.5, 0, 4);
    EXPECT_TRUE(new_listing().empty());
    EXPECT_EQ(new_screen(), Lines{"   MODE PROPRE No  4" + blanks(4) + "Valeur du SPECTRE =     1.5000"});
}

// Blanks after the parenthesis keep the colon in place for numbers of one to three digits; 1234
// moves it one column to the right instead of losing the parenthesis. The last argument chooses
// the label: 1 the eigenvalue, 2 the load factor, 0 none, which leaves a single blank before the
// bracket.
TEST_F(DisplayModes, EigenvalueMessageKeepsTheClosingParenthesis) {
    lifit2("EN");
    afvalp(1, 2.5, 11, 1);
    afvalp(123, 2.5, 11, 2);
    afvalp(1234, 2.5, 11, 1);
    afvalp(5, 1e6, 1, 0);
    EXPECT_EQ(new_screen(), (Lines{blanks(10) + "Eigen value (Mode number 1)   :      2.50000",
                                   blanks(10) + "Load factor (Mode number 123) :      2.50000",
                                   blanks(10) + "Eigen value (Mode number 1234) :      2.50000",
                                   " (Mode number 5)   :  1.00000E+06"}));
    EXPECT_TRUE(new_listing().empty());
}

} // namespace
} // namespace voran
