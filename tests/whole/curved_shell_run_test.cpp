// Whole runs of LINE and LINH on the curved shells COT6 and COQ8 of family
// 5, against the shell solutions they must approach: the Scordelis-Lo roof
// under its own weight, the pinched cylinder with end diaphragms (also with
// the sparse solvers), an open cylinder under internal pressure, LINH at
// zero frequency against LINE, and the shell tables of the listing and the
// records of the results and Gmsh files.
#include "shell_model.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kPi = std::numbers::pi;

// A force on one degree of freedom of one node.
std::string point_load(int node, int rank, double value) {
    std::ostringstream d;
    d.precision(17);
    d << "CHAR\n1\nSOL\n0\n2\n1 " << node << '\n' << rank << '\n' << value << "\n0\n";
    return d.str();
}

std::vector<double> displacement(const ListingCase &c, int node) {
    const auto it = c.displacements.find(node);
    return it == c.displacements.end() ? std::vector<double>(6, std::nan("")) : it->second;
}

// ----------------------------------------------------- Scordelis-Lo roof

TEST(CurvedShellRuns, ScordelisLoRoof) {
    const int n = 8;
    CurvedMesh g = scordelis_lo(n);
    const Study study = run_voran(g.m.data("CHAR\n1\nPOI\n", kLine));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const double w = displacement(single_case(study), g.node.at({2 * n, 2 * n}))[2];
    EXPECT_NEAR(w, -0.3024, 0.015 * 0.3024);
    ::testing::Test::RecordProperty("displacement", std::to_string(w));
    keep_on_failure(study);
}

// LINH at zero frequency solves K u = f: the displacements of LINE.
TEST(CurvedShellRuns, HarmonicResponseAtZeroFrequencyIsTheStaticOne) {
    CurvedMesh g = scordelis_lo(4);
    const Study line = run_voran(g.m.data("CHAR\n1\nPOI\n", kLine));
    const Study linh = run_voran(g.m.data("CHAR\n1\nPOI\n", "LINH\n1\n0.\n"));
    ASSERT_EQ(line.exit_status, 0) << line.screen;
    ASSERT_EQ(linh.exit_status, 0) << linh.screen;
    const ListingCase a = single_case(line), b = single_case(linh);
    ASSERT_EQ(a.displacements.size(), b.displacements.size());
    for (const auto &[node, u] : a.displacements)
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(b.displacements.at(node)[k], u[k], 1e-5 * 0.3) << "node " << node << " dof " << k + 1;
    keep_on_failure(line);
    keep_on_failure(linh);
}

// --------------------------------------------------- pinched cylinder

// A cylinder of radius 300, length 600 and thickness 3 (E = 3e6, nu = 0.3)
// on end diaphragms, pinched at mid-length by two opposite unit loads: the
// displacement under a load is 1.8248e-5.  An octant, the axis along x: x
// from the mid-length plane to the diaphragm, the angle from the plane
// z = 0 to the load at the top.
CurvedMesh pinched_cylinder(int n) {
    const double radius = 300.0, half_length = 300.0;
    CurvedMesh g(n, n, false, [&](double s, double t) {
        const double a = kPi / 2 * t;
        return Vec3{half_length * s, radius * std::cos(a), radius * std::sin(a)};
    });
    g.m.thickness = 3.0;
    g.m.young = 3e6;
    g.m.nu = 0.3;
    g.hold(g.line(true, 0), {1, 5, 6});      // mid-length symmetry
    g.hold(g.line(true, 2 * n), {2, 3});     // diaphragm
    g.hold(g.line(false, 0), {3, 4, 5});     // plane z = 0
    g.hold(g.line(false, 2 * n), {2, 4, 6}); // plane y = 0
    return g;
}

