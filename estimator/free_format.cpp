/*
 * Gathers array entries into a list of items and writes the list as one record.
 */
#include "estimator/free_format.hpp"

#include "kernel/fortio/listio.hpp"

namespace voran::estimator_output {

namespace {
constexpr int kStandardOutput = 6;
} // namespace

void print_record(const FItems &items) { lwrite_items(kStandardOutput, items); }

// Both bounds are included; nothing is appended when last is below first.
void append_values(FItems &items, const FArray<int32_t> &a, int64_t first, int64_t last) {
    for (int64_t i = first; i <= last; ++i) items.emplace_back(a(i));
}

void append_values(FItems &items, const FArray<double> &a, int64_t first, int64_t last) {
    for (int64_t i = first; i <= last; ++i) items.emplace_back(a(i));
}

void append_logicals(FItems &items, const FArray<int32_t> &a, int64_t first, int64_t last) {
    // The comparison makes the item a bool, so nonzero entries count as true.
    for (int64_t i = first; i <= last; ++i) items.emplace_back(a(i) != 0);
}

} // namespace voran::estimator_output
