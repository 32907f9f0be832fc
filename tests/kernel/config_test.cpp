/*
 * Checks how the program finds its installation files and fills its configuration records. bdconf
 * sets the file names, fipath turns a name into a path through the current directory or an
 * environment variable, and litmat puts back the defaults and then applies the KEY = value lines
 * of the machine file; liconf, which splits one such line, and locenv are also tested alone. The
 * records are globals that outlive a test, so tests scramble them or rely on litmat resetting
 * them. bdconf has to run before litmat, which looks for the file under the name bdconf sets.
 */
#include "kernel/config.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/output.hpp"
#include "tests/support/sandbox.hpp"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace voran {
namespace {

using Config = voran::testing::Sandbox;

using testing::exit_status_of;

// Dirties every configured record so that a test sees what defaut sets.
void scramble_configuration() {
    // The texts are fixed-width records, filled to their full length: 48 is 20 + 10 + 8 + 5 + 5,
    // the fields expect_defaults spells out.
    osgen.text = std::string(48, '?');
    osmem1.text = std::string(10, '?');
    osmem2 = {-1, -1};
    lonom = {-1, -1};
    elem.ncg = elem.ncm = elem.nprel = -1;
    acdir = {-1, -1, -1};
    const_.vgrand = -1.0;
    const_.kgrand = -1;
    osclc.text = std::string(26, '?');
    fadres.ipresu = fadres.iverfc = -1;
    // defaut leaves this switch alone, so the 7 survives it, and a test that needs another value
    // sets it itself.
    postpro.ipgmsh = 7;
}

// Leaves out postpro.ipgmsh, which is no default of defaut; callers check it where it matters.
void expect_defaults() {
    EXPECT_EQ(osgen.text, std::string(20, ' ') + "~~~~~~~~~~" + "~~~~~~~~" + "1X   " + "$    ");
    EXPECT_EQ(osmem1.text, "1000000   ");
    EXPECT_EQ(osmem2.lvamem, 800000);
    EXPECT_EQ(osmem2.lwamem, 20000);
    EXPECT_EQ(lonom.lnom1, 5);
    EXPECT_EQ(lonom.lnom2, 16);
    EXPECT_EQ(elem.ncm, 200);
    EXPECT_EQ(elem.ncg, 50);
    EXPECT_EQ(elem.nprel, 500);
    EXPECT_EQ(acdir.ndir, 2375);
    EXPECT_EQ(acdir.nseq, 2375);
    EXPECT_EQ(acdir.iclb, 4);
    EXPECT_EQ(const_.vgrand, 1.0e76);
    EXPECT_EQ(const_.kgrand, 2147483647);
    EXPECT_EQ(osclc.text, "databin listresutracdres_.");
    EXPECT_EQ(fadres.ipresu, 0);
    EXPECT_EQ(fadres.iverfc, 0);
}

// Names are padded with blanks to the width of their field, 40 for the variable and 20 for a file,
// so comparisons include the blanks.
TEST_F(Config, BdconfNamesTheInstallationFiles) {
    bdconf();
    EXPECT_EQ(varenv.name, "BRISEN" + std::string(34, ' '));
    EXPECT_EQ(ficonf.news, "DEVODIVE42.NOUV     ");
    EXPECT_EQ(ficonf.machine, "DEVODIVE42.MTRL     ");
    EXPECT_EQ(ficonf.language, "DEVODIVE42.LANG     ");
}

TEST_F(Config, DefautSetsEveryDefaultButTheGmshSwitch) {
    scramble_configuration();
    defaut();
    expect_defaults();
    EXPECT_EQ(postpro.ipgmsh, 7);
}

// The scrambled records show that litmat sets the defaults itself even when the file gives it no
// key to apply.
TEST_F(Config, EmptyOrCommentOnlyMachineFileKeepsTheDefaults) {
    bdconf();
    for (const std::string contents : {"", "# nothing but comments\n#NCG = 60\n"}) {
        SCOPED_TRACE(contents);
        write_file("DEVODIVE42.MTRL", contents);
        scramble_configuration();
        postpro.ipgmsh = 0;
        litmat();
        expect_defaults();
        // An input file is never deleted, even when it holds no record.
        EXPECT_TRUE(exists("DEVODIVE42.MTRL"));
        EXPECT_EQ(cfic.slots, std::string(75, ' '));
    }
}

TEST_F(Config, ShippedMachineFileHoldsTheDefaults) {
    bdconf();
    scramble_configuration();
    // The test writes no machine file in the sandbox, so the lookup in the current directory finds
    // none.
    litmat(); // found through BRISEN
    expect_defaults();
    // scramble_configuration left 7 here and defaut does not touch it, so this 0 does not come
    // from the defaults.
    EXPECT_EQ(postpro.ipgmsh, 0);
}

// The text of a machine file and what the records must hold once litmat has read it.
struct KeyCase {
    std::string contents;
    std::function<bool()> check;
};

// A key that is unknown or a value that is refused leaves the default, with no stop: ncg is then
// 50. A number may be written as a real if it is whole (6.0E1 gives 60, 60.5 is refused), and the
// last of repeated keys wins. Keys are case-sensitive, and a tab counts as part of the key, so
// "NCG" followed by a tab matches nothing. Texts are cut or padded to their field: "Linux-x86_64"
// becomes the 8 characters "Linux-x8".
TEST_F(Config, MachineFileKeys) {
    const KeyCase cases[] = {
        {"NCG = 60\n", [] { return elem.ncg == 60; }},
        {"   NCG   =   60   \n", [] { return elem.ncg == 60; }},
        {"ncg = 60\n", [] { return elem.ncg == 50; }},
        {"NCG\t= 60\n", [] { return elem.ncg == 50; }},
        {"NCG = 6.0E1\n", [] { return elem.ncg == 60; }},
        {"NCG = 60.5\n", [] { return elem.ncg == 50; }},
        {"NCG = abc\n", [] { return elem.ncg == 50; }},
        {"NCG =\n", [] { return elem.ncg == 50; }},
        {"NCG 60\n", [] { return elem.ncg == 50; }},
        {"#NCG = 60\n", [] { return elem.ncg == 50; }},
        {" #NCG = 60\n", [] { return elem.ncg == 50; }},
        {"NCG = 60\nNCG = 70\n", [] { return elem.ncg == 70; }},
        {"NCGNCGNCGNCGNCGNCGNCG = 60\n", [] { return elem.ncg == 50; }},
        // Only the first 42 characters of a value count.
        {"NCG = " + std::string(41, '0') + "60\n", [] { return elem.ncg == 6; }},
        {"MACHN = my machine 42\n", [] { return osgen.machine() == "my machine"; }},
        {"MACHN = x\n", [] { return osgen.machine() == "x         "; }},
        {"SYEX = Linux-x86_64\n", [] { return osgen.system() == "Linux-x8"; }},
        {"SFX3 = lis\n", [] { return osclc.sfx(3) == "lis "; }},
        {"CPAR1 = -+\n", [] { return osclc.cpar1() == '-'; }},
        {"CPAR2 = #\n", [] { return osclc.cpar2() == '#'; }},
        {"DIAL2 = $$\n", [] { return osgen.prompt() == "$$   "; }},
        {"IVERFC = 7\n", [] { return fadres.iverfc == 0; }},
        {"IVERFC = -1\n", [] { return fadres.iverfc == 0; }},
        {"IVERFC = 3\n", [] { return fadres.iverfc == 3; }},
        {"IPRESU = 1\nIPGMSH = 1\n", [] { return fadres.ipresu == 1 && postpro.ipgmsh == 1; }},
        {"VGRAND = 1.5D10\nKGRAND = -12\n", [] { return const_.vgrand == 1.5e10 && const_.kgrand == -12; }},
        {"VGRAND = big\n", [] { return const_.vgrand == 1.0e76; }},
        {"LVAMEM = 1000000\nLWAMEM=30000\n", [] { return osmem2.lvamem == 1000000 && osmem2.lwamem == 30000; }},
        {"NDIR = 1000\nNSEQ = 10\nLNOM1 = 8\n",
         [] { return acdir.ndir == 1000 && acdir.nseq == 10 && lonom.lnom1 == 8; }},
        // A '=' inside the value belongs to it.
        {"MAXMEM = a=b\n", [] { return osmem1.text == "a=b       "; }},
    };
    bdconf();
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.contents);
        write_file("DEVODIVE42.MTRL", c.contents);
        // litmat resets the other records for each case, but not this one, so a 1 from an earlier
        // case would carry over.
        postpro.ipgmsh = 0;
        litmat();
        EXPECT_TRUE(c.check());
    }
}

