// The current moduli of the stress-dependent elastic laws (acm000) against
// their closed forms at chosen stresses: the floors and caps of each law,
// the loading memory of NELAS 24, the laws that keep their moduli, and the
// stress levels where the Duncan-type law would lose its shear modulus.
#include "laws/toolbox/toolbox.hpp"

#include "records/model.hpp"
#include "tests/laws/law_testing.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using lawtest::sym;
using testing::exit_status_of;

constexpr double kDegree = 0.017453292519943295;

// A toolbox group of one elastic law (its ELAS values from VPROP word 2),
// laid out in tkbo; variables() runs acm000 at a stress.
struct Law {
    FArray<int32_t> kprop = FArray<int32_t>(50);
    FArray<double> vprop = FArray<double>(60);
    std::array<double, 4> v{};

    Law(int32_t nelas, const std::vector<double> &p) {
        elem.ncg = 50;
        elem.ngrpe = 1;
        kprop(1) = 10000;
        kprop(2) = 1;
        kprop(3) = nelas;
        kprop(48) = 1;
        int32_t w = 2;
        for (double x : p) vprop(w++) = x;
        inikbo(kprop.view(), vprop.view(), 2);
    }
    void at(const Tensor &sig) { acm000(sig, vprop.view(), kprop.view(), FView<double>(v.data(), 4)); }
    double e() const { return v[0]; }
    double nu() const { return v[1]; }
};

// nu of an isotropic solid of bulk modulus k and shear modulus g.
double poisson(double k, double g) { return (3.0 * k / g - 2.0) / (6.0 * k / g + 2.0); }

TEST(Acm000, CamClayBulkModulusFromTheMeanStress) {
    const double g = 5000.0, e0 = 0.8, kappa = 0.02, kmin = 100.0;
    Law law(3, {g, e0, kappa, kmin});
    // p = -100: K = (1 + e0)(-p)/kappa = 9000.
    law.at(sym(-150.0, -100.0, -50.0, 20.0));
    EXPECT_NEAR(law.nu(), poisson(9000.0, g), 1e-12);
    EXPECT_NEAR(law.e(), 2.0 * g * (1.0 + poisson(9000.0, g)), 1e-12 * g);
    // At p = 0 (and in tension) Kmin holds.
    for (double p : {0.0, 30.0}) {
        law.at(sym(p, p, p));
        EXPECT_NEAR(law.nu(), poisson(kmin, g), 1e-12) << p;
    }
    // Without Kmin, p = 0 gives K = 1e-10.
    Law bare(3, {g, e0, kappa, 0.0});
    bare.at(sym(0.0, 0.0, 0.0));
    EXPECT_NEAR(bare.nu(), poisson(1e-10, g), 1e-12);
}

TEST(Acm000, FaheyCarterShearModulusFallsWithTheMobilisedStrength) {
    const double n = 0.5, nu0 = 0.2, f = 0.9, gx = 0.4, c = 300.0, pref = 100.0, coh = 10.0, phi = 30.0;
    Law law(4, {n, nu0, f, gx, c, pref, coh, phi});
    const double g0 = c * pref * std::sqrt(1.0 + 200.0 / pref);
    // No deviator: G = G0, nu = nu0.
    law.at(sym(-200.0, -200.0, -200.0));
    EXPECT_NEAR(law.e(), 2.0 * g0 * (1.0 + nu0), 1e-12 * g0);
    EXPECT_NEAR(law.nu(), nu0, 1e-12);
    // s1 - s3 = 60 at p = -200: r = 30 / (3 (c cos phi + 200 sin phi) / (3 - sin phi)).
    const double sp = std::sin(phi * kDegree), cp = std::cos(phi * kDegree);
    const double r = 30.0 / (3.0 * (coh * cp + 200.0 * sp) / (3.0 - sp)), rr = std::pow(r, gx);
    const double ratio = (1 - f * rr) * (1 - f * rr) / (1 - (1 - gx) * f * rr);
    const double nu = ((1 + nu0) - (1 - 2 * nu0) * ratio) / (2 * (1 + nu0) + (1 - 2 * nu0) * ratio);
    law.at(sym(-170.0, -200.0, -230.0));
    EXPECT_NEAR(law.nu(), nu, 1e-12);
    EXPECT_NEAR(law.e(), 2.0 * g0 * ratio * (1.0 + nu), 1e-12 * g0);
    // Beyond the strength R = 1; a tensile mean stress counts as p = 0.
    law.at(sym(400.0, 0.0, -400.0));
    const double r1 = (1 - f) * (1 - f) / (1 - (1 - gx) * f);
    const double nu1 = std::fmin(((1 + nu0) - (1 - 2 * nu0) * r1) / (2 * (1 + nu0) + (1 - 2 * nu0) * r1), 0.498);
    EXPECT_NEAR(law.nu(), nu1, 1e-12);
    EXPECT_NEAR(law.e(), 2.0 * c * pref * r1 * (1.0 + nu1), 1e-9 * g0);
}

