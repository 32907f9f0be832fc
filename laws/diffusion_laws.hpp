// Laws of the diffusion families at one point: conductivity tensors,
// capacities, exchange coefficients and unsaturated-flow functions in closed
// form, and their derivatives with respect to the unknown.
//
// Conventions shared by every law here:
// - u is the unknown at the point (temperature, head, pressure or humidity);
//   x, y, z its coordinates (z is 0 in 2D).
// - vprop is the group's real properties from word 1.  The base tensor K0 is
//   vprop(1..3) = KX, KY, KXY in 2D and vprop(1..6) = KX, KY, KZ, KXY, KYZ,
//   KXZ in 3D; the base capacity C0 is vprop(4) in 2D, vprop(7) in 3D.
// - An output tensor is NDIM x NDIM (codl word 1) by columns: 2D (KX, KXY,
//   KXY, KY), 3D (KX, KXY, KXZ, KXY, KY, KYZ, KXZ, KYZ, KZ).  A tensor law
//   writes nothing when NDIM is neither 2 nor 3.
// - The unsaturated-flow laws work on the pressure head h = u - (x VERTIX +
//   y VERTIY + z VERTIZ) (record verti); h >= 0 is the saturated branch.
// - Temperatures are in degrees C, shifted by 273 in the activation factors.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// factor x K0 in the output layout of NDIM (nothing when NDIM is neither 2
// nor 3).
void scaled_base_tensor(FView<double> tensor, FView<double> vprop, double factor);

// ---- Closed-form conduction, capacity and exchange laws ----------------

// (1 + u) K0 and its derivative K0 (non-linear model -3).
void aknl(double u, double x, double y, double z, FView<double> tensor, FView<double> vprop);
void atknl(double u, double x, double y, double z, FView<double> tensor, FView<double> vprop);
// Humidity conductivity f(u, T) K0 (model -4): with A, B, Q, LONG, TEMP the
// five words after C0, f = LONG^2 / TEMP A exp(B u) TK / 293
// exp(Q (1/293 - 1/TK)), TK = T + 273 (T = 0 read as 20; LONG and TEMP 0
// read as 1).  atknlt: the diagonal of its derivative in u, B f K0(i, i).
void aknlt(double u, double t, double x, double y, double z, FView<double> tensor, FView<double> vprop);
void atknlt(double u, double t, double x, double y, double z, FView<double> tensor, FView<double> vprop);
// (1 + u) C0 and its derivative C0.
double cnl(double u, double x, double y, double z, FView<double> vprop);
double ctnl(double u, double x, double y, double z, FView<double> vprop);
// Exchange coefficient CE / (1 - u) and its derivative CE / (1 - u)^2
// (CE = vprop(1)); u = 1 stops the run naming the element being computed.
double echnl(double u, double x, double y, double z, FView<double> vprop);
double echtnl(double u, double x, double y, double z, FView<double> vprop);
// Exchange coefficient B (2 C100 - Ceq - u) LONG / TEMP and its derivative
// -B LONG / TEMP (B, C100, Ceq, LONG, TEMP = vprop(1..5)).
double echnlt(double u, double x, double y, double z, FView<double> vprop);
double ectnlt(double u, double x, double y, double z, FView<double> vprop);
// Multilayer aquifer (model 5, 2D): the transmissivity of the layers below
// the head h (or, when nappe word 3 is 0, their thickness-weighted mean
// conductivity) from the layer bottoms zb(1..NL), NL = nappe word 1, and the
// layer coefficients KX, KY, KXY, S at vprop(4 (m - 1) + 1 ..); leaves the
// storage coefficient of the layer holding h in aknap word p.
void aknapp(double h, FView<double> tensor, FView<double> vprop, FView<double> zb, int32_t p);

// ---- Unsaturated-flow laws in closed form ------------------------------

// Model 4: Kr K0, (dKr/dh) K0, water content, capacity and its derivative.
void aknsat(double u, double x, double y, double z, FView<double> tensor, FView<double> vprop);
void atnsat(double u, double x, double y, double z, FView<double> tensor, FView<double> vprop);
double cteta(double u, double x, double y, double z, FView<double> vprop);
double cnsat(double u, double x, double y, double z, FView<double> vprop);
double ctnsat(double u, double x, double y, double z, FView<double> vprop);
// Models 41 (sand) and 42 (clay); another model number gives 0.
void aknst1(double u, double x, double y, double z, FView<double> tensor, FView<double> vprop, int32_t model);
void atnst1(double u, double x, double y, double z, FView<double> tensor, FView<double> vprop, int32_t model);
double cteta1(double u, double x, double y, double z, FView<double> vprop, int32_t model);
double cnsat1(double u, double x, double y, double z, FView<double> vprop, int32_t model);
double ctnst1(double u, double x, double y, double z, FView<double> vprop, int32_t model);
// Model 43 (van Genuchten water content, Gardner permeability): aknst2 gives
// Kr K0 (ind 0) or (dKr/dh) K0 (ind not 0); cteta2 sets `result` to the
// water content (ind 0), the capacity (1) or its derivative (2).
void aknst2(double u, double x, double y, double z, FView<double> tensor, FView<double> vprop, int32_t model,
            int32_t ind);
void cteta2(double &result, double u, double x, double y, double z, FView<double> vprop, int32_t model, int32_t ind);

} // namespace voran
