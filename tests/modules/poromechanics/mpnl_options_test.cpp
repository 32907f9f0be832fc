// The option lines of MPNL (lempnl): the options it shares with MPLI read
// the MPNL way (INU, INP and INT mark record ini and add their values), the
// options of its own, the line left for the module loop, and its refusals.
#include "modules/poromechanics/mpnl.hpp"

#include "kernel/fortio/units.hpp"
#include "modules/poromechanics/mpli.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"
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

// Feeds short option blocks to lempnl on a tiny three-node model and checks the records and arrays
// it fills, the line it leaves unread, or the stop it makes. An Outputs object owns the arrays
// that lempnl writes for one test, while the options themselves land in global records such as
// ini, gtmp and mpnl. The fixture first fills those records with nonzero values, then read() opens
// the text as the data file and calls lempnl once. Two parameter tables drive most cases: snippets
// that must succeed and refusals that must exit with status 1 and a given code.
struct Outputs {
    // Sizes follow the model: vut has 3 nodes times 6 unknowns, and vcond and vft hold three
    // (time, value) pairs for the three entries of vtemps.
    FArray<double> vut = FArray<double>(18), vcond = FArray<double>(6), vft = FArray<double>(6),
                   vtrav = FArray<double>(20), vtemps = FArray<double>{0.0, 1.0, 3.0};
    FArray<int32_t> ktrav = FArray<int32_t>(20), ksre = FArray<int32_t>(3);
    // Starts at -1 so that the 1 expected after a bare entry must have been written by lempnl.
    int32_t isrc = -1;
};

// Three nodes of six unknowns (u_x, u_y, p_1, p_2, p_3, T) at elevations 0,
// -2 and 1; elements 1 (nodes 1, 2) and 2 (nodes 2, 3) in group 1, element 3
// (nodes 1, 3) in group 2; one load case, one condition set, three time
// values; every unknown starts at 0 and every record that lempnl clears
// holds something else.
class MpnlOptions : public testing::ModuleRun {
  protected:
    Outputs o;
    // The base SetUp and start() come first, and the model is laid over what they leave. Since the
    // records are global, a test must not count on values left by an earlier one.
    void SetUp() override {
        ModuleRun::SetUp();
        start();
        codl.ndim = 2;
        codl.nnt = 3;
        codl.ndln = 6;
        codl.ndlt = 18;
        elem.nelt = 3;
        elem.ngrpe = 2;
        cchar.nchar = 1;
        condt.nset = 1;
        // Coordinates are stored as (x, y) pairs, so the elevations used by the water-table case
        // are the even entries: 0, -2 and 1.
        model::vcorg = FArray<double>{0.0, 0.0, 1.0, -2.0, 2.0, 1.0};
        model::knte = FArray<int32_t>{1, 2, 2, 3, 1, 3};
        // kpnte gives the start of each element's nodes in knte and ends with one past the last:
        // element 2 owns entries 3 and 4, nodes 2 and 3.
        model::kpnte = FArray<int32_t>{1, 3, 5, 7};
        model::kpgre = FArray<int32_t>{1, 1, 2};
        model::kdlnc = FArray<int32_t>{0, 6, 12, 18};
        model::kneq.allocate(18);
        // Equation numbers equal degrees of freedom, so the checks can index vut directly by node
        // and unknown.
        for (int32_t d = 1; d <= 18; ++d) model::kneq(d) = d;
        o.vut.fill(0.0);
        o.ksre.fill(1);
        for (int32_t k = 1; k <= 3; ++k) {
            // Odd entries take the times and even entries the values, so both tables cover the
            // times 0, 1 and 3.
            o.vft(2 * k - 1) = o.vcond(2 * k - 1) = o.vtemps(k);
            o.vcond(2 * k) = 1.0;
        }
        mpli.npas = 2;
        gtmp.growth = 9.0;
        meth.code = 3;
        tbmul.dpl = tbmul.dto = 1;
        frep.read_unit = frep.write_unit = 77;
        // The fields are inu, inp, int_ and inl in that order. All are nonzero here, as are the
        // flags and units around them, so a zero after the call shows that the entry cleared them.
        ini = Ini{1, 11, 1, 1};
        cconv.criterion = 1;
        mpnl.nrecom = 5;
    }
    // Runs lempnl from the first line of text. The data unit stays open afterwards, which lets
    // next_line() see where the reading stopped.
    void read(const std::string &text) {
        open_data(text);
        lempnl(model::vcorg, o.vut.view(), model::knte, model::kpnte, model::kpgre, model::kdlnc, model::kneq,
               o.vcond.view(), 3, o.ktrav.view(), o.vtrav.view(), o.vft.view(), o.vtemps.view(), o.ksre.view(),
               o.isrc);
    }
    // Reads on from the point where lempnl returned. The line that ends an option block must still
    // be there for the caller; a failed read gives an empty string, which matches no expected
    // line.
    std::string next_line() {
        std::string line;
        if (io_read_line(esexe.data_unit, line) != IO_OK) return "";
        return line;
    }
    // Flushes before reading, because the code may still sit in a unit's buffer. The std::min
    // turns the npos of an empty text into its size, so substr returns an empty string instead of
    // throwing.
    std::string status_code() {
        io_flush_all();
        std::string text = read_file("etude_calc.mesg");
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text.substr(std::min(text.find_first_not_of(' '), text.size()));
    }
};

