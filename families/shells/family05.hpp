// Routines of the standard (single-layer) shells of family 5: the flat
// facets "COT3" (constant-strain membrane and Discrete Kirchhoff Triangle
// bending) and "COQ4" (bilinear membrane and Discrete Kirchhoff
// Quadrilateral bending), the curved degenerated-solid shells "COT6" and
// "COQ8", their integration data, mass, self weight, stresses and the forces
// of initial in-plane forces.
//
// Degrees of freedom: six per node, u, v, w, theta x, theta y, theta z, node
// after node.  Inside a facet the same six are taken in the facet's own frame
// T (rows e1, e2, e3, nine reals by columns; local = T . global): u, v the
// membrane translations, w the deflection, theta x = dw/dy, theta y = -dw/dx,
// theta z the drilling rotation, which only carries a small fictitious
// stiffness.  Group reals: 1 density, 2 Young's modulus, 3 Poisson's ratio;
// thickness reals: the thickness at each node.  Element matrices leave the
// routines in global axes (turned to the nodal frames of the NREP listed
// nodes) and packed when the assembly is symmetric.
#pragma once

#include "fe/family_routines.hpp"
#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// --- Integration data (shell_integration.cpp) ------------------------------
// Block layouts (words from 1, NPI points, n nodes):
//   COT3 (6 Hammer points): weights, linear N (3 a point) from NPI + 1,
//        six-node N from 4 NPI + 1, their derivatives from 10 NPI + 1;
//   COQ4 (2 x 2 Gauss): weights, xi from NPI + 1, eta from 2 NPI + 1,
//        bilinear N from 3 NPI + 1 and derivatives from 7 NPI + 1,
//        eight-node N from 15 NPI + 1 and derivatives from 23 NPI + 1;
//   COT6 (Hammer 6 x Gauss 2 through the thickness), COQ8 (Gauss 2 x 2 x 2):
//        zeta, weights from NPI + 1, N from 2 NPI + 1, derivatives from
//        NPI (n + 2) + 1.
// Derivatives are pairs (d/dxi, d/deta) node after node.  Another type name
// leaves q and npi as they are.
void int5(FView<int32_t> kn, FView<double> q, int32_t n, int32_t &npi, std::string_view type);
// The block of a shell of n nodes (3, 4, 6 or 8, the layouts of COT3, COQ4,
// COT6 and COQ8) from its npi points: weights w, coordinates xi, eta and,
// for 6 and 8 nodes, zeta.
void shell_block(FView<int32_t> kn, FView<double> q, int32_t n, int32_t npi, const double *w, const double *xi,
                 const double *eta, const double *zeta);
// Points and weights of those rules (zeta only for COT6 and COQ8).
void cpint5(std::string_view type, FView<double> w, FView<double> xi, FView<double> eta, FView<double> zeta,
            int32_t &npi);
// The mass block of COT6 (12 points, as int5) and COQ8 (Gauss 3 x 3 in the
// plane x 2 through the thickness, 18 points), in the COT6/COQ8 layout.
void int5m(FView<int32_t> kn, FView<double> q, int32_t &npi, int32_t n, std::string_view type);
void cpint5m(std::string_view type, FView<double> w, FView<double> xi, FView<double> eta, FView<double> zeta);

// --- Flat shell stiffness (flat_shell_stiffness.cpp) -----------------------
// Frame of a flat triangle from its first three nodes: e1 along 1-2,
// e3 = e1 x (X3 - X1) normalised, e2 = e3 x e1.
void rep53(FView<double> t, FView<double> x);
// Stiffness of a COT3 (18 unknowns) into k, which has room for 18 x 18.
void rig53(FView<double> x, FView<double> w, FView<double> vn3, FView<double> vdn6, FView<double> h,
           FView<double> vprel, FView<double> k, int32_t npi, int32_t nrep, FView<int32_t> krep, FView<double> vrep);
// Stiffness of a COQ4 (24 unknowns) into k, which has room for 24 x 24.
void rig54(FView<double> x, FView<double> w, FView<double> xi, FView<double> eta, FView<double> vn4,
           FView<double> vdn4, FView<double> vdn8, FView<double> h, FView<double> vprel, FView<double> k, int32_t npi,
           int32_t nrep, FView<int32_t> krep, FView<double> vrep);

