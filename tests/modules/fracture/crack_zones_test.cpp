// Crack zones: the pattern record of a crack from an outline set by hand
// (direction, length, opening and their stops), the element states and the
// kept list, the contour beyond a pattern, the reference nodes, and the
// preparation itself on a cracked plate.
#include "modules/fracture/fracture.hpp"

#include "records/model.hpp"
#include "tests/modules/fracture/fracture_mesh.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using testing::FractureArrays;
using testing::CrackedPlate;
using testing::FractureMesh;

class CrackZones : public testing::Sandbox {};

// Nodes: 1 the tip at the origin, 2 to 13 the outline points; d(k) = k for
// k = 1..13, so P_p is node 13 - p.  P5 = node 8 lies at `ahead`; P1 (node
// 12) and P9 (node 4) at (-1, +-w/2).
std::vector<double> outline_points(double ahead_x, double ahead_y, double w) {
    // The filler points differ in x from node to node, so that a point taken from the wrong node
    // shows: P6 is node 7 and must give x = 0.7.
    std::vector<double> xy(26, 0.0);
    for (int32_t n = 2; n <= 13; ++n) {
        xy[2 * (n - 1)] = 0.1 * n;
        xy[2 * (n - 1) + 1] = 0.3;
    }
    // Node n has its x at index 2(n - 1) of this zero-based vector: 14 for node 8, 22 for node 12
    // and 6 for node 4.
    xy[2 * 7] = ahead_x, xy[2 * 7 + 1] = ahead_y;
    xy[2 * 11] = -1.0, xy[2 * 11 + 1] = w / 2;
    xy[2 * 3] = -1.0, xy[2 * 3 + 1] = -w / 2;
    return xy;
}

// The tip is node 1 and the element size 0.5 for whichever crack number is given, so that a test
// can check that results land in the places of crack i.
void pattern_of(int32_t i, std::vector<double> &xy) {
    std::vector<int32_t> d(13);
    for (int32_t k = 1; k <= 13; ++k) d[static_cast<std::size_t>(k - 1)] = k;
    fonfis.nfon = i;
    fonfis.nofon(i) = 1;
    fonfis.hfon(i) = 0.5;
    pattern_state(i, FView<int32_t>(d.data(), 13), FView<double>(xy.data(), static_cast<int64_t>(xy.size())));
}

TEST_F(CrackZones, PatternDirectionLengthAndOpening) {
    struct Case {
        double x, y, angle;
    };
    // The direction runs from the tip to P5, in degrees with a sign: P5 straight below the tip
    // gives -90, not 270. The length is the distance between the same two points, and the opening
    // is the gap between P1 and P9, 0.2 in each case.
    for (const Case &k : {Case{-2, 0, 180.0}, Case{2, 0, 0.0}, Case{0, -2, -90.0}, Case{1, 1, 45.0}}) {
        std::vector<double> xy = outline_points(k.x, k.y, 0.2);
        pattern_of(2, xy);
        EXPECT_NEAR(capf.angle(2), k.angle, 1e-12) << k.x << " " << k.y;
        EXPECT_NEAR(capf.length(2), std::hypot(k.x, k.y), 1e-15);
        EXPECT_NEAR(capf.opening(2), 0.2, 1e-15);
    }
    // These checks read what the last case left, with P5 at (1, 1). For crack 2 the node of P1 is
    // word 2 and that of P9 word 11 + 2.
    EXPECT_EQ(capf.node(2), 12);      // P1 = d(12)
    EXPECT_EQ(capf.node(11 + 2), 4);  // P9 = d(4)
    EXPECT_EQ(capf.xypf(2, 1), 0.0);
    EXPECT_EQ(capf.point(2, 1, 2), 0.1); // P1 = node 12 at (-1, w/2)
    EXPECT_EQ(capf.point(2, 9, 2), -0.1);
    EXPECT_EQ(capf.point(2, 5, 1), 1.0); // P5 = node 8
    EXPECT_EQ(capf.point(2, 6, 1), 0.1 * 7);
}

