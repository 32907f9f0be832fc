/*
 * Checks what the display routines write, character by character, with the listing sent to a file
 * and the screen captured apart. The fixture opens run.list and points esexe.listing_unit at it
 * before a test starts. A test then picks the language with lifit2, calls the routine and reads
 * the file back through listing(). The file grows during a test, so a test with several calls
 * works on the accumulated lines. Columns count from 1, so an expected line for column c begins
 * with c - 1 blanks.
 */
#include "kernel/display.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/text.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "tests/support/sandbox.hpp"

#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

constexpr int32_t kListingUnit = 41;

// A final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b". An empty text gives no
// lines, so an empty result means that nothing was written.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The listing goes to a file of its own, apart from the screen.
class Display : public voran::testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        IoOpenSpec spec;
        spec.name = "run.list";
        spec.status = IoStatus::Replace;
        // A failed open ends SetUp here, before esexe.listing_unit is changed, and googletest then
        // skips the test body.
        ASSERT_EQ(io_open(kListingUnit, spec), IO_OK);
        esexe.listing_unit = kListingUnit;
    }
    std::vector<std::string> listing() {
        // The unit stays open during the test, so buffered records are flushed before the file is
        // read by name. Nothing is removed from the file, so a later call returns the earlier
        // lines again.
        io_flush(kListingUnit);
        return lines_of(read_file("run.list"));
    }
    // Adds entries to the vocabulary of the run.
    void add_entry(std::string key, const std::string &text) {
        // The same text fills both text arguments. oralph runs after each insertion, so the key
        // can be looked up as soon as this function returns.
        incvoc(fvoca.count, vocab.keys, vocab.texts, text, text, key, "FR");
        oralph();
    }
};

TEST_F(Display, TitleStyles) {
    lifit2("FR");
    struct Case {
        int32_t column;
        int32_t style;
        std::vector<std::string> lines;
    };
    const std::string title = "GESTION DE LA MEMOIRE";
    // The underline of style 4 is as long as the title, here 21 characters. The cut at column 128
    // keeps the decoration whole: at column 105 there are 104 blanks, "* * ", 16 characters of
    // title and " * *", which makes 104 + 4 + 16 + 4 = 128. Styles 0 and 6 give a line of six
    // blanks. At column 129 style 4 still writes two lines, one for the title and one for the
    // underline.
    const Case cases[] = {
        {11, 4, {std::string(10, ' ') + title, std::string(10, ' ') + std::string(21, '-')}},
        {1, 1, {title}},
        {3, 2, {"  * * " + title + " * *"}},
        {1, 3, {"*** " + title + " ***"}},
        {5, 5, {"    - " + title}},
        {1, 6, {"      "}},
        {1, 0, {"      "}},
        // The decorated title is cut so that it ends in column 128.
        {105, 2, {std::string(104, ' ') + "* * " + title.substr(0, 16) + " * *"}},
        {120, 4, {std::string(119, ' ') + title.substr(0, 9), std::string(119, ' ') + std::string(9, '-')}},
        // A column beyond the line leaves the title out.
        {129, 4, {"      ", "      "}},
    };
    // Number of lines checked so far. The listing accumulates over the cases, so each case
    // compares what follows this position, and a style 4 case moves it by two.
    std::size_t seen = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " at " + std::to_string(c.column));
        aftitr("GESTMEMOIR", c.column, c.style, "-");
        const auto lines = listing();
        // Fatal on purpose: the loop below indexes lines[seen + i] and needs the count to be
        // right.
        ASSERT_EQ(lines.size(), seen + c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(lines[seen + i], c.lines[i]);
        seen = lines.size();
    }
    EXPECT_EQ(screen(), "");
}

TEST_F(Display, TitleOnTheScreenForANegativeStyle) {
    lifit2("EN");
    // The sign selects the screen and the absolute value the decoration: -2 draws the stars of
    // style 2, -4 the underline of style 4.
    aftitr("GESTMEMOIR", 2, -2, "-");
    aftitr("GESTMEMOIR", 2, -4, "=");
    EXPECT_EQ(screen(), " * * MEMORY MANAGEMENT * *\n"
                        " MEMORY MANAGEMENT\n"
                        " =================\n");
    EXPECT_TRUE(listing().empty());
}

