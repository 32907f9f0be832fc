// Module LINC: steady response to a harmonic load of angular frequency OMG
// with damping, from one complex solution
//   Z U = P,  Z = K - OMG^2 M + i OMG C,  C = AMK K + AMM M + Ce,
// P = P1 + i P2 (load cases 1 and 2), U = U1 + i U2 on the prescribed degrees
// of freedom (condition sets 1 and 2).  The real and the imaginary parts of
// U are printed and stored as two result sets.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Work arrays of module LINC, allocated by the driver for the time of one
// module.  Complex vectors hold entry k in words 2k - 1 and 2k.
namespace linc_m {
inline FArray<double> vplas, vnoli, vcore, vke, vint, vd1, vd2, vfe, vdle, vcont, vcone, vcoel, vtrav1, vtrav2, vb1,
    vb2;
inline FArray<int32_t> kloce, kinte, knbre, knum, keb, kpb;
inline FArray<float> tabsp;
// Prescribed degrees of freedom of the numbering: the count of both
// condition sets (model::vdimp holds 2 NCLT values).
inline int32_t nclt = 0;
void release_all();
// Every array but the block areas, for the numbering in force.
void allocate_work();
// vb1 (one complex block, two with several) and vb2 (one real block, two
// with several: the assembly fills two blocks at a time).
void allocate_block_areas();
// The driver's steps around exlinc: the work storage and files for the
// numbering in force, then the block files closed and the storage released.
// Between them vtrav1 holds the complex solution in equation order.
void begin();
void end();
} // namespace linc_m

void exlinc();

// Stores one part of the response (1 real, 2 imaginary): the degree-of-freedom
// vector, the sequential results file and the group results.
void solinc(FView<double> solution, FView<double> prescribed, int32_t part);

} // namespace voran
