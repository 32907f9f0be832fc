// Jacobian matrix, determinant and inverse at a point.
#include "fe/shapes/jacobian.hpp"

#include "kernel/messages.hpp"
#include "kernel/numbered_messages.hpp"
#include "records/fe.hpp"

#include <cmath>

namespace voran {

namespace {

// j(a, c) = sum over the nodes of dN/dxi_a x_c, the sums held in
// registers for a dimension known here (each over the nodes in turn).
template <int ND> void jacobian_sums(FView<double> vdn, FView<double> vcore, int32_t inel, double j[3][3]) {
    // The sums start at zero, so inel = 0 yields a zero matrix. Only the ND x ND corner of j is
    // written back; the caller has zeroed the rest.
    double s[ND][ND] = {};
    for (int32_t k = 1; k <= inel; ++k) {
        // Offset of node k in both arrays: for ND = 3, node 2 has base 3 and owns entries 4 to 6.
        // The cast comes before the product so that it is formed in 64 bits.
        const int64_t base = static_cast<int64_t>(k - 1) * ND;
#pragma GCC unroll 3
        for (int a = 0; a < ND; ++a) {
            const double d = vdn(base + 1 + a);
#pragma GCC unroll 3
            for (int c = 0; c < ND; ++c) s[a][c] += d * vcore(base + 1 + c);
        }
    }
    for (int a = 0; a < ND; ++a)
        for (int c = 0; c < ND; ++c) j[a][c] = s[a][c];
}

void jacobian(FView<double> vinv, FView<double> vdn, FView<double> vcore, double &det, int32_t want_inverse,
              int32_t ndim, int32_t inel, bool check) {
    // This must come before the dispatch, whose last branch would treat any other ndim as 1.
    if (ndim < 1 || ndim > 3) ervali("JAC", "N", ndim);
    double j[3][3] = {};
    if (ndim == 3)
        jacobian_sums<3>(vdn, vcore, inel, j);
    else if (ndim == 2)
        jacobian_sums<2>(vdn, vcore, inel, j);
    else
        jacobian_sums<1>(vdn, vcore, inel, j);
    if (ndim == 1) {
        det = j[0][0];
    } else if (ndim == 2) {
        det = j[0][0] * j[1][1] - j[0][1] * j[1][0];
    } else {
        det = j[0][0] * j[1][1] * j[2][2] + j[1][0] * j[2][1] * j[0][2] + j[2][0] * j[0][1] * j[1][2] -
              j[2][0] * j[1][1] * j[0][2] - j[0][0] * j[2][1] * j[1][2] - j[1][0] * j[0][1] * j[2][2];
    }
    // A call for the determinant alone ends here: vinv is untouched and det comes back untested,
    // even through jac.
    if (want_inverse == 0) return;
    // A NaN determinant fails the test as well and stops the same way.
    if (check && !(det >= 1e-15)) msg700("JAC", assmie.element);
    // The test above has no absolute value, so under jac a negative det, such as that of a
    // mirrored element, stops too. jacmec gets here with any det, and the returned det tells
    // whether vinv is usable.
    const double r = 1.0 / det;
    if (ndim == 1) {
        vinv(1) = r;
    } else if (ndim == 2) {
        // Stored by columns, so vinv(2) is row 2, column 1. For J = (2, 1; 0, 4), det = 8 and vinv
        // = 0.5, 0, -0.125, 0.25.
        vinv(1) = j[1][1] * r;
        vinv(2) = -j[1][0] * r;
        vinv(3) = -j[0][1] * r;
        vinv(4) = j[0][0] * r;
    } else {
        // inverse(a, b) = cofactor(b, a) / det, stored by columns
        const auto inv = [&](int a, int b) -> double & { return vinv(a + 3 * (b - 1)); };
        // The cofactor signs are absorbed in the order of the two products, so no entry carries a
        // separate minus.
        inv(1, 1) = (j[1][1] * j[2][2] - j[1][2] * j[2][1]) * r;
        inv(1, 2) = (j[0][2] * j[2][1] - j[0][1] * j[2][2]) * r;
        inv(1, 3) = (j[0][1] * j[1][2] - j[0][2] * j[1][1]) * r;
        inv(2, 1) = (j[1][2] * j[2][0] - j[1][0] * j[2][2]) * r;
        inv(2, 2) = (j[0][0] * j[2][2] - j[0][2] * j[2][0]) * r;
        inv(2, 3) = (j[0][2] * j[1][0] - j[0][0] * j[1][2]) * r;
        inv(3, 1) = (j[1][0] * j[2][1] - j[1][1] * j[2][0]) * r;
        inv(3, 2) = (j[0][1] * j[2][0] - j[0][0] * j[2][1]) * r;
        inv(3, 3) = (j[0][0] * j[1][1] - j[0][1] * j[1][0]) * r;
    }
}

} // namespace

void jac(FView<double> vinv, FView<double> vdn, FView<double> vcore, double &det, int32_t want_inverse, int32_t ndim,
         int32_t inel) {
    jacobian(vinv, vdn, vcore, det, want_inverse, ndim, inel, true);
}

void jacmec(FView<double> vinv, FView<double> vdn, FView<double> vcore, double &det, int32_t want_inverse,
            int32_t ndim, int32_t inel) {
    jacobian(vinv, vdn, vcore, det, want_inverse, ndim, inel, false);
}

} // namespace voran
