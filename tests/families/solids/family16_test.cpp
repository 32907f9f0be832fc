// Joint elements of family 16: frames and points, hand-computed stiffness
// matrices, the Mohr-Coulomb return, the state bookkeeping of a point, the
// extrapolation to the nodes, the group reader's refusals and the element
// routine's passes.
#include "families/joints/family16.hpp"
#include "fe/family_routines.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

constexpr double kPi = 3.141592653;

class Joints : public testing::ModelSandbox {
  protected:
    testing::ElementWork w{16, 48};
    int32_t ncg = 0;

    void SetUp() override {
        ModelSandbox::SetUp();
        asse.nsym = 1; // full matrices
        bfgs = Bfgs{};
        ejoin = Ejoin{};
        plas = Plas{};
        preco.in_force = 0;
        ncg = elem.ncg;
        w.kprop.fill(0);
        w.vprop.fill(0.0);
        w.vlong.fill(0.0);
        w.vpts.fill(0.0);
    }

    // An element of `type` on the coordinates given (NDIM per node), its
    // group active with law imod, kind inat and the reals given; the
    // integration data computed (code 1).
    ElementCall joint(const std::string &type, const std::vector<double> &xyz, int32_t ndim, int32_t imod,
                      int32_t inat, const std::vector<double> &reals) {
        codl.ndim = ndim;
        const auto nno = static_cast<int32_t>(xyz.size()) / ndim;
        cont.nsig = 6 * nno;
        for (std::size_t k = 0; k < xyz.size(); ++k) w.vcore(int64_t(k) + 1) = xyz[k];
        w.kprop(1) = imod;
        w.kprop(2) = inat;
        w.kprop(ncg - 1) = 1;
        for (std::size_t k = 0; k < reals.size(); ++k) w.vprop(int64_t(k) + 1) = reals[k];
        ElementCall c = w.element_call(7, nno, ndim * nno, type);
        c.icod = 1;
        elem16(c);
        return c;
    }
    double ke(const ElementCall &c, int32_t row, int32_t col) { return w.vke(int64_t(col - 1) * c.idle + row); }
    // Internal value k of point p in the state block.
    double &internal(int32_t p, int32_t k) { return w.vlong(int64_t(cont.nsig) + 6 * (p - 1) + k); }
};

// EJQ4 with face 1 from (0, 0) to (2, 0), face 2 on it.
const std::vector<double> kFlatQ4 = {0, 0, 2, 0, 2, 0, 0, 0};

// ------------------------------------------------------------- geometry

TEST_F(Joints, PlaneFrameNormalPointsFromFace1ToFace2) {
    ElementCall c = joint("EJQ4", {0, 0, 2, 0, 2, 0.01, 0, 0.01}, 2, 101, 1, {1, 1});
    EXPECT_EQ(c.npi, 2);
    double sum = 0.0;
    for (int32_t p = 1; p <= 2; ++p) {
        JointFrame r;
        double detj = 0.0;
        jac16(w.vint.at(2 + 8 + int64_t(p - 1) * 4 + 1), w.vcore.view(), detj, 2, r, p, 4, c.type);
        EXPECT_DOUBLE_EQ(detj, 1.0);
        EXPECT_DOUBLE_EQ(w.vint(p), 1.0);
        sum += w.vint(p) * detj;
        EXPECT_DOUBLE_EQ(r(1, 1), 0.0);
        EXPECT_DOUBLE_EQ(r(1, 2), 1.0);
        EXPECT_DOUBLE_EQ(r(2, 1), 1.0);
        EXPECT_DOUBLE_EQ(r(2, 2), 0.0);
    }
    EXPECT_DOUBLE_EQ(sum, 2.0);
}

TEST_F(Joints, SolidFramesAndSizes) {
    // EJH8 on the unit square z = 0, counter-clockwise seen from +z.
    ElementCall h = joint("EJH8", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, .1, 1, 0, .1, 1, 1, .1, 0, 1, .1}, 3, 101,
                          0, {1, 1});
    EXPECT_EQ(h.npi, 4);
    double area = 0.0;
    for (int32_t p = 1; p <= 4; ++p) {
        JointFrame r;
        double detj = 0.0;
        jac16(w.vint.at(4 + 32 + int64_t(p - 1) * 16 + 1), w.vcore.view(), detj, 3, r, p, 8, h.type);
        area += w.vint(p) * detj;
        const double expected[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j) EXPECT_NEAR(r(i, j), expected[i - 1][j - 1], 1e-15);
        EXPECT_NEAR(detj, 0.25, 1e-15);
    }
    EXPECT_NEAR(area, 1.0, 1e-14);
    // A square of side 2: the full cross product, not its half.
    const std::vector<double> side2 = {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0};
    EXPECT_DOUBLE_EQ(tail16(FView<double>(const_cast<double *>(side2.data()), 12), 3, 8), 2.0);

    // EJP6 with face 1 (0,0,0), (1,0,0), (0,1,0) as nodes 3, 1, 2.
    joint("EJP6", {1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1}, 3, 101, 0, {1, 1});
    JointFrame r;
    rep16(r, w.vcore.view(), 1, "EJP6    ");
    const double expected[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) EXPECT_NEAR(r(i, j), expected[i - 1][j - 1], 1e-15);
    EXPECT_DOUBLE_EQ(tail16(w.vcore.view(), 3, 6), std::sqrt(0.5));
}

