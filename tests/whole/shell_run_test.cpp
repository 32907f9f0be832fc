// Whole runs of LINE and LINH on the flat shells COT3 and COQ4 of family 5,
// against the plate and shell solutions they must approach: Navier's simply
// supported square plate under a uniform face pressure or its own weight,
// an open cylinder under internal pressure, the first resonance of the
// plate, the sparse solvers against the skyline, and the shell tables of the
// listing, the results file, its scan and the Gmsh file.
#include "results_reader.hpp"
#include "shell_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

double plate_rigidity(double t) { return kYoung * t * t * t / (12 * (1 - kNu * kNu)); }

// --------------------------------------------------------- Navier plate

struct NavierCase {
    const char *name;
    const char *type;
    bool own_weight;
    double deflection_tolerance;
};

class NavierPlate : public ::testing::TestWithParam<NavierCase> {};

// w(centre) = 0.00406 q a^4 / D and MXX(centre) = 0.0479 q a^2 (Navier's
// series for nu = 0.3), q a face pressure or the weight rho g h.
TEST_P(NavierPlate, CentreDeflectionAndMoment) {
    const NavierCase &p = GetParam();
    const int n = 16;
    ShellModel m = navier_plate(n, p.type);
    m.rho = 30.0; // unit weight: q = 30 x 0.1 = 3 under self weight
    const double q = p.own_weight ? m.rho * m.thickness : 2.0;
    const std::string load = p.own_weight ? "CHAR\n1\nPOI\n" : m.pressure(q);
    const Study study = run_voran(m.data(load, kLine));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const ListingCase c = single_case(study);
    const int centre = (n / 2) * (n + 1) + n / 2 + 1;
    const double w = w_at(c, centre), expected = 0.00406 * q / plate_rigidity(m.thickness);
    // The pressure pushes along the normal of the node order (+z), the
    // weight along -z.
    EXPECT_NEAR(w, p.own_weight ? -expected : expected, p.deflection_tolerance * expected);
    const auto forces = nodal_forces(study.read("etude_calc.list"));
    ASSERT_TRUE(forces.count(centre)) << "no nodal forces of the centre";
    for (const auto &f : forces.at(centre)) {
        // MXX and MYY by symmetry, of the sign of w: positive curvature
        // -d2w/dx2 where the plate rises.
        EXPECT_NEAR(f[5] * (w > 0 ? 1 : -1), 0.0479 * q, 0.03 * 0.0479 * q);
        EXPECT_NEAR(f[6] * (w > 0 ? 1 : -1), 0.0479 * q, 0.03 * 0.0479 * q);
    }
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Shells, NavierPlate,
                         ::testing::Values(NavierCase{"QuadrilateralsUnderPressure", "COQ4", false, 0.01},
                                           NavierCase{"QuadrilateralsUnderTheirWeight", "COQ4", true, 0.01},
                                           NavierCase{"TrianglesUnderPressure", "COT3", false, 0.02}),
                         [](const auto &info) { return std::string(info.param.name); });

// DECO without lift-off elements solves the linear problem once: on the
// pressed Navier plate its results file holds LINE's displacements and the
// shells' element results (more values than the plate has elements and
// degrees of freedom) that LINE writes: the global tensors of the shell
// pass in place of the printed layout, not added to it.
TEST(Shells, DecoWithoutLiftOffWritesLinesDisplacementsAndTheShellResults) {
    const ShellModel m = navier_plate(16, "COQ4");
    const Study contact = run_voran(m.data(m.pressure(2.0), "DECO\n1\n0 200 1e-13\n"));
    const Study linear = run_voran(m.data(m.pressure(2.0), kLine));
    ASSERT_EQ(contact.exit_status, 0) << contact.screen;
    ASSERT_EQ(linear.exit_status, 0) << linear.screen;
    const Rsv4File a = read_rsv4(contact.read("etude_calc.rsv4")), b = read_rsv4(linear.read("etude_calc.rsv4"));
    ASSERT_TRUE(a.ok);
    ASSERT_TRUE(b.ok);
    ASSERT_EQ(a.sets.size(), 1u);
    ASSERT_EQ(b.sets.size(), 1u);
    const Rsv4Block *x = a.sets[0].find("NodesByGroup", 1), *y = b.sets[0].find("NodesByGroup", 1);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    ASSERT_EQ(x->values.size(), y->values.size());
    double top = 0.0;
    for (float v : y->values) top = std::max(top, static_cast<double>(std::fabs(v)));
    ASSERT_GT(top, 0.0);
    for (size_t i = 0; i < x->values.size(); ++i) EXPECT_NEAR(x->values[i], y->values[i], 1e-5 * top) << i;
    const Rsv4Block *xe = a.sets[0].find("ElementsByGroup", 1), *ye = b.sets[0].find("ElementsByGroup", 1);
    ASSERT_NE(xe, nullptr);
    ASSERT_NE(ye, nullptr);
    ASSERT_EQ(xe->values.size(), ye->values.size());
    EXPECT_GT(xe->values.size(), size_t{10000 + 17 * 17 * 6});
    double largest = 0.0;
    for (float v : ye->values) largest = std::max(largest, static_cast<double>(std::fabs(v)));
    ASSERT_GT(largest, 0.0);
    int differ = 0;
    for (size_t i = 0; i < xe->values.size(); ++i)
        if (std::fabs(xe->values[i] - ye->values[i]) > 1e-5 * largest && ++differ <= 5)
            ADD_FAILURE() << "element value " << i << ": " << xe->values[i] << " against " << ye->values[i];
    EXPECT_EQ(differ, 0);
    keep_on_failure(contact);
    keep_on_failure(linear);
}

