// The Jacobian of the reference-to-global mapping at one point.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// J(a, j) = sum_k D(a, k) X(j, k) from the reference derivatives D (NDIM per
// node) and the node coordinates X (NDIM per node); det receives det J and,
// when want_inverse is not 0, vinv the inverse (NDIM x NDIM by columns).
// An inverse asked where det J < 1e-15 stops with message 700 naming the
// element of record assmie; NDIM outside 1..3 stops with ervali("JAC", "N").
void jac(FView<double> vinv, FView<double> vdn, FView<double> vcore, double &det, int32_t want_inverse,
         int32_t ndim, int32_t inel);
// The same without the test on det J (trial points of a Newton search).
void jacmec(FView<double> vinv, FView<double> vdn, FView<double> vcore, double &det, int32_t want_inverse,
            int32_t ndim, int32_t inel);

} // namespace voran
