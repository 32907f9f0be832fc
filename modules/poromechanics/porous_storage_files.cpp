// Storage files STU, STP and STT: gathered node by node, so that a node
// without the unknown gives 0 and every record keeps its length per node.
#include "modules/poromechanics/porous_storage_files.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "records/model.hpp"

#include <vector>

namespace voran {

namespace {

// The values are encoded into one buffer and written by a single call, so a unit holds one record
// however many nodes there are; the rewind puts it at the start of the unit.
void write_values(int32_t unit, const std::vector<double> &values, std::string_view routine) {
    io_rewind(unit);
    BigEndianWriter out;
    for (double v : values) out.put_r8(v);
    if (io_write_record(unit, out.bytes()) != IO_OK) gsterr(routine, 9999, 1);
}

} // namespace

void write_porous_storage_files(FView<double> u, FView<double> vdimp, FView<int32_t> kneq, FView<int32_t> kdlnc,
                                int32_t unit_u, int32_t unit_p, int32_t unit_t, std::string_view routine) {
    const int32_t nnt = codl.nnt, ndim = codl.ndim;
    const auto value = [&](int32_t d) {
        const int32_t e = kneq(d);
        if (e > 0) return u(e);
        if (e < 0) return vdimp(-int64_t(e));
        return 0.0;
    };
    // One buffer serves all three files, so each block clears it first; otherwise a record would
    // begin with the values of the file before.
    std::vector<double> values;
    if (unit_u != 0) {
        values.clear();
        for (int32_t n = 1; n <= nnt; ++n)
            for (int32_t k = 1; k <= ndim; ++k) {
                // With kdlnc(n) = 10, kdlnc(n + 1) = 11 and NDIM = 2, k = 2 gives d = 12, which
                // belongs to the next node, so 0 is stored.
                const int32_t d = kdlnc(n) + k;
                values.push_back(d <= kdlnc(n + 1) ? value(d) : 0.0);
            }
        write_values(unit_u, values, routine);
    }
    if (unit_p != 0) {
        values.clear();
        for (int32_t n = 1; n <= nnt; ++n)
            values.push_back(kdlnc(n + 1) - kdlnc(n) >= ndim + 2 ? value(kdlnc(n + 1) - 1) : 0.0);
        write_values(unit_p, values, routine);
    }
    if (unit_t != 0) {
        values.clear();
        // Without this test a node with displacements only would store its last displacement here.
        for (int32_t n = 1; n <= nnt; ++n)
            values.push_back(kdlnc(n + 1) - kdlnc(n) > ndim ? value(kdlnc(n + 1)) : 0.0);
        write_values(unit_t, values, routine);
    }
}

} // namespace voran
