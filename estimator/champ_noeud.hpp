// Champ_noeud_t: a field of one vector of values per node (the smoothed
// stresses), component fastest.
#pragma once

#include "estimator/champ.hpp"
#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

class Champ_noeud_t final : public Champ_t {
  public:
    virtual int32_t get_nb_noeuds() const;
    // Component icomp of node inoeud; a component, then a node, out of
    // range stops the run.
    virtual double get_valeur_comp_noeud(int32_t icomp, int32_t inoeud) const;
    virtual void set_valeur_comp_noeud(int32_t icomp, int32_t inoeud, double valeur);
    // Replaces the field by nc components of n nodes: values(c, node).
    virtual void set_valeurs_noeuds(int32_t nc, int32_t n, const FArray2<double> &valeurs);
    virtual void print() const;
    virtual void increm_valeur_comp_noeud(int32_t icomp, int32_t inoeud, double valeur);

  private:
    void check(int32_t icomp, int32_t inoeud, const char *operation) const;

    int32_t le_nb_noeuds = 0;
    FArray2<double> les_valeurs; // (component, node)
};

namespace champ_noeud_m {
// An empty field: 0 components, 0 nodes, no values.
Champ_noeud_t constructeur();
} // namespace champ_noeud_m

} // namespace voran
