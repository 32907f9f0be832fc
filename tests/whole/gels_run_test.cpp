// Module GELS on a column 6 m deep (one row of 300 DBQ4 cells, h = 0.02 m)
// at +5 degrees whose surface is held at -10 from the start, against known
// answers: pure conduction (the error function), two-phase freezing (the
// Neumann front), the frozen-volume file, a run chained through the
// storage file, two modules in one data file; the data and failures that
// must stop the run.
#include "record_bytes.hpp"
#include "transient_strip.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kDay = 86400.0;
constexpr double kStep = 3600.0;

RectangleMesh column() { return strip(6.0, 300); }

// The frost material: capacities unfrozen and frozen, conductivities
// unfrozen and frozen, latent heat.
std::string frost(double cu, double cf, double lu, double lf, double latent) {
    return "7 1 " + real(cu) + " " + real(cf) + " " + real(lu) + " " + real(lf) + " " + real(latent);
}

// The model with its frost group and the surface x = 0 held at -10.
std::string frost_model(const RectangleMesh &m, const std::string &group) {
    return mesh_records(m.coordinates(), 2, m.elements(), {group}) + condition_set({{face(m, 0.0), -10.0}});
}

// A GELS module of `steps` hourly steps from T0 = t0, then its options.
std::string gels(int mexe, int steps, const std::string &options, double t0 = 0.0) {
    std::ostringstream d;
    d << "GELS\n" << mexe << '\n' << steps + 1 << '\n' << real(t0);
    for (int i = 0; i < steps; ++i) d << (i % 10 == 9 ? '\n' : ' ') << real(kStep);
    d << '\n' << options;
    return d.str();
}

// The temperatures of the nodes on y = 0, by depth.
std::vector<std::pair<double, double>> profile(const RectangleMesh &m, const std::vector<float> &values) {
    std::vector<std::pair<double, double>> out;
    for (size_t k = 0; k < m.nodes.size() && k < values.size(); ++k)
        if (m.nodes[k].y == 0.0) out.push_back({m.nodes[k].x, double(values[k])});
    std::sort(out.begin(), out.end());
    return out;
}

// The depth where the profile first crosses 0, interpolated linearly.
double zero_crossing(const std::vector<std::pair<double, double>> &p) {
    for (size_t k = 1; k < p.size(); ++k)
        if (p[k - 1].second < 0.0 && p[k].second >= 0.0)
            return p[k - 1].first +
                   (p[k].first - p[k - 1].first) * (0.0 - p[k - 1].second) / (p[k].second - p[k - 1].second);
    return -1.0;
}

// The lines of the frozen-volume file after its eight heading lines: time,
// frozen volume, change.
std::vector<std::array<double, 3>> volume_lines(const std::string &text) {
    std::vector<std::array<double, 3>> out;
    std::istringstream in(text);
    std::string line;
    for (int k = 0; k < 8 && std::getline(in, line); ++k) {
    }
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::array<double, 3> v{};
        if (words >> v[0] >> v[1] >> v[2]) out.push_back(v);
    }
    return out;
}

const std::vector<int> kDays = {5, 10, 30};

std::string stored_days() {
    std::vector<int> steps = {0};
    for (int d : kDays) steps.push_back(d * 24);
    return stored(30 * 24 + 1, steps);
}

// Without latent heat and with one material: T = -10 + 15 erf(x / 2
// sqrt(a t)), a = 1e-6 m2/s; the 0 degree front at 0.899, 1.272 and 2.203 m.
TEST(GelsRun, ConductionWithoutLatentHeatFollowsTheErrorFunction) {
    const RectangleMesh m = column();
    const std::string data = "EXEC\n" + frost_model(m, frost(2e6, 2e6, 2.0, 2.0, 0.0)) +
                             gels(0, 30 * 24, "INI\n0\n1\n5.\n" + stored_days()) + "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File file = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(file.ok);
    const double fronts[] = {0.899, 1.272, 2.203};
    for (size_t k = 0; k < kDays.size(); ++k) {
        const double t = kDays[k] * kDay;
        const auto p = profile(m, stored_values(file, kDays[k] * 24));
        ASSERT_EQ(p.size(), 301u);
        for (const auto &[x, value] : p) {
            if (x > 3.0) break;
            EXPECT_NEAR(value, -10.0 + 15.0 * std::erf(x / (2.0 * std::sqrt(1e-6 * t))), 0.15)
                << "day " << kDays[k] << " x " << x;
        }
        EXPECT_NEAR(zero_crossing(p), fronts[k], 0.03 * fronts[k]) << "day " << kDays[k];
    }
    keep_on_failure(study);
}

