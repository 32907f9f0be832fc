// Row-compressed storage of a symmetric finite-element matrix: the count of
// the coupled pairs (which also sizes the sparse set-up), the structure, and
// the addition of one element matrix.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Builds the node-to-element lists KNI/KPNI (all groups) and counts NNZ, the
// coupled equation pairs (r, s) with s < r.
void confi1(FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<int32_t> &kni, FArray<int32_t> &kpni,
            FArray<int32_t> &kpgre, FView<int32_t> kdlnc, FView<int32_t> kneq, int64_t &nnz);

// Prints the recommended preconditioner from the skyline pointers in PTR,
// then writes the row pointers into PTR and the columns of each row, in
// increasing order, into COL; NNZ in: the count of confi1, out: the terms stored.
void confi2(FView<int32_t> knte, FView<int32_t> kpnte, FView<int32_t> kni, FView<int32_t> kpni,
            FView<int32_t> kpgre, FView<int32_t> kdlnc, FView<int32_t> kneq, FView<int64_t> ptr,
            FView<int32_t> col, int64_t &nnz);

// Adds the packed element matrix KE (upper triangle by columns) of the
// element equations LOCE into VOFF (strict lower triangle by rows) and VDIAG.
void askmor(int32_t ndle, FView<int32_t> loce, FView<int64_t> ptr, FView<int32_t> col, FView<double> ke,
            FView<double> voff, FView<double> vdiag);

} // namespace voran
