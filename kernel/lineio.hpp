// Line output and input by destination word: "l" the listing, "e" the
// screen, "d" the data file, or a unit number; several words joined by
// blanks or '+' write the same line on each unit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// The unit a destination word names (0 when it names none).
void finu(std::string_view word, int32_t &unit);

// Writes text (up to its last non-blank, padded to 6 columns) on every unit of
// dest.  A blank dest receives a copy of the text instead.
void wlig(std::string &dest, std::string_view text);
void wlig(std::string_view dest, std::string_view text);

// Reads the next non-blank record (up to 128 characters) of the unit that
// source names, left-adjusted into text (kept at its own width); length is
// the record's non-blank length, 0 at the end of the file or on an error.
void rlig(std::string_view source, std::string &text, int32_t &length);

} // namespace voran