// Two-phase freezing: X = 2 mu sqrt(af t), mu = 0.2680, af = 1e-6 m2/s;
// the 0 degree crossing and the frozen volume over the strip width.
TEST(GelsRun, TwoPhaseFreezingFollowsTheNeumannFront) {
    const RectangleMesh m = column();
    const std::string data = "EXEC\n" + frost_model(m, frost(3e6, 2e6, 1.5, 2.0, 1e8)) +
                             gels(0, 30 * 24, "INI\n0\n1\n5.\nSVG\nfront.svg\n" + stored_days()) + "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File file = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(file.ok);
    const auto lines = volume_lines(study.read("front.svg"));
    ASSERT_EQ(lines.size(), 30u * 24u + 1u);
    for (int day : kDays) {
        const double front = 2.0 * 0.2680 * std::sqrt(1e-6 * day * kDay);
        const auto p = profile(m, stored_values(file, day * 24));
        EXPECT_NEAR(zero_crossing(p), front, 0.03 * front) << "day " << day;
        const auto &line = lines[size_t(day * 24)];
        EXPECT_NEAR(line[0], day * kDay, 1.0);
        EXPECT_NEAR(line[1] / 0.05, front, 0.03 * front) << "day " << day;
    }
    keep_on_failure(study);
}

// Ground at exactly 0 under the surface held at -10 (a column 3 m deep of
// 150 cells, ten days of hourly steps): the nodes ahead of the front keep a
// trace of the cold that swings about 0 down to 1e-29 and less, which
// counted as frozen.  The frozen volume over the strip width is the depth
// where the stored temperature first comes back to 0, within a cell and a
// half (the last frozen cell, and a cell of the trace's first swing).
TEST(GelsRun, FrozenVolumeOfGroundAtZeroEndsAtItsFront) {
    const RectangleMesh m = strip(3.0, 150);
    const int steps = 10 * 24;
    const std::string data = "EXEC\n" + frost_model(m, frost(3e6, 2e6, 1.5, 2.0, 1e8)) +
                             gels(0, steps, "INI\n0\n1\n0.\nSVG\nfront.svg\n" + stored(steps + 1, {steps})) +
                             "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File file = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(file.ok);
    const auto p = profile(m, stored_values(file, steps));
    ASSERT_EQ(p.size(), 151u);
    const double front = zero_crossing(p);
    // The front of ten days, and a trace below it that is not all zero.
    ASSERT_GT(front, 0.7);
    ASSERT_LT(front, 1.0);
    EXPECT_TRUE(
        std::any_of(p.begin(), p.end(), [&](const auto &v) { return v.first > front + 0.5 && v.second < 0.0; }));
    const auto lines = volume_lines(study.read("front.svg"));
    ASSERT_EQ(lines.size(), size_t(steps) + 1);
    EXPECT_NEAR(lines.back()[0], 10.0 * kDay, 1.0);
    EXPECT_NEAR(lines.back()[1] / 0.05, front, 0.03) << "front " << front;
    // At T0 the first cell, from -10 to 0, is frozen whole, and nothing
    // else.
    EXPECT_NEAR(lines.front()[1], 0.02 * 0.05, 1e-9);
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole

namespace voran::whole {
namespace {

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The frozen-volume file: its eight heading lines, then one line per time
// point; at T0 the surface node at -10 freezes the two points of the first
// cell nearer to it (half the cell, 5e-4 m3).
TEST(GelsRun, FrozenVolumeFileHasItsHeadingThenOneLinePerTimePoint) {
    const RectangleMesh m = column();
    const std::string data = "EXEC\n" + frost_model(m, frost(3e6, 2e6, 1.5, 2.0, 1e8)) +
                             gels(0, 3, "INI\n0\n1\n5.\nSVG\nfront.svg\n") + "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<std::string> lines = lines_of(study.read("front.svg"));
    ASSERT_EQ(lines.size(), 12u);
    const std::vector<std::string> heading = {"#",
                                              "#",
                                              "# Name of the STUDY     : etude               ",
                                              "# Model name     : calc                ",
                                              "#",
                                              "#       TIME             VOLUME GELE          DELTA(VG)",
                                              "#",
                                              "#"};
    for (size_t k = 0; k < heading.size(); ++k) EXPECT_EQ(lines[k], heading[k]) << k;
    EXPECT_EQ(lines[8], "     0.00000E+00         0.50000E-03         0.00000E+00");
    EXPECT_EQ(lines[9].substr(0, 16), "     0.36000E+04");
    EXPECT_EQ(lines[11].substr(0, 16), "     0.10800E+05");
    // The listing reports the same volumes.
    const std::string listing = study.read("etude_calc.list");
    EXPECT_EQ(count(listing, "Volume gele                   ="), 4);
    EXPECT_NE(listing.find("Volume total                  =   0.3000E+00"), std::string::npos);
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole

namespace voran::whole {
namespace {

// Thirty days in one run, or fifteen stored by STK and fifteen more from
// INI 3: the same storage file to 1e-12, the printed step numbers going on
// from 360 while the result sets start again at 0.
TEST(GelsRun, RunChainedThroughTheStorageFileGoesOnAsOne) {
    const RectangleMesh m = column();
    const std::string data = "EXEC\n" + frost_model(m, frost(3e6, 2e6, 1.5, 2.0, 1e8)) +
                             gels(0, 720, "INI\n0\n1\n5.\nSTK\nwhole.stk\n") +
                             gels(0, 360, "INI\n0\n1\n5.\nSTK\nfirst.stk\n") +
                             gels(0, 360, "INI\n0\n3\nfirst.stk\nSTK\nsecond.stk\n", 15 * kDay) + "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto whole = records_of(study.read("whole.stk"));
    const auto chained = records_of(study.read("second.stk"));
    ASSERT_EQ(whole.size(), 6u);
    ASSERT_EQ(chained.size(), 6u);
    EXPECT_EQ(whole[0], be32(720));
    EXPECT_EQ(chained[0], be32(720));
    EXPECT_EQ(records_of(study.read("first.stk"))[0], be32(360));
    EXPECT_EQ(whole[1], chained[1]);
    for (size_t r = 2; r < 6; ++r) {
        const std::vector<double> a = reals_of(whole[r]), b = reals_of(chained[r]);
        ASSERT_EQ(a.size(), m.nodes.size()) << r;
        ASSERT_EQ(b.size(), a.size()) << r;
        double size = 0.0;
        for (double v : a) size = std::max(size, std::fabs(v));
        for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], 1e-12 * size) << r << ' ' << k;
    }
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("(PAS DE TEMPS NO :   361)"), std::string::npos);
    EXPECT_EQ(count(listing, "(PAS DE TEMPS NO :   360)"), 3); // the two runs' step 360, the restart's start
    EXPECT_EQ(count(listing, "(PAS DE TEMPS NO :   721)"), 0);
    keep_on_failure(study);
}

// The second module reads its own data: a uniform -3 kept away from the
// surface, its own step count in its storage file.
TEST(GelsRun, SecondModuleRunsWithItsOwnData) {
    const RectangleMesh m = column();
    const std::string data = "EXEC\n" + frost_model(m, frost(3e6, 2e6, 1.5, 2.0, 1e8)) +
                             gels(0, 4, "INI\n0\n1\n5.\nSTK\nfirst.stk\n") +
                             gels(0, 2, "INI\n0\n1\n-3.\nSTK\nsecond.stk\n") + "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto first = records_of(study.read("first.stk"));
    const auto second = records_of(study.read("second.stk"));
    ASSERT_EQ(first.size(), 6u);
    ASSERT_EQ(second.size(), 6u);
    EXPECT_EQ(first[0], be32(4));
    EXPECT_EQ(second[0], be32(2));
    const std::vector<double> t1 = reals_of(first[2]), t2 = reals_of(second[2]);
    const int deep = node_at(m, 6.0), surface = node_at(m, 0.0);
    EXPECT_NEAR(t1[size_t(deep - 1)], 5.0, 1e-9);
    EXPECT_NEAR(t2[size_t(deep - 1)], -3.0, 1e-9);
    EXPECT_NEAR(t2[size_t(surface - 1)], -10.0, 1e-12);
    keep_on_failure(study);
}

// A fan of triangles about node 1, each in a group of its own: 50 groups
// at one node are accepted, a 51st stops the run naming the node.
std::string fan(int n) {
    std::vector<std::array<double, 3>> nodes = {{0.0, 0.0, 0.0}};
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * M_PI * k / n;
        nodes.push_back({std::cos(a), std::sin(a), 0.0});
    }
    std::vector<MeshElement> elements;
    std::vector<std::string> groups;
    for (int k = 0; k < n; ++k) {
        elements.push_back({{1, 2 + k, 2 + (k + 1) % n}, "DBT3", k + 1});
        groups.push_back(frost(2e6, 2e6, 2.0, 2.0, 0.0));
    }
    return mesh_records(nodes, 2, elements, groups);
}

TEST(GelsRun, FiftyFrostGroupsAtANodeAreAcceptedAFiftyFirstIsNot) {
    const Study fifty = run_voran("EXEC\n" + fan(50) + gels(0, 1, "INI\n0\n1\n5.\n") + "STOP\n");
    EXPECT_EQ(fifty.exit_status, 0) << fifty.screen;
    const Study more = run_voran("EXEC\n" + fan(51) + gels(0, 1, "INI\n0\n1\n5.\n") + "STOP\n");
    EXPECT_NE(more.exit_status, 0);
    EXPECT_NE(more.screen.find("  1 --> noeud commun"), std::string::npos) << more.screen;
    keep_on_failure(fifty);
    keep_on_failure(more);
}

// A surface held at -300: the first step passes 273.16, the run stops
// after the message with the divergence code; the initial state stays
// stored.
TEST(GelsRun, DivergenceStopsTheRunAndKeepsTheResults) {
    const RectangleMesh m = column();
    const std::string data = "EXEC\n" + mesh_records(m.coordinates(), 2, m.elements(), {frost(2e6, 2e6, 2.0, 2.0, 0.)}) +
                             condition_set({{face(m, 0.0), -300.0}}) + gels(0, 3, "INI\n0\n1\n5.\n") + "STOP\n";
    const Study study = run_voran(data);
    EXPECT_EQ(study.exit_status, 2) << study.screen;
    EXPECT_NE(study.screen.find("L'algorithme diverge."), std::string::npos) << study.screen;
    EXPECT_NE(study.screen.find("IERRVQ = 205"), std::string::npos) << study.screen;
    const Rsv4File file = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(file.ok);
    EXPECT_GE(stored_values(file, 0).size(), m.nodes.size());
    EXPECT_TRUE(stored_values(file, 1).empty());
    keep_on_failure(study);
}

// Negative conductivities with a step of a year: a non-positive pivot,
// reported by the solver, ends the run with message 100.
TEST(GelsRun, NonPositivePivotStopsTheRun) {
    const RectangleMesh m = strip(1.0, 10);
    const std::string data = "EXEC\n" + frost_model(m, frost(2e6, 2e6, -2.0, -2.0, 0.0)) +
                             "GELS\n0\n2\n0. 3.E7\nINI\n0\n1\n5.\n" + "STOP\n";
    const Study study = run_voran(data);
    EXPECT_NE(study.exit_status, 0);
    EXPECT_NE(study.screen.find("IERRVQ = 100"), std::string::npos) << study.screen;
    keep_on_failure(study);
}

std::string storage_file(int nnt, int ndlt, int records) {
    std::string s = framed(be32(360));
    std::string numbering;
    for (int i = 1; i <= nnt; ++i) numbering += be32(uint32_t(i));
    if (records > 1) s += framed(numbering);
    for (int r = 3; r <= records; ++r) s += framed(reals8(std::vector<double>(size_t(ndlt), 1.0)));
    return s;
}

TEST(GelsRun, DataThatCannotRunIsRefused) {
    const RectangleMesh m = strip(1.0, 4);
    const int nnt = int(m.nodes.size());
    std::vector<std::array<double, 3>> loose = m.coordinates();
    loose.push_back({2.0, 0.0, 0.0});
    struct Case {
        const char *name;
        std::string model, module;
        StudyFiles files;
        std::string message;
    };
    const std::string model = frost_model(m, frost(3e6, 2e6, 1.5, 2.0, 1e8));
    const std::vector<Case> cases = {
        {"one time point", model, "GELS\n0\n1\n0.\n", {}, "NPAS1"},
        {"steady-state start", model, gels(0, 1, "INI\n1\n"), {}, "IPERM"},
        {"condition set switched off", model, gels(0, 1, "LIM\n1 0\n1. 1.\n"), {}, "KCOND"},
        {"kind of initial state", model, gels(0, 1, "INI\n0\n5\n"), {}, "impossible dans INI"},
        {"group without element", model, gels(0, 1, "INI\n0\n2\n1 2 -1.\n"), {}, "KTRAV(I)"},
        {"more groups than room", model, gels(0, 1, "INI\n0\n2\n100 1 -1.\n"), {}, "NG"},
        {"node outside every element",
         mesh_records(loose, 2, m.elements(), {frost(3e6, 2e6, 1.5, 2.0, 1e8)}), gels(0, 1, ""), {},
         "node " + std::to_string(nnt + 1) + " belongs to no diffusion element"},
        {"group of another material model", frost_model(m, kConduction), gels(0, 1, ""), {},
         "group 1: material model 1 is not the frost model 7"},
        {"storage file cut short", model, gels(0, 1, "INI\n0\n3\nshort.stk\n"),
         {{"short.stk", storage_file(nnt, nnt, 4)}}, "Fichier \"short.stk       \" inexistant ou incomplet"},
        {"storage file of another model", model, gels(0, 1, "INI\n0\n3\nother_model_file.stk\n"),
         {{"other_model_file.stk", storage_file(nnt + 2, nnt + 2, 6)}},
         "Fichier \"other_model_file\" inexistant ou incomplet"},
        {"temperature file of another model", model, gels(0, 1, "INI\n0\n4\nt.bin\n"),
         {{"t.bin", framed(reals8(std::vector<double>(size_t(nnt - 1), 1.0)))}}, "inexistant ou incomplet"},
    };
    for (const Case &c : cases) {
        const Study study = run_voran_with("EXEC\n" + c.model + c.module + "STOP\n", c.files);
        EXPECT_NE(study.exit_status, 0) << c.name;
        const std::string all = study.screen + study.read("etude_calc.list");
        EXPECT_NE(all.find(c.message), std::string::npos) << c.name << '\n' << study.screen;
        keep_on_failure(study);
    }
}

} // namespace
} // namespace voran::whole

