// The bars of families 7 and 8 through their element routines: matrices
// and forces against hand values (E S / L t t^T, the quadratic bar, the
// consistent masses), the closed forms against the integrated form of a
// curved 3-node bar, the vector codes, the local frames, the codes by
// component, the follower-force stiffness and the stops (unknown code,
// coincident end nodes).
#include "families/beams/bars.hpp"
#include "fe/family_routines.hpp"

#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

constexpr double kE = 200.0, kS = 0.5, kRho = 3.0;

class BarElement : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    BarElement() : ElementWork(3, 9) {}

    void SetUp() override {
        ModelSandbox::SetUp();
        asse.nsym = 0;
        dtnsym.value = 0;
        plas.imet = 0;
        bfgs = Bfgs{};
        flam07.value = 0;
        comat = Comat{};
        preco = Preco{};
        kprop.fill(0);
        kprop(elem.ncg - 1) = 1;
        vprop.fill(0.0);
        vprop(1) = kRho;
        vprop(2) = kE;
        vprop(elem.ncm + 1) = kS;
        for (FArray<double> *a : {&vke, &vfe, &vpts, &vlong, &vdle}) a->fill(0.0);
    }

    // A bar of family 7 (the plane) or 8 (space) on the nodes `xyz` (2 or 3
    // coordinates each, in a model of that dimension), law `law`, nodes
    // numbered 11, 12, 13, equations 1 to NDLE.
    ElementCall bar(int32_t family, const std::vector<double> &xyz, int32_t law, int32_t icod) {
        dim = family == 7 ? 2 : 3;
        codl.ndim = dim;
        nnel = static_cast<int32_t>(xyz.size()) / dim;
        for (size_t k = 0; k < xyz.size(); ++k) vcore(int64_t(k) + 1) = xyz[k];
        for (int32_t a = 1; a <= nnel; ++a) nodes(a) = 10 + a;
        for (int32_t i = 1; i <= dim * nnel; ++i) kloce(i) = i;
        kprop(1) = law;
        ElementCall c = element_call(5, nnel, dim * nnel, (family == 7 ? "BB" : "BT") + std::to_string(nnel));
        c.icod = icod;
        return c;
    }

    void run(int32_t family, ElementCall &c) { family == 7 ? elem07(c) : elem08(c); }

    // Entry (i, j) of the packed element matrix.
    double packed(int32_t i, int32_t j) const {
        return i <= j ? vke(int64_t{j} * (j - 1) / 2 + i) : vke(int64_t{i} * (i - 1) / 2 + j);
    }

    // The matrix c(a, b) v_i v_j by nodes, n x n.
    std::vector<double> node_blocks(const std::vector<double> &c, const std::vector<double> &v, double scale) const {
        const int32_t n = dim * nnel;
        std::vector<double> k(size_t(n) * n);
        for (int32_t a = 0; a < nnel; ++a)
            for (int32_t b = 0; b < nnel; ++b)
                for (int32_t i = 0; i < dim; ++i)
                    for (int32_t j = 0; j < dim; ++j)
                        k[size_t(a * dim + i + n * (b * dim + j))] = scale * c[size_t(a * nnel + b)] * v[size_t(i)] *
                                                                     v[size_t(j)];
        return k;
    }

    void expect_packed(const std::vector<double> &k, double tol, const std::string &what) const {
        const int32_t n = dim * nnel;
        double scale = 0.0;
        for (double v : k) scale = std::max(scale, std::fabs(v));
        for (int32_t j = 1; j <= n; ++j)
            for (int32_t i = 1; i <= j; ++i)
                EXPECT_NEAR(packed(i, j), k[size_t(i - 1 + n * (j - 1))], tol * scale) << what << " " << i << "," << j;
    }

    int32_t dim = 2, nnel = 2;
};

// ------------------------------------------------------------- stiffness

struct StiffnessCase {
    const char *name;
    int32_t family;
    std::vector<double> xyz;
    std::vector<double> t; // unit axis
    double l;
};

class BarStiffness : public BarElement, public ::testing::WithParamInterface<StiffnessCase> {};

