// Element computations of the plane beams (family 3): every stiffness
// formulation against the rigid-body motions, the classical frame matrix,
// the exact Timoshenko matrix and each other; the internal forces of rigid
// motions and of exact beam fields; the consistent mass of one and two
// halves; the self weight, the geometric stiffness and the consistent end
// loads of distributed loads with their fixed-end record.
#include "families/beams/plane_beam.hpp"
#include "model/char.hpp"

#include "records/fe.hpp"
#include "records/model.hpp"
#include "tests/families/beam_test_support.hpp"
#include "tests/support/sandbox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::congruent_entry;
using testing::exit_status_of;
using testing::max_abs;
using testing::two_halves;

constexpr double kE = 210.0e9, kNu = 0.3, kG = kE / (2 * (1 + kNu));

struct Section {
    double a = 0.08, ar = 0.0667, i = 1.0667e-3, e = 0.0;
};

// The group's reals: VPE (density, E, nu, two more) and VPG (A, Ar, I, e).
struct Group {
    mutable FArray<double> vpe{7850.0, kE, kNu, 0.0, 0.0}, vpg{0.0, 0.0, 0.0, 0.0};
    explicit Group(const Section &s = {}) {
        vpg(1) = s.a;
        vpg(2) = s.ar;
        vpg(3) = s.i;
        vpg(4) = s.e;
    }
};

// Coordinates of a straight element from (x0, y0), length l, angle a; the
// third node, when there is one, at `t` along the chord and `off` across it.
FArray<double> coordinates(int32_t inel, double l, double a, double x0 = 1.0, double y0 = -2.0, double t = 0.5,
                           double off = 0.0) {
    const double c = std::cos(a), s = std::sin(a);
    FArray<double> x(6);
    x.fill(0.0);
    x(1) = x0;
    x(2) = y0;
    x(3) = x0 + l * c;
    x(4) = y0 + l * s;
    if (inel == 3) {
        x(5) = x0 + t * l * c - off * s;
        x(6) = y0 + t * l * s + off * c;
    }
    return x;
}

// The stiffness of a formulation, both triangles.
FArray<double> stiffness(const Group &g, FArray<double> &x, int32_t inel, int32_t imod) {
    const int32_t n = 3 * inel;
    FArray<double> k(int64_t{n} * n);
    k.fill(0.0);
    rigppg(g.vpe.view(), g.vpg.view(), x.view(), k.view(), inel, imod);
    for (int32_t j = 1; j <= n; ++j)
        for (int32_t i = j + 1; i <= n; ++i) k(i + n * (j - 1)) = k(j + n * (i - 1));
    return k;
}

// The three rigid-body motions of the nodes at x: translations along X and
// Y, rotation theta about (0, 0).
std::vector<FArray<double>> rigid_motions(const FArray<double> &x, int32_t inel) {
    std::vector<FArray<double>> modes;
    for (int32_t m = 0; m < 3; ++m) {
        FArray<double> u(9);
        u.fill(0.0);
        for (int32_t n = 1; n <= inel; ++n) {
            const double px = x(2 * n - 1), py = x(2 * n);
            const double theta = 1e-3;
            const double values[3][3] = {{2e-3, 0, 0}, {0, -3e-3, 0}, {-theta * py, theta * px, theta}};
            for (int32_t d = 1; d <= 3; ++d) u(3 * (n - 1) + d) = values[m][d - 1];
        }
        modes.push_back(u);
    }
    return modes;
}

struct Formulation {
    int32_t inel, imod;
};
constexpr Formulation kFormulations[] = {{2, 1},  {2, 2},  {2, 4},  {2, 11}, {2, 12},  {2, 13},  {2, 14},
                                         {2, 15}, {2, 16}, {3, 1},  {3, 2},  {3, 11},  {3, 12},  {3, 15},
                                         {3, 16}, {3, 17}, {3, 18}, {3, 101}, {3, 111}, {3, 112}, {3, 113},
                                         {3, 114}, {3, 115}, {3, 116}};

std::string formulation_name(const ::testing::TestParamInfo<Formulation> &i) {
    return "Nodes" + std::to_string(i.param.inel) + "Imod" + std::to_string(i.param.imod);
}

class EveryFormulation : public testing::Sandbox, public ::testing::WithParamInterface<Formulation> {};

