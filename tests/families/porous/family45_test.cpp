// Family 45 element routine against hand-computed answers: the blocks of a
// unit-square OBQ4 (capacity, coupling, permeability), the drained block
// against the family-1 stiffness, the thickness and axis rules, the vector
// codes, the self-weight registration, the initial-stress forces of a
// uniform stress, flows and contents, and one-dimensional columns of four
// elements (undrained loading, undrained and drained heating) solved densely.
#include "families/porous/family45.hpp"
#include "families/porous/thermo_poro.hpp"
#include "fe/family_dispatch.hpp"
#include "fe/family_routines.hpp"
#include "laws/porous/porous_media.hpp"
#include "records/families.hpp"

#include "fe/shapes/shapes.hpp"
#include "kernel/stop.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace voran {
namespace {

constexpr double kE = 1e7, kNu = 0.25, kB = 0.9, kM = 1e8, kA0 = 200.0, kAm3 = 1e-4;
constexpr double kPerm = 2e-3, kHeat = 3e3, kCond = 5.0, kRhoF = 1000.0;

class Family45 : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    Family45() : ElementWork(9, 36) {}
    ElementCall c;
    int32_t nnel = 0, ndle = 0;

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        elem.ncm = 16;
        nolint.icod = 1;
        asse.nsym = 1;
        pas.dt = 0.0;
        pas.theta = 1.0;
        poids = Poids{};
        gravi = Gravi{};
    }

    void material(int32_t inat, double thickness = 1.0) {
        kprop.fill(0);
        kprop(1) = 1;
        kprop(2) = inat;
        vprop.fill(0.0);
        const double v[17] = {2000, kE, kNu, kRhoF, 0.3, 1.0 / kM, kPerm, kPerm, 0, kB, kHeat, kCond, kCond, 0,
                              kA0, kAm3, thickness};
        for (int32_t k = 1; k <= 17; ++k) vprop(k) = v[k - 1];
    }

    void element(const std::string &type, int32_t n, int32_t inat, double x0 = 0.0, double thickness = 1.0) {
        material(inat, thickness);
        unit_element(type, n, 2, x0);
        nnel = n;
        ndle = 4 * n;
        vdle.fill(0.0);
        vpts.fill(0.0);
        vlong.fill(0.0);
        c = element_call(1, nnel, ndle, type);
        c.icod = 1;
        elem45(c);
    }

    void reset_kloce() {
        for (int32_t k = 1; k <= ndle; ++k) kloce(k) = k;
    }
    void run(int32_t icod) {
        c.icod = icod;
        elem45(c);
    }
    void matrix() {
        reset_kloce();
        run(2);
    }
    double K(int32_t i, int32_t j) const { return vke(int64_t(j - 1) * ndle + i); }
    double X(int32_t k) const { return vcore(2 * k - 1); }
    double Y(int32_t k) const { return vcore(2 * k); }
};

// One-dimensional integrals of the linear shapes on [0, 1].
double mass1(double a, double b) { return a == b ? 1.0 / 3.0 : 1.0 / 6.0; }
double slope(double a) { return a > 0.5 ? 1.0 : -1.0; }

TEST_F(Family45, UnitSquareBlocksByHand) {
    element("OBQ4", 4, 1);
    for (double dt : {0.0, 1.0}) {
        pas.dt = dt;
        matrix();
        const int32_t p = 8, t = 12;
        for (int32_t i = 1; i <= 4; ++i)
            for (int32_t k = 1; k <= 4; ++k) {
                const double m = mass1(X(i), X(k)) * mass1(Y(i), Y(k));
                const double h = slope(X(i)) * slope(X(k)) * mass1(Y(i), Y(k)) +
                                 slope(Y(i)) * slope(Y(k)) * mass1(X(i), X(k));
                EXPECT_NEAR(K(p + i, p + k), -m / kM - dt * kPerm * h, 1e-13 * (m / kM + dt * kPerm * std::fabs(h))) << dt << " " << i << " " << k;
                EXPECT_NEAR(K(t + i, t + k), -kHeat * m - dt * kCond * h, 1e-9) << i << " " << k;
                EXPECT_NEAR(K(p + i, t + k), kAm3 * m, 1e-18);
                EXPECT_NEAR(K(t + i, p + k), kAm3 * m, 1e-18);
                // -int N_i b dN_k/dx_d in the u rows.
                const double qx = 0.5 * slope(X(k)) * mass1(Y(i), Y(k));
                const double qy = 0.5 * slope(Y(k)) * mass1(X(i), X(k));
                EXPECT_NEAR(K(k, p + i), -kB * qx, 1e-14);
                EXPECT_NEAR(K(4 + k, p + i), -kB * qy, 1e-14);
                EXPECT_NEAR(K(k, t + i), -kA0 * qx, 1e-11);
                EXPECT_NEAR(K(4 + k, t + i), -kA0 * qy, 1e-11);
            }
        for (int32_t i = 1; i <= ndle; ++i)
            for (int32_t j = 1; j <= ndle; ++j) EXPECT_EQ(K(i, j), K(j, i));
        // The localisation vector comes back in block order.
        for (int32_t j = 1; j <= 4; ++j)
            for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(kloce((j - 1) * 4 + i), 4 * (i - 1) + j);
    }
}

// The drained block is the family-1 stiffness of the same element.
TEST_F(Family45, DrainedBlockIsTheSolidStiffness) {
    struct Case {
        const char *ob, *mb;
        int32_t n, inat;
        double x0;
    };
    const Case cases[] = {{"OBQ4", "MBQ4", 4, 1, 0.0}, {"OBQ8", "MBQ8", 8, 1, 0.0}, {"OBQ4", "MBQ4", 4, 2, 0.5},
                          {"OBQ8", "MBQ8", 8, 2, 0.5}, {"OBQ4", "MBQ4", 4, 3, 0.0}, {"OBQ8", "MBQ8", 8, 3, 0.0}};
    for (const Case &cs : cases) {
        element(cs.ob, cs.n, cs.inat, cs.x0, 2.0);
        pas.dt = 1.0;
        matrix();
        std::vector<double> ob(&vke(1), &vke(1) + int64_t(ndle) * ndle);
        const int32_t nu = 2 * cs.n;
        // The same arrays through the solid family.
        ElementCall s = element_call(1, cs.n, nu, cs.mb);
        s.icod = 1;
        elem01(s);
        for (int32_t k = 1; k <= nu; ++k) kloce(k) = k;
        s.icod = 2;
        elem01(s);
        double big = 0.0;
        for (int64_t k = 1; k <= int64_t(nu) * nu; ++k) big = std::max(big, std::fabs(vke(k)));
        for (int32_t j = 1; j <= nu; ++j)
            for (int32_t i = 1; i <= nu; ++i)
                EXPECT_NEAR(ob[size_t(int64_t(j - 1) * ndle + i - 1)], vke(int64_t(j - 1) * nu + i), 1e-12 * big)
                    << cs.ob << " " << cs.inat << " " << i << " " << j;
    }
}

// Plane stress: a thickness of 2 doubles every block of the unit thickness.
TEST_F(Family45, ThicknessScalesEveryBlock) {
    std::vector<double> one, two;
    for (double t : {1.0, 2.0}) {
        element("OBQ8", 8, 3, 0.0, t);
        pas.dt = 0.5;
        matrix();
        (t == 1.0 ? one : two).assign(&vke(1), &vke(1) + int64_t(ndle) * ndle);
    }
    for (size_t k = 0; k < one.size(); ++k) EXPECT_NEAR(two[k], 2.0 * one[k], 1e-12 * std::fabs(one[k]) + 1e-30);
}

// A node on the axis has no radial unknown: zero row and column in every
// block, while the other nodes keep their couplings.
TEST_F(Family45, AxisNodesLoseTheirRadialRowsEverywhere) {
    element("OBQ4", 4, 2, 0.0);
    pas.dt = 1.0;
    matrix();
    int32_t on_axis = 0;
    for (int32_t i = 1; i <= 4; ++i) {
        if (X(i) != 0.0) {
            EXPECT_NE(K(i, 9), 0.0);
            continue;
        }
        ++on_axis;
        for (int32_t j = 1; j <= ndle; ++j) {
            EXPECT_EQ(K(i, j), 0.0) << i << " " << j;
            EXPECT_EQ(K(j, i), 0.0) << i << " " << j;
        }
    }
    EXPECT_EQ(on_axis, 2);
}

