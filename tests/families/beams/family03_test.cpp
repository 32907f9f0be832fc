// Family 3, the plane beams, through its family routines: what each option
// code of elem03 leaves in the element matrix, vector, result and stored
// vectors (the non-linear codes of DUVU included), the stops of the
// tangent methods, the group reader prel03 with its refusals and the
// friction-beam path, and the result printer impr03.
#include "families/beams/plane_beam.hpp"
#include "fe/family_routines.hpp"

#include "records/fe.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"
#include "records/modules.hpp"
#include "tests/families/beam_test_support.hpp"
#include "tests/families/family_test_support.hpp"
#include "tests/model/model_fixture.hpp"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

constexpr double kE = 2.0e8, kNu = 0.25;

// Fixture for calling elem03 on one element. The tests write the shared records and work arrays
// directly, run one option code, then compare what it left with the lower-level routines (rigppg,
// maspp, conppg and so on) or with hand-worked numbers. The arrays serve two-node and three-node
// beams alike, at three degrees of freedom per node.
class PlaneBeamElement : public testing::ModelSandbox, public testing::ElementWork {
  protected:
    PlaneBeamElement() : ElementWork(3, 9) {}

    // Option codes both read and write these shared arrays, so they start each test from zero and
    // a test that finds a slot unchanged can rely on it. The module keyword LINE and imet = 0 keep
    // the non-linear and tangent branches out unless a test asks for them.
    void SetUp() override {
        ModelSandbox::SetUp();
        asse.nsym = 0;
        modex.keyword = "LINE";
        plas.imet = 0;
        bfgs = Bfgs{};
        kprop.fill(0);
        vprop.fill(0.0);
        vprop(1) = 2500.0;
        vprop(2) = kE;
        vprop(3) = kNu;
        const int32_t ncm = elem.ncm;
        // Section values sit after the ncm material slots, whatever number of material values a
        // model uses: the area first, then the reduced section, with the ordinate of the centre of
        // gravity in the fourth place.
        vprop(ncm + 1) = 0.12;
        vprop(ncm + 2) = 0.1;
        vprop(ncm + 3) = 1.6e-3;
        vprop(ncm + 4) = 0.02;
        vke.fill(0.0);
        vfe.fill(0.0);
        vpts.fill(0.0);
        vlong.fill(0.0);
    }
    // The module keyword and imet live outside the fixture, so a test that switched to DUVU or a
    // tangent method would otherwise pass its setting on.
    void TearDown() override {
        modex.keyword = "    ";
        plas.imet = 0;
        ModelSandbox::TearDown();
    }

    // An element of `inel` nodes, turned, model imod, degree-of-freedom
    // values vdle(i) = 1e-4 (i + 1) (-1)^i.
    ElementCall element(int32_t inel, int32_t imod, int32_t icod) {
        // The model number goes into the group's integer properties, not into the call, so
        // changing the model means calling element() again. That call also rewrites coordinates
        // and displacements, and any change a test makes to vdle has to come after it.
        kprop(1) = imod;
        // Pairs (x, y) for the two ends and then the middle: node 3 is (1.8, 1.75), halfway
        // between (0.5, 1.0) and (3.1, 2.5). Nodes 1 and 2 therefore give the whole length,
        // sqrt(2.6^2 + 1.5^2), about 3.0017. The slope makes both direction cosines non-zero, so a
        // missing rotation shows.
        const double x[6] = {0.5, 1.0, 3.1, 2.5, 1.8, 1.75};
        for (int32_t k = 1; k <= 6; ++k) vcore(k) = x[k - 1];
        // The values start -2e-4, 3e-4, -4e-4: no two are equal in size and none is zero, so
        // exchanged or dropped components change the result.
        for (int32_t i = 1; i <= 9; ++i) vdle(i) = 1e-4 * (i + 1) * (i % 2 == 0 ? 1 : -1);
        ElementCall c = element_call(7, inel, 3 * inel, inel == 2 ? "PB2" : "PB3");
        c.icod = icod;
        return c;
    }

    // The full stiffness of the element, both triangles.
    std::vector<double> full_stiffness(int32_t inel, int32_t imod) {
        const int32_t n = 3 * inel;
        FArray<double> k(81);
        k.fill(0.0);
        // This is the reference for the stiffness codes. Only the upper triangle of what rigppg
        // writes is read below; entry (2, 1) of a six by six matrix, for instance, comes from
        // k(7), the place of (1, 2).
        rigppg(vprop.view(), vprop.at(elem.ncm + 1), vcore.view(), k.view(), inel, imod);
        std::vector<double> f(size_t(n) * n);
        for (int32_t i = 1; i <= n; ++i)
            for (int32_t j = 1; j <= n; ++j) f[size_t(i - 1 + n * (j - 1))] = i <= j ? k(i + n * (j - 1)) : k(j + n * (i - 1));
        return f;
    }

    // K u of the full matrix over the first `terms` rows and columns.
    std::vector<double> k_times_u(const std::vector<double> &k, int32_t n, int32_t terms) {
        // n stays the leading dimension even when terms is smaller. With n = 9 and terms = 6 the
        // columns of node 3 are left out as well as its rows, so the result is not simply the
        // first six terms of the full product.
        std::vector<double> f(size_t(terms), 0.0);
        for (int32_t i = 1; i <= terms; ++i)
            for (int32_t j = 1; j <= terms; ++j) f[size_t(i - 1)] += k[size_t(i - 1 + n * (j - 1))] * vdle(j);
        return f;
    }

