// Damage-with-diffusion elements: family 61 (prefix GB, 2D: u_x, u_y and the
// integrity phi at every node; INAT 1 plane strain, 2 axisymmetry, 3 plane
// stress) and family 62 (prefix GT, 3D: u_x, u_y, u_z, phi).  The integrity
// (1 for sound material) weights the elastic stiffness and diffuses with a
// conductivity tensor and a capacity.
//
// Group reals (VPROP), model 1: family 61 PV, YOUNG, POISS, XKXX, XKYY, XKXY,
// C, Wt, Mt (model 2: PV, YG1, YG2, PS1, PS2, G2, AA, then the damage block
// from slot 8); family 62 PV, YOUNG, POISS, KX, KY, KZ, KXY, KYZ, KXZ, C, Wt,
// Mt (model 2: PV, YG1, YG2, PS1, PS2, G2, AA, BB, then the damage block from
// slot 9; models 10 to 13: the criterion from slot 13).  Family 61 in plane
// stress: the thickness EP in slot NCM + 1.  Whatever the model, the elastic
// matrix is isotropic from slots 2 and 3.
//
// Element unknowns arrive in node order (u_x, u_y[, u_z], phi of node 1,
// then node 2, ...); the element matrices are built in component order: all
// u_x, all u_y[, all u_z], then all phi.
#pragma once

#include "fe/family_routines.hpp"
#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Largest element of each family; the local blocks are sized for it.
inline constexpr int32_t kDamageNodes2d = 9;
inline constexpr int32_t kDamageNodes3d = 27;

// Real parameters read for material model imod: kel61 (models 1 to 10),
// kel62 (models 1 to 100); 0 outside the tables.
int32_t kel61(int32_t imod);
int32_t kel62(int32_t imod);

// The isotropic elasticity D0 of a family-61 group (3 x 3 over xx, yy, xy;
// 4 x 4 over rr, zz, rz, tt in axisymmetry; by columns) weighted by the
// integrity.  Plane stress takes E (1 + 2 nu) / (1 + nu)^2 and nu / (1 + nu)
// in the plane-strain formulas.  mode 0: per node k, phi_k D0 at d from
// (k - 1) size + 1 (the rest of the node's size values zero); mode 1: per
// point i, phi(i) times the material blocks of rigiso (plane) or rigaxi
// (axisymmetry) at d from (i - 1) size + 1, phi(i) interpolated with the
// shape functions vn (nnel a point), lambda and mu times EP in plane stress.
// phi_k is the third value of node k in vdle; size: 16 (plane), 25 (axi).
void cald61(FView<double> vpree, FView<double> vprop, FView<double> vdle, FView<double> vn, int32_t inat,
            int32_t mode, FView<double> d0, FView<double> d, int32_t &size, int32_t npg, int32_t nnel);
// The same in 3D (6 x 6 over xx, yy, zz, xy, yz, xz; phi_k the fourth value
// of node k); size 81.
void cad62t(FView<double> vprop, FView<double> vdle, FView<double> vn, int32_t mode, FView<double> d0,
            FView<double> d, int32_t &size, int32_t nnel, int32_t npg);
// The diffusion tensor K by columns (2 x 2, 3 x 3) and its flag (0: one
// tensor for the element).  calk61: zero for models other than 1 to 3;
// calk62 stops at once for models other than 1, 2 and 10 to 49.
void calk61(FView<double> k, FView<double> vprop, FView<int32_t> kprop, int32_t &flag);
void calk62(FView<double> k, FView<double> vprop, FView<int32_t> kprop, int32_t &flag);

// The element matrix of option c.icod (2: the integrity-weighted stiffness
// of the displacements; 24, 624: comat(1) K + comat(2) C of the integrity)
// into c.vke, full by columns in component order, the other block zero;
// c.kloce turned into component order.
void rig61(ElementCall &c);
void rig62(ElementCall &c);

} // namespace voran
