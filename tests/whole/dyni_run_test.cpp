// Whole runs of module DYNI against known answers: a spring-mass oscillator
// of family 10 (k = 4 pi^2, m = 1, DT = 0.05), whose average-acceleration
// solution is u_n = u0 cos(n theta), theta = 2 atan(w DT / 2), free, with
// mass-proportional damping or a dashpot and under a constant load; a clamped bar of 50
// MBQ4 under an end load, whose tip moves at F / (rho A c); the skyline
// runs against the multifrontal solver and in blocks; a run cut in two by
// STK and INI; a support displacement through LIM; the time histories of
// RTP; a LINH after DYNI on the supported model; a "TEST" run; the data
// that DYNI refuses.
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kStiffness = 4 * kPi * kPi, kU0 = 0.01, kDt = 0.05;

std::string real(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17E", v);
    return b;
}

// theta of the scheme for w = 2 pi, DT = 0.05.
double theta() { return 2 * std::atan(2 * kPi * kDt / 2); }

// Spring SP1R between nodes 1 and 2, mass SP1M on node 2, node 1 held;
// a load F at node 2 when force is not 0; a dashpot SP1A of coefficient c
// beside the spring when c is not 0.
std::string oscillator(double force = 0.0, double c = 0.0) {
    std::string d = "COOR\n1 0\n2 2\n0. 0.\n1. 0.\nELEM\n1 0\n";
    d += c != 0.0 ? "3 3\n1 3 4 6\n1 2 2 1 2\nSP1R SP1M SP1A\n1 2 3\n" : "2 2\n1 3 4\n1 2 2\nSP1R SP1M\n1 2\n";
    d += "spring\n0 " + real(kStiffness) + " " + real(-kStiffness) + " " + real(kStiffness) + "\nmass\n0 1.\n";
    if (c != 0.0) d += "dashpot\n0 " + real(c) + " " + real(-c) + " " + real(c) + "\n";
    d += "COND\n1\nNUL\n1\n1 1 1\n1\n0\n";
    if (force != 0.0) d += "CHAR\n1\nSOL\n0\n2\n1 2\n1\n" + real(force) + "\n0\n";
    return d;
}

std::string dyni(int npas1, double dt, const std::string &options, const std::string &mexe_m1 = "0 0") {
    return "DYNI\n" + mexe_m1 + "\n" + std::to_string(npas1) + "\n0. " + real(dt) + "\n" + options;
}

// INI from the data: u0 at node 2, at rest.
const std::string kStartDisplaced = "INI\n0\n0. " + real(kU0) + "\n0. 0.\n";

// The displacements (record 1) and velocities (record 2) of an STK file.
std::vector<std::vector<double>> final_state(const Study &s, const std::string &name) {
    std::vector<std::vector<double>> out;
    for (const std::string &r : records_of(s.read(name))) out.push_back(reals_of(r));
    return out;
}

double displacement(const Study &s, const std::string &name, int dof) {
    const auto state = final_state(s, name);
    if (state.size() != 2 || static_cast<int>(state[0].size()) < dof) return std::nan("");
    return state[0][static_cast<std::size_t>(dof - 1)];
}

void expect_relative(double value, double expected, double tolerance) {
    EXPECT_NEAR(value, expected, tolerance * std::fabs(expected));
}

