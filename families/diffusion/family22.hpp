// Family 22 (prefix DT), the 3D scalar-diffusion elements with their
// infinite elements (DTI...): the combined element matrix a K + b C (also
// used by the 3D damage-with-diffusion family), the non-symmetric tangent
// and the evaluators that turn a group's law code IMOD into the fields the
// matrices need.
//
// Fields and their per-point count LDK: a conductivity tensor is the full
// 3 x 3 matrix by columns (KX, KXY, KXZ, KXY, KY, KYZ, KXZ, KYZ, KZ), 9
// reals per point or node; a capacity 1 real per point.  LDK 0 means one
// value (or tensor) for all points, 1 one capacity per point, 9 one tensor
// per point.  On entry LDK holds the table size of the tabulated models 3,
// 40 and 44, 0 otherwise; a law code an evaluator does not list leaves the
// field and LDK as they were.
//
// Real properties V(i) = vprop(i), tensor K0 = V1..V6 (KX, KY, KZ, KXY,
// KYZ, KXZ):
//   IMOD                    conductivity                 capacity
//   1, 2, 110, 111, 210,    K0                           V7
//   211 (infinite decay)
//   6                       K0 + dispersion V7 along the V9
//                           velocity, V8 across it
//   7                       identity (the frost scaling  capcal (V1..V5)
//                           gives the conductivity)
//   10                      K0 + V8/V9 in the chevron    V7
//                           plane (axis V10..V15)
//   -3, -4, 3, 4, 40-44     the laws of the model        the laws (-4: V7)
#pragma once

#include "families/diffusion/diffusion_models.hpp"
#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// a K + b C (a, b = comat) into vke (room for 2 ndle^2), full by columns,
// packed when asse word 1 is 0; adds the element's sum of C u to record vizu
// word 2.  Option 624 adds the convection matrix of model 6.
void rgc22(FView<int32_t> kprop, FView<int32_t> kloce, FView<int32_t> nodes, FView<double> vprop, FView<double> vcore,
           FView<double> vke, FView<double> vint, FView<double> vdle, FView<double> va, int32_t nnel, int32_t ndle,
           int32_t npi, std::string_view type, int32_t icod);
// The non-symmetric tangent of options 2140 and 2141 (as rg2141 of family
// 21): K_T about the field va, C_T with the increment vb.
void rg2242(FView<int32_t> kprop, FView<int32_t> kloce, FView<int32_t> nodes, FView<double> vprop,
            FView<double> vcore, FView<double> vke, FView<double> vint, FView<double> vdle, FView<double> va,
            FView<double> vb, int32_t nnel, int32_t ndle, int32_t npi, std::string_view type, int32_t icod);

// The conductivity tensor and the capacity at the npi integration points (s:
// the shape functions, nnel per point), and the tensor at the nodes; va the
// element's auxiliary vector (three velocity components per node for model
// 6).
void calk22(FView<double> tk, FView<int32_t> nodes, FView<double> vprop, FView<double> vcore, FView<double> s,
            FView<double> vdle, FView<double> va, int32_t imod, int32_t &ldk, int32_t unused, int32_t nnel,
            int32_t npi, int32_t icod);
void calc22(FView<double> capacity, FView<int32_t> nodes, FView<double> vprop, FView<double> vcore, FView<double> s,
            FView<double> vdle, FView<double> unused, int32_t imod, int32_t &ldk, int32_t nnel, int32_t npi,
            int32_t icod);
void cakn22(FView<double> tk, FView<int32_t> nodes, FView<double> vprop, FView<double> vcore, FView<double> vdle,
            FView<double> va, int32_t imod, int32_t &ldk, int32_t nnel, int32_t icod);
// The derivative of the conductivity tensor (LDK 9) and of the capacity
// times the interpolated increment vb (LDK 1) at the points.
void cltk22(FView<double> dtk, FView<int32_t> nodes, FView<double> vprop, FView<double> vcore, FView<double> s,
            FView<double> vdle, FView<double> va, int32_t imod, int32_t &ldk, int32_t nnel, int32_t npi);
void clct22(FView<double> values, FView<int32_t> nodes, FView<double> vprop, FView<double> vcore, FView<double> s,
            FView<double> vdle, FView<double> vb, int32_t imod, int32_t &ldk, int32_t nnel, int32_t npi);

// The decay laws of the infinite elements that the 3D infinite shapes
// provide (1/r and 1/sqrt(r), thermal or porous flow); their groups carry
// the record of model 1.
inline bool infinite_decay_3d(int32_t imod) { return imod == 110 || imod == 111 || imod == 210 || imod == 211; }

} // namespace voran
