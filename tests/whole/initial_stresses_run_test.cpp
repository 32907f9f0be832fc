// Whole runs of load type SIG with module LINE, against known answers: the
// free and the restrained thermal expansion of a block (plane strain, 3D,
// and plane stress through LINE and DUVU), the equilibrium of a
// geostatic stress field with self weight in a layered column, and element
// stresses taken back from another study's results file.
#include "box_mesh.hpp"
#include "diffusion_data.hpp"
#include "results_reader.hpp"
#include "solid_meshes.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// A SIG line with thermal option 2: uniform temperature t over reference tz.
std::string thermal_sig(int ical, int nnt, double t, double tz, double alpha) {
    return "SIG\n0 " + std::to_string(ical) + "\n2\n0\n" + std::to_string(nnt) + "*" + real(t) + "\n" + real(tz) + " " +
           real(alpha) + "\n";
}

// Every degree of freedom of every node held.
std::vector<std::pair<int, int>> all_held(const BoxMesh &m) {
    std::vector<std::pair<int, int>> held;
    for (int n = 1; n <= m.nnt(); ++n)
        for (int k = 1; k <= m.ndim; ++k) held.push_back({n, k});
    return held;
}

const std::string kLine = "IMPR\n2 2\nLINE\n1\n0 0\nCHO\n2\nu.cho\nSTOP\n";

constexpr double kE = 2.0e5, kNu = 0.3, kAlpha = 1.0e-5, kRise = 50.0;

TEST(InitialStressRuns, FreeThermalExpansionOfAPlaneStrainBlock) {
    const BoxMesh m({2.0, 1.0, 0.0}, {2, 2, 1}, 2);
    // (0, 0) held in x and y, (2, 0) in y: statically determinate.
    const int a = 1, b = m.cells[1][1];
    const std::string data = "EXEC\n" + model_data(m, {"1 1 0. " + real(kE) + " " + real(kNu)}) +
                             supports({{a, 1}, {a, 2}, {b, 2}}) + "CHAR\n1\n" +
                             thermal_sig(1, m.nnt(), 20.0 + kRise, 20.0, kAlpha) + kLine;
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    // u = (1 + nu) alpha dT x in plane strain.
    const double strain = (1 + kNu) * kAlpha * kRise;
    const std::vector<double> u = cho_nodal_vector(study.read("u.cho"));
    ASSERT_EQ(u.size(), size_t(2 * m.nnt()));
    for (int n = 0; n < m.nnt(); ++n)
        for (int k = 0; k < 2; ++k)
            EXPECT_NEAR(u[size_t(2 * n + k)], strain * m.nodes[size_t(n)][size_t(k)], 1e-8 * 2 * strain) << n + 1;
    // sigma_xx = sigma_yy = sigma_xy = 0, sigma_zz = -E alpha dT.
    const Rsv4File results = read_rsv4(study.read("etude_calc.rsv4"));
    const Rsv4Block *s = stress_block(results, 2);
    ASSERT_NE(s, nullptr);
    const double scale = kE * kAlpha * kRise;
    each_value(*s, 4, [&](int c, double v, int e, int p) {
        if (c < 3)
            EXPECT_NEAR(v, 0.0, 1e-8 * scale) << "element " << e << " point " << p << " component " << c + 1;
        else
            EXPECT_NEAR(v, -scale, 2e-7 * scale) << "element " << e << " point " << p;
    });
    keep_on_failure(study);
}

