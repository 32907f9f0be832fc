// Whole runs of module MPNL on a drained triaxial test: one axisymmetric
// OBQ8 element of Mohr-Coulomb soil (model 10, c = 10 kPa, phi = psi = 30
// degrees), every pressure and temperature held at 0.  An all-round
// pressure of 100 kPa, then the axial pressure raised by 10 kPa a step up to
// 330 kPa and on to 340 kPa, beyond the limit
// sigma1 = sigma3 N + 2 c sqrt(N) = 334.64 kPa (N = 3).
#include "porous_column.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace voran::whole {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Node values of a list, one per node.
std::string values(std::initializer_list<double> v) {
    std::ostringstream s;
    s.precision(17);
    for (double x : v) s << x << ' ';
    return s.str();
}

// The unit square r, z in [0, 1]: corners 1 to 4 from the origin
// counter-clockwise, mid-sides 5 (base), 6 (outer side), 7 (top), 8 (axis).
// The consistent forces of a pressure q: on the outer side 2 pi q (1/6, 2/3,
// 1/6) at nodes 2, 6, 3; on the top 2 pi q (0, 1/3, 1/6) at nodes 4, 7, 3.
std::string triaxial_data(const std::string &options, int npas1, const std::string &times) {
    std::ostringstream d;
    d << "EXEC\nCOOR\n1 0\n8 2\n0 0\n1 0\n1 1\n0 1\n0.5 0\n1 0.5\n0.5 1\n0 0.5\n";
    d << "ELEM\n1 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nOBQ8\n1\nsoil\n";
    d << "10 2 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 200. 1.E-4 1.E4 30. 30. 1. 20.\n";
    // u_r on the axis, u_z on the base, p and T everywhere.
    d << "COND\n1\nNUL\n2\n1 1\n1 1 1 1\n2\n2 4 8\n1 0 1 1\n2\n2 2 5\n0 1 1 1\n2\n3 3 6 7\n0 0 1 1\n0\n";
    const double q = 1e5, a = 1e4;
    d << "CHAR\n1\nSOL\n0\n2\n3 2 6 3\n1\n"
      << values({-kTwoPi * q / 6, -kTwoPi * q * 2 / 3, -kTwoPi * q / 6}) << "\n2\n3 4 7 3\n2\n"
      << values({0.0, -kTwoPi * q / 3, -kTwoPi * q / 6}) << "\n0\n";
    d << "CHAR\n1\nSOL\n0\n2\n3 4 7 3\n2\n" << values({0.0, -kTwoPi * a / 3, -kTwoPi * a / 6}) << "\n0\n";
    d << "MPNL\n0\n20 1.E-6\n3\n" << npas1 << '\n' << times << '\n' << options << "STOP\n";
    return d.str();
}

// Load functions: the all-round case on from t = 1, the axial one rising by
// one unit (10 kPa) a step from t = 1.
std::string functions(int npas1) {
    std::ostringstream s;
    s << "CFT\n0 " << npas1 - 1 << "*1";
    for (int k = 0; k < npas1; ++k) s << ' ' << (k < 1 ? 0 : k - 1);
    s << '\n';
    return s.str();
}

// Components xx (r), yy (z), xy, zz (hoop) at every node of the element.
void expect_stresses(const Stored &st, double axial_kpa, int k) {
    ASSERT_NE(st.stress, nullptr) << k;
    const double expected[4] = {-1e5, -1e3 * axial_kpa, 0.0, -1e5};
    int checked = 0;
    each_value(*st.stress, 4, [&](int c, double v, int, int node) {
        const double x = expected[c];
        // The results file holds 4-byte reals: the applied values to their
        // rounding.
        if (x == 0.0) EXPECT_NEAR(v, 0.0, 1e-8 * 1e5) << k << ' ' << node;
        else EXPECT_NEAR(v, x, 6e-8 * std::fabs(x)) << k << ' ' << c << ' ' << node;
        ++checked;
    });
    EXPECT_EQ(checked, 32) << k;
}

// Up to 330 kPa every step converges and stores the applied stresses; the
// ramp to 340 kPa cannot converge.  Restarts halve the sub-step (three in a
// row at most); without CAL a halved sub-step keeps its length, so the
// converged sub-steps creep towards the limit until the failure ends the
// run with message 200, the unconverged interval stored after the others
// and written to the restart file.
TEST(MpnlTriaxial, MohrCoulombLimitEndsWithMessage200) {
    const int npas1 = 26;
    const Study s = run_voran(triaxial_data(functions(npas1) + "REC\n3\nSTK\nlimit.rep\n", npas1, "0 25*1"));
    EXPECT_EQ(s.exit_status, 2) << s.dir;
    EXPECT_EQ(s.read("etude_calc.mesg"), "  200\n");
    // The state of the failing interval is written for a restart before the
    // run ends.
    EXPECT_GE(records_of(s.read("limit.rep")).size(), 2u);
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.sets.size(), 26u);
    expect_stresses(stored(f, 1), 100.0, 1);
    for (int k = 2; k <= 24; ++k) expect_stresses(stored(f, k), 100.0 + 10.0 * (k - 1), k);
    // The failing interval is stored, between the last converged and the
    // limit, with its time short of the interval's end.
    const Stored last = stored(f, 25);
    ASSERT_NE(last.stress, nullptr);
    EXPECT_LT(last.time, 25.0f);
    EXPECT_GT(last.time, 24.0f);
    const int restarts = count(s.screen, "Recommencement");
    EXPECT_GE(restarts, 3);
    EXPECT_LT(restarts, 200);
    keep_on_failure(s);
}

// With restarts enough to creep forever, the sub-step bound ends the
// interval: a halving below 1e-10 times the interval counts as a failure
// beyond the restarts allowed.
TEST(MpnlTriaxial, SubStepBoundEndsTheCreep) {
    const int npas1 = 26;
    const Study s = run_voran(triaxial_data(functions(npas1) + "REC\n100000\n", npas1, "0 25*1"));
    EXPECT_EQ(s.exit_status, 2) << s.dir;
    EXPECT_EQ(s.read("etude_calc.mesg"), "  200\n");
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.sets.size(), 26u);
    expect_stresses(stored(f, 24), 330.0, 24);
    // The last sub-step tried is the shortest halving of the unit interval
    // not below 1e-10 of it (2^-33); the next halving counts as the failure.
    const size_t at = s.screen.rfind("dt =");
    ASSERT_NE(at, std::string::npos);
    const double last_dt = std::stod(s.screen.substr(at + 4));
    EXPECT_GE(last_dt, 1e-10);
    EXPECT_LT(last_dt, 2e-10);
    EXPECT_LE(count(s.screen, "Recommencement"), 40 * 33);
    keep_on_failure(s);
}

} // namespace
} // namespace voran::whole