// --- Mass and self weight (flat_shell_mass.cpp) ----------------------------
// Consistent mass (translations and rotary inertia rho h^3/12), the element
// mass left in record calmas.
void mas53(FView<double> m, FView<double> w, FView<double> vn3, FView<double> h, FView<double> vprel,
           FView<double> x, int32_t npi, int32_t nrep, FView<int32_t> krep, FView<double> vrep);
void mas54(FView<double> m, FView<double> w, FView<double> xi, FView<double> eta, FView<double> vn4, FView<double> h,
           FView<double> vprel, FView<double> x, int32_t npi, int32_t nrep, FView<int32_t> krep, FView<double> vrep);
// Nodal forces (translations only) of the body force p (three global
// components per unit volume): f_i = p times the integral of N_i h dA.
void poi53(FView<double> f, FView<double> h, FView<double> x, FView<double> p);
void poi54(FView<double> f, FView<double> h, FView<double> x, FView<double> p);

// --- Stresses (flat_shell_stresses.cpp) ------------------------------------
// The result vector sig (cont word 1 values, cleared first) of a facet under
// the stress option IMP (integer slot 2): per point, at the centre for IMP
// below 20, at the corners from 20 on:
//   12, 22  NXX, NYY, NXY, NYZ, NXZ, MXX, MYY, MXY (element frame)
//   13, 23  upper face S1, S2, angle, SYZ, SXZ; lower face S1, S2, angle
//   14, 24  the 8 stresses of the other options, then the 8 forces above
//   25 on   global tensors xx, yy, zz, xy, yz, xz of the upper face, the
//           lower face, N and M (24 values)
//   other   upper face SXX, SYY, SXY, SYZ, SXZ; lower face SXX, SYY, SXY
// u: the element's degrees of freedom in global axes.
void con53(FView<double> vprel, FView<double> h, FView<double> x, FView<double> u, FView<int32_t> kprop,
           FView<double> sig);
void con54(FView<double> vprel, FView<double> h, FView<double> x, FView<double> u, FView<int32_t> kprop,
           FView<double> sig);
// g (xx, yy, zz, xy, yz, xz) = T^T S T of the in-plane tensor s (xx, yy, xy).
void sgl534(FView<double> t, FView<double> s, FView<double> g);

// --- Curved shells COT6 and COQ8 (curved_shell_*.cpp) ----------------------
// Degenerated-solid shells (the kinematics of families/shells/shell_frames.hpp):
// u = sum N_k [U_k + zeta h_k/2 (Theta_k x V_k)], integrated over the
// volume.  Lamina frame at a point: e1 along dX/dxi, e3 the normal, e2 =
// e3 x e1; local stresses and engineering strains (11, 22, 12, 23, 31).
// h: the n nodal thicknesses followed by the offset of the reference
// surface along the normals that jacmc reads (0 for a standard group).

// The elasticity of the lamina (plane stress, transverse shear 5/6 G, no
// sigma 33) on the nine natural derivatives du/dxi, du/deta, du/dzeta,
// dv/dxi, ..., dw/dzeta: with Q = T H L (L: J^-1 on each component, H: the
// gradient to global engineering strains xx, yy, zz, xy, yz, zx, T: those
// to the local ones), mode 1 gives c = Q^T D Q (9 x 9), mode 0 s = D Q
// (5 x 9), both by columns.  Entries of jinv (J^-1 by columns) below 1e-15
// in magnitude are set to 0 first.
void condf5(FView<double> vprel, FView<double> jinv, FView<double> e1, FView<double> e2, FView<double> e3,
            FView<double> c, FView<double> s, int32_t mode);
// Stiffness (ndle = 6n unknowns) into k, which has room for ndle x ndle,
// from the stored integration data (weights w, zeta, N and their
// derivatives at the npi points), with a drilling term k V V^T on the
// rotations of every node, k = 1e-8 min E h_k^3 / (12 (1 - nu^2)).
void rigcep(FView<int32_t> kn, FView<double> k, FView<double> x, FView<double> w, FView<double> vn,
            FView<double> vdn, FView<double> vprel, FView<double> zeta, FView<double> h, int32_t ndle, int32_t n,
            int32_t npi, int32_t nrep, FView<int32_t> krep, FView<double> vrep);
