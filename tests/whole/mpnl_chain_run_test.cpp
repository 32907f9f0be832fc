// Whole runs of module MPNL on the Biot-Terzaghi column that chain modules:
// a computation stopped at t = 19.7 s under STK and taken up under INI by a
// second MPNL with its own COND and CHAR, in one data file and in two runs
// of the same study folder, against the computation that goes through.
#include "porous_column.hpp"
#include "restart_runs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace voran::whole {
namespace {

std::string mpnl(int imet1, int npas1, const std::string &times, const std::string &options) {
    return "MPNL\n0\n10 1.E-6\n" + std::to_string(imet1) + '\n' + std::to_string(npas1) + '\n' + times + '\n' +
           options;
}

// The condition set and the load case of the column: the text of the data
// file from COND to the first module.
std::string cond_and_char(const std::string &data) {
    const size_t from = data.find("COND\n"), to = data.find("MPNL\n");
    return data.substr(from, to - from);
}

// To t = 19.7 s (interval 198 of the table, NPA the time values kept) under STK; the second module
// goes on over the 131 intervals to 84.8 s, the load case on from its start.
std::string first_module(int imet1) {
    return mpnl(imet1, 373, kTable, "CFT\n0 372*1\nNPA\n199\nSTK\nfirst.rep\n" + kStored);
}
std::string second_module(int imet1) {
    return mpnl(imet1, 132, "19.7 130*0.5 0.1", "CFT\n1 131*1\nINI\nfirst.rep\nSTK\nsecond.rep\nSRE\n1 130*0 1\n1\n");
}
std::string whole_module(int imet1) {
    return mpnl(imet1, 373, kTable, "CFT\n0 372*1\nNPA\n330\nSTK\nwhole.rep\n" + kStored);
}

// Record r of a restart file without its leading count.
std::vector<double> restart_record(const std::string &bytes, size_t r, bool counted = true) {
    const auto records = records_of(bytes);
    EXPECT_EQ(records.size(), 7u);
    if (records.size() != 7u) return {};
    return reals_of(records[r - 1].substr(counted ? 4 : 0));
}

// Every value within 1e-8 of the largest of its record.
void expect_same_values(const std::vector<double> &got, const std::vector<double> &want, const char *what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    double scale = 0.0;
    for (double v : want) scale = std::max(scale, std::fabs(v));
    ASSERT_GT(scale, 0.0) << what;
    int off = 0;
    for (size_t i = 0; i < want.size(); ++i)
        if (std::fabs(got[i] - want[i]) > 1e-8 * scale && ++off <= 5) ADD_FAILURE() << what << ' ' << i << ": " << got[i] << " vs " << want[i];
    EXPECT_EQ(off, 0) << what;
}

// The state at 84.8 s that the chain leaves against the one of the whole
// computation: unknowns, out-of-balance, loads at the free equations,
// element results and states; and the values stored at 84.8 s.
void expect_same_state(const Study &chain, const std::string &chain_results, const Study &whole) {
    const std::string a = chain.read("second.rep"), b = whole.read("whole.rep");
    EXPECT_NEAR(restart_record(a, 1, false).at(0), 84.8, 1e-9);
    expect_same_values(restart_record(a, 2), restart_record(b, 2), "unknowns");
    expect_same_values(restart_record(a, 5), restart_record(b, 5), "element results");
    expect_same_values(restart_record(a, 7), restart_record(b, 7), "element states");
    // The out-of-balance left after 84.8 s is of the order of the
    // tolerance: compared against the loads.
    std::vector<double> ra = restart_record(a, 3), rb = restart_record(b, 3), fa = restart_record(a, 4),
                        fb = restart_record(b, 4);
    double load = 0.0;
    for (double v : fb) load = std::max(load, std::fabs(v));
    ASSERT_EQ(ra.size(), rb.size());
    for (size_t i = 0; i < ra.size(); ++i) EXPECT_NEAR(ra[i], rb[i], 1e-8 * load) << i;

    const Rsv4File fc = read_rsv4(chain.read(chain_results)), fw = read_rsv4(whole.read("etude_calc.rsv4"));
    ASSERT_TRUE(fc.ok);
    ASSERT_TRUE(fw.ok);
    const Column m(2);
    // The second module's initial time, from the file, is 19.7 s of the
    // whole run; its last step 84.8 s.  Stored as 4-byte reals.
    for (const auto &[k_chain, k_whole] : {std::pair{0, 198}, std::pair{131, 329}}) {
        const Stored sc = stored(fc, k_chain), sw = stored(fw, k_whole);
        ASSERT_FALSE(sc.p.empty()) << k_chain;
        ASSERT_FALSE(sw.p.empty()) << k_whole;
        ASSERT_NE(sc.stress, nullptr);
        ASSERT_NE(sw.stress, nullptr);
        EXPECT_NEAR(sc.time, sw.time, 1e-5f);
        for (size_t i = 0; i < sw.u.size(); ++i) EXPECT_NEAR(sc.u[i], sw.u[i], 1e-7 * 1e-2) << i;
        for (size_t i = 0; i < sw.p.size(); ++i) EXPECT_NEAR(sc.p[i], sw.p[i], 1e-7 * 1e5) << i;
        ASSERT_EQ(sc.stress->values.size(), sw.stress->values.size());
        for (size_t i = 0; i < sw.stress->values.size(); ++i)
            EXPECT_NEAR(sc.stress->values[i], sw.stress->values[i], 1e-7 * 1.2e5) << i;
    }
    const Stored end = stored(fc, 131);
    EXPECT_NEAR(end.time, 84.8f, 1e-5f);
    EXPECT_NEAR(settlement_mm(m, end), 9.1665, 0.025);
    EXPECT_NEAR(base_pressure_kpa(m, end), 15.711, 0.5);
}

// The column of 20-node bricks on the full rule (ITN) computed to t = 10 s
// and stopped at t = 5 s (STK, the first 12 of the 22 time values), then
// taken up (INI) from VTEMPS(1) = 5 s: in one data file the second module
// finds the condition set and the load case of the model as the first did
// (it stopped on a zero pivot, the column held nowhere), builds its
// integration tables on the rule of its own data, and goes on as the
// computation that never stopped, every step stored, as in two runs.
TEST(MpnlRestart, ASecondModuleOnTheFullRuleGoesOnAsTheWholeComputation) {
    for (const int imet1 : {0, 1}) {
        SCOPED_TRACE("IMET1 " + std::to_string(imet1));
        const std::string data = column_data(BrickColumn(), "OTH20", "");
        StoppedRun c;
        c.model = data.substr(0, data.rfind("STOP\n"));
        c.whole = mpnl(imet1, 22, "0 0 20*0.5", "ITN\nCFT\n0 21*1\n");
        c.first = mpnl(imet1, 22, "0 0 20*0.5", "ITN\nCFT\n0 21*1\nNPA\n12\nSTK\nfirst.rep\n");
        c.second = mpnl(imet1, 11, "5. 10*0.5", "ITN\nCFT\n1 10*1\nINI\nfirst.rep\n");
        c.file = "first.rep";
        const RestartRuns r = run_stopped_and_restarted(c);
        expect_restarted_as_whole(r, "R E S U L T   A T   T I M E", 10);
        keep_on_failure(r);
    }
}

// A module closes its restart files at its end: a later module of the run
// writes the same file again (it was refused as a file the run still held
// open), and the module after it reads what the later one wrote.
TEST(MpnlRestart, ALaterModuleWritesTheRestartFileAnEarlierOneWrote) {
    const std::string data = column_data(BrickColumn(), "OTH20", "");
    const std::string model = data.substr(0, data.rfind("STOP\n"));
    const std::string once = mpnl(1, 12, "0 0 10*0.5", "ITN\nCFT\n0 11*1\nSTK\nstate.rep\n");
    const Study s = run_voran(model + once + once + mpnl(1, 11, "5. 10*0.5", "ITN\nCFT\n1 10*1\nINI\nstate.rep\n") +
                              "STOP\n");
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg").substr(0, 5), "    0");
    keep_on_failure(s);
}

class MpnlChain : public ::testing::TestWithParam<int> {};

TEST_P(MpnlChain, OneDataFileGoesOnAsTheWholeComputation) {
    const int imet1 = GetParam();
    const Column m(2);
    const Study whole = run_voran(column_data(m, "OBQ8", whole_module(imet1)));
    ASSERT_EQ(whole.exit_status, 0) << whole.dir;

    std::string data = column_data(m, "OBQ8", first_module(imet1));
    data.insert(data.rfind("STOP"), cond_and_char(data) + second_module(imet1));
    const Study chain = run_voran(data);
    ASSERT_EQ(chain.exit_status, 0) << chain.dir;
    expect_same_state(chain, "etude_calc.rsv4", whole);
    keep_on_failure(chain);
    keep_on_failure(whole);
}

TEST_P(MpnlChain, TwoRunsOfOneStudyGoOnAsTheWholeComputation) {
    const int imet1 = GetParam();
    const Column m(2);
    const Study whole = run_voran(column_data(m, "OBQ8", whole_module(imet1)));
    ASSERT_EQ(whole.exit_status, 0) << whole.dir;

    Study chain = run_voran(column_data(m, "OBQ8", first_module(imet1)));
    ASSERT_EQ(chain.exit_status, 0) << chain.dir;
    std::ofstream(chain.dir / "etude_next.data") << column_data(m, "OBQ8", second_module(imet1));
    ASSERT_EQ(chain.run(voran_binary(), {"etude", "next", "E"}, chain.screen), 0) << chain.dir;
    expect_same_state(chain, "etude_next.rsv4", whole);
    keep_on_failure(chain);
    keep_on_failure(whole);
}

INSTANTIATE_TEST_SUITE_P(Mpnl, MpnlChain, ::testing::Values(0, 1),
                         [](const auto &info) { return "Imet" + std::to_string(info.param); });

} // namespace
} // namespace voran::whole

