// Whole LINE runs with relation elements (family 9) and springs (family 18)
// on plane-stress blocks under uniaxial compression, against the exact
// linear fields: two blocks tied by penalty relations behave as one, an
// inclined roller u . n = 0 fixes the free horizontal translation, springs
// to the base carry the load with u = F / k, and springs in series add their
// flexibilities; DUVU and LINE chained in one data file give the answers
// each gives alone.
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kE = 2.0e5, kNu = 0.3;
constexpr double kSigma = -100.0; // vertical stress: 50 downwards at each top node of a unit block

struct Element {
    std::string type;
    std::vector<int> nodes;
    int group;
};

// A whole data file: nodes (x, y), elements, one data record per group,
// prescribed zero values (node, rank) and vertical nodal forces.
struct Model {
    std::vector<std::pair<double, double>> x;
    std::vector<Element> elements;
    std::vector<std::string> groups;
    std::vector<std::pair<int, int>> fixed;
    std::map<int, double> fy;
    std::string module = "LINE\n1\n0 0\n"; // the analysis module's records

    std::string data() const {
        char b[80];
        std::string s = "EXEC\nCOOR\n1 0\n" + std::to_string(x.size()) + " 2\n";
        for (const auto &[px, py] : x) {
            std::snprintf(b, sizeof b, "%.6f %.6f\n", px, py);
            s += b;
        }
        std::string pnte = "1", nte, types, grp;
        int next = 1;
        for (const Element &e : elements) {
            for (int n : e.nodes) nte += std::to_string(n) + "\n";
            next += static_cast<int>(e.nodes.size());
            pnte += " " + std::to_string(next);
            types += e.type + "\n";
            grp += std::to_string(e.group) + "\n";
        }
        s += "ELEM\n1 0\n" + std::to_string(elements.size()) + " " + std::to_string(groups.size()) + "\n" + pnte +
             "\n" + nte + types + grp;
        for (size_t g = 0; g < groups.size(); ++g) s += "group " + std::to_string(g + 1) + "\n" + groups[g] + "\n";
        s += "COND\n1\nIMP\n";
        for (int rank = 1; rank <= 2; ++rank) {
            std::vector<int> nodes;
            for (const auto &[n, r] : fixed)
                if (r == rank) nodes.push_back(n);
            if (nodes.empty()) continue;
            s += "2\n" + std::to_string(nodes.size());
            for (int n : nodes) s += " " + std::to_string(n);
            s += "\n" + std::to_string(rank) + "\n";
            for (size_t k = 0; k < nodes.size(); ++k) s += "0.\n";
        }
        s += "0\nCHAR\n1\nSOL\n0\n2\n" + std::to_string(fy.size());
        for (const auto &[n, f] : fy) s += " " + std::to_string(n);
        s += "\n2\n";
        for (const auto &[n, f] : fy) {
            std::snprintf(b, sizeof b, "%.6f\n", f);
            s += b;
        }
        return s + "0\nIMPR\n2 2\n" + module + "STOP\n";
    }

    // Unit square block with corners a (0, y0), b (1, y0), c (1, y0 + 1),
    // d (0, y0 + 1), counter-clockwise from a, in group 1.
    void block(double y0) {
        const int a = static_cast<int>(x.size()) + 1;
        x.insert(x.end(), {{0, y0}, {1, y0}, {1, y0 + 1}, {0, y0 + 1}});
        elements.push_back({"MBQ4", {a, a + 1, a + 2, a + 3}, 1});
    }
};

const char *const kPlaneStress = "1 3 0.0 2.0E5 0.3 1.0";

// Runs the model and returns node -> (ux, uy) of its single load case.
std::map<int, std::vector<double>> solve(const Model &m) {
    const Study study = run_voran(m.data());
    EXPECT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<ListingCase> cases = read_listing_cases(study.read("etude_calc.list"), 2);
    keep_on_failure(study);
    if (cases.size() != 1) {
        ADD_FAILURE() << "load cases: " << cases.size();
        return {};
    }
    return cases[0].displacements;
}

// Horizontal and vertical strains of the uniaxial stress state.
constexpr double kEyy = kSigma / kE, kExx = -kNu * kSigma / kE;

