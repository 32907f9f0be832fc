// Module DMGE: damage of linear elastic materials in time, with the
// damage-with-diffusion families 61 and 62.  Every node carries the NDIM
// displacements and the integrity phi (1 sound, never increasing, floored at
// 1e-6).  Each time step solves, in turn, the elastic equilibrium with the
// stiffness weighted by the current phi, then one Crank-Nicolson step of
//   C dphi/dt + K phi = f(u, phi),
// f the damage force of the damage law.  Every degree of freedom is an
// equation; prescribed values are imposed by penalty.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Work arrays and options of module DMGE, allocated by its driver and
// released when the module ends.
namespace dmge_m {
inline FArray<double> vcore, vke, vfe, vdle, vint, vpum, vum, vdum, vfm, vfg, vft, vtemps, vknd, vcond, vcont, vcoel,
    vcone, vnoli, vtrav, vkgs, vkgi;
inline FArray<int32_t> kloce, kinte, ktrav, kcond, ksre, keb, kpb;
inline FArray<float> tabsp;

// The module's data: NPAS1 time values, NCOND rows of the condition tables,
// the binary digits of MEXE (2 nodal solution, 3 element results), the
// element values stored per element (cont word 1, 0 none) and the units of
// the final-state files of option STK (0 none).
struct Options {
    int32_t npas1 = 0, ncond = 1, isrc = 0, stk_integrity = 0, stk_displacements = 0;
    FArray<int32_t> mexe = FArray<int32_t>(3);
};
inline Options options;

void release_all();
} // namespace dmge_m

// Reads the time list and the options; in an "EXEC" run computes the steps.
void exdmge(int32_t npas1, int32_t ncond);
// The option lines after the time list (CFT, INH, INU, LIM, SRE, STK),
// until a line that is no option.
void ledmge();

// Adds to f (not cleared) the damage force vectors of every element from the
// state u (displacements and integrity) and the step length dt.
void dmgchr(FView<double> u, FView<double> f, double dt);

} // namespace voran