// Two DYNI modules of 20 and 100 steps, each with its own data and file.
TEST(DyniWholeRun, OscillatorFollowsTheSchemesSolution) {
    struct Case {
        const char *name;
        std::string options;
        double force;
        double u20, u100;
        double dashpot = 0.0;
    };
    const double f = 2.0, static_u = f / kStiffness;
    const std::vector<Case> cases = {
        {"free", kStartDisplaced, 0.0, 0.009987036, 0.009677574},
        {"damped", kStartDisplaced + "AMO\n0. " + real(0.2 * kPi) + "\n", 0.0, 0.007325402, 0.002036814},
        {"loaded", "", f, static_u * (1 - std::cos(20 * theta())), static_u * (1 - std::cos(100 * theta()))},
        // The element damping of the dashpot equals AMM M here.
        {"dashpot", kStartDisplaced, 0.0, 0.007325402, 0.002036814, 0.2 * kPi},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = "EXEC\n" + oscillator(c.force, c.dashpot) + dyni(21, kDt, c.options + "STK\na.stk\n") +
                                 dyni(101, kDt, c.options + "STK\nb.stk\n") + "STOP\n";
        const Study study = run_voran(data);
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        expect_relative(displacement(study, "a.stk", 2), c.u20, 1e-6);
        expect_relative(displacement(study, "b.stk", 2), c.u100, 1e-6);
        EXPECT_NEAR(displacement(study, "b.stk", 1), 0.0, 1e-8 * kU0);
        keep_on_failure(study);
    }
}

// NPAS1 = 1 (DT may then be 0): the initial state alone, its prescribed
// values in place, is the final state.
TEST(DyniWholeRun, SingleTimePointKeepsTheInitialState) {
    const std::string start = "INI\n0\n5. " + real(kU0) + "\n0. 1.\n";
    const Study study = run_voran("EXEC\n" + oscillator() + dyni(1, 0.0, start + "STK\nend.stk\n") + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto state = final_state(study, "end.stk");
    ASSERT_EQ(state.size(), 2u);
    EXPECT_EQ(state[0], (std::vector<double>{0.0, kU0}));
    EXPECT_EQ(state[1], (std::vector<double>{0.0, 1.0}));
    keep_on_failure(study);
}

// ---- The bar

constexpr int kCells = 50;
constexpr double kLength = 1.0, kHeight = 0.1, kE = 1000.0, kRho = 2.0, kForce = 0.5;
const double kWave = std::sqrt(kE / kRho);

int bar_node(int i, int j) { return 1 + i + j * (kCells + 1); }

// MBQ4 in plane stress (thickness 1, nu = 0) along x, clamped at x = 0;
// COND's value u_x = `support` at the clamped end (0: held); F at x = L.
std::string bar(double support = 0.0) {
    std::ostringstream d;
    d << "COOR\n1 0\n" << 2 * (kCells + 1) << " 2\n";
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i <= kCells; ++i) d << real(kLength * i / kCells) << ' ' << real(kHeight * j) << '\n';
    d << "ELEM\n1 0\n" << kCells << " 1\n";
    for (int e = 0; e <= kCells; ++e) d << 1 + 4 * e << (e % 10 == 9 || e == kCells ? "\n" : " ");
    for (int e = 0; e < kCells; ++e)
        d << bar_node(e, 0) << ' ' << bar_node(e + 1, 0) << ' ' << bar_node(e + 1, 1) << ' ' << bar_node(e, 1)
          << '\n';
    for (int e = 0; e < kCells; ++e) d << "MBQ4\n";
    for (int e = 0; e < kCells; ++e) d << "1 ";
    d << "\nbar\n1 3 " << real(kRho) << ' ' << real(kE) << " 0. 1.\n";
    d << "COND\n1\nIMP\n2\n2 " << bar_node(0, 0) << ' ' << bar_node(0, 1) << "\n1\n" << real(support) << ' '
      << real(support) << "\n2\n2 " << bar_node(0, 0) << ' ' << bar_node(0, 1) << "\n2\n0. 0.\n0\n";
    d << "CHAR\n1\nSOL\n0\n2\n2 " << bar_node(kCells, 0) << ' ' << bar_node(kCells, 1) << "\n1\n"
      << real(kForce / 2) << ' ' << real(kForce / 2) << "\n0\n";
    return d.str();
}

double bar_dt() { return kLength / (kCells * kWave); }
// The x degree of freedom of the bottom tip node.
int tip_dof() { return 2 * bar_node(kCells, 0) - 1; }

