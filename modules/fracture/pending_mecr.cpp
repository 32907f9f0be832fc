// Services of the later parts of module MECR, not built yet: each stops
// the run naming itself.
#include "modules/fracture/mecr.hpp"

#include "kernel/stop.hpp"

namespace voran {

void prerem() { not_built("PREREM"); }
void exrema() { not_built("EXREMA"); }
void posrem() { not_built("POSREM"); }
void storem() { not_built("STOREM"); }

} // namespace voran
