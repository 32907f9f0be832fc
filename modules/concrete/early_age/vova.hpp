// Module VOVA: the stresses of hardening concrete, its stiffness and imposed
// strains following the hydration degree and the temperature of an earlier
// thermal computation.  The driver reads the header records, chooses the
// solver, allocates the work arrays of vova_m and hands over to exmexo,
// whose first act is the option reader lemexo.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Work arrays of module VOVA, allocated by its driver and released when the
// module ends (a data file may hold several VOVA modules).
namespace vova_m {
inline FArray<int32_t> kloce, kinte, kcl1, ktrav, keb, kpb, kdlnc1, ktrv1, kiter, ksre, kpas, kpoin;
inline FArray<double> vcore, vke, vfe, vdle, vint, vfg, vfm, vflim, vdim1, vdim2, vdimj, vum, vdu, vteta, vdteta,
    valph, vdalph, valpg, vnoli, vdcth, vkgd, vcoel, vcone, vuj, vpj, vres, vplas, vconv, vycg, vtim, vauxv,
    vauxv2, vtrav, vkgs;
// vft(J, I) NPAS1 x NCHAR, vct(J, I) NPAS1 x NCOND, vnm(J, 1..3) NPAS1 x 3.
inline FArray2<double> vft, vct, vnm;
inline FArray<float> tabsp;
void release_all();
} // namespace vova_m

// What the option reader hands to the execution.
struct VovaOptions {
    int32_t ini = 0, tim = 0, txo = 0, ptx = 0; // flags of INI, TIM, TXO, PTX
    int32_t mode = 0;                           // iteration mode 0, 1 or 2
    int32_t thermal_unit = 0;                   // unit of the file of TXO or PTX, left open
    int32_t restart_unit = 0;                   // unit of the file of INI (closed again)
    int32_t stk_unit = 0, stu_unit = 0;
    int32_t iept = 1;
    double xc = 0.0, yc = 0.0;
    int32_t icod1 = 1;
};

// The option lines of the module, up to the first line that is not one
// (left for the module loop); checks them together and chooses the
// iteration mode.
void lemexo(int32_t npas1, VovaOptions &o);

// The execution of the module over NPAS1 instants.
void exmexo(int32_t npas1);
// Its computation once the options are read (EXEC runs): the initial state,
// the time steps and the module end.  A step that does not converge in
// NITER iterations stops with message 200.
void exmexo_steps(int32_t npas1, const VovaOptions &o);
// The results of the instant of step bfgs word 2: displacements by degree
// of freedom into vdu, the restart and displacement files after the last
// step (units of STK and STU, 0 for none), the result sets and the record
// of the sequential results file.
void somexo(int32_t stk_unit, int32_t stu_unit);

} // namespace voran
