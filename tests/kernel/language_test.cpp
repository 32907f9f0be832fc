/*
 * Drives the choice of language from the language file (deflan), the menu behind it (chlang) and
 * the question about the news (nouvel). Each test prepares files in the sandbox and queues the
 * typed answers before the call, because the code under test reads them while it runs. The result
 * is then judged from the screen text, the exit status carried by RunStop, and the vocabulary that
 * was filled. The fixture resets the global state that these calls share, so that tests do not
 * depend on their order.
 */
#include "kernel/language.hpp"

#include "kernel/config.hpp"
#include "kernel/stop.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace voran {
namespace {

// The language of the filled vocabulary, told by its default study name.
std::string language_filled() {
    // vocabu fills a blank line of width 10 and gives the text length in lmax; cutting to lmax
    // drops the padding before the comparison. A text that is neither name gives "?", which fails
    // against both expected codes.
    FArray<std::string> lines(1);
    lines(1) = std::string(10, ' ');
    int32_t lmax = 0;
    vocabu("ETUDDEFAUT", lines, 10, lmax, 1);
    const std::string text = lines(1).substr(0, static_cast<std::size_t>(lmax));
    return text == "study" ? "EN" : text == "etude" ? "FR" : "?";
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
int count(const std::string &text, const std::string &what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Also cuts: a text longer than width loses its end, so the result has exactly width characters.
std::string padded(std::string s, std::size_t width) {
    s.resize(width, ' ');
    return s;
}

class Language : public testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        bdconf();
        defaut();
        language_menu_interactive = true;
        // Zeroed so that a count seen after deflan comes from this test's own fill.
        fvoca.count = 0;
        cfic = Cfic{}; // every unit of the table free, whatever ran before
    }
    void TearDown() override {
        // The flag is global and one test turns it off; it is restored even when that test fails.
        language_menu_interactive = true;
        Sandbox::TearDown();
    }

    // Runs deflan; the exit status when the run stopped.
    std::optional<int> run_deflan() {
        // A stop arrives as an exception. An empty result means that deflan returned normally,
        // which differs from a stop with status 0.
        try {
            deflan("VQ", 1);
        } catch (const RunStop &stop) {
            return stop.exit_status;
        }
        return std::nullopt;
    }

    static FArray<std::string> two_entries() {
        FArray<std::string> entries(kLanguageEntries);
        for (int32_t i = 1; i <= kLanguageEntries; ++i) entries(i) = std::string(kLanguageEntryWidth, ' ');
        // An entry is a key of 10 columns followed by a label of 32, which makes 42. The inner
        // padding puts the label at column 11 whatever the key's length.
        entries(1) = padded(padded("voca_cfr", 10) + "Francais", 42);
        entries(2) = padded(padded("voca_cgb", 10) + "English", 42);
        return entries;
    }
};

// ---------------------------------------------------------------------------
// The language file.

struct FileCase {
    const char *what;
    const char *contents;
    const char *answers;
    const char *language;
    bool menu;
};
class LanguageFiles : public Language, public ::testing::WithParamInterface<FileCase> {};

TEST_P(LanguageFiles, ChooseTheLanguage) {
    const FileCase &c = GetParam();
    write_file("DEVODIVE42.LANG", c.contents);
    type(c.answers);
    ASSERT_EQ(run_deflan(), std::nullopt);
    EXPECT_EQ(language_filled(), c.language);
    // The count is the same for both languages, so a partly filled vocabulary fails whichever one
    // was chosen.
    EXPECT_EQ(fvoca.count, 1636);
    EXPECT_EQ(screen().find("LANGUE UTILISEE") != std::string::npos, c.menu) << screen();
}

// A single entry is taken without a menu, so those cases type nothing. Only the first 8 characters
// of the key select the language: "voca_cgbx" still gives English. A key that is not recognised,
// such as "VOCA_CGB" or the blank second entry, ends in French.
INSTANTIATE_TEST_SUITE_P(
    Entries, LanguageFiles,
    ::testing::Values(FileCase{"one English entry", "voca_cgb = English\n", "", "EN", false},
                      FileCase{"one French entry", "voca_cfr = Francais\n", "", "FR", false},
                      FileCase{"comments are no entry", "# languages\n#voca_cfr = Francais\nvoca_cgb=English\n", "",
                               "EN", false},
                      FileCase{"first 8 characters count", "voca_cgbx = English\n", "", "EN", false},
                      FileCase{"longer key", "voca_cgb_uk = English (UK)\n", "", "EN", false},
                      FileCase{"letter case counts", "VOCA_CGB = English\n", "", "FR", false},
                      FileCase{"two entries, answer 2", "voca_cfr = Francais\nvoca_cgb = English\n", "2\n", "EN", true},
                      FileCase{"two entries, answer 1", "voca_cfr = Francais\nvoca_cgb = English\n", "1\n", "FR", true},
                      FileCase{"a trailing blank line is an entry", "voca_cgb = English\n\n", "2\n", "FR", true},
                      FileCase{"a line without '=' is an entry", "voca_cgb = English\nvoca_cgb\n", "2\n", "FR",
                               true}));

// The first key has 16 characters and is shown as its first 10, "voca_cfr_l"; its label is cut
// after 32, at "beaucou". Shorter parts are padded to the same widths, which keeps the numbers
// aligned.
TEST_F(Language, MenuShowsTheEntriesThroughTheirWidths) {
    write_file("DEVODIVE42.LANG", "voca_cfr_longkey = Francais avec un libelle beaucoup trop long\n"
                                  "voca_cgb = English\n");
    type("2\n");
    ASSERT_EQ(run_deflan(), std::nullopt);
    const std::string blanks(23, ' ');
    // rfind with position 0 can match only at the start, so this checks that the screen begins
    // with the title.
    EXPECT_EQ(screen().rfind("\n\n\n" + blanks + "       LANGUE UTILISEE :             \n\n", 0), 0u) << screen();
    EXPECT_NE(screen().find(blanks + "voca_cfr_l" + "Francais avec un libelle beaucou" + " = 1\n"), std::string::npos);
    EXPECT_NE(screen().find(blanks + padded("voca_cgb", 10) + padded("English", 32) + " = 2\n"), std::string::npos);
    EXPECT_EQ(count(screen(), "                           Votre choix (RC=stop)..: "), 1);
}

// Twelve entries are written and ten are kept. The answer 11 is therefore out of range and the
// question comes again; 10 is then accepted, which gives the two prompts.
TEST_F(Language, KeepsTheFirstTenEntries) {
    std::string contents;
    for (int i = 1; i <= 12; ++i) contents += "voca_c" + std::to_string(i) + " = langue " + std::to_string(i) + "\n";
    write_file("DEVODIVE42.LANG", contents);
    type("11\n10\n");
    ASSERT_EQ(run_deflan(), std::nullopt);
    EXPECT_NE(screen().find("langue 10"), std::string::npos);
    EXPECT_EQ(screen().find("langue 11"), std::string::npos);
    EXPECT_EQ(count(screen(), "Votre choix"), 2);
}

TEST_F(Language, FileWithoutEntriesIsAnInstallationError) {
    write_file("DEVODIVE42.LANG", "# nothing here\n");
    EXPECT_EQ(run_deflan(), 1);
    EXPECT_EQ(screen(), " \n Erreur d'installation\n --------------------- \n  Installation error\n \n");
}

// An answer is waiting, yet it must not be used: with the flag off, several entries end the run
// with status 1 before the menu title appears.
TEST_F(Language, NonInteractiveRunCannotAnswerTheMenu) {
    write_file("DEVODIVE42.LANG", "voca_cfr = Francais\nvoca_cgb = English\n");
    language_menu_interactive = false;
    type("2\n");
    EXPECT_EQ(run_deflan(), 1);
    EXPECT_EQ(screen().find("LANGUE UTILISEE"), std::string::npos);
    EXPECT_NE(screen().find("Several languages installed"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The menu answers.

struct AnswerCase {
    const char *answers;
    int chosen;  // 0: the run ends
    int prompts; // how many times the question is asked
};
class LanguageMenu : public Language, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(LanguageMenu, Answers) {
    const AnswerCase &c = GetParam();
    const FArray<std::string> entries = two_entries();
    std::string chosen(kLanguageEntryWidth, ' ');
    type(c.answers);
    if (c.chosen == 0) {
        try {
            chlang(2, entries, chosen);
            // FAIL leaves the test body at once, so the prompt count below is not checked when the
            // expected stop does not come.
            FAIL() << "the answer must end the run";
        } catch (const RunStop &stop) {
            // Ending at the menu is a normal stop with status 0, unlike the installation error,
            // which gives 1.
            EXPECT_EQ(stop.exit_status, 0);
        }
    } else {
        chlang(2, entries, chosen);
        EXPECT_EQ(chosen, entries(c.chosen));
    }
    EXPECT_EQ(count(screen(), "Votre choix"), c.prompts);
}

// A number out of range, 3 or -1, repeats the question; 0, an empty line, a word or the end of
// input stops the run. In the last case the 3 is refused and the second question meets the end of
// input, hence two prompts and a stop.
INSTANTIATE_TEST_SUITE_P(Entries, LanguageMenu,
                         ::testing::Values(AnswerCase{"2\n", 2, 1}, AnswerCase{"1\n", 1, 1}, AnswerCase{"02\n", 2, 1},
                                           AnswerCase{"3\n1\n", 1, 2}, AnswerCase{"-1\n2\n", 2, 2},
                                           AnswerCase{"s\n", 0, 1}, AnswerCase{"S\n", 0, 1},
                                           AnswerCase{"Stop\n", 0, 1}, AnswerCase{"0\n", 0, 1},
                                           AnswerCase{"\n", 0, 1}, AnswerCase{"abc\n", 0, 1},
                                           AnswerCase{"", 0, 1}, AnswerCase{"3\n", 0, 2}));

// The table holds two entries but the count passed is 1, so the first is taken without reading any
// input.
TEST_F(Language, OneEntryIsChosenSilently) {
    FArray<std::string> entries = two_entries();
    std::string chosen(kLanguageEntryWidth, ' ');
    chlang(1, entries, chosen);
    EXPECT_EQ(chosen, entries(1));
    EXPECT_EQ(screen(), "");
}

// ---------------------------------------------------------------------------
// The news.

class LanguageNews : public Language {
  protected:
    // The base set-up comes first because the installation directory is created inside its
    // sandbox. BRISEN then points there, replacing any value inherited from the environment.
    void SetUp() override {
        Language::SetUp();
        std::filesystem::create_directory(dir() / "inst");
        setenv("BRISEN", (dir() / "inst").string().append("/").c_str(), 1);
    }
};

TEST_F(LanguageNews, NoNewsFileAsksNothing) {
    lifit2("FR");
    // A yes is ready, so the empty screen shows that no question was asked, not that an answer was
    // lacking.
    type("O\n");
    nouvel();
    EXPECT_EQ(screen(), "");
}

// The file lies in the sandbox itself while BRISEN names the empty subdirectory, so the news
// counts as absent.
TEST_F(LanguageNews, CurrentDirectoryCopyIsNotUsed) {
    lifit2("FR");
    write_file("DEVODIVE42.NOUV", "nouvelles locales\n");
    type("O\n");
    nouvel();
    EXPECT_EQ(screen(), "");
}

struct NewsCase {
    const char *code;
    const char *answer;
    bool shown;
};
class LanguageNewsAnswers : public LanguageNews, public ::testing::WithParamInterface<NewsCase> {};

TEST_P(LanguageNewsAnswers, ShowTheFileOnYes) {
    const NewsCase &c = GetParam();
    lifit2(c.code);
    write_file("inst/DEVODIVE42.NOUV", "Version 4.2 : nouveautes\n" + std::string(90, 'n') + "\n");
    type(std::string(c.answer) + "\n");
    nouvel();
    // The wording follows the code given to lifit2, and the question must be the first thing on
    // the screen.
    const std::string question = std::string(c.code) == "FR" ? "Voulez-vous lire les nouvelles ? (O/N,RC=non) : "
                                                             : "Do you want to read the news ? (Y/N,RC=no) : ";
    EXPECT_EQ(screen().rfind(question, 0), 0u) << screen();
    EXPECT_EQ(screen().find("Version 4.2 : nouveautes\n") != std::string::npos, c.shown) << screen();
    if (c.shown) {
        // The news is only shown: a line is shown whole, never cut.
        EXPECT_NE(screen().find("\n" + std::string(90, 'n') + "\n"), std::string::npos) << screen();
    }
}

// The letter for yes belongs to the language, in either case: O in French, Y in English. The same
// "O" therefore means no in English, as do an empty line and an unknown letter in French.
INSTANTIATE_TEST_SUITE_P(Answers, LanguageNewsAnswers,
                         ::testing::Values(NewsCase{"FR", "O", true}, NewsCase{"FR", "o", true},
                                           NewsCase{"EN", "y", true}, NewsCase{"EN", "Y", true},
                                           NewsCase{"FR", "n", false}, NewsCase{"FR", "", false},
                                           NewsCase{"EN", "O", false}, NewsCase{"FR", "x", false}));

} // namespace
} // namespace voran
