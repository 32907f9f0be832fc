// Geometry and result recovery of family 45 on simple elements: reference
// integrals, flows of a linear field, extrapolation, the pressure part of
// the stresses, contents of a uniform field and the dissipation of model 43.
#include "families/porous/thermo_poro.hpp"

#include "fe/shapes/integration.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace voran {
namespace {

FArray<double> values_of(std::initializer_list<double> v) {
    FArray<double> a(static_cast<int64_t>(v.size()));
    int64_t i = 1;
    for (double x : v) a(i++) = x;
    return a;
}

// A quadrilateral with its 2 x 2 rule set up by int45.
struct Quad {
    FArray<int32_t> kn = FArray<int32_t>(9);
    FArray<double> x, w = FArray<double>(12), xi = FArray<double>(12), eta = FArray<double>(12);
    FArray<double> n = FArray<double>(16), dn = FArray<double>(32), a = FArray<double>(40), b = FArray<double>(10),
                   c = FArray<double>(32);
    int32_t npi = 0;
    explicit Quad(FArray<double> coords) : x(std::move(coords)) {
        nolint.icod = 1;
        cpint1(kn.view(), npi, w.view(), xi.view(), eta.view(), 1, "OBQ4    ");
        int45(kn.view(), w.view(), n.view(), dn.view(), a.view(), b.view(), c.view(), xi.view(), eta.view(), 4, npi,
              "OBQ4    ");
    }
};

// Reference integrals of the bilinear shapes: int (dN1/dxi)^2 = 1/3, the
// products N_i N_k add up to the reference area 4, int dN1/dxi = -1.
TEST(Family45Geometry, ReferenceIntegralBlocks) {
    Quad q(values_of({0, 0, 2, 0, 2, 1, 0, 1}));
    ASSERT_EQ(q.npi, 4);
    EXPECT_NEAR(q.a(1), 1.0 / 3.0, 1e-13);
    double area = 0.0;
    int32_t pos = 0;
    for (int32_t i = 1; i <= 4; ++i)
        for (int32_t k = i; k <= 4; ++k) area += (i == k ? 1.0 : 2.0) * q.b(++pos);
    EXPECT_NEAR(area, 4.0, 1e-14);
    double c1 = 0.0;
    for (int32_t m = 1; m <= 4; ++m) c1 += q.c(2 * (m - 1) + 1);
    EXPECT_NEAR(c1, -1.0, 1e-15);
}

// p = 10 + 2x - 3y: the flow -k^T grad p at the nodes and at the points,
// one tensor for all or one per location.
TEST(Family45Geometry, FlowOfALinearField) {
    Quad q(values_of({0, 0, 2, 0, 2.2, 1, -0.1, 1.3}));
    FArray<double> p(4);
    for (int32_t k = 1; k <= 4; ++k) p(k) = 10 + 2 * q.x(2 * k - 1) - 3 * q.x(2 * k);
    FArray<double> k1 = values_of({2, 0.5, 0.5, 1}), kp(16), flows(8);
    for (int32_t s = 0; s < 4; ++s) {
        kp(4 * s + 1) = 2.0 * (s + 1);
        kp(4 * s + 2) = 0.5;
        kp(4 * s + 3) = 0.5;
        kp(4 * s + 4) = 1.0;
    }
    FArray<int32_t> kprop(3);
    for (int32_t mode : {1, 2}) {
        grad45(q.kn.view(), q.x.view(), flows.view(), kprop.view(), p.view(), q.n.view(), q.dn.view(), k1.view(), 0,
               mode, 4, 4, "OBQ4    ");
        for (int32_t k = 1; k <= 4; ++k) {
            EXPECT_NEAR(flows(2 * k - 1), -2.5, 1e-12) << mode << " " << k;
            EXPECT_NEAR(flows(2 * k), 2.0, 1e-12) << mode << " " << k;
        }
        grad45(q.kn.view(), q.x.view(), flows.view(), kprop.view(), p.view(), q.n.view(), q.dn.view(), kp.view(), 4,
               mode, 4, 4, "OBQ4    ");
        for (int32_t k = 1; k <= 4; ++k) EXPECT_NEAR(flows(2 * k - 1), -(4.0 * k - 1.5), 1e-12) << mode << " " << k;
    }
}

// On a T3 node k takes the values of point (2, 3, 1)(k); a uniform field on
// a Q4 extrapolates to itself.
TEST(Family45Geometry, ExtrapolationToTheNodes) {
    FArray<int32_t> kn(9);
    FArray<double> v = values_of({1, 2, 3, 4, 10, 20, 30, 40, 100, 200, 300, 400});
    extn1(kn.view(), v.view(), 4, 3, 3, "OBT3    ");
    const double want[12] = {10, 20, 30, 40, 100, 200, 300, 400, 1, 2, 3, 4};
    for (int32_t i = 1; i <= 12; ++i) EXPECT_EQ(v(i), want[i - 1]);
    nolint.icod = 1;
    FArray<double> u(16);
    for (int32_t p = 0; p < 4; ++p)
        for (int32_t c = 1; c <= 4; ++c) u(4 * p + c) = c;
    extn1(kn.view(), u.view(), 4, 4, 4, "OBQ4    ");
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t c = 1; c <= 4; ++c) EXPECT_NEAR(u(4 * k + c), c, 1e-13);
}

