// Constitutive pass and residual of family 47 on one unit-square Q4 (ABQ4)
// with its centre point taken npi times (weight 4 / npi, N = 1/4, area 1),
// by hand: uniform strains give uniform stresses whose nodal forces are
// sig . grad N_a with grad N_1 = (-1/2, -1/2) at the centre.
#include "families/porous/family47.hpp"

#include "laws/porous/multiphase.hpp"
#include "records/families.hpp"
#include "records/model.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace voran {
namespace {

constexpr double kT0 = 293.0;

// Model 77, E = 2.6, nu = 0.3 (2G = 2, lambda = 1.5), Sl1 = 1.
FArray<double> model77() {
    const std::vector<double> v = {2000, 2.6, 0.3, 1000, 1e5, 5e-10, 1.2, 1e5, 0.3, 2e-18, 1e-18, 5e-19,
                                   1e-3, 1.8e-5, kT0, 2e6, 4180, 1000, 2.0, 1.5, 0.0, 2e-4, 1.0};
    FArray<double> a(40);
    for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<int64_t>(i + 1)) = v[i];
    return a;
}

FArray<int32_t> kprop(int32_t imod, int32_t nph, int32_t inat = 1) {
    FArray<int32_t> k(3);
    k(1) = imod;
    k(2) = inat;
    k(3) = nph;
    return k;
}

// Nodal vector of a uniform strain exx (u_x = exx x), pressures and T.
FArray<double> nodal(double exx, double p1, double p2, double t) {
    const double cx[] = {0, 1, 1, 0};
    FArray<double> v(20);
    for (int32_t j = 1; j <= 4; ++j) {
        v((j - 1) * 5 + 1) = exx * cx[j - 1];
        v((j - 1) * 5 + 3) = p1;
        v((j - 1) * 5 + 4) = p2;
        v((j - 1) * 5 + 5) = t;
    }
    return v;
}

struct Element {
    int32_t npi;
    FArray<double> x = FArray<double>(8), ib;
    FArray<double> a, b;
    explicit Element(int32_t n) : npi(n), ib(n + 12 * n), a(20 * n), b(80 * n) {
        const double cx[] = {0, 1, 1, 0}, cy[] = {0, 0, 1, 1};
        const double dxi[] = {-0.25, 0.25, 0.25, -0.25}, deta[] = {-0.25, -0.25, 0.25, 0.25};
        for (int32_t j = 1; j <= 4; ++j) {
            x(2 * j - 1) = cx[j - 1];
            x(2 * j) = cy[j - 1];
        }
        for (int32_t g = 1; g <= n; ++g) {
            ib(g) = 4.0 / n;
            for (int32_t j = 1; j <= 4; ++j) {
                ib(n + (g - 1) * 4 + j) = 0.25;
                ib(n + 4 * n + (g - 1) * 8 + 2 * j - 1) = dxi[j - 1];
                ib(n + 4 * n + (g - 1) * 8 + 2 * j) = deta[j - 1];
            }
        }
        // 20 values a point (>= 3 NPH + 6), npi points an element block.
        cont.ncomp = 20;
        cont.nsig = 20 * n;
        pint.npg_max = n;
    }
    FView<double> shapes() { return ib.at(npi + 1); }
    FView<double> derivatives() { return ib.at(npi + 4 * npi + 1); }
    double &blk(int32_t k, int32_t g, int32_t c) { return b(static_cast<int64_t>(k - 1) * cont.nsig + (g - 1) * 20 + c); }
    double &cur(int32_t g, int32_t c) { return a(static_cast<int64_t>(g - 1) * 20 + c); }
};

void fill(Element &e) {
    for (int32_t g = 1; g <= e.npi; ++g)
        for (int32_t c = 1; c <= 10; ++c) {
            e.cur(g, c) = 100 * g + c;
            for (int32_t k = 1; k <= 4; ++k) e.blk(k, g, c) = 1000 * k + 100 * g + c;
        }
}

TEST(Family47Pass, Mode4TakesTheCurrentStateAsReference) {
    for (int32_t imod : {1, 77}) {
        Element e(2);
        fill(e);
        FArray<double> v = model77();
        FArray<int32_t> k = kprop(imod, 2);
        FArray<double> u = nodal(0.001, 1e5, 1.2e5, 300.0);
        const FArray<double> a0 = e.a;
        ctmpns(e.x.view(), e.a.view(), e.b.view(), u.view(), u.view(), e.shapes(), e.derivatives(), v.view(), k.view(),
               2, 4, 4, 2);
        for (int32_t g = 1; g <= 2; ++g) {
            // Stress, contents, entropy; then the two carried values.
            for (int32_t c = 1; c <= 7; ++c) {
                EXPECT_EQ(e.cur(g, c), a0(static_cast<int64_t>(g - 1) * 20 + c)) << imod;
                EXPECT_EQ(e.blk(1, g, c), e.cur(g, c)) << imod;
                EXPECT_EQ(e.blk(3, g, c), e.cur(g, c)) << imod;
            }
            for (int32_t c = 1; c <= 9; ++c) {
                EXPECT_EQ(e.blk(2, g, c), 4000 + 100 * g + c) << imod;
                EXPECT_EQ(e.blk(4, g, c), 4000 + 100 * g + c) << imod;
            }
            EXPECT_EQ(e.blk(1, g, 8), 3000 + 100 * g + 8);
            EXPECT_EQ(e.blk(3, g, 9), 3000 + 100 * g + 9);
        }
    }
}

