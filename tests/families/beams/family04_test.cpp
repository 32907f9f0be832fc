// Family 4, the 3D beams, through its family routines: what each option
// code of elem04 leaves in the element matrix, vector, result and stored
// vectors for standard and multifibre groups (3-node elements as two
// halves, the codes a multifibre group refuses), the group reader prel04
// with its refusals, the multifibre groups and the friction-beam path, and
// the result printer impr04.
#include "families/beams/multifibre.hpp"
#include "families/beams/space_beam.hpp"
#include "fe/family_routines.hpp"
#include "records/families.hpp"

#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/families/beam_test_support.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;
using testing::max_abs;

constexpr double kE = 2.1e11, kNu = 0.3, kRho = 7850.0;

// ----------------------------------------------------------------- elem04

class SpaceBeamElement : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    // One set of work arrays serves both element sizes. A 3-node case uses vcore up to slot 9 and
    // vdle up to slot 18, a 2-node case the first 12 values of vdle.
    SpaceBeamElement() : ElementWork(3, 18) {}

    // The base sandbox is set up first, then the global records and work arrays get known values.
    // Several tests depend on this zero start, for instance those that set a few slots of vpts and
    // expect the rest to add nothing.
    void SetUp() override {
        ModelSandbox::SetUp();
        asse.nsym = 0;
        // LINE is the neutral module here: forces come out node by node and code 71 accumulates
        // nothing. Tests of the other modules change the keyword themselves.
        modex.keyword = "LINE";
        bfgs = Bfgs{};
        pinl = Pinl{};
        cont.nsig = 18;
        kprop.fill(0);
        vprop.fill(0.0);
        vke.fill(0.0);
        vfe.fill(0.0);
        vpts.fill(0.0);
        vlong.fill(0.0);
    }
    // The keyword and the comat factors are global, so they are put back before the base sandbox
    // closes. Otherwise the factors 2 and -3 of the combined-matrix test would reach later tests.
    void TearDown() override {
        modex.keyword = "    ";
        comat = Comat{};
        ModelSandbox::TearDown();
    }

    // The section reals follow the elem.ncm material reals in the same array. The view is computed
    // at each call, so it follows elem.ncm if a test changes that.
    FView<double> vpg() { return vprop.at(elem.ncm + 1); }

    // A standard group: RO, E, nu; A, Ar2, Ar3, J, I2, I3, offsets, V1.
    void standard(int32_t imod) {
        // The first group integer holds the model code. Models 1, 2, 12 and 14 are used below with
        // 2-node elements, 11 and 112 with 3-node ones.
        kprop(1) = imod;
        const double values[] = {kRho, kE, kNu};
        for (int32_t k = 1; k <= 3; ++k) vprop(k) = values[k - 1];
        // The last three values, V1, are neither a unit vector (its squares sum to 0.94) nor
        // perpendicular to the beam axis: 0.3 + 2 x 0.9 - 2 x 0.2 = 1.7. The centroid offset is
        // not zero either, so the tests do not rest on a conveniently aligned section.
        const double section[13] = {0.01, 0.008, 0.006, 2e-5, 3e-5, 8e-5, 0.02, -0.01, 0.01, 0.015, 0.3, 0.9, -0.2};
        for (int32_t k = 1; k <= 13; ++k) vpg()(k) = section[k - 1];
    }

    // A multifibre group: one elastic law, four fibres.
    void multifibre() {
        // The integers are the model, the stress indicator, the number of fibres and the number of
        // laws, then a pair for each law: its model and the offset of its reals in vprop. Offset 0
        // makes law 1 start at vprop(1).
        kprop(1) = 5;
        kprop(2) = 5;
        kprop(3) = 4;
        kprop(4) = 1;
        kprop(5) = 1;
        kprop(6) = 0;
        vprop(1) = kRho;
        vprop(2) = kE;
        vprop(3) = kNu;
        // Slots 3 to 5 hold V1 and slot 7 the torsion factor J / Ip. Slots 1 and 2, the torsion
        // centre, are not assigned here, so they keep the zero of SetUp unless standard() ran
        // before in the same test.
        FView<double> g = vpg();
        g(3) = 0.3;
        g(4) = 0.9;
        g(5) = -0.2;
        g(7) = 1.0;
        // Each row is area, y, z. The areas add up to 6e-3, which the mass check uses, and they
        // are uneven on purpose of the geometry: the centroid lies at y = -2e-4 / 6e-3 = -0.033
        // while z balances to 0.
        const double fibres[4][3] = {{1e-3, 0.1, 0.1}, {2e-3, -0.1, 0.1}, {1e-3, 0.1, -0.1}, {2e-3, -0.1, -0.1}};
        // Fibre f, counted from 0, takes the four slots from 9 + 4 f: its law number, then area, y
        // and z. The last one ends at slot 24.
        for (int32_t f = 0; f < 4; ++f) {
            g(9 + 4 * f) = 1.0;
            for (int32_t k = 0; k < 3; ++k) g(10 + 4 * f + k) = fibres[f][k];
        }
    }

    // A straight element of `inel` nodes along (1, 2, 2) from (0.5, -1, 2),
    // length 3 (node 3 at the middle); degree-of-freedom values
    // 1e-4 (i + 1) (-1)^i.
    ElementCall element(int32_t inel, int32_t icod) {
        // Positions along the axis as fractions of the length. The middle node comes last, so the
        // end nodes have the same numbers in 2-node and 3-node elements.
        const double at[3] = {0.0, 1.0, 0.5};
        for (int32_t n = 0; n < 3; ++n) {
            vcore(3 * n + 1) = 0.5 + at[n];
            vcore(3 * n + 2) = -1.0 + 2 * at[n];
            vcore(3 * n + 3) = 2.0 + 2 * at[n];
        }
        // Each call refills vcore and vdle, so a test that wants other values must change them
        // after calling element(). The signs alternate: vdle(1) = -2e-4, vdle(2) = 3e-4, up to
        // 1.9e-3 in size.
        for (int32_t i = 1; i <= 18; ++i) vdle(i) = 1e-4 * (i + 1) * (i % 2 == 0 ? 1 : -1);
        ElementCall c = element_call(5, inel, 6 * inel, inel == 2 ? "PT2" : "PT3");
        c.icod = icod;
        return c;
    }
    double length() const { return 3.0; }

    // The packed upper triangle (by columns) of the element matrix.
    double packed(int32_t i, int32_t j) { return i <= j ? vke(j * (j - 1) / 2 + i) : vke(i * (i - 1) / 2 + j); }

    // The element's full matrix from a routine, and its product with vdle.
    FArray<double> full(const std::function<void(FView<double>)> &routine, int32_t n) {
        // The array has twice the room of an n by n matrix, and the checks read the first n x n
        // entries by columns, 144 of 288 for order 12. Zeroing makes an entry the routine does not
        // write read as 0.
        FArray<double> k(int64_t{n} * n * 2);
        k.fill(0.0);
        routine(k.view());
        return k;
    }
    // Compares the upper triangle stored by columns, where entry (i, j) sits at j (j - 1) / 2 + i:
    // (2, 3) is vke(5). The tolerance is relative to the largest entry, so small coupling terms
    // are held to the scale of the whole matrix.
    void expect_packed(const FArray<double> &k, int32_t n, const std::string &what) {
        for (int32_t j = 1; j <= n; ++j)
            for (int32_t i = 1; i <= j; ++i)
                EXPECT_NEAR(packed(i, j), k(i + n * (j - 1)), 1e-12 * max_abs(k)) << what << " " << i << " " << j;
    }
    // Multiplies by vdle as it stands at the time of the call. Take the product after element()
    // has filled vdle and before a test turns any of it into a local frame.
    std::vector<double> times_vdle(const FArray<double> &k, int32_t n) {
        std::vector<double> f(size_t(n), 0.0);
        for (int32_t i = 1; i <= n; ++i)
            for (int32_t j = 1; j <= n; ++j) f[size_t(i - 1)] += k(i + n * (j - 1)) * vdle(j);
        return f;
    }
};

