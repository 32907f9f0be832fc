// The storage files of the last step of the poromechanics modules.
#include "modules/porous_storage_files.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "model/model.hpp"
#include "model/records.hpp"
#include "modules/records.hpp"

#include <cstdint>

namespace voran {

namespace {

// Builds each nodal file in memory as one big-endian record, asking a callback for value i, then
// rewinds, writes and flushes the unit. The callbacks find a node's unknowns from consecutive
// kdlnc entries, whose difference is their count.
void write_one(int32_t unit, int64_t count, std::string_view routine, const auto &value_of) {
    if (unit == 0) return;
    BigEndianWriter w;
    for (int64_t i = 1; i <= count; ++i) w.put_r8(value_of(i));
    io_rewind(unit);
    if (io_write_record(unit, w.bytes()) != IO_OK) gsterr(routine, 9999, 1);
    io_flush(unit);
}

} // namespace

void write_porous_storage_files(FView<double> u, std::string_view routine) {
    const int32_t nnt = codl.nnt, ndim = codl.ndim;
    const auto &kdlnc = model::kdlnc;
    const auto count = [&](int64_t n) { return kdlnc(n + 1) - kdlnc(n); };
    write_one(fstk.displacements, int64_t{nnt} * ndim, routine, [&](int64_t i) {
        // Splits the running index into node and direction: with ndim = 2, i = 5 gives n = 3, j =
        // 1.
        const int64_t n = (i - 1) / ndim + 1, j = (i - 1) % ndim + 1;
        return j <= count(n) ? u(kdlnc(n) + j) : 0.0;
    });
    write_one(fstk.heads, nnt, routine,
              [&](int64_t n) { return count(n) >= ndim + 2 ? u(kdlnc(n + 1) - 1) : 0.0; });
    // kdlnc(n + 1) is itself the node's last degree of freedom, as numbering starts at kdlnc(n) +
    // 1.
    write_one(fstk.temperatures, nnt, routine,
              [&](int64_t n) { return count(n) > ndim ? u(kdlnc(n + 1)) : 0.0; });
}

} // namespace voran
