// Family 47 element routine against hand-computed answers: the refused
// option codes, the self-weight registration, the forces of a uniform
// initial stress given in load type SIG's layout, the initial point state,
// the node rows of a uniform pressure with two phases, the matrix codes and
// the state copy.
#include "families/porous/family47.hpp"
#include "fe/family_routines.hpp"
#include "records/families.hpp"

#include "kernel/stop.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {
namespace {

constexpr double kE = 1e7, kNu = 0.25;

class Family47Element : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    Family47Element() : ElementWork(9, 54) {}
    ElementCall c;
    int32_t nnel = 0, ndle = 0, nph = 1;

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        elem.ncm = 44;
        nolint.icod = 1;
        asse.nsym = 1;
        pas.dt = 1.0;
        pas.theta = 1.0;
        poids = Poids{};
        gravi = Gravi{};
    }

    // Model 1, plane strain, with n phases: Biot coefficients 1 / n, moduli
    // N_ii = 1e-8, mobilities 1e-9, conduction 2 / T0, no thermal coupling.
    void material(int32_t n) {
        kprop.fill(0);
        kprop(1) = 1;
        kprop(2) = 1;
        kprop(3) = n;
        vprop.fill(0.0);
        vprop(1) = 2000.0;
        vprop(2) = kE;
        vprop(3) = kNu;
        for (int32_t i = 1; i <= n; ++i) {
            vprop(3 + i) = 1000.0;
            vprop(3 + n + i) = 0.3 / n;
            vprop(3 + 2 * n + i) = 1e-8;
            const int32_t k = 3 + 2 * n + n * (n + 1) / 2 + 3 * (i - 1);
            vprop(k + 1) = vprop(k + 2) = 1e-9;
            vprop(2 * n * n + 4 * n + 3 + i) = 1.0 / n;
        }
        const int32_t h = 2 * n * n + 5 * n + 4;
        vprop(h) = 2e6;
        vprop(h + 1) = vprop(h + 2) = 2.0;
    }

    void element(const std::string &type, int32_t n, int32_t phases) {
        nph = phases;
        material(phases);
        unit_element(type, n, 2);
        nnel = n;
        ndle = (phases + 3) * n;
        vdle.fill(0.0);
        vpts.fill(0.0);
        vlong.fill(0.0);
        cont.ncomp = 3 * phases + 6;
        pint.npg_max = 9;
        cont.nsig = pint.npg_max * cont.ncomp;
        c = element_call(1, nnel, ndle, type);
        c.icod = 1;
        elem47(c);
    }
    void run(int32_t icod) {
        c.icod = icod;
        elem47(c);
    }
    double X(int32_t k) const { return vcore(2 * k - 1); }
    double Y(int32_t k) const { return vcore(2 * k); }
};

TEST_F(Family47Element, RefusedCodesStop) {
    element("ABQ8", 8, 1);
    for (int32_t icod : {0, 3, 4, 5, 10, 12, 20, 22, 49, 60, 63, 70, 77, 87, 89, 712, -51}) {
        EXPECT_THROW(run(icod), RunStop) << icod;
        EXPECT_NE(errors().find("STOP VALEUR DE ICOD NON PREVUE (ELEM47)"), std::string::npos) << icod;
    }
}

// Code 8 on every element of a mesh: the first case is kept and comes back
// for the next elements, setting the direction again; a second case stops
// with message 444.
TEST_F(Family47Element, SelfWeightOfOneLoadCase) {
    element("ABQ8", 8, 1);
    cchar.nchar = 1;
    vlong(1) = 0.0;
    vlong(2) = -9.80665 * 2000.0;
    for (int32_t e = 1; e <= 3; ++e) run(8);
    EXPECT_EQ(poids.load_case, 1);
    EXPECT_DOUBLE_EQ(gravi.g[1], -9.80665);
    EXPECT_EQ(gravi.g[0], 0.0);
    vlong(1) = 1.0 * 2000.0;
    run(8);
    EXPECT_DOUBLE_EQ(gravi.g[0], 1.0);
    cchar.nchar = 2;
    EXPECT_THROW(run(8), RunStop);
    EXPECT_NE(status_file().find("444"), std::string::npos);
    EXPECT_EQ(poids.load_case, 1);
}