    // The packed upper triangle (by columns) of the element matrix.
    double packed(int32_t i, int32_t j) { return i <= j ? vke(j * (j - 1) / 2 + i) : vke(i * (i - 1) / 2 + j); }
};

// npi starts at 5 so that the zero must have been written by the code under test.
TEST_F(PlaneBeamElement, IntegrationCodesLeaveNoPointsAndOtherCodesNothing) {
    for (int32_t icod : {1, 11, 12}) {
        ElementCall c = element(2, 1, icod);
        c.npi = 5;
        elem03(c);
        EXPECT_EQ(c.npi, 0) << icod;
    }
    // The fill value 4 shows any write: neither the matrix nor the vector may be touched by these
    // codes, not even cleared.
    vke.fill(4.0);
    vfe.fill(4.0);
    for (int32_t icod : {74, 999}) {
        ElementCall c = element(3, 11, icod);
        elem03(c);
    }
    for (int64_t k = 1; k <= vke.size(); ++k) ASSERT_EQ(vke(k), 4.0);
    for (int64_t k = 1; k <= vfe.size(); ++k) ASSERT_EQ(vfe(k), 4.0);
}

TEST_F(PlaneBeamElement, StiffnessIsPackedAndTimesTheValues) {
    for (int32_t inel : {2, 3}) {
        // The formulations depend on the number of nodes, so each length of element takes a model
        // number that it supports.
        const int32_t n = 3 * inel, imod = inel == 2 ? 1 : 111;
        ElementCall c = element(inel, imod, 2);
        elem03(c);
        const std::vector<double> k = full_stiffness(inel, imod);
        // Columns follow each other without the lower triangle: entry (2, 3) is vke(3 * 2 / 2 + 2)
        // = vke(5).
        for (int32_t j = 1; j <= n; ++j)
            for (int32_t i = 1; i <= j; ++i) EXPECT_DOUBLE_EQ(packed(i, j), k[size_t(i - 1 + n * (j - 1))]);
        // 6 and 513: K U node after node; 510 and 520: the first 6 terms.
        for (int32_t icod : {6, 513, 510, 520}) {
            // Cleared for each code, because the check on the terms after the sixth would
            // otherwise see what codes 6 and 513 left there. Only the three-node element tells the
            // two kinds of code apart; with two nodes, six terms are the whole vector.
            vfe.fill(0.0);
            c = element(inel, imod, icod);
            elem03(c);
            const int32_t terms = icod == 510 || icod == 520 ? 6 : n;
            const std::vector<double> f = k_times_u(k, n, terms);
            // The tolerance scales with the first force, since the stiffness terms are in the
            // millions and an absolute bound would be meaningless.
            for (int32_t i = 1; i <= terms; ++i) EXPECT_NEAR(vfe(i), f[size_t(i - 1)], 1e-9 * std::fabs(f[0])) << icod;
            for (int32_t i = terms + 1; i <= n; ++i) EXPECT_EQ(vfe(i), 0.0) << icod;
        }
    }
}

TEST_F(PlaneBeamElement, UnderDuvuTheForcesGoByComponent) {
    modex.keyword = "DUVU";
    ElementCall c = element(3, 101, 6);
    elem03(c);
    const std::vector<double> f = k_times_u(full_stiffness(3, 101), 9, 9);
    // Fx1, Fx2, Fx3, Fy1, Fy2, Fy3, M1, M2, M3.
    const int32_t order[9] = {1, 4, 7, 2, 5, 8, 3, 6, 9};
    // order maps a slot of the component-wise vector to its place in the node-wise one: slot 4,
    // Fy1, must equal term 2 of K U.
    for (int32_t i = 1; i <= 9; ++i) EXPECT_NEAR(vfe(i), f[size_t(order[i - 1] - 1)], 1e-9 * std::fabs(f[0])) << i;
}

TEST_F(PlaneBeamElement, MassAndCombinedMatrix) {
    ElementCall c = element(3, 11, 3);
    elem03(c);
    FArray<double> m(81), k(81);
    maspp(vprop(1), vprop.at(elem.ncm + 1), vprop.view(), vcore.view(), m.view(), 3);
    for (int32_t j = 1; j <= 9; ++j)
        for (int32_t i = 1; i <= j; ++i) EXPECT_DOUBLE_EQ(packed(i, j), m(i + 9 * (j - 1)));
    // Nodes 1 and 2 are the ends, so this is the full length also for three nodes. The mass is
    // then 2500 * 0.12 * 3.0017, about 900.5.
    const double dx = vcore(3) - vcore(1), dy = vcore(4) - vcore(2);
    EXPECT_DOUBLE_EQ(calmas.mass, vprop(1) * vprop(elem.ncm + 1) * std::sqrt(dx * dx + dy * dy));
    // a multiplies the stiffness and b the mass. Different sizes and opposite signs make an
    // exchange of the two, or a lost sign, visible in the sum 2 K - 3 M.
    comat.a = 2.0;
    comat.b = -3.0;
    c = element(2, 1, 624);
    elem03(c);
    const std::vector<double> kf = full_stiffness(2, 1);
    // m is reused with two nodes: its first 36 values now form a six by six matrix, so the leading
    // dimension changes from 9 to 6.
    maspp(vprop(1), vprop.at(elem.ncm + 1), vprop.view(), vcore.view(), m.view(), 2);
    std::vector<double> combined(36);
    // Both triangles of m enter here, because the product below runs over full rows. maspp has to
    // fill the lower triangle too, which the comparisons of the upper one would not notice.
    for (int32_t q = 0; q < 36; ++q) combined[size_t(q)] = 2.0 * kf[size_t(q)] - 3.0 * m(q + 1);
    for (int32_t j = 1; j <= 6; ++j)
        for (int32_t i = 1; i <= j; ++i) EXPECT_NEAR(packed(i, j), combined[size_t(i - 1 + 6 * (j - 1))], 1e-6);
    // Code 624 leaves the combined matrix and also its product with the displacements, from one
    // call.
    const std::vector<double> f = k_times_u(combined, 6, 6);
    for (int32_t i = 1; i <= 6; ++i) EXPECT_NEAR(vfe(i), f[size_t(i - 1)], 1e-9 * std::fabs(f[0]));
    // comat is a shared record that this fixture's own SetUp and TearDown do not reset, so the
    // factors are put back here.
    comat = Comat{};
}

