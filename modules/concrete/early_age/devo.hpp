// Module DEVO: the transient temperature field of a setting concrete
// structure, C dT/dt + K T = F(t) + S, S the heat that the cement releases
// under the heat-release law of options ISO or QAB (heat_laws.hpp).  One
// temperature per node: degree of freedom n is the temperature of node n.
#pragma once

#include "kernel/array.hpp"
#include "modules/diffusion/transient_steps.hpp"

#include <cstdint>

namespace voran {

// Work arrays of module DEVO, allocated by its driver and released when the
// module ends, so that a data file may hold several DEVO modules.  Node
// arrays (NNT) and degree-of-freedom arrays (NDLT) share their numbering.
namespace devo_m {
inline FArray<int32_t> kloce, kinte, ktrav, kcond, ktexo, kina, ksre, keb, kpb;
// Sparse path: the positions of the diagonal terms (int_sol::camapd).
inline FArray2<int64_t> kimapd;
// vum temperatures; vuni, vunj the iterates; vqm, vqj heat released at the
// start and the end of a step; vfm, vfn, vfg nodal vectors; vft the load
// multipliers (NPAS1 x NCHAR); vpas T0 then the step lengths; vknd, vkmd
// the diagonals of the two matrices; vcond the multipliers of the
// condition sets (NSETCL x NPAS1); vaux to vaux2 the transfer-file work.
inline FArray<double> vcore, vke, vfe, vdle, vint, vum, vuni, vunj, vqm, vqj, vfm, vfn, vfg, vft, vpas, vknd, vkmd,
    vcond, vcont, vcoel, vvite, vcone, vvit, vaux, vteta, vdteta, valph, vdalph, vaux2, pkp, vavalm, vkgs, vkgi;
inline FArray<float> tabsp;
void release_all();
} // namespace devo_m

// The options of the module and, in an "EXEC" run, its time stepping.
// iptx: 1 when option PTX asks for the temperature transfer file.
void extexo(int32_t npas1, int32_t nsetcl, int32_t niter, double tol, double toli, int32_t &iptx);

// What the time stepping takes from the driver and the options.
struct DevoStepping {
    int32_t npas1 = 1, nsetcl = 1, niter = 0;
    double tol = 0.0, toli = 0.0;
    StepPrints prints;
    StepOptions storage; // ISRC and the STK unit
    bool cpu = false, quality = false;
};
// The time stepping of an "EXEC" run, after the options: the initial
// instant, then every step, each instant printed and stored.
void devo_time_stepping(const DevoStepping &d);

} // namespace voran
