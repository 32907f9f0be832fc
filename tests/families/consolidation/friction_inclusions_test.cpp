// Element routines of the inclusions with friction (families 435 to 437)
// against hand-computed matrices: a horizontal KRB2 of length L, EA and cI
// has, in component order (x1 x2 y1 y2 r1 r2 s1 s2), the bar stiffness EA/L
// [1 -1; -1 1] on every pair of (x, s) and the interaction cI L/6 [2 1; 1 2]
// on the slips; a bar along any axis has the bar terms k c_a c_b; the tip
// element's only term; the axis conventions of geo435; the interaction
// matrix under IMET 2; the stored-force vector of code 553; the beam's
// bending part and its own forces.
#include "families/consolidation/friction_inclusions.hpp"
#include "fe/family_routines.hpp"
#include "fe/local_frames.hpp"

#include "kernel/fortio/format.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/families/reinforced_soil_fixture.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace voran {
namespace {

constexpr double kEA = 1.0e5, kCi = 1.0e3;

class FrictionElements : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    FrictionElements() : ElementWork(3, 21) {}
    ElementCall c;
    int32_t ndim = 2, n = 2, m = 8;

    void SetUp() override {
        ModelSandbox::SetUp();
        asse.nsym = 1;
        plas.imet = 0;
        modex.keyword = "LINE";
    }

    // A KR group: NM 2 (density, E = kEA), ICINT 1 (cI), the section 1 in
    // slot NCM.
    void bar_group(double ci = kCi) {
        kprop.fill(0);
        kprop(1) = 1;
        kprop(2) = ndim == 2 ? 1 : 4;
        kprop(elem.ncg - 1) = 1;
        vprop.fill(0.0);
        const std::vector<double> slots{2, 0, 0, 0.0, kEA, 1, ci};
        for (std::size_t k = 0; k < slots.size(); ++k) vprop(int64_t(k) + 1) = slots[k];
        vprop(elem.ncm) = 1.0;
    }

    // An element of `type` on the given node coordinates, set up.
    void element(const std::string &type, const std::vector<double> &coords, int32_t dim) {
        ndim = codl.ndim = dim;
        n = static_cast<int32_t>(coords.size()) / dim;
        m = (3 * dim - 2) * n;
        for (std::size_t k = 0; k < coords.size(); ++k) vcore(int64_t(k) + 1) = coords[k];
        for (int32_t k = 1; k <= n; ++k) nodes(k) = k;
        std::string t = type;
        t.resize(8, ' ');
        c = element_call(1, n, m, t);
        run(1);
    }
    void run(int32_t icod) {
        c.icod = icod;
        for (int32_t k = 1; k <= m; ++k) kloce(k) = k;
        if (c.type[1] == 'W')
            elm437(c);
        else
            elm435(c);
    }
    double k(int32_t r, int32_t s) const { return vke(r + int64_t(s - 1) * m); }
};

TEST_F(FrictionElements, HorizontalBarHasTheBarAndInteractionTerms) {
    bar_group();
    const double l = 0.5;
    element("KRB2", {0.0, 0.0, l, 0.0}, 2);
    EXPECT_EQ(c.npi, 2);
    run(2);
    EXPECT_EQ(c.idle, 8);
    const double kb = kEA / l, a = kCi * l / 3.0, b = kCi * l / 6.0;
    // Expected, component order x1 x2 y1 y2 r1 r2 s1 s2.
    std::vector<std::vector<double>> e(8, std::vector<double>(8, 0.0));
    for (int32_t p : {1, 7})
        for (int32_t q : {1, 7})
            for (int32_t i = 0; i < 2; ++i)
                for (int32_t j = 0; j < 2; ++j) e[p - 1 + i][q - 1 + j] += i == j ? kb : -kb;
    e[6][6] += a;
    e[7][7] += a;
    e[6][7] += b;
    e[7][6] += b;
    for (int32_t r = 1; r <= 8; ++r)
        for (int32_t s = 1; s <= 8; ++s) EXPECT_NEAR(k(r, s), e[r - 1][s - 1], 1e-9 * kb) << r << " " << s;
    // The equation numbers come back as x1 x2 y1 y2 r1 r2 s1 s2.
    const std::vector<int32_t> order{1, 5, 2, 6, 3, 7, 4, 8};
    for (int32_t r = 1; r <= 8; ++r) EXPECT_EQ(kloce(r), order[std::size_t(r - 1)]) << r;
}

