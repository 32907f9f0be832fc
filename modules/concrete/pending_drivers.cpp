// Driver of the concrete module not built yet (probabilistic cracking):
// it refuses its keyword until its module arrives.
#include "kernel/drivers.hpp"

namespace voran {

void blprob() { rnsvor("PROB"); }

} // namespace voran
