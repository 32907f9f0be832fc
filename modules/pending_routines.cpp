// Routines of the non-linear modules not built yet: each stops the run
// naming itself.
#include "kernel/stop.hpp"
#include "modules/mccb_bars.hpp"
#include "output/nonlinear_outputs.hpp"

namespace voran {

// Placeholder definitions that let callers link while the work itself is absent: each body ignores
// its unnamed parameters and goes straight to not_built with its own name, so no output array is
// filled.
void somcnl(FView<double>, FView<double>, FView<double>, FView<int32_t>, FView<int32_t>, FView<int32_t>,
            FView<int32_t>, FView<int32_t>, FView<double>, FView<int32_t>, FView<double>, FView<int32_t>,
            FView<int32_t>, FView<int32_t>, FView<double>, FView<std::string>, int32_t, FView<float>) {
    not_built("SOMCNL");
}

// The parameter types must stay the same as in the declaration that callers compile against. C++
// would take a changed list as a new overload and leave the declared function undefined at link
// time.
void rigmccb07(FView<double>, FView<double>, FView<double>, FView<double>, FView<double>, FView<double>,
               FView<double>, int32_t, int32_t, int32_t, int32_t) {
    not_built("RIGMCCB07");
}
void rigmccb08(FView<double>, FView<double>, FView<double>, FView<double>, FView<double>, FView<double>,
               FView<double>, int32_t, int32_t, int32_t, int32_t) {
    not_built("RIGMCCB08");
}
void strssmccb07(FView<double>, FView<double>, FView<double>, FView<double>, FView<double>, FView<double>, int32_t,
                 int32_t) {
    not_built("STRSSMCCB07");
}
void strssmccb08(FView<double>, FView<double>, FView<double>, FView<double>, FView<double>, FView<double>, int32_t,
                 int32_t) {
    not_built("STRSSMCCB08");
}

} // namespace voran
