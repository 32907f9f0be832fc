// The reinforcement lines of a toolbox group on one element (the rectangle
// [0, 2] x [0, 1], four Gauss points): the update of a line at every point
// (ctcast), its residual (rscast) under the option codes and methods, and
// the inclusion stresses taken out of and put back into the element
// stresses (rnfelm), against hand values.
#include "laws/toolbox/toolbox.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/reinforced_soil_fixture.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using testing::GaussTestElement;

// A plane-strain toolbox group (ELAS 0, E = 1e3, nu = 0) with one RENF line
// along x of K = 1e4 and FV = 1 (so E = 1e4 at every point) and behaviour
// `law` (code, K, Sa, then its values).
class InclusionLines : public testing::ModelSandbox {
  protected:
    GaussTestElement e = testing::rectangle(0.0, 0.0, 2.0, 1.0);
    FArray<int32_t> kprop = FArray<int32_t>(50);
    FArray<double> vprop = FArray<double>(120), state = FArray<double>(400), vdle = FArray<double>(8);
    FArray<double> thickness{1.0};

    void SetUp() override {
        ModelSandbox::SetUp();
        plas = Plas{};
        iterlo = Iterlo{};
    }
    void TearDown() override {
        plas = Plas{};
        ModelSandbox::TearDown();
    }

    void group(const std::vector<double> &law, int32_t imet) {
        elem.ncg = 50;
        elem.ngrpe = 1;
        codl.ndim = 2;
        kprop.fill(0);
        vprop.fill(0.0);
        kprop(1) = 10000;
        kprop(2) = 1;
        kprop(13) = 1;
        kprop(48) = 1;
        int32_t w = 2;
        for (double v : {1000.0, 0.0}) vprop(w++) = v;
        for (double v : law) vprop(w++) = v;
        for (double v : {1.0, 0.0, 1.0}) vprop(w++) = v;
        inikbo(kprop.view(), vprop.view(), 2);
        plas.imet = imet;
        cont.nsig = 16;
        plas.npg = pint.npg_max = 4;
        state.fill(0.0);
    }

    // u_x = c x y: the axial strain c y, 0.211 c at points 1 and 3, 0.789 c
    // at points 2 and 4.
    void bending(double c) {
        vdle.fill(0.0);
        vdle(5) = 2.0 * c; // node 3, (2, 1)
    }
    void stretch(double strain) {
        vdle.fill(0.0);
        vdle(3) = vdle(5) = 2.0 * strain;
    }

    double line_stress(int32_t p) {
        std::array<double, 99> w{};
        int32_t ioff = 0;
        var000(kprop.view(), FView<double>(), state.view(), p, FView<double>(w.data(), 99), 3, 1, ioff, 0);
        return w[0];
    }

    FArray<double> residual(int32_t icod) {
        FArray<double> r(8);
        r.fill(9.0);
        FArray<int32_t> nodes(4), krep(1);
        FArray<double> vrep(1), unused(1);
        rscast(kprop.view(), nodes.view(), vprop.view(), thickness.view(), e.x.view(), e.shp.view(), unused.view(),
               state.view(), r.view(), vdle.view(), 2, 1, 4, 8, 4, 0, krep.view(), vrep.view(), icod);
        return r;
    }
};

const double kLow = 0.5 - 0.5 / std::sqrt(3.0), kHigh = 0.5 + 0.5 / std::sqrt(3.0);

// Points 2 and 4 yield at S = 5, points 1 and 3 stay elastic: a yielded
// point does not hand its tangent state (the predictor E / 1000) on to the
// next one.
TEST_F(InclusionLines, EveryPointTakesTheFullPredictor) {
    group({2.0, 1.0e4, 1.0, 5.0, 1.0}, 2);
    bending(1e-3);
    int32_t iplas = 0;
    ctcast(e.x.view(), state.view(), vdle.view(), e.n(), e.dn(), vprop.view(), kprop.view(), 2, 1, 4, 4, iplas,
           FView<double>());
    EXPECT_EQ(iplas, 1);
    const double expected[4] = {10.0 * kLow, 5.0, 10.0 * kLow, 5.0};
    for (int32_t p = 1; p <= 4; ++p) EXPECT_NEAR(line_stress(p), expected[p - 1], 1e-12) << p;
}

