// Helpers shared by the relation families 9 (RL), 18 (RG) and 99 (RM): an
// element of these families picks one degree of freedom at each of its
// nodes among the NDLN equation numbers per node that the interface gathers
// (the type prefixes give their nodes no degrees of freedom of their own).
#pragma once

#include "fe/family_routines.hpp"

#include <cstdint>
#include <string_view>

namespace voran::relation {

// The group's node count: the largest number of node slots of the elements
// of group g (0 when the group has none).
int32_t group_node_count(const GroupReaderCall &c);

// Stops when the group's node count does not fit the property slots:
// n >= NCG - 1 (message 308, NCG to raise to n + 2), n > NCM (message 309).
void check_group_size(std::string_view routine, int32_t n);

// Collects the elements of group g into c.ktrav; returns their count.
int32_t collect_group(const GroupReaderCall &c);

// Position in the element's interface layout (NDLN numbers per node) of the
// degree of freedom d of node i.
inline int64_t dof_position(int32_t i, int32_t d, int32_t ndln) { return int64_t(i - 1) * ndln + d; }

// Keeps one equation number per node: kloce(i) = kloce((i - 1) NDLN + d_i),
// with d_i = kprop(first + i - 1), in increasing i (each entry is read
// before it is overwritten).
void compact_localisation(FView<int32_t> kloce, FView<int32_t> kprop, int32_t first, int32_t n, int32_t ndln);

// Stops through ervali(routine, "IDL", d) when a degree-of-freedom number
// d = kprop(first + i - 1) lies outside 1..NDLN or above the count of node
// i's own degrees of freedom (model::kdlnc, when numbered): it would select
// an equation number of another node or none.  The second case names the
// element and the node first.
void check_dofs(std::string_view routine, FView<int32_t> kprop, int32_t first, int32_t n, int32_t ndln,
                FView<int32_t> nodes, int32_t element);

// The full n x n matrix c c^T by columns, times `factor`.
void penalty_matrix(FView<double> vke, FView<double> coefficients, int32_t n, double factor);

// The forces of the penalty on the element's unknowns (code 6, the
// reactions): vfe = factor c (c . u) at the selected positions of the
// interface layout (d_i = kprop(first + i - 1)), every other entry 0; the
// localisation stays as gathered.
void penalty_forces(FView<double> vfe, FView<double> vdle, FView<int32_t> kprop, int32_t first,
                    FView<double> coefficients, int32_t n, int32_t ndln, double factor);

// The printed lines of the relation groups of families 9 and 18 (labels of
// width 50 from column 11): the degree-of-freedom numbers idl(1..n), then
// the coefficients coefficients(1..n).
void print_relation(FView<int32_t> idl, FView<double> coefficients, int32_t n);

// One line per element of the group (in element order) with its number and
// node numbers, written with `line_format`; nel elements listed in c.ktrav.
void print_numbering(const GroupReaderCall &c, int32_t nel, std::string_view line_format);

} // namespace voran::relation
