// The undrained block (NDR) of a toolbox group on one MTH8 cube in a
// homogeneous state, under DUVU's two methods and TCNL, in one increment and
// in ten, against the closed forms of the undrained elasticity: the water of
// bulk modulus KW in the porosity n adds KW/n to the bulk modulus K' of the
// skeleton (ELAS 0, E 25000, nu 0.25: K' = 50000/3, G = 10000; KW 20000, n
// 0.4: KW/n = 50000), the pore pressure u = -(KW/n) eps_v (compression
// positive) and the effective stress sigma + u that the points keep.
#include "homogeneous_block.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kE = 25000.0, kNu = 0.25, kWater = 20000.0 / 0.4;
constexpr double kBulk = kE / (3.0 * (1.0 - 2.0 * kNu)), kShear = kE / (2.0 * (1.0 + kNu));
constexpr double kUndrained = kBulk + kWater;

std::string group(const std::string &mechanism = "") {
    return "10000\nELAS 0 " + real(kE) + " " + real(kNu) + "\n" + mechanism + "NDR\n20000. 0.4";
}

struct Method {
    const char *name;
    int imet; // 0: TCNL
    int nincr;
};
const Method kMethods[] = {{"DUVU IMET 1", 1, 1}, {"DUVU IMET 1", 1, 10}, {"DUVU IMET 2", 2, 1},
                           {"DUVU IMET 2", 2, 10}, {"TCNL", 0, 1},       {"TCNL", 0, 10}};

std::string module(const Method &m, int cases) {
    return m.imet == 0 ? tcnl(m.nincr, 200, cases) + "STK\nb.stk\n" : duvu(m.imet, m.nincr, 200, cases);
}

// The corner's displacements (the strains) and the first point's effective
// stresses xx, yy, zz.
struct Answer {
    std::vector<double> u, sig;
};
Answer answer_of(const Study &study, const Block &b) {
    Answer a;
    const State st = state_of(study);
    for (int d = 0; d < 3; ++d)
        if (b.corner(d) < st.u.size()) a.u.push_back(st.u[b.corner(d)]);
    if (st.stresses.size() >= 3) a.sig.assign(st.stresses.begin(), st.stresses.begin() + 3);
    return a;
}

// An all-round load of 100: Skempton's B = KW/n / (K' + KW/n) = 0.75 of it
// goes to the water, eps_v = -100/(K' + KW/n) = -1.5e-3, the effective
// stress -25.  A uniaxial load of 100 along z, free sideways: the undrained
// moduli Eu = 9 Ku G/(3 Ku + G), nu_u = (3 Ku - 2 G)/(2 (3 Ku + G)) give
// eps_z = -3.5e-3, eps_x = 1.5e-3, u = 25 (drained: -4e-3 and 1e-3).  The
// tangent method integrated its residual over the effective stresses
// alone: its iterations went to the drained answer at the rate 0.75 (eps_x
// -2e-3 and -5e-4 all round, the effective stress -100), where the other
// methods take the water in their matrix.
TEST(ToolboxUndrainedRun, ElasticLoadsTakeTheWaterUnderEveryMethod) {
    const double eu = 9.0 * kUndrained * kShear / (3.0 * kUndrained + kShear);
    const double nuu = (3.0 * kUndrained - 2.0 * kShear) / (2.0 * (3.0 * kUndrained + kShear));
    EXPECT_NEAR(kBulk / kUndrained, 0.25, 1e-15);
    for (const Method &m : kMethods)
        for (bool all_round : {true, false}) {
            SCOPED_TRACE(std::string(m.name) + " in " + std::to_string(m.nincr) +
                         (all_round ? ", all round" : ", uniaxial"));
            Block b("MTH8", 0, 1);
            b.material = group();
            b.lateral = all_round ? 100.0 : 0.0;
            b.axial = all_round ? 0.0 : 100.0;
            const Study study = run_voran(b.data(module(m, all_round ? 1 : 2)));
            ASSERT_EQ(study.exit_status, 0) << study.screen;
            const Answer a = answer_of(study, b);
            ASSERT_EQ(a.u.size(), 3u);
            ASSERT_EQ(a.sig.size(), 3u);
            const double ex = all_round ? -100.0 / (3.0 * kUndrained) : nuu * 100.0 / eu;
            const double ez = all_round ? ex : -100.0 / eu;
            const double ev = 2.0 * ex + ez, u = -kWater * ev;
            EXPECT_NEAR(u, all_round ? 75.0 : 25.0, 1e-9);
            EXPECT_NEAR(a.u[0], ex, 1e-9 * std::fabs(ez));
            EXPECT_NEAR(a.u[1], ex, 1e-9 * std::fabs(ez));
            EXPECT_NEAR(a.u[2], ez, 1e-9 * std::fabs(ez));
            const double sx = (all_round ? -100.0 : 0.0) + u, sz = -100.0 + u;
            EXPECT_NEAR(a.sig[0], sx, 1e-7);
            EXPECT_NEAR(a.sig[1], sx, 1e-7);
            EXPECT_NEAR(a.sig[2], sz, 1e-7);
            keep_on_failure(study);
        }
}

