// The extra options of the 3D solids (family 2, option codes 201, 202 and
// 702): the element matrix and internal forces of an element, its nodal
// stresses, the laws written on the strain of a point and the 3 x 3
// symmetric eigen decomposition those laws use.
//
// Vectors of six values here are in the law order xx, yy, zz, xy, xz, yz
// (note: xz before yz, unlike the system's 3D vectors), shear strains
// engineering (doubled).  Material matrices D are 6 x 6 by columns in that
// order.  Tensors are 3 x 3 by columns.  Moduli and stresses are in the
// data's stress unit.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// ---- Eigen decomposition of a symmetric 3 x 3 tensor (principal_strains.cpp)

// Cyclic Jacobi with thresholds on the symmetric a (3 x 3, not modified):
// d the eigenvalues d1 >= d2 >= d3; n_k the unit eigenvectors, nk_k = n_k
// n_k^T (3 x 3), r_k = (x^2, y^2, z^2, xy, xz, yz) of n_k, and for the pairs
// (1, 2), (1, 3), (2, 3) q = (2 xi xj, 2 yi yj, 2 zi zj, xi yj + xj yi,
// xi zj + xj zi, yi zj + yj zi).  Without convergence after 50 sweeps the
// run stops, the tensor shown on the screen.
void jacobi3(FView<double> a, FView<double> n1, FView<double> r1, FView<double> n2, FView<double> r2,
             FView<double> n3, FView<double> r3, FView<double> q12, FView<double> q13, FView<double> q23,
             FView<double> d);
// The sweeps of jacobi3 alone: true on convergence, with every output set;
// false after 50 sweeps, d then holding the current diagonal and the other
// outputs untouched.  nrot: the rotations made.
bool jacobi3_sweeps(FView<double> a, FView<double> n1, FView<double> r1, FView<double> n2, FView<double> r2,
                    FView<double> n3, FView<double> r3, FView<double> q12, FView<double> q13, FView<double> q23,
                    FView<double> d, int32_t &nrot);
// d(1..n) into descending order, the columns of v (3 rows) exchanged alike;
// of equal values the later one comes first.
void eigsrt(FView<double> d, FView<double> v, int32_t n);

// ---- Laws of the extra options (principal_strains.cpp) ----------------
// Group reals: 2 Young's modulus E, 3 Poisson's ratio nu, 4 the law number L
// (a real).

// L = 1: linear isotropic elasticity.
void elas02(FView<double> d, FView<double> sig, FView<double> eps, FView<double> vprop);
// 2 <= L <= 4: the laws on the principal strains.
void step2dn(FView<double> d, FView<double> sig, FView<double> eps, FView<double> vprop);
// The principal part of laws 2 to 4: stresses s, matrix dp (3 x 3) and the
// moduli g of coinciding principal strains, from e1 >= e2 >= e3.
void sigmaa(FView<double> e, FView<double> s, FView<double> dp, FView<double> vprop, FView<double> g);
// The polynomial secant modulus es and its tangent et at strain e.
void coef(FView<double> a, double e, double &es, double &et);
// L >= 5: law 13 when L = 13, law 12 otherwise.
void etap2(FView<double> d, FView<double> sig, FView<double> eps, FView<double> vprop, FView<double> values);
// The law of L: true when one applies; otherwise d and sig are untouched.
bool option_law(FView<double> d, FView<double> sig, FView<double> eps, FView<double> vprop, FView<double> values);

// ---- Element routines (solid_options.cpp) ------------------------------

// Codes 201 and 202: K (leading dimension ndof, node by node: rows 3k - 2 to
// 3k for node k) and F = sum w B^T sigma of one element, plus the terms of
// the moving frame of record mobile.  w: the weights of the integration
// block; dn: its reference derivatives (3 per node, point by point).
void myele01(FView<double> k, FView<double> f, FView<double> vprop, FView<double> coor, FView<double> values,
             FView<double> w, FView<double> dn, int32_t nnode, int32_t ndof, int32_t npi);
// Code 702: 6 stresses (law order) per row, 20 rows for an "MTH20" element
// (extrapolated from its 2 x 2 x 2 points), one row per node otherwise.  vn
// and vdn: work of nnode and 3 nnode reals (shape functions and reference
// derivatives of the current point).
void conmod(FView<int32_t> nodes, FView<double> coor, FView<double> stresses, FView<double> values, FView<double> vn,
            FView<double> vdn, FView<double> vprop, int32_t nnode, std::string_view type);
// The global derivatives g (3 per node) and the strain eps (law order) of one
// point from its reference derivatives dn and the inverse Jacobian vinv.
void elas01(FView<double> g, FView<double> eps, FView<double> values, FView<double> dn, FView<double> vinv,
            int32_t nnode);
// x = sum_k dN_k/dx u_k.
void dmobile(FView<double> x, FView<double> g, FView<double> values, int32_t nnode);
// The block (3 x 3) -rho c^2 w dNj/dx dNi/dx I.
void kmobile(FView<double> block, FView<double> g, FView<double> vprop, double w, int32_t j, int32_t i);
// The vector (3) -rho c^2 w dNj/dx x.
void fmobile(FView<double> vec, FView<double> x, FView<double> g, FView<double> vprop, double w, int32_t j);

} // namespace voran