TEST(Family47Pass, LinearModelKeepsItsCurrentState) {
    Element e(1);
    fill(e);
    FArray<double> v = model77();
    FArray<int32_t> k = kprop(1, 2);
    FArray<double> u = nodal(0.001, 1e5, 1.2e5, 300.0);
    ctmpns(e.x.view(), e.a.view(), e.b.view(), u.view(), u.view(), e.shapes(), e.derivatives(), v.view(), k.view(), 2,
           1, 4, 1);
    for (int32_t c = 1; c <= 7; ++c) {
        EXPECT_EQ(e.cur(1, c), 100 + c);
        EXPECT_EQ(e.blk(1, 1, c), 100 + c);
        EXPECT_EQ(e.blk(3, 1, c), 100 + c);
    }
}

TEST(Family47Pass, NonLinearModelFollowsTheElasticUpdateAtEveryPoint) {
    Element e(2);
    fill(e);
    FArray<double> v = model77();
    v(23) = 0.95;
    FArray<int32_t> k = kprop(77, 2);
    FArray<double> u = nodal(0.001, 1e5, 1.2e5, 300.0), w = nodal(0.0004, 1000.0, 2000.0, 5.0);
    const Element before = e;
    ctmpns(e.x.view(), e.a.view(), e.b.view(), w.view(), u.view(), e.shapes(), e.derivatives(), v.view(), k.view(), 2,
           0, 4, 2);
    for (int32_t g = 1; g <= 2; ++g) {
        Tensor sig0, sig, eps0, eps;
        sig0(1, 1) = 1000 + 100 * g + 1;
        sig0(2, 2) = 1000 + 100 * g + 2;
        sig0(1, 2) = sig0(2, 1) = 1000 + 100 * g + 3;
        sig0(3, 3) = 1000 + 100 * g + 4;
        eps0(1, 1) = 0.0006;
        eps(1, 1) = 0.001;
        FArray<double> p0(2), p(2), m0(2), m(2);
        p0(1) = 99000;
        p0(2) = 118000;
        p(1) = 1e5;
        p(2) = 1.2e5;
        m0(1) = 1000 + 100 * g + 5;
        m0(2) = 1000 + 100 * g + 6;
        double s = 0.0;
        mpens1(sig0, p0.view(), 295.0, sig, p.view(), 300.0, eps0, m0.view(), 1000 + 100 * g + 7, eps, m.view(), s,
               v.view(), k.view(), 2, 2, 0);
        EXPECT_NEAR(e.cur(g, 1), sig(1, 1), 1e-9 * std::abs(sig(1, 1))) << g;
        EXPECT_NEAR(e.cur(g, 3), sig(1, 2), 1e-9) << g;
        EXPECT_NEAR(e.cur(g, 4), sig(3, 3), 1e-9 * std::abs(sig(3, 3))) << g;
        EXPECT_NEAR(e.cur(g, 5), m(1), 1e-9 * std::abs(m(1))) << g;
        EXPECT_NEAR(e.cur(g, 6), m(2), 1e-9 * std::abs(m(2))) << g;
        EXPECT_NEAR(e.cur(g, 7), s, 1e-9 * std::abs(s)) << g;
        EXPECT_EQ(e.blk(3, g, 1), e.cur(g, 1));
        // Update only: the reference stays.
        EXPECT_EQ(e.blk(1, g, 1), before.b(static_cast<int64_t>(g - 1) * 20 + 1));
    }
}