// Code 7 (the element results of the linear modules) gives the normal force
// of the bar from the axial displacements and slips: N = E S (a2 - a1) / L,
// a_i = c . u_i + s_i, at both ends and the middle.
TEST_F(FrictionElements, LinearResultsGiveTheNormalForceOfTheBar) {
    bar_group();
    const double l = 0.5;
    element("KRB2", {0.0, 0.0, l, 0.0}, 2);
    for (int32_t k = 1; k <= m; ++k) vdle(k) = 0.0;
    vdle(5) = 1.0e-3; // u of node 2
    vdle(6) = 7.0e-3; // v of node 2: across the bar, no force
    vdle(8) = 2.0e-4; // slip of node 2
    for (int32_t p = 1; p <= 3; ++p) vpts(p) = 0.0;
    run(7);
    for (int32_t p = 1; p <= 3; ++p) EXPECT_NEAR(vpts(p), kEA * 1.2e-3 / l, 1e-9) << p;
}

TEST_F(FrictionElements, InclinedBarsCarryTheirAxisInEveryDimension) {
    struct Case {
        const char *type;
        std::vector<double> coords;
        int32_t dim;
        std::vector<double> axis; // c, then 1 for the slip
    };
    const double d = 1.0 / std::sqrt(3.0);
    const std::vector<Case> cases{
        {"KRB2", {0.0, 0.0, 0.6, 0.8}, 2, {0.6, 0.8, 1.0}},
        {"KRB2", {0.6, 0.8, 0.0, 0.0}, 2, {0.6, 0.8, 1.0}}, // reversed: the same axis
        {"KRT2", {0.0, 0.0, 0.0, d, d, d}, 3, {d, d, d, 1.0}},
        {"KRT2", {0.0, 0.0, 0.0, 0.0, 0.6, -0.8}, 3, {0.0, -0.6, 0.8, 1.0}}, // descending
    };
    for (const Case &cs : cases) {
        bar_group(0.0);
        element(cs.type, cs.coords, cs.dim);
        run(2);
        const int32_t v = ndim + 1;
        auto pos = [&](int32_t i, int32_t a) { return a <= ndim ? (a - 1) * n + i : 3 * (ndim - 1) * n + i; };
        for (int32_t i = 1; i <= 2; ++i)
            for (int32_t j = 1; j <= 2; ++j)
                for (int32_t a = 1; a <= v; ++a)
                    for (int32_t b = 1; b <= v; ++b)
                        EXPECT_NEAR(k(pos(i, a), pos(j, b)),
                                    (i == j ? kEA : -kEA) * cs.axis[std::size_t(a - 1)] * cs.axis[std::size_t(b - 1)],
                                    1e-9 * kEA)
                            << cs.type << " " << i << j << a << b;
    }
}