TEST_F(CrackZones, AClosedOpeningStops) {
    // P1 and P9 fall on the same place while the length stays 2, so the opening is what stops the
    // run.
    std::vector<double> xy = outline_points(2, 0, 0.0);
    EXPECT_EQ(exit_status_of([&] { pattern_of(1, xy); }), 1);
    EXPECT_EQ(errors(), "STOP  OUVERTURE TROP FAIBLE  PREMCR \n");
}

TEST_F(CrackZones, APatternWithoutLengthStops) {
    // P5 lies on the tip while the opening stays 0.2, so the length is what stops the run.
    std::vector<double> xy = outline_points(0, 0, 0.2);
    EXPECT_EQ(exit_status_of([&] { pattern_of(1, xy); }), 1);
    EXPECT_EQ(errors(), "STOP  LONGEUR TROP FAIBLE  PREMCR \n");
}

// The limits scale with the crack-tip element size: the same pattern in mm
// and in m stops alike.
TEST_F(CrackZones, TheOpeningLimitFollowsTheCrackScale) {
    for (const double scale : {1.0, 1000.0}) {
        // The opening is 4e-7 and the limit is 1e-6 of hfon. A size of 0.5 puts the limit above
        // the opening and stops the run; 0.3 puts it below and lets it pass.
        std::vector<double> xy = outline_points(2, 0, 4e-7);
        for (double &v : xy) v *= scale;
        std::vector<int32_t> d(13);
        for (int32_t k = 1; k <= 13; ++k) d[static_cast<std::size_t>(k - 1)] = k;
        fonfis.nofon(1) = 1;
        fonfis.hfon(1) = 0.5 * scale; // limit 5e-7 x scale
        EXPECT_EQ(exit_status_of([&] { pattern_state(1, FView<int32_t>(d.data(), 13), FView<double>(xy.data(), 26)); }), 1)
            << scale;
        fonfis.hfon(1) = 0.3 * scale; // limit 3e-7 x scale
        // A status of -1 means that the call returned without stopping, so the opening it stored
        // can be checked next.
        EXPECT_EQ(exit_status_of([&] { pattern_state(1, FView<int32_t>(d.data(), 13), FView<double>(xy.data(), 26)); }), -1)
            << scale;
        EXPECT_NEAR(capf.opening(1), 4e-7 * scale, 1e-20 * scale);
    }
}

TEST_F(CrackZones, TheHighestStateWinsAndTheRestIsKept) {
    fonfis.nfon = 2;
    // Crack 1: tip groups 1, 2; quadrilaterals 3, 4; outer lip groups 5, 5.
    // Crack 2: tip group 6 (twice), quadrilaterals 1 and 7, outer lip 3, 8.
    const int32_t words[2][6] = {{1, 2, 3, 4, 5, 5}, {6, 6, 1, 7, 3, 8}};
    // Entry c of a row goes to column c + 2: the tip groups to columns 2 and 3, the quadrilaterals
    // to 4 and 5, the outer lips to 6 and 7.
    for (int32_t i = 1; i <= 2; ++i)
        for (int32_t c = 0; c < 6; ++c) nstat.word(11 * (c + 1) + i) = words[i - 1][c];
    std::vector<int32_t> groups = {1, 9, 3, 5, 8, 7, 9, 6, 2, 4, 10};
    // Tip groups give 3, quadrilateral groups 2, outer lip groups 1 and groups of no crack 0.
    // Group 1 is a tip group of crack 1 and a quadrilateral group of crack 2, so it gets 3; group
    // 3 is a quadrilateral group of crack 1 and an outer lip group of crack 2, so it gets 2.
    const std::vector<int32_t> expected = {3, 0, 2, 1, 1, 2, 0, 3, 3, 2, 0};
    std::vector<int32_t> states(groups.size()), kept(groups.size(), -1);
    element_states(FView<int32_t>(groups.data(), 11), 11, FView<int32_t>(states.data(), 11),
                   FView<int32_t>(kept.data(), 11));
    EXPECT_EQ(states, expected);
    // Word 78 holds the number of kept elements, those of state 0. Here they are elements 2, 7 and
    // 11, of groups 9, 9 and 10.
    EXPECT_EQ(nstat.word(78), 3);
    EXPECT_EQ(std::vector<int32_t>(kept.begin(), kept.begin() + 3), (std::vector<int32_t>{2, 7, 11}));

    // When each element lies in a crack zone the count must be set to 0, replacing the 3 from
    // before, and the list must not be written at all.
    std::vector<int32_t> all_in_zones = {1, 2, 3, 4, 5, 6, 7, 8};
    kept.assign(8, -1);
    element_states(FView<int32_t>(all_in_zones.data(), 8), 8, FView<int32_t>(states.data(), 8),
                   FView<int32_t>(kept.data(), 8));
    EXPECT_EQ(nstat.word(78), 0);
    EXPECT_EQ(kept, std::vector<int32_t>(8, -1));
}

