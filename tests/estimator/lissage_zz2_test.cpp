#include "estimator/lissage_zz2.hpp"

#include "tests/estimator/estimator_fixture.hpp"
#include "tests/estimator/recovery_meshes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace voran {
namespace {

using testing::ints;
using testing::Kind;
using testing::reals;
using testing::values;

class LissageZz2Test : public testing::EstimatorTest {};

std::vector<int32_t> elements_of(const Patch_t &p) {
    std::vector<int32_t> v;
    for (int32_t i = 1; i <= p.get_nb_mailles(); ++i) v.push_back(p.get_maille(i));
    return v;
}

Champ_gauss_element_t constant(const testing::Mesh &m) {
    return testing::field(m, 4, [](const std::array<double, 3> &) { return std::vector<double>{1, 2, 3, 4}; });
}

// A 2 x 2 block: one patch around the centre node, every node reached once.
TEST_F(LissageZz2Test, BlockOfFourQuadrilateralsGivesOnePatch) {
    const testing::Mesh m = testing::quad_block(2, 2, 2.0, 2.0, Kind::Q4Gauss2);
    Maillage_t maillage = testing::build(m);
    Lissage_zz2_t l = lissage_zz2_m::constructeur();
    Champ_noeud_t lisse = champ_noeud_m::constructeur();
    l.lisse(maillage, constant(m), lisse);
    ASSERT_EQ(l.get_nb_patch(), 1);
    const Patch_t p = l.get_patch(1);
    EXPECT_EQ(p.get_num_noeud(), 5);
    EXPECT_EQ(elements_of(p), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(p.get_base().get_dim_base(), 4);
    for (int32_t n = 1; n <= 9; ++n) {
        EXPECT_EQ(l.get_nb_patch_noeud(n), 1);
        for (int32_t c = 1; c <= 4; ++c) EXPECT_NEAR(lisse.get_valeur_comp_noeud(c, n), c, 1e-12);
    }
    expect_stop([&] { (void)l.get_patch(0); }, "lissage_zz2_t % get_patch : numero de patch incorrect");
    expect_stop([&] { (void)l.getp_patch(2); }, "lissage_zz2_t % get_patch : numero de patch incorrect");
    expect_stop([&] { (void)l.get_nb_patch_noeud(10); }, "lissage_zz2_t % get_nb_patch_noeud : num_noeud incorrect");
}

// Every node of a single row lies on the boundary.
TEST_F(LissageZz2Test, SingleRowHasNoPatch) {
    const testing::Mesh m = testing::quad_block(3, 1, 3.0, 1.0, Kind::Q4Gauss2);
    Maillage_t maillage = testing::build(m);
    Lissage_zz2_t l = lissage_zz2_m::constructeur();
    expect_stop([&] { l.init(maillage); },
                "lissage_zz2_t % init : aucun patch trouve pour le maillage (ajouter des noeuds interieurs)");
}

// The square of 8 triangles: the patch of the centre node holds its 6
// triangles; the two corner triangles, isolated, join it in the first pass.
TEST_F(LissageZz2Test, CornerTrianglesAttachedToTheCentrePatch) {
    const testing::Mesh m = testing::square_of_triangles();
    Maillage_t maillage = testing::build(m);
    Lissage_zz2_t l = lissage_zz2_m::constructeur();
    Champ_noeud_t lisse = champ_noeud_m::constructeur();
    l.lisse(maillage, constant(m), lisse);
    ASSERT_EQ(l.get_nb_patch(), 1);
    const Patch_t p = l.get_patch(1);
    EXPECT_EQ(p.get_num_noeud(), 5);
    EXPECT_EQ(elements_of(p), (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 1, 8}));
    EXPECT_EQ(p.get_base().get_dim_base(), 3);
    EXPECT_EQ(p.get_coor_min(1), 0.0);
    EXPECT_EQ(p.get_coor_min(2), 0.0);
    EXPECT_EQ(p.get_coor_max(1), 2.0);
    EXPECT_EQ(p.get_coor_max(2), 2.0);
    for (int32_t n = 1; n <= 9; ++n) EXPECT_EQ(l.get_nb_patch_noeud(n), 1);
}

// An isolated element whose only neighbour sharing an edge is another
// isolated element: attached in the same pass when that neighbour comes
// before it (and is attached first), in the next pass when it comes after.
TEST_F(LissageZz2Test, IsolatedNeighboursAttachInTheSameOrTheNextPass) {
    testing::Mesh after = testing::square_of_triangles();
    after.nodes.push_back({-1.0, 0.5, 0.0}); // node 10, beyond the edge 1-4
    after.elements.push_back({1, 10, 4});
    after.kinds.push_back(Kind::T3Gauss1);
    Maillage_t m1 = testing::build(after);
    Lissage_zz2_t l = lissage_zz2_m::constructeur();
    l.init(m1);
    ASSERT_EQ(l.get_nb_patch(), 1);
    EXPECT_EQ(elements_of(l.get_patch(1)), (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 1, 8, 9}));

