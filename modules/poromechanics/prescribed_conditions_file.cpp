// The prescribed-conditions file read set by set through the record layout
// of COND (model/conditions_file.cpp), so that the two frame records of a
// set with local frames are never taken for the next set.
#include "modules/poromechanics/prescribed_conditions_file.hpp"

#include "kernel/fortio/units.hpp"
#include "model/cond.hpp"
#include "records/model.hpp"

#include <algorithm>

namespace voran {

// Turns the condition sets of the file into values on the prescribed degrees of freedom.
// prescribed_values evaluates the time functions once per set, then read_prescribed_conditions
// hands it each degree of freedom through a callback. Every pass rewinds the unit first, so calls
// at successive times read the same sets.
void read_prescribed_conditions(const std::function<void(int32_t set, int32_t dof, double value)> &visit) {
    const int32_t ncl = condt.nset, ndlt = codl.ndlt;
    if (ncl < 1) return;
    io_rewind(fcond.unit);
    ConditionSet set;
    for (int32_t j = 1; j <= ncl; ++j) {
        if (!read_condition_set(set)) conditions_file_unreadable();
        for (int32_t k = 0; k < set.nclt; ++k) {
            const int32_t d = set.dofs[static_cast<std::size_t>(k)];
            if (d < 1 || d > ndlt) conditions_file_unreadable();
            visit(j, d, set.values[static_cast<std::size_t>(k)]);
        }
    }
}

void prescribed_values(FView<int32_t> kneq, const std::function<double(int32_t)> &now,
                       const std::function<double(int32_t)> &before, FView<double> vdimp, FView<double> vdimi,
                       const std::vector<char> *from_zero) {
    const int32_t ndlt = codl.ndlt, ncl = condt.nset;
    const bool increments = vdimi.size() > 0;
    // Cleared before the return on no sets, so the caller gets zeros rather than the values of an
    // earlier time.
    for (int64_t d = 1; d <= std::min<int64_t>(ndlt, vdimp.size()); ++d) vdimp(d) = 0.0;
    for (int64_t d = 1; d <= std::min<int64_t>(ndlt, vdimi.size()); ++d) vdimi(d) = 0.0;
    if (ncl < 1) return;
    FArray<double> fn(ncl), fp(ncl);
    for (int32_t j = 1; j <= ncl; ++j) {
        fn(j) = now(j);
        fp(j) = increments ? before(j) : 0.0;
    }
    read_prescribed_conditions([&](int32_t j, int32_t d, double v) {
        // Prescribed degrees of freedom carry negative numbers: kneq(d) = -3 gives entry 3, while
        // a positive number gives p < 1 and stops the run.
        const int32_t p = -kneq(d);
        if (p < 1 || p > vdimp.size() || (increments && p > vdimi.size())) conditions_file_unreadable();
        const bool unloaded = from_zero != nullptr && size_t(d) < from_zero->size() && (*from_zero)[size_t(d)] != 0;
        // Sums, because several sets may load the same d. With now 2, before 1.5 and v = 10, vdimp
        // gains 20 and vdimi 5, or 20 when unloaded.
        vdimp(p) += fn(j) * v;
        if (increments) vdimi(p) += (fn(j) - (unloaded ? 0.0 : fp(j))) * v;
    });
}

} // namespace voran
