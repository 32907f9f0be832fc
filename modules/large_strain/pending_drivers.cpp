// Drivers of the large-strain and limit-analysis modules not built yet (GTEP,
// LIMI): each refuses its keyword until its module arrives.
#include "kernel/drivers.hpp"

namespace voran {

void blgtep() { rnsvor("GTEP"); }
void bllimi() { rnsvor("LIMI"); }

} // namespace voran