// 2 nodes: (E S / L) [1, -1; -1, 1] t t^T; 3 nodes, straight: (E S / 3 L)
// [7, 1, -8; 1, 7, -8; -8, -8, 16] t t^T.
TEST_P(BarStiffness, IsTheAxialStiffnessAlongTheBar) {
    const StiffnessCase &p = GetParam();
    ElementCall c = bar(p.family, p.xyz, 1, 2);
    run(p.family, c);
    const double es_l = kE * kS / p.l;
    if (nnel == 2)
        expect_packed(node_blocks({1, -1, -1, 1}, p.t, es_l), 1e-14, p.name);
    else
        expect_packed(node_blocks({7, 1, -8, 1, 7, -8, -8, -8, 16}, p.t, es_l / 3), 1e-10, p.name);
}

const StiffnessCase kStiffnessCases[] = {
    {"PlaneTwoNodes", 7, {1, 2, 4, 6}, {0.6, 0.8}, 5},
    {"PlaneThreeNodes", 7, {1, 2, 4, 6, 2.5, 4}, {0.6, 0.8}, 5},
    {"SpaceTwoNodes", 8, {1, 1, 1, 3, 4, 7}, {2.0 / 7, 3.0 / 7, 6.0 / 7}, 7},
    {"SpaceThreeNodes", 8, {1, 1, 1, 3, 4, 7, 2, 2.5, 4}, {2.0 / 7, 3.0 / 7, 6.0 / 7}, 7},
};

INSTANTIATE_TEST_SUITE_P(Bars, BarStiffness, ::testing::ValuesIn(kStiffnessCases),
                         [](const ::testing::TestParamInfo<StiffnessCase> &i) { return std::string(i.param.name); });

// A middle node off the midpoint along the axis: the integrated form is
// exact for a uniform stretch, N = E S eps at the three points and K U
// gives -E S eps t, E S eps t and 0; the closed form would give
// E S eps (1 + 4 delta / L) at node 1.
TEST_F(BarElement, AnOffCentreMiddleNodeSwitchesToTheIntegratedForm) {
    for (int32_t family : {7, 8}) {
        const std::vector<double> xyz = family == 7 ? std::vector<double>{0, 0, 3, 4, 2.1, 2.8}
                                                    : std::vector<double>{0, 0, 0, 2, 3, 6, 1.2, 1.8, 3.6};
        const double l = family == 7 ? 5.0 : 7.0, eps = 1e-3;
        ElementCall c = bar(family, xyz, 1, 1);
        run(family, c);
        // U = eps (x - x1).
        for (int32_t i = 1; i <= dim * nnel; ++i) vdle(i) = eps * vcore(i);
        c = bar(family, xyz, 1, 7);
        run(family, c);
        for (int32_t p = 1; p <= 3; ++p) EXPECT_NEAR(vpts(p), kE * kS * eps, 1e-12) << family << " point " << p;
        c = bar(family, xyz, 1, 6);
        run(family, c);
        // By component: u1, u2, u3, v1, v2, v3 (, w1, w2, w3).
        for (int32_t i = 1; i <= dim; ++i) {
            const double t = (xyz[size_t(dim + i - 1)] - xyz[size_t(i - 1)]) / l;
            EXPECT_NEAR(vfe(3 * (i - 1) + 1), -kE * kS * eps * t, 1e-12) << family;
            EXPECT_NEAR(vfe(3 * (i - 1) + 2), kE * kS * eps * t, 1e-12) << family;
            EXPECT_NEAR(vfe(3 * (i - 1) + 3), 0.0, 1e-12) << family;
        }
    }
}

// The straightness test is |x3 - (x1 + x2)/2| < 1e-5 L in each coordinate:
// a transverse move of the middle node stretches the bar only in the
// integrated form, by 16 delta / L^2 at node 1.
TEST_F(BarElement, TheMiddleNodeIsOnTheBarWithinATolerance) {
    const double l = 4.0;
    for (double offset : {0.9e-5, 1.1e-5}) {
        const double delta = offset * l;
        const std::vector<double> xyz{0, 0, l, 0, l / 2, delta};
        ElementCall c = bar(7, xyz, 1, 1);
        elem07(c);
        vdle.fill(0.0);
        vdle(6) = 1.0; // v of the middle node
        c = bar(7, xyz, 1, 7);
        elem07(c);
        if (offset < 1e-5) {
            for (int32_t p = 1; p <= 3; ++p) EXPECT_EQ(vpts(p), 0.0);
        } else {
            EXPECT_NEAR(vpts(1), kE * kS * 16 * delta / (l * l), 1e-6 * kE * kS * delta);
            EXPECT_NEAR(vpts(3), 0.0, 1e-12);
        }
    }
}

