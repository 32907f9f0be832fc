// The large-displacement point laws against hand-worked answers: the
// St Venant-Kirchhoff Cauchy stress of a stretch, a rotation and a plastic
// strain; the large-strain update of a uniaxial stretch; the two plastic
// corrections of a von Mises point driven past yield, and their bounds.
#include "families/solids/large_displacement.hpp"

#include "records/model.hpp"
#include "records/modules.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace voran {
namespace {

struct Point {
    FArray<int32_t> kprop = FArray<int32_t>(10);
    FArray<double> vprop = FArray<double>(10);
    Point(int32_t imod, double e, double nu, double k = 0.0) {
        kprop(1) = imod;
        kprop(2) = 1; // plane strain
        vprop(2) = e;
        vprop(3) = nu;
        vprop(4) = k;
        codl.ndim = 2;
        gpla.word(1) = 1;
    }
};

Tensor diag(double a, double b, double c) {
    Tensor t;
    t(1, 1) = a;
    t(2, 2) = b;
    t(3, 3) = c;
    return t;
}

double rel(double a, double b) { return std::abs(a - b) / std::max(std::abs(b), 1e-300); }

TEST(LargeDisplacementLaws, Sigma2IdentityAndPlasticStrain) {
    Point pt(11, 1000.0, 0.3);
    Tensor s, ep;
    sigma2(pt.kprop.view(), pt.vprop.view(), diag(1, 1, 1), s, ep, 2);
    for (double v : s.v) EXPECT_EQ(v, 0.0);
    // With EP the stress is -(lambda tr EP I + 2 G EP).
    ep(1, 1) = 0.01;
    ep(2, 2) = -0.004;
    ep(3, 3) = 0.002;
    ep(1, 2) = ep(2, 1) = 0.003;
    sigma2(pt.kprop.view(), pt.vprop.view(), diag(1, 1, 1), s, ep, 2);
    const double g = 1000.0 / 2.6, lam = 300.0 / (1.3 * 0.4), tr = 0.008;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j)
            EXPECT_NEAR(s(i, j), -((i == j ? lam * tr : 0.0) + 2.0 * g * ep(i, j)), 1e-12);
}

TEST(LargeDisplacementLaws, Sigma2UniaxialStretchAndRotation) {
    Point pt(11, 1000.0, 0.3);
    Tensor s, ep;
    sigma2(pt.kprop.view(), pt.vprop.view(), diag(1.2, 1, 1), s, ep, 2);
    EXPECT_LT(rel(s(1, 1), 355.38461538461536), 1e-8);
    EXPECT_LT(rel(s(2, 2), 105.76923076923077), 1e-8);
    EXPECT_LT(rel(s(3, 3), 105.76923076923077), 1e-8);
    EXPECT_EQ(s(1, 2), 0.0);
    // A rigid rotation about z gives no stress; the stretch then rotated
    // gives the rotated Cauchy stress R sigma R^T.
    const double c = std::cos(0.7), sn = std::sin(0.7);
    Tensor r = diag(c, c, 1);
    r(1, 2) = -sn;
    r(2, 1) = sn;
    sigma2(pt.kprop.view(), pt.vprop.view(), r, s, ep, 2);
    for (double v : s.v) EXPECT_NEAR(v, 0.0, 1e-12);
    Tensor f;
    produt(f, r, diag(1.2, 1, 1));
    sigma2(pt.kprop.view(), pt.vprop.view(), f, s, ep, 2);
    Tensor expect;
    abat(r, diag(355.38461538461536, 105.76923076923077, 105.76923076923077), expect, 1.0);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(s(k), expect(k), 1e-9);
}

TEST(LargeDisplacementLaws, Model2UniaxialStretchFromStress) {
    Point pt(11, 1000.0, 0.0, 1e9);
    const Tensor fmat = diag(1.2, 1, 1);
    Tensor fh, m, de, sp, s, ep;
    fintft(fmat, 0.5, fh);
    double jh = 0.0;
    int32_t singular = 0;
    Tensor fhi = fh;
    invers(fhi, jh, singular);
    produt(m, fmat, fhi);
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) de(i, j) = 0.5 * ((m(i, j) - fhi(i, j)) + (m(j, i) - fhi(j, i)));
    const double j = detm(fmat);
    abat(fmat, diag(100, 0, 0), sp, 1.0 / j);
    double f = 0.0, a = 0.0;
    int32_t flag = 0;
    gpla.word(5) = 0;
    model2(pt.vprop.view(), s, ep, m, de, sp, pt.kprop.view(), f, a, flag, j, jh);
    const double ff = 1.2;
    EXPECT_LT(rel(s(1, 1), ff * 100.0 + 4.0 * ff * (ff - 1.0) * 1000.0 / ((ff + 1.0) * (ff + 1.0))), 1e-12);
    EXPECT_LT(rel(s(1, 1), 318.34710743801651), 1e-10);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(gpla.word(5), 0);
}

