// Strains from the inverse Jacobian and the reference gradient of the
// displacements, shared by the recovery routines.  vinv by columns:
// d/dx_j = sum_a vinv(j, a) d/dxi_a.  G(a, c) = sum_k dN_k/dxi_a u_c(k).
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran::strain_ops {

// Reference gradient of `ncomp` displacement components (ncomp per node).
inline void reference_gradient(double g[3][3], FView<double> vdn, FView<double> u, int32_t ndim, int32_t inel) {
    for (int32_t a = 0; a < 3; ++a)
        for (int32_t c = 0; c < 3; ++c) g[a][c] = 0.0;
    for (int32_t k = 1; k <= inel; ++k)
        for (int32_t a = 0; a < ndim; ++a) {
            const double dn = vdn((k - 1) * ndim + a + 1);
            for (int32_t c = 0; c < ndim; ++c) g[a][c] += dn * u((k - 1) * ndim + c + 1);
        }
}

// eps = (xx, yy, gamma_xy) in 2D; (xx, yy, zz, gxy, gyz, gxz) in 3D.
inline void strains(double *eps, const double *vinv, const double g[3][3], int32_t ndim) {
    const auto J = [&](int32_t j, int32_t a) { return vinv[(j - 1) + (a - 1) * ndim]; };
    const auto d = [&](int32_t j, int32_t c) { // d u_c / d x_j
        double s = 0.0;
        for (int32_t a = 1; a <= ndim; ++a) s += J(j, a) * g[a - 1][c - 1];
        return s;
    };
    if (ndim == 2) {
        eps[0] = d(1, 1);
        eps[1] = d(2, 2);
        eps[2] = d(2, 1) + d(1, 2);
    } else {
        eps[0] = d(1, 1);
        eps[1] = d(2, 2);
        eps[2] = d(3, 3);
        eps[3] = d(2, 1) + d(1, 2);
        eps[4] = d(3, 2) + d(2, 3);
        eps[5] = d(3, 1) + d(1, 3);
    }
}

// y = D x for an n x n matrix by columns starting at d(1).
inline void matvec(double *y, FView<double> d, const double *x, int32_t n) {
    for (int32_t i = 1; i <= n; ++i) {
        double s = 0.0;
        for (int32_t j = 1; j <= n; ++j) s += d(i + (j - 1) * n) * x[j - 1];
        y[i - 1] = s;
    }
}

} // namespace voran::strain_ops
