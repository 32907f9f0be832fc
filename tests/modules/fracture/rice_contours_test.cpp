// The Rice integral along circles around a tip carrying the classical
// near-tip field: J = (K1^2 + K2^2) / E' on every circle (plane strain and
// plane stress, level and inclined crack, both modes); its helpers against
// hand values: the change of frame, the inverse mapping of curved elements,
// the nodal smoothing of linear fields; a contour leaving the mesh.
#include "modules/fracture/fracture.hpp"

#include "fe/shapes/shapes.hpp"
#include "records/kernel.hpp"
#include "tests/modules/fracture/rice_fixture.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace voran {
namespace {

class RiceContours : public testing::Sandbox {
  protected:
    testing::RiceTip tip;
};

TEST(RiceHelpers, ChangeOfFrameAgainstHandRotations) {
    const double t = 30.0 * 0.017453292519943295, c = std::cos(t), s = std::sin(t);
    // sigma' = R^T sigma R, R = [[c, -s], [s, c]].
    const double sxx = 3.0, syy = -1.0, sxy = 2.0;
    FArray<double> v = {sxx, syy, sxy, 7.0};
    chgrep(c, s, v.view(), 2);
    EXPECT_NEAR(v(1), sxx * c * c + syy * s * s + 2 * sxy * c * s, 1e-14);
    EXPECT_NEAR(v(2), sxx * s * s + syy * c * c - 2 * sxy * c * s, 1e-14);
    EXPECT_NEAR(v(3), (syy - sxx) * c * s + sxy * (c * c - s * s), 1e-14);
    EXPECT_EQ(v(4), 7.0);
    // At 30 degrees by hand: c^2 = 3/4, s^2 = 1/4, cs = sqrt(3)/4.
    const double r3 = std::sqrt(3.0);
    EXPECT_NEAR(v(1), 3 * 0.75 - 0.25 + r3, 1e-14);
    // Strains with engineering shear: the tensor shear is gamma / 2.
    FArray<double> e = {3.0, -1.0, 4.0, 5.0};
    chgrep(c, s, e.view(), 1);
    EXPECT_NEAR(e(1), 3 * 0.75 - 0.25 + 4 * r3 / 4, 1e-14);
    EXPECT_NEAR(e(2), 3 * 0.25 - 0.75 - 4 * r3 / 4, 1e-14);
    EXPECT_NEAR(e(3), 2 * ((-1.0 - 3.0) * r3 / 4 + 2.0 * 0.5), 1e-14);
    EXPECT_EQ(e(4), 5.0);
    // A segment: its normal times its length in the rotated frame.
    FArray<double> g = {1.0, 1.0, 1.0 + 2 * c, 1.0 + 2 * s};
    chgrep(c, s, g.view(), 3);
    EXPECT_NEAR(g(1), 0.0, 1e-14);
    EXPECT_NEAR(g(2), -2.0, 1e-14);
}

TEST(RiceHelpers, InverseMappingOfCurvedElements) {
    for (const std::string type : {"MBT6", "MBQ8"}) {
        const int32_t n = type == "MBT6" ? 6 : 8, corners = n / 2;
        FArray<int32_t> kn(n);
        for (int32_t k = 1; k <= n; ++k) kn(k) = k;
        FArray<double> natural(2 * n), xy(2 * n);
        coloc1(kn.view(), natural.view(), type);
        // An affine image bent by pushing the mid-side nodes out.
        for (int32_t k = 1; k <= n; ++k) {
            const double a = natural(2 * k - 1), b = natural(2 * k);
            xy(2 * k - 1) = 5.0 + 2.0 * a + 0.4 * b;
            xy(2 * k) = -1.0 + 0.3 * a + 1.5 * b;
            if (k > corners) xy(2 * k - 1) += 0.15 * (k % 2 ? 1 : -1), xy(2 * k) += 0.1;
        }
        for (int32_t k = 1; k <= n; ++k) {
            double xi = 9, eta = 9;
            int32_t fail = 7, it = 0;
            corloc(xy.view(), kn.view(), 1, xy(2 * k - 1), xy(2 * k), xi, eta, n, fail, it);
            EXPECT_EQ(fail, 0) << type << k;
            // The residual stops at 1e-8 in length.
            EXPECT_NEAR(xi, natural(2 * k - 1), 1e-7) << type << k;
            EXPECT_NEAR(eta, natural(2 * k), 1e-7) << type << k;
        }
        // An inner point given by the forward mapping.
        FArray<double> vn(n), vdn(2 * n);
        inter1(0.2, 0.3, kn.view(), vn.view(), vdn.view(), type);
        double x = 0, y = 0;
        for (int32_t k = 1; k <= n; ++k) x += vn(k) * xy(2 * k - 1), y += vn(k) * xy(2 * k);
        double xi = 0, eta = 0;
        int32_t fail = 0, it = 0;
        corloc(xy.view(), kn.view(), 1, x, y, xi, eta, n, fail, it);
        EXPECT_NEAR(xi, 0.2, 1e-7) << type;
        EXPECT_NEAR(eta, 0.3, 1e-7) << type;
        EXPECT_GT(it, 0);
        EXPECT_LE(it, 10);
    }
}

TEST_F(RiceContours, SmoothingReproducesLinearFieldsAndSkipsTipElements) {
    tip.build(3.0, -2.0, 30.0, 1);
    auto sigma = [](int32_t i, double x, double y) { return 1.0 + i + (0.5 + i) * x - (2.0 - i) * y; };
    const double al = 1e-3, be = -2e-3, ga = 4e-3, de = 0.5e-3;
    for (int32_t n = 1; n <= tip.m.nnt(); ++n) {
        tip.u(2 * n - 1) = al * tip.m.x(n) + be * tip.m.y(n);
        tip.u(2 * n) = ga * tip.m.x(n) + de * tip.m.y(n);
    }
    for (int32_t e = 1; e <= elem.nelt; ++e) {
        const bool rb = tip.arrays->ktype(e)[0] == 'R';
        for (int32_t k = 1; k <= tip.arrays->kpnte(e + 1) - tip.arrays->kpnte(e); ++k) {
            const int32_t n = tip.arrays->knte(tip.arrays->kpnte(e) + k - 1);
            for (int32_t i = 1; i <= 4; ++i) {
                tip.stresses(32 * (e - 1) + 4 * (k - 1) + i) = rb ? 1e9 : sigma(i, tip.m.x(n), tip.m.y(n));
                tip.strains(32 * (e - 1) + 4 * (k - 1) + i) = rb ? -1e9 : 2 * sigma(i, tip.m.x(n), tip.m.y(n));
            }
        }
    }
    const double c = tip.ro.c, s = tip.ro.s;
    const double exact = c * (c * ga + s * de) - s * (c * al + s * be);
    // A first-crown quadrilateral (its inner side on the crack-tip
    // elements) and a ring triangle.
    for (int32_t e : {tip.ro.elements[1], tip.ro.elements[24] + 3}) {
        FArray<double> strain(32), stress(32), d(9);
        calmoy(tip.args(), e, c, s, strain.view(), stress.view(), d.view());
        for (int32_t k = 1; k <= tip.arrays->kpnte(e + 1) - tip.arrays->kpnte(e); ++k) {
            const int32_t n = tip.arrays->knte(tip.arrays->kpnte(e) + k - 1);
            for (int32_t i = 1; i <= 4; ++i) {
                EXPECT_NEAR(stress(4 * (k - 1) + i), sigma(i, tip.m.x(n), tip.m.y(n)), 1e-12) << e << " " << k;
                EXPECT_NEAR(strain(4 * (k - 1) + i), 2 * sigma(i, tip.m.x(n), tip.m.y(n)), 1e-12) << e << " " << k;
            }
            EXPECT_NEAR(d(k), exact, 1e-14) << e << " " << k;
        }
    }
}

TEST_F(RiceContours, RiceIntegralOfTheNearTipFieldOnThreeCircles) {
    struct Case {
        double k1, k2, phi;
        int32_t inat;
    };
    const Case cases[] = {{1, 0, 0, 1},  {0, 1, 0, 1},  {1, 0.5, 0, 1},  {1, 0, 30, 1}, {0, 1, 30, 1},
                          {1, 0.5, 30, 1}, {1, 0, 0, 3}, {0, 1, 30, 3}, {1, 0.5, 30, 3}};
    for (const Case &k : cases) {
        tip.build(3.0, -2.0, k.phi, k.inat);
        tip.field(k.k1, k.k2);
        const double exact = (k.k1 * k.k1 + k.k2 * k.k2) / tip.eprime();
        const std::string label = std::to_string(k.k1) + " " + std::to_string(k.k2) + " " + std::to_string(k.phi) +
                                  " " + std::to_string(k.inat);
        const double h = fonfis.hfon(1);
        double js[3] = {};
        for (int32_t q = 0; q < 3; ++q) {
            const double r = 1.6666666666666667 * h + q * 0.3 * h;
            FArray<double> p(2 * 73);
            double c = 0, s = 0, j = 0;
            int32_t failures = 0;
            concir(p.view(), c, s, r, 72, tip.npair, tip.kliai.view(), tip.arrays->vcorg.view(), 1);
            ricont(tip.args(), p.view(), 72, c, s, j, failures);
            EXPECT_EQ(failures, 0) << label;
            EXPECT_NEAR(j, exact, 0.02 * exact) << label << " R " << r;
            js[q] = j;
        }
        // The field is interpolated, not solved for: the quadratic elements
        // of the crowns carry its r^-1/2 stresses to about a percent (the
        // circles give 0.991 to 1.008 of the exact value), so two circles
        // differ by up to 1.9 %.
        EXPECT_NEAR(js[1], js[0], 0.02 * exact) << label;
        EXPECT_NEAR(js[2], js[0], 0.02 * exact) << label;
        EXPECT_NEAR(js[2], js[1], 0.02 * exact) << label;
    }
}

TEST_F(RiceContours, ContourLeavingTheMeshAndEmptyContours) {
    tip.build(0.0, 0.0, 0.0, 1);
    tip.field(1.0, 0.0);
    esexe.listing_unit = 6;
    // Three points, the last far outside.
    FArray<double> p = {-1.0, -0.5, 1.0, 0.0, 50.0, 0.0};
    double j = 5.0;
    int32_t failures = 0;
    ricont(tip.args(), p.view(), 2, 1.0, 0.0, j, failures);
    EXPECT_EQ(failures, 1);
    EXPECT_NE(j, 0.0);
    EXPECT_NE(screen().find("N'APPARTENANT A AUCUN ELEMENT===> CONTOUR SUIVANT"), std::string::npos);
    ricont(tip.args(), p.view(), -1, 1.0, 0.0, j, failures);
    EXPECT_EQ(j, 0.0);
    ricont(tip.args(), p.view(), 0, 1.0, 0.0, j, failures);
    EXPECT_EQ(j, 0.0);
    EXPECT_EQ(failures, 1);
}

TEST_F(RiceContours, DetailedListingOfTheCircleAndItsSegments) {
    tip.build(0.0, 0.0, 0.0, 1);
    tip.field(1.0, 0.0);
    esexe.listing_unit = 6;
    esexe.mexe = 3;
    FArray<double> p(2 * 9);
    double c = 0, s = 0, j = 0;
    int32_t failures = 0;
    concir(p.view(), c, s, 1.0, 8, tip.npair, tip.kliai.view(), tip.arrays->vcorg.view(), 1);
    ricont(tip.args(), p.view(), 8, c, s, j, failures);
    const std::string out = screen();
    auto count = [&](const std::string &t) {
        int32_t n = 0;
        for (std::size_t q = out.find(t); q != std::string::npos; q = out.find(t, q + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("COORDONNEES REPERE GLOBAL"), 1);
    EXPECT_EQ(count(" EXTREMITE N0                 9\n ABSCISSE     "), 1);
    EXPECT_EQ(count(" SEGMENT          EXTREMITE 1                  EXTREMITE 2               SXX         SYY"), 1);
    EXPECT_EQ(count(" VLOC  "), 8);
    EXPECT_EQ(count(" XJ12            "), 8);
    EXPECT_NE(out.find(" XCOS              0.1000E+01\n XSIN              0.0000E+00\n"), std::string::npos);
}

} // namespace
} // namespace voran
