// The geometry and the Discrete Kirchhoff operators that the stiffness, mass
// and stress routines of the flat shells "COT3" and "COQ4" share with the
// flat facets of the multilayer shells (internal to the shell files).
//
// Triangle reference: N1 = xi, N2 = eta, N3 = 1 - xi - eta; mid-side nodes 4
// (1-2), 5 (2-3), 6 (3-1).  Quadrilateral: corners (-1, -1), (1, -1), (1, 1),
// (-1, 1), mid-side nodes 5 (1-2), 6 (2-3), 7 (3-4), 8 (4-1).  Matrices are
// plain row-major arrays here.
#pragma once

#include "families/shells/shell_frames.hpp"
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

// The bilinear membrane of a quadrilateral times det J at the point (columns
// u1, v1, ..., u4, v4) from the derivative pairs dn4 of its four functions
// there: the normal strains at the point, the shear strain at the centre
// (times the point's det J).
void quad_membrane_rows(const QuadFrame &f, const QuadPoint &p, const double *dn4, double b[3][8]);

// Entries of v(0..n-1) below 1e-15 in magnitude set to 0.
void flush_tiny(double *v, int n);

// Plane-stress elasticity on (xx, yy, xy) with engineering shear.
void plane_stress(double e, double nu, double d[3][3]);

// k (na x nb, row-major) += c A^T D B, A of 3 rows and na columns, B of 3
// rows and nb columns (at most 12 each); D need not be symmetric.
void add_atdb(double *k, int na, const double *a, int nb, const double *b, const double d[3][3], double c);
// k (n x n, row-major) += c B^T D B, B of 3 rows and n (at most 12) columns.
void add_btdb(double *k, int n, const double *b, const double d[3][3], double c);

// Every 3 x 3 block of the n x n matrix k (row-major) from the facet frame to
// global axes: K_IJ <- T^T K_IJ T.
void facet_to_global(double *k, int n, const std::array<double, 9> &t);

// The element matrix k (n x n, row-major, global axes) into vke by columns,
// turned to the nodal frames of the listed nodes and packed when the
// assembly is symmetric.
void deliver(const double *k, int n, FView<double> vke, int32_t nrep, FView<int32_t> krep, FView<double> vrep);

// A mass matrix m of nc nodes (6 nc x 6 nc, row-major, facet frame) to
// global axes, the element mass (its translations) left in record calmas,
// then delivered as deliver does (flat_shell_mass.cpp).
void deliver_mass(double *m, int nc, const std::array<double, 9> &t, FView<double> vke, int32_t nrep,
                  FView<int32_t> krep, FView<double> vrep);

// --- Stresses at a point of a facet (flat_shell_stresses.cpp) -------------

// The element's degrees of freedom in its frame (translations and
// rotations of each node turned by T), and its bending unknowns w, theta x,
// theta y node after node.
template <int NC> struct LocalValues {
    double ul[NC][6];
    double ub[3 * NC];
    LocalValues(FView<double> u, const std::array<double, 9> &t) {
        for (int k = 0; k < NC; ++k)
            for (int part = 0; part < 2; ++part)
                for (int i = 0; i < 3; ++i) {
                    double s = 0.0;
                    for (int j = 0; j < 3; ++j) s += t[i + 3 * j] * u(6 * k + 3 * part + j + 1);
                    ul[k][3 * part + i] = s;
                }
        for (int k = 0; k < NC; ++k)
            for (int i = 0; i < 3; ++i) ub[3 * k + i] = ul[k][2 + i];
    }
};

// Everything the stresses of one point need.
struct PointState {
    double em[3] = {};    // membrane strains xx, yy, xy (engineering)
    double kappa[3] = {}; // curvatures
    double kx[3] = {};    // d kappa / dx
    double ky[3] = {};    // d kappa / dy
    double h = 0.0;       // thickness at the point
    double z0 = 0.0;      // offset of the mid-surface of that thickness from the nodes
};

// The membrane strains, curvatures and curvature gradients at (xi, eta)
// from the local values (the thickness and offset left to the caller): of
// the triangle, and of the quadrilateral, which also returns its bilinear
// functions at the point.  The curvature gradients come from the second
// derivatives of the rotation fields, the Jacobian taken as constant; the
// triangle takes a cofactor square of at most 1e-10 in magnitude as 0.
PointState triangle_state(const Triangle &g, const LocalValues<3> &lv, double xi, double eta);
PointState quad_state(const Quad &q, const LocalValues<4> &lv, double xi, double eta, double vn4[4]);

// The five stresses sxx, syy, sxy, syz, sxz at zeta (fibre z = zeta h/2 +
// z0): (sxx, syy, sxy) = D (e + z kappa); the transverse shears from the
// gradients of the moments h^3/12 D kappa over the thickness h.
void stresses_at(const PointState &st, const double d[3][3], double zeta, double out[5]);

} // namespace voran::flat
