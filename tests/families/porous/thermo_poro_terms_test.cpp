// Material terms of the family-45 element matrices: constants from the
// group's layout, point-by-point sets from the material functions, the
// conversion of a fourth-order tensor to the element matrices.
#include "families/porous/thermo_poro.hpp"

#include "fe/elasticity.hpp"
#include "fe/shapes/shapes.hpp"
#include "laws/porous/porous_media.hpp"
#include "records/families.hpp"
#include "records/model.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>

namespace voran {
namespace {

// A four-node element of family 45 with a 2 x 2 rule, its nodal vector and
// point state.
struct Element {
    FArray<double> x = FArray<double>(8), n = FArray<double>(16), dn = FArray<double>(32);
    FArray<double> u = FArray<double>(32), state = FArray<double>(128);
    FArray<double> vprop = FArray<double>(40);
    FArray<int32_t> kprop = FArray<int32_t>(3), kn = FArray<int32_t>(8);
    FArray<double> r = FArray<double>(400), d2 = FArray<double>(400);
    int32_t flag = -1;

    Element(int32_t imod, int32_t inat = 1, int32_t imnl = 0) {
        cont.ncomp = 8;
        cont.nsig = 32;
        codl.ndim = 2;
        const double xs[8] = {1.0, 0.0, 3.0, 0.2, 2.8, 2.0, 1.2, 1.7};
        for (int32_t i = 1; i <= 8; ++i) x(i) = xs[i - 1];
        const double g = 1.0 / std::sqrt(3.0);
        int32_t p = 0;
        for (int32_t b = 0; b < 2; ++b)
            for (int32_t a = 0; a < 2; ++a, ++p)
                inter1(a ? g : -g, b ? g : -g, kn.view(), n.at(p * 4 + 1), dn.at(p * 8 + 1), "OBQ4    ");
        // p = 10 + x, T = 5 y at the nodes; u = 0.001 x.
        for (int32_t k = 1; k <= 4; ++k) {
            u(4 * (k - 1) + 1) = 0.001 * x(2 * k - 1);
            u(4 * (k - 1) + 3) = 10.0 + x(2 * k - 1);
            u(4 * (k - 1) + 4) = 5.0 * x(2 * k);
        }
        for (int32_t k = 1; k <= 40; ++k) vprop(k) = k;
        vprop(2) = 1000.0;
        vprop(3) = 0.25;
        kprop(1) = imod;
        kprop(2) = inat;
        kprop(3) = imnl;
    }
    double p_at(int32_t g) const {
        double s = 0;
        for (int32_t k = 1; k <= 4; ++k) s += n((g - 1) * 4 + k) * (10.0 + x(2 * k - 1));
        return s;
    }
    double theta_at(int32_t g) const {
        double s = 0;
        for (int32_t k = 1; k <= 4; ++k) s += n((g - 1) * 4 + k) * 5.0 * x(2 * k);
        return s;
    }
};

// Model 1: one set for the element from positions 6, 10, 11, 15, 16, the
// permeability (k7, k9, k9, k8) and the conductivity (k12, k14, k14, k13).
TEST(PorousTerms, ConstantsOfTheLinearModel) {
    Element e(1);
    auto check_scalar = [&](auto call, double want, const char *what) {
        e.flag = -1;
        call();
        EXPECT_EQ(e.flag, 0) << what;
        EXPECT_EQ(e.r(1), want) << what;
    };
    check_scalar([&] { calv45(e.r.view(), e.kn.view(), e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(), e.state.view(), e.kprop.view(), e.flag, 4, 4); }, 11, "heat");
    check_scalar([&] { calp45(e.r.view(), e.kn.view(), e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(), e.state.view(), e.kprop.view(), e.flag, 4, 4); }, 16, "3am");
    check_scalar([&] { caln45(e.r.view(), e.kn.view(), e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(), e.state.view(), e.kprop.view(), e.flag, 4, 4); }, 6, "1/M");
    auto check_vector = [&](auto call, std::array<double, 4> want, const char *what) {
        e.flag = -1;
        call();
        EXPECT_EQ(e.flag, 0) << what;
        for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(e.r(i), want[static_cast<std::size_t>(i - 1)]) << what << " " << i;
    };
    check_vector([&] { cala45(e.r.view(), e.kn.view(), e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(), e.state.view(), e.kprop.view(), e.flag, 4, 4); }, {15, 15, 0, 15}, "a0");
    check_vector([&] { calb45(e.r.view(), e.kn.view(), e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(), e.state.view(), e.kprop.view(), e.flag, 4, 4); }, {10, 10, 0, 10}, "b");
    check_vector([&] { calk45(e.r.view(), e.kn.view(), e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(), e.state.view(), e.kprop.view(), e.flag, 4, 4); }, {7, 9, 9, 8}, "k");
    check_vector([&] { calt45(e.r.view(), e.kn.view(), e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(), e.kprop.view(), e.flag, 4, 4); }, {12, 14, 14, 13}, "kt");
}

// Model 1 under plane stress: sigma_zz = 0 condenses eps_zz out.  E 1000,
// nu 0.25: lambda = 2 mu/2 = 400, lambda + 2 mu = 1200, so the in-plane b
// and a0 are 2/3 of 10 and 15 (no zz term), 1/M gains 10^2/1200, C/T0
// 15^2/1200 and 3am loses 15 x 10/1200.  The same for the plastic models
// with constant elastic terms (11; 10 with the conductivity type 9), exact
// while their points are elastic.  Plane strain keeps the 3D values.
TEST(PorousTerms, PlaneStressCondensesTheOutOfPlaneStrain) {
    for (const auto &[imod, imnl] : {std::pair{1, 0}, std::pair{11, 0}, std::pair{10, 9}}) {
        Element e(imod, 3, imnl);
        const auto scalar = [&](auto call) {
            e.flag = -1;
            call();
            EXPECT_EQ(e.flag, 0);
            return e.r(1);
        };
        EXPECT_DOUBLE_EQ(scalar([&] { calv45(e.r.view(), e.kn.view(), e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(), e.state.view(), e.kprop.view(), e.flag, 4, 4); }), 11 + 225.0 / 1200);
        EXPECT_DOUBLE_EQ(scalar([&] { calp45(e.r.view(), e.kn.view(), e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(), e.state.view(), e.kprop.view(), e.flag, 4, 4); }), 16 - 150.0 / 1200);
        EXPECT_DOUBLE_EQ(scalar([&] { caln45(e.r.view(), e.kn.view(), e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(), e.state.view(), e.kprop.view(), e.flag, 4, 4); }), 6 + 100.0 / 1200);
        cala45(e.r.view(), e.kn.view(), e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(), e.state.view(), e.kprop.view(), e.flag, 4, 4);
        const double a[4] = {10, 10, 0, 0};
        for (int32_t i = 1; i <= 4; ++i) EXPECT_NEAR(e.r(i), a[i - 1], 1e-13) << "a0 " << imod << " " << i;
        calb45(e.r.view(), e.kn.view(), e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(), e.state.view(), e.kprop.view(), e.flag, 4, 4);
        const double b[4] = {20.0 / 3, 20.0 / 3, 0, 0};
        for (int32_t i = 1; i <= 4; ++i) EXPECT_NEAR(e.r(i), b[i - 1], 1e-13) << "b " << imod << " " << i;
        Element strain(imod, 1, imnl);
        calb45(strain.r.view(), strain.kn.view(), strain.vprop.view(), strain.x.view(), strain.n.view(), strain.dn.view(), strain.u.view(), strain.state.view(), strain.kprop.view(), strain.flag, 4, 4);
        EXPECT_EQ(strain.r(1), 10.0);
        EXPECT_EQ(strain.r(4), 10.0);
    }
}

// Model 2's Biot vector in the axes of orthotropy: at 90 degrees (a2, a1,
// 0, a1).
TEST(PorousTerms, OrthotropicBiotVectorRotated) {
    Element e(2);
    e.vprop(7) = 90.0;
    calb45(e.r.view(), e.kn.view(), e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(), e.state.view(), e.kprop.view(),
           e.flag, 4, 4);
    EXPECT_EQ(e.flag, 0);
    EXPECT_NEAR(e.r(1), 15.0, 1e-14);
    EXPECT_NEAR(e.r(2), 14.0, 1e-14);
    EXPECT_NEAR(e.r(3), 0.0, 1e-14);
    EXPECT_EQ(e.r(4), 14.0);
}

// Model 43: the heat c - Ap^2 V (h1 - Pco) with h1 of each point's state.
TEST(PorousTerms, ThermalCamClayHeatPointByPoint) {
    Element e(43);
    e.vprop(18) = 100.0; // Pco
    e.vprop(19) = 12.0;  // V
    e.vprop(20) = 0.01;  // Ap
    for (int32_t g = 1; g <= 4; ++g) e.state(64 + (g - 1) * 8 + 7) = 100.0 + 10.0 * g; // block 3, Dzeta1
    calv45(e.r.view(), e.kn.view(), e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(),
           e.state.view(), e.kprop.view(), e.flag, 4, 4);
    EXPECT_EQ(e.flag, 1);
    for (int32_t g = 1; g <= 4; ++g) EXPECT_NEAR(e.r(g), 11.0 - 1e-4 * 12.0 * 10.0 * g, 1e-13) << g;
}

// IMOD 20 with IMNL 9: the conductivity per point (stride 4), the
// permeability constant.  IMNL 9 reads T_ref and c_T after model 20's
// normal and beta (n + 3 and n + 4, n = 21).
TEST(PorousTerms, ConductivityPointByPoint) {
    Element e(20, 1, 9);
    e.vprop(24) = 0.0;
    e.vprop(25) = 0.01;
    calt45(e.r.view(), e.kn.view(), e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(), e.kprop.view(),
           e.flag, 4, 4);
    EXPECT_EQ(e.flag, 4);
    for (int32_t g = 1; g <= 4; ++g) {
        const double delta = e.theta_at(g) * 0.01;
        EXPECT_NEAR(e.r((g - 1) * 4 + 1), 12.0 + delta, 1e-12) << g;
        EXPECT_NEAR(e.r((g - 1) * 4 + 2), 14.0, 1e-12);
        EXPECT_NEAR(e.r((g - 1) * 4 + 3), 14.0, 1e-12);
        EXPECT_NEAR(e.r((g - 1) * 4 + 4), 13.0 + delta, 1e-12);
    }
    calk45(e.r.view(), e.kn.view(), e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(), e.state.view(),
           e.kprop.view(), e.flag, 4, 4);
    EXPECT_EQ(e.flag, 0);
    EXPECT_EQ(e.r(1), 7.0);
}

// IMNL 22: D per point (stride 9 plane, 16 axisymmetric, mode 0) from the
// moduli at the point's temperature; 1/M divided by (1 + c_M theta).
TEST(PorousTerms, TemperatureDependentModuliPointByPoint) {
    for (int32_t inat : {1, 2}) {
        Element e(1, inat, 22);
        e.vprop(17) = 0.02;
        e.vprop(18) = 0.01;
        e.vprop(19) = 0.05;
        FArray<double> d(400);
        cald45(e.kn.view(), 1.0, e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(), e.state.view(),
               e.kprop.view(), 0, d.view(), e.d2.view(), e.flag, 4, 4, "OBQ4    ");
        const int32_t nc = inat == 2 ? 4 : 3;
        EXPECT_EQ(e.flag, nc * nc);
        for (int32_t g = 1; g <= 4; ++g) {
            const double t = e.theta_at(g);
            const double x = (0.25 / 0.5 + 1.0 / 3.0) * (1.0 + 0.02 * t) - 1.0 / 3.0;
            const double nu = x / (2 * x + 1), young = 1000.0 * (1.0 + 0.01 * t);
            const double g2 = young / (1 + nu), lame = g2 * nu / (1 - 2 * nu);
            FView<double> dp = d.at((g - 1) * nc * nc + 1);
            EXPECT_NEAR(dp(1), lame + g2, 1e-10) << inat << " " << g;
            EXPECT_NEAR(dp(1 + nc), lame, 1e-10);
            EXPECT_NEAR(dp(3 + 2 * nc), g2 / 2, 1e-10);
        }
        caln45(e.r.view(), e.kn.view(), e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(),
               e.state.view(), e.kprop.view(), e.flag, 4, 4);
        EXPECT_EQ(e.flag, 1);
        for (int32_t g = 1; g <= 4; ++g) EXPECT_NEAR(e.r(g), 6.0 / (1.0 + 0.05 * e.theta_at(g)), 1e-13);
    }
}

// The same moduli in the stiffness mode: the block form of point g starts
// (g - 1) times the flag into D2, and each point's block is the elasticity
// of its own temperature (the points differ), as cald1 builds it.
TEST(PorousTerms, TemperatureDependentBlocksOfEachPoint) {
    for (int32_t inat : {1, 2}) {
        Element e(1, inat, 22);
        e.vprop(17) = 0.02;
        e.vprop(18) = 0.01;
        e.vprop(19) = 0.05;
        FArray<double> d(400);
        cald45(e.kn.view(), 1.0, e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(), e.state.view(),
               e.kprop.view(), 1, d.view(), e.d2.view(), e.flag, 4, 4, "OBQ4    ");
        const int32_t nb = inat == 2 ? 25 : 16;
        ASSERT_EQ(e.flag, nb);
        ASSERT_NE(e.theta_at(1), e.theta_at(4));
        for (int32_t g = 1; g <= 4; ++g) {
            const double t = e.theta_at(g);
            const double x = (0.25 / 0.5 + 1.0 / 3.0) * (1.0 + 0.02 * t) - 1.0 / 3.0;
            FArray<double> own(40), dm(400), blocks(400);
            for (int32_t k = 1; k <= 40; ++k) own(k) = e.vprop(k);
            own(2) = 1000.0 * (1.0 + 0.01 * t);
            own(3) = x / (2 * x + 1);
            int32_t stride = -1;
            cald1(e.kn.view(), 1.0, own.view(), e.x.view(), e.dn.view(), inat, 1, 1, dm.view(), blocks.view(), stride,
                  4, 0, 4, "OBQ4    ", 0);
            for (int32_t i = 1; i <= nb; ++i)
                EXPECT_NEAR(e.d2((g - 1) * e.flag + i), blocks(i), 1e-10) << inat << " point " << g << " " << i;
        }
    }
}

// caled on the isotropic tensor gives the plane-strain and axisymmetric
// elasticity of the element library and its block form.
TEST(PorousTerms, TensorToMatricesMatchesTheIsotropicElasticity) {
    for (int32_t inat : {1, 2}) {
        Element e(1, inat);
        Mat9 c;
        ciso(1000.0, 0.25, c);
        FArray<double> d(400), want(400), blocks(400);
        caled(c, e.kprop.view(), 1, d.view(), e.d2.view());
        int32_t stride = -1;
        cald1(e.kn.view(), 1.0, e.vprop.view(), e.x.view(), e.dn.view(), inat, 1, 1, want.view(), blocks.view(),
              stride, 4, 0, 4, "OBQ4    ", 0);
        const int32_t nc = inat == 2 ? 4 : 3;
        for (int32_t i = 1; i <= nc * nc; ++i) EXPECT_NEAR(d(i), want(i), 1e-14 * 1000) << inat << " " << i;
        for (int32_t i = 1; i <= (nc + 1) * (nc + 1); ++i)
            EXPECT_NEAR(e.d2(i), blocks(i), 1e-14 * 1000) << inat << " " << i;
    }
}

// Model 2 gets its orthotropic elasticity as tangent; a plastic model
// inside its surface gets the elasticity of the point.
TEST(PorousTerms, TangentOfTheLinearAndElasticStates) {
    Element e(2);
    e.vprop(2) = 1000.0;
    e.vprop(3) = 600.0;
    e.vprop(4) = 0.2;
    e.vprop(5) = 0.1;
    e.vprop(6) = 300.0;
    e.vprop(7) = 30.0;
    FArray<double> values(64), da(400), db(400), d2a(400), d2b(400);
    for (int32_t i = 1; i <= 32; ++i) values(i) = e.u(i);
    int32_t fa = -1, fb = -1;
    cald45(e.kn.view(), 1.0, e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(), e.state.view(),
           e.kprop.view(), 1, da.view(), d2a.view(), fa, 4, 4, "OBQ4    ");
    cldp45(e.kn.view(), 1.0, e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), values.view(), e.state.view(),
           e.kprop.view(), 1, db.view(), d2b.view(), fb, 4, 32, 4, "OBQ4    ");
    EXPECT_EQ(fa, fb);
    EXPECT_NE(da(1), 0.0);
    for (int32_t i = 1; i <= 16; ++i) {
        EXPECT_EQ(da(i), db(i)) << i;
        EXPECT_EQ(d2a(i), d2b(i)) << i;
    }