TEST_F(SpaceBeamElement, IntegrationCodesLeaveNoPointsAndOtherCodesNothing) {
    for (bool fibres : {false, true}) {
        // Both kinds of group go through the same checks. The second pass writes over the slots of
        // the first without clearing the others.
        fibres ? multifibre() : standard(12);
        for (int32_t icod : {1, 11, 12}) {
            ElementCall c = element(2, icod);
            // A non-zero start, so that the 0 expected afterwards must have been written by
            // elem04.
            c.npi = 5;
            elem04(c);
            EXPECT_EQ(c.npi, 0) << icod;
        }
        // A marker value that a code with nothing to do must leave in place. Had the arrays been
        // zero, a code that cleared them would go unnoticed.
        vke.fill(4.0);
        vfe.fill(4.0);
        vpts.fill(4.0);
        for (int32_t icod : {74, 999, 50, 52, 53, 54, 91}) {
            // For multifibre groups this check covers codes 74 and 999 and leaves out the other
            // five.
            if (fibres && icod != 74 && icod != 999) continue;
            ElementCall c = element(2, icod);
            elem04(c);
        }
        // ASSERT stops at the first changed entry instead of reporting each one of a long array.
        for (int64_t k = 1; k <= vke.size(); ++k) ASSERT_EQ(vke(k), 4.0);
        for (int64_t k = 1; k <= vfe.size(); ++k) ASSERT_EQ(vfe(k), 4.0);
        for (int64_t k = 1; k <= vpts.size(); ++k) ASSERT_EQ(vpts(k), 4.0);
    }
}

TEST_F(SpaceBeamElement, StiffnessIsPackedAndTimesTheValues) {
    // Pairs of node count and model code, two for each element size, so that the model reaches
    // rigptg with both the 12 by 12 and the 18 by 18 matrix.
    for (const auto &[inel, imod] : {std::pair{2, 1}, std::pair{2, 14}, std::pair{3, 11}, std::pair{3, 112}}) {
        standard(imod);
        const int32_t n = 6 * inel;
        ElementCall c = element(inel, 2);
        elem04(c);
        const FArray<double> k =
            full([&](FView<double> m) { rigptg(vprop.view(), vpg(), vcore.view(), m, inel, imod); }, n);
        expect_packed(k, n, "stiffness");
        const std::vector<double> f = times_vdle(k, n);
        // These six codes must all leave the same vector, the stiffness times vdle. Clearing vfe
        // before each one keeps a code that writes nothing from passing on the result of the one
        // before.
        for (int32_t icod : {6, 513, 551, 552, 510, 520}) {
            vfe.fill(0.0);
            c = element(inel, icod);
            elem04(c);
            // The factor 1e-3 stands for the size of the values in vdle, so the bound is about
            // 1e-9 of the largest force the matrix can give.
            for (int32_t i = 1; i <= n; ++i) EXPECT_NEAR(vfe(i), f[size_t(i - 1)], 1e-9 * max_abs(k) * 1e-3) << icod;
        }
    }
}

TEST_F(SpaceBeamElement, UnderDuvuTheForcesGoByComponent) {
    standard(1);
    ElementCall c = element(2, 6);
    elem04(c);
    // A copy is needed because the next calls write into vfe again. The vector is not cleared
    // between them, so the exact comparisons also require code 6 to replace the old forces and not
    // add to them.
    std::vector<double> by_node(vfe.data(), vfe.data() + 12);
    modex.keyword = "DUVU";
    c = element(2, 6);
    elem04(c);
    // Entry i names the node-ordered force expected at place i: the first component of node 1 (1),
    // that of node 2 (7), then the second components (2, 8), and so on. This is a plain
    // reordering, hence exact equality.
    const int32_t order[12] = {1, 7, 2, 8, 3, 9, 4, 10, 5, 11, 6, 12};
    for (int32_t i = 1; i <= 12; ++i) EXPECT_EQ(vfe(i), by_node[size_t(order[i - 1] - 1)]) << i;
    // VUDI keeps the node order, so the reordering is not common to all the modules that
    // accumulate forces in code 71.
    modex.keyword = "VUDI";
    c = element(2, 6);
    elem04(c);
    for (int32_t i = 1; i <= 12; ++i) EXPECT_EQ(vfe(i), by_node[size_t(i - 1)]) << i;
}

// 3-node elements: the mass and the self weight of the two halves, order
// 18, the mass rho A L.
TEST_F(SpaceBeamElement, ThreeNodeMassWeightAndCombinedMatrix) {
    standard(11);
    ElementCall c = element(3, 3);
    // Cleared so that the mass checked can only come from this call: 7850 x 0.01 x 3 = 235.5.
    calmas.mass = 0.0;
    elem04(c);
    EXPECT_NEAR(calmas.mass, kRho * 0.01 * length(), 1e-9);
    const FArray<double> m = full([&](FView<double> k) { maspt(kRho, vpg(), vcore.view(), k, 3); }, 18);
    expect_packed(m, 18, "mass");
    // A translation of every node by 1 along X carries rho A L.
    double e = 0;
    // Adds the nine entries that join the X translations of the three nodes, at places 1, 7 and
    // 13. That sum is the product of the mass matrix with a unit translation on both sides.
    // packed() swaps the indices when i > j, so each off-diagonal entry counts twice, as it
    // should.
    for (int32_t i : {1, 7, 13})
        for (int32_t j : {1, 7, 13}) e += packed(i, j);
    EXPECT_NEAR(e, kRho * 0.01 * length(), 1e-9 * e);
    // For code 8 the first three stored values are the load per unit volume along X, Y and Z. The
    // total here is -1e4 x 0.01 x 3 = -300 along Z: -150 at the middle node (place 15) and -75 at
    // each end.
    vlong(1) = 0.0;
    vlong(2) = 0.0;
    vlong(3) = -1e4;
    c = element(3, 8);
    elem04(c);
    // The middle node carries half the weight, the ends a quarter each
    // (and the couples of the centroid's offsets, equal and opposite).
    EXPECT_NEAR(vfe(3) + vfe(9) + vfe(15), -1e4 * 0.01 * length(), 1e-9);
    EXPECT_NEAR(vfe(15), -0.5e4 * 0.01 * length(), 1e-9);
    // Code 624 forms a times the stiffness plus b times the mass, here 2 K - 3 M. Different sizes
    // and signs would show the two factors being swapped or one sign being lost.
    comat.a = 2.0;
    comat.b = -3.0;
    c = element(3, 624);
    elem04(c);
    const FArray<double> k = full([&](FView<double> s) { rigptg(vprop.view(), vpg(), vcore.view(), s, 3, 11); }, 18);
    // The two matrices have spare room after their 18 x 18 = 324 entries, and the sum is taken
    // over those 324.
    FArray<double> combined(324);
    for (int32_t q = 1; q <= 324; ++q) combined(q) = 2.0 * k(q) - 3.0 * m(q);
    expect_packed(combined, 18, "combined");
    // The same call also leaves the product of the combined matrix with vdle in vfe. The vector
    // still held the self weight of code 8, so the check requires it to be replaced.
    const std::vector<double> f = times_vdle(combined, 18);
    for (int32_t i = 1; i <= 18; ++i) EXPECT_NEAR(vfe(i), f[size_t(i - 1)], 1e-12 * max_abs(combined)) << i;
}