// A family-47 type name carries its unknowns per node in the eighth
// character, a mixed type its corner count after the shape: either is
// extrapolated as its shape (a uniform field on 3 x 3 points extrapolates to
// itself at the 8 nodes of the quadrilateral).
TEST(Family45Geometry, ExtrapolationOfATypeNameWithItsUnknownCount) {
    for (const char *type : {"ABQ8   5", "OBQ84   "}) {
        FArray<int32_t> kn(9);
        nolint.icod = 1;
        FArray<double> u(36);
        for (int32_t p = 0; p < 9; ++p)
            for (int32_t c = 1; c <= 4; ++c) u(4 * p + c) = 10.0 * c;
        extn1(kn.view(), u.view(), 4, 8, 9, type);
        for (int32_t k = 0; k < 8; ++k)
            for (int32_t c = 1; c <= 4; ++c) EXPECT_NEAR(u(4 * k + c), 10.0 * c, 1e-12) << type << ' ' << k;
    }
}

// sigma - p b at the nodes and the points; plane stress keeps zz.
TEST(Family45Geometry, PressurePartOfTheStresses) {
    FArray<int32_t> kn(9), kprop(3);
    FArray<double> f = values_of({1, 2, 3, 4}), bvec = values_of({0.5, 0.6, 0.1, 0.7});
    for (int32_t inat : {1, 3}) {
        kprop(2) = inat;
        FArray<double> sig(16);
        sig.fill(100.0);
        cont45(kn.view(), sig.view(), kprop.view(), f.view(), bvec.view(), 0, 4);
        for (int32_t k = 1; k <= 4; ++k) {
            EXPECT_EQ(sig(4 * (k - 1) + 1), 100.0 - 0.5 * k);
            EXPECT_EQ(sig(4 * (k - 1) + 3), 100.0 - 0.1 * k);
            EXPECT_EQ(sig(4 * (k - 1) + 4), inat == 3 ? 100.0 : 100.0 - 0.7 * k) << inat;
        }
        // Uniform pressure 2 at the points of the stress rule.
        FArray<double> fu = values_of({2, 2, 2, 2}), sp(16), nw(16), dw(32);
        sp.fill(0.0);
        int32_t npi = 0;
        nolint.icod = 1;
        cong45(kn.view(), sp.view(), kprop.view(), fu.view(), nw.view(), dw.view(), bvec.view(), 0, 4, npi,
               "OBQ4    ");
        EXPECT_EQ(npi, 4);
        for (int32_t k = 1; k <= 4; ++k) {
            EXPECT_NEAR(sp(4 * (k - 1) + 2), -1.2, 1e-15);
            EXPECT_NEAR(sp(4 * (k - 1) + 4), inat == 3 ? 0.0 : -1.4, 1e-15);
        }
    }
}

