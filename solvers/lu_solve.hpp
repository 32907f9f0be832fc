// Solves with the LU factors of a non-symmetric matrix (val_fac::facteurs)
// and the iterative refinement of a solution.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// A x = b, b in equation numbering (read only), the solution into out
// (which also serves as the work vector of the fronts).  The diagonal blocks
// of the block-triangular form (heads kpbloc(i) .. kpbloc(i + 1) - 1) are
// solved in turn, each updating the right-hand side of the later ones
// through hors_bloc::coefs_hb.  Factors on the factor file (types::iio = 1)
// are read front by front into vbaval, used as a circular buffer of
// taille_r values.  Positions never taken as a pivot row get 0.  The
// integer storage (wi, taille_i) is not read.
void nssol(int32_t n, FView<int32_t> kp, FView<int32_t> kp1, FView<int32_t> knv, FView<double> b,
           FView<double> out, int32_t num_bloc, FView<int32_t> kpbloc, FView<int32_t> wi, int64_t taille_i,
           FView<double> vbaval, int64_t taille_r);

// Reads the s values of front h's factor block from the factor-real file to
// position dest of vbaval and points the front record at them.
void fac_in_mem(int32_t h, FView<double> vbaval, int64_t dest, int64_t s);

// Iterative refinement of x (A x = b, A by columns in kjcn/kicn/a, equation
// numbering) with the LU factors: at most 5 corrections, until the scaled
// residual falls below tolmul x eps; the figures go to nbiter and the four
// residuals.  nnz is not read.
void nsit(int32_t n, int64_t nnz, FView<int64_t> kjcn, FView<int32_t> kicn, FView<double> a, FView<double> b,
          FView<double> x, FView<int32_t> kp, FView<int32_t> kp1, FView<int32_t> knv, int32_t num_bloc,
          FView<int32_t> kpbloc, int32_t &nbiter, double &scres_i, double &scres_f, double &res_i, double &res_f,
          FView<int32_t> wi, int64_t taille_i, FView<double> vbaval, int64_t taille_r);

} // namespace voran
