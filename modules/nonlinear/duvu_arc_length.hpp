// The arc-length execution of module DUVU (IMET 21 to 100): the constraint
// step it calls every iteration, and the rule that adapts the arc length
// from one sub-increment to the next.
#pragma once

#include "kernel/array.hpp"
#include "records/modules.hpp"

#include <cstdint>

namespace voran {

// The constraint step of one iteration, with the arguments of clamda
// (laws/classical/classical.hpp).
using ArcConstraint = void (*)(FView<double> vui1, FView<double> vrea, FView<double> vuj, FView<double> vpj,
                               FView<double> vpt, FView<double> vfi2, FView<double> vfi1, FView<double> vup,
                               FView<double> vres, double &omega, double &v, double psi2, double dl, int32_t neq,
                               int32_t isw, double &alpha, FView<double> vui, int32_t it, int32_t &ierr);
// The step exparc calls: clamda while this is null; a test puts its own
// here to drive the execution's failure paths.
inline ArcConstraint arc_constraint = nullptr;

// The squared arc length of the next sub-increment after one that ended
// with convergence flag iconv in itsub iterations: a converged one scales
// it by (target/itsub)^2 under IBRID 1 (and IMET above 20), else keeps it;
// one that did not converge halves it.
double next_arc_length(double dl, int32_t iconv, int32_t itsub, int32_t imet, const Arc &control);

} // namespace voran