// A soil without cohesion (the sands the law is made for): at an unstressed
// point no strength is mobilised, G = G0 = C pref and nu = nu0, as under
// any stress without deviator; a deviator at p = 0 (no strength) is at
// failure; under confinement the ratio is that of the friction alone.
TEST(Acm000, FaheyCarterWithoutCohesionAtAnUnstressedPoint) {
    const double n = 0.5, nu0 = 0.2, f = 0.9, gx = 0.4, c = 300.0, pref = 100.0, phi = 30.0;
    Law law(4, {n, nu0, f, gx, c, pref, 0.0, phi});
    const double g0 = c * pref;
    law.at(sym(0.0, 0.0, 0.0));
    EXPECT_NEAR(law.e(), 2.0 * g0 * (1.0 + nu0), 1e-12 * g0);
    EXPECT_NEAR(law.nu(), nu0, 1e-12);
    const double r1 = (1 - f) * (1 - f) / (1 - (1 - gx) * f);
    const double nu1 = ((1 + nu0) - (1 - 2 * nu0) * r1) / (2 * (1 + nu0) + (1 - 2 * nu0) * r1);
    law.at(sym(10.0, 0.0, -10.0));
    EXPECT_NEAR(law.nu(), nu1, 1e-12);
    EXPECT_NEAR(law.e(), 2.0 * g0 * r1 * (1.0 + nu1), 1e-9 * g0);
    // p = -100, s1 - s3 = 30: r = 15 / (3 (100 sin phi) / (3 - sin phi)).
    const double sp = std::sin(phi * kDegree), r = 15.0 / (300.0 * sp / (3.0 - sp)), rr = std::pow(r, gx);
    const double ratio = (1 - f * rr) * (1 - f * rr) / (1 - (1 - gx) * f * rr);
    const double nu = ((1 + nu0) - (1 - 2 * nu0) * ratio) / (2 * (1 + nu0) + (1 - 2 * nu0) * ratio);
    law.at(sym(-85.0, -100.0, -115.0));
    EXPECT_NEAR(law.nu(), nu, 1e-12);
    EXPECT_NEAR(law.e(), 2.0 * c * pref * std::sqrt(2.0) * ratio * (1.0 + nu), 1e-9 * g0);
}

TEST(Acm000, HardeningSoilModulusWithItsTwoFloors) {
    const double eur = 9.0e4, nuur = 0.2, coh = 5.0, phi = 35.0, m = 0.5, pref = 100.0;
    Law law(5, {eur, nuur, coh, phi, m, pref});
    const double sp = std::sin(phi * kDegree), cp = std::cos(phi * kDegree);
    // s1 = -50 (the smallest compression).
    law.at(sym(-50.0, -80.0, -120.0));
    EXPECT_NEAR(law.e(), eur * std::pow((coh * cp + 50.0 * sp) / (coh * cp + pref * sp), m), 1e-12 * eur);
    EXPECT_EQ(law.nu(), nuur);
    // Tension: x below 0.001 counts 0.001, so F = 0.0316.
    law.at(sym(100.0, -10.0, -10.0));
    EXPECT_NEAR(law.e(), eur * std::sqrt(0.001), 1e-12 * eur);
    // A larger exponent: x^m below 0.01 counts 0.01.
    Law steep(5, {eur, nuur, coh, phi, 2.0, pref});
    steep.at(sym(100.0, -10.0, -10.0));
    EXPECT_NEAR(steep.e(), 0.01 * eur, 1e-12 * eur);
}