// Code 9: N at the ends along the axis, M2 and M3 about y and z; the
// shears and the torque give nothing; a 3-node element under a uniform N
// has equal and opposite end forces and none at its middle.
TEST_F(SpaceBeamElement, ForcesOfTheInternalForces) {
    standard(1);
    // Unit vector along the element: (1, 2, 2) divided by its length 3.
    const Vec3 x{1.0 / 3, 2.0 / 3, 2.0 / 3};
    // The results hold six values for each node, in the order N, T2, T3, torque, M2, M3, so N is
    // at slots 1 and 7. A tension of 100 gives (33.3, 66.7, 66.7) at node 1 and the opposite at
    // node 2.
    vpts(1) = vpts(7) = 100.0;
    ElementCall c = element(2, 9);
    elem04(c);
    for (int32_t d = 0; d < 3; ++d) {
        EXPECT_NEAR(vfe(d + 1), 100.0 * x[d], 1e-12);
        EXPECT_NEAR(vfe(d + 7), -100.0 * x[d], 1e-12);
        EXPECT_EQ(vfe(d + 4), 0.0);
        EXPECT_EQ(vfe(d + 10), 0.0);
    }
    vpts.fill(0.0);
    // These slots are the two shears and the torque of both nodes. vfe still holds the forces of
    // the call before, so the exact zeros also show that code 9 clears what it does not use.
    for (int32_t k : {2, 3, 4, 8, 9, 10}) vpts(k) = 50.0 * k;
    c = element(2, 9);
    elem04(c);
    for (int32_t i = 1; i <= 12; ++i) EXPECT_EQ(vfe(i), 0.0) << i;
    // Moments: M2 about y, M3 about z of the local axes.
    SpaceBeam b = parpt(vcore.view(), vpg(), vprop.view());
    // The expected moments are built on the axes the beam routines derive from V1, not on axes
    // worked out by hand. They stay valid for the 3-node case below, which has the same direction
    // and section.
    const BeamAxes a = local_axes(b);
    vpts.fill(0.0);
    // Four different moments, one of them negative, so that exchanged axes, exchanged ends or a
    // lost sign would change the result. The end at node 2 takes the opposite sign: -(5 y - 6 z).
    vpts(5) = 3.0;
    vpts(6) = 4.0;
    vpts(11) = 5.0;
    vpts(12) = -6.0;
    c = element(2, 9);
    elem04(c);
    for (int32_t d = 0; d < 3; ++d) {
        EXPECT_NEAR(vfe(d + 4), 3.0 * a.y[d] + 4.0 * a.z[d], 1e-12);
        EXPECT_NEAR(vfe(d + 10), -(5.0 * a.y[d] - 6.0 * a.z[d]), 1e-12);
    }
    // The same N and M2 at node 1, node 2 and the middle, whose values start at slot 13. The first
    // half gives the middle node minus its end force and the second half plus the same force, so
    // the two cancel.
    vpts.fill(0.0);
    for (int32_t k : {1, 7, 13}) vpts(k) = 100.0;
    for (int32_t k : {5, 11, 17}) vpts(k) = 7.0;
    // The marker 9 makes the expected zeros at the middle node something that code 9 must write.
    vfe.fill(9.0);
    c = element(3, 9);
    elem04(c);
    // The run must not print the force vector on the screen.
    EXPECT_EQ(screen().find("VF1"), std::string::npos);
    for (int32_t d = 0; d < 3; ++d) {
        EXPECT_NEAR(vfe(d + 1), 100.0 * x[d], 1e-12);
        EXPECT_NEAR(vfe(d + 7), -100.0 * x[d], 1e-12);
        EXPECT_NEAR(vfe(d + 13), 0.0, 1e-12);
        EXPECT_NEAR(vfe(d + 4), 7.0 * a.y[d], 1e-12);
        EXPECT_NEAR(vfe(d + 10), -7.0 * a.y[d], 1e-12);
        EXPECT_NEAR(vfe(d + 16), 0.0, 1e-12);
    }
}

TEST_F(SpaceBeamElement, GeometricStiffnessOfTwoNodeElementsOnly) {
    standard(12);
    ElementCall c = element(2, 222);
    elem04(c);
    // For code 222 the reference is built from the displacements in vdle, while code 223 below
    // works from the axial force in the results.
    FArray<double> g = full([&](FView<double> k) { ksigpt(k, vcore.view(), vdle.view(), vprop.view(), vpg()); }, 12);
    expect_packed(g, 12, "222");
    // The compression that code 223 takes from the first result slot. The direct call to ksigpt2
    // gets the same -5e3 as an argument.
    vpts(1) = -5e3;
    c = element(2, 223);
    elem04(c);
    const FArray<double> k = full([&](FView<double> s) { rigptg(vprop.view(), vpg(), vcore.view(), s, 2, 12); }, 12);
    g = full([&](FView<double> s) { ksigpt2(s, vcore.view(), -5e3, vprop.view(), vpg()); }, 12);
    // Code 223 leaves the stiffness and the geometric stiffness added together in one matrix, so
    // the reference is summed over its 144 entries before the comparison.
    for (int32_t q = 1; q <= 144; ++q) g(q) += k(q);
    expect_packed(g, 12, "223");
    standard(11);
    for (int32_t icod : {222, 223}) {
        c = element(3, icod);
        // exit_status_of gives the status the run stopped with. The message names the code, so the
        // text printed for 222 cannot satisfy the check for 223.
        EXPECT_EQ(exit_status_of([&] { elem04(c); }), 1);
        EXPECT_NE(screen().find("cas non prevu / ELEM04 / INEL <>2 / ICOD=" + std::to_string(icod)), std::string::npos);
    }
}

// The values of a node carrying a local frame are turned to global axes
// before the internal forces.
TEST_F(SpaceBeamElement, InternalForcesInTheNodesLocalFrames) {
    standard(12);
    ElementCall c = element(2, 7);
    FArray<double> global(12), expect(18);
    for (int32_t i = 1; i <= 12; ++i) global(i) = vdle(i);
    // The reference is computed from a copy in global axes, before vdle is turned, and with no
    // node frame.
    conptg(global.view(), vcore.view(), vpg(), vprop.view(), expect.view(), 2, 12, 7);
    // Node 2's frame: turned by 90 degrees about Z.
    for (int32_t base : {6, 9}) {
        // The frame's first axis is global Y and its second is global -X, so the local pair is (Y
        // value, -X value). With global values -8e-4 and 9e-4 at places 7 and 8, vdle gets 9e-4
        // and 8e-4. The loop does this for the translations (base 6) and the rotations (base 9);
        // the Z values do not change.
        vdle(base + 1) = global(base + 2);
        vdle(base + 2) = -global(base + 1);
    }
    // Names node 2 as the one with a frame; its angles follow in vrep, the first being acos(0), a
    // quarter turn in radians. The frame count goes into the call record, which is why c is not
    // rebuilt after this point.
    krep(1) = 2;
    vrep(1) = std::acos(0.0);
    vrep(2) = 0.0;
    c.nrep = 1;
    elem04(c);
    for (int32_t i = 1; i <= 18; ++i) EXPECT_NEAR(vpts(i), expect(i), 1e-9 * max_abs(expect)) << i;
}

