// Whole runs of LINE on multilayer flat shells (COQ4 of model 2), against
// the standard shells and laminate theory: equal layers make the standard
// plate (displacements, and the layers' moments in the results file), a
// symmetric sandwich plate deflects as Navier's plate of its bending
// rigidity, an unsymmetric two-layer strip under an axial force stretches
// and bends as classical lamination theory says, and a non-linear layer law
// is refused by LINE.  Then LINE, DUVU (methods 1 and 2 in one increment,
// method 101 in three) and TCNL against the laminate theory of stacks of
// isotropic layers: a strip of each element
// kind (COT3, COQ4, COT6, COQ8 of model 2 and CMT3, CMQ4, CMT6, CMQ8 of
// family 15) free to contract across, stretched and bent
// by its end, and simply supported square plates of COQ4 and CMQ4 under a
// pressure (Navier's series).
#include "shell_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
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

// ------------------------------------------------------ laminate theory

// A stack of isotropic layers (each its own E and nu) about the nodes.
struct Stack {
    const char *name;
    std::vector<LayerLaw> laws;
    std::vector<Layer> layers;
};

const Stack kStacks[] = {
    // Four layers, stiff outside, soft inside.
    {"Symmetric",
     {{1, {1.0, 1000.0, 0.3}}, {1, {1.0, 300.0, 0.2}}},
     {{1, 0.1, -0.15}, {2, 0.1, -0.05}, {2, 0.1, 0.05}, {1, 0.1, 0.15}}},
    // Two layers, the stiffer one above: stretching and bending couple.
    {"Unsymmetric", {{1, {1.0, 1000.0, 0.25}}, {1, {1.0, 300.0, 0.35}}}, {{2, 0.2, -0.1}, {1, 0.2, 0.1}}},
    // Thin stiff faces on a thick soft core.
    {"Sandwich",
     {{1, {1.0, 10000.0, 0.3}}, {1, {1.0, 50.0, 0.3}}},
     {{1, 0.02, -0.16}, {2, 0.3, 0.0}, {1, 0.02, 0.16}}},
    // One layer: its own bending only.
    {"OneLayer", {{1, {1.0, 1000.0, 0.3}}}, {{1, 0.3, 0.0}}},
};

// Classical laminate theory of stack s: the normal terms of A, B and D
// (plane-stress Q of each layer, Q11 = Q22 = E/(1 - nu^2), Q12 = nu Q11),
// and the strains (x, y) of the reference surface and its curvatures
// (x, y) under the resultants n and m along x per unit width, the others 0
// (the edges of the strip free): ABD (e0x, e0y, kx, ky) = (n, 0, m, 0),
// fibre strain e0 + z kappa.
std::array<double, 4> laminate_response(const Stack &s, double n, double m) {
    double a[4][5] = {};
    for (const Layer &l : s.layers) {
        const std::vector<double> &v = s.laws[size_t(l.law - 1)].values;
        const double e = v[1], nu = v[2], q11 = e / (1 - nu * nu), q12 = nu * q11, t = l.thickness,
                     z = l.eccentricity;
        const double parts[3] = {t, t * z, t * t * t / 12 + t * z * z};
        const double q[2][2] = {{q11, q12}, {q12, q11}};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                a[i][j] += q[i][j] * parts[0];
                a[i][j + 2] += q[i][j] * parts[1];
                a[i + 2][j] += q[i][j] * parts[1];
                a[i + 2][j + 2] += q[i][j] * parts[2];
            }
    }
    a[0][4] = n;
    a[2][4] = m;
    for (int k = 0; k < 4; ++k)
        for (int i = k + 1; i < 4; ++i) {
            const double f = a[i][k] / a[k][k];
            for (int j = k; j < 5; ++j) a[i][j] -= f * a[k][j];
        }
    std::array<double, 4> x{};
    for (int i = 3; i >= 0; --i) {
        double r = a[i][4];
        for (int j = i + 1; j < 4; ++j) r -= a[i][j] * x[size_t(j)];
        x[size_t(i)] = r / a[i][i];
    }
    return x;
}

