// Contact states of the interface elements (family 6): per active interface
// group one "ElementsByGroup" block of h states per element (h = 3 in 2D,
// 9 in 3D), taken in order from the caller's array, which holds the states
// of the interface elements of active groups, group by group.
#include "kernel/text.hpp"
#include "output/group_index.hpp"
#include "output/group_results.hpp"
#include "output/results_file.hpp"
#include "records/model.hpp"

namespace voran {

void etatco(FView<std::string> ktype, FView<int32_t> kpgre, FView<int32_t> kprop, FView<int32_t> states,
            FView<int32_t> work, FView<float> buffer) {
    const int32_t ndim = codl.ndim, ncg = elem.ncg;
    const int32_t h = ndim == 2 ? 3 : 9;
    const std::string title = fixed(ndim == 2 ? "2D State of contact" : "3D State of contact", 50);
    const GroupIndex index = group_element_index(kpgre, elem.nelt, elem.ngrpe);
    int64_t next = 0; // states of the interface elements met so far
    for (int32_t g = 1; g <= elem.ngrpe; ++g) {
        const int32_t first = index.first_element(g);
        if (first == 0 || family_of_type(ktype(first), "ETATCO") != 6) continue;
        if (kprop(int64_t(g - 1) * ncg + ncg - 1) == 0) continue;
        const auto n = static_cast<int32_t>(index.size_of(g));
        for (int64_t k = 1; k <= int64_t{h} * n; ++k) {
            work(k) = states(next + k);
            buffer(k) = static_cast<float>(work(k));
        }
        next += int64_t{h} * n;
        ecrebg(buffer, h * n, g, n, h, 1, title);
    }
}

} // namespace voran
