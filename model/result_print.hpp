// Result tables shared by the element families' printers and two analysis
// modules: nodal stresses, nodal vectors, bar forces, numbered values and the
// extremes over time.  All write to the listing.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// 2D nodal stresses with principal values (xx, yy, xy, zz per node block).
void implin(FView<double> vsnod, FView<int32_t> flags, FView<int32_t> kprop, int32_t nstride);

// The same with the plastic indicator of each node: 1 when a node slot of an
// element of group g has a non-zero value at position 2 cont(1) + slot of the
// element's slice of the long element vector (nval values per element,
// paged as records lvec and fvec say; vlong is the page buffer).
void implas(FView<double> vsnod, FView<double> vlong, int32_t nval, FView<int32_t> flags,
            const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const FArray<int32_t> &kpgre,
            FView<int32_t> kprop, FView<int32_t> kplas, int32_t g, int32_t nstride);

// 3D nodal stresses (six components per node block).
void impli2(FView<double> vsnod, FView<int32_t> flags, int32_t nstride);

// NDIM components of each flagged node from position ioff + 1 of its block.
void impgrv(FView<double> v, FView<int32_t> flags, int32_t nstride, int32_t ioff);

// Normal forces of the selected bars of group g (code 7 or 8: the bar
// families; 17 or 18: the bars with friction of family 435, 2D or 3D).
void impbar(FView<double> vsig, const FArray<int32_t> &kpgre, const FArray<int32_t> &kimrc, int32_t g,
            int32_t code);

// The pairs (i, v(i)), three to a line, under the heading of `key`.
void imptvr(int32_t n, FView<double> v, std::string_view key);

// Extremes over time of the displacements and the element nodal stresses of
// the watched groups: 54 entries per group, (element, node) in kext and
// (time, value) in vext, two words each.
void actmax(bool displacements, bool stresses, int32_t ngroups, FView<int32_t> groups, FView<double> u,
            FView<double> vsig, double time, const FArray<std::string> &ktype, const FArray<int32_t> &kpgre,
            const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const FArray<int32_t> &kdlnc,
            FView<int32_t> kext, FView<double> vext, int32_t &ndof, int32_t &nsig);

void impmax(bool displacements, bool stresses, int32_t ngroups, FView<int32_t> groups, FView<int32_t> kext,
            FView<double> vext, int32_t ndof, int32_t nsig);

} // namespace voran
