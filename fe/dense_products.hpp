// Small dense products of element computations.  Matrices are stored by
// columns; packed symmetric storage keeps K(i, j), i <= j, at j(j - 1)/2 + i.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// iop 1: A (ld n1) = C (ld n4) B (ld n3), n1 x n2, sums over k = 1..n3.
// iop 2: upper triangle of A = B^T C B (n1 x n1), iop 3: all of it.
// n3 > 100 or n4 > 100 stops with message 801 (table "SS"); another iop
// stops with ervali("OPMAT", "IOP").
void opmat(FView<double> a, FView<double> c, FView<double> b, int32_t n1, int32_t n2, int32_t n3, int32_t n4,
           int32_t iop);
// P = B^T C B, B m x n, C m x m, A n x n.  iop 1: upper triangle of A = P;
// 2: A = P; 3: upper triangle A += P; 4: A = P, symmetric.  m > 100 stops
// with message 801; another iop with ervali("PROCBC", "IOP").
void procbc(FView<double> a, FView<double> c, FView<double> b, int32_t n, int32_t m, int32_t iop);
// F = K U for an element matrix of order n, packed (asse word 1 = 0) or full
// (1); any other storage flag leaves F at zero.
void multke(FView<double> vke, FView<double> u, FView<double> f, int32_t n);
// Moves the effect of the prescribed values of an element to the global
// right-hand side: FG(LOC(j)) -= KE(j, i) VDIMP(-LOC(i)) for LOC(i) < 0 and
// LOC(j) > 0; isym 1: KE full, otherwise packed.
void modfg(int32_t n, int32_t isym, FView<int32_t> loc, FView<double> vdimp, FView<double> vke, FView<double> fg);
// Embeds the nold x nold matrix of P in the upper-left corner of an nnew x
// nnew one with unit added diagonal terms (2 -> 3, 2 -> 4, 3 -> 4, 3 -> 5).
void modp(FView<double> p, int32_t nold, int32_t nnew);

} // namespace voran
