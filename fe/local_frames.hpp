// Nodal local frames: rotation matrices from the frame angles, and the turn
// of element matrices, element vectors and global vectors between global
// axes and the frames of their nodes.  R has the local axes as columns:
// global components = R x local components.  A node's frame is built with
// calp(a1, -a2): turned by a1 about Z, then by a2 about the turned y axis.
#pragma once

#include "kernel/array.hpp"
#include "records/model.hpp"

#include <cstdint>

namespace voran {

// R (ndim x ndim, by columns) from the angles alpha and beta (2D: beta not read).
void calp(FView<double> r, double alpha, double beta, int32_t ndim);

// K (m x m, by columns) <- T^T K T, T turning by R the blocks of the frame
// nodes: w dofs per node, ordering 0 component-major, other node-major, d
// the rotation dimension.  A symmetric matrix (record asse word 1 = 0) is
// first completed from its upper triangle.
void charep(FView<double> k, int32_t m, int32_t w, int32_t ordering, int32_t d, int32_t nfr, FView<int32_t> positions,
            FView<double> angles);
// The same for the coupled families (component-major, n dofs per node, R
// embedded in n x n); the matrix is always completed from its upper triangle.
void crcopl(FView<double> k, int32_t m, int32_t n, int32_t d, int32_t nfr, FView<int32_t> positions,
            FView<double> angles);
// An element vector, node by node (w per node): direction 1 global to local,
// 2 local to global.
void tradep(FView<double> v, int32_t w, int32_t d, int32_t direction, int32_t nfr, FView<int32_t> positions,
            FView<double> angles);
// A global degree-of-freedom vector over the NREP (record cond word 4) frame
// nodes: direction 2 local to global, any other global to local; in 3D the
// rotations (values 4 to 6) of the nodes of six or seven degrees of freedom
// too.
void trafor(FView<double> u, const FArray<int32_t> &krepn, const FArray<double> &vrepv, const FArray<int32_t> &kdlnc,
            const Codl &codl_record, int32_t direction);

} // namespace voran
