// Drivers of the concrete modules not built yet (young concrete, impact,
// probabilistic cracking): each refuses its keyword until its module
// arrives.
#include "kernel/drivers.hpp"

namespace voran {

void blmccb() { rnsvor("MCCB"); }
void blrodo() { rnsvor("RODO"); }
void blprob() { rnsvor("PROB"); }

} // namespace voran
