// Questions about the element groups: the owner of a loaded side, a group's
// modulus and activity, whether a group becomes active now, and the groups
// a module cannot compute.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace voran {

// The element that carries the side given by its first two nodes and how it
// is loaded: 0 solid, 1 beam, 2 beam and solid, 3 shell, 4 solid then shell,
// 5 consolidation or damage, 6 thermo-hydro-mechanical or finite volume, 50
// none of these.  Element and kind are left as given when no element owns
// the side.  load_kind is record forep word 4.
// Only the elements that hold the side's first node are visited, in
// increasing number, from `by_node` (built once by node_elements for a
// whole list of sides).
struct NodeElements {
    FArray<int32_t> list;     // elements of node n: list(first(n) .. first(n + 1) - 1)
    FArray<int32_t> first;    // NNT + 2 words
};
NodeElements node_elements(FArray<int32_t> &knte, FArray<int32_t> &kpnte);
// true when some element holds both nodes n1 and n2 (nodes of 1 to NNT).
bool side_has_element(int32_t n1, int32_t n2, const FArray<int32_t> &knte, const FArray<int32_t> &kpnte,
                      const NodeElements &by_node);
void apelt(FView<int32_t> nodes, const FArray<int32_t> &knte, const FArray<int32_t> &kpnte,
           const FArray<std::string> &ktype, int32_t &element, int32_t &kind, int32_t load_kind,
           const NodeElements &by_node);

// The modulus of group g (0 while the group is not yet active under phase
// activation, flag 1; 0 with flag 0 for a family without one).
double eleyng(int32_t g, std::string_view type, const FArray<double> &vprop, int32_t &flag);

// flag 1 when some group becomes active at the current increment.
void calact(int32_t &flag);

// Calls `visit(group, family, element)` for each group that holds elements,
// in group order, with its lowest-numbered element and that element's
// family.  One pass over the elements.
void for_each_group_family(const std::function<void(int32_t, int32_t, int32_t)> &visit);

// Refuses, before any element pass, the first group (in group order) whose
// family module `module` cannot compute: `refused(family, group)` says so of
// a group, given the family of its lowest-numbered element.  The refusal
// names the group, that element's type and its family (refuse_group_type
// under `routine`).  One pass over the elements.
void refuse_groups_of_families(std::string_view routine, std::string_view module,
                               const std::function<bool(int32_t, int32_t)> &refused);

} // namespace voran
