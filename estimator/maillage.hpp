// Maillage_t: the estimator's view of the mesh of one estimate: the node
// coordinates, the nodes of every element, the reference element and the
// Jacobians of every element, and, built on demand, the elements around
// each node and a boundary indicator per node.  It answers the topological
// questions of the smoothing: boundary nodes, vertex nodes, the edges of an
// element through a node, and whether an edge belongs to one element only.
#pragma once

#include "estimator/connec_inverse.hpp"
#include "estimator/connectivite.hpp"
#include "estimator/geometrie.hpp"
#include "estimator/typologie.hpp"
#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

class Maillage_t final {
  public:
    // nb_aretes edges of element num_maille contain node num_noeud; edge j
    // holds the global nodes noeuds_aretes(ptr_noeuds_aretes(j) ..
    // ptr_noeuds_aretes(j + 1) - 1) in the order of the reference edge
    // table.  Both arrays are replaced.
    virtual void aretes_maille_contenant_noeud(int32_t num_maille, int32_t num_noeud, int32_t &nb_aretes,
                                               FArray<int32_t> &ptr_noeuds_aretes,
                                               FArray<int32_t> &noeuds_aretes) const;
    // Builds the elements around each node, once.
    virtual void gener_connec_inverse();
    virtual Connec_inverse_t get_connec_inverse() const;
    virtual Connectivite_t get_connectivite() const;
    // Marks, once, the nodes that lie on a face of a single element (the
    // elements whose reference element has faces) or on an edge of a single
    // element (the others).
    virtual void gener_indic_noeuds_frontiere();
    // Releases the arrays of the components (of the derived structures when
    // they were built); the flags stay, so the mesh is only destroyed after.
    virtual void dealloc();
    // True when exactly one element holds both the first and the second of
    // the nb_noeuds global nodes of the edge.
    virtual bool is_arete_avec_une_seule_maille_voisine(int32_t nb_noeuds, const FArray<int32_t> &noeuds) const;
    virtual Typologie_t get_typologie() const;
    virtual bool is_indic_noeuds_frontiere_renseigne() const;
    virtual bool is_connec_inverse_renseigne() const;
    virtual void set_connectivite(const Connectivite_t &connectivite);
    virtual void print() const;
    virtual void set_geometrie(const Geometrie_t &geometrie);
    // True when the node is a vertex of the first element around it.
    virtual bool is_noeud_sommet(int32_t num_noeud) const;
    virtual void set_typologie(const Typologie_t &typologie);
    virtual bool is_noeud_frontiere(int32_t num_noeud) const;
    virtual Geometrie_t get_geometrie() const;

    // The stored components themselves, for the loops of the smoothing over
    // every patch, which must not copy the whole mesh for each patch.
    const Geometrie_t &geometrie() const { return la_geometrie; }
    const Connectivite_t &connectivite() const { return la_connectivite; }
    const Typologie_t &typologie() const { return la_typologie; }
    const Connec_inverse_t &connec_inverse() const { return la_connec_inverse; }

  private:
    Geometrie_t la_geometrie;
    Connectivite_t la_connectivite;
    Typologie_t la_typologie;
    Connec_inverse_t la_connec_inverse;
    bool le_connec_inverse_renseigne = false;
    bool le_indic_noeuds_frontiere_renseigne = false;
    FArray<int32_t> les_indic_noeuds_frontiere; // 1 for a boundary node, nodes 1 to N
};

namespace maillage_m {
// An empty mesh: nothing set, nothing derived.
Maillage_t constructeur();
} // namespace maillage_m

} // namespace voran
