// Drivers of the model and load modules not built yet: each refuses its keyword until its
// module arrives.
#include "kernel/drivers.hpp"

namespace voran {

} // namespace voran
