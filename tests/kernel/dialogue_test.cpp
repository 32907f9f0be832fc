/*
 * Runs the start-up questions of a computation against scripted keyboard answers and checks the
 * names, listing choice and run files that result. A test queues answers with type(), calls
 * dialfi(), then compares the captured screen, shared records such as etumo, esexe and messg, and
 * the files in the sandbox directory. The answers are read in a fixed order: study name, model
 * name, listing destination. Where the dialogue should end the run, the call goes through
 * exit_status_of so that the test can carry on and check the status. The name rule, nmjust, is
 * first tested directly, without the sandbox.
 */
#include "kernel/dialogue.hpp"

#include "kernel/config.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/run_files.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/output.hpp"
#include "tests/support/sandbox.hpp"

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

// The search resumes one character after each hit, so overlapping matches count: "aa" is found
// twice in "aaa".
int count_of(const std::string &text, const std::string &piece) {
    int n = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

class Dialogue : public testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        defaut();
        ininom();
        // The direct-access results file takes its record length from this: 250 values give the
        // 1000 checked on unit 17, four per value.
        fadres.values_per_rec = 250;
        language("EN");
    }

    // The language of the run and the default names the start-up takes from it.
    void language(const std::string &code) {
        lifit2(code);
        etumo.set_study(code == "FR" ? "etude" : "study");
        // "modele" has six letters, one more than LNOM1 allows, so a French run has a default name
        // that must be cut.
        etumo.set_model(code == "FR" ? "modele" : "model");
    }

    std::string study() const { return std::string(trim_right(etumo.study())); }
    std::string model() const { return std::string(trim_right(etumo.model())); }
    // For an all-blank name the search gives npos, and npos + 1 wraps to 0, so the result is
    // empty. The view points into the argument; study() and model() copy it to a string within the
    // same expression.
    static std::string_view trim_right(std::string_view s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

    bool no_file_written() const { return std::filesystem::is_empty(dir()); }
};

// The order of the rules shows where a name breaks two of them: "my stuff" is too long but gives 1
// for its inner blank, and "a/bcdefgh" gives 5 for the slash, not 6 for its length. Reserved words
// match whole names, so "data" gives 3 while "dat" and "lists" pass with 10. A lone "0" has its
// own code, but "00" is refused like any name starting with a digit.
TEST(Nmjust, CodesFollowTheFirstFailingRule) {
    ininom();
    const struct {
        const char *name;
        int32_t code;
    } cases[] = {
        {"", -1},     {"     ", -1},  {"0", 0},       {"00", 2},      {"my st", 1},  {"1abc", 2},
        {" abc", 2},  {"list", 3},    {"data", 3},    {"bin", 3},     {"resu", 3},   {"dres", 3},
        {"dat", 10},  {"lists", 10},  {"error", 4},   {"mail", 4},    {"liais", 4},  {"conto", 4},
        {"super", 4}, {"a_b", 5},     {"a.b", 5},     {"a/b", 5},     {"ab/", 5},    {"a/bcdefgh", 5},
        {"Stop", 10}, {"etude", 10},  {"x", 10},      {"abcdef", 6},  {"my stuff", 1},
    };
    for (const auto &c : cases) {
        // 99 is no code of the table, so a call that leaves the argument untouched fails the
        // comparison.
        int32_t code = 99;
        nmjust(c.name, code);
        EXPECT_EQ(code, c.code) << '"' << c.name << '"';
    }
}

TEST(Nmjust, SeparatorsAndExtensionsComeFromTheConfiguration) {
    ininom();
    // This character of the configuration is a separator: once it is '-', "a-b" is refused with 5
    // and "a_b" becomes a valid name.
    osclc.text[24] = '-';
    osclc.set_sfx(3, "lis");
    int32_t code = 0;
    nmjust("a-b", code);
    EXPECT_EQ(code, 5);
    nmjust("a_b", code);
    EXPECT_EQ(code, 10);
    nmjust("lis", code);
    EXPECT_EQ(code, 3);
    nmjust("list", code);
    EXPECT_EQ(code, 10);
    // With the limit raised to 8, the six letters of "abcdef", refused with code 6 in the previous
    // test, are accepted.
    lonom.lnom1 = 8;
    nmjust("abcdef", code);
    EXPECT_EQ(code, 10);
}

TEST_F(Dialogue, QuestionLineIsLedByDotsToAColonInColumn69) {
    type("\n\nS\n");
    dialfi();
    const std::string question = "        Name of the STUDY  ( 5 char.  maxi) (RC = study, 0=none) ...: ";
    // The string ends in a colon and a blank, so a length of 70 puts the colon in column 69.
    ASSERT_EQ(question.size(), 70u);
    EXPECT_NE(screen().find("\n" + question + "\n        \n"), std::string::npos) << screen();
    EXPECT_NE(screen().find("        Model name  ( 5 char.  maxi) (RC = model, 0=none) ..........: "), std::string::npos);
    EXPECT_NE(screen().find("        Results on SCREEN or on FILE  ((S/F,RC=F,0=stop)) ..........: \n        S\n"),
              std::string::npos);
}

