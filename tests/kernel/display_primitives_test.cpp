// Blank lines, placed texts, labelled reals, named values, multi-line texts,
// chapter and module titles, numbered headings, keyword echo and notation
// blocks on the listing and the screen.
#include "kernel/display.hpp"

#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "tests/kernel/display_fixture.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace voran {
namespace {

using Lines = std::vector<std::string>;
using testing::exit_status_of;

const std::string kBlank = "      "; // what wlig writes for a blank line

// The listing and the screen are captured separately. new_listing() returns what was added since
// its previous call, while screen_lines() keeps returning the whole screen, so screen expectations
// accumulate within a test.
class DisplayPrimitives : public testing::DisplayRun {};

TEST_F(DisplayPrimitives, BlankLinesGoToTheListingOnly) {
    lifit2("EN");
    // Zero and negative counts write nothing instead of failing.
    afflbl(0);
    afflbl(-2);
    EXPECT_TRUE(new_listing().empty());
    afflbl(3);
    EXPECT_EQ(new_listing(), Lines(3, kBlank));
    EXPECT_EQ(screen(), "");
    listing_on_screen();
    afflbl(3);
    EXPECT_EQ(screen_lines(), Lines(3, kBlank));
}

TEST_F(DisplayPrimitives, PlacedTextReadsOnlyTheFirstCharacterOfTheDestination) {
    lifit2("EN");
    // The third argument is a column counted from 1, and the text loses its outer blanks first:
    // column 5 gives four blanks, then the text.
    afchai("l+e", "  abc def  ", 5);
    // The letter x selects no output, so nothing is written. The next two calls each leave a blank
    // line on the screen: column 129 is past the 128-column line, and a text of blanks has nothing
    // to place.
    afchai("x", "abc", 1);
    afchai("e", "abc", 129);
    afchai("e", "   ", 3);
    // The line is cut at 128 columns: 99 blanks leave room for 29 of the 200 letters.
    afchai("l", std::string(200, 'y'), 100);
    EXPECT_EQ(new_listing(), (Lines{"    abc def", std::string(99, ' ') + std::string(29, 'y')}));
    EXPECT_EQ(screen_lines(), (Lines{kBlank, kBlank}));
}

TEST_F(DisplayPrimitives, LabelledRealSwitchesFormatByMagnitude) {
    lifit2("FR");
    // "Nombre de mots reels utilises" (29 characters), '.' up to column 38,
    // "=" in column 40.
    const std::string label = "Nombre de mots reels utilises ........ =";
    // The value takes 12 columns after the equals sign. Magnitudes from about 0.01 up to and
    // including 99 get five decimals, larger and smaller ones the exponent form. 1e-51 is shown as
    // zero but keeps its sign, and a three-digit exponent pushes out the letter E.
    struct Case {
        double value;
        const char *field;
    } cases[] = {
        {0.0, "         0.0"},
        {1e-51, "         0.0"},
        {-1e-51, "        -0.0"},
        {0.005, " 5.00000E-03"},
        {-0.005, "-5.00000E-03"},
        {1000.0, " 1.00000E+03"},
        {0.01, "     0.01000"}, // the double nearest 0.01 lies above the 4-byte bound
        {0.0099999, " 9.99990E-03"},
        {1.0, "     1.00000"},
        {99.0, "    99.00000"},
        {-99.0, "   -99.00000"},
        {99.000001, " 9.90000E+01"},
        {1e120, " 1.00000+120"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        afvalr("NBRMOTUTIL", c.value, 40, 1);
        EXPECT_EQ(new_listing(), Lines{label + c.field});
    }
    afvalr("NBRMOTUTIL", std::numeric_limits<double>::quiet_NaN(), 40, 1);
    const Lines nan = new_listing();
    ASSERT_EQ(nan.size(), 1u);
    // Index 40 is the first column after the equals sign; trimming leaves the position of NaN in
    // its field open.
    EXPECT_EQ(trim(nan[0].substr(40)), "NaN");
}

TEST_F(DisplayPrimitives, LabelledRealIsCutAtColumn128) {
    lifit2("FR");
    // The equals sign is counted from the start column: 70 + 55 - 1 = 124. Columns 125 to 128
    // remain for a 12-column value.
    afvalr("NBRMOTUTIL", 123456.0, 55, 70);
    const Lines lines = new_listing();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 128u);
    EXPECT_EQ(lines[0].substr(122), " = 1.2"); // " 1.23457E+05" cut after 4 columns
}

TEST_F(DisplayPrimitives, NamedValues) {
    lifit2("EN");
    // Destination 1 is the screen, 2 the listing and 3 both. A blank line precedes each value, and
    // the name loses its outer blanks.
    affipi("  NL  ", 25, 2);
    affipr("DET", -1.5, 1);
    affipi("N", -7, 3);
    EXPECT_EQ(new_listing(), (Lines{kBlank, " NL = 25", kBlank, " N = -7"}));
    EXPECT_EQ(screen_lines(), (Lines{kBlank, " DET = -0.15000E+01", kBlank, " N = -7"}));
}

TEST_F(DisplayPrimitives, NamedValueOnBothIsWrittenOnceWhenTheListingIsTheScreen) {
    lifit2("EN");
    listing_on_screen();
    affipr("X", 2.0, 3);
    EXPECT_EQ(screen_lines(), (Lines{kBlank, " X =  0.20000E+01"}));
}

TEST_F(DisplayPrimitives, MultiLineTextWithoutIndentation) {
    lifit2("EN");
    int32_t n = 2;
    // Column 4 gives three blanks; the last two arguments ask for one blank line before the text
    // and two after.
    afmult("DEFCONPRIP", n, 4, 1, 2);
    EXPECT_EQ(new_listing(), (Lines{kBlank, "   S1  : Value of the first principal stress",
                                    "   S2  : Value of the second principal stress   (S1 >S2)", kBlank, kBlank}));
    // On the screen the blank lines before and after still go to the listing.
    afmult("DEFCONPRIP", n, -6, 1, 1);
    // A negative column selects the screen and its absolute value is the column: -6 gives five
    // blanks.
    EXPECT_EQ(new_listing(), (Lines{kBlank, kBlank}));
    EXPECT_EQ(screen_lines(), (Lines{"     S1  : Value of the first principal stress",
                                     "     S2  : Value of the second principal stress   (S1 >S2)"}));
    // A count of zero is raised to one in the caller's variable, which is why the count has to be
    // a variable, and one line is printed.
    int32_t zero = 0;
    afmult("DEFCONPRIP", zero, 1, 0, 0);
    EXPECT_EQ(zero, 1);
    EXPECT_EQ(new_listing(), Lines{"S1  : Value of the first principal stress"});
}

TEST_F(DisplayPrimitives, MultiLineTextOfMoreThanTwentyLinesStops) {
    lifit2("EN");
    int32_t n = 21;
    // 21 is one more than the limit of 20, so the count is reported and the run stopped before a
    // line of the text appears.
    EXPECT_EQ(exit_status_of([&] { afmult("DEFCONPRIP", n, 1, 0, 0); }), 1);
    EXPECT_EQ(status(), " 9999\n");
    EXPECT_FALSE(results_kept());
    EXPECT_EQ(screen_lines(), (Lines{kBlank, kBlank, " NL = 21", " **** NL > NLM ****", kBlank,
                                     " STOP in AFMULT, IERRVQ = 9999", kBlank}));
    const Lines lines = listing();
    EXPECT_EQ(lines, (Lines{kBlank, kBlank, " NL = 21", " **** NL > NLM ****", kBlank,
                            " STOP in AFMULT, IERRVQ = 9999", kBlank}));
}

TEST_F(DisplayPrimitives, ChapterTitleUnderlinesOnlyTheText) {
    lifit2("EN");
    // The number is right-justified in two columns and followed by a bracket and a blank, so the
    // underline starts four columns after the start column: column 3 gives six blanks.
    aftich("GESTMEMOIR", 3, "=", 7);
    aftich("GESTMEMOIR", 1, "-", 12);
    EXPECT_EQ(new_listing(), (Lines{kBlank, kBlank, "   7) MEMORY MANAGEMENT", "      =================", kBlank,
                                    kBlank, "12) MEMORY MANAGEMENT", "    -----------------"}));
}

TEST_F(DisplayPrimitives, ModuleTitlePage) {
    lifit2("EN");
    const std::string text = "ANALYSIS OF A LINEAR ELASTICITY OR FLOW PROBLEM";
    // Here the last argument is the number of blanks before the title, not its column: 1 gives one
    // blank and 5 gives five. The lone 1 that opens the page is the Fortran carriage-control
    // character for a new page.
    aftimo("TITMODLINE", "LINE", 4, 1);
    const std::string title = " " + text + "  ( L I N E )";
    EXPECT_EQ(new_listing(),
              (Lines{"1", "", title, " " + std::string(title.size() - 1, '='), "", "", ""}));
    // Three letters, and more than four asked shows four.
    aftimo("TITMODLINE", "SOLV", 3, 1);
    aftimo("TITMODMODE", "MODE", 9, 5);
    const Lines lines = new_listing();
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[2], " " + text + "  ( S O L )");
    EXPECT_EQ(lines[9], "     EIGEN MODE ANALYSIS: EIGEN VALUES AND VECTORS  ( M O D E )");
    EXPECT_EQ(lines[10], "     " + std::string(lines[9].size() - 5, '='));
}

