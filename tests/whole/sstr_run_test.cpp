// Whole runs of module SSTR on chains of BB2 bars along x, node 1 fixed and
// the transverse motions held, every bar of length 1 with E S = 1 (spring
// k = 1) and rho S L = 6 (consistent mass [[2, 1], [1, 2]]).  Three springs,
// the free end retained: Kc = 1/3 and, under a unit load at node 2,
// fc = 1/3.  Nodes 4 then 3 retained: Kc = [[1, -1], [-1, 3/2]] and
// fc = (0, 1/2).  Two bars under A K + B C with A = 1, B = -0.1, the tip
// retained: Kc = 0.8 - 1.1^2 / 1.6 = 0.04375.  The files hold one framed
// big-endian record each; a LINE after SSTR gives LINE's own results; bad
// retained-degree-of-freedom records stop the run; a TEST run writes
// nothing.  A PB2 cantilever gives the beam's tip stiffness and, under a
// uniform load, the exact tip deflection and rotation from Kc^-1 fc, the
// same with the matrix in blocks, also when a block boundary falls among the
// retained equations.  A chain fixed at both ends whose retained
// node precedes the internal one, under a load at each node in turn, and a
// portal frame against its static condensation by hand.
#include "data_text.hpp"
#include "record_bytes.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

// A chain of `bars` bars (nodes 1 to bars + 1 along x), node 1 fixed, the
// transverse motion held everywhere, a unit x load at node 2.
std::string chain(int bars) {
    const int nnt = bars + 1;
    std::string d = "EXEC\nCOOR\n1 0\n" + std::to_string(nnt) + " 2\n";
    for (int i = 0; i < nnt; ++i) d += std::to_string(i) + ". 0.\n";
    d += "ELEM\n1 0\n" + std::to_string(bars) + " 1\n";
    for (int e = 0; e <= bars; ++e) d += std::to_string(2 * e + 1) + (e == bars ? "\n" : " ");
    for (int e = 1; e <= bars; ++e) d += std::to_string(e) + ' ' + std::to_string(e + 1) + (e == bars ? "\n" : " ");
    for (int e = 1; e <= bars; ++e) d += std::string("BB2") + (e == bars ? "\n" : " ");
    for (int e = 1; e <= bars; ++e) d += std::string("1") + (e == bars ? "\n" : " ");
    d += "bar\n3 6. 1. 1.\n";
    d += "COND\n1\nIMP\n2\n1 1\n1\n0.\n2\n" + std::to_string(nnt);
    for (int n = 1; n <= nnt; ++n) d += ' ' + std::to_string(n);
    d += "\n2\n";
    for (int n = 1; n <= nnt; ++n) d += "0.\n";
    d += "0\nCHAR\n1\nSOL\n0\n2\n1 2\n1\n1.\n0\n";
    return d;
}

// SSTR writing both files, with the retained records `records` (ending
// with IGEN = 0) and `indic` the INDIC record.
std::string sstr(const std::string &records, const std::string &indic = "0", int mexe = 2) {
    return "SSTR\n" + std::to_string(mexe) + "\n1\nkc.bin\n1\nfc.bin\n" + indic + "\n" + records;
}

// The values of a file holding one framed record of 8-byte reals.
std::vector<double> record_values(const std::string &bytes) {
    EXPECT_GE(bytes.size(), 8u);
    if (bytes.size() < 8) return {};
    const std::string head = bytes.substr(0, 4), tail = bytes.substr(bytes.size() - 4);
    EXPECT_EQ(head, tail);
    EXPECT_EQ(head, be32(uint32_t(bytes.size() - 8)));
    std::vector<double> v;
    for (std::size_t p = 4; p + 8 <= bytes.size() - 4; p += 8) {
        uint64_t x = 0;
        for (std::size_t k = 0; k < 8; ++k) x = (x << 8) | static_cast<unsigned char>(bytes[p + k]);
        v.push_back(std::bit_cast<double>(x));
    }
    return v;
}

