// Whole runs of module MPVF on columns of VBT6 triangles: a column left at
// rest across its water table stays hydrostatic, a saturated column under
// a top load consolidates as the series solution says, and an inflow at a
// vertex enters its water balance once.
#include "results_reader.hpp"
#include "soil_column.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace voran::whole {
namespace {

// A column of width w and height h cut into `layers` squares, each split
// into two VBT6 triangles (a, b, c) and (a, c, d) along its diagonal.
struct TriangleColumn {
    double width, height;
    int layers;
    int orphans; // nodes of no element numbered before the grid
    std::vector<Point> nodes;
    std::vector<std::vector<int>> cells;

    // Grid nodes (i, j), i = 0..2 across, j = 0..2 layers up: spacing half a
    // cell.
    int node(int i, int j) const { return orphans + j * 3 + i + 1; }
    TriangleColumn(double w, double h, int n, int lone = 0) : width(w), height(h), layers(n), orphans(lone) {
        for (int k = 0; k < lone; ++k) nodes.push_back({5.0 + k, 5.0, 0.0});
        for (int j = 0; j <= 2 * n; ++j)
            for (int i = 0; i <= 2; ++i) nodes.push_back({w * i / 2.0, h * j / (2.0 * n), 0.0});
        for (int l = 0; l < n; ++l) {
            const int j = 2 * l;
            cells.push_back({node(0, j), node(2, j), node(2, j + 2), node(1, j), node(2, j + 1), node(1, j + 1)});
            cells.push_back(
                {node(0, j), node(2, j + 2), node(0, j + 2), node(1, j + 1), node(1, j + 2), node(0, j + 1)});
        }
    }
    double y(int n) const { return nodes[size_t(n - 1)][1]; }
    bool vertex(int n) const {
        const int g = n - orphans - 1;
        return g >= 0 && g % 3 != 1 && (g / 3) % 2 == 0;
    }
    bool orphan(int n) const { return n <= orphans; }
    std::vector<int> row(int j) const { return {node(0, j), node(1, j), node(2, j)}; }
    std::vector<int> all() const {
        std::vector<int> a;
        for (int n = orphans + 1; n <= int(nodes.size()); ++n) a.push_back(n);
        return a;
    }
};

// Model 51: bulk density, E, nu, rho_w, c_g, mu_w, mu_g, g, n, kxx, kxy,
// kyy, p_ref, y of the water table.
struct Material {
    double e = 1e7, nu = 0.25, muw = 1e-3, k = 1e-12, ywt = 1.0;
};

const std::string kTables = "SAT\n0.2 1.0\n0. 1. 8.E4\n0.05 0.6 4.E4\n0.2 0.3 2.E4\n0.5 0.1 8.E3\n1. 0. 0.\n";

template <class Mesh>
std::string column_data(const Mesh &m, const Material &mat, const std::string &cond,
                        const std::string &loads, const std::string &mpvf) {
    std::ostringstream d;
    d.precision(17);
    d << "EXEC\nCOOR\n1 0\n" << m.nodes.size() << " 2\n";
    for (const Point &p : m.nodes) d << p[0] << ' ' << p[1] << '\n';
    d << "ELEM\n1 0\n" << m.cells.size() << " 1\n";
    // Ten items a line: the data records are of bounded length.
    for (size_t e = 0; e <= m.cells.size(); ++e) d << 1 + 6 * e << (e % 10 == 9 ? '\n' : ' ');
    d << '\n';
    for (const auto &c : m.cells) {
        for (int n : c) d << n << ' ';
        d << '\n';
    }
    for (size_t e = 0; e < m.cells.size(); ++e) d << "VBT6" << (e % 10 == 9 ? '\n' : ' ');
    d << '\n';
    for (size_t e = 0; e < m.cells.size(); ++e) d << '1' << (e % 10 == 9 ? '\n' : ' ');
    d << "\nsoil\n51 1 0. " << mat.e << ' ' << mat.nu << " 1000. 1.2E-5 " << mat.muw << " 1.8E-5 9.81 0.3 "
      << mat.k << " 0. " << mat.k << " 1.E5 " << mat.ywt << '\n';
    d << cond << loads << mpvf << "STOP\n";
    return d.str();
}

const std::string kStorage = "STU\nu.stk\nSTP\ns.stk\nSTT\np.stk\n";

std::vector<double> storage_record(const Study &s, const std::string &name) {
    const auto records = records_of(s.read(name));
    EXPECT_EQ(records.size(), 1u) << name;
    return records.size() == 1 ? reals_of(records[0]) : std::vector<double>();
}

int count_of(const std::string &screen, const std::string &label) {
    const size_t at = screen.find(label);
    return at == std::string::npos ? -1 : std::stoi(screen.substr(at + label.size()));
}

// The element results of group 1 at output k under `title`, read back from
// the results file: element after element, six nodes each, `per` values a
// node; empty when the block is missing.
std::vector<float> element_block(const Rsv4File &f, int k, const std::string &title, size_t elements, int per) {
    for (const Rsv4Set &set : f.sets) {
        if (set.type() != "TimeStep" || set.number() != k) continue;
        const Rsv4Block *b = set.find("ElementsByGroup", 1, title);
        if (b == nullptr || b->count() != int(elements) || b->values.size() < elements * 6 * size_t(per)) return {};
        return std::vector<float>(b->values.begin(), b->values.begin() + long(elements * 6 * size_t(per)));
    }
    return {};
}

class ColumnAtRest : public ::testing::TestWithParam<std::pair<int, int>> {};

// 0.5 x 2 m, water table on the vertex row at y = 1: nothing moves.  The
// parameter: IIMPL, and the number of nodes of no element numbered first
// (their unknowns are none, and every later node is still read at its own
// degrees of freedom).
TEST_P(ColumnAtRest, StaysHydrostatic) {
    const TriangleColumn m(0.5, 2.0, 4, GetParam().second);
    const std::string cond = "COND\n1\nNUL\n2\n" + list(m.row(0)) + "\n1 1 0 0\n0\n";
    const std::string mpvf = "MPVF\n1\n20 1.E-6\n0 " + std::to_string(GetParam().first) +
                             " 4\n6\n1. 100. 0. 10. 10. 10. 10. 10.\n" + kTables + "VAR\n1.E-3 1.E-3 1.E-2 1.E2\n" +
                             kStorage;
    const Study s = run_voran(column_data(m, Material{}, cond, "", mpvf));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<double> u = storage_record(s, "u.stk"), sat = storage_record(s, "s.stk"),
                              p = storage_record(s, "p.stk");
    ASSERT_EQ(u.size(), 2 * m.nodes.size());
    ASSERT_EQ(sat.size(), m.nodes.size());
    ASSERT_EQ(p.size(), m.nodes.size());
    const double hs = (1000.0 - 1.2e-5 * 1e5) * 9.81;
    for (int n = 1; n <= int(m.nodes.size()); ++n) {
        if (m.orphan(n)) {
            EXPECT_EQ(u[size_t(2 * n - 2)], 0.0);
            EXPECT_EQ(sat[size_t(n - 1)], 0.0);
            EXPECT_EQ(p[size_t(n - 1)], 0.0);
            continue;
        }
        EXPECT_LT(std::fabs(u[size_t(2 * n - 2)]), 1e-12) << n;
        EXPECT_LT(std::fabs(u[size_t(2 * n - 1)]), 1e-12) << n;
        if (!m.vertex(n)) continue;
        const double y = m.y(n), pw = 1e5 - 9810.0 * (y - 1.0);
        EXPECT_NEAR(p[size_t(n - 1)], pw, 1e-9 * pw) << n;
        // The retention table read at the suction of the height above the
        // table: 8e3 - 4e4 (S - 0.8) / 0.2 ... written per interval.
        double expected = 1.0;
        if (y > 1.0) {
            const double s = hs * (y - 1.0);
            const double v[5] = {8e4, 4e4, 2e4, 8e3, 0.0};
            for (int j = 4; j >= 1; --j)
                if (s <= v[j - 1]) {
                    expected = 0.2 + (j - 1 + (s - v[j - 1]) / (v[j] - v[j - 1])) * 0.2;
                    break;
                }
        }
        EXPECT_NEAR(sat[size_t(n - 1)], expected, 1e-9 * expected) << n;
    }
    EXPECT_NEAR(sat[size_t(m.node(0, 8) - 1)], 0.77003, 1e-5);
    EXPECT_NEAR(sat[size_t(m.node(0, 6) - 1)], 0.87752, 1e-5);
    // Every element at rest at every output, those across the water table
    // too: no stress, no water or gas flux.
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    for (int k = 1; k <= 6; ++k) {
        const std::vector<float> stress = element_block(f, k, "2D Stress tensor", m.cells.size(), 4),
                                 water = element_block(f, k, "2D Water flux", m.cells.size(), 2),
                                 gas = element_block(f, k, "2D Gas flux", m.cells.size(), 2);
        ASSERT_FALSE(stress.empty() || water.empty() || gas.empty()) << k;
        for (float v : stress) EXPECT_NEAR(v, 0.0, 1e-2) << k;
        for (float v : water) EXPECT_NEAR(v, 0.0, 1e-12) << k;
        for (float v : gas) EXPECT_NEAR(v, 0.0, 1e-12) << k;
    }
    // One iteration per sub-step.
    const int steps = count_of(s.screen, "Nombre total de sous-pas de temps .....:");
    EXPECT_GT(steps, 0);
    EXPECT_EQ(count_of(s.screen, "Nombre total d'iterations .............:"), steps);
    keep_on_failure(s);
}

// Without a load case CFT has no values: the option that follows it on
// the next line is read as an option (here the storage files).
TEST(MpvfRun, LoadFunctionsWithoutLoadCaseEndAtTheNextOption) {
    const TriangleColumn m(0.5, 2.0, 4);
    const std::string cond = "COND\n1\nNUL\n2\n" + list(m.row(0)) + "\n1 1 0 0\n0\n";
    const std::string mpvf = "MPVF\n1\n20 1.E-6\n0 0 4\n6\n1. 100. 0. 10. 10. 10. 10. 10.\n" + kTables +
                             "VAR\n1.E-3 1.E-3 1.E-2 1.E2\nCFT\n" + kStorage;
    const Study s = run_voran(column_data(m, Material{}, cond, "", mpvf));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_EQ(storage_record(s, "u.stk").size(), 2 * m.nodes.size());
    EXPECT_EQ(storage_record(s, "p.stk").size(), m.nodes.size());
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(Schemes, ColumnAtRest,
                         ::testing::Values(std::make_pair(0, 0), std::make_pair(1, 0), std::make_pair(2, 0),
                                           std::make_pair(3, 0), std::make_pair(0, 1)));


// Results of one stored output read back from the results file: the
// family's third and fourth unknowns go to the blocks of the saturation and
// the (water) pressure.
struct Output {
    float time = -1.0f;
    std::vector<float> u, sat, p;
    double at(int n, int k) const {
        return k <= 2 ? u[size_t(2 * (n - 1) + k - 1)] : k == 3 ? sat[size_t(n - 1)] : p[size_t(n - 1)];
    }
};

Output output(const Rsv4File &f, int k) {
    Output out;
    for (const Rsv4Set &set : f.sets) {
        if (set.type() != "TimeStep" || set.number() != k) continue;
        const Rsv4Block *u = set.find("NodesByGroup", 1, "2D Displacements");
        const Rsv4Block *s = set.find("NodesByGroup", 1, "Saturation");
        const Rsv4Block *p = set.find("NodesByGroup", 1, "Pressure");
        if (u == nullptr || s == nullptr || p == nullptr) return out;
        out.time = set.head.v[0];
        out.u = u->values;
        out.sat = s->values;
        out.p = p->values;
    }
    return out;
}

// 0.1 x 1 m, 20 triangles, every vertex below the water table at y = 2:
// E_oed = 12 MPa and c = k E_oed / mu_w = 0.01 m2/s; the top drained at its
// hydrostatic pressure and loaded by 100 kPa at t = 0.  Settlements
// q H U / E_oed and base excess pressures of the series solution at
// T_v = 0.05, 0.197 and 0.848.
std::string consolidation_data(const TriangleColumn &m, const std::string &tol, const std::string &more = "") {
    const std::vector<int> top = m.row(20);
    const std::vector<int> top_vertices{m.node(0, 20), m.node(2, 20)};
    const std::string cond = "COND\n1\nNUL\n2\n" + list(m.all()) + "\n1 0 0 0\n2\n" + list(m.row(0)) +
                             "\n1 1 0 0\n0\n";
    const std::string loads = "CHAR\n1\nSOL\n0\n2\n" + list(top) + "\n2\n-1666.6666666666667 -6666.666666666667 "
                              "-1666.6666666666667\n2\n" + list(top_vertices) + "\n3\n2. 2.\n2\n" +
                              list(top_vertices) + "\n4\n109810. 109810.\n0\n";
    const std::string mpvf = "MPVF\n1\n20 " + tol + "\n0 0 4\n4\n1.E-3 1. 0. 5. 14.7 65.1\n" + kTables +
                             "VAR\n1.E-5 1.E-5 0.01 1000.\n" + more;
    Material mat;
    mat.muw = 1.2e-3;
    mat.ywt = 2.0;
    return column_data(m, mat, cond, loads, mpvf);
}

TEST(MpvfRun, ConsolidationOfASaturatedColumn) {
    const TriangleColumn m(0.1, 1.0, 10);
    const std::vector<int> top_vertices{m.node(0, 20), m.node(2, 20)};
    const Study s = run_voran(consolidation_data(m, "1.E-3"));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    const double times[] = {5.0, 19.7, 84.8}, settlements[] = {2.1026, 4.1695, 7.4998},
                 pressures[] = {99.687, 77.774, 15.711};
    for (int i = 0; i < 3; ++i) {
        const Output o = output(f, i + 2);
        ASSERT_GE(o.p.size(), m.nodes.size()) << i;
        EXPECT_NEAR(o.time, times[i], 1e-3);
        const auto at = [&](int n, int k) { return o.at(n, k); };
        double settlement = 0.0, base = 0.0;
        for (int n : top_vertices) settlement -= at(n, 2) / 2.0;
        for (int n : {m.node(0, 0), m.node(2, 0)}) base += (at(n, 4) - 119620.0) / 2.0;
        EXPECT_NEAR(1e3 * settlement, settlements[i], 0.025) << times[i];
        EXPECT_NEAR(1e-3 * base, pressures[i], 0.5) << times[i];
        for (int n = 1; n <= int(m.nodes.size()); ++n) EXPECT_NEAR(at(n, 3), 1.0, 1e-6) << n;
        // The family keeps no element state: the nodal norms are zeros.
        const Rsv4Set *set = nullptr;
        for (const Rsv4Set &x : f.sets)
            if (x.type() == "TimeStep" && x.number() == i + 2) set = &x;
        ASSERT_NE(set, nullptr);
        const Rsv4Block *norms = set->find("AllNodes", 0, "NormPlasticStrain");
        ASSERT_NE(norms, nullptr);
        for (float v : norms->values) EXPECT_EQ(v, 0.0f);
        // Mid-side values are the means of their vertices (4-byte values).
        for (const auto &c : m.cells)
            for (int side = 0; side < 3; ++side) {
                const int a = c[size_t(side)], b = c[size_t((side + 1) % 3)], mid = c[size_t(3 + side)];
                EXPECT_NEAR(at(mid, 4), 0.5 * (at(a, 4) + at(b, 4)), 0.02) << mid;
            }
    }
    keep_on_failure(s);
}

// The matrix in blocks on the work file gives the run of the matrix in
// memory, bit for bit.
TEST(MpvfRun, BlocksGiveTheInMemoryResults) {
    const TriangleColumn m(0.1, 1.0, 10);
    const std::string data = consolidation_data(m, "1.E-3", kStorage);
    const Study memory = run_voran(data);
    ASSERT_EQ(memory.exit_status, 0) << memory.screen;
    EXPECT_NE(memory.read("etude_calc.list").find("ONE MATRIX IN MEMORY"), std::string::npos);
    const Study blocks = run_voran_with(data, {{"DEDIVA", "2000 20000\n"}});
    ASSERT_EQ(blocks.exit_status, 0) << blocks.screen;
    EXPECT_NE(blocks.read("etude_calc.list").find("BLOCK STORAGE"), std::string::npos)
        << blocks.read("etude_calc.list");
    for (const char *name : {"u.stk", "s.stk", "p.stk"}) {
        EXPECT_FALSE(memory.read(name).empty()) << name;
        EXPECT_EQ(blocks.read(name), memory.read(name)) << name;
    }
    keep_on_failure(memory);
    keep_on_failure(blocks);
}

// The same column with every triangle numbered clockwise (vertices 2 and 3
// and their mid-sides swapped): the family turns them, and the run gives
// the same displacements, saturations and pressures.
TEST(MpvfRun, ClockwiseTrianglesGiveTheAnticlockwiseResults) {
    const TriangleColumn m(0.1, 1.0, 10);
    TriangleColumn clockwise = m;
    for (auto &c : clockwise.cells) c = {c[0], c[2], c[1], c[5], c[4], c[3]};
    const Study a = run_voran(consolidation_data(m, "1.E-3", kStorage));
    const Study b = run_voran(consolidation_data(clockwise, "1.E-3", kStorage));
    ASSERT_EQ(a.exit_status, 0) << a.screen;
    ASSERT_EQ(b.exit_status, 0) << b.screen;
    for (const char *name : {"u.stk", "s.stk", "p.stk"}) {
        const std::vector<double> x = storage_record(a, name), y = storage_record(b, name);
        ASSERT_EQ(x.size(), y.size()) << name;
        double scale = 0.0;
        for (double v : x) scale = std::max(scale, std::fabs(v));
        ASSERT_GT(scale, 0.0) << name;
        for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(y[i], x[i], 1e-9 * scale) << name << ' ' << i;
    }
    keep_on_failure(a);
    keep_on_failure(b);
}

// A sub-step that cannot converge is restarted three times with half the
// step; the fourth restart ends the run as a non-convergence, the initial
// state kept in the results file as output 1, under its set header: the
// hydrostatic start, every vertex at rest below the water table at y = 2.
TEST(MpvfRun, FourthRestartEndsTheRun) {
    const TriangleColumn m(0.1, 1.0, 10);
    const Study s = run_voran(consolidation_data(m, "1.E-300"));
    EXPECT_EQ(s.exit_status, 2) << s.screen;
    EXPECT_NE(s.screen.find(" TROP DE RECOMMENCEMENTS "), std::string::npos) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg").find("200"), s.read("etude_calc.mesg").find_first_not_of(' '));
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    EXPECT_TRUE(f.leading.empty());
    ASSERT_EQ(f.sets.size(), 1u);
    const Output o = output(f, 1);
    ASSERT_GE(o.p.size(), m.nodes.size());
    EXPECT_FLOAT_EQ(o.time, 0.0f);
    for (int n = 1; n <= int(m.nodes.size()); ++n) {
        EXPECT_EQ(o.at(n, 1), 0.0) << n;
        EXPECT_FLOAT_EQ(float(o.at(n, 3)), 1.0f) << n;
        EXPECT_NEAR(o.at(n, 4), 1e5 - 9810.0 * (m.y(n) - 2.0), 1e-2) << n;
    }
    keep_on_failure(s);
}

// The element results of the initial state on the sequential results file
// are zeros, whatever the option lines left in the work array (LIM leaves
// its coefficients there).
TEST(MpvfRun, InitialElementResultsAreZeros) {
    const TriangleColumn m(0.5, 2.0, 1);
    const std::string cond = "COND\n1\nNUL\n2\n" + list(m.row(0)) + "\n1 1 0 0\n0\n";
    const std::string mpvf = "MPVF\n1\n20 1.E-6\n0 0 4\n2\n1. 100. 0. 10.\n" + kTables +
                             "VAR\n1.E-3 1.E-3 1.E-2 1.E2\nLIM\n1 1 7. 9.\nSRE\n1 1\n1\n";
    const Study s = run_voran(column_data(m, Material{}, cond, "", mpvf));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<std::string> records = records_of(s.read("etude_calc.resu"));
    size_t label = records.size();
    for (size_t i = 0; i < records.size() && label == records.size(); ++i)
        if (records[i].rfind("REAL*4    CONTR & V. FL. & V. CH.", 0) == 0) label = i;
    ASSERT_LT(label + 2, records.size());
    const std::string &count = records[label + 1], &values = records[label + 2];
    ASSERT_EQ(count.size(), 4u);
    uint32_t n = 0;
    for (int k = 0; k < 4; ++k) n = (n << 8) | static_cast<unsigned char>(count[size_t(k)]);
    EXPECT_GT(n, 0u);
    ASSERT_EQ(values.size(), 4 * size_t(n));
    for (char c : values) EXPECT_EQ(c, '\0');
    keep_on_failure(s);
}

// Saturation of the initial state at height h above the water table.
double initial_saturation(double h) {
    if (h <= 0.0) return 1.0;
    const double s = (1000.0 - 1.2e-5 * 1e5) * 9.81 * h;
    const double v[5] = {8e4, 4e4, 2e4, 8e3, 0.0};
    if (s > v[0]) return 0.2;
    if (s <= v[4]) return 1.0;
    for (int j = 4; j >= 1; --j)
        if (s <= v[j - 1]) return 0.2 + (j - 1 + (s - v[j - 1]) / (v[j] - v[j - 1])) * 0.2;
    return 1.0;
}

// A closed, nearly rigid, unsaturated column (table at its base) under
// IMECAN 3, fed by a water inflow at its top right vertex, which two
// triangles share: the water it holds grows by q t.
TEST(MpvfRun, WaterInflowEntersItsVertexOnce) {
    const TriangleColumn m(0.5, 1.0, 2);
    const int fed = m.node(2, 4);
    const std::string cond = "COND\n1\nNUL\n2\n" + list(m.row(0)) + "\n1 1 0 0\n0\n";
    const double q = 1e-4, t = 100.0;
    const std::string loads = "CHAR\n1\nSOL\n0\n2\n1 " + std::to_string(fed) + "\n3\n4.\n2\n1 " +
                              std::to_string(fed) + "\n4\n1.E-4\n0\n";
    const std::string mpvf = "MPVF\n1\n20 1.E-7\n3 0 4\n2\n1. 10. 0. 100.\n" + kTables +
                             "VAR\n1.E-3 1.E-3 1.E-2 1.E2\n" + kStorage;
    Material mat;
    mat.e = 1e10;
    mat.ywt = 0.0;
    const Study s = run_voran(column_data(m, mat, cond, loads, mpvf));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<double> u = storage_record(s, "u.stk"), sat = storage_record(s, "s.stk"),
                              p = storage_record(s, "p.stk");
    ASSERT_EQ(u.size(), 2 * m.nodes.size());
    ASSERT_EQ(sat.size(), m.nodes.size());
    ASSERT_EQ(p.size(), m.nodes.size());
    // Vertex pore volumes: n times a third of each triangle holding the
    // vertex, plus the volume change of that third, the integral of the
    // divergence of the quadratic displacement over it (each row of the
    // coupling table sums to the integral of the shape-function
    // derivative).
    std::vector<double> volume(m.nodes.size() + 1, 0.0), pores(m.nodes.size() + 1, 0.0);
    for (const auto &c : m.cells) {
        double x[3], y[3], beta[3], gamma[3];
        for (int k = 0; k < 3; ++k) {
            x[k] = m.nodes[size_t(c[size_t(k)] - 1)][0];
            y[k] = m.nodes[size_t(c[size_t(k)] - 1)][1];
        }
        const double area = 0.5 * ((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]));
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3, k = (i + 2) % 3;
            beta[i] = (y[j] - y[k]) / (2 * area);
            gamma[i] = (x[k] - x[j]) / (2 * area);
        }
        const double a = area / 3.0;
        // Rows: the three vertices, then the mid-sides of 1-2, 2-3, 3-1.
        const auto table = [&](const double *d, int r, int k) {
            static const double w[6][3][3] = {{{1, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}},
                                              {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}}, {{1, 2, 0}, {2, 1, 0}, {1, 1, 0}},
                                              {{0, 1, 1}, {0, 1, 2}, {0, 2, 1}}, {{1, 0, 2}, {1, 0, 1}, {2, 0, 1}}};
            return (w[r][k][0] * d[0] + w[r][k][1] * d[1] + w[r][k][2] * d[2]) * a;
        };
        for (int k = 0; k < 3; ++k) {
            double dv = 0.0;
            for (int r = 0; r < 6; ++r) {
                const size_t n = size_t(c[size_t(r)] - 1);
                dv += table(beta, r, k) * u[2 * n] + table(gamma, r, k) * u[2 * n + 1];
            }
            volume[size_t(c[size_t(k)])] += a;
            pores[size_t(c[size_t(k)])] += 0.3 * a + dv;
        }
    }
    double before = 0.0, after = 0.0;
    for (int n = 1; n <= int(m.nodes.size()); ++n) {
        if (!m.vertex(n)) continue;
        before += 1000.0 * 0.3 * volume[size_t(n)] * initial_saturation(m.y(n));
        after += 1000.0 * pores[size_t(n)] * sat[size_t(n - 1)];
    }
    EXPECT_NEAR(after - before, q * t, 1e-5 * q * t);
    keep_on_failure(s);
}

