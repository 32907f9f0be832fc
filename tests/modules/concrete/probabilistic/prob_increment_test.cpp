// The steps of an increment of module PROB: the banner, the load-case
// factors as differences of the cumulative ones, the condition set of each
// prescribed value (first listing wins, local frames refused) and the
// prescribed increments, the convergence test (a residual of exactly 1e6 is
// no convergence, a crack at the last iteration or a residual of 1e8
// aborts), the state words, and the free solid elements.
#include "modules/concrete/probabilistic/prob_increment.hpp"

#include "model/cond.hpp"
#include "modules/concrete/probabilistic/prob.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"
#include "tests/model/model_fixture.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

// Exercises the steps of one increment in isolation: a test fills the shared records and a few
// small arrays, calls one or two prob_ routines, and compares the output arrays or the text added
// to the listing. SetUp puts the records back to a two-dimensional state without conditions, and a
// test then sets the sizes it needs before calling. The listing and the condition sets written by
// set() accumulate within a test, so the order of calls matters. FreeElements builds on this with
// a three-element mesh.
class ProbIncrement : public testing::ModelSandbox {
  protected:
    void SetUp() override {
        ModelSandbox::SetUp();
        esexe.mexe = 0;
        cond = Cond{};
        codl.ndim = 2;
        tact1.word(1) = 1.0;
        tact2.word(1) = 3;
        tact2.word(2) = 12;
    }
    // Splits the whole listing so far, not just the last print. A final newline gives no extra
    // empty entry.
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        std::istringstream in(listing());
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    // Writes one condition set with unit values. The order of the calls gives the set its number,
    // and a non-empty frames list gives it local frames, at angle 0.
    void set(std::vector<int32_t> dofs, std::vector<int32_t> frames = {}) {
        ConditionSet s;
        // The sizes are read before dofs is moved into the set, since its content is unspecified
        // afterwards.
        s.nclt = int32_t(dofs.size());
        s.values.assign(dofs.size(), 1.0);
        s.dofs = std::move(dofs);
        s.nrep = int32_t(frames.size());
        s.nodes = frames;
        s.angles.assign(frames.size(), 0.0);
        write_condition_set(s);
    }
};

TEST_F(ProbIncrement, BannerHasItsElevenLines) {
    prob_banner(7);
    const std::string dashes = " " + std::string(110, '-');
    // The whole vector is compared, so the five empty lines after the second rule count as well.
    const std::vector<std::string> expected{"1",
                                            "",
                                            dashes,
                                            "",
                                            std::string(30, ' ') +
                                                "I N C R E M E N T   D E   C H A R G E   NO  :   7",
                                            "",
                                            dashes,
                                            "",
                                            "",
                                            "",
                                            "",
                                            ""};
    EXPECT_EQ(lines(), expected);
}

