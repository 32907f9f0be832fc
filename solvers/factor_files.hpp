// Direct-access work files of the multifrontal factors: the record routines
// of the real file (stofac::mfacr), the integer file (stofac::mfaci) and the
// generated-element file of the LU factorisation (stofac::megr), and
// the flush and load of one block of fronts between the start of the work
// arrays and the files, mapped by the tables of module rec_param.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Record irec of the real file: the n reals a(1..n), 1 <= n <= stofac::trec.
void wfacr(int32_t irec, int32_t n, FView<double> a);
void rfacr(int32_t irec, int32_t n, FView<double> a);
// Record irec of the generated-element file (stofac::megr): x(1..n).
void wegr(int32_t irec, int32_t n, FView<double> x);
void regr(int32_t irec, int32_t n, FView<double> x);
// Record irec of the integer file: the n integers ia(1..n).
void wfaci(int32_t irec, int32_t n, FView<int32_t> ia);
void rfaci(int32_t irec, int32_t n, FView<int32_t> ia);

// Writes block b: the first r reals of vbaval and the first i integers of
// kbicn, from records cr and ci on, which advance past the records written.
void flush_block(int32_t b, int64_t r, int64_t i, FView<double> vbaval, FView<int32_t> kbicn, int32_t &cr,
                 int32_t &ci);
// Reads block b back to the start of vbaval and kbicn.
void load_block(int32_t b, FView<double> vbaval, FView<int32_t> kbicn);

// Creates the record and block tables (replacing earlier ones).
void create_rec_param(int32_t nrec_r, int32_t nrec_i, int32_t tbloc_rec);

} // namespace voran
