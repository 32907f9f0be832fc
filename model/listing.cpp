/*
 * Fetches texts by key and writes lines to the unit in esexe.listing_unit, so that unit must be
 * set before any of the writing functions is called.
 */
#include "model/listing.hpp"

#include "kernel/array.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/text.hpp"
#include "kernel/vocabulary.hpp"
#include "records/kernel.hpp"

#include <algorithm>

namespace voran {

void listing_line(std::string_view text) { io_write_line(esexe.listing_unit, text); }

std::string vocabulary_text(std::string_view key) {
    FArray<std::string> lines(1);
    lines(1) = std::string(128, ' ');
    int32_t lmax = 0;
    vocabu(key, lines, 128, lmax, 1);
    // lmax is clamped to 0..128, the size of the buffer, so the cut stays inside the string
    // whatever length comes back.
    return lines(1).substr(0, static_cast<std::size_t>(std::max<int32_t>(0, std::min<int32_t>(lmax, 128))));
}

std::string value_label(std::string_view key) {
    std::string label(128, ' ');
    int32_t last = 0;
    aftiva(key, 45, 11, label, last);
    return label.substr(0, static_cast<std::size_t>(std::max(last, 0)));
}

// With per_line = 5 and count = 12 the lines hold values 1-5, 6-10 and 11-12. A count of 0 still
// writes the first line, with the label alone.
void write_value_lines(const std::string &first, std::string_view first_format, std::string_view more_format,
                       int32_t per_line, int32_t count, const std::function<FItem(int32_t)> &value) {
    FItems line{first};
    for (int32_t i = 1; i <= std::min(count, per_line); ++i) line.push_back(value(i));
    fwrite_items(esexe.listing_unit, first_format, line);
    for (int32_t i = per_line + 1; i <= count; i += per_line) {
        FItems more;
        for (int32_t k = i; k <= std::min(count, i + per_line - 1); ++k) more.push_back(value(k));
        fwrite_items(esexe.listing_unit, more_format, more);
    }
}

void node_word(std::string &word, std::string &underline) {
    word = fixed(vocabulary_text("TITRNOEUD"), 5);
    underline = std::string(5, ' ');
    const auto first = word.find_first_not_of(' ');
    // Dashes run to column 5, under trailing blanks too; a blank word keeps a blank underline.
    if (first != std::string::npos)
        for (std::size_t i = first; i < 5; ++i) underline[i] = '-';
}

} // namespace voran
