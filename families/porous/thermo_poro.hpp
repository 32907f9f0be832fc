// Thermo-poro-mechanical families of a saturated medium: family 45 (prefix
// OB, 2D: u_x, u_y, p, T at every node) and family 46 (prefix OT, 3D:
// u_x, u_y, u_z, p, T).  The material layout of their groups is described
// in laws/porous/porous_media.hpp.
#pragma once

#include "kernel/array.hpp"
#include "laws/classical/classical.hpp"
#include "laws/porous/porous_media.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// Real parameters of non-linearity type imnl of family 45 (0 for none).
int32_t non_linearity_count(int32_t imnl);

// The consolidation coefficient of a group of family 45 (d 2) or 46 (d 3)
// under its drained elasticity: c = k / (b^2 / M_oed + 1/M), k the smallest
// permeability on the diagonal of its tensor, M_oed the oedometric modulus
// (E / (1 - nu^2) in plane stress; the smaller of E1, E2 for the orthotropic
// model 2), b the Biot coefficient (the larger of b1, b2) and M the Biot
// modulus: the slowest drainage of the group.  0 for a group without flow
// or stiffness.
double poroelastic_consolidation_coefficient(int32_t d, FView<int32_t> kprop, FView<double> vprop);

// Tie of the mid-side pressures and temperature to the mean of their edge's
// corners (T6, Q8 in 2D; T10, P15 in 3D).  rignd: the full ndle x ndle
// element matrix in block order, loc its localisation vector in the same
// order; fnd: an element vector in node order.  A shape without mid-side
// nodes (T3, Q4, T4, P6, H8) is left as it is; any other stops the run.
void rignd(FView<int32_t> loc, FView<double> k, int32_t ndle, int32_t nnel, std::string_view type);
void fnd(FView<double> f, int32_t nnel, std::string_view type);

// Strain, pressure and temperature of point g of an element of d dimensions
// from a nodal vector of d + 2 unknowns a node (thermo_poro_terms.cpp).
struct PointValues {
    Tensor eps;
    double p = 0.0, theta = 0.0;
};
PointValues point_values(FView<double> x, FView<double> u, FView<int32_t> kprop, FView<double> shapes,
                         FView<double> derivatives, int32_t d, int32_t g, int32_t nnel);

// ---- Material terms of the family-45 matrices (thermo_poro_terms.cpp) ----
//
// r: the term's value sets; flag 0 for one set for the element, else the
// stride between the sets of consecutive points.  kn: node-presence words
// (not read by the selectors); x: node coordinates; shapes, derivatives:
// the integration data of the points; u: the nodal vector (u_x, u_y, p, T
// per node); state: the element state vector of the constitutive pass
// (its latest stresses give the moduli of a plane-stress point law).
// Scalars: 1 real per set; a0 and b: (xx, yy, xy, zz); permeability and
// conductivity: (k11, k12, k21, k22).
void calv45(FView<double> r, FView<int32_t> kn, FView<double> vprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, FView<int32_t> kprop, int32_t &flag,
            int32_t nnel, int32_t npi);
void cala45(FView<double> r, FView<int32_t> kn, FView<double> vprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, FView<int32_t> kprop, int32_t &flag,
            int32_t nnel, int32_t npi);
void calk45(FView<double> r, FView<int32_t> kn, FView<double> vprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, FView<int32_t> kprop, int32_t &flag,
            int32_t nnel, int32_t npi);
void calb45(FView<double> r, FView<int32_t> kn, FView<double> vprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, FView<int32_t> kprop, int32_t &flag,
            int32_t nnel, int32_t npi);
void calp45(FView<double> r, FView<int32_t> kn, FView<double> vprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, FView<int32_t> kprop, int32_t &flag,
            int32_t nnel, int32_t npi);
void caln45(FView<double> r, FView<int32_t> kn, FView<double> vprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, FView<int32_t> kprop, int32_t &flag,
            int32_t nnel, int32_t npi);
void calt45(FView<double> r, FView<int32_t> kn, FView<double> vprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<int32_t> kprop, int32_t &flag, int32_t nnel,
            int32_t npi);
// Point routines of the terms, d the dimension flag.
void calvnl(FView<double> r, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, int32_t d, int32_t &flag, int32_t nnel,
            int32_t npi);
