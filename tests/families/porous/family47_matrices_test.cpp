// Element matrices of family 47 on a unit-square ABQ4 against hand-computed
// blocks: the drained block against the family-1 stiffness, permeability,
// storage, conductivity and heat blocks, the Biot coupling on a uniform
// strain, the flag-1 matrix, the component order of the equation numbers,
// the plane-stress thickness, the axis rule, two fluid phases, the tangent
// of the linear law and the side of each coupling derivative of model 77,
// the mid-side tie and its one-unknown form.
#include "families/porous/family45.hpp"
#include "families/porous/family47.hpp"
#include "fe/family_routines.hpp"
#include "records/families.hpp"

#include "families/porous/thermo_poro.hpp"
#include "fe/shapes/integration.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

// Unit-square Q4, nodes (0,0) (1,0) (1,1) (0,1): int grad N grad N and int N N.
constexpr double kH[4][4] = {{4, -1, -2, -1}, {-1, 4, -1, -2}, {-2, -1, 4, -1}, {-1, -2, -1, 4}};
// Each row sums to 9, so after the division by 36 the sixteen entries add up to 1, the area of the
// square. The rows of kH sum to 0, because a uniform field has no gradient.
constexpr double kS[4][4] = {{4, 2, 1, 2}, {2, 4, 2, 1}, {1, 2, 4, 2}, {2, 1, 2, 4}};
// Indices run from 1, like the node numbers: H(1, 1) = 4/6 and H(1, 3) = -2/6.
double H(int32_t i, int32_t j) { return kH[i - 1][j - 1] / 6.0; }
double S(int32_t i, int32_t j) { return kS[i - 1][j - 1] / 36.0; }

