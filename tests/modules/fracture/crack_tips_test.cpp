// Crack tips on hand-made crack-tip elements (the quarter point next to
// each corner, a mid-point element, groups sharing a tip, too many tips)
// and the neighbourhood of a tip on a pair list built by hand (lips,
// direction, the sides of the crack line, the stops).
#include "modules/fracture/fracture.hpp"

#include "records/model.hpp"
#include "tests/modules/fracture/fracture_mesh.hpp"
#include "tests/modules/module_run.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using testing::FractureArrays;
using testing::FractureMesh;

class CrackTips : public testing::Sandbox {};

// A quadratic triangle or quadrilateral of the given corners whose
// mid-side node next to corner `tip` (on the side to the next corner) sits
// at a quarter of that side; tip 0: every mid-side node at the middle.
std::vector<int32_t> quarter_element(FractureMesh &m, const std::string &type,
                                     const std::vector<std::array<double, 2>> &corners, int32_t tip, int32_t group) {
    std::vector<int32_t> nodes;
    const std::size_t nc = corners.size();
    for (const auto &c : corners) nodes.push_back(m.node(c[0], c[1]));
    for (std::size_t c = 0; c < nc; ++c) {
        const auto &p = corners[c], &q = corners[(c + 1) % nc];
        const double f = static_cast<int32_t>(c + 1) == tip ? 0.25 : 0.5;
        nodes.push_back(m.node(p[0] + f * (q[0] - p[0]), p[1] + f * (q[1] - p[1])));
    }
    // The quarter point next to the tip on its other side: the side that
    // ends at the tip.
    if (tip > 0) {
        const std::size_t before = (static_cast<std::size_t>(tip) + nc - 2) % nc;
        const auto &p = corners[before], &q = corners[(before + 1) % nc];
        const int32_t n = nodes[nc + before];
        m.xy[2 * static_cast<std::size_t>(n - 1)] = q[0] + 0.25 * (p[0] - q[0]);
        m.xy[2 * static_cast<std::size_t>(n - 1) + 1] = q[1] + 0.25 * (p[1] - q[1]);
    }
    m.add(type, nodes, group);
    return nodes;
}

void tip_and_size(FractureMesh &m, int32_t e, int32_t &tip, double &size) {
    FractureArrays a(m);
    std::vector<double> xy;
    for (int64_t k = a.kpnte(e); k < a.kpnte(e + 1); ++k) {
        xy.push_back(m.x(a.knte(k)));
        xy.push_back(m.y(a.knte(k)));
    }
    calfis(a.kpnte(e), a.kpnte(e + 1) - 1, e, FView<double>(xy.data(), static_cast<int64_t>(xy.size())), a.knte.view(),
           tip, size, a.ktype(e));
}

TEST_F(CrackTips, TheTipIsTheCornerWithTheQuarterPoints) {
    struct Case {
        const char *type;
        std::vector<std::array<double, 2>> corners;
        int32_t tip;
        double size;
    };
    const Case cases[] = {
        {"RBT6", {{0, 0}, {4, 0}, {0, 4}}, 1, 4 * std::sqrt(2.0)},
        {"RBT6", {{0, 0}, {4, 0}, {0, 4}}, 2, 4 * std::sqrt(2.0)},
        {"RBT6", {{0, 0}, {4, 0}, {0, 3}}, 3, 5.0},
        {"RBQ8", {{0, 0}, {2, 0}, {2, 1}, {0, 1}}, 4, std::sqrt(5.0)}, // a diagonal
        {"RBQ8", {{0, 0}, {3, 0}, {3, 3}, {0, 3}}, 1, 3 * std::sqrt(2.0)},
    };
    for (const Case &k : cases) {
        FractureMesh m;
        const std::vector<int32_t> nodes = quarter_element(m, k.type, k.corners, k.tip, 1);
        int32_t tip = 0;
        double size = 0.0;
        tip_and_size(m, 1, tip, size);
        EXPECT_EQ(tip, nodes[static_cast<std::size_t>(k.tip - 1)]) << k.type << " corner " << k.tip;
        EXPECT_NEAR(size, k.size, 1e-12) << k.type << " corner " << k.tip;
    }
}

TEST_F(CrackTips, OtherShapesSetNothing) {
    FractureMesh m;
    m.add("RBT3", {m.node(0, 0), m.node(1, 0), m.node(0, 1)}, 1);
    int32_t tip = 17;
    double size = 2.5;
    tip_and_size(m, 1, tip, size);
    EXPECT_EQ(tip, 17);
    EXPECT_EQ(size, 2.5);
}

