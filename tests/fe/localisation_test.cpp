#include "fe/localisation.hpp"

#include "records/model.hpp"
#include "tests/fe/fe_fixture.hpp"

namespace voran {
namespace {

// Three nodes; node 2 carries six degrees of freedom (a beam node), nodes 1
// and 3 two.  Element 1: "MBT3" on nodes 1, 0 (empty slot), 2, 3.
class Localisation : public testing::FeFixture {
  protected:
    FArray<int32_t> knte{1, 0, 2, 3, 2, 2};
    FArray<int32_t> kpnte{1, 5, 7};
    FArray<int32_t> kdlnc{0, 2, 8, 10};
    //                      node 1 | node 2                | node 3
    FArray<int32_t> kneq{1, -1, 2, 3, 4, 5, 6, 7, -2, 8};
    FArray<double> vcorg{0.0, 0.5, 1.0, 1.5, 2.0, 2.5};
};

TEST_F(Localisation, EquationNumbersCoordinatesAndValues) {
    codl.ndim = 2;
    FArray<int32_t> loce(12);
    int32_t flag = -1, nnel = -1, ndle = -1;
    caloce(knte, kpnte, 1, kdlnc, kneq, loce.view(), flag, "MBT3    ", 6, nnel, ndle);
    EXPECT_EQ(nnel, 3);
    EXPECT_EQ(ndle, 6);
    EXPECT_EQ(flag, 1);
    // The six-dof node gives only its first two; packed without gaps.
    const int32_t expected[] = {1, -1, 2, 3, -2, 8};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(loce(i + 1), expected[i]) << i;

    FArray<double> coords(8);
    cacore(knte, kpnte, 1, vcorg, coords.view(), 2, nnel);
    EXPECT_EQ(nnel, 3);
    EXPECT_EQ(coords(3), 1.0);
    EXPECT_EQ(coords(6), 2.5);

    FArray<double> global{10, 20, 30, 40, 50, 60, 70, 80}, vdimp{-1.5, -2.5}, values(6);
    dlelem(loce.view(), global.view(), vdimp.view(), values.view(), 6);
    const double v[] = {10, -1.5, 20, 30, -2.5, 80};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(values(i + 1), v[i]) << i;

    // A relation type (jddl 0) takes NDLN per node; a zero entry gives 0.
    kneq(4) = 0;
    caloce(knte, kpnte, 2, kdlnc, kneq, loce.view(), flag, "RL      ", 3, nnel, ndle);
    EXPECT_EQ(nnel, 2);
    EXPECT_EQ(ndle, 6);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(loce(2), 0);
    EXPECT_EQ(loce(4), 2);
    dlelem(loce.view(), global.view(), vdimp.view(), values.view(), 6);
    EXPECT_EQ(values(2), 0.0);
}

TEST_F(Localisation, RelationPrefixesStopAtEachNodesOwnDegreesOfFreedom) {
    // A relation element on node 3 (two degrees of freedom, the last node)
    // and node 1 with NDLN 3: their third numbers are 0, not the next
    // node's first equation nor a word past kneq.
    FArray<int32_t> relation{3, 1}, pointers{1, 3};
    FArray<int32_t> loce(6);
    int32_t flag = -1, nnel = -1, ndle = -1;
    caloce(relation, pointers, 1, kdlnc, kneq, loce.view(), flag, "RL      ", 3, nnel, ndle);
    EXPECT_EQ(ndle, 6);
    const int32_t expected[] = {-2, 8, 0, 1, -1, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(loce(i + 1), expected[i]) << i;
}

TEST_F(Localisation, OlderFormsUseRecordRgdt) {
    codl.ndim = 2;
    FArray<double> coords(8);
    rgdt.nnel = 99;
    cacoreold(knte, kpnte, 2, vcorg, coords.view());
    EXPECT_EQ(rgdt.nnel, 2);
    FArray<int32_t> loce{2, -1};
    FArray<double> global{7, 8}, vdimp{9}, values{0, 0, 5};
    rgdt.ndle = 2;
    dlelemold(loce.view(), global.view(), vdimp.view(), values.view());
    EXPECT_EQ(values(1), 8.0);
    EXPECT_EQ(values(2), 9.0);
    EXPECT_EQ(values(3), 5.0);
}

TEST_F(Localisation, FramesOfTheNodes) {
    struct Case {
        int32_t ndim;
        int32_t expected_count;
    } cases[] = {{2, 3}, {3, 3}};
    // Node 3 listed twice gives two frames at the same position.
    FArray<int32_t> krepn{3, 1, 3};
    FArray<double> vrepv{0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
    for (const auto &c : cases) {
        FArray<int32_t> pos(27);
        FArray<double> ang(54);
        int32_t n = -1;
        cacrep(knte, kpnte, 1, krepn, vrepv, 3, c.ndim, n, pos.view(), ang.view());
        ASSERT_EQ(n, c.expected_count);
        EXPECT_EQ(pos(1), 1); // node 1, first non-zero slot
        EXPECT_EQ(pos(2), 3); // node 3 is the third non-zero node
        EXPECT_EQ(pos(3), 3);
        if (c.ndim == 2) {
            EXPECT_EQ(ang(1), 0.2);
            EXPECT_EQ(ang(2), 0.1);
            EXPECT_EQ(ang(3), 0.3);
        } else {
            EXPECT_EQ(ang(1), 0.3);
            EXPECT_EQ(ang(2), 0.4);
            EXPECT_EQ(ang(3), 0.1);
            EXPECT_EQ(ang(6), 0.6);
        }
        cacrep(knte, kpnte, 1, krepn, vrepv, 0, c.ndim, n, pos.view(), ang.view());
        EXPECT_EQ(n, 0);
    }
}

TEST_F(Localisation, UnknownPrefixStopsBeforeWriting) {
    FArray<int32_t> loce{42, 42};
    int32_t flag = 7, nnel = 7, ndle = 7;
    EXPECT_EQ(stops([&] { caloce(knte, kpnte, 1, kdlnc, kneq, loce.view(), flag, "ZZT3    ", 2, nnel, ndle); }), 1);
    EXPECT_EQ(loce(1), 42);
    EXPECT_EQ(ndle, 7);
    EXPECT_NE(screen().find("\"ZZT3\""), std::string::npos) << screen();
    EXPECT_EQ(status_code(), "600");
}

} // namespace
} // namespace voran
