// The interface point states of module PROB on strips of FDQ6 between MBT6:
// initial codes and the coincidence of closed faces, the crack budgets of
// the triangles, and the re-closing, opening and sliding tests with
// stresses and displacements set by hand (soft interfaces passed over
// without shifting the blocks of the next ones).
#include "modules/concrete/probabilistic/prob.hpp"

#include "tests/modules/concrete/probabilistic/prob_strip.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::exit_status_of;

class ProbStates : public testing::ProbStrip {
  protected:
    int32_t fpenet_() {
        int32_t ipen = -1;
        fpenet(model::knte, model::kpnte, model::ktype, model::kpgre.view(), kinte.view(), model::vprop.view(),
               ktac.view(), model::kdlnc, model::kneq, kloce.view(), vut.view(), vui.view(), vdle.view(),
               model::vdimp.view(), vpte.view(), ipen);
        return ipen;
    }
    int32_t fdecol_(int32_t iedec) {
        int32_t idec = 0;
        fdecol(model::kpgre.view(), model::ktype.view(), kinte.view(), model::kprop.view(), vpr01.view(), vsig.view(),
               vsig.at(12 * n + 1), ktac.view(), model::kpnte.view(), model::knte.view(), iedec, idec,
               model::vprop.view(), kmail.view(), kvois.view());
        return idec;
    }
    void ffrott_(int32_t iegli, int32_t &igli, int32_t &iass) {
        ffrott(model::ktype.view(), model::kpgre.view(), model::kprop.view(), model::vprop.view(), vpr01.view(),
               kinte.view(), ktac.view(), vsig.view(), vcrit.view(), igli, iass, iegli, kmail.view(), kvois.view(),
               kacb.view(), kfrt.view());
    }
    void strengths(int32_t k, double rt, double c) {
        vpr01(2 * (1 + k) - 1) = rt;
        vpr01(2 * (1 + k)) = c;
    }
    double rt(int32_t k) const { return vpr01(2 * (1 + k) - 1); }
    double coh(int32_t k) const { return vpr01(2 * (1 + k)); }
    std::vector<int32_t> states(int32_t k) { return {state(k, 1), state(k, 2), state(k, 3)}; }
};

TEST_F(ProbStates, InitialCodesFollowItacAndTheLaw) {
    build(3);
    // (ITAC, IMOD): open, in contact under perfect sliding, re-closed.
    kp(2, 3) = 0;
    kp(3, 1) = 3;
    kp(4, 3) = 2;
    ktac.fill(-7);
    finita(model::vcorg, model::kpnte, model::knte, model::ktype, model::kpgre.view(), ktac.view(),
           model::kprop.view());
    EXPECT_EQ(std::vector<int32_t>(ktac.data(), ktac.data() + 18),
              (std::vector<int32_t>{0, 0, 0, 3, 3, 3, 2, 2, 2, 0, 0, 0, 3, 3, 3, 2, 2, 2}));
    kp(3, 1) = 2;
    finita(model::vcorg, model::kpnte, model::knte, model::ktype, model::kpgre.view(), ktac.view(),
           model::kprop.view());
    EXPECT_EQ(state(2, 2), 1);
    EXPECT_EQ(ktac(9 + 5), 1);

    // Faces 2e-5 apart on an element in contact: aplat stops (429); the
    // same gap on an open element is not checked.
    model::vcorg(2 * upper(3) - 1) += 2e-5;
    kp(3, 3) = 0;
    finita(model::vcorg, model::kpnte, model::knte, model::ktype, model::kpgre.view(), ktac.view(),
           model::kprop.view());
    kp(3, 3) = 1;
    EXPECT_EQ(exit_status_of([&] {
                  finita(model::vcorg, model::kpnte, model::knte, model::ktype, model::kpgre.view(), ktac.view(),
                         model::kprop.view());
              }),
              1);
    EXPECT_EQ(status_file(), "  429\n");
}

// The node-to-element lists of the model.
void node_lists(FArray<int32_t> &kpnig, FArray<int32_t> &knig) {
    kpnig.allocate(codl.nnt + 2);
    kpnig.fill(0);
    for (int32_t e = 1; e <= elem.nelt; ++e)
        for (int32_t j = model::kpnte(e); j < model::kpnte(e + 1); ++j) ++kpnig(model::knte(j) + 1);
    kpnig(1) = 1;
    for (int32_t i = 2; i <= codl.nnt + 1; ++i) kpnig(i) += kpnig(i - 1);
    knig.allocate(kpnig(codl.nnt + 1));
    std::vector<int32_t> fill(size_t(codl.nnt) + 1, 0);
    for (int32_t e = 1; e <= elem.nelt; ++e)
        for (int32_t j = model::kpnte(e); j < model::kpnte(e + 1); ++j) {
            const int32_t node = model::knte(j);
            knig(kpnig(node) + fill[size_t(node)]++) = e;
        }
}

