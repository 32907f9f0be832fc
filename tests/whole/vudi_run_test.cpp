// Whole runs of module VUDI up to its data: the options read, echoed and
// printed in TEST runs on a soil column 10 high, the starting heads of the
// water-table options, the stops on bad data, the solver choice, two
// modules in one file and the module that follows.
#include "results_reader.hpp"
#include "soil_column.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

bool has(const std::string &text, const std::string &what) { return text.find(what) != std::string::npos; }

// The search resumes one character after each match, so overlapping occurrences count too: "aa" is
// found twice in "aaa".
int count_of(const std::string &text, const std::string &what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A column of ten layers of height 1 and width 1 (y or z from 0 to 10), the
// nodal solution printed, two condition sets (the base held, the top
// drained) and one load case on the top; then `modules`.
std::string vudi_data(const Column &m, const std::string &modules, const std::string &mode = "TEST") {
    // In 2D the degrees of freedom of a node are 1 and 2 for the displacements and 3 for the head,
    // hence `ndim + 1` for the imposed heads below and `ndim` for the vertical load.
    const int ndim = m.ndim;
    std::ostringstream d;
    d << mode << '\n' << mesh_data(m) << "IMPR\n2 2\n";
    d << "COND\n2\nNUL\n2\n" << list(m.base()) << '\n' << mask(ndim, ndim) << "\n0\n";
    d << "COND\n2\nIMP\n2\n" << list(m.top()) << '\n' << ndim + 1 << '\n';
    // One value per node of the list, so the loop has to follow `m.top()`. The head 10 equals the
    // elevation of the top, which makes the pore pressure there zero.
    for (std::size_t k = 0; k < m.top().size(); ++k) d << "10. ";
    d << "\n0\n";
    d << "CHAR\n1\nSOL\n0\n2\n" << list(m.top()) << '\n' << ndim << '\n';
    for (std::size_t k = 0; k < m.top().size(); ++k) d << "-1. ";
    // `modules` is pasted in as it stands and has to end with a newline, or STOP would run on from
    // its last record.
    d << "\n0\n" << modules << "STOP\n";
    return d.str();
}

// The header records and the time record of a VUDI module of NPAS1 3.
const std::string kHead = "VUDI\n0\n10 1.E-3\n3\n0. 1. 2.\n";

// The nodal values of the "INITIAL CONDITIONS" print: node -> its NDIM + 1
// values.
std::map<int, std::vector<double>> starting_state(const std::string &listing, int ndim) {
    // The search starts at the first "INITIAL CONDITIONS" in the text. If there is none, `substr`
    // throws `std::out_of_range` and the test fails there, so a caller interested in a later
    // module must cut the listing first.
    std::map<int, std::vector<double>> out;
    std::istringstream in(listing.substr(listing.find("INITIAL CONDITIONS")));
    std::string line;
    while (std::getline(in, line) && !has(line, "MANAGEMENT OF GLOBAL")) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        // A node takes its number plus `ndim + 1` values, 4 words in 2D and 5 in 3D. A line may
        // carry several nodes: 8 words in 2D are two of them.
        const std::size_t per = std::size_t(ndim) + 2;
        // Titles, blank lines and column headings are passed over: a data line has a whole number
        // of node groups and begins with an unsigned integer. Only the first word is tested, the
        // others go straight to `stod` and `stoi`.
        if (w.empty() || w.size() % per != 0 || w[0].find_first_not_of("0123456789") != std::string::npos) continue;
        for (std::size_t k = 0; k < w.size(); k += per) {
            std::vector<double> v;
            for (std::size_t j = 1; j < per; ++j) v.push_back(std::stod(w[k + j]));
            out[std::stoi(w[k])] = v;
        }
    }
    return out;
}