// The module of a case: LINE (0), DUVU in one increment by method 1 (the
// initial stiffness) or 2 (the tangent, the residual of the total
// stresses), TCNL (3), or DUVU by method 101 (the residual of the whole
// increment, the states stored after its iterations) in three increments
// (101).
std::string laminate_module(int module) {
    if (module == 0) return kLine;
    if (module == 3) return "TCNL\n1\n1 50 1e-10\n0 0 0 0\n1.\n";
    if (module == 101) return "DUVU\n1\n3 50 1e-10\n101\n0.2 0.7 1.\n";
    return "DUVU\n1\n1 50 1e-10\n" + std::to_string(module) + "\n1.\n";
}
int laminate_increments(int module) { return module == 101 ? 3 : 1; }
std::string module_name(int module) {
    return module == 0 ? "Line" : module == 3 ? "Tcnl" : "DuvuMethod" + std::to_string(module);
}

struct LaminateCase {
    bool family15;
    int nodes;
    const Stack *stack;
    int rank; // 1 stretch, 5 moment
    int module;
};

class LaminateStrip : public ::testing::TestWithParam<LaminateCase> {};

// The strip takes the uniform state of laminate theory: at every node the
// displacement of the reference surface, u = e0x x, v - v(y = 0) = e0y y,
// w = -kx x^2 / 2 at the edges y = 0 and y = 1, and the rotation about y
// kx x, whatever the element, the stack and the module.
TEST_P(LaminateStrip, FollowsLaminateTheory) {
    const LaminateCase &c = GetParam();
    LayerStrip s(c.nodes, c.stack->laws, c.stack->layers);
    s.m.family15 = c.family15;
    const Study study = run_voran(s.m.data(s.end_load(c.rank), laminate_module(c.module)));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto tables = nodal_tables(study.read("etude_calc.list"));
    ASSERT_EQ(tables.size(), size_t(laminate_increments(c.module))) << study.read("etude_calc.list");
    const auto &u = tables.back();
    const std::array<double, 4> r = laminate_response(*c.stack, c.rank == 1 ? 1.0 : 0.0, c.rank == 5 ? 1.0 : 0.0);
    const double L = s.length;
    // One scale for the values compared, the largest of the tip's (those
    // that vanish come out as rounding noise).
    const double scale = std::max({std::fabs(r[0]) * L, std::fabs(r[2]) * L * L / 2, std::fabs(r[2]) * L, std::fabs(r[1])});
    const double tol = 2e-5 * scale;
    for (const int i : {s.cells, 2 * s.cells}) {
        const double x = L * i / (2 * s.cells);
        const int bottom = s.id.at({i, 0}), top = s.id.at({i, 2});
        for (const int k : {bottom, top}) {
            SCOPED_TRACE("node " + std::to_string(k));
            EXPECT_NEAR(u.at(k)[0], r[0] * x, tol);
            EXPECT_NEAR(u.at(k)[2], -r[2] * x * x / 2, tol);
            EXPECT_NEAR(u.at(k)[4], r[2] * x, tol);
        }
        EXPECT_NEAR(u.at(top)[1] - u.at(bottom)[1], r[1], tol);
    }
    keep_on_failure(study);
}

std::vector<LaminateCase> laminate_cases() {
    std::vector<LaminateCase> out;
    for (const bool family15 : {true, false})
        for (const int nodes : {3, 4, 6, 8})
            for (const Stack &s : kStacks)
                for (const int rank : {1, 5})
                    for (const int module : {0, 1, 2, 3, 101})
                        // A single layer stretched only stretches.
                        if (s.layers.size() > 1 || rank == 5) out.push_back({family15, nodes, &s, rank, module});
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Stacks, LaminateStrip, ::testing::ValuesIn(laminate_cases()), [](const auto &info) {
        const LaminateCase &c = info.param;
        return std::string(c.family15 ? "CM" : "CO") + ShellModel::shape_of(size_t(c.nodes)) +
               c.stack->name + (c.rank == 1 ? "Stretched" : "Bent") + module_name(c.module);
    });

