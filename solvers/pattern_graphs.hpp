// Graphs of the sparse solvers built from the mesh: node adjacency, the
// equation pattern, node weights and the graph of the active nodes, and the
// expansion of a node order into an equation order.
#pragma once

#include "kernel/array.hpp"
#include "records/model.hpp"

#include <cstdint>
#include <string>

namespace voran {

// Node weights (free equations of each node), the active nodes in
// increasing order and the inverse of that list; NNA out.
void calc_weight(int32_t nnt, int32_t &nna, FView<int32_t> kdlnc, FView<int32_t> kneq, FView<int32_t> w,
                 FView<int32_t> list, FView<int32_t> inv);

// Node adjacency kpcn/kcn, then the equation pattern in colptr/rowind
// (symmetric: both triangles without the diagonal; non-symmetric: with it).
void assicn(int32_t neq, int32_t nnt, FView<int32_t> kpni, FView<int32_t> kni, FView<int64_t> colptr,
            FView<int32_t> rowind, FView<int64_t> kpcn, FView<int32_t> kcn, FView<int32_t> kpnte,
            FView<int32_t> knte, FView<int32_t> kdlnc, FView<int32_t> kneq, const Asse &asse);

// Node adjacency, then the graph of the active nodes in their compressed
// numbering (colptr: NNA + 1 pointers) with the weights compressed alike.
void assicn_w(int32_t neq, int32_t nnt, int32_t nna, FView<int32_t> kpni, FView<int32_t> kni,
              FView<int64_t> colptr, FView<int32_t> rowind, FView<int64_t> kpcn, FView<int32_t> kcn,
              FView<int32_t> kpnte, FView<int32_t> knte, FView<int32_t> kdlnc, FView<int32_t> kneq,
              FView<int32_t> w, FView<int32_t> list, FView<int32_t> inv);

// kp(1..NNA) an order of the active nodes on entry; the matching order of
// the equations in kp(1..NEQ) and its inverse in kp1 on return.
void ucp_perm(int32_t neq, int32_t nna, FView<int32_t> kp, FView<int32_t> kp1, FView<int32_t> kdlnc,
              FView<int32_t> kneq, FView<int32_t> list);

// The elimination tree and column counts of the equations in the order kp,
// in mk_etree's format (PE(e) = minus e's parent, 0 for
// a root; NV(e) = the length of e's column of the factor, diagonal
// included), for the pattern aspicn builds from the node adjacency
// kpcn/kcn.  Equations listed by one node alone and consecutive in the
// order share one structure: each such run is one vertex of the graph
// eliminated (tree_counts), then expanded into its chain of equations.
void node_etree(int32_t neq, int32_t nnt, FView<int64_t> kpcn, FView<int32_t> kcn, FView<int32_t> kdlnc,
                FView<int32_t> kneq, FView<int32_t> kp, FView<int64_t> pe, FView<int32_t> nv);

// The column lengths aspicn gives with the diagonal (count(c): the
// entries r of c's column with position(r) >= position(c)), without writing
// the pattern: each node's neighbour positions are gathered once for all
// the equations it holds.
void column_lengths(int32_t n, int32_t nn, FView<int64_t> kpcn, FView<int32_t> kcn, FView<int32_t> kdlnc,
                    FView<int32_t> kneq, FView<int32_t> position, FView<int32_t> count);

// One line written in free format: a blank, the text, then each integer
// right-adjusted in 12 characters.
std::string free_format_line(const std::string &text, std::initializer_list<int64_t> values);

} // namespace voran
