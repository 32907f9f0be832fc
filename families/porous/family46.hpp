// Family 46 (OT: three-dimensional thermo-poro-mechanics, u_x, u_y, u_z, p,
// T at every node): integration data, element matrices, their point terms
// and the result helpers of the element routine elem46.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// Areas of the integration data of a family-46 element (g = NPI, n = NNEL):
// weights, shape functions, reference derivatives (xi, eta, zeta per node),
// block A of derivative products (the layout rigiso and kiso read), block B
// of shape products (masiso) and block C of shape-derivative products.
struct Vint46 {
    FView<double> w, n, dn, dd, nn, nd;
};
Vint46 vint46(FView<double> vint, int32_t nnel, int32_t npi);

// Fills the shapes, derivatives and blocks A, B, C of the points (xi, eta,
// zeta) whose weights are already in w.
void int46(FView<int32_t> kn, FView<int32_t> kprop, FView<double> w, FView<double> n, FView<double> dn,
           FView<double> a, FView<double> b, FView<double> c, FView<double> xi, FView<double> eta, FView<double> zeta,
           int32_t nnel, int32_t npi, std::string_view type);

// ---- Point terms (one set for the element: stride 0, except cald46) ----
// Tensors of permeability and conductivity: 3 x 3 by columns; Biot and
// thermo-mechanical tensors: xx, yy, zz, xy, yz, xz.
void calk46(FView<double> r, FView<int32_t> kn, FView<double> vprop, FView<double> x, FView<double> w,
            FView<double> state, FView<int32_t> kprop, int32_t &stride);
void calt46(FView<double> r, FView<int32_t> kn, FView<double> vprop, FView<double> x, FView<double> w,
            FView<int32_t> kprop, int32_t &stride);
void calv46(FView<double> r, FView<int32_t> kn, FView<double> vprop, FView<double> x, FView<double> w,
            FView<int32_t> kprop, int32_t &stride);
void caln46(FView<double> r, FView<int32_t> kn, FView<double> vprop, FView<double> x, FView<double> w,
            FView<int32_t> kprop, int32_t &stride);
void calp46(FView<double> r, FView<int32_t> kn, FView<double> vprop, FView<int32_t> kprop, int32_t &stride);
void calb46(FView<double> r, FView<int32_t> kn, FView<double> vprop, FView<int32_t> kprop, int32_t &stride);
void cala46(FView<double> r, FView<int32_t> kn, FView<double> vprop, FView<int32_t> kprop, int32_t &stride);
// Drained elasticity through cald2: model 1 (isotropic) for IMOD 1 and 3 to
// 75, model 2 (orthotropic) for IMOD 2, nothing otherwise.
void cald46(FView<int32_t> kn, FView<double> vprop, FView<double> x, FView<double> dn, FView<int32_t> kprop,
            int32_t mode, FView<double> d, FView<double> blocks, int32_t &stride, int32_t nnel, int32_t npi,
            std::string_view type, int32_t icod);
// The orthotropy axis of model 2 (the material axis 3 of cald2's model 2,
// from TETA and PHI in words 7 and 8) and the tensor c1 (I - a a^T) + c2 a a^T.
void orthotropic_tensor(FView<double> vprop, double c1, double c2, FView<double> r);

// ---- Matrices (block order: all u_x, u_y, u_z, p, T) ----
// Permeability and conductivity blocks times dt (option 1) or -theta dt.
void rk46(FView<double> vke, FView<double> x, FView<int32_t> loc, FView<int32_t> kprop, FView<double> vprop,
          FView<int32_t> kn, FView<double> vint, FView<double> state, int32_t ndle, int32_t nnel, int32_t npi,
          int32_t option);
// The linear coupled matrix; loc rewritten in block order.
void rig46(FView<double> vke, FView<double> x, FView<int32_t> loc, FView<int32_t> kprop, FView<double> vprop,
           FView<int32_t> kn, FView<double> vint, FView<double> state, int32_t nnel, int32_t ndle, int32_t npi,
           std::string_view type);

// ---- Results ----
// r_a = -(K^T grad v)_a at the nodes (mode 1) or at the given points
// (mode 2); K one 3 x 3 matrix per location at `stride` (0: one for all).
void grad46(FView<int32_t> kn, FView<double> x, FView<double> r, FView<int32_t> unused, FView<double> v,
            FView<double> n, FView<double> dn, FView<double> k, int32_t stride, int32_t mode, int32_t nnel,
            int32_t npi, std::string_view type);
// Point values (c per point) spread to the nodes, in place.
void extn2(FView<int32_t> unused, FView<double> values, int32_t c, int32_t nnel, std::string_view type);
// sigma_i -= v_i c_i at the nodes (six components).
void cont46(FView<int32_t> unused, FView<double> sig, FView<int32_t> unused2, FView<double> v, FView<double> c,
            int32_t stride, int32_t nnel);
// sigma_p -= v(p) c_p at the points of the nolint rule; npi receives its count.
void cong46(FView<int32_t> kn, FView<double> sig, FView<int32_t> unused, FView<double> v, FView<double> n,
            FView<double> dn, FView<double> c, int32_t stride, int32_t nnel, int32_t &npi, std::string_view type);
// r_p = c_p . eps_p + c1_p x_p - c2_p y_p at the points of the nolint rule.
void maen46(FView<int32_t> kn, FView<double> x, FView<double> r, FView<int32_t> unused, FView<double> u,
            FView<double> fx, FView<double> fy, FView<double> n, FView<double> dn, FView<double> c,
            FView<double> c1, FView<double> c2, int32_t sc, int32_t s1, int32_t s2, int32_t nnel, int32_t &npi,
            std::string_view type);

} // namespace voran
