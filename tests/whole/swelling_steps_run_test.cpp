// Modules ALKA and RGIB computing: one MTH8 cube of side 1 of model 107
// (E = 30000, nu = 0.2, BETA = 0.002, no criterion, TEMPO 0, TAUC 30,
// TAUL 60), steps of 10 from t = 0, at 0 degrees and h = 1.  Free on three
// sides the cube expands by BETA xi in each direction without stresses;
// held on both x faces it takes sigma_xx = -E BETA xi and strains laterally
// by (1 + nu) BETA xi.  Also: temperatures of a DEVO transfer file (TMQ),
// the sulfate amplitude of a DEVO results file (TXO), a humidity history
// (HDQ), prescribed displacements under LIM, the plane-section summary
// (EFN), restart through STK and INI, the stop for non-convergence, MUL and
// the skyline in blocks, the sequential records, prints and reactions.
#include "record_bytes.hpp"
#include "restart_runs.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace voran::whole {
namespace {

bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

constexpr double kE = 30000.0, kNu = 0.2, kBeta = 0.002;

const std::string kAlka = "107 0 0 1\n1 1\n2.4 30000. 0.2 0. 30. 60. 1.E-5 0.002\n";
// RGIB, ICHIM 2 (the closed form with ATT1 5, ATT2 10), IAAR 1, IHUM 1.
const std::string kRgib = "107 0 0 1 2 1 1 0 1\n1 1\n2.4 30000. 0.2 0. 30. 60. 5. 10. 1.E-5 0.002\n";

const double kX[8] = {0, 1, 1, 0, 0, 1, 1, 0}, kY[8] = {0, 0, 1, 1, 0, 0, 1, 1}, kZ[8] = {0, 0, 0, 0, 1, 1, 1, 1};

// The cube, u_x = 0 on x = 0 (and on x = 1 when `restrained`), u_y = 0 on
// y = 0, u_z = 0 on z = 0.
// With `isolated`, node 7 lies apart in no element and the cube's nodes 7
// and 8 are numbered 8 and 9.
std::string cube(const std::string &group, bool restrained, bool isolated = false, double pull = 0.0) {
    std::string s = isolated ? "COOR\n0 0\n9 3\n0 0 0  1 0 0  1 1 0  0 1 0\n0 0 1  1 "
                               "0 1  5 5 5  1 1 1  0 1 1\n"
                               "ELEM\n0 0\n1 1\n1 9\n1 2 3 4 5 6 8 9\nMTH8\n1\ncube\n"
                             : "COOR\n0 0\n8 3\n0 0 0  1 0 0  1 1 0  0 1 0\n0 0 1  1 "
                               "0 1  1 1 1  0 1 1\n"
                               "ELEM\n0 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nMTH8\n1\ncube\n";
    s += group + "COND\n1\nIMP\n";
    for (int n = 1; n <= 8; ++n) {
        const std::string node = "2\n1 " + std::to_string(isolated && n >= 7 ? n + 1 : n) + "\n";
        if (kX[n - 1] == 0 || restrained) s += node + "1\n" + (kX[n - 1] == 1 ? std::to_string(pull) : "0.") + "\n";
        if (kY[n - 1] == 0) s += node + "2\n0.\n";
        if (kZ[n - 1] == 0) s += node + "3\n0.\n";
    }
    return s + "0\n";
}

// TIM from t0 with `steps` steps of 10.
std::string tim(int steps, double t0 = 0.0) {
    std::string s = "TIM\n" + std::to_string(t0);
    for (int k = 0; k < steps; ++k) s += " 10.";
    return s + "\n";
}

std::string module(const std::string &keyword, int steps, const std::string &options, int mexe = 0) {
    return keyword + "\n" + std::to_string(mexe) + "\n" + std::to_string(steps + 1) + "\n" + options;
}

// The data file of the cube and its modules.
std::string cube_data(const std::string &group, const std::string &modules, bool restrained = true,
                      bool isolated = false, double pull = 0.0) {
    return "EXEC\n" + cube(group, restrained, isolated, pull) + "GEFI\n1 2\n" + modules + "STOP\n";
}

Study run(const std::string &group, bool restrained, const std::string &modules, const StudyFiles &files = {},
          bool isolated = false, double pull = 0.0) {
    return run_voran_with(cube_data(group, modules, restrained, isolated, pull), files);
}

const Rsv4Set *time_step(const Rsv4File &f, int step) {
    for (const Rsv4Set &s : f.sets)
        if (s.type() == "TimeStep" && s.number() == step) return &s;
    return nullptr;
}

// Component c (1 x, 2 y, 3 z) of node n's displacement in result set `step`.
double displacement(const Rsv4File &f, int step, int n, int c) {
    const Rsv4Set *s = time_step(f, step);
    if (s == nullptr) return NAN;
    const Rsv4Block *b = s->find("NodesByGroup", 1, "3D Displacements");
    return b == nullptr ? NAN : b->values[size_t(3 * (n - 1) + c - 1)];
}

double nodal_advance(const Rsv4File &f, int step, int n) {
    const Rsv4Set *s = time_step(f, step);
    const Rsv4Block *b = s == nullptr ? nullptr : s->find("NodesByGroup", 0, "Hydration degree");
    return b == nullptr ? NAN : b->values[size_t(n - 1)];
}

// The element values of each stored step in the sequential results file
// (CONTR: per node of the element its six stresses, then six more).
std::vector<std::vector<double>> contr_tables(const Study &s) {
    std::vector<std::vector<double>> out;
    const std::vector<std::string> seq = records_of(s.read("etude_calc.resu"));
    for (size_t i = 0; i + 2 < seq.size(); ++i)
        if (seq[i] == header("CONTR")) {
            std::vector<double> v;
            for (size_t k = 0; k + 4 <= seq[i + 2].size(); k += 4) {
                uint32_t x = 0;
                for (size_t b = 0; b < 4; ++b) x = (x << 8) | uint8_t(seq[i + 2][k + b]);
                v.push_back(std::bit_cast<float>(x));
            }
            out.push_back(v);
        }
    return out;
}

std::vector<std::vector<double>> records8(const Study &s, const std::string &name) {
    std::vector<std::vector<double>> out;
    for (const std::string &r : records_of(s.read(name))) out.push_back(reals_of(r));
    return out;
}

// The advance of the alkali-aggregate rate form at t = 50, 100, 200.
const std::pair<int, double> kAlkaXi[3] = {{5, 0.35485}, {10, 0.76888}, {20, 0.98814}};

// The closed form of the rate law at T = TEMPO and humidity h:
// xi = (1 - e^(-t/tc)) / (1 + e^(tl/tc - t/tc)), tc = TAUC fc(h),
// tl = TAUL fl(h).
double closed_form(double t, double h = 1.0) {
    const double fc = 5.20892 * std::exp(9.50855 - 8.3755 * h) * 0.0625;
    const double fl = 5.38798 * std::exp(10.7609 - 8.8066 * h) / 38.8;
    const double tc = 30.0 * fc, tl = 60.0 * fl;
    return (1.0 - std::exp(-t / tc)) / (1.0 + std::exp(tl / tc - t / tc));
}

TEST(SwellingSteps, FreeCubeSwellsByBetaXiWithoutStresses) {
    const Study s = run(kAlka, false, module("ALKA", 20, tim(20)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.file.c[1].substr(0, 4), "ALKA");
    for (const auto &[step, xi] : kAlkaXi) {
        for (int c = 1; c <= 3; ++c) EXPECT_NEAR(displacement(f, step, 7, c), kBeta * xi, 1e-4 * kBeta * xi) << step;
        EXPECT_NEAR(std::fabs(displacement(f, step, 7, 1) - kBeta * closed_form(10.0 * step)), 0.0, 0.015 * kBeta);
        for (int n = 1; n <= 8; ++n) EXPECT_NEAR(nodal_advance(f, step, n), xi, 1e-4 * xi) << step << " " << n;
    }
    const auto tables = contr_tables(s);
    ASSERT_EQ(tables.size(), 21u);
    for (const auto &t : tables)
        for (int n = 0; n < 8; ++n)
            for (int c = 0; c < 6; ++c) EXPECT_LT(std::fabs(t[size_t(12 * n + c)]), 1e-6 * kE * kBeta);
    keep_on_failure(s);
}

TEST(SwellingSteps, CubeHeldInXTakesMinusEBetaXi) {
    const Study s = run(kAlka, true, module("ALKA", 20, tim(20)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    const auto tables = contr_tables(s);
    ASSERT_EQ(tables.size(), 21u);
    const double printed[3] = {-21.29, -46.13, -59.29};
    for (int k = 0; k < 3; ++k) {
        const auto [step, xi] = kAlkaXi[k];
        const double sxx = -kE * kBeta * xi;
        EXPECT_NEAR(sxx, printed[k], 0.01);
        for (int n = 0; n < 8; ++n) {
            const std::vector<double> &t = tables[size_t(step)];
            EXPECT_NEAR(t[size_t(12 * n)], sxx, 1e-4 * std::fabs(sxx)) << step;
            for (int c = 1; c < 6; ++c) EXPECT_LT(std::fabs(t[size_t(12 * n + c)]), 1e-6 * kE * kBeta) << step << c;
        }
        for (int c = 2; c <= 3; ++c)
            EXPECT_NEAR(displacement(f, step, 7, c), (1 + kNu) * kBeta * xi, 1e-4 * kBeta * xi) << step;
        EXPECT_NEAR(displacement(f, step, 7, 1), 0.0, 1e-12);
    }
    keep_on_failure(s);
}

// The x = 1 face pulled by f(n) 0.001, LIM f = 0, 1, 2, 2, 0.5 (step 4
// unloads): sigma_xx = E (f 0.001 - BETA xi), the other components 0.
TEST(SwellingSteps, PrescribedDisplacementsFollowTheirMultipliers) {
    const Study s = run(kAlka, true, module("ALKA", 4, tim(4) + "LIM\n0. 1. 2. 2. 0.5\n"), {}, false, 0.001);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    const auto tables = contr_tables(s);
    ASSERT_EQ(tables.size(), 5u);
    const double factor[5] = {0.0, 1.0, 2.0, 2.0, 0.5};
    for (int step = 1; step <= 4; ++step) {
        const double xi = nodal_advance(f, step, 1);
        const double sxx = kE * (factor[step] * 0.001 - kBeta * xi);
        for (int n = 0; n < 8; ++n) {
            EXPECT_NEAR(tables[size_t(step)][size_t(12 * n)], sxx, 1e-5 * kE * kBeta) << step;
            for (int c = 1; c < 6; ++c)
                EXPECT_LT(std::fabs(tables[size_t(step)][size_t(12 * n + c)]), 1e-6 * kE * kBeta);
        }
        EXPECT_NEAR(displacement(f, step, 7, 1), factor[step] * 0.001, 1e-9) << step;
    }
    keep_on_failure(s);
}

// EFN on two plane-strain MBQ4 cells, free in their plane: the section
// takes the swelling out of its plane too, with no zz stress left; the mean
// strains printed step by step add up to BETA xi, the curvatures stay 0.
TEST(SwellingSteps, PlaneSectionSummaryOfA2dSection) {
    const std::string data = "EXEC\nCOOR\n0 0\n6 2\n0 0  1 0  1 1  0 1  2 0  2 1\n"
                             "ELEM\n0 0\n2 1\n1 5 9\n1 2 3 4  2 5 6 3\nMBQ4 MBQ4\n1 1\nconcrete\n"
                             "107 1 0 0 1\n1 1\n2.4 30000. 0.2 0. 30. 60. 1.E-5 0.002\n"
                             "COND\n1\nIMP\n2\n2 1 4\n1\n0. 0.\n2\n3 1 2 5\n2\n0. 0. 0.\n0\n"
                             "GEFI\n1 0\n" +
                             module("ALKA", 5, tim(5) + "EFN\n1 0. 0.\n") + "STOP\n";
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    double sum = 0.0;
    int printed = 0;
    for (size_t at = l.find("Mean strain"); at != std::string::npos; at = l.find("Mean strain", at + 1)) {
        const std::string line = l.substr(at, l.find('\n', at) - at);
        sum += std::stod(line.substr(line.find_last_of(' ') + 1));
        ++printed;
    }
    EXPECT_EQ(printed, 5);
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    const Rsv4Set *last = time_step(f, 5);
    ASSERT_NE(last, nullptr);
    const Rsv4Block *b = last->find("NodesByGroup", 0, "Hydration degree");
    ASSERT_NE(b, nullptr);
    const double xi = b->values[0];
    EXPECT_NEAR(sum, kBeta * xi, 1e-4 * kBeta * xi) << l;
    const auto tables = contr_tables(s);
    ASSERT_EQ(tables.size(), 6u);
    for (double v : tables[5]) EXPECT_LT(std::fabs(v), 1e-5 * kE * kBeta);
    keep_on_failure(s);
}

// IMPR 2 2 and MEXE 2: the nodal stresses of the group and the reactions
// of every step; held in x, each node of an x face carries a quarter of
// sigma_xx.  RGIB prints its reactions only with IMPR word 1 above 0.
TEST(SwellingSteps, GroupPrintsAndReactionsOfTheSteps) {
    const Study s = run_voran("EXEC\n" + cube(kAlka, true) + "IMPR\n2 2\n" + module("ALKA", 1, tim(1), 2) + "STOP\n");
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    size_t at = l.find("SIGMA XX");
    ASSERT_NE(at, std::string::npos) << l;
    at = l.find("SIGMA XX", at + 1);
    ASSERT_NE(at, std::string::npos) << l;
    const size_t first = l.find("REACTION FORCES");
    ASSERT_NE(first, std::string::npos) << l;
    const size_t second = l.find("REACTION FORCES", first + 1);
    ASSERT_NE(second, std::string::npos) << l;
    // The advance after step 1 from the printed stress of node 1.
    const std::string row = l.substr(l.find("\n      1 ", at) + 1, 40);
    const double sxx = std::stod(row.substr(8, 13));
    EXPECT_LT(sxx, -0.5) << row;
    const std::string reactions = l.substr(second, l.find("SUMS OF THE REACTIONS", second) - second);
    char quarter[16];
    std::snprintf(quarter, sizeof quarter, "%.3E", -0.25 * sxx);
    EXPECT_TRUE(has(reactions, std::string("1:") + quarter) || has(reactions, std::string("1: ") + quarter))
        << reactions << quarter;
    const Study rgib =
        run_voran("EXEC\n" + cube(kRgib, true) + "IMPR\n0 2\n" + module("RGIB", 1, tim(1), 2) + "STOP\n");
    ASSERT_EQ(rgib.exit_status, 0) << rgib.screen;
    EXPECT_FALSE(has(rgib.read("etude_calc.list"), "REACTION FORCES"));
    EXPECT_TRUE(has(rgib.read("etude_calc.list"), "SIGMA XX"));
    keep_on_failure(s);
}

TEST(SwellingSteps, RgibClosedFormSwellsTheFreeCube) {
    const Study s = run(kRgib, false, module("RGIB", 20, tim(20)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.file.c[1].substr(0, 4), "ALKA");
    for (const auto &[step, xi] : {std::pair{5, 0.317365}, std::pair{10, 0.738178}, std::pair{20, 0.966935}})
        for (int c = 1; c <= 3; ++c) EXPECT_NEAR(displacement(f, step, 7, c), kBeta * xi, 1e-5 * kBeta * xi) << step;
    keep_on_failure(s);
}

// The transfer file of a heat run on a DTH8 copy of the cube held at
// 20 degrees: stored steps 0 to 20 at t = 0, 10, ..., 200, with the
// hydration records of a file of DEVO or without them.
std::string transfer_file(bool hydration, double value = 20.0) {
    std::string s = framed(be32(8) + be32(3) + be32(21) + be32(21) + be32(20)) + framed(be64(1e-8)) + framed(be32(1));
    s += framed(be32(8));
    for (int n = 1; n <= 8; ++n) s += framed(be32(uint32_t(n)) + be64(kX[n - 1]) + be64(kY[n - 1]) + be64(kZ[n - 1]));
    for (int k = 0; k <= 20; ++k)
        s += framed(be32(uint32_t(k))) + framed(be64(10.0 * k)) + framed(be32(8)) +
             framed(reals8(std::vector<double>(8, value))) +
             (hydration ? framed(reals8(std::vector<double>(8, 0.0))) : std::string());
    return s;
}

// A DEVO run on a DTH8 copy of the cube, insulated, without heat law, from
// `temperature`, over `steps` steps of 10: its results file, and with PTX
// its transfer file.
Study devo_run(double temperature, int steps) {
    std::string d = "EXEC\nCOOR\n0 0\n8 3\n0 0 0  1 0 0  1 1 0  0 1 0\n0 0 1  1 0 1  1 1 1  0 1 1\n"
                    "ELEM\n0 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nDTH8\n1\nheat\n1 1.5 1.5 1.5 0. 0. 0. 1.\n"
                    "DEVO\n0\n0 1.E-6\n" +
                    std::to_string(steps + 1) + "\n0.";
    for (int k = 0; k < steps; ++k) d += " 10.";
    return run_voran(d + "\nINI\n1\n" + std::to_string(temperature) + "\nPTX\nSTOP\n");
}

// TMQ on the transfer file of DEVO, or on the written ones, with TEMPO 20:
// the times and temperatures of the file give the advances of the run at 0
// degrees with TEMPO 0.
TEST(SwellingSteps, TemperaturesFromATransferFile) {
    const std::string group = "107 0 0 1\n1 1\n2.4 30000. 0.2 20. 30. 60. 1.E-5 0.002\n";
    const Study heat = devo_run(20.0, 20);
    ASSERT_EQ(heat.exit_status, 0) << heat.screen;
    for (const std::string &file : {heat.read("etude_calc.prtx"), transfer_file(true), transfer_file(false)}) {
        const Study s = run(group, false, module("ALKA", 20, "TMQ\n0\nthermal.prtx\n"), {{"thermal.prtx", file}});
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
        ASSERT_TRUE(f.ok);
        for (const auto &[step, xi] : kAlkaXi) {
            for (int c = 1; c <= 3; ++c)
                EXPECT_NEAR(displacement(f, step, 7, c), kBeta * xi, 1e-4 * kBeta * xi) << step;
            const Rsv4Block *t = time_step(f, step)->find("NodesByGroup", 0, "Temperature");
            ASSERT_NE(t, nullptr);
            EXPECT_NEAR(t->values[6], 20.0, 1e-6);
        }
        keep_on_failure(s);
    }
}

// HDQ: a humidity file at h = 0.9 (the layout of a transfer file without
// hydration records), TMQ at 20 with TEMPO 20: the cube moves BETA fy(h) xi
// with the times of the rate law at h, within 0.015 BETA fy(h) of its
// closed form.
TEST(SwellingSteps, HumidityHistorySlowsAndScalesTheSwelling) {
    const Study heat = devo_run(20.0, 20);
    ASSERT_EQ(heat.exit_status, 0) << heat.screen;
    const std::string group = "107 0 0 1\n1 1\n2.4 30000. 0.2 20. 30. 60. 1.E-5 0.002\n";
    const Study s = run(group, false, module("ALKA", 20, "TMQ\n0\nthermal.prtx\nHDQ\n0\nwet.hrel\n"),
                        {{"thermal.prtx", heat.read("etude_calc.prtx")}, {"wet.hrel", transfer_file(false, 0.9)}});
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    const double fy = std::exp(8.15604 * 0.9) * 1.02694e-6 / 0.00352;
    for (int step : {5, 10, 20}) {
        const double u = displacement(f, step, 7, 1);
        EXPECT_NEAR(u, kBeta * fy * closed_form(10.0 * step, 0.9), 0.015 * kBeta * fy) << step;
        EXPECT_NEAR(u, kBeta * fy * nodal_advance(f, step, 7), 1e-4 * u) << step;
    }
    keep_on_failure(s);
}

// RGIB with the internal sulfate reaction (IAAR 2: TSEUIL 65, EA 15, AMP
// 0.001, RGP 1) on TXO, a DEVO results file at 80 from t = 0 to 10: the
// amplitude 0.001 exp(-15 / (80 - 65)) 10 = 3.67879e-3; TMQ at 20 with
// TEMPO 20: the free cube moves 3.67879e-3 xi.
TEST(SwellingSteps, RgibSulfateAmplitudeFromADevoResultsFile) {
    const Study hot = devo_run(80.0, 1), cold = devo_run(20.0, 20);
    ASSERT_EQ(hot.exit_status, 0) << hot.screen;
    ASSERT_EQ(cold.exit_status, 0) << cold.screen;
    const std::string group = "107 0 0 2 2 1 1 0 1\n1 1\n"
                              "2.4 30000. 0.2 20. 30. 60. 5. 10. 65. 15. 0.001 1. 1.E-5 0.002\n";
    const Study s = run(group, false, module("RGIB", 20, "TMQ\n0\nthermal.prtx\nTXO\n1 1\n2\nhot.rsv4\n"),
                        {{"thermal.prtx", cold.read("etude_calc.prtx")}, {"hot.rsv4", hot.read("etude_calc.rsv4")}});
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    const double amplitude = 0.001 * std::exp(-1.0) * 10.0;
    for (const auto &[step, xi] : {std::pair{5, 0.310372}, std::pair{10, 0.728470}, std::pair{20, 0.965866}})
        for (int c = 1; c <= 3; ++c)
            EXPECT_NEAR(displacement(f, step, 7, c), amplitude * xi, 1e-5 * amplitude * xi) << step;
    keep_on_failure(s);
}

// A history in the layout of a transfer file without hydration records:
// the `count` stored steps from step `first` on (at t = 10 k), numbered from
// 0, each the value v(k) at every node.
template <class V> std::string history_file(int first, int count, V v) {
    std::string s = framed(be32(8) + be32(3) + be32(uint32_t(count)) + be32(uint32_t(count)) + be32(uint32_t(count - 1))) +
                    framed(be64(1e-8)) + framed(be32(1));
    s += framed(be32(8));
    for (int n = 1; n <= 8; ++n) s += framed(be32(uint32_t(n)) + be64(kX[n - 1]) + be64(kY[n - 1]) + be64(kZ[n - 1]));
    for (int j = 0; j < count; ++j) {
        const int k = first + j;
        s += framed(be32(uint32_t(j))) + framed(be64(10.0 * k)) + framed(be32(8)) +
             framed(reals8(std::vector<double>(8, v(k))));
    }
    return s;
}

// The histories of the steps from `first` on: 0 degrees, and the humidity
// 0.95 - 0.01 k that dries the cube.
StudyFiles drying_histories(int first, int count) {
    return {{"thermal.prtx", history_file(first, count, [](int) { return 0.0; })},
            {"wet.hrel", history_file(first, count, [](int k) { return 0.95 - 0.01 * k; })}};
}

// A relative humidity outside [0, 1] in a step of the humidity file, the
// step 3 of ten at 1.2: refused before the first step, naming the file,
// the step, the node and the range (before, ALKA ran to status 0).  The
// humidities 0 and 1 at the edges run.
TEST(SwellingSteps, HumidityOutsideItsRangeIsRefusedBeforeTheFirstStep) {
    const auto files = [](double wet) {
        return StudyFiles{{"thermal.prtx", history_file(0, 11, [](int) { return 0.0; })},
                          {"wet.hrel", history_file(0, 11, [wet](int k) { return k == 3 ? wet : 0.9; })}};
    };
    const std::string options = tim(10) + "TMQ\n0\nthermal.prtx\nHDQ\n0\nwet.hrel\n";
    for (const auto &[keyword, group] : {std::pair{"ALKA", &kAlka}, std::pair{"RGIB", &kRgib}}) {
        SCOPED_TRACE(keyword);
        const Study s = run(*group, false, module(keyword, 10, options), files(1.2));
        EXPECT_EQ(s.exit_status, 1) << s.screen;
        EXPECT_EQ(s.read("etude_calc.mesg"), " 1001\n") << s.screen;
        for (const std::string &text : {s.screen, s.read("etude_calc.list")}) {
            EXPECT_TRUE(has(text, " **** RDHUM: file wet.hrel, step 3, node 1 ****")) << text;
            EXPECT_TRUE(has(text, " **** HDQ H = 1.20000E+00 incorrect value, expected 0 <= H <= 1 ****")) << text;
        }
        EXPECT_FALSE(has(s.screen, "CPU time for step 1")) << s.screen;
        keep_on_failure(s);
        for (double edge : {0.0, 1.0}) {
            const Study e = run(*group, false, module(keyword, 10, options), files(edge));
            EXPECT_EQ(e.exit_status, 0) << e.screen;
            keep_on_failure(e);
        }
    }
}

// RGIB with drying shrinkage (IRET 2, CRET 3e-4, HRET 1).
const std::string kRgibShrinking = "107 0 0 1 2 1 1 2 1\n1 1\n2.4 30000. 0.2 0. 30. 60. 5. 10. 1.E-5 0.002\n3.E-4 1.\n";

// Twenty steps at once, or ten with STK and ten more from t = 100 with INI,
// in one data file and in separate runs, on the cube held on both x faces:
// every result set of the restarted part (displacements, stresses,
// advances, the time) is the whole run's from t = 100 on, and its STK file
// (displacements, stresses, states, residual forces, advances) the whole
// run's.  RGIB with drying shrinkage, without and with a humidity history
// that dries the cube: the shrinkage is applied once, in the first step of
// the run that starts, and then by the humidity's increments.
struct SwellingCut {
    const char *name;
    const char *keyword;
    const std::string *group;
    bool humidity;
};

class SwellingRestart : public ::testing::TestWithParam<SwellingCut> {};

TEST_P(SwellingRestart, ContinuesTheHistory) {
    const SwellingCut &k = GetParam();
    // A humidity history goes with a temperature history (the histories
    // of each module in files of its own, read from their first step).
    auto histories = [&](const std::string &suffix) {
        return k.humidity ? "TMQ\n0\nthermal" + suffix + ".prtx\nHDQ\n0\nwet" + suffix + ".hrel\n" : std::string();
    };
    const std::string model = cube_data(*k.group, "");
    StoppedRun c{model.substr(0, model.rfind("STOP\n")),
                 module(k.keyword, 20, tim(20) + histories("20") + "STK\nend.stk\n"),
                 module(k.keyword, 10, tim(10) + histories("0") + "STK\nhalf.stk\n"),
                 module(k.keyword, 10, "INI\nhalf.stk\n" + tim(10, 100.0) + histories("10") + "STK\nend.stk\n"),
                 "",
                 "half.stk"};
    if (k.humidity)
        for (auto [suffix, first, count] : {std::tuple{"20", 0, 21}, {"0", 0, 11}, {"10", 10, 11}})
            for (auto &[name, bytes] : drying_histories(first, count))
                c.inputs.emplace_back(name.substr(0, name.find('.')) + suffix + name.substr(name.find('.')), bytes);
    const RestartRuns r = run_stopped_and_restarted(c);
    ASSERT_TRUE(r.ok);
    expect_results_as_whole(r, true);
    ASSERT_EQ(read_rsv4(r.whole.read("etude_calc.rsv4")).sets.size(), 21u);
    EXPECT_FLOAT_EQ(read_rsv4(r.second.read("etude_calc.rsv4")).sets.front().head.v[0], 100.0f);
    const auto a = records8(r.whole, "end.stk");
    ASSERT_EQ(a.size(), 5u);
    for (const Study *rest : {&r.together, &r.second}) {
        EXPECT_FALSE(has(rest->screen, "nodal advances")) << rest->screen;
        const auto b = records8(*rest, "end.stk");
        ASSERT_EQ(b.size(), 5u);
        for (size_t q = 0; q < 5; ++q) {
            ASSERT_EQ(a[q].size(), b[q].size()) << q;
            for (size_t i = 0; i < a[q].size(); ++i)
                EXPECT_NEAR(b[q][i], a[q][i], 1e-10 * (1.0 + std::fabs(a[q][i]))) << "record " << q + 1 << " " << i;
        }
    }
    // The point advances (slot 4 NC + 3 NPI + i of the state) and the
    // nodal ones are those of t = 200.
    const double xi = std::string(k.keyword) == "ALKA" ? 0.98814 : 0.966935;
    if (!k.humidity) {
        EXPECT_NEAR(a[2][size_t(4 * 48 + 3 * 8)], xi, 1e-4 * xi);
        EXPECT_NEAR(a[4][0], xi, 1e-4 * xi);
    }
    keep_on_failure(r);
}

INSTANTIATE_TEST_SUITE_P(SwellingSteps, SwellingRestart,
                         ::testing::Values(SwellingCut{"Alka", "ALKA", &kAlka, false},
                                           SwellingCut{"Rgib", "RGIB", &kRgib, false},
                                           SwellingCut{"RgibShrinking", "RGIB", &kRgibShrinking, false},
                                           SwellingCut{"RgibDrying", "RGIB", &kRgibShrinking, true}),
                         [](const ::testing::TestParamInfo<SwellingCut> &i) { return std::string(i.param.name); });

// An INI file of four records (no advances) gives 0 with a warning; a
// fifth record of another length stops before it is read.
TEST(SwellingSteps, RestartFileWithoutOrWithABadAdvanceRecord) {
    const Study first = run(kAlka, false, module("ALKA", 2, tim(2) + "STK\nhalf.stk\n"));
    ASSERT_EQ(first.exit_status, 0) << first.screen;
    const std::vector<std::string> records = records_of(first.read("half.stk"));
    ASSERT_EQ(records.size(), 5u);
    std::string four;
    for (size_t r = 0; r < 4; ++r) four += framed(records[r]);
    const std::string bad = four + framed(reals8(std::vector<double>(7, 0.5)));
    const Study without = run(kAlka, false, module("ALKA", 1, "INI\nhalf.stk\n" + tim(1, 20.0)), {{"half.stk", four}});
    EXPECT_EQ(without.exit_status, 0) << without.screen;
    EXPECT_TRUE(has(without.screen, "file half.stk holds no nodal advances, taken as 0")) << without.screen;
    const Study refused = run(kAlka, false, module("ALKA", 1, "INI\nhalf.stk\n" + tim(1, 20.0)), {{"half.stk", bad}});
    EXPECT_EQ(std::stoi(refused.read("etude_calc.mesg")), 1001) << refused.screen;
    EXPECT_TRUE(has(refused.screen, "NNT = 7")) << refused.screen;
    keep_on_failure(refused);
}

// INI of RGIB on a file that is not the STK file of this model: cut after
// its second record, empty, of the cube with a ninth node apart (in no
// element: the same degrees of freedom, one node more), or the transfer
// file of a DEVO run: each refused, naming the file and the count its
// record lacks (exit 1).
TEST(SwellingSteps, RgibRefusesARestartFileOfAnotherKind) {
    const Study first = run(kRgib, false, module("RGIB", 2, tim(2) + "STK\nhalf.stk\n"));
    const Study nine = run(kRgib, false, module("RGIB", 2, tim(2) + "STK\nhalf.stk\n"), {}, true);
    const Study heat = devo_run(20.0, 2);
    for (const Study *s : {&first, &nine, &heat}) ASSERT_EQ(s->exit_status, 0) << s->screen;
    const std::vector<std::string> records = records_of(first.read("half.stk"));
    ASSERT_EQ(records.size(), 5u);
    struct BadFile {
        const char *name;
        std::string bytes;
        const char *why;
    };
    const BadFile bad[] = {
        {"CutAfterRecordTwo", framed(records[0]) + framed(records[1]), "NELT*PINL values expected"},
        {"Empty", "", "NDLT values expected"},
        {"OfAnotherModel", nine.read("half.stk"), "NNT values expected"},
        {"OfAnotherModule", heat.read("etude_calc.prtx"), "NDLT values expected"},
    };
    for (const BadFile &b : bad) {
        SCOPED_TRACE(b.name);
        const Study s = run(kRgib, false, module("RGIB", 1, "INI\nhalf.stk\n" + tim(1, 20.0)), {{"half.stk", b.bytes}});
        EXPECT_EQ(s.exit_status, 1) << s.screen;
        EXPECT_EQ(std::stoi(s.read("etude_calc.mesg")), 1001) << s.screen;
        EXPECT_TRUE(has(s.screen, "file half.stk does not hold the " + std::string(b.why))) << s.screen;
        keep_on_failure(s);
    }
    for (const Study *s : {&first, &nine, &heat}) keep_on_failure(*s);
}

// A Mohr-Coulomb criterion of cohesion 0.1 (model 10) that the restrained
// swelling exceeds, NIT with NITER 1 and TOL 0.001 (a TOL of 1e-10 or less
// converges at once): step 1 does not converge; the table of step 1, the
// banner, message 200; step 0 stays stored, verlec does not run.
TEST(SwellingSteps, NonConvergenceStopsWithMessage200) {
    const std::string group = "107 10 0 1\n1 1\n2.4 30000. 0.2 0.1 30. 0. 0. 30. 60. 1.E-5 0.002\n";
    const Study s = run(group, true, module("ALKA", 3, tim(3) + "NIT\n1 1 0.001\n"));
    EXPECT_EQ(s.exit_status, 2) << s.screen;
    EXPECT_EQ(std::stoi(s.read("etude_calc.mesg")), 200);
    const std::string l = s.read("etude_calc.list");
    EXPECT_TRUE(has(l, "STOP because of NO CONVERGENCE")) << l;
    EXPECT_TRUE(has(l, "NO CONVERGENCE AFTER 1 ITERATIONS")) << l;
    EXPECT_TRUE(has(l, "!        1   !       1  !")) << l;
    EXPECT_FALSE(has(l, "!        2   !")) << l;
    EXPECT_FALSE(has(l, "VERIFICATION .rsv4")) << l;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_NE(time_step(f, 0), nullptr);
    EXPECT_EQ(time_step(f, 1), nullptr);
    keep_on_failure(s);
}

// NIT on a model without model 107: the flag falls back to 0, no step
// records a row, and the follow-up table shows none.
TEST(SwellingSteps, FollowUpTableShowsOnlyRecordedRows) {
    const Study s = run("1\n2.4 30000. 0.2\n", false, module("ALKA", 2, tim(2) + "NIT\n1 7 0.5\n"));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string l = s.read("etude_calc.list");
    EXPECT_FALSE(has(l, "!        1   !")) << l;
    EXPECT_TRUE(has(l, "VERIFICATION .rsv4")) << l;
    keep_on_failure(s);
}

// MUL and the skyline in blocks (a pool of 40 words) give the results of
// the skyline in memory.
TEST(SwellingSteps, MultifrontalAndBlocksGiveTheInMemoryResults) {
    const std::string data = module("ALKA", 4, tim(4) + "STK\nend.stk\n");
    const Study memory = run(kAlka, false, data);
    const Study mul = run(kAlka, false, data + "MUL\n1 0\n");
    const Study blocks = run(kAlka, false, data, {{"DEDIVA", "40 20000\n"}});
    for (const Study *s : {&memory, &mul, &blocks}) ASSERT_EQ(s->exit_status, 0) << s->screen;
    EXPECT_TRUE(has(blocks.read("etude_calc.list"), "BLOCK STORAGE")) << blocks.read("etude_calc.list");
    EXPECT_TRUE(has(mul.read("etude_calc.list"), "SOLUTION METHOD : MULTIFRONTAL"));
    const auto a = records8(memory, "end.stk");
    for (const Study *s : {&mul, &blocks}) {
        const auto b = records8(*s, "end.stk");
        ASSERT_EQ(b.size(), a.size());
        for (size_t r : {0u, 1u, 4u})
            for (size_t i = 0; i < a[r].size(); ++i)
                EXPECT_NEAR(b[r][i], a[r][i], 1e-8 * (1e-3 + std::fabs(a[r][i]))) << r << " " << i;
        keep_on_failure(*s);
    }
}

// The sequential records: DEPLA with four values a node (the displacements,
// then the advance), CONTR with 2 cont(1) values an element; the storage
// table; STU one record of NDLT reals.
TEST(SwellingSteps, SequentialRecordsAndTheDisplacementFile) {
    const Study s = run(kAlka, false, module("ALKA", 2, tim(2) + "STU\nend.stu\n"));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<std::string> seq = records_of(s.read("etude_calc.resu"));
    // The head names module VOVA, for ALKA and RGIB alike.
    EXPECT_TRUE(has(s.read("etude_calc.resu").substr(0, 400), "VOVA"));
    int depla = 0;
    for (size_t i = 0; i + 2 < seq.size(); ++i) {
        if (seq[i] == header("DEPLA")) {
            EXPECT_EQ(seq[i + 1], be32(32));
            ASSERT_EQ(seq[i + 2].size(), 32u * 4u);
            if (++depla == 3) {
                // Node 7 after step 2: u = v = w = BETA xi, then xi.
                uint32_t x = 0;
                for (size_t b = 0; b < 4; ++b) x = (x << 8) | uint8_t(seq[i + 2][24 * 4 + 12 + b]);
                const double xi = std::bit_cast<float>(x);
                for (size_t c = 0; c < 3; ++c) {
                    uint32_t u = 0;
                    for (size_t b = 0; b < 4; ++b) u = (u << 8) | uint8_t(seq[i + 2][24 * 4 + 4 * c + b]);
                    EXPECT_NEAR(std::bit_cast<float>(u), kBeta * xi, 1e-6 * kBeta);
                }
                EXPECT_GT(xi, 0.05);
            }
        }
        if (seq[i] == header("CONTR")) {
            EXPECT_EQ(seq[i + 1], be32(2 * 48));
        }
    }
    EXPECT_EQ(depla, 3);
    const auto stu = records8(s, "end.stu");
    ASSERT_EQ(stu.size(), 1u);
    EXPECT_EQ(stu[0].size(), 24u);
    EXPECT_NEAR(stu[0][size_t(3 * 6 + 0)], stu[0][size_t(3 * 6 + 1)], 1e-15);
    keep_on_failure(s);
}

// A node of no element has no degree of freedom: its displacements in the
// sequential record are 0, not those of the next node (the far corner).
TEST(SwellingSteps, NodeOfNoElementRecordsZeroDisplacements) {
    const Study s = run(kAlka, false, module("ALKA", 2, tim(2)), {}, true);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<std::string> seq = records_of(s.read("etude_calc.resu"));
    std::vector<std::string> depla;
    for (size_t i = 0; i + 2 < seq.size(); ++i)
        if (seq[i] == header("DEPLA")) depla.push_back(seq[i + 2]);
    ASSERT_EQ(depla.size(), 3u);
    auto value = [&](size_t k) {
        uint32_t x = 0;
        for (size_t b = 0; b < 4; ++b) x = (x << 8) | uint8_t(depla[2][4 * k + b]);
        return double(std::bit_cast<float>(x));
    };
    ASSERT_EQ(depla[2].size(), 36u * 4u);
    // Node 8 is the far corner; node 7 holds nothing.
    EXPECT_GT(value(4 * 7), 1e-5);
    for (size_t c = 0; c < 4; ++c) EXPECT_EQ(value(4 * 6 + c), 0.0) << c;
    keep_on_failure(s);
}

} // namespace
} // namespace voran::whole
