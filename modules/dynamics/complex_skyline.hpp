// Complex symmetric skyline solver of module LINC: Z = A + i B formed block
// by block from two real skyline matrices, factorised as Z = U^T D U (the
// transpose without conjugation) and solved, with the skyline pointers, the
// blocks and the work-file paging of the real Crout solver.
//
// A complex value is two reals, the real part first; a complex vector of n
// entries is 2n reals, entry k in words 2k - 1 and 2k.  A complex block is
// LBLOC complex terms (2 LBLOC reals) from record (b - 1) NREC2 + 1 of its
// file, NREC2 being twice the records of a real block.
#pragma once

#include "kernel/array.hpp"
#include "modules/dynamics/complex_values.hpp"

#include <cstdint>

namespace voran {

// Sum of x(k) y(k), k = 1..n, without conjugation; 0 when n <= 0.  x and y
// are positioned at the real part of their first entry.
Complex scaldc(FView<double> x, FView<double> y, int64_t n);

// Complex block b of the file on unit_z = a (block b of unit_a) + i b (block b
// of unit_b), for every block.  vb1 holds 2 LBLOC reals, vb2 LBLOC; with one
// block vb1 keeps Z on return.
void caffec(FView<double> vb1, FView<double> vb2, double a, double b, int32_t nbloc, int32_t lbloc, int32_t nrec,
            int32_t unit_z, int32_t unit_a, int32_t unit_b);

// Z = U^T D U in place: vd (2 NEQ reals) holds the diagonal of Z and receives
// D; the terms of U replace those of Z in vb1 (one block) or on unit_z.  With
// several blocks vb1 holds two complex blocks (4 LBLOC reals).  A pivot whose
// modulus vanishes, or falls to 1e-12 of the modulus of its diagonal term
// before the factorisation, stops the run (message 100, code 100).
void csol0(FView<double> vb1, FView<double> vd, FView<int64_t> kld, FView<int32_t> keb, FView<int32_t> kpb,
           int32_t unit_z, int32_t nbloc, int32_t lbloc, int32_t nrec2);

// f (2 NEQ reals) := Z^-1 f with the factors of csol0.
void cresol(FView<double> vb1, FView<double> vd, FView<double> f, FView<int64_t> kld, int32_t neq,
            FView<int32_t> keb, int32_t unit_z, int32_t nbloc, int32_t lbloc, int32_t nrec2);

} // namespace voran
