// Direct-access work files: arrays of 8-byte reals spread over consecutive
// records of NDIR reals (record `acdir`).  The caller opens the file and
// places its arrays; these routines only transfer records.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// One record: values(1..count) written to / read from record `rec` of `unit`.
void ecdidp(FView<double> values, int32_t count, int32_t rec, int32_t unit);
void ledidp(FView<double> values, int32_t count, int32_t rec, int32_t unit);

// An array of n values from record `first_rec` on, ceil(n / NDIR) records.
void ecrit(int32_t unit, int32_t first_rec, FView<double> values, int32_t n);
void lectur(int32_t unit, int32_t first_rec, FView<double> values, int32_t n);

} // namespace voran