// ICLB is a key whose value cannot be changed: 4 is the default, and 8 stops the run instead of
// being ignored like a bad NCG.
TEST_F(Config, MachineFileWithAnotherIclbIsRefused) {
    bdconf();
    write_file("DEVODIVE42.MTRL", "ICLB = 8\n");
    EXPECT_EQ(exit_status_of([] { litmat(); }), 1);
    EXPECT_NE(screen().find("ICLB = 8"), std::string::npos);
    EXPECT_NE(screen().find(" STOP in LITMAT"), std::string::npos);
}

// A line of the machine file with text past its 80 columns would lose it
// (here the value of NCG): it is refused, naming the file and the line.
TEST_F(Config, MachineFileLinePastColumn80IsRefused) {
    bdconf();
    write_file("DEVODIVE42.MTRL", "# sizes\nNCG =" + std::string(80, ' ') + "60\n");
    EXPECT_EQ(exit_status_of([] { litmat(); }), 1);
    EXPECT_NE(screen().find("line 2 of file DEVODIVE42.MTRL has text past column 80"), std::string::npos)
        << screen();
}

// liconf on a file of given lines, one call per line.
class Liconf : public voran::testing::Sandbox {
  protected:
    // Opens the lines on unit 30, which liconf then reads in turn. The check is an EXPECT because
    // ASSERT needs a function that returns void.
    int32_t open(const std::string &contents) {
        write_file("conf.txt", contents);
        IoOpenSpec spec;
        spec.name = "conf.txt";
        EXPECT_EQ(io_open(30, spec), IO_OK);
        return 30;
    }
};