TEST_F(Joints, IntegrationDataOfEJH16HoldsTheirLength) {
    // A flat face with its mid-side nodes at the middle of the edges.
    std::vector<double> x(48, 0.0);
    const double corner[4][2] = {{0, 0}, {2, 0}, {3, 1}, {1, 1}};
    for (int k = 0; k < 4; ++k) {
        const int a = k, b = (k + 1) % 4;
        for (int face = 0; face < 2; ++face) {
            const int c = face * 4 + k, m = 8 + face * 4 + k;
            x[3 * c] = corner[k][0], x[3 * c + 1] = corner[k][1];
            x[3 * m] = (corner[a][0] + corner[b][0]) / 2, x[3 * m + 1] = (corner[a][1] + corner[b][1]) / 2;
        }
    }
    w.vint.fill(-7.0);
    ElementCall c = joint("EJH16", x, 3, 101, 0, {1, 1});
    EXPECT_EQ(c.npi, 4);
    EXPECT_NE(w.vint(196), -7.0);
    EXPECT_EQ(w.vint(197), -7.0);
    // Every point has the same frame and the area of the parallelogram.
    double area = 0.0;
    for (int32_t p = 1; p <= 4; ++p) {
        JointFrame r;
        double detj = 0.0;
        jac16(w.vint.at(4 + 64 + int64_t(p - 1) * 32 + 1), w.vcore.view(), detj, 3, r, p, 16, c.type);
        EXPECT_NEAR(r(1, 3), 1.0, 1e-14);
        area += w.vint(p) * detj;
    }
    EXPECT_NEAR(area, 2.0, 1e-13);
}

TEST_F(Joints, DegenerateFaceStopsNamingTheElement) {
    ElementCall c = joint("EJQ4", {1, 1, 1, 1, 1, 1, 1, 1}, 2, 101, 1, {1e6, 1e5});
    c.icod = 2;
    EXPECT_EQ(exit_status_of([&] { elem16(c); }), 1);
    EXPECT_NE(screen().find("element 7 (EJQ4): face 1 is degenerate"), std::string::npos) << screen();
    EXPECT_EQ(status_file(), " 1001\n");
}

// ------------------------------------------------------------ stiffness

TEST_F(Joints, EJQ4StiffnessIsTheHandComputedMatrix) {
    const double kn = 1.0e6, kt = 1.0e5;
    ElementCall c = joint("EJQ4", kFlatQ4, 2, 101, 1, {kn, kt});
    c.icod = 2;
    elem16(c);
    // y degrees of freedom: 2, 4, 6, 8; x: 1, 3, 5, 7.
    EXPECT_NEAR(ke(c, 2, 2), 2 * kn / 3, 1e-6);
    EXPECT_NEAR(ke(c, 2, 4), kn / 3, 1e-6);
    EXPECT_NEAR(ke(c, 2, 8), -2 * kn / 3, 1e-6);
    EXPECT_NEAR(ke(c, 2, 6), -kn / 3, 1e-6);
    EXPECT_NEAR(ke(c, 1, 1), 2 * kt / 3, 1e-7);
    EXPECT_NEAR(ke(c, 1, 3), kt / 3, 1e-7);
    EXPECT_NEAR(ke(c, 1, 7), -2 * kt / 3, 1e-7);
    EXPECT_NEAR(ke(c, 1, 2), 0.0, 1e-9);
    // Rigid-body translations carry no force.
    for (int32_t i = 1; i <= 8; ++i) {
        double fx = 0.0, fy = 0.0;
        for (int32_t j = 1; j <= 8; j += 2) fx += ke(c, i, j), fy += ke(c, i, j + 1);
        EXPECT_NEAR(fx, 0.0, 1e-8);
        EXPECT_NEAR(fy, 0.0, 1e-8);
    }
}

