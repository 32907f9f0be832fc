/*
 * Builds the element lists by a counting sort: one pass counts each group, a running sum turns the
 * counts into offsets, and a second pass places the element numbers.
 */
#include "fe/group_index.hpp"

#include <algorithm>

namespace voran {

GroupIndex group_element_index(FView<int32_t> kpgre, int32_t nelt, int32_t ngrpe) {
    GroupIndex index;
    const auto ng = static_cast<std::size_t>(std::max(ngrpe, 0));
    index.start.assign(ng + 1, 0);
    for (int32_t e = 1; e <= nelt; ++e) {
        const int32_t g = kpgre(e);
        if (g >= 1 && g <= ngrpe) ++index.start[static_cast<std::size_t>(g)];
    }
    for (std::size_t g = 1; g <= ng; ++g) index.start[g] += index.start[g - 1];
    index.elements.resize(static_cast<std::size_t>(index.start[ng]));
    // Moving copy of the offsets. Three elements in groups 2, 1, 2 give start 0, 1, 3 and elements
    // 2, 1, 3.
    std::vector<int32_t> fill(index.start.begin(), index.start.end() - 1);
    for (int32_t e = 1; e <= nelt; ++e) {
        const int32_t g = kpgre(e);
        if (g >= 1 && g <= ngrpe) index.elements[static_cast<std::size_t>(fill[static_cast<std::size_t>(g - 1)]++)] = e;
    }
    return index;
}

} // namespace voran
