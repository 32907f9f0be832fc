// Whole runs of module MPNL: the Biot-Terzaghi column of the MPLI runs
// solved by equilibrium iterations under every method family.
#include "porous_column.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

int count_of(const std::string &text, const std::string &what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string mpnl(int imet1, int npas1, const std::string &times, const std::string &options, int niter = 10) {
    return "MPNL\n0\n" + std::to_string(niter) + " 1.E-6\n" + std::to_string(imet1) + '\n' + std::to_string(npas1) +
           '\n' + times + '\n' + options;
}

struct MethodCase {
    const char *name;
    int imet1;
};

class MpnlColumn : public ::testing::TestWithParam<MethodCase> {};

TEST_P(MpnlColumn, BiotTerzaghiValues) {
    const Column m(2);
    const Study s = run_voran(column_data(m, "OBQ8", mpnl(GetParam().imet1, 373, kTable, "CFT\n0 372*1\n" + kStored)));
    ASSERT_EQ(s.exit_status, 0) << s.dir;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.sets.size(), 6u);
    EXPECT_EQ(f.file.c[1].substr(0, 4), "MPNL");
    expect_biot_terzaghi(m, f, 1, {51, 198, 329}, 372);
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(Mpnl, MpnlColumn,
                         ::testing::Values(MethodCase{"ThetaTwoThirds", 0}, MethodCase{"FixedPoint", 1},
                                           MethodCase{"FixedPointEveryStep", 2}, MethodCase{"Newton", 3},
                                           MethodCase{"NewtonWithRateControl", 31}),
                         [](const auto &info) { return std::string(info.param.name); });

// The column of OBQ84 (linear pressures on the mid-sides) gives the same
// values; its point stresses are extrapolated as those of a Q8.
TEST(MpnlColumnOfObq84, BiotTerzaghiValues) {
    const Column m(2);
    const Study s = run_voran(column_data(m, "OBQ84", mpnl(0, 373, kTable, "CFT\n0 372*1\n" + kStored)));
    ASSERT_EQ(s.exit_status, 0) << s.dir;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.sets.size(), 6u);
    expect_biot_terzaghi(m, f, 1, {51, 198, 329}, 372);
    keep_on_failure(s);
}

