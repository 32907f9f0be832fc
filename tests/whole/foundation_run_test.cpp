// Whole runs of shells of family 5 resting on Winkler-Pasternak foundations
// of family 13: a plate under a uniform pressure settles by q / k (also
// with a membrane group of the same element type before the foundation), a
// long strip under a point load follows the beam on an elastic foundation,
// and LINH at omega = 0 gives LINE's displacements and reactions.
#include "shell_model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace voran::whole {
namespace {

std::string foundation_record(double k, double g) {
    std::ostringstream d;
    d.precision(17);
    d << "3 " << k << ' ' << g;
    return d.str();
}

// An nx x ny grid of quadrilaterals of size a x b, nodes numbered along x
// first; node (i, j) has number j (nx + 1) + i + 1.
struct Grid {
    int nx, ny;
    double a, b;
    int id(int i, int j) const { return j * (nx + 1) + i + 1; }
    std::vector<Vec3> nodes() const {
        std::vector<Vec3> x;
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i) x.push_back({a * i / nx, b * j / ny, 0.0});
        return x;
    }
    std::vector<std::vector<int>> cells(int i0, int i1, int j0, int j1) const {
        std::vector<std::vector<int>> c;
        for (int j = j0; j < j1; ++j)
            for (int i = i0; i < i1; ++i) c.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)});
        return c;
    }
};

// A plate on a foundation of the same cells: the uniform pressure q presses
// it down on the springs (along +z, the normal of the node order) and it
// translates as a whole by q / k.  A membrane group of the same element type
// listed before the foundation keeps its own integration data.
class PlateOnSprings : public ::testing::TestWithParam<bool> {};

TEST_P(PlateOnSprings, UniformPressureSettlesThePlateByPressureOverStiffness) {
    const Grid grid{4, 3, 2.0, 1.5};
    ShellModel m;
    m.x = grid.nodes();
    m.cells = grid.cells(0, grid.nx, 0, grid.ny);
    const double k = 250.0, q = 3.0;
    if (GetParam()) m.surfaces.push_back({m.cells, "1 2.5 3.E4 0.2 0.15"});
    m.surfaces.push_back({m.cells, foundation_record(k, 0.0)});
    for (int n = 1; n <= m.node_count(); ++n) m.fixed[n] = {1, 2};
    const Study study = run_voran(m.data(m.pressure(q), kLine));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const ListingCase c = single_case(study);
    for (int n = 1; n <= m.node_count(); ++n) EXPECT_NEAR(w_at(c, n), q / k, 1e-8 * q / k) << "node " << n;
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("* * Modele de Pasternak * *"), std::string::npos);
    EXPECT_NE(listing.find("(ELEMENTS DE MEMBRANE TRIDIMENSIONNELS)"), std::string::npos);
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(FoundationRuns, PlateOnSprings, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "AfterAMembraneGroup" : "Alone"; });

// A concentrated force P on the w of the listed nodes, shared equally.
std::string point_load(double p, const std::vector<int> &nodes) {
    std::ostringstream d;
    d.precision(17);
    d << "CHAR\n1\nSOL\n0\n2\n" << nodes.size();
    for (int n : nodes) d << ' ' << n;
    d << "\n3\n";
    for (size_t i = 0; i < nodes.size(); ++i) d << p / double(nodes.size()) << ' ';
    d << "\n0\n";
    return d.str();
}

