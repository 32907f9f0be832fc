// The leaching models 90 and 96 of family 21 (module VIZO): their tables,
// the tangent helpers that turn them into matrix terms and the element
// options 2100 (fixed-point step matrix), 2110 (Newton step matrix) and
// 2111 (residual).
//
// Group data: KPROP(1) IMOD (96 adds the convection and dispersion of the
// module's velocity field), KPROP(2) INAT, KPROP(3) NC the table size,
// KPROP(4) 0 constant diffusion, 1 a diffusion table D(u), other a porosity
// table p(u) with D = exp(CDIFF1 p - CDIFF2) (record cfdiff); KPROP(5) 0
// constant capacity, other a capacity table (1 also its Newton term);
// KPROP(6) 1 a source table.  VPROP(1..3) the tensor KX, KY, KXY, (4) C,
// (5) F, (6) G, (7, 8) the dispersivities along and across the flow (96);
// tables of NC values from VPROP(10): the abscissae, then D or p, Cr, F, S
// (column c from VPROP(9 + (c - 1) NC + 1)) and the interval slopes of
// columns 2 to 5 (from VPROP(9 + (c + 3) NC + 1), NC - 1 each).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// A table of nc points (x strictly increasing) with its interval slopes s.
// Outside the table the value is the end value and the slope that of the
// end interval.
struct LeachingTable {
    FView<double> x, y, s;
    int32_t nc = 0;

    double value(double u) const;
    double slope(double u) const;
    // The interval j with x(j) <= u < x(j + 1), for x(1) < u < x(nc).
    int32_t interval(double u) const;
};

// Column c (1 the abscissae, 2 to 5) of a group's table, with its slopes.
LeachingTable leaching_column(FView<double> vprop, int32_t nc, int32_t c);

// coef T(x) of the table (x, y, s) of nc points.
double fdnls(double x, double coef, FView<double> tx, FView<double> ty, FView<double> ts, int32_t nc);
// Column j of the full n x n matrix a times coef T'(u_j).
void ktdnl(FView<double> a, int32_t n, FView<double> u, double coef, FView<double> tx, FView<double> ts, int32_t nc);
// f = a phi, phi_j = VPROP(5) F(u_j) the nodal diffusion function.
void multkef(FView<double> a, FView<double> u, FView<double> f, int32_t n, FView<double> vprop, int32_t nc);
// T(i, j) = int N_j (grad N_i . dD grad phi) dV (ktfaxi: axisymmetric), dD
// the derivative tensors (xx, xy, yx, yy) at (p - 1) ldk + 1.
void ktfiso(FView<double> t, FView<double> u, FView<double> vcore, FView<double> w, FView<double> vn,
            FView<double> vdn, FView<double> dtensor, int32_t nnel, int32_t ndle, int32_t npi, int32_t ndim,
            int32_t ldk, FView<double> vprop, int32_t nc);
void ktfaxi(FView<double> t, FView<double> u, FView<double> vcore, FView<double> w, FView<double> vn,
            FView<double> vdn, FView<double> dtensor, int32_t nnel, int32_t ndle, int32_t npi, int32_t ndim,
            int32_t ldk, FView<double> vprop, int32_t nc);

// The element options (n = ndle = nnel unknowns, vke room for 2 n^2 reals,
// the result in the first n^2 full by columns, the second half work space):
//   rg2100  (K + V) diag(F F'(u)) a + b [C(u) + M diag(G S'(u))]
//   rg2110  the same with the tangent of D(u) in the first term and the
//           capacity-derivative matrix int C'(u) du N N in the second
//   rg2111  vfe = a (K + V) phi(u) + b [C(u) du + M ds]
// (a, b) = comat; K the diffusion matrix, V the convection of model 96, C
// the capacity matrix, M the mass matrix, phi_j = F F(u_j); u the nodal
// values, du their increments over the step, aux the nodal velocities of
// model 96 (vx, vy per node) or the source increments ds of model 90.  Both
// matrix options add sum_ij C(j, i) u_j (and, with a source table, G S(u_i)
// times row i of M) to vizo word 2.  A group of a model other than 90 or 96
// stops naming the group.
void rg2100(FView<int32_t> kprop, FView<int32_t> kloce, FView<double> vprop, FView<double> vcore, FView<double> vke,
            FView<double> vint, FView<double> u, FView<double> aux, int32_t nnel, int32_t npi, int32_t ndle);
void rg2110(FView<int32_t> kprop, FView<int32_t> kloce, FView<double> vprop, FView<double> vcore, FView<double> vke,
            FView<double> vint, FView<double> u, FView<double> du, FView<double> aux, int32_t nnel, int32_t npi,
            int32_t ndle);
void rg2111(FView<int32_t> kprop, FView<int32_t> kloce, FView<double> vprop, FView<double> vcore, FView<double> vke,
            FView<double> vint, FView<double> u, FView<double> du, FView<double> vfe, FView<double> aux,
            int32_t nnel, int32_t npi, int32_t ndle);

} // namespace voran
