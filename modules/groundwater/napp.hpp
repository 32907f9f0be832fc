// Module NAPP: groundwater flow in a multi-layer aquifer with a water table,
// in plan view.  The unknown at each node is the hydraulic head, which is
// also the elevation of the water table; the transmissivity and the storage
// at a point follow from the layers lying below that head (record `nappe`
// and the aquifer law of the plane diffusion family, material model 5).
// One steady state (fixed point on the transmissivity), or a given or steady
// initial state followed by a two-level scheme with weight 2/3 on the new
// time over a table of steps, each step iterated by fixed point and halved
// when it does not converge.  Every degree of freedom is an equation:
// prescribed heads are imposed by penalty.  Skyline storage only.
#pragma once

#include "kernel/array.hpp"
#include "modules/diffusion/transient_steps.hpp"

#include <cstdint>

namespace voran {

// Work arrays of module NAPP, allocated by the driver and released when the
// module ends.
namespace napp_m {
inline FArray<int32_t> kloce, ktrav, kinte, kcond, ksre, keb, kpb;
inline FArray<double> vgeom, vfg, vcore, vke, vfe, vdle, vint, vum, vumi, vumk, vfm, vfn, vft, vtemps, vknd, vkmd,
    vcond, vcont, vcone, vcoel, vvit, vnoli, vkgs, vkgi;
inline FArray<float> tabsp;
void release_all();
} // namespace napp_m

// What the header records and the options choose for one run.
struct NappRun {
    int32_t npas1 = 1;  // time values, T0 included
    int32_t ncond = 1;  // rows of the condition-set tables
    int32_t niter = 0;  // iteration limit of the fixed point
    double tol = 0.0;   // on the largest head change
    int32_t nc = 1;     // layers
    int32_t stride = 0; // words of an element state record: cont(1) + NC x NNOE
    int32_t itrans = 0; // not 0: steady initial state
    double alpha = 0.0; // relaxation of the steady fixed point
    StepOptions steps;  // ISRC and the STK file (iperm unused)
    StepPrints prints;  // the four MEXE digits
};

StepTables napp_step_tables(const NappRun &run);

// The lengths of the sub-steps of one time step.  A step of length DT ends
// at T; a sub-step that fails is halved (at most five times in a row), and
// after a reduction the step goes on by sub-steps of length P dt / k (k the
// iterations of the last sub-step, P those of the sub-step before it that
// set a length), bounded by the remaining time.  The step is complete when
// the remaining time is within 1e-10 DT or a few roundings of T (the
// remainder of the rounding of the sums t and T is absorbed, t set to T):
// no sub-step has a length of zero.
struct NappStepClock {
    double time = 0.0;     // t, the time reached
    double step_end = 0.0; // T
    double step = 0.0;     // DT
    double dt = 0.0;       // length of the current sub-step
    int32_t p = 0;         // P, carried from step to step
    int32_t halvings = 0;  // h, of the current sub-step

    void begin_step(double length);
    // A new sub-step (h = 0).
    void begin_substep() { halvings = 0; }
    // A failed sub-step halved; false at its sixth failure.
    bool halve();
    // The sub-step converged in k iterations: t advances; true when the
    // step is complete, else dt is the length of the next sub-step.
    bool converged(int32_t k);
};

// The aquifer layers: NC surfaces into the element state records vgeom
// (NELT records of run.stride words) and NC property records per group into
// the group real properties; vfg (NNT) and ktrav (NNT) are scratch.
void lecnap(const NappRun &run, FView<double> vgeom, FView<double> vfg, FView<int32_t> ktrav);

void blnapp();
// Reads the time table and the options and, in an "EXEC" run, computes;
// false when the steady state did not converge.
bool exnapp(NappRun &run);
// The computation of an "EXEC" run (napp_steps.cpp): false when the steady
// state of the initial heads did not converge within NITER iterations (its
// heads are stored as instant 0 and no time step is computed).
bool napp_time_loop(NappRun &run);

} // namespace voran
