// The time steps too short for the nodal pore pressures of the coupled
// elements.  A step of an implicit scheme of weight theta shorter than
//   h^2 / (kappa theta c),
// h the longest edge of an element and c the consolidation coefficient of
// its group, gives nodal pore pressures that swing from node to node:
// with a pressure (head) at every node of a quadratic element, corners
// against mid-sides over the whole mesh and beside the drained boundaries
// (kappa 16 for quadrilaterals and bricks, 14 for triangles, tetrahedra
// and prisms); with the pressure on the corners only, beside the drained
// boundaries (kappa 3.75 for the linear shapes, 6 for the mixed types).
// Below those lengths the nodal field of a step from rest is not
// monotone; they come from trials on Mandel's sample (2D, and extruded
// in 3D, under CSLI and VUDI) and on Terzaghi's column (MPLI, MPNL with
// theta 1 and 2/3), which agree within 1 %: the onset goes with the cell's
// size along the drainage, so a cell whose longest edge lies across it is
// warned of early.  The kappa of each shape sits a few per cent below its
// trials (short_steps.cpp).  With compressible constituents c holds the storage and
// the field stops swinging sooner (from h^2 / (20 c) to h^2 / (31 c)): the
// bound then errs on the safe side.
#pragma once

#include <cstdint>

namespace voran {

struct ShortStepBound {
    double length = 0.0; // the largest h^2 / (kappa theta c); 0 when no element is judged
    int32_t group = 0;   // the group of the element that sets it
    double size = 0.0, coefficient = 0.0, theta = 1.0;
    double kappa = 0.0;
    bool every_node = false; // that element carries a pressure at every node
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