TEST_F(ProbStates, CrackBudgetsAndTheirUseByTheOpeningTest) {
    // Triangle 1 (nodes 1..6) bordered by three FDQ6 whose face 1 is its
    // sides; triangle 5 shares the side 2-3 of triangle 6 directly.
    testing::InterfaceMesh m;
    for (int32_t i = 1; i <= 27; ++i) m.node(0.0, 0.0);
    m.element("MBT6", {1, 2, 3, 4, 5, 6}, 1);
    m.element("FDQ6", {1, 2, 7, 8, 4, 9}, 2);
    m.element("FDQ6", {2, 3, 10, 11, 5, 12}, 3);
    m.element("FDQ6", {3, 1, 13, 14, 6, 15}, 4);
    m.element("MBT6", {16, 17, 18, 19, 20, 21}, 1);
    m.element("MBT6", {17, 16, 22, 19, 23, 24}, 1);
    m.element("FDQ6", {16, 18, 25, 26, 21, 27}, 5);
    m.install(5);
    FArray<int32_t> kpnig, knig, kv(7), km(14), ki(14), kt(12);
    node_lists(kpnig, knig);
    voisin(model::kpnte.view(), model::knte.view(), kpnig.view(), knig.view(), model::ktype.view(), kv.view());
    EXPECT_EQ(std::vector<int32_t>(kv.data(), kv.data() + 7), (std::vector<int32_t>{2, 0, 0, 0, 10, 9, 0}));

    // With fibres the budget of triangle 1 lets two of its interfaces open;
    // the third keeps its states and loses its strengths (1e20).
    tacf.nfibr1 = 6;
    kv(5) = 5; // the solid on the far side of every interface
    for (int32_t e : {2, 3, 4}) {
        km(2 * e - 1) = 1;
        km(2 * e) = 5;
        ki(2 * e) = 3;
    }
    for (int32_t g = 2; g <= 4; ++g) {
        kp(g, 1) = 2;
        vp(g, 1) = 1e4;
    }
    kt.fill(1);
    FArray<double> pr(10), s(96);
    pr.fill(3.0);
    s.fill(0.0);
    for (int32_t e = 2; e <= 4; ++e) {
        int32_t idec = 0;
        fdecol(model::kpgre.view(), model::ktype.view(), ki.view(), model::kprop.view(), pr.view(), s.view(),
               s.at(49), kt.view(), model::kpnte.view(), model::knte.view(), e, idec, model::vprop.view(), km.view(),
               kv.view());
        const int32_t g = e;
        if (e < 4) {
            EXPECT_EQ(idec, 1) << e;
            EXPECT_EQ(kt(3 * (e - 2) + 2), -1) << e;
            EXPECT_EQ(pr(2 * g - 1), 0.0);
        } else {
            EXPECT_EQ(idec, 0);
            EXPECT_EQ(std::vector<int32_t>(kt.data() + 6, kt.data() + 9), (std::vector<int32_t>{1, 1, 1}));
            EXPECT_EQ(pr(2 * g - 1), 1e20);
            EXPECT_EQ(pr(2 * g), 1e20);
        }
    }
    EXPECT_EQ(kv(1), 0);
    EXPECT_EQ(kv(5), 3);
}

TEST_F(ProbStates, PenetrationReclosesAnOpenPointBeyondTheTolerance) {
    build(1);
    ktac.fill(0);
    state(1, 3) = 1;
    // Point 1 (nodes 1, 4): the upper node 2e-10 below (half in vut, half
    // in vui); point 2 (5, 6) 5e-11 below; point 3 in contact.
    vut(eq(upper(0), 2)) = -1e-10;
    vui(eq(upper(0), 2)) = -1e-10;
    vui(eq(upper(1), 2)) = -5e-11;
    vui(eq(upper(2), 2)) = -1.0;
    EXPECT_EQ(fpenet_(), 1);
    EXPECT_EQ(states(1), (std::vector<int32_t>{2, 0, 1}));
    const std::string l = listing();
    EXPECT_NE(l.find(" VUN"), std::string::npos) << l;
    EXPECT_NE(l.find(" EPTAC"), std::string::npos) << l;
    EXPECT_EQ(l.find(" VUN"), l.rfind(" VUN")) << "one line";

    // In 3D nothing changes.
    ktac.fill(0);
    codl.ndim = 3;
    EXPECT_EQ(fpenet_(), 0);
    codl.ndim = 2;
    EXPECT_EQ(states(1), (std::vector<int32_t>{0, 0, 0}));
}