TEST_F(Joints, AxisymmetricStiffnessIsTwoPiRTimesThePlaneOne) {
    // Faces on the line x = 1, radius 1.
    const std::vector<double> x = {1, 0, 1, 2, 1, 2, 1, 0};
    ElementCall plane = joint("EJQ4", x, 2, 101, 1, {1.0e6, 1.0e5});
    plane.icod = 2;
    elem16(plane);
    std::vector<double> k(64);
    for (int32_t i = 1; i <= 64; ++i) k[std::size_t(i - 1)] = w.vke(i);
    ElementCall axi = joint("EJQ4", x, 2, 101, 2, {1.0e6, 1.0e5});
    axi.icod = 2;
    elem16(axi);
    for (int32_t i = 1; i <= 64; ++i) EXPECT_NEAR(w.vke(i), 2 * kPi * k[std::size_t(i - 1)], 1e-6) << i;
}

TEST_F(Joints, SlidingRuleDividesTheShearStiffnessAfterTheFirstIteration) {
    ElementCall c = joint("EJQ4", kFlatQ4, 2, 110, 1, {1000, 100, 0, 10, 30, 0});
    internal(1, 1) = 1.0;  // sliding
    internal(2, 1) = -1.0; // closed again: the matrix of an elastic point
    std::array<double, 8> d{};
    const FView<double> vd(d.data(), 8);
    struct Row {
        int32_t incr, iter;
        double r;
    };
    for (const Row row : {Row{1, 1, 1.0}, Row{1, 2, 1000.0}, Row{2, 1, 1000.0}}) {
        bfgs.incr = row.incr;
        bfgs.iter = row.iter;
        caldp16(w.vprop.view(), w.vcore.view(), 110, w.kprop.view(), w.vlong.view(), vd, 2, 4, 2);
        EXPECT_EQ(d[0], 1000.0);
        EXPECT_EQ(d[3], 100.0 / row.r);
        EXPECT_EQ(internal(1, 4), row.r);
        EXPECT_EQ(d[4], 1000.0);
        EXPECT_EQ(d[7], 100.0);
        EXPECT_EQ(d[1] + d[2] + d[5] + d[6], 0.0);
    }
    (void)c;
}

// In 3D only the direction of the slip softens; across it the point keeps
// Kt.  Shear (3, 4): e = (0.6, 0.8).
TEST_F(Joints, SlidingPointOf3DSoftensAlongItsSlipOnly) {
    joint("EJH8", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 3, 110, 0,
          {1000, 100, 0, 10, 30, 0});
    bfgs.incr = 2;
    internal(1, 1) = 1.0;
    w.vlong(2) = 3.0;
    w.vlong(3) = 4.0;
    std::array<double, 36> d{};
    const FView<double> vd(d.data(), 36);
    caldp16(w.vprop.view(), w.vcore.view(), 110, w.kprop.view(), w.vlong.view(), vd, 4, 8, 3);
    const double soft = 100.0 / 1000.0 - 100.0;
    EXPECT_DOUBLE_EQ(d[0], 1000.0);
    EXPECT_DOUBLE_EQ(d[4], 100.0 + soft * 0.36);
    EXPECT_DOUBLE_EQ(d[8], 100.0 + soft * 0.64);
    EXPECT_DOUBLE_EQ(d[5], soft * 0.48);
    EXPECT_DOUBLE_EQ(d[7], soft * 0.48);
    // The softened stiffness along e, the elastic one across it.
    const double e[2] = {0.6, 0.8}, n[2] = {-0.8, 0.6};
    const auto along = [&](const double *u) {
        return u[0] * (d[4] * u[0] + d[7] * u[1]) + u[1] * (d[5] * u[0] + d[8] * u[1]);
    };
    EXPECT_NEAR(along(e), 0.1, 1e-12);
    EXPECT_NEAR(along(n), 100.0, 1e-12);
    // An elastic point beside it: diag(Kn, Kt, Kt).
    EXPECT_EQ(d[9], 1000.0);
    EXPECT_EQ(d[13], 100.0);
    EXPECT_EQ(d[17], 100.0);
}

TEST_F(Joints, CoulombElementRuleOnePointOpenRemovesTheElementStiffness) {
    ElementCall c = joint("EJQ4", kFlatQ4, 2, 2, 1, {50, 1, 1, 30, 0});
    internal(1, 1) = 2.0;
    internal(2, 1) = 0.0;
    std::array<double, 8> d{};
    const FView<double> vd(d.data(), 8);
    caldp16(w.vprop.view(), w.vcore.view(), 2, w.kprop.view(), w.vlong.view(), vd, 2, 4, 2);
    for (double v : d) EXPECT_EQ(v, 0.0);
    cald16(w.vprop.view(), w.vcore.view(), 2, w.kprop.view(), w.vlong.view(), vd, 2, 4, 2);
    EXPECT_EQ(d[0] + d[3], 0.0);
    EXPECT_DOUBLE_EQ(d[4], 50.0 / 2 / 10);
    EXPECT_DOUBLE_EQ(d[7], 50.0 / 2 / 100);
    c.icod = 2;
    elem16(c);
    for (int32_t i = 1; i <= 64; ++i) EXPECT_EQ(w.vke(i), 0.0);
}