TEST_F(SpaceBeamElement, ResultAndStoredVectorCodes) {
    standard(1);
    auto fill = [&] {
        // Fills two slots more than the 18 results, so that a code that goes too far can be seen
        // at slot 19.
        for (int32_t i = 1; i <= 20; ++i) vpts(i) = i;
    };
    fill();
    ElementCall c = element(3, 73);
    elem04(c);
    // Code 73 stores the results with their sign changed. For a 3-node element it covers 18 values
    // and leaves slot 19 at zero.
    for (int32_t i = 1; i <= 18; ++i) EXPECT_EQ(vlong(i), -i);
    EXPECT_EQ(vlong(19), 0.0);
    c = element(2, 553);
    elem04(c);
    // Code 553 hands the first 12 results over as forces. They still have the values of fill(), so
    // code 73 must have left the results alone. Code 554 then has to put zeros over them.
    for (int32_t i = 1; i <= 12; ++i) EXPECT_EQ(vfe(i), i);
    c = element(2, 554);
    elem04(c);
    for (int32_t i = 1; i <= 12; ++i) EXPECT_EQ(vfe(i), 0.0);
    // Both codes clear 18 result slots even though the element has two nodes, and stop there: slot
    // 19 keeps its 19. The results are refilled each time because the first code has wiped them.
    for (int32_t icod : {710, 713}) {
        fill();
        c = element(2, icod);
        elem04(c);
        for (int32_t i = 1; i <= 18; ++i) EXPECT_EQ(vpts(i), 0.0) << icod;
        EXPECT_EQ(vpts(19), 19.0);
    }
    fill();
    c = element(2, 721);
    elem04(c);
    // Code 721 must leave the results exactly as they were.
    for (int32_t i = 1; i <= 18; ++i) EXPECT_EQ(vpts(i), i);
}

TEST_F(SpaceBeamElement, AccumulatedForcesUnderTheNonLinearModules) {
    standard(1);
    // Called for its side effect: it fills vcore and vdle, which rigptg and the product below
    // need. The returned call record is not used.
    element(2, 71);
    const FArray<double> k = full([&](FView<double> s) { rigptg(vprop.view(), vpg(), vcore.view(), s, 2, 1); }, 12);
    for (const char *module : {"LINE", "DUVU", "VUDI", "TCNL"}) {
        modex.keyword = module;
        vlong.fill(0.0);
        // The stored vector has two parts of 12 values: accumulated forces in 1 to 12, accumulated
        // displacements in 13 to 24. Starting from 10 i and not from zero shows whether a module
        // adds to them or replaces them.
        for (int32_t i = 1; i <= 24; ++i) vlong(i) = 10.0 * i;
        ElementCall c = element(2, 71);
        const bool accumulates = std::string(module) != "LINE";
        // The expected forces and the copy of the displacements are taken before elem04 runs, so
        // they do not depend on what it does to vdle.
        const std::vector<double> f = times_vdle(k, 12);
        FArray<double> expect(18), u(12);
        for (int32_t i = 1; i <= 12; ++i) u(i) = vdle(i);
        elem04(c);
        for (int32_t i = 1; i <= 12; ++i) {
            EXPECT_NEAR(vlong(i), 10.0 * i + (accumulates ? f[size_t(i - 1)] : 0.0), 1e-6) << module;
            EXPECT_EQ(vlong(12 + i), 10.0 * (12 + i) + (accumulates ? u(i) : 0.0)) << module;
        }
        // The internal forces of code 71 come from the displacements of this call alone, for all
        // four modules. The accumulated ones, which start at 10 i, do not enter.
        conptg(u.view(), vcore.view(), vpg(), vprop.view(), expect.view(), 2, 1, 71);
        for (int32_t i = 1; i <= 18; ++i) EXPECT_NEAR(vpts(i), expect(i), 1e-9 * max_abs(expect)) << module;
    }
    // Code 72: the internal forces of the accumulated values.
    ElementCall c = element(2, 72);
    FArray<double> expect(18), u(12);
    // Uses what the last pass, TCNL, left in the second half of the stored vector: u(1) = 130 -
    // 2e-4. Changing the order of the modules above changes this input.
    for (int32_t i = 1; i <= 12; ++i) u(i) = vlong(12 + i);
    conptg(u.view(), vcore.view(), vpg(), vprop.view(), expect.view(), 2, 1, 72);
    elem04(c);
    for (int32_t i = 1; i <= 18; ++i) EXPECT_NEAR(vpts(i), expect(i), 1e-9 * max_abs(expect)) << i;
}

// Under DUVU the accumulated forces and displacements are global, also for
// a node that carries a local frame (node 2 turned by 90 degrees about Z):
// K u with K and u both in global axes.
TEST_F(SpaceBeamElement, AccumulatedForcesInTheNodesLocalFrames) {
    standard(1);
    element(2, 71);
    const FArray<double> k = full([&](FView<double> s) { rigptg(vprop.view(), vpg(), vcore.view(), s, 2, 1); }, 12);
    modex.keyword = "DUVU";
    vlong.fill(0.0);
    ElementCall c = element(2, 71);
    // The product needs vdle in global axes, so it is taken before the loop below turns the values
    // of node 2.
    const std::vector<double> f = times_vdle(k, 12);
    FArray<double> global(12);
    for (int32_t i = 1; i <= 12; ++i) global(i) = vdle(i);
    for (int32_t base : {6, 9}) {
        vdle(base + 1) = global(base + 2);
        vdle(base + 2) = -global(base + 1);
    }
    krep(1) = 2;
    vrep(1) = std::acos(0.0);
    vrep(2) = 0.0;
    c.nrep = 1;
    elem04(c);
    for (int32_t i = 1; i <= 12; ++i) {
        // The stored vector started at zero, so it must now hold the product itself. In the second
        // half, place 19 must be the global value -8e-4 and not the local 9e-4 that was handed in.
        EXPECT_NEAR(vlong(i), f[size_t(i - 1)], 1e-6 * std::abs(f[size_t(i - 1)]) + 1e-9) << i;
        EXPECT_NEAR(vlong(12 + i), global(i), 1e-12) << i;
    }
}

