#include "model/listing.hpp"

#include "kernel/array.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/records.hpp"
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

} // namespace voran