// The lengths are those of the text in the line, not of what was kept: the 26-letter key comes
// back as 20 characters with lkey 26, and the 45-digit value as 42 with lvalue 45. A caller must
// not take them as lengths of the returned strings. The key ends at its first blank ("a b = c"
// gives "a"), and a line without '=' has no key and is all value.
TEST_F(Liconf, SplitsLines) {
    struct Case {
        const char *line;
        int32_t status;
        const char *key;
        int32_t lkey;
        const char *value;
        int32_t lvalue;
    };
    const Case cases[] = {
        {"NCG = 60", 0, "NCG", 3, "60", 2},
        {"  key=  a b  ", 0, "key", 3, "a b", 3},
        {"a b = c", 0, "a", 1, "c", 1},
        {"NCG 60", 0, "", 0, "NCG 60", 6},
        {"   ", 0, "", 0, "", 0},
        {"= x", 0, "", 0, "x", 1},
        {"K =", 0, "K", 1, "", 0},
        {"K = a=b", 0, "K", 1, "a=b", 3},
        {"K\t= 1", 0, "K\t", 2, "1", 1},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ = 1", 0, "ABCDEFGHIJKLMNOPQRST", 26, "1", 1},
        {"K = 123456789012345678901234567890123456789012345", 0, "K", 1,
         "123456789012345678901234567890123456789012", 45},
    };
    std::string file;
    for (const Case &c : cases) file += std::string(c.line) + "\n";
    // The unit is opened once and each call takes the next line, so the loop below must follow the
    // order of the file.
    const int32_t unit = open(file);
    std::string key, value;
    int32_t lkey = 0, lvalue = 0, status = -1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        liconf(key, lkey, value, lvalue, status, unit);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(lkey, c.lkey);
        EXPECT_EQ(key, std::string(c.key) + std::string(20 - std::string(c.key).size(), ' '));
        EXPECT_EQ(lvalue, c.lvalue);
        EXPECT_EQ(value, std::string(c.value) + std::string(42 - std::string(c.value).size(), ' '));
    }
}

