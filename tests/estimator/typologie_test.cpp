/*
 * Checks the store that links each mesh element to a reference element and to its Jacobians.
 * Reference elements are added one by one and numbered from 1 in that order; a second array gives
 * each mesh element its reference number, and a pointer array cuts the flat list of Jacobians into
 * one slice per element. The tests tell reference elements apart by the weight of their single
 * Gauss point, and use it to show which copy of the data an object holds.
 */
#include "estimator/typologie.hpp"

#include "tests/estimator/estimator_fixture.hpp"

#include <vector>

namespace voran {
namespace {

using testing::ints;
using testing::reals;
using testing::values;

class TypologieTest : public testing::EstimatorTest {};

// A reference element of nn nodes and one Gauss point of weight w, without
// edges, whose only vertex is node 1.
Element_ref_t reference(int32_t nn, double w) {
    Element_ref_t e = element_ref_m::constructeur();
    // Equal shape values that add up to 1, as at the centre of an element.
    std::vector<double> f(static_cast<std::size_t>(nn), 1.0 / nn);
    e.set_gauss(1, nn, reals({w}), reals(f));
    // Without edges the pointer array still has its one starting entry, and the edge list stays
    // unallocated.
    e.set_aretes(0, ints({1}), FArray<int32_t>());
    e.set_sommets(1, ints({1}));
    return e;
}

// Needs a reference element whose weights are still allocated; after dealloc there is no w(1) to
// read.
double weight_of(const Element_ref_t &e) {
    int32_t ng = 0;
    FArray<double> w;
    e.get_poids_gauss(ng, w);
    return w(1);
}

// Three elements of 4 points: pointers (1, 5, 9, 13), Jacobians 1 to 12;
// reference numbers (2, 1, 2).
Typologie_t three_elements() {
    Typologie_t t = typologie_m::constructeur();
    t.add_elt_ref(reference(3, 0.5));
    t.add_elt_ref(reference(4, 4.0));
    t.set_num_elts_ref_mailles(3, ints({2, 1, 2}));
    // Four Jacobians per element although the reference elements have one Gauss point: the slice
    // lengths come from the pointers alone.
    t.set_jacobiens(3, ints({1, 5, 9, 13}), reals({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    return t;
}

// The room doubles as reference elements are added: 1, 2, 4.
TEST_F(TypologieTest, ReferenceElementsStoredAsCopies) {
    Typologie_t t = typologie_m::constructeur();
    EXPECT_EQ(t.capacite_elts_ref(), 0);
    Element_ref_t e = reference(3, 1.0);
    t.add_elt_ref(e);
    EXPECT_EQ(t.capacite_elts_ref(), 1);
    e.set_gauss(1, 3, reals({9.0}), reals({1, 1, 1})); // the stored copy keeps 1.0
    t.add_elt_ref(e);
    EXPECT_EQ(t.capacite_elts_ref(), 2);
    // The third element tells doubling from growth by one: the room goes from 2 to 4, not to 3.
    t.add_elt_ref(reference(4, 3.0));
    EXPECT_EQ(t.capacite_elts_ref(), 4);
    EXPECT_EQ(weight_of(t.get_elt_ref(1)), 1.0);
    EXPECT_EQ(weight_of(t.get_elt_ref(2)), 9.0);
    EXPECT_EQ(weight_of(t.get_elt_ref(3)), 3.0);

    // get_elt_ref hands out a copy too, so changing it leaves the stored element alone.
    Element_ref_t got = t.get_elt_ref(1);
    got.set_gauss(1, 3, reals({-1.0}), reals({0, 0, 0}));
    EXPECT_EQ(weight_of(t.get_elt_ref(1)), 1.0);

    const char *const wrong = "typologie_t % get_elt_ref : numero d element ref incorrect";
    // Number 4 lies within the room of 4 but beyond the 3 stored elements, so the check must go by
    // the count and not by the capacity.
    expect_stop([&] { (void)t.get_elt_ref(4); }, wrong);
    expect_stop([&] { (void)t.get_elt_ref(0); }, wrong);
}

TEST_F(TypologieTest, ReferenceNumbersAndJacobiansOfEachElement) {
    const Typologie_t t = three_elements();
    EXPECT_EQ(t.get_num_elt_ref_maille(1), 2);
    EXPECT_EQ(t.get_num_elt_ref_maille(2), 1);
    EXPECT_EQ(t.get_num_elt_ref_maille(3), 2);
    int32_t count = -1;
    // Deliberately longer than the result: the call has to resize the array to 4, or old zeros
    // would remain at its end.
    FArray<double> j = reals({0, 0, 0, 0, 0, 0});
    // Element 2 owns the entries from pointer 5 up to, but not including, pointer 9.
    t.get_jacobiens_maille(2, count, j);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(values(j), (std::vector<double>{5, 6, 7, 8}));

    Typologie_t gap = typologie_m::constructeur();
    // Equal pointers mean an empty slice. The array must then come back with size 0 and not keep
    // the 4 values of the previous call.
    gap.set_jacobiens(2, ints({1, 1, 3}), reals({0.5, 0.25})); // element 1 without points
    gap.get_jacobiens_maille(1, count, j);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(j.size(), 0);
    gap.get_jacobiens_maille(2, count, j);
    EXPECT_EQ(values(j), (std::vector<double>{0.5, 0.25}));

    const char *const ref = "typologie_t % get_num_elt_ref_maille : num_maille incorrect";
    const char *const jac = "typologie_t % get_jacobiens_maille : num_maille incorrect";
    expect_stop([&] { (void)t.get_num_elt_ref_maille(0); }, ref);
    expect_stop([&] { (void)t.get_num_elt_ref_maille(4); }, ref);
    expect_stop([&] { t.get_jacobiens_maille(4, count, j); }, jac);
    expect_stop([&] { t.get_jacobiens_maille(0, count, j); }, jac);

    // Reference numbers alone do not give the element count: set_jacobiens does.
    Typologie_t unsized = typologie_m::constructeur();
    unsized.set_num_elts_ref_mailles(2, ints({1, 1}));
    expect_stop([&] { (void)unsized.get_num_elt_ref_maille(1); }, ref);
    expect_stop([&] { unsized.get_jacobiens_maille(1, count, j); }, jac);
}

// A copy owns every array, those of its reference elements included.
TEST_F(TypologieTest, CopiesAreIndependent) {
    Typologie_t source = three_elements();
    const Typologie_t copy = source;
    // Every part of the source is changed or released in turn: the stored elements, the reference
    // numbers and the Jacobians. The copy must still answer as before, including a stop for number
    // 3, which only the source received.
    source.add_elt_ref(reference(8, 7.0));
    source.set_num_elts_ref_mailles(1, ints({3}));
    source.set_jacobiens(1, ints({1, 2}), reals({-1}));
    source.dealloc();
    EXPECT_EQ(copy.get_num_elt_ref_maille(3), 2);
    EXPECT_EQ(weight_of(copy.get_elt_ref(2)), 4.0);
    expect_stop([&] { (void)copy.get_elt_ref(3); }, "typologie_t % get_elt_ref : numero d element ref incorrect");
    int32_t count = 0;
    FArray<double> j;
    copy.get_jacobiens_maille(3, count, j);
    EXPECT_EQ(values(j), (std::vector<double>{9, 10, 11, 12}));

    Typologie_t later;
    {
        // The assigned object must outlive its source; sharing the arrays would leave it reading
        // released memory once the block ends.
        const Typologie_t dying = three_elements();
        later = dying;
    }
    EXPECT_EQ(weight_of(later.get_elt_ref(1)), 0.5);
}

// dealloc releases the arrays of every stored reference element, then the
// reference numbers; the counts and the Jacobians stay.
TEST_F(TypologieTest, DeallocReleasesTheReferenceElements) {
    Typologie_t t = three_elements();
    t.dealloc();
    int32_t count = 0, ng = -1;
    FArray<double> j, w;
    t.get_jacobiens_maille(1, count, j);
    EXPECT_EQ(values(j), (std::vector<double>{1, 2, 3, 4}));
    // The Gauss point count is still 1 while the weights come back unallocated, so the count alone
    // does not tell whether they can be read.
    t.get_elt_ref(2).get_poids_gauss(ng, w);
    EXPECT_EQ(ng, 1);
    EXPECT_FALSE(w.allocated());
    // The reference elements are released first, so the second call already stops at the missing
    // weights of the first one.
    expect_stop([&] { t.dealloc(); }, "element_ref_t % dealloc : les_poids_gauss non alloue");
}

TEST_F(TypologieTest, Print) {
    Typologie_t t = typologie_m::constructeur();
    t.add_elt_ref(reference(2, 0.5));
    t.set_num_elts_ref_mailles(2, ints({1, 1}));
    // Pointers (1, 2, 4) give element 1 the value 0.25 and element 2 the values 1.5 and -2, one
    // printed line for each.
    t.set_jacobiens(2, ints({1, 2, 4}), reals({0.25, 1.5, -2}));
    t.print();
    testing::expect_lines(printed(), {"", "typologie", "=========", "le_nb_elts_ref : 1", "les_elts_ref :",
                                      "", "element_ref", "-----------", "le_nb_noeuds : 2", "le_nb_gauss : 1",
                                      "les_poids_gauss : 0.5", "les_fonc_interp_gauss :", "1 -> 0.5 0.5",
                                      "le_nb_aretes : 0", "les_connec_aretes :", "le_nb_sommets : 1",
                                      "les_num_sommets : 1", "", "les_num_elts_ref_mailles : 1 1",
                                      "le_nb_mailles : 2", "les_jacobiens_mailles :", "1 -> 0.25", "2 -> 1.5 -2"});
}

} // namespace
} // namespace voran
