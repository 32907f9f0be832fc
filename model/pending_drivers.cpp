// Drivers of the model and load modules not built yet: each refuses its keyword until its
// module arrives.
#include "kernel/drivers.hpp"

namespace voran {

void blchar() { rnsvor("CHAR"); }

} // namespace voran
