// Whole runs of LINE on multilayer flat shells (COQ4 of model 2), against
// the standard shells and laminate theory: equal layers make the standard
// plate (displacements, and the layers' moments in the results file), a
// symmetric sandwich plate deflects as Navier's plate of its bending
// rigidity, an unsymmetric two-layer strip under an axial force stretches
// and bends as classical lamination theory says, and a non-linear layer law
// is refused by LINE.
#include "shell_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

const std::string kCho = "CHO\n2\nu.cho\n";

// The nodal unknowns (6 a node) of a run that wrote u.cho.
std::vector<double> unknowns(const Study &s) { return cho_nodal_vector(s.read("u.cho")); }

// n equal layers of law 1 (the standard group's material) over the
// thickness of m, about its nodes.
void equal_layers(ShellModel &m, int n) {
    m.laws = {{1, {m.rho, m.young, m.nu}}};
    m.layers.clear();
    const double t = m.thickness / n;
    for (int k = 1; k <= n; ++k) m.layers.push_back({1, t, (k - 0.5) * t - m.thickness / 2});
    m.element_print = 0;
}

// The values of the "Shell Stress tensor" block of group 1 (24 a node,
// element after element).
std::vector<float> shell_tensors(const Study &s) {
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    EXPECT_TRUE(f.ok);
    if (f.sets.empty()) return {};
    const Rsv4Block *b = f.sets[0].find("ElementsByGroup", 1, "Shell Stress tensor");
    EXPECT_NE(b, nullptr);
    return b == nullptr ? std::vector<float>{} : b->values;
}

// Equal layers stacked over the thickness give the standard plate: the
// same displacements under a pressure or the weight, and the layers'
// moments in the results file sum to the standard moments (both stored as
// 4-byte reals, so one rounding apart at most).
TEST(MultilayerRuns, EqualLayersMakeTheStandardNavierPlate) {
    const int n = 16;
    for (const bool weight : {false, true}) {
        SCOPED_TRACE(weight ? "weight" : "pressure");
        ShellModel standard = navier_plate(n, "COQ4");
        standard.rho = 30.0;
        const std::string load = weight ? "CHAR\n1\nPOI\n" : standard.pressure(2.0);
        const Study a = run_voran(standard.data(load, kLine + kCho));
        ASSERT_EQ(a.exit_status, 0) << a.screen;
        ShellModel layered = standard;
        equal_layers(layered, 4);
        const Study b = run_voran(layered.data(load, kLine + kCho));
        ASSERT_EQ(b.exit_status, 0) << b.screen;

        const std::vector<double> ua = unknowns(a), ub = unknowns(b);
        ASSERT_EQ(ua.size(), ub.size());
        ASSERT_EQ(ua.size(), size_t(6 * standard.node_count()));
        double largest = 0.0;
        for (double v : ua) largest = std::max(largest, std::fabs(v));
        ASSERT_GT(largest, 0.0);
        for (size_t i = 0; i < ua.size(); ++i) EXPECT_NEAR(ub[i], ua[i], 1e-8 * largest) << i;

        const std::vector<float> ma = shell_tensors(a), mb = shell_tensors(b);
        const size_t values = size_t(96 * n * n);
        ASSERT_GE(ma.size(), values);
        ASSERT_GE(mb.size(), values);
        double mxx = 0.0;
        for (size_t k = 18; k < values; k += 24) mxx = std::max(mxx, std::fabs(double(ma[k])));
        ASSERT_GT(mxx, 0.0);
        for (size_t k = 0; k < values; ++k) {
            if (k % 24 < 12) continue; // faces: the outer layers' own
            const double want = ma[k];
            EXPECT_NEAR(mb[k], want, 1e-7 * mxx + 1.2e-7 * std::fabs(want)) << "value " << k % 24 + 1;
        }
        keep_on_failure(a);
        keep_on_failure(b);
    }
}

