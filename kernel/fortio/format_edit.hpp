// Editing of single values: numbers, logicals and texts to fields of the
// format engine, and fields back to values.
//
// Reals are edited from their exact binary value, rounded to the nearest
// decimal with ties to even, as the run-time library of gfortran does; a
// 4-byte real is passed as the double that holds it exactly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace voran::fmt {

// Output.  Each routine appends one field of width w to `out` (w = 0 for I
// and F: the smallest width that holds the value); `plus` prints '+' before
// a positive value (SP).  A value that does not fit is w asterisks.
void edit_integer(std::string &out, int64_t v, int32_t w, int32_t m, bool plus);
// Fw.d with scale factor k (the value is shown multiplied by 10**k).
void edit_fixed(std::string &out, double x, int32_t w, int32_t d, int32_t k, bool plus);
// Ew.d[Ee] and Dw.d (letter 'E' or 'D'); e = -1 when absent.  Returns false
// (and appends nothing) when k is outside the range the descriptor allows:
// -d < k <= 0 or 0 < k < d + 2.
bool edit_exponent(std::string &out, double x, int32_t w, int32_t d, int32_t e, int32_t k, char letter,
                   bool plus);
// Gw.d[Ee] of a real; `single` for a 4-byte real, whose kind decides the
// choice between F and E at the bounds.  Returns false as edit_exponent does
// (and for d = 0).
bool edit_general(std::string &out, double x, int32_t w, int32_t d, int32_t e, int32_t k, bool plus,
                  bool single);
void edit_logical(std::string &out, bool v, int32_t w);
// Aw (w = -1: the whole text).
void edit_text(std::string &out, std::string_view s, int32_t w);

// Input.  `field` is the w characters of the record (blank-padded).  `bz`
// reads blanks after the first non-blank as zeros (BZ); otherwise blanks are
// ignored (BN).  Each returns 0 or IO_ERROR for a malformed field, leaving
// the value unchanged.
int read_integer(std::string_view field, bool bz, int64_t lo, int64_t hi, int64_t &v);
// Fw.d, Ew.d, Dw.d, Gw.d: without a decimal point the last d digits are
// decimals; without an exponent the value is divided by 10**k.
int read_real(std::string_view field, int32_t d, int32_t k, bool bz, double &v);
int read_real(std::string_view field, int32_t d, int32_t k, bool bz, float &v);
int read_logical(std::string_view field, bool &v);

} // namespace voran::fmt
