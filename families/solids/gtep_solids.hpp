// The large-strain element library of the 2D and 3D solids (families 1 and
// 2) under material model 74: tangent stiffness and internal forces in a
// total Lagrangian setting written with spatial quantities (option codes
// 246 and 546), and the Cauchy stresses at the nodes (code 746).
//
// X: the element's initial coordinates, u: its total displacements since
// the initial configuration, NDIM per node, node by node.  Stress vectors:
// plane strain (xx, yy, xy), axisymmetry (xx radial, yy axial, xy, zz
// hoop), 3D (xx, yy, zz, xy, xz, yz: xz before yz).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// Spatial gradients gradx (NDIM per node), F (NDIM x NDIM by columns) and
// det F at one point, from its reference derivatives dn (NDIM per node) and
// the inverse reference Jacobian j0inv.  2D: at most 9 nodes.
void stp1gtep2d(FView<double> gradx, FView<double> f, FView<double> u, FView<double> dn, FView<double> j0inv,
                FView<double> x, int32_t nnel, double &detf);
void stp1gtep3d(FView<double> gradx, FView<double> f, FView<double> u, FView<double> dn, FView<double> j0inv,
                FView<double> x, int32_t nnel, double &detf);

// KE (NDLE x NDLE, full square, by columns) and FE (minus the internal
// forces) of one element from the integration data vint (weights, shape
// values, reference derivatives): NDIM 2 with INAT 1 plane strain, INAT 2
// axisymmetry, NDIM 3.  Any other case writes nothing; check_gtep_group
// refuses such groups before the first step, and this routine asserts it.
void riggtep(FView<double> ke, FView<double> fe, FView<double> x, FView<double> u, FView<int32_t> kprop,
             FView<double> vprop, FView<double> vint, int32_t ndim, int32_t nnel, int32_t npg);
void riggtep2d(FView<double> ke, FView<double> fe, FView<double> x, FView<double> u, int32_t imod,
               FView<double> vprop, FView<double> vint, int32_t nnel, int32_t npg);
void riggtep2a(FView<double> ke, FView<double> fe, FView<double> x, FView<double> u, int32_t imod,
               FView<double> vprop, FView<double> vint, int32_t nnel, int32_t npg);
void riggtep3d(FView<double> ke, FView<double> fe, FView<double> x, FView<double> u, int32_t imod,
               FView<double> vprop, FView<double> vint, int32_t nnel, int32_t npg);

// Refuses (status 1001, naming the group) a group that the large-strain
// solids cannot compute: a material model other than 74, or a 2D problem
// kind other than plane strain (1) and axisymmetry (2).
void check_gtep_group(int32_t group, FView<int32_t> kprop, int32_t ndim);

// Cauchy stresses at the element's nodes into out, 4 per node in 2D (xx,
// yy, xy, zz) and 6 in 3D, extrapolated from the points by element shape
// (the shape code from character 3 of the type name).  kn: the node numbers
// handed on to the extrapolators; vn, vdn: shape values and reference
// derivatives of the points.
void contgtep1(FView<int32_t> kn, FView<double> x, FView<double> out, FView<int32_t> kprop, FView<double> vprop,
               FView<double> u, FView<double> vn, FView<double> vdn, int32_t nnel, int32_t npg,
               std::string_view type);
void contgtep2(FView<int32_t> kn, FView<double> x, FView<double> out, FView<int32_t> kprop, FView<double> vprop,
               FView<double> u, FView<double> vn, FView<double> vdn, int32_t nnel, int32_t npg,
               std::string_view type);

} // namespace voran
