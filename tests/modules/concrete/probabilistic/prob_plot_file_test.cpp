// PROB's crack-pattern plot file on meshes built by hand: the flags of the
// interface points' states, the base flags of coincident and boundary
// nodes, and the records of two increments byte for byte.
#include "modules/concrete/probabilistic/prob.hpp"

#include "kernel/fortio/units.hpp"
#include "records/kernel.hpp"
#include "records/modules.hpp"
#include "tests/modules/framed_records.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

struct Cell {
    std::string type;
    std::vector<int32_t> nodes;
    int32_t group;
};

class ProbPlotFile : public testing::Sandbox {
  protected:
    FArray<int32_t> knte, kpnte, kpgre0, kpnig, knig, ktrav1, ktrac;
    FArray<std::string> ktype;
    FArray<double> vcorg;

    void mesh(const std::vector<Cell> &cells, const std::vector<std::pair<double, double>> &xy,
              const std::vector<int32_t> &kinds) {
        int32_t slots = 0;
        for (const Cell &c : cells) slots += static_cast<int32_t>(c.nodes.size());
        const auto nelt = static_cast<int32_t>(cells.size()), nnt = static_cast<int32_t>(xy.size());
        knte = FArray<int32_t>(slots);
        kpnte = FArray<int32_t>(nelt + 1);
        kpgre0 = FArray<int32_t>(nelt);
        ktype = FArray<std::string>(nelt);
        int32_t s = 1;
        for (int32_t e = 1; e <= nelt; ++e) {
            const Cell &c = cells[static_cast<size_t>(e - 1)];
            kpnte(e) = s;
            for (int32_t n : c.nodes) knte(s++) = n;
            kpgre0(e) = c.group;
            ktype(e) = c.type;
            ktype(e).resize(8, ' ');
        }
        kpnte(nelt + 1) = s;
        vcorg = FArray<double>(2 * nnt);
        for (int32_t n = 1; n <= nnt; ++n) {
            vcorg(2 * n - 1) = xy[static_cast<size_t>(n - 1)].first;
            vcorg(2 * n) = xy[static_cast<size_t>(n - 1)].second;
        }
        codl.nnt = nnt;
        elem.nelt = nelt;
        grini.ngrini = static_cast<int32_t>(kinds.size());
        ktrac = FArray<int32_t>(static_cast<int64_t>(kinds.size()));
        for (size_t g = 0; g < kinds.size(); ++g) ktrac(static_cast<int64_t>(g) + 1) = kinds[g];
        tact2.word(1) = 3;
        kpnig = FArray<int32_t>(nnt + 2);
        knig = FArray<int32_t>(10 * nnt);
        ktrav1 = FArray<int32_t>(3 * std::max(nnt, nelt));
        ktrav1.fill(0);
        invrs(knte.view(), kpnte.view(), knig.view(), kpnig.view(), kpgre0.view(), nnt, nelt, 0);
    }
    int32_t row(int32_t r, int32_t j) { return ktrav1(r + 3 * (j - 1)); }
};

TEST_F(ProbPlotFile, IncrementFlagsOfTheInterfacePoints) {
    // One FDQ6 on nodes 1..6 in an interface group; row 2 set by hand.
    struct Case {
        std::vector<int32_t> states, row2, row3;
    };
    const std::vector<Case> cases = {
        {{1, 0, 1}, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}},  // open middle: all six
        {{1, 3, 1}, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}},  // sliding middle
        {{0, 2, 0}, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0}},  // re-closed middle, open ends
        {{1, 1, 1}, {0, 0, 0, 0, 1, 1}, {1, 1, 1, 1, 0, 0}},  // middle in contact clears 5, 6
        {{0, -1, 1}, {0, 0, 0, 0, 0, 1}, {1, 0, 0, 1, 0, 0}}, // one flagged corner per face
        {{-1, 1, -2}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
    };
    mesh({{"FDQ6", {1, 2, 3, 4, 5, 6}, 1}},
         {{0, 0}, {2, 0}, {2, 0}, {0, 0}, {1, 0}, {1, 0}}, {2});
    ktrav1(1) = 2; // row 1: the group's kind, as the base flags leave it
    for (const Case &c : cases) {
        for (int32_t n = 1; n <= 6; ++n) ktrav1(3 * n - 1) = c.row2[static_cast<size_t>(n - 1)];
        std::vector<int32_t> states = c.states;
        trprb2(ktype.view(), knte.view(), kpnte.view(), knig.view(), kpnig.view(), ktrav1.view(),
               FView<int32_t>(states.data(), 3), kpgre0.view());
        std::vector<int32_t> got;
        for (int32_t n = 1; n <= 6; ++n) got.push_back(row(3, n));
        EXPECT_EQ(got, c.row3) << c.states[0] << " " << c.states[1] << " " << c.states[2];
    }
}

