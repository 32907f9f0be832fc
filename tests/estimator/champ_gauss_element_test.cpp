/*
 * Checks a field of values stored by Gauss point, element after element, in one two-dimensional
 * array with a component per row and a point per column. A pointer list gives the first column of
 * an element, so elements may have different numbers of points. The tests fill a small field, read
 * it by component, point and element, and then go through the range checks, copying and printing.
 * Indices start at 1.
 */
#include "estimator/champ_gauss_element.hpp"

#include "tests/estimator/estimator_fixture.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

using testing::ints;
using testing::values;

class ChampGaussElementTest : public testing::EstimatorTest {};

// Two elements of 3 and 4 points (pointers 1, 4, 8); column k holds
// (10k + 1, 10k + 2).
Champ_gauss_element_t three_and_four_points() {
    // The last pointer, 8, is one past the 7 columns. Element e owns the columns from its pointer
    // up to the next pointer minus 1: 1 to 3, then 4 to 7.
    FArray2<double> v(2, 7);
    for (int32_t k = 1; k <= 7; ++k) {
        v(1, k) = 10 * k + 1;
        v(2, k) = 10 * k + 2;
    }
    Champ_gauss_element_t f = champ_gauss_element_m::constructeur();
    f.set_valeurs_gauss_elem(2, 2, ints({1, 4, 8}), v);
    return f;
}

TEST_F(ChampGaussElementTest, PointsAddressedThroughThePointers) {
    const Champ_gauss_element_t empty = champ_gauss_element_m::constructeur();
    EXPECT_EQ(empty.get_nb_composantes(), 0);
    EXPECT_EQ(empty.get_nb_elements(), 0);

    const Champ_gauss_element_t f = three_and_four_points();
    EXPECT_EQ(f.get_nb_composantes(), 2);
    EXPECT_EQ(f.get_nb_elements(), 2);
    EXPECT_EQ(f.get_taille_valeurs(), 7);
    EXPECT_EQ(f.get_valeur_comp_gauss_elem(2, 2, 2), 52.0); // point 2 of element 2: column 5
    // The column is pointer + point - 1, here 1 + 4 - 1 = 4, which lies inside the field and so is
    // accepted.
    EXPECT_EQ(f.get_valeur_comp_gauss_elem(1, 4, 1), 41.0); // column 4, point 1 of element 2
    int32_t nc = 0;
    // Four zeros go in and two values must come out: the output array takes the size of the
    // component count.
    FArray<double> at = testing::reals({0, 0, 0, 0});
    f.get_valeurs_comp_gauss_elem(2, 2, nc, at);
    EXPECT_EQ(nc, 2);
    EXPECT_EQ(values(at), (std::vector<double>{51, 52}));
}

// The element (up to one past the last) is checked before the component,
// then the column against all the columns of the field.
TEST_F(ChampGaussElementTest, ChecksElementComponentThenColumn) {
    const Champ_gauss_element_t f = three_and_four_points();
    const std::string one = "champ_gauss_element_t % get_valeur_comp_gauss_elem : ";
    const std::string all = "champ_gauss_element_t % get_valeurs_comp_gauss_elem : ";
    int32_t nc = 0;
    FArray<double> v;
    // Element 3 passes the element check, and its pointer 8 gives column 8 + 1 - 1 = 8, beyond the
    // 7 stored. Element 4 below is refused earlier, with the other message.
    expect_stop([&] { f.get_valeur_comp_gauss_elem(1, 1, 3); }, one + "ielem ou igauss incorrect");
    expect_stop([&] { f.get_valeur_comp_gauss_elem(1, 1, 4); }, one + "ielem incorrect");
    expect_stop([&] { f.get_valeur_comp_gauss_elem(0, 1, 4); }, one + "ielem incorrect");
    expect_stop([&] { f.get_valeur_comp_gauss_elem(1, 1, 0); }, one + "ielem incorrect");
    // Point 9 would also give column 9, out of range, yet the component is what gets reported.
    expect_stop([&] { f.get_valeur_comp_gauss_elem(3, 9, 1); }, one + "icomp incorrect");
    expect_stop([&] { f.get_valeur_comp_gauss_elem(1, 0, 1); }, one + "ielem ou igauss incorrect");
    expect_stop([&] { f.get_valeurs_comp_gauss_elem(1, 3, nc, v); }, all + "ielem ou igauss incorrect");
    expect_stop([&] { f.get_valeurs_comp_gauss_elem(1, 4, nc, v); }, all + "ielem incorrect");
    // Point 5 of element 2 falls on column 4 + 5 - 1 = 8.
    expect_stop([&] { f.get_valeurs_comp_gauss_elem(5, 2, nc, v); }, all + "ielem ou igauss incorrect");
}

TEST_F(ChampGaussElementTest, CopiesAreIndependent) {
    Champ_gauss_element_t source = three_and_four_points();
    const Champ_gauss_element_t copy = source;
    FArray2<double> one(1, 1);
    one(1, 1) = -1.0;
    source.set_valeurs_gauss_elem(1, 1, ints({1, 2}), one);
    EXPECT_EQ(source.get_taille_valeurs(), 1);
    EXPECT_EQ(source.get_valeur_comp_gauss_elem(1, 1, 1), -1.0);
    EXPECT_EQ(copy.get_taille_valeurs(), 7);
    // Point 3 of element 2 is column 4 + 3 - 1 = 6, so the copy still needs its own old pointers
    // as well as its values.
    EXPECT_EQ(copy.get_valeur_comp_gauss_elem(2, 3, 2), 62.0);
}

TEST_F(ChampGaussElementTest, Print) {
    champ_gauss_element_m::constructeur().print();
    testing::expect_lines(printed(), {"", "champ_gauss_element", "===================", "les_valeurs :"});
    // Point numbers restart at 1 in element 2, whose first line shows column 4.
    three_and_four_points().print();
    testing::expect_lines(printed(), {"", "champ_gauss_element", "===================", "les_valeurs :",
                                      "element 1 :", "pt de gauss 1 : 11 12", "pt de gauss 2 : 21 22",
                                      "pt de gauss 3 : 31 32", "element 2 :", "pt de gauss 1 : 41 42",
                                      "pt de gauss 2 : 51 52", "pt de gauss 3 : 61 62", "pt de gauss 4 : 71 72"});
}

} // namespace
} // namespace voran
