// Module DEVO computing: insulated blocks under a heat law against the
// adiabatic curve, nodes held at fixed temperatures against the law's
// isothermal answer and its Arrhenius ratio, a heated wall against its
// series solution, the halving bound, the multifrontal solver against the
// skyline, and the records of the results files and of option STK.
#include "record_bytes.hpp"
#include "restart_runs.hpp"
#include "transient_strip.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// A DEVO module: MEXE, NITER and TOL, NPAS1 = steps + 1, T0 (0 unless
// given) and the step lengths, then the option lines.
std::string devo(int niter, const std::string &tol, const std::vector<double> &steps, const std::string &options,
                 int mexe = 2, double t0 = 0.0) {
    std::ostringstream d;
    d << "DEVO\n" << mexe << "\n" << niter << ' ' << tol << "\n" << steps.size() + 1 << "\n" << real(t0);
    for (size_t i = 0; i < steps.size(); ++i) d << (i % 8 == 7 ? "\n" : " ") << real(steps[i]);
    d << '\n' << options;
    return d.str();
}

// The adiabatic test from 20 (CM = 1): QMAX 35, 55 reached at t = 60.
const std::string kQab = "QAB\n4 0. 20. 20. 10. 40. 20.\n30. 50. 20. 60. 55. 20.\n0. 0. 1. 1. 0.\n";
// The isothermal test giving the same table (heat 0, 20, 30, 35 at t = 0,
// 10, 30, 60), with activation term xk.
std::string iso(const std::string &xk) { return "ISO\n4\n0. 0.\n10. 20.\n30. 30.\n60. 35.\n20. 1. " + xk + "\n"; }

// The dataset of a stored instant, node by node.
std::vector<float> dataset(const Rsv4File &f, int set, const std::string &title) {
    for (const Rsv4Set &s : f.sets)
        if (s.type() == "TimeStep" && s.number() == set) {
            const Rsv4Block *b = s.find("NodesByGroup", 0, title);
            if (b != nullptr) return b->values;
        }
    return {};
}

// The records of a sequential unformatted file (each framed by its length).
std::vector<std::string> records(const std::string &bytes) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at + 8 <= bytes.size()) {
        const auto b = [&](size_t i) { return uint32_t(static_cast<unsigned char>(bytes[i])); };
        const uint32_t n = b(at) << 24 | b(at + 1) << 16 | b(at + 2) << 8 | b(at + 3);
        if (at + 8 + n > bytes.size()) break;
        out.push_back(bytes.substr(at + 4, n));
        at += 8 + n;
    }
    return out;
}

float real4(const std::string &r, size_t i) {
    uint32_t u = 0;
    for (size_t k = 0; k < 4; ++k) u = u << 8 | static_cast<unsigned char>(r[4 * i + k]);
    float f = 0.0f;
    std::memcpy(&f, &u, 4);
    return f;
}

// A square of 2 x 2 DBQ4 cells, insulated, from 20.
RectangleMesh square() { return RectangleMesh(0.0, 1.0, 2, 0.0, 1.0, 2, false); }

