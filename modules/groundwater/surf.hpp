// Module SURF: steady two-dimensional seepage with a free surface and an
// optional seepage face, and the pore pressures, gradients, velocities and
// boundary flows that follow from the heads.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Iteration counter and limit.
struct Surfi {
    int32_t iter = 0;  // word 1: the current iteration (NITER + 1 when none converged)
    int32_t niter = 0; // word 2: NITER, the largest number of iterations
};
inline Surfi surfi;

// Tolerance, unit weight of the fluid and relaxation factor.
struct Surfr {
    double tol = 0.0;   // word 1: TOL
    double poids = 0.0; // word 2: POIDS
    double alpha = 0.5; // word 3: ALPHA
};
inline Surfr surfr;

namespace surf_m {
inline FArray<double> vfg, hold, vf, vcore, vke, vfe, vdle, vflim, vint, vtrav, vcone, vcoel, vvite, vvit, vkgd, vkgs,
    vkgi, vcont, vreac;
inline FArray<int32_t> kinte, kloce, ktrav, keb, kpb;
// Buffer of the results-file writers.
inline FArray<float> tabsp;
void release_all();
} // namespace surf_m

void blsurf();
// Reads the option lines and, in an "EXEC" run, iterates the heads to the
// free surface, then stores and prints heads and pressures.  stk_unit: the
// unit of the STK file (0 without one).
void exsurf(int32_t &stk_unit);
// Element results, reactions and their output, from the converged heads.
void excon1(int32_t stk_unit);
// Heads to pore pressures POIDS (h - z), in place (free values vfg(1..NEQ),
// prescribed values vfg(NEQ + k)); negative pressures become 0.
void expres(FView<double> vfg);
// Writer of one result: mode 1 heads, 2 pressures (nodal), 3 gradients, 4
// velocities (element values); other modes write nothing.
void sosurf(FView<double> free_values, FView<double> prescribed, FView<double> element_values, int32_t mode,
            int32_t stk_unit);

} // namespace voran
