// The bundled example study (examples/first-study: a footing on a soil
// layer, three load cases through LINE) runs, its reactions balance the
// applied loads, and its Gmsh file is a well-formed MSH 2.2 file holding
// the mesh and, per load case, the displacement and stress fields.
#include "msh_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

std::string example_data() {
    std::ifstream in(std::string(VORAN_SHARE_DIR) + "/../examples/first-study/etude_calc.data");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Example: 129 nodes, 34 MBQ8 (32 of the soil in group 1, 2 of the footing
// in group 2).  Soil 16 x 8 m of unit weight 18, footing 4 x 1 m of unit
// weight 25: weight 2304 + 100.  Case 2: 50 along x and -500 along y at one
// node.  Case 3: 20 kPa down on 6 m of surface.
constexpr int nodes = 129, elements = 34, cases = 3;
const double applied[cases][2] = {{0.0, -2404.0}, {50.0, -500.0}, {0.0, -120.0}};

// The last column (R) of the reaction sums of each load case, by degree of
// freedom.
std::vector<std::vector<double>> reaction_sums(const std::string &listing) {
    std::vector<std::vector<double>> sums;
    const std::regex row(R"(\s+(\d)\s+(\S+)\s+(\S+)\s+(\S+)\s*)");
    std::istringstream in(listing);
    std::string line;
    int inside = 0;
    while (std::getline(in, line)) {
        if (line.find("SUMS OF THE REACTIONS PER DEGREE OF FREEDOM") != std::string::npos) {
            sums.emplace_back();
            inside = 1;
            continue;
        }
        std::smatch m;
        if (inside && std::regex_match(line, m, row)) {
            sums.back().push_back(std::stod(m[4]));
            inside = 2;
        } else if (inside == 2) {
            inside = 0;
        }
    }
    return sums;
}

// The displacement of a node printed in the listing for a load case.
std::vector<double> printed_displacement(const std::string &listing, int set, int node) {
    const std::string mark = "L O A D   C A S E   N U M B E R  " + std::to_string(set) + "\n";
    const std::size_t from = listing.find("DISPLACEMENTS AT NODES", listing.find(mark));
    const std::size_t to = listing.find("COMPLEMENTARY RESULTS", from);
    if (from == std::string::npos) return {};
    const std::string table = listing.substr(from, to - from);
    const std::regex pair(R"((\d+)\s+(-?\d\.\d+E[+-]\d+)\s+(-?\d\.\d+E[+-]\d+))");
    for (std::sregex_iterator it(table.begin(), table.end(), pair), end; it != end; ++it)
        if (std::stoi((*it)[1]) == node) return {std::stod((*it)[2]), std::stod((*it)[3])};
    return {};
}

TEST(DemoStudy, ExampleRunsAndItsReactionsBalanceTheLoads) {
    const std::string data = example_data();
    ASSERT_FALSE(data.empty());
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    EXPECT_TRUE(std::regex_match(study.read("etude_calc.mesg"), std::regex(R"( *0\s*)"))) << study.read("etude_calc.mesg");
    const std::string listing = study.read("etude_calc.list");
    // The results file: whole 1000-byte records but the last one.
    EXPECT_GT(study.read("etude_calc.rsv4").size(), 1000u);

    const std::vector<std::vector<double>> sums = reaction_sums(listing);
    ASSERT_EQ(sums.size(), std::size_t(cases)) << listing;
    for (int c = 0; c < cases; ++c) {
        ASSERT_EQ(sums[c].size(), 2u) << "case " << c + 1;
        for (int d = 0; d < 2; ++d)
            EXPECT_NEAR(sums[c][d], -applied[c][d], 1e-5 * 2404.0) << "case " << c + 1 << " dof " << d + 1;
    }
    keep_on_failure(study);
}

TEST(DemoStudy, GmshFileHoldsTheMeshAndTheFieldsOfEveryLoadCase) {
    const Study study = run_voran(example_data());
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    ASSERT_TRUE(study.exists("etude_calc.msh"));
    const MshFile g = read_msh(study.read("etude_calc.msh"));
    ASSERT_GE(g.order.size(), 3u);
    EXPECT_EQ(g.order[0], "$MeshFormat");
    EXPECT_EQ(g.order[1], "$Nodes");
    EXPECT_EQ(g.order[2], "$Elements");

    // Nodes 1 to 129 in the plane z = 0; the soil spans 16 x 8 m.
    ASSERT_EQ(g.nodes.size(), std::size_t(nodes));
    EXPECT_EQ(g.nodes.begin()->first, 1);
    EXPECT_EQ(g.nodes.rbegin()->first, nodes);
    for (const auto &[n, xyz] : g.nodes) EXPECT_EQ(xyz[2], 0.0) << n;
    EXPECT_EQ(g.nodes.at(1), (std::vector<double>{0.0, -8.0, 0.0}));
    EXPECT_EQ(g.nodes.at(nodes), (std::vector<double>{10.0, 1.0, 0.0}));

    // Every element an 8-node quadrangle (type 16), tagged with its group
    // twice, on existing nodes.
    ASSERT_EQ(g.elements.size(), std::size_t(elements));
    for (const auto &[e, v] : g.elements) {
        ASSERT_EQ(v.size(), 4u + 8u) << e;
        EXPECT_EQ(v[0], 16) << e;
        EXPECT_EQ(v[1], 2) << e;
        EXPECT_EQ(v[2], e <= 32 ? 1 : 2) << e;
        EXPECT_EQ(v[3], v[2]) << e;
        for (std::size_t k = 4; k < v.size(); ++k) EXPECT_TRUE(g.nodes.count(v[k])) << e;
    }

    const std::string listing = study.read("etude_calc.list");
    for (int c = 1; c <= cases; ++c) {
        const std::string step = "(" + std::to_string(c) + ")_";
        SCOPED_TRACE("load case " + std::to_string(c));
        // Displacements: one block per component on every node, then the
        // deformed shape as vectors.
        for (const std::string name : {"u", "v", "deformee"}) {
            const MshField *f = msh_field(g.node_data, step + name);
            ASSERT_NE(f, nullptr) << name;
            EXPECT_EQ(f->components, name == "deformee" ? 3 : 1) << name;
            EXPECT_EQ(f->rows.size(), std::size_t(nodes)) << name;
            for (const auto &[n, v] : f->rows) EXPECT_TRUE(g.nodes.count(n)) << name << " node " << n;
        }
        // The vertical displacement of the footing's top middle node (127)
        // is the listing's, to the 5 digits the file keeps.
        const std::vector<double> printed = printed_displacement(listing, c, 127);
        ASSERT_EQ(printed.size(), 2u);
        const double v = msh_field(g.node_data, step + "v")->rows.at(127).at(0);
        EXPECT_NEAR(v, printed[1], 1e-4 * std::abs(printed[1])) << listing;
        EXPECT_EQ(msh_field(g.node_data, step + "deformee")->rows.at(127).at(1), v);
        // Stresses: one block per component, 8 node values on every element.
        for (const std::string name : {"sxx", "syy", "sxy", "szz"}) {
            const MshField *f = msh_field(g.element_node_data, step + name);
            ASSERT_NE(f, nullptr) << name;
            EXPECT_EQ(f->components, 1) << name;
            EXPECT_EQ(f->rows.size(), std::size_t(elements)) << name;
            for (const auto &[e, values] : f->rows) {
                EXPECT_TRUE(g.elements.count(e)) << name << " element " << e;
                EXPECT_EQ(values.size(), 8u) << name << " element " << e;
            }
        }
    }
    EXPECT_EQ(g.node_data.size(), std::size_t(3 * cases));
    EXPECT_EQ(g.element_node_data.size(), std::size_t(4 * cases));
    keep_on_failure(study);
}

} // namespace
} // namespace voran::whole