// At OMG = 0 on the pressed Navier plate, LINC's real set holds LINE's
// results, the shells' element values included: the shell pass writes its
// global tensors in place of the printed layout of the stress pass, not
// added to it.
TEST(Shells, LincAtZeroFrequencyWritesLinesShellResults) {
    const ShellModel m = navier_plate(8, "COQ4");
    const Study linear = run_voran(m.data(m.pressure(2.0), kLine));
    const Study harmonic = run_voran(m.data(m.pressure(2.0), "LINC\n0.0\n0.0 0.0\n"));
    ASSERT_EQ(linear.exit_status, 0) << linear.screen;
    ASSERT_EQ(harmonic.exit_status, 0) << harmonic.screen;
    const Rsv4File want = read_rsv4(linear.read("etude_calc.rsv4")), got = read_rsv4(harmonic.read("etude_calc.rsv4"));
    ASSERT_TRUE(want.ok && got.ok);
    ASSERT_EQ(want.sets.size(), 1u);
    ASSERT_EQ(got.sets.size(), 2u);
    for (const char *kind : {"ElementsByGroup"}) {
        SCOPED_TRACE(kind);
        const Rsv4Block *x = got.sets[0].find(kind, 1), *y = want.sets[0].find(kind, 1);
        ASSERT_NE(x, nullptr);
        ASSERT_NE(y, nullptr);
        ASSERT_EQ(x->values.size(), y->values.size());
        double largest = 0.0;
        for (float v : y->values) largest = std::max(largest, static_cast<double>(std::fabs(v)));
        ASSERT_GT(largest, 0.0);
        int differ = 0;
        for (size_t i = 0; i < x->values.size(); ++i)
            if (std::fabs(x->values[i] - y->values[i]) > 1e-5 * largest && ++differ <= 5)
                ADD_FAILURE() << "value " << i << ": " << x->values[i] << " against " << y->values[i];
        EXPECT_EQ(differ, 0);
    }
    keep_on_failure(linear);
    keep_on_failure(harmonic);
}

// The sparse solvers reproduce the skyline displacements.
TEST(ShellRuns, SparseSolversGiveTheSkylineDisplacements) {
    const ShellModel m = navier_plate(8, "COQ4");
    const std::string cho = "CHO\n2\nu.cho\n";
    const Study skyline = run_voran(m.data(m.pressure(1.0), "LINE\n1\n0 0\n" + cho));
    ASSERT_EQ(skyline.exit_status, 0) << skyline.screen;
    const std::vector<double> reference = cho_nodal_vector(skyline.read("u.cho"));
    ASSERT_EQ(reference.size(), size_t(6 * m.node_count()));
    double largest = 0.0;
    for (double v : reference) largest = std::max(largest, std::fabs(v));
    for (const char *option : {"MUL\n1 0\n", "PAR\n"}) {
        const Study sparse = run_voran(m.data(m.pressure(1.0), std::string("LINE\n1\n0 0\n") + option + cho));
        ASSERT_EQ(sparse.exit_status, 0) << option << sparse.screen;
        const std::vector<double> u = cho_nodal_vector(sparse.read("u.cho"));
        ASSERT_EQ(u.size(), reference.size()) << option;
        for (size_t i = 0; i < u.size(); ++i) EXPECT_NEAR(u[i], reference[i], 1e-10 * largest) << option << " " << i;
        keep_on_failure(sparse);
    }
    keep_on_failure(skyline);
}

// ------------------------------------------------------------- cylinder