// Holds one element at a time in the inherited work arrays. A test calls element() first, changes
// kprop, vprop, vdle or pas if it needs to, runs rig() or rgt(), and then reads the result through
// K() or matrix(). element() resets the properties and the state, so such changes must come after
// it.
class Family47Matrices : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    Family47Matrices() : ElementWork(9, 54) {}
    int32_t nnel = 0, ndle = 0, npg = 0;
    std::string type;

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        // The thickness goes to vprop(ncm + 1) = vprop(41), so a property list may fill at most
        // the 40 places before it.
        elem.ncm = 40;
        asse.nsym = 1;
        // Appears in the expected blocks as the factor 0.5 in front of H; the storage terms in S
        // do not carry it.
        pas.dt = 0.5;
        pas.theta = 1.0;
    }

    // IMOD 1 with nph phases: E = 1, nu = 0, N_ii = 2, K_ii = 1, b = 1,
    // CE0/T0 = 3, conductivity 1; N12 = 0.5 and K12 = 0.25 for two phases.
    void material(int32_t nph, int32_t inat, double thickness = 1.0) {
        // Both arrays are cleared because a test may build several elements in a row, and the
        // one-phase list (16 values) is shorter than the two-phase one (28 values). Otherwise old
        // entries would remain behind it.
        kprop.fill(0);
        kprop(1) = 1;
        kprop(2) = inat;
        kprop(3) = nph;
        vprop.fill(0.0);
        std::vector<double> v;
        if (nph == 1)
            v = {2000, 1, 0, 1000, 0.3, 2, 1, 1, 0, 1, 3, 1, 1, 0, 0, 0};
        else
            v = {2000, 1, 0, 1000, 1000, 0.3, 0.3, 2, 2, 0.5, 1, 1, 0, 1, 1, 0, 0.25, 0.25, 0,
                 1, 1, 3, 1, 1, 0, 0, 0, 0};
        for (std::size_t k = 0; k < v.size(); ++k) vprop(static_cast<int64_t>(k) + 1) = v[k];
        vprop(elem.ncm + 1) = thickness;
    }

    // Builds the geometry, the type string and the integration tables, and leaves a zero state.
    // Each node carries nph + 3 unknowns: two displacements, nph pressures and one temperature.
    void element(const std::string &name, int32_t n, int32_t nph, int32_t inat, double x0 = 0.0,
                 double thickness = 1.0) {
        material(nph, inat, thickness);
        // The name is padded to seven characters and the number of unknowns per node is the
        // eighth: "ABQ4" with one phase gives "ABQ4   4". A name longer than seven would wrap the
        // unsigned subtraction.
        type = name + std::string(7 - name.size(), ' ') + std::to_string(nph + 3);
        unit_element(type, n, 2, x0);
        nnel = n;
        ndle = n * (nph + 3);
        std::array<double, 27> xi{}, eta{};
        // Must run before vint45, which needs the point count npg to divide vint into its views;
        // int45 then works on those views.
        cpint1(nodes.view(), npg, vint.view(), FView<double>(xi.data(), 27), FView<double>(eta.data(), 27), 1, type);
        const Vint45 v = vint45(vint.view(), nnel, npg);
        int45(nodes.view(), v.w, v.n, v.dn, v.dd, v.nn, v.nd, FView<double>(xi.data(), 27),
              FView<double>(eta.data(), 27), nnel, npg, type);
        // Zero unknowns by default. A test that needs a state writes vdle after this call.
        vdle.fill(0.0);
        vlong.fill(0.0);
    }

    // kloce is set back to 1..ndle on each call because rig47 reorders it in place; a second call
    // on the reordered list would permute it again.
    void rig(int32_t flag) {
        for (int32_t k = 1; k <= ndle; ++k) kloce(k) = k;
        rig47(vke.view(), vcore.view(), kloce.view(), kprop.view(), vprop.view(), vprop.at(elem.ncm + 1),
              nodes.view(), vint.view(), vdle.view(), vlong.view(), nnel, ndle, npg, type, flag, 2);
    }
    // rgt47 takes ndle before nnel, while rig47 takes nnel before ndle. Both are integers, so the
    // compiler would not notice a swap.
    void rgt() {
        for (int32_t k = 1; k <= ndle; ++k) kloce(k) = k;
        rgt47(vke.view(), vcore.view(), kloce.view(), kprop.view(), vprop.view(), vprop.at(elem.ncm + 1),
              nodes.view(), vint.view(), vdle.view(), vlong.view(), ndle, nnel, npg, type, 21);
    }
    // Returns a copy, so that one result can be kept while the next call overwrites vke.
    std::vector<double> matrix() const { return std::vector<double>(&vke(1), &vke(1) + int64_t(ndle) * ndle); }
    // Column by column with ndle rows: for ndle = 16, K(9, 1) is vke(9) and K(1, 9) is vke(129).
    double K(int32_t i, int32_t j) const { return vke(int64_t(j - 1) * ndle + i); }

    // The family-1 stiffness of the same element (2 nnel square).
    std::vector<double> solid_stiffness(const std::string &mb) {
        // Runs elem01 with icod 1 and then icod 2, and takes the matrix left in vke by the second
        // call. It writes to the same vke and kloce as rig(), so the caller has to set up its own
        // element again afterwards.
        const int32_t nu = 2 * nnel;
        ElementCall s = element_call(1, nnel, nu, mb);
        s.icod = 1;
        elem01(s);
        for (int32_t k = 1; k <= nu; ++k) kloce(k) = k;
        s.icod = 2;
        elem01(s);
        return std::vector<double>(&vke(1), &vke(1) + int64_t(nu) * nu);
    }
};

