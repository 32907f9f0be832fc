// Whole runs of the 3D thermo-hydro-mechanical elements (OTH8, OTH20,
// OTT104, OTP156) in MPLI and MPNL against answers by hand and by series:
// the undrained triaxial block loaded along z, the Biot-Terzaghi column of
// OTH8 and of OTT104 in MPLI and of OTH20 under MPNL's iterations; the
// zero-energy modes of a barely held OTH20 under the reduced rule of MPNL
// and of MPLI.
#include "porous_column.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// Reference positions of the quadratic tetrahedron (corners, then the
// mid-sides of 1-2, 2-3, 3-1, 1-4, 2-4, 3-4) and of the prism's triangle
// (corners, then the mid-sides of 1-2, 2-3, 3-1); the 15-node prism takes
// the triangle's corners at zeta = -1 and 1, its mid-sides at -1, the
// vertical mid-edges, then the mid-sides at 1.
constexpr double kT10[10][3] = {{0, 0, 0},     {1, 0, 0},   {0, 1, 0},   {0, 0, 1},     {0.5, 0, 0},
                                {0.5, 0.5, 0}, {0, 0.5, 0}, {0, 0, 0.5}, {0.5, 0, 0.5}, {0, 0.5, 0.5}};
constexpr double kTri[3][2] = {{1, 0}, {0, 1}, {0, 0}};
constexpr int kP15[15][2] = {{0, -1}, {1, -1}, {2, -1}, {0, 1}, {1, 1}, {2, 1}, {3, -1}, {4, -1},
                             {5, -1}, {0, 0},  {1, 0},  {2, 0}, {3, 1}, {4, 1}, {5, 1}};

// A block [0, a] x [0, b] x [0, c] cut into nx x ny x nz cells, each one
// brick of 8 or 20 nodes, two 15-node prisms (axis z) or six 10-node
// tetrahedra around the cell's diagonal.
struct Block {
    int ndim = 3;
    int per;
    std::vector<Point> nodes;
    std::vector<std::vector<int>> cells;
    std::vector<double> face; // the area of each cell's face on z = c (0 when none)
    std::array<double, 3> size;
    int up;                    // the loaded axis: 2 (z) or, for the column, 1 (y)
    double layer_height = 0.0; // the cell height along y

