// Module VIZU on strips of DBQ4 elements against known answers: the steady
// start of a conductivity k = 1 + T between faces at 0 and 1 (T = -1 +
// sqrt(1 + 3x/L)); a semi-infinite body raised to 100 (T = 100 erfc(x / 2
// sqrt(t))); a Robin face (exchange elements under ENL); methods N and P
// agreeing on a non-linear run; the halvings bounded by NDIV and the steady
// ramp's bound; two VIZU modules each with its own data; the mass-loss file
// and the mass balance of every step; the sparse solvers against the
// skyline.
#include "diffusion_data.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// k = K0 (1 + T), capacity 1 (law -3); k = 1, capacity 1 (law 1).
const std::string kLawMinus3 = "-3 1 4 1. 1. 0. 1.";
const std::string kLinear = "1 1 1. 1. 0. 1.";

RectangleMesh strip(double length, int n) { return RectangleMesh(0.0, length, n, 0.0, 0.05, 1, false); }

std::vector<int> face(const RectangleMesh &m, double x) {
    return m.nodes_where([x](const Node &p) { return std::fabs(p.x - x) < 1e-12; });
}

std::vector<MeshElement> cells(const RectangleMesh &m) {
    std::vector<MeshElement> out;
    for (size_t c = 0; c < m.cells.size(); ++c) out.push_back({m.cells[c], m.type, 1});
    return out;
}

std::string model(const RectangleMesh &m, const std::string &law, const Prescribed &prescribed) {
    std::vector<std::array<double, 3>> xyz;
    for (const Node &n : m.nodes) xyz.push_back({n.x, n.y, 0.0});
    return model_records(xyz, 2, cells(m), {law}, prescribed);
}

// A VIZU module: MEXE, the method, NITER and TOL, NFLU, NPAS1 = steps + 1,
// T0 = 0 and the step lengths, then the option blocks.
std::string vizu(char method, int niter, double tol, int nflu, const std::vector<double> &steps,
                 const std::string &options, int mexe = 0) {
    std::ostringstream d;
    d << "VIZU\n" << mexe << '\n' << method << '\n' << niter << ' ' << real(tol) << '\n' << nflu << '\n'
      << steps.size() + 1 << "\n0.";
    for (double dt : steps) d << ' ' << real(dt);
    d << '\n' << options;
    return d.str();
}

// The nodal values of the STK file of a run.
std::vector<double> final_state(const Study &s, const std::string &name) {
    const auto records = records_of(s.read(name));
    return records.empty() ? std::vector<double>{} : reals_of(records[0]);
}

double value_at(const RectangleMesh &m, const std::vector<double> &t, double x) {
    for (size_t k = 0; k < m.nodes.size(); ++k)
        if (std::fabs(m.nodes[k].x - x) < 1e-9 && m.nodes[k].y == 0.0) return t.at(k);
    ADD_FAILURE() << "no node at " << x;
    return 0.0;
}

const RectangleMesh kBar = strip(1.0, 8);

std::string bar_model(const std::string &law) { return model(kBar, law, {{face(kBar, 0.0), 0.0}, {face(kBar, 1.0), 1.0}}); }

TEST(VizuRun, SteadyStartOfAConductivityGrowingWithTheUnknown) {
    for (char method : {'N', 'P'}) {
        const Study s = run_voran("EXEC\n" + bar_model(kLawMinus3) +
                                  vizu(method, 50, 1e-9, 0, {}, "INI\n1\n1\n0.\nSTK\nsteady.stk\n") + "STOP\n");
        ASSERT_EQ(s.exit_status, 0) << method << s.screen;
        const std::vector<double> t = final_state(s, "steady.stk");
        ASSERT_EQ(t.size(), kBar.nodes.size());
        for (double x : {0.25, 0.5, 0.75})
            EXPECT_NEAR(value_at(kBar, t, x), -1.0 + std::sqrt(1.0 + 3.0 * x), 1e-6) << method << " x " << x;
        keep_on_failure(s);
    }
}

// The nodal values stored at time point `step` (one group, in node order).
std::vector<float> stored_values(const Study &s, int step) {
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    for (const Rsv4Set &set : f.sets)
        if (set.type() == "TimeStep" && set.number() == step) {
            const Rsv4Block *b = set.find("NodesByGroup", 1);
            if (b != nullptr) return b->values;
        }
    return {};
}

