// Modules ALKA and RGIB: the results of one time value (soalka, sorgib, the
// same routine).  Displacements by degree of freedom into vdu; after the
// last step the final-state files: STK (1: NDLT displacements, 2: NCOMP
// stresses, 3: pinl NELT state values, 4: NDLT reals of the residual vres as
// it stands, 5: the NNT nodal advances, which a restart reads back), STU
// (the displacements); then, when the step is stored, the result sets
// (nodal displacements, "Hydration degree" = the nodal advance,
// "Temperature", element values) and the sequential record: the time,
// "DEPLA" ((NDIM + 1) NNT values, node after node its NDIM displacements
// then its advance) and "CONTR" (2 cont(1) NELT values of vdcth).
#include "modules/concrete/swelling/swelling.hpp"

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

void write_record(const char *routine, int32_t unit, FView<double> v, int64_t n) {
    BigEndianWriter w;
    for (int64_t i = 1; i <= n; ++i) w.put_r8(v(i));
    if (io_write_record(unit, w.bytes()) != IO_OK) gsterr(routine, 9999, 1);
}

void step_results(const char *routine, SwellingWork &w, int32_t stk_unit, int32_t stu_unit) {
    const int32_t ndlt = codl.ndlt, nnt = codl.nnt;
    const int32_t step = bfgs.incr, npas = dtli.step;
    const int64_t nc = cont.nsig, nelt = elem.nelt;
    if (step == 0) sores2(npas, w.ksre.view());
    // A degree of freedom without equation has no value: 0.
    for (int32_t j = 1; j <= ndlt; ++j) {
        const int32_t k = model::kneq(j);
        w.vdu(j) = k > 0 ? w.vum(k) : k < 0 ? w.vdim2(-k) : 0.0;
    }
    if (cond.nrep != 0) trafor(w.vdu.view(), model::krepn, model::vrepv, model::kdlnc, codl, 2);
    const FView<double> advance = w.vavan.at(int64_t{nnt} + 1);
    if (step > 0 && step == npas) {
        if (stk_unit > 0) {
            write_record(routine, stk_unit, w.vdu.view(), ndlt);
            write_record(routine, stk_unit, w.vcoel.view(), nc * nelt);
            write_record(routine, stk_unit, w.vplas.view(), int64_t{pinl.value} * nelt);
            write_record(routine, stk_unit, w.vres.view(), ndlt);
            write_record(routine, stk_unit, advance, nnt);
        }
        if (stu_unit > 0) write_record(routine, stu_unit, w.vdu.view(), ndlt);
    }
    if (w.ksre(step + 1) < 1) return;
    pargrp(w.vdu.view(), w.tabsp.view(), w.ktrav.view(), 0, 1);
    taregr(advance, w.tabsp.view(), w.ktrav.view(), 1.0, 2);
    taregr(w.vteta.view(), w.tabsp.view(), w.ktrav.view(), 1.0, 4);
    if (fadres.ipresu == 1) {
        const int64_t values = 2 * nc * nelt;
        if (values > INT32_MAX) gsterr(routine, 9999, 1);
        resu_time_record(dynir.time);
        resu_depla(routine, w.vdu.view(), advance);
        resu_real_table("CONTR", w.vdcth.view(), static_cast<int32_t>(values));
    }
    siggrp(w.vdcth.view(), w.tabsp.view(), 1);
}

} // namespace

void soalka(SwellingWork &w, int32_t stk_unit, int32_t stu_unit) { step_results("SOALKA", w, stk_unit, stu_unit); }
void sorgib(SwellingWork &w, int32_t stk_unit, int32_t stu_unit) { step_results("SORGIB", w, stk_unit, stu_unit); }

} // namespace voran
