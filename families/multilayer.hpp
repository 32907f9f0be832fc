// The multilayer shell library: the shells of family 5 whose group is of
// model 2 (COT3, COQ4, COT6, COQ8), computed layer by layer.  A layer has
// its own law, its own thickness (given at the element's nodes) and its own
// eccentricity, the signed distance of its mid-surface from the element's
// reference surface (the nodes) along the normal.
//
// Group integer properties KPROP: 1 IMOD, 2 I_CP (the problem kind of the
// layer laws, 3 in family 5), 3 IMP (stress option), 4 NNMX (node slots of
// a layer), 5 NCOU (layers), 6 NLOI (laws); then two words a law L (5 + 2L
// its type IMAT, 6 + 2L the first word of its parameters in VPROP), or five
// words a law for IMOD 106 (2 + 5L IMAT, 3 + 5L to 5 + 5L the plastic,
// viscous and damage sub-laws, 6 + 5L the first word); then the law of each
// layer.  Group reals VPROP: the laws' parameters (density, Young's modulus,
// Poisson's ratio first); VPREL = VPROP from word NCM + 1: the thickness of
// layer k at node j at (k - 1) NNMX + j, then the NCOU layer thicknesses,
// then the NCOU eccentricities.
//
// The 3- and 4-node shells are flat facets in their own frame (that of
// rep53, or the mean plane of cstcq4): a membrane, a Discrete Kirchhoff
// bending and, in each layer, their coupling through its eccentricity e:
// the strain of a fibre at distance z from the nodes is e + z kappa.  The
// strain-displacement rows are those of the standard facets
// (families/flat_facets.hpp).  Element matrices and vectors leave the
// library in global axes; matrices also turned to the nodal frames and
// packed when the assembly is symmetric.
#pragma once

#include "families/flat_facets.hpp"
#include "kernel/array.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace voran {

// --- Layer data and integration points (multilayer_layers.cpp) -------------

// Number of real parameters of the layer law of type imat (0: not a law
// that a layer of family 5 may take).
int32_t layer_law_parameters(int32_t imat);

// The law and geometry of one layer, as procnlmc fills them: KPM1 (IMAT,
// I_CP, IMP, NNMX, NCOU, NLOI; for IMOD 106 IMAT, I_CP, the three sub-laws,
// IMP, NNMX, NCOU, NLOI), VPM1 (the law's parameters) and VPE1 (the layer's
// thickness at the element's nne nodes, then its eccentricity in word
// nne + 1 and its thickness in word nne + 2).
struct LayerTables {
    std::array<int32_t, 50> kpm1{};
    std::array<double, 200> vpm1{};
    std::array<double, 20> vpe1{};
    FView<int32_t> k() { return FView<int32_t>(kpm1.data(), 50); }
    FView<double> vm() { return FView<double>(vpm1.data(), 200); }
    FView<double> ve() { return FView<double>(vpe1.data(), 20); }
    int32_t law() const { return kpm1[0]; }
};

// Fills KPM1, VPM1 and VPE1 for layer icou of an element of nne nodes.
// More than 200 parameters or nne + 2 above 20 stop through ertblo.
void procnlmc(FView<int32_t> kprop, FView<double> vprop, FView<double> vprel, FView<int32_t> kpm1,
              FView<double> vpm1, FView<double> vpe1, int32_t icou, int32_t nne);
// The same into t for layer icou.
void layer_of(FView<int32_t> kprop, FView<double> vprop, FView<double> vprel, int32_t icou, int32_t nne,
              LayerTables &t);

// The points of one layer of the shape of characters 3 and 4 of the type
// name, by option code: "T3" 6 Hammer points (codes 1, 12) or 3 (code 11);
// "Q4" 2 x 2 Gauss; "T6" 6 Hammer points times zeta = -1/sqrt 3, +1/sqrt 3,
// "Q8" 2 x 2 x 2 Gauss (xi slowest, zeta fastest), or in DUVU, TCNL and
// RODO under code 11 their in-plane points only, at zeta = 0.  Any other
// shape or code leaves the arrays and npi alone.  Calls cmnoli.
void cpintmc(FView<int32_t> kn, FView<int32_t> kprop, FView<double> w, FView<double> xi, FView<double> eta,
             FView<double> zeta, int32_t &npi, int32_t icod, std::string_view type);
// The integration data of the element (the layouts of int5 in
// families/family05.hpp, "T3", "Q4", "T6" and "Q8" taking those of COT3,
// COQ4, COT6 and COQ8) from the points of cpintmc.
void intmc(FView<int32_t> kn, FView<int32_t> kprop, FView<double> vint, int32_t nne, int32_t &npi,
           std::string_view type, int32_t icod);

// --- Flat multilayer facets (multilayer_facets.cpp) ------------------------

// The plane-stress matrix (xx, yy, xy; engineering shear) of a layer law:
// isotropic from E = VPM1(2) and nu = VPM1(3) for law 1 and the elastic
// part of laws 10 to 100 and 106; orthotropic for law 2 (E1, E2, nu12,
// nu21, G12 in VPM1(2..6), the angle of direction 1 from the local x axis
// in degrees in VPM1(9)).  False, d untouched, for any other law.
bool layer_elasticity(int32_t imat, FView<double> vpm1, double d[3][3]);

// The elastic matrices of a layer at its npi points into d (9 reals by
// columns per point); a law without one leaves d as it is.
void caldmc(FView<int32_t> kpm1, FView<double> vpm1, FView<double> d, int32_t npi);
// The tangent matrices of layer icou of ncou at its npi points from the
// element's stored state (d cleared first; nothing more for a law below
// 10): point i of the layer at 6 ((icou - 1) G3 + i - 1) of the stress
// array (current stresses) and of the state array (stored stresses; the
// plastic strains cont word 1 further), the four stored values of the
// point at 2 C1 + i + 4 P (icou - 1) + m P, m = 0..3, P = pint word 1 div
// ncou.  A problem kind I_CP of 2 is refused (ervali).
void caldpmc(FView<double> stress, FView<int32_t> kpm1, FView<double> vpm1, FView<double> state, FView<double> d,
             int32_t ncou, int32_t icou, int32_t npi, int32_t icod);

