// Element edges, boundary links and chains on meshes whose links and chains
// are known by hand: a single T6, two T6 sharing a side in one group and in
// two, the irregular kinds, the capacity stop, and the chain ordering of
// reversed lines and closed loops.
#include "modules/fracture/fracture.hpp"

#include "records/model.hpp"
#include "tests/modules/fracture/fracture_mesh.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::FractureArrays;
using testing::FractureMesh;
using Link = std::array<int32_t, 5>;

// Holds the link and node tables as members, so a test can call links and then hand the same
// tables to calbor. A Link row is the two end nodes of a side, its mid node, a group value and the
// kind: 2 for a side one element holds, 0 for a side shared within a group, 1 for a side between
// two groups, 3 and 4 for the irregular cases below.
class CrackChains : public testing::Sandbox {
  protected:
    std::vector<Link> links(FractureArrays &a, int32_t first, int32_t last, int32_t capacity = 50) {
        // The capacity is set in borli as well as in the size of kliai. The two must agree, as
        // cliais is handed no capacity argument.
        borli.value = capacity;
        kliai.allocate(5 * capacity);
        kni.allocate(100);
        kpni.allocate(codl.nnt + 1);
        // Starts at -1 so that a count left unset gives an empty list and fails the comparison
        // instead of passing by chance.
        int32_t nl = -1;
        // cliais takes the last group before the first, the reverse of the parameters of links.
        cliais(a.knte.view(), a.kpnte.view(), a.ktype.view(), a.kpgre.view(), kni.view(), kpni.view(), kliai.view(),
               codl.nnt, elem.nelt, nl, last, first);
        std::vector<Link> out;
        // Rows are packed five to a link from index 1, so the second link (r = 1) is kliai(6) to
        // kliai(10).
        for (int32_t r = 0; r < nl; ++r)
            out.push_back({kliai(5 * r + 1), kliai(5 * r + 2), kliai(5 * r + 3), kliai(5 * r + 4), kliai(5 * r + 5)});
        return out;
    }
    FArray<int32_t> kliai, kni, kpni;
};

// Corners 1 (0,0), 2 (1,0), 3 (0,1), 4 (1,1); mid-side nodes follow.
FractureMesh two_triangles(int32_t second_group) {
    FractureMesh m;
    const int32_t a = m.node(0, 0), b = m.node(1, 0), c = m.node(0, 1), d = m.node(1, 1);
    m.t6("MBT6", a, b, c, 1);
    // The second triangle runs b, d, c, so it meets the shared side as 3 -> 2 where the first
    // meets it as 2 -> 3. The expected links keep that direction.
    m.t6("MBT6", b, d, c, second_group);
    return m;
}

TEST_F(CrackChains, EdgeTablesOfTheShapes) {
    struct Case {
        const char *type;
        int32_t nedge;
        std::vector<int32_t> table;
    };
    // Each triple is first end, second end, mid node, in local numbers. The ninth node of MBQ9 is
    // on no edge, and the shapes without mid-side nodes give no edge at all.
    const Case cases[] = {{"RBT6", 3, {1, 2, 4, 2, 3, 5, 3, 1, 6}},
                          {"MBQ8", 4, {1, 2, 5, 2, 3, 6, 3, 4, 7, 4, 1, 8}},
                          {"MBQ9", 4, {1, 2, 5, 2, 3, 6, 3, 4, 7, 4, 1, 8}},
                          {"MBT3", 0, {}},
                          {"MBQ4", 0, {}}};
    for (const Case &k : cases) {
        FArray2<int32_t> edges(3, 4);
        int32_t nedge = -1;
        liloca(k.type, nedge, edges);
        EXPECT_EQ(nedge, k.nedge) << k.type;
        for (int32_t e = 1; e <= nedge; ++e)
            for (int32_t j = 1; j <= 3; ++j) EXPECT_EQ(edges(j, e), k.table[static_cast<size_t>(3 * (e - 1) + j - 1)]);
    }
}

TEST_F(CrackChains, OneMarkedTriangleIsOneClosedChain) {
    FractureMesh m;
    const int32_t n1 = m.node(0, 0), n2 = m.node(1, 0), n3 = m.node(0, 1);
    m.t6("RBT6", n1, n2, n3, -1);
    FractureArrays a(m);
    EXPECT_EQ(links(a, -1, -1), (std::vector<Link>{{1, 2, 4, 1, 2}, {2, 3, 5, 1, 2}, {3, 1, 6, 1, 2}}));
    int32_t npair = 0;
    // calbor works on the tables links has just filled, and overwrites kliai: the rows of five
    // become packed pairs of end nodes, so the links must be compared before this call.
    calbor(a.knte.view(), a.kpnte.view(), a.ktype.view(), a.kpgre.view(), kni.view(), kpni.view(), kliai.view(), -1,
           npair);
    ASSERT_EQ(npair, 3);
    EXPECT_EQ(std::vector<int32_t>(kliai.data(), kliai.data() + 6), (std::vector<int32_t>{1, 2, 2, 3, 3, 1}));
}

