/*
 * Checks the table that gives out file units 15 to 39: which unit and three-letter slot an open
 * gets, what a close or delete leaves on disk, and which requests stop the run. The table and its
 * settings are global records, which the fixture resets around every test. The open helper wraps
 * ficop and returns the unit. ficclo and ficraz take the unit by reference and set it to zero once
 * closed, except for 999, which means all units and keeps its value. A stop arrives as a RunStop
 * exception, which most checks turn into an exit status before comparing the screen text.
 */
#include "kernel/unit_table.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "tests/support/sandbox.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace voran {
namespace {

class UnitTable : public testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        reset();
    }
    void TearDown() override {
        reset();
        Sandbox::TearDown();
    }
    // Fresh records undo what a test changed, such as the system name in osgen or the lengths in
    // acdir, so no test depends on the ones run before it.
    static void reset() {
        cfic = Cfic{};
        acdir = Acdir{};
        alloc = Alloc{};
        osgen = Osgen{};
        messg = Messg{};
    }

    // The unit goes in as 0 because ficop chooses it. With access "IMPOSE" the unit is an input
    // instead, so that test calls ficop directly.
    int32_t open(const std::string &name, const char *access = "SEQUENTIAL", const char *form = "FORMATTED",
                 const char *life = "PERM") {
        int32_t unit = 0;
        ficop(name, access, form, life, unit);
        return unit;
    }
    // Runs a call that must stop; gives the exit status.
    template <class F> int stop_status(F call) {
        try {
            call();
        } catch (const RunStop &stop) {
            return stop.exit_status;
        }
        // Coming here means the call returned. ADD_FAILURE is used because FAIL would return from
        // the function and cannot be used where a value is returned; -1 then differs from the
        // expected status 1.
        ADD_FAILURE() << "no stop";
        return -1;
    }
    std::size_t entries() const {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(dir())) ++n;
        return n;
    }
};

// Closing 15 makes it the lowest free unit again, so c.list gets it; 16 is still taken by b.list,
// so d.list gets 17.
TEST_F(UnitTable, LowestFreeUnitIsGivenOut) {
    EXPECT_EQ(open("a.list"), 15);
    EXPECT_EQ(open("b.list"), 16);
    EXPECT_EQ(cfic.slot(15), "QFP");
    int32_t unit = 15;
    ficclo(unit);
    EXPECT_EQ(unit, 0);
    EXPECT_EQ(cfic.slot(15), "   ");
    EXPECT_FALSE(io_is_open(15));
    EXPECT_EQ(open("c.list"), 15);
    EXPECT_EQ(open("d.list"), 17);
}

// The table has 25 places, units 15 to 39, so the 26th open finds none.
TEST_F(UnitTable, TwentySixthOpenStopsAtOnce) {
    for (int k = 0; k < 25; ++k) ASSERT_EQ(open("", "SEQ", "BIN", "TEMP"), 15 + k);
    EXPECT_EQ(stop_status([&] { open("", "SEQ", "BIN", "TEMP"); }), 1);
    EXPECT_EQ(screen(), "STOP in subr. FICOP : \ntrop de fichiers ouverts\ntoo many files open\n");
}

// The first letter of each word decides. S and Q both mean sequential, U and B both mean binary;
// for the life, S and T mean temporary, while P and also UNKNOWN mean permanent.
TEST_F(UnitTable, LettersOfTheSlot) {
    struct Case {
        const char *access, *form, *life, *slot;
    };
    const std::vector<Case> cases = {
        {"SEQUENTIAL", "FORMATTED", "UNKNOWN", "QFP"}, {"SEQ", "BIN", "PERM", "QBP"},
        {"S", "U", "P", "QBP"},                        {"Q", "F", "P", "QFP"},
        {"APPEND", "FORM", "PERM", "AFP"},             {"SEQ", "BIN", "TEMPORAIRE", "QBT"},
        {"D", "U", "T", "DBT"},                        {"DIRECT", "UNFORMATTED", "SCRATCH", "DBT"},
        {"D", "B", "P", "DBP"},
    };
    for (const auto &c : cases) {
        const int32_t unit = open("f.bin", c.access, c.form, c.life);
        EXPECT_EQ(cfic.slot(unit), c.slot) << c.access << ' ' << c.form << ' ' << c.life;
        EXPECT_TRUE(io_is_open(unit));
        // ficclo sets its argument to zero, so it gets a copy of the const unit.
        int32_t u = unit;
        ficclo(u);
    }
}