    Block(int nodes_per, std::array<int, 3> n, std::array<double, 3> len, int axis = 2)
        : per(nodes_per), size(len), up(axis), layer_height(len[1] / n[1]) {
        const std::array<double, 3> h = {len[0] / n[0], len[1] / n[1], len[2] / n[2]};
        for (int k = 0; k < n[2]; ++k)
            for (int j = 0; j < n[1]; ++j)
                for (int i = 0; i < n[0]; ++i) {
                    const Point o = {i * h[0], j * h[1], k * h[2]};
                    // A point of the cell from its coordinates in the unit cube.
                    const auto at = [&](double u, double v, double w) {
                        return add_point(nodes, {o[0] + u * h[0], o[1] + v * h[1], o[2] + w * h[2]});
                    };
                    const bool top = up == 2 ? k == n[2] - 1 : j == n[1] - 1;
                    const double area = up == 2 ? h[0] * h[1] : h[0] * h[2];
                    if (per == 8 || per == 20) {
                        std::vector<int> c;
                        for (int q = 0; q < per; ++q)
                            c.push_back(at((1 + kH20[q][0]) / 2, (1 + kH20[q][1]) / 2, (1 + kH20[q][2]) / 2));
                        push(c, top ? area : 0.0);
                    } else if (per == 15) {
                        // Triangles (1, 0), (1, 1), (0, 0) and (1, 1), (0, 1), (0, 0)
                        // of the cell's base, both counter-clockwise seen from +z.
                        const double tri[2][3][2] = {{{1, 0}, {1, 1}, {0, 0}}, {{1, 1}, {0, 1}, {0, 0}}};
                        for (const auto &t : tri) {
                            // Triangle node positions: the corners, then the mid-sides.
                            double pos[6][2];
                            for (int a = 0; a < 3; ++a)
                                for (int d = 0; d < 2; ++d) {
                                    pos[a][d] = t[a][d];
                                    pos[3 + a][d] = (t[a][d] + t[(a + 1) % 3][d]) / 2;
                                }
                            std::vector<int> c;
                            for (const auto &q : kP15) c.push_back(at(pos[q[0]][0], pos[q[0]][1], (1.0 + q[1]) / 2));
                            push(c, top && up == 2 ? area / 2 : 0.0);
                        }
                    } else {
                        const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
                        for (const auto &p : perms) {
                            std::array<std::array<double, 3>, 4> v{};
                            v[1][size_t(p[0])] = 1;
                            v[2] = v[1];
                            v[2][size_t(p[1])] = 1;
                            v[3] = {1, 1, 1};
                            // Right-handed: (v1 x v2) . v3 > 0.
                            const double det = (v[1][1] * v[2][2] - v[1][2] * v[2][1]) * v[3][0] +
                                               (v[1][2] * v[2][0] - v[1][0] * v[2][2]) * v[3][1] +
                                               (v[1][0] * v[2][1] - v[1][1] * v[2][0]) * v[3][2];
                            if (det < 0) std::swap(v[1], v[2]);
                            std::vector<int> c;
                            int on_top = 0;
                            for (const auto &r : kT10) {
                                std::array<double, 3> x{};
                                for (int d = 0; d < 3; ++d)
                                    x[size_t(d)] = r[0] * v[1][size_t(d)] + r[1] * v[2][size_t(d)] + r[2] * v[3][size_t(d)];
                                c.push_back(at(x[0], x[1], x[2]));
                                if (&r - kT10 < 4 && x[size_t(up)] == 1.0) ++on_top;
                            }
                            push(c, top && on_top == 3 ? area / 2 : 0.0);
                        }
                    }
                }
    }
    void push(const std::vector<int> &c, double top_face) {
        cells.push_back(c);
        face.push_back(top_face);
    }
    // Consistent nodal forces (along the loaded axis) of a pressure q on the
    // top face of the block (the prisms only along z).
    std::map<int, double> top_forces(double q) const {
        const int corners = per == 20 || per == 8 ? 8 : per == 15 ? 6 : 4;
        std::map<int, double> f;
        for (size_t e = 0; e < cells.size(); ++e) {
            if (face[e] == 0.0) continue;
            const double a = face[e];
            for (int k = 0; k < per; ++k) {
                const int n = cells[e][size_t(k)];
                if (std::fabs(nodes[size_t(n - 1)][size_t(up)] - size[size_t(up)]) > 1e-12) continue;
                // Q4 face: q A / 4 a corner; Q8: -q A / 12 a corner, q A / 3 a
                // mid-side; T6: nothing at the corners, q A / 3 a mid-side.
                const double share = per == 8 ? 0.25 : per == 20 ? (k < corners ? -1.0 / 12 : 1.0 / 3)
                                                                  : (k < corners ? 0.0 : 1.0 / 3);
                f[n] -= q * a * share;
            }
        }
        return f;
    }
    // What the Biot-Terzaghi checks ask of a column along y.
    double height(int n) const { return nodes[size_t(n - 1)][1]; }
    std::vector<int> top() const {
        std::vector<int> out;
        for (int n = 1; n <= int(nodes.size()); ++n)
            if (std::fabs(height(n) - size[1]) < 1e-12) out.push_back(n);
        return out;
    }
    std::vector<int> base() const {
        std::vector<int> out;
        for (int n = 1; n <= int(nodes.size()); ++n)
            if (height(n) == 0.0) out.push_back(n);
        return out;
    }
};

// The 3D soil of the column (E = 10 MPa, nu = 0.25, b = 1, M = 60 MPa).
const char *const kSoil3 = "soil\n1 2000. 1.E7 .25 1000. .3 6.E7 1.E-9 1.E-9 1.E-9 0. 0. 0. 1. 2.E6 2. 2. 2. 0. 0. 0. "
                           "200. 1.E-4 20.\n";

// COOR, ELEM and the material of one group of `type` elements.
template <class M> std::string mesh3(const M &m, const std::string &type) {
    std::ostringstream d;
    d.precision(17);
    d << "COOR\n1 0\n" << m.nodes.size() << " 3\n";
    for (const Point &p : m.nodes) d << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
    d << "ELEM\n1 0\n" << m.cells.size() << " 1\n";
    const size_t per = m.cells.front().size();
    // Short lines: eight values a line.
    for (size_t e = 0; e <= m.cells.size(); ++e) d << 1 + per * e << (e % 8 == 7 ? '\n' : ' ');
    d << '\n';
    for (const auto &c : m.cells) {
        for (int n : c) d << n << ' ';
        d << '\n';
    }
    for (size_t e = 0; e < m.cells.size(); ++e) d << type << (e % 8 == 7 ? '\n' : ' ');
    d << '\n';
    for (size_t e = 0; e < m.cells.size(); ++e) d << (e % 8 == 7 ? "1\n" : "1 ");
    d << '\n' << kSoil3;
    return d.str();
}

