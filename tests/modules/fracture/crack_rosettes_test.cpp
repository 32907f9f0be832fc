// Rosette groups and outer lip nodes of a rosette inside its ring of
// transition triangles, their stops, the selection of transition triangles
// in the box about the rosettes and the kept part of their boundary, and
// the extraction of listed elements as a compact mesh.
#include "modules/fracture/fracture.hpp"
#include "modules/fracture/mecr.hpp"

#include "records/model.hpp"
#include "tests/modules/fracture/fracture_mesh.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using testing::FractureArrays;
using testing::FractureMesh;

// The words of nstat are laid out in columns of eleven, one word per crack i in column k. For
// crack 1, columns 2 to 7 are words 12, 23, 34, 45, 56 and 67.
int32_t group_of(int32_t i, int32_t k) { return nstat.word(11 * (k - 1) + i); }

// A rosette of radius 1 and opening 0.1 at the origin (its nodes 1 to 79
// are nodes 1 to 79 of the mesh), in groups 1 to 4 (or 1, 1, 3, 4), inside
// a ring of MBT6 of group 5.
class Rosettes : public testing::Sandbox {
  protected:
    // The rosette goes in first so that its nodes are numbered from 1, then the ring around it.
    // The mesh must be complete before the arrays are made from it, because the work arrays below
    // are sized from the node and element counts of that mesh.
    void build(std::array<int32_t, 4> groups, bool ring = true) {
        ro = testing::add_rosette(m, 0.0, 0.0, 0.0, 1.0, 0.1, groups);
        if (ring) outer = testing::add_ring(m, ro, 1.0, 0.1, 5);
        a = std::make_unique<FractureArrays>(m);
        // kliai has five places for each unit of borli.value, here 5 x 400; raise the two
        // together.
        borli.value = 400;
        for (auto *x : {&kliai, &kni}) x->allocate(2000);
        kpni.allocate(codl.nnt + 1);
        marks.allocate(elem.nelt);
        d.allocate(40);
        fonfis.nfon = 1;
        fonfis.nofon(1) = 10;
    }
    void extract() {
        extmot(a->kpnte.view(), a->knte.view(), a->ktype.view(), a->kpgre.view(), kpni.view(), kni.view(),
               kliai.view(), marks.view(), 1, d.view());
    }
    // Unlike extract(), this takes no outline array d. The group numbers must already stand in
    // nstat, either from extract() or set by hand.
    void again() {
        extnoe(a->kpnte.view(), a->knte.view(), a->ktype.view(), a->kpgre.view(), kpni.view(), kni.view(),
               kliai.view(), marks.view(), 1);
    }
    FractureMesh m;
    testing::Rosette ro;
    std::array<int32_t, 9> outer{};
    std::unique_ptr<FractureArrays> a;
    FArray<int32_t> kliai, kni, kpni, marks, d;
};

TEST_F(Rosettes, GroupsChainAndOuterLipNodes) {
    build({1, 2, 3, 4});
    extract();
    for (int32_t k = 2; k <= 7; ++k) EXPECT_EQ(group_of(1, k), std::vector<int32_t>({1, 2, 3, 4, 5, 5})[k - 2]);
    // The outline starts at the tip, node 10. Its 4th entry is the right outer lip node 6 and its
    // 12th the left one 5, the two values expected in capf below.
    const std::vector<int32_t> chain = {10, 11, 20, 6, 1, 7, 2, 8, 3, 9, 4, 5, 28, 19};
    for (int32_t k = 1; k <= 14; ++k) EXPECT_EQ(d(k), chain[static_cast<std::size_t>(k - 1)]) << k;
    EXPECT_EQ(capf.node(12), 6); // NOLD, right
    EXPECT_EQ(capf.node(1), 5);  // NOLG, left
    // Both nodes are cleared so that the second check can pass only if extnoe finds them itself,
    // from the groups extmot left in nstat.
    capf.node(12) = capf.node(1) = 0;
    again();
    EXPECT_EQ(capf.node(12), 6);
    EXPECT_EQ(capf.node(1), 5);
}

TEST_F(Rosettes, EightTipElementsOfOneGroup) {
    // With one group for both halves of the tip elements, the first two group words are both 1,
    // and the outer lip nodes must come out as they do with four groups.
    build({1, 1, 3, 4});
    extract();
    EXPECT_EQ(group_of(1, 2), 1);
    EXPECT_EQ(group_of(1, 3), 1);
    EXPECT_EQ(capf.node(12), 6);
    EXPECT_EQ(capf.node(1), 5);
}