// K u = 0 and zero internal forces for the three rigid motions, on a turned
// element with an eccentric centroid; the combined elements also with their
// middle node off the chord.
TEST_P(EveryFormulation, RigidMotionsCostNoForce) {
    const Formulation f = GetParam();
    Section sec;
    sec.e = 0.05;
    const Group g(sec);
    const bool combined = f.inel == 3 && (f.imod <= 2 || f.imod > 100);
    FArray<double> x = coordinates(f.inel, 3.0, 0.5236, 1.0, -2.0, combined ? 0.4 : 0.5, combined ? 0.3 : 0.0);
    const int32_t n = 3 * f.inel;
    const FArray<double> k = stiffness(g, x, f.inel, f.imod);
    ASSERT_GT(max_abs(k), 0.0);
    int32_t mode = 0;
    for (FArray<double> &u : rigid_motions(x, f.inel)) {
        ++mode;
        for (int32_t i = 1; i <= n; ++i) {
            double r = 0;
            for (int32_t j = 1; j <= n; ++j) r += k(i + n * (j - 1)) * u(j);
            EXPECT_NEAR(r, 0.0, 1e-11 * max_abs(k) * max_abs(u)) << "mode " << mode << " row " << i;
        }
        FArray<double> s(9);
        s.fill(99.0);
        sigz.ltable = 0;
        conppg(u.view(), x.view(), g.vpg.view(), g.vpe.view(), s.view(), f.inel, f.imod, 7);
        for (int32_t v = 1; v <= 9; ++v)
            EXPECT_NEAR(s(v), 0.0, 1e-11 * kE * sec.a * max_abs(u)) << "mode " << mode << " value " << v;
    }
}

INSTANTIATE_TEST_SUITE_P(PlaneBeams, EveryFormulation, ::testing::ValuesIn(kFormulations), formulation_name);

class PlaneBeamStiffness : public testing::Sandbox {};

// Entry (i, j) of the element matrix in the element's local axes.
double local_entry(const FArray<double> &k, int32_t inel, double a, int32_t i, int32_t j) {
    const int32_t n = 3 * inel;
    const double c = std::cos(a), s = std::sin(a);
    // Local dof (node, component) = T global: u = c U + s V, v = -s U + c V.
    auto row = [&](int32_t q) {
        std::vector<double> t(size_t(n), 0.0);
        const int32_t node = (q - 1) / 3, d = (q - 1) % 3 + 1;
        if (d == 1) t[size_t(3 * node)] = c, t[size_t(3 * node + 1)] = s;
        if (d == 2) t[size_t(3 * node)] = -s, t[size_t(3 * node + 1)] = c;
        if (d == 3) t[size_t(3 * node + 2)] = 1;
        return t;
    };
    return congruent_entry(k, n, row(i), row(j));
}

TEST_F(PlaneBeamStiffness, WithoutShearAreaAlongXTheClassicalFrameMatrix) {
    Section sec;
    sec.ar = 0.0;
    const Group g(sec);
    const double l = 2.5, ea = kE * sec.a / l, ei = kE * sec.i / (l * l * l);
    FArray<double> x = coordinates(2, l, 0.0);
    const FArray<double> k11 = stiffness(g, x, 2, 11), k12 = stiffness(g, x, 2, 12);
    auto K = [](const FArray<double> &k, int32_t i, int32_t j) { return k(i + 6 * (j - 1)); };
    const double expect[6][6] = {{ea, 0, 0, -ea, 0, 0},
                                 {0, 12 * ei, 6 * l * ei, 0, -12 * ei, 6 * l * ei},
                                 {0, 6 * l * ei, 4 * l * l * ei, 0, -6 * l * ei, 2 * l * l * ei},
                                 {-ea, 0, 0, ea, 0, 0},
                                 {0, -12 * ei, -6 * l * ei, 0, 12 * ei, -6 * l * ei},
                                 {0, 6 * l * ei, 2 * l * l * ei, 0, -6 * l * ei, 4 * l * l * ei}};
    // IMOD 1 writes its upper triangle only.
    FArray<double> k1(36);
    k1.fill(-7.0);
    rigpp_old(g.vpe.view(), g.vpg.view(), x.view(), k1.view());
    for (int32_t i = 1; i <= 6; ++i)
        for (int32_t j = 1; j <= 6; ++j) {
            const double tol = 1e-12 * ea;
            EXPECT_NEAR(K(k11, i, j), expect[i - 1][j - 1], tol) << i << ' ' << j;
            EXPECT_NEAR(K(k12, i, j), expect[i - 1][j - 1], tol) << i << ' ' << j;
            if (i <= j)
                EXPECT_NEAR(K(k1, i, j), expect[i - 1][j - 1], tol) << i << ' ' << j;
            else
                EXPECT_EQ(K(k1, i, j), -7.0) << i << ' ' << j;
        }
}

TEST_F(PlaneBeamStiffness, ClosedFormAndPatternClassicalMatricesAgree) {
    Section sec;
    sec.e = 0.07;
    const Group g(sec);
    FArray<double> x = coordinates(2, 1.3, 2.2);
    const FArray<double> k1 = stiffness(g, x, 2, 1), k11 = stiffness(g, x, 2, 11);
    for (int32_t k = 1; k <= 36; ++k) EXPECT_NEAR(k1(k), k11(k), 1e-12 * max_abs(k11)) << k;
}