struct Expected {
    int step;
    double x, value;
};

void check_stored(const Study &s, const RectangleMesh &m, const std::vector<Expected> &expected, double tolerance) {
    for (const Expected &e : expected) {
        const std::vector<float> v = stored_values(s, e.step);
        ASSERT_GE(v.size(), m.nodes.size()) << "step " << e.step;
        const std::vector<double> t(v.begin(), v.begin() + static_cast<long>(m.nodes.size()));
        EXPECT_NEAR(value_at(m, t, e.x), e.value, tolerance) << "step " << e.step << " x " << e.x;
    }
}

TEST(VizuRun, SemiInfiniteBodyFollowsTheErrorFunction) {
    const RectangleMesh m = strip(10.0, 100);
    const Study s = run_voran("EXEC\n" + model(m, kLinear, {{face(m, 0.0), 100.0}}) +
                              vizu('P', 5, 1e-6, 0, std::vector<double>(100, 0.01), "") + "STOP\n");
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    // T = 100 erfc(x / (2 sqrt(t))).
    check_stored(s, m, {{25, 0.5, 47.95}, {25, 1.0, 15.73}, {100, 0.5, 72.37}, {100, 1.0, 47.95}, {100, 2.0, 15.73}},
                 1.0);
    keep_on_failure(s);
}

// A face x = 0 exchanging with an outside at 100 (h = 2 through a constant
// exchange table, or the constant coefficient of law 1, whose flux the
// exchange function gives as well): T = 100 [erfc(x / 2 sqrt(t)) -
// exp(h x + h^2 t) erfc(x / 2 sqrt(t) + h sqrt(t))].
class VizuRobinFace : public ::testing::TestWithParam<const char *> {};

