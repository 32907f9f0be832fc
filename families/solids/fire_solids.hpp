// The 2D and 3D solids of families 1 and 2 under the concrete-in-fire law
// of module BFEU (laws/concrete/fire_concrete.hpp): the tangent stiffness and
// internal forces of an element (option code 221, through rig12x) and its
// stresses and strains at the nodes (code 772).
//
// Element matrices and vectors are node by node (NDIM per node), the matrix
// full IDLE x IDLE by columns.  Nodal values vdle: the IDLE displacements,
// then IDLE values in which each node's temperature stands in its slot NDIM.
// Result vectors, by point: 2D 8 values, the stresses xx, yy, xy, zz (rr,
// zz, rz, thetatheta in axisymmetry), then the strains xx, yy, half the
// engineering shear and the hoop strain (0 in plane strain); 3D 12 values,
// the stresses xx, yy, zz, xy, yz, xz, then the strains in the same order
// with the shears halved.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// Tangent stiffness vke and internal forces vfe of one element from the
// weights w, shape functions vn (NNO per point) and reference derivatives
// vdn (NDIM x NNO per point) of its NPI points, for law code `law`: plane
// strain (unit thickness), axisymmetry (per full turn), 3D.
void rigbfeu2p(FView<double> vke, FView<double> vfe, FView<double> vprop, FView<double> vcore, FView<double> vdle,
               FView<double> w, FView<double> vn, FView<double> vdn, int32_t nno, int32_t idle, int32_t npi,
               int32_t law);
void rigbfeu2a(FView<double> vke, FView<double> vfe, FView<double> vprop, FView<double> vcore, FView<double> vdle,
               FView<double> w, FView<double> vn, FView<double> vdn, int32_t nno, int32_t idle, int32_t npi,
               int32_t law);
void rigbfeu3d(FView<double> vke, FView<double> vfe, FView<double> vprop, FView<double> vcore, FView<double> vdle,
               FView<double> w, FView<double> vn, FView<double> vdn, int32_t nno, int32_t idle, int32_t npi,
               int32_t law);

// Stresses and strains into vcone: at the nodes, or extrapolated from the
// 2 x 2 Gauss points of a "Q8" (letters 3 and 4 of the type) and the
// 2 x 2 x 2 of an "MTH20"; at the centroid alone for an axisymmetric "T3".
// kprop(1) is the law code; vn, vdn are work arrays of one point.
void cont1xp(FView<int32_t> kn, FView<double> vcore, FView<double> vcone, FView<int32_t> kprop, FView<double> vprop,
             FView<double> vdle, FView<double> vn, FView<double> vdn, int32_t nno, std::string_view type);
void cont1xa(FView<int32_t> kn, FView<double> vcore, FView<double> vcone, FView<int32_t> kprop, FView<double> vprop,
             FView<double> vdle, FView<double> vn, FView<double> vdn, int32_t nno, std::string_view type);
void cont2x(FView<int32_t> kn, FView<double> vcore, FView<double> vcone, FView<int32_t> kprop, FView<double> vprop,
            FView<double> vdle, FView<double> vn, FView<double> vdn, int32_t nno, int32_t idle,
            std::string_view type);

} // namespace voran
