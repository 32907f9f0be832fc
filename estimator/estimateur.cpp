/*
 * Keeps and hands back the address of the caller's norm.
 */
#include "estimator/estimateur.hpp"

namespace voran {

Norme_t *Estimateur_t::get_norme() const { return la_norme; }

void Estimateur_t::set_norme(Norme_t &norme) { la_norme = &norme; }

} // namespace voran
