// The driver of the large-strain module GTEP, not built yet: it refuses its
// keyword until its module arrives.
#include "kernel/drivers.hpp"

namespace voran {

void blgtep() { rnsvor("GTEP"); }

} // namespace voran
