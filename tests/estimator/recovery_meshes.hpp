// Small meshes of the recovery tests, built as the driver builds them: node
// coordinates, the element connectivity, one reference element per type
// (Gauss points with their weights and shape-function values, vertex and
// edge tables) and the Jacobians at every point.
#pragma once

#include "estimator/champ_gauss_element.hpp"
#include "estimator/maillage.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace voran::testing {

// The element kinds of the fixtures: 4-node quadrilaterals with 2 x 2 or 1
// Gauss points, 3-node triangles with 1 point, 8-node hexahedra with
// 2 x 2 x 2 points.
enum class Kind { Q4Gauss2, Q4Gauss1, T3Gauss1, H8Gauss2 };

struct Mesh {
    int32_t ndim = 2;
    std::vector<std::array<double, 3>> nodes;
    std::vector<std::vector<int32_t>> elements;
    std::vector<Kind> kinds; // one per element
};

// The estimator's mesh of m.
Maillage_t build(const Mesh &m);

// A structured block of nx x ny quadrilaterals over [0, lx] x [0, ly],
// nodes row after row from the lower left corner.
Mesh quad_block(int32_t nx, int32_t ny, double lx, double ly, Kind kind);

// The 8 triangles of the square [0, 2]^2 cut along the diagonals from lower
// right to upper left.
Mesh square_of_triangles();

// The Gauss points of every element of the mesh in element order, with
// their global coordinates: f(x) is the vector of values at point x.
Champ_gauss_element_t field(const Mesh &m, int32_t ncomp,
                            const std::function<std::vector<double>(const std::array<double, 3> &)> &f);

// The global coordinates of Gauss point g of element e.
std::array<double, 3> gauss_point(const Mesh &m, int32_t e, int32_t g);

} // namespace voran::testing
