#include "model/listing.hpp"

#include "kernel/array.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/records.hpp"
#include "kernel/text.hpp"
#include "kernel/vocabulary.hpp"

#include <algorithm>

namespace voran {

void listing_line(std::string_view text) { io_write_line(esexe.listing_unit, text); }

std::string vocabulary_text(std::string_view key) {
    FArray<std::string> lines(1);
    lines(1) = std::string(128, ' ');
    int32_t lmax = 0;
    vocabu(key, lines, 128, lmax, 1);
    return lines(1).substr(0, static_cast<std::size_t>(std::max<int32_t>(0, std::min<int32_t>(lmax, 128))));
}

void node_word(std::string &word, std::string &underline) {
    word = fixed(vocabulary_text("TITRNOEUD"), 5);
    underline = std::string(5, ' ');
    const auto first = word.find_first_not_of(' ');
    if (first != std::string::npos)
        for (std::size_t i = first; i < 5; ++i) underline[i] = '-';
}

} // namespace voran
