#include "estimator/patch.hpp"

#include "tests/estimator/estimator_fixture.hpp"
#include "tests/estimator/recovery_meshes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::ints;
using testing::Kind;
using testing::reals;

class PatchTest : public testing::EstimatorTest {};

// The patch of the centre node 5 of a 2 x 2 block: its four elements, the
// box of the nodes given, a base of 4 terms.
Patch_t centre_patch(const testing::Mesh &m) {
    Patch_t p = patch_m::constructeur();
    p.set_num_noeud(5);
    p.set_mailles(4, ints({1, 2, 3, 4}));
    std::array<double, 2> lo{1e30, 1e30}, hi{-1e30, -1e30};
    for (const auto &x : m.nodes)
        for (int j = 0; j < 2; ++j) lo[j] = std::min(lo[j], x[j]), hi[j] = std::max(hi[j], x[j]);
    p.set_coor(2, reals({lo[0], lo[1]}), reals({hi[0], hi[1]}));
    Base_t b = base_m::constructeur();
    b.set_dim_base(4);
    p.set_base(b);
    return p;
}

// A bilinear field, 16 Gauss points of four distorted quadrilaterals around
// one node: every node the patch reaches gets the field's exact value, once.
TEST_F(PatchTest, BilinearFieldReproducedAtEveryNode) {
    testing::Mesh m = testing::quad_block(2, 2, 3.0, 2.0, Kind::Q4Gauss2);
    m.nodes[4] = {1.7, 1.15, 0.0};
    m.nodes[1] = {1.4, -0.1, 0.0};
    Maillage_t maillage = testing::build(m);
    maillage.gener_connec_inverse();
    maillage.gener_indic_noeuds_frontiere();
    auto f = [](const std::array<double, 3> &x) {
        const double v = 2.0 - 0.5 * x[0] + 3.0 * x[1] + 0.75 * x[0] * x[1];
        return std::vector<double>{v, -v, 2 * v, 1.0};
    };
    Champ_gauss_element_t sigma = testing::field(m, 4, f);
    Patch_t p = centre_patch(m);
    p.genere_systeme(maillage, sigma);
    int32_t b = 0, c = 0;
    p.get_systeme().get_dimensions(b, c);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(c, 4);
    p.calcule_coef_polynome();
    Champ_noeud_t lisse = champ_noeud_m::constructeur();
    lisse.set_valeurs_noeuds(4, 9, FArray2<double>(4, 9));
    FArray<int32_t> counts(9);
    p.contribue_au_champ_lisse(maillage, 9, counts, lisse);
    for (int32_t n = 1; n <= 9; ++n) {
        EXPECT_EQ(counts(n), 1) << n; // nodes shared by two or four elements too
        const std::vector<double> v = f(m.nodes[n - 1]);
        for (int32_t k = 1; k <= 4; ++k) EXPECT_NEAR(lisse.get_valeur_comp_noeud(k, n), v[k - 1], 1e-12) << n;
    }
    // The coefficients are computed once per patch object.
    expect_stop([&] { p.calcule_coef_polynome(); }, "patch_t % calcule_coef_polynome : les coefficients sont deja "
                                                    "calcules");
}

// The patch of node 6 in a 3 x 3 block (elements 1, 2, 4, 5) reaches the
// boundary nodes of its elements and node 6, whose elements are all in it,
// but not the interior nodes 7, 10 and 11, which have elements outside it.
TEST_F(PatchTest, ReachesBoundaryNodesAndNodesWithAllTheirElements) {
    const testing::Mesh m = testing::quad_block(3, 3, 3.0, 3.0, Kind::Q4Gauss2);
    Maillage_t maillage = testing::build(m);
    maillage.gener_connec_inverse();
    maillage.gener_indic_noeuds_frontiere();
    Patch_t p = patch_m::constructeur();
    p.set_num_noeud(6);
    p.set_mailles(4, ints({1, 2, 4, 5}));
    p.set_coor(2, reals({0.0, 0.0}), reals({2.0, 2.0}));
    Base_t b = base_m::constructeur();
    b.set_dim_base(4);
    p.set_base(b);
    p.genere_systeme(maillage, testing::field(m, 1, [](const std::array<double, 3> &x) {
        return std::vector<double>{1.0 + x[0]};
    }));
    p.calcule_coef_polynome();
    Champ_noeud_t lisse = champ_noeud_m::constructeur();
    lisse.set_valeurs_noeuds(1, 16, FArray2<double>(1, 16));
    FArray<int32_t> counts(16);
    p.contribue_au_champ_lisse(maillage, 16, counts, lisse);
    const std::vector<int32_t> reached{1, 2, 3, 5, 6, 9};
    for (int32_t n = 1; n <= 16; ++n) {
        const bool in = std::find(reached.begin(), reached.end(), n) != reached.end();
        EXPECT_EQ(counts(n), in ? 1 : 0) << n;
        EXPECT_NEAR(lisse.get_valeur_comp_noeud(1, n), in ? 1.0 + m.nodes[size_t(n) - 1][0] : 0.0, 1e-12) << n;
    }
}

