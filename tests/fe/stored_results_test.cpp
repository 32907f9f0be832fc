/*
 * Tests routines that rescale, clear or rearrange element results kept in flat arrays, one stretch
 * of words per element. The fixture gives each element a group of its own, so properties set for a
 * group act on one element. The mesh must be built first, since the property accessors index the
 * arrays it allocates. Arrays filled with 1, 2, 3 and so on let a moved word show where it came
 * from.
 */
#include "fe/element_matrices.hpp"
#include "fe/recovery.hpp"
#include "records/families.hpp"
#include "records/model.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voran {
namespace {

class StoredResults : public testing::FeFixture {
  protected:
    FArray<int32_t> knte, kpnte, kpgre, kprop;
    FArray<std::string> ktype;
    FArray<double> vprop;

    // One element per group, `nodes` nodes each.
    void mesh(const std::vector<std::string> &types, int32_t nodes) {
        const int32_t n = int32_t(types.size());
        // The reset comes first because the array sizes below use ncg, ncm and nprel of the fresh
        // record.
        elem = Elem{};
        elem.nelt = n;
        elem.ngrpe = n;
        ktype.allocate(n);
        kpgre.allocate(n);
        kpnte.allocate(n + 1);
        knte.allocate(int64_t(n) * nodes);
        kprop.allocate(int64_t(n) * elem.ncg);
        vprop.allocate(int64_t(n) * (elem.ncm + elem.nprel));
        for (int32_t e = 1; e <= n; ++e) {
            ktype(e) = types[e - 1];
            kpgre(e) = e;
            kpnte(e) = (e - 1) * nodes + 1;
        }
        kpnte(n + 1) = n * nodes + 1;
    }
    int32_t &ip(int32_t g, int32_t w) { return kprop(int64_t(g - 1) * elem.ncg + w); }
    double &rp(int32_t g, int32_t w) { return vprop(int64_t(g - 1) * (elem.ncm + elem.nprel) + w); }
};

TEST_F(StoredResults, ModistScalesShearOfSolidFamiliesOnly) {
    mesh({"MBQ4    ", "PBxx    "}, 4);
    std::vector<double> t(16, 1.0);
    FView<double> vt(t.data(), 16);
    // A last argument of 2 halves the shear words and 1 doubles them: word 3 of every four in the
    // first element, words 4 to 6 of every six in the MTH8 element below.
    modist(vt, ktype, 2, 8, 4, 2, 2);
    EXPECT_EQ(t, (std::vector<double>{1, 1, 0.5, 1, 1, 1, 0.5, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    modist(vt, ktype, 2, 8, 4, 2, 1);
    EXPECT_EQ(t[2], 1.0);
    std::vector<double> t3(12, 1.0);
    mesh({"MTH8    "}, 8);
    modist(FView<double>(t3.data(), 12), ktype, 1, 12, 6, 3, 1);
    EXPECT_EQ(t3, (std::vector<double>{1, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 2}));
}

TEST_F(StoredResults, NulsigClearsGroupsWithoutStiffness) {
    mesh({"MBQ4    ", "MBQ4    ", "FDQ4    ", "MBQ4    "}, 4);
    cont.nsig = 2;
    rp(1, 2) = 1e-10; // kept
    rp(2, 2) = 0.0;   // cleared
    rp(3, 1) = -1.0;  // interface: stresses cleared, state kept
    rp(4, 2) = 0.0;
    // Words 2 and 4 sum to 0 + 3, so group 4 counts as stiff although its word 2 alone is zero.
    ip(4, 1) = 25; // model 25: E = words 2 + 4
    rp(4, 4) = 3.0;
    // Two stress words and three state words per element.
    std::vector<double> sig(8, 1.0), state(12, 1.0);
    nulsig(ktype, kpgre, kprop, vprop, FView<double>(state.data(), 12), 3, FView<double>(sig.data(), 8));
    EXPECT_EQ(sig, (std::vector<double>{1, 1, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(state, (std::vector<double>{1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1}));
}

TEST_F(StoredResults, SorcmcWithOneLayer) {
    mesh({"COQ4    ", "COQ4    "}, 4);
    gescoq.nnode = 1;
    cont.nsig = 40;
    ip(1, 1) = 2;
    ip(1, 5) = 1;
    ip(2, 1) = 1; // standard shell: untouched
    std::vector<double> t(80);
    for (int32_t k = 0; k < 80; ++k) t[k] = k + 1.0;
    const std::vector<double> before = t;
    sorcmc(FView<double>(t.data(), 80), knte, kpnte, ktype, kpgre, kprop, FView<double>());
    for (int32_t k = 0; k < 24; ++k) EXPECT_EQ(t[k], before[k]);
    // The 24 leading words stay, word 25 is set to 1, and 12 words copied from the start of the
    // element follow from word 26.
    EXPECT_EQ(t[24], 1.0);
    for (int32_t k = 0; k < 12; ++k) EXPECT_EQ(t[25 + k], before[k]);
    for (int32_t k = 40; k < 80; ++k) EXPECT_EQ(t[k], before[k]);
    cont.nsig = 5001;
    EXPECT_EQ(stops([&] { sorcmc(FView<double>(t.data(), 80), knte, kpnte, ktype, kpgre, kprop, FView<double>()); }),
              1);
    EXPECT_EQ(status_code(), "801");
}

TEST_F(StoredResults, SorpmfRearrangesMultifibreBeams) {
    mesh({"PP2x    ", "PT2x    "}, 2);
    cont.nsig = 40;
    ip(1, 3) = 1; // one fibre: s = 3 n NF = 6
    ip(2, 1) = 1; // PT2 with another model: untouched
    std::vector<double> t(80);
    for (int32_t k = 0; k < 80; ++k) t[k] = k + 1.0;
    sorpmf(FView<double>(t.data(), 80), knte, kpnte, ktype, kpgre, kprop, FView<double>());
    EXPECT_EQ(t[0], 0.0);
    EXPECT_EQ(t[1], 1.0);
    EXPECT_EQ(t[2], 7.0);  // V(s + 1)
    EXPECT_EQ(t[8], 14.0); // V(s + 7 + 1), one word further for PP2
    // (7 + 14) / 2, the mean of the two values above.
    EXPECT_EQ(t[14], 10.5);
    EXPECT_EQ(t[20], 1.0);
    EXPECT_EQ(t[21], 1.0); // fibre values V(1..6)
    EXPECT_EQ(t[40], 41.0);
}

} // namespace
} // namespace voran
