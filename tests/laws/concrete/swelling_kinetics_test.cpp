// Material model 107: the humidity functions and the damage factor against
// their formulas, the rate form of the reaction advance against its closed
// form (and against the same scheme integrated by hand), the closed form of
// chemical law 2, the edge cases of the step, and the tables and census.
#include "laws/concrete/swelling_concrete.hpp"

#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/laws/law_testing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace voran {
namespace {

constexpr double kTref = 20.0 + 273.15;

// (1 - exp(-t/tc)) / (1 + exp((tl - t)/tc)): the advance of
// dxi/dt = (1 - xi)(xi + E)/((1 + E) tc), E = exp(-tl/tc), from xi = 0.
double closed_form(double t, double tc, double tl) {
    return (1.0 - std::exp(-t / tc)) / (1.0 + std::exp((tl - t) / tc));
}

class SwellingKinetics : public lawtest::StopTest {
  protected:
    void SetUp() override {
        lawtest::StopTest::SetUp();
        aar = Aar{};
        dynir = Dynir{};
        kprop.fill(0);
        vprop.fill(0.0);
        kprop(1) = 107;
        kprop(7) = 1;
    }
    FArray<int32_t> kprop = FArray<int32_t>(10);
    FArray<double> vprop = FArray<double>(40);
    // IDXCH 6 (three elastic reals, then the chemical block), or 10 with a
    // sulfate block after it, or 8 with the five reals of law 2.
    static constexpr int32_t kIdx = 6;

    // The chemical block TEMPO, TAUC, TAUL ending at slot `last`.
    void times(int32_t last, double tempo, double tauc, double taul) {
        vprop(last - 2) = tempo;
        vprop(last - 1) = tauc;
        vprop(last) = taul;
    }

