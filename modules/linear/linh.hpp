// Module LINH: steady undamped harmonic response (K - omega^2 M) u = f at one
// pulsation, over the skyline storage and the Crout solvers; the solutions
// go through the post-processing of the linear modules (excont).
#pragma once

#include "fe/crout.hpp"
#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Work arrays of module LINH.  The driver allocates them (a first set for
// assembly and solution, a second for the post-processing) and releases them
// when the module ends.
namespace linh_m {
inline FArray<double> vkgs, vkgi, vkgd, vfg, vcore, vke, vfe, vdle, vint, vflim, vtrav, vcoel, vcone, vcont, vreac,
    vrea2, vvit, vvite, vefc;
inline FArray<int32_t> keb, kpb, kloce, kinte, ktrav, tabsp;
// Release of every array of the module.
void release_all();
// First set up to tabsp (numbering in force); vkgs and vkgi come after the
// storage plan.
void allocate_first_phase();
// vkgs for the storage plan in force (record matrix): the profile in memory,
// two blocks otherwise; vkgi one term.
void allocate_matrix();
// The arrays of the post-processing (the assembly arrays released).
void allocate_second_phase(bool diffusion);
} // namespace linh_m

void bllinh();
void exlinh();

} // namespace voran
