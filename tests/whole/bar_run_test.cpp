// Whole runs of the bars of families 7 and 8 against the truss formulas:
// a plane V-truss of two bars under an apex load (BB2, and BB3 with their
// middle nodes held across the bar in local frames) and a space tripod of
// three BT2 bars, on the skyline, multifrontal and PARDISO paths: the apex
// deflection to 1e-10 from the 8-byte file of option CHO, the normal forces
// of the results file and the listing, the reactions balancing the load;
// and LINH on a fixed-free BT2 bar: the static answer at zero pulsation
// and the change of sign of the response through the first resonance.
#include "data_text.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kE = 2.1e11, kS = 1.0e-3, kP = 5.0e4;

// A truss: nodes, one group of bars, supports held at 0, one point load.
struct Truss {
    int ndim = 2;
    std::vector<std::vector<double>> xyz;
    struct Bar {
        std::string type;
        std::vector<int> nodes; // ends, then the middle node
    };
    std::vector<Bar> bars;
    std::string law;
    std::map<int, std::vector<int>> held;     // node -> its ranks held at 0
    std::vector<std::pair<int, double>> frames; // 2D: node, frame angle in degrees
    int loaded = 0, load_rank = 0;
    double load = 0.0;

    int node(std::vector<double> x) {
        xyz.push_back(std::move(x));
        return static_cast<int>(xyz.size());
    }

    std::string model() const {
        std::string s = "EXEC\nCOOR\n1 0\n" + std::to_string(xyz.size()) + " " + std::to_string(ndim) + "\n";
        for (const auto &x : xyz) {
            for (double c : x) s += real(c) + " ";
            s += "\n";
        }
        std::vector<int> pnte{1}, nte, groups;
        std::string types;
        for (const Bar &b : bars) {
            nte.insert(nte.end(), b.nodes.begin(), b.nodes.end());
            pnte.push_back(static_cast<int>(nte.size()) + 1);
            types += b.type + "\n";
            groups.push_back(1);
        }
        s += "ELEM\n1 0\n" + std::to_string(bars.size()) + " 1\n" + ints(pnte) + ints(nte) + types + ints(groups) +
             "bars\n" + law + "\nCOND\n1\n";
        if (!frames.empty()) {
            std::vector<int> nodes, index;
            std::string angles;
            for (const auto &[n, a] : frames) {
                nodes.push_back(n);
                index.push_back(static_cast<int>(nodes.size()));
                angles += real(a) + "\n";
            }
            s += "REP\n" + std::to_string(nodes.size()) + "\n" + ints(nodes) + std::to_string(nodes.size()) + "\n" +
                 angles + ints(index);
        }
        s += "IMP\n";
        for (int rank = 1; rank <= ndim; ++rank) {
            std::vector<int> list{0};
            for (const auto &[n, ranks] : held)
                for (int r : ranks)
                    if (r == rank) list.push_back(n);
            list[0] = static_cast<int>(list.size()) - 1;
            if (list[0] == 0) continue;
            s += "2\n" + ints(list) + std::to_string(rank) + "\n";
            for (int k = 0; k < list[0]; ++k) s += "0.\n";
        }
        s += "0\n";
        if (loaded != 0)
            s += "CHAR\n1\nSOL\n0\n2\n1 " + std::to_string(loaded) + "\n" + std::to_string(load_rank) + "\n" +
                 real(load) + "\n0\n";
        return s + "IMPR\n2 2\n";
    }
};

// The normal forces (node 1, node 2, middle) of every element from the
// first result set of the results file: each element's share is two words,
// then its three values.
std::vector<std::vector<float>> normal_forces(const Study &study, size_t nelt) {
    std::vector<std::vector<float>> out;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    EXPECT_TRUE(f.ok);
    if (f.sets.empty()) return out;
    const Rsv4Block *b = f.sets.front().find("ElementsByGroup", 1);
    if (b == nullptr) {
        ADD_FAILURE() << "no element block";
        return out;
    }
    for (size_t e = 0; e < nelt; ++e) {
        const auto first = b->values.begin() + static_cast<long>(5 * e);
        out.emplace_back(first + 2, first + 5);
    }
    return out;
}

