// Generated lists of integers read from the data file.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Reads one generated list from the data file into list(1 ...): the
// generation code igen (-1 when its read fails); 0 no number; 1 a record
// first, last, step giving first, first + step, ... up to last (none when
// the range is empty for the sign of the step); 2 or 3 N followed by N
// integers.  count receives the number of values stored; status 0 when the
// reads succeeded, 1 at the end of the file, 2 on a read error.  Any other
// code, a step of 0, or a list longer than the caller's array stops through
// ervali.
void gener(FArray<int32_t> &list, int32_t &count, int32_t &igen, int32_t &status);

// Reads a count N and N integers into list(offset + 1 .. offset + N): the
// values may follow N on its own record and run over the next records.
// Returns 0, -1 at the end of the file or > 0 on a read error.  A negative N
// or one that does not fit in the list stops through ervali with routine and
// name.
int read_counted_list(int32_t unit, int32_t &n, FArray<int32_t> &list, int64_t offset, const char *routine,
                      const char *name);

} // namespace voran