// A quarter of an open cylinder (radius R, thickness t, axis z) under an
// internal pressure p, 16 quadrilaterals around the quarter: symmetry
// planes x = 0, y = 0 and z = 0, the end z = L free.  Hoop force pR and
// radial displacement p R^2 / (E t); the facets' own frames run along the
// hoop (e1) and the axis (e2).
TEST(ShellRuns, OpenCylinderUnderInternalPressure) {
    const int around = 16, along = 4;
    const double radius = 2.0, length = 1.0, t = 0.02, p = 0.5;
    ShellModel m;
    m.thickness = t;
    auto id = [&](int i, int j) { return j * (around + 1) + i + 1; };
    for (int j = 0; j <= along; ++j)
        for (int i = 0; i <= around; ++i) {
            const double a = std::numbers::pi / 2 * i / around;
            m.x.push_back({radius * std::cos(a), radius * std::sin(a), length * j / along});
        }
    for (int j = 0; j < along; ++j)
        for (int i = 0; i < around; ++i) m.cells.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)});
    for (int j = 0; j <= along; ++j) {
        m.fixed[id(0, j)].insert({2, 4, 6});      // plane y = 0: v, theta x, theta z
        m.fixed[id(around, j)].insert({1, 5, 6}); // plane x = 0: u, theta y, theta z
    }
    for (int i = 0; i <= around; ++i) m.fixed[id(i, 0)].insert({3, 4, 5}); // plane z = 0
    const Study study = run_voran(m.data(m.pressure(p), kLine));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const ListingCase c = single_case(study);
    const double hoop = p * radius, radial = p * radius * radius / (kYoung * t);
    for (int n = 1; n <= m.node_count(); ++n) {
        const Vec3 &x = m.x[size_t(n - 1)];
        const auto &u = c.displacements.at(n);
        const double ur = (u[0] * x[0] + u[1] * x[1]) / radius;
        EXPECT_NEAR(ur, radial, 0.01 * radial) << "node " << n;
    }
    const auto forces = nodal_forces(study.read("etude_calc.list"));
    EXPECT_EQ(forces.size(), size_t(m.node_count()));
    for (const auto &[node, list] : forces)
        for (const auto &f : list) {
            EXPECT_NEAR(f[0], hoop, 0.01 * hoop) << "node " << node;
            EXPECT_NEAR(f[1], 0.0, 0.01 * hoop) << "node " << node;
        }

    // The results file holds, per element and node, the global tensors; the
    // N tensor of a facet is its hoop force along its own chord direction.
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.sets.size(), 1u);
    const Rsv4Block *b = f.sets[0].find("ElementsByGroup", 1, "Shell Stress tensor");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->count(), around * along);
    EXPECT_EQ(b->head.ktab(6), 4);
    for (int e = 0; e < around * along; ++e) {
        const double a = std::numbers::pi / 2 * (e % around + 0.5) / around;
        const double sn = std::sin(a), cs = std::cos(a);
        const double want[6] = {hoop * sn * sn, hoop * cs * cs, 0.0, -hoop * sn * cs, 0.0, 0.0};
        for (int k = 0; k < 4; ++k)
            for (int v = 0; v < 6; ++v) {
                const double got = b->values[size_t(96 * e + 24 * k + 12 + v)];
                EXPECT_NEAR(got, want[v], 0.01 * hoop) << "element " << e + 1 << " node " << k + 1 << " value " << 13 + v;
                // The mean of the two faces is N/t (the facets also bend).
                const double mean =
                    (b->values[size_t(96 * e + 24 * k + v)] + b->values[size_t(96 * e + 24 * k + 6 + v)]) / 2;
                EXPECT_NEAR(mean, want[v] / t, 0.01 * hoop / t);
            }
    }
    keep_on_failure(study);
}

// ---------------------------------------------------------------- LINH

// The centre deflection of the Navier plate under a harmonic pressure
// changes sign across its first natural frequency
// omega11 = (2 pi^2 / a^2) sqrt(D / (rho h)).
TEST(ShellRuns, PlateResonanceSeparatesInPhaseFromOppositeResponse) {
    const int n = 16;
    const ShellModel m = navier_plate(n, "COQ4");
    const double omega11 =
        2 * std::numbers::pi * std::numbers::pi * std::sqrt(plate_rigidity(m.thickness) / (m.rho * m.thickness));
    const int centre = (n / 2) * (n + 1) + n / 2 + 1;
    double below = 0.0, above = 0.0;
    for (double ratio : {0.98, 1.02}) {
        std::ostringstream linh;
        linh.precision(17);
        linh << "LINH\n1\n" << ratio * omega11 << '\n';
        const Study study = run_voran(m.data(m.pressure(1.0), linh.str()));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        (ratio < 1 ? below : above) = w_at(single_case(study), centre);
        keep_on_failure(study);
    }
    EXPECT_GT(below, 0.0);
    EXPECT_LT(above, 0.0);
    // Near resonance the response is many times the static one.
    EXPECT_GT(below, 10 * 0.00406 / plate_rigidity(m.thickness));
}

