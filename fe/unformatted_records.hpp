// Digit strings, one-record transfers of 8-byte reals on sequential
// unformatted files, and polynomials with their derivatives.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

// The integer written in the first n characters of text, decoded from the
// right; status 1 at the first character that is not a digit (value then
// holds what was decoded to its right, or is left unset when the last
// character is not a digit), 0 otherwise.  n <= 0: status 0, value unset.
void decoen(std::string_view text, int32_t n, int32_t &value, int32_t &status);
// mode 1 reads one record into array(1..n) (status 1 when the read fails,
// meets the end of the file or the record holds fewer than n reals); any
// other mode writes array(1..n) as one record.  status 0 otherwise.
void elr8sq(int32_t unit, FView<double> array, int32_t n, int32_t mode, int32_t &status);
// p(x) = c(0) x^n + c(1) x^(n-1) + ... + c(n) and its first and second
// derivatives, by nested multiplication; c is indexed from 0.
double polyn(int32_t n, double x, FView<double> c);
double polynd(int32_t n, double x, FView<double> c);
double polydd(int32_t n, double x, FView<double> c);

} // namespace voran
