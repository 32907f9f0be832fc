// Ranking and sorting of small lists, the uniform random generator of the
// probabilistic module and scalar step functions.
#pragma once

#include "kernel/array.hpp"
#include "kernel/clock.hpp"

#include <cstdint>

namespace voran {

// rank(i) = position of x(i) in ascending order (1..n), by a bucket pass and,
// when a bucket holds several values, a search tree built in a balanced
// order; comparisons in 4-byte arithmetic.  w1(n), w2(n + 1), w3(n): work.
void tricrs(FView<float> x, int32_t n, FView<int32_t> rank, FView<int32_t> w1, FView<int32_t> w2,
            FView<int32_t> w3);
// ib = ia sorted ascending (exchange selection sort); ia is not changed.
void trint(FView<int32_t> ia, FView<int32_t> ib, int32_t n);
// Multiplicative congruential generator modulo 2^36 on three base-4096
// digits; r = the new state / 2^36 rounded to a 4-byte real.
void random(FView<int32_t> state, float &r);
// Seeds the state from the clock: (second x minute, hour, second x hour).
void randmz(FView<int32_t> state);
// The seeding of randmz from a given clock reading; at second 0 of hour 0
// the last digit comes from the milliseconds (1..4095) so that the state is
// never three zeros.
void randmz_seed(const DateRecord &now, FView<int32_t> state);
// 0 when |x| < 1e-37 (too small for a 4-byte real), else x.
double dbtosngl(double x);
// 1 for x >= 0, else 0.
double hside(double x);
// 1 for x >= 0, else the 4-byte value of 0.01.
double hside1(double x);

} // namespace voran