TEST_P(VizuRobinFace, UnderAnExchangeFunction) {
    const RectangleMesh m = strip(6.0, 60);
    std::vector<std::array<double, 3>> xyz;
    for (const Node &n : m.nodes) xyz.push_back({n.x, n.y, 0.0});
    std::vector<MeshElement> elements = cells(m);
    elements.push_back({face(m, 0.0), "EB2", 2});
    const std::string data = "EXEC\n" + mesh_records(xyz, 2, elements, {kLinear, GetParam()}) +
                             vizu('N', 10, 1e-6, 1, std::vector<double>(100, 0.01),
                                  "ENL\n2 " + [] {
                                      std::string v;
                                      for (int j = 0; j <= 100; ++j) v += "100. ";
                                      return v;
                                  }() + "\n") +
                             "STOP\n";
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    check_stored(s, m, {{25, 0.0, 57.24}, {100, 0.0, 74.46}, {25, 0.5, 22.90}, {100, 0.5, 50.66}}, 1.0);
    EXPECT_EQ(s.read("etude_calc.list").find("no exchange flux"), std::string::npos);
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(VizuRun, VizuRobinFace,
                         ::testing::Values("3 1 2. 2 -1.E3 1. 1.E3 1.", "1 1 2."),
                         [](const auto &info) { return info.index == 0 ? "ConstantTable" : "ConstantCoefficient"; });

// A function of ENL on a group that holds no exchange element whose law
// gives a flux (the diffusion group itself): the listing and the screen
// say so, and the run goes on.
TEST(VizuRun, ExchangeFunctionOfAGroupWithoutFluxIsReported) {
    const Study s = run_voran("EXEC\n" + bar_model(kLinear) +
                              vizu('P', 5, 1e-6, 1, {0.01}, "ENL\n1 0. 0.\n") + "STOP\n");
    EXPECT_EQ(s.exit_status, 0) << s.screen;
    const std::string warning =
        "WARNING: ENL, no exchange flux: the group holds no exchange element (EB, ET) of law 1, 2, 3, -3 or -4; group 1";
    EXPECT_NE(s.screen.find(warning), std::string::npos) << s.screen;
    EXPECT_NE(s.read("etude_calc.list").find(warning), std::string::npos);
    keep_on_failure(s);
}

// Ten steps of law -3 from T = 0 between faces at 0 and 1.
std::vector<double> transient_run(char method, const std::string &solver) {
    const Study s = run_voran("EXEC\n" + bar_model(kLawMinus3) +
                              vizu(method, 30, 1e-8, 0, std::vector<double>(10, 0.01), "STK\nend.stk\n" + solver) +
                              "STOP\n");
    EXPECT_EQ(s.exit_status, 0) << method << solver << s.screen;
    std::vector<double> t = final_state(s, "end.stk");
    EXPECT_EQ(t.size(), kBar.nodes.size()) << method << solver;
    keep_on_failure(s);
    return t;
}

TEST(VizuRun, NewtonAndFixedPointAgree) {
    const std::vector<double> n = transient_run('N', ""), p = transient_run('P', "");
    ASSERT_EQ(n.size(), kBar.nodes.size());
    ASSERT_EQ(p.size(), n.size());
    for (size_t k = 0; k < n.size(); ++k) EXPECT_NEAR(n[k], p[k], 1e-5) << k;
    // Not the steady state yet, nor the start.
    EXPECT_GT(value_at(kBar, n, 0.5), 0.05);
    EXPECT_LT(value_at(kBar, n, 0.5), 0.5);
}

TEST(VizuRun, SparseSolversGiveTheSkylineTemperatures) {
    for (char method : {'N', 'P'}) {
        const std::vector<double> skyline = transient_run(method, "");
        ASSERT_EQ(skyline.size(), kBar.nodes.size());
        for (const std::string solver : {"MUL\n1 0\n", "PAR\n"}) {
            const std::vector<double> t = transient_run(method, solver);
            ASSERT_EQ(t.size(), skyline.size()) << solver;
            for (size_t k = 0; k < t.size(); ++k)
                EXPECT_NEAR(t[k], skyline[k], 1e-8 * std::max(1.0, std::fabs(skyline[k]))) << method << solver << k;
        }
    }
}

// A data file that ends on VIZU's MUL line (no record after it, no STOP):
// the multifrontal solver with its defaults, the skyline's temperatures.
TEST(VizuRun, MulLineThatEndsTheDataFile) {
    const std::vector<double> skyline = transient_run('P', "");
    const Study s = run_voran("EXEC\n" + bar_model(kLawMinus3) +
                              vizu('P', 30, 1e-8, 0, std::vector<double>(10, 0.01), "STK\nend.stk\nMUL\n"));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<double> t = final_state(s, "end.stk");
    ASSERT_EQ(t.size(), skyline.size());
    for (size_t k = 0; k < t.size(); ++k) EXPECT_NEAR(t[k], skyline[k], 1e-8 * std::max(1.0, std::fabs(skyline[k]))) << k;
    EXPECT_NE(s.read("etude_calc.list").find("MULTIFRONTAL"), std::string::npos);
    keep_on_failure(s);
}

// Passes that cannot converge: each sub-step is halved until NDIV halvings
// are spent; the steady ramp is bounded in the same way.
TEST(VizuRun, HalvingsStopAtTheirBound) {
    struct Case {
        const char *name, *options, *title;
    };
    for (const Case &c : {Case{"steps", "DIV\n3\n", "NO CONVERGENCE : time step is divided by 2"},
                          Case{"ramp", "DIV\n3\nINI\n1\n1\n0.\n", "NO CONVERGENCE : step is divided by 2"}}) {
        const Study s = run_voran("EXEC\n" + bar_model(kLawMinus3) +
                                  vizu('P', 1, 1e-30, 0, std::vector<double>(2, 0.01), c.options) + "STOP\n");
        EXPECT_NE(s.exit_status, 0) << c.name;
        EXPECT_EQ(count(s.read("etude_calc.list"), c.title), 4) << c.name;
        keep_on_failure(s);
    }
}

// Two modules of one data file, each with its own NPAS1 and INI.
TEST(VizuRun, EachModuleReadsItsOwnData) {
    const Study s = run_voran("EXEC\n" + model(kBar, kLinear, {}) +
                              vizu('P', 5, 1e-8, 0, {0.1, 0.1}, "INI\n0\n1\n10.\nSTK\na.stk\n") +
                              vizu('N', 5, 1e-8, 0, {0.1}, "INI\n0\n1\n20.\nSTK\nb.stk\n") + "STOP\n");
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    for (const auto &[name, value] : {std::pair<std::string, double>{"a.stk", 10.0}, {"b.stk", 20.0}}) {
        const std::vector<double> t = final_state(s, name);
        ASSERT_EQ(t.size(), kBar.nodes.size()) << name;
        for (double v : t) EXPECT_NEAR(v, value, 1e-9) << name;
    }
    const std::string listing = s.read("etude_calc.list");
    EXPECT_EQ(count(listing, "Generalised Mass Balance"), 3);
    keep_on_failure(s);
}

// PPM: the line (0, 0), then the mass loss of every step; the generalised
// mass C u of a uniform state at 10 (capacity 1, area 0.05) is 0.5.
TEST(VizuRun, MassLossFileHoldsOneLinePerStep) {
    const Study s = run_voran("EXEC\n" + model(kBar, kLinear, {}) +
                              vizu('P', 5, 1e-8, 0, {0.1, 0.1, 0.1}, "INI\n0\n1\n10.\nPPM\n10. 1.\nloss.ppm\n") +
                              "STOP\n");
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    std::istringstream lines(s.read("loss.ppm"));
    std::vector<std::pair<double, double>> rows;
    for (double t = 0, loss = 0; lines >> t >> loss;) rows.emplace_back(t, loss);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], std::make_pair(0.0, 0.0));
    for (size_t k = 1; k < rows.size(); ++k) {
        EXPECT_NEAR(rows[k].first, 0.1 * double(k), 1e-9);
        EXPECT_NEAR(rows[k].second, 0.0, 1e-9);
    }
    const std::string listing = s.read("etude_calc.list");
    EXPECT_EQ(count(listing, "Generalised Mass Balance"), 3);
    EXPECT_NE(listing.find("Generalised Mass Balance ............................ =     0.50000"), std::string::npos);
    keep_on_failure(s);
}