// Model 77 in plane stress from initial stresses (-100, -100), strained by
// eps_xx = 0.001 at unchanged pressures and temperature: the update keeps
// in the zz word of its strain records (the latest, block 4, and at the
// end of the step the start, block 2) the strain across the plate since
// the initial state, eps_zz = -lambda/(lambda + 2G) eps_xx = -nu/(1 - nu)
// eps_xx, which the initial stresses do not enter, and it holds sigma_zz
// at 0; a second step adds its own change to it.
TEST(Family47Pass, PlaneStressUpdateKeepsTheStrainAcrossThePlate) {
    Element e(1);
    FArray<double> v = model77();
    FArray<int32_t> k = kprop(77, 2, 3);
    for (int32_t block : {1, 3}) {
        e.blk(block, 1, 1) = e.blk(block, 1, 2) = -100.0;
        e.cur(1, 1) = e.cur(1, 2) = -100.0;
    }
    FArray<double> u = nodal(0.001, 1e5, 1.2e5, 300.0), w = nodal(0.001, 0.0, 0.0, 0.0);
    ctmpns(e.x.view(), e.a.view(), e.b.view(), w.view(), u.view(), e.shapes(), e.derivatives(), v.view(), k.view(), 2,
           1, 4, 1);
    const double ezz = -0.3 / 0.7 * 0.001;
    EXPECT_NEAR(e.blk(4, 1, 4), ezz, 1e-15);
    EXPECT_NEAR(e.blk(2, 1, 4), ezz, 1e-15);
    EXPECT_NEAR(e.cur(1, 1), -100.0 + 2.6 / 0.91 * 0.001, 1e-12); // E/(1 - nu^2) eps_xx, eps_yy = 0
    EXPECT_NEAR(e.cur(1, 4), 0.0, 1e-12);
    FArray<double> u2 = nodal(0.002, 1e5, 1.2e5, 300.0);
    ctmpns(e.x.view(), e.a.view(), e.b.view(), w.view(), u2.view(), e.shapes(), e.derivatives(), v.view(), k.view(),
           2, 1, 4, 1);
    EXPECT_NEAR(e.blk(4, 1, 4), 2.0 * ezz, 1e-15);
}

class Family47Residual : public ::testing::Test {
  protected:
    void TearDown() override { meth.code = 0; }
    // Model 77 from a zero reference and zero current state, strain 0.001
    // along x from W = U (zero start values), zero pressures and T.
    std::vector<double> residual(int32_t code, int32_t inat, double thick = 1.0, int32_t nrep = 0) {
        meth.code = code;
        Element e(1);
        FArray<double> v = model77();
        FArray<int32_t> k = kprop(77, 2, inat);
        FArray<double> u = nodal(0.001, 0.0, 0.0, 0.0), f(20), angles(1);
        FArray<int32_t> positions(1);
        positions(1) = 2;
        angles(1) = 30.0;
        rsmpns(k.view(), v.view(), thick, e.x.view(), e.ib.view(), e.a.view(), e.b.view(), f.view(), u.view(),
               u.view(), 2, 4, 20, 1, nrep, positions.view(), angles.view());
        std::vector<double> r;
        for (int32_t i = 1; i <= 20; ++i) r.push_back(f(i));
        return r;
    }
};

// dsig = (0.0035, 0.0015, 0, 0.0015), dm = (b1 eps_v, 0) = (0.001, 0) at
// S = 1, ds = 0: node 1 gets sig . (-1/2, -1/2) and N dm = 0.001 / 4.  The
// residual is +int B^T and -int N of the change, which is before - after
// with meth 0 and 1, after - reference with meth 2.
TEST_F(Family47Residual, ChangeOverThePassAndSinceTheReference) {
    for (int32_t code : {0, 1}) {
        const std::vector<double> f = residual(code, 1);
        EXPECT_NEAR(f[0], 0.00175, 1e-15) << code;
        EXPECT_NEAR(f[1], 0.00075, 1e-15) << code;
        EXPECT_NEAR(f[2], 0.00025, 1e-15) << code;
        EXPECT_NEAR(f[3], 0.0, 1e-15) << code;
        EXPECT_NEAR(f[4], 0.0, 1e-15) << code;
        EXPECT_NEAR(f[5], -0.00175, 1e-15) << code; // node 2: grad N = (1/2, -1/2)
    }
    const std::vector<double> f = residual(2, 1);
    EXPECT_NEAR(f[0], -0.00175, 1e-15);
    EXPECT_NEAR(f[1], -0.00075, 1e-15);
    EXPECT_NEAR(f[2], -0.00025, 1e-15);
    for (double x : residual(7, 1)) EXPECT_EQ(x, 0.0);
}

TEST_F(Family47Residual, NoChangeSinceTheReferenceGivesZero) {
    meth.code = 2;
    Element e(1);
    fill(e);
    for (int32_t c = 1; c <= 10; ++c) e.blk(1, 1, c) = e.cur(1, c);
    FArray<double> v = model77();
    FArray<int32_t> k = kprop(1, 2);
    FArray<double> u = nodal(0.001, 1e5, 1e5, 300.0), f(20), angles(1);
    FArray<int32_t> positions(1);
    rsmpns(k.view(), v.view(), 1.0, e.x.view(), e.ib.view(), e.a.view(), e.b.view(), f.view(), u.view(), u.view(), 2,
           4, 20, 1, 0, positions.view(), angles.view());
    for (int32_t i = 1; i <= 20; ++i) EXPECT_EQ(f(i), 0.0) << i;
}

