// Point coefficients of the saturated porous models of families 45 and 46
// against the parameter layout and hand-computed values of the
// non-linearity types.
#include "laws/porous/porous_media.hpp"

#include "families/porous/thermo_poro.hpp"
#include "tests/laws/law_testing.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace voran {
namespace {

using lawtest::sym;

// Every position k holds k, so a coefficient tells where it was read.
FArray<double> numbered(int64_t size = 60) {
    FArray<double> v(size);
    for (int64_t k = 1; k <= size; ++k) v(k) = static_cast<double>(k);
    return v;
}

FArray<int32_t> kprop(int32_t imod, int32_t d, int32_t imnl = 0) {
    FArray<int32_t> k(5);
    k(1) = imod;
    if (d == 2) {
        k(2) = 1;
        k(3) = imnl;
    } else {
        k(2) = imnl;
    }
    return k;
}

struct Coefficients {
    double b, inverse_m, a0, am3, c, e, nu, rho;
};

Coefficients coefficients(FArray<double> &v, FArray<int32_t> &k, int32_t d) {
    Coefficients r{};
    const Tensor eps, sig = sym(-1, -1, -1);
    FArray<double> h(2);
    cobinl(r.b, v.view(), k.view(), eps, 0.0, 0.0, d);
    mobinl(r.inverse_m, v.view(), k.view(), eps, 0.0, 0.0, d);
    chldnl(r.a0, v.view(), k.view(), eps, 0.0, 0.0, sig, d);
    chlpnl(r.am3, v.view(), k.view(), eps, 0.0, 0.0, d);
    chvnl(r.c, v.view(), k.view(), eps, 0.0, 0.0, sig, h.view(), d);
    eladnl(r.e, r.nu, v.view(), k.view(), eps, 0.0, 0.0, sig, d);
    masvo1(k.view(), v.view(), r.rho, d);
    return r;
}

// Positions of the common layout: b at e + 7, CE0/T0 at e + 8, a0 at
// 2e + 9, 3am at 2e + 10; model 2 gives 0 for all but the fluid density.
TEST(SaturatedFunctions, CoefficientsAtTheirLayoutPositions) {
    struct Case {
        int32_t imod, d;
        Coefficients want;
    };
    const Case cases[] = {
        {1, 2, {10, 6, 15, 16, 11, 2, 3, 4}},  {1, 3, {13, 6, 21, 22, 14, 2, 3, 4}},
        {10, 2, {10, 6, 15, 16, 11, 2, 3, 4}}, {10, 3, {13, 6, 21, 22, 14, 2, 3, 4}},
        {2, 2, {0, 0, 0, 0, 0, 0, 0, 8}},      {2, 3, {0, 0, 0, 0, 0, 0, 0, 9}},
    };
    for (const Case &t : cases) {
        FArray<double> v = numbered();
        FArray<int32_t> k = kprop(t.imod, t.d);
        const Coefficients r = coefficients(v, k, t.d);
        EXPECT_EQ(r.b, t.want.b) << t.imod << " d " << t.d;
        EXPECT_EQ(r.inverse_m, t.want.inverse_m) << t.imod << " d " << t.d;
        EXPECT_EQ(r.a0, t.want.a0) << t.imod << " d " << t.d;
        EXPECT_EQ(r.am3, t.want.am3) << t.imod << " d " << t.d;
        EXPECT_EQ(r.c, t.want.c) << t.imod << " d " << t.d;
        EXPECT_EQ(r.e, t.want.e) << t.imod << " d " << t.d;
        EXPECT_EQ(r.nu, t.want.nu) << t.imod << " d " << t.d;
        EXPECT_EQ(r.rho, t.want.rho) << t.imod << " d " << t.d;
    }
}

// Plastic and unsaturated models carry the fluid density at position 4 as
// model 1 does; the models without a layout give 0.
TEST(SaturatedFunctions, FluidDensityOfEveryModelWithTheCommonLayout) {
    for (int32_t imod : {1, 10, 18, 43, 61, 68, 74, 75, 77}) {
        FArray<double> v = numbered();
        FArray<int32_t> k = kprop(imod, 2);
        double rho = -1.0;
        masvo1(k.view(), v.view(), rho, 2);
        EXPECT_EQ(rho, 4.0) << imod;
    }
    FArray<double> v = numbered();
    FArray<int32_t> k = kprop(5, 2);
    double rho = -1.0;
    masvo1(k.view(), v.view(), rho, 2);
    EXPECT_EQ(rho, 0.0);
}

// Conductivity block from e + 9 (model 2: 17 or 21), mirrored; permeability
// from 7 (model 2: 11 or 12).
TEST(SaturatedFunctions, ConductivityAndPermeabilityBlocks) {
    struct Case {
        int32_t imod, d, kt, kp;
    };
    for (const Case &t : {Case{1, 2, 12, 7}, Case{1, 3, 15, 7}, Case{2, 2, 17, 11}, Case{2, 3, 21, 12}}) {
        FArray<double> v = numbered();
        FArray<int32_t> k = kprop(t.imod, t.d);
        Tensor kt, kp;
        ktnl(kt, v.view(), k.view(), Tensor{}, 0.0, 0.0, t.d);
        knl(kp, v.view(), k.view(), Tensor{}, 0.0, 0.0, Tensor{}, 0.0, t.d);
        const int32_t off = t.d == 2 ? 0 : 1;
        for (const auto &[tensor, first] : {std::pair{kt, t.kt}, std::pair{kp, t.kp}}) {
            EXPECT_EQ(tensor(1, 1), first) << t.imod << " " << t.d;
            EXPECT_EQ(tensor(2, 2), first + 1) << t.imod << " " << t.d;
            EXPECT_EQ(tensor(1, 2), first + 2 + off) << t.imod << " " << t.d;
            EXPECT_EQ(tensor(2, 1), first + 2 + off) << t.imod << " " << t.d;
            if (t.d == 3) {
                EXPECT_EQ(tensor(3, 3), first + 2);
                EXPECT_EQ(tensor(2, 3), first + 4);
                EXPECT_EQ(tensor(1, 3), first + 5);
                EXPECT_EQ(tensor(3, 1), first + 5);
            } else {
                EXPECT_EQ(tensor(3, 3), 0.0);
                EXPECT_EQ(tensor(1, 3), 0.0);
            }
        }
    }
}

// A model-1 group with E = 1000, nu = 0.25 and the type's reals at 17 on.
FArray<double> elastic_group(double nu = 0.25) {
    FArray<double> v(40);
    v(2) = 1000.0;
    v(3) = nu;
    v(5) = 0.3;
    v(6) = 0.02;
    v(10) = 0.8; // b
    v(11) = 0.5; // CE0/T0
    v(15) = 3.0; // a0
    v(16) = 0.1; // 3am
    return v;
}

// IMNL 21: at p' = 4 p_ref, E as read and nu = x/(2x + 1), x = 4 K/2G - 1/3
// = 3, so 3/7; a0 four times, the heat c + 3 a0^2/(3K).
TEST(SaturatedFunctions, Type21BulkModulusProportionalToTheEffectivePressure) {
    FArray<double> v = elastic_group();
    v(17) = 10.0;
    FArray<int32_t> k = kprop(1, 2, 21);
    // p' = 50 - 0.8 x 12.5 = 40.
    const Tensor sig = sym(-50, -50, -50);
    const double p = 12.5;
    double e = 0, nu = 0, a0 = 0, c = 0;
    FArray<double> h(2);
    eladnl(e, nu, v.view(), k.view(), Tensor{}, p, 0.0, sig, 2);
    chldnl(a0, v.view(), k.view(), Tensor{}, p, 0.0, sig, 2);
    chvnl(c, v.view(), k.view(), Tensor{}, p, 0.0, sig, h.view(), 2);
    EXPECT_DOUBLE_EQ(e, 1000.0);
    EXPECT_NEAR(nu, 3.0 / 7.0, 1e-15);
    EXPECT_DOUBLE_EQ(a0, 12.0);
    EXPECT_NEAR(c, 0.5 + 3.0 * 9.0 / 2000.0, 1e-15);
    // At p' = p_ref the moduli are those read.
    eladnl(e, nu, v.view(), k.view(), Tensor{}, 0.0, 0.0, sym(-10, -10, -10), 2);
    EXPECT_DOUBLE_EQ(e, 1000.0);
    EXPECT_NEAR(nu, 0.25, 1e-15);
}

// IMNL 22 at theta = 10: K/2G (1 + 0.02 theta) = 1 gives nu = 2/7, E (1 +
// 0.01 theta), 1/M / (1 + 0.05 theta).
TEST(SaturatedFunctions, Type22ModuliLinearInTheTemperature) {
    FArray<double> v = elastic_group();
    v(17) = 0.02;
    v(18) = 0.01;
    v(19) = 0.05;
    FArray<int32_t> k = kprop(1, 2, 22);
    double e = 0, nu = 0, m = 0;
    eladnl(e, nu, v.view(), k.view(), Tensor{}, 0.0, 10.0, Tensor{}, 2);
    mobinl(m, v.view(), k.view(), Tensor{}, 0.0, 10.0, 2);
    EXPECT_NEAR(e, 1100.0, 1e-12);
    EXPECT_NEAR(nu, 2.0 / 7.0, 1e-15);
    EXPECT_NEAR(m, 0.02 / 1.5, 1e-17);
}

// IMNL 23: 3am + 3 n_p B (theta + T_i - T_ref) = 0.1 + 3 0.3 0.001 5.
TEST(SaturatedFunctions, Type23LatentHeatOfPressure) {
    FArray<double> v = elastic_group();
    v(17) = 20.0;
    v(18) = 15.0;
    v(19) = 0.001;
    for (int32_t imnl : {23, 24}) {
        FArray<int32_t> k = kprop(1, 2, imnl);
        double am3 = 0;
        chlpnl(am3, v.view(), k.view(), Tensor{}, 0.0, 10.0, 2);
        EXPECT_NEAR(am3, 0.1 + 0.0045, 1e-15) << imnl;
    }
}

// IMNL 25 (p_ref 10, p_lim 20): with n_K = n_G = 1 the moduli scale with
// p'/p_ref above p_lim and p_lim/p_ref below; n_K = 1, n_G = 0.5 at p' = 40
// gives 2G twice and x = 2 K/2G - 1/3 = 4/3, nu = 4/11.
TEST(SaturatedFunctions, Type25ModuliAsPowersOfTheEffectivePressure) {
    struct Case {
        double nk, ng, pe, e, nu;
    };
    const Case cases[] = {{1, 1, 40, 4000, 0.25}, {1, 1, 15, 2000, 0.25}, {1, 0.5, 40, 2000, 4.0 / 11},
                          {0, 0, 40, 1000, 0.25}};
    for (const Case &t : cases) {
        FArray<double> v = elastic_group();
        v(17) = 10.0;
        v(18) = 20.0;
        v(19) = t.nk;
        v(20) = t.ng;
        FArray<int32_t> k = kprop(1, 2, 25);
        double e = 0, nu = 0;
        eladnl(e, nu, v.view(), k.view(), Tensor{}, 0.0, 0.0, sym(-t.pe, -t.pe, -t.pe), 2);
        // E = 2G (1 + nu) with the new 2G and the nu read.
        EXPECT_NEAR(e, t.e, 1e-9) << t.nk << " " << t.ng << " " << t.pe;
        EXPECT_NEAR(nu, t.nu, 1e-15) << t.nk << " " << t.ng << " " << t.pe;
    }
}

// IMNL 9, conductivity (1, 2, 0.5) / T0, T_ref 20, 0.01 per degree: at 10
// degrees k_xx and k_yy lose 0.1; in two dimensions k_zz stays 0.
TEST(SaturatedFunctions, Type9ConductivityInTwoDimensionsBelowTheReference) {
    FArray<double> v = elastic_group();
    v(12) = 1.0;
    v(13) = 2.0;
    v(14) = 0.5;
    v(17) = 20.0;
    v(18) = 0.01;
    FArray<int32_t> k = kprop(1, 2, 9);
    Tensor kt;
    ktnl(kt, v.view(), k.view(), Tensor{}, 0.0, 10.0, 2);
    EXPECT_NEAR(kt(1, 1), 0.9, 1e-15);
    EXPECT_NEAR(kt(2, 2), 1.9, 1e-15);
    EXPECT_EQ(kt(1, 2), 0.5);
    EXPECT_EQ(kt(3, 3), 0.0);
}

// The isotropic tensor and the elastoplastic tangent: N_F = N_G = 0, H = 0
// returns C; C_ep : N_G = (C : N_G) H/(H + N_F:C:N_G).
TEST(SaturatedFunctions, ElasticAndElastoplasticTensors) {
    FArray<double> v = elastic_group();
    FArray<int32_t> k = kprop(10, 2);
    Mat9 c, ce;
    ciso(1000.0, 0.25, ce);
    const double lame = 400.0, g = 400.0;
    EXPECT_NEAR(ce(1, 1), lame + 2 * g, 1e-12); // C_1111
    EXPECT_NEAR(ce(1, 5), lame, 1e-12);         // C_1122
    EXPECT_NEAR(ce(4, 4), g, 1e-12);            // C_1212
    EXPECT_NEAR(ce(2, 4), g, 1e-12);            // C_2112
    EXPECT_EQ(ce(1, 4), 0.0);
    ctijkl(c, Tensor{}, Tensor{}, 0.0, v.view(), k.view(), Tensor{}, 0.0, 0.0, Tensor{}, 2);
    for (std::size_t i = 0; i < 81; ++i) EXPECT_EQ(c.v[i], ce.v[i]) << i;

    const Tensor nf = sym(1, -0.5, 0.2, 0.3), ng = sym(0.8, -0.2, 0.1, 0.4);
    const double h = 150.0;
    ctijkl(c, nf, ng, h, v.view(), k.view(), Tensor{}, 0.0, 0.0, Tensor{}, 2);
    const double den = h + lawtest::isotropic_product(nf, ng, 1000.0, 0.25);
    for (int32_t a = 1; a <= 9; ++a) {
        double got = 0.0, elastic = 0.0;
        for (int32_t b = 1; b <= 9; ++b) {
            got += c(a, b) * ng(b);
            elastic += ce(a, b) * ng(b);
        }
        EXPECT_NEAR(got, elastic * h / den, 1e-10) << a;
    }
}

// The plane stiffness: C : nn(x)nn = a nn(x)nn, C : W1 = 2 b W1.
TEST(SaturatedFunctions, OrientationTensorOfAPlane) {
    Mat9 c;
    const std::array<double, 3> dir{1.0, 2.0, 2.0};
    cortho(5.0, 0.7, dir, c);
    const double n[3] = {1.0 / 3, 2.0 / 3, 2.0 / 3};
    for (int32_t a = 1; a <= 9; ++a) {
        double got = 0.0;
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j) got += c(a, i + 3 * (j - 1)) * n[i - 1] * n[j - 1];
        const int32_t i = (a - 1) % 3, j = (a - 1) / 3;
        EXPECT_NEAR(got, 5.0 * n[i] * n[j], 1e-14) << a;
    }
    // A tangent orthogonal to n: t = (0, 1, -1)/sqrt(2).
    const double t[3] = {0.0, 1.0 / std::sqrt(2.0), -1.0 / std::sqrt(2.0)};
    for (int32_t a = 1; a <= 9; ++a) {
        double got = 0.0;
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j)
                got += c(a, i + 3 * (j - 1)) * (n[i - 1] * t[j - 1] + t[i - 1] * n[j - 1]);
        const int32_t i = (a - 1) % 3, j = (a - 1) / 3;
        EXPECT_NEAR(got, 2.0 * 0.7 * (n[i] * t[j] + t[i] * n[j]), 1e-14) << a;
    }
}