    // Model 18 (pc 1000) at rest: the trial state is inside the ellipse.
    Element cc(18);
    const double crit[] = {0.2, 0.05, 1.2, 0.5, 1000.0, 0.0};
    for (int32_t i = 0; i < 6; ++i) cc.vprop(17 + i) = crit[i];
    for (int32_t g = 1; g <= 4; ++g)
        for (int32_t block : {1, 3}) {
            const int32_t o = (block - 1) * 32 + (g - 1) * 8;
            for (int32_t k = 1; k <= 4; ++k) cc.state(o + k) = k == 3 ? 0.0 : -100.0;
            cc.state(o + 7) = cc.state(o + 8) = 1000.0;
        }
    FArray<double> vals(64), dt(400), d2t(400);
    for (int32_t i = 1; i <= 32; ++i) vals(i) = cc.u(i);
    int32_t ft = -1;
    cldp45(cc.kn.view(), 1.0, cc.vprop.view(), cc.x.view(), cc.n.view(), cc.dn.view(), vals.view(), cc.state.view(),
           cc.kprop.view(), 0, dt.view(), d2t.view(), ft, 4, 32, 4, "OBQ4    ");
    EXPECT_EQ(ft, 9);
    for (int32_t g = 1; g <= 4; ++g) {
        FView<double> dp = dt.at((g - 1) * 9 + 1);
        EXPECT_NEAR(dp(1), 1200.0, 1e-10) << g; // lambda + 2G = 400 + 800
        EXPECT_NEAR(dp(2), 400.0, 1e-10);
        EXPECT_NEAR(dp(9), 400.0, 1e-10);
    }
}

// IMNL 22 under plane stress: each point's D is the plane-stress elasticity
// of its own moduli, E/(1 - nu^2) (1, nu; nu, 1) and E/(2 (1 + nu)) for the
// shear, so a strip pulled along x alone (sigma_yy = 0) answers with E; the
// block form is the one cald1 builds for plane stress.  Drained and tangent
// alike; the drained one carries the thickness (2) as cald1's does, the
// tangent's is applied by the element.
TEST(PorousTerms, PlaneStressPointElasticityIsCondensed) {
    Element e(1, 3, 22);
    e.vprop(17) = 0.02;
    e.vprop(18) = 0.01;
    e.vprop(19) = 0.05;
    FArray<double> values(64);
    for (int32_t i = 1; i <= 32; ++i) values(i) = e.u(i);
    for (int32_t tangent : {0, 1}) {
        FArray<double> d(400);
        e.d2 = FArray<double>(400);
        e.flag = -1;
        if (tangent)
            cldp45(e.kn.view(), 2.0, e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), values.view(),
                   e.state.view(), e.kprop.view(), 1, d.view(), e.d2.view(), e.flag, 4, 32, 4, "OBQ4    ");
        else
            cald45(e.kn.view(), 2.0, e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(), e.state.view(),
                   e.kprop.view(), 1, d.view(), e.d2.view(), e.flag, 4, 4, "OBQ4    ");
        ASSERT_EQ(e.flag, 16);
        const double t = tangent ? 1.0 : 2.0;
        for (int32_t g = 1; g <= 4; ++g) {
            const double theta = e.theta_at(g);
            const double x = (0.25 / 0.5 + 1.0 / 3.0) * (1.0 + 0.02 * theta) - 1.0 / 3.0;
            const double nu = x / (2 * x + 1), young = 1000.0 * (1.0 + 0.01 * theta);
            FView<double> dp = d.at((g - 1) * 9 + 1);
            const double want[9] = {young / (1 - nu * nu), nu * young / (1 - nu * nu), 0,
                                    nu * young / (1 - nu * nu), young / (1 - nu * nu), 0,
                                    0, 0, young / (2 * (1 + nu))};
            for (int32_t i = 1; i <= 9; ++i)
                EXPECT_NEAR(dp(i), t * want[i - 1], 1e-9) << tangent << " " << g << " " << i;
            EXPECT_NEAR(dp(1) - dp(2) * dp(4) / dp(5), t * young, 1e-9) << tangent << " " << g;
            FArray<double> own(40), dm(400), blocks(400);
            for (int32_t k = 1; k <= 40; ++k) own(k) = e.vprop(k);
            own(2) = young;
            own(3) = nu;
            int32_t stride = -1;
            cald1(e.kn.view(), t, own.view(), e.x.view(), e.dn.view(), 3, 1, 1, dm.view(), blocks.view(), stride,
                  4, 0, 4, "OBQ4    ", 0);
            for (int32_t i = 1; i <= 16; ++i)
                EXPECT_NEAR(e.d2((g - 1) * 16 + i), blocks(i), 1e-9) << tangent << " point " << g << " " << i;
        }
    }
}

