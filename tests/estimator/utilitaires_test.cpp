#include "estimator/utilitaires.hpp"

#include "tests/estimator/estimator_fixture.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::ints;
using testing::matrix;
using utilitaires_m::CroutWork;

const char *const kScalingStop =
    "solveur_crout : Impossible d appliquer le preconditionnement diagonal. Re-essayer sans preconditionnement";
const char *const kZeroPivotStop = "utilitaires_m % solveur_crout : pivot nul, matrice non inversible";

class CroutTest : public testing::EstimatorTest {};

// diag(4, 9) x = (8, 27): D = (1/2, 1/3) scales the matrix to the identity.
TEST_F(CroutTest, ScaledDiagonalSystem) {
    const FArray2<double> a = matrix(2, 2, {4, 0, 0, 9}), b = matrix(1, 2, {8, 27});
    CroutWork w = utilitaires_m::crout_copy(2, a, 1, b);
    utilitaires_m::crout_scale(1, 2, 1, w);
    EXPECT_DOUBLE_EQ(w.d(1), 0.5);
    EXPECT_DOUBLE_EQ(w.d(2), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(w.a(1, 1), 1.0);
    EXPECT_DOUBLE_EQ(w.a(2, 2), 1.0);
    EXPECT_EQ(w.a(1, 2), 0.0);
    EXPECT_EQ(w.a(2, 1), 0.0);

    FArray2<double> x;
    utilitaires_m::solveur_crout(1, 2, a, 1, b, x);
    ASSERT_EQ(x.size1(), 1);
    ASSERT_EQ(x.size2(), 2);
    EXPECT_DOUBLE_EQ(x(1, 1), 2.0);
    EXPECT_DOUBLE_EQ(x(1, 2), 3.0);
    EXPECT_EQ(a(1, 1), 4.0); // the arguments are only read
    EXPECT_EQ(b(1, 2), 27.0);
}

// The scaling needs a diagonal above 1e-8: exactly 1e-8 stops, 2e-8 passes,
// and a negative one stops too (its square root is not a number), while
// the unscaled solution of the same system goes through.
TEST_F(CroutTest, DiagonalScalingThreshold) {
    FArray2<double> x;
    expect_stop([&] { utilitaires_m::solveur_crout(1, 2, matrix(2, 2, {1.0e-8, 0, 0, 1}), 1, matrix(1, 2, {1, 1}), x); },
                kScalingStop);
    utilitaires_m::solveur_crout(1, 2, matrix(2, 2, {2.0e-8, 0, 0, 1}), 1, matrix(1, 2, {1, 5}), x);
    EXPECT_NEAR(x(1, 1), 0.5e8, 1e-6);
    EXPECT_DOUBLE_EQ(x(1, 2), 5.0);

    const FArray2<double> negative = matrix(2, 2, {-4, 0, 0, 9}), b = matrix(1, 2, {8, 27});
    expect_stop([&] { utilitaires_m::solveur_crout(1, 2, negative, 1, b, x); }, kScalingStop);
    utilitaires_m::solveur_crout(0, 2, negative, 1, b, x);
    EXPECT_DOUBLE_EQ(x(1, 1), -2.0);
    EXPECT_DOUBLE_EQ(x(1, 2), 3.0);
}

// Column 1 of the scaled matrix holds (1, -1): the first row keeps the
// pivot, nothing is exchanged.
TEST_F(CroutTest, EqualCandidatesKeepTheDiagonalRow) {
    const FArray2<double> a = matrix(2, 2, {1, -1, 0, 1}), b = matrix(1, 2, {5, 7});
    CroutWork w = utilitaires_m::crout_copy(2, a, 1, b);
    utilitaires_m::crout_scale(1, 2, 1, w);
    utilitaires_m::crout_factor(2, 1, w);
    EXPECT_EQ(w.a(1, 1), 1.0);
    EXPECT_EQ(w.a(1, 2), 0.0);
    EXPECT_EQ(w.a(2, 1), -1.0); // L(2, 1)
    EXPECT_EQ(w.a(2, 2), 1.0);
    EXPECT_EQ(w.b(1, 1), 5.0);
    EXPECT_EQ(w.b(1, 2), 7.0);
    FArray2<double> x;
    utilitaires_m::solveur_crout(1, 2, a, 1, b, x);
    EXPECT_DOUBLE_EQ(x(1, 1), 5.0);
    EXPECT_DOUBLE_EQ(x(1, 2), 12.0);
}

// a = [1 2 0; 2 1 3; 0 3 4] (det -21), solved for x = (1, 2, 3) and
// (-1, 0, 2) at once.  D = (1, 1, 1/2); column 1 of the scaled matrix is
// (1, 2, 0), so row 2 becomes the first pivot row.
TEST_F(CroutTest, ThreeEquationsTwoRightHandSidesWithARowExchange) {
    const FArray2<double> a = matrix(3, 3, {1, 2, 0, 2, 1, 3, 0, 3, 4});
    const FArray2<double> b = matrix(2, 3, {5, -1, 13, 4, 18, 8});
    CroutWork w = utilitaires_m::crout_copy(3, a, 2, b);
    utilitaires_m::crout_scale(1, 3, 2, w);
    utilitaires_m::crout_factor(3, 2, w);
    EXPECT_EQ(w.a(1, 1), 2.0);
    EXPECT_EQ(w.a(2, 1), 0.5);
    EXPECT_EQ(w.b(1, 1), 13.0); // equations 1 and 2 exchanged for both right-hand sides
    EXPECT_EQ(w.b(2, 1), 4.0);
    EXPECT_EQ(w.b(1, 2), 5.0);

    FArray2<double> x;
    utilitaires_m::solveur_crout(1, 3, a, 2, b, x);
    const double expected[2][3] = {{1, 2, 3}, {-1, 0, 2}};
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 3; ++i) EXPECT_NEAR(x(j, i), expected[j - 1][i - 1], 1e-14) << j << " " << i;
    utilitaires_m::solveur_crout(0, 3, a, 2, b, x);
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 3; ++i) EXPECT_NEAR(x(j, i), expected[j - 1][i - 1], 1e-14) << j << " " << i;
}