// Code 6 is K U in block order; codes 61 and 62 the flow blocks times
// U2 - c U1 (c = 1, or 1 - theta).
TEST_F(Family45, VectorCodes) {
    element("OBQ4", 4, 1);
    pas.dt = 0.5;
    pas.theta = 1.0;
    std::vector<double> u1(16), u2(16);
    for (int32_t k = 1; k <= 16; ++k) {
        u1[size_t(k - 1)] = 0.01 * k - 0.03 * (k % 3);
        u2[size_t(k - 1)] = 0.02 * k + 0.05 * (k % 4);
    }
    const auto load = [&] {
        for (int32_t k = 1; k <= 16; ++k) {
            vdle(k) = u1[size_t(k - 1)];
            vdle(16 + k) = u2[size_t(k - 1)];
        }
    };
    const auto block = [&](const std::vector<double> &u, int32_t k) { // block-order entry k
        const int32_t j = (k - 1) / 4 + 1, i = (k - 1) % 4 + 1;
        return u[size_t(4 * (i - 1) + j - 1)];
    };
    load();
    matrix(); // at u1 = u2 for a linear model
    std::vector<double> k2(&vke(1), &vke(1) + 256);
    load();
    reset_kloce();
    run(6);
    for (int32_t i = 1; i <= 16; ++i) {
        double f = 0.0;
        for (int32_t j = 1; j <= 16; ++j) f += k2[size_t((j - 1) * 16 + i - 1)] * block(u1, j);
        EXPECT_NEAR(vfe(i), f, 1e-9 * std::fabs(f) + 1e-12) << i;
        EXPECT_EQ(vdle(i), block(u1, i)); // set 1 left in block order
    }
    for (int32_t icod : {61, 62}) {
        for (double theta : {1.0, 0.5}) {
            pas.theta = theta;
            load();
            reset_kloce();
            run(icod);
            const double cf = icod == 61 ? 1.0 : 1.0 - theta;
            for (int32_t i = 1; i <= 16; ++i) {
                double f = 0.0;
                for (int32_t j = 9; j <= 16; ++j) {
                    double h = 0.0;
                    const int32_t a = (i - 1) % 4 + 1, b = (j - 1) % 4 + 1;
                    if (i > 8 && (i - 1) / 4 == (j - 1) / 4) {
                        const double kk = i <= 12 ? kPerm : kCond;
                        h = pas.dt * kk *
                            (slope(X(a)) * slope(X(b)) * mass1(Y(a), Y(b)) +
                             slope(Y(a)) * slope(Y(b)) * mass1(X(a), X(b)));
                    }
                    f += h * (block(u2, j) - cf * block(u1, j));
                }
                EXPECT_NEAR(vfe(i), f, 1e-12) << icod << " " << theta << " " << i;
            }
        }
    }
}

// Code 8: the first case is kept, the same case again too; a second case
// stops with message 442.
TEST_F(Family45, SelfWeightRegistration) {
    element("OBQ4", 4, 1);
    cchar.nchar = 2;
    vlong(1) = 0.0;
    vlong(2) = -9.81 * 2000.0;
    run(8);
    run(8);
    EXPECT_EQ(poids.load_case, 2);
    EXPECT_DOUBLE_EQ(gravi.g[1], -9.81);
    EXPECT_EQ(gravi.g[0], 0.0);
    cchar.nchar = 3;
    EXPECT_THROW(run(8), RunStop);
    EXPECT_NE(status_file().find("442"), std::string::npos);
}

// Code 9: a uniform sigma_xx = 1 on the unit OBQ8 gives the edge loads
// 1/6, 2/3, 1/6 on x = 1 and x = 0 with opposite signs; p and T entries
// are left alone.
TEST_F(Family45, InitialStressForcesOfAUniformStress) {
    element("OBQ8", 8, 1);
    cont.ncomp = 8;
    for (int32_t k = 1; k <= 9 * 8; ++k) vpts(k) = 0.0;
    for (int32_t i = 1; i <= 8; ++i) vpts(8 * (i - 1) + 1) = 1.0;
    for (int32_t k = 1; k <= 32; ++k) vfe(k) = 7.0;
    run(9);
    for (int32_t i = 1; i <= 8; ++i) {
        const double expect = (Y(i) == 0.5 ? 2.0 / 3.0 : 1.0 / 6.0) * (X(i) == 1.0 ? -1.0 : 1.0);
        if (X(i) == 0.5)
            EXPECT_NEAR(vfe(4 * i - 3), 0.0, 1e-12) << i;
        else
            EXPECT_NEAR(vfe(4 * i - 3), expect, 1e-12) << i;
        EXPECT_NEAR(vfe(4 * i - 2), 0.0, 1e-12) << i;
        EXPECT_EQ(vfe(4 * i - 1), 7.0);
        EXPECT_EQ(vfe(4 * i), 7.0);
    }
}

// Code 7 with gravity: a hydrostatic pressure has no flow; a linear
// temperature the flow -k_T dT/dy (k_T stored over T0 + 273).
TEST_F(Family45, HydrostaticPressureHasNoFlow) {
    for (int32_t imod : {1, 10}) {
        SCOPED_TRACE(imod);
        element("OBQ4", 4, 1);
        kprop(1) = imod;
        cont.ncomp = 8;
        poids.load_case = 1;
        gravi.g[1] = -9.81;
        gravi.factor = 1.0;
        for (int32_t i = 1; i <= 4; ++i) {
            vdle(4 * i - 1) = -kRhoF * 9.81 * Y(i) + 300.0;
            vdle(4 * i) = 20.0 + 3.0 * Y(i);
        }
        for (int32_t k = 1; k <= 16; ++k) vdle(16 + k) = vdle(k);
        run(7);
        for (int32_t i = 1; i <= 4; ++i) {
            EXPECT_NEAR(vpts(8 * (i - 1) + 5), 0.0, 1e-9) << i;
            EXPECT_NEAR(vpts(8 * (i - 1) + 6), 0.0, 1e-9) << i;
            EXPECT_NEAR(vpts(8 * (i - 1) + 7), 0.0, 1e-12);
            EXPECT_NEAR(vpts(8 * (i - 1) + 8), -kCond * 3.0, 1e-12);
            // Total stress = -b p - a0 T on the diagonal.
            EXPECT_NEAR(vpts(8 * (i - 1) + 1), -kB * vdle(4 * i - 1) - kA0 * vdle(4 * i), 1e-8);
        }
    }
}

// Code 71: m = b tr(eps) + p/M - 3am T and s = a0 tr(eps) + (CE0/T0) T -
// 3am p at every point of the stress rule.
TEST_F(Family45, ContentsAtThePoints) {
    element("OBQ4", 4, 1);
    cont.ncomp = 8;
    const double ex = 1e-3, ey = -4e-4, p = 150.0, t = 6.0;
    for (int32_t i = 1; i <= 4; ++i) {
        vdle(4 * i - 3) = ex * X(i);
        vdle(4 * i - 2) = ey * Y(i);
        vdle(4 * i - 1) = p;
        vdle(4 * i) = t;
    }
    for (int32_t k = 1; k <= 16; ++k) vdle(16 + k) = vdle(k);
    run(71);
    ASSERT_EQ(c.npi, 4);
    const double lambda = kE * kNu / ((1 + kNu) * (1 - 2 * kNu)), g2 = kE / (1 + kNu);
    for (int32_t k = 1; k <= 4; ++k) {
        const FView<double> r = vpts.at(8 * (k - 1) + 1);
        EXPECT_NEAR(r(1), (lambda + g2) * ex + lambda * ey - kB * p - kA0 * t, 1e-8);
        EXPECT_NEAR(r(2), lambda * ex + (lambda + g2) * ey - kB * p - kA0 * t, 1e-8);
        EXPECT_NEAR(r(5), kB * (ex + ey) + p / kM - kAm3 * t, 1e-15);
        EXPECT_NEAR(r(6), kA0 * (ex + ey) + kHeat * t - kAm3 * p, 1e-9);
    }
}

// Code 88: the self weight of the step on the displacements and, over a
// step dt, the gravity part of the fluid flow on the pressures.
TEST_F(Family45, GravityLoadOfAStep) {
    element("OBQ4", 4, 1);
    poids.load_case = 1;
    gravi.g[1] = -9.81;
    gravi.factor = 1.0;
    gravi.increment = 1.0;
    for (double dt : {0.0, 1.0}) {
        pas.dt = dt;
        for (int32_t k = 1; k <= 16; ++k) vfe(k) = 5.0;
        run(88);
        for (int32_t i = 1; i <= 4; ++i) {
            EXPECT_NEAR(vfe(4 * i - 3), 0.0, 1e-12);
            EXPECT_NEAR(vfe(4 * i - 2), -0.25 * 2000.0 * 9.81, 1e-9);
            // -int grad N_i . k (dt rho_f g)
            EXPECT_NEAR(vfe(4 * i - 1), dt * kPerm * kRhoF * 9.81 * 0.5 * slope(Y(i)), 1e-12) << dt << " " << i;
            EXPECT_EQ(vfe(4 * i), 0.0);
        }
    }
    poids.load_case = 0;
    for (int32_t k = 1; k <= 16; ++k) vfe(k) = 5.0;
    run(88);
    for (int32_t k = 1; k <= 16; ++k) EXPECT_EQ(vfe(k), 5.0);
}

// Codes 73, 712 and 76 on uniform fields.
TEST_F(Family45, PointAndNodalCopies) {
    element("OBQ4", 4, 1);
    cont.ncomp = 8;
    cont.nsig = 32;
    pint.npg_max = 4;
    for (int32_t i = 1; i <= 4; ++i)
        for (int32_t j = 1; j <= 8; ++j) vpts(8 * (i - 1) + j) = j;
    run(73);
    for (int32_t k = 1; k <= 4; ++k) {
        for (int32_t j = 1; j <= 4; ++j) EXPECT_NEAR(vpts(8 * (k - 1) + j), j, 1e-13);
        EXPECT_EQ(vpts(8 * (k - 1) + 5), 0.0);
        EXPECT_EQ(vpts(8 * (k - 1) + 6), 0.0);
    }
    for (int32_t i = 1; i <= 4; ++i) {
        vdle(4 * i - 3) = 1e-3 * X(i);
        vdle(4 * i - 2) = -2e-3 * Y(i);
    }
    run(712);
    for (int32_t i = 1; i <= 4; ++i) {
        EXPECT_NEAR(vpts(8 * (i - 1) + 1), 1e-3, 1e-15);
        EXPECT_NEAR(vpts(8 * (i - 1) + 2), -2e-3, 1e-15);
        EXPECT_NEAR(vpts(8 * (i - 1) + 3), 0.0, 1e-15);
    }
    for (int32_t k = 1; k <= 128; ++k) vlong(k) = k;
    run(76);
    for (int32_t k = 1; k <= 32; ++k) {
        EXPECT_EQ(vpts(k), k);
        EXPECT_EQ(vlong(64 + k), k);
        EXPECT_EQ(vlong(96 + k), 32 + k);
    }
}