TEST_F(SpaceBeamElement, ReducedModulusCorrectsTheStoredForcesOnce) {
    standard(2);
    // Model 2 keeps its initial modulus in slot 4. With four times the current one, the ratio of
    // the moduli is 1/4.
    vprop(4) = 4.0 * kE;
    for (int32_t i = 1; i <= 12; ++i) vlong(i) = 10.0 * i;
    // In the first iteration the stored forces are scaled by 1/4 and the part taken away goes to
    // vfe. For i = 4 the stored 40 becomes 10 and vfe gets 30.
    bfgs.iter = 1;
    bfgs.incr = 1;
    ElementCall c = element(2, 51);
    elem04(c);
    for (int32_t i = 1; i <= 12; ++i) {
        EXPECT_DOUBLE_EQ(vfe(i), 7.5 * i);
        EXPECT_DOUBLE_EQ(vlong(i), 2.5 * i);
    }
    // A second iteration must not scale again, which would bring 2.5 i down to 0.625 i. It has to
    // write zeros over the marker 9 in vfe and leave the stored forces alone.
    bfgs.iter = 2;
    vfe.fill(9.0);
    c = element(2, 51);
    elem04(c);
    for (int32_t i = 1; i <= 12; ++i) {
        EXPECT_EQ(vfe(i), 0.0);
        EXPECT_DOUBLE_EQ(vlong(i), 2.5 * i);
    }
}

// A multifibre group dispatches to the fibre routines.
TEST_F(SpaceBeamElement, MultifibreCodes) {
    multifibre();
    // Fills vcore and vdle before rigmf is called directly, as that call reads both.
    element(2, 2);
    const FArray<double> k = full(
        [&](FView<double> s) { rigmf(kprop.view(), vdle.view(), vprop.view(), vpg(), vcore.view(), vpts.view(), s, 2); },
        12);
    ElementCall c = element(2, 2);
    elem04(c);
    expect_packed(k, 12, "stiffness");
    c = element(2, 6);
    elem04(c);
    const std::vector<double> f = times_vdle(k, 12);
    for (int32_t i = 1; i <= 12; ++i) EXPECT_NEAR(vfe(i), f[size_t(i - 1)], 1e-12 * max_abs(k)) << i;
    c = element(2, 3);
    elem04(c);
    const FArray<double> m =
        full([&](FView<double> s) { maspmf(kprop.view(), vprop.view(), vpg(), vcore.view(), s); }, 12);
    expect_packed(m, 12, "mass");
    // The fibre areas take the place of the section area: 7850 x 6e-3 x 3 = 141.3.
    EXPECT_NEAR(calmas.mass, kRho * 6e-3 * length(), 1e-9);
    vlong(1) = 1.0;
    vlong(2) = -2.0;
    vlong(3) = 3.0;
    c = element(2, 8);
    elem04(c);
    FArray<double> w(12);
    poimf(kprop.view(), vprop.view(), vpg(), vcore.view(), vlong.view(), w.view());
    for (int32_t i = 1; i <= 12; ++i) EXPECT_EQ(vfe(i), w(i));
    // Stresses: 7 the fibres and end forces, 71 keeps the previous record.
    cont.nsig = 40;
    c = element(2, 7);
    elem04(c);
    FArray<double> s(60);
    s.fill(0.0);
    conpmf(kprop.view(), vdle.view(), vprop.view(), vpg(), vcore.view(), s.view(), 2);
    for (int32_t i = 1; i <= 36; ++i) EXPECT_EQ(vpts(i), s(i)) << i;
    // Code 71 moves the record that code 7 left in vpts to vlong, so the two codes must run in
    // this order. Clearing vlong first shows that the 36 values come from the move.
    vlong.fill(0.0);
    c = element(2, 71);
    elem04(c);
    for (int32_t i = 1; i <= 36; ++i) EXPECT_EQ(vlong(i), s(i)) << i;
    // Brings s up to the state after code 71. It has to come after the comparison with vlong,
    // which needs s as conpmf left it. The 24 values checked next are those of the fibres.
    contmf(vcore.view(), kprop.view(), vprop.view(), vpg(), vdle.view(), s.view(), 2);
    for (int32_t i = 1; i <= 24; ++i) EXPECT_EQ(vpts(i), s(i)) << i;
    c = element(2, 72);
    elem04(c);
    FArray<double> state(200);
    state.fill(0.0);
    // s goes on from contmf just as vpts goes on from code 71. The twelve end forces, in 25 to 36,
    // are compared, with the first axial force setting the scale.
    contnmf(s.view(), vdle.view(), vcore.view(), state.view(), vprop.view(), kprop.view(), vpg(), 2);
    for (int32_t i = 25; i <= 36; ++i) EXPECT_NEAR(vpts(i), s(i), 1e-9 * std::fabs(s(25)) + 1e-9) << i;
    // 222: the geometric stiffness of the stored fibre stresses.
    c = element(2, 222);
    // The matrix is built from the fibre stresses the calls above left in vpts, so this step
    // cannot be moved to the front of the test.
    elem04(c);
    const FArray<double> g = full(
        [&](FView<double> t) { rigmf(kprop.view(), vdle.view(), vprop.view(), vpg(), vcore.view(), vpts.view(), t, 222); },
        12);
    expect_packed(g, 12, "geometric");
}

// The codes a multifibre group does not offer stop the run; 223 too (it
// would run the standard routines on the fibre slots).
TEST_F(SpaceBeamElement, MultifibreRefusals) {
    multifibre();
    struct Refusal {
        int32_t icod;
        const char *text;
        // Tells which stream carries the message: the error stream when true, the screen when
        // false.
        bool on_errors;
    };
    const Refusal refusals[] = {{9, "CAS NON PREVU / IMOD=5 + ICOD=9", false},
                                {24, "\n\n     ICOD=24 : Non implemente pour les poutres multifibres", true},
                                {624, "     ICOD=624 : Non implemente pour les poutres multifibres", true},
                                {510, "     ICOD=510-520 : Non implemente pour les poutres multifibres", true},
                                {520, "     ICOD=510-520 : Non implemente pour les poutres multifibres", true},
                                {223, "     ICOD=223 : Non implemente pour les poutres multifibres", true}};
    for (const Refusal &r : refusals) {
        // Only the text added by this call is searched. Codes 510 and 520 print the same message,
        // so without the cut the second would pass on the output of the first.
        const size_t before = (r.on_errors ? errors() : screen()).size();
        ElementCall c = element(2, r.icod);
        EXPECT_EQ(exit_status_of([&] { elem04(c); }), 1) << r.icod;
        const std::string out = (r.on_errors ? errors() : screen()).substr(before);
        EXPECT_NE(out.find(r.text), std::string::npos) << r.icod << "\n" << out;
    }
}

// --------------------------------------------------------------- prel04

// Group 1: two 2-node beams (nodes 1-2, 2-3) and, when asked, a 3-node one
// (1, 3, 2); group 2 another 2-node beam.
class SpaceBeamGroup : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    SpaceBeamGroup() : GroupWork(4) {}

    void SetUp() override {
        ModelSandbox::SetUp();
        testing::three_beams_and_one(*this, "PT", 3, {0, 0, 0, 2, 0, 0, 4, 1, 0, 9, 9, 9});
        // Level of the listing: 0 gives a standard group its heading, 1 adds its properties and 2
        // the connectivity as well.
        esexe.mexe = 1;
        if431 = If431{};
        cont = Cont{};
        pint = Pint{};
        gespou = Gespou{};
    }
    void TearDown() override {
        if431 = If431{};
        gespou = Gespou{};
        ModelSandbox::TearDown();
    }

    // Moves the third element to group 2. Several models are accepted for one element size and
    // refused for the other, so most readings below need a group of 2-node elements.
    void without_three_node_element() { kpgre(3) = 2; }

    // Gives -1 when the reader returns normally and the stop status otherwise. The NEXT record
    // after the data lets a test check that the reader took its own records and no more.
    int read(const std::string &records) {
        data(records + "\nNEXT\n");
        GroupReaderCall c = reader_call(1);
        return exit_status_of([&] { prel04(c); });
    }
    FView<double> vpg() { return vprop.at(elem.ncm + 1); }
};

