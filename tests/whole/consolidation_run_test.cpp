// Whole runs with the consolidation families 41 and 42: module ELEM reads
// and prints groups of every kind (plane strain, axisymmetry, plane stress,
// six-node triangles, an inactive group, an orthotropic-plastic group, a
// twenty-node brick); module LINE, where the coupling is off, solves a soil
// column of CBQ8 elements as the same MBQ8 column for the displacements and
// as steady seepage between two prescribed heads for the heads, prints the
// Darcy velocity at every node and balances its reactions.
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

bool has(const std::string &text, const std::string &what) { return text.find(what) != std::string::npos; }

// ------------------------------------------------------------ ELEM

// Five CBQ8 cells in a row (nodes 1-28), then a CBT6 on the right; the
// groups of the six elements and the groups' titles and records given.
std::string elem_data(const std::string &groups, const std::string &records) {
    std::ostringstream d;
    d << "TEST\nCOOR\n1 0\n31 2\n";
    for (int i = 0; i <= 10; ++i) d << 0.5 * i << " 0.\n";
    for (int i = 0; i <= 10; ++i) d << 0.5 * i << " 1.\n";
    for (int i = 0; i <= 5; ++i) d << i << " 0.5\n";
    d << "6. 0.  5.5 0.5  5.5 0.\n";
    d << "ELEM\n2 0\n6 " << groups.back() << "\n1 9 17 25 33 41 47\n";
    for (int c = 0; c < 5; ++c) {
        const int b = 2 * c + 1, t = 2 * c + 12, m = 23 + c;
        d << b << ' ' << b + 2 << ' ' << t + 2 << ' ' << t << ' ' << b + 1 << ' ' << m + 1 << ' ' << t + 1 << ' ' << m
          << '\n';
    }
    d << "11 29 22 31 30 28\n";
    d << "CBQ8 CBQ8 CBQ8 CBQ8 CBQ8 CBT6\n" << groups << '\n' << records << "STOP\n";
    return d.str();
}

void expect_listing(const std::string &data, const std::vector<std::string> &texts) {
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string l = study.read("etude_calc.list");
    for (const std::string &text : texts) EXPECT_TRUE(has(l, text)) << text << '\n' << l;
    keep_on_failure(study);
}

TEST(ConsolidationRun, ElemReadsAndPrintsPlaneStrainGroups) {
    // A plane-strain group, an inactive one, an orthotropic-plastic one (its
    // 21 reals over three lines) and a group of triangles.
    const std::string records = "plane strain\n1 1 2. 1000. .3 10. .3 1.E-4 1.E-5 2.E-5 0.\n" +
                                std::string("inactive") + std::string(32, ' ') + "I\n" +
                                "orthotropic plastic\n34 1 2. 300. 200. .2 .1 50. 30.\n10. .3 0. 1.E-5 2.E-5 0.\n"
                                "1. 2. 3. 4. 5. 6. 7. 8.\n"
                                "triangles\n1 1 2. 500. .2 10. .3 0. 3.E-6 3.E-6 0.\n";
    expect_listing(elem_data("1 1 2 3 3 4", records),
                   {"GROUP NUMBER : 1                        (TWO-DIMENSIONAL CONSOLIDATION ELEMENTS)",
                    "GROUP NUMBER : 4                        (TWO-DIMENSIONAL CONSOLIDATION ELEMENTS)",
                    "PLANE STRAIN ANALYSIS", "INACTIVE GROUP", "PHYSICAL AND MECHANICAL PROPERTIES",
                    "ORTHOTROPIC LINEAR ELASTICITY", "ELASTOPLASTICITY",
                    "Material model type ...........................(IMOD) =          34", "FLUID PROPERTIES",
                    "Volumetric weight of water ...............(GAMW) =    10.00000",
                    "Coefficient KX .......................(AKX) = 1.00000E-05",
                    "Coefficient KY .......................(AKY) = 2.00000E-05",
                    "Coefficient KX .......................(AKX) = 3.00000E-06", "NUMBERING ELEMENTS IN GROUP",
                    "         1          1      3     14     12      2     24     13     23",
                    "         6         11     29     22     31     30     28"});
}

TEST(ConsolidationRun, ElemReadsAndPrintsAxisymmetricAndPlaneStressGroups) {
    expect_listing(elem_data("1 1 1 1 1 1", "axisymmetry\n1 2 2. 1000. .3 10. .3 1.E-4 1.E-5 2.E-5 0.\n"),
                   {"AXI-SYMMETRICAL STRAIN ANALYSIS", "FLUID PROPERTIES", "NUMBERING ELEMENTS IN GROUP"});
    expect_listing(elem_data("1 1 1 1 1 1", "plane stress\n1 3 2. 1000. .3\n10. .3 1.E-4 1.E-5 2.E-5 0. 0.25\n"),
                   {"PLANE STRESS ANALYSIS", "Thickness ..................................(EP) =     0.25000",
                    "FLUID PROPERTIES"});
}