TEST_F(PlaneBeamStiffness, ModelFourteenIsTheExactTimoshenkoBeam) {
    const Group g;
    const double l = 0.7, a = 0.4; // a short beam: phi large
    FArray<double> x = coordinates(2, l, a);
    const FArray<double> k14 = stiffness(g, x, 2, 14), k11 = stiffness(g, x, 2, 11);
    for (int32_t k = 1; k <= 36; ++k) EXPECT_NEAR(k14(k), k11(k), 1e-11 * max_abs(k11)) << k;
    const Section s;
    const double phi = 12 * kE * s.i / (kG * s.ar * l * l);
    EXPECT_GT(phi, 0.5);
    EXPECT_NEAR(local_entry(k14, 2, a, 2, 2), 12 * kE * s.i / (l * l * l * (1 + phi)), 1e-10 * max_abs(k11));
}

TEST_F(PlaneBeamStiffness, OneCentralShearPointGivesTheSameElementAsModelSixteen) {
    const Group g;
    FArray<double> x = coordinates(2, 1.1, -0.9);
    const FArray<double> k13 = stiffness(g, x, 2, 13), k16 = stiffness(g, x, 2, 16);
    for (int32_t k = 1; k <= 36; ++k) EXPECT_EQ(k13(k), k16(k)) << k;
}

TEST_F(PlaneBeamStiffness, EccentricCentroid) {
    Section sec;
    sec.e = 0.1;
    Section centred = sec;
    centred.e = 0.0;
    const double l = 2.0, a = 0.3, phi = 12 * kE * sec.i / (kG * sec.ar * l * l);
    for (int32_t imod : {11, 12, 13, 14, 15, 16}) {
        FArray<double> x = coordinates(2, l, a);
        const FArray<double> k = stiffness(Group(sec), x, 2, imod), k0 = stiffness(Group(centred), x, 2, imod);
        EXPECT_NEAR(local_entry(k, 2, a, 1, 3), -kE * sec.a * sec.e / l, 1e-9 * max_abs(k)) << imod;
        EXPECT_NEAR(local_entry(k, 2, a, 1, 6), kE * sec.a * sec.e / l, 1e-9 * max_abs(k)) << imod;
        // The classical beam bends about the line of the nodes (I + A e^2 in
        // its bending matrix); the others take the bar along the centroids,
        // E A e^2 / L on the rotations.
        const double ae2 = imod == 11 ? kE * sec.a * sec.e * sec.e / l * (phi * phi + 2 * phi + 4) /
                                            ((1 + phi) * (1 + phi))
                                      : kE * sec.a * sec.e * sec.e / l;
        const double extra = local_entry(k, 2, a, 3, 3) - local_entry(k0, 2, a, 3, 3);
        EXPECT_NEAR(extra, ae2, 1e-9 * max_abs(k)) << imod;
    }
}

TEST_F(PlaneBeamStiffness, ThreeNodeTimoshenkoWithoutShearIsTheQuinticElement) {
    Section sec;
    sec.ar = 0.0;
    const Group g(sec);
    FArray<double> x = coordinates(3, 3.0, 0.0);
    const FArray<double> k11 = stiffness(g, x, 3, 11), k12 = stiffness(g, x, 3, 12);
    // The bending part: the V and rotation degrees of freedom of a beam along X.
    for (int32_t i : {2, 3, 5, 6, 8, 9})
        for (int32_t j : {2, 3, 5, 6, 8, 9})
            EXPECT_NEAR(k11(i + 9 * (j - 1)), k12(i + 9 * (j - 1)), 1e-10 * max_abs(k12)) << i << ' ' << j;
}

TEST_F(PlaneBeamStiffness, CombinedElementIsTwoHalvesAssembled) {
    Section sec;
    sec.e = 0.03;
    const Group g(sec);
    const double l = 4.0, a = 1.0;
    FArray<double> x = coordinates(3, l, a);
    const FArray<double> k = stiffness(g, x, 3, 101);
    FArray<double> xa(4), xb(4);
    for (int32_t d = 1; d <= 2; ++d) {
        xa(d) = x(d);
        xa(2 + d) = x(4 + d);
        xb(d) = x(4 + d);
        xb(2 + d) = x(2 + d);
    }
    const FArray<double> hand = two_halves(stiffness(g, xa, 2, 1), stiffness(g, xb, 2, 1), 3);
    for (int32_t q = 1; q <= 81; ++q) EXPECT_NEAR(k(q), hand(q), 1e-12 * max_abs(hand)) << q;
}

