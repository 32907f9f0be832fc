// Whole runs of module MPNL on a drained plane-stress strip: two OBQ8
// elements, 2 m long, 1 m wide and 0.5 m thick, every pressure and
// temperature held at 0, pulled along x by a force F on its end.  Under
// plane stress the strip carries at most the uniaxial tensile strength
// sigma_u of its soil over its section W t (plane strain would carry more,
// sigma_zz taking a share).  Below it the strip is elastic with
// u_x = sigma x / E and u_y = -nu sigma y / E; the ramp past it cannot
// converge.  Soils: Von Mises (model 11, sqrt(J2) <= k = 10 kPa, sigma_u =
// sqrt(3) k); Drucker-Prager (model 13, C = 10 kPa, phi = 30, psi = 10
// degrees, sigma_u = k/(alpha + 1/sqrt(3)) with alpha = tan phi/r, k =
// 3 C/r, r = sqrt(9 + 12 tan^2 phi)); Mohr-Coulomb through the update of
// model 44 (the same C, phi, psi: sigma_u = 2 C cos phi/(1 + sin phi)).
#include "porous_column.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

namespace voran::whole {
namespace {

constexpr double kE = 1e7, kNu = 0.25, kWidth = 1.0, kThickness = 0.5;

struct Soil {
    const char *name;
    const char *model; // IMOD and the criterion's reals, beta last
    double strength;   // sigma_u
};

double drucker_prager_strength() {
    const double t = std::tan(30.0 * std::numbers::pi / 180.0), r = std::sqrt(9.0 + 12.0 * t * t);
    return (3.0 * 1e4 / r) / (t / r + 1.0 / std::sqrt(3.0));
}

const Soil kSoils[] = {{"VonMises", "11", std::sqrt(3.0) * 1e4},
                       {"DruckerPrager", "13", drucker_prager_strength()},
                       {"MohrCoulombOfModel44", "44", 2e4 * std::cos(std::numbers::pi / 6) / 1.5}};

// Corners 1 to 6 from the origin counter-clockwise round the strip, then the
// mid-sides 7 to 13.
const double kNodes[13][2] = {{0, 0},   {1, 0}, {2, 0},   {2, 1}, {1, 1},   {0, 1},  {0.5, 0},
                              {1.5, 0}, {2, .5}, {1.5, 1}, {.5, 1}, {0, .5}, {1, .5}};

std::string strip_data(const Soil &soil, const std::string &multipliers, int npas1) {
    const bool von_mises = std::string(soil.model) == "11";
    const double limit = soil.strength * kWidth * kThickness;
    std::ostringstream d;
    d.precision(17);
    d << "EXEC\nCOOR\n1 0\n13 2\n";
    for (const auto &x : kNodes) d << x[0] << ' ' << x[1] << '\n';
    d << "ELEM\n1 0\n2 1\n1 9 17\n1 2 5 6 7 13 11 12\n2 3 4 5 8 9 10 13\nOBQ8 OBQ8\n1 1\nsoil\n";
    d << soil.model << " 3 2000. " << kE << ' ' << kNu << " 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 200. 1.E-4 "
      << (von_mises ? "1.E4" : soil.model == std::string("13") ? "1.E4 30. 10." : "1.E4 30. 10. 0.") << " 1. 20. "
      << kThickness << '\n';
    // u_x on the end x = 0, u_y at the origin, p and T everywhere.
    d << "COND\n1\nNUL\n2\n1 1\n1 1 1 1\n2\n2 6 12\n1 0 1 1\n2\n10 2 3 4 5 7 8 9 10 11 13\n0 0 1 1\n0\n";
    // The consistent forces of F on the side 3, 9, 4: F (1/6, 2/3, 1/6).
    d << "CHAR\n1\nSOL\n0\n2\n3 3 9 4\n1\n" << limit / 6 << ' ' << 2 * limit / 3 << ' ' << limit / 6 << "\n0\n";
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
// carries F_lim, sigma_xx = sigma_u everywhere.
class MpnlPlaneStressStrip : public ::testing::TestWithParam<Soil> {};

TEST_P(MpnlPlaneStressStrip, CarriesTheUniaxialStrengthOverItsSection) {
    const Soil &soil = GetParam();
    const Study s = run_voran(strip_data(soil, "0 .5 .9 .99 1.05", 5));
    EXPECT_EQ(s.exit_status, 2) << s.dir;
    EXPECT_EQ(s.read("etude_calc.mesg"), "  200\n");
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    ASSERT_GE(f.sets.size(), 4u);
    const double multipliers[] = {0.5, 0.9, 0.99};
    for (int k = 1; k <= 3; ++k) expect_elastic(stored(f, k), multipliers[k - 1] * soil.strength, k);
    const Stored last = stored(f, 4);
    ASSERT_NE(last.stress, nullptr);
    EXPECT_GT(last.time, 3.0f);
    EXPECT_NEAR(0.99 + 0.06 * (double(last.time) - 3.0), 1.0, 1e-6);
    each_value(*last.stress, 4, [&](int c, double v, int, int node) {
        EXPECT_NEAR(v, c == 0 ? soil.strength : 0.0, 1e-6 * soil.strength) << c << ' ' << node;
    });
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(Soils, MpnlPlaneStressStrip, ::testing::ValuesIn(kSoils),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran::whole
