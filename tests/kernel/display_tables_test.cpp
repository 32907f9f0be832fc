// Table and group headings: nodal columns, face tables, element numbering,
// group banners, complementary results, shell captions, the contact-iteration
// frame and the reaction tables.
#include "kernel/display.hpp"

#include "kernel/text.hpp"
#include "tests/kernel/display_fixture.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

using Lines = std::vector<std::string>;
using testing::exit_status_of;

// Six blanks, as opposed to the empty lines that several headings write. The two compare unequal,
// so an expectation must use the one that the routine emits.
const std::string kBlank = "      ";
std::string blanks(std::size_t n) { return std::string(n, ' '); }

// Matches inside longer words count too, and the search moves on by one character, so overlapping
// matches are included.
std::size_t count_of(const std::string &text, const std::string &word) {
    std::size_t n = 0;
    for (auto p = text.find(word); p != std::string::npos; p = text.find(word, p + 1)) ++n;
    return n;
}

class DisplayTables : public testing::DisplayRun {};

TEST_F(DisplayTables, GradientAndVelocityColumns) {
    lifit2("EN");
    // The first argument is 1 for the gradient and 2 for the velocity, the second the dimension.
    // With two components three node groups share a line, with three components two. Other kinds
    // and dimension 1 print nothing.
    aftgrv(1, 2);
    Lines lines = new_listing();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[2].substr(0, 33), "   NODE          GX            GY");
    EXPECT_EQ(count_of(lines[2], "NODE"), 3u);
    // The English node word begins with a blank, which stays out of the underline.
    EXPECT_EQ(lines[3], "   ----" + blanks(34) + " ----" + blanks(34) + " ----");
    EXPECT_EQ(lines[4], "");
    aftgrv(2, 3);
    lines = new_listing();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(count_of(lines[2], "NODE"), 2u);
    EXPECT_EQ(count_of(lines[2], "VZ"), 2u);
    EXPECT_EQ(lines[3], "   ----" + blanks(56) + " ----");
    aftgrv(3, 2);
    aftgrv(1, 1);
    EXPECT_TRUE(new_listing().empty());
    lifit2("FR");
    aftgrv(1, 3);
    EXPECT_EQ(new_listing()[3], "  -----" + blanks(56) + "-----");
}

TEST_F(DisplayTables, StressColumns) {
    lifit2("EN");
    aftsig(1, 0);
    const Lines plane = new_listing();
    aftsig(3, 0);
    EXPECT_EQ(new_listing(), plane);
    ASSERT_EQ(plane.size(), 5u);
    EXPECT_EQ(plane[2], "   NODE         S1           S2      ANGLE OX-S1    SIGMA XX     SIGMA YY     SIGMA XY     SIGMA ZZ");
    // A second argument of 1 inserts the IPLAS column after the node, and layout 2 brings in a
    // SIGMA TT column.
    aftsig(2, 1);
    const Lines axi = new_listing();
    ASSERT_EQ(axi.size(), 5u);
    EXPECT_EQ(axi[2].substr(0, 20), "   NODE     IPLAS   ");
    EXPECT_NE(axi[2].find("SIGMA TT"), std::string::npos);
    // The first pair fixes the element type of the list, so the others can be bare braces. These
    // layouts print nothing, whatever the second argument.
    for (auto [layout, iplas] : {std::pair{4, 1}, {5, 0}, {0, 2}}) aftsig(layout, iplas);
    EXPECT_TRUE(new_listing().empty());
}

