// Module EQUA, the integral-equation (boundary-element) method coupled to
// the finite-element model: its driver and sub-module loop, the secondary
// unknowns of the connectivity slots, sub-module NOYA (the kernel points and
// their groups) and the joint numbering of the coupled system.
//
// Primal unknowns are the model's nodal degrees of freedom (model::kneq);
// secondary unknowns one set per occupied connectivity slot
// (equa_m::kdeq); kernel-point equations equa_m::kyeq.  Markers: above 0
// free (after the numbering: the equation number), below 0 the index of a
// prescribed value in model::vdimp, 0 no equation.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// The driver: secondary unknowns, their first numbering, the defaults of
// the kernel records, then the sub-module loop.
void blequa();
// The sub-module loop: CHAF, COMT, DDBG, FDBG, NOYA, LINF, DYNF, SSTF (a
// no-op); any other keyword or the end of the file is left for the module
// loop.
void rpequa();
// Defaults of the kernel records: noya words 3, 5, 6, nydl word 3, fchaf.
void daequa();
// The slots of the connectivity that hold a node (kdte) and the pointers of
// their secondary unknowns (kdldc); record chdl.
void exequa(FArray<int32_t> &kdte, FArray<int32_t> &kdldc);
// Debug print of the first n values of an integer array named by 5 characters.
void imptab(std::string_view name, FView<int32_t> a, int64_t n);

// Sub-module NOYA: the kernel points, their groups and forces, then the
// numbering of the coupled system.
void blnoya();

// The joint numbering of primal, secondary and kernel-point unknowns and the
// skyline profile of the unsymmetric coupled matrix (model::kneq,
// equa_m::kdeq, equa_m::kyeq, model::kld, model::knemm, records reso and
// asse); the model and equa_m arrays.
void confeq();

// Sub-module LINF, the static solution (boundary/linf.cpp).
void bllinf();
// Sub-module DYNF, the frequency sweep (boundary/dynf.cpp).
void bldynf();

} // namespace voran