// Code 72 with a state of the results alone (a module that keeps no second
// block for the element): the point stresses come back at the nodes and
// nothing past the state is read.
TEST_F(Family45, NodalStressesFromAStateWithoutItsSecondBlock) {
    element("OBQ4", 4, 1);
    cont.ncomp = 8;
    cont.nsig = 32;
    pint.npg_max = 4;
    for (int32_t g = 1; g <= 4; ++g)
        for (int32_t j = 1; j <= 4; ++j) vpts(8 * (g - 1) + j) = 10.0 * j;
    c.vlong = FView<double>(&vlong(1), 32);
    run(72);
    for (int32_t i = 1; i <= 4; ++i)
        for (int32_t j = 1; j <= 4; ++j) EXPECT_NEAR(vpts(8 * (i - 1) + j), 10.0 * j, 1e-10) << i << ' ' << j;
}

// Constitutive and residual passes of a linear group (no point update): a
// uniform state with results sigma, m, s and start records sigma0, m0, s0.
struct PassCase {
    int32_t inat;
    double thickness, x0;
};

class Family45Pass : public Family45, public ::testing::WithParamInterface<PassCase> {
  protected:
    void state(const std::array<double, 6> &now, const std::array<double, 6> &start) {
        cont.ncomp = 8;
        cont.nsig = 32;
        pint.npg_max = 4;
        for (int32_t g = 1; g <= 4; ++g)
            for (int32_t j = 1; j <= 6; ++j) vpts(8 * (g - 1) + j) = start[static_cast<std::size_t>(j - 1)];
        for (int32_t j = 1; j <= 4 * ndle; ++j) vdle(j) = 0.0;
        run(74);
        for (int32_t g = 1; g <= 4; ++g)
            for (int32_t j = 1; j <= 6; ++j) vpts(8 * (g - 1) + j) = now[static_cast<std::size_t>(j - 1)];
    }
};

// Code 74 leaves the results and makes the start and latest records equal;
// code 50 of a linear group: with meth 0 nothing changes, so the residual
// is 0; with meth 2 it is +int B^T (sigma - sigma0), -int N (m - m0) and
// -int N (s - s0), by hand on the unit square, and code 53 its negation;
// code 76 brings the results back to the start records.
TEST_P(Family45Pass, LinearGroupResidual) {
    const PassCase pc = GetParam();
    element("OBQ4", 4, pc.inat, pc.x0, pc.thickness);
    const std::array<double, 6> start{-10, -20, 3, -15, 0.4, 0.7};
    std::array<double, 6> now{-10, -20, 3, -15, 0.4, 0.7};
    state(start, start);
    for (int32_t k = 1; k <= 32; ++k) {
        EXPECT_EQ(vlong(k), vlong(64 + k)) << k;
        EXPECT_EQ(vlong(32 + k), vlong(96 + k)) << k;
    }
    EXPECT_EQ(vlong(1), -10.0);
    EXPECT_EQ(vlong(7), 0.0);
    const std::array<double, 6> delta{4.0, -6.0, 2.5, 8.0, 0.05, -0.3};
    for (int32_t j = 0; j < 6; ++j) now[static_cast<std::size_t>(j)] += delta[static_cast<std::size_t>(j)];
    state(now, start);
    for (int32_t k = 1; k <= ndle; ++k) vdle(k) = 1e-4 * k; // any increments: a linear group ignores them
    meth.code = 0;
    run(50);
    for (int32_t k = 1; k <= ndle; ++k) EXPECT_EQ(vfe(k), 0.0) << k;
    EXPECT_EQ(vpts(1), now[0]);
    EXPECT_EQ(vlong(64 + 1), now[0]); // latest record follows the results
    EXPECT_EQ(vlong(1), start[0]);

    meth.code = 2;
    for (int32_t icod : {50, 53}) {
    run(icod);
    const double t = (pc.inat == 3 ? pc.thickness : 1.0) * (icod == 53 ? -1.0 : 1.0);
    for (int32_t i = 1; i <= 4; ++i) {
        const double sx = slope(X(i) - pc.x0), sy = slope(Y(i));
        double fx = 0, fy = 0, fm = 0, fs = 0;
        if (pc.inat == 2) {
            // r in [x0, x0 + 1], N_i = phi(r) psi(z): w_n = int r phi dr;
            // int 2 pi r dN_i/dr, int 2 pi r dN_i/dz, int 2 pi r N_i and the
            // hoop term int 2 pi N_i over the square.
            const double r0 = pc.x0, r1 = pc.x0 + 1;
            const double rm = (r0 + r1) / 2.0;
            const double w_n = sx > 0 ? (r1 * r1 * r1 - r0 * r0 * r0) / 3.0 - r0 * (r1 * r1 - r0 * r0) / 2.0
                                      : r1 * (r1 * r1 - r0 * r0) / 2.0 - (r1 * r1 * r1 - r0 * r0 * r0) / 3.0;
            const double two_pi = 2.0 * std::acos(-1.0);
            const double int_rn = two_pi * w_n / 2.0;
            const double int_dr = two_pi * sx * rm / 2.0;
            const double int_dz = two_pi * sy * w_n;
            fx = -(int_dr * delta[0] + int_dz * delta[2] + two_pi / 4.0 * delta[3]);
            fy = -(int_dr * delta[2] + int_dz * delta[1]);
            fm = -int_rn * delta[4];
            fs = -int_rn * delta[5];
        } else {
            fx = -(sx * delta[0] + sy * delta[2]) / 2.0;
            fy = -(sx * delta[2] + sy * delta[1]) / 2.0;
            fm = -delta[4] / 4.0;
            fs = -delta[5] / 4.0;
        }
        // fx, fy are minus the internal forces of the change.
        EXPECT_NEAR(vfe(4 * i - 3), -t * fx, 1e-12) << icod << " " << i;
        EXPECT_NEAR(vfe(4 * i - 2), -t * fy, 1e-12) << icod << " " << i;
        EXPECT_NEAR(vfe(4 * i - 1), t * fm, 1e-13) << icod << " " << i;
        EXPECT_NEAR(vfe(4 * i), t * fs, 1e-13) << icod << " " << i;
    }
    }
    meth.code = 0;
    run(76);
    for (int32_t g = 1; g <= 4; ++g)
        for (int32_t j = 1; j <= 6; ++j) EXPECT_EQ(vpts(8 * (g - 1) + j), start[static_cast<std::size_t>(j - 1)]);
}

