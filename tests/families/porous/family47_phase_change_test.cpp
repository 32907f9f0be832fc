// Liquid-vapour exchange of family 47: the coefficient mu of models 6 and
// 76 against its closed form, the exchange rates kept in the element state
// by the constitutive pass, and the element vector of the volume and heat
// rates on one unit-square Q4 element with a centre point.
#include "families/porous/family47.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

constexpr double kT0 = 293.0;

// Model 6: RO 1000, 0.6, 1.2; PORL 0.2, PORG 0.1, NLL 0.03; P0l 1e5,
// P0v 2300, P0a 1e5, T0 293, Cpv 1900, Cpa 1000, L 2.45e6, Mu at 34.
FArray<double> three_fluid(double ro2 = 0.6, double mu = 1e-3) {
    const std::vector<double> v = {2000, 2.6, 0.3, 1000, ro2, 1.2, 0.2, 0.1, 0.03, 1e-18, 1e-18, 0.0,
                                   2e-18, 2e-18, 0.0, 1e-5, 1e-5, 0.0, 1e4, 2.0, 2.0, 0.5, 0.7, 0.1,
                                   0.2, 0.3, 1e5, 2300, 1e5, kT0, 1900, 1000, 2.45e6, mu};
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

class PhaseChange : public voran::testing::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        esexe.listing_unit = 6;
    }
    int mu_lines() const {
        int n = 0;
        std::istringstream in(screen());
        std::string l;
        while (std::getline(in, l))
            if (l.find("Coefficient mu...........=") != std::string::npos) ++n;
        return n;
    }
    // The rates after chphas from w = (5, 6, 7) at p = (p1, p2, 9e4), T0.
    std::vector<double> exchange(FArray<double> &v, int32_t imod, double p1, double p2) {
        FArray<double> p(3), w(3);
        p(1) = p1;
        p(2) = p2;
        p(3) = 9e4;
        w(1) = 5;
        w(2) = 6;
        w(3) = 7;
        FArray<int32_t> k = kprop(imod, imod == 6 || imod == 76 ? 3 : 2);
        chphas(p.view(), p.view(), kT0, Tensor{}, w.view(), v.view(), k.view(), 2, k(3));
        return {w(1), w(2), w(3)};
    }
};

// Hand values at eps = 0: phi = 0.3, S = 2/3, dS = -0.1, so N11 = 0.03,
// N12 = N21 = -0.03, N22 = 0.03 + 0.1 / P0v; rho1 = 1000, the vapour
// rho2 = RO2 p2 / P0v; g1 = (p1 - P0l)/1000, g2 = (P0v/RO2) ln(p2/P0v).
double hand_mu(double ro2, double p2) {
    const double rho1 = 1000.0, rho2 = ro2 * p2 / 2300.0;
    const double n11 = 0.03, n12 = -0.03, n22 = 0.03 + 0.1 / 2300.0;
    const double a = rho1 * (rho1 * n11 - rho2 * n12), b = rho2 * (rho2 * n22 - rho1 * n12);
    const double c = (1 / (rho1 * rho1) - 1 / (rho2 * rho2)) / (1 / (rho1 * rho1) + 1 / (rho2 * rho2));
    return 0.25 * (a + b - c * (b - a));
}

TEST_F(PhaseChange, ExchangeMovesMassBetweenLiquidAndVapour) {
    FArray<double> v = three_fluid();
    const double g1 = (2e5 - 1e5) / 1000.0, g2 = (2300.0 / 0.6) * std::log(2.0);
    const double mu = hand_mu(0.6, 4600.0);
    const std::vector<double> w = exchange(v, 6, 2e5, 4600.0);
    EXPECT_NEAR(w[0], 5.0 + mu * (g1 - g2), 1e-9 * std::abs(mu * g2));
    EXPECT_NEAR(w[1], 6.0 - mu * (g1 - g2), 1e-9 * std::abs(mu * g2));
    EXPECT_EQ(w[2], 7.0);
    EXPECT_EQ(mu_lines(), 1);
}

