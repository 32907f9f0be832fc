// Module RARA against known answers: saturated transient seepage along a
// strip (h = 10 + erfc(x / (2 sqrt t))), the water volume growing by the
// water let in, steady infiltration above a water table (closed form of the
// Kr = 1 / (1 + 2 s) law), seepage surfaces, and the solver and restart
// paths giving the same heads.
#include "diffusion_data.hpp"
#include "record_bytes.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// Every "Generalised Mass Balance" value of the listing, in order.
std::vector<double> water_volumes(const std::string &listing) {
    static const std::regex line(R"(Generalised Mass Balance[ .]*= *(\S+))");
    std::vector<double> out;
    for (std::sregex_iterator it(listing.begin(), listing.end(), line), end; it != end; ++it)
        out.push_back(std::stod((*it)[1]));
    return out;
}

// The RARA module: MEXE 0, vertical y, the method letters, NITER 30 and
// TOL, the time table, then the options.
std::string rara(const std::string &method, int npas1, const std::string &times, const std::string &options,
                 double tol = 1e-8) {
    std::ostringstream d;
    d << "RARA\n0\n0. 1. 0.\n" << method << "\n30 " << real(tol) << "\n" << npas1 << "\n" << times << "\n" << options;
    return d.str();
}

// Model 4, K = kx = ky, theta_s 0.3, A, B, alpha = beta = 1, storage
// unsaturated su and saturated ss, h_r = 1.
std::string model4(double k, double a, double b, double su, double ss) {
    std::ostringstream d;
    d << "4 1 " << real(k) << ' ' << real(k) << " 0. 0.3 " << real(a) << ' ' << real(b) << " 1. 1. " << real(su)
      << ' ' << real(ss) << " 1.";
    return d.str();
}

// ---------------------------------------------------------------- strip

struct StripCase {
    const char *name;
    const char *method;
    double t;
    std::vector<std::pair<double, double>> expected; // x, h
};

class RaraStrip : public ::testing::TestWithParam<StripCase> {};

