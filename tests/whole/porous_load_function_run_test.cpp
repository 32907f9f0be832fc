// Whole runs of MPLI and MPNL under load functions that are not zero at the
// first time: a one-point FCH (a constant 1.5) on the top load of the
// Biot-Terzaghi column and a one-point FCL on a prescribed settlement of its
// top, against the undrained and drained solutions of the column; steps past
// the function's last point, which change nothing; and a load function whose
// times decrease, refused as read.
#include "porous_column.hpp"

#include <gtest/gtest.h>

#include <cmath>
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
    std::string data = column_data(m, "OBQ8", module(GetParam(), 4, "0 0 1e6 2e6\nTEM", "FCL\n1 0 1.0\n"));
    std::ostringstream imp;
    imp << "IMP\n2\n" << list(m.top()) << "\n2\n";
    for (size_t i = 0; i < m.top().size(); ++i) imp << "-0.01 ";
    imp << "\n0\n";
    const size_t at = data.find("CHAR\n");
    ASSERT_NE(at, std::string::npos);
    data.insert(at, imp.str());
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