TEST_F(Family47Residual, ThicknessAxisymmetryAndFrames) {
    for (double x : residual(0, 3, 0.0)) EXPECT_EQ(x, 0.0);
    // Plane stress: eps_zz keeps sigma_zz at 0, so sigma_xx = (3.5 - 1.5^2 /
    // 3.5) 0.001 (lambda + 2 mu = 3.5, lambda = 1.5), times the thickness.
    const std::vector<double> plane = residual(0, 3, 2.0);
    EXPECT_NEAR(plane[0], 2.0 * 0.5 * (3.5 - 1.5 * 1.5 / 3.5) * 0.001, 1e-15);
    // Axisymmetric: hoop strain u_r / r = 0.001 too, eps_v = 0.002; the
    // phase row is 2 pi r N dm with r = 1/2.
    const std::vector<double> axi = residual(0, 2);
    EXPECT_NEAR(axi[2], 0.25 * 0.002 * M_PI, 1e-15);
    // A frame at node 2 turns its two displacement rows only.
    const std::vector<double> plain = residual(0, 1), framed = residual(0, 1, 1.0, 1);
    for (int32_t i = 0; i < 20; ++i) {
        if (i != 5 && i != 6) {
            EXPECT_EQ(framed[i], plain[i]) << i;
        }
    }
    EXPECT_NEAR(std::hypot(framed[5], framed[6]), std::hypot(plain[5], plain[6]), 1e-15);
    EXPECT_GT(std::abs(framed[5] - plain[5]), 1e-5);
}

TEST(Family47Coefficients, CompressibilityOfThePhases) {
    FArray<double> v = model77();
    FArray<int32_t> k = kprop(77, 2);
    Element e(2);
    FArray<double> u = nodal(0.0, 1e5, 0.0, 300.0), out(2);
    int32_t stride = -1;
    cacm47(out.view(), v.view(), e.shapes(), u.view(), k.view(), stride, 1, 4, 2);
    EXPECT_EQ(stride, 0);
    EXPECT_EQ(out(1), 5e-10);
    cacm47(out.view(), v.view(), e.shapes(), u.view(), k.view(), stride, 2, 4, 2);
    EXPECT_EQ(stride, 1);
    EXPECT_EQ(out(1), 0.0);
    FArray<double> u2 = nodal(0.0, 1e5, 2e5, 300.0);
    cacm47(out.view(), v.view(), e.shapes(), u2.view(), k.view(), stride, 2, 4, 2);
    EXPECT_NEAR(out(2), 1.0 / 2e5, 1e-20);
    cacd47(out.view(), v.view(), e.shapes(), u2.view(), k.view(), stride, 2, 4, 2);
    EXPECT_NEAR(out(1), 1.0 / 300.0, 1e-17);
    // Heat capacity: Cpg rho_g / T with rho_g = 1.2 x 2 x 293/300.
    cacc47(out.view(), v.view(), e.shapes(), u2.view(), k.view(), stride, 2, 4, 2);
    EXPECT_NEAR(out(1), 1000.0 * 2.4 * kT0 / 300.0 / 300.0, 1e-12);
    FArray<int32_t> k1 = kprop(1, 2);
    cacd47(out.view(), v.view(), e.shapes(), u2.view(), k1.view(), stride, 2, 4, 2);
    EXPECT_EQ(stride, 0);
    EXPECT_EQ(out(1), 0.0);
}

TEST(Family47Coefficients, ConvectionVectorLeavesTheDisplacementRows) {
    Element e(1);
    FArray<int32_t> k = kprop(77, 2);
    FArray<double> f(20), g(2), q(4), h(4);
    g(1) = 2.0;
    g(2) = 3.0;
    q(1) = 1.0;  // phase 1
    q(3) = 10.0; // phase 2, x
    h(2) = 1.0;  // phase 1, y
    h(4) = 2.0;  // phase 2, y
    cvmpns(k.view(), e.x.view(), e.ib.view(), f.view(), g.view(), q.view(), h.view(), 2, 4, 1);
    for (int32_t j = 1; j <= 4; ++j) {
        EXPECT_EQ(f((j - 1) * 5 + 1), 0.0);
        EXPECT_EQ(f((j - 1) * 5 + 2), 0.0);
        EXPECT_NEAR(f((j - 1) * 5 + 3), 2.0 / 4.0, 1e-15);
        EXPECT_NEAR(f((j - 1) * 5 + 4), 20.0 / 4.0, 1e-15);
        EXPECT_NEAR(f((j - 1) * 5 + 5), 9.0 / 4.0, 1e-15);
    }
}

} // namespace
} // namespace voran
