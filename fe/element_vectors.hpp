// Per-element state vectors (NVAL reals per element, element after
// element) read through pages of LBUF reals.  The store is evlong.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Copies the slice of element ie into `slice`.  A page holds A = LBUF / NVAL
// slices; page P is record P of `unit`, read only when npages > 1.  Element
// 1 always reloads page 1.
void lvlong(int32_t ie, int32_t npages, int32_t nval, FView<double> slice, int32_t lbuf, FView<double> buffer,
            int32_t unit);
// A state array that needs more than one page: not provided, stops with
// message 606.
[[noreturn]] void ivlong(int32_t lbuf, int32_t npages, FView<double> vplas, int32_t unit);

} // namespace voran
