// Whole runs of module TACT on two unit blocks (MBQ8, plane strain, nu = 0)
// joined by one FDQ6 interface: a gap that closes under a prescribed
// settlement of the top face (the first sub-step applies g0 / d of it, the
// contact stress is E_s (d - g0) over the compliance of the column), and a
// block sliding on a Coulomb joint against a spring.
#include "contact_cubes.hpp"
#include "restart_runs.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kEs = 3.0e4, kCoeri = 1.5e-2;

std::vector<std::string> words_of(const std::string &line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

struct PointRow {
    int n1 = 0, n2 = 0, code = -99;
    double dun = 0, dut = 0, sign = 0, sigt = 0;
};

// The rows of every interface table of the listing, table by table.
std::vector<std::vector<PointRow>> interface_tables(const std::string &listing) {
    std::vector<std::vector<PointRow>> tables;
    std::istringstream in(listing);
    bool inside = false;
    for (std::string l; std::getline(in, l);) {
        if (l.find("JPROC") != std::string::npos && l.find("CRIT") != std::string::npos) {
            inside = true;
            tables.emplace_back();
            continue;
        }
        if (!inside) continue;
        auto w = words_of(l);
        if (w.empty()) continue;
        if (w.size() == 9) w.erase(w.begin());
        if (w.size() != 8) {
            inside = false;
            continue;
        }
        try {
            tables.back().push_back({std::stoi(w[0]), std::stoi(w[1]), std::stoi(w[6]), std::stod(w[2]), std::stod(w[3]),
                            std::stod(w[4]), std::stod(w[5])});
        } catch (...) {
            inside = false;
        }
    }
    return tables;
}

std::vector<PointRow> interface_rows(const std::string &listing) {
    const auto tables = interface_tables(listing);
    return tables.empty() ? std::vector<PointRow>{} : tables.back();
}

// The horizontal displacement of a node in the last nodal print.
double last_ux(const std::string &listing, int node) {
    const std::vector<std::array<double, 2>> prints = plane_node_displacements(listing, node);
    return prints.empty() ? std::nan("") : prints.back()[0];
}

// Lower block 0..1 on nodes 1-8, upper block gap..1+gap on nodes 9-16.
std::string blocks(double gap, const std::string &interface_props, int itac, const std::string &spring = "") {
    std::ostringstream d;
    d.precision(17);
    const double y = 1.0 + gap;
    d << "COOR\n2 0\n16 2\n0 0  0.5 0  1 0  0 0.5  1 0.5  0 1  0.5 1  1 1\n";
    d << "0 " << y << "  0.5 " << y << "  1 " << y << "  0 " << y + 0.5 << "  1 " << y + 0.5 << "  0 " << y + 1
      << "  0.5 " << y + 1 << "  1 " << y + 1 << "\n";
    if (spring.empty())
        d << "ELEM\n2 0\n3 2\n1 9 17 23\n1 3 8 6 2 5 7 4\n9 11 16 14 10 13 15 12\n6 8 11 9 7 10\n"
             "MBQ8 MBQ8 FDQ6\n1 1 2\n";
    else
        d << "ELEM\n2 0\n4 3\n1 9 17 23 24\n1 3 8 6 2 5 7 4\n9 11 16 14 10 13 15 12\n6 8 11 9 7 10\n10\n"
             "MBQ8 MBQ8 FDQ6 RG1\n1 1 2 3\n";
    d << "blocks\n1 1 0.0 3.0E4 0.0\ninterface\n2 1 " << itac << ' ' << interface_props << "\n";
    if (!spring.empty()) d << "spring\n" << spring << "\n";
    return d.str();
}

std::string tact(const std::string &records) { return "IMPR\n2 2\nTACT\n" + records; }

std::string gap_case(double g0, double d, const std::string &tact_records) {
    std::ostringstream data;
    data << blocks(g0, "1.5E-2 0. 0. 30. 0.", 0);
    data << "COND\n2\nNUL\n1\n1 3 1\n1 1\n2\n3 14 15 16\n1 0\n0\nIMP\n2\n3 14 15 16\n2\n" << -d << ' ' << -d << ' '
         << -d << "\n0\n";
    data << "CHAR\n1\nSOL\n0\n2\n1 14\n1\n0.\n0\n";
    data << tact_records;
    return "EXEC\n" + data.str() + "STOP\n";
}

void expect_column_stress(const std::vector<PointRow> &rows, double g0, double d, const std::string &listing) {
    ASSERT_EQ(rows.size(), 3u) << listing;
    const double eref = 1e-6 * (1.0 + g0) / 2.0;
    const double expected = -kEs * (d - g0) / (2.0 + kEs * eref / kCoeri);
    for (const PointRow &r : rows) {
        EXPECT_EQ(r.code, 1);
        EXPECT_NEAR(r.sign, expected, 5e-3 * std::abs(expected));
    }
}

TEST(TactRun, GapClosesAtItsFractionAndCarriesTheColumnStress) {
    const double g0 = 0.01, d = 0.05;
    const Study s = run_voran(gap_case(g0, d, tact("1\n1 20 1e-8\n1 1 1 1\n1e-4\n1.0\n")));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    // The first sub-step's fraction, printed in the sub-step table.
    EXPECT_NE(listing.find("!       1      !  0.200000  !"), std::string::npos) << listing;
    expect_column_stress(interface_rows(listing), g0, d, listing);
}

// The lower face of the interface held (nodes 6, 7, 8), the lower block
// hanging from it: the whole column force reaches the held nodes through the
// interface, so that their reactions balance those of the settled top.
TEST(TactRun, ReactionsAtNodesHeldOnTheInterfaceBalanceTheSettledTop) {
    const double g0 = 0.01, d = 0.05;
    std::string data = gap_case(g0, d, tact("1\n1 20 1e-8\n1 1 1 1\n1e-4\n1.0\n"));
    const std::string base = "NUL\n1\n1 3 1\n1 1\n", held = "NUL\n1\n6 8 1\n1 1\n";
    ASSERT_NE(data.find(base), std::string::npos);
    data.replace(data.find(base), base.size(), held);
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    const auto rows = interface_rows(listing);
    ASSERT_EQ(rows.size(), 3u) << listing;
    // The column force: the contact stress over the unit width.
    const double force = -rows[1].sign;
    ASSERT_GT(force, 0.0) << listing;
    const auto sums = last_reaction_sums(listing);
    ASSERT_EQ(sums.size(), 2u) << listing;
    EXPECT_NEAR(sums[1][0], -force, 1e-4 * force) << listing;
    EXPECT_NEAR(sums[1][1], force, 1e-4 * force) << listing;
    EXPECT_NEAR(sums[1][2], 0.0, 1e-4 * force) << listing;
    keep_on_failure(s);
}

// The lower face of the interface held (nodes 6, 7, 8, in a frame turned
// by 30 degrees for the bonded case), forces on both blocks: on the top of
// the upper one (6 down, or p = 100 down with a shear 1.5 T_s on its base
// that makes the interface slide, the top then held across) and 1 down at
// each lower corner of the hanging lower block.  Under TACT and TCNL the
// sums of the reactions balance the forces applied.
TEST(TactRun, ReactionsAtNodesHeldOnTheInterfaceBalanceTheLoads) {
    struct Case {
        const char *name;
        std::string interface_props, cond, loads;
        double fx, fy; // the total applied force
    };
    const double p = 100.0, t = 1.5 * (5.0 + p * std::tan(M_PI / 6.0));
    std::ostringstream sliding;
    sliding.precision(17);
    sliding << "CHAR\n1\nSOL\n0\n2\n5 14 15 16 1 3\n2\n" << -p / 6 << ' ' << -2 * p / 3 << ' ' << -p / 6
            << " -1. -1.\n0\nCHAR\n1\nSOL\n0\n2\n3 9 10 11\n1\n" << t / 6 << ' ' << 2 * t / 3 << ' ' << t / 6
            << "\n0\n";
    const std::vector<Case> cases = {
        {"bonded, held in a turned frame", "1.5E-2 0. 0. 30. 0.",
         "COND\n3\nREP\n3\n6 7 8\n1\n30.\n1 1 1\nNUL\n1\n6 8 1\n1 1\n2\n3 9 12 14\n1 0\n0\n",
         "CHAR\n1\nSOL\n0\n2\n5 14 15 16 1 3\n2\n-1. -4. -1. -1. -1.\n0\n", 0.0, -8.0},
        {"sliding", "1.5E-2 1000. 5. 30. 0.", "COND\n2\nNUL\n1\n6 8 1\n1 1\n2\n3 14 15 16\n1 0\n0\n",
         sliding.str(), t, -p - 2.0},
    };
    for (const Case &c : cases)
        for (const std::string module : {"TACT", "TCNL"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + module);
            const std::string factors = c.fx == 0.0 ? "1\n1 20 1e-8\n1 1 1 1\n1e-4\n1.0\n"
                                                    : "1\n2 100 1e-7\n1 1 1 1\n1e-4\n1.0 1.0 0.6 1.0\n";
            const std::string data = "EXEC\n" + blocks(0.0, c.interface_props, 1) + c.cond + c.loads + "IMPR\n2 2\n" +
                                     module + "\n" + factors + "STOP\n";
            const Study s = run_voran(data);
            ASSERT_EQ(s.exit_status, 0) << s.screen;
            const std::string listing = s.read("etude_calc.list");
            if (c.fx != 0.0) {
                // The interface slides at its points.
                const auto rows = interface_rows(listing);
                ASSERT_EQ(rows.size(), 3u) << listing;
                EXPECT_EQ(rows[0].code, 3) << listing;
            }
            const auto sums = last_reaction_sums(listing);
            ASSERT_EQ(sums.size(), 2u) << listing;
            const double scale = std::abs(c.fx) + std::abs(c.fy);
            EXPECT_NEAR(sums[0][2], -c.fx, 1e-5 * scale) << listing;
            EXPECT_NEAR(sums[1][2], -c.fy, 1e-5 * scale) << listing;
            keep_on_failure(s);
        }
}

TEST(TactRun, GapClosingAtTheEndOfTheIncrementEndsIt) {
    // The gap closes with the whole increment: the sub-step that closes it
    // leaves no load for another; the points close without stress.
    const double g0 = 0.05, d = 0.05;
    const Study s = run_voran(gap_case(g0, d, tact("1\n1 20 1e-8\n1 1 1 1\n1e-4\n1.0\n")));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    EXPECT_NE(listing.find("!       1      !  1.000000  !"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("!       2      !"), std::string::npos) << listing;
    const auto rows = interface_rows(listing);
    ASSERT_EQ(rows.size(), 3u) << listing;
    for (const PointRow &r : rows) {
        EXPECT_EQ(r.code, 1);
        EXPECT_NEAR(r.sign, 0.0, 1e-6);
    }
}

TEST(TactRun, WithoutSubStepsTheClosingScalesTheIncrementAndASecondModuleRuns) {
    // IAUTO 0: the penetration correction leaves a residual that the
    // iterations apply; a second TACT in the same data file runs afresh
    // (MEXE 3: tables after every sub-step).
    const double g0 = 0.01, d = 0.05;
    const std::string records = tact("1\n1 30 1e-9\n0 1 1 1\n1.0\n") + "TACT\n3\n1 30 1e-9\n0 1 1 1\n1.0\n";
    const Study s = run_voran(gap_case(g0, d, records));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    const auto tables = interface_tables(listing);
    ASSERT_GE(tables.size(), 2u) << listing;
    expect_column_stress(tables.front(), g0, d, listing);
    expect_column_stress(tables.back(), g0, d, listing);
}

TEST(TactRun, StoredStateRestartsALaterRun) {
    // The state stored under STK comes back under INI; with no increment the
    // later run prints it as it was reached.
    const double g0 = 0.01, d = 0.05;
    const Study first = run_voran(gap_case(g0, d, tact("1\n1 20 1e-8\n1 1 1 1\n1e-4\n1.0\nSTK\nstate.bin\n")));
    ASSERT_EQ(first.exit_status, 0) << first.screen;
    const Study later =
        run_voran_with(gap_case(g0, d, tact("0\n0 20 1e-8\n1 1 1 1\n1e-4\nINI\nstate.bin\n")),
                       {{"state.bin", first.read("state.bin")}});
    ASSERT_EQ(later.exit_status, 0) << later.screen;
    const std::string listing = later.read("etude_calc.list");
    expect_column_stress(interface_rows(listing), g0, d, listing);
}

TEST(TactRun, RefusedFilesStopTheRun) {
    // A LIM file too short for its table; a restart file to write over the
    // data file.
    const std::string short_lim = tact("1\n1 20 1e-8\n1 1 1 1\n1e-4\n1.0\nLIM\n1\nshort.lim\n");
    const Study lim = run_voran_with(gap_case(0.01, 0.05, short_lim), {{"short.lim", ""}});
    EXPECT_EQ(lim.exit_status, 1) << lim.screen;
    EXPECT_NE(lim.screen.find("short.lim"), std::string::npos) << lim.screen;
    EXPECT_NE(lim.read("etude_calc.mesg").find("400"), std::string::npos);

    const std::string over_data = tact("1\n1 20 1e-8\n1 1 1 1\n1e-4\n1.0\nSTK\netude_calc.data\n");
    const Study stk = run_voran(gap_case(0.01, 0.05, over_data));
    EXPECT_EQ(stk.exit_status, 1) << stk.screen;
    EXPECT_NE(stk.read("etude_calc.mesg").find("1001"), std::string::npos);
    EXPECT_NE(stk.read("etude_calc.data").find("TACT"), std::string::npos) << "the data file is untouched";

    // The restart file to write may not be the one INI reads: it would be
    // emptied before it is read.
    const std::string over_ini =
        tact("1\n1 20 1e-8\n1 1 1 1\n1e-4\n1.0\nINI\nstate.bin\nSTK\nstate.bin\n");
    const Study ini = run_voran_with(gap_case(0.01, 0.05, over_ini), {{"state.bin", "keep"}});
    EXPECT_EQ(ini.exit_status, 1) << ini.screen;
    EXPECT_NE(ini.read("etude_calc.mesg").find("1001"), std::string::npos);
    EXPECT_EQ(ini.read("state.bin"), "keep");
}

// Law 2, L = 1, C = 5, phi = 30 degrees, psi = 0, under p = 100: the joint
// holds T_s = C + p tan(phi); the spring k = 100 on the horizontal
// displacement of the block's mid-base node takes what the joint cannot.
// Increment 1: the pressure and 0.9 T_s; increment 2: 1.5 T_s.
constexpr double kP = 100.0, kSpring = 100.0;
const double kTs = 5.0 + kP * std::tan(M_PI / 6.0), kT = 1.5 * kTs;

std::string sliding_case(int mexe) {
    std::ostringstream data;
    data.precision(17);
    data << blocks(0.0, "1.5E-2 1000. 5. 30. 0.", 1, "1 1  1.  100.");
    data << "COND\n1\nNUL\n1\n1 3 1\n1 1\n0\n";
    data << "CHAR\n1\nSOL\n0\n2\n3 14 15 16\n2\n" << -kP / 6 << ' ' << -2 * kP / 3 << ' ' << -kP / 6 << "\n0\n";
    data << "CHAR\n1\nSOL\n0\n2\n3 9 10 11\n1\n" << kT / 6 << ' ' << 2 * kT / 3 << ' ' << kT / 6 << "\n0\n";
    data << tact(std::to_string(mexe) + "\n2 100 1e-7\n1 1 1 1\n1e-4\n1.0 1.0 0.6 1.0\n");
    return "EXEC\n" + data.str() + "STOP\n";
}

// The sliding block stopped after its first increment (the pressure and
// 0.6 of the shear, STK) and taken up by a second TACT (INI) with the rest
// of the shear as an increment over the restored load, in the same data
// file or in another run: the file is complete when the first module ends,
// and the second goes on as the module that never stopped.
TEST(TactRun, TheRestartedModuleIsTheTailOfTheWholeOne) {
    const std::string data = sliding_case(2);
    const std::string head = "IMPR\n2 2\nTACT\n";
    const auto module = [](const std::string &increments, const std::string &factors, const std::string &options) {
        return "TACT\n2\n" + increments + " 100 1e-7\n1 1 1 1\n1e-4\n" + factors + "\n" + options;
    };
    StoppedRun c;
    c.model = data.substr(0, data.find(head)) + "IMPR\n2 2\n";
    c.whole = module("2", "1.0 1.0 0.6 1.0", "");
    c.first = module("1", "1.0 0.6", "STK\nstate.bin\n");
    c.second = module("1", "0. 0.4", "INI\nstate.bin\n");
    c.file = "state.bin";
    const RestartRuns r = run_stopped_and_restarted(c);
    // The module taken up factorises its matrix at its first iteration,
    // where the whole run solved with the factors it held: the counts of
    // factorisations and of solutions (ITRG, ITFO) of the iteration table
    // are its own, the iterations and their ratios the whole run's.
    const LineMask counts = [](const std::string &line) {
        const std::vector<std::string> w = words_of(line);
        if (w.size() != 13 || w[0] != "!" || w[1] == "ITER") return line;
        return w[1] + " " + w[7] + " " + w[9] + " " + w[11];
    };
    expect_restarted_as_whole(r, "L O A D   S T E P   N U M B E R", 1, {{}, counts});
    keep_on_failure(r);
}

TEST(TactRun, BlockSticksBelowItsFrictionLimitAndSlidesAgainstTheSpringAbove) {
    const Study s = run_voran(sliding_case(1));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    const auto tables = interface_tables(listing);
    ASSERT_EQ(tables.size(), 2u) << listing;
    ASSERT_EQ(tables[0].size(), 3u);
    ASSERT_EQ(tables[1].size(), 3u);
    for (const PointRow &r : tables[0]) EXPECT_EQ(r.code, 1) << listing;
    for (const PointRow &r : tables[1]) EXPECT_EQ(r.code, 3) << listing;
    EXPECT_NEAR(kSpring * last_ux(listing, 10), kT - kTs, 0.01 * kTs) << listing;

    // Each increment's result set carries the settled codes of the group.
    const Rsv4File results = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(results.ok);
    int increments = 0;
    for (const Rsv4Set &set : results.sets) {
        if (set.type() != "Increment") continue;
        ++increments;
        const Rsv4Block *states = set.find("ElementsByGroup", 2, "2D State of contact");
        ASSERT_NE(states, nullptr) << set.number();
        const float code = set.number() == 1 ? 1.0f : 3.0f;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(states->values[static_cast<size_t>(i)], code) << set.number();
    }
    EXPECT_EQ(increments, 2);
}

TEST(TactRun, EveryPrintLevelGivesTheSameSlidingBlock) {
    // MEXE 2 and 4 print the iteration tables, 4 also the test traces and
    // the interface results after every sub-step; 0 prints them once.
    const std::string reference = run_voran(sliding_case(1)).read("etude_calc.list");
    for (const int mexe : {0, 2, 4}) {
        const Study s = run_voran(sliding_case(mexe));
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const std::string listing = s.read("etude_calc.list");
        EXPECT_NEAR(last_ux(listing, 10), last_ux(reference, 10), 1e-9) << mexe;
        const auto rows = interface_rows(listing);
        ASSERT_EQ(rows.size(), 3u) << mexe;
        for (const PointRow &r : rows) EXPECT_EQ(r.code, 3) << mexe;
    }
}

// The 3D interface table of a listing's last print, point by point: SIGN,
// SIG23 and SIG13 (the shears along the second and the first tangent of
// the point's frame, here y and x) and JPROC.
struct Point3D {
    double sn = 0, t2 = 0, t1 = 0;
    int code = -99;
};

std::vector<Point3D> last_3d_interface_table(const std::string &listing) {
    std::vector<Point3D> points;
    std::istringstream in(listing);
    bool inside = false;
    for (std::string l; std::getline(in, l);) {
        if (l.find("SIG13") != std::string::npos && l.find("JPROC") != std::string::npos) {
            inside = true;
            points.clear();
            continue;
        }
        const auto w = words_of(l);
        if (!inside || w.empty()) continue;
        if (w.size() != 6 && w.size() != 9 && w.size() != 10) {
            inside = false;
            continue;
        }
        const size_t n = w.size();
        points.push_back({std::stod(w[n - 4]), std::stod(w[n - 3]), std::stod(w[n - 2]), std::stoi(w[n - 1])});
    }
    return points;
}

// ITG 1: the full integration of the bricks (code 11 takes fewer points);
// without ITG the 20-node bricks take it too.
std::string tact_cube_case(double gap, double d, int itac, bool itg = true) {
    return cube_case(gap, d, itac, tact(std::string("1\n1 20 1e-8\n1 1 1 1\n1e-4\n1.0\n") + (itg ? "ITG\n1\n" : "")));
}

void expect_cube_column(double g0, int itac, bool itg = true) {
    const double d = 0.05, coeri = 1.0;
    const Study s = run_voran(tact_cube_case(g0, d, itac, itg));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    const std::vector<Point3D> points = last_3d_interface_table(listing);
    ASSERT_EQ(points.size(), 9u) << listing;
    const double eref = 1e-4 * (2.0 + g0) / 3.0;
    const double expected = -kEs * (d - g0) / (2.0 + kEs * eref / coeri);
    for (const Point3D &q : points) {
        EXPECT_EQ(q.code, 1);
        EXPECT_NEAR(q.sn, expected, 5e-3 * std::abs(expected));
    }
    if (g0 > 0.0) {
        EXPECT_NE(listing.find("!       1      !  0.200000  !"), std::string::npos) << listing;
    }
    // The results file holds the nine states of the element.
    const Rsv4File results = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(results.ok);
    ASSERT_FALSE(results.sets.empty());
    const Rsv4Block *states = results.sets.back().find("ElementsByGroup", 2, "3D State of contact");
    ASSERT_NE(states, nullptr);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(states->values[static_cast<size_t>(i)], 1.0f);
}

TEST(TactRun, BondedCubesCarryTheColumnStressIn3D) { expect_cube_column(0.0, 1); }

TEST(TactRun, GapClosesBetweenTwoCubes) { expect_cube_column(0.01, 0); }

// Without ITG, one 20-node brick a side stays regular.
TEST(TactRun, DefaultIntegrationKeepsOneBrickASideRegular) { expect_cube_column(0.0, 1, false); }

// A 3D block on its pad, its top moved down by 0.005 and by 0.05 along a
// direction at theta to the model's x axis (some four times the slip of
// the elastic limit), the mesh turned by theta about the vertical: C = 0,
// phi = 30 degrees.  The Coulomb criterion is isotropic, so that whatever
// theta every point slides on its limit -sn tan(phi) along the slide, and
// the interface transmits -N tan(phi) along it and nothing across (bounded
// along the tangents of the points' frames, x and y, each shear took the
// whole limit: 1.37 times it along a slide at 30 degrees).  ITG 1, or no
// ITG: the full rule of the elastic bricks (the reduced one leaves the upper
// brick, held at its top only, modes of no energy once its base slides: TCNL
// without ITG stopped on a zero pivot, status 100, turned by 45 degrees, and
// at every angle on the multifrontal solver).
struct TurnedBlock {
    const char *module;
    int law;
    double theta;
    bool itg = true;
    const char *solver = "";
};

class TurnedCubes : public ::testing::TestWithParam<TurnedBlock> {};

TEST_P(TurnedCubes, TransmitTheSameFrictionAlongTheSlideAndNoneAcross) {
    const TurnedBlock &c = GetParam();
    const double tanphi = std::tan(M_PI / 6.0), a = c.theta * M_PI / 180.0;
    const Study s = run_voran(sliding_cubes_case(c.theta, 0.05, 0.005, c.law,
                                                 std::string("IMPR\n2 2\n") + c.module +
                                                     "\n1\n1 100 1e-8\n1 1 1 1\n1e-4\n1.0\n" +
                                                     (c.itg ? "ITG\n1\n" : "") + c.solver));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    const std::vector<Point3D> points = last_3d_interface_table(listing);
    ASSERT_EQ(points.size(), 9u) << listing;
    // Simpson's weights of the 3 x 3 points over the unit face.
    const double w1[3] = {1.0 / 6.0, 4.0 / 6.0, 1.0 / 6.0};
    double fx = 0.0, fy = 0.0, normal = 0.0;
    for (size_t k = 0; k < points.size(); ++k) {
        const Point3D &q = points[k];
        const double w = w1[k % 3] * w1[k / 3], limit = -q.sn * tanphi, shear = std::hypot(q.t1, q.t2);
        fx += w * q.t1;
        fy += w * q.t2;
        normal += w * q.sn;
        EXPECT_EQ(q.code, 3) << "point " << k + 1;
        EXPECT_LT(q.sn, 0.0) << "point " << k + 1;
        EXPECT_NEAR(shear, limit, 1e-3 * limit) << "point " << k + 1;
        // Along the slide, whatever the frame.
        EXPECT_NEAR(-q.t1 * std::sin(a) + q.t2 * std::cos(a), 0.0, 1e-3 * limit) << "point " << k + 1;
    }
    ASSERT_LT(normal, 0.0);
    const double transmitted = -normal * tanphi;
    EXPECT_NEAR(fx * std::cos(a) + fy * std::sin(a), transmitted, 1e-3 * transmitted);
    EXPECT_NEAR(-fx * std::sin(a) + fy * std::cos(a), 0.0, 1e-3 * transmitted);
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(Runs, TurnedCubes,
                         ::testing::Values(TurnedBlock{"TACT", 2, 0.0}, TurnedBlock{"TACT", 2, 30.0},
                                           TurnedBlock{"TACT", 4, 30.0}, TurnedBlock{"TCNL", 2, 30.0},
                                           TurnedBlock{"TCNL", 4, 30.0}, TurnedBlock{"TACT", 2, 45.0},
                                           TurnedBlock{"TACT", 2, 30.0, false}, TurnedBlock{"TCNL", 2, 30.0, false},
                                           TurnedBlock{"TCNL", 2, 45.0, false}, TurnedBlock{"TCNL", 4, 45.0, false},
                                           TurnedBlock{"TCNL", 2, 0.0, false, "MUL\n1 0\n"},
                                           TurnedBlock{"TCNL", 4, 30.0, false, "MUL\n1 0\n"}),
                         [](const auto &info) {
                             const TurnedBlock &c = info.param;
                             return std::string(c.module) + "Law" + std::to_string(c.law) + "Turned" +
                                    std::to_string(int(c.theta)) + (c.itg ? "" : "WithoutItg") +
                                    (*c.solver != 0 ? "Multifrontal" : "");
                         });

// DUVU on the same turned block (its interface stiffness stays bonded, the
// points' stresses follow the law): the forces at the moved top, the sums
// of the internal forces, are -N tan(phi) along the slide and none across.
TEST(TurnedCubes, DuvuTransmitsTheSameFrictionAlongTheSlideAndNoneAcross) {
    const double tanphi = std::tan(M_PI / 6.0);
    for (const int law : {2, 4})
        for (const double theta : {30.0, 60.0}) {
            SCOPED_TRACE("law " + std::to_string(law) + " turned " + std::to_string(theta));
            const double a = theta * M_PI / 180.0;
            const Study s = run_voran(
                sliding_cubes_case(theta, 0.05, 0.005, law, "IMPR\n2 2\nDUVU\n1\n1 300 1e-8\n1\n1.\n1. 1.\nITG\n1\n"));
            ASSERT_EQ(s.exit_status, 0) << s.screen;
            const std::string listing = s.read("etude_calc.list");
            double f[3] = {};
            for (int d = 0; d < 3; ++d) {
                const std::string label = "Sum of internal forces direction " + std::to_string(d + 1) + "=";
                const size_t at = listing.rfind(label);
                ASSERT_NE(at, std::string::npos) << listing;
                f[d] = std::stod(listing.substr(at + label.size()));
            }
            ASSERT_LT(f[2], 0.0);
            const double transmitted = -f[2] * tanphi;
            EXPECT_NEAR(f[0] * std::cos(a) + f[1] * std::sin(a), transmitted, 1e-3 * transmitted);
            EXPECT_NEAR(-f[0] * std::sin(a) + f[1] * std::cos(a), 0.0, 1e-3 * transmitted);
            keep_on_failure(s);
        }
}

// ------------------------------------------------------------ Hertz's sphere

// A sphere of radius R = 10 on a flat in axisymmetry, MBQ8 over r in [0, rm]
// (the radii rs), the flat z in [-6, 0], the sphere from its surface
// z = surface(r) up to z = 6 (eight rows each at `levels`, finer towards
// the contact), FDQ6 of law 3 (frictionless, COERI 1) between them over
// r < zone; the flat held at its base, the axis held radially.
struct SphereModel {
    std::vector<std::pair<double, double>> nodes;
    std::vector<std::vector<int>> elements;
    std::vector<std::string> types;
    std::vector<int> groups;     // flat 1, sphere 2, interface `interface_group(r0, r1)`
    std::vector<double> radii;   // of the interface points, in table order
    std::vector<int> base, axis, top;
    std::vector<double> top_radii; // of the top nodes, in `top` order
};

constexpr double kSphereR = 10.0, kSphereE = 1000.0, kSphereNu = 0.3, kSphereHeight = 6.0;
constexpr int kSphereRows = 8;

// n intervals from 0 to length, the first `first`, growing geometrically.
std::vector<double> graded(double length, int n, double first) {
    double lo = 1.0 + 1e-12, hi = 10.0;
    const auto sum = [&](double q) { return first * (std::pow(q, n) - 1.0) / (q - 1.0); };
    for (int i = 0; i < 200; ++i) (sum(0.5 * (lo + hi)) > length ? hi : lo) = 0.5 * (lo + hi);
    std::vector<double> x{0.0};
    double step = first;
    for (int i = 0; i < n; ++i, step *= 0.5 * (lo + hi)) x.push_back(x.back() + step);
    x.back() = length;
    return x;
}

SphereModel sphere_model(const std::vector<double> &rs, const std::vector<double> &levels,
                         const std::function<double(double)> &surface, double zone,
                         const std::function<int(double, double)> &interface_group) {
    SphereModel m;
    const int nr = static_cast<int>(rs.size()) - 1;
    const auto add = [&](double r, double z) {
        m.nodes.emplace_back(r, z);
        return static_cast<int>(m.nodes.size());
    };
    struct Body {
        std::map<std::pair<int, int>, int> corner, mid_r, mid_z;
        std::vector<std::vector<int>> elements;
    };
    // z(r, t): t from 0 to kSphereRows along the rows, half rows for the mid-sides.
    const auto body = [&](const std::function<double(double, double)> &z) {
        Body b;
        for (int j = 0; j <= kSphereRows; ++j) {
            for (int i = 0; i <= nr; ++i) {
                b.corner[{i, j}] = add(rs[size_t(i)], z(rs[size_t(i)], j));
                if (i < nr) {
                    const double r = 0.5 * (rs[size_t(i)] + rs[size_t(i + 1)]);
                    b.mid_r[{i, j}] = add(r, z(r, j));
                }
            }
            if (j < kSphereRows)
                for (int i = 0; i <= nr; ++i) b.mid_z[{i, j}] = add(rs[size_t(i)], z(rs[size_t(i)], j + 0.5));
        }
        for (int j = 0; j < kSphereRows; ++j)
            for (int i = 0; i < nr; ++i)
                b.elements.push_back({b.corner[{i, j}], b.corner[{i + 1, j}], b.corner[{i + 1, j + 1}],
                                      b.corner[{i, j + 1}], b.mid_r[{i, j}], b.mid_z[{i + 1, j}], b.mid_r[{i, j + 1}],
                                      b.mid_z[{i, j}]});
        return b;
    };
    // The level of row t: whole rows at the graded levels, half rows midway.
    const auto level = [&](double t) {
        const auto j = static_cast<size_t>(t);
        return t == double(j) ? levels[j] : 0.5 * (levels[j] + levels[j + 1]);
    };
    const Body flat = body([&](double, double t) { return -level(kSphereRows - t); });
    const Body sphere = body([&](double r, double t) {
        const double z0 = surface(r);
        return z0 + level(t) / kSphereHeight * (kSphereHeight - z0);
    });
    m.elements = flat.elements;
    m.elements.insert(m.elements.end(), sphere.elements.begin(), sphere.elements.end());
    m.types.assign(m.elements.size(), "MBQ8");
    m.groups.assign(flat.elements.size(), 1);
    m.groups.resize(m.elements.size(), 2);
    for (int i = 0; i < nr && rs[size_t(i)] < zone - 1e-9; ++i) {
        const double r0 = rs[size_t(i)], r1 = rs[size_t(i + 1)];
        m.elements.push_back({flat.corner.at({i, kSphereRows}), flat.corner.at({i + 1, kSphereRows}),
                              sphere.corner.at({i + 1, 0}), sphere.corner.at({i, 0}), flat.mid_r.at({i, kSphereRows}),
                              sphere.mid_r.at({i, 0})});
        m.types.push_back("FDQ6");
        m.groups.push_back(interface_group(r0, r1));
        for (const double r : {r0, 0.5 * (r0 + r1), r1}) m.radii.push_back(r);
    }
    for (int i = 0; i <= nr; ++i) {
        m.base.push_back(flat.corner.at({i, 0}));
        m.top.push_back(sphere.corner.at({i, kSphereRows}));
        m.top_radii.push_back(rs[size_t(i)]);
        if (i < nr) {
            m.base.push_back(flat.mid_r.at({i, 0}));
            m.top.push_back(sphere.mid_r.at({i, kSphereRows}));
            m.top_radii.push_back(0.5 * (rs[size_t(i)] + rs[size_t(i + 1)]));
        }
    }
    for (const Body *b : {&flat, &sphere}) {
        for (int j = b == &flat ? 1 : 0; j <= kSphereRows; ++j) m.axis.push_back(b->corner.at({0, j}));
        for (int j = 0; j < kSphereRows; ++j) m.axis.push_back(b->mid_z.at({0, j}));
    }
    return m;
}

// The mesh records of a sphere model (COOR, ELEM with the groups' header
// and their element numbers) and its supports (the base held, the axis
// held radially): the group records and the rest follow.
struct SphereData {
    std::ostringstream d;
    explicit SphereData(const SphereModel &m, int ngroups) {
        d.precision(17);
        d << "EXEC\nCOOR\n2 0\n" << m.nodes.size() << " 2\n";
        for (const auto &[r, z] : m.nodes) d << r << ' ' << z << '\n';
        d << "ELEM\n" << ngroups << " 0\n" << m.elements.size() << ' ' << ngroups << '\n';
        std::vector<int> starts{1};
        for (const auto &e : m.elements) starts.push_back(starts.back() + static_cast<int>(e.size()));
        lines(starts);
        for (const auto &e : m.elements) lines(e);
        lines(m.types);
        lines(m.groups);
    }
    // Eight values a line: a record reads 128 columns.
    template <class V> void lines(const V &values) {
        for (size_t i = 0; i < values.size(); ++i)
            d << values[i] << (i % 8 == 7 || i + 1 == values.size() ? '\n' : ' ');
    }
    void supports(const SphereModel &m, int kinds) {
        d << "COND\n" << kinds << "\nNUL\n2\n" << m.base.size() << '\n';
        lines(m.base);
        d << "1 1\n2\n" << m.axis.size() << '\n';
        lines(m.axis);
        d << "1 0\n0\n";
    }
};

// The sphere above the flat (E = 1000, nu = 0.3 both): nfine elements of
// 0.2 / (nfine / 8) up to r = 1.6, then six growing ones to r = 6; the
// interface over r < 2.4, open at the start; the sphere's top moved down by
// 0.1.
struct HertzCase {
    std::string data;
    std::vector<double> radii; // of the interface points, in table order
};

HertzCase hertz_case(int nfine, const std::string &module) {
    constexpr double kDelta = 0.1;
    const double rc = 1.6, h = rc / nfine;
    std::vector<double> rs;
    for (int i = 0; i <= nfine; ++i) rs.push_back(i * h);
    for (const double r : graded(6.0 - rc, 6, h)) if (r > 0.0) rs.push_back(rc + r);
    const SphereModel m = sphere_model(
        rs, graded(kSphereHeight, kSphereRows, h), [](double r) { return kSphereR - std::sqrt(kSphereR * kSphereR - r * r); },
        2.4, [](double, double) { return 3; });
    SphereData w(m, 3);
    w.d << "flat\n1 2 0.0 " << kSphereE << ' ' << kSphereNu << "\nsphere\n1 2 0.0 " << kSphereE << ' ' << kSphereNu
        << "\ninterface\n3 2 0 1.0 0.\n";
    w.supports(m, 2);
    w.d << "IMP\n2\n" << m.top.size() << '\n';
    w.lines(m.top);
    w.d << "2\n";
    w.lines(std::vector<double>(m.top.size(), -kDelta));
    w.d << "0\nCHAR\n1\nSOL\n0\n2\n1 " << m.top[0] << "\n1\n0.\n0\n";
    w.d << "IMPR\n2 2\n" << module << "\n1\n1 50 1e-8\n1 1 1 0\n1e-4\n1.0\nSTOP\n";
    return {w.d.str(), m.radii};
}

// Hertz: the force F (the reactions of the moved top) presses a contact of
// radius a = (3 F R / 4 E*)^(1/3), E* = E / (2 (1 - nu^2)), under p(r) = p0
// sqrt(1 - r^2 / a^2), p0 = 3 F / (2 pi a^2).  The point on the axis, whose
// weight 2 pi r is nil, takes the pressure of the interface there, within
// the error the mesh leaves at the other points inside 0.8 a (coarse 2.5,
// fine 0.55 against p0 = 36.4: 35.1 and 36.25); it printed -342 and -75.5,
// the stress of a jump nothing held.  The contact ends between the last
// point in contact and the first open one.
struct HertzMesh {
    const char *module;
    int nfine;
};

class HertzSphere : public ::testing::TestWithParam<HertzMesh> {};

TEST_P(HertzSphere, TheAxisPointCarriesThePressureOfTheContactThere) {
    const HertzCase c = hertz_case(GetParam().nfine, GetParam().module);
    const Study s = run_voran(c.data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    const std::vector<PointRow> rows = interface_rows(listing);
    ASSERT_EQ(rows.size(), c.radii.size()) << listing;
    const auto sums = last_reaction_sums(listing);
    ASSERT_EQ(sums.size(), 2u) << listing;
    constexpr double kR = 10.0, kE = 1000.0, kNu = 0.3;
    const double force = sums[1][1], stiffness = kE / (2.0 * (1.0 - kNu * kNu));
    const double a = std::cbrt(3.0 * force * kR / (4.0 * stiffness)), p0 = 3.0 * force / (2.0 * M_PI * a * a);
    double error = 0.0, last_closed = 0.0, first_open = 1e9;
    for (size_t k = 1; k < rows.size(); ++k) {
        const double r = c.radii[k];
        if (r < 0.8 * a) error = std::max(error, std::fabs(-rows[k].sign - p0 * std::sqrt(1.0 - r * r / (a * a))));
        if (rows[k].code == 0) first_open = std::min(first_open, r);
        else last_closed = std::max(last_closed, r);
    }
    EXPECT_LT(error, 0.08 * p0);
    EXPECT_NE(rows[0].code, 0);
    EXPECT_NEAR(-rows[0].sign, p0, error) << listing;
    EXPECT_LE(last_closed, a);
    EXPECT_GE(first_open, a);
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(Meshes, HertzSphere,
                         ::testing::Values(HertzMesh{"TACT", 4}, HertzMesh{"TACT", 8}, HertzMesh{"TCNL", 8}),
                         [](const auto &info) {
                             return std::string(info.param.module) + (info.param.nfine == 4 ? "Coarse" : "Fine");
                         });


// The sphere pressed by a force on its top in two increments (0.5, 1) onto
// a stiff flat (E 1e6): points every h / 2 over r < 4 (h = 0.5 as a user
// meshes it, and four times finer), the sphere's cap flattened over the
// centre element, the one element of the interface closed at the start
// (ITAC 1, the others open), so that it holds the sphere.  The flattened
// sphere is the paraboloid z = (r^2 - b^2) / 2R beyond r = b = h pressed on
// the flat; its contact (Sneddon's solution) has the radius a of the force
// F = 2 E* sqrt(a^2 - b^2) (2 a^2 + b^2) / 3R and the pressure
// p(r) = E* / (pi R) x the integral from max(r, b) to a of
// (2 t^2 - b^2) / sqrt((t^2 - b^2)(t^2 - r^2)) dt (Hertz's for b = 0;
// infinite at r = b, the edge of the flat), 1 / E* = (1 - nu^2) (1 / E +
// 1 / E_flat).  The point on the axis opened in the first sub-step on the
// pressure extended to r = 0 and was tested for closing on its own node
// pair, which nothing holds: the coarse sphere left it open, the fine one
// printed 94 for p(0) = 131.
struct PressedSphere {
    const char *module;
    double h;
};

class PressedSpheres : public ::testing::TestWithParam<PressedSphere> {};

TEST_P(PressedSpheres, MatchTheClosedFormOfTheFlattenedSphereAtTheAxisToo) {
    const double h = GetParam().h, b = h, zone = 4.0, flat_e = 1e6, q = 10.0;
    std::vector<double> rs;
    for (double r = 0.0; r < zone + 1e-9; r += h) rs.push_back(r);
    for (const double r : graded(6.0 - zone, 4, h)) if (r > 0.0) rs.push_back(zone + r);
    const auto cap = [](double r) { return kSphereR - std::sqrt(kSphereR * kSphereR - r * r); };
    const SphereModel m = sphere_model(
        rs, graded(kSphereHeight, kSphereRows, h), [&](double r) { return std::max(0.0, cap(r) - cap(b)); }, zone,
        [&](double, double r1) { return r1 <= b + 1e-9 ? 3 : 4; });
    SphereData w(m, 4);
    w.d << "flat\n1 2 0.0 " << flat_e << ' ' << kSphereNu << "\nsphere\n1 2 0.0 " << kSphereE << ' ' << kSphereNu
        << "\ncentre\n3 2 1 1.0 0.\ninterface\n3 2 0 1.0 0.\n";
    w.supports(m, 1);
    // The consistent nodal forces of the pressure q over the top ring by
    // ring (2 pi r), three Gauss points an edge.
    std::vector<double> forces(m.top.size(), 0.0);
    const double g = std::sqrt(0.6);
    for (size_t e = 0; e + 2 < m.top.size(); e += 2) {
        const double r0 = m.top_radii[e], r1 = m.top_radii[e + 2];
        for (const auto &[xi, wt] : {std::pair{-g, 5.0 / 9.0}, std::pair{0.0, 8.0 / 9.0}, std::pair{g, 5.0 / 9.0}}) {
            const double r = 0.5 * (r0 + r1) + 0.5 * (r1 - r0) * xi, f = -q * 2.0 * M_PI * r * 0.5 * (r1 - r0) * wt;
            forces[e] += f * xi * (xi - 1.0) / 2.0;
            forces[e + 1] += f * (1.0 - xi * xi);
            forces[e + 2] += f * xi * (xi + 1.0) / 2.0;
        }
    }
    w.d << "CHAR\n1\nSOL\n0\n2\n" << m.top.size() << '\n';
    w.lines(m.top);
    w.d << "2\n";
    w.lines(forces);
    w.d << "0\nIMPR\n2 2\n" << GetParam().module << "\n2\n2 50 1e-8\n1 1 1 0\n1e-4\n0.5 1.0\nSTOP\n";
    const Study s = run_voran(w.d.str());
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    const std::vector<PointRow> rows = interface_rows(listing);
    ASSERT_EQ(rows.size(), m.radii.size()) << listing;
    const auto sums = last_reaction_sums(listing);
    ASSERT_EQ(sums.size(), 2u) << listing;
    const double force = sums[1][2];
    EXPECT_NEAR(force, q * M_PI * 36.0, 1e-5 * force); // six digits printed
    const double stiffness = kSphereE * flat_e / ((1.0 - kSphereNu * kSphereNu) * (kSphereE + flat_e));
    const auto of_radius = [&](double a) {
        return 2.0 * stiffness * std::sqrt(a * a - b * b) * (2.0 * a * a + b * b) / (3.0 * kSphereR);
    };
    double lo = b, hi = 10.0;
    for (int i = 0; i < 200; ++i) (of_radius(0.5 * (lo + hi)) > force ? hi : lo) = 0.5 * (lo + hi);
    const double a = 0.5 * (lo + hi);
    // t = l + u^2 takes the root of t - l out of the integrand.
    const auto pressure = [&](double r) {
        const double l = std::max(r, b), top = std::sqrt(a - l);
        constexpr int kSteps = 4000;
        double sum = 0.0;
        for (int i = 0; i < kSteps; ++i) {
            const double u = (i + 0.5) * top / kSteps, t = l + u * u;
            sum += (2.0 * t * t - b * b) / std::sqrt((t * t - b * b) * (t * t - r * r)) * 2.0 * u * top / kSteps;
        }
        return stiffness / (M_PI * kSphereR) * sum;
    };
    const double p0 = pressure(0.0);
    double last_closed = 0.0, first_open = 1e9;
    for (size_t k = 0; k < rows.size(); ++k) {
        const double r = m.radii[k];
        if (rows[k].code == 0) first_open = std::min(first_open, r);
        else last_closed = std::max(last_closed, r);
        if (r > 0.0 && r < 0.8 * a && std::fabs(r - b) > 1e-9) {
            EXPECT_NEAR(-rows[k].sign, pressure(r), 0.05 * p0) << "r = " << r;
        }
    }
    EXPECT_NE(rows[0].code, 0) << listing;
    EXPECT_NEAR(-rows[0].sign, p0, 0.08 * p0) << listing;
    EXPECT_LE(last_closed, a + h / 2.0);
    EXPECT_GE(first_open, a);
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(Meshes, PressedSpheres,
                         ::testing::Values(PressedSphere{"TACT", 0.5}, PressedSphere{"TACT", 0.125},
                                           PressedSphere{"TCNL", 0.5}),
                         [](const auto &info) {
                             return std::string(info.param.module) + (info.param.h > 0.25 ? "Coarse" : "Fine");
                         });

} // namespace
} // namespace voran::whole