    // xi from 0 over steps of dt, sampled at the given ends of steps.
    std::vector<double> march(const std::function<void(double, double &, double &)> &step, double dt,
                              std::vector<double> at) {
        std::vector<double> got;
        double xi = 0.0, t = 0.0;
        std::size_t next = 0;
        while (next < at.size()) {
            t += dt;
            dynir.time = t;
            double xe = 0.0, dxi = 0.0;
            step(xi, xe, dxi);
            EXPECT_NEAR(dxi, xe - xi, 1e-15);
            xi = xe;
            if (std::fabs(t - at[next]) < 1e-9) {
                got.push_back(xi);
                ++next;
            }
        }
        return got;
    }
};

TEST_F(SwellingKinetics, HumidityFunctionsAndDamage) {
    EXPECT_NEAR(fc(1.0), 1.010893, 1e-6);
    EXPECT_NEAR(fl(1.0), 0.980248, 1e-6);
    EXPECT_NEAR(fy(1.0), 1.016543, 1e-6);
    EXPECT_NEAR(fc(0.5), 5.20892 * std::exp(9.50855 - 4.18775) / 16.0, 1e-12);
    EXPECT_NEAR(fhp(0.9, 0.5, 2.0), 0.64, 1e-15);
    EXPECT_EQ(fhp(0.4, 0.5, 2.0), 0.0);
    EXPECT_EQ(fhp(0.5, 0.5, 2.0), 0.0) << "at the threshold";
    EXPECT_NEAR(fhp(1.0, 0.3, 1.7), 1.0, 1e-15);
    EXPECT_NEAR(fyoung2(30000.0, 0.5, 0.1, 2.0, 0.3), 0.810364, 1e-6);
    EXPECT_EQ(fyoung2(30000.0, 0.0, 0.1, 2.0, 0.3), 1.0);
    EXPECT_NEAR(fyoung2(0.0, 50.0, 0.7, 2.0, 0.3), 0.7, 1e-15) << "towards 1 - DMAX";
}

// The rate form at the reference temperature and h = 1: tau_c = TAUC fc(1),
// tau_l = TAUL fl(1); at 40 degrees with TEMPO 20 both times shrink by
// exp(U (1/T - 1/TREF)).  ALKA mode and RGIB law 1 (coupling 1, with and
// without a sulfate block) give the same advance.
struct RateCase {
    const char *what;
    double temperature, dt;
    double at[3];
    double scheme[3];  // the scheme integrated by hand, within 2e-4 (0: not given)
    double closed[3];  // the closed form
    double tolerance;  // of the scheme against the closed form
};

const RateCase kRateCases[] = {
    {"reference temperature", kTref, 10.0, {50, 100, 200}, {0.35485, 0.76888, 0.98814}, {0.3456, 0.7660, 0.9892},
     0.015},
    {"40 degrees", 40.0 + 273.15, 5.0, {10, 20, 30}, {0.38322, 0.69481, 0.86805}, {0.3788, 0.7047, 0.8832}, 0.02},
};

TEST_F(SwellingKinetics, RateFormAgainstClosedForm) {
    for (const RateCase &c : kRateCases) {
        const double t = c.temperature;
        const double shift = 1.0 / t - 1.0 / kTref;
        const double tc = 30.0 * fc(1.0) * std::exp(5400.0 * shift), tl = 60.0 * fl(1.0) * std::exp(9700.0 * shift);
        for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR(closed_form(c.at[k], tc, tl), c.closed[k], 1e-4) << c.what;
        if (c.temperature != kTref) {
            EXPECT_NEAR(tc, 9.3517, 1e-4);
            EXPECT_NEAR(tl, 7.1072, 1e-4);
        }
        for (int32_t variant = 0; variant < 3; ++variant) {
            vprop.fill(0.0);
            // RGIB with IAAR 2: the times stand before the four sulfate reals.
            const int32_t idx = variant == 2 ? kIdx + 4 : kIdx;
            times(kIdx, 20.0, 30.0, 60.0);
            for (int32_t s = 1; s <= 4 && variant == 2; ++s) vprop(kIdx + s) = 1000.0 * s;
            aar.iaar = variant == 2 ? 2 : 1;
            auto step = [&](double xi, double &xe, double &dxi) {
                if (variant == 0)
                    kinchemoel(1, 1, c.dt, t, xi, xe, dxi, vprop.view(), idx, 1.0);
                else
                    kinchemoe2(c.dt, t, xi, xe, dxi, vprop.view(), kprop.view(), idx, 1.0, aar, 1, 1);
            };
            const auto got = march(step, c.dt, {c.at[0], c.at[1], c.at[2]});
            for (int32_t k = 0; k < 3; ++k) {
                EXPECT_NEAR(got[k], c.scheme[k], 2e-4) << c.what << " variant " << variant << " t " << c.at[k];
                EXPECT_NEAR(got[k], c.closed[k], c.tolerance) << c.what << " variant " << variant;
            }
        }
    }
}

// Coupling 2 in the rate form, h = 0.75: f_beta = (0.25/0.5)^1 = 0.5 and
// f_gamma = (0.25/0.5)^2 = 0.25 make R = (60/0.25)/(30/0.5) = 4, while the
// divisor's f_beta cancels the division of TAUC: the rate is that of
// tau = 30 with E = exp(-4), closed form with tau_l = 120.
TEST_F(SwellingKinetics, RateFormHumidityCoupling2) {
    times(kIdx, 20.0, 30.0, 60.0);
    const double hum[] = {0.5, 0.5, 0.5, 1.0, 1.0, 2.0}; // SALPHA SBETA SGAMA NALPHA NBETA NGAMA
    for (int32_t k = 0; k < 6; ++k) vprop(kIdx + 1 + k) = hum[k];
    kprop(7) = 2;
    aar.iaar = 1;
    auto step = [&](double xi, double &xe, double &dxi) {
        kinchemoe2(10.0, kTref, xi, xe, dxi, vprop.view(), kprop.view(), kIdx, 0.75, aar, 1, 1);
    };
    const auto got = march(step, 10.0, {50, 100, 200});
    const double scheme[] = {0.077283, 0.352185, 0.936881};
    const double at[] = {50, 100, 200};
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(got[k], scheme[k], 2e-4) << at[k];
        EXPECT_NEAR(got[k], closed_form(at[k], 30.0, 120.0), 0.03) << at[k];
    }
    // Below both thresholds the factors are replaced by 0.0001 (4-byte): R
    // is TAUL / TAUC again, as with factors of 1 (thresholds and exponents
    // 0), and the step still advances.
    double xe = 0.0, dxi = 0.0;
    kinchemoe2(10.0, kTref, 0.0, xe, dxi, vprop.view(), kprop.view(), kIdx, 0.2, aar, 1, 1);
    for (const int32_t k : {2, 3, 5, 6}) vprop(kIdx + k) = 0.0;
    double x1 = 0.0, d1 = 0.0;
    kinchemoe2(10.0, kTref, 0.0, x1, d1, vprop.view(), kprop.view(), kIdx, 0.2, aar, 1, 1);
    EXPECT_GT(dxi, 0.0);
    EXPECT_NEAR(xe, x1, 1e-12);
}

