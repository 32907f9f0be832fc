// Relation and spring families 9 (RL), 18 (RG) and 99 (RM): the penalty
// matrices against c c^T computed by hand, their null space (every motion
// that keeps the relation), the choice of one degree of freedom per node,
// the accumulated penalty forces, the spring laws of family 18 step by step,
// the curve relation of family 99, the group readers with their printouts,
// and the stops on bad data or refused option codes.
#include "fe/family_routines.hpp"

#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

// ---------------------------------------------------------------- elements

class RelationElements : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    RelationElements() : ElementWork(12, 36) {}

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        codl.ndln = 2;
        asse.nsym = 0;
        kprop.fill(0);
        vprop.fill(0.0);
        vke.fill(-7.0);
        vfe.fill(-7.0);
        vlong.fill(0.0);
        ejoin = Ejoin{};
    }

    // An element of n nodes whose interface equation numbers are 101, 102,
    // ... in the node-by-node layout of NDLN numbers per node.
    ElementCall call(const std::string &type, int32_t n, int32_t icod) {
        for (int32_t k = 1; k <= n * codl.ndln; ++k) kloce(k) = 100 + k;
        ElementCall c = element_call(1, n, n * codl.ndln, type);
        c.icod = icod;
        return c;
    }

    // Term (i, j) of the full matrix of order n.
    double full(int32_t n, int32_t i, int32_t j) const { return vke((j - 1) * n + i); }
};

TEST_F(RelationElements, Family9MatrixIsCoefCCtAndKeepsTheChosenDof) {
    // x of node 1 against y of node 2, C = (1, -1), COEF = 1e8 (stored as
    // sqrt(COEF) C).
    kprop(1) = 1;
    kprop(2) = 2;
    vprop(1) = 1.0e4;
    vprop(2) = -1.0e4;
    for (int32_t icod : {2, 21, 24}) {
        ElementCall c = call("RL2", 2, icod);
        elem09(c);
        EXPECT_EQ(c.idle, 2);
        EXPECT_EQ(kloce(1), 101);
        EXPECT_EQ(kloce(2), 104);
        EXPECT_DOUBLE_EQ(vke(1), 1e8);
        EXPECT_DOUBLE_EQ(vke(2), -1e8);
        EXPECT_DOUBLE_EQ(vke(3), 1e8);
    }
}

TEST_F(RelationElements, Family9FullMatrixOfThreeNodesAnnulsEveryMotionKeepingTheRelation) {
    asse.nsym = 1;
    codl.ndln = 3;
    const double c3[] = {2.0, -1.0, 0.5};
    kprop(1) = 3;
    kprop(2) = 1;
    kprop(3) = 2;
    for (int32_t i = 1; i <= 3; ++i) vprop(i) = c3[i - 1];
    ElementCall c = call("RL3", 3, 2);
    elem09(c);
    EXPECT_EQ(c.idle, 3);
    EXPECT_EQ(kloce(1), 103);
    EXPECT_EQ(kloce(2), 104);
    EXPECT_EQ(kloce(3), 108);
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) EXPECT_DOUBLE_EQ(full(3, i, j), c3[i - 1] * c3[j - 1]);
    // Two independent motions with c . u = 0 give no force; u = c gives
    // |c|^2 c.
    const std::vector<std::vector<double>> modes = {{1.0, 2.0, 0.0}, {0.0, 1.0, 2.0}, {2.0, -1.0, 0.5}};
    for (size_t m = 0; m < modes.size(); ++m)
        for (int32_t i = 1; i <= 3; ++i) {
            double f = 0.0;
            for (int32_t j = 1; j <= 3; ++j) f += full(3, i, j) * modes[m][j - 1];
            EXPECT_NEAR(f, m < 2 ? 0.0 : 5.25 * c3[i - 1], 1e-12) << m << " " << i;
        }
}

