// Extrapolation of point values to the nodes of the higher-order triangles.
#include "fe/solid_helpers.hpp"

#include "fe/shapes/rule_suppliers.hpp"
#include "fe/shapes/shapes.hpp"
#include "tests/model/model_fixture.hpp"

#include <cmath>

namespace voran {
namespace {

class TriangleExtrapolation : public testing::ModelSandbox {};

// A quadratic field at the seven points of a straight-sided T10 is returned
// exactly at its ten nodes, also far from the origin, where a fit in
// absolute coordinates is singular to working precision.
TEST_F(TriangleExtrapolation, T10ReproducesAQuadraticFieldFarFromTheOrigin) {
    for (double offset : {0.0, 1.0e5}) {
        FArray<int32_t> kn(10);
        for (int32_t k = 1; k <= 10; ++k) kn(k) = k;
        FArray<double> ref(20), xy(20);
        coloc1(kn.view(), ref.view(), "MBT10   ");
        // Affine map of the reference triangle: x = x0 + 2 xi + 0.5 eta,
        // y = y0 + 0.3 xi + 1.5 eta.
        const auto map = [&](double xi, double eta, double &x, double &y) {
            x = offset + 2.0 * xi + 0.5 * eta;
            y = -offset + 0.3 * xi + 1.5 * eta;
        };
        const auto field = [&](double x, double y) {
            const double u = x - offset, w = y + offset;
            return 1.0 + 2.0 * u - w + 0.5 * u * u + 0.25 * u * w - 0.75 * w * w;
        };
        for (int32_t k = 1; k <= 10; ++k) map(ref(2 * k - 1), ref(2 * k), xy(2 * k - 1), xy(2 * k));
        FArray<double> xi(12), eta(12), w(12), v(7), out(10);
        hammer(7, xi.view(), eta.view(), w.view());
        for (int32_t p = 1; p <= 7; ++p) {
            double x, y;
            map(xi(p), eta(p), x, y);
            v(p) = field(x, y);
        }
        FArray<double> saved(20);
        for (int32_t i = 1; i <= 20; ++i) saved(i) = xy(i);
        sort10(v.view(), 1, out.view(), xy.view(), "MBT10   ");
        for (int32_t k = 1; k <= 10; ++k)
            EXPECT_NEAR(out(k), field(xy(2 * k - 1), xy(2 * k)), 1e-8) << "offset " << offset << " node " << k;
        for (int32_t i = 1; i <= 20; ++i) EXPECT_EQ(xy(i), saved(i));
    }
}

} // namespace
} // namespace voran
