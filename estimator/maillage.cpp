// A node lies on the boundary when one of the faces through it belongs to
// one element alone (the elements whose reference element has faces: the
// solids of a three-dimensional mesh), or, for the other elements, when one
// of the edges through it belongs to that element alone.  In three
// dimensions an edge test alone would miss the nodes inside a boundary face
// (their edges lie in two or four elements), which would get patches of
// their own.
#include "estimator/maillage.hpp"

#include "estimator/free_format.hpp"
#include "estimator/utilitaires.hpp"
#include "kernel/stop.hpp"

#include <string>
#include <utility>

namespace voran {

namespace {
// Position of node n in the element's node list, 0 when absent.
int32_t local_number(int32_t n, int32_t m, const FArray<int32_t> &nodes) {
    // Node lists are short, so a linear search is enough; the first match wins, and 0 can stand
    // for absence because local numbers start at 1.
    for (int32_t l = 1; l <= m; ++l)
        if (nodes(l) == n) return l;
    return 0;
}
} // namespace

// The reference edge table speaks in local numbers, so the node is first turned into its position
// l in the element. The edges holding l are kept and their nodes translated back to global
// numbers. A node absent from the element has l = 0, matches no edge, and leaves nb_aretes at 0
// with the single pointer 1.
void Maillage_t::aretes_maille_contenant_noeud(int32_t num_maille, int32_t num_noeud, int32_t &nb_aretes,
                                               FArray<int32_t> &ptr_noeuds_aretes,
                                               FArray<int32_t> &noeuds_aretes) const {
    FArray<int32_t> nodes;
    int32_t m = 0;
    la_connectivite.get_connec_maille(num_maille, m, nodes);
    const int32_t l = local_number(num_noeud, m, nodes);
    const Element_ref_t ref = la_typologie.get_elt_ref(la_typologie.get_num_elt_ref_maille(num_maille));
    const int32_t na = ref.get_nb_aretes();
    // Upper bounds, since the number of matching edges is not known yet: every edge may match, and
    // none holds more than the m nodes of the element.
    FArray<int32_t> ptr(int64_t{na} + 1), list(int64_t{m} * na);
    nb_aretes = 0;
    ptr(1) = 1;
    int32_t k = 1, p = 1;
    FArray<int32_t> edge;
    int32_t q = 0;
    // With edges (1,2), (2,3), (3,1) and l = 1, the first and third are kept: ptr becomes 1, 3, 5
    // and list receives four nodes. Here k is the last pointer written and p the next free
    // position of list.
    for (int32_t a = 1; a <= na; ++a) {
        ref.get_connec_arete(a, q, edge);
        if (!utilitaires_m::is_num_present_dans_liste(l, q, edge)) continue;
        ++nb_aretes;
        ptr(k + 1) = ptr(k) + q;
        ++k;
        for (int32_t i = 1; i <= q; ++i) list(p++) = nodes(edge(i));
    }
    // The results are cut to their exact size: one pointer more than there are edges, so that the
    // last edge also has an end, and the p - 1 nodes written.
    ptr_noeuds_aretes.allocate(int64_t{nb_aretes} + 1);
    for (int32_t j = 1; j <= nb_aretes + 1; ++j) ptr_noeuds_aretes(j) = ptr(j);
    noeuds_aretes.allocate(p - 1);
    for (int32_t i = 1; i < p; ++i) noeuds_aretes(i) = list(i);
}

// Built by counting and then filling, in time proportional to the size of the connectivity. The
// setters do not lower the flag, so the geometry and connectivity must be final before the first
// call; later calls return at once.
void Maillage_t::gener_connec_inverse() {
    if (le_connec_inverse_renseigne) return;
    if (!la_geometrie.is_renseigne() || !la_connectivite.is_renseigne())
        stop_with_text("maillage_t % gener_connec_inverse : la geometrie ou la connectivite n est pas renseignee");
    const int32_t nn = la_geometrie.get_nb_noeuds(), ne = la_connectivite.get_nb_mailles();
    // The counters are incremented without being set first, which relies on a sized array starting
    // at zero; the same holds for fill below.
    FArray<int32_t> count(nn), nodes;
    int32_t m = 0;
    for (int32_t e = 1; e <= ne; ++e) {
        la_connectivite.get_connec_maille(e, m, nodes);
        for (int32_t i = 1; i <= m; ++i) ++count(nodes(i));
    }
    FArray<int32_t> ptr(int64_t{nn} + 1);
    ptr(1) = 1;
    // Running sums turn counts into ranges: counts 2, 0, 3 give ptr = 1, 3, 3, 6. The second node,
    // with no element, gets an empty range, and ptr(nn + 1) - 1 = 5 is the total length of the
    // list.
    for (int32_t n = 1; n <= nn; ++n) ptr(n + 1) = ptr(n) + count(n);
    // Elements in increasing number around every node.
    FArray<int32_t> list(ptr(nn + 1) - 1), fill(nn);
    // Second walk over the same elements: fill(n) is the offset of the next free place in the
    // range of node n. It ends equal to count(n), so no range runs into the next one.
    for (int32_t e = 1; e <= ne; ++e) {
        la_connectivite.get_connec_maille(e, m, nodes);
        for (int32_t i = 1; i <= m; ++i) {
            const int32_t n = nodes(i);
            list(ptr(n) + fill(n)) = e;
            ++fill(n);
        }
    }
    Connec_inverse_t inverse = connec_inverse_m::constructeur();
    inverse.set_connec_inv(nn, ptr, list);
    // The member and its flag change only once the structure is complete.
    la_connec_inverse = std::move(inverse);
    le_connec_inverse_renseigne = true;
}

Connec_inverse_t Maillage_t::get_connec_inverse() const { return la_connec_inverse; }

Connectivite_t Maillage_t::get_connectivite() const { return la_connectivite; }

// Needs gener_connec_inverse to have run. The face sweep comes first and writes only ones; the
// edge sweep then settles the nodes still at 0, so it never clears a mark made by a face.
void Maillage_t::gener_indic_noeuds_frontiere() {
    if (le_indic_noeuds_frontiere_renseigne) return;
    if (!la_geometrie.is_renseigne() || !la_connec_inverse.is_renseigne())
        stop_with_text("maillage_t % gener_indic_noeuds_frontiere : la geometrie ou la connectivite inverse n est "
                       "pas renseignee");
    const int32_t nn = la_geometrie.get_nb_noeuds();
    // The entries must start at zero: the edge sweep reads the indicator of every node, including
    // those the face sweep never touched.
    les_indic_noeuds_frontiere.allocate(nn);
    // The faces of one element only: every element's faces, each tested
    // against the elements around its first node.
    FArray<int32_t> nodes, face, around, other;
    int32_t m = 0, q = 0, na_around = 0, mo = 0;
    const int32_t nm = la_connectivite.get_nb_mailles();
    for (int32_t e = 1; e <= nm; ++e) {
        const Element_ref_t &ref = la_typologie.elt_ref(la_typologie.get_num_elt_ref_maille(e));
        if (ref.get_nb_faces() == 0) continue;
        la_connectivite.get_connec_maille(e, m, nodes);
        for (int32_t f = 1; f <= ref.get_nb_faces(); ++f) {
            ref.get_connec_face(f, q, face);
            if (q == 0) continue;
            // Local numbers become global ones in place, because the comparison with other
            // elements only makes sense in global numbers.
            for (int32_t k = 1; k <= q; ++k) face(k) = nodes(face(k));
            // An element sharing the face must contain its first node, so the elements around that
            // node are the only candidates.
            la_connec_inverse.get_connec_inv_noeud(face(1), na_around, around);
            bool shared = false;
            for (int32_t i = 1; i <= na_around && !shared; ++i) {
                if (around(i) == e) continue;
                la_connectivite.get_connec_maille(around(i), mo, other);
                // Assumed shared until a node of the face is missing from the candidate. The test
                // starts at node 2, since the candidate holds face(1) by construction; the outer
                // loop ends at the first element that has them all.
                shared = true;
                for (int32_t k = 2; k <= q && shared; ++k)
                    shared = utilitaires_m::is_num_present_dans_liste(face(k), mo, other);
            }
            // Every node of the face is marked, including those that are not vertices, such as
            // nodes in the middle of an edge or of the face.
            if (!shared)
                for (int32_t k = 1; k <= q; ++k) les_indic_noeuds_frontiere(face(k)) = 1;
        }
    }
    FArray<int32_t> elements, ptr, edge_nodes, edge;
    int32_t ne = 0, na = 0;
    for (int32_t n = 1; n <= nn; ++n) {
        if (les_indic_noeuds_frontiere(n) != 0) continue;
        la_connec_inverse.get_connec_inv_noeud(n, ne, elements);
        bool boundary = false;
        for (int32_t i = 1; i <= ne && !boundary; ++i) {
            // Elements with faces were settled by the first sweep; testing their edges could only
            // repeat or contradict it. A node surrounded only by such elements and still unmarked
            // is therefore interior.
            if (la_typologie.elt_ref(la_typologie.get_num_elt_ref_maille(elements(i))).get_nb_faces() != 0) continue;
            aretes_maille_contenant_noeud(elements(i), n, na, ptr, edge_nodes);
            for (int32_t a = 1; a <= na && !boundary; ++a) {
                // Edge a is copied out of the packed list to be passed alone: with ptr = 1, 3, 5
                // the second edge has 2 nodes, at positions 3 and 4.
                const int32_t q = ptr(a + 1) - ptr(a);
                edge.allocate(q);
                for (int32_t j = 1; j <= q; ++j) edge(j) = edge_nodes(ptr(a) + j - 1);
                boundary = is_arete_avec_une_seule_maille_voisine(q, edge);
            }
        }
        les_indic_noeuds_frontiere(n) = boundary ? 1 : 0;
    }
    le_indic_noeuds_frontiere_renseigne = true;
}

void Maillage_t::dealloc() {
    la_geometrie.dealloc();
    la_connectivite.dealloc();
    la_typologie.dealloc();
    if (le_connec_inverse_renseigne) la_connec_inverse.dealloc();
    if (le_indic_noeuds_frontiere_renseigne) les_indic_noeuds_frontiere.deallocate();
}

// Two nodes are taken to identify the edge, so any further nodes in noeuds are ignored. The
// elements around the first node that are also around the second are counted.
bool Maillage_t::is_arete_avec_une_seule_maille_voisine(int32_t nb_noeuds, const FArray<int32_t> &noeuds) const {
    if (!le_connec_inverse_renseigne)
        stop_with_text("maillage_t % is_arete_maille_sur_frontiere : la connectivite inverse n est pas renseignee");
    if (nb_noeuds < 2)
        stop_with_text("maillage_t % is_arete_maille_sur_frontiere : l arete doit posseder au moins 2 noeuds");
    FArray<int32_t> around1, around2;
    int32_t n1 = 0, n2 = 0;
    la_connec_inverse.get_connec_inv_noeud(noeuds(1), n1, around1);
    la_connec_inverse.get_connec_inv_noeud(noeuds(2), n2, around2);
    if (n1 == 0)
        stop_with_text("maillage_t % is_arete_avec_une_seule_maille_voisine : on devrait trouver au moins 1 maille "
                       "voisine");
    int32_t common = 0;
    // Counting stops at 2, as only one against several matters. Elements 3, 5, 8 around the first
    // node and 5, 9 around the second share only 5, so the answer is true; with 8 also around the
    // second it would be false.
    for (int32_t i = 1; i <= n1 && common < 2; ++i)
        if (utilitaires_m::is_num_present_dans_liste(around1(i), n2, around2)) ++common;
    // An edge taken from an element is shared by at least that element, so zero means that the
    // nodes and the inverse connectivity do not belong together.
    if (common == 0)
        stop_with_text("maillage_t % is_arete_avec_une_seule_maille_voisine : on devrait trouver au moins 1 maille "
                       "voisine");
    return common == 1;
}

Typologie_t Maillage_t::get_typologie() const { return la_typologie; }

bool Maillage_t::is_indic_noeuds_frontiere_renseigne() const { return le_indic_noeuds_frontiere_renseigne; }

bool Maillage_t::is_connec_inverse_renseigne() const { return le_connec_inverse_renseigne; }

void Maillage_t::set_connectivite(const Connectivite_t &connectivite) { la_connectivite = connectivite; }

void Maillage_t::print() const {
    using estimator_output::print_record;
    print_record({});
    print_record({"============"});
    print_record({"! maillage !"});
    print_record({"============"});
    la_geometrie.print();
    la_connectivite.print();
    la_typologie.print();
    // The derived structures are printed only if they were built; printing does not trigger their
    // construction.
    if (le_connec_inverse_renseigne) la_connec_inverse.print();
    if (le_indic_noeuds_frontiere_renseigne) {
        print_record({});
        print_record({"indicateur d appartenance des noeuds a la frontiere"});
        // As many signs as the heading above has characters.
        print_record({std::string(51, '=')});
        FItems flags;
        estimator_output::append_logicals(flags, les_indic_noeuds_frontiere, 1, les_indic_noeuds_frontiere.size());
        print_record(flags);
    }
}

void Maillage_t::set_geometrie(const Geometrie_t &geometrie) { la_geometrie = geometrie; }

// One element is enough provided a node plays the same role in all the elements around it. The
// node must belong to at least one element, since the first entry of its list is read directly.
bool Maillage_t::is_noeud_sommet(int32_t num_noeud) const {
    if (!la_connec_inverse.is_renseigne())
        stop_with_text("maillage_t % is_noeud_sommet : la connectivite inverse n est pas renseignee");
    FArray<int32_t> elements, nodes, vertices;
    int32_t ne = 0, m = 0, nv = 0;
    la_connec_inverse.get_connec_inv_noeud(num_noeud, ne, elements);
    const int32_t e = elements(1);
    la_connectivite.get_connec_maille(e, m, nodes);
    // The vertices of the reference element are local numbers, so the node is compared by its
    // position in the element.
    const int32_t l = local_number(num_noeud, m, nodes);
    la_typologie.get_elt_ref(la_typologie.get_num_elt_ref_maille(e)).get_sommets(nv, vertices);
    return utilitaires_m::is_num_present_dans_liste(l, nv, vertices);
}

void Maillage_t::set_typologie(const Typologie_t &typologie) { la_typologie = typologie; }

// A plain lookup, so gener_indic_noeuds_frontiere must have run; a missing table stops the run
// instead of passing the node off as interior.
bool Maillage_t::is_noeud_frontiere(int32_t num_noeud) const {
    if (!le_indic_noeuds_frontiere_renseigne)
        stop_with_text("maillage_t % is_noeud_frontiere : les indicateurs d appartenance des noeuds a la frontiere "
                       "n ont pas ete generes");
    return les_indic_noeuds_frontiere(num_noeud) != 0;
}

Geometrie_t Maillage_t::get_geometrie() const { return la_geometrie; }

namespace maillage_m {
Maillage_t constructeur() { return Maillage_t{}; }
} // namespace maillage_m

} // namespace voran
