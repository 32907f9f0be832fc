// The node-by-node print of a degree-of-freedom vector (the total load
// vector of a CHAR case).
#include "model/char.hpp"

#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"

namespace voran {

// kdlnc(n) is the number of degrees of freedom before node n, so the values of n are vfg(kdlnc(n)
// + 1) to vfg(kdlnc(n + 1)).
void pr2mb(const FArray<int32_t> &kdlnc, FView<double> vfg) {
    const int32_t nnt = codl.nnt, ndln = codl.ndln;
    const int32_t lu = esexe.listing_unit;
    bool uniform = true;
    // One node whose count differs from ndln is enough to send the whole table to the layout of
    // one node per record.
    for (int32_t n = 1; n <= nnt && uniform; ++n) uniform = kdlnc(n + 1) - kdlnc(n) == ndln;
    auto node_items = [&](int32_t n, FItems &items) {
        items.emplace_back(n);
        // Values of a node past its tenth are not printed.
        const int32_t count = std::min(kdlnc(n + 1) - kdlnc(n), 10);
        for (int32_t k = 1; k <= count; ++k) items.emplace_back(vfg(kdlnc(n) + k));
    };
    if (!uniform) {
        aftipa(6);
        for (int32_t n = 1; n <= nnt; ++n) {
            FItems items;
            node_items(n, items);
            fwrite_items(lu, "(1P,5X,I7,4X,7(E12.5,3X))", items);
        }
        return;
    }
    aftipa(ndln);
    int32_t per_line = 1;
    const char *format = "(1P,5X,I7,4X,7(E12.5,3X))";
    if (ndln == 1) {
        per_line = 3;
        format = "(1P,3(4X,I7,2X,E13.5,4X))";
    } else if (ndln == 2) {
        per_line = 2;
        format = "(1P,2(5X,I7,4X,E12.5,3X,E12.5,6X))";
    } else if (ndln == 3) {
        per_line = 2;
        format = "(1P,2(5X,I7,3(2X,E12.5),2X))";
    }
    // The last line may be short: with nnt = 5 and per_line = 2 the lines hold nodes 1-2, 3-4 and
    // 5.
    for (int32_t first = 1; first <= nnt; first += per_line) {
        FItems items;
        for (int32_t n = first; n <= std::min(nnt, first + per_line - 1); ++n) node_items(n, items);
        fwrite_items(lu, format, items);
    }
}

} // namespace voran