TEST_F(PlaneBeamElement, WeightAndForcesOfTheInternalForces) {
    vlong(1) = 1.5;
    vlong(2) = -2e4;
    ElementCall c = element(3, 11, 8);
    elem03(c);
    FArray<double> f(9);
    poippg(f.view(), vprop.view(), vprop.at(elem.ncm + 1), vcore.view(), vlong.view(), 3);
    for (int32_t i = 1; i <= 9; ++i) EXPECT_EQ(vfe(i), f(i));
    // Per node the slots are N, T, M, so the axial forces are 10, 40 and 70, the shears 20, 50 and
    // 80, and the moments 30, 60 and 90.
    for (int32_t i = 1; i <= 9; ++i) vpts(i) = 10.0 * i;
    c = element(3, 11, 9);
    elem03(c);
    const double dx = vcore(3) - vcore(1), dy = vcore(4) - vcore(2), l = std::sqrt(dx * dx + dy * dy);
    const double cs = dx / l, sn = dy / l;
    // The forces act along the axis only: the shears 20 and 50 do not appear. End 2 takes the
    // opposite sign of end 1 and the middle node closes the balance, 10 - 40 + 30 = 0 along the
    // axis.
    const double want[9] = {10 * cs, 10 * sn, 30, -40 * cs, -40 * sn, -60, 30 * cs, 30 * sn, -90};
    for (int32_t i = 1; i <= 9; ++i) EXPECT_NEAR(vfe(i), want[i - 1], 1e-12) << i;
}

TEST_F(PlaneBeamElement, GeometricStiffnessOfTwoNodeElementsOnly) {
    // Code 223 takes the axial force as it stands in the first result slot, so it must be set
    // before the call; the displacements are not used to find it.
    vpts(1) = -5.0e3;
    ElementCall c = element(2, 11, 223);
    elem03(c);
    std::vector<double> k = full_stiffness(2, 11);
    FArray<double> g(36);
    g.fill(0.0);
    ksigpp2(g.view(), vcore.view(), -5.0e3, vprop.view(), vprop.at(elem.ncm + 1));
    // The result is the elastic stiffness plus the geometric one, not the geometric part alone as
    // under code 222.
    for (int32_t j = 1; j <= 6; ++j)
        for (int32_t i = 1; i <= j; ++i)
            EXPECT_NEAR(packed(i, j), k[size_t(i - 1 + 6 * (j - 1))] + g(i + 6 * (j - 1)), 1e-6) << i << ' ' << j;
    for (int32_t icod : {222, 223}) {
        c = element(3, 11, icod);
        EXPECT_EQ(exit_status_of([&] { elem03(c); }), 1);
        EXPECT_NE(screen().find("cas non prevu / ELEM03 / INEL <>2 / ICOD=" + std::to_string(icod)), std::string::npos);
    }
}

TEST_F(PlaneBeamElement, InternalForcesInTheNodesLocalFrames) {
    // Node 2 carries a frame turned by 90 degrees: its values given in it.
    ElementCall c = element(2, 11, 7);
    // Keeps the values in global axes before node 2's are rewritten; the expected forces are
    // computed from this copy.
    FArray<double> global(6);
    for (int32_t i = 1; i <= 6; ++i) global(i) = vdle(i);
    FArray<double> expect(9);
    conppg(global.view(), vcore.view(), vprop.at(elem.ncm + 1), vprop.view(), expect.view(), 2, 11, 7);
    // In axes turned by 90 degrees the first component is the old second one and the second is
    // minus the old first: (5e-4, -6e-4) becomes (-6e-4, -5e-4). The rotation in slot 6 is the
    // same in both frames and stays.
    vdle(4) = global(5);
    vdle(5) = -global(4);
    // krep names the turned node and vrep gives its angle in radians; nrep tells how many such
    // entries count.
    krep(1) = 2;
    vrep(1) = std::numbers::pi / 2;
    c.nrep = 1;
    elem03(c);
    for (int32_t i = 1; i <= 9; ++i) EXPECT_NEAR(vpts(i), expect(i), 1e-9 * std::fabs(expect(1))) << i;
}

