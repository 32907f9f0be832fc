// Whole run of module MPNL on a drained plane-stress strip: two OBQ8
// elements, 2 m long, 1 m wide and 0.5 m thick, of Von Mises soil (model 11,
// sqrt(J2) <= k = 10 kPa), every pressure and temperature held at 0, pulled
// along x by a force F on its end.  Under plane stress the strip carries at
// most the uniaxial strength sqrt(3) k over its section W t: F_lim =
// 8660.25 N (plane strain would carry 2 k, 15 % more).  Below it the strip
// is elastic with u_x = sigma x / E and u_y = -nu sigma y / E; the ramp past
// it cannot converge.
#include "porous_column.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace voran::whole {
namespace {

constexpr double kE = 1e7, kNu = 0.25, kK = 1e4, kWidth = 1.0, kThickness = 0.5;
const double kStrength = std::sqrt(3.0) * kK, kLimit = kStrength * kWidth * kThickness;

// Corners 1 to 6 from the origin counter-clockwise round the strip, then the
// mid-sides 7 to 13.
const double kNodes[13][2] = {{0, 0},   {1, 0}, {2, 0},   {2, 1}, {1, 1},   {0, 1},  {0.5, 0},
                              {1.5, 0}, {2, .5}, {1.5, 1}, {.5, 1}, {0, .5}, {1, .5}};

std::string strip_data(const std::string &multipliers, int npas1) {
    std::ostringstream d;
    d.precision(17);
    d << "EXEC\nCOOR\n1 0\n13 2\n";
    for (const auto &x : kNodes) d << x[0] << ' ' << x[1] << '\n';
    d << "ELEM\n1 0\n2 1\n1 9 17\n1 2 5 6 7 13 11 12\n2 3 4 5 8 9 10 13\nOBQ8 OBQ8\n1 1\nsoil\n";
    d << "11 3 2000. " << kE << ' ' << kNu << " 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 200. 1.E-4 " << kK
      << " 1. 20. " << kThickness << '\n';
    // u_x on the end x = 0, u_y at the origin, p and T everywhere.
    d << "COND\n1\nNUL\n2\n1 1\n1 1 1 1\n2\n2 6 12\n1 0 1 1\n2\n10 2 3 4 5 7 8 9 10 11 13\n0 0 1 1\n0\n";
    // The consistent forces of F on the side 3, 9, 4: F (1/6, 2/3, 1/6).
    d << "CHAR\n1\nSOL\n0\n2\n3 3 9 4\n1\n" << kLimit / 6 << ' ' << 2 * kLimit / 3 << ' ' << kLimit / 6 << "\n0\n";
    d << "MPNL\n0\n20 1.E-6\n3\n" << npas1 << "\n0 " << npas1 - 1 << "*1\nCFT\n" << multipliers << "\nREC\n3\nSTOP\n";
    return d.str();
}

// The stored displacements and stresses (xx, yy, xy, zz at every node of
// both elements) of the elastic strip under sigma.
void expect_elastic(const Stored &st, double sigma, int k) {
    ASSERT_EQ(st.u.size(), 26u) << k;
    for (int n = 0; n < 13; ++n) {
        const double ux = sigma * kNodes[n][0] / kE, uy = -kNu * sigma * kNodes[n][1] / kE;
        // 4-byte reals in the results file.
        EXPECT_NEAR(st.u[size_t(2 * n)], ux, 1e-6 * std::fabs(ux) + 1e-12) << k << ' ' << n + 1;
        EXPECT_NEAR(st.u[size_t(2 * n + 1)], uy, 1e-6 * std::fabs(uy) + 1e-12) << k << ' ' << n + 1;
    }
    ASSERT_NE(st.stress, nullptr) << k;
    int checked = 0;
    each_value(*st.stress, 4, [&](int c, double v, int, int node) {
        EXPECT_NEAR(v, c == 0 ? sigma : 0.0, 1e-6 * sigma) << k << ' ' << c << ' ' << node;
        ++checked;
    });
    EXPECT_EQ(checked, 64) << k;
}

// F at 0.5, 0.9 and 0.99 F_lim: the elastic plane-stress answers.  The ramp
// to 1.05 F_lim (F = F_lim at t = 3 + 1/6) creeps towards the limit by
// halved sub-steps and ends with message 200; the furthest state stored
// carries F_lim, sigma_xx = sqrt(3) k everywhere.
TEST(MpnlPlaneStressStrip, VonMisesStripCarriesTheUniaxialStrengthOverItsSection) {
    const Study s = run_voran(strip_data("0 .5 .9 .99 1.05", 5));
    EXPECT_EQ(s.exit_status, 2) << s.dir;
    EXPECT_EQ(s.read("etude_calc.mesg"), "  200\n");
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    ASSERT_GE(f.sets.size(), 4u);
    const double multipliers[] = {0.5, 0.9, 0.99};
    for (int k = 1; k <= 3; ++k) expect_elastic(stored(f, k), multipliers[k - 1] * kStrength, k);
    const Stored last = stored(f, 4);
    ASSERT_NE(last.stress, nullptr);
    EXPECT_GT(last.time, 3.0f);
    EXPECT_NEAR(0.99 + 0.06 * (double(last.time) - 3.0), 1.0, 1e-6);
    each_value(*last.stress, 4, [&](int c, double v, int, int node) {
        EXPECT_NEAR(v, c == 0 ? kStrength : 0.0, 1e-6 * kStrength) << c << ' ' << node;
    });
    keep_on_failure(s);
}

} // namespace
} // namespace voran::whole