TEST_F(CrackZones, ReferenceNodesComeFromTheEntryOfTheFirstTipGroup) {
    fonfis.nfon = 3;
    nstat.word(12) = 4; // crack 1
    nstat.word(13) = 7; // crack 2
    nstat.word(14) = 9; // crack 3: no entry
    // Each entry is a group followed by its two reference nodes. Group 4 occurs twice, and crack 1
    // must take the first of the two, 40 and 41 rather than 50 and 51. Crack 2 matches the first
    // entry, so entries are found by group and not by crack number.
    const int32_t entries[3][3] = {{7, 70, 71}, {4, 40, 41}, {4, 50, 51}};
    for (int32_t k = 1; k <= 3; ++k)
        for (int32_t j = 1; j <= 3; ++j) prog7.nrl0(j, k) = entries[k - 1][j - 1];
    // Crack i owns the references 2212 + 2(i - 1) and the next one. Crack 3 has no entry, so the
    // marks set here in 2216 and 2217 must survive.
    cntfis.reference(2216) = -5;
    cntfis.reference(2217) = -6;
    extnrl();
    EXPECT_EQ(cntfis.reference(2212), 40);
    EXPECT_EQ(cntfis.reference(2213), 41);
    EXPECT_EQ(cntfis.reference(2214), 70);
    EXPECT_EQ(cntfis.reference(2215), 71);
    EXPECT_EQ(cntfis.reference(2216), -5);
    EXPECT_EQ(cntfis.reference(2217), -6);
}

TEST_F(CrackZones, TheContourRunsFromPastP9ToBeforeP1) {
    // A strip of three squares of two MBT6 each (the outer lip group 5 of
    // crack 1), corners 1-4 along y = 0, 5-8 along y = 1, and one element
    // of another group; P9 = 4, P1 = 5.
    FractureMesh m;
    for (int32_t k = 0; k < 4; ++k) m.node(k, 0);
    for (int32_t k = 0; k < 4; ++k) m.node(k, 1);
    for (int32_t k = 1; k <= 3; ++k) {
        // Each square is split along the diagonal from corner k to k + 5, which makes elements 1
        // to 6 in the outer lip group.
        m.t6("MBT6", k, k + 1, k + 5, 5);
        m.t6("MBT6", k, k + 5, k + 4, 5);
    }
    const int32_t far = m.node(9, 9);
    // Element 7 shares the side from 4 to 8 with the strip but is of another group, so that side
    // still counts as the strip's boundary.
    m.t6("MBT6", 4, far, 8, 2);
    FractureArrays a(m);
    nstat.word(56) = 5;
    nstat.word(67) = 5;
    // Node 5 is P1 and node 4 is P9. The boundary leads from 4 through 8, 7 and 6 to 5, and the
    // contour leaves out both ends. The other way round, through 1, 2 and 3, must not be taken.
    capf.node(1) = 5;
    capf.node(12) = 4;
    borli.value = 100;
    FArray<int32_t> kliai(500), kni(100), kpni(codl.nnt + 1), marks(elem.nelt), contour(10);
    FArray<double> vcsta(20);
    calfrt(a.vcorg.view(), kliai.view(), a.ktype.view(), a.knte.view(), a.kpnte.view(), a.kpgre.view(), kni.view(),
           kpni.view(), marks.view(), contour.view(), vcsta.view(), 1);
    ASSERT_EQ(nstat.word(1), 3);
    EXPECT_EQ(contour(1), 8);
    EXPECT_EQ(contour(2), 7);
    EXPECT_EQ(contour(3), 6);
    // The coordinates follow the order of the contour, x before y: node 8 at (3, 1) comes first
    // and node 6, at x = 1, starts at place 5.
    EXPECT_EQ(vcsta(1), 3.0);
    EXPECT_EQ(vcsta(2), 1.0);
    EXPECT_EQ(vcsta(5), 1.0);
    // Element 7 is outside the outer lip group and keeps the mark 0, while element 1, which is in
    // it, has -1.
    EXPECT_EQ(marks(7), 0);
    EXPECT_EQ(marks(1), -1);
}