const char *const kSolverPaths[] = {"", "MUL\n1 0\n", "PAR\n"};

std::string line_module(const std::string &path) { return "LINE\n1\n0 0\n" + path + "CHO\n2\ncho.bin\nSTOP\n"; }

// The sum of the reactions of one component over the listed nodes, from
// the listing's table of each node.
double reaction_sum(const ListingCase &c, const std::vector<int> &nodes, int rank) {
    double sum = 0.0;
    for (int n : nodes) {
        const auto it = c.reactions.find(n);
        if (it == c.reactions.end()) continue;
        for (const auto &[r, v] : it->second)
            if (r == rank) sum += v;
    }
    return sum;
}

// ------------------------------------------------------------------ V-truss

struct VCase {
    const char *name;
    int inel;
};

class VTruss : public ::testing::TestWithParam<VCase> {};

// Two bars of length L at alpha to the horizontal meet at the apex, loaded
// by P downwards: N = P / (2 sin alpha) in both, apex deflection
// P L / (2 E S sin^2 alpha).  The 3-node bars give the 2-node answers.
TEST_P(VTruss, ApexLoadOnEverySolverPath) {
    const VCase &p = GetParam();
    const double l = 3.0, alpha = 40.0 * std::numbers::pi / 180, c = std::cos(alpha), s = std::sin(alpha);
    Truss t;
    const int a = t.node({-l * c, l * s}), apex = t.node({0.0, 0.0}), b = t.node({l * c, l * s});
    const std::string type = p.inel == 2 ? "BB2" : "BB3";
    if (p.inel == 2) {
        t.bars = {{type, {a, apex}}, {type, {apex, b}}};
    } else {
        // Middle nodes at the midpoints, held across their bar in a frame
        // along it.
        const int m1 = t.node({-l * c / 2, l * s / 2}), m2 = t.node({l * c / 2, l * s / 2});
        t.bars = {{type, {a, apex, m1}}, {type, {apex, b, m2}}};
        t.frames = {{m1, -40.0}, {m2, 40.0}};
        t.held[m1] = t.held[m2] = {2};
    }
    t.law = "1 " + real(kE) + " " + real(kS);
    t.held[a] = t.held[b] = {1, 2};
    t.loaded = apex;
    t.load_rank = 2;
    t.load = -kP;
    const double n = kP / (2 * s), deflection = kP * l / (2 * kE * kS * s * s);
    for (const char *path : kSolverPaths) {
        const Study study = run_voran(t.model() + line_module(path));
        ASSERT_EQ(study.exit_status, 0) << path << study.screen;
        const std::vector<double> u = cho_nodal_vector(study.read("cho.bin"));
        ASSERT_EQ(u.size(), 2 * t.xyz.size());
        EXPECT_NEAR(u[size_t(2 * apex - 2)], 0.0, 1e-10 * deflection) << path;
        EXPECT_NEAR(u[size_t(2 * apex - 1)], -deflection, 1e-10 * deflection) << path;
        for (const auto &forces : normal_forces(study, 2))
            for (float f : forces) EXPECT_NEAR(f, n, 1e-6 * n) << path;
        const std::string listing = study.read("etude_calc.list");
        const auto cases = read_listing_cases(listing, 2);
        ASSERT_EQ(cases.size(), 1u);
        // Each support carries P / 2 upwards and P / (2 tan alpha) inwards.
        EXPECT_NEAR(reaction_sum(cases[0], {a, b}, 2), kP, 1e-3 * kP) << path;
        EXPECT_NEAR(reaction_sum(cases[0], {a}, 1), -kP / (2 * std::tan(alpha)), 1e-3 * kP) << path;
        EXPECT_NEAR(reaction_sum(cases[0], {b}, 1), kP / (2 * std::tan(alpha)), 1e-3 * kP) << path;
        // The listing's table: the three forces of each element.
        char line[160];
        std::snprintf(line, sizeof line, "         1      %.3E   %.3E   %.3E                2      %.3E", n, n, n, n);
        const std::string expected(line);
        EXPECT_NE(listing.find(expected), std::string::npos) << expected << "\n" << listing;
        keep_on_failure(study);
    }
}

