// Convection and tangent kernels of the one-unknown-per-node diffusion
// families (NNEL x NNEL block of an NDLE x NDLE full matrix by columns):
//   convection  K(i, j) = - int (v . grad N_i) N_j dV,
//   tangent     K(i, j) =   int (grad N_i . D grad u) N_j dV,
// v the velocity interpolated from the nodal velocities, D the derivative
// of the conductivity with respect to the unknown, u the nodal field.  In
// the axisymmetric forms dV carries c r, r the interpolated radius.
#include "fe/element_matrices.hpp"

#include "fe/shapes/jacobian.hpp"

#include <array>

namespace voran {

namespace {

// 2 pi as the convection and tangent kernels take it.
constexpr double kTwoPiSingle = 6.2831854820251465;
constexpr double kTwoPi = 6.283185307179586;

// One integration point: the global gradients of the shape functions and
// the volume factor w det J (times c r when c is not 0).
struct PointGeometry {
    std::array<double, 3 * kMaxElementNodes> grad{}; // dN_i/dx_j at (i - 1) NDIM + j
    double dv = 0.0;

    PointGeometry(FView<double> vcore, FView<double> w, FView<double> vn, FView<double> vdn, int32_t p,
                  int32_t nnel, int32_t ndim, double axisymmetric_factor) {
        const FView<double> d = vdn.at(int64_t(p - 1) * ndim * nnel + 1);
        std::array<double, 9> vinv{};
        double det = 0.0;
        jac(FView<double>(vinv.data(), 9), d, vcore, det, 1, ndim, nnel);
        dv = w(p) * det;
        if (axisymmetric_factor != 0.0) {
            double r = 0.0;
            for (int32_t k = 1; k <= nnel; ++k) r += vn(int64_t(p - 1) * nnel + k) * vcore(2 * int64_t(k - 1) + 1);
            dv *= axisymmetric_factor * r;
        }
        for (int32_t i = 1; i <= nnel; ++i)
            for (int32_t j = 1; j <= ndim; ++j) {
                double s = 0.0;
                for (int32_t a = 1; a <= ndim; ++a) s += vinv[(j - 1) + (a - 1) * ndim] * d((i - 1) * ndim + a);
                grad[(i - 1) * ndim + (j - 1)] = s;
            }
    }
    double g(int32_t i, int32_t j, int32_t ndim) const { return grad[(i - 1) * ndim + (j - 1)]; }
};

void clear(FView<double> vke, int32_t ndle) {
    for (int64_t k = 1; k <= int64_t(ndle) * ndle; ++k) vke(k) = 0.0;
}

void convection(FView<double> vke, FView<double> velocity, FView<double> vcore, FView<double> w, FView<double> vn,
                FView<double> vdn, int32_t nnel, int32_t ndle, int32_t npi, int32_t ndim, double axisymmetric_factor,
                const char *routine) {
    element_limits(routine, ndim, nnel);
    clear(vke, ndle);
    for (int32_t p = 1; p <= npi; ++p) {
        const PointGeometry pg(vcore, w, vn, vdn, p, nnel, ndim, axisymmetric_factor);
        const FView<double> n = vn.at(int64_t(p - 1) * nnel + 1);
        std::array<double, 3> v{};
        for (int32_t c = 1; c <= ndim; ++c)
            for (int32_t k = 1; k <= nnel; ++k) v[c - 1] += n(k) * velocity(int64_t(k - 1) * ndim + c);
        for (int32_t i = 1; i <= nnel; ++i) {
            double a = 0.0;
            for (int32_t c = 1; c <= ndim; ++c) a += v[c - 1] * pg.g(i, c, ndim);
            for (int32_t j = 1; j <= nnel; ++j) vke(i + int64_t(j - 1) * ndle) -= a * n(j) * pg.dv;
        }
    }
}

void tangent(FView<double> vke, FView<double> field, FView<double> vcore, FView<double> w, FView<double> vn,
             FView<double> vdn, FView<double> dtensor, int32_t nnel, int32_t ndle, int32_t npi, int32_t ndim,
             int32_t ldk, double axisymmetric_factor, const char *routine) {
    element_limits(routine, ndim, nnel);
    clear(vke, ndle);
    std::array<double, kMaxElementNodes * kMaxElementNodes> m{};
    for (int32_t p = 1; p <= npi; ++p) {
        const PointGeometry pg(vcore, w, vn, vdn, p, nnel, ndim, axisymmetric_factor);
        const FView<double> n = vn.at(int64_t(p - 1) * nnel + 1);
        const FView<double> d = dtensor.at(int64_t(p - 1) * ldk + 1);
        // M(i, j) = grad N_i . D grad N_j dV for j >= i, taken symmetric.
        for (int32_t i = 1; i <= nnel; ++i)
            for (int32_t j = i; j <= nnel; ++j) {
                double s = 0.0;
                for (int32_t a = 1; a <= ndim; ++a)
                    for (int32_t b = 1; b <= ndim; ++b)
                        s += pg.g(i, a, ndim) * d(a + (b - 1) * ndim) * pg.g(j, b, ndim);
                m[(i - 1) * nnel + (j - 1)] = m[(j - 1) * nnel + (i - 1)] = s * pg.dv;
            }
        for (int32_t i = 1; i <= nnel; ++i) {
            double wi = 0.0;
            for (int32_t j = 1; j <= nnel; ++j) wi += m[(i - 1) * nnel + (j - 1)] * field(j);
            for (int32_t j = 1; j <= nnel; ++j) vke(i + int64_t(j - 1) * ndle) += wi * n(j);
        }
    }
}

} // namespace

void kcviso(FView<double> vke, FView<double> velocity, FView<double> vcore, FView<double> w, FView<double> vn,
            FView<double> vdn, int32_t nnel, int32_t ndle, int32_t npi, int32_t ndim) {
    convection(vke, velocity, vcore, w, vn, vdn, nnel, ndle, npi, ndim, 0.0, "KCVISO");
}

void kcvaxi(FView<double> vke, FView<double> velocity, FView<double> vcore, FView<double> w, FView<double> vn,
            FView<double> vdn, int32_t nnel, int32_t ndle, int32_t npi, int32_t /*ndim*/) {
    convection(vke, velocity, vcore, w, vn, vdn, nnel, ndle, npi, 2, kTwoPiSingle, "KCVAXI");
}

void ktiso(FView<double> vke, FView<double> field, FView<double> vcore, FView<double> w, FView<double> vn,
           FView<double> vdn, FView<double> dtensor, int32_t nnel, int32_t ndle, int32_t npi, int32_t ndim,
           int32_t ldk) {
    tangent(vke, field, vcore, w, vn, vdn, dtensor, nnel, ndle, npi, ndim, ldk, 0.0, "KTISO");
}

void ktaxi(FView<double> vke, FView<double> field, FView<double> vcore, FView<double> w, FView<double> vn,
           FView<double> vdn, FView<double> dtensor, int32_t nnel, int32_t ndle, int32_t npi, int32_t ldk) {
    tangent(vke, field, vcore, w, vn, vdn, dtensor, nnel, ndle, npi, 2, ldk, kTwoPi, "KTAXI");
}

} // namespace voran
