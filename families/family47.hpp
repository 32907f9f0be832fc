// Element family 47 (prefix AB): two-dimensional thermo-hydro-mechanical
// elements with several fluid phases, u_x, u_y, p_1 .. p_NPH, T at every
// node.  The material layout and laws are in laws/multiphase.hpp.
#pragma once

#include "kernel/array.hpp"
#include "laws/classical.hpp"

#include <cstdint>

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

} // namespace voran
