// Family 25 (prefix SB): plane seepage with a free surface, triangles SBT3
// and SBT6; the unknown is the hydraulic head H, one per node.  Where the
// pressure head p = H - (x VERTIX + y VERTIY) (record verti) is >= 0 the
// soil conducts with the group's saturated tensor, above the free surface
// with the reduced tensor, 1e-4 times it.
//
//   KPROP(1) IMOD (1 no free surface: the saturated tensor everywhere; 2
//   free surface), KPROP(2) INAT (1 plane, 2 axisymmetric, x the radius).
//   VPROP(1..3) KX, KY, KXY; VPROP(4..6) 1e-4 times them.
//
// A tensor is four reals (kxx, kxy, kyx, kyy).  The corner heads of a cut
// element are moved away from zero: 0 becomes +1e-7, 0 < |p| <= 1e-7 becomes
// +-1e-7 by its sign.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// The pressure head at node k (coordinates two per node), and a corner's
// head moved away from zero.
double node_pressure_head(FView<double> vdle, FView<double> vcore, int32_t k);
double away_from_zero(double p);

// The permeability of a 3-node triangle (one tensor, layout 0): model 1 the
// saturated tensor; model 2 the area-weighted mean of the two tensors over
// the parts of the element on either side of the zero of the linear
// interpolation of p (axisymmetric: weighted by 2 pi r, so that the tensor
// times the element's area is the integral of 2 pi r K); other models zero.
void calt25(FView<double> tensor, FView<double> vprop, FView<double> vcore, FView<double> vdle, int32_t inat,
            int32_t imod, int32_t &layout);
// One tensor per node (nodes 1 to min(nnel, 6)): saturated where p >= 0.
void calk25(FView<double> vdle, FView<double> vcore, FView<double> vprop, FView<double> tensor, int32_t nnel);

// Where the free surface crosses a cut 6-node triangle, after renumbering:
// alpha the fraction of edge 1-2 from node 2 to the surface point Z12, beta
// that of edge 1-3 from node 3 to Z13, gama that of the median from node 5
// (mid-side of 2-3) to node 1 to Zm.
struct FreeSurfacePositions {
    double alpha = 0.0, beta = 0.0, gama = 0.0;
};

// Classifies a 6-node triangle against the free surface: corner (1, 2 or
// 3) the corner alone on its side, wet 1 when that corner is dry and the
// other two wet (or the element is not cut), 0 when it is wet and the other
// two dry.  Renumbers vdle, kloce and vcore in place so that the corner is
// node 1, and locates the surface on the two edges and the median from node
// 1 with the quadratic interpolation of p, or, when a section has no single
// zero on it, with the linear interpolation along the straight edges.
// Uncut: corner 1, wet 1, the positions 1 (all wet) or 0 (all dry).
void surf25(FView<double> vdle, FView<double> vcore, FView<int32_t> kloce, FreeSurfacePositions &positions,
            int32_t &corner, int32_t &wet);
// The renumbering of surf25 applied to a nodal array, one value per node
// (one_value 1) or two (0); nothing for corner 1.
void perm25(FView<double> a, int32_t corner, int32_t one_value);
void perm25(FView<int32_t> a, int32_t corner, int32_t one_value);
// The conductivity matrix of a renumbered 6-node triangle with straight
// sides, in closed form: the whole element with the tensor of nodes 2 and
// 3, and the part on node 1's side of the two-segment line Z12 - Zm - Z13
// with the difference that gives it node 1's tensor.  vke receives the 21
// terms of the packed upper triangle.
void krig25(FView<double> vke, FView<double> vcore, const FreeSurfacePositions &positions, FView<double> vprop,
            int32_t wet);

} // namespace voran
