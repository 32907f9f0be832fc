// Helpers of the beam tests: the largest entry of a matrix, an entry of a
// matrix in other axes, and a 3-node element's matrix assembled by hand from
// its two halves.
#pragma once

#include "kernel/array.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace voran::testing {

inline double max_abs(const FArray<double> &a) {
    double m = 0;
    for (int64_t i = 1; i <= a.size(); ++i) m = std::max(m, std::fabs(a(i)));
    return m;
}

// ti^T K tj for the n x n matrix K by columns.
inline double congruent_entry(const FArray<double> &k, int32_t n, const std::vector<double> &ti,
                              const std::vector<double> &tj) {
    double v = 0;
    for (int32_t p = 1; p <= n; ++p)
        for (int32_t q = 1; q <= n; ++q) v += ti[size_t(p - 1)] * k(p + n * (q - 1)) * tj[size_t(q - 1)];
    return v;
}

// The matrix of a 3-node element (w degrees of freedom per node) made of
// the matrices of its halves from node 1 to node 3 and from node 3 to
// node 2, assembled by hand.
inline FArray<double> two_halves(const FArray<double> &a, const FArray<double> &b, int32_t w) {
    const int32_t n = 3 * w, h = 2 * w;
    FArray<double> k(int64_t{n} * n);
    k.fill(0.0);
    // Places of the halves' degrees of freedom in the element.
    auto in_a = [&](int32_t i) { return i <= w ? i : 2 * w + i - w; };
    auto in_b = [&](int32_t i) { return i <= w ? 2 * w + i : i; };
    for (int32_t i = 1; i <= h; ++i)
        for (int32_t j = 1; j <= h; ++j) {
            k(in_a(i) + n * (in_a(j) - 1)) += a(i + h * (j - 1));
            k(in_b(i) + n * (in_b(j) - 1)) += b(i + h * (j - 1));
        }
    return k;
}

} // namespace voran::testing
