// Whole runs of MPLI and MPNL under load functions that are not zero at the
// first time: a one-point FCH (a constant 1.5) on the top load of the
// Biot-Terzaghi column and a one-point FCL on a prescribed settlement of its
// top, against the undrained and drained solutions of the column; steps past
// the function's last point, which change nothing; and a load function whose
// times decrease, refused as read.
#include "porous_column.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

std::string mpli(int npas1, const std::string &times, const std::string &options) {
    return "MPLI\n0\n" + std::to_string(npas1) + '\n' + times + '\n' + options;
}

std::string mpnl(int imet1, int npas1, const std::string &times, const std::string &options, int niter = 20) {
    return "MPNL\n0\n" + std::to_string(niter) + " 1.E-6\n" + std::to_string(imet1) + '\n' + std::to_string(npas1) +
           '\n' + times + '\n' + options;
}

struct ModuleCase {
    const char *name;
    bool nonlinear;
    int imet1;
};

std::string module(const ModuleCase &c, int npas1, const std::string &times, const std::string &options) {
    return c.nonlinear ? mpnl(c.imet1, npas1, times, options) : mpli(npas1, times, options);
}

// The column's data with its top nodes' u_y prescribed at -settlement (in
// its one condition set, whose function FCL gives); empty when the data
// holds no CHAR to put it before.
std::string settled_top(const Column &m, std::string data, double settlement) {
    std::ostringstream imp;
    imp << "IMP\n2\n" << list(m.top()) << "\n2\n";
    for (size_t i = 0; i < m.top().size(); ++i) imp << -settlement << ' ';
    imp << "\n0\n";
    const size_t at = data.find("CHAR\n");
    if (at == std::string::npos) return "";
    return data.insert(at, imp.str());
}

class ConstantFunction : public ::testing::TestWithParam<ModuleCase> {};

// Column of the Biot-Terzaghi runs (E_oed 12 MPa, b 1, M 60 MPa, top
// drained) under 1.5 times its 120 kPa: undrained at once (a first step of
// no length) the pressure is b M q / (E_oed + b2 M) = 150 kPa and the
// strain q / (E_oed + b2 M) = 2.5e-3 below the drained top element (the
// mid-height nodes at -1.25 mm); drained (t = 1e6 s, the slowest mode left
// at 4e-5 by the implicit step) the settlement is q H / E_oed = 15 mm with
// no pressure; two more steps change nothing.
TEST_P(ConstantFunction, OnePointFchLoadsFromTheFirstStep) {
    const Column m(2);
    const Study s =
        run_voran(column_data(m, "OBQ8", module(GetParam(), 5, "0 0 1e6 2e6 3e6\nTEM", "FCH\n1 0 1.5\n")));
    ASSERT_EQ(s.exit_status, 0) << s.dir;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    const Stored s0 = stored(f, 0), s1 = stored(f, 1);
    ASSERT_FALSE(s1.p.empty());
    EXPECT_NEAR(settlement_mm(m, s0), 0.0, 1e-12);
    EXPECT_NEAR(base_pressure_kpa(m, s1), 150.0, 0.5);
    for (int n = 1; n <= int(m.nodes.size()); ++n)
        if (std::fabs(m.height(n) - 0.5) < 1e-12) {
            EXPECT_NEAR(s1.u[size_t(2 * (n - 1) + 1)], -1.25e-3, 5e-6) << n;
        }
    for (int k = 2; k <= 4; ++k) {
        const Stored sk = stored(f, k);
        ASSERT_FALSE(sk.p.empty()) << k;
        EXPECT_NEAR(settlement_mm(m, sk), 15.0, 0.01) << k;
        EXPECT_NEAR(base_pressure_kpa(m, sk), 0.0, 0.1) << k;
    }
    keep_on_failure(s);
}

