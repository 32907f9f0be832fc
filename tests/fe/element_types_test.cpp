#include "fe/element_types.hpp"

#include "records/model.hpp"
#include "tests/fe/fe_fixture.hpp"

#include <cmath>

namespace voran {
namespace {

class ElementTypes : public testing::FeFixture {};

TEST_F(ElementTypes, SizesByTypeName) {
    struct Case {
        int32_t ndim;
        const char *type;
        int32_t gauss, stress1, stress2, nodes, components;
    } cases[] = {
        {2, "MBT6    ", 7, 3, 6, 6, 4},
        {2, "MBQ8    ", 9, 4, 8, 8, 4},
        {2, "MBIQ6   ", 9, 4, 6, 6, 4},   // the IQ6 row follows and replaces Q6
        {2, "EJQ4    ", 2, 4, 4, 4, 6},   // the exact row replaces the Q4 row
        {2, "BB3     ", 3, 2, 3, 3, 1},
        {3, "EJH16   ", 9, 8, 16, 16, 6}, // H16 gives 16 points, then the exact row 9
        {3, "COQ8    ", 0, 0, 8, 8, 24},  // a shell: no integration row; stress points with option 2 only
        {3, "MTH20   ", 27, 8, 20, 20, 6},
        {3, "PT2     ", 0, 0, 0, 2, 6},
        {2, "XXXX    ", 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        codl.ndim = c.ndim;
        int32_t v = -1;
        negaus(c.type, v);
        EXPECT_EQ(v, c.gauss);
        necont(c.type, v, 1);
        EXPECT_EQ(v, c.stress1);
        necont(c.type, v, 2);
        EXPECT_EQ(v, c.stress2);
        nb_noeuds_elem(c.type, v);
        EXPECT_EQ(v, c.nodes);
        nbsign(c.type, v);
        EXPECT_EQ(v, c.components);
    }
    // Another option or dimension gives 0 without a message.
    int32_t v = -1;
    necont("MBQ8    ", v, 3);
    EXPECT_EQ(v, 0);
    codl.ndim = 1;
    nb_noeuds_elem("MBQ8    ", v);
    EXPECT_EQ(v, 0);
}

TEST_F(ElementTypes, SpringComponentsAndTheirStop) {
    int32_t v = -1;
    nbsign("SP3     ", v);
    EXPECT_EQ(v, 3);
    nbsign("SP      ", v);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(stops([&] { nbsign("SPX     ", v); }), 1);
    EXPECT_EQ(status_code(), "1002");
}

TEST_F(ElementTypes, NegausRefusesAnotherDimension) {
    codl.ndim = 4;
    int32_t v = 0;
    EXPECT_EQ(stops([&] { negaus("MBQ8    ", v); }), 1);
    EXPECT_NE(screen().find("NDIM = 4"), std::string::npos) << screen();
    EXPECT_EQ(status_code(), "1001");
}

TEST_F(ElementTypes, LargestPointCountOfAGroup) {
    codl.ndim = 3;
    elem.nelt = 4;
    FArray<int32_t> kpgre{1, 1, 2, 1};
    FArray<std::string> ktype{"MTH16   ", "MTH20   ", "MTH8    ", "MTH16   "};
    int32_t n = -1;
    calnco(1, kpgre, ktype, n);
    EXPECT_EQ(n, 27);
    calnco(2, kpgre, ktype, n);
    EXPECT_EQ(n, 8);
    calnco(3, kpgre, ktype, n);
    EXPECT_EQ(n, 0);
}

// The corners come first in every type's numbering: a Q8 of sides 2 and 1
// (its mid-sides, anywhere, not read), a T6 with a hypotenuse of 5 and a
// brick of edges 1, 2 and 3.
TEST_F(ElementTypes, CornersAndTheLongestEdgeBetweenThem) {
    EXPECT_EQ(corner_count("CBQ8    ", 2), 4);
    EXPECT_EQ(corner_count("OBT63   ", 2), 3);
    EXPECT_EQ(corner_count("CTH20   ", 3), 8);
    EXPECT_EQ(corner_count("CTP15   ", 3), 6);
    EXPECT_EQ(corner_count("CTT10   ", 3), 4);
    EXPECT_EQ(corner_count("CBIQ8   ", 2), 0);
    FArray<double> q8{0, 0, 2, 0, 2, 1, 0, 1, 9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_DOUBLE_EQ(longest_corner_edge("CBQ8    ", 2, q8.view()), 2.0);
    FArray<double> t6{0, 0, 4, 0, 0, 3};
    EXPECT_DOUBLE_EQ(longest_corner_edge("CBT6    ", 2, t6.view()), 5.0);
    FArray<double> h8(24);
    const double corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 3}, {1, 0, 3}, {1, 2, 3}, {0, 2, 3}};
    for (int n = 0; n < 8; ++n)
        for (int k = 0; k < 3; ++k) h8(3 * n + k + 1) = corners[n][k];
    EXPECT_DOUBLE_EQ(longest_corner_edge("CTH20   ", 3, h8.view()), 3.0);
    // The tetrahedron's edges include its three from corner 4.
    FArray<double> t4{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 7};
    EXPECT_DOUBLE_EQ(longest_corner_edge("CTT10   ", 3, t4.view()), std::sqrt(50.0));
    EXPECT_EQ(longest_corner_edge("CBIQ8   ", 2, q8.view()), 0.0);
}

} // namespace
} // namespace voran
