// Module RARA: transient flow of water in saturated and unsaturated porous
// media.  The unknown is the hydraulic head, one per node; conductivity and
// water capacity follow the unsaturated-flow law of each group.  The
// implicit Euler steps are solved by fixed-point iterations that may switch
// to Newton's method (method N), a step that does not converge being cut into
// halved sub-steps; the run may start from the steady state, reached by
// continuation.  Every degree of freedom is an equation: prescribed heads are
// imposed by penalty.  Each stored instant also gives the water content of
// the nodes and the volume of water in the domain.
#pragma once

#include "kernel/array.hpp"
#include "modules/diffusion/transient_steps.hpp"

#include <cstdint>

namespace voran {

// Work arrays of module RARA, allocated by the driver and released when the
// module ends.
namespace rara_m {
inline FArray<int32_t> kloce, kinte, ktrav, kng, kcond, ksre, keb, kpb;
inline FArray2<int64_t> kimapd;
inline FArray<double> vumk, vum, vdum, vfm, vfn, vfg, vtemps, vft, vcond, vknd, vkgs, vkgi, vdelm, vdela, vcore, vke,
    vfe, vdle, vnoli, vint, vcoel, vvit, vcont, vcone, vvite;
inline FArray<float> tabsp;
void release_all();
} // namespace rara_m

// What the header records and the options choose for one run.
struct RaraRun {
    char met1 = 'P';   // N: fixed point, then Newton; P: fixed point only
    int32_t npas1 = 1; // instants, t0 included
    int32_t ncset = 1; // rows of the condition-set tables
    int32_t niter = 0; // iteration limit of an attempt
    double tol = 0.0;  // on the largest head increment
    int32_t nitpf = 6; // fixed-point iterations before Newton
    bool qua = false;  // quality report of the sparse solves
    bool sui = false;  // seepage surfaces
    StepOptions steps; // IPERM, ISRC and the STK file
    StepPrints prints;
};

StepTables rara_step_tables(const RaraRun &run);

void blnsat();
// Reads the time table and the options and, in an "EXEC" run, computes.
void exnsat(RaraRun &run);
// The computation of an "EXEC" run (rara_steps.cpp).
void rara_time_loop(RaraRun &run);

// kng(n): the group of the first element of type DB or DT holding node n
// (0 when none).
void kirkng(FView<int32_t> kng);
// The water content of every node of a DB or DT group into theta(n) (0 for
// the others) from the heads u; returns the volume of water held by the DB
// and DT elements.
double teneau(FView<int32_t> kng, FView<double> u, FView<double> theta);

} // namespace voran