TEST_F(RelationElements, EveryFamilyLeavesARigidMotionOfTheRelationFree) {
    // Relation u1 + u2 - 2 u3 on the x of three nodes (stiffness 9): a common
    // translation keeps it and gives no force, u = (1, 0, 0) gives 9 (1, 1, -2).
    struct Row {
        void (*routine)(ElementCall &);
        int32_t first; // word of the first degree-of-freedom number
        double scale;  // stored coefficients: 3 c (families 9, 99), c (18)
    };
    asse.nsym = 1;
    for (const Row &row : {Row{elem09, 1, 3.0}, Row{elem18, 2, 1.0}, Row{elem99, 2, 3.0}}) {
        kprop.fill(0);
        kprop(1) = 1;
        for (int32_t i = 0; i < 3; ++i) kprop(row.first + i) = 1;
        const double cc[] = {1.0, 1.0, -2.0};
        for (int32_t i = 1; i <= 3; ++i) vprop(i) = row.scale * cc[i - 1];
        vprop(4) = 9.0; // COEF of family 18
        ElementCall c = call("RL3", 3, 2);
        row.routine(c);
        ASSERT_EQ(c.idle, 3);
        // Family 99 packs its matrix whatever the assembly (upper triangle by
        // columns).
        const bool packed = row.routine == elem99;
        auto k = [&](int32_t i, int32_t j) {
            if (!packed) return full(3, i, j);
            const int32_t a = std::min(i, j), b = std::max(i, j);
            return vke(b * (b - 1) / 2 + a);
        };
        for (int32_t i = 1; i <= 3; ++i) {
            double rigid = 0.0;
            for (int32_t j = 1; j <= 3; ++j) rigid += k(i, j);
            EXPECT_NEAR(rigid, 0.0, 1e-12) << row.first << " " << i;
            EXPECT_DOUBLE_EQ(k(i, 1), 9.0 * cc[i - 1]) << row.first << " " << i;
        }
    }
}

TEST_F(RelationElements, Family9PenaltyForcesAccumulateTheIncrements) {
    // u1x - u2x with COEF 4 (stored coefficients 2, -2).
    kprop(1) = 1;
    kprop(2) = 1;
    vprop(1) = 2.0;
    vprop(2) = -2.0;
    vdle(1) = 0.5; // u1x
    vdle(2) = 9.0; // u1y, not in the relation
    vdle(3) = 0.1; // u2x
    ElementCall c = call("RL2", 2, 52);
    elem09(c);
    EXPECT_DOUBLE_EQ(vlong(1), 0.5);
    EXPECT_DOUBLE_EQ(vlong(3), 0.1);
    EXPECT_DOUBLE_EQ(vfe(1), 4.0 * 0.4);
    EXPECT_DOUBLE_EQ(vfe(2), 0.0);
    EXPECT_DOUBLE_EQ(vfe(3), -4.0 * 0.4);
    EXPECT_DOUBLE_EQ(vfe(4), 0.0);
    EXPECT_EQ(kloce(2), 102); // localisation left as gathered
    EXPECT_EQ(c.idle, 4);
    elem09(c); // the same increment again: twice the relative motion
    EXPECT_DOUBLE_EQ(vfe(1), 4.0 * 0.8);
}

// The reactions ask every element for its forces K u (code 6, 624 under
// LINH): the relations give theirs at the selected degrees of freedom, the
// localisation and the unknowns as gathered.
TEST_F(RelationElements, RelationsGiveTheirPenaltyForcesForTheReactions) {
    // u1x - u2x with COEF 4 (stored coefficients 2, -2).
    kprop(1) = 1;
    kprop(2) = 1;
    vprop(1) = 2.0;
    vprop(2) = -2.0;
    vdle(1) = 0.5;
    vdle(2) = 9.0;
    vdle(3) = 0.1;
    vdle(4) = 7.0;
    for (int32_t icod : {6, 624}) {
        ElementCall c = call("RL2", 2, icod);
        elem09(c);
        EXPECT_DOUBLE_EQ(vfe(1), 4.0 * 0.4) << icod;
        EXPECT_DOUBLE_EQ(vfe(2), 0.0) << icod;
        EXPECT_DOUBLE_EQ(vfe(3), -4.0 * 0.4) << icod;
        EXPECT_DOUBLE_EQ(vfe(4), 0.0) << icod;
        EXPECT_EQ(kloce(2), 102) << icod;
        EXPECT_EQ(c.idle, 4) << icod;
    }
    // Family 99, a linear relation (kind 1) on the same degrees of freedom.
    kprop(1) = 1;
    kprop(2) = kprop(3) = 1;
    ElementCall c = call("RM2", 2, 6);
    elem99(c);
    EXPECT_DOUBLE_EQ(vfe(1), 4.0 * 0.4);
    EXPECT_DOUBLE_EQ(vfe(3), -4.0 * 0.4);
    EXPECT_DOUBLE_EQ(vfe(2) + vfe(4), 0.0);
}

TEST_F(RelationElements, Family9IgnoresOtherCodesAndRefusesTheExcavationPasses) {
    kprop(1) = kprop(2) = 1;
    vprop(1) = 1.0;
    vprop(2) = -1.0;
    for (int32_t icod : {1, 7, 51, 712}) {
        ElementCall c = call("RL2", 2, icod);
        elem09(c);
        EXPECT_EQ(vke(1), -7.0) << icod;
        EXPECT_EQ(vfe(1), -7.0) << icod;
        EXPECT_EQ(kloce(2), 102) << icod;
        EXPECT_EQ(c.idle, 4) << icod;
    }
    ElementCall c = call("RL2", 2, 553);
    EXPECT_EQ(exit_status_of([&] { elem09(c); }), 1);
    EXPECT_NE(status_file().find("1001"), std::string::npos) << status_file();
}

