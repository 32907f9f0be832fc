// LIMI's local step, gauge and group check on unit MBQ4 squares: q of
// uniform strain-rate fields by hand, the regularised dissipation and the
// load estimate, the iteration line, and the refusal of the groups that
// have no local minimiser.
#include "tests/modules/large_strain/limi_model.hpp"

#include "kernel/stop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace voran::testing {
namespace {

using Field = std::array<double, 2>;

class LimiLocalStep : public LimiModel {
  protected:
    void local_step(FArray<double> &u, double ro, double xp) {
        clsurf(unit(), limi_m::kinte2.view(), limi_m::kloce.view(), limi_m::vcore.view(), limi_m::vint.view(),
               limi_m::detc.view());
        limi_m::art.fill(0.0);
        dirvip(u.view(), unit(), limi_m::kinte2.view(), ro, limi_m::art.view(), limi_m::detc.view(), xp,
               limi_m::f.view());
    }
    // The gauge with the load vector scaled so that its power is `power`.
    void gauge(FArray<double> &u, double xp, double power, int32_t iter) {
        clsurf(unit(), limi_m::kinte2.view(), limi_m::kloce.view(), limi_m::vcore.view(), limi_m::vint.view(),
               limi_m::detc.view());
        FArray<double> vpj(reso.neq);
        double uu = 0.0;
        for (int32_t k = 1; k <= reso.neq; ++k) uu += u(k) * u(k);
        for (int32_t k = 1; k <= reso.neq; ++k) vpj(k) = power * u(k) / uu;
        jaucom(u.view(), unit(), limi_m::kinte2.view(), limi_m::detc.view(), vpj.view(), reso.neq, iter, xp, hp,
               pimax, gp);
    }
    double hp = 0, pimax = 0, gp = 0;
};

TEST_F(LimiLocalStep, VonMisesPlaneStrain) {
    read_model(false);
    material(1, 11, 1, {0, 1000, 0.3, 0.5});
    FArray<double> u = velocity([](double x, double y) { return Field{x, -y}; });
    local_step(u, 1.0, 1.0);
    EXPECT_NEAR(limi_m::f(1), 0.5, 1e-12);
    EXPECT_NEAR(limi_m::f(2), -0.5, 1e-12);
    EXPECT_NEAR(limi_m::f(3), 0.0, 1e-12);
    EXPECT_EQ(rgdt.icod, 711);
}

// The same shear rate in axisymmetry (u = (0, r)) and in plane strain
// (u = (0, x)) gives the same q: both read the tensor shear 1/2.
TEST_F(LimiLocalStep, AxisymmetricShearAsItsPlaneStrainTwin) {
    read_model(false);
    FArray<double> u = velocity([](double x, double) { return Field{0, x}; });
    double q[2][3];
    for (int32_t inat : {1, 2}) {
        material(1, 10, inat, {0, 1000, 0.3, 0.1, 30});
        local_step(u, 1.0, 1.0);
        for (int32_t i = 1; i <= 3; ++i) q[inat - 1][i - 1] = limi_m::f(i);
    }
    EXPECT_GT(std::fabs(q[0][2]), 0.01);
    for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(q[1][i], q[0][i], 1e-12) << i;
}

// In axisymmetry the local step minimises the gauge's regularised
// dissipation with the hoop rate: for u = (r, -2 z), D = (1, -2, 0, 1)
// (rr, zz, rz, hoop), q minimises Phi(q) = pi(q)^XP / XP + RO/2 |q - D|^2,
// pi the gauge's Mohr-Coulomb support function of the 3 x 3 tensor of q
// (its hoop component on the third axis): no step along any of the four
// components lowers Phi, and q takes a hoop component.  The plane-strain
// twin (hoop rate 0 there) keeps q's fourth component at 0.
TEST_F(LimiLocalStep, AxisymmetricStepMinimisesTheGaugesDissipationWithTheHoopRate) {
    read_model(false);
    const double ro = 1.0, xp = 1.5, c = 0.1, phi = 30.0;
    FArray<double> u = velocity([](double x, double y) { return Field{x, -2.0 * y}; });
    const double d[4] = {1.0, -2.0, 0.0, 1.0};
    const auto objective = [&](const std::array<double, 4> &q) {
        double tensor[9] = {q[0], q[2], 0.0, q[2], q[1], 0.0, 0.0, 0.0, q[3]}, pi = 0.0;
        apclb(FView<double>(tensor, 9), c, phi, pi);
        double dist = 0.0;
        for (int32_t k = 0; k < 4; ++k) dist += (k == 2 ? 2.0 : 1.0) * (q[k] - d[k]) * (q[k] - d[k]);
        return std::pow(pi, xp) / xp + ro / 2.0 * dist;
    };
    material(1, 10, 2, {0, 1000, 0.3, c, phi});
    local_step(u, ro, xp);
    const std::array<double, 4> q = {limi_m::f(1), limi_m::f(2), limi_m::f(3), limi_m::f(4)};
    EXPECT_GT(std::fabs(q[3]), 0.1);
    const double best = objective(q);
    for (int32_t k = 0; k < 4; ++k)
        for (double h : {-1e-4, 1e-4}) {
            std::array<double, 4> p = q;
            p[std::size_t(k)] += h;
            EXPECT_GE(objective(p), best - 1e-12) << k << " " << h;
        }
    material(1, 10, 1, {0, 1000, 0.3, c, phi});
    local_step(u, ro, xp);
    EXPECT_EQ(limi_m::f(4), 0.0);
}

// HP = (1/XP) int pi^XP - P u with pi = 2k for the rate (1, -1): 2 - 4;
// GP = (-HP / (p' V))^p', p' = 1/2.
TEST_F(LimiLocalStep, GaugeAndItsLine) {
    read_model(false);
    material(1, 11, 1, {0, 1000, 0.3, 1});
    FArray<double> u = velocity([](double x, double y) { return Field{x, -y}; });
    for (int32_t mexe : {1, 2}) {
        esexe.mexe = mexe;
        gauge(u, 2.0, 4.0, 7);
        EXPECT_NEAR(hp, -2.0, 1e-12);
        EXPECT_NEAR(gp, 2.0, 1e-12);
        EXPECT_NEAR(pimax, 2.0, 1e-12);
    }
    const std::string line = fformat1("(1X,I4,2X,G12.5,2X,G17.10,2X,G17.10)", 7, hp, gp, 2.0);
    std::string listing = read_file("s_m.list");
    io_flush(22);
    listing = read_file("s_m.list");
    std::size_t n = 0;
    for (std::size_t at = listing.find(line); at != std::string::npos; at = listing.find(line, at + 1)) ++n;
    EXPECT_EQ(n, 2u) << listing;
    std::size_t m = 0;
    for (std::size_t at = screen().find(line); at != std::string::npos; at = screen().find(line, at + 1)) ++m;
    EXPECT_EQ(m, 1u) << screen();
    // XP = 1: p' = 0 and GP = 1 under a load that is carried.
    gauge(u, 1.0, 4.0, 8);
    EXPECT_NEAR(hp, 2.0 - 4.0, 1e-12);
    EXPECT_EQ(gp, 1.0);
    // A power below the dissipation: HP >= 0 gives GP = 0.
    gauge(u, 2.0, 1.0, 9);
    EXPECT_NEAR(hp, 1.0, 1e-12);
    EXPECT_EQ(gp, 0.0);
}

// Plane stress: the dissipation of u = (x, 0) is that of the von Mises
// ellipse, pi = 2k sqrt(Q), Q = d1^2 + d1 d2 + d2^2 = 1, through the
// out-of-plane rate -(d1 + d2) of an incompressible flow.
TEST_F(LimiLocalStep, PlaneStressGaugeOnTheEllipse) {
    read_model(false);
    material(1, 11, 3, {0, 1000, 0.3, 1.5});
    FArray<double> u = velocity([](double x, double y) { return Field{x + 0.5 * y, 0}; });
    gauge(u, 1.0, 0.0, 1);
    // d = (1, 0, 1/4): principal values (1 +- sqrt(1.25)) / 2 in the plane.
    const double d1 = (1 + std::sqrt(1.25)) / 2, d2 = (1 - std::sqrt(1.25)) / 2;
    EXPECT_NEAR(pimax, 2 * 1.5 * std::sqrt(d1 * d1 + d1 * d2 + d2 * d2), 1e-12);
    // The Tresca group of zero friction, whose local step is on the same
    // ellipse, takes the same out-of-plane rate: c (|d1| + |d2| + |d1 + d2|).
    material(1, 10, 3, {0, 1000, 0.3, 1.5, 0});
    gauge(u, 1.0, 0.0, 2);
    EXPECT_NEAR(pimax, 1.5 * (std::fabs(d1) + std::fabs(d2) + std::fabs(d1 + d2)), 1e-12);
}

// Groups without a local step, and Mohr-Coulomb angles whose tangent is 0
// or infinite, end the run with the invalid-value stop.
TEST_F(LimiLocalStep, GroupsWithoutALocalStepAreRefused) {
    read_model(false);
    struct Case {
        int32_t ndim, imod, inat;
        double w5, w8;
        bool refused;
        const char *text;
    };
    const Case cases[] = {
        {2, 12, 1, 1, 0, false, ""},
        {2, 12, 3, 1, 0, true, "IMOD = 12, INAT = 3 incorrect value"},
        {2, 12, 2, 1, 0, true, "IMOD = 12, INAT = 2 incorrect value"},
        {2, 10, 2, 0, 0, false, ""}, // Tresca in axisymmetry: tresc3 on the principal triple
        {2, 10, 2, 30, 0, false, ""},
        {2, 10, 1, 0, 0, false, ""},
        {2, 10, 3, -1, 0, false, ""},
        {2, 10, 1, 90, 0, true, "IMOD = 10, INAT = 1, PHI = 9.00000E+01 incorrect value"},
        {2, 11, 2, 0, 0, true, "IMOD = 11, INAT = 2 incorrect value"},
        {2, 11, 3, 0, 0, false, ""},
        {3, 11, 0, 0, 0, true, "IMOD = 11, INAT = 0 incorrect value"},
        {3, 12, 0, 0, 0, true, "IMOD = 12, INAT = 0 incorrect value"},
        {3, 10, 0, 0, 0, false, ""},
        {2, 25, 2, 0, 30, false, ""},
        {2, 25, 1, 0, 0, true, "PHI = 0.00000E+00 incorrect value"},
        {3, 25, 0, 0, 90, true, "PHI = 9.00000E+01 incorrect value"},
        {2, 1, 1, 0, 0, true, "IMOD = 1, INAT = 1 incorrect value"},
        {2, 41, 1, 0, 0, true, "IMOD = 41, INAT = 1 incorrect value"},
    };
    for (const Case &c : cases) {
        material(1, c.imod, c.inat, {0, 1000, 0.3, 1, c.w5, 1, 0, c.w8});
        codl.ndim = c.ndim;
        const std::string before = screen();
        const int status = exit_status_of([] { chklimi(); });
        codl.ndim = 2;
        EXPECT_EQ(limi_group_admissible(1), !c.refused) << c.imod << " " << c.inat;
        if (!c.refused) {
            EXPECT_EQ(status, -1) << c.imod << " " << c.inat;
            continue;
        }
        EXPECT_EQ(status, 1) << c.imod << " " << c.inat;
        const std::string said = screen().substr(before.size());
        EXPECT_NE(said.find("READING PROPERTIES OF GROUP:       1"), std::string::npos) << said;
        EXPECT_NE(said.find(c.text), std::string::npos) << said;
        EXPECT_NE(said.find("STOP in CHKLIMI, IERRVQ = 1001"), std::string::npos) << said;
        io_flush(21);
        EXPECT_EQ(read_file("s_m.mesg").substr(0, 5), " 1001");
        open_units();
        for (int32_t unit : {21, 22, 30, 31}) cfic.set_slot(unit, "QFP");
    }
}

// The local step and the gauge never take a value from a previous element
// or point: a group the check refuses stops them.
TEST_F(LimiLocalStep, RefusedGroupStopsTheLocalStepAndTheGauge) {
    read_model(false);
    material(1, 12, 3, {0, 1000, 0.3, 1, 1});
    FArray<double> u = velocity([](double x, double y) { return Field{x, -y}; });
    EXPECT_EQ(exit_status_of([&] { local_step(u, 1.0, 1.0); }), 1);
    EXPECT_NE(screen().find("assert echec : DIRVIP"), std::string::npos) << screen();
    EXPECT_EQ(exit_status_of([&] { gauge(u, 2.0, 1.0, 1); }), 1);
    EXPECT_NE(screen().find("assert echec : JAUCOM"), std::string::npos) << screen();
}

// A unit cube: the engineering shears of dfpint, halved by the local step;
// Tresca (model 10 without friction) with k = 0.25 under the rate
// (1, -1, 0): q = (a, 0, -a) in principal axes with a = 1 - k.
TEST_F(LimiLocalStep, TrescaOfTheUnitCube) {
    read_cube();
    material(1, 10, 0, {0, 1000, 0.3, 0.25, 0});
    using F3 = std::array<double, 3>;
    FArray<double> shear = velocity3([](double, double y, double) { return F3{y, 0, 0}; });
    double det = 0;
    int32_t npi = 0;
    dfpint(1, unit(), limi_m::kinte2.view(), shear.view(), limi_m::vint.view(), limi_m::vcore.view(),
           limi_m::kloce.view(), limi_m::vfe.view(), limi_m::vdle.view(), limi_m::vcone.view(), det, npi, 711);
    EXPECT_EQ(npi, 8);
    EXPECT_NEAR(det, 0.125, 1e-14);
    const double want[6] = {0, 0, 0, 1, 0, 0};
    for (int32_t j = 1; j <= npi; ++j)
        for (int32_t i = 1; i <= 6; ++i) EXPECT_NEAR(limi_m::vcone(6 * (j - 1) + i), want[i - 1], 1e-12) << j;
    FArray<double> u = velocity3([](double x, double y, double) { return F3{x, -y, 0}; });
    local_step(u, 1.0, 1.0);
    const double q[6] = {0.75, -0.75, 0, 0, 0, 0};
    for (int32_t i = 1; i <= 6; ++i) EXPECT_NEAR(limi_m::f(i), q[i - 1], 1e-12) << i;
}

} // namespace
} // namespace voran::testing