TEST_F(Family47Matrices, DrainedBlockIsTheSolidStiffness) {
    struct Case {
        int32_t inat;
        double x0, thickness, factor;
    };
    // Plane strain, axisymmetry off and on the axis, plane stress of
    // thickness 0.2 against the unit-thickness solid.
    const Case cases[] = {{1, 0.0, 1.0, 1.0}, {2, 0.0, 1.0, 1.0}, {2, 0.5, 1.0, 1.0}, {3, 0.0, 0.2, 0.2}};
    for (const Case &t : cases) {
        // The solid reference is computed at unit thickness in every case; the factor of the case
        // brings it to the thickness under test.
        element("ABQ4", 4, 1, t.inat, t.x0, 1.0);
        const std::vector<double> solid = solid_stiffness("MBQ4");
        // Built again because solid_stiffness used the shared arrays, and to set the thickness of
        // this case. Both matrices group the displacements as u_x of nodes 1 to 4, then u_y, so
        // they compare index by index, with 16 rows here and 8 in the solid.
        element("ABQ4", 4, 1, t.inat, t.x0, t.thickness);
        rig(0);
        for (int32_t j = 1; j <= 8; ++j)
            for (int32_t i = 1; i <= 8; ++i)
                EXPECT_NEAR(K(i, j), t.factor * solid[static_cast<std::size_t>((j - 1) * 8 + i - 1)], 1e-12)
                    << t.inat << " " << t.x0 << " " << i << " " << j;
    }
}

// Rows and columns are grouped by unknown: 1-4 u_x, 5-8 u_y, 9-12 p, 13-16 T. The equation numbers
// in kloce run node by node instead, so p of node 2 is row 10 and kloce(10) = 4 * 1 + 3 = 7.
TEST_F(Family47Matrices, FlowStorageAndHeatBlocksByHand) {
    element("ABQ4", 4, 1, 1);
    rig(0);
    for (int32_t i = 1; i <= 4; ++i)
        for (int32_t j = 1; j <= 4; ++j) {
            // For i = j = 1 this is -0.5 * 4/6 - 2 * 4/36 = -5/9.
            EXPECT_NEAR(K(8 + i, 8 + j), -0.5 * H(i, j) - 2.0 * S(i, j), 1e-12) << i << " " << j;
            EXPECT_NEAR(K(12 + i, 12 + j), -0.5 * H(i, j) - 3.0 * S(i, j), 1e-12) << i << " " << j;
            EXPECT_EQ(K(8 + i, 12 + j), 0.0) << "no latent heat of pressure";
        }
    for (int32_t i = 1; i <= ndle; ++i)
        for (int32_t j = 1; j <= ndle; ++j) EXPECT_EQ(K(i, j), K(j, i));
    // The equation numbers of u_x, u_y, p and T of the four nodes.
    for (int32_t f = 1; f <= 4; ++f)
        for (int32_t n = 1; n <= 4; ++n) EXPECT_EQ(kloce((f - 1) * 4 + n), 4 * (n - 1) + f) << f << " " << n;
}

TEST_F(Family47Matrices, BiotCouplingOfAUniformStrain) {
    element("ABQ4", 4, 1, 1);
    rig(0);
    // The nodes get u_x = ex * x and u_y = ey * y, a divergence of -0.4. With b = 1 and the
    // integral of each shape function equal to 1/4, every pressure row must give 0.4 / 4 = 0.1.
    const double ex = 0.3, ey = -0.7;
    for (int32_t k = 1; k <= 4; ++k) {
        double f = 0.0;
        for (int32_t n = 1; n <= 4; ++n) f += K(8 + k, n) * ex * vcore(2 * n - 1) + K(8 + k, 4 + n) * ey * vcore(2 * n);
        EXPECT_NEAR(f, -(ex + ey) / 4.0, 1e-14) << k;
    }
}

TEST_F(Family47Matrices, FlagOneKeepsTheFlowBlocksTimesTheStep) {
    element("ABQ4", 4, 1, 1);
    rig(1);
    for (int32_t i = 1; i <= 16; ++i)
        for (int32_t j = 1; j <= 16; ++j) {
            double expected = 0.0;
            // Picks the p-p and T-T blocks and leaves the p-T ones at zero. The modulo maps rows
            // 9-12 and 13-16 back to nodes 1-4, so i = 14 gives node 2. The sign is positive here,
            // opposite to the flag-0 matrix, and no S term remains.
            if (i > 8 && j > 8 && (i > 12) == (j > 12)) expected = 0.5 * H((i - 9) % 4 + 1, (j - 9) % 4 + 1);
            EXPECT_NEAR(K(i, j), expected, 1e-14) << i << " " << j;
        }
}

