/*
 * Checks the two table routines that give, for an element type name and a space dimension, the
 * vertex numbers and the edges as node lists with pointers. One helper calls both and cuts the
 * results to their used length, so that known shapes can be compared with lists written out in
 * full. The remaining tests cover the two ways of having no table: a described flag of 0 with the
 * outputs untouched, or a stop. Code that calls these routines therefore has to look at the flag
 * before it reads the lists.
 */
#include "estimator/element_tables.hpp"

#include "tests/estimator/estimator_fixture.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

using testing::ints;
using testing::values;

class ElementTablesTest : public testing::EstimatorTest {};

struct Lists {
    std::vector<int32_t> vertices, nodes, pointers;
};

// The arrays have room for the largest shapes among the cases: 12 edges of 3 nodes take 36 places
// and 13 pointers, beside 8 vertices. As the function returns a value it can only use EXPECT
// checks, since googletest allows ASSERT in void functions only.
Lists lists_of(const std::string &type, int32_t ndim) {
    Lists l;
    FArray<int32_t> vertices(8), nodes(36), pointers(13);
    int32_t nv = 0, na = 0, described = -1;
    aretel(type, ndim, nodes, pointers, na, 12, 3, described);
    EXPECT_EQ(described, 1) << type;
    sommel(type, ndim, vertices, nv, 8, described);
    EXPECT_EQ(described, 1) << type;
    for (int32_t i = 1; i <= nv; ++i) l.vertices.push_back(vertices(i));
    // There is one pointer more than there are edges, and the last one lies just past the final
    // node. For MBQ8, 4 edges give 5 pointers, and pointers(5) = 13 means that 12 nodes are copied
    // by the loop below.
    for (int32_t a = 1; a <= na + 1; ++a) l.pointers.push_back(pointers(a));
    for (int32_t i = 1; i < pointers(na + 1); ++i) l.nodes.push_back(nodes(i));
    return l;
}

TEST_F(ElementTablesTest, VertexAndEdgeLists) {
    struct Case {
        const char *type;
        int32_t ndim;
        Lists expected;
    };
    // Each row holds the vertices, the edge nodes end to end and the edge pointers, under a name
    // padded with blanks to eight characters. Edges of one shape may differ in length: the FDQ6
    // pointers 4, 6 and 9 make edge 2 the nodes 2, 3 and edge 3 the nodes 3, 4, 6. BT3 is a single
    // edge of three nodes while MBT3 is a triangle, so the place of the letters in the name
    // counts.
    const Case cases[] = {
        {"MBQ8    ", 2, {{1, 2, 3, 4}, {1, 2, 5, 2, 3, 6, 3, 4, 7, 4, 1, 8}, {1, 4, 7, 10, 13}}},
        {"MBQT    ", 2, {{1, 3, 5, 7}, {1, 2, 3, 3, 4, 5, 5, 6, 7, 7, 8, 1}, {1, 4, 7, 10, 13}}},
        {"FDQ6    ", 2, {{1, 2, 3, 4}, {1, 2, 5, 2, 3, 3, 4, 6, 4, 1}, {1, 4, 6, 9, 11}}},
        {"PB3     ", 2, {{1, 2}, {1, 2}, {1, 3}}}, // the prefix PB comes first
        {"BT3     ", 2, {{1, 2}, {1, 2, 3}, {1, 4}}},
        {"MBT3    ", 2, {{1, 2, 3}, {1, 2, 2, 3, 3, 1}, {1, 3, 5, 7}}},
        {"MBT6    ", 2, {{1, 2, 3}, {1, 2, 4, 2, 3, 5, 3, 1, 6}, {1, 4, 7, 10}}},
        {"MTT10   ", 3, {{1, 2, 3, 4}, {1, 2, 5, 2, 3, 6, 3, 1, 7, 1, 4, 8, 2, 4, 9, 3, 4, 10}, {1, 4, 7, 10, 13, 16, 19}}},
        {"MBT10   ", 3, {{1, 2, 3, 4}, {1, 2, 5, 2, 3, 6, 3, 1, 7, 1, 4, 8, 2, 4, 9, 3, 4, 10}, {1, 4, 7, 10, 13, 16, 19}}},
        {"MTP6    ", 3, {{1, 2, 3, 4, 5, 6}, {1, 2, 2, 3, 3, 1, 1, 4, 2, 5, 3, 6, 4, 5, 5, 6, 6, 4}, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19}}},
        {"MTH20   ",
         3,
         {{1, 2, 3, 4, 5, 6, 7, 8},
          {1, 2, 9, 2, 3, 10, 3, 4, 11, 4, 1, 12, 1, 5, 13, 2, 6, 14, 3, 7, 15, 4, 8, 16, 5, 6, 17, 6, 7, 18, 7, 8, 19, 8, 5, 20},
          {1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 34, 37}}},
        {"MTH27   ",
         3,
         {{1, 2, 3, 4, 5, 6, 7, 8},
          {1, 2, 9, 2, 3, 10, 3, 4, 11, 4, 1, 12, 1, 5, 14, 2, 6, 16, 3, 7, 18, 4, 8, 20, 5, 6, 23, 6, 7, 24, 7, 8, 25, 8, 5, 26},
          {1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 34, 37}}},
    };
    for (const Case &c : cases) {
        const Lists got = lists_of(c.type, c.ndim);
        EXPECT_EQ(got.vertices, c.expected.vertices) << c.type;
        EXPECT_EQ(got.nodes, c.expected.nodes) << c.type;
        EXPECT_EQ(got.pointers, c.expected.pointers) << c.type;
    }
}

