/*
 * Checks the version text, the version date and the banners built from them, down to the column.
 * The routines share global records: vrsvor fills nompr in two steps, lifit2 chooses the language
 * of the month names, and the banner routines print what these records hold at that moment. The
 * tests therefore set language, version and date before printing, then split the captured screen
 * into lines and compare them by index. A line added to or removed from a banner shifts every
 * later index.
 */
#include "kernel/version.hpp"

#include "kernel/config.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "tests/support/sandbox.hpp"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

using Version = voran::testing::Sandbox;

// Empty lines in the text are kept, but a final LF does not add another one, so the sizes compared
// below are the numbers of lines printed.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

using testing::exit_status_of;

TEST(VersionText, VrsgenByType) {
    struct Case {
        const char *version;
        const char *type;
        const char *text;
    };
    // Each result is 32 characters long, padded or cut. The prefix with "rev." takes 21 and leaves
    // 11 for the number, so the long one ends at "A"; the prefix with "R/" takes 17 and leaves 15,
    // up to "E".
    const Case cases[] = {
        {"033 (2024)", "VT", "Version 6.3.x  rev.  033 (2024) "},
        {"STANDARD", "VS", "Version 6.3.x  rev.  STANDARD   "},
        {"033 (2024)", "  ", "Version 6.3.x R/ 033 (2024)     "},
        {"0123456789ABCDEFGH", "XX", "Version 6.3.x R/ 0123456789ABCDE"},
        {"0123456789ABCDEFGH", "VT", "Version 6.3.x  rev.  0123456789A"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        vrsgen(fixed(c.version, 32), c.type);
        EXPECT_EQ(nompr.version(), c.text);
    }
}

TEST_F(Version, VrsvorFillsTheRecordInTwoSteps) {
    lifit2("FR");
    vrsvor(1, fixed("033 (2024)", 32), "VT");
    EXPECT_EQ(nompr.text, "VORAN Version 6.3.x  rev.  033 (2024) " + std::string(8, ' '));
    // Step 2 writes only the date. The question marks show that it does not use its version and
    // type arguments.
    vrsvor(2, std::string(32, '?'), "??");
    EXPECT_EQ(nompr.text, "VORAN Version 6.3.x  rev.  033 (2024) AVRIL 24");
    // Any other step number would show here: step 3 changes nothing, although its version differs.
    vrsvor(3, fixed("034 (2019)", 32), "VT");
    EXPECT_EQ(nompr.text, "VORAN Version 6.3.x  rev.  033 (2024) AVRIL 24");

    // Running step 2 again rewrites the date in the language now set.
    lifit2("EN");
    vrsvor(2, "", "");
    EXPECT_EQ(nompr.date(), "APRIL 24");
}

TEST_F(Version, CalendBothDirections) {
    struct Case {
        const char *language;
        int32_t direction;
        int32_t month_in;
        int32_t year_in;
        const char *date_in;
        int32_t month;
        int32_t year;
        const char *date;
    };
    // Direction 1 builds the date from the numbers, direction 2 reads the numbers from the date. A
    // date is 8 characters: the month name filled to 5, a blank and two digits, so year 5 gives
    // "05". For direction 2 the numbers passed in mostly differ from the expected ones, so that an
    // argument left untouched is noticed.
    const Case cases[] = {
        {"FR", 1, 4, 24, "        ", 4, 24, "AVRIL 24"},
        {"EN", 1, 4, 24, "        ", 4, 24, "APRIL 24"},
        {"EN", 1, 4, 5, "        ", 4, 5, "APRIL 05"},
        {"FR", 1, 12, 0, "        ", 12, 0, "DEC.  00"},
        {"FR", 1, 1, 99, "        ", 1, 99, "JANV. 99"},
        {"EN", 2, 1, 1, "DEC.  23", 12, 23, "DEC.  23"},
        {"FR", 2, 1, 1, "FEVR. 07", 2, 7, "FEVR. 07"},
        // A name that is not in the list leaves the month, the year is read.
        {"FR", 2, 3, 1, "XXXXX 23", 3, 23, "XXXXX 23"},
        {"FR", 2, 3, 1, "MARS  ab", 3, 1, "MARS  ab"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.date_in + " " + std::to_string(c.month_in));
        lifit2(c.language);
        int32_t month = c.month_in, year = c.year_in;
        std::string date = c.date_in;
        calend(c.direction, month, year, date);
        EXPECT_EQ(month, c.month);
        EXPECT_EQ(year, c.year);
        EXPECT_EQ(date, c.date);
    }
}

TEST_F(Version, CalendStops) {
    lifit2("FR");
    // The year has two digits, which makes 100 the first value above the range.
    int32_t month = 4, year = 100;
    std::string date(8, ' ');
    EXPECT_EQ(exit_status_of([&] { calend(1, month, year, date); }), 1);
    EXPECT_EQ(screen(), " STOP in subr. CALEND : bad value for IAN\n mauvaise valeur de IAN\n bad value for IAN\n");

    // A valid year again, so that the direction 3 is the only bad argument.
    year = 24;
    EXPECT_EQ(exit_status_of([&] { calend(3, month, year, date); }), 1);
    EXPECT_NE(screen().find(" mauvaise valeur de ICONV\n bad value for ICONV\n"), std::string::npos);

    // The month indexes the table of names.
    month = 13;
    EXPECT_EQ(exit_status_of([&] { calend(1, month, year, date); }), 1);
    EXPECT_NE(screen().find("bad value for IMOIS"), std::string::npos);
}

TEST_F(Version, BuildInformation) {
    vrsvor(1, fixed("033 (2024)", 32), "VT");
    // Blanked first, so that the last check proves gesmec filled the record besides printing it.
    datexe.text = std::string(30, ' ');
    gesmec(eclav.screen);
    const auto lines = lines_of(screen());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "        " + fixed("Version 6.3.x  rev.  033 (2024)", 80));
    EXPECT_EQ(trim(lines[1]), "");
    EXPECT_EQ(lines[2], "        cree le          :    " + fixed(VORAN_BUILD_DATE, 30));
    // This line is compared without trailing blanks and has no fixed width, unlike the date,
    // filled to 30 characters, and the host, filled to 20.
    EXPECT_EQ(lines[3], std::string(trim_right("        Repertoire       :    " + std::string(VORAN_BUILD_DIR))));
    EXPECT_EQ(lines[4], "        Machine          :    " + fixed(VORAN_BUILD_HOST, 20));
    EXPECT_EQ(datexe.text, fixed(VORAN_BUILD_DATE, 30));
}

