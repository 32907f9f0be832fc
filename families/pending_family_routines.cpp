// Family routines not built yet: the routines of the bars under the law of
// module MCCB, each stops the run naming itself.  A family, once built,
// removes its lines here and defines its routines in its own file.
#include "families/beams/mccb_bars.hpp"
#include "fe/family_routines.hpp"
#include "kernel/stop.hpp"
#include "records/model.hpp"

namespace voran {

// The bars under the law of module MCCB.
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