TEST(Acm000, DuncanHoekBrownShearModulusStaysFinite) {
    // sigma_c, s, m, alpha, Kmin, C, pref, n, nu_o, Rf.
    const double sc = 50.0, s = 1.0, m = 10.0, alpha = 0.5, kmin = 10.0, c = 1000.0, pref = 100.0, n = 0.5;
    const double nuo = 0.3, rf = 0.9;
    Law law(6, {sc, s, m, alpha, kmin, c, pref, n, nuo, rf});
    const double kt = c * std::sqrt(0.5), g0 = kt * (1 - nuo) / (2 * (1 + nuo));
    // p = -50, s1 = -40, s3 = -60: b = 1 + 8 = 9, r = 20 / (50 * 3).
    law.at(sym(-40.0, -50.0, -60.0));
    const double r = 20.0 / 150.0, gt = g0 * (1 - rf * r) * (1 - rf * r);
    EXPECT_NEAR(law.nu(), poisson(kt, gt), 1e-12);
    EXPECT_NEAR(law.e(), 2 * gt * (1 + poisson(kt, gt)), 1e-12 * kt);
    // At the stress level r = 1/Rf the formula gives Gt = 0: the modulus is
    // kept at 1e-3 G0 and nu stays finite.  s1 - s3 = sigma_c b^alpha / Rf.
    const double b = s + m * 40.0 / sc, q = sc * std::sqrt(b) / rf;
    law.at(sym(-40.0, -50.0, -40.0 - q));
    const double kt2 = c * std::sqrt((40.0 + 50.0 + 40.0 + q) / 3.0 / pref), g02 = kt2 * (1 - nuo) / (2 * (1 + nuo));
    EXPECT_TRUE(std::isfinite(law.nu()) && std::isfinite(law.e()));
    EXPECT_NEAR(law.nu(), poisson(kt2, 1e-3 * g02), 1e-9);
    EXPECT_NEAR(law.e(), 2e-3 * g02 * (1 + poisson(kt2, 1e-3 * g02)), 1e-9 * kt2);
    // A tensile s1 beyond s sigma_c / m makes the base negative: it counts
    // as 0 and the stress level as 1.
    law.at(sym(10.0, -50.0, -100.0));
    const double kt3 = c * std::sqrt(140.0 / 3.0 / pref), g03 = kt3 * (1 - nuo) / (2 * (1 + nuo));
    const double gt3 = g03 * (1 - rf) * (1 - rf);
    EXPECT_NEAR(law.nu(), poisson(kt3, gt3), 1e-12);
    EXPECT_NEAR(law.e(), 2 * gt3 * (1 + poisson(kt3, gt3)), 1e-9 * kt3);
}

TEST(Acm000, ModifiedFaheyCarterOnBothSignsOfThePressureParameter) {
    const double g0 = 800.0, gmin = 50.0, alpha = 40.0, nu = 0.3;
    struct Case {
        double pa;
        Tensor sig;
        double gt;
    };
    const double q = std::sqrt(3.0) * std::sqrt(((10.0 * 10.0) * 2 + 20.0 * 20.0) / 6.0);
    const Case cases[] = {
        // pa < 0: G0 (p/pa)^n, then the larger of Gmin and G times exp(-q/alpha).
        {-100.0, sym(-190.0, -200.0, -210.0), std::fmax(gmin, g0 * std::pow(2.0, 0.5)) * std::exp(-q / alpha)},
        {-100.0, sym(20.0, 10.0, 0.0), gmin * std::exp(-q / alpha)},
        // pa >= 0: the larger of Gmin and G0 (-p/pa)^n exp(-q/alpha).
        {100.0, sym(-190.0, -200.0, -210.0), std::fmax(gmin, g0 * std::pow(2.0, 0.5) * std::exp(-q / alpha))},
        {100.0, sym(20.0, 10.0, 0.0), gmin},
    };
    for (const Case &c : cases) {
        Law law(7, {g0, c.pa, 0.5, gmin, alpha, nu});
        law.at(c.sig);
        EXPECT_NEAR(law.e(), 2.0 * c.gt * (1.0 + nu), 1e-12 * g0) << c.pa;
        EXPECT_EQ(law.nu(), nu);
    }
}

