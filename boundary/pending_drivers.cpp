// Drivers of the boundary-element modules not built yet: each refuses its keyword until its
// module arrives.
#include "kernel/drivers.hpp"

namespace voran {

void blequa() { rnsvor("EQUA"); }

} // namespace voran
