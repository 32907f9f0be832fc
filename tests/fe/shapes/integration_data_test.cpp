// Integration-point work blocks (areas, products, hand-computed values),
// initial stresses at the points, and the integration-data work file with
// its one-block cache.
#include "fe/shapes/integration.hpp"

#include "kernel/module_loop.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::FeFixture;

bool is_infinite(const std::string &type) { return type.substr(2, 3) == "IQ6"; }

// Area offsets of a plane block.
struct Areas {
    int64_t p2, p3, p3b, p4, p5, length;
};
Areas plane_areas(int32_t npi, int32_t inel, bool infinite) {
    Areas a{};
    a.p2 = 1 + npi;
    a.p3 = a.p2 + int64_t(npi) * inel;
    a.p3b = a.p3 + 2 * int64_t(npi) * inel;
    a.p4 = infinite ? a.p3b + 2 * int64_t(npi) * inel : a.p3b;
    a.p5 = a.p4 + 2 * int64_t(inel) * (inel + 1);
    a.length = a.p5 + int64_t(inel) * (inel + 1) / 2 - 1;
    return a;
}

// A family routine for the tests: fills the plane block of its type under
// the set-up codes; prefix "RL" (springs) has no integration data.
int calls = 0;
int32_t last_inel = 0;
void test_family(ElementCall &c) {
    ++calls;
    last_inel = c.inel;
    if (c.type.substr(0, 2) == "RL") return;
    std::array<double, 12> xi{}, eta{};
    cpint1(c.nodes, c.npi, c.vint, FView<double>(xi.data(), 12), FView<double>(eta.data(), 12), c.icod, c.type);
    const Areas a = plane_areas(c.npi, c.inel, is_infinite(c.type));
    if (is_infinite(c.type))
        int1i(c.nodes, c.vint, c.vint.at(a.p2), c.vint.at(a.p3), c.vint.at(a.p3b), c.vint.at(a.p4), c.vint.at(a.p5),
              FView<double>(xi.data(), 12), FView<double>(eta.data(), 12), c.kprop, c.inel, c.npi, c.type);
    else
        int1(c.nodes, c.vint, c.vint.at(a.p2), c.vint.at(a.p3), c.vint.at(a.p4), c.vint.at(a.p5),
             FView<double>(xi.data(), 12), FView<double>(eta.data(), 12), c.inel, c.npi, c.type);
}

std::vector<double> fill_block(const std::string &type, int32_t inel, int32_t icod = 1) {
    std::vector<double> v(2000, -7.0);
    std::vector<int32_t> kn(27, 1), kprop(50, 0);
    kprop[0] = 110;
    ElementCall c;
    c.nodes = FView<int32_t>(kn.data(), 27);
    c.kprop = FView<int32_t>(kprop.data(), 50);
    c.vint = FView<double>(v.data(), 2000);
    c.inel = inel;
    c.type = type;
    c.icod = icod;
    test_family(c);
    return v;
}

TEST(WorkBlocks, Q4BlockByHand) {
    EXPECT_EQ(work_block_length(2, 4, 4, false), 102);
    EXPECT_EQ(work_block_length(3, 8, 8, false), 8 * 33 + 5 * 8 * 9);
    EXPECT_EQ(work_block_length(2, 6, 9, true), 9 * 31 + 5 * 21);
    EXPECT_EQ(work_block_length(3, 16, 27, true), 27 * 113 + 5 * 16 * 17);
    const std::vector<double> v = fill_block("MBQ4    ", 4);
    const Areas a = plane_areas(4, 4, false);
    ASSERT_EQ(a.length, 102);
    EXPECT_EQ(v[102], -7.0); // nothing past the block
    // Area 5: (1,1) = int C1^2 = 4/9, (1,2) = int C1 C2 = 2/9, then (1,3), (1,4), (2,2) ...
    EXPECT_NEAR(v[a.p5 - 1], 4.0 / 9, 1e-13);
    EXPECT_NEAR(v[a.p5], 2.0 / 9, 1e-13);
    EXPECT_NEAR(v[a.p5 + 1], 1.0 / 9, 1e-13);
    EXPECT_NEAR(v[a.p5 - 1 + 4], 4.0 / 9, 1e-13); // (2,2)
    // Area 4, pair (1,1): int (dxi C1)^2 = 1/3; pair (2,1): second value
    // int dxi N2 deta N1 = -1/4, third int deta N2 dxi N1 = 1/4.
    EXPECT_NEAR(v[a.p4 - 1], 1.0 / 3, 1e-13);
    EXPECT_NEAR(v[a.p4 - 1 + 4 + 1], -0.25, 1e-13);
    EXPECT_NEAR(v[a.p4 - 1 + 4 + 2], 0.25, 1e-13);
    // Filling the same block twice gives the same values.
    EXPECT_EQ(fill_block("MBQ4    ", 4), v);
}