TEST_F(PhaseChange, EqualDensitiesGiveTheMeanOfAAndB) {
    // RO2 = 1000 and p2 = P0v: rho2 = rho1, c = 0, g2 = 0.
    FArray<double> v = three_fluid(1000.0);
    const double a = 1000.0 * (1000.0 * 0.03 + 1000.0 * 0.03);
    const double b = 1000.0 * (1000.0 * (0.03 + 0.1 / 2300.0) + 1000.0 * 0.03);
    const std::vector<double> w = exchange(v, 6, 2e5, 2300.0);
    EXPECT_NEAR((w[0] - 5.0) / 100.0, (a + b) / 4.0, 1e-9 * (a + b));
    EXPECT_NE(screen().find("Coefficient mu...........="), std::string::npos);
}

TEST_F(PhaseChange, SmallOrNegativeCoefficientStopsTheExchange) {
    for (double coefficient : {0.0, 1e-21, -1.0}) {
        FArray<double> v = three_fluid(0.6, coefficient);
        const std::vector<double> w = exchange(v, 6, 2e5, 4600.0);
        EXPECT_EQ(w[0], 5.0);
        EXPECT_EQ(w[1], 6.0);
    }
    EXPECT_EQ(mu_lines(), 3);
    EXPECT_NE(screen().find("          Coefficient mu...........= 0.00000E+00"), std::string::npos) << screen();
}

TEST_F(PhaseChange, OtherModelsClearTheRatesSilently) {
    FArray<double> v = three_fluid();
    for (int32_t imod : {1, 77}) {
        const std::vector<double> w = exchange(v, imod, 2e5, 4600.0);
        EXPECT_EQ(w[0], 0.0);
        EXPECT_EQ(w[1], 0.0);
    }
    EXPECT_EQ(mu_lines(), 0);
}

// One unit-square Q4 with one centre point: weight 4, N = 1/4, area 1, so
// each node receives a quarter of a point rate.
struct Element {
    FArray<double> x = FArray<double>(8), ib = FArray<double>(1 + 4 + 8), va = FArray<double>(24),
                   vb = FArray<double>(24), s = FArray<double>(60), r = FArray<double>(24);
    Element(double p1, double p2, double p3, double t) {
        const double cx[] = {0, 1, 1, 0}, cy[] = {0, 0, 1, 1};
        const double dxi[] = {-0.25, 0.25, 0.25, -0.25}, deta[] = {-0.25, -0.25, 0.25, 0.25};
        ib(1) = 4.0;
        for (int32_t j = 1; j <= 4; ++j) {
            x(2 * j - 1) = cx[j - 1];
            x(2 * j) = cy[j - 1];
            ib(1 + j) = 0.25;
            ib(5 + 2 * j - 1) = dxi[j - 1];
            ib(5 + 2 * j) = deta[j - 1];
            const int32_t b = (j - 1) * 6;
            va(b + 3) = p1;
            va(b + 4) = p2;
            va(b + 5) = p3;
            va(b + 6) = t;
            vb(b + 3) = 123.0;
        }
        // Point states of 15 values per point, one point per element.
        cont.nsig = 15;
        cont.ncomp = 15;
    }
    FView<double> shapes() { return ib.at(2); }
    FView<double> derivatives() { return ib.at(6); }
};

TEST_F(PhaseChange, ConstitutivePassStoresTheRatesOfThatPass) {
    FArray<double> v = three_fluid();
    FArray<int32_t> k = kprop(6, 3);
    Element e(2e5, 4600.0, 9e4, kT0);
    e.s(58) = 50.0;
    e.s(59) = 60.0;
    e.s(60) = 70.0;
    e.s(57) = 11.0;
    const double mu = hand_mu(0.6, 4600.0);
    const double rate = mu * (100.0 - (2300.0 / 0.6) * std::log(2.0));
    for (int pass = 0; pass < 2; ++pass) {
        chmpns(e.x.view(), e.s.view(), e.vb.view(), e.va.view(), e.shapes(), e.derivatives(), v.view(), k.view(), 2,
               4, 4, 1);
        EXPECT_NEAR(e.s(58), rate, 1e-9 * std::abs(rate)) << pass;
        EXPECT_NEAR(e.s(59), -rate, 1e-9 * std::abs(rate)) << pass;
        EXPECT_EQ(e.s(60), 0.0) << pass;
        EXPECT_EQ(e.s(57), 11.0) << pass;
    }
    // Other modes leave the slots and write nothing.
    const std::string before = screen();
    chmpns(e.x.view(), e.s.view(), e.vb.view(), e.va.view(), e.shapes(), e.derivatives(), v.view(), k.view(), 2, 0,
           4, 1);
    EXPECT_NEAR(e.s(58), rate, 1e-9 * std::abs(rate));
    EXPECT_EQ(screen(), before);
    // Model 77 has no exchange: its slots hold zero rates after a pass.
    FArray<int32_t> k77 = kprop(77, 2);
    Element g(1e5, 1.1e5, 0.0, kT0);
    g.s(59) = 4.0;
    g.s(60) = 4.0;
    FArray<double> w(40);
    chmpns(g.x.view(), g.s.view(), g.vb.view(), g.va.view(), g.shapes(), g.derivatives(), w.view(), k77.view(), 2,
           4, 4, 1);
    EXPECT_EQ(g.s(59), 0.0);
    EXPECT_EQ(g.s(60), 0.0);
}