// A column of nx x ny squares (a wide, b high), each cut into two VBT6
// triangles along either diagonal; grid nodes (i, j), i = 0..2nx,
// j = 0..2ny, at half-cell spacing.  The nodes may be numbered backwards
// (top right first) and each triangle may list its vertices from its
// second one: the balances must see neither.
struct Grid {
    int nx, ny;
    double a, b;
    bool reversed;
    std::vector<Point> nodes;
    std::vector<std::vector<int>> cells;
    std::vector<std::pair<int, int>> at; // grid indices of each node

    int count() const { return (2 * nx + 1) * (2 * ny + 1); }
    int node(int i, int j) const {
        const int g = j * (2 * nx + 1) + i;
        return reversed ? count() - g : g + 1;
    }
    Grid(int x, int y, double w, double h, bool flip, bool back, bool rotate)
        : nx(x), ny(y), a(w), b(h), reversed(back) {
        nodes.resize(size_t(count()));
        at.resize(size_t(count()));
        for (int j = 0; j <= 2 * ny; ++j)
            for (int i = 0; i <= 2 * nx; ++i) {
                nodes[size_t(node(i, j) - 1)] = {a * i / 2.0, b * j / 2.0, 0.0};
                at[size_t(node(i, j) - 1)] = {i, j};
            }
        using V = std::pair<int, int>;
        for (int m = 0; m < ny; ++m)
            for (int l = 0; l < nx; ++l) {
                const int i = 2 * l, j = 2 * m;
                const V pa{i, j}, pb{i + 2, j}, pc{i + 2, j + 2}, pd{i, j + 2};
                std::vector<std::array<V, 3>> tris;
                if (flip)
                    tris = {{pa, pb, pd}, {pb, pc, pd}};
                else
                    tris = {{pa, pb, pc}, {pa, pc, pd}};
                for (auto t : tris) {
                    if (rotate) t = {t[1], t[2], t[0]};
                    const auto mid = [&](const V &p, const V &q) {
                        return node((p.first + q.first) / 2, (p.second + q.second) / 2);
                    };
                    cells.push_back({node(t[0].first, t[0].second), node(t[1].first, t[1].second),
                                     node(t[2].first, t[2].second), mid(t[0], t[1]), mid(t[1], t[2]),
                                     mid(t[2], t[0])});
                }
            }
    }
    double y(int n) const { return nodes[size_t(n - 1)][1]; }
    bool vertex(int n) const { return at[size_t(n - 1)].first % 2 == 0 && at[size_t(n - 1)].second % 2 == 0; }
    std::vector<int> row(int j) const {
        std::vector<int> r;
        for (int i = 0; i <= 2 * nx; ++i) r.push_back(node(i, j));
        return r;
    }
    std::vector<int> row_vertices(int j) const {
        std::vector<int> r;
        for (int i = 0; i <= 2 * nx; i += 2) r.push_back(node(i, j));
        return r;
    }
    // Share of the row's length that the control volume of each vertex of
    // the row holds (a half cell on each side).
    std::vector<double> row_shares() const {
        std::vector<double> s(size_t(nx + 1), 1.0 / nx);
        s.front() = s.back() = 0.5 / nx;
        return s;
    }
};