// The 8 x 8 and 16 x 16 meshes approach the displacement under the load,
// the finer within 3 % and closer.  The sparse solvers give the skyline
// displacements of the finer: the translations to 1e-10 of the largest,
// the rotations to 1e-6 of the largest (the rotation about a normal
// carries only the drilling term, 1e-8 of the bending rigidity, and its
// rounding follows the order of elimination).
TEST(CurvedShellRuns, PinchedCylinder) {
    const double expected = 1.8248e-5;
    const std::string cho = "CHO\n2\nu.cho\n";
    std::map<int, double> error;
    std::vector<double> reference;
    for (int n : {8, 16}) {
        CurvedMesh g = pinched_cylinder(n);
        const int loaded = g.node.at({0, 2 * n});
        const Study study = run_voran(g.m.data(point_load(loaded, 3, -0.25), kLine + cho));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const double w = -displacement(single_case(study), loaded)[2];
        ::testing::Test::RecordProperty("displacement_" + std::to_string(n), std::to_string(w));
        error[n] = std::fabs(w - expected) / expected;
        reference = cho_nodal_vector(study.read("u.cho"));
        ASSERT_EQ(reference.size(), size_t(6 * g.m.node_count()));
        keep_on_failure(study);
    }
    EXPECT_LT(error[16], 0.03);
    EXPECT_LT(error[16], error[8]);

    const int n = 16;
    const CurvedMesh g = pinched_cylinder(n);
    const std::string load = point_load(g.node.at({0, 2 * n}), 3, -0.25);
    auto rotation = [](size_t i) { return i % 6 >= 3 ? 1 : 0; };
    double largest[2] = {0.0, 0.0};
    for (size_t i = 0; i < reference.size(); ++i)
        largest[rotation(i)] = std::max(largest[rotation(i)], std::fabs(reference[i]));
    const double tolerance[2] = {1e-10 * largest[0], 1e-6 * largest[1]};
    for (const std::string option : {"MUL\n1 0\n", "PAR\n"}) {
        const Study sparse = run_voran(g.m.data(load, kLine + option + cho));
        ASSERT_EQ(sparse.exit_status, 0) << option << sparse.screen;
        const std::vector<double> u = cho_nodal_vector(sparse.read("u.cho"));
        ASSERT_EQ(u.size(), reference.size()) << option;
        for (size_t i = 0; i < u.size(); ++i)
            EXPECT_NEAR(u[i], reference[i], tolerance[rotation(i)]) << option.substr(0, 3) << " " << i;
        keep_on_failure(sparse);
    }
}

// ------------------------------------------------------------ cylinder

// A quarter of an open cylinder (radius R, thickness t, axis z) under an
// internal pressure p: symmetry planes x = 0, y = 0 and z = 0, the end z = L
// free.  Radial displacement p R^2 / (E t) and hoop force p R at every node,
// whatever the element's frame: the principal membrane forces are p R and 0.
class OpenCylinder : public ::testing::TestWithParam<bool> {};

TEST_P(OpenCylinder, RadialDisplacementAndHoopForceAtEveryNode) {
    const bool triangles = GetParam();
    const double radius = 2.0, length = 1.0, t = 0.02, p = 0.5;
    CurvedMesh g(8, 2, triangles, [&](double s, double z) {
        const double a = kPi / 2 * s;
        return Vec3{radius * std::cos(a), radius * std::sin(a), length * z};
    });
    g.m.thickness = t;
    g.hold(g.line(true, 0), {2, 4, 6});  // plane y = 0
    g.hold(g.line(true, 16), {1, 5, 6}); // plane x = 0
    g.hold(g.line(false, 0), {3, 4, 5}); // plane z = 0
    // The cells run counter-clockwise seen from outside: the pressure
    // pushes along their normal, outwards.
    const Study study = run_voran(g.m.data(g.m.pressure(p), kLine));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const ListingCase c = single_case(study);
    const double hoop = p * radius, radial = p * radius * radius / (kYoung * t);
    for (int n = 1; n <= g.m.node_count(); ++n) {
        const Vec3 &x = g.m.x[size_t(n - 1)];
        const std::vector<double> u = displacement(c, n);
        EXPECT_NEAR((u[0] * x[0] + u[1] * x[1]) / radius, radial, 0.005 * radial) << "node " << n;
    }
    const auto forces = nodal_forces(study.read("etude_calc.list"));
    EXPECT_EQ(forces.size(), size_t(g.m.node_count()));
    for (const auto &[node, list] : forces)
        for (const auto &f : list) {
            const double mean = (f[0] + f[1]) / 2, radius2 = std::sqrt((f[0] - f[1]) * (f[0] - f[1]) / 4 + f[2] * f[2]);
            EXPECT_NEAR(mean + radius2, hoop, 0.005 * hoop) << "node " << node;
            EXPECT_NEAR(mean - radius2, 0.0, 0.005 * hoop) << "node " << node;
            // No bending, no transverse shear.
            for (int k = 3; k < 8; ++k) EXPECT_NEAR(f[size_t(k)], 0.0, 0.005 * hoop * (k >= 5 ? t : 1.0)) << node;
        }
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Shells, OpenCylinder, ::testing::Values(false, true),
                         [](const auto &info) { return std::string(info.param ? "COT6" : "COQ8"); });