TEST_F(Version, PictureBlocksOnTheListing) {
    lifit2("EN");
    vrsvor(1, fixed("033 (2024)", 32), "VT");
    vrsvor(2, "", "");
    set_sub(osgen.text, 21, 30, "machine-42");
    set_sub(osgen.text, 31, 38, "linux");
    etumo.set_study("a-very-long-study-name");
    etumo.set_model("m1");
    // Sends the listing to the screen unit, where the sandbox can capture it.
    esexe.listing_unit = eclav.screen;
    vqlogo();

    const auto lines = lines_of(screen());
    ASSERT_EQ(lines.size(), 8u + 9u + 8u + 19u + 8u + 7u);
    const std::string margin(35, ' ');
    // The first and last line of each gap: 0 to 7, 17 to 24 and 44 to 51.
    for (std::size_t i : {0u, 7u, 17u, 24u, 44u, 51u}) EXPECT_EQ(lines[i], "") << i;
    for (std::size_t i : {8u, 25u, 52u}) {
        // First line of each block, every picture line 58 columns after 35 blanks.
        EXPECT_EQ(lines[i].size(), 93u) << i;
        EXPECT_EQ(lines[i].substr(0, 35), margin);
    }
    // Installation block: machine in columns 34-43, system in 34-41.
    EXPECT_EQ(lines[8], margin + std::string(58, '='));
    EXPECT_EQ(lines[12], margin + "=                 Machine      : machine-42              =");
    EXPECT_EQ(lines[14], margin + "=                 Systeme      : linux                   =");
    // Logo: title, version text at column 5, version date at column 47.
    EXPECT_EQ(lines[25], margin + "====================== VORAN - GRMT ======================");
    EXPECT_EQ(lines[40], margin + "=   Version 6.3.x  rev.  033 (2024)           APRIL 24   =");
    EXPECT_EQ(lines[41], margin + "=   =============                             ========   =");
    for (std::size_t i = 28; i <= 37; ++i) {
        // The drawing stands in columns 11-48 of the frame.
        const std::string row = lines[i].substr(35);
        // Of the 58 columns only the outer ten on each side are compared; the 38 between them
        // belong to the drawing.
        EXPECT_EQ(row.substr(0, 10), "=         ") << i;
        EXPECT_EQ(row.substr(48), "         =") << i;
    }
    // Study name cut to 20 characters.
    EXPECT_EQ(lines[54], margin + "=         Nom de l'etude : a-very-long-study-na          =");
    EXPECT_EQ(lines[56], margin + "=         Nom du  modele : m1                            =");
    EXPECT_EQ(lines[58], margin + std::string(58, '='));
}

