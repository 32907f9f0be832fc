// Convection and tangent kernels of the diffusion families on every finite
// shape: the convection matrix applied to a linear field gives -(v . grad f)
// times the volume (and its columns sum to zero), the tangent term of a
// linear field gives d |grad f|^2 times the volume, a zero velocity or a
// uniform field gives a zero matrix, and the axisymmetric forms weight by
// 2 pi r.
#include "fe/element_matrices.hpp"

#include "records/model.hpp"
#include "tests/fe/element_test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace voran {
namespace {

using testing::ElementCase;
using testing::TestElement;

// Linear field f = 0.7 x - 0.4 y + 0.2 z + 1 at the nodes.
std::vector<double> linear_field(const TestElement &e, double &gx, double &gy, double &gz) {
    gx = 0.7;
    gy = -0.4;
    gz = e.ndim == 3 ? 0.2 : 0.0;
    std::vector<double> f(size_t(e.inel));
    for (int32_t k = 0; k < e.inel; ++k) {
        const double *x = &e.vcore[size_t(k) * e.ndim];
        f[size_t(k)] = gx * x[0] + gy * x[1] + (e.ndim == 3 ? gz * x[2] : 0.0) + 1.0;
    }
    return f;
}

// f^T K 1 and the largest column sum of the leading n x n block.
void products(const std::vector<double> &k, int32_t ndle, int32_t n, const std::vector<double> &f, double &ftk1,
              double &worst_column) {
    ftk1 = 0.0;
    worst_column = 0.0;
    for (int32_t j = 0; j < n; ++j) {
        double col = 0.0;
        for (int32_t i = 0; i < n; ++i) {
            const double kij = k[size_t(i) + size_t(j) * ndle];
            col += kij;
            ftk1 += f[size_t(i)] * kij;
        }
        worst_column = std::max(worst_column, std::fabs(col));
    }
}

class EveryShape : public ::testing::TestWithParam<ElementCase> {
  protected:
    void SetUp() override { codl.ndim = GetParam().shape.ndim; }
};

TEST_P(EveryShape, ConvectionOfALinearFieldIsMinusVGradFTimesTheVolume) {
    TestElement e = testing::make_case(GetParam());
    const int32_t n = e.inel, ndle = n + 2;
    double gx, gy, gz;
    std::vector<double> f = linear_field(e, gx, gy, gz);
    const double v[3] = {1.5, -0.8, 0.6};
    std::vector<double> vel(size_t(n) * e.ndim);
    for (int32_t k = 0; k < n; ++k)
        for (int32_t c = 0; c < e.ndim; ++c) vel[size_t(k) * e.ndim + c] = v[c];
    std::vector<double> k(size_t(ndle) * ndle, 9.0);
    kcviso(e.v(k), e.v(vel), e.v(e.vcore), e.v(e.w), e.v(e.vn), e.v(e.vdn), n, ndle, e.npi, e.ndim);
    double ftk1 = 0.0, column = 0.0;
    products(k, ndle, n, f, ftk1, column);
    const double volume = e.det_a * GetParam().shape.ref_volume;
    const double vgrad = v[0] * gx + v[1] * gy + (e.ndim == 3 ? v[2] * gz : 0.0);
    EXPECT_NEAR(ftk1, -vgrad * volume, 1e-12 * (1 + std::fabs(vgrad * volume))) << testing::trace(GetParam());
    EXPECT_LT(column, 1e-12) << testing::trace(GetParam());
    // The entries outside the NNEL x NNEL block are zero.
    for (int32_t i = 0; i < ndle; ++i)
        for (int32_t j = n; j < ndle; ++j) {
            EXPECT_EQ(k[size_t(i) + size_t(j) * ndle], 0.0);
            EXPECT_EQ(k[size_t(j) + size_t(i) * ndle], 0.0);
        }
    // No velocity, no convection.
    std::fill(vel.begin(), vel.end(), 0.0);
    kcviso(e.v(k), e.v(vel), e.v(e.vcore), e.v(e.w), e.v(e.vn), e.v(e.vdn), n, ndle, e.npi, e.ndim);
    for (double x : k) EXPECT_EQ(x, 0.0);
}

TEST_P(EveryShape, TangentOfALinearFieldIsDGradFSquaredTimesTheVolume) {
    TestElement e = testing::make_case(GetParam(), 0.02);
    const int32_t n = e.inel, nd = e.ndim;
    double gx, gy, gz;
    std::vector<double> f = linear_field(e, gx, gy, gz);
    // D = d I at every point, given once (LDK 0) and per point (LDK NDIM^2).
    const double d = 2.5;
    std::vector<double> once(size_t(nd * nd), 0.0), per_point(size_t(e.npi) * nd * nd, 0.0);
    for (int32_t a = 0; a < nd; ++a) once[size_t(a * nd + a)] = d;
    for (int32_t p = 0; p < e.npi; ++p)
        for (int32_t a = 0; a < nd; ++a) per_point[size_t(p * nd * nd + a * nd + a)] = d;
    std::vector<double> k1(size_t(n) * n), k2(size_t(n) * n);
    ktiso(e.v(k1), e.v(f), e.v(e.vcore), e.v(e.w), e.v(e.vn), e.v(e.vdn),
          e.v(once), n, n, e.npi, nd, 0);
    ktiso(e.v(k2), e.v(f), e.v(e.vcore), e.v(e.w), e.v(e.vn), e.v(e.vdn),
          e.v(per_point), n, n, e.npi, nd, nd * nd);
    for (size_t i = 0; i < k1.size(); ++i) EXPECT_DOUBLE_EQ(k1[i], k2[i]);
    // The volume of the (slightly distorted) element by its own rule.
    double volume = 0.0;
    std::vector<double> ones(size_t(n), 1.0), m(size_t(n) * n);
    masiso(e.v(m), e.v(e.vcore), FView<int32_t>(), e.v(e.w), e.v(e.vn), e.v(e.vdn), e.v(e.vnn), e.v(ones), 1, n, 1, 0,
           0, n, e.npi);
    for (double x : m) volume += x;
    double ftk1 = 0.0, column = 0.0;
    products(k1, n, n, f, ftk1, column);
    const double g2 = gx * gx + gy * gy + gz * gz;
    EXPECT_NEAR(ftk1, d * g2 * volume, 1e-11) << testing::trace(GetParam());
    // A uniform field has no gradient: no tangent term.
    std::vector<double> uniform(size_t(n), 3.0);
    ktiso(e.v(k1), e.v(uniform), e.v(e.vcore), e.v(e.w), e.v(e.vn), e.v(e.vdn), e.v(once), n, n, e.npi, nd, 0);
    for (double x : k1) EXPECT_NEAR(x, 0.0, 1e-13);
}

INSTANTIATE_TEST_SUITE_P(DiffusionKernels, EveryShape, ::testing::ValuesIn(testing::every_shape()));

// Axisymmetric forms on an affine quadrilateral and triangle: the same
// identities with dV weighted by c r, so that the volume is c times the
// first moment of the area about the axis (area times the centroid's radius).
TEST(AxisymmetricKernels, WeightByTwoPiR) {
    codl.ndim = 2;
    for (const auto &[shape, centroid_ref] :
         std::vector<std::pair<testing::ShapeCase, std::array<double, 2>>>{{{"MBQ4    ", 2, 4, 4.0}, {0.0, 0.0}},
                                                                          {{"MBT6    ", 2, 6, 0.5}, {1.0 / 3, 1.0 / 3}}}) {
        TestElement e = testing::make_element(shape);
        // Centroid radius of the affine image x = A xi + b (b = 0.5 in x).
        const double r = 0.5 + 1.3 * centroid_ref[0] + 0.2 * centroid_ref[1];
        const double moment = e.det_a * shape.ref_volume * r;
        const int32_t n = e.inel;
        double gx, gy, gz;
        std::vector<double> f = linear_field(e, gx, gy, gz);
        std::vector<double> vel(size_t(2 * n));
        for (int32_t k = 0; k < n; ++k) {
            vel[size_t(2 * k)] = 1.5;
            vel[size_t(2 * k + 1)] = -0.8;
        }
        std::vector<double> k(size_t(n) * n);
        kcvaxi(e.v(k), e.v(vel), e.v(e.vcore), e.v(e.w), e.v(e.vn), e.v(e.vdn), n, n, e.npi, 2);
        double ftk1 = 0.0, column = 0.0;
        products(k, n, n, f, ftk1, column);
        EXPECT_NEAR(ftk1, -(1.5 * gx - 0.8 * gy) * 6.2831854820251465 * moment, 1e-12) << shape.type;
        EXPECT_LT(column, 1e-12);
        std::vector<double> d{2.0, 0.0, 0.0, 2.0};
        ktaxi(e.v(k), e.v(f), e.v(e.vcore), e.v(e.w), e.v(e.vn), e.v(e.vdn), e.v(d), n, n, e.npi, 0);
        products(k, n, n, f, ftk1, column);
        EXPECT_NEAR(ftk1, 2.0 * (gx * gx + gy * gy) * 6.283185307179586 * moment, 1e-12) << shape.type;
    }
}

} // namespace
} // namespace voran
