// The visco-elastic models of VISC at a point and over an element's points:
// the exact update of the Kelvin units against their closed form, the
// number of units read from the group data, and what the point pass keeps,
// drives and returns.
#include "modules/nonlinear/visc.hpp"

#include "laws/classical/classical.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

constexpr double kE = 1e4, kNu = 0.2;

// VPROP of model 51 (E1, eta) or of model 52 with `units` (Ek, etak) and
// word 4 as given.
FArray<double> properties(double word4, const std::vector<std::pair<double, double>> &units) {
    FArray<double> v(44);
    v.fill(0.0);
    v(2) = kE;
    v(3) = kNu;
    v(4) = word4;
    for (size_t k = 0; k < units.size(); ++k) {
        v(5 + 2 * int64_t(k)) = units[k].first;
        v(6 + 2 * int64_t(k)) = units[k].second;
    }
    return v;
}

Tensor uniaxial(double s) {
    Tensor t;
    t(2, 2) = s;
    return t;
}

// The strain a unit of modulus 1 takes under S: (1 + nu) S - nu tr(S) I.
double unit_strain_yy(double s) { return s; }
double unit_strain_xx(double s) { return -kNu * s; }

TEST(Defvis, ZenerUnitFollowsItsClosedForm) {
    const double e1 = 5e3, eta = 5e4, s = -100.0;
    FArray<double> v = properties(kE, {{e1, eta}});
    FArray<double> kelvin(kKelvinWords);
    kelvin.fill(0.0);
    struct Step {
        double dt, start_yy, expected_yy;
    };
    const double a = std::exp(-2.0 * e1 / eta);
    const Step steps[] = {
        {0.0, 0.003, 0.003},                                                // no time: no change
        {2.0, 0.0, unit_strain_yy(s) / e1 * (1.0 - a)},                     // from rest
        {2.0, 0.001, a * 0.001 + unit_strain_yy(s) / e1 * (1.0 - a)},       // from a strain
        {1e6, 0.001, unit_strain_yy(s) / e1},                               // far longer than eta / E1
    };
    for (const Step &st : steps) {
        Tensor ev;
        ev(2, 2) = st.start_yy;
        defvis(kelvin.view(), uniaxial(s), ev, v.view(), 51, st.dt);
        EXPECT_NEAR(ev(2, 2), st.expected_yy, 1e-15) << st.dt;
        if (st.start_yy == 0.0) {
            EXPECT_NEAR(ev(1, 1), unit_strain_xx(s) / e1 * (1.0 - a), 1e-15);
        }
    }
}

TEST(Defvis, UnitCountIsTheIntegerPartOfWordFourPlusATolerance) {
    const std::vector<std::pair<double, double>> units{{5e3, 1.0}, {2e4, 1.0}, {8e3, 1.0}};
    const double s = 100.0;
    struct Case {
        double word4;
        int units;
    };
    for (const Case &c : {Case{2.9995, 3}, Case{2.998, 2}, Case{0.0, 0}, Case{1.0, 1}}) {
        FArray<double> v = properties(c.word4, units);
        FArray<double> kelvin(kKelvinWords);
        kelvin.fill(0.0);
        Tensor ev;
        ev(2, 2) = 0.5; // replaced by the sum of the units
        defvis(kelvin.view(), uniaxial(s), ev, v.view(), 52, 1e6);
        double expected = 0.0;
        for (int k = 0; k < c.units; ++k) expected += s / units[size_t(k)].first;
        EXPECT_NEAR(ev(2, 2), expected, 1e-15) << c.word4;
        // Each unit keeps its own strain, row by row, unit after unit.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(kelvin(9 * k + 5), k < c.units ? s / units[size_t(k)].first : 0.0, 1e-15) << c.word4;
    }
}