TEST(ConsolidationRun, ElemReadsATwentyNodeBrickGroup) {
    std::ostringstream d;
    d << "TEST\nCOOR\n1 0\n20 3\n";
    // The corners of the unit cube, then the mid-edge nodes.
    const double corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                  {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int edges[12][2] = {{1, 2}, {2, 3}, {3, 4}, {1, 4}, {1, 5}, {2, 6},
                              {3, 7}, {4, 8}, {5, 6}, {6, 7}, {7, 8}, {5, 8}};
    for (const auto &c : corners) d << c[0] << ' ' << c[1] << ' ' << c[2] << '\n';
    for (const auto &e : edges)
        for (int k = 0; k < 3; ++k) d << (corners[e[0] - 1][k] + corners[e[1] - 1][k]) / 2 << (k == 2 ? '\n' : ' ');
    d << "ELEM\n2 0\n1 1\n1 21\n";
    for (int n = 1; n <= 20; ++n) d << n << ' ';
    d << "\nCTH20\n1\nbrick\n1 2. 1000. .3 10. .3 1.E-4 1.E-5 2.E-5 3.E-5 0. 0. 0.\nSTOP\n";
    const Study study = run_voran(d.str());
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string l = study.read("etude_calc.list");
    for (const char *text : {"(THREE-DIMENSIONAL CONSOLIDATION ELEMENTS)", "ISOTROPIC LINEAR ELASTICITY",
                             "Coefficient KZ .......................(AKZ) = 3.00000E-05", "Coefficient KXZ",
                             "NUMBERING ELEMENTS IN GROUP"})
        EXPECT_TRUE(has(l, text)) << text;
    keep_on_failure(study);
}

// ------------------------------------------------------------ LINE

struct Node {
    double x, y;
};

// A column [0, 1] x [0, 3] of 2 by 3 eight-node cells: corners
// counter-clockwise, then the mid-sides.
struct Column {
    std::vector<Node> nodes;
    std::vector<std::vector<int>> cells;

    int add(double x, double y) {
        for (size_t k = 0; k < nodes.size(); ++k)
            if (std::fabs(nodes[k].x - x) < 1e-12 && std::fabs(nodes[k].y - y) < 1e-12) return int(k) + 1;
        nodes.push_back({x, y});
        return int(nodes.size());
    }
    Column() {
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 2; ++i) {
                const double xa = 0.5 * i, xb = xa + 0.5, ya = j, yb = j + 1.0;
                cells.push_back({add(xa, ya), add(xb, ya), add(xb, yb), add(xa, yb), add(xa + 0.25, ya),
                                 add(xb, ya + 0.5), add(xa + 0.25, yb), add(xa, ya + 0.5)});
            }
    }
    std::vector<int> where(const std::function<bool(const Node &)> &on) const {
        std::vector<int> out;
        for (size_t k = 0; k < nodes.size(); ++k)
            if (on(nodes[k])) out.push_back(int(k) + 1);
        return out;
    }
};

std::string list(const std::vector<int> &nodes) {
    std::ostringstream s;
    s << nodes.size();
    for (int n : nodes) s << ' ' << n;
    return s.str();
}

std::string repeat(const std::string &value, size_t n) {
    std::string s;
    for (size_t k = 0; k < n; ++k) s += value + ' ';
    return s;
}