TEST_F(FrictionElements, GeometryConventions) {
    struct Case {
        std::vector<double> x;
        int32_t dim;
        double alpha, beta, e;
    };
    const double pi = std::numbers::pi;
    const std::vector<Case> cases{
        {{2.0, 0.0, 0.0, 0.0}, 2, 0.0, 0.0, -2.0},        // second node at smaller x: node 2 at -L
        {{0.0, 0.0, 0.0, 3.0}, 2, pi / 2.0, 0.0, 3.0},    // vertical: alpha = pi/2 exactly
        {{0.0, 0.0, 0.0, 0.0, 0.0, -2.0}, 3, -pi / 2.0, pi / 2.0, -2.0}, // descending: node 2 at -L
        {{0.0, 0.0, 0.0, -1.0, 0.0, 0.0}, 3, pi, 0.0, 1.0}, // level, towards -x: the azimuth turns
    };
    for (const Case &cs : cases) {
        FArray<double> x(6);
        for (std::size_t k = 0; k < cs.x.size(); ++k) x(int64_t(k) + 1) = cs.x[k];
        double alpha = -1.0, beta = -1.0, l = 0.0;
        std::array<double, 4> axis{};
        std::array<double, 9> local{};
        geo435(x.view(), alpha, beta, axis, local, l, cs.dim);
        EXPECT_NEAR(alpha, cs.alpha, 1e-15);
        EXPECT_NEAR(beta, cs.beta, 1e-15);
        EXPECT_DOUBLE_EQ(l, std::fabs(cs.e));
        EXPECT_DOUBLE_EQ(local[std::size_t(cs.dim)], cs.e);
        EXPECT_DOUBLE_EQ(local[std::size_t(2 * cs.dim)], cs.e / 2.0);
        EXPECT_EQ(axis[std::size_t(cs.dim)], 1.0);
        if (cs.dim == 3) {
            EXPECT_GE(axis[2], 0.0);
        }
    }
    // The vertical 2D bar's alpha is pi/2 exactly.
    FArray<double> x{0.0, 0.0, 0.0, 3.0};
    double alpha = 0.0, beta = 0.0, l = 0.0;
    std::array<double, 4> axis{};
    std::array<double, 9> local{};
    geo435(x.view(), alpha, beta, axis, local, l, 2);
    EXPECT_EQ(alpha, pi / 2.0);
}

TEST_F(FrictionElements, TipElementHasOnlyItsSlipStiffness) {
    for (int32_t dim : {2, 3}) {
        kprop.fill(0);
        kprop(elem.ncg - 1) = 1;
        vprop.fill(0.0);
        vprop(4) = 1.0;
        vprop(5) = 2.5e3;
        element("KPP1", std::vector<double>(std::size_t(dim), 1.0), dim);
        EXPECT_EQ(c.npi, 1);
        run(2);
        const int32_t ndn = 3 * dim - 2;
        for (int32_t r = 1; r <= ndn; ++r)
            for (int32_t s = 1; s <= ndn; ++s) EXPECT_EQ(k(r, s), r == ndn && s == ndn ? 2.5e3 : 0.0) << r << s;
        // Stored forces give a tip nothing.
        for (int32_t r = 1; r <= ndn; ++r) vfe(r) = 7.0;
        run(553);
        for (int32_t r = 1; r <= ndn; ++r) EXPECT_EQ(vfe(r), 0.0);
    }
}

TEST_F(FrictionElements, ThreeNodeBarIntegratesOnThreePointsAlsoForCode11) {
    bar_group();
    element("KRB3", {0.0, 0.0, 2.0, 0.0, 1.0, 0.0}, 2);
    c.npi = 0;
    run(11);
    EXPECT_EQ(c.npi, 3);
    run(2);
    // Interaction on the slips: cI L / 30 [4 -1 2; -1 4 2; 2 2 16].
    const double f = kCi * 2.0 / 30.0, bar = kEA / 2.0 / 3.0;
    const double inter[3][3] = {{4, -1, 2}, {-1, 4, 2}, {2, 2, 16}};
    const double axial[3][3] = {{7, 1, -8}, {1, 7, -8}, {-8, -8, 16}};
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j)
            EXPECT_NEAR(k(9 + i, 9 + j), f * inter[i - 1][j - 1] + bar * axial[i - 1][j - 1], 1e-9 * kEA) << i << j;
}

