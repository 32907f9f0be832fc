// Whole runs of the multilayer shells of family 15 (CMQ4, CMQ8): a CMQ4
// group against the multilayer COQ4 group of family 5 on the same laminate,
// the Scordelis-Lo roof of CMQ8 against COQ8, the symmetric sandwich plate
// of CMQ8 against Navier's solution through the three solvers, LINH about
// the plate's first frequency, the layer results in the results file, and a
// model whose groups differ in layers and node counts.
#include "shell_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

const std::string kCho = "CHO\n2\nu.cho\n";

std::vector<double> unknowns(const Study &s) { return cho_nodal_vector(s.read("u.cho")); }

double largest(const std::vector<double> &v) {
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

// A symmetric sandwich of thickness h: stiff faces of h/5, a soft core.
// The curved layers carry transverse shear, which the plate rigidity D
// leaves out: about 9 % more deflection for a/h = 10, 0.4 % for a/h = 50.
struct Sandwich {
    std::vector<LayerLaw> laws{{1, {1.0, 10.0 * kYoung, kNu}}, {1, {1.0, kYoung, kNu}}};
    std::vector<Layer> layers;
    explicit Sandwich(double h = 0.1)
        : layers{{1, 0.2 * h, -0.4 * h}, {2, 0.6 * h, 0.0}, {1, 0.2 * h, 0.4 * h}} {}
    // D = sum E/(1 - nu^2) (t^3/12 + t e^2) and the mass per unit area.
    double rigidity() const {
        double d = 0.0;
        for (const Layer &l : layers) {
            const double e = laws[size_t(l.law - 1)].values[1];
            d += e / (1 - kNu * kNu) * (std::pow(l.thickness, 3) / 12 + l.thickness * l.eccentricity * l.eccentricity);
        }
        return d;
    }
    double mass() const {
        double m = 0.0;
        for (const Layer &l : layers) m += laws[size_t(l.law - 1)].values[0] * l.thickness;
        return m;
    }
    void on(ShellModel &m) const {
        m.laws = laws;
        m.layers = layers;
    }
};

// Navier's plate of n x n eight-node cells, simply supported as
// navier_plate holds its edges.
CurvedMesh navier_plate8(int n) {
    CurvedMesh g(n, n, false, [](double s, double t) { return Vec3{s, t, 0.0}; });
    for (const auto &[ij, id] : g.node) {
        const bool xedge = ij.first == 0 || ij.first == 2 * n, yedge = ij.second == 0 || ij.second == 2 * n;
        if (!xedge && !yedge) continue;
        auto &f = g.m.fixed[id];
        f.insert({1, 2, 3});
        if (xedge) f.insert(4);
        if (yedge) f.insert(5);
    }
    g.m.imp = {22};
    return g;
}

// The sandwich s on Navier's plate of n x n CMQ8; the centre node.
ShellModel sandwich_plate8(int n, const Sandwich &s, int &centre) {
    const CurvedMesh g = navier_plate8(n);
    ShellModel m = g.m;
    centre = g.node.at({n, n});
    s.on(m);
    m.family15 = true;
    m.element_print = 0;
    return m;
}

// The CMQ4 group and the multilayer COQ4 group of family 5 compute the same
// laminate alike: the same displacements and results-file values.
TEST(Family15Runs, CMQ4GroupMatchesTheFamily5MultilayerGroup) {
    ShellModel co = navier_plate(6, "COQ4", 24);
    Sandwich().on(co);
    ShellModel cm = co;
    cm.family15 = true;
    const std::string load = co.pressure(2.0);
    const Study a = run_voran(co.data(load, kLine + kCho));
    const Study b = run_voran(cm.data(load, kLine + kCho));
    ASSERT_EQ(a.exit_status, 0) << a.screen;
    ASSERT_EQ(b.exit_status, 0) << b.screen;
    const std::vector<double> ua = unknowns(a), ub = unknowns(b);
    ASSERT_EQ(ua.size(), size_t(6 * co.node_count()));
    ASSERT_EQ(ub.size(), ua.size());
    const double big = largest(ua);
    ASSERT_GT(big, 0.0);
    for (size_t i = 0; i < ua.size(); ++i) EXPECT_NEAR(ub[i], ua[i], 1e-12 * big) << i;

    // Both results files hold the shell tensors and the three layers' values
    // of every node of the 36 elements.
    const Rsv4File fa = read_rsv4(a.read("etude_calc.rsv4")), fb = read_rsv4(b.read("etude_calc.rsv4"));
    ASSERT_TRUE(fa.ok);
    ASSERT_TRUE(fb.ok);
    ASSERT_FALSE(fa.sets.empty());
    ASSERT_FALSE(fb.sets.empty());
    for (const char *title : {"Shell Stress tensor", "3D Shell Layer results"}) {
        const Rsv4Block *ba = fa.sets[0].find("ElementsByGroup", 1, title);
        const Rsv4Block *bb = fb.sets[0].find("ElementsByGroup", 1, title);
        ASSERT_NE(ba, nullptr) << title;
        ASSERT_NE(bb, nullptr) << title;
        ASSERT_EQ(ba->values.size(), bb->values.size()) << title;
        for (size_t k = 0; k < ba->values.size(); ++k) EXPECT_EQ(bb->values[k], ba->values[k]) << title << ' ' << k;
    }
    // Each prints its three layers, its own way.
    const std::string la = a.read("etude_calc.list"), lb = b.read("etude_calc.list");
    EXPECT_NE(la.find("LAYER number 3"), std::string::npos) << la;
    EXPECT_NE(lb.find("COUCHE NUMERO:  3"), std::string::npos) << lb;
    const Rsv4Block *layers = fb.sets[0].find("ElementsByGroup", 1, "3D Shell Layer results");
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->count(), 36);
    EXPECT_GE(layers->values.size(), size_t(36 * 12 * 4 * 3));
    keep_on_failure(a);
    keep_on_failure(b);
}

