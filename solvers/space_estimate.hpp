// Work-space estimate of the in-memory symmetric multifrontal factorisation.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Walks the fronts in post-order and returns in tamponi and tamponr the
// integer and real lengths the factorisation needs, original-column area
// included.  Reads stat_fac::nphase and stat_fac::cmp_data.
void get_reqsp(FView<int32_t> kna, FView<int32_t> kne, FView<int32_t> knv, FView<int32_t> kp, int64_t &tamponi,
               int64_t &tamponr, FView<int32_t> knb, int32_t n);

} // namespace voran