TEST_F(RelationElements, DegreeOfFreedomOutsideTheNodeListStops) {
    kprop(1) = 1;
    kprop(2) = 3; // NDLN = 2
    ElementCall c = call("RL2", 2, 2);
    EXPECT_EQ(exit_status_of([&] { elem09(c); }), 1);
    EXPECT_NE(screen().find("IDL"), std::string::npos) << screen();
}

TEST_F(RelationElements, DegreeOfFreedomBeyondTheNodesOwnStopsNamingElementAndNode) {
    // NDLN 3, node 7 with three degrees of freedom, node 8 with two (a 2D
    // solid node beside a rotation node): the third of node 8 is none.
    codl.ndln = 3;
    model::kdlnc.allocate(9);
    for (int32_t n = 1; n <= 9; ++n) model::kdlnc(n) = n <= 8 ? 3 * (n - 1) : 3 * 7 + 2;
    nodes(1) = 7;
    nodes(2) = 8;
    struct Row {
        const char *family;
        ElementRoutine routine;
        int32_t first, icod;
    };
    for (const Row r : {Row{"9", elem09, 1, 2}, Row{"18", elem18, 2, 2}, Row{"99", elem99, 2, 2}}) {
        kprop.fill(0);
        kprop(1) = 1;
        kprop(r.first) = 3;     // node 7: its rotation
        kprop(r.first + 1) = 3; // node 8 has none
        ElementCall c = call("RL2", 2, r.icod);
        c.ie = 12;
        const std::size_t mark = screen().size();
        EXPECT_EQ(exit_status_of([&] { r.routine(c); }), 1) << r.family;
        EXPECT_NE(screen().find("element 12: node 8 has no degree of freedom 3", mark), std::string::npos)
            << r.family << screen();
    }
    model::kdlnc.deallocate();
}

TEST_F(RelationElements, Family99Kind1UsesTheDofOfEachNode) {
    kprop(1) = 1;
    kprop(2) = 1;
    kprop(3) = 2;
    vprop(1) = 3.0;
    vprop(2) = -3.0;
    ElementCall c = call("RM2", 2, 2);
    elem99(c);
    EXPECT_EQ(c.idle, 2);
    EXPECT_EQ(kloce(1), 101);
    EXPECT_EQ(kloce(2), 104);
    EXPECT_DOUBLE_EQ(vke(1), 9.0);
    EXPECT_DOUBLE_EQ(vke(2), -9.0);
    EXPECT_DOUBLE_EQ(vke(3), 9.0);
    for (int32_t icod : {21, 52, 553, 6}) {
        vke(1) = -7.0;
        ElementCall d = call("RM2", 2, icod);
        elem99(d);
        EXPECT_EQ(vke(1), -7.0) << icod;
    }
}

// Curve y = f(x) through (0, 0), (1, 2), (2, 3), (4, 4); J1 = 1, J2 = 2,
// one degree of freedom per node.
class CurveRelation : public RelationElements {
  protected:
    void SetUp() override {
        RelationElements::SetUp();
        codl.ndln = 1;
        asse.nsym = 1;
        kprop(1) = 2;
        kprop(2) = kprop(3) = 1;
        kprop(4) = 1; // J1
        kprop(5) = 2; // J2
        kprop(6) = 4; // NC
        const double x[] = {0, 1, 2, 4}, y[] = {0, 2, 3, 4};
        for (int32_t k = 1; k <= 4; ++k) {
            vprop(k) = x[k - 1];
            vprop(4 + k) = y[k - 1];
        }
    }
    static double curve(double x) {
        if (x < 1) return 2 * x;
        if (x < 2) return 2 + (x - 1);
        return 3 + 0.5 * (x - 2);
    }
};

