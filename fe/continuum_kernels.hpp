// Stiffness matrices and internal-force vectors of continuum elements from
// the element's integration data: the axisymmetric stiffness (2 pi r), the
// one-Jacobian stiffness of the CRM correction, the selectively integrated
// four-node quadrilateral, and minus the internal forces int B^T sigma.
//
// Element matrices are full NDLE x NDLE by columns in component-major order
// (direction 1 of nodes 1..INEL, then direction 2, ...); element vectors are
// node by node.  Integration data: weights, shape functions (INEL a point),
// reference derivatives (NDIM a node, node by node, point by point).
#pragma once

#include "kernel/array.hpp"
#include "records/model.hpp"

#include <cstdint>

namespace voran {

// Axisymmetric stiffness (r, z).  egrad: 25 values a point at the given
// stride, the 5 x 5 gradient elasticity of (du_r/dr, du_r/dz, du_z/dr,
// du_z/dz, u_r/r) in blocks (1,1), (1,2), (2,1), (2,2), row 5, column 5,
// (5,5).  asse_rec.nsym 0 fills the upper triangle only.  Nodes at r <=
// 1e-10 (4-byte) lose their radial row and column.  kloce is made
// component-major unless icod is 24.  vdd and the flag are not read.
void rigaxi(FView<double> vke, FView<double> vcore, FView<int32_t> kloce, FView<double> w, FView<double> vn,
            FView<double> vdn, FView<double> vdd, FView<double> egrad, int32_t flag, int32_t ndle, int32_t stride,
            int32_t inel, int32_t npg, const Asse &asse_rec, int32_t icod);
// Stiffness with one Jacobian (that of the first point) and one elasticity
// for the element, from the pair table of derivative products vdd; every
// diagonal block (I, I), I > 1, is then a copy of block (1, 1).  Reads
// record asse word 1.
void rigis2(FView<double> vke, FView<double> vcore, FView<double> unused, FView<double> vdn, FView<double> vdd,
            FView<double> eblocks, int32_t inel, int32_t ndle, int32_t ndim);
// Four-node quadrilateral: normal part at every point (rigiso), shear part
// once at the centre with the shear modulus averaged over points 1..4.
// Changes the elasticity (shear entries); sets ndle to 8.
void rgmbq4(FView<double> vke, FView<double> vcore, FView<int32_t> kloce, FView<double> w, FView<double> vdn,
            FView<double> vdd, FView<double> egrad, int32_t idist, int32_t inel, int32_t &ndle, int32_t npg,
            int32_t stride, int32_t icod);
// Minus the internal forces: vfe(node a, direction i) -= int sum_k S(k, i)
// dN_a/dx_k.  Stresses at the points at the given stride, or (stride 0) at
// the nodes, ncomp a node, interpolated with the shape functions.  Stress
// order xx, yy, xy[, zz] in 2D, xx, yy, zz, xy, yz, xz in 3D.
void sigiso(FView<double> vfe, FView<double> vcore, FView<double> w, FView<double> vn, FView<double> vdn,
            FView<double> sig, int32_t ndle, int32_t ndim, int32_t stride, int32_t ncomp, int32_t inel, int32_t npg);
// Axisymmetric form (rr, zz, rz, tt): factor 2 pi r and the hoop force.
void sigaxi(FView<double> vfe, FView<double> vcore, FView<double> w, FView<double> vn, FView<double> vdn,
            FView<double> sig, int32_t ndle, int32_t ndim, int32_t stride, int32_t ncomp, int32_t inel, int32_t npg);

} // namespace voran