void calanl(FView<double> r, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, int32_t d, int32_t &flag, int32_t nnel,
            int32_t npi);
void calknl(FView<double> r, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, int32_t d, int32_t &flag, int32_t nnel,
            int32_t npi);
void calbnl(FView<double> r, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, int32_t d, int32_t &flag, int32_t nnel,
            int32_t npi);
void calpnl(FView<double> r, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, int32_t d, int32_t &flag, int32_t nnel,
            int32_t npi);
void calnnl(FView<double> r, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, int32_t d, int32_t &flag, int32_t nnel,
            int32_t npi);
void caltnl(FView<double> r, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, int32_t d, int32_t &flag, int32_t nnel, int32_t npi);

// Drained elasticity D (nc x nc, nc 4 in axisymmetry, else 3; components
// xx, yy, xy, zz) and in mode 1 its block form d2 ((nc + 1)^2 reals).
// Point by point: D of point g at (g - 1) nc^2 + 1, d2 at (g - 1) (nc + 1)^2 + 1.
void cald45(FView<int32_t> kn, double thickness, FView<double> vprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> u, FView<double> state, FView<int32_t> kprop, int32_t mode,
            FView<double> dm, FView<double> d2, int32_t &flag, int32_t nnel, int32_t npi, std::string_view type);
void caldnl(FView<double> vprop, FView<double> x, FView<double> shapes, FView<double> derivatives, FView<double> u,
            FView<double> state, FView<int32_t> kprop, int32_t mode, FView<double> dm, FView<double> d2, int32_t d,
            int32_t &flag, int32_t nnel, int32_t npi);
// Tangent drained elasticity; values: the current nodal vector (n values)
// followed by its increment since the start of the step.
void cldp45(FView<int32_t> kn, double thickness, FView<double> vprop, FView<double> x, FView<double> shapes,
            FView<double> derivatives, FView<double> values, FView<double> state, FView<int32_t> kprop, int32_t mode,
            FView<double> dm, FView<double> d2, int32_t &flag, int32_t nnel, int32_t n, int32_t npi,
            std::string_view type);
void cldpnl(FView<double> vprop, FView<double> x, FView<double> shapes, FView<double> derivatives,
            FView<double> increment, FView<double> u, FView<double> state, FView<int32_t> kprop, int32_t mode,
            FView<double> dm, FView<double> d2, int32_t d, int32_t &flag, int32_t nnel, int32_t npi);
// D(a, b) = C(pair a, pair b) over xx, yy, xy, zz; mode 1 also the blocks.
void caled(const Mat9 &c, FView<int32_t> kprop, int32_t mode, FView<double> dm, FView<double> d2);

// ---- Geometry and result recovery of family 45 (thermo_poro_geometry.cpp)
//
// Two-dimensional elements of nnel nodes and npi points; stresses xx, yy,
// xy, zz per location; nodal fields one value per node; coefficient sets
// with a stride (0: one set for every location).

// Shape values, reference derivatives (xi, eta per node) and the reference
// integral blocks A, B, C of the points (xi, eta) with weights w.
void int45(FView<int32_t> kn, FView<double> w, FView<double> n, FView<double> dn, FView<double> a, FView<double> b,
           FView<double> c, FView<double> xi, FView<double> eta, int32_t nnel, int32_t npi, std::string_view type);
// The flow -T^t grad f, two values per node (mode 1) or point (mode 2).
void grad45(FView<int32_t> kn, FView<double> x, FView<double> flows, FView<int32_t> kprop, FView<double> f,
            FView<double> n, FView<double> dn, FView<double> t, int32_t stride, int32_t mode, int32_t nnel, int32_t npi,
            std::string_view type);
// Point values (v per point) extrapolated to the nodes, in place.
void extn1(FView<int32_t> kn, FView<double> values, int32_t v, int32_t nnel, int32_t npi, std::string_view type);
// sigma -= f B at the nodes (cont45) or at the points of the stress rule
// (cong45, npi out); zz kept in plane stress.
void cont45(FView<int32_t> kn, FView<double> sig, FView<int32_t> kprop, FView<double> f, FView<double> b,
            int32_t stride, int32_t nnel);