// The top settles by 10 mm, prescribed by a set whose FCL is one point
// (1.0): undrained at once (a first step of no length) the top nodes are
// there and the column below them strains (the drained top element takes
// more than its share); drained (t = 1e6 s and after) every node sits at
// -0.01 y, the mid-height ones at -5 mm.
TEST_P(ConstantFunction, OnePointFclSettlesTheColumnFromTheFirstStep) {
    const Column m(2);
    const std::string data =
        settled_top(m, column_data(m, "OBQ8", module(GetParam(), 4, "0 0 1e6 2e6\nTEM", "FCL\n1 0 1.0\n")), 0.01);
    ASSERT_FALSE(data.empty());
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.dir;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    const Stored s1 = stored(f, 1);
    ASSERT_FALSE(s1.u.empty());
    for (int n : m.top()) EXPECT_NEAR(s1.u[size_t(2 * (n - 1) + 1)], -0.01, 1e-9) << n;
    int mid = 0;
    for (int n = 1; n <= int(m.nodes.size()); ++n)
        if (std::fabs(m.height(n) - 0.5) < 1e-12) {
            EXPECT_LT(s1.u[size_t(2 * (n - 1) + 1)], -4e-3) << n;
            ++mid;
        }
    EXPECT_GT(mid, 0);
    for (int k = 2; k <= 3; ++k) {
        const Stored sk = stored(f, k);
        ASSERT_FALSE(sk.u.empty()) << k;
        for (int n = 1; n <= int(m.nodes.size()); ++n)
            EXPECT_NEAR(sk.u[size_t(2 * (n - 1) + 1)], -0.01 * m.height(n), 1e-7) << k << ' ' << n;
    }
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(Porous, ConstantFunction,
                         ::testing::Values(ModuleCase{"Mpli", false, 0}, ModuleCase{"MpnlFixedPoint", true, 1},
                                           ModuleCase{"MpnlNewton", true, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

// Steps past the last point of a settlement's FCL (0 at t = 0, 1 at
// t = 10 s: the top of the column down by 20 mm), the column still
// consolidating after it, then drained (t = 1e4 s on), a one-point FCH
// holding half the top load (it goes to the reactions of the prescribed
// top): a step in which nothing changes any more has a second member of
// round-off alone, which the residual test must not take for its
// reference.  Every step converges, the last two changing nothing, drained
// (no pressure left): the elastic soil within two iterations at the drained
// strain (u_y = -0.02 y at every node); a Drucker-Prager soil, whose last
// steps still take up the last of the drainage, also with the settlement
// taken back to 0 at t = 20 s.
struct PastTheEnd {
    const char *name;
    bool plastic;
    int imet1;
    bool back;
};

class StepsPastTheEnd : public ::testing::TestWithParam<PastTheEnd> {};

TEST_P(StepsPastTheEnd, ConvergeAndKeepTheDrainedState) {
    const PastTheEnd &c = GetParam();
    const Column m(2);
    const std::string fcl = c.back ? "FCL\n3 0 0 10 1 20 0\n" : "FCL\n2 0 0 10 1\n";
    std::string data = column_data(m, "OBQ8", mpnl(c.imet1, 9, "0 5 10 20 40 100 1e4 1e5 2e5\nTEM",
                                                     "FCH\n1 0 0.5\n" + fcl, 40));
    if (c.plastic) {
        const std::string elastic = "\nsoil\n1 1 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 200. 1.E-4 20.\n";
        const size_t at = data.find(elastic);
        ASSERT_NE(at, std::string::npos);
        data.replace(at, elastic.size(),
                     "\nsoil\n14 1 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 200. 1.E-4 "
                     "10. 30. 10. -3. 1. 20.\n");
    }
    data = settled_top(m, data, 0.02);
    ASSERT_FALSE(data.empty());
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.dir;
    // The iterations of each interval's last sub-step.
    std::vector<int> iterations;
    const std::string listing = s.read("etude_calc.list");
    static const std::regex count(R"(Number of iterations \.+ = +(\d+))");
    for (auto i = std::sregex_iterator(listing.begin(), listing.end(), count); i != std::sregex_iterator(); ++i)
        iterations.push_back(std::stoi((*i)[1].str()));
    ASSERT_EQ(iterations.size(), 8u);
    if (!c.plastic) {
        EXPECT_LE(iterations[6], 2);
        EXPECT_LE(iterations[7], 2);
    }
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    const Stored s7 = stored(f, 7), s8 = stored(f, 8);
    ASSERT_FALSE(s7.u.empty());
    ASSERT_FALSE(s8.u.empty());
    for (int n = 1; n <= int(m.nodes.size()); ++n) {
        const size_t uy = size_t(2 * (n - 1) + 1);
        if (!c.plastic) {
            EXPECT_NEAR(s8.u[uy], -0.02 * m.height(n), 1e-7) << n;
        }
        EXPECT_NEAR(s8.u[uy], s7.u[uy], 1e-8) << n; // 4-byte reals
        EXPECT_NEAR(s7.p[size_t(n - 1)], 0.0, 1.0) << n;
        EXPECT_NEAR(s8.p[size_t(n - 1)], 0.0, 1e-2) << n;
    }
    for (int n : m.top()) EXPECT_NEAR(s8.u[size_t(2 * (n - 1) + 1)], c.back ? 0.0 : -0.02, 1e-8) << n;
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(Porous, StepsPastTheEnd,
                         ::testing::Values(PastTheEnd{"ElasticReusedMatrix", false, 2, false},
                                           PastTheEnd{"ElasticNewton", false, 31, false},
                                           PastTheEnd{"DruckerPragerFixedPoint", true, 1, false},
                                           PastTheEnd{"DruckerPragerNewton", true, 3, false},
                                           PastTheEnd{"DruckerPragerSettledAndBack", true, 2, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A load function whose times decrease (pairs (0, 0), (2, 1), (1, 1.5))
// or a condition function of a time that is not a number is refused as it
// is read, naming the datum and its range, before any step is computed.
struct RefusedFunction {
    const char *name;
    bool nonlinear;
    std::string option, message;
};

class FunctionTimes : public ::testing::TestWithParam<RefusedFunction> {};

TEST_P(FunctionTimes, ThatDecreaseAreRefusedAsRead) {
    const RefusedFunction &c = GetParam();
    const Column m(2);
    const ModuleCase mc{c.name, c.nonlinear, 1};
    const Study s = run_voran(column_data(m, "OBQ8", module(mc, 4, "0 1 2 3\nTEM", c.option)));
    EXPECT_EQ(s.exit_status, 1) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg"), " 1001\n");
    EXPECT_NE(s.screen.find(c.message), std::string::npos) << s.screen;
    EXPECT_NE(s.read("etude_calc.list").find(c.message), std::string::npos);
    EXPECT_EQ(s.screen.find("(t = "), std::string::npos) << s.screen;
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(
    Porous, FunctionTimes,
    ::testing::Values(
        RefusedFunction{"MpliFch", false, "FCH\n3 0 0 2 1 1 1.5\n",
                        " **** MPLI FCH VFT(5,1) = 1.00000E+00 incorrect value, expected VFT(5,1) >= 2 ****"},
        RefusedFunction{"MpnlFch", true, "FCH\n3 0 0 2 1 1 1.5\n",
                        " **** MPNL FCH VFT(5,1) = 1.00000E+00 incorrect value, expected VFT(5,1) >= 2 ****"},
        RefusedFunction{"MpnlFchBeforeItsStart", true, "FCH\n2 3 0 -1 1\n",
                        " **** MPNL FCH VFT(3,1) = -1.00000E+00 incorrect value, expected VFT(3,1) >= 3 ****"},
        RefusedFunction{"MpliFcl", false, "FCL\n2 1 1 0.5 1\n",
                        " **** MPLI FCL VCOND(3,1) = 5.00000E-01 incorrect value, expected VCOND(3,1) >= 1 ****"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran::whole
