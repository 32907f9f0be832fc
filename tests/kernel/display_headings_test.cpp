// Stage headings: listing pages and screen lines of increments, load cases,
// sub-increments, time steps, harmonics, intermediate computations and
// adaptive steps.
#include "kernel/display.hpp"

#include "tests/kernel/display_fixture.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

using Lines = std::vector<std::string>;

// The display routines write six blanks for a blank line, but the page heading also holds truly
// empty lines. The comparisons are exact, so the two must not be swapped.
const std::string kBlank = "      ";
const std::string kRule = " " + std::string(110, '-');

// The listing page heading around `line`.
Lines page(const std::string &line) { return {kBlank, kBlank, kBlank, "1", kRule, "", line, "", kRule, ""}; }

class DisplayHeadings : public testing::DisplayRun {};

TEST_F(DisplayHeadings, IncrementOnTheListingOrTheScreen) {
    lifit2("EN");
    // The second argument is the starting column on the listing and the third the one on the
    // screen; 0 leaves that output out. Column 5 therefore gives four leading blanks. The screen
    // underline is as long as its title, 17 dashes for "Step number 12345".
    afincr(7, 5, 0);
    EXPECT_EQ(new_listing(), page("    L O A D   S T E P   N U M B E R  7"));
    EXPECT_TRUE(new_screen().empty());
    afincr(12345, 0, 1);
    EXPECT_TRUE(new_listing().empty());
    EXPECT_EQ(new_screen(), (Lines{kBlank, "Step number 12345", std::string(17, '-'), kBlank}));
}

TEST_F(DisplayHeadings, LoadCaseInFrenchOnBoth) {
    lifit2("FR");
    aficas(12, 1, 3);
    EXPECT_EQ(new_listing(), page("C A S   D E   C H A R G E M E N T    No  12"));
    EXPECT_EQ(new_screen(), (Lines{kBlank, "  Cas de chargement no 12", "  " + std::string(23, '-'), kBlank}));
}

TEST_F(DisplayHeadings, PageReachesTheScreenWhenTheListingIsTheScreen) {
    lifit2("EN");
    listing_on_screen();
    // The screen column is 0, yet the page appears there because the listing unit is now the
    // screen.
    aficas(3, 2, 0);
    EXPECT_EQ(new_screen(), page(" L O A D   C A S E   N U M B E R  3"));
}

TEST_F(DisplayHeadings, SubIncrementStartsNoPage) {
    lifit2("EN");
    afsinc(2, 11, 4);
    // A page heading would have a "1" line between two rules; here four blank lines lead to an
    // underlined title. The screen line has no underline.
    EXPECT_EQ(new_listing(), (Lines{kBlank, kBlank, kBlank, kBlank, std::string(10, ' ') + "SUB-STEPS number  2",
                                    std::string(10, ' ') + std::string(19, '-')}));
    EXPECT_EQ(new_screen(), Lines{"   Sub-steps number 2"});
}

// The time takes 15 characters in either form, so the text after it does not move. Zero, 1e9 and
// -0.01 print with three decimals; 0.005 and 2e9 fall outside that range and switch to an
// exponent. The sign plays no part in the choice.
TEST_F(DisplayHeadings, TimeStepFieldByMagnitude) {
    lifit2("EN");
    struct Case {
        double time;
        const char *field;
    } cases[] = {
        {0.0, "          0.000"},   {1e9, " 1000000000.000"}, {0.005, "    0.50000E-02"},
        {2e9, "    0.20000E+10"},   {-0.01, "         -0.010"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time);
        affpdt(4, c.time, 0, 1);
        EXPECT_EQ(new_screen(), Lines{std::string("Results at time") + c.field + "    (Time step number 4)"});
    }
    EXPECT_TRUE(new_listing().empty());
    lifit2("FR");
    affpdt(4, 1.5, 2, 0);
    EXPECT_EQ(new_listing(),
              page(" R E S U L T A T S   A   L ' I N S T A N T          1.500    (P A S   D E   T E M P S    No 4)"));
}

TEST_F(DisplayHeadings, TimeStepWithLengthOnTheScreen) {
    lifit2("EN");
    affpdtmp(5, 0.5, 1e6, 4);
    affpdtmp(5, 0.5, 999999.0, 4);
    // Column 0 prints nothing, so this call has no line in the expected screen.
    affpdtmp(5, 0.0, 0.005, 0);
    lifit2("FR");
    affpdtmp(123, 2.0, 1.0, 1);
    // The underline covers the title up to the step number, not the bracketed times: 16 letters
    // and blanks plus a 7-character number make 23 in English, 15 plus 7 make 22 in French. The
    // step length changes form at 1e6, while 999999 still prints with decimals.
    EXPECT_EQ(new_screen(),
              (Lines{"   Time step number      5        (t =       0.500 ; dt =  1.0000E+06)",
                     "   " + std::string(23, '-'),
                     "   Time step number      5        (t =       0.500 ; dt =  999999.000)",
                     "   " + std::string(23, '-'), "Pas de temps no    123        (t =       2.000 ; dt =       1.000)",
                     std::string(22, '-')}));
    EXPECT_TRUE(new_listing().empty());
}

TEST_F(DisplayHeadings, HarmonicForms) {
    lifit2("FR");
    // The last argument picks the form: 1 a plain line, 2 a page with the parity, 3 a page with
    // the angle, and 4 nothing on the listing.
    afharm(3, 1, 0.0, 6, 1);
    EXPECT_EQ(new_listing(), Lines{"     Calcul de l'harmonique no   3  (parite  1)"});
    afharm(3, 1, 0.0, 6, 4);
    EXPECT_TRUE(new_listing().empty());
    lifit2("EN");
    afharm(2, -1, 45.0, 1, 2);
    EXPECT_EQ(new_listing(), page("HARMONIC NUMBER   2       (PARITY -1)"));
    afharm(2, 0, 45.0, 1, 3);
    EXPECT_EQ(new_listing(), page("I N   P L A N E   R E S U L T S   Number   2       (ANGLE =  45.000)"));
    EXPECT_TRUE(new_screen().empty());
}

TEST_F(DisplayHeadings, IntermediateComputationAndAdaptiveStep) {
    lifit2("EN");
    // Here 1e6 still prints with decimals and 1000001 takes an exponent, unlike the step length of
    // affpdtmp, which already changes at 1e6. The same text goes to both outputs, but the two
    // blank lines go to the listing alone.
    afinte(1e6, 0.05, 6);
    const std::string inte = "     Intermediary calculation : DT = 1000000.000  TIME = 0.50000E-01";
    EXPECT_EQ(new_listing(), (Lines{kBlank, kBlank, inte}));
    afinte(1000001.0, 0.0, 1);
    EXPECT_EQ(new_listing(), (Lines{kBlank, kBlank, "Intermediary calculation : DT = 0.10000E+07  TIME =       0.000"}));
    // 0.1 in double precision lies below the 4-byte 0.1.
    afalph(0.1, 2.5, 1);
    const std::string alph = "Previous step = 0.10000E+00  Current step =       2.500";
    EXPECT_EQ(new_listing(), (Lines{kBlank, alph}));
    EXPECT_EQ(new_screen(), (Lines{inte, "Intermediary calculation : DT = 0.10000E+07  TIME =       0.000", alph}));
}

} // namespace
} // namespace voran
