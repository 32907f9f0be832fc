// Tangent stiffness blocks of the coupled families: the mechanical tangent
// of a plane (rigis1) or axisymmetric (rigax1) element from a tangent given
// in displacement-gradient form, and the coupling of a scalar field with the
// variation of a flux (ktiso1).
//
// Cartesian derivatives at a point: dN_k/dx_i = sum_a Jinv(i, a) dN_k/dxi_a
// (jac gives Jinv by columns).
#include "laws/porous/porous_media.hpp"

#include "fe/element_matrices.hpp"
#include "fe/shapes/jacobian.hpp"

#include <array>
#include <vector>

namespace voran {

namespace {

// Integrates element matrices by looping over the integration points of one element and adding a
// weighted product at each. The shared path is clear, then cartesian for the gradients and det J
// of the point, then a sum into k through the local K(r, c), which addresses k by columns with
// leading dimension ld. The two mechanical routines put all nodes of component 1 before those of
// component 2, and hand that order to kloce_component_major at the end unless code is 24 or 624.
// Nothing is kept between calls.
constexpr double kTwoPi = 6.283185307179586;

// Cartesian derivatives of the nnel shape functions of point p: g(i, k) at
// g[i + k ndim]; det receives det J.
void cartesian(FView<double> x, FView<double> dn, int32_t p, int32_t ndim, int32_t nnel, std::vector<double> &g,
               double &det) {
    std::array<double, 9> inv{};
    // dn holds ndim x nnel derivatives per point, so point p starts (p - 1) ndim nnel values in:
    // with ndim = 2, nnel = 4 and p = 3 the view begins at 17.
    const FView<double> d = dn.at(1 + int64_t(p - 1) * ndim * nnel);
    jac(FView<double>(inv.data(), 9), d, x, det, 1, ndim, nnel);
    g.assign(static_cast<std::size_t>(ndim) * nnel, 0.0);
    for (int32_t k = 0; k < nnel; ++k)
        for (int32_t i = 0; i < ndim; ++i) {
            double s = 0.0;
            // inv is packed ndim x ndim, not 3 x 3: in two dimensions Jinv(1, 2) is inv[2].
            for (int32_t a = 0; a < ndim; ++a) s += inv[static_cast<std::size_t>(i + a * ndim)] * d(1 + a + k * ndim);
            g[static_cast<std::size_t>(i + k * ndim)] = s;
        }
}

void clear(FView<double> k, int32_t ld) {
    // The callers only add into k, so a value left from an earlier element would stay in the sum.
    // The product ld ld is formed in 64 bits.
    for (int64_t i = 1; i <= int64_t(ld) * ld; ++i) k(i) = 0.0;
}

} // namespace

void rigis1(FView<double> k, FView<double> x, FView<int32_t> kloce, FView<double> w, FView<double> dn,
            FView<double> /*unused*/, FView<double> t, int32_t /*flag*/, int32_t nnel, int32_t ld, int32_t npi,
            int32_t ndim, int32_t stride, int32_t code) {
    clear(k, ld);
    auto K = [&](int32_t r, int32_t c) -> double & { return k(r + int64_t(c - 1) * ld); };
    std::vector<double> g;
    const int32_t nd2 = ndim * ndim;
    for (int32_t p = 1; p <= npi; ++p) {
        double det = 0.0;
        cartesian(x, dn, p, ndim, nnel, g, det);
        const double wp = w(p) * det;
        const int64_t t0 = int64_t(p - 1) * stride;
        for (int32_t a = 1; a <= ndim; ++a)
            for (int32_t b = 1; b <= ndim; ++b) {
                // The tangent is a sequence of ndim x ndim blocks, one per pair (a, b) with b
                // running fastest, each stored by columns over (kk, l). For ndim = 2, a = 2, b =
                // 1, kk = 1, l = 2 the block starts 8 after t0 and the entry is t(t0 + 11).
                const int64_t blk = t0 + int64_t((a - 1) * ndim + b - 1) * nd2;
                for (int32_t r = 1; r <= nnel; ++r)
                    for (int32_t c = 1; c <= nnel; ++c) {
                        double s = 0.0;
                        for (int32_t kk = 1; kk <= ndim; ++kk)
                            for (int32_t l = 1; l <= ndim; ++l)
                                s += g[static_cast<std::size_t>(kk - 1 + (r - 1) * ndim)] *
                                     t(blk + (kk - 1) + ndim * (l - 1) + 1) *
                                     g[static_cast<std::size_t>(l - 1 + (c - 1) * ndim)];
                        // Row and column are computed separately over the full square because the
                        // tangent need not be symmetric, as with non-associated flow; mirroring
                        // one triangle would be wrong.
                        K((a - 1) * nnel + r, (b - 1) * nnel + c) += wp * s;
                    }
            }
    }
    if (code != 24 && code != 624) kloce_component_major(kloce, ndim, nnel, ld);
}

void rigax1(FView<double> k, FView<double> x, FView<int32_t> kloce, FView<double> w, FView<double> n,
            FView<double> dn, FView<double> /*unused*/, FView<double> t, int32_t /*flag*/, int32_t nnel, int32_t ld,
            int32_t npi, int32_t stride, int32_t code) {
    clear(k, ld);
    auto K = [&](int32_t r, int32_t c) -> double & { return k(r + int64_t(c - 1) * ld); };
    std::vector<double> g;
    // B column of (component a, node i) over the strain-like components
    // du_r/dr, du_r/dz, du_z/dr, du_z/dz, u_r/r.
    std::vector<std::array<double, 5>> bcol(static_cast<std::size_t>(2 * nnel));
    for (int32_t p = 1; p <= npi; ++p) {
        double det = 0.0;
        cartesian(x, dn, p, 2, nnel, g, det);
        const int64_t n0 = int64_t(p - 1) * nnel;
        double r = 0.0;
        for (int32_t i = 1; i <= nnel; ++i) r += n(n0 + i) * x(1 + int64_t(i - 1) * 2);
        // Volume of the full ring swept by the point: 2 pi r times the meridian area. The radius r
        // is interpolated from the nodes and also divides N_i below, so it must not be 0 at an
        // integration point.
        const double wp = kTwoPi * w(p) * det * r;
        const int64_t t0 = int64_t(p - 1) * stride;
        // The 5 x 5 tangent over the same components.
        std::array<double, 25> tt{};
        auto T = [&](int32_t m, int32_t q) -> double & { return tt[static_cast<std::size_t>(m - 1 + 5 * (q - 1))]; };
        for (int32_t a = 1; a <= 2; ++a)
            for (int32_t b = 1; b <= 2; ++b)
                for (int32_t kk = 1; kk <= 2; ++kk)
                    for (int32_t l = 1; l <= 2; ++l)
                        T(2 * (a - 1) + kk, 2 * (b - 1) + l) = t(t0 + 8 * (a - 1) + 4 * (b - 1) + (kk - 1) + 2 * (l - 1) + 1);
        for (int32_t q = 1; q <= 4; ++q) {
            // The hoop terms follow the blocks: row 5 in words 17 to 20, column 5 in 21 to 24, the
            // corner in 25. Stride must therefore be at least 25.
            T(5, q) = t(t0 + 16 + q);
            T(q, 5) = t(t0 + 20 + q);
        }
        T(5, 5) = t(t0 + 25);
        for (int32_t i = 1; i <= nnel; ++i) {
            const double gr = g[static_cast<std::size_t>(2 * (i - 1))], gz = g[static_cast<std::size_t>(2 * (i - 1) + 1)];
            bcol[static_cast<std::size_t>(i - 1)] = {gr, gz, 0.0, 0.0, n(n0 + i) / r};
            bcol[static_cast<std::size_t>(nnel + i - 1)] = {0.0, 0.0, gr, gz, 0.0};
        }
        for (int32_t col = 1; col <= 2 * nnel; ++col) {
            const auto &bc = bcol[static_cast<std::size_t>(col - 1)];
            // T B is formed once per column and then reused for every row, which avoids repeating
            // the 5 x 5 product for each entry.
            std::array<double, 5> tb{};
            for (int32_t m = 1; m <= 5; ++m)
                for (int32_t q = 1; q <= 5; ++q) tb[static_cast<std::size_t>(m - 1)] += T(m, q) * bc[static_cast<std::size_t>(q - 1)];
            for (int32_t row = 1; row <= 2 * nnel; ++row) {
                const auto &br = bcol[static_cast<std::size_t>(row - 1)];
                double s = 0.0;
                for (int32_t m = 0; m < 5; ++m) s += br[static_cast<std::size_t>(m)] * tb[static_cast<std::size_t>(m)];
                K(row, col) += wp * s;
            }
        }
    }
    // Nodes on the axis: no radial displacement there.
    const double axis = static_cast<double>(1.0e-10f);
    for (int32_t i = 1; i <= nnel; ++i) {
        if (x(1 + int64_t(i - 1) * 2) > axis) continue;
        // Index i is the radial unknown of node i only while component 1 comes first, so this must
        // precede kloce_component_major. The diagonal is zeroed too: the element leaves no
        // stiffness on that unknown.
        for (int32_t c = 1; c <= ld; ++c) {
            K(i, c) = 0.0;
            K(c, i) = 0.0;
        }
    }
    if (code != 24 && code != 624) kloce_component_major(kloce, 2, nnel, ld);
}

void ktiso1(FView<double> k, FView<double> x, FView<double> w, FView<double> n, FView<double> dn, FView<double> v,
            int32_t nnel, int32_t ld, int32_t npi, int32_t ndim, int32_t stride, int32_t iaxi) {
    clear(k, ld);
    auto K = [&](int32_t r, int32_t c) -> double & { return k(r + int64_t(c - 1) * ld); };
    std::vector<double> g;
    const double c = iaxi == 1 ? kTwoPi : 1.0;
    for (int32_t p = 1; p <= npi; ++p) {
        double det = 0.0;
        cartesian(x, dn, p, ndim, nnel, g, det);
        const int64_t n0 = int64_t(p - 1) * nnel;
        // Outside the axisymmetric case r and c are both 1, so mp reduces to w det J.
        double r = 1.0;
        if (iaxi == 1) {
            r = 0.0;
            for (int32_t i = 1; i <= nnel; ++i) r += n(n0 + i) * x(1 + int64_t(i - 1) * ndim);
        }
        const double mp = w(p) * det * r * c;
        const int64_t v0 = int64_t(p - 1) * stride;
        for (int32_t i = 1; i <= nnel; ++i) {
            double vg = 0.0;
            for (int32_t a = 1; a <= ndim; ++a) vg += v(v0 + a) * g[static_cast<std::size_t>(a - 1 + (i - 1) * ndim)];
            // Rows carry the gradient of N_i along the flux variation v, columns the interpolated
            // scalar N_kk, so the matrix is not symmetric and swapping i and kk would transpose
            // the coupling.
            for (int32_t kk = 1; kk <= nnel; ++kk) K(i, kk) += mp * vg * n(n0 + kk);
        }
    }
}

} // namespace voran
