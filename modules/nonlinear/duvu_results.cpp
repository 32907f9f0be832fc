// The results of a stored increment of module DUVU (somcnl): the
// displacement of every degree of freedom and the element results, in the
// nodal and element blocks of the direct-access results file and, when the
// configuration asks for it, in the sequential results file.
#include "fe/local_frames.hpp"
#include "fe/nodal_print.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/numbered_messages.hpp"
#include "modules/linear/line.hpp"
#include "modules/nonlinear/duvu.hpp"
#include "output/group_results.hpp"
#include "output/nonlinear_outputs.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <algorithm>

namespace voran {

namespace {

// The largest magnitude the sequential results file takes.
constexpr double kLargest = 1e30;

} // namespace

// The frames of the rotation are those of module model (krepn, vrepv and
// kdlnc are the model's arrays).
void somcnl(FView<double> vsig, FView<double> u, FView<double> up, FView<int32_t> kneq, FView<int32_t>,
            FView<int32_t>, FView<int32_t>, FView<int32_t> knbre, FView<double> vdlt, FView<int32_t>, FView<double>,
            FView<int32_t>, FView<int32_t> ksre, FView<int32_t>, FView<double>, FView<std::string>, int32_t incr,
            FView<float> tabsp) {
    const int32_t ndlt = codl.ndlt;
    // The displacements of the restart state, by degree of freedom.
    FArray<double> u0(std::max(ndlt, 1));
    // An increment not stored writes nothing: the dispatcher then writes
    // the increment count itself.
    if (ksre(incr) == 0) return;
    if (incr <= 1 && fadres.ipresu == 1) resu_int_record(plas.nincr);
    if (frep.read_unit > 0) {
        if (io_rewind(frep.read_unit) != IO_OK) msg400("SOMCNL", frep.read_unit, 4);
        read_dof_record("SOMCNL", frep.read_unit, u0.view());
    }

    // Free: the total displacement; prescribed: the value applied plus the
    // restart's; no equation: the restart's.
    complete_nodal_vector(u, up, kneq, vdlt, ndlt);
    for (int32_t i = 1; i <= ndlt; ++i)
        if (kneq(i) <= 0) vdlt(i) += u0(i);
    if (cond.nrep > 0) trafor(vdlt, model::krepn, model::vrepv, model::kdlnc, codl, 2);

    if (fadres.ipresu == 1) {
        for (int32_t i = 1; i <= ndlt; ++i) vdlt(i) = std::clamp(vdlt(i), -kLargest, kLargest);
        resu_real_table("DEPLA", vdlt, ndlt);
    }
    pargrp(vdlt, tabsp, knbre, 0, 1);
    siggrp(vsig, tabsp, 1);
    if (fadres.ipresu == 1) {
        const int64_t n = int64_t{cont.nsig} * elem.nelt;
        resu_real_table("CONTR", vsig, static_cast<int32_t>(n));
    }
}

} // namespace voran
