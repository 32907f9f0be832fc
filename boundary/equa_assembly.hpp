// The coupled system of the integral-equation method: the work arrays of
// sub-modules LINF and DYNF, the geometry helpers the boundary families
// share with the assembly (rows of a kernel point, nodal normals, frames of
// the secondary unknowns), the assembly of the unsymmetric skyline matrix
// and its right-hand side, and the solution at the interior points.
//
// The routines read the arrays of modules model and equa_m directly.
// Markers and equation numbers: above 0 an equation, below 0 the index of a
// prescribed value in model::vdimp, 0 nothing.
//
// Work-array layouts:
//   kloce  1..NDLE the element's primal markers, NDLE + 1..2 NDLE its
//          secondary markers, 2 NDLE + 1.. its coincidence table with the
//          kernel point; from NNEL + 2 asse(4) + 1 the kernel point's rows
//   vcore  1..NDIM NNEL the element's coordinates; from NDIM NNEL + 1 the
//          kernel point's node coordinates, from NDIM (NNEL + NNNY) + 1
//          their unit normals
//   vke    the two element matrices, NR rows of NDLE each, row by row: the
//          primal one, then from NR NDLE + 1 the secondary one
//   vfe    the element vector, one value per kernel-point row
//   vdle   the element's primal values, then from NDLE + 1 its secondary ones
//   vnor   the unit normal at every node, NDIM reals per node
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// The work arrays of the integral-equation sub-modules, allocated by their
// drivers for their own time.  keb: first equation of each block (501);
// kpb: first block each block's columns reach (501).
struct EquaWork {
    FArray<double> vnor, vcore, vke, vfe, vdle, vint, vfg, vkgd, vkgs, vkgi;
    FArray<int32_t> kinte, kloce, keb, kpb;
};

// The place in kloce of the current kernel point's rows: NNEL + 2 asse(4) + 1.
int64_t kernel_rows_place();

// The rows of kernel point m: kyeq of its degrees of freedom into rows,
// rgny word 3 (NR) their count, rgny word 2 the count of its non-zero
// nodes; flag 1 when some row has an equation.
void calocy(int32_t m, FView<int32_t> rows, int32_t &flag);

// The unit normal at every node (vnor), averaged over the boundary
// elements of the element groups connected to kernel group g; 0 at a node
// no such element holds or whose normals cancel.  The caller sets ICOD to 3
// around the call.
void vecnor(EquaWork &w, int32_t g);

// The frame changes of element e's secondary unknowns into record cred.
void cacred(int32_t e);

// The coincidence table of element e with kernel point m (the rank of each
// of its positions among the kernel point's non-zero nodes, 0 when none),
// rgny word 2 the kernel point's non-zero node count.
void calos(int32_t e, int32_t m, FView<int32_t> table);

// Adds one element matrix (nr rows of ndle columns) into the skyline block
// of equations jmin..jmax; vkgs and vkgi positioned at the block.
void askeq(int32_t ndle, int32_t jmin, int32_t jmax, FView<int32_t> markers, int32_t nr, FView<int32_t> rows,
           FView<int64_t> kld, FView<double> a, FView<double> vkgs, FView<double> vkgd, FView<double> vkgi);
// Moves the columns of prescribed unknowns to the right-hand side.
void modfeq(int32_t ndle, FView<int32_t> markers, int32_t nr, FView<int32_t> rows, FView<double> vdimp,
            FView<double> a, FView<double> vfg);
// Adds the element vector (rgny word 3 rows) to the right-hand side.
void asfeq(FView<int32_t> rows, FView<double> vfg, FView<double> vfe);

// The coupled system under the option code in rgdt word 1: iflag 0 the
// matrix, 1 the matrix and the right-hand side, 2 the right-hand side only.
// With nbloc above 1 each pair of blocks is written on `unit` (block b's
// upper triangle from record (2b - 2) nrec + 1, its lower one from
// (2b - 1) nrec + 1).
void assef(EquaWork &w, int32_t unit, int32_t nbloc, int32_t lbloc, int32_t nrec, int32_t iflag);
// The same with the prescribed values taken from `known` (by the index a
// negative marker gives) instead of model::vdimp: DYNF's imaginary half.
void assef(EquaWork &w, int32_t unit, int32_t nbloc, int32_t lbloc, int32_t nrec, int32_t iflag,
           FView<double> known);

// The interior points: kernel points without an equation whose first node
// no boundary element holds.  Refuses (invalid-value stop under `routine`)
// an interior point whose node has a prescribed degree of freedom, whose
// node's degree-of-freedom count differs from its kernel point's, or places
// that would pass NDLT.
void check_interior_points(const char *routine);
// The primal solution at the interior points under the option code in
// rgdt word 1, into new prescribed-value places of model::vdimp from
// NCLT + 1, model::kneq of their nodes pointing there.  solution: the
// solution by equation number.  The caller has checked the interior points
// with check_interior_points after the numbering.
void solint(EquaWork &w, FView<double> solution);
// The same with the prescribed values taken from `known` and the interior
// values written into `target` (both indexed as model::vdimp): DYNF's
// passes over the real and imaginary halves.
void solint(EquaWork &w, FView<double> solution, FView<double> known, FView<double> target);

} // namespace voran