// Tresca (C = 20) undrained, free sideways, shortened by 0.01 along z:
// elastic up to sigma_z = -2C = -40, then the stresses hold (Tresca's flow
// keeps the volume): u = -(KW/n) eps_v with eps_v = tr(sigma')/(3K'),
// sigma' = sigma + u, gives u = 2 C (KW/n)/(3 (K' + KW/n)) = 10, the
// effective stresses 10 sideways and -30 along z, eps_v = -2e-4 and the
// sides' strains eps_x + eps_y = eps_v + 0.01.  (Under the tangent method
// the run drained through its yielding.)
TEST(ToolboxUndrainedRun, TrescaYieldsAtTheUndrainedStrength) {
    const double c = 20.0, u = 2.0 * c * kWater / (3.0 * kUndrained);
    EXPECT_NEAR(u, 10.0, 1e-12);
    const double ev = (3.0 * u - 2.0 * c) / (3.0 * kBulk);
    for (int imet : {1, 2})
        for (int nincr : {1, 10}) {
            SCOPED_TRACE("IMET " + std::to_string(imet) + " in " + std::to_string(nincr));
            Block b("MTH8", 0, 1);
            b.material = group("CRT 1 " + real(c) + "\n");
            b.shortening = 0.01;
            const Study study = run_voran(b.data(duvu(imet, nincr, 200, 2)));
            ASSERT_EQ(study.exit_status, 0) << study.screen;
            const Answer a = answer_of(study, b);
            ASSERT_EQ(a.u.size(), 3u);
            ASSERT_EQ(a.sig.size(), 3u);
            EXPECT_NEAR(a.u[2], -0.01, 1e-12);
            EXPECT_NEAR(a.u[0] + a.u[1], ev + 0.01, 1e-6 * 0.01);
            EXPECT_NEAR(a.sig[0], u, 1e-5 * c);
            EXPECT_NEAR(a.sig[1], u, 1e-5 * c);
            EXPECT_NEAR(a.sig[2], u - 2.0 * c, 1e-5 * c);
            keep_on_failure(study);
        }
}