// The model copy of the preparation and the kept part it rebuilds.
class CrackPreparation : public testing::Sandbox {
  protected:
    // One triangle of six nodes gives 12 degrees of freedom, of which two are prescribed, so neq
    // is 10. A test that replaces the mesh must set neq again, because run() sizes kld from it.
    void SetUp() override {
        Sandbox::SetUp();
        m.t6("MBT6", m.node(0, 0), m.node(1, 0), m.node(0, 1), 1);
        codl.ndlt = 2 * m.nnt();
        cond.nclt = 2;
        cond.nrep = 1;
        reso.neq = codl.ndlt - cond.nclt;
    }
    // Builds the model from m and an empty copy, runs the preparation, then checks the model and
    // the copy whether or not premcr stopped. A stop over a crack therefore still has to leave a
    // complete copy behind.
    void run() {
        FractureArrays a(m);
        // The mesh may have been replaced since SetUp(), and kneq is sized from this count.
        codl.ndlt = 2 * m.nnt();
        auto filled = [](int64_t n, double from) {
            FArray<double> x(n);
            for (int64_t k = 1; k <= n; ++k) x(k) = from + k;
            return x;
        };
        auto counted = [](int64_t n, int32_t from) {
            FArray<int32_t> x(n);
            for (int64_t k = 1; k <= n; ++k) x(k) = from + static_cast<int32_t>(k);
            return x;
        };
        // Each array starts from its own offset, so that one copied in place of another shows up:
        // kneq starts at 101, kld at 201 and knemm at 301. The last of the two vdimp values is
        // 2.5, the number checked in the copy.
        kdlnc = counted(codl.nnt + 1, 0), vdimp = filled(2, 0.5), krepn = counted(1, 3), vrepv = filled(1, 30.0);
        kneq = counted(codl.ndlt, 100), kld = counted(reso.neq + 1, 200), knemm = counted(2 * static_cast<int64_t>(m.elements.size()), 300);
        MecrModel model{a.vcorg.view(), a.kpnte.view(), a.knte.view(), a.kpgre.view(), a.ktype.view(), kdlnc.view(),
                        vdimp.view(), krepn.view(), vrepv.view(), kneq.view(), kld.view(), knemm.view()};
        // One generous length serves nearly all the copy and work arrays. The model of SetUp(),
        // with 6 nodes and 1 element, gets 16 x 7 + 40 = 152 places.
        const int64_t cap = 16 * (int64_t{m.nnt()} + static_cast<int64_t>(m.elements.size())) + 40;
        copy_arrays = {FArray<double>(cap), FArray<double>(4), FArray<double>(4)};
        for (auto *x : {&c_kpnte, &c_knte, &c_kpgre, &c_kdlnc, &c_krepn, &c_kneq, &c_kld, &c_knemm}) x->allocate(cap);
        c_ktype.allocate(cap);
        MecrModel copy{copy_arrays[0].view(), c_kpnte.view(), c_knte.view(), c_kpgre.view(), c_ktype.view(),
                       c_kdlnc.view(), copy_arrays[1].view(), c_krepn.view(), copy_arrays[2].view(), c_kneq.view(),
                       c_kld.view(), c_knemm.view()};
        // The limit given to the link tables must match their storage: as in the other tests,
        // kliai gets five places for each unit of it.
        borli.value = static_cast<int32_t>(cap);
        for (auto *x : {&kliai, &kpni, &kni, &col1, &col2, &col3}) x->allocate(5 * cap);
        vcsta.allocate(cap);
        kept_xy.allocate(cap);
        for (auto *x : {&kept_kpnte, &kept_knte, &kept_kpgre}) x->allocate(cap);
        kept_ktype.allocate(cap);
        MecrWork work{kliai.view(),      kpni.view(),       kni.view(),        col1.view(),
                      col2.view(),       col3.view(),       vcsta.view(),      kept_xy.view(),
                      kept_kpnte.view(), kept_knte.view(), kept_kpgre.view(), kept_ktype.view()};
        status = exit_status_of([&] { premcr(model, copy, work); });
        // The model is only read: it stays as it was, whole.
        const FractureArrays whole(m);
        for (int64_t k = 1; k <= a.vcorg.size(); ++k) EXPECT_EQ(a.vcorg(k), whole.vcorg(k)) << k;
        for (int64_t k = 1; k <= a.kpnte.size(); ++k) EXPECT_EQ(a.kpnte(k), whole.kpnte(k)) << k;
        for (int64_t k = 1; k <= a.knte.size(); ++k) EXPECT_EQ(a.knte(k), whole.knte(k)) << k;
        for (int64_t k = 1; k <= a.kpgre.size(); ++k) EXPECT_EQ(a.kpgre(k), whole.kpgre(k)) << k;
        for (int32_t k = 1; k <= 2 * m.nnt(); ++k) EXPECT_EQ(copy_arrays[0](k), m.xy[static_cast<std::size_t>(k - 1)]);
        for (int32_t k = 1; k <= 6; ++k) EXPECT_EQ(c_knte(k), m.elements[0].nodes[static_cast<std::size_t>(k - 1)]);
        // Type names are held padded with blanks to eight characters, so the short name of the
        // mesh is padded before it is compared.
        EXPECT_EQ(c_ktype(1), (m.elements[0].type + "    ").substr(0, 8));
        EXPECT_EQ(c_kdlnc(codl.nnt + 1), codl.nnt + 1);
        EXPECT_EQ(copy_arrays[1](2), 2.5);
        EXPECT_EQ(c_krepn(1), 4);
        EXPECT_EQ(copy_arrays[2](1), 31.0);
        EXPECT_EQ(c_kneq(codl.ndlt), 100 + codl.ndlt);
        EXPECT_EQ(c_kld(reso.neq + 1), 201 + reso.neq);
        EXPECT_EQ(c_knemm(2), 302);
        // One element has two knemm values, so place 3 of the copy must still be 0: copying past
        // the end of the source would show here.
        if (m.elements.size() == 1) {
            EXPECT_EQ(c_knemm(3), 0);
        }
    }
    FractureMesh m;
    FArray<int32_t> kdlnc, krepn, kneq, kld, knemm, c_kpnte, c_knte, c_kpgre, c_kdlnc, c_krepn, c_kneq, c_kld,
        c_knemm, kliai, kpni, kni, col1, col2, col3;
    FArray<double> vdimp, vrepv, vcsta, kept_xy;
    FArray<int32_t> kept_kpnte, kept_knte, kept_kpgre;
    FArray<std::string> kept_ktype;
    std::vector<FArray<double>> copy_arrays;
    FArray<std::string> c_ktype;
    int status = 0;
};