TEST_F(UnitTable, UnknownLettersStopAtOnce) {
    struct Case {
        const char *access, *form, *life, *french, *english;
    };
    const std::vector<Case> cases = {
        {"X", "F", "P", "mode d'acces non reconnu", "unknown access mode"},
        {"", "F", "P", "mode d'acces non reconnu", "unknown access mode"},
        {"S", "Z", "P", "mode de formatage non reconnu", "unknown formatting mode"},
        {"S", "F", "Q", "mode de conservation non reconnu", "unknown saving mode"},
    };
    // Marks how much screen text earlier cases left, so that each comparison covers exactly what
    // the new stop wrote.
    std::size_t seen = 0;
    for (const auto &c : cases) {
        EXPECT_EQ(stop_status([&] { open("f.txt", c.access, c.form, c.life); }), 1);
        const std::string expected = std::string("STOP in subr. FICOP :\n") + c.french + "\n" + c.english + "\n";
        EXPECT_EQ(screen().substr(seen), expected);
        seen = screen().size();
    }
    // The words are checked before the file is opened, so a refused request creates nothing.
    EXPECT_FALSE(exists("f.txt"));
}

TEST_F(UnitTable, NameIsTakenWithoutSurroundingBlanks) {
    const int32_t unit = open("   etude_calc.list   ");
    EXPECT_EQ(io_file_name(unit), "etude_calc.list");
    EXPECT_TRUE(exists("etude_calc.list"));
}

TEST_F(UnitTable, OpenRefusedBySystemStops) {
    EXPECT_EQ(stop_status([&] { open("nodir/etude.list"); }), 1);
    EXPECT_NE(screen().find("cannot open file nodir/etude.list"), std::string::npos) << screen();
    EXPECT_NE(screen().find("ouverture impossible du fichier nodir/etude.list"), std::string::npos);
    // An open that the system refuses must not keep its place in the table.
    EXPECT_EQ(cfic.slot(15), "   ");
}

TEST_F(UnitTable, CloseOfUnitZeroOrOutsideTheTable) {
    const int32_t opened = open("a.list");
    int32_t unit = 0;
    ficclo(unit);
    EXPECT_EQ(unit, 0);
    EXPECT_TRUE(io_is_open(opened));

    // 40 is the first number past the table. The stop must leave other open units as they are.
    unit = 40;
    EXPECT_EQ(stop_status([&] { ficclo(unit); }), 1);
    EXPECT_EQ(screen(), "STOP in subr. FIRACL : NUNIT=       40\n");
    EXPECT_TRUE(io_is_open(opened));
}

// What counts is whether anything was written, not whether it had content: one empty line or one
// empty record is enough to keep the file.
TEST_F(UnitTable, EmptyPermanentFilesAtClose) {
    struct Case {
        const char *what;
        const char *form;
        bool write_something;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"listing never written", "FORMATTED", false, false},
        {"listing with one empty line", "FORMATTED", true, true},
        {"binary file never written", "BIN", false, false},
        {"binary file with one empty record", "BIN", true, true},
    };
    for (const auto &c : cases) {
        // A case that keeps its file leaves f.out behind, and the next case must start without
        // one.
        std::filesystem::remove(dir() / "f.out");
        int32_t unit = open("f.out", "SEQ", c.form, "PERM");
        if (c.write_something) {
            if (c.form[0] == 'F')
                io_write_line(unit, "");
            else
                io_write_record(unit, {});
        }
        ficclo(unit);
        EXPECT_EQ(exists("f.out"), c.kept) << c.what;
    }
}