// ---------------------------------------------------------------- MODE

// The lowest natural frequency of the simply supported plate (16 x 16 COQ4)
// is omega11 = (2 pi^2 / a^2) sqrt(D / (rho h)), within 2 %.
TEST(ShellRuns, PlateFirstNaturalFrequency) {
    const ShellModel m = navier_plate(16, "COQ4");
    const double omega11 =
        2 * std::numbers::pi * std::numbers::pi * std::sqrt(plate_rigidity(m.thickness) / (m.rho * m.thickness));
    const Study study = run_voran(m.data("", "MODE\n0\n2\n0.\n2\n0\n1.E-10\n50\n0\n1\nmodes.bin\n"));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const EigenmodeFile f = read_eigenmodes(study.read("modes.bin"));
    ASSERT_EQ(f.lambda.size(), 2u);
    EXPECT_NEAR(std::sqrt(f.lambda[0]), omega11, 0.02 * omega11);
    keep_on_failure(study);
}

// ------------------------------------------------------ tables and files

// Six groups of one element each with the stress options 11, 13, 14, 22,
// 24 and 0: the listing prints each group's tables; the results file holds
// the global tensors of every group (also of the group whose option is 0),
// its scan lists them and the Gmsh file holds their fields.
TEST(ShellRuns, ShellTablesInTheListingTheResultsFileAndTheGmshFile) {
    ShellModel m = navier_plate(3, "COQ4");
    m.cells.resize(6);
    m.group = {1, 2, 3, 4, 5, 6};
    m.imp = {11, 13, 14, 22, 24, 0};
    // Only the first two rows of cells: the nodes of the last row carry no
    // element and are not held.
    for (int i = 0; i <= 3; ++i) m.fixed.erase(13 + i);
    const Study full = run_voran(m.data(m.pressure(1.0), kLine, "EXPO\n1\nGEFI\n0 2\n"));
    ASSERT_EQ(full.exit_status, 0) << full.screen;
    const std::string listing = full.read("etude_calc.list");
    const char *titles[] = {"STRESS VALUES AT THE ELEMENT CENTRES", "PRINCIPAL STRESS VALUES AT THE ELEMENT CENTRES",
                            "GENERALISED FORCE VALUES AT THE ELEMENT CENTRES", "GENERALISED FORCE VALUES AT THE ELEMENT NODES",
                            "STRESS VALUES AT THE ELEMENT NODES"};
    size_t at = 0;
    for (const char *title : titles) {
        at = listing.find(title, at);
        EXPECT_NE(at, std::string::npos) << title;
        if (at == std::string::npos) break;
    }
    // The groups' tables in group order: 11 and 14 open with the centre
    // stresses, 14 and 24 close with the generalised forces.
    for (int g = 1; g <= 6; ++g)
        EXPECT_NE(listing.find("COMPLEMENTARY RESULTS FOR THE ELEMENT GROUP  " + std::to_string(g)), std::string::npos);

    const Rsv4File f = read_rsv4(full.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    ASSERT_EQ(f.sets.size(), 1u);
    for (int g = 1; g <= 6; ++g) {
        const Rsv4Block *b = f.sets[0].find("ElementsByGroup", g, "Shell Stress tensor");
        ASSERT_NE(b, nullptr) << g;
        ASSERT_EQ(b->values.size() % 250, 0u);
        // The upper face's xx equals N xx / t + 6 M xx / t^2 at each node.
        float moments = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const float *v = &b->values[size_t(24 * k)];
            EXPECT_NEAR(v[0], v[12] / 0.1 + 6 * v[18] / 0.01, 1e-4 * (std::fabs(v[0]) + 1)) << g;
            moments = std::max(moments, std::fabs(v[18]));
        }
        EXPECT_GT(moments, 0.0f) << g;
    }
    const size_t scan = listing.find("VERIFICATION .rsv4");
    ASSERT_NE(scan, std::string::npos);
    size_t blocks = 0;
    for (size_t p = listing.find("Shell Stress tensor", scan); p != std::string::npos;
         p = listing.find("Shell Stress tensor", p + 1))
        ++blocks;
    EXPECT_EQ(blocks, 6u);
    const std::string msh = full.read("etude_calc.msh");
    for (const char *field : {"\"(1)_sxxu\"", "\"(1)_sxyl\"", "\"(1)_nxxs\"", "\"(1)_mxys\""})
        EXPECT_NE(msh.find(field), std::string::npos) << field;
    keep_on_failure(full);
}

} // namespace
} // namespace voran::whole