TEST(DyniWholeRun, BarTipMovesAtTheWaveSpeed) {
    const std::string data = "EXEC\n" + bar() + dyni(kCells + 1, bar_dt(), "STK\na.stk\n") +
                             dyni(2 * kCells + 1, bar_dt(), "STK\nb.stk\n") + "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const double area = kHeight, statics = kForce * kLength / (kE * area);
    EXPECT_NEAR(displacement(study, "a.stk", tip_dof()), statics, 0.01 * statics);
    EXPECT_NEAR(displacement(study, "b.stk", tip_dof()), 2 * statics, 0.02 * 2 * statics);
    keep_on_failure(study);
}

double largest_relative_difference(const std::vector<double> &x, const std::vector<double> &ref) {
    double diff = 0.0, size = 0.0;
    for (std::size_t i = 0; i < ref.size() && i < x.size(); ++i) {
        diff = std::max(diff, std::fabs(x[i] - ref[i]));
        size = std::max(size, std::fabs(ref[i]));
    }
    return x.size() == ref.size() ? diff / size : 1.0;
}

// With Rayleigh damping so that every matrix takes part.
TEST(DyniWholeRun, SkylineInMemoryInBlocksAndMultifrontalAgree) {
    const std::string module = dyni(31, bar_dt(), "AMO\n1.E-4 0.5\nSTK\nend.stk\n");
    const Study memory = run_voran("EXEC\n" + bar() + module + "STOP\n");
    ASSERT_EQ(memory.exit_status, 0) << memory.screen;
    const auto reference = final_state(memory, "end.stk");
    ASSERT_EQ(reference.size(), 2u);

    const Study blocks = run_voran_with("EXEC\n" + bar() + module + "STOP\n", {{"DEDIVA", "3000 20000\n"}});
    ASSERT_EQ(blocks.exit_status, 0) << blocks.screen;
    EXPECT_NE(blocks.read("etude_calc.list").find("BLOCK STORAGE"), std::string::npos);
    const auto in_blocks = final_state(blocks, "end.stk");
    ASSERT_EQ(in_blocks.size(), 2u);
    for (int r = 0; r < 2; ++r) EXPECT_LT(largest_relative_difference(in_blocks[r], reference[r]), 1e-12);

    const Study sparse = run_voran("EXEC\n" + bar() + module + "MUL\n1 0\nSTOP\n");
    ASSERT_EQ(sparse.exit_status, 0) << sparse.screen;
    EXPECT_EQ(sparse.read("etude_calc.list").find("SOLUTION METHOD : SKYLINE"), std::string::npos);
    const auto multifrontal = final_state(sparse, "end.stk");
    ASSERT_EQ(multifrontal.size(), 2u);
    for (int r = 0; r < 2; ++r) EXPECT_LT(largest_relative_difference(multifrontal[r], reference[r]), 1e-8);
    keep_on_failure(memory);
    keep_on_failure(blocks);
    keep_on_failure(sparse);
}

TEST(DyniWholeRun, RunCutInTwoByStkAndIniEqualsOneRun) {
    const std::string data = "EXEC\n" + bar() + dyni(11, bar_dt(), "STK\nwhole.stk\n") +
                             dyni(6, bar_dt(), "STK\nhalf.stk\n") +
                             dyni(6, bar_dt(), "INI\n1\nhalf.stk\nSTK\nrest.stk\n") + "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto whole = final_state(study, "whole.stk"), rest = final_state(study, "rest.stk");
    ASSERT_EQ(whole.size(), 2u);
    ASSERT_EQ(rest.size(), 2u);
    for (int r = 0; r < 2; ++r) EXPECT_LT(largest_relative_difference(rest[r], whole[r]), 1e-8);
    keep_on_failure(study);
}

// The "TimeFunctions" values of the last set of that type.
std::vector<float> time_functions(const Study &s) {
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    for (auto set = f.sets.rbegin(); set != f.sets.rend(); ++set)
        if (set->type() == "TimeFunctions" && !set->blocks.empty()) return set->blocks.front().values;
    return {};
}

