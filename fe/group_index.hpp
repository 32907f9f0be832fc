// The elements of every group in one pass over the mesh, so that a loop
// over all groups costs O(NELT), not O(NGRPE x NELT).
#pragma once

#include "kernel/array.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace voran {

// Elements of each group in increasing element number.
struct GroupIndex {
    std::vector<int32_t> start; // group g: elements[start[g-1] .. start[g]-1]
    std::vector<int32_t> elements;
    const int32_t *elements_of(int32_t g) const { return elements.data() + start[static_cast<std::size_t>(g - 1)]; }
    std::size_t size_of(int32_t g) const {
        return static_cast<std::size_t>(start[static_cast<std::size_t>(g)] - start[static_cast<std::size_t>(g - 1)]);
    }
    // The group's first element, 0 when it has none.
    int32_t first_element(int32_t g) const { return size_of(g) > 0 ? *elements_of(g) : 0; }
    // The group's last element, 0 when it has none.
    int32_t last_element(int32_t g) const { return size_of(g) > 0 ? elements_of(g)[size_of(g) - 1] : 0; }
};
// Elements whose group lies outside 1 to ngrpe are left out.
GroupIndex group_element_index(FView<int32_t> kpgre, int32_t nelt, int32_t ngrpe);

} // namespace voran
