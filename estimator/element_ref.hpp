// Element_ref_t: one element type as the estimator sees it: its node count,
// its Gauss points with their weights and the values of the node
// interpolation functions there, its edges as lists of local node numbers
// (positions in the element's own node list), its vertex nodes, and for a
// solid its faces (the border nodes of each), which tell the boundary of a
// three-dimensional mesh.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

class Element_ref_t final {
  public:
    // Releases the five arrays in the order weights, interpolation values,
    // edge nodes, edge pointers, vertices; a missing one stops the run.
    virtual void dealloc();
    // m and connec_arete (replaced): the local nodes of edge num_arete; an
    // edge out of range stops the run.
    virtual void get_connec_arete(int32_t num_arete, int32_t &m, FArray<int32_t> &connec_arete) const;
    virtual void get_poids_gauss(int32_t &ng, FArray<double> &poids) const;
    virtual void get_sommets(int32_t &ns, FArray<int32_t> &num_sommets) const;
    virtual int32_t get_nb_aretes() const;
    // na edges: na + 1 pointers (first 1) into the list of their local nodes.
    virtual void set_aretes(int32_t na, const FArray<int32_t> &pointeurs, const FArray<int32_t> &liste);
    // ng Gauss points of an element of nn nodes: the weights and the values,
    // node fastest, Gauss point after Gauss point.
    virtual void set_gauss(int32_t ng, int32_t nn, const FArray<double> &poids, const FArray<double> &valeurs);
    virtual void set_sommets(int32_t ns, const FArray<int32_t> &numeros);
    // nf faces: nf + 1 pointers (first 1) into the list of their local
    // nodes; 0 faces (the default) for a type whose boundary the edges tell.
    virtual void set_faces(int32_t nf, const FArray<int32_t> &pointeurs, const FArray<int32_t> &liste);
    virtual int32_t get_nb_faces() const;
    // m and connec_face (replaced): the local nodes of face num_face; a face
    // out of range stops the run.
    virtual void get_connec_face(int32_t num_face, int32_t &m, FArray<int32_t> &connec_face) const;
    virtual void print() const;
    // ng, nn and fonc_interp (replaced): node n at point g is entry
    // (g - 1) x nn + n.
    virtual void get_fonc_interp_gauss(int32_t &ng, int32_t &nn, FArray<double> &fonc_interp) const;

  private:
    int32_t le_nb_noeuds = 0;
    int32_t le_nb_gauss = 0;
    int32_t le_nb_aretes = 0;
    int32_t le_nb_sommets = 0; // 0 until set_sommets
    FArray<int32_t> les_connec_aretes;
    FArray<int32_t> les_ptr_connec_aretes; // le_nb_aretes + 1 entries
    FArray<int32_t> les_num_sommets;
    FArray<double> les_poids_gauss;
    FArray<double> les_fonc_interp_gauss; // le_nb_gauss x le_nb_noeuds
    int32_t le_nb_faces = 0;
    FArray<int32_t> les_connec_faces;
    FArray<int32_t> les_ptr_connec_faces; // le_nb_faces + 1 entries once set
};

namespace element_ref_m {
// An empty reference element: counts 0, none of the arrays.
Element_ref_t constructeur();
} // namespace element_ref_m

} // namespace voran
