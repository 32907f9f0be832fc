// Module MPVF: the data it refuses before any computation (one row per
// check, run in-process from COOR to MPVF), its option lines, the integrals
// of the saturation tables, the vertex-only rule and the initial state, the
// start of a sub-step and the skyline solver solvf1.
#include "modules/poromechanics/mpvf.hpp"

#include "families/porous/family51.hpp"
#include "fe/family_routines.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/run_files.hpp"
#include "model/cond.hpp"
#include "modules/poromechanics/mpli.hpp"
#include "records/families.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"
#include "tests/model/model_fixture.hpp"
#include "tests/modules/module_run.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>

namespace voran {
namespace {

// Fourteen values separated by single blanks, which with_param relies on to count them. The
// refusal rows name two of them: the sixth is shown as MUW and the seventh as MUG.
constexpr const char *kParams = "2000. 1.E7 .3 1000. 1.E-5 1.E-3 1.8E-5 9.81 .3 1.E-12 0. 1.E-12 1.E5 .5";

// The pieces of a data file from COOR to MPVF: a column of two VBT6
// triangles in two groups, the bottom displacements fixed.
struct Pieces {
    // The last line holds the starts of the node lists: element 1 takes entries 1 to 6, element 2
    // entries 7 to 12, and 13 is one past the end. An element with another node count needs new
    // starts as well as a new list.
    std::string mesh = "COOR\n2 0\n9 2\n0 0  1 0  1 1  0 1\n0.5 0  1 0.5  0.5 0.5  0.5 1  0 0.5\n"
                       "ELEM\n2 0\n2 2\n1 7 13\n";
    std::string first = "1 2 3 5 6 7", second = "1 3 4 7 8 9", types = "VBT6 VBT6";
    std::string group1 = std::string("51 1 ") + kParams, group2 = std::string("51 1 ") + kParams;
    // Nodes 1 to 2 and then node 5, the three on the line y = 0, each with the flags 1 1 0 0: both
    // displacements are prescribed, the other two unknowns are left free.
    std::string cond = "COND\n0\nNUL\n1\n1 2 1\n1 1 0 0\n1\n5 5 1\n1 1 0 0\n0\n";
    // The first two values of times are DTINIT and DTMAX. The npas1 values after them are a start
    // and then interval lengths: 0, 10, 10 gives two intervals ending at 20. A change of npas1
    // therefore needs a matching change of times.
    std::string mexe = "1", niter_tol = "20 1.E-6", imecan = "1 1 2", npas1 = "3", times = "1. 100. 0. 10. 10.";
    // One table per group: Smin and Smax, then NPSAT + 1 = 3 points of three values each. The
    // third value is the suction, which must fall strictly from point to point. The point count
    // goes with the last value of imecan.
    std::string sat = "SAT\n0.2 1.0\n0.1 0.9 1.E6\n0.4 0.5 1.E4\n1.0 0.0 0.\n"
                      "0.3 0.9\n0.1 0.8 2.E6\n0.5 0.3 2.E4\n1.0 0.0 0.\n";
    std::string var = "VAR\n0.01 0.01 0.05 1.E4\n";
    std::string more;