// The column's data: type CBQ8 (heads prescribed at 10 on top and 4 at the
// base) or MBQ8; the base fixed, the sides on rollers, a downward force on
// every top node.
std::string column_data(const Column &m, bool consolidation) {
    std::ostringstream d;
    d.precision(17);
    d << "EXEC\nCOOR\n1 0\n" << m.nodes.size() << " 2\n";
    for (const Node &n : m.nodes) d << n.x << ' ' << n.y << '\n';
    d << "ELEM\n1 0\n" << m.cells.size() << " 1\n";
    for (size_t e = 0; e <= m.cells.size(); ++e) d << 1 + 8 * e << ' ';
    d << '\n';
    for (const auto &c : m.cells) {
        for (int n : c) d << n << ' ';
        d << '\n';
    }
    d << repeat(consolidation ? "CBQ8" : "MBQ8", m.cells.size()) << '\n' << repeat("1", m.cells.size()) << '\n';
    if (consolidation)
        d << "soil\n1 1 0. 1000. 0.3 10. 0.3 0. 1.E-5 1.E-5 0.\n";
    else
        d << "soil\n1 1 0. 1000. 0.3\n";
    const auto base = m.where([](const Node &n) { return n.y == 0.0; });
    const auto top = m.where([](const Node &n) { return n.y == 3.0; });
    const auto sides = m.where([](const Node &n) { return (n.x == 0.0 || n.x == 1.0) && n.y > 0.0; });
    const std::string rest = consolidation ? " 0" : "";
    d << "COND\n2\nNUL\n2\n" << list(base) << "\n1 1" << rest << "\n2\n" << list(sides) << "\n1 0" << rest << "\n0\n";
    if (consolidation)
        d << "IMP\n2\n"
          << list(top) << "\n3\n"
          << repeat("10.", top.size()) << "\n2\n"
          << list(base) << "\n3\n"
          << repeat("4.", base.size()) << "\n0\n";
    d << "CHAR\n1\nSOL\n0\n2\n" << list(top) << "\n2\n" << repeat("-1.5", top.size()) << "\n0\n";
    d << "IMPR\n2 2\nLINE\n1\n0 0\nCHO\n2\nu.cho\nSTOP\n";
    return d.str();
}

// The rows "node vx vy" (three to a line) of the velocity table.
std::map<int, std::pair<double, double>> velocity_table(const std::string &listing) {
    std::map<int, std::pair<double, double>> out;
    const size_t at = listing.find("VELOCITY VALUES AT NODES");
    if (at == std::string::npos) return out;
    std::istringstream in(listing.substr(at));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        if (has(line, "REACTION")) break;
        std::istringstream w(line);
        int node = 0;
        double vx = 0.0, vy = 0.0;
        while (w >> node >> vx >> vy) out[node] = {vx, vy};
    }
    return out;
}

TEST(ConsolidationRun, UncoupledColumnUnderLine) {
    const Column m;
    const Study cb = run_voran(column_data(m, true));
    ASSERT_EQ(cb.exit_status, 0) << cb.screen;
    const Study mb = run_voran(column_data(m, false));
    ASSERT_EQ(mb.exit_status, 0) << mb.screen;
    const std::vector<double> u = cho_nodal_vector(cb.read("u.cho")), ref = cho_nodal_vector(mb.read("u.cho"));
    const size_t nnt = m.nodes.size();
    ASSERT_EQ(u.size(), 3 * nnt);
    ASSERT_EQ(ref.size(), 2 * nnt);
    double largest = 0.0;
    for (double v : ref) largest = std::max(largest, std::fabs(v));
    ASSERT_GT(largest, 1e-4);
    for (size_t n = 0; n < nnt; ++n) {
        // The displacements of the solid column.
        for (size_t d = 0; d < 2; ++d)
            EXPECT_NEAR(u[3 * n + d], ref[2 * n + d], 1e-10 * largest) << "node " << n + 1 << " component " << d + 1;
        // Steady seepage: h = 4 + 2 y.
        EXPECT_NEAR(u[3 * n + 2], 4.0 + 2.0 * m.nodes[n].y, 1e-10 * 10.0) << "node " << n + 1;
    }

    const std::string listing = cb.read("etude_calc.list");
    // Darcy velocity -k dh/dy at every node.
    const auto v = velocity_table(listing);
    ASSERT_EQ(v.size(), nnt) << listing;
    for (const auto &[node, value] : v) {
        EXPECT_NEAR(value.first, 0.0, 1e-8) << node;
        EXPECT_NEAR(value.second, -2e-5, 1e-8) << node;
    }
    // Reactions: the horizontal ones cancel, the vertical ones carry the
    // load, the flow that enters at the top leaves at the base (k 2 per
    // unit width).
    const auto cases = read_listing_cases(listing, 3);
    ASSERT_EQ(cases.size(), 1u);
    const auto &sums = cases[0].reaction_sums;
    ASSERT_EQ(sums.size(), 3u);
    EXPECT_NEAR(sums[0][2], 0.0, 1e-5);
    EXPECT_NEAR(sums[1][2], 1.5 * 5, 1e-4);
    EXPECT_NEAR(sums[2][2], 0.0, 1e-10);
    EXPECT_NEAR(sums[2][1], 2e-5, 1e-10);
    EXPECT_NEAR(sums[2][0], -2e-5, 1e-10);
    keep_on_failure(cb);
    keep_on_failure(mb);
}

} // namespace
} // namespace voran::whole
