// The reactions of module DUVU.
#include "modules/duvu_reactions.hpp"

#include "kernel/stop.hpp"

namespace voran {

void inirea(FView<double>, FView<int32_t>, FView<int32_t>) { not_built("INIREA"); }
void reacts(FView<double>, FView<double>, int32_t) { not_built("REACTS"); }
void react2(FView<double>) { not_built("REACT2"); }

} // namespace voran
