// Steady diffusion through module LINE on family-21 meshes, against known
// answers: radial conduction through a cylinder wall (axisymmetric DBQ8),
// seepage down a two-layer soil column (DBQ4, Darcy), a slab heated by a
// uniform source (DBQ8); and the results files of the steady state: the
// "TimeStep" set of step 0 in the direct-access file and the step records
// of the sequential file; the laws that depend on the field, which LINE
// refuses.  Full-precision potentials come from the CHO file.
#include "diffusion_data.hpp"
#include "record_bytes.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// COOR, ELEM (one record per group, in group order) and COND with the
// prescribed potentials.
std::string model_data(const RectangleMesh &m, const std::vector<std::string> &group_records,
                       const Prescribed &prescribed) {
    return model_records(m.coordinates(), 2, m.elements(), group_records, prescribed);
}

const std::string &kLine = kLineWithPotentials;

// ------------------------------------------------------------ cylinder wall

// T(r) = 100 (1 - ln r / ln 2) between r = 1 (T = 100) and r = 2 (T = 0),
// k = 1: the heat through the inner face is 2 pi k 100 / ln 2 per unit
// height.
TEST(DiffusionLine, RadialConductionThroughACylinderWall) {
    const double height = 0.25;
    const RectangleMesh m(1.0, 2.0, 8, 0.0, height, 1, true);
    const auto inner = m.nodes_where([](const Node &n) { return std::fabs(n.x - 1.0) < 1e-12; });
    const auto outer = m.nodes_where([](const Node &n) { return std::fabs(n.x - 2.0) < 1e-12; });
    const Study study =
        run_voran("EXEC\n" + model_data(m, {"1 2 1. 1. 0. 1."}, {{inner, 100.0}, {outer, 0.0}}) + kLine);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> t = cho_nodal_vector(study.read("u.cho"));
    ASSERT_EQ(t.size(), m.nodes.size());
    for (size_t k = 0; k < m.nodes.size(); ++k) {
        const double exact = 100.0 * (1.0 - std::log(m.nodes[k].x) / std::log(2.0));
        EXPECT_NEAR(t[k], exact, 0.05) << "r = " << m.nodes[k].x;
        if (std::fabs(m.nodes[k].x - 1.5) < 1e-12) {
            EXPECT_NEAR(t[k], 41.504, 0.05);
        }
    }
    const auto cases = read_listing_cases(study.read("etude_calc.list"), 1);
    ASSERT_EQ(cases.size(), 1u);
    ASSERT_EQ(cases[0].reaction_sums.size(), 1u);
    const double expected = 2.0 * std::numbers::pi * 100.0 / std::log(2.0);
    // The inner face takes the heat in (positive reactions), the outer one
    // gives it out.
    EXPECT_NEAR(cases[0].reaction_sums[0][1] / height, expected, 0.005 * expected);
    EXPECT_NEAR(-cases[0].reaction_sums[0][0] / height, expected, 0.005 * expected);
    EXPECT_NEAR(cases[0].reaction_sums[0][2], 0.0, 1e-3);
    keep_on_failure(study);
}

// ------------------------------------------------------------ soil column

