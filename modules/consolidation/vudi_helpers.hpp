// The global helpers of VUDI's equilibrium iterations: the convergence test
// (convcp), the residual assembly (residw) and the pore pressures at the
// element node slots (presnl, contnl, impermcsnl).
#pragma once

#include "fe/shapes/integration.hpp"
#include "kernel/array.hpp"
#include "modules/consolidation/consolidation.hpp"

#include <cstdint>

namespace voran {

// rate = |R| / |REF| over the n entries not listed in list(1..nlist) (0 when
// both norms vanish, 1 when only REF does); conv = 0 when tol > 1e-10 and
// rate > tol, else 1.  Under MEXE >= 2 the iteration table row goes to the
// listing (its head at iter 1, its closing line on convergence).
void convcp(int32_t n, FView<double> r, FView<double> ref, double tol, double &rate, int32_t iter, int32_t &conv,
            FView<int32_t> list, int32_t nlist);

// The arrays of one residual pass of VUDI.
struct ResidualPass {
    FView<int32_t> kinte;
    FView<double> vplas;   // state vectors, nstate words per element (nstate 0: none)
    int32_t nstate = 0;
    FView<double> stress;  // stress table, nstress words per element
    int32_t nstress = 0;
    FView<double> u;       // DOF values gathered when gather > 0
    int32_t gather = 1;
    // When given, the total DOF values, gathered after u's into the
    // element's vdle (its words ndle + 1 to 2 ndle, vdle of 2 ndle words).
    FView<double> total;
    FView<int32_t> kloce;
    FView<double> vcore, vfe, vint, vcone, vdle, vnoli;
    ElementRoutine routine = nullptr;
};

// result (NEQ) = (result when keep is 1) + the element vectors of option
// icod over the elements; an "M" element of a group whose second real
// property is 0 (model 25 aside) is left out.  Stress blocks and state
// vectors go back to their tables.
void residw(ResidualPass &a, FView<double> result, int32_t keep, int32_t icod);

// The water unit weight of group g (0 when its model has no slot).
double group_water_weight(int32_t g);

// press((e - 1) nnmax + k) = the pore pressure gamma_w (H - z) of the k-th
// node of element e from v1, 0 where it is negative or where v2 gives 0 or
// less.  Slots holding node 0 get 0.
void presnl(FView<double> v1, FView<double> v2, FView<double> press, int32_t nnmax);

// Adds direction 1: -p, 2: +p (other: nothing) to the normal stresses of
// every node of every element block (cont word 1 values per element,
// cont word 2 per node) of table.
void contnl(FView<double> table, FView<double> press, int32_t nnmax, int32_t direction);

// The nodes flagged in kimperm: head of u = elevation, head of delta = 0,
// their slots of pz = 0.
void impermcsnl(FView<double> u, FView<double> delta, FView<double> pz, FView<int32_t> kimperm, int32_t nnmax);

// The heads of the nodes flagged in kimperm, held at their elevations: the
// prescribed unknowns that every step's system takes besides the
// condition sets (node order).
HeldDofs zero_pressure_heads(FView<int32_t> kimperm);

} // namespace voran
