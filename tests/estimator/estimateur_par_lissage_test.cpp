/*
 * Checks the estimator that turns a field at the Gauss points into one error value per element and
 * a total for the mesh, using a smoothing object and an elastic norm object. The estimator holds
 * the addresses of these two, so they must outlive it, and a later change to them reaches it. One
 * test takes fields for which the estimate must vanish; the other takes a field for which it must
 * not, and looks at repeatability, the link between element values and total, and the effect of a
 * changed modulus.
 */
#include "estimator/estimateur_par_lissage.hpp"

#include "estimator/lissage_zz2.hpp"
#include "estimator/norme_elas_iso.hpp"
#include "tests/estimator/estimator_fixture.hpp"
#include "tests/estimator/recovery_meshes.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace voran {
namespace {

using testing::Kind;

class EstimateurParLissageTest : public testing::EstimatorTest {};

// Keeps the three objects alive together and connects them. The estimator points at the members of
// this very object, so a copy of an Objects would have an estimator still tied to the smoothing
// and norm of the first one.
struct Objects {
    Lissage_zz2_t lissage = lissage_zz2_m::constructeur();
    Norme_elas_iso_t norme = norme_elas_iso_m::constructeur();
    Estimateur_par_lissage_t estimateur = estimateur_par_lissage_m::constructeur();
    Objects() {
        norme.set_mod_young(1000.0);
        norme.set_coef_poisson(0.3);
        estimateur.set_lissage(lissage);
        estimateur.set_norme(norme);
    }
};

// A field the recovery reproduces (constant, or linear on quadrilaterals)
// gives a zero estimate everywhere.
TEST_F(EstimateurParLissageTest, ReproducedFieldsGiveZero) {
    Objects s;
    EXPECT_EQ(s.estimateur.get_lissage(), &s.lissage);
    EXPECT_EQ(s.estimateur.get_norme(), &s.norme);
    const testing::Mesh tri = testing::square_of_triangles();
    Maillage_t m1 = testing::build(tri);
    Champ_element_t e = champ_element_m::constructeur();
    FArray<double> total;
    s.estimateur.estime_erreur(
        m1, testing::field(tri, 4, [](const std::array<double, 3> &) { return std::vector<double>{5, -2, 1, 3}; }), e,
        total);
    ASSERT_EQ(e.get_nb_elements(), 8);
    for (int32_t k = 1; k <= 8; ++k) EXPECT_NEAR(e.get_valeur_comp_elem(1, k), 0.0, 1e-12);
    EXPECT_NEAR(total(1), 0.0, 1e-12);

    testing::Mesh quads = testing::quad_block(3, 3, 3.0, 3.0, Kind::Q4Gauss2);
    // Indices 5 and 10 are nodes 6 and 11, interior nodes of the regular block at (1, 1) and (2,
    // 2). Moving them distorts the elements, while the field stays linear in x and y.
    quads.nodes[5] = {1.2, 0.9, 0.0};
    quads.nodes[10] = {2.2, 1.8, 0.0};
    Maillage_t m2 = testing::build(quads);
    // The results of the triangle mesh are passed in again, so the call must replace 8 element
    // values by 9.
    s.estimateur.estime_erreur(m2, testing::field(quads, 4, [](const std::array<double, 3> &x) {
        return std::vector<double>{x[0], 2 * x[1] - x[0], 1 + x[1], -x[0]};
    }),
                               e, total);
    ASSERT_EQ(e.get_nb_elements(), 9);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(e.get_valeur_comp_elem(1, k), 0.0, 1e-10);
}

// A field the recovery cannot reproduce gives a positive estimate; two
// calls give the same values; a copy of the estimator refers to the same
// norm, so changing E changes what both give.
TEST_F(EstimateurParLissageTest, RepeatableAndSharingTheNorm) {
    Objects s;
    const testing::Mesh quads = testing::quad_block(3, 3, 3.0, 3.0, Kind::Q4Gauss2);
    Maillage_t m = testing::build(quads);
    const Champ_gauss_element_t sigma = testing::field(quads, 4, [](const std::array<double, 3> &x) {
        return std::vector<double>{x[0] * x[0], 0, std::sin(x[1]), 0};
    });
    Champ_element_t first = champ_element_m::constructeur(), second = champ_element_m::constructeur();
    FArray<double> t1, t2, t3;
    s.estimateur.estime_erreur(m, sigma, first, t1);
    s.estimateur.estime_erreur(m, sigma, second, t2);
    EXPECT_GT(t1(1), 0.0);
    // The equality is exact: both calls go through the same smoothing object, and anything the
    // first left behind that altered the second would show here.
    EXPECT_EQ(t1(1), t2(1));
    double sum = 0.0;
    for (int32_t k = 1; k <= 9; ++k) {
        EXPECT_EQ(first.get_valeur_comp_elem(1, k), second.get_valeur_comp_elem(1, k));
        sum += first.get_valeur_comp_elem(1, k) * first.get_valeur_comp_elem(1, k);
    }
    // The total is the square root of the sum of the squared element values, not their plain sum.
    EXPECT_NEAR(std::sqrt(sum), t1(1), 1e-14);

    // Copied while the modulus is still 1000, so the halved total below can only come from the
    // norm both estimators share.
    const Estimateur_par_lissage_t copy = s.estimateur;
    s.norme.set_mod_young(4000.0); // densities / 4: values / 2
    Champ_element_t by_copy = champ_element_m::constructeur();
    copy.estime_erreur(m, sigma, by_copy, t3);
    EXPECT_NEAR(t3(1), t1(1) / 2, 1e-14);
    EXPECT_EQ(copy.get_norme(), &s.norme);
}

} // namespace
} // namespace voran