namespace voran::whole {
namespace {

// The matrix assembled in blocks on its work file (a pool of 40 words)
// gives the results of the matrix held in memory.
TEST(GelsRun, MatrixInBlocksGivesTheResultsInMemory) {
    const RectangleMesh m = strip(1.0, 10);
    const std::string data = "EXEC\n" + frost_model(m, frost(3e6, 2e6, 1.5, 2.0, 1e8)) +
                             gels(0, 5, "INI\n0\n1\n5.\nSTK\ns.stk\n") + "STOP\n";
    const Study memory = run_voran(data);
    ASSERT_EQ(memory.exit_status, 0) << memory.screen;
    const Study blocks = run_voran_with(data, {{"DEDIVA", "40 20000\n"}});
    ASSERT_EQ(blocks.exit_status, 0) << blocks.screen;
    EXPECT_NE(blocks.read("etude_calc.list").find("BLOCK STORAGE"), std::string::npos);
    EXPECT_EQ(memory.read("etude_calc.list").find("BLOCK STORAGE"), std::string::npos);
    EXPECT_EQ(blocks.read("s.stk"), memory.read("s.stk"));
    EXPECT_EQ(blocks.read("etude_calc.rsv4"), memory.read("etude_calc.rsv4"));
    keep_on_failure(memory);
    keep_on_failure(blocks);
}

} // namespace
} // namespace voran::whole