TEST_F(CurveRelation, PicksTheIntervalAndGivesAZeroResidualOnTheCurve) {
    struct Row {
        double x, dx, dy;
    };
    // Below x1, on x_m (m = 2: the interval to its right), inside, above xNC.
    for (const Row &row : {Row{-1.0, 1, 2}, Row{1.0, 1, 1}, Row{0.5, 1, 2}, Row{3.0, 2, 1}, Row{5.0, 2, 1}}) {
        vdle(1) = row.x;
        vdle(2) = curve(row.x);
        ElementCall c = call("RM2", 2, 2111);
        elem99(c);
        EXPECT_EQ(c.idle, 2);
        EXPECT_DOUBLE_EQ(full(2, 2, 1), -row.dy) << row.x;
        EXPECT_DOUBLE_EQ(full(2, 2, 2), row.dx) << row.x;
        EXPECT_DOUBLE_EQ(full(2, 1, 1), 0.0);
        EXPECT_DOUBLE_EQ(full(2, 1, 2), 0.0);
        EXPECT_NEAR(vfe(2), 0.0, 1e-12) << row.x;
        // Off the curve by 0.25: the residual is dx times the gap.
        vdle(1) = row.x;
        vdle(2) = curve(row.x) - 0.25;
        ElementCall d = call("RM2", 2, 2111);
        elem99(d);
        EXPECT_NEAR(vfe(2), row.dx * 0.25, 1e-12) << row.x;
    }
}

// ---------------------------------------------------------------- springs

class Springs : public RelationElements {
  protected:
    // Two-node spring between the x of node 1 and the x of node 2:
    // c = (1, -1), COEF 1000, VAL_LIM 5, PARAM_RED 0.1.
    void spring(int32_t imod) {
        kprop(1) = imod;
        kprop(2) = kprop(3) = 1;
        vprop(1) = 1.0;
        vprop(2) = -1.0;
        vprop(3) = 1000.0;
        vprop(4) = 5.0;
        vprop(5) = 0.1;
    }
    // The correction pass for a relative displacement increment du.
    void correct(double du) {
        vdle.fill(0.0);
        vdle(1) = du;
        vdle(2) = 77.0; // y of node 1, not in the relation
        ElementCall c = call("RG2", 2, 51);
        elem18(c);
        EXPECT_EQ(c.idle, 2);
        EXPECT_EQ(kloce(1), 101);
        EXPECT_EQ(kloce(2), 103);
    }
};

TEST_F(Springs, StiffnessIsCoefCCtReducedWhilePlastic) {
    struct Row {
        int32_t imod;
        double state, factor;
    };
    for (const Row &row : {Row{1, 2.0, 1.0}, Row{2, 2.0, 1.0}, Row{3, 1.0, 1.0}, Row{3, 2.0, 0.1}, Row{4, 0.0, 1.0},
                           Row{4, 2.0, 0.1}}) {
        spring(row.imod);
        vlong(2) = row.state;
        ElementCall c = call("RG2", 2, 2);
        elem18(c);
        EXPECT_EQ(c.idle, 2);
        EXPECT_EQ(kloce(2), 103);
        EXPECT_DOUBLE_EQ(vke(1), 1000.0 * row.factor) << row.imod << " " << row.state;
        EXPECT_DOUBLE_EQ(vke(2), -1000.0 * row.factor);
        EXPECT_DOUBLE_EQ(vke(3), 1000.0 * row.factor);
    }
}

TEST_F(Springs, ModuleWithoutElementStateSeesTheSpringElastic) {
    spring(3);
    double placeholder = 9.0;
    ElementCall c = call("RG2", 2, 2);
    c.vlong = FView<double>(&placeholder, 1);
    elem18(c);
    EXPECT_DOUBLE_EQ(vke(1), 1000.0);
}

TEST_F(Springs, PerfectlyPlasticSpringCapsItsForce) {
    spring(2);
    correct(0.004);
    EXPECT_DOUBLE_EQ(vlong(1), 4.0);
    EXPECT_DOUBLE_EQ(vfe(1), 0.0);
    correct(0.004);
    EXPECT_DOUBLE_EQ(vlong(1), 5.0);
    EXPECT_DOUBLE_EQ(vfe(1), 3.0);
    EXPECT_DOUBLE_EQ(vfe(2), -3.0);
    EXPECT_EQ(vlong(2), 0.0);
    EXPECT_EQ(ejoin.word1, 0);
    correct(-0.020); // 5 - 20 = -15: capped at -5
    EXPECT_DOUBLE_EQ(vlong(1), -5.0);
    EXPECT_DOUBLE_EQ(vfe(1), -10.0);
}

