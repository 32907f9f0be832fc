// Small output helpers of the model modules.
#pragma once

#include "kernel/fortio/format.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace voran {

// Writes one record on the listing (an empty string gives an empty record).
void listing_line(std::string_view text);

// The vocabulary text of a key in the run's language, up to its last
// non-blank character (leading blanks kept).
std::string vocabulary_text(std::string_view key);

// The label that aftiva gives `key` (width 45, column 11), up to its "=".
std::string value_label(std::string_view key);

// `count` values, `per_line` to a line on the listing: the first line starts
// with `first` and has format first_format, the others more_format; value(i)
// is value i (1-based).
void write_value_lines(const std::string &first, std::string_view first_format, std::string_view more_format,
                       int32_t per_line, int32_t count, const std::function<FItem(int32_t)> &value);

// Column word of the node tables ("TITRNOEUD" in 5 characters) and its
// underline: dashes from the word's first non-blank character.
void node_word(std::string &word, std::string &underline);

} // namespace voran
