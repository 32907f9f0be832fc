// Loose pieces of a plane PROB model before a factorisation, on a column of
// three unit blocks: A (y 0..1, its base held), B (y 1..2) and C (y 2..3,
// its top held), B joined to A by interface I1 (element 4) and to C by
// interface I2 (element 5), both horizontal FDQ6 of normal (0, 1).  B is
// loose when its pairs leave one of its rigid motions (ux, uy, rotation)
// unrestrained; the open pairs of I2 are then closed (state 2), or its
// sliding pairs when no pair on the border of B is open.
#include "modules/concrete/probabilistic/prob_loose_solids.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace voran {
namespace {

class ProbPieces : public testing::ModelSandbox {
  protected:
    // Blocks in the column, the last one's top held.
    int nb = 3;
    FArray<std::string> ktype;
    FArray<int32_t> knte, kpnte, kpgre, kprop, kinte, kdlnc, kneq, ktac;
    FArray<double> vprop, vcorg, vpte;

    void SetUp() override {
        ModelSandbox::SetUp();
        build();
    }
    void build() {
        const int nelt = 2 * nb - 1, nnt = 8 * nb, ng = nb;
        ktype = FArray<std::string>(nelt);
        knte = FArray<int32_t>(8 * nb + 6 * (nb - 1));
        kpnte = FArray<int32_t>(nelt + 1);
        kpgre = FArray<int32_t>(nelt);
        kprop = FArray<int32_t>(3 * ng);
        kinte = FArray<int32_t>(2 * nelt);
        kdlnc = FArray<int32_t>(nnt + 1);
        kneq = FArray<int32_t>(2 * nnt);
        ktac = FArray<int32_t>(6 * (nb - 1));
        vprop = FArray<double>(6 * ng);
        vcorg = FArray<double>(2 * nnt);
        vpte = FArray<double>(6 * nelt);
        codl.ndim = 2;
        codl.nnt = nnt;
        elem.nelt = nelt;
        elem.ncg = 3;
        elem.ncm = 6;
        elem.nprel = 0;
        tact2.word(1) = 3;
        tact2.word(2) = 12;
        tact2.word(12) = nb - 1;
        // Block k: nodes 8k + 1..8k + 8, its bottom face, middle row and
        // top face; listed as the MBQ8 8 6 1 3 7 4 2 5 of the first.
        const int local[8] = {8, 6, 1, 3, 7, 4, 2, 5};
        for (int k = 0; k < nb; ++k) {
            const double y0 = k;
            const double xy[8][2] = {{0, y0},       {0.5, y0},     {1, y0},     {0, y0 + 0.5},
                                     {1, y0 + 0.5}, {0, y0 + 1.0}, {0.5, y0 + 1}, {1, y0 + 1}};
            for (int n = 0; n < 8; ++n) {
                vcorg(2 * (8 * k + n) + 1) = xy[n][0];
                vcorg(2 * (8 * k + n) + 2) = xy[n][1];
                knte(8 * k + n + 1) = 8 * k + local[n];
            }
            kpnte(k + 1) = 8 * k + 1;
            ktype(k + 1) = "MBQ8    ";
            kpgre(k + 1) = 1;
            kinte(2 * (k + 1)) = 9;
        }
        // Interface k between the top face of block k and the bottom face of
        // block k + 1: 6 8 11 9 7 10 for the first.
        for (int k = 0; k + 1 < nb; ++k) {
            const int ie = nb + k + 1, b = 8 * k, c = 8 * (k + 1);
            const int nodes[6] = {b + 6, b + 8, c + 3, c + 1, b + 7, c + 2};
            kpnte(ie) = 8 * nb + 6 * k + 1;
            for (int i = 0; i < 6; ++i) knte(kpnte(ie) + i) = nodes[i];
            ktype(ie) = "FDQ6    ";
            kpgre(ie) = k + 2;
            kinte(2 * ie) = 3;
            law(k + 2, 2, 1.0e4);
            kprop(3 * (k + 2)) = 1;
            for (int p = 0; p < 3; ++p) vpte(6 * (ie - 1) + 2 * p + 2) = 1.0;
        }
        kpnte(nelt + 1) = 8 * nb + 6 * (nb - 1) + 1;
        for (int n = 1; n <= nnt + 1; ++n) kdlnc(n) = 2 * (n - 1);
        int32_t eq = 0, held = 0;
        for (int n = 1; n <= nnt; ++n)
            for (int d = 1; d <= 2; ++d)
                kneq(2 * (n - 1) + d) = n <= 3 || n >= nnt - 2 ? -(++held) : ++eq;
    }
    // Law imod, mode inat (2 axisymmetric, 3 plane) and stiffness k of group g.
    void law(int g, int imod, double k, int inat = 3) {
        kprop(3 * (g - 1) + 1) = imod;
        kprop(3 * (g - 1) + 2) = inat;
        vprop(6 * (g - 1) + 1) = k;
    }
    void states(std::array<int32_t, 3> i1, std::array<int32_t, 3> i2) {
        for (int p = 0; p < 3; ++p) {
            ktac(p + 1) = i1[static_cast<std::size_t>(p)];
            ktac(p + 4) = i2[static_cast<std::size_t>(p)];
        }
    }
    int32_t pair(int k) const { return ktac(k); }
    std::vector<SlidingTie> sliding;
    std::vector<int32_t> check() {
        return prob_loose_pieces(ktype.view(), knte.view(), kpnte.view(), kpgre.view(), kprop.view(), vprop.view(),
                                 kinte.view(), kdlnc.view(), kneq.view(), vcorg.view(), vpte.view(), ktac.view(),
                                 sliding);
    }
    // The sliding pairs closed, as (pair, state it slid in).
    std::vector<std::pair<int64_t, int32_t>> slid() const {
        std::vector<std::pair<int64_t, int32_t>> v;
        for (const SlidingTie &t : sliding) v.emplace_back(t.pair, t.state);
        return v;
    }
    std::array<int32_t, 6> now() const {
        std::array<int32_t, 6> s{};
        for (int k = 0; k < 6; ++k) s[static_cast<std::size_t>(k)] = ktac(k + 1);
        return s;
    }
};

using S3 = std::array<int32_t, 3>;

// B held: the states are left as they are and nothing is printed.
TEST_F(ProbPieces, APieceRestrainedInAllItsRigidMotionsIsLeftAlone) {
    const struct {
        const char *name;
        S3 i1, i2;
    } cases[] = {
        {"I1 in contact", {1, 1, 1}, {0, 0, 0}},
        {"two pairs of I1 in contact", {1, 0, 1}, {0, 0, 0}},
        {"a pair asked to open keeps its stiffness", {-1, -1, -1}, {0, 0, 0}},
        {"contact at one end of I1, sliding at the other", {1, 0, 3}, {0, 0, 0}},
        {"sliding I1, one pair of I2 in contact", {3, 4, 3}, {0, 1, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        states(c.i1, c.i2);
        const auto before = now();
        EXPECT_TRUE(check().empty());
        EXPECT_EQ(now(), before);
    }
    EXPECT_EQ(listing(), "");
}

// B loose: the open pairs of I2 (the last interface on its border, its
// other side held) are closed, B reported by its element number.
TEST_F(ProbPieces, ALoosePieceIsTiedByTheOpenPairsOfOneInterface) {
    using Slid = std::vector<std::pair<int64_t, int32_t>>;
    const struct {
        const char *name;
        S3 i1, i2, i2_after;
        Slid slid;
    } cases[] = {
        {"all open", {0, 0, 0}, {0, 0, 0}, {2, 2, 2}, {}},
        {"sliding pairs slide along x", {3, 4, 3}, {0, 0, 0}, {2, 2, 2}, {}},
        {"one pair in contact: the rotation about it", {0, 1, 0}, {0, 0, 0}, {2, 2, 2}, {}},
        {"sliding pairs at either end, on both sides", {3, 0, 0}, {0, 0, 4}, {2, 2, 4}, {}},
        {"an open middle pair of I2 between sliding ones", {0, 0, 0}, {3, 0, 4}, {3, 2, 4}, {}},
        // No open pair on the border: the sliding pairs of I2 are closed
        // and listed with the state they slid in.
        {"every pair of both interfaces slides", {3, 4, 3}, {3, 3, 4}, {2, 2, 2}, {{4, 3}, {5, 3}, {6, 4}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        states(c.i1, c.i2);
        EXPECT_EQ(check(), std::vector<int32_t>{2});
        const std::array<int32_t, 6> expected{c.i1[0], c.i1[1], c.i1[2], c.i2_after[0], c.i2_after[1],
                                              c.i2_after[2]};
        EXPECT_EQ(now(), expected);
        EXPECT_EQ(slid(), c.slid);
    }
    std::istringstream lines(listing());
    int n = 0;
    for (std::string l; std::getline(lines, l); ++n) {
        EXPECT_NE(l.find("IE EST LIBRE !"), std::string::npos) << l;
        EXPECT_EQ(l.substr(l.find_last_not_of(' ')), "2") << l;
    }
    EXPECT_EQ(n, 6);
}

// The stiffness the matrix holds: law 3 has no shear, a group of zero
// stiffness none; a prescribed degree of freedom of B holds it; in
// axisymmetry only the axial translation is a rigid motion.
TEST_F(ProbPieces, LawStiffnessPrescribedValuesAndAxisymmetry) {
    states({1, 1, 1}, {0, 0, 0});
    law(2, 3, 1.0e4);
    EXPECT_EQ(check(), std::vector<int32_t>{2}) << "law 3 in contact slides";
    states({1, 1, 1}, {0, 0, 0});
    law(2, 2, 0.0);
    EXPECT_EQ(check(), std::vector<int32_t>{2}) << "no stiffness";
    law(2, 2, 1.0e4);
    states({0, 0, 0}, {0, 0, 0});
    kneq(2 * 12) = -7; // node 12 of B held along y
    EXPECT_TRUE(check().empty());
    kneq(2 * 12) = 100;
    states({3, 4, 3}, {0, 0, 0});
    law(2, 2, 1.0e4, 2);
    law(3, 2, 1.0e4, 2);
    EXPECT_TRUE(check().empty()) << "axisymmetric, sliding on a horizontal interface";
    states({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(check(), std::vector<int32_t>{2});
}

// Four blocks: B and C, between the held blocks A and D, each hang on a
// sliding interface (end pairs sliding, middle pair open) and are tied to
// each other by the middle pair of I2 in contact.  Each alone, the other
// held, is restrained; together they slide along x: one of the open
// middle pairs towards a held block is closed.
TEST_F(ProbPieces, PiecesHeldOnlyByOneAnotherAreLooseTogether) {
    nb = 4;
    build();
    const int32_t s[9] = {3, 0, 4, 0, 1, 0, 3, 0, 4};
    for (int k = 0; k < 9; ++k) ktac(k + 1) = s[k];
    const std::vector<int32_t> freed = check();
    ASSERT_EQ(freed.size(), 1u);
    EXPECT_TRUE((pair(2) == 2 && pair(8) == 0 && freed[0] == 2) || (pair(2) == 0 && pair(8) == 2 && freed[0] == 3))
        << pair(2) << " " << pair(8) << " " << freed[0];
    for (int k : {1, 3, 4, 5, 6, 7, 9}) EXPECT_EQ(pair(k), s[k - 1]) << k;
}

} // namespace
} // namespace voran
