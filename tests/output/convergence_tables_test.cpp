// The convergence summary of the increments, the heads of the iteration and
// sub-increment tables, the array copy and the debugging prints.
#include "output/nonlinear_outputs.hpp"

#include "tests/output/output_fixture.hpp"

#include <string>

namespace voran {
namespace {

class ConvergenceTables : public testing::OutputSandbox {};

std::string blanks(std::size_t n) { return std::string(n, ' '); }

TEST_F(ConvergenceTables, SuivicKeepsTheFiguresOfEachIncrementAndPrintsTheTable) {
    FArray<int32_t> kiter(3);
    FArray<double> vconv(9);
    // The fill of -1 marks entries that have not been stored. Only increments 1 and 2 are given
    // below, so the third must still hold -1 at the end.
    kiter.fill(-1);
    vconv.fill(-1.0);
    const struct {
        int32_t incr, iter;
        double displacement, energy, residual;
    } figures[] = {{1, 3, 1.5e-3, 7e-8, 2.25e-4}, {2, 12, 0.5, 0.25, 1.0}};
    for (const auto &f : figures) {
        bfgs.incr = f.incr;
        bfgs.iter = f.iter;
        // The three figures are read from words 2, 3 and 5 of the ratios and stored in the order
        // of words 2, 5, 3, so the energy of word 3 becomes the third ratio.
        ratios.word(2) = f.displacement;
        ratios.word(3) = f.energy;
        ratios.word(5) = f.residual;
        // With a last argument of 0 the call stores the figures of the current increment, at place
        // incr of kiter and from place 3 * incr - 2 of vconv.
        suivic(kiter.view(), vconv.view(), 3, 0);
    }
    EXPECT_EQ(kiter(1), 3);
    EXPECT_EQ(vconv(2), 2.25e-4); // residual second, energy third
    EXPECT_EQ(vconv(3), 7e-8);
    EXPECT_EQ(kiter(3), -1);

    // With a last argument of 1 it prints the table. The count of 2 leaves out the third
    // increment, whose entries are still -1.
    suivic(kiter.view(), vconv.view(), 2, 1);
    const std::string rule = blanks(15) + std::string(73, '-') + "\n";
    const std::string expected =
        rule + blanks(15) + "!    INCR    !   NITER  !     RATIO1    !     RATIO2    !     RATIO3    !\n" + rule +
        blanks(15) + "!        1   !       3  !  1.50000E-03  !  2.25000E-04  !  7.00000E-08  !\n" + blanks(15) +
        "!        2   !      12  !  5.00000E-01  !  1.00000E+00  !  2.50000E-01  !\n" + rule;
    const std::string text = listing();
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    // Title at column 11, underlined, then the legend at column 16.
    EXPECT_NE(text.find(blanks(10) + "SUMMARY OF CONVERGENCE\n" + blanks(10) + std::string(22, '-') + "\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\n" + blanks(15) + "INCR   : Step number\n"), std::string::npos) << text;
}

TEST_F(ConvergenceTables, SuivicWithoutIncrementsPrintsHeadAndClosingRule) {
    FArray<int32_t> kiter(1);
    FArray<double> vconv(3);
    // A count of 0 leaves no rows, so the rule under the head and the closing rule follow each
    // other directly.
    suivic(kiter.view(), vconv.view(), 0, 2);
    const std::string rule = blanks(15) + std::string(73, '-') + "\n";
    EXPECT_NE(listing().find(rule + blanks(15) + "!    INCR    !   NITER  !     RATIO1    !     RATIO2    !     RATIO3"
                                                 "    !\n" +
                             rule + rule),
              std::string::npos)
        << listing();
}

TEST_F(ConvergenceTables, ImpmetPrintsTheHeadsOfModesTwoAndFive) {
    Plas method;
    method.imet = 1;
    impmet(method, 2);
    const std::string rule69 = blanks(30) + std::string(69, '-') + "\n";
    std::string text = listing();
    EXPECT_NE(text.find(blanks(50) + "OVERVIEW OF CONVERGENCE\n" + blanks(50) + std::string(23, '-') + "\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\n" + blanks(30) + "QITER  : Convergence ratio\n"), std::string::npos) << text;
    EXPECT_NE(text.find(rule69 + blanks(30) + "!   ITER   !    RATIO1    !    RATIO2    !    RATIO3    !   QITER   !\n" +
                        rule69),
              std::string::npos)
        << text;

    impmet(method, 5);
    const std::string rule77 = blanks(30) + std::string(77, '-') + "\n";
    // The text is a copy taken before the second call, so the listing has to be read again to see
    // the heads of mode 5.
    text = listing();
    EXPECT_NE(text.find(blanks(45) + "OVERVIEW OF THE SOLUTION PROCESS WITH SUB-STEPS\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n" + blanks(30) + "NUMSI  : Sub-step number\n"), std::string::npos) << text;
    EXPECT_NE(text.find(rule77 + blanks(30) +
                        "!    NSI   !   NITER  !  FACTCH   !    RATIO1   !    RATIO2   !    RATIO3   !\n" + rule77),
              std::string::npos)
        << text;

    // Other modes print nothing.
    const std::size_t before = listing().size();
    impmet(method, 3);
    // The listing only grows here, so an equal size shows that mode 3 added nothing.
    EXPECT_EQ(listing().size(), before);
}

TEST_F(ConvergenceTables, SauverCopiesNValuesAndNothingForNone) {
    FArray<double> source{1.0, 2.0, 3.0}, target{9.0, 9.0, 9.0};
    // A count of 0 must leave the target as it was, and a count of 2 must leave its third value at
    // 9.0.
    sauver(source.view(), target.view(), 0);
    EXPECT_EQ(target(1), 9.0);
    sauver(source.view(), target.view(), 2);
    EXPECT_EQ(target(2), 2.0);
    EXPECT_EQ(target(3), 9.0);
}

TEST_F(ConvergenceTables, DebugPrintsLayTheirValuesOut) {
    FArray<double> v{1.0, -2.5};
    imploc("VECT1", v.view(), 2);
    EXPECT_NE(listing().find("     Ecriture du vecteur VECT1\n\n\n  0.10000E+01 -0.25000E+01\n"), std::string::npos)
        << listing();

    // Two 3D elements of one point: C = 6, blocks of 2C + 2 values.
    codl.ndim = 3;
    elem.nelt = 2;
    cont.nsig = 6;
    // The width is set to 4, unlike the stress width of 6, so that a call which changed it and did
    // not put it back would be noticed.
    const int32_t ncomp_before = cont.ncomp = 4;
    pint.npg_max = 1;
    // Two elements of one point take 2 x 6 = 12 stresses and 2 x (2 x 6 + 2) = 28 state values.
    // The copies have room for one element, 6 and 14.
    FArray<double> stresses(12), states(28), stress_copy(6), state_copy(14);
    for (int32_t i = 1; i <= 12; ++i) stresses(i) = i;
    states.fill(0.0);
    // Only the second element is selected, so the text must show its stresses, 7 to 12, and leave
    // out element 1.
    FArray<int32_t> selection{0, 1};
    impdbg(stresses.view(), states.view(), stress_copy.view(), state_copy.view(), selection.view());
    const std::string text = listing();
    EXPECT_NE(text.find(blanks(20) + " Element numero       2\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("numero       1"), std::string::npos) << text;
    // Six values: four on the point's line, two on the next one.
    EXPECT_NE(text.find("      1    0.70000E+01   0.80000E+01   0.90000E+01   0.10000E+02\n"
                        "   0.11000E+02   0.12000E+02\n"),
              std::string::npos)
        << text;
    // The width of the nodal results stays the model's.
    EXPECT_EQ(cont.ncomp, ncomp_before);
}

} // namespace
} // namespace voran
