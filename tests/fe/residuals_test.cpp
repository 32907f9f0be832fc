/*
 * Checks the routines residu, reac and reacnl on a small finite element model, mainly by comparing
 * their results with what internal_forces gives for the same displacements and groups. Each
 * fixture wraps one long call in a run_ method that hands over the fixture's arrays and the shared
 * model tables. A test therefore changes those tables and control blocks first, then runs, then
 * reads the result arrays, the g_calls log or the printed screen text. In the default numbering,
 * degrees of freedom 3, 4 and 5 are free equations 1 to 3, while 1, 2 and 6 are prescribed and
 * yield the reactions.
 */
#include "fe/residuals.hpp"

#include "tests/fe/element_loops_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace voran {
namespace {

using testing::g_calls;
using testing::loop_family;

class Residuals : public testing::LoopModel {
  protected:
    // One displacement per free equation, in equation order; prescribed values come from
    // model::vdimp instead.
    std::vector<double> u{0.1, -0.2, 0.3};
    FArray<double> vplas = FArray<double>(2), vcoel = FArray<double>(8), g = FArray<double>(3);

    // With nval and nsig left at 0 no state values per element are exchanged. A nonzero accumulate
    // adds to g, while 0 starts it afresh.
    void run_residu(int32_t accumulate, int32_t nval = 0, int32_t nsig = 0) {
        residu(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
               model::kdlnc, none.view(), model::krepn, model::vrepv, model::kneq, kinte.view(), 0, vplas.view(),
               nval, vcoel.view(), nsig, FView<double>(u.data(), 3), model::vdimp.view(), 1, kloce.view(),
               vcore.view(), vfe.view(), vint.view(), vcone.view(), vdle.view(), vnoli.view(), g.view(), accumulate,
               50, loop_family);
    }
};

TEST_F(Residuals, InternalForcesAtTheFreeEquations) {
    // A nonzero start shows that accumulate 0 discards old contents: any leftover 9 would spoil
    // the sums below.
    g.fill(9.0);
    run_residu(0);
    const auto f = internal_forces(u, {1, 2});
    EXPECT_NEAR(g(1), f[3], 1e-15);
    EXPECT_NEAR(g(2), f[4], 1e-15);
    EXPECT_NEAR(g(3), f[5], 1e-15);
    // g still holds the first result, so adding the same forces again must give exactly twice
    // f[3].
    run_residu(1);
    EXPECT_NEAR(g(1), 2 * f[3], 1e-15);
}

TEST_F(Residuals, PassesOverMassiveGroupsWithoutModulusAndLaterPhases) {
    model::ktype(1) = "MBQ2    "; // group 1: second real property 0
    run_residu(0);
    EXPECT_EQ(g_calls, (std::vector<int32_t>{2}));
    const auto f2 = internal_forces(u, {2});
    EXPECT_NEAR(g(1), f2[3], 1e-15);
    // The log grows across calls, so it has to be emptied before each run whose groups are
    // compared.
    g_calls.clear();
    model::ktype(1) = "SP2     ";
    // Word 1 switches the phase test on and word 1 + group holds that group's first phase. At
    // bfgs.incr 2, group 1 (from 0) is computed and group 2 (from 5) is not; at 5 both are, so the
    // bound is inclusive.
    murta.words(1) = 1;
    murta.words(2) = 0; // group 1 from phase 0
    murta.words(3) = 5; // group 2 from phase 5
    bfgs.incr = 2;
    run_residu(0);
    EXPECT_EQ(g_calls, (std::vector<int32_t>{1}));
    bfgs.incr = 5;
    g_calls.clear();
    run_residu(0);
    EXPECT_EQ(g_calls, (std::vector<int32_t>{1, 2}));
}

TEST_F(Residuals, StoresStateVectorsAndElementRowsBack) {
    cont.nsig = 4;
    // With four values per element, entries 1 to 4 belong to element 1 and 5 to 8 to element 2.
    // Distinct start values reveal a row written back to the wrong place: entry 2 goes from 2 to
    // 3, entry 6 from 6 to 7, and entry 7 keeps its 7.
    for (int i = 1; i <= 8; ++i) vcoel(i) = i;
    vplas.fill(0.0);
    run_residu(0, 1, 4);
    EXPECT_EQ(vplas(1), 1.0);
    EXPECT_EQ(vplas(2), 1.0);
    EXPECT_EQ(vcoel(1), 150.0);
    EXPECT_EQ(vcoel(2), 3.0);
    EXPECT_EQ(vcoel(5), 250.0);
    EXPECT_EQ(vcoel(6), 7.0);
    EXPECT_EQ(vcoel(7), 7.0);
}

TEST_F(Residuals, WithoutElementsOnlyClears) {
    // With no elements, accumulate 0 must still zero g, and accumulate 1 must leave the 4.0
    // untouched.
    elem.nelt = 0;
    g.fill(4.0);
    run_residu(0);
    EXPECT_EQ(g(1), 0.0);
    EXPECT_TRUE(g_calls.empty());
    g.fill(4.0);
    run_residu(1);
    EXPECT_EQ(g(3), 4.0);
}

// The resultant lines: k, sum of negatives, sum of the others, total.
std::vector<std::vector<double>> resultant_rows(const std::string &screen, int n) {
    std::vector<std::string> lines;
    std::istringstream in(screen);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::vector<std::vector<double>> rows;
    // The resultants are the last thing printed, so the rows are taken from the end; the text must
    // hold at least n lines.
    for (std::size_t i = lines.size() - n; i < lines.size(); ++i) {
        int k = 0;
        double a = 0, b = 0, c = 0;
        // EXPECT lets the loop go on after a bad line, and the values that were not read stay 0 in
        // the row.
        EXPECT_EQ(std::sscanf(lines[i].c_str(), "%d %lf %lf %lf", &k, &a, &b, &c), 4) << lines[i];
        rows.push_back({double(k), a, b, c});
    }
    return rows;
}

class Reactions : public Residuals {
  protected:
    // Applied forces by degree of freedom, counted from 0 here: f[0], f[1] and f[5] act on the
    // prescribed ones, 1, 2 and 6.
    std::vector<double> f{1.0, 2.0, 0.0, 0.0, 0.0, 4.0};
    FArray<double> re = FArray<double>(6);