    testing::Mesh before = after;
    before.elements.insert(before.elements.begin(), before.elements.back());
    before.elements.pop_back();
    Maillage_t m2 = testing::build(before);
    l.init(m2);
    ASSERT_EQ(l.get_nb_patch(), 1);
    EXPECT_EQ(elements_of(l.get_patch(1)), (std::vector<int32_t>{3, 4, 5, 6, 7, 8, 2, 9, 1}));
}

// An element that touches the patched ones only through one vertex can
// never be attached: the passes stop, naming it.
TEST_F(LissageZz2Test, ElementNoPatchCanReachIsRefused) {
    testing::Mesh m = testing::quad_block(2, 2, 2.0, 2.0, Kind::Q4Gauss2);
    m.nodes.push_back({3.0, 2.0, 0.0});
    m.nodes.push_back({3.0, 3.0, 0.0});
    m.nodes.push_back({2.0, 3.0, 0.0});
    m.elements.push_back({9, 10, 11, 12});
    m.kinds.push_back(Kind::Q4Gauss2);
    Maillage_t maillage = testing::build(m);
    Lissage_zz2_t l = lissage_zz2_m::constructeur();
    expect_stop([&] { l.init(maillage); },
                "lissage_zz2_t % rattache_mailles_isolees : maille isolee sans voisine dans un patch : 5");
}

// A 2 x 2 x 2 block of hexahedra over [0, 2]^3 and a ninth hexahedron beyond the face x = 2, y in [0, 1]:
// sharing that face it joins the patch; moved to share only the edge
// x = 2, y = 0 it qualifies nowhere.
TEST_F(LissageZz2Test, InThreeDimensionsAFaceQualifiesAndAnEdgeDoesNot) {
    auto block = [](bool face) {
        testing::Mesh m;
        m.ndim = 3;
        std::map<std::array<int, 3>, int32_t> id;
        auto n = [&](int i, int j, int k) {
            auto [it, fresh] = id.try_emplace({i, j, k}, static_cast<int32_t>(m.nodes.size()) + 1);
            if (fresh) m.nodes.push_back({double(i), double(j), double(k)});
            return it->second;
        };
        auto hexa = [&](int i, int j, int k) {
            m.elements.push_back({n(i, j, k), n(i + 1, j, k), n(i + 1, j + 1, k), n(i, j + 1, k), n(i, j, k + 1),
                                  n(i + 1, j, k + 1), n(i + 1, j + 1, k + 1), n(i, j + 1, k + 1)});
            m.kinds.push_back(Kind::H8Gauss2);
        };
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) hexa(i, j, k);
        if (face)
            hexa(2, 0, 0);
        else
            hexa(2, -1, 0);
        return m;
    };
    Lissage_zz2_t l = lissage_zz2_m::constructeur();
    Maillage_t shared_face = testing::build(block(true));
    l.init(shared_face);
    // Boundary nodes are found through faces: the centre of the block is
    // its one interior vertex, the face centres lie on faces of one element
    // (an edge test gave them patches of their own).  The ninth element
    // joins the centre's patch, last.
    int32_t holding = 0;
    for (int32_t p = 1; p <= l.get_nb_patch(); ++p) {
        const std::vector<int32_t> e = elements_of(l.get_patch(p));
        if (std::find(e.begin(), e.end(), 9) == e.end()) continue;
        ++holding;
        EXPECT_EQ(e.back(), 9);
        EXPECT_EQ(l.get_patch(p).get_coor_max(1), 3.0);
    }
    EXPECT_EQ(holding, 1);
    EXPECT_EQ(l.get_nb_patch(), 1);
    EXPECT_EQ(l.get_patch(1).get_nb_mailles(), 9);
    Maillage_t shared_edge = testing::build(block(false));
    expect_stop([&] { l.init(shared_edge); },
                "lissage_zz2_t % rattache_mailles_isolees : maille isolee sans voisine dans un patch : 9");
}