TEST_F(Springs, PlasticSpringFlagsTheChangeAndReturnsToElastic) {
    spring(3);
    correct(0.004);
    EXPECT_DOUBLE_EQ(vlong(1), 4.0);
    EXPECT_EQ(vlong(2), 1.0);
    correct(0.004);
    EXPECT_DOUBLE_EQ(vlong(1), 5.0);
    EXPECT_EQ(vlong(2), 2.0);
    EXPECT_DOUBLE_EQ(vfe(1), 3.0);
    EXPECT_EQ(ejoin.word1, 1);
    EXPECT_EQ(ejoin.word2, 1);
    ejoin = Ejoin{};
    correct(0.002); // reduced stiffness: 5 + 0.2 -> 5, still plastic, no new flag
    EXPECT_DOUBLE_EQ(vlong(1), 5.0);
    EXPECT_NEAR(vfe(1), 0.2, 1e-12);
    EXPECT_EQ(ejoin.word1, 0);
    correct(-0.001); // 5 - 0.1 = 4.9: elastic again, no flag
    EXPECT_DOUBLE_EQ(vlong(1), 4.9);
    EXPECT_EQ(vlong(2), 1.0);
    EXPECT_DOUBLE_EQ(vfe(1), 0.0);
    EXPECT_EQ(ejoin.word1, 0);
}

TEST_F(Springs, BrokenSpringLosesItsWholeForce) {
    spring(4);
    correct(0.004);
    EXPECT_EQ(vlong(2), 1.0);
    correct(0.004); // trial 8 > 5: the spring breaks
    EXPECT_DOUBLE_EQ(vlong(1), 0.0);
    EXPECT_EQ(vlong(2), 2.0);
    EXPECT_DOUBLE_EQ(vfe(1), 8.0);
    EXPECT_DOUBLE_EQ(vfe(2), -8.0);
    EXPECT_EQ(ejoin.word1, 1);
    ejoin = Ejoin{};
    correct(0.01); // trial 0 + 1000 x 0.01 x 0.1 = 1: returned whole
    EXPECT_DOUBLE_EQ(vlong(1), 0.0);
    EXPECT_DOUBLE_EQ(vfe(1), 1.0);
    EXPECT_EQ(ejoin.word1, 0);
}

TEST_F(Springs, CorrectionActsOnEveryNodeOfTheRelation) {
    // Three nodes, c = (1, -0.5, -0.5) on their x: trial force 1000 x 0.008
    // = 8 capped at 5, f = -3 along c.
    kprop(1) = 2;
    kprop(2) = kprop(3) = kprop(4) = 1;
    vprop(1) = 1.0;
    vprop(2) = vprop(3) = -0.5;
    vprop(4) = 1000.0;
    vprop(5) = 5.0;
    vfe.fill(99.0);
    vdle.fill(0.0);
    vdle(1) = 0.008;
    ElementCall c = call("RG3", 3, 51);
    elem18(c);
    EXPECT_DOUBLE_EQ(vfe(1), 3.0);
    EXPECT_DOUBLE_EQ(vfe(2), -1.5);
    EXPECT_DOUBLE_EQ(vfe(3), -1.5);
}

TEST_F(Springs, ExactLimitChangesNothing) {
    for (int32_t imod : {2, 3, 4}) {
        spring(imod);
        vlong(1) = 0.0;
        vlong(2) = 1.0;
        correct(0.005);
        EXPECT_DOUBLE_EQ(vlong(1), 5.0) << imod;
        EXPECT_EQ(vlong(2), 1.0) << imod;
        EXPECT_DOUBLE_EQ(vfe(1), 0.0) << imod;
    }
}

TEST_F(Springs, ReactionPassGivesTheSpringForcesAtTheChosenDofs) {
    spring(1);
    kprop(2) = 2; // y of node 1 against x of node 2
    vdle(1) = 50.0;
    vdle(2) = 0.003;
    vdle(3) = 0.001;
    vdle(4) = 60.0;
    ElementCall c = call("RG2", 2, 6);
    elem18(c);
    EXPECT_DOUBLE_EQ(vfe(1), 0.0);
    EXPECT_DOUBLE_EQ(vfe(2), 2.0);
    EXPECT_DOUBLE_EQ(vfe(3), -2.0);
    EXPECT_DOUBLE_EQ(vfe(4), 0.0);
    EXPECT_EQ(kloce(2), 102);
}

TEST_F(Springs, PassiveCodesLeaveEverythingAndOthersStop) {
    spring(3);
    for (int32_t icod : {1, 11, 74, 553, 554, 72, 712, 7}) {
        ElementCall c = call("RG2", 2, icod);
        elem18(c);
        EXPECT_EQ(vke(1), -7.0) << icod;
        EXPECT_EQ(vfe(1), -7.0) << icod;
        EXPECT_EQ(kloce(2), 102) << icod;
        EXPECT_EQ(c.idle, 4) << icod;
    }
}

