// Integer heap sort carrying the permutation it applies.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Sorts key(1..n) in increasing order in place; perm(i) receives the
// position that the i-th smallest key held before the sort.  Not stable.
void heapsort(int64_t n, FView<int32_t> key, FView<int32_t> perm);

// Sorts the row indices of every column of the compressed-column pattern
// colptr/rowind (n columns of at most n rows) in increasing order.
void sort_columns(int32_t n, FView<int64_t> colptr, FView<int32_t> rowind);

} // namespace voran
