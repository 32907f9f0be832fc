// Consolidation elements: family 41 (prefix CB, 2D: the displacements u_x,
// u_y and the hydraulic head h at every node) and family 42 (prefix CT, 3D:
// u_x, u_y, u_z, h).  The property layout of their groups, the material and
// hydraulic data drawn from it, the integration set-up and the coupled
// element matrix shared by the element routines elem41 and elem42.
//
// Group reals (VPROP): the mechanical parameters of the material model, then
// the hydraulic block of 6 (2D) or 9 (3D) values from slot j:
//   j water unit weight gw, j+1 porosity n, j+2 compressibility beta,
//   j+3 .. permeabilities KX, KY, KXY (3D: KX, KY, KZ, KXY, KYZ, KXZ);
// j = kel + 1 of the model (jgw2, jgw3), 8 (2D) or 9 (3D) for the
// orthotropic layouts, KPROP(16) for the constitutive toolbox (model 10000).
//
// Element unknowns arrive in node order (u_x, u_y[, u_z], h of node 1, then
// node 2, ...); the coupled matrix is built in component-blocked order: all
// u_x, all u_y[, all u_z], then all heads.
#pragma once

#include "fe/family_routines.hpp"
#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// Largest element of each family; the local blocks are sized for it.
inline constexpr int32_t kConsolidationNodes2d = 9;
inline constexpr int32_t kConsolidationNodes3d = 27;
// Material models the readers accept besides 1 to 120.
inline constexpr int32_t kToolboxModel = 10000;

// Mechanical real parameters of material model imod in family 41 (kel41) and
// family 42 (kel42): the reals its record holds in the solid family of the
// same dimension (model 80: 84, its most); 0 when the family has none (imod
// outside 1..120, the models 58, 59 and 74 of their own modules, and 105 to
// 108 and 119, whose solids read them through readers of their own).
int32_t kel41(int32_t imod);
int32_t kel42(int32_t imod);
// Hydraulic-block slot of the models laid out as "mechanical reals, then the
// hydraulic block": kel + 1 for models 1 to 120, 0 otherwise.
int32_t jgw2(int32_t imod);
int32_t jgw3(int32_t imod);
// The slot j of the group's hydraulic block as the group reader lays it out
// (ndim 2: family 41, 3: family 42); KPROP(16) for model 10000.
int32_t hydraulic_slot(int32_t ndim, int32_t imod, FView<int32_t> kprop);

// ---- Material and hydraulic data (consolidation_materials.cpp) ----------

// The mechanical reals of a group of classical model imod (1 to 120) in
// family 41 (ndim 2) or 42 (ndim 3) from its reals vprop, laid out as a
// solid family's group of the same model holds them, into p (its first
// size() reals, at least 100; the rest cleared): the hydraulic block of the
// orthotropic layouts left out, then what the solid readers derive from the
// record (2D model 20: the unit normal of its plane in slots 7 to 9 and, in
// plane stress (inat 3), the thickness in slot 10).  Returns their count, 0
// for a model the family holds no record of.
int32_t solid_parameters(int32_t ndim, int32_t imod, int32_t inat, double thickness, FView<double> vprop,
                         FView<double> p);

// 2D elasticity D of a family-41 group (xx, yy, xy, and zz in axisymmetry;
// 3 x 3 or 4 x 4 by columns, d at least 256 reals, cleared).  mode 0: D
// alone; 1: the isotropic plane-stress D times the thickness ep, and the
// node-pair blocks of D in db (16 reals, 25 in axisymmetry).  An orthotropic
// plane-stress D carries ep in both modes.  stride: 0 (one D for the element).
void cald41(double ep, FView<double> vprop, int32_t inat, int32_t imod, int32_t mode, FView<double> d, FView<double> db,
            int32_t &stride, std::string_view type);
// Permeability tensor of a group by columns: 2D (KX, KXY, KXY, KY), 3D
// (KX, KXY, KXZ, KXY, KY, KYZ, KXZ, KYZ, KZ); zero for the models without
// flow (4 to 9 in 2D, 3 to 9 in 3D) and for a toolbox group without
// hydraulic data (kprop17 not 1).
void calk41(FView<double> k, FView<double> vprop, int32_t imod, int32_t kprop16, int32_t kprop17);
void calk42(FView<double> k, FView<double> vprop, int32_t imod, int32_t kprop16, int32_t kprop17);
// Water constants (gw, n, beta) of a group; zero for the models without flow.
void calc41(FView<double> h, FView<double> vprop, int32_t imod, int32_t kprop16);
void calc42(FView<double> h, FView<double> vprop, int32_t imod, int32_t kprop16);
// The consolidation coefficient of a group (its properties kprop, vprop;
// `type` the type of its elements) of family 41 (ndim 2) or 42 (ndim 3):
// c = k M / (gw (1 + n beta M)), k the smallest permeability on the
// diagonal of its tensor and M the smallest normal term of its elasticity
// (the oedometric modulus of an isotropic soil; E for a toolbox group), gw,
// n, beta its water constants: the slowest drainage of the group.  0 for a
// group without water, flow or stiffness, and for model 3 of family 41,
// whose heads the step matrix leaves uncoupled.
double consolidation_coefficient(std::string_view type, int32_t ndim, FView<int32_t> kprop, FView<double> vprop);
// r = A u for the full n x n element matrix A (by columns) of an element of
// m = n / (NDIM + 1) nodes: the displacement rows (1 .. NDIM m) take whole
// columns, the head rows only the head part of their column and of u.
void multkm(FView<double> a, FView<double> u, FView<double> r, int32_t n);