TEST_F(PhaseChange, ResidualOfTheStoredRates) {
    FArray<double> v = three_fluid();
    FArray<int32_t> k = kprop(6, 3);
    Element e(2e5, 4600.0, 9e4, kT0);
    e.s(58) = 2.0;
    e.s(59) = -2.0;
    e.s(60) = 0.5;
    rcmpns(k.view(), v.view(), e.x.view(), e.ib.view(), e.s.view(), e.r.view(), e.vb.view(), e.va.view(), 2, 4, 24,
           1);
    // rho = (1000, 0.6 x 2, 1.2 x 0.9); entropies: liquid 0, vapour
    // -(P0v/(RO2 T0)) ln 2 + L/T0, air -(P0a/(RO3 T0)) ln 0.9.
    const double s2 = -(2300.0 / (0.6 * kT0)) * std::log(2.0) + 2.45e6 / kT0;
    const double s3 = -(1e5 / (1.2 * kT0)) * std::log(0.9);
    for (int32_t j = 1; j <= 4; ++j) {
        const int32_t b = (j - 1) * 6;
        EXPECT_EQ(e.r(b + 1), 0.0);
        EXPECT_EQ(e.r(b + 2), 0.0);
        EXPECT_NEAR(e.r(b + 3), 2.0 / 1000.0 / 4.0, 1e-15);
        EXPECT_NEAR(e.r(b + 4), -2.0 / 1.2 / 4.0, 1e-12);
        EXPECT_NEAR(e.r(b + 5), 0.5 / 1.08 / 4.0, 1e-12);
        EXPECT_NEAR(e.r(b + 6), -(-2.0 * s2 + 0.5 * s3) / 4.0, 1e-9);
    }
    // After a constitutive pass the phase rows carry the stored rates.
    chmpns(e.x.view(), e.s.view(), e.vb.view(), e.va.view(), e.shapes(), e.derivatives(), v.view(), k.view(), 2, 4,
           4, 1);
    rcmpns(k.view(), v.view(), e.x.view(), e.ib.view(), e.s.view(), e.r.view(), e.vb.view(), e.va.view(), 2, 4, 24,
           1);
    EXPECT_NEAR(e.r(3), e.s(58) / 1000.0 / 4.0, 1e-12 * std::abs(e.s(58)));
    EXPECT_NEAR(e.r(4), e.s(59) / 1.2 / 4.0, 1e-12 * std::abs(e.s(59)));
    EXPECT_EQ(e.r(5), 0.0);
    EXPECT_NEAR(e.r(6), -(e.s(59) * s2) / 4.0, 1e-9 * std::abs(e.s(59) * s2));
    // Axisymmetry weighs 2 pi r, r = 1/2 at the centre.
    FArray<int32_t> ka = kprop(6, 3, 2);
    rcmpns(ka.view(), v.view(), e.x.view(), e.ib.view(), e.s.view(), e.r.view(), e.vb.view(), e.va.view(), 2, 4, 24,
           1);
    EXPECT_NEAR(e.r(3), e.s(58) / 1000.0 / 4.0 * M_PI, 1e-12 * std::abs(e.s(58)));
}

} // namespace
} // namespace voran