struct CondensedCase {
    const char *name;
    int bars;
    std::string indic, records;
    std::vector<double> kc, fc;
};

class SstrChain : public ::testing::TestWithParam<CondensedCase> {};

TEST_P(SstrChain, WritesTheCondensedMatrixAndLoad) {
    const CondensedCase &p = GetParam();
    const Study study = run_voran(chain(p.bars) + sstr(p.records, p.indic) + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> kc = record_values(study.read("kc.bin"));
    const std::vector<double> fc = record_values(study.read("fc.bin"));
    ASSERT_EQ(kc.size(), p.kc.size());
    ASSERT_EQ(fc.size(), p.fc.size());
    for (std::size_t i = 0; i < kc.size(); ++i) EXPECT_NEAR(kc[i], p.kc[i], 1e-14) << i;
    for (std::size_t i = 0; i < fc.size(); ++i) EXPECT_NEAR(fc[i], p.fc[i], 1e-14) << i;
    EXPECT_NE(study.screen.find("Size control"), std::string::npos);
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("COMPUTATION OF THE STIFFNESS MATRIX OF A SUB-STRUCTURE"), std::string::npos);
    EXPECT_NE(listing.find("Number of blocks required by [R] = 1"), std::string::npos);
    EXPECT_NE(listing.find("CONDENSED STIFFNESS MATRIX"), std::string::npos);
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SstrChain,
    ::testing::Values(
        CondensedCase{"FreeEnd", 3, "0", "3\n1 4\n1 0\n0\n", {1.0 / 3}, {1.0 / 3}},
        // Generated 4, 3 (decreasing); node 4 listed again and the held
        // transverse components flagged: neither adds an equation.
        CondensedCase{"TwoInTheOrderRead", 3, "0", "1\n4 3 -1\n1 1\n3\n1 4\n1 0\n0\n", {1.0, -1.0, 1.5}, {0.0, 0.5}},
        CondensedCase{"EveryFreeEquation", 1, "0", "3\n1 2\n1 0\n0\n", {1.0}, {1.0}},
        CondensedCase{"AKPlusBC", 2, "1 1. -0.1", "3\n1 3\n1 0\n0\n", {0.8 - 1.1 * 1.1 / 1.6}, {1.1 / 1.6}}),
    [](const ::testing::TestParamInfo<CondensedCase> &i) { return std::string(i.param.name); });

TEST(SstrThenLine, LineGivesItsOwnResultsAndReactions) {
    const std::string line = "IMPR\n2 2\nLINE\n1\n0 0\n";
    const Study alone = run_voran(chain(3) + line + "STOP\n");
    const Study after = run_voran(chain(3) + sstr("3\n1 2\n1 0\n0\n", "1 1. -0.1") + line + "STOP\n");
    ASSERT_EQ(alone.exit_status, 0) << alone.screen;
    ASSERT_EQ(after.exit_status, 0) << after.screen;
    const auto a = read_listing_cases(alone.read("etude_calc.list"), 2);
    const auto b = read_listing_cases(after.read("etude_calc.list"), 2);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    ASSERT_FALSE(a[0].displacements.empty());
    EXPECT_EQ(a[0].displacements, b[0].displacements);
    ASSERT_FALSE(a[0].reactions.empty());
    EXPECT_EQ(a[0].reactions, b[0].reactions);
    // u2 = 1 under the unit load at node 2; the support takes -1.
    EXPECT_NEAR(a[0].displacements.at(2)[0], 1.0, 1e-6);
    keep_on_failure(alone);
    keep_on_failure(after);
}