// IMET1 1 with MPLI's full integration rule (ITN) solves the same linear
// steps as MPLI: every stored value of every set is MPLI's within 1e-6
// relative (against the largest value of its block for values near 0).
TEST(MpnlColumnLikeMpli, EveryStoredValue) {
    const Column m(2);
    const Study a = run_voran(column_data(m, "OBQ8", "MPLI\n0\n373\n" + kTable + "\nCFT\n0 372*1\n" + kStored));
    const Study b = run_voran(column_data(m, "OBQ8", mpnl(1, 373, kTable, "CFT\n0 372*1\nITN\n" + kStored)));
    ASSERT_EQ(a.exit_status, 0) << a.dir;
    ASSERT_EQ(b.exit_status, 0) << b.dir;
    const Rsv4File fa = read_rsv4(a.read("etude_calc.rsv4")), fb = read_rsv4(b.read("etude_calc.rsv4"));
    ASSERT_TRUE(fa.ok);
    ASSERT_TRUE(fb.ok);
    ASSERT_EQ(fa.sets.size(), 6u);
    ASSERT_EQ(fb.sets.size(), fa.sets.size());
    size_t compared = 0;
    for (size_t k = 0; k < fa.sets.size(); ++k) {
        const Rsv4Set &sa = fa.sets[k], &sb = fb.sets[k];
        EXPECT_EQ(sa.number(), sb.number());
        EXPECT_EQ(sa.head.v[0], sb.head.v[0]) << k;
        for (const Rsv4Block &ba : sa.blocks) {
            const Rsv4Block *bb = sb.find(ba.kind(), ba.group(), ba.title());
            ASSERT_NE(bb, nullptr) << k << ' ' << ba.kind() << ' ' << ba.title();
            ASSERT_EQ(bb->values.size(), ba.values.size()) << ba.title();
            double scale = 0.0;
            for (float v : ba.values) scale = std::max(scale, std::fabs(double(v)));
            for (size_t i = 0; i < ba.values.size(); ++i) {
                const double x = ba.values[i], y = bb->values[i];
                const double d = std::fabs(x - y) / std::max(std::fabs(x), 1e-3 * scale + 1e-30);
                EXPECT_LE(d, 1e-6) << k << ' ' << ba.title() << ' ' << i << ": " << x << " " << y;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 1000u);
    keep_on_failure(a);
    keep_on_failure(b);
}

// A step shorter than h^2 / (kappa theta c) (h = 0.1 m, c = 0.01 m2/s;
// kappa 16 for the pressures at every node, 6 for the mixed OBQ84, 3.75
// for the linear OBQ4, whose pressures swing below 0.24 s; theta
// 2/3 for IMET1 0, 1 otherwise and in MPLI) is warned of, the step of
// length 0 (the undrained start) and a longer step are not.
struct ShortStepCase {
    const char *name, *type;
    bool mpli;
    int imet1;
    const char *times, *warning; // warning "": none
};

std::string one_step_module(const ShortStepCase &c) {
    const std::string options = "CFT\n0 1 1\n" + kStorageFiles;
    if (c.mpli) return "MPLI\n0\n3\n" + std::string(c.times) + '\n' + options;
    return mpnl(c.imet1, 3, c.times, options);
}

TEST(MpnlColumnShortSteps, AreWarnedOfBelowTheBound) {
    const ShortStepCase cases[] = {
        {"semi-implicit", "OBQ8", false, 0, "0 0.001 0.5",
         "time step      1 of length 1.00000E-03 is shorter than 9.37500E-02 = h*h/(16 theta c):"},
        {"Newton", "OBQ8", false, 3, "0 0.001 0.5",
         "time step      1 of length 1.00000E-03 is shorter than 6.25000E-02 = h*h/(16 theta c):"},
        {"mixed", "OBQ84", false, 0, "0 0.1 0.3",
         "time step      1 of length 1.00000E-01 is shorter than 2.50000E-01 = h*h/(6 theta c):"},
        {"MPLI", "OBQ8", true, 0, "0 0 0.001",
         "time step      2 of length 1.00000E-03 is shorter than 6.25000E-02 = h*h/(16 theta c):"},
        {"linear", "OBQ4", false, 3, "0 0.2 0.5",
         "time step      1 of length 2.00000E-01 is shorter than 2.66667E-01 = h*h/(3.75 theta c):"},
        {"linear MPLI", "OBQ4", true, 0, "0 0 0.2",
         "time step      2 of length 2.00000E-01 is shorter than 2.66667E-01 = h*h/(3.75 theta c):"},
        {"linear above the bound", "OBQ4", false, 3, "0 0.3 0.6", ""},
        {"undrained start", "OBQ8", false, 0, "0 0 0.1", ""},
        {"MPLI undrained start", "OBQ8", true, 0, "0 0 0.1", ""},
    };
    for (const ShortStepCase &c : cases) {
        const Column m(2, 0.1, 0.1, std::string(c.type) == "OBQ4");
        const Study s = run_voran(column_data(m, c.type, one_step_module(c)));
        ASSERT_EQ(s.exit_status, 0) << c.name << ' ' << s.dir;
        const std::string listing = s.read("etude_calc.list");
        const int warned = count_of(listing, "WARNING: time step");
        if (*c.warning == 0) {
            EXPECT_EQ(warned, 0) << c.name;
        } else {
            EXPECT_EQ(warned, 1) << c.name;
            EXPECT_EQ(count_of(listing, c.warning), 1) << c.name << '\n' << listing;
            EXPECT_EQ(count_of(s.screen, c.warning), 1) << c.name;
            EXPECT_EQ(count_of(listing, "consolidation coefficient of group     1: h = 1.00000E-01, c = 1.00000E-02"),
                      1)
                << c.name;
            EXPECT_EQ(count_of(listing, "take a first step of length 0 (undrained start)"), 1) << c.name;
            EXPECT_EQ(count_of(listing, "the mixed types (OBT63, OBQ84,"), std::string(c.type) == "OBQ8" ? 1 : 0)
                << c.name;
        }
        if (std::string(c.type) == "OBQ4" && *c.warning == 0) {
            // Terzaghi's field falls from the base to the drained top: no
            // pressure above its neighbour below by 1 % of p0 (100 kPa).
            const std::vector<double> p = storage_record(s, "p.stk");
            ASSERT_EQ(p.size(), m.nodes.size()) << c.name;
            for (int a = 1; a <= int(m.nodes.size()); ++a)
                for (int b = 1; b <= int(m.nodes.size()); ++b)
                    if (m.nodes[size_t(b - 1)][0] == m.nodes[size_t(a - 1)][0] &&
                        std::fabs(m.height(b) - m.height(a) - 0.1) < 1e-9) {
                        EXPECT_LT(p[size_t(b - 1)] - p[size_t(a - 1)], 1e3) << c.name << " node " << b;
                    }
        }
        keep_on_failure(s);
    }
}

// Steps of 0.1 s from rest under the Newton method (above the bound 0.0625
// s): no warning, and at t = 5 s the settlement and every pressure of the
// column's edge x = 0 of Terzaghi's series (c = 0.01 m2/s, H = 1 m, p0 =
// 100 kPa under the drained top).
TEST(MpnlColumnShortSteps, StepsAboveTheBoundFollowTerzaghi) {
    const Column m(2);
    const Study s = run_voran(column_data(m, "OBQ8", mpnl(3, 51, "0 50*0.1", "CFT\n0 50*1\n" + kStorageFiles)));
    ASSERT_EQ(s.exit_status, 0) << s.dir;
    EXPECT_EQ(count_of(s.read("etude_calc.list"), "WARNING: time step"), 0);
    const std::vector<double> p = storage_record(s, "p.stk"), u = storage_record(s, "u.stk");
    ASSERT_EQ(p.size(), m.nodes.size());
    ASSERT_EQ(u.size(), 2 * m.nodes.size());
    const double t = 5.0, c = 0.01;
    const auto series = [&](double depth, bool degree) {
        double sum = 0.0;
        for (int k = 0; k < 200; ++k) {
            const double n = 2 * k + 1, decay = std::exp(-n * n * M_PI * M_PI * c * t / 4.0);
            sum += degree ? 8.0 / (n * n * M_PI * M_PI) * decay : 4.0 / (n * M_PI) * std::sin(n * M_PI * depth / 2.0) * decay;
        }
        return degree ? 1.0 - sum : 1e5 * sum;
    };
    int checked = 0;
    for (int n = 1; n <= int(m.nodes.size()); ++n) {
        if (m.nodes[size_t(n - 1)][0] != 0.0) continue;
        EXPECT_NEAR(p[size_t(n - 1)], series(1.0 - m.height(n), false), 1e3) << "node " << n;
        ++checked;
    }
    EXPECT_EQ(checked, 21);
    double settlement = 0.0;
    for (int n : m.top()) settlement -= u[size_t(2 * (n - 1) + 1)];
    settlement /= double(m.top().size());
    // Undrained 1.2e5 / (E_oed + b^2 M) = 1/600 m, drained 1.2e5 / E_oed = 0.01 m.
    EXPECT_NEAR(settlement, 1.0 / 600 + (0.01 - 1.0 / 600) * series(0.0, true), 2.5e-5);
    keep_on_failure(s);
}

} // namespace
} // namespace voran::whole
