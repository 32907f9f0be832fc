// The error estimator of the elastic groups.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// The element-wise error estimate of type itypee (1) of the elastic groups,
// written to the results file; the model's arrays are those of module
// model, the element stresses vcoel (`cont` word 1 per element), the
// integration data of the second set on int_unit (kinte: first record and
// points per element), vint and vcore the work arrays of one element; u the
// displacements by equation and prescribed the prescribed values, from
// which the stresses of the solids at the points of their full rule come
// where the second set is another rule.
void estim(int32_t itypee, FView<double> vint, FView<int32_t> kinte, int32_t int_unit, FView<double> vcoel,
           FView<double> vcore, FView<double> u, FView<double> prescribed);

} // namespace voran
