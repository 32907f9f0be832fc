// The geometry and the Discrete Kirchhoff operators that the stiffness, mass
// and stress routines of the flat shells "COT3" and "COQ4" share (internal
// to the family-5 files).
//
// Triangle reference: N1 = xi, N2 = eta, N3 = 1 - xi - eta; mid-side nodes 4
// (1-2), 5 (2-3), 6 (3-1).  Quadrilateral: corners (-1, -1), (1, -1), (1, 1),
// (-1, 1), mid-side nodes 5 (1-2), 6 (2-3), 7 (3-4), 8 (4-1).  Matrices are
// plain row-major arrays here.
#pragma once

#include "families/shell_frames.hpp"
#include "kernel/array.hpp"

#include <array>
#include <cstdint>

namespace voran::flat {

// Side coefficients of the NC sides of a facet (side k from corner k to the
// next): a = -x_ij/l^2, b = 3/4 x_ij y_ij/l^2, c = (x_ij^2/4 - y_ij^2/2)/l^2,
// d = -y_ij/l^2, e = (y_ij^2/4 - x_ij^2/2)/l^2.
template <int NC> struct Sides {
    std::array<double, NC> a{}, b{}, c{}, d{}, e{};
};

// A triangle in its own frame (rep53): corners (0, 0), (L12, 0), (x3, y3).
struct Triangle {
    std::array<double, 9> t{};
    double area = 0;
    double x12 = 0, x13 = 0, x21 = 0, x23 = 0, x31 = 0, x32 = 0;
    double y12 = 0, y13 = 0, y21 = 0, y23 = 0, y31 = 0, y32 = 0;
    Sides<3> sides;
};
Triangle triangle(FView<double> x);

// A quadrilateral in the frame of cstcq4, with its side coefficients.
struct Quad {
    QuadFrame f;
    Sides<4> sides;
};
Quad quad(FView<double> x);

// The Jacobian of a quadrilateral at (xi, eta) from its projected corners:
// the cofactors y,eta, -y,xi, -x,eta, x,xi (so that det J df/dx =
// cof[0] f,xi + cof[1] f,eta and det J df/dy = cof[2] f,xi + cof[3] f,eta)
// and det J.
struct QuadPoint {
    std::array<double, 4> cof{};
    double detj = 0;
};
QuadPoint quad_point(const QuadFrame &f, double xi, double eta);

// The rotation fields beta x, beta y of the Discrete Kirchhoff element with
// NC corners for the 3 NC bending unknowns (w, theta x, theta y of each
// corner): hx[j], hy[j] from f, the values (or one derivative) of the 2 NC
// quadratic functions at a point.
template <int NC> void dk_fields(const double *f, const Sides<NC> &s, double *hx, double *hy);

// The constant-strain membrane of a triangle times 2A (columns u1, v1, u2,
// v2, u3, v3).
void cst_rows(const Triangle &g, double b[3][6]);

// Curvature operators (rows kappa xx, kappa yy, 2 kappa xy; 3 NC columns):
// the triangle's times 2A from the derivative pairs of its six functions,
// the quadrilateral's times det J at (xi, eta) from those of its eight.
void bf53(const double *dn6, const Triangle &g, double b[3][9]);
void bf54(const double *dn8, const Quad &q, const QuadPoint &p, double b[3][12]);

// Plane-stress elasticity on (xx, yy, xy) with engineering shear.
void plane_stress(double e, double nu, double d[3][3]);

// k (n x n, row-major) += c B^T D B, B of 3 rows and n (at most 12) columns.
void add_btdb(double *k, int n, const double *b, const double d[3][3], double c);

// Every 3 x 3 block of the n x n matrix k (row-major) from the facet frame to
// global axes: K_IJ <- T^T K_IJ T.
void facet_to_global(double *k, int n, const std::array<double, 9> &t);

// The element matrix k (n x n, row-major, global axes) into vke by columns,
// turned to the nodal frames of the listed nodes and packed when the
// assembly is symmetric.
void deliver(const double *k, int n, FView<double> vke, int32_t nrep, FView<int32_t> krep, FView<double> vrep);

} // namespace voran::flat