TEST_F(ProbIncrement, CaseFactorsAreDifferencesOfTheCumulativeOnes) {
    // Two cases, three increments: case 1 0.5, 1.0, 2.5; case 2 1, 1, 0.
    FArray<double> vft(6), vch(2 * 2), vpj(2);
    // The increment runs fastest: entries 1 to 3 belong to case 1 and 4 to 6 to case 2.
    const double f[6] = {0.5, 1.0, 2.5, 1.0, 1.0, 0.0};
    for (int i = 0; i < 6; ++i) vft(i + 1) = f[i];
    // The arguments are case, increment and number of increments. Increment 1 has no predecessor
    // and keeps its own 0.5; increment 3 of case 1 gives 2.5 - 1.0 = 1.5, and a falling factor
    // gives a negative one, 0 - 1 = -1.
    EXPECT_DOUBLE_EQ(prob_case_factor(vft.view(), 1, 1, 3), 0.5);
    EXPECT_DOUBLE_EQ(prob_case_factor(vft.view(), 1, 3, 3), 1.5);
    EXPECT_DOUBLE_EQ(prob_case_factor(vft.view(), 2, 2, 3), 0.0);
    EXPECT_DOUBLE_EQ(prob_case_factor(vft.view(), 2, 3, 3), -1.0);
    vch(1) = 1.0;  // case 1 on equation 1
    vch(2) = 2.0;
    vch(3) = 10.0; // case 2
    vch(4) = 0.0;
    prob_case_loads(vft.view(), vch.view(), vpj.view(), 2, 2, 3, 3);
    // Equation 1 receives both cases, 1.5 - 10 = -8.5; equation 2 is loaded by case 1 alone and
    // gets 3.
    EXPECT_DOUBLE_EQ(vpj(1), 1.5 * 1.0 - 1.0 * 10.0);
    EXPECT_DOUBLE_EQ(vpj(2), 1.5 * 2.0);
    // The print shows the cumulative factors of increment 3, 2.5 and 0, while the loads use the
    // differences 1.5 and -1. The prob_case_factor calls above add no line.
    const std::vector<std::string> expected{std::string(10, ' ') + "Coefficient (VFT).........: 0.25000E+01",
                                            std::string(10, ' ') + "Coefficient (VFT).........: 0.00000E+00"};
    EXPECT_EQ(lines(), expected);
}

TEST_F(ProbIncrement, EachPrescribedValueTakesTheFirstSetThatListsIt) {
    codl.ndlt = 8;
    cond.nclt = 3;
    // Degrees of freedom 2, 4, 6 prescribed as values 3, 1, 2.
    FArray<int32_t> kneq(8), kcl1(3), kcl2(3);
    // A negative entry -n marks a degree of freedom prescribed as value n; a positive one is an
    // equation number.
    const int32_t q[8] = {1, -3, 2, -1, 3, -2, 4, 5};
    for (int i = 0; i < 8; ++i) kneq(i + 1) = q[i];
    set({4, 6});
    set({2, 6});
    prob_condition_sets(kneq.view(), kcl2.view(), kcl1.view());
    // KCL2 lists the prescribed degrees of freedom in ascending order, whereas KCL1 is indexed by
    // value number: entry 1 of KCL2 is dof 2, but value 1 is dof 4.
    EXPECT_EQ(kcl2(1), 2);
    EXPECT_EQ(kcl2(3), 6);
    EXPECT_EQ(kcl1(1), 1); // dof 4
    EXPECT_EQ(kcl1(2), 1); // dof 6, listed first by set 1
    EXPECT_EQ(kcl1(3), 2); // dof 2
    // Set 1 factors 0.5, 1.0; set 2 factors 2, 3.
    FArray<double> vct(4), vdimp(3), vdim1(3), vdim2(3);
    const double g[4] = {0.5, 1.0, 2.0, 3.0};
    for (int i = 0; i < 4; ++i) vct(i + 1) = g[i];
    vdimp(1) = 10.0;
    vdimp(2) = 20.0;
    vdimp(3) = 30.0;
    // Increment 1 takes the factors as they stand: 0.5 x 10, 0.5 x 20 and, through set 2, 2 x 30.
    prob_prescribed_increment(kcl1.view(), vct.view(), vdimp.view(), vdim1.view(), vdim2.view(), 1, 2);
    EXPECT_EQ((std::vector<double>{vdim1(1), vdim1(2), vdim1(3)}), (std::vector<double>{5.0, 10.0, 60.0}));
    // Increment 2 takes differences, 0.5 for set 1 and 3 - 2 = 1 for set 2, while VDIM2 holds the
    // totals reached: value 3 has 60 + 30 = 90.
    prob_prescribed_increment(kcl1.view(), vct.view(), vdimp.view(), vdim1.view(), vdim2.view(), 2, 2);
    EXPECT_EQ((std::vector<double>{vdim1(1), vdim1(2), vdim1(3)}), (std::vector<double>{5.0, 10.0, 30.0}));
    EXPECT_EQ((std::vector<double>{vdim2(1), vdim2(2), vdim2(3)}), (std::vector<double>{10.0, 20.0, 90.0}));
}