TEST_F(CrackPreparation, WithoutCracksTheWholeModelIsKept) {
    fonfis.nfon = 0;
    run();
    EXPECT_EQ(status, -1);
    EXPECT_EQ(nstat.word(78), 1);
    // col1 receives the list of kept elements. With no crack nothing is cut out, so it names
    // element 1, and elem0 holds the size of the whole model.
    EXPECT_EQ(col1(1), 1);
    EXPECT_EQ(elem0.nnt, 6);
    EXPECT_EQ(elem0.nelt, 1);
}

TEST_F(CrackPreparation, ATipWithoutCrackTipElementsStopsNamingItsCrack) {
    fonfis.nfon = 1;
    // Node 1 exists but belongs to an MBT6, so no rosette can be found around it and the stop has
    // to name crack 1.
    fonfis.nofon(1) = 1;
    run();
    EXPECT_EQ(status, 1);
    EXPECT_NE(errors().find("FISSURE 1 HORS DU BORD DE SA ROSETTE S.P. EXTMOT"), std::string::npos);
}

TEST_F(CrackPreparation, TheCrackedPlateKeepsItsPlateAroundTheTwoTips) {
    const testing::CrackedPlate p = testing::cracked_plate(0.0);
    m = p.mesh;
    // Two degrees of freedom are prescribed, as in SetUp(), but the plate has more nodes, so the
    // number of equations is set anew.
    reso.neq = 2 * m.nnt() - 2;
    fonfis.nfon = 2;
    // ids gives the mesh node of a rosette node by its number there: 10 is the tip, 6 and 5 the
    // right and left outer lip nodes.
    fonfis.nofon(1) = p.right.ids[10];
    fonfis.nofon(2) = p.left.ids[10];
    fonfis.hfon(1) = fonfis.hfon(2) = 1.0;
    run();
    ASSERT_EQ(status, -1);
    for (int32_t k = 2; k <= 7; ++k) {
        // Crack 1 has rosette groups 1 to 4 and ring group 5, crack 2 has 6 to 9 and 10. The ring
        // group fills both outer lip columns, so min holds k = 7 at 5 and 10.
        EXPECT_EQ(nstat.word(11 * (k - 1) + 1), std::min(k - 1, 5));
        EXPECT_EQ(nstat.word(11 * (k - 1) + 2), std::min(k + 4, 10));
    }
    EXPECT_EQ(capf.node(12), p.right.ids[6]);
    EXPECT_EQ(capf.node(1), p.right.ids[5]);
    EXPECT_EQ(capf.node(13), p.left.ids[6]);
    EXPECT_EQ(capf.node(2), p.left.ids[5]);
    EXPECT_NEAR(capf.xypf(1, 1), CrackedPlate::kA, 1e-12);
    int32_t kept = 0;
    // Groups 1 to 10 belong to the two cracks, which leaves group 11, the plate, as the part to
    // keep.
    for (const auto &el : m.elements) kept += el.group == 11 ? 1 : 0;
    EXPECT_EQ(nstat.word(78), kept);
    EXPECT_EQ(elem0.nelt, kept);
    // The kept part, in the work mesh: the plate's elements in their order,
    // their nodes numbered compactly.
    int32_t e = 0;
    // e counts the kept elements as the mesh is walked, which is right only because the kept part
    // preserves their order.
    for (const auto &el : m.elements) {
        if (el.group != 11) continue;
        ++e;
        EXPECT_EQ(kept_kpgre(e), 11) << e;
        EXPECT_EQ(kept_ktype(e), (el.type + "        ").substr(0, 8)) << e;
        for (std::size_t k = 0; k < el.nodes.size(); ++k) {
            // The kept nodes are renumbered, so their numbers cannot be compared with those of the
            // mesh. Each one is checked against the range of the kept part first, then compared by
            // its coordinates.
            const int32_t n = kept_knte(kept_kpnte(e) + static_cast<int32_t>(k));
            ASSERT_TRUE(n >= 1 && n <= elem0.nnt) << e;
            EXPECT_EQ(kept_xy(2 * n - 1), m.x(el.nodes[k])) << e;
            EXPECT_EQ(kept_xy(2 * n), m.y(el.nodes[k])) << e;
        }
    }
}

} // namespace
} // namespace voran