// ----------------------------------------------------------- plasticity

TEST_F(Joints, ReturnOntoTheCriterion) {
    struct Case {
        double tau, sn, phi, psi, rt;
        double ds1, ds2, etat;
    };
    const double t30 = std::tan(kPi / 6);
    for (const Case k : {Case{5, 0, 0, 0, 1, 0, -4, 1}, Case{-5, 0, 0, 0, 1, 0, 4, 1},
                         Case{5, 2, 0, 0, 1, -2, -5, 2},  // tension beyond Rt opens
                         Case{5, 1, 0, 0, 1, 0, -4, 1},   // SN = Rt is not opened
                         Case{0.5, 0, 0, 0, 1, 0, 0, 0},  // inside: elastic
                         Case{3, -2, kPi / 6, 0, 10, 0, -(3 - 2 * t30 - 1), 1}}) {
        std::array<double, 3> ds{};
        double etat = 0.0;
        proj_ej(k.phi, k.psi, 1.0, k.rt, ds, k.tau, k.sn, etat, 1.0);
        EXPECT_NEAR(ds[0], k.ds1, 1e-12) << k.tau << " " << k.sn;
        EXPECT_NEAR(ds[1], k.ds2, 1e-12) << k.tau << " " << k.sn;
        EXPECT_EQ(etat, k.etat) << k.tau << " " << k.sn;
    }
    // A return that would change the sign of TAU stops at TAU' = 0 and
    // moves SN by the whole TAU tan(PSI): C = 0, PHI = PSI = 45, TAU 1,
    // SN 3 gives LAMBDA 2.
    std::array<double, 3> ds{};
    double etat = 0.0;
    proj_ej(kPi / 4, kPi / 4, 0.0, 100.0, ds, 1.0, 3.0, etat, 1.0);
    EXPECT_NEAR(ds[1], -1.0, 1e-12);
    EXPECT_NEAR(ds[0], -std::tan(kPi / 4), 1e-12);
    EXPECT_EQ(etat, 1.0);
}

// The plastic jump of a return is (slip, opening) = (-DS(2) / Kt,
// -DS(1) / Kn): its opening is tan(PSI) times its slip whatever Kn / Kt,
// and the return lands on the criterion.
TEST_F(Joints, DilatantReturnOpensByTanPsiPerUnitOfSlip) {
    const double phi = kPi / 6, psi = kPi / 18, c = 10.0;
    for (const double kn_over_kt : {1.0, 2.0, 10.0}) {
        std::array<double, 3> ds{};
        double etat = 0.0;
        proj_ej(phi, psi, c, 5.0, ds, 100.0, -100.0, etat, kn_over_kt);
        EXPECT_EQ(etat, 1.0);
        EXPECT_NEAR(-ds[0] / kn_over_kt, std::tan(psi) * -ds[1], 1e-12) << kn_over_kt;
        EXPECT_NEAR(100.0 + ds[1] + (-100.0 + ds[0]) * std::tan(phi) - c, 0.0, 1e-12) << kn_over_kt;
    }
    // A tensile trial that the dilatancy brings back into compression
    // slides: Kn / Kt = 2, SN 466 over Rt = 5, TAU 2000.
    std::array<double, 3> s{466.0, 2000.0, 0.0};
    double etat = 0.0;
    const std::vector<double> p110 = {2.0e4, 1.0e4, 5.0, 10.0, 30.0, 10.0};
    crit10_ej(s, FView<double>(const_cast<double *>(p110.data()), 6), 2, etat, 110, 2.0);
    const double tp = std::tan(std::numbers::pi / 6), ts = 2.0 * std::tan(std::numbers::pi / 18);
    const double lambda = (2000.0 + 466.0 * tp - 10.0) / (1.0 + tp * ts);
    EXPECT_EQ(etat, 1.0);
    EXPECT_NEAR(s[1], 2000.0 - lambda, 1e-9);
    EXPECT_NEAR(s[0], 466.0 - lambda * ts, 1e-9);
    EXPECT_LT(s[0], 0.0);
    // One that stays tensile slides without dilatancy, and opens.
    std::array<double, 3> t{600.0, 100.0, 0.0};
    etat = 0.0;
    crit10_ej(t, FView<double>(const_cast<double *>(p110.data()), 6), 2, etat, 110, 2.0);
    EXPECT_EQ(etat, 2.0);
    EXPECT_EQ(t[0], 0.0);
    EXPECT_EQ(t[1], 0.0);
}