// Code 9: a uniform sigma_xx = sigma_yy = sigma_zz = -50 kPa, given as
// load type SIG writes it (8 values a node), gives the consistent edge
// loads -int N sigma n: 1/6, 2/3, 1/6 of the edge on each side, opposite
// on opposite sides, zero resultant; the pressure and temperature entries
// are left alone.
TEST_F(Family47Element, InitialStressForcesInSigLayout) {
    for (int32_t phases : {1, 2}) {
        SCOPED_TRACE(phases);
        element("ABQ8", 8, phases);
        const int32_t ndn = phases + 3;
        for (int32_t i = 1; i <= 8; ++i)
            for (int32_t m : {1, 2, 4}) vpts(8 * (i - 1) + m) = -5e4;
        for (int32_t k = 1; k <= ndle; ++k) vfe(k) = 7.0;
        run(9);
        double rx = 0.0, ry = 0.0;
        for (int32_t i = 1; i <= 8; ++i) {
            const double fx = vfe((i - 1) * ndn + 1), fy = vfe((i - 1) * ndn + 2);
            rx += fx;
            ry += fy;
            const double ex = X(i) == 0.5 ? 0.0 : (Y(i) == 0.5 ? 2.0 / 3.0 : 1.0 / 6.0) * (X(i) == 1.0 ? 5e4 : -5e4);
            const double ey = Y(i) == 0.5 ? 0.0 : (X(i) == 0.5 ? 2.0 / 3.0 : 1.0 / 6.0) * (Y(i) == 1.0 ? 5e4 : -5e4);
            EXPECT_NEAR(fx, ex, 1e-8) << i;
            EXPECT_NEAR(fy, ey, 1e-8) << i;
            for (int32_t k = 3; k <= ndn; ++k) EXPECT_EQ(vfe((i - 1) * ndn + k), 7.0);
        }
        EXPECT_NEAR(rx, 0.0, 1e-8);
        EXPECT_NEAR(ry, 0.0, 1e-8);
    }
}

// A stress varying along x is interpolated to the points before the
// integration: sigma_xx = x gives -int N_i x n_x on x = 1 plus the body
// term int N_i d(sigma_xx)/dx, whose total is the unit area.
TEST_F(Family47Element, InitialStressForcesOfALinearStress) {
    element("ABQ8", 8, 1);
    for (int32_t i = 1; i <= 8; ++i) vpts(8 * (i - 1) + 1) = X(i);
    run(9);
    double rx = 0.0;
    for (int32_t i = 1; i <= 8; ++i) rx += vfe(4 * (i - 1) + 1);
    // -int_boundary sigma n_x + 0 = -1 (x = 1 side only), the volume term
    // +int d(sigma)/dx = +1: the resultant of -int B^T sigma is 0 - 1 + 1.
    EXPECT_NEAR(rx, 0.0, 1e-12);
    // Node 2 (1, 0), a corner of the loaded side: -(1/6) plus its share of
    // the volume term int N_2 = -1/12.
    EXPECT_NEAR(vfe(4 * (2 - 1) + 1), -1.0 / 6.0 - 1.0 / 12.0, 1e-12);
}

// Code 73: stresses of the node rows (cont word 2 apart) go to every point,
// followed by NPH + 1 zeros.
TEST_F(Family47Element, InitialPointState) {
    element("ABQ8", 8, 2);
    const int32_t row = cont.ncomp;
    for (int32_t i = 1; i <= 8; ++i) {
        const double s[4] = {-5e4, -4e4, 1e3, -3e4};
        for (int32_t m = 1; m <= 4; ++m) vpts(row * (i - 1) + m) = s[m - 1];
        for (int32_t m = 5; m <= row; ++m) vpts(row * (i - 1) + m) = 9.0;
    }
    run(73);
    for (int32_t g = 1; g <= 9; ++g) {
        const double s[4] = {-5e4, -4e4, 1e3, -3e4};
        for (int32_t m = 1; m <= 4; ++m) EXPECT_NEAR(vpts(row * (g - 1) + m), s[m - 1], 1e-9) << g;
        for (int32_t m = 5; m <= nph + 5; ++m) EXPECT_EQ(vpts(row * (g - 1) + m), 0.0) << g;
    }
}

