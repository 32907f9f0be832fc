// Linear inclusions at a point against hand-computed values: the direction
// and modulus of the arrangements of a toolbox line (rnfloc) and of model
// 43's families (calren), the axial law on every branch (intrnf), and the
// phase quantities of the reinforced-soil families (calrn2): volume-fraction
// factor, corrosion, stiffness loss, interaction coefficients and the stops.
#include "laws/toolbox/toolbox.hpp"

#include "records/modules.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

constexpr double kRad = 0.017453292519943295;

struct Point {
    double x, y, z;
};

std::array<double, 3> located(std::vector<double> p, std::vector<double> g, Point at, int32_t nat) {
    p.resize(40, 0.0);
    g.resize(40, 0.0);
    std::array<double, 3> out{-1.0, -1.0, -1.0};
    rnfloc(FView<double>(p.data(), 40), FView<double>(g.data(), 40), at.x, at.y, at.z, FView<double>(out.data(), 3),
           nat);
    return out;
}

TEST(Rnfloc, ArrangementsGiveTheirDirectionAndModulus) {
    const std::vector<double> p{1.0, 2.0e5, 0.01};
    struct Case {
        const char *name;
        std::vector<double> g;
        Point at;
        int32_t nat;
        double theta, phi, e;
    };
    const Case cases[] = {
        {"homogeneous, plane strain", {1, 30, 0.01}, {3, 7, 0}, 1, 30, 0, 2000},
        {"homogeneous, plane stress", {1, 30, 0.01}, {3, 7, 0}, 3, 30, 0, 2000},
        {"radial, straight above", {2, 1, 1, 0.5}, {1, 3, 0}, 1, 90, 0, 2e5 * 0.5 / 2},
        {"radial, one side", {2, 0, 0, 0.5}, {1, 1, 0}, 1, 45, 0, 2e5 * 0.5 / std::sqrt(2.0)},
        {"radial, opposite side", {2, 0, 0, 0.5}, {-2, -2, 0}, 1, 45, 0, 2e5 * 0.5 / std::sqrt(8.0)},
        {"homogeneous, axisymmetry", {1, 0.01}, {2, 1, 0}, 2, 90, 0, 2000},
        {"radial, axisymmetry", {2, 0.01}, {4, 1, 0}, 2, 0, 0, 500},
        {"divergent, axisymmetry", {3, 20, 0.01}, {2, 1, 0}, 2, 70, 0, 1000},
        {"spherical, axisymmetry, d = 2", {4, 1, 0.04}, {0, 3, 0}, 2, 90, 0, 2e5 * 0.04 / 4},
        {"spherical, axisymmetry, below on the axis", {4, 1, 0.04}, {0, -3, 0}, 2, -90, 0, 2e5 * 0.04 / 16},
        {"spherical, axisymmetry, beside", {4, 1, 0.04}, {1, 2, 0}, 2, 45, 0, 2e5 * 0.04 / 2},
        {"homogeneous, 3D", {1, 20, 10, 0.01}, {1, 2, 3}, 4, 20, 10, 2000},
        {"radial round Oz, 3D", {2, 0, 0, 0, 0, 90, 0.5}, {2, 0, 5}, 4, 0, 0, 2e5 * 0.5 / 2},
        {"radial round Ox, 3D", {2, 0, 0, 0, 0, 0, 0.5}, {4, 0, 3}, 4, 0, 90, 2e5 * 0.5 / 3},
        {"divergent at 45 degrees, 3D", {3, 0, 0, 0, 0, 90, 45, 0.5}, {1, 0, 4}, 4, 0, 45, 2e5 * 0.5},
        {"spherical, 3D", {4, 0, 0, 0, 0.5}, {-1, 1, std::sqrt(2.0)}, 4, 135, 45, 2e5 * 0.5 / 4},
        {"code outside the table", {7, 1, 1, 1}, {1, 1, 1}, 1, 0, 0, 0},
        {"plane stress without geometry values", {1}, {1, 1, 0}, 3, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const auto out = located(p, c.g, c.at, c.nat);
        EXPECT_NEAR(out[0], c.theta, 1e-10) << c.name;
        EXPECT_NEAR(out[1], c.phi, 1e-10) << c.name;
        EXPECT_NEAR(out[2], c.e, 1e-9 * std::max(1.0, c.e)) << c.name;
    }
}

TEST(Calren, FamiliesOfModel43GiveTheirDirections) {
    // Plane strain: family 1 homogeneous at 30 degrees, family 2 radial
    // round (1, 0); axisymmetry: divergent and spherical; 3D: homogeneous
    // and radial round Oz.
    FArray<double> coords{0, 0, 2, 0, 2, 2, 0, 2};
    FArray<double> fn{0, 0, 0, 1}; // the point is node 4, (0, 2)
    struct Case {
        const char *name;
        int32_t imod, inat;
        std::vector<std::pair<int, double>> words;
        double out[7];
    };
    const double k = 2e5;
    const Case cases[] = {
        {"plane strain, two families",
         43,
         1,
         {{7, 2}, {8, 0}, {9, k}, {13, 30}, {15, 0.01}, {16, 1}, {17, k}, {21, 1}, {22, 0}, {23, 0.5}},
         {2, 30, 0, 2000, std::atan(-2.0) / kRad, 0, k * 0.5 / std::sqrt(5.0)}},
        {"plane strain, straight below the centre",
         43,
         1,
         {{7, 1}, {8, 1}, {9, k}, {13, 0}, {14, 3}, {15, 0.5}},
         {1, -90, 0, k * 0.5, 0, 0, 0}},
        {"axisymmetry on the axis", 43, 2, {{7, 1}, {8, 3}, {9, k}, {13, 5}, {15, 0.09}}, {1, 90, 0, k * 0.01, 0, 0, 0}},
        {"another model", 10, 1, {{7, 2}, {8, 0}, {9, k}, {15, 0.01}}, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        FArray<double> vprop(40);
        vprop.fill(0.0);
        for (auto [w, v] : c.words) vprop(w) = v;
        FArray<int32_t> kprop{c.imod, c.inat};
        FArray<double> out(7);
        out.fill(-1.0);
        calren(coords.view(), vprop.view(), kprop.view(), fn.view(), out.view(), 0, 2, 4);
        for (int32_t i = 1; i <= 7; ++i) EXPECT_NEAR(out(i), c.out[i - 1], 1e-9 * std::max(1.0, std::fabs(c.out[i - 1])))
            << c.name << " " << i;
    }
    // 3D: family 1 homogeneous (alpha 20, beta 10), family 2 radial round Oz.
    FArray<double> c3{2, 0, 5};
    FArray<double> f3{1};
    FArray<double> vprop(40);
    vprop.fill(0.0);
    vprop(7) = 2;
    vprop(8) = 0, vprop(9) = k, vprop(16) = 20, vprop(17) = 10, vprop(19) = 0.01;
    vprop(20) = 1, vprop(21) = k, vprop(29) = 90, vprop(31) = 0.5;
    FArray<int32_t> kprop{43, 0};
    FArray<double> out(7);
    calren(c3.view(), vprop.view(), kprop.view(), f3.view(), out.view(), 0, 3, 1);
    const double expected[7] = {2, 20, 10, 2000, 0, 0, k * 0.5 / 2};
    for (int32_t i = 1; i <= 7; ++i) EXPECT_NEAR(out(i), expected[i - 1], 1e-9 * std::max(1.0, expected[i - 1])) << i;
}

class InclusionStops : public testing::ModelSandbox {};

TEST_F(InclusionStops, PointAtTheConvergencePointStops) {
    EXPECT_EQ(exit_status_of([&] { located({1, 2e5}, {2, 1, 1, 0.5}, {1, 1 + 1e-12, 0}, 1); }), 1);
    EXPECT_NE(listing().find("Convergence point is too close to a computation point"), std::string::npos)
        << listing() << screen();
    EXPECT_NE((listing() + screen()).find("RNFLOC"), std::string::npos) << listing() << screen();
}

// One call of the axial law along x.
struct Law {
    double sr = 0.0, ep = 0.0, r = 9.0;
    double nt = 0.5, nc = 0.25;
    int32_t w5 = 0, w6 = 0, iflag = 0;

    void call(double strain, int32_t icomp, double e = 1000.0, double e7 = 1000.0, double epr = 1e-4,
              double epc = 1e-2, double theta = 0.0, double phi = 0.0, int32_t ndim = 2) {
        Tensor eps;
        eps(1, 1) = strain;
        intrnf(eps, sr, ep, r, theta, phi, e, e7, nt, nc, epr, epc, icomp, w5, w6, iflag, ndim);
    }
};

class AxialLaw : public ::testing::Test {
  protected:
    void SetUp() override { plas = Plas{}, plas.imet = 2; }
    void TearDown() override { plas = Plas{}; }
};

TEST_F(AxialLaw, ElasticLawHasNoLimit) {
    Law l;
    l.call(1e-2, 1);
    EXPECT_DOUBLE_EQ(l.sr, 10.0);
    EXPECT_EQ(l.r, 0.0);
    EXPECT_EQ(l.iflag, 0);
    // The strain along the direction: 2 sin(theta) eps(1,2) at 90 degrees;
    // in 2D the out-of-plane angle is ignored.
    Law m;
    Tensor eps;
    eps(1, 2) = 5e-4;
    eps(1, 3) = 7.0;
    intrnf(eps, m.sr, m.ep, m.r, 90 * kRad, 30 * kRad, 1000.0, 0.0, m.nt, m.nc, 0, 0, 1, m.w5, m.w6, m.iflag, 2);
    EXPECT_NEAR(m.sr, 1.0, 1e-12);
}

TEST_F(AxialLaw, PlasticLawCapsTheStressAtItsLimits) {
    Law l;
    l.call(1e-3, 2);
    EXPECT_DOUBLE_EQ(l.sr, 0.5);
    EXPECT_DOUBLE_EQ(l.ep, 0.5e-3);
    EXPECT_DOUBLE_EQ(l.r, -0.5);
    EXPECT_EQ(l.iflag, 1);
    EXPECT_EQ(l.w5, 1);
    EXPECT_EQ(l.w6, 1);
    Law c;
    c.call(-1e-3, 2);
    EXPECT_DOUBLE_EQ(c.sr, -0.25);
    EXPECT_DOUBLE_EQ(c.ep, -0.75e-3);
    // A yielded point under IMET 1 predicts with E from its converged force
    // (the whole excess becomes plastic strain); its residual is the force
    // change beyond the matrix's E / 1000.
    plas.imet = 1;
    Law y;
    y.w5 = 1;
    y.call(1e-3, 2);
    EXPECT_DOUBLE_EQ(y.sr, 0.5);
    EXPECT_DOUBLE_EQ(y.ep, 0.5e-3);
    EXPECT_DOUBLE_EQ(y.r, 0.5 - 1e-3);
    EXPECT_EQ(y.w5, 1);
    // Under IMET 2 a tangent state of 4 selects the matrix's E / 1000 for
    // this call only; an elastic step follows E.
    plas.imet = 2;
    Law t;
    t.w6 = 4;
    t.call(1e-4, 2);
    EXPECT_DOUBLE_EQ(t.sr, 0.1);
    EXPECT_DOUBLE_EQ(t.r, 0.1 - 1e-4);
    EXPECT_EQ(t.w6, 4);
}

TEST_F(AxialLaw, BrittleLawBreaksAtTheFirstExcess) {
    Law l;
    l.call(1e-3, 3);
    EXPECT_EQ(l.sr, 0.0);
    EXPECT_DOUBLE_EQ(l.ep, 1e-3);
    EXPECT_EQ(l.w5, 2);
    EXPECT_EQ(l.w6, 2);
    // Broken: the limits become 0 and any stress is released.
    l.w6 = 0;
    l.call(-1e-4, 3);
    EXPECT_EQ(l.nt, 0.0);
    EXPECT_EQ(l.nc, 0.0);
    EXPECT_EQ(l.sr, 0.0);
    EXPECT_DOUBLE_EQ(l.ep, 0.9e-3);
}

TEST_F(AxialLaw, PlasticBrittleLawBreaksBeyondItsPlasticStrain) {
    for (int32_t icomp : {4, 8, 10, 11, 12}) {
        Law l;
        l.call(1e-3, icomp);
        EXPECT_EQ(l.sr, 0.0) << icomp;
        EXPECT_EQ(l.w5, 2) << icomp;
        EXPECT_DOUBLE_EQ(l.ep, 1e-3) << icomp; // the yield excess and then the released limit
        // Later calls move all the strain into the plastic strain.
        l.w6 = 0;
        l.call(-2e-4, icomp);
        EXPECT_EQ(l.sr, 0.0) << icomp;
        EXPECT_DOUBLE_EQ(l.ep, 0.8e-3) << icomp;
        EXPECT_EQ(l.nt, 0.0) << icomp;
    }
    // Yield in compression short of its largest plastic strain.
    Law c;
    c.call(-1e-3, 4);
    EXPECT_DOUBLE_EQ(c.sr, -0.25);
    EXPECT_EQ(c.w5, 1);
    Law b;
    b.call(-1e-3, 4, 1000.0, 1000.0, 1e-4, 1e-4);
    EXPECT_EQ(b.sr, 0.0);
    EXPECT_EQ(b.w5, 2);
    EXPECT_DOUBLE_EQ(b.ep, -1e-3);
}

TEST_F(AxialLaw, StiffnessLossVariantsFollowTheModulus) {
    // The modulus halves: the stress first halves, then the predictor.
    for (int32_t icomp : {101, 102, 104, 108, 110, 111, 112}) {
        Law l;
        l.sr = 0.4;
        l.call(1e-4, icomp, 500.0, 1000.0);
        EXPECT_DOUBLE_EQ(l.sr, 0.25) << icomp;
        EXPECT_DOUBLE_EQ(l.r, -0.2) << icomp;
        EXPECT_EQ(l.iflag, 1) << icomp;
    }
    // The same modulus: law 101 is elastic; 102 yields as law 2.
    Law e;
    e.sr = 0.4;
    e.call(1e-4, 101);
    EXPECT_DOUBLE_EQ(e.sr, 0.5);
    EXPECT_EQ(e.r, 0.0);
    EXPECT_EQ(e.iflag, 0);
    Law p;
    p.sr = 0.4;
    p.call(2e-4, 102);
    EXPECT_DOUBLE_EQ(p.sr, 0.5);
    EXPECT_NEAR(p.ep, 1e-4, 1e-15);
    // A code outside the list is elastic.
    Law o;
    o.call(1e-3, 7);
    EXPECT_DOUBLE_EQ(o.sr, 1.0);
    EXPECT_EQ(o.r, 0.0);
}

// The phase quantity `ic` at point `at` of a 2D family.
double quantity(std::vector<double> geo, std::vector<double> law, Point at, int32_t ic, int32_t inat = 1,
                double *theta = nullptr) {
    geo.resize(20, 0.0);
    law.resize(30, 0.0);
    FArray<double> x{at.x, at.y, at.z};
    FArray<double> n{1.0};
    double t = -1, p = -1, v = -1;
    calrn2(FView<double>(geo.data(), 20), FView<double>(law.data(), 30), x.view(), n.view(), t, p, v, 0, inat, 2, ic,
           1);
    if (theta) *theta = t;
    return v;
}

class PhaseQuantities : public testing::ModelSandbox {
  protected:
    void SetUp() override {
        ModelSandbox::SetUp();
        bfgs = Bfgs{};
    }
    void TearDown() override {
        bfgs = Bfgs{};
        ModelSandbox::TearDown();
    }
};

TEST_F(PhaseQuantities, VolumeFractionFollowsTheArrangement) {
    const std::vector<double> elastic{1, 0.01, 2e5};
    double theta = 0;
    EXPECT_DOUBLE_EQ(quantity({1, 0.01, 30}, elastic, {3, 4, 0}, 1, 1, &theta), 2000.0);
    EXPECT_EQ(theta, 30.0);
    // Radial round (1, 1): FVL halves with doubled distance; a point left
    // of the centre points between 90 and 270 degrees.
    const double near = quantity({2, 1, 1, 1}, elastic, {3, 1, 0}, 1);
    const double far = quantity({2, 1, 1, 1}, elastic, {5, 1, 0}, 1);
    EXPECT_DOUBLE_EQ(far, near / 2);
    EXPECT_DOUBLE_EQ(near, 1e5);
    quantity({2, 1, 1, 1}, elastic, {0, 2, 0}, 1, 1, &theta);
    EXPECT_DOUBLE_EQ(theta, 135.0);
    quantity({2, 1, 1, 1}, elastic, {1, 0, 0}, 1, 1, &theta);
    EXPECT_EQ(theta, -90.0);
    // Axisymmetry: spherical round (0, 1), FVL = FV / d^2.
    EXPECT_DOUBLE_EQ(quantity({4, 1, 1}, elastic, {2, 1, 0}, 1, 2, &theta), 2e5 / 4);
    EXPECT_EQ(theta, 0.0);
    // No arrangement: FVL = 1.
    EXPECT_DOUBLE_EQ(quantity({9, 0.3}, elastic, {2, 1, 0}, 1), 2e5);
}

TEST_F(PhaseQuantities, CorrosionLowersModulusAndCapacity) {
    // Law 8 (de-icing), FV 0.01: Sa, E, S, ratio, ezer, t, n, eznc, Amin,
    // Amax, Kc, Xm, Ym, L, H, DPMT.
    std::vector<double> law8{8, 1, 2e5, 400, 1, 2, 0, 0.5, 0, 0.1, 0.2, 1, 0, 10, 10, 10, 0.05};
    const std::vector<double> geo{1, 0.01, 0};
    EXPECT_DOUBLE_EQ(quantity(geo, law8, {1, 1, 0}, 1), 2000.0);
    EXPECT_DOUBLE_EQ(quantity(geo, law8, {1, 1, 0}, 3), 4.0);
    EXPECT_DOUBLE_EQ(quantity(geo, law8, {1, 1, 0}, 5), 0.05);
    EXPECT_EQ(quantity(geo, law8, {1, 1, 0}, 6), 1e99);
    // Time t = 4: below the line u = |x - Xm| H / L + Ym - H = 1 the rate
    // is Amin: c = 2 (0.1 * 2 - 0) = 0.4; F = S FVL (1 - c Kc / ezer) = 3.2.
    law8[6] = 4;
    EXPECT_NEAR(quantity(geo, law8, {1, 0.5, 0}, 3), 3.2, 1e-12);
    // Sea spray over the whole thickness: the modulus floors at E FVL / 10000.
    std::vector<double> law11 = law8;
    law11[0] = 11;
    law11[6] = 1e4;
    EXPECT_DOUBLE_EQ(quantity(geo, law11, {1, 5, 0}, 1), 0.2);
    EXPECT_EQ(quantity(geo, law11, {1, 5, 0}, 3), 0.0);
}

TEST_F(PhaseQuantities, StiffnessLossReferenceAtTheFirstIterationOnly) {
    // Law 104: Sa, E, S, ratio, DPMT, DPMC, stiffness ratio 0.5.
    const std::vector<double> law{104, 1, 2e5, 400, 1, 0.01, 0.02, 0.5};
    const std::vector<double> geo{1, 0.01, 0};
    bfgs.iter = 1, bfgs.incr = 1;
    EXPECT_DOUBLE_EQ(quantity(geo, law, {0, 0, 0}, 7), 4000.0);
    EXPECT_DOUBLE_EQ(quantity(geo, law, {0, 0, 0}, 5), 0.01);
    EXPECT_DOUBLE_EQ(quantity(geo, law, {0, 0, 0}, 6), 0.02);
    bfgs.iter = 2;
    EXPECT_DOUBLE_EQ(quantity(geo, law, {0, 0, 0}, 7), 2000.0);
    bfgs.iter = 1, bfgs.incr = 2;
    EXPECT_DOUBLE_EQ(quantity(geo, law, {0, 0, 0}, 7), 2000.0);
}

TEST_F(PhaseQuantities, InteractionCoefficientsAndLimits) {
    const std::vector<double> geo{1, 0.04, 0};
    struct Case {
        const char *name;
        std::vector<double> law;
        int32_t ic, inat;
        double expected;
    };
    const double pi = 3.1415927410125732;
    const Case cases[] = {
        {"elastic", {1, 1000}, 2, 1, 1000},
        {"elastic, friction bar", {1, 1000}, 2, 5, 1000},
        {"elastoplastic", {2, 1000, 5}, 2, 1, 1000},
        {"elastoplastic, friction bar", {2, 1000, 5}, 2, 5, 1000},
        {"elastoplastic limit", {2, 1000, 5}, 4, 1, 5},
        {"constant", {4, 1000, 5}, 2, 1, 1000},
        {"constant limit", {4, 1000, 5}, 4, 1, 5},
        {"bilinear limit", {14, 1, 2, 3, 4}, 4, 1, 4},
        {"plate", {11, 10, 0.5}, 2, 1, 8 * 10 * 0.04 * 0.04 / (0.96 * 0.25)},
        {"rod", {12, 10, 0.5}, 2, 1, 4 * 10 * 0.04 / (0.25 * (std::log(0.04) / (0.04 - 1) - 1))},
        // z = y = 3: pc = 5, Imax = 7, deltamax = 19.
        {"trilinear (1)", {16, 1, 2, 1, 2, 3, 4, 5, 6}, 2, 1, 5.0 * 7 / (6 * 19)},
        // pc = 5, tau_c = 2 * 5 + 1 = 11, uc = 0.5 * 11 / 5 - 0.1 = 1.
        {"trilinear (2)", {17, 1, 2, 0.1, 2, 1, 0.5, 0.1, 0.5, 3}, 2, 1, (3 - 2 * 0.5) * pi * 0.1 * 11},
    };
    for (const Case &c : cases) EXPECT_NEAR(quantity(geo, c.law, {1, 3, 0}, c.ic, c.inat), c.expected, 1e-10) << c.name;
}

TEST_F(PhaseQuantities, UnlistedInteractionCodeStops) {
    EXPECT_EQ(exit_status_of([&] { quantity({1, 0.01, 0}, {99, 1000}, {0, 0, 0}, 2); }), 1);
    EXPECT_NE(screen().find("CAS NON PREVU LMRENF / IC=2 / NTYPI="), std::string::npos) << screen();
}

TEST_F(PhaseQuantities, PlateInteractionFilledByItsInclusionsStops) {
    EXPECT_EQ(exit_status_of([&] { quantity({1, 1.0, 0}, {11, 10, 0.5}, {0, 0, 0}, 2); }), 1);
    EXPECT_NE(screen().find("INTERACTION 11"), std::string::npos) << screen();
}

TEST_F(PhaseQuantities, UnlistedLimitsStop) {
    const std::pair<int32_t, std::vector<double>> stops[] = {{4, {11, 10, 0.5}}, {4, {3, 10}}, {4, {17, 1}},
                                                              {5, {1, 1, 2e5}},  {6, {2, 1, 2e5}}};
    const char *texts[] = {"CAS NON PREVU INTERACTION 11/12 ET IC=4 (CALRN2)", "", "CAS NON PREVU INTERACTION  IC=4",
                           "IC=5 OU 6 / ICOMP =", "IC=5 OU 6 / ICOMP ="};
    for (std::size_t i = 0; i < 5; ++i) {
        const auto &[ic, law] = stops[i];
        const int status = exit_status_of([&] { quantity({1, 0.01, 0}, law, {0, 0, 0}, ic); });
        if (i == 1) {
            EXPECT_EQ(status, -1); // law 3 has the constant limit PB(3)
            continue;
        }
        EXPECT_EQ(status, 1) << i;
        EXPECT_NE(screen().find(texts[i]), std::string::npos) << screen();
    }
}

} // namespace
} // namespace voran