// A LINE on the multifrontal solver leaves no skyline profile: SSTR
// condenses on the skyline storage all the same.
TEST(SstrAfterMultifrontal, CondensesOnTheSkyline) {
    const Study study =
        run_voran(chain(3) + "LINE\n1\n0 0\nMUL\n1 0\n" + sstr("3\n1 4\n1 0\n0\n") + "STOP\n");
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> kc = record_values(study.read("kc.bin"));
    ASSERT_EQ(kc.size(), 1u);
    EXPECT_NEAR(kc[0], 1.0 / 3, 1e-14);
    keep_on_failure(study);
}

// A cantilever of 4 PB2 beams, L = 4, EI = 2.24e8 (E = 210 GPa, I =
// 0.2 x 0.4^3 / 12, no shear area), clamped at node 1, its tip retained:
// Kc = (EI / L^3) [[12, -6L], [-6L, 4L^2]]; the deflection alone 3 EI / L^3.
// `load` is the CHAR block, if any.
std::string cantilever(const std::string &flags, const std::string &load = "") {
    return "EXEC\nCOOR\n1 0\n5 2\n0. 0.\n1. 0.\n2. 0.\n3. 0.\n4. 0.\nELEM\n1 0\n4 1\n1 3 5 7 9\n"
           "1 2 2 3 3 4 4 5\nPB2 PB2 PB2 PB2\n1 1 1 1\nbeams\n1 0. 210.E9 0.3 0.08 0. " +
           real(0.2 * 0.4 * 0.4 * 0.4 / 12) + " 0.\nCOND\n1\nIMP\n2\n1 1\n1\n0.\n2\n1 1\n2\n0.\n2\n1 1\n3\n0.\n0\n" +
           load + sstr("3\n1 5\n" + flags + "\n0\n") + "STOP\n";
}

TEST(SstrCantilever, GivesTheBeamTipStiffness) {
    const double ei = 210.0e9 * 0.2 * 0.4 * 0.4 * 0.4 / 12, l = 4.0, k = ei / (l * l * l);
    const struct {
        std::string flags;
        std::vector<double> kc;
    } cases[] = {{"0 1 1", {12 * k, -6 * l * k, 4 * l * l * k}}, {"0 1 0", {3 * k}}};
    for (const auto &c : cases) {
        const Study study = run_voran(cantilever(c.flags));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::vector<double> kc = record_values(study.read("kc.bin"));
        ASSERT_EQ(kc.size(), c.kc.size()) << c.flags;
        for (std::size_t i = 0; i < kc.size(); ++i) EXPECT_NEAR(kc[i], c.kc[i], 1e-10 * std::fabs(c.kc[i])) << i;
        keep_on_failure(study);
    }
}

// Under a uniform pressure q (downwards), Kc^-1 fc is the exact tip
// deflection and rotation of the cantilever: -q L^4 / 8 EI, -q L^3 / 6 EI.
TEST(SstrCantilever, CondensedLoadGivesTheTipDisplacementUnderAUniformLoad) {
    const double ei = 210.0e9 * 0.2 * 0.4 * 0.4 * 0.4 / 12, l = 4.0, q = 1.0e4;
    const Study study = run_voran(cantilever("0 1 1", "CHAR\n1\nPUR\n4 2\n1 2 2 3 3 4 4 5\n" + real(q) + "\n"));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> kc = record_values(study.read("kc.bin"));
    const std::vector<double> fc = record_values(study.read("fc.bin"));
    ASSERT_EQ(kc.size(), 3u);
    ASSERT_EQ(fc.size(), 2u);
    // Packed by columns: Kc = [[kc0, kc1], [kc1, kc2]].
    const double det = kc[0] * kc[2] - kc[1] * kc[1];
    const double v = (kc[2] * fc[0] - kc[1] * fc[1]) / det, theta = (kc[0] * fc[1] - kc[1] * fc[0]) / det;
    const double v_exact = -q * l * l * l * l / (8 * ei), theta_exact = -q * l * l * l / (6 * ei);
    EXPECT_NEAR(v, v_exact, 1e-9 * std::fabs(v_exact));
    EXPECT_NEAR(theta, theta_exact, 1e-9 * std::fabs(theta_exact));
    keep_on_failure(study);
}

