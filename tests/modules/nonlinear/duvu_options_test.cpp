// The option lines of DUVU (ledonl): a table of option snippets with the
// records, outputs and files each sets; the edge cases of the option list
// (no option, a line stepped back over, an empty record still consumed);
// the stops of malformed or impossible values, each naming DUVU and the
// option; and the files an option would write over a file the module reads
// or one of the run's own files, refused before anything is written.
#include "modules/nonlinear/duvu.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/text.hpp"
#include "records/kernel.hpp"
#include "records/laws.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace voran {
namespace {

// The outputs of one call.
struct Outputs {
    // No data line of the tests holds -7, so a check for -7 proves that ledonl did not write the
    // output. Zero would not do as a marker, because an STN line can set NSTOK or NUMO to 0.
    int32_t nstok = -7, numo = -7, nbelm = -7; // kept unless STN or GAU sets them
    // KNELM has room for the 3 elements of the model, so a GAU count of 4 has to be refused before
    // its list is stored. KNUMO holds 100 nodes, which is the limit named by the stop on a NUMO of
    // 101.
    FArray<int32_t> kincr = FArray<int32_t>(100), knumo = FArray<int32_t>(100), knelm = FArray<int32_t>(3),
                    ksre = FArray<int32_t>(100);
    // These start at values other than their defaults (0, 0, 11 and 11), so expect_defaults fails
    // if ledonl leaves one of them unset.
    int32_t ncourb = -1, ndp = -1, icod1 = -1, icod2 = -1;
    double coef = -1.0, tolsau = -1.0;
};

// A model of 4 nodes of 2 degrees of freedom, 3 elements in 2 groups, 2
// load cases; DUVU of 5 increments.
class DuvuOptions : public testing::ModuleRun {
  protected:
    // The counts set here are the bounds the refusals step just beyond: node 5 of 4, element 4 of
    // 3, group 3 of 2, degree of freedom 3 of 2. A change to one of them changes what those
    // entries test.
    void SetUp() override {
        ModuleRun::SetUp();
        start();
        codl.nnt = 4;
        codl.ndln = 2;
        codl.ndlt = 8;
        elem.nelt = 3;
        elem.ngrpe = 2;
        cchar.nchar = 2;
        plas.nincr = 5;
        plas.imet = 1;
        // One entry more than there are nodes: the degrees of freedom of node n number kdlnc(n+1)
        // - kdlnc(n). The values 0, 2, 4, 6, 8 give 2 for each node and end at NDLT = 8.
        model::kdlnc.allocate(5);
        for (int32_t n = 1; n <= 5; ++n) model::kdlnc(n) = 2 * (n - 1);
    }

    // Reads the options of `text` (the data file from its start).
    void read(const std::string &text) {
        // The text starts directly with an option line; the keyword DUVU and its own records are
        // not part of it, since ledonl is called by itself.
        open_data(text);
        // Every increment starts flagged 1, so the zeros of an SRE record stand out from entries
        // that were not read.
        o.ksre.fill(1);
        // On return the data unit stands where the option list ended, and next_line relies on this
        // to show which line the module loop would get.
        ledonl(o.nstok, o.kincr.view(), o.numo, o.knumo.view(), o.nbelm, o.knelm.view(), o.ksre.view(), o.ncourb,
               o.ndp, o.coef, o.tolsau, o.icod1, o.icod2);
    }

    // The next line of the data file as it stands ("" at its end).
    std::string next_line() {
        // The line keeps its leading blanks, which lets a test tell "  dpl" from "dpl". Reading it
        // moves the data file on, so a second call gives the line after it.
        std::string line;
        if (io_read_line(esexe.data_unit, line) != IO_OK) return "";
        return line;
    }

    std::string status_code() {
        // The status file is read back by name, so what is still held in the output buffers has to
        // reach the disk first.
        io_flush_all();
        std::string text = read_file("etude_calc.mesg");
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        // A text of blanks only has been emptied by the loop above, and find_first_not_of then
        // returns npos, which substr would reject with an exception. The minimum with the size
        // turns that into an empty result. A record such as "  200" gives "200".
        return text.substr(std::min(text.find_first_not_of(' '), text.size()));
    }

