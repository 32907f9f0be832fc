// Family 45 (OB: two-dimensional thermo-poro-mechanics, u_x, u_y, p, T at
// every node): the element matrices, shared with families 46 and 47
// (rigcpl), and the point-state printer shared with family 46.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// Areas of the integration data of a family-45 element type (g = NPI,
// n = NNEL): weights, shape functions, reference derivatives, then the
// reference integrals of derivative products, shape products and shape
// times derivatives.
struct Vint45 {
    FView<double> w, n, dn, dd, nn, nd;
};
Vint45 vint45(FView<double> vint, int32_t nnel, int32_t npi);

// Coupling C(i, (d - 1) nnel + k) = int N_i S(d, e) dN_k/dx_e dV (plus the
// hoop term in the radial columns when iaxi is 1) of a tensor s given at
// the points (2 ndim values, stride 0 for one tensor); ld nnel.
void rigcpl(FView<double> c, FView<double> x, FView<double> w, FView<double> n, FView<double> dn, FView<double> b6,
            FView<double> b7, FView<double> s, int32_t jflag, int32_t nnel, int32_t npi, int32_t ndim, int32_t stride,
            int32_t iaxi);
// Permeability and conductivity blocks times dt (option 1) or -theta dt.
void rk45(FView<double> vke, FView<double> x, FView<int32_t> loc, FView<int32_t> kprop, FView<double> vprop,
          FView<double> vpree, FView<int32_t> kn, FView<double> vint, FView<double> u, FView<double> state, int32_t nnel,
          int32_t ndle, int32_t npi, int32_t option);
// The linear coupled matrix in block order; loc rewritten in block order.
void rig45(FView<double> vke, FView<double> x, FView<int32_t> loc, FView<int32_t> kprop, FView<double> vprop,
           FView<double> vpree, FView<int32_t> kn, FView<double> vint, FView<double> u, FView<double> state,
           int32_t nnel, int32_t ndle, int32_t npi, std::string_view type);

// Tangent coupled matrix: option 0 the matrix of rig45 with the drained
// block replaced by the integrated tangent of the law (not symmetrised);
// another option the permeability and conductivity blocks alone (+dt for
// 1, -theta dt otherwise).  Folds the mid-side nodes itself.
void rgt45(FView<double> vke, FView<double> x, FView<int32_t> loc, FView<int32_t> kprop, FView<double> vprop,
           FView<double> vpree, FView<int32_t> kn, FView<double> vint, FView<double> u, FView<double> state,
           int32_t nnel, int32_t ndle, int32_t npi, std::string_view type, int32_t option);

// Point states (blocks 3 and 4 of the state vectors) of the selected
// elements of group g.
void impg45(FView<double> unused, FView<double> vlong, int32_t nval, const FArray<int32_t> *kimrc,
            const FArray<int32_t> *kpgre, FView<int32_t> kprop, int32_t g);

} // namespace voran
