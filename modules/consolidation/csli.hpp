// Module CSLI: linear consolidation of a saturated elastic soil in time,
// with the consolidation families 41 and 42.  Every degree of freedom is an
// equation; prescribed values are imposed by penalty; the head unknowns are
// solved scaled by cock word 3 so that the flow terms of the step matrix
// take the magnitude of the stiffness terms.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Work arrays and options of module CSLI, allocated by its driver and
// released when the module ends.
namespace csli_m {
inline FArray<double> vum, vdum, vfm, vfg, vft, vtemps, vcond, vknd, vkgs, vkgi, vcore, vke, vfe, vdle, vint, vcont,
    vcoel, vcone, vnoli, vtrav;
inline FArray<int32_t> kcond, ksre, ktrav, keb, kpb, kloce, kinte;
inline FArray<float> tabsp;

// The module's data: NPAS1 time values, NCOND rows of the condition tables,
// the print digits of MEXE (1 function tables, 2 nodal solution, 3 element
// results), ISRC (element values stored per element, 0 none), the undrained
// start (option INC) and the units of the final-state files (option STK).
struct Options {
    int32_t npas1 = 0, ncond = 1, isrc = 0, inc = 0, stk_heads = 0, stk_displacements = 0;
    FArray<int32_t> mexe = FArray<int32_t>(3);
};
inline Options options;

void release_all();
} // namespace csli_m

void blcsli();
// Echoes the time list (read by the driver) in a "TEST" run, reads the
// options; in an "EXEC" run computes the steps.
void excsli(int32_t npas1, int32_t ncond);
// The time stepping of an "EXEC" run, after the data.
void excsli_steps();

} // namespace voran