TEST_F(ProbStates, SoftInterfaceDoesNotShiftTheStatesOfTheNext) {
    build(2);
    vp(2, 1) = 0.0; // interface 1 soft, in contact
    for (int32_t p = 1; p <= 3; ++p) state(2, p) = 0;
    move_upper(vui, 2, 0.0, -1e-3);
    EXPECT_EQ(fpenet_(), 1);
    EXPECT_EQ(states(1), (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(states(2), (std::vector<int32_t>{2, 2, 2}));

    // The sliding test reads interface 2's own stresses and states.
    for (int32_t p = 1; p <= 3; ++p) {
        state(1, p) = 1;
        state(2, p) = 1;
        sig(1, p, 3) = 5.0;
        sig(2, p, 3) = -0.5;
    }
    strengths(2, 1.0, 0.2);
    int32_t igli = 0, iass = 0;
    ffrott_(0, igli, iass);
    EXPECT_EQ(states(1), (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(states(2), (std::vector<int32_t>{6, 1, 6}));
    EXPECT_EQ(vcrit(1), -10.0);
    EXPECT_NEAR(vcrit(4), 0.3, 1e-15);
}

TEST_F(ProbStates, OpeningOfTheChosenAndOfCrackedElements) {
    build(3);
    for (int32_t k = 1; k <= 3; ++k) strengths(k, 2.0, 1.0);
    // The chosen element opens at every point neither open nor re-closed,
    // even compressed; the others are not looked at.
    state(1, 1) = 2;
    state(1, 3) = 3;
    sig(1, 2, 2) = -5.0;
    sig(2, 2, 2) = 9.0;
    EXPECT_EQ(fdecol_(fd(1)), 1);
    EXPECT_EQ(states(1), (std::vector<int32_t>{2, -1, -3}));
    EXPECT_EQ(rt(1), 0.0);
    EXPECT_EQ(coh(1), 0.0);
    EXPECT_EQ(states(2), (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(fdecol_(0), 0) << "no choice, no crack yet";

    // A cracked element re-opens where stress + increment > 0, not at 0.
    strengths(2, 0.0, 0.0);
    sig(2, 1, 2) = 0.5;
    vsig(36 + 12 + 2) = -0.5; // increment of point 1 of interface 2
    sig(2, 2, 2) = 1e-12;
    sig(2, 3, 2) = -1.0;
    EXPECT_EQ(fdecol_(0), 1);
    EXPECT_EQ(states(2), (std::vector<int32_t>{1, -1, 1}));

    // Bond interfaces never open (the opened point settled first).
    state(2, 2) = 0;
    kp(4, 1) = 1;
    EXPECT_EQ(fdecol_(fd(3)), 0);
    EXPECT_EQ(states(3), (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(rt(3), 2.0);
}

TEST_F(ProbStates, SlidingCriterionAndCodes) {
    build(1);
    const double tan30 = std::tan(std::atan(1.0) * 4.0 / 6.0);
    vp(2, 4) = std::atan(1.0) * 4.0 / 6.0;
    strengths(1, 2.0, 0.5);
    kfrt(fd(1)) = 1;
    // F = tan(30) SN + |T| - C at the end points; the middle point of an
    // element not chosen is not tested.
    sig(1, 1, 2) = -1.0;
    sig(1, 1, 3) = 1.2;
    sig(1, 2, 3) = 4.0;
    sig(1, 3, 2) = -1.0;
    sig(1, 3, 3) = -1.2;
    int32_t igli = 0, iass = 0;
    ffrott_(0, igli, iass);
    const double f = -tan30 + 1.2 - 0.5;
    EXPECT_EQ(states(1), (std::vector<int32_t>{5, 1, 6}));
    EXPECT_NEAR(vcrit(1), f, 1e-15);
    EXPECT_EQ(vcrit(2), -10.0);
    EXPECT_NEAR(vcrit(3), f, 1e-15);
    EXPECT_EQ(igli, 1);
    EXPECT_EQ(iass, 1);
    EXPECT_EQ(rt(1), 2.0) << "an end point keeps the strengths";

    // Chosen: the middle point slides and the element loses its strengths.
    ktac.fill(1);
    ffrott_(fd(1), igli, iass);
    EXPECT_EQ(state(1, 2), 5);
    EXPECT_EQ(rt(1), 0.0);
    EXPECT_EQ(coh(1), 0.0);

    // Sliding points stay sliding with F <= 0 and follow the sign of T;
    // IASS is left for points leaving contact.
    ktac.fill(3);
    sig(1, 1, 3) = -1e-3;
    sig(1, 3, 3) = 1e-3;
    igli = iass = 0;
    ffrott_(0, igli, iass);
    EXPECT_EQ(states(1), (std::vector<int32_t>{4, 3, 3}));
    EXPECT_LT(vcrit(1), 0.0);
    EXPECT_EQ(igli, 1);
    EXPECT_EQ(iass, 0);
}

TEST_F(ProbStates, TooManyPointsAreRefusedNamingTheElement) {
    build(1);
    kinte(2 * fd(1)) = 4;
    EXPECT_EQ(exit_status_of([&] { fdecol_(0); }), 1);
    EXPECT_NE(errors().find("FDECOL : ELEMENT D'INTERFACE 3 (FDQ6) : 4 POINTS"), std::string::npos) << errors();
}

} // namespace
} // namespace voran