// The relation and spring elements keep one equation number per node and
// return their degree-of-freedom count N (argument 15); the assembly loops
// must use that count for the matrix they add.  Until fe/skyline_assembly.cpp
// and solvers/sparse_assembly.cpp read it back after the element call, the
// runs whose elements have several degrees of freedom per node are disabled.
TEST(RelationRun, TwoBlocksTiedByPenaltyRelationsMoveAsOne) {
    Model m;
    m.block(0.0);
    m.block(1.0); // nodes 5 (0, 1) and 6 (1, 1) sit on nodes 4 and 3
    m.groups = {kPlaneStress, "1 1  1. -1.  1.E12", "2 2  1. -1.  1.E12"};
    for (int g : {2, 3}) {
        m.elements.push_back({"RL2", {3, 6}, g});
        m.elements.push_back({"RL2", {4, 5}, g});
    }
    m.fixed = {{1, 1}, {1, 2}, {2, 2}};
    m.fy = {{7, -50.0}, {8, -50.0}};
    const auto u = solve(m);
    ASSERT_EQ(u.size(), 8u);
    for (const auto &[n, v] : u) {
        const auto [px, py] = m.x[static_cast<size_t>(n - 1)];
        EXPECT_NEAR(v[0], kExx * px, 1e-6 * std::fabs(kEyy)) << "node " << n;
        EXPECT_NEAR(v[1], kEyy * py, 1e-6 * std::fabs(kEyy)) << "node " << n;
    }
    for (auto [a, b] : {std::pair{3, 6}, std::pair{4, 5}})
        for (int d = 0; d < 2; ++d) EXPECT_NEAR(u.at(a)[d], u.at(b)[d], 1e-9) << a << " " << b;
}

TEST(RelationRun, InclinedRollerFixesTheHorizontalTranslation) {
    // No horizontal support: the relation nx ux + ny uy = 0 at node 4 (a
    // two-slot element on the same node) takes its place.  The exact field
    // u = (exx (x - x0), eyy y) meets it for x0 = eyy ny / (exx nx).
    const double nx = std::cos(M_PI / 6), ny = std::sin(M_PI / 6);
    Model m;
    m.block(0.0);
    char rec[120];
    std::snprintf(rec, sizeof rec, "1 2  %.15f %.15f  1.E12", nx, ny);
    m.groups = {kPlaneStress, rec};
    m.elements.push_back({"RL2", {4, 4}, 2});
    m.fixed = {{1, 2}, {2, 2}};
    m.fy = {{3, -50.0}, {4, -50.0}};
    const auto u = solve(m);
    ASSERT_EQ(u.size(), 4u);
    const double x0 = kEyy * ny / (kExx * nx);
    for (const auto &[n, v] : u) {
        const auto [px, py] = m.x[static_cast<size_t>(n - 1)];
        EXPECT_NEAR(v[0], kExx * (px - x0), 1e-6 * std::fabs(kEyy)) << "node " << n;
        EXPECT_NEAR(v[1], kEyy * py, 1e-6 * std::fabs(kEyy)) << "node " << n;
    }
    EXPECT_NEAR(nx * u.at(4)[0] + ny * u.at(4)[1], 0.0, 1e-9);
}

TEST(RelationRun, SpringsToTheBaseCarryTheLoad) {
    // One-node springs on the vertical displacement of the two base nodes,
    // k = 1000: each carries 50, u = -50 / k below the block's own shortening.
    // A linear run keeps no spring state: the springs of laws 1 to 4 are all
    // elastic there.
    for (const char *group : {"1 2  1.  1000.", "2 2  1.  1000.\n 80.", "3 2  1.  1000.\n 80. 0.01",
                              "4 2  1.  1000.\n 80. 0.01"}) {
        Model m;
        m.block(0.0);
        m.groups = {kPlaneStress, group};
        m.elements.push_back({"RG1", {1}, 2});
        m.elements.push_back({"RG1", {2}, 2});
        m.fixed = {{1, 1}};
        m.fy = {{3, -50.0}, {4, -50.0}};
        const auto u = solve(m);
        ASSERT_EQ(u.size(), 4u) << group;
        for (const auto &[n, v] : u) {
            const auto [px, py] = m.x[static_cast<size_t>(n - 1)];
            EXPECT_NEAR(v[0], kExx * px, 1e-9) << "node " << n << " law " << group;
            EXPECT_NEAR(v[1], -0.05 + kEyy * py, 1e-8) << "node " << n << " law " << group;
        }
    }
}