// Under the tangent method the residual is the integral of the line stress
// n n: in uniform stretch 1e-3 along x (stress 10), +-10 b / 2 = +-5 on the
// x components of the nodes at x = 2 and x = 0; option 54 updates the state
// and returns 0, option 50 returns 0 and leaves the state.
TEST_F(InclusionLines, ResidualIsTheIntegralOfTheLineStress) {
    group({1.0, 1.0e4, 1.0}, 2);
    stretch(1e-3);
    FArray<double> r = residual(52);
    const double x_force[4] = {-5.0, 5.0, 5.0, -5.0};
    for (int32_t a = 1; a <= 4; ++a) {
        EXPECT_NEAR(r(2 * a - 1), x_force[a - 1], 1e-10) << a;
        EXPECT_NEAR(r(2 * a), 0.0, 1e-10) << a;
    }
    for (int32_t p = 1; p <= 4; ++p) EXPECT_NEAR(line_stress(p), 10.0, 1e-12) << p;
    r = residual(54);
    for (int32_t k = 1; k <= 8; ++k) EXPECT_EQ(r(k), 0.0) << k;
    for (int32_t p = 1; p <= 4; ++p) EXPECT_NEAR(line_stress(p), 20.0, 1e-12) << p;
    r = residual(50);
    for (int32_t k = 1; k <= 8; ++k) EXPECT_EQ(r(k), 0.0) << k;
    for (int32_t p = 1; p <= 4; ++p) EXPECT_NEAR(line_stress(p), 20.0, 1e-12) << p;
}

// Under the initial-stress method the residual is the force the line could
// not carry: nothing while it is elastic; the excess over the limit when it
// yields (law 2: predictor 10 over S = 5); for a brittle line that breaks
// (law 3) the whole released stress, 10, not its rupture state times E.
TEST_F(InclusionLines, InitialStressResidualIsTheForceNotCarried) {
    const double x_force[4] = {-0.5, 0.5, 0.5, -0.5};
    struct Case {
        const char *name;
        std::vector<double> law;
        double released, stress;
    };
    for (const Case &c : {Case{"elastic", {1.0, 1.0e4, 1.0}, 0.0, 10.0},
                          Case{"yielding", {2.0, 1.0e4, 1.0, 5.0, 1.0}, 5.0, 5.0},
                          Case{"breaking", {3.0, 1.0e4, 1.0, 5.0, 1.0}, 10.0, 0.0}}) {
        group(c.law, 1);
        stretch(1e-3);
        const FArray<double> r = residual(51);
        for (int32_t a = 1; a <= 4; ++a) {
            EXPECT_NEAR(r(2 * a - 1), c.released * x_force[a - 1], 1e-10) << c.name << " " << a;
            EXPECT_NEAR(r(2 * a), 0.0, 1e-10) << c.name << " " << a;
        }
        for (int32_t p = 1; p <= 4; ++p) EXPECT_NEAR(line_stress(p), c.stress, 1e-12) << c.name << " " << p;
    }
}

// Option 543 takes the line stress n n out of the element stresses, 544
// puts it back: one after the other they restore the stresses.
TEST_F(InclusionLines, OptionsTakeTheLineStressOutAndBack) {
    group({1.0, 1.0e4, 1.0}, 2);
    stretch(1e-3);
    residual(54);
    FArray<double> sig(16);
    for (int32_t k = 1; k <= 16; ++k) sig(k) = static_cast<double>(k);
    const FArray<double> before = sig;
    rnfelm(kprop.view(), vprop.view(), e.x.view(), e.shp.view(), sig.view(), state.view(), 2, 4, 4, 543);
    for (int32_t p = 1; p <= 4; ++p)
        for (int32_t k = 1; k <= 4; ++k) {
            const int32_t at = 4 * (p - 1) + k;
            EXPECT_NEAR(sig(at), before(at) - (k == 1 ? 10.0 : 0.0), 1e-12) << p << " " << k;
        }
    rnfelm(kprop.view(), vprop.view(), e.x.view(), e.shp.view(), sig.view(), state.view(), 2, 4, 4, 544);
    for (int32_t k = 1; k <= 16; ++k) EXPECT_NEAR(sig(k), before(k), 1e-12) << k;
    rnfelm(kprop.view(), vprop.view(), e.x.view(), e.shp.view(), sig.view(), state.view(), 2, 4, 4, 51);
    for (int32_t k = 1; k <= 16; ++k) EXPECT_NEAR(sig(k), before(k), 1e-12) << k;
}

// Model 43: the stress of family 1 is the point's first stored value.
TEST_F(InclusionLines, Model43FamilyStressComesOutAndBack) {
    kprop.fill(0);
    vprop.fill(0.0);
    kprop(1) = 43;
    kprop(2) = 1;
    vprop(7) = 1.0;
    vprop(9) = 1.0e4;
    vprop(13) = 90.0;
    vprop(15) = 1.0;
    cont.nsig = 16;
    plas.npg = 4;
    state.fill(0.0);
    for (int32_t p = 1; p <= 4; ++p) state(2 * 16 + p) = -3.0 * p;
    FArray<double> sig(16);
    sig.fill(1.0);
    rnfelm(kprop.view(), vprop.view(), e.x.view(), e.shp.view(), sig.view(), state.view(), 2, 4, 4, 544);
    for (int32_t p = 1; p <= 4; ++p) {
        EXPECT_NEAR(sig(4 * (p - 1) + 1), 1.0, 1e-12) << p;
        EXPECT_NEAR(sig(4 * (p - 1) + 2), 1.0 - 3.0 * p, 1e-12) << p;
        EXPECT_NEAR(sig(4 * (p - 1) + 3), 1.0, 1e-12) << p;
    }
}

} // namespace
} // namespace voran