// The records follow kHead and so fit its three time values: LIM gives 2 sets x 3 indices of
// switches (1 1 1, then 1 0 1) followed by as many multipliers, and CFT gives 3 values for the one
// load case. A change of NPAS1 or of the condition sets in `vudi_data` changes these lengths. LIM
// stands before LIH, and MUL before PAR, because the test relies on both orders.
const char *const kEveryOption = R"(NDP
INI
restart.bin
INU
2
0.1 0.2
INH
1
3.
INP
3
1
1
NAP
1
2
4.
2
6.
0.5 0.7 1.
MNA
1 1
17.
20.
10.
LIM
1 1 1 1 0 1   1. 1. 1. 2. 2. 2.
LIH
1.
0.
2.
1.
CFT
1. 2. 3.
FLU
1 1
0.
1.E-3
0.5
2.
100.
SRE
1 0 1
0
STK
restart.out
STU
u.out
STH
h.out
GAU
0
gauss.out
MUL
1 0
PAR
)";

TEST(VudiRun, TestRunReadsAndEchoesEveryOption) {
    const Column m(2, 1.0, 1.0);
    // The restart file has to be there, as a missing one stops the run with 404, but in this TEST
    // run a single character is enough as its content.
    const Study s = run_voran_with(vudi_data(m, kHead + kEveryOption), {{"restart.bin", "x"}});
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    for (const char *k : {"NDP", "INI", "INU", "INH", "INP", "NAP", "MNA", "LIM", "LIH", "CFT", "FLU", "SRE", "STK",
                          "STU", "STH", "GAU", "MUL", "PAR"})
        EXPECT_TRUE(has(s.screen, std::string("Reading keyword ") + k)) << k;
    const std::string listing = s.read("etude_calc.list");
    EXPECT_TRUE(has(listing, "NPAS1.........................    3"));
    // NPAS1 counts the time values, the starting time included: 3 values make 2 steps, of lengths
    // 1 and 2, ending at times 1 and 3.
    EXPECT_TRUE(has(listing, "Nombre de pas de temps.......:    2"));
    EXPECT_TRUE(has(listing, "T0,DT(I),I=1,NPAS\n\n           0.00000E+00 0.10000E+01 0.20000E+01"));
    // Two condition functions, one per COND set, and one load function make up the three "FONCTION
    // NO:" blocks counted below.
    EXPECT_TRUE(has(listing, "Donnee de  2 Fonction(s) de Temperature\n          ---------------------------------------"));
    EXPECT_TRUE(has(listing, "Donnee de  1 Fonction(s) de Chargement\n                    --------------------------------------"));
    // LIH after LIM: set 2 is off at time index 2.
    EXPECT_EQ(count_of(listing, "FONCTION  NO:"), 3);
    // The value printed where LIM switches a set off. The next test, which has no LIM, checks that
    // no such value appears.
    EXPECT_TRUE(has(listing, "1.00000E+33")) << listing;
    // A restart record replaces the starting state: no initial print.
    EXPECT_FALSE(has(listing, "INITIAL CONDITIONS"));
    // The later of MUL and PAR chooses the solver.
    EXPECT_TRUE(has(listing, "SOLUTION METHOD : PARDISO")) << listing;
    keep_on_failure(s);
}

TEST(VudiRun, ConditionFunctionsBeforeLimAreOne) {
    const Column m(2, 1.0, 1.0);
    const Study s = run_voran(vudi_data(m, kHead + "LIH\n1.\n0.\n2.\n1.\n"));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    // Without CFT no load function is printed, which leaves the functions of the two condition
    // sets.
    EXPECT_EQ(count_of(listing, "FONCTION  NO:"), 2);
    EXPECT_FALSE(has(listing, "E+33"));
    EXPECT_TRUE(has(listing, "0.10000E+01")) << listing;
    keep_on_failure(s);
}

