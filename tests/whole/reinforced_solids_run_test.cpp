// Whole DUVU runs of reinforced solids.  A column of 3D solids reinforced
// by smeared vertical inclusions: 1 x 1 x 2 m, two MTH8, rollers on the
// faces x = 0, y = 0 and z = 0, soil E = 1e4 kPa, nu = 0, 100 kPa on the
// top; the inclusions have FV K = 1e4 kPa, as a toolbox RENF line (elastic,
// then yielding at FV S = 20 kPa) and as a family of model 43.  While they
// stay elastic the column is the mixture and settles by q H / (E + FV K) =
// 0.01 m; once the line yields the soil carries the rest, (q - FV S) H / E.
// Then a mixed model: the plane-strain reinforced column beside a bar of
// another family.
#include "data_text.hpp"
#include "quarter_ring.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kQ = 100.0, kH = 2.0, kE = 1.0e4;

PlaneModel column(const std::string &material) {
    PlaneModel m;
    m.ndim = 3;
    m.type = "MTH8";
    for (int k = 0; k <= 2; ++k)
        for (auto [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}) m.x.push_back({x, y, double(k)});
    m.elements = {{1, 2, 3, 4, 5, 6, 7, 8}, {5, 6, 7, 8, 9, 10, 11, 12}};
    for (int n = 1; n <= 12; ++n) {
        const auto &p = m.x[size_t(n - 1)];
        for (int d = 0; d < 3; ++d)
            if (p[size_t(d)] == 0.0) m.held[n].push_back(d + 1);
    }
    m.material = material;
    // The top face listed so that the pressure acts downwards.
    m.loads = "CHAR\n1\nPUR\n1 4\n9 12 11 10\n1.\n";
    return m;
}

std::string duvu(int imet, const std::vector<double> &factors) {
    return "DUVU\n1\n" + std::to_string(factors.size()) + " 100 1.E-7\n" + std::to_string(imet) + "\n" +
           line_of(factors);
}

std::string data_of(const PlaneModel &m, const std::string &text) {
    std::string data = m.data(text);
    data.replace(data.find("ELEM\n1 0\n"), 9, "ELEM\n0 0\n");
    return data;
}

// The settlements of the top nodes (9 to 12) and the stresses of every
// point (xx, yy, zz, xy, yz, zx) of the result set `set` (the last when -1).
struct ColumnResults {
    std::vector<double> top, stresses;
};

ColumnResults results_of(const Study &study, int set = -1) {
    ColumnResults r;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    if (f.sets.empty()) return r;
    const Rsv4Set &s = set < 0 ? f.sets.back() : f.sets.at(size_t(set));
    if (const Rsv4Block *u = s.find("NodesByGroup", 1, "3D Displacements"))
        for (int n = 9; n <= 12; ++n) r.top.push_back(-u->values.at(size_t(3 * n - 1)));
    if (const Rsv4Block *b = s.find("ElementsByGroup", 1, "3D Stress tensor"))
        if (b->values.size() >= 96) r.stresses.assign(b->values.begin(), b->values.begin() + 96);
    return r;
}

void expect_uniform(const ColumnResults &r, double settlement, double tol_u, double tol_s, const std::string &what) {
    ASSERT_EQ(r.top.size(), 4u) << what;
    for (double v : r.top) EXPECT_NEAR(v, settlement, tol_u) << what;
    ASSERT_EQ(r.stresses.size(), 96u) << what;
    for (size_t p = 0; p < 16; ++p)
        for (size_t k = 0; k < 6; ++k)
            EXPECT_NEAR(r.stresses[6 * p + k], k == 2 ? -kQ : 0.0, tol_s) << what << " point " << p << " " << k;
}

std::string toolbox(const std::string &behaviour) {
    // Geometry 1 in 3D: theta, phi (phi = 90: along z), FV.
    return "10000\nRHO 0.\nELAS 0 1.E4 0.\nRENF\n" + behaviour + "\n1 0. 90. 5.E-5";
}

TEST(ReinforcedColumn3D, ElasticLineStiffensTheColumnAsTheMixture) {
    for (int imet : {1, 2}) {
        const Study study = run_voran(data_of(column(toolbox("1 2.E8 1.")), duvu(imet, {kQ})));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        expect_uniform(results_of(study), kQ * kH / (kE + 1e4), 1e-8, 1e-8, "IMET " + std::to_string(imet));
        keep_on_failure(study);
    }
}

// The line of capacity FV S = 20 kPa yields at q = 40 kPa.  A last increment
// at the same load (nothing to solve for) keeps the stresses and the
// settlement: the inclusions' stresses taken out before its iterations are
// put back after them.
TEST(ReinforcedColumn3D, YieldingLineCarriesItsCapacity) {
    for (int imet : {1, 2}) {
        std::vector<double> factors;
        for (int i = 1; i <= 10; ++i) factors.push_back(kQ * i / 10);
        factors.push_back(kQ);
        const Study study = run_voran(data_of(column(toolbox("2 2.E8 1. 4.E5 1.")), duvu(imet, factors)));
        ASSERT_EQ(study.exit_status, 0) << imet << study.screen;
        const std::string what = "IMET " + std::to_string(imet);
        const double settlement = (kQ - 20.0) * kH / kE;
        const ColumnResults last = results_of(study), before = results_of(study, 9);
        expect_uniform(last, settlement, 1e-3 * settlement, 1e-3 * kQ, what);
        ASSERT_EQ(before.top.size(), last.top.size()) << what;
        ASSERT_EQ(before.stresses.size(), last.stresses.size()) << what;
        for (size_t k = 0; k < last.top.size(); ++k) EXPECT_NEAR(last.top[k], before.top[k], 1e-12) << what;
        for (size_t k = 0; k < last.stresses.size(); ++k)
            EXPECT_NEAR(last.stresses[k], before.stresses[k], 1e-9) << what << " value " << k;
        keep_on_failure(study);
    }
}