    // GoogleTest builds a new fixture object for each test, so the marker values are back in place
    // for every snippet.
    Outputs o;
};

// One row of the table: the text fed to ledonl, the position it must stop at and the state it must
// leave. The check receives the outputs and reads the global records directly.
struct Snippet {
    const char *name;
    const char *text;                      // the option lines, then the next module keyword
    // Compared exactly, blanks included. A wrong value here means that an option took a record too
    // many or too few.
    const char *next;                      // the line the module loop reads next
    std::function<void(const Outputs &)> check;
};

// Without this, GoogleTest would print the parameter as raw bytes, since it has no way to show a
// struct holding a std::function.
void PrintTo(const Snippet &s, std::ostream *os) { *os << s.name; }

class OptionSnippets : public DuvuOptions, public ::testing::WithParamInterface<Snippet> {};

TEST_P(OptionSnippets, SetTheirRecords) {
    const Snippet &s = GetParam();
    // The REA 2 snippet reads old.rea, so the file must exist before the options are read; an
    // empty one is enough because the test looks at the units and names and not at the contents.
    write_file("old.rea", "");
    read(s.text);
    // Checked for each snippet beside its values: an option can set the right records and still
    // leave the list one line off, which would make the next module start on the wrong line.
    EXPECT_EQ(next_line(), s.next);
    s.check(o);
}

// The state after a list without options. It has three parts: outputs ledonl must set itself,
// outputs it must leave alone, and records that must say that no option is in force.
void expect_defaults(const Outputs &o) {
    EXPECT_EQ(o.ncourb, 0);
    EXPECT_EQ(o.ndp, 0);
    EXPECT_EQ(o.coef, 400.0);
    EXPECT_EQ(o.tolsau, 0.01);
    EXPECT_EQ(o.icod1, 11);
    EXPECT_EQ(o.icod2, 11);
    // These three keep the marker, so a caller has to give them a value before the call if it uses
    // them without STN or GAU.
    EXPECT_EQ(o.nstok, -7);
    EXPECT_EQ(o.numo, -7);
    EXPECT_EQ(o.nbelm, -7);
    EXPECT_EQ(arc.ibrid, 1);
    EXPECT_EQ(stok.kind, 0);
    EXPECT_EQ(frep.read_unit, 0);
    EXPECT_EQ(frep.write_unit, 0);
    EXPECT_EQ(mreac.irea, 0);
    EXPECT_EQ(fsec.mode, 0);
    EXPECT_EQ(murta.words(1), 0);
}

// Each text ends its list with a line that is not taken as an option, so that the position check
// has something to find. The records between an option and that line are laid out one per line, in
// the order the option reads them.
INSTANTIATE_TEST_SUITE_P(
    Duvu, OptionSnippets,
    ::testing::Values(
        Snippet{"NoOptionLine", "LINE\n", "LINE", expect_defaults},
        Snippet{"LowerCaseEndsTheList", "  dpl\n", "  dpl",
                [](const Outputs &) { EXPECT_EQ(tbmul.dpl, 0); }},
        Snippet{"FseEndsTheList", "FSE\n1 1 2 0.1\n", "FSE", [](const Outputs &) { EXPECT_EQ(fsec.mode, 0); }},
        Snippet{"Switches", "NDP\nECM\nDPL\nDTO\nDLI\nCMA\nCR1\nCR2\nCRG\nHEC\nHPE\nPIL\nPRT\nRGT\nTRX\nPAR\nLINE\n",
                "LINE",
                [](const Outputs &o) {
                    EXPECT_EQ(o.ndp, 1);
                    // ECM leaves 2 in its word, unlike the switches in the loop below, which leave
                    // 1.
                    EXPECT_EQ(tbmul.ecm, 2);
                    for (int32_t w : {tbmul.dpl, tbmul.dto, tbmul.cma, tbmul.cr1, tbmul.cr2, tbmul.crg})
                        EXPECT_EQ(w, 1);
                    EXPECT_EQ(tbmul.rfs, 2);
                    EXPECT_EQ(cphired.value, 1);
                    EXPECT_EQ(ihomog.value, 1);
                    EXPECT_EQ(iterlo.pil, 1);
                    EXPECT_EQ(proto.prt, 1);
                    EXPECT_EQ(proto.rgt, 1);
                    // SetUp put the method at 1, so 13 shows that the list of switches can change
                    // the method chosen before the options were read.
                    EXPECT_EQ(plas.imet, 13);
                }},
        Snippet{"StnWithAllIncrements", "STN\n5\n2\n1 4\n1 1\nsto.bin\nres.txt\nLINE\n", "LINE",
                [](const Outputs &o) {
                    // NSTOK equals the 5 increments of the model, so no KINCR list follows. The
                    // lines are then NUMO = 2, the nodes 1 and 4, the flags MBIN and MFOR, and one
                    // file name for each flag that is set.
                    EXPECT_EQ(o.nstok, 5);
                    EXPECT_EQ(o.numo, 2);
                    EXPECT_EQ(o.knumo(1), 1);
                    EXPECT_EQ(o.knumo(2), 4);
                    EXPECT_EQ(stok.kind, 1);
                    EXPECT_EQ(stok.mbin, 1);
                    EXPECT_EQ(stok.mfor, 1);
                    EXPECT_EQ(trim(fstok.ficsto()), "sto.bin");
                    EXPECT_EQ(trim(fstok.ficres()), "res.txt");
                }},
        // NSTOK = 0 reads an empty KINCR record, which takes a line.
        Snippet{"StnWithNoIncrementTakesALine", "STN\n0\n99\n1\n3\n0 0\nLINE\n", "LINE",
                [](const Outputs &o) {
                    EXPECT_EQ(o.nstok, 0);
                    EXPECT_EQ(o.numo, 1);
                    EXPECT_EQ(o.knumo(1), 3);
                    EXPECT_EQ(stok.mbin, 0);
                }},
        Snippet{"StnWithSomeIncrements", "STN\n2\n2 5\n0\n\n0 0\nLINE\n", "LINE",
                [](const Outputs &o) {
                    // 2 is neither 0 nor the full 5, so the increments 2 and 5 are read from a
                    // list. NUMO = 0 then takes the blank line as its empty node record, in the
                    // same way as an empty KINCR.
                    EXPECT_EQ(o.nstok, 2);
                    EXPECT_EQ(o.kincr(1), 2);
                    EXPECT_EQ(o.kincr(2), 5);
                    EXPECT_EQ(o.numo, 0);
                }},
        Snippet{"GauWithZeroMeansEveryElement", "GAU\n0\ngauss.txt\nLINE\n", "LINE",
                [](const Outputs &o) {
                    // The count comes back as 3 and not as the 0 that was read, with the list
                    // filled in as 1, 2, 3. No list record is read in this case: the file name
                    // follows the 0 directly.
                    EXPECT_EQ(o.nbelm, 3);
                    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(o.knelm(i), i);
                    EXPECT_EQ(stok.gau, 1);
                    EXPECT_EQ(trim(fstok.ficgau()), "gauss.txt");
                }},
        Snippet{"GauWithAList", "GAU\n2\n3 1\ng.txt\nLINE\n", "LINE",
                [](const Outputs &o) {
                    // The elements stay in the order given, 3 before 1; they are not sorted.
                    EXPECT_EQ(o.nbelm, 2);
                    EXPECT_EQ(o.knelm(1), 3);
                    EXPECT_EQ(o.knelm(2), 1);
                }},
        Snippet{"Rea2ReadsThenWrites", "REA\n2\nold.rea\nnew.rea\nLINE\n", "LINE",
                [](const Outputs &) {
                    // The first name is the file to read and the second the file to write. The two
                    // must differ, since naming one file for both is refused.
                    EXPECT_EQ(mreac.irea, 2);
                    EXPECT_GT(mreac.read_unit, 0);
                    EXPECT_GT(mreac.write_unit, 0);
                    EXPECT_EQ(io_file_name(mreac.read_unit), "old.rea");
                    EXPECT_EQ(io_file_name(mreac.write_unit), "new.rea");
                    EXPECT_EQ(trim(freac.read()), "old.rea");
                    EXPECT_EQ(trim(freac.written()), "new.rea");
                }},
        Snippet{"Rea3OpensNoFile", "REA\n3\nLINE\n", "LINE",
                [](const Outputs &) {
                    // The write unit is -1 here, a value distinct from the 0 that stands for a
                    // unit not in use, as in the read unit below.
                    EXPECT_EQ(mreac.irea, 3);
                    EXPECT_EQ(mreac.write_unit, -1);
                    EXPECT_EQ(mreac.read_unit, 0);
                }},
        Snippet{"Rea4ActsAs1", "REA\n4\nr.rea\nLINE\n", "LINE",
                [](const Outputs &) {
                    // The record keeps the code as read, 4, so code that tests IREA has to allow
                    // for it. Only one name follows, and it is opened for writing.
                    EXPECT_EQ(mreac.irea, 4);
                    EXPECT_EQ(io_file_name(mreac.write_unit), "r.rea");
                    EXPECT_EQ(mreac.read_unit, 0);
                }},
        Snippet{"FsrFollowedByAnotherOption", "FSR\n1 1.0 2.0 0.01\nDPL\nLINE\n", "LINE",
                [](const Outputs &) {
                    // After its record FSR has to look at the next line, because an EG line may
                    // follow. DPL is not EG, so it must be handed back to the option list;
                    // otherwise the DPL word would stay 0.
                    EXPECT_EQ(fsec.mode, 1);
                    EXPECT_EQ(fsec.ifsc, 1);
                    EXPECT_EQ(fsec.fsmin, 1.0);
                    EXPECT_EQ(fsec.fsmax, 2.0);
                    EXPECT_EQ(fsec.fsprc, 0.01);
                    EXPECT_EQ(tbmul.dpl, 1);
                }},
        Snippet{"FsrWithExcludedGroups", "FSR\n0 1 3 0.05\nEG\n2 2 1\nLINE\n", "LINE",
                [](const Outputs &) {
                    // The first word is the number of excluded groups and their numbers follow in
                    // the order given, so 2, 2, 1 means two groups: 2, then 1.
                    EXPECT_EQ(fseg.words(1), 2);
                    EXPECT_EQ(fseg.words(2), 2);
                    EXPECT_EQ(fseg.words(3), 1);
                }},
        Snippet{"Fsc", "FSC\n1 2 1.0 2.0 0.01\nLINE\n", "LINE",
                [](const Outputs &) {
                    // FSC stores mode 2 where FSR stores 1, and both share the bounds and the
                    // precision. This is why the two options cannot be given together. FSC has one
                    // field more, INDFC, between the first integer and the bounds.
                    EXPECT_EQ(fsec.mode, 2);
                    EXPECT_EQ(fsec.indfc, 2);
                    EXPECT_EQ(fsec.fsmax, 2.0);
                }},
        Snippet{"Itg2Becomes11", "ITG\n2\nITC\n1\nLINE\n", "LINE",
                [](const Outputs &o) {
                    // ITG fills the first code and ITC the second. The 2 is replaced by 11 and the
                    // run goes on, while the 1 is kept as given.
                    EXPECT_EQ(o.icod1, 11);
                    EXPECT_EQ(o.icod2, 1);
                }},
        Snippet{"ArcErrGmsCrmDbgMulSre",
                "ARC\n2\n250.\nERR\n1\n0.05\nGMS\n3\nCRM\n0.7\nDBG\n4\nMUL\n1 0\nSRE\n1 0 1 0 1\nEST\n1\nLINE\n",
                "LINE",
                [](const Outputs &o) {
                    EXPECT_EQ(arc.ibrid, 2);
                    EXPECT_EQ(o.coef, 250.0);
                    EXPECT_EQ(stok.merr, 1);
                    EXPECT_EQ(o.tolsau, 0.05);
                    EXPECT_EQ(stok.kind, 2);
                    EXPECT_EQ(o.ncourb, 3);
                    EXPECT_EQ(repmb.flag, 1);
                    EXPECT_EQ(repmb.value, 0.7);
                    EXPECT_EQ(noli.nsub, 4);
                    // One flag for each of the 5 increments. The zeros at 2 and 4 are the proof
                    // that the record was read, since the array was filled with ones.
                    const int32_t flags[5] = {1, 0, 1, 0, 1};
                    for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(o.ksre(i), flags[i - 1]);
                    EXPECT_EQ(est.asked, 1);
                    EXPECT_EQ(est.itypee, 1);
                }},
        Snippet{"SfcWithACaseOutOfRangeUsesCase1", "SFC\n3 2 7\ncurve.txt\nLINE\n", "LINE",
                [](const Outputs &) {
                    // The model has 2 load cases, so case 7 falls back to 1 without a stop. The
                    // node and the degree of freedom of the same record are treated more strictly:
                    // a value outside the model ends the run with code 1001.
                    EXPECT_EQ(stocha.numnod, 3);
                    EXPECT_EQ(stocha.numddl, 2);
                    EXPECT_EQ(stocha.numcha, 1);
                    EXPECT_EQ(io_file_name(stocha.unit), "curve.txt");
                }},
        Snippet{"TrvWithZeroTakesALine", "TRV\n0\n7\nLINE\n", "LINE",
                [](const Outputs &) { EXPECT_EQ(stocha.ncharg, 0); }},
        Snippet{"TrvCases", "TRV\n2\n2 1\nLINE\n", "LINE",
                [](const Outputs &) {
                    EXPECT_EQ(stocha.ncharg, 2);
                    EXPECT_EQ(stocha.cases(1), 2);
                    EXPECT_EQ(stocha.cases(2), 1);
                }},
        Snippet{"PrcNodesAndForces", "PRC\n2\n1 4\n10. 20.\nLINE\n", "LINE",
                [](const Outputs &) {
                    // Count, nodes and forces lie one after the other in a single array. With 2
                    // nodes, the nodes are in words 2 and 3 and the forces in words 4 and 5, so
                    // the force of the i-th node is at word 1 + 2 + i.
                    EXPECT_EQ(preco.in_force, 1);
                    const double v[5] = {2, 1, 4, 10, 20};
                    for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(preco.values(i), v[i - 1]);
                }},
        Snippet{"ActPhases", "ACT\n1 3\nLINE\n", "LINE",
                [](const Outputs &) {
                    // Word 1 says that phases are in force, and word g + 1 holds the increment at
                    // which group g starts: group 1 at increment 1, group 2 at increment 3.
                    EXPECT_EQ(murta.words(1), 1);
                    EXPECT_EQ(murta.words(2), 1);
                    EXPECT_EQ(murta.words(3), 3);
                }},
        // The names keep their length: a name cut to 16 characters would be
        // another file.
        Snippet{"PrsWithPvAndInValue", "PRS\npore_pressures_of_stage_2.bin\nPV 2.5\nIN\n1 7.0\nLINE\n", "LINE",
                [](const Outputs &) {
                    // PV gives the divisor. The integer after IN chooses between a constant, read
                    // here as 7.0, and a file name, which is the case with 2.
                    EXPECT_EQ(tbmul.prs, 1);
                    EXPECT_EQ(trim(fprs.file), "pore_pressures_of_stage_2.bin");
                    EXPECT_EQ(fprs.divisor, 2.5);
                    EXPECT_EQ(fprs.constant, 7.0);
                }},
        Snippet{"PrsWithInFile", "PRS\np.bin\nPV 2.5\nIN\n2 initial_pore_pressures.bin\nLINE\n", "LINE",
                [](const Outputs &) { EXPECT_EQ(trim(fprs.initial), "initial_pore_pressures.bin"); }},
        Snippet{"PrsFollowedByAnotherOption", "PRS\np.bin\nDPL\nLINE\n", "LINE", [](const Outputs &) {
                    // The line after the file name is not PV, so it goes back to the option list.
                    // A divisor of 0 and a blank initial file are the state when PV and IN are not
                    // given.
                    EXPECT_EQ(tbmul.dpl, 1);
                    EXPECT_EQ(fprs.divisor, 0.0);
                    EXPECT_EQ(trim(fprs.initial), "");
                }}),
    [](const ::testing::TestParamInfo<Snippet> &info) { return std::string(info.param.name); });

TEST_F(DuvuOptions, RestartFilesAreOpenedAndShown) {
    // INI and REB both name this file below. Two options that only read may share a file; the
    // refusal applies when one of them writes it.
    write_file("stage1.rst", "");
    esexe.mexe = 1;
    read("INI\nstage1.rst\nSTK\nstage2.rst\nREB\nstage1.rst\nLINE\n");
    EXPECT_EQ(io_file_name(frep.read_unit), "stage1.rst");
    EXPECT_EQ(io_file_name(frep.write_unit), "stage2.rst");
    EXPECT_EQ(io_file_name(freb.unit), "stage1.rst");
    io_flush_all();
    const std::string listing = read_file("etude_calc.list");
    EXPECT_NE(listing.find("stage2.rst"), std::string::npos) << listing;
}

TEST_F(DuvuOptions, ASetUpCodeOtherThan1Or11IsReplacedWithTwoScreenLines) {
    read("ITG\n2\nITC\n0\nLINE\n");
    // The two codes are checked separately, so that neither 2 nor 0 gets through, whichever option
    // carries it.
    EXPECT_EQ(o.icod1, 11);
    EXPECT_EQ(o.icod2, 11);
    // In free format: the integers in their default width.
    for (const char *line : {" mauvaise valeur de ICOD1 :           2\n", "   ---> ICOD1 remis a           11\n",
                             " mauvaise valeur de ICOD2 :           0\n"})
        EXPECT_NE(screen().find(line), std::string::npos) << screen();
}

TEST_F(DuvuOptions, ALaterLineReplacesTheFileOfAnEarlierOne) {
    // The unit an earlier module left in the curve word is not this list's.
    IoOpenSpec other;
    // The file is opened here directly and not through an option, so ledonl finds an open unit in
    // the curve word that its own list did not open.
    other.name = "other.txt";
    ASSERT_EQ(io_open(37, other), IO_OK);
    stocha.unit = 37;
    read("STK\na.rst\nSTK\nb.rst\nSFC\n1 1 1\nc.txt\nLINE\n");
    EXPECT_EQ(io_file_name(frep.write_unit), "b.rst");
    int32_t open_on_a = 0;
    // The first STK file has to be closed when the second replaces it, or its unit would stay
    // taken for the rest of the run. The test of io_is_open comes first, so a name is asked of
    // open units only.
    for (int32_t u = 15; u <= 39; ++u) open_on_a += io_is_open(u) && io_file_name(u) == "a.rst";
    EXPECT_EQ(open_on_a, 0);
    EXPECT_EQ(io_file_name(stocha.unit), "c.txt");
    // SFC puts its own unit in the word but must not close the one it found there, because another
    // module may still be writing to it.
    EXPECT_TRUE(io_is_open(37));
}

// One row for a stop: the option text, an optional change of the model, and the code and message
// expected. The text need not be complete, as nothing after the refused value is read.
struct Refusal {
    const char *name;
    const char *text;
    const char *code;  // on the status file ("" for a stop without a code of its own)
    const char *shown; // on the screen or the error output
    // Does nothing by default, so the test can call it for every row. The rows that need another
    // model, such as 10001 groups, change the records here.
    std::function<void()> model = [] {};
};

void PrintTo(const Refusal &r, std::ostream *os) { *os << r.name; }

class OptionRefusals : public DuvuOptions, public ::testing::WithParamInterface<Refusal> {};

TEST_P(OptionRefusals, StopWithAMessage) {
    const Refusal &r = GetParam();
    // The file has contents so that an option opening it for writing, even one that stops
    // afterwards, would be noticed by the comparison at the end.
    write_file("stage1.rst", "stage 1");
    // It has to run after SetUp, which would overwrite its changes, and before the options are
    // read, since the values are checked against the records during the reading.
    r.model();
    EXPECT_EQ(testing::exit_status_of([&] { read(r.text); }), 1);
    // A stop without a code of its own still writes one to the status file, the general 9999, so
    // an empty code in the table does not mean an empty file.
    if (std::string(r.code).empty()) EXPECT_EQ(status_code(), "9999");
    else EXPECT_EQ(status_code(), r.code);
    // Some stops print on the screen and others on the error output, so the text is looked for in
    // both together.
    EXPECT_NE((screen() + errors()).find(r.shown), std::string::npos) << screen() << errors();
    // A file the module reads is never truncated.
    EXPECT_EQ(read_file("stage1.rst"), "stage 1");
}

INSTANTIATE_TEST_SUITE_P(
    Duvu, OptionRefusals,
    ::testing::Values(
        Refusal{"FsrAfterFsc", "FSC\n1 1 1. 2. 0.1\nFSR\n1 1. 2. 0.1\n", "", "CONFLIT ENTRE OPTIONS FSE/FSR"},
        Refusal{"SecondFsr", "FSR\n1 1. 2. 0.1\nFSR\n1 1. 2. 0.1\n", "", "CONFLIT ENTRE OPTIONS FSE/FSR"},
        Refusal{"FsrBoundsReversed", "FSR\n1 2. 1. 0.1\n", "", "erreur donnees FSR"},
        Refusal{"FscBoundsReversed", "FSC\n1 1 2. 1. 0.1\n", "", "erreur données FSC"},
        Refusal{"FsrPrecisionZero", "FSR\n1 1. 2. 0.\n", "", "erreur donnees FSR"},
        Refusal{"FscPrecisionNegative", "FSC\n1 1 1. 2. -0.1\n", "", "erreur données FSC"},
        // What the search cannot do is refused with the option.
        Refusal{"FsrPrecisionAsksTooManySteps", "FSR\n1 1. 2. 1.E-40\n", "1001", "DUVU FSR FSPRC = 1.00000E-40 incorrect value"},
        Refusal{"FscCaseNotInTheModel", "FSC\n1 3 1. 2. 0.1\n", "1001", "DUVU FSC INDFC = 3",
                [] { cchar.nchar = 1; }},
        Refusal{"FscWithoutLoadCases", "FSC\n1 1 1. 2. 0.1\n", "1001", "DUVU FSC INDFC = 1",
                [] { cchar.nchar = 0; }},
        Refusal{"FsrWithNonZeroPrescribedValues", "FSR\n1 1. 2. 0.1\n", "506",
                "Solution with prescribed non-zero displacements not implemented", [] { cond.nclnz = 2; }},
        Refusal{"FsrTooManyGroups", "FSR\n1 1. 2. 0.1\nEG\n10001\n", "",
                "NB MAX DE GROUPES DEPASSE POUR OPTION FSR/EG"},
        Refusal{"FsrGroupNotInTheModel", "FSR\n1 1. 2. 0.1\nEG\n2 1 3\n", "1001", "DUVU FSR EG = 3"},
        Refusal{"Trv11Cases", "TRV\n11\n1 2 3 4 5 6 7 8 9 10 11\n", "445",
                "option TRV : NCHARG must be in the interval [1,10] 11 ****"},
        Refusal{"TrvNegativeCount", "TRV\n-1\n", "445", "STOP in LEDONL, IERRVQ = 445"},
        Refusal{"NumoAbove100", "STN\n5\n101\n", "804", "100"},
        Refusal{"StnNodeNotInTheModel", "STN\n5\n2\n1 5\n", "1001", "DUVU STN KNUMO(I) = 5"},
        Refusal{"Rea0", "REA\n0\n", "", "ERREUR DE DONNEES OPTION REA"},
        Refusal{"PrcAbove5000", "PRC\n5001\n", "", "LE NOMBRE DE NOEUDS POUR PRC EST LIMITE A 5000"},
        Refusal{"PrcNodeNotInTheModel", "PRC\n2\n0 1\n1. 2.\n", "1001", "DUVU PRC KPRECO(I) = 0"},
        Refusal{"IndprsNeither1Nor2", "PRS\np.bin\nPV 1.\nIN\n3 1.\n", "",
                "OPTION PRS/PV/IN / VALEUR DE INDPRS INCORRECTE"},
        Refusal{"ActWithMoreGroupsThanMurta", "ACT\n1\n", "1001", "DUVU ACT NGRPE = 10001",
                [] { elem.ngrpe = 10001; }},
        Refusal{"GauMoreElementsThanTheModel", "GAU\n4\n1 2 3 3\n", "1001", "DUVU GAU NBELM = 4"},
        Refusal{"GauElementNotInTheModel", "GAU\n2\n1 4\ng.txt\n", "1001", "DUVU GAU KNELM(I) = 4"},
        Refusal{"SfcNodeNotInTheModel", "SFC\n5 1 1\nc.txt\n", "1001", "DUVU SFC NUMNOD = 5"},
        Refusal{"SfcDofNotOfTheNode", "SFC\n2 3 1\nc.txt\n", "1001", "DUVU SFC NUMDDL = 3"},
        Refusal{"DbgWithoutSubSteps", "DBG\n0\n", "1001", "DUVU DBG NPAS = 0"},
        Refusal{"EstTypeUnknown", "EST\n2\n", "1001", "DUVU EST ITYPEE = 2"},
        Refusal{"UnreadableRecord", "ARC\nx\n", "1000", "IBRID"},
        // The arc length is the first solution's length divided by COEF.
        Refusal{"ArcWithoutLength", "ARC\n1\n0.\n", "1001", "DUVU ARC COEF = 0.00000E+00"},
        Refusal{"ArcWithANegativeLength", "ARC\n1\n-400.\n", "1001", "DUVU ARC COEF = -4.00000E+02"},
        Refusal{"MulRecordMissing", "MUL\n", "1000", "IGND,IIO"},
        // Files: a file to write that the module reads, in either order, or
        // one of the run's own files.
        Refusal{"StkOverIni", "INI\nstage1.rst\nSTK\nstage1.rst\n", "1001", "stage1.rst is read or written"},
        Refusal{"IniOverStk", "STK\nstage1.rst\nINI\nstage1.rst\n", "1001", "stage1.rst is read or written"},
        Refusal{"StkOverReb", "REB\nstage1.rst\nSTK\n./stage1.rst\n", "1001", "is read or written"},
        Refusal{"ReaOverItsReRead", "REA\n2\nstage1.rst\nstage1.rst\n", "1001", "is read or written"},
        Refusal{"SfcOverIni", "INI\nstage1.rst\nSFC\n1 1 1\nstage1.rst\n", "1001", "is read or written"},
        Refusal{"PrsOverIni", "INI\nstage1.rst\nPRS\nstage1.rst\n", "1001", "is read or written"},
        Refusal{"IniOverPrs", "PRS\nstage1.rst\nINI\nstage1.rst\n", "1001", "is read or written"},
        Refusal{"StkOverPrs", "PRS\nout.bin\nSTK\nout.bin\n", "1001", "out.bin is read or written"},
        Refusal{"StkOverTheDataFile", "STK\netude_calc.data\n", "1001", "is read or written"},
        Refusal{"PrsOverTheListing", "PRS\netude_calc.list\n", "1001", "is read or written"},
        Refusal{"GauOverTheDataFile", "GAU\n0\netude_calc.data\n", "1001", "is read or written"},
        Refusal{"GauOverIni", "INI\nstage1.rst\nGAU\n0\nstage1.rst\n", "1001", "is read or written"},
        Refusal{"StkOverGau", "GAU\n0\ng.txt\nSTK\ng.txt\n", "1001", "g.txt is read or written"}),
    [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran
