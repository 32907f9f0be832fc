// Lissage_t: the abstract smoothing of the estimator: from the values at
// the Gauss points of every element to one continuous field of values at
// the nodes.
#pragma once

#include "estimator/champ_gauss_element.hpp"
#include "estimator/champ_noeud.hpp"
#include "estimator/maillage.hpp"

namespace voran {

class Lissage_t {
  public:
    virtual ~Lissage_t() = default;

    // champ_lisse (replaced) receives the smoothed values of every component
    // of champ at every node; the mesh is completed with the structures the
    // smoothing needs.
    virtual void lisse(Maillage_t &maillage, const Champ_gauss_element_t &champ, Champ_noeud_t &champ_lisse) = 0;

  protected:
    Lissage_t() = default;
    Lissage_t(const Lissage_t &) = default;
    Lissage_t(Lissage_t &&) = default;
    Lissage_t &operator=(const Lissage_t &) = default;
    Lissage_t &operator=(Lissage_t &&) = default;
};

} // namespace voran