// Chemical law 2, IAAR 1, IHUM 1 at TREF and h = 1: v = fy(1) in single
// precision, lambda = TAUL / TAUC = 2, xi(t) = (1 - e^(-t v/30)) /
// (1 + e^(2 - t v/30)) (1 - 5/(t + 10)); summed over steps of 10.
TEST_F(SwellingKinetics, Law2ClosedForm) {
    struct Law2Case {
        const char *what;
        int32_t iaar, ihum;
        double h;
        std::function<double(double)> want;
    };
    const double v1 = static_cast<double>(static_cast<float>(fy(1.0)));
    const Law2Case cases[] = {
        {"IAAR 1, IHUM 1", 1, 1, 1.0,
         [&](double t) {
             return (1 - std::exp(-t * v1 / 30)) / (1 + std::exp(2 - t * v1 / 30)) * (1 - 5 / (t + 10));
         }},
        // Sulfate kinds: both times also take fy(1), the rate v = fy(1).
        {"IAAR 2, IHUM 1", 2, 1, 1.0,
         [&](double t) {
             const double tc = 30 * fy(1.0);
             return (1 - std::exp(-t * v1 / tc)) / (1 + std::exp(2 - t * v1 / tc)) * (1 - 5 / (t + 10));
         }},
        // IHUM 2 at h = 0.75: v = 0.5, l = 0.25, lambda = 60 v / (l 30) = 4.
        {"IAAR 1, IHUM 2", 1, 2, 0.75,
         [&](double t) { return (1 - std::exp(-t * 0.5 / 30)) / (1 + std::exp(4 - t * 0.5 / 30)) * (1 - 5 / (t + 10)); }},
    };
    const double want_first[] = {0.317365, 0.738178, 0.966935};
    for (const Law2Case &c : cases) {
        vprop.fill(0.0);
        const int32_t idx = c.iaar == 1 ? 8 : 12;
        const double chem[] = {20.0, 30.0, 60.0, 5.0, 10.0};
        for (int32_t k = 0; k < 5; ++k) vprop(4 + k) = chem[k];
        for (int32_t s = 1; s <= 4 && c.iaar != 1; ++s) vprop(8 + s) = 1000.0 * s;
        const double hum[] = {0.5, 0.5, 0.5, 1.0, 1.0, 2.0};
        for (int32_t k = 0; k < 6 && c.ihum == 2; ++k) vprop(idx + 1 + k) = hum[k];
        kprop(7) = c.ihum;
        aar.iaar = c.iaar;
        auto step = [&](double xi, double &xe, double &dxi) {
            kinchem(10.0, kTref, xi, xe, dxi, vprop.view(), kprop.view(), idx, c.h, aar);
        };
        const auto got = march(step, 10.0, {50, 100, 200});
        const double at[] = {50, 100, 200};
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(got[k], c.want(at[k]), 1e-9) << c.what << " " << at[k];
            if (c.iaar == 1 && c.ihum == 1) {
                EXPECT_NEAR(got[k], want_first[k], 1e-6) << at[k];
            }
        }
    }
    // With ATT1 = 0 the plain closed form; a step of no length adds nothing.
    vprop.fill(0.0);
    const double chem[] = {20.0, 30.0, 60.0, 0.0, 10.0};
    for (int32_t k = 0; k < 5; ++k) vprop(4 + k) = chem[k];
    kprop(7) = 1;
    aar.iaar = 1;
    dynir.time = 50.0;
    double xe = 0.0, dxi = 0.0;
    kinchem(50.0, kTref, 0.0, xe, dxi, vprop.view(), kprop.view(), 8, 1.0, aar);
    EXPECT_NEAR(xe, closed_form(50.0 * v1, 30.0, 60.0), 1e-12);
    kinchem(0.0, kTref, 0.25, xe, dxi, vprop.view(), kprop.view(), 8, 1.0, aar);
    EXPECT_EQ(xe, 0.25);
    EXPECT_EQ(dxi, 0.0);
}

