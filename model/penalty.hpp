// Prescribed values imposed by penalty: the diagonal term of a prescribed
// equation becomes the penalty coefficient P (record `penal`) and its
// right-hand side P times the multiplier times the value.  The condition
// sets are re-read from the prescribed-conditions scratch file (record
// `fcond`) at each call; kcond and vcond (LD rows, one column per step) say
// which sets act at which step and with which multiplier.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Options: 3 computes P from the diagonal; 0, 1, 5, 6 restore the saved
// diagonal (unit mdiag) and penalise; 2, 4 fill the right-hand side; 41, 42
// fill it with multipliers interpolated in time between t0 and t1 at t.  Any
// other option returns at once.  ichang reports whether the diagonal changed.
void penald(FView<double> diag, int32_t mdiag, FView<double> rhs, FView<int32_t> kcond, FView<double> vcond,
            FView<int32_t> krepn, FView<double> vrepv, FView<int32_t> ktrav, FView<double> vdimp, int32_t ld,
            int32_t istep, double t0, double t1, double t, int32_t iopt, int32_t &ichang);

} // namespace voran
