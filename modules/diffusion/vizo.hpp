// Module VIZO: leaching of a saturated porous medium.  One unknown per node
// (the concentration) is carried through the time points by implicit Euler
// sub-steps of adaptive length, each solved by fixed-point (option 2100) or
// Newton (option 2110) iterations on the increment,
//   A du = F(t) + R(u_i),   u_i+1 = u_i + du,
// R the residual of the element options 2111, A one non-symmetric skyline
// matrix (in memory, or in blocks when no relation element is present).
// Relation elements of family 99 ("RM") tie pairs of nodes: their rows
// replace the balance of one node of the pair, which is added to the row of
// the other (the row map kperm).  Every degree of freedom is an equation;
// prescribed values are held by penalty.
#pragma once

#include "kernel/array.hpp"
#include "modules/diffusion/transient_steps.hpp"

#include <cstdint>

namespace voran {

// Work arrays of module VIZO, allocated by its driver and released when it
// ends, so that a data file may hold several VIZO modules.
namespace vizo_m {
inline FArray<int32_t> kloce, kinte, ktrav, kcond, ksre, kflu, keb, kpb, kperm;
inline FArray<double> vcore, vke, vfe, vdle, vint, vum, vdum, vdelm, vdela, vnoli, velem, vumk, vfm, vfn, vfg, vft,
    vtemps, vknd, vcond, vcont, vcone, vvite, vcoel, vvit, vkgs, vkgi;
inline FArray<float> tabsp;
void release_all();
} // namespace vizo_m

// Sub-step halvings after which a sub-step that does not converge stops
// the run, and the smallest sub-step, relative to the step length.
inline constexpr int32_t kVizoMaxHalvings = 30;
inline constexpr double kVizoSmallestSubStep = 1e-12;

// What the header records and the option blocks choose for one run.
struct VizoRun {
    char method = 'P';      // P fixed point, N Newton, M fixed point then Newton
    int32_t npas1 = 1;      // time points, the initial one included
    int32_t ncset = 1;      // rows of the condition-set tables
    int32_t nflu = 0;       // exchange functions of option ENL
    int32_t niter = 1;      // iterations of an attempt (numbered from 0)
    double tol = 0.0;       // on the largest increment of an iteration
    double dco = 0.0;       // target relative change over a sub-step
    int32_t nnel = 0;       // node slots of an element (elem word 3)
    int32_t stride = 0;     // values of an element block of vdela (NDIM x NNEL)
    bool enl = false;       // exchange functions given
    bool relations = false; // relation elements of family 99 present
    // The sub-step length the time loop starts with: 1000, or the one that
    // the storage file of INI 3 hands on from the run that wrote it.
    double substep = 1000.0;
    StepOptions steps;      // IPERM, ISRC and the STK file
    StepPrints prints;
};

StepTables vizo_step_tables(const VizoRun &run);

void bllixi();
// Checks the relation elements, reads the step table and the option blocks
// and, in an "EXEC" run, prepares the march and runs it.
void exlixi(VizoRun &run);
// The set-up of an "EXEC" run and the time loop (vizo_steps.cpp).  The
// storage file of STK holds the state of the last time point (the record
// INI 3 of the diffusion modules reads), then the sub-step length the run
// ended with, so that a VIZO run started from the file goes on as the run
// that wrote it would.
void vizo_time_loop(VizoRun &run);

} // namespace voran