// A strongly curved bar: rigid translations and small rotations stretch
// nothing (K U = 0), whatever the curvature.
TEST_F(BarElement, ACurvedBarHasTheRigidModes) {
    const std::vector<double> xyz{0, 0, 0, 4, 0, 0, 2, 1.5, 0.5};
    ElementCall c = bar(8, xyz, 1, 1);
    elem08(c);
    c = bar(8, xyz, 1, 2);
    elem08(c);
    const double scale = kE * kS / 4;
    const double rotation[3] = {0.3, -0.2, 0.5};
    for (int32_t mode = 0; mode < 4; ++mode) {
        for (int32_t a = 0; a < 3; ++a) {
            const double *x = &xyz[size_t(3 * a)];
            for (int32_t i = 0; i < 3; ++i) {
                // Modes 0-2 translations, 3 the rotation w x x.
                const double r[3] = {rotation[1] * x[2] - rotation[2] * x[1], rotation[2] * x[0] - rotation[0] * x[2],
                                     rotation[0] * x[1] - rotation[1] * x[0]};
                vdle(3 * a + i + 1) = mode < 3 ? (i == mode ? 1.0 : 0.0) : r[i];
            }
        }
        for (int32_t i = 1; i <= 9; ++i) {
            double f = 0.0;
            for (int32_t j = 1; j <= 9; ++j) f += packed(i, j) * vdle(j);
            EXPECT_NEAR(f, 0.0, 1e-12 * scale) << "mode " << mode << " row " << i;
        }
    }
}

// --------------------------------------------------------------- masses

// m = RO S L: 2 nodes (m / 6) [2, 1; 1, 2] t t^T, 3 nodes (m / 30) [4, -1,
// 2; -1, 4, 2; 2, 2, 16] t t^T; a bar along x has only u terms.
TEST_F(BarElement, ConsistentAxialMasses) {
    struct Case {
        int32_t family;
        std::vector<double> xyz, t;
        double l;
    };
    for (const Case &k : {Case{7, {1, 2, 4, 6}, {0.6, 0.8}, 5}, Case{7, {1, 2, 4, 6, 2.5, 4}, {0.6, 0.8}, 5},
                          Case{8, {0, 0, 0, 2, 0, 0}, {1, 0, 0}, 2},
                          Case{8, {1, 1, 1, 3, 4, 7, 2, 2.5, 4}, {2.0 / 7, 3.0 / 7, 6.0 / 7}, 7}}) {
        calmas.mass = 0.0;
        ElementCall c = bar(k.family, k.xyz, k.family == 7 ? 3 : 2, 3);
        run(k.family, c);
        const double m = kRho * kS * k.l;
        EXPECT_DOUBLE_EQ(calmas.mass, m);
        if (nnel == 2)
            expect_packed(node_blocks({2, 1, 1, 2}, k.t, m / 6), 1e-14, "mass");
        else
            expect_packed(node_blocks({4, -1, 2, -1, 4, 2, 2, 2, 16}, k.t, m / 30), 1e-14, "mass");
    }
}