// The same undrained block in a consolidation element under VUDI: one
// CTH20 cube, every head held at 0 (the element's own water drains at
// once), held normally on its planes through the origin; case 1 an
// all-round pressure of 1, case 2 an axial one along z, as consistent nodal
// forces, raised by CFT to 100 in one step or in ten.  The block's water
// stays: the closed forms above.  (The steps carried the forces of the
// effective stresses alone into the next one: in ten steps the block
// drained, eps_x -1.43e-3 for -5e-4 all round, and 1.19e-3 for 1.5e-3
// uniaxial.)
std::string consolidation_cube(bool all_round, int steps) {
    static constexpr double kCorners[20][3] = {
        {0, 0, 0},   {1, 0, 0}, {1, 1, 0},   {0, 1, 0},   {0, 0, 1},   {1, 0, 1}, {1, 1, 1},
        {0, 1, 1},   {.5, 0, 0}, {1, .5, 0}, {.5, 1, 0}, {0, .5, 0}, {0, 0, .5}, {1, 0, .5},
        {1, 1, .5},  {0, 1, .5}, {.5, 0, 1}, {1, .5, 1}, {.5, 1, 1}, {0, .5, 1}};
    std::string s = "EXEC\nCOOR\n1 0\n20 3\n";
    for (const auto &p : kCorners) s += line_of(std::vector<double>(p, p + 3));
    s += "ELEM\n1 0\n1 1\n1 21\n";
    for (int n = 1; n <= 20; ++n) s += std::to_string(n) + " ";
    s += "\nCTH20\n1\ncube\n" + group() + "\nHYDR 1 10. 0.3 0. 1.E-2 1.E-2 1.E-2 0. 0. 0.\nCOND\n2\nNUL\n";
    for (int n = 1; n <= 20; ++n) {
        s += "2\n1 " + std::to_string(n) + "\n";
        for (int k = 0; k < 3; ++k) s += kCorners[n - 1][k] == 0.0 ? "1 " : "0 ";
        s += "1\n";
    }
    s += "0\n";
    // A unit pressure on the face x_k = 1: the 20-node face's consistent
    // forces, -1/12 at its corners and 1/3 at its mid-sides.
    const auto face = [&](int k) {
        std::string f;
        for (int n = 1; n <= 20; ++n) {
            const double *p = kCorners[n - 1];
            if (p[k] != 1.0) continue;
            const bool corner = p[0] != 0.5 && p[1] != 0.5 && p[2] != 0.5;
            f += "2\n1 " + std::to_string(n) + "\n" + std::to_string(k + 1) + "\n" +
                 real(corner ? 1.0 / 12 : -1.0 / 3) + "\n";
        }
        return f;
    };
    s += "CHAR\n1\nSOL\n0\n" + face(0) + face(1) + face(2) + "0\nCHAR\n1\nSOL\n0\n" + face(2) + "0\n";
    std::string times = "0.", all = "", axial = "";
    for (int j = 0; j <= steps; ++j) {
        if (j > 0) times += " 1.";
        all += real(all_round ? 100.0 * j / steps : 0.0) + " ";
        axial += real(all_round ? 0.0 : 100.0 * j / steps) + " ";
    }
    return s + "VUDI\n2\n20 1.E-8\n" + std::to_string(steps + 1) + "\n" + times + "\nCFT\n" + all + axial +
           "\nSTU\nu.stk\nSTOP\n";
}

TEST(ToolboxUndrainedRun, ConsolidationElementsKeepTheBlocksWater) {
    const double eu = 9.0 * kUndrained * kShear / (3.0 * kUndrained + kShear);
    const double nuu = (3.0 * kUndrained - 2.0 * kShear) / (2.0 * (3.0 * kUndrained + kShear));
    for (int steps : {1, 10})
        for (bool all_round : {true, false}) {
            SCOPED_TRACE(std::to_string(steps) + (all_round ? " steps, all round" : " steps, uniaxial"));
            const Study study = run_voran(consolidation_cube(all_round, steps));
            ASSERT_EQ(study.exit_status, 0) << study.screen;
            const std::vector<std::string> r = records_of(study.read("u.stk"));
            ASSERT_EQ(r.size(), 1u);
            const std::vector<double> u = reals_of(r[0]);
            ASSERT_EQ(u.size(), 60u);
            const double ex = all_round ? -100.0 / (3.0 * kUndrained) : nuu * 100.0 / eu;
            const double ez = all_round ? ex : -100.0 / eu;
            // Node 7, the corner (1, 1, 1).
            EXPECT_NEAR(u[18], ex, 1e-8 * std::fabs(ez));
            EXPECT_NEAR(u[19], ex, 1e-8 * std::fabs(ez));
            EXPECT_NEAR(u[20], ez, 1e-8 * std::fabs(ez));
            keep_on_failure(study);
        }
}

} // namespace
} // namespace voran::whole