TEST_F(PlaneBeamStiffness, ModelsWithoutAFormulation) {
    const Group g;
    FArray<double> x = coordinates(3, 2.0, 0.0);
    FArray<double> k(81);
    k.fill(3.0);
    EXPECT_EQ(exit_status_of([&] { rigppg(g.vpe.view(), g.vpg.view(), x.view(), k.view(), 3, 4); }), 1);
    EXPECT_NE(screen().find("ERREUR- IMOD=4 NON DISPONIBLE POUTRES A 3 NOEUDS"), std::string::npos);
    EXPECT_EQ(exit_status_of([&] { rigppg(g.vpe.view(), g.vpg.view(), x.view(), k.view(), 3, 13); }), 1);
    EXPECT_NE(screen().find(" CAS NON PREVU DANS RIGPPG - INEL/IMOD=           3          13"), std::string::npos)
        << screen();
    EXPECT_EQ(exit_status_of([&] { rigpp3(g.vpe.view(), g.vpg.view(), x.view(), k.view(), 101); }), 1);
    EXPECT_NE(screen().find("CAS NON PREVU DANS RIGPP3 - IMOD="), std::string::npos);
    // Two nodes, model 3: the message, and the matrix left as given.
    EXPECT_EQ(exit_status_of([&] { rigppg(g.vpe.view(), g.vpg.view(), x.view(), k.view(), 2, 3); }), -1);
    EXPECT_NE(screen().find(" CAS NON PREVU DANS RIGPP2 -IMOD=           3"), std::string::npos);
    for (int32_t q = 1; q <= 81; ++q) EXPECT_EQ(k(q), 3.0);
}

// ------------------------------------------------------------ internal forces

class PlaneBeamForces : public testing::Sandbox {
  protected:
    void TearDown() override {
        sigz.ltable = 0;
        Sandbox::TearDown();
    }
};

// A cantilever of length l along angle a, clamped at node 1, loaded at
// node 2 by P across its axis: the exact Timoshenko field at the nodes
// (node 3 at mid-length).
FArray<double> cantilever_field(double l, double a, double p, const Section &s, int32_t inel, bool shear = true) {
    const double ei = kE * s.i, c = std::cos(a), sn = std::sin(a);
    auto v = [&](double x) { return p * x * x * (3 * l - x) / (6 * ei) + (shear ? p * x / (kG * s.ar) : 0.0); };
    auto th = [&](double x) { return p * x * (2 * l - x) / (2 * ei); };
    FArray<double> u(9);
    u.fill(0.0);
    const double at[3] = {0.0, l, l / 2};
    for (int32_t n = 1; n <= inel; ++n) {
        u(3 * n - 2) = -sn * v(at[n - 1]);
        u(3 * n - 1) = c * v(at[n - 1]);
        u(3 * n) = th(at[n - 1]);
    }
    return u;
}

// The formulations whose recovery is exact for this field: N = 0, T = P,
// M = P (L - x) at node 1, node 2 and the middle.
TEST_F(PlaneBeamForces, ExactRecoveriesOfTheCantileverField) {
    const Section s;
    const double l = 3.0, a = 0.8, p = 1.0e4;
    const Formulation exact[] = {{2, 1}, {2, 2}, {2, 4}, {2, 11}, {3, 111}};
    for (const Formulation &f : exact) {
        FArray<double> x = coordinates(f.inel, l, a);
        FArray<double> u = cantilever_field(l, a, p, s, f.inel), r(9);
        conppg(u.view(), x.view(), Group(s).vpg.view(), Group(s).vpe.view(), r.view(), f.inel, f.imod, 7);
        const double want[9] = {0, p, p * l, 0, p, 0, 0, p, p * l / 2};
        for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(r(k), want[k - 1], 1e-8 * p * l) << f.imod << " value " << k;
    }
    // Euler-Bernoulli: the moments of the cubic and its shear -dM/dx.
    for (const Formulation &f : {Formulation{2, 12}, Formulation{3, 12}, Formulation{3, 112}}) {
        FArray<double> x = coordinates(f.inel, l, a);
        FArray<double> u = cantilever_field(l, a, p, s, f.inel, false), r(9);
        conppg(u.view(), x.view(), Group(s).vpg.view(), Group(s).vpe.view(), r.view(), f.inel, f.imod, 7);
        for (int32_t point = 0; point < 3; ++point) EXPECT_NEAR(r(3 * point + 2), p, 1e-8 * p) << f.imod;
        if (f.imod == 12 && f.inel == 2) {
            EXPECT_NEAR(r(3), p * l, 1e-8 * p * l);
            EXPECT_NEAR(r(6), 0.0, 1e-8 * p * l);
        }
    }
}