// Consistent mass by the mass rule (int5m), with a rotary inertia c V V^T
// about the normal of every node, c = 1e-4 times the smallest mean diagonal
// term of a node's translations or rotations (0 in module MODE); the element
// mass (rho times the volume of the rule) left in record calmas.
void mas05(FView<double> m, FView<double> h, double rho, FView<double> x, FView<int32_t> kn, int32_t n, int32_t ndle,
           int32_t nrep, FView<int32_t> krep, FView<double> vrep, std::string_view type);
// Nodal forces (translations only) of the body force p (three global
// components per unit volume) by the mass rule: f_k = p times the integral
// of N_k dV.
void poi568(FView<int32_t> kn, FView<double> f, FView<double> h, FView<double> x, FView<double> p, int32_t n,
            std::string_view type);
// The result vector sig (cont word 1 values, cleared first) under the
// stress option IMP (integer slot 2): per point, at the centre for IMP
// below 20, at the nodes from 20 on, in the lamina frame of the mid-surface:
//   12, 22  N11, N22, N12, Q23, Q31, M11, M22, M12
//   13, 23  upper face S1, S2, angle, S23, S31; lower face S1, S2, angle
//   14, 24  the 8 stresses of the other options, then the 8 forces above
//   25 on   global tensors xx, yy, zz, xy, yz, xz of the upper face, the
//           lower face, N and M (24 values)
//   other   upper face S11, S22, S12, S23, S31; lower face S11, S22, S12
// Forces: the two-point rule zeta = +-g across the thickness t = sum N_k h_k.
// The transverse shears of a COQ8 are those of its centre (the mean over
// the four points of its reduced rule) at every point; a COT6 stores none
// with its stresses.  u: the degrees of freedom in global axes.
void con568(FView<int32_t> kn, FView<double> vprel, FView<double> h, FView<double> x, FView<double> u,
            FView<int32_t> kprop, FView<double> sig, int32_t n);
// The five local stresses at (xi, eta, zeta) of the point whose functions
// vn, vdn are given, in the frame e1, e2, e3.
void cop568(FView<double> normals, double zeta, FView<double> vprel, FView<double> h, FView<double> x,
            FView<double> vn, FView<double> vdn, FView<double> e1, FView<double> e2, FView<double> e3, FView<double> u,
            FView<double> sigma, int32_t n);
// g (xx, yy, zz, xy, yz, xz) = R^T S R of the in-plane tensor s (11, 22, 12)
// of the frame whose rows R are e1, e2, e3.
void sgl568(FView<double> e1, FView<double> e2, FView<double> e3, FView<double> s, FView<double> g);
// True when a curved shell cannot be computed: a nodal normal of zero
// length, or a Jacobian that is not positive at a point where the
// stiffness, mass, self weight or stresses are taken.
bool degenerate_curved_shell(FView<double> x, FView<double> h, int32_t n);

// --- Forces of initial in-plane forces (shell_initial_forces.cpp) ----------
// records: one record of 24 reals per node: value 1 the projection code
// (1e29: the component along v removed, -1e29: only that component kept),
// values 2 to 4 the direction v, values 13 and 14 the in-plane forces xx and
// yy in the plane frame of the element.  f: 6 nnel values, translations only.
void pliso(FView<int32_t> kn, FView<double> f, FView<double> x, FView<double> records, int32_t nnel,
           std::string_view type, int32_t icod);

// --- Combined matrix (family05.cpp) -----------------------------------------
// a K + b M (coefficients of record comat) of a standard shell into vke,
// which has room for 2 NDLE x NDLE reals.
void rgm05(ElementCall &c);

// True when a facet's corners cannot carry a frame or an area: a side of
// zero length, corners in a line, or (COQ4) a centre tangent of zero length
// or a Jacobian that is not positive at one of its Gauss points.
bool degenerate_facet(FView<double> x, int32_t nnel);

} // namespace voran
