// Work-space estimate and block cut of the out-of-core symmetric
// multifrontal factorisation.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Walks the fronts in post-order as get_reqsp does, but counts only the
// factor records of the current block; marks the first front of every block
// but the first with kne(k) = -npiv, returns the work-array lengths in
// tamponi/tamponr (original columns included), the largest front factor in
// ispace, the largest block of integers in ispacei, and creates the record
// and block tables of rec_param.  Reads stat_fac::nphase, stat_fac::cmp_data,
// stofac::trec.
void get_reqsp_io(FView<int32_t> kna, FView<int32_t> kne, FView<int32_t> knv, FView<int32_t> kp, int64_t &tamponi,
                  int64_t &tamponr, int32_t &ispace, int32_t &ispacei, FView<int32_t> knb, int32_t n);

} // namespace voran
