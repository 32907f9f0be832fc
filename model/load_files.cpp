// The two load-case files of module CHAR.  Per case the first file gets the
// load record (NDLT reals and the stress flag) and, when flagged, the
// element initial stresses; the second the length of the plane-beam table
// and, when above 0, the table.  Both are sequential, unformatted and
// big-endian; the readers size their reads from the model's counts.
#include "model/char.hpp"

#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "records/model.hpp"

namespace voran {

namespace {

void put(int32_t unit, const BigEndianWriter &w) {
    if (io_write_record(unit, w.bytes()) != IO_OK) gsterr("EXCHAR", 9999, 1);
}

} // namespace

void write_load_case(FView<double> vfg, FView<double> vsig, FView<double> vefc) {
    BigEndianWriter w;
    for (int32_t i = 1; i <= codl.ndlt; ++i) w.put_r8(vfg(i));
    w.put_i4(sigz.initial_stress);
    put(fchar.unit_vectors, w);
    if (sigz.initial_stress > 0) {
        w.clear();
        const int64_t n = int64_t{elem.nelt} * cont.nsig;
        for (int64_t i = 1; i <= n; ++i) w.put_r8(vsig(i));
        put(fchar.unit_vectors, w);
    }
    w.clear();
    w.put_i4(sigz.ltable);
    put(fchar.unit_table, w);
    if (sigz.ltable > 0) {
        w.clear();
        for (int32_t i = 1; i <= sigz.ltable; ++i) w.put_r8(vefc(i));
        put(fchar.unit_table, w);
    }
}

} // namespace voran