// The out-of-balance of a linear group follows the coupled matrix: from a
// start state in equilibrium, an increment D of the unknowns whose point
// results (code 71) are added to the start gives the internal part of the
// residual (code 53 with meth 3) plus the flow term (code 62) equal to
// their values at D = 0 minus K D, K the matrix of code 2.  Displacement,
// pressure and temperature rows, all three problem kinds.
TEST_P(Family45Pass, ResidualFollowsTheCoupledMatrix) {
    const PassCase pc = GetParam();
    element("OBQ4", 4, pc.inat, pc.x0 + 0.5, pc.thickness);
    cont.ncomp = 8;
    cont.nsig = 32;
    pint.npg_max = 4;
    pas.dt = 0.5;
    pas.theta = 0.75;
    meth.code = 3;
    std::vector<double> xn(16), dx(16);
    for (int32_t k = 1; k <= 16; ++k) {
        xn[size_t(k - 1)] = (k % 4 == 1 || k % 4 == 2) ? 1e-4 * std::sin(k) : 1e3 * std::cos(k);
        dx[size_t(k - 1)] = (k % 4 == 1 || k % 4 == 2) ? 2e-5 * std::cos(3 * k) : 4e2 * std::sin(2 * k);
    }
    const auto sets = [&](double scale) {
        for (int32_t k = 1; k <= 16; ++k) {
            vdle(k) = scale * dx[size_t(k - 1)];
            vdle(16 + k) = xn[size_t(k - 1)] + scale * dx[size_t(k - 1)];
            vdle(32 + k) = scale * dx[size_t(k - 1)];
        }
    };
    // Start records at zero results, then the point results of D.
    sets(0.0);
    run(74);
    std::vector<double> v62_0(16);
    reset_kloce();
    run(62);
    for (int32_t k = 1; k <= 16; ++k) v62_0[size_t(k - 1)] = vfe(k);
    sets(1.0);
    run(71);
    run(53);
    std::vector<double> v53(&vfe(1), &vfe(1) + 16);
    sets(1.0);
    reset_kloce();
    run(62);
    std::vector<double> v62(&vfe(1), &vfe(1) + 16);
    sets(1.0);
    matrix();
    double scale = 0.0;
    for (int32_t b = 1; b <= 16; ++b) {
        // Block entry b is kind j of node i; node-order entry 4 (i - 1) + j.
        const int32_t j = (b - 1) / 4 + 1, i = (b - 1) % 4 + 1;
        double kd = 0.0;
        for (int32_t c2 = 1; c2 <= 16; ++c2) {
            const int32_t jj = (c2 - 1) / 4 + 1, ii = (c2 - 1) % 4 + 1;
            kd += K(b, c2) * dx[size_t(4 * (ii - 1) + jj - 1)];
        }
        scale = std::max(scale, std::fabs(kd));
        const double r = v53[size_t(4 * (i - 1) + j - 1)] + v62[size_t(b - 1)] - v62_0[size_t(b - 1)];
        EXPECT_NEAR(r, -kd, 1e-9 * std::max(std::fabs(kd), 1e-6)) << "kind " << j << " node " << i;
    }
    EXPECT_GT(scale, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Family45Pass,
                         ::testing::Values(PassCase{1, 1.0, 0.0}, PassCase{3, 2.0, 0.0}, PassCase{2, 1.0, 1.0}));

// The tangent of a linear group (code 21) is the linear matrix (code 2):
// plane strain, plane stress with t = 2 and axisymmetry, nodes on the axis
// and off it.  Option 1 keeps only +dt H and +dt L.
TEST_P(Family45Pass, TangentOfALinearGroupIsTheLinearMatrix) {
    const PassCase pc = GetParam();
    for (double x0 : {pc.x0, pc.x0 + 0.5}) {
        element("OBQ4", 4, pc.inat, x0, pc.thickness);
        pas.dt = 0.5;
        pas.theta = 0.75;
        cont.ncomp = 8;
        cont.nsig = 32;
        for (int32_t k = 1; k <= 4 * ndle; ++k) vdle(k) = 0.0;
        matrix();
        std::vector<double> linear(static_cast<std::size_t>(ndle) * ndle);
        for (int32_t k = 1; k <= ndle * ndle; ++k) linear[static_cast<std::size_t>(k - 1)] = vke(k);
        reset_kloce();
        run(21);
        double scale = 0.0;
        for (double v : linear) scale = std::max(scale, std::abs(v));
        for (int32_t k = 1; k <= ndle * ndle; ++k)
            EXPECT_NEAR(vke(k), linear[static_cast<std::size_t>(k - 1)], 1e-12 * scale) << k;
        EXPECT_EQ(kloce(2), 5); // block order

        // Option 1 gives +dt H and +dt L, another option -theta dt times
        // the same blocks; nothing else.
        std::vector<double> plus(static_cast<std::size_t>(ndle) * ndle);
        reset_kloce();
        rgt45(c.vke, c.vcore, c.kloce, c.kprop, c.vprel, c.vpree, c.nodes, c.vint, c.vdle, c.vlong, 4, ndle, c.npi,
              c.type, 1);
        for (int32_t k = 1; k <= ndle * ndle; ++k) plus[static_cast<std::size_t>(k - 1)] = vke(k);
        reset_kloce();
        rgt45(c.vke, c.vcore, c.kloce, c.kprop, c.vprel, c.vpree, c.nodes, c.vint, c.vdle, c.vlong, 4, ndle, c.npi,
              c.type, 2);
        for (int32_t i = 1; i <= ndle; ++i)
            for (int32_t j = 1; j <= ndle; ++j) {
                const double p1 = plus[static_cast<std::size_t>((j - 1) * ndle + i - 1)];
                if (!(i > 8 && j > 8 && (i - 1) / 4 == (j - 1) / 4)) {
                    EXPECT_EQ(p1, 0.0) << i << " " << j;
                    EXPECT_EQ(K(i, j), 0.0) << i << " " << j;
                } else {
                    EXPECT_NEAR(K(i, j), -0.75 * p1, 1e-12 * std::abs(p1)) << i << " " << j;
                }
            }
        for (int32_t i = 9; i <= 16; ++i) EXPECT_GT(plus[static_cast<std::size_t>((i - 1) * ndle + i - 1)], 0.0) << i;
    }
}

// A Cam-Clay group (model 18) through the constitutive pass: option 4 sets
// pc0 in the records; a uniform plane compression past pc0 with meth 3 gives
// at every point the state of the point update from the start records, and
// the latest records receive it while the start records stay.
TEST_F(Family45, ConstitutivePassOfACamClayGroup) {
    element("OBQ4", 4, 1);
    kprop(1) = 18;
    const double crit[6] = {0.2, 0.05, 1.2, 0.5, 100.0, 1.0};
    for (int32_t k = 0; k < 6; ++k) vprop(17 + k) = crit[k];
    cont.ncomp = 8;
    cont.nsig = 32;
    const Vint45 vi = vint45(c.vint, 4, c.npi);
    for (int32_t g = 1; g <= 4; ++g)
        for (int32_t j : {1, 2, 4}) vpts(8 * (g - 1) + j) = -50.0;
    for (int32_t k = 1; k <= 3 * ndle; ++k) vdle(k) = 0.0;
    const FView<double> s1 = vdle.view().at(1), s2 = vdle.view().at(ndle + 1), s3 = vdle.view().at(2 * ndle + 1);
    ctmpnl(c.vcore, c.vpts, c.vlong, s1, s2, s3, vi.n, vi.dn, c.vprel, c.kprop, 2, 4, 4, c.npi);
    EXPECT_EQ(vlong(7), 100.0);
    EXPECT_EQ(vlong(64 + 8), 100.0);
    for (int32_t i = 1; i <= 4; ++i)
        for (FView<double> s : {s1, s2, s3}) {
            s(4 * i - 3) = -1e-5 * X(i);
            s(4 * i - 2) = -1e-5 * Y(i);
        }
    meth.code = 3;
    ctmpnl(c.vcore, c.vpts, c.vlong, s1, s2, s3, vi.n, vi.dn, c.vprel, c.kprop, 2, 0, 4, c.npi);
    meth.code = 0;

    Tensor sig, epsp;
    for (int32_t i = 1; i <= 3; ++i) sig(i, i) = -50.0;
    Tensor eps;
    eps(1, 1) = eps(2, 2) = -1e-5;
    double m = 0, s = 0, mp = 0, sp = 0;
    FArray<double> h_r(2), z_r(2), h(2), z(2);
    h_r(1) = h_r(2) = 100.0;
    Tensor out = sig;
    mppla1(sig, 0.0, 0.0, out, 0.0, 0.0, Tensor{}, 0.0, 0.0, Tensor{}, 0.0, 0.0, eps, m, s, epsp, mp, sp, c.vprel,
           c.kprop, h_r.view(), z_r.view(), h.view(), z.view(), 2, 0);
    ASSERT_GT(h(1), 100.0);
    for (int32_t g = 1; g <= 4; ++g) {
        const int64_t o = 8 * (g - 1);
        EXPECT_NEAR(vpts(o + 1), out(1, 1), 1e-9) << g;
        EXPECT_NEAR(vpts(o + 2), out(2, 2), 1e-9);
        EXPECT_NEAR(vpts(o + 3), 0.0, 1e-9);
        EXPECT_NEAR(vpts(o + 4), out(3, 3), 1e-9);
        EXPECT_NEAR(vpts(o + 5), m, 1e-12);
        EXPECT_NEAR(vlong(64 + o + 7), h(1), 1e-9);   // latest hardening pair
        EXPECT_NEAR(vlong(96 + o + 1), epsp(1, 1), 1e-12); // latest plastic strain
        EXPECT_NEAR(vlong(96 + o + 7), z(1), 1e-12);
        EXPECT_EQ(vlong(o + 1), -50.0); // start records kept
        EXPECT_EQ(vlong(o + 7), 100.0);
        EXPECT_EQ(vlong(32 + o + 1), 0.0);
    }
}

// The mixed OBQ84 is tied by the tangent itself, at any time step: code 21
// equals the tied linear matrix of code 2 for a linear group.
TEST_F(Family45, TangentOfAMixedTypeIsTied) {
    element("OBQ84", 8, 1);
    pas.dt = 0.5;
    cont.ncomp = 8;
    cont.nsig = 32;
    matrix();
    std::vector<double> linear(static_cast<std::size_t>(ndle) * ndle);
    for (int32_t k = 1; k <= ndle * ndle; ++k) linear[static_cast<std::size_t>(k - 1)] = vke(k);
    reset_kloce();
    run(21);
    double scale = 0.0, tied = 0.0;
    for (double v : linear) scale = std::max(scale, std::abs(v));
    for (int32_t k = 1; k <= ndle * ndle; ++k) EXPECT_NEAR(vke(k), linear[static_cast<std::size_t>(k - 1)], 1e-12 * scale);
    // Untied, the linear matrix differs: the tie did change it.
    reset_kloce();
    rig45(c.vke, c.vcore, c.kloce, c.kprop, c.vprel, c.vpree, c.nodes, c.vint, c.vdle, c.vlong, 8, ndle, c.npi, c.type);
    for (int32_t k = 1; k <= ndle * ndle; ++k) tied = std::max(tied, std::abs(vke(k) - linear[static_cast<std::size_t>(k - 1)]));
    EXPECT_GT(tied, 1e-6 * scale);
}

TEST_F(Family45, UnknownCodeStops) {
    element("OBQ4", 4, 1);
    EXPECT_THROW(run(999), RunStop);
}

// With the debug level above 13 the blocks are listed, the flow blocks
// first.
TEST_F(Family45, DebugPrintOfTheBlocks) {
    element("OBQ4", 4, 1);
    esdbg.mdbg = 14;
    pas.dt = 1.0;
    matrix();
    esdbg.mdbg = 0;
    const std::string out = listing();
    const size_t a = out.find("Sous matrices elementaires de conductions"), b = out.find(" permeabilite\n"),
                 c2 = out.find("Sous matrices elementaires de comportement"), d = out.find(" rigidite\n"),
                 e = out.find(" couplage hydro-thermique\n");
    ASSERT_NE(a, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c2);
    EXPECT_LT(c2, d);
    EXPECT_LT(d, e);
    EXPECT_NE(e, std::string::npos);
    // H of the unit square: k/6 (4, -1, -2, -1) in its first column.
    EXPECT_NE(out.find(" permeabilite\n   0.1333E-02 -0.3333E-03"), std::string::npos) << out.substr(a, 400);
}

// ---- Tangent matrix of a Cam-Clay group --------------------------------

// Modified Cam-Clay (model 18): lambda, kappa, M, e0, pc0 and beta.
constexpr double kCam[6] = {0.2, 0.05, 1.2, 0.5, 100.0, 1.0};

class Family45Tangent : public Family45 {
  protected:
    double x0 = 0.0;
    // One OBQ4 of model 18 at [x0, x0 + 1] x [0, 1] whose points all start
    // from the stress (xx, yy, xy, zz) with the preconsolidation pc.
    void cam_clay(int32_t inat, double thickness, double x, const std::array<double, 4> &sig, double pc) {
        x0 = x;
        elem.ncm = 22; // the thickness follows the criterion's reals
        element("OBQ4", 4, inat, x0, thickness);
        kprop(1) = 18;
        for (int32_t k = 0; k < 6; ++k) vprop(17 + k) = kCam[k];
        vprop(23) = thickness;
        cont.ncomp = 8;
        cont.nsig = 32;
        pas.dt = 0.5;
        pas.theta = 0.75;
        for (int32_t k = 1; k <= 4 * 32; ++k) vlong(k) = 0.0;
        for (int32_t g = 1; g <= 4; ++g)
            for (int32_t b : {1, 3}) {
                const int64_t o = int64_t(b - 1) * 32 + 8 * (g - 1);
                for (int32_t j = 1; j <= 4; ++j) vlong(o + j) = sig[static_cast<std::size_t>(j - 1)];
                vlong(o + 7) = vlong(o + 8) = pc;
            }
        for (int32_t k = 1; k <= 2 * ndle; ++k) vdle(k) = 0.0;
    }
    // Nodal displacements of the uniform strain (exx, eyy) in the values
    // and in the increments of the step that follow them.
    void strain(double exx, double eyy) {
        for (int32_t i = 1; i <= 4; ++i)
            for (int32_t s : {0, ndle}) {
                vdle(s + 4 * i - 3) = exx * (X(i) - (kprop(2) == 2 ? 0.0 : x0));
                vdle(s + 4 * i - 2) = eyy * Y(i);
            }
    }
    std::vector<double> tangent() {
        reset_kloce();
        run(21);
        return std::vector<double>(&vke(1), &vke(1) + ndle * ndle);
    }
    std::vector<double> linear() {
        matrix();
        return std::vector<double>(&vke(1), &vke(1) + ndle * ndle);
    }
    // By hand: sum over the 2 x 2 Gauss points of w det J B^T D B (times
    // 2 pi r in axisymmetry), B over (xx, yy, xy[, hoop]) with the
    // engineering shear, in component order.
    std::vector<double> integrated(const std::array<double, 16> &d, int32_t nc) const {
        std::vector<double> k(64, 0.0);
        const double gp = 1.0 / std::sqrt(3.0);
        for (double xi : {-gp, gp})
            for (double eta : {-gp, gp}) {
                const double r = x0 + (1.0 + xi) / 2.0;
                const double w = nc == 4 ? 0.25 * 2.0 * std::acos(-1.0) * r : 0.25;
                std::array<std::array<double, 4>, 8> b{};
                for (int32_t i = 1; i <= 4; ++i) {
                    const double sx = slope(X(i) - x0), sy = slope(Y(i));
                    const double nx = sx * (1 + sy * eta) / 2, ny = sy * (1 + sx * xi) / 2;
                    b[size_t(i - 1)] = {nx, 0.0, ny, (1 + sx * xi) * (1 + sy * eta) / 4 / r};
                    b[size_t(i + 3)] = {0.0, ny, nx, 0.0};
                }
                for (int32_t p = 0; p < 8; ++p)
                    for (int32_t q = 0; q < 8; ++q) {
                        double s = 0.0;
                        for (int32_t a = 0; a < nc; ++a)
                            for (int32_t c2 = 0; c2 < nc; ++c2)
                                s += b[size_t(p)][size_t(a)] * d[size_t(a + 4 * c2)] * b[size_t(q)][size_t(c2)];
                        k[size_t(p + 8 * q)] += w * s;
                    }
            }
        return k;
    }
};

// Elastic D over (xx, yy, xy, hoop) of E and nu, minus the plastic part
// (C:N)(N:C)/(N:C:N) of the normal N = 3 s/M^2 + (2 sm + pc)/3 I of the
// Cam-Clay ellipse at the diagonal stress sig (no hardening modulus).
std::array<double, 16> cam_clay_d(const std::array<double, 3> *sig, double pc) {
    const double g2 = kE / (1 + kNu), lame = g2 * kNu / (1 - 2 * kNu);
    std::array<double, 16> d{};
    const int32_t diag[3] = {0, 1, 3};
    for (int32_t a : diag)
        for (int32_t b : diag) d[size_t(a + 4 * b)] = lame + (a == b ? g2 : 0.0);
    d[2 + 4 * 2] = g2 / 2;
    if (sig == nullptr) return d;
    const double sm = ((*sig)[0] + (*sig)[1] + (*sig)[2]) / 3, m2 = kCam[2] * kCam[2];
    std::array<double, 3> n{}, cn{};
    for (int32_t i = 0; i < 3; ++i) n[size_t(i)] = 3 * ((*sig)[size_t(i)] - sm) / m2 + (2 * sm + pc) / 3;
    const double tr = n[0] + n[1] + n[2];
    double ncn = 0.0;
    for (int32_t i = 0; i < 3; ++i) {
        cn[size_t(i)] = g2 * n[size_t(i)] + lame * tr;
        ncn += n[size_t(i)] * cn[size_t(i)];
    }
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j) d[size_t(diag[i] + 4 * diag[j])] -= cn[size_t(i)] * cn[size_t(j)] / ncn;
    return d;
}