TEST_F(FrictionElements, TangentMethodReducesTheInteractionOnlyWhenEveryPointYields) {
    testing::state_layout(2);
    plas.imet = 2;
    for (const auto &[s1, s2, expected] : {std::tuple{3.0, 4.0, kCi / 1000.0}, std::tuple{3.0, 2.0, kCi},
                                           std::tuple{5.0, 5.0, kCi / 1000.0}, std::tuple{0.0, 0.0, kCi}}) {
        FArray<double> d(18), varp(100), law{1.0, kCi};
        varp.fill(0.0);
        varp(reinforced_soil_slot(6, 1)) = s1;
        varp(reinforced_soil_slot(6, 2)) = s2;
        int32_t stride = -1;
        clp435(d.view(), law.view(), varp.view(), FView<double>(), FView<double>(), stride, 2, 2, 2);
        EXPECT_EQ(stride, 9);
        for (int32_t p = 0; p < 2; ++p)
            for (int32_t r = 1; r <= 9; ++r) EXPECT_EQ(d(9 * p + r), r == 9 ? expected : 0.0) << s1 << s2 << r;
    }
}

TEST_F(FrictionElements, StoredForcesUseTheSinglePrecisionCoefficients) {
    bar_group();
    element("KRB2", {0.0, 0.0, 4.0, 0.0}, 2);
    for (int32_t k = 1; k <= 6; ++k) vpts(k) = 0.0;
    vpts(4) = 3.0; // q1
    vpts(5) = 5.0; // q2
    run(553);
    EXPECT_EQ(vfe(4), 0.2083333283662796 * 5.0 + 0.1041666641831398 * 3.0);
    EXPECT_EQ(vfe(8), 0.2083333283662796 * 3.0 + 0.1041666641831398 * 5.0);
    // A normal force N (tension) pulls node 1 along -c and node 2 along +c,
    // on the displacements and on the slips.
    for (int32_t k = 1; k <= 6; ++k) vpts(k) = 0.0;
    vpts(1) = vpts(2) = vpts(3) = 10.0;
    run(553);
    const std::vector<double> expected{-10.0, 0.0, 0.0, -10.0, 10.0, 0.0, 0.0, 10.0};
    for (int32_t r = 1; r <= 8; ++r) EXPECT_DOUBLE_EQ(vfe(r), expected[std::size_t(r - 1)]) << r;
}

// A KWB2 group: beam model 1, density 0, E, nu 0, then the interaction law
// (NM 4); section A, Ar 0, I, e 0 from slot NCM + 1.
TEST_F(FrictionElements, BeamWithFrictionAddsTheBendingWithoutAxialStiffness) {
    const double e = 2000.0, l = 2.0, inertia = 0.5, area = 0.1;
    kprop.fill(0);
    kprop(1) = 1;
    kprop(2) = 1;
    kprop(elem.ncg - 1) = 1;
    vprop.fill(0.0);
    const std::vector<double> slots{4, 0, 0, 0.0, e, 0.0, 0.0, 1, 0.0};
    for (std::size_t k = 0; k < slots.size(); ++k) vprop(int64_t(k) + 1) = slots[k];
    vprop(elem.ncm + 1) = area;
    vprop(elem.ncm + 3) = inertia;
    element("KWB2", {0.0, 0.0, l, 0.0}, 2);
    run(2);
    // Component order x1 x2 y1 y2 r1 r2 s1 s2.
    const double ea = e * area / l, ei = e * inertia;
    EXPECT_NEAR(k(1, 1), ea, 1e-9);
    EXPECT_NEAR(k(1, 7), ea, 1e-9);
    EXPECT_NEAR(k(1, 8), -ea, 1e-9);
    EXPECT_NEAR(k(3, 3), 12.0 * ei / (l * l * l), 1e-9);
    EXPECT_NEAR(k(3, 5), 6.0 * ei / (l * l), 1e-9);
    EXPECT_NEAR(k(5, 5), 4.0 * ei / l, 1e-9);
    EXPECT_NEAR(k(5, 6), 2.0 * ei / l, 1e-9);
    EXPECT_NEAR(k(3, 7), 0.0, 1e-12);
    // The own forces of the residual equal K U without the interaction:
    // the axial part c f_i, f_i and, under the tangent method, the bending.
    FArray<double> u{1e-3, 2e-3, 3e-4, 4e-4, -1e-4, 5e-4, 2e-4, -3e-4}; // node order
    // Local axial forces of a_i = u_i + s_i: f1 = EA/L (a1 - a2), f2 = -f1.
    const double a1 = u(1) + u(4), a2 = u(5) + u(8);
    FArray<double> bar{ea * (a1 - a2), 0.0, -ea * (a1 - a2), 0.0};
    FArray<double> kb(36), f(8);
    kb.fill(0.0);
    f.fill(0.0);
    // The bending matrix in node order (U, V, rotation per node).
    const double b[4][4] = {{12, 6 * l, -12, 6 * l}, {6 * l, 4 * l * l, -6 * l, 2 * l * l},
                            {-12, -6 * l, 12, -6 * l}, {6 * l, 2 * l * l, -6 * l, 4 * l * l}};
    const int32_t idx[4] = {2, 3, 5, 6};
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t s = 0; s < 4; ++s) kb(idx[r] + int64_t(idx[s] - 1) * 6) = ei / (l * l * l) * b[r][s];
    add_friction_beam_forces(f.view(), bar.view(), kb.view(), u.view(), {1.0, 0.0, 1.0, 0.0}, 2, 2, true);
    // The same from the element matrix: K U with cI = 0, back in node order.
    for (int32_t i = 1; i <= 8; ++i) vdle(i) = u(i);
    run(6);
    const std::vector<int32_t> node_of{1, 5, 2, 6, 3, 7, 4, 8};
    for (int32_t r = 1; r <= 8; ++r) EXPECT_NEAR(f(node_of[std::size_t(r - 1)]), vfe(r), 1e-9) << r;
}