// The mass loss 100 (VUM0 - G / (G0 / VUM0)) / ROB is relative to the mass
// G0 of the first step: from a zero state (G0 = 0) it is not defined, and
// the file keeps its first line only, the listing saying why.
TEST(VizuRun, MassLossFromAZeroMassWritesNoUndefinedLine) {
    const Study s = run_voran("EXEC\n" + model(kBar, kLinear, {}) +
                              vizu('P', 5, 1e-8, 0, {0.1, 0.1}, "PPM\n10. 1.\nloss.ppm\n") + "STOP\n");
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string text = s.read("loss.ppm");
    EXPECT_EQ(text.find("Inf"), std::string::npos) << text;
    EXPECT_EQ(text.find("NaN"), std::string::npos) << text;
    std::istringstream lines(text);
    std::vector<std::pair<double, double>> rows;
    for (double t = 0, loss = 0; lines >> t >> loss;) rows.emplace_back(t, loss);
    ASSERT_EQ(rows.size(), 1u) << text;
    EXPECT_EQ(rows[0], std::make_pair(0.0, 0.0));
    EXPECT_NE(s.read("etude_calc.list").find("mass of the first step is 0"), std::string::npos);
    keep_on_failure(s);
}

// CTH fills the third segment of the value blocks: blocks of NNEL values
// (NFLU = 0, method N) are refused.
TEST(VizuRun, TemperaturesRefusedWithShortValueBlocks) {
    const Study s = run_voran("EXEC\n" + bar_model(kLinear) +
                              vizu('N', 5, 1e-8, 0, {0.1}, "CTH\n1\nother.rsv4\n") + "STOP\n");
    EXPECT_NE(s.exit_status, 0);
    EXPECT_NE(s.screen.find("option CTH needs element blocks of 3 x NNEL values"), std::string::npos) << s.screen;
    keep_on_failure(s);
}

// CTH: the temperatures theta = 293 x of an earlier steady run drive the
// conductivity of law -4, k = (theta + 273) / 293, so that the steady head
// between faces at 0 and 1 is u = ln((293 x + 273) / 273) / ln(566 / 273).
TEST(VizuRun, TemperaturesOfAnEarlierRunDriveTheConductivity) {
    const Study first = run_voran("EXEC\n" + model(kBar, kLinear, {{face(kBar, 0.0), 0.0}, {face(kBar, 1.0), 293.0}}) +
                                  vizu('P', 5, 1e-9, 0, {}, "INI\n1\n1\n0.\n") + "STOP\n");
    ASSERT_EQ(first.exit_status, 0) << first.screen;
    const std::string temperatures = first.read("etude_calc.rsv4");
    keep_on_failure(first);
    const Study s = run_voran_with("EXEC\n" + bar_model("-4 1 9 1. 1. 0. 1. 1. 0. 0. 1. 1.") +
                                       vizu('P', 30, 1e-9, 1, {}, "ENL\n1 0.\nCTH\n1\nearlier.rsv4\nINI\n1\n1\n0.\n"
                                                                  "STK\nsteady.stk\n") +
                                       "STOP\n",
                                   {{"earlier.rsv4", temperatures}});
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<double> t = final_state(s, "steady.stk");
    ASSERT_EQ(t.size(), kBar.nodes.size());
    for (double x : {0.25, 0.5, 0.75})
        EXPECT_NEAR(value_at(kBar, t, x), std::log((293.0 * x + 273.0) / 273.0) / std::log(566.0 / 273.0), 1e-2)
            << x;
    keep_on_failure(s);
}