double largest(const std::vector<double> &v) {
    double s = 0.0;
    for (double x : v) s = std::max(s, std::abs(x));
    return s;
}

// Inside the ellipse (sm = -50, pc = 100, no increment) the tangent is the
// elastic one: the whole matrix is that of rig45, the u-u block t times the
// integral with the elasticity.  Under plane stress (t = 2) the point law's
// elasticity is condensed, as the constitutive pass keeps sigma_zz at 0:
// E/(1 - nu^2) (1, nu; nu, 1) and G.
TEST_F(Family45Tangent, InsideTheSurfaceIsElastic) {
    for (const PassCase pc : {PassCase{1, 1.0, 0.0}, PassCase{3, 2.0, 0.0}, PassCase{2, 1.0, 1.0}}) {
        cam_clay(pc.inat, pc.thickness, pc.x0, {-50, -50, 0, -50}, 100.0);
        const std::vector<double> kt = tangent(), kl = linear();
        const double scale = largest(kl);
        std::array<double, 16> d = cam_clay_d(nullptr, 0.0);
        if (pc.inat == 3) {
            const double c = kE / (1 - kNu * kNu);
            d = {};
            d[0] = d[5] = c;
            d[1] = d[4] = kNu * c;
            d[10] = kE / (2 * (1 + kNu));
        }
        const std::vector<double> kh = integrated(d, pc.inat == 2 ? 4 : 3);
        for (int32_t j = 1; j <= ndle; ++j)
            for (int32_t i = 1; i <= ndle; ++i) {
                const size_t k = size_t((j - 1) * ndle + i - 1);
                if (i <= 8 && j <= 8) {
                    EXPECT_NEAR(kt[k], pc.thickness * kh[size_t(i - 1 + 8 * (j - 1))], 1e-12 * scale)
                        << pc.inat << " " << i << " " << j;
                }
                EXPECT_NEAR(kt[k], kl[k], 1e-12 * scale) << pc.inat << " " << i << " " << j;
            }
    }
}