// Code 222 takes the axial force from the displacements turned out of the
// nodes' frames: with node 2's values given in a frame turned by 90
// degrees, the rows and columns of node 1 (which the frame does not turn)
// are those of the geometric stiffness of the global values.
TEST_F(PlaneBeamElement, GeometricStiffnessTakesTheAxialForceOutOfTheNodesFrames) {
    ElementCall c = element(2, 11, 222);
    FArray<double> global(6), g(36);
    for (int32_t i = 1; i <= 6; ++i) global(i) = vdle(i);
    g.fill(0.0);
    // ksigpp derives the axial force from displacements, where ksigpp2 is handed the force itself.
    // It gets the global copy here.
    ksigpp(g.view(), vcore.view(), global.view(), vprop.view(), vprop.at(elem.ncm + 1));
    // The turn must be undone for the force to come out right: the stretch along the beam is about
    // 1.6e-4 from the global values, but would be about -7.5e-4, with the other sign, if the
    // turned ones were used as they are.
    vdle(4) = global(5);
    vdle(5) = -global(4);
    krep(1) = 2;
    vrep(1) = std::numbers::pi / 2;
    c.nrep = 1;
    elem03(c);
    // The largest entry sets the tolerance. The assertion on it matters because a zero matrix
    // would agree with a code that wrote nothing.
    double scale = 0.0;
    for (int32_t q = 1; q <= 36; ++q) scale = std::max(scale, std::fabs(g(q)));
    ASSERT_GT(scale, 0.0);
    // Only the block of node 1 is compared, since the rows and columns of node 2 come out in that
    // node's own frame.
    for (int32_t j = 1; j <= 3; ++j)
        for (int32_t i = 1; i <= j; ++i) EXPECT_NEAR(packed(i, j), g(i + 6 * (j - 1)), 1e-12 * scale) << i << ' ' << j;
}

TEST_F(PlaneBeamElement, ResultAndStoredVectorCodes) {
    auto fill = [&] {
        for (int32_t i = 1; i <= 9; ++i) vpts(i) = i;
    };
    fill();
    // Code 72 replaces the middle moment by the mean of the end moments, (3 + 6) / 2 = 4.5, and
    // leaves the middle shear at 8.
    ElementCall c = element(2, 1, 72);
    elem03(c);
    EXPECT_EQ(vpts(9), 4.5);
    EXPECT_EQ(vpts(8), 8.0);
    fill();
    c = element(3, 11, 73);
    elem03(c);
    // The six end values are stored with their sign reversed, while the middle ones are means of
    // the unreversed ends: (1 + 4) / 2 = 2.5 for N.
    const double stored[9] = {-1, -2, -3, -4, -5, -6, 2.5, 3.5, 4.5};
    for (int32_t i = 1; i <= 9; ++i) EXPECT_EQ(vlong(i), stored[i - 1]) << i;
    // There is no refill before this code, so the check also needs code 73 to have left vpts
    // alone. The positive values show that the copy comes from vpts and not from the negated
    // vlong.
    c = element(3, 11, 553);
    elem03(c);
    for (int32_t i = 1; i <= 9; ++i) EXPECT_EQ(vfe(i), i);
    // vfe still holds 1 to 9 from code 553, so zeros here mean that the vector was cleared.
    c = element(3, 11, 554);
    elem03(c);
    for (int32_t i = 1; i <= 9; ++i) EXPECT_EQ(vfe(i), 0.0);
    for (int32_t icod : {710, 713}) {
        fill();
        c = element(2, 1, icod);
        elem03(c);
        for (int32_t i = 1; i <= 9; ++i) EXPECT_EQ(vpts(i), 0.0) << icod;
    }
    fill();
    c = element(2, 1, 721);
    elem03(c);
    for (int32_t i = 1; i <= 9; ++i) EXPECT_EQ(vpts(i), i);
}

TEST_F(PlaneBeamElement, AccumulatedForcesUnderTheNonLinearModules) {
    for (const char *module : {"LINE", "DUVU", "VUDI", "TCNL"}) {
        modex.keyword = module;
        // Cleared whole on each pass: slots 10 to 15 receive the displacements under the
        // non-linear modules, and those of an earlier pass must not be found again.
        vlong.fill(0.0);
        for (int32_t i = 1; i <= 6; ++i) vlong(i) = 100.0 * i;
        ElementCall c = element(2, 11, 71);
        elem03(c);
        const bool accumulates = std::string(module) != "LINE";
        const std::vector<double> f = k_times_u(full_stiffness(2, 11), 6, 6);
        // Outside LINE the product K U is added to the forces already stored, and a copy of the
        // displacements goes to slots 10 to 15. Under LINE both are left as they were.
        for (int32_t i = 1; i <= 6; ++i) {
            EXPECT_NEAR(vlong(i), 100.0 * i + (accumulates ? f[size_t(i - 1)] : 0.0), 1e-9 * std::fabs(f[0]))
                << module;
            EXPECT_EQ(vlong(9 + i), accumulates ? vdle(i) : 0.0) << module;
        }
        // The middle values are refreshed under every module listed, LINE included, where slot 7
        // becomes (100 + 400) / 2 = 250.
        for (int32_t k = 1; k <= 3; ++k) EXPECT_NEAR(vlong(6 + k), (vlong(k) + vlong(3 + k)) / 2, 1e-9) << module;
        FArray<double> expect(9);
        // The forces returned in vpts do not depend on the module; only what is kept in vlong
        // does.
        conppg(vdle.view(), vcore.view(), vprop.at(elem.ncm + 1), vprop.view(), expect.view(), 2, 11, 71);
        for (int32_t i = 1; i <= 9; ++i) EXPECT_EQ(vpts(i), expect(i)) << module;
    }
}