// Navier's centre deflection of a simply supported square plate a x a of
// bending rigidity d under a pressure q: 16 q a^4 / (pi^6 d) times the sum
// over odd m, n of (-1)^((m + n)/2 - 1) / (m n (m^2 + n^2)^2).
double navier_deflection(double q, double a, double d) {
    double sum = 0.0;
    for (int m = 1; m <= 199; m += 2)
        for (int n = 1; n <= 199; n += 2)
            sum += (((m + n) / 2 - 1) % 2 == 0 ? 1.0 : -1.0) / (m * n * std::pow(double(m * m + n * n), 2));
    return 16.0 * q * std::pow(a, 4) / std::pow(std::numbers::pi, 6) / d * sum;
}

struct PlateCase {
    bool family15;
    const Stack *stack;
    int module;
};

class LaminatePlate : public ::testing::TestWithParam<PlateCase> {};

// A symmetric stack whose layers share their Poisson's ratio bends as an
// isotropic plate of rigidity D = sum E/(1 - nu^2) (t^3/12 + t e^2): a
// 16 x 16 mesh of COQ4 (model 2) or CMQ4 deflects at its centre as
// Navier's series says, within 0.1 %, in LINE, DUVU and TCNL.
TEST_P(LaminatePlate, DeflectsAsNavierSays) {
    const PlateCase &c = GetParam();
    const int n = 16;
    ShellModel m = navier_plate(n, "COQ4");
    m.family15 = c.family15;
    m.laws = c.stack->laws;
    m.layers = c.stack->layers;
    m.element_print = 0;
    double d = 0.0;
    for (const Layer &l : m.layers) {
        const std::vector<double> &v = m.laws[size_t(l.law - 1)].values;
        d += v[1] / (1 - v[2] * v[2]) * (std::pow(l.thickness, 3) / 12 + l.thickness * l.eccentricity * l.eccentricity);
    }
    const double q = 1e-3;
    const Study study = run_voran(m.data(m.pressure(q), laminate_module(c.module)));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto tables = nodal_tables(study.read("etude_calc.list"));
    ASSERT_EQ(tables.size(), size_t(laminate_increments(c.module)));
    const int centre = (n / 2) * (n + 1) + n / 2 + 1;
    const double expected = navier_deflection(q, 1.0, d);
    EXPECT_NEAR(tables.back().at(centre)[2], expected, 1e-3 * expected);
    keep_on_failure(study);
}

// The symmetric stacks of isotropic plates: the same Poisson's ratio in
// every layer.
const Stack kPlateStacks[] = {
    {"FourLayers",
     {{1, {1.0, 1000.0, 0.3}}, {1, {1.0, 300.0, 0.3}}},
     {{1, 0.01, -0.015}, {2, 0.01, -0.005}, {2, 0.01, 0.005}, {1, 0.01, 0.015}}},
    {"Sandwich",
     {{1, {1.0, 10000.0, 0.3}}, {1, {1.0, 50.0, 0.3}}},
     {{1, 0.004, -0.012}, {2, 0.02, 0.0}, {1, 0.004, 0.012}}},
};

std::vector<PlateCase> plate_cases() {
    std::vector<PlateCase> out;
    for (const bool family15 : {false, true})
        for (const Stack &s : kPlateStacks)
            for (const int module : {0, 1, 2, 3, 101}) out.push_back({family15, &s, module});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Stacks, LaminatePlate, ::testing::ValuesIn(plate_cases()), [](const auto &info) {
    const PlateCase &c = info.param;
    return std::string(c.family15 ? "CMQ4" : "COQ4") + c.stack->name + module_name(c.module);
});

} // namespace
} // namespace voran::whole