TEST_F(Family47Matrices, PlaneStressThicknessScalesEveryBlock) {
    for (int32_t flag : {0, 1}) {
        element("ABQ4", 4, 1, 3, 0.0, 1.0);
        rig(flag);
        const std::vector<double> one = matrix();
        element("ABQ4", 4, 1, 3, 0.0, 0.2);
        rig(flag);
        const std::vector<double> thin = matrix();
        double big = 0.0;
        for (double v : one) big = std::max(big, std::fabs(v));
        // Without this check two zero matrices would pass the comparison below.
        ASSERT_GT(big, 0.1);
        for (std::size_t k = 0; k < one.size(); ++k) EXPECT_NEAR(thin[k], 0.2 * one[k], 1e-14) << flag << " " << k;
    }
}

TEST_F(Family47Matrices, NodesOnTheAxisLoseTheirRadialRowsInEveryBlock) {
    element("ABQ4", 4, 1, 2, 0.0);
    rig(0);
    // With x0 = 0 nodes 1 and 4 lie at radius zero, and rows 1 and 4 are their u_x. The loop
    // covers the whole row and column, diagonal included.
    for (int32_t node : {1, 4})
        for (int32_t j = 1; j <= ndle; ++j) {
            EXPECT_EQ(K(node, j), 0.0) << node << " " << j;
            EXPECT_EQ(K(j, node), 0.0) << node << " " << j;
        }
    // The nodes off the axis keep their coupling.
    EXPECT_NE(K(2, 9), 0.0);
}

TEST_F(Family47Matrices, TwoPhasesCoupleThroughTheirPair) {
    element("ABQ4", 4, 2, 1);
    rig(0);
    ASSERT_EQ(ndle, 20);
    for (int32_t i = 1; i <= 4; ++i)
        for (int32_t j = 1; j <= 4; ++j) {
            // Unknowns 9-12 and 13-16 are the two pressures and 17-20 the temperature. For i = j =
            // 1 the pair gives -0.125 * 4/6 - 0.5 * 4/36 = -5/36.
            EXPECT_NEAR(K(8 + i, 12 + j), -0.5 * 0.25 * H(i, j) - 0.5 * S(i, j), 1e-12) << i << " " << j;
            EXPECT_NEAR(K(8 + i, 8 + j), -0.5 * H(i, j) - 2.0 * S(i, j), 1e-12);
            EXPECT_NEAR(K(12 + i, 12 + j), -0.5 * H(i, j) - 2.0 * S(i, j), 1e-12);
        }
    for (int32_t i = 1; i <= ndle; ++i)
        for (int32_t j = 1; j <= ndle; ++j) EXPECT_EQ(K(i, j), K(j, i));
    for (int32_t n = 1; n <= 4; ++n) EXPECT_EQ(kloce(16 + n), 5 * (n - 1) + 5) << "T last";
}

