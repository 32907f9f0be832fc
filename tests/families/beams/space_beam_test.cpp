// Element computations of the 3D beams (family 4): every stiffness
// formulation against the rigid-body motions and against the same member
// laid along X, the classical space-frame matrix, the exact Timoshenko
// matrix and the energies of known fields; a cantilever assembled from four
// elements against beam theory, with its internal forces; the recoveries of
// uniform fields; the mass, the self weight and the geometric stiffness;
// the stops of a reference vector along the beam and of models without a
// stiffness.
#include "families/beams/space_beam.hpp"

#include "families/beams/beam_patterns.hpp"
#include "fe/dense_solvers.hpp"
#include "records/fe.hpp"
#include "records/modules.hpp"
#include "tests/families/beam_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::congruent_entry;
using testing::cross;
using testing::dot;
using testing::Frame;
using testing::unit;
using testing::exit_status_of;
using testing::max_abs;
using testing::two_halves;

constexpr double kE = 210.0e9, kNu = 0.3, kG = kE / (2 * (1 + kNu)), kRho = 7850.0;

struct Section {
    double a = 0.01, ar2 = 0.008, ar3 = 0.006, j = 2.0e-5, i2 = 3.0e-5, i3 = 8.0e-5;
    double yg = 0.0, zg = 0.0, yt = 0.0, zt = 0.0;
    Vec3 v{0.0, 1.0, 0.0};
};

Section offset_section() {
    Section s;
    s.yg = 0.03;
    s.zg = -0.02;
    s.yt = 0.01;
    s.zt = 0.015;
    return s;
}

// The group's reals: VPE (density, E, nu) and VPG (the 13 section values).
struct Group {
    mutable FArray<double> vpe{kRho, kE, kNu}, vpg = FArray<double>(13);
    explicit Group(const Section &s = {}) {
        const double values[13] = {s.a, s.ar2, s.ar3, s.j, s.i2, s.i3, s.yg, s.zg, s.yt, s.zt, s.v[0], s.v[1], s.v[2]};
        for (int32_t k = 1; k <= 13; ++k) vpg(k) = values[k - 1];
    }
};

// The oblique member of the tests: along (1, 2, 2)/3, reference vector with
// a component along the beam.
const Vec3 kAxis{1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0}, kOblique{0.8, -0.5, 0.9};

// Coordinates of a straight member from p0 along `axis`, length l; node 3
// (3 nodes) at `t` along it.
FArray<double> coordinates(int32_t inel, double l, const Vec3 &axis = kAxis, Vec3 p0 = {0.5, -1.0, 2.0},
                           double t = 0.5) {
    const Vec3 d = unit(axis);
    FArray<double> x(9);
    x.fill(0.0);
    const double at[3] = {0.0, l, t * l};
    for (int32_t n = 0; n < inel; ++n)
        for (int32_t c = 0; c < 3; ++c) x(3 * n + c + 1) = p0[c] + at[n] * d[c];
    return x;
}

FArray<double> stiffness(const Group &g, FArray<double> &x, int32_t inel, int32_t imod) {
    const int32_t n = 6 * inel;
    FArray<double> k(int64_t{n} * n);
    k.fill(0.0);
    rigptg(g.vpe.view(), g.vpg.view(), x.view(), k.view(), inel, imod);
    return k;
}

// Global degree-of-freedom values of a field given in the member's local
// axes: f(s) -> (u, v, w, r1, r2, r3) at the distance s from node 1.
using LocalField = std::function<std::array<double, 6>(double)>;
FArray<double> field(const Frame &f, int32_t inel, double l, const LocalField &local) {
    FArray<double> u(18);
    u.fill(0.0);
    const double at[3] = {0.0, l, l / 2};
    for (int32_t n = 0; n < inel; ++n) {
        const std::array<double, 6> q = local(at[n]);
        for (int32_t c = 0; c < 3; ++c) {
            u(6 * n + c + 1) = q[0] * f.x[c] + q[1] * f.y[c] + q[2] * f.z[c];
            u(6 * n + c + 4) = q[3] * f.x[c] + q[4] * f.y[c] + q[5] * f.z[c];
        }
    }
    return u;
}

// u^T K u, or K u.
double energy(const FArray<double> &k, const FArray<double> &u, int32_t n) {
    double e = 0;
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = 1; j <= n; ++j) e += u(i) * k(i + n * (j - 1)) * u(j);
    return e;
}

// The six rigid-body motions of the nodes at x: translations along X, Y, Z
// and small rotations about X, Y, Z through the origin.
std::vector<FArray<double>> rigid_motions(const FArray<double> &x, int32_t inel) {
    std::vector<FArray<double>> modes;
    for (int32_t m = 0; m < 6; ++m) {
        FArray<double> u(18);
        u.fill(0.0);
        Vec3 a{0, 0, 0};
        a[m % 3] = m < 3 ? 2e-3 : 1e-3;
        for (int32_t n = 0; n < inel; ++n) {
            const Vec3 p{x(3 * n + 1), x(3 * n + 2), x(3 * n + 3)};
            const Vec3 d = m < 3 ? a : cross(a, p);
            for (int32_t c = 0; c < 3; ++c) {
                u(6 * n + c + 1) = d[c];
                u(6 * n + c + 4) = m < 3 ? 0.0 : a[c];
            }
        }
        modes.push_back(u);
    }
    return modes;
}