// Code 7 with two phases: a uniform change of both pressures by 100 and no
// displacement gives the total stress -(b1 + b2) 100 on xx, yy and zz and
// no flow (block 2 uniform) or heat flux; each node row holds 10 values.
TEST_F(Family47Element, NodeRowsOfAUniformPressure) {
    element("ABQ8", 8, 2);
    for (int32_t i = 1; i <= 8; ++i) {
        vdle(5 * (i - 1) + 3) = vdle(5 * (i - 1) + 4) = 100.0;
        vdle(ndle + 5 * (i - 1) + 3) = vdle(ndle + 5 * (i - 1) + 4) = 100.0;
    }
    for (int32_t k = 1; k <= 8 * cont.ncomp; ++k) vpts(k) = 9.0;
    run(7);
    for (int32_t i = 1; i <= 8; ++i) {
        const int64_t o = int64_t(i - 1) * cont.ncomp;
        EXPECT_NEAR(vpts(o + 1), -100.0, 1e-9) << i;
        EXPECT_NEAR(vpts(o + 2), -100.0, 1e-9) << i;
        EXPECT_NEAR(vpts(o + 3), 0.0, 1e-9) << i;
        EXPECT_NEAR(vpts(o + 4), -100.0, 1e-9) << i;
        for (int32_t k = 5; k <= 10; ++k) EXPECT_NEAR(vpts(o + k), 0.0, 1e-12) << i << ' ' << k;
        EXPECT_EQ(vpts(o + 11), 9.0) << i;
    }
}

// Code 7 with one phase: a pressure falling along y by 1 per metre in block
// 2 gives the flow (0, k) = (0, 1e-9); a temperature rising along x by 1 a
// metre in block 1 the heat flux (-2, 0).
TEST_F(Family47Element, FlowAndHeatFluxAtTheNodes) {
    element("ABQ8", 8, 1);
    for (int32_t i = 1; i <= 8; ++i) {
        vdle(4 * (i - 1) + 4) = X(i);
        vdle(ndle + 4 * (i - 1) + 3) = -Y(i);
    }
    run(7);
    for (int32_t i = 1; i <= 8; ++i) {
        const int64_t o = int64_t(i - 1) * cont.ncomp;
        EXPECT_NEAR(vpts(o + 5), 0.0, 1e-20) << i;
        EXPECT_NEAR(vpts(o + 6), 1e-9, 1e-20) << i;
        EXPECT_NEAR(vpts(o + 7), -2.0, 1e-12) << i;
        EXPECT_NEAR(vpts(o + 8), 0.0, 1e-12) << i;
    }
}

// Codes 2 and 6: the matrix comes back full (asse word 1 = 1) in component
// order with the equation numbers in that order; code 6 gives it times block
// 1 in component order, zero for a zero block 1 whatever block 2 holds.
TEST_F(Family47Element, MatrixCodes) {
    element("ABQ4", 4, 1);
    for (int32_t k = 1; k <= ndle; ++k) kloce(k) = k;
    run(2);
    for (int32_t j = 1; j <= 4; ++j)
        for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(kloce((i - 1) * 4 + j), 4 * (j - 1) + i);
    std::vector<double> k2(static_cast<size_t>(ndle * ndle));
    for (int32_t k = 1; k <= ndle * ndle; ++k) k2[size_t(k - 1)] = vke(k);
    for (int32_t k = 1; k <= ndle; ++k) vdle(ndle + k) = 3.0 * k;
    for (int32_t k = 1; k <= ndle; ++k) kloce(k) = k;
    run(6);
    for (int32_t k = 1; k <= ndle; ++k) EXPECT_EQ(vfe(k), 0.0) << k;
    for (int32_t k = 1; k <= ndle; ++k) vdle(k) = std::sin(double(k));
    run(6);
    // Block 2 is not the values of code 2, but model 1 is linear: the same
    // matrix.
    for (int32_t i = 1; i <= ndle; ++i) {
        double f = 0.0;
        for (int32_t j = 1; j <= 4; ++j)
            for (int32_t d = 1; d <= 4; ++d) f += k2[size_t((4 * (d - 1) + j - 1) * ndle + i - 1)] * vdle(4 * (j - 1) + d);
        EXPECT_NEAR(vfe(i), f, 1e-9 * (1.0 + std::fabs(f))) << i;
    }
}