// One water-table case: `option` is appended to kHead, and `head` gives the expected head at
// elevation y. As `head` is a plain function pointer, the lambdas given for it cannot capture.
struct Heads {
    const char *name, *option;
    double (*head)(double y);
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name in its
// messages instead of the bytes of the struct.
void PrintTo(const Heads &c, std::ostream *out) { *out << c.name; }

class VudiHeads : public ::testing::TestWithParam<Heads> {};

TEST_P(VudiHeads, StartingHeadsFollowTheWaterTable) {
    const Heads &c = GetParam();
    const Column m(2, 1.0, 1.0);
    const Study s = run_voran(vudi_data(m, kHead + c.option));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const auto state = starting_state(s.read("etude_calc.list"), 2);
    // Checked before the loop, which visits only the nodes that were parsed and would pass over a
    // missing one in silence.
    ASSERT_EQ(state.size(), m.nodes.size());
    // Index 2 is the head, after the two displacements of a 2D node.
    for (const auto &[n, v] : state) EXPECT_DOUBLE_EQ(v[2], c.head(m.height(n))) << "node " << n;
    keep_on_failure(s);
}

// Above the water table the head equals the elevation, that is, zero pore pressure. For TwoLevels
// a node at y = 3 gets 2, one at y = 5 gets 7 and one at y = 8 gets 8; a node on a level belongs
// to the zone below it.
INSTANTIATE_TEST_SUITE_P(
    Options, VudiHeads,
    ::testing::Values(Heads{"WaterTable", "INH\n3\n5.\n", [](double y) { return y <= 5.0 ? 5.0 : y; }},
                      Heads{"TwoLevels", "INH\n4\n3. 7.\n2.\n",
                            [](double y) { return y <= 3.0 ? 2.0 : y <= 7.0 ? 7.0 : y; }}),
    [](const ::testing::TestParamInfo<Heads> &info) { return std::string(info.param.name); });

TEST(VudiRun, TwoDisplacementsLeaveTheFirstComponentIn3D) {
    const Column m(3, 1.0, 1.0);
    // Uses the repeat form `n*value` to give 7 to all three displacements of every node. The
    // second INU must come after it: it overwrites components 2 and 3 with 1 and 2, and the 7 left
    // in component 1 shows that it was not touched.
    const std::string values = std::to_string(3 * m.nodes.size()) + "*7.\n";
    const Study s = run_voran(vudi_data(m, kHead + "INU\n0\n" + values + "INU\n2\n1. 2.\n"));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const auto state = starting_state(s.read("etude_calc.list"), 3);
    ASSERT_EQ(state.size(), m.nodes.size());
    for (const auto &[n, v] : state) {
        EXPECT_EQ(v[0], 7.0) << n;
        EXPECT_EQ(v[1], 1.0) << n;
        EXPECT_EQ(v[2], 2.0) << n;
    }
    keep_on_failure(s);
}

// One stop on bad data. `module` holds the whole VUDI text rather than an addition to kHead, since
// some cases spoil the header records themselves.
struct Stop {
    const char *name, *module;
    int code;           // in the status file
    const char *shown;  // on the screen or the listing
};

void PrintTo(const Stop &c, std::ostream *out) { *out << c.name; }

class VudiStops : public ::testing::TestWithParam<Stop> {};

TEST_P(VudiStops, BadDataStopsTheRun) {
    const Stop &c = GetParam();
    const Column m(2, 1.0, 1.0);
    const Study s = run_voran(vudi_data(m, c.module));
    // Status 1 marks a stop on an error; a run that finishes with unconverged steps ends on 2
    // instead.
    EXPECT_EQ(s.exit_status, 1);
    EXPECT_TRUE(has(s.read("etude_calc.mesg"), std::to_string(c.code))) << s.read("etude_calc.mesg");
    EXPECT_TRUE(has(s.screen + s.read("etude_calc.list"), c.shown)) << s.screen;
    keep_on_failure(s);
}

const std::string kTime = "0. 1. 2.\n";

// The limits come from the model: one group and ten elements, so group 0 or 2 and element 11 are
// outside. The two large time counts take different paths: 9999999 is within the maximum of
// 10000000 and fails only when the time values run out (1000), while 2000000000 is refused as a
// value (1001). The 404 cases name files that the run is not given.
INSTANTIATE_TEST_SUITE_P(
    Data, VudiStops,
    ::testing::Values(
        Stop{"MalformedNiterTol", "VUDI\n0\nten 1.E-3\n3\n0. 1. 2.\n", 1000, "NITER,TOL"},
        Stop{"NoTimeValue", "VUDI\n0\n10 1.E-3\n0\n", 1001, "NPAS1"},
        Stop{"WildTimeCount", "VUDI\n0\n10 1.E-3\n9999999\n0. 1.\n", 1000, "T0, DT(I),I=1,NPAS"},
        Stop{"TimeCountPastTheMost", "VUDI\n0\n10 1.E-3\n2000000000\n0. 1.\n", 1001,
             "VUDI NPAS1 = 2000000000 incorrect value, at most 10000000"},
        Stop{"ZeroStep", "VUDI\n0\n10 1.E-3\n3\n0. 1. 0.\n", 1001, "DT"},
        Stop{"MoreGroupsThanTheModel", "VUDI\n0\n10 1.E-3\n3\n0. 1. 2.\nMNA\n2 1 1\n", 1000, "NGRC > NGRPE"},
        Stop{"MissingRestartFile", "VUDI\n0\n10 1.E-3\n3\n0. 1. 2.\nINI\nnone.bin\n", 404, "none.bin"},
        Stop{"MissingWaterTableFile", "VUDI\n0\n10 1.E-3\n3\n0. 1. 2.\nNAP\n0\n1\nheads.bin\n-1\n", 404,
             "heads.bin"},
        Stop{"MissingResultsFile", "VUDI\n0\n10 1.E-3\n3\n0. 1. 2.\nNAP\n0\n-1\n3\nearlier.rsv4\n", 404,
             "earlier.rsv4"},
        Stop{"InpGroupsAboveTheModel", "VUDI\n0\n10 1.E-3\n3\n0. 1. 2.\nINP\n1\n0.\n0.\n2\n1 1\n", 1001, "NG"},
        Stop{"InpLayersAbove100", "VUDI\n0\n10 1.E-3\n3\n0. 1. 2.\nINP\n2\n0.\n0.\n101\n", 1001, "NC"},
        Stop{"InpGroupOutside", "VUDI\n0\n10 1.E-3\n3\n0. 1. 2.\nINP\n3\n1\n2\n", 1001, "KNUM"},
        Stop{"InpGroupOfFiveOutside", "VUDI\n0\n10 1.E-3\n3\n0. 1. 2.\nINP\n1\n0.\n0.\n1\n1\n0 0. 0. 0. 1.\n",
             1001, "KNUM"},
        // The pressure runs linearly from YMIN to YMAX: a layer of no height has none.
        Stop{"InpGroupOfNoHeight", "VUDI\n0\n10 1.E-3\n3\n0. 1. 2.\nINP\n1\n0.\n0.\n1\n1\n1 10. 0. 2. 2.\n",
             1001, "YMIN"},
        Stop{"InpLayerOfNoHeight", "VUDI\n0\n10 1.E-3\n3\n0. 1. 2.\nINP\n2\n0.\n0.\n1\n1\n1 10. 0. 0. 0.\n",
             1001, "YMIN"},
        Stop{"MnaGroupOutside", "VUDI\n0\n10 1.E-3\n3\n0. 1. 2.\nMNA\n1 2\n17.\n20.\n10.\n", 1001, "KAUX"},
        Stop{"FluGroupOutside", "VUDI\n0\n10 1.E-3\n3\n0. 1. 2.\nFLU\n1 0\n", 1001, "KAUX"},
        Stop{"GauCountAboveTheElements", "VUDI\n0\n10 1.E-3\n3\n0. 1. 2.\nGAU\n11\n", 1001, "NBELM"},
        Stop{"GauElementOutside", "VUDI\n0\n10 1.E-3\n3\n0. 1. 2.\nGAU\n1\n11\ng.out\n", 1001, "KNELM"}),
    [](const ::testing::TestParamInfo<Stop> &info) { return std::string(info.param.name); });

// The run with every option ends on PARDISO because PAR follows MUL; here MUL stands alone, so its
// own effect shows.
TEST(VudiRun, ItsOwnMulLineChoosesTheMultifrontalSolver) {
    const Column m(2, 1.0, 1.0);
    const Study s = run_voran(vudi_data(m, kHead + "MUL\n1 0\n"));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_TRUE(has(s.read("etude_calc.list"), "SOLUTION METHOD : MULTIFRONTAL"));
    keep_on_failure(s);
}

TEST(VudiRun, TwoModulesReadTheirOwnData) {
    const Column m(2, 1.0, 1.0);
    // Both headings, "VUDI1 first module" and "VUDI-2", start the same module. The data differ in
    // every record that is checked: 2 time values against 4, and INH only in the first, LIH only
    // in the second.
    const std::string first = "VUDI1 first module\n0\n10 1.E-3\n2\n0. 5.\nINH\n1\n3.\n";
    const std::string second = "VUDI-2\n0\n5 1.E-2\n4\n1. 1. 2. 4.\nLIH\n1.\n0.\n2.\n1.\n";
    const Study s = run_voran(vudi_data(m, first + second));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    // The listing is cut where the second module echoes its count of 4. Each half can then be
    // searched alone, and `starting_state(two, 2)` finds the second module's initial print, not
    // the first's.
    const std::size_t at = listing.find("NPAS1.........................    4");
    ASSERT_NE(at, std::string::npos) << listing;
    const std::string one = listing.substr(0, at), two = listing.substr(at);
    EXPECT_TRUE(has(one, "NPAS1.........................    2"));
    EXPECT_TRUE(has(one, "0.00000E+00 0.50000E+01"));
    EXPECT_FALSE(has(one, "Fonction(s) de Temperature"));
    EXPECT_TRUE(has(two, "0.10000E+01 0.10000E+01 0.20000E+01 0.40000E+01"));
    EXPECT_TRUE(has(two, "Fonction(s) de Temperature"));
    // The second starts again from zero heads.
    const auto state = starting_state(two, 2);
    ASSERT_FALSE(state.empty());
    for (const auto &[n, v] : state) EXPECT_EQ(v[2], 0.0) << n;
    keep_on_failure(s);
}

class VudiFollowedBy : public ::testing::TestWithParam<const char *> {};

// The stop raised for the following module is the evidence that VUDI read exactly its own records
// and handed control on.
TEST_P(VudiFollowedBy, TheNextModuleIsReached) {
    const Column m(2, 1.0, 1.0);
    const Study s = run_voran(vudi_data(m, kHead + GetParam() + "\n"));
    EXPECT_EQ(s.exit_status, 1);
    EXPECT_TRUE(has(s.screen, "STOP in RNSVOR, IERRVQ = 502")) << s.screen;
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(Modules, VudiFollowedBy, ::testing::Values("PPOR"));

// INP mode 3 on the column's only group: every node starts with zero pore
// pressure, its head at its elevation.
TEST(VudiRun, ExecRunWithZeroInitialPressuresInAGroup) {
    const Column m(2, 1.0, 1.0);
    // A single time value means no step is taken, so STH stores the starting heads themselves, in
    // one record with one value per node in node order.
    const Study s = run_voran(vudi_data(m, "VUDI\n0\n10 1.E-3\n1\n0.\nINP\n3\n1\n1\nSTH\nh.stk\n", "EXEC"));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const auto records = records_of(s.read("h.stk"));
    ASSERT_EQ(records.size(), 1u);
    const std::vector<double> heads = reals_of(records[0]);
    ASSERT_EQ(heads.size(), m.nodes.size());
    for (int n = 1; n <= int(heads.size()); ++n) EXPECT_DOUBLE_EQ(heads[size_t(n - 1)], m.height(n)) << n;
    keep_on_failure(s);
}

} // namespace
} // namespace voran::whole
