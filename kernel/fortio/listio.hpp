// List-directed ("free format") input and output.
//
// Reading: values separated by blanks or commas, running over as many
// records as needed; `r*v` repeats a value, `r*` skips r targets, a '/'
// ends the read leaving the remaining targets unchanged, D or d may stand for
// the exponent letter, texts may be quoted ('...' or "...", doubled quotes
// inside) or, when unquoted, run to the next separator.  Every read returns
// a status: 0, IO_EOF at the end of the file before all targets are read
// (targets read so far keep their values), or a positive status for a value
// that does not fit its target.  Each read starts on a new record.
//
// Writing: one record in the layout of the usual list-directed output
// (a leading blank, integers and reals in their default widths), for the
// lines the listing writes "in free format".
#pragma once

#include "kernel/fortio/format.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace voran {

// Reads targets from a unit.
int lread_refs(int unit, const FRefs &targets);
// Reads n targets from a unit as one read, asking for target i (1-based) only
// when its value comes: long lists need no list of targets beforehand.
int lread_each(int unit, int64_t n, const std::function<FRef(int64_t)> &target_of);
// As lread_each, with the count asked again before each target: a record
// "N, (K(I), I=1,N)" reads its list in the same read as its count.
int lread_each_counted(int unit, const std::function<int64_t()> &count,
                       const std::function<FRef(int64_t)> &target_of);
// Reads from records supplied one by one (an internal read over a text).
int lread_text_refs(std::string_view text, const FRefs &targets);
template <class... Ts> int lread(int unit, Ts &...targets) { return lread_refs(unit, detail::refs(targets...)); }
template <class... Ts> int lread_text(std::string_view text, Ts &...targets) {
    return lread_text_refs(text, detail::refs(targets...));
}
// The same over a line of user input taken from a unit that refuses
// non-finite reals: an infinity or a NaN is refused here too (IO_ERROR).
int lread_input_text_refs(std::string_view text, const FRefs &targets);
template <class... Ts> int lread_input_text(std::string_view text, Ts &...targets) {
    return lread_input_text_refs(text, detail::refs(targets...));
}

// The records a list-directed write of the items produces.
std::vector<std::string> list_records(const FItems &items);
int lwrite_items(int unit, const FItems &items);
template <class... Ts> int lwrite(int unit, const Ts &...args) { return lwrite_items(unit, detail::items(args...)); }

} // namespace voran
