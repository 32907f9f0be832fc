/*
 * Checks the geometry object, which keeps node coordinates in one flat array together with the
 * space dimension and the node count. Three nodes in the plane serve as the common start, and the
 * tests read them back, release them, copy them and print them. Reading a node number out of range
 * and releasing coordinates that are not there must both stop the run.
 */
#include "estimator/geometrie.hpp"

#include "tests/estimator/estimator_fixture.hpp"

#include <vector>

namespace voran {
namespace {

using testing::reals;
using testing::values;

class GeometrieTest : public testing::EstimatorTest {};

Geometrie_t three_nodes() {
    Geometrie_t g = geometrie_m::constructeur();
    // With 2 coordinates per node, node n starts at position 2 * (n - 1) + 1: node 2 is at
    // positions 3 and 4, which hold 1 and 0.
    g.set_noeuds(2, 3, reals({0, 0, 1, 0, 0, 1}));
    return g;
}

TEST_F(GeometrieTest, CoordinatesNodeAfterNode) {
    Geometrie_t g = geometrie_m::constructeur();
    EXPECT_FALSE(g.is_renseigne());
    EXPECT_EQ(g.get_dim_espace(), 0);
    EXPECT_EQ(g.get_nb_noeuds(), 0);
    g = three_nodes();
    EXPECT_TRUE(g.is_renseigne());
    EXPECT_EQ(g.get_dim_espace(), 2);
    EXPECT_EQ(g.get_nb_noeuds(), 3);
    int32_t d = 0;
    // The array starts with three values, so the getter must also bring it to the size of one
    // node, 2.
    FArray<double> c = reals({9, 9, 9});
    g.get_coor_noeud(2, d, c);
    EXPECT_EQ(d, 2);
    EXPECT_EQ(values(c), (std::vector<double>{1, 0}));
    expect_stop([&] { g.get_coor_noeud(0, d, c); }, "geometrie_t % get_coor_noeud : num_noeud incorrect");
    expect_stop([&] { g.get_coor_noeud(4, d, c); }, "geometrie_t % get_coor_noeud : num_noeud incorrect");

    // Without coordinates every node number passes and the answer is empty.
    Geometrie_t flat = geometrie_m::constructeur();
    flat.set_noeuds(0, 5, FArray<double>());
    flat.get_coor_noeud(17, d, c);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(c.size(), 0);
}

TEST_F(GeometrieTest, DeallocKeepsTheFlagAndStopsWhenNothingIsLeft) {
    Geometrie_t g = three_nodes();
    g.dealloc();
    // The flag says that nodes were set at some time, not that their coordinates are still held;
    // the node count stays as well.
    EXPECT_TRUE(g.is_renseigne());
    EXPECT_EQ(g.get_nb_noeuds(), 3);
    expect_stop([&] { g.dealloc(); }, "geometrie_t % dealloc : les_coor_noeuds non alloue");
    Geometrie_t never = geometrie_m::constructeur();
    expect_stop([&] { never.dealloc(); }, "geometrie_t % dealloc : les_coor_noeuds non alloue");
}

TEST_F(GeometrieTest, CopiesAreIndependent) {
    Geometrie_t g = three_nodes();
    const Geometrie_t before = g;
    // The refill changes both the dimension and the node count. The earlier copy must still answer
    // for node 3, which g no longer has.
    g.set_noeuds(3, 1, reals({5, 6, 7}));
    int32_t d = 0;
    FArray<double> c;
    before.get_coor_noeud(3, d, c);
    EXPECT_EQ(values(c), (std::vector<double>{0, 1}));
    g.get_coor_noeud(1, d, c);
    EXPECT_EQ(values(c), (std::vector<double>{5, 6, 7}));
    {
        FArray<double> source = reals({1, 2});
        // The values are copied on filling: node 1 still reads 1 after the source changes to 100.
        g.set_noeuds(1, 2, source);
        source(1) = 100; // the caller's array changed after the filling
    }
    g.get_coor_noeud(1, d, c);
    EXPECT_EQ(values(c), (std::vector<double>{1}));
}

TEST_F(GeometrieTest, Print) {
    three_nodes().print();
    testing::expect_lines(printed(), {"", "geometrie", "=========", "la_dim_espace : 2", "le_nb_noeuds : 3",
                                      "les_coor_noeuds :", "1 -> 0 0", "2 -> 1 0", "3 -> 0 1"});
}

} // namespace
} // namespace voran
