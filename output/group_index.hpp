// Helpers shared by the per-group result writers: the elements of every
// group (fe/group_index.hpp), a group's sorted node list, and the family
// indicators.
#pragma once

#include "fe/group_index.hpp"
#include "kernel/array.hpp"

#include <cstdint>
#include <string_view>

namespace voran {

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
