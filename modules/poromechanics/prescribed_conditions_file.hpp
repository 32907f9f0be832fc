// The prescribed-conditions file as the time-stepping poromechanics modules
// (MPLI, MPNL, MPVF) read it: the counted condition sets that COND wrote,
// each scaled by its own time function.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>
#include <functional>
#include <vector>

namespace voran {

// One pass over the condt word 1 counted sets of the file, from its start,
// as COND writes them: per set its header, its degree-of-freedom numbers
// and their values and, for a set with local frames (NREP > 0), its frame
// nodes and angles.  visit(j, d, v) gets every degree of freedom d of set j
// with its value v; a number outside 1 .. NDLT, or a file holding fewer
// sets, stops the run.
void read_prescribed_conditions(const std::function<void(int32_t set, int32_t dof, double value)> &visit);

// The prescribed values at a time (NDLT entries, cleared first): vdimp(-kneq(d))
// receives now(j) v from every value v of set j at d and, when vdimi is
// not empty, vdimi(-kneq(d)) receives (now(j) - before(j)) v, the increment
// since the previous time.  A degree of freedom of the file that the
// numbering left free stops the run.  The degrees of freedom d that
// `from_zero` marks (entry d, when not null) start unloaded: their
// increment is now(j) v, the whole value.
void prescribed_values(FView<int32_t> kneq, const std::function<double(int32_t)> &now,
                       const std::function<double(int32_t)> &before, FView<double> vdimp, FView<double> vdimi,
                       const std::vector<char> *from_zero = nullptr);

} // namespace voran