// ------------------------------------------------------ tables and files

// A piece of the roof in one group of stress option 24: the listing prints
// a line per node of every element in the stress table and in the
// generalised-force table; the results file holds per node the global
// tensors of the faces, N and M (the trace of N that of the listing's
// N11 + N22), its scan lists the block and the Gmsh file holds its fields.
class CurvedShellTables : public ::testing::TestWithParam<bool> {};

TEST_P(CurvedShellTables, ListingResultsFileAndGmshFile) {
    const bool triangles = GetParam();
    const int nodes_per_element = triangles ? 6 : 8;
    CurvedMesh g(2, 1, triangles, [](double s, double t) {
        const double a = 0.6 * t;
        return Vec3{4.0 * s, 25.0 * std::sin(a), 25.0 * std::cos(a)};
    });
    g.m.imp = {24};
    g.m.thickness = 0.25;
    g.hold(g.line(true, 0), {1, 2, 3});
    const Study study = run_voran(g.m.data("CHAR\n1\nPOI\n", kLine, "EXPO\n1\nGEFI\n0 2\n"));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string listing = study.read("etude_calc.list");
    const size_t stresses = listing.find("STRESS VALUES AT THE ELEMENT NODES");
    ASSERT_NE(stresses, std::string::npos);
    const std::vector<TableRow> upper = nodal_table(listing, "STRESS VALUES AT THE ELEMENT NODES");
    const std::vector<TableRow> forces =
        nodal_table(listing, "GENERALISED FORCE VALUES AT THE ELEMENT NODES", stresses);
    const size_t elements = g.m.cells.size();
    for (const std::vector<TableRow> *table : {&upper, &forces}) {
        ASSERT_EQ(table->size(), elements * size_t(nodes_per_element));
        for (size_t r = 0; r < table->size(); ++r) {
            EXPECT_EQ((*table)[r].element, int(r / size_t(nodes_per_element)) + 1);
            EXPECT_EQ((*table)[r].node, g.m.cells[r / size_t(nodes_per_element)][r % size_t(nodes_per_element)]);
        }
    }

    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.sets.size(), 1u);
    const Rsv4Block *b = f.sets[0].find("ElementsByGroup", 1, "Shell Stress tensor");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->count(), int(elements));
    double largest = 0.0;
    for (const TableRow &r : forces) largest = std::max(largest, std::fabs(r.v[0]) + std::fabs(r.v[1]));
    for (size_t r = 0; r < forces.size(); ++r) {
        const float *n = &b->values[24 * r + 12];
        EXPECT_NEAR(n[0] + n[1] + n[2], forces[r].v[0] + forces[r].v[1], 1e-3 * largest) << "line " << r + 1;
    }
    EXPECT_NE(listing.find("Shell Stress tensor", listing.find("VERIFICATION .rsv4")), std::string::npos);
    const std::string msh = study.read("etude_calc.msh");
    for (const char *field : {"\"(1)_sxxu\"", "\"(1)_nxxs\"", "\"(1)_mxys\""})
        EXPECT_NE(msh.find(field), std::string::npos) << field;
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Shells, CurvedShellTables, ::testing::Values(false, true),
                         [](const auto &info) { return std::string(info.param ? "COT6" : "COQ8"); });

} // namespace
} // namespace voran::whole
