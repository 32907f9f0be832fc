// RODO's prescribed values of an increment: each prescribed degree of
// freedom takes the factor of the condition set that names it.
#include "modules/concrete/impact/rodo.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "model/cond.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

namespace voran {

void rodo_prescribed_increment(int32_t incr) {
    using namespace rodo_m;
    const int32_t ndlt = codl.ndlt, ncond = condt.nset;
    for (int32_t d = 1; d <= ndlt; ++d) kcl1(d) = 0;
    io_rewind(fcond.unit);
    ConditionSet set;
    for (int32_t k = 1; k <= ncond; ++k) {
        if (!read_condition_set(set)) conditions_file_unreadable();
        for (int32_t i = 0; i < set.nclt; ++i) {
            const int32_t d = set.dofs[static_cast<std::size_t>(i)];
            if (d < 1 || d > ndlt) conditions_file_unreadable();
            kcl1(d) = k;
        }
    }
    for (int32_t d = 1; d <= ndlt; ++d) {
        const int32_t q = model::kneq(d);
        if (q >= 0) continue;
        // A prescribed degree of freedom that no set names has no factor.
        if (kcl1(d) == 0) ervali("EXMCCI", "RODO LIM \"KCL1 = 0\" DDL / DOF", d);
        const int32_t p = -q;
        vdimi(p) = vct(incr, kcl1(d)) * model::vdimp(p);
        vdimt(p) += vdimi(p);
    }
}

} // namespace voran