TEST_F(ProbIncrement, ASetWithLocalFramesIsRefused) {
    codl.ndlt = 4;
    cond.nclt = 2;
    FArray<int32_t> kneq(4), kcl1(2), kcl2(2);
    const int32_t q[4] = {-1, 1, -2, 2};
    for (int i = 0; i < 4; ++i) kneq(i + 1) = q[i];
    set({1});
    set({3}, {2});
    // The first set is acceptable, so the stop comes from the second one, whose single frame makes
    // NREP 1.
    EXPECT_EQ(testing::exit_status_of([&] { prob_condition_sets(kneq.view(), kcl2.view(), kcl1.view()); }), 1);
    EXPECT_NE(listing().find("REPERE LOCAL"), std::string::npos);
}

TEST_F(ProbIncrement, ConvergenceTest) {
    reso.neq = 2;
    struct Case {
        double r;      // residual, REFNORM 1
        int32_t iter;
        bool cracked;
        ProbIteration outcome;
    };
    // The limit is 5 iterations. A crack forces another iteration even at zero residual, and
    // aborts once the limit is reached; 0.5 at iteration 5 is accepted although it exceeds the
    // 1e-3 passed in; 1e8 aborts at iteration 3, before the limit.
    const Case cases[] = {
        {0.0, 1, false, ProbIteration::converged},  {0.0, 2, false, ProbIteration::converged},
        {1e-4, 1, false, ProbIteration::converged}, {1e6, 2, false, ProbIteration::next},
        {0.0, 2, true, ProbIteration::next},        {0.5, 5, false, ProbIteration::converged},
        {0.0, 5, true, ProbIteration::aborted},     {1e8, 3, false, ProbIteration::aborted},
    };
    FArray<double> vui(2), vut(2), vres(2), vpj(2);
    for (const Case &c : cases) {
        vres(1) = c.r;
        // No residual norm is negative, so the check on res below fails if the routine leaves it
        // unwritten.
        double res = -1.0;
        // The search starts where this case's output starts. Otherwise the message of the seventh
        // case would also satisfy the eighth.
        const auto before = listing().size();
        const ProbIteration got = prob_convergence_test(vui.view(), vut.view(), vres.view(), vpj.view(), 1.0,
                                                        c.iter, 5, 1e-3, res, 0.0, 0.0, c.cracked, 0, 0, 1, 0);
        EXPECT_EQ(got, c.outcome) << c.r << " " << c.iter << " " << c.cracked;
        EXPECT_DOUBLE_EQ(res, c.r);
        const bool message =
            listing().find("*** PROPAGATION CONTINUE : CHANGEZ LE PAS D INCREMENT !", before) != std::string::npos;
        EXPECT_EQ(message, c.outcome == ProbIteration::aborted);
    }
}

// One MBT6 (element 1, mid-side nodes 4, 5, 6) and two FDQ6 whose middle
// pairs (their last two nodes) hold its mid-side nodes 4 and 5.
class FreeElements : public ProbIncrement {
  protected:
    FArray<std::string> ktype = FArray<std::string>(3);
    // KTAC holds two blocks of six states, three pairs for each of the two interfaces. KPNIG is
    // sized in SetUp because its length depends on codl.nnt.
    FArray<int32_t> knte = FArray<int32_t>(18), kpnte = FArray<int32_t>(4), kpnig, knig = FArray<int32_t>(18),
                    ktac = FArray<int32_t>(12);
    void SetUp() override {
        ProbIncrement::SetUp();
        elem.nelt = 3;
        codl.nnt = 21;
        ktype(1) = "MBT6    ";
        ktype(2) = ktype(3) = "FDQ6    ";
        const int32_t nodes[18] = {1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 4, 20, 14, 15, 16, 17, 5, 21};
        for (int i = 0; i < 18; ++i) knte(i + 1) = nodes[i];
        // Element e owns the entries KPNTE(e) to KPNTE(e+1) - 1 of KNTE, so a fourth pointer, 18 +
        // 1, closes the last element.
        kpnte(1) = 1;
        kpnte(2) = 7;
        kpnte(3) = 13;
        kpnte(4) = 19;
        kpnig = FArray<int32_t>(codl.nnt + 2);
        FArray<int32_t> kpgre(3);
        // The inverse table leads from a node to its elements, here from node 4 to elements 1 and
        // 2 and from node 5 to 1 and 3. It must be rebuilt whenever KNTE changes.
        invrs(knte.view(), kpnte.view(), knig.view(), kpnig.view(), kpgre.view(), codl.nnt, 3, 0);
    }
};

