// Sorting, random numbers and scalar step functions.
#include "fe/sorting_random.hpp"

#include "kernel/clock.hpp"

#include <cmath>

namespace voran {

void tricrs(FView<float> x, int32_t n, FView<int32_t> rank, FView<int32_t> w1, FView<int32_t> w2,
            FView<int32_t> w3) {
    if (n < 1) {
        if (n == 0) w2(1) = 0;
        return;
    }
    w2(n + 1) = 0;
    float xmax = -1e30f, xmin = 1e30f;
    for (int32_t i = 1; i <= n; ++i) {
        w2(i) = 0;
        if (x(i) > xmax) xmax = x(i);
        if (x(i) < xmin) xmin = x(i);
    }
    if (xmin >= xmax) {
        for (int32_t i = 1; i <= n; ++i) rank(i) = i;
        return;
    }
    const float scale = static_cast<float>(n - 1) / (xmax - xmin);
    for (int32_t i = 1; i <= n; ++i) {
        // b = int((x - xmin) scale) + 1; a value that is not a number, an
        // infinite one or one beyond the bounds of the min/max pass is kept
        // in buckets 1..n instead of indexing past the work arrays.
        const float t = (x(i) - xmin) * scale;
        int32_t b = 1;
        if (t >= static_cast<float>(n - 1)) {
            b = n;
        } else if (t > 0.0f) {
            b = static_cast<int32_t>(t) + 1;
        }
        w2(b + 1) += 1;
        rank(i) = b;
    }
    bool empty = w2(2) == 0;
    for (int32_t k = 3; k <= n + 1; ++k) {
        if (w2(k) == 0) empty = true;
        w2(k) += w2(k - 1);
    }
    if (!empty) return;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t b = rank(i);
        const int32_t p = w2(b) + 1;
        w2(b) = p;
        w1(p) = i;
    }
    // Insertion order: the midpoints of ever finer halvings of 1..n, so that
    // sorted runs of a bucket still give a balanced tree.
    int32_t m = 1;
    while (m <= n) m *= 2;
    int32_t filled = 0;
    while (filled < n && m > 1) {
        const int32_t h = m / 2;
        for (int32_t idx = h; idx <= n && filled < n; idx += m) w3(++filled) = w1(idx);
        m = h;
    }
    for (int32_t k = 1; k <= n; ++k) {
        rank(k) = 0;
        w2(k) = 0;
    }
    // rank(j): link to the subtree of values >= node j; w2(j): to the smaller
    // ones; w1(j): the parent.
    w1(1) = 1;
    for (int32_t k = 2; k <= n; ++k) {
        const float v = x(w3(k));
        int32_t j = 1;
        for (;;) {
            if (x(w3(j)) > v) {
                if (w2(j) == 0) {
                    w2(j) = k;
                    break;
                }
                j = w2(j);
            } else {
                if (rank(j) == 0) {
                    rank(j) = k;
                    break;
                }
                j = rank(j);
            }
        }
        w1(k) = j;
    }
    // In-order numbering; a numbered node holds -rank in w2.
    int32_t r = 1, j = 1;
    for (;;) {
        if (w2(j) < 0) {
            j = w1(j);
        } else if (w2(j) > 0) {
            j = w2(j);
        } else {
            w2(j) = -r;
            if (r == n) break;
            ++r;
            if (w2(w1(j)) > 0) w2(w1(j)) = 0;
            j = rank(j) != 0 ? rank(j) : w1(j);
        }
    }
    for (int32_t k = 1; k <= n; ++k) rank(w3(k)) = -w2(k);
}

void trint(FView<int32_t> ia, FView<int32_t> ib, int32_t n) {
    for (int32_t i = 1; i <= n; ++i) ib(i) = ia(i);
    for (int32_t i = 1; i <= n - 1; ++i)
        for (int32_t j = i + 1; j <= n; ++j)
            if (ib(j) < ib(i)) {
                const int32_t t = ib(i);
                ib(i) = ib(j);
                ib(j) = t;
            }
}

namespace {

// 4-byte integer arithmetic: the sum is wrapped to 32 bits as the hardware
// would, instead of overflowing (only a state outside 0..4095 can reach it).
int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

} // namespace

void random(FView<int32_t> state, float &r) {
    const int64_t s1 = state(1), s2 = state(2), s3 = state(3);
    const int32_t t3 = wrap32(2903 * s3);
    const int32_t t2 = wrap32(2903 * s2 + 4006 * s3 + t3 / 4096);
    const int32_t t1 = wrap32(2903 * s1 + 4006 * s2 + 3823 * s3 + t2 / 4096);
    state(1) = t1 % 4096;
    state(2) = t2 % 4096;
    state(3) = t3 % 4096;
    const float e12 = 1.0f / 4096.0f;
    const float e24 = e12 * e12;
    const float e36 = e24 * e12;
    float v = static_cast<float>(state(1)) * e12 + 0.0f;
    v = v + static_cast<float>(state(2)) * e24;
    v = v + static_cast<float>(state(3)) * e36;
    r = v;
}

void randmz(FView<int32_t> state) {
    DateRecord now;
    watime(now);
    randmz_seed(now, state);
}

void randmz_seed(const DateRecord &now, FView<int32_t> state) {
    state(1) = now.second * now.minute;
    state(2) = now.hour;
    state(3) = now.second * now.hour;
    // In hour 0 the clock gives two zero low digits: the state is then a
    // multiple of 4096^2 and stays one (the multiplier is odd), so every
    // draw falls on 4096 values of a short cycle, and three zeros (second
    // 0) are a state the generator never leaves.  Take a non-zero last
    // digit from the milliseconds instead.
    if (state(2) == 0 && state(3) == 0) state(3) = 1 + (now.millis % 4095 + 4095) % 4095;
}

double dbtosngl(double x) { return std::fabs(x) < 1e-37 ? 0.0 : x; }

double hside(double x) { return x >= 0.0 ? 1.0 : 0.0; }

double hside1(double x) { return x >= 0.0 ? 1.0 : static_cast<double>(0.01f); }

} // namespace voran