TEST_F(PlaneBeamElement, ReducedModulusCorrectsTheStoredForcesOnce) {
    modex.keyword = "DUVU";
    vprop(4) = 4.0 * kE; // the initial modulus
    for (int32_t i = 1; i <= 6; ++i) vlong(i) = 10.0 * i;
    // The correction belongs to the first iteration of the first increment, so both counters have
    // to be 1 for it to happen.
    bfgs.iter = 1;
    bfgs.incr = 1;
    ElementCall c = element(2, 2, 51);
    elem03(c);
    // r = E / E_in - 1 = -0.75: vfe = 0.75 F, F := F / 4.
    for (int32_t i = 1; i <= 6; ++i) {
        EXPECT_DOUBLE_EQ(vfe(i), 7.5 * i);
        EXPECT_DOUBLE_EQ(vlong(i), 2.5 * i);
    }
    // At the second iteration the stored forces must stay at 2.5 i; applying the factor again
    // would give 0.625 i. The vector is preset to 9 because it has to come back as zero, not
    // merely unchanged.
    bfgs.iter = 2;
    vfe.fill(9.0);
    c = element(2, 2, 51);
    elem03(c);
    for (int32_t i = 1; i <= 6; ++i) {
        EXPECT_EQ(vfe(i), 0.0);
        EXPECT_DOUBLE_EQ(vlong(i), 2.5 * i);
    }
}

struct BoundCase {
    const char *name;
    // Moments at ends 1 and 2 before the correction, in slots 3 and 6.
    double m1, m2;
    double f3, f6;   // element vector at the rotations
    double s3, s6;   // end moments after the correction
};

class BoundedMoment : public PlaneBeamElement, public ::testing::WithParamInterface<BoundCase> {};

// MOMNTMAX P = 100, MOMNTMIN 80 (the bound -80).
TEST_P(BoundedMoment, EndMomentsAreBroughtToTheBounds) {
    const BoundCase &k = GetParam();
    modex.keyword = "DUVU";
    vprop(4) = 100.0;
    // The negative bound is given as a positive size, and the moments are compared with -80.
    vprop(5) = 80.0;
    // The moments are placed in the results and in the stored forces alike, because the correction
    // has to change both.
    vpts(3) = vlong(3) = k.m1;
    vpts(6) = vlong(6) = k.m2;
    ElementCall c = element(2, 4, 51);
    elem03(c);
    EXPECT_DOUBLE_EQ(vfe(3), k.f3);
    EXPECT_DOUBLE_EQ(vfe(6), k.f6);
    EXPECT_DOUBLE_EQ(vpts(3), k.s3);
    EXPECT_DOUBLE_EQ(vpts(6), k.s6);
    EXPECT_DOUBLE_EQ(vlong(3), k.s3);
    EXPECT_DOUBLE_EQ(vlong(6), k.s6);
    // Bringing the moments back adds nothing to the axial and shear terms.
    for (int32_t i : {1, 2, 4, 5}) EXPECT_EQ(vfe(i), 0.0);
}

// One shift is applied to both ends, so their difference is kept. 120 exceeds 100 by 20, hence
// (120, 90) becomes (100, 70) with the vector (-20, 20). Equal ends are left alone even beyond a
// bound. In the last case (-100, 130) goes up by 20 to (-80, 150), then down by 50 to (-130, 100).
const BoundCase kBoundCases[] = {
    {"WithinTheBounds", 50, 60, 0, 0, 50, 60},
    {"AboveAtEndOne", 120, 90, -20, 20, 100, 70},
    {"AboveAtEndTwo", 90, 130, -30, 30, 60, 100},
    {"BelowAtEndOne", -100, -50, 20, -20, -80, -30},
    {"BelowAtEndTwo", -60, -90, 10, -10, -50, -80},
    {"EqualEndsBeyondABound", 150, 150, 0, 0, 150, 150},
    // Brought up at end 1, then down at end 2: the second stage's vector.
    {"BothStages", -100, 130, -50, 50, -130, 100},
};

INSTANTIATE_TEST_SUITE_P(PlaneBeams, BoundedMoment, ::testing::ValuesIn(kBoundCases),
                         [](const ::testing::TestParamInfo<BoundCase> &i) { return std::string(i.param.name); });

TEST_F(PlaneBeamElement, TangentMethodsStopAtTheFirstElement) {
    modex.keyword = "DUVU";
    plas.imet = 2;
    for (int32_t icod : {1, 2, 7}) {
        ElementCall c = element(2, 1, icod);
        // A stop of the program gives status 1 here; a call that simply returns gives -1, which is
        // what the tests of accepted input expect.
        EXPECT_EQ(exit_status_of([&] { elem03(c); }), 1);
    }
    EXPECT_NE(screen().find(" ICOD=21 (methode tangente) :\n Programmation non testee pour\n"
                            " les poutres planes dans DUVU\n"),
              std::string::npos)
        << screen();
    EXPECT_NE(listing().find(" les poutres planes dans DUVU"), std::string::npos);
    // With imet back at 0, the stop under DYNL can only come from code 22 itself; code 2 in the
    // same state must run through.
    plas.imet = 0;
    modex.keyword = "DYNL";
    ElementCall c = element(2, 1, 22);
    EXPECT_EQ(exit_status_of([&] { elem03(c); }), 1);
    EXPECT_NE(screen().find(" ICOD=22 (methode tangente) :"), std::string::npos);
    c = element(2, 1, 2);
    EXPECT_EQ(exit_status_of([&] { elem03(c); }), -1);
}