// Names beginning RL, SP or FS whose shape code matches no earlier row have
// no tables: described 0, every other output as it was.  The rows are tested
// in order, so a name such as "RLQ4" would take the Q4 lists (row 3).
TEST_F(ElementTablesTest, TypesWithoutTablesLeaveTheOutputs) {
    for (const char *type : {"SP2     ", "RL2     ", "RL      ", "FS2D    "}) {
        // These starting values match no table, and the arrays are shorter than the sizes passed
        // to the routines, so either a written value or a changed size would show in the
        // comparisons.
        FArray<int32_t> vertices = ints({9, 9}), nodes = ints({8, 8, 8}), pointers = ints({7});
        int32_t nv = -5, na = -6, described = -1;
        aretel(type, 2, nodes, pointers, na, 12, 3, described);
        EXPECT_EQ(described, 0) << type;
        sommel(type, 2, vertices, nv, 8, described);
        EXPECT_EQ(described, 0) << type;
        EXPECT_EQ(nv, -5);
        EXPECT_EQ(na, -6);
        EXPECT_EQ(values(vertices), (std::vector<int32_t>{9, 9}));
        EXPECT_EQ(values(nodes), (std::vector<int32_t>{8, 8, 8}));
        EXPECT_EQ(values(pointers), (std::vector<int32_t>{7}));
    }
}

// Shapes outside the tables stop the run, and so does a ten-node triangle:
// the tetrahedron's lists do not describe it.
TEST_F(ElementTablesTest, ShapesOutsideTheTablesStop) {
    struct Case {
        const char *type;
        int32_t ndim;
    };
    // The dimension takes part in the choice: MBT10 is refused here with 2, but has lists with 3.
    const Case cases[] = {{"EJQ6    ", 2}, {"MTH16   ", 3}, {"MTP12   ", 3}, {"MBT15   ", 2}, {"MBT10   ", 2}};
    for (const Case &c : cases) {
        // Adds the type to a failure report, because the checks inside expect_stop know only the
        // expected message.
        SCOPED_TRACE(c.type);
        FArray<int32_t> vertices(8), nodes(36), pointers(13);
        int32_t count = 0, described = 0;
        expect_stop([&] { aretel(c.type, c.ndim, nodes, pointers, count, 12, 3, described); },
                    "ARETEL : type d element non prevu");
        expect_stop([&] { sommel(c.type, c.ndim, vertices, count, 8, described); }, "SOMMEL : type d element non prevu");
    }
}

} // namespace
} // namespace voran
