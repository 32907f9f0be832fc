// Inverse connectivity, pointer spans, running numbers within a family and
// the diffusion-type test.
#include "fe/mesh_queries.hpp"

#include "fe_fixture.hpp"
#include "records/model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voran {
namespace {

using testing::FeFixture;

struct Connectivity {
    FArray<int32_t> knte, kpnte, kpgre;
    Connectivity(const std::vector<std::vector<int32_t>> &elements, const std::vector<int32_t> &groups) {
        int64_t total = 0;
        for (const auto &e : elements) total += static_cast<int64_t>(e.size());
        knte.allocate(total > 0 ? total : 1);
        kpnte.allocate(static_cast<int64_t>(elements.size()) + 1);
        kpgre.allocate(static_cast<int64_t>(groups.size()) > 0 ? static_cast<int64_t>(groups.size()) : 1);
        int64_t k = 1;
        for (std::size_t e = 0; e < elements.size(); ++e) {
            kpnte(e + 1) = static_cast<int32_t>(k);
            for (int32_t n : elements[e]) knte(k++) = n;
            kpgre(e + 1) = groups[e];
        }
        kpnte(elements.size() + 1) = static_cast<int32_t>(k);
    }
};

struct Inverse {
    std::vector<int32_t> pointers, list;
};

Inverse inverse(Connectivity &c, int32_t nnt, int32_t nelt, int32_t group) {
    Inverse r{std::vector<int32_t>(nnt + 2, -1), std::vector<int32_t>(32, 0)};
    iknteg(c.knte, c.kpnte, FView<int32_t>(r.list.data(), 32), FView<int32_t>(r.pointers.data(), nnt + 2), c.kpgre,
           nnt, nelt, group);
    r.list.resize(r.pointers[nnt] - 1);
    r.pointers.resize(nnt + 1);
    return r;
}

TEST(MeshQueries, InverseConnectivity) {
    Connectivity c({{1, 2, 3, 4}, {2, 5, 6, 3}}, {1, 2});
    Inverse r = inverse(c, 6, 2, 0);
    EXPECT_EQ(r.pointers, (std::vector<int32_t>{1, 2, 4, 6, 7, 8, 9}));
    EXPECT_EQ(r.list, (std::vector<int32_t>{1, 1, 2, 1, 2, 1, 2, 2}));
    // Group 2 only: nodes 1 and 4 hold no element.
    r = inverse(c, 6, 2, 2);
    EXPECT_EQ(r.pointers, (std::vector<int32_t>{1, 1, 2, 3, 3, 4, 5}));
    EXPECT_EQ(r.list, (std::vector<int32_t>{2, 2, 2, 2}));
    // No element of the group, and no element at all.
    r = inverse(c, 6, 2, 3);
    EXPECT_EQ(r.pointers, std::vector<int32_t>(7, 1));
    EXPECT_TRUE(r.list.empty());
    r = inverse(c, 6, 0, 0);
    EXPECT_EQ(r.pointers, std::vector<int32_t>(7, 1));
    // Empty slots (node 0) are skipped; a node twice in one element counts twice.
    Connectivity d({{1, 0, 2, 2}}, {1});
    r = inverse(d, 2, 1, 0);
    EXPECT_EQ(r.pointers, (std::vector<int32_t>{1, 2, 4}));
    EXPECT_EQ(r.list, (std::vector<int32_t>{1, 1, 1}));
}

TEST(MeshQueries, Noemax) {
    std::vector<int32_t> p = {1, 5, 13, 17};
    EXPECT_EQ(noemax(FView<int32_t>(p.data(), 4), 3), 8);
    EXPECT_EQ(noemax(FView<int32_t>(p.data(), 4), 0), 0);
}

class FamilyQueries : public FeFixture {};

TEST_F(FamilyQueries, RunningNumbersWithinAFamily) {
    FArray<std::string> ktype(6);
    const char *types[6] = {"MBQ4    ", "RL2     ", "MBT3    ", "MTH8    ", "MBQ8    ", "RL2     "};
    for (int e = 0; e < 6; ++e) ktype(e + 1) = types[e];
    elem.nelt = 6;
    int32_t n = 0;
    numpo(1, n, ktype, 1);
    EXPECT_EQ(n, 1);
    numpo(2, n, ktype, 9);
    EXPECT_EQ(n, 1);
    const int32_t expected_mb[6] = {1, 2, 2, 3, 3, 4};
    for (int32_t ie = 1; ie <= 6; ++ie) {
        numpo(ie, n, ktype, 1);
        EXPECT_EQ(n, expected_mb[ie - 1]) << ie;
    }
    // Asked again out of order: the same answers.
    numpo(4, n, ktype, 1);
    EXPECT_EQ(n, 3);
    numpo(6, n, ktype, 9);
    EXPECT_EQ(n, 2);
    // An earlier element of no family stops with message 600.
    ktype(2) = "ZZ2     ";
    EXPECT_EQ(stops([&] { numpo(3, n, ktype, 1); }), 1);
    EXPECT_EQ(status_code(), "600");
}

TEST(MeshQueries, DiffusionTypes) {
    FArray<std::string> ktype(3);
    ktype(1) = "MBQ4    ";
    ktype(2) = "MBQ4    ";
    ktype(3) = "DBQ4    ";
    elem.nelt = 2;
    int32_t flag = 0;
    ifdiff(ktype, flag);
    EXPECT_EQ(flag, 0);
    elem.nelt = 3;
    ifdiff(ktype, flag);
    EXPECT_EQ(flag, 1);
    elem.nelt = 2;
    ifdiff(ktype, flag); // a flag already 1 stays 1
    EXPECT_EQ(flag, 1);
    // Every diffusion family counts, not only the types beginning with D:
    // the exchange elements and the seepage triangles too; a solid or a bar
    // (whose names may begin with another letter) does not.
    for (const auto &[type, diffusion] : {std::pair{"SBT3    ", 1}, std::pair{"SBT6    ", 1},
                                          std::pair{"EBQ4    ", 1}, std::pair{"ETH8    ", 1},
                                          std::pair{"DTH8    ", 1}, std::pair{"BB2     ", 0},
                                          std::pair{"CBQ8    ", 0}}) {
        ktype(1) = type;
        elem.nelt = 1;
        flag = 0;
        ifdiff(ktype, flag);
        EXPECT_EQ(flag, diffusion) << type;
    }
}

} // namespace
} // namespace voran
