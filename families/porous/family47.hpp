// Element family 47 (prefix AB): two-dimensional thermo-hydro-mechanical
// elements with several fluid phases, u_x, u_y, p_1 .. p_NPH, T at every
// node.  The material layout and laws are in laws/porous/multiphase.hpp.
#pragma once

#include "kernel/array.hpp"
#include "laws/classical/classical.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// Real parameters of material model imod with nph fluid phases; 0 for a
// model the family does not know, which its group reader refuses.
int32_t kel47(int32_t imod, int32_t nph);

// Validation print of the point states of the selected elements of group
// igr: per point the stresses, fluid contents over their densities and the
// entropy of res, and when nstate is not 0 the carried values, criterion
// and hardening of state (nstate values per element).  printed and groupof
// hold one word per element; kpropg the group's integer properties.
void impg47(FView<double> res, FView<double> state, int32_t nstate, FView<int32_t> printed, FView<int32_t> groupof,
            FView<int32_t> kpropg, int32_t igr);

// ---- Constitutive pass and residual (family47_passes.cpp) ----------------
//
// Point state, from (p - 1) cont(2) + 1 in a block of cont(1) values: the
// stress (xx, yy, xy, zz in 2D), the fluid content of each phase, the
// entropy, two carried values.  a: the current states (one block); b: the
// stored states, four blocks (1 the reference of the step, 3 the latest
// pass, 4 carried and copied into 2 with a new reference).  w: the changes
// of the unknowns over the step, u the end unknowns (NDIM + NPH + 1 a node).

// mode 4: a becomes the reference; 1: update, then the result becomes the
// reference; another: update a and block 3 only.  The update is that of
// mpens1 for models 76 to 89; under plane stress it keeps in the zz word of
// blocks 4 and 2 the strain across the plate since the initial state
// (family47_keeps_strain_across_plate).
bool family47_keeps_strain_across_plate(FView<int32_t> kprop, int32_t ndim);
void ctmpns(FView<double> x, FView<double> a, FView<double> b, FView<double> w, FView<double> u, FView<double> shapes,
            FView<double> derivatives, FView<double> vprop, FView<int32_t> kprop, int32_t ndim, int32_t mode,
            int32_t nnel, int32_t npi);
// Element vector of the change of the point states over the pass (record
// meth word 1 = 0 or 1, +int B^T dsig, N dm_i, N ds) or since the reference
// (2 or 3, -int B^T (sig - sig0), ...); node order, rotated to the nrep
// local frames of irep, vrep; times thick in plane stress.
void rsmpns(FView<int32_t> kprop, FView<double> vprop, double thick, FView<double> x, FView<double> integ,
            FView<double> a, FView<double> b, FView<double> f, FView<double> w, FView<double> u, int32_t ndim,
            int32_t nnel, int32_t nf, int32_t npi, int32_t nrep, FView<int32_t> irep, FView<double> vrep);
// Convection vector: per phase int N G.Q_i, heat row int N sum_i G.H_i.
void cvmpns(FView<int32_t> kprop, FView<double> x, FView<double> integ, FView<double> f, FView<double> g,
            FView<double> q, FView<double> h, int32_t ndim, int32_t nnel, int32_t npi);
// Per-phase point coefficients (thermal expansion, heat capacity,
// compressibility of phase i): stride 0 for one value, 1 for one a point.
void cacd47(FView<double> out, FView<double> vprop, FView<double> shapes, FView<double> u, FView<int32_t> kprop,
            int32_t &stride, int32_t i, int32_t nnel, int32_t npi);
void cacc47(FView<double> out, FView<double> vprop, FView<double> shapes, FView<double> u, FView<int32_t> kprop,
            int32_t &stride, int32_t i, int32_t nnel, int32_t npi);
void cacm47(FView<double> out, FView<double> vprop, FView<double> shapes, FView<double> u, FView<int32_t> kprop,
            int32_t &stride, int32_t i, int32_t nnel, int32_t npi);

// ---- Liquid-vapour exchange of models 6 and 76 (family47_phase_change.cpp)
//
// Nodal vectors hold u_x, u_y, p_1 .. p_NPH, T per node (LD = NPH + 3
// values); shapes and derivatives are the integration data of the points.
// The exchange slots of point g are the last NPH words of its part of
// block 4 of the element state s: 3 cont(1) + (g - 1) cont(2) + cont(2) -
// NPH + k, the mass exchange rate of phase k.

