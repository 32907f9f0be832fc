// Whole DUVU runs of laws with hardening on blocks in a homogeneous state
// under dead loads, against the laws' own answers: modified Cam-Clay (18)
// and Nova 1987 (38) on the isotropic axis, where the surface fixes the
// volume change from the stress (a closed form whatever the step), and along a drained triaxial
// path (an integration of the law written here); Von Mises with linear
// hardening (12) in uniaxial tension; Drucker-Prager with hardening (14)
// and Cam-Clay on several elements of every solid family, which must give
// the one-element answer at every point; Mohr-Coulomb with hardening (21,
// 22, 23) in plane strain, whose surface fixes the hardening from the stress.
#include "homogeneous_block.hpp"
#include "linear_hardening.hpp"
#include "results_reader.hpp"
#include "study.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace voran::whole {
namespace {

constexpr double kE = 6000.0, kNu = 0.3, kLambda = 0.2, kKappa = 0.04, kM = 1.0, kE0 = 1.0, kP0 = 100.0;

std::string cam_clay(double pc0, int inat) {
    return "18 " + (inat > 0 ? std::to_string(inat) + " " : std::string()) + "0. " + real(kE) + " " + real(kNu) +
           " " + real(kLambda) + " " + real(kKappa) + " " + real(kM) + " " + real(kE0) + " " + real(pc0);
}

// ---------------------------------------------- Cam-Clay, isotropic axis

// Increment by increment, the volumetric strain at the cube's loaded corner
// (three times each of its displacements): volume(i) at increment i.
template <class Volume> void expect_corner_volumes(const Study &study, const Block &b, int nincr, Volume volume) {
    const auto tables = hardening::nodal_tables(study.read("etude_calc.list"), 3);
    ASSERT_EQ(tables.size(), size_t(nincr));
    const int corner = int(b.corner(0)) / 3 + 1;
    for (int i = 1; i <= nincr; ++i) {
        const double vi = volume(i);
        for (int d = 0; d < 3; ++d)
            EXPECT_NEAR(-3.0 * tables[size_t(i - 1)].at(corner)[size_t(d)], vi, 1e-5 * vi) << "increment " << i;
    }
}

struct IsotropicCase {
    int imet, nincr;
    double pc0; // over p0
    int niter = 200;
};

class DuvuCamClayIsotropic : public ::testing::TestWithParam<IsotropicCase> {};

// From p0 = 100 (SIG, no forces; pc0 = p0 or 2 p0) to 3 p0 on the cube: the
// volumetric strain (p - p0)/K + (lambda - kappa)/(1 + e0) ln(p/pc0), the
// second term past pc0 only (the elasticity is that of E and nu): 0.127889
// from pc0 = p0, 0.0724372 from 2 p0 at the end, and at every increment
// the value of its p, whatever the step, under both methods.  From 2 p0 in
// ten increments the fifth ends at pc0 itself: its prediction is outside
// the surface by the round-off of F alone, which no return brought below
// TOL times itself, and under the tangent method every iteration's returns
// counted as left outside until the iteration limit (NITER 6: stop 200 at
// that increment; NITER 200: 13 iterations of an increment in balance at
// the first).
TEST_P(DuvuCamClayIsotropic, VolumeChangeIsTheClosedFormAtEveryStep) {
    const IsotropicCase c = GetParam();
    Block b("MTH8", 0, 1);
    b.material = cam_clay(c.pc0 * kP0, 0);
    b.s0 = -kP0;
    b.lateral = 2.0 * kP0;
    const Study study = run_voran(b.data(duvu(c.imet, c.nincr, c.niter)));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const double k = kE / (3.0 * (1.0 - 2.0 * kNu)), pc0 = c.pc0 * kP0;
    const auto volume = [&](double p) {
        return (p - kP0) / k + (kLambda - kKappa) / (1.0 + kE0) * std::log(std::max(p, pc0) / pc0);
    };
    const double p = 3.0 * kP0, ev = volume(p);
    EXPECT_NEAR(ev, c.pc0 == 1.0 ? 0.127889 : 0.0724372, 1e-6);
    const State st = state_of(study);
    ASSERT_EQ(st.u.size(), 24u);
    for (int d = 0; d < 3; ++d) EXPECT_NEAR(-3.0 * st.u[b.corner(d)], ev, 1e-5 * ev) << d;
    for (size_t i = 0; i < 48; ++i) EXPECT_NEAR(st.stresses[i], i % 6 < 3 ? -p : 0.0, 1e-6 * p) << i;
    expect_corner_volumes(study, b, c.nincr, [&](int i) { return volume(kP0 + 2.0 * kP0 * i / c.nincr); });
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Steps, DuvuCamClayIsotropic,
                         ::testing::Values(IsotropicCase{1, 1, 1}, IsotropicCase{1, 10, 1}, IsotropicCase{1, 100, 1},
                                           IsotropicCase{2, 1, 1}, IsotropicCase{2, 10, 1}, IsotropicCase{2, 100, 1},
                                           IsotropicCase{1, 1, 2}, IsotropicCase{1, 10, 2}, IsotropicCase{2, 1, 2},
                                           IsotropicCase{2, 10, 2}, IsotropicCase{2, 100, 2},
                                           IsotropicCase{2, 10, 2, 6}),
                         [](const auto &info) {
                             return "Imet" + std::to_string(info.param.imet) + "In" +
                                    std::to_string(info.param.nincr) + "From" +
                                    std::to_string(int(info.param.pc0)) + "P0" +
                                    (info.param.niter != 200 ? "Niter" + std::to_string(info.param.niter) : "");
                         });

// ------------------------------------------- Nova 1987, isotropic axis

struct Nova87Case {
    int imet, nincr;
    double ratio = 1.5; // the end pressure over p0
};

class DuvuNova1987Isotropic : public ::testing::TestWithParam<Nova87Case> {};

// Model 38 (E 1e4, nu 0.3, B0 0.5, L0 0.02, Bp 0.01, zeta 0.3, psi 0.2,
// pc0 = p0 = 100) on the cube from p0 to 1.5 p0 or 2.5 p0: on the axis F =
// 3 L0 (K - 3) ln(p/pc), K = (9 - B0^2)/(2 B0^3/3 + 3 - B0^2) = 3.088
// (above 3: the compression is plastic), and with no deviatoric plastic
// strain pc = pc0 exp(-eps_v^p/Bp): eps_v = (p - p0)/K + Bp ln(p/p0) at
// every increment (3.351550e-3 at 1.5 p0, 9.054302e-3 at 2.5 p0), under
// both methods.  Under the tangent method the first increment was off
// (+0.082 % in ten increments, +0.068 % in a hundred, +0.060 % in one):
// the iterated passes of its returns went past the surface and stopped
// inside it, and the criterion hardened its pc from the negative
// multiplier of the pass that found the point inside (which the
// dispatcher then cleared): pc fell below the plastic strain's.  To 2.5 p0
// the tangent method never ended (1000 iterations of each part, each
// circling at RATIO2 0.02 to 0.5, before the initial-stress method took
// the increment again): the hardening grows with the norm of the
// deviatoric plastic strain, whose slope has a kink on the axis, and the
// one-sided differences of the tangent put that kink into it as a normal
// stress for a shear and a bulk stiffness off the return's.  Its
// iterations now converge at the tangent's rate.
TEST_P(DuvuNova1987Isotropic, VolumeChangeIsTheClosedFormAtEveryIncrement) {
    const Nova87Case c = GetParam();
    Block b("MTH8", 0, 1);
    b.material = "38 0. 1.E4 0.3 0.5 0.02 0.01 1. 1. 0.3 0.2 100.";
    b.s0 = -kP0;
    b.lateral = (c.ratio - 1.0) * kP0;
    const Study study = run_voran(b.data(duvu(c.imet, c.nincr, 1000, 1, 1e-8)));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const double k = 1.0e4 / (3.0 * (1.0 - 2.0 * 0.3));
    const auto volume = [&](double p) { return (p - kP0) / k + 0.01 * std::log(p / kP0); };
    EXPECT_NEAR(volume(1.5 * kP0), 3.351550e-3 * 3.0, 1e-8);
    EXPECT_NEAR(volume(2.5 * kP0), 9.054302e-3 * 3.0, 1e-8);
    expect_corner_volumes(study, b, c.nincr, [&](int i) { return volume(kP0 + (c.ratio - 1.0) * kP0 * i / c.nincr); });
    if (c.imet == 2) {
        const std::string list = study.read("etude_calc.list");
        EXPECT_EQ(list.find("taken again"), std::string::npos);
        EXPECT_LE(most_iterations(list), 8);
    }
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Steps, DuvuNova1987Isotropic,
                         ::testing::Values(Nova87Case{1, 1}, Nova87Case{1, 10}, Nova87Case{1, 100}, Nova87Case{2, 1},
                                           Nova87Case{2, 10}, Nova87Case{2, 100}, Nova87Case{1, 1, 2.5},
                                           Nova87Case{2, 1, 2.5}, Nova87Case{2, 10, 2.5}),
                         [](const auto &info) {
                             return "Imet" + std::to_string(info.param.imet) + "In" +
                                    std::to_string(info.param.nincr) +
                                    (info.param.ratio != 1.5 ? "To" + std::to_string(int(info.param.ratio * 10)) + "Tenths"
                                                             : std::string());
                         });

// The same record on the ring to 2.5 p0 under the tangent method (an
// isotropic state: u_r = 2 eps_v/3 at r = 2, u_z = eps_v/3 at z = 1, the
// closed form above): its iterations end at the tangent's rate.
struct Nova87RingCase {
    const char *type;
    int nincr;
};

class DuvuNova1987Ring : public ::testing::TestWithParam<Nova87RingCase> {};

TEST_P(DuvuNova1987Ring, TangentMethodEndsOnTheClosedForm) {
    const Nova87RingCase c = GetParam();
    Block b(c.type, 2, 1);
    b.material = "38 2 0. 1.E4 0.3 0.5 0.02 0.01 1. 1. 0.3 0.2 100.";
    b.s0 = -kP0;
    b.lateral = 1.5 * kP0;
    const Study study = run_voran(b.data(duvu(2, c.nincr, 1000, 1, 1e-8)));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const std::string list = study.read("etude_calc.list");
    EXPECT_EQ(list.find("taken again"), std::string::npos);
    EXPECT_LE(most_iterations(list), 20);
    const auto tables = hardening::nodal_tables(list, 2);
    ASSERT_EQ(tables.size(), size_t(c.nincr));
    const int corner = int(b.corner(0)) / 2 + 1;
    const double k = 1.0e4 / (3.0 * (1.0 - 2.0 * 0.3));
    for (int i = 1; i <= c.nincr; ++i) {
        const double p = kP0 + 1.5 * kP0 * i / c.nincr, ev = (p - kP0) / k + 0.01 * std::log(p / kP0);
        const std::vector<double> &u = tables[size_t(i - 1)].at(corner);
        EXPECT_NEAR(u[0], -2.0 * ev / 3.0, 1e-5 * ev) << "increment " << i;
        EXPECT_NEAR(u[1], -ev / 3.0, 1e-5 * ev) << "increment " << i;
    }
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DuvuNova1987Ring,
                         ::testing::Values(Nova87RingCase{"MBQ4", 1}),
                         [](const auto &info) {
                             return std::string(info.param.type) + "In" + std::to_string(info.param.nincr);
                         });

// ---------------------------------------------- Cam-Clay, triaxial path

// The law along the drained triaxial path from p0 = pc0 = 100: sigma3 held,
// q = sigma1 - sigma3 raised to q_end.  On the surface pc = p + q^2/(M^2 p)
// fixes the plastic volume change, d eps_v^p = -(lambda - kappa)/(1 + e0)
// d pc/pc, and the flow DG = 3 s - M^2 (2 p - pc)/3 delta its direction;
// the elastic part follows E and nu.  Returns (eps_axial, eps_v), axial
// along the compression (negative).
std::pair<double, double> triaxial_law(double q_end) {
    const int n = 100000;
    double axial = 0.0, lateral = 0.0;
    const auto surface = [](double q) {
        const double p = kP0 + q / 3.0;
        return std::pair{p, p + q * q / (kM * kM * p)};
    };
    for (int i = 0; i < n; ++i) {
        const double qa = q_end * i / n, qb = q_end * (i + 1) / n, qm = (qa + qb) / 2.0;
        const auto [p, pc] = surface(qm);
        const double dev = -(kLambda - kKappa) / (1.0 + kE0) * std::log(surface(qb).second / surface(qa).second);
        const double lam = -dev / (kM * kM * (2.0 * p - pc));
        // s_axial = -2q/3 (compression), s_lateral = q/3.
        axial += lam * (3.0 * (-2.0 * qm / 3.0) - kM * kM * (2.0 * p - pc) / 3.0);
        lateral += lam * (3.0 * (qm / 3.0) - kM * kM * (2.0 * p - pc) / 3.0);
    }
    axial += -q_end / kE;
    lateral += kNu * q_end / kE;
    return {axial, axial + 2.0 * lateral};
}

struct TriaxialCase {
    int imet, nincr;
    double tolerance; // on the axial strain, relative: the step's first-order error
};

class DuvuCamClayTriaxial : public ::testing::TestWithParam<TriaxialCase> {};

// To q = 120 (1.2 p0, below the critical state M p) on the cube: the
// volumetric strain is the law's at every step (the surface through the
// stress reached), the axial strain the law's within the first-order error
// of the steps.
TEST_P(DuvuCamClayTriaxial, StrainsFollowTheLaw) {
    const TriaxialCase c = GetParam();
    Block b("MTH8", 0, 1);
    b.material = cam_clay(kP0, 0);
    b.s0 = -kP0;
    b.axial = 120.0;
    const Study study = run_voran(b.data(duvu(c.imet, c.nincr, 1000, 2)));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto [axial, ev] = triaxial_law(120.0);
    EXPECT_NEAR(axial, -0.180744, 1e-5);
    EXPECT_NEAR(ev, -0.078984, 1e-5);
    const State st = state_of(study);
    ASSERT_EQ(st.u.size(), 24u);
    const double ux = st.u[b.corner(0)], uy = st.u[b.corner(1)], uz = st.u[b.corner(2)];
    EXPECT_NEAR(uz, axial, c.tolerance * std::fabs(axial));
    EXPECT_NEAR(ux + uy + uz, ev, 1e-5 * std::fabs(ev));
    for (size_t i = 0; i < 48; ++i) {
        const size_t k = i % 6;
        EXPECT_NEAR(st.stresses[i], k < 2 ? -kP0 : k == 2 ? -kP0 - 120.0 : 0.0, 1e-6 * kP0) << i;
    }
    keep_on_failure(study);
}

INSTANTIATE_TEST_SUITE_P(Steps, DuvuCamClayTriaxial,
                         ::testing::Values(TriaxialCase{1, 10, 0.02}, TriaxialCase{1, 100, 0.005},
                                           TriaxialCase{2, 10, 0.06}, TriaxialCase{2, 100, 0.005}),
                         [](const auto &info) {
                             return "Imet" + std::to_string(info.param.imet) + "In" +
                                    std::to_string(info.param.nincr);
                         });

// The eight-node quadrilateral integrates at four points: the initial
// stresses given at its eight nodes once left nodal values past its points,
// which every iteration's stress pass doubled, until after some thousand
// iterations they were no longer finite and the run stopped (200) with
// every point converged.  In plane strain along the path to q = 120 in a
// hundred increments it must give the four-node square's state.
TEST(DuvuCamClayPlaneStrain, EightNodeQuadrilateralGivesTheFourNodeStateOverManyIterations) {
    std::vector<double> corner[2];
    for (int k = 0; k < 2; ++k) {
        Block b(k == 0 ? "MBQ4" : "MBQ8", 1, 1);
        b.material = cam_clay(kP0, 1);
        b.s0 = -kP0;
        b.axial = 120.0;
        const Study study = run_voran(b.data(duvu(1, 100, 1000, 2)));
        ASSERT_EQ(study.exit_status, 0) << b.m.elements[0].type << study.screen;
        const State st = state_of(study);
        corner[k] = {st.u[b.corner(0)], st.u[b.corner(1)]};
        for (double v : st.stresses) ASSERT_TRUE(std::isfinite(v));
        keep_on_failure(study);
    }
    for (int d = 0; d < 2; ++d) EXPECT_NEAR(corner[1][size_t(d)], corner[0][size_t(d)], 1e-6) << d;
    EXPECT_LT(corner[0][1], -0.01); // well into the plastic range
}

// ------------------------------ Cam-Clay with two parameter records (49)

// Model 49's group: E, nu, then lambda and the two records' kappa and M
// (kappa_B, kappa_A, M_B, M_A); its records have no void ratio (0): lambda
// and kappa are the slopes of the volumetric strain against ln p, those of
// the model-18 data above over 1 + e0.
std::string two_records(const std::string &records, int inat) {
    return "49 " + (inat > 0 ? std::to_string(inat) + " " : std::string()) + "0. " + real(kE) + " " + real(kNu) + " " +
           real(kLambda / (1.0 + kE0)) + " " + records;
}

struct TwoRecordsShape {
    const char *type;
    int inat;
};
const TwoRecordsShape kTwoRecordsShapes[] = {{"MTH8", 0}, {"MBQ4", 1}, {"MBQ4", 2}};

// The corner displacements of a block run (ndim a node).
std::vector<double> corner_displacements(const Study &study, const Block &b) {
    const State st = state_of(study);
    std::vector<double> u;
    for (int d = 0; d < b.m.ndim; ++d)
        if (b.corner(d) < st.u.size()) u.push_back(st.u[b.corner(d)]);
    return u;
}

// From p0 = 100 to 3 p0 all round on the cube and the ring (whose state is
// isotropic too), under both methods, in one increment and in ten: the
// volumetric strain (p - p0)/K + (lambda - kappa)/(1 + e0) ln(p/p0) =
// 0.127889 of the record that is active beyond pc, the one of the larger
// M: equal records, and B (kappa 0.02, M 1.2) with A (kappa 0.05, M 1).
// (Its plastic strain was a dilation: pc fell at every iteration, NITER
// 1000 under IMET 1, NaN under IMET 2.)
TEST(DuvuCamClayTwoRecords, IsotropicPathIsTheClosedForm) {
    const double k = kE / (3.0 * (1.0 - 2.0 * kNu)), p = 3.0 * kP0;
    const double ev = (p - kP0) / k + (kLambda - kKappa) / (1.0 + kE0) * std::log(p / kP0);
    for (const char *records : {"0.02 0.02 1. 1.", "0.02 0.05 1.2 1."})
        for (int inat : {0, 2})
            for (int imet : {1, 2})
                for (int nincr : {1, 10}) {
                    SCOPED_TRACE(std::string(records) + " kind " + std::to_string(inat) + " IMET " +
                                 std::to_string(imet) + " in " + std::to_string(nincr));
                    Block b(inat == 0 ? "MTH8" : "MBQ4", inat, 1);
                    b.material = two_records(records, inat);
                    b.s0 = -kP0;
                    b.lateral = 2.0 * kP0;
                    const Study study = run_voran(b.data(duvu(imet, nincr, 1000)));
                    ASSERT_EQ(study.exit_status, 0) << study.screen;
                    // Each strain -ev/3: the corner at (1, 1, 1), or (2, 1) on the ring.
                    const std::vector<double> u = corner_displacements(study, b);
                    ASSERT_EQ(u.size(), size_t(b.m.ndim));
                    for (size_t d = 0; d < u.size(); ++d) {
                        const double at = inat == 2 && d == 0 ? 2.0 : 1.0;
                        EXPECT_NEAR(u[d], -at * ev / 3.0, 1e-5 * ev) << d;
                    }
                    const State st = state_of(study);
                    for (size_t i = 0; i < st.stresses.size(); ++i) {
                        const size_t c = i % (b.m.ndim == 3 ? 6 : 4);
                        EXPECT_NEAR(st.stresses[i], (b.m.ndim == 3 ? c < 3 : c != 2) ? -p : 0.0, 1e-6 * p) << i;
                    }
                    keep_on_failure(study);
                }
}

// Along the drained triaxial path to q = 120 from p0 = pc = 100, with two
// equal records, model 49 is modified Cam-Clay: on the cube, the plane-
// strain square and the ring, its displacements are model 18's (lambda
// 0.2, kappa 0.04, M 1, e0 1, pc0 = p0) under DUVU's tangent method, whose
// steps both return from the start (one increment and ten); under the
// initial-stress method of DUVU and of TCNL, whose iterations are steps of
// the law from the last, they differ by model 18's single return pass
// (within 2 % in one increment, 0.05 % in ten) and on the cube follow the
// law: the volumetric strain exact, the axial within the first-order error
// of ten steps.  (Equal records stopped DUVU at once, message 511; TCNL
// set the laws' state before the initial stresses, and CRIT18 refused the
// zero stress.)
TEST(DuvuCamClayTwoRecords, TriaxialPathIsModel18sWithEqualRecords) {
    const auto [axial, ev] = triaxial_law(120.0);
    for (const TwoRecordsShape &shape : kTwoRecordsShapes)
        for (int imet : {1, 2, 0})
            for (int nincr : {1, 10}) {
                if (imet == 0 && nincr == 1) continue;
                SCOPED_TRACE(std::string(shape.type) + " kind " + std::to_string(shape.inat) +
                             (imet == 0 ? std::string(" TCNL") : " IMET " + std::to_string(imet)) + " in " +
                             std::to_string(nincr));
                Block b(shape.type, shape.inat, 1);
                b.s0 = -kP0;
                b.axial = 120.0;
                const std::string module =
                    imet == 0 ? tcnl(nincr, 1000, 2) + "STK\nb.stk\n" : duvu(imet, nincr, 1000, 2);
                b.material = two_records("0.02 0.02 1. 1.", shape.inat);
                const Study two = run_voran(b.data(module));
                b.material = cam_clay(kP0, shape.inat);
                const Study one = run_voran(b.data(module));
                ASSERT_EQ(two.exit_status, 0) << two.screen;
                ASSERT_EQ(one.exit_status, 0) << one.screen;
                const std::vector<double> u2 = corner_displacements(two, b), u1 = corner_displacements(one, b);
                ASSERT_EQ(u2.size(), size_t(b.m.ndim));
                ASSERT_EQ(u1.size(), u2.size());
                const double within = imet == 2 ? 1e-8 : nincr == 1 ? 0.02 : 5e-4;
                for (size_t d = 0; d < u1.size(); ++d)
                    EXPECT_NEAR(u2[d], u1[d], within * std::fabs(u1.back())) << d;
                if (shape.inat == 0 && imet != 2 && nincr == 10) {
                    EXPECT_NEAR(u2[2], axial, 0.02 * std::fabs(axial));
                    EXPECT_NEAR(u2[0] + u2[1] + u2[2], ev, 1e-5 * std::fabs(ev));
                }
                keep_on_failure(two);
                keep_on_failure(one);
            }
}

// Cam-Clay of one record without void ratio (the slopes lambda and kappa
// of the volumetric strain against ln p) and linear elasticity (E, nu),
// from an isotropic state p0 = pc on its surface along a path of principal
// stresses: sigma_x held, sigma_y loaded by -q_end and, in plane strain,
// sigma_z such that eps_z = 0 (else held).  On the surface the consistency
// of f = q^2 + M^2 p (p - pc), pc = pc0 exp(-eps_v^p/(lambda - kappa)),
// gives the multiplier of the flow DG = 3 s - M^2 (2 p - pc)/3 delta;
// midpoint steps.  Returns the principal strains, tension positive.
struct CamClayPath {
    double e, nu, lambda, kappa, m, p0, q_end;
    bool plane_strain;
};
std::array<double, 3> cam_clay_path_strains(const CamClayPath &c) {
    const int n = 20000;
    const double dq = c.q_end / n, m2 = c.m * c.m, lk = c.lambda - c.kappa;
    struct Rate {
        std::array<double, 3> deps;
        double dev_p;
    };
    // The strain of the stress change ds at (s, pc): elastic plus plastic.
    const auto rate = [&](const std::array<double, 3> &s, double pc, const std::array<double, 3> &ds) {
        const double p = -(s[0] + s[1] + s[2]) / 3.0, tr = ds[0] + ds[1] + ds[2];
        std::array<double, 3> g{};
        double gds = 0.0, trg = 0.0;
        for (int i = 0; i < 3; ++i) {
            g[size_t(i)] = 3.0 * (s[size_t(i)] + p) - m2 * (2.0 * p - pc) / 3.0;
            gds += g[size_t(i)] * ds[size_t(i)];
            trg += g[size_t(i)];
        }
        const double lam = std::max(0.0, -gds / (m2 * p * pc * trg / lk));
        Rate r{};
        for (int i = 0; i < 3; ++i)
            r.deps[size_t(i)] = ((1.0 + c.nu) * ds[size_t(i)] - c.nu * tr) / c.e + lam * g[size_t(i)];
        r.dev_p = lam * trg;
        return r;
    };
    // The stress change of a step dq: in plane strain dsigma_z of eps_z = 0
    // (the strain is linear in it while the point loads).
    const auto change = [&](const std::array<double, 3> &s, double pc) {
        std::array<double, 3> ds{0.0, -dq, 0.0};
        if (c.plane_strain) {
            const double a = rate(s, pc, ds).deps[2], b = rate(s, pc, {0.0, -dq, -dq}).deps[2];
            ds[2] = -a * -dq / (b - a);
        }
        return ds;
    };
    std::array<double, 3> s{-c.p0, -c.p0, -c.p0}, eps{};
    double pc = c.p0;
    for (int k = 0; k < n; ++k) {
        const std::array<double, 3> ds0 = change(s, pc);
        const Rate r0 = rate(s, pc, ds0);
        std::array<double, 3> mid{};
        for (int i = 0; i < 3; ++i) mid[size_t(i)] = s[size_t(i)] + ds0[size_t(i)] / 2.0;
        const double pc_mid = pc * std::exp(-r0.dev_p / (2.0 * lk));
        const std::array<double, 3> ds = change(mid, pc_mid);
        const Rate r = rate(mid, pc_mid, ds);
        for (int i = 0; i < 3; ++i) {
            s[size_t(i)] += ds[size_t(i)];
            eps[size_t(i)] += r.deps[size_t(i)];
        }
        pc *= std::exp(-r.dev_p / lk);
    }
    return eps;
}

// Two different records, B (kappa 0.015, M 1.1) and A (kappa 0.025, M 0.9),
// from p0 = 80 all round, sigma_y loaded by 70 more: along the path the
// stress is on A's ellipse, the inner one below pc (the smaller M), and the
// strains are A's law (cube and ring: the triaxial -0.080847 axial, 0.018854
// lateral; plane strain: -0.059199, 0.017524).  The tangent method returns
// each increment from its start in parts; each part returns with the record
// active at its own prediction.  In ten increments the strains are off the
// law by the method's first-order error alone (the initial-stress method's
// is 2.5 %), and the extrapolation 2 u(20) - u(10) is the law within 1 %.
// (Every part took the record of the whole increment's prediction, far
// outside and past pc, where B's larger M has the larger value: the axial
// strain 10.8 % (cube, ring) and 14 % (plane strain) too small in ten
// increments, the extrapolation 6 to 7 % off.)
TEST(DuvuCamClayTwoRecords, TangentMethodReturnsEachPartWithItsActiveRecord) {
    for (const TwoRecordsShape &shape : kTwoRecordsShapes) {
        SCOPED_TRACE(std::string(shape.type) + " kind " + std::to_string(shape.inat));
        const std::array<double, 3> law =
            cam_clay_path_strains({8000.0, 0.25, 0.08, 0.025, 0.9, 80.0, 70.0, shape.inat == 1});
        EXPECT_NEAR(law[1], shape.inat == 1 ? -0.059199 : -0.080847, 1e-6);
        // The corner's displacements: the ring's radial one at r = 2.
        std::vector<double> expected;
        if (shape.inat == 0) expected = {law[0], law[0], law[1]};
        else expected = {(shape.inat == 2 ? 2.0 : 1.0) * law[0], law[1]};
        Block b(shape.type, shape.inat, 1);
        b.material = "49 " + (shape.inat > 0 ? std::to_string(shape.inat) + " " : std::string()) +
                     "0. 8000. 0.25 0.08 0.015 0.025 1.1 0.9";
        b.s0 = -80.0;
        b.axial = 70.0;
        std::vector<double> u[2];
        for (int k = 0; k < 2; ++k) {
            const Study study = run_voran(b.data(duvu(2, k == 0 ? 10 : 20, 1000, 2)));
            ASSERT_EQ(study.exit_status, 0) << study.screen;
            u[k] = corner_displacements(study, b);
            ASSERT_EQ(u[k].size(), expected.size());
            keep_on_failure(study);
        }
        const double axial = std::fabs(expected.back());
        for (size_t d = 0; d < expected.size(); ++d) {
            EXPECT_NEAR(u[0][d], expected[d], 0.07 * axial) << d;
            EXPECT_NEAR(2.0 * u[1][d] - u[0][d], expected[d], 0.01 * axial) << d;
        }
    }
}

// An increment whose returns cannot reach their surface in the passes
// allowed (NITER, here 2, bounds them as it bounds the iterations) has not
// converged, whatever its force ratio: the listing says so and the run
// ends with the non-convergence status.
TEST(DuvuCamClayIsotropic, ReturnsLeftOutsideTheirSurfaceAreANonConvergence) {
    Block b("MTH8", 0, 1);
    b.material = cam_clay(kP0, 0);
    b.s0 = -kP0;
    b.lateral = 2.0 * kP0;
    const Study study = run_voran(b.data(duvu(2, 1, 2)));
    EXPECT_EQ(study.exit_status, 2) << study.screen;
    EXPECT_EQ(study.read("etude_calc.mesg"), "  200\n");
    const std::string listing = study.read("etude_calc.list");
    EXPECT_NE(listing.find("Step not converged: points left outside their yield surface"), std::string::npos)
        << listing;
    keep_on_failure(study);
}

// ------------------------------------ Von Mises with linear hardening (12)

// The cube pulled along z to twice its first yield (E 200000, nu 0.3, SY
// 20, H 20000 the slope of stress against plastic strain) under the
// tangent method, in one increment and in ten: the run converges, the
// stresses are the load, and the stretch follows the bilinear curve
// SEND/E + (SEND - SY)/H = 1.2e-3 with the lateral strain of the
// volume-keeping flow.
TEST(DuvuVonMisesHardening, TangentMethodFollowsTheBilinearCurve) {
    const double e = 2.0e5, nu = 0.3, sy = 20.0, h = 2.0e4, send = 2.0 * sy;
    for (int nincr : {1, 10}) {
        SCOPED_TRACE(nincr);
        Block b("MTH8", 0, 1);
        b.material = "12 0. " + real(e) + " " + real(nu) + " " + real(sy / std::sqrt(3.0)) + " " + real(h);
        b.axial = -send;
        const Study study = run_voran(b.data(duvu(2, nincr, 100, 2)));
        ASSERT_EQ(study.exit_status, 0) << study.screen;
        const State st = state_of(study);
        ASSERT_EQ(st.u.size(), 24u);
        const double plastic = (send - sy) / h;
        EXPECT_NEAR(st.u[b.corner(2)], send / e + plastic, 0.01 * (send / e + plastic));
        EXPECT_NEAR(st.u[b.corner(0)], -(nu * send / e + plastic / 2.0), 0.01 * (nu * send / e + plastic / 2.0));
        for (size_t i = 0; i < 48; ++i) EXPECT_NEAR(st.stresses[i], i % 6 == 2 ? send : 0.0, 1e-6 * send) << i;
        keep_on_failure(study);
    }
}

// ---------------------------------------------------- every solid family

struct FamilyCase {
    const char *type;
    int inat, cells;
    int model; // 14 Drucker-Prager with hardening, 18 Cam-Clay
};

std::string family_material(int model, int inat) {
    const std::string kind = inat > 0 ? std::to_string(inat) + " " : std::string();
    if (model == 18) return cam_clay(kP0, inat);
    // c 10, phi 30, psi 20, XI -3 (H = S/4).
    return "14 " + kind + "0. 1.E4 0.3 10. 30. 20. -3.";
}

// The block of one case on `type` with `cells` cells a side, or on one cell
// of the case's reference shape (MTH8, MBQ4).
Study run_family(const FamilyCase &c, bool reference) {
    Block b(reference ? (c.inat == 0 ? "MTH8" : "MBQ4") : c.type, c.inat, reference ? 1 : c.cells);
    b.material = family_material(c.model, c.inat);
    b.s0 = -kP0;
    b.lateral = c.model == 18 ? 0.5 * kP0 : 0.0;
    b.axial = c.model == 18 ? 60.0 : 200.0;
    return run_voran(b.data(duvu(2, 4, 100, 2)));
}

// The displacements of the node at the loaded corner of the block.
std::vector<double> corner_of(const Study &study, const FamilyCase &c, bool reference) {
    const Block b(reference ? (c.inat == 0 ? "MTH8" : "MBQ4") : c.type, c.inat, reference ? 1 : c.cells);
    const State st = state_of(study);
    std::vector<double> u;
    for (int d = 0; d < b.m.ndim; ++d)
        if (b.corner(d) < st.u.size()) u.push_back(st.u[b.corner(d)]);
    return u;
}

class DuvuHomogeneousFamilies : public ::testing::TestWithParam<FamilyCase> {};

std::string family_name(const ::testing::TestParamInfo<FamilyCase> &info) {
    static const char *const kinds[] = {"Solid", "PlaneStrain", "Axisymmetric"};
    return std::string(info.param.type) + kinds[info.param.inat] + "Model" + std::to_string(info.param.model);
}

// Under the tangent method in four increments, from the isotropic start
// of -100, along a compression path past first yield: every point of the
// mesh of the family holds the applied stresses, and the loaded corner
// moves as the one element of the reference shape's.
TEST_P(DuvuHomogeneousFamilies, GiveTheOneElementAnswer) {
    const FamilyCase c = GetParam();
    const Study one = run_family(c, true), many = run_family(c, false);
    ASSERT_EQ(one.exit_status, 0) << one.screen;
    ASSERT_EQ(many.exit_status, 0) << many.screen;
    const std::vector<double> a = corner_of(one, c, true), b = corner_of(many, c, false);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    double big = 0.0;
    for (double v : a) big = std::max(big, std::fabs(v));
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(b[i], a[i], 1e-6 * big) << i;
    // The stresses at every point of the results file: the lateral stress
    // on the sides, the axial one along the last axis, no shear; plane
    // strain leaves zz to the law, axisymmetry has the lateral one there.
    const Rsv4File results = read_rsv4(many.read("etude_calc.rsv4"));
    const Rsv4Block *block = stress_block(results, c.inat == 0 ? 3 : 2);
    ASSERT_NE(block, nullptr);
    const int ncomp = c.inat == 0 ? 6 : 4;
    const double lateral = -kP0 - (c.model == 18 ? 0.5 * kP0 : 0.0);
    const double axial = lateral - (c.model == 18 ? 60.0 : 200.0);
    const double want3[6] = {lateral, lateral, axial, 0.0, 0.0, 0.0}, want2[4] = {lateral, axial, 0.0, lateral};
    int points = 0;
    each_value(*block, ncomp, [&](int k, double v, int e, int p) {
        if (k == 0) ++points;
        if (c.inat == 1 && k == 3) return;
        EXPECT_NEAR(v, c.inat == 0 ? want3[k] : want2[k], 1e-6 * std::fabs(axial))
            << "element " << e << " point " << p << " component " << k + 1;
    });
    EXPECT_GT(points, 0);
    keep_on_failure(one);
    keep_on_failure(many);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DuvuHomogeneousFamilies,
    ::testing::Values(FamilyCase{"MTH8", 0, 2, 14}, FamilyCase{"MTH20", 0, 1, 14}, FamilyCase{"MTT4", 0, 1, 14},
                      FamilyCase{"MTT10", 0, 1, 14}, FamilyCase{"MTP6", 0, 1, 14}, FamilyCase{"MTP15", 0, 1, 14},
                      FamilyCase{"MBQ4", 1, 2, 14}, FamilyCase{"MBQ8", 1, 1, 14}, FamilyCase{"MBT3", 1, 2, 14},
                      FamilyCase{"MBT6", 1, 1, 14}, FamilyCase{"MBQ4", 2, 2, 14}, FamilyCase{"MBQ8", 2, 1, 14},
                      FamilyCase{"MBT3", 2, 2, 14}, FamilyCase{"MBT6", 2, 1, 14}, FamilyCase{"MTH20", 0, 1, 18},
                      FamilyCase{"MTT10", 0, 1, 18}, FamilyCase{"MBT6", 1, 1, 18}, FamilyCase{"MBQ8", 2, 1, 18}),
    family_name);

// ------------------------- Mohr-Coulomb with hardening, plane strain

// c(kappa) of models 21 (A kappa/2 + B), 22 (sqrt(A kappa + B)/2) and 23
// ((sqrt(A^2 + B^2 - (kappa - A)^2) + B)/2), each from 10 at kappa = 0,
// friction 30 degrees, dilatancy psi.
struct CohesionLaw {
    const char *name;
    int model;
    double psi, a, b;
};

// The kappa at which the law's cohesion is c.
double kappa_of(const CohesionLaw &law, double c) {
    if (law.model == 21 || law.model == 91) return 2.0 * (c - law.b) / law.a;
    if (law.model == 22) return (4.0 * c * c - law.b) / law.a;
    return law.a - std::sqrt(law.a * law.a + law.b * law.b - (2.0 * c - law.b) * (2.0 * c - law.b));
}

// The group of a law: models 21 to 23 of E 1e4, nu 0.3; model 91, the power
// law E = Eo (1 + A I), I = |tr sigma|, with Eo 1e4 and nu 0.3, then
// (VPROP(10) unread) model 21's reals from VPROP(11): with A = 0 it is
// model 21 (its group's E is its initial-stress method's matrix).
std::string cohesion_record(const CohesionLaw &law, double power_a) {
    const std::string criterion = "30. " + real(law.psi) + " " + real(law.a) + " " + real(law.b);
    if (law.model == 91)
        return "91 1 0. " + real(power_a == 0.0 ? 1e4 : 3e4) + " 0.3 1.E4 " + real(power_a) + " 1. 0.3 0. 0. 0. 0. " +
               criterion;
    return std::to_string(law.model) + " 1 0. 1.E4 0.3 0. " + criterion;
}

struct CohesionCase {
    CohesionLaw law;
    int imet, nincr;
};

class DuvuMohrCoulombHardeningPlaneStrain : public ::testing::TestWithParam<CohesionCase> {};

// The plane-strain square from the all-round -100, pressed by 50 all round
// and 400 more along y: sx = -100 - 50 t, sy = -100 - 450 t, sz the law's.
// On the surface sx - sy + (sx + sy) sin(phi) = 2 c cos(phi) fixes c, hence
// kappa, which moves with the multiplier; the flow (1 + sin psi) along x,
// -(1 - sin psi) along y, none along z (sz stays elastic).  Yield past
// t = 0.78, c 28.87 at the end: the same strains at any step, under both
// methods.
TEST_P(DuvuMohrCoulombHardeningPlaneStrain, StrainsAreTheClosedFormAtEveryIncrement) {
    const CohesionCase k = GetParam();
    const double e = 1.0e4, nu = 0.3, phi = 30.0 * std::acos(-1.0) / 180.0, psi = k.law.psi * std::acos(-1.0) / 180.0;
    Block b("MBQ4", 1, 1);
    b.material = cohesion_record(k.law, 0.0);
    b.s0 = -100.0;
    b.lateral = 50.0;
    b.axial = 400.0;
    const Study study = run_voran(b.data(duvu(k.imet, k.nincr, 1000, 2, 1e-8)));
    ASSERT_EQ(study.exit_status, 0) << study.screen;
    const auto tables = hardening::nodal_tables(study.read("etude_calc.list"), 2);
    ASSERT_EQ(tables.size(), size_t(k.nincr));
    const int corner = int(b.corner(0)) / 2 + 1;
    for (int i = 1; i <= k.nincr; ++i) {
        const double t = double(i) / k.nincr, dx = -50.0 * t, dy = -450.0 * t;
        const double sx = -100.0 + dx, sy = -100.0 + dy;
        const double c = std::max(10.0, (sx - sy + (sx + sy) * std::sin(phi)) / (2.0 * std::cos(phi)));
        const double kappa = kappa_of(k.law, c);
        const double ex = ((1 - nu * nu) * dx - nu * (1 + nu) * dy) / e + (1 + std::sin(psi)) * kappa;
        const double ey = ((1 - nu * nu) * dy - nu * (1 + nu) * dx) / e - (1 - std::sin(psi)) * kappa;
        const std::vector<double> &u = tables[size_t(i - 1)].at(corner);
        EXPECT_NEAR(u[0], ex, 1e-5 * std::fabs(ey)) << "increment " << i;
        EXPECT_NEAR(u[1], ey, 1e-5 * std::fabs(ey)) << "increment " << i;
    }
    const State st = state_of(study);
    ASSERT_EQ(st.stresses.size(), 16u);
    const double want[4] = {-150.0, -550.0, 0.0, -100.0 - nu * 500.0};
    for (size_t j = 0; j < 16; ++j) EXPECT_NEAR(st.stresses[j], want[j % 4], 1e-6 * 550.0) << j;
    keep_on_failure(study);
}

std::vector<CohesionCase> cohesion_cases() {
    const CohesionLaw laws[] = {
        {"Affine21", 21, 30.0, 2.0e4, 10.0},     {"Affine21Dilatancy20", 21, 20.0, 2.0e4, 10.0},
        {"Parabolic22", 22, 30.0, 4.0e5, 400.0}, {"Parabolic22Dilatancy20", 22, 20.0, 4.0e5, 400.0},
        {"Elliptic23", 23, 30.0, 1.0e5, 10.0},   {"Elliptic23Dilatancy20", 23, 20.0, 1.0e5, 10.0},
        // The power law with the affine hardening, of constant moduli: its
        // return, one strain-driven multiplier a sub-step, stayed off the
        // surface (IMET 1 converged slowly to another state; IMET 2 stopped
        // in the criterion dispatch, IMOD = 91 incorrect value).
        {"PowerLawAffine91", 91, 30.0, 2.0e4, 10.0},       {"PowerLawAffine91Dilatancy10", 91, 10.0, 2.0e4, 10.0}};
    std::vector<CohesionCase> out;
    for (const CohesionLaw &law : laws)
        for (int imet : {1, 2})
            for (int n : {1, 10}) out.push_back({law, imet, n});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Laws, DuvuMohrCoulombHardeningPlaneStrain, ::testing::ValuesIn(cohesion_cases()),
                         [](const auto &info) {
                             return std::string(info.param.law.name) + "Imet" + std::to_string(info.param.imet) +
                                    "In" + std::to_string(info.param.nincr);
                         });

// The power law with Mohr-Coulomb hardening (91) in plane strain, under
// DUVU's two methods and TCNL: with A = 1e-3 the elasticity stiffens with I
// = |sx + sy + sz| (sz = -100 + nu (dx + dy), nu constant, the plane strain
// of any E), E = Eo (1 + A I) linear in the load's fraction t, so that the
// elastic strains are the plane-strain ones of the increments times
// J = int_0^1 dt / E = ln(E1 / E0) / (E1 - E0), within the first-order
// error of the sub-steps; the plastic ones are the surface's, as for model
// 21 (kappa from the cohesion of the stress).  The group's E, 3e4, above
// the law's moduli, is the initial-stress method's matrix.  With A = 0, on the cube and
// the ring as well, TCNL gives model 21's displacements.  (The plane-strain
// runs of the record stopped at NITER under IMET 1 and TCNL alike.)
TEST(PowerLawMohrCoulombHardening, TheSurfaceAndTheElasticityOfTheStress) {
    const double nu = 0.3, phi = 30.0 * std::acos(-1.0) / 180.0;
    for (double psi_deg : {30.0, 10.0}) {
        const double psi = psi_deg * std::acos(-1.0) / 180.0;
        const CohesionLaw law{"PowerLaw91", 91, psi_deg, 2.0e4, 10.0};
        const double dx = -50.0, dy = -450.0, sx = -100.0 + dx, sy = -100.0 + dy, sz = -100.0 + nu * (dx + dy);
        const double e0 = 1.0e4 * (1.0 + 1e-3 * 300.0), e1 = 1.0e4 * (1.0 - 1e-3 * (sx + sy + sz));
        const double j = std::log(e1 / e0) / (e1 - e0);
        const double c = (sx - sy + (sx + sy) * std::sin(phi)) / (2.0 * std::cos(phi));
        const double kappa = kappa_of(law, c);
        const double ex = ((1 - nu * nu) * dx - nu * (1 + nu) * dy) * j + (1 + std::sin(psi)) * kappa;
        const double ey = ((1 - nu * nu) * dy - nu * (1 + nu) * dx) * j - (1 - std::sin(psi)) * kappa;
        for (int imet : {1, 2, 0})
            for (int nincr : {1, 10}) {
                SCOPED_TRACE("psi " + std::to_string(psi_deg) +
                             (imet == 0 ? std::string(" TCNL") : " IMET " + std::to_string(imet)) + " in " +
                             std::to_string(nincr));
                Block b("MBQ4", 1, 1);
                b.material = cohesion_record(law, 1e-3);
                b.s0 = -100.0;
                b.lateral = 50.0;
                b.axial = 400.0;
                const std::string module =
                    imet == 0 ? tcnl(nincr, 1000, 2, 1e-8) + "STK\nb.stk\n" : duvu(imet, nincr, 1000, 2, 1e-8);
                const Study study = run_voran(b.data(module));
                ASSERT_EQ(study.exit_status, 0) << study.screen;
                const std::vector<double> u = corner_displacements(study, b);
                ASSERT_EQ(u.size(), 2u);
                // The elastic part's sub-steps (ten a step) take E at their
                // start: a first-order error, 4.3 % of it in one increment
                // of the tangent method, 0.25 % in ten (the initial-stress
                // iterations, steps of their own, 0.1 % and less).
                const double elastic = std::fabs((1 - nu * nu) * dy - nu * (1 + nu) * dx) * j;
                const double within = 1e-5 * std::fabs(ey) + (nincr == 1 ? 0.05 : 0.005) * elastic;
                EXPECT_NEAR(u[0], ex, within);
                EXPECT_NEAR(u[1], ey, within);
                const State st = state_of(study);
                ASSERT_EQ(st.stresses.size(), 16u);
                for (size_t i = 0; i < 16; ++i) {
                    const double want[4] = {sx, sy, 0.0, sz};
                    EXPECT_NEAR(st.stresses[i], want[i % 4], 1e-6 * 550.0) << i;
                }
                keep_on_failure(study);
            }
        for (const TwoRecordsShape &shape : kTwoRecordsShapes) {
            SCOPED_TRACE("psi " + std::to_string(psi_deg) + " TCNL on " + shape.type + " kind " +
                         std::to_string(shape.inat));
            Block b(shape.type, shape.inat, 1);
            b.s0 = -100.0;
            b.lateral = 50.0;
            b.axial = 400.0;
            const std::string kind = shape.inat > 0 ? std::to_string(shape.inat) + " " : std::string();
            const std::string criterion = "30. " + real(psi_deg) + " 2.E4 10.";
            b.material = "91 " + kind + "0. 1.E4 0.3 1.E4 0. 1. 0.3 0. 0. 0. 0. " + criterion;
            const Study power = run_voran(b.data(tcnl(10, 1000, 2, 1e-8) + "STK\nb.stk\n"));
            b.material = "21 " + kind + "0. 1.E4 0.3 0. " + criterion;
            const Study coulomb = run_voran(b.data(tcnl(10, 1000, 2, 1e-8) + "STK\nb.stk\n"));
            ASSERT_EQ(power.exit_status, 0) << power.screen;
            ASSERT_EQ(coulomb.exit_status, 0) << coulomb.screen;
            const std::vector<double> u = corner_displacements(power, b), w = corner_displacements(coulomb, b);
            ASSERT_EQ(u.size(), size_t(b.m.ndim));
            ASSERT_EQ(w.size(), u.size());
            for (size_t d = 0; d < u.size(); ++d) EXPECT_NEAR(u[d], w[d], 1e-6 * std::fabs(w.back())) << d;
            // Plastic: beyond the elastic strain of the load along the last
            // axis (plane strain: sz held by the law).
            const double elastic = shape.inat == 1 ? -0.039 : -0.042;
            EXPECT_LT(w.back(), 1.02 * elastic);
            keep_on_failure(power);
            keep_on_failure(coulomb);
        }
    }
}

// The power law with Mohr-Coulomb hardening (91) of the square in plane
// strain and of the cube, confined at 100 by their start and loaded along
// their last axis by a dead load of 1.5 times model 21's initial strength
// there (c = 10: 334.64 in all), which the hardening carries (A 2e3: c =
// 58.30 at the end): the axial stress -501.96, sigma_zz of the square
// elastic (-100 + nu times the axial load, the flow in the plane), the
// lateral ones -100; the elasticity E = 1e4 (1 + 1e-3 |tr sigma|) over the
// group's 2e4 of the initial-stress matrix.  The strains: the elastic ones
// of the load times J = ln(E1/E0)/(E1 - E0) (E linear in the load), the
// plastic ones the flow of the face of sigma_xx and sigma_yy (the square)
// or of both faces of the cube's edge sigma_xx = sigma_yy, kappa in all.
// The initial-stress method and TCNL converge as model 21 does at the same
// modulus (a contraction of f:D:g / (f:D:g + H) an iteration, several
// hundred iterations here).  On the cube under the tangent method the
// matrix at the edge took the criterion's edge return of a value of
// round-off for the flow, no plastic term: 172 iterations in one
// increment, stopped at the tolerance with the lateral stresses -99.998.
TEST(PowerLawMohrCoulombHardening, ConfinedAndLoadedPastItsInitialStrength) {
    const double nu = 0.3, rad = std::acos(-1.0) / 180.0, phi = 30.0 * rad, sphi = std::sin(phi);
    const double strength = (2.0 * 10.0 * std::cos(phi) + 100.0 * (1.0 + sphi)) / (1.0 - sphi);
    const double load = 1.5 * strength - 100.0, axial = -100.0 - load;
    const double c = ((-100.0 - axial) + (-100.0 + axial) * sphi) / (2.0 * std::cos(phi));
    const double kappa = 2.0 * (c - 10.0) / 2.0e3;
    for (const TwoRecordsShape shape : {TwoRecordsShape{"MBQ4", 1}, TwoRecordsShape{"MTH8", 0}})
        for (double psi_deg : {10.0, 30.0}) {
            const double spsi = std::sin(psi_deg * rad);
            const bool plane = shape.inat == 1;
            const double sz = plane ? -100.0 - nu * load : axial;
            const double trace = -100.0 + axial + (plane ? sz : -100.0);
            const double e0 = 1.0e4 * (1.0 + 1e-3 * 300.0), e1 = 1.0e4 * (1.0 - 1e-3 * trace);
            const double j = std::log(e1 / e0) / (e1 - e0);
            // Along the last axis and across it.
            const double elastic_last = plane ? -(1 - nu * nu) * load * j : -load * j;
            const double elastic_side = plane ? nu * (1 + nu) * load * j : nu * load * j;
            const double last = elastic_last - (1 - spsi) * kappa;
            const double side = elastic_side + (1 + spsi) * kappa * (plane ? 1.0 : 0.5);
            for (int imet : {1, 2, 0})
                for (int nincr : {1, 10}) {
                    SCOPED_TRACE(std::string(shape.type) + " psi " + std::to_string(psi_deg) +
                                 (imet == 0 ? std::string(" TCNL") : " IMET " + std::to_string(imet)) + " in " +
                                 std::to_string(nincr));
                    Block b(shape.type, shape.inat, 1);
                    const std::string kind = plane ? "1 " : "";
                    b.material = "91 " + kind + "0. 2.E4 0.3 1.E4 1.E-3 1. 0.3 0. 0. 0. 0. 30. " + real(psi_deg) +
                                 " 2.E3 10.";
                    b.s0 = -100.0;
                    b.axial = load;
                    // The tangent method converges in a few iterations (the
                    // cube in one increment took 172 at a tolerance of 1e-6).
                    const int niter = imet == 2 ? 30 : 2000;
                    const std::string module = imet == 0 ? tcnl(nincr, niter, 2, 1e-8) + "STK\nb.stk\n"
                                                         : duvu(imet, nincr, niter, 2, 1e-8);
                    const Study study = run_voran(b.data(module));
                    ASSERT_EQ(study.exit_status, 0) << study.screen;
                    const std::vector<double> u = corner_displacements(study, b);
                    ASSERT_EQ(u.size(), size_t(b.m.ndim));
                    // The elastic part's sub-steps (ten a step) take E at
                    // their start, a first-order error of that part: in one
                    // increment of the tangent method, whose first
                    // sub-steps take most of the elastic strain at the
                    // lower moduli, 5.7 % to 8.2 % of it.
                    const double within =
                        1e-5 * std::fabs(last) + (nincr == 1 ? 0.1 : 0.005) * std::fabs(elastic_last);
                    EXPECT_NEAR(u.back(), last, within);
                    for (size_t d = 0; d + 1 < u.size(); ++d) EXPECT_NEAR(u[d], side, within) << d;
                    const State st = state_of(study);
                    const size_t ncomp = plane ? 4 : 6;
                    ASSERT_EQ(st.stresses.size(), ncomp * (plane ? 4 : 8));
                    const double want2[4] = {-100.0, axial, 0.0, sz}, want3[6] = {-100.0, -100.0, axial, 0.0, 0.0, 0.0};
                    for (size_t i = 0; i < st.stresses.size(); ++i)
                        EXPECT_NEAR(st.stresses[i], plane ? want2[i % 4] : want3[i % 6], 1e-6 * std::fabs(axial)) << i;
                    keep_on_failure(study);
                }
        }
}

} // namespace
} // namespace voran::whole