TEST_F(SwellingKinetics, RateFormEdgeCases) {
    double xe = -1.0, dxi = -1.0;
    // No chemical reals: the reaction counts as complete.
    kinchemoel(1, 1, 10.0, kTref, 0.3, xe, dxi, vprop.view(), kIdx, 1.0);
    EXPECT_EQ(xe, 1.0);
    EXPECT_EQ(dxi, 0.0);
    xe = dxi = -1.0;
    kinchemoe2(10.0, kTref, 0.3, xe, dxi, vprop.view(), kprop.view(), kIdx, 1.0, aar, 1, 1);
    EXPECT_EQ(xe, 1.0);
    EXPECT_EQ(dxi, 0.0);

    // A step of no length, and no characteristic time: no advance (and the
    // sub-step quotient is never formed with TAUC = 0).
    for (const double tauc : {30.0, 0.0, -30.0}) {
        const double dt = tauc == 30.0 ? 0.0 : 10.0;
        times(kIdx, 20.0, tauc, 60.0);
        xe = dxi = -1.0;
        kinchemoel(1, 1, dt, kTref, 0.3, xe, dxi, vprop.view(), kIdx, 1.0);
        EXPECT_EQ(xe, 0.3) << tauc;
        EXPECT_EQ(dxi, 0.0) << tauc;
    }

    // xi = 1 stays 1: the affinity 1 - xi is 0.
    times(kIdx, 20.0, 30.0, 60.0);
    kinchemoel(1, 1, 10.0, kTref, 1.0, xe, dxi, vprop.view(), kIdx, 1.0);
    EXPECT_EQ(xe, 1.0);
    EXPECT_EQ(dxi, 0.0);

    // TAUC 50: a step of 10 is two sub-steps of 5, one of 12.5 three of
    // 12.5/3 (each the same arithmetic as that many single-sub-step steps).
    times(kIdx, 20.0, 50.0, 60.0);
    struct Split {
        double dt;
        int32_t n;
    };
    for (const Split s : {Split{10.0, 2}, Split{12.5, 3}}) {
        kinchemoel(1, 1, s.dt, kTref, 0.1, xe, dxi, vprop.view(), kIdx, 1.0);
        double xs = 0.1;
        for (int32_t k = 0; k < s.n; ++k) {
            double out = 0.0, d = 0.0;
            kinchemoel(1, 1, s.dt / s.n, kTref, xs, out, d, vprop.view(), kIdx, 1.0);
            xs = out;
        }
        EXPECT_EQ(xe, xs) << s.dt;
        // The backward-Euler sub-step solved exactly (a quadratic): n of
        // them match to the fixed point's tolerance, n - 1 do not.
        auto exact = [](double x0, double dt, int32_t n) {
            const double tc = 50.0 * fc(1.0), e = std::exp(-60.0 * fl(1.0) / tc);
            const double k = dt / n / ((1.0 + e) * tc), b = 1.0 - k + k * e;
            for (int32_t i = 0; i < n; ++i) x0 = (-b + std::sqrt(b * b + 4.0 * k * (x0 + k * e))) / (2.0 * k);
            return x0;
        };
        EXPECT_NEAR(xe, exact(0.1, s.dt, s.n), 2e-5) << s.dt;
        EXPECT_GT(std::fabs(xe - exact(0.1, s.dt, s.n - 1)), 1e-4) << s.dt;
    }
}

