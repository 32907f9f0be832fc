// Geometry of the 2D crack-tip elements of family 12 (prefix RB): RBT6, the
// eight-node quadrilateral whose side xi = -1 is collapsed onto node 1 (the
// crack tip), and RBQ8, the eight-node serendipity quadrilateral.  Both are
// integrated by a product Gauss rule on the reference square.  The element
// shape is given by characters 3 and 4 of the type name ("T6" or "Q8").
//
// Shape functions: NNEL values per point; derivatives (dN/dxi, dN/deta)
// node after node.  Nodal stresses: xx, yy, xy, zz per node.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// Shape functions and their reference derivatives at (xi, eta).  Another
// shape prints a message on the listing and leaves vn and vdn unchanged.
void itrp12(double xi, double eta, FView<double> vn, FView<double> vdn, std::string_view type);

// The points of the product rule (3 x 3, or 2 x 2 for icod 11), xi outer and
// eta inner: weights w, coordinates xi and eta, their count npg.  kn and
// vcore are not read.  Another shape stops the run.
void cpnt12(FView<int32_t> kn, FView<double> vcore, FView<double> w, FView<double> xi, FView<double> eta,
            int32_t &npg, std::string_view type, int32_t icod);

// The integration block after the weights: shape functions and derivatives
// at every point, and the weighted products (in reference coordinates) of
// the derivatives (vdd, pairs j <= k) and of the shape functions (vnn,
// pairs m <= m').  kn is not read.
void int12(FView<int32_t> kn, FView<double> w, FView<double> vn, FView<double> vdn, FView<double> vdd,
           FView<double> vnn, FView<double> xi, FView<double> eta, int32_t nnel, int32_t npg, std::string_view type);

// Stresses at the nodes (4 per node into sig) from the nodal displacements
// vdle (x, y of each node): RBQ8 from the 2 x 2 Gauss points extrapolated to
// the corners, RBT6 at its nodes, the crack tip (node 1) left at zero.  d is
// the elastic matrix (3 x 3 by columns) of each point at `stride`; vn and
// vdn are scratch areas.
void cont12(FView<int32_t> kn, FView<double> vcore, FView<double> sig, FView<int32_t> kprop, FView<double> vdle,
            FView<double> vn, FView<double> vdn, FView<double> d, int32_t stride, int32_t nnel, std::string_view type);

} // namespace voran