// A uniform field: m = b eps_v + p/M - 3am T and s = a0 eps_v + c T - 3am
// p; the shear enters through the third coefficient.
TEST(Family45Geometry, ContentsOfAUniformField) {
    FArray<int32_t> kn(9), kprop(3);
    FArray<double> x = values_of({1, 0, 3, 0.2, 2.8, 2, 1.2, 1.7});
    const double exx = 0.002, eyy = -0.001, gxy = 0.0004;
    FArray<double> u(8);
    for (int32_t k = 1; k <= 4; ++k) {
        u(2 * k - 1) = exx * x(2 * k - 1) + gxy * x(2 * k);
        u(2 * k) = eyy * x(2 * k);
    }
    FArray<double> p = values_of({50, 50, 50, 50}), t = values_of({20, 20, 20, 20}), nw(16), dw(32), out(9);
    const double b = 0.8, inv_m = 0.01, am3 = 0.002, a0 = 3.0, heat = 0.5;
    FArray<double> bv = values_of({b, b, 0, b}), av = values_of({a0, a0, 0, a0}), shear = values_of({0, 0, 1, 0});
    FArray<double> mv = values_of({inv_m}), lv = values_of({am3}), cv = values_of({heat}), zero = values_of({0});
    nolint.icod = 1;
    for (int32_t inat : {1, 2}) {
        kprop(2) = inat;
        const double ev = exx + eyy;
        int32_t npi = 0;
        maen45(kn.view(), x.view(), out.view(), kprop.view(), u.view(), p.view(), t.view(), nw.view(), dw.view(),
               shear.view(), zero.view(), zero.view(), 0, 0, 0, 4, npi, "OBQ4    ");
        for (int32_t k = 1; k <= npi; ++k) EXPECT_NEAR(out(k), gxy, 1e-15);
        if (inat == 2) continue; // the hoop strain of u_x = exx x + gxy y is not uniform
        maen45(kn.view(), x.view(), out.view(), kprop.view(), u.view(), p.view(), t.view(), nw.view(), dw.view(),
               bv.view(), mv.view(), lv.view(), 0, 0, 0, 4, npi, "OBQ4    ");
        for (int32_t k = 1; k <= npi; ++k) EXPECT_NEAR(out(k), b * ev + 50 * inv_m - am3 * 20, 1e-15);
        maen45(kn.view(), x.view(), out.view(), kprop.view(), u.view(), t.view(), p.view(), nw.view(), dw.view(),
               av.view(), cv.view(), lv.view(), 0, 0, 0, 4, npi, "OBQ4    ");
        for (int32_t k = 1; k <= npi; ++k) EXPECT_NEAR(out(k), a0 * ev + heat * 20 - am3 * 50, 1e-14);
    }
}