TEST_F(Liconf, CommentsAndEndOfFileLeaveKeyAndValue) {
    // Only '#' in column 1 makes a comment; a line has 80 columns.
    const int32_t unit = open("K = v\n#X = y\n" + std::string(78, ' ') + "K     \n");
    std::string key, value;
    int32_t lkey = 0, lvalue = 0, status = -1;
    liconf(key, lkey, value, lvalue, status, unit);
    ASSERT_EQ(status, 0);
    liconf(key, lkey, value, lvalue, status, unit);
    // Status 0 is a line that was split, 1 a comment and 2 the end of the file. After 1 or 2 the
    // key and value are still those of the line before, so a caller has to test the status before
    // using them.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(sub(key, 1, lkey), "K");
    EXPECT_EQ(sub(value, 1, lvalue), "v");
    liconf(key, lkey, value, lvalue, status, unit);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lkey, 0); // columns 79-80 hold "K ": no '=
    EXPECT_EQ(sub(value, 1, lvalue), "K");
    liconf(key, lkey, value, lvalue, status, unit);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(sub(value, 1, 1), "K");
}

// Trailing blanks of the name are dropped before the lookup. A value that is empty or all blanks
// counts as not found, and the returned text is then 200 blanks.
TEST_F(Config, LocenvTreatsUnsetEmptyAndBlankAlike) {
    int32_t found = -1, length = -1;
    std::string value;
    unsetenv("VORAN_TEST_VAR");
    locenv("VORAN_TEST_VAR   ", found, length, value);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(length, 0);
    for (const char *v : {"", "   "}) {
        setenv("VORAN_TEST_VAR", v, 1);
        locenv("VORAN_TEST_VAR", found, length, value);
        EXPECT_EQ(found, 0);
        EXPECT_EQ(value, std::string(200, ' '));
    }
    setenv("VORAN_TEST_VAR", " /a b/  ", 1);
    locenv("VORAN_TEST_VAR ", found, length, value);
    EXPECT_EQ(found, 1);
    // The leading blank is kept and the two trailing ones are not: " /a b/" has 6 characters.
    EXPECT_EQ(length, 6);
    EXPECT_EQ(value.size(), 200u);
    EXPECT_EQ(value.substr(0, 6), " /a b/");
}

TEST_F(Config, FipathLooksInTheCurrentDirectoryFirst) {
    const std::string inst = (dir() / "inst/").string();
    std::filesystem::create_directory(dir() / "inst");
    write_file("inst/F.TXT", "x\n");
    write_file("F.TXT", "x\n");
    std::string path;
    int32_t lpath = -1;

    unsetenv("BRISEN"); // not needed when the file is here
    // The arguments are the variable, the file name and its length without padding, then the mode.
    // With mode 0 a file in the current directory is taken before the variable is looked at, so an
    // unset BRISEN does no harm here.
    fipath("BRISEN", "F.TXT               ", 5, 0, path, lpath);
    EXPECT_EQ(lpath, 5);
    EXPECT_EQ(path, fixed("F.TXT", 200));

    // Mode 2 never looks in the current directory.
    setenv("BRISEN", inst.c_str(), 1);
    fipath("BRISEN", "F.TXT", 5, 2, path, lpath);
    EXPECT_EQ(path.substr(0, static_cast<std::size_t>(lpath)), inst + "F.TXT");

    // With the local copy gone, mode 0 falls back on the directory of the variable.
    std::filesystem::remove(dir() / "F.TXT");
    fipath("BRISEN", "F.TXT", 5, 0, path, lpath);
    EXPECT_EQ(path.substr(0, static_cast<std::size_t>(lpath)), inst + "F.TXT");
}

