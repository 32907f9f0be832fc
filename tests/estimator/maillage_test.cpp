#include "estimator/maillage.hpp"

#include "estimator/element_tables.hpp"
#include "tests/estimator/estimator_fixture.hpp"

#include <string>
#include <vector>

namespace voran {
namespace {

using testing::ints;
using testing::reals;
using testing::values;

class MaillageTest : public testing::EstimatorTest {};

// The reference element of a type from the vertex and edge tables, with one
// Gauss point.
Element_ref_t reference(const char *type, int32_t ndim, int32_t nn) {
    FArray<int32_t> nodes(36), pointers(13), vertices(8);
    int32_t na = 0, nv = 0, described = 0;
    aretel(type, ndim, nodes, pointers, na, 12, 3, described);
    sommel(type, ndim, vertices, nv, 8, described);
    Element_ref_t e = element_ref_m::constructeur();
    e.set_gauss(1, nn, reals({1.0}), reals(std::vector<double>(static_cast<std::size_t>(nn), 1.0 / nn)));
    e.set_aretes(na, pointers, nodes);
    e.set_sommets(nv, vertices);
    // A solid's faces, as the driver gives them in three dimensions.
    if (ndim == 3) {
        FArray<int32_t> face_nodes, face_pointers;
        int32_t nf = 0;
        facel(type, nn, face_nodes, face_pointers, nf);
        e.set_faces(nf, face_pointers, face_nodes);
    }
    return e;
}

Connectivite_t connectivity(const std::vector<std::vector<int32_t>> &elements) {
    std::vector<int32_t> ptr{1}, list;
    for (const auto &e : elements) {
        list.insert(list.end(), e.begin(), e.end());
        ptr.push_back(static_cast<int32_t>(list.size()) + 1);
    }
    Connectivite_t c = connectivite_m::constructeur();
    c.set_mailles(static_cast<int32_t>(elements.size()), ints(ptr), ints(list));
    return c;
}

// A mesh of nn nodes (coordinates 0: the queries are topological) whose
// elements all have the type `type`, one Gauss point each.
Maillage_t mesh(int32_t ndim, int32_t nn, const char *type, const std::vector<std::vector<int32_t>> &elements) {
    const int32_t ne = static_cast<int32_t>(elements.size());
    Geometrie_t g = geometrie_m::constructeur();
    g.set_noeuds(ndim, nn, reals(std::vector<double>(static_cast<std::size_t>(ndim * nn), 0.0)));
    Typologie_t t = typologie_m::constructeur();
    t.add_elt_ref(reference(type, ndim, static_cast<int32_t>(elements.front().size())));
    std::vector<int32_t> refs(static_cast<std::size_t>(ne), 1), ptr;
    for (int32_t e = 1; e <= ne + 1; ++e) ptr.push_back(e);
    t.set_num_elts_ref_mailles(ne, ints(refs));
    t.set_jacobiens(ne, ints(ptr), reals(std::vector<double>(static_cast<std::size_t>(ne), 1.0)));
    Maillage_t m = maillage_m::constructeur();
    m.set_geometrie(g);
    m.set_connectivite(connectivity(elements));
    m.set_typologie(t);
    return m;
}

// 2 x 2 four-node quadrilaterals on a 3 x 3 grid, node (i, j) = 1 + i + 3j.
Maillage_t quadrilaterals() {
    std::vector<std::vector<int32_t>> elements;
    for (int32_t j = 0; j < 2; ++j)
        for (int32_t i = 0; i < 2; ++i) {
            const int32_t n = 1 + i + 3 * j;
            elements.push_back({n, n + 1, n + 4, n + 3});
        }
    return mesh(2, 9, "MBQ4    ", elements);
}

// 2 x 2 x 2 eight-node hexahedra on a 3 x 3 x 3 grid, node (i, j, k) =
// 1 + i + 3j + 9k; the bottom face of each element first, counterclockwise.
Maillage_t hexahedra() {
    std::vector<std::vector<int32_t>> elements;
    for (int32_t k = 0; k < 2; ++k)
        for (int32_t j = 0; j < 2; ++j)
            for (int32_t i = 0; i < 2; ++i) {
                const int32_t n = 1 + i + 3 * j + 9 * k;
                elements.push_back({n, n + 1, n + 4, n + 3, n + 9, n + 10, n + 13, n + 12});
            }
    return mesh(3, 27, "MTH8    ", elements);
}

// One six-node triangle whose local nodes 1 to 6 are the global 7, 3, 5, 1,
// 2, 4 (vertices 7, 3, 5; mid-sides 1 on 7-3, 2 on 3-5, 4 on 5-7); node 6
// is in no element.
Maillage_t triangle() { return mesh(2, 7, "MBT6    ", {{7, 3, 5, 1, 2, 4}}); }

std::vector<int32_t> boundary_nodes(Maillage_t &m) {
    m.gener_connec_inverse();
    m.gener_indic_noeuds_frontiere();
    std::vector<int32_t> out;
    for (int32_t n = 1; n <= m.get_geometrie().get_nb_noeuds(); ++n)
        if (!m.is_noeud_frontiere(n)) out.push_back(n);
    return out;
}

// Interior nodes are those on no edge of a single element in 2D, on no face
// of a single element in 3D.
TEST_F(MaillageTest, BoundaryIndicatorsOfBlocks) {
    Maillage_t q = quadrilaterals();
    EXPECT_FALSE(q.is_connec_inverse_renseigne());
    EXPECT_FALSE(q.is_indic_noeuds_frontiere_renseigne());
    EXPECT_EQ(boundary_nodes(q), (std::vector<int32_t>{5}));
    EXPECT_TRUE(q.is_connec_inverse_renseigne());
    EXPECT_TRUE(q.is_indic_noeuds_frontiere_renseigne());
    // The centre alone: the centres of the block's faces lie on faces of
    // one element, though every edge through them lies in 2 or 4 elements
    // (an edge test took them for interior nodes, each with a patch).
    Maillage_t h = hexahedra();
    EXPECT_EQ(boundary_nodes(h), (std::vector<int32_t>{14}));
}

TEST_F(MaillageTest, EdgesOfAnElementThroughANode) {
    const Maillage_t t = triangle();
    int32_t na = -1;
    FArray<int32_t> ptr, nodes;
    t.aretes_maille_contenant_noeud(1, 7, na, ptr, nodes); // a vertex: edges (1 2 4) and (3 1 6)
    EXPECT_EQ(na, 2);
    EXPECT_EQ(values(ptr), (std::vector<int32_t>{1, 4, 7}));
    EXPECT_EQ(values(nodes), (std::vector<int32_t>{7, 3, 1, 5, 7, 4}));
    t.aretes_maille_contenant_noeud(1, 2, na, ptr, nodes); // a mid-side node: edge (2 3 5)
    EXPECT_EQ(na, 1);
    EXPECT_EQ(values(ptr), (std::vector<int32_t>{1, 4}));
    EXPECT_EQ(values(nodes), (std::vector<int32_t>{3, 5, 2}));
    t.aretes_maille_contenant_noeud(1, 6, na, ptr, nodes); // not in the element
    EXPECT_EQ(na, 0);
    EXPECT_EQ(values(ptr), (std::vector<int32_t>{1}));
    EXPECT_EQ(nodes.size(), 0);
    expect_stop([&] { t.aretes_maille_contenant_noeud(2, 7, na, ptr, nodes); },
                "connectivite_t % get_connec_maille : num_maille incorrect");
}

// Seven triangles; node 1 sits at positions 3, 1 and 2 of elements 2, 5, 7.
TEST_F(MaillageTest, ElementsAroundANodeInIncreasingOrder) {
    Maillage_t m = mesh(2, 6, "MBT3    ", {{2, 3, 4}, {4, 5, 1}, {2, 4, 5}, {3, 5, 6}, {1, 6, 2}, {3, 4, 6}, {6, 1, 3}});
    m.gener_connec_inverse();
    const Connec_inverse_t inverse = m.get_connec_inverse();
    EXPECT_EQ(inverse.get_nb_noeuds(), 6);
    const std::vector<std::vector<int32_t>> expected = {{2, 5, 7}, {1, 3, 5}, {1, 4, 6, 7},
                                                        {1, 2, 3, 6}, {2, 3, 4}, {4, 5, 6, 7}};
    int32_t count = 0;
    FArray<int32_t> around;
    for (int32_t n = 1; n <= 6; ++n) {
        inverse.get_connec_inv_noeud(n, count, around);
        EXPECT_EQ(values(around), expected[static_cast<std::size_t>(n - 1)]) << "node " << n;
    }
}

TEST_F(MaillageTest, SingleNeighbourEdgesAndVertexNodes) {
    Maillage_t q = quadrilaterals();
    q.gener_connec_inverse();
    EXPECT_TRUE(q.is_arete_avec_une_seule_maille_voisine(2, ints({1, 2})));
    EXPECT_FALSE(q.is_arete_avec_une_seule_maille_voisine(2, ints({2, 5})));
    EXPECT_FALSE(q.is_arete_avec_une_seule_maille_voisine(3, ints({5, 4, 1}))); // only the first two count
    expect_stop([&] { (void)q.is_arete_avec_une_seule_maille_voisine(1, ints({1})); },
                "maillage_t % is_arete_maille_sur_frontiere : l arete doit posseder au moins 2 noeuds");
    expect_stop([&] { (void)q.is_arete_avec_une_seule_maille_voisine(2, ints({1, 9})); },
                "maillage_t % is_arete_avec_une_seule_maille_voisine : on devrait trouver au moins 1 maille voisine");
    for (int32_t n = 1; n <= 9; ++n) EXPECT_TRUE(q.is_noeud_sommet(n)) << n;

    Maillage_t t = triangle();
    t.gener_connec_inverse();
    for (int32_t n : {7, 3, 5}) EXPECT_TRUE(t.is_noeud_sommet(n)) << n;
    for (int32_t n : {1, 2, 4}) EXPECT_FALSE(t.is_noeud_sommet(n)) << n;
    expect_stop([&] { (void)t.is_arete_avec_une_seule_maille_voisine(2, ints({6, 7})); },
                "maillage_t % is_arete_avec_une_seule_maille_voisine : on devrait trouver au moins 1 maille voisine");
    t.gener_indic_noeuds_frontiere();
    EXPECT_FALSE(t.is_noeud_frontiere(6)); // in no element
    EXPECT_TRUE(t.is_noeud_frontiere(2));
}

// Each query before the structure it needs stops with its message.
TEST_F(MaillageTest, QueriesBeforeTheirStructuresStop) {
    Maillage_t empty = maillage_m::constructeur();
    expect_stop([&] { empty.gener_connec_inverse(); },
                "maillage_t % gener_connec_inverse : la geometrie ou la connectivite n est pas renseignee");
    Maillage_t q = quadrilaterals();
    expect_stop([&] { q.gener_indic_noeuds_frontiere(); },
                "maillage_t % gener_indic_noeuds_frontiere : la geometrie ou la connectivite inverse n est pas "
                "renseignee");
    expect_stop([&] { (void)q.is_noeud_sommet(1); },
                "maillage_t % is_noeud_sommet : la connectivite inverse n est pas renseignee");
    expect_stop([&] { (void)q.is_arete_avec_une_seule_maille_voisine(2, ints({1, 2})); },
                "maillage_t % is_arete_maille_sur_frontiere : la connectivite inverse n est pas renseignee");
    const char *const no_indicators =
        "maillage_t % is_noeud_frontiere : les indicateurs d appartenance des noeuds a la frontiere n ont pas ete "
        "generes";
    expect_stop([&] { (void)q.is_noeud_frontiere(1); }, no_indicators);
    q.gener_connec_inverse();
    expect_stop([&] { (void)q.is_noeud_frontiere(1); }, no_indicators);
    // Edges through a node need only the connectivity and the typology.
    int32_t na = 0;
    FArray<int32_t> ptr, nodes;
    Maillage_t fresh = quadrilaterals();
    fresh.aretes_maille_contenant_noeud(4, 9, na, ptr, nodes);
    EXPECT_EQ(values(nodes), (std::vector<int32_t>{6, 9, 9, 8}));
}

// The derived structures are built once: a connectivity set again later
// changes neither of them.
TEST_F(MaillageTest, SecondGenerationChangesNothing) {
    Maillage_t q = quadrilaterals();
    q.gener_connec_inverse();
    q.gener_indic_noeuds_frontiere();
    q.set_connectivite(connectivity({{1, 2, 5, 4}}));
    q.gener_connec_inverse();
    q.gener_indic_noeuds_frontiere();
    int32_t count = 0;
    FArray<int32_t> around;
    q.get_connec_inverse().get_connec_inv_noeud(5, count, around);
    EXPECT_EQ(values(around), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_FALSE(q.is_noeud_frontiere(5));
    EXPECT_EQ(q.get_connectivite().get_nb_mailles(), 1); // the set itself took effect
}

// The mesh owns copies of its components: what its getters return, what
// was handed to its setters, and a copy of the mesh are all independent.
TEST_F(MaillageTest, ComponentsAndCopiesAreIndependent) {
    Maillage_t q = quadrilaterals();
    Connectivite_t c = connectivity({{1, 2, 5, 4}});
    q.set_connectivite(c);
    c.set_mailles(1, ints({1, 3}), ints({7, 8}));
    FArray<int32_t> nodes;
    int32_t m = 0;
    q.get_connectivite().get_connec_maille(1, m, nodes);
    EXPECT_EQ(values(nodes), (std::vector<int32_t>{1, 2, 5, 4}));

    q = quadrilaterals();
    Typologie_t t = q.get_typologie();
    t.add_elt_ref(reference("MBT3    ", 2, 3));
    t.set_num_elts_ref_mailles(4, ints({2, 2, 2, 2}));
    EXPECT_EQ(q.get_typologie().get_num_elt_ref_maille(1), 1);
    expect_stop([&] { (void)q.get_typologie().get_elt_ref(2); },
                "typologie_t % get_elt_ref : numero d element ref incorrect");
    Geometrie_t g = q.get_geometrie();
    g.set_noeuds(2, 1, reals({5, 5}));
    EXPECT_EQ(q.get_geometrie().get_nb_noeuds(), 9);

    q.gener_connec_inverse();
    q.gener_indic_noeuds_frontiere();
    Maillage_t copy = q;
    q.set_geometrie(g);
    q.dealloc();
    EXPECT_EQ(copy.get_geometrie().get_nb_noeuds(), 9);
    EXPECT_FALSE(copy.is_noeud_frontiere(5));
    EXPECT_TRUE(copy.is_noeud_sommet(5));
    int32_t count = 0;
    FArray<int32_t> around;
    copy.get_connec_inverse().get_connec_inv_noeud(2, count, around);
    EXPECT_EQ(values(around), (std::vector<int32_t>{1, 2}));

    Maillage_t later;
    {
        Maillage_t dying = hexahedra();
        dying.gener_connec_inverse();
        later = dying;
    }
    later.gener_indic_noeuds_frontiere();
    EXPECT_FALSE(later.is_noeud_frontiere(14));
    EXPECT_TRUE(later.is_noeud_frontiere(1));
}

// dealloc releases the components, the derived structures only when built.
TEST_F(MaillageTest, DeallocReleasesWhatWasBuilt) {
    Maillage_t q = quadrilaterals();
    q.dealloc();
    EXPECT_FALSE(q.get_connec_inverse().is_renseigne());
    expect_stop([&] { q.dealloc(); }, "geometrie_t % dealloc : les_coor_noeuds non alloue");
    Maillage_t built = quadrilaterals();
    built.gener_connec_inverse();
    built.gener_indic_noeuds_frontiere();
    built.dealloc();
    EXPECT_TRUE(built.is_connec_inverse_renseigne()); // the flags stay
    EXPECT_TRUE(built.is_indic_noeuds_frontiere_renseigne());
    expect_stop([&] { built.get_connec_inverse().dealloc(); },
                "connec_inverse_t % dealloc : les_ptr_connec_inv_noeuds non alloue");
}

TEST_F(MaillageTest, Print) {
    Maillage_t m = mesh(2, 4, "MBQ4    ", {{1, 2, 3, 4}});
    Geometrie_t g = geometrie_m::constructeur();
    g.set_noeuds(2, 4, reals({0, 0, 1, 0, 1, 1, 0, 1}));
    m.set_geometrie(g);
    m.print();
    const std::vector<std::string> parts = {"", "============", "! maillage !", "============",
                                            "", "geometrie", "=========", "la_dim_espace : 2", "le_nb_noeuds : 4",
                                            "les_coor_noeuds :", "1 -> 0 0", "2 -> 1 0", "3 -> 1 1", "4 -> 0 1",
                                            "", "connectivite", "============", "le_nb_mailles : 1",
                                            "les_connec_mailles :", "1 -> 1 2 3 4",
                                            "", "typologie", "=========", "le_nb_elts_ref : 1", "les_elts_ref :",
                                            "", "element_ref", "-----------", "le_nb_noeuds : 4", "le_nb_gauss : 1",
                                            "les_poids_gauss : 1", "les_fonc_interp_gauss :",
                                            "1 -> 0.25 0.25 0.25 0.25", "le_nb_aretes : 4", "les_connec_aretes :",
                                            "1 -> 1 2", "2 -> 2 3", "3 -> 3 4", "4 -> 4 1", "le_nb_sommets : 4",
                                            "les_num_sommets : 1 2 3 4", "", "les_num_elts_ref_mailles : 1",
                                            "le_nb_mailles : 1", "les_jacobiens_mailles :", "1 -> 1"};
    testing::expect_lines(printed(), parts);
    m.gener_connec_inverse();
    m.gener_indic_noeuds_frontiere();
    m.print();
    std::vector<std::string> all = parts;
    for (const char *line : {"", "connectivite inverse", "====================", "les_connec_inv_noeuds :", "1 -> 1",
                             "2 -> 1", "3 -> 1", "4 -> 1", "", "indicateur d appartenance des noeuds a la frontiere",
                             "==================================================="})
        all.emplace_back(line);
    all.emplace_back("T T T T");
    testing::expect_lines(printed(), all);
}

} // namespace
} // namespace voran