// A long strip one quadrilateral wide (width b, nu = 0: a beam of rigidity
// EI = E b h^3 / 12) on a Winkler foundation k, loaded by P at mid-length:
// the deflection under the load of the infinite beam on an elastic
// foundation, w0 = P lambda / (2 k b) with lambda = (k b / (4 EI))^(1/4).
TEST(FoundationRuns, LongStripUnderPointLoadFollowsTheBeamOnElasticFoundation) {
    const double lambda = 2.0, length = 8.0, width = 1.0, p = 1.0;
    const Grid grid{160, 1, length, width};
    ShellModel m;
    m.nu = 0.0;
    m.x = grid.nodes();
    m.cells = grid.cells(0, grid.nx, 0, grid.ny);
    const double ei = m.young * width * std::pow(m.thickness, 3) / 12.0;
    const double k = 4.0 * ei * std::pow(lambda, 4) / width;
    ASSERT_GE(lambda * length, 8.0);
    m.surfaces.push_back({m.cells, foundation_record(k, 0.0)});
    for (int n = 1; n <= m.node_count(); ++n) m.fixed[n] = {1, 2};
    const int mid = grid.nx / 2;
    const Study study = run_voran(m.data(point_load(p, {grid.id(mid, 0), grid.id(mid, 1)}), kLine));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const ListingCase c = single_case(study);
    const double w0 = p * lambda / (2.0 * k * width);
    for (int j = 0; j <= 1; ++j) EXPECT_NEAR(w_at(c, grid.id(mid, j)), w0, 0.01 * w0);
    // w = w0 exp(-lambda x) (cos lambda x + sin lambda x): one wavelength
    // away it has nearly died out.
    const int quarter = grid.nx / 8;
    const double x = length * quarter / grid.nx;
    const double far = w0 * std::exp(-lambda * x) * (std::cos(lambda * x) + std::sin(lambda * x));
    EXPECT_NEAR(w_at(c, grid.id(mid + quarter, 0)), far, 0.01 * w0);
    keep_on_failure(study);
}

// A plate on a foundation that reaches one ring of cells beyond it, the
// outer nodes of the ring held: LINH at omega = 0 solves the same statics as
// LINE, and its reactions (those of the dynamic stiffness) are LINE's.  The
// held nodes carry foundation elements only.
TEST(FoundationRuns, HarmonicResponseAtZeroFrequencyIsTheStaticOne) {
    const Grid grid{6, 6, 3.0, 3.0};
    ShellModel m;
    m.x = grid.nodes();
    m.cells = grid.cells(1, 5, 1, 5);
    m.surfaces.push_back({grid.cells(0, 6, 0, 6), foundation_record(40.0, 5.0)});
    for (int n = 1; n <= m.node_count(); ++n) m.fixed[n] = {1, 2};
    for (int i = 0; i <= 6; ++i)
        for (int j : {0, 6}) {
            m.fixed[grid.id(i, j)].insert(3);
            m.fixed[grid.id(j, i)].insert(3);
        }
    const std::string load = point_load(2.0, {grid.id(2, 3), grid.id(3, 3)});
    const Study line = run_voran(m.data(load, kLine));
    ASSERT_EQ(line.exit_status, 0) << line.screen;
    const Study linh = run_voran(m.data(load, "LINH\n1\n0.\n"));
    ASSERT_EQ(linh.exit_status, 0) << linh.screen;
    const ListingCase a = single_case(line), b = single_case(linh);
    // The plate's nodes (six values each, those the reader takes).
    ASSERT_EQ(a.displacements.size(), 25u);
    ASSERT_EQ(b.displacements.size(), a.displacements.size());
    double largest = 0.0;
    for (const auto &[node, u] : a.displacements) largest = std::max(largest, std::fabs(u[2]));
    ASSERT_GT(largest, 0.0);
    for (const auto &[node, u] : a.displacements)
        for (size_t r = 0; r < u.size(); ++r)
            EXPECT_NEAR(b.displacements.at(node)[r], u[r], 1e-6 * largest) << "node " << node << " rank " << r + 1;
    // The held ring carries the load less what the inner springs take.
    ASSERT_EQ(a.reactions.size(), b.reactions.size());
    double ring = 0.0;
    for (const auto &[node, list] : a.reactions) {
        const auto &other = b.reactions.at(node);
        ASSERT_EQ(other.size(), list.size()) << "node " << node;
        for (size_t r = 0; r < list.size(); ++r) {
            EXPECT_EQ(other[r].first, list[r].first);
            EXPECT_NEAR(other[r].second, list[r].second, 1e-5 * 2.0) << "node " << node;
            if (list[r].first == 3) ring += list[r].second;
        }
    }
    EXPECT_GT(std::fabs(ring), 1e-3);
    keep_on_failure(line);
    keep_on_failure(linh);
}

} // namespace
} // namespace voran::whole
