/*
 * Checks how a run's files are named from study, model and kind, and how they are opened and
 * closed through unit numbers. The plain tests set the naming records and read back a blank-padded
 * name; the fixture tests work on real files in a sandbox directory and share the unit table cfic
 * and the study and model in etumo. Names that a user would type come from a small case.data file,
 * which itself takes the first free unit, so the file under test lands on the next one. Calls that
 * must stop the run go through exit_status_of and are judged by status and screen text.
 */
#include "kernel/run_files.hpp"

#include "kernel/config.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "kernel/unit_table.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"
#include "records/output.hpp"
#include "tests/support/sandbox.hpp"

#include <filesystem>
#include <functional>
#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

// For an all-blank string find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
// empty.
std::string trimmed(const std::string &s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

// The study counts only up to its first blank: "mon etude" gives "mon", and " etude" gives an
// empty study, hence "_calc.data". The kinds mail, liais, conto and supel put a fixed word where
// the model would stand, so changing the model leaves "etude_mail.resu" as it is.
TEST(Finom, NamesRunFilesByKind) {
    const struct {
        const char *study;
        const char *model;
        const char *kind;
        const char *name;
    } cases[] = {
        {"etude", "calc", "list", "etude_calc.list"},   {"etude", "calc", "data", "etude_calc.data"},
        {"etude", "calc", "resu", "etude_calc.resu"},   {"etude", "calc", "rsv4", "etude_calc.rsv4"},
        {"etude", "calc", "cfor", "etude_calc.cfor"},   {"etude", "calc", "mesg", "etude_calc.mesg"},
        {"etude", "calc", "rebt", "etude_calc.rebt"},   {"etude", "calc", "mail", "etude_mail.resu"},
        {"etude", "other", "mail", "etude_mail.resu"},  {"etude", "calc", "liais", "etude_liais.bin"},
        {"etude", "calc", "post", "etude_calc.trac"},   {"etude", "calc", "benso", "etude_calc.trac"},
        {"etude", "calc", "conto", "etude_conto.data"}, {"etude", "calc", "supel", "etude_super.data"},
        {"mon etude", "calc", "data", "mon_calc.data"}, {" etude", "calc", "data", "_calc.data"},
    };
    ininom();
    for (const auto &c : cases) {
        etumo.set_study(c.study);
        etumo.set_model(c.model);
        std::string name(48, ' ');
        finom(c.kind, name);
        EXPECT_EQ(name.size(), 48u);
        EXPECT_EQ(trimmed(name), c.name) << c.study << " " << c.model << " " << c.kind;
    }
}

TEST(Finom, SeparatorsAndExtensionsComeFromTheConfigurationAndTheNameKeepsItsWidth) {
    ininom();
    // These overrides follow ininom so that its own settings cannot replace them. Index 24 counts
    // from zero and holds the character between study and model; suffix 3 is the one used for
    // "list".
    osclc.text[24] = '-';
    osclc.set_sfx(3, "lis");
    etumo.set_study("a");
    etumo.set_model("b");
    std::string name(48, ' ');
    finom("list", name);
    EXPECT_EQ(trimmed(name), "a-b.lis");
    // The caller's string sets the width: "a-b.lis" is cut to its first four characters instead of
    // growing the string.
    std::string short_name(4, ' ');
    finom("list", short_name);
    EXPECT_EQ(short_name, "a-b.");
}

class RunFiles : public testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        defaut();
        ininom();
        // 250 values of 4 bytes make the 1000-byte records that the rsv4 and fv4ndo tests expect.
        fadres.values_per_rec = 250;
        lifit2("EN");
        etumo.set_study("etude");
        etumo.set_model("calc");
        // Listing text goes to the screen's unit, so the tests can look for it in screen().
        esexe.listing_unit = eclav.screen;
    }

    // A data file whose next lines are `lines`, open as the run's data unit.
    void data_file(const std::string &lines) {
        write_file("case.data", lines);
        int32_t unit = 0;
        ficop("case.data", "SEQ", "FORM", "PERM", unit);
        // Two records hold the data unit and must agree, so both are set from the unit ficop gave.
        cjdd.unit = unit;
        esexe.data_unit = unit;
    }

    static void close_all() {
        // 999 stands for every open unit. It needs a variable because ficclo takes its argument by
        // reference.
        int32_t all = 999;
        ficclo(all);
    }
};