// Adiabatic, XK = 0: every node follows the adiabatic curve of the test.
TEST(DevoSteps, InsulatedBlockFollowsTheAdiabaticCurve) {
    const RectangleMesh m = square();
    const Study study = run_voran("EXEC\n" + model(m, {}) + "GEFI\n1 0\n" +
                                  devo(50, "1.E-6", std::vector<double>(17, 4.0), "INI\n1\n20.\n" + kQab) + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    const std::vector<std::pair<int, double>> expected = {{1, 28.0}, {2, 36.0},       {3, 41.0}, {7, 49.0},
                                                          {8, 50.0 + 1.0 / 3.0}, {15, 55.0}, {17, 55.0}};
    for (const auto &[set, value] : expected) {
        const std::vector<float> t = dataset(f, set, "Temperature");
        const std::vector<float> h = dataset(f, set, "Hydration degree");
        ASSERT_GE(t.size(), m.nodes.size()) << set;
        ASSERT_GE(h.size(), m.nodes.size()) << set;
        for (size_t n = 0; n < m.nodes.size(); ++n) {
            EXPECT_NEAR(t[n], value, 1e-5 * value) << set;
            EXPECT_NEAR(h[n], (value - 20.0) / 35.0, 1e-6) << set;
        }
    }
    keep_on_failure(study);
}


// The final state of option STK: NDLT temperatures, then NDLT heats.
std::vector<std::vector<double>> final_state(const Study &study, const std::string &name) {
    std::vector<std::vector<double>> out;
    for (const std::string &r : records(study.read(name))) out.push_back(reals_of(r));
    return out;
}

// Adiabatic, XK = 0, read back from the 8-byte STK file at t = 68.
TEST(DevoSteps, InsulatedBlockEndsAtTheAdiabaticTemperature) {
    const RectangleMesh m = square();
    const Study study = run_voran("EXEC\n" + model(m, {}) +
                                  devo(50, "1.E-6", std::vector<double>(17, 4.0),
                                       "INI\n1\n20.\n" + kQab + "STK\nfinal.stk\n") + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto state = final_state(study, "final.stk");
    ASSERT_EQ(state.size(), 2u);
    ASSERT_EQ(state[0].size(), m.nodes.size());
    ASSERT_EQ(state[1].size(), m.nodes.size());
    for (size_t n = 0; n < m.nodes.size(); ++n) {
        EXPECT_NEAR(state[0][n], 55.0, 1e-9);
        EXPECT_NEAR(state[1][n], 35.0, 1e-9);
    }
    keep_on_failure(study);
}

// Adiabatic, XK = 4000, CM = capacity = 2: the temperature rise is the
// heat released over the capacity, and the run reproduces the test it was
// fitted on.
TEST(DevoSteps, InsulatedBlockReproducesItsAdiabaticTest) {
    const RectangleMesh m = square();
    const std::vector<double> times = {0, 6, 12, 18, 24, 36, 48, 72, 96, 168};
    const std::vector<double> temps = {20, 22, 30, 40, 46, 52, 55, 58, 59.5, 61};
    std::ostringstream law;
    law << "QAB\n" << times.size();
    for (size_t i = 0; i < times.size(); ++i) law << ' ' << real(times[i]) << ' ' << real(temps[i]) << " 20.";
    law << "\n0. 0. 1. 2. 4000.\n";
    const Study study = run_voran("EXEC\n" + mesh_records(m.coordinates(), 2, m.elements(), {"1 1 1. 1. 0. 2."}) +
                                  devo(50, "1.E-6", std::vector<double>(336, 0.5), "INI\n1\n20.\n" + law.str()) +
                                  "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    const size_t at = listing.find("Total heat released");
    ASSERT_NE(at, std::string::npos);
    const std::string line = listing.substr(at, listing.find('\n', at) - at);
    const double qmax = std::stod(line.substr(line.rfind(' ', line.find_last_not_of(' ')) + 1));
    EXPECT_NEAR(qmax, 82.0, 1e-3);
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    for (int set = 0; set <= 336; ++set) {
        const std::vector<float> t = dataset(f, set, "Temperature");
        const std::vector<float> h = dataset(f, set, "Hydration degree");
        ASSERT_GE(t.size(), m.nodes.size()) << set;
        ASSERT_GE(h.size(), m.nodes.size()) << set;
        for (size_t n = 0; n < m.nodes.size(); ++n) EXPECT_NEAR(t[n] - 20.0, h[n] * qmax / 2.0, 1e-6 * t[n]) << set;
    }
    for (size_t i = 1; i < times.size(); ++i) {
        const std::vector<float> t = dataset(f, int(times[i] / 0.5), "Temperature");
        for (size_t n = 0; n < m.nodes.size(); ++n) EXPECT_NEAR(t[n], temps[i], 0.4) << times[i];
    }
    const std::vector<float> last = dataset(f, 336, "Temperature");
    for (size_t n = 0; n < m.nodes.size(); ++n) EXPECT_NEAR(last[n], 61.0, 0.01);
    keep_on_failure(study);
}

// Without a heat law, a bar held at 0 and 100 at its ends settles on the
// steady linear profile; every sub-step takes one solution.
TEST(DevoSteps, BarWithFixedEndsSettlesOnTheLinearProfile) {
    const RectangleMesh m = strip(1.0, 10);
    const Study study = run_voran("EXEC\n" + model(m, {{{face(m, 0.0), 0.0}, {face(m, 1.0), 100.0}}}) +
                                  devo(0, "1.E-6", std::vector<double>(8, 10.0), "INI\n1\n0.\nSTK\nend.stk\n") +
                                  "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto state = final_state(study, "end.stk");
    ASSERT_EQ(state.size(), 2u);
    ASSERT_EQ(state[0].size(), m.nodes.size());
    for (size_t n = 0; n < m.nodes.size(); ++n) {
        EXPECT_NEAR(state[0][n], 100.0 * m.nodes[n].x, 1e-5) << n;
        // No heat law: the hydration degree is 1 everywhere.
        EXPECT_EQ(state[1][n], 1.0);
    }
    keep_on_failure(study);
}

// Every node held at 20 under the isothermal law: the test's own heat
// released at 4, 10, 30 and 60.
TEST(DevoSteps, HeldNodesFollowTheIsothermalTest) {
    const RectangleMesh m = strip(1.0, 2);
    std::vector<int> all;
    for (size_t n = 1; n <= m.nodes.size(); ++n) all.push_back(int(n));
    const Study study = run_voran("EXEC\n" + model(m, {{{all, 20.0}}}) +
                                  devo(50, "1.E-6", std::vector<double>(30, 2.0), iso("0.")) + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    for (const auto &[set, degree] : std::vector<std::pair<int, double>>{
             {2, 8.0 / 35.0}, {5, 20.0 / 35.0}, {15, 30.0 / 35.0}, {30, 1.0}}) {
        const std::vector<float> h = dataset(f, set, "Hydration degree");
        ASSERT_GE(h.size(), m.nodes.size()) << set;
        for (size_t n = 0; n < m.nodes.size(); ++n) EXPECT_NEAR(h[n], degree, 1e-7) << set;
    }
    keep_on_failure(study);
}

// Faces held at 20 and at 40 with XK = 4000: while both stay in the first
// interval their degrees keep the ratio of the Arrhenius factors.
TEST(DevoSteps, HeldFacesHydrateInTheRatioOfTheirArrheniusFactors) {
    const RectangleMesh m = strip(1.0, 1);
    const Study study = run_voran("EXEC\n" + model(m, {{{face(m, 0.0), 20.0}, {face(m, 1.0), 40.0}}}) +
                                  devo(50, "1.E-6", {2.0, 2.0}, iso("4000.")) + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    const double ratio = std::exp(4000.0 * (1.0 / 293.0 - 1.0 / 313.0));
    EXPECT_NEAR(ratio, 2.392465, 1e-6);
    for (int set : {1, 2}) {
        const std::vector<float> h = dataset(f, set, "Hydration degree");
        ASSERT_GE(h.size(), m.nodes.size());
        const double cold = h[size_t(node_at(m, 0.0) - 1)], warm = h[size_t(node_at(m, 1.0) - 1)];
        EXPECT_GT(cold, 0.0);
        EXPECT_NEAR(warm / cold, ratio, 1e-6 * ratio) << set;
    }
    keep_on_failure(study);
}

// The wall: 20 cells across a thickness of 1, faces held at 0, from 100,
// with a constant source of 200 (ISO law of one interval, XK = 0).
const std::string kWallLaw = "ISO\n2\n0. 0.\n1000. 200000.\n20. 1. 0.\n";
std::string wall(int niter, const std::string &tol, int steps, const std::string &options = "") {
    const RectangleMesh m = strip(1.0, 20);
    return "EXEC\n" + model(m, {{{face(m, 0.0), 0.0}, {face(m, 1.0), 0.0}}}) +
           devo(niter, tol, std::vector<double>(size_t(steps), 0.002), "INI\n1\n100.\n" + kWallLaw + options) +
           "STOP\n";
}

TEST(DevoSteps, HeatedWallFollowsTheSeriesSolution) {
    const RectangleMesh m = strip(1.0, 20);
    const Study study = run_voran(wall(50, "1.E-6", 500));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    for (const Expected &e : std::vector<Expected>{{25, 0.5, 86.49}, {50, 0.5, 62.83}, {100, 0.5, 39.10},
                                                   {500, 0.5, 25.00}, {25, 0.25, 62.92}, {50, 0.25, 45.51},
                                                   {100, 0.25, 28.72}, {500, 0.25, 18.75}}) {
        const std::vector<float> t = dataset(f, e.step, "Temperature");
        ASSERT_GE(t.size(), m.nodes.size()) << e.step;
        EXPECT_NEAR(t[size_t(node_at(m, e.x) - 1)], e.value, 0.5) << e.step << " x " << e.x;
    }
    for (int set : {50, 500}) {
        const std::vector<float> h = dataset(f, set, "Hydration degree");
        ASSERT_GE(h.size(), m.nodes.size());
        for (size_t n = 0; n < m.nodes.size(); ++n) EXPECT_NEAR(h[n], set * 0.002 / 1000.0, 1e-9) << set;
    }
    keep_on_failure(study);
}

// The multifrontal solver gives the skyline's temperatures.
TEST(DevoSteps, MultifrontalSolverGivesTheSkylineTemperatures) {
    const Study skyline = run_voran(wall(50, "1.E-6", 50, "STK\nfinal.stk\n"));
    const Study mul = run_voran(wall(50, "1.E-6", 50, "STK\nfinal.stk\nMUL\n1 0\n"));
    ASSERT_EQ(skyline.exit_status, 0) << skyline.screen;
    ASSERT_EQ(mul.exit_status, 0) << mul.screen;
    EXPECT_NE(mul.read("etude_calc.list").find("MULTIFRONTAL"), std::string::npos);
    const auto a = final_state(skyline, "final.stk"), b = final_state(mul, "final.stk");
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    for (size_t r = 0; r < 2; ++r) {
        ASSERT_EQ(a[r].size(), b[r].size());
        for (size_t n = 0; n < a[r].size(); ++n) EXPECT_NEAR(b[r][n], a[r][n], 1e-8 * std::fabs(a[r][n]) + 1e-12);
    }
    keep_on_failure(skyline);
    keep_on_failure(mul);
}

// The skyline in blocks on its work files (a pool of 40 words) gives the
// results of the matrix in memory, bit for bit.
TEST(DevoSteps, SkylineInBlocksGivesTheResultsInMemory) {
    const std::string data = wall(50, "1.E-6", 20, "STK\nfinal.stk\n");
    const Study memory = run_voran(data);
    const Study blocks = run_voran_with(data, {{"DEDIVA", "40 20000\n"}});
    ASSERT_EQ(memory.exit_status, 0) << memory.screen;
    ASSERT_EQ(blocks.exit_status, 0) << blocks.screen;
    EXPECT_NE(blocks.read("etude_calc.list").find("BLOCK STORAGE"), std::string::npos);
    EXPECT_EQ(blocks.read("etude_calc.rsv4"), memory.read("etude_calc.rsv4"));
    EXPECT_EQ(blocks.read("final.stk"), memory.read("final.stk"));
    keep_on_failure(memory);
    keep_on_failure(blocks);
}

// Without iterations and with a tolerance no first solution meets, every
// sub-step is halved down to the bound: status 200, instant 0 stored.
TEST(DevoSteps, HalvingStopsAtItsBound) {
    const Study study = run_voran(wall(0, "1.E-12", 5));
    EXPECT_EQ(study.exit_status, 2) << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), "  200\n");
    EXPECT_NE(study.screen.find("DEVO: step 1, time"), std::string::npos) << study.screen;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(dataset(f, 0, "Temperature").size() >= 42, true);
    EXPECT_TRUE(dataset(f, 1, "Temperature").empty());
    keep_on_failure(study);
}

// The sequential results file: 13 records per stored instant after the
// storage table; the Gmsh file: the hydration degree of every instant.
TEST(DevoSteps, ResultsFilesHoldEveryStoredInstant) {
    const RectangleMesh m = square();
    const Study study = run_voran("EXEC\nEXPO\n1\n" + model(m, {}) + "GEFI\n1 0\n" +
                                  devo(50, "1.E-6", {4.0, 4.0, 4.0}, "INI\n1\n20.\n" + kQab + "SRE\n1 0 1 1\n1\n") +
                                  "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<std::string> r = records(study.read("etude_calc.resu"));
    const auto label = [](const std::string &name) { return std::string("REAL*4    ") + name + std::string(30 - name.size(), ' '); };
    size_t first = 0;
    while (first < r.size() && r[first] != label("TEMPE")) ++first;
    ASSERT_GT(first, 0u);
    ASSERT_EQ(r.size() - (first - 1), 3u * 13u);
    const size_t nn = m.nodes.size();
    const std::vector<double> temperatures = {20.0, 36.0, 41.0};
    for (size_t i = 0; i < 3; ++i) {
        const size_t at = first - 1 + 13 * i;
        EXPECT_EQ(r[at].size(), 4u);
        EXPECT_EQ(r[at + 1], label("TEMPE"));
        EXPECT_EQ(r[at + 4], label("D_AV_REAC"));
        EXPECT_EQ(r[at + 7], label("GRAD"));
        EXPECT_EQ(r[at + 10], label("VITS"));
        ASSERT_EQ(r[at + 3].size(), 4 * nn);
        ASSERT_EQ(r[at + 6].size(), 4 * nn);
        for (size_t n = 0; n < nn; ++n) {
            EXPECT_NEAR(real4(r[at + 3], n), temperatures[i], 1e-4) << i;
            EXPECT_NEAR(real4(r[at + 6], n), (temperatures[i] - 20.0) / 35.0, 1e-6) << i;
        }
    }
    const std::string msh = study.read("etude_calc.msh");
    for (int set : {0, 1, 2}) EXPECT_EQ(count(msh, "\"(" + std::to_string(set) + ")_DH\""), 1) << set << msh.substr(0, 400);
    keep_on_failure(study);
}

// The wall's faces released at t = 0.1 at an unchanged step length: the
// matrix loses the faces' penalties there, as two runs chained through STK
// and INI 3 with the release at the junction.
TEST(DevoSteps, ReleasedFacesEqualTwoChainedRuns) {
    std::string kcond, vcond;
    for (int j = 1; j <= 101; ++j) {
        kcond += j <= 51 ? "1 " : "0 ";
        vcond += "1. ";
    }
    const Study whole_run = run_voran(wall(50, "1.E-9", 100, "LIM\n" + kcond + "\n" + vcond + "\nSTK\nend.stk\n"));
    ASSERT_EQ(whole_run.exit_status, 0) << whole_run.screen;
    const Study first = run_voran(wall(50, "1.E-9", 50, "STK\nhalf.stk\n"));
    ASSERT_EQ(first.exit_status, 0) << first.screen;
    std::string off, ones;
    for (int j = 1; j <= 51; ++j) {
        off += "0 ";
        ones += "1. ";
    }
    const Study second = run_voran_with(
        wall(50, "1.E-9", 50, "LIM\n" + off + "\n" + ones + "\nINI\n3\nhalf.stk\nSTK\nend.stk\n"),
        {{"half.stk", first.read("half.stk")}});
    ASSERT_EQ(second.exit_status, 0) << second.screen;
    const auto a = final_state(whole_run, "end.stk"), b = final_state(second, "end.stk");
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    const RectangleMesh m = strip(1.0, 20);
    // Released, the faces warm up.
    EXPECT_GT(a[0][size_t(node_at(m, 0.0) - 1)], 1.0);
    for (size_t r = 0; r < 2; ++r) {
        ASSERT_EQ(a[r].size(), b[r].size());
        for (size_t n = 0; n < a[r].size(); ++n) EXPECT_NEAR(a[r][n], b[r][n], 1e-10) << r << ' ' << n;
    }
    keep_on_failure(whole_run);
    keep_on_failure(first);
    keep_on_failure(second);
}

// The wall to t = 0.2 stopped at t = 0.1 (STK) and taken up from T0 = 0.1
// with the state stored (INI 3): the second module finds the faces held
// at 0 as the first did (in one data file, without a COND of its own) and
// goes on as the module that never stopped, every step stored, in one data
// file as in two runs.
TEST(DevoSteps, TheRestartedModuleIsTheTailOfTheWholeOne) {
    const RectangleMesh m = strip(1.0, 20);
    const std::string start = "INI\n1\n100.\n" + kWallLaw;
    StoppedRun c;
    c.model = "EXEC\n" + model(m, {{{face(m, 0.0), 0.0}, {face(m, 1.0), 0.0}}}) + "IMPR\n2 2\n";
    c.whole = devo(50, "1.E-9", std::vector<double>(100, 0.002), start);
    c.first = devo(50, "1.E-9", std::vector<double>(50, 0.002), start + "STK\nhalf.stk\n");
    c.second = devo(50, "1.E-9", std::vector<double>(50, 0.002), "INI\n3\nhalf.stk\n" + kWallLaw, 2, 0.1);
    c.file = "half.stk";
    const RestartRuns r = run_stopped_and_restarted(c);
    // The second module's initial state, at t = 0.1, and its fifty steps.
    // The text of a step ends with the iterations of the next: the first
    // part's last step has none, the second's initial state the penalty
    // of its first matrix before them, which are compared apart.
    expect_restarted_as_whole(r, "T I M E   S T E P", 51, {{}, {}, 1});
    const auto iterations = [](const Study &s, size_t step) {
        const std::vector<std::string> steps = listing_steps(s.read("etude_calc.list"), "T I M E   S T E P");
        std::string lines;
        std::istringstream in(step < steps.size() ? steps[step] : "");
        for (std::string l; std::getline(in, l);)
            if (l.find("Iteration number") != std::string::npos) lines += l + "\n";
        return lines;
    };
    EXPECT_NE(iterations(r.whole, 50), "");
    EXPECT_EQ(iterations(r.second, 0), iterations(r.whole, 50));
    keep_on_failure(r);
}

} // namespace
} // namespace voran::whole
