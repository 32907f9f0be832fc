#include "estimator/norme_elas_iso.hpp"

#include "tests/estimator/estimator_fixture.hpp"
#include "tests/estimator/recovery_meshes.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace voran {
namespace {

using testing::Kind;
using testing::reals;

class NormeElasIsoTest : public testing::EstimatorTest {};

Norme_elas_iso_t norm(double e, double nu) {
    Norme_elas_iso_t n = norme_elas_iso_m::constructeur();
    n.set_mod_young(e);
    n.set_coef_poisson(nu);
    return n;
}

// The densities by hand, E = 200, nu = 0.25: no factor one half.
TEST_F(NormeElasIsoTest, DensitiesOfSimpleStates) {
    const Norme_elas_iso_t n = norm(200.0, 0.25);
    struct Case {
        std::vector<double> sigma;
        double w;
    };
    const std::vector<Case> cases{
        {{10, 0, 0, 0}, 0.5},             // uniaxial
        {{0, 0, 10, 0}, 1.25},            // in-plane shear
        {{10, 10, 0, 10}, 0.75},          // three equal normal stresses
        {{0, 0, 0, 10}, 0.5},             // out-of-plane normal stress
        {{0, 0, 0, 0, 0, 10}, 1.25},      // the shears of six components
        {{0, 0, 0, 0, 10, 0}, 1.25},
        {{0, 0, 0, 10, 0, 0}, 1.25},
        {{10, 0, 10, 0, 0, 0}, 0.75},     // 100 (2 - 2 x 0.25) / 200
    };
    for (const Case &c : cases)
        EXPECT_NEAR(n.integrande(static_cast<int32_t>(c.sigma.size()), reals(c.sigma)), c.w, 1e-14);
    expect_stop([&] { (void)n.integrande(5, reals({1, 2, 3, 4, 5})); },
                "norme_elas_iso_t % integrande : nb de composantes non prevu");
}

// Unit squares with 2 x 2 points of weight 1, the first one numbered
// clockwise (Jacobians -0.25): density 4 gives the value sqrt(4 x 4 x 0.25)
// = 2; elements of values 3 and 4 give the mesh 5.
TEST_F(NormeElasIsoTest, ElementValuesAndTotal) {
    testing::Mesh m;
    m.nodes = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};
    m.elements = {{1, 4, 3, 2}, {2, 5, 6, 3}};
    m.kinds = {Kind::Q4Gauss2, Kind::Q4Gauss2};
    Maillage_t maillage = testing::build(m);
    FArray<double> jacobians;
    int32_t nj = 0;
    maillage.typologie().get_jacobiens_maille(1, nj, jacobians);
    ASSERT_EQ(nj, 4);
    for (int32_t g = 1; g <= 4; ++g) EXPECT_NEAR(jacobians(g), -0.25, 1e-15);

    const Norme_elas_iso_t n = norm(1.0, 0.0);
    Champ_element_t values = champ_element_m::constructeur();
    FArray<double> total;
    auto on = [&](double s1, double s2) {
        return testing::field(m, 4, [&](const std::array<double, 3> &x) {
            return std::vector<double>{x[0] < 1.0 ? s1 : s2, 0, 0, 0};
        });
    };
    n.evalue_energie(maillage, on(2.0, 0.0), values, total);
    EXPECT_NEAR(values.get_valeur_comp_elem(1, 1), 2.0, 1e-14);
    EXPECT_EQ(values.get_valeur_comp_elem(1, 2), 0.0);
    ASSERT_EQ(total.size(), 1);
    EXPECT_NEAR(total(1), 2.0, 1e-14);

    FArray<double> total2;
    n.evalue_energie(maillage, on(3.0, 4.0), values, total2);
    EXPECT_EQ(values.get_nb_composantes(), 1);
    EXPECT_EQ(values.get_nb_elements(), 2);
    EXPECT_NEAR(values.get_valeur_comp_elem(1, 1), 3.0, 1e-14);
    EXPECT_NEAR(values.get_valeur_comp_elem(1, 2), 4.0, 1e-14);
    EXPECT_NEAR(total2(1), 5.0, 1e-14);

    // norme must come in empty.
    expect_stop([&] { n.evalue_energie(maillage, on(3.0, 4.0), values, total2); },
                "norme_elas_iso_t % evalue_energie : le tableau norme doit etre vide");

    // Reference elements of 4 points, one Jacobian per element.
    Typologie_t t = maillage.get_typologie();
    t.set_jacobiens(2, testing::ints({1, 2, 3}), reals({1.0, 1.0}));
    maillage.set_typologie(t);
    FArray<double> total3;
    expect_stop([&] { n.evalue_energie(maillage, on(3.0, 4.0), values, total3); },
                "norme_elas_iso_t % evalue_energie : incoherence sur le nb de points de gauss de l element");
}

} // namespace
} // namespace voran
