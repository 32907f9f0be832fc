// Reading the records of the data file: each record is read in free format
// from a new line; a value that cannot be read, and a real that is not
// finite (the data unit refuses an infinity, a NaN or a number too large for
// a double, whoever reads it), stops
// the run through arrlec with flag 1, the end of the file with flag 0,
// naming the module, the option (or "PROP" and the group for a group's
// properties) and the record label.
#pragma once

#include "kernel/array.hpp"
#include "kernel/fortio/format.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace voran {

// Where a record belongs, for the report of arrlec.
struct RecordPlace {
    std::string_view module;
    std::string_view option = "    ";
    int32_t group = 0;
};

void read_record(const RecordPlace &place, std::string_view label, const FRefs &targets);

template <class... Ts> void read_values(const RecordPlace &place, std::string_view label, Ts &...targets) {
    read_record(place, label, detail::refs(targets...));
}

// Reads n values as one record (over as many lines as it needs) into the
// targets that target_of(1..n) gives; a count below 1 still takes its line.
void read_each(const RecordPlace &place, std::string_view label, int64_t n,
               const std::function<FRef(int64_t)> &target_of);

// Reads a(1..n) as one record (over as many lines as it needs).
void read_array(const RecordPlace &place, std::string_view label, FView<int32_t> a, int64_t n);
void read_array(const RecordPlace &place, std::string_view label, FView<double> a, int64_t n);

// Reads a(1..n) as one record, as read_array does; true when the lines the
// record took hold a number past its n values (the count that sized the
// record lower than the values given, whose last ones would be dropped).
// A unit that cannot say where it stands, a text past the values (a
// comment) and a '/' tell nothing more: false.
bool read_array_leaving_more(const RecordPlace &place, std::string_view label, FView<int32_t> a, int64_t n);
bool read_array_leaving_more(const RecordPlace &place, std::string_view label, FView<double> a, int64_t n);

// Reads a(1..n) as one record into a new array; values are gathered as they
// come, so that a count that the data cannot fill stops at the end of the
// file without reserving n values first.
void read_new_array(const RecordPlace &place, std::string_view label, FArray<int32_t> &a, int64_t n);
void read_new_array(const RecordPlace &place, std::string_view label, FArray<double> &a, int64_t n);

// Reads one record made of the head values and a list of integers whose
// length count() gives from them (asked once the head is read) into a new
// array, gathered as it comes.
void read_head_and_list(const RecordPlace &place, std::string_view label, const FRefs &head,
                        const std::function<int64_t()> &count, FArray<int32_t> &list);

// The next non-blank line of the data file, left-adjusted in 128 columns
// (an option line of a module); false at the end of the file.
bool next_data_line(std::string &text);
// The next option line of a module that reads three-letter options (CSLI,
// VUDI, DMGE), as next_data_line gives it; false at the end of the file and
// when the line's first four characters, as the module loop reads them, are
// a module keyword or STOP: that line is left for the module loop, so that a
// following LIMI is not taken for the option LIM.
bool next_option_line(std::string &text);
// True when a non-blank record follows on the data file before its end (an
// option's optional record); the file is left where it was.
bool data_record_follows();

// Stops through arrlec for an io status (> 0 read error, otherwise end of file).
[[noreturn]] void record_failed(const RecordPlace &place, std::string_view label, int status);

} // namespace voran
