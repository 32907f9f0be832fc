// Whole DUVU runs of soil reinforced by smeared linear inclusions: a plane-
// strain column 1 m wide and 2 m high (2 x 4 MBQ4, lateral rollers, soil
// E = 1e4 kPa, nu = 0) under 100 kPa on its top, with vertical inclusions of
// FV K = 1e4 kPa: a toolbox RENF line (elastic, then yielding at FV S =
// 20 kPa) and a family of model 43.  While the inclusions stay elastic the
// column is the mixture, E + FV K, and settles by q H / (E + FV K) = 0.01 m;
// the stored stress is the composite's.  Then 4 KBQ4 of the same soil
// (soil and reinforcement displacements) settled by 0.01 m at the top.
#include "data_text.hpp"
#include "quarter_ring.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kQ = 100.0, kH = 2.0, kE = 1.0e4;

// Nodes row by row from the base (3 a row), elements counterclockwise.
PlaneModel column(const std::string &material) {
    PlaneModel m;
    m.type = "MBQ4";
    for (int row = 0; row <= 4; ++row)
        for (int col = 0; col <= 2; ++col) m.x.push_back({0.5 * col, 0.5 * row});
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 2; ++col) {
            const int a = row * 3 + col + 1;
            m.elements.push_back({a, a + 1, a + 4, a + 3});
        }
    for (int n = 1; n <= 15; ++n) {
        const int col = (n - 1) % 3;
        if (col != 1) m.held[n].push_back(1);
        if (n <= 3) m.held[n].push_back(2);
    }
    m.material = material;
    // The top faces listed left to right: the pressure acts downwards.
    m.loads = "CHAR\n1\nPUR\n2 2\n13 14 14 15\n1.\n";
    return m;
}

std::string duvu(int imet, int nincr, const std::string &options = "", double tol = 1e-7) {
    std::vector<double> factors;
    for (int i = 1; i <= nincr; ++i) factors.push_back(kQ * i / nincr);
    return "DUVU\n1\n" + std::to_string(nincr) + " 100 " + real(tol) + "\n" + std::to_string(imet) + "\n" +
           line_of(factors) + options;
}

std::string toolbox(const std::string &behaviour) {
    return "10000 1\nRHO 0.\nELAS 0 1.E4 0.\nRENF\n" + behaviour + "\n1 90. 5.E-5";
}

std::string data_of(const PlaneModel &m, const std::string &text) {
    std::string data = m.data(text);
    data.replace(data.find("ELEM\n1 0\n"), 9, "ELEM\n0 0\n");
    return data;
}

// The vertical displacements of the top nodes (13 to 15) and the stresses
// of every point (xx, yy, xy, zz) at the end of a run, from its results
// file.
struct ColumnResults {
    std::vector<double> top, stresses;
};

ColumnResults results_of(const Study &study, const std::string &title = "2D Stress tensor") {
    ColumnResults r;
    const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
    if (f.sets.empty()) return r;
    const Rsv4Set &last = f.sets.back();
    if (const Rsv4Block *u = last.find("NodesByGroup", 1, "2D Displacements"))
        for (int n = 13; n <= 15; ++n) r.top.push_back(u->values[size_t(2 * n - 1)]);
    if (const Rsv4Block *s = last.find("ElementsByGroup", 1, title))
        r.stresses.assign(s->values.begin(), s->values.begin() + 8 * 16);
    return r;
}

void expect_uniform(const ColumnResults &r, double settlement, double syy, double tol_u, double tol_s,
                    const std::string &what) {
    ASSERT_EQ(r.top.size(), 3u) << what;
    for (double v : r.top) EXPECT_NEAR(-v, settlement, tol_u) << what;
    ASSERT_EQ(r.stresses.size(), 128u) << what;
    for (size_t p = 0; p < 32; ++p) {
        EXPECT_NEAR(r.stresses[4 * p], 0.0, tol_s) << what << " point " << p;
        EXPECT_NEAR(r.stresses[4 * p + 1], syy, tol_s) << what << " point " << p;
    }
}

