// The free-format records that the print operations of the estimator's
// classes write: on the standard output (unit 6), never on the listing; the
// items of a record one after the other, numbers in their natural width,
// logical values as T or F.
#pragma once

#include "kernel/array.hpp"
#include "kernel/fortio/format.hpp"

#include <cstdint>

namespace voran::estimator_output {

// Writes one record made of the items.
void print_record(const FItems &items);

// Appends the entries first to last of an array to the items of a record
// (the entries 32-bit integers, 64-bit reals, or 32-bit booleans written T
// or F).
void append_values(FItems &items, const FArray<int32_t> &a, int64_t first, int64_t last);
void append_values(FItems &items, const FArray<double> &a, int64_t first, int64_t last);
void append_logicals(FItems &items, const FArray<int32_t> &a, int64_t first, int64_t last);

} // namespace voran::estimator_output
