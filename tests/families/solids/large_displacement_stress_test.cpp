// The GDEF stress pass of one 4-node quadrilateral (the unit square, 2 x 2
// Gauss points) under the homogeneous stretch u = 0.2 x, E = 1000, nu = 0,
// against the closed forms of the three formulations: small strains
// sigma = E e = 200, total Lagrangian sigma = E lambda (lambda^2 - 1) / 2 =
// 264, large strains from zero 4 f (f - 1) E / (f + 1)^2 = 198.34711.
#include "families/solids/large_displacement.hpp"

#include "records/model.hpp"
#include "records/modules.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace voran {
namespace {

struct Quad {
    static constexpr int32_t n = 4, npg = 4, ndim = 2, ndof = 8;
    FArray<int32_t> kprop = FArray<int32_t>(10);
    FArray<double> vprop = FArray<double>(10), x = FArray<double>(8), u = FArray<double>(8);
    FArray<double> vn = FArray<double>(16), vdn = FArray<double>(32);
    FArray<double> sig = FArray<double>(16), vlong = FArray<double>(2 * 16 + 2 * 4);
    int32_t mask = -1;

    Quad(int32_t imod, double nu, double k) {
        kprop(1) = imod;
        kprop(2) = 1;
        vprop(2) = 1000.0;
        vprop(3) = nu;
        vprop(4) = k;
        codl.ndim = 2;
        cont.nsig = 16;
        pint.npg_max = 4;
        gpla.word(1) = 1;
        gpla.word(5) = 0;
        const double xn[4] = {0, 1, 1, 0}, yn[4] = {0, 0, 1, 1}, xi[4] = {-1, 1, 1, -1}, et[4] = {-1, -1, 1, 1};
        const double g = 1.0 / std::sqrt(3.0);
        const double gx[4] = {-g, g, g, -g}, gy[4] = {-g, -g, g, g};
        for (int32_t k = 1; k <= 4; ++k) {
            x(2 * k - 1) = xn[k - 1];
            x(2 * k) = yn[k - 1];
        }
        for (int32_t p = 1; p <= 4; ++p)
            for (int32_t k = 1; k <= 4; ++k) {
                const double a = xi[k - 1], b = et[k - 1];
                vn(4 * (p - 1) + k) = 0.25 * (1 + a * gx[p - 1]) * (1 + b * gy[p - 1]);
                vdn(8 * (p - 1) + 2 * k - 1) = 0.25 * a * (1 + b * gy[p - 1]);
                vdn(8 * (p - 1) + 2 * k) = 0.25 * b * (1 + a * gx[p - 1]);
            }
    }
    void stretch(double ex) {
        for (int32_t k = 1; k <= 4; ++k) u(2 * k - 1) = ex * x(2 * k - 1);
    }
    void pass(int32_t icod, int32_t ie = 1) {
        contgd(x.view(), sig.view(), vlong.view(), kprop.view(), u.view(), vn.view(), vdn.view(), vprop.view(), 2,
               mask, ie, n, npg, ndof, icod);
    }
};

double rel(double a, double b) { return std::abs(a - b) / std::abs(b); }

TEST(LargeDisplacementStress, HomogeneousStretchUnderTheThreeFormulations) {
    struct Case {
        int32_t icod, imod;
        double sxx;
    };
    for (const Case cs : {Case{77, 1, 200.0}, Case{78, 11, 264.0}, Case{80, 11, 198.34710743801651}}) {
        Quad q(cs.imod, 0.0, 1e9);
        bk2.table1 = FArray<double>(540);
        bk2.table2 = FArray<double>(540);
        bk2.table3 = FArray<double>(540);
        bk2.table4 = FArray<double>(540);
        for (int32_t p = 0; p < 4; ++p) bk2.table2(p * 10 + 1) = bk2.table2(p * 10 + 5) = bk2.table2(p * 10 + 9) = 1;
        q.stretch(0.2);
        q.pass(cs.icod);
        EXPECT_EQ(gpla.word(5), 0);
        for (int32_t p = 1; p <= 4; ++p) {
            EXPECT_LT(rel(q.sig(4 * (p - 1) + 1), cs.sxx), 1e-10) << cs.icod << " point " << p;
            EXPECT_NEAR(q.sig(4 * (p - 1) + 2), 0.0, 1e-9);
            EXPECT_NEAR(q.sig(4 * (p - 1) + 3), 0.0, 1e-9);
            EXPECT_NEAR(q.sig(4 * (p - 1) + 4), 0.0, 1e-9);
        }
        EXPECT_EQ(q.mask, 0);
        if (cs.icod == 78) {
            EXPECT_NEAR(bk2.table1(1), 1.2, 1e-14); // F of point 1 by columns
            EXPECT_NEAR(bk2.table1(5), 1.0, 1e-14);
        }
    }
}

TEST(LargeDisplacementStress, AxisymmetricHoopStretchAndUnknownCode) {
    Quad q(1, 0.0, 0.0);
    q.kprop(2) = 2;
    for (int32_t k = 1; k <= 4; ++k) q.x(2 * k - 1) += 1.0; // r from 1 to 2
    q.stretch(0.1);                                          // u_r = 0.1 r: e_rr = e_hh = 0.1
    Tensor f;
    calgra(q.x.view(), q.u.view(), q.kprop.view(), q.vn.view(), q.vdn.view(), f, 2, 0, 0, 4, 80);
    EXPECT_NEAR(f(1, 1), 1.1, 1e-14);
    EXPECT_NEAR(f(3, 3), 1.1, 1e-14);
    calgra(q.x.view(), q.u.view(), q.kprop.view(), q.vn.view(), q.vdn.view(), f, 2, 0, 0, 4, 77);
    EXPECT_NEAR(f(3, 3), 0.1, 1e-14);
    q.sig(1) = 7.0;
    q.pass(81);
    EXPECT_EQ(q.sig(1), 7.0);
}

TEST(LargeDisplacementStress, SmallStrainPointPastYieldIsReturnedAndMarked) {
    Quad q(11, 0.3, 10.0);
    q.stretch(0.2);
    q.pass(77, 3);
    EXPECT_EQ(gpla.word(5), 0);
    EXPECT_EQ(q.mask, 15);
    EXPECT_EQ(gpla.word(3 + 6), 15);
    Tensor s;
    rvcone(0, q.sig.view(), s, 2, 1);
    bool ok = true;
    EXPECT_LE(relative_criterion(q.vlong(2 * 16 + 1), s, ok), 0.001);
    // sqrt(J2) on the surface sqrt(2) k (the GDEF scaling of the criterion).
    double qq = 0.0, p = 0.0, i2 = 0.0, i3 = 0.0;
    invari(qq, p, i2, i3, s);
    EXPECT_NEAR(qq, std::sqrt(2.0) * 10.0, 0.002 * 14.2);
}

// With no pass allowed, the returns of a point past yield reach their
// bound at once: a plastic failure, the element's mask not stored.
TEST(LargeDisplacementStress, ForcedPassBoundOfTheSmallStrainReturn) {
    Quad q(11, 0.3, 10.0);
    q.stretch(0.2);
    gpla.word(3 + 6) = 99;
    large_displacement_passes = 0;
    q.pass(77, 3);
    large_displacement_passes = 100;
    EXPECT_EQ(gpla.word(5), 1);
    EXPECT_EQ(gpla.word(3 + 6), 99);
}

// A value that is not finite is a plastic failure: the pass stops at the
// point, which keeps its stress, and the element's mask is not stored.
TEST(LargeDisplacementStress, NonFiniteStressIsAPlasticFailure) {
    for (int32_t icod : {77, 80}) {
        Quad q(11, 0.3, 10.0);
        q.stretch(0.01);
        q.u(1) = std::nan("");
        for (int32_t k = 1; k <= 16; ++k) q.sig(k) = 1.0;
        gpla.word(1 + 6) = 99;
        q.pass(icod);
        EXPECT_EQ(gpla.word(5), 1) << icod;
        EXPECT_EQ(q.sig(1), 1.0) << icod;
        EXPECT_EQ(gpla.word(1 + 6), 99) << icod;
    }
}

TEST(LargeDisplacementStress, TotalLagrangianPointPastYieldIsReturnedAndMarked) {
    Quad q(11, 0.3, 10.0);
    for (auto *t : {&bk2.table1, &bk2.table2, &bk2.table3, &bk2.table4}) *t = FArray<double>(540);
    for (int32_t p = 0; p < 4; ++p) bk2.table2(p * 10 + 1) = bk2.table2(p * 10 + 5) = bk2.table2(p * 10 + 9) = 1;
    q.stretch(0.05);
    q.pass(78);
    EXPECT_EQ(gpla.word(5), 0);
    EXPECT_EQ(q.mask, 15);
    EXPECT_GT(bk2.table4(1), 0.0); // plastic strain xx of point 1
}

// Von Mises with linear hardening (model 12: K0 = 10, H = 2000, E = 1000,
// nu = 0.3) stretched past yield in one step, under the small-strain and the
// large-strain passes: the hardening moves once, with the plastic flow of
// the exact return from the trial stress T (DLAM = 2 (sqrt J2(T) - K0) / (1
// + 2 H / (3 S)), K = K0 + H DLAM / (3 S), S = E / (1 + nu)), and the stress
// ends on that surface; a step back from there is elastic and leaves K.
TEST(LargeDisplacementStress, LinearHardeningMovesOnceWithThePlasticFlow) {
    const double k0 = 10.0, h = 2000.0, ss = 1000.0 / 1.3;
    for (int32_t icod : {77, 80}) {
        const auto point = [&](double k) {
            Quad q(12, 0.3, k);
            gpla.word(1) = 0;
            q.vprop(5) = h;
            for (int32_t p = 1; p <= 4; ++p) q.vlong(2 * 16 + 4 + p) = k;
            q.stretch(0.05);
            return q;
        };
        // The trial stress: the same pass with a strength it does not reach.
        Quad trial = point(1e9);
        trial.pass(icod);
        Tensor t;
        rvcone(0, trial.sig.view(), t, 2, 1);
        double qt = 0.0, p = 0.0, i2 = 0.0, i3 = 0.0;
        invari(qt, p, i2, i3, t);
        const double dlam = 2 * (qt - k0) / (1 + 2 * h / (3 * ss)), k = k0 + h * dlam / (3 * ss);
        ASSERT_GT(qt, 2 * k0);

        Quad q = point(k0);
        q.pass(icod);
        ASSERT_EQ(gpla.word(5), 0) << icod;
        for (int32_t pt = 1; pt <= 4; ++pt) {
            EXPECT_NEAR(q.vlong(2 * 16 + 4 + pt), k, 1e-9 * k) << icod << " point " << pt;
            Tensor s;
            rvcone(4 * (pt - 1), q.sig.view(), s, 2, 1);
            double qs = 0.0;
            invari(qs, p, i2, i3, s);
            EXPECT_NEAR(qs, k, 1e-3 * k) << icod << " point " << pt;
        }
        // A small step back from the returned state.
        q.stretch(-0.001);
        q.pass(icod);
        ASSERT_EQ(gpla.word(5), 0) << icod;
        EXPECT_EQ(q.mask, 0) << icod;
        for (int32_t pt = 1; pt <= 4; ++pt) EXPECT_NEAR(q.vlong(2 * 16 + 4 + pt), k, 1e-9 * k) << icod;
    }
}

// The first increment of the total Lagrangian pass, where table 2 of
// record bk2 holds no converged gradient yet, starts from the undeformed
// configuration: the point past yield gives what it gives from F = I.
TEST(LargeDisplacementStress, TotalLagrangianFirstIncrementStartsUndeformed) {
    Tensor from_identity[4];
    for (bool identity : {true, false}) {
        Quad q(11, 0.3, 10.0);
        gpla.word(1) = 0;
        for (auto *t : {&bk2.table1, &bk2.table2, &bk2.table3, &bk2.table4}) *t = FArray<double>(540);
        if (identity)
            for (int32_t p = 0; p < 4; ++p) bk2.table2(p * 10 + 1) = bk2.table2(p * 10 + 5) = bk2.table2(p * 10 + 9) = 1;
        q.stretch(0.05);
        q.pass(78);
        ASSERT_EQ(gpla.word(5), 0) << identity;
        EXPECT_EQ(q.mask, 15);
        for (int32_t p = 1; p <= 4; ++p) {
            Tensor s;
            rvcone(4 * (p - 1), q.sig.view(), s, 2, 1);
            if (identity)
                from_identity[p - 1] = s;
            else
                for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(s(k), from_identity[p - 1](k), 1e-9 * 10.0) << p;
        }
    }
}

} // namespace
} // namespace voran
