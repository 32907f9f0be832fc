// Geometrie_t: the node coordinates of the estimator's mesh, node after
// node: coordinate j of node n is entry (n - 1) x la_dim_espace + j.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

class Geometrie_t final {
  public:
    // Releases the coordinates (the counts and the filled flag stay); stops
    // the run when there are none.
    virtual void dealloc();
    virtual int32_t get_dim_espace() const;
    virtual void print() const;
    virtual bool is_renseigne() const;
    // Replaces the geometry by nb nodes of dim coordinates each.
    virtual void set_noeuds(int32_t dim, int32_t nb, const FArray<double> &coordonnees);
    virtual int32_t get_nb_noeuds() const;
    // d = la_dim_espace and coor_noeud (replaced) the coordinates of node
    // num_noeud; a node outside the coordinates stops the run.
    virtual void get_coor_noeud(int32_t num_noeud, int32_t &d, FArray<double> &coor_noeud) const;

  private:
    int32_t la_dim_espace = 0;
    int32_t le_nb_noeuds = 0;
    FArray<double> les_coor_noeuds;
    bool renseigne = false;
};

namespace geometrie_m {
// An empty geometry, not filled.
Geometrie_t constructeur();
} // namespace geometrie_m

} // namespace voran
