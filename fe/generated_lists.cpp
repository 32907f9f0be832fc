/*
 * Fills integer lists from the data file, either computed from a range or read value by value.
 * gener reads a code first, then the record or records that the code calls for, and leaves counted
 * lists to read_counted_list. Both compare the length with the array before storing values. Failed
 * reads come back as a status, while unacceptable values go to ervali.
 */
#include "fe/generated_lists.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/messages.hpp"
#include "records/kernel.hpp"

#include <vector>

namespace voran {

void gener(FArray<int32_t> &list, int32_t &count, int32_t &igen, int32_t &status) {
    const int32_t unit = esexe.data_unit;
    const int64_t room = list.allocated() ? list.size() : 0;
    status = 0;
    igen = -1;
    count = 0;
    int st = lread(unit, igen);
    if (st != IO_OK) {
        status = st == IO_EOF ? 1 : 2;
        return;
    }
    if (igen == 0) return;
    if (igen == 1) {
        int32_t first = 0, last = 0, step = 0;
        st = lread(unit, first, last, step);
        if (st != IO_OK) {
            status = st == IO_EOF ? 1 : 2;
            return;
        }
        // A step of 0 would give no end to the list.
        if (step == 0) ervali("GENER", "IPAS", step);
        if ((step > 0 && last < first) || (step < 0 && first < last)) return;
        // Number of values, in 8 bytes so that no range overflows.
        const int64_t n = (int64_t{last} - first) / step + 1;
        if (count + n > room) ervali("GENER", "IF", last);
        // A range need not end on last: 1, 10, 4 gives n = 9 / 4 + 1 = 3 and the values 1, 5, 9.
        for (int64_t k = 0; k < n; ++k) list(++count) = static_cast<int32_t>(first + k * step);
        return;
    }
    if (igen == 2 || igen == 3) {
        int32_t n = 0;
        st = read_counted_list(unit, n, list, count, "GENER", "N");
        if (st != IO_OK) {
            status = st == IO_EOF ? 1 : 2;
            return;
        }
        // Raised only after a full read; after a failure count stays 0 though part of the list may
        // be overwritten.
        count += n;
        return;
    }
    ervali("GENER", "IGEN", igen);
}

int read_counted_list(int32_t unit, int32_t &n, FArray<int32_t> &list, int64_t offset, const char *routine,
                      const char *name) {
    // The record of the count, blank records skipped.
    std::vector<std::string> words;
    while (words.empty()) {
        std::string line;
        const int st = io_read_line(unit, line);
        if (st != IO_OK) return st;
        std::string w;
        for (char c : line) {
            if (c == ' ' || c == ',' || c == '\t') {
                if (!w.empty()) words.push_back(w);
                w.clear();
            } else {
                w += c;
            }
        }
        if (!w.empty()) words.push_back(w);
    }
    int st = lread_text(words[0], n);
    // The end of a single word is not the end of the file, so it is reported as a read error.
    if (st != IO_OK) return st == IO_EOF ? IO_ERROR : st;
    const int64_t room = list.allocated() ? list.size() : 0;
    if (n < 0 || offset + n > room) ervali(routine, name, n);
    int32_t k = 0;
    // Words beyond the N-th are ignored.
    for (std::size_t i = 1; i < words.size() && k < n; ++i) {
        st = lread_text(words[i], list(offset + k + 1));
        if (st != IO_OK) return st == IO_EOF ? IO_ERROR : st;
        ++k;
    }
    if (k == n) return IO_OK;
    FRefs refs;
    // With N = 5 and two values beside it, the other three are gathered here and read together.
    for (int32_t j = k + 1; j <= n; ++j) refs.emplace_back(list(offset + j));
    return lread_refs(unit, refs);
}

} // namespace voran
