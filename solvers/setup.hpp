// Set-up of the solver chosen by an analysis module: the pattern count, the
// arrays of tab_mul, the symbolic analysis, the work spaces and work files.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Called once per module after the equation numbering, whatever the solver
// (on the skyline path every array gets one entry).  A second call in the
// same run first releases what the previous one left.
void init_solveur(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<int32_t> &kpgre, FView<int32_t> kdlnc,
                  FView<int32_t> kneq);

// L := (KPNI(NNT + 1) - 1) x NNEL, the extent of tab_mul::kcn.
void calmcn(int32_t nnel, int32_t nnt, FView<int32_t> kpni, int64_t &l);

// Releases every array of tab_mul, the records of the non-symmetric analysis
// (graphe, coefs_hb) and the PARDISO record's right-hand side.
void release_tab_mul();

} // namespace voran