// Law -3 at T = -5 has a negative conductivity and capacity: every Newton
// factorisation meets a negative pivot and restarts the step with half its
// length; those halvings count against NDIV, so the run stops.
TEST(VizuRun, NewtonPivotFallbackIsBoundedByNdiv) {
    const Study s = run_voran("EXEC\n" + model(kBar, kLawMinus3, {{face(kBar, 0.0), -5.0}, {face(kBar, 1.0), -5.0}}) +
                              vizu('N', 10, 1e-8, 0, {0.1}, "NPF\n0\nDIV\n2\nINI\n0\n1\n-5.\n") + "STOP\n");
    EXPECT_NE(s.exit_status, 0);
    const std::string listing = s.read("etude_calc.list");
    EXPECT_EQ(count(listing, "Pivot < 0 in NEWTON, changing to FIXED POINT"), 3) << s.screen;
    EXPECT_EQ(count(listing, "NO CONVERGENCE : time step is divided by 2"), 3);
    keep_on_failure(s);
}

// The data that stop the run, each with its message; a method letter in
// lower case is accepted.
TEST(VizuRun, RefusedDataStopWithTheirMessages) {
    struct Case {
        const char *name;
        std::string module;
        const char *message;
    };
    const std::vector<Case> cases = {
        {"method", vizu('X', 5, 1e-8, 0, {0.1}, ""), "Expected value for METHOD : P, N or C"},
        {"old transfer keyword", vizu('P', 5, 1e-8, 0, {0.1}, "TXO\n"), "par le mot-cle TXH"},
        {"INA without TXH", vizu('P', 5, 1e-8, 0, {0.1}, "INA\n1 1\n"), "INA keyword cannot be used"},
        {"INA without TXH names its groups", vizu('P', 5, 1e-8, 0, {0.1}, "INA\n2 1 1\n"),
         "INA names group(s) 1 1 but no transfer file is given (option TXH)"},
        {"M3", vizu('P', 5, 1e-8, 0, {0.1}, "INI\n0\n4\n"), "M2"},
        {"group of INI", vizu('P', 5, 1e-8, 0, {0.1}, "INI\n0\n2\n1 7 10.\n"), "KTRAV(I)"},
        {"NDIV", vizu('P', 5, 1e-8, 0, {0.1}, "DIV\n-1\n"), "NDIV"},
        {"step length", vizu('P', 5, 1e-8, 0, {0.0}, ""), "DT"},
        {"PPM reference value", vizu('P', 5, 1e-8, 0, {0.1}, "INI\n0\n1\n10.\nPPM\n0. 1.\nloss.ppm\n"), "VUM0"},
        {"INI reference value", vizu('P', 5, 1e-8, 0, {0.1}, "PPM\n10. 1.\nloss.ppm\nINI\n0\n1\n0.\n"), "VUM0"},
        {"PPM density", vizu('P', 5, 1e-8, 0, {0.1}, "INI\n0\n1\n10.\nPPM\n10. 0.\nloss.ppm\n"), "ROB"},
    };
    for (const Case &c : cases) {
        const Study s = run_voran("EXEC\n" + bar_model(kLinear) + c.module + "STOP\n");
        EXPECT_NE(s.exit_status, 0) << c.name;
        EXPECT_NE(s.screen.find(c.message), std::string::npos) << c.name << s.screen;
        keep_on_failure(s);
    }
    const Study lower = run_voran("EXEC\n" + bar_model(kLinear) + vizu('n', 5, 1e-8, 0, {0.1}, "") + "STOP\n");
    EXPECT_EQ(lower.exit_status, 0) << lower.screen;
    keep_on_failure(lower);
}

} // namespace
} // namespace voran::whole