// Model 43: D = (E4 - E2) : S3 + (phi4 - phi2) p + (Khi4 - Khi2) . Dzeta3,
// divided by the absolute temperature; F_i = int N_i D/T.
TEST(Family45Geometry, DissipationHeatOfTheThermalCamClay) {
    cont.ncomp = 8;
    cont.nsig = 32;
    Quad q(values_of({0, 0, 2, 0, 2, 1, 0, 1}));
    FArray<double> state(128), values(16), f(4);
    for (int32_t k = 1; k <= 4; ++k) {
        values(4 * (k - 1) + 3) = 50.0;
        values(4 * (k - 1) + 4) = 20.0;
    }
    for (int32_t g = 0; g < 4; ++g) {
        const int32_t o2 = 32 + 8 * g, o3 = 64 + 8 * g, o4 = 96 + 8 * g;
        const double s3[8] = {-100, -50, 10, -80, 0, 0, 120, 40};
        const double de[4] = {0.001, -0.002, 0.0005, 0.0003};
        for (int32_t i = 0; i < 8; ++i) state(o3 + i + 1) = s3[i];
        for (int32_t i = 0; i < 4; ++i) {
            state(o2 + i + 1) = 0.01 * (g + 1);
            state(o4 + i + 1) = 0.01 * (g + 1) + de[i];
        }
        state(o2 + 5) = 0.02;
        state(o4 + 5) = 0.03;
        state(o2 + 7) = 1.0;
        state(o4 + 7) = 1.002;
        state(o2 + 8) = 2.0;
        state(o4 + 8) = 2.003;
    }
    FArray<int32_t> kprop(3);
    kprop(1) = 43;
    kprop(2) = 1;
    FArray<double> vprop(30);
    dimpnl(kprop.view(), vprop.view(), q.x.view(), q.w.view(), q.n.view(), q.dn.view(), state.view(), f.view(),
           values.view(), 2, 4, 4);
    const double d = (-0.1 + 0.1 + 2 * 10 * 0.0005 - 80 * 0.0003) + 0.01 * 50 + 0.002 * 120 + 0.003 * 40;
    for (int32_t i = 1; i <= 4; ++i) EXPECT_NEAR(f(i), d / 293.15 * 0.5, 1e-15) << i;
    kprop(1) = 18;
    dimpnl(kprop.view(), vprop.view(), q.x.view(), q.w.view(), q.n.view(), q.dn.view(), state.view(), f.view(),
           values.view(), 2, 4, 4);
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(f(i), 0.0);
}

// Unit square, v = (1, 0): C(i, j) = int N_i dN_j/dx; rows sum to 0 and
// columns to int dN_j/dx = (-1/2, 1/2, 1/2, -1/2).
TEST(Family45Geometry, ConvectionMatrix) {
    Quad q(values_of({0, 0, 1, 0, 1, 1, 0, 1}));
    FArray<double> cm(25), v = values_of({1, 0, 1, 0, 1, 0, 1, 0}), coef = values_of({1});
    cm.fill(7.0);
    rigcvt(cm.view(), v.view(), q.x.view(), q.w.view(), q.n.view(), q.dn.view(), coef.view(), 4, 5, 4, 2, 0);
    const double cols[4] = {-0.5, 0.5, 0.5, -0.5};
    for (int32_t i = 1; i <= 4; ++i) {
        double row = 0.0, col = 0.0;
        for (int32_t j = 1; j <= 4; ++j) {
            row += cm(i + 5 * (j - 1));
            col += cm(j + 5 * (i - 1));
        }
        EXPECT_NEAR(row, 0.0, 1e-15) << i;
        EXPECT_NEAR(col, cols[i - 1], 1e-15) << i;
    }
    EXPECT_EQ(cm(5), 0.0);
    EXPECT_EQ(cm(25), 0.0);
    // int N_1 dN_1/dx = -int (1 - x)(1 - y)^2 = -1/6 on the unit square.
    EXPECT_NEAR(cm(1), -1.0 / 6.0, 1e-13);
}

class Family45GeometryStop : public voran::testing::Sandbox {
  protected:
    void SetUp() override {
        voran::testing::Sandbox::SetUp();
        esexe.listing_unit = 6;
    }
};

TEST_F(Family45GeometryStop, ExtrapolationOfAnUnknownShape) {
    FArray<int32_t> kn(9);
    FArray<double> v(100);
    EXPECT_EQ(voran::testing::exit_status_of([&] { extn1(kn.view(), v.view(), 4, 10, 12, "OBT10   "); }), 1);
    EXPECT_NE(screen().find("  *** ElementOBT10   non prevu dans EXTN1 ***"), std::string::npos) << screen();
    EXPECT_NE(screen().find("      ---> Arret du programme"), std::string::npos);
    EXPECT_NE(errors().find("STOP (EXTN1)"), std::string::npos);
}

} // namespace
} // namespace voran
