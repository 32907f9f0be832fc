// Element helpers: distortion test, consistent body-force vector, plane
// principal values and packings (the orthotropy strain transformation
// tortho is in fe/strain_rotation.cpp).
#include "fe/element_helpers.hpp"

#include "fe/shapes/jacobian.hpp"
#include <vector>
#include "records/modules.hpp"

#include <cmath>

namespace voran {

// Sets flag to 1 as soon as the value jac returns at a point differs from the reference by more
// than 0.1 percent: 2.003 against 2.0 does. A reference below 1e-10 in size is replaced by the
// next point's value; a single point leaves flag at 0.
void drocou(FView<double> vcore, FView<double> vdn, int32_t ndim, int32_t &flag, int32_t nn, int32_t npi) {
    flag = 0;
    if (npi < 1) return;
    double scratch[9] = {};
    FView<double> vinv(scratch, 9);
    const int64_t per_point = int64_t{ndim} * nn;
    double ref = 0.0;
    jac(vinv, vdn, vcore, ref, 0, ndim, nn);
    for (int32_t p = 2; p <= npi; ++p) {
        double d = 0.0;
        jac(vinv, vdn.at(vdn.lower() + (p - 1) * per_point), vcore, d, 0, ndim, nn);
        if (std::fabs(ref) < 1e-10) {
            ref = d;
        } else if (std::fabs((ref - d) / ref) > 0.001) {
            flag = 1;
            return;
        }
    }
}

void foviso(FView<double> f, FView<double> vcore, FView<double> weights, FView<double> vn, FView<double> vdn,
            FView<double> forces, int32_t m, int32_t ndim, int32_t ncomp, int32_t stride, int32_t iaxi, int32_t nn,
            int32_t npi) {
    for (int32_t i = 1; i <= m; ++i) f(i) = 0.0;
    const double c = iaxi == 1 ? 2.0 * M_PI : 1.0;
    double scratch[9] = {};
    FView<double> vinv(scratch, 9);
    const int64_t per_point = int64_t{ndim} * nn;
    std::vector<double> g(static_cast<std::size_t>(ncomp > 0 ? ncomp : 0));
    for (int32_t i = 1; i <= npi; ++i) {
        const int64_t n0 = vn.lower() + int64_t{i - 1} * nn - 1; // N_k(i) = vn(n0 + k)
        double r = 1.0;
        // The radius is interpolated from the first coordinate of the nodes. Any nonzero iaxi
        // weights by it, but only 1 also brings in the full turn of 2 pi.
        if (iaxi != 0) {
            r = 0.0;
            for (int32_t k = 1; k <= nn; ++k) r += vn(n0 + k) * vcore(vcore.lower() + int64_t{k - 1} * ndim);
        }
        double d = 0.0;
        jac(vinv, vdn.at(vdn.lower() + (i - 1) * per_point), vcore, d, 0, ndim, nn);
        const double factor = weights(weights.lower() + i - 1) * d * c * r;
        for (int32_t j = 1; j <= ncomp; ++j) {
            double s = 0.0;
            for (int32_t k = 1; k <= nn; ++k) s += vn(n0 + k) * forces(forces.lower() + int64_t{k - 1} * stride + j - 1);
            g[j - 1] = s;
        }
        for (int32_t k = 1; k <= nn; ++k)
            for (int32_t j = 1; j <= ncomp; ++j) f(int64_t{k - 1} * ncomp + j) += vn(n0 + k) * g[j - 1] * factor;
    }
}

void diago2(FView<double> s) {
    const double a = s(1), b = s(2), t = s(3);
    const double m = (a + b) / 2.0, h = (a - b) / 2.0;
    double phi = M_PI / 2.0;
    if (std::fabs(h) > 1e-10) {
        phi = std::atan(t / h);
        // atan covers half a turn only; adding pi for negative h makes q positive, so a stays
        // matched with the right principal direction. For a = 3, b = 1, t = 1 the results are
        // 3.414, 0.586 and 22.5 degrees.
        if (h < 0.0) phi += M_PI;
    }
    const double q = h * std::cos(phi) + t * std::sin(phi);
    double major = m + q, minor = m - q, angle = phi * 90.0 / M_PI;
    if (0.01 * std::fabs(major) > std::fabs(major - minor)) {
        angle = 0.0;
    } else if (major < minor) {
        // Reached when h is negligible and t negative: phi is then pi / 2 and q equals t, so the
        // 45 degrees become -45.
        std::swap(major, minor);
        angle -= 90.0;
    }
    s(1) = major;
    s(2) = minor;
    s(3) = angle;
}

// Packs the upper triangle by columns, in place, unless dtnsym keeps the matrix full. Ascending
// order matters, as no write then lands on an unread term: for m = 3, column 3 moves from 7..9 to
// 4..6.
void comp(FView<double> k, int32_t m) {
    if (dtnsym.value == 1) return;
    const int64_t lo = k.lower();
    for (int64_t j = 1; j <= m; ++j)
        for (int64_t i = 1; i <= j; ++i) k(lo + j * (j - 1) / 2 + i - 1) = k(lo + (j - 1) * m + i - 1);
}

// Keeps the terms with a positive equation number, closed up in order: numbers 5, 0, 7 send src 1
// and 3 to dest 1 and 2.
void focond(FView<double> dest, FView<double> src, FView<int32_t> kneq, int32_t ndlt) {
    int64_t p = 0;
    for (int32_t j = 1; j <= ndlt; ++j)
        if (kneq(j) > 0) dest(dest.lower() + p++) = src(src.lower() + j - 1);
}

} // namespace voran