INSTANTIATE_TEST_SUITE_P(Bars, VTruss, ::testing::Values(VCase{"TwoNodeBars", 2}, VCase{"ThreeNodeBars", 3}),
                         [](const auto &info) { return std::string(info.param.name); });

// The V-truss in units whose stiffness and loads are s times the first (s =
// 1e-12, 1, 1e12): every solver path (the multifrontal solver in memory and
// out of core, PARDISO) gives the verdict of the skyline, which judges each
// pivot against its own terms.  Well posed, the apex moves by the
// truss formula whatever s.  With a third bar hanging from the apex, its
// free end (node 4) has no stiffness across the bar: that end's second
// pivot is the rounding of a cancellation, and every path stops with
// message 100 naming node 4 and degree of freedom 2 (the skyline's).
TEST(TrussInOtherUnits, EverySolverPathGivesTheSkylinesVerdict) {
    const double l = 3.0, alpha = 40.0 * std::numbers::pi / 180, c = std::cos(alpha), s = std::sin(alpha);
    const double deflection = kP * l / (2 * kE * kS * s * s);
    const char *const paths[] = {"", "MUL\n1 0\n", "MUL\n1 1\n", "PAR\n"};
    for (const double scale : {1e-12, 1.0, 1e12})
        for (const bool hanging : {false, true}) {
            Truss t;
            const int a = t.node({-l * c, l * s}), apex = t.node({0.0, 0.0}), b = t.node({l * c, l * s});
            t.bars = {{"BB2", {a, apex}}, {"BB2", {apex, b}}};
            if (hanging) t.bars.push_back({"BB2", {apex, t.node({2.0, -0.7})}});
            t.law = "1 " + real(kE * scale) + " " + real(kS);
            t.held[a] = t.held[b] = {1, 2};
            t.loaded = apex;
            t.load_rank = 2;
            t.load = -kP * scale;
            for (const char *path : paths) {
                SCOPED_TRACE(::testing::Message() << "scale " << scale << (hanging ? ", hanging bar" : "")
                                                  << ", path " << (*path ? path : "skyline"));
                const Study study = run_voran(t.model() + line_module(path));
                if (!hanging) {
                    ASSERT_EQ(study.exit_status, 0) << study.screen;
                    const std::vector<double> u = cho_nodal_vector(study.read("cho.bin"));
                    ASSERT_EQ(u.size(), 2 * t.xyz.size());
                    EXPECT_NEAR(u[size_t(2 * apex - 1)], -deflection, 1e-10 * deflection);
                    keep_on_failure(study);
                    continue;
                }
                EXPECT_EQ(study.exit_status, 1) << study.screen;
                EXPECT_EQ(study.read("etude_calc.mesg"), "  100\n");
                EXPECT_NE(study.screen.find("Error in factorisation: negative or zero pivot"), std::string::npos)
                    << study.screen;
                EXPECT_NE(study.screen.find("      Node                     =            4\n"
                                            "      Degree of freedom        =            2\n"),
                          std::string::npos)
                    << study.screen;
                keep_on_failure(study);
            }
        }
}

// ------------------------------------------------------------------ tripod

