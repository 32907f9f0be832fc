// Shared records of the sparse solvers.
#pragma once

#include <cstdint>

namespace voran {

// Solver switches written by the module readers, read by the solvers.
namespace types {
inline int32_t isolv = 0;   // solver: 0 skyline, 1 multifrontal, 2 PARDISO
inline int32_t iio = 0;     // multifrontal factors: 0 in memory, 1 on work files
inline int32_t ignd = 0;    // ordering of the multifrontal set-up
inline int32_t gerpiv = 0;  // pivot policy on input, pivot result on output
inline int32_t ispace = 0;  // real space figure of the out-of-core factorisation
inline int32_t ispacei = 0; // integer space figure of the out-of-core factorisation
} // namespace types

// Multiplier of the machine epsilon (2**-52) in the stop test of the
// iterative refinement of the multifrontal solutions.
struct Tolmul {
    double factor = 0.0; // word 1 (20 once start-up has run)
};
inline Tolmul tolmul;

} // namespace voran
