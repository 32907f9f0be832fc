/*
 * Sorts integer keys in place with a binary heap, moving each key's original position along with
 * it, and applies that sort column by column to a compressed pattern.
 */
#include "solvers/heap_sort.hpp"

namespace voran {

// Keys 3, 1, 2 become 1, 2, 3 with perm 2, 3, 1.
void heapsort(int64_t n, FView<int32_t> key, FView<int32_t> perm) {
    for (int64_t i = 1; i <= n; ++i) perm(i) = static_cast<int32_t>(i);
    if (n < 2) return;
    // Build the heap from l = n/2 down to 1, then move its top to the end of
    // the shrinking range r.
    int64_t l = n / 2 + 1, r = n;
    for (;;) {
        int32_t x = 0, y = 0;
        if (l > 1) {
            --l;
            x = key(l);
            y = perm(l);
        } else {
            x = key(r);
            y = perm(r);
            key(r) = key(1);
            perm(r) = perm(1);
            --r;
            if (r == 1) {
                key(1) = x;
                perm(1) = y;
                return;
            }
        }
        int64_t i = l, j = 2 * l;
        while (j <= r) {
            // Picks the larger child; j < r keeps the comparison inside the heap.
            if (j < r && key(j) < key(j + 1)) ++j;
            if (x < key(j)) {
                key(i) = key(j);
                perm(i) = perm(j);
                i = j;
                j = 2 * j;
            } else {
                break;
            }
        }
        key(i) = x;
        perm(i) = y;
    }
}

void sort_columns(int32_t n, FView<int64_t> colptr, FView<int32_t> rowind) {
    // Scratch shared by the columns and then discarded; n entries suffice because no column
    // exceeds n rows.
    FArray<int32_t> perm(n > 0 ? n : 0);
    for (int32_t c = 1; c <= n; ++c) heapsort(colptr(c + 1) - colptr(c), rowind.at(colptr(c)), perm.view());
}

} // namespace voran