// The slot's letters are access (Q sequential, D direct), form (F formatted, B binary) and life (P
// permanent, T temporary). Closing the unit at the end of each case is what lets every kind expect
// unit 15 again.
TEST_F(RunFiles, FicouvOpensEachKindOnTheFirstFreeUnitWithItsForm) {
    const struct {
        const char *kind;
        const char *file;
        const char *slot;
    } cases[] = {
        {"list", "etude_calc.list", "QFP"},  {"conto", "etude_conto.data", "QFP"}, {"supel", "etude_super.data", "QFP"},
        {"mail", "etude_mail.resu", "QBP"},  {"liais", "etude_liais.bin", "QBP"},  {"data", "etude_calc.data", "QFP"},
        {"resu", "etude_calc.resu", "QBP"},  {"post", "etude_calc.trac", "QFP"},   {"benso", "etude_calc.trac", "QBP"},
        {"rsv4", "etude_calc.rsv4", "DBP"},  {"cfor", "etude_calc.cfor", "QFP"},   {"mesg", "etude_calc.mesg", "QFP"},
        {"rebt", "etude_calc.rebt", "QBP"},
    };
    for (const auto &c : cases) {
        int32_t unit = 0;
        ficouv(c.kind, unit);
        EXPECT_EQ(unit, 15) << c.kind;
        EXPECT_EQ(io_file_name(unit), c.file) << c.kind;
        EXPECT_EQ(cfic.slot(unit), c.slot) << c.kind;
        ficclo(unit);
        EXPECT_EQ(unit, 0);
    }
}

TEST_F(RunFiles, UnknownKindIsNamedBeforeMessage903) {
    int32_t unit = 0;
    EXPECT_EQ(exit_status_of([&] { ficouv("abcd", unit); }), 1);
    EXPECT_NE(screen().find("      \n abcd :\n      \n **** File type unknown ****\n"), std::string::npos) << screen();
    EXPECT_NE(screen().find(" STOP in FICOUV, IERRVQ = 903"), std::string::npos);
    EXPECT_EQ(unit, 0);
}

TEST_F(RunFiles, OutputsAreOpenedEmptyWhileInputsAreKept) {
    const struct {
        const char *kind;
        const char *file;
        bool emptied;
    } cases[] = {
        {"list", "etude_calc.list", true},  {"resu", "etude_calc.resu", true}, {"cfor", "etude_calc.cfor", true},
        {"data", "etude_calc.data", false}, {"mail", "etude_mail.resu", false}, {"rebt", "etude_calc.rebt", false},
    };
    for (const auto &c : cases) write_file(c.file, "from an earlier run\n");
    for (const auto &c : cases) {
        int32_t unit = 0;
        ficouv(c.kind, unit);
        // Read while the unit is still open, so it shows that the emptying happens at the open and
        // not at the close.
        EXPECT_EQ(read_file(c.file), c.emptied ? "" : "from an earlier run\n") << c.kind;
        ficclo(unit);
        // An output this run left empty is removed; an input stays as it was.
        EXPECT_EQ(exists(c.file), !c.emptied) << c.kind;
    }
}

TEST_F(RunFiles, ResultsFileStartsEmptyWith1000ByteRecords) {
    write_file("etude_calc.rsv4", std::string(5000, 'x'));
    int32_t unit = 0;
    ficouv("rsv4", unit);
    EXPECT_EQ(std::filesystem::file_size(dir() / "etude_calc.rsv4"), 0u);
    EXPECT_EQ(cfic.slot(unit), "DBP");
    EXPECT_EQ(io_record_length(unit), 1000);
    const unsigned char bytes[4] = {1, 2, 3, 4};
    // Only 4 bytes go to record 2, yet the file must end at 2 * 1000 = 2000 bytes: the record is
    // filled to its full length.
    ASSERT_EQ(io_write_direct(unit, 2, bytes, 4), IO_OK);
    ficclo(unit);
    EXPECT_EQ(std::filesystem::file_size(dir() / "etude_calc.rsv4"), 2000u);
}

TEST_F(RunFiles, FicndoOpensTheNamedFileByNatureWithoutTruncatingIt) {
    write_file("input.txt", "keep me\n");
    // Each ficndo call takes the next line, so these four lines must stay in the order of the
    // cases. The blanks around the first name must be dropped.
    data_file("   input.txt   \ninput.txt\nnew.bin\nwork.da\n");
    const struct {
        int32_t nature;
        int32_t age;
        const char *file;
        const char *slot;
    } cases[] = {
        {1, 0, "input.txt", "QFP"},
        {1, 1, "input.txt", "QFP"},
        {2, 3, "new.bin", "QBP"},
        {3, 0, "work.da", "DBP"},
    };
    for (const auto &c : cases) {
        int32_t unit = 0;
        std::string name(256, ' ');
        ficndo(c.nature, c.age, unit, name);
        EXPECT_EQ(name.size(), 256u);
        EXPECT_EQ(trimmed(name), c.file);
        EXPECT_EQ(io_file_name(unit), c.file);
        EXPECT_EQ(cfic.slot(unit), c.slot);
        ficclo(unit);
    }
    EXPECT_EQ(read_file("input.txt"), "keep me\n");
}