    // The mesh, cond, sat, var and more pieces bring their own line ends, so an empty sat, var or
    // more removes its option without leaving a blank line. The other pieces must come without
    // one, since it is added here. The "1 2" line puts element 1 in group 1 and element 2 in group
    // 2.
    std::string text() const {
        return mesh + first + "\n" + second + "\n" + types + "\n1 2\ngroup 1\n" + group1 + "\ngroup 2\n" + group2 +
               "\n" + cond + "MPVF\n" + mexe + "\n" + niter_tol + "\n" + imecan + "\n" + npas1 + "\n" + times +
               "\n" + sat + var + more;
    }
};

class MpvfRun : public testing::ModuleRun {
  protected:
    void SetUp() override {
        ModuleRun::SetUp();
        start();
    }
    int run(const Pieces &p) {
        return testing::exit_status_of([&] { run_modules(p.text(), [](const std::string &) {}); });
    }
    // Gives the text of the message file without blanks at either end. A file that is empty or
    // blank gives an empty string: the search then finds nothing, and the min turns that result
    // into the text's length, a start that substr accepts.
    std::string status_code() {
        io_flush_all();
        std::string text = read_file("etude_calc.mesg");
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text.substr(std::min(text.find_first_not_of(' '), text.size()));
    }
    // The units are flushed first because the listing is read back from disk, where lines still
    // held in a buffer would be missing from the search.
    std::string everything() {
        io_flush_all();
        return screen() + errors() + read_file("etude_calc.list");
    }
};

// Sound data read and checked: the run goes through its two output
// intervals to the end.
TEST_F(MpvfRun, SoundDataRunToTheEnd) {
    // The refusal rows depend on this result: each alters the same default pieces, so a refusal
    // can be put down to the altered piece only as long as the unaltered data run through. A
    // completed run gives -1, a refused one gives 1.
    EXPECT_EQ(run(Pieces{}), -1);
    EXPECT_NE(everything().find("Sorties des resultats au temps        20.00000"), std::string::npos);
    // Nine nodes of 4 unknowns make 36. The five mid-side nodes lose 2 each, and nodes 1, 2 and 5
    // have their two displacements fixed: 36 - 10 - 6 = 20.
    EXPECT_EQ(reso.neq, 20); // 36 unknowns less 10 of the mid-side nodes and 6 fixed
    EXPECT_EQ(method.imecan, 1);
    EXPECT_EQ(method.iimpl, 1);
    EXPECT_EQ(inpsat.npsat, 2);
    // NPSAT counts the intervals of a saturation table, npsat1 its points, so it is one more: 2
    // intervals, 3 points.
    EXPECT_EQ(inpsat.npsat1, 3);
    EXPECT_EQ(asse.nsym, 1);
    EXPECT_EQ(plas.niter, 20);
    // Three time values bound two output intervals, so npas is one less than the value read. This
    // is also why a single time value is refused.
    EXPECT_EQ(mpli.npas, 2);
    EXPECT_EQ(fadres.ipresu, 1);
}

// One row: the change made to sound data, the status code expected in the message file and a piece
// of text that the output must show. The name becomes the test's suffix, so it must be unique and
// made of letters and digits only.
struct Refusal {
    const char *name;
    std::function<void(Pieces &)> change;
    const char *code;
    const char *shown;
};
// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter.
// Without it the struct would be printed as raw bytes.
void PrintTo(const Refusal &r, std::ostream *os) { *os << r.name; }

class MpvfRefusals : public MpvfRun, public ::testing::WithParamInterface<Refusal> {};

// Each refusal stops before the first computation (the element routine of
// the initial state, status 9999).
TEST_P(MpvfRefusals, StopBeforeAnyComputation) {
    const Refusal &r = GetParam();
    // A fresh set for every row, so that no change carries over to the next one.
    Pieces p;
    r.change(p);
    EXPECT_EQ(run(p), 1);
    EXPECT_EQ(status_code(), r.code);
    const std::string all = everything();
    EXPECT_NE(all.find(r.shown), std::string::npos) << all;
    // ELEA51 in the output would mean that the element routine had been reached, and the refusal
    // would have come too late even with the right code and text.
    EXPECT_EQ(all.find("ELEA51"), std::string::npos);
}

// Returns kParams with its k-th word, counted from 1, replaced by value. For example with_param(6,
// "0.") turns "1.E-5 1.E-3 1.8E-5" into "1.E-5 0. 1.8E-5". A k outside 1 to 14 matches no word and
// gives the list back unchanged.
std::string with_param(int k, const std::string &value) {
    std::string s = kParams, out;
    int i = 1;
    size_t from = 0;
    for (;;) {
        const size_t blank = s.find(' ', from);
        const std::string word = s.substr(from, blank == std::string::npos ? std::string::npos : blank - from);
        out += (out.empty() ? "" : " ") + (i == k ? value : word);
        // Tested only after the word has been added: the last word has no blank behind it and
        // would be lost if the loop ended sooner.
        if (blank == std::string::npos) break;
        from = blank + 1;
        ++i;
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Mpvf, MpvfRefusals,
    ::testing::Values(
        Refusal{"Prel51ModelPartZero", [](Pieces &p) { p.group1 = std::string("0 1 ") + kParams; }, "1001",
                "IMOD = 0"},
        Refusal{"Prel51ModelPartAbove100", [](Pieces &p) { p.group1 = std::string("1010 1 ") + kParams; }, "1001",
                "IMOD = 101"},
        Refusal{"Prel51InatFour", [](Pieces &p) { p.group2 = std::string("51 4 ") + kParams; }, "1001",
                "INAT = 4"},
        Refusal{"NpsatZero", [](Pieces &p) { p.imecan = "1 1 0"; }, "1001", "NPSAT = 0"},
        Refusal{"Npas1One", [](Pieces &p) { p.npas1 = "1", p.times = "1. 100. 0."; }, "1001", "NPAS1 = 1"},
        Refusal{"TolZero", [](Pieces &p) { p.niter_tol = "20 0."; }, "1001", "TOL = 0.00000E+00"},
        Refusal{"DtinitZero", [](Pieces &p) { p.times = "0. 100. 0. 10. 10."; }, "1001", "DTINIT = 0.00000E+00"},
        Refusal{"DtmaxNegative", [](Pieces &p) { p.times = "1. -1. 0. 10. 10."; }, "1001", "DTMAX = -1.00000E+00"},
        Refusal{"IimplFour", [](Pieces &p) { p.imecan = "1 4 2"; }, "1001", "IIMPL = 4"},
        Refusal{"IimplNegative", [](Pieces &p) { p.imecan = "1 -1 2"; }, "1001", "IIMPL = -1"},
        Refusal{"SatMissing", [](Pieces &p) { p.sat = ""; }, "1001", "SAT = 0"},
        Refusal{"SmaxNotAboveSmin",
                [](Pieces &p) {
                    // Only the second group is altered, with Smin = Smax = 0.9. The row thus
                    // covers two things: equality is refused like an inversion, and the check goes
                    // beyond the first group.
                    p.sat = "SAT\n0.2 1.0\n0.1 0.9 1.E6\n0.4 0.5 1.E4\n1.0 0.0 0.\n"
                            "0.9 0.9\n0.1 0.8 2.E6\n0.5 0.3 2.E4\n1.0 0.0 0.\n";
                },
                "1001", "SMAX = 9.00000E-01"},
        Refusal{"SuctionNotDecreasing",
                [](Pieces &p) {
                    // The suctions of group 1 become 1.E6, 1.E6, 0. A repeated value is enough for
                    // a refusal, and the message gives the index of the later point of the pair,
                    // 2.
                    p.sat = "SAT\n0.2 1.0\n0.1 0.9 1.E6\n0.4 0.5 1.E6\n1.0 0.0 0.\n"
                            "0.3 0.9\n0.1 0.8 2.E6\n0.5 0.3 2.E4\n1.0 0.0 0.\n";
                },
                "1001", "SUCTION(2) = 1.00000E+06"},
        Refusal{"VarMissing", [](Pieces &p) { p.var = ""; }, "1001", "VAR = 0"},
        Refusal{"VarZeroOnThePressure", [](Pieces &p) { p.var = "VAR\n0.01 0.01 0.05 0.\n"; }, "1001",
                "VAR = 0.00000E+00"},
        Refusal{"GroupOfModel10",
                [](Pieces &p) { p.group2 = std::string("10 1 ") + kParams + " 1. 2. 3. 4. 5. 6."; }, "1001",
                "IMOD = 10"},
        Refusal{"GroupInPlaneStress", [](Pieces &p) { p.group1 = std::string("51 3 ") + kParams + " 1."; }, "1001",
                "INAT = 3"},
        Refusal{"ElementNotVbt6",
                [](Pieces &p) {
                    // The second list start moves from 13 to 15 because the eight-node element
                    // takes entries 7 to 14. Starts, node list and type name have to change
                    // together for the mesh to be read as intended.
                    p.mesh = "COOR\n2 0\n9 2\n0 0  1 0  1 1  0 1\n0.5 0  1 0.5  0.5 0.5  0.5 1  0 0.5\n"
                             "ELEM\n2 0\n2 2\n1 7 15\n";
                    p.second = "1 2 3 4 5 6 8 9";
                    p.types = "VBT6 VBQ8";
                },
                "1001", "ELEMENT VBQ8 = 2"},
        Refusal{"WaterViscosityZero", [](Pieces &p) { p.group2 = "51 1 " + with_param(6, "0."); }, "1001",
                "MUW = 0.00000E+00"},
        Refusal{"GasViscosityNegative", [](Pieces &p) { p.group1 = "51 1 " + with_param(7, "-1."); }, "1001",
                "MUG = -1.00000E+00"},
        Refusal{"FlatTriangle",
                [](Pieces &p) {
                    // Vertices 1, 2 and 3 now lie at x = 0, 1 and 2 on the line y = 0, so element
                    // 1 has no area. Element 2, with vertices (0, 0), (2, 0) and (0, 1), keeps an
                    // area of 1, and the message must name element 1.
                    p.mesh = "COOR\n2 0\n9 2\n0 0  1 0  2 0  0 1\n0.5 0  1.5 0  1 0  0.5 1  0 0.5\n"
                             "ELEM\n2 0\n2 2\n1 7 13\n";
                    p.first = "1 2 3 5 6 7";
                },
                "1001", "AREA OF ELEMENT 1 = 0.00000E+00"},
        Refusal{"RestartFileToRead", [](Pieces &p) { p.more = "INI\nrestart.bin\n"; }, "1001",
                "MPVF keeps no restart file: option INI is not available"},
        Refusal{"RestartFileToWrite", [](Pieces &p) { p.more = "STK\nrestart.bin\n"; }, "1001",
                "MPVF keeps no restart file: option STK is not available"},
        // Whatever the listing shows: an EXEC run with MEXE 0.
        Refusal{"LimZeroFlagWithoutPrint",
                [](Pieces &p) {
                    p.mexe = "0";
                    // Three flags, then three factors, one of each per time value. The zero is the
                    // second flag, and this row ends with status 510 instead of the 1001 of the
                    // other rows.
                    p.more = "LIM\n1 0 1 1. 1. 1.\n";
                },
                "510", "STOP in LEMPVF"}),
    [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

// ---- Option lines ---------------------------------------------------------

class MpvfOptionLines : public testing::ModuleRun {
  protected:
    // A value that the reader does not give: the tests expect 0 or 1 afterwards, so a switch left
    // unset shows up.
    int32_t isrc = -7;
    MpvfOptions given;
    void SetUp() override {
        ModuleRun::SetUp();
        start();
        codl.ndim = 2;
        codl.nnt = 3;
        codl.ndln = 4;
        codl.ndlt = 12;
        elem.ngrpe = 2;
        cchar.nchar = 1;
        condt.nset = 1;
        inpsat.npsat = 2;
        // Starts at 0 so that the 3 found after SAT must come from the reading itself.
        inpsat.npsat1 = 0;
        typex.value = 1;
        esexe.mexe = 0;
        using namespace mpvf_m;
        // Two groups of 4 NPSAT + 6 = 14 values: Smin, Smax and four tables of NPSAT + 1 = 3
        // points. The fill with -1 shows which places the reader leaves alone.
        vnoli = FArray<double>(2 * 14);
        vnoli.fill(-1.0);
        vft = FArray<double>(3);
        vtrav = FArray<double>(20);
        ksre = FArray<int32_t>(3);
        ksre.fill(1);
        kcond = FArray<int32_t>(3);
        kcond.fill(1);
        vcond = FArray<double>(3);
        vcond.fill(1.0);
        vpt = FArray<double>(4);
    }
    // The arrays belong to the module's namespace and not to the fixture, so they would outlive
    // the test. A later test that expects vut to be unallocated depends on this release.
    void TearDown() override {
        mpvf_m::release();
        ModuleRun::TearDown();
    }
    void read(const std::string &text) {
        open_data(text);
        lempvf(1, 3, isrc, given);
    }
    // Reads on from where lempvf stopped. The tests use it to check that the line which ends the
    // options is still there to be read, since the next module's name would otherwise be lost. A
    // failed read gives an empty string, which matches no expected line.
    std::string next_line() {
        std::string line;
        if (io_read_line(esexe.data_unit, line) != IO_OK) return "";
        return line;
    }
};

// The data come point by point but are stored table by table. The line "12 22 32" is point 2 of
// group 1 and lands at positions 4, 7 and 10 of the block. The long keyword SATURATION is accepted
// for SAT.
TEST_F(MpvfOptionLines, SaturationTablesOfTwoGroups) {
    read("SATURATION\n0.2 1.0\n11 21 31\n12 22 32\n13 23 33\n"
         "0.3 0.9\n14 24 34\n15 25 35\n16 26 36\nTEM\n");
    EXPECT_TRUE(given.sat);
    EXPECT_EQ(inpsat.npsat1, 3);
    using mpvf_m::vnoli;
    // Block g: Smin, Smax, T1(1..3), T2(1..3), T3(1..3), T4 left alone.
    const double expect[2][14] = {{0.2, 1.0, 11, 12, 13, 21, 22, 23, 31, 32, 33, -1, -1, -1},
                                  {0.3, 0.9, 14, 15, 16, 24, 25, 26, 34, 35, 36, -1, -1, -1}};
    for (int g = 0; g < 2; ++g)
        for (int k = 0; k < 14; ++k) EXPECT_EQ(vnoli(14 * g + k + 1), expect[g][k]) << g << " " << k;
    EXPECT_EQ(next_line(), "TEM");
}

// SRE takes one storage flag per time value and then the switch for element results. The 5 given
// here must come out as 1.
TEST_F(MpvfOptionLines, LoadFactorsStorageAndElementResults) {
    read("CFT\n0.5 1.5 2.5\nSRE\n1 0 1\n5\nMPLI\n");
    EXPECT_EQ(mpvf_m::vft(1), 0.5);
    EXPECT_EQ(mpvf_m::vft(3), 2.5);
    EXPECT_EQ(mpvf_m::ksre(2), 0);
    EXPECT_EQ(isrc, 1); // any non-zero switch asks for element results
    EXPECT_EQ(next_line(), "MPLI");
}

TEST_F(MpvfOptionLines, ConditionTableAndVariations) {
    read("LIM\n1 1 1 0.5 1. 2.\nVAR\n0.1 0.2 0.3 4.\nSTOP\n");
    EXPECT_EQ(mpvf_m::vcond(1), 0.5);
    EXPECT_EQ(mpvf_m::vcond(3), 2.0);
    EXPECT_EQ(mpvf_m::vpt(4), 4.0);
    EXPECT_TRUE(given.var);
    EXPECT_FALSE(given.sat);
    // No SRE line was given, so the switch must have been set to 0 by the reader rather than left
    // at -7.
    EXPECT_EQ(isrc, 0);
    EXPECT_EQ(next_line(), "STOP");
}

// Code 0 is followed by NDIM x NNT = 2 x 3 = 6 displacements, code 2 by nothing. In the second
// text the later INU 2 must neither clear the flag nor drop the values read before it.
TEST_F(MpvfOptionLines, InitialDisplacementsAreKeptForLater) {
    read("INU\n2\nSTOP\n");
    EXPECT_FALSE(given.inu); // code 2 reads nothing more
    EXPECT_EQ(esexe.more(6), 2);
    EXPECT_EQ(next_line(), "STOP");
    read("INU\n0\n1 2 3 4 5 6\nINU\n2\nSTOP\n");
    ASSERT_TRUE(given.inu); // the values of the first stay
    EXPECT_EQ(mpvf_m::vinu(6), 6.0);
    EXPECT_EQ(mpvf_m::vut.allocated(), false); // placed once the initial state is made
}

// ---- Saturation integrals ---------------------------------------------------

TEST(MpvfSaturation, OneInterval) {
    // T4(1) = (1 - (Smin + Smax) / 2) (T3(1) - T3(2)).
    FArray<double> t3{5.0e4, 1.0e3}, t4(2);
    // The last argument counts intervals, so both tables hold one point more. Here the factor is 1
    // - (0.2 + 0.8) / 2 = 0.5 and the suction drop 50000 - 1000 = 49000, which gives 24500.
    inisvf(0.2, 0.8, t3.view(), t4.view(), 1);
    EXPECT_DOUBLE_EQ(t4(2), 0.0);
    EXPECT_DOUBLE_EQ(t4(1), 0.5 * 4.9e4);
}

// The sum runs from the last point back to the first. Each interval adds (1 - its midpoint) times
// its suction drop: 0.4 x 20 = 8, then 8 + 0.6 x 30 = 26, then 26 + 0.8 x 40 = 58. Uneven drops
// make an interval paired with the wrong midpoint visible.
TEST(MpvfSaturation, ThreeIntervals) {
    // Smin 0.1, Smax 0.7: interval midpoints 0.2, 0.4, 0.6.
    FArray<double> t3{100.0, 60.0, 30.0, 10.0}, t4(4);
    inisvf(0.1, 0.7, t3.view(), t4.view(), 3);
    EXPECT_DOUBLE_EQ(t4(4), 0.0);
    EXPECT_NEAR(t4(3), 0.4 * 20.0, 1e-12);
    EXPECT_NEAR(t4(2), 0.4 * 20.0 + 0.6 * 30.0, 1e-12);
    EXPECT_NEAR(t4(1), 0.4 * 20.0 + 0.6 * 30.0 + 0.8 * 40.0, 1e-12);
}

// ---- Vertex-only rule and initial state ---------------------------------------

// Element 1 VBT6 on nodes 1..6 (vertices 1, 2, 3); element 2 VBQ8 on nodes
// 3, 7, 8, 9, 10..13 whose first vertex is node 3; element 3 an OBT6 (the
// prefix is not looked at) on nodes 14..19; element 4 a VBQ4 on 1, 2, 7, 8.
class VertexRule : public testing::ModuleRun {
  protected:
    static constexpr int32_t kNodes = 19, kDofs = 4 * kNodes;
    void SetUp() override {
        ModuleRun::SetUp();
        start();
        codl.ndim = 2;
        codl.ndln = 4;
        codl.nnt = kNodes;
        codl.ndlt = kDofs;
        elem.nelt = 4;
        model::knte = FArray<int32_t>{1, 2, 3, 4, 5, 6, 3, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 1, 2, 7, 8};
        model::kpnte = FArray<int32_t>{1, 7, 15, 21, 25};
        model::ktype.allocate(4);
        model::ktype(1) = "VBT6    ";
        model::ktype(2) = "VBQ8    ";
        model::ktype(3) = "OBT6    ";
        model::ktype(4) = "VBQ4    ";
        model::kdlnc.allocate(kNodes + 1);
        // kdlnc(n) is the number of unknowns before node n, so unknown l of node n is kdlnc(n) +
        // l. The extra entry at the end gives the total, 76.
        for (int32_t n = 1; n <= kNodes + 1; ++n) model::kdlnc(n) = 4 * (n - 1);
    }
};

TEST_F(VertexRule, MidSideNodesKeepTheirDisplacementsOnly) {
    FArray<int32_t> flags(kDofs);
    FArray<double> values(kDofs);
    flags.fill(0);
    // Differs from the 0 that a flagged unknown receives, so both a missing reset and a reset in
    // the wrong place are seen.
    values.fill(5.0);
    modiku(flags.view(), values.view(), model::knte, model::kpnte, model::ktype, model::kdlnc);
    // Nodes 4 to 6 belong to the VBT6, 10 to 13 to the VBQ8 and 17 to 19 to the OBT6. The VBQ4
    // adds none, as its four nodes are all vertices. For node 4 the flagged unknowns are 15 and
    // 16, its third and fourth.
    const std::set<int32_t> mid = {4, 5, 6, 10, 11, 12, 13, 17, 18, 19};
    for (int32_t n = 1; n <= kNodes; ++n)
        for (int32_t l = 1; l <= 4; ++l) {
            const int32_t d = 4 * (n - 1) + l;
            const bool expect = l >= 3 && mid.count(n) != 0;
            EXPECT_EQ(flags(d), expect ? 1 : 0) << n << " " << l;
            EXPECT_EQ(values(d), expect ? 0.0 : 5.0);
        }
}

// A family that gives, for code -52, 10 x element + position in the
// element vector, but only at the positions of its element's number: the
// rest of the vector is what the pass leaves there.
void recording_family(ElementCall &c) {
    ASSERT_EQ(c.icod, -52);
    for (int32_t k = 1; k <= c.idle; ++k)
        if (k % 2 == c.ie % 2) c.vfe(k) = 10.0 * c.ie + k;
    c.vlong(1) += 1.0; // counts the calls per saturation block
}

TEST_F(VertexRule, InitialStateIsTheMeanOverTheSharingElements) {
    // Elements 1 (nodes 1..6) and 4 (nodes 1, 2, 7, 8) only.
    elem.nelt = 2;
    model::knte = FArray<int32_t>{1, 2, 3, 4, 5, 6, 1, 2, 7, 8};
    model::kpnte = FArray<int32_t>{1, 7, 11};
    model::ktype(2) = "VBQ4    ";
    // Each element has a group of its own, so the calls must reach two different saturation
    // blocks.
    model::kpgre = FArray<int32_t>{1, 2};
    elem.ngrpe = 2;
    inpsat.npsat = 1;
    codl.nnt = 8;
    codl.ndlt = 32;
    model::kdlnc.allocate(9);
    for (int32_t n = 1; n <= 9; ++n) model::kdlnc(n) = 4 * (n - 1);
    model::kneq.allocate(32);
    // Every unknown is its own equation, which lets the results in vut be checked directly by
    // unknown number.
    for (int32_t d = 1; d <= 32; ++d) model::kneq(d) = d;
    reso.neq = 32;
    model::vcorg.allocate(16);
    model::vcorg.fill(0.0);
    model::kprop.allocate(2 * elem.ncg);
    model::kprop.fill(0);
    model::vprop.allocate(2 * (elem.ncm + elem.nprel));
    model::vprop.fill(0.0);
    using namespace mpvf_m;
    for (FArray<double> *a : {&vut, &vui}) *a = FArray<double>(32);
    kloce = FArray<int32_t>(32);
    vcore = FArray<double>(16);
    vfe = FArray<double>(32);
    // Left-over values: unless the vector is cleared before each element, the positions that the
    // family skips would bring 1000 into the means.
    vfe.fill(1000.0);
    vke = FArray<double>(4);
    vdle = FArray<double>(96);
    vint = FArray<double>(10);
    vcone = FArray<double>(4);
    kinte = FArray<int32_t>(4);
    kinte.fill(0);
    vnoli = FArray<double>(20);
    vnoli.fill(0.0);
    mpvf_initial_state(recording_family);
    // Element 1 fills its odd positions, element 2 its even ones; the others
    // start cleared for every element.
    const auto one = [](int32_t k) { return k % 2 == 1 ? 10.0 + k : 0.0; };
    const auto two = [](int32_t k) { return k % 2 == 0 ? 20.0 + k : 0.0; };
    // Nodes 1 and 2 belong to both elements, so each sum is halved even where one element gives 0:
    // unknown 1 is (11 + 0) / 2 = 5.5, unknown 2 is (0 + 22) / 2 = 11.
    for (int32_t d = 1; d <= 8; ++d) EXPECT_DOUBLE_EQ(vut(d), 0.5 * (one(d) + two(d))) << d; // nodes 1, 2
    for (int32_t d = 9; d <= 24; ++d) EXPECT_DOUBLE_EQ(vut(d), one(d)) << d;                 // nodes 3..6
    // Nodes 7 and 8 are the third and fourth of element 2: their unknowns 25 to 32 are its local
    // positions 9 to 16, hence the shift by 16.
    for (int32_t d = 25; d <= 32; ++d) EXPECT_DOUBLE_EQ(vut(d), two(d - 16)) << d;           // nodes 7, 8
    for (int32_t d = 1; d <= 32; ++d) EXPECT_EQ(vui(d), vut(d));
    EXPECT_EQ(vnoli(1), 1.0);  // block of group 1
    EXPECT_EQ(vnoli(11), 1.0); // block of group 2 (4 NPSAT + 6 = 10 further)

    // INU then puts its displacements in place by equation number.
    vinu = FArray<double>(16);
    // Two displacements per node, in node order: node n holds entries 2n - 1 and 2n. Negative
    // values cannot be mistaken for the positive means already in vut.
    for (int32_t k = 1; k <= 16; ++k) vinu(k) = -k;
    // A negative entry means a prescribed unknown with no equation, so the -3 given for it has no
    // place in vut. Its neighbour, unknown 6, must still receive -4.
    model::kneq(5) = -1; // node 2, u_x prescribed
    place_initial_displacements();
    EXPECT_EQ(vut(1), -1.0);
    EXPECT_EQ(vut(2), -2.0);
    EXPECT_EQ(vut(6), -4.0);
    EXPECT_DOUBLE_EQ(vut(3), 0.5 * (one(3) + two(3))); // not a displacement
    // Unknown 4 x 7 + 2 = 30 takes the sixteenth value. Reading it from vui shows that the
    // displacements go into both vectors, which were equal before.
    EXPECT_EQ(vui(30), -16.0);                          // node 8, u_y
    mpvf_m::release();
}

} // namespace
} // namespace voran

namespace voran {
namespace {

// The non-symmetric skyline of
//   | 4 1 0 |
//   | 2 5 3 |     column (and row) heights 0, 1 and 2
//   | 1 1 6 |
struct SmallSkyline {
    FArray<int64_t> kld = FArray<int64_t>(4);
    FArray<double> vkgs = FArray<double>(3), vkgi = FArray<double>(3), vkgd = FArray<double>(3), f = FArray<double>(3);
    SmallSkyline() {
        // kld(j) is where the terms of column j start, and kld(j + 1) - kld(j) is its height: 0, 1
        // and 2. The fourth entry is one past the last term. The same pointers serve the rows of
        // the lower triangle.
        kld(1) = 1;
        kld(2) = 1;
        kld(3) = 2;
        kld(4) = 4;
        // Column 2 above the diagonal: a12; column 3: a13, a23.  Rows of the
        // lower triangle likewise: a21; a31, a32.
        vkgs(1) = 1.0;
        // a13 is zero but lies inside the height of column 3, so it keeps its place in storage.
        vkgs(2) = 0.0;
        vkgs(3) = 3.0;
        vkgi(1) = 2.0;
        vkgi(2) = 1.0;
        vkgi(3) = 1.0;
        vkgd(1) = 4.0;
        vkgd(2) = 5.0;
        vkgd(3) = 6.0;
    }
};

TEST(MpvfSolver, SolvesANonSymmetricSkyline) {
    SmallSkyline s;
    // x = (1, -2, 3): b = A x.
    s.f(1) = 4.0 - 2.0;
    s.f(2) = 2.0 - 10.0 + 9.0;
    s.f(3) = 1.0 - 2.0 + 18.0;
    // The solution replaces the right-hand side in f. The two triangles hold different values, so
    // exchanging them would solve another system and miss the expected result.
    solvf1(s.vkgs.view(), s.vkgd.view(), s.vkgi.view(), s.f.view(), s.kld.view(), 3);
    EXPECT_NEAR(s.f(1), 1.0, 1e-14);
    EXPECT_NEAR(s.f(2), -2.0, 1e-14);
    EXPECT_NEAR(s.f(3), 3.0, 1e-14);
}

class MpvfSolverStop : public testing::ModuleRun {};

// All the numbers of this elimination are exact in binary, so the second pivot is exactly zero and
// not merely small. The stop must name equation 2, counted from 1.
TEST_F(MpvfSolverStop, ZeroPivotStopsNamingItsEquation) {
    SmallSkyline s;
    // a22 - a21 a12 / a11 = 0.5 - 2 / 4 = 0.
    s.vkgd(2) = 0.5;
    s.f.fill(1.0);
    EXPECT_NE(testing::exit_status_of([&] {
                  solvf1(s.vkgs.view(), s.vkgd.view(), s.vkgi.view(), s.f.view(), s.kld.view(), 3);
              }),
              -1);
    const std::string out = screen();
    EXPECT_NE(out.find(" Erreur SOL1: Pivot ( 0.00000E+00) nul; equation :        2"), std::string::npos) << out;
}

} // namespace
} // namespace voran

namespace voran {
namespace {

// The start of a sub-step takes the load case and the condition set of the
// output interval in force, each read whole: a flagged load case carries
// its initial stresses in a second record, a condition set with local
// frames its frame records.
class MpvfSubStepStart : public testing::ModelSandbox {
  protected:
    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndlt = 4;
        codl.nnt = 1;
        codl.ndim = 2;
        elem.nelt = 1;
        cont.nsig = 3;
        reso.neq = 2;
        // The test writes its condition sets through write_condition_set and then expects a count
        // of 2, so the count has to start from 0.
        condt.nset = 0;
        // u_x, u_y free; S and p prescribed (indices 1 and 2).
        model::kneq = FArray<int32_t>(4);
        // A positive entry is an equation number, a negative one the index, with its sign changed,
        // of a prescribed value. Unknowns 3 and 4 thus refer to values 1 and 2 of vdimi and vdimt.
        model::kneq(1) = 1;
        model::kneq(2) = 2;
        model::kneq(3) = -1;
        model::kneq(4) = -2;
        using namespace mpvf_m;
        for (FArray<double> *a : {&vfg, &vut, &vui, &vdimi, &vdimt}) {
            *a = FArray<double>(4);
            a->fill(0.0);
        }
        vtrav = FArray<double>(8);
        ktrav = FArray<int32_t>(8);
    }
    void TearDown() override {
        mpvf_m::release();
        ModelSandbox::TearDown();
    }
};

TEST_F(MpvfSubStepStart, TakesTheCaseAndSetOfTheInterval) {
    cchar.nchar = 2;
    fictrv(2, fchar.unit_vectors);
    // Writes a case as one record of NDLT = 4 values and a flag. A non-zero flag adds a second
    // record of NSIG x NELT = 3 values. The 99 in it would turn up in vfg if that record were
    // taken for the next case.
    const auto load_case = [](std::vector<double> v, int32_t flag) {
        BigEndianWriter w;
        for (double x : v) w.put_r8(x);
        w.put_i4(flag);
        ASSERT_EQ(io_write_record(fchar.unit_vectors, w.bytes()), IO_OK);
        if (flag == 0) return;
        BigEndianWriter s;
        for (int i = 0; i < 3; ++i) s.put_r8(99.0);
        ASSERT_EQ(io_write_record(fchar.unit_vectors, s.bytes()), IO_OK);
    };
    load_case({1.0, 2.0, 3.0, 4.0}, 1);
    load_case({5.0, 6.0, 7.0, 8.0}, 0);
    // The counts are taken from the vectors, so they agree with the lists that follow them. The
    // third argument gives the nodes that have a local frame, and an empty one makes a set without
    // frames.
    const auto set = [](std::vector<int32_t> dofs, std::vector<double> values, std::vector<int32_t> frames) {
        ConditionSet s;
        s.nclt = int32_t(dofs.size());
        s.dofs = std::move(dofs);
        s.values = std::move(values);
        s.nrep = int32_t(frames.size());
        s.nodes = frames;
        s.angles.assign(frames.size(), 0.5);
        write_condition_set(s);
    };
    set({3, 4}, {10.0, 20.0}, {1});
    set({3, 4}, {30.0, 40.0}, {});
    ASSERT_EQ(condt.nset, 2);
    mpvf_m::vut(1) = 0.25;
    mpvf_m::vut(2) = -0.5;
    impvf.output = 2;
    // Counters as an earlier sub-step might leave them. The call must set both back to 0.
    impvf.iter = 7;
    impvf.restarts = 2;
    dsmpvf(3, 2, 1e-3, 0);
    EXPECT_EQ(mpvf_m::vfg(1), 5.0);
    EXPECT_EQ(mpvf_m::vfg(2), 6.0);
    EXPECT_EQ(mpvf_m::vdimi(1), 30.0);
    EXPECT_EQ(mpvf_m::vdimi(2), 40.0);
    // At the start of the sub-step both vectors of prescribed values hold those of the set in
    // force, here the second one.
    EXPECT_EQ(mpvf_m::vdimt(1), 30.0);
    EXPECT_EQ(mpvf_m::vdimt(2), 40.0);
    EXPECT_EQ(mpvf_m::vui(1), 0.25);
    EXPECT_EQ(mpvf_m::vui(2), -0.5);
    EXPECT_EQ(impvf.iter, 0);
    EXPECT_EQ(impvf.restarts, 0);

    // Past the last case and set, the last ones stay in force.
    impvf.output = 3;
    dsmpvf(3, 2, 1e-3, 0);
    // Still 5 and not 10: the second call replaces the loads and does not add them to those of the
    // first.
    EXPECT_EQ(mpvf_m::vfg(1), 5.0);
    EXPECT_EQ(mpvf_m::vdimi(2), 40.0);
}

} // namespace
} // namespace voran