// The state of a point at the end of its step (EJH8 of law 110, Kn 1000,
// Kt 100, C 10, PHI 30), from the state it started from and its elastic
// trial.
TEST_F(Joints, PointStateAtTheEndOfItsStep) {
    joint("EJH8", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 3, 110, 0,
          {1000, 100, 0, 10, 30, 0});
    const JointStiffness k{1000.0, 100.0};
    const auto step = [&](int32_t p, int32_t i) -> double & { return w.vlong(joint_step_value(p, i, 4)); };
    struct Case {
        const char *what;
        double etat0, gap0, before;
        std::array<double, 3> trial, stresses;
        double etat, gap;
        int32_t flags; // ejoin words 1 and 2: 0 none, 1 word 1, 2 both
    };
    const double half = 0.5;
    for (const Case &k0 : {
             // Open: a trial pressure of the gap of 0.002 crosses nothing.
             Case{"stays open", 2.0, 0.001, 2.0, {1.0, 3.0, 4.0}, {0, 0, 0}, 2.0, 0.001, 0},
             // Open by 0.001, the step shuts it and presses by 0.001: the
             // overlap bears, the slip from the middle of the step on.
             Case{"closes", 2.0, 0.001, 2.0, {-1.0, 3.0, 4.0}, {-1.0, 3.0 * half, 4.0 * half}, -1.0, 0.0, 2},
             // Slid, then unloaded within the limit: elastic again.
             Case{"stops sliding", 1.0, 0.0, 1.0, {-100.0, 3.0, 4.0}, {-100.0, 3.0, 4.0}, 0.0, 0.0, 2},
             // Beyond the limit 10 + 100 tan 30 along (0.6, 0.8).
             Case{"slides", 0.0, 0.0, 0.0, {-100.0, 600.0, 800.0},
                  {-100.0, 0.6 * (10.0 + 100.0 * std::tan(std::numbers::pi / 6)),
                   0.8 * (10.0 + 100.0 * std::tan(std::numbers::pi / 6))},
                  1.0, 0.0, 1},
             // Beyond the tensile strength 0: opens, apart by SN / Kn.
             Case{"opens", 0.0, 0.0, 0.0, {2.0, 1.0, 0.0}, {0, 0, 0}, 2.0, 0.002, 2},
         }) {
        SCOPED_TRACE(k0.what);
        ejoin = Ejoin{};
        step(2, 4) = k0.etat0;
        step(2, 5) = k0.gap0;
        internal(2, 1) = k0.before;
        std::array<double, 3> s = k0.trial;
        cplas_ej(110, s, w.vprop.view(), w.vlong.view(), 2, 3, 4, k);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(s[i], k0.stresses[i], 1e-9) << i;
            EXPECT_NEAR(w.vlong(6 + int64_t(i) + 1), k0.stresses[i], 1e-9) << i;
        }
        EXPECT_EQ(internal(2, 1), k0.etat);
        EXPECT_NEAR(internal(2, 2), k0.gap, 1e-15);
        EXPECT_EQ(internal(2, 3), 1000.0);
        EXPECT_EQ(ejoin.word1, k0.flags >= 1 ? 1 : 0);
        EXPECT_EQ(ejoin.word2, k0.flags == 2 ? 1 : 0);
    }
}

// Perfect sliding (law 3, Kn = 50 / 2) carries no shear and opens beyond
// its tensile strength 1; under the tangent method its residual is the
// forces of its stresses, under the initial-stress method nothing while
// it bears elastically.
TEST_F(Joints, PerfectSlidingCarriesNoShearAndOpensInTension) {
    for (const int32_t imet : {1, 2}) {
        SCOPED_TRACE(imet);
        w.vlong.fill(0.0);
        ElementCall c = joint("EJQ4", kFlatQ4, 2, 3, 1, {50, 1});
        plas.imet = imet;
        bfgs.iter = 1;
        w.vdle.fill(0.0);
        w.vdle(5) = w.vdle(7) = 0.02; // face 2 slides along x
        w.vdle(6) = w.vdle(8) = -0.01;
        c.icod = imet == 1 ? 51 : 52;
        elem16(c);
        for (int32_t p = 1; p <= 2; ++p) {
            EXPECT_NEAR(w.vpts(6 * (p - 1) + 1), -0.25, 1e-12);
            EXPECT_EQ(w.vpts(6 * (p - 1) + 2), 0.0);
        }
        const double fy = imet == 2 ? 0.25 : 0.0;
        EXPECT_NEAR(w.vfe(2), fy, 1e-12);
        EXPECT_NEAR(w.vfe(4), fy, 1e-12);
        EXPECT_NEAR(w.vfe(6), -fy, 1e-12);
        EXPECT_NEAR(w.vfe(8), -fy, 1e-12);
        EXPECT_EQ(w.vfe(1) + w.vfe(3) + w.vfe(5) + w.vfe(7), 0.0);
        // The next increment lifts face 2 by 0.11: SN = 2.5 > 1 opens.
        bfgs.incr = 2;
        w.vdle.fill(0.0);
        w.vdle(6) = w.vdle(8) = 0.11;
        elem16(c);
        for (int32_t p = 1; p <= 2; ++p) {
            EXPECT_EQ(internal(p, 1), 2.0);
            EXPECT_EQ(w.vpts(6 * (p - 1) + 1), 0.0);
        }
    }
}

// Under every initial-stress method, the accelerated ones included.
TEST_F(Joints, TensionOpensThePointsAndReturnsTheirWholeStresses) {
    for (const int32_t imet : {1, 11, 12, 13}) {
        SCOPED_TRACE(imet);
        ejoin = Ejoin{};
        w.vlong.fill(0.0);
        w.vpts.fill(0.0);
        // Face 2 lifted by 1e-3 over face 1: SN = Kn 1e-3 = 100 > Rt = 0.
        ElementCall c = joint("EJQ4", kFlatQ4, 2, 110, 1, {1.0e5, 1.0e5, 0, 10, 30, 0});
        plas.imet = imet;
        bfgs.incr = 1;
        bfgs.iter = 1;
        for (int32_t i = 1; i <= 8; ++i) w.vdle(i) = 0.0;
        w.vdle(6) = w.vdle(8) = 1.0e-3;
        c.icod = 51;
        elem16(c);
        for (int32_t p = 1; p <= 2; ++p) {
            EXPECT_EQ(internal(p, 1), 2.0);
            EXPECT_EQ(w.vpts(6 * (p - 1) + 1), 0.0);
            EXPECT_EQ(w.vlong(6 * (p - 1) + 1), 0.0);
        }
        EXPECT_EQ(ejoin.word1, 1);
        EXPECT_EQ(ejoin.word2, 1);
        // The removed tension, 100 over the length 2, goes back to the nodes.
        EXPECT_NEAR(w.vfe(2), -100.0, 1e-9);
        EXPECT_NEAR(w.vfe(4), -100.0, 1e-9);
        EXPECT_NEAR(w.vfe(6), 100.0, 1e-9);
        EXPECT_NEAR(w.vfe(8), 100.0, 1e-9);
        // An open point carries nothing in the next stiffness.
        c.icod = 2;
        elem16(c);
        for (int32_t i = 1; i <= 64; ++i) EXPECT_EQ(w.vke(i), 0.0);
    }
}

TEST_F(Joints, SwitchedOffElementTakesNoPartInTheResidual) {
    ElementCall c = joint("EJQ4", kFlatQ4, 2, 110, 1, {1.0e5, 1.0e5, 0, 10, 30, 0});
    plas.imet = 1;
    w.vlong(4) = -1.0;
    internal(1, 1) = 1.0;
    w.vpts.fill(3.0);
    w.vfe.fill(3.0);
    w.vdle(6) = 1.0;
    c.icod = 51;
    elem16(c);
    for (int32_t i = 1; i <= 24; ++i) EXPECT_EQ(w.vpts(i), 0.0);
    for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(w.vfe(i), 0.0);
    EXPECT_EQ(internal(1, 1), 1.0);
    // Its stiffness is the reduced one of law 0: P(1) / E / 100.
    c.icod = 2;
    elem16(c);
    EXPECT_NEAR(ke(c, 2, 2), 2.0 / 3.0 * 1.0e5 / 2.0 / 100.0, 1e-9);
}

// ----------------------------------------------------------- extrapolation