// The matrix in blocks of a small pool gives the in-memory answer.  The
// profile (39 terms) is cut into blocks of 16: equations 1-6, 7-10, 11-12.
// Tip deflection and rotation retained (equations 11 and 12): the last block
// already holds them.  The rotation alone (equation 12): the last block is
// cut before it, and Kc = 4EI/L - (6EI/L^2)^2 / (12EI/L^3) = EI/L with
// Kc^-1 fc = -q L^3 / 6 EI.
TEST(SstrCantilever, InBlocksGivesTheInMemoryAnswer) {
    const double ei = 210.0e9 * 0.2 * 0.4 * 0.4 * 0.4 / 12, l = 4.0, q = 1.0e4;
    const std::string load = "CHAR\n1\nPUR\n4 2\n1 2 2 3 3 4 4 5\n" + real(q) + "\n";
    for (const std::string flags : {"0 1 1", "0 0 1"}) {
        const Study memory = run_voran(cantilever(flags, load));
        const Study blocks = run_voran_with(cantilever(flags, load), {{"DEDIVA", "35 20000\n"}});
        ASSERT_EQ(memory.exit_status, 0) << memory.screen;
        ASSERT_EQ(blocks.exit_status, 0) << blocks.screen;
        const std::string listing = blocks.read("etude_calc.list");
        EXPECT_NE(listing.find("BLOCK STORAGE"), std::string::npos) << flags;
        EXPECT_NE(listing.find("Number of blocks required by [R] = 1"), std::string::npos) << flags;
        for (const char *file : {"kc.bin", "fc.bin"}) {
            const std::vector<double> expected = record_values(memory.read(file));
            const std::vector<double> got = record_values(blocks.read(file));
            ASSERT_EQ(got.size(), expected.size()) << flags << ' ' << file;
            for (std::size_t i = 0; i < got.size(); ++i)
                EXPECT_NEAR(got[i], expected[i], 1e-12 * std::fabs(expected[i])) << flags << ' ' << file << i;
        }
        if (flags == "0 0 1") {
            const std::vector<double> kc = record_values(blocks.read("kc.bin"));
            const std::vector<double> fc = record_values(blocks.read("fc.bin"));
            ASSERT_EQ(kc.size(), 1u);
            ASSERT_EQ(fc.size(), 1u);
            EXPECT_NEAR(kc[0], ei / l, 1e-10 * ei / l);
            EXPECT_NEAR(fc[0] / kc[0], -q * l * l * l / (6 * ei), 1e-10 * q * l * l * l / (6 * ei));
        }
        keep_on_failure(memory);
        keep_on_failure(blocks);
    }
}

// Blocks of 18 terms: equations 1-7, 8-11, 12; the retained equations 11
// and 12 span two blocks but their 9 terms fit in one, so the boundary moves
// before equation 11 and the condensation gives the in-memory answer.
TEST(SstrCantilever, RetainedEquationsOverTwoBlocksAreMovedIntoOne) {
    const Study memory = run_voran(cantilever("0 1 1"));
    const Study blocks = run_voran_with(cantilever("0 1 1"), {{"DEDIVA", "40 20000\n"}});
    ASSERT_EQ(memory.exit_status, 0) << memory.screen;
    ASSERT_EQ(blocks.exit_status, 0) << blocks.screen;
    const std::string listing = blocks.read("etude_calc.list");
    EXPECT_NE(listing.find("BLOCK STORAGE"), std::string::npos);
    EXPECT_NE(listing.find("Number of blocks required by [R] = 1"), std::string::npos) << listing;
    for (const char *file : {"kc.bin", "fc.bin"}) {
        const std::vector<double> expected = record_values(memory.read(file));
        const std::vector<double> got = record_values(blocks.read(file));
        ASSERT_EQ(got.size(), expected.size()) << file;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-12 * std::fabs(expected[i]) + 1e-300) << file << i;
    }
    keep_on_failure(memory);
    keep_on_failure(blocks);
}