TEST_F(Family47Matrices, TangentOfTheLinearLawIsItsMatrix) {
    for (int32_t nph : {1, 2})
        for (int32_t inat : {1, 2, 3}) {
            element("ABQ4", 4, nph, inat, 0.25, 0.5);
            // A nonzero state in both blocks of vdle, since a derivative term multiplied by a zero
            // state would vanish and go unseen.
            for (int32_t k = 1; k <= 2 * ndle; ++k) vdle(k) = 0.01 * k;
            rig(0);
            const std::vector<double> a = matrix();
            rgt();
            const std::vector<double> b = matrix();
            for (std::size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(b[k], a[k], 1e-14) << nph << " " << inat << " " << k;
        }
}

TEST_F(Family47Matrices, MidSideTieWithoutTimeStep) {
    pas.dt = 0.0;
    // Q4: no mid-side node, no tie and no stop; the p columns keep the
    // coupling of every node.
    element("ABQ4", 4, 1, 1);
    rig(0);
    for (int32_t n = 1; n <= 4; ++n) EXPECT_NE(K(1, 8 + n), 0.0) << n;
    // Q8: the pressure and temperature of the mid-side nodes 5 to 8 are
    // tied to their corners, so no displacement row reaches them.
    element("ABQ8", 8, 1, 1);
    rig(0);
    // The Q8 has 1-16 for displacements, 17-24 for p and 25-32 for T, so the mid-side columns are
    // 21-24 and 29-32.
    for (int32_t n = 5; n <= 8; ++n)
        for (int32_t i = 1; i <= 16; ++i) {
            EXPECT_EQ(K(i, 16 + n), 0.0) << i << " " << n;
            EXPECT_EQ(K(i, 24 + n), 0.0) << i << " " << n;
        }
    // With a step the Q8 keeps its mid-side unknowns.
    pas.dt = 0.5;
    rig(0);
    EXPECT_NE(K(1, 21), 0.0);
}

TEST_F(Family47Matrices, MoreThanThreePhasesStop) {
    element("ABQ4", 4, 1, 1);
    // Changes the phase count alone; the type string and ndle stay those of one phase.
    kprop(3) = 4;
    EXPECT_EQ(testing::exit_status_of([&] { rig(0); }), 1);
    EXPECT_NE(errors().find("STOP (RIG47)"), std::string::npos) << errors();
}

// The one-unknown tie equals T A T^T, T moving the chosen unknown of each
// mid-side node half onto each corner of its side; the other unknowns stay.
TEST_F(Family47Matrices, OneUnknownTieOfTheQuadraticShapes) {
    // k is the position of the tied unknown within a node, counted from 1. Each side lists the
    // mid-side node first and then its two corners.
    struct Case {
        const char *type;
        int32_t nnel, ndn, k;
        std::vector<std::array<int32_t, 3>> sides;
    };
    const Case cases[] = {{"ABQ8   4", 8, 4, 3, {{5, 1, 2}, {6, 2, 3}, {7, 3, 4}, {8, 4, 1}}},
                          {"ABT6   5", 6, 5, 5, {{4, 1, 2}, {5, 2, 3}, {6, 3, 1}}}};
    for (const Case &c : cases) {
        const int32_t n = c.nnel * c.ndn;
        std::vector<double> a(static_cast<std::size_t>(n * n)), t(static_cast<std::size_t>(n * n), 0.0);
        // Deliberately unsymmetric, a(1, 2) = 1/5 against a(2, 1) = 1/4, so that exchanging rows
        // and columns would show.
        for (int32_t j = 1; j <= n; ++j)
            for (int32_t i = 1; i <= n; ++i) a[static_cast<std::size_t>((j - 1) * n + i - 1)] = 1.0 / (i + 2 * j);
        for (int32_t i = 1; i <= n; ++i) t[static_cast<std::size_t>((i - 1) * n + i - 1)] = 1.0;
        // Offset of the group of unknown k: for the Q8 with k = 3 it is 16, which puts mid-side
        // node 5 at index 21.
        const int32_t r = (c.k - 1) * c.nnel;
        for (const auto &sd : c.sides) {
            // Column 21 of T loses its diagonal and gets 0.5 in the rows of the two corners. Row
            // 21 is then empty, so the tied row and column of the product are zero.
            t[static_cast<std::size_t>((r + sd[0] - 1) * n + r + sd[0] - 1)] = 0.0;
            t[static_cast<std::size_t>((r + sd[0] - 1) * n + r + sd[1] - 1)] = 0.5;
            t[static_cast<std::size_t>((r + sd[0] - 1) * n + r + sd[2] - 1)] = 0.5;
        }
        // want = T A T^T.
        std::vector<double> ta(static_cast<std::size_t>(n * n), 0.0), want(static_cast<std::size_t>(n * n), 0.0);
        const auto T = [&](int32_t i, int32_t j) { return t[static_cast<std::size_t>((j - 1) * n + i - 1)]; };
        for (int32_t i = 1; i <= n; ++i)
            for (int32_t j = 1; j <= n; ++j)
                for (int32_t m = 1; m <= n; ++m)
                    ta[static_cast<std::size_t>((j - 1) * n + i - 1)] +=
                        T(i, m) * a[static_cast<std::size_t>((j - 1) * n + m - 1)];
        for (int32_t i = 1; i <= n; ++i)
            for (int32_t j = 1; j <= n; ++j)
                for (int32_t m = 1; m <= n; ++m)
                    want[static_cast<std::size_t>((j - 1) * n + i - 1)] +=
                        ta[static_cast<std::size_t>((m - 1) * n + i - 1)] * T(j, m);
        // Works in place on a, so the reference product has to be finished before this call.
        rigndi(FView<double>(a.data(), n * n), c.k, n, c.nnel, c.type);
        for (std::size_t m = 0; m < a.size(); ++m) EXPECT_NEAR(a[m], want[m], 1e-15) << c.type << " " << m;
    }
}

TEST_F(Family47Matrices, OneUnknownTieRefusesOtherShapesAndIndices) {
    std::vector<double> a(32 * 32, 1.0);
    const FView<double> v(a.data(), 32 * 32);
    EXPECT_EQ(testing::exit_status_of([&] { rigndi(v, 3, 16, 4, "ABQ4   4"); }), 1);
    EXPECT_NE(listing().find("Le type d element ABQ4   4 n est pas prevu (RIGNDI)"), std::string::npos)
        << listing();
    // With four unknowns per node, 5 and 0 are the first values outside the range on either side.
    EXPECT_EQ(testing::exit_status_of([&] { rigndi(v, 5, 32, 8, "ABQ8   4"); }), 1);
    EXPECT_EQ(testing::exit_status_of([&] { rigndi(v, 0, 32, 8, "ABQ8   4"); }), 1);
    EXPECT_NE(errors().find("STOP (RIGNDI)"), std::string::npos) << errors();
    EXPECT_EQ(a[0], 1.0) << "nothing moved before the stop";
}

// Model 77 (liquid and gas): the tangent adds the derivative of the moduli
// in the strain on the (p, u) side only and that of the Biot coefficients on
// the (u, p) side only, nothing to the drained block or the heat unknowns,
// and is not symmetrised.
TEST_F(Family47Matrices, TangentCouplingDerivativesSitOnTheirOwnSide) {
    element("ABQ4", 4, 2, 1);
    // Set after element(), which has filled in model 1; the type string and the two-phase layout
    // stay valid.
    kprop(1) = 77;
    const std::vector<double> v = {2000, 2.6, 0.3, 1000, 1e5, 5e-10, 1.2, 1e5, 0.3, 2e-18, 1e-18, 5e-19,
                                   1e-3, 1.8e-5, 293, 2e6, 4180, 1000, 2.0, 1.5, 0.0, 2e-4, 0.95};
    vprop.fill(0.0);
    for (std::size_t k = 0; k < v.size(); ++k) vprop(static_cast<int64_t>(k) + 1) = v[k];
    // Both blocks: a small strain, a liquid pressure below the gas one.
    for (int32_t blk = 0; blk < 2; ++blk)
        for (int32_t a = 1; a <= 4; ++a) {
            // vdle is ordered node by node, unlike the matrix: u_x, u_y, the two pressures, T. For
            // the second block and node 2 the offset is 20 + 5 = 25, so u_x is vdle(26).
            const int64_t o = blk * ndle + (a - 1) * 5;
            vdle(o + 1) = 1e-3 * vcore(2 * a - 1);
            vdle(o + 2) = -2e-3 * vcore(2 * a);
            vdle(o + 3) = 0.9e5 - 1e3 * vcore(2 * a - 1);
            vdle(o + 4) = 1.2e5 + 5e2 * vcore(2 * a);
            vdle(o + 5) = 293.0;
        }
    rig(0);
    const std::vector<double> a = matrix();
    rgt();
    const std::vector<double> b = matrix();
    // What the tangent adds to the matrix at the same state, in the grouped row order of K().
    const auto D = [&](int32_t i, int32_t j) {
        const std::size_t m = static_cast<std::size_t>((j - 1) * ndle + i - 1);
        return b[m] - a[m];
    };
    // Exact zeros are asked for on the drained block and on every temperature row and column. The
    // pressure-pressure blocks are not compared.
    for (int32_t i = 1; i <= ndle; ++i)
        for (int32_t j = 1; j <= ndle; ++j)
            if ((i <= 8 && j <= 8) || i > 16 || j > 16) {
                EXPECT_EQ(D(i, j), 0.0) << i << " " << j;
            }

    const Vint45 vi = vint45(vint.view(), nnel, npg);
    std::array<double, 64> coef{}, q{};
    const FView<double> cf(coef.data(), 64), qv(q.data(), 64);
    int32_t stride = 0;
    double asym = 0.0;
    for (int32_t ph = 1; ph <= 2; ++ph) {
        // coef serves both laws and both phases, so it is cleared before each fill. The law
        // routine comes before rigcpl, which takes cf and stride from it.
        coef.fill(0.0);
        clnd47(cf, vlong.view(), vprop.view(), vcore.view(), vi.n, vi.dn, vdle.view(), kprop.view(), stride, ph,
               nnel, ndle, npg);
        rigcpl(qv, vcore.view(), vi.w, vi.n, vi.dn, vi.dd, vi.nd, cf, 1, nnel, npg, 2, stride, 0);
        double size = 0.0;
        for (int32_t k = 1; k <= 4; ++k)
            for (int32_t m = 1; m <= 8; ++m) {
                // q holds 4 pressure rows by 8 displacement columns, stored by column, and enters
                // the tangent with a minus sign like the Biot coupling.
                const double want = -q[static_cast<std::size_t>((m - 1) * 4 + k - 1)];
                size = std::max(size, std::fabs(want));
                // The bound is relative because the values may be very small; 1e-300 only keeps it
                // above zero where want is 0.
                EXPECT_NEAR(D(8 + (ph - 1) * 4 + k, m), want, 1e-12 * std::fabs(want) + 1e-300) << ph << k << m;
            }
        EXPECT_GT(size, 0.0) << "the moduli of model 77 depend on the strain";
        coef.fill(0.0);
        clbt47(cf, vlong.view(), vprop.view(), vcore.view(), vi.n, vi.dn, vdle.view(), kprop.view(), stride, ph, nnel,
               npg);
        rigcpl(qv, vcore.view(), vi.w, vi.n, vi.dn, vi.dd, vi.nd, cf, 1, nnel, npg, 2, stride, 0);
        for (int32_t n = 1; n <= 4; ++n)
            for (int32_t m = 1; m <= 8; ++m) {
                // The same 4 by 8 layout as above, but compared with the transposed place:
                // displacement row m, pressure column n.
                const double want = -q[static_cast<std::size_t>((m - 1) * 4 + n - 1)];
                EXPECT_NEAR(D(m, 8 + (ph - 1) * 4 + n), want, 1e-12 * std::fabs(want) + 1e-300) << ph << n << m;
                // Compares mirrored entries of the added part; if the tangent were averaged with
                // its transpose, these differences would all be zero.
                asym = std::max(asym, std::fabs(D(m, 8 + (ph - 1) * 4 + n) - D(8 + (ph - 1) * 4 + n, m)));
            }
    }
    EXPECT_GT(asym, 0.0) << "the tangent is not symmetrised";
}

} // namespace
} // namespace voran