TEST_F(Rosettes, StopsOfTheGroupsAndOfATipOffTheChain) {
    // Without a ring there is no group beyond the lips to find. Node 79 belongs to the rosette but
    // is not on its outline, and node 80 is the first node after the rosette's 79.
    struct Case {
        bool ring, groups_known;
        int32_t tip;
        const char *text;
    } cases[] = {
        {false, false, 10, "  NGT NUL S.P. EXTMOT"},
        {true, false, 79, "  POINTE DE LA FISSURE 1 HORS DU BORD DE SA ROSETTE S.P. EXTMOT"},
        {true, true, 80, "  POINTE DE LA FISSURE 1 HORS DU BORD DE SA ROSETTE S.P. EXTNOE"},
    };
    for (const Case &c : cases) {
        // A fresh mesh for each case keeps the rosette's nodes at 1 to 79; a second rosette added
        // to the old mesh would be numbered after the first.
        m = FractureMesh();
        build({1, 2, 3, 4}, c.ring);
        // Known groups are written as 1 to 6 in columns 2 to 7. Otherwise the zeros wipe what an
        // earlier case left, so that extmot has to find the groups itself.
        for (int32_t k = 2; k <= 7; ++k) nstat.word(11 * (k - 1) + 1) = c.groups_known ? k - 1 : 0;
        // build() sets the tip to node 10, so the tip of the case has to be written after it.
        fonfis.nofon(1) = c.tip;
        const int status = exit_status_of([&] { c.groups_known ? again() : extract(); });
        EXPECT_EQ(status, 1) << c.text;
        EXPECT_NE(errors().find(c.text), std::string::npos) << c.text << "\n" << errors();
    }
}

TEST_F(Rosettes, TheContourRunsFromAfterTheRightToBeforeTheLeftOuterLipNode) {
    build({1, 2, 3, 4});
    extract();
    // Together with the margin factor 1e35 passed to casele, this widens the box far beyond the
    // mesh, so that position excludes no ring triangle and the group alone decides.
    epsi.word(1) = 1.0;
    FArray<int32_t> list1(elem.nelt), list2(elem.nelt);
    int32_t nsel = 0, ncont = 0;
    casele(a->vcorg.view(), a->kpnte.view(), a->knte.view(), a->kpgre.view(), a->ktype.view(), kliai.view(),
           kpni.view(), kni.view(), list2.view(), list1.view(), nsel, ncont, 1, 1e35);
    ASSERT_EQ(nsel, 16);
    // The ring was added after the rosette's 24 elements, so its 16 triangles are elements 25 to
    // 40.
    for (int32_t k = 1; k <= 16; ++k) EXPECT_EQ(list1(k), 24 + k);
    ASSERT_EQ(ncont, 9);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_EQ(list2(k), outer[static_cast<std::size_t>(k - 1)]) << k;
}