// Code 24 is a K + b M whatever the law's density slot holds; 624 then
// multiplies by U, by component.
TEST_F(BarElement, CombinedMatrixHoldsTheMass) {
    const std::vector<double> xyz{1, 2, 4, 6};
    comat.a = 2.0;
    comat.b = -0.25;
    ElementCall c = bar(7, xyz, 3, 24);
    elem07(c);
    const std::vector<double> t{0.6, 0.8};
    const double es_l = kE * kS / 5, m = kRho * kS * 5;
    std::vector<double> k = node_blocks({1, -1, -1, 1}, t, es_l), mass = node_blocks({2, 1, 1, 2}, t, m / 6);
    for (size_t i = 0; i < k.size(); ++i) k[i] = 2.0 * k[i] - 0.25 * mass[i];
    expect_packed(k, 1e-14, "a K + b M");
    for (int32_t i = 1; i <= 4; ++i) vdle(i) = 0.1 * i;
    c = bar(7, xyz, 3, 624);
    elem07(c);
    const int32_t node_of[4] = {1, 3, 2, 4}; // u1, u2, v1, v2
    for (int32_t r = 1; r <= 4; ++r) {
        double f = 0.0;
        for (int32_t j = 1; j <= 4; ++j) f += k[size_t(node_of[r - 1] - 1 + 4 * (j - 1))] * vdle(j);
        EXPECT_NEAR(vfe(r), f, 1e-12) << r;
        EXPECT_EQ(kloce(r), node_of[r - 1]);
    }
}

// ------------------------------------------------------- codes by component

// Code 6 returns K U, the matrix and the equation numbers by component (u
// of the nodes, then v, then w): what the caller assembles with the
// equation numbers it gets back is K U in node order.
TEST_F(BarElement, StiffnessTimesValuesComesBackByComponent) {
    for (int32_t family : {7, 8}) {
        const std::vector<double> xyz = family == 7 ? std::vector<double>{1, 2, 4, 6, 2.5, 4.3}
                                                    : std::vector<double>{1, 1, 1, 3, 4, 7, 2, 2.5, 4.1};
        ElementCall c = bar(family, xyz, 1, 1);
        run(family, c);
        c = bar(family, xyz, 1, 2);
        run(family, c);
        const int32_t n = dim * nnel;
        std::vector<double> k(size_t(n) * n);
        for (int32_t i = 1; i <= n; ++i)
            for (int32_t j = 1; j <= n; ++j) k[size_t(i - 1 + n * (j - 1))] = packed(i, j);
        for (int32_t i = 1; i <= n; ++i) vdle(i) = 0.01 * i * (i % 2 == 0 ? 1 : -1);
        c = bar(family, xyz, 1, 6);
        run(family, c);
        FArray<double> assembled(n);
        assembled.fill(0.0);
        for (int32_t r = 1; r <= n; ++r) assembled(kloce(r)) += vfe(r);
        for (int32_t i = 1; i <= n; ++i) {
            double f = 0.0;
            for (int32_t j = 1; j <= n; ++j) f += k[size_t(i - 1 + n * (j - 1))] * vdle(j);
            EXPECT_NEAR(assembled(i), f, 1e-12 * kE) << family << " " << i;
        }
        // kloce by component: node a, component i at (i - 1) NNEL + a.
        for (int32_t a = 1; a <= nnel; ++a)
            for (int32_t i = 1; i <= dim; ++i) EXPECT_EQ(kloce((i - 1) * nnel + a), (a - 1) * dim + i) << family;
        // The matrix follows the same order.
        for (int32_t r = 1; r <= n; ++r)
            for (int32_t s = 1; s <= n; ++s)
                EXPECT_NEAR(packed(r, s), k[size_t(kloce(r) - 1 + n * (kloce(s) - 1))], 1e-12 * kE);
    }
}

// ---------------------------------------------------------- vector codes

// Code 9: F1 = N1 t, F2 = -N2 t, F3 = -(N1 - N2) t.  Codes 50 and 553: a
// 2-node bar -N2 t, N2 t; a 3-node one t (-5 N1 - N2)/6, t (N1 + 5 N2)/6,
// (2/3) t (N1 - N2).
TEST_F(BarElement, NodalForcesOfNormalForces) {
    const std::vector<double> t{0.6, 0.8};
    vpts(1) = 30.0;
    vpts(2) = 12.0;
    vpts(3) = 99.0;
    struct Case {
        int32_t icod, nnel;
        double node[3];
    };
    for (const Case &k : {Case{9, 2, {30, -12, 0}}, Case{9, 3, {30, -12, -18}}, Case{50, 2, {-12, 12, 0}},
                          Case{553, 3, {(-150.0 - 12) / 6, (30.0 + 60) / 6, 12}}}) {
        vfe.fill(7.0);
        std::vector<double> xyz{1, 2, 4, 6};
        if (k.nnel == 3) xyz.insert(xyz.end(), {2.5, 4});
        ElementCall c = bar(7, xyz, 1, k.icod);
        elem07(c);
        for (int32_t a = 0; a < k.nnel; ++a)
            for (int32_t i = 0; i < 2; ++i)
                EXPECT_NEAR(vfe(2 * a + i + 1), k.node[a] * t[size_t(i)], 1e-12) << k.icod << " node " << a + 1;
    }
}