// The linear interpolations give the mean moment along the element and,
// with the shear strain of the field, T = P of the same sign as the others.
TEST_F(PlaneBeamForces, LinearInterpolationsGiveTheMeanMoment) {
    const Section s;
    const double l = 3.0, a = -0.4, p = 1.0e4;
    for (const Formulation &f : {Formulation{2, 15}, Formulation{2, 16}, Formulation{2, 13}, Formulation{3, 15},
                                 Formulation{3, 17}}) {
        FArray<double> x = coordinates(f.inel, l, a);
        // A uniform shear strain P / (G Ar) and a uniform curvature: v = g x,
        // theta = kappa x, so that dv/dx - theta is P / (G Ar) at the middle.
        const double gamma = p / (kG * s.ar), kappa = 1e-4;
        FArray<double> u(9);
        u.fill(0.0);
        const double at[3] = {0.0, l, l / 2};
        for (int32_t n = 1; n <= f.inel; ++n) {
            const double xx = at[n - 1], v = gamma * xx + kappa * xx * xx / 2;
            u(3 * n - 2) = -std::sin(a) * v;
            u(3 * n - 1) = std::cos(a) * v;
            u(3 * n) = kappa * xx;
        }
        FArray<double> r(9);
        conppg(u.view(), x.view(), Group(s).vpg.view(), Group(s).vpe.view(), r.view(), f.inel, f.imod, 7);
        for (int32_t point = 0; point < 3; ++point) {
            EXPECT_NEAR(r(3 * point + 2), p, 1e-8 * p) << f.inel << ' ' << f.imod;
            EXPECT_NEAR(r(3 * point + 3), kE * s.i * kappa, 1e-8 * kE * s.i * kappa) << f.inel << ' ' << f.imod;
        }
    }
}

TEST_F(PlaneBeamForces, MiddleValuesUnderBeamLoadRecords) {
    const Section s;
    const double l = 2.0, p = 500.0;
    FArray<double> x2 = coordinates(2, l, 0.0), x3 = coordinates(3, l, 0.0);
    FArray<double> u2 = cantilever_field(l, 0.0, p, s, 2), u3 = cantilever_field(l, 0.0, p, s, 3), r(9);
    const Group g(s);
    sigz.ltable = 18;
    conpp(u2.view(), x2.view(), g.vpg.view(), g.vpe.view(), r.view());
    EXPECT_EQ(r(7), 0.0);
    EXPECT_EQ(r(8), 0.0);
    EXPECT_EQ(r(9), 0.0);
    EXPECT_NEAR(r(3), p * l, 1e-8 * p * l);
    // A 3-node element of model 1 takes its halves' middle values all the
    // same: the mean moment and the shear, constant along the element.
    conppg(u3.view(), x3.view(), g.vpg.view(), g.vpe.view(), r.view(), 3, 1, 7);
    for (int32_t point = 0; point < 3; ++point) {
        EXPECT_NEAR(r(3 * point + 2), p, 1e-8 * p);
        EXPECT_NEAR(r(3 * point + 3), p * l / 2, 1e-8 * p * l);
    }
}

TEST_F(PlaneBeamForces, ModelsWithoutARecovery) {
    const Section s;
    const Group g(s);
    FArray<double> x2 = coordinates(2, 2.0, 0.3), x3 = coordinates(3, 2.0, 0.3);
    FArray<double> u(9), r(9);
    for (int32_t k = 1; k <= 9; ++k) u(k) = 1e-3 * k;
    const double n0 = kE * s.a * ((u(4) - u(1)) * std::cos(0.3) + (u(5) - u(2)) * std::sin(0.3)) / 2.0;
    conppg(u.view(), x2.view(), g.vpg.view(), g.vpe.view(), r.view(), 2, 17, 7);
    for (int32_t point = 0; point < 3; ++point) {
        EXPECT_NEAR(r(3 * point + 1), n0, 1e-9 * std::fabs(n0));
        EXPECT_EQ(r(3 * point + 2), 0.0);
        EXPECT_EQ(r(3 * point + 3), 0.0);
    }
    conppg(u.view(), x3.view(), g.vpg.view(), g.vpe.view(), r.view(), 3, 18, 7);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_EQ(r(k), 0.0);
    r.fill(5.0);
    conppg(u.view(), x3.view(), g.vpg.view(), g.vpe.view(), r.view(), 3, 11, 721);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_EQ(r(k), 5.0);
}

// ------------------------------------------------------------ mass and loads

class PlaneBeamLoads : public testing::Sandbox {};