// Code 88 before any code 8 leaves the vector; code 76 with no state does
// nothing, otherwise copies the state.
TEST_F(Family47Element, SelfWeightVectorAndStateCopy) {
    element("ABQ8", 8, 1);
    for (int32_t k = 1; k <= ndle; ++k) vfe(k) = 5.0;
    pas.dt = 0.0;
    run(88);
    for (int32_t k = 1; k <= ndle; ++k) EXPECT_EQ(vfe(k), 5.0);
    const int32_t nsig = cont.nsig;
    for (int32_t k = 1; k <= 4 * nsig; ++k) vlong(k) = k;
    vpts(1) = -1.0;
    cont.nsig = 0;
    run(76);
    EXPECT_EQ(vpts(1), -1.0);
    cont.nsig = nsig;
    run(76);
    for (int32_t k = 1; k <= nsig; ++k) EXPECT_EQ(vpts(k), k);
    for (int32_t k = 1; k <= 2 * nsig; ++k) EXPECT_EQ(vlong(2 * nsig + k), k);
}

// Code 88 on the unit ABQ8 with one phase at rest: g = (0, -10), the self
// weight of a unit increment of the case's function; the solid force sums
// to rho g, the flow term of a uniform density to zero.
TEST_F(Family47Element, SelfWeightVectorOfAUnitIncrement) {
    element("ABQ8", 8, 1);
    cchar.nchar = 1;
    vlong(1) = 0.0;
    vlong(2) = -10.0 * 2000.0;
    run(8);
    gravi.factor = 1.0;
    gravi.increment = 1.0;
    for (int32_t i = 1; i <= 8; ++i) vdle(ndle + 4 * (i - 1) + 4) = 293.15;
    run(88);
    double fy = 0.0, fp = 0.0;
    for (int32_t i = 1; i <= 8; ++i) {
        fy += vfe(4 * (i - 1) + 2);
        fp += vfe(4 * (i - 1) + 3);
        EXPECT_EQ(vfe(4 * i), 0.0);
    }
    EXPECT_NEAR(fy, -2000.0 * 10.0, 1e-8);
    EXPECT_NEAR(fp, 0.0, 1e-15);
}

// In plane stress the self weight is that of a slab of the group's
// thickness, as the stiffness and the stress forces are: t = 2 doubles it.
TEST_F(Family47Element, SelfWeightInPlaneStressCarriesTheThickness) {
    element("ABQ8", 8, 1);
    kprop(2) = 3;
    vprop(elem.ncm + 1) = 2.0;
    cchar.nchar = 1;
    vlong(1) = 0.0;
    vlong(2) = -10.0 * 2000.0;
    run(8);
    gravi.factor = 1.0;
    gravi.increment = 1.0;
    for (int32_t i = 1; i <= 8; ++i) vdle(ndle + 4 * (i - 1) + 4) = 293.15;
    run(88);
    double fy = 0.0;
    for (int32_t i = 1; i <= 8; ++i) fy += vfe(4 * (i - 1) + 2);
    EXPECT_NEAR(fy, -2.0 * 2000.0 * 10.0, 1e-8);
}

// Code 21 is never packed: with asse word 1 = 0 it gives the full matrix,
// which for the linear model 1 is the coupled matrix of code 2 (the
// derivative terms vanish), while code 2 packs its upper triangle.
TEST_F(Family47Element, TangentIsNeverPacked) {
    element("ABQ4", 4, 2);
    for (int32_t k = 1; k <= ndle; ++k) kloce(k) = k;
    run(2);
    std::vector<double> full(static_cast<size_t>(ndle * ndle));
    for (int32_t k = 1; k <= ndle * ndle; ++k) full[size_t(k - 1)] = vke(k);
    asse.nsym = 0;
    for (int32_t k = 1; k <= ndle; ++k) kloce(k) = k;
    run(2);
    // Packed by columns of the upper triangle: (1, 1), (1, 2), (2, 2), ...
    EXPECT_EQ(vke(1), full[0]);
    EXPECT_EQ(vke(2), full[size_t(ndle)]);
    EXPECT_EQ(vke(3), full[size_t(ndle + 1)]);
    for (int32_t k = 1; k <= ndle; ++k) kloce(k) = k;
    run(21);
    // To round-off of the matrix: the terms that vanish keep its size.
    double scale = 1.0;
    for (double v : full) scale = std::max(scale, std::fabs(v));
    for (int32_t k = 1; k <= ndle * ndle; ++k)
        EXPECT_NEAR(vke(k), full[size_t(k - 1)], 1e-12 * std::fabs(full[size_t(k - 1)]) + 1e-14 * scale) << k;
}