// Code 7 (the element results of the linear modules) gives the beam forces
// of a beam with friction from u + s c, the values turned out of the nodes'
// frames: node 2 has a frame at pi (radians, as stored), so its local u of
// -1e-3 is a global 1e-3; with its slip 2e-4, N = E A 1.2e-3 / L at every
// point, no shear and no moment.
TEST_F(FrictionElements, LinearResultsGiveTheForcesOfTheBeamWithFriction) {
    const double e = 2000.0, l = 2.0, inertia = 0.5, area = 0.1;
    kprop.fill(0);
    kprop(1) = 1;
    kprop(2) = 1;
    kprop(elem.ncg - 1) = 1;
    vprop.fill(0.0);
    const std::vector<double> slots{4, 0, 0, 0.0, e, 0.0, 0.0, 1, 0.0};
    for (std::size_t k = 0; k < slots.size(); ++k) vprop(int64_t(k) + 1) = slots[k];
    vprop(elem.ncm + 1) = area;
    vprop(elem.ncm + 3) = inertia;
    element("KWB2", {0.0, 0.0, l, 0.0}, 2);
    c.nrep = 1;
    krep(1) = 2;
    vrep(1) = std::acos(-1.0);
    c.krep = krep.view();
    c.vrep = vrep.view();
    for (int32_t k = 1; k <= m; ++k) vdle(k) = 0.0;
    vdle(5) = -1.0e-3; // u of node 2 in its frame
    vdle(8) = 2.0e-4;  // slip of node 2
    vpts.fill(-7.0);
    run(7);
    for (int32_t p = 1; p <= 3; ++p) {
        EXPECT_NEAR(vpts(3 * (p - 1) + 1), e * area * 1.2e-3 / l, 1e-9) << p;
        EXPECT_NEAR(vpts(3 * (p - 1) + 2), 0.0, 1e-9) << p;
        EXPECT_NEAR(vpts(3 * (p - 1) + 3), 0.0, 1e-9) << p;
    }
}

TEST_F(FrictionElements, InactiveGroupLeavesOtherCodesUntouched) {
    bar_group();
    element("KRB2", {0.0, 0.0, 1.0, 0.0}, 2);
    kprop(elem.ncg - 1) = 0;
    vke.fill(-1.0);
    c.idle = -5;
    run(2);
    EXPECT_EQ(vke(1), -1.0);
    EXPECT_EQ(c.idle, -5);
}