// The residual passes of every method on a perfectly plastic spring at a
// force of 4 (limit 5): code 50 gives the internal forces of the force as
// it stands; code 52 updates it by the increment (trial 8, capped at 5) and
// gives its internal forces; above method 100 code 51 judges the increment
// of the whole step from the stored force without storing, and code 75
// stores the force reached.
TEST_F(Springs, ResidualPassesOfEveryMethod) {
    const Plas kept = plas;
    const auto pass = [&](int32_t icod, double du) {
        vfe.fill(99.0);
        vdle.fill(0.0);
        vdle(1) = du;
        ElementCall c = call("RG2", 2, icod);
        elem18(c);
        EXPECT_EQ(c.idle, 2) << icod;
        EXPECT_EQ(kloce(2), 103) << icod;
    };
    spring(2);
    vlong(1) = 4.0;
    plas.imet = 2;
    pass(50, 0.004);
    EXPECT_DOUBLE_EQ(vfe(1), 4.0);
    EXPECT_DOUBLE_EQ(vfe(2), -4.0);
    EXPECT_DOUBLE_EQ(vlong(1), 4.0);
    pass(52, 0.004);
    EXPECT_DOUBLE_EQ(vfe(1), 5.0);
    EXPECT_DOUBLE_EQ(vfe(2), -5.0);
    EXPECT_DOUBLE_EQ(vlong(1), 5.0);
    // The residual takes the change of the correction since the last
    // iteration: all of it first, nothing when the step stays the same.
    vlong(1) = 4.0;
    vpts(1) = 0.0;
    const int32_t nsig = cont.nsig;
    cont.nsig = 4;
    plas.imet = 101;
    for (const double change : {3.0, 0.0}) {
        pass(51, 0.004);
        EXPECT_DOUBLE_EQ(vfe(1), change);
        EXPECT_DOUBLE_EQ(vfe(2), -change);
        EXPECT_DOUBLE_EQ(vlong(1), 4.0);
    }
    pass(75, 0.004);
    EXPECT_DOUBLE_EQ(vlong(1), 5.0);
    EXPECT_DOUBLE_EQ(vfe(1), 0.0);
    EXPECT_DOUBLE_EQ(vfe(2), 0.0);
    EXPECT_EQ(vpts(1), 0.0);
    // No stress increment in the stress passes.
    vpts(1) = 7.0;
    ElementCall c = call("RG2", 2, 710);
    elem18(c);
    EXPECT_EQ(vpts(1), 0.0);
    cont.nsig = nsig;
    plas = kept;
}

TEST_F(Springs, UnknownCodeStops) {
    spring(1);
    ElementCall c = call("RG2", 2, 3);
    EXPECT_EQ(exit_status_of([&] { elem18(c); }), 1);
    EXPECT_NE(status_file().find("1001"), std::string::npos) << status_file();
}

// ---------------------------------------------------------------- readers

class RelationGroups : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    RelationGroups() : GroupWork(2) {}

    void SetUp() override {
        ModelSandbox::SetUp();
        codl.ndim = 2;
        kprop.fill(0);
        vprop.fill(-1.0);
        esexe.mexe = 0;
    }

    // Two elements of n1 and n2 nodes in group 1, of type `type`.
    void elements(int32_t n1, int32_t n2, const std::string &type) {
        elem.nelt = 2;
        knte.allocate(n1 + n2);
        for (int32_t i = 1; i <= n1 + n2; ++i) knte(i) = i;
        kpnte(1) = 1;
        kpnte(2) = 1 + n1;
        kpnte(3) = 1 + n1 + n2;
        kpgre(1) = kpgre(2) = 1;
        ktype(1) = ktype(2) = type;
        kprop(elem.ncg - 1) = 1;
    }

    std::string read(void (*reader)(GroupReaderCall &)) {
        const std::size_t before = listing().size();
        GroupReaderCall c = reader_call(1);
        reader(c);
        return listing().substr(before);
    }
};

TEST_F(RelationGroups, Family9ReadsTheLargestElementAndScalesByTheRootOfCoef) {
    elements(2, 3, "RL      ");
    esexe.mexe = 2;
    data("1 2 1  1. -2. 0.5  1.E8\nNEXT\n");
    const std::string out = read(prel09);
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(kprop(2), 2);
    EXPECT_EQ(kprop(3), 1);
    EXPECT_DOUBLE_EQ(vprop(1), 1e4);
    EXPECT_DOUBLE_EQ(vprop(2), -2e4);
    EXPECT_DOUBLE_EQ(vprop(3), 0.5e4);
    EXPECT_EQ(vprop(4), -1.0);
    EXPECT_EQ(next_data_line(), "NEXT");
    for (const char *text : {"LINEAR RELATIONS", "Degree of freedom numbers of the relation", "  1  2  1",
                             " 1.00000E+00 -2.00000E+00  5.00000E-01", "1.00000E+08", "\n         1                 1      2\n",
                             "\n         2                 3      4      5\n"})
        EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
}