// [1 2; 2 4] without scaling: after the exchange the second pivot is
// 2 - 0.5 x 4, exactly 0.  A pivot that is only tiny is accepted.
TEST_F(CroutTest, OnlyAnExactlyZeroPivotStops) {
    FArray2<double> x;
    expect_stop([&] { utilitaires_m::solveur_crout(0, 2, matrix(2, 2, {1, 2, 2, 4}), 1, matrix(1, 2, {1, 2}), x); },
                kZeroPivotStop);
    const double e = std::ldexp(1.0, -50);
    utilitaires_m::solveur_crout(0, 2, matrix(2, 2, {1, 1, 1, 1 + e}), 1, matrix(1, 2, {2, 2 + e}), x);
    EXPECT_DOUBLE_EQ(x(1, 1), 1.0);
    EXPECT_DOUBLE_EQ(x(1, 2), 1.0);
}

TEST(ListTests, MembershipAndInclusion) {
    const FArray<int32_t> l = ints({5, 1, 3});
    EXPECT_FALSE(utilitaires_m::is_num_present_dans_liste(5, 0, l));
    EXPECT_FALSE(utilitaires_m::is_num_present_dans_liste(5, -1, l));
    EXPECT_TRUE(utilitaires_m::is_num_present_dans_liste(3, 3, l));
    EXPECT_FALSE(utilitaires_m::is_num_present_dans_liste(3, 2, l)); // only the first nb entries
    EXPECT_FALSE(utilitaires_m::is_num_present_dans_liste(4, 3, l));
    EXPECT_TRUE(utilitaires_m::is_liste_num_inclus_dans_liste(0, ints({7}), 3, l));
    EXPECT_TRUE(utilitaires_m::is_liste_num_inclus_dans_liste(2, ints({3, 5}), 3, l));
    EXPECT_FALSE(utilitaires_m::is_liste_num_inclus_dans_liste(2, ints({3, 7}), 3, l));
    EXPECT_FALSE(utilitaires_m::is_liste_num_inclus_dans_liste(1, ints({3}), 0, l));
}

} // namespace
} // namespace voran