// k1 = 1e-5 over 2 m (top, y from 3 to 5) on k2 = 1e-6 over 3 m, heads 10
// at the top and 4 at the base: q = 6 / (2/k1 + 3/k2) = 1.875e-6 downwards,
// h(3) = 4 + q 3 / k2 = 9.625.
TEST(DiffusionLine, SeepageDownATwoLayerColumn) {
    const RectangleMesh m(0.0, 1.0, 2, 0.0, 5.0, 10, false, [](double y) { return y > 3.0 ? 1 : 2; });
    const auto top = m.nodes_where([](const Node &n) { return std::fabs(n.y - 5.0) < 1e-12; });
    const auto base = m.nodes_where([](const Node &n) { return std::fabs(n.y) < 1e-12; });
    const Study study = run_voran("EXEC\nGEFI\n0 2\n" +
                                  model_data(m, {"2 1 1.E-5 1.E-5 0. 1.E-3", "2 1 1.E-6 1.E-6 0. 1.E-3"},
                                             {{top, 10.0}, {base, 4.0}}) +
                                  kLine);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> h = cho_nodal_vector(study.read("u.cho"));
    ASSERT_EQ(h.size(), m.nodes.size());
    const double q = 1.875e-6;
    for (size_t k = 0; k < m.nodes.size(); ++k) {
        const double y = m.nodes[k].y;
        const double exact = y <= 3.0 ? 4.0 + q * y / 1e-6 : 9.625 + q * (y - 3.0) / 1e-5;
        EXPECT_NEAR(h[k], exact, 1e-9 * exact) << "y = " << y;
    }
    // Every node of every element carries the Darcy velocity (0, -q) and the
    // gradient of its layer, in the element blocks of the results file.
    const Rsv4File file = read_rsv4(study.read("etude_calc.rsv4"));
    ASSERT_TRUE(file.ok);
    ASSERT_EQ(file.sets.size(), 1u);
    const Rsv4Set &set = file.sets[0];
    EXPECT_EQ(set.type(), "TimeStep");
    EXPECT_EQ(set.number(), 0);
    for (int g : {1, 2}) {
        const Rsv4Block *heads = set.find("NodesByGroup", g);
        ASSERT_NE(heads, nullptr) << g;
        EXPECT_EQ(heads->title(), "Hydraulic Head");
        const Rsv4Block *grad = set.find("ElementsByGroup", g, "2D Hydraulic Head gradients");
        const Rsv4Block *vel = set.find("ElementsByGroup", g, "2D Hydraulic Head velocities");
        ASSERT_NE(grad, nullptr) << g;
        ASSERT_NE(vel, nullptr) << g;
        const int values = vel->count() * 4 * 2; // 4 nodes, 2 components
        ASSERT_GE(int(vel->values.size()), values);
        const double gy = g == 1 ? q / 1e-5 : q / 1e-6;
        for (int i = 0; i < values; i += 2) {
            EXPECT_NEAR(vel->values[size_t(i)], 0.0, 1e-15);
            EXPECT_NEAR(vel->values[size_t(i + 1)], -q, 2e-7 * q) << g << ' ' << i;
            EXPECT_NEAR(grad->values[size_t(i + 1)], gy, 2e-7 * gy) << g << ' ' << i;
        }
    }
    // The scan of the results file lists the step's set and its blocks.
    const std::string listing = study.read("etude_calc.list");
    const size_t scan = listing.find("VERIFICATION .rsv4");
    ASSERT_NE(scan, std::string::npos) << listing;
    const std::string text = listing.substr(scan);
    EXPECT_NE(text.find("DTLI SteadyState"), std::string::npos) << text;
    EXPECT_NE(text.find("TimeStep\n"), std::string::npos) << text;
    EXPECT_NE(text.find("2D Hydraulic Head gradients"), std::string::npos) << text;
    EXPECT_NE(text.find("2D Hydraulic Head velocities"), std::string::npos) << text;
    keep_on_failure(study);
}

// ------------------------------------------------------ tabulated law

// Heads 0 at the base and 10 at the top of a column of k = 1e-5: model 1
// gives h = 2 y and v_y = -2e-5 at every node of every element.  LINE
// assembles the conductivity at the zero field and would take the fluxes
// at the solution: a law that depends on the field (a table of model 3,
// Kr = 2 + u / 10; the closed form of model -3) is refused before anything
// is read or computed, naming the group and VIZU.
TEST(DiffusionLine, LineRefusesALawThatDependsOnTheField) {
    const RectangleMesh m(0.0, 1.0, 2, 0.0, 5.0, 5, false);
    const auto top = m.nodes_where([](const Node &n) { return std::fabs(n.y - 5.0) < 1e-12; });
    const auto base = m.nodes_where([](const Node &n) { return std::fabs(n.y) < 1e-12; });
    const Study linear =
        run_voran("EXEC\n" + model_data(m, {"1 1 1.E-5 1.E-5 0. 1.E-3"}, {{top, 10.0}, {base, 0.0}}) + kLine);
    ASSERT_EQ(linear.exit_status, 0) << linear.screen;
    const std::vector<double> heads = cho_nodal_vector(linear.read("u.cho"));
    ASSERT_EQ(heads.size(), m.nodes.size());
    for (size_t k = 0; k < m.nodes.size(); ++k) EXPECT_NEAR(heads[k], 2.0 * m.nodes[k].y, 1e-9);
    const Rsv4File file = read_rsv4(linear.read("etude_calc.rsv4"));
    ASSERT_TRUE(file.ok);
    const Rsv4Block *vel = nullptr;
    for (const Rsv4Block &b : file.sets.at(0).blocks)
        if (b.kind() == "ElementsByGroup" && b.title().ends_with("velocities")) vel = &b;
    ASSERT_NE(vel, nullptr);
    // Element e, node slot s: v_y.
    for (size_t e = 0; e < m.cells.size(); ++e)
        for (size_t s = 0; s < 4; ++s) EXPECT_NEAR(vel->values.at(2 * (4 * e + s) + 1), -2e-5, 2e-7 * 2e-5) << e;
    keep_on_failure(linear);

    const struct {
        const char *group, *law;
    } refused[] = {{"3 1 1.E-5 1.E-5 0. 1.E-3 2 0. 2. 1. 20. 4. 1.", "3"}, {"-3 1 4 1. 1. 0. 1.", "-3"}};
    for (const auto &r : refused) {
        const Study study = run_voran("EXEC\n" + model_data(m, {r.group}, {{top, 10.0}, {base, 0.0}}) + kLine);
        EXPECT_NE(study.exit_status, 0) << r.law;
        EXPECT_NE(study.screen.find(std::string("group 1: material model ") + r.law + " depends on the field"),
                  std::string::npos)
            << study.screen;
        EXPECT_NE(study.screen.find("use VIZU"), std::string::npos);
        EXPECT_FALSE(study.exists("u.cho")) << r.law;
        keep_on_failure(study);
    }
}

