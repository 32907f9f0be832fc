// Drivers of the fracture-mechanics module not built yet: each refuses
// its keyword until its module arrives.
#include "kernel/drivers.hpp"

namespace voran {

void blmecr() { rnsvor("MECR"); }

} // namespace voran