TEST_F(FrictionElements, CreepOfABeamWithFrictionStopsThePlainWay) {
    kprop.fill(0);
    kprop(1) = 2;
    kprop(elem.ncg - 1) = 1;
    vprop.fill(0.0);
    const std::vector<double> slots{5, 0, 0, 0.0, 2000.0, 0.0, 2000.0, 0.0, 1, 0.0};
    for (std::size_t k = 0; k < slots.size(); ++k) vprop(int64_t(k) + 1) = slots[k];
    vprop(elem.ncm + 1) = 0.1;
    vprop(elem.ncm + 3) = 0.5;
    element("KWB2", {0.0, 0.0, 2.0, 0.0}, 2);
    bfgs.iter = bfgs.incr = 1;
    plas.imet = 1;
    EXPECT_EQ(testing::exit_status_of([&] { run(51); }), 1);
    EXPECT_NE(read_file("study.mesg").find("9999"), std::string::npos);
}

// A frame at the second node of a 3D three-node bar turns only its
// displacement rows and columns, 2, 5 and 8 in component order, and the
// nodal forces of its stored results (code 553) at that node.
TEST_F(FrictionElements, NodalFrameTurnsOnlyTheNodesDisplacements) {
    const double d = 1.0 / std::sqrt(3.0);
    std::vector<std::vector<double>> plain(22, std::vector<double>(22, 0.0));
    std::vector<double> stored(22, 0.0);
    for (int32_t frames : {0, 1}) {
        bar_group();
        element("KRT3", {0.0, 0.0, 0.0, 2 * d, 2 * d, 2 * d, d, d, d}, 3);
        c.nrep = frames;
        krep(1) = 2;
        vrep(1) = 30.0;
        vrep(2) = 20.0;
        c.krep = krep.view();
        c.vrep = vrep.view();
        run(2);
        auto turned = [](int32_t r) { return r == 2 || r == 5 || r == 8; };
        bool changed = false;
        for (int32_t r = 1; r <= 21; ++r)
            for (int32_t s2 = 1; s2 <= 21; ++s2) {
                if (frames == 0) {
                    plain[std::size_t(r)][std::size_t(s2)] = k(r, s2);
                } else if (!turned(r) && !turned(s2)) {
                    EXPECT_EQ(k(r, s2), plain[std::size_t(r)][std::size_t(s2)]) << r << " " << s2;
                } else if (std::fabs(k(r, s2) - plain[std::size_t(r)][std::size_t(s2)]) > 1e-6) {
                    changed = true;
                }
            }
        if (frames == 1) {
            EXPECT_TRUE(changed);
        }
        // The nodal forces of the stored results (code 553): R^T of the
        // global ones at node 2 (7 values a node), the others as they are.
        for (int32_t k = 1; k <= 12; ++k) vpts(k) = 10.0 * std::sin(0.3 * k);
        vfe.fill(0.0);
        run(553);
        if (frames == 0) {
            for (int32_t i = 1; i <= 21; ++i) stored[std::size_t(i)] = vfe(i);
            EXPECT_GT(std::fabs(stored[8]) + std::fabs(stored[9]) + std::fabs(stored[10]), 1e-3);
        } else {
            FArray<double> r(9);
            calp(r.view(), 30.0, -20.0, 3);
            for (int32_t i = 1; i <= 21; ++i) {
                double want = stored[std::size_t(i)];
                if (i >= 8 && i <= 10) {
                    want = 0.0;
                    for (int32_t k = 1; k <= 3; ++k) want += r(k + 3 * (i - 8)) * stored[std::size_t(7 + k)];
                }
                EXPECT_NEAR(vfe(i), want, 1e-12 * (1.0 + std::fabs(want))) << i;
            }
        }
    }
}