// A plastic model (11, Von Mises, sqrt(J2) <= k = 1) under plane stress:
// the tangent starts from the plane-stress trial and condenses the zz
// strain out of its tensor.  At rest and pulled a little it is the
// plane-stress elasticity E/(1 - nu^2) (1, nu; nu, 1), E/(2 (1 + nu)).  From
// the uniaxial strength (sqrt(3), 0, 0) pulled by eps_xx = 0.01 the trial
// (sqrt(3) + E eps/(1 - nu^2), nu E eps/(1 - nu^2), 0) is outside; the
// condensed perfectly plastic tangent then gives no stress rate along the
// normal of the yield surface: s_xx D(1, b) + s_yy D(2, b) = 0, s the
// trial's deviator (the direction of the return).
TEST(PorousTerms, PlaneStressPlasticTangentIsCondensed) {
    const double young = 1000.0, nu = 0.25, strength = std::sqrt(3.0);
    for (double pull : {1e-4, 0.01}) {
        Element e(11, 3, 0);
        e.vprop(17) = 1.0;
        e.vprop(18) = 0.0;
        const bool plastic = pull > 1e-3;
        for (int32_t g = 1; g <= 4; ++g)
            for (int32_t block : {1, 3}) e.state((block - 1) * 32 + (g - 1) * 8 + 1) = plastic ? strength : 0.0;
        FArray<double> values(64);
        for (int32_t i = 1; i <= 32; ++i) values(i) = e.u(i);
        for (int32_t k = 1; k <= 4; ++k) values(32 + 4 * (k - 1) + 1) = pull * e.x(2 * k - 1);
        FArray<double> d(400);
        cldp45(e.kn.view(), 1.0, e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), values.view(), e.state.view(),
               e.kprop.view(), 1, d.view(), e.d2.view(), e.flag, 4, 32, 4, "OBQ4    ");
        ASSERT_EQ(e.flag, 16);
        const double c = young / (1 - nu * nu);
        for (int32_t g = 1; g <= 4; ++g) {
            FView<double> dp = d.at((g - 1) * 9 + 1);
            if (!plastic) {
                const double want[9] = {c, nu * c, 0, nu * c, c, 0, 0, 0, young / (2 * (1 + nu))};
                for (int32_t i = 1; i <= 9; ++i) EXPECT_NEAR(dp(i), want[i - 1], 1e-9) << g << " " << i;
                continue;
            }
            const double sxx = strength + c * pull, syy = nu * c * pull, mean = (sxx + syy) / 3.0;
            for (int32_t b = 1; b <= 3; ++b)
                EXPECT_NEAR((sxx - mean) * dp(1 + 3 * (b - 1)) + (syy - mean) * dp(2 + 3 * (b - 1)), 0.0, 1e-9 * c)
                    << g << " " << b;
            EXPECT_GT(dp(1), 0.0);
        }
    }
}

} // namespace
} // namespace voran

