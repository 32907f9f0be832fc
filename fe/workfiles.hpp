// Direct-access work files: arrays of 8-byte reals spread over consecutive
// records of NDIR reals (record `acdir`).  The caller opens the file and
// places its arrays; these routines only transfer records.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// One record: values(1..count) written to / read from record `rec` of `unit`.
void ecdidp(FView<double> values, int32_t count, int32_t rec, int32_t unit);
void ledidp(FView<double> values, int32_t count, int32_t rec, int32_t unit);

// An array of n values from record `first_rec` on, ceil(n / NDIR) records.
void ecrit(int32_t unit, int32_t first_rec, FView<double> values, int32_t n);
void lectur(int32_t unit, int32_t first_rec, FView<double> values, int32_t n);

// The first record of block b of a matrix stored in blocks of nrec records.
inline int32_t block_record(int32_t b, int32_t nrec) { return (b - 1) * nrec + 1; }

// The element-data buffer: NVAL values per element, P = LBUF / NVAL elements
// a page; element e in page ceil(e / P) at slot e - (page - 1) P.  Stores the
// element's values in the buffer and, with several pages, writes a page on
// `unit` from record `page` once its last slot or element NELT is stored.
void evlong(int32_t e, int32_t nelt, int32_t npage, int32_t nval, FView<double> values, int32_t lbuf,
            FView<double> buffer, int32_t unit);

// Bulk readers of the mesh file: n values, list-directed when `form` is not 0,
// else one unformatted record.  An end of file ends the read quietly, the
// values not read left as they were.
void lecent(FView<int32_t> values, int32_t n, int32_t unit, int32_t form);
void lecree(FView<double> values, int32_t n, int32_t unit, int32_t form);

} // namespace voran