TEST(Defvis, OneKelvinUnitIsTheZenerModel) {
    const double e1 = 5e3, eta = 5e4;
    Tensor stress;
    stress(1, 1) = 30.0;
    stress(2, 2) = -100.0;
    stress(1, 2) = stress(2, 1) = 12.0;
    Tensor zener, chain;
    FArray<double> kelvin(kKelvinWords);
    kelvin.fill(0.0);
    for (double dt : {2.0, 7.5, 40.0}) {
        FArray<double> one_unit = properties(kE, {{e1, eta}}), chain_of_one = properties(1.0, {{e1, eta}});
        defvis(kelvin.view(), stress, zener, one_unit.view(), 51, dt);
        defvis(kelvin.view(), stress, chain, chain_of_one.view(), 52, dt);
        for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(zener(k), chain(k), 1e-16) << dt;
    }
}

class ViscStops : public testing::Sandbox {};

TEST_F(ViscStops, MoreKelvinUnitsThanAPointHoldsAndModel53) {
    FArray<double> v = properties(21.0, {});
    FArray<double> kelvin(kKelvinWords);
    Tensor ev;
    EXPECT_EQ(exit_status_of([&] { defvis(kelvin.view(), uniaxial(1.0), ev, v.view(), 52, 1.0); }), 1);
    EXPECT_EQ(exit_status_of([&] { defvis(kelvin.view(), uniaxial(1.0), ev, v.view(), 53, 1.0); }), 1);
}

// One 2D point: the stress of the step, the initial stress, the viscous
// strain in the state.
struct Point {
    FArray<double> vcone = FArray<double>(4), state;
    FArray<int32_t> kprop = FArray<int32_t>(2);
    Point(int32_t imod, int32_t inat) {
        cont.nsig = 4;
        plas.npg = pint.npg_max = 1;
        state.allocate(visc_base_state_length() + kKelvinWords);
        state.fill(0.0);
        kprop(1) = imod;
        kprop(2) = inat;
    }
};

TEST(Corvis, DrivingStressExcludesTheInitialStressesAndBlockOneKeepsTheViscousStress) {
    struct Case {
        int32_t imod, inat;
    };
    for (const Case &c : {Case{51, 1}, Case{51, 3}, Case{1, 1}}) {
        Point p(c.imod, c.inat);
        FArray<double> v = properties(kE, {{5e3, 5e4}});
        visco.word(1) = 1e6;
        // Current stress yy -150 of which -50 initial.
        p.vcone(2) = -150.0;
        p.state(2) = -50.0;
        corvis(p.vcone.view(), p.state.view(), v.view(), p.kprop.view(), 2, 1);
        EXPECT_DOUBLE_EQ(p.vcone(2), -100.0) << c.imod;
        if (c.imod == 1) {
            // No viscous strain: no stress of it.
            for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(p.state(i), 0.0) << i;
            continue;
        }
        // The full viscous strain of the unit: s / E1 with s = (1 + nu) S - nu tr S.
        EXPECT_NEAR(p.state(4 + 2), -100.0 / 5e3, 1e-15);
        EXPECT_NEAR(p.state(4 + 1), kNu * 100.0 / 5e3, 1e-15);
        EXPECT_NEAR(p.state(4 + 4), kNu * 100.0 / 5e3, 1e-15);
        // Block 1 now holds D ev (sigma_zz 0 in plane stress).
        Tensor ev, d;
        rvcone(4, p.state.view(), ev, 2, 1);
        calcon(d, ev, kE, kNu, v.view(), 10, c.inat, 1);
        EXPECT_NEAR(p.state(2), d(2, 2), 1e-12);
        EXPECT_NEAR(p.state(4), c.inat == 3 ? 0.0 : d(3, 3), 1e-12);
    }
}

TEST_F(ViscStops, ModelsOfSixtyOrMore) {
    Point p(60, 1);
    FArray<double> v = properties(kE, {});
    EXPECT_EQ(exit_status_of([&] { corvis(p.vcone.view(), p.state.view(), v.view(), p.kprop.view(), 2, 1); }), 1);
}

} // namespace
} // namespace voran