// The Scordelis-Lo roof: one layer of CMQ8 is the COQ8 shell under a load
// at the free edge; under the roof's own weight it differs only by the
// rule of its weight (the stiffness points, where COQ8 takes its mass
// rule); two layers of half the thickness about the reference surface bend
// as one.
TEST(Family15Runs, ScordelisLoRoofOfCMQ8) {
    const int n = 8;
    CurvedMesh g = scordelis_lo(n);
    const int edge = g.node.at({2 * n, 2 * n});
    std::ostringstream point;
    point << "CHAR\n1\nSOL\n0\n2\n1 " << edge << "\n3\n-1000.\n0\n";
    ShellModel m = g.m;
    m.family15 = true;
    m.element_print = 0;
    m.laws = {{1, {m.rho, m.young, m.nu}}};
    m.layers = {{1, m.thickness, 0.0}};
    for (const std::string &load : {point.str(), std::string("CHAR\n1\nPOI\n")}) {
        const Study standard = run_voran(g.m.data(load, kLine));
        const Study one = run_voran(m.data(load, kLine));
        ASSERT_EQ(standard.exit_status, 0) << standard.screen;
        ASSERT_EQ(one.exit_status, 0) << one.screen;
        const ListingCase a = single_case(standard), b = single_case(one);
        const double w0 = a.displacements.at(edge)[2];
        const double tolerance = load == point.str() ? 1e-8 : 1e-4;
        for (const auto &[node, u] : a.displacements)
            for (size_t k = 0; k < 3; ++k)
                EXPECT_NEAR(b.displacements.at(node)[k], u[k], tolerance * std::fabs(w0)) << node << ' ' << k << load;
        if (load == point.str()) continue;
        EXPECT_NEAR(w0, -0.3024, 0.015 * 0.3024);
        m.layers = {{1, m.thickness / 2, -m.thickness / 4}, {1, m.thickness / 2, m.thickness / 4}};
        const Study two = run_voran(m.data(load, kLine));
        ASSERT_EQ(two.exit_status, 0) << two.screen;
        EXPECT_NEAR(single_case(two).displacements.at(edge)[2], w0, 0.005 * std::fabs(w0));
        keep_on_failure(two);
        keep_on_failure(standard);
        keep_on_failure(one);
    }
}

