// Geometric helpers of the shell elements, shared by the standard shells of
// family 5 and the multilayer shell library: the frame and side constants of
// a (possibly warped) 4-node shell, the nodal normals, frames and Jacobian of
// a curved 6- or 8-node shell, the node matrices of the displacement
// gradient and displacement at a point of such a shell or of one of its
// layers, its drilling term, and the packing of a symmetric 3 x 3 tensor.
//
// Curved shells: the mid-surface X = sum N_k X_k of the six-node triangle
// ("MBT6") or eight-node serendipity quadrilateral ("MBQ8"), a unit normal
// V_k and a thickness h_k at each node; zeta in [-1, 1] across the thickness,
// +1 on the side of the normals.  Arrays of coordinates and normals hold
// three reals per node, derivatives the pairs (dN_k/dxi, dN_k/deta) node
// after node.
//
// A frame matrix T holds nine reals by columns whose rows are the local base
// vectors e1, e2, e3 (T(1..9) = e1x, e2x, e3x, e1y, e2y, e3y, e1z, e2z, e3z):
// local components = T . global components.  Degrees of freedom of a node:
// u, v, w, then the rotations about the global axes.
#pragma once

#include "kernel/array.hpp"

#include <array>
#include <cstdint>

namespace voran {

// Frame and constants of a 4-node shell; sides 5, 6, 7, 8 are 1-2, 2-3, 3-4
// and 4-1 (index 0 to 3), x_ij and y_ij the components of P_i - P_j along e1
// and e2 (the corners projected on the mean plane).
struct QuadFrame {
    std::array<double, 9> t{};
    std::array<double, 4> a{}, b{}, c{}, d{}, e{};
    double x12 = 0, x21 = 0, x31 = 0, x32 = 0, x34 = 0, x41 = 0, x42 = 0;
    double y12 = 0, y21 = 0, y31 = 0, y32 = 0, y34 = 0, y41 = 0, y42 = 0;
    std::array<double, 3> e1{}, e2{}, e3{};
};

// From the corners x (three reals per node): the centre tangents
// g1 = (-P1 + P2 + P3 - P4)/4 and g2 = (-P1 - P2 + P3 + P4)/4, e1 = g1/|g1|,
// e3 = g1 x g2 / |g1 x g2|, e2 = e3 x e1; for a side (i, j) with
// l^2 = x_ij^2 + y_ij^2: a = -x_ij/l^2, b = 3/4 x_ij y_ij/l^2,
// c = (x_ij^2/4 - y_ij^2/2)/l^2, d = -y_ij/l^2, e = (y_ij^2/4 - x_ij^2/2)/l^2.
// Degenerate corners give non-finite values.
void cstcq4(FView<double> x, QuadFrame &q);

// At (xi, eta, zeta) of a layer of a curved shell of n nodes, with
// X = sum N_k [X_k + (zeta h_k/2 + e) V_k] (h: the n nodal thicknesses, then
// the eccentricity e in word n + 1; V: the unit nodal normals, 3 per node):
// J has the rows dX/dxi, dX/deta, dX/dzeta; det J by the rule of Sarrus;
// entries of J below 1e-20 in magnitude set to 0 before J^-1 = adj(J)/det J
// (jinv, 9 reals by columns).  With mode 1 also the frame at the point:
// e1 = row 1 normalised, e3 = e1 x row 2 normalised, e2 = e3 x e1, each
// component below 1e-20 in magnitude set to 0; other modes leave e1, e2, e3.
void jacmc(FView<double> x, FView<double> vn, FView<double> vdn, FView<double> h, double zeta, FView<double> normals,
           FView<double> jinv, double &detj, FView<double> e1, FView<double> e2, FView<double> e3, int32_t mode,
           int32_t n);

// Per node k a 9 x 6 block g (54 reals by columns, from word 54 (k-1) + 1,
// so that g is the 9 x 6n matrix by columns) turning the node's six degrees
// of freedom into the rows du/dxi, du/deta, du/dzeta, dv/dxi, ..., dw/dzeta
// at the point, for the map u = sum N_k [U_k + (e + zeta h_k/2)
// (Theta_k x V_k)].  Only the non-zero entries are written: the caller
// clears g.
void calvlmc(FView<double> vn, FView<double> vdn, double zeta, FView<double> h, FView<double> normals, int32_t n,
             FView<double> g);
// The same map: per node k a 3 x 6 block (18 reals by columns) giving u, v,
// w at the point; only the non-zero entries are written.
void calvnmc(FView<double> vn, double zeta, FView<double> h, FView<double> normals, int32_t n, FView<double> hm);
// The same two matrices for the mid-surface of a single-layer shell (no
// eccentricity; h holds the n nodal thicknesses only).
void calvl(FView<double> vn, FView<double> vdn, double zeta, FView<double> h, FView<double> normals, int32_t n,
           FView<double> b);
void calvn(FView<double> vn, double zeta, FView<double> h, FView<double> normals, int32_t n, FView<double> a);

// Curved shell of n = 6 or 8 nodes: the natural coordinates (xi, eta) of its
// nodes and their unit normals g1 x g2 / |g1 x g2|, g1 and g2 the tangents
// sum X_k dN_k/dxi and sum X_k dN_k/deta at the node (components below 1e-15
// in magnitude set to 0, in the tangents and in the normal).  The normal
// points to the side from which nodes 1, 2, 3 turn counter-clockwise; a
// node shared by two elements may get a different normal in each.  kn, the
// element's node numbers, is handed to the shape functions unread.
void repere(FView<int32_t> kn, FView<double> xi, FView<double> eta, FView<double> normals, FView<double> x, int32_t n);
// Orthonormal frame at the mid-surface point whose shape-function
// derivatives vdn are given: e1 = g1/|g1|, e3 = g1 x g2 / |g1 x g2|,
// e2 = e3 x e1.  The fifth argument is not read.
void reploc(FView<double> e1, FView<double> e2, FView<double> e3, FView<double> x, FView<double> unused,
            FView<double> vdn, int32_t n);
// Drilling stiffness: k V_j V_j^T added to the rotation block of every node j
// of the packed symmetric matrix kmat (upper triangle by columns, K(r, c) at
// c (c - 1)/2 + r); normals in global components.
void rigoz(double k, FView<double> normals, int32_t n, FView<double> kmat);
// The same term added to a full n x n matrix by columns (both triangles).
void rigoz_full(double k, FView<double> normals, int32_t n, FView<double> kmat);

// Symmetric tensor <-> six components xx, yy, xy, yz, xz, zz from word
// offset + 1 of v: direction 1 unpacks into m (3 x 3 by columns), any other
// packs m (the off-diagonal pairs averaged).
void rvcoq(int32_t offset, FView<double> v, FView<double> m, int32_t direction);

} // namespace voran
