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

// Elevation x VERTIX + y VERTIY + z VERTIZ of a point (record verti), and
// the pressure head u - elevation of the unknown u there.
double elevation(double x, double y, double z);
double pressure_head(double u, double x, double y, double z);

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

// ---- Spline slopes and tabulated laws ----------------------------------
//
// A table is nc >= 2 points: abscissae tx (strictly increasing), values ty
// and slopes td (dY/dX at the points), each passed from its first value.
// Between two points the curve is the cubic Hermite polynomial of the end
// values and slopes.  A value law stores the cubic it used for point (or
// node) i in the law state record dtnls; the derivative laws called next for
// the same point reuse it.  Outside the table a value law returns the end
// value and a derivative law 0.

// Slopes d(1..m+1) of the cubic interpolating spline (continuous second
// derivative) through (x, y), m = |n| intervals: n > 0 takes the chords of
// the end intervals as end slopes, n < 0 keeps d(1) and d(m+1) as given; one
// interval gives the chord slope at both ends.
void spline(FView<double> x, FView<double> d, FView<double> y, int32_t n);

// Model 3: K = f(u) K0 and its derivative f'(u) K0, C = C0 f(u) and C0 f'(u),
// f the table looked up at u.
void aknls(double u, double x, double y, double z, FView<double> tensor, FView<double> vprop, FView<double> tx,
           FView<double> ty, FView<double> td, int32_t nc, int32_t i);
void atknls(double u, double x, double y, double z, FView<double> tensor, FView<double> vprop, FView<double> tx,
            int32_t nc, int32_t i);
double cnls(double u, double x, double y, double z, double c0, FView<double> tx, FView<double> ty, FView<double> td,
            int32_t nc, int32_t i);
double ctnls(double u, double x, double y, double z, double c0, FView<double> tx, int32_t nc, int32_t i);
// Exchange model 3: CE f(u) and CE f'(u).
double echnls(double u, double x, double y, double z, double ce, FView<double> tx, FView<double> ty,
              FView<double> td, int32_t nc, int32_t i);
double ectnls(double u, double x, double y, double z, double ce, FView<double> tx, int32_t nc, int32_t i);

// Unsaturated flow by tables (models 40 and 44): relative permeability Kr
// (table kr, slopes krs) and water content (table w, slopes ws) against the
// pressure head h = u - elevation.  flag (vprop(9) of model 40): 0 the
// unknown is the head; 1 the unknown is the Kirchhoff potential (then the
// table of vprop from word 10 carries the potentials of its points after its
// five columns), except under ICOD 77, which always takes the head.
// aknsts: Kr K0 (flag 1: K0, or Kr K0 under ICOD 626); a negative Kr stops
// with message 450.  atnsts: dKr/du K0.  cnsts: the capacity d(water
// content)/du times c0; ctnsts its derivative; ctsts the water content times
// c0 (after aknsts under ICOD 77).  Call order for one point: aknsts,
// atnsts, cnsts, ctnsts.
void aknsts(double u, double x, double y, double z, FView<double> tensor, FView<double> vprop, FView<double> tx,
            FView<double> kr, FView<double> krs, int32_t nc, int32_t i, int32_t flag, int32_t icod);
void atnsts(double u, double x, double y, double z, FView<double> tensor, FView<double> vprop, FView<double> tx,
            int32_t nc, int32_t i, int32_t flag);
double cnsts(double u, double x, double y, double z, double c0, FView<double> tx, FView<double> w, FView<double> ws,
             int32_t nc, int32_t i, int32_t flag, int32_t icod);
double ctnsts(double u, double x, double y, double z, double c0, FView<double> tx, int32_t nc, int32_t i,
              int32_t flag);
double ctsts(double u, double x, double y, double z, double c0, FView<double> tx, FView<double> w, FView<double> ws,
             int32_t nc, int32_t i, int32_t flag);

// Kirchhoff transform of the model-40 table of vprop (from word 10: heads,
// Kr, its slopes at word 10 + 3 nc and the potentials at 10 + 5 nc):
// phi(h) = phi(X(j + 1)) + integral of Kr from X(j + 1) to h.  mode 0: head
// to potential, 1: potential to head, both with the elevation of (x, y, z);
// 2 and 3 the same without; another mode does nothing.  index: the interval
// j (X(j) <= h < X(j + 1)), 0 below the table, nc above it.
void kirlhu(double &head, double &phi, double x, double y, double z, FView<double> vprop, int32_t nc, int32_t &index,
            int32_t mode);

// Apparent heat capacity of the frost law of module GELS, the latent heat
// of freezing spread over the temperatures near 0: C(s) + 0.5 L / (|T| +
// 0.1), s = 1 (unfrozen) when T >= 0, 2 (frozen) when T < 0; divided by
// lambda(s) when option is 2.  c and lambda hold the unfrozen then the
// frozen value.
double capcal(int32_t option, double t, double latent, FView<double> c, FView<double> lambda);

} // namespace voran