TEST_F(DisplayTables, ValueAndParameterColumns) {
    lifit2("EN");
    // The key supplies the word in the 14-column first field; the underline follows the word's 11
    // characters, not the field.
    aftftp("NUMERDUPAS");
    Lines lines = new_listing();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(count_of(lines[1], "VALUE"), 3u);
    EXPECT_EQ(lines[1].substr(0, 33), blanks(10) + fixed("STEP Number", 14) + "   VALUE ");
    EXPECT_EQ(lines[2].substr(0, 24), blanks(10) + "-----------   ");

    aftipa(7);
    lines = new_listing();
    EXPECT_EQ(lines, (Lines{"", "      NODE" + blanks(12) + "PARAMETERS VALUES     ", "      ----" + blanks(34), "",
                            ""}));
    aftipa(1);
    lines = new_listing();
    ASSERT_EQ(lines.size(), 5u);
    // The trailing blank in the search word keeps it from matching PARAMETERS, the heading used
    // for 7 values.
    EXPECT_EQ(count_of(lines[1], "PARAMETER "), 3u);
    aftipa(0);
    EXPECT_TRUE(new_listing().empty());

    aftifo();
    lines = new_listing();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], blanks(26) + "PARAMETER " + blanks(54) + "PARAMETER ");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "  NODE     1        2        3        4        5        6         NODE     1        2        3"
                        "        4        5        6        ");
    EXPECT_EQ(lines[3], "  ----" + blanks(59) + " ----");
}

TEST_F(DisplayTables, FaceTables) {
    lifit2("EN");
    aftifa();
    const std::string number = fixed("NUMBER", 8), numbering = "NUMBERING";
    EXPECT_EQ(new_listing(), (Lines{"", "", blanks(15) + "FACE NUMBERING", blanks(15) + std::string(14, '-'), "",
                                    "   " + number + blanks(9) + fixed(numbering, 12) + blanks(49) + number + blanks(9) +
                                        numbering,
                                    ""}));
    // Kinds 7 and 10 quote the dimension times the values, kind 2 the values alone, and kinds 1
    // and 21 no count. Kinds 11 and 100 print nothing.
    struct Case {
        int32_t kind, values, ndim;
        const char *text; // "" when nothing is printed
    } cases[] = {
        {7, 3, 2, "+ VALUE OF SURFACE LOADS (2 x 3 VALUES PER FACE) :"},
        {2, 4, 2, "+ VALUE OF NON UNIFORM PRESSURE (4 VALUES PER FACE) :"},
        {1, 4, 2, "+ VALUE OF UNIFORMLY DISTRIBUTED PRESSURE :"},
        {21, 1, 3, "+ FRESS SURFACE HEIGHT, FLUID VOLUMETRIC WEIGHT, VX, VY, VZ :"},
        {10, 12, 3, "+ VALUE OF CONFINEMENT FORCES (3 x 12 VALUES PER FACE) :"},
        {11, 1, 2, ""},
        {100, 1, 2, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        aftifr(c.kind, c.values, c.ndim);
        if (*c.text) EXPECT_EQ(new_listing(), (Lines{kBlank, kBlank, blanks(14) + c.text, kBlank}));
        else EXPECT_TRUE(new_listing().empty());
    }
}

TEST_F(DisplayTables, ElementNumbering) {
    lifit2("EN");
    // Phase 1 prints the title and phase 2 the column headings, which depend on the family:
    // NUMBERING appears once for family 2, three times for 3 and twice for 41. Phase 4 prints
    // nothing.
    aftinu(6, 1);
    const Lines title{kBlank, kBlank, kBlank, kBlank, "     NUMBERING ELEMENTS IN GROUP",
                      "     " + std::string(27, '-'), kBlank, kBlank};
    EXPECT_EQ(new_listing(), title);
    aftinu(2, 2);
    EXPECT_EQ(new_listing(), (Lines{"    NUMBER  " + blanks(10) + "NUMBERING   ", "    ------  ", ""}));
    aftinu(3, 2);
    Lines lines = new_listing();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(count_of(lines[0], "NUMBERING"), 3u);
    aftinu(41, 2);
    lines = new_listing();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(count_of(lines[0], "NUMBERING"), 2u);
    aftinu(6, 4);
    EXPECT_TRUE(new_listing().empty());
}

TEST_F(DisplayTables, ElementNumberingOfAnUnlistedFamilyStops) {
    lifit2("EN");
    // Phase 3 goes on from the title to the family's headings. Family 6 was accepted in phase 1,
    // which prints the title alone, but stops here once the eight title lines are out.
    EXPECT_EQ(exit_status_of([] { aftinu(6, 3); }), 1);
    EXPECT_EQ(listing().size(), 8u); // the title came first
    EXPECT_NE(errors().find("STOP Famille non encore geree dans AFTINU"), std::string::npos);
}

TEST_F(DisplayTables, GroupBanners) {
    lifit2("EN");
    const std::string rule = blanks(23) + std::string(84, '-');
    // Phase 1 takes the title from the first argument, phase 2 from the text key. Leading blanks
    // of the title stay and trailing ones go, so a title of 80 blanks leaves an empty line.
    afnomf(fixed("   title of group", 80), "", 0, 1);
    EXPECT_EQ(new_listing(), (Lines{"", "", "", rule, blanks(54) + "   title of group"}));
    afnomf(std::string(80, ' '), "", 0, 1);
    EXPECT_EQ(new_listing(), (Lines{"", "", "", rule, ""}));

    afnomf("", "TITREFAM01", 3, 2);
    const std::string title = "  (TWO-DIMENSIONAL MECHANICAL ELEMENTS)";
    Lines lines = new_listing();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "");
    // The closing bracket stands in column 105. 25 blanks and the 16 characters of the group
    // number fill 41 columns, and padding takes what the title leaves of the rest.
    EXPECT_EQ(lines[1], blanks(25) + "GROUP NUMBER : 3" + blanks(105 - 41 - title.size()) + title);
    EXPECT_EQ(lines[1].size(), 105u);
    EXPECT_EQ(lines[2], rule);
    // A long title is cut so that "  (" follows the group number at once.
    afnomf("", "TITMODCVCR", 12345678, 2);
    lines = new_listing();
    ASSERT_EQ(lines.size(), 3u);
    // The blanks and the group number take 25 + 23 columns, the opening 3 and the closing bracket
    // 1, which leaves 105 - 52 = 53 for the text.
    EXPECT_EQ(lines[1], blanks(25) + "GROUP NUMBER : 12345678  (" +
                            std::string("RESPONSE OF A VISCO-ELASTIC OR NON-LINEAR ELASTIC STRUCTURE SUBMITED TO A MOVING LOAD")
                                .substr(0, 53) +
                            ")");
    EXPECT_EQ(lines[1].size(), 105u);
    afnomf("x", "", 1, 3);
    EXPECT_TRUE(new_listing().empty());
}