// Pressure of phase p and temperature of node n.
double pressure(const Outputs &o, int32_t n, int32_t p) { return o.vut(6 * (n - 1) + 2 + p); }
// Temperature is the sixth unknown, so node 2 has it at 12, while the pressures of that node sit
// at 9, 10 and 11.
double temperature(const Outputs &o, int32_t n) { return o.vut(6 * n); }

// One accepted block: text is the whole data file, next the line that must remain unread, and
// check inspects the arrays and the global records.
struct Snippet {
    const char *name;
    const char *text;
    const char *next;
    std::function<void(const Outputs &)> check;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the name in place of the
// raw bytes of the struct.
void PrintTo(const Snippet &s, std::ostream *os) { *os << s.name; }

class MpnlSnippets : public MpnlOptions, public ::testing::WithParamInterface<Snippet> {};

// The remaining line is compared before the check runs, so an option that reads too many or too
// few lines shows up there first.
TEST_P(MpnlSnippets, SetTheirRecordsAndArrays) {
    const Snippet &s = GetParam();
    read(s.text);
    EXPECT_EQ(next_line(), s.next);
    s.check(o);
}

// The names become test name suffixes, so they must be unique and hold letters and digits. A block
// ends at the first line that is not one of the options, usually MPNL here.
INSTANTIATE_TEST_SUITE_P(
    Mpnl, MpnlSnippets,
    ::testing::Values(
        Snippet{"EntryClearsItsRecordsButNotTheMethod", "MPNL\n", "MPNL",
                [](const Outputs &o) {
                    // The method set by the fixture survives the entry, unlike the records tested
                    // below.
                    EXPECT_EQ(meth.code, 3);
                    EXPECT_EQ(tbmul.dpl + tbmul.dto, 0);
                    EXPECT_EQ(frep.read_unit + frep.write_unit, 0);
                    EXPECT_EQ(ini.inu + ini.inp + ini.int_ + ini.inl, 0);
                    EXPECT_EQ(cconv.criterion, 0);
                    EXPECT_EQ(mpnl.nrecom, 0);
                    EXPECT_EQ(gtmp.dt0, 4.0);
                    EXPECT_EQ(gtmp.growth, 0.0);
                    EXPECT_EQ(o.isrc, 1);
                }},
        Snippet{"InpThenInp2MarksBothPhases", "INP\n1\n100.\nINP2\n1\n50.\nMPNL\n", "MPNL",
                [](const Outputs &o) {
                    // Each phase has its own decimal digit in the mark: 1 for phase 1 plus 10 for
                    // phase 2 gives 11. Phase 3 stays unmarked and its pressures stay 0.
                    EXPECT_EQ(ini.inp, 11);
                    for (int32_t n = 1; n <= 3; ++n) {
                        EXPECT_EQ(pressure(o, n, 1), 100.0);
                        EXPECT_EQ(pressure(o, n, 2), 50.0);
                        EXPECT_EQ(pressure(o, n, 3), 0.0);
                    }
                }},
        Snippet{"Inp3AloneMarksTheHundreds", "INP3\n1\n7.\nMPNL\n", "MPNL",
                [](const Outputs &o) {
                    // Phase 3 takes the hundreds digit, so INP3 without the other two gives 100.
                    EXPECT_EQ(ini.inp, 100);
                    EXPECT_EQ(pressure(o, 2, 3), 7.0);
                }},
        Snippet{"InpTwiceMarksOnceAndAddsBothSets", "INP\n0\n1. 2. 3.\nINP\n0\n10. 20. 30.\nMPNL\n", "MPNL",
                [](const Outputs &o) {
                    // The mark is set, not summed, so it stays 1 after two INP lines. Code 0 reads
                    // one value per node, and the two sets add up: 1 + 10, 2 + 20 and 3 + 30.
                    EXPECT_EQ(ini.inp, 1);
                    for (int32_t n = 1; n <= 3; ++n) EXPECT_EQ(pressure(o, n, 1), 11.0 * n);
                }},
        Snippet{"InpUniformTwiceLeavesTheSum", "INP\n1\n100.\nINP\n1\n100.\nMPNL\n", "MPNL",
                [](const Outputs &o) {
                    for (int32_t n = 1; n <= 3; ++n) EXPECT_EQ(pressure(o, n, 1), 200.0);
                }},
        Snippet{"InpWaterTableAdds", "INP\n1\n1.\nINP\n2\n0. 10. 3.\nMPNL\n", "MPNL",
                [](const Outputs &o) {
                    // The uniform 1 is added to the code 2 field, which is 10 at elevation 0 and
                    // grows by 3 per unit of depth: node 2 gets 1 + 10 + 3 * 2 = 17. Above the
                    // table the field stays at 10, so node 3 gets 11.
                    EXPECT_EQ(pressure(o, 1, 1), 11.0); // at the water table
                    EXPECT_EQ(pressure(o, 2, 1), 17.0); // 2 below
                    EXPECT_EQ(pressure(o, 3, 1), 11.0); // above
                }},
        Snippet{"IntGroupAddsOncePerNode", "INT\n2\n1 1 5.\nMPNL\n", "MPNL",
                [](const Outputs &o) {
                    EXPECT_EQ(ini.int_, 1);
                    for (int32_t n = 1; n <= 3; ++n) EXPECT_EQ(temperature(o, n), 5.0); // node 2 in two elements
                }},
        Snippet{"IntGroupListedTwiceAddsTwice", "INT\n2\n2 1 5. 1 5.\nMPNL\n", "MPNL",
                [](const Outputs &o) {
                    // Sharing a node within one listing does not double its value, but a second
                    // listing of the same group is a new addition: 5 + 5 = 10.
                    for (int32_t n = 1; n <= 3; ++n) EXPECT_EQ(temperature(o, n), 10.0);
                }},
        Snippet{"IntOtherGroupOnlyItsNodes", "INT\n2\n1 2 7.\nMPNL\n", "MPNL",
                [](const Outputs &o) {
                    // Group 2 is element 3 alone, on nodes 1 and 3, so node 2 keeps its 0.
                    EXPECT_EQ(temperature(o, 1), 7.0);
                    EXPECT_EQ(temperature(o, 2), 0.0);
                    EXPECT_EQ(temperature(o, 3), 7.0);
                }},
        Snippet{"IntUniformAddsToEveryNode", "INT\n1\n2.\nINT\n1\n3.\nMPNL\n", "MPNL",
                [](const Outputs &o) {
                    for (int32_t n = 1; n <= 3; ++n) EXPECT_EQ(temperature(o, n), 5.0);
                }},
        Snippet{"InuReplacesTheDisplacements", "INU\n0\n1 2 3 4 5 6\nINU\n0\n1 2 3 4 5 6\nMPNL\n", "MPNL",
                [](const Outputs &o) {
                    // Unlike INP and INT, a repeated INU overwrites. Entry 8 is u_y of node 2, the
                    // fourth value read, and it is 4 after both passes, not 8.
                    EXPECT_EQ(ini.inu, 1);
                    EXPECT_EQ(o.vut(1), 1.0);
                    EXPECT_EQ(o.vut(8), 4.0);
                }},
        Snippet{"InuCodeOneTakesNothingButMarks", "INU\n1 2\n", "1 2",
                [](const Outputs &o) {
                    // The line "1 2" is still unread after the return, yet the mark is set. In the
                    // next case the line " 1" is consumed, and there too no displacement changes.
                    EXPECT_EQ(ini.inu, 1);
                    EXPECT_EQ(o.vut(1), 0.0);
                }},
        Snippet{"InuBlankThenOneReadsTheCodeOnly", "INU\n 1\nMPNL\n", "MPNL",
                [](const Outputs &o) {
                    EXPECT_EQ(ini.inu, 1);
                    EXPECT_EQ(o.vut(1), 0.0);
                }},
        Snippet{"VarLeavesTheStepControl", "VAR\n1. 2. 3.\nMPNL\n", "MPNL",
                [](const Outputs &) {
                    EXPECT_EQ(varmp.v[0], 1.0);
                    EXPECT_EQ(varmp.v[1], 2.0);
                    EXPECT_EQ(varmp.v[2], 3.0);
                    // The step control keeps the values it has after a bare entry, so VAR fills
                    // varmp and nothing in gtmp.
                    EXPECT_EQ(gtmp.dt0, 4.0);
                    EXPECT_EQ(gtmp.dtmax, 4.0);
                    EXPECT_EQ(gtmp.growth, 0.0);
                }},
        Snippet{"CalSetsTheStepControl", "CAL\n0.1 0.5 1. 2. 3.\nMPNL\n", "MPNL",
                [](const Outputs &) {
                    EXPECT_EQ(gtmp.dt0, 0.1);
                    EXPECT_EQ(gtmp.growth, 1.5);
                }},
        Snippet{"DplxEndsTheBlock", "DPLX\n", "DPLX", [](const Outputs &) { EXPECT_EQ(tbmul.dpl, 0); }},
        Snippet{"Var2EndsTheBlock", "VAR2\n1. 2. 3.\n", "VAR2", [](const Outputs &) { EXPECT_EQ(varmp.v[0], 0.0); }},
        Snippet{"FieldFlagsAndPartialStates", "DPL\nDTO\nINL\nMPNL\n", "MPNL",
                [](const Outputs &) {
                    // These three options have no data line: the next line is read as another
                    // option.
                    EXPECT_EQ(tbmul.dpl, 1);
                    EXPECT_EQ(tbmul.dto, 1);
                    EXPECT_EQ(ini.inl, 1);
                }},
        Snippet{"RestartLimitAndConvergenceTest", "REC\n4\nCCV\n1\nMPNL\n", "MPNL",
                [](const Outputs &) {
                    EXPECT_EQ(mpnl.nrecom, 4);
                    // The 1 comes from the CCV line, since the entry has already cleared the 1 set
                    // by the fixture.
                    EXPECT_EQ(cconv.criterion, 1);
                }},
        Snippet{"MetOverridesTheMethod", "MET\n2\nITN\nMPNL\n", "MPNL",
                [](const Outputs &) {
                    EXPECT_EQ(meth.code, 2);
                    EXPECT_EQ(rgdt.icod, 1);
                }}),
    [](const ::testing::TestParamInfo<Snippet> &info) { return std::string(info.param.name); });

TEST_F(MpnlOptions, InitIsIniAndStkOpensItsFile) {
    // The file to restart from must exist beforehand, hence the empty one; after.bin is not
    // prepared.
    write_file("before.bin", "");
    read("INIT\nbefore.bin\nSTK\nafter.bin\nMPNL\n");
    EXPECT_EQ(next_line(), "MPNL");
    // The entry resets both units to 0, so nonzero values show that INIT and STK assigned them.
    EXPECT_NE(frep.read_unit, 0);
    EXPECT_NE(frep.write_unit, 0);
    EXPECT_NE(frep.read_unit, frep.write_unit);
    EXPECT_TRUE(io_is_open(frep.read_unit));
    EXPECT_TRUE(io_is_open(frep.write_unit));
}

TEST_F(MpnlOptions, IniAfterStkOnTheSameFileIsRefused) {
    write_file("same.bin", "");
    EXPECT_EQ(testing::exit_status_of([&] { read("STK\nsame.bin\nINI\nsame.bin\n"); }), 1);
    EXPECT_EQ(status_code(), "1001");
}

// The clash is refused in either order, so the test is needed on both options, not just on the
// later one of a fixed sequence.
TEST_F(MpnlOptions, StkAfterIniOnTheSameFileIsRefused) {
    write_file("same.bin", "");
    EXPECT_EQ(testing::exit_status_of([&] { read("INI\nsame.bin\nSTK\nsame.bin\n"); }), 1);
    EXPECT_EQ(status_code(), "1001");
}

// One refused block: code is the whole text expected in the message file, and shown is a fragment
// that must appear somewhere in the printed output.
struct Refusal {
    const char *name;
    const char *text;
    const char *code;
    const char *shown;
};
void PrintTo(const Refusal &r, std::ostream *os) { *os << r.name; }

class MpnlRefusals : public MpnlOptions, public ::testing::WithParamInterface<Refusal> {};

TEST_P(MpnlRefusals, StopWithAMessage) {
    const Refusal &r = GetParam();
    EXPECT_EQ(testing::exit_status_of([&] { read(r.text); }), 1);
    EXPECT_EQ(status_code(), r.code);
    io_flush_all();
    // The three outputs are joined, so a case need not say where its message is printed.
    const std::string all = screen() + errors() + read_file("etude_calc.list");
    EXPECT_NE(all.find(r.shown), std::string::npos) << all;
}

// The FCH case announces 4 pairs where vft has room for three, and the LIM case has a 0 as its
// third integer. For REC, the letter x cannot be read as a number, and the message must name MPNL.
INSTANTIATE_TEST_SUITE_P(
    Mpnl, MpnlRefusals,
    ::testing::Values(Refusal{"IniMissingFile", "INI\nnone.bin\n", "404", "none.bin"},
                      Refusal{"FchBeyondTheTableNamesLempnl", "FCH\n4 0 1 1 1 2 1 3 1\n", "1001", "STOP in LEMPNL"},
                      Refusal{"LimZeroFlag", "LIM\n1 1 0 1. 1. 1.\n", "510", "STOP in LEMPNL"},
                      Refusal{"ReadErrorNamesMpnl", "REC\nx\n", "1000", "MPNL"}),
    [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran
