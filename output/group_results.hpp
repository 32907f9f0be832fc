// Per-group extraction of results into the results file: nodal blocks
// ("NodesByGroup"), the element-result layouts and the element blocks
// ("ElementsByGroup"), and the reaction node list.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace voran {

// ---------------------------------------------------------------------------
// The mesh and group arrays a group writer reads.  The writers without this
// argument read the model's own (model_groups()); a module whose element
// groups were renumbered passes its own group of every element and the
// properties of those groups (NCG integers per group), and sets NGRPE
// (record elem) to their number for the time of the call.
struct GroupArrays {
    FView<int32_t> knte, kpnte;
    FView<std::string> ktype;
    FView<int32_t> kpgre, kprop, kdlnc;
};
GroupArrays model_groups();

// ---------------------------------------------------------------------------
// Nodal results of element groups.

// Family of the group's first element (left unchanged when the group has no
// element) and its continuum, beam-or-shell and bar indicators.
void nufamg(FView<std::string> ktype, FView<int32_t> kpgre, int32_t &ifam, int32_t &continuum, int32_t &beam_shell,
            int32_t &bar, int32_t nelt, int32_t group);

// The group's distinct nodes in increasing order (work: NNT entries) and
// whether its family has nodal results (count set only then).
void deflng(FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> kpgre, FView<int32_t> node_list,
            int32_t &count, int32_t ifam, int32_t nelt, int32_t nnt, int32_t group, int32_t &has_nodal);

// A dataset plan: D datasets with component ranges and 50-character titles.
struct DatasetPlan {
    int32_t count = 0;
    int32_t first[3] = {0, 0, 0};
    int32_t last[3] = {0, 0, 0};
    std::string title[3];
};

// The nodal dataset plan of a group.
void prexpp(int32_t ifam, int32_t dof_per_node, DatasetPlan &plan, int32_t result_kind, int32_t ndim, int32_t imod,
            std::string_view keyword, int32_t part);

// Plans a group's datasets and writes its "NodesByGroup" blocks.
void exparm(FView<std::string> ktype, FView<int32_t> kpgre, FView<int32_t> kdlnc, FView<double> dof_values,
            FView<float> buffer, FView<int32_t> node_list, int32_t count, int32_t &dof_per_node, int32_t ifam,
            int32_t nelt, int32_t group, int32_t imod, std::string_view keyword, int32_t part, int32_t result_kind);

// The nodal blocks of every active group for the current result set (the
// result-set header written first), then the Gmsh nodal fields when on.
// buffer: room for the largest dataset of a group; node_list: NNT integers.
void pargrp(FView<double> dof_values, FView<float> buffer, FView<int32_t> node_list, int32_t part, int32_t result_kind);
void pargrp(const GroupArrays &groups, FView<double> dof_values, FView<float> buffer, FView<int32_t> node_list,
            int32_t part, int32_t result_kind);

// One "NodesByGroup" block per group of scale x scalar(node); itab 1
// "Pressure", 2 "Hydration degree", 3 "Water content", 4 "Temperature",
// 5 "Sulfate reaction indicator", 6 "Imported temperature".  The scalars
// are one per node, or (by_dof) one per degree of freedom, a node taking
// that of its first degree of freedom (0 for a node without one).
void taregr(FView<double> scalars, FView<float> buffer, FView<int32_t> node_list, double scale, int32_t itab,
            bool by_dof = false);

// ---------------------------------------------------------------------------
// Element-result layouts.

// Components per point of a type name (0 for a type without element results).
int32_t nbrcnd(std::string_view type);
// Points per element of a type name for the current NDIM (0: none).
int32_t nbrdse(std::string_view type);
// Over the elements of a group: their number, the largest point count and
// the largest component count.
void signel(FView<std::string> ktype, FView<int32_t> kpgre, int32_t nelt, int32_t &count, int32_t &points,
            int32_t &components, int32_t group);
// The element dataset plan of a group.
void prexrc(int32_t ifam, int32_t components, DatasetPlan &plan, int32_t result_kind, int32_t ndim, int32_t imod,
            std::string_view keyword);

// ---------------------------------------------------------------------------
// Element results of element groups.

// The element blocks of every active group for the current result set:
// element_values holds `cont` word 1 values per element.  Gmsh fields first
// when on.
void siggrp(FView<double> element_values, FView<float> buffer, int32_t result_kind);
void siggrp(const GroupArrays &groups, FView<double> element_values, FView<float> buffer, int32_t result_kind);

// How the element results of a group reach the results file for a result
// kind: the recovery that writes its datasets (recovo, recoft, recoli,
// recocm, recojn), or none when the group gives no dataset of that kind.
// The Gmsh element fields take the same choice, so that a field holds what
// the results file holds.  `damage`: a toolbox group with a damage block.
enum class ElementRecovery { None, General, ThreeComponents, Beam, Layered, Joint };
ElementRecovery element_recovery(int32_t ifam, int32_t imod, int32_t beam_shell, int32_t bar, int32_t result_kind,
                                 std::string_view key, bool damage);
// The components a point of such a group gives for a result kind: those of
// its types (nbrcnd), one for the error estimator (kind 10), three in EQUA
// in 3D.
int32_t recovered_components(ElementRecovery recovery, int32_t type_components, int32_t result_kind);
// The range of a dataset of the general recovery: the damage kinds 11 to
// 13 take their one, two or three variables, the others the plan's range.
void recovered_range(int32_t result_kind, int32_t &first, int32_t &last);
// Whether the module keeps two values per result of a continuum group
// (VOVA but for its strains, ALKA and BFEU).
bool doubled_element_share(std::string_view key, int32_t continuum, int32_t result_kind);

// ---------------------------------------------------------------------------
// Contact states of interface elements.

// One "ElementsByGroup" block per active group of family 6 ("2D State of
// contact", h = 3 values per element, or "3D State of contact", h = 9):
// states holds h integers per interface element of the active groups, in
// group order then element order; work and buffer hold h values per
// element of the largest such group.  The result-set header comes first.
void etatco(FView<std::string> ktype, FView<int32_t> kpgre, FView<int32_t> kprop, FView<int32_t> states,
            FView<int32_t> work, FView<float> buffer);

// ---------------------------------------------------------------------------
// Reaction node list.

// The nodes with at least one prescribed degree of freedom, in increasing
// order; stops when their number is not nnreac.
void glistr(FView<int32_t> kdlnc, FView<int32_t> kneq, FView<int32_t> list, int32_t nnt, int32_t nnreac);
// The reaction title of a component count and a dimension.
void afftyp(int32_t components, int32_t ndim, std::string &title);

} // namespace voran
