// Family routines not built yet: each stops the run naming itself and the
// element type that asked for it (the routines of the bars under the law of
// module MCCB, only itself).  A family, once built, removes its lines
// here and defines its routines in its own file.
#include "families/beams/mccb_bars.hpp"
#include "fe/family_routines.hpp"
#include "kernel/stop.hpp"
#include "records/model.hpp"

namespace voran {

namespace {

// Type name of the lowest-numbered element of group g (blank when none).
std::string group_type(const FArray<std::string> *ktype, const FArray<int32_t> *kpgre, int32_t g) {
    if (ktype == nullptr || kpgre == nullptr) return std::string(8, ' ');
    for (int64_t e = kpgre->lower(); e <= kpgre->upper(); ++e)
        if ((*kpgre)(e) == g && e >= ktype->lower() && e <= ktype->upper()) return (*ktype)(e);
    return std::string(8, ' ');
}

} // namespace

void prel33(GroupReaderCall &c) { family_routine_not_built("PREL33", group_type(c.ktype, c.kpgre, c.g)); }

void elem33(ElementCall &c) { family_routine_not_built("ELEM33", c.type); }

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