// A linear field on a distorted 3 x 3 block is recovered exactly at every
// node, the same way by a second smoothing with the same object.
TEST_F(LissageZz2Test, LinearFieldRecoveredAndSmoothingRepeatable) {
    testing::Mesh m = testing::quad_block(3, 3, 3.0, 3.0, Kind::Q4Gauss2);
    m.nodes[5] = {1.2, 0.9, 0.0};
    m.nodes[6] = {1.85, 1.2, 0.0};
    m.nodes[9] = {0.9, 2.1, 0.0};
    m.nodes[10] = {2.2, 1.8, 0.0};
    Maillage_t maillage = testing::build(m);
    auto f = [](const std::array<double, 3> &x) {
        return std::vector<double>{1 + x[0], 2 - 3 * x[1], x[0] + x[1], 0.5 * x[0] * x[1]};
    };
    const Champ_gauss_element_t sigma = testing::field(m, 4, f);
    Lissage_zz2_t l = lissage_zz2_m::constructeur();
    Champ_noeud_t first = champ_noeud_m::constructeur(), second = champ_noeud_m::constructeur();
    l.lisse(maillage, sigma, first);
    const int32_t patches = l.get_nb_patch();
    EXPECT_EQ(patches, 4);
    l.lisse(maillage, sigma, second);
    EXPECT_EQ(l.get_nb_patch(), patches);
    for (int32_t n = 1; n <= 16; ++n) {
        const std::vector<double> v = f(m.nodes[static_cast<std::size_t>(n) - 1]);
        for (int32_t c = 1; c <= 4; ++c) {
            EXPECT_NEAR(first.get_valeur_comp_noeud(c, n), v[static_cast<std::size_t>(c) - 1], 1e-12) << n;
            EXPECT_EQ(first.get_valeur_comp_noeud(c, n), second.get_valeur_comp_noeud(c, n));
        }
    }
}

// The room doubles: the fifth patch moves the four before into a storage
// of 8, unchanged.
TEST_F(LissageZz2Test, PatchStorageDoubles) {
    Lissage_zz2_t l = lissage_zz2_m::constructeur();
    std::vector<int64_t> rooms;
    for (int32_t i = 1; i <= 5; ++i) {
        Patch_t p = patch_m::constructeur();
        p.set_num_noeud(10 * i);
        p.set_mailles(1, ints({i}));
        l.add_patch(p);
        rooms.push_back(l.capacite_patch());
    }
    EXPECT_EQ(rooms, (std::vector<int64_t>{1, 2, 4, 4, 8}));
    for (int32_t i = 1; i <= 5; ++i) {
        EXPECT_EQ(l.get_patch(i).get_num_noeud(), 10 * i);
        EXPECT_EQ(l.get_patch(i).get_maille(1), i);
    }
    // getp_patch changes the stored patch, get_patch gives a copy.
    l.get_patch(2).set_num_noeud(0);
    EXPECT_EQ(l.get_patch(2).get_num_noeud(), 20);
    l.getp_patch(2).set_num_noeud(0);
    EXPECT_EQ(l.get_patch(2).get_num_noeud(), 0);
}

TEST_F(LissageZz2Test, MeanOfTheContributionsAndNodeWithoutAny) {
    Lissage_zz2_t l = lissage_zz2_m::constructeur();
    l.set_nb_patch_noeuds(3, ints({2, 1, 4}));
    Champ_noeud_t c = champ_noeud_m::constructeur();
    c.set_valeurs_noeuds(2, 3, testing::matrix(2, 3, {4, 6, 3, -1, 8, 2}));
    l.moyenne_champ_lisse(c);
    EXPECT_EQ(c.get_valeur_comp_noeud(1, 1), 2.0);
    EXPECT_EQ(c.get_valeur_comp_noeud(2, 1), 3.0);
    EXPECT_EQ(c.get_valeur_comp_noeud(2, 2), -1.0);
    EXPECT_EQ(c.get_valeur_comp_noeud(1, 3), 2.0);
    EXPECT_EQ(c.get_valeur_comp_noeud(2, 3), 0.5);
    l.set_nb_patch_noeuds(2, ints({1, 0}));
    expect_stop([&] { l.moyenne_champ_lisse(c); },
                "lissage_zz2_t % moyenne_champ_lisse : au moins un noeud ne releve d aucun patch");
}

} // namespace
} // namespace voran
