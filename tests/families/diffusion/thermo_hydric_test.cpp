// The thermo-hydric step matrices of module DTTH (option 244 of families 21
// and 22) against the matrices of the element's own conductivity (option 2)
// and capacity (option 4): conduction with and without hydration heat, the
// heat-release lookup, axisymmetry, moisture diffusion and the tabulated
// model outside its table.
#include "families/diffusion/thermo_hydric.hpp"

#include "families/diffusion/family22.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family21_fixture.hpp"

#include <cmath>
#include <vector>

namespace voran {
namespace {

class ThermoHydric : public testing::Family21Elements {
  protected:
    static constexpr double kDt = 0.5;
    std::vector<double> conductivity, mass; // of the unit tensor and capacity, full

    void SetUp() override {
        Family21Elements::SetUp();
        asse.ndle = 4;
        rtxo.dt = kDt;
        grina = Grina{};
        grina.group = 3;
        qab = Qab{};
        cqab = Cqab{};
        prtmss = Prtmss{};
    }
    // The unit square of model 1 with the unit tensor and capacity: its K
    // and M; then the group becomes model imod with clear properties.
    void unit_square(int32_t imod, int32_t inat = 1) {
        square(1, inat);
        vprop(1) = vprop(2) = vprop(4) = 1.0;
        run(2);
        conductivity = matrix();
        run(4);
        mass = matrix();
        vprop.fill(0.0);
        kprop(1) = imod;
    }
    std::vector<double> matrix() const { return std::vector<double>(&vke(1), &vke(1) + 16); }
    // Block b (1 current, 2 start of step, 3 temperatures) of the element values.
    void values(int32_t block, const std::vector<double> &v) {
        for (int32_t k = 1; k <= 4; ++k) vdle((block - 1) * asse.ndle + k) = v[size_t(k - 1)];
    }
    double m(int32_t i, int32_t j) const { return mass[size_t(i - 1 + 4 * (j - 1))]; }
    double kk(int32_t i, int32_t j) const { return conductivity[size_t(i - 1 + 4 * (j - 1))]; }
    double row(int32_t i) const {
        double s = 0.0;
        for (int32_t j = 1; j <= 4; ++j) s += m(i, j);
        return s;
    }
    void expect_matrix(double mass_factor, double conductivity_factor) const {
        for (int32_t i = 1; i <= 4; ++i)
            for (int32_t j = 1; j <= 4; ++j)
                EXPECT_NEAR(k(i, j), mass_factor * m(i, j) + conductivity_factor * kk(i, j), 1e-12) << i << j;
    }
    // A law of two intervals (0, 100, 200) with the rate factors 2, 4, 8.
    static void heat_law() {
        cqab.intervals = 2;
        qab.word(5) = 1000.0;
        qab.word(6) = 273.0;
        const double q[3] = {0.0, 100.0, 200.0}, f[3] = {2.0, 4.0, 8.0};
        for (int32_t k = 1; k <= 3; ++k) {
            qab.word(106 + k) = q[k - 1];
            qab.word(206 + k) = f[k - 1];
        }
    }
};

// A group flagged inert: the option-24 matrix with comat = (1, 1/dt), the
// residual -K u - C (u - u_n)/dt, the element state untouched.
TEST_F(ThermoHydric, InertGroupIsTheImplicitEulerConductionStep) {
    square(1, 1);
    vprop(1) = 2.0;
    vprop(2) = 3.0;
    vprop(3) = 0.5;
    vprop(4) = 3.6;
    comat = Comat{1.0, 1.0 / kDt};
    run(24);
    const std::vector<double> combined = matrix();
    run(2);
    const std::vector<double> k_matrix = matrix();
    run(4);
    const std::vector<double> c_matrix = matrix();
    heat_law();
    grina.flags(3) = 0;
    const std::vector<double> u{11, 12, 13, 14}, un{10, 10, 10, 10};
    values(1, u);
    values(2, un);
    vpts.fill(7.0);
    run(244);
    for (int32_t i = 1; i <= 16; ++i) EXPECT_NEAR(vke(i), combined[size_t(i - 1)], 1e-12) << i;
    for (int32_t i = 1; i <= 4; ++i) {
        double r = 0.0;
        for (int32_t j = 1; j <= 4; ++j)
            r -= k_matrix[size_t(i - 1 + 4 * (j - 1))] * u[size_t(j - 1)] +
                 c_matrix[size_t(i - 1 + 4 * (j - 1))] * (u[size_t(j - 1)] - un[size_t(j - 1)]) / kDt;
        EXPECT_NEAR(vfe(i), r, 1e-10) << i;
    }
    for (int32_t i = 1; i <= 2 * c.npi; ++i) EXPECT_EQ(vpts(i), 7.0);
    // Packed under a symmetric assembly.
    asse.nsym = 0;
    run(244);
    EXPECT_NEAR(vke(3), combined[4 + 1], 1e-12);
}

// A uniform temperature T: Q = A exp(-E / (T + 273)) with A the mean rate of
// the interval, S(2p) = q_n + dt Q, the matrix (c/dt - Q') M + K and the
// residual Q int N_i.
TEST_F(ThermoHydric, HydrationHeatOfTheLawsInterval) {
    unit_square(1);
    vprop(1) = vprop(2) = 1.0;
    vprop(4) = 2.0;
    heat_law();
    cqab.intervals = 1; // the law ends at 100: A = (2 + 4) / 2
    values(1, {20, 20, 20, 20});
    values(2, {20, 20, 20, 20});
    for (int32_t p = 1; p <= c.npi; ++p) {
        vpts(2 * p - 1) = 50.0;
        vpts(2 * p) = -1.0;
    }
    run(244);
    const double q = 3.0 * std::exp(-1000.0 / 293.0), dq = 1000.0 * q / (293.0 * 293.0);
    for (int32_t p = 1; p <= c.npi; ++p) {
        EXPECT_EQ(vpts(2 * p - 1), 50.0);
        EXPECT_NEAR(vpts(2 * p), 50.0 + kDt * q, 1e-12);
    }
    expect_matrix(2.0 / kDt - dq, 1.0);
    for (int32_t i = 1; i <= 4; ++i) EXPECT_NEAR(vfe(i), q * row(i), 1e-12);
}

// Groups past the 100 flags of grina hydrate: INA cannot name them.
TEST_F(ThermoHydric, GroupsPastTheFlagsHydrate) {
    unit_square(1);
    vprop(4) = 2.0;
    heat_law();
    values(1, {20, 20, 20, 20});
    values(2, {20, 20, 20, 20});
    for (int32_t p = 1; p <= c.npi; ++p) vpts(2 * p - 1) = 150.0;
    grina.group = 150;
    run(244);
    EXPECT_NEAR(vpts(2), 150.0 + kDt * 6.0 * std::exp(-1000.0 / 293.0), 1e-12);
}

struct RateCase {
    const char *name;
    double q, rate;
};

class HydrationRate : public ThermoHydric, public ::testing::WithParamInterface<RateCase> {};

// Inside, on a shared boundary (the upper interval), and outside the table
// (below it the first interval, above it no more heat).
TEST_P(HydrationRate, IntervalOfTheHeatReleased) {
    heat_law();
    EXPECT_DOUBLE_EQ(hydration_rate(GetParam().q), GetParam().rate);
}

INSTANTIATE_TEST_SUITE_P(ThermoHydric, HydrationRate,
                         ::testing::Values(RateCase{"FirstInterval", 50.0, 3.0}, RateCase{"InnerPoint", 100.0, 6.0},
                                           RateCase{"LastPoint", 200.0, 6.0}, RateCase{"BelowTheTable", -5.0, 3.0},
                                           RateCase{"AboveTheTable", 250.0, 0.0}),
                         [](const auto &info) { return std::string(info.param.name); });

// No law read: every table is zero, so is the source, and the state keeps
// its start values.
TEST_F(ThermoHydric, NoLawGivesNoSource) {
    unit_square(1);
    vprop(1) = vprop(2) = 1.0;
    vprop(4) = 2.0;
    values(1, {20, 21, 22, 23});
    values(2, {20, 20, 20, 20});
    for (int32_t p = 1; p <= c.npi; ++p) vpts(2 * p - 1) = 35.0;
    for (double q : {-1.0, 0.0, 35.0}) EXPECT_EQ(hydration_rate(q), 0.0);
    run(244);
    expect_matrix(2.0 / kDt, 1.0);
    for (int32_t p = 1; p <= c.npi; ++p) EXPECT_EQ(vpts(2 * p), 35.0);
}

// One point at the centre of the square [-1, 1] x [0, 2]: on the axis in
// axisymmetry it adds nothing; in plane analysis its weight is 4 det J = 4.
TEST_F(ThermoHydric, AxisymmetricPointOnTheAxisAddsNothing) {
    const double xy[8] = {-1, 0, 1, 0, 1, 2, -1, 2};
    for (int32_t k = 1; k <= 8; ++k) vcore(k) = xy[k - 1];
    // w, N (1/4 each), dN/dxi and dN/deta node by node.
    const double data[13] = {4.0, 0.25, 0.25, 0.25, 0.25, -0.25, -0.25, 0.25, -0.25, 0.25, 0.25, -0.25, 0.25};
    for (int32_t k = 1; k <= 13; ++k) vint(k) = data[k - 1];
    vprop(1) = vprop(2) = 1.0;
    vprop(4) = 2.0;
    values(1, {1, 2, 3, 4});
    values(2, {0, 0, 0, 0});
    grina.flags(3) = 0;
    for (int32_t inat : {2, 1}) {
        vke.fill(9.0);
        vfe.fill(9.0);
        kprop(1) = 1;
        kprop(2) = inat;
        rig2x(vke.view(), vfe.view(), vcore.view(), vdle.view(), kprop.view(), vprop.view(), vprop.view(),
              vint.view(), 4, vpts.view(), 2, 4, 1);
        if (inat == 2) {
            for (int32_t i = 1; i <= 16; ++i) EXPECT_EQ(vke(i), 0.0);
            for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(vfe(i), 0.0);
        } else {
            // (c/dt) N1 N1 4 + |grad N1|^2 4, grad N1 = (-1/4, -1/4).
            EXPECT_NEAR(vke(1), 4.0 * 0.0625 * 4.0 + 0.125 * 4.0, 1e-14);
        }
    }
}

// Model 88 at the reference temperature: D = A exp(B w_n); the matrix M/dt
// + D K; the residual -(M (w - w_n)/dt + D K w); the water mass int w.
TEST_F(ThermoHydric, MoistureDiffusionAtTheReferenceTemperature) {
    unit_square(88);
    vprop(1) = 0.2;
    vprop(2) = 1.5;
    vprop(3) = 4000.0;
    vprop(4) = 20.0;
    const double d = 0.2 * std::exp(1.5 * 0.1);
    values(1, {0.1, 0.1, 0.1, 0.1});
    values(2, {0.1, 0.1, 0.1, 0.1});
    values(3, {20, 20, 20, 20});
    prtmss.ppm = 1;
    run(244);
    expect_matrix(1.0 / kDt, d);
    for (int32_t i = 1; i <= 4; ++i) EXPECT_NEAR(vfe(i), 0.0, 1e-15);
    EXPECT_NEAR(prtmss.mass, 0.1, 1e-14);
    // The diffusivity follows the start of the step, not the iterate.
    values(1, {0.3, 0.3, 0.3, 0.3});
    run(244);
    expect_matrix(1.0 / kDt, d);
    for (int32_t i = 1; i <= 4; ++i) EXPECT_NEAR(vfe(i), -row(i) * 0.2 / kDt, 1e-14);
    EXPECT_NEAR(prtmss.mass, 0.4, 1e-14);
    // Without option PPM no mass is summed.
    prtmss.ppm = 0;
    run(244);
    EXPECT_NEAR(prtmss.mass, 0.4, 1e-14);
}

// Model 3 above its table: the end values K = 2 K0, C = 3 C0 and no slope
// of C, so the matrix is C/dt M + K.
TEST_F(ThermoHydric, TabulatedConductionOutsideItsTable) {
    unit_square(3);
    kprop(3) = 2;
    vprop(1) = vprop(2) = 1.0;
    vprop(4) = 2.0;
    const double table[10] = {0, 10, 1, 2, 1, 3, 0.1, 0.1, 0.2, 0.2};
    for (int32_t k = 1; k <= 10; ++k) vprop(9 + k) = table[k - 1];
    values(1, {20, 20, 20, 20});
    values(2, {15, 15, 15, 15});
    run(244);
    expect_matrix(6.0 / kDt, 2.0);
    for (int32_t i = 1; i <= 4; ++i) EXPECT_NEAR(vfe(i), -6.0 * 5.0 / kDt * row(i), 1e-12);
}

// Any other model: zero matrix and vector.
TEST_F(ThermoHydric, OtherModelsGiveNothing) {
    unit_square(2);
    vprop(1) = vprop(2) = vprop(4) = 1.0;
    values(1, {1, 2, 3, 4});
    vke.fill(5.0);
    vfe.fill(5.0);
    run(244);
    for (int32_t i = 1; i <= 16; ++i) EXPECT_EQ(vke(i), 0.0);
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(vfe(i), 0.0);
}

} // namespace
} // namespace voran