// ---------------------------------------------------------- heated slab

std::string slab_data(const RectangleMesh &m, const std::string &head) {
    const auto faces = m.nodes_where([](const Node &n) { return n.x < 1e-12 || n.x > 1.0 - 1e-12; });
    return "EXEC\n" + head + model_data(m, {"1 1 2. 2. 0. 1."}, {{faces, 0.0}}) + "CHAR\n1\nDVU\n1 1 16.\n" + kLine;
}

// Q = 16, k = 2 between faces at 0: T = Q x (1 - x) / (2 k) = 4 x (1 - x),
// which the quadratic elements hold exactly.
TEST(DiffusionLine, SlabHeatedByAUniformSource) {
    const RectangleMesh m(0.0, 1.0, 4, 0.0, 0.25, 1, true);
    const Study study = run_voran(slab_data(m, ""));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> t = cho_nodal_vector(study.read("u.cho"));
    ASSERT_EQ(t.size(), m.nodes.size());
    for (size_t k = 0; k < m.nodes.size(); ++k) {
        const double x = m.nodes[k].x;
        EXPECT_NEAR(t[k], 4.0 * x * (1.0 - x), 1e-10) << x;
        if (std::fabs(x - 0.5) < 1e-12) {
            EXPECT_NEAR(t[k], 1.0, 1e-10);
        }
    }
    // The faces give out what the source puts in: Q times the volume.
    const auto cases = read_listing_cases(study.read("etude_calc.list"), 1);
    ASSERT_EQ(cases.size(), 1u);
    ASSERT_EQ(cases[0].reaction_sums.size(), 1u);
    EXPECT_NEAR(cases[0].reaction_sums[0][2], -16.0 * 0.25, 1e-5);
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("POTENTIALS AT NODES"), std::string::npos);
    EXPECT_NE(listing.find("GRADIENT VALUES AT NODES"), std::string::npos);
    keep_on_failure(study);
}

// ------------------------------------------------------ sequential file

// With IPRESU = 1 the sequential file ends with the step table and the
// records of step 0: time, "TEMPE | CH_H" with the NDLT potentials, "GRAD"
// and "VITS" with cont(1) values per element.
TEST(DiffusionLine, SequentialFileHoldsTheStepRecords) {
    const RectangleMesh m(0.0, 1.0, 4, 0.0, 0.25, 1, true);
    const Study study = run_voran(slab_data(m, "GEFI\n1 0\n"));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string bytes = study.read("etude_calc.resu");
    const std::vector<double> t = cho_nodal_vector(study.read("u.cho"));
    ASSERT_EQ(t.size(), m.nodes.size());
    const auto records = records_of(bytes);
    // The last twelve records: table (3), time, field (3), GRAD (3), VITS (3).
    ASSERT_GE(records.size(), 13u);
    const size_t first = records.size() - 13;
    std::string expected = framed(be32(1)) + framed(be32(1)) + framed(be32(1)) + framed(be32(0)) +
                           framed(header("TEMPE | CH_H")) + framed(be32(uint32_t(t.size()))) + framed(reals4(t));
    // 2 values per point of the 9-point rule of each of the 4 elements.
    const uint32_t per_element = 18, nelt = 4;
    expected += framed(header("GRAD")) + framed(be32(per_element * nelt));
    size_t at = 0;
    for (size_t r = 0; r < first; ++r) at += records[r].size() + 8;
    ASSERT_EQ(bytes.substr(at, expected.size()), expected);
    // The gradients: at node k of an element, (4 (1 - 2 x_k), 0); the slots
    // after the 8 nodes stay 0.
    const std::string &grad = records[first + 9];
    ASSERT_EQ(grad.size(), 4u * per_element * nelt);
    const auto word = [&](const std::string &r, size_t i) {
        uint32_t x = 0;
        for (int k = 0; k < 4; ++k) x = (x << 8) | static_cast<unsigned char>(r[4 * i + size_t(k)]);
        return std::bit_cast<float>(x);
    };
    for (size_t e = 0; e < nelt; ++e)
        for (size_t k = 0; k < 8; ++k) {
            const double x = m.nodes[size_t(m.cells[e][k] - 1)].x;
            EXPECT_NEAR(word(grad, e * per_element + 2 * k), 4.0 * (1.0 - 2.0 * x), 1e-6) << e << ' ' << k;
            EXPECT_NEAR(word(grad, e * per_element + 2 * k + 1), 0.0, 1e-6);
            // Velocities -k grad T.
            EXPECT_NEAR(word(records[first + 12], e * per_element + 2 * k), -2.0 * 4.0 * (1.0 - 2.0 * x), 1e-5);
        }
    EXPECT_EQ(records[first + 10], header("VITS"));
    EXPECT_EQ(records[first + 11], be32(per_element * nelt));
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
