// Element localisation: what an element routine needs of one element,
// gathered from the model arrays: node coordinates, the equation number of
// each degree of freedom (LOCE), their current values and the local frames
// of its nodes.  Empty connectivity slots (node 0) count nowhere.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// LOCE of element e: per non-zero node, the equation numbers of its first nd
// degrees of freedom (nd = jddl(type), or ndln when that is 0).  iprescribed
// is 1 when an entry is negative (a prescribed degree of freedom).  An
// unknown type prefix stops with message 600.
void caloce(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, int32_t e, const FArray<int32_t> &kdlnc,
            const FArray<int32_t> &kneq, FView<int32_t> loce, int32_t &iprescribed, std::string_view type,
            int32_t ndln, int32_t &nnel, int32_t &ndle);

// Element values: global value q for LOCE q > 0, prescribed value -q for
// q < 0, 0 for q = 0.
void dlelem(FView<int32_t> loce, FView<double> global, FView<double> prescribed, FView<double> values, int32_t ndle);

// Coordinates of the element's non-zero nodes, NDIM per node.
void cacore(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, int32_t e, const FArray<double> &vcorg,
            FView<double> coords, int32_t ndim, int32_t &nnel);

// Frames of the element's nodes: their count, positions among the non-zero
// nodes and angles (one per frame in 2D, two in 3D).
void cacrep(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, int32_t e, const FArray<int32_t> &krepn,
            const FArray<double> &vrepv, int32_t nrep, int32_t ndim, int32_t &nrepe, FView<int32_t> positions,
            FView<double> angles);

// Older forms: NDIM from record codl, the node count to record rgdt word 2;
// NDLE from record rgdt word 3.
void cacoreold(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, int32_t e, const FArray<double> &vcorg,
               FView<double> coords);
void dlelemold(FView<int32_t> loce, FView<double> global, FView<double> prescribed, FView<double> values);

// Degree-of-freedom numbers of element ie (the first jddl(type) of each
// present node).
void caloch(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, int32_t ie, const FArray<int32_t> &kdlnc,
            FView<int32_t> kloce, std::string_view type, int32_t &ndle);

} // namespace voran