struct Formulation {
    int32_t inel, imod;
};
constexpr Formulation kFormulations[] = {
    {2, 1},  {2, 2},  {2, 11}, {2, 12},  {2, 13},  {2, 14},  {2, 15},  {2, 16},  {3, 1},   {3, 2},   {3, 11},
    {3, 12}, {3, 15}, {3, 16}, {3, 17},  {3, 18},  {3, 101}, {3, 111}, {3, 112}, {3, 113}, {3, 114}, {3, 115},
    {3, 116}};

// The formulations with an internal-force recovery: all but 3-node 18.
constexpr Formulation kRecoveries[] = {
    {2, 1},  {2, 2},  {2, 11}, {2, 12},  {2, 13},  {2, 14},  {2, 15},  {2, 16},  {3, 1},   {3, 2},   {3, 11},
    {3, 12}, {3, 15}, {3, 16}, {3, 17},  {3, 101}, {3, 111}, {3, 112}, {3, 113}, {3, 114}, {3, 115}, {3, 116}};

std::string formulation_name(const ::testing::TestParamInfo<Formulation> &i) {
    return "Nodes" + std::to_string(i.param.inel) + "Imod" + std::to_string(i.param.imod);
}

class EverySpaceBeam : public testing::ModelSandbox, public ::testing::WithParamInterface<Formulation> {};
class EveryRecovery : public testing::ModelSandbox, public ::testing::WithParamInterface<Formulation> {};

// K is symmetric and gives no force for the six rigid-body motions, nor do
// the internal forces; on the oblique member with offsets of the centroid
// and the torsion centre.
TEST_P(EverySpaceBeam, RigidMotionsCostNoForce) {
    const Formulation f = GetParam();
    Section oblique = offset_section();
    oblique.v = kOblique;
    const Group go(oblique);
    FArray<double> x = coordinates(f.inel, 2.5);
    const int32_t n = 6 * f.inel;
    const FArray<double> k = stiffness(go, x, f.inel, f.imod);
    ASSERT_GT(max_abs(k), 0.0);
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = 1; j <= n; ++j)
            EXPECT_NEAR(k(i + n * (j - 1)), k(j + n * (i - 1)), 1e-14 * max_abs(k)) << i << ' ' << j;
    int32_t mode = 0;
    for (FArray<double> &u : rigid_motions(x, f.inel)) {
        ++mode;
        for (int32_t i = 1; i <= n; ++i) {
            double r = 0;
            for (int32_t j = 1; j <= n; ++j) r += k(i + n * (j - 1)) * u(j);
            EXPECT_NEAR(r, 0.0, 1e-11 * max_abs(k) * max_abs(u)) << "mode " << mode << " row " << i;
        }
        if (f.inel == 3 && f.imod == 18) continue; // no recovery (stops)
        FArray<double> s(18);
        s.fill(99.0);
        conptg(u.view(), x.view(), go.vpg.view(), go.vpe.view(), s.view(), f.inel, f.imod, 7);
        for (int32_t v = 1; v <= 18; ++v)
            EXPECT_NEAR(s(v), 0.0, 1e-9 * kE * 0.01 * max_abs(u)) << "mode " << mode << " value " << v;
    }
}

// The oblique member's K is Lambda^T K Lambda of the same member along X
// with its reference vector along Y (whose local axes are the global ones).
TEST_P(EverySpaceBeam, TurnedMemberIsTheMemberAlongXTurned) {
    const Formulation f = GetParam();
    Section along_x = offset_section(), oblique = offset_section();
    oblique.v = kOblique;
    const double l = 3.0;
    FArray<double> xo = coordinates(f.inel, l), xx = coordinates(f.inel, l, {1.0, 0.0, 0.0});
    const FArray<double> ko = stiffness(Group(oblique), xo, f.inel, f.imod);
    const FArray<double> kx = stiffness(Group(along_x), xx, f.inel, f.imod);
    const Frame frame(kAxis, kOblique);
    const int32_t n = 6 * f.inel;
    // (Lambda^T K Lambda)(i, j) = sum_ab Lambda(a, ci) K(bi + a, bj + b) Lambda(b, cj) per 3 x 3 block.
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = 1; j <= n; ++j) {
            const int32_t bi = 3 * ((i - 1) / 3), bj = 3 * ((j - 1) / 3), ci = (i - 1) % 3, cj = (j - 1) % 3;
            double want = 0;
            for (int32_t a = 0; a < 3; ++a)
                for (int32_t b = 0; b < 3; ++b)
                    want += frame.row(a)[ci] * kx(bi + a + 1 + n * (bj + b)) * frame.row(b)[cj];
            EXPECT_NEAR(ko(i + n * (j - 1)), want, 1e-12 * max_abs(kx)) << i << ' ' << j;
        }
}