TEST_F(PlaneBeamLoads, MassOfAThreeNodeElementIsTwoHalves) {
    Section sec;
    const Group g(sec);
    const double l = 5.0, a = 0.6, rho = 7850.0;
    FArray<double> x3 = coordinates(3, l, a), m3(81), m(36);
    maspp(rho, g.vpg.view(), g.vpe.view(), x3.view(), m3.view(), 3);
    EXPECT_DOUBLE_EQ(calmas.mass, rho * sec.a * l);
    // Each half: a 2-node element of length L/2 along the chord.
    FArray<double> xa = coordinates(2, l / 2, a);
    maspp(rho, g.vpg.view(), g.vpe.view(), xa.view(), m.view(), 2);
    EXPECT_DOUBLE_EQ(calmas.mass, rho * sec.a * l / 2);
    const FArray<double> hand = two_halves(m, m, 3);
    for (int32_t q = 1; q <= 81; ++q) EXPECT_NEAR(m3(q), hand(q), 1e-12 * max_abs(hand)) << q;
    // A translation carries the whole mass rho A L, in any direction.
    for (const auto &[ux, uy] : {std::pair{1.0, 0.0}, std::pair{0.0, 1.0}, std::pair{0.6, 0.8}}) {
        double ke = 0;
        for (int32_t i = 1; i <= 9; ++i)
            for (int32_t j = 1; j <= 9; ++j) {
                const double ui = i % 3 == 1 ? ux : i % 3 == 2 ? uy : 0.0, uj = j % 3 == 1 ? ux : j % 3 == 2 ? uy : 0.0;
                ke += ui * m3(i + 9 * (j - 1)) * uj;
            }
        EXPECT_NEAR(ke, rho * sec.a * l, 1e-10 * rho * sec.a * l);
    }
}

TEST_F(PlaneBeamLoads, SelfWeight) {
    Section sec;
    sec.e = 0.0;
    const Group g(sec);
    const double l = 4.0, w = -7.7e4;
    // Along X, a vertical weight: half at each end, end moments of a
    // uniform load; an axial body force alone gives no moment.
    FArray<double> x = coordinates(2, l, 0.0), f(9), body{0.0, w};
    poippg(f.view(), g.vpe.view(), g.vpg.view(), x.view(), body.view(), 2);
    const double q = w * sec.a * l;
    const double want[6] = {0, q / 2, q * l / 12, 0, q / 2, -q * l / 12};
    for (int32_t k = 1; k <= 6; ++k) EXPECT_NEAR(f(k), want[k - 1], 1e-12 * std::fabs(q) * l) << k;
    FArray<double> axial{w, 0.0};
    poippg(f.view(), g.vpe.view(), g.vpg.view(), x.view(), axial.view(), 2);
    const double want_axial[6] = {q / 2, 0, 0, q / 2, 0, 0};
    for (int32_t k = 1; k <= 6; ++k) EXPECT_NEAR(f(k), want_axial[k - 1], 1e-12 * std::fabs(q) * l) << k;
    // Three nodes, turned: the two halves, and the whole weight.
    FArray<double> x3 = coordinates(3, l, 1.1);
    poippg(f.view(), g.vpe.view(), g.vpg.view(), x3.view(), body.view(), 3);
    EXPECT_NEAR(f(1) + f(4) + f(7), 0.0, 1e-12 * std::fabs(q));
    EXPECT_NEAR(f(2) + f(5) + f(8), q, 1e-12 * std::fabs(q));
    FArray<double> xa = coordinates(2, l / 2, 1.1), half(6);
    poippg(half.view(), g.vpe.view(), g.vpg.view(), xa.view(), body.view(), 2);
    EXPECT_NEAR(f(1), half(1), 1e-12 * std::fabs(q));
    EXPECT_NEAR(f(3), half(3), 1e-12 * std::fabs(q) * l);
    EXPECT_NEAR(f(9), half(6) + half(3), 1e-12 * std::fabs(q) * l); // the halves' moments cancel at the middle
}

TEST_F(PlaneBeamLoads, GeometricStiffnessOfTheAxialForce) {
    const Section sec;
    const Group g(sec);
    const double l = 2.0, a = 0.7;
    FArray<double> x = coordinates(2, l, a), u(6), k1(36), k2(36);
    u.fill(0.0);
    const double stretch = 1e-4; // along the axis at node 2
    u(4) = stretch * std::cos(a);
    u(5) = stretch * std::sin(a);
    k1.fill(1.0);
    k2.fill(1.0);
    ksigpp(k1.view(), x.view(), u.view(), g.vpe.view(), g.vpg.view());
    const double n = kE * sec.a * stretch / l;
    ksigpp2(k2.view(), x.view(), n, g.vpe.view(), g.vpg.view());
    for (int32_t q = 1; q <= 36; ++q) EXPECT_NEAR(k1(q), k2(q), 1e-9 * n) << q;
    // Local transverse entry 36 N / (30 L), added to what was there.
    FArray<double> kg(36);
    for (int32_t q = 1; q <= 36; ++q) kg(q) = k2(q) - 1.0;
    EXPECT_NEAR(local_entry(kg, 2, a, 2, 2), 1.2 * n / l, 1e-9 * n);
    EXPECT_NEAR(local_entry(kg, 2, a, 1, 1), 0.0, 1e-9 * n);
    EXPECT_NEAR(local_entry(kg, 2, a, 3, 6), -n * l / 30, 1e-9 * n);
}