// Codes 61 and 62: the permeability and conductivity blocks times the
// blocks, in component order; the displacement rows stay 0.  With theta = 1
// code 62 multiplies block 2 alone, code 61 the difference (no exchange
// without an element state), with the same sign.
TEST_F(Family47Element, FlowMatrixTimesTheBlocks) {
    element("ABQ8", 8, 1);
    vlong = FArray<double>(1);
    c.vlong = vlong.view();
    for (int32_t i = 1; i <= 8; ++i) {
        vdle(4 * (i - 1) + 3) = 2.0 * X(i);
        vdle(ndle + 4 * (i - 1) + 3) = 5.0 * Y(i);
        vdle(ndle + 4 * (i - 1) + 4) = 3.0 * X(i);
    }
    run(62);
    // K (p) = dt k grad N . grad p: for p = 5 y the row sums of int grad N_i
    // . (0, 5 k) are the boundary fluxes -5 k on y = 0 and +5 k on y = 1
    // (conductivity 2 for T = 3 x likewise along x), with the signs of the
    // element's flow blocks; their total is 0.
    double sp = 0.0, st = 0.0;
    for (int32_t i = 1; i <= 8; ++i) {
        EXPECT_EQ(vfe(i), 0.0);
        EXPECT_EQ(vfe(8 + i), 0.0);
        sp += vfe(16 + i);
        st += vfe(24 + i);
        // Share of a node on a loaded side: 2/3 at its middle, 1/6 at a
        // corner, none off the side.
        const auto share = [](double across, double along) {
            return across == 0.5 ? 0.0 : (along == 0.5 ? 2.0 / 3.0 : 1.0 / 6.0);
        };
        EXPECT_NEAR(std::fabs(vfe(16 + i)), share(Y(i), X(i)) * 5e-9, 1e-20) << i;
        EXPECT_NEAR(std::fabs(vfe(24 + i)), share(X(i), Y(i)) * 6.0, 1e-12) << i;
    }
    EXPECT_NEAR(sp, 0.0, 1e-20);
    EXPECT_NEAR(st, 0.0, 1e-12);
    std::vector<double> v62(vfe.data(), vfe.data() + ndle);
    for (int32_t i = 1; i <= 8; ++i) vdle(4 * (i - 1) + 4) = 3.0 * X(i);
    run(61);
    // 61: block 2 - block 1 cancels the temperature; the pressure term is
    // that of 5 y - 2 x.
    for (int32_t i = 1; i <= 8; ++i) EXPECT_NEAR(vfe(24 + i), 0.0, 1e-12) << i;
    run(62);
    for (int32_t k = 1; k <= ndle; ++k) EXPECT_EQ(vfe(k), v62[size_t(k - 1)]) << k;
    for (int32_t k = 1; k <= ndle; ++k) vdle(k) = 0.0;
    run(61);
    for (int32_t k = 1; k <= ndle; ++k) EXPECT_EQ(vfe(k), v62[size_t(k - 1)]) << k;
}

// Code 71 with two phases: a uniform change 100 of both pressures gives at
// each of the 9 points the stresses -100 (b1 + b2 = 1), the contents
// N_kk 100 = 1e-6 and no entropy; rows of 7 values.
TEST_F(Family47Element, PointRowsOfAUniformPressure) {
    element("ABQ8", 8, 2);
    for (int32_t i = 1; i <= 8; ++i) vdle(5 * (i - 1) + 3) = vdle(5 * (i - 1) + 4) = 100.0;
    for (int32_t k = 1; k <= 9 * cont.ncomp; ++k) vpts(k) = 9.0;
    run(71);
    for (int32_t g = 1; g <= 9; ++g) {
        const int64_t o = int64_t(g - 1) * cont.ncomp;
        const double want[7] = {-100.0, -100.0, 0.0, -100.0, 1e-6, 1e-6, 0.0};
        for (int32_t k = 1; k <= 7; ++k) EXPECT_NEAR(vpts(o + k), want[k - 1], 1e-9 * (k > 4 ? 1e-6 : 1.0)) << g << ' ' << k;
        EXPECT_EQ(vpts(o + 8), 9.0);
    }
}

