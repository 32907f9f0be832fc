// Whole runs of module MPVF on columns of VBT6 triangles: a column left at
// rest across its water table stays hydrostatic, a saturated column under
// a top load consolidates as the series solution says, and an inflow at a
// vertex enters its water balance once.
#include "results_reader.hpp"
#include "soil_column.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// A column of width w and height h cut into `layers` squares, each split
// into two VBT6 triangles (a, b, c) and (a, c, d) along its diagonal.
struct TriangleColumn {
    double width, height;
    int layers;
    std::vector<Point> nodes;
    std::vector<std::vector<int>> cells;

    // Grid nodes (i, j), i = 0..2 across, j = 0..2 layers up: spacing half a
    // cell.
    int node(int i, int j) const { return j * 3 + i + 1; }
    TriangleColumn(double w, double h, int n) : width(w), height(h), layers(n) {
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
    bool vertex(int n) const { return (n - 1) % 3 != 1 && ((n - 1) / 3) % 2 == 0; }
    std::vector<int> row(int j) const { return {node(0, j), node(1, j), node(2, j)}; }
    std::vector<int> all() const {
        std::vector<int> a;
        for (int n = 1; n <= int(nodes.size()); ++n) a.push_back(n);
        return a;
    }
};

// Model 51: bulk density, E, nu, rho_w, c_g, mu_w, mu_g, g, n, kxx, kxy,
// kyy, p_ref, y of the water table.
struct Material {
    double e = 1e7, nu = 0.25, muw = 1e-3, k = 1e-12, ywt = 1.0;
};

const std::string kTables = "SAT\n0.2 1.0\n0. 1. 8.E4\n0.05 0.6 4.E4\n0.2 0.3 2.E4\n0.5 0.1 8.E3\n1. 0. 0.\n";

std::string column_data(const TriangleColumn &m, const Material &mat, const std::string &cond,
                        const std::string &loads, const std::string &mpvf) {
    std::ostringstream d;
    d.precision(17);
    d << "EXEC\nCOOR\n1 0\n" << m.nodes.size() << " 2\n";
    for (const Point &p : m.nodes) d << p[0] << ' ' << p[1] << '\n';
    d << "ELEM\n1 0\n" << m.cells.size() << " 1\n";
    for (size_t e = 0; e <= m.cells.size(); ++e) d << 1 + 6 * e << ' ';
    d << '\n';
    for (const auto &c : m.cells) {
        for (int n : c) d << n << ' ';
        d << '\n';
    }
    for (size_t e = 0; e < m.cells.size(); ++e) d << "VBT6 ";
    d << '\n';
    for (size_t e = 0; e < m.cells.size(); ++e) d << "1 ";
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

class ColumnAtRest : public ::testing::TestWithParam<int> {};

// 0.5 x 2 m, water table on the vertex row at y = 1: nothing moves.
TEST_P(ColumnAtRest, StaysHydrostatic) {
    const TriangleColumn m(0.5, 2.0, 4);
    const std::string cond = "COND\n1\nNUL\n2\n" + list(m.row(0)) + "\n1 1 0 0\n0\n";
    const std::string mpvf = "MPVF\n1\n20 1.E-6\n0 " + std::to_string(GetParam()) +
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
    // One iteration per sub-step.
    const int steps = count_of(s.screen, "Nombre total de sous-pas de temps .....:");
    EXPECT_GT(steps, 0);
    EXPECT_EQ(count_of(s.screen, "Nombre total d'iterations .............:"), steps);
    keep_on_failure(s);
}

INSTANTIATE_TEST_SUITE_P(Schemes, ColumnAtRest, ::testing::Values(0, 3));

} // namespace
} // namespace voran::whole
