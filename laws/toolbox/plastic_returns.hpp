// Helpers that the one-surface and the multi-surface returns and the point
// integration share (return_projections.cpp).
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
// The size of the terms that a criterion's value f at `stress` sums, |N : S|
// term by term plus the rest of F (N its gradient): the rounding of F is a
// few ulps of it, in the units of F whatever the units of the data.
double rounding_scale(const Tensor &stress, const Tensor &n, double f);
// A value of F within this share of its rounding scale is on the surface.
constexpr double kOnSurface = 1e-12;

} // namespace voran