// Code 8: (S L / 2)(b . t) t at each end, nothing at the middle node.
TEST_F(BarElement, SelfWeightTakesTheAxialPartOfTheBodyForce) {
    vlong(1) = 0.0;
    vlong(2) = -10.0;
    vfe.fill(5.0);
    ElementCall c = bar(7, {0, 0, 4, 0}, 1, 8);
    elem07(c);
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(vfe(i), 0.0);
    vlong(3) = 2.0;
    c = bar(8, {1, 1, 1, 3, 4, 7, 2, 2.5, 4}, 2, 8);
    elem08(c);
    const double t[3] = {2.0 / 7, 3.0 / 7, 6.0 / 7};
    const double along = -10.0 * t[1] + 2.0 * t[2], end = kS * 7 / 2 * along;
    for (int32_t a = 0; a < 2; ++a)
        for (int32_t i = 0; i < 3; ++i) EXPECT_NEAR(vfe(3 * a + i + 1), end * t[i], 1e-12);
    for (int32_t i = 7; i <= 9; ++i) EXPECT_EQ(vfe(i), 0.0);
}

// ----------------------------------------------------------- normal forces

// Node 2 carries a frame turned by 90 degrees: its values are given in it,
// and the forces are those of the same motion in global axes.
TEST_F(BarElement, NormalForcesOfValuesInTheNodesFrames) {
    ElementCall c = bar(7, {0, 0, 3, 4}, 1, 7);
    vdle(3) = 0.006; // global u2 = 0.006: N = E S / 5 (0.6 u2)
    elem07(c);
    const double n = kE * kS / 5 * 0.6 * 0.006;
    for (int32_t p = 1; p <= 3; ++p) EXPECT_NEAR(vpts(p), n, 1e-15);
    vpts.fill(0.0);
    vdle(3) = 0.0;
    vdle(4) = -0.006; // the same motion in the node's frame
    krep(1) = 2;
    vrep(1) = std::numbers::pi / 2;
    c = bar(7, {0, 0, 3, 4}, 1, 7);
    c.nrep = 1;
    elem07(c);
    for (int32_t p = 1; p <= 3; ++p) EXPECT_NEAR(vpts(p), n, 1e-15);
}

// A straight 3-node bar: N1 = k2 (4 a3 - 3 a1 - a2), N2 = k2 (a1 - 4 a3 +
// 3 a2), the middle k2 (a2 - a1), with the axial displacements a_i.
TEST_F(BarElement, ThreeNodeForcesFollowTheQuadraticDisplacement) {
    ElementCall c = bar(8, {0, 0, 0, 0, 0, 2, 0, 0, 1}, 2, 7);
    vdle(3) = 0.001;
    vdle(6) = 0.004;
    vdle(9) = 0.003;
    elem08(c);
    const double k2 = kE * kS / 2;
    EXPECT_NEAR(vpts(1), k2 * (0.012 - 0.003 - 0.004), 1e-15);
    EXPECT_NEAR(vpts(2), k2 * (0.001 - 0.012 + 0.012), 1e-15);
    EXPECT_NEAR(vpts(3), k2 * 0.003, 1e-15);
}

