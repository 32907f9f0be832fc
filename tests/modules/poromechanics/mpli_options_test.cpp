// The option lines of MPLI (lempli): a table of option snippets with what
// each sets and the line left for the module loop, and the stops of the
// values it refuses.
#include "modules/poromechanics/mpli.hpp"

#include "kernel/fortio/units.hpp"
#include "records/families.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

namespace voran {
namespace {

// Arrays that lempli fills, sized for the small model below: 15 unknowns, and three pairs each in
// vcond and vft, time in the odd entry and value in the even one.
struct Outputs {
    FArray<double> vut = FArray<double>(15), vcond = FArray<double>(6), vft = FArray<double>(6),
                   vtrav = FArray<double>(20), vtemps = FArray<double>{0.0, 1.0, 3.0};
    FArray<int32_t> ktrav = FArray<int32_t>(20), ksre = FArray<int32_t>(3);
    // The snippets expect 0 or 1 here, so a -1 left in place shows that isrc was not written.
    int32_t isrc = -1;
};

// Three nodes of five unknowns (u_x, u_y, p_1, p_2, T) at elevations 0, -2
// and 1; element 1 (nodes 1, 2) in group 1, element 2 (nodes 2, 3) in group
// 2; one load case, one condition set, three time values.
class MpliOptions : public testing::ModuleRun {
  protected:
    Outputs o;
    void SetUp() override {
        ModuleRun::SetUp();
        start();
        codl.ndim = 2;
        codl.nnt = 3;
        codl.ndln = 5;
        codl.ndlt = 15;
        elem.nelt = 2;
        elem.ngrpe = 2;
        cchar.nchar = 1;
        condt.nset = 1;
        // Coordinates are stored node by node, x then y, so the elevations are entries 2, 4 and 6.
        model::vcorg = FArray<double>{0.0, 0.0, 1.0, -2.0, 2.0, 1.0};
        model::knte = FArray<int32_t>{1, 2, 2, 3};
        // Entries of kpnte are 1-based starts in knte with one closing entry: element 2 owns
        // knte(3) to knte(4).
        model::kpnte = FArray<int32_t>{1, 3, 5};
        model::kpgre = FArray<int32_t>{1, 2};
        // Unlike kpnte, kdlnc holds zero-based offsets: unknown j of node n is kdlnc(n) + j, so T
        // of node 2 is 5 + 5 = 10.
        model::kdlnc = FArray<int32_t>{0, 5, 10, 15};
        model::kneq.allocate(15);
        // Each unknown is its own equation; no entry is negative, so none is prescribed.
        for (int32_t d = 1; d <= 15; ++d) model::kneq(d) = d;
        // No snippet sets a -1 pressure or temperature, so an entry still at -1 was not touched by
        // the option.
        o.vut.fill(-1.0);
        // Every flag starts set, which lets the SRE and SRT snippets show that flags are cleared.
        o.ksre.fill(1);
        for (int32_t k = 1; k <= 3; ++k) {
            o.vft(2 * k - 1) = o.vcond(2 * k - 1) = o.vtemps(k);
            o.vft(2 * k) = 0.0;
            o.vcond(2 * k) = 1.0;
        }
        mpli.npas = 2;
        // A leftover value that lempli must overwrite even when no option is given; the defaults
        // snippet expects 0.
        gtmp.growth = 9.0;
    }
    void read(const std::string &text) {
        open_data(text);
        lempli(model::vcorg, o.vut.view(), model::knte, model::kpnte, model::kpgre, model::kdlnc, model::kneq,
               o.vcond.view(), 3, o.ktrav.view(), o.vtrav.view(), o.vft.view(), o.vtemps.view(), o.ksre.view(),
               o.isrc);
    }
    std::string next_line() {
        std::string line;
        // A failed read gives an empty string, so a snippet whose following line was already
        // consumed fails the comparison instead of passing.
        if (io_read_line(esexe.data_unit, line) != IO_OK) return "";
        return line;
    }
    std::string status_code() {
        // Buffered output has to reach the disk before the message file is read back.
        io_flush_all();
        std::string text = read_file("etude_calc.mesg");
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        // For a blank or empty file find_first_not_of returns npos; the min turns it into the
        // text's size, so substr gives an empty string instead of throwing.
        return text.substr(std::min(text.find_first_not_of(' '), text.size()));
    }
};

// One case: text is the data given to lempli, next the exact line it must leave unread, and check
// looks at the state afterwards.
struct Snippet {
    const char *name;
    const char *text;
    const char *next;
    std::function<void(const Outputs &)> check;
};
// GoogleTest finds this overload by argument lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const Snippet &s, std::ostream *os) { *os << s.name; }

class MpliSnippets : public MpliOptions, public ::testing::WithParamInterface<Snippet> {};

TEST_P(MpliSnippets, SetTheirArrays) {
    const Snippet &s = GetParam();
    read(s.text);
    EXPECT_EQ(next_line(), s.next);
    s.check(o);
}

// Pressure of phase p, temperature and displacement of node n.
double pressure(const Outputs &o, int32_t n, int32_t p) { return o.vut(5 * (n - 1) + 2 + p); }
// T is the last of the five unknowns of a node, so node 2 is read at vut(10).
double temperature(const Outputs &o, int32_t n) { return o.vut(5 * n); }

// Keywords are not all matched by their first three letters: CFTX is taken as CFT, but TEMP, CAL1
// and LIMI must be left for the module loop although TEM, CAL and LIM are options.
INSTANTIATE_TEST_SUITE_P(
    Mpli, MpliSnippets,
    ::testing::Values(
        Snippet{"DefaultsWithoutOptions", "MPNL\n", "MPNL",
                [](const Outputs &o) {
                    // With no CAL both lengths are 4, the sum of the vtemps entries 0, 1 and 3.
                    EXPECT_EQ(gtmp.dt0, 4.0);
                    EXPECT_EQ(gtmp.dtmax, 4.0);
                    EXPECT_EQ(gtmp.growth, 0.0); // not what an earlier module left
                    EXPECT_EQ(meth.code, 0);
                    EXPECT_EQ(o.isrc, 1);
                }},
        Snippet{"CftxIsCft", "CFTX\n1 2 3\nMPNL\n", "MPNL",
                [](const Outputs &o) {
                    for (int32_t k = 1; k <= 3; ++k) {
                        EXPECT_EQ(o.vft(2 * k), k);
                        EXPECT_EQ(o.vft(2 * k - 1), o.vtemps(k));
                    }
                }},
        Snippet{"IndentedInp2IsPhaseTwo", "   INP2\n1\n5.\nMPNL\n", "MPNL",
                [](const Outputs &o) {
                    for (int32_t n = 1; n <= 3; ++n) {
                        EXPECT_EQ(pressure(o, n, 2), 5.0);
                        // The digit in the keyword selects the phase, so phase 1 keeps its
                        // starting value.
                        EXPECT_EQ(pressure(o, n, 1), -1.0);
                    }
                    EXPECT_EQ(esexe.more(7), 1);
                }},
        Snippet{"TempEndsTheBlock", "SCH\n0.5\nTEMP\n", "TEMP", [](const Outputs &) { EXPECT_EQ(pas.theta, 0.5); }},
        Snippet{"Cal1EndsTheBlock", "CAL1\n", "CAL1", [](const Outputs &) { EXPECT_EQ(gtmp.growth, 0.0); }},
        Snippet{"LimiIsTheNextModule", "LIMI\n1\n", "LIMI", [](const Outputs &) {}},
        Snippet{"CalSetsTheStepControl", "CAL\n0.1 0.5 1. 2. 3.\nMPNL\n", "MPNL",
                [](const Outputs &) {
                    EXPECT_EQ(gtmp.dt0, 0.1);
                    EXPECT_EQ(gtmp.dtmax, 0.5);
                    // The growth of 1.5 is not itself one of the five numbers on the CAL line.
                    EXPECT_EQ(gtmp.growth, 1.5);
                    EXPECT_EQ(varmp.v[2], 3.0);
                }},
        Snippet{"FchOnePairIsConstant", "FCH\n1 0.5 7.\nMPNL\n", "MPNL",
                [](const Outputs &o) {
                    // A single pair is copied to every row, its time included, so all three rows
                    // become (0.5, 7).
                    for (int32_t k = 1; k <= 3; ++k) {
                        EXPECT_EQ(o.vft(2 * k - 1), 0.5);
                        EXPECT_EQ(o.vft(2 * k), 7.0);
                    }
                    EXPECT_EQ(o.ktrav(1), 1);
                }},
        Snippet{"FchFullTable", "FCH\n3 0 1 1 2 5 4\nMPNL\n", "MPNL",
                [](const Outputs &o) {
                    const double want[] = {0, 1, 1, 2, 5, 4};
                    for (int32_t k = 1; k <= 6; ++k) EXPECT_EQ(o.vft(k), want[k - 1]);
                }},
        Snippet{"FclOverTwoLines", "FCL\n2 0 1\n 2 3\nMPNL\n", "MPNL",
                [](const Outputs &o) {
                    // Two pairs are read for three rows, the second from the next line; the last
                    // pair (2, 3) is repeated to fill the table.
                    const double want[] = {0, 1, 2, 3, 2, 3};
                    for (int32_t k = 1; k <= 6; ++k) EXPECT_EQ(o.vcond(k), want[k - 1]);
                }},
        Snippet{"LimFlagsAllSet", "LIM\n1 1 1 0.5 0.6 0.7\nMPNL\n", "MPNL",
                [](const Outputs &o) { EXPECT_EQ(o.vcond(6), 0.7); }},
        Snippet{"SreIsrcSevenStoresOne", "SRE\n1 0 1\n7\nMPNL\n", "MPNL",
                [](const Outputs &o) {
                    EXPECT_EQ(o.ksre(2), 0);
                    // The 7 is not kept as read: any reader of isrc finds 1.
                    EXPECT_EQ(o.isrc, 1);
                }},
        Snippet{"SrtNoInstantClearsEveryFlag", "SRT\n0\n0\nMPNL\n", "MPNL",
                [](const Outputs &o) {
                    for (int32_t k = 1; k <= 3; ++k) EXPECT_EQ(o.ksre(k), 0);
                    EXPECT_EQ(o.isrc, 0);
                }},
        Snippet{"SrtSelectsExactInstants", "SRT\n2 3. 1.5\n1\nMPNL\n", "MPNL",
                [](const Outputs &o) {
                    // Instants may come in any order, here 3 then 1.5. The 1.5 falls between the
                    // times 1 and 3 and sets no flag, since the nearest time is not taken.
                    EXPECT_EQ(o.ksre(1), 0);
                    EXPECT_EQ(o.ksre(2), 0);
                    EXPECT_EQ(o.ksre(3), 1);
                }},
        Snippet{"WaterTableLinear", "INP\n2\n0. 10. 3.\nMPNL\n", "MPNL",
                [](const Outputs &o) {
                    EXPECT_EQ(pressure(o, 1, 1), 10.0); // at the water table
                    // The data are level 0, pressure 10 and gradient 3: node 2 gets 10 + 3 * 2 =
                    // 16, while node 3, above the level, stays at 10 and does not drop to 7.
                    EXPECT_EQ(pressure(o, 2, 1), 16.0); // 2 below
                    EXPECT_EQ(pressure(o, 3, 1), 10.0); // above
                }},
        Snippet{"WaterTableExponential", "INP\n4\n0. 10. 3.\nMPNL\n", "MPNL",
                [](const Outputs &o) {
                    EXPECT_DOUBLE_EQ(pressure(o, 1, 1), 10.0);
                    // The exponent is gradient times depth over the reference pressure: 3 * 2 / 10
                    // = 0.6 at node 2. Above the level the law goes on, with 3 * (-1) / 10 = -0.3
                    // at node 3.
                    EXPECT_DOUBLE_EQ(pressure(o, 2, 1), 10.0 * std::exp(0.6));
                    EXPECT_DOUBLE_EQ(pressure(o, 3, 1), 10.0 * std::exp(-0.3));
                }},
        Snippet{"IntGroupListedTwice", "INT\n2\n2 1 5. 1 8.\nMPNL\n", "MPNL",
                [](const Outputs &o) {
                    EXPECT_EQ(temperature(o, 1), 8.0);
                    // Group 1 is given 5 and then 8, and the later value wins. Node 2 also belongs
                    // to group 2, yet is set through element 1; node 3 is in group 2 alone and
                    // stays at -1.
                    EXPECT_EQ(temperature(o, 2), 8.0);
                    EXPECT_EQ(temperature(o, 3), -1.0);
                }},
        Snippet{"InuFollowedByTwoTakesNothing", "INU\n2 3\n", "2 3",
                [](const Outputs &o) { EXPECT_EQ(o.vut(1), -1.0); }},
        Snippet{"NpaShortensTheRun", "NPA\n2\nNPA\n7\nMPNL\n", "MPNL", [](const Outputs &) { EXPECT_EQ(mpli.npas, 1); }},
        Snippet{"TemTwiceDifferencesTwice", "TEM\nTEM\nMPNL\n", "MPNL",
                [](const Outputs &o) {
                    EXPECT_EQ(o.vtemps(2), 1.0);
                    // The first TEM turns 0, 1, 3 into 0, 1, 2 and the second turns that into 0,
                    // 1, 1.
                    EXPECT_EQ(o.vtemps(3), 1.0);
                }},
        Snippet{"SchemeAndIntegrationChoices", "MET\n2\nITR\nMPNL\n", "MPNL",
                [](const Outputs &) {
                    EXPECT_EQ(meth.code, 2);
                    EXPECT_EQ(rgdt.icod, 11);
                }}),
    [](const ::testing::TestParamInfo<Snippet> &info) { return std::string(info.param.name); });

// One refused value: code is the expected content of the message file and shown a piece of the
// printed message.
struct Refusal {
    const char *name;
    const char *text;
    const char *code;
    const char *shown;
};
void PrintTo(const Refusal &r, std::ostream *os) { *os << r.name; }

class MpliRefusals : public MpliOptions, public ::testing::WithParamInterface<Refusal> {};

TEST_P(MpliRefusals, StopWithAMessage) {
    const Refusal &r = GetParam();
    EXPECT_EQ(testing::exit_status_of([&] { read(r.text); }), 1);
    // Cases with an empty code check the exit status alone.
    if (std::string(r.code).empty()) return;
    EXPECT_EQ(status_code(), r.code);
    io_flush_all();
    // The message may appear on any of the three outputs, so they are searched as one text.
    const std::string all = screen() + errors() + read_file("etude_calc.list");
    EXPECT_NE(all.find(r.shown), std::string::npos) << all;
}

// The limits come from the model above: three table rows, groups 1 and 2, and two pressures per
// node. The 21 instants are one more than the work arrays of 20 entries can hold.
INSTANTIATE_TEST_SUITE_P(
    Mpli, MpliRefusals,
    ::testing::Values(Refusal{"FchBeyondTheTable", "FCH\n4 0 1 1 1 2 1 3 1\n", "1001", "NT = 4"},
                      Refusal{"FchNoPair", "FCH\n0\n", "1001", "NT = 0"},
                      Refusal{"LimZeroFlag", "LIM\n1 1 0 1. 1. 1.\n", "510", "STOP in LEMPLI"},
                      Refusal{"SrtTooManyInstants", "SRT\n21\n", "1001", "NI = 21"},
                      Refusal{"IntUnknownGroup", "INT\n2\n1 3 5.\n", "1001", "KTRAV = 3"},
                      Refusal{"InpPhaseBeyondThePressures", "INP3\n1\n5.\n", "1001", "IP = 3"},
                      Refusal{"InuMissingFile", "INU\n1\nnone.bin\n", "", ""}),
    [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran
