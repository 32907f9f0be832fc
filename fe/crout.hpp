// Skyline Crout solvers and the block-by-block combination of two skyline
// matrices.  The matrix is held in memory (NBLOC = 1) or cut into blocks of
// whole columns kept on a direct-access work file, at most two blocks of a
// triangle in memory at a time; both ways give the same factors bit for bit.
//
// Layout: vkgd the diagonal; vkgs the upper triangle by columns at the
// positions of kld; vkgi the lower triangle of a non-symmetric matrix by rows
// at the same positions.  Block b holds columns keb(b) to keb(b + 1) - 1 and
// needs the factorised blocks kpb(b) to b - 1.  Block files: symmetric block
// b from record (b - 1) NREC + 1; non-symmetric upper part from
// (b - 1) 2 NREC + 1, lower part NREC records further.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <vector>

namespace voran {

// K = U^T D U.  unit_in holds the assembled blocks, unit_out receives the
// factors (may equal unit_in).  isolve != 0 also solves for vfg.  Pivot
// policy ipiv (types::gerpiv): 0 no test; 2 message 100 and return with -2;
// 4 the same for a pivot that vanishes, a negative one passing (an
// indefinite tangent); kTangentPivots as 0, returning with -2 silently
// where 0 stops; any other value message 100 and stop (code 100).  A
// pivot is bad at or below (policy 4: of magnitude at or below) 2^-51 x its
// column height x (|assembled diagonal| + the sum of |c2 c1| taken from it);
// a column without terms has its diagonal tested so.  Only an equation that
// nothing couples (a zero diagonal, no term in its column or its row) is
// left alone, its pivot 0: a later column that couples it is refused under
// every policy (policy 0 stopping), and so is a solve that loads it; one
// that no load reaches gets 0 and the listing names it (once for the same
// set of equations).
void sol0(FView<double> vkgs, FView<double> vkgd, FView<double> vfg, FView<int64_t> kld, int32_t neq,
          FView<int32_t> keb, FView<int32_t> kpb, int32_t unit_in, int32_t unit_out, int32_t nbloc, int32_t lbloc,
          int32_t nrec, int32_t isolve, int32_t &ipiv);

// A further right-hand side with the factors of sol0 (on `unit` when in
// blocks).  A load on an equation whose pivot is zero stops the run with
// message 100 (routine RESOL0); unloaded, it gets 0 and is named as by sol0.
void resol0(FView<double> vkgs, FView<double> vkgd, FView<double> vfg, FView<int64_t> kld, int32_t neq,
            FView<int32_t> keb, int32_t unit, int32_t nbloc, int32_t lbloc, int32_t nrec);

// K = L V.  ifac 1 factorises, isolve 1 solves.  Pivot policy: 0 no test;
// 2 message 100 and return with -2; 3 return with -2 silently;
// kTangentPivots as 0, returning with -2 silently where 0 stops; 4 the test
// of an unsymmetric matrix whose pivots may be negative (the integral-
// equation systems): a pivot whose magnitude is at or below sol0's limit
// (2^-51 x its column height x (|assembled diagonal| + the sum of |products|
// taken from it)) gets message 100 and stops the run, a negative pivot
// passes; kVanishingTangentPivots as 4, returning with -2 silently where 4
// stops (the tangent of a law that may be indefinite, singular at a peak); any other value message 100 and stop on a pivot at or below 0.  As in sol0 only a column that nothing couples is
// left alone: a zero pivot that a later column couples is refused under
// every policy (policies 0 and 4 stopping), and so is a load on it at the
// solve; unloaded, it gets 0 and is named on the listing.
void sol1(FView<double> vkgs, FView<double> vkgd, FView<double> vkgi, FView<double> vfg, FView<int64_t> kld,
          int32_t neq, FView<int32_t> keb, FView<int32_t> kpb, int32_t unit_in, int32_t unit_out, int32_t nbloc,
          int32_t lbloc, int32_t nrec, int32_t ifac, int32_t isolve, int32_t &ipiv);

// A := A + c B over the triangle blocks.
void somme(FView<double> a, FView<double> b, int32_t nbloc, int32_t lbloc, int32_t nrec, int32_t unit_a,
           int32_t unit_b, double c);
// C := alpha A + beta B over the triangle blocks (C may be A).
void somm2(FView<double> c, FView<double> a, FView<double> b, double alpha, double beta, int32_t nbloc, int32_t lbloc,
           int32_t nrec, int32_t unit_c, int32_t unit_a, int32_t unit_b);

// Before a solve with factors that let through the equations `zero`
// (ascending) whose pivot is zero, nothing coupling them (the null pivots
// of the sparse solvers): a right-hand side vfg that loads one stops the
// run with message 100 (routine `routine`, code 100); when none is loaded
// the listing names them, once for the same set.  The skyline solvers do
// the same.
void refuse_loaded_zero_pivots(const std::vector<int32_t> &zero, FView<double> vfg, const char *routine);

// The first equation whose pivot d vanishes against its diagonal term a
// before reduction, 0 when none: d = 0, |d| <= 1e-12 |a|, or |a| below
// 1e-20 of the largest |a| (no pivot worth the name).  Negative
// pivots pass: the test of an indefinite matrix (a dynamic stiffness, a
// shifted eigenproblem) factorised without sol0's pivot test.
int32_t vanishing_pivot(FView<double> assembled, FView<double> pivots, int32_t neq);

} // namespace voran
