// Helpers shared by the per-group result writers: the elements of every
// group in one pass over the mesh (so that a writer walking all groups costs
// O(NELT), not O(NGRPE x NELT)), a group's sorted node list, and the family
// indicators.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>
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

// The distinct nodes (above 0) of the given elements in increasing order,
// into node_list(1..count).
void group_node_list(FView<int32_t> knte, FView<int32_t> kpnte, const int32_t *elements, std::size_t n,
                     FView<int32_t> node_list, int32_t &count);

// Continuum, beam-or-shell (2 for family 5) and bar indicators of a family.
void family_indicators(int32_t ifam, int32_t &continuum, int32_t &beam_shell, int32_t &bar);
// The family of a type name; a name of no family stops the run (code 600).
int32_t family_of_type(std::string_view type, std::string_view routine);
// Whether a family's groups carry nodal results.
bool family_has_nodal_results(int32_t ifam);

} // namespace voran
