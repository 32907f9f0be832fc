// The time steps too short for the nodal pore pressures of the coupled
// elements.  A step of an implicit scheme of weight theta shorter than
//   h^2 / (kappa theta c),
// h the longest edge of an element and c the consolidation coefficient of
// its group, gives nodal pore pressures that swing from node to node:
// with a pressure (head) at every node of a quadratic element, corners
// against mid-sides over the whole mesh and beside the drained boundaries
// (kappa 16); with the pressure on the corners only (the linear and the
// mixed types), beside the drained boundaries (kappa 6).  Below those
// lengths the nodal field of a step from rest is not monotone; they come
// from trials on Mandel's specimen (CBQ8 meshes of 4 x 4 and 8 x 8, CBT6,
// Poisson ratios 0 to 0.45) and on Terzaghi's column (CBQ8, CTH20; OBQ8 and
// OBQ84 under MPLI and MPNL with theta 1 and 2/3), and agree there within
// a few per cent.  With compressible constituents c holds the storage and
// the field stops swinging sooner (from h^2 / (20 c) to h^2 / (31 c)): the
// bound then errs on the safe side.
#pragma once

#include <cstdint>

namespace voran {

struct ShortStepBound {
    double length = 0.0; // the largest h^2 / (kappa theta c); 0 when no element is judged
    int32_t group = 0;   // the group of the element that sets it
    double size = 0.0, coefficient = 0.0, theta = 1.0;
    int32_t kappa = 0;
};

// The bound over the elements of families 41, 42 (consolidation), 45 and
// 46 (thermo-poro-mechanics) of the active groups, under weight theta.
// The multiphase family 47 is not judged.  One pass over the elements.
ShortStepBound short_step_bound(double theta);

// What the warning offers besides a longer step or a finer mesh: CSLI's
// undrained start INC, nothing more (VUDI), a first step of length 0 and
// the mixed types (MPLI, MPNL).
enum class ShortStepRemedy { undrained_start, refine, zero_first_step };

// When 0 < dt < b.length: the warning of step `step` of length dt on the
// listing and the screen, naming the bound, h, c, theta and the group, and
// the remedies.
void warn_short_step(const ShortStepBound &b, int32_t step, double dt, ShortStepRemedy remedy);

} // namespace voran