// Code 71: family 7 keeps the three previous forces, and the middle value
// of a 3-node bar; family 8 keeps the end forces (and their mean for 3
// nodes) and gives the middle the mean of the ends.
TEST_F(BarElement, RecoveryKeepsThePreviousForces) {
    const std::vector<double> bb3{0, 0, 2, 0, 1, 0};
    vdle(3) = 0.001;
    vdle(5) = 0.002;
    for (int32_t family : {7, 8}) {
        vpts(1) = 1.0;
        vpts(2) = 3.0;
        vpts(3) = 10.0;
        vlong.fill(0.0);
        const std::vector<double> xyz = family == 7 ? bb3 : std::vector<double>{0, 0, 0, 2, 0, 0, 1, 0, 0};
        if (family == 8) {
            vdle.fill(0.0);
            vdle(4) = 0.001;
            vdle(7) = 0.002;
        }
        ElementCall c = bar(family, xyz, 1, 71);
        run(family, c);
        EXPECT_EQ(vlong(1), 1.0);
        EXPECT_EQ(vlong(2), 3.0);
        EXPECT_EQ(vlong(3), family == 7 ? 10.0 : 2.0);
        const double k2 = kE * kS / 2;
        const double n1 = k2 * (0.008 - 0.001), n2 = k2 * (0.0 - 0.008 + 0.003);
        EXPECT_NEAR(vpts(1), n1, 1e-15);
        EXPECT_NEAR(vpts(2), n2, 1e-15);
        EXPECT_NEAR(vpts(3), family == 7 ? k2 * 0.001 : (n1 + n2) / 2, 1e-15) << family;
    }
}

// Code 53 replaces the forces in family 7 (middle: the mean of the ends)
// and adds to them in family 8, before the residual.
TEST_F(BarElement, ResidualOfValuesReplacesOrAccumulates) {
    plas.imet = 2;
    bfgs.incr = 2;
    bfgs.iter = 3;
    for (int32_t family : {7, 8}) {
        const std::vector<double> xyz = family == 7 ? std::vector<double>{0, 0, 2, 0} : std::vector<double>{0, 0, 0, 2, 0, 0};
        vdle.fill(0.0);
        vpts(1) = vpts(2) = vpts(3) = 5.0;
        vlong.fill(0.0);
        ElementCall c = bar(family, xyz, 1, 53);
        vdle(dim + 1) = 0.002; // u2
        run(family, c);
        const double n = kE * kS / 2 * 0.002 + (family == 8 ? 5.0 : 0.0);
        for (int32_t p = 1; p <= 3; ++p) EXPECT_NEAR(vpts(p), n, 1e-14) << family;
        EXPECT_NEAR(vfe(1), -n, 1e-14);
        EXPECT_NEAR(vfe(dim + 1), n, 1e-14);
    }
}

TEST_F(BarElement, StateCodes) {
    for (int32_t i = 1; i <= 3; ++i) vpts(i) = i;
    ElementCall c = bar(7, {0, 0, 1, 0, 0.5, 0}, 1, 73);
    elem07(c);
    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(vlong(i), -i);
    vlong.fill(4.0);
    c = bar(8, {0, 0, 0, 1, 0, 0}, 1, 73);
    elem08(c);
    EXPECT_EQ(vlong(1), 4.0);
    vfe.fill(4.0);
    c = bar(8, {0, 0, 0, 1, 0, 0}, 1, 554);
    elem08(c);
    for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(vfe(i), 0.0);
    // The codes answered with nothing.
    vke.fill(4.0);
    vfe.fill(4.0);
    for (int32_t icod : {4, 41, 72, 74, 91, 514, 515, 543, 544, 712, 721}) {
        c = bar(7, {0, 0, 1, 0}, 1, icod);
        elem07(c);
        c = bar(8, {0, 0, 0, 1, 0, 0}, 1, icod);
        elem08(c);
    }
    for (int64_t i = 1; i <= vke.size(); ++i) ASSERT_EQ(vke(i), 4.0);
    for (int64_t i = 1; i <= vfe.size(); ++i) ASSERT_EQ(vfe(i), 4.0);
}

// ----------------------------------------------------------- integration