// On the surface: the start stress (-90, -30, 0, -30) with pc = 100 lies on
// the ellipse at its top (sm = -pc/2, q = M pc/2 = 60), a
// compression of 1e-11 in x pushes the trial just outside (F ~ 7e-3, below
// the return tolerance, so the normal is that of the trial).  The u-u block
// is C_ep = C - (C:N)(N:C)/(N:C:N) integrated, symmetric; the other blocks
// stay those of rig45.  Axisymmetric: the same on the ring [1, 2] with the
// hoop stress, compressed along z.
TEST_F(Family45Tangent, OnTheSurfaceIsTheElastoplasticTangent) {
    const double e = 1e-11, g2 = kE / (1 + kNu), lame = g2 * kNu / (1 - 2 * kNu);
    for (int32_t inat : {1, 2}) {
        const bool axi = inat == 2;
        const std::array<double, 4> start = axi ? std::array<double, 4>{-30, -90, 0, -30} : std::array<double, 4>{-90, -30, 0, -30};
        cam_clay(inat, 1.0, axi ? 1.0 : 0.0, start, 100.0);
        if (axi)
            strain(0.0, -e);
        else
            strain(-e, 0.0);
        // Trial principal stresses (xx, yy, zz).
        std::array<double, 3> trial{start[0] - lame * e, start[1] - lame * e, start[3] - lame * e};
        trial[axi ? 1 : 0] -= g2 * e;
        const std::vector<double> kt = tangent(), kl = linear();
        const std::vector<double> kh = integrated(cam_clay_d(&trial, 100.0), axi ? 4 : 3);
        const std::vector<double> ke = integrated(cam_clay_d(nullptr, 0.0), axi ? 4 : 3);
        const double scale = largest(kl);
        double plastic = 0.0;
        for (int32_t j = 1; j <= ndle; ++j)
            for (int32_t i = 1; i <= ndle; ++i) {
                const size_t k = size_t((j - 1) * ndle + i - 1);
                if (i <= 8 && j <= 8) {
                    const size_t h = size_t(i - 1 + 8 * (j - 1));
                    EXPECT_NEAR(kt[k], kh[h], 1e-9 * scale) << inat << " " << i << " " << j;
                    EXPECT_NEAR(kt[k], kt[size_t((i - 1) * ndle + j - 1)], 1e-9 * scale);
                    plastic = std::max(plastic, std::abs(kh[h] - ke[h]));
                } else {
                    EXPECT_NEAR(kt[k], kl[k], 1e-12 * scale) << inat << " " << i << " " << j;
                }
            }
        EXPECT_GT(plastic, 0.1 * scale) << inat; // the plastic part does show
    }
}

// With the debug level above 13 the tangent lists its blocks under one
// heading, in the order of the equations; option 1 lists the two flow
// blocks alone.
TEST_F(Family45, DebugPrintOfTheTangentBlocks) {
    element("OBQ4", 4, 1);
    pas.dt = 1.0;
    cont.ncomp = 8;
    cont.nsig = 32;
    esdbg.mdbg = 14;
    reset_kloce();
    run(21);
    const std::string out = listing();
    // Label, then the values six a line in 1X,6E12.4.
    const std::vector<std::pair<std::string, int>> blocks{
        {"rigidite", 64}, {"permeabilite", 16}, {"compressibilite", 16}, {"couplage hydro-mecanique", 32},
        {"conductivite", 16}, {"chaleur volumique", 16}, {"couplage thermo-mecanique", 32},
        {"couplage hydro-thermique", 16}};
    const std::string expected = "\n\n\n\nSous matrices elementaires\n\n\n";
    const size_t head = out.find(expected);
    ASSERT_NE(head, std::string::npos) << out;
    size_t at = head + expected.size();
    for (const auto &[label, count] : blocks) {
        ASSERT_EQ(out.substr(at, label.size() + 2), " " + label + "\n") << out.substr(at, 200);
        at += label.size() + 2;
        for (int left = count; left > 0; left -= 6) {
            const size_t end = out.find('\n', at);
            const std::string line = out.substr(at, end - at);
            EXPECT_EQ(line.size(), size_t(1 + 12 * std::min(left, 6))) << label << ": " << line;
            EXPECT_EQ(line.substr(0, 2), "  ") << label << ": " << line;
            at = end + 1;
        }
    }
    EXPECT_EQ(out.find("de comportement"), std::string::npos);
    // H of the unit square: k/6 (4, -1, -2, -1) in its first column.
    EXPECT_NE(out.find(" permeabilite\n   0.1333E-02 -0.3333E-03"), std::string::npos);

    reset_kloce();
    rgt45(c.vke, c.vcore, c.kloce, c.kprop, c.vprel, c.vpree, c.nodes, c.vint, c.vdle, c.vlong, 4, ndle, c.npi,
          c.type, 1);
    esdbg.mdbg = 0;
    const std::string more = listing().substr(out.size());
    const size_t p = more.find(" permeabilite\n"), t = more.find(" conductivite\n");
    EXPECT_NE(more.find("\nSous matrices elementaires\n"), std::string::npos);
    EXPECT_LT(p, t);
    EXPECT_NE(t, std::string::npos);
    for (const char *absent : {" rigidite\n", " compressibilite\n", " couplage", " chaleur"})
        EXPECT_EQ(more.find(absent), std::string::npos) << absent;
}

// ---- Model 44 through the constitutive and residual passes ------------

// Mohr-Coulomb of model 44 (c = 10, phi = 30, psi = 10 degrees, beta 0) on
// the unit square, driven by codes 74 and 50 with meth 3: the update works
// from the latest stress record with the iteration increment.
class Family45Model44 : public Family45 {
  protected:
    static constexpr double kPhi = 30.0, kPsi = 10.0, kC = 10.0;
    void SetUp() override {
        Family45::SetUp();
        element("OBQ4", 4, 1);
        kprop(1) = 44;
        const double crit[4] = {kC, kPhi, kPsi, 0.0};
        for (int32_t k = 0; k < 4; ++k) vprop(17 + k) = crit[k];
        vprop(kel45(44)) = 0.0; // beta
        cont.ncomp = 8;
        cont.nsig = 32;
        pint.npg_max = 4;
        meth.code = 3;
    }
    void TearDown() override {
        meth.code = 0;
        bfgs.iter = 0;
        Family45::TearDown();
    }
    // Start and latest records at the stress (xx, yy, xy, zz), m = s = 0.
    void start(const std::array<double, 4> &sig) {
        for (int32_t g = 1; g <= 4; ++g)
            for (int32_t j = 1; j <= 6; ++j) vpts(8 * (g - 1) + j) = j <= 4 ? sig[size_t(j - 1)] : 0.0;
        for (int32_t k = 1; k <= 3 * ndle; ++k) vdle(k) = 0.0;
        run(74);
    }
    // Nodal values of the uniform strain e = (xx, yy, xy engineering) into
    // value set s (1 step increment, 2 current values, 3 iteration increment).
    void strain(int32_t s, const std::array<double, 3> &e) {
        for (int32_t i = 1; i <= 4; ++i) {
            vdle((s - 1) * ndle + 4 * i - 3) = e[0] * X(i) + e[2] * Y(i);
            vdle((s - 1) * ndle + 4 * i - 2) = e[1] * Y(i);
        }
    }
};

// Code 74 puts the element's initial stress into the start and latest
// records.  Inside the surface the predictor is elastic and adds to the
// latest record: iteration 1 gives sigma0 + C:deps, iteration 2 (bfgs word 1 = 2)
// sigma0 + C:(deps + dd); the residual of meth 3 is +int B^T (sigma -
// sigma0), minus the integrals of the fluid mass b tr eps and the entropy
// a0 tr eps.
TEST_F(Family45Model44, ElasticIterationsAddToTheLatestRecord) {
    const double g2 = kE / (1 + kNu), lame = g2 * kNu / (1 - 2 * kNu);
    start({-50, -50, 0, -50});
    for (int32_t g = 1; g <= 4; ++g)
        for (int32_t b : {0, 64}) {
            EXPECT_EQ(vlong(b + 8 * (g - 1) + 1), -50.0) << g;
            EXPECT_EQ(vlong(b + 8 * (g - 1) + 4), -50.0) << g;
        }
    const std::array<double, 3> deps{5e-7, -2e-7, 3e-7}, dd{-1e-7, 2e-7, 1e-7};
    std::array<double, 3> total{};
    for (int32_t iter = 1; iter <= 2; ++iter) {
        bfgs.iter = iter;
        for (int32_t k = 0; k < 3; ++k) total[size_t(k)] += (iter == 1 ? deps : dd)[size_t(k)];
        strain(1, total);
        strain(2, total);
        strain(3, iter == 1 ? deps : dd);
        run(50);
        const double ev = total[0] + total[1];
        const double want[6] = {-50 + g2 * total[0] + lame * ev, -50 + g2 * total[1] + lame * ev, g2 / 2 * total[2],
                                -50 + lame * ev, kB * ev, kA0 * ev};
        for (int32_t g = 1; g <= 4; ++g)
            for (int32_t j = 1; j <= 6; ++j) {
                EXPECT_NEAR(vpts(8 * (g - 1) + j), want[j - 1], 1e-9) << iter << " " << g << " " << j;
                EXPECT_EQ(vlong(64 + 8 * (g - 1) + j), vpts(8 * (g - 1) + j)); // latest record
                EXPECT_EQ(vlong(8 * (g - 1) + j), j <= 2 || j == 4 ? -50.0 : 0.0); // start record
            }
        for (int32_t i = 1; i <= 4; ++i) {
            const double sx = slope(X(i)), sy = slope(Y(i));
            EXPECT_NEAR(vfe(4 * i - 3), (sx * (want[0] + 50) + sy * want[2]) / 2, 1e-9) << iter << " " << i;
            EXPECT_NEAR(vfe(4 * i - 2), (sx * want[2] + sy * (want[1] + 50)) / 2, 1e-9);
            EXPECT_NEAR(vfe(4 * i - 1), -want[4] / 4, 1e-15);
        }
    }
}