// Code 72: uniform stored point stresses come back at every node; the heat
// flux of a temperature rising along x by 1 a metre is (-2, 0).
TEST_F(Family47Element, NodeRowsFromStoredPointStresses) {
    element("ABQ8", 8, 1);
    for (int32_t g = 1; g <= 9; ++g)
        for (int32_t m = 1; m <= 4; ++m) vpts(int64_t(g - 1) * cont.ncomp + m) = m == 3 ? 0.0 : -5e4;
    for (int32_t i = 1; i <= 8; ++i) vdle(4 * (i - 1) + 4) = X(i);
    run(72);
    for (int32_t i = 1; i <= 8; ++i) {
        const int64_t o = int64_t(i - 1) * cont.ncomp;
        for (int32_t m = 1; m <= 4; ++m) EXPECT_NEAR(vpts(o + m), m == 3 ? 0.0 : -5e4, 1e-6) << i;
        EXPECT_NEAR(vpts(o + 7), -2.0, 1e-12) << i;
        EXPECT_NEAR(vpts(o + 8), 0.0, 1e-12) << i;
    }
}

// The same from a state of the results alone (no second block kept).
TEST_F(Family47Element, NodeRowsFromAStateWithoutItsSecondBlock) {
    element("ABQ8", 8, 1);
    for (int32_t g = 1; g <= 9; ++g)
        for (int32_t m = 1; m <= 4; ++m) vpts(int64_t(g - 1) * cont.ncomp + m) = m == 3 ? 0.0 : -5e4;
    c.vlong = FView<double>(&vlong(1), cont.nsig);
    run(72);
    for (int32_t i = 1; i <= 8; ++i)
        for (int32_t m = 1; m <= 4; ++m)
            EXPECT_NEAR(vpts(int64_t(i - 1) * cont.ncomp + m), m == 3 ? 0.0 : -5e4, 1e-6) << i;
}

// Code 72 on an element of the reduced rule (2 x 2 points) in a model whose
// groups reach 9 points: the element's own points are extrapolated, a
// stress linear in x and y comes back exact at every node whatever the
// rows beyond the fourth hold.
TEST_F(Family47Element, NodeRowsFromTheElementsOwnPoints) {
    element("ABQ8", 8, 1);
    nolint.icod = 11;
    run(11);
    ASSERT_EQ(c.npi, 4);
    const auto field = [](double x, double y, int32_t m) { return m == 3 ? 0.0 : -5e4 + 1e4 * m * x - 2e4 * y; };
    for (int32_t g = 1; g <= 9; ++g)
        for (int32_t m = 1; m <= 4; ++m) vpts(int64_t(g - 1) * cont.ncomp + m) = 1e9;
    for (int32_t g = 1; g <= 4; ++g) {
        double x = 0.0, y = 0.0;
        for (int32_t j = 1; j <= 8; ++j) {
            const double n = vint(4 + 8 * (g - 1) + j);
            x += n * X(j);
            y += n * Y(j);
        }
        for (int32_t m = 1; m <= 4; ++m) vpts(int64_t(g - 1) * cont.ncomp + m) = field(x, y, m);
    }
    run(72);
    for (int32_t i = 1; i <= 8; ++i)
        for (int32_t m = 1; m <= 4; ++m)
            EXPECT_NEAR(vpts(int64_t(i - 1) * cont.ncomp + m), field(X(i), Y(i), m), 1e-6) << i << ' ' << m;
}

// Codes 55 to 59 leave the vector as given (no mid-side treatment at a
// positive step on a Q8).
TEST_F(Family47Element, ResidualCodesWithoutResidual) {
    element("ABQ8", 8, 1);
    for (int32_t icod = 55; icod <= 59; ++icod) {
        for (int32_t k = 1; k <= ndle; ++k) vfe(k) = k;
        run(icod);
        for (int32_t k = 1; k <= ndle; ++k) EXPECT_EQ(vfe(k), k) << icod;
    }
}

