// Method lines of the non-linear and porous-media modules, matrix block
// counts, restart-file lines and the input-reading lines on the screen.
#include "kernel/display.hpp"

#include "kernel/text.hpp"
#include "tests/kernel/display_fixture.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

using Lines = std::vector<std::string>;
using testing::exit_status_of;

const std::string kBlank = "      ";
std::string blanks(std::size_t n) { return std::string(n, ' '); }

class DisplayMethods : public testing::DisplayRun {};

// The code selects the title, the accelerator and the scheme line together. Codes 22 and 23 share
// the arc-length title of 30 and add an accelerator, 15 has none although 13 and 14 do, and 5 is
// the one case without a scheme line. Code 101 keeps the title of code 1 and changes the scheme.
TEST_F(DisplayMethods, NonLinearMethodLines) {
    lifit2("EN");
    const std::string explicit_scheme = "(explicit integration scheme)";
    struct Case {
        int32_t code;
        Lines lines; // after the blank line, from column 1
    } cases[] = {
        {1, {"INITIAL STRESS METHOD", explicit_scheme}},
        {2, {"TANGENT STIFFNESS METHOD", explicit_scheme}},
        {5, {"MIXED STIFFNESS METHOD"}},
        {7, {"MIXED STIFFNESS METHOD", explicit_scheme}},
        {13, {"INITIAL STRESS METHOD with convergence accelerator of type D-F-P", explicit_scheme}},
        {14, {"INITIAL STRESS METHOD with convergence accelerator of type B-F-G-S", explicit_scheme}},
        {15, {"INITIAL STRESS METHOD", explicit_scheme}},
        {22, {"ARC-LENGTH METHOD with convergence accelerator of type line search", explicit_scheme}},
        {23, {"ARC-LENGTH METHOD with convergence accelerator of type secant method", explicit_scheme}},
        {30, {"ARC-LENGTH METHOD", explicit_scheme}},
        {50, {"SECANT METHOD", explicit_scheme}},
        // The English text of the second scheme line is the vocabulary's own.
        {101, {"INITIAL STRESS METHOD", "(explicit integration scheme with sub-step)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // Column 11 puts ten blanks before both lines; the blank line above them is not shifted.
        afimet(c.code, 11);
        Lines expected{kBlank};
        for (const auto &l : c.lines) expected.push_back(blanks(10) + l);
        EXPECT_EQ(new_listing(), expected);
    }
    lifit2("FR");
    afimet(101, 1);
    EXPECT_EQ(new_listing(), (Lines{kBlank, "METHODE DES CONTRAINTES INITIALES", "(schema d'integration implicite)"}));
}

// Codes 31 and 49 lie between valid neighbours 30 and 50 and are reported against ITYP; 51, 100
// and 0 are reported against IMTH.
TEST_F(DisplayMethods, MethodCodesOutsideTheTablesStop) {
    lifit2("EN");
    struct Case {
        int32_t code;
        const char *table;
    } cases[] = {{31, "ITYP"}, {49, "ITYP"}, {51, "IMTH"}, {100, "IMTH"}, {0, "IMTH"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // A stop removes the results file and replaces the " 9999" status, so the run files are
        // rebuilt before each code. SetUp does not reset the count of lines already seen, which is
        // why the loop reads the full listing() and not new_listing().
        TearDown();
        SetUp();
        EXPECT_EQ(exit_status_of([&] { afimet(c.code, 11); }), 1);
        EXPECT_EQ(status(), "  801\n");
        EXPECT_FALSE(results_kept());
        std::string text;
        for (const auto &l : listing()) text += l + "\n";
        // The code must be checked before printing starts, so no part of a method title may reach
        // the listing.
        EXPECT_EQ(text.find("METHOD"), std::string::npos);
        EXPECT_NE(text.find(c.table), std::string::npos);
        EXPECT_NE(text.find("STOP in AFIMET, IERRVQ = 801"), std::string::npos);
    }
}

TEST_F(DisplayMethods, PorousMediaMethodLines) {
    lifit2("FR");
    // Codes 0 and 1 differ in the scheme line, and code 2 prints the title alone.
    afimetmp(0, 6);
    afimetmp(1, 6);
    afimetmp(2, 1);
    EXPECT_EQ(new_listing(), (Lines{kBlank, "     METHODE DES CONTRAINTES INITIALES",
                                    "     (schema d'integration semi-implicite a rigidite constante)", kBlank,
                                    "     METHODE DES CONTRAINTES INITIALES",
                                    "     (schema d'integration implicite a rigidite constante)", kBlank,
                                    "METHODE DES CONTRAINTES INITIALES"}));
    // 50 is the secant method for afimet but is not accepted here, and it ends with the same 801
    // status.
    EXPECT_EQ(exit_status_of([] { afimetmp(50, 1); }), 1);
    EXPECT_EQ(status(), "  801\n");
}

TEST_F(DisplayMethods, MatrixBlockCount) {
    lifit2("EN");
    // The last argument is a number of blanks, followed by the count right-aligned in five
    // characters: 15 + 5 puts the last digit of 1 and of 12 in column 20. One block takes the
    // singular, zero drops the word, and 100000 does not fit in five characters and prints as
    // asterisks.
    afblma("BLOCMTRSUP", 1, 15);
    afblma("BLOCMTRSUP", 12, 15);
    afblma("BLOCMTRSUP", 0, 0);
    afblma("BLOCMTRSUP", 100000, 2);
    const std::string label = "for the upper triangular matrix";
    EXPECT_EQ(new_listing(), (Lines{blanks(19) + "1 block " + label, blanks(18) + "12 blocks " + label,
                                    "    0 " + label, "  ***** blocks " + label}));
}

TEST_F(DisplayMethods, RestartFileLines) {
    lifit2("EN");
    affrst(fixed("run_a.rest", 256), 1);
    EXPECT_EQ(new_listing(), (Lines{kBlank, kBlank,
                                    blanks(20) + "*** STORAGE of the RESULTS of the LAST STEP for later RESTART ***",
                                    kBlank, "          File name : run_a.rest", kBlank}));
    // Leading blanks belong to the name and are kept, so 21 blanks follow the colon: one separator
    // and these 20. The padding up to 256 is not printed.
    const std::string name = fixed(blanks(20) + std::string(20, 'n'), 256);
    affrst(name, 3);
    Lines lines = new_listing();
    // An assertion that ends the test, because the lines below are read by index.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2], blanks(20) + "*** INITIALISING COMPUTATION by READING from REBOOT file ***");
    EXPECT_EQ(lines[4], "          File name :" + blanks(21) + std::string(20, 'n'));
    // Code 4 has no title: a blank line takes its place and the file name is still printed.
    affrst("x", 4);
    EXPECT_EQ(new_listing(), (Lines{kBlank, kBlank, kBlank, "          File name : x", kBlank}));
}

TEST_F(DisplayMethods, InputReadingLines) {
    lifit2("EN");
    // The second argument selects the start line, the end line or the bare name. The end line has
    // no blank line before it, and the blanks that pad the name are dropped.
    afflec("LEMPLI", 1);
    afflec("LEMPLI  ", 2);
    afflec("LEMPLI", 3);
    EXPECT_EQ(new_screen(), (Lines{kBlank, "          Starting to read in LEMPLI", "          End reading in LEMPLI",
                                   kBlank, "           LEMPLI"}));
    EXPECT_TRUE(new_listing().empty());
    // Once the listing itself is the screen, afflec prints nothing.
    listing_on_screen();
    afflec("LEMPNL", 1);
    EXPECT_TRUE(new_screen().empty());
}

} // namespace
} // namespace voran
