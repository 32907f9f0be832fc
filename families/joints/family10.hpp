// Special elements of family 10 (prefix SP): the element matrix is given by
// the user, in the group's real properties or in the first record of a
// binary file, instead of being computed.  Type name "SP", the number b of
// degrees of freedom per node, then the kind: R stiffness, M mass, A
// damping, T diffusion, D the lift-off elements SP2D/SP3D of module DECO.
// The matrix of an element of n nodes has the order m = n b and is kept as
// its upper triangle packed by columns, W = m (m + 1) / 2 terms.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// The matrix of the kind for the combined matrix a K + b C (a, b from record
// comat): R a x the matrix, M b x the matrix, T a x the matrix while record
// spg is 1; zeros otherwise (kinds A and D too).  Packed by columns, or full
// when record asse word 1 is 1.
void rgm10(FView<int32_t> kprop, FView<double> vprop, FView<double> vke, int32_t nnel, std::string_view type);

// The diffusion matrix of a T element, unscaled; another kind stops the run
// naming the type and the option code icod.
void rgm10x(FView<int32_t> kprop, FView<double> vprop, FView<double> vke, int32_t nnel, std::string_view type,
            int32_t icod = 244);

} // namespace voran