TEST_F(ProbPlotFile, CoincidenceCountStopsAtTwo) {
    mesh({{"BB2", {1, 4}, 1}}, {{0, 0}, {0, 0}, {0, 5e-7}, {1, 0}, {1, 2e-6}}, {0});
    for (const auto &[n, expected] : std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {3, 2}, {4, 0}, {5, 0}}) {
        int32_t ncoinc = -1;
        tstneu(n, static_cast<float>(vcorg(2 * n - 1)), static_cast<float>(vcorg(2 * n)), 5, vcorg.view(), ncoinc,
               1e-6f);
        EXPECT_EQ(ncoinc, expected) << n;
    }
}

TEST_F(ProbPlotFile, BaseFlagsOfMidSideNodesAndLinks) {
    // An MBQ8 and an MBQ4 of a probabilistic group; corner 1 of the MBQ8
    // shares its place with the loose nodes 9 and 10.  Links by hand: an
    // outer one of the group on 9-10, a shared one on 3-6 (node 6 is the
    // MBQ8's 6th node), a shared one on 2-4 seen from the interface group.
    mesh({{"MBQ8", {1, 2, 3, 4, 5, 6, 7, 8}, 1}, {"MBQ4", {11, 12, 13, 14}, 1}},
         {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {0, 1}, {0, 0}, {0, 0}, {5, 0}, {6, 0}, {6, 1}, {5, 1}},
         {1, 2});
    std::vector<int32_t> links = {9, 10, 1, 2, 3, 6, 1, 1, 2, 4, 2, 1};
    trprb1(ktype.view(), knte.view(), kpnte.view(), knig.view(), kpnig.view(), kpgre0.view(), ktrav1.view(),
           FView<int32_t>(links.data(), 12), 3, ktrac.view(), vcorg.view(), 1e-6f);
    EXPECT_EQ(row(1, 1), 1);
    EXPECT_EQ(row(1, 2), 2);
    EXPECT_EQ(row(1, 3), 0);
    std::vector<int32_t> got;
    for (int32_t n = 1; n <= 14; ++n) got.push_back(row(2, n));
    // Node 1 (three at one place) 0, the middles 5 and 8 of its sides
    // cleared, 6 cleared by its shared link, 9 and 10 flagged by theirs.
    EXPECT_EQ(got, (std::vector<int32_t>{0, 1, 1, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1}));
}

std::vector<unsigned char> be(const std::vector<int32_t> &v) {
    std::vector<unsigned char> out;
    for (int32_t x : v)
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>((static_cast<uint32_t>(x) >> s) & 0xff));
    return out;
}

TEST_F(ProbPlotFile, TwoIncrementsOfRecordsUnderTheWholeName) {
    // Two triangles of a probabilistic group below and above an FDQ6 whose
    // faces 1-2-3 and 4-5-6 are doubled nodes; an ordinary triangle on node
    // 3; node 11 is a third node at the place of 1 and 4, in no element.
    mesh({{"MBT3", {3, 1, 7}, 1}, {"MBT3", {4, 6, 8}, 1}, {"FDQ6", {1, 3, 6, 4, 2, 5}, 2}, {"MBT3", {3, 9, 10}, 3}},
         {{0, 0}, {1, 0}, {2, 0}, {0, 0}, {1, 0}, {2, 0}, {1, -1}, {1, 1}, {3, 0}, {3, -1}, {0, 0}}, {1, 2, 0});
    etumo.set_study("a_rather_long_study_name");
    etumo.set_model("and_a_long_model");
    FArray<int32_t> ktacx(3);
    for (int32_t incr = 1; incr <= 2; ++incr) {
        ktacx.fill(incr == 1 ? 1 : 0);
        prepeg(vcorg.view(), knte.view(), kpnte.view(), ktype.view(), ktacx.view(), kpgre0.view(), knig.view(),
               kpnig.view(), ktrav1.view(), ktrac.view(), incr);
    }
    EXPECT_EQ(prob_m::fprob, "a_rather_long_study_name_and_a_long_model.prob");
    prob_m::release_all();
    EXPECT_FALSE(io_is_open(98));
    // Rows 1 (group kinds), 2 (all but the triple node 11) and 3: at the
    // first increment the middle point in contact clears nodes 2 and 5, at
    // the second every point is open.
    const std::vector<int32_t> row1 = {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, row2 = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
                               first = {1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 0}, second = row2;
    auto columns = [&](const std::vector<int32_t> &r3) {
        std::vector<int32_t> v;
        for (size_t j = 0; j < 11; ++j) v.insert(v.end(), {row1[j], row2[j], r3[j]});
        return be(v);
    };
    const std::string expected = testing::framed({be({1, 11}), columns(first), be({2, 11}), columns(second)});
    std::ifstream in("a_rather_long_study_name_and_a_long_model.prob", std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), expected);
}

} // namespace
} // namespace voran
