// Module VISC: the response in time of a structure of linear visco-elastic
// materials (the Zener model 51 and the Kelvin chain 52 of the solid
// families 1 and 2) under load cases scaled by their load functions.  The
// elastic stiffness is factorised once; each step solves for the
// displacements, lets the viscous strains of every point evolve over the
// step (exactly for a stress held over the step) and assembles their nodal
// pseudo-forces into the right-hand side of the next step.
//
// State vector of an element (`pinl` reals, NPG points, NCS = 2 NDIM
// components a point, cont(1) = `cont` word 1):
//   1 .. cont(1)                 the initial stresses of the points
//   cont(1) + 1 .. 2 cont(1)     the viscous strains of the points
//   2 cont(1) + 1 ..             four values a point, kept unchanged
//   from kelvin_offset() + 1     with a group of model 52 only: per point
//                                180 reals, the strain tensors of Kelvin
//                                units 1 to 20, nine values each row by row
// The models and their element pass are in families/solids/visco_elastic.hpp.
#pragma once

#include "families/solids/visco_elastic.hpp"
#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

namespace visc_m {
// Work arrays of VISC, allocated by its driver and released when the
// module ends.
inline FArray<int32_t> kloce, kinte1, kinte2, knbre, keb, kpb, ksre, ktrav;
inline FArray<double> vcore, vke, vfe, vdle, vint, vcone, vui, vuj, vut, vtrav, vpt, vpj, vplas, vres, vch, vft,
    vcoel, vcont, vkgd, vnoli, vdim1, vtemps, vtrav0, vkgs;
inline FArray<float> tabsp;

void release_all();
} // namespace visc_m

void blvisc();
// Reads the options of VISC after the time steps: ISRC, KSRE, VFT and
// `frep` (INI, STK).
void levisc(int32_t &isrc, FView<int32_t> ksre, FView<double> vft, int32_t npasp1);
// The time stepping (the step table only in a "TEST" run).
void exvisc(int32_t neq, int32_t npasp1);

// The restart file: mode 1 reads records 1 to 7, mode 4 records 0 to 7
// (unit of `frep` word 1); mode 3 writes record 0, mode 2 records 1 to 7
// (unit of `frep` word 2).  stresses: vcoel, or the initial stresses for
// record 0; u: the displacements by equation (written), the load carried
// (read, see exvisc); dofs: NDLT reals of work.
void rpvisc(FView<double> stresses, FView<double> vplas, FView<double> u, FView<double> vpt, FView<double> vres,
            FView<double> dofs, double &t, int32_t mode);
// The results of step n (KSRE(n) = 1) in the results files; element results
// when isrc > 0.
void sovisc(FView<int32_t> ksre, FView<double> vuj, FView<double> vtrav, FView<double> work, int32_t n, double t,
            int32_t isrc);

} // namespace voran
