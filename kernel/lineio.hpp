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
// rlig for a reader that takes every word of the record (the type names of
// ELEM), not only its first columns as the option and keyword readers (and
// their look-aheads, which read any line of the file) do: a record whose
// text runs past column 128 would lose words and is refused instead, as
// read_line_within refuses it.
void rlig_words(std::string_view source, std::string &text, int32_t &length);

// The next record of a formatted unit for a reader that takes its first
// `width` columns (the record length of what it reads).  A record whose text
// runs past column `width` would be cut: it is refused instead, with a
// message naming the running module, the file and the line, and the status
// of a data error (1000).  Otherwise the record is returned whole, with the
// status of io_read_line.
int read_line_within(int32_t unit, std::string &record, std::size_t width);

} // namespace voran
