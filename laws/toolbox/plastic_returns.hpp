// Helpers that the one-surface and the multi-surface returns share
// (return_projections.cpp).
#pragma once

#include "laws/toolbox/plasticity.hpp"

namespace voran {

// N : (D G) over the nine components.
double n_d_g(const Tensor &n, const Tensor &dg);
// D G: the stress of the strain tensor g.
Tensor apply_d(FView<double> d, const Tensor &g);
// The strain tensor C s of the compliance c (6 x 6, engineering shears) and
// the stress s, so that D (C s) = s when C is D's inverse.
Tensor apply_compliance(FView<double> c, const Tensor &s);
// stress - a I.
Tensor apex_offset(const Tensor &stress, double a);
// e after a plastic step: e + step under IMET <= 100; e0 + step under
// IMET > 100 in the storing pass (ICOD 75); e0 otherwise.
void plastic_strain(Tensor &e, const Tensor &e0, const Tensor &step, const ReturnPoint &pt);
// F and DF of one block (der000 for one mechanism): F = -1 and DF = 0 for a
// code that is not positive.
void gradient(const Tensor &sig, FView<double> block, FView<double> ecr, FView<double> varh, double &f, Tensor &df,
              const ReturnPoint &pt);

} // namespace voran