TEST_F(BarElement, IntegrationBlocks) {
    ElementCall c = bar(7, {0, 0, 1, 0}, 1, 11);
    elem07(c);
    const double g = 1 / std::sqrt(3.0);
    EXPECT_EQ(c.npi, 2);
    EXPECT_NEAR(vint(1), 1.0, 1e-12);
    EXPECT_NEAR(vint(2), 1.0, 1e-12);
    EXPECT_NEAR(vint(4), (1 + g) / 2, 1e-12);  // N1 at -1/sqrt(3)
    EXPECT_NEAR(vint(7), (1 + g) / 2, 1e-12);  // N2 at +1/sqrt(3)
    EXPECT_NEAR(vint(13), -0.5, 1e-15);
    vint.fill(0.0);
    c = bar(8, {0, 0, 0, 1, 0, 0}, 1, 1);
    elem08(c);
    EXPECT_EQ(c.npi, 3);
    EXPECT_NEAR(vint(1) + vint(2) + vint(3), 2.0, 1e-12);
    const double x = std::sqrt(0.6);
    EXPECT_NEAR(vint(4), x * (x + 1) / 2, 1e-12);     // N1 at -sqrt(0.6)
    EXPECT_NEAR(vint(12 + 3), 2 * x, 1e-12);          // dN3 at -sqrt(0.6)
    EXPECT_NEAR(vint(12 + 5), 0.5, 1e-12);            // dN2 at 0
}

// ----------------------------------------------------- follower force

// f = q1 (FLAM load kind 1) or q2 (kind 2), else 0.  2 nodes: K(u1, v2) =
// K(v2, u1) = f / 2, K(v1, u2) = K(u2, v1) = -f / 2, K(u1, v1) = 0; the
// same matrix whatever the length and the direction.
TEST_F(BarElement, FollowerForceStiffnessOfLawTwo) {
    vprop(2) = 6.0;
    vprop(3) = 10.0;
    for (int32_t kind : {0, 1, 2}) {
        flam07.value = kind;
        for (const std::vector<double> &xyz : {std::vector<double>{0, 0, 1, 0}, std::vector<double>{1, 1, 4, 5}}) {
            ElementCall c = bar(7, xyz, 2, 1);
            elem07(c);
            for (int32_t icod : {2, 222}) {
                vke.fill(9.0);
                c = bar(7, xyz, 2, icod);
                elem07(c);
                const double f = kind == 1 ? 6.0 : kind == 2 ? 10.0 : 0.0;
                EXPECT_NEAR(packed(1, 4), f / 2, 1e-14) << kind;
                EXPECT_NEAR(packed(2, 3), -f / 2, 1e-14) << kind;
                for (auto [i, j] : std::initializer_list<std::pair<int32_t, int32_t>>{
                         {1, 1}, {1, 2}, {1, 3}, {2, 2}, {2, 4}, {3, 4}, {4, 4}})
                    EXPECT_NEAR(packed(i, j), 0.0, 1e-14) << kind << " " << i << "," << j;
            }
        }
    }
    flam07.value = 0;
}

// A law-2 bar of family 7 answers only its own codes; the other bars stop
// on a code outside their table, 222 among them.
TEST_F(BarElement, UnknownCodesStopExceptInALawTwoBar) {
    vke.fill(3.0);
    for (int32_t icod : {6, 7, 21, 24, 71, 9999}) {
        ElementCall c = bar(7, {0, 0, 1, 0}, 2, icod);
        EXPECT_EQ(exit_status_of([&] { elem07(c); }), -1) << icod;
    }
    for (int64_t i = 1; i <= vke.size(); ++i) ASSERT_EQ(vke(i), 3.0);
    struct Case {
        int32_t family, law, icod;
        const char *routine;
    };
    for (const Case &k : {Case{7, 1, 222, "ELEM07"}, Case{7, 4, 9999, "ELEM07"}, Case{8, 2, 222, "ELEM08"},
                          Case{8, 1, 25, "ELEM08"}}) {
        ElementCall c = bar(k.family, k.family == 7 ? std::vector<double>{0, 0, 1, 0}
                                                    : std::vector<double>{0, 0, 0, 1, 0, 0},
                            k.law, k.icod);
        EXPECT_EQ(exit_status_of([&] { run(k.family, c); }), 1);
        EXPECT_NE(screen().find("ICOD = " + std::to_string(k.icod)), std::string::npos) << screen();
        EXPECT_NE(screen().find("STOP in " + std::string(k.routine) + ", IERRVQ = 1001"), std::string::npos)
            << screen();
        EXPECT_EQ(status_file(), " 1001\n");
    }
}

