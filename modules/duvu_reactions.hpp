// The reactions of module DUVU: the boundary-node reaction table of option
// REA (inirea at the start, reacts after every converged increment) and the
// resultants at the non-zero prescribed degrees of freedom (react2).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Fills the reaction table vrea (its length in word 1, from the boundary-
// node search, which also fills the node-to-element table kni, kpni); with
// IREA 2 the table, sums included, is replaced by the one of the re-read
// file (`mreac` word 3).
void inirea(FView<double> vrea, FView<int32_t> kni, FView<int32_t> kpni);

// Adds to the stiffness sums of the table the forces K du of every listed
// element of an active group (du: the displacement increment by equation);
// at increment nincr writes the table to the reaction file or prints the
// summed forces per node.
void reacts(FView<double> vrea, FView<double> du, int32_t nincr);

// Prints, per degree-of-freedom direction, the resultant of internal minus
// external forces (vchtot: the total external load by degree of freedom) at
// the degrees of freedom with a non-zero prescribed value.
void react2(FView<double> vchtot);

} // namespace voran