// Adds mu (g_1 - g_2) to w(1) and its opposite to w(2) and writes the
// "Coefficient mu" line (models 6 and 76); clears w for any other model.
// p2 is not read.
void chphas(FView<double> p, FView<double> p2, double t, const Tensor &eps, FView<double> w, FView<double> vprop,
            FView<int32_t> kprop, int32_t ndim, int32_t nph);
// Mode 4: the exchange rates of this pass, from zero, into the slots of
// every point; any other mode leaves the slots as they are.  va gives the
// point values, vb the pressures handed to chphas as p2.
void chmpns(FView<double> x, FView<double> s, FView<double> vb, FView<double> va, FView<double> shapes,
            FView<double> derivatives, FView<double> vprop, FView<int32_t> kprop, int32_t ndim, int32_t mode,
            int32_t nnel, int32_t npi);
// Element vector (nr values, node order) of the exchange: per phase the
// integral of N m_k / rho_k, on the temperature row -N sum m_k s_k, zero
// displacement rows.  ib: the weights, then the shapes, then the reference
// derivatives of the npi points.
void rcmpns(FView<int32_t> kprop, FView<double> vprop, FView<double> x, FView<double> ib, FView<double> s,
            FView<double> r, FView<double> vb, FView<double> va, int32_t ndim, int32_t nnel, int32_t nr, int32_t npi);

// ---- Point terms of the element matrices (family47_terms.cpp) ----------
//
// Every routine fills out and sets its stride (nval): 0 for one value or
// block for the whole element, s > 0 for s values a point.  Tensor blocks
// are 2 x 2 by columns, stress-like blocks (c, c, 0, c).  v holds u_x, u_y,
// p_1 .. p_NPH, T per node; n, dn the shape values and reference
// derivatives of the npi points.

// Volumetric heat, conductivity, latent heat of drained deformation.
void calv47(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> v, int32_t &nval, int32_t nnel, int32_t npi);
void calt47(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> v, int32_t &nval, int32_t nnel, int32_t npi);
void cala47(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> v, int32_t &nval, int32_t nnel, int32_t npi);
// Latent heat of pressure and Biot coefficient of phase k.
void calp47(FView<double> out, FView<double> unused, FView<double> vprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> v, FView<int32_t> kprop, int32_t &nval, int32_t k, int32_t nnel,
            int32_t npi);
void calb47(FView<double> out, FView<double> unused, FView<double> vprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> v, FView<int32_t> kprop, int32_t &nval, int32_t k, int32_t nnel,
            int32_t npi);
// Mobility tensor of the phase pair (i, j).
void calk47(FView<double> out, FView<double> unused, FView<double> vprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> v, FView<double> unused8, FView<int32_t> kprop, int32_t &nval, int32_t i,
            int32_t j, int32_t nnel, int32_t npi);
void calvns(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> v, int32_t ndim, int32_t &nval, int32_t nnel, int32_t npi);
void caltns(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> v, int32_t ndim, int32_t &nval, int32_t nnel, int32_t npi);
void calans(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> v, int32_t ndim, int32_t &nval, int32_t nnel, int32_t npi);
void calpns(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> v, int32_t ndim, int32_t &nval, int32_t k, int32_t nnel, int32_t npi);
void calbns(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> v, int32_t ndim, int32_t &nval, int32_t k, int32_t nnel, int32_t npi);
void calkns(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> unused, FView<double> n,
            FView<double> v, int32_t ndim, int32_t &nval, int32_t i, int32_t j, int32_t nnel, int32_t npi);
// The pair's tensor at the upstream node of the mean driving gradient of
// phase i (model 77): one block for the element.
void calkdc(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> v, int32_t ndim, int32_t i, int32_t j, int32_t nnel, int32_t npi);
// The tangent counterpart of that upwinded tensor: at every point (stride
// ndim) sum_j dK_ij/dP_k grad P2_j, the derivative taken at the unknowns of
// the upstream node of phase i, P2 the pressures of u.at(off + 1).  Called
// by no element code.
void clktdc(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, int32_t ndim, int32_t &stride, int32_t i, int32_t k, int32_t nnel,
            int32_t off, int32_t npi);

// Phase-change factor e = 1e6 Mu l of models 6 and 76.
double phase_change_factor(FView<double> vprop);