TEST(RelationRun, SpringsInSeriesAddTheirFlexibilities) {
    // Base springs k1 = 1000 under block A, two-node springs k2 = 500 on the
    // vertical displacements between block A's top and block B's base: the
    // top of B goes down by 50 / k1 + 50 / k2 plus both blocks' shortening.
    Model m;
    m.block(0.0);
    m.block(1.0);
    m.groups = {kPlaneStress, "1 2  1.  1000.", "1 2 2  1. -1.  500.", "1 1  1. -1.  1.E12"};
    m.elements.push_back({"RG1", {1}, 2});
    m.elements.push_back({"RG1", {2}, 2});
    m.elements.push_back({"RG2", {4, 5}, 3});
    m.elements.push_back({"RG2", {3, 6}, 3});
    m.elements.push_back({"RL2", {4, 5}, 4});
    m.fixed = {{1, 1}};
    m.fy = {{7, -50.0}, {8, -50.0}};
    const auto u = solve(m);
    ASSERT_EQ(u.size(), 8u);
    for (const auto &[n, v] : u) {
        const auto [px, py] = m.x[static_cast<size_t>(n - 1)];
        const bool upper = n >= 5;
        const double expected = -0.05 + kEyy * (upper ? py - 1 : py) + (upper ? -0.1 + kEyy : 0.0);
        EXPECT_NEAR(v[0], kExx * px, 1e-8) << "node " << n;
        EXPECT_NEAR(v[1], expected, 1e-7) << "node " << n;
    }
    EXPECT_NEAR(u.at(7)[1], -(50.0 / 1000 + 50.0 / 500) + 2 * kEyy, 1e-7);
}

// A block on two springs a base node, one perfectly plastic (k 100, limit
// 3) and one elastic (k 1000), under DUVU: 50 a node yields the plastic
// spring, which keeps 3, the elastic one takes 47, and the base goes down by
// 47 / 1000 (the block in plane strain); the same under the initial-stress,
// tangent, accelerated and whole-step methods.
TEST(RelationRun, PlasticSpringsGiveTheSameSettlementUnderEveryDuvuMethod) {
    for (const int imet : {1, 2, 11, 101}) {
        SCOPED_TRACE(imet);
        Model m;
        m.block(0.0);
        m.groups = {"1 1 0.0 2.0E5 0.3 1.0", "2 2  1.  100.\n3.", "1 2  1.  1000."};
        for (int n : {1, 2}) {
            m.elements.push_back({"RG1", {n}, 2});
            m.elements.push_back({"RG1", {n}, 3});
        }
        m.fixed = {{1, 1}};
        m.fy = {{3, -50.0}, {4, -50.0}};
        m.module = "DUVU\n1\n2 200 1.E-4\n" + std::to_string(imet) + "\n0.5 1.\n";
        const Study study = run_voran(m.data());
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
        const Rsv4Set *last = nullptr;
        for (const Rsv4Set &set : f.sets)
            if (set.type() == "Increment") last = &set;
        ASSERT_NE(last, nullptr);
        const Rsv4Block *u = last->find("NodesByGroup", 1, "2D Displacements");
        ASSERT_NE(u, nullptr);
        ASSERT_EQ(u->count(), 4);
        // The block in plane strain under the uniaxial stress kSigma.
        const double eyy = (1 - kNu * kNu) * kSigma / kE, exx = -kNu * (1 + kNu) * kSigma / kE;
        for (int n = 1; n <= 4; ++n) {
            const double want = -0.047 + (n >= 3 ? eyy : 0.0);
            EXPECT_NEAR(u->values[size_t(2 * (n - 1) + 1)], want, 1e-6) << "node " << n;
            EXPECT_NEAR(u->values[size_t(2 * (n - 1))], exx * m.x[size_t(n - 1)].first, 1e-6) << "node " << n;
        }
        keep_on_failure(study);
    }
}