// Three bars at beta from the vertical meet at the apex, loaded by P
// downwards: N = P / (3 cos beta), apex deflection P L / (3 E S cos^2 beta).
TEST(SpaceTruss, TripodOnEverySolverPath) {
    const double l = 2.5, beta = 25.0 * std::numbers::pi / 180;
    Truss t;
    t.ndim = 3;
    const int apex = t.node({0.0, 0.0, 0.0});
    std::vector<int> supports;
    for (int k = 0; k < 3; ++k) {
        const double theta = (10.0 + 120.0 * k) * std::numbers::pi / 180;
        supports.push_back(t.node({l * std::sin(beta) * std::cos(theta), l * std::sin(beta) * std::sin(theta),
                                   l * std::cos(beta)}));
        t.held[supports.back()] = {1, 2, 3};
    }
    t.bars = {{"BT2", {supports[0], apex}}, {"BT2", {apex, supports[1]}}, {"BT2", {supports[2], apex}}};
    t.law = "2 0. " + real(kE) + " " + real(kS);
    t.loaded = apex;
    t.load_rank = 3;
    t.load = -kP;
    const double n = kP / (3 * std::cos(beta)), deflection = kP * l / (3 * kE * kS * std::cos(beta) * std::cos(beta));
    for (const char *path : kSolverPaths) {
        const Study study = run_voran(t.model() + line_module(path));
        ASSERT_EQ(study.exit_status, 0) << path << study.screen;
        const std::vector<double> u = cho_nodal_vector(study.read("cho.bin"));
        ASSERT_EQ(u.size(), 3 * t.xyz.size());
        EXPECT_NEAR(u[0], 0.0, 1e-10 * deflection) << path;
        EXPECT_NEAR(u[1], 0.0, 1e-10 * deflection) << path;
        EXPECT_NEAR(u[2], -deflection, 1e-10 * deflection) << path;
        for (const auto &forces : normal_forces(study, 3))
            for (float f : forces) EXPECT_NEAR(f, n, 1e-6 * n) << path;
        const auto cases = read_listing_cases(study.read("etude_calc.list"), 3);
        ASSERT_EQ(cases.size(), 1u);
        EXPECT_NEAR(reaction_sum(cases[0], supports, 3), kP, 1e-3 * kP) << path;
        ASSERT_EQ(cases[0].reaction_sums.size(), 3u);
        EXPECT_NEAR(cases[0].reaction_sums[2][2], kP, 1e-5 * kP) << path;
        for (int d : {0, 1}) EXPECT_NEAR(cases[0].reaction_sums[size_t(d)][2], 0.0, 1e-5 * kP) << path;
        keep_on_failure(study);
    }
}

// ------------------------------------------------------------ plane truss

// Three BT2 bars in the plane z = 0 of a 3D model meet at a free node: the
// bars give its out-of-plane displacement no stiffness at all.  Loaded out
// of the plane, the structure is a mechanism: every solver path stops with
// message 100 naming the node and its degree of freedom 3.  Loaded in the
// plane, the node moves in the plane as the truss formulas say, its
// out-of-plane displacement is 0 and the listing names that equation.
TEST(PlaneTrussIn3D, ALoadOutOfItsPlaneIsAMechanismOnEverySolverPath) {
    const double l = 2.0;
    Truss t;
    t.ndim = 3;
    const int apex = t.node({0.0, 0.0, 0.0});
    std::vector<int> supports;
    for (int k = 0; k < 3; ++k) {
        const double theta = (10.0 + 120.0 * k) * std::numbers::pi / 180;
        supports.push_back(t.node({l * std::cos(theta), l * std::sin(theta), 0.0}));
        t.held[supports.back()] = {1, 2, 3};
    }
    t.bars = {{"BT2", {supports[0], apex}}, {"BT2", {apex, supports[1]}}, {"BT2", {supports[2], apex}}};
    t.law = "2 0. " + real(kE) + " " + real(kS);
    t.loaded = apex;
    for (const char *path : kSolverPaths) {
        SCOPED_TRACE(*path ? path : "skyline");
        t.load_rank = 3;
        t.load = -kP;
        const Study out = run_voran(t.model() + line_module(path));
        EXPECT_EQ(out.exit_status, 1) << out.screen;
        EXPECT_EQ(out.read("etude_calc.mesg"), "  100\n");
        EXPECT_NE(out.screen.find("Error in factorisation: negative or zero pivot"), std::string::npos) << out.screen;
        EXPECT_NE(out.screen.find("      Node                     =            1\n"
                                  "      Degree of freedom        =            3\n"),
                  std::string::npos)
            << out.screen;
        keep_on_failure(out);

        // In the plane: three bars at 120 degrees share the load along x,
        // the apex moving by P l / (1.5 E S).
        t.load_rank = 1;
        t.load = kP;
        const Study in = run_voran(t.model() + line_module(path));
        ASSERT_EQ(in.exit_status, 0) << in.screen;
        const std::vector<double> u = cho_nodal_vector(in.read("cho.bin"));
        ASSERT_EQ(u.size(), 3 * t.xyz.size());
        const double deflection = kP * l / (1.5 * kE * kS);
        EXPECT_NEAR(u[0], deflection, 1e-10 * deflection);
        EXPECT_NEAR(u[1], 0.0, 1e-10 * deflection);
        EXPECT_EQ(u[2], 0.0);
        const std::string listing = in.read("etude_calc.list");
        EXPECT_NE(listing.find("Free equations with a zero pivot and no load: zero solution"), std::string::npos)
            << listing;
        EXPECT_NE(listing.find("   Node         1   Degree of freedom   3\n"), std::string::npos) << listing;
        keep_on_failure(in);
    }
}

