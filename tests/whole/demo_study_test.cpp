// The bundled example study (examples/first-study: a footing on a soil
// layer, three load cases through LINE) runs, its reactions balance the
// applied loads, and its Gmsh file is a well-formed MSH 2.2 file holding
// the mesh and, per load case, the displacement and stress fields.
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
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

struct Field {
    std::string view;
    int components = 0;
    std::map<int, std::vector<double>> rows; // node or element -> values
};

// Reads a Gmsh file section by section; every structural fault is reported.
struct GmshFile {
    std::map<int, std::vector<double>> nodes;
    std::map<int, std::vector<int>> elements; // type, tags, then nodes
    std::vector<Field> node_data, element_node_data;
    std::vector<std::string> order; // the section names in file order
};

GmshFile read_gmsh(const std::string &text) {
    GmshFile g;
    std::istringstream in(text);
    std::string line;
    auto next = [&]() {
        if (!std::getline(in, line)) ADD_FAILURE() << "the Gmsh file ends inside a section";
        return line;
    };
    auto numbers = [](const std::string &l) {
        std::vector<double> v;
        std::istringstream s(l);
        for (double x; s >> x;) v.push_back(x);
        return v;
    };
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        g.order.push_back(line);
        if (line == "$MeshFormat") {
            EXPECT_EQ(numbers(next()), (std::vector<double>{2.2, 0, 8}));
            EXPECT_EQ(next(), "$EndMeshFormat");
        } else if (line == "$Nodes") {
            const int n = std::stoi(next());
            for (int k = 0; k < n; ++k) {
                const std::vector<double> v = numbers(next());
                EXPECT_EQ(v.size(), 4u) << line;
                if (v.size() == 4) g.nodes[int(v[0])] = {v[1], v[2], v[3]};
            }
            EXPECT_EQ(next(), "$EndNodes");
        } else if (line == "$Elements") {
            const int n = std::stoi(next());
            for (int k = 0; k < n; ++k) {
                std::istringstream s(next());
                std::vector<int> v;
                for (int x; s >> x;) v.push_back(x);
                EXPECT_GE(v.size(), 5u) << line;
                if (v.size() >= 5) g.elements[v[0]] = std::vector<int>(v.begin() + 1, v.end());
            }
            EXPECT_EQ(next(), "$EndElements");
        } else if (line == "$NodeData" || line == "$ElementNodeData") {
            const bool by_element = line == "$ElementNodeData";
            const std::string end = by_element ? "$EndElementNodeData" : "$EndNodeData";
            Field f;
            EXPECT_EQ(std::stoi(next()), 1) << "string tags";
            const std::string view = next();
            const std::size_t q1 = view.find('"'), q2 = view.rfind('"');
            EXPECT_TRUE(q1 != std::string::npos && q2 > q1) << view;
            if (q1 != std::string::npos && q2 > q1) f.view = view.substr(q1 + 1, q2 - q1 - 1);
            EXPECT_EQ(std::stoi(next()), 1) << "real tags";
            const double time = std::stod(next());
            EXPECT_EQ(std::stoi(next()), 3) << "integer tags";
            EXPECT_EQ(std::stoi(next()), 0) << "time step index";
            f.components = std::stoi(next());
            const int k = std::stoi(next());
            EXPECT_EQ(f.view.substr(0, f.view.find(')') + 1), "(" + std::to_string(int(time)) + ")") << f.view;
            for (int r = 0; r < k; ++r) {
                const std::vector<double> v = numbers(next());
                EXPECT_FALSE(v.empty());
                if (v.empty()) continue;
                if (by_element) {
                    EXPECT_GE(v.size(), 2u);
                    if (v.size() < 2) continue;
                    EXPECT_EQ(v.size(), 2 + std::size_t(v[1]) * f.components) << f.view;
                    f.rows[int(v[0])] = std::vector<double>(v.begin() + 2, v.end());
                } else {
                    EXPECT_EQ(v.size(), 1u + f.components) << f.view;
                    f.rows[int(v[0])] = std::vector<double>(v.begin() + 1, v.end());
                }
            }
            EXPECT_EQ(next(), end) << f.view;
            (by_element ? g.element_node_data : g.node_data).push_back(f);
        } else {
            ADD_FAILURE() << "unexpected line in the Gmsh file: " << line;
        }
    }
    return g;
}

const Field *field(const std::vector<Field> &fields, const std::string &view) {
    for (const Field &f : fields)
        if (f.view == view) return &f;
    return nullptr;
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
    const GmshFile g = read_gmsh(study.read("etude_calc.msh"));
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
            const Field *f = field(g.node_data, step + name);
            ASSERT_NE(f, nullptr) << name;
            EXPECT_EQ(f->components, name == "deformee" ? 3 : 1) << name;
            EXPECT_EQ(f->rows.size(), std::size_t(nodes)) << name;
            for (const auto &[n, v] : f->rows) EXPECT_TRUE(g.nodes.count(n)) << name << " node " << n;
        }
        // The vertical displacement of the footing's top middle node (127)
        // is the listing's, to the 5 digits the file keeps.
        const std::vector<double> printed = printed_displacement(listing, c, 127);
        ASSERT_EQ(printed.size(), 2u);
        const double v = field(g.node_data, step + "v")->rows.at(127).at(0);
        EXPECT_NEAR(v, printed[1], 1e-4 * std::abs(printed[1])) << listing;
        EXPECT_EQ(field(g.node_data, step + "deformee")->rows.at(127).at(1), v);
        // Stresses: one block per component, 8 node values on every element.
        for (const std::string name : {"sxx", "syy", "sxy", "szz"}) {
            const Field *f = field(g.element_node_data, step + name);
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
