// Numbers read from text and written as short texts.
//
// Readers take a text and a count n of characters to consider (positions
// 1..n; characters beyond n, or beyond the string, are ignored) and return a
// flag: 0 read and stored, 1 malformed (for deconi: not an integer), 2 blank
// or not a number.  On 1 and 2 the target is left as it was.
//
// Writers fill a fixed-width text: its current size is the room available
// (besides the width asked for); l receives the length of the result.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// 8-byte real, accumulated digit by digit: integer digits v = 10 v + d,
// the k-th decimal adds d * 0.1^k (the power built by repeated products),
// an exponent letter E, e, D or d scales by 10^x (binary powering).
void decodp(std::string_view text, int32_t n, double &value, int32_t &flag);

// decodp's value rounded to single precision.
void decosp(std::string_view text, int32_t n, float &value, int32_t &flag);

// decodp's value as a 4-byte integer, refused (flag 1) when it lies more than
// 4e-15 (relative) from the nearest integer or outside the 4-byte range.
void deconi(std::string_view text, int32_t n, int32_t &value, int32_t &flag);

// Splits text at commas and blanks and decodes up to ni + nr + nd words:
// the first ni into ivalues, the next nr into rvalues, the rest into dvalues.
// count = the number of words decoded; error = 0 or the number of the first
// word that failed.  Only the first 64 words are looked at.
void txisd(std::string_view text, FView<int32_t> ivalues, int32_t ni, FView<float> rvalues, int32_t nr,
           FView<double> dvalues, int32_t nd, int32_t &count, int32_t &error);

// x in at most min(w, text.size(), 24) columns, column 1 holding the sign:
// fixed form below 10^nexp when it shows nsig significant digits, else an
// exponent form; stars when nothing fits.
void nordbc(double x, int32_t nexp, int32_t nsig, int32_t w, std::string &text, int32_t &l);

// nordbc's text left-adjusted: the sign column is dropped for x >= 0.
void nordc(double x, int32_t nexp, int32_t nsig, int32_t w, std::string &text, int32_t &l);

// A 4-byte integer, left-adjusted, without the final point.
void nori(int32_t i, int32_t w, std::string &text, int32_t &l);

// A 4-byte integer with the sign column, without the final point.
void norib(int32_t i, int32_t w, std::string &text, int32_t &l);

// A 4-byte real to 6 significant digits, left-adjusted.
void nors(float r, int32_t w, std::string &text, int32_t &l);

} // namespace voran
