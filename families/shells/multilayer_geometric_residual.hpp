// The geometrically non-linear (von Karman) residual of one layer of a
// multilayer shell (multilayer_geometric_residual.cpp): library routines
// that no option code calls, in the calling style of the layer force
// routines.  VPE1: the layer's nodal thicknesses, then its eccentricity.
// SIG: the stresses, per point (KSTEP > 0: point p of layer icou at
// 6 G3 (icou - 1) + KSTEP (p - 1) + 1, NCS components xx, yy, xy, ...) or
// NVN nodal values of NCS components each from word 1 (KSTEP = 0), the
// components beyond NCS taken as 0 (at most 3 used by the facets, 6 by the
// curved layers; only xx, yy and xy enter the forces).
#pragma once

#include "families/shells/flat_facets.hpp"
#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// B_NL of a facet at a point (3 rows, 6 NC columns) from its quadratic
// (triangle: six) or serendipity (eight) function values there, the local
// unknowns u and the side coefficients: the variation of (bx^2/2, by^2/2,
// bx by), bx and by the Discrete Kirchhoff rotations; only the columns of
// w, theta x and theta y are non-zero.
void bnl53(double b[3][18], const double n6[6], FView<double> u, const flat::Sides<3> &sides);
void bnl54(double b[3][24], const double n8[8], FView<double> u, const flat::Sides<4> &sides);
// B_NL of a curved layer at a point (3 x 36 into b6 for 6 nodes, 3 x 48
// into b8 for 8 nodes, both cleared, by columns): S P, P the global x and y
// derivatives of w per unknown, S = (wx, 0; 0, wy; wy, wx) at u (global).
// g: the point's inverse Jacobian (3 x 3 by columns), its in-plane entries
// below 1e-15 set to 0 in place.
void bnl168(FView<double> b6, FView<double> b8, FView<double> u, FView<double> pn, FView<double> pdn, double zeta,
            FView<double> g, FView<double> normals, FView<double> vpe1, int32_t nne);

// The residual R (ndof values, cleared first; global axes) of layer icou
// of a 3-node (18) or 4-node (24) facet from its local unknowns u: the
// integration data tables of the element (weights; triangle: linear,
// six-node and six-node derivative rows; quadrilateral: xi, eta, bilinear
// functions and derivatives, eight-node functions and derivatives).
void resnl153(FView<double> u, FView<double> vpe1, FView<double> r, FView<double> x, FView<double> w,
              FView<double> n3, FView<double> n6, FView<double> dn6, FView<double> sig, int32_t ndof, int32_t icou,
              int32_t kstep, int32_t ncs, int32_t nvn, int32_t npi);
void resnl154(FView<double> u, FView<double> vpe1, FView<double> r, FView<double> x, FView<double> w,
              FView<double> xi, FView<double> eta, FView<double> n4, FView<double> dn4, FView<double> n8,
              FView<double> dn8, FView<double> sig, int32_t ndof, int32_t icou, int32_t kstep, int32_t ncs,
              int32_t npi, int32_t nvn);
// The same of a curved 6- or 8-node layer from its global unknowns, each
// point at the layer's mid-surface with the weight 2 W det J (w, vn, vdn:
// the weights, functions and derivative pairs of the points).  ndof is set
// to 6 nne; another node count leaves R cleared.
void resnl1568(FView<double> u, FView<double> vpe1, FView<double> r, FView<int32_t> kn, FView<double> x,
               FView<double> w, FView<double> vn, FView<double> vdn, FView<double> sig, int32_t &ndof, int32_t icou,
               int32_t kstep, int32_t ncs, int32_t nne, int32_t npi);

} // namespace voran
