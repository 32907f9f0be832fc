/*
 * Smooths a Gauss-point field by fitting polynomials on patches of elements and averaging them at
 * the nodes. init builds one patch around each interior vertex node, then attaches the elements
 * that no such node touches to a neighbour's patch. lisse has each patch solve its system and add
 * its values to the nodal field while counts records the contributions per node, and
 * moyenne_champ_lisse divides by them. The patches and counts stay in the object until the next
 * call of lisse.
 */
#include "estimator/lissage_zz2.hpp"

#include "estimator/utilitaires.hpp"
#include "kernel/stop.hpp"

#include <limits>
#include <string>
#include <utility>

namespace voran {

void Lissage_zz2_t::lisse(Maillage_t &maillage, const Champ_gauss_element_t &champ, Champ_noeud_t &champ_lisse) {
    champ_lisse = champ_noeud_m::constructeur();
    init(maillage);
    const int32_t n = maillage.geometrie().get_nb_noeuds();
    FArray<int32_t> counts(n);
    const int32_t nc = champ.get_nb_composantes();
    // The field needs its full size before the loop, because the patches add their contributions
    // into it.
    champ_lisse.set_valeurs_noeuds(nc, n, FArray2<double>(nc, n));
    for (int32_t i = 1; i <= le_nb_patch; ++i) {
        // get_patch returns by value, so the system and coefficients are worked out on a local
        // patch object.
        Patch_t patch = get_patch(i);
        patch.genere_systeme(maillage, champ);
        patch.calcule_coef_polynome();
        patch.contribue_au_champ_lisse(maillage, n, counts, champ_lisse);
    }
    // The counts must be stored before the averaging, which reads them and le_nb_noeuds from the
    // object.
    set_nb_patch_noeuds(n, counts);
    moyenne_champ_lisse(champ_lisse);
}

int32_t Lissage_zz2_t::get_nb_patch() const { return le_nb_patch; }

void Lissage_zz2_t::add_patch(const Patch_t &patch) {
    if (!les_patch.allocated() || les_patch.size() == 0) les_patch.allocate(1);
    // The array doubles when full, so capacities run 1, 2, 4, 8; le_nb_patch, not the array size,
    // tells how many entries are real.
    if (le_nb_patch == les_patch.size()) {
        FArray<Patch_t> larger(2 * les_patch.size());
        for (int32_t i = 1; i <= le_nb_patch; ++i) larger(i) = les_patch(i);
        les_patch = std::move(larger);
    }
    les_patch(le_nb_patch + 1) = patch;
    ++le_nb_patch;
}

int32_t Lissage_zz2_t::get_nb_patch_noeud(int32_t num_noeud) const {
    if (num_noeud < 1 || num_noeud > le_nb_noeuds)
        stop_with_text("lissage_zz2_t % get_nb_patch_noeud : num_noeud incorrect");
    return les_nb_patch_noeuds(num_noeud);
}

Patch_t Lissage_zz2_t::get_patch(int32_t i) const {
    if (i < 1 || i > le_nb_patch) stop_with_text("lissage_zz2_t % get_patch : numero de patch incorrect");
    return les_patch(i);
}

// Gives access to the stored patch itself for changes in place. The reference must not be kept
// across add_patch, which may replace the array.
Patch_t &Lissage_zz2_t::getp_patch(int32_t i) {
    if (i < 1 || i > le_nb_patch) stop_with_text("lissage_zz2_t % get_patch : numero de patch incorrect");
    return les_patch(i);
}

void Lissage_zz2_t::init(Maillage_t &maillage) {
    // Dropping the earlier patches lets the same object smooth again, on another mesh if need be.
    le_nb_patch = 0;
    les_patch.deallocate();
    maillage.gener_connec_inverse();
    maillage.gener_indic_noeuds_frontiere();
    const Connec_inverse_t &inverse = maillage.connec_inverse();
    const Connectivite_t &connectivite = maillage.connectivite();
    const Geometrie_t &geometrie = maillage.geometrie();
    const int32_t d = geometrie.get_dim_espace(), nn = geometrie.get_nb_noeuds(), ne = connectivite.get_nb_mailles();
    FArray<int32_t> num_patch_mailles(ne), around, nodes;
    FArray<double> lower(d), upper(d), coor;
    int32_t na = 0, m = 0, dn = 0;
    for (int32_t n = 1; n <= nn; ++n) {
        // Boundary nodes and nodes that are not vertices get no patch of their own; they receive
        // values from the patches of the elements around them.
        if (maillage.is_noeud_frontiere(n)) continue;
        if (!maillage.is_noeud_sommet(n)) continue;
        const int32_t p = le_nb_patch + 1;
        Patch_t patch = patch_m::constructeur();
        patch.set_num_noeud(n);
        inverse.get_connec_inv_noeud(n, na, around);
        patch.set_mailles(na, around);
        // The bounds start reversed, so the first node visited replaces both of them.
        lower.fill(std::numeric_limits<double>::max());
        upper.fill(-std::numeric_limits<double>::max());
        int32_t largest = 0;
        for (int32_t k = 1; k <= na; ++k) {
            const int32_t e = around(k);
            connectivite.get_connec_maille(e, m, nodes);
            // The base takes the largest node count in the patch: elements of 4 and 8 nodes give
            // 8.
            if (m > largest) largest = m;
            for (int32_t i = 1; i <= m; ++i) {
                geometrie.get_coor_noeud(nodes(i), dn, coor);
                for (int32_t j = 1; j <= d; ++j) {
                    if (coor(j) < lower(j)) lower(j) = coor(j);
                    if (coor(j) > upper(j)) upper(j) = coor(j);
                }
            }
            // An element around several interior vertices belongs to each of their patches, but
            // only the last number is kept here. Zero is what marks an element without a patch.
            num_patch_mailles(e) = p;
        }
        Base_t base = base_m::constructeur();
        base.set_dim_base(largest);
        patch.set_base(base);
        patch.set_coor(d, lower, upper);
        add_patch(patch);
    }
    if (le_nb_patch == 0)
        stop_with_text("lissage_zz2_t % init : aucun patch trouve pour le maillage (ajouter des noeuds interieurs)");
    rattache_mailles_isolees(num_patch_mailles, ne, maillage);
}

void Lissage_zz2_t::moyenne_champ_lisse(Champ_noeud_t &champ) const {
    const int32_t nc = champ.get_nb_composantes();
    for (int32_t n = 1; n <= le_nb_noeuds; ++n) {
        const int32_t count = les_nb_patch_noeuds(n);
        // Stopping on a zero count comes before the division below, so no node is averaged over
        // nothing.
        if (count == 0)
            stop_with_text("lissage_zz2_t % moyenne_champ_lisse : au moins un noeud ne releve d aucun patch");
        for (int32_t c = 1; c <= nc; ++c)
            champ.set_valeur_comp_noeud(c, n, champ.get_valeur_comp_noeud(c, n) / static_cast<double>(count));
    }
}

void Lissage_zz2_t::set_nb_patch_noeuds(int32_t n, const FArray<int32_t> &nb) {
    le_nb_noeuds = n;
    FArray<int32_t> copy(n);
    for (int32_t i = 1; i <= n; ++i) copy(i) = nb(i);
    les_nb_patch_noeuds = std::move(copy);
}

// Gives every element still numbered 0 in num_patch_mailles a patch taken from an adjacent
// element, widening that patch to cover it. Returns once no zero is left.
void Lissage_zz2_t::rattache_mailles_isolees(FArray<int32_t> &num_patch_mailles, int32_t nb_mailles,
                                             const Maillage_t &maillage) {
    const Geometrie_t &geometrie = maillage.geometrie();
    const Connectivite_t &connectivite = maillage.connectivite();
    const Connec_inverse_t &inverse = maillage.connec_inverse();
    const int32_t d = geometrie.get_dim_espace();
    // Neighbours must share an edge in 2D (2 vertices) or a face in 3D (at least 3). In another
    // dimension -1 rejects every candidate.
    const int32_t shared = d == 2 ? 2 : d == 3 ? 3 : -1;
    FArray<int32_t> taken(nb_mailles), isolated(nb_mailles), candidates(nb_mailles);
    FArray<int32_t> connec_isolee, connec_voisine, around, mailles;
    FArray<double> coor;
    int32_t m = 0, mv = 0, na = 0, dn = 0;
    // Elements attached in one pass can serve as neighbours later. If 7 touches only 9, and 9
    // touches a patched element, the first pass skips 7 and attaches 9, and the second attaches 7.
    // Each pass attaches at least one element or stops the run, so the loop ends.
    while (true) {
        int32_t nb_isolated = 0;
        for (int32_t e = 1; e <= nb_mailles; ++e)
            if (num_patch_mailles(e) == 0) isolated(++nb_isolated) = e;
        if (nb_isolated == 0) return;
        int32_t attached = 0;
        for (int32_t i = 1; i <= nb_isolated; ++i) {
            const int32_t e = isolated(i);
            connectivite.get_connec_maille(e, m, connec_isolee);
            // Candidates: the elements around the vertices of e, each once.
            int32_t nb_candidates = 0;
            for (int32_t k = 1; k <= m; ++k) {
                if (!maillage.is_noeud_sommet(connec_isolee(k))) continue;
                inverse.get_connec_inv_noeud(connec_isolee(k), na, around);
                for (int32_t j = 1; j <= na; ++j) {
                    const int32_t c = around(j);
                    // The marks in taken keep a neighbour that shares several vertices with e from
                    // being listed more than once.
                    if (c == e || taken(c) != 0) continue;
                    taken(c) = 1;
                    candidates(++nb_candidates) = c;
                }
            }
            int32_t p = 0;
            for (int32_t j = 1; j <= nb_candidates && p == 0; ++j) {
                const int32_t c = candidates(j);
                connectivite.get_connec_maille(c, mv, connec_voisine);
                int32_t common = 0;
                for (int32_t k = 1; k <= mv; ++k)
                    if (maillage.is_noeud_sommet(connec_voisine(k)) &&
                        utilitaires_m::is_num_present_dans_liste(connec_voisine(k), m, connec_isolee))
                        ++common;
                // The first candidate that shares enough vertices and already has a patch wins,
                // since a nonzero p ends the loop.
                if (shared > 0 && common >= shared && num_patch_mailles(c) != 0) p = num_patch_mailles(c);
            }
            // Clearing only the marks just set readies taken for the next isolated element without
            // a sweep over the whole mesh.
            for (int32_t j = 1; j <= nb_candidates; ++j) taken(candidates(j)) = 0;
            if (p == 0) continue;
            num_patch_mailles(e) = p;
            ++attached;
            Patch_t &patch = getp_patch(p);
            Base_t &base = patch.getp_base();
            // The base only ever grows: adding an 8-node element to a patch of base 4 raises it to
            // 8, while a smaller element leaves it alone.
            if (m > base.get_dim_base()) base.set_dim_base(m);
            const int32_t nc = patch.get_nb_coor();
            FArray<double> lower(nc), upper(nc);
            for (int32_t j = 1; j <= nc; ++j) {
                lower(j) = patch.get_coor_min(j);
                upper(j) = patch.get_coor_max(j);
            }
            // All nodes of e count here, not only its vertices, so the patch bounds enclose the
            // whole element.
            for (int32_t k = 1; k <= m; ++k) {
                geometrie.get_coor_noeud(connec_isolee(k), dn, coor);
                for (int32_t j = 1; j <= nc; ++j) {
                    if (coor(j) < lower(j)) lower(j) = coor(j);
                    if (coor(j) > upper(j)) upper(j) = coor(j);
                }
            }
            patch.set_coor(d, lower, upper);
            const int32_t nm = patch.get_nb_mailles();
            // The list is rebuilt one entry longer with e at the end: a patch of 6 elements
            // becomes one of 7.
            mailles.allocate(int64_t{nm} + 1);
            for (int32_t j = 1; j <= nm; ++j) mailles(j) = patch.get_maille(j);
            mailles(nm + 1) = e;
            patch.set_mailles(nm + 1, mailles);
        }
        // Another pass would find what this one found: the elements left
        // touch the patched ones only through single vertices, or lie in a
        // part of the mesh without an interior vertex node.
        if (attached == 0)
            stop_with_text("lissage_zz2_t % rattache_mailles_isolees : maille isolee sans voisine dans un patch : " +
                           std::to_string(isolated(1)));
    }
}

namespace lissage_zz2_m {
// The object starts without patches; lisse builds them itself, so no other call has to come first.
Lissage_zz2_t constructeur() { return Lissage_zz2_t{}; }
} // namespace lissage_zz2_m

} // namespace voran