// K = 1, storage 1: h = 10 + erfc(x / (2 sqrt t)) under head 11 at x = 0.
TEST_P(RaraStrip, SaturatedHeadsFollowTheErrorFunction) {
    const StripCase &c = GetParam();
    const RectangleMesh m(0.0, 10.0, 100, 0.0, 0.1, 1, false);
    const auto left = m.nodes_where([](const Node &n) { return n.x == 0.0; });
    const int steps = int(std::lround(c.t / 0.01));
    const std::string data = "EXEC\n" + model_records(m.coordinates(), 2, m.elements(), {model4(1, 1, 1, 0, 1)},
                                                      {{left, 11.0}}) +
                             rara(c.method, steps + 1, "0. " + std::to_string(steps) + "*0.01",
                                  "INI\n0\n1\n10.\nSTK\nh.stk\n") +
                             "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> h = final_state_vector(study.read("h.stk"));
    ASSERT_EQ(h.size(), m.nodes.size());
    for (const auto &[x, expected] : c.expected) {
        for (size_t k = 0; k < m.nodes.size(); ++k)
            if (std::fabs(m.nodes[k].x - x) < 1e-9) {
                EXPECT_NEAR(h[k], expected, 0.01) << x;
            }
        EXPECT_NEAR(10.0 + std::erfc(x / (2 * std::sqrt(c.t))), expected, 1e-4);
    }
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(
    Rara, RaraStrip,
    ::testing::Values(StripCase{"FixedPointQuarter", "P H", 0.25, {{0.5, 10.4795}, {1.0, 10.1573}}},
                      StripCase{"NewtonQuarter", "N H", 0.25, {{0.5, 10.4795}, {1.0, 10.1573}}},
                      StripCase{"FixedPointOne", "P H", 1.0, {{0.5, 10.7237}, {1.0, 10.4795}, {2.0, 10.1573}}},
                      StripCase{"NewtonOne", "n\nh", 1.0, {{0.5, 10.7237}, {1.0, 10.4795}, {2.0, 10.1573}}}),
    [](const auto &info) { return std::string(info.param.name); });

// No prescribed head and an inflow Q = 1 at x = 0: the water held grows by
// Q t (storage 1, theta_s 0.3 + the pressure head in the saturated zone).
TEST(Rara, WaterVolumeGrowsByTheInflow) {
    const RectangleMesh m(0.0, 10.0, 100, 0.0, 0.1, 1, false);
    const auto left = m.nodes_where([](const Node &n) { return n.x == 0.0; });
    std::string loads = "CHAR\n1\nSOL\n0\n2\n2 " + std::to_string(left[0]) + " " + std::to_string(left[1]) +
                        "\n1\n0.5 0.5\n0\n";
    const std::string data = "EXEC\n" + mesh_records(m.coordinates(), 2, m.elements(), {model4(1, 1, 1, 0, 1)}) +
                             loads + rara("P H", 11, "0. 10*0.1", "INI\n0\n1\n10.\n") + "STOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> v = water_volumes(study.read("etude_calc.list"));
    ASSERT_EQ(v.size(), 11u) << study.read("etude_calc.list");
    // Area 1: 0.3 + mean pressure head (10 - 0.05) at the start.
    EXPECT_NEAR(v[0], 0.3 + 9.95, 1e-5 * 10.25);
    for (size_t k = 1; k < v.size(); ++k) EXPECT_NEAR(v[k] - v[0], 0.1 * double(k), 2e-5 * 10.0) << k;
    keep_on_failure(study);
}


// ---------------------------------------------------------------- column

// A column 0.1 wide, 100 cells high, head 0 at the base (y = 0).
struct Column {
    RectangleMesh m;
    std::vector<int> base, top;
    explicit Column(double height) : m(0.0, 0.1, 1, 0.0, height, 100, false) {
        base = m.nodes_where([](const Node &n) { return n.y == 0.0; });
        top = m.nodes_where([height](const Node &n) { return std::fabs(n.y - height) < 1e-12; });
    }
    std::string model(double base_head, const std::string &group, const std::string &loads) const {
        return "EXEC\n" + model_records(m.coordinates(), 2, m.elements(), {group}, {{base, base_head}}) + loads;
    }
    std::string top_inflow(double per_area) const {
        const double f = per_area * 0.1 / 2;
        return "CHAR\n1\nSOL\n0\n2\n2 " + std::to_string(top[0]) + " " + std::to_string(top[1]) + "\n1\n" + real(f) +
               " " + real(f) + "\n0\n";
    }
};

// Inflow q = K / 2 at the top of a column above a water table at y = 0, Kr
// = 1 / (1 + 2 s): the suction s(z) = (1 - e^-z) / 2, h = z - s.
double infiltration_head(double z) { return z - 0.5 * (1.0 - std::exp(-z)); }

struct SteadyCase {
    const char *name;
    const char *method;
    bool transient;
};

class RaraInfiltration : public ::testing::TestWithParam<SteadyCase> {};

TEST_P(RaraInfiltration, SteadyHeadsAboveAWaterTable) {
    const SteadyCase &c = GetParam();
    const Column col(5.0);
    const std::string options = c.transient ? "INI\n0\n1\n0.\nSTK\nh.stk\n" : "INI\n1\n1\n0.\nSTK\nh.stk\n";
    const std::string times = c.transient ? "0. 1.E3 1.E5 1.E7 1.E9" : "0.";
    const Study study = run_voran(col.model(0.0, model4(1e-5, 0.5, 1, 0, 0), col.top_inflow(0.5e-5)) +
                                  rara(c.method, c.transient ? 5 : 1, times, options, 1e-9) + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> h = final_state_vector(study.read("h.stk"));
    ASSERT_EQ(h.size(), col.m.nodes.size());
    for (size_t k = 0; k < h.size(); ++k) EXPECT_NEAR(h[k], infiltration_head(col.m.nodes[k].y), 1e-3) << k;
    for (const auto &[z, value] : {std::pair{1.0, 0.683940}, {2.0, 1.567668}, {5.0, 4.503369}})
        EXPECT_NEAR(infiltration_head(z), value, 1e-6);
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Rara, RaraInfiltration,
                         ::testing::Values(SteadyCase{"FixedPointSteadyStart", "P H", false},
                                           SteadyCase{"NewtonSteadyStart", "N H", false},
                                           SteadyCase{"FixedPointTransient", "P H", true},
                                           SteadyCase{"NewtonTransient", "N H", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A seepage surface on the top of a column 1 m high: with head 1.5 at the
// base the top is a seepage point and the heads fall linearly to 1.0; with
// 0.5 the top stays free and the water stands still.
TEST(Rara, SeepageSurfaceOnTheTopOfAColumn) {
    const Column col(1.0);
    for (const double base : {1.5, 0.5}) {
        const std::string sui = "SUI\n1 2\n" + std::to_string(col.top[0]) + " " + std::to_string(col.top[1]) + "\n";
        const Study study = run_voran(col.model(base, model4(1e-5, 0.5, 1, 0, 0), "") +
                                      rara("N H", 1, "0.", "INI\n1\n1\n0.\n" + sui + "STK\nh.stk\n", 1e-10) +
                                      "STOP\n");
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::vector<double> h = final_state_vector(study.read("h.stk"));
        ASSERT_EQ(h.size(), col.m.nodes.size());
        for (size_t k = 0; k < h.size(); ++k) {
            const double y = col.m.nodes[k].y;
            EXPECT_NEAR(h[k], base > 1.0 ? base - 0.5 * y : base, 1e-6) << base << " " << y;
        }
        keep_on_failure(study);
    }
}

// The transient infiltration of a short column from h = 0 (five steps).
std::string infiltration_run(const Column &col, const std::string &method, int npas1, const std::string &times,
                             const std::string &options) {
    return col.model(0.0, model4(1e-5, 0.5, 1, 0, 0), col.top_inflow(0.5e-5)) +
           rara(method, npas1, times, options, 1e-9);
}

// The multifrontal solver gives the skyline heads with either method, and
// ten steps give five steps, their STK file read back by INI mode 3, then
// five more.
TEST(Rara, SolverPathsAndRestartGiveTheSameHeads) {
    const Column col(2.0);
    const std::string times = "0. 10*1.E4";
    for (const char *method : {"P H", "N H"}) {
        const Study skyline = run_voran(infiltration_run(col, method, 11, times, "INI\n0\n1\n0.\nSTK\nh.stk\n") +
                                        "STOP\n");
        ASSERT_EQ(skyline.exit_status, 0) << skyline.screen;
        const std::vector<double> reference = final_state_vector(skyline.read("h.stk"));
        ASSERT_EQ(reference.size(), col.m.nodes.size());
        keep_on_failure(skyline);

        const Study sparse =
            run_voran(infiltration_run(col, method, 11, times, "INI\n0\n1\n0.\nMUL\n1 0\nSTK\nh.stk\n") + "STOP\n");
        ASSERT_EQ(sparse.exit_status, 0) << sparse.screen;
        const std::vector<double> h = final_state_vector(sparse.read("h.stk"));
        ASSERT_EQ(h.size(), reference.size());
        for (size_t k = 0; k < h.size(); ++k) EXPECT_NEAR(h[k], reference[k], 1e-7) << method << " " << k;
        keep_on_failure(sparse);

        // Two modules in one data file: five steps to a.stk, five more from it.
        const Study restart =
            run_voran(infiltration_run(col, method, 6, "0. 5*1.E4", "INI\n0\n1\n0.\nSTK\na.stk\n") +
                      rara(method, 6, "0. 5*1.E4", "INI\n0\n3\na.stk\nSTK\nb.stk\n", 1e-9) + "STOP\n");
        ASSERT_EQ(restart.exit_status, 0) << restart.screen;
        const std::vector<double> b = final_state_vector(restart.read("b.stk"));
        ASSERT_EQ(b.size(), reference.size());
        for (size_t k = 0; k < b.size(); ++k) EXPECT_NEAR(b[k], reference[k], 1e-7) << method << " " << k;
        keep_on_failure(restart);
    }
}

// Two modules, the second with its method letters on two lines, each read
// its own data; a "TEST" run prints the time table and the function tables
// and computes nothing; a LIMI module after RARA is not taken for option LIM.
TEST(Rara, RepeatedModulesTestRunAndTheNextModule) {
    const Column col(1.0);
    const std::string first = infiltration_run(col, "P H", 3, "0. 2*1.E4", "INI\n0\n1\n0.\nCFT\n1. 1. 1.\nLIM\n1 1 1\n1. 1. 1.\nSTK\na.stk\n");
    const std::string second = rara("N\nH", 2, "0. 1.E9", "INI\n0\n3\na.stk\nSTK\nb.stk\n", 1e-9);
    Study study = run_voran(first + second + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> b = final_state_vector(study.read("b.stk"));
    ASSERT_EQ(b.size(), col.m.nodes.size());
    for (size_t k = 0; k < b.size(); ++k) EXPECT_NEAR(b[k], infiltration_head(col.m.nodes[k].y), 1e-3) << k;
    keep_on_failure(study);

    // (An INI file of the first module is not there in a "TEST" run.)
    std::string test = first + rara("N\nH", 2, "0. 1.E9", "INI\n0\n1\n0.\n") + "STOP\n";
    test.replace(0, 4, "TEST");
    study = run_voran(test, {"etude", "calc", "T"});
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("T0,DT(I),I=1,NPAS"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Number of control FUNCTIONS of LOADING"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("Generalised Mass Balance"), std::string::npos);
    keep_on_failure(study);

    study = run_voran(first + "LIMI\nSTOP\n");
    EXPECT_NE(study.screen.find("calling module LIMI"), std::string::npos) << study.screen;
    EXPECT_EQ(final_state_vector(study.read("a.stk")).size(), col.m.nodes.size());
    keep_on_failure(study);
}

// The heads and the water contents of every stored instant: one "TimeStep"
// set each, and on the sequential results file the heads then "TEN_EAU";
// the model's own numbering is back after the module (the steady start of
// a DTLI solves its prescribed heads; LINE refuses the unsaturated law).
TEST(Rara, StoredInstantsAndTheNumberingAfterTheModule) {
    const Column col(1.0);
    std::string data = infiltration_run(col, "P H", 3, "0. 2*1.E4", "INI\n0\n1\n0.\nSRE\n1 0 1\n0\n");
    data.insert(data.find("COOR"), "GEFI\n1 0\n");
    data += "DTLI\n0\n2\n0. 1.\nINI\n1\nSTK\nu.stk\nSTOP\n";
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string bytes = study.read("etude_calc.resu");
    size_t count = 0;
    for (auto at = bytes.find(header("TEN_EAU")); at != std::string::npos; at = bytes.find(header("TEN_EAU"), at + 1))
        ++count;
    EXPECT_EQ(count, 2u);
    const std::vector<double> line = final_state_vector(study.read("u.stk"));
    ASSERT_EQ(line.size(), col.m.nodes.size());
    for (size_t k = 0; k < line.size(); ++k)
        if (col.m.nodes[k].y == 0.0) {
            EXPECT_NEAR(line[k], 0.0, 1e-9);
        }
    keep_on_failure(study);
}

// Data errors stop with their messages; a step that cannot converge is cut
// down to 1e-5 of its length and the run ends with a convergence code.
TEST(Rara, RefusalsAndTheSubStepFloor) {
    const Column col(1.0);
    const std::string model = col.model(0.0, model4(1e-5, 0.5, 1, 0, 0), "");
    struct Refusal {
        std::string module, text;
    } cases[] = {
        {rara("X H", 2, "0. 1.", ""), "MET1 = X"},
        {rara("P Q", 2, "0. 1.", ""), "MET2 = Q"},
        {"RARA\n0\n0. 1. 0.\nP H\n30 1.E-8\n0\n", "NPAS1"},
        {"RARA\n0\n0. 1. 0.\nP H\n30 -1.E-8\n2\n0. 1.\n", "RARA TOL = -1.00000E-08"},
        {rara("P H", 2, "0. 1.", "INI\n0\n7\n"), "M3"},
        {rara("P H", 2, "0. 1.", "INI\n0\n2\n1 5 1.\n"), "KTRAV(I)"},
        {rara("P H", 2, "0. 1.", "INI\n0\n6\n1 1 1.\n1\n999\n"), "KTRAV(I)"},
    };
    for (const Refusal &r : cases) {
        const Study study = run_voran(model + r.module + "STOP\n");
        EXPECT_NE(study.exit_status, 0) << r.text;
        EXPECT_NE(study.screen.find(r.text), std::string::npos) << r.text << "\n" << study.screen;
        keep_on_failure(study);
    }
    const Study floor = run_voran(col.model(0.0, model4(1e-5, 0.5, 1, 0, 0), col.top_inflow(0.5e-5)) +
                                  "RARA\n0\n0. 1. 0.\nP H\n1 0.\n2\n0. 1.E4\nINI\n0\n1\n0.\nSTOP\n");
    EXPECT_EQ(floor.exit_status, 2) << floor.screen;
    EXPECT_NE(floor.read("etude_calc.list").find("FIN PREMATUREE DU CALCUL RARA"), std::string::npos);
    EXPECT_EQ(floor.read("etude_calc.mesg"), "  200\n");
    keep_on_failure(floor);
}

} // namespace
} // namespace voran::whole
