// Fixed-width text: 1-based substrings, padding and trimming, and the word
// and case routines that work on blank-padded strings.
//
// Positions count from 1.  A search that finds nothing answers first = 1,
// last = 0, so that a loop "while last >= first" ends at once and the
// range first..last is empty.  Blank means the space character only (a tab
// is an ordinary character).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// s(i:j), 1-based and inclusive.  The part of i..j that lies outside the
// string is dropped; j < i gives an empty string.
std::string sub(std::string_view s, int64_t i, int64_t j);

// s(i:j) = v: v blank-padded or cut to the length j - i + 1.  Positions
// outside 1..size() are not written; s keeps its size.
void set_sub(std::string &s, int64_t i, int64_t j, std::string_view v);

// s blank-padded or cut to exactly `width` characters.
std::string fixed(std::string_view s, std::size_t width);

// s without its trailing blanks.
std::string_view trim_right(std::string_view s);

// s without its leading and trailing blanks.
std::string trim(std::string_view s);

// Length of s without its trailing blanks.
int32_t len_trim(std::string_view s);

// True when s is empty or made of blanks only.
bool is_blank(std::string_view s);

// The next word of `text` at or after position `start` (below 1: from 1); a
// word is a maximal run of characters not in `seps`.  Walk all words by
// calling again with start = last + 2.
void nexmot(std::string_view text, std::string_view seps, int32_t start, int32_t &first, int32_t &last);

// Length of the word that begins in column 1 of `text` (words end at a
// blank); 0 when text begins with a blank or is blank or empty.
void lonmot(std::string_view text, int32_t &length);

// First and last non-blank positions of `text`.  Kept in its own source file:
// the results formatter links it without the rest of the kernel.
void frazdf(std::string_view text, int32_t &first, int32_t &last);

// First and last positions whose character differs from fill's first
// character (an empty fill counts as a blank).
void frabdf(std::string_view text, int32_t &first, int32_t &last, std::string_view fill);

// Changes letter case in place under the three-digit code `mode` = HTU: the
// first letter of each sentence follows H, the first letter of every other
// word T, all other letters U; a digit 6..9 gives upper case, 0..4 lower
// case, anything else leaves the letter alone.  Only A..Z / a..z change.
void caps(int32_t mode, std::string &text);

// All the words of `text`: count = the number of words, positions(1,k) and
// positions(2,k) their first and last positions.  Only the words that fit in
// the caller's 2 x capacity table are stored; count still counts them all.
void txmots(std::string_view text, std::string_view seps, FArray2<int32_t> &positions, int32_t &count);

} // namespace voran