    void run_reac() {
        reac(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
             model::kdlnc, model::vdimp.view(), model::krepn, model::vrepv, model::kneq, kinte.view(),
             FView<double>(u.data(), 3), FView<double>(f.data(), 6), vcore.view(), kloce.view(), vke.view(),
             vfe.view(), vint.view(), vdle.view(), re.view(), vnoli.view(), 0, loop_family);
        // Printed output has to be flushed before screen() can be relied on to show it.
        io_flush_all();
    }
};

TEST_F(Reactions, ElementForcesLessAppliedForcesAndTheirResultants) {
    esexe.mexe = 2;
    model::ktype(1) = "MBQ2    "; // a massive group without modulus still reacts
    run_reac();
    const auto fi = internal_forces(u, {1, 2});
    // Reactions are numbered by prescribed degree of freedom, so the third belongs to degree of
    // freedom 6, the y direction of node 3.
    const double r1 = fi[1] - f[0], r2 = fi[2] - f[1], r3 = fi[6] - f[5];
    EXPECT_NEAR(re(1), r1, 1e-14);
    EXPECT_NEAR(re(2), r2, 1e-14);
    EXPECT_NEAR(re(3), r3, 1e-14);
    const std::string out = screen();
    EXPECT_NE(out.find("       1   "), std::string::npos);
    EXPECT_NE(out.find("       3   "), std::string::npos);
    const auto rows = resultant_rows(out, 2);
    // Row 1 sums x and holds r1 alone; row 2 sums y and holds r2 and r3. Negative and other parts
    // are summed apart, so r2 = -3 and r3 = 5 would give -3 and 5, not 2.
    const double want[2][2] = {{std::min(r1, 0.0), std::max(r1, 0.0)}, {std::min(r2, 0.0) + std::min(r3, 0.0),
                                                                          (r2 >= 0 ? r2 : 0.0) + (r3 >= 0 ? r3 : 0.0)}};
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(rows[k][0], k + 1);
        // Values read back from print carry few digits, so the tolerance grows with their size and
        // stays at 1e-4 near zero.
        EXPECT_NEAR(rows[k][1], want[k][0], 1e-4 * (1 + std::fabs(want[k][0])));
        EXPECT_NEAR(rows[k][2], want[k][1], 1e-4 * (1 + std::fabs(want[k][1])));
    }
}

