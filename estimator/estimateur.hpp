// Estimateur_t: the abstract a-posteriori error estimator.  It refers to a
// norm it does not own: the caller keeps the norm alive while the
// estimator is used, and a copy of the estimator refers to the same norm.
#pragma once

#include "estimator/champ_element.hpp"
#include "estimator/champ_gauss_element.hpp"
#include "estimator/maillage.hpp"
#include "estimator/norme.hpp"
#include "kernel/array.hpp"

namespace voran {

class Estimateur_t {
  public:
    virtual ~Estimateur_t() = default;

    virtual Norme_t *get_norme() const;
    // champ_elem (replaced) the estimate of every element of the Gauss-point
    // field champ, norme (replaced) the estimate over the whole mesh.
    virtual void estime_erreur(Maillage_t &maillage, const Champ_gauss_element_t &champ, Champ_element_t &champ_elem,
                               FArray<double> &norme) const = 0;
    virtual void set_norme(Norme_t &norme);

  protected:
    Estimateur_t() = default;
    Estimateur_t(const Estimateur_t &) = default;
    Estimateur_t(Estimateur_t &&) = default;
    Estimateur_t &operator=(const Estimateur_t &) = default;
    Estimateur_t &operator=(Estimateur_t &&) = default;

  private:
    Norme_t *la_norme = nullptr;
};

} // namespace voran