// Stiffness of a 3-node (18 unknowns) or 4-node (24 unknowns) multilayer
// facet into k (room for n x n reals): over the layers, membrane t D,
// bending (t^3/12 + e^2 t) D (only e^2 t in DUVU, TCNL and RODO), coupling
// t e D, and on theta z 1e-4 times the smallest bending diagonal term of
// each layer.  D is the tangent of the stored state for option 21 (laws from
// 10 on), else the elastic matrix.  W, N and the derivatives are the
// element's integration data.
void rigtmc3(FView<double> state, FView<double> x, FView<double> stress, FView<double> w, FView<double> n3,
             FView<double> dn6, FView<double> vprel, FView<double> vprop, FView<int32_t> kprop, FView<double> k,
             int32_t npi, int32_t nrep, FView<int32_t> krep, FView<double> vrep, int32_t icod);
void rigtmc4(FView<double> state, FView<double> x, FView<double> stress, FView<double> w, FView<double> xi,
             FView<double> eta, FView<double> n4, FView<double> dn4, FView<double> dn8, FView<double> vprel,
             FView<double> vprop, FView<double> k, FView<int32_t> kprop, int32_t npi, int32_t nrep,
             FView<int32_t> krep, FView<double> vrep, int32_t icod);

// --- Layer stresses at the nodes (multilayer_stresses.cpp) -----------------
// The result vector sig (cont word 1 values): layer k owns the NVAL = C1 div
// NCOU values from (k - 1) NVAL + 1, cleared, where its points follow each
// other, at the centre for IMP below 20, at each node from 20 on:
//   12, 22      NXX, NYY, NXY, NYZ, NXZ, MXX, MYY, MXY (the layer's forces
//               per unit length, moments about the reference surface)
//   13, 23      upper face S1, S2, angle, SYZ, SXZ; lower face S1, S2, angle
//   14, 24      the 8 stresses, then the 8 forces
//   26 and on   global tensors xx, yy, zz, xy, yz, xz of the upper face, the
//               lower face, N and M (24 values)
//   any other   upper face SXX, SYY, SXY, SYZ, SXZ; lower face SXX, SYY, SXY
// in the facet frame (3 and 4 nodes) or the tangent frame of the reference
// surface at the point (6 and 8 nodes).  A block too short for its records
// stops through ertblo.  u: the element's unknowns in global axes.
void conmc3(FView<double> vprop, FView<double> vprel, FView<double> x, FView<double> u, FView<int32_t> kprop,
            FView<double> sig);
void conmc4(FView<double> vprop, FView<double> vprel, FView<double> x, FView<double> u, FView<int32_t> kprop,
            FView<double> sig);
void conmc68(FView<int32_t> kn, FView<double> vprop, FView<double> vprel, FView<double> x, FView<double> u,
             FView<int32_t> kprop, FView<double> sig, int32_t nne);

// The five stresses SXX, SYY, SXY, SYZ, SXZ of a layer (law 1 or 2, else
// ervali "COPMC3"/"COPMC4", "IMOD") at (xi, eta) and zeta across the layer
// of thickness t there, in the facet frame: fibre z = zeta t/2 + e, the
// transverse shears from the gradients of the layer's moments.
void copmc3(const flat::Triangle &g, FView<double> u, double xi, double eta, double zeta, double t, LayerTables &layer,
            double s[5]);
void copmc4(const flat::Quad &q, FView<double> u, double xi, double eta, double zeta, double t, LayerTables &layer,
            double s[5]);
// The same of a curved layer at the point of functions vn and derivatives
// vdn, in the frame e1, e2, e3: S times the nine natural derivatives of
// the displacement.
void copmc68(FView<double> normals, double zeta, LayerTables &layer, FView<double> x, FView<double> vn,
             FView<double> vdn, FView<double> e1, FView<double> e2, FView<double> e3, FView<double> u, double s[5],
             int32_t nne);
// The material matrices of a curved layer on the nine natural derivatives
// at a point of inverse Jacobian g: mode 1 the 9 x 9 m9, any other the 5 x 9
// stress matrix r59.  Not built yet: the run stops.
void condfmc(FView<double> vpm1, FView<int32_t> kpm1, FView<double> g, FView<double> e1, FView<double> e2,
             FView<double> e3, FView<double> m9, FView<double> r59, int32_t mode);

// --- Self weight (multilayer_self_weight.cpp) -------------------------------
// Nodal forces and moments (6 a node, global axes) of the body force g
// (three components per unit volume) over the layers: each layer's share
// of its volume, and the moment about the reference surface of a layer off
// it, e (n x F) at each node (n the facet normal, or z (n_j x F) with the
// nodal normals of a curved shell, z = e + zeta t_j/2).
void poitmc3(FView<double> f, FView<double> vprop, FView<double> vprel, FView<double> x, FView<double> g,
             FView<int32_t> kprop);
void poitmc4(FView<double> f, FView<double> vprop, FView<double> vprel, FView<double> x, FView<double> g,
             FView<int32_t> kprop);
void poitmc68(FView<int32_t> kn, FView<double> f, FView<double> vprop, FView<double> vprel, FView<double> x,
              FView<double> g, FView<double> vn, FView<double> vdn, FView<double> zeta, FView<double> w,
              FView<int32_t> kprop, int32_t nne, int32_t npi);

} // namespace voran