// With meth 0 the residual pass measures what the law takes back from the
// values the iteration left in the results (the linear prediction): a
// prediction off by delta from the law's stress and fluid mass gives
// +int B^T delta in the displacement rows and -int N delta_m in the
// pressure rows, the out-of-balance in the sign of the coupled matrix.
TEST_F(Family45Model44, FixedPointResidualIsThePredictionLeftOver) {
    const double g2 = kE / (1 + kNu), lame = g2 * kNu / (1 - 2 * kNu);
    meth.code = 0;
    bfgs.iter = 1;
    start({-50, -50, 0, -50});
    const std::array<double, 3> dd{5e-7, -2e-7, 3e-7};
    for (int32_t s = 1; s <= 3; ++s) strain(s, dd);
    const double ev = dd[0] + dd[1];
    const double law[6] = {-50 + g2 * dd[0] + lame * ev, -50 + g2 * dd[1] + lame * ev, g2 / 2 * dd[2],
                           -50 + lame * ev, kB * ev, kA0 * ev};
    const double delta[6] = {3.0, -2.0, 1.5, 0.5, 2e-3, -1e-3};
    for (int32_t g = 1; g <= 4; ++g)
        for (int32_t j = 1; j <= 6; ++j) vpts(8 * (g - 1) + j) = law[j - 1] + delta[j - 1];
    run(51);
    for (int32_t g = 1; g <= 4; ++g)
        for (int32_t j = 1; j <= 6; ++j) EXPECT_NEAR(vpts(8 * (g - 1) + j), law[j - 1], 1e-9) << g << " " << j;
    for (int32_t i = 1; i <= 4; ++i) {
        const double sx = slope(X(i)), sy = slope(Y(i));
        EXPECT_NEAR(vfe(4 * i - 3), (sx * delta[0] + sy * delta[2]) / 2, 1e-9) << i;
        EXPECT_NEAR(vfe(4 * i - 2), (sx * delta[2] + sy * delta[1]) / 2, 1e-9) << i;
        EXPECT_NEAR(vfe(4 * i - 1), -delta[4] / 4, 1e-12) << i;
        EXPECT_NEAR(vfe(4 * i), -delta[5] / 4, 1e-12) << i;
    }
}

// The latest record on the surface (s1 = xx, s2 = zz, s3 = yy), the check
// of the previous iterate plastic (an extension of 1e-4 along x beyond
// it): from the second iteration on the predictor uses C_ep, which gives
// no stress for a strain along the flow direction N_G = (1 + sin psi) xx -
// (1 - sin psi) yy, where the elastic C would add 2G of it.  The fluid
// mass still follows b tr dd.  At the first iteration the elastic
// predictor leaves the surface along C:N_G and the return brings it back:
// the same stress, but dd becomes plastic strain and the fluid mass loses
// b tr dd.
TEST_F(Family45Model44, TangentPredictorAlongTheFlowKeepsTheStress) {
    const double sphi = std::sin(kPhi * std::acos(-1.0) / 180), cphi = std::cos(kPhi * std::acos(-1.0) / 180);
    const double spsi = std::sin(kPsi * std::acos(-1.0) / 180);
    const double s3 = -100.0, s1 = (2 * kC * cphi - (1 + sphi) * 0.0 - s3 * (sphi - 1)) / (1 + sphi);
    ASSERT_NEAR((s1 + s3) * sphi + s1 - s3 - 2 * kC * cphi, 0.0, 1e-12);
    start({s1, s3, 0, -60});
    const double kappa = 1e-5;
    const std::array<double, 3> dd{kappa * (1 + spsi), -kappa * (1 - spsi), 0.0};
    const std::array<double, 3> step{dd[0] + 1e-4, dd[1], 0.0};
    strain(1, step);
    strain(2, step);
    strain(3, dd);
    for (int32_t iter : {2, 1}) {
        bfgs.iter = iter;
        for (int32_t k = 1; k <= 4 * 32; ++k)
            if (k > 64 && k <= 96) vlong(k) = vlong(k - 64); // latest stress record back at the start
        run(50);
        for (int32_t g = 1; g <= 4; ++g) {
            const int64_t o = 8 * (g - 1);
            EXPECT_NEAR(vpts(o + 1), s1, 1e-8) << iter << " " << g;
            EXPECT_NEAR(vpts(o + 2), s3, 1e-8);
            EXPECT_NEAR(vpts(o + 3), 0.0, 1e-8);
            EXPECT_NEAR(vpts(o + 4), -60.0, 1e-8);
            // Plastic strain of the latest record and fluid mass.
            const double ex = vlong(96 + o + 1), ey = vlong(96 + o + 2);
            if (iter == 2) {
                EXPECT_NEAR(ex, 0.0, 1e-15); // at most a rounding of the surface
                EXPECT_NEAR(ey, 0.0, 1e-15);
                EXPECT_NEAR(vpts(o + 5), kB * (dd[0] + dd[1]), 1e-15);
            } else {
                EXPECT_NEAR(ex, dd[0], 1e-15);
                EXPECT_NEAR(ey, dd[1], 1e-15);
                EXPECT_NEAR(vpts(o + 5), 0.0, 1e-15);
            }
        }
    }
}

// ---- Columns of four elements ------------------------------------------

struct ColumnCase {
    const char *type;
    int32_t nnel;
    int32_t inat;
};

class Family45Column : public Family45, public ::testing::WithParamInterface<ColumnCase> {
  protected:
    std::map<std::pair<long, long>, int32_t> ids;
    std::vector<std::array<double, 2>> xy;
    std::vector<std::vector<int32_t>> conn;
    std::vector<std::vector<double>> a; // dense matrix
    std::vector<double> f;
    std::vector<int> fixed;
    std::vector<double> value;
    int32_t nn = 0;

    int32_t node_at(double x, double y) {
        const auto key = std::make_pair(std::lround(x * 1000), std::lround(y * 1000));
        auto it = ids.find(key);
        if (it != ids.end()) return it->second;
        xy.push_back({x, y});
        return ids[key] = ++nn;
    }

    void build(const ColumnCase &cs) {
        FArray<int32_t> kn(9);
        for (int32_t k = 1; k <= 9; ++k) kn(k) = k;
        FArray<double> ref(18);
        coloc1(kn.view(), ref.view(), std::string(cs.type) + std::string(8 - std::strlen(cs.type), ' '));
        for (int32_t e = 0; e < 4; ++e) {
            std::vector<int32_t> nodes;
            for (int32_t k = 1; k <= cs.nnel; ++k)
                nodes.push_back(node_at((ref(2 * k - 1) + 1) / 2, 2.5 * e + 1.25 * (ref(2 * k) + 1)));
            conn.push_back(nodes);
        }
        const size_t n = size_t(4 * nn);
        a.assign(n, std::vector<double>(n, 0.0));
        f.assign(n, 0.0);
        fixed.assign(n, 0);
        value.assign(n, 0.0);
    }

    void assemble(const ColumnCase &cs) {
        for (const auto &nodes : conn) {
            material(cs.inat);
            nnel = cs.nnel;
            ndle = 4 * nnel;
            for (int32_t k = 1; k <= nnel; ++k) {
                vcore(2 * k - 1) = xy[size_t(nodes[size_t(k - 1)] - 1)][0];
                vcore(2 * k) = xy[size_t(nodes[size_t(k - 1)] - 1)][1];
            }
            // Through the element-family interface, as a module calls it.
            c = element_call(1, nnel, ndle, cs.type);
            call_element(c, nullptr, 1, nnel, ndle, c.type, 0, 1);
            for (int32_t k = 1; k <= nnel; ++k)
                for (int32_t j = 1; j <= 4; ++j) {
                    const int32_t g = 4 * (nodes[size_t(k - 1)] - 1) + j;
                    kloce(4 * (k - 1) + j) = fixed[size_t(g - 1)] ? -g : g;
                }
            call_element(c, nullptr, 1, nnel, ndle, c.type, c.npi, 2);
            for (int32_t j = 1; j <= ndle; ++j)
                for (int32_t i = 1; i <= ndle; ++i)
                    a[size_t(std::abs(kloce(i)) - 1)][size_t(std::abs(kloce(j)) - 1)] += vke(int64_t(j - 1) * ndle + i);
        }
    }

    void fix(int32_t node, int32_t dof, double v) {
        const size_t k = size_t(4 * (node - 1) + dof - 1);
        fixed[k] = 1;
        value[k] = v;
    }