TEST_F(FreeElements, ASolidWhoseInterfacesAreAllOpenIsFreed) {
    EXPECT_TRUE(prob_free_elements(ktype.view(), knte.view(), kpnte.view(), kpnig.view(), knig.view(), ktac.view()));
    const auto l = lines();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_NE(l[0].find("IE EST LIBRE !"), std::string::npos);
    // Only the last non-blank character is compared, which is enough for a one-digit element
    // number.
    EXPECT_EQ(l[0].substr(l[0].find_last_not_of(' ')), "1");
    // The last interface found (element 3) has its last two pairs sliding.
    const int32_t expected[6] = {0, 0, 0, 0, 2, 2};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(ktac(k + 1), expected[k]) << k;
}

TEST_F(FreeElements, OnePairInContactOrASingleInterfaceKeepsTheSolid) {
    // This is the second pair of interface 2, the one on node 4 of the solid.
    ktac(2) = 1;
    EXPECT_FALSE(prob_free_elements(ktype.view(), knte.view(), kpnte.view(), kpnig.view(), knig.view(), ktac.view()));
    // The pair is opened again, so that the second refusal can only come from the number of
    // interfaces.
    ktac(2) = 0;
    knte(17) = 30; // interface 3 no longer on the solid
    // The length uses the old node count: 21 + 12 = 33 entries, enough for the 30 + 2 needed once
    // nnt becomes 30.
    kpnig = FArray<int32_t>(codl.nnt + 2 + 10);
    codl.nnt = 30;
    FArray<int32_t> kpgre(3);
    invrs(knte.view(), kpnte.view(), knig.view(), kpnig.view(), kpgre.view(), codl.nnt, 3, 0);
    EXPECT_FALSE(prob_free_elements(ktype.view(), knte.view(), kpnte.view(), kpnig.view(), knig.view(), ktac.view()));
    EXPECT_EQ(listing(), "");
}

TEST_F(FreeElements, StateWordsAndSlidingPairsBackInContact) {
    FArray<double> vnlg(3);
    const int32_t states[12] = {1, 0, 2, 0, 0, 1, 2, 2, 1, 0, 2, 0};
    for (int k = 0; k < 12; ++k) ktac(k + 1) = states[k];
    // The three states of an interface become the decimal digits of one number, first pair in the
    // hundreds: 1, 0, 2 gives 102 and 0, 0, 1 gives 1. The solid gets 0.
    prob_state_words(ktype.view(), ktac.view(), vnlg.view());
    EXPECT_EQ(vnlg(1), 0.0);
    EXPECT_EQ(vnlg(2), 102.0);
    EXPECT_EQ(vnlg(3), 1.0);
    // The count is that of one block, yet both blocks change: entries 3, 7, 8 and 11 go from 2 to
    // 1, and the 0 and 1 states stay.
    prob_slides_to_contact(ktac.view(), 6);
    const int32_t after[12] = {1, 0, 1, 0, 0, 1, 1, 1, 1, 0, 1, 0};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(ktac(k + 1), after[k]) << k;
}

