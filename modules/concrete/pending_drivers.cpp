// Drivers of the concrete modules not built yet (impact, probabilistic
// cracking): each refuses its keyword until its module arrives.
#include "kernel/drivers.hpp"

namespace voran {

void blrodo() { rnsvor("RODO"); }
void blprob() { rnsvor("PROB"); }

} // namespace voran
