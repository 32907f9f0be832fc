// The reactions of module DUVU: the boundary-node reaction table of option
// REA (built by the driver, re-read by inirea, filled by plsrea during the
// residual passes and by reacts after every converged increment) and the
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
// short or unreadable one with 400.
void inirea(FView<double> vrea);

// Adds to the stiffness sums of the table the forces K du of every listed
// element of an active group (du: the displacement increment by equation;
// prescribed degrees of freedom take their prescribed values); at
// increment nincr writes the table to the reaction file, or prints the
// summed forces per node when `mreac` word 2 is negative.
void reacts(FView<double> vrea, FView<double> du, int32_t nincr);

// Adds element ie's residual vector vfe (equations kloce, ndle values, the
// residual option icod) to the residual sums of its nodes in the block of
// group g; the forces of the initial stresses (option 50) are not counted.
void plsrea(FView<int32_t> kloce, FView<double> vfe, FView<double> vrea, int32_t ie, int32_t g, int32_t ndle,
            int32_t icod);

// Prints, per degree-of-freedom direction, the resultant of internal minus
// external forces (vchtot: the total external load by degree of freedom) at
// the degrees of freedom with a non-zero prescribed value.
void react2(FView<double> vchtot);

} // namespace voran
