/*
 * Checks the screen texts of tabout: the banners, the choice of language, and the way afmesg turns
 * a key and a display mode into output. fmvoca fills the current texts, which the banners and
 * afmesg then show, so a language must be chosen before anything is printed; the sandbox starts
 * each test in French. The tests compare blanks and line ends closely, because the texts have
 * fixed widths.
 */
#include "tests/tabout/tabout_fixture.hpp"

namespace voran::testing {
namespace {

using Messages = TaboutSandbox;

TEST_F(Messages, FrenchBannersAreTheSpecifiedScreenLines) {
    tabout::entete();
    tabout::sortie();
    std::vector<std::string> got;
    for (const std::string &l : lines_of(screen())) got.push_back(rtrim(l));
    const std::vector<std::string> expected = {
        "",
        "",
        "               ======================= VORAN-GRMT =====================",
        "               =                                                      =",
        "               =                         TABOUT                       =",
        "               =                                                      =",
        "               =                                                      =",
        "               =    FORMATAGE D'UN FICHIER DE RESULTATS TYPE \".rsv4\"  =",
        "               =                                                      =",
        "               =   Version 1.0.15                          Juil 2021  =",
        "               ========================================================",
        "",
        "",
        " ===============",
        " DEBUT DE TABOUT",
        " ===============",
        "",
        "",
        " ================",
        " SORTIE DE TABOUT",
        " ================",
        "",
    };
    EXPECT_EQ(got, expected);
}

// EN selects the English texts, while DE, which has no texts of its own here, gives the French
// ones. The indexes count from 0, so current_texts[5] is slot 6.
TEST_F(Messages, LanguageCodeChoosesTheTexts) {
    struct Case {
        const char *code;
        const char *start;
        const char *prompt;
    } cases[] = {{"EN", "STARTING TABOUT", "Name of the study .................:"},
                 {"DE", "DEBUT DE TABOUT", "Nom de l'etude ....................:"},
                 {"FR", "DEBUT DE TABOUT", "Nom de l'etude ....................:"}};
    for (const Case &c : cases) {
        tabout::fmvoca(c.code);
        EXPECT_EQ(rtrim(tabout::current_texts[5]), c.start) << c.code;
        EXPECT_EQ(rtrim(tabout::current_texts[8]), c.prompt) << c.code;
    }
    tabout::fmvoca("EN");
    // The shorter English month starts one column later, so both dates end at the same place: 41 +
    // 8 = 40 + 9 = 49.
    EXPECT_EQ(tabout::current_texts[4].substr(41, 8), "Jul 2021");
    tabout::fmvoca("FR");
    EXPECT_EQ(tabout::current_texts[4].substr(40, 9), "Juil 2021");
    // Slots 18 to 200 stay blank, keys included.
    EXPECT_EQ(tabout::message_table.keys[17], std::string(60, ' '));
    EXPECT_EQ(tabout::message_table.keys[16].substr(0, 13), "TABLEINCONNUE");
}

// Trailing blanks of a key do not matter, but its case does: "FIN " finds its text, while "fin" is
// shown as "MESG = fin". Mode 3 fills the message to 60 characters, mode 2 leaves the line open
// after the prompt, and mode 7 prints nothing.
TEST_F(Messages, DisplayModesAndKeyLookup) {
    struct Case {
        const char *key;
        int mode;
        std::string expected; // the screen text, line ends included
    } cases[] = {
        {"FIN ", 3, "     SORTIE DE TABOUT" + std::string(44, ' ') + "\n"},
        {"fin", 3, "     MESG = fin" + std::string(50, ' ') + "\n"},
        {"QNETUD", 2, "     Nom de l'etude ....................: "},
        {"BLANC", 5, std::string(15, ' ') + std::string(56, '=') + "    \n"},
        {"BLANC", 4, std::string(15, ' ') + "=" + std::string(54, ' ') + "=" + std::string(4, ' ') + "\n"},
        {"START", 1, " ===============\n DEBUT DE TABOUT" + std::string(45, ' ') + "\n ===============\n \n"},
        {"K(1)NONCONF", 2, "     En tete non conforme K(1)= "},
        {"BLANC", 7, ""},
    };
    for (const Case &c : cases) {
        type("");
        tabout::afmesg(c.key, c.mode);
    }
    std::string all;
    for (const Case &c : cases) all += c.expected;
    // One comparison of the joined texts also catches stray output between two calls, which a
    // search for each text would miss.
    EXPECT_EQ(screen(), all);
}

TEST_F(Messages, LongKeysAreCut) {
    const std::string key(70, 'K');
    tabout::afmesg(key, 3);
    // "MESG = " takes 7 of the 60 characters of a message, which leaves 53 of the 70 in the key.
    EXPECT_EQ(screen(), "     MESG = " + std::string(53, 'K') + "\n");
}

TEST_F(Messages, FramedLineWithALongMessage) {
    // 56 characters: p = 1, the message takes columns 2 to 55 (cut to 55 - 1)
    // and, at 54 or more, covers column 56's "=".
    const std::string key(49, 'x'); // "MESG = " + 49 = 56 characters
    tabout::afmesg(key, 4);
    const std::string line = lines_of(screen()).at(0);
    ASSERT_EQ(line.size(), 75u);
    EXPECT_EQ(line.substr(15, 2), "=M");
    // The frame starts after 15 blanks, so index 70 is its column 56, where a shorter message
    // would leave the "=" visible.
    EXPECT_EQ(line[15 + 55], 'x');
}

TEST(Longu, LengthWithoutTrailingBlanks) {
    struct Case {
        std::string text;
        int32_t n;
    } cases[] = {{"", 0}, {"     ", 0}, {"ab  ", 2}, {"  ab", 4}, {"a b", 3}};
    for (const Case &c : cases) {
        int32_t n = -1;
        tabout::longu(c.text, n);
        EXPECT_EQ(n, c.n) << '"' << c.text << '"';
    }
}

} // namespace
} // namespace voran::testing
