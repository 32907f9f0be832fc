// Diagonal conditioning of a skyline matrix before its factorisation:
// K' = C K C, C = diag(c_i), c_i = sqrt(DMAX / |K_ii|) (1 where K_ii = 0),
// so that every non-zero diagonal term of K' has the magnitude DMAX.  The
// caller solves K' y = C f and takes u = C y.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Symmetric matrix; the blocks are read from unit_in and written to unit_out.
void condit(FView<double> vkgs, FView<double> vkgd, FView<double> vck, FView<int64_t> kld, int32_t neq,
            FView<int32_t> keb, int32_t unit_in, int32_t unit_out, int32_t nbloc, int32_t lbloc, int32_t nrec);
// Non-symmetric matrix (record asse word 1 says whether vkgi is used).
void condi1(FView<double> vkgs, FView<double> vkgi, FView<double> vkgd, FView<double> vck, FView<int64_t> kld,
            int32_t neq, FView<int32_t> keb, int32_t unit_in, int32_t unit_out, int32_t nbloc, int32_t lbloc,
            int32_t nrec);

} // namespace voran