// ------------------------------------------------------------------ LINH

// A fixed-free bar of 20 BT2 elements along x, density rho, its transverse
// displacements held, pulled at its tip by F: the first axial resonance is
// at omega1 = (pi / 2 L) sqrt(E / rho).
struct AxialBar {
    static constexpr double kLength = 1.0, kYoung = 100.0, kRho = 1.0, kArea = 0.01, kForce = 1.0;
    static constexpr int kCount = 20;

    static std::string model() {
        Truss t;
        t.ndim = 3;
        for (int i = 0; i <= kCount; ++i) {
            t.node({kLength * i / kCount, 0.0, 0.0});
            t.held[i + 1] = i == 0 ? std::vector<int>{1, 2, 3} : std::vector<int>{2, 3};
        }
        for (int i = 1; i <= kCount; ++i) t.bars.push_back({"BT2", {i, i + 1}});
        t.law = "2 " + real(kRho) + " " + real(kYoung) + " " + real(kArea);
        t.loaded = kCount + 1;
        t.load_rank = 1;
        t.load = kForce;
        return t.model();
    }
    static double omega1() { return std::numbers::pi / (2 * kLength) * std::sqrt(kYoung / kRho); }
};

double tip_displacement(const Study &study) {
    const auto cases = read_listing_cases(study.read("etude_calc.list"), 3);
    EXPECT_EQ(cases.size(), 1u);
    if (cases.empty()) return std::nan("");
    const auto it = cases[0].displacements.find(AxialBar::kCount + 1);
    return it == cases[0].displacements.end() ? std::nan("") : it->second[0];
}

std::string linh(double omega) { return "LINH\n1\n" + real(omega) + "\nSTOP\n"; }

TEST(BarLinh, ZeroPulsationReproducesLine) {
    const Study line = run_voran(AxialBar::model() + "LINE\n1\n0 0\nSTOP\n");
    ASSERT_EQ(line.exit_status, 0) << line.screen;
    const Study harmonic = run_voran(AxialBar::model() + linh(0.0));
    ASSERT_EQ(harmonic.exit_status, 0) << harmonic.screen;
    const double fl_ea = AxialBar::kForce * AxialBar::kLength / (AxialBar::kYoung * AxialBar::kArea);
    EXPECT_NEAR(tip_displacement(line), fl_ea, 1e-6 * fl_ea);
    EXPECT_NEAR(tip_displacement(harmonic), fl_ea, 1e-6 * fl_ea);
    // The support's reaction balances the load.
    const auto cases = read_listing_cases(harmonic.read("etude_calc.list"), 3);
    ASSERT_EQ(cases.size(), 1u);
    EXPECT_NEAR(reaction_sum(cases[0], {1}, 1), -AxialBar::kForce, 1e-3);
    keep_on_failure(line);
    keep_on_failure(harmonic);
}

TEST(BarLinh, TheTipResponseChangesSignThroughTheFirstResonance) {
    const double omega1 = AxialBar::omega1();
    const Study below = run_voran(AxialBar::model() + linh(0.99 * omega1));
    const Study above = run_voran(AxialBar::model() + linh(1.01 * omega1));
    ASSERT_EQ(below.exit_status, 0) << below.screen;
    ASSERT_EQ(above.exit_status, 0) << above.screen;
    const double u_below = tip_displacement(below), u_above = tip_displacement(above);
    EXPECT_GT(u_below, 0.0);
    EXPECT_LT(u_above, 0.0);
    // Near resonance the amplitude is far above the static one.
    const double fl_ea = AxialBar::kForce * AxialBar::kLength / (AxialBar::kYoung * AxialBar::kArea);
    EXPECT_GT(u_below, 10 * fl_ea);
    EXPECT_LT(u_above, -10 * fl_ea);
    keep_on_failure(below);
    keep_on_failure(above);
}

} // namespace
} // namespace voran::whole