// Law 2 without attenuation (ATT1 = 0) and ATT2 = 0: the first step, from
// t = 0, is the plain closed form (no 0/0 at t = -ATT2).
TEST_F(SwellingKinetics, Law2WithoutAttenuationFromTimeZero) {
    const double chem[] = {20.0, 30.0, 60.0, 0.0, 0.0};
    for (int32_t k = 0; k < 5; ++k) vprop(4 + k) = chem[k];
    aar.iaar = 1;
    dynir.time = 10.0;
    double xe = -1.0, dxi = -1.0;
    kinchem(10.0, kTref, 0.0, xe, dxi, vprop.view(), kprop.view(), 8, 1.0, aar);
    const double v1 = static_cast<double>(static_cast<float>(fy(1.0)));
    EXPECT_NEAR(xe, closed_form(10.0 * v1, 30.0, 60.0), 1e-12);
    EXPECT_NEAR(dxi, xe, 1e-15);
}

// A TAUC tiny beside the step asks for more sub-steps of TAUC/10 than the
// bound (100000 a step): the run stops naming TAUC instead of stepping on.
TEST_F(SwellingKinetics, RateFormBoundsItsSubSteps) {
    times(kIdx, 20.0, 1e-6, 60.0);
    double xe = 0.0, dxi = 0.0;
    EXPECT_EQ(voran::testing::exit_status_of([&] {
                  kinchemoel(1, 1, 10.0, kTref, 0.1, xe, dxi, vprop.view(), kIdx, 1.0);
              }),
              1);
    EXPECT_NE(screen().find(" **** TAUC = 1.00000E-06 incorrect value ****"), std::string::npos) << screen();
    EXPECT_NE(screen().find("STOP in KINCHEMOE, IERRVQ = 1001"), std::string::npos) << screen();
    // At the bound itself the step is integrated.
    restart();
    times(kIdx, 20.0, 1e-3, 60.0);
    kinchemoel(1, 1, 9.99, kTref, 0.1, xe, dxi, vprop.view(), kIdx, 1.0);
    EXPECT_TRUE(std::isfinite(xe));
    EXPECT_GT(xe, 0.1);
}

// Law 2 with IHUM 2 and h below SGAMA: l = 0 stops at once with three lines.
TEST_F(SwellingKinetics, Law2StopsWithoutLatencyFactor) {
    const double chem[] = {20.0, 30.0, 60.0, 5.0, 10.0};
    for (int32_t k = 0; k < 5; ++k) vprop(4 + k) = chem[k];
    const double hum[] = {0.2, 0.2, 0.5, 1.0, 1.0, 2.0};
    for (int32_t k = 0; k < 6; ++k) vprop(9 + k) = hum[k];
    kprop(7) = 2;
    aar.iaar = 1;
    dynir.time = 10.0;
    double xe = 0.0, dxi = 0.0;
    EXPECT_EQ(testing::exit_status_of(
                  [&] { kinchem(10.0, kTref, 0.0, xe, dxi, vprop.view(), kprop.view(), 8, 0.4, aar); }),
              1);
    EXPECT_NE(screen().find("LG ZERO\nDans le couplage avec l'humidite\nle SGAMA doit etre egale a zero"),
              std::string::npos)
        << screen();
}

TEST_F(SwellingKinetics, TablesAndCensus) {
    const int32_t rows[][2] = {{5, 3}, {10, 6}, {47, 9}, {48, 12}, {57, 6}, {59, 5}, {108, 8},
                               {1, 0}, {11, 0}, {120, 0}, {0, 0}, {121, 0}, {-4, 0}};
    for (const auto &r : rows) EXPECT_EQ(jalka(r[0]), r[1]) << r[0];
    EXPECT_EQ(kalka(1), 3);
    EXPECT_EQ(kalka(2), 0);
    EXPECT_EQ(krgib(1), 3);
    EXPECT_EQ(krgib(2), 5);
    EXPECT_EQ(krgib(3), 0);

    // Groups 107, 107 with ILOIV 47, and 10 with KPROP(4) = 5.
    elem.ncg = 10;
    elem.ngrpe = 3;
    FArray<int32_t> all(30);
    all.fill(0);
    all(1) = 107;
    all(11) = 107;
    all(14) = 47;
    all(21) = 10;
    all(24) = 5;
    int32_t n107 = -1, nvisc = -1;
    cal107(all.view(), n107, nvisc);
    EXPECT_EQ(n107, 2);
    EXPECT_EQ(nvisc, 2);
}

} // namespace
} // namespace voran