TEST_F(CrackTips, AMidPointCrackTipElementStops) {
    FractureMesh m;
    quarter_element(m, "RBT6", {{0, 0}, {4, 0}, {0, 4}}, 0, 1);
    int32_t tip = 0;
    double size = 0.0;
    EXPECT_EQ(exit_status_of([&] { tip_and_size(m, 1, tip, size); }), 1);
    EXPECT_EQ(errors(), "STOP ELEMENT ANORMALE CALFIS\n");
}

TEST_F(CrackTips, OneTipPerGroupOfCrackTipElements) {
    FractureMesh m;
    // Group 1 and group 3 around the node at the origin, group 2 ordinary,
    // group 4 a second tip at (10, 0).
    const auto first = quarter_element(m, "RBT6", {{0, 0}, {1, 0}, {0, 1}}, 1, 1);
    const auto also = quarter_element(m, "RBT6", {{0, 0}, {0, 2}, {-2, 0}}, 1, 1);
    const int32_t p = m.node(5, 5), q = m.node(6, 5), r = m.node(5, 6);
    m.t6("MBT6", p, q, r, 2);
    const auto shared = quarter_element(m, "RBT6", {{0, 0}, {-3, 0}, {0, -3}}, 1, 3);
    const auto second = quarter_element(m, "RBT6", {{10, 0}, {11, 0}, {10, 1}}, 1, 4);
    // The tips of group 1's second element and of group 3 are the node of
    // the first element's tip (same place, one node).
    FractureArrays a(m);
    for (int64_t k = 1; k < a.kpnte(elem.nelt + 1); ++k)
        if (a.knte(k) == shared[0] || a.knte(k) == also[0]) a.knte(k) = first[0];
    calfon(a.vcorg.view(), a.knte.view(), a.kpnte.view(), a.ktype.view(), a.kpgre.view());
    ASSERT_EQ(fonfis.nfon, 2);
    EXPECT_EQ(fonfis.nofon(1), first[0]);
    EXPECT_NEAR(fonfis.hfon(1), 2 * std::sqrt(2.0), 1e-12); // the first group's largest side
    EXPECT_EQ(fonfis.nofon(2), second[0]);
    EXPECT_NEAR(fonfis.hfon(2), std::sqrt(2.0), 1e-12);
}

TEST_F(CrackTips, NoCrackTipElementNoTip) {
    FractureMesh m;
    const int32_t p = m.node(0, 0), q = m.node(1, 0), r = m.node(0, 1);
    m.t6("MBT6", p, q, r, 1);
    FractureArrays a(m);
    fonfis.nfon = 5;
    calfon(a.vcorg.view(), a.knte.view(), a.kpnte.view(), a.ktype.view(), a.kpgre.view());
    EXPECT_EQ(fonfis.nfon, 0);
}

// A run's start (vocabulary, status file), for the refusals.
class CrackTipsRun : public testing::ModuleRun {
  protected:
    void SetUp() override {
        ModuleRun::SetUp();
        start();
    }
};

TEST_F(CrackTipsRun, MoreThanElevenTipsAreRefused) {
    FractureMesh m;
    for (int32_t g = 1; g <= 12; ++g) quarter_element(m, "RBT6", {{10.0 * g, 0}, {10.0 * g + 1, 0}, {10.0 * g, 1}}, 1, g);
    FractureArrays a(m);
    EXPECT_EQ(exit_status_of([&] {
                  calfon(a.vcorg.view(), a.knte.view(), a.kpnte.view(), a.ktype.view(), a.kpgre.view());
              }),
              1);
    // Refused as invalid data, in the run's language.
    EXPECT_NE(screen().find(" **** MECR : the crack tables hold 11 tips at most ****"), std::string::npos) << screen();
    EXPECT_NE(screen().find(" **** NFON = 12 incorrect value ****"), std::string::npos) << screen();
    io_flush_all();
    EXPECT_NE(read_file("etude_calc.mesg").find("1001"), std::string::npos);
}