// Model 11 (von Mises, k = 10 on sqrt(J2) under GDEF) loaded past yield.
TEST(LargeDisplacementLaws, Model2ReturnsToTheSurfaceAndItsBound) {
    Point pt(11, 1000.0, 0.3, 10.0);
    Tensor s, ep, m = diag(1, 1, 1), de, sp;
    de(1, 1) = 0.05;
    double f = 0.0, a = 0.0;
    int32_t flag = 0;
    gpla.word(5) = 0;
    gpla.word(6) = 0;
    model2(pt.vprop.view(), s, ep, m, de, sp, pt.kprop.view(), f, a, flag, 1.0, 1.0);
    bool ok = true;
    EXPECT_LE(relative_criterion(f, s, ok), 0.001);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(gpla.word(5), 0);
    EXPECT_GT(ep(1, 1), 0.0);
    // A stress that is not finite is a plastic failure, never a loop.
    gpla.word(5) = 0;
    de(1, 1) = std::nan("");
    model2(pt.vprop.view(), s, ep, m, de, sp, pt.kprop.view(), f, a, flag, 1.0, 1.0);
    EXPECT_EQ(gpla.word(5), 1);
}

// A point with no stress and no plastic strain strained by DE in one step
// and returned: its plastic strain is what the elastic law leaves of DE at
// the returned stress, EP = DE - C S (C the isotropic compliance), with no
// volume change for von Mises (model 11, k = 10; nu = 0.3).
TEST(LargeDisplacementLaws, Model2PlasticStrainIsTheStrainTheReturnRemoves) {
    const double e = 1000.0, nu = 0.3;
    Point pt(11, e, nu, 10.0);
    for (const Tensor &de : {diag(0.05, 0.0, 0.0), diag(0.03, -0.01, 0.02)}) {
        Tensor s, ep, m = diag(1, 1, 1), sp, strain = de;
        strain(1, 2) = strain(2, 1) = 0.01 * de(1, 1);
        double f = 0.0, a = 0.0;
        int32_t flag = 0;
        gpla.word(5) = 0;
        gpla.word(6) = 0;
        model2(pt.vprop.view(), s, ep, m, strain, sp, pt.kprop.view(), f, a, flag, 1.0, 1.0);
        ASSERT_EQ(gpla.word(5), 0);
        ASSERT_EQ(flag, 1);
        const double tr = s(1, 1) + s(2, 2) + s(3, 3);
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j) {
                const double elastic = ((1.0 + nu) * s(i, j) - (i == j ? nu * tr : 0.0)) / e;
                EXPECT_NEAR(ep(i, j), strain(i, j) - elastic, 1e-12) << i << j;
            }
        EXPECT_NEAR(ep(1, 1) + ep(2, 2) + ep(3, 3), 0.0, 1e-12);
        EXPECT_GT(ep(1, 1), 0.0);
    }
}

