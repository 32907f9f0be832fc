// Whole runs with the Gmsh output on (EXPO) for families whose fields took
// a path of their own: a prestressed multifibre beam (PP2, family 14), a
// toolbox group with a damage block (MBQ8, damage law 2) and a joint
// (EJQ4).  Each run ends normally and its file is read back by the strict
// MSH 2.2 reader: the fields hold the analysis's values at every node of
// every element as $Elements lists it.
#include "data_text.hpp"
#include "msh_reader.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

void expect_finished_and_english(const Study &s) {
    EXPECT_EQ(s.exit_status, 0) << s.screen;
    EXPECT_EQ(s.read("etude_calc.mesg").find("9999"), std::string::npos);
    EXPECT_EQ(s.screen.find("assert echec"), std::string::npos) << s.screen;
    EXPECT_EQ(s.screen.find("left out"), std::string::npos) << s.screen;
}

// A simply supported PP2 beam along x, L = 4 in four elements, of eight
// fibres (A = 0.02 at y = +-0.1, +-0.3, z = +-0.1: Iz = 0.008), E = 2e10,
// the load P = 800 down at midspan (node 3), the sliding of every node held:
// M(x) = P x / 2 up to midspan, the deflection P L^3 / (48 E Iz) there, the
// fibre stress M y / Iz.
TEST(GmshFamilies, PrestressedMultifibreBeam) {
    constexpr double kE = 2e10, kIz = 0.008, kP = 800.0, kL = 4.0;
    std::ostringstream d;
    d << "EXEC\nEXPO\n1\nCOOR\n1 0\n5 3\n";
    for (int k = 0; k <= 4; ++k) d << real(kL * k / 4) << " 0. 0.\n";
    d << "ELEM\n1 0\n4 1\n1 3 5 7 9\n1 2 2 3 3 4 4 5\nPP2\nPP2\nPP2\nPP2\n1 1 1 1\nbeam\n5 5\n8\n1\n1\n0. "
      << real(kE) << " 0.25\n0. 0. 0. 1. 0. 0. 0. 1.E-3\n";
    for (double y : {-0.3, -0.1, 0.1, 0.3})
        for (double z : {-0.1, 0.1}) d << "0.02 " << real(y) << ' ' << real(z) << " 1\n";
    d << "COND\n1\nIMP\n";
    std::vector<std::pair<int, int>> held = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {5, 2}, {5, 3}};
    for (int n = 1; n <= 5; ++n) held.push_back({n, 7});
    for (auto [n, r] : held) d << "2\n1 " << n << "\n" << r << "\n0.\n";
    d << "0\nCHAR\n1\nSOL\n0\n2\n1 3\n2\n" << real(-kP) << "\n0\nIMPR\n2 2\nLINE\n1\n0 0\nSTOP\n";
    const Study s = run_voran(d.str());
    expect_finished_and_english(s);
    const MshFile g = read_msh(s.read("etude_calc.msh"));
    ASSERT_EQ(g.elements.size(), 4u);
    for (const auto &[e, v] : g.elements) {
        EXPECT_EQ(v[0], 1) << "a two-node line";
        EXPECT_EQ((std::vector<int>(v.end() - 2, v.end())), (std::vector<int>{e, e + 1}));
    }
    const MshField *v = msh_field(g.node_data, "(1)_v");
    ASSERT_NE(v, nullptr);
    const double w = kP * kL * kL * kL / (48 * kE * kIz);
    EXPECT_NEAR(v->rows.at(3).at(0), -w, 1e-4 * w);
    // The bending moment at both ends of each element, and the stress of
    // the fibre at y = -0.3 (the first).
    const MshField *mz = msh_field(g.element_node_data, "(1)_mz");
    const MshField *sxx = msh_field(g.element_node_data, "(1)_sxx_1");
    ASSERT_NE(mz, nullptr);
    ASSERT_NE(sxx, nullptr);
    for (int e = 1; e <= 4; ++e)
        for (int end = 0; end < 2; ++end) {
            const double x = kL * (e - 1 + end) / 4, m = kP * std::min(x, kL - x) / 2;
            EXPECT_NEAR(std::fabs(mz->rows.at(e).at(size_t(end))), m, 1e-4 * kP * kL / 4) << e << " " << end;
            EXPECT_NEAR(std::fabs(sxx->rows.at(e).at(size_t(end))), m * 0.3 / kIz, 1e-4 * kP * kL / 4 * 0.3 / kIz)
                << e << " " << end;
        }
    keep_on_failure(s);
}

