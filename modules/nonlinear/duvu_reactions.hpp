// The reactions of module DUVU: the boundary-node reaction table of option
// REA (built by the driver, re-read by inirea, filled by reacts after every
// converged increment) and the
// resultants at the non-zero prescribed degrees of freedom (react2).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// The reaction table of the model (the limit-node record of the boundary-
// node search, its sums 0) into vrea, sized to its length.
void reaction_table(FArray<double> &vrea);

// With IREA 2 the table, sums included, is replaced by the one of the re-
// read file (`mreac` word 3): a file of another length stops with 312, a
// short or unreadable one with 400.  Then keeps in duvu_m::vrea0 the node
// forces of the table less the internal forces of the element stresses the
// module starts with (called once the initial state is built).
void inirea(FView<double> vrea);

// Adds to the stiffness sums of the table the forces K du of every listed
// element of an active group (du: the displacement increment by equation;
// prescribed degrees of freedom take their prescribed values); at
// increment nincr sets the residual sums (the node forces of the start plus
// the change of the internal forces of the element stresses, less the
// stiffness sums), then writes the table to the reaction file, or prints
// the summed forces per node when `mreac` word 2 is negative.
void reacts(FView<double> vrea, FView<double> du, int32_t nincr);

// Prints, per degree-of-freedom direction, the resultant of internal minus
// external forces (vchtot: the total external load by degree of freedom) at
// the degrees of freedom with a non-zero prescribed value.
void react2(FView<double> vchtot);

} // namespace voran
