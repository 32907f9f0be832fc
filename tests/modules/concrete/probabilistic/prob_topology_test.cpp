// The mesh topology of PROB's crack-pattern plot file on small meshes built
// by hand (no coordinates needed): inverse connectivity, element outlines,
// boundary links of the base groups and their chains, and the two model
// predicates.
#include "modules/concrete/probabilistic/prob.hpp"

#include "records/modules.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using Link = std::array<int32_t, 4>;

struct Cell {
    std::string type;
    std::vector<int32_t> nodes;
    int32_t group;
};

class ProbTopology : public testing::Sandbox {
  protected:
    FArray<int32_t> knte, kpnte, kpgre0, kpnig, knig, kliais;
    FArray<std::string> ktype;

    void mesh(const std::vector<Cell> &cells, int32_t nnt, int32_t ngrini) {
        int32_t slots = 0;
        for (const Cell &c : cells) slots += static_cast<int32_t>(c.nodes.size());
        const auto nelt = static_cast<int32_t>(cells.size());
        knte = FArray<int32_t>(std::max(slots, 1));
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
        codl.nnt = nnt;
        elem.nelt = nelt;
        grini.ngrini = ngrini;
        kpnig = FArray<int32_t>(nnt + 2);
        knig = FArray<int32_t>(10 * nnt);
    }
    // The link table in order, or with each link's nodes sorted and the
    // links sorted (for the tables whose chaining is not checked).
    std::vector<Link> links(int32_t capacity = 100, bool sorted = false) {
        kliais = FArray<int32_t>(4 * capacity);
        int32_t nl = -1;
        liaiso(knte.view(), kpnte.view(), knig.view(), kpnig.view(), kpgre0.view(), ktype.view(), kliais.view(), nl);
        std::vector<Link> out;
        for (int32_t l = 1; l <= nl; ++l) {
            Link k{kliais(4 * l - 3), kliais(4 * l - 2), kliais(4 * l - 1), kliais(4 * l)};
            if (sorted && k[0] > k[1]) std::swap(k[0], k[1]);
            out.push_back(k);
        }
        if (sorted) std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<int32_t> elements_of(int32_t n) {
        std::vector<int32_t> out;
        for (int32_t p = kpnig(n); p < kpnig(n + 1); ++p) out.push_back(knig(p));
        return out;
    }
};

// Two squares side by side: 1 2 3 below, 4 5 6 above.
const std::vector<Cell> kTwoSquares = {{"MBQ4", {1, 2, 5, 4}, 1}, {"MBQ4", {2, 3, 6, 5}, 2}};

TEST_F(ProbTopology, InverseConnectivityOfAllElementsOrOfOneGroup) {
    mesh({{"MBQ4", {1, 2, 5, 4}, 1}, {"MBQ4", {2, 3, 6, 5}, 2}, {"BB2", {2, 2}, 1}}, 6, 2);
    invrs(knte.view(), kpnte.view(), knig.view(), kpnig.view(), kpgre0.view(), 6, 3, 0);
    EXPECT_EQ(kpnig(1), 1);
    EXPECT_EQ(kpnig(7), 11);
    EXPECT_EQ(elements_of(2), (std::vector<int32_t>{1, 2, 3, 3}));
    EXPECT_EQ(elements_of(5), (std::vector<int32_t>{1, 2}));
    invrs(knte.view(), kpnte.view(), knig.view(), kpnig.view(), kpgre0.view(), 6, 3, 2);
    EXPECT_EQ(elements_of(1), std::vector<int32_t>{});
    EXPECT_EQ(elements_of(4), std::vector<int32_t>{});
    EXPECT_EQ(elements_of(2), std::vector<int32_t>{2});
    EXPECT_EQ(elements_of(6), std::vector<int32_t>{2});
}

TEST_F(ProbTopology, InverseConnectivityStopsBeyondItsArray) {
    // Eight incidences for four places (the driver's 10 x NNT would be
    // reached long before 10 x NELT).
    mesh(kTwoSquares, 6, 2);
    knig = FArray<int32_t>(4);
    EXPECT_EQ(exit_status_of([&] {
                  invrs(knte.view(), kpnte.view(), knig.view(), kpnig.view(), kpgre0.view(), 6, 2, 0);
              }),
              1);
    EXPECT_NE(errors().find("INVERS"), std::string::npos) << errors();
}

TEST_F(ProbTopology, ElementOutlines) {
    struct Case {
        std::string type;
        std::vector<int32_t> nodes, kseg;
    };
    const std::vector<Case> cases = {
        {"BB2", {7, 8}, {1, 2}},
        {"BB3", {7, 8, 9}, {1, 3, 2}},
        {"MBT3", {1, 2, 3}, {1, 2, 3, 1}},
        {"MBT6", {1, 2, 3, 4, 5, 6}, {1, 4, 2, 5, 3, 6, 1}},
        {"MBQ4", {1, 2, 3, 4}, {1, 2, 3, 4, 1}},
        {"MBQF", {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 5, 6, 7, 1}},
        {"MBQ8", {1, 2, 3, 4, 5, 6, 7, 8}, {1, 5, 2, 6, 3, 7, 4, 8, 1}},
        {"MBQ9", {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 5, 2, 6, 3, 7, 4, 8, 1}},
        {"MBQT", {1, 2, 3, 4, 5, 6, 7, 8}, {1, 5, 2, 6, 3, 7, 4, 8, 1}},
        {"MBQT", {1, 2, 3, 4, 5, 0, 0, 0}, {1, 5, 2, 3, 4, 1}},
        {"MBQT", {1, 2, 3, 4, 0, 0, 7, 0}, {1, 2, 3, 7, 4, 1}},
        {"MBQT", {1, 2, 3, 4, 0, 0, 0, 0}, {1, 2, 3, 4, 1}},
        {"FDQ6", {1, 2, 3, 4, 5, 6}, {1, 5, 2, 3, 6, 4, 1}},
        {"FDT3", {1, 2, 3, 4, 5, 6}, {1, 5, 2, 3, 6, 4, 1}},
        {"FBQ4", {1, 2, 3, 4}, {}},
        {"FST3", {1, 2, 3}, {}},
        {"MBH8", {1, 2, 3, 4, 5, 6, 7, 8}, {}},
    };
    for (const Case &c : cases) {
        std::vector<int32_t> nodes = c.nodes;
        std::array<int32_t, 10> seg{};
        int32_t nseg = -1;
        std::string type = c.type;
        type.resize(8, ' ');
        liloc(type, FView<int32_t>(nodes.data(), static_cast<int64_t>(nodes.size())), nseg,
              FView<int32_t>(seg.data(), 10));
        const int32_t expected = c.kseg.empty() ? 0 : static_cast<int32_t>(c.kseg.size()) - 1;
        EXPECT_EQ(nseg, expected) << c.type;
        if (nseg == expected && nseg > 0) {
            EXPECT_EQ(std::vector<int32_t>(seg.begin(), seg.begin() + nseg + 1), c.kseg) << c.type;
        }
    }
}

TEST_F(ProbTopology, TwoGroupsSharingALineChainedIntoTwoRings) {
    mesh(kTwoSquares, 6, 2);
    // Hand-run chaining: the ring of group 1 from its first link, then the
    // ring of group 2; the shared edge 2-5 has kind 1 in both.
    EXPECT_EQ(links(), (std::vector<Link>{{1, 2, 1, 2},
                                          {2, 5, 1, 1},
                                          {5, 4, 1, 2},
                                          {4, 1, 1, 2},
                                          {2, 3, 2, 2},
                                          {3, 6, 2, 2},
                                          {6, 5, 2, 2},
                                          {5, 2, 2, 1}}));
    // A table too small for the eight links stops before writing past it.
    EXPECT_EQ(exit_status_of([&] { links(7); }), 1);
    EXPECT_NE(errors().find("LIAISO : TABLE DES LIAISONS TROP PETITE (7 LIAISONS)"), std::string::npos)
        << errors();
}

TEST_F(ProbTopology, LinkKindsOfTheEdgeCases) {
    struct Case {
        const char *name;
        std::vector<Cell> cells;
        int32_t nnt, ngrini;
        std::vector<Link> expected; // nodes and links sorted
    };
    // Two MBT6 below a row of two FDQ6 (group 2) whose lower face is the
    // triangles' top line 1..5 and whose upper face is 6..10; the short
    // side 3-8 between the interfaces is an inner edge.
    const std::vector<Cell> bordered = {{"MBT6", {1, 3, 11, 2, 12, 13}, 1},
                                        {"MBT6", {3, 5, 14, 4, 15, 16}, 1},
                                        {"FDQ6", {1, 3, 8, 6, 2, 7}, 2},
                                        {"FDQ6", {3, 5, 10, 8, 4, 9}, 2}};
    const std::vector<Case> cases = {
        {"interfaces",
         bordered,
         16,
         2,
         {{1, 2, 1, 1},   {1, 2, 2, 1},   {1, 6, 2, 2},   {1, 13, 1, 2},  {2, 3, 1, 1},  {2, 3, 2, 1},
          {3, 4, 1, 1},   {3, 4, 2, 1},   {3, 12, 1, 2},  {3, 16, 1, 2},  {4, 5, 1, 1},  {4, 5, 2, 1},
          {5, 10, 2, 2},  {5, 15, 1, 2},  {6, 7, 2, 2},   {7, 8, 2, 2},   {8, 9, 2, 2},  {9, 10, 2, 2},
          {11, 12, 1, 2}, {11, 13, 1, 2}, {14, 15, 1, 2}, {14, 16, 1, 2}}},
        {"bar along solid edges",
         {kTwoSquares[0], {"MBQ4", {2, 3, 6, 5}, 1}, {"BB2", {5, 2}, 2}},
         6,
         2,
         {{1, 2, 1, 2}, {1, 4, 1, 2}, {2, 3, 1, 2}, {2, 5, 2, 1}, {3, 6, 1, 2}, {4, 5, 1, 2}, {5, 6, 1, 2}}},
        {"lone bar", {{"BB2", {4, 3}, 1}}, 4, 1, {{3, 4, 1, 1}}},
        // Three groups over edge 1-2: the first two pair off, the third is
        // left on the boundary.
        {"three groups on one edge",
         {{"MBQ4", {1, 2, 3, 4}, 1}, {"MBQ4", {2, 1, 5, 6}, 2}, {"MBQ4", {1, 2, 7, 8}, 3}},
         8,
         3,
         {{1, 2, 1, 1},
          {1, 2, 2, 1},
          {1, 2, 3, 2},
          {1, 4, 1, 2},
          {1, 5, 2, 2},
          {1, 8, 3, 2},
          {2, 3, 1, 2},
          {2, 6, 2, 2},
          {2, 7, 3, 2},
          {3, 4, 1, 2},
          {5, 6, 2, 2},
          {7, 8, 3, 2}}},
    };
    for (const Case &c : cases) {
        mesh(c.cells, c.nnt, c.ngrini);
        EXPECT_EQ(links(100, true), c.expected) << c.name;
    }
}

TEST_F(ProbTopology, ChainsFollowRingsAndTurnAtDeadEnds) {
    struct Case {
        std::vector<Link> in, out;
    };
    const std::vector<Case> cases = {
        // A ring of four scattered links, then a chain of two: the ring in
        // ring order, the next chain after the closing link.
        {{{1, 2, 11, 1}, {3, 4, 12, 1}, {7, 8, 13, 1}, {1, 4, 14, 2}, {2, 3, 15, 1}, {8, 9, 16, 2}},
         {{1, 2, 11, 1}, {2, 3, 15, 1}, {3, 4, 12, 1}, {4, 1, 14, 2}, {7, 8, 13, 1}, {8, 9, 16, 2}}},
        // A dead end turns the chain round once; the second dead end (the
        // count is not reset by the turn) ends it.
        {{{2, 3, 1, 1}, {1, 2, 2, 1}, {5, 6, 3, 2}}, {{3, 2, 1, 1}, {2, 1, 2, 1}, {5, 6, 3, 2}}},
        // A dead end past the first link: the dead-end link, turned, moves
        // to the chain's start and the chain grows beyond its first node.
        {{{2, 3, 1, 1}, {3, 4, 2, 1}, {1, 2, 3, 1}}, {{4, 3, 2, 1}, {3, 2, 1, 1}, {2, 1, 3, 1}}},
    };
    for (const Case &c : cases) {
        std::vector<int32_t> t;
        for (const Link &l : c.in) t.insert(t.end(), l.begin(), l.end());
        forlia(FView<int32_t>(t.data(), static_cast<int64_t>(t.size())), static_cast<int32_t>(c.in.size()));
        std::vector<Link> got;
        for (size_t l = 0; l < c.in.size(); ++l) got.push_back({t[4 * l], t[4 * l + 1], t[4 * l + 2], t[4 * l + 3]});
        EXPECT_EQ(got, c.out);
    }
}

// The chaining read literally: each continuation looked for by scanning
// the rest of the table.
void chain_by_scanning(std::vector<Link> &t) {
    const auto nl = static_cast<int32_t>(t.size());
    auto at = [&](int32_t l) -> Link & { return t[static_cast<size_t>(l - 1)]; };
    int32_t i = 1, istart = 1, nfirst = 0, nrev = 0;
    bool fresh = true;
    while (i < nl) {
        const int32_t b = at(i)[1];
        if (fresh) {
            istart = i;
            nfirst = at(i)[0];
        }
        int32_t k = 0;
        bool forward = false;
        for (int32_t j = i + 1; j <= nl && k == 0; ++j) {
            if (at(j)[0] == b) k = j, forward = true;
            else if (at(j)[1] == b) k = j;
        }
        if (k != 0) {
            Link moved = at(k);
            if (!forward) std::swap(moved[0], moved[1]);
            at(k) = at(i + 1);
            at(i + 1) = moved;
            fresh = at(i + 1)[1] == nfirst;
            i += fresh ? 2 : 1;
        } else if (++nrev == 2) {
            fresh = true;
            nrev = 0;
            i += 1;
        } else {
            Link turned = at(i);
            std::swap(turned[0], turned[1]);
            at(i) = at(istart);
            at(istart) = turned;
            fresh = true;
            i = istart;
        }
    }
}

TEST_F(ProbTopology, ChainsMatchTheScanOfTheWholeTable) {
    // Pseudo-random edges over few nodes: many branches, dead ends and
    // repeated node pairs.
    std::vector<Link> t;
    uint32_t r = 12345;
    auto next = [&](uint32_t m) {
        r = r * 1103515245u + 12345u;
        return static_cast<int32_t>((r >> 16) % m);
    };
    for (int32_t l = 1; l <= 300; ++l) {
        const int32_t a = 1 + next(80), b = 1 + next(80);
        t.push_back({std::min(a, b), std::max(a, b), l, 1 + next(2)});
    }
    std::vector<Link> expected = t;
    chain_by_scanning(expected);
    std::vector<int32_t> flat;
    for (const Link &l : t) flat.insert(flat.end(), l.begin(), l.end());
    forlia(FView<int32_t>(flat.data(), static_cast<int64_t>(flat.size())), 300);
    std::vector<Link> got;
    for (size_t l = 0; l < t.size(); ++l)
        got.push_back({flat[4 * l], flat[4 * l + 1], flat[4 * l + 2], flat[4 * l + 3]});
    EXPECT_EQ(got, expected);
}

TEST_F(ProbTopology, PropertyCopyAndModelPredicates) {
    std::vector<double> vs = {1.5, 2.5, 3.5}, vd(3, 0.0);
    std::vector<int32_t> ks = {7, 8}, kd(2, 0);
    preprb(FView<double>(vs.data(), 3), FView<int32_t>(ks.data(), 2), FView<double>(vd.data(), 3),
           FView<int32_t>(kd.data(), 2), 2, 1);
    EXPECT_EQ(vd, (std::vector<double>{1.5, 2.5, 0.0}));
    EXPECT_EQ(kd, (std::vector<int32_t>{7, 0}));

    elem.ngrpe = 2;
    elem.ncg = 3;
    for (const auto &[m2, ipl] : std::vector<std::pair<int32_t, int32_t>>{{9, 0}, {10, 1}, {107, 1}, {108, 0}}) {
        std::vector<int32_t> kprop = {1, 0, 0, m2, 0, 0};
        int32_t got = -1;
        preprp(FView<int32_t>(kprop.data(), 6), got);
        EXPECT_EQ(got, ipl) << m2;
    }

    for (const auto &[type, imil] : std::vector<std::pair<std::string, int32_t>>{
             {"MBT3    ", 0}, {"MBT6    ", 1}, {"BB3     ", 1}, {"MVH20   ", 1}, {"MBQ4    ", 0}, {"MBQ8X   ", 0}}) {
        FArray<std::string> kt(2);
        kt(1) = "MBQ4    ";
        kt(2) = type;
        int32_t got = -1;
        inmilx(kt.view(), 2, got);
        EXPECT_EQ(got, imil) << type;
        inmilx(kt.view(), 1, got);
        EXPECT_EQ(got, 0) << type;
    }
}

} // namespace
} // namespace voran