// Codes 50 to 54 with the methods of meth 2 and 3: the residual of the
// change of the point states from the reference of the step, +int B^T
// dsigma; a uniform dsigma_xx = -50 kPa gives minus the edge loads of code
// 9.  Code 53 is its negation plus the exchange (none for model 1).
TEST_F(Family47Element, ResidualOfAStressChange) {
    element("ABQ8", 8, 1);
    meth.code = 2;
    for (int32_t icod : {50, 51, 52, 53, 54}) {
        vpts.fill(0.0);
        vlong.fill(0.0);
        for (int32_t g = 1; g <= 9; ++g) vpts(int64_t(g - 1) * cont.ncomp + 1) = -5e4;
        run(icod);
        for (int32_t i = 1; i <= 8; ++i) {
            const double edge = X(i) == 0.5 ? 0.0 : (Y(i) == 0.5 ? 2.0 / 3.0 : 1.0 / 6.0) * (X(i) == 1.0 ? 5e4 : -5e4);
            const double ex = icod == 53 ? edge : -edge;
            EXPECT_NEAR(vfe(4 * (i - 1) + 1), ex, 1e-8) << icod << ' ' << i;
            EXPECT_NEAR(vfe(4 * (i - 1) + 2), 0.0, 1e-8) << icod << ' ' << i;
            EXPECT_NEAR(vfe(4 * (i - 1) + 3), 0.0, 1e-12) << icod << ' ' << i;
        }
    }
}

// The out-of-balance of a linear element follows its coupled matrix: from a
// start state taken as the reference (code 74), the point results of an
// increment D (code 71) give the internal part of the residual (code 53,
// meth 3) and, with code 62, the flow term; their sum less the flow term at
// D = 0 is -K D, K the matrix of code 2, in every row (displacements, each
// phase, temperature).  One phase on an ABQ8, two on an ABQ4.
TEST_F(Family47Element, ResidualFollowsTheCoupledMatrix) {
    struct Case {
        const char *type;
        int32_t nodes, phases;
    };
    for (const Case &k : {Case{"ABQ8", 8, 1}, Case{"ABQ4", 4, 2}}) {
        SCOPED_TRACE(k.type);
        element(k.type, k.nodes, k.phases);
        const int32_t ndn = nph + 3;
        pas.dt = 0.5;
        pas.theta = 0.75;
        meth.code = 3;
        std::vector<double> xn(static_cast<size_t>(ndle)), dx(static_cast<size_t>(ndle));
        for (int32_t j = 1; j <= ndle; ++j) {
            const bool u = (j - 1) % ndn < 2;
            xn[size_t(j - 1)] = u ? 1e-4 * std::sin(j) : 1e3 * std::cos(j);
            dx[size_t(j - 1)] = u ? 2e-5 * std::cos(3 * j) : 4e2 * std::sin(2 * j);
        }
        const auto sets = [&](double scale) {
            for (int32_t j = 1; j <= ndle; ++j) {
                vdle(j) = scale * dx[size_t(j - 1)];
                vdle(ndle + j) = xn[size_t(j - 1)] + scale * dx[size_t(j - 1)];
                vdle(2 * ndle + j) = scale * dx[size_t(j - 1)];
            }
        };
        const auto numbers = [&] {
            for (int32_t j = 1; j <= ndle; ++j) kloce(j) = j;
        };
        sets(0.0);
        run(74);
        numbers();
        run(62);
        const std::vector<double> v62_0(vfe.data(), vfe.data() + ndle);
        sets(1.0);
        run(71);
        run(53);
        const std::vector<double> v53(vfe.data(), vfe.data() + ndle);
        sets(1.0);
        numbers();
        run(62);
        const std::vector<double> v62(vfe.data(), vfe.data() + ndle);
        sets(1.0);
        numbers();
        run(2);
        // Component entry b is unknown i of node j, node-order entry
        // (j - 1) NDN + i; the matrix is full, by columns.
        const auto node_order = [&](int32_t b) { return ndn * ((b - 1) % nnel) + (b - 1) / nnel + 1; };
        for (int32_t b = 1; b <= ndle; ++b) {
            double kd = 0.0, size = 0.0;
            for (int32_t col = 1; col <= ndle; ++col) {
                const double t = vke(int64_t(col - 1) * ndle + b) * dx[size_t(node_order(col) - 1)];
                kd += t;
                size += std::fabs(t);
            }
            const double r = v53[size_t(node_order(b) - 1)] + v62[size_t(b - 1)] - v62_0[size_t(b - 1)];
            EXPECT_GT(size, 0.0) << b;
            EXPECT_NEAR(r, -kd, 1e-9 * size) << "unknown " << (b - 1) / nnel + 1 << " node " << (b - 1) % nnel + 1;
        }
        meth.code = 0;
    }
}

} // namespace
} // namespace voran
