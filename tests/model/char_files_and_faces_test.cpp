// The load-case files read back byte by byte (record lengths, flags, the
// plane-beam table against hand values) and face pressures on the faces of
// a 20-node hexahedron against p x area.
#include "tests/model/char_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// Option code 8 on a unit square: the body force vlong over its area of 1,
// a quarter at each node.
void square_weight(ElementCall &c) {
    if (c.icod != 8) return;
    for (int32_t i = 1; i <= c.inel; ++i)
        for (int32_t k = 1; k <= 2; ++k) c.vfe(2 * (i - 1) + k) = c.vlong(k) / c.inel;
}

// Option code 8 on a 2-node plane beam along x: the fixed-end forces of a
// transverse load q = vlong(2) per unit length, q L / 2 at each end and
// the end moments q L^2 / 12 and -q L^2 / 12.
void beam_weight(ElementCall &c) {
    if (c.icod != 8) return;
    const double l = std::fabs(c.vcore(3) - c.vcore(1)), q = c.vlong(2);
    c.vfe(2) = q * l / 2.0;
    c.vfe(3) = q * l * l / 12.0;
    c.vfe(5) = q * l / 2.0;
    c.vfe(6) = -q * l * l / 12.0;
}

class CaseFiles : public testing::TwoSquares {};

TEST_F(CaseFiles, EveryCaseAddsOneFramedRecordToEachFileAndAStressRecordWhenFlagged) {
    char_m::element_routine = square_weight;
    // Three CHAR modules: point loads; LAM without state (NG = 0, M1 < 0),
    // which flags the case as carrying initial stresses; self weight.
    data(" 0\nSOL\n 0\n 2\n 1 6\n 2\n 1.5\n 0\nCHAR\n");
    blchar();
    EXPECT_EQ(next_data_line(), "CHAR");
    data(" 0\nLAM\n 1 2\n 2 3\n 0\n -1\n");
    blchar();
    data(" 0\nPOI\nFIN\n");
    blchar();
    EXPECT_EQ(cchar.nchar, 3);
    // NDLT = 12: 8 x 12 + 4 bytes; NELT x cont word 1 = 2 x 16 reals.
    EXPECT_EQ(framed_lengths(24), (std::vector<int64_t>{100, 100, 256, 100}));
    EXPECT_EQ(framed_lengths(25), (std::vector<int64_t>{4, 4, 4}));
    const auto load = records(24);
    ASSERT_EQ(load.size(), 4u);
    // The stress flag closes each load record: 0, 1, 0.
    for (auto [r, flag] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{3, 0}})
        EXPECT_EQ(std::vector<unsigned char>(load[r].end() - 4, load[r].end()),
                  (std::vector<unsigned char>{0, 0, 0, static_cast<unsigned char>(flag)}));
    // Case 1: 1.5 on the second degree of freedom of node 6, stored
    // big-endian (1.5 = 3F F8 00 ...).
    EXPECT_EQ(reals(load[0], 12)[11], 1.5);
    EXPECT_EQ(load[0][88], 0x3F);
    EXPECT_EQ(load[0][89], 0xF8);
    // Case 3: the weight 20 x area 2 downwards.
    double total = 0.0;
    for (int n = 0; n < 6; ++n) total += reals(load[3], 12)[2 * n + 1];
    EXPECT_NEAR(total, -40.0, 1e-12);
    for (const auto &count : records(25)) EXPECT_EQ(count, (std::vector<unsigned char>{0, 0, 0, 0}));
}

// Two plane beams along x: nodes at x = 0, 3 and 5, three degrees of
// freedom per node, weight 2 per unit length.
class PlaneBeams : public testing::LoadCaseFiles {
  protected:
    void SetUp() override {
        LoadCaseFiles::SetUp();
        codl = {2, 3, 3, 9};
        elem.ngrpe = 1;
        elem.nelt = 2;
        elem.nnel = 2;
        elem.ntypes = 1;
        asse.ndle = 6;
        cont.nsig = 6;
        pint.lpint = 10;
        necty.npb = 2;
        four.value = 0;
        cond.nrep = 0;
        typex.value = 1;
        model::vcorg = {0, 0, 3, 0, 5, 0};
        model::knte = {1, 2, 2, 3};
        model::kpnte = {1, 3, 5};
        model::ktype = {"PB2     ", "PB2     "};
        model::kpgre = {1, 1};
        model::kprop.deallocate();
        model::kprop.allocate(elem.ncg);
        model::vprop.deallocate();
        model::vprop.allocate(elem.ncm + elem.nprel);
        model::vprop(1) = 2.0;
        model::vprop(2) = 1.0;
        model::kdlnc = {0, 3, 6, 9};
        char_m::element_routine = beam_weight;
    }
};