// The clamped end follows u(t) = 1e-3 sin(5 t) given through VCOND, read
// back from the time histories of every step.
TEST(DyniWholeRun, SupportDisplacementIsFollowedAtEveryTimePoint) {
    constexpr int npas1 = 21;
    std::ostringstream lim;
    lim << "LIM\n0\n";
    for (int k = 0; k < npas1; ++k) lim << "1 ";
    lim << '\n';
    auto support = [](int k) { return 1e-3 * std::sin(5.0 * k * bar_dt()); };
    for (int k = 0; k < npas1; ++k) lim << real(support(k)) << ' ';
    lim << '\n';
    const std::string rtp = "RTP\n" + std::to_string(npas1) + "\n1\n" + std::to_string(bar_node(0, 1)) + "\n1 0\n";
    const Study study = run_voran("EXEC\n" + bar(1.0) + dyni(npas1, bar_dt(), lim.str() + rtp) + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<float> values = time_functions(study);
    ASSERT_GE(values.size(), static_cast<std::size_t>(2 * npas1));
    for (int k = 1; k < npas1; ++k) {
        SCOPED_TRACE(k);
        expect_relative(values[static_cast<std::size_t>(2 * k)], support(k), 1e-6);
    }
    keep_on_failure(study);
}

// Records at steps 0, 2 and 4 whatever the order of KPRST: the tip's
// displacement grows with time.
TEST(DyniWholeRun, TimeHistoriesComeInTimeOrder) {
    const std::string rtp = "RTP\n3\n4 2 0\n1\n" + std::to_string(bar_node(kCells, 0)) + "\n1 0\n";
    const Study study = run_voran("EXEC\n" + bar() + dyni(11, bar_dt(), rtp) + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<float> values = time_functions(study);
    ASSERT_GE(values.size(), 6u);
    EXPECT_EQ(values[0], 0.0f);
    EXPECT_GT(values[2], 0.0f);
    EXPECT_GT(values[4], values[2]);
    keep_on_failure(study);
}

// The blocks of the last "TimeStep" set.
std::size_t last_step_blocks(const Study &s) {
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    for (auto set = f.sets.rbegin(); set != f.sets.rend(); ++set)
        if (set->type() == "TimeStep") return set->blocks.size();
    return 0;
}

// ISRC 3 adds the nodal accelerations to what ISRC 2 stores (stresses and
// strains) at a stored time point.
TEST(DyniWholeRun, StorageWithAccelerationsAddsTheirNodalBlock) {
    auto run = [](int isrc) {
        return run_voran("EXEC\n" + bar() + dyni(3, bar_dt(), "SRE\n1 1 1\n" + std::to_string(isrc) + "\n") +
                         "STOP\n");
    };
    const Study strains = run(2), accelerations = run(3);
    ASSERT_EQ(strains.exit_status, 0) << strains.screen;
    ASSERT_EQ(accelerations.exit_status, 0) << accelerations.screen;
    EXPECT_GT(last_step_blocks(strains), 0u);
    EXPECT_EQ(last_step_blocks(accelerations), last_step_blocks(strains) + 1);
    keep_on_failure(strains);
    keep_on_failure(accelerations);
}

std::string int4(int32_t v) {
    std::string b;
    for (int s = 24; s >= 0; s -= 8) b += static_cast<char>((static_cast<uint32_t>(v) >> s) & 0xff);
    return b;
}
std::string real4(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    return int4(static_cast<int32_t>(bits));
}
std::string label(const std::string &name) {
    std::string t = "REAL*4    " + name;
    t.resize(40, ' ');
    return t;
}

// The sequential results file: the step table, then for each stored time
// point its time, the displacements and the (empty) element results.
TEST(DyniWholeRun, SequentialResultsFileHoldsTheStoredTimePoints) {
    const Study study = run_voran("EXEC\nGEFI\n1 0\n" + oscillator() +
                                  dyni(3, kDt, kStartDisplaced + "SRE\n1 0 1\n0\n") + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<std::string> records = records_of(study.read("etude_calc.resu"));
    const std::vector<std::string> expected = {
        int4(3), int4(1) + int4(0) + int4(1), int4(2),
        real4(0.0f), label("DEPLA"), int4(2), real4(0.0f) + real4(static_cast<float>(kU0)), label("CONTR"), int4(0),
        real4(static_cast<float>(2 * kDt)), label("DEPLA"), int4(2), "", label("CONTR"), int4(0)};
    ASSERT_EQ(records.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i].empty()) continue;
        EXPECT_EQ(records[i], expected[i]) << "record " << i + 1;
    }
    // u(2) = u0 cos(2 theta) as a 4-byte real.
    const std::string &last = records[12];
    ASSERT_EQ(last.size(), 8u);
    uint32_t bits = 0;
    for (int k = 4; k < 8; ++k) bits = (bits << 8) | static_cast<unsigned char>(last[static_cast<std::size_t>(k)]);
    float u2 = 0.0f;
    std::memcpy(&u2, &bits, 4);
    EXPECT_NEAR(u2, kU0 * std::cos(2 * theta()), 1e-6 * kU0);
    keep_on_failure(study);
}

// The part of the listing from a module's title on.
std::string listing_from(const Study &s, const std::string &title) {
    const std::string listing = s.read("etude_calc.list");
    const std::size_t at = listing.rfind(title);
    return at == std::string::npos ? std::string() : listing.substr(at);
}

TEST(DyniWholeRun, LinhAfterDyniWorksOnTheSupportedModel) {
    const std::string linh = "LINH\n1\n10.\n";
    const Study alone = run_voran("EXEC\n" + bar() + "IMPR\n2 2\n" + linh + "STOP\n");
    const Study after =
        run_voran("EXEC\n" + bar() + "IMPR\n2 2\n" + dyni(3, bar_dt(), "AMO\n0. 0.1\n") + linh + "STOP\n");
    ASSERT_EQ(alone.exit_status, 0) << alone.screen;
    ASSERT_EQ(after.exit_status, 0) << after.screen;
    const std::string title = "( L I N H )";
    const std::string expected = listing_from(alone, title);
    ASSERT_FALSE(expected.empty());
    // The results, up to the storage report (whose work-file units differ).
    const std::string end = "MANAGEMENT OF GLOBAL MATRICES";
    ASSERT_NE(expected.find(end), std::string::npos);
    const std::string results = listing_from(after, title);
    EXPECT_TRUE(results.substr(0, results.find(end)) == expected.substr(0, expected.find(end)));
    keep_on_failure(alone);
    keep_on_failure(after);
}

TEST(DyniWholeRun, TestRunPrintsTheTablesAndComputesNothing) {
    const std::string options = "CFT\n0\n1. 2. 3.\nLIM\n0\n1 0 1\n1. 2. 3.\nSTK\nend.stk\nRMX\n1 0\n1\n1\n";
    const Study study = run_voran("TEST\n" + oscillator(2.0) + dyni(3, kDt, options) + "STOP\n",
                                  {"etude", "calc", "T"});
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    EXPECT_EQ(count(listing, "FUNCTION number 1"), 2) << listing;
    EXPECT_NE(listing.find("1.00000E+33"), std::string::npos) << listing;
    EXPECT_NE(listing.find("EXTREME VALUES FOR THE GROUP"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("R E S U L T   A T   T I M E"), std::string::npos);
    EXPECT_EQ(listing.find("Penalty coefficient"), std::string::npos);
    keep_on_failure(study);
}

// A module keyword that starts like an option ends the option lines: the
// module loop, not the option LIM, reads the line LIMI.
TEST(DyniWholeRun, ModuleKeywordEndsTheOptionLines) {
    const Study study = run_voran("EXEC\n" + oscillator() + dyni(3, kDt, kStartDisplaced) + "LIMI\nSTOP\n");
    const std::string listing = study.read("etude_calc.list");
    EXPECT_EQ(listing.find("Number of control FUNCTIONS of DISPLACEMENTS"), std::string::npos) << listing;
    EXPECT_NE(listing.find("LIMI"), std::string::npos) << listing;
    keep_on_failure(study);
}

TEST(DyniWholeRun, RefusedDataStopWithTheirMessage) {
    struct Case {
        const char *name;
        std::string module;
        const char *parameter;
        const char *screen = "";
    };
    const std::vector<Case> cases = {
        {"no time point", dyni(0, kDt, ""), "NPAS1"},
        {"step not positive", dyni(3, 0.0, ""), "DT"},
        {"group outside", dyni(3, kDt, "RMX\n1 0\n1\n3\n"), "KGRMX"},
        {"node outside", dyni(3, kDt, "RTP\n3\n1\n7\n1 0\n"), "KNRST"},
        {"incoherent nodes", dyni(3, kDt, "RTP\n3\n1\n2\n2 0\n"), "IUST",
         " Data ERROR : incoherent list of nodes for IUST=2\n              ---> Program will STOP"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Study study = run_voran("EXEC\n" + oscillator() + c.module + "STOP\n");
        EXPECT_EQ(study.exit_status, 1);
        EXPECT_NE(study.read("etude_calc.list").find(c.parameter), std::string::npos) << study.screen;
        EXPECT_NE(study.screen.find(c.screen), std::string::npos) << study.screen;
        keep_on_failure(study);
    }
}

} // namespace
} // namespace voran::whole

namespace voran::whole {
namespace {

// Ten steps on the bar written as an ELAS 0 toolbox group (the density of
// RHO, the thickness on the group's first line) give the run of model 1.
TEST(DyniWholeRun, ToolboxElas0GroupGivesTheRunOfModel1) {
    std::vector<std::vector<double>> state[2];
    for (int run = 0; run < 2; ++run) {
        std::string data = "EXEC\n" + bar() + dyni(11, bar_dt(), "STK\na.stk\n") + "STOP\n";
        if (run == 1) {
            const std::string model1 = "bar\n1 3 " + real(kRho) + ' ' + real(kE) + " 0. 1.\n";
            data.replace(data.find(model1), model1.size(),
                         "bar\n10000 3 1.\nRHO " + real(kRho) + "\nELAS 0 " + real(kE) + " 0.\n");
        }
        data.replace(data.find("ELEM\n1 0\n"), 9, "ELEM\n0 0\n");
        const Study study = run_voran(data);
        ASSERT_EQ(study.exit_status, 0) << run << study.screen;
        state[run] = final_state(study, "a.stk");
        keep_on_failure(study);
    }
    ASSERT_EQ(state[0].size(), 2u);
    ASSERT_EQ(state[1].size(), 2u);
    EXPECT_GT(std::fabs(state[0][0][size_t(tip_dof() - 1)]), 0.0);
    for (size_t k = 0; k < 2; ++k) EXPECT_LT(largest_relative_difference(state[1][k], state[0][k]), 1e-10) << k;
}

// Moduli that follow the stress (NELAS 3) come from a state DYNI never
// writes: the group is refused by name before the first step.
TEST(DyniWholeRun, ToolboxGroupOfStressDependentElasticityIsRefused) {
    std::string data = "EXEC\n" + bar() + dyni(3, bar_dt(), "") + "STOP\n";
    const std::string model1 = "bar\n1 3 " + real(kRho) + ' ' + real(kE) + " 0. 1.\n";
    data.replace(data.find(model1), model1.size(),
                 "bar\n10000 3 1.\nRHO " + real(kRho) + "\nELAS 3 " + real(kE) + " 0. 1. 1.\n");
    data.replace(data.find("ELEM\n1 0\n"), 9, "ELEM\n0 0\n");
    const Study study = run_voran(data);
    EXPECT_EQ(study.exit_status, 1);
    EXPECT_NE(study.screen.find("STOP in BLDYNI"), std::string::npos) << study.screen;
    EXPECT_NE(study.screen.find("ELAS"), std::string::npos) << study.screen;
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