// A tip (node 1) at the origin with two lips of six nodes along -x, lip 1
// below (nodes 2 to 7), lip 2 above (nodes 8 to 13), and the pair list that
// walks up lip 2 to the tip and out along lip 1.
class CrackNeighbourhood : public testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        m.node(0, 0);
        for (int32_t k = 1; k <= 6; ++k) m.node(-k, -0.1 * k);
        for (int32_t k = 1; k <= 6; ++k) m.node(-k, 0.1 * k);
        pairs = {1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 8, 1, 9, 8, 10, 9, 11, 10, 12, 11, 13, 12};
        fonfis.nfon = 1;
        fonfis.nofon(1) = 1;
    }
    void run(int32_t crowns) {
        FractureArrays a(m);
        lista.assign(list_size, 0);
        listb.assign(list_size, 0);
        crowna.assign(18 * list_size, -7);
        crownb.assign(18 * list_size, -7);
        lip1.assign(6, 0);
        lip2.assign(6, 0);
        auto v = [](std::vector<int32_t> &x) { return FView<int32_t>(x.data(), static_cast<int64_t>(x.size())); };
        calcar(a.vcorg.view(), v(pairs), a.ktype.view(), a.knte.view(), a.kpnte.view(),
               static_cast<int32_t>(pairs.size() / 2), 1, cosine, sine, v(lista), v(listb), v(crowna), v(crownb), na,
               nb, v(lip1), v(lip2), crowns);
    }
    FractureMesh m;
    std::vector<int32_t> pairs, lista, listb, crowna, crownb, lip1, lip2;
    double cosine = 0, sine = 0;
    int32_t na = -1, nb = -1;
    std::size_t list_size = 4;
};

TEST_F(CrackNeighbourhood, LipsDirectionAndSides) {
    const int32_t below = m.node(1, -1), above = m.node(1, 1), ahead = m.node(2, 0);
    m.t6("RBT6", 1, 2, below, 1);     // below the crack line: list A
    m.t6("RBT6", 1, below, above, 1); // its corners' centroid on the line: list B
    m.t6("MBT6", 1, above, ahead, 2); // not a crack-tip element
    m.t6("RBT6", 1, above, 8, 1);     // above: list B
    run(0);
    EXPECT_EQ(lip1, (std::vector<int32_t>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(lip2, (std::vector<int32_t>{8, 9, 10, 11, 12, 13}));
    EXPECT_DOUBLE_EQ(cosine, 1.0);
    EXPECT_DOUBLE_EQ(sine, 0.0);
    EXPECT_EQ(na, 1);
    EXPECT_EQ(lista[0], 1);
    EXPECT_EQ(nb, 2);
    EXPECT_EQ(listb[0], 2);
    EXPECT_EQ(listb[1], 4);
    EXPECT_EQ(crowna, std::vector<int32_t>(72, -7)); // no crowns asked for
    EXPECT_EQ(crownb, std::vector<int32_t>(72, -7));
}

TEST_F(CrackNeighbourhood, MoreCrackTipElementsOnASideThanItsListHoldsStop) {
    const int32_t above = m.node(1, 1), higher = m.node(0, 2);
    m.t6("RBT6", 1, above, 8, 1);
    m.t6("RBT6", 1, higher, above, 1);
    list_size = 1;
    EXPECT_EQ(exit_status_of([&] { run(0); }), 1);
    EXPECT_EQ(errors(), "STOP FISSURE 1 : PLUS DE 1 ELEMENTS DE POINTE D'UN COTE S.P. CALCAR\n");
}

TEST_F(CrackNeighbourhood, ALipThatEndsSoonerStops) {
    pairs = {1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 8, 1, 9, 8, 10, 9, 11, 10, 12, 11, 13, 12};
    EXPECT_EQ(exit_status_of([&] { run(1); }), 1);
    EXPECT_EQ(errors(), "STOP FISSURE 1 : LEVRES INCOMPLETES AUTOUR DE LA POINTE S.P. CALCAR\n");
}

TEST_F(CrackNeighbourhood, ATipMissingFromThePairsStops) {
    pairs = {2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 9, 8, 10, 9, 11, 10, 12, 11, 13, 12};
    EXPECT_EQ(exit_status_of([&] { run(1); }), 1);
    EXPECT_EQ(errors(), "STOP FISSURE 1 : LEVRES INCOMPLETES AUTOUR DE LA POINTE S.P. CALCAR\n");
}

TEST_F(CrackNeighbourhood, LipsWhoseMidpointIsTheTipStop) {
    // The first node of lip 2 mirrored through the tip.
    m.xy[2 * 7] = 1.0;
    m.xy[2 * 7 + 1] = 0.1;
    EXPECT_EQ(exit_status_of([&] { run(1); }), 1);
    EXPECT_EQ(errors(), "STOP  XR NUL S.P. CALCAR \n");
}

} // namespace
} // namespace voran
