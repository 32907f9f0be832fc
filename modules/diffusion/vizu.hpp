// Module VIZU: non-linear transient diffusion (conductivity, capacity and
// exchange depending on the unknown) by the implicit Euler scheme, each step
// solved by fixed-point (secant, symmetric) or Newton (tangent,
// non-symmetric) iterations on the increment, a step that does not converge
// being halved.  Every degree of freedom is an equation and the prescribed
// values are imposed by penalty; the run may start from the steady state,
// reached by a load ramp.
#pragma once

#include "kernel/array.hpp"
#include "modules/diffusion/transient_steps.hpp"

#include <cstdint>

namespace voran {

// Work arrays of module VIZU.  The driver allocates them and releases them
// when the module ends, so that a data file may hold several VIZU modules.
namespace vizu_m {
inline FArray<int32_t> kloce, kinte, ktrav, kcond, ksre, kflu, kina, keb, kpb, kpoin, kpas;
inline FArray2<int64_t> kimapd;
inline FArray<double> vcore, vke, vfe, vdle, vint, vum, vumk, vdum, vuinc, vfm, vfn, vfg, vft, vtemps, vcond,
    vdelm, vdela, vnoli, velem, vth, vknd, vkgs, vkgi, vcont, vcone, vvite, vcoel, vvit;
// Option TXH: the load vfh of the transfer file, the values read from it
// (vteta, vdteta, valph, vdalph by node), vaux2 (2 NNT) work; kpoin the
// node map, kpas the stored step of each time point.
inline FArray<double> vfh, vteta, vdteta, valph, vdalph, vaux2;
inline FArray<float> tabsp;
void release_all();
} // namespace vizu_m

// What the header records and the option blocks choose for one run.
struct VizuRun {
    char method = 'P';  // N Newton, P fixed point, C convection-diffusion
    int32_t npas1 = 1;  // time points, the initial one included
    int32_t ncset = 1;  // rows of the condition-set tables
    int32_t nflu = 0;   // exchange functions of option ENL
    int32_t niter = 0;  // passes of one attempt (0: one linear solve)
    double tol = 0.0;   // on the largest increment of a pass
    int32_t nnel = 0;   // node slots of an element (elem word 3)
    int32_t nvb = 0;    // values of an element value block
    int32_t nitpf = 6;  // fixed-point passes before Newton (method N)
    int32_t ndiv = 10;  // most successive halvings of one sub-step
    int32_t mthx = 0;   // 1: temperatures of an earlier run fill the value blocks
    bool enl = false;   // exchange functions given
    bool qua = false;   // solution-quality report of the sparse solvers
    int32_t ppm_unit = 0; // mass-loss file (0: none)
    double vum0 = 0.0, rob = 0.0; // reference value and density of the mass loss
    int32_t txh_unit = 0;  // transfer file of option TXH (0: none)
    double xkc0 = 0.0;     // multiplier of its load
    double txh_time = 0.0; // time of the stored step read last
    bool ptx = false, hrl = false; // transfer files to write at the end
    StepOptions steps;  // IPERM, ISRC and the STK file
    StepPrints prints;
};

// The step tables of the run as views of the work arrays.
StepTables vizu_step_tables(const VizuRun &run);

void bldtnl();
// Reads the step table and the option blocks and, in an "EXEC" run, marches
// through the time points.
void exdtnl(VizuRun &run);

// The steps of an "EXEC" run (vizu_steps.cpp), after the option blocks.
void vizu_time_loop(VizuRun &run);

} // namespace voran