// This file existed before the open and was only read, so closing it must not remove it although
// it is empty.
TEST_F(UnitTable, EmptyInputFileIsKept) {
    write_file("empty.cfg", "");
    int32_t unit = open("empty.cfg");
    std::string line;
    EXPECT_EQ(io_read_line(unit, line), IO_EOF);
    ficclo(unit);
    EXPECT_TRUE(exists("empty.cfg"));
}

TEST_F(UnitTable, RazDeletesPermanentFilesAndClosesScratchFiles) {
    int32_t unit = open("etude_mail.resu", "SEQ", "BIN", "PERM");
    io_write_record(unit, {1, 2, 3});
    ficraz(unit);
    EXPECT_EQ(unit, 0);
    EXPECT_FALSE(exists("etude_mail.resu"));

    unit = open("", "SEQ", "BIN", "TEMP");
    // ficraz sets unit to zero, so the number is saved for the checks below.
    const int32_t scratch = unit;
    io_write_record(unit, {1});
    ficraz(unit);
    EXPECT_EQ(unit, 0);
    EXPECT_FALSE(io_is_open(scratch));
    EXPECT_EQ(cfic.slot(scratch), "   ");
    EXPECT_EQ(entries(), 0u);
}

TEST_F(UnitTable, CloseAllLeavesTheCallersVariable) {
    std::vector<int32_t> units = {open("a.list"), open("b.bin", "SEQ", "BIN"), open("", "D", "B", "T"),
                                  open("d.list")};
    io_write_line(units[0], "kept");
    io_write_record(units[1], {1});
    int32_t all = 999;
    ficclo(all);
    EXPECT_EQ(all, 999);
    // 25 units of three letters each make 75 blanks when all are free.
    EXPECT_EQ(cfic.slots, std::string(75, ' '));
    for (int32_t u : units) EXPECT_FALSE(io_is_open(u));
    EXPECT_TRUE(exists("a.list"));
    EXPECT_TRUE(exists("b.bin"));
    EXPECT_FALSE(exists("d.list")); // never written

    // "RAZ" over every unit closes as "CLO" does.
    open("e.list");
    // The table is empty after the close above, so e.list is known to be on unit 15.
    io_write_line(15, "kept");
    ficraz(all);
    EXPECT_EQ(all, 999);
    EXPECT_TRUE(exists("e.list"));
}

// The record length is NDIR * ICLB * 2 bytes: 2375 * 4 * 2 = 19000 and 1000 * 4 * 2 = 8000. One
// byte written to record 2 must still give a file of two full records.
TEST_F(UnitTable, DirectAccessRecordLength) {
    struct Case {
        int32_t ndir, iclb;
        int64_t recl;
    };
    for (const auto &c : {Case{2375, 4, 19000}, Case{1000, 4, 8000}}) {
        acdir.ndir = c.ndir;
        acdir.iclb = c.iclb;
        int32_t unit = open("work.bin", "DIRECT", "UNFORMATTED", "PERM");
        EXPECT_EQ(io_record_length(unit), c.recl);
        const unsigned char one = 1;
        ASSERT_EQ(io_write_direct(unit, 2, &one, 1), IO_OK);
        ficclo(unit); // a direct-access file is kept as it is
        EXPECT_EQ(static_cast<int64_t>(std::filesystem::file_size(dir() / "work.bin")), 2 * c.recl);
        // The close keeps the file, and the 38000 bytes of the first case would spoil the 16000
        // expected of the second.
        std::filesystem::remove(dir() / "work.bin");
    }
}

TEST_F(UnitTable, ImposedUnit) {
    int32_t unit = 20;
    ficop("imposed.txt", "IMPOSE", "FORMATTED", "PERM", unit);
    EXPECT_EQ(unit, 20);
    EXPECT_EQ(cfic.slot(20), "QFP");
    EXPECT_EQ(io_file_name(20), "imposed.txt");

    // An imposed unit outside the table is refused before the file is created.
    unit = 40;
    EXPECT_EQ(stop_status([&] { ficop("x.txt", "IMPOSE  ", "F", "P", unit); }), 1);
    EXPECT_FALSE(exists("x.txt"));
}