void cong45(FView<int32_t> kn, FView<double> sig, FView<int32_t> kprop, FView<double> f, FView<double> n,
            FView<double> dn, FView<double> b, int32_t stride, int32_t nnel, int32_t &npi, std::string_view type);
// A . (eps_xx, eps_yy, gamma_xy, eps_zz) + B fa - C fb at the points of the
// stress rule; u two displacements per node.
void maen45(FView<int32_t> kn, FView<double> x, FView<double> contents, FView<int32_t> kprop, FView<double> u,
            FView<double> fa, FView<double> fb, FView<double> n, FView<double> dn, FView<double> a, FView<double> b,
            FView<double> c, int32_t stride_a, int32_t stride_b, int32_t stride_c, int32_t nnel, int32_t &npi,
            std::string_view type);
// Nodal heat source of the plastic dissipation of model 43 (0 otherwise);
// values: the nodal vector (u_x, u_y, p, T per node).
void dimpnl(FView<int32_t> kprop, FView<double> vprop, FView<double> x, FView<double> w, FView<double> n,
            FView<double> dn, FView<double> state, FView<double> f, FView<double> values, int32_t d, int32_t nnel,
            int32_t npi);
// Convection matrix C(i, j) = integral of c N_i (v . grad N_j), leading
// dimension l; v one vector per point.
void rigcvt(FView<double> cm, FView<double> v, FView<double> x, FView<double> w, FView<double> n, FView<double> dn,
            FView<double> coef, int32_t nnel, int32_t l, int32_t npi, int32_t ndim, int32_t stride);

// ---- Constitutive and residual pass of the one-fluid families
// (porous_residual_pass.cpp), d = 2 (family 45) or 3 (family 46).
//
// Nodal vectors node by node, d + 2 values a node (u, p, theta): step the
// change since the start records, current the values now, iteration the
// change since the latest records.  results: per point (cont word 2 apart)
// the 2d stresses, m, s.  state: four blocks of cont word 1 values, the
// point records cont word 2 apart: 1 start stresses, m, s, hardening pair;
// 2 start plastic strain, m_p, s_p, cumulation pair; 3 and 4 the latest.
// Under plane stress the strain record of a model without plastic strain
// holds in its zz word the strain across the plate (strain_across_plate_kept).

// Whether a group keeps, in the zz word of its strain records (2 and 4),
// the strain across the plate since the initial state: plane stress of a
// model whose update leaves no plastic strain (model 3, 76 to 89).
bool strain_across_plate_kept(FView<int32_t> kprop, int32_t d);

// Updates every point through the procedure of the model.  option 0: the
// results and the latest records; 1: also the start records; 4: start and
// latest records, the results left as they were.
void ctmpnl(FView<double> x, FView<double> results, FView<double> state, FView<double> step, FView<double> current,
            FView<double> iteration, FView<double> shapes, FView<double> derivatives, FView<double> vprop,
            FView<int32_t> kprop, int32_t d, int32_t option, int32_t nnel, int32_t m);
// Residual of the pass, n values node by node: minus the integrals of
// B^T dsigma, N dm and N ds (meth word 1 0 or 1: the change made by this
// pass; 2 or 3: the change since the start records).  vint: weights, shape
// values, derivatives.  Plane stress (d = 2, INAT 3) scales by the
// thickness; local-frame nodes get their displacement rows turned.
void rsmpnl(FView<int32_t> kprop, FView<double> vprop, double thickness, FView<double> x, FView<double> vint,
            FView<double> results, FView<double> state, FView<double> residual, FView<double> step,
            FView<double> current, FView<double> iteration, int32_t d, int32_t nnel, int32_t n, int32_t m,
            int32_t nrep, FView<int32_t> krep, FView<double> vrep);

// Whether MPNL's pass of option code icod over an element of type `type`
// may run on a worker thread: the families 45 to 47 for the residual codes
// 50 to 54, the flow vectors 61 and 62, the vector of code 6 and the
// constitutive pass 75, whose routines (with their laws and the mid-side
// ties) read the group, model and method records and write only their
// arguments, and print only the element matrices of esdbg word 1 above 13
// or before a stop.  Not code 74 (family 47's phase change prints each
// point's exchange coefficient) nor 76 (a copy, cheaper than its staging).
bool mpnl_pass_on_team(std::string_view type, int32_t icod);

} // namespace voran