TEST_F(RelationGroups, Family9LongRelationContinuesOnFurtherLines) {
    elements(11, 1, "RL      ");
    esexe.mexe = 1;
    std::string record;
    for (int32_t i = 1; i <= 11; ++i) record += (i % 2 == 0 ? "2 " : "1 ");
    for (int32_t i = 1; i <= 11; ++i) record += std::to_string(i) + ". ";
    data(record + "4.\n");
    const std::string out = read(prel09);
    EXPECT_NE(out.find("\n" + std::string(66, ' ') + "  1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\n" + std::string(60, ' ') + " 5.00000E+00  6.00000E+00  7.00000E+00  8.00000E+00\n"),
              std::string::npos)
        << out;
    EXPECT_DOUBLE_EQ(vprop(11), 22.0);
}

TEST_F(RelationGroups, InactiveGroupsReadNothing) {
    struct Row {
        void (*reader)(GroupReaderCall &);
        const char *text;
        int32_t first;
    };
    for (const Row &row : {Row{prel09, "INACTIVE GROUP", 1}, Row{prel18, "INACTIVE GROUP", 2},
                           Row{prel99, "GROUPE INACTIF", 2}}) {
        elements(2, 2, "RL      ");
        kprop(elem.ncg - 1) = 0;
        esexe.mexe = 1;
        data("NEXT\n");
        const std::string out = read(row.reader);
        EXPECT_NE(out.find(row.text), std::string::npos) << out;
        EXPECT_EQ(kprop(row.first), 1);
        EXPECT_EQ(kprop(row.first + 1), 1);
        EXPECT_EQ(vprop(1), 0.0);
        EXPECT_EQ(vprop(2), 0.0);
        EXPECT_EQ(next_data_line(), "NEXT");
    }
}

TEST_F(RelationGroups, Family18ReadsTheLawAndItsLimits) {
    struct Row {
        const char *data;
        int32_t imod;
        double lim, red;
        const char *label; // printed only for this law
    };
    for (const Row &row : {Row{"1 1 2 1. -1. 500.\nNEXT\n", 1, -1.0, -1.0, nullptr},
                           Row{"2 1 2 1. -1. 500.\n 7.5\nNEXT\n", 2, 7.5, -1.0, "Limit value"},
                           Row{"3 1 2 1. -1. 500.\n 7.5 0.01\nNEXT\n", 3, 7.5, 0.01, "Stiffness reduction"},
                           Row{"4 1 2 1. -1. 500.\n 7.5 0.01\nNEXT\n", 4, 7.5, 0.01, nullptr}}) {
        elements(2, 2, "RG      ");
        vprop.fill(-1.0);
        esexe.mexe = 1;
        data(row.data);
        const std::string out = read(prel18);
        EXPECT_EQ(kprop(1), row.imod);
        EXPECT_EQ(kprop(2), 1);
        EXPECT_EQ(kprop(3), 2);
        EXPECT_EQ(vprop(1), 1.0);
        EXPECT_EQ(vprop(2), -1.0);
        EXPECT_EQ(vprop(3), 500.0);
        EXPECT_EQ(vprop(4), row.lim);
        EXPECT_EQ(vprop(5), row.red);
        EXPECT_EQ(next_data_line(), "NEXT");
        EXPECT_NE(out.find("GENERALIZED SPRING ELEMENTS"), std::string::npos) << out;
        if (row.label != nullptr) {
            EXPECT_NE(out.find(row.label), std::string::npos) << out;
        }
    }
}

TEST_F(RelationGroups, Family99ReadsBothKinds) {
    elements(2, 2, "RM      ");
    esexe.mexe = 2;
    data("1\n1 2 3. -3. 4.\n");
    std::string out = read(prel99);
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(kprop(2), 1);
    EXPECT_EQ(kprop(3), 2);
    EXPECT_DOUBLE_EQ(vprop(1), 6.0);
    EXPECT_DOUBLE_EQ(vprop(2), -6.0);
    for (const char *text : {"GROUPE N0 :  1", "(ELEMENTS RELATIONS LINEAIRES)",
                             "Nombre d elements du groupe.....................=      2",
                             "Coefficient de penalisation.....................= 0.40000E+01",
                             "NUMEROTATION DES ELEMENTS DU GROUPE"})
        EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
    vprop.fill(-1.0);
    data("2\n1 1\n1 2\n3\n0. 1. 2.\n5. 6. 7.\nNEXT\n");
    out = read(prel99);
    EXPECT_EQ(kprop(1), 2);
    EXPECT_EQ(kprop(4), 1);
    EXPECT_EQ(kprop(5), 2);
    EXPECT_EQ(kprop(6), 3);
    EXPECT_EQ(vprop(3), 2.0);
    EXPECT_EQ(vprop(4), 5.0);
    EXPECT_EQ(vprop(6), 7.0);
    EXPECT_EQ(next_data_line(), "NEXT");
}