// Model 43 (n = 21): c - Ap^2 V (h1 - Pco), Pco, V, Ap at 18, 19, 20.
TEST(SaturatedFunctions, VolumetricHeatOfTheThermalCamClay) {
    FArray<double> v = elastic_group();
    v(17) = 1.2;
    v(18) = 100.0;
    v(19) = 12.0;
    v(20) = 0.01;
    FArray<int32_t> k = kprop(43, 2);
    FArray<double> h(2);
    h(1) = 130.0;
    double c = 0;
    chvnl(c, v.view(), k.view(), Tensor{}, 0.0, 0.0, Tensor{}, h.view(), 2);
    EXPECT_NEAR(c, 0.5 - 1e-4 * 12.0 * 30.0, 1e-15);
}

class SaturatedStops : public lawtest::StopTest {};

TEST_F(SaturatedStops, AbsoluteTemperature) {
    FArray<int32_t> k43 = kprop(43, 2), k1 = kprop(1, 2);
    double t = 0;
    tabs(t, k43.view(), 20.0);
    EXPECT_DOUBLE_EQ(t, 293.15);
    tabs(t, k43.view(), 250.0);
    EXPECT_EQ(t, 250.0);
    tabs(t, k1.view(), 20.0);
    EXPECT_EQ(t, 20.0);
    EXPECT_EQ(voran::testing::exit_status_of([&] { tabs(t, k43.view(), -300.0); }), 1);
    EXPECT_NE(errors().find("STOP TEMPERATURE NEGATIVE (TABS)"), std::string::npos) << errors();
}

