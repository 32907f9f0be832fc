// Whole runs of modules MPLI and MPNL on cases the Biot-Terzaghi column of
// quadrilaterals does not reach: heat conduction down a column, the
// drained thermal expansion of a free and of a laterally held column, and
// the consolidation column of six-node triangles (MPLI) and of OBQ84
// (MPNL).
#include "porous_column.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// Ten layers of 0.1 x 0.1 m, each cut along its rising diagonal into two
// six-node triangles (corners counter-clockwise, then the mid-sides 1-2,
// 2-3, 3-1).
struct TriangleColumn {
    int ndim = 2;
    double layer_height = 0.1;
    std::vector<Point> nodes;
    std::vector<std::vector<int>> cells;

    TriangleColumn() {
        const double w = 0.1, h = layer_height;
        for (int layer = 0; layer < 10; ++layer) {
            const double y = layer * h;
            const Point a{0, y, 0}, b{w, y, 0}, c{w, y + h, 0}, d{0, y + h, 0};
            for (const auto &t : {std::array<Point, 3>{a, b, c}, std::array<Point, 3>{a, c, d}}) {
                std::vector<int> cell;
                for (const Point &p : t) cell.push_back(add_point(nodes, p));
                for (int k = 0; k < 3; ++k) {
                    const Point &p = t[size_t(k)], &q = t[size_t((k + 1) % 3)];
                    cell.push_back(add_point(nodes, {(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, 0}));
                }
                cells.push_back(cell);
            }
        }
    }
    double height(int n) const { return nodes[size_t(n - 1)][1]; }
    std::vector<int> top() const {
        std::vector<int> out;
        for (int n = 1; n <= int(nodes.size()); ++n)
            if (std::fabs(height(n) - 1.0) < 1e-12) out.push_back(n);
        return out;
    }
    std::vector<int> base() const {
        std::vector<int> out;
        for (int n = 1; n <= int(nodes.size()); ++n)
            if (height(n) == 0.0) out.push_back(n);
        return out;
    }
};

std::string mpli(int npas1, const std::string &times, const std::string &options) {
    return "MPLI\n0\n" + std::to_string(npas1) + '\n' + times + '\n' + options;
}

std::string mpnl(int imet1, int npas1, const std::string &times, const std::string &options) {
    return "MPNL\n0\n10 1.E-6\n" + std::to_string(imet1) + '\n' + std::to_string(npas1) + '\n' + times + '\n' +
           options;
}

// A column's data with the given material line, COND block and modules;
// a zero force on the top nodes as its one load case.
template <class M>
std::string thermal_data(const M &m, const std::string &type, const std::string &soil, const std::string &cond,
                         const std::string &modules) {
    const size_t per = m.cells.front().size();
    std::ostringstream d;
    d.precision(17);
    d << "EXEC\nCOOR\n1 0\n" << m.nodes.size() << ' ' << m.ndim << '\n';
    for (const Point &p : m.nodes) {
        for (int k = 0; k < m.ndim; ++k) d << p[size_t(k)] << ' ';
        d << '\n';
    }
    d << "ELEM\n1 0\n" << m.cells.size() << " 1\n";
    for (size_t e = 0; e <= m.cells.size(); ++e) d << 1 + per * e << ' ';
    d << '\n';
    for (const auto &c : m.cells) {
        for (int n : c) d << n << ' ';
        d << '\n';
    }
    for (size_t e = 0; e < m.cells.size(); ++e) d << type << ' ';
    d << '\n';
    for (size_t e = 0; e < m.cells.size(); ++e) d << "1 ";
    d << "\nsoil\n" << soil << '\n' << cond;
    d << "CHAR\n1\nSOL\n0\n2\n" << list(m.top()) << "\n2\n";
    for (size_t k = 0; k < m.top().size(); ++k) d << "0. ";
    d << "\n0\n" << modules << "STOP\n";
    return d.str();
}

template <class M> std::vector<int> all_nodes(const M &m) {
    std::vector<int> all;
    for (int n = 1; n <= int(m.nodes.size()); ++n) all.push_back(n);
    return all;
}

template <class M> int node_at(const M &m, double x, double y, double z = 0.0) {
    for (int n = 1; n <= int(m.nodes.size()); ++n) {
        const Point &p = m.nodes[size_t(n - 1)];
        if (std::fabs(p[0] - x) < 1e-12 && std::fabs(p[1] - y) < 1e-12 && std::fabs(p[2] - z) < 1e-12) return n;
    }
    return 0;
}

// Plane strain material: E = 10 MPa, nu = 0.25 (G = lambda = 4 MPa),
// M = 60 MPa, b = 1, k = 1e-9; conductivity 2 W/(m K), drained isochoric
// volumetric heat CE0 = 200 J/(m3 K), so the heat equation
// (CE0/T0) dT/dt = div((K/T0) grad T) diffuses at D = K/CE0 = 0.01 m2/s;
// a0 = 200 Pa/K, 3am = 0, T0 = 20 C.
const std::string kSoil2 = "1 1 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 200. 2. 2. 0. 200. 0. 20.";
const std::string kSoil3 =
    "1 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 1.E-9 0. 0. 0. 1. 200. 2. 2. 2. 0. 0. 0. 200. 0. 20.";

// The temperature of a column of height 1 at uniform 1, cooled to 0 at its
// top from t = 0 and insulated at its base: sum over odd m of
// 4/(m pi) sin(m pi z/2) exp(-m2 pi2 D t/4), z = 1 - y the depth.
double cooled_column(double y, double dt) {
    double sum = 0.0;
    const double pi = std::numbers::pi, z = 1.0 - y;
    for (int m = 1; m < 400; m += 2) sum += 4.0 / (m * pi) * std::sin(m * pi * z / 2) * std::exp(-m * m * pi * pi * dt / 4);
    return sum;
}

// Displacements and pressures held; temperature 1 at the start, held at 0
// on the top: the temperatures at t = 5, 19.7 and 84.8 s (D t = 0.05,
// 0.197, 0.848).
template <class M> void expect_cooled_column(const M &m, const std::string &type, bool nonlinear) {
    const bool d3 = m.ndim == 3;
    std::ostringstream cond;
    cond << "COND\n1\nNUL\n2\n" << list(all_nodes(m)) << (d3 ? "\n1 1 1 1 0\n2\n" : "\n1 1 1 0\n2\n")
         << list(m.top()) << (d3 ? "\n1 1 1 1 1\n0\n" : "\n1 1 1 1\n0\n");
    const std::string options = "CFT\n0 372*1\nINT\n1\n1.\n" + kStored;
    const Study s = run_voran(thermal_data(m, type, d3 ? kSoil3 : kSoil2, cond.str(),
                                           nonlinear ? mpnl(3, 373, kTable, options) : mpli(373, kTable, options)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    const int ndim = m.ndim;
    const Stored s1 = stored(f, 1, ndim);
    ASSERT_FALSE(s1.temp.empty());
    // The mixed types carry T on the corners: their mid-sides under the
    // top follow the corners, 0 and 1.
    const bool mixed = type == "OBQ84" || type == "OBT63";
    for (int n = 1; n <= int(m.nodes.size()); ++n) {
        const double y = m.height(n);
        const double expected = y == 1.0 ? 0.0 : (mixed && std::fabs(y - 0.95) < 1e-9) ? 0.5 : 1.0;
        EXPECT_NEAR(s1.temp[size_t(n - 1)], expected, 1e-6) << n;
    }
    const int steps[] = {51, 198, 329};
    const double times[] = {5.0, 19.7, 84.8};
    for (size_t i = 0; i < 3; ++i) {
        const Stored st = stored(f, steps[i], ndim);
        ASSERT_FALSE(st.temp.empty());
        EXPECT_NEAR(st.time, times[i], 1e-4);
        for (int n = 1; n <= int(m.nodes.size()); ++n) {
            const double y = m.height(n), expected = cooled_column(y, 0.01 * times[i]);
            // The steep front just under the top at the first time is
            // resolved less well by ten elements, and less still by the
            // linear temperatures of the mixed types.
            const double tol = (i == 0 && (y > 0.75 || mixed)) ? 0.02 : 0.005;
            EXPECT_NEAR(st.temp[size_t(n - 1)], expected, tol) << "t " << times[i] << " y " << y;
            EXPECT_EQ(st.p[size_t(n - 1)], 0.0f);
            for (int k = 0; k < ndim; ++k) EXPECT_EQ(st.u[size_t(ndim * (n - 1) + k)], 0.0f);
        }
    }
    keep_on_failure(s);
}

TEST(PorousThermalRun, HeatConductionDownAColumnOfObq8) { expect_cooled_column(Column(2), "OBQ8", false); }
TEST(PorousThermalRun, HeatConductionDownAColumnOfObq8InMpnl) { expect_cooled_column(Column(2), "OBQ8", true); }
TEST(PorousThermalRun, HeatConductionDownAColumnOfObq84) { expect_cooled_column(Column(2), "OBQ84", false); }
TEST(PorousThermalRun, HeatConductionDownAColumnOfObt6) { expect_cooled_column(TriangleColumn(), "OBT6", false); }
TEST(PorousThermalRun, HeatConductionDownAColumnOfOth20) { expect_cooled_column(BrickColumn(), "OTH20", false); }

// Uniform temperature rise dT = 10 K imposed in one step, pressures held
// at 0.  Plane strain, free in the plane: sigma_xx = sigma_yy = 0 gives
// eps_xx = eps_yy = a0 dT/(2 (lambda + G)) = 1.25e-4 and sigma_zz =
// lambda tr eps - a0 dT = -a0 dT G/(lambda + G) = -1000 Pa.  Lateral
// rollers (u_x = 0): eps_yy = a0 dT/(lambda + 2G) = 1.6667e-4,
// sigma_xx = sigma_zz = lambda eps_yy - a0 dT = -1333.33 Pa.
struct ExpansionCase {
    const char *name;
    bool rollers;
    bool nonlinear;
};

class ThermalExpansion : public ::testing::TestWithParam<ExpansionCase> {};

TEST_P(ThermalExpansion, PlaneStrainColumn) {
    const Column m(2);
    const bool rollers = GetParam().rollers;
    const std::vector<int> all = all_nodes(m);
    std::ostringstream cond;
    cond << "COND\n1\nNUL\n2\n" << list(all) << (rollers ? "\n1 0 1 0\n" : "\n0 0 1 0\n") << "2\n"
         << list(m.base()) << (rollers ? "\n1 1 1 0\n" : "\n0 1 1 0\n") << "2\n1 " << node_at(m, 0, 0)
         << "\n1 1 1 0\n0\nIMP\n2\n" << list(all) << "\n4\n";
    for (size_t k = 0; k < all.size(); ++k) cond << "10. ";
    cond << "\n0\n";
    const std::string options = "CFT\n0 0\nLIM\n1 1 0. 1.\n";
    const std::string module = GetParam().nonlinear ? mpnl(3, 2, "0 1", options) : mpli(2, "0 1", options);
    const Study s = run_voran(thermal_data(m, "OBQ8", kSoil2, cond.str(), module));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    const Stored end = stored(f, 1);
    ASSERT_FALSE(end.u.empty());
    const double ex = rollers ? 0.0 : 1.25e-4, ey = rollers ? 2000.0 / 1.2e7 : 1.25e-4;
    for (int n = 1; n <= int(m.nodes.size()); ++n) {
        const Point &x = m.nodes[size_t(n - 1)];
        EXPECT_NEAR(end.u[size_t(2 * (n - 1))], ex * x[0], 1e-3 * ey) << n;
        EXPECT_NEAR(end.u[size_t(2 * (n - 1) + 1)], ey * x[1], 1e-3 * ey) << n;
        EXPECT_NEAR(end.temp[size_t(n - 1)], 10.0, 1e-5) << n;
        EXPECT_EQ(end.p[size_t(n - 1)], 0.0f) << n;
    }
    ASSERT_NE(end.stress, nullptr);
    // xx, yy, xy, zz.
    const double sx = rollers ? -2000.0 * 8.0 / 12.0 : 0.0, sz = rollers ? sx : -1000.0;
    const double expected[] = {sx, 0.0, 0.0, sz};
    int checked = 0;
    each_value(*end.stress, 4, [&](int c, double v, int e, int node) {
        EXPECT_NEAR(v, expected[c], 1.0) << c << ' ' << e << ' ' << node;
        ++checked;
    });
    EXPECT_EQ(checked, 4 * 8 * 10);
    keep_on_failure(s);
}

// The axisymmetric column between r = 0.1 and 0.2 m, free radially:
// eps_rr = eps_tt = eps_zz = a0 dT/(3K) = 2000/2e7 = 1e-4, so u_r = 1e-4 r
// and no stress, the hoop component included.
TEST(PorousThermalRun, FreeExpansionOfAnAxisymmetricColumn) {
    Column m(2);
    for (Point &p : m.nodes) p[0] += 0.1;
    const std::vector<int> all = all_nodes(m);
    std::ostringstream cond;
    cond << "COND\n1\nNUL\n2\n" << list(all) << "\n0 0 1 0\n2\n" << list(m.base()) << "\n0 1 1 0\n0\nIMP\n2\n"
         << list(all) << "\n4\n";
    for (size_t k = 0; k < all.size(); ++k) cond << "10. ";
    cond << "\n0\n";
    std::string soil = kSoil2;
    soil[2] = '2';
    const Study s =
        run_voran(thermal_data(m, "OBQ8", soil, cond.str(), mpli(2, "0 1", "CFT\n0 0\nLIM\n1 1 0. 1.\n")));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    const Stored end = stored(f, 1);
    ASSERT_FALSE(end.u.empty());
    for (int n = 1; n <= int(m.nodes.size()); ++n) {
        const Point &x = m.nodes[size_t(n - 1)];
        EXPECT_NEAR(end.u[size_t(2 * (n - 1))], 1e-4 * x[0], 1e-7) << n;
        EXPECT_NEAR(end.u[size_t(2 * (n - 1) + 1)], 1e-4 * x[1], 1e-7) << n;
    }
    ASSERT_NE(end.stress, nullptr);
    each_value(*end.stress, 4, [&](int c, double v, int e, int node) { EXPECT_NEAR(v, 0.0, 1.0) << c << ' ' << e << ' ' << node; });
    keep_on_failure(s);
}

// Plane stress (thickness 0.5 m after T0), free in the plane: no stress,
// and the free thermal strain of the material whatever the thickness,
// which scales every block alike (sigma_zz = 0 lets the plate expand
// across its thickness too).  The isotropic models 1 (MPLI) and 77 (MPNL,
// saturated: the pressure held at 0 is no suction): eps = alpha dT =
// a0 dT/(3K) = 2000 (1 - 2 nu)/1e7 = 1e-4; with type 22 (c_K = 0.01,
// c_G = 0.02) the moduli of the end temperature of the one step:
// x = (K/2G)(1 + 0.1) - 1/3 = 7/12, nu = x/(2x + 1) = 7/26,
// 2G = 1.2e7/(1 + nu), so 3K = 3 (2G)(x + 1/3) = 2.6e7 and
// eps = 1e-4/1.3; the same for the plastic models 10 (Mohr-Coulomb) and
// 11 (Von Mises) with type 22, whose points stay elastic at sigma = 0
// (MPNL), and 1e-4 for the thermal Cam-Clay model 43, on its surface's
// apex at sigma = 0.  The orthotropic model 2 (E1 = 10, E2 = 20 MPa,
// P1 = 0.25, P2 = 0.2, a01 = 200, a02 = 300 Pa/K, direction 1 along x):
// the in-plane part of S a0 dT, S the 3D compliance with x and z alike,
// eps_xx = ((1 - P1) a01/E1 - P2 a02/E2) dT = 1.2e-4 and
// eps_yy = (a02 - 2 P2 a01)/E2 dT = 1.1e-4.
struct FreePlateCase {
    const char *name;
    std::string soil;
    bool mpnl;
    double exx, eyy;
};

class FreePlateInPlaneStress : public ::testing::TestWithParam<FreePlateCase> {};

TEST_P(FreePlateInPlaneStress, ExpandsStressFree) {
    const FreePlateCase &t = GetParam();
    const Column m(2);
    const std::vector<int> all = all_nodes(m);
    std::ostringstream cond;
    cond << "COND\n1\nNUL\n2\n" << list(all) << "\n0 0 1 0\n2\n" << list(m.base()) << "\n0 1 1 0\n2\n1 "
         << node_at(m, 0, 0) << "\n1 1 1 0\n0\nIMP\n2\n" << list(all) << "\n4\n";
    for (size_t k = 0; k < all.size(); ++k) cond << "10. ";
    cond << "\n0\n";
    const std::string options = "CFT\n0 0\nLIM\n1 1 0. 1.\n";
    const std::string module = t.mpnl ? mpnl(3, 2, "0 1", options) : mpli(2, "0 1", options);
    const Study s = run_voran(thermal_data(m, "OBQ8", t.soil, cond.str(), module));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    const Stored end = stored(f, 1);
    ASSERT_FALSE(end.u.empty());
    for (int n = 1; n <= int(m.nodes.size()); ++n) {
        const Point &x = m.nodes[size_t(n - 1)];
        EXPECT_NEAR(end.u[size_t(2 * (n - 1))], t.exx * x[0], 1e-7) << n;
        EXPECT_NEAR(end.u[size_t(2 * (n - 1) + 1)], t.eyy * x[1], 1e-7) << n;
    }
    ASSERT_NE(end.stress, nullptr);
    each_value(*end.stress, 4, [&](int c, double v, int e, int node) { EXPECT_NEAR(v, 0.0, 1.0) << c << ' ' << e << ' ' << node; });
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(
    PorousThermalRun, FreePlateInPlaneStress,
    ::testing::Values(
        FreePlateCase{"LinearIsotropic", "1 3 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 200. 2. 2. 0. 200. 0. 20. 0.5",
                      false, 1e-4, 1e-4},
        FreePlateCase{"Orthotropic",
                      "2 3 2000. 1.E7 2.E7 .25 .2 6.E6 0. 1000. .3 6.E7 1.E-9 1.E-9 0. 1. .8 200. 2. 2. 0. 200. 300. 0. "
                      "20. 0.5",
                      false, 1.2e-4, 1.1e-4},
        FreePlateCase{"NonLinearElastic77",
                      "77 3 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 200. 2. 2. 0. 200. 0. 0. 20. 0.5", true, 1e-4,
                      1e-4},
        FreePlateCase{"NonLinearElastic77Type22",
                      "7722 3 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 200. 2. 2. 0. 200. 0. 0. .01 .02 0. 20. 0.5",
                      true, 1e-4 / 1.3, 1e-4 / 1.3},
        FreePlateCase{"MohrCoulombType22",
                      "1022 3 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 200. 2. 2. 0. 200. 0. 1.E4 30. 30. 1. .01 .02 "
                      "0. 20. 0.5",
                      true, 1e-4 / 1.3, 1e-4 / 1.3},
        FreePlateCase{"VonMisesType22",
                      "1122 3 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 200. 2. 2. 0. 200. 0. 1.E4 1. .01 .02 0. 20. "
                      "0.5",
                      true, 1e-4 / 1.3, 1e-4 / 1.3},
        FreePlateCase{"ThermalCamClay",
                      "43 3 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 200. 2. 2. 0. 200. 0. 1.2 1.E5 10. .01 1. 20. "
                      "0.5",
                      true, 1e-4, 1e-4}),
    [](const auto &info) { return std::string(info.param.name); });

// A plane-stress strip of the orthotropic model 2 (thickness 0.5) drained
// (p and T held at 0), free in x, under q = 120 kPa along y: the
// plane-stress compliance gives eps_yy = -q/E_y and eps_xx = P2 q/E2 with
// direction 1 along x (E_y = E2 = 20 MPa: -6e-3 and 1.2e-3), or eps_yy =
// -q/E1 and eps_xx = P2 q/E2 with direction 1 turned onto y (-1.2e-2 and
// 1.2e-3); sigma_yy = -q, the other stresses 0.
class OrthotropicStrip : public ::testing::TestWithParam<double> {};

TEST_P(OrthotropicStrip, UniaxialStressFollowsTheCompliance) {
    const double angle = GetParam();
    const Column m(2);
    const std::vector<int> all = all_nodes(m);
    std::ostringstream cond;
    cond << "COND\n1\nNUL\n2\n" << list(all) << "\n0 0 1 1\n2\n" << list(m.base()) << "\n0 1 1 1\n2\n1 "
         << node_at(m, 0, 0) << "\n1 1 1 1\n0\n";
    std::ostringstream soil;
    soil << "2 3 2000. 1.E7 2.E7 .25 .2 6.E6 " << angle
         << " 1000. .3 6.E7 1.E-9 1.E-9 0. 1. .8 200. 2. 2. 0. 200. 300. 0. 20. 0.5";
    std::string data = thermal_data(m, "OBQ8", soil.str(), cond.str(), mpli(2, "0 1", "CFT\n0 1\n"));
    // The top forces of q over the width 0.1 and the thickness 0.5.
    std::ostringstream forces;
    for (int n : m.top()) forces << (on_side(m.nodes[size_t(n - 1)][0]) ? -1000.0 : -4000.0) << ' ';
    std::string zeros;
    for (size_t k = 0; k < m.top().size(); ++k) zeros += "0. ";
    const size_t at = data.find("\n2\n" + zeros + "\n");
    ASSERT_NE(at, std::string::npos);
    data.replace(at + 3, zeros.size(), forces.str());
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    const Stored end = stored(f, 1);
    ASSERT_FALSE(end.u.empty());
    const double q = 1.2e5, exx = 0.2 * q / 2e7, eyy = angle == 0.0 ? -q / 2e7 : -q / 1e7;
    for (int n = 1; n <= int(m.nodes.size()); ++n) {
        const Point &x = m.nodes[size_t(n - 1)];
        EXPECT_NEAR(end.u[size_t(2 * (n - 1))], exx * x[0], 1e-3 * std::fabs(eyy) * 0.1) << n;
        EXPECT_NEAR(end.u[size_t(2 * (n - 1) + 1)], eyy * x[1], 1e-3 * std::fabs(eyy)) << n;
    }
    ASSERT_NE(end.stress, nullptr);
    const double expected[] = {0.0, -q, 0.0, 0.0};
    each_value(*end.stress, 4, [&](int c, double v, int e, int node) {
        EXPECT_NEAR(v, expected[c], 1e-3 * q) << c << ' ' << e << ' ' << node;
    });
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(PorousThermalRun, OrthotropicStrip, ::testing::Values(0.0, 90.0),
                         [](const auto &info) { return info.param == 0.0 ? std::string("AlongX") : std::string("AlongY"); });

// Undrained heating of a column held in place (dt = 0, displacements
// held, pressure free, dT = 10 imposed): the fluid content
// m = b tr eps + p/M - 3am dT stays 0, so p = 3am M dT = 1e-4 x 6e7 x 10
// = 60 kPa, and sigma = -(b p + a0 dT) I = -62 kPa (a0 = 200).
TEST(PorousThermalRun, UndrainedHeatingRaisesThePressure) {
    const Column m(2);
    const std::vector<int> all = all_nodes(m);
    std::ostringstream cond;
    cond << "COND\n1\nNUL\n2\n" << list(all) << "\n1 1 0 0\n0\nIMP\n2\n" << list(all) << "\n4\n";
    for (size_t k = 0; k < all.size(); ++k) cond << "10. ";
    cond << "\n0\n";
    const std::string soil = "1 1 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 0. 1. 2.E6 2. 2. 0. 200. 1.E-4 20.";
    for (const bool nonlinear : {false, true}) {
        const std::string options = "CFT\n0 0\nLIM\n1 1 0. 1.\n";
        const Study s = run_voran(
            thermal_data(m, "OBQ8", soil, cond.str(), nonlinear ? mpnl(3, 2, "0 0", options) : mpli(2, "0 0", options)));
        ASSERT_EQ(s.exit_status, 0) << s.screen;
        const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
        ASSERT_TRUE(f.ok);
        const Stored end = stored(f, 1);
        ASSERT_FALSE(end.p.empty());
        for (int n = 1; n <= int(m.nodes.size()); ++n) EXPECT_NEAR(end.p[size_t(n - 1)], 6e4, 1.0) << nonlinear << ' ' << n;
        ASSERT_NE(end.stress, nullptr);
        const double expected[] = {-6.2e4, -6.2e4, 0.0, -6.2e4};
        each_value(*end.stress, 4, [&](int c, double v, int e, int node) {
            EXPECT_NEAR(v, expected[c], 1.0) << nonlinear << ' ' << c << ' ' << e << ' ' << node;
        });
        keep_on_failure(s);
    }
}

INSTANTIATE_TEST_SUITE_P(Porous, ThermalExpansion,
                         ::testing::Values(ExpansionCase{"FreeMpli", false, false},
                                           ExpansionCase{"RollersMpli", true, false},
                                           ExpansionCase{"FreeMpnl", false, true},
                                           ExpansionCase{"RollersMpnl", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// The free brick column: eps = a0 dT/(3K) = 2000/2e7 = 1e-4 in every
// direction, no stress.  MPNL with its full rule (ITN): the reduced
// 2 x 2 x 2 rule of the 20-node brick leaves a zero-energy mode that the
// few supports of a free column do not hold.
TEST(PorousThermalRun, FreeExpansionOfABrickColumn) {
    const BrickColumn m;
    const std::vector<int> all = all_nodes(m);
    std::ostringstream cond;
    cond << "COND\n1\nNUL\n2\n" << list(all) << "\n0 0 0 1 0\n2\n" << list(m.base()) << "\n0 1 0 1 0\n2\n1 "
         << node_at(m, 0, 0, 0) << "\n1 1 1 1 0\n2\n1 " << node_at(m, 0.1, 0, 0) << "\n0 1 1 1 0\n0\nIMP\n2\n"
         << list(all) << "\n5\n";
    for (size_t k = 0; k < all.size(); ++k) cond << "10. ";
    cond << "\n0\n";
    for (const bool nonlinear : {false, true}) {
    const std::string options = "CFT\n0 0\nLIM\n1 1 0. 1.\n";
    const Study s = run_voran(thermal_data(m, "OTH20", kSoil3, cond.str(),
                                           nonlinear ? mpnl(3, 2, "0 1", options + "ITN\n") : mpli(2, "0 1", options)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    const Stored end = stored(f, 1, 3);
    ASSERT_FALSE(end.u.empty());
    for (int n = 1; n <= int(m.nodes.size()); ++n)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(end.u[size_t(3 * (n - 1) + k)], 1e-4 * m.nodes[size_t(n - 1)][size_t(k)], 1e-7) << n << ' ' << k;
    ASSERT_NE(end.stress, nullptr);
    each_value(*end.stress, 6, [&](int c, double v, int e, int node) { EXPECT_NEAR(v, 0.0, 1.0) << c << ' ' << e << ' ' << node; });
    keep_on_failure(s);
    }
}

TEST(PorousThermalRun, BiotTerzaghiColumnOfObt6) {
    const TriangleColumn m;
    ASSERT_EQ(m.top().size(), 3u);
    const Study s = run_voran(column_data(m, "OBT6", mpli(373, kTable, "CFT\n0 372*1\n" + kStored)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    expect_biot_terzaghi(m, f, 1, {51, 198, 329}, 372);
    keep_on_failure(s);
}

TEST(PorousThermalRun, BiotTerzaghiColumnOfObt63) {
    const TriangleColumn m;
    const Study s = run_voran(column_data(m, "OBT63", mpli(373, kTable, "CFT\n0 372*1\n" + kStored)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    expect_biot_terzaghi(m, f, 1, {51, 198, 329}, 372);
    keep_on_failure(s);
}

TEST(PorousThermalRun, BiotTerzaghiColumnOfObq84InMpnl) {
    const Column m(2);
    const Study s = run_voran(column_data(m, "OBQ84", mpnl(3, 373, kTable, "CFT\n0 372*1\n" + kStored)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    expect_biot_terzaghi(m, f, 1, {51, 198, 329}, 372);
    keep_on_failure(s);
}

TEST(PorousThermalRun, BiotTerzaghiColumnOfObt6InMpnl) {
    const TriangleColumn m;
    const Study s = run_voran(column_data(m, "OBT6", mpnl(3, 373, kTable, "CFT\n0 372*1\n" + kStored)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    expect_biot_terzaghi(m, f, 1, {51, 198, 329}, 372);
    keep_on_failure(s);
}

TEST(PorousThermalRun, BiotTerzaghiColumnOfOth20InMpnl) {
    const BrickColumn m;
    const Study s = run_voran(column_data(m, "OTH20", mpnl(3, 373, kTable, "CFT\n0 372*1\n" + kStored)));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    expect_biot_terzaghi(m, f, 1, {51, 198, 329}, 372);
    keep_on_failure(s);
}

} // namespace
} // namespace voran::whole