// A penalty coefficient (families 9 and 99), a spring stiffness, its limit
// force or its tangent factor (family 18) below 0 has no meaning: refused
// as the group is read, naming the group and the value (status 1001).
TEST_F(RelationGroups, NegativeCoefficientsAreRefusedNamingTheGroup) {
    struct Row {
        void (*reader)(GroupReaderCall &);
        const char *type, *data, *text;
    };
    for (const Row &r : {Row{prel09, "RL      ", "1 1 1. -1. -4.\n", "COEF = -4.00000E+00"},
                         Row{prel99, "RM      ", "1\n1 1 1. -1. -0.5\n", "COEF = -5.00000E-01"},
                         Row{prel18, "RG      ", "1 1 1 1. -1. -9.\n", "COEF = -9.00000E+00"},
                         Row{prel18, "RG      ", "2 1 1 1. -1. 9.\n-2.\n", "VAL_LIM = -2.00000E+00"},
                         Row{prel18, "RG      ", "3 1 1 1. -1. 9.\n2. -0.1\n", "PARAM_RED = -1.00000E-01"},
                         Row{prel18, "RG      ", "4 1 1 1. -1. 9.\n-2. 0.1\n", "VAL_LIM = -2.00000E+00"}}) {
        SCOPED_TRACE(r.data);
        elements(2, 2, r.type);
        data(r.data);
        GroupReaderCall c = reader_call(1);
        EXPECT_EQ(exit_status_of([&] { r.reader(c); }), 1);
        EXPECT_EQ(status_file(), " 1001\n");
        EXPECT_NE(screen().find("READING PROPERTIES OF GROUP:       1\n"), std::string::npos) << screen();
        EXPECT_NE(screen().find(std::string(" **** ") + r.text + " incorrect value ****"), std::string::npos)
            << screen();
    }
    // Zero is a relation or a spring without stiffness.
    elements(2, 2, "RG      ");
    data("3 1 1 1. -1. 0.\n0. 0.\nNEXT\n");
    read(prel18);
    EXPECT_EQ(next_data_line(), "NEXT");
}

struct BadData {
    void (*reader)(GroupReaderCall &);
    int32_t n;
    const char *data;
    const char *expected; // on the screen
    const char *status;   // in the status file
};

class RelationGroupStops : public RelationGroups, public ::testing::WithParamInterface<BadData> {};

TEST_P(RelationGroupStops, StopNamingTheRecord) {
    const BadData &row = GetParam();
    elements(row.n, 1, "RL      ");
    data(row.data);
    GroupReaderCall c = reader_call(1);
    EXPECT_EQ(exit_status_of([&] { row.reader(c); }), 1);
    EXPECT_NE(screen().find(row.expected), std::string::npos) << screen();
    if (row.status != nullptr) {
        EXPECT_NE(status_file().find(row.status), std::string::npos) << status_file();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Readers, RelationGroupStops,
    ::testing::Values(BadData{prel09, 2, "1 x 1. -1. 1.\n", "IDL(1..N),C(1..N),COEF PENAL", nullptr},
                      BadData{prel09, 2, "", "IDL(1..N),C(1..N),COEF PENAL", nullptr},
                      BadData{prel09, 49, "", "NCG", "308"}, BadData{prel09, 2, "1 1 1. -1. -4.\n", "COEF", "1001"},
                      BadData{prel99, 2, "1\n1 1 1. -1. -0.5\n", "COEF", "1001"}, BadData{prel18, 49, "", "NCG", "308"},
                      BadData{prel18, 2, "x\n", "IMOD + param", nullptr},
                      BadData{prel18, 2, "", "IMOD + params", nullptr},
                      BadData{prel18, 2, "2 1 1 1. -1. 9.\n", "VAL_LIM", nullptr},
                      BadData{prel18, 2, "5 1 1 1. -1. 9.\n", "IMOD", "1001"},
                      BadData{prel99, 2, "1\n1 1 1.\n", "KC(2..INEL+1)VP(1..INEL)COEF", nullptr},
                      BadData{prel99, 2, "2\n1 1\n1 2\n3\n0. 2. 1.\n0. 0. 0.\n", "NC", "1001"},
                      BadData{prel99, 2, "3\n", "KPROP(1)", "1001"}));

} // namespace
} // namespace voran
