// The driver of the limit-analysis module not built yet (LIMI): it refuses
// its keyword until its module arrives.
#include "kernel/drivers.hpp"

namespace voran {

void bllimi() { rnsvor("LIMI"); }

} // namespace voran