// Ten section values, then V1 with length 2 on purpose of the check below that the reader stores
// it as a unit vector, (0, 0, 1).
const std::string kSection = "0.01 0.008 0.006 2e-5 3e-5 8e-5 0.02 -0.01 0.01 0.015 0 0 2";

TEST_F(SpaceBeamGroup, ReadsAStandardGroupAndPrintsIt) {
    without_three_node_element();
    // The first three reals are spread over two records and the section follows on the same one,
    // so values must be read on across the ends of lines.
    EXPECT_EQ(read("12\n7850. 2.1E11\n 0.3 " + kSection), -1);
    EXPECT_EQ(kprop(1), 12);
    EXPECT_EQ(vprop(1), 7850.0);
    EXPECT_EQ(vprop(3), 0.3);
    EXPECT_EQ(vprop(4), -1.0);
    const double section[13] = {0.01, 0.008, 0.006, 2e-5, 3e-5, 8e-5, 0.02, -0.01, 0.01, 0.015, 0.0, 0.0, 1.0};
    for (int32_t k = 1; k <= 13; ++k) EXPECT_EQ(vpg()(k), section[k - 1]) << k;
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_EQ(cont.nsig, 18);
    EXPECT_EQ(cont.ncomp, 1);
    EXPECT_EQ(pint.lpint, 39);
    const std::string l = listing();
    for (const char *text : {"(BEAM ELEMENTS)", "Number of elements in group ......................... =           2",
                             "Material model type ...........................(IMOD) =          12",
                             "YOUNG's modulus .........................(YOUNG) = 2.10000E+11",
                             "Reduced section along local axis 3 ........(AR3) = 6.00000E-03",
                             "Centre of gravity .......................(YG,ZG) = 2.00000E-02-1.00000E-02",
                             "Torsion centre ..........................(YC,ZC) = 1.00000E-02 1.50000E-02",
                             "Components .................................(V1) = 0.00000E+00 0.00000E+00 1.00000E+00"})
        EXPECT_NE(l.find(text), std::string::npos) << text << "\n" << l;
    EXPECT_EQ(l.find("NUMBERING"), std::string::npos);
    // IMOD 2 reads the initial modulus too.
    EXPECT_EQ(read("2\n1. 2. 0.3 8. " + kSection), -1);
    EXPECT_EQ(vprop(4), 8.0);
    // Shows that the extra modulus was taken before the section. A reader that missed it would
    // store 8 as the area.
    EXPECT_EQ(vpg()(1), 0.01);
    EXPECT_NE(listing().find("Initial YOUNG's modulus"), std::string::npos);
}

TEST_F(SpaceBeamGroup, PrintsTheHeadingWithoutMexeAndTheConnectivityFromTwo) {
    // The low level goes first, so that the absence of the property table is checked before a
    // fuller listing has been printed.
    esexe.mexe = 0;
    EXPECT_EQ(read("1\n1. 2. 0.3 " + kSection), -1);
    EXPECT_NE(listing().find("(BEAM ELEMENTS)"), std::string::npos);
    EXPECT_EQ(listing().find("MECHANICAL"), std::string::npos);
    esexe.mexe = 2;
    EXPECT_EQ(read("1\n1. 2. 0.3 " + kSection), -1);
    // The row of the 3-node element, with its middle node last. This group keeps both element
    // sizes, which model 1 accepts.
    EXPECT_NE(listing().find("     3          1      3      2"), std::string::npos) << listing();
}

TEST_F(SpaceBeamGroup, AnInactiveGroupReadsNothing) {
    // The integer before the last one of the group is its active flag.
    kprop(elem.ncg - 1) = 0;
    esexe.mexe = 0;
    EXPECT_EQ(read(""), -1);
    // The data start with an empty record, because read() puts a line end before NEXT. Getting
    // that empty record back shows that the reader did not take even one.
    EXPECT_EQ(next_data_line(), "");
    EXPECT_NE(listing().find("INACTIVE GROUP"), std::string::npos);
    EXPECT_EQ(kprop(1), 0);
}

struct Refusal {
    // Becomes the suffix of the test name, so it must be unique and made of letters and digits.
    const char *name;
    int32_t nodes; // group 1 holds its 2-node elements (2), its 3-node one (3) or both (0)
    std::string records;
    const char *message;
    // Number expected in the status file, or 0 when that file is not checked.
    int32_t status;
    // False for a message that is looked for in the listing and not on the screen.
    bool on_screen = true;
};

class SpaceBeamRefusals : public SpaceBeamGroup, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SpaceBeamRefusals, StopWithTheirMessage) {
    const Refusal &r = GetParam();
    if (r.nodes == 2) without_three_node_element();
    // Moves the two 2-node elements to group 2 and leaves the 3-node one alone in group 1. With
    // nodes = 0 neither branch applies and the group stays mixed.
    if (r.nodes == 3) kpgre(1) = kpgre(2) = 2;
    EXPECT_EQ(read(r.records), 1);
    if (r.on_screen) {
        EXPECT_NE(screen().find(r.message), std::string::npos) << screen();
    }
    EXPECT_NE(listing().find(r.message), std::string::npos) << listing();
    if (r.status != 0) {
        EXPECT_NE(status_file().find(std::to_string(r.status)), std::string::npos) << status_file();
    }
}

// Four equal fibres at the corners of a square, given as area, y, z, law. Their total area is
// 0.01, and Iy = Iz = 4 x 0.0025 x 0.05 x 0.05 = 2.5e-5, so Ip about the centre is 5e-5.
const std::string kSquare = "0.0025 0.05 0.05 1\n0.0025 -0.05 0.05 1\n0.0025 0.05 -0.05 1\n0.0025 -0.05 -0.05 1\n";