// The same elastic column as a group of model 43: Drucker-Prager soil of
// cohesion 1e6, one vertical family (code 0: K = 2e8, strength 1e12,
// eta = 1, alpha 0, beta 90, FV = 5e-5), under the initial-stress and the
// tangent method.
TEST(ReinforcedColumn3D, Model43FamilyStiffensTheColumnAsTheMixture) {
    const std::string family = "0. 2.E8 1. 1.E12 1. 0. 0. 0. 0. 90. 0. 5.E-5";
    const std::string group = "43 0. 1.E4 0. 1.E6 30. 30. 1.\n" + family + "\n0. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0.";
    for (int imet : {1, 2}) {
        const Study study = run_voran(column(group).data(duvu(imet, {kQ})));
        ASSERT_EQ(study.exit_status, 0) << imet << study.screen;
        expect_uniform(results_of(study), kQ * kH / (kE + 1e4), 1e-8, 1e-8, "IMET " + std::to_string(imet));
        keep_on_failure(study);
    }
}

// A mixed model: the plane-strain reinforced column (8 MBQ4 of a toolbox
// group with an elastic RENF line, FV K = 1e4 kPa, 100 kPa on the top) and,
// beside it, a vertical BB2 bar of family 7 (EA = 2e3 kN, L = 2 m, elastic)
// pulled down by 100 kN at its head.  DUVU calls every element with the
// inclusion codes before and after each increment's iterations; the bar's
// family has nothing to do with them: the run ends normally, the column
// settles as the mixture, q H / (E + FV K) = 0.01 m, and the bar's head by
// P L / (E A) = 0.1 m.
std::string mixed_model(int imet) {
    std::string s = "EXEC\nCOOR\n1 0\n17 2\n";
    for (int row = 0; row <= 4; ++row)
        for (int col = 0; col <= 2; ++col) s += real(0.5 * col) + " " + real(0.5 * row) + "\n";
    s += "3. 0.\n3. 2.\nELEM\n0 0\n9 2\n";
    std::vector<int> pointers, nodes;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 2; ++col) {
            const int a = row * 3 + col + 1;
            pointers.push_back(int(nodes.size()) + 1);
            nodes.insert(nodes.end(), {a, a + 1, a + 4, a + 3});
        }
    pointers.push_back(int(nodes.size()) + 1);
    nodes.insert(nodes.end(), {16, 17});
    pointers.push_back(int(nodes.size()) + 1);
    s += line_of(pointers) + line_of(nodes);
    s += "MBQ4 MBQ4 MBQ4 MBQ4 MBQ4 MBQ4 MBQ4 MBQ4 BB2\n1 1 1 1 1 1 1 1 2\n";
    s += "soil\n10000 1\nRHO 0.\nELAS 0 1.E4 0.\nRENF\n1 2.E8 1.\n1 90. 5.E-5\n";
    s += "bar\n4 2.E5 1.E9 1.E9 0.01\n";
    std::vector<int> x_held{0}, y_held{0};
    for (int n = 1; n <= 15; ++n) {
        if ((n - 1) % 3 != 1) x_held.push_back(n);
        if (n <= 3) y_held.push_back(n);
    }
    x_held.insert(x_held.end(), {16, 17});
    y_held.push_back(16);
    x_held[0] = int(x_held.size()) - 1;
    y_held[0] = int(y_held.size()) - 1;
    s += "COND\n1\nIMP\n2\n" + line_of(x_held) + "1\n" + line_of(std::vector<double>(x_held.size() - 1, 0.0));
    s += "2\n" + line_of(y_held) + "2\n" + line_of(std::vector<double>(y_held.size() - 1, 0.0)) + "0\n";
    s += "CHAR\n1\nPUR\n2 2\n13 14 14 15\n1.\nCHAR\n1\nSOL\n0\n2\n1 17\n2\n-1.\n0\n";
    return s + "IMPR\n2 2\nDUVU\n1\n1 100 1.E-7\n" + std::to_string(imet) + "\n" + real(kQ) + " " + real(kQ) + "\nSTOP\n";
}

TEST(ReinforcedColumn, OtherFamiliesOfAMixedModelLeaveTheInclusionPassesAlone) {
    for (int imet : {1, 2}) {
        const Study study = run_voran(mixed_model(imet));
        ASSERT_EQ(study.exit_status, 0) << imet << study.screen;
        const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
        ASSERT_FALSE(f.sets.empty()) << study.screen;
        const Rsv4Set &last = f.sets.back();
        const Rsv4Block *soil = last.find("NodesByGroup", 1, "2D Displacements");
        const Rsv4Block *bar = last.find("NodesByGroup", 2, "2D Displacements");
        ASSERT_NE(soil, nullptr) << study.read("etude_calc.rsv4");
        ASSERT_NE(bar, nullptr) << study.read("etude_calc.rsv4");
        for (int n = 13; n <= 15; ++n)
            EXPECT_NEAR(-soil->values.at(size_t(2 * n - 1)), kQ * 2.0 / (kE + 1e4), 1e-8) << imet << " node " << n;
        // The bar's block holds its own two nodes, 16 and 17.
        ASSERT_EQ(bar->count(), 2) << imet;
        EXPECT_NEAR(bar->values.at(2), 0.0, 1e-12) << imet;
        EXPECT_NEAR(-bar->values.at(3), 0.1, 1e-8) << imet;
        keep_on_failure(study);
    }
}

} // namespace
} // namespace voran::whole
