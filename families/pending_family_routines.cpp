// Family routines not built yet: each stops the run naming itself and the
// element type that asked for it.  A family, once built, removes its lines
// here and defines its routines in its own file.
#include "families/family_routines.hpp"
#include "families/multifibre.hpp"
#include "families/multilayer.hpp"
#include "kernel/stop.hpp"
#include "model/records.hpp"
#include "output/nonlinear_outputs.hpp"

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

void prel14(GroupReaderCall &c) { family_routine_not_built("PREL14", group_type(c.ktype, c.kpgre, c.g)); }
void prel16(GroupReaderCall &c) { family_routine_not_built("PREL16", group_type(c.ktype, c.kpgre, c.g)); }
void prel31(GroupReaderCall &c) { family_routine_not_built("PREL31", group_type(c.ktype, c.kpgre, c.g)); }
void prel32(GroupReaderCall &c) { family_routine_not_built("PREL32", group_type(c.ktype, c.kpgre, c.g)); }
void prel33(GroupReaderCall &c) { family_routine_not_built("PREL33", group_type(c.ktype, c.kpgre, c.g)); }
void prel47(GroupReaderCall &c) { family_routine_not_built("PREL47", group_type(c.ktype, c.kpgre, c.g)); }
void prel51(GroupReaderCall &c) { family_routine_not_built("PREL51", group_type(c.ktype, c.kpgre, c.g)); }

void elem14(ElementCall &c) { family_routine_not_built("ELEM14", c.type); }
void elem16(ElementCall &c) { family_routine_not_built("ELEM16", c.type); }
void elem31(ElementCall &c) { family_routine_not_built("ELEM31", c.type); }
void elem32(ElementCall &c) { family_routine_not_built("ELEM32", c.type); }
void elem33(ElementCall &c) { family_routine_not_built("ELEM33", c.type); }
void elem45(ElementCall &c) { family_routine_not_built("ELEM45", c.type); }
void elem46(ElementCall &c) { family_routine_not_built("ELEM46", c.type); }
void elem47(ElementCall &c) { family_routine_not_built("ELEM47", c.type); }
void elem51(ElementCall &c) { family_routine_not_built("ELEM51", c.type); }

void impr14(PrinterCall &c) { family_routine_not_built("IMPR14", group_type(c.ktype, c.kpgre, c.g)); }
void impr16(PrinterCall &c) { family_routine_not_built("IMPR16", group_type(c.ktype, c.kpgre, c.g)); }
void impr45(PrinterCall &c) { family_routine_not_built("IMPR45", group_type(c.ktype, c.kpgre, c.g)); }
void impr46(PrinterCall &c) { family_routine_not_built("IMPR46", group_type(c.ktype, c.kpgre, c.g)); }
void impr47(PrinterCall &c) { family_routine_not_built("IMPR47", group_type(c.ktype, c.kpgre, c.g)); }
void impr51() { family_routine_not_built("IMPR51", "VB"); }

// The non-linear passes of the multifibre beams of family 4.
void rsmcmf(FView<int32_t>, FView<double>, FView<double>, FView<double>, FView<double>, FView<double>, FView<double>,
            FView<double>, FView<double>, int32_t, int32_t, FView<int32_t>, FView<double>, int32_t) {
    not_built("RSMCMF");
}
void veimf(FView<int32_t>, FView<double>, FView<double>, FView<double>, FView<double>, FView<double>, FView<double>,
           FView<double>, int64_t, int64_t) {
    not_built("VEIMF");
}

// The local tangents of the non-linear layers of the curved multilayer
// shells.
void matcoqmc(int32_t, const std::array<double, 9> &, const std::array<double, 9> &, const std::array<double, 4> &,
              FView<double>, FView<double>, FView<int32_t>) {
    not_built("MATCOQMC");
}
void matciq(int32_t, const std::array<double, 9> &, const std::array<double, 9> &, const std::array<double, 4> &,
            FView<double>, FView<double>, FView<int32_t>) {
    not_built("MATCIQ");
}

// The joint-element output of the non-linear modules: nothing to write
// without a joint element.
void etat_ej(FView<std::string> ktype, FView<int32_t>, FView<int32_t>, FView<double>, int32_t, FView<float>) {
    for (int32_t e = 1; e <= elem.nelt; ++e)
        if (ktype(e).rfind("EJ", 0) == 0) family_routine_not_built("ETAT_EJ", ktype(e));
}

} // namespace voran