TEST_F(Dialogue, BlankAnswersKeepTheDefaultNamesCutToLnom1) {
    language("FR");
    type("\n\n\n");
    dialfi();
    // "etude" fits the five characters as it is, while "modele" loses its last letter. The cut
    // name passes without a message, although nmjust gives code 6 to six characters.
    EXPECT_EQ(study(), "etude");
    EXPECT_EQ(model(), "model");
    EXPECT_EQ(count_of(screen(), "nom interdit"), 0);
    // The offered name is the first word of the current name, at most LNOM1.
    EXPECT_NE(screen().find("(RC = model, 0=aucun)"), std::string::npos);
}

TEST_F(Dialogue, LongAnswerIsCutToLnom1WithoutAMessage) {
    // Blanks around an answer are dropped before the name is judged; passed directly to nmjust, a
    // leading blank gives code 2.
    type("mystudy\n  calc  \n\n");
    dialfi();
    EXPECT_EQ(study(), "mystu");
    EXPECT_EQ(model(), "calc");
    EXPECT_EQ(count_of(screen(), "invalid name"), 0);
    EXPECT_NE(screen().find("\n        mystudy\n"), std::string::npos); // the echo
}

TEST_F(Dialogue, RefusedNamesAreAskedAgainUntilOneIsAccepted) {
    // Ten answers are refused for the study before "Stop" is accepted, then "sub/dir" is refused
    // for the model: 11 messages. The study question also appears 11 times, once at first and once
    // after each of its ten refusals. "Stop" is a valid name because the words that leave the
    // dialogue are "stop" and "STOP".
    type("1abc\nmy st\na_b\na.b\na/b\nlist\ndata\nbin\n00\nmail\nStop\nsub/dir\nc2\n\n");
    dialfi();
    EXPECT_EQ(study(), "Stop");
    EXPECT_EQ(model(), "c2");
    EXPECT_EQ(count_of(screen(), "**********  invalid name  **********\n"), 11);
    // Each new question offers the unchanged current name.
    EXPECT_EQ(count_of(screen(), "(RC = study, 0=none)"), 11);
    EXPECT_TRUE(exists("Stop_c2.list"));
}

// Answers that leave the dialogue at the study, the model or the listing question.
struct LeavingCase {
    const char *name;
    const char *keys;
};
// GoogleTest finds this overload through the namespace of the argument, so it must stay beside the
// struct. Failures then show the case name instead of raw bytes.
void PrintTo(const LeavingCase &c, std::ostream *os) { *os << c.name; }

class LeavingTheDialogue : public Dialogue, public ::testing::WithParamInterface<LeavingCase> {};

TEST_P(LeavingTheDialogue, EndsWithStatusZeroAndWritesNothing) {
    type(GetParam().keys);
    EXPECT_EQ(exit_status_of([] { dialfi(); }), 0);
    EXPECT_TRUE(no_file_written());
    EXPECT_EQ(messg.unit, 0);
    // A file that is opened fills three characters here, so 75 blanks mean that none was recorded.
    EXPECT_EQ(cfic.slots, std::string(75, ' '));
}