// ---------------------------------------------------------------- prel03

// Group 1 of three elements: two 2-node beams (nodes 1-2, 2-3) and, when
// asked, a 3-node one (1, 3, 2); group 2 another 2-node beam.
class PlaneBeamGroup : public testing::ModelSandbox, public testing::GroupWork {
  protected:
    PlaneBeamGroup() : GroupWork(4) {}

    void SetUp() override {
        ModelSandbox::SetUp();
        // The coordinates are pairs, so the nodes are (0, 0), (2, 0), (4, 1) and (9, 9), and node
        // 3 occupies vcorg(5) and vcorg(6).
        testing::three_beams_and_one(*this, "PB", 2, {0, 0, 2, 0, 4, 1, 9, 9});
        esexe.mexe = 1;
        // These records are shared and the reader writes some of them (the result count, for one),
        // so values from an earlier test are removed.
        if431 = If431{};
        cont = Cont{};
        pint = Pint{};
    }

    // Only the 2-node beams in group 1.
    void without_three_node_element() { kpgre(3) = 2; }

    int read(const std::string &record) {
        // The NEXT line marks where the reader must stop: the tests look at the following data
        // line to see that it took its own values and no more.
        data(record + "\nNEXT\n");
        GroupReaderCall c = reader_call(1);
        return exit_status_of([&] { prel03(c); });
    }
};

TEST_F(PlaneBeamGroup, ReadsTheModelAndTheSectionAndPrintsThem) {
    without_three_node_element();
    // The values run on from one line to the next: the model number, three material values, then
    // four section values.
    EXPECT_EQ(read("1 7850. 2.1E11\n 0.3 0.08 0.0667 1.0667E-3 0.01"), -1);
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(vprop(1), 7850.0);
    EXPECT_EQ(vprop(2), 2.1e11);
    EXPECT_EQ(vprop(3), 0.3);
    // Model 1 has no fourth material value. The area, next in the record, must not end up in this
    // slot but in ncm + 1.
    EXPECT_EQ(vprop(4), -1.0);
    const int32_t ncm = elem.ncm;
    EXPECT_EQ(vprop(ncm + 1), 0.08);
    EXPECT_EQ(vprop(ncm + 2), 0.0667);
    EXPECT_EQ(vprop(ncm + 3), 1.0667e-3);
    EXPECT_EQ(vprop(ncm + 4), 0.01);
    EXPECT_EQ(next_data_line(), "NEXT");
    EXPECT_EQ(cont.nsig, 9);
    EXPECT_EQ(cont.ncomp, 1);
    EXPECT_EQ(pint.lpint, 30);
    const std::string l = listing();
    for (const char *text : {"PLANE BEAM ELEMENTS", "Number of elements in group ......................... =           2",
                             "LINEAR ELASTICITY", "YOUNG's modulus .........................(YOUNG) = 2.10000E+11",
                             "Cross-section area ..........................(A) =     0.08000",
                             "Ordinate of the centre of gravity ...........(E) =     0.01000"})
        EXPECT_NE(l.find(text), std::string::npos) << text << "\n" << l;
    EXPECT_EQ(l.find("NUMBERING"), std::string::npos);
}

TEST_F(PlaneBeamGroup, ModelsTwoAndFourReadTheirExtraValues) {
    without_three_node_element();
    // The number of material values depends on the model: 8. is the fourth for model 2, so the
    // section starts with the next one. Model 4 has two extra values, and its area is the sixth
    // real.
    EXPECT_EQ(read("2 1. 2. 0.3 8. 0.1 0.05 0.001 0."), -1);
    EXPECT_EQ(vprop(4), 8.0);
    EXPECT_EQ(vprop(elem.ncm + 1), 0.1);
    EXPECT_NE(listing().find("Initial YOUNG's modulus"), std::string::npos);
    EXPECT_EQ(read("4 1. 2. 0.3 100. 80. 0.1 0.05 0.001 0."), -1);
    EXPECT_EQ(vprop(4), 100.0);
    EXPECT_EQ(vprop(5), 80.0);
    EXPECT_EQ(vprop(elem.ncm + 4), 0.0);
    EXPECT_NE(listing().find("ELASTOPLASTIC BEAM WITH MOMENT BOUNDS"), std::string::npos);
    EXPECT_NE(listing().find("Moment bound in negative bending"), std::string::npos);
}

TEST_F(PlaneBeamGroup, AnInactiveGroupReadsNothing) {
    // A zero in this slot of the group's integer properties marks the group as inactive.
    kprop(elem.ncg - 1) = 0;
    EXPECT_EQ(read(""), -1);
    EXPECT_EQ(kprop(1), 1);
    EXPECT_EQ(vprop(2), 0.0);
    EXPECT_EQ(vprop(elem.ncm + 2), 0.0);
    // The empty first line is still waiting, so no record was consumed; had the reader taken one,
    // NEXT would come here.
    EXPECT_EQ(next_data_line(), "");
    const std::string l = listing();
    EXPECT_NE(l.find("INACTIVE GROUP"), std::string::npos);
    EXPECT_EQ(l.find("MECHANICAL"), std::string::npos);
}