// A thin symmetric sandwich (a/h = 50) of 8 x 8 CMQ8 under a pressure:
// Navier's centre deflection 0.00406 q a^4 / D, the same on the skyline,
// multifrontal and PARDISO solvers.
TEST(Family15Runs, SandwichPlateOfCMQ8OnEverySolver) {
    const int n = 8;
    const Sandwich s(0.02);
    int centre = 0;
    ShellModel m = sandwich_plate8(n, s, centre);
    const double q = 2.0, expected = 0.00406 * q / s.rigidity();
    std::vector<std::vector<double>> solutions;
    for (const char *options : {"", "MUL\n1 0\n", "PAR\n"}) {
        const Study study = run_voran(m.data(m.pressure(q), "LINE\n1\n0 0\n" + std::string(options) + kCho));
        ASSERT_EQ(study.exit_status, 0) << options << study.screen;
        solutions.push_back(unknowns(study));
        EXPECT_NEAR(solutions.back()[size_t(6 * (centre - 1) + 2)], expected, 0.015 * expected) << options;
        keep_on_failure(study);
    }
    ASSERT_EQ(solutions[0].size(), size_t(6 * m.node_count()));
    const double big = largest(solutions[0]);
    for (size_t k = 1; k < solutions.size(); ++k) {
        ASSERT_EQ(solutions[k].size(), solutions[0].size());
        for (size_t i = 0; i < solutions[0].size(); ++i)
            EXPECT_NEAR(solutions[k][i], solutions[0][i], 1e-10 * big) << k << ' ' << i;
    }
}

// LINH on the sandwich plate: the centre deflection changes sign as the
// frequency passes the first one, omega11 = (2 pi^2 / a^2) sqrt(D / m).
TEST(Family15Runs, HarmonicResponseChangesSignAtTheFirstFrequency) {
    const int n = 8;
    const Sandwich s(0.02);
    int centre = 0;
    ShellModel m = sandwich_plate8(n, s, centre);
    const double omega11 = 2.0 * std::numbers::pi * std::numbers::pi * std::sqrt(s.rigidity() / s.mass());
    std::vector<double> w;
    for (double f : {0.98, 1.02}) {
        std::ostringstream linh;
        linh.precision(17);
        linh << "LINH\n1\n" << f * omega11 << '\n';
        const Study study = run_voran(m.data(m.pressure(1.0), linh.str()));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        w.push_back(w_at(single_case(study), centre));
        keep_on_failure(study);
    }
    EXPECT_GT(w[0], 0.0);
    EXPECT_LT(w[1], 0.0);
}

// A group of three CMQ4 layers read before a group of one CMQ8 layer: the
// element results are sized for the three layers of eight nodes, so that
// LINE stores every layer of both groups.
TEST(Family15Runs, GroupsOfDifferentLayersAndNodeCounts) {
    ShellModel m = navier_plate8(2).m;
    m.family15 = true;
    m.element_print = 0;
    m.imp = {24, 22};
    // Two four-node cells beside the plate, on nodes of their own.
    const int base = m.node_count();
    for (int j = 0; j <= 1; ++j)
        for (int i = 0; i <= 2; ++i) m.x.push_back({2.0 + 0.5 * i, 0.5 * j, 0.0});
    for (int i : {1, 4}) m.fixed[base + i] = {1, 2, 3, 4, 5, 6};
    std::vector<std::vector<int>> quads{{base + 1, base + 2, base + 5, base + 4}, {base + 2, base + 3, base + 6, base + 5}};
    m.group.assign(m.cells.size(), 2);
    m.cells.insert(m.cells.begin(), quads.begin(), quads.end());
    m.group.insert(m.group.begin(), {1, 1});
    m.laws = {{1, {1.0, kYoung, kNu}}};
    m.group_layers[1] = {{1, 0.03, -0.03}, {1, 0.03, 0.0}, {1, 0.03, 0.03}};
    m.group_layers[2] = {{1, 0.1, 0.0}};
    std::ostringstream load;
    load << "CHAR\n1\nSOL\n0\n2\n2 " << base + 3 << ' ' << base + 6 << "\n3\n0.5 0.5\n0\n";
    const Study study = run_voran(m.data(load.str(), kLine));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(f.ok);
    ASSERT_FALSE(f.sets.empty());
    const Rsv4Block *b = f.sets[0].find("ElementsByGroup", 1, "3D Shell Layer results");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->count(), 2);
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
