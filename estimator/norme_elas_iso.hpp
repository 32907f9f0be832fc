// Norme_elas_iso_t: the energy norm of linear isotropic elasticity: at each
// Gauss point the density s . S s of the stress s, S the compliance (no
// factor one half), summed with the Gauss weights and the absolute
// Jacobians; an element's value is the square root of its sum.
#pragma once

#include "estimator/norme.hpp"
#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

class Norme_elas_iso_t final : public Norme_t {
  public:
    void evalue_energie(const Maillage_t &maillage, const Champ_gauss_element_t &champ, Champ_element_t &champ_elem,
                        FArray<double> &norme) const override;
    virtual void set_coef_poisson(double nu);
    // The density of the n stresses (n = 4: xx, yy, xy, zz; n = 6: xx, yy,
    // zz, xy, yz, xz); another n stops the run.
    virtual double integrande(int32_t n, const FArray<double> &sigma) const;
    virtual void set_mod_young(double e);

  private:
    double le_mod_young = 0.0;
    double le_coef_poisson = 0.0;
};

namespace norme_elas_iso_m {
// A norm with E = 0 and nu = 0.
Norme_elas_iso_t constructeur();
} // namespace norme_elas_iso_m

} // namespace voran