// Many of the records end at the value that must be refused, so the stop has to come before
// anything more is read. One row uses kSquare, which must therefore stay defined above this table
// in the same file.
const Refusal kRefusals[] = {
    {"ReducedSection16", 2, "16\n1. 2. 0.3 0.01 0. 0.006 2e-5 3e-5 8e-5 0 0 0 0 0 1 0",
     "ERREUR DE DONNEES PROBABLE / GROUPE      1 (FAMILLE 04 PTx) : SECTION REDUITE NULLE POUR IMOD= 16", 0},
    {"ReducedSection115", 3, "115\n1. 2. 0.3 0.01 0.008 0. 2e-5 3e-5 8e-5 0 0 0 0 0 1 0",
     "ZERO REDUCED SECTION FOR IMOD=115", 0},
    {"NullAxis", 2, "1\n1. 2. 0.3 0.01 0.008 0.006 2e-5 3e-5 8e-5 0 0 0 0 1e-10 0 0",
     "Incorrect data: direction of first principal inertia direction / group no 1", 127},
    {"TwoNodeModel17", 2, "17", "The behaviour model 17 is not available", 504},
    {"TwoNodeModel101", 0, "101", "The behaviour model 101 is not available", 504},
    {"ThreeNodeModel13", 0, "13", "The behaviour model 13 is not available", 504},
    {"ThreeNodeMultifibre", 0, "5", "The behaviour model 5 is not available", 504},
    {"ModelZero", 2, "0", "The behaviour model 0 is not available", 504},
    {"MoreLawsThanFibres", 2, "5\n2\n3", "NLOIS>NFIBRES,CAS IMPOSSIBLE", 0, false},
    {"NoFibre", 2, "5\n0", "NFIB", 1001},
    {"LawNotAvailable", 2, "5\n4\n1\n6", "The behaviour model 6 is not available", 504},
    {"LawOutOfTheTable", 2, "5\n4\n1\n121", "The behaviour model 121 is not available", 504},
    {"FibreLawOutOfTheGroup", 2, "5\n4\n1\n1\n1. 2e11 0.3\n0 0 0\n0.0025 0.05 0.05 1\n0.0025 -0.05 0.05 2\n",
     "group 1, fibre 2: KLOI must name one of the group's 1 laws", 1001},
    {"NoTorsionEstimate", 2, "5\n1\n1\n1\n1. 2e11 0.3\n0 0 0\n0.0025 0 0 1\n",
     "group 1: no estimate of the torsional inertia (the fibres' Iy + Iz is 0), give VITORS", 1001},
    {"FibresOnTheTorsionCentre", 2, "5\n1\n1\n1\n1. 2e11 0.3\n0.1 0 2e-5\n0.0025 0.1 0 1\n",
     "group 1: the fibres' polar moment about the torsion centre is 0", 1001},
    {"MultifibreNullAxis", 2, "5\n4\n1\n1\n1. 2e11 0.3\n0 0 0\n" + kSquare + "0 0 0",
     "Incorrect data: direction of first principal inertia direction / group no 1", 127},
};

INSTANTIATE_TEST_SUITE_P(SpaceBeams, SpaceBeamRefusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal> &i) { return std::string(i.param.name); });

TEST_F(SpaceBeamGroup, SizingStopsOfAMultifibreGroup) {
    without_three_node_element();
    // These sizes are global and are put back as the test goes on. The checks use EXPECT, which
    // does not leave the test on a failure, so the restoring lines still run.
    const int32_t ncg = elem.ncg, ncm = elem.ncm, nprel = elem.nprel;
    elem.ncg = 20; // 5 NLOIS + 6 <= 20: three laws at most
    // The active flag sits at ncg - 1, so a smaller ncg moves it to slot 19. It must be set there
    // or the group would be taken as inactive.
    kprop(elem.ncg - 1) = 1;
    EXPECT_EQ(read("5\n4\n4"), 1);
    EXPECT_NE(status_file().find("308"), std::string::npos);
    elem.ncg = ncg;
    elem.ncm = 20; // laws of 6, 9 and 6 parameters: the third does not fit
    // The three laws need 6 + 9 + 6 = 21 reals against 20. The data end at the code of the third
    // law, so the stop must come before its values are read.
    EXPECT_EQ(read("5\n4\n3\n10\n1 2 0.3 4 5 6\n8\n1 2 3 4 5 6 7 8 9\n3"), 1);
    EXPECT_NE(status_file().find("309"), std::string::npos);
    elem.ncm = ncm;
    elem.nprel = 16; // 4 j + 8 <= 16: two fibres
    // Two fibres fill 4 x 2 + 8 = 16 slots exactly; the third would need 20.
    EXPECT_EQ(read("5\n4\n1\n1\n1. 2e11 0.3\n0 0 0\n" + kSquare), 1);
    EXPECT_NE(status_file().find("310"), std::string::npos);
    elem.nprel = nprel;
}

TEST_F(SpaceBeamGroup, ReadsAMultifibreGroup) {
    without_three_node_element();
    // The records are the model, the number of fibres, the number of laws, each law's code and
    // reals, the torsion centre with J, the fibres and V1. A J of 0 asks for an estimate.
    EXPECT_EQ(read("5\n4\n2\n1\n7850. 2e11 0.3\n10\n1 2 0.3 4 5 6\n0.01 0.02 0\n0.0025 0.05 0.05 1\n"
                   "0.0025 -0.05 0.05 2\n0.0025 0.05 -0.05 1\n0.0025 -0.05 -0.05 2\n0 2 0"),
              -1);
    EXPECT_EQ(next_data_line(), "NEXT");
    // After the four counts come the law pairs: model 1 at offset 0 and model 10 at offset 3,
    // because the first law takes three reals.
    const int32_t want[8] = {5, 5, 4, 2, 1, 0, 10, 3};
    for (int32_t k = 1; k <= 8; ++k) EXPECT_EQ(kprop(k), want[k - 1]) << k;
    // The second law's six reals follow directly after the first law's three: vprop(4) to vprop(9)
    // are 1, 2, 0.3, 4, 5, 6.
    for (int32_t k = 4; k <= 9; ++k) EXPECT_EQ(vprop(k), k == 6 ? 0.3 : k - 3.0);
    // Set because law 10 lies outside models 1 to 9; the second reading below shows the other
    // case.
    EXPECT_EQ(gespou.value, 1);
    FView<double> g = vpg();
    EXPECT_EQ(g(1), 0.01);
    EXPECT_EQ(g(2), 0.02);
    EXPECT_EQ(g(3), 0.0);
    EXPECT_EQ(g(4), 1.0);
    EXPECT_EQ(g(6), 0.0);
    // Stored as KLOI, A, y, z.
    const double fibre2[4] = {2.0, 0.0025, -0.05, 0.05};
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(g(13 + k), fibre2[k]);
    // Ip about (0.01, 0.02); J = 4 Iy Iz / (Iy + Iz) = 5e-5.
    const double ip = 0.0025 * (0.04 * 0.04 + 0.03 * 0.03 + 0.06 * 0.06 + 0.03 * 0.03 + 0.04 * 0.04 + 0.07 * 0.07 +
                                0.06 * 0.06 + 0.07 * 0.07);
    // The square gives 5e-5 about its centre, and the shifted torsion centre adds 0.01 x (0.01² +
    // 0.02²) = 5e-6, which makes 5.5e-5. The factor is then 5 / 5.5 = 0.909.
    EXPECT_NEAR(g(8), ip, 1e-15);
    EXPECT_NEAR(g(7), 5e-5 / ip, 1e-12);
    EXPECT_GE(cont.nsig, 6 * 4 + 21);
    EXPECT_EQ(cont.ncomp, 7);
    EXPECT_EQ(pint.npg_max, 8); // the state of both end sections of the 4 fibres
    const std::string l = listing();
    for (const char *text : {"(MULTIFIBRE BEAM ELEMENTS)", "Stress indicator .............................(ICONT) =           5",
                             "Total number of fibres ........................(NFIB) =           4",
                             "CONSTITUTIVE LAW number 2", "                          2       2.5000E-03 -5.0000E-02  5.0000E-02        2",
                             "Polar moment of inertia ....................(IP) = 5.50000E-05",
                             "Bending inertia about local axis 2 .........(I2) = 2.50000E-05",
                             "Torsion centre ..........................(YC,ZC) = 1.00000E-02 2.00000E-02"})
        EXPECT_NE(l.find(text), std::string::npos) << text << "\n" << l;
    // Laws of models 1 to 9 only: gespou stays 0.
    gespou = Gespou{};
    EXPECT_EQ(read("5\n4\n1\n1\n7850. 2e11 0.3\n0 0 0\n" + kSquare + "0 1 0"), -1);
    EXPECT_EQ(gespou.value, 0);
    // With the torsion centre at the middle of the square, the estimated J and Ip are both 5e-5
    // and the factor is 1.
    EXPECT_NEAR(vpg()(7), 1.0, 1e-14);
}

