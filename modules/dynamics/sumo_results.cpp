// Module SUMO, the result writers: a time point of a time response
// (sosumo, "TimeStep" sets) or the one spectral response (sospec, a
// "LoadingCase" set), after the caller has written the set's header.  The
// sequential results file takes, when enabled, the step table (sosumo at
// step 0) or the load-case count (sospec), the time of a stored step, then
// the labelled tables "DEPLA" (NDLT values) and "CONTR" (cont word 1 x NELT
// values).
#include "modules/dynamics/sumo.hpp"

#include "fe/local_frames.hpp"
#include "fe/nodal_print.hpp"
#include "kernel/messages.hpp"
#include "modules/dynamics/eigen_modules.hpp"
#include "modules/linear/line.hpp"
#include "output/group_results.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <climits>

namespace voran {

namespace {

// The displacement in global axes by degree of freedom (`prescribed` at the
// prescribed ones, 0 without equation) and the element results, to both
// files; the sequential one gets the time first when `time` is given.
void store_fields(FView<double> vui, FView<double> prescribed, FView<double> vcoel, FView<double> vtrav,
                  FView<float> tabsp, FView<int32_t> ktrv, const double *time, std::string_view routine) {
    const int32_t ndlt = codl.ndlt;
    const bool sequential = fadres.ipresu == 1;
    complete_nodal_vector(vui, prescribed, model::kneq.view(), vtrav, ndlt);
    if (cond.nrep != 0) trafor(vtrav, model::krepn, model::vrepv, model::kdlnc, codl, 2);
    if (sequential) {
        if (time != nullptr) resu_time_record(*time);
        resu_real_table("DEPLA", vtrav, ndlt);
    }
    pargrp(vtrav, tabsp, ktrv, 0, 1);
    const int64_t n = int64_t{cont.nsig} * elem.nelt;
    if (n > INT32_MAX) gsterr(routine, 9999, 1);
    if (sequential) resu_real_table("CONTR", vcoel, static_cast<int32_t>(n));
    siggrp(vcoel, tabsp, 1);
}

} // namespace

void sosumo(FView<int32_t> ksre, FView<double> vui, FView<double> vcoel, FView<double> vtrav, FView<float> tabsp,
            FView<int32_t> ktrv, double time, int32_t step) {
    if (step == 0) sores2(sumoi.nstep, ksre);
    if (ksre(step + 1) < 1) return;
    store_fields(vui, model::vdimp.view(), vcoel, vtrav, tabsp, ktrv, &time, "SOSUMO");
}

void sospec(FView<double> vui, FView<double> vcoel, FView<double> vtrav, FView<float> tabsp, FView<int32_t> ktrv,
            int32_t icas) {
    if (icas < 2 && fadres.ipresu == 1) resu_int_record(1);
    // A combined peak does not move the prescribed degrees of freedom.
    FArray<double> zero = zero_prescribed_values();
    store_fields(vui, zero.view(), vcoel, vtrav, tabsp, ktrv, nullptr, "SOSPEC");
}

} // namespace voran