// Undrained triaxial loading of a block 0.2 x 0.3 x 1 m along z: rollers on
// x = 0, y = 0 and z = 0, T held, p free everywhere, q = 120 kPa on the top
// z = 1 as consistent nodal forces, one step of DT = 0.
// By hand: K = E / (3 (1 - 2 nu)) = 6.667 MPa, G = 4 MPa, the undrained
// bulk modulus K_u = K + b2 M = 66.667 MPa, so
//   eps_v = -q / (3 K_u) = -6e-4,  p = -b M eps_v = 36 kPa,
//   eps_z - eps_x = -q / (2 G) = -0.015: eps_x = eps_y = 4.8e-3,
//   eps_z = -0.0102; the stored total stresses sigma_zz = -q and nothing
//   else (sigma' = sigma + b p: 36, 36, -84 kPa, lambda eps_v + 2 G eps).
struct UndrainedCase {
    const char *name;
    const char *type;
    int per;
    const char *module;
};

class UndrainedBlock : public ::testing::TestWithParam<UndrainedCase> {};

TEST_P(UndrainedBlock, TriaxialAlongZ) {
    const Block m(GetParam().per, {2, 2, 3}, {0.2, 0.3, 1.0});
    std::ostringstream d;
    d.precision(17);
    d << "EXEC\n" << mesh3(m, GetParam().type);
    // One group of nodes per mask.
    std::map<std::string, std::vector<int>> groups;
    for (int n = 1; n <= int(m.nodes.size()); ++n) {
        const Point &x = m.nodes[size_t(n - 1)];
        std::string k;
        for (int c = 0; c < 3; ++c) k += x[size_t(c)] == 0.0 ? "1 " : "0 ";
        groups[k + "0 1"].push_back(n);
    }
    d << "COND\n1\nNUL\n";
    for (const auto &[k, g] : groups) d << "2\n" << list(g) << '\n' << k << '\n';
    d << "0\n";
    const std::map<int, double> fz = m.top_forces(1.2e5);
    double total = 0.0;
    std::vector<int> top;
    for (const auto &[n, f] : fz) {
        top.push_back(n);
        total += f;
    }
    EXPECT_NEAR(total, -1.2e5 * 0.2 * 0.3, 1e-6);
    d << "CHAR\n1\nSOL\n0\n2\n" << list(top) << "\n3\n";
    for (const auto &[n, f] : fz) d << f << ' ';
    d << "\n0\n";
    if (std::string(GetParam().module) == "MPLI") d << "MPLI\n0\n2\n0 0\nCFT\n0 1\nSRE\n1 1\n1\nSTOP\n";
    else d << "MPNL\n0\n10 1.E-6\n0\n2\n0 0\nCFT\n0 1\nSRE\n1 1\n1\nSTOP\n";
    const Study s = run_voran(d.str());
    ASSERT_EQ(s.exit_status, 0) << s.dir;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    const Stored st = stored(f, 1, 3);
    ASSERT_FALSE(st.p.empty());
    const double eps[3] = {4.8e-3, 4.8e-3, -0.0102};
    for (int n = 1; n <= int(m.nodes.size()); ++n) {
        const Point &x = m.nodes[size_t(n - 1)];
        EXPECT_NEAR(st.p[size_t(n - 1)], 3.6e4, 1e-4 * 3.6e4) << n;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(st.u[size_t(3 * (n - 1) + c)], eps[c] * x[size_t(c)], 1e-5 * 0.0102) << n << ' ' << c;
        EXPECT_EQ(st.temp[size_t(n - 1)], 0.0f);
    }
    ASSERT_NE(st.stress, nullptr);
    const double expected[6] = {0.0, 0.0, -1.2e5, 0.0, 0.0, 0.0};
    int checked = 0;
    each_value(*st.stress, 6, [&](int c, double v, int e, int node) {
        EXPECT_NEAR(v, expected[c], 1e-4 * 1.2e5) << c << ' ' << e << ' ' << node;
        ++checked;
    });
    EXPECT_EQ(checked, 6 * m.per * int(m.cells.size()));
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(
    Elements, UndrainedBlock,
    ::testing::Values(UndrainedCase{"Oth8", "OTH8", 8, "MPLI"}, UndrainedCase{"Oth20", "OTH20", 20, "MPLI"},
                      UndrainedCase{"Ott104", "OTT104", 10, "MPLI"}, UndrainedCase{"Otp156", "OTP156", 15, "MPLI"},
                      UndrainedCase{"Oth8Mpnl", "OTH8", 8, "MPNL"}, UndrainedCase{"Oth20Mpnl", "OTH20", 20, "MPNL"},
                      UndrainedCase{"Ott104Mpnl", "OTT104", 10, "MPNL"},
                      UndrainedCase{"Otp156Mpnl", "OTP156", 15, "MPNL"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The Biot-Terzaghi column in twenty layers of OTH8 (linear displacements
// and pressures, 0.05 m high) under MPLI, against the series solution with
// the tolerances of the 20-node column.
TEST(PorousBrickColumn, BiotTerzaghiOfOth8) {
    const BrickColumn m(8, 20);
    ASSERT_EQ(m.nodes.size(), 84u);
    ASSERT_EQ(m.top().size(), 4u);
    const Study s = run_voran(column_data(m, "OTH8", "MPLI\n0\n373\n" + kTable + "\nCFT\n0 372*1\n" + kStored));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.sets.size(), 6u);
    expect_biot_terzaghi(m, f, 1, {51, 198, 329}, 372);
    keep_on_failure(s);
}

// The column in ten layers of six OTT104 each (quadratic displacements,
// linear pressures) under MPLI.  The tetrahedra around each cell's
// diagonal are not symmetric about the axis: the undrained step leaves a
// pressure wave from the drained top that decays downwards (1.6 % at
// mid-height, 0.4 % at 0.3 m), so its check stops at 0.3 m.
TEST(PorousBrickColumn, BiotTerzaghiOfOtt104) {
    const Block m(10, {1, 10, 1}, {0.1, 1.0, 0.1}, 1);
    ASSERT_EQ(m.cells.size(), 60u);
    const Study s = run_voran(column_data(m, "OTT104", "MPLI\n0\n373\n" + kTable + "\nCFT\n0 372*1\n" + kStored));
    ASSERT_EQ(s.exit_status, 0) << s.dir;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.sets.size(), 6u);
    expect_biot_terzaghi(m, f, 1, {51, 198, 329}, 372, 0.3);
    keep_on_failure(s);
}

// MPNL on the OTH20 column: the theta method and Newton's give the series
// solution as on the plane column.
struct MethodCase {
    const char *name;
    int imet1;
};

class MpnlBrickColumn : public ::testing::TestWithParam<MethodCase> {};

TEST_P(MpnlBrickColumn, BiotTerzaghiOfOth20) {
    const BrickColumn m;
    const std::string mpnl = "MPNL\n0\n10 1.E-6\n" + std::to_string(GetParam().imet1) + "\n373\n" + kTable +
                             "\nCFT\n0 372*1\n" + kStored;
    const Study s = run_voran(column_data(m, "OTH20", mpnl));
    ASSERT_EQ(s.exit_status, 0) << s.dir;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.sets.size(), 6u);
    EXPECT_EQ(f.file.c[1].substr(0, 4), "MPNL");
    expect_biot_terzaghi(m, f, 1, {51, 198, 329}, 372);
    const Stored end = stored(f, 372, 3);
    ASSERT_FALSE(end.u.empty());
    for (int n : m.top()) EXPECT_NEAR(-1e3 * end.u[size_t(3 * (n - 1) + 1)], 10.0, 0.025) << n;
    keep_on_failure(s);
}

// The OTH8 column under MPNL (theta method) as under MPLI.
TEST(MpnlBrickColumnOfOth8, BiotTerzaghiValues) {
    const BrickColumn m(8, 20);
    const Study s = run_voran(
        column_data(m, "OTH8", "MPNL\n0\n10 1.E-6\n0\n373\n" + kTable + "\nCFT\n0 372*1\n" + kStored));
    ASSERT_EQ(s.exit_status, 0) << s.dir;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.sets.size(), 6u);
    expect_biot_terzaghi(m, f, 1, {51, 198, 329}, 372);
    keep_on_failure(s);
}

// The OTT104 column under MPNL (Newton) as under MPLI.
TEST(MpnlBrickColumnOfOtt104, BiotTerzaghiValues) {
    const Block m(10, {1, 10, 1}, {0.1, 1.0, 0.1}, 1);
    const Study s = run_voran(
        column_data(m, "OTT104", "MPNL\n0\n10 1.E-6\n3\n373\n" + kTable + "\nCFT\n0 372*1\n" + kStored));
    ASSERT_EQ(s.exit_status, 0) << s.dir;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.sets.size(), 6u);
    expect_biot_terzaghi(m, f, 1, {51, 198, 329}, 372, 0.3);
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(Mpnl, MpnlBrickColumn,
                         ::testing::Values(MethodCase{"ThetaTwoThirds", 0}, MethodCase{"Newton", 3}),
                         [](const auto &info) { return std::string(info.param.name); });

// One OTH20 brick held only against its rigid motions (a corner in x, y
// and z, a second corner in y and z, a third in z), T held, under q on its
// top in one undrained step: the reduced rule (MPNL's own, MPLI's under
// option ITR) leaves the brick's zero-energy modes free, which the
// factorisation without pivot test passed (displacements of 1e13); the run
// stops at the lost pivot, naming the option of the full rule, which gives
// bounded displacements (ITN, or MPLI's own rule).
TEST(PorousBrick, ZeroEnergyModeOfTheReducedRuleStopsNamingTheFullRule) {
    struct Case {
        const char *module, *option;
        bool reduced;
    };
    for (const Case &c : {Case{"MPNL\n0\n10 1.E-6\n0\n", "", true}, Case{"MPNL\n0\n10 1.E-6\n0\n", "ITN\n", false},
                          Case{"MPLI\n0\n", "ITR\n", true}, Case{"MPLI\n0\n", "", false},
                          Case{"MPLI\n0\n", "ITN\n", false}}) {
        SCOPED_TRACE(std::string(c.module).substr(0, 4) + " " + c.option);
        const Block m(20, {1, 1, 1}, {1.0, 1.0, 1.0});
        std::ostringstream d;
        d.precision(17);
        d << "EXEC\n" << mesh3(m, "OTH20");
        std::vector<int> all;
        int o = 0, a = 0, b = 0;
        for (int n = 1; n <= int(m.nodes.size()); ++n) {
            all.push_back(n);
            const Point &x = m.nodes[size_t(n - 1)];
            if (x[2] != 0.0) continue;
            if (x[0] == 0.0 && x[1] == 0.0) o = n;
            if (x[0] == 1.0 && x[1] == 0.0) a = n;
            if (x[0] == 0.0 && x[1] == 1.0) b = n;
        }
        d << "COND\n1\nNUL\n2\n" << list(all) << "\n0 0 0 0 1\n2\n1 " << o << "\n1 1 1 0 1\n2\n1 " << a
          << "\n0 1 1 0 1\n2\n1 " << b << "\n0 0 1 0 1\n0\n";
        const std::map<int, double> fz = m.top_forces(1.2e5);
        std::vector<int> top;
        for (const auto &[n, f] : fz) top.push_back(n);
        d << "CHAR\n1\nSOL\n0\n2\n" << list(top) << "\n3\n";
        for (const auto &[n, f] : fz) d << f << ' ';
        d << "\n0\n" << c.module << "2\n0 0\nCFT\n0 1\n" << c.option << "SRE\n1 1\n1\nSTOP\n";
        const Study s = run_voran(d.str());
        if (c.reduced) {
            EXPECT_NE(s.exit_status, 0);
            EXPECT_EQ(s.read("etude_calc.mesg"), "  100\n");
            EXPECT_NE(s.screen.find("option ITN"), std::string::npos) << s.screen;
        } else {
            ASSERT_EQ(s.exit_status, 0) << s.screen;
            const Stored st = stored(read_rsv4(s.read("etude_calc.rsv4")), 1, 3);
            ASSERT_EQ(st.u.size(), 3 * m.nodes.size());
            for (float v : st.u) EXPECT_LT(std::fabs(v), 1.0f);
        }
        keep_on_failure(s);
    }
}

} // namespace
} // namespace voran::whole