// The system name takes 8 characters of osgen.text from index 30, so the names are padded with
// blanks to keep the text's length.
TEST_F(UnitTable, SystemVariants) {
    // Recorded, not opened; closing frees the slot.
    osgen.text.replace(30, 8, "VMS     ");
    int32_t unit = open("vms.list");
    EXPECT_EQ(cfic.slot(unit), "QFP");
    EXPECT_FALSE(io_is_open(unit));
    EXPECT_FALSE(exists("vms.list"));
    ficclo(unit);
    EXPECT_EQ(cfic.slot(15), "   ");

    // Binary sequential records are bounded by NSEQ * ICLB * 2 bytes.
    osgen.text.replace(30, 8, "AEGIS   ");
    // With NSEQ = 2 the limit is 2 * 4 * 2 = 16 bytes if ICLB is 4, so the record of 16 passes and
    // the one of 17 fails.
    acdir.nseq = 2;
    unit = open("aegis.bin", "SEQ", "BIN");
    EXPECT_EQ(io_write_record(unit, std::vector<unsigned char>(16, 0)), IO_OK);
    EXPECT_EQ(io_write_record(unit, std::vector<unsigned char>(17, 0)), IO_ERROR);
}

// Nature sets access and form, age sets the life. Each word is cut or padded to the width of the
// string it goes into, so "DIRECT" becomes "DIRE" at width 4.
TEST_F(UnitTable, FiolnwWords) {
    struct Case {
        int32_t nature, age;
        std::size_t width;
        const char *access, *form, *life;
    };
    const std::vector<Case> cases = {
        {2, 3, 11, "SEQUENTIAL ", "UNFORMATTED", "PERMANENT  "},
        {2, 3, 1, "S", "U", "P"},
        {1, 2, 10, "SEQUENTIAL", "FORMATTED ", "TEMPORAIRE"},
        {3, 3, 4, "DIRE", "UNFO", "PERM"},
    };
    for (const auto &c : cases) {
        // Filling with '?' shows up any column that fiolnw leaves unwritten.
        std::string access(c.width, '?'), form(c.width, '?'), life(c.width, '?');
        fiolnw(c.nature, c.age, access, form, life);
        EXPECT_EQ(access, c.access) << c.nature << ' ' << c.age;
        EXPECT_EQ(form, c.form);
        EXPECT_EQ(life, c.life);
    }
    // Three different widths, each an exact fit, show that every string is filled to its own
    // length.
    std::string access(10, ' '), form(11, ' '), life(9, ' ');
    fiolnw(2, 3, access, form, life);
    EXPECT_EQ(access + form + life, "SEQUENTIALUNFORMATTEDPERMANENT");
}

// Ages 0 and 1 are refused here although ficndo accepts them, and natures 0 and 4 lie just outside
// the range 1 to 3.
TEST_F(UnitTable, FiolnwRefusalsStop) {
    struct Case {
        int32_t nature, age;
    };
    for (const auto &c : {Case{1, 0}, Case{1, 1}, Case{1, 4}, Case{0, 3}, Case{4, 3}}) {
        std::string access(1, ' '), form(1, ' '), life(1, ' ');
        EXPECT_THROW(fiolnw(c.nature, c.age, access, form, life), RunStop) << c.nature << ' ' << c.age;
    }
}

// Trailing blanks are ignored but leading ones count as part of the name, unlike in ficop, which
// drops both. An empty or blank name gives 0, not a stop.
TEST_F(UnitTable, Inqufi) {
    write_file("here.data", "x\n");
    struct Case {
        const char *name;
        int32_t exists;
    };
    for (const auto &c : {Case{"here.data", 1}, Case{"here.data     ", 1}, Case{"   here.data", 0},
                          Case{"missing.data", 0}, Case{"", 0}, Case{"    ", 0}}) {
        int32_t exists = -1;
        inqufi(c.name, exists);
        EXPECT_EQ(exists, c.exists) << '"' << c.name << '"';
    }
}

} // namespace
} // namespace voran
