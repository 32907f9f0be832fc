// Small output helpers of the model modules.
#pragma once

#include <string>
#include <string_view>

namespace voran {

// Writes one record on the listing (an empty string gives an empty record).
void listing_line(std::string_view text);

// The vocabulary text of a key in the run's language, up to its last
// non-blank character (leading blanks kept).
std::string vocabulary_text(std::string_view key);

// Column word of the node tables ("TITRNOEUD" in 5 characters) and its
// underline: dashes from the word's first non-blank character.
void node_word(std::string &word, std::string &underline);

} // namespace voran
