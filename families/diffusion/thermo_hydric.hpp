// The thermo-hydric element matrices of module DTTH (option 244 of the
// diffusion families 21 and 22, options 244 and 544 of the exchange
// families 23 and 24): one implicit-Euler step of length dt = rtxo at the
// current iterate, the step matrix in vke (ndle x ndle by columns, full)
// and the residual of the step in vfe.
//
//   IMOD   model                                      2D        3D
//   1      conduction with the hydration heat of      rig21     rig22
//          the cement (groups flagged in grina)
//   3      conduction with tabulated K(T), C(T)       rignl21   rignl22
//   88     moisture diffusion in concrete, the        righ21    righ22
//          diffusivity activated by the temperature
//   other  zero matrix and vector
//
// Element values vdle: three blocks of asse word 4 reals, the current
// iterate, the values at the start of the step and the temperatures of
// model 88.  Integration data vint: the NPI weights, the shape functions
// (NNEL per point), the reference derivatives (NDIM per node and point).
// Temperatures in degrees C, shifted by 273 in the activation factors.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Largest node count of an element of families 21 and 22.
inline constexpr int32_t kThermoHydricNodes = 27;

// The rate factor A of the heat-release law (qab, cqab) at the heat value q:
// the mean of FQEXO at the ends of the last interval k of QEXO with
// QEXO(k) <= q <= QEXO(k + 1); a value below the table takes the first
// interval, one above it gives 0 (all the heat is released).  Zero when no
// law has been read.
double hydration_rate(double q);

// Clears vke (ndle x ndle) and vfe (ndle), then adds the step matrix and
// residual of the group's model (table above); state: two reals per point,
// the heat released at the start (2p - 1) and at the end (2p, written) of
// the step, for model 1.
void rig2x(FView<double> vke, FView<double> vfe, FView<double> vcore, FView<double> vdle, FView<int32_t> kprop,
           FView<double> vprop, FView<double> vpree, FView<double> vint, int32_t ndle, FView<double> state,
           int32_t ndim, int32_t nnel, int32_t npi);

// The models, adding into vke (leading dimension nnel) and vfe; w, vn, vdn
// the blocks of the integration data.  inat 2: axisymmetric (x the radius,
// every point weighted by 2 pi r); n the table size of model 3.
void rig21(FView<double> vke, FView<double> vfe, FView<double> vprop, FView<double> vcore, FView<double> vdle,
           FView<double> w, FView<double> vn, FView<double> vdn, FView<double> state, int32_t nnel, int32_t npi,
           int32_t inat);
void rig22(FView<double> vke, FView<double> vfe, FView<double> vprop, FView<double> vcore, FView<double> vdle,
           FView<double> w, FView<double> vn, FView<double> vdn, FView<double> state, int32_t nnel, int32_t npi);
void rignl21(FView<double> vke, FView<double> vfe, FView<double> vprop, FView<double> vcore, FView<double> vdle,
             FView<double> w, FView<double> vn, FView<double> vdn, int32_t nnel, int32_t npi, int32_t inat,
             int32_t n);
void rignl22(FView<double> vke, FView<double> vfe, FView<double> vprop, FView<double> vcore, FView<double> vdle,
             FView<double> w, FView<double> vn, FView<double> vdn, int32_t nnel, int32_t npi, int32_t n);
void righ21(FView<double> vke, FView<double> vfe, FView<double> vprop, FView<double> vcore, FView<double> vdle,
            FView<double> w, FView<double> vn, FView<double> vdn, int32_t nnel, int32_t npi, int32_t inat);
void righ22(FView<double> vke, FView<double> vfe, FView<double> vprop, FView<double> vcore, FView<double> vdle,
            FView<double> w, FView<double> vn, FView<double> vdn, int32_t nnel, int32_t npi);

// The global derivatives b(., k) = J^-1 dn(., k), k = 1..nnel (ndim 2 or
// 3; another value leaves b untouched).
void stp1dtth(FView<double> b, FView<double> dn, FView<double> inv, int32_t ndim, int32_t nnel);

// Exchange edges (rig2xx, family 23) and faces (rig24x, family 24): vke and
// vfe cleared, then code 244 the exchange matrix, 544 the exchange residual
// against the ambient value teech; model 88 the moisture exchange
// beta(u) = a (b - u) / (b - c)^2 of its coefficients a, b, c, any other the
// linear exchange of coefficient h = VPROP(1).
void rig2xx(FView<double> vke, FView<double> vfe, FView<double> vcore, FView<double> vdle, FView<int32_t> kprop,
            FView<double> vprop, FView<double> vint, int32_t ndle, int32_t nnel, int32_t npi, int32_t icod);
void rig24x(FView<double> vke, FView<double> vfe, FView<double> vcore, FView<double> vdle, FView<int32_t> kprop,
            FView<double> vprop, FView<double> vint, int32_t ndle, int32_t nnel, int32_t npi, int32_t icod);

} // namespace voran