// An inactive family-7 group answers only 553 and 554; an inactive
// family-8 group computes with the zero values of its slots.
TEST_F(BarElement, InactiveGroups) {
    kprop(elem.ncg - 1) = 0;
    ElementCall c = bar(7, {0, 0, 1, 0}, 1, 1);
    c.npi = 8;
    elem07(c);
    EXPECT_EQ(c.npi, 8);
    c = bar(7, {0, 0, 1, 0}, 1, 9999);
    EXPECT_EQ(exit_status_of([&] { elem07(c); }), -1);
    vpts(2) = 4.0;
    c = bar(7, {0, 0, 1, 0}, 1, 553);
    elem07(c);
    EXPECT_EQ(vfe(3), 4.0);
    vprop(2) = 0.0;
    c = bar(8, {0, 0, 0, 1, 0, 0}, 1, 1);
    elem08(c);
    EXPECT_EQ(c.npi, 3);
    vke.fill(1.0);
    c = bar(8, {0, 0, 0, 1, 0, 0}, 1, 2);
    elem08(c);
    for (int32_t i = 1; i <= 21; ++i) EXPECT_EQ(vke(i), 0.0);
}

// End nodes that coincide: message 700 with the element number.
TEST_F(BarElement, CoincidentEndNodesStop) {
    for (int32_t family : {7, 8}) {
        ElementCall c = bar(family, family == 7 ? std::vector<double>{1, 1, 1, 1} : std::vector<double>{1, 1, 1, 1, 1, 1},
                            1, 2);
        EXPECT_EQ(exit_status_of([&] { run(family, c); }), 1);
        EXPECT_NE(screen().find("See element number 5"), std::string::npos) << screen();
        EXPECT_NE(screen().find(std::string("STOP in ELEM0") + (family == 7 ? "7" : "8") + ", IERRVQ = 700"),
                  std::string::npos);
        EXPECT_EQ(status_file(), "  700\n");
    }
    // The integration block is made without coordinates.
    vcore.fill(0.0);
    ElementCall c = bar(8, {0, 0, 0, 0, 0, 0}, 1, 1);
    EXPECT_EQ(exit_status_of([&] { elem08(c); }), -1);
}

// A 3-node bar whose middle node makes the map from the reference segment
// fold (dx/dxi vanishes or turns back between the ends: on a straight bar,
// a middle node outside the middle half of the chord, for instance beyond
// an end) has no axis at some of its points: message 700 with the element
// number, for every code that computes from the coordinates.
TEST_F(BarElement, AThreeNodeBarThatFoldsStops) {
    struct Case {
        const char *name;
        double at; // the middle node at this fraction of the chord
        bool stops;
    };
    for (int32_t family : {7, 8})
        for (const Case &k : {Case{"beyond the second end", 1.5, true}, Case{"beyond the first end", -0.2, true},
                              Case{"at a quarter: dx/dxi = 0 at node 1", 0.25, true},
                              Case{"inside the middle half", 0.3, false}}) {
            SCOPED_TRACE(std::string(k.name) + (family == 7 ? " in 2D" : " in 3D"));
            // The chord from (0, 0[, 0]) to (3, 4[, 0]), length 5.
            std::vector<double> xyz = family == 7 ? std::vector<double>{0, 0, 3, 4, 3 * k.at, 4 * k.at}
                                                  : std::vector<double>{0, 0, 0, 3, 4, 0, 3 * k.at, 4 * k.at, 0};
            for (int32_t icod : {2, 7}) {
                ElementCall c = bar(family, xyz, 1, icod);
                const std::size_t before = screen().size();
                EXPECT_EQ(exit_status_of([&] { run(family, c); }), k.stops ? 1 : -1) << icod;
                if (k.stops) {
                    EXPECT_NE(screen().find("See element number 5", before), std::string::npos) << screen();
                    EXPECT_EQ(status_file(), "  700\n");
                } else {
                    for (int32_t p = 1; p <= 3 && icod == 7; ++p) EXPECT_TRUE(std::isfinite(vpts(p)));
                }
            }
        }
}

} // namespace
} // namespace voran
