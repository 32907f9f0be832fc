// The solid elements of module MCCB (families 1 and 2 under the concrete
// law of models 58 and 59): tangent matrix and minus the internal forces
// (option codes 245 and 545), and the output stresses at the nodes (745).
//
// Element inputs: X the node coordinates and UE the three gathered element
// vectors, each of `asse.ndle` reals with NDIM slots per node: block 1 the
// total displacement, block 2 slot 1 the temperature change and slot 2 the
// hydration degree, block 3 slot 1 the field of option RSI (not used) and
// slot 2 the initial hydration degree.  V the element's point states, 60
// reals per point.  Strain-displacement rows: plane strain xx, yy, xy;
// axisymmetry xx (radial), yy (axial), xy, hoop; 3D xx, yy, zz, xy, xz, yz
// (xz before yz).  Output stresses: 2D xx, yy, xy, zz per node; 3D xx, yy,
// zz, xy, xz, yz per node.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// K (NDIM NNO square, by columns, degrees of freedom node after node) and
// R = - the internal forces, both cleared first, from the integration data
// wint (weights, shape values, reference derivatives).  NDIM 2: INAT 1
// plane strain, INAT 2 axisymmetry, any other INAT leaves K and R as they
// are; NDIM 3 the 3D form.  vprel and ndle are handed on and not used.
void rigmccb(FView<double> k, FView<double> r, FView<double> x, FView<double> ue, FView<int32_t> kprop,
             FView<double> vprop, FView<double> vprel, FView<double> wint, int32_t ndle, FView<double> v,
             int32_t ndim, int32_t nno, int32_t npg);
void rigmccb3d(FView<double> k, FView<double> r, FView<double> vprel, FView<double> vprop, FView<double> x,
               FView<double> ue, FView<double> weights, FView<double> shapes, FView<double> derivs, FView<double> v,
               int32_t ndle, int32_t nno, int32_t npg, int32_t imod, int32_t nk);
void rigmccb2a(FView<double> k, FView<double> r, FView<double> vprel, FView<double> vprop, FView<double> x,
               FView<double> ue, FView<double> weights, FView<double> shapes, FView<double> derivs, FView<double> v,
               int32_t ndle, int32_t nno, int32_t npg, int32_t imod, int32_t nk);
void rigmccb2p(FView<double> k, FView<double> r, FView<double> vprel, FView<double> vprop, FView<double> x,
               FView<double> ue, FView<double> weights, FView<double> shapes, FView<double> derivs, FView<double> v,
               int32_t ndle, int32_t nno, int32_t npg, int32_t imod, int32_t nk);

// The output stresses at the NNO nodes into sign (4 per node in 2D, 6 in
// 3D), from the committed point states (words 1..30) extrapolated by shape
// (from character 3 of the type name; "MTH20" by its whole name).  nodes is
// handed to the extrapolators; vprel, weights and ndle are not used.
void contmccb1(FView<int32_t> nodes, FView<double> x, FView<double> sign, FView<int32_t> kprop, FView<double> vprop,
               FView<double> vprel, FView<double> ue, FView<double> weights, FView<double> shapes,
               FView<double> derivs, FView<double> v, int32_t ndle, int32_t nno, int32_t npg, std::string_view type);
void contmccb2(FView<int32_t> nodes, FView<double> x, FView<double> sign, FView<int32_t> kprop, FView<double> vprop,
               FView<double> vprel, FView<double> ue, FView<double> weights, FView<double> shapes,
               FView<double> derivs, FView<double> v, int32_t ndle, int32_t nno, int32_t npg, std::string_view type);

// For each of 4 components, sn = b times the values of that component at
// the points (sp and sn 4 values per point or node): sortq88 over 8 points
// (b 8 x 8), sortq44 over 4 (b 4 x 4); sn is overwritten.
void sortq88(FView<double> sp, FView<double> sn, FView<double> b);
void sortq44(FView<double> sp, FView<double> sn, FView<double> b);

} // namespace voran