// Faces loaded in the listed kinds on the face from node 1 (x = 0) to node
// 2 (x = L) of a beam turned by angle a.
struct FaceLoad {
    FArray<double> f = FArray<double>(20), record = FArray<double>(9);
    FaceLoad(double l, double a, int32_t kind, const std::vector<double> &node1, const std::vector<double> &node2,
             bool from_node1) {
        FArray<double> x = coordinates(2, l, a), p(20);
        p.fill(0.0);
        f.fill(0.0);
        record.fill(8.0);
        for (size_t k = 0; k < node1.size(); ++k) p(1 + int64_t(k)) = node1[k];
        for (size_t k = 0; k < node2.size(); ++k) p(11 + int64_t(k)) = node2[k];
        pres2p(f.view(), x.view(), p.view(), record.view(), from_node1, kind, 10);
    }
    // The forces of node n (1 or 2) in the face's local axes.
    std::array<double, 3> local(int32_t n, double a) const {
        const double fx = f(10 * (n - 1) + 1), fy = f(10 * (n - 1) + 2);
        return {fx * std::cos(a) + fy * std::sin(a), fy * std::cos(a) - fx * std::sin(a), f(10 * (n - 1) + 3)};
    }
};

TEST_F(PlaneBeamLoads, PressureTakesTheConsistentEndValues) {
    const double l = 6.0, a = 0.5236, q = 1.0e4;
    // A uniform pressure pushes towards the face's right: -q across it.
    const FaceLoad uniform(l, a, 1, {q}, {q}, true);
    const std::array<double, 3> n1 = uniform.local(1, a), n2 = uniform.local(2, a);
    EXPECT_NEAR(n1[0], 0.0, 1e-9 * q);
    EXPECT_NEAR(n1[1], -q * l / 2, 1e-9 * q * l);
    EXPECT_NEAR(n1[2], -q * l * l / 12, 1e-9 * q * l * l);
    EXPECT_NEAR(n2[1], -q * l / 2, 1e-9 * q * l);
    EXPECT_NEAR(n2[2], q * l * l / 12, 1e-9 * q * l * l);
    // The record: minus the end loads at node 1, the end loads at node 2,
    // then the shear and moment terms of mid-span.
    const double rec[9] = {0, q * l / 2, q * l * l / 12, 0, -q * l / 2, q * l * l / 12, 0, -q * l / 2, q * l * l / 8};
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(uniform.record(k), rec[k - 1], 1e-9 * q * l * l) << k;
    // A linear pressure, face from the element's node 2: the record in the
    // element's axes.
    const double p1 = 3.0, p2 = 5.0;
    const FaceLoad linear(l, a, 2, {p1}, {p2}, false);
    const double t1 = -(7 * p1 + 3 * p2) * l / 20, t2 = -(3 * p1 + 7 * p2) * l / 20;
    const double m1 = -(3 * p1 + 2 * p2) * l * l / 60, m2 = (2 * p1 + 3 * p2) * l * l / 60;
    EXPECT_NEAR(linear.local(1, a)[1], t1, 1e-12 * l * l);
    EXPECT_NEAR(linear.local(2, a)[2], m2, 1e-12 * l * l);
    const double back[9] = {0, t2, -m2, 0, -t1, m1, 0, (3 * p2 + p1) * l / 8, -(5 * p2 + p1) * l * l / 48};
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(linear.record(k), back[k - 1], 1e-12 * l * l) << k;
}