TEST_F(RunFiles, FicndoStops) {
    const struct {
        const char *data;
        int32_t age;
        const char *shown;
    } cases[] = {
        {"missing.txt\n", 1, "missing.txt"},             // must exist: message 404
        {"scratch.txt\n", 2, "temporary file"},          // a named scratch file: message 900
        {"", 0, "NOM DE FICHIER EXTERNE"},               // end of the data file
        {"     \nnext.txt\n", 0, "NOM DE FICHIER EXTERNE"}, // blank name line
        // A name line past its 256 columns would name another file.
        {"dir/", 0, "line 1 of file case.data has text past column 256"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data);
        // "dir/" is only a marker for the long case. The real line has 4 + 253 = 257 characters
        // before "/next.txt", so a cut at column 256 would leave a different, shorter name.
        data_file(std::string(c.data) == "dir/" ? "dir/" + std::string(253, 'n') + "/next.txt\n" : c.data);
        // The screen text piles up over the cases; searching from here keeps an earlier case's
        // message from passing for this one.
        const std::size_t before = screen().size();
        int32_t unit = 0;
        std::string name(256, ' ');
        EXPECT_EQ(exit_status_of([&] { ficndo(1, c.age, unit, name); }), 1);
        EXPECT_NE(screen().find(c.shown, before), std::string::npos) << screen();
        EXPECT_FALSE(exists("scratch.txt"));
        // Guards the blank-line case: the blank line must stop the run, not be skipped in favour
        // of the name below it.
        EXPECT_FALSE(exists("next.txt"));
        // The stop leaves case.data open, so it is closed before the next case writes and opens it
        // again.
        close_all();
    }
}

TEST_F(RunFiles, Fv4ndoOpensAnotherStudysResultsFileAsItStands) {
    write_file("old.rsv4", std::string(2000, 'r'));
    data_file("old.rsv4\n");
    int32_t unit = 0;
    std::string name(80, ' ');
    fv4ndo(unit, name);
    // Unit 15 is held by case.data.
    EXPECT_EQ(unit, 16);
    EXPECT_EQ(trimmed(name), "old.rsv4");
    EXPECT_EQ(cfic.slot(unit), "DBP");
    EXPECT_EQ(io_record_length(unit), 1000);
    unsigned char first = 0;
    ASSERT_EQ(io_read_direct(unit, 2, &first, 1), IO_OK);
    EXPECT_EQ(first, 'r');
    ficclo(unit);
    EXPECT_EQ(std::filesystem::file_size(dir() / "old.rsv4"), 2000u);
}

// Unlike ficndo, the leading blanks stay part of the name, so the existing old.rsv4 is not found.
TEST_F(RunFiles, Fv4ndoKeepsLeadingBlanksAndReportsTheNameMissing) {
    write_file("old.rsv4", "r");
    data_file("   old.rsv4\n");
    int32_t unit = 0;
    std::string name(80, ' ');
    EXPECT_EQ(exit_status_of([&] { fv4ndo(unit, name); }), 1);
    EXPECT_NE(screen().find("   old.rsv4"), std::string::npos) << screen();
    EXPECT_EQ(unit, 0);
}

TEST_F(RunFiles, Fv4ndoRefusesANameLinePastTheNameWidth) {
    write_file("old.rsv4", "r");
    // 8 name characters and 72 blanks fill columns 1 to 80, which puts the x in column 81.
    data_file("old.rsv4" + std::string(72, ' ') + "x\n");
    int32_t unit = 0;
    std::string name(80, ' ');
    EXPECT_EQ(exit_status_of([&] { fv4ndo(unit, name); }), 1);
    EXPECT_NE(screen().find("line 1 of file case.data has text past column 80"), std::string::npos) << screen();
    EXPECT_EQ(unit, 0);
}

TEST_F(RunFiles, Fv4ndoWithEveryUnitTakenStopsWithMessage306) {
    write_file("old.rsv4", "r");
    data_file("old.rsv4\n");
    // case.data holds unit 15 and these 24 scratch files take 16 to 39, which fills the table.
    for (int k = 16; k <= 39; ++k) {
        int32_t unit = 0;
        fictrv(1, unit);
    }
    int32_t unit = 0;
    std::string name(80, ' ');
    EXPECT_EQ(exit_status_of([&] { fv4ndo(unit, name); }), 1);
    EXPECT_NE(screen().find(" STOP in FV4NDO, IERRVQ = 306"), std::string::npos) << screen();
}

TEST_F(RunFiles, FictrvOpensUnnamedScratchFilesByNature) {
    const struct {
        int32_t nature;
        const char *slot;
    } cases[] = {{1, "QFT"}, {2, "QBT"}, {3, "DBT"}};
    // No data file is open here, so numbering starts at 15, and it climbs because the units stay
    // open until close_all.
    int32_t expected_unit = 15;
    for (const auto &c : cases) {
        int32_t unit = 0;
        fictrv(c.nature, unit);
        EXPECT_EQ(unit, expected_unit++);
        EXPECT_EQ(cfic.slot(unit), c.slot);
        EXPECT_EQ(io_file_name(unit), "");
    }
    // Unit 17 is the third case, the direct-access one.
    EXPECT_EQ(io_record_length(17), 19000);
    close_all();
    EXPECT_TRUE(std::filesystem::is_empty(dir()));
    int32_t unit = 0;
    EXPECT_EQ(exit_status_of([&] { fictrv(4, unit); }), 1);
}

} // namespace
} // namespace voran