// Model 21 with phi = psi = 0 (Tresca in the plane, cohesion B + A kappa / 2;
// E = 1000, nu = 0, A = 1000, B = 5) stretched to s11 = 20 in one step: the
// return along DG = diag(1, -1, 0) ends on the hardened surface, kappa =
// F / (2E + A) = 1/300 and s11 - s22 = 2B + A kappa, not on the surface of
// the trial call.
TEST(LargeDisplacementLaws, Model2EndsOnTheHardenedSurface) {
    Point pt(21, 1000.0, 0.0);
    gpla.word(1) = 0;
    pt.vprop(5) = pt.vprop(6) = 0.0;
    pt.vprop(7) = 1000.0;
    pt.vprop(8) = 5.0;
    Tensor s, ep, m = diag(1, 1, 1), de, sp;
    de(1, 1) = 0.02;
    double f = 0.0, a = 0.0;
    int32_t flag = 0;
    gpla.word(5) = 0;
    gpla.word(6) = 0;
    model2(pt.vprop.view(), s, ep, m, de, sp, pt.kprop.view(), f, a, flag, 1.0, 1.0);
    EXPECT_EQ(gpla.word(5), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_NEAR(a, 1.0 / 300.0, 1e-5);
    EXPECT_NEAR(s(1, 1), 20.0 - 10.0 / 3.0, 0.02);
    EXPECT_NEAR(s(2, 2), 10.0 / 3.0, 0.02);
    EXPECT_NEAR(s(1, 1) - s(2, 2), 10.0 + 1000.0 * a, 0.02);
}

TEST(LargeDisplacementLaws, PlacorBringsAVonMisesPointToTheSurface) {
    Point pt(11, 1000.0, 0.3, 10.0);
    const Tensor fn = diag(1, 1, 1), f = diag(1.05, 1, 1);
    Tensor s, zero, sr, epn, ep, df, dg;
    sigma2(pt.kprop.view(), pt.vprop.view(), f, s, epn, 2);
    double ft = 0.0, a = 0.0, dlam = 0.0, pb = 0.0;
    criter(s, zero, df, dg, pt.vprop.view(), ft, a, dlam, pb, pt.kprop.view(), 2, 1);
    ASSERT_GT(ft, 0.0);
    placor(pt.kprop.view(), pt.vprop.view(), fn, f, s, ft, sr, epn, ep, 0.0, a);
    EXPECT_EQ(gpla.word(5), 0);
    double fe = 0.0, a2 = 0.0;
    criter(s, zero, df, dg, pt.vprop.view(), fe, a2, dlam, pb, pt.kprop.view(), 2, 0);
    bool ok = true;
    EXPECT_LE(std::abs(relative_criterion(fe, s, ok)), 0.001);
    EXPECT_GT(ep(1, 1), 0.0);
    // The stress is the law's stress of the returned plastic strain.
    Tensor check;
    sigma2(pt.kprop.view(), pt.vprop.view(), f, check, ep, 2);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(s(k), check(k), 1e-9 * std::abs(s(1, 1)));
}

// The same points with no pass allowed to the secant loop of placor and to
// the correction loop of model2: the bound is reached and the point fails.
TEST(LargeDisplacementLaws, ForcedPassBoundIsAPlasticFailure) {
    Point pt(11, 1000.0, 0.3, 10.0);
    large_displacement_passes = 0;
    const Tensor fn = diag(1, 1, 1), f = diag(1.05, 1, 1);
    Tensor s, zero, sr, epn, ep, df, dg;
    sigma2(pt.kprop.view(), pt.vprop.view(), f, s, epn, 2);
    double ft = 0.0, a = 0.0, dlam = 0.0, pb = 0.0;
    criter(s, zero, df, dg, pt.vprop.view(), ft, a, dlam, pb, pt.kprop.view(), 2, 1);
    gpla.word(5) = 0;
    placor(pt.kprop.view(), pt.vprop.view(), fn, f, s, ft, sr, epn, ep, 0.0, a);
    EXPECT_EQ(gpla.word(5), 1);

    Tensor s2, ep2, m = diag(1, 1, 1), de, sp;
    de(1, 1) = 0.05;
    double f2 = 0.0, a2 = 0.0;
    int32_t flag = 0;
    gpla.word(5) = 0;
    gpla.word(6) = 0;
    model2(pt.vprop.view(), s2, ep2, m, de, sp, pt.kprop.view(), f2, a2, flag, 1.0, 1.0);
    EXPECT_EQ(gpla.word(5), 1);
    large_displacement_passes = 100;
}

TEST(LargeDisplacementLaws, RelativeCriterionAtZeroStress) {
    bool ok = true;
    const Tensor zero;
    EXPECT_EQ(relative_criterion(-1.0, zero, ok), 0.0);
    EXPECT_TRUE(ok);
    relative_criterion(1.0, zero, ok);
    EXPECT_FALSE(ok);
    relative_criterion(std::nan(""), diag(1, 2, 3), ok);
    EXPECT_FALSE(ok);
}

} // namespace
} // namespace voran
