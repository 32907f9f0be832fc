// Module FLAM: the linear buckling load factors and modes of the model under
// the load cases of CHAR.  With one case, K phi = lambda Kg phi: lambda is
// the factor by which the case must be multiplied for the structure to
// buckle.  With two, (K - Kg1) phi = lambda Kg2 phi: the first (permanent)
// case is applied in full and lambda multiplies the second.  Kg is the
// geometric stiffness that the elements give under option code 222 for the
// reversed solution of a case and the stresses of the stress pass of code
// 71.  The eigen solver is MODE's subspace iteration
// (modules/dynamics/eigen_solver.hpp), on the skyline storage (in memory or in
// blocks) or the multifrontal solver (option MUL).
#pragma once

#include "kernel/array.hpp"
#include "modules/dynamics/eigen_modules.hpp"

#include <cstdint>

namespace voran {

// Work arrays of module FLAM, allocated by the driver and released when the
// module ends.
namespace flam_m {
inline FArray<int32_t> kinte, kloce, keb, kpb, ktrav;
inline FArray<double> vfg, vcore, vke, vfe, vdle, vflim, vint, vkgd, vkgdz, vknld, vtrav, vcont, vcoel, vcone, vefc,
    vnoli, pkp, pmp, vavalm, vkgi, vkgs, vmgs;
inline SubspaceArrays subspace;
// The 4-byte buffer of the results-file writers.
inline FArray<float> tabsp;
// Sparse path: per equation the position of its diagonal term in
// tab_mul::vaval (column 1) and in the solver's storage (column 2).
inline FArray2<int64_t> kimapd;
void release_all();
} // namespace flam_m

void blflam();

// The execution: K, the solution and geometric stiffness of each load case,
// the factorisation of S = K - VD Kg (K - Kg1 - VD Kg2), the subspace
// iteration, the output of each mode with the state of the structure at its
// load and the Sturm check.  stiffness_unit: the work file of K, K - Kg1 and
// S; solution_unit: the scratch file of the cases' solutions.
void exflam(double tol, int32_t stiffness_unit, int32_t &iverif, double vd, int32_t solution_unit, int32_t nse,
            int32_t nvalp, int32_t &niter);

} // namespace voran
