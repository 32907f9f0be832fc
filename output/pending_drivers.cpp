// Drivers of the results output modules not built yet: each refuses its keyword until its
// module arrives.
#include "kernel/drivers.hpp"

namespace voran {

void blexpo() { rnsvor("EXPO"); }

} // namespace voran