TEST(WorkBlocks, InfiniteProductsUseTheFieldDerivatives) {
    const std::vector<double> v = fill_block("MBIQ6   ", 6);
    const Areas a = plane_areas(9, 6, true);
    // Pair (1,1), xi xi: sum_g w dxi N1 dxi N1 from area 3, not area 3b.
    double s = 0.0, s_map = 0.0;
    for (int g = 0; g < 9; ++g) {
        const double d = v[a.p3 - 1 + 12 * g], m = v[a.p3b - 1 + 12 * g];
        s += v[g] * d * d;
        s_map += v[g] * m * m;
    }
    EXPECT_NEAR(v[a.p4 - 1], s, 1e-14);
    EXPECT_GT(std::abs(s - s_map), 1e-3);
}

class Sigini : public FeFixture {};

TEST_F(Sigini, LinearNodalStressesAtTheRuleOfNolint) {
    // sigma_c = c + 2 xi - 3 eta at the Q8 nodes; Q8 reproduces it exactly.
    const double pos[8][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (int32_t option : {11, 1}) {
        std::vector<double> sig(48, 99.0);
        for (int j = 0; j < 8; ++j)
            for (int c = 1; c <= 4; ++c) sig[4 * j + c - 1] = c + 2 * pos[j][0] - 3 * pos[j][1];
        std::vector<double> n(8), d(16), unused(1);
        std::vector<int32_t> kn = {1, 2, 3, 4, 5, 6, 7, 8};
        nolint.icod = option;
        sigini(FView<int32_t>(kn.data(), 8), FView<double>(sig.data(), 48), FView<double>(unused.data(), 1),
               FView<double>(n.data(), 8), FView<double>(d.data(), 16), 8, "MBQ8    ");
        const int npi = option == 11 ? 4 : 9;
        std::vector<double> w(12), xi(12), eta(12);
        int32_t m = 0;
        cpint1(FView<int32_t>(kn.data(), 8), m, FView<double>(w.data(), 12), FView<double>(xi.data(), 12),
               FView<double>(eta.data(), 12), option, "MBQ8    ");
        ASSERT_EQ(m, npi);
        for (int g = 0; g < npi; ++g)
            for (int c = 1; c <= 4; ++c) EXPECT_NEAR(sig[4 * g + c - 1], c + 2 * xi[g] - 3 * eta[g], 1e-13);
        // Past the points no nodal value stays (a pass that adds to the
        // stored stresses would double it); past the nodes nothing changes.
        for (int k = 4 * npi; k < 32; ++k) EXPECT_EQ(sig[k], 0.0) << k;
        for (int k = std::max(32, 4 * npi); k < 48; ++k) EXPECT_EQ(sig[k], 99.0) << k;
    }
}

// A small model for the work file.
struct Mesh {
    FArray<int32_t> knte, kpnte, kpgre, kprop;
    FArray<std::string> ktype;
    std::vector<int32_t> nodes, starts{1}, groups;
    std::vector<std::string> types;
    void add(const std::string &type, std::vector<int32_t> n, int32_t group) {
        nodes.insert(nodes.end(), n.begin(), n.end());
        starts.push_back(static_cast<int32_t>(nodes.size()) + 1);
        groups.push_back(group);
        types.push_back(type);
    }
    void build(int32_t ngroups, std::vector<int32_t> decay = {}) {
        const int32_t nelt = static_cast<int32_t>(types.size());
        knte.allocate(static_cast<int64_t>(nodes.size()));
        kpnte.allocate(nelt + 1);
        kpgre.allocate(nelt);
        ktype.allocate(nelt);
        kprop.allocate(int64_t(ngroups) * elem.ncg);
        for (std::size_t k = 0; k < nodes.size(); ++k) knte(k + 1) = nodes[k];
        for (int32_t e = 1; e <= nelt + 1; ++e) kpnte(e) = starts[e - 1];
        for (int32_t e = 1; e <= nelt; ++e) {
            kpgre(e) = groups[e - 1];
            ktype(e) = types[e - 1];
        }
        for (std::size_t g = 0; g < decay.size(); ++g) kprop(int64_t(g) * elem.ncg + 1) = decay[g];
        elem.nelt = nelt;
    }
};

class WorkFile : public FeFixture {
  protected:
    static constexpr int32_t kUnit = 20;
    void SetUp() override {
        FeFixture::SetUp();
        open_work(kUnit, "vint.work");
        calls = 0;
    }
    std::vector<double> vint = std::vector<double>(4000, 0.0);
    std::vector<int32_t> kinte;
    int32_t lrec = 0, nrb = 0;

    void build(Mesh &m, int32_t lrec_, int32_t icod = 1) {
        lrec = lrec_;
        nrb = lrec / acdir.ndir + 1;
        kinte.assign(2 * m.types.size(), -1);
        integr(m.knte, m.kpnte, m.ktype, m.kpgre, m.kprop, FView<double>(vint.data(), 4000),
               FView<int32_t>(kinte.data(), static_cast<int64_t>(kinte.size())), kUnit, lrec, nrb, icod, test_family);
    }
    int32_t fetch(Mesh &m, int32_t ie) {
        int32_t npi = -1;
        levint(m.knte, m.kpnte, m.ktype, m.kpgre, ie, m.kprop, FView<int32_t>(kinte.data(), static_cast<int64_t>(kinte.size())),
               kUnit, FView<double>(vint.data(), 4000), lrec, npi, test_family);
        return npi;
    }
};

TEST_F(WorkFile, OneBlockPerTypeName) {
    Mesh m;
    for (int e = 0; e < 500; ++e) m.add("MBQ8    ", {1, 2, 3, 4, 5, 6, 7, 8}, 1 + e % 2);
    for (int e = 0; e < 3; ++e) m.add("MBT6    ", {1, 2, 3, 4, 5, 6}, 3);
    m.add("RL2     ", {1, 2}, 3);
    m.build(3);
    build(m, 405);
    EXPECT_EQ(nrb, 1);
    EXPECT_EQ(calls, 3); // one set-up per distinct type name
    for (int e = 1; e <= 500; ++e) {
        ASSERT_EQ(kinte[2 * e - 2], 1);
        ASSERT_EQ(kinte[2 * e - 1], 9);
    }
    for (int e = 501; e <= 503; ++e) {
        EXPECT_EQ(kinte[2 * e - 2], 1 + nrb);
        EXPECT_EQ(kinte[2 * e - 1], 7);
    }
    EXPECT_EQ(kinte[2 * 504 - 2], 0);
    EXPECT_EQ(kinte[2 * 504 - 1], 0);
    // Element 501 fetches the T6 block as its family fills it.
    typea.name = std::string(8, ' ');
    EXPECT_EQ(fetch(m, 1), 9);
    EXPECT_EQ(fetch(m, 501), 7);
    const std::vector<double> t6 = fill_block("MBT6    ", 6);
    for (int k = 0; k < 238; ++k) ASSERT_EQ(vint[k], t6[k]) << k;
    // The spring: no data, the work block untouched.
    vint[0] = -3.0;
    EXPECT_EQ(fetch(m, 504), 0);
    EXPECT_EQ(vint[0], -3.0);
}

TEST_F(WorkFile, TheFileIsReadOnlyWhenTheTypeChanges) {
    Mesh m;
    m.add("MBQ4    ", {1, 2, 3, 4}, 1);
    m.add("MBQ4    ", {1, 2, 3, 4}, 1);
    m.add("MBT3    ", {1, 2, 3}, 1);
    m.add("MBQ4    ", {1, 2, 3, 4}, 1);
    m.build(1);
    build(m, 102);
    typea.name = std::string(8, ' ');
    EXPECT_EQ(fetch(m, 1), 4);
    vint[0] = -1.0; // a read would overwrite it
    EXPECT_EQ(fetch(m, 2), 4);
    EXPECT_EQ(vint[0], -1.0);
    EXPECT_EQ(fetch(m, 3), 3);
    EXPECT_NEAR(vint[0], 1.0 / 6, 1e-15);
    EXPECT_EQ(fetch(m, 4), 4);
    EXPECT_EQ(vint[0], 1.0);
    // Element 1 is read in any case.
    vint[0] = -1.0;
    EXPECT_EQ(fetch(m, 1), 4);
    EXPECT_EQ(vint[0], 1.0);
}

// The block the last read left is that work block's only: a fetch into
// another work block reads the file, and so does the first fetch of the
// next module, whose work file may have this one's unit and records.
TEST_F(WorkFile, ABlockIsReadAgainForAnotherWorkBlockOrTheNextModule) {
    Mesh m;
    for (int e = 0; e < 3; ++e) m.add("MBQ4    ", {1, 2, 3, 4}, 1);
    m.build(1);
    build(m, 102);
    typea.name = std::string(8, ' ');
    EXPECT_EQ(fetch(m, 1), 4);
    ASSERT_EQ(vint[0], 1.0);
    std::vector<double> other(4000, 0.0);
    int32_t npi = 0;
    levint(m.knte, m.kpnte, m.ktype, m.kpgre, 2, m.kprop,
           FView<int32_t>(kinte.data(), static_cast<int64_t>(kinte.size())), kUnit, FView<double>(other.data(), 4000),
           lrec, npi, test_family);
    EXPECT_EQ(npi, 4);
    EXPECT_EQ(other[0], 1.0);
    vint[0] = -1.0;
    clean_module_start();
    EXPECT_EQ(fetch(m, 2), 4);
    EXPECT_EQ(vint[0], 1.0);
}

TEST_F(WorkFile, GroupsShareABlockUnlessTheDecayCodeOfAnInfiniteTypeDiffers) {
    Mesh m;
    m.add("MBQ4    ", {1, 2, 3, 4}, 1);
    m.add("MBQ4    ", {1, 2, 3, 4}, 2);
    m.add("MBIQ6   ", {1, 2, 3, 4, 5, 6}, 1);
    m.add("MBIQ6   ", {1, 2, 3, 4, 5, 6}, 2);
    m.add("MBIQ6   ", {1, 2, 3, 4, 5, 6}, 1);
    m.build(2, {110, 113});
    build(m, static_cast<int32_t>(work_block_length(2, 6, 9, true)));
    EXPECT_EQ(kinte[2], kinte[0]); // same type name, other group properties: shared
    EXPECT_NE(kinte[6], kinte[4]); // decay codes 110 and 113: two blocks
    EXPECT_EQ(kinte[8], kinte[4]);
    typea.name = std::string(8, ' ');
    const Areas a = plane_areas(9, 6, true);
    fetch(m, 1);
    fetch(m, 3);
    const double map110 = vint[a.p3b - 1];
    fetch(m, 4); // same type name as element 3, other block: read
    const double map113 = vint[a.p3b - 1];
    EXPECT_NE(map110, map113);
    EXPECT_EQ(map110, fill_block("MBIQ6   ", 6)[a.p3b - 1]);
    fetch(m, 5);
    EXPECT_EQ(vint[a.p3b - 1], map110);
}

TEST_F(WorkFile, TransitionElementsAreRecomputedForEachElement) {
    Mesh m;
    m.add("MBQT    ", {1, 2, 3, 4, 5, 6, 7, 8}, 1);
    m.add("MBQT    ", {1, 2, 3, 4, 0, 0, 7, 8}, 1);
    m.add("MBQT    ", {1, 2, 3, 4, 0, 0, 7, 8}, 1);
    m.build(1);
    build(m, static_cast<int32_t>(work_block_length(2, 8, 9, false)));
    EXPECT_EQ(calls, 1);
    typea.name = std::string(8, ' ');
    EXPECT_EQ(fetch(m, 2), 9);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(last_inel, 6);
    EXPECT_EQ(fetch(m, 3), 9);
    EXPECT_EQ(calls, 3);
    // The six functions of the block sum to 1 at every point.
    for (int g = 0; g < 9; ++g) {
        double s = 0.0;
        for (int i = 0; i < 6; ++i) s += vint[9 + 6 * g + i];
        EXPECT_NEAR(s, 1.0, 1e-14);
    }
}

} // namespace
} // namespace voran
