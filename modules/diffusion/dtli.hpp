// Module DTLI: linear transient diffusion C du/dt + K u = F(t) by direct
// integration over a table of time points, every degree of freedom an
// equation and the prescribed values imposed by penalty.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Work arrays of module DTLI (roles: modules/diffusion/transient_steps.hpp and the
// scheme in dtli.cpp).  The driver allocates them and releases them when
// the module ends, so that a data file may hold several DTLI modules.
namespace dtli_m {
inline FArray<int32_t> kloce, kinte, ktrav, kcond, ksre, keb, kpb;
inline FArray<double> vcore, vke, vfe, vdle, vint, vum, vfm, vfg, vft, vtemp, vknd, vkmd, vcond, vcont, vcone,
    vvite, vcoel, vvit, vkgs, vkgi;
inline FArray<float> tabsp;
// The arrays sized from the model, NPAS1 and NCSET (all but the skyline
// buffer); the skyline buffer once the storage is planned.
void allocate_arrays(int32_t npas1, int32_t ncset);
void allocate_matrix();
void release_all();
} // namespace dtli_m

void bldtli();
// Reads the step table and the option blocks and, in an "EXEC" run, marches
// through the time points.
void exdtli(int32_t npas1, int32_t ncset);

} // namespace voran