TEST_F(DisplayPrimitives, ModuleTitleShortensTheTextAndKeepsTheKeyword) {
    lifit2("EN");
    aftimo("TITMODLINE", "LINE", 4, 80);
    const Lines lines = new_listing();
    ASSERT_EQ(lines.size(), 7u);
    // 80 blanks and the 13 columns of the spaced keyword leave 128 - 93 = 35 for the text; the
    // underline covers 35 + 13 = 48.
    const std::string expected =
        std::string(80, ' ') + std::string("ANALYSIS OF A LINEAR ELASTICITY OR FLOW PROBLEM").substr(0, 35) +
        "  ( L I N E )";
    EXPECT_EQ(lines[2], expected);
    EXPECT_EQ(lines[2].size(), 128u);
    EXPECT_EQ(lines[3], std::string(80, ' ') + std::string(48, '='));
}

TEST_F(DisplayPrimitives, NumberedHeading) {
    lifit2("EN");
    afnume("GESTMEMOIR", 12, 5, 1, 2, 1, "-");
    EXPECT_EQ(new_listing(), (Lines{kBlank, "    MEMORY MANAGEMENT number 12", "    ---------------------------",
                                    kBlank, kBlank}));
    lifit2("FR");
    // A blank underline character suppresses the underline. The argument before it picks the
    // French wording: 1 gives "no", 0 gives "numero".
    afnume("GESTMEMOIR", 123456, 1, 0, 0, 1, " ");
    afnume("GESTMEMOIR", -3, 1, 0, 0, 0, "");
    EXPECT_EQ(new_listing(), (Lines{"GESTION DE LA MEMOIRE no 123456", "GESTION DE LA MEMOIRE numero -3"}));
    // On the screen no blank line is written at all.
    afnume("GESTMEMOIR", 3, -2, 2, 2, 1, "=");
    EXPECT_TRUE(new_listing().empty());
    EXPECT_EQ(screen_lines(), (Lines{" GESTION DE LA MEMOIRE no 3", " =========================="}));
}