INSTANTIATE_TEST_SUITE_P(Answers, LeavingTheDialogue,
                         ::testing::Values(LeavingCase{"StudyZero", "0\n"}, LeavingCase{"StudyStop", "stop\n"},
                                           LeavingCase{"StudyStopCapitals", "STOP\n"},
                                           LeavingCase{"ModelZero", "s\n0\n"}, LeavingCase{"ModelStop", "s\nstop\n"},
                                           LeavingCase{"ModelStopBetweenBlanks", "s\n  STOP  \n"},
                                           LeavingCase{"ListingZero", "s\nm\n0\n"},
                                           LeavingCase{"ListingStop", "s\nm\nstop\n"},
                                           LeavingCase{"ListingStopCapitals", "s\nm\nSTOP\n"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Dialogue, StopAnswerEndsWithTwoEmptyLines) {
    type("stop\n");
    EXPECT_EQ(exit_status_of([] { dialfi(); }), 0);
    // The tail is 15 characters long: eight blanks, the four letters of the echo, the end of its
    // line and two empty lines.
    EXPECT_EQ(screen().substr(screen().size() - 15), "        stop\n\n\n");
}

struct ListingCase {
    const char *name;
    const char *language;
    const char *answer;
    // True when the listing must go to the screen unit and no s_m.list may appear.
    bool on_screen;
};
void PrintTo(const ListingCase &c, std::ostream *os) { *os << c.name; }

class ListingChoice : public Dialogue, public ::testing::WithParamInterface<ListingCase> {};

// The screen letter is S in English and E in French, so the same "S" that selects the screen in
// one language selects a file in the other. A blank or unknown answer also means a file.
TEST_P(ListingChoice, ScreenForTheLanguagesLetterElseAFile) {
    const ListingCase &c = GetParam();
    language(c.language);
    type(std::string("s\nm\n") + c.answer + "\n");
    dialfi();
    if (c.on_screen) {
        EXPECT_EQ(esexe.listing_unit, eclav.screen);
        EXPECT_FALSE(exists("s_m.list"));
    } else {
        // 15 is the first unit handed out, so the listing must be the first file opened.
        EXPECT_EQ(esexe.listing_unit, 15);
        EXPECT_EQ(io_file_name(15), "s_m.list");
    }
}

// Only the first character of the answer counts.
INSTANTIATE_TEST_SUITE_P(
    Answers, ListingChoice,
    ::testing::Values(ListingCase{"EnglishS", "EN", "S", true}, ListingCase{"EnglishSmallS", "EN", "s", true},
                      ListingCase{"EnglishScreenWord", "EN", "Screen", true},
                      ListingCase{"EnglishSAfterBlanks", "EN", "  sf", true},
                      ListingCase{"EnglishBlank", "EN", "", false}, ListingCase{"EnglishF", "EN", "F", false},
                      ListingCase{"EnglishE", "EN", "E", false}, ListingCase{"EnglishOther", "EN", "x", false},
                      ListingCase{"FrenchE", "FR", "E", true}, ListingCase{"FrenchSmallE", "FR", "e", true},
                      ListingCase{"FrenchS", "FR", "S", false}, ListingCase{"FrenchBlank", "FR", "", false}),
    [](const auto &info) { return std::string(info.param.name); });

// Nothing is typed, so the three questions all meet the end of input: both default names stay and
// the listing goes to a file.
TEST_F(Dialogue, EndOfKeyboardIsABlankAnswer) {
    dialfi();
    EXPECT_EQ(study(), "study");
    EXPECT_EQ(model(), "model");
    EXPECT_EQ(io_file_name(esexe.listing_unit), "study_model.list");
}

TEST_F(Dialogue, EndOfKeyboardOnARefusedNameStopsInsteadOfAskingForever) {
    // A blank answer keeps the current name, and this one is refused for its leading digit. With
    // no more input the same refusal would repeat without end, so the run must stop with status 1
    // after a single message.
    etumo.set_study("1abc");
    EXPECT_EQ(exit_status_of([] { dialfi(); }), 1);
    EXPECT_EQ(count_of(screen(), "invalid name"), 1);
    EXPECT_NE(screen().find("STOP in DIALFI"), std::string::npos);
    EXPECT_TRUE(no_file_written());
}

TEST_F(Dialogue, RunFilesAreOpenedInOrderAndTheStatusFileHolds9999) {
    type("etude\ncalc\nF\n");
    dialfi();
    EXPECT_EQ(esexe.listing_unit, 15);
    EXPECT_EQ(fresu.unit, 16);
    EXPECT_EQ(fadres.unit, 17);
    EXPECT_EQ(fadres.copy_unit, 18);
    EXPECT_EQ(messg.unit, 19);
    EXPECT_EQ(fchar.unit_vectors, 20);
    EXPECT_EQ(fchar.unit_table, 21);
    EXPECT_EQ(fcond.unit, 22);
    // Eight groups of three characters, one for each of units 15 to 22 in the order they were
    // opened. The third, DBP, belongs to unit 17, the file with the record length.
    EXPECT_EQ(cfic.slots.substr(0, 24), "QFPQBPDBPQFPQFPQBTQBTQBT");
    EXPECT_EQ(io_file_name(16), "etude_calc.resu");
    EXPECT_EQ(io_file_name(17), "etude_calc.rsv4");
    EXPECT_EQ(io_record_length(17), 1000);
    EXPECT_EQ(io_file_name(18), "etude_calc.cfor");
    EXPECT_EQ(io_file_name(19), "etude_calc.mesg");
    EXPECT_EQ(read_file("etude_calc.mesg"), " 9999\n");
    // Rewound: the final code replaces the record.
    io_write_line(messg.unit, "    0");
    io_flush(messg.unit);
    EXPECT_EQ(read_file("etude_calc.mesg"), "    0\n");
}

TEST_F(Dialogue, NothingOfAnEarlierRunSurvivesAsThisRunsOutput) {
    for (const char *ext : {"list", "resu", "rsv4", "cfor", "data"}) write_file(std::string("etude_calc.") + ext, "old\n");
    // This old record is longer than the new " 9999", so overwriting its start without emptying
    // the file would leave a tail behind.
    write_file("etude_calc.mesg", "  305              1500\n");
    // Same study but another name after the underscore: it belongs to no file of this run and must
    // keep its content, as must the .data file.
    write_file("etude_mail.resu", "mesh");
    type("etude\ncalc\n\n");
    dialfi();
    // Buffered output must reach the disk first, or text wrongly written to these files could go
    // unseen by the checks below.
    io_flush_all();
    for (const char *ext : {"list", "resu", "rsv4", "cfor"})
        EXPECT_EQ(read_file(std::string("etude_calc.") + ext), "") << ext;
    EXPECT_EQ(read_file("etude_calc.mesg"), " 9999\n");
    EXPECT_EQ(read_file("etude_calc.data"), "old\n");
    EXPECT_EQ(read_file("etude_mail.resu"), "mesh");
}

} // namespace
} // namespace voran