TEST_F(Reactions, FramedNodeIsMarkedAndEntersTheResultantsInGlobalAxes) {
    esexe.mexe = 2;
    cond.nrep = 1;
    // Node 3 gets a frame turned by a quarter turn. Its local y axis then points along global -x,
    // which moves r3 out of the y resultant and into the x resultant with its sign reversed.
    model::krepn(1) = 3;
    model::vrepv(1) = M_PI / 2;
    run_reac();
    const auto fi = internal_forces(u, {1, 2});
    const double r1 = fi[1] - f[0], r2 = fi[2] - f[1], r3 = fi[6] - f[5];
    const std::string out = screen();
    EXPECT_NE(out.find("       3 *"), std::string::npos);
    EXPECT_NE(out.find("       1  "), std::string::npos);
    // Node 3's local y reaction r3 is global -x.
    const auto rows = resultant_rows(out, 2);
    EXPECT_NEAR(rows[0][3], r1 - r3, 1e-4 * (1 + std::fabs(r1 - r3)));
    EXPECT_NEAR(rows[1][3], r2, 1e-4 * (1 + std::fabs(r2)));
}

TEST_F(Reactions, ResultantsOnlyBelowMexe2AndMinusForcesWithoutElements) {
    esexe.mexe = 1;
    elem.nelt = 0;
    run_reac();
    // Internal forces are zero without elements, leaving minus the applied forces. The y resultant
    // is then -2 - 4 = -6.
    EXPECT_EQ(re(1), -1.0);
    EXPECT_EQ(re(2), -2.0);
    EXPECT_EQ(re(3), -4.0);
    EXPECT_EQ(screen().find("       1   "), std::string::npos);
    const auto rows = resultant_rows(screen(), 2);
    EXPECT_NEAR(rows[0][1], -1.0, 1e-9);
    EXPECT_NEAR(rows[1][1], -6.0, 1e-9);
}

TEST_F(Reactions, ElementsWithoutPrescribedDegreesOfFreedomAreNotComputed) {
    // Degree of freedom 6 becomes free equation 4, so only node 1 stays prescribed. The element of
    // group 2 then has no reaction to contribute and is passed over.
    model::kneq = FArray<int32_t>{-1, -2, 1, 2, 3, 4};
    cond.nclt = 2;
    reso.neq = 4;
    u.push_back(0.0);
    run_reac();
    EXPECT_EQ(g_calls, (std::vector<int32_t>{1}));
}

class NonLinearReactions : public Residuals {
  protected:
    FArray<double> re = FArray<double>(6), fc = FArray<double>(6);
    FArray<int32_t> contact = FArray<int32_t>(3);

    // icum is passed by reference because reacnl may change it; the tests read it back after the
    // call.
    void run_reacnl(int32_t &icum, int32_t kind) {
        reacnl(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, model::vprop,
               model::kdlnc, model::krepn, model::vrepv, model::kneq, kinte.view(), 0, vplas.view(), 0, vcoel.view(),
               0, FView<double>(u.data(), int64_t(u.size())), model::vdimp.view(), 1, kloce.view(), vcore.view(), vfe.view(),
               vint.view(), vcone.view(), vdle.view(), vnoli.view(), re.view(), fc.view(), contact.view(), icum,
               kind, 91, loop_family);
        io_flush_all();
    }
};

TEST_F(NonLinearReactions, PlainReactionsWithoutAppliedForces) {
    esexe.mexe = 1;
    int32_t icum = 0;
    // The fill shows that entries beyond the three reactions are cleared too: re(4) must come back
    // as 0.
    re.fill(5.0);
    run_reacnl(icum, 0);
    const auto fi = internal_forces(u, {1, 2});
    EXPECT_NEAR(re(1), fi[1], 1e-14);
    EXPECT_NEAR(re(2), fi[2], 1e-14);
    EXPECT_NEAR(re(3), fi[6], 1e-14);
    EXPECT_EQ(re(4), 0.0);
    EXPECT_EQ(icum, 0);
}