// LINE after a DUVU whose option ACT kept the plastic springs for a later
// phase: LINE takes every group, as it does alone (both springs, 50 / 1100
// a base node).
TEST(RelationRun, LineAfterAPhasedDuvuTakesEveryGroup) {
    Model m;
    m.block(0.0);
    m.groups = {"1 1 0.0 2.0E5 0.3 1.0", "2 2  1.  100.\n30.", "1 2  1.  1000."};
    for (int n : {1, 2}) {
        m.elements.push_back({"RG1", {n}, 2});
        m.elements.push_back({"RG1", {n}, 3});
    }
    m.fixed = {{1, 1}};
    m.fy = {{3, -50.0}, {4, -50.0}};
    m.module = "DUVU\n1\n1 20 1.E-6\n1\n1.\nACT\n1 9 1\nLINE\n1\n0 0\n";
    const auto u = solve(m);
    ASSERT_EQ(u.size(), 4u);
    EXPECT_NEAR(u.at(1)[1], -50.0 / 1100.0, 1e-7);
    EXPECT_NEAR(u.at(2)[1], -50.0 / 1100.0, 1e-7);
}

// Every table of nodal values of a run's listing, in order (one or two
// nodes a line): node -> its two displacements.
std::vector<std::map<int, std::vector<double>>> nodal_tables(const Model &m) {
    const Study study = run_voran(m.data());
    EXPECT_EQ(study.exit_status, 0) << study.screen;
    const auto tables = nodal_value_tables(study.read("etude_calc.list"), 2);
    keep_on_failure(study);
    return tables;
}

// One data file chaining a DUVU whose option ACT leaves the plastic springs
// out, LINE on the multifrontal solver and a DUVU of every group: each
// module gives the displacements it gives alone (the second DUVU on the
// skyline of its own, with both springs).
TEST(RelationRun, ChainedModulesGiveTheAnswersTheyGiveAlone) {
    Model m;
    m.block(0.0);
    m.groups = {"1 1 0.0 2.0E5 0.3 1.0", "2 2  1.  100.\n30.", "1 2  1.  1000."};
    for (int n : {1, 2}) {
        m.elements.push_back({"RG1", {n}, 2});
        m.elements.push_back({"RG1", {n}, 3});
    }
    m.fixed = {{1, 1}};
    m.fy = {{3, -50.0}, {4, -50.0}};
    const std::vector<std::string> modules{"DUVU\n1\n1 20 1.E-6\n1\n1.\nACT\n1 9 1\n", "LINE\n1\n0 0\nMUL\n1 0\n",
                                           "DUVU\n1\n1 20 1.E-6\n1\n1.\n"};
    // The tables of the modules run alone, one after the other, and where
    // each module's first table lies among them.
    std::vector<std::map<int, std::vector<double>>> alone;
    std::vector<size_t> first;
    for (const std::string &module : modules) {
        m.module = module;
        const auto tables = nodal_tables(m);
        ASSERT_FALSE(tables.empty()) << module;
        first.push_back(alone.size());
        alone.insert(alone.end(), tables.begin(), tables.end());
    }
    m.module = modules[0] + modules[1] + modules[2];
    const auto chained = nodal_tables(m);
    ASSERT_EQ(chained.size(), alone.size());
    for (size_t k = 0; k < alone.size(); ++k) {
        ASSERT_EQ(chained[k].size(), alone[k].size()) << k;
        for (const auto &[node, u] : alone[k])
            for (size_t d = 0; d < 2; ++d) EXPECT_NEAR(chained[k].at(node)[d], u[d], 1e-12) << k << " node " << node;
    }
    // The phased DUVU carries the load on the elastic springs alone, LINE
    // and the last DUVU on both.
    for (int n : {1, 2}) {
        EXPECT_NEAR(chained[first[0]].at(n)[1], -50.0 / 1000.0, 1e-7);
        EXPECT_NEAR(chained[first[1]].at(n)[1], -50.0 / 1100.0, 1e-7);
        EXPECT_NEAR(chained[first[2]].at(n)[1], -50.0 / 1100.0, 1e-7);
    }
}

TEST(RelationRun, SpringLawOutsideOneToFourStopsTheRun) {
    Model m;
    m.block(0.0);
    m.groups = {kPlaneStress, "7 2  1.  1000."};
    m.elements.push_back({"RG1", {1}, 2});
    m.fixed = {{1, 1}, {1, 2}, {2, 2}};
    m.fy = {{3, -50.0}};
    const Study study = run_voran(m.data());
    EXPECT_EQ(study.exit_status, 1) << study.screen;
    EXPECT_NE(study.read("etude_calc.mesg").find("1001"), std::string::npos) << study.read("etude_calc.mesg");
    EXPECT_NE(study.screen.find("IMOD"), std::string::npos) << study.screen;
}

} // namespace
} // namespace voran::whole
