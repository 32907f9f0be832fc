#include "model/data_records.hpp"

#include "kernel/arrlec.hpp"
#include "kernel/drivers.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "records/kernel.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace voran {

namespace {

template <class T> void read_array_of(const RecordPlace &place, std::string_view label, FView<T> a, int64_t n) {
    if (n >= 1) VORAN_BOUNDS("read_array", n, 0, a.size());
    read_each(place, label, n, [&](int64_t i) { return FRef(a(i)); });
}

template <class T> void read_new_array_of(const RecordPlace &place, std::string_view label, FArray<T> &a, int64_t n) {
    if (n < 1) {
        a.allocate(0);
        read_array_of(place, label, a.view(), 0);
        return;
    }
    // The values are gathered as they come, so that a count larger than the
    // data stops at the end of the file without the whole array ever being
    // reserved.
    std::vector<T> values;
    const int st = lread_each(esexe.data_unit, n, [&](int64_t) { return FRef(values.emplace_back()); });
    if (st != IO_OK) record_failed(place, label, st);
    // A '/' ends the list early: the rest stays 0.
    if (allocation_refused(n, sizeof(T))) array_allocation_failed(n, sizeof(T));
    values.resize(static_cast<std::size_t>(n), T{});
    a.adopt(std::move(values));
}

// True when the lines of the data unit from `from` to `to`, taken as one
// record, hold a number past their first n values; the unit is left at
// `to`.
bool holds_more(int64_t from, int64_t to, int64_t n) {
    const int32_t unit = esexe.data_unit;
    if (io_seek(unit, from) != IO_OK) return false;
    std::string text, line;
    for (int64_t at = from; at < to && io_read_line(unit, line) == IO_OK;) {
        text += line;
        text += ' ';
        if (io_tell(unit, at) != IO_OK) break;
    }
    io_seek(unit, to);
    std::vector<double> values(static_cast<std::size_t>(n) + 1, 0.0);
    FRefs refs;
    for (double &v : values) refs.emplace_back(v);
    // A value that comes for the last target is the one more.
    const double marker = -1.2345e300;
    values.back() = marker;
    return lread_text_refs(text, refs) == IO_OK && values.back() != marker;
}

template <class T>
bool read_array_leaving_more_of(const RecordPlace &place, std::string_view label, FView<T> a, int64_t n) {
    const int32_t unit = esexe.data_unit;
    int64_t from = 0, to = 0;
    const bool placed = io_tell(unit, from) == IO_OK;
    read_array_of(place, label, a, n);
    if (!placed || n < 1 || io_tell(unit, to) != IO_OK) return false;
    return holds_more(from, to, n);
}

} // namespace

bool read_array_leaving_more(const RecordPlace &place, std::string_view label, FView<int32_t> a, int64_t n) {
    return read_array_leaving_more_of(place, label, a, n);
}

bool read_array_leaving_more(const RecordPlace &place, std::string_view label, FView<double> a, int64_t n) {
    return read_array_leaving_more_of(place, label, a, n);
}

void record_failed(const RecordPlace &place, std::string_view label, int status) {
    arrlec(place.module, place.option, place.group, status > 0 ? 1 : 0, label, eclav.screen, esexe.listing_unit,
           esexe.data_unit);
}

bool data_record_follows() {
    const int32_t unit = esexe.data_unit;
    int64_t place = 0;
    // A unit that cannot say where it stands lets the read report.
    if (io_tell(unit, place) != IO_OK) return true;
    std::string line;
    bool found = false;
    while (!found && io_read_line(unit, line) == IO_OK) found = line.find_first_not_of(' ') != std::string::npos;
    io_seek(unit, place);
    return found;
}

void read_each(const RecordPlace &place, std::string_view label, int64_t n,
               const std::function<FRef(int64_t)> &target_of) {
    if (n < 1) {
        // An empty list still takes its line, as an empty read does.
        std::string line;
        const int st = io_read_line(esexe.data_unit, line);
        if (st != IO_OK) record_failed(place, label, st);
        return;
    }
    const int st = lread_each(esexe.data_unit, n, target_of);
    if (st != IO_OK) record_failed(place, label, st);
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

void read_new_array(const RecordPlace &place, std::string_view label, FArray<int32_t> &a, int64_t n) {
    read_new_array_of(place, label, a, n);
}

void read_new_array(const RecordPlace &place, std::string_view label, FArray<double> &a, int64_t n) {
    read_new_array_of(place, label, a, n);
}

void read_head_and_list(const RecordPlace &place, std::string_view label, const FRefs &head,
                        const std::function<int64_t()> &count, FArray<int32_t> &list) {
    const auto nhead = static_cast<int64_t>(head.size());
    std::vector<int32_t> values;
    const int st = lread_each_counted(
        esexe.data_unit, [&] { return nhead + std::max<int64_t>(count(), 0); },
        [&](int64_t i) { return i <= nhead ? head[static_cast<std::size_t>(i - 1)] : FRef(values.emplace_back()); });
    if (st != IO_OK) record_failed(place, label, st);
    const int64_t n = std::max<int64_t>(count(), 0);
    // A '/' ends the list early: the rest stays 0.
    if (allocation_refused(n, sizeof(int32_t))) array_allocation_failed(n, sizeof(int32_t));
    values.resize(static_cast<std::size_t>(n), 0);
    list.adopt(std::move(values));
}

bool next_data_line(std::string &text) {
    text.assign(128, ' ');
    int32_t n = 0;
    rlig("d", text, n);
    return n != 0;
}

bool next_option_line(std::string &text) {
    const int32_t unit = esexe.data_unit;
    std::string raw;
    do {
        if (io_read_line(unit, raw) != IO_OK) return false;
    } while (raw.find_first_not_of(' ') == std::string::npos);
    io_backspace(unit);
    // The module loop reads a keyword as the record's first four characters.
    std::string word = raw.substr(0, std::min<std::size_t>(raw.size(), 4));
    word.resize(4, ' ');
    if (word == "STOP" || find_module(word) != nullptr) return false;
    return next_data_line(text);
}

} // namespace voran
