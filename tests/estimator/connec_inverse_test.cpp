/*
 * Checks the table that lists, for a mesh node, the elements around it. The lists lie end to end
 * in one array, and a pointer array of one entry more than the nodes tells where they start. The
 * tests fill the table, query it by node number from 1, free it, copy it and print it.
 */
#include "estimator/connec_inverse.hpp"

#include "tests/estimator/estimator_fixture.hpp"

#include <vector>

namespace voran {
namespace {

using testing::ints;
using testing::values;

class ConnecInverseTest : public testing::EstimatorTest {};

// Node 1 in element 1, node 2 in elements 1 and 2, node 3 in none.
Connec_inverse_t three_nodes() {
    Connec_inverse_t c = connec_inverse_m::constructeur();
    // Node n owns entries from pointer n up to pointer n + 1 minus 1. Node 2 has entries 2 to 3,
    // elements 1 and 2; node 3 has equal pointers 4 and 4, hence none.
    c.set_connec_inv(3, ints({1, 2, 4, 4}), ints({1, 1, 2}));
    return c;
}

TEST_F(ConnecInverseTest, ElementsAroundEachNode) {
    Connec_inverse_t c = connec_inverse_m::constructeur();
    EXPECT_FALSE(c.is_renseigne());
    c = three_nodes();
    EXPECT_TRUE(c.is_renseigne());
    EXPECT_EQ(c.get_nb_noeuds(), 3);
    int32_t m = 0;
    FArray<int32_t> elements;
    c.get_connec_inv_noeud(2, m, elements);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(values(elements), (std::vector<int32_t>{1, 2}));
    // The array still holds the two elements of node 2, so the query has to shrink it to size 0.
    c.get_connec_inv_noeud(3, m, elements);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(elements.size(), 0);
    expect_stop([&] { c.get_connec_inv_noeud(4, m, elements); },
                "connec_inverse_t % get_connec_inv_noeud : num_noeud incorrect");
    expect_stop([&] { c.get_connec_inv_noeud(0, m, elements); },
                "connec_inverse_t % get_connec_inv_noeud : num_noeud incorrect");
}

TEST_F(ConnecInverseTest, DeallocKeepsTheFlagAndStopsWhenNothingIsLeft) {
    Connec_inverse_t c = three_nodes();
    c.dealloc();
    // The flag records that the table was filled, not that its arrays are still held, so it cannot
    // tell whether dealloc may be called.
    EXPECT_TRUE(c.is_renseigne());
    expect_stop([&] { c.dealloc(); }, "connec_inverse_t % dealloc : les_ptr_connec_inv_noeuds non alloue");
    Connec_inverse_t never = connec_inverse_m::constructeur();
    expect_stop([&] { never.dealloc(); }, "connec_inverse_t % dealloc : les_ptr_connec_inv_noeuds non alloue");
}

TEST_F(ConnecInverseTest, CopiesAreIndependent) {
    Connec_inverse_t c = three_nodes();
    const Connec_inverse_t before = c;
    // The refill has one node only; the earlier copy must still answer for node 2.
    c.set_connec_inv(1, ints({1, 2}), ints({5}));
    int32_t m = 0;
    FArray<int32_t> elements;
    before.get_connec_inv_noeud(2, m, elements);
    EXPECT_EQ(values(elements), (std::vector<int32_t>{1, 2}));
    c.get_connec_inv_noeud(1, m, elements);
    EXPECT_EQ(values(elements), (std::vector<int32_t>{5}));
}

TEST_F(ConnecInverseTest, Print) {
    // A node without elements still gets its line.
    three_nodes().print();
    testing::expect_lines(printed(), {"", "connectivite inverse", "====================", "les_connec_inv_noeuds :",
                                      "1 -> 1", "2 -> 1 2", "3 ->"});
}

} // namespace
} // namespace voran