TEST_F(Display, LabelLayout) {
    lifit2("FR");
    add_entry("TESTPAREN1", "Pression effective)");
    add_entry("TESTUNIT12", "Longueur (abcdefghijklmnop)");
    add_entry("TESTONLYUN", "   (m)");
    struct Case {
        const char *key;
        int32_t width;
        int32_t column;
        std::string label;
    };
    // The width counts the closing " =". The text has 31 characters and "(TETA)" has 6, so text,
    // one blank, unit and " =" need 31 + 1 + 6 + 2 = 40 columns. Width 40 therefore keeps the unit
    // without dots, while 39 drops it and fills the gap with 5 dots. A negative width lays the
    // label out over the same number of columns with blanks in place of dots.
    const Case cases[] = {
        {"ANGLEOD1OX", 50, 1, "Angle de la direction 1 avec OX ..........(TETA) ="},
        {"ANGLEOD1OX", -50, 1, "Angle de la direction 1 avec OX           (TETA) ="},
        {"ANGLEOD1OX", 50, 4, "   Angle de la direction 1 avec OX ..........(TETA) ="},
        // No room for the unit part: it is left out.
        {"ANGLEOD1OX", 10, 1, "Angle de ="},
        {"ANGLEOD1OX", 39, 1, "Angle de la direction 1 avec OX ..... ="},
        {"ANGLEOD1OX", 40, 1, "Angle de la direction 1 avec OX (TETA) ="},
        // A ")" without "(" stays in the text.
        {"TESTPAREN1", 25, 1, "Pression effective) ... ="},
        // The unit part keeps its first 12 characters.
        {"TESTUNIT12", 30, 1, "Longueur .......(abcdefghijk ="},
        {"TESTONLYUN", 10, 1, " ....(m) ="},
        {"NOSUCHKEY1", 20, 1, std::string(18, 'X') + " ="},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.width));
        // The '?' filling shows that aftiva blanks the whole line, before and after the label, and
        // leaves nothing of the caller's content.
        std::string line(128, '?');
        int32_t last = 0;
        aftiva(c.key, c.width, c.column, line, last);
        EXPECT_EQ(line, fixed(c.label, 128));
        EXPECT_EQ(last, c.column + std::abs(c.width) - 1);
    }
}

TEST_F(Display, LabelIsCutAtTheEndOfTheCallersLine) {
    lifit2("FR");
    std::string line(20, '?');
    int32_t last = 0;
    // The label starts at column 11 and has 10 columns left. The returned position ignores the
    // cut: 11 + 50 - 1 = 60, beyond the 20 characters of the line.
    aftiva("ANGLEOD1OX", 50, 11, line, last);
    EXPECT_EQ(line, "          Angle de l");
    EXPECT_EQ(last, 60);
}

TEST_F(Display, LabelledIntegers) {
    lifit2("FR");
    afvali("NBRMOTUTIL", 1, 55, 16);
    afvali("NBRMOTDISP", 800000, 55, 16);
    // After the label come 12 columns for the value, right-justified. With width 55 at column 16
    // the "=" stands in column 70 and the value ends in column 82. The negative width gives blanks
    // instead of dots here too.
    afvali("NBRMOTDISP", -5, -40, 1);
    const auto lines = listing();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(15, ' ') + "Nombre de mots reels utilises " + std::string(23, '.') + " =" +
                            "           1");
    EXPECT_EQ(lines[1], std::string(15, ' ') + "Nombre de mots reels disponibles " + std::string(20, '.') + " =" +
                            "      800000");
    EXPECT_EQ(lines[2], "Nombre de mots reels disponibles" + std::string(7, ' ') + "=" + "          -5");
}

TEST_F(Display, LabelledIntegerIsCutAtColumn128) {
    lifit2("FR");
    // The label ends in column 70 + 55 - 1 = 124, so 4 of the 12 value columns remain: three
    // blanks and the first digit.
    afvali("NBRMOTUTIL", 123456789, 55, 70);
    const auto lines = listing();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 128u);
    EXPECT_EQ(lines[0].substr(69, 29), "Nombre de mots reels utilises");
    EXPECT_EQ(lines[0].substr(122), " =   1"); // the "=" in column 124, then 4 columns of the value
}