TEST_F(Joints, NodalValuesOfThePoints) {
    std::array<double, 96> src{}, dst{};
    const FView<double> s(src.data(), 96), d(dst.data(), 96);
    // EJQ4: point values 1 and 3.
    s(1) = 1.0;
    s(7) = 3.0;
    sortn16(s, 4, d, 2, 4, "EJQ4    ");
    EXPECT_NEAR(d(1), 2.0 - std::sqrt(3.0), 1e-7);
    EXPECT_NEAR(d(5), 2.0 + std::sqrt(3.0), 1e-7);
    EXPECT_NEAR(d(1), 0.26795, 1e-5);
    EXPECT_NEAR(d(5), 3.73205, 1e-5);
    for (int32_t i = 9; i <= 16; ++i) EXPECT_EQ(d(i), 0.0);

    // EJH8: a bilinear field at the four points comes back exactly at the
    // corners of face 1.
    const auto f = [](double x, double y) { return 1 + 2 * x + 3 * y + 4 * x * y; };
    const double a = 0.5773502691896;
    const double px[4] = {-a, -a, a, a}, py[4] = {-a, a, -a, a};
    src.fill(0.0);
    for (int p = 0; p < 4; ++p) src[std::size_t(6 * p)] = f(px[p], py[p]);
    sortn16(s, 4, d, 4, 8, "EJH8    ");
    const double cx[4] = {-1, 1, 1, -1}, cy[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(d(4 * k + 1), f(cx[k], cy[k]), 1e-9) << k;
    for (int32_t i = 17; i <= 32; ++i) EXPECT_EQ(d(i), 0.0);

    // EJP6: a linear field through the three points.
    const auto g = [](double x, double y) { return 1 + 2 * x + 3 * y; };
    src.fill(0.0);
    const double tx[3] = {1.0 / 6, 2.0 / 3, 1.0 / 6}, ty[3] = {1.0 / 6, 1.0 / 6, 2.0 / 3};
    for (int p = 0; p < 3; ++p) src[std::size_t(6 * p + 1)] = g(tx[p], ty[p]);
    sortn16(s, 4, d, 3, 6, "EJP6    ");
    EXPECT_NEAR(d(2), g(1, 0), 1e-12);
    EXPECT_NEAR(d(6), g(0, 1), 1e-12);
    EXPECT_NEAR(d(10), g(0, 0), 1e-12);
}

TEST_F(Joints, UniformVerticalStressGivesThePressureOfTheJoint) {
    ElementCall c = joint("EJQ4", kFlatQ4, 2, 101, 1, {1, 1});
    for (int32_t k = 1; k <= 4; ++k) {
        w.vpts(4 * (k - 1) + 1) = 3.0;   // xx
        w.vpts(4 * (k - 1) + 2) = -10.0; // yy
        w.vpts(4 * (k - 1) + 3) = 2.0;   // xy
        w.vpts(4 * (k - 1) + 4) = 1.0;   // zz
    }
    c.icod = 73;
    elem16(c);
    for (int32_t p = 1; p <= 2; ++p) {
        EXPECT_DOUBLE_EQ(w.vpts(6 * (p - 1) + 1), -10.0);
        EXPECT_DOUBLE_EQ(w.vpts(6 * (p - 1) + 2), 2.0);
        EXPECT_EQ(w.vpts(6 * (p - 1) + 3), 0.0);
    }
    // The internal forces of these stresses: the normal pressure 10 over
    // length 2 pushes face 1 down and face 2 up... as the joint's reaction
    // on its nodes, minus the integral of B^T sigma: face 1 gets +, face 2 -.
    c.icod = 553;
    elem16(c);
    double fy1 = w.vfe(2) + w.vfe(4), fy2 = w.vfe(6) + w.vfe(8);
    EXPECT_NEAR(fy1, 20.0, 1e-12);
    EXPECT_NEAR(fy2, -20.0, 1e-12);
}

TEST_F(Joints, PrinterShowsTheNodalValuesOfEachFaceNode) {
    // Element 1 (EJQ4, group 2) and element 2 (EJH8, group 1): two rows
    // for the EJQ4.
    elem.nelt = 2;
    cont.nsig = 48;
    FArray<double> vsig(96);
    for (int32_t i = 1; i <= 96; ++i) vsig(i) = i;
    FArray<std::string> ktype(2);
    ktype(1) = "EJQ4    ";
    ktype(2) = "EJH8    ";
    FArray<int32_t> kpgre(2), knte(12), kpnte(3), kimrc(2);
    kpgre(1) = 2;
    kpgre(2) = 1;
    PrinterCall c;
    c.vsig = vsig.view();
    c.ktype = &ktype;
    c.kpgre = &kpgre;
    c.knte = &knte;
    c.kpnte = &kpnte;
    c.kimrc = &kimrc;
    c.kprop = w.kprop.view();
    c.g = 2;
    impr16(c);
    const std::string text = listing();
    EXPECT_NE(text.find("STRESS VALUES IN THE JOINTS"), std::string::npos) << text;
    EXPECT_NE(text.find("        ELT NB     PT      SIGMA N          TAU"), std::string::npos) << text;
    EXPECT_NE(text.find("             1      1    0.100000E+01    0.200000E+01    0.300000E+01    0.400000E+01"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("                    2    0.500000E+01    0.600000E+01"), std::string::npos) << text;
    EXPECT_EQ(text.find("0.490000E+02"), std::string::npos) << text; // element 2 is not of the group
}

TEST_F(Joints, PassesTheJointsTakeNoPartInLeaveEverything) {
    ElementCall c = joint("EJQ4", kFlatQ4, 2, 101, 1, {1.0e5, 1.0e4});
    for (int32_t icod : {712, 3, 7, 8, 24}) {
        w.vke.fill(9.0);
        w.vfe.fill(9.0);
        w.vpts.fill(9.0);
        w.vlong.fill(9.0);
        c.icod = icod;
        elem16(c);
        EXPECT_EQ(w.vke(1), 9.0) << icod;
        EXPECT_EQ(w.vfe(1), 9.0) << icod;
        EXPECT_EQ(w.vpts(1), 9.0) << icod;
        EXPECT_EQ(w.vlong(1), 9.0) << icod;
    }
    // An inactive group: no internal forces for code 50; code 553 still
    // gives those of the stresses it holds.
    w.kprop(ncg - 1) = 0;
    w.vpts.fill(0.0);
    w.vpts(1) = w.vpts(7) = -10.0;
    w.vfe.fill(9.0);
    c.icod = 50;
    elem16(c);
    EXPECT_EQ(w.vfe(2), 9.0);
    c.icod = 553;
    elem16(c);
    EXPECT_NEAR(w.vfe(2) + w.vfe(4), 20.0, 1e-12);
}

// --------------------------------------------------------- group reader

class JointGroups : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    JointGroups() : GroupWork(2) {}
    void mesh(const char *type, int32_t ndim) {
        codl.ndim = ndim;
        kprop.fill(0);
        vprop.fill(-1.0);
        two_elements(1, type);
        esexe.mexe = 0;
        cont = Cont{};
        pint = Pint{};
    }
    void read() {
        GroupReaderCall c = reader_call(1);
        prel16(c);
    }
};

TEST_F(JointGroups, Law110ReadsItsIntegersThenTheWholeRecordAcrossLines) {
    mesh("EJQ4    ", 2);
    data("110 1 0\n1.e5 1.e5 0. 10. 30. 10.\nNEXT\n");
    read();
    EXPECT_EQ(kprop(1), 110);
    EXPECT_EQ(kprop(2), 1);
    EXPECT_EQ(vprop(5), 30.0);
    EXPECT_EQ(vprop(6), 10.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_EQ(cont.nsig, 24);
    EXPECT_EQ(pint.npg_max, 4);
    EXPECT_EQ(pint.lpint, 6 * 4 * 2 + 7 * 4);
}

TEST_F(JointGroups, ZeroFirstRealMakesTheGroupInactive) {
    mesh("EJQ4    ", 2);
    data("101 1 0 0. 5.\n");
    read();
    EXPECT_EQ(kprop(elem.ncg - 1), 0);
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(vprop(2), 0.0);
}

TEST_F(JointGroups, RefusedRecords) {
    struct Row {
        const char *name, *type, *record, *status;
        int32_t ndim;
    };
    for (const Row r : {Row{"law 5", "EJQ4    ", "5 1 0 1. 2.", "  504\n", 2},
                        Row{"plane stress", "EJQ4    ", "101 3 0 1. 2.", " 1001\n", 2},
                        Row{"kind 0", "EJQ4    ", "101 0 0 1. 2.", " 1001\n", 2},
                        Row{"unreadable", "EJH8    ", "101 0 0 1. abc", " 1000\n", 3}}) {
        mesh(r.type, r.ndim);
        data(std::string(r.record) + "\n");
        EXPECT_EQ(exit_status_of([&] { read(); }), 1) << r.name;
        EXPECT_EQ(status_file(), r.status) << r.name;
    }
}

TEST_F(JointGroups, PrintsTheLawAndTheElements) {
    mesh("EJQ4    ", 2);
    esexe.mexe = 1;
    data("110 1 0 1.e5 1.e5 0. 10. 30. 10.\n");
    read();
    const std::string text = listing();
    EXPECT_NE(text.find("TWO-DIMENSIONAL JOINT ELEMENTS"), std::string::npos) << text;
    EXPECT_NE(text.find("MODELE DE MOHR-COULOMB SANS ECROUISSAGE"), std::string::npos) << text;
    EXPECT_NE(text.find("               Cohesion (C)....................................= 0.10000E+02"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("       1            1      2      3      4"), std::string::npos) << text;
}

} // namespace
} // namespace voran