namespace voran {
namespace {

struct Couplings {
    std::array<double, 4> b{}, a0{};
    double inverse_m = 0.0, heat = 0.0, am3 = 0.0;
};

// The five coupling terms of point g (one set for the element: point 1's).
Couplings couplings_at(Element &e, int32_t g) {
    Couplings c;
    std::array<double, 4> *vectors[] = {&c.b, &c.a0};
    for (int32_t which = 0; which < 2; ++which) {
        e.r = FArray<double>(400);
        if (which == 0)
            calb45(e.r.view(), e.kn.view(), e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(),
                   e.state.view(), e.kprop.view(), e.flag, 4, 4);
        else
            cala45(e.r.view(), e.kn.view(), e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(),
                   e.state.view(), e.kprop.view(), e.flag, 4, 4);
        for (int32_t i = 1; i <= 4; ++i) (*vectors[which])[static_cast<std::size_t>(i - 1)] = e.r((g - 1) * e.flag + i);
    }
    const auto scalar = [&](int32_t which) {
        e.r = FArray<double>(400);
        if (which == 0)
            caln45(e.r.view(), e.kn.view(), e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(),
                   e.state.view(), e.kprop.view(), e.flag, 4, 4);
        else if (which == 1)
            calv45(e.r.view(), e.kn.view(), e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(),
                   e.state.view(), e.kprop.view(), e.flag, 4, 4);
        else
            calp45(e.r.view(), e.kn.view(), e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(),
                   e.state.view(), e.kprop.view(), e.flag, 4, 4);
        return e.r(e.flag == 0 ? 1 : g);
    };
    c.inverse_m = scalar(0);
    c.heat = scalar(1);
    c.am3 = scalar(2);
    return c;
}

// sigma_zz = 0 at a point of lambda + 2 mu = zz and 2 mu: b and a0 lose
// their zz term and keep 2 mu/zz of their value in the plane; 1/M, C/T0
// and 3am gain b^2/zz, a0^2/zz and -a0 b/zz (the linear model's terms,
// point by point).
Couplings condensed(double b, double a0, double inverse_m, double heat, double am3, double e, double nu) {
    const double two_mu = e / (1 + nu), zz = e * (1 - nu) / ((1 + nu) * (1 - 2 * nu));
    Couplings c;
    c.b = {b * two_mu / zz, b * two_mu / zz, 0, 0};
    c.a0 = {a0 * two_mu / zz, a0 * two_mu / zz, 0, 0};
    c.inverse_m = inverse_m + b * b / zz;
    c.heat = heat + a0 * a0 / zz;
    c.am3 = am3 - a0 * b / zz;
    return c;
}

void expect_couplings(const Couplings &got, const Couplings &want, const std::string &what) {
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(got.b[i], want.b[i], 1e-12 * (1 + std::fabs(want.b[i]))) << what << " b " << i + 1;
        EXPECT_NEAR(got.a0[i], want.a0[i], 1e-12 * (1 + std::fabs(want.a0[i]))) << what << " a0 " << i + 1;
    }
    EXPECT_NEAR(got.inverse_m, want.inverse_m, 1e-12 * (1 + std::fabs(want.inverse_m))) << what << " 1/M";
    EXPECT_NEAR(got.heat, want.heat, 1e-12 * (1 + std::fabs(want.heat))) << what << " C/T0";
    EXPECT_NEAR(got.am3, want.am3, 1e-12 * (1 + std::fabs(want.am3))) << what << " 3am";
}

// The point laws under plane stress condense every coupling term with each
// point's moduli.  Type 22 without temperature dependence gives the linear
// model's plane-stress terms at every point; with it, each point's own
// E(theta), nu(theta); model 77 its point's b from the saturation curve,
// and 1/M's porosity n + eps_xx + eps_yy + eps_zz takes in the strain
// across the plate that the point's update keeps in its latest strain
// record (here eps_xx = 0.001 and eps_zz = -2e-4 - 1e-5 g; the latest
// stresses, whatever they are, do not enter it).
TEST(PorousTerms, PlaneStressPointCouplingsAreCondensed) {
    {
        Element e(1, 3, 22);
        e.vprop(17) = e.vprop(18) = e.vprop(19) = 0.0;
        const Couplings want = condensed(10, 15, 6, 11, 16, 1000, 0.25);
        for (int32_t g = 1; g <= 4; ++g) {
            expect_couplings(couplings_at(e, g), want, "type 22 at rest, point " + std::to_string(g));
            EXPECT_EQ(e.flag, 1);
        }
        // The same as the linear model's constant terms.
        Element linear(1, 3);
        const Couplings constant = couplings_at(linear, 1);
        EXPECT_EQ(linear.flag, 0);
        expect_couplings(constant, want, "model 1");
    }
    {
        Element e(1, 3, 22);
        e.vprop(17) = 0.02;
        e.vprop(18) = 0.01;
        e.vprop(19) = 0.05;
        for (int32_t g = 1; g <= 4; ++g) {
            const double t = e.theta_at(g);
            const double x = (0.25 / 0.5 + 1.0 / 3.0) * (1.0 + 0.02 * t) - 1.0 / 3.0;
            const double nu = x / (2 * x + 1), young = 1000.0 * (1.0 + 0.01 * t);
            expect_couplings(couplings_at(e, g), condensed(10, 15, 6 / (1 + 0.05 * t), 11, 16, young, nu),
                             "type 22, point " + std::to_string(g));
        }
    }
    {
        Element e(77, 3);
        e.vprop(17) = 20.0; // P0g: suctions 20 - p of 7 to 10 Pa
        for (int32_t g = 1; g <= 4; ++g) {
            const int32_t o = 2 * 32 + (g - 1) * 8; // block 3
            e.state(o + 1) = -30.0 + g;
            e.state(o + 2) = -10.0;
            e.state(o + 4) = 5.0; // sigma_zz is not read
            e.state(3 * 32 + (g - 1) * 8 + 4) = -2e-4 - 1e-5 * g; // block 4, zz
        }
        for (int32_t g = 1; g <= 4; ++g) {
            const double p = e.p_at(g), s = 20.0 - p;
            double b = 0.0, slope = 0.0;
            Tensor none;
            cobinl(b, e.vprop.view(), e.kprop.view(), none, p, 0.0, 2);
            dsatu1(slope, e.vprop.view(), 77, s);
            ASSERT_LT(b, 1.0);
            ASSERT_LT(slope, 0.0);
            const double ezz = -2e-4 - 1e-5 * g;
            const double inverse_m = -(5.0 + 0.001 + ezz) * slope;
            expect_couplings(couplings_at(e, g), condensed(b, 15, inverse_m, 11, 16, 1000, 0.25),
                             "model 77, point " + std::to_string(g));
        }
    }
}

// Model 77 under plane stress from an initial stress (-100, -100), strained
// by eps_xx = 0.001 (u = 0.001 x) at unchanged pressure and temperature:
// its update keeps the strain across the plate since the initial state,
// eps_zz = -nu/(1 - nu) eps_xx = -3.333e-4, which the initial stresses do
// not enter, and 1/M's porosity takes it in (1/M against mobinl at that
// strain).  Taken from the stresses, -(sig_xx + sig_yy)/(4G) would add
// 200/3200 to it.
TEST(PorousTerms, PlaneStressElasticUpdateKeepsTheStrainAcrossThePlate) {
    Element e(77, 3);
    e.vprop(17) = 20.0; // P0g: suctions 20 - p of 7 to 10 Pa
    meth = Meth{};
    FArray<double> results(32), step(16), iteration(16);
    for (int32_t g = 1; g <= 4; ++g)
        for (int32_t block : {1, 3}) {
            const int32_t o = (block - 1) * 32 + (g - 1) * 8;
            e.state(o + 1) = e.state(o + 2) = -100.0;
            results((g - 1) * 8 + 1) = results((g - 1) * 8 + 2) = -100.0;
        }
    for (int32_t k = 1; k <= 4; ++k) step(4 * (k - 1) + 1) = iteration(4 * (k - 1) + 1) = e.u(4 * (k - 1) + 1);
    ctmpnl(e.x.view(), results.view(), e.state.view(), step.view(), e.u.view(), iteration.view(), e.n.view(),
           e.dn.view(), e.vprop.view(), e.kprop.view(), 2, 1, 4, 4);
    const double ezz = -0.25 / 0.75 * 0.001;
    FArray<double> r(4);
    int32_t flag = 0;
    calnnl(r.view(), e.vprop.view(), e.kprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(), e.state.view(), 2,
           flag, 4, 4);
    for (int32_t g = 1; g <= 4; ++g) {
        EXPECT_NEAR(e.state(3 * 32 + (g - 1) * 8 + 4), ezz, 1e-15) << g;
        EXPECT_NEAR(e.state(32 + (g - 1) * 8 + 4), ezz, 1e-15) << g; // the start record too
        Tensor eps;
        eps(1, 1) = 0.001;
        eps(3, 3) = ezz;
        double inverse_m = 0.0, b = 0.0;
        mobinl(inverse_m, e.vprop.view(), e.kprop.view(), eps, e.p_at(g), e.theta_at(g), 2);
        cobinl(b, e.vprop.view(), e.kprop.view(), eps, e.p_at(g), e.theta_at(g), 2);
        // calnnl adds the condensed b^2 / (lambda + 2G) of plane stress.
        EXPECT_NEAR(r(g), inverse_m + b * b / (800.0 * 0.75 / 0.5), 1e-12 * std::fabs(inverse_m)) << g;
    }
}

// A plastic model with an elastic type under plane stress condenses its
// coupling terms point by point with the point's elastic moduli, and only
// once: model 10 with type 22 (E, nu and 1/M of the temperature) and with
// type 21 (K/2G and a0 in proportion to p'/p_ref, E as read, the heat moved by
// (p'/p_ref - 1) a0^2/3K, here at sig = (-3000, -1500, 0, 0), p' = 1500 -
// 10 p, p_ref = 1000).  Model 43 condenses its volumetric heat
// C/T0 - Ap^2 V (pc - Pco) at each point's hardening pc; its other terms
// are the constant ones.
TEST(PorousTerms, PlaneStressPlasticPointCouplingsAreCondensed) {
    {
        Element e(10, 3, 22);
        e.vprop(21) = 0.02;
        e.vprop(22) = 0.01;
        e.vprop(23) = 0.05;
        for (int32_t g = 1; g <= 4; ++g) {
            const double t = e.theta_at(g);
            const double x = (0.25 / 0.5 + 1.0 / 3.0) * (1.0 + 0.02 * t) - 1.0 / 3.0;
            const double nu = x / (2 * x + 1), young = 1000.0 * (1.0 + 0.01 * t);
            expect_couplings(couplings_at(e, g), condensed(10, 15, 6 / (1 + 0.05 * t), 11, 16, young, nu),
                             "model 10 type 22, point " + std::to_string(g));
            EXPECT_EQ(e.flag, 1);
        }
    }
    {
        Element e(10, 3, 21);
        e.vprop(21) = 1000.0;
        for (int32_t g = 1; g <= 4; ++g) {
            const int32_t o = 2 * 32 + (g - 1) * 8; // block 3
            e.state(o + 1) = -3000.0;
            e.state(o + 2) = -1500.0;
        }
        for (int32_t g = 1; g <= 4; ++g) {
            const double ratio = (1500.0 - 10.0 * e.p_at(g)) / 1000.0;
            const double x = ratio * (0.25 / 0.5 + 1.0 / 3.0) - 1.0 / 3.0;
            const double nu = x / (2 * x + 1), young = 1000.0;
            const double heat = 11 + (ratio - 1) * 225.0 / 2000.0;
            expect_couplings(couplings_at(e, g), condensed(10, 15 * ratio, 6, heat, 16, young, nu),
                             "model 10 type 21, point " + std::to_string(g));
        }
    }
    {
        Element e(43, 3);
        e.vprop(18) = 100.0; // Pco
        e.vprop(19) = 0.5;   // V
        e.vprop(20) = 0.02;  // Ap
        for (int32_t g = 1; g <= 4; ++g) e.state(2 * 32 + (g - 1) * 8 + 7) = 120.0 + g;
        for (int32_t g = 1; g <= 4; ++g) {
            const Couplings got = couplings_at(e, g);
            expect_couplings(got, condensed(10, 15, 6, 11 - 0.0004 * 0.5 * (20.0 + g), 16, 1000, 0.25),
                             "model 43, point " + std::to_string(g));
        }
        e.r = FArray<double>(400);
        calb45(e.r.view(), e.kn.view(), e.vprop.view(), e.x.view(), e.n.view(), e.dn.view(), e.u.view(),
               e.state.view(), e.kprop.view(), e.flag, 4, 4);
        EXPECT_EQ(e.flag, 0);
    }
}

// Model 2 under plane stress: its terms condensed with the stiffness
// across the plate of the orthotropic law.  Checked against the free
// expansion of the 3D law (eps = S b p, S the compliance over the axes 1,
// 2 and z, direction 1 and z alike): the plane-stress elasticity D (model
// 2's, as cald1 builds it) turns the condensed b into the in-plane part of
// S b; and 1/M gains b1^2/C_zz,zz with C = S^-1, C/T0 a01^2/C_zz,zz, 3am
// -a01 b1/C_zz,zz.  At 30 degrees the condensed vectors turn as the
// plane-strain ones do.
TEST(PorousTerms, PlaneStressOrthotropicTermsCondensed) {
    const double e1 = 1000.0, e2 = 600.0, p1 = 0.2, p2 = 0.1;
    const double s[3][3] = {{1 / e1, -p2 / e2, -p1 / e1}, {-p2 / e2, 1 / e2, -p2 / e2}, {-p1 / e1, -p2 / e2, 1 / e1}};
    const double det = s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) - s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
                       s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
    const double czz = (s[0][0] * s[1][1] - s[0][1] * s[1][0]) / det;
    for (double angle : {0.0, 30.0}) {
        Element e(2, 3);
        e.vprop(2) = e1;
        e.vprop(3) = e2;
        e.vprop(4) = p1;
        e.vprop(5) = p2;
        e.vprop(6) = 300.0;
        e.vprop(7) = angle;
        const Couplings got = couplings_at(e, 1);
        EXPECT_EQ(e.flag, 0);
        const double b1 = 14, b2 = 15, a1 = 20, a2 = 21;
        EXPECT_NEAR(got.inverse_m, 10 + b1 * b1 / czz, 1e-12 * 10) << angle;
        EXPECT_NEAR(got.heat, 16 + a1 * a1 / czz, 1e-12 * 16) << angle;
        EXPECT_NEAR(got.am3, 22 - a1 * b1 / czz, 1e-12 * 22) << angle;
        EXPECT_EQ(got.b[3], 0.0);
        EXPECT_EQ(got.a0[3], 0.0);
        // D eps_free = condensed vector, eps_free the in-plane part of S v.
        FArray<double> dm(400), blocks(400);
        int32_t stride = -1;
        cald1(e.kn.view(), 1.0, e.vprop.view(), e.x.view(), e.dn.view(), 3, 2, 0, dm.view(), blocks.view(), stride,
              4, 0, 4, "OBQ4    ", 0);
        const double t = angle * std::numbers::pi / 180.0, c = std::cos(t), sn = std::sin(t);
        for (const auto &[v1, v2, got_v] : {std::tuple{b1, b2, got.b}, std::tuple{a1, a2, got.a0}}) {
            const double f1 = s[0][0] * v1 + s[0][1] * v2 + s[0][2] * v1, f2 = s[1][0] * v1 + s[1][1] * v2 + s[1][2] * v1;
            // The free strain in x, y: (c^2 f1 + s^2 f2, s^2 f1 + c^2 f2, 2 c s (f1 - f2)) as engineering shear.
            const double eps[3] = {c * c * f1 + sn * sn * f2, sn * sn * f1 + c * c * f2, 2 * c * sn * (f1 - f2)};
            for (int32_t i = 1; i <= 3; ++i) {
                double want = 0.0;
                for (int32_t j = 1; j <= 3; ++j) want += dm(i + 3 * (j - 1)) * eps[j - 1];
                EXPECT_NEAR(got_v[static_cast<std::size_t>(i - 1)], want, 1e-12 * 30) << angle << " " << i;
            }
        }
    }
}

} // namespace
} // namespace voran
