// Products R = K V of an assembled global matrix with a vector.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// Symmetric skyline matrix: diagonal vkgd, upper triangle column by column
// (column J: rows J - H(J) .. J - 1 at kld(J) .. kld(J + 1) - 1), in memory
// (nbloc 1: vkgs holds it all) or in nbloc blocks of lbloc reals on `unit`,
// block IB from record 1 + (IB - 1) nrb, columns keb(IB) .. keb(IB + 1) - 1.
void multi(FView<double> vkgs, FView<double> vkgd, FView<int64_t> kld, FView<double> v, FView<double> r,
           FView<int32_t> keb, int32_t neq, int32_t unit, int32_t nbloc, int32_t lbloc, int32_t nrb);
// Symmetric matrix in compressed columns, one triangle stored (diagonal
// included once).
void multicsc(int32_t neq, FView<int64_t> kjcn, FView<int32_t> kicn, FView<double> vaval, FView<double> v,
              FView<double> r);
// Columns j1..j2 of a skyline block whose first column is j1, added to r:
// the lower triangle vkgi (row J at the positions of column J) gives the
// dot products when nsym is 1, the upper one vkgs otherwise.
void multip(FView<double> vkgs, FView<double> vkgi, FView<double> vkgd, FView<int64_t> kld, FView<double> v,
            FView<double> r, int32_t unused, int32_t nsym, int32_t j1, int32_t j2);

} // namespace voran
