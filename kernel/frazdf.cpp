// frazdf stands alone in this file: the results formatter compiles it with the
// file layer, without the rest of the kernel.
#include "kernel/text.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace voran {

void frazdf(std::string_view text, int32_t &first, int32_t &last) {
    // Positions are 4-byte integers; a text longer than that is searched up
    // to the largest position that can be returned.
    const std::size_t n = std::min<std::size_t>(text.size(), std::numeric_limits<int32_t>::max());
    std::size_t i = 0;
    while (i < n && text[i] == ' ') ++i;
    if (i == n) {
        first = 1;
        last = 0;
        return;
    }
    std::size_t j = n;
    while (text[j - 1] == ' ') --j;
    first = static_cast<int32_t>(i + 1);
    last = static_cast<int32_t>(j);
}

} // namespace voran
