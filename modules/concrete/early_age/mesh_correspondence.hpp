// The node map from a model to the thermal mesh of a transfer file
// (transfer_files.hpp), and the completion of nodal fields on the mid-side
// nodes of quadratic solids.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <string>

namespace voran {

// kpoin(n), n = 1..NNT: the node of the file whose values node n takes, 0
// for none.  The file's elements are matched in file order to the model's
// elements of types MB, MT, DB and DT with as many nodes and a centroid
// within the file's EPS (the first in element order, each at most once),
// then node by node within EPS.  ktrav: NELT flags of the matched elements.
// Leaves the file at its first step record; the nodes left without a match
// are counted on one warning line.
void tabcor(FView<double> vcorg, const FArray<std::string> &ktype, FView<int32_t> kpnte, FView<int32_t> knte,
            FView<int32_t> kpoin, FView<int32_t> ktrav, int32_t unit);

// Sets val on every mid-side node of the MB and MT elements to the mean of
// its two vertices (each node once, from the first element met); nothing
// when no element has mid-side nodes.  flags: NNT integers of work.
void corint(FView<double> val, const FArray<std::string> &ktype, FView<int32_t> knte, FView<int32_t> kpnte,
            FView<int32_t> flags);

// 1 when some element's type has mid-side nodes, else 0.
int32_t elequa(const FArray<std::string> &ktype, int32_t nelt);
// flags(n) = 0 for the mid-side nodes of the MB and MT elements, else 1.
void preint(const FArray<std::string> &ktype, FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> flags);
// The two vertices (global numbers) around local node ii of element ie.
void nvois(const FArray<std::string> &ktype, FView<int32_t> knte, FView<int32_t> kpnte, int32_t ie, int32_t ii,
           int32_t &n1, int32_t &n2);

} // namespace voran
