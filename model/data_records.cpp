#include "model/data_records.hpp"

#include "kernel/arrlec.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/records.hpp"

namespace voran {

namespace {

template <class T> void read_array_of(const RecordPlace &place, std::string_view label, FView<T> a, int64_t n) {
    if (n < 1) {
        // An empty list still takes its line, as an empty read does.
        std::string line;
        const int st = io_read_line(esexe.data_unit, line);
        if (st != IO_OK) record_failed(place, label, st);
        return;
    }
    FRefs refs;
    refs.reserve(static_cast<std::size_t>(n));
    for (int64_t i = 1; i <= n; ++i) refs.emplace_back(a(i));
    read_record(place, label, refs);
}

} // namespace

void record_failed(const RecordPlace &place, std::string_view label, int status) {
    arrlec(place.module, place.option, place.group, status > 0 ? 1 : 0, label, eclav.screen, esexe.listing_unit,
           esexe.data_unit);
}

void read_record(const RecordPlace &place, std::string_view label, const FRefs &targets) {
    const int st = lread_refs(esexe.data_unit, targets);
    if (st != IO_OK) record_failed(place, label, st);
}

void read_array(const RecordPlace &place, std::string_view label, FView<int32_t> a, int64_t n) {
    read_array_of(place, label, a, n);
}

void read_array(const RecordPlace &place, std::string_view label, FView<double> a, int64_t n) {
    read_array_of(place, label, a, n);
}

} // namespace voran