// A TEST run reads and numbers, plans the storage and writes nothing: both
// files, created empty, are removed at the end of the run like every empty
// output file.
TEST(SstrTestRun, ReadsAndNumbersButWritesNothing) {
    std::string data = chain(3) + sstr("3\n1 4\n1 0\n0\n") + "STOP\n";
    data.replace(0, 4, "TEST");
    const Study study = run_voran(data);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    EXPECT_FALSE(study.exists("kc.bin"));
    EXPECT_FALSE(study.exists("fc.bin"));
    EXPECT_NE(study.screen.find("NKG"), std::string::npos);
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("COMPUTATION OF THE STIFFNESS MATRIX OF A SUB-STRUCTURE"), std::string::npos);
    EXPECT_EQ(listing.find("Number of blocks required by [R]"), std::string::npos);
    EXPECT_NE(listing.find("ONE MATRIX IN MEMORY"), std::string::npos);
    EXPECT_EQ(listing.find("CONDENSED STIFFNESS MATRIX"), std::string::npos);
    keep_on_failure(study);
}

// Three bars, both ends fixed, node 2 retained: node 3 is the internal
// equation 1 and node 2 the retained equation 2, against their order in the
// degrees of freedom.  Kc = 2 - 1/2 = 3/2; a unit load at node 2 gives
// fc = 1, at node 3 fc = 1/2 (half of it reaches node 2), at a fixed node 0.
std::string fixed_chain(int loaded) {
    return "EXEC\nCOOR\n1 0\n4 2\n0. 0.\n1. 0.\n2. 0.\n3. 0.\nELEM\n1 0\n3 1\n1 3 5 7\n1 2 2 3 3 4\n"
           "BB2 BB2 BB2\n1 1 1\nbar\n3 6. 1. 1.\nCOND\n1\nIMP\n2\n2 1 4\n1\n0.\n0.\n2\n4 1 2 3 4\n2\n0.\n0.\n0.\n0.\n"
           "0\nCHAR\n1\nSOL\n0\n2\n1 " +
           std::to_string(loaded) + "\n1\n1.\n0\n" + sstr("3\n1 2\n1 0\n0\n") + "STOP\n";
}

TEST(SstrFixedChain, LoadAtEveryNodeReachesItsEquation) {
    const double expected[] = {0.0, 1.0, 0.5, 0.0};
    for (int node = 1; node <= 4; ++node) {
        const Study study = run_voran(fixed_chain(node));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const std::vector<double> kc = record_values(study.read("kc.bin"));
        const std::vector<double> fc = record_values(study.read("fc.bin"));
        ASSERT_EQ(kc.size(), 1u);
        ASSERT_EQ(fc.size(), 1u);
        EXPECT_NEAR(kc[0], 1.5, 1e-14) << node;
        EXPECT_NEAR(fc[0], expected[node - 1], 1e-14) << "load at node " << node;
        keep_on_failure(study);
    }
}

