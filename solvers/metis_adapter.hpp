// The program's two METIS orderings, over the installed METIS 5.  The
// options array is the program's own (eight integers in METIS 4's layout);
// it is mapped here onto METIS 5's options explicitly.  Arrays use
// numbering flag 1: kp(i) is the vertex placed at position i (METIS's
// permutation), kp1 its inverse.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// The options of the sparse solvers' two orderings: options given, sorted
// heavy-edge matching, edge-based region growing, one-sided node refinement,
// no debug output; for the plain call also components ordered separately, no
// dense-column removal, two separators per step.
inline constexpr int32_t options_nodewnd[8] = {1, 3, 1, 2, 0, 0, 0, 0};
inline constexpr int32_t options_nodend[8] = {1, 3, 1, 2, 0, 2, 0, 2};

// Plain nested dissection of the graph xadj/adjncy (n + 1 pointers, both
// directions of every edge, no self-loop).
void METIS_NodeND(int32_t n, FView<int64_t> xadj, FView<int32_t> adjncy, int32_t numflag, const int32_t *options,
                  FView<int32_t> perm, FView<int32_t> iperm);

// Node-weighted nested dissection: vwgt(v) is the weight of vertex v.
void METIS_NodeWND(int32_t n, FView<int64_t> xadj, FView<int32_t> adjncy, FView<int32_t> vwgt, int32_t numflag,
                   const int32_t *options, FView<int32_t> perm, FView<int32_t> iperm);

} // namespace voran
