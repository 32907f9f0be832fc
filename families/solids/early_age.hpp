// The element passes of the early-age mechanics (module VOVA) on the solids
// of families 1 and 2: the element residual and the end-of-step
// constitutive pass (codes 513, 514: rsmexo with its point loop ctmexo) and
// the start-of-step creep relaxation of material model 55 (code 515:
// rsvsmx with its viscous step dfvsmx).
//
// Element state vector (pinl reals per element), m = 2 NDIM components a
// point, NPI = record pint word 1:
//   (p - 1) m + 1 ..             S1
//   m NPI + (p - 1) m + 1 ..     S3
//   2 m NPI + (p - 1) m + 1 ..   S5 (model 55: the viscous strain)
//   4 m NPI + k NPI + p          scalars Q1, KAPPA, TEMP, HYD (k = 0..3)
// Vectors a point: 2D xx, yy, xy, zz; 3D xx, yy, zz, xy, yz, xz.
#pragma once

#include "fe/family_routines.hpp"
#include "kernel/array.hpp"
#include "laws/classical/classical.hpp"

#include <cstdint>

namespace voran {

// Word of the state vector of scalar k (0 Q1, 1 KAPPA, 2 TEMP, 3 HYD) of
// point p; and the start (0-based offset) of tensor block b (0 S1, 1 S3,
// 2 S5) of point p.
int64_t early_age_scalar(int32_t ndimc, int32_t k, int32_t p);
int64_t early_age_block(int32_t ndimc, int32_t b, int32_t p);

// Codes 513 and 514 on one element (vdle already in the global axes): the
// constitutive update of its points (unless nefn word 2 is 1) and, for 513,
// the internal forces of its stresses in vfe.
void rsmexo(ElementCall &c, int32_t ndimc);

// The point loop of the constitutive update: iopt 5 for the end-of-step
// pass (code 514), 0 otherwise; dn1, dn2 the shape functions and their local
// derivatives of every point.
void ctmexo(FView<double> vcore, FView<double> sige, FView<double> vstate, FView<double> vdle, FView<double> dn1,
            FView<double> dn2, FView<double> vprop, FView<int32_t> kprop, int32_t ndimc, int32_t iopt, int32_t nno,
            int32_t npg);

// Code 515: the creep relaxation over the step (record dynir word 3) of the
// points of a model-55 element; other elements are left alone.
void rsvsmx(FView<int32_t> kprop, FView<double> vprop, FView<double> sige, FView<double> vstate, int32_t ndimc,
            int32_t npg);

// The viscous strain epsv of a point advanced over dt under the stress sig:
// epsv = w epsv + (1 - w) ((1 + nu) sig - nu tr(sig) I) / (E / VPROP(4)),
// w = exp(-dt / VPROP(5)).  A point whose modulus e is 0 has no viscous
// flow and keeps its strain.
void dfvsmx(const Tensor &sig, Tensor &epsv, FView<double> vprop, double e, double nu, double dt);

} // namespace voran