TEST_F(DisplayPrimitives, KeywordEchoOnlyWhileTheListingIsAFile) {
    lifit2("EN");
    afmocl("COOR");
    // Trailing blanks of the keyword are dropped but a leading one stays, hence two blanks before
    // ELEM.
    afmocl(" ELEM   ");
    EXPECT_EQ(screen_lines(), (Lines{"          Reading keyword COOR", "          Reading keyword  ELEM"}));
    EXPECT_TRUE(new_listing().empty());
    listing_on_screen();
    afmocl("COND");
    EXPECT_EQ(screen_lines().size(), 2u);
}

TEST_F(DisplayPrimitives, NotationBlocks) {
    lifit2("EN");
    // Kind 99 gets the two principal stresses rather than an empty block; all three kinds share
    // the same four heading lines.
    struct Case {
        int32_t kind;
        std::vector<std::string> text;
    } cases[] = {
        {6, {"     N  : Direct stress (positive=tension)"}},
        {4,
         {"     N  : Direct stress (positive=tension)",
          "     T2 : Shear stress along axis 2 in the local axis system",
          "     T3 : Shear stress along axis 3 in the local axis system"}},
        {99,
         {"     S1  : Value of the first principal stress",
          "     S2  : Value of the second principal stress   (S1 >S2)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        afcopr(2, 6, c.kind);
        Lines expected{kBlank, " NOTATIONS:", " ----------", kBlank};
        expected.insert(expected.end(), c.text.begin(), c.text.end());
        EXPECT_EQ(new_listing(), expected);
    }
}

} // namespace
} // namespace voran