    // Gaussian elimination with partial pivoting over the free unknowns,
    // scaled by the square roots of the diagonal (displacement and pressure
    // terms differ by some sixteen orders of magnitude).
    std::vector<double> solve() {
        const size_t n = f.size();
        std::vector<size_t> fr;
        for (size_t i = 0; i < n; ++i)
            if (!fixed[i]) fr.push_back(i);
        const size_t m = fr.size();
        std::vector<double> d(m);
        for (size_t i = 0; i < m; ++i) d[i] = 1.0 / std::sqrt(std::fabs(a[fr[i]][fr[i]]));
        std::vector<std::vector<double>> s(m, std::vector<double>(m + 1));
        for (size_t i = 0; i < m; ++i) {
            double r = f[fr[i]];
            for (size_t j = 0; j < n; ++j)
                if (fixed[j]) r -= a[fr[i]][j] * value[j];
            for (size_t j = 0; j < m; ++j) s[i][j] = d[i] * a[fr[i]][fr[j]] * d[j];
            s[i][m] = d[i] * r;
        }
        for (size_t k = 0; k < m; ++k) {
            size_t p = k;
            for (size_t i = k + 1; i < m; ++i)
                if (std::fabs(s[i][k]) > std::fabs(s[p][k])) p = i;
            std::swap(s[k], s[p]);
            for (size_t i = k + 1; i < m; ++i) {
                const double q = s[i][k] / s[k][k];
                for (size_t j = k; j <= m; ++j) s[i][j] -= q * s[k][j];
            }
        }
        std::vector<double> x(m);
        for (size_t k = m; k-- > 0;) {
            double r = s[k][m];
            for (size_t j = k + 1; j < m; ++j) r -= s[k][j] * x[j];
            x[k] = r / s[k][k];
        }
        std::vector<double> u = value;
        for (size_t i = 0; i < m; ++i) u[fr[i]] = d[i] * x[i];
        return u;
    }

    // Rollers on the sides, fixed base; T or p prescribed everywhere.
    void supports(int32_t kind, double v) {
        for (int32_t k = 1; k <= nn; ++k) {
            fix(k, 1, 0.0);
            if (xy[size_t(k - 1)][1] == 0.0) fix(k, 2, 0.0);
            fix(k, kind, v);
        }
    }

    // Consistent nodal forces of a downward pressure q on the top edge.
    void top_load(const ColumnCase &cs, double q) {
        std::vector<int32_t> top;
        for (int32_t k = 1; k <= nn; ++k)
            if (xy[size_t(k - 1)][1] == 10.0) top.push_back(k);
        const bool quad = top.size() == 3;
        const double gp[3] = {-std::sqrt(0.6), 0.0, std::sqrt(0.6)}, gw[3] = {5.0 / 9, 8.0 / 9, 5.0 / 9};
        for (int32_t k : top) {
            const double xk = xy[size_t(k - 1)][0];
            double s = 0.0;
            for (int g = 0; g < 3; ++g) {
                const double xi = gp[g], x = (xi + 1) / 2, r = cs.inat == 2 ? 6.283185307179586 * x : 1.0;
                double n;
                if (!quad)
                    n = xk == 0.0 ? 1 - x : x;
                else
                    n = xk == 0.0 ? xi * (xi - 1) / 2 : xk == 1.0 ? xi * (xi + 1) / 2 : 1 - xi * xi;
                s += gw[g] * 0.5 * n * r;
            }
            f[size_t(4 * (k - 1) + 1)] -= q * s;
        }
    }

    double top_uy(const std::vector<double> &u) const {
        double v = 0.0;
        int cnt = 0;
        for (int32_t k = 1; k <= nn; ++k)
            if (xy[size_t(k - 1)][1] == 10.0) {
                v += u[size_t(4 * (k - 1) + 1)];
                ++cnt;
            }
        return v / cnt;
    }
};

TEST_P(Family45Column, UndrainedOedometer) {
    const ColumnCase cs = GetParam();
    build(cs);
    supports(4, 0.0);
    assemble(cs);
    top_load(cs, 1e5);
    const std::vector<double> u = solve();
    const double eoed = kE * (1 - kNu) / ((1 + kNu) * (1 - 2 * kNu));
    const double p = kB * kM * 1e5 / (eoed + kB * kB * kM);
    for (int32_t k = 1; k <= nn; ++k) EXPECT_NEAR(u[size_t(4 * k - 2)], p, 1e-10 * p) << k;
    EXPECT_NEAR(p, 96774.19, 0.01);
    EXPECT_NEAR(-top_uy(u), 1.075269e-2, 1e-8);
    EXPECT_NEAR(-top_uy(u), 1e5 * 10 / (eoed + kB * kB * kM), 1e-10 * 1.075269e-2);
}

TEST_P(Family45Column, UndrainedHeating) {
    const ColumnCase cs = GetParam();
    build(cs);
    supports(4, 50.0);
    assemble(cs);
    const std::vector<double> u = solve();
    const double eoed = kE * (1 - kNu) / ((1 + kNu) * (1 - 2 * kNu));
    const double p = 50.0 * (kAm3 - kA0 * kB / eoed) / (kB * kB / eoed + 1 / kM);
    EXPECT_NEAR(p, 54838.71, 0.01);
    for (int32_t k = 1; k <= nn; ++k) EXPECT_NEAR(u[size_t(4 * k - 2)], p, 1e-10 * p) << k;
    const double heave = 10.0 * (kB * p + kA0 * 50.0) / eoed;
    EXPECT_NEAR(heave, 4.946237e-2, 1e-8);
    EXPECT_NEAR(top_uy(u), heave, 1e-10 * heave);
}

TEST_P(Family45Column, DrainedHeating) {
    const ColumnCase cs = GetParam();
    build(cs);
    supports(4, 50.0);
    for (int32_t k = 1; k <= nn; ++k) fix(k, 3, 0.0);
    assemble(cs);
    const std::vector<double> u = solve();
    const double eoed = kE * (1 - kNu) / ((1 + kNu) * (1 - 2 * kNu));
    const double heave = 10.0 * kA0 * 50.0 / eoed;
    EXPECT_NEAR(heave, 8.333333e-3, 1e-9);
    EXPECT_NEAR(top_uy(u), heave, 1e-10 * heave);
    // sigma_xx at the nodes of the last element (code 7).
    const auto &nodes = conn.back();
    for (int32_t k = 1; k <= nnel; ++k)
        for (int32_t j = 1; j <= 4; ++j)
            vdle(4 * (k - 1) + j) = vdle(ndle + 4 * (k - 1) + j) = u[size_t(4 * (nodes[size_t(k - 1)] - 1) + j - 1)];
    cont.ncomp = 8;
    c.icod = 7;
    elem45(c);
    const double g2 = kE / (1 + kNu);
    for (int32_t k = 1; k <= nnel; ++k)
        EXPECT_NEAR(vpts(8 * (k - 1) + 1), -(g2 / eoed) * kA0 * 50.0, 1e-10 * 6666.67) << k;
}

INSTANTIATE_TEST_SUITE_P(Elements, Family45Column,
                         ::testing::Values(ColumnCase{"OBQ4", 4, 1}, ColumnCase{"OBQ8", 8, 1},
                                           ColumnCase{"OBQ84", 8, 1}, ColumnCase{"OBQ4", 4, 2},
                                           ColumnCase{"OBQ8", 8, 2}, ColumnCase{"OBQ84", 8, 2}),
                         [](const auto &info) {
                             return std::string(info.param.type) + (info.param.inat == 2 ? "Axisymmetric" : "Plane");
                         });

// ---- Printers -------------------------------------------------------------

TEST_F(Family45, GroupPrinterAveragesSharedNodes) {
    testing::PrinterWork w(3, 3, 5, 3 * 8, 8, 100);
    w.three_elements(8, 1);
    rgdt.icod = 7;
    PrinterCall pc = w.printer_call(1, 0);
    impr45(pc);
    // Node 2: slot 2 of element 1 and slot 1 of element 2; node 3: slot 3
    // of element 1 and slot 3 of element 2 (element 3 is of group 2).
    for (int32_t j = 1; j <= 8; ++j) {
        EXPECT_DOUBLE_EQ(w.vnod(8 + j), (100 + 20 + j + 200 + 10 + j) / 2.0);
        EXPECT_DOUBLE_EQ(w.vnod(16 + j), (100 + 30 + j + 200 + 30 + j) / 2.0);
    }
    const std::string out = listing();
    EXPECT_NE(out.find("VALUES OF FLUID MASS STREAM VECTORS AT NODES"), std::string::npos);
    EXPECT_NE(out.find("VALUES OF HEAT STREAM VECTORS AT NODES"), std::string::npos);
}

TEST_F(Family45, PointPrinterOfAnAxisymmetricGroup) {
    testing::PrinterWork w(3, 3, 5, 24, 8, 4 * 24 * 3);
    w.three_elements(8, 1);
    pint.npg_max = 2;
    w.kprop(2) = 2;
    for (int32_t k = 1; k <= 4 * 24 * 3; ++k) w.vlong(k) = 0.5 * k;
    rgdt.icod = 77;
    PrinterCall pc = w.printer_call(1, 96);
    impr45(pc);
    const std::string out = listing();
    EXPECT_NE(out.find("\n\n\n\n\n\n\n\n                              Ecriture en certains elements du groupe  1 pour "
                       "validation\n                              " +
                       std::string(58, '-') + "\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\n    Point      Srr           Szz           Srz           Stt         m/rof           S\n"),
              std::string::npos);
    EXPECT_NE(out.find("\n    Point      Eprr          Epzz          Eprz          Eptt         Phip           Sp\n"),
              std::string::npos);
    EXPECT_NE(out.find("Forces d'ecrouissage"), std::string::npos);
    EXPECT_NE(out.find("\n    Point    Dzeta1        Dzeta2\n"), std::string::npos);
    // Point 1 of element 1, block 3 (values 49 to 54 of its state vector).
    EXPECT_NE(out.find("\n      1    0.24500E+02   0.25000E+02   0.25500E+02   0.26000E+02   0.26500E+02   0.27000E+02\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Element numero     2"), std::string::npos);
    EXPECT_NE(out.find(" Element numero     1"), std::string::npos);
}

} // namespace
} // namespace voran