TEST_F(NonLinearReactions, ContactModeFollowsTheImpactNodes) {
    model::vdimp.fill(0.0);
    modex.keyword = "RODO";
    esexe.mexe = 0;
    for (double sign : {1.0, -1.0}) {
        // Both passes use the same magnitudes with one common sign. The expected branch is chosen
        // from the computed force v, not from sign.
        for (double &x : u) x = sign * std::fabs(x);
        const auto fi = internal_forces(u, {1, 2});
        const double v = fi[4]; // node 2, y: equation 2
        // The call can release contact flags and change icum, so both are set again in each pass.
        contact.fill(1);
        adher.value = 1;
        int32_t icum = 1;
        run_reacnl(icum, 2);
        EXPECT_NEAR(fc(2), v, 1e-14);
        // Sum of the reactions in y at the prescribed degrees of freedom 2 and 6.
        EXPECT_NEAR(fcmcci.reaction, fi[2] + fi[6], 1e-14);
        // A force v of zero or more keeps the contact: it is reported, and icum and the flags stay
        // 1. A negative v gives contact force 0, sets icum to 5 and clears flags 1 and 2, while
        // flag 3 keeps its value.
        if (v >= 0) {
            EXPECT_NEAR(fcmcci.contact, v, 1e-14);
            EXPECT_EQ(icum, 1);
            EXPECT_EQ(contact(1), 1);
            EXPECT_EQ(contact(2), 1);
        } else {
            EXPECT_EQ(fcmcci.contact, 0.0);
            EXPECT_EQ(icum, 5);
            EXPECT_EQ(contact(1), 0);
            EXPECT_EQ(contact(2), 0);
            EXPECT_EQ(contact(3), 1);
        }
    }
}

TEST_F(NonLinearReactions, SevenPrescribedDegreesOfFreedomContinueOnASecondLine) {
    // Three nodes with seven degrees of freedom each make 21. Node 1 is wholly prescribed (-1 to
    // -7), and the other 14 become equations 1 to 14, hence the length of u and the larger work
    // arrays.
    codl = Codl{2, 3, 7, 21};
    elem.nelt = 1;
    model::ktype(1) = "PP2     ";
    model::kdlnc = FArray<int32_t>{0, 7, 14, 21};
    model::kneq.allocate(21);
    for (int i = 1; i <= 7; ++i) model::kneq(i) = -i;
    for (int i = 8; i <= 21; ++i) model::kneq(i) = i - 7;
    model::vdimp = FArray<double>{0.01, -0.02, 0, 0, 0, 0, 0};
    u.assign(14, 0.0);
    re.allocate(21);
    fc.allocate(21);
    kloce.allocate(21);
    vdle.allocate(21);
    vfe.allocate(21);
    esexe.mexe = 1;
    int32_t icum = 0;
    run_reacnl(icum, 0);
    std::vector<std::string> lines;
    std::istringstream in(screen());
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // Finds the line that starts with node 1 and its first component; rfind with position 0
    // matches only at the start of a line.
    std::size_t first = 0;
    while (first < lines.size() && lines[first].rfind("       1       1:", 0) != 0) ++first;
    // Stops the test here if the line or its successor is absent, since both are indexed next.
    ASSERT_LT(first + 1, lines.size());
    // Six components fit on a line, each with one colon, so the seventh opens the next line
    // without repeating the node number.
    EXPECT_EQ(std::count(lines[first].begin(), lines[first].end(), ':'), 6);
    EXPECT_EQ(lines[first + 1].rfind("       7:", 0), 0u) << lines[first + 1];
}

TEST_F(NonLinearReactions, ContactModeOutsideRodoAndUnknownIcumStop) {
    modex.keyword = "DUVU";
    int32_t icum = 1;
    // stops runs the call and reports 1 when the routine ends the run instead of returning.
    EXPECT_EQ(stops([&] { run_reacnl(icum, 0); }), 1);
    EXPECT_NE(screen().find("**** Cas ICUM = 1 non prevu avec ce module ****"), std::string::npos);
    EXPECT_EQ(status_code(), "9999");
    icum = 3;
    EXPECT_EQ(stops([&] { run_reacnl(icum, 0); }), 1);
    EXPECT_NE(screen().find("ICUM"), std::string::npos);
}

} // namespace
} // namespace voran