// Elastic inclusions (behaviour 1, K = 2e8, FV = 5e-5): the mixture's
// settlement q H / (E + FV K) against q H / E without them; the stored
// stress is the composite's, which the writer splits into the matrix's and
// the inclusions' halves (options CMA and CR1).
TEST(ReinforcedColumn, ElasticLineStiffensTheColumnAsTheMixture) {
    for (int imet : {1, 2}) {
        const Study study = run_voran(data_of(column(toolbox("1 2.E8 1.")), duvu(imet, 1, "CMA\nCR1\n")));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::string what = "IMET " + std::to_string(imet);
        expect_uniform(results_of(study), kQ * kH / (kE + 1e4), -kQ, 1e-8, 1e-8, what);
        expect_uniform(results_of(study, "2D Matrix stress tensor"), kQ * kH / (kE + 1e4), -kQ / 2, 1e-8, 1e-6,
                       what + " matrix");
        expect_uniform(results_of(study, "2D First reinforcement stress tensor"), kQ * kH / (kE + 1e4), -kQ / 2,
                       1e-8, 1e-6, what + " inclusions");
        keep_on_failure(study);
    }
    const Study plain = run_voran(data_of(column("10000 1\nRHO 0.\nELAS 0 1.E4 0."), duvu(2, 1)));
    ASSERT_EQ(plain.exit_status, 0) << plain.screen;
    expect_uniform(results_of(plain), kQ * kH / kE, -kQ, 1e-8, 1e-8, "without inclusions");
    keep_on_failure(plain);
}

// Inclusions of capacity FV S = 20 kPa (behaviour 2, eta = 1) yield at
// q = 40 kPa: beyond, the soil carries the rest, so the settlement is
// (q - FV S) H / E.
TEST(ReinforcedColumn, YieldingLineCarriesItsCapacity) {
    for (int imet : {1, 2}) {
        const Study study = run_voran(data_of(column(toolbox("2 2.E8 1. 4.E5 1.")), duvu(imet, 10)));
        ASSERT_EQ(study.exit_status, 0) << imet << study.screen;
        const double settlement = (kQ - 20.0) * kH / kE;
        EXPECT_NEAR(settlement, 0.016, 1e-12);
        expect_uniform(results_of(study), settlement, -kQ, 1e-3 * settlement, 1e-3 * kQ, "IMET " + std::to_string(imet));
        keep_on_failure(study);
    }
}

// The same elastic column as a group of model 43 (Drucker-Prager soil of
// cohesion 1e6, one vertical family of K = 2e8 and FV = 5e-5, strength high
// enough to stay elastic).
TEST(ReinforcedColumn, Model43FamilyStiffensTheColumnAsTheMixture) {
    const std::string family = "0. 2.E8 1. 1.E12 1. 90. 0. 5.E-5";
    const std::string group = "43 1 0. 1.E4 0. 1.E6 30. 30. 1.\n" + family + "\n0. 0. 0. 0. 0. 0. 0. 0.";
    for (int imet : {1, 2}) {
        const Study study = run_voran(column(group).data(duvu(imet, 1)));
        ASSERT_EQ(study.exit_status, 0) << imet << study.screen;
        expect_uniform(results_of(study), kQ * kH / (kE + 1e4), -kQ, 1e-8, 1e-8, "IMET " + std::to_string(imet));
        keep_on_failure(study);
    }
}

// A column of 4 KBQ4 (multiphase: soil and reinforcement displacements),
// its base fixed, every node held in x, the top settled by 0.01 m on both
// the soil and the reinforcement unknowns; with `lines`, two KLB2
// interaction lines (inclusions at 90 degrees, cI = 1e3) across it at
// heights 0.5 and 1.
std::string multiphase_column(const std::string &module, bool lines = false) {
    std::string s = "EXEC\nCOOR\n1 0\n10 2\n";
    for (int k = 0; k <= 4; ++k) s += "0. " + real(0.5 * k) + "  1. " + real(0.5 * k) + "\n";
    if (lines)
        s += "ELEM\n0 0\n6 2\n1 5 9 13 17 19 21\n1 2 4 3 3 4 6 5 5 6 8 7 7 8 10 9 3 4 5 6\n"
             "KBQ4 KBQ4 KBQ4 KBQ4 KLB2 KLB2\n1 1 1 1 2 2\n";
    else
        s += "ELEM\n0 0\n4 1\n1 5 9 13 17\n1 2 4 3 3 4 6 5 5 6 8 7 7 8 10 9\nKBQ4 KBQ4 KBQ4 KBQ4\n1 1 1 1\n";
    s += "kb\n1 1 0. 1.E4 0.\n1 5.E-5 90.\n1 1. 2.E8\n1 1.E3\n";
    if (lines) s += "kl\n1\n1 90.\n1 1.E3\n";
    s += "COND\n1\nIMP\n2\n10 1 2 3 4 5 6 7 8 9 10\n1\n0 0 0 0 0 0 0 0 0 0\n";
    for (int rank : {2, 3}) s += "2\n2 1 2\n" + std::to_string(rank) + "\n0 0\n2\n2 9 10\n" + std::to_string(rank) + "\n-0.01 -0.01\n";
    return s + "0\nIMPR\n2 2\n" + module + "STOP\n";
}

