// Small element-level helpers shared by the element families.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// flag = 1 when the Jacobian determinant of a point differs from that of the
// reference point (the first with |det| >= 1e-10) by more than 0.1 per cent.
void drocou(FView<double> vcore, FView<double> vdn, int32_t ndim, int32_t &flag, int32_t nn, int32_t npi);
// Consistent element vector F(1..m) of nodal force values (ncomp <= 9 of
// them per node at the given stride): F((k-1) ncomp + j) = sum over points of
// N_k g_j w det J c r, c = 2 pi for iaxi = 1 (else 1), r the radius when
// iaxi is not 0 (else 1).
void foviso(FView<double> f, FView<double> vcore, FView<double> weights, FView<double> vn, FView<double> vdn,
            FView<double> forces, int32_t m, int32_t ndim, int32_t ncomp, int32_t stride, int32_t iaxi, int32_t nn,
            int32_t npi);
// (xx, yy, xy) -> (major, minor, angle of the major axis in degrees).
void diago2(FView<double> s);
// Packs the full m x m matrix into its upper triangle by columns, in place,
// unless a non-symmetric diffusion matrix is assembled (dtnsym word 1 = 1).
void comp(FView<double> k, int32_t m);
// dest(kneq(j)) = src(j) for the free degrees of freedom, in order; dest may
// be src itself.
void focond(FView<double> dest, FView<double> src, FView<int32_t> kneq, int32_t ndlt);

} // namespace voran