TEST_F(Display, IdentificationBox) {
    lifit2("EN");
    afcaf1("machine-42", "linux", "VORAN ", fixed("Version 6.3.x  rev.  033 (2024)", 32),
           fixed("2024-04-01 12:00:00", 30));
    const auto lines = listing();
    ASSERT_EQ(lines.size(), 10u);
    const std::string rule = std::string(70, ' ') + std::string(41, '-');
    // Six blanks, a label of 22 and " : " put the texts at column 32. A text field and the blanks
    // after it then fill up to column 70, for the system 31 + 8 + 31 = 70.
    const std::string pad(6, ' ');
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], rule);
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], rule);
    EXPECT_EQ(lines[4], pad + fixed("Machine", 22) + " : " + "machine-42");
    EXPECT_EQ(lines[5], pad + fixed("OS", 22) + " : " + "linux   " + std::string(31, ' ') + std::string(41, '-'));
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], pad + fixed("Program", 22) + " : " + "VORAN " + std::string(33, ' ') + std::string(41, '-'));
    EXPECT_EQ(lines[8], pad + fixed("Version", 22) + " : " + "Version 6.3.x  rev.  033 (2024) ");
    EXPECT_EQ(lines[9], pad + fixed("Date", 22) + " : " + fixed("2024-04-01 12:00:00", 30) + std::string(9, ' ') +
                            std::string(41, '-'));
    // The rules line up in columns 71 to 111 whatever the texts.
    for (std::size_t i : {1u, 3u, 5u, 7u, 9u}) EXPECT_EQ(lines[i].substr(70), std::string(41, '-')) << i;
}

TEST_F(Display, IdentificationBoxFrenchLabelsAndLongTexts) {
    lifit2("FR");
    // Texts are cut to their fields, 10 characters for the machine, 8 for the system and 6 for the
    // program, so the rules on the right stay in place.
    afcaf1("a-machine-name-too-long", "an-os-too-long", "VORAN-X", std::string(40, 'v'), std::string(40, 'd'));
    const auto lines = listing();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[4], "      " + fixed("Machine", 22) + " : a-machine-");
    EXPECT_EQ(lines[5].substr(0, 39), "      Systeme d'exploitation : an-os-to");
    EXPECT_EQ(lines[7].substr(0, 37), "      " + fixed("Programme", 22) + " : VORAN-");
    for (std::size_t i : {5u, 7u, 9u}) EXPECT_EQ(lines[i].substr(70), std::string(41, '-')) << i;
}

TEST_F(Display, TimeBox) {
    lifit2("EN");
    afcaf2(1, 2, 5.5f, 0, 59, 59.99f, 1.0f);
    // Each call writes six lines, so this box starts at lines[6]. 100 hours and 345 minutes
    // overflow two columns, and 100.00 seconds needs six where five are given. The ratio is
    // printed as passed and not computed from the times.
    afcaf2(100, 0, 100.0f, 12, 345, 0.0f, 0.5f);
    const auto lines = listing();
    ASSERT_EQ(lines.size(), 12u);
    const std::string rule = std::string(70, ' ') + std::string(41, '-');
    const std::string l1 = "      " + fixed("Computation time       (T CPU)", 38) + " : ";
    const std::string l2 = "      " + fixed("Total residence time   (T RES)", 38) + " : ";
    const std::string l3 = "      " + fixed("T CPU / T RES ratio", 38) + " : ";
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], rule);
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], l1 + " 1 h  2 mn  5.50 s     " + std::string(41, '-'));
    EXPECT_EQ(trim_right(lines[4]), l2 + " 0 h 59 mn 59.99 s");
    EXPECT_EQ(lines[5], l3 + "  1.0000" + std::string(15, ' ') + std::string(41, '-'));
    // Fields too small for their values fill with asterisks.
    EXPECT_EQ(lines[9], l1 + "** h  0 mn ***** s     " + std::string(41, '-'));
    EXPECT_EQ(trim_right(lines[10]), l2 + "12 h ** mn  0.00 s");
    EXPECT_EQ(lines[11], l3 + "  0.5000" + std::string(15, ' ') + std::string(41, '-'));
}

TEST_F(Display, MissingKeyGivesXs) {
    lifit2("FR");
    aftitr("NOSUCHKEY1", 1, 1, "-");
    const auto lines = listing();
    // The lookup's warning comes first, then the title of 128 'X'.
    ASSERT_GE(lines.size(), 2u);
    // Just the last line is compared, because the number of warning lines before it is not fixed
    // by this test.
    EXPECT_EQ(lines.back(), std::string(128, 'X'));
    EXPECT_NE(screen().find("*** VOCA , code "), std::string::npos);
}

} // namespace
} // namespace voran
