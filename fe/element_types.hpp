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

// The corners of a continuum element, which every type numbers first: the
// shape letter after the two-letter prefix gives 3 (T) or 4 (Q) in 2D, 4
// (T), 6 (P) or 8 (H) in 3D; 0 for another shape (an infinite element).
int32_t corner_count(std::string_view type, int32_t ndim);
// The longest edge between two corners of such an element, x holding ndim
// coordinates a node; 0 for another shape.
double longest_corner_edge(std::string_view type, int32_t ndim, FView<double> x);

} // namespace voran