// Storage coefficient N_ij and the five derivative terms of the tangent;
// u2 = u.at(off + 1) holds the second vector of unknowns.  Under plane
// stress the terms of models 6 and 76 to 79 condense eps_zz out point by
// point; caln47, clnt47 and clbe47 then read the element's states (state,
// empty for none) for the strain across the plate in the porosity.
void caln47(FView<double> out, FView<double> state, FView<double> vprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, FView<int32_t> kprop, int32_t &stride, int32_t i, int32_t j,
            int32_t nnel, int32_t npi);
void clnt47(FView<double> out, FView<double> state, FView<double> vprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, FView<int32_t> kprop, int32_t &stride, int32_t i, int32_t k,
            int32_t nnel, int32_t off, int32_t npi);
void clnd47(FView<double> out, FView<double> unused, FView<double> vprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, FView<int32_t> kprop, int32_t &stride, int32_t i, int32_t nnel,
            int32_t off, int32_t npi);
void clkt47(FView<double> out, FView<double> unused, FView<double> vprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, FView<double> unused8, FView<int32_t> kprop, int32_t &stride,
            int32_t i, int32_t k, int32_t nnel, int32_t off, int32_t npi);
void clbt47(FView<double> out, FView<double> unused, FView<double> vprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, FView<int32_t> kprop, int32_t &stride, int32_t k, int32_t nnel,
            int32_t npi);
void clbe47(FView<double> out, FView<double> state, FView<double> vprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, FView<int32_t> kprop, int32_t &stride, int32_t i, int32_t k,
            int32_t nnel, int32_t npi);
void calnns(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, int32_t ndim, int32_t &stride, int32_t i, int32_t j, int32_t nnel,
            int32_t npi);
void clntns(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, int32_t ndim, int32_t &stride, int32_t i, int32_t k, int32_t nnel,
            int32_t off, int32_t npi);
void clndns(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, int32_t ndim, int32_t &stride, int32_t i, int32_t nnel, int32_t off,
            int32_t npi);
// The pressure gradient is taken in physical coordinates (inverse Jacobian
// of the point), as the tangent integrates it.
void clktns(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, int32_t ndim, int32_t &stride, int32_t i, int32_t k, int32_t nnel,
            int32_t off, int32_t npi);
void clbtns(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, int32_t ndim, int32_t &stride, int32_t k, int32_t nnel, int32_t npi);
void clbens(FView<double> out, FView<double> vprop, FView<int32_t> kprop, FView<double> x, FView<double> n,
            FView<double> dn, FView<double> u, int32_t ndim, int32_t &stride, int32_t i, int32_t k, int32_t nnel,
            int32_t npi);

// Darcy velocity of phase ia, two values a node (mode 1) or point (mode 2);
// another mode leaves w.
void vfil47(FView<int32_t> nodes, FView<double> x, FView<int32_t> kprop, FView<double> vprop, FView<double> v,
            FView<double> w, FView<double> n, FView<double> dn, FView<double> unused, int32_t ia, int32_t mode,
            int32_t nnel, int32_t npi, std::string_view name);
// No model of the family gives a convergence estimate: r = nr zeros.
void conv47(FView<double> r, int32_t nr);

// ---- Point interpolation, strain contraction, gradient, elastic matrix ----
// (family47_geometry.cpp).  nw, dnw: work areas of nnel and 2 nnel values;
// coefficients c a stride lc apart (0: one for every point).

// out(i) = c(1 + (i - 1) lc) phi(x_i) at the npi points of the rule.
void mapr47(FView<int32_t> nodes, FView<double> out, FView<double> unused, FView<double> phi, FView<double> nw,
            FView<double> dnw, FView<double> c, int32_t lc, int32_t nnel, int32_t &npi, std::string_view name);
// out(i) = sum_m c((i - 1) lc + m) e_m with e the strain (xx, yy, engineering
// xy, hoop when INAT = kprop(2) is 2) of the nodal vector field v.
void made47(FView<int32_t> nodes, FView<double> x, FView<double> out, FView<int32_t> kprop, FView<double> v,
            FView<double> nw, FView<double> dnw, FView<double> c, int32_t lc, int32_t nnel, int32_t &npi,
            std::string_view name);
