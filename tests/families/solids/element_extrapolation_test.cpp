// Extrapolation of point stresses to the nodes through the family-1 element
// routine (option 72 after option 710), for the higher-order triangles
// placed near and far from the origin: a well-shaped element is never
// refused for where it lies, and a stress field that varies linearly comes
// back exactly at the nodes.
#include "fe/family_routines.hpp"
#include "fe/solid_helpers.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/shapes/rule_suppliers.hpp"
#include "fe/shapes/shapes.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {
namespace {

using testing::exit_status_of;

struct FarCase {
    const char *type;
    int32_t nnel;
    int32_t rule; // integration option: 1 full rule, 11 reduced rule
    double x0, y0;
};

class FarTriangles : public testing::ModelSandbox,
                     public testing::ElementWork,
                     public ::testing::WithParamInterface<FarCase> {
  protected:
    FarTriangles() : ElementWork(15, 30) {}
};

// A straight-sided triangle with sides of about 1 in plane strain under the
// displacement u = (0.01 + B11 dx + B12 dy + q dx^2, 0.02 + B21 dx + B22 dy),
// (dx, dy) measured from node 1: the stress varies linearly in x, and the
// points' stresses extrapolated to the nodes give it at every node.  The
// ten-node triangle is extrapolated from the seven points of its reduced
// rule or the twelve points of its full rule, the fifteen-node one from the
// twelve points of its rule.
TEST_P(FarTriangles, NodalStressesOfALinearlyVaryingState) {
    const FarCase &f = GetParam();
    const std::string type = std::string(f.type) + std::string(8 - std::string(f.type).size(), ' ');
    constexpr double e = 30000.0, nu = 0.25, q = 1.0e-3;
    const double b[2][2] = {{1.0e-3, 4.0e-4}, {-2.0e-4, -5.0e-4}};
    codl.ndim = 2;
    asse.nsym = 1;
    asse.ndle = 2 * f.nnel;
    cont.nsig = 4 * 12;
    pint.npg_max = 12;
    nolint.icod = f.rule;
    FArray<double> ref(30), dx(15);
    kprop.fill(0);
    kprop(1) = 1;
    kprop(2) = 1;
    vprop.fill(0.0);
    vprop(2) = e;
    vprop(3) = nu;
    vlong.fill(0.0);
    for (int32_t k = 1; k <= f.nnel; ++k) nodes(k) = k;
    coloc1(nodes.view(), ref.view(), type);
    for (int32_t k = 1; k <= f.nnel; ++k) {
        const double xi = ref(2 * k - 1), eta = ref(2 * k);
        vcore(2 * k - 1) = f.x0 + 1.0 * xi + 0.4 * eta;
        vcore(2 * k) = f.y0 + 0.1 * xi + 0.9 * eta;
        kloce(2 * k - 1) = 2 * k - 1;
        kloce(2 * k) = 2 * k;
    }
    for (int32_t k = 1; k <= f.nnel; ++k) {
        // Relative to node 1, so that the displacements stay of the order of
        // the strains wherever the element lies.
        dx(k) = vcore(2 * k - 1) - vcore(1);
        const double dy = vcore(2 * k) - vcore(2);
        vdle(2 * k - 1) = 0.01 + b[0][0] * dx(k) + b[0][1] * dy + q * dx(k) * dx(k);
        vdle(2 * k) = 0.02 + b[1][0] * dx(k) + b[1][1] * dy;
    }
    ElementCall c = element_call(1, f.nnel, 2 * f.nnel, type);
    EXPECT_EQ(exit_status_of([&] {
                  c.icod = f.rule;
                  libele(c);
                  c.icod = 710;
                  libele(c);
                  c.icod = 72;
                  libele(c);
              }),
              -1)
        << screen() << listing();

    const double lam = e * nu / ((1 + nu) * (1 - 2 * nu)), mu = e / (2 * (1 + nu));
    for (int32_t k = 1; k <= f.nnel; ++k) {
        const double exx = b[0][0] + 2.0 * q * dx(k), eyy = b[1][1];
        const double want[4] = {(lam + 2 * mu) * exx + lam * eyy, lam * exx + (lam + 2 * mu) * eyy,
                                mu * (b[0][1] + b[1][0]), lam * (exx + eyy)};
        const double scale = std::max({std::fabs(want[0]), std::fabs(want[1]), std::fabs(want[3])});
        for (int32_t j = 1; j <= 4; ++j)
            EXPECT_NEAR(vpts(4 * (k - 1) + j), want[j - 1], 1e-9 * scale) << f.type << " node " << k << " " << j;
    }
}

INSTANTIATE_TEST_SUITE_P(HigherOrderTriangles, FarTriangles,
                         ::testing::Values(FarCase{"MBT10", 10, 11, 0.0, 0.0}, FarCase{"MBT10", 10, 11, 100.0, 100.0},
                                           FarCase{"MBT10", 10, 11, 1.0e5, -1.0e5},
                                           FarCase{"MBT10", 10, 1, 0.0, 0.0}, FarCase{"MBT10", 10, 1, 100.0, 100.0},
                                           FarCase{"MBT10", 10, 1, 1.0e5, -1.0e5},
                                           FarCase{"MBT15", 15, 1, 0.0, 0.0},
                                           FarCase{"MBT15", 15, 1, 1.0e5, -1.0e5}));

class TenNodeRules : public testing::ModelSandbox, public ::testing::WithParamInterface<int32_t> {};

// Two quadratic fields given at the points of the 7- or 12-point rule of a
// straight-sided ten-node triangle far from the origin come back exactly at
// its nodes; without a point count the values are read at the 7 points.
TEST_P(TenNodeRules, QuadraticFieldsAtThePointsOfTheRuleUsed) {
    const int32_t npi = GetParam();
    constexpr double x0 = 1.0e4, y0 = -2.0e4;
    FArray<int32_t> kn(10);
    for (int32_t k = 1; k <= 10; ++k) kn(k) = k;
    FArray<double> ref(20), xy(20);
    coloc1(kn.view(), ref.view(), "MBT10   ");
    const auto map = [&](double xi, double eta, double &x, double &y) {
        x = x0 + 1.5 * xi - 0.4 * eta;
        y = y0 + 0.2 * xi + 1.1 * eta;
    };
    const auto field = [&](int32_t c, double x, double y) {
        const double u = x - x0, w = y - y0;
        return c == 1 ? 3.0 - u + 2.0 * w + 0.8 * u * u - 0.3 * u * w + 0.6 * w * w
                      : -1.0 + 0.5 * u - 0.25 * w * w + 1.5 * u * w;
    };
    for (int32_t k = 1; k <= 10; ++k) map(ref(2 * k - 1), ref(2 * k), xy(2 * k - 1), xy(2 * k));
    FArray<double> xi(12), eta(12), w(12), v(24), out(20), out5(20);
    hammer(npi, xi.view(), eta.view(), w.view());
    for (int32_t p = 1; p <= npi; ++p) {
        double x, y;
        map(xi(p), eta(p), x, y);
        for (int32_t c = 1; c <= 2; ++c) v(2 * (p - 1) + c) = field(c, x, y);
    }
    sort10(v.view(), 2, out.view(), xy.view(), "MBT10   ", npi);
    for (int32_t k = 1; k <= 10; ++k)
        for (int32_t c = 1; c <= 2; ++c)
            EXPECT_NEAR(out(2 * (k - 1) + c), field(c, xy(2 * k - 1), xy(2 * k)), 1e-8)
                << npi << " points, node " << k << " component " << c;
    if (npi == 7) {
        sort10(v.view(), 2, out5.view(), xy.view(), "MBT10   ");
        for (int32_t i = 1; i <= 20; ++i) EXPECT_EQ(out5(i), out(i)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(ReducedAndFull, TenNodeRules, ::testing::Values(7, 12));

} // namespace
} // namespace voran