namespace voran::whole {
namespace {

// A "TEST" run reads and prints the data (step table, load and condition
// functions) and computes nothing; the line after the module's data goes
// back to the module loop.
TEST(GelsRun, TestRunReadsAndPrintsItsData) {
    const RectangleMesh m = strip(1.0, 4);
    const std::string data = "TEST\n" + frost_model(m, frost(3e6, 2e6, 1.5, 2.0, 1e8)) +
                             gels(1, 2, "LIM\n1 1 1\n0. 1. 1.\nSRE\n1 0 1\n0\nSVG\nv.svg\n") + "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("T0,DT(I),I=1,NPAS"), std::string::npos);
    EXPECT_NE(listing.find("Donnee de   1 fonction(s) dans LIM"), std::string::npos);
    EXPECT_NE(listing.find("FONCTION  NO:   1"), std::string::npos);
    EXPECT_EQ(listing.find("CONDITIONS INITIALES"), std::string::npos);
    EXPECT_EQ(count(study.screen, "Passage dans le mot-cle"), 3);
    EXPECT_NE(study.screen.find("calling module STOP"), std::string::npos) << study.screen;
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole

namespace voran::whole {
namespace {

// Element results asked by SRE (ISRC > 0) and by every print digit: the
// initial profile T = 2 x - 0.5 (no condition set) has the gradient 2 in
// every cell, stored with the temperatures.
TEST(GelsRun, ElementResultsAreStoredAndPrinted) {
    const RectangleMesh m = strip(1.0, 4);
    std::string ini = "INI\n0\n0\n";
    for (const Node &p : m.nodes) ini += real(2.0 * p.x - 0.5) + " ";
    const std::string data = "EXEC\n" + mesh_records(m.coordinates(), 2, m.elements(), {frost(3e6, 2e6, 1.5, 2.0, 1e8)}) +
                             "IMPR\n2 2\n" + gels(15, 1, ini + "\nSRE\n1 1\n1\n") + "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File file = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(file.ok);
    const Rsv4Set *initial = nullptr;
    for (const Rsv4Set &s : file.sets)
        if (s.type() == "TimeStep" && s.number() == 0) initial = &s;
    ASSERT_NE(initial, nullptr);
    const Rsv4Block *gradients = initial->find("ElementsByGroup", 1);
    ASSERT_NE(gradients, nullptr);
    EXPECT_EQ(gradients->count(), 4);
    ASSERT_FALSE(gradients->values.empty());
    EXPECT_NEAR(gradients->values[0], 2.0, 1e-5);
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole

namespace voran::whole {
namespace {

// The same two-phase freezing in a column of DTH8 cells (section 0.05 x
// 0.05 m, family 22): the frozen volume over the section follows the
// Neumann front.
TEST(GelsRun, TwoPhaseFreezingIn3dFollowsTheNeumannFront) {
    std::vector<std::array<double, 3>> nodes;
    const auto node = [](int i, int a, int b) { return 4 * i + 2 * b + a + 1; };
    for (int i = 0; i <= 300; ++i)
        for (int b = 0; b <= 1; ++b)
            for (int a = 0; a <= 1; ++a) nodes.push_back({0.02 * i, 0.05 * a, 0.05 * b});
    std::vector<MeshElement> elements;
    for (int i = 0; i < 300; ++i)
        elements.push_back({{node(i, 0, 0), node(i + 1, 0, 0), node(i + 1, 1, 0), node(i, 1, 0), node(i, 0, 1),
                             node(i + 1, 0, 1), node(i + 1, 1, 1), node(i, 1, 1)},
                            "DTH8",
                            1});
    const std::vector<int> surface{node(0, 0, 0), node(0, 1, 0), node(0, 0, 1), node(0, 1, 1)};
    const std::string data = "EXEC\n" +
                             model_records(nodes, 3, elements, {"7 3.E6 2.E6 1.5 2. 1.E8"}, {{surface, -10.0}}) +
                             gels(0, 30 * 24, "INI\n0\n1\n5.\nSVG\nfront.svg\n" + stored(30 * 24 + 1, {0})) +
                             "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto lines = volume_lines(study.read("front.svg"));
    ASSERT_EQ(lines.size(), 30u * 24u + 1u);
    for (int day : kDays) {
        const double front = 2.0 * 0.2680 * std::sqrt(1e-6 * day * kDay);
        EXPECT_NEAR(lines[size_t(day * 24)][1] / (0.05 * 0.05), front, 0.03 * front) << "day " << day;
    }
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