// A 3D beam with friction (KWT2) whose second node has a frame turned by
// (30, 20): its values given in that frame, displacements and rotations
// alike, give the beam forces of the same values on the global axes
// (code 7), and its residual forces (code 50, tangent method) and the
// nodal forces of its stored results (code 553) are the global ones turned
// into the frame, the slips as they are.
TEST_F(FrictionElements, SpaceBeamWithFrictionTurnsRotationsAtFrameNodes) {
    const double e = 2000.0, l = 2.0;
    const FArray<double> global{1e-3, 2e-3, -1e-3, 3e-4, -2e-4, 1e-4, 2e-4,
                                -2e-3, 5e-4, 1.5e-3, -4e-4, 6e-4, 2e-4, -3e-4};
    const auto setup = [&](int32_t frames) {
        kprop.fill(0);
        kprop(1) = 1;
        kprop(2) = 1;
        kprop(elem.ncg - 1) = 1;
        vprop.fill(0.0);
        const std::vector<double> slots{4, 0, 0, 0.0, e, 0.0, 0.0, 1, 0.0};
        for (std::size_t k = 0; k < slots.size(); ++k) vprop(int64_t(k) + 1) = slots[k];
        const std::vector<double> section{0.1, 0.0, 0.0, 0.02, 0.5, 0.3, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0};
        for (std::size_t k = 0; k < section.size(); ++k) vprop(elem.ncm + 1 + int64_t(k)) = section[k];
        element("KWT2", {0.0, 0.0, 0.0, l, 0.0, 0.0}, 3);
        c.nrep = frames;
        krep(1) = 2;
        vrep(1) = 30.0 * std::numbers::pi / 180.0;
        vrep(2) = 20.0 * std::numbers::pi / 180.0;
        c.krep = krep.view();
        c.vrep = vrep.view();
        plas.imet = 2;
    };
    // R has the frame's axes as columns: local = R^T global at node 2.
    FArray<double> r(9);
    calp(r.view(), 30.0 * std::numbers::pi / 180.0, -20.0 * std::numbers::pi / 180.0, 3);
    const auto to_frame = [&](const FArray<double> &g) {
        FArray<double> v = g;
        for (int64_t first : {8, 11})
            for (int32_t i = 1; i <= 3; ++i) {
                double sum = 0.0;
                for (int32_t k = 1; k <= 3; ++k) sum += r(k + 3 * (i - 1)) * g(first + k - 1);
                v(first + i - 1) = sum;
            }
        return v;
    };
    std::vector<double> forces, residual, stored;
    for (int32_t frames : {0, 1}) {
        SCOPED_TRACE(frames);
        setup(frames);
        const FArray<double> values = frames == 0 ? global : to_frame(global);
        for (int32_t k = 1; k <= m; ++k) vdle(k) = values(k);
        vpts.fill(0.0);
        run(7);
        for (int32_t p = 1; p <= 18; ++p) {
            if (frames == 0) forces.push_back(vpts(p));
            else EXPECT_NEAR(vpts(p), forces[std::size_t(p - 1)], 1e-9 * (1.0 + std::fabs(forces[std::size_t(p - 1)]))) << p;
        }
        for (int32_t k = 1; k <= m; ++k) vdle(k) = values(k);
        vfe.fill(0.0);
        vlong.fill(0.0);
        run(50);
        FArray<double> f(m);
        for (int32_t k = 1; k <= m; ++k) f(k) = vfe(k);
        if (frames == 0) {
            const FArray<double> turned = to_frame(f);
            for (int32_t k = 1; k <= m; ++k) residual.push_back(turned(k));
        } else {
            for (int32_t k = 1; k <= m; ++k)
                EXPECT_NEAR(f(k), residual[std::size_t(k - 1)], 1e-9 * (1.0 + std::fabs(residual[std::size_t(k - 1)])))
                    << k;
        }
        // The nodal forces of stored results (code 553) go to the frames too.
        for (int32_t k = 1; k <= 18; ++k) vpts(k) = 10.0 * std::sin(0.3 * k);
        vfe.fill(0.0);
        run(553);
        for (int32_t k = 1; k <= m; ++k) f(k) = vfe(k);
        if (frames == 0) {
            const FArray<double> turned = to_frame(f);
            for (int32_t k = 1; k <= m; ++k) stored.push_back(turned(k));
        } else {
            for (int32_t k = 1; k <= m; ++k)
                EXPECT_NEAR(f(k), stored[std::size_t(k - 1)], 1e-9 * (1.0 + std::fabs(stored[std::size_t(k - 1)])))
                    << k;
        }
    }
    double size = 0.0, stored_size = 0.0;
    for (double v : forces) size = std::max(size, std::fabs(v));
    for (int64_t k : {8, 9, 10}) stored_size = std::max(stored_size, std::fabs(stored[std::size_t(k - 1)]));
    EXPECT_GT(size, 1e-3);
    EXPECT_GT(stored_size, 1e-3); // the framed node carries stored forces
}

