// Whole runs of the hydraulic loads against known answers: an oedometric
// column under a rise of pore pressure (SIG option 4), the water-table load
// WTB against the same pressures given as initial stresses, and the printed
// load vectors of flow forces (ECO) and of states that load nothing.
#include "box_mesh.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kE = 1.0e4, kNu = 0.3, kGammaW = 10.0;
const std::string kMaterial = "1 1 0. " + real(kE) + " " + real(kNu);
const std::string kLine = "IMPR\n2 2\nLINE\n1\n0 0\nCHO\n2\nu.cho\nSTOP\n";

// A plane-strain column 1 wide and 4 high of MBQ8 cells, fixed at its base,
// on rollers at its sides, free at its top; or of consolidation cells CBQ8
// whose heads are all held, so that their displacements are the solid's.
struct Column {
    BoxMesh mesh{{1.0, 4.0, 0.0}, {1, 4, 1}, 2};
    std::string model(bool consolidation = false) const {
        std::vector<std::pair<int, int>> held;
        for (int n = 1; n <= mesh.nnt(); ++n) {
            const Point &p = mesh.nodes[size_t(n - 1)];
            if (p[1] == 0.0)
                held.insert(held.end(), {{n, 1}, {n, 2}});
            else if (p[0] == 0.0 || p[0] == 1.0)
                held.push_back({n, 1});
            if (consolidation) held.push_back({n, 3});
        }
        if (!consolidation) return model_data(mesh, {kMaterial}) + supports(held);
        return model_data(mesh, {kMaterial + " 10. 0.3 0. 1.E-5 1.E-5 0."}, "CBQ8") + supports(held);
    }
};

TEST(HydraulicLoadRuns, OedometricColumnUnderARiseOfPorePressure) {
    // Heads 100 then 102 everywhere: Δp = γw x 2 at every node.
    const Column c;
    const double dp = kGammaW * 2.0;
    const std::string sig = "SIG\n0 1\n4\n0. 1. 0.\n2\n100.\n" + real(kGammaW) + "\n2\n102.\n" + real(kGammaW) + "\n";
    const Study study = run_voran("EXEC\n" + c.model() + "CHAR\n1\n" + sig + kLine);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    // The column swells as an oedometer: u_y = Δp y / E_oed.
    const double e_oed = kE * (1 - kNu) / ((1 + kNu) * (1 - 2 * kNu));
    const double heave = dp * 4.0 / e_oed;
    const std::vector<double> u = cho_nodal_vector(study.read("u.cho"));
    ASSERT_EQ(u.size(), size_t(2 * c.mesh.nnt()));
    for (int n = 0; n < c.mesh.nnt(); ++n) {
        const double y = c.mesh.nodes[size_t(n)][1];
        EXPECT_NEAR(u[size_t(2 * n)], 0.0, 1e-8 * heave) << n + 1;
        EXPECT_NEAR(u[size_t(2 * n + 1)], dp * y / e_oed, 1e-8 * heave) << n + 1;
    }
    // Initial plus computed stresses: σyy = 0, σxx = σzz = -Δp (1 - 2ν) / (1 - ν).
    const double lateral = -dp * (1 - 2 * kNu) / (1 - kNu);
    const Rsv4File results = read_rsv4(study.read("etude_calc.rsv4"));
    const Rsv4Block *s = stress_block(results, 2);
    ASSERT_NE(s, nullptr);
    each_value(*s, 4, [&](int comp, double v, int e, int p) {
        const double expected[4] = {lateral, 0.0, 0.0, lateral};
        EXPECT_NEAR(v, expected[comp], 1e-6 * dp) << "element " << e << " point " << p << " component " << comp + 1;
    });
    keep_on_failure(study);
}

TEST(HydraulicLoadRuns, WaterTableMovementMovesTheGroundAsTheSamePressuresGivenAsStresses) {
    // A sloping initial level and a higher current one, both above every
    // node; dry and saturated weights alike, so that only the pressures load.
    const Column c;
    const std::string initial = "3\n2 0. 10. 1. 12.\n", current = "2\n15.\n";
    const std::string wtb = "WTB\n" + initial + current + "1 1\n18.\n18.\n" + real(kGammaW) + "\n";
    const std::string sig = "SIG\n0 2\n4\n0. 1. 0.\n" + initial + real(kGammaW) + "\n" + current + real(kGammaW) + "\n";
    const Study a = run_voran("EXEC\n" + c.model() + "CHAR\n1\n" + wtb + kLine);
    const Study b = run_voran("EXEC\n" + c.model() + "CHAR\n1\n" + sig + kLine);
    ASSERT_EQ(a.exit_status, 0) << a.screen;
    ASSERT_EQ(b.exit_status, 0) << b.screen;
    const std::vector<double> ua = cho_nodal_vector(a.read("u.cho")), ub = cho_nodal_vector(b.read("u.cho"));
    ASSERT_EQ(ua.size(), ub.size());
    double largest = 0.0;
    for (double v : ub) largest = std::max(largest, std::fabs(v));
    ASSERT_GT(largest, 0.0);
    for (size_t k = 0; k < ua.size(); ++k) EXPECT_NEAR(ua[k], ub[k], 1e-10 * largest) << k;
    keep_on_failure(a);
    keep_on_failure(b);
}

