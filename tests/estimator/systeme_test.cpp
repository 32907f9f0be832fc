/*
 * Checks the small linear system behind a least-squares fit. Each sampling point adds the product
 * of its base values with themselves to the matrix, and its data times the base values to one
 * right-hand side per component; resoud then solves for all components at once. The sizes have to
 * be set before anything is added, and the tests cover the fit, the stops, copying and printing.
 */
#include "estimator/systeme.hpp"

#include "tests/estimator/estimator_fixture.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

using testing::reals;

class SystemeTest : public testing::EstimatorTest {};

// Least squares of y = 1 + 2x and y = 3 - x on the base (1, x) at three
// points: the normal equations give the coefficients back, and solving
// again gives the same answer.
TEST_F(SystemeTest, FitsTwoComponentsByLeastSquares) {
    Systeme_t s = systeme_m::constructeur();
    // Starting from -1 shows that get_dimensions really writes the zeros of a new system.
    int32_t n = -1, m = -1;
    s.get_dimensions(n, m);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(m, 0);
    s.set_dimensions(2, 2);
    // The sums give the matrix [3 4; 4 10] and the right-hand sides (11, 24) and (5, 2), whose
    // solutions are (1, 2) and (3, -1).
    for (double x : {0.0, 1.0, 3.0}) {
        const FArray<double> p = reals({1.0, x});
        s.add_contribution_matrice(2, p);
        s.add_contribution_seconds_membres(2, p, 2, reals({1 + 2 * x, 3 - x}));
    }
    s.get_dimensions(n, m);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(m, 2);
    // A solver that factorised the stored matrix in place would fail the second pass.
    for (int pass = 0; pass < 2; ++pass) {
        FArray2<double> sol;
        s.resoud(sol);
        ASSERT_EQ(sol.size1(), 2);
        ASSERT_EQ(sol.size2(), 2);
        // The first index of the solution is the component, the second the coefficient.
        EXPECT_NEAR(sol(1, 1), 1.0, 1e-14);
        EXPECT_NEAR(sol(1, 2), 2.0, 1e-14);
        EXPECT_NEAR(sol(2, 1), 3.0, 1e-14);
        EXPECT_NEAR(sol(2, 2), -1.0, 1e-14);
    }
    s.set_dimensions(-3, 1); // a negative size counts as 0
    s.get_dimensions(n, m);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(m, 1);
}

// Two sampling points with the same base values: a singular normal matrix.
TEST_F(SystemeTest, SingularNormalMatrixStops) {
    Systeme_t s = systeme_m::constructeur();
    s.set_dimensions(2, 1);
    // The matrix becomes [2 2; 2 2]: eliminating the first row leaves 2 - 2 = 0 as second pivot.
    // Adding is accepted; the stop comes only when solving.
    for (int k = 0; k < 2; ++k) {
        s.add_contribution_matrice(2, reals({1, 1}));
        s.add_contribution_seconds_membres(2, reals({1, 1}), 1, reals({4}));
    }
    expect_stop(
        [&] {
            FArray2<double> sol;
            s.resoud(sol);
        },
        "utilitaires_m % solveur_crout : pivot nul, matrice non inversible");
}

TEST_F(SystemeTest, SizesMustMatch) {
    Systeme_t s = systeme_m::constructeur();
    s.set_dimensions(2, 1);
    expect_stop([&] { s.add_contribution_matrice(3, reals({1, 2, 3})); },
                "systeme_t % add_contribution_matrice : la dimension de la base ne correspond pas a la taille du "
                "systeme");
    expect_stop([&] { s.add_contribution_seconds_membres(3, reals({1, 2, 3}), 1, reals({1})); },
                "systeme_t % add_contribution_seconds_membres : la dimension de la base ne correspond pas a la "
                "taille du systeme");
    // The base size is right here, so the component count, 2 against 1 right-hand side, is what
    // stops.
    expect_stop([&] { s.add_contribution_seconds_membres(2, reals({1, 2}), 2, reals({1, 1})); },
                "systeme_t % add_contribution_seconds_membres : le nb de composantes ne correspond pas au nb de "
                "seconds mbres du systeme");
}

// A copy owns its arrays: adding to it leaves the source's solution alone.
TEST_F(SystemeTest, CopiesAreIndependent) {
    Systeme_t s = systeme_m::constructeur();
    s.set_dimensions(1, 1);
    // The source holds 4 c = 6, so c = 1.5. With shared arrays the copy's addition would make the
    // matrix 8 and the answer 0.75.
    s.add_contribution_matrice(1, reals({2}));
    s.add_contribution_seconds_membres(1, reals({2}), 1, reals({3}));
    Systeme_t copy = s;
    copy.add_contribution_matrice(1, reals({2}));
    copy.set_dimensions(1, 1);
    FArray2<double> sol;
    s.resoud(sol);
    EXPECT_DOUBLE_EQ(sol(1, 1), 1.5);
}

TEST_F(SystemeTest, Print) {
    Systeme_t s = systeme_m::constructeur();
    s.print();
    testing::expect_lines(printed(), {"", "systeme", "=======", "la_taille : 0", "le_nb_seconds_membres : 0",
                                      "la_matrice : non alloue", "les_seconds_membres : non alloue"});
    // Base (1, 2) gives the matrix [1 2; 2 4]; the data 1 and -1 give the right-hand sides (1, 2)
    // and (-1, -2).
    s.set_dimensions(2, 2);
    s.add_contribution_matrice(2, reals({1, 2}));
    s.add_contribution_seconds_membres(2, reals({1, 2}), 2, reals({1, -1}));
    s.print();
    testing::expect_lines(printed(), {"", "systeme", "=======", "la_taille : 2", "le_nb_seconds_membres : 2",
                                      "la_matrice :", "1 2", "2 4", "les_seconds_membres :", "i_second_mbre : 1",
                                      "1 2", "i_second_mbre : 2", "-1 -2"});
}

} // namespace
} // namespace voran