TEST(ProbHeldState, TheStiffnessTheMatrixHoldsForEachPairState) {
    // state, held in 2D, held in 3D
    const int32_t cases[][3] = {{0, 0, 0},  {1, 1, 1},  {2, 1, 1},  {3, 3, 3},  {4, 3, 1},  {5, 1, 1},
                                {6, 1, 1},  {-1, 1, 1}, {-3, 3, 3}, {-4, 3, 1}, {-5, 1, 1}, {-6, 1, 1}};
    // Only states 4 and -4 depend on the dimension, and the sign of a state makes no difference to
    // the result.
    for (const auto &c : cases) {
        EXPECT_EQ(prob_held_state(c[0], 2), c[1]) << c[0];
        EXPECT_EQ(prob_held_state(c[0], 3), c[2]) << c[0];
    }
}

TEST_F(FreeElements, EndOfIncrementCopiesAndFibreBudgets) {
    // Pair states: interface 2 (1, 2, 0), interface 3 (0, 0, 2).
    const int32_t states[6] = {1, 2, 0, 0, 0, 2};
    for (int k = 0; k < 6; ++k) ktac(k + 1) = states[k];
    FArray<int32_t> kmail(6), kvois(3);
    // Interface e has its two neighbours at 2e - 1 and 2e. KMAIL(4) stays 0, a missing neighbour
    // for which KVOIS has no entry.
    kmail(3) = 1; // interface 2 between solid 1 and nothing
    kmail(5) = 1; // interface 3 between solid 1 and solid 3
    kmail(6) = 3;
    prob_fibres_given_back(ktype.view(), ktac.view(), kmail.view(), kvois.view());
    EXPECT_EQ(kvois(1), 1); // only interface 2 has its second pair sliding
    EXPECT_EQ(kvois(3), 0);
    // The current block 1 to 6 is copied into the second block, 7 to 12.
    prob_settle_states(ktac.view(), 6);
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(ktac(6 + k), ktac(k)) << k;
    FArray<double> vdvn(4);
    vdvn(1) = 2.0;
    vdvn(2) = -1.0;
    vdvn(3) = 1.0;
    vdvn(4) = 0.5;
    // The first two entries are the current openings, the last two the largest so far. The
    // comparison keeps the sign: 2 replaces 1, but -1 does not replace 0.5.
    prob_largest_openings(vdvn.view(), 2);
    EXPECT_EQ(vdvn(3), 2.0);
    EXPECT_EQ(vdvn(4), 0.5);
}

TEST_F(ProbIncrement, CrackCountsAndTimes) {
    // Screen prints are sent to the listing unit so that lines() can read them; the last statement
    // puts unit 6 back.
    eclav.screen = esexe.listing_unit;
    prob_crack_counts(1, 0);
    prob_increment_time(3, 12, 1.5f);
    prob_phase_time("Temps CPU pour calculs annexes", 0.5f);
    const auto l = lines();
    ASSERT_EQ(l.size(), 6u);
    // Free format: four blanks, then the count in the list-directed layout.
    EXPECT_EQ(l[0], std::string(16, ' ') + "1  NOUVELLES FISSURES DECOLLEES");
    EXPECT_EQ(l[1], std::string(16, ' ') + "0  NOUVELLES FISSURES DE GLISSEMENT");
    EXPECT_EQ(l[2], "       Temps CPU pour l'increment   3   (   12 iter.)  :      1.5 secondes");
    // The label is padded to 48 characters, the width of the increment text above, so the colons
    // line up.
    EXPECT_EQ(l[3], "       Temps CPU pour calculs annexes" + std::string(18, ' ') + ":      0.5 secondes");
    EXPECT_EQ(l[4], "");
    EXPECT_EQ(l[5], "");
    eclav.screen = 6;
}

} // namespace
} // namespace voran