namespace voran::whole {
namespace {

// Options DPL and DTO: every stored step carries the total strains and the
// plastic strains of the elements beside the stresses.  The soil is
// elastic: no plastic strain; the vertical strain is -q / (E_oed + b2 M)
// undrained (q = 120 kPa, E_oed = 12 MPa, b2 M = 60 MPa; checked in the
// lower layers, away from the drained top) and -q / E_oed drained; no
// lateral strain.
TEST(MpnlFields, StrainFieldsAtEveryStoredStep) {
    const Column m(2);
    const Study s =
        run_voran(column_data(m, "OBQ8", mpnl(1, 373, kTable, "CFT\n0 372*1\nDPL\nDTO\n" + kStored)));
    ASSERT_EQ(s.exit_status, 0) << s.dir;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    std::vector<int> steps;
    for (const Rsv4Set &set : f.sets) {
        if (set.type() != "TimeStep") continue;
        steps.push_back(set.number());
        const Rsv4Block *stress = set.find("ElementsByGroup", 1, "2D Stress tensor");
        const Rsv4Block *total = set.find("ElementsByGroup", 1, "2D Total strain tensor");
        const Rsv4Block *plastic = set.find("ElementsByGroup", 1, "2D Plastic strain tensor");
        ASSERT_NE(stress, nullptr) << set.number();
        ASSERT_NE(total, nullptr) << set.number();
        ASSERT_NE(plastic, nullptr) << set.number();
        EXPECT_EQ(total->count(), 10);
        EXPECT_EQ(plastic->count(), 10);
        const double eyy = set.number() == 0 ? 0.0 : set.number() == 1 ? -120.0 / 72e3 : set.number() == 372 ? -0.01 : 1.0;
        int checked = 0;
        each_value(*total, 4, [&](int c, double v, int e, int node) {
            // Undrained: the drained top makes the upper layers differ.
            const bool check = set.number() != 1 || e <= 4;
            if (c == 1 && eyy != 1.0 && check) {
                EXPECT_NEAR(v, eyy, 5e-3 * std::fabs(eyy) + 1e-12) << set.number() << ' ' << e << ' ' << node;
            }
            if (c != 1) {
                EXPECT_NEAR(v, 0.0, 1e-8) << c << ' ' << set.number() << ' ' << e << ' ' << node;
            }
            ++checked;
        });
        EXPECT_EQ(checked, 4 * 8 * 10);
        each_value(*plastic, 4, [&](int c, double v, int e, int node) { EXPECT_EQ(v, 0.0) << c << ' ' << e << ' ' << node; });
    }
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 51, 198, 329, 372}));
    keep_on_failure(s);
}

} // namespace
} // namespace voran::whole