class FrictionPrinters : public testing::ModelSandbox, public testing::PrinterWork {
  protected:
    FrictionPrinters() : PrinterWork(2, 2, 3, 18, 1, 200) {}
};

// The 3D beam tables (N, T2, T3 then M1, M2, M3 at node 1, node 2, the
// middle) and two point lines per 2-node beam with friction: N at the node,
// variables 1, 4 and 2 of the point from the state vector.
TEST_F(FrictionPrinters, SpaceBeamsWithFrictionPrintTheirTablesAndPoints) {
    codl.ndim = 3;
    codl.nnt = 3;
    elem.nelt = 2;
    lvec.lbuf = 100000000;
    lvec.npage = 1;
    cont.nsig = 18;
    plas.npg = 2;
    tvplas.nvar = 6;
    const int32_t conn[4] = {1, 2, 2, 3};
    for (int32_t i = 1; i <= 4; ++i) knte(i) = conn[i - 1];
    kpnte(1) = 1;
    kpnte(2) = 3;
    kpnte(3) = 5;
    kpgre(1) = kpgre(2) = 1;
    kimrc(1) = 1;
    kimrc(2) = 0;
    ktype(1) = ktype(2) = "KWT2    ";
    for (int32_t e = 1; e <= 2; ++e)
        for (int32_t k = 1; k <= 18; ++k) vsig((e - 1) * 18 + k) = 100.0 * e + k;
    const int32_t nval = 2 * 18 + 12;
    for (int32_t v = 1; v <= 6; ++v)
        for (int32_t p = 1; p <= 2; ++p) vlong(36 + (v - 1) * 2 + p) = 10.0 * v + p;
    PrinterCall c = printer_call(1, nval);
    imp437(c, 437);
    const std::string out = listing();
    EXPECT_NE(out.find("T2                                   T3"), std::string::npos) << out;
    EXPECT_NE(out.find("M1                                   M2"), std::string::npos) << out;
    // Element 1's moments M1 at node 1, node 2, the middle: values 4, 10, 16.
    EXPECT_NE(out.find(fformat("(1X,I7,1P,3X,3(E10.3,1X,E10.3,1X,E10.3,5X))", 1, 104.0, 110.0, 116.0, 105.0, 111.0,
                               117.0, 106.0, 112.0, 118.0)[0]),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("element de poutre avec frottement"), std::string::npos);
    // N at node p (values 1 and 7), then variables 1, 4 and 2 of point p.
    for (int32_t p = 1; p <= 2; ++p)
        EXPECT_NE(out.find(fformat("(10X,'POINT INT no ',I2,'     ',5E18.7)", p, 100.0 + 1 + 6 * (p - 1), 10.0 + p,
                                   40.0 + p, 20.0 + p)[0]),
                  std::string::npos)
            << out;
    // Element 2 is not selected: nothing of it.
    EXPECT_EQ(out.find("2.010E+02"), std::string::npos) << out;
    EXPECT_EQ(out.find("POINT INT no  3"), std::string::npos);
}

} // namespace
} // namespace voran