TEST_F(PlaneBeamGroup, TheConnectivityIsPrintedFromMexeTwo) {
    esexe.mexe = 2;
    EXPECT_EQ(read("1 0. 2. 0.3 0.1 0. 0.001 0."), -1);
    const std::string l = listing();
    // Each line gives the element and then its nodes in connectivity order, so the middle node of
    // element 3 comes last.
    EXPECT_NE(l.find("     1          1      2"), std::string::npos) << l;
    EXPECT_NE(l.find("     3          1      3      2"), std::string::npos) << l;
}

TEST_F(PlaneBeamGroup, AFailedReadStopsNamingTheRecord) {
    EXPECT_EQ(read("1 0. 2. zz"), 1);
    EXPECT_NE(screen().find("IMOD + parametres reels"), std::string::npos) << screen();
}

struct Refusal {
    const char *name;
    bool three_nodes; // group 1 holds the 3-node element
    const char *record;
    const char *message;
};

class PlaneBeamRefusals : public PlaneBeamGroup, public ::testing::WithParamInterface<Refusal> {};

TEST_P(PlaneBeamRefusals, StopWithAMessageNamingTheGroup) {
    const Refusal &r = GetParam();
    if (!r.three_nodes) without_three_node_element();
    EXPECT_EQ(read(r.record), 1);
    EXPECT_NE(screen().find(r.message), std::string::npos) << screen();
    EXPECT_NE(listing().find(r.message), std::string::npos);
    EXPECT_NE(screen().find(" --> FIN DU PROGRAMME"), std::string::npos);
}

// The reader writes each refusal in French and in English, so a case may look for either. Model 14
// is given -1 to show that a negative reduced section is refused like a zero one. Model 101 needs
// the mixed group: it is the two-node beams beside the three-node one that have no formulation.
const Refusal kRefusals[] = {
    {"ReducedSection13", false, "13 0. 2. 0.3 0.1 0. 0.001 0.",
     "ERREUR DE DONNEES PROBABLE / GROUPE      1 (FAMILLE 03 PBx) : SECTION REDUITE NULLE POUR IMOD= 13"},
    {"ReducedSection14", false, "14 0. 2. 0.3 0.1 -1. 0.001 0.", "SECTION REDUITE NULLE POUR IMOD= 14"},
    {"ReducedSection16", false, "16 0. 2. 0.3 0.1 0. 0.001 0.", "SECTION REDUITE NULLE POUR IMOD= 16"},
    {"ReducedSection114", true, "114 0. 2. 0.3 0.1 0. 0.001 0.", "ZERO REDUCED SECTION FOR IMOD=114"},
    {"ReducedSection115", true, "115 0. 2. 0.3 0.1 0. 0.001 0.", "SECTION REDUITE NULLE POUR IMOD=115"},
    // IMOD 2 reduces the stored forces by E / E_in.
    {"InitialModulus2", false, "2 0. 2. 0.3 0. 0.1 0.1 0.001 0.",
     "PROBABLE DATA ERROR / GROUP      1 (FAMILY 03 PBx): ZERO INITIAL MODULUS FOR IMOD=  2"},
    {"TwoNodeModel17", false, "17 0. 2. 0.3 0.1 0.1 0.001 0.",
     "PROBABLE DATA ERROR / GROUP      1 (FAMILY 03 PBx): NO FORMULATION FOR A 2-NODE BEAM, IMOD= 17"},
    {"TwoNodeModel3", false, "3 0. 2. 0.3 0.1 0.1 0.001 0.", "IMOD NON PREVU POUR UNE POUTRE A 2 NOEUDS, IMOD=  3"},
    {"ThreeNodeModel4", true, "4 0. 2. 0.3 1. 1. 0.1 0.1 0.001 0.", "NO FORMULATION FOR A 3-NODE BEAM, IMOD=  4"},
    {"ThreeNodeModel13", true, "13 0. 2. 0.3 0.1 0.1 0.001 0.", "NO FORMULATION FOR A 3-NODE BEAM, IMOD= 13"},
    {"TwoNodeModel101", true, "101 0. 2. 0.3 0.1 0.1 0.001 0.", "NO FORMULATION FOR A 2-NODE BEAM, IMOD=101"},
};

INSTANTIATE_TEST_SUITE_P(PlaneBeams, PlaneBeamRefusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal> &i) { return std::string(i.param.name); });

TEST_F(PlaneBeamGroup, ModelsWithoutDivisionAcceptANullReducedSection) {
    // The group is the mixed one, so these models are accepted for two and for three nodes as well
    // as with a zero reduced section.
    for (const char *record : {"1 0. 2. 0.3 0.1 0. 0.001 0.", "11 0. 2. 0.3 0.1 0. 0.001 0.",
                               "12 0. 2. 0.3 0.1 0. 0.001 0."})
        EXPECT_EQ(read(record), -1) << record;
}

TEST_F(PlaneBeamGroup, CoincidentNodesAreRefusedNamingTheElement) {
    model::vcorg(5) = 0.0; // node 3 on node 1: element 3 (1, 3, 2), not 2 (2, 3)
    model::vcorg(6) = 0.0;
    EXPECT_EQ(read("1 0. 2. 0.3 0.1 0.1 0.001 0."), 1);
    EXPECT_NE(screen().find("ERREUR DE DONNEES PROBABLE / ELEMENT        3 (FAMILLE 03 PBx) : NOEUDS CONFONDUS"),
              std::string::npos)
        << screen();
    EXPECT_NE(screen().find("PROBABLE DATA ERROR / ELEMENT        3 (FAMILY 03 PBx): COINCIDENT NODES"),
              std::string::npos);
}