// The path is the variable and the name joined as they are: ".../inst" and "F.TXT" give
// ".../instF.TXT". A directory in BRISEN therefore has to end with '/'.
TEST_F(Config, FipathPutsNoSeparatorAfterTheVariable) {
    write_file("instF.TXT", "x\n");
    const std::string inst = (dir() / "inst").string();
    setenv("BRISEN", inst.c_str(), 1);
    std::string path;
    int32_t lpath = -1;
    fipath("BRISEN", "F.TXT", 5, 2, path, lpath);
    EXPECT_EQ(path.substr(0, static_cast<std::size_t>(lpath)), inst + "F.TXT");
}

// Mode 2 reports a missing file with a length of 0 and returns, where mode 0 stops the run; the
// caller has to test lpath before using the path.
TEST_F(Config, FipathOptionalFileMissing) {
    setenv("BRISEN", "/nonexistent-dir/", 1);
    std::string path;
    int32_t lpath = -1;
    fipath("BRISEN", "F.TXT", 5, 2, path, lpath);
    EXPECT_EQ(lpath, 0);

    // An empty name names no file, though the directory exists.
    setenv("BRISEN", (dir().string() + "/").c_str(), 1);
    fipath("BRISEN", "", 0, 2, path, lpath);
    EXPECT_EQ(lpath, 0);

    // A path longer than 200 columns names nothing.
    const std::string deep = "/" + std::string(198, 'd') + "/";
    setenv("BRISEN", deep.c_str(), 1);
    fipath("BRISEN", "F.TXT", 5, 2, path, lpath);
    EXPECT_EQ(lpath, 0);
    EXPECT_EQ(path.size(), 200u);
}

// Even mode 2, which lets the file be missing, stops when the variable itself is not set.
TEST_F(Config, FipathStopsWhenTheVariableIsUnset) {
    unsetenv("BRISEN");
    std::string path;
    int32_t lpath = -1;
    for (int32_t mode : {0, 2}) {
        EXPECT_EQ(exit_status_of([&] { fipath("BRISEN   ", "F.TXT", 5, mode, path, lpath); }), 1);
    }
    const std::string expected = "      \n      \n"
                                 " **** Environnement VORAN-GRMT correspondant a BRISEN non  defini ****\n"
                                 "      Environment  corresponding to BRISEN not defined\n"
                                 "      \n"
                                 " STOP in FIPATH, IERRVQ = 1\n"
                                 "      \n";
    // Both modes have written their stop to the same screen, so only its start, the first message,
    // is compared.
    EXPECT_EQ(screen().substr(0, expected.size()), expected);
}

TEST_F(Config, FipathStopsWhenTheFileIsNowhere) {
    std::filesystem::create_directory(dir() / "inst");
    const std::string inst = (dir() / "inst/").string();
    setenv("BRISEN", inst.c_str(), 1);
    std::string path;
    int32_t lpath = -1;
    // The name comes padded to 20 columns; the length 15 keeps the blanks out of the path and the
    // message.
    EXPECT_EQ(exit_status_of([&] { fipath("BRISEN", "DEVODIVE42.MTRL     ", 15, 0, path, lpath); }), 1);
    const std::string expected = "      \n      \n"
                                 " **** Fichier DEVODIVE42.MTRL non accessible ****\n"
                                 "      \n"
                                 "      File    DEVODIVE42.MTRL  not reachable\n"
                                 "              Verify the path defined by BRISEN\n"
                                 "              \"" +
                                 inst +
                                 "\"\n"
                                 "      \n"
                                 " STOP in FIPATH, IERRVQ = 2\n"
                                 "      \n";
    EXPECT_EQ(screen(), expected);
}

// A machine file that cannot be found stops the run in fipath, unlike an empty one, which gives
// the defaults.
TEST_F(Config, LitmatStopsWhenTheMachineFileIsNowhere) {
    bdconf();
    std::filesystem::create_directory(dir() / "inst");
    setenv("BRISEN", (dir() / "inst/").string().c_str(), 1);
    EXPECT_EQ(exit_status_of([] { litmat(); }), 1);
    EXPECT_NE(screen().find(" STOP in FIPATH, IERRVQ = 2"), std::string::npos);
}

} // namespace
} // namespace voran
