// Norme_t: the abstract norm of the estimator: from a field at the Gauss
// points of a mesh to one value per element and one for the whole mesh.
#pragma once

#include "estimator/champ_element.hpp"
#include "estimator/champ_gauss_element.hpp"
#include "estimator/maillage.hpp"
#include "kernel/array.hpp"

namespace voran {

class Norme_t {
  public:
    virtual ~Norme_t() = default;

    // champ_elem (replaced) receives the norm of every element of champ and
    // norme, which must come in empty, the norm over the whole mesh.
    virtual void evalue_energie(const Maillage_t &maillage, const Champ_gauss_element_t &champ,
                                Champ_element_t &champ_elem, FArray<double> &norme) const = 0;

  protected:
    Norme_t() = default;
    Norme_t(const Norme_t &) = default;
    Norme_t(Norme_t &&) = default;
    Norme_t &operator=(const Norme_t &) = default;
    Norme_t &operator=(Norme_t &&) = default;
};

} // namespace voran