// ---- Toolbox groups (consolidation_matrices.cpp) --------------------------

// The constitutive matrices of the points of a toolbox (model 10000) element
// from ed0102: tensor 0 the plain matrices into d, 1 the tensor layout into
// blocks, stride the distance between points (0: one matrix).  The
// element's stresses and state (records of 4 NDIM values a point) are packed
// NSIG a point, followed by the internal variables, as the toolbox reads
// them; d and blocks hold 2200 reals.
void consolidation_toolbox_matrices(ElementCall &c, int32_t ndim, int32_t tensor, FView<double> d,
                                    FView<double> blocks, int32_t &stride);

// ---- Integration set-up (consolidation_integration.cpp) -----------------

// Option codes 1 and 11 of an element of ndim + 1 unknowns per node
// (families 41, 42, 61, 62): the points and weights of the type's rule
// (11 the reduced one), then int41 (ndim 2) or int42 (ndim 3) into c.vint;
// c.npi receives the point count.
void consolidation_integration(ElementCall &c, int32_t ndim);

// The shape functions n and reference derivatives dn at the npi points
// (xi, eta[, zeta]) of an element of nnode nodes, and the reference sums
// over the points (weights w, no Jacobian): a the derivative products of
// each node pair (j, i <= j; NDIM x NDIM, the second index fastest), b the
// shape-function products (packed upper triangle, row by row), c the sums
// w N_i dN_j/dxi_a (node j outer, node i, then direction a).
void int41(FView<int32_t> kn, FView<double> w, FView<double> n, FView<double> dn, FView<double> a, FView<double> b,
           FView<double> c, FView<double> xi, FView<double> eta, int32_t nnode, int32_t npi, std::string_view type);
void int42(FView<int32_t> kn, FView<double> w, FView<double> n, FView<double> dn, FView<double> a, FView<double> b,
           FView<double> c, FView<double> xi, FView<double> eta, FView<double> zeta, int32_t nnode, int32_t npi,
           std::string_view type);
// Depth-dependent initial value of material model 34 at the (at most 9)
// stress points of the rule of record nolint: (VPROP(22) - y) VPROP(23), y
// the point's elevation, into sv at pint word 1 + 2 cont word 1 + i; npi
// receives the point count.  n and dn: work of nnode and 2 nnode reals.
void inisp0(FView<int32_t> kn, FView<double> vprop, FView<double> x, FView<double> n, FView<double> dn,
            FView<double> sv, int32_t nnode, int32_t &npi, std::string_view type);

// ---- Coupled element matrix (consolidation_matrices.cpp) ----------------

// The NDLE x NDLE matrix of the consolidation phase of record corgt into
// c.vke (full, by columns, component-blocked order), c.kloce rewritten into
// that order.  d_work and blocks_work receive the elasticity D and its
// node-pair blocks (at least 256 and 25 reals in 2D, 2200 each in 3D).
void rig41(ElementCall &c, FView<double> d_work, FView<double> blocks_work);
void rig42(ElementCall &c, FView<double> d_work, FView<double> blocks_work);

// The stresses that option 71 gives at the points of element c (family 41,
// ndim 2, or 42, ndim 3) for the displacements of its values c.vdle (the
// element's unknowns in node order, heads left out) under the group's
// elasticity, NSIG a point, into sig (6 values a point for 27 points).
void consolidation_increment_stresses(ElementCall &c, int32_t ndim, FView<double> sig);

// The nodal result records of an element of ndim + 1 unknowns per node
// into vpts: per node its ns stresses (sig, ns a node), then the ndim
// components of the gradient and of the velocity of the scalar unknown.
void store_nodal_records(FView<double> vpts, FView<double> sig, FView<double> gradient, FView<double> velocity,
                         int32_t ns, int32_t ndim, int32_t nnode);

// The first ncomp nnode entries of v from node order (ncomp per node) to
// component-blocked order.
void to_component_blocks(FView<int32_t> v, int32_t ncomp, int32_t nnode);
void to_component_blocks(FView<double> v, int32_t ncomp, int32_t nnode);

// Whether the products of option icod (61, 62: the full coupled matrix
// times the element's values) of an element of type `type` (group
// properties kprop) write no shared record, so that elements may run them
// side by side: those of families 41 and 42 but the toolbox groups (their
// matrices go through the toolbox's records), once `plas` word 1 is 1,
// which their routine sets.
bool consolidation_product_on_team(std::string_view type, FView<int32_t> kprop, int32_t icod);

} // namespace voran