TEST_F(CrackChains, ASharedSideIsInteriorInOneGroupAndBetweenGroupsInTwo) {
    {
        FractureMesh m = two_triangles(1);
        FractureArrays a(m);
        // Mid-side nodes: 5 (1-2), 6 (2-3), 7 (3-1), 8 (2-4), 9 (4-3).
        EXPECT_EQ(links(a, 1, 1), (std::vector<Link>{{1, 2, 5, 1, 2}, {2, 3, 6, 1, 0}, {3, 1, 7, 1, 2},
                                                     {2, 4, 8, 1, 2}, {4, 3, 9, 1, 2}}));
    }
    {
        FractureMesh m = two_triangles(2);
        FractureArrays a(m);
        // Across two groups the shared side is recorded twice, once per group and in opposite
        // directions, which makes six rows against five in a single group.
        EXPECT_EQ(links(a, 1, 2), (std::vector<Link>{{1, 2, 5, 1, 2}, {2, 3, 6, 1, 1}, {3, 1, 7, 1, 2},
                                                     {2, 4, 8, 2, 2}, {4, 3, 9, 2, 2}, {3, 2, 6, 2, 1}}));
        // Only the group range asked for is recorded.
        EXPECT_EQ(links(a, 2, 2).size(), 3u);
        EXPECT_TRUE(links(a, 3, 2).empty());
    }
}

TEST_F(CrackChains, IrregularSidesGetKindsThreeAndFour) {
    // Kind 3: the second triangle holds both ends of side 2-3 but its own
    // mid node.  Kind 4: a third element holds the mid node of side 1-2 and
    // node 1 only.
    FractureMesh m;
    const int32_t n1 = m.node(0, 0), n2 = m.node(1, 0), n3 = m.node(0, 1), n4 = m.node(1, 1), n5 = m.node(0.5, 0),
                  n6 = m.node(0.5, 0.5), n7 = m.node(0, 0.5), n8 = m.node(0.5, 0.55), n9 = m.node(1, 0.5),
                  n10 = m.node(0.5, 1), n11 = m.node(0.5, -1);
    m.add("MBT6", {n1, n2, n3, n5, n6, n7}, 1);
    m.add("MBT6", {n2, n4, n3, n9, n10, n8}, 1);
    m.add("MBT6", {n11, n5, n1, m.node(0.5, -0.5), m.node(0.25, 0), m.node(0.25, -0.5)}, 1);
    FractureArrays a(m);
    // Rows follow the elements and their sides, so the first triangle gives l[0] to l[2] and the
    // second l[3] to l[5]. The third element adds its own after them, hence only a lower bound on
    // the size.
    const std::vector<Link> l = links(a, 1, 1);
    ASSERT_GE(l.size(), 6u);
    EXPECT_EQ(l[0], (Link{1, 2, 5, 1, 4}));
    EXPECT_EQ(l[1], (Link{2, 3, 6, 1, 3}));
    EXPECT_EQ(l[2], (Link{3, 1, 7, 1, 2}));
    EXPECT_EQ(l[5], (Link{3, 2, 8, 1, 3})); // recorded by both elements
}

TEST_F(CrackChains, AFullLinkTableStops) {
    FractureMesh m;
    const int32_t n1 = m.node(0, 0), n2 = m.node(1, 0), n3 = m.node(0, 1);
    m.t6("RBT6", n1, n2, n3, -1);
    FractureArrays a(m);
    // The triangle has three links and the table room for two, so the stop has to come at the
    // third.
    EXPECT_EQ(testing::exit_status_of([&] { links(a, -1, -1, 2); }), 1);
    EXPECT_EQ(errors(), "STOP NLIAIM TROP PETIT DANS BLMECR\n");
}

TEST_F(CrackChains, PairsAreOrderedIntoChains) {
    struct Case {
        const char *what;
        std::vector<int32_t> in, out;
    };
    const Case cases[] = {
        {"an open line given backwards", {3, 4, 2, 3, 1, 2}, {4, 3, 3, 2, 2, 1}},
        {"an open line of reversed pairs", {2, 1, 3, 2, 4, 3}, {1, 2, 2, 3, 3, 4}},
        {"a closed loop, then a new chain", {1, 2, 3, 1, 2, 3, 5, 6, 4, 5}, {1, 2, 2, 3, 3, 1, 6, 5, 5, 4}},
        {"a chain in order", {1, 2, 2, 3, 3, 4}, {1, 2, 2, 3, 3, 4}},
        {"one pair", {7, 8}, {7, 8}},
    };
    for (const Case &k : cases) {
        std::vector<int32_t> pairs = k.in;
        // orliai reorders in place through the view and takes the number of pairs, not of values.
        // The first pair stays first but may be flipped: in 3-4, 2-3, 1-2 the next pair touches
        // node 3, so 3-4 becomes 4-3, followed by 3-2 and 2-1.
        orliai(FView<int32_t>(pairs.data(), static_cast<int64_t>(pairs.size())), static_cast<int32_t>(pairs.size() / 2));
        EXPECT_EQ(pairs, k.out) << k.what;
    }
}

} // namespace
} // namespace voran
