// Module VEVU: linear static analysis solved by a preconditioned conjugate
// gradient on the row-compressed storage of the global matrix, with the
// post-processing of module LINE.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Work arrays of module VEVU: the driver allocates them (a first set for
// assembly and solution, a second for the post-processing) and releases
// them when the module ends.
namespace vevu_m {
inline FArray<double> vfg, vcore, vke, vfe, vdle, vflim, vint, vkgd, vx0, v1, v2, v3, v4, vkgs, vud, vus, vtrav,
    vcont, vcoel, vcone, vreac, vvit, vvite, vefc, vrea2;
inline FArray<int32_t> kinte, kloce, ktrav, kni, kpni, tabsp, kmli;
// Release of every array of the module.
void release_all();
} // namespace vevu_m

// Driver of module VEVU (keyword VEVU, reached through blvevu).
void blligc();
// Assembly, preconditioner and one conjugate-gradient solution per load case
// onto the solutions scratch file (EXEC run only).  Returns false when a
// case ended at its iteration cap (its last iterate kept); a model found
// singular stops the run (status 100).
bool exligc(double &omega, double &dfact);

} // namespace voran