TEST_F(PlaneBeamGroup, ABeamOfOneNodeIsRefused) {
    // A zero in the connectivity means that there is no node at that place; slot 4 is the second
    // node of element 2.
    knte(4) = 0; // element 2: node 2 alone
    EXPECT_EQ(read("1 0. 2. 0.3 0.1 0.1 0.001 0."), 1);
    EXPECT_NE(screen().find("PROBABLE DATA ERROR / ELEMENT        2 (FAMILY 03 PBx): A PLANE BEAM HAS 2 OR 3 NODES"),
              std::string::npos)
        << screen();
}

TEST_F(PlaneBeamGroup, FrictionBeamsReadTheirBeamPart) {
    // The reinforced-soil reader hands the reals from slot 4 on: the section
    // values land in the group's slots NCM + 1 to NCM + 4 all the same.
    for (int32_t mexe : {0, 2}) {
        esexe.mexe = mexe;
        for (int32_t e = 1; e <= 4; ++e) ktype(e) = "KWB2    ";
        // Refilled on each pass, so that values read in the first cannot satisfy the checks of the
        // second.
        vprop.fill(-1.0);
        if431.value = 5;
        data("2 1. 2. 0.3 8. 0.1 0.05 0.001 0.02\nNEXT\n");
        GroupReaderCall c = reader_call(1);
        // The view starts at slot 4, so its index k is slot k + 3 of the group: the fourth real,
        // 8., lands in vprop(7). Index ncm + 1 of the view would be slot ncm + 4, so the reader
        // has to allow for the shift when it places the section, and must leave elem.ncm at its
        // old value.
        c.vprop = vprop.at(4);
        const int32_t ncm = elem.ncm;
        EXPECT_EQ(exit_status_of([&] { prel03(c); }), -1);
        EXPECT_EQ(vprop(4), 1.0);
        EXPECT_EQ(vprop(7), 8.0);
        EXPECT_EQ(vprop(ncm + 1), 0.1);
        EXPECT_EQ(vprop(ncm + 4), 0.02);
        EXPECT_EQ(elem.ncm, ncm);
        EXPECT_EQ(if431.count, 5);
    }
    const std::string l = listing();
    EXPECT_NE(l.find("TWO-DIMENSIONAL FRICTION BEAM ELEMENTS"), std::string::npos);
    EXPECT_NE(l.find("Reduced section ............................(AR) =     0.05000"), std::string::npos) << l;
    // The second pass ran with mexe = 2, which prints the connectivity for ordinary plane beams
    // but not for friction beams.
    EXPECT_EQ(l.find("NUMBERING"), std::string::npos);
    data("3 1. 2. 0.3 0.1 0.05 0.001 0.02\n");
    GroupReaderCall c = reader_call(1);
    c.vprop = vprop.at(4);
    EXPECT_EQ(exit_status_of([&] { prel03(c); }), 1);
    EXPECT_NE(screen().find("cas non prevu dans PREL03/ITK2=5/KWxx"), std::string::npos);
    if431 = If431{};
}

// ---------------------------------------------------------------- impr03

TEST_F(PlaneBeamGroup, PrinterShowsTheSelectedElementsOfTheGroup) {
    cont.nsig = 9;
    FArray<double> vsig(36);
    // Nine values per element, element after element: those of element e start at 9 (e - 1) + 1,
    // so each printed number tells which slot it came from.
    for (int32_t k = 1; k <= 36; ++k) vsig(k) = k;
    // Element 2 is switched off by its flag. Element 4 is switched on but belongs to group 2, so
    // it must be missing for that reason alone.
    FArray<int32_t> kimrc{1, 0, 1, 1};
    PrinterCall p;
    p.vsig = vsig.view();
    p.knte = &knte;
    p.kpnte = &kpnte;
    p.ktype = &ktype;
    p.kpgre = &kpgre;
    p.kimrc = &kimrc;
    p.g = 1;
    impr03(p);
    const std::string l = listing();
    EXPECT_NE(l.find("COMPLEMENTARY RESULTS FOR THE ELEMENT GROUP"), std::string::npos);
    EXPECT_NE(l.find("N : Normal stress (positive=tension)"), std::string::npos);
    EXPECT_NE(l.find(" ELEMENT   NODE 1     NODE 2     MIDDLE         NODE 1"), std::string::npos) << l;
    // N at node 1, node 2, middle, then T, then M.
    EXPECT_NE(l.find("       1    1.000E+00  4.000E+00  7.000E+00      2.000E+00  5.000E+00  8.000E+00      "
                     "3.000E+00  6.000E+00  9.000E+00"),
              std::string::npos)
        << l;
    // Element 3 starts at slot 19, and its N at node 2 is three slots further on, 22.
    EXPECT_NE(l.find("       3    1.900E+01  2.200E+01"), std::string::npos);
    EXPECT_EQ(l.find("       2    1.000E+01"), std::string::npos); // not selected
    EXPECT_EQ(l.find("       4    2.800E+01"), std::string::npos); // group 2
}

} // namespace
} // namespace voran