// f_i grad phi at the nodes (mode 1) or at the points (mode 2, shapes np and
// reference derivatives dnp of the caller); another mode leaves out.
void grad47(FView<int32_t> nodes, FView<double> x, FView<double> out, FView<int32_t> unused, FView<double> phi,
            FView<double> np, FView<double> dnp, FView<double> c, int32_t lc, int32_t mode, int32_t nnel, int32_t npi,
            std::string_view name);
// The elastic matrix of cald1 for models 1 to 6 and 76 to 89 (problem kind
// INAT = kprop(2), model argument 1); for any other model d is left alone.
void cald47(FView<int32_t> kn, double ep, FView<double> vprop, FView<double> vcore, FView<double> vdn, int32_t unused,
            FView<int32_t> kprop, int32_t mode, FView<double> d, FView<double> blocks, int32_t &stride, int32_t inel,
            int32_t unused13, int32_t npi, std::string_view type, int32_t icod);

// ---- Element matrices (family47_matrices.cpp) ---------------------------
//
// ndle x ndle matrices in component order (all u_x, all u_y, p_1 of every
// node, ..., T of every node), kloce rewritten from node order into that
// order.  values: ndle nodal values in node order (rgt47: the element's
// whole value blocks, block 2 at ndle + 1).  vprel: the group's reals after
// its material words (word 1: the thickness in plane stress, which every
// block carries).  flag 0: the coupled matrix of the step; 1: the
// permeability and conductivity blocks times dt alone.  The mid-side tie is
// applied when dt < 1e-20 or for the mixed types.
void rig47(FView<double> vke, FView<double> vcore, FView<int32_t> kloce, FView<int32_t> kprop, FView<double> vprop,
           FView<double> vprel, FView<int32_t> kne, FView<double> vint, FView<double> values, FView<double> vle,
           int32_t nnel, int32_t ndle, int32_t npg, std::string_view type, int32_t flag, int32_t icod);
// The matrix of rig47 (flag 0) plus the derivatives of the mobilities,
// moduli and Biot coefficients; not symmetric.
void rgt47(FView<double> vke, FView<double> vcore, FView<int32_t> kloce, FView<int32_t> kprop, FView<double> vprop,
           FView<double> vprel, FView<int32_t> kne, FView<double> vint, FView<double> vdle, FView<double> vle,
           int32_t ndle, int32_t nnel, int32_t npg, std::string_view type, int32_t icod);

// One-unknown form of the mid-side tie: for the T6 and Q8 shapes (T10, P15
// in 3D) the row and column of unknown k (1 .. the node's count) of each
// mid-side node of the ndle x ndle matrix a, in component order, go half
// onto each corner of its side and are cleared.  Any other shape, or k
// outside the node's unknowns, stops with "(RIGNDI)".  Called by no element
// code.
void rigndi(FView<double> a, int32_t k, int32_t ndle, int32_t nnel, std::string_view type);

// ---- Result printing and spare routines (family47_results.cpp) ---------

// Free enthalpy of every phase at the nodes of the selected elements of
// group igr (print code 7 in rgdt word 1), from the solution vut of the
// free equations and the prescribed values vdimp; knod: NNT integers of
// work, left holding the printed nodes in increasing order.
void impc47(FView<int32_t> kdlnc, FView<double> vdimp, FView<int32_t> kneq, FView<double> vut, FView<int32_t> knod,
            const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, const FArray<int32_t> &kpgre,
            const FArray<int32_t> &kimrc, FView<double> vprop, FView<int32_t> kprop, int32_t igr);

// One-unknown form of the mid-side treatment of a vector: unknown k of
// every mid-side node of the T6 and Q8 shapes (T10, P15 in 3D) goes half to
// each corner of its side and is cleared.  mode 1: v in component order
// ((k - 1) nnel + node); 2: node order ((node - 1) n + k, n the node's
// count of unknowns from the type name).  k above n stops with "(FNDI)";
// another shape prints its name and stops with "(FNDI)".  Called by no
// element code.
void fndi(FView<double> v, int32_t k, int32_t mode, int32_t nnel, std::string_view type);

// Phase-change coefficient mu = VPROP(34) dt of models 6 and 76 (0 for the
// others); for those two it also keeps in record comu the range of
// |G_1 - G_2| met at p(1), p(2), t since the iteration counter last
// changed and prints it.  Called by no element code.
void calmu(FView<int32_t> kprop, FView<double> vprop, FView<double> unused, FView<double> p, double t, double &mu,
           int32_t ndim);

} // namespace voran
