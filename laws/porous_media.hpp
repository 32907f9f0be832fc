// Services of the porous-media constitutive laws used by other subsystems.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Nodal vector of point vectors over a full-dimension element: clears the nf
// values of f, then adds w(i) det J (times 2 pi r when iaxi = 1) N_a(i)
// fp((i - 1) stride + k) to component k of node a (ncomp per node).
void fogiso(FView<double> f, FView<double> x, FView<double> w, FView<double> n, FView<double> dn, FView<double> fp,
            int32_t nnel, int32_t nf, int32_t npg, int32_t ndim, int32_t ncomp, int32_t stride, int32_t iaxi);

} // namespace voran