TEST(InitialStressRuns, FreeThermalExpansionOfAHexahedralBlock) {
    const BoxMesh m({2.0, 1.0, 1.0}, {2, 1, 1}, 3);
    auto node_at = [&](const Point &p) {
        for (int n = 0; n < m.nnt(); ++n)
            if (m.nodes[size_t(n)] == p) return n + 1;
        return 0;
    };
    const int o = node_at({0, 0, 0}), x = node_at({2, 0, 0}), y = node_at({0, 1, 0});
    const std::string data = "EXEC\n" + model_data(m, {"1 0. " + real(kE) + " " + real(kNu)}) +
                             supports({{o, 1}, {o, 2}, {o, 3}, {x, 2}, {x, 3}, {y, 3}}) + "CHAR\n1\n" +
                             thermal_sig(1, m.nnt(), 20.0 + kRise, 20.0, kAlpha) + kLine;
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const double strain = kAlpha * kRise;
    const std::vector<double> u = cho_nodal_vector(study.read("u.cho"));
    ASSERT_EQ(u.size(), size_t(3 * m.nnt()));
    for (int n = 0; n < m.nnt(); ++n)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(u[size_t(3 * n + k)], strain * m.nodes[size_t(n)][size_t(k)], 1e-8 * 2 * strain) << n + 1;
    const Rsv4File results = read_rsv4(study.read("etude_calc.rsv4"));
    const Rsv4Block *s = stress_block(results, 3);
    ASSERT_NE(s, nullptr);
    each_value(*s, 6, [&](int c, double v, int e, int) { EXPECT_NEAR(v, 0.0, 1e-8 * kE * strain) << e << " " << c; });
    keep_on_failure(study);
}

TEST(InitialStressRuns, RestrainedBlockKeepsTheInitialStressesOnly) {
    const BoxMesh m({2.0, 1.0, 0.0}, {2, 2, 1}, 2);
    const std::string data = "EXEC\n" + model_data(m, {"1 1 0. " + real(kE) + " " + real(kNu)}) +
                             supports(all_held(m)) +
                             "CHAR\n1\n" + thermal_sig(0, m.nnt(), 20.0 + kRise, 20.0, kAlpha) + kLine;
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    for (double v : cho_nodal_vector(study.read("u.cho"))) EXPECT_EQ(v, 0.0);
    // sigma = -E alpha dT / (1 - 2 nu) on xx, yy and zz.
    const double restrained = -kE * kAlpha * kRise / (1 - 2 * kNu);
    const Rsv4File results = read_rsv4(study.read("etude_calc.rsv4"));
    const Rsv4Block *s = stress_block(results, 2);
    ASSERT_NE(s, nullptr);
    each_value(*s, 4, [&](int c, double v, int e, int) {
        EXPECT_NEAR(v, c == 2 ? 0.0 : restrained, 2e-7 * std::fabs(restrained)) << e << " " << c;
    });
    keep_on_failure(study);
}

// The same block whose group is a toolbox group of elastic law 0: the SIG
// options lay the group out and take its matrix from its ELAS block, and
// give the stresses of model 1.
TEST(InitialStressRuns, RestrainedToolboxGroupGetsTheStressesOfModel1) {
    const BoxMesh m({2.0, 1.0, 0.0}, {2, 2, 1}, 2);
    const double restrained = -kE * kAlpha * kRise / (1 - 2 * kNu);
    const std::string values = std::to_string(m.nnt()) + "*" + real(20.0 + kRise) + "\n";
    const std::string option20 = "SIG\n0 0\n20\n0\n" + values + real(20.0) + "\n1\n1\n" + real(kAlpha) + "\n0\n";
    for (const std::string &sig : {thermal_sig(0, m.nnt(), 20.0 + kRise, 20.0, kAlpha), option20}) {
        // ELEM without its print (the toolbox group print is not built yet).
        std::string model = model_data(m, {"10000 1\nELAS 0 " + real(kE) + " " + real(kNu)});
        model.replace(model.find("ELEM\n1 0\n"), 9, "ELEM\n0 0\n");
        const std::string data = "EXEC\n" + model + supports(all_held(m)) + "CHAR\n1\n" + sig + kLine;
        const Study study = run_voran(data);
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        for (double v : cho_nodal_vector(study.read("u.cho"))) EXPECT_EQ(v, 0.0);
        const Rsv4File results = read_rsv4(study.read("etude_calc.rsv4"));
        const Rsv4Block *s = stress_block(results, 2);
        ASSERT_NE(s, nullptr);
        each_value(*s, 4, [&](int c, double v, int e, int) {
            EXPECT_NEAR(v, c == 2 ? 0.0 : restrained, 1e-6 * std::fabs(restrained)) << sig << e << " " << c;
        });
        keep_on_failure(study);
    }
}

