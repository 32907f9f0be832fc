/*
 * Checks how a polynomial base turns a point into its list of monomials. A base gets its dimension
 * from set_dim_base, then evalue picks the monomials from that dimension and the number of
 * variables, and hands back both the dimension and the values. Pairs without a base must stop with
 * a message, and print reports what the object remembers between calls.
 */
#include "estimator/base.hpp"

#include "tests/estimator/estimator_fixture.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

using testing::reals;
using testing::values;

class BaseTest : public testing::EstimatorTest {};

// The monomials at (2, 3) and (2, 3, 5), in storage order, for every base.
TEST_F(BaseTest, MonomialsInStorageOrder) {
    struct Case {
        int32_t nv, d;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {2, 3, {1, 2, 3}},
        {2, 4, {1, 2, 3, 6}},
        {2, 6, {1, 2, 3, 6, 4, 9}},
        {2, 8, {1, 2, 3, 6, 4, 9, 12, 18}},
        {3, 4, {1, 2, 3, 5}},
        {3, 6, {1, 2, 3, 5, 10, 15}},
        {3, 8, {1, 2, 3, 5, 10, 15, 6, 30}},
        {3, 10, {1, 2, 3, 5, 6, 15, 10, 4, 9, 25}},
        {3, 15, {1, 2, 3, 5, 10, 15, 6, 4, 9, 25, 20, 45, 50, 75, 30}},
        {3, 20, {1, 2, 3, 5, 6, 15, 10, 4, 9, 25, 30, 12, 18, 45, 75, 20, 50, 60, 90, 150}},
    };
    // With x = 2, y = 3 and z = 5, a value names its monomial: 10 is xz, 15 is yz, 12 is x²y. A
    // swapped order therefore shows, and order does vary: dimension 6 goes on with xz, yz,
    // dimension 10 with xy, yz, xz.
    const FArray<double> point = reals({2, 3, 5});
    for (const Case &c : cases) {
        Base_t base = base_m::constructeur();
        base.set_dim_base(c.d);
        EXPECT_EQ(base.get_dim_base(), c.d);
        int32_t d = -1;
        // Longer than the largest base (20), so leftover sevens would show if evalue kept the old
        // array.
        FArray<double> v = reals({7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
        base.evalue(c.nv, point, d, v);
        EXPECT_EQ(d, c.d);
        EXPECT_EQ(values(v), c.expected) << "nv " << c.nv << ", d " << c.d; // a fresh array of d values
    }
}

TEST_F(BaseTest, DimensionsWithoutABaseStop) {
    struct Case {
        int32_t nv, d;
        const char *message;
    };
    // Dimension 10 exists for 3 variables but not for 2. Dimensions 4 and 20 exist for 3
    // variables, so in the last two cases only the variable count can be refused.
    const Case cases[] = {
        {2, 10, "base_t % evalue : dimension de base non prevue avec 2 variables"},
        {3, 3, "base_t % evalue : dimension de base non prevue avec 3 variables"},
        {2, 0, "base_t % evalue : dimension de base non prevue avec 2 variables"}, // never dimensioned
        {3, 0, "base_t % evalue : dimension de base non prevue avec 3 variables"},
        {1, 4, "base_t % evalue : le nb de variables doit etre 2 ou 3"},
        {4, 20, "base_t % evalue : le nb de variables doit etre 2 ou 3"},
    };
    for (const Case &c : cases) {
        Base_t base = base_m::constructeur();
        if (c.d != 0) base.set_dim_base(c.d);
        expect_stop(
            [&] {
                int32_t d = 0;
                FArray<double> v;
                base.evalue(c.nv, reals({2, 3, 5}), d, v);
            },
            c.message);
    }
}

TEST_F(BaseTest, PrintShowsTheVariablesOfTheLastEvaluation) {
    Base_t base = base_m::constructeur();
    base.print();
    testing::expect_lines(printed(), {"base", "====", "la_dim_base : 0", "le_nb_variables : 0"});
    base.set_dim_base(8);
    int32_t d = 0;
    FArray<double> v;
    base.evalue(3, reals({1, 1, 1}), d, v);
    // Changing the copy to 4 must leave 8 in the original.
    Base_t copy = base;
    copy.set_dim_base(4);
    base.print();
    testing::expect_lines(printed(), {"base", "====", "la_dim_base : 8", "le_nb_variables : 3"});
}

} // namespace
} // namespace voran