// A 3-node face (ends, then the middle) carries its load over its whole
// length, as the two halves of the 3-node beam: a uniform pressure gives
// q L / 4 at the ends and q L / 2 at the middle, the end moments of each half
// (q L^2 / 48) and none at the middle; a linear pressure gives its resultant
// (p1 + p2) L / 2 and its moment about node 1, (p1 + 2 p2) L^2 / 6.  The
// record is that of the chord between the ends.
TEST_F(PlaneBeamLoads, ThreeNodeFaceIsLoadedOverItsWholeLength) {
    const double l = 6.0, a = 0.5236;
    FArray<double> x = coordinates(3, l, a);
    auto load = [&](int32_t kind, double p1, double p2, FArray<double> &f, FArray<double> &record) {
        FArray<double> p(30);
        p.fill(0.0);
        p(1) = p1;
        p(11) = p2;
        p(21) = (p1 + p2) / 2;
        f.fill(0.0);
        pres2p(f.view(), x.view(), p.view(), record.view(), true, kind, 10, 3);
    };
    auto local = [&](const FArray<double> &f, int32_t n) {
        const double fx = f(10 * (n - 1) + 1), fy = f(10 * (n - 1) + 2);
        return std::array<double, 3>{fx * std::cos(a) + fy * std::sin(a), fy * std::cos(a) - fx * std::sin(a),
                                     f(10 * (n - 1) + 3)};
    };
    const double q = 1.0e4;
    FArray<double> f(30), record(9);
    load(1, q, q, f, record);
    const double want[3][3] = {{0, -q * l / 4, -q * l * l / 48}, {0, -q * l / 4, q * l * l / 48}, {0, -q * l / 2, 0}};
    for (int32_t n = 1; n <= 3; ++n)
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_NEAR(local(f, n)[size_t(k)], want[n - 1][k], 1e-9 * q * l * l) << n << " " << k;
    const FaceLoad chord(l, a, 1, {q}, {q}, true);
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(record(k), chord.record(k), 1e-9 * q * l * l) << k;
    const double p1 = 3.0, p2 = 5.0;
    load(2, p1, p2, f, record);
    double total = 0.0, moment = 0.0;
    const double along[3] = {0.0, l, l / 2};
    for (int32_t n = 1; n <= 3; ++n) {
        total += local(f, n)[1];
        moment += local(f, n)[2] + along[n - 1] * local(f, n)[1];
    }
    EXPECT_NEAR(total, -(p1 + p2) * l / 2, 1e-12 * l * l);
    EXPECT_NEAR(moment, -(p1 + 2 * p2) * l * l / 6, 1e-12 * l * l);
    // An axial shear of the uniform kind: q L / 4, q L / 4, q L / 2 along it.
    load(3, q, q, f, record);
    EXPECT_NEAR(local(f, 1)[0], -q * l / 4, 1e-9 * q * l);
    EXPECT_NEAR(local(f, 2)[0], -q * l / 4, 1e-9 * q * l);
    EXPECT_NEAR(local(f, 3)[0], -q * l / 2, 1e-9 * q * l);
}

TEST_F(PlaneBeamLoads, ForcesGivenByComponentsTakeTheSameEndValues) {
    // A load across a turned beam, given by its x and y components, acts as
    // the pressure of the same size (towards the face's right).
    const double l = 6.0, a = 0.5236, q = 1.0e4, c = std::cos(a), s = std::sin(a);
    const FaceLoad pressure(l, a, 1, {q}, {q}, true);
    const FaceLoad components(l, a, 7, {q * s, -q * c}, {q * s, -q * c}, true);
    for (int32_t k = 1; k <= 3; ++k) {
        EXPECT_NEAR(components.f(k), pressure.f(k), 1e-9 * q * l * l) << k;
        EXPECT_NEAR(components.f(10 + k), pressure.f(10 + k), 1e-9 * q * l * l) << k;
    }
    for (int32_t k = 1; k <= 9; ++k) EXPECT_NEAR(components.record(k), pressure.record(k), 1e-9 * q * l * l) << k;
    // Along the axis, linear: the consistent axial values of the shear kinds.
    const double p1 = 2.0, p2 = 4.0;
    const FaceLoad axial(l, a, 7, {p1 * c, p1 * s}, {p2 * c, p2 * s}, true);
    const FaceLoad shear(l, a, 3, {-p1}, {-p2}, true);
    for (int32_t k = 1; k <= 3; ++k) {
        EXPECT_NEAR(axial.f(k), shear.f(k), 1e-12 * l) << k;
        EXPECT_NEAR(axial.f(10 + k), shear.f(10 + k), 1e-12 * l) << k;
    }
    EXPECT_NEAR(axial.local(1, a)[0], (2 * p1 + p2) * l / 6, 1e-12 * l);
    EXPECT_NEAR(axial.local(2, a)[0], (p1 + 2 * p2) * l / 6, 1e-12 * l);
    // An axial load leaves the transverse terms of the record at 0.
    for (int32_t k : {2, 3, 5, 6, 7, 8, 9}) EXPECT_NEAR(shear.record(k), 0.0, 1e-12) << k;
}

TEST_F(PlaneBeamLoads, OtherKindsGiveNothingButClearTheRecord) {
    const FaceLoad other(3.0, 0.2, 5, {4.0, 4.0, 4.0}, {4.0, 4.0, 4.0}, true);
    for (int32_t k = 1; k <= 3; ++k) {
        EXPECT_EQ(other.f(k), 0.0);
        EXPECT_EQ(other.f(10 + k), 0.0);
    }
    for (int32_t k = 1; k <= 9; ++k) EXPECT_EQ(other.record(k), 0.0);
}

} // namespace
} // namespace voran