TEST_F(PlaneBeams, SelfWeightWritesTheBeamTableAfterItsCount) {
    data(" 0\nSOL\n 0\n 0\nCHAR\n");
    blchar();
    data(" 0\nPOI\nFIN\n");
    blchar();
    EXPECT_EQ(framed_lengths(24), (std::vector<int64_t>{76, 76}));
    // 9 x necty word 6 = 18 values after the count of the second case.
    EXPECT_EQ(framed_lengths(25), (std::vector<int64_t>{4, 4, 8 * 18}));
    const auto table = records(25);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0], (std::vector<unsigned char>{0, 0, 0, 0}));
    EXPECT_EQ(table[1], (std::vector<unsigned char>{0, 0, 0, 18}));
    // M = F3 = -w L^2 / 12, Q = 12 M / L = -w L: T2 = w L / 2, T3 = w L^2 / 12,
    // T5 = T8 = -w L / 2, T6 = w L^2 / 12, T9 = w L^2 / 8.
    const double expected[18] = {0, 3, 1.5,       0, -3, 1.5,       0, -3, 2.25,
                                 0, 2, 2.0 / 3.0, 0, -2, 2.0 / 3.0, 0, -2, 1.0};
    const auto t = reals(table[2], 18);
    for (int k = 0; k < 18; ++k) EXPECT_NEAR(t[k], expected[k], 1e-12) << "entry " << k + 1;
    // The case vector: the weight 2 x 5 on the vertical degrees of freedom.
    const auto v = reals(records(24)[1], 9);
    EXPECT_NEAR(v[1] + v[4] + v[7], -10.0, 1e-12);
    EXPECT_NEAR(v[4], -5.0, 1e-12);
}

// Beam 1 (x = 0 to 3) carries a pressure from both sides of its face (the
// second line runs the face from the beam's node 2): the loads and the
// beam's records cancel.  Beam 2 (x = 3 to 5) carries a load of 2 per unit
// length downwards, given by its components on a face run from its node 2:
// its record is that of the load in the beam's own axes.
TEST_F(PlaneBeams, FaceLoadsOnPlaneBeamsAddTheirEndLoadsAndRecords) {
    data(" 0\nPUR\n 1 2\n 1 2\n 1.\nPUR\n 1 2\n 2 1\n 1.\nFOS\n 1 2\n 3 2\n 0. -2. 0. -2.\nFIN\n");
    blchar();
    EXPECT_EQ(framed_lengths(25), (std::vector<int64_t>{4, 8 * 18}));
    const auto table = records(25);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0], (std::vector<unsigned char>{0, 0, 0, 18}));
    // P = 2, L = 2: (0, P L / 2, P L^2 / 12, 0, -P L / 2, P L^2 / 12, 0,
    // -P L / 2, P L^2 / 8).
    const double expected[18] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2.0 / 3.0, 0, -2, 2.0 / 3.0, 0, -2, 1.0};
    const auto t = reals(table[1], 18);
    for (int k = 0; k < 18; ++k) EXPECT_NEAR(t[k], expected[k], 1e-12) << "entry " << k + 1;
    // The case vector: -2 at nodes 2 and 3, the end moments -+ P L^2 / 12.
    const auto v = reals(records(24)[0], 9);
    const double load[9] = {0, 0, 0, 0, -2, -2.0 / 3.0, 0, -2, 2.0 / 3.0};
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(v[k], load[k], 1e-12) << "dof " << k + 1;
}

// Faces of the hexahedron, each with its corners counter-clockwise seen
// from outside (the right-hand normal points out) and its mid-side nodes
// after them, with that outward normal.
struct HexFace {
    const char *name;
    int nodes[8];
    double normal[3];
};

constexpr HexFace kFaces[] = {{"Bottom", {1, 4, 3, 2, 12, 11, 10, 9}, {0, 0, -1}},
                              {"Top", {5, 6, 7, 8, 17, 18, 19, 20}, {0, 0, 1}},
                              {"Front", {1, 2, 6, 5, 9, 14, 17, 13}, {0, -1, 0}},
                              {"Right", {2, 3, 7, 6, 10, 15, 18, 14}, {1, 0, 0}},
                              {"Back", {3, 4, 8, 7, 11, 16, 19, 15}, {0, 1, 0}},
                              {"Left", {4, 1, 5, 8, 12, 13, 20, 16}, {-1, 0, 0}}};

std::string face_text(const HexFace &f) {
    std::string t;
    for (int n : f.nodes) t += " " + std::to_string(n);
    return t;
}

void no_element_work(ElementCall &) {}

class HexLoads : public testing::Hexahedron20 {
  protected:
    void SetUp() override {
        Hexahedron20::SetUp();
        char_m::element_routine = no_element_work;
    }
};

class HexFacePressure : public HexLoads, public ::testing::WithParamInterface<HexFace> {};

