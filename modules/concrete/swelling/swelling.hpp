// Modules ALKA and RGIB (swelling reactions of concrete): their work arrays,
// the drivers' entry to the time stepping, the option readers, the time
// stepping and the results of a time value.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// The work arrays of one swelling module, sized by its driver; tpote, tglob,
// tglobs and kpoin1 serve RGIB only.
struct SwellingWork {
    FArray<int32_t> kloce, kinte, kcl1, ktrav, keb, kpb, kdlnc1, ktrv1, kiter, ksre, kpas1, kpoin, kpoin1, kpoin2;
    FArray<double> vcore, vke, vfe, vdle, vint, vfg, vfm, vflim, vdim1, vdim2, vdimj, vum, vdu, vteta, vdteta, valph,
        vdalph, tpote, tglob, tglobs, valpg, vnoli, vdcth, vkgd, vcoel, vcone, vft, vct, vuj, vpj, vres, vplas, vconv,
        vycg, vtim, vauxv, vhum, vavan, dvhum, vkgs;
    FArray<float> tabsp;
    void release();
};

namespace alka_m {
inline SwellingWork work;
}
namespace rgib_m {
inline SwellingWork work;
}

// What the option reader hands to the time stepping.
struct SwellingOptions {
    int32_t ini = 0, tim = 0, iteration = 0, tmq = 0, hdq = 0, source = 0, icoul = 0;
    int32_t tmq_unit = 0, hdq_unit = 0, ini_unit = 0, stk_unit = 0, stu_unit = 0;
    int32_t iept = 0, icod1 = 1;
    double xc = 0.0, yc = 0.0;
};

// Second temperature source of RGIB: words 1..10 the units, 11..20 NPASTX.
struct Caltex {
    FArray<int32_t> words = FArray<int32_t>(20);
};
inline Caltex caltex;

// The option readers of ALKA and RGIB (RGIB: with TXO and PTX).
void lealka(SwellingWork &w, int32_t npas1, SwellingOptions &o);
void lergib(SwellingWork &w, int32_t npas1, SwellingOptions &o);
// The execution routines: the options, then (EXEC runs) the time stepping.
void exalka(int32_t npas1);
void exrgib(int32_t npas1);

// The computation of an EXEC run once the options are read (rgib: module
// RGIB): the initial state, the NPAS1 - 1 steps and the module end.  The
// STK and STU units of `o` are closed and cleared at the end.  A step that
// does not converge in NITER iterations stops with message 200.
void swelling_time_stepping(bool rgib, SwellingWork &w, int32_t npas1, SwellingOptions &o);

// The results of the time value of step bfgs word 2 (0 the initial state):
// the displacements by degree of freedom into w.vdu, the final-state files
// after the last step (units 0: none), the result sets and the sequential
// record.  ALKA and RGIB write alike.
void soalka(SwellingWork &w, int32_t stk_unit, int32_t stu_unit);
void sorgib(SwellingWork &w, int32_t stk_unit, int32_t stu_unit);

} // namespace voran
