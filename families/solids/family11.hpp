// Element computations of family 11, the axisymmetric solids under one
// Fourier harmonic (prefix AX): the harmonic stiffness, the consistent mass,
// the combined matrix a K + b M, the nodal stresses and the forces of given
// nodal stresses.  elem11 (family11.cpp) selects them by the option code.
//
// Each node carries the amplitudes u_r, u_z, u_theta of harmonic n with
// symmetry indicator s (record axis); ns = n s enters every coupling term.
// Strains (engineering shears):
//   e_rr = du_r/dr            e_zz = du_z/dz      e_tt = (u_r + ns u_t) / r
//   g_rz = du_r/dz + du_z/dr  g_rt = du_t/dr - u_t/r - ns u_r/r
//   g_zt = du_t/dz - ns u_z/r
// Stresses in the order rr, zz, tt, rz, rt, zt, isotropic elasticity from
// the group's reals (1 density, 2 Young's modulus, 3 Poisson's ratio).
// Element matrices are full 3 NNEL x 3 NNEL by columns in component order
// (all u_r of the element, then all u_z, then all u_theta); every
// contribution carries the circumferential factor 2 pi (n = 0) or pi.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// Stiffness into vke.  kprop: the group's integers (1 IMOD, 2 NHAR, 3
// ISYM); a group whose NHAR is not 99 sets axis to (NHAR, ISYM) first.
// w, sf, dsf: weights, shape functions and reference derivatives of the
// npg points.  Nodes on the axis (|r| <= 1e-10) are held as the harmonic
// requires.  kloce is put in component order unless icod is 24 or 624.
void rigi11(FView<int32_t> kprop, FView<double> vke, FView<double> vcore, FView<int32_t> kloce, int32_t nnel,
            int32_t npg, FView<double> vprop, FView<double> w, FView<double> sf, FView<double> dsf, int32_t icod);

// Consistent mass into vke (three equal diagonal blocks), its u_r block sum
// into calmas; kloce is put in component order.  A group whose NHAR is not
// 99 sets axis word 1 first.
void mass11(FView<int32_t> kprop, FView<double> vke, FView<double> vcore, FView<int32_t> kloce, int32_t nnel,
            int32_t npg, FView<double> vprop, FView<double> w, FView<double> sf, FView<double> dsf);

// a K + b M (a and b from comat) into vke, turned to the local frames of
// the nrep frame nodes and packed; kloce is put in component order.
void rgm11(FView<int32_t> kprop, FView<int32_t> kloce, FView<double> vprop, FView<double> vcore, FView<double> vke,
           FView<double> vint, int32_t nnel, int32_t npg, int32_t icod, int32_t nrep, FView<int32_t> krep,
           FView<double> vrep);

// Stresses at the element's nodes into vcone (6 per node, node after node)
// from vdle (u_r, u_z, u_theta per node): AXQ8 from its 2 x 2 Gauss points,
// AXT3 from its centroid, other shapes directly at the nodes.
void cont11(FView<int32_t> nodes, FView<double> vcore, FView<double> vcone, FView<double> vdle, FView<double> vprop,
            int32_t nnel, std::string_view type);

// Forces of the nodal stresses sig (6 per node) of the current harmonic:
// vfe = -integral of B^T sigma over the element, node after node (u_r, u_z,
// u_theta), with the circumferential factor.
void sigf11(FView<double> vfe, FView<double> vcore, FView<double> w, FView<double> sf, FView<double> dsf,
            FView<double> sig, int32_t nnel, int32_t npg);

} // namespace voran