// A given torsional inertia J gives the section G J: the factor J / Ip.
TEST_F(SpaceBeamGroup, AGivenTorsionalInertiaSetsTheFactor) {
    without_three_node_element();
    EXPECT_EQ(read("5\n4\n1\n1\n7850. 2e11 0.3\n0 0 3e-5\n" + kSquare + "0 1 0"), -1);
    EXPECT_NEAR(vpg()(8), 5e-5, 1e-18);
    // The given J replaces the estimate: 3e-5 / 5e-5 = 0.6. Ip still comes from the fibres.
    EXPECT_NEAR(vpg()(7), 0.6, 1e-13);
}

TEST_F(SpaceBeamGroup, AMultifibreGroupPrintsNothingWithoutMexe) {
    without_three_node_element();
    esexe.mexe = 0;
    EXPECT_EQ(read("5\n4\n1\n1\n7850. 2e11 0.3\n0 0 0\n" + kSquare + "0 1 0"), -1);
    // Unlike a standard group, which keeps its heading at this level, a multifibre group leaves
    // even the heading out.
    EXPECT_EQ(listing().find("MULTIFIBRE"), std::string::npos);
}

// The friction beams of family 437 read the beam part of their groups here,
// the group's reals handed from slot 4.
TEST_F(SpaceBeamGroup, FrictionBeamsReadTheirBeamPart) {
    // All four elements get the friction type, so group 1 holds no element of another type.
    for (int32_t e = 1; e <= 4; ++e) ktype(e) = "KWT2    ";
    for (int32_t mexe : {0, 2}) {
        esexe.mexe = mexe;
        vprop.fill(-1.0);
        if431.value = 5;
        data("1\n1. 2. 0.3 " + kSection + "\nNEXT\n");
        GroupReaderCall c = reader_call(1);
        // The reader sees the reals from slot 4 on, yet the section must still land at ncm + 1 of
        // the whole array. Without allowing for the shift of three, the area would end up at ncm +
        // 4.
        c.vprop = vprop.at(4);
        const int32_t ncm = elem.ncm;
        EXPECT_EQ(exit_status_of([&] { prel04(c); }), -1);
        EXPECT_EQ(vprop(4), 1.0);
        EXPECT_EQ(vprop(6), 0.3);
        EXPECT_EQ(vprop(ncm + 1), 0.01);
        EXPECT_EQ(vprop(ncm + 13), 1.0);
        // The reader must leave the global size as it found it, since the offsets of other groups'
        // reals depend on it.
        EXPECT_EQ(elem.ncm, ncm);
        EXPECT_EQ(if431.count, 5);
    }
    const std::string l = listing();
    EXPECT_NE(l.find("THREE-DIMENSIONAL FRICTION BEAM ELEMENTS"), std::string::npos);
    EXPECT_EQ(l.find("NUMBERING"), std::string::npos);
    if431.value = 5;
    // Reset because the loop above left 5 here. A multifibre friction beam must leave it at 0.
    if431.count = 0;
    vprop.fill(0.0);
    data("5\n4\n1\n1\n7850. 2e11 0.3\n0 0 0\n" + kSquare + "0 1 0\n");
    GroupReaderCall c = reader_call(1);
    c.vprop = vprop.at(4);
    EXPECT_EQ(exit_status_of([&] { prel04(c); }), -1);
    EXPECT_EQ(vprop(4), 7850.0);
    EXPECT_EQ(vprop(elem.ncm + 9), 1.0);
    EXPECT_EQ(if431.count, 0);
    EXPECT_NE(listing().find("(MULTIFIBRE BEAM ELEMENTS)"), std::string::npos);
}

// ---------------------------------------------------------------- impr04

TEST_F(SpaceBeamGroup, PrinterOfAStandardGroup) {
    cont.nsig = 18;
    FArray<double> vsig(72);
    // Each value is its own index, so a printed number tells where it was read: result j of
    // element e is 18 (e - 1) + j. N at node 1 of element 3 is 37.
    for (int32_t k = 1; k <= 72; ++k) vsig(k) = k;
    // Selection flags, one for each element. Element 4 is selected but belongs to group 2, so its
    // missing row tests the group filter, while that of element 2 tests the flag.
    FArray<int32_t> kimrc{1, 0, 1, 1};
    kprop(1) = 1;
    PrinterCall p = printer_call(1, vsig, kimrc);
    impr04(p);
    const std::string l = listing();
    EXPECT_NE(l.find("COMPLEMENTARY RESULTS FOR THE ELEMENT GROUP  1   (FAMILY 4 : BEAM ELEMENTS)"),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("          N  : Direct stress (positive=tension)"), std::string::npos);
    EXPECT_NE(l.find("M3 : bending moment about  axis 3"), std::string::npos);
    EXPECT_NE(l.find("                         N                                   T2"), std::string::npos) << l;
    EXPECT_NE(l.find(" ELEMENT   NODE 1     NODE 2     MIDDLE         NODE 1     NODE 2     MIDDLE"), std::string::npos);
    // Element 3: N at node 1, node 2, the middle = values 37, 43, 49.
    EXPECT_NE(l.find("       3    3.700E+01  4.300E+01  4.900E+01      3.800E+01  4.400E+01  5.000E+01      "
                     "3.900E+01  4.500E+01  5.100E+01"),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("       3    4.000E+01  4.600E+01  5.200E+01      4.100E+01"), std::string::npos) << l;
    EXPECT_EQ(l.find("       2    1.900E+01"), std::string::npos); // not selected
    EXPECT_EQ(l.find("       4    5.500E+01"), std::string::npos); // group 2
}

TEST_F(SpaceBeamGroup, PrinterOfAMultifibreGroup) {
    cont.nsig = 81; // 10 fibres: 60 fibre values, 12 end forces
    FArray<double> vsig(81 * 4);
    // The count starts again for each element, so elements 1 and 2 hold the same values and their
    // rows differ in the element number alone.
    for (int32_t k = 1; k <= 81 * 4; ++k) vsig(k) = k % 81;
    FArray<int32_t> kimrc{1, 1, 0, 0};
    kprop(1) = 5;
    // The fibre count tells the printer where the end forces start: after 6 x 10 = 60 values, so N
    // at node 1 is value 61 and node 2 begins at 67.
    kprop(3) = 10;
    PrinterCall p = printer_call(1, vsig, kimrc);
    impr04(p);
    const std::string l = listing();
    EXPECT_NE(l.find("(FAMILY 4 : MULTIFIBRE BEAM ELEMENTS)"), std::string::npos) << l;
    EXPECT_NE(l.find(" ELEMENT     NODE 1     NODE 2         NODE 1     NODE 2         NODE 1     NODE 2"),
              std::string::npos)
        << l;
    // N at node 1 = value 61, at node 2 = 67; M3 at node 2 = value 72.
    EXPECT_NE(l.find("       1      6.100E+01  6.700E+01      6.200E+01  6.800E+01      6.300E+01  6.900E+01"),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("       2      6.400E+01  7.000E+01      6.500E+01  7.100E+01      6.600E+01  7.200E+01"),
              std::string::npos)
        << l;
}

} // namespace
} // namespace voran
