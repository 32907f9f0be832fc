// Bars under the law of module MCCB (young concrete, law 59 of the bar
// families): their stiffness and their axial stresses at the points.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Stiffness of a 2D (07) or 3D (08) bar into the full NDLE x NDLE matrix
// vke; a bar that is not straight stops the run.
void rigmccb07(FView<double> vke, FView<double> vfe, FView<double> vcore, FView<double> vdle, FView<double> vpe,
               FView<double> vpg, FView<double> vpts, int32_t ndle, int32_t nnel, int32_t npi, int32_t imod);
void rigmccb08(FView<double> vke, FView<double> vfe, FView<double> vcore, FView<double> vdle, FView<double> vpe,
               FView<double> vpg, FView<double> vpts, int32_t ndle, int32_t nnel, int32_t npi, int32_t imod);
// The axial stresses of the points (three values) into `stresses`.
void strssmccb07(FView<double> vdle, FView<double> vcore, FView<double> vpg, FView<double> vpe,
                 FView<double> stresses, FView<double> vlong, int32_t nnel, int32_t imod);
void strssmccb08(FView<double> vdle, FView<double> vcore, FView<double> vpg, FView<double> vpe,
                 FView<double> stresses, FView<double> vlong, int32_t nnel, int32_t imod);

} // namespace voran