// One MBQ8 of a toolbox group with damage law 2 (e0 = 1e-4), plane strain,
// pulled along x by imposed displacements in three increments: each
// increment's damage field holds at every node of the element the values the
// results file's "Isotropic damage variable" holds.
TEST(GmshFamilies, ToolboxGroupWithADamageBlock) {
    const double x[8][2] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}, {1, 0}, {2, 0.5}, {1, 1}, {0, 0.5}};
    std::ostringstream d;
    d << "EXEC\nEXPO\n1\nCOOR\n1 0\n8 2\n";
    for (const auto &p : x) d << real(p[0]) << ' ' << real(p[1]) << '\n';
    d << "ELEM\n0 0\n1 1\n1 9\n1 2 3 4 5 6 7 8\nMBQ8\n1\ngroup\n10000 1\nRHO 0.\nELAS 0 25000. 0.2\n"
         "ENDO 2 1.E-4 3.E-4 3.\nCOND\n1\nIMP\n";
    for (int n = 1; n <= 8; ++n) {
        if (x[n - 1][0] == 0) d << "2\n1 " << n << "\n1\n0.\n";
        if (x[n - 1][0] == 2) d << "2\n1 " << n << "\n1\n2.\n";
        if (x[n - 1][1] == 0) d << "2\n1 " << n << "\n2\n0.\n";
    }
    d << "0\nIMPR\n2 2\nDUVU\n1\n3 50 1.E-6\n1\n5.E-5 2.E-4 6.E-4\nSTOP\n";
    const Study s = run_voran(d.str());
    expect_finished_and_english(s);
    const MshFile g = read_msh(s.read("etude_calc.msh"));
    ASSERT_EQ(g.elements.size(), 1u);
    EXPECT_EQ(g.elements.at(1)[0], 16);
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    int sets = 0;
    for (const Rsv4Set &set : f.sets) {
        if (set.type() != "Increment") continue;
        const Rsv4Block *b = set.find("ElementsByGroup", 1, "Isotropic damage variable");
        ASSERT_NE(b, nullptr) << set.number();
        const MshField *dmg = msh_field(g.element_node_data, "(" + std::to_string(set.number()) + ")_d");
        ASSERT_NE(dmg, nullptr) << set.number();
        ASSERT_EQ(dmg->rows.at(1).size(), 8u);
        each_value(*b, 1, [&](int, double v, int, int p) {
            EXPECT_NEAR(dmg->rows.at(1).at(size_t(p - 1)), v, 1e-5) << set.number() << " " << p;
        });
        ++sets;
    }
    EXPECT_EQ(sets, 3);
    // The last increment is past the law's threshold.
    const MshField *last = msh_field(g.element_node_data, "(3)_d");
    ASSERT_NE(last, nullptr);
    EXPECT_GT(last->rows.at(1).at(0), 0.5);
    keep_on_failure(s);
}

// An EJQ4 joint (normal and shear stiffness 2e5, law 110 far from sliding)
// between two MBQ4 blocks of width 2, the lower block held, the upper one
// pushed down by P = 60 at its corner x = 0 (its x held at the top): the
// joint stresses at the nodes of face 1 (x = 0, x = 2) go to the nodes of
// face 2 that face them, and their mean is -P / 2.
TEST(GmshFamilies, JointElementHoldsAValueAtEachOfItsNodes) {
    const std::string data = R"(EXEC
EXPO
1
COOR
1 0
8 2
0 -1
2 -1
2 0
0 0
0 0
2 0
2 1
0 1
ELEM
1 0
3 3
1 5 9 13
1 2 3 4 5 6 7 8 4 3 6 5
MBQ4 MBQ4 EJQ4
1 2 3
lower
1 1 0.0 2.0E8 0.2
upper
1 1 0.0 2.0E8 0.2
joint
110 1 0
2.E5 2.E5 1.E3 100. 30. 0.
COND
1
IMP
2
4 1 2 3 4
1
0. 0. 0. 0.
2
4 1 2 3 4
2
0. 0. 0. 0.
2
2 7 8
1
0. 0.
0
CHAR
1
SOL
0
2
1 8
2
-60.
0
IMPR
2 2
DUVU
1
2 50 1.E-8
1
0.5 1.
STOP
)";
    const Study s = run_voran(data);
    expect_finished_and_english(s);
    const MshFile g = read_msh(s.read("etude_calc.msh"));
    ASSERT_EQ(g.elements.size(), 3u);
    EXPECT_EQ(g.elements.at(3)[0], 3) << "a four-node quadrangle";
    const Rsv4File f = read_rsv4(s.read("etude_calc.rsv4"));
    ASSERT_FALSE(f.sets.empty());
    const Rsv4Block *b = f.sets.back().find("ElementsByGroup", 3, "2D Stresses in joint elements");
    ASSERT_NE(b, nullptr);
    std::vector<std::vector<double>> point(2, std::vector<double>(4));
    each_value(*b, 4, [&](int c, double v, int, int p) { point[size_t(p - 1)][size_t(c)] = v; });
    const int last = f.sets.back().number();
    int c = 0;
    for (const char *name : {"sigman", "tau", "tau2", "un"}) {
        const MshField *field = msh_field(g.element_node_data, "(" + std::to_string(last) + ")_" + name);
        ASSERT_NE(field, nullptr) << name;
        const std::vector<double> &v = field->rows.at(3);
        ASSERT_EQ(v.size(), 4u) << name;
        // Element nodes 1 and 4 at x = 0, 2 and 3 at x = 2.
        const std::vector<double> want = {point[0][size_t(c)], point[1][size_t(c)], point[1][size_t(c)],
                                          point[0][size_t(c)]};
        for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(v[k], want[k], 1e-5 * 60.0) << name << " node " << k + 1;
        ++c;
    }
    const std::vector<double> &sn = msh_field(g.element_node_data, "(" + std::to_string(last) + ")_sigman")->rows.at(3);
    EXPECT_NEAR((sn[0] + sn[1]) / 2, -30.0, 1e-3 * 30.0);
    EXPECT_LT(sn[0], sn[1]) << "the loaded side is compressed the most";
    keep_on_failure(s);
}

} // namespace
} // namespace voran::whole