// A plane-stress plate 2 x 1 (thickness 0.5) of MBQ4 or MBQ8 on a grid of
// 3 x 2 cells whose inner nodes are moved off the grid, under a uniform
// rise dT: free (held against rigid motions only) it expands by alpha dT in
// every direction without stress; restrained (every node held) it carries
// -E alpha dT / (1 - nu) on xx and yy and nothing else; through LINE and
// through DUVU.
struct PlaneStressPlate {
    const char *name;
    const char *type;
    bool duvu;
};

class PlaneStressThermalRuns : public ::testing::TestWithParam<PlaneStressPlate> {};

TEST_P(PlaneStressThermalRuns, ExpandByTheDilatationAndCarryTheBiaxialStress) {
    const PlaneStressPlate c = GetParam();
    Mesh m;
    const Grid g = make_grid(m, {0.0, 0.0, 0.0}, {2.0, 1.0, 0.0}, 3, 2, 0, 0.4);
    fill_2d(m, g, c.type);
    std::vector<MeshElement> cells;
    for (const Element &e : m.elements) cells.push_back({e.nodes, e.type, 1});
    const std::string model =
        mesh_records(m.x, 2, cells, {"1 3 0. " + real(kE) + " " + real(kNu) + " 0.5"});
    const std::string run = c.duvu ? "IMPR\n2 2\nDUVU\n1\n1 20 1.E-8\n1\n1.\nSTOP\n" : kLine;
    const double strain = kAlpha * kRise, restrained = -kE * kAlpha * kRise / (1 - kNu);
    for (bool free : {true, false}) {
        SCOPED_TRACE(free ? "free" : "restrained");
        std::vector<std::pair<int, int>> held;
        if (free) {
            held = {{g(0, 0), 1}, {g(0, 0), 2}, {g(3, 0), 2}};
        } else {
            for (int n = 1; n <= m.nnt(); ++n) held.insert(held.end(), {{n, 1}, {n, 2}});
        }
        const Study study = run_voran("EXEC\n" + model + supports(held) + "CHAR\n1\n" +
                                      thermal_sig(1, m.nnt(), 20.0 + kRise, 20.0, kAlpha) + run);
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const Rsv4File results = read_rsv4(study.read("etude_calc.rsv4"));
        ASSERT_FALSE(results.sets.empty());
        std::vector<double> u;
        if (c.duvu) {
            const Rsv4Block *b = results.sets.back().find("NodesByGroup", 1, "2D Displacements");
            ASSERT_NE(b, nullptr);
            ASSERT_EQ(b->count(), m.nnt());
            u.assign(b->values.begin(), b->values.begin() + 2 * m.nnt());
        } else {
            u = cho_nodal_vector(study.read("u.cho"));
        }
        ASSERT_EQ(u.size(), size_t(2 * m.nnt()));
        for (int n = 0; n < m.nnt(); ++n)
            for (int k = 0; k < 2; ++k)
                EXPECT_NEAR(u[size_t(2 * n + k)], free ? strain * m.x[size_t(n)][size_t(k)] : 0.0, 1e-6 * 2 * strain)
                    << "node " << n + 1 << " direction " << k + 1;
        const Rsv4Block *s = c.duvu ? results.sets.back().find("ElementsByGroup", 1, "2D Stress tensor")
                                    : stress_block(results, 2);
        ASSERT_NE(s, nullptr);
        each_value(*s, 4, [&](int comp, double v, int e, int p) {
            const double want = !free && comp < 2 ? restrained : 0.0;
            EXPECT_NEAR(v, want, 1e-5 * std::fabs(restrained)) << "element " << e << " point " << p << " component " << comp + 1;
        });
        keep_on_failure(study);
    }
}