TEST_F(Version, ShortStartBanner) {
    bdconf();
    lifit2("FR");
    vrsvor(1, fixed("033 (2024)", 32), "VT");
    vrsvor(2, "", "");
    mirclc();
    const auto lines = lines_of(screen());
    // Three title lines, one empty line, the five lines of build information and three closing
    // lines. This check comes first so that the indexes up to 11 below exist; the exact count
    // follows at the end.
    ASSERT_GE(lines.size(), 3u + 1u + 5u + 3u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "");
    // 17 + 25 + 18 makes 60 characters, the width of the closing rule.
    EXPECT_EQ(lines[2], "       " + std::string(17, '=') + " Solveur de VORAN - GRMT " + std::string(18, '='));
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(trim(lines[4]), "Version 6.3.x  rev.  033 (2024)");
    EXPECT_EQ(lines[9], "");
    EXPECT_EQ(lines[10], "       " + std::string(60, '='));
    EXPECT_EQ(lines[11], "");
    // No news file is installed: nothing is asked.
    EXPECT_EQ(lines.size(), 12u);
    EXPECT_EQ(datexe.text, fixed(VORAN_BUILD_DATE, 30));
}

TEST_F(Version, LongStartBanner) {
    bdconf();
    lifit2("FR");
    vrsvor(1, fixed("STANDARD", 32), "VS");
    vrsvor(2, "", "");
    set_sub(osgen.text, 21, 30, "machine-42");
    set_sub(osgen.text, 31, 38, "linux");
    // The same call as in the short banner test gives the long form here, with STANDARD and VS as
    // version and with machine and system filled in.
    mirclc();
    const auto lines = lines_of(screen());
    ASSERT_EQ(lines.size(), 11u + 2u + 6u + 2u + 13u + 4u);
    EXPECT_EQ(lines[0], std::string(31, ' ') + std::string(19, '='));
    EXPECT_EQ(lines[1], std::string(31, ' ') + "=    logiciels    =");
    for (std::size_t i = 13; i < 19; ++i) EXPECT_EQ(lines[i].size(), 70u) << i;
    const std::string margin(15, ' ');
    EXPECT_EQ(lines[21], margin + "============ Solveur de VORAN - GRMT ===============");
    EXPECT_EQ(lines[25], margin + "=" + std::string(18, ' ') + "V  O  R  A  N" + std::string(19, ' ') + "=");
    EXPECT_EQ(lines[28], margin + "= Version 6.3.x  rev.  STANDARD" + std::string(11, ' ') + "AVRIL 24 =");
    // The installation name was not set, so its 24 columns are blank.
    EXPECT_EQ(lines[30], margin + "=           Installation : " + std::string(24, ' ') + "=");
    EXPECT_EQ(lines[32], margin + "= Machine : machine-42          Systeme : linux    =");
    EXPECT_EQ(lines[33], margin + std::string(52, '='));
    // The long banner does not print the build information.
    EXPECT_EQ(datexe.text, std::string(30, ' '));
}

} // namespace
} // namespace voran
