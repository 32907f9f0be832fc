// Estimateur_par_lissage_t: the estimate by recovery: the Gauss-point
// stresses are smoothed into nodal values, interpolated back to the Gauss
// points, and the differences measured element by element with the norm.
// Like the norm, the smoothing is referred to, not owned.
#pragma once

#include "estimator/estimateur.hpp"
#include "estimator/lissage.hpp"

namespace voran {

class Estimateur_par_lissage_t final : public Estimateur_t {
  public:
    // estime_erreur_par_lissage; both references must be set.
    void estime_erreur(Maillage_t &maillage, const Champ_gauss_element_t &champ, Champ_element_t &champ_elem,
                       FArray<double> &norme) const override;
    // The same, the differences measured at the points of a rule of the
    // norm's own: champ smoothed on maillage, the smoothed field then
    // interpolated at the points of the reference elements of
    // maillage_norme (the same nodes and elements) and compared there with
    // champ_norme, the Gauss-point values at those points.
    void estime_erreur(Maillage_t &maillage, const Champ_gauss_element_t &champ, const Maillage_t &maillage_norme,
                       const Champ_gauss_element_t &champ_norme, Champ_element_t &champ_elem,
                       FArray<double> &norme) const;
    virtual void set_lissage(Lissage_t &lissage);
    virtual Lissage_t *get_lissage() const;

  private:
    Lissage_t *le_lissage = nullptr;
};

namespace estimateur_par_lissage_m {
// An estimator whose two references are empty.
Estimateur_par_lissage_t constructeur();
} // namespace estimateur_par_lissage_m

} // namespace voran