TEST_F(DisplayTables, ElementCountAndModel) {
    lifit2("EN");
    // 55 is the place of the equals sign counted from column 11, so it stands in column 11 + 55 -
    // 1 = 65 on both lines. The last two arguments are the blank lines before and after.
    afnety(12, 10, 55, 11, 1, 2);
    const Lines lines = new_listing();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], blanks(10) + "Number of elements in group " + std::string(25, '.') + " =" + "          12");
    EXPECT_EQ(lines[2], blanks(10) + "Material model type " + std::string(27, '.') + "(IMOD) =" + "          10");
    EXPECT_EQ(lines[4], kBlank);
}

TEST_F(DisplayTables, ComplementaryResultsBanner) {
    lifit2("EN");
    // The banner is not a plain copy of the family argument: 438 is announced as 437, and family 4
    // with option 1 as multifibre beams.
    struct Case {
        int32_t family, option;
        std::string bracket;
    } cases[] = {
        {438, 0, "(FAMILY 437 : THREE-DIMENSIONAL FRICTION BEAM ELEMENTS)"},
        {7, 0, "(FAMILY 7 : TWO-DIMENSIONAL BAR ELEMENTS)"},
        {4, 1, "(FAMILY 4 : MULTIFIBRE BEAM ELEMENTS)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        afcomp(c.family, c.option, 2, 6);
        const std::string line = "     COMPLEMENTARY RESULTS FOR THE ELEMENT GROUP  2   " + c.bracket;
        EXPECT_EQ(new_listing(), (Lines{kBlank, kBlank, kBlank, kBlank, kBlank, line,
                                        "     " + std::string(line.size() - 5, '-'), kBlank}));
    }
}

TEST_F(DisplayTables, ShellFaceCaptions) {
    lifit2("EN");
    // The first two arguments are the columns of the upper and lower captions, the last two the
    // blank lines before and after.
    affsfi(10, 40, 1, 1);
    EXPECT_EQ(new_listing(), (Lines{kBlank, blanks(9) + "UPPER FACE" + blanks(20) + "LOWER FACE",
                                    blanks(9) + std::string(10, '-') + blanks(20) + std::string(10, '-'), kBlank}));
    // The lower caption blanks everything right of its column.
    affsfi(40, 10, 0, 0);
    EXPECT_EQ(new_listing(), (Lines{blanks(9) + "LOWER FACE", blanks(9) + std::string(10, '-')}));
}

TEST_F(DisplayTables, ContactIterationFrame) {
    lifit2("EN");
    afpir1();
    const Lines lines = new_listing();
    // Twelve lines of notations are followed by six of frame, each 117 columns wide: one blank and
    // a 116-column rule.
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[1], " NOTATIONS:");
    EXPECT_EQ(lines[4], " ITER   : Iteration number, according to type");
    EXPECT_EQ(lines[12], " " + std::string(116, '-'));
    EXPECT_EQ(lines[13], " |        ITER        |    RATIO1   |    RATIO2   |    RATIO3   |" + blanks(16) +
                             fixed("Integration points", 35) + "|");
    EXPECT_EQ(lines[14], " |" + blanks(20) + "|" + std::string(3, ' ') + blanks(10) + "|" + blanks(13) + "|" +
                             blanks(13) + "|" + std::string(52, '-'));
    // Index 64 is the bar that closes the third ratio. Four cells of 12 columns with their five
    // bars make 53, and 64 + 53 = 117.
    EXPECT_EQ(lines[15].substr(64), "| in CONTACT |  DEBONDED  |  SLIDING   |  SLIDING   |");
    EXPECT_EQ(lines[16].substr(64), "|" + blanks(12) + "|" + blanks(12) + "|   Tau > 0  |  Tau < 0   |");
    for (std::size_t i = 12; i < 18; ++i) EXPECT_EQ(lines[i].size(), 117u) << i;
}

TEST_F(DisplayTables, ReactionHeadings) {
    lifit2("EN");
    afreac(1);
    const Lines head{kBlank, kBlank, kBlank, kBlank};
    Lines expected = head;
    expected.insert(expected.end(),
                    {blanks(10) + "REACTION FORCES", blanks(10) + std::string(15, '-'), kBlank, "",
                     "  NODE     " + blanks(6) + fixed("PARAMETER NUMBER: VALUE OF REACTION FORCE", 64),
                     "  ----     ", ""});
    EXPECT_EQ(new_listing(), expected);
    afreac(2);
    Lines lines = new_listing();
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[8], " PARAMETER " + blanks(6) + blanks(9) + "R-" + blanks(15) + "R+" + blanks(15) + "R" + blanks(20));
    EXPECT_EQ(lines[9], " --------- ");
    // Kind 9 drops the title, its underline and the blank line after them, which leaves 11 - 3 = 8
    // lines. The headings are still written, as 81 and 11 blanks, the same widths as for kind 2.
    afreac(9);
    EXPECT_EQ(new_listing(), (Lines{kBlank, kBlank, kBlank, kBlank, "", blanks(81), blanks(11), ""}));
}

} // namespace
} // namespace voran
