// Drivers of the results output modules not built yet: each refuses its keyword until its
// module arrives.  (None left: EXPO is built in output/expo.cpp.)
#include "kernel/drivers.hpp"

namespace voran {} // namespace voran