// The box corners go to -1 and +1.
TEST_F(PatchTest, BoxCornersNormaliseToMinusOneAndOne) {
    const testing::Mesh m = testing::quad_block(2, 2, 3.0, 2.0, Kind::Q4Gauss2);
    const Patch_t p = centre_patch(m);
    const FArray<double> lo = p.coordonnees_normalisees(2, reals({0.0, 0.0}));
    const FArray<double> hi = p.coordonnees_normalisees(2, reals({3.0, 2.0}));
    const FArray<double> mid = p.coordonnees_normalisees(2, reals({0.75, 1.5}));
    EXPECT_EQ(lo(1), -1.0);
    EXPECT_EQ(lo(2), -1.0);
    EXPECT_EQ(hi(1), 1.0);
    EXPECT_EQ(hi(2), 1.0);
    EXPECT_DOUBLE_EQ(mid(1), -0.5);
    EXPECT_DOUBLE_EQ(mid(2), 0.5);
}

// One point per element: 4 points for 4 terms, so the polynomial takes the
// four Gauss values at the element centres, whatever they are.
TEST_F(PatchTest, OnePointPerElementInterpolatesTheFourValues) {
    const testing::Mesh m = testing::quad_block(2, 2, 2.0, 2.0, Kind::Q4Gauss1);
    Maillage_t maillage = testing::build(m);
    const std::vector<double> given{1.0, 5.0, -2.0, 7.0};
    int32_t e = 0;
    Champ_gauss_element_t sigma = testing::field(m, 1, [&](const std::array<double, 3> &) {
        return std::vector<double>{given[static_cast<std::size_t>(e++)]};
    });
    Patch_t p = centre_patch(m);
    p.genere_systeme(maillage, sigma);
    p.calcule_coef_polynome();
    const double centres[4][2] = {{0.5, 0.5}, {1.5, 0.5}, {0.5, 1.5}, {1.5, 1.5}};
    Base_t base = p.get_base();
    FArray<double> values;
    int32_t b = 0;
    for (int k = 0; k < 4; ++k) {
        base.evalue(2, p.coordonnees_normalisees(2, reals({centres[k][0], centres[k][1]})), b, values);
        double v = 0.0;
        for (int32_t t = 1; t <= b; ++t) v += p.coef_polynome()(1, t) * values(t);
        EXPECT_NEAR(v, given[static_cast<std::size_t>(k)], 1e-12) << k;
    }
}

// Fewer Gauss points than base terms, or a box without extent in one
// coordinate: the fit is undetermined, so the patch is refused.
TEST_F(PatchTest, UndeterminedFitsRefusedNamingTheNode) {
    const testing::Mesh m = testing::quad_block(2, 2, 2.0, 2.0, Kind::Q4Gauss1);
    Maillage_t maillage = testing::build(m);
    Champ_gauss_element_t sigma =
        testing::field(m, 1, [](const std::array<double, 3> &) { return std::vector<double>{1.0}; });
    Patch_t few = centre_patch(m);
    few.set_mailles(3, ints({1, 2, 3}));
    expect_stop([&] { few.genere_systeme(maillage, sigma); },
                "patch_t % genere_systeme : moins de points de gauss que de termes de la base pour le patch du "
                "noeud 5");
    Patch_t flat = centre_patch(m);
    flat.set_coor(2, reals({0.0, 1.0}), reals({2.0, 1.0}));
    expect_stop([&] { flat.genere_systeme(maillage, sigma); },
                "patch_t % genere_systeme : boite d etendue nulle pour le patch du noeud 5");
}

TEST_F(PatchTest, AccessorsAndTheirStops) {
    Patch_t p = patch_m::constructeur();
    EXPECT_EQ(p.get_num_noeud(), 0);
    EXPECT_EQ(p.get_nb_mailles(), 0);
    EXPECT_EQ(p.get_nb_coor(), 0);
    p.set_mailles(2, ints({7, 3}));
    p.set_coor(2, reals({0.0, -1.0}), reals({4.0, 2.0}));
    EXPECT_EQ(p.get_maille(2), 3);
    EXPECT_EQ(p.get_coor_min(2), -1.0);
    EXPECT_EQ(p.get_coor_max(1), 4.0);
    expect_stop([&] { (void)p.get_maille(0); }, "patch_t % get_maille : erreur sur l index imaille");
    expect_stop([&] { (void)p.get_maille(3); }, "patch_t % get_maille : erreur sur l index imaille");
    expect_stop([&] { (void)p.get_coor_min(0); }, "patch_t % get_coor_min : erreur sur l index icoor ");
    expect_stop([&] { (void)p.get_coor_max(3); }, "patch_t % get_coor_max : erreur sur l index icoor ");

    // get_base gives a copy, getp_base the patch's own base.
    Base_t b = base_m::constructeur();
    b.set_dim_base(4);
    p.set_base(b);
    p.get_base().set_dim_base(8);
    EXPECT_EQ(p.get_base().get_dim_base(), 4);
    p.getp_base().set_dim_base(8);
    EXPECT_EQ(p.get_base().get_dim_base(), 8);

    // A copy owns its arrays.
    Patch_t q = p;
    p.set_mailles(1, ints({9}));
    EXPECT_EQ(q.get_nb_mailles(), 2);
    EXPECT_EQ(q.get_maille(1), 7);
}

TEST_F(PatchTest, Print) {
    Patch_t p = patch_m::constructeur();
    p.set_num_noeud(5);
    p.print();
    // The patch's own records; the base and the system follow.
    const std::string all = printed();
    std::size_t end = 0;
    for (int k = 0; k < 9; ++k) end = all.find('\n', end) + 1;
    testing::expect_lines(all.substr(0, end), {"patch", "=====", "le_num_noeud : 5", "le_nb_mailles : 0", "le_nb_coor : 0",
                                      "les_num_mailles : non alloue", "les_coor_min : non alloue",
                                      "les_coor_max : non alloue", "les_coef_polynome : non alloue"});
}

} // namespace
} // namespace voran
