// Approximate minimum degree ordering of the symmetric multifrontal solver.
// Its result is the assembly tree in the format of elimination_tree.hpp.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// PE: on entry n + 1 pointers of the equation graph (both triangles, no
// diagonal) in IW(1 .. FPOS - 1); on exit the parent array of the tree.
// NV: on exit the front sizes.  ICNMAX is the usable length of IW.
void amd_perm(FView<int64_t> pe, FView<int32_t> iw, int32_t n, FView<int32_t> nv, int64_t icnmax, int64_t &fpos);

// Removes i from the doubly linked list whose first entry is heads(key).
void rmchain2(int64_t key, FView<int32_t> heads, FView<int32_t> next, FView<int32_t> last, int32_t i);

} // namespace voran