// A portal frame of PB2 beams (Euler-Bernoulli: no shear area): columns
// 1-2 and 4-3 of height 3, beam 2-3 of length 4, nodes 1 and 4 clamped.  The
// six free degrees of freedom (u, v, theta of nodes 2 and 3) are numbered
// d = 1 .. 6 in that order; retained are u3, theta3 then u2, in this order.
// Every free degree of freedom carries a distinct nodal load.  The
// reference is the static condensation of the 6 x 6 matrix assembled here
// from the closed-form stiffness of the plane frame element.
namespace frame {

constexpr double kE = 2.0e5, kA = 0.02, kI = 1.0e-4;

using Matrix = std::vector<std::vector<double>>;

// The element stiffness in global axes of a beam from (x1, y1) to (x2, y2),
// order (u1, v1, theta1, u2, v2, theta2).
Matrix element(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1, l = std::sqrt(dx * dx + dy * dy), c = dx / l, s = dy / l;
    const double a = kE * kA / l, b = 12 * kE * kI / (l * l * l), d = 6 * kE * kI / (l * l), e = 4 * kE * kI / l;
    const Matrix local = {{a, 0, 0, -a, 0, 0},   {0, b, d, 0, -b, d},   {0, d, e, 0, -d, e / 2},
                          {-a, 0, 0, a, 0, 0},   {0, -b, -d, 0, b, -d}, {0, d, e / 2, 0, -d, e}};
    Matrix t(6, std::vector<double>(6, 0.0));
    for (int n = 0; n < 2; ++n) {
        t[3 * n][3 * n] = c;
        t[3 * n][3 * n + 1] = s;
        t[3 * n + 1][3 * n] = -s;
        t[3 * n + 1][3 * n + 1] = c;
        t[3 * n + 2][3 * n + 2] = 1;
    }
    Matrix k(6, std::vector<double>(6, 0.0));
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            for (int p = 0; p < 6; ++p)
                for (int q = 0; q < 6; ++q) k[i][j] += t[p][i] * local[p][q] * t[q][j];
    return k;
}

// x := A^-1 b, Gaussian elimination with partial pivoting.
std::vector<double> solve(Matrix a, std::vector<double> b) {
    const std::size_t n = b.size();
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t p = k;
        for (std::size_t i = k + 1; i < n; ++i)
            if (std::fabs(a[i][k]) > std::fabs(a[p][k])) p = i;
        std::swap(a[k], a[p]);
        std::swap(b[k], b[p]);
        for (std::size_t i = k + 1; i < n; ++i) {
            const double f = a[i][k] / a[k][k];
            for (std::size_t j = k; j < n; ++j) a[i][j] -= f * a[k][j];
            b[i] -= f * b[k];
        }
    }
    std::vector<double> x(n);
    for (std::size_t i = n; i-- > 0;) {
        double r = b[i];
        for (std::size_t j = i + 1; j < n; ++j) r -= a[i][j] * x[j];
        x[i] = r / a[i][i];
    }
    return x;
}

} // namespace frame