TEST_F(Rosettes, TheBoxSelectsCornersOnItsEdge) {
    // The old rosette's points span [0, 0.5]^2, the new one's [0.5, 1]^2:
    // the box is the unit square widened by 0.1 x FMARG; a corner outside it
    // by a product of lengths of at most 1e-6 times the square of the tip's
    // size (here 1) is in it.
    for (int32_t p = 1; p <= 9; ++p)
        for (int32_t c = 1; c <= 2; ++c) {
            // Point 1 of the old rosette is at 0 and point 9 of the new one at 1, the others at
            // 0.5, so each rosette sets one end of the box. The new points are stored from word 56
            // by crack, coordinate and point: p = 9, c = 2 is word 56 + 11 + 176 = 243.
            capf.point(1, p, c) = p == 1 ? 0.0 : 0.5;
            cnpf.real(55 + 1 + 11 * (c - 1) + 22 * (p - 1)) = p == 9 ? 1.0 : 0.5;
        }
    epsi.word(1) = 0.1;
    fonfis.hfon(1) = 1.0;
    // Words 56 and 67 are columns 6 and 7 of crack 1, the groups on its two outer lips. Triangles
    // of either group may be selected.
    nstat.word(56) = 5;
    nstat.word(67) = 6;
    FractureMesh box;
    const double corners[5] = {0.5, 1.0, 1.0 + 5e-7, 1.001, 0.5};
    const int32_t groups[5] = {5, 6, 5, 6, 9};
    for (int32_t k = 0; k < 5; ++k) {
        const int32_t n = box.node(corners[k], 0.5);
        // The other two corners lie at x = 3, outside the unit square, so with no margin the first
        // corner alone decides. Triangles 1 to 3 are taken and 1.001 is too far out; the huge
        // margin adds triangle 4. Triangle 5, of group 9, stays out both times.
        box.t6("MBT6", n, box.node(3.0, 0.5), box.node(3.0, 2.0), groups[k]);
    }
    FractureArrays b(box);
    borli.value = 100;
    FArray<int32_t> kl(500), kn(200), kp(codl.nnt + 1), list1(5), list2(20);
    for (const auto &[fmarg, expected] : {std::pair{0.0, 3}, std::pair{1e35, 4}}) {
        int32_t nsel = 0, ncont = 0;
        casele(b.vcorg.view(), b.kpnte.view(), b.knte.view(), b.kpgre.view(), b.ktype.view(), kl.view(), kp.view(),
               kn.view(), list2.view(), list1.view(), nsel, ncont, 1, fmarg);
        ASSERT_EQ(nsel, expected) << fmarg;
        for (int32_t k = 1; k <= nsel; ++k) EXPECT_EQ(list1(k), k);
        EXPECT_LE(ncont, 3 * nsel);
    }
}

TEST_F(Rosettes, ListedElementsBecomeACompactMesh) {
    FractureMesh s;
    for (int32_t k = 0; k < 6; ++k) s.node(k, 10.0 * k);
    s.elements.push_back({"MBT3    ", {1, 2, 3}, 2});
    s.elements.push_back({"MBT3    ", {2, 4, 3}, 2});
    s.elements.push_back({"MBQ4    ", {6, 5, 3, 2}, 1});
    FractureArrays in(s);
    FArray<double> xy(12);
    FArray<int32_t> kp(4), kn(8), kg(3), list(2), old_of_new(6), new_of_old(6);
    FArray<std::string> kt(3);
    // The list order is the new element order: old element 3 becomes element 1 and old element 1
    // becomes element 2.
    list(1) = 3;
    list(2) = 1;
    int32_t nn = 0, ne = 0, ng = 0;
    msjtab(in.vcorg.view(), in.kpnte.view(), in.knte.view(), in.kpgre.view(), in.ktype.view(), xy.view(), kp.view(),
           kn.view(), kg.view(), kt.view(), list.view(), old_of_new.view(), new_of_old.view(), 6, 3, nn, ne, ng, 2,
           2);
    EXPECT_EQ(nn, 5);
    EXPECT_EQ(ne, 2);
    EXPECT_EQ(ng, 2);
    // New nodes follow rising old numbers, not the order in which the elements meet them. Old node
    // 4 is used by neither element and drops out, so old 5 and 6 become 4 and 5, and the
    // quadrilateral 6, 5, 3, 2 reads 5, 4, 3, 2.
    const int32_t olds[5] = {1, 2, 3, 5, 6}, nodes[7] = {5, 4, 3, 2, 1, 2, 3};
    for (int32_t k = 1; k <= 5; ++k) {
        EXPECT_EQ(old_of_new(k), olds[k - 1]);
        EXPECT_EQ(xy(2 * k), 10.0 * (olds[k - 1] - 1));
    }
    for (int32_t k = 1; k <= 7; ++k) EXPECT_EQ(kn(k), nodes[k - 1]);
    EXPECT_EQ(kp(2), 5);
    EXPECT_EQ(kp(3), 8);
    EXPECT_EQ(kg(1), 1);
    EXPECT_EQ(kg(2), 2);
    EXPECT_EQ(kt(1), "MBQ4    ");

    // Group numbers above the element count are not counted.
    FArray<int32_t> groups(4), work(4);
    // Four elements allow group numbers 1 to 4: 5 is passed over and the repeated 2 counts once,
    // which leaves two groups.
    const int32_t g[4] = {1, 5, 2, 2};
    for (int32_t k = 1; k <= 4; ++k) groups(k) = g[k - 1];
    int32_t count = 0;
    calngr(groups.view(), work.view(), 4, count);
    EXPECT_EQ(count, 2);
}

} // namespace
} // namespace voran