// Uniform fields given in local axes: every recovery gives their internal
// forces at the three points.
TEST_P(EveryRecovery, UniformFieldsGiveTheirInternalForces) {
    const Formulation f = GetParam();
    Section sec;
    sec.v = kOblique;
    const Group g(sec);
    const double l = 2.0, eps = 1e-4, kappa = 2e-3, tau = 3e-3;
    const Frame frame(kAxis, kOblique);
    FArray<double> x = coordinates(f.inel, l);
    struct Case {
        LocalField local;
        std::array<double, 6> want;
    };
    const double torque = kG * sec.j * tau;
    const Case cases[] = {
        {[&](double s) { return std::array<double, 6>{eps * s, 0, 0, 0, 0, 0}; }, {kE * sec.a * eps, 0, 0, 0, 0, 0}},
        {[&](double s) { return std::array<double, 6>{0, kappa * s * s / 2, 0, 0, 0, kappa * s}; },
         {0, 0, 0, 0, 0, kE * sec.i3 * kappa}},
        {[&](double s) { return std::array<double, 6>{0, 0, -kappa * s * s / 2, 0, kappa * s, 0}; },
         {0, 0, 0, 0, kE * sec.i2 * kappa, 0}},
        {[&](double s) { return std::array<double, 6>{0, 0, 0, tau * s, 0, 0}; }, {0, 0, 0, torque, 0, 0}}};
    int32_t c = 0;
    for (const Case &cs : cases) {
        ++c;
        FArray<double> u = field(frame, f.inel, l, cs.local), s(18);
        conptg(u.view(), x.view(), g.vpg.view(), g.vpe.view(), s.view(), f.inel, f.imod, 7);
        for (int32_t point = 0; point < 3; ++point)
            for (int32_t q = 0; q < 6; ++q)
                EXPECT_NEAR(s(6 * point + q + 1), cs.want[q], 1e-8 * kE * sec.a * eps)
                    << "case " << c << " point " << point + 1 << " value " << q + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(SpaceBeams, EverySpaceBeam, ::testing::ValuesIn(kFormulations), formulation_name);
INSTANTIATE_TEST_SUITE_P(SpaceBeams, EveryRecovery, ::testing::ValuesIn(kRecoveries), formulation_name);

class SpaceBeamStiffness : public testing::ModelSandbox {};

// Entry (i, j) of the 12 x 12 matrix in the local axes of `frame`.
double local_entry(const FArray<double> &k, const Frame &frame, int32_t i, int32_t j, int32_t n = 12) {
    auto row = [&](int32_t q) {
        std::vector<double> t(size_t(n), 0.0);
        const int32_t block = (q - 1) / 3, c = (q - 1) % 3;
        for (int32_t d = 0; d < 3; ++d) t[size_t(3 * block + d)] = frame.row(c)[d];
        return t;
    };
    return congruent_entry(k, n, row(i), row(j));
}

TEST_F(SpaceBeamStiffness, AlongXWithoutShearAreasTheClassicalSpaceFrameMatrix) {
    Section sec;
    sec.ar2 = sec.ar3 = 0.0;
    const Group g(sec);
    const double l = 2.5, ea = kE * sec.a / l, gj = kG * sec.j / l;
    FArray<double> x = coordinates(2, l, {1.0, 0.0, 0.0});
    const FArray<double> k = stiffness(g, x, 2, 1);
    // Per node: U, V, W, thetaX, thetaY, thetaZ.
    FArray<double> want(144);
    want.fill(0.0);
    auto put = [&](int32_t i, int32_t j, double v) {
        want(i + 12 * (j - 1)) = v;
        want(j + 12 * (i - 1)) = v;
    };
    for (const auto &[v, r, inertia, sign] :
         {std::tuple{2, 6, sec.i3, 1.0}, std::tuple{3, 5, sec.i2, -1.0}}) {
        const double ei = kE * inertia;
        put(v, v, 12 * ei / (l * l * l));
        put(v + 6, v + 6, 12 * ei / (l * l * l));
        put(v, v + 6, -12 * ei / (l * l * l));
        put(v, r, sign * 6 * ei / (l * l));
        put(v, r + 6, sign * 6 * ei / (l * l));
        put(r, v + 6, -sign * 6 * ei / (l * l));
        put(v + 6, r + 6, -sign * 6 * ei / (l * l));
        put(r, r, 4 * ei / l);
        put(r + 6, r + 6, 4 * ei / l);
        put(r, r + 6, 2 * ei / l);
    }
    put(1, 1, ea);
    put(7, 7, ea);
    put(1, 7, -ea);
    put(4, 4, gj);
    put(10, 10, gj);
    put(4, 10, -gj);
    for (int32_t i = 1; i <= 12; ++i)
        for (int32_t j = 1; j <= 12; ++j)
            EXPECT_NEAR(k(i + 12 * (j - 1)), want(i + 12 * (j - 1)), 1e-12 * ea) << i << ' ' << j;
    // IMOD 11 is the same matrix.
    const FArray<double> k11 = stiffness(g, x, 2, 11);
    for (int32_t q = 1; q <= 144; ++q) EXPECT_EQ(k11(q), k(q));
}

// IMOD 14 is the exact Timoshenko beam and IMOD 12 without shear areas the
// Euler-Bernoulli one: rigpt, torsion G J / L included, on a turned member
// whose inertias and reduced sections differ in the two planes.
TEST_F(SpaceBeamStiffness, ModelsFourteenAndTwelveAreTheClassicalBeam) {
    Section sec;
    sec.v = kOblique;
    const double l = 0.7; // short: phi large
    const Frame frame(kAxis, kOblique);
    for (const auto &[imod, shear] : {std::pair{14, true}, std::pair{12, false}}) {
        Section s = sec;
        if (!shear) s.ar2 = s.ar3 = 0.0;
        FArray<double> x = coordinates(2, l);
        const FArray<double> kv = stiffness(Group(s), x, 2, imod), k1 = stiffness(Group(s), x, 2, 1);
        for (int32_t q = 1; q <= 144; ++q) EXPECT_NEAR(kv(q), k1(q), 1e-11 * max_abs(k1)) << imod << ' ' << q;
    }
    const double phi = 12 * kE * sec.i3 / (kG * sec.ar2 * l * l);
    EXPECT_GT(phi, 0.5);
    FArray<double> x = coordinates(2, l);
    const FArray<double> k14 = stiffness(Group(sec), x, 2, 14);
    EXPECT_NEAR(local_entry(k14, frame, 2, 2), 12 * kE * sec.i3 / (l * l * l * (1 + phi)), 1e-10 * max_abs(k14));
}

// The variants couple the axial displacement with the rotations as rigpt:
// local K(u1, r3) = -E A yg / L, K(u1, r2) = E A zg / L.
TEST_F(SpaceBeamStiffness, EccentricCentroidCouplesAsTheClassicalBeam) {
    Section sec = offset_section();
    sec.v = kOblique;
    const Frame frame(kAxis, kOblique);
    const double l = 1.7;
    for (int32_t imod : {1, 12, 13, 14, 15, 16}) {
        FArray<double> x = coordinates(2, l);
        const FArray<double> k = stiffness(Group(sec), x, 2, imod);
        EXPECT_NEAR(local_entry(k, frame, 1, 6), -kE * sec.a * sec.yg / l, 1e-9 * max_abs(k)) << imod;
        EXPECT_NEAR(local_entry(k, frame, 1, 5), kE * sec.a * sec.zg / l, 1e-9 * max_abs(k)) << imod;
        EXPECT_NEAR(local_entry(k, frame, 1, 12), kE * sec.a * sec.yg / l, 1e-9 * max_abs(k)) << imod;
        EXPECT_NEAR(local_entry(k, frame, 7, 11), kE * sec.a * sec.zg / l, 1e-9 * max_abs(k)) << imod;
    }
}

// The quadratic 3-node variants, 17 and 18 included, carry E I of the
// plane's inertia in bending and G Ar of its reduced section in shear:
// energies of a uniform curvature and of a uniform shear strain.
TEST_F(SpaceBeamStiffness, QuadraticVariantsTakeTheirPlanesFactors) {
    Section sec;
    sec.v = kOblique;
    const Frame frame(kAxis, kOblique);
    const double l = 2.2, kappa = 1e-3, gamma = 2e-4;
    FArray<double> x = coordinates(3, l);
    // u^T K u = (rigidity) (strain)^2 L for the field `local`.
    auto expect_energy = [&](const FArray<double> &k, int32_t imod, const LocalField &local, double rigidity,
                             double strain) {
        const double want = rigidity * strain * strain * l;
        EXPECT_NEAR(energy(k, field(frame, 3, l, local), 18), want, 1e-9 * want) << imod;
    };
    for (int32_t imod : {15, 16, 17, 18}) {
        const FArray<double> k = stiffness(Group(sec), x, 3, imod);
        expect_energy(k, imod, [&](double s) { return std::array<double, 6>{0, gamma * s, 0, 0, 0, 0}; },
                      kG * sec.ar2, gamma);
        expect_energy(k, imod, [&](double s) { return std::array<double, 6>{0, 0, gamma * s, 0, 0, 0}; },
                      kG * sec.ar3, gamma);
        if (imod == 18) continue; // two linear pieces strain under a uniform curvature
        const double c = kappa;
        expect_energy(k, imod, [&](double s) { return std::array<double, 6>{0, c * s * s / 2, 0, 0, 0, c * s}; },
                      kE * sec.i3, kappa);
        expect_energy(k, imod, [&](double s) { return std::array<double, 6>{0, 0, -c * s * s / 2, 0, c * s, 0}; },
                      kE * sec.i2, kappa);
    }
}

TEST_F(SpaceBeamStiffness, CombinedElementIsTwoHalvesAssembled) {
    Section sec = offset_section();
    sec.v = kOblique;
    const Group g(sec);
    const double l = 4.0;
    FArray<double> x = coordinates(3, l, kAxis, {0.5, -1.0, 2.0}, 0.4);
    const FArray<double> k = stiffness(g, x, 3, 113);
    FArray<double> xa(6), xb(6);
    for (int32_t d = 1; d <= 3; ++d) {
        xa(d) = x(d);
        xa(3 + d) = x(6 + d);
        xb(d) = x(6 + d);
        xb(3 + d) = x(3 + d);
    }
    const FArray<double> hand = two_halves(stiffness(g, xa, 2, 13), stiffness(g, xb, 2, 13), 6);
    for (int32_t q = 1; q <= 324; ++q) EXPECT_NEAR(k(q), hand(q), 1e-12 * max_abs(hand)) << q;
    // IMOD 12 with 3 nodes is 112, 1 and 2 are 101.
    const FArray<double> k12 = stiffness(g, x, 3, 12), k112 = stiffness(g, x, 3, 112);
    const FArray<double> k1 = stiffness(g, x, 3, 1), k101 = stiffness(g, x, 3, 101);
    for (int32_t q = 1; q <= 324; ++q) {
        EXPECT_EQ(k12(q), k112(q));
        EXPECT_EQ(k1(q), k101(q));
    }
}

TEST_F(SpaceBeamStiffness, ModelsWithoutAStiffnessStop) {
    const Group g;
    FArray<double> x2 = coordinates(2, 2.0), x3 = coordinates(3, 2.0);
    struct Stop {
        int32_t inel, imod;
        std::string line;
    };
    const Stop stops[] = {{2, 3, " CAS NON PREVU DANS RIGPT2 -IMOD=           3"},
                          {2, 0, " CAS NON PREVU DANS RIGPT2 -IMOD=           0"},
                          {3, 0, " CAS NON PREVU DANS RIGPTG - INEL/IMOD=           3           0"},
                          {3, 13, " CAS NON PREVU DANS RIGPTG - INEL/IMOD=           3          13"}};
    for (const Stop &s : stops) {
        FArray<double> k(324);
        EXPECT_EQ(exit_status_of([&] {
                      rigptg(g.vpe.view(), g.vpg.view(), (s.inel == 2 ? x2 : x3).view(), k.view(), s.inel, s.imod);
                  }),
                  1);
        EXPECT_NE(screen().find(s.line), std::string::npos) << screen();
    }
    FArray<double> k(324);
    EXPECT_EQ(exit_status_of([&] { rigpt3(g.vpe.view(), g.vpg.view(), x3.view(), k.view(), 101); }), 1);
    EXPECT_NE(screen().find(" CAS NON PREVU DANS RIGPT3 - IMOD=         101"), std::string::npos);
}

// IMOD 14 divides by the reduced sections.
TEST_F(SpaceBeamStiffness, ModelFourteenRefusesAZeroReducedSection) {
    Section sec;
    sec.ar3 = 0.0;
    const Group g(sec);
    for (const auto &[inel, imod] : {std::pair{2, 14}, std::pair{3, 114}}) {
        FArray<double> x = coordinates(inel, 2.0), k(324);
        EXPECT_EQ(exit_status_of([&] { rigptg(g.vpe.view(), g.vpg.view(), x.view(), k.view(), inel, imod); }), 1);
        EXPECT_NE(screen().find("the reduced section SECTIONRD3 must be positive"), std::string::npos) << screen();
        EXPECT_NE(status_file().find("1001"), std::string::npos) << status_file();
    }
}

TEST_F(SpaceBeamStiffness, CombinedMatrixOfStiffnessAndMass) {
    Section sec;
    sec.v = kOblique;
    const Group g(sec);
    comat.a = 2.0;
    comat.b = 0.5;
    for (int32_t inel : {2, 3}) {
        const int32_t n = 6 * inel;
        FArray<double> x = coordinates(inel, 1.5), km(2 * n * n), m(n * n), frames(1);
        FArray<int32_t> none(1);
        rgm04(g.vpe.view(), g.vpg.view(), x.view(), km.view(), 11, inel, 0, none.view(), frames.view());
        const FArray<double> k = stiffness(g, x, inel, 11);
        maspt(kRho, g.vpg.view(), x.view(), m.view(), inel);
        // Packed upper triangle by columns.
        int64_t p = 0;
        for (int32_t j = 1; j <= n; ++j)
            for (int32_t i = 1; i <= j; ++i) {
                const double want = 2.0 * k(i + n * (j - 1)) + 0.5 * m(i + n * (j - 1));
                EXPECT_NEAR(km(++p), want, 1e-12 * max_abs(k)) << inel << ' ' << i << ' ' << j;
            }
    }
}

// ------------------------------------------------------------- cantilever

// Four elements along the oblique axis, clamped at the first node, a force P
// along local axis 2 at the tip; the global matrix is dense.
struct Cantilever {
    static constexpr int32_t kElements = 4;
    Formulation f;
    Section sec;
    double length = 4.0, p = 1.0e4;
    Frame frame{kAxis, kOblique};
    int32_t nodes;
    FArray<double> coords, u;

    Cantilever(Formulation form, const Section &s) : f(form), sec(s), nodes(kElements * (form.inel - 1) + 1) {
        sec.v = kOblique;
        coords = FArray<double>(3 * nodes);
        const Vec3 d = unit(kAxis);
        for (int32_t n = 0; n < nodes; ++n)
            for (int32_t c = 0; c < 3; ++c) coords(3 * n + c + 1) = length * n / (nodes - 1) * d[c];
        solve();
    }

    // Line nodes (0-based) of element e: end 1, end 2 (, middle).
    std::vector<int32_t> element_nodes(int32_t e) const {
        if (f.inel == 2) return {e, e + 1};
        return {2 * e, 2 * e + 2, 2 * e + 1};
    }
    FArray<double> element_coordinates(int32_t e) const {
        FArray<double> x(9);
        x.fill(0.0);
        const std::vector<int32_t> en = element_nodes(e);
        for (size_t k = 0; k < en.size(); ++k)
            for (int32_t c = 1; c <= 3; ++c) x(3 * int64_t(k) + c) = coords(3 * en[k] + c);
        return x;
    }
    // Distance from the clamped end of node k of element e.
    double station(int32_t e, int32_t k) const {
        const double h = length / kElements;
        return k == 0 ? e * h : k == 1 ? (e + 1) * h : (e + 0.5) * h;
    }

    void solve() {
        const int32_t ndof = 6 * nodes, free = ndof - 6;
        const Group g(sec);
        FArray<double> a(int64_t{free} * (free + 1));
        a.fill(0.0);
        for (int32_t e = 0; e < kElements; ++e) {
            FArray<double> x = element_coordinates(e);
            const FArray<double> k = stiffness(g, x, f.inel, f.imod);
            const std::vector<int32_t> en = element_nodes(e);
            const int32_t n = 6 * f.inel;
            auto eq = [&](int32_t local) { return 6 * en[size_t((local - 1) / 6)] + (local - 1) % 6 + 1 - 6; };
            for (int32_t i = 1; i <= n; ++i)
                for (int32_t j = 1; j <= n; ++j)
                    if (eq(i) >= 1 && eq(j) >= 1) a(eq(i) + int64_t{free} * (eq(j) - 1)) += k(i + n * (j - 1));
        }
        for (int32_t c = 0; c < 3; ++c) a(free - 6 + c + 1 + int64_t{free} * free) = p * frame.y[c];
        FArray<double> x(free);
        int32_t ierr = 0;
        resol(free, a.view(), x.view(), ierr);
        EXPECT_EQ(ierr, 0);
        u = FArray<double>(ndof);
        u.fill(0.0);
        for (int32_t i = 1; i <= free; ++i) u(6 + i) = x(i);
    }

    double tip_deflection() const {
        const int32_t t = 6 * (nodes - 1);
        return u(t + 1) * frame.y[0] + u(t + 2) * frame.y[1] + u(t + 3) * frame.y[2];
    }

    // The internal forces of element e.
    FArray<double> forces(int32_t e) const {
        const Group g(sec);
        FArray<double> x = element_coordinates(e), ue(18), s(18);
        const std::vector<int32_t> en = element_nodes(e);
        for (size_t k = 0; k < en.size(); ++k)
            for (int32_t d = 1; d <= 6; ++d) ue(6 * int64_t(k) + d) = u(6 * en[k] + d);
        conptg(ue.view(), x.view(), g.vpg.view(), g.vpe.view(), s.view(), f.inel, f.imod, 7);
        return s;
    }
};

class SpaceBeamCantilever : public testing::ModelSandbox {};

TEST_F(SpaceBeamCantilever, TipDeflectionIsThatOfBeamTheory) {
    const Section sec;
    const double l = 4.0, p = 1.0e4;
    const double bending = p * l * l * l / (3 * kE * sec.i3), shear = p * l / (kG * sec.ar2);
    struct Case {
        Formulation f;
        double want;
    };
    const Case cases[] = {{{2, 1}, bending + shear},    {{2, 11}, bending + shear},  {{2, 14}, bending + shear},
                          {{3, 11}, bending + shear},   {{3, 101}, bending + shear}, {{3, 111}, bending + shear},
                          {{3, 114}, bending + shear},  {{2, 12}, bending},          {{3, 112}, bending}};
    for (const Case &c : cases) {
        Section s = sec;
        if (c.f.imod % 100 == 12) s.ar2 = s.ar3 = 0.0;
        const Cantilever beam(c.f, s);
        EXPECT_NEAR(beam.tip_deflection(), c.want, 1e-10 * c.want) << c.f.inel << ' ' << c.f.imod;
    }
}

// T2 = P, M3 = P (L - x), the rest 0.  The moments of the classical,
// Euler-Bernoulli and exact 3-node recoveries follow M along the element;
// those that are constant along the element (or along each half) give the
// moment of its centre.
TEST_F(SpaceBeamCantilever, InternalForcesAtTheThreeStations) {
    struct Case {
        Formulation f;
        bool moments_along;
    };
    const Case cases[] = {{{2, 1}, true},    {{2, 11}, true},   {{2, 12}, true},    {{2, 14}, false},
                          {{3, 11}, true},   {{3, 101}, false}, {{3, 111}, true},   {{3, 112}, true},
                          {{3, 114}, false}};
    for (const Case &c : cases) {
        Section s;
        if (c.f.imod % 100 == 12) s.ar2 = s.ar3 = 0.0;
        const Cantilever beam(c.f, s);
        for (int32_t e = 0; e < Cantilever::kElements; ++e) {
            const FArray<double> r = beam.forces(e);
            for (int32_t k = 0; k < 3; ++k) {
                const double moment = beam.p * (beam.length - beam.station(e, k));
                const double tol = 1e-8 * beam.p * beam.length;
                const std::string where = std::to_string(c.f.inel) + " nodes, IMOD " + std::to_string(c.f.imod) +
                                          ", element " + std::to_string(e + 1) + ", point " + std::to_string(k + 1);
                EXPECT_NEAR(r(6 * k + 1), 0.0, tol) << where;
                EXPECT_NEAR(r(6 * k + 2), beam.p, 1e-8 * beam.p) << where;
                for (int32_t q : {3, 4, 5}) EXPECT_NEAR(r(6 * k + q), 0.0, tol) << where << " value " << q;
                if (c.moments_along || k == 2) {
                    EXPECT_NEAR(r(6 * k + 6), moment, tol) << where;
                }
            }
        }
    }
}

// ------------------------------------------------------------ recoveries

class SpaceBeamForces : public testing::ModelSandbox {};

TEST_F(SpaceBeamForces, ClassicalRecoveryLeavesLocalValues) {
    Section sec = offset_section();
    sec.v = kOblique;
    const Group g(sec);
    const Frame frame(kAxis, kOblique);
    FArray<double> x = coordinates(2, 2.0), u(12), s(18);
    for (int32_t k = 1; k <= 12; ++k) u(k) = 1e-3 * std::sin(k);
    const FArray<double> given = u;
    conptg(u.view(), x.view(), g.vpg.view(), g.vpe.view(), s.view(), 2, 1, 7);
    for (int32_t node = 0; node < 2; ++node) {
        double local[6];
        for (int32_t c = 0; c < 3; ++c) {
            local[c] = dot(frame.row(c), {given(6 * node + 1), given(6 * node + 2), given(6 * node + 3)});
            local[3 + c] = dot(frame.row(c), {given(6 * node + 4), given(6 * node + 5), given(6 * node + 6)});
        }
        const double want[6] = {local[0], local[1] - sec.zt * local[3], local[2] + sec.yt * local[3],
                                local[3], local[4], local[5]};
        for (int32_t c = 0; c < 6; ++c) EXPECT_NEAR(u(6 * node + c + 1), want[c], 1e-15) << node << ' ' << c;
    }
    // Without offsets N is the same at the three points.
    const Group centred{Section{}};
    FArray<double> v = given;
    conptg(v.view(), x.view(), centred.vpg.view(), centred.vpe.view(), s.view(), 2, 2, 7);
    EXPECT_NEAR(s(7), s(1), 1e-9 * std::fabs(s(1)));
    EXPECT_NEAR(s(13), s(1), 1e-9 * std::fabs(s(1)));
}

TEST_F(SpaceBeamForces, CodesWithoutARecoveryAndModelsWithoutOne) {
    const Group g;
    FArray<double> x2 = coordinates(2, 2.0), x3 = coordinates(3, 2.0), u(18), s(18);
    for (int32_t k = 1; k <= 18; ++k) u(k) = 1e-3 * k;
    s.fill(5.0);
    conptg(u.view(), x2.view(), g.vpg.view(), g.vpe.view(), s.view(), 2, 5, 72);
    conptg(u.view(), x3.view(), g.vpg.view(), g.vpe.view(), s.view(), 3, 11, 721);
    for (int32_t k = 1; k <= 18; ++k) EXPECT_EQ(s(k), 5.0);
    // A 2-node model without bending terms gives N and the torque only.
    conptg(u.view(), x2.view(), g.vpg.view(), g.vpe.view(), s.view(), 2, 17, 7);
    for (int32_t k : {2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) EXPECT_EQ(s(k), 0.0) << k;
    EXPECT_NE(s(1), 0.0);
    for (int32_t imod : {13, 18}) {
        auto recover = [&] { conptg(u.view(), x3.view(), g.vpg.view(), g.vpe.view(), s.view(), 3, imod, 7); };
        EXPECT_EQ(exit_status_of(recover), 1);
        EXPECT_NE(screen().find(" IMOD NON RECONNU"), std::string::npos);
    }
}

// ------------------------------------------------------------ mass and loads

class SpaceBeamLoads : public testing::ModelSandbox {};

TEST_F(SpaceBeamLoads, MassCarriesRhoALPerTranslation) {
    Section sec;
    sec.v = kOblique;
    const Group g(sec);
    const double l = 3.0, total = kRho * sec.a * l;
    const Frame frame(kAxis, kOblique);
    for (int32_t inel : {2, 3}) {
        const int32_t n = 6 * inel;
        FArray<double> x = coordinates(inel, l), m(n * n);
        calmas.mass = 0.0;
        maspt(kRho, g.vpg.view(), x.view(), m.view(), inel);
        EXPECT_NEAR(calmas.mass, total, 1e-12 * total);
        for (const Vec3 &t : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}, unit({0.3, -0.4, 0.5})}) {
            const FArray<double> u = field(Frame({1, 0, 0}, {0, 1, 0}), inel, l, [&](double) {
                return std::array<double, 6>{t[0], t[1], t[2], 0, 0, 0};
            });
            EXPECT_NEAR(energy(m, u, n), total, 1e-10 * total) << inel;
        }
        // The rotation about the axis carries rho J L.
        const FArray<double> twist =
            field(frame, inel, l, [](double) { return std::array<double, 6>{0, 0, 0, 1, 0, 0}; });
        EXPECT_NEAR(energy(m, twist, n), kRho * sec.j * l, 1e-10 * kRho * sec.j * l) << inel;
        for (int32_t i = 1; i <= n; ++i)
            for (int32_t j = 1; j <= n; ++j) EXPECT_EQ(m(i + n * (j - 1)), m(j + n * (i - 1)));
    }
    // Three nodes: the two halves, node 3 shared.
    FArray<double> x3 = coordinates(3, l), m3(324), half(144);
    maspt(kRho, g.vpg.view(), x3.view(), m3.view(), 3);
    FArray<double> xa = coordinates(2, l / 2);
    maspt(kRho, g.vpg.view(), xa.view(), half.view(), 2);
    const FArray<double> hand = two_halves(half, half, 6);
    for (int32_t q = 1; q <= 324; ++q) EXPECT_NEAR(m3(q), hand(q), 1e-12 * max_abs(hand)) << q;
}

TEST_F(SpaceBeamLoads, SelfWeightOfAHorizontalMember) {
    const Section sec;
    const Group g(sec);
    const double l = 4.0, w = 7.7e4, q = -w * sec.a * l; // weight along -Z
    FArray<double> x = coordinates(2, l, {1.0, 0.0, 0.0}), f(18), body{0.0, 0.0, -w};
    poi4(f.view(), g.vpe.view(), g.vpg.view(), x.view(), body.view(), 2);
    // Forces q/2 along Z; moments about Y of the uniform load, -q L / 12
    // at node 1 (rotation about Y is -dW/dx).
    const double want[12] = {0, 0, q / 2, 0, -q * l / 12, 0, 0, 0, q / 2, 0, q * l / 12, 0};
    for (int32_t k = 1; k <= 12; ++k) EXPECT_NEAR(f(k), want[k - 1], 1e-12 * std::fabs(q) * l) << k;
    // Three nodes, oblique: the two halves, and the whole weight.
    Section oblique;
    oblique.v = kOblique;
    const Group go(oblique);
    FArray<double> x3 = coordinates(3, l), xa = coordinates(2, l / 2), half(12);
    poi4(f.view(), go.vpe.view(), go.vpg.view(), x3.view(), body.view(), 3);
    EXPECT_NEAR(f(3) + f(9) + f(15), q, 1e-12 * std::fabs(q));
    EXPECT_NEAR(f(1) + f(7) + f(13), 0.0, 1e-12 * std::fabs(q));
    poi4(half.view(), go.vpe.view(), go.vpg.view(), xa.view(), body.view(), 2);
    for (int32_t k = 1; k <= 6; ++k) {
        EXPECT_NEAR(f(k), half(k), 1e-12 * std::fabs(q) * l) << k;
        EXPECT_NEAR(f(12 + k), half(6 + k) + half(k), 1e-12 * std::fabs(q) * l) << k;
    }
}

TEST_F(SpaceBeamLoads, GeometricStiffnessOfTheAxialForce) {
    Section sec;
    sec.v = kOblique;
    const Group g(sec);
    const Frame frame(kAxis, kOblique);
    const double l = 2.0, stretch = 1e-4;
    FArray<double> x = coordinates(2, l), u(12), k1(144), k2(144);
    u.fill(0.0);
    for (int32_t c = 0; c < 3; ++c) u(7 + c) = stretch * frame.x[c];
    k1.fill(1.0);
    k2.fill(1.0);
    ksigpt(k1.view(), x.view(), u.view(), g.vpe.view(), g.vpg.view());
    const double n = kE * sec.a * stretch / l;
    ksigpt2(k2.view(), x.view(), n, g.vpe.view(), g.vpg.view());
    for (int32_t q = 1; q <= 144; ++q) EXPECT_NEAR(k1(q), k2(q), 1e-9 * n) << q;
    EXPECT_NEAR(local_entry(k2, frame, 2, 2), 1.2 * n / l, 1e-9 * n);
    EXPECT_NEAR(local_entry(k2, frame, 3, 5), -0.1 * n, 1e-9 * n);
    EXPECT_NEAR(local_entry(k2, frame, 6, 12), -n * l / 30, 1e-9 * n);
    for (int32_t j = 1; j <= 12; ++j) {
        EXPECT_NEAR(local_entry(k2, frame, 1, j), 0.0, 1e-9 * n) << j;
        EXPECT_NEAR(local_entry(k2, frame, 4, j), 0.0, 1e-9 * n) << j;
    }
    ksigpt2(k2.view(), x.view(), 0.0, g.vpe.view(), g.vpg.view());
    for (int32_t q = 1; q <= 144; ++q) EXPECT_EQ(k2(q), 0.0);
}

// ------------------------------------------------------------------- axes

class SpaceBeamAxes : public testing::ModelSandbox {};

TEST_F(SpaceBeamAxes, OnlyThePerpendicularPartOfTheReferenceCounts) {
    const Vec3 x = unit(kAxis);
    Vec3 v = kOblique, z{};
    calax3(x, v, z);
    const Frame frame(kAxis, kOblique);
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(v[c], frame.y[c], 1e-15);
        EXPECT_NEAR(z[c], frame.z[c], 1e-15);
    }
}