// A symmetric sandwich (stiff faces, soft core, the same Poisson's ratio)
// bends as a plate of rigidity D = sum E/(1 - nu^2) (t^3/12 + t e^2):
// Navier's centre deflection 0.00406 q a^4 / D.
TEST(MultilayerRuns, SymmetricSandwichPlateFollowsNavier) {
    const int n = 16;
    ShellModel m = navier_plate(n, "COQ4");
    const double faces = 10.0 * kYoung, core = kYoung, tf = 0.02, tc = 0.06;
    m.laws = {{1, {1.0, faces, kNu}}, {1, {1.0, core, kNu}}};
    m.layers = {{1, tf, -(tc + tf) / 2}, {2, tc, 0.0}, {1, tf, (tc + tf) / 2}};
    m.element_print = 0;
    double d = 0.0;
    for (const Layer &l : m.layers) {
        const double e = m.laws[size_t(l.law - 1)].values[1];
        d += e / (1 - kNu * kNu) * (std::pow(l.thickness, 3) / 12 + l.thickness * l.eccentricity * l.eccentricity);
    }
    const double q = 2.0;
    const Study study = run_voran(m.data(m.pressure(q), kLine));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const ListingCase c = single_case(study);
    const int centre = (n / 2) * (n + 1) + n / 2 + 1;
    const double expected = 0.00406 * q / d;
    EXPECT_NEAR(w_at(c, centre), expected, 0.01 * expected);
    keep_on_failure(study);
}

// A cantilever strip, one element wide (nu = 0), of two layers of
// thickness 1 and moduli 1 and 3 at eccentricities -1/2 and +1/2, clamped
// at x = 0 and pulled by N = 1 per unit width at its free end along the
// reference surface.  A = 4, B = 1, D = 4/3: strain (D N)/(AD - B^2) =
// 4/13 and curvature -B N/(AD - B^2) = -3/13, so the tip moves by 40/13
// along the strip and 150/13 towards the stiffer layer.
TEST(MultilayerRuns, UnsymmetricStripStretchesAndBends) {
    const int cells = 10;
    const double length = 10.0;
    ShellModel m;
    for (int i = 0; i <= cells; ++i) {
        m.x.push_back({length * i / cells, 0.0, 0.0});
        m.x.push_back({length * i / cells, 1.0, 0.0});
    }
    for (int i = 0; i < cells; ++i) m.cells.push_back({2 * i + 1, 2 * i + 3, 2 * i + 4, 2 * i + 2});
    m.fixed[1] = {1, 2, 3, 4, 5, 6};
    m.fixed[2] = {1, 2, 3, 4, 5, 6};
    m.laws = {{1, {1.0, 1.0, 0.0}}, {1, {1.0, 3.0, 0.0}}};
    m.layers = {{1, 1.0, -0.5}, {2, 1.0, 0.5}};
    m.element_print = 0;
    const int a = 2 * cells + 1, b = 2 * cells + 2;
    const std::string load = "CHAR\n1\nSOL\n0\n2\n2 " + std::to_string(a) + ' ' + std::to_string(b) + "\n1\n0.5 0.5\n0\n";
    const Study study = run_voran(m.data(load, kLine + kCho));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> u = unknowns(study);
    ASSERT_EQ(u.size(), size_t(6 * m.node_count()));
    for (int node : {a, b}) {
        EXPECT_NEAR(u[size_t(6 * (node - 1))], 40.0 / 13.0, 1e-8 * 40.0 / 13.0) << node;
        EXPECT_NEAR(u[size_t(6 * (node - 1) + 1)], 0.0, 1e-8) << node;
        EXPECT_NEAR(u[size_t(6 * (node - 1) + 2)], 150.0 / 13.0, 1e-8 * 150.0 / 13.0) << node;
    }
    // Half way: the same strain and curvature.
    EXPECT_NEAR(u[size_t(6 * cells)], 20.0 / 13.0, 1e-8 * 20.0 / 13.0);
    EXPECT_NEAR(u[size_t(6 * cells + 2)], 37.5 / 13.0, 1e-8 * 37.5 / 13.0);
    keep_on_failure(study);
}

// LINE computes linear layers only.
TEST(MultilayerRuns, LineRefusesANonLinearLayerLaw) {
    ShellModel m = navier_plate(2, "COQ4");
    m.laws = {{1, {1.0, kYoung, kNu}}, {11, {1.0, kYoung, kNu, 10.0}}};
    m.layers = {{1, 0.05, -0.025}, {2, 0.05, 0.025}};
    m.element_print = 0;
    const Study study = run_voran(m.data(m.pressure(1.0), kLine));
    EXPECT_EQ(study.exit_status, 1);
    EXPECT_NE(study.screen.find(" Module LINE : Comportement NON LINEAIRE INTERDIT pour les elements"),
              std::string::npos)
        << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg").substr(0, 5), " 9999");
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