std::string values(const std::vector<double> &v) {
    std::ostringstream s;
    s.precision(17);
    for (double x : v) s << x << ' ';
    return s.str();
}

struct MeshCase {
    int nx;
    bool flip, reversed, rotate;
    int iimpl;
};

class GridAtRest : public ::testing::TestWithParam<MeshCase> {};

// The column at rest of ColumnAtRest cut along the other diagonal, two
// squares across, numbered backwards, the triangles' vertices listed from
// another one: still hydrostatic, nothing moves.
TEST_P(GridAtRest, StaysHydrostatic) {
    const MeshCase c = GetParam();
    const Grid m(c.nx, 4, 0.5, 0.5, c.flip, c.reversed, c.rotate);
    const std::string cond = "COND\n1\nNUL\n2\n" + list(m.row(0)) + "\n1 1 0 0\n0\n";
    const std::string mpvf = "MPVF\n1\n20 1.E-6\n0 " + std::to_string(c.iimpl) +
                             " 4\n3\n1. 100. 0. 10. 50.\n" + kTables + "VAR\n1.E-3 1.E-3 1.E-2 1.E2\n" + kStorage;
    const Study s = run_voran(column_data(m, Material{}, cond, "", mpvf));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<double> u = storage_record(s, "u.stk"), sat = storage_record(s, "s.stk"),
                              p = storage_record(s, "p.stk");
    ASSERT_EQ(u.size(), 2 * m.nodes.size());
    ASSERT_EQ(p.size(), m.nodes.size());
    ASSERT_EQ(sat.size(), m.nodes.size());
    for (int n = 1; n <= int(m.nodes.size()); ++n) {
        EXPECT_LT(std::fabs(u[size_t(2 * n - 2)]), 1e-12) << n;
        EXPECT_LT(std::fabs(u[size_t(2 * n - 1)]), 1e-12) << n;
        if (!m.vertex(n)) continue;
        const double pw = 1e5 - 9810.0 * (m.y(n) - 1.0);
        EXPECT_NEAR(p[size_t(n - 1)], pw, 1e-9 * pw) << n;
        EXPECT_NEAR(sat[size_t(n - 1)], initial_saturation(m.y(n) - 1.0), 1e-9) << n;
    }
    EXPECT_NEAR(sat[size_t(m.node(0, 8) - 1)], 0.77003, 1e-5);
    const int steps = count_of(s.screen, "Nombre total de sous-pas de temps .....:");
    EXPECT_GT(steps, 0);
    EXPECT_EQ(count_of(s.screen, "Nombre total d'iterations .............:"), steps);
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(Meshes, GridAtRest,
                         ::testing::Values(MeshCase{1, true, false, false, 0}, MeshCase{2, false, false, false, 0},
                                           MeshCase{2, true, true, true, 3}, MeshCase{1, false, true, true, 0}));

// The consolidation of ConsolidationOfASaturatedColumn on other meshes of
// the same oedometric column: the same series solution.
TEST_P(GridAtRest, ConsolidatesAsTheSeriesSolution) {
    const MeshCase c = GetParam();
    const double width = 0.1;
    const Grid m(c.nx, 10, width / c.nx, 0.1, c.flip, c.reversed, c.rotate);
    // Consistent loads of 100 kPa on the top edges, quadratic edges.
    std::vector<double> top_loads(size_t(2 * c.nx + 1), 0.0);
    for (int l = 0; l < c.nx; ++l) {
        const double f = -1e5 * width / c.nx;
        top_loads[size_t(2 * l)] += f / 6.0;
        top_loads[size_t(2 * l + 1)] += 4.0 * f / 6.0;
        top_loads[size_t(2 * l + 2)] += f / 6.0;
    }
    const std::vector<int> top_vertices = m.row_vertices(20);
    std::vector<int> all;
    for (int n = 1; n <= int(m.nodes.size()); ++n) all.push_back(n);
    const std::string cond = "COND\n1\nNUL\n2\n" + list(all) + "\n1 0 0 0\n2\n" + list(m.row(0)) + "\n1 1 0 0\n0\n";
    const std::string loads = "CHAR\n1\nSOL\n0\n2\n" + list(m.row(20)) + "\n2\n" + values(top_loads) + "\n2\n" +
                              list(top_vertices) + "\n3\n" + values(std::vector<double>(top_vertices.size(), 2.0)) +
                              "\n2\n" + list(top_vertices) + "\n4\n" +
                              values(std::vector<double>(top_vertices.size(), 109810.0)) + "\n0\n";
    const std::string mpvf = "MPVF\n1\n20 1.E-3\n0 " + std::to_string(c.iimpl) + " 4\n4\n1.E-3 1. 0. 5. 14.7 65.1\n" +
                             kTables + "VAR\n1.E-5 1.E-5 0.01 1000.\n";
    Material mat;
    mat.muw = 1.2e-3;
    mat.ywt = 2.0;
    const Study s = run_voran(column_data(m, mat, cond, loads, mpvf));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    const double settlements[] = {2.1026, 4.1695, 7.4998}, pressures[] = {99.687, 77.774, 15.711};
    for (int i = 0; i < 3; ++i) {
        const Output o = output(f, i + 2);
        ASSERT_GE(o.p.size(), m.nodes.size()) << i;
        for (int n : top_vertices) EXPECT_NEAR(-1e3 * o.at(n, 2), settlements[i], 0.025) << i << ' ' << n;
        for (int n : m.row_vertices(0)) EXPECT_NEAR(1e-3 * (o.at(n, 4) - 119620.0), pressures[i], 0.5) << i;
    }
    keep_on_failure(s);
}

struct FlowCase {
    int nx;
    bool flip, reversed, rotate;
    bool inflow; // top: water inflow (code 4), else a prescribed water pressure (code 2)
};

class SteadyFlow : public ::testing::TestWithParam<FlowCase> {};

// A saturated, nearly rigid column 0.5 x 2 m, the water pressure held at
// 200 kPa at its base (code 2).  At its top either the water pressure is
// held at 150 kPa (code 2): the steady pressure is linear between the two;
// or water enters at Q = 1e-8 kg/s in all, each top vertex taking the share
// of its half cells: the base lets out what enters, so the potential
// p + rho_w g y rises by Q mu / (W rho_w k) per metre (Darcy).
TEST_P(SteadyFlow, DarcyProfile) {
    const FlowCase c = GetParam();
    const double width = 0.5, height = 2.0, pb = 2e5, pt = 1.5e5, total = 1e-8;
    const Grid m(c.nx, 4, width / c.nx, 0.5, c.flip, c.reversed, c.rotate);
    const std::vector<int> base = m.row_vertices(0), top = m.row_vertices(8);
    const std::string cond = "COND\n1\nNUL\n2\n" + list(m.row(0)) + "\n1 1 0 0\n0\n";
    std::vector<double> top_values(top.size(), pt);
    if (c.inflow)
        for (size_t i = 0; i < top.size(); ++i) top_values[i] = total * m.row_shares()[i];
    const std::string loads = "CHAR\n1\nSOL\n0\n2\n" + list(base) + "\n3\n" +
                              values(std::vector<double>(base.size(), 2.0)) + "\n2\n" + list(base) + "\n4\n" +
                              values(std::vector<double>(base.size(), pb)) + "\n2\n" + list(top) + "\n3\n" +
                              values(std::vector<double>(top.size(), c.inflow ? 4.0 : 2.0)) + "\n2\n" + list(top) +
                              "\n4\n" + values(top_values) + "\n0\n";
    const std::string mpvf = "MPVF\n1\n20 1.E-6\n0 0 4\n2\n1. 10. 0. 100.\n" + kTables +
                             "VAR\n1.E-3 1.E-3 1.E-2 1.E2\n" + kStorage;
    Material mat;
    mat.e = 1e10;
    mat.ywt = 3.0;
    const Study s = run_voran(column_data(m, mat, cond, loads, mpvf));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<double> sat = storage_record(s, "s.stk"), p = storage_record(s, "p.stk");
    ASSERT_EQ(p.size(), m.nodes.size());
    ASSERT_EQ(sat.size(), m.nodes.size());
    const double rise = total * 1e-3 / (width * 1000.0 * 1e-12) - 9810.0;
    for (int n = 1; n <= int(m.nodes.size()); ++n) {
        if (!m.vertex(n)) continue;
        const double y = m.y(n);
        const double expected = c.inflow ? pb + rise * y : pb + (pt - pb) * y / height;
        EXPECT_NEAR(p[size_t(n - 1)], expected, 1e-3) << n << " y " << y;
        EXPECT_NEAR(sat[size_t(n - 1)], 1.0, 1e-9) << n;
    }
    // Darcy's water mass flux in every element, at each of its nodes:
    // -(rho_w / mu_w) k d(p + rho_w g y)/dy upward between the two pressures,
    // -Q / W downward under the inflow; no gas moves (k_g = 0 when saturated).
    const double qy = c.inflow ? -total / width : -1e3 / 1e-3 * 1e-12 * ((pt - pb) / height + 9810.0);
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    const size_t ne = m.cells.size();
    const std::vector<float> water = element_block(f, 2, "2D Water flux", ne, 2),
                             gas = element_block(f, 2, "2D Gas flux", ne, 2);
    ASSERT_FALSE(water.empty());
    ASSERT_FALSE(gas.empty());
    for (size_t i = 0; i < 6 * ne; ++i) {
        EXPECT_NEAR(water[2 * i], 0.0, 1e-6 * std::fabs(qy)) << i;
        EXPECT_NEAR(water[2 * i + 1], qy, 1e-5 * std::fabs(qy)) << i;
        EXPECT_EQ(gas[2 * i], 0.0f) << i;
        EXPECT_EQ(gas[2 * i + 1], 0.0f) << i;
    }
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(Meshes, SteadyFlow,
                         ::testing::Values(FlowCase{1, false, false, false, false},
                                           FlowCase{2, true, true, true, false}, FlowCase{1, false, false, false, true},
                                           FlowCase{1, true, true, false, true}, FlowCase{2, false, false, true, true},
                                           FlowCase{2, true, false, false, true}));

// Suction of the tables at saturation S, read on the saturation grid as the
// family reads it (end intervals extended).
double suction_at(double sat) {
    const double v[5] = {8e4, 4e4, 2e4, 8e3, 0.0};
    const double b = (sat - 0.2) / 0.2;
    const int m = b < 0.0 ? 0 : b >= 4.0 ? 3 : int(b);
    return v[m] + (v[m + 1] - v[m]) * (b - m);
}

// Vertex volumes and pore volumes (n times the volume plus the volume change
// of the vertex's third of each triangle) of a grid under displacements u.
void pore_volumes(const Grid &m, const std::vector<double> &u, std::vector<double> &volume,
                  std::vector<double> &pores) {
    volume.assign(m.nodes.size() + 1, 0.0);
    pores.assign(m.nodes.size() + 1, 0.0);
    for (const auto &c : m.cells) {
        double x[3], y[3], beta[3], gamma[3];
        for (int k = 0; k < 3; ++k) {
            x[k] = m.nodes[size_t(c[size_t(k)] - 1)][0];
            y[k] = m.nodes[size_t(c[size_t(k)] - 1)][1];
        }
        const double area = 0.5 * ((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]));
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3, k = (i + 2) % 3;
            beta[i] = (y[j] - y[k]) / (2 * area);
            gamma[i] = (x[k] - x[j]) / (2 * area);
        }
        const double a = area / 3.0;
        static const double w[6][3][3] = {{{1, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}},
                                          {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}}, {{1, 2, 0}, {2, 1, 0}, {1, 1, 0}},
                                          {{0, 1, 1}, {0, 1, 2}, {0, 2, 1}}, {{1, 0, 2}, {1, 0, 1}, {2, 0, 1}}};
        const auto table = [&](const double *d, int r, int k) {
            return (w[r][k][0] * d[0] + w[r][k][1] * d[1] + w[r][k][2] * d[2]) * a;
        };
        for (int k = 0; k < 3; ++k) {
            double dv = 0.0;
            for (int r = 0; r < 6; ++r) {
                const size_t n = size_t(c[size_t(r)] - 1);
                dv += table(beta, r, k) * u[2 * n] + table(gamma, r, k) * u[2 * n + 1];
            }
            volume[size_t(c[size_t(k)])] += a;
            pores[size_t(c[size_t(k)])] += 0.3 * a + dv;
        }
    }
}