TEST_F(SaturatedStops, StopsOfTheMaterialFunctions) {
    struct Case {
        const char *text;
        std::function<void()> run;
    };
    FArray<double> v = elastic_group();
    v(12) = 1.0;
    v(13) = 0.05;
    v(17) = 10.0;
    v(18) = 0.01;
    FArray<double> v3 = elastic_group();
    v3(23) = 20.0;
    v3(24) = 0.01;
    v3(15) = 0.05;
    const Tensor tension = sym(5, 5, 5);
    const Case cases[] = {
        {"PRESSION EFFECTIVE NEGATIVE (ELADNL)",
         [&] {
             FArray<int32_t> k = kprop(1, 2, 21);
             double e, nu;
             eladnl(e, nu, v.view(), k.view(), Tensor{}, 0.0, 0.0, tension, 2);
         }},
        {"PRESSION EFFECTIVE NEGATIVE (CHLDNL)",
         [&] {
             FArray<int32_t> k = kprop(1, 2, 21);
             double a0;
             chldnl(a0, v.view(), k.view(), Tensor{}, 0.0, 0.0, tension, 2);
         }},
        {"PRESSION EFFECTIVE NEGATIVE (CHVNL)",
         [&] {
             FArray<int32_t> k = kprop(1, 2, 21);
             FArray<double> h(2);
             double c;
             chvnl(c, v.view(), k.view(), Tensor{}, 0.0, 0.0, tension, h.view(), 2);
         }},
        // 2D (T_ref 10): k_xx = 1 - 110 x 0.01 at theta = -100.
        {"CONDUCTIVITE < 0 (KTNL)",
         [&] {
             FArray<int32_t> k = kprop(1, 2, 9);
             Tensor kt;
             ktnl(kt, v.view(), k.view(), Tensor{}, 0.0, -100.0, 2);
         }},
        // 3D (n = 22): k_xx = 0.05 at theta = 10 becomes -0.05.
        {"CONDUCTIVITE < 0 (KTNL)",
         [&] {
             FArray<int32_t> k = kprop(1, 3, 9);
             Tensor kt;
             ktnl(kt, v3.view(), k.view(), Tensor{}, 0.0, 10.0, 3);
         }},
        {"STOP CIJKL",
         [&] {
             FArray<int32_t> k = kprop(2, 2);
             Mat9 c;
             cijkl(c, v.view(), k.view(), Tensor{}, 0.0, 0.0, Tensor{}, 2);
         }},
        {"STOP CTIJKL",
         [&] {
             FArray<int32_t> k = kprop(77, 2);
             Mat9 c;
             ctijkl(c, Tensor{}, Tensor{}, 0.0, v.view(), k.view(), Tensor{}, 0.0, 0.0, Tensor{}, 2);
         }},
    };
    for (const Case &t : cases) {
        restart();
        EXPECT_EQ(voran::testing::exit_status_of(t.run), 1) << t.text;
        EXPECT_NE(errors().find(t.text), std::string::npos) << t.text << ": " << errors();
    }
}

} // namespace
} // namespace voran