namespace voran::whole {
namespace {

// A COND and a CHAR read after MPNL are the only sets of the next module:
// those of the first MPNL are replaced.  With the top closed by the new
// COND and the new load case at twice the load by its function, the column
// stays undrained: p = b M q / (E_oed + b2 M) = 200 kPa everywhere and a
// settlement of q / (E_oed + b2 M) = 3.333 mm at every time.  With a COND
// alone (the top open again) the next module keeps the load case of the
// model: at twice the load by its function the base starts undrained at
// 200 kPa.
TEST(MpnlSets, ConditionsAndLoadsAfterMpnlAreTheNextModulesOnly) {
    struct Case {
        const char *name;
        bool closed_top, with_char;
        double pressure_kpa, settlement_mm;
    };
    for (const Case &c : {Case{"new COND and CHAR", true, true, 200.0, 240.0 / 72.0},
                          Case{"new COND alone", false, false, 200.0, 0.0}}) {
        const Column m(2);
        std::string data = column_data(m, "OBQ8", mpnl(1, 373, kTable, "CFT\n0 372*1\nNPA\n4\n"));
        std::string sets = cond_and_char(data);
        if (c.closed_top) {
            const size_t top = sets.rfind("\n1 0 1 1\n0\n");
            ASSERT_NE(top, std::string::npos);
            sets.replace(top, 11, "\n1 0 0 1\n0\n");
        }
        if (!c.with_char) sets.erase(sets.find("CHAR\n"));
        data.insert(data.rfind("STOP"), sets + mpnl(1, 373, kTable, "CFT\n0 372*2\nNPA\n330\n" + kStored));
        const Study s = run_voran(data);
        ASSERT_EQ(s.exit_status, 0) << c.name << ' ' << s.dir;
        const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
        ASSERT_TRUE(f.ok);
        // The closed column at every stored time, the open one undrained.
        for (int k : c.closed_top ? std::vector<int>{1, 51, 329} : std::vector<int>{1}) {
            const Stored st = stored(f, k);
            ASSERT_FALSE(st.p.empty()) << c.name << ' ' << k;
            if (!c.closed_top) {
                EXPECT_NEAR(base_pressure_kpa(m, st), c.pressure_kpa, 1e-3) << c.name << ' ' << k;
                continue;
            }
            for (float p : st.p) EXPECT_NEAR(p, 1e3 * c.pressure_kpa, 1.0) << c.name << ' ' << k;
            for (int n : m.top()) EXPECT_NEAR(-1e3 * st.u[size_t(2 * n - 1)], c.settlement_mm, 1e-4) << c.name << ' ' << k;
        }
        keep_on_failure(s);
    }
}

} // namespace
} // namespace voran::whole
