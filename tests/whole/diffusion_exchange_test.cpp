// Steady diffusion through module LINE with the exchange, free-surface and
// coupling families, against known answers: a wall losing heat to the air
// through exchange edges or faces (load ECH), plane, axisymmetric and 3D;
// the two-layer seepage column meshed with SBT3 triangles; the same column
// as two separate meshes tied by CDQ4 coupling elements.  Full-precision
// potentials come from the CHO file.
#include "diffusion_data.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// ------------------------------------------------------------ convective wall

// Thickness 0.2, k = 1.5, T = 20 on the inner face, h = 10 to the air at
// -5 on the outer face: q = 25 / (0.2 / 1.5 + 1 / 10), T = 20 - q x / k.
constexpr double kThickness = 0.2, kConductivity = 1.5, kFlux = 25.0 / (0.2 / 1.5 + 0.1);

struct WallCase {
    const char *name;
    bool quadratic;
};

class ConvectiveWall : public ::testing::TestWithParam<WallCase> {};

TEST_P(ConvectiveWall, FluxAndSurfaceTemperature) {
    const WallCase &w = GetParam();
    RectangleMesh m(0.0, kThickness, 4, 0.0, 0.1, 1, w.quadratic);
    std::vector<MeshElement> elements = m.elements();
    if (w.quadratic)
        elements.push_back({{m.add(kThickness, 0.0), m.add(kThickness, 0.1), m.add(kThickness, 0.05)}, "EB3", 2});
    else
        elements.push_back({{m.add(kThickness, 0.0), m.add(kThickness, 0.1)}, "EB2", 2});
    const auto inner = m.nodes_where([](const Node &n) { return n.x == 0.0; });
    const Study study = run_voran("EXEC\n" +
                                  model_records(m.coordinates(), 2, elements, {"1 1 1.5 1.5 0. 1.", "1 1 10."},
                                                {{inner, 20.0}}) +
                                  "CHAR\n1\nECH\n1 2 -5.\n" + kLineWithPotentials);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> t = cho_nodal_vector(study.read("u.cho"));
    ASSERT_EQ(t.size(), m.nodes.size());
    for (size_t k = 0; k < t.size(); ++k)
        EXPECT_NEAR(t[k], 20.0 - kFlux * m.nodes[k].x / kConductivity, 1e-8 * 20.0) << m.nodes[k].x;
    const double outer = t[size_t(m.add(kThickness, 0.0) - 1)];
    EXPECT_NEAR(outer, 5.714285714285714, 1e-8 * 5.714285714285714);
    EXPECT_NEAR(kConductivity * (20.0 - outer) / kThickness, 107.14285714285714, 1e-8 * 107.14285714285714);
    // The heat that enters through the inner face, from the reactions.
    const auto cases = read_listing_cases(study.read("etude_calc.list"), 1);
    ASSERT_EQ(cases.size(), 1u);
    ASSERT_EQ(cases[0].reaction_sums.size(), 1u);
    EXPECT_NEAR(cases[0].reaction_sums[0][2] / 0.1, kFlux, 1e-4 * kFlux);
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Diffusion, ConvectiveWall,
                         ::testing::Values(WallCase{"LinearEdges", false}, WallCase{"QuadraticEdges", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// The same wall in 3D: four DTH8 cells along x, the outer face an ETQ4.
TEST(DiffusionExchange, ConvectiveWallIn3d) {
    std::vector<std::array<double, 3>> nodes;
    const auto node = [](int i, int a, int b) { return 4 * i + 2 * b + a + 1; };
    for (int i = 0; i <= 4; ++i)
        for (int b = 0; b <= 1; ++b)
            for (int a = 0; a <= 1; ++a) nodes.push_back({0.05 * i, 0.1 * a, 0.1 * b});
    std::vector<MeshElement> elements;
    for (int i = 0; i < 4; ++i)
        elements.push_back({{node(i, 0, 0), node(i + 1, 0, 0), node(i + 1, 1, 0), node(i, 1, 0), node(i, 0, 1),
                             node(i + 1, 0, 1), node(i + 1, 1, 1), node(i, 1, 1)},
                            "DTH8",
                            1});
    elements.push_back({{node(4, 0, 0), node(4, 1, 0), node(4, 1, 1), node(4, 0, 1)}, "ETQ4", 2});
    const std::vector<int> inner{node(0, 0, 0), node(0, 1, 0), node(0, 0, 1), node(0, 1, 1)};
    const Study study = run_voran("EXEC\n" +
                                  model_records(nodes, 3, elements, {"1 1.5 1.5 1.5 0. 0. 0. 1.", "1 10."},
                                                {{inner, 20.0}}) +
                                  "CHAR\n1\nECH\n1 2 -5.\n" + kLineWithPotentials);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> t = cho_nodal_vector(study.read("u.cho"));
    ASSERT_EQ(t.size(), nodes.size());
    for (size_t k = 0; k < t.size(); ++k)
        EXPECT_NEAR(t[k], 20.0 - kFlux * nodes[k][0] / kConductivity, 1e-8 * 20.0) << nodes[k][0];
    keep_on_failure(study);
}

// A cylinder wall from r = 1 (T = 100) to r = 2 with h = 5 to the air at 0
// on its outer face, k = 1: T(r) = 100 (1 - ln r / (ln 2 + k / (2 h))).
TEST(DiffusionExchange, AxisymmetricWallWithAConvectiveFace) {
    RectangleMesh m(1.0, 2.0, 8, 0.0, 0.25, 1, true);
    std::vector<MeshElement> elements = m.elements();
    elements.push_back({{m.add(2.0, 0.0), m.add(2.0, 0.25), m.add(2.0, 0.125)}, "EB3", 2});
    const auto inner = m.nodes_where([](const Node &n) { return n.x == 1.0; });
    const Study study =
        run_voran("EXEC\n" +
                  model_records(m.coordinates(), 2, elements, {"1 2 1. 1. 0. 1.", "1 2 5."}, {{inner, 100.0}}) +
                  "CHAR\n1\nECH\n1 2 0.\n" + kLineWithPotentials);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> t = cho_nodal_vector(study.read("u.cho"));
    ASSERT_EQ(t.size(), m.nodes.size());
    const double scale = std::log(2.0) + 0.1;
    for (size_t k = 0; k < t.size(); ++k)
        EXPECT_NEAR(t[k], 100.0 * (1.0 - std::log(m.nodes[k].x) / scale), 0.02) << m.nodes[k].x;
    EXPECT_NEAR(t[size_t(m.add(2.0, 0.0) - 1)], 12.608, 0.01);
    keep_on_failure(study);
}

// ------------------------------------------------------------ soil column

// k1 = 1e-5 over 2 m (top, y from 3 to 5) on k2 = 1e-6 over 3 m, heads 10
// at the top and 4 at the base: q = 1.875e-6 downwards, h(3) = 9.625.
double column_head(double y) {
    const double q = 1.875e-6;
    return y <= 3.0 ? 4.0 + q * y / 1e-6 : 9.625 + q * (y - 3.0) / 1e-5;
}

int layer(double y) { return y > 3.0 ? 1 : 2; }

// LINE leaves the vertical direction at 0: the pressure heads are the heads,
// all positive, and the free-surface model conducts saturated everywhere.
// The seepage triangles make it a diffusion model although no type name
// begins with D: LINE prints and stores it as one (MEXE 1), with its Darcy
// fluxes, not as a mechanical model with reactions.
TEST(DiffusionExchange, SeepageColumnOfFreeSurfaceTriangles) {
    const RectangleMesh m(0.0, 1.0, 2, 0.0, 5.0, 10, false, layer);
    std::vector<MeshElement> elements;
    for (size_t e = 0; e < m.cells.size(); ++e) {
        const std::vector<int> &c = m.cells[e];
        elements.push_back({{c[0], c[1], c[2]}, "SBT3", m.groups[e]});
        elements.push_back({{c[0], c[2], c[3]}, "SBT3", m.groups[e]});
    }
    const auto top = m.nodes_where([](const Node &n) { return n.y == 5.0; });
    const auto base = m.nodes_where([](const Node &n) { return n.y == 0.0; });
    const Study study = run_voran("EXEC\n" +
                                  model_records(m.coordinates(), 2, elements,
                                                {"2 1 1.E-5 1.E-5 0.", "2 1 1.E-6 1.E-6 0."}, {{top, 10.0}, {base, 4.0}}) +
                                  "LINE\n1\n0 0\nCHO\n2\nu.cho\nSTOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const Rsv4File results = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(results.ok);
    EXPECT_EQ(results.file.c[1].substr(0, 4), "DTLI"); // stored as the steady step of a diffusion run
    ASSERT_FALSE(results.sets.empty());
    EXPECT_EQ(results.sets[0].type(), "TimeStep");
    const std::vector<double> h = cho_nodal_vector(study.read("u.cho"));
    ASSERT_EQ(h.size(), m.nodes.size());
    for (size_t k = 0; k < h.size(); ++k) EXPECT_NEAR(h[k], column_head(m.nodes[k].y), 1e-9 * 10.0) << m.nodes[k].y;
    keep_on_failure(study);
}

// The layers as two meshes with their own nodes at y = 3, tied node to node
// by CDQ4 elements of penalty P = 1e3 (1e8 k1): the heads of the single
// mesh within 1e-6.
TEST(DiffusionExchange, SeepageColumnOfTwoMeshesTiedByCouplingElements) {
    RectangleMesh lower(0.0, 1.0, 2, 0.0, 3.0, 6, false, [](double) { return 2; });
    RectangleMesh upper(0.0, 1.0, 2, 3.0, 5.0, 4, false);
    const int offset = int(lower.nodes.size());
    std::vector<std::array<double, 3>> nodes = lower.coordinates();
    for (const auto &x : upper.coordinates()) nodes.push_back(x);
    std::vector<MeshElement> elements = lower.elements();
    for (MeshElement e : upper.elements()) {
        for (int &n : e.nodes) n += offset;
        elements.push_back(e);
    }
    for (int i = 0; i < 2; ++i) {
        const double xa = 0.5 * i, xb = xa + 0.5;
        elements.push_back({{lower.add(xa, 3.0), lower.add(xb, 3.0), upper.add(xb, 3.0) + offset,
                             upper.add(xa, 3.0) + offset},
                            "CDQ4",
                            3});
    }
    std::vector<int> top, base;
    for (size_t k = 0; k < nodes.size(); ++k) {
        if (nodes[k][1] == 5.0) top.push_back(int(k) + 1);
        if (nodes[k][1] == 0.0) base.push_back(int(k) + 1);
    }
    const Study study =
        run_voran("EXEC\n" +
                  model_records(nodes, 2, elements, {"2 1 1.E-5 1.E-5 0. 1.E-3", "2 1 1.E-6 1.E-6 0. 1.E-3", "1 1.E3"},
                                {{top, 10.0}, {base, 4.0}}) +
                  kLineWithPotentials);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> h = cho_nodal_vector(study.read("u.cho"));
    ASSERT_EQ(h.size(), nodes.size());
    for (size_t k = 0; k < h.size(); ++k) EXPECT_NEAR(h[k], column_head(nodes[k][1]), 1e-6) << nodes[k][1];
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
