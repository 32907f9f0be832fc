/*
 * Keeps the component count against which derived fields check their indices.
 */
#include "estimator/champ.hpp"

namespace voran {

void Champ_t::set_nb_composantes(int32_t n) { le_nb_composantes = n; }

int32_t Champ_t::get_nb_composantes() const { return le_nb_composantes; }

} // namespace voran