TEST(SstrFrame, GivesTheHandCondensedStiffnessAndLoad) {
    using namespace frame;
    const double xy[4][2] = {{0, 0}, {0, 3}, {4, 3}, {4, 0}};
    const int bars[3][2] = {{1, 2}, {2, 3}, {4, 3}};
    // The free degree of freedom (0 .. 5) of node n's component c, -1 when held.
    const auto dof = [](int n, int c) { return n == 2 || n == 3 ? 3 * (n - 2) + c : -1; };
    Matrix k(6, std::vector<double>(6, 0.0));
    for (const auto &b : bars) {
        const Matrix ke = element(xy[b[0] - 1][0], xy[b[0] - 1][1], xy[b[1] - 1][0], xy[b[1] - 1][1]);
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) {
                const int di = dof(b[i / 3], i % 3), dj = dof(b[j / 3], j % 3);
                if (di >= 0 && dj >= 0) k[di][dj] += ke[i][j];
            }
    }
    const std::vector<double> f = {1.0e3, -2.0e3, 3.0e2, 4.0e3, 5.0e3, -6.0e2};
    const std::vector<int> retained = {3, 5, 0}, internal = {1, 2, 4};

    // Kc = Kff - Kfi Kii^-1 Kif, fc = ff - Kfi Kii^-1 fi.
    Matrix kii(3, std::vector<double>(3));
    std::vector<double> fi(3);
    for (int i = 0; i < 3; ++i) {
        fi[i] = f[internal[i]];
        for (int j = 0; j < 3; ++j) kii[i][j] = k[internal[i]][internal[j]];
    }
    const std::vector<double> xf = solve(kii, fi);
    std::vector<std::vector<double>> x(3);
    for (int c = 0; c < 3; ++c) {
        std::vector<double> kif(3);
        for (int i = 0; i < 3; ++i) kif[i] = k[internal[i]][retained[c]];
        x[c] = solve(kii, kif);
    }
    std::vector<double> kc_expected, fc_expected;
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r <= c; ++r) {
            double v = k[retained[r]][retained[c]];
            for (int i = 0; i < 3; ++i) v -= k[retained[r]][internal[i]] * x[c][i];
            kc_expected.push_back(v);
        }
        double v = f[retained[c]];
        for (int i = 0; i < 3; ++i) v -= k[retained[c]][internal[i]] * xf[i];
        fc_expected.push_back(v);
    }

    std::string d = "EXEC\nCOOR\n1 0\n4 2\n0. 0.\n0. 3.\n4. 3.\n4. 0.\nELEM\n1 0\n3 1\n1 3 5 7\n"
                    "1 2 2 3 4 3\nPB2 PB2 PB2\n1 1 1\nframe\n1 0. " +
                    real(kE) + " 0.3 " + real(kA) + " 0. " + real(kI) + " 0.\nCOND\n1\nIMP\n";
    for (int c = 1; c <= 3; ++c) d += "2\n2 1 4\n" + std::to_string(c) + "\n0.\n0.\n";
    d += "0\nCHAR\n1\nSOL\n0\n";
    for (int c = 1; c <= 3; ++c)
        d += "2\n2 2 3\n" + std::to_string(c) + "\n" + real(f[c - 1]) + "\n" + real(f[c + 2]) + "\n";
    d += "0\n" + sstr("3\n1 3\n1 0 1\n3\n1 2\n1 0 0\n0\n") + "STOP\n";
    const Study study = run_voran(d);
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::vector<double> kc = record_values(study.read("kc.bin"));
    const std::vector<double> fc = record_values(study.read("fc.bin"));
    ASSERT_EQ(kc.size(), kc_expected.size());
    ASSERT_EQ(fc.size(), fc_expected.size());
    for (std::size_t i = 0; i < kc.size(); ++i)
        EXPECT_NEAR(kc[i], kc_expected[i], 1e-10 * std::fabs(kc_expected[0])) << "packed term " << i;
    for (std::size_t i = 0; i < fc.size(); ++i)
        EXPECT_NEAR(fc[i], fc_expected[i], 1e-10 * 6.0e3) << "retained " << i;
    keep_on_failure(study);
}

struct RefusedCase {
    const char *name;
    std::string data, word;
};

class SstrRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(SstrRefuses, StopsWithAMessage) {
    const RefusedCase &p = GetParam();
    const Study study = run_voran(chain(3) + p.data + "STOP\n");
    EXPECT_NE(study.exit_status, 0);
    EXPECT_NE(study.screen.find(p.word), std::string::npos) << study.screen;
    EXPECT_EQ(study.read("kc.bin").size(), 0u);
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SstrRefuses,
    ::testing::Values(RefusedCase{"ZeroStep", sstr("1\n2 4 0\n1 0\n0\n"), "IPAS"},
                      RefusedCase{"NodeOutsideTheModel", sstr("3\n1 5\n1 0\n0\n"), "KNUM"},
                      RefusedCase{"GeneratedNodeOutsideTheModel", sstr("1\n3 6 1\n1 0\n0\n"), "ILD,ILF"},
                      RefusedCase{"MoreNodesThanTheModel", sstr("3\n5 1 2 3 4 4\n1 0\n0\n"), "NP"},
                      RefusedCase{"UnknownIndic", sstr("3\n1 4\n1 0\n0\n", "2"), "INDIC"},
                      RefusedCase{"NothingRetained", sstr("3\n1 1\n1 1\n0\n"), "NDLF"}),
    [](const ::testing::TestParamInfo<RefusedCase> &i) { return std::string(i.param.name); });

} // namespace
} // namespace voran::whole
