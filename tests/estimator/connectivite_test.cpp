/*
 * Checks the table that lists the nodes of a mesh element, stored as one long list cut up by a
 * pointer array. Filling it sets the flag and the element count; queries then take an element
 * number from 1 and return the node count and the nodes in stored order. Freeing, copying and
 * printing are tested on the same two-element mesh.
 */
#include "estimator/connectivite.hpp"

#include "tests/estimator/estimator_fixture.hpp"

#include <vector>

namespace voran {
namespace {

using testing::ints;
using testing::values;

class ConnectiviteTest : public testing::EstimatorTest {};

Connectivite_t two_elements() {
    Connectivite_t c = connectivite_m::constructeur();
    // Element 1 has entries 1 to 3, element 2 entries 4 to 7. Nodes 2 and 3 belong to both.
    c.set_mailles(2, ints({1, 4, 8}), ints({1, 2, 3, 2, 4, 5, 3}));
    return c;
}

TEST_F(ConnectiviteTest, NodesOfEachElement) {
    Connectivite_t c = connectivite_m::constructeur();
    EXPECT_FALSE(c.is_renseigne());
    EXPECT_EQ(c.get_nb_mailles(), 0);
    c = two_elements();
    EXPECT_TRUE(c.is_renseigne());
    EXPECT_EQ(c.get_nb_mailles(), 2);
    int32_t m = 0;
    // Six entries go in and four must come out, with 3 still last: the nodes are not sorted.
    FArray<int32_t> nodes = ints({9, 9, 9, 9, 9, 9});
    c.get_connec_maille(2, m, nodes);
    EXPECT_EQ(m, 4);
    EXPECT_EQ(values(nodes), (std::vector<int32_t>{2, 4, 5, 3}));
    expect_stop([&] { c.get_connec_maille(3, m, nodes); }, "connectivite_t % get_connec_maille : num_maille incorrect");
    expect_stop([&] { c.get_connec_maille(0, m, nodes); }, "connectivite_t % get_connec_maille : num_maille incorrect");

    // Filling again needs no dealloc first. Equal pointers 1 and 1 make element 1 empty.
    c.set_mailles(2, ints({1, 1, 3}), ints({7, 8})); // element 1 without nodes
    c.get_connec_maille(1, m, nodes);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(nodes.size(), 0);
}

TEST_F(ConnectiviteTest, DeallocKeepsTheFlagAndStopsWhenNothingIsLeft) {
    Connectivite_t c = two_elements();
    c.dealloc();
    EXPECT_TRUE(c.is_renseigne());
    // The first dealloc released the arrays, so a second one stops although the flag is still
    // true.
    expect_stop([&] { c.dealloc(); }, "connectivite_t % dealloc : les_ptr_connec_mailles non alloue");
}

TEST_F(ConnectiviteTest, CopiesAreIndependent) {
    Connectivite_t c = two_elements();
    const Connectivite_t before = c;
    FArray<int32_t> list = ints({6});
    c.set_mailles(1, ints({1, 2}), list);
    // Changing the caller's list after the fill must not reach the table, which still answers 6.
    list(1) = 8;
    int32_t m = 0;
    FArray<int32_t> nodes;
    c.get_connec_maille(1, m, nodes);
    EXPECT_EQ(values(nodes), (std::vector<int32_t>{6}));
    EXPECT_EQ(before.get_nb_mailles(), 2);
    before.get_connec_maille(1, m, nodes);
    EXPECT_EQ(values(nodes), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(ConnectiviteTest, Print) {
    two_elements().print();
    testing::expect_lines(printed(), {"", "connectivite", "============", "le_nb_mailles : 2", "les_connec_mailles :",
                                      "1 -> 1 2 3", "2 -> 2 4 5 3"});
}

} // namespace
} // namespace voran