TEST(Acm000, GilleronKeepsItsReferenceAndPeakDeviator) {
    // Gref, A, r, Gmin/G0, KSI, BETA, Nu0, Gur/G0, Nuur, n, m, theta.
    const double gref = 100.0, a = 400.0, r = 0.5, gmin = 0.2, ksi = 3.0, beta = 0.5, nu0 = 0.2, gur = 2.0;
    const double nuur = 0.25;
    Law law(24, {gref, a, r, gmin, ksi, beta, nu0, gur, nuur, 1.2, 0.9, 0.0});
    // p = -20000: G0 = Gref + A.  The first call sets q_ref = max(-p BETA, q)
    // = q1 and the peak; G = G0.
    const double g0 = gref + a, q1 = std::sqrt(3.0) * 15000.0;
    law.at(sym(-5000.0, -20000.0, -35000.0));
    EXPECT_NEAR(law.v[2], q1, 1e-9 * q1);
    EXPECT_NEAR(law.v[3], q1, 1e-9 * q1);
    EXPECT_NEAR(law.e(), 2.0 * g0 * (1.0 + nu0), 1e-12 * g0);
    EXPECT_NEAR(law.nu(), nu0, 1e-12);
    // q = 4/3 q_ref: G = G0 KSI^(1 - q/q_ref) (below the Gmin limit
    // (1 - ln 0.2 / ln 3) q_ref = 2.46 q_ref); the peak follows q.
    law.at(sym(0.0, -20000.0, -40000.0));
    const double q = std::sqrt(3.0) * 20000.0;
    const double g = g0 * std::pow(ksi, 1.0 - q / q1), ratio = g / g0;
    const double nu = std::fmax(std::fmin(((1 + nu0) - (1 - 2 * nu0) * ratio) / (2 * (1 + nu0) + (1 - 2 * nu0) * ratio),
                                          0.475),
                                nu0);
    EXPECT_NEAR(law.nu(), nu, 1e-12);
    EXPECT_NEAR(law.e(), 2 * g * (1 + nu), 1e-12 * g0);
    EXPECT_NEAR(law.v[2], q1, 1e-9 * q1);
    EXPECT_NEAR(law.v[3], q, 1e-9 * q);
    // Twice the Gmin limit: G = Gmin.
    law.at(sym(40000.0, -20000.0, -80000.0));
    const double nmin = std::fmax(((1 + nu0) - (1 - 2 * nu0) * gmin) / (2 * (1 + nu0) + (1 - 2 * nu0) * gmin), nu0);
    EXPECT_NEAR(law.e(), 2 * gmin * g0 * (1 + std::fmin(nmin, 0.475)), 1e-12 * g0);
    const double qmax = std::sqrt(3.0) * std::sqrt((36e8 + 36e8 + 144e8) / 6.0);
    // Unloading below 0.9 q_peak: the unloading moduli.
    law.at(sym(-20000.0, -20000.0, -20000.0));
    EXPECT_NEAR(law.e(), 2.0 * gur * g0 * (1.0 + nuur), 1e-12 * g0);
    EXPECT_EQ(law.nu(), nuur);
    EXPECT_NEAR(law.v[3], qmax, 1e-9 * qmax);
    // KSI <= 1 keeps G0 whatever the deviator.
    Law flat(24, {gref, a, r, gmin, 1.0, beta, nu0, 0.0, nuur, 1.2, 0.9, 0.0});
    flat.at(sym(-5000.0, -20000.0, -35000.0));
    flat.at(sym(40000.0, -20000.0, -80000.0));
    EXPECT_NEAR(flat.e(), 2.0 * g0 * (1.0 + nu0), 1e-12 * g0);
}

class Acm000Stops : public lawtest::StopTest {};

TEST_F(Acm000Stops, ConstantLawsKeepTheirVariablesAndOtherCodesStop) {
    for (int32_t nelas : {0, 1, 2, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19}) {
        Law law(nelas, std::vector<double>(30, 1.0));
        law.v = {1.5, 2.5, 3.5, 4.5};
        law.at(sym(-10.0, -20.0, -30.0, 5.0));
        EXPECT_EQ(law.v, (std::array<double, 4>{1.5, 2.5, 3.5, 4.5})) << nelas;
    }
    EXPECT_EQ(exit_status_of([] { Law(12, {}).at(sym(-1.0, -1.0, -1.0)); }), 1);
    EXPECT_NE(errors().find("TYPE DE LOI ELASTIQUE NON PREVU"), std::string::npos) << errors();
    restart();
    // NELAS 5 with c cos phi + pref sin phi = 0.
    EXPECT_EQ(exit_status_of([] { Law(5, {1e4, 0.2, 0.0, 0.0, 0.5, 100.0}).at(sym(-1.0, -1.0, -1.0)); }), 1);
    EXPECT_NE(errors().find("ERREUR ACM000/NELAS=5"), std::string::npos) << errors();
}

} // namespace
} // namespace voran
