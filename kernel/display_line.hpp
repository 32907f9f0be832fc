// Line building shared by the display routines: the 128-column work line,
// vocabulary texts fetched at their returned length, and the digits of an
// integer.  Internal to the display files.
#pragma once

#include "kernel/array.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace voran::display {

constexpr int32_t kWorkWidth = 128;

// The first line of a key's text, cut to `maxlen` characters, and its length:
// the position of its last non-blank character (maxlen for a missing key,
// whose text is made of 'X').  The returned text is exactly `length` long.
std::string text_of(std::string_view key, int32_t maxlen = kWorkWidth);

// n lines of a multi-line text (n >= 1), each of `width` characters.
FArray<std::string> lines_of(std::string_view key, int32_t n, int32_t width);

// The left-adjusted digits of an integer, at most `limit` characters.
std::string digits(int32_t value, int32_t limit);

// 0.01 and 0.1 as 4-byte reals, the bounds of the number formats.
constexpr double kSingle001 = static_cast<double>(0.01f);
constexpr double kSingle01 = static_cast<double>(0.1f);

// An internal write of one record with a format.
std::string field(std::string_view fmt, double value);

// The listing page heading: three blank lines, a new page and the rule, the
// line on the listing, the closing rule.
void page_heading(std::string_view line);

// A blank line of `width` columns in which pieces are put at a column; a piece
// is cut at the end of the line, and the columns before it keep what they hold.
class WorkLine {
  public:
    explicit WorkLine(int32_t width = kWorkWidth) : text_(static_cast<std::size_t>(width), ' ') {}
    // Copies piece from column c on (nothing when c lies beyond the line).
    WorkLine &put(int64_t c, std::string_view piece);
    // From column c, or, when c would overwrite what the line holds, one blank
    // column after its last non-blank column: a piece at a fixed column never
    // overwrites the number that ends what stands before it.
    WorkLine &put_clear(int64_t c, std::string_view piece) { return put(c <= last() ? last() + 2 : c, piece); }
    // Right after the last non-blank column.
    WorkLine &append(std::string_view piece) { return put(last() + 1, piece); }
    // Position of the last non-blank character (0 for a blank line).
    int32_t last() const;
    // The line up to its last non-blank character.
    std::string trimmed() const { return text_.substr(0, static_cast<std::size_t>(last())); }
    const std::string &full() const { return text_; }
    std::string &full() { return text_; }

  private:
    std::string text_;
};

} // namespace voran::display
