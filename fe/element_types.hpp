// Sizes that depend only on the element type name: integration points,
// stress points, node count and stress components, and the largest point
// count of a group.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

void negaus(std::string_view type, int32_t &npg);
// iopt 1: the corner or reduced set; 2: one point per node.
void necont(std::string_view type, int32_t &npc, int32_t iopt);
void nb_noeuds_elem(std::string_view type, int32_t &nnode);
void nbsign(std::string_view type, int32_t &nsig);
// The largest of necont(option 2) and negaus over the elements of group g.
void calnco(int32_t g, const FArray<int32_t> &kpgre, const FArray<std::string> &ktype, int32_t &nmax);

} // namespace voran
