/*
 * Checks the reference element used by the estimator: interpolation values and weights at the
 * Gauss points, edge node lists and vertex numbers, each group set in one call and read back
 * through getters that fill the caller's variables. Each test starts from the same small triangle
 * and then changes, copies, releases or prints it. A wrong edge number, or a release with an array
 * missing, must end in a stop; the fixture catches it in the same process, so the test can go on
 * and look at the object afterwards.
 */
#include "estimator/element_ref.hpp"

#include "tests/estimator/estimator_fixture.hpp"

#include <vector>

namespace voran {
namespace {

using testing::ints;
using testing::reals;
using testing::values;

class ElementRefTest : public testing::EstimatorTest {};

// 3 nodes, 2 Gauss points, the 3 edges of a triangle, its 3 vertices.
Element_ref_t triangle() {
    Element_ref_t e = element_ref_m::constructeur();
    // The interpolation values run point after point, the nodes of one point together: 2 points x
    // 3 nodes = 6 values, and the three of each point sum to 1.
    e.set_gauss(2, 3, reals({0.5, 0.5}), reals({0.6, 0.3, 0.1, 0.2, 0.3, 0.5}));
    // Edge k takes the nodes from pointer k up to, but not including, pointer k + 1, so 3 edges
    // need 4 pointers. Edge 2 covers positions 3 and 4, which hold nodes 2 and 3.
    e.set_aretes(3, ints({1, 3, 5, 7}), ints({1, 2, 2, 3, 3, 1}));
    e.set_sommets(3, ints({1, 2, 3}));
    return e;
}

TEST_F(ElementRefTest, GaussDataEdgesAndVertices) {
    const Element_ref_t e = triangle();
    int32_t ng = 0, nn = 0, m = 0, ns = 0;
    FArray<double> f, w;
    e.get_fonc_interp_gauss(ng, nn, f);
    EXPECT_EQ(ng, 2);
    EXPECT_EQ(nn, 3);
    EXPECT_EQ(values(f), (std::vector<double>{0.6, 0.3, 0.1, 0.2, 0.3, 0.5}));
    EXPECT_EQ(f((2 - 1) * nn + 1), 0.2); // node 1 at point 2
    e.get_poids_gauss(ng, w);
    EXPECT_EQ(ng, 2);
    EXPECT_EQ(values(w), (std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(e.get_nb_aretes(), 3);
    FArray<int32_t> edge, vertices;
    e.get_connec_arete(2, m, edge);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(values(edge), (std::vector<int32_t>{2, 3}));
    e.get_sommets(ns, vertices);
    EXPECT_EQ(ns, 3);
    EXPECT_EQ(values(vertices), (std::vector<int32_t>{1, 2, 3}));
    // Valid edge numbers run from 1 to 3, so 0 and 4 are the nearest ones on either side.
    expect_stop([&] { e.get_connec_arete(0, m, edge); }, "element_ref_t % get_connec_arete : num_arete incorrect");
    expect_stop([&] { e.get_connec_arete(4, m, edge); }, "element_ref_t % get_connec_arete : num_arete incorrect");

    Element_ref_t empty = element_ref_m::constructeur();
    EXPECT_EQ(empty.get_nb_aretes(), 0);
    // Equal pointers 1 and 1 describe an edge of zero nodes, and nodes 4 and 5 both belong to edge
    // 2. The getter must then return an array of size 0, whatever the caller's array held.
    empty.set_aretes(2, ints({1, 1, 3}), ints({4, 5})); // edge 1 without nodes
    empty.get_connec_arete(1, m, edge);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(edge.size(), 0);
    empty.set_gauss(0, 3, FArray<double>(), FArray<double>());
    empty.get_poids_gauss(ng, w);
    EXPECT_EQ(ng, 0);
    EXPECT_EQ(w.size(), 0);
    empty.get_fonc_interp_gauss(ng, nn, f);
    EXPECT_EQ(f.size(), 0);
}

TEST_F(ElementRefTest, CopiesAreIndependent) {
    Element_ref_t source = triangle();
    const Element_ref_t copy = source;
    // The three groups are refilled with other sizes after the copy, so storage shared by the two
    // objects would show in what the copy returns.
    source.set_gauss(1, 1, reals({2}), reals({1}));
    source.set_aretes(1, ints({1, 3}), ints({1, 2}));
    source.set_sommets(1, ints({3}));
    int32_t ng = 0, nn = 0, m = 0, ns = 0;
    FArray<double> f;
    FArray<int32_t> edge, vertices;
    copy.get_fonc_interp_gauss(ng, nn, f);
    EXPECT_EQ(values(f), (std::vector<double>{0.6, 0.3, 0.1, 0.2, 0.3, 0.5}));
    copy.get_connec_arete(3, m, edge);
    EXPECT_EQ(values(edge), (std::vector<int32_t>{3, 1}));
    copy.get_sommets(ns, vertices);
    EXPECT_EQ(ns, 3);
    Element_ref_t later;
    {
        const Element_ref_t dying = triangle();
        // The assigned object is read once its source is destroyed, so it has to own its arrays.
        later = dying;
    }
    later.get_poids_gauss(ng, f);
    EXPECT_EQ(values(f), (std::vector<double>{0.5, 0.5}));
}

// dealloc releases the weights, the values, the edge nodes, the edge
// pointers and the vertices in turn; the first one missing stops the run.
TEST_F(ElementRefTest, DeallocNeedsEveryArray) {
    Element_ref_t e = triangle();
    e.dealloc();
    // The counts outlive the arrays: 3 edges are still reported although their nodes are released.
    EXPECT_EQ(e.get_nb_aretes(), 3);
    expect_stop([&] { e.dealloc(); }, "element_ref_t % dealloc : les_poids_gauss non alloue");
    Element_ref_t gauss_only = element_ref_m::constructeur();
    gauss_only.set_gauss(1, 1, reals({1}), reals({1}));
    // Weights and values are present and go first; the edge nodes are then the first array found
    // missing.
    expect_stop([&] { gauss_only.dealloc(); }, "element_ref_t % dealloc : les_connec_aretes non alloue");
    int32_t ng = 0;
    FArray<double> w;
    gauss_only.get_poids_gauss(ng, w);
    EXPECT_FALSE(w.allocated()); // released before the stop
}

TEST_F(ElementRefTest, Print) {
    triangle().print();
    testing::expect_lines(printed(), {"", "element_ref", "-----------", "le_nb_noeuds : 3", "le_nb_gauss : 2",
                                      "les_poids_gauss : 0.5 0.5", "les_fonc_interp_gauss :", "1 -> 0.6 0.3 0.1",
                                      "2 -> 0.2 0.3 0.5", "le_nb_aretes : 3", "les_connec_aretes :", "1 -> 1 2",
                                      "2 -> 2 3", "3 -> 3 1", "le_nb_sommets : 3", "les_num_sommets : 1 2 3"});
}

} // namespace
} // namespace voran
