// What the stiffness, mass and stress routines of the curved shells "COT6"
// and "COQ8" share (internal to the family-5 files): the nodal coordinates
// and normals of an element, the name of its plane shape and the closing
// steps of its element matrices.
#pragma once

#include "families/shells/shell_frames.hpp"
#include "kernel/array.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace voran::curved {

// The two-point Gauss abscissa across the thickness and in the plane.
constexpr double kGauss = 0.5773502691896;

// The plane shape of the element's mid-surface.
inline std::string_view plane_shape(int32_t n) { return n == 6 ? "MBT6    " : "MBQ8    "; }

// The natural coordinates and unit normals of the n nodes (repere).
struct Nodes {
    std::array<double, 8> xi{}, eta{};
    std::array<double, 24> v{};
    Nodes(FView<int32_t> kn, FView<double> x, int32_t n) {
        repere(kn, FView<double>(xi.data(), 8), FView<double>(eta.data(), 8), normals(), x, n);
    }
    FView<double> normals() { return FView<double>(v.data(), 24); }
};

// The shape functions and their derivatives at one point of the mid-surface.
struct PlanePoint {
    std::array<double, 8> n{};
    std::array<double, 16> dn{};
    PlanePoint(double xi, double eta, FView<int32_t> kn, int32_t nodes);
    FView<double> vn() { return FView<double>(n.data(), 8); }
    FView<double> vdn() { return FView<double>(dn.data(), 16); }
};

// The matrices of a lamina whose local elasticity d acts on the engineering
// strains (11, 22, 12, 23, 31), on the nine natural derivatives du/dxi,
// du/deta, du/dzeta, dv/dxi, ..., dw/dzeta: with Q = T H L (L: J^-1 on each
// component, H: the gradient to global engineering strains xx, yy, zz, xy,
// yz, zx, T: those to the local ones), `material` gives c = Q^T d Q (9 x 9),
// otherwise s = d Q (5 x 9), both by columns.  Entries of jinv (J^-1 by
// columns) below 1e-15 in magnitude are set to 0 first.
void natural_matrices(const double d[5][5], FView<double> jinv, FView<double> e1, FView<double> e2, FView<double> e3,
                      FView<double> c, FView<double> s, bool material);

// m (ndof x ndof by columns, upper triangle) += f A^T A, A the 3 x ndof
// displacement matrix of a point (by columns).
void add_point_mass(FView<double> m, int32_t ndof, FView<double> a, double f);
// The mass of a matrix of n nodes: the sum of its u-u terms over every pair
// of nodes (the whole matrix filled).
double translation_mass(FView<double> m, int32_t n);

// The lower triangle of a symmetric matrix (order m, by columns) from its
// upper one.
void complete_lower(FView<double> k, int32_t m);
// Packs the matrix when the assembly is symmetric.
void pack(FView<double> k, int32_t m);

} // namespace voran::curved
