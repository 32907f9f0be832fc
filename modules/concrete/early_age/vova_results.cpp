// Module VOVA: the results of an instant (somexo).  Displacements by degree
// of freedom, the restart file (STK: NDLT displacements, NC NELT stresses,
// pinl NELT state values, NDLT residual forces, each one record of 8-byte
// reals) and the displacement file (STU: one record of NDLT) after the last
// step, then the result sets of the instant: nodal displacements, hydration
// degree and temperature, element results.  Sequential results file, per
// stored instant: the time, "DEPLA" ((NDIM + 1) NNT values, node after
// node its displacements, 0 for those it lacks, and hydration degree) and
// "CONTR" (2 NC NELT).
#include "modules/concrete/early_age/vova.hpp"

#include "fe/local_frames.hpp"
#include "fe/nodal_print.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "modules/concrete/early_age/early_age_passes.hpp"
#include "output/group_results.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "records/output.hpp"

#include <climits>

namespace voran {

namespace {

constexpr const char *kRoutine = "SOMEXO";

void write_record(int32_t unit, FView<double> v, int64_t n) {
    BigEndianWriter w;
    for (int64_t i = 1; i <= n; ++i) w.put_r8(v(i));
    if (io_write_record(unit, w.bytes()) != IO_OK) gsterr(kRoutine, 9999, 1);
}

} // namespace

void somexo(int32_t stk_unit, int32_t stu_unit) {
    using namespace vova_m;
    const int32_t ndlt = codl.ndlt, nnt = codl.nnt;
    const int32_t step = bfgs.incr, nstep = dtli.step;
    const int64_t nc = cont.nsig, nelt = elem.nelt;
    if (step == 0) sores2(nstep, ksre.view());
    for (int32_t j = 1; j <= ndlt; ++j) {
        const int32_t k = model::kneq(j);
        vdu(j) = k > 0 ? vum(k) : k < 0 ? vdim2(-k) : 0.0;
    }
    if (cond.nrep != 0) trafor(vdu.view(), model::krepn, model::vrepv, model::kdlnc, codl, 2);
    if (step >= 1 && step == nstep) {
        if (stk_unit > 0) {
            write_record(stk_unit, vdu.view(), ndlt);
            write_record(stk_unit, vcoel.view(), nc * nelt);
            write_record(stk_unit, vplas.view(), int64_t{pinl.value} * nelt);
            for (int32_t j = 1; j <= ndlt; ++j) {
                const int32_t k = model::kneq(j);
                vtrav(j) = k > 0 ? vres(k) : 0.0;
            }
            write_record(stk_unit, vtrav.view(), ndlt);
        }
        if (stu_unit > 0) write_record(stu_unit, vdu.view(), ndlt);
    }
    if (ksre(step + 1) < 1) return;
    pargrp(vdu.view(), tabsp.view(), ktrav.view(), 0, 1);
    const FView<double> hydration = valph.at(int64_t{nnt} + 1);
    taregr(hydration, tabsp.view(), ktrav.view(), 1.0, 2);
    taregr(vteta.view(), tabsp.view(), ktrav.view(), 1.0, 4);
    if (fadres.ipresu == 1) {
        const int64_t values = 2 * nc * nelt;
        if (values > INT32_MAX) gsterr(kRoutine, 9999, 1);
        resu_time_record(dynir.time);
        resu_depla(kRoutine, vdu.view(), hydration);
        resu_real_table("CONTR", vdcth.view(), static_cast<int32_t>(values));
    }
    siggrp(vdcth.view(), tabsp.view(), 1);
}

} // namespace voran
