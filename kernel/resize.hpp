// Checked resizing of allocatable tables: a new length, the leading values
// kept and the rest zero-filled.  Used when a module renumbers its conditions
// (model::kneq, model::vdimp), the local frames, the skyline pointers and the
// type tables of the boundary elements.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran::alloc_m {

// Gives `table` n entries indexed 1 to n (none for n <= 0, the table staying
// allocated): entries 1 to min(old size, n) take the old values in order,
// the others 0.  A table never allocated stops the run at once with
// "STOP TABE non alloue"; storage that cannot be had stops it with
// "Error allocating <bytes> bytes".  Neither stop writes an end code of its
// own: the status file keeps its running value.
void motabe(FArray<int32_t> &table, int32_t n);
// The same for a table of 8-byte integers (the skyline pointers model::kld).
void motabe(FArray<int64_t> &table, int32_t n);

// The same for a table of 8-byte reals ("STOP TABR non alloue").
void motabr(FArray<double> &table, int32_t n);

} // namespace voran::alloc_m
