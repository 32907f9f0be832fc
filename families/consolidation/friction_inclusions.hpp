// Inclusions that slide along the soil: the bars with friction (family 435,
// KR), their tip elements (436, KP) and the beams with friction (437, KW).
// Every node carries ndn = 3 NDIM - 2 unknowns: the NDIM displacements, the
// 2 NDIM - 3 rotations, then the slip s of the inclusion along its axis, so
// that the inclusion's axial displacement at node i is c . u_i + s_i.
// Element matrices leave in component order (unknown k of node i at
// (k - 1) n + i), element vectors of the residual passes in node order.
#pragma once

#include "fe/family_routines.hpp"
#include "kernel/array.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace voran {

// The axis of a bar from its first two nodes (a third node is taken at the
// middle).  alpha, beta: the angles of the axis; c: its direction cosines,
// then c(NDIM + 1) = 1 for the slip; local: node 1 at 0, node 2 at e = d . c
// (+-L), node 3 at e / 2 on the first local axis, NDIM values per node;
// l: the length.  The axis points to non-negative x in 2D and to non-
// negative z in 3D.
void geo435(FView<double> x, double &alpha, double &beta, std::array<double, 4> &c, std::array<double, 9> &local,
            double &l, int32_t ndim);

// The interaction matrix of one point: the (NDIM + 1) x (NDIM + 1) zero
// matrix with v on its last diagonal term, v divided by 1000 under IMET 2
// while the state code is 3, 4 or 5.
void mti435(FView<double> d, double &v, int32_t ndim, int32_t state);

// The interaction matrices of the npi points into d (stride out: the reals
// between two points' matrices, 0 for one matrix for every point).  IMET 1
// and 13 take the law's initial stiffness from calrn2; the other methods
// the first interaction value cI, reduced under IMET 2 when every point
// has reached state 3 (variable 6).  law: ICINT, then the values.
void clp435(FView<double> d, FView<double> law, FView<double> varp, FView<double> x, FView<double> shp,
            int32_t &stride, int32_t ndim, int32_t n, int32_t npi);

// Nodal forces (node order, ndn per node) of the normal force stored in the
// result values and of the per-point interaction values 4 to 3 + n, for the
// excavation pass.  type: the element's type name.
void calfint435(FView<double> x, FView<double> f, FView<double> vpts, const std::array<double, 4> &c, int32_t ndim,
                int32_t n, std::string_view type);

// The prestress of the n nodes of a bar or beam with friction in the first
// increment while record preco asks for it (and marks it applied): the value
// of the last entry of each node, 0 for a node without one.
std::array<double, 3> friction_prestress(FView<int32_t> nodes, int32_t n);

// A reinforced-soil state value of the element state vector, 0 when the
// vector does not hold it (the linear modules have none).
double friction_state(FView<double> varp, int32_t v, int32_t p);

// The forces of a beam with friction on its own unknowns, as its stiffness
// splits them (node order, ndn per node, added to f): the bar part c_k f_i
// on the displacements and f_i on the slip; the bending part Kb (u, rot).
// bar: the local nodal forces of the bar routine (NDIM per node); kb: the
// bending matrix (n nb square, node order, both triangles); uvec: the
// degree-of-freedom values, node order.  The bending forces are added only
// with `bending` (the tangent method, whose residual holds the whole
// internal forces; under the other methods an elastic bending leaves no
// excess force).
void add_friction_beam_forces(FView<double> f, FView<double> bar, FView<double> kb, FView<double> uvec,
                              const std::array<double, 4> &c, int32_t ndim, int32_t n, bool bending);

// The beam tables of a group of beams with friction: N, T, M (2D) or N, T2,
// T3 then M1, M2, M3 (3D) at node 1, node 2 and the middle.
void impr03b(PrinterCall &c);
void impr04b(PrinterCall &c);

} // namespace voran
