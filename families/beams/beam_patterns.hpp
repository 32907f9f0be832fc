// Building blocks of the beam stiffness matrices (plane beams of family 3,
// 3D beams of family 4): stiffness patterns in a few generalised degrees of
// freedom, selection matrices that pick those out of the element's degrees
// of freedom, and the congruence product B^T C B that carries a pattern to
// the element.
//
// Matrices are dense, by columns, with the leading dimension the caller
// gives (N1 rows, N2 columns).  Each routine clears its whole array, writes
// its entries, then (stiffness patterns) scales every entry by X.  Several
// patterns write only their upper triangle; prtcbc with option 2 mirrors it.
//
// Element degrees of freedom go node after node: (U, V, rotation) for a
// plane-beam node, (U, V, W, rotations about X, Y, Z) for a 3D-beam node; a
// 3-node element lists its two ends, then its middle node.
#pragma once

#include "kernel/array.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/stop.hpp"

#include <array>
#include <cstdint>
#include <initializer_list>

namespace voran {

// The stops of the beam routines: one list-directed screen record (a text
// and the offending values), then the run ends at once.
template <class... Ts> [[noreturn]] void beam_stop(const Ts &...items) {
    stop_at_once(list_records(detail::items(items...)));
}

// A (M x M) = B^T C B, C N x N, B N x M.  iopt 2 first mirrors the upper
// triangle of C into its lower one (C is changed); iopt 1 takes C as it is.
void prtcbc(FView<double> a, FView<double> c, FView<double> b, int32_t m, int32_t n, int32_t iopt);

// Axial selection: row n picks the displacement of node n along (c1, c2, c3).
void calcmat1(FView<double> p, int32_t n1, int32_t n2, double c1, double c2, double c3);
// Two rows per node: plane beams (N2 6 or 9) -b U + a V, then the rotation;
// 3D beams (12 or 18) the displacement along (a, b, c), then rotation k.
void calcmat2(FView<double> p, int32_t n1, int32_t n2, double a, double b, double c, int32_t k);
// One row per node: the plane rotation, or rotation component k in 3D.
void calcmatr(FView<double> p, int32_t n1, int32_t n2, int32_t k);
// Three rows per node of the 3-node 3D beam (N2 = 18): the displacement
// along (a, b, c), d U + f W (e is not read), rotation k.
void calcmat3(FView<double> p, int32_t n1, int32_t n2, double a, double b, double c, double d, double e, double f,
              int32_t k);

// A 3D-beam node's displacement (or rotation) along a vector.
struct NodeComponent {
    bool rotation;
    std::array<double, 3> along;
};
// Selection matrix of a 3D beam (N2 12 or 18): for every node, one row per
// component listed, node after node.  The 3D formulations take their
// displacements and rotations along and about the element's local axes.
void select_components(FView<double> p, int32_t n1, int32_t n2, std::initializer_list<NodeComponent> components);

// One scalar per node: N 2 the bar pattern; N 3 (ends, middle) iint 1 the
// quadratic one, iint 2 two linear pieces.  Times X.
void calcvknr(FView<double> p, int32_t n, double x, int32_t iint);
// Axial-rotation coupling of an eccentric section on (u, theta) per node,
// written in the first N1 x N1 block.  Times X.
void calcvkcr(FView<double> v, int32_t n1, int32_t n2, double x);
// Coupling of an eccentric section, 3-node Timoshenko 3D beam, on (u, w,
// theta) per node.  Times X.
void calcvkc2(FView<double> v, int32_t n1, int32_t n2, double x, double phi, double l);
// Transverse shear or Euler-Bernoulli bending on (v, theta) per node.
// Times X.  Unknown (N, iint) pairs leave T zero.
void calcvktr(FView<double> t, int32_t n, double x, double l, int32_t iint);
// Bending part of the 2-node Timoshenko beam (iint 1, 2, 4).  Times X.
void calcvkfr(FView<double> f, int32_t n, double x, double phi, double l, int32_t iint);

// Upper triangles (6 x 6) on (v, rotation) of end 1, end 2 and the middle
// node, the rotation being dv/dx for a beam without shear strain:
// - the exact 3-node Timoshenko element of bending stiffness ei, shear
//   stiffness gar and shear parameter phi = 12 ei / (gar L^2);
FArray<double> exact_three_node_bending(double ei, double gar, double phi, double l);
// - the shear of two linear pieces of length L/2, exact integration, strain
//   dv/dx - rotation, times x.
FArray<double> two_piece_shear(double x, double l);

// Internal forces of a 2-node Euler-Bernoulli beam in one plane, from the
// transverse displacements v and rotations r of its ends: the shear force
// T = -dM/dx and the moments M = E I dr/dx at node 1, node 2, the middle.
struct CubicBendingForces {
    double t;
    double m[3];
};
CubicBendingForces cubic_bending_forces(double ei, double l, double v1, double r1, double v2, double r2);

// One half of a 3-node beam, from its node a to its node b: the coordinates
// of the two nodes (ndim per node) and, when u3 is not empty, their
// degree-of-freedom values (w per node).
struct BeamHalf {
    FArray<double> vcore, u;
    BeamHalf(FView<double> vcore3, FView<double> u3, int32_t a, int32_t b, int32_t ndim, int32_t w);
};
// Adds the matrix of the half from the element's node `from` to its node
// `to` (2 w square) into the 3-node element's matrix k (3 w square).
void add_half(FView<double> k, FView<double> half, int32_t from, int32_t to, int32_t w);

} // namespace voran