INSTANTIATE_TEST_SUITE_P(Plates, PlaneStressThermalRuns,
                         ::testing::Values(PlaneStressPlate{"Mbq4Line", "MBQ4", false},
                                           PlaneStressPlate{"Mbq8Line", "MBQ8", false},
                                           PlaneStressPlate{"Mbq4Duvu", "MBQ4", true},
                                           PlaneStressPlate{"Mbq8Duvu", "MBQ8", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A column 1 wide and 4 high in plane strain, rollers on its sides, fixed at
// its base: group 1 (y < 2) of unit weight 20 and K0 0.5, group 2 of 18 and
// 0.6.
struct Column {
    BoxMesh mesh{{1.0, 4.0, 0.0}, {1, 4, 1}, 2, [](const Point &p) { return p[1] < 2.0 ? 1 : 2; }};
    std::string model() const {
        std::vector<std::pair<int, int>> held;
        for (int n = 1; n <= mesh.nnt(); ++n) {
            const Point &p = mesh.nodes[size_t(n - 1)];
            if (p[1] == 0.0) held.insert(held.end(), {{n, 1}, {n, 2}});
            else if (p[0] == 0.0 || p[0] == 1.0) held.push_back({n, 1});
        }
        return model_data(mesh, {"1 1 20. 1.E4 0.25", "1 1 18. 1.E4 0.25"}) + supports(held);
    }
};

// Two layers from the bottom up: tops 2 and 4, weights 20 and 18, K0 0.5
// and 0.6 in both horizontal directions; no group cancelled.
const std::string kGeostatic = "SIG\n0 1\n3\n2\n2. 20. 0.5 0.5 4. 18. 0.6 0.6\n0\n";

TEST(InitialStressRuns, GeostaticStressesBalanceTheSelfWeight) {
    const Column c;
    const Study alone = run_voran("EXEC\n" + c.model() + "CHAR\n1\nPOI\n" + kLine);
    ASSERT_EQ(alone.exit_status, 0) << alone.screen;
    const std::vector<double> u_weight = cho_nodal_vector(alone.read("u.cho"));
    double largest = 0;
    for (double v : u_weight) largest = std::max(largest, std::fabs(v));
    ASSERT_GT(largest, 0.0);

    const Study study = run_voran("EXEC\n" + c.model() + "CHAR\n1\n" + kGeostatic + "POI\n" + kLine);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    for (double v : cho_nodal_vector(study.read("u.cho"))) EXPECT_LT(std::fabs(v), 1e-8 * largest);
    // sigma_yy = -(weight of the soil above), sigma_xx = sigma_zz = K0 sigma_yy.
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    for (int g = 1; g <= 2; ++g) {
        const Rsv4Block *s = stress_block(f, 2, g);
        ASSERT_NE(s, nullptr);
        // The group's elements in number order, its nodes in element order.
        std::vector<int> elements;
        for (size_t e = 0; e < c.mesh.groups.size(); ++e)
            if (c.mesh.groups[e] == g) elements.push_back(int(e));
        each_value(*s, 4, [&](int comp, double v, int e, int p) {
            const int node = c.mesh.cells[size_t(elements[size_t(e - 1)])][size_t(p - 1)];
            const double y = c.mesh.nodes[size_t(node - 1)][1];
            const double above = g == 1 ? 20.0 * (2.0 - y) + 18.0 * 2.0 : 18.0 * (4.0 - y);
            const double k0 = g == 1 ? 0.5 : 0.6;
            const double expected[4] = {-k0 * above, -above, 0.0, -k0 * above};
            EXPECT_NEAR(v, expected[comp], 1e-6 * 76.0) << "group " << g << " element " << e << " point " << p;
        });
    }
    keep_on_failure(alone);
    keep_on_failure(study);
}

TEST(InitialStressRuns, StressesTakenBackFromAnEarlierResultsFile) {
    // The geostatic column's stresses, stored by LINE, become the initial
    // stresses of a case without loads: its stresses are the same 4-byte
    // values.
    const Column c;
    const Study first = run_voran("EXEC\n" + c.model() + "CHAR\n1\n" + kGeostatic + "POI\n" + kLine);
    ASSERT_EQ(first.exit_status, 0) << first.screen;
    const std::string stored = first.read("etude_calc.rsv4");
    const Study second = run_voran_with("EXEC\n" + c.model() + "CHAR\n1\nSIG\n1 0\nfirst.rsv4\n" + kLine,
                                        {{"first.rsv4", stored}});
    ASSERT_EQ(second.exit_status, 0) << second.screen;
    for (double v : cho_nodal_vector(second.read("u.cho"))) EXPECT_EQ(v, 0.0);
    const Rsv4File a = read_rsv4(stored), b = read_rsv4(second.read("etude_calc.rsv4"));
    for (int g = 1; g <= 2; ++g) {
        const Rsv4Block *sa = stress_block(a, 2, g), *sb = stress_block(b, 2, g);
        ASSERT_TRUE(sa != nullptr && sb != nullptr);
        ASSERT_EQ(sa->values.size(), sb->values.size());
        for (size_t k = 0; k < sa->values.size(); ++k) EXPECT_EQ(sa->values[k], sb->values[k]) << g << " " << k;
    }
    keep_on_failure(first);
    keep_on_failure(second);
}

TEST(InitialStressRuns, ResultsFilesThatHoldNoFittingStressesStop) {
    // A 3D study's stresses in a plane model, a plane study's in a 3D
    // model, and a heat study's file, which holds temperatures only.
    const BoxMesh plane({2.0, 1.0, 0.0}, {2, 2, 1}, 2), space({2.0, 1.0, 1.0}, {2, 1, 1}, 3);
    const std::string plane_model =
        model_data(plane, {"1 1 0. " + real(kE) + " " + real(kNu)}) + supports(all_held(plane));
    const std::string space_model =
        model_data(space, {"1 0. " + real(kE) + " " + real(kNu)}) + supports(all_held(space));
    auto stored = [&](const std::string &model, int nnt) {
        const Study s = run_voran("EXEC\n" + model + "CHAR\n1\n" + thermal_sig(0, nnt, 70.0, 20.0, kAlpha) + kLine);
        EXPECT_EQ(s.exit_status, 0) << s.screen;
        return s.read("etude_calc.rsv4");
    };
    const std::string plane_file = stored(plane_model, plane.nnt()), space_file = stored(space_model, space.nnt());
    // Steady heat through a plane square of DBQ4 elements.
    std::ostringstream heat;
    heat << "EXEC\nCOOR\n1 0\n4 2\n0. 0.\n1. 0.\n1. 1.\n0. 1.\nELEM\n1 0\n1 1\n1 5\n1 2 3 4\nDBQ4\n1\n"
         << "heat\n1 2 1. 1. 0. 1.\nCOND\n1\nIMP\n2\n2 1 4\n1\n100. 100.\n2\n2 2 3\n1\n0. 0.\n0\n" << kLine;
    const Study thermal = run_voran(heat.str());
    ASSERT_EQ(thermal.exit_status, 0) << thermal.screen;
    struct Row {
        std::string model, file;
        const char *code;
        const char *text;
    };
    const Row rows[] = {{plane_model, space_file, "  406", "3D results fo 2D analysis"},
                        {space_model, plane_file, "  405", "2D results fo 3D analysis"},
                        {plane_model, thermal.read("etude_calc.rsv4"), "  400", "other.rsv4 is not valid or empty"}};
    for (const Row &r : rows) {
        const Study s = run_voran_with("EXEC\n" + r.model + "CHAR\n1\nSIG\n1 0\nother.rsv4\n" + kLine,
                                       {{"other.rsv4", r.file}});
        EXPECT_EQ(s.exit_status, 1) << s.screen;
        EXPECT_EQ(s.read("etude_calc.mesg").substr(0, 5), r.code);
        EXPECT_NE(s.read("etude_calc.list").find(r.text), std::string::npos) << r.text;
        keep_on_failure(s);
    }
    keep_on_failure(thermal);
}

} // namespace
} // namespace voran::whole