// The printed reactions (option REA 3) of the last increment: node -> its
// three forces (soil x, soil y, reinforcement).
std::map<int, std::vector<double>> printed_reactions(const std::string &listing) {
    std::map<int, std::vector<double>> out;
    const size_t head = listing.rfind("Reactions at nodes");
    if (head == std::string::npos) return out;
    std::istringstream in(listing.substr(head));
    std::string line;
    for (int k = 0; k < 3 && std::getline(in, line); ++k) {
    }
    while (std::getline(in, line) && line.find("-----") == std::string::npos) {
        std::istringstream l(line);
        int node = 0;
        std::vector<double> f(3);
        if (l >> node >> f[0] >> f[1] >> f[2]) out[node] = f;
    }
    return out;
}

// The top settled by delta = 0.01 on both phases: the soil carries
// E delta / H and the inclusions FV Er delta / H, together
// (E + FV Er) delta W / H = 100 kN per metre, half in each phase.  (Five
// digits are printed.)
// Interaction lines across the column, along which soil and inclusions
// settle alike, carry no force and leave the answer as it is, under the
// initial-stiffness and the tangent methods.
class MultiphaseColumn : public ::testing::TestWithParam<bool> {};

TEST_P(MultiphaseColumn, ReactsAsTheMixture) {
    for (int imet : {1, 2}) {
        const Study study = run_voran(
            multiphase_column("DUVU\n1\n1 100 1.E-8\n" + std::to_string(imet) + "\n1.\nREA\n3\n", GetParam()));
        ASSERT_EQ(study.exit_status, 0) << imet << study.screen;
        const auto r = printed_reactions(study.read("etude_calc.list"));
        ASSERT_EQ(r.size(), 10u) << study.read("etude_calc.list");
        double soil = 0.0, inclusions = 0.0;
        for (int n : {9, 10}) {
            soil -= r.at(n)[1];
            inclusions -= r.at(n)[2];
        }
        EXPECT_NEAR(soil + inclusions, (kE + 1e4) * 0.01 * 1.0 / kH, 1e-4 * 100.0) << imet;
        EXPECT_NEAR(inclusions, 50.0, 1e-4 * 100.0) << imet;
        // The results file holds no reactions; it holds the soil's stresses
        // in single precision (seven digits against the listing's five):
        // sigma_yy = -E delta / H at every point, the soil's reaction per
        // metre of width.
        const Rsv4File f = read_rsv4(study.read("etude_calc.rsv4"));
        ASSERT_FALSE(f.sets.empty()) << imet;
        const Rsv4Block *b = f.sets.back().find("ElementsByGroup", 1, "2D Stress tensor");
        ASSERT_NE(b, nullptr) << imet;
        ASSERT_GE(b->values.size(), 64u) << imet;
        for (size_t p = 0; p < 16; ++p) {
            EXPECT_NEAR(b->values[4 * p], 0.0, 1e-5) << imet << " point " << p;
            EXPECT_NEAR(b->values[4 * p + 1], -kE * 0.01 / kH, 1e-5) << imet << " point " << p;
        }
        keep_on_failure(study);
    }
}

INSTANTIATE_TEST_SUITE_P(ReinforcedColumn, MultiphaseColumn, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "WithInteractionLines" : "Alone"; });

} // namespace
} // namespace voran::whole
