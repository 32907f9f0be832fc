// Connectivity tables of an element group on the listing (rows only; the
// group reader writes the heading).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Line elements of group g, three to a line.
void numl23(int32_t g, const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const FArray<int32_t> &kpgre);

// The nel listed 2D elements, two to a line; elements of a node count other
// than 3, 4, 6, 8 or 9 are left out and do not take a place on a line.
void numv2d(int32_t nel, const FArray<int32_t> &list, const FArray<int32_t> &knte, const FArray<int32_t> &kpnte);

// 3D elements of group g, one to a row (a second line after 21 nodes).
void numv3d(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const FArray<int32_t> &kpgre, int32_t nelt,
            int32_t g);

} // namespace voran
