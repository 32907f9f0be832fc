// RODO's node histories (option VVV): one write per increment on each of
// the three files (displacements, velocities, accelerations).
#include "modules/concrete/impact/rodo.hpp"

#include "kernel/fortio/format.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

namespace voran {

namespace {

// The value of degree of freedom i (1-based) of node n from a free vector
// and the prescribed one: 0 when the node carries fewer degrees of freedom
// or the degree of freedom has no equation.
double node_value(int32_t n, int32_t i, FView<double> free, FView<double> prescribed) {
    const int32_t first = model::kdlnc(n);
    if (i > model::kdlnc(n + 1) - first) return 0.0;
    const int32_t k = model::kneq(first + i);
    if (k > 0) return free(k);
    if (k < 0) return prescribed(-k);
    return 0.0;
}

} // namespace

void write_rodo_histories(const RodoOptions &o, double time, FView<double> wu, FView<double> wv, FView<double> wa) {
    using namespace rodo_m;
    if (o.history_mode != 1 && o.history_mode != 2) return;
    const int32_t ndim = codl.ndim, nnt = codl.nnt;
    FView<double> work[3] = {wu, wv, wa};
    const FView<double> free[3] = {vut.view(), vtv.view(), vta.view()};
    const FView<double> prescribed[3] = {vdimt.view(), vdvt.view(), vdat.view()};
    if (o.history_mode == 1) {
        for (int32_t f = 0; f < 3; ++f) {
            FItems values;
            for (int32_t j = 1; j <= o.nvvv; ++j)
                values.emplace_back(node_value(o.noeu(j), ndim, free[f], prescribed[f]));
            fwrite(o.history_units[f], "(1X,E15.6,5X,30E15.6)", time, values);
        }
        return;
    }
    for (int32_t f = 0; f < 3; ++f)
        for (int32_t n = 1; n <= nnt; ++n)
            for (int32_t i = 1; i <= ndim; ++i)
                work[f](int64_t{ndim} * (n - 1) + i) = node_value(n, i, free[f], prescribed[f]);
    static const char *const kFormats[2][3] = {
        {"(1X,'temps ',E15.6,': noeud ',1I8,': depl :',2E15.6)", "(1X,'temps ',E15.6,': noeud ',1I8,': vit  :',2E15.6)",
         "(1X,'temps ',E15.6,': noeud ',1I8,': accel:',2E15.6)"},
        {"(1X,'temps ',E15.6,': noeud ',1I8,': depl :',3E15.6)", "(1X,'temps ',E15.6,': noeud ',1I8,': vit  :',3E15.6)",
         "(1X,'temps ',E15.6,': noeud ',1I8,': accel:',3E15.6)"}};
    for (int32_t f = 0; f < 3; ++f)
        for (int32_t n = 1; n <= nnt; ++n) {
            FItems values;
            for (int32_t i = 1; i <= ndim; ++i) values.emplace_back(work[f](int64_t{ndim} * (n - 1) + i));
            fwrite(o.history_units[f], kFormats[ndim == 2 ? 0 : 1][f], time, n, values);
        }
}

} // namespace voran
