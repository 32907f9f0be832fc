// Mandel's problem under CSLI and VUDI (mandel_sample.hpp) against its
// closed form: a step shorter than h^2 / (16 c) = 35.16 s on the 4 x 4
// mesh (h = 0.25 m, c = 1/9000 m2/s) is warned of, with the undrained
// settlement; steps of 100 s follow the pressure's rise above p0 at the
// centre and its decay, and the settlement; a load doubled in a short later
// step is warned of at that step alone.
#include "mandel_sample.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

int count(const std::string &text, const std::string &what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string e12(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.5E", v);
    return b;
}

struct ModuleCase {
    const char *name;
    bool vudi;
};

// The module's records: the time list (NPAS1 values), the load function
// (one value a time index), the stored time indices (SRE) and the
// final-state files.
std::string module(const ModuleCase &m, int npas1, const std::string &times, const std::string &functions,
                   const std::string &stored) {
    const std::string sre = "SRE\n" + stored + "\n0\n";
    if (m.vudi)
        return "VUDI\n0\n10 1.E-8\n" + std::to_string(npas1) + '\n' + times + "\nCFT\n" + functions + '\n' + sre +
               "STU\nu.stk\nSTH\nh.stk\n";
    return "CSLI\n0\n0. 0. 0.\n" + std::to_string(npas1) + '\n' + times + "\nCFT\n" + functions + '\n' + sre +
           "STK\nh.stk\nu.stk\n";
}

// The nodal heads and displacements of stored step `step`: the block of
// group 1, the sample, whose nodes come first.
struct State {
    std::vector<double> heads, u;
};

State stored(const Rsv4File &f, int step) {
    State s;
    for (const Rsv4Set &set : f.sets) {
        if (set.type() != "TimeStep" || set.number() != step) continue;
        const Rsv4Block *h = set.find("NodesByGroup", 1, "Hydraulic Head");
        const Rsv4Block *u = set.find("NodesByGroup", 1, "2D Displacements");
        if (h == nullptr || u == nullptr) return s;
        const auto nnt = std::ptrdiff_t(h->count());
        s.heads.assign(h->values.begin(), h->values.begin() + nnt);
        s.u.assign(u->values.begin(), u->values.begin() + 2 * nnt);
    }
    return s;
}

// The pore pressure gamma_w h at node n and the mean settlement of the
// sample's top.
double pressure(const State &s, int n) { return MandelSample::kWater * s.heads[size_t(n - 1)]; }

double settlement(const MandelSample &m, const std::vector<double> &u) {
    double sum = 0.0;
    const auto top = m.sample_top();
    for (int n : top) sum -= u[size_t(2 * (n - 1) + 1)];
    return sum / double(top.size());
}

std::vector<double> final_displacements(const Study &s) {
    const auto r = records_of(s.read("u.stk"));
    return r.size() == 1 ? reals_of(r[0]) : std::vector<double>();
}

class MandelRun : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(MandelRun, AStepShorterThanTheBoundIsWarnedOf) {
    const MandelSample m;
    const MandelSolution exact;
    for (double dt : {0.009, 1.0, 5.0}) {
        const Study s = run_voran(m.data(module(GetParam(), 2, "0. " + std::to_string(dt), "1. 1.", "1 1")));
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        // h^2 / (16 c) = 35.156 s.
        const std::string warning = "WARNING: time step      1 of length " + e12(dt) + " is shorter than 3.5156";
        const std::string listing = s.read("etude_calc.list");
        EXPECT_EQ(count(listing, warning), 1) << dt << '\n' << listing;
        EXPECT_EQ(count(s.screen, warning), 1) << dt;
        EXPECT_EQ(count(listing, "E+01 = h*h/(16 theta c):"), 1);
        EXPECT_EQ(count(listing, "consolidation coefficient of group     1: h = " + e12(0.25) + ", c = " +
                                     e12(1.0 / 9000.0) + ", theta = 1.000"),
                  1);
        EXPECT_EQ(count(listing, GetParam().vudi ? "lengthen the step or refine the mesh"
                                                 : "use the undrained start (option INC)"),
                  1);
        // The step settles by the undrained amount.
        const std::vector<double> u = final_displacements(s);
        ASSERT_EQ(u.size(), 2 * m.nodes.size());
        EXPECT_NEAR(settlement(m, u), exact.settlement(dt), 0.01 * exact.settlement(dt)) << dt;
        keep_on_failure(s);
    }
}

TEST_P(MandelRun, StepsOfAHundredSecondsFollowTheClosedForm) {
    const MandelSample m;
    const MandelSolution exact;
    // Steps 5, 10 and 30: t = 500, 1000 and 3000 s.
    const Study s = run_voran(m.data(module(GetParam(), 31, "0. 30*100.", "31*1.", "5*0 1 4*0 1 19*0 1 0")));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_EQ(count(s.read("etude_calc.list"), "WARNING: time step"), 0);
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    const int centre = m.centre();
    double previous = 0.0;
    for (auto [step, t] : {std::pair{5, 500.0}, {10, 1000.0}, {30, 3000.0}}) {
        const State st = stored(f, step);
        ASSERT_EQ(st.heads.size(), size_t(m.sample_nodes())) << step;
        EXPECT_NEAR(pressure(st, centre), exact.pressure(0.0, t), 0.06) << t;
        if (t > 500.0) {
            for (int n : m.axis_row())
                EXPECT_NEAR(pressure(st, n), exact.pressure(m.nodes[size_t(n - 1)][0], t), 0.08)
                    << t << " x " << m.nodes[size_t(n - 1)][0];
        }
        EXPECT_NEAR(settlement(m, st.u), exact.settlement(t), 5e-3 * exact.settlement(t)) << t;
        // The centre's rise above p0 (Mandel-Cryer), then its decay.
        if (t == 500.0) {
            EXPECT_GT(pressure(st, centre), MandelSample::p0() + 0.25);
        }
        if (t == 3000.0) {
            EXPECT_LT(pressure(st, centre), previous - 1.0);
        }
        previous = pressure(st, centre);
    }
    keep_on_failure(s);
}

TEST_P(MandelRun, ALoadDoubledInAShortLaterStepIsWarnedOfThere) {
    const MandelSample m;
    const MandelSolution exact;
    const Study s =
        run_voran(m.data(module(GetParam(), 12, "0. 10*100. 0.009", "11*1. 2.", "10*0 1 1")));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::string listing = s.read("etude_calc.list");
    EXPECT_EQ(count(listing, "WARNING: time step"), 1);
    EXPECT_EQ(count(listing, "WARNING: time step     11 of length " + e12(0.009) + " is shorter than"), 1);
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    const State before = stored(f, 10), after = stored(f, 11);
    ASSERT_EQ(before.heads.size(), size_t(m.sample_nodes()));
    ASSERT_EQ(after.u.size(), before.u.size());
    EXPECT_NEAR(pressure(before, m.centre()), exact.pressure(0.0, 1000.0), 0.06);
    // Superposition: the first load for 1000.009 s and its double for 0.009 s.
    const double expected = exact.settlement(1000.009) + exact.settlement(0.009);
    EXPECT_NEAR(settlement(m, after.u), expected, 0.01 * expected);
    keep_on_failure(s);
}

// The nodal pressures of step `step` that rise towards the drained side x = a
// between neighbours of a row of the sample: the largest rise over p0
// (the closed form falls monotonically from the axis to 0 at x = a).
double largest_rise(const MandelSample &m, const State &s) {
    double rise = 0.0;
    for (int a = 1; a <= m.sample_nodes(); ++a) {
        // The next node of a's row towards x = a.
        int next = 0;
        for (int b = 1; b <= m.sample_nodes(); ++b) {
            const Point &pa = m.nodes[size_t(a - 1)], &pb = m.nodes[size_t(b - 1)];
            if (pb[1] == pa[1] && pb[0] > pa[0] && (next == 0 || pb[0] < m.nodes[size_t(next - 1)][0])) next = b;
        }
        if (next != 0) rise = std::max(rise, pressure(s, next) - pressure(s, a));
    }
    return rise / MandelSample::p0();
}

// Linear cells from rest (kappa 3.75; the swing sets in near h^2 / (4.16 c)
// on square Q4 and h^2 / (4.4 c) on T3 of cells 0.25 x 0.125): a step that
// swings, which the bound h^2 / (6 c) let pass, is warned of; a step above
// the bound is not and gives a monotone field with the undrained settlement.
struct LinearCase {
    const char *shape;
    int n, rows;
    double h, swinging, smooth;
};

TEST_P(MandelRun, LinearCellsAreWarnedOfWhereTheirPressuresSwing) {
    const MandelSolution exact;
    for (const LinearCase &c : {LinearCase{"Q4", 4, 4, 0.25, 120.0, 160.0},
                                LinearCase{"T3", 4, 8, std::hypot(0.25, 0.125), 140.0, 200.0}}) {
        const MandelSample m(c.n, c.rows, c.shape);
        const double bound = c.h * c.h / (3.75 * MandelSample::coefficient());
        for (double dt : {c.swinging, c.smooth}) {
            const Study s = run_voran(m.data(module(GetParam(), 2, "0. " + std::to_string(dt), "1. 1.", "1 1")));
            ASSERT_EQ(s.exit_status, 0) << s.screen;
            const std::string listing = s.read("etude_calc.list");
            const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
            ASSERT_TRUE(f.ok);
            const State st = stored(f, 1);
            ASSERT_EQ(st.heads.size(), size_t(m.sample_nodes()));
            const double rise = largest_rise(m, st);
            if (dt == c.swinging) {
                EXPECT_GT(rise, 0.01) << c.shape << ' ' << dt;
                EXPECT_EQ(count(listing, "WARNING: time step      1 of length " + e12(dt) + " is shorter than " +
                                             e12(bound) + " = h*h/(3.75 theta c):"),
                          1)
                    << c.shape << '\n' << listing;
                EXPECT_EQ(count(s.screen, "WARNING: time step      1 of length"), 1) << c.shape;
            } else {
                EXPECT_LT(rise, 0.01) << c.shape << ' ' << dt;
                EXPECT_EQ(count(listing, "WARNING: time step"), 0) << c.shape;
            }
            EXPECT_NEAR(settlement(m, st.u), exact.settlement(dt), 0.01 * exact.settlement(dt)) << c.shape << ' ' << dt;
            keep_on_failure(s);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Consolidation, MandelRun, ::testing::Values(ModuleCase{"Csli", false}, ModuleCase{"Vudi", true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran::whole