// A reference vector along the beam stops the run in calax3 whichever
// routine asks for the axes; the classical stiffness lists the given
// vector and the end coordinates.
TEST_F(SpaceBeamAxes, ReferenceAlongTheBeamStops) {
    Section sec;
    sec.v = {2.0, 4.0, 4.0}; // along (1, 2, 2)
    const Group g(sec);
    FArray<double> x2 = coordinates(2, 3.0), x3 = coordinates(3, 3.0), k(324), f(18), u(18), body(3);
    u.fill(0.0);
    body.fill(1.0);
    const std::vector<std::function<void()>> callers = {
        [&] { maspt(kRho, g.vpg.view(), x2.view(), k.view(), 2); },
        [&] { poi4(f.view(), g.vpe.view(), g.vpg.view(), x2.view(), body.view(), 2); },
        [&] { ksigpt(k.view(), x2.view(), u.view(), g.vpe.view(), g.vpg.view()); },
        [&] { ksigpt2(k.view(), x2.view(), 1.0, g.vpe.view(), g.vpg.view()); },
        [&] { rigptg(g.vpe.view(), g.vpg.view(), x2.view(), k.view(), 2, 13); },
        [&] { rigptg(g.vpe.view(), g.vpg.view(), x3.view(), k.view(), 3, 11); },
        [&] { conptg(u.view(), x2.view(), g.vpg.view(), g.vpe.view(), f.view(), 2, 14, 7); },
        [&] { conptg(u.view(), x3.view(), g.vpg.view(), g.vpe.view(), f.view(), 3, 15, 7); }};
    for (size_t c = 0; c < callers.size(); ++c) {
        const size_t before = screen().size();
        EXPECT_EQ(exit_status_of(callers[c]), 1) << c;
        const std::string out = screen().substr(before);
        EXPECT_NE(out.find("          Premier axe d'inertie ("), std::string::npos) << c << out;
        EXPECT_NE(out.find(") confondu avec\n          l'axe de la poutre de coordonnees :\n"), std::string::npos)
            << out;
        // The record ends at the coordinates it has no values for.
        EXPECT_EQ(out.find("ERREUR"), std::string::npos) << out;
    }
    const size_t before = screen().size();
    EXPECT_EQ(exit_status_of([&] { rigptg(g.vpe.view(), g.vpg.view(), x2.view(), k.view(), 2, 1); }), 1);
    const std::string out = screen().substr(before);
    EXPECT_NE(out.find("          Premier axe d'inertie ( 0.20000E+01 0.40000E+01 0.40000E+01) confondu avec\n"
                       "          l'axe de la poutre de coordonnees : 0.50000E+00-0.10000E+01 0.20000E+01 0.15000E+01"
                       " 0.10000E+01 0.40000E+01\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\n          ERREUR D UTILISATION ** ARRET DU PROGRAMME **"), std::string::npos) << out;
    EXPECT_NE(listing().find("ERREUR D UTILISATION ** ARRET DU PROGRAMME **"), std::string::npos);
}

} // namespace
} // namespace voran
