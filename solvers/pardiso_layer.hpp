// The published PARDISO call over the sparse direct solvers of the
// platform: a real symmetric positive definite matrix (mtype 2) is factorised
// by CHOLMOD, a real non-symmetric one (mtype 11) by UMFPACK.  The matrix is
// given in PARDISO's row-compressed form, 1-based: row i holds the columns
// ja(ia(i) .. ia(i + 1) - 1); for mtype 2 the upper triangle only.
//
// Phases: 11 analysis, 12 analysis (when not done) and numerical
// factorisation, 33 solve with at most iparm(8) refinement steps (steps done
// in iparm(7)), -1 release of everything behind the handle.  error: 0 done,
// -1 inconsistent input, -2 not enough memory, -3 reordering failed, -4 zero
// or non-positive pivot, or (mtype 2) one that vanishes against its own
// terms as the multifrontal solver judges it (PARDISO's codes), its equation
// in iparm(30): for mtype 11 that of UMFPACK's first zero pivot, the
// unknown or the equation without terms there.  An equation that no non-zero term reaches (its row and column
// empty) is no failure of the factorisation: its pivot is taken as 1 and
// its solution is 0; a solve that loads it fails with -4 and the equation
// in iparm(30).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <vector>

namespace voran {

// pt (64 words) is the handle: 0 before the first analysis.  perm is not
// read (the platform orders itself); msglvl 0 prints nothing.
void pardiso(FView<int64_t> pt, int32_t maxfct, int32_t mnum, int32_t mtype, int32_t phase, int32_t n,
             FView<double> a, FView<int64_t> ia, FView<int32_t> ja, FView<int32_t> perm, int32_t nrhs,
             FView<int32_t> iparm, int32_t msglvl, FView<double> b, FView<double> x, int32_t &error);

// The equations (ascending) whose zero pivot the last factorisation behind
// the handle took as 1.
std::vector<int32_t> pardiso_zero_equations(FView<int64_t> pt);

} // namespace voran
