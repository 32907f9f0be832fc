// Conductivity-type matrices of one-dof-per-node elements:
//   K(n, m) = int (grad N_n)^T k grad N_m dV,
// evaluated as D_n^T T D_m with T = J^-T k J^-1 w det J (reference derivatives D).
#include "fe/element_matrices.hpp"

#include "fe/shapes/jacobian.hpp"

#include <array>

namespace voran {

namespace {

// T = c J^-T k J^-1, k at `off` (NDIM x NDIM by columns).
void scaled_tensor(std::array<double, 9> &t, const std::array<double, 9> &vinv, FView<double> cond, int64_t off,
                   int32_t ndim, double c) {
    // Both tensors are packed with leading dimension ndim, so in 2D only the first four of the
    // nine slots hold data. off is zero-based and the + 1 makes the FView index one-based: off =
    // 0, ndim = 2, a = 1, b = 2 reads cond(3).
    for (int32_t y = 1; y <= ndim; ++y)
        for (int32_t x = 1; x <= ndim; ++x) {
            double s = 0.0;
            for (int32_t a = 1; a <= ndim; ++a)
                for (int32_t b = 1; b <= ndim; ++b)
                    s += vinv[(a - 1) + (x - 1) * ndim] * cond(off + (a - 1) + (b - 1) * ndim + 1) *
                         vinv[(b - 1) + (y - 1) * ndim];
            t[(x - 1) + (y - 1) * ndim] = c * s;
        }
}

// Point-by-point path; vjac gives the Jacobian, vdn the derivatives D; vn and
// vcore give the radius when axisymmetric.
void point_path(FView<double> vke, FView<double> vcore, FView<double> w, FView<double> vn, FView<double> vjac,
                FView<double> vdn, FView<double> cond, int32_t ndle, int32_t ndim, int32_t stride, int32_t inel,
                int32_t npi, bool axisymmetric) {
    const auto K = [&](int64_t r, int64_t c) -> double & { return vke(r + (c - 1) * ndle); };
    std::array<double, 9> vinv{};
    std::array<double, 9> t{};
    const int64_t per_point = int64_t(ndim) * inel;
    for (int32_t p = 1; p <= npi; ++p) {
        double det = 0.0;
        const int64_t dof = (p - 1) * per_point;
        jac(FView<double>(vinv.data(), 9), vjac.at(dof + 1), vcore, det, 1, ndim, inel);
        double c = w(p) * det;
        if (axisymmetric) {
            double r = 0.0;
            // The radius is the first of two coordinates per node. vn is read nowhere else in this
            // function, which lets the non-axisymmetric callers pass an empty view.
            for (int32_t k = 1; k <= inel; ++k) r += vn(int64_t(p - 1) * inel + k) * vcore((k - 1) * 2 + 1);
            c *= 6.283185307179586 * r;
        }
        // A stride of 0 gives every point the tensor at the start of cond; with stride 4, point 3
        // starts at offset 8.
        scaled_tensor(t, vinv, cond, int64_t(p - 1) * stride, ndim, c);
        const auto D = [&](int32_t x, int32_t n) { return vdn(dof + (n - 1) * ndim + x); };
        // The row v = D_n^T T is formed once per node n and reused for every m, leaving one short
        // dot product per pair.
        for (int32_t n = 1; n <= inel; ++n) {
            std::array<double, 3> v{};
            for (int32_t y = 1; y <= ndim; ++y) {
                double s = 0.0;
                for (int32_t x = 1; x <= ndim; ++x) s += D(x, n) * t[(x - 1) + (y - 1) * ndim];
                v[y - 1] = s;
            }
            for (int32_t m = n; m <= inel; ++m) {
                double s = 0.0;
                for (int32_t y = 1; y <= ndim; ++y) s += v[y - 1] * D(y, m);
                K(n, m) += s;
                // K(n, m) already holds the sum over the points so far, so the mirror is an
                // assignment; adding would count earlier points again. The copy relies on k being
                // symmetric.
                if (m > n) K(m, n) = K(n, m);
            }
        }
    }
}

void clear(FView<double> v, int64_t n) {
    for (int64_t k = 1; k <= n; ++k) v(k) = 0.0;
}

} // namespace

void kiso(FView<double> vke, FView<double> vcore, FView<double> w, FView<double> vdn, FView<double> vdd,
          FView<double> cond, int32_t idist, int32_t inel, int32_t ndle, int32_t npi, int32_t ndim, int32_t stride) {
    clear(vke, int64_t(ndle) * ndle);
    // One Jacobian and one tensor serve the whole element here. w is not read on this path, so vdd
    // must already include the integration weights.
    if (idist == 0 && stride == 0) {
        const auto K = [&](int64_t r, int64_t c) -> double & { return vke(r + (c - 1) * ndle); };
        std::array<double, 9> vinv{};
        std::array<double, 9> t{};
        double det = 0.0;
        jac(FView<double>(vinv.data(), 9), vdn, vcore, det, 1, ndim, inel);
        scaled_tensor(t, vinv, cond, 0, ndim, det);
        const int32_t nd2 = ndim * ndim;
        for (int32_t n = 1; n <= inel; ++n)
            for (int32_t m = 1; m <= n; ++m) {
                // Pairs with m <= n are packed row after row, nd2 values each: n = 3, m = 2 in 2D
                // gives (3 + 1) * 4 = 16, so that block starts at vdd(17).
                const int64_t base = int64_t(n * (n - 1) / 2 + m - 1) * nd2;
                double s = 0.0;
                for (int32_t x = 1; x <= ndim; ++x)
                    for (int32_t y = 1; y <= ndim; ++y) s += t[(x - 1) + (y - 1) * ndim] * vdd(base + (x - 1) * ndim + y);
                K(n, m) = s;
                K(m, n) = s;
            }
        return;
    }
    point_path(vke, vcore, w, FView<double>(), vdn, vdn, cond, ndle, ndim, stride, inel, npi, false);
}

// The radius varies over the element, so this form is summed point by point whatever idist says,
// with the dimension fixed at 2.
void kaxi(FView<double> vke, FView<double> vcore, FView<double> w, FView<double> vn, FView<double> vdn,
          FView<double> /*vdd*/, FView<double> cond, int32_t /*idist*/, int32_t inel, int32_t ndle, int32_t npi,
          int32_t stride) {
    clear(vke, int64_t(ndle) * ndle);
    point_path(vke, vcore, w, vn, vdn, vdn, cond, ndle, 2, stride, inel, npi, true);
}

// vdm shapes the Jacobian while vdn supplies the gradients. Both tables advance by ndim * inel
// values per point, so they must cover the same number of nodes.
void kisoi(FView<double> vke, FView<double> vcore, FView<double> w, FView<double> vdn, FView<double> vdm,
           FView<double> /*vdd*/, FView<double> cond, int32_t ndle, int32_t ndim, int32_t stride, int32_t inel,
           int32_t npi) {
    clear(vke, int64_t(ndle) * ndle);
    point_path(vke, vcore, w, FView<double>(), vdm, vdn, cond, ndle, ndim, stride, inel, npi, false);
}

} // namespace voran