TEST_P(HexFacePressure, UniformPressureGivesPTimesAreaAlongTheNormalWithNegativeCorners) {
    // p = 1.5 on a face of area 4: the corners take -1/12 and the mid-side
    // nodes 1/3 of p x area = 6, along the normal of the node order.
    const HexFace &f = GetParam();
    data(" 0\nPUR\n 1 8\n" + face_text(f) + "\n 1.5\n");
    blchar();
    const auto v = reals(records(24)[0], 60);
    double total[3] = {};
    for (int n = 1; n <= 20; ++n)
        for (int c = 0; c < 3; ++c) total[c] += v[3 * (n - 1) + c];
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(total[c], 6.0 * f.normal[c], 1e-10) << c;
    for (int k = 0; k < 8; ++k)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(v[3 * (f.nodes[k] - 1) + c], (k < 4 ? -0.5 : 2.0) * f.normal[c], 1e-10)
                << "node " << f.nodes[k] << " component " << c + 1;
}

INSTANTIATE_TEST_SUITE_P(Loads, HexFacePressure, ::testing::ValuesIn(kFaces),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(HexLoads, PressureOnTheClosedSurfaceBalances) {
    // One PUR line over the six faces: the outward forces cancel.
    std::string faces;
    for (const HexFace &f : kFaces) faces += face_text(f) + "\n";
    data(" 0\nPUR\n 6 8\n" + faces + " 1.5\n");
    blchar();
    const auto v = reals(records(24)[0], 60);
    double total[3] = {}, magnitude = 0.0;
    for (int n = 1; n <= 20; ++n)
        for (int c = 0; c < 3; ++c) {
            total[c] += v[3 * (n - 1) + c];
            magnitude += std::fabs(v[3 * (n - 1) + c]);
        }
    for (double t : total) EXPECT_NEAR(t, 0.0, 1e-10);
    EXPECT_GT(magnitude, 10.0);
}

TEST_F(HexLoads, PressureVaryingAlongXOnTheTopFaceGivesItsResultantAndMoment) {
    // p = x at the top face's nodes (corners 0 2 2 0, mid-sides 1 2 1 0):
    // the quadratic face reproduces it, so the forces total the integral
    // of x over [0, 2]^2 = 4, with moment about x = 0 the integral of
    // x^2, 16 / 3.
    data(" 0\nPNU\n 1 8\n 5 6 7 8 17 18 19 20\n 0. 2. 2. 0. 1. 2. 1. 0.\n");
    blchar();
    const auto v = reals(records(24)[0], 60);
    double fz = 0.0, moment = 0.0, horizontal = 0.0;
    for (int n = 1; n <= 20; ++n) {
        fz += v[3 * n - 1];
        moment += v[3 * n - 1] * model::vcorg(3 * n - 2);
        horizontal += std::fabs(v[3 * n - 3]) + std::fabs(v[3 * n - 2]);
    }
    EXPECT_NEAR(fz, 4.0, 1e-10);
    EXPECT_NEAR(moment, 16.0 / 3.0, 1e-10);
    EXPECT_NEAR(horizontal, 0.0, 1e-12);
}

TEST_F(HexLoads, AFaceOfZeroAreaIsRefused) {
    // The triangle 5 17 6 of the top face lies along its edge 5 6: it has no
    // normal.
    data(" 0\nPUR\n 1 4\n 5 17 6 0\n 1.5\n");
    EXPECT_EQ(exit_status_of([] { blchar(); }), 1);
    EXPECT_NE(listing().find(" **** Normal with zero length ****"), std::string::npos) << listing();
    EXPECT_NE(listing().find("STOP in PRES3D, IERRVQ = 701"), std::string::npos) << listing();
    EXPECT_TRUE(records(24).empty());
}

TEST_F(HexLoads, AFaceThatRepeatsItsCornersIsNoFace) {
    data(" 0\nPUR\n 1 4\n 5 6 6 5\n 1.5\n");
    EXPECT_EQ(exit_status_of([] { blchar(); }), 1);
    EXPECT_NE(listing().find(" **** PUR face 1, nodes 5 6 6 5: not a side or a face of element 1 (MTH20) ****"),
              std::string::npos)
        << listing();
    EXPECT_NE(listing().find("STOP in PRECHA, IERRVQ = 1001"), std::string::npos) << listing();
    EXPECT_TRUE(records(24).empty());
}

TEST_F(HexLoads, FootprintOverTheTopFaceAndAFaceLoadGiveTheSameVector) {
    // A footprint of 4 x 4 covering the top face exactly is the uniform
    // pressure of the whole face: the same nodal forces as PUR, -1/12 of
    // p F at the corners and 1/3 at the mid-side nodes.
    data(" 0\nPNC\n 2. 3. 4. 4. 1 1\n 1. 1. 0.\nPUR\n 1 8\n 5 6 7 8 17 18 19 20\n -3.\n");
    blchar();
    const auto v = reals(records(24)[0], 60);
    for (int n = 1; n <= 20; ++n)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(v[3 * (n - 1) + c], 0.0, 1e-10) << n << " " << c + 1;
}

} // namespace
} // namespace voran