class ClosedColumn : public ::testing::TestWithParam<int> {};

// A closed unsaturated column 0.5 x 1 m (table at its base) with its gas
// free (IMECAN 0): water enters at one top vertex, gas at the other, and
// nothing leaves.  Whatever the flux scheme, the water and the gas the
// vertex volumes hold grow by what entered.
TEST_P(ClosedColumn, KeepsItsWaterAndGas) {
    const int iimpl = GetParam();
    const Grid m(1, 2, 0.5, 0.5, false, false, false);
    const int wet = m.node(2, 4), gassy = m.node(0, 4);
    const double qw = 1e-4, qg = 1e-6, t = 100.0, cg = 1.2e-5;
    const std::string cond = "COND\n1\nNUL\n2\n" + list(m.row(0)) + "\n1 1 0 0\n0\n";
    const std::string loads = "CHAR\n1\nSOL\n0\n2\n2 " + std::to_string(wet) + ' ' + std::to_string(gassy) +
                              "\n3\n4. 3.\n2\n2 " + std::to_string(wet) + ' ' + std::to_string(gassy) +
                              "\n4\n1.E-4 1.E-6\n0\n";
    const std::string mpvf = "MPVF\n1\n20 1.E-8\n0 " + std::to_string(iimpl) + " 4\n2\n1. 10. 0. 100.\n" + kTables +
                             "VAR\n1.E-3 1.E-3 1.E-2 1.E2\n" + kStorage;
    Material mat;
    mat.e = 1e10;
    mat.ywt = 0.0;
    const Study s = run_voran(column_data(m, mat, cond, loads, mpvf));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<double> u = storage_record(s, "u.stk"), sat = storage_record(s, "s.stk"),
                              p = storage_record(s, "p.stk");
    ASSERT_EQ(u.size(), 2 * m.nodes.size());
    ASSERT_EQ(sat.size(), m.nodes.size());
    ASSERT_EQ(p.size(), m.nodes.size());
    std::vector<double> volume, pores;
    pore_volumes(m, u, volume, pores);
    double water0 = 0.0, water1 = 0.0, gas0 = 0.0, gas1 = 0.0;
    for (int n = 1; n <= int(m.nodes.size()); ++n) {
        if (!m.vertex(n)) continue;
        const double h = m.y(n), s0 = initial_saturation(h);
        // Hydrostatic start: the gas pressure p + s is p_ref - rho_g g h.
        const double pg0 = 1e5 - cg * 1e5 * 9.81 * h;
        water0 += 1000.0 * 0.3 * volume[size_t(n)] * s0;
        gas0 += cg * pg0 * (1.0 - s0) * 0.3 * volume[size_t(n)];
        const double s1 = sat[size_t(n - 1)];
        water1 += 1000.0 * pores[size_t(n)] * s1;
        gas1 += cg * (p[size_t(n - 1)] + suction_at(s1)) * (1.0 - s1) * pores[size_t(n)];
    }
    EXPECT_NEAR(water1 - water0, qw * t, 1e-5 * qw * t);
    EXPECT_NEAR(gas1 - gas0, qg * t, 1e-4 * qg * t);
    // Something moved: the fed vertices hold more than they started with.
    EXPECT_GT(sat[size_t(wet - 1)], initial_saturation(1.0) + 1e-6);
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(Schemes, ClosedColumn, ::testing::Values(0, 1, 2, 3));

class SelfWeight : public ::testing::TestWithParam<MeshCase> {};

// A saturated oedometric column 0.5 x 2 m of bulk density 2000, its top
// drained at its hydrostatic pressure: once consolidated the pore pressure
// is back to hydrostatic and the skeleton carries its whole weight,
// u_y(y) = -rho g (H y - y^2 / 2) / E_oed, which the quadratic triangles
// hold exactly at every node.
TEST_P(SelfWeight, SettlesUnderItsWeight) {
    const MeshCase c = GetParam();
    const double height = 2.0, rho = 2000.0, eoed = 1.2e7;
    const Grid m(c.nx, 4, 0.5 / c.nx, 0.5, c.flip, c.reversed, c.rotate);
    std::vector<int> all;
    for (int n = 1; n <= int(m.nodes.size()); ++n) all.push_back(n);
    const std::vector<int> top = m.row_vertices(8);
    const std::string cond = "COND\n1\nNUL\n2\n" + list(all) + "\n1 0 0 0\n2\n" + list(m.row(0)) + "\n1 1 0 0\n0\n";
    const std::string loads = "CHAR\n1\nSOL\n0\n2\n" + list(top) + "\n3\n" +
                              values(std::vector<double>(top.size(), 2.0)) + "\n2\n" + list(top) + "\n4\n" +
                              values(std::vector<double>(top.size(), 109810.0)) + "\n0\n";
    const std::string mpvf = "MPVF\n1\n20 1.E-6\n0 " + std::to_string(c.iimpl) + " 4\n2\n1. 20. 0. 200.\n" + kTables +
                             "VAR\n1.E-3 1.E-3 1.E-2 1.E2\n" + kStorage;
    Material mat;
    mat.k = 1e-10;
    mat.ywt = 3.0;
    std::string data = column_data(m, mat, cond, loads, mpvf);
    const std::string weightless = "\n51 1 0. ";
    ASSERT_NE(data.find(weightless), std::string::npos);
    data.replace(data.find(weightless), weightless.size(), "\n51 1 2000. ");
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<double> u = storage_record(s, "u.stk"), p = storage_record(s, "p.stk");
    ASSERT_EQ(u.size(), 2 * m.nodes.size());
    ASSERT_EQ(p.size(), m.nodes.size());
    for (int n = 1; n <= int(m.nodes.size()); ++n) {
        const double y = m.y(n), expected = -rho * 9.81 * (height * y - y * y / 2.0) / eoed;
        EXPECT_EQ(u[size_t(2 * n - 2)], 0.0) << n;
        EXPECT_NEAR(u[size_t(2 * n - 1)], expected, 1e-8) << n << " y " << y;
        if (m.vertex(n)) {
            EXPECT_NEAR(p[size_t(n - 1)], 1e5 + 9810.0 * (3.0 - y), 1e-3) << n;
        }
    }
    // The element blocks: at every node the skeleton's oedometric stress,
    // sigma_yy = -rho g (H - y), sigma_xx = sigma_zz = nu / (1 - nu) sigma_yy;
    // no water or gas flows any more.
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    const size_t ne = m.cells.size();
    const std::vector<float> stress = element_block(f, 2, "2D Stress tensor", ne, 4),
                             water = element_block(f, 2, "2D Water flux", ne, 2),
                             gas = element_block(f, 2, "2D Gas flux", ne, 2);
    ASSERT_FALSE(stress.empty());
    ASSERT_FALSE(water.empty());
    ASSERT_FALSE(gas.empty());
    for (size_t e = 0; e < ne; ++e)
        for (size_t j = 0; j < 6; ++j) {
            const double y = m.y(m.cells[e][j]), syy = -rho * 9.81 * (height - y);
            const size_t at = 4 * (6 * e + j);
            EXPECT_NEAR(stress[at + 1], syy, 5.0) << e + 1 << ' ' << j + 1;
            EXPECT_NEAR(stress[at], syy / 3.0, 5.0) << e + 1 << ' ' << j + 1;
            EXPECT_NEAR(stress[at + 2], 0.0, 5.0) << e + 1 << ' ' << j + 1;
            EXPECT_NEAR(stress[at + 3], syy / 3.0, 5.0) << e + 1 << ' ' << j + 1;
            for (size_t c = 0; c < 2; ++c) {
                EXPECT_NEAR(water[2 * (6 * e + j) + c], 0.0, 1e-9) << e + 1 << ' ' << j + 1;
                EXPECT_EQ(gas[2 * (6 * e + j) + c], 0.0f) << e + 1 << ' ' << j + 1;
            }
        }
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(Meshes, SelfWeight,
                         ::testing::Values(MeshCase{1, false, false, false, 0}, MeshCase{2, true, true, true, 3},
                                           MeshCase{2, false, true, false, 1}));

// The column at rest with the gas pressure of its top vertices held (code 1)
// at the hydrostatic gas pressure there, p_ref - rho_g g h with
// rho_g = c_g p_ref: the held balance is the state itself, nothing moves.
TEST(MpvfRun, HeldGasPressureKeepsTheColumnAtRest) {
    const Grid m(2, 4, 0.25, 0.5, true, false, true);
    const std::vector<int> top = m.row_vertices(8);
    const std::string cond = "COND\n1\nNUL\n2\n" + list(m.row(0)) + "\n1 1 0 0\n0\n";
    const double pg = 1e5 - 1.2e-5 * 1e5 * 9.81 * 1.0;
    const std::string loads = "CHAR\n1\nSOL\n0\n2\n" + list(top) + "\n3\n" +
                              values(std::vector<double>(top.size(), 1.0)) + "\n2\n" + list(top) + "\n4\n" +
                              values(std::vector<double>(top.size(), pg)) + "\n0\n";
    const std::string mpvf = "MPVF\n1\n20 1.E-6\n0 0 4\n2\n1. 100. 0. 50.\n" + kTables +
                             "VAR\n1.E-3 1.E-3 1.E-2 1.E2\n" + kStorage;
    const Study s = run_voran(column_data(m, Material{}, cond, loads, mpvf));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<double> u = storage_record(s, "u.stk"), sat = storage_record(s, "s.stk"),
                              p = storage_record(s, "p.stk");
    ASSERT_EQ(u.size(), 2 * m.nodes.size());
    ASSERT_EQ(p.size(), m.nodes.size());
    for (int n = 1; n <= int(m.nodes.size()); ++n) {
        EXPECT_LT(std::fabs(u[size_t(2 * n - 1)]), 1e-12) << n;
        if (!m.vertex(n)) continue;
        const double pw = 1e5 - 9810.0 * (m.y(n) - 1.0);
        EXPECT_NEAR(p[size_t(n - 1)], pw, 1e-9 * pw) << n;
        EXPECT_NEAR(sat[size_t(n - 1)], initial_saturation(m.y(n) - 1.0), 1e-9) << n;
    }
    EXPECT_EQ(count_of(s.screen, "Nombre total d'iterations .............:"),
              count_of(s.screen, "Nombre total de sous-pas de temps .....:"));
    keep_on_failure(s);
}

// The flow of SteadyFlow between pressures prescribed as conditions (COND)
// rather than flow codes: the same linear profile, the prescribed values
// taken as they are.
TEST(MpvfRun, PrescribedPressuresGiveTheLinearProfile) {
    const Grid m(2, 4, 0.25, 0.5, true, true, false);
    const double pb = 2e5, pt = 1.5e5;
    const std::vector<int> base = m.row_vertices(0), top = m.row_vertices(8), row = m.row(0);
    const std::string cond = "COND\n1\nIMP\n2\n" + list(row) + "\n1\n" +
                             values(std::vector<double>(row.size(), 0.0)) + "\n2\n" + list(row) + "\n2\n" +
                             values(std::vector<double>(row.size(), 0.0)) + "\n2\n" + list(base) + "\n4\n" +
                             values(std::vector<double>(base.size(), pb)) + "\n2\n" + list(top) + "\n4\n" +
                             values(std::vector<double>(top.size(), pt)) + "\n0\n";
    const std::string mpvf = "MPVF\n1\n20 1.E-6\n0 0 4\n2\n1. 10. 0. 100.\n" + kTables +
                             "VAR\n1.E-3 1.E-3 1.E-2 1.E2\n" + kStorage;
    Material mat;
    mat.e = 1e10;
    mat.ywt = 3.0;
    const Study s = run_voran(column_data(m, mat, cond, "", mpvf));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<double> sat = storage_record(s, "s.stk"), p = storage_record(s, "p.stk");
    ASSERT_EQ(p.size(), m.nodes.size());
    for (int n = 1; n <= int(m.nodes.size()); ++n) {
        if (!m.vertex(n)) continue;
        EXPECT_NEAR(p[size_t(n - 1)], pb + (pt - pb) * m.y(n) / 2.0, 1e-3) << n;
        EXPECT_NEAR(sat[size_t(n - 1)], 1.0, 1e-9) << n;
    }
    keep_on_failure(s);
}

// Two condition sets: the second, in force from the second output on,
// raises the top pressure.  The stored state is the iterate's: the linear
// profile between the base pressure and the second set's top pressure, the
// held vertices at the values of that set (not those of the first).
TEST(MpvfRun, StorageTakesTheConditionSetInForce) {
    const Grid m(2, 4, 0.25, 0.5, true, true, false);
    const double pb = 2e5, pt1 = 1.5e5, pt2 = 1.8e5;
    const std::vector<int> base = m.row_vertices(0), top = m.row_vertices(8), row = m.row(0);
    std::string cond;
    for (const double pt : {pt1, pt2})
        cond += "COND\n1\nIMP\n2\n" + list(row) + "\n1\n" + values(std::vector<double>(row.size(), 0.0)) + "\n2\n" +
                list(row) + "\n2\n" + values(std::vector<double>(row.size(), 0.0)) + "\n2\n" + list(base) + "\n4\n" +
                values(std::vector<double>(base.size(), pb)) + "\n2\n" + list(top) + "\n4\n" +
                values(std::vector<double>(top.size(), pt)) + "\n0\n";
    const std::string mpvf = "MPVF\n1\n20 1.E-6\n0 0 4\n2\n1. 10. 0. 100.\n" + kTables +
                             "VAR\n1.E-3 1.E-3 1.E-2 1.E2\n" + kStorage;
    Material mat;
    mat.e = 1e10;
    mat.ywt = 3.0;
    const Study s = run_voran(column_data(m, mat, cond, "", mpvf));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<double> p = storage_record(s, "p.stk");
    ASSERT_EQ(p.size(), m.nodes.size());
    for (int n = 1; n <= int(m.nodes.size()); ++n) {
        if (!m.vertex(n)) continue;
        EXPECT_NEAR(p[size_t(n - 1)], pb + (pt2 - pb) * m.y(n) / 2.0, 1e-3) << n;
    }
    keep_on_failure(s);
}

// A column of two layers whose base vertices are held by COND at a pressure
// away from the hydrostatic one, the first set at pb1 and the second at
// pb2: the initial state (output 1, t = 0) stores the first set's value at
// the held vertices, and each mid-side node the mean of its two vertices
// (along the base pb1 itself); the outputs after it the second set's.
TEST(MpvfRun, InitialStateStoresThePrescribedPressures) {
    const TriangleColumn m(0.5, 1.0, 2);
    const double pb1 = 124525.0, pb2 = 130000.0;
    const std::vector<int> base{m.node(0, 0), m.node(2, 0)}, row = m.row(0);
    std::string cond;
    for (const double pb : {pb1, pb2})
        cond += "COND\n1\nIMP\n2\n" + list(row) + "\n1\n" + values(std::vector<double>(row.size(), 0.0)) + "\n2\n" +
                list(row) + "\n2\n" + values(std::vector<double>(row.size(), 0.0)) + "\n2\n" + list(base) + "\n4\n" +
                values(std::vector<double>(base.size(), pb)) + "\n0\n";
    const std::string mpvf =
        "MPVF\n1\n20 1.E-6\n0 0 4\n3\n1. 10. 0. 10. 10.\n" + kTables + "VAR\n1.E-3 1.E-3 1.E-2 1.E2\n";
    const Study s = run_voran(column_data(m, Material{}, cond, "", mpvf));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    for (int k = 1; k <= 3; ++k) {
        const Output o = output(f, k);
        ASSERT_GE(o.p.size(), m.nodes.size()) << k;
        const double pb = k == 1 ? pb1 : pb2;
        for (int n : base) EXPECT_NEAR(o.at(n, 4), pb, 1e-6 * pb) << k << ' ' << n;
        EXPECT_NEAR(o.at(m.node(1, 0), 4), pb, 1e-6 * pb) << k;
        // The mid-side above the base vertex, between it and the vertex at
        // y = 0.5 (4-byte values).
        EXPECT_NEAR(o.at(m.node(0, 1), 4), 0.5 * (o.at(m.node(0, 0), 4) + o.at(m.node(0, 2), 4)), 0.02) << k;
    }
    // The free vertices start hydrostatic below the water table at y = 1.
    const Output start = output(f, 1);
    EXPECT_NEAR(start.at(m.node(0, 2), 4), 1e5 + 9810.0 * 0.5, 0.02);
    keep_on_failure(s);
}

// The flow between prescribed pressures of SteadyFlow, with Gmsh output on:
// tabout shows the three element datasets of every stored output, the
// water flux of each node the one of Darcy's law, and the Gmsh file holds
// their views (outputs 1, the initial state, and 2).
TEST(MpvfRun, ElementBlocksReachTaboutAndGmsh) {
    const Grid m(1, 4, 0.5, 0.5, false, false, false);
    const double pb = 2e5, pt = 1.5e5;
    const std::vector<int> base = m.row_vertices(0), top = m.row_vertices(8);
    const std::string cond = "COND\n1\nNUL\n2\n" + list(m.row(0)) + "\n1 1 0 0\n0\n";
    const std::string loads = "CHAR\n1\nSOL\n0\n2\n" + list(base) + "\n3\n" +
                              values(std::vector<double>(base.size(), 2.0)) + "\n2\n" + list(base) + "\n4\n" +
                              values(std::vector<double>(base.size(), pb)) + "\n2\n" + list(top) + "\n3\n" +
                              values(std::vector<double>(top.size(), 2.0)) + "\n2\n" + list(top) + "\n4\n" +
                              values(std::vector<double>(top.size(), pt)) + "\n0\n";
    const std::string mpvf =
        "MPVF\n1\n20 1.E-6\n0 0 4\n2\n1. 10. 0. 100.\n" + kTables + "VAR\n1.E-3 1.E-3 1.E-2 1.E2\n";
    Material mat;
    mat.e = 1e10;
    mat.ywt = 3.0;
    std::string data = column_data(m, mat, cond, loads, mpvf);
    data.replace(0, 5, "EXEC\nEXPO\n1\n");
    const Study s = run_voran(data);
    ASSERT_EQ(s.exit_status, 0) << s.screen;

    std::string screen;
    ASSERT_EQ(s.run(tabout_binary(), {"etude", "calc", "rsv4"}, screen), 0) << screen;
    std::vector<std::string> text;
    {
        std::istringstream in(s.read("etude_calc.tabo"));
        for (std::string line; std::getline(in, line);) text.push_back(line);
    }
    const std::regex index(R"(repere:\s*(\d+)\s+\d+\s+\w+\s+\d+\s+(\d+)/ElementsByGroup/(.*\S)\s*)");
    std::map<std::string, int> blocks;
    const double qy = -1e3 / 1e-3 * 1e-12 * ((pt - pb) / 2.0 + 9810.0);
    std::istringstream lines(screen);
    for (std::string line; std::getline(lines, line);) {
        std::smatch h;
        if (!std::regex_match(line, h, index)) continue;
        ++blocks[h[3]];
        if (h[3] != "2D Water flux" || blocks[h[3]] != 2) continue;
        // The block's values, after its header, two a node, six nodes an
        // element.
        std::vector<double> v;
        const size_t n = 2 * 6 * m.cells.size();
        for (size_t l = std::stoul(h[1]) - 1 + 19; v.size() < n && l < text.size(); ++l) {
            std::istringstream in(text[l]);
            for (double x; v.size() < n && in >> x;) v.push_back(x);
        }
        ASSERT_EQ(v.size(), n);
        for (size_t i = 0; i < n; i += 2) {
            EXPECT_NEAR(v[i], 0.0, 1e-6 * std::fabs(qy)) << i;
            EXPECT_NEAR(v[i + 1], qy, 1e-5 * std::fabs(qy)) << i;
        }
    }
    for (const char *title : {"2D Stress tensor", "2D Water flux", "2D Gas flux"})
        EXPECT_EQ(blocks[title], 2) << title << '\n' << screen;

    const std::string msh = s.read("etude_calc.msh");
    for (const char *name : {"sxx", "szz", "qwx", "qwy", "qgx", "qgy"})
        for (int set : {1, 2}) {
            const std::string view = "\"(" + std::to_string(set) + ")_" + name + "\"";
            EXPECT_NE(msh.find(view), std::string::npos) << view;
        }
    keep_on_failure(s);
}

class GasFlow : public ::testing::TestWithParam<MeshCase> {};

// A dry column 0.5 x 2 m (water table 10 m below its base: every vertex at
// Smin, where water does not move and gas moves freely, k_g = 1), its gas
// held at P_b = 100 kPa at the base (code 1) and fed with gas at
// Q = 3e-4 kg/s in all at the top (code 3, each top vertex its share).  At
// steady state the gas leaves through the base: Q / W = k c_g P / mu_g
// (dP/dy + rho_ref g), rho_ref = c_g p_ref, which the test integrates from
// the base.
TEST_P(GasFlow, SteadyGasPressure) {
    const MeshCase c = GetParam();
    const double width = 0.5, pb = 1e5, total = 3e-4, k = 1e-10, cg = 1.2e-5, mug = 1.8e-5;
    const Grid m(c.nx, 4, width / c.nx, 0.5, c.flip, c.reversed, c.rotate);
    const std::vector<int> base = m.row_vertices(0), top = m.row_vertices(8);
    std::vector<double> inflows(top.size());
    for (size_t i = 0; i < top.size(); ++i) inflows[i] = total * m.row_shares()[i];
    const std::string cond = "COND\n1\nNUL\n2\n" + list(m.row(0)) + "\n1 1 0 0\n0\n";
    const std::string loads = "CHAR\n1\nSOL\n0\n2\n" + list(base) + "\n3\n" +
                              values(std::vector<double>(base.size(), 1.0)) + "\n2\n" + list(base) + "\n4\n" +
                              values(std::vector<double>(base.size(), pb)) + "\n2\n" + list(top) + "\n3\n" +
                              values(std::vector<double>(top.size(), 3.0)) + "\n2\n" + list(top) + "\n4\n" +
                              values(inflows) + "\n0\n";
    const std::string mpvf = "MPVF\n1\n20 1.E-7\n0 " + std::to_string(c.iimpl) + " 4\n2\n0.1 10. 0. 100.\n" +
                             kTables + "VAR\n1.E-3 1.E-3 1.E-2 1.E2\n" + kStorage;
    Material mat;
    mat.e = 1e10;
    mat.k = k;
    mat.ywt = -10.0;
    const Study s = run_voran(column_data(m, mat, cond, loads, mpvf));
    ASSERT_EQ(s.exit_status, 0) << s.screen;
    const std::vector<double> sat = storage_record(s, "s.stk"), p = storage_record(s, "p.stk");
    ASSERT_EQ(p.size(), m.nodes.size());
    ASSERT_EQ(sat.size(), m.nodes.size());
    // dP/dy = a / P - b, integrated from the base by fourth-order steps.
    const double a = total / width * mug / (k * cg), b = cg * 1e5 * 9.81;
    const auto gas_pressure = [&](double y) {
        double pg = pb;
        const int steps = 200;
        const double h = y / steps;
        const auto f = [&](double q) { return a / q - b; };
        for (int i = 0; i < steps; ++i) {
            const double k1 = f(pg), k2 = f(pg + h * k1 / 2), k3 = f(pg + h * k2 / 2), k4 = f(pg + h * k3);
            pg += h * (k1 + 2 * k2 + 2 * k3 + k4) / 6;
        }
        return pg;
    };
    for (int n = 1; n <= int(m.nodes.size()); ++n) {
        if (!m.vertex(n)) continue;
        // At Smin the suction read on the table is v(0) = 80 kPa; the
        // skeleton swells a little under the gas pressure.
        EXPECT_NEAR(sat[size_t(n - 1)], 0.2, 1e-4) << n;
        EXPECT_NEAR(p[size_t(n - 1)] + suction_at(sat[size_t(n - 1)]), gas_pressure(m.y(n)), 0.5)
            << n << " y " << m.y(n);
    }
    // The gas mass flux of every element is what leaves through the base,
    // -Q / W; the water stands still (k_w = 0 at Smin).
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    const size_t ne = m.cells.size();
    const std::vector<float> water = element_block(f, 2, "2D Water flux", ne, 2),
                             gas = element_block(f, 2, "2D Gas flux", ne, 2);
    ASSERT_FALSE(water.empty());
    ASSERT_FALSE(gas.empty());
    for (size_t i = 0; i < 6 * ne; ++i) {
        EXPECT_NEAR(gas[2 * i], 0.0, 1e-3 * total / width) << i;
        EXPECT_NEAR(gas[2 * i + 1], -total / width, 1e-3 * total / width) << i;
        EXPECT_EQ(water[2 * i], 0.0f) << i;
        EXPECT_EQ(water[2 * i + 1], 0.0f) << i;
    }
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(Meshes, GasFlow,
                         ::testing::Values(MeshCase{1, false, false, false, 0}, MeshCase{2, true, true, true, 0},
                                           MeshCase{1, true, false, false, 1}, MeshCase{2, false, true, true, 2},
                                           MeshCase{1, false, true, false, 3}));

} // namespace
} // namespace voran::whole