TEST(HydraulicLoadRuns, ConsolidationElementsTakeTheWaterTableLoadAsSolidOnes) {
    // The water table rises from 2 to 3: the nodes between are dry at
    // first; the dry and saturated weights differ.
    const Column c;
    const std::string wtb = "CHAR\n1\nWTB\n2\n2.\n2\n3.\n1 1\n16.\n20.\n" + real(kGammaW) + "\n" + kLine;
    const Study solid = run_voran("EXEC\n" + c.model() + wtb);
    const Study porous = run_voran("EXEC\n" + c.model(true) + wtb);
    ASSERT_EQ(solid.exit_status, 0) << solid.screen;
    ASSERT_EQ(porous.exit_status, 0) << porous.screen;
    const std::vector<double> u = cho_nodal_vector(porous.read("u.cho")), ref = cho_nodal_vector(solid.read("u.cho"));
    const size_t nnt = size_t(c.mesh.nnt());
    ASSERT_EQ(u.size(), 3 * nnt);
    ASSERT_EQ(ref.size(), 2 * nnt);
    double largest = 0.0;
    for (double v : ref) largest = std::max(largest, std::fabs(v));
    ASSERT_GT(largest, 0.0);
    for (size_t n = 0; n < nnt; ++n)
        for (size_t d = 0; d < 2; ++d)
            EXPECT_NEAR(u[3 * n + d], ref[2 * n + d], 1e-10 * largest) << "node " << n + 1 << " component " << d + 1;
    keep_on_failure(solid);
    keep_on_failure(porous);
}

// The printed total load vector of one CHAR case on a block 2 wide and 1
// high (area 2) of MBQ8 cells.
struct PrintedCase {
    const char *name;
    std::string load; // the load lines
    double sum_x, sum_y;
};

const BoxMesh kBlock{{2.0, 1.0, 0.0}, {2, 2, 1}, 2};

// ECO from heads 5 to 5 + ix x + iy y, fluid weight 10: -10 (ix, iy) x area.
std::string flow(double ix, double iy) {
    std::ostringstream d;
    d << "ECO\n2\n5.\n0\n";
    for (const Point &p : kBlock.nodes) d << real(5.0 + ix * p[0] + iy * p[1]) << '\n';
    d << "10.\n";
    return d.str();
}

class PrintedLoadVectors : public ::testing::TestWithParam<PrintedCase> {};

TEST_P(PrintedLoadVectors, SumToTheirResultant) {
    const PrintedCase &c = GetParam();
    const Study study = run_voran("EXEC\n" + model_data(kBlock, {kMaterial}) + "CHAR\n3\n" + c.load + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<NodeVector> vectors = read_total_load_vectors(study.read("etude_calc.list"));
    ASSERT_EQ(vectors.size(), 1u);
    ASSERT_EQ(vectors[0].size(), size_t(kBlock.nnt()));
    double sx = 0.0, sy = 0.0, scale = 0.0;
    for (const auto &[node, f] : vectors[0]) {
        sx += f.first;
        sy += f.second;
        scale += std::fabs(f.first) + std::fabs(f.second);
    }
    // Six printed digits per value; a load of nothing prints zeros.
    EXPECT_NEAR(sx, c.sum_x, 1e-5 * scale + 1e-10);
    EXPECT_NEAR(sy, c.sum_y, 1e-5 * scale + 1e-10);
    if (c.sum_x == 0.0 && c.sum_y == 0.0) {
        EXPECT_LT(scale, 1e-10);
    }
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(
    Loads, PrintedLoadVectors,
    ::testing::Values(
        PrintedCase{"FlowAlongY", flow(0.0, 0.3), 0.0, -6.0}, PrintedCase{"FlowAlongX", flow(0.5, 0.0), -10.0, 0.0},
        PrintedCase{"FlowAslant", flow(0.2, -0.4), -4.0, 8.0},
        PrintedCase{"FlowOfAUniformChange", flow(0.0, 0.0), 0, 0},
        PrintedCase{"FlowOfEqualHeads", "ECO\n2\n5.\n2\n5.\n10.\n", 0, 0},
        // Water table below the block: dry weight only.
        PrintedCase{"WaterTableBelowTheBlock", "WTB\n-1\n2\n-1.\n1 1\n16.\n20.\n10.\n", 0.0, -32.0},
        PrintedCase{"WaterTableOfEqualStates", "WTB\n3\n2 0. 0.5 2. 3.\n3\n2 0. 0.5 2. 3.\n1 1\n16.\n20.\n10.\n", 0, 0},
        PrintedCase{"WaterTableWithoutStates", "WTB\n-1\n-1\n1 1\n16.\n20.\n10.\n", 0, 0},
        PrintedCase{"PressuresOfEqualHeads", "SIG\n0 2\n4\n0. 1. 0.\n2\n3.\n10.\n0\n21*3.\n10.\n", 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace voran::whole
